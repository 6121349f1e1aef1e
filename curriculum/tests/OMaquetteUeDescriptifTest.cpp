// The unit record tab in its window: the unit selected in the window's list with its semesters
// and placements, the unit's add / change / delete with their own questions and refusals, the
// placement of elements chosen in the finder, and the pairwise checks of the marks of reference.
#include "OMaquetteUe.h"
#include "OMaquetteUeDescriptif.h"
#include "ControlHelpers.h"
#include "UnitesFixture.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using ui::AlertAnswer;

// Fixture for the tests of the unit record tab, run inside the real window and database. A test
// calls demarrer() before touching fenetre or tab, and puts any database setting the application
// must see at start in place before that call.
class UeDescriptifTest : public UnitesApp {
public:
    // The window and tab are looked up before the tag 102 opens the window. A failed ASSERT here
    // returns from demarrer() alone, not from the calling test, which would then go on with null
    // pointers.
    void demarrer()
    {
        start();
        fenetre = dynamic_cast<OMaquetteUe*>(app->toOutils()->manager("OGestionMaquettes")->fenetre("OMaquetteUe"));
        ASSERT_TRUE(fenetre);
        tab = dynamic_cast<OMaquetteUeDescriptif*>(fenetre->onglet(0));
        ASSERT_TRUE(tab);
        app->toOutils()->load(102);
    }
    // Units in the window: UE0 (no domain), UE1, UE2, UE3.
    void montrerUnite(int ligne) { fenetre->oconstTBV()->selectRow(ligne, false); }
    QLineEdit* champ(const char* nom) { return tab->outlet<QLineEdit>(nom); }
    QComboBox* combo(const char* nom) { return tab->outlet<QComboBox>(nom); }
    // click() does nothing on a disabled button, so a button wrongly greyed shows up as an
    // expected alert that never came or a row that was not written.
    void cliquer(const char* bouton) { tab->outlet<QPushButton>(bouton)->click(); }
    QStringList semestres() { return ControlHelpers::recupererValeursDeMatrice(tab->oconstTOrganisation()); }
    // Clears the boxes first, so the list given is the whole new set and not an addition. Nothing
    // reaches the database until the unit is added or changed.
    void cocher(QList<int> liste)
    {
        ControlHelpers::nettoyerMatrice(tab->oconstTOrganisation());
        for (int s : liste)
            ControlHelpers::selectionnerMatrice(tab->oconstTOrganisation(), s, QString());
    }
    // Codes in the order the tab displays them, read through each placement's link to its element,
    // so that a test can check the sort as well as the content.
    QStringList placements()
    {
        QStringList out;
        for (const auto& r : tab->eod(OMaquetteUeDescriptif::Placements)->displayedObjects())
            out << r->valueForKeyPath("toVrelMaquetteEc.mecCode").toString();
        return out;
    }
    // Sorted by semester, so the comparison does not depend on the order in which the rows were
    // written. A unit without semesters gives an empty list.
    QList<int> semestresEnBase(const QVariant& ue)
    {
        QList<int> out;
        for (const auto& r : db->rows("SELECT MOUE_SEMESTRE FROM VREL_MAQUETTE_ORGANISATION_UE WHERE MUE_KEY = ? ORDER BY 1", {ue}))
            out << r.value(0).toInt();
        return out;
    }
    // The keys and values handed to the last write are two parallel arrays. An unknown name gives
    // index -1, for which value() returns an invalid QVariant rather than failing.
    QVariant argument(const QString& nom) { return tab->myObjectsArray.value(int(tab->myKeysArray.indexOf(nom))); }
    // Chooses an element in the tab's finder, as the user would.
    void choisirDansLeChercheur(const QString& code)
    {
        cliquer("orepartBChercher");
        UtilMaquetteEc* finder = tab->toUtilMaquetteEc();
        ASSERT_TRUE(finder->orechPanel()->isVisible());
        const auto& lignes = finder->orechEOD()->displayedObjects();
        // If no line has the code, the finder's selection is left as it was and the choice below
        // still goes through, so callers check the element code that arrives in the tab.
        for (int i = 0; i < lignes.size(); ++i)
            if (lignes[i]->valueForKey("mecCode").toString() == code)
                finder->orechEOD()->setSelectionIndexes({i});
        finder->choisirConstante(nullptr);
    }

    // Borrowed from app and not deleted here. Once app is reset both point to destroyed objects
    // until demarrer() sets them again.
    OMaquetteUe* fenetre = nullptr;
    OMaquetteUeDescriptif* tab = nullptr;
};

TEST_F(UeDescriptifTest, ShowsTheSelectedUnitItsSemestersAndItsPlacements)
{
    demarrer();
    QStringList types, domaines;
    for (int i = 0; i < combo("orepartTType")->count(); ++i)
        types << combo("orepartTType")->itemText(i);
    for (int i = 0; i < combo("oconstTDomaine")->count(); ++i)
        domaines << combo("oconstTDomaine")->itemText(i);
    EXPECT_EQ(types, (QStringList{"OBL ---> Obligatoire", "OPT ---> Optionnel"})) << "valid types, by abbreviation";
    EXPECT_EQ(domaines, (QStringList{"DEG ---> L", "SCI ---> L", "VID ---> M"})) << "valid domains in the current year";
    // The items say code and type; the domain's name is over each item and over the box.
    QStringList noms;
    for (int i = 0; i < combo("oconstTDomaine")->count(); ++i)
        noms << combo("oconstTDomaine")->itemData(i, Qt::ToolTipRole).toString();
    EXPECT_EQ(noms, (QStringList{"Droit", "Sciences", "Vide"}));

    montrerUnite(1);
    EXPECT_EQ(tab->myMueKey(), ue1);
    EXPECT_EQ(combo("oconstTDomaine")->currentText(), "SCI ---> L");
    EXPECT_EQ(combo("oconstTDomaine")->toolTip(), "Sciences");
    EXPECT_EQ(champ("oconstTCode")->text(), "UE1");
    EXPECT_EQ(champ("oconstTLibelle")->text(), "Algebre");
    EXPECT_EQ(champ("oconstTVHoraire")->text(), "60");
    EXPECT_EQ(champ("oconstTPoints")->text(), "6");
    EXPECT_EQ(semestres(), (QStringList{"1", "2"}));
    EXPECT_EQ(placements(), (QStringList{"EC1", "EC2"})) << "by placement order";
    // The order of these names is the order of the values in the expected lists below. The type is
    // missing because it is a combo box, checked apart.
    const QStringList champsRep = {"orepartTOrdre", "orepartTNiveau", "orepartTCoefficient", "orepartTObtention", "orepartTBase",
                                   "orepartTElimination", "orepartTCode", "orepartTLibelle", "orepartTPoints"};
    // Looks the fields up and reads them again at each call, so the same lambda serves after every
    // change of selection.
    auto valeurs = [&] {
        QStringList out;
        for (const QString& c : champsRep)
            out << tab->outlet<QLineEdit>(c)->text();
        return out;
    };
    // No placement was clicked: selecting the unit is enough to show its first one.
    EXPECT_EQ(valeurs(), (QStringList{"1", "L1", "2", "10", "20", "5", "EC1", "Groupes", "3"}));
    EXPECT_EQ(combo("orepartTType")->currentText(), "OBL ---> Obligatoire");

    // EC2 has no eliminating mark: a null is shown as an empty field, not as 0.
    tab->tbv(OMaquetteUeDescriptif::Placements)->selectRow(1, false);
    EXPECT_EQ(valeurs(), (QStringList{"2", "L1", "1", "10", "20", "", "EC2", "Anneaux", "3"}));

    // UE2's placement has type OPT, the second item of the combo. This lets the check on the empty
    // unit tell a type that was kept from one reset to the first item.
    montrerUnite(2);
    EXPECT_EQ(semestres(), QStringList{"2"});
    EXPECT_EQ(combo("orepartTType")->currentText(), "OPT ---> Optionnel");

    // A unit without domain, semester or element empties everything but the type.
    montrerUnite(0);
    EXPECT_EQ(combo("oconstTDomaine")->currentIndex(), -1);
    EXPECT_EQ(combo("oconstTDomaine")->toolTip(), "");
    EXPECT_EQ(champ("oconstTCode")->text(), "UE0");
    EXPECT_TRUE(semestres().isEmpty());
    EXPECT_TRUE(placements().isEmpty());
    EXPECT_EQ(valeurs(), QStringList(champsRep.size(), ""));
    EXPECT_EQ(combo("orepartTType")->currentText(), "OPT ---> Optionnel");
}

TEST_F(UeDescriptifTest, AddingAUnitAsksByItsCodeAndWritesItsSemesters)
{
    demarrer();
    // The new unit starts from the fields of UE1. Its domain is not touched below, which is why
    // the row written has SCI.
    montrerUnite(1);
    champ("oconstTCode")->setText("");
    champ("oconstTLibelle")->setText("Topologie");
    // The decimal comma is accepted: 12,5 is stored as 12.5.
    champ("oconstTVHoraire")->setText("12,5");
    cocher({1, 3});
    // AlertAnswer::Other is the answer that goes ahead. An expectation without it, as further
    // down, declines the question.
    alerts.expect("AJOUT", "Confirmez-vous l'ajout (le code sera cree par l'application) ?", AlertAnswer::Other);
    cliquer("oconstBAjouter");
    alerts.verify();
    // Each ticked semester is followed by "$" and one more "$" closes the list: 1 and 3 give "1$"
    // + "3$" + "$".
    EXPECT_EQ(argument("muesemestres").toString(), "1$3$$");
    const QVariant cle = scalaire("SELECT MUE_KEY FROM VREL_MAQUETTE_UE WHERE MUE_LIBELLE = 'Topologie'");
    ASSERT_TRUE(cle.isValid());
    EXPECT_EQ(tab->myPrimaryKey.toLongLong(), cle.toLongLong());
    // The code left empty was made from the new key, as "UE" followed by its number, and the year
    // is the current one.
    EXPECT_EQ(db->rows("SELECT MUE_CODE, FDOM_CODE, MUE_HORAIRE_ETU, FANN_KEY FROM VREL_MAQUETTE_UE WHERE MUE_KEY = ?", {cle}).first(),
              (QVariantList{"UE" + cle.toString(), "SCI", 12.5, 2025}));
    EXPECT_EQ(semestresEnBase(cle), (QList<int>{1, 3}));
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_MAQUETTE_UE", cle.toString()}}));
    EXPECT_EQ(fenetre->oconstEOD()->count(), 5) << "the broadcast came back to the window";

    // With a code the question names it; "NON" writes nothing.
    champ("oconstTCode")->setText("UE9");
    alerts.expect("AJOUT", "Confirmez-vous l'ajout avec le code  : UE9 ?");
    cliquer("oconstBAjouter");
    alerts.verify();
    // Six rows against five in the window: the table also holds a unit of another year, which the
    // window does not list. The count would be seven had the declined add been written.
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_UE").toInt(), 6);
    EXPECT_EQ(audits().size(), 1);

    // No semester ticked: a list made of one "$".
    cocher({});
    alerts.expect("AJOUT", {}, AlertAnswer::Other);
    cliquer("oconstBAjouter");
    EXPECT_EQ(argument("muesemestres").toString(), "$");
    EXPECT_TRUE(semestresEnBase(tab->myPrimaryKey).isEmpty());
}

TEST_F(UeDescriptifTest, ChangingAUnitKeepsItsDomain)
{
    demarrer();
    struct Refus {
        int ligne;
        // A null leaves the combo alone, which matters for UE0: it has no domain and its combo
        // shows no item.
        const char* domaine; // chosen in the combo before the change; null: as shown
        const char* message;
    };
    // Two ways to be refused: UE1 belongs to SCI and is given DEG, while UE0 has no domain at all
    // and is refused even though nothing was chosen.
    for (const Refus& r : {Refus{1, "DEG ---> L", "On ne peut pas changer le DOMAINE !"},
                           Refus{0, nullptr, "On ne peut pas changer le DOMAINE !"}}) {
        montrerUnite(r.ligne);
        if (r.domaine)
            combo("oconstTDomaine")->setCurrentText(r.domaine);
        // The label marks a write that should not happen: the count after the loop looks for it in
        // the whole table.
        champ("oconstTLibelle")->setText("Autre");
        alerts.expect("IMPOSSIBLE...", r.message);
        cliquer("oconstBModifier");
        alerts.verify();
    }
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_UE WHERE MUE_LIBELLE = 'Autre'").toInt(), 0);

    // Selecting the row again reloads the stored unit, which drops the domain and label typed in
    // the refused tries.
    montrerUnite(1);
    champ("oconstTLibelle")->setText("Algebre lineaire");
    // The semesters are replaced as a set: UE1 had 1 and 2, so 2 must go and 5 must come.
    cocher({1, 5});
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : UE1 ?", AlertAnswer::Other);
    cliquer("oconstBModifier");
    alerts.verify();
    EXPECT_EQ(scalaire("SELECT MUE_LIBELLE FROM VREL_MAQUETTE_UE WHERE MUE_KEY = ?", {ue1}).toString(), "Algebre lineaire");
    EXPECT_EQ(scalaire("SELECT FDOM_CODE FROM VREL_MAQUETTE_UE WHERE MUE_KEY = ?", {ue1}).toString(), "SCI");
    EXPECT_EQ(semestresEnBase(ue1), (QList<int>{1, 5}));
    // A single entry: the two refused changes left no trace in the audit.
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_MAQUETTE_UE", ue1.toString()}}));
    EXPECT_EQ(semestres(), (QStringList{"1", "5"})) << "shown again after the broadcast";

    // A domain filter that empties the window's list leaves nothing to change.
    QComboBox* filtre = fenetre->oconstTSelection();
    // setCurrentIndex() does not emit activated(), which Qt keeps for the user's own choice, so
    // the signal is sent by hand to run the filter.
    filtre->setCurrentIndex(filtre->findText("VID ---> Vide ---> M"));
    emit filtre->activated(filtre->currentIndex());
    // The refusal comes in place of the confirmation, so one alert per button is expected and both
    // are verified together after the loop.
    for (const char* bouton : {"oconstBModifier", "oconstBSupprimer"}) {
        alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la SELECTION !");
        cliquer(bouton);
    }
    alerts.verify();
}

// Two users on one unit: once another has saved it since this window loaded it, the change is
// refused in words and writes nothing; the window shows the unit as stored and saves on from it.
TEST_F(UeDescriptifTest, AUnitAnotherUserSavedSinceItWasLoadedIsRefused)
{
    demarrer();
    montrerUnite(1);
    // Written straight to the database after the window has loaded UE1, so the window's copy is
    // now out of date. Done before the selection, the update would simply be loaded and there
    // would be no conflict.
    db->exec("UPDATE VREL_MAQUETTE_UE SET MUE_LIBELLE = 'Par un autre', MUE_VERSION = 4 WHERE MUE_KEY = ?", {ue1});
    champ("oconstTLibelle")->setText("Algebre lineaire");
    // The conflict is found when saving, so the user confirms first and is refused afterwards.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : UE1 ?", AlertAnswer::Other);
    alerts.expect("ERREUR...", QString::fromUtf8("L'U.E. UE1 a été modifiée par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez puis enregistrez de nouveau."));
    cliquer("oconstBModifier");
    alerts.verify();
    EXPECT_EQ(scalaire("SELECT MUE_LIBELLE FROM VREL_MAQUETTE_UE WHERE MUE_KEY = ?", {ue1}).toString(), "Par un autre");
    EXPECT_TRUE(audits().isEmpty());
    // Shown as stored, it saves on, twice in a row.
    montrerUnite(1);
    EXPECT_EQ(champ("oconstTLibelle")->text(), "Par un autre");
    // The second save is the one that matters: it passes only if the window took up the state left
    // by its own first save. Otherwise the user would be told of a conflict with himself.
    for (const char* libelle : {"Algebre lineaire", "Algebre"}) {
        champ("oconstTLibelle")->setText(libelle);
        alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : UE1 ?", AlertAnswer::Other);
        cliquer("oconstBModifier");
        alerts.verify();
        EXPECT_EQ(scalaire("SELECT MUE_LIBELLE FROM VREL_MAQUETTE_UE WHERE MUE_KEY = ?", {ue1}).toString(), libelle);
        montrerUnite(1);
    }
}

TEST_F(UeDescriptifTest, DeletingAUnitThatHoldsElementsIsRefusedByTheDatabase)
{
    demarrer();
    montrerUnite(1);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : UE1 ?", AlertAnswer::Other);
    // The text of the database's refusal is not checked, just that an error follows the
    // confirmation. UE1 still holds EC1 and EC2.
    alerts.expect("ERREUR...", {});
    cliquer("oconstBSupprimer");
    alerts.verify();
    EXPECT_EQ(semestresEnBase(ue1), (QList<int>{1, 2})) << "rolled back with the unit";
    EXPECT_TRUE(audits().isEmpty());

    // UE3 has no placement, so nothing holds it back.
    montrerUnite(3);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : UE3 ?", AlertAnswer::Other);
    cliquer("oconstBSupprimer");
    alerts.verify();
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_UE WHERE MUE_KEY = ?", {ue3}).toInt(), 0);
    EXPECT_EQ(audits(), (QList<QVariantList>{{"SUPPRIMER", "VREL_MAQUETTE_UE", ue3.toString()}}));
    // Row 3 was the last of four. Three units remain, at rows 0 to 2, so the selection moves up to
    // 2.
    EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), 2) << "the new last unit";
    EXPECT_EQ(champ("oconstTCode")->text(), "UE2");
}

// Two strict rules, each applied when both of its marks are given: base above pass mark, and pass
// mark above eliminating mark. Base and eliminating mark are not compared with each other.
TEST_F(UeDescriptifTest, MarksOfReferenceAreComparedWhenBothAreGiven)
{
    demarrer();
    montrerUnite(1); // its first placement, EC1, is shown
    const QString base = "La note de base doit etre SUPERIEURE a la limite d'obtention";
    const QString elimination = "La limite d'obtention doit etre SUPERIEURE a la note eliminatoire";
    struct Cas {
        const char *obtention, *base, *elimination;
        QString refus; // empty: written
    };
    // 10/10 is refused because equal is not above. 9.99 with no base skips the first rule and
    // fails the second against 10. With no pass mark, 8 and 12 pass although the base is the
    // lower. The last case mixes comma and point: 10.4 < 10.5 < 10.6 is written. The refused cases
    // must stay ahead of the written ones, because the row is not restored between cases.
    for (const Cas& c : {Cas{"10", "10", "", base}, Cas{"12", "10", "", base}, Cas{"10", "20", "10", elimination},
                         Cas{"9.99", "", "10", elimination}, Cas{"", "8", "12", {}}, Cas{"10,5", "10.6", "10,4", {}}}) {
        const QString quoi = QStringLiteral("%1/%2/%3").arg(c.obtention, c.base, c.elimination);
        champ("orepartTObtention")->setText(c.obtention);
        champ("orepartTBase")->setText(c.base);
        champ("orepartTElimination")->setText(c.elimination);
        // The confirmation is asked before the marks are compared, so a refused case raises two
        // alerts and a written one raises one.
        alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : 1 : UE1 - EC1 ?", AlertAnswer::Other);
        if (!c.refus.isEmpty())
            alerts.expect("Attention...", c.refus);
        cliquer("orepartBModifier");
        alerts.verify();
        const auto ligne = db->rows("SELECT MREC_NOTE_OBTENTION, MREC_NOTE_BASE, MREC_NOTE_ELIMINATION FROM VREL_MAQUETTE_REPARTITION_EC "
                                    "WHERE MREC_KEY = ?",
                                    {rep11})
                               .first();
        // After a write the field is shown again with a decimal point, whichever separator was
        // typed. After a refusal the row must still hold its starting marks, 10, 20 and 5.
        if (c.refus.isEmpty())
            EXPECT_EQ(champ("orepartTBase")->text(), QString(c.base).replace(',', '.')) << quoi.toStdString();
        else
            EXPECT_EQ(ligne, (QVariantList{10.0, 20.0, 5.0})) << quoi.toStdString();
    }
    EXPECT_EQ(db->rows("SELECT MREC_NOTE_OBTENTION, MREC_NOTE_BASE, MREC_NOTE_ELIMINATION FROM VREL_MAQUETTE_REPARTITION_EC "
                       "WHERE MREC_KEY = ?",
                       {rep11})
                  .first(),
              (QVariantList{10.5, 10.6, 10.4}));
    // Two of the six cases were written, so two audit entries.
    EXPECT_EQ(audits().size(), 2);
}

TEST_F(UeDescriptifTest, ElementsChosenInTheFinderArePlacedWithTheFieldsValues)
{
    demarrer();
    montrerUnite(2); // EC3, order 1, type OPT
    // The finder replaces the element shown and nothing else: the placement fields and the
    // selected row still belong to EC3.
    choisirDansLeChercheur("EC1");
    EXPECT_EQ(champ("orepartTCode")->text(), "EC1");
    EXPECT_EQ(champ("orepartTOrdre")->text(), "1") << "the placement fields stay";
    EXPECT_EQ(tab->tbv(OMaquetteUeDescriptif::Placements)->selectedRow(), 0);

    // The selected placement is EC3 while the element shown is EC1. A change may not swap the
    // element of a placement, so it is refused without a question.
    alerts.expect("IMPOSSIBLE...", "On ne peut pas changer l'E.C. !");
    cliquer("orepartBModifier");
    alerts.verify();

    champ("orepartTOrdre")->setText("2");
    champ("orepartTCoefficient")->setText("1,5");
    // Adding a placement asks no question, unlike adding a unit.
    cliquer("orepartBAjouter");
    const QVariant cle = tab->myPrimaryKey;
    QStringList ligne;
    // The values are compared as text, where the null eliminating mark becomes "". If the row were
    // missing, value(0) would give an empty list and the comparison would fail cleanly.
    for (const QVariant& v : db->rows("SELECT MUE_KEY, MEC_KEY, MREC_ORDRE, MTEC_CODE, MREC_NIVEAU, MREC_COEFFICIENT, MREC_NOTE_BASE, "
                                      "MREC_NOTE_OBTENTION, MREC_NOTE_ELIMINATION, FANN_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = ?",
                                      {cle})
                                 .value(0))
        ligne << v.toString();
    // Order 2 and coefficient 1.5 were typed; the type OPT, level L1 and the marks were carried
    // over from the fields of EC3. The base, 20, comes before the pass mark, 10, in this query.
    EXPECT_EQ(ligne, (QStringList{ue2.toString(), ec1.toString(), "2", "OPT", "L1", "1.5", "20", "10", "", "2025"}));
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_MAQUETTE_REPARTITION_EC", cle.toString()}}));
    EXPECT_EQ(placements(), (QStringList{"EC3", "EC1"}));

    // A unit without placement shows no element: nothing to place.
    montrerUnite(3);
    alerts.expect("Attention...", "Il n'y a pas d'E.C. dans la SELECTION !");
    cliquer("orepartBAjouter");
    alerts.verify();
}

TEST_F(UeDescriptifTest, ChangingAndRemovingPlacements)
{
    demarrer();
    montrerUnite(1);
    champ("orepartTCoefficient")->setText("3");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : 1 : UE1 - EC1 ?", AlertAnswer::Other);
    cliquer("orepartBModifier");
    alerts.verify();
    EXPECT_EQ(scalaire("SELECT MREC_COEFFICIENT FROM VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = ?", {rep11}).toDouble(), 3.0);

    // The question names the placement removed, whatever element the finder shows.
    tab->tbv(OMaquetteUeDescriptif::Placements)->selectRow(1, false);
    choisirDansLeChercheur("EC3");
    // Declined the first time, then accepted. The audit below has a single SUPPRIMER, so the
    // declined try did nothing.
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : 2 : UE1 - EC2 ?");
    cliquer("orepartBSupprimer");
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : 2 : UE1 - EC2 ?", AlertAnswer::Other);
    cliquer("orepartBSupprimer");
    alerts.verify();
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = ?", {rep12}).toInt(), 0);
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_MAQUETTE_REPARTITION_EC", rep11.toString()},
                                             {"SUPPRIMER", "VREL_MAQUETTE_REPARTITION_EC", rep12.toString()}}));
    EXPECT_EQ(placements(), QStringList{"EC1"});
    EXPECT_EQ(tab->tbv(OMaquetteUeDescriptif::Placements)->selectedRow(), 0) << "the new last row";
    EXPECT_EQ(champ("orepartTCode")->text(), "EC1");
    // The change made at the start is still shown once the list has been reloaded, this time read
    // back from the database.
    EXPECT_EQ(champ("orepartTCoefficient")->text(), "3");
}

TEST_F(UeDescriptifTest, SemesterBoxesPastTheLastSemesterAreHidden)
{
    // Set before demarrer(), so that the application starts with six semesters.
    parametre("VREL_CONSTANTE_SEMESTRE", "6");
    demarrer();
    for (int s = 1; s <= 12; ++s) {
        // Two rows of six semesters, in columns 1 to 6. For s = 6, 6 / 7 is 0, giving row 0,
        // column 6. For s = 7 the row is 1 and the column 7 - 6 = 1. For s = 12 it is row 1,
        // column 6.
        QAbstractButton* cell = tab->oconstTOrganisation()->cellAtRow(s / 7, s - 6 * (s / 7));
        ASSERT_TRUE(cell);
        EXPECT_EQ(ui::Matrix::tag(cell), s);
        EXPECT_EQ(cell->isEnabled(), s <= 6) << s;
        // isHidden() tells whether the box itself was hidden, whereas isVisible() would also
        // depend on the widgets around it.
        EXPECT_EQ(cell->isHidden(), s > 6) << s;
    }
}

TEST_F(UeDescriptifTest, WithoutTheCurriculumRightNothingCanBeWritten)
{
    struct Cas {
        bool droit;
    };
    // The case with the right must come first: the right is withdrawn during the second pass and
    // not given back.
    for (const Cas& c : {Cas{true}, Cas{false}}) {
        if (!c.droit)
            retirerDroitMaquettes();
        // The application is rebuilt so that it starts with the rights as they now stand. fenetre
        // and tab are invalid from here until demarrer() finds them again.
        app.reset();
        demarrer();
        for (const char* b : {"oconstBAjouter", "oconstBModifier", "oconstBSupprimer", "orepartBAjouter", "orepartBModifier",
                              "orepartBSupprimer", "orepartBChercher"})
            EXPECT_EQ(tab->outlet<QPushButton>(b)->isEnabled(), c.droit) << b;
        EXPECT_EQ(tab->oconstTOrganisation()->isEnabled(), c.droit);
        // The right governs the buttons and the semester boxes. The text fields stay enabled in
        // both cases.
        EXPECT_TRUE(champ("oconstTLibelle")->isEnabled());
        // The frame held: nothing, whatever the right.
        fenetre->setTVEnabled(false);
        EXPECT_FALSE(tab->outlet<QPushButton>("orepartBAjouter")->isEnabled());
    }
}

} // namespace

namespace {

TEST_F(UeDescriptifTest, APastYearAlsoOffersTheDomainsNoLongerValid)
{
    demarrer();
    QComboBox* annee = app->toDiplomes()->view()->findChild<QComboBox*>("dipAnnee");
    ASSERT_TRUE(annee);
    annee->setCurrentIndex(annee->findText("2024"));
    // As with the domain filter, the signal must be sent by hand for the change of year to take
    // effect.
    emit annee->activated(annee->currentIndex());
    // The tag does nothing to a window already open, so it is hidden first. Opening it again
    // rebuilds the domains and the list for 2024.
    fenetre->oconstPanel()->hide();
    app->toOutils()->load(102);
    QStringList domaines;
    for (int i = 0; i < combo("oconstTDomaine")->count(); ++i)
        domaines << combo("oconstTDomaine")->itemText(i);
    // OLD is the addition compared with the list of the current year. The valid domains stay, and
    // all are sorted together by code.
    EXPECT_EQ(domaines, (QStringList{"DEG ---> L", "OLD ---> L", "SCI ---> L", "VID ---> M"}));
    // The window lists that year's units.
    ASSERT_EQ(fenetre->oconstEOD()->count(), 1);
    EXPECT_EQ(champ("oconstTCode")->text(), "UEX");
}

} // namespace
