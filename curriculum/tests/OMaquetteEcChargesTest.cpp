// The charges tab of the element window, on the elements of the small faculty: INF101 offers a
// lecture of 20 hours (3/2), a tutorial of 12 hours (1/1) and a practical of 4 hours in two
// groups (2/3), 40 hours in all. DURAND teaches 10 hours of the lecture and 5 of the practical;
// de la FONTAINE, responsible, teaches nothing yet. Writes come back through the broadcast.
#include "FenetreEcApp.h"
#include "OMaquetteEcCharges.h"
#include "UtilResponsables.h"

#include <QLabel>
#include <QPushButton>

namespace {

using Op = OMaquetteOnglet::Operation;

// Tests of tab 1 of the element window: its list 0 holds the staff, its list 1 the charges of the
// selected member. The tests work mostly through the buttons, with the expected alerts queued
// beforehand, and compare the database, the audit rows and the displayed totals. DURAND has 15 of
// INF101's 40 hours at the start.
class ChargesTest : public FenetreEcTest {
public:
    void SetUp() override
    {
        FenetreEcTest::SetUp();
        charges = dynamic_cast<OMaquetteEcCharges*>(fenetre->onglet(1));
        ASSERT_TRUE(charges);
        db->exec("UPDATE palst.PALST_PERSONNE SET PERS_TYPE = 'IND', TEM_VALIDE = 'O'");
        // The window already exists when these types are inserted, so the tab's constants are set
        // up again afterwards to fill the list of types. The priority puts R at index 0 and E at
        // index 1, which a test below uses by number.
        for (auto [code, libelle, priorite] : {std::tuple{"R", "Responsable", 1}, {"E", "Enseignant", 2}})
            db->insertRow("VrelConstanteResponsabilite", {{"cresCode", code}, {"cresLibelle", libelle}, {"cresPriorite", priorite}});
        charges->initialiserConstantes();
        charges->configurerConstantes();
        // These rows go in before the tag loads the window, so that loading finds them.
        membre(e.inf101, faculty.persFontaine, "R");
        membre(e.inf101, faculty.persDurand, "E");
        charge(e.apCours, faculty.persDurand, 10);
        charge(e.apTp, faculty.persDurand, 5);
        app->toOutils()->load(103);
        ASSERT_EQ(selection(), "INF101");
    }

    void membre(qlonglong mec, qlonglong pers, const char* type)
    {
        db->insertRow("VrelMaquetteResponsableEc", {{"mecKey", mec}, {"persId", pers}, {"fannKey", 2025}, {"mbecType", type}});
    }
    void charge(qlonglong ap, qlonglong pers, double heures)
    {
        db->insertRow("VrelMaquetteChargesAp", {{"mapKey", ap}, {"persId", pers}, {"fannKey", 2025}, {"mcapValeur", heures}});
    }
    // An invalid result means that there is no row, which differs from a charge of 0 hours.
    QVariant heures(qlonglong ap, qlonglong pers)
    {
        const auto r = db->rows("SELECT MCAP_VALEUR FROM VREL_MAQUETTE_CHARGES_AP WHERE MAP_KEY = ? AND PERS_ID = ?", {ap, pers});
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }
    QList<QVariantList> audits() { return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"); }
    QStringList membres() const
    {
        QStringList out;
        for (const auto& r : charges->oconstEOD()->displayedObjects())
            out << r->valueForKeyPath("toPalstPersonne.persLibelle").toString();
        return out;
    }
    // Returns the first displayed row with that value, or -1. The position serves directly as a
    // table row, so the helpers built on it expect the value to be listed.
    static int ligne(orm::DisplayGroup* g, const char* cle, const QVariant& valeur)
    {
        const auto rows = g->displayedObjects();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->valueForKeyPath(cle) == valeur)
                return i;
        return -1;
    }
    void choisirMembre(qlonglong pers) { charges->tbv(0)->selectRow(ligne(charges->oconstEOD(), "persId", pers), false); }
    // Goes through the picker's own search on the text typed; "DUR" is enough to find DURAND.
    void choisirPersonne(const char* nom)
    {
        charges->champ("adrNom")->setText(nom);
        charges->toUtilResponsables()->chercher(charges->champ("adrNom"));
    }
    void choisirElement(qlonglong mec) { fenetre->oconstTBV()->selectRow(ligne(fenetre->oconstEOD(), "mecKey", mec), false); }
    QString texte(const char* nom) const { return charges->champ(nom)->text(); }
    QString volume() const { return charges->outlet<QLabel>("orepartTVolume")->text(); }
    QString type() const { return charges->outlet<QComboBox>("oconstTResponsabilite")->currentText(); }
    QPushButton* bouton(int liste, Op op) const { return static_cast<QPushButton*>(charges->bouton(liste, op)); }
    QPushButton* valider() const { return charges->oconstApPanel()->findChild<QPushButton*>("oconstApBValider"); }
    // Types the hours of the panel's activity and validates.
    void saisir(const char* code, const QString& valeur)
    {
        // The click runs the question and any refusal before it returns, so a caller must queue
        // its alerts first. The code picks the activity among those the panel lists.
        charges->oconstApTBV()->selectRow(ligne(charges->oconstApEOD(), "mhcoCode", code), false);
        charges->champ("oconstApTValeur")->setText(valeur);
        valider()->click();
    }
    bool boutonsActifs() const
    {
        for (int liste : {0, 1})
            for (Op op : {Op::Ajouter, Op::Modifier, Op::Supprimer})
                if (!bouton(liste, op)->isEnabled())
                    return false;
        return true;
    }
    // The form of an audited record: the key of the activity or element, a dash, the person's key.
    QString cle(qlonglong a, qlonglong b) const { return QStringLiteral("%1-%2").arg(a).arg(b); }

    OMaquetteEcCharges* charges = nullptr;
};

TEST_F(ChargesTest, ShowsTheElementsHoursItsStaffAndTheMembersVolume)
{
    // 20 + 12 + 2 groups of 4 = 40 hours to give. DURAND's 10 and 5 are taken off, which leaves
    // 25. Hours are counted here as they are, without the ratios that the volume applies.
    EXPECT_EQ(texte("orepartTDispose"), "40.00");
    EXPECT_EQ(texte("orepartTReste"), "25.00");
    EXPECT_EQ(membres(), (QStringList{"de la FONTAINE", "DURAND"}));
    EXPECT_TRUE(charges->tbv(0)->appearanceForCell(0, 0).font.bold()) << "the responsible person";
    EXPECT_FALSE(charges->tbv(0)->appearanceForCell(1, 0).font.bold());

    // The first member, without charges.
    EXPECT_EQ(charges->mySecondaryKey(), faculty.persFontaine);
    EXPECT_EQ(texte("adrNom"), "de la FONTAINE");
    EXPECT_EQ(type(), "R ---> Responsable");
    EXPECT_EQ(charges->orepartEOD()->count(), 0);
    EXPECT_EQ(volume(), "Volume : 0.00 HTD");

    // 10 x 3 / 2 + 5 x 2 / 3.
    choisirMembre(faculty.persDurand);
    EXPECT_EQ(texte("adrNom"), "DURAND");
    EXPECT_EQ(type(), "E ---> Enseignant");
    EXPECT_EQ(charges->orepartEOD()->count(), 2);
    EXPECT_EQ(volume(), "Volume : 18.33 HTD");
    EXPECT_EQ(charges->calculPourValeur(4, 1, 0), 0.0f) << "a ratio without denominator counts nothing";

    // An element without activities nor staff.
    choisirElement(e.inf102);
    EXPECT_EQ(texte("orepartTDispose"), "0.00");
    EXPECT_EQ(texte("orepartTReste"), "0.00");
    EXPECT_EQ(charges->oconstEOD()->count(), 0);
    EXPECT_EQ(charges->mySecondaryKey(), 0);
    EXPECT_EQ(texte("adrNom"), "");
    // Moving to an element without staff must clear the picker too, or the previous person would
    // stay chosen there.
    EXPECT_EQ(charges->toUtilResponsables()->selection(), nullptr);
    EXPECT_EQ(charges->orepartEOD()->count(), 0);
    EXPECT_EQ(volume(), "Volume : 0.00 HTD");
}

TEST_F(ChargesTest, APooledActivityShowsUnderEachElementThatSharesIt)
{
    // The tutorial of INF101 gets a second link, to MAT101, while the charge hangs on the activity
    // itself. MAT101 therefore has 12 hours, 4 taken and 8 left, and the volume is 4 x 1 / 1.
    db->insertRow("VrelMaquetteRepartitionAp", {{"mecKey", e.mat101}, {"mapKey", e.apTd}, {"fannKey", 2025}, {"mrapSemestre", 0}, {"mrapMajeur", "N"}});
    membre(e.mat101, faculty.persFontaine, "E");
    charge(e.apTd, faculty.persFontaine, 4);
    // The rows were inserted behind the editing context, so what it holds must be invalidated for
    // the element to show them.
    app->superEditingContext()->invalidateAll();

    choisirElement(e.mat101);
    EXPECT_EQ(texte("orepartTDispose"), "12.00");
    EXPECT_EQ(texte("orepartTReste"), "8.00");
    ASSERT_EQ(charges->orepartEOD()->count(), 1);
    EXPECT_EQ(volume(), "Volume : 4.00 HTD");
    // The even tutorial shared by two elements: red mark, blue text.
    charges->tbv(1)->deselectAll();
    const auto marque = charges->tbv(1)->appearanceForCell(0, 0);
    EXPECT_EQ(marque.backgroundColor, QColor(Qt::red));
    EXPECT_EQ(charges->tbv(1)->appearanceForCell(0, 2).textColor, QColor(Qt::blue));

    choisirElement(e.inf101);
    EXPECT_EQ(charges->orepartEOD()->count(), 1) << "the same charge under the other element";
}

TEST_F(ChargesTest, AddingAChargeFreezesTheApplicationAndIsBoundedByTheRemainingHours)
{
    choisirMembre(faculty.persDurand);
    bouton(1, Op::Ajouter)->click();
    ASSERT_TRUE(charges->oconstApPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_FALSE(bouton(0, Op::Ajouter)->isEnabled());
    EXPECT_FALSE(bouton(1, Op::Supprimer)->isEnabled());
    // The member must not change under the open panel, which names that person; the panel's own
    // table stays selectable so that an activity can be chosen.
    EXPECT_FALSE(charges->selectionShouldChangeInTableView(charges->tbv(0)));
    EXPECT_TRUE(charges->selectionShouldChangeInTableView(charges->oconstApTBV()));
    EXPECT_EQ(charges->oconstApEOD()->count(), 3);
    EXPECT_EQ(texte("oconstApTNom"), "DURAND");
    EXPECT_EQ(texte("oconstApTPrenom"), "pierre");
    EXPECT_EQ(texte("oconstApTResponsabilite"), "E ---> Enseignant");

    // The tutorial has 12 hours left: an empty value, 12.5 and a "NON" write nothing.
    const QString question = "Confirmez-vous l'Ajout de  : 0-TD-P ?";
    // The value is checked after the confirmed question, so an empty text and 12,5 each expect two
    // alerts. The last attempt enters a valid 12 but declines, and the activity still has no row
    // for DURAND.
    alerts.expect("AJOUT", question, ui::AlertAnswer::Other).expect("IMPOSSIBLE...", "Pas de VALEUR saisie !");
    saisir("TD", "");
    alerts.expect("AJOUT", question, ui::AlertAnswer::Other).expect("Attention...", "La Valeur saisie est SUPERIEURE au reste !");
    saisir("TD", "12,5");
    alerts.expect("AJOUT", question);
    saisir("TD", "12");
    EXPECT_FALSE(heures(e.apTd, faculty.persDurand).isValid());
    EXPECT_TRUE(audits().isEmpty());

    // Meanwhile someone puts a member before DURAND in the list.
    db->insertRow("PalstPersonne", {{"persId", 1900}, {"persLibelle", "ALBERT"}, {"persLc", "anne"}});
    // ALBERT pushes DURAND from the second row to the third when the lists are read again. The
    // charge must still go to DURAND, and the selection must follow the person's key and not the
    // row number.
    membre(e.inf101, 1900, "E");
    alerts.expect("AJOUT", question, ui::AlertAnswer::Other);
    saisir("TD", "12");
    EXPECT_DOUBLE_EQ(heures(e.apTd, faculty.persDurand).toDouble(), 12.0);
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_MAQUETTE_CHARGES_AP", cle(e.apTd, faculty.persDurand)}}));

    // The panel stays open on the member it names, the lists read again.
    EXPECT_EQ(membres(), (QStringList{"ALBERT", "de la FONTAINE", "DURAND"}));
    EXPECT_TRUE(charges->oconstApPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_EQ(charges->mySecondaryKey(), faculty.persDurand);
    // 18.33 + 12 x 1 / 1 = 30.33, and 25 - 12 = 13 hours left for the element. The tutorial itself
    // is down to 12 - 12 = 0.
    EXPECT_EQ(volume(), "Volume : 30.33 HTD");
    EXPECT_EQ(texte("orepartTReste"), "13.00");
    const int td = ligne(charges->oconstApEOD(), "mhcoCode", "TD");
    EXPECT_DOUBLE_EQ(charges->oconstApEOD()->displayedObjects()[td]->valueForKey("mapReste").toDouble(), 0.0);

    // A second charge on the same activity: the database refuses, the panel stays as it was.
    alerts.expect("AJOUT", "Confirmez-vous l'Ajout de  : 1-CM-P ?", ui::AlertAnswer::Other).expect("ERREUR...");
    saisir("CM", "2");
    EXPECT_DOUBLE_EQ(heures(e.apCours, faculty.persDurand).toDouble(), 10.0);
    EXPECT_EQ(audits().size(), 1);
    EXPECT_TRUE(charges->oconstApPanel()->isVisible());

    // Someone else removes the member: the panel no longer names anyone of the list and closes.
    db->exec("DELETE FROM VREL_MAQUETTE_RESPONSABLE_EC WHERE PERS_ID = ?", {faculty.persDurand});
    fenetre->rafraichirElements();
    EXPECT_FALSE(charges->oconstApPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(ChargesTest, TheCloseButtonUnfreezesTheApplication)
{
    bouton(1, Op::Ajouter)->click();
    ASSERT_FALSE(app->isTVEnabled());
    charges->oconstApPanel()->findChild<QPushButton*>("oconstApBFermer")->click();
    EXPECT_FALSE(charges->oconstApPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_TRUE(boutonsActifs());
}

TEST_F(ChargesTest, ModifyingAChargeGivesItsOwnHoursBackThenClosesThePanel)
{
    // Another teacher takes 8 of the lecture's 20 hours: 2 are left.
    charge(e.apCours, faculty.persFontaine, 8);
    choisirMembre(faculty.persDurand);
    charges->tbv(1)->selectRow(ligne(charges->orepartEOD(), "toVrelMaquetteAp.mhcoCode", "CM"), false);
    bouton(1, Op::Modifier)->click();
    ASSERT_TRUE(charges->oconstApPanel()->isVisible());
    EXPECT_EQ(charges->oconstApEOD()->count(), 1) << "only the charge's activity";
    EXPECT_EQ(texte("oconstApTValeur"), "10");

    const QString question = "Confirmez-vous la Modification de  : 1-CM-P ?";
    // The limit is what is left plus the charge's own hours: 20 - 10 - 8 = 2, and 2 + 10 = 12. So
    // 12.01 is refused and 12 is accepted.
    alerts.expect("MODIFICATION", question, ui::AlertAnswer::Other).expect("Attention...", "La Valeur saisie est SUPERIEURE au reste !");
    saisir("CM", "12.01");
    alerts.expect("MODIFICATION", question, ui::AlertAnswer::Other);
    saisir("CM", "12");
    EXPECT_DOUBLE_EQ(heures(e.apCours, faculty.persDurand).toDouble(), 12.0);
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_MAQUETTE_CHARGES_AP", cle(e.apCours, faculty.persDurand)}}));
    // Unlike an addition, which leaves the panel open, a modification closes it.
    EXPECT_FALSE(charges->oconstApPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(ChargesTest, ClosingThePanelWindowUnfreezesTheApplication)
{
    bouton(1, Op::Ajouter)->click();
    ASSERT_FALSE(app->isTVEnabled());
    // Closes the window itself instead of clicking its button: the freeze must be lifted on this
    // path too, or the application would stay disabled.
    charges->oconstApPanel()->close();
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_TRUE(boutonsActifs());
}

TEST_F(ChargesTest, RefusedSelectionsWriteNothing)
{
    // No charge selected, no member.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !").expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    bouton(1, Op::Modifier)->click();
    bouton(1, Op::Supprimer)->click();
    choisirElement(e.inf102);
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !").expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    bouton(1, Op::Ajouter)->click();
    bouton(0, Op::Supprimer)->click();
    EXPECT_FALSE(charges->oconstApPanel()->isVisible());
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(ChargesTest, DeletingAChargeNamesItsActivity)
{
    choisirMembre(faculty.persDurand);
    charges->tbv(1)->selectRow(ligne(charges->orepartEOD(), "toVrelMaquetteAp.mhcoCode", "TP"), false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : TP-P ?");
    bouton(1, Op::Supprimer)->click();
    EXPECT_TRUE(heures(e.apTp, faculty.persDurand).isValid());
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : TP-P ?", ui::AlertAnswer::Other);
    bouton(1, Op::Supprimer)->click();
    EXPECT_FALSE(heures(e.apTp, faculty.persDurand).isValid());
    EXPECT_EQ(audits(), (QList<QVariantList>{{"SUPPRIMER", "VREL_MAQUETTE_CHARGES_AP", cle(e.apTp, faculty.persDurand)}}));
    // 18.33 - 5 x 2 / 3 = 15.00, and the 5 hours return to the remaining ones: 25 + 5 = 30.
    EXPECT_EQ(volume(), "Volume : 15.00 HTD");
    EXPECT_EQ(texte("orepartTReste"), "30.00");
}

TEST_F(ChargesTest, StaffAreAddedChangedAndRemovedWithThePickersPerson)
{
    // Nobody in the picker.
    choisirElement(e.mat101);
    alerts.expect("IMPOSSIBLE...", "Pas d'ENSEIGNANT saisi !");
    bouton(0, Op::Ajouter)->click();

    choisirPersonne("DUR");
    // Index 1 is type E, second by priority. The addition then writes without a question.
    charges->outlet<QComboBox>("oconstTResponsabilite")->setCurrentIndex(1);
    bouton(0, Op::Ajouter)->click();
    EXPECT_EQ(db->rows("SELECT PERS_ID, MBEC_TYPE, FANN_KEY FROM VREL_MAQUETTE_RESPONSABLE_EC WHERE MEC_KEY = ?", {e.mat101}),
              (QList<QVariantList>{{faculty.persDurand, "E", 2025}}));
    EXPECT_EQ(membres(), QStringList{"DURAND"});

    // A member with charges is neither replaced nor removed: the database refuses.
    choisirElement(e.inf101);
    choisirMembre(faculty.persDurand);
    // The picker names another person than the selected row. The question still names the row's
    // person, DURAND, whose charges make the database refuse both the replacement and the removal.
    charges->toUtilResponsables()->setSelection(QVariantList{faculty.persFontaine});
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : DURAND ?", ui::AlertAnswer::Other).expect("ERREUR...");
    bouton(0, Op::Modifier)->click();
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : DURAND ?", ui::AlertAnswer::Other).expect("ERREUR...");
    bouton(0, Op::Supprimer)->click();
    EXPECT_EQ(membres(), (QStringList{"de la FONTAINE", "DURAND"}));

    // Without charges, the selected row's person goes, not the picker's; the new last row shows.
    db->exec("DELETE FROM VREL_MAQUETTE_CHARGES_AP");
    // The charges were deleted directly in the database, so the window is reloaded and DURAND
    // selected again before the removal is tried once more.
    fenetre->rafraichirElements();
    choisirMembre(faculty.persDurand);
    charges->toUtilResponsables()->setSelection(QVariantList{faculty.persFontaine});
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : DURAND ?", ui::AlertAnswer::Other);
    bouton(0, Op::Supprimer)->click();
    EXPECT_EQ(membres(), QStringList{"de la FONTAINE"});
    EXPECT_EQ(charges->mySecondaryKey(), faculty.persFontaine);
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_MAQUETTE_RESPONSABLE_EC", cle(e.mat101, faculty.persDurand)},
                                             {"SUPPRIMER", "VREL_MAQUETTE_RESPONSABLE_EC", cle(e.inf101, faculty.persDurand)}}));
}

} // namespace

namespace {

// A person of type "R" holds the rights of the element (its texts among them): only the curriculum
// right gives or takes that type; the charges right alone handles the other types.
TEST_F(ChargesTest, OnlyTheCurriculumRightGivesOrTakesTheResponsibleType)
{
    // The charges right alone keeps the staff buttons enabled, so the restriction on type R has to
    // be applied inside the action and not by the buttons.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N', DDIP_CHARGES = 'A'");
    choisirElement(e.mat101);
    ASSERT_TRUE(bouton(0, Op::Ajouter)->isEnabled());
    choisirPersonne("DUR");
    QComboBox* types = charges->outlet<QComboBox>("oconstTResponsabilite");
    types->setCurrentIndex(types->findText("R ---> Responsable"));
    bouton(0, Op::Ajouter)->click();
    // The refusal is silent: no alert is expected and no row is written.
    EXPECT_TRUE(db->rows("SELECT 1 FROM VREL_MAQUETTE_RESPONSABLE_EC WHERE MEC_KEY = ?", {e.mat101}).isEmpty());

    // Another type is the charges right's.
    types->setCurrentIndex(types->findText("E ---> Enseignant"));
    bouton(0, Op::Ajouter)->click();
    EXPECT_EQ(db->rows("SELECT PERS_ID, MBEC_TYPE FROM VREL_MAQUETTE_RESPONSABLE_EC WHERE MEC_KEY = ?", {e.mat101}),
              (QList<QVariantList>{{faculty.persDurand, "E"}}));
    // ... but not turned into a responsible.
    choisirMembre(faculty.persDurand);
    types->setCurrentIndex(types->findText("R ---> Responsable"));
    // A permitted modification would ask its question first. None is expected here, so the right
    // is checked before the question.
    bouton(0, Op::Modifier)->click();
    EXPECT_EQ(db->rows("SELECT PERS_ID, MBEC_TYPE FROM VREL_MAQUETTE_RESPONSABLE_EC WHERE MEC_KEY = ?", {e.mat101}),
              (QList<QVariantList>{{faculty.persDurand, "E"}}));

    // The responsible of INF101 is neither changed nor removed.
    choisirElement(e.inf101);
    choisirMembre(faculty.persFontaine);
    // Taking type R away is guarded as giving it is: the check must look at the stored type as
    // well as at the one chosen, since E is chosen here.
    types->setCurrentIndex(types->findText("E ---> Enseignant"));
    bouton(0, Op::Modifier)->click();
    bouton(0, Op::Supprimer)->click();
    EXPECT_EQ(db->rows("SELECT MBEC_TYPE FROM VREL_MAQUETTE_RESPONSABLE_EC WHERE MEC_KEY = ? AND PERS_ID = ?", {e.inf101, faculty.persFontaine}),
              (QList<QVariantList>{{"R"}}));
    EXPECT_EQ(audits().size(), 1);

    // With the curriculum right the responsible is made.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'A'");
    choisirElement(e.mat101);
    choisirMembre(faculty.persDurand);
    types->setCurrentIndex(types->findText("R ---> Responsable"));
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : DURAND ?", ui::AlertAnswer::Other);
    bouton(0, Op::Modifier)->click();
    EXPECT_EQ(db->rows("SELECT PERS_ID, MBEC_TYPE FROM VREL_MAQUETTE_RESPONSABLE_EC WHERE MEC_KEY = ?", {e.mat101}),
              (QList<QVariantList>{{faculty.persDurand, "R"}}));
}

} // namespace
