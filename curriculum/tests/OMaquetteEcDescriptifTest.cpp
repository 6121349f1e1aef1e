// The record tab of the element window: the element shown with its semesters, activities,
// enrolments, groups and volume; the checks of the declared hours; the element, activity and
// group paths through the procedures with their questions, audit entries and broadcasts.
#include "ControlHelpers.h"
#include "FenetreEcApp.h"
#include "ui/Matrix.h"

#include <QAbstractButton>

#include <functional>

namespace {

using Op = OMaquetteOnglet::Operation;

// The fixture drives the tab through its widgets and reads the result back by SQL, so a test can
// compare what is shown with what is stored. Dialogs are scripted: an expected alert is queued
// before the call that raises it, and verify() then checks the queue.
class DescriptifTest : public FenetreEcTest {
public:
    // The base set-up comes first because it provides the application, the database and the tab
    // used here. A failed assertion in SetUp makes GoogleTest skip the test body, so the tests can
    // count on INF101 being the element shown.
    void SetUp() override
    {
        FenetreEcTest::SetUp();
        app->toOutils()->load(103);
        ASSERT_EQ(descriptif->myMecKey.toLongLong(), e.inf101);
    }
    QLineEdit* ligne(const char* nom) const { return descriptif->outlet<QLineEdit>(nom); }
    QComboBox* combo(const char* nom) const { return descriptif->outlet<QComboBox>(nom); }
    QAbstractButton* bouton(const char* nom) const { return descriptif->outlet<QAbstractButton>(nom); }
    orm::DisplayGroup* activites() const { return descriptif->oconstApEOD(); }
    // Codes and modes of the activities as shown.
    QStringList aps() const
    {
        // The labels come in display order, so an index in this list is also the row number in the
        // activity table; choisirActivite() depends on that.
        QStringList out;
        for (const auto& r : activites()->displayedObjects())
            out << r->valueForKey("libelleAp").toString();
        return out;
    }
    // Selects by label rather than by row, because the rows move when activities are added or
    // deleted. With two equal labels the first one is taken. The assertion leaves just this
    // helper, so after a missing label the calling test still runs on.
    void choisirActivite(const QString& libelle)
    {
        const QStringList l = aps();
        ASSERT_TRUE(l.contains(libelle)) << libelle.toStdString();
        descriptif->tbv(OMaquetteEcDescriptif::Activites)->selectRow(int(l.indexOf(libelle)), false);
    }
    void choisirCode(QComboBox* c, const QString& code) { ControlHelpers::selectionnerValeur(code, c); }
    // Ordered by key, so last() is the newest entry and mid(1) skips the oldest. The recorded key
    // is compared as text, which is why the tests convert their numeric keys to strings.
    QList<QVariantList> audits() { return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"); }
    // Without a row the result is a null QVariant, which toInt() turns into 0. A missing row and a
    // stored 0 therefore look the same, except with COUNT(*), which returns a row in either case.
    QVariant scalaire(const QString& sql, const QVariantList& binds = {})
    {
        const auto r = db->rows(sql, binds);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }
    // Builds the whole refusal text, with two decimals for both figures: 26 against 20 ends in
    // "26.00 - 20.00". The first figure is the total the change would give, not the hours typed.
    static QString trop(double total, double declare)
    {
        return QString::asprintf("Le volume calcule est SUPERIEUR au volume declare : %.2f - %.2f", total, declare);
    }
};

TEST_F(DescriptifTest, ShowsTheElementItsSemestersActivitiesEnrolmentsAndGroups)
{
    EXPECT_EQ(ligne("oconstTCode")->text(), "INF101");
    EXPECT_EQ(ligne("oconstTVHoraire")->text(), "40");
    EXPECT_EQ(combo("oconstTDiscipline")->currentText(), QStringLiteral("%1 ---> 27 ---> Informatique").arg(e.discInfo));
    EXPECT_EQ(combo("oconstTComposante")->currentText(), QStringLiteral("SCIENCES ---> %1").arg(e.budSciences));
    EXPECT_EQ(combo("oconstTHCode")->itemText(1), "TD ---> Travaux diriges ---> 1/1 ---> 30");

    // Semesters 1 and 2, shown only; those beyond the six of the institution are not shown.
    ui::Matrix* m = descriptif->oconstTOrganisation();
    // The matrix is disabled as a whole, so the semesters can be read here but not changed. A
    // ticked cell has state 1, and its tag gives the semester number.
    EXPECT_FALSE(m->isEnabled());
    QStringList coches;
    for (QAbstractButton* c : m->cells())
        if (ui::Matrix::state(c) == 1)
            coches << QString::number(ui::Matrix::tag(c));
    EXPECT_EQ(coches, (QStringList{"1", "2"}));
    // The number is the tag, not the position: the cell in row 1, column 1 carries 7, one beyond
    // the six semesters, and is hidden. isVisibleTo() asks about the cell relative to the matrix,
    // so the answer does not depend on the window being on screen.
    EXPECT_EQ(ui::Matrix::tag(m->cellAtRow(1, 1)), 7);
    EXPECT_TRUE(m->cellAtRow(0, 6)->isVisibleTo(m));
    EXPECT_FALSE(m->cellAtRow(1, 1)->isVisibleTo(m));

    // Odd before even, the activity without parity first; enrolments and groups computed.
    EXPECT_EQ(aps(), (QStringList{"TP P", "CM P", "TD P"}));
    QStringList calcul;
    for (const auto& r : activites()->displayedObjects())
        calcul << QStringLiteral("%1:%2").arg(r->valueForKey("effectif").toInt()).arg(r->valueForKeyPath("toVrelMaquetteAp.mapGroupeReel").toInt());
    // The computed groups round up: 31 students by 15 make 3 groups for the practical, and 31 by
    // 30 make 2 for the tutorial. The lecture shows 0.
    EXPECT_EQ(calcul, (QStringList{"31:3", "31:0", "31:2"}));
    // The even parity and the activity without one: 12 + 4.
    EXPECT_EQ(ligne("oconstApTVolume")->text(), "Volume Etudiant : 16.00");

    // No row has been chosen yet: the form shows the first activity, the practical, by itself. Its
    // computed 3 groups are a figure apart from the group rows, of which it has none.
    EXPECT_EQ(ligne("oconstApTValeur")->text(), "4");
    EXPECT_EQ(ligne("oconstApTSeuil")->text(), "15");
    EXPECT_EQ(ligne("oconstApTGroupe")->text(), "2");
    EXPECT_TRUE(combo("oconstTHCode")->currentText().startsWith("TP ---> "));
    EXPECT_EQ(descriptif->oconstGrpEOD()->count(), 0);

    choisirActivite("TD P");
    // myKey is the key of the activity itself. The key of its link to the element is another one,
    // and it is the link's key that the audit entries carry.
    EXPECT_EQ(descriptif->myKey, e.apTd);
    EXPECT_TRUE(combo("oconstTHCode")->currentText().startsWith("TD ---> "));
    ASSERT_EQ(descriptif->oconstGrpEOD()->count(), 2);
    // Group 2 is listed before group 1, so the first row, shown in the form at once, is e.grp2.
    EXPECT_EQ(descriptif->oconstGrpEOD()->displayedObjects().first()->valueForKey("mrgrpKey").toLongLong(), e.grp2);
    EXPECT_EQ(ligne("oconstGrpTGroupe")->text(), "2");
    ui::TableView* groupes = descriptif->tbv(OMaquetteEcDescriptif::Groupes);
    // A group row of a pooling is marked red in its column.
    groupes->selectRow(1, false);
    // Row 1 is selected so that row 0 can show its marking, since a selected row keeps the table's
    // own colour. Column 4 of the same row is checked as well, to prove that the red stays within
    // one column.
    EXPECT_EQ(ligne("oconstGrpTGroupe")->text(), "1");
    EXPECT_EQ(groupes->appearanceForCell(0, 5).backgroundColor, QColor(Qt::red));
    EXPECT_EQ(groupes->appearanceForCell(0, 5).textColor, QColor(Qt::white));
    EXPECT_NE(groupes->appearanceForCell(0, 4).backgroundColor, QColor(Qt::red));

    // Another element of the list: its own activities, none here.
    fenetre->oconstTBV()->selectRow(2, false);
    EXPECT_EQ(ligne("oconstTCode")->text(), "MAT101");
    EXPECT_TRUE(aps().isEmpty());
    EXPECT_EQ(ligne("oconstApTVolume")->text(), "Volume Etudiant : 0.00");
    // An element without activities must empty the form too, otherwise the hours of the previous
    // element's practical would stay on screen.
    EXPECT_EQ(ligne("oconstApTValeur")->text(), "");
}

TEST_F(DescriptifTest, PooledActivitiesAreMarkedForTheMajorAndTheMinor)
{
    // One activity, two links: INF101 holds the major one and MAT101 the minor one. The mark
    // belongs to the link, so the same "TD P" shows "M" under one element and "m" under the other.
    db->exec("UPDATE VREL_MAQUETTE_REPARTITION_AP SET MRAP_MAJEUR = 'O', MRAP_MUTUALISATION = 'Majeure' WHERE MRAP_KEY = ?", {e.lienTd});
    db->insertRow("VrelMaquetteRepartitionAp", {{"mecKey", e.mat101}, {"mapKey", e.apTd}, {"fannKey", 2025}, {"mrapSemestre", 0},
                                                {"mrapMajeur", "N"}, {"mrapMutualisation", "Mineure"}});
    // The rows were changed by SQL behind the loaded objects. These are invalidated first, so that
    // the refresh set off by the broadcast reads the new links instead of the old ones.
    app->superEditingContext()->invalidateAll();
    app->mettreAJourLesAutresModules("VREL_MAQUETTE_MUTUALISATION_AP");
    ui::TableView* t = descriptif->tbv(OMaquetteEcDescriptif::Activites);
    // The tutorial is not in row 0, the selected one, so its colours can be tested; the last check
    // of this group uses row 0 for the opposite case.
    const int td = int(aps().indexOf("TD P"));
    EXPECT_EQ(t->tableModel()->textAt(td, 0), "M");
    const auto marque = t->appearanceForCell(td, 0);
    EXPECT_EQ(marque.backgroundColor, QColor(Qt::red));
    EXPECT_EQ(marque.textColor, QColor(Qt::white));
    // An even row is blue; the figures are bold.
    EXPECT_EQ(t->appearanceForCell(td, 1).textColor, QColor(Qt::blue));
    EXPECT_TRUE(t->appearanceForCell(td, 4).font.bold());
    EXPECT_FALSE(t->appearanceForCell(td, 3).font.bold());
    // The selected row keeps the table's colour.
    EXPECT_FALSE(t->appearanceForCell(0, 0).drawsBackground);

    fenetre->oconstTBV()->selectRow(2, false);
    ASSERT_EQ(aps(), QStringList{"TD P"});
    EXPECT_EQ(t->tableModel()->textAt(0, 0), "m");
}

TEST_F(DescriptifTest, DeclaredHoursBoundTheActivities)
{
    // Adding counts the hours on top of the 16: 16 + 10 = 26 exceeds 20, while 16 + 4 = 20 just
    // fits. Changing first takes off the 4 hours of the selected practical: 16 - 4 + 8 = 20 is
    // accepted, 16 - 4 + 9 = 21 refused. An empty text or "0.00" sets no limit, but the text "0"
    // does, so a single hour more is refused with 17.
    struct Cas {
        const char* declare;
        const char* heures;
        const char* action;
        double total; // < 0: accepted
    };
    // The volume is 16.00; the selected activity (the practical) has 4 hours.
    for (const Cas& c : {Cas{"", "500", "AJOUTER", -1}, Cas{"0.00", "500", "AJOUTER", -1}, Cas{"0", "1", "AJOUTER", 17},
                         Cas{"20", "10", "AJOUTER", 26}, Cas{"20", "4", "AJOUTER", -1}, Cas{"20", "8", "MODIFIER", -1},
                         Cas{"20", "9", "MODIFIER", 21}}) {
        ligne("oconstTVHoraire")->setText(c.declare);
        ligne("oconstApTValeur")->setText(c.heures);
        // An alert is queued for the refused cases alone; for the accepted ones the true result is
        // the check.
        if (c.total >= 0)
            alerts.expect("Attention...", trop(c.total, QString(c.declare).toDouble()));
        EXPECT_EQ(descriptif->verifierAp(c.action), c.total < 0) << c.declare << " " << c.heures << " " << c.action;
        alerts.verify();
    }
    // A refused activity is not written.
    ligne("oconstTVHoraire")->setText("20");
    ligne("oconstApTValeur")->setText("10");
    alerts.expect("Attention...", trop(26, 20));
    // ajouterAp() applies the same bound before it writes, so the three activities stay as they
    // were and no audit entry is made.
    descriptif->ajouterAp();
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_AP").toInt(), 3);
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(DescriptifTest, ActivitiesAreAddedChangedRectifiedAndDeletedThroughTheirLink)
{
    // A tutorial of 6 hours by 25 when the code's norm is 30: "NON" keeps the norm.
    choisirCode(combo("oconstTHCode"), "TD");
    choisirCode(combo("oconstTHMode"), "D");
    ligne("oconstApTValeur")->setText("6");
    ligne("oconstApTSeuil")->setText("25");
    ligne("oconstApTGroupe")->setText("1");
    // The answer left at its default is the "NON". Here it does not cancel the addition: the
    // activity is still written, with the norm of 30 in place of the 25 typed, as the query below
    // shows.
    alerts.expect("AJOUT", "Confirmez-vous le GROUPE HORS NORME ?");
    descriptif->ajouterAp();
    alerts.verify();
    // After an addition myPrimaryKey holds the key of the new link, not of the activity, hence the
    // join to reach the activity's own columns.
    const QVariant lien = descriptif->myPrimaryKey;
    EXPECT_EQ(db->rows("SELECT a.MHCO_CODE, a.MHMO_CODE, a.MAP_VALEUR, a.MAP_SEUIL, a.MAP_GROUPE_PREVU FROM VREL_MAQUETTE_AP a "
                       "JOIN VREL_MAQUETTE_REPARTITION_AP r ON r.MAP_KEY = a.MAP_KEY WHERE r.MRAP_KEY = ?",
                       {lien}),
              (QList<QVariantList>{{"TD", "D", 6.0, 30, 1}}));
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_MAQUETTE_REPARTITION_AP", lien.toString()}}));
    // The broadcast came back: the new activity is listed.
    EXPECT_EQ(aps().size(), 4);
    // 16 + 6 = 22: the new tutorial counts in full in the student volume.
    EXPECT_EQ(ligne("oconstApTVolume")->text(), "Volume Etudiant : 22.00");

    // A change: the size typed is the activity's own, no question on the norm.
    choisirActivite("TD D");
    ligne("oconstApTValeur")->setText("5");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : TD D ?", ui::AlertAnswer::Other);
    descriptif->modifierAp();
    alerts.verify();
    EXPECT_EQ(scalaire("SELECT a.MAP_VALEUR FROM VREL_MAQUETTE_AP a JOIN VREL_MAQUETTE_REPARTITION_AP r ON r.MAP_KEY = a.MAP_KEY WHERE r.MRAP_KEY = ?",
                       {lien}).toDouble(),
              5.0);
    EXPECT_EQ(audits().last(), (QVariantList{"MODIFIER", "VREL_MAQUETTE_REPARTITION_AP", lien.toString()}));
    // The refresh after the save must come back to the same activity: the form shows the new 5
    // hours, not those of the first row.
    EXPECT_EQ(ligne("oconstApTValeur")->text(), "5");

    // Rectified: the groups computed (31 students by 30) become the planned ones.
    choisirActivite("TD P");
    alerts.expect("MODIFICATION", "Confirmez-vous la Rectification de  : TD P ?", ui::AlertAnswer::Other);
    descriptif->rectifierAp();
    alerts.verify();
    // The planned number is stored on the activity, so it is read by e.apTd, while the audit entry
    // below names the link, e.lienTd.
    EXPECT_EQ(scalaire("SELECT MAP_GROUPE_PREVU FROM VREL_MAQUETTE_AP WHERE MAP_KEY = ?", {e.apTd}).toInt(), 2);
    EXPECT_EQ(audits().last(), (QVariantList{"RECTIFIER", "VREL_MAQUETTE_REPARTITION_AP", QString::number(e.lienTd)}));

    // Deleted, after the question; "NON" first.
    choisirActivite("TD D");
    // The default answer declines and Other confirms. Had the first call deleted the row, the
    // second would have had no "TD D" to ask about and the queued question would not have been
    // met.
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : TD D ?");
    descriptif->supprimerAp();
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : TD D ?", ui::AlertAnswer::Other);
    descriptif->supprimerAp();
    alerts.verify();
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_REPARTITION_AP WHERE MRAP_KEY = ?", {lien}).toInt(), 0);
    EXPECT_EQ(audits().last(), (QVariantList{"SUPPRIMER", "VREL_MAQUETTE_REPARTITION_AP", lien.toString()}));
    EXPECT_EQ(aps().size(), 3);

    // Without a row: the refusals.
    descriptif->tbv(OMaquetteEcDescriptif::Activites)->deselectAll();
    // Lambdas: calls through member-function pointers here lost the fixture's pointer in the
    // build with AddressSanitizer (GCC, -O1).
    for (const auto& action : std::initializer_list<std::function<void()>>{[this] { descriptif->modifierAp(); },
                                                                            [this] { descriptif->supprimerAp(); },
                                                                            [this] { descriptif->rectifierAp(); }}) {
        alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
        action();
    }
    alerts.verify();
}

TEST_F(DescriptifTest, DefaultActivitiesAndGroupsWithTheirRefusals)
{
    // The default activities are for an element that has none yet; INF101 already has three and is
    // refused before anything else is asked.
    alerts.expect("IMPOSSIBLE...", "Il y a deja au moins un A.P. !");
    descriptif->ajouterAps();
    alerts.verify();

    fenetre->oconstTBV()->selectRow(2, false);
    ligne("oconstTVHoraire")->setText("12");
    ligne("oconstTCm")->setText("10");
    ligne("oconstTTp")->setText("4");
    // 10 + 4 = 14 is over the declared 12. Emptying the declared hours lifts the limit, and the
    // second call goes through with the same default hours.
    alerts.expect("Attention...", trop(14, 12));
    descriptif->ajouterAps();
    ligne("oconstTVHoraire")->setText("");
    descriptif->ajouterAps();
    alerts.verify();
    // One entry stands for the whole batch, and it carries the key of the element, not of a link.
    // The tutorial, for which no hours were typed, gets no activity.
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_MAQUETTE_REPARTITION_APS", QString::number(e.mat101)}}));
    EXPECT_EQ(aps(), (QStringList{"CM P", "TP P"}));

    // Groups: no activity selected, no group row, then a change.
    descriptif->tbv(OMaquetteEcDescriptif::Activites)->deselectAll();
    // The activity is checked before the group: without one the message names the A.P., and with
    // an activity that has no group row it is the general one.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection : A.P. !");
    descriptif->modifierGroupe();
    choisirActivite("CM P");
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    descriptif->modifierGroupe();
    alerts.verify();

    // Back to INF101, whose tutorial has group rows. The first of them, e.grp2, is in the form
    // without being chosen, so the 4 typed replaces its 2.
    fenetre->oconstTBV()->selectRow(0, false);
    choisirActivite("TD P");
    ligne("oconstGrpTGroupe")->setText("4");
    // The click goes through the button, so its connection to the action is tested along with the
    // change.
    bouton("oconstGrpBModifier")->click();
    EXPECT_EQ(scalaire("SELECT MRGRP_GROUPE FROM VREL_MAQUETTE_REPARTITION_GRP WHERE MRGRP_KEY = ?", {e.grp2}).toInt(), 4);
    EXPECT_EQ(audits().last(), (QVariantList{"MODIFIER", "VREL_MAQUETTE_REPARTITION_GRP", QString::number(e.grp2)}));
    EXPECT_EQ(ligne("oconstGrpTGroupe")->text(), "4");

    // No element: the list filtered to nothing.
    choisir(6, itemDe(6, "-"));
    // The missing element is reported before the missing activity or group, and modifierGroupe()
    // names the E.C. in it, where ajouterAps() gives the general message.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection : E.C. !");
    descriptif->modifierGroupe();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    descriptif->ajouterAps();
    alerts.verify();
}

TEST_F(DescriptifTest, AddingAnElementAsksWhatWillBeMadeAndMakesItsDefaultActivities)
{
    // The form still holds the values of INF101, and an addition takes what the form holds. The
    // code is emptied so that the application has to make one.
    for (const char* f : {"oconstTCode", "oconstTSession1", "oconstTSession2"})
        ligne(f)->clear();
    const QString sans = "Confirmez-vous l'ajout (le code sera cree par l'application) ?\n Sans A.P.";
    // The first call is declined and must write nothing; the single audit entry checked further
    // down belongs to the second call.
    alerts.expect("AJOUT", sans);
    descriptif->ajouterConstante();
    alerts.expect("AJOUT", sans, ui::AlertAnswer::Other);
    descriptif->ajouterConstante();
    alerts.verify();
    // Here myPrimaryKey is the key of the new element. The code is made from it, "EC" followed by
    // the key.
    const QVariant nouveau = descriptif->myPrimaryKey;
    EXPECT_EQ(scalaire("SELECT MEC_CODE FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {nouveau}).toString(), "EC" + nouveau.toString());
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_REPARTITION_AP WHERE MEC_KEY = ?", {nouveau}).toInt(), 0);
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_MAQUETTE_EC", nouveau.toString()}}));
    EXPECT_EQ(codes().size(), 4);

    // With a code and default hours that fit the declared ones; those of the element shown do not count.
    ligne("oconstTCode")->setText("INF200");
    // 10 + 4 = 14 equals the declared 14, and the bound is inclusive. The question repeats the
    // texts as typed, so the empty tutorial field leaves a blank after its label.
    ligne("oconstTVHoraire")->setText("14");
    ligne("oconstTCm")->setText("10");
    ligne("oconstTTp")->setText("4");
    alerts.expect("AJOUT", "Confirmez-vous l'ajout avec le code  : INF200 ?\n A.P. Cours : 10\n A.P. Td : \n A.P. Tp : 4", ui::AlertAnswer::Other);
    descriptif->ajouterConstante();
    alerts.verify();
    const QVariant inf200 = scalaire("SELECT MEC_KEY FROM VREL_MAQUETTE_EC WHERE MEC_CODE = 'INF200'");
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_REPARTITION_AP WHERE MEC_KEY = ?", {inf200}).toInt(), 2);
    // The element is recorded before its activities, and both entries carry the key of the
    // element. mid(1) leaves out the entry of the first addition.
    EXPECT_EQ(audits().mid(1), (QList<QVariantList>{{"AJOUTER", "VREL_MAQUETTE_EC", inf200.toString()},
                                                    {"AJOUTER", "VREL_MAQUETTE_REPARTITION_APS", inf200.toString()}}));

    // Checked before the question: the model's widths, the declared hours.
    ligne("oconstTLibelle")->setText(QString(201, 'x'));
    // 201 characters against 200 allowed. No "AJOUT" question is queued for this call or the next,
    // so a check made after the question would fail the test.
    alerts.expect("Attention...", "Erreur sur la longueur du champ : Libellé - 200 maximum");
    descriptif->ajouterConstante();
    ligne("oconstTLibelle")->setText("Court");
    ligne("oconstTVHoraire")->setText("12");
    // The default hours of 10 and 4 are still in the form after the addition, so lowering the
    // declared hours to 12 is enough for a refusal.
    alerts.expect("Attention...", trop(14, 12));
    descriptif->ajouterConstante();
    alerts.verify();
    // One entry for the first element and two for INF200: the two refused calls added none.
    EXPECT_EQ(audits().size(), 3);
}

TEST_F(DescriptifTest, ChangingAnElementAsksForANewDisciplineAndChecksItsFormulas)
{
    // EX1 alone is known at first, so the formula typed below fails on EX2.
    db->insertRow("VrelExamenElement", {{"eeltCode", "EX1"}, {"eeltValidite", "O"}});
    choisirCode(combo("oconstTDiscipline"), QString::number(e.discMath));
    ligne("oconstTLibelle")->setText("Algorithmique");
    // Declining the change of discipline ends the action: the general confirmation is not reached.
    alerts.expect("MODIFICATION", "Voulez-vous reellement changer la DISCIPLINE ?");
    descriptif->modifierConstante();
    alerts.verify();

    // The formula is put in capitals before its elements are looked up, so ex1 finds EX1. The
    // field keeps the capitals even though the save is refused.
    ligne("oconstTSession1")->setText("max(ex1; ex2)");
    // The order counts: discipline, then confirmation, then the check of the formula. An unknown
    // element is therefore reported after both questions were accepted, and still nothing is
    // written.
    alerts.expect("MODIFICATION", "Voulez-vous reellement changer la DISCIPLINE ?", ui::AlertAnswer::Other);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : INF101 ?", ui::AlertAnswer::Other);
    alerts.expect("ERREUR...", "Un ELEMENT est Inconnu !");
    descriptif->modifierConstante();
    alerts.verify();
    EXPECT_EQ(ligne("oconstTSession1")->text(), "MAX(EX1; EX2)");
    EXPECT_TRUE(audits().isEmpty());

    // With EX2 in place the same form saves without being typed again, which shows that the
    // refusal kept the user's entries.
    db->insertRow("VrelExamenElement", {{"eeltCode", "EX2"}, {"eeltValidite", "O"}});
    alerts.expect("MODIFICATION", "Voulez-vous reellement changer la DISCIPLINE ?", ui::AlertAnswer::Other);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : INF101 ?", ui::AlertAnswer::Other);
    descriptif->modifierConstante();
    alerts.verify();
    // The discipline is stored twice, as key and as code, and both must change together: the key
    // of the new discipline goes with its code 26.
    EXPECT_EQ(db->rows("SELECT MEC_LIBELLE, FDSC_KEY, FDSC_CODE, MEC_SESSION1 FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {e.inf101}),
              (QList<QVariantList>{{"Algorithmique", e.discMath, "26", "MAX(EX1; EX2)"}}));
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_MAQUETTE_EC", QString::number(e.inf101)}}));
    // The broadcast came back: the list shows the change and keeps the row.
    EXPECT_EQ(selection(), "INF101");
    EXPECT_EQ(ligne("oconstTLibelle")->text(), "Algorithmique");
}

// An element another user saved since the window loaded it: the change is refused in words and
// writes nothing; the window shows it as stored and saves on from it.
TEST_F(DescriptifTest, AnElementAnotherUserSavedSinceItWasLoadedIsRefused)
{
    // Plays the other user: the SQL changes the label and the version while the window keeps the
    // element it loaded earlier.
    db->exec("UPDATE VREL_MAQUETTE_EC SET MEC_LIBELLE = 'Par un autre', MEC_VERSION = 2 WHERE MEC_KEY = ?", {e.inf101});
    ligne("oconstTLibelle")->setText("Algorithmique");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : INF101 ?", ui::AlertAnswer::Other);
    alerts.expect("ERREUR...", QString::fromUtf8("L'E.C. INF101 a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez puis enregistrez de nouveau."));
    descriptif->modifierConstante();
    alerts.verify();
    EXPECT_EQ(scalaire("SELECT MEC_LIBELLE FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {e.inf101}).toString(), "Par un autre");
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_EQ(ligne("oconstTLibelle")->text(), "Par un autre") << "shown as stored";
    // Two saves in a row. The first shows that the refusal left the window with the stored
    // version; the second, that the window follows the version of its own save and does not refuse
    // itself.
    for (const char* libelle : {"Algorithmique", "Algorithmes"}) {
        ligne("oconstTLibelle")->setText(libelle);
        alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : INF101 ?", ui::AlertAnswer::Other);
        descriptif->modifierConstante();
        alerts.verify();
        EXPECT_EQ(scalaire("SELECT MEC_LIBELLE FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {e.inf101}).toString(), libelle);
    }
}

// The activity as the form loaded it: hours another user saved since (in his own form, or by a
// pooling) are not written over; once reloaded, the form saves on.
TEST_F(DescriptifTest, AnActivityAnotherUserChangedSinceItWasLoadedIsRefused)
{
    // COALESCE is needed for a version that is still null, since null + 1 stays null in SQL and
    // the change would go unnoticed.
    db->exec("UPDATE VREL_MAQUETTE_AP SET MAP_VALEUR = 9, MAP_VERSION = COALESCE(MAP_VERSION, 0) + 1 WHERE MAP_KEY = ?", {e.apTd});
    // Selecting the row after the SQL does not read the database again: the form keeps the earlier
    // version, and the save is refused.
    choisirActivite("TD P");
    ligne("oconstApTValeur")->setText("5");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : TD P ?", ui::AlertAnswer::Other);
    alerts.expect("ERREUR...", QString::fromUtf8("L'A.P. TD P a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez puis enregistrez de nouveau."));
    descriptif->modifierAp();
    alerts.verify();
    EXPECT_EQ(scalaire("SELECT MAP_VALEUR FROM VREL_MAQUETTE_AP WHERE MAP_KEY = ?", {e.apTd}).toDouble(), 9.0);
    EXPECT_TRUE(audits().isEmpty());

    // The activity is selected again to bring it back into the form, now with the 9 hours stored
    // by the other user. The same entry of 5 is then accepted.
    choisirActivite("TD P");
    EXPECT_EQ(ligne("oconstApTValeur")->text(), "9") << "shown as stored";
    ligne("oconstApTValeur")->setText("5");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : TD P ?", ui::AlertAnswer::Other);
    descriptif->modifierAp();
    alerts.verify();
    EXPECT_EQ(scalaire("SELECT MAP_VALEUR FROM VREL_MAQUETTE_AP WHERE MAP_KEY = ?", {e.apTd}).toDouble(), 5.0);
}

TEST_F(DescriptifTest, DeletingAnElementAndTheDatabasesRefusal)
{
    fenetre->oconstTBV()->selectRow(2, false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : MAT101 ?", ui::AlertAnswer::Other);
    descriptif->supprimerConstante();
    alerts.verify();
    EXPECT_EQ(codes(), (QStringList{"INF101", "INF102"}));
    // The deleted element was the last row, so the selection moves to the last one left.
    EXPECT_EQ(selection(), "INF102");
    EXPECT_EQ(audits(), (QList<QVariantList>{{"SUPPRIMER", "VREL_MAQUETTE_EC", QString::number(e.mat101)}}));

    // INF101 is placed in a unit.
    fenetre->oconstTBV()->selectRow(0, false);
    alerts.expect("SUPPRESSION", {}, ui::AlertAnswer::Other);
    // The wording comes from the database's refusal and is not fixed here; the title alone is
    // given.
    alerts.expect("ERREUR...");
    descriptif->supprimerConstante();
    alerts.verify();
    EXPECT_EQ(audits().size(), 1);
    // The refused deletion must leave the element whole: its three activities are still there, and
    // the audit has no second entry.
    EXPECT_EQ(aps().size(), 3);

    // With nothing listed, nothing to change or delete.
    choisir(6, itemDe(6, "-"));
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    descriptif->modifierConstante();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    descriptif->supprimerConstante();
    alerts.verify();
}

TEST_F(DescriptifTest, WithoutTheCurriculumRightEveryButtonIsDisabled)
{
    // The buttons are checked as enabled first, so that the disabled state below can be put down
    // to the withdrawn right.
    for (const char* b : {"oconstBAjouter", "oconstBModifier", "oconstBSupprimer", "oconstApBAjouter", "oconstApBRectifier", "oconstGrpBModifier"})
        EXPECT_TRUE(bouton(b)->isEnabled()) << b;
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N'");
    // The right is read again here, and it wins over the argument: asked to enable, the tab still
    // disables its buttons.
    descriptif->setTVEnabled(true);
    for (const char* b : {"oconstBAjouter", "oconstBModifier", "oconstBSupprimer", "oconstBDescendre", "oconstApBAjouter", "oconstApBModifier",
                          "oconstApBSupprimer", "oconstApBRectifier", "oconstApBAjouterAps", "oconstGrpBModifier"})
        EXPECT_FALSE(bouton(b)->isEnabled()) << b;
}

// A second budget with the short label of the first, MAT101's.
class BudgetsHomonymesTest : public DescriptifTest {
public:
    // The second budget is inserted and given to MAT101 before the window is used, so both budgets
    // are there to choose from when the elements are shown.
    void avantDemarrage() override
    {
        budSciences2 = db->insertRow("VrelConstanteBudget", {{"fannKey", faculty.anneeCourante}, {"cStructure", "SC2"}, {"lcStructure", "SCIENCES"}}).toLongLong();
        db->exec("UPDATE VREL_MAQUETTE_EC SET CBUD_KEY = ? WHERE MEC_KEY = ?", {budSciences2, e.mat101});
    }
    qlonglong budSciences2 = 0;
};

TEST_F(BudgetsHomonymesTest, TheBudgetIsShownByItsKeyAndAnUnchangedSaveKeepsIt)
{
    struct Cas {
        int ligne;
        const char* code;
        qlonglong element, budget;
    };
    for (const Cas& c : {Cas{0, "INF101", e.inf101, e.budSciences}, Cas{2, "MAT101", e.mat101, budSciences2}}) {
        SCOPED_TRACE(c.code);
        fenetre->oconstTBV()->selectRow(c.ligne, false);
        // The short label is "SCIENCES" for both budgets, so the key at the end of the text is the
        // one visible difference.
        EXPECT_EQ(combo("oconstTComposante")->currentText(), QStringLiteral("SCIENCES ---> %1").arg(c.budget));
        alerts.expect("MODIFICATION", QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(c.code), ui::AlertAnswer::Other);
        // Saved with nothing changed. If the budget were found again by its label, one of the two
        // elements would come back with the other's key; testing both rows catches this whichever
        // budget is found first.
        descriptif->modifierConstante();
        alerts.verify();
        EXPECT_EQ(scalaire("SELECT CBUD_KEY FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {c.element}).toLongLong(), c.budget);
    }
}

} // namespace
