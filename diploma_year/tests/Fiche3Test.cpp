// The examinations tab: semesters of the chosen diploma year, the examination tree, the header
// of the chosen examination and its writes with their guards, audit entries and refreshes.
#include "ExamensFixture.h"
#include "UtilArbre.h"
#include "ui/Browser.h"
#include "ui/Matrix.h"
#include "ui/TableView.h"

#include "ControlHelpers.h"
#include "Diplomes.h"

#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

using ui::AlertAnswer;

namespace {

using Fiche3Test = ExamensFixture;

// The tree has three columns: the element, its examination elements, then the examinations. A
// header is loaded in the third alone.
TEST_F(Fiche3Test, TheTreeShowsTheElementItsExaminationElementAndItsExaminations)
{
    choisirLicence1();
    EXPECT_EQ(tab().oconstTTitre->text(), "Semestre 1");
    ASSERT_EQ(tree()->textAt(0, 0), "INF101 - Algorithmique");
    choisirExamen(-1);
    EXPECT_EQ(tree()->textAt(1, 0), "E1 - Ecrit");
    EXPECT_EQ(tree()->textAt(2, 0), "Session 1 - Epreuve 2 : Partiel");

    // clickRow() takes the row and then the column, while textAt() takes the column and then the
    // row; swapping them here would click another cell.
    tree()->clickRow(0, 2);
    ASSERT_EQ(tab().examenEOD().displayedObjects().size(), 1);
    EXPECT_EQ(tab().oconstTNumero->text(), QString::number(examenAnonyme));
    EXPECT_EQ(tab().oconstTLibelle->text(), "Partiel");
    EXPECT_EQ(tab().oconstTDebut->text(), "12/01/2026 09:00");
    EXPECT_EQ(tab().oconstTType->currentText(), "N ---> Examen");
    EXPECT_EQ(tab().oconstTPubliable->currentText(), "O ---> Publiable");
    EXPECT_EQ(tab().oconstTEtat->currentText(), "2 ---> Anonyme");
    // Shown, not typed: its save keeps no field it would drop.
    tab().setTVEnabled(true);
    EXPECT_FALSE(tab().oconstTEtat->isEnabled());
    EXPECT_TRUE(tab().oconstTType->isEnabled());

    // Going back up the tree leaves no examination chosen.
    tree()->clickRow(0, 1);
    // An examination left loaded here would still be the target of Modify and Delete, though the
    // tree no longer shows it as chosen.
    EXPECT_TRUE(tab().examenEOD().displayedObjects().isEmpty());
    EXPECT_TRUE(tab().oconstTLibelle->text().isEmpty());

    // The even semester lists nothing for an element taught in the odd one.
    tab().oconstTSemestre()->selectCellAtRow(1, 0);
    // Called after the cell is selected, since it takes no argument and has to read the choice
    // from the matrix.
    tab().semestreWillChange();
    EXPECT_EQ(tab().mySemestre, 2);
    EXPECT_EQ(tab().oconstTTitre->text(), "Semestre 2");
    EXPECT_TRUE(tree()->textAt(0, 0).isEmpty());
}

// Each intruder meets part of the condition: MAT101 has the semester but belongs to a unit of
// another licence, and LIB101 has the semester but no unit. The list must ask for both the
// semester and a unit of this diploma.
TEST_F(Fiche3Test, TheTreeListsOnlyTheElementsOfTheDiplomaYearsOwnUnits)
{
    // An element of the mathematics licence, taught at the same level and semester.
    const qlonglong mat101 = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "MAT101"}, {"mecLibelle", "Analyse"}}).toLongLong();
    db->insertRow("VrelMaquetteOrganisationEc", {{"mecKey", mat101}, {"moecSemestre", 1}});
    placer(faculty.speLicenceMath, "UEM1", mat101);
    // An element organised in the semester but placed nowhere.
    const qlonglong libre = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "LIB101"}}).toLongLong();
    db->insertRow("VrelMaquetteOrganisationEc", {{"mecKey", libre}, {"moecSemestre", 1}});
    choisirLicence1();
    // The count is checked as well as the text, because an intruder could sort after INF101 and
    // leave the first row right.
    ASSERT_EQ(tree()->numberOfRowsInColumn(0), 1);
    EXPECT_EQ(tree()->textAt(0, 0), "INF101 - Algorithmique");
}

TEST_F(Fiche3Test, SemesterCellsFollowTheDiplomaKind)
{
    struct Cas {
        const char* mono;
        QVariant position;
        const char* semestrialisation;
        QString row0, row1;
    };
    const Cas cas[] = {{"O", 1, "O", "Semestre 1", "Semestre 1"},
                       {"O", 2, "O", "Semestre 2", "Semestre 2"},
                       {"O", 3, "O", "Semestre 1", "Semestre 2"},
                       {"N", QVariant(), "N", "Semestre 1", "Semestre 1"},
                       {"N", QVariant(), "O", "Semestre 1", "Semestre 2"}};
    choisirLicence1();
    for (const auto& c : cas) {
        // The loaded record is changed in memory, so the five cases share one start of the program
        // and nothing is written to the database. The assertion stops the test if the relation
        // gives no record, before it is dereferenced.
        const orm::RecordPtr diplome = app->diplomeReference()->valueForKeyPath("toVrelFormationDiplome").value<orm::RecordPtr>();
        ASSERT_TRUE(diplome);
        diplome->takeValueForKey(QString::fromLatin1(c.mono), "fdipMonoSemestre");
        diplome->takeValueForKey(c.position, "fdipMonoPosition");
        diplome->takeValueForKey(QString::fromLatin1(c.semestrialisation), "fdipSemestrialisation");
        // Recomputes the cells from the changed record. Level 1 covers semesters 1 and 2, and a
        // diploma of one semester repeats its title in both cells.
        tab().selectionnerEOD();
        EXPECT_EQ(tab().oconstTSemestre()->cellAtRow(0, 0)->text(), c.row0) << c.mono << c.position.toInt();
        EXPECT_EQ(tab().oconstTSemestre()->cellAtRow(1, 0)->text(), c.row1) << c.mono << c.position.toInt();
    }
}

// The checks come in a fixed order: the node in the tree, the kind, the session, then the order
// number. One missing value is filled in after each refusal, so each alert shows the next check
// being reached.
TEST_F(Fiche3Test, AddingChecksTheNodeAndTheFieldsThenWritesAuditsAndRelists)
{
    choisirLicence1();
    alerts.expect("IMPOSSIBLE...", "Il faut choisir un Element d'un E.C. !");
    tab().oconstTSession->setText("1");
    tab().ajouterConstante();

    // An examination is chosen first and then left for its parent, so the fields are emptied by
    // the tree and not merely untouched since the start.
    choisirExamen(0);
    tree()->clickRow(0, 1); // the examination element, no examination
    // After a tree choice the kind is empty, the publication's first item passes as "N".
    tab().oconstTSession->clear();
    alerts.expect("Attention...", "De quel type est cette Epreuve : Examen, QCM ?");
    tab().ajouterConstante();
    ControlHelpers::selectionnerValeur("O", tab().oconstTType);
    alerts.expect("Attention...", "Il faut renseigner la SESSION !");
    tab().ajouterConstante();
    tab().oconstTSession->setText("2");
    alerts.expect("Attention...", "Il faut renseigner le Numero d'Ordre de l'Epreuve !");
    tab().ajouterConstante();
    tab().oconstTOrdre->setText("1");
    tab().oconstTLibelle->setText("Rattrapage");
    tab().oconstTCoefficient->setText("1,5");
    tab().oconstTDebut->setText("20/06/2026 14:00");
    tab().oconstTFin->setText("20/06/2026 16:00");

    // With every field filled, declining the question must still leave the two headers of the
    // fixture.
    alerts.expect("AJOUT", "Confirmez-vous l'ajout de l'Examen ?", AlertAnswer::Default); // "NON"
    tab().ajouterConstante();
    EXPECT_EQ(entetes().size(), 2);

    alerts.expect("AJOUT", "Confirmez-vous l'ajout de l'Examen ?", AlertAnswer::Alternate);
    tab().ajouterConstante();
    const auto rows = entetes();
    ASSERT_EQ(rows.size(), 3);
    // The last row is taken as the new one, so this relies on entetes() listing the headers in the
    // order they were made.
    const qlonglong nouveau = rows.last()[0].toLongLong();
    EXPECT_EQ(rows.last()[1], "Rattrapage");
    EXPECT_EQ(rows.last()[2].toInt(), 2);
    EXPECT_EQ(rows.last()[3].toInt(), 0) << "a new examination is not anonymous yet";
    EXPECT_EQ(rows.last()[4], "O");
    EXPECT_EQ(rows.last()[5], "N");
    EXPECT_DOUBLE_EQ(rows.last()[6].toDouble(), 1.5);
    // None of these four was typed: the element and examination element come from the tree, the
    // semester from the matrix and the year from the diploma year.
    EXPECT_EQ(db->rows("SELECT MEC_KEY, EELT_CODE, EENT_SEMESTRE, FANN_KEY FROM VREL_EXAMEN_ENTETE WHERE EENT_KEY = ?", {nouveau}).first(),
              (QVariantList{inf101, "E1", 1, 2025}));
    EXPECT_EQ(tab().myPrimaryKey.toLongLong(), nouveau);
    // The audit names the table and the new key as text, the same key the tab keeps in
    // myPrimaryKey.
    EXPECT_EQ(audits().last(), (QVariantList{"AJOUTER", "VREL_EXAMEN_ENTETE", QString::number(nouveau)}));
    // The broadcast came back: the examinations are listed afresh, none chosen.
    EXPECT_EQ(tree()->textAt(2, 2), "Session 2 - Epreuve 1 : Rattrapage");
    EXPECT_TRUE(tab().examenEOD().displayedObjects().isEmpty());
}

TEST_F(Fiche3Test, AnElementWithoutExaminationElementSaysWhereOneComesFrom)
{
    // An element whose formulas name no examination element: the tree shows nothing under it.
    const qlonglong inf102 = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "INF102"}, {"mecLibelle", "Systemes"}}).toLongLong();
    db->insertRow("VrelMaquetteOrganisationEc", {{"mecKey", inf102}, {"moecSemestre", 1}});
    // The unit is looked up from the fixture's own placement, which puts INF102 beside INF101.
    // Without a unit of this licence it would not be listed at all.
    db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", db->rows("SELECT MUE_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = ?",
                                                                     {repartition})[0][0]},
                                                {"mecKey", inf102},
                                                {"fannKey", 2025}});
    choisirLicence1();
    ASSERT_EQ(tree()->textAt(0, 1), "INF102 - Systemes");
    tree()->clickRow(1, 0);
    // No second column means nothing further can be chosen, so the usual advice to choose an
    // examination element would be of no use here. That is why this case has its own message.
    EXPECT_EQ(tree()->numberOfRowsInColumn(1), 0);
    alerts.expect("IMPOSSIBLE...", "Cet E.C. n'a aucun Élément d'examen : un examen se rattache à un Élément d'examen, et l'E.C. en "
                                   "reçoit un quand une de ses formules (session 1 ou 2, sur sa fiche des Maquettes ou dans les "
                                   "constantes de calcul) le nomme.");
    tab().ajouterConstante();

    // An element that has one, chosen without it, still asks for it.
    tree()->clickRow(0, 0);
    alerts.expect("IMPOSSIBLE...", "Il faut choisir un Element d'un E.C. !");
    tab().ajouterConstante();
    // Checks that both announced alerts were really shown; two silent refusals would leave the
    // header count right as well.
    alerts.verify();
    EXPECT_EQ(entetes().size(), 2);
}

TEST_F(Fiche3Test, ChangingIsGuardedByTheProcessingState)
{
    choisirLicence1();
    alerts.expect("IMPOSSIBLE...", "Pas d'Examen de selectionne !");
    tab().modifierConstante();

    choisirExamen(0); // state 2
    tab().oconstTLibelle->setText("Change");
    // Even a user who agrees to lose the anonymity is stopped by the second alert, so in state 2
    // no answer leads to a write.
    alerts.expect("CONFIRMATION", "ANONYMAT DEJA GENERE !\nIl va etre ANNULE, il vous faudra le recommencer...\nConfirmez-vous la MODIFICATION ?",
                  AlertAnswer::Alternate);
    alerts.expect("OUPS", "Cette action n'est plus disponible - de nombreuses BOURDES ayant ete commises !!!");
    tab().modifierConstante();
    EXPECT_EQ(entetes()[0][1], "Partiel");
    // last() must not be called on an empty list, hence the test for emptiness in front of it.
    EXPECT_TRUE(audits().isEmpty() || audits().last()[0] != "MODIFIER");

    tree()->clickRow(1, 2); // state 4: allowed
    tab().oconstTLibelle->setText("Terminal bis");
    alerts.expect("CONFIRMATION", "Vous etes VRAIMENT sur ?", AlertAnswer::Alternate);
    tab().modifierConstante();
    EXPECT_EQ(entetes()[1][1], "Terminal bis");
    // The state combo shows a value but is left out of the write: saving a new label keeps state
    // 4.
    EXPECT_EQ(entetes()[1][3].toInt(), 4) << "the state shown is never stored";
    EXPECT_EQ(audits().last(), (QVariantList{"MODIFIER", "VREL_EXAMEN_ENTETE", QString::number(examenRecupere)}));
}

// Two users on the same header: the second save, from a tab loaded before the first one's, is
// refused naming the examination, and the date the first one set stays.
TEST_F(Fiche3Test, AHeaderLoadedBeforeAnotherUsersSaveIsRefused)
{
    choisirLicence1();
    choisirExamen(1); // "Terminal", state 4
    // Another user moves the examination to another morning, through the same save.
    db->exec("UPDATE VREL_EXAMEN_ENTETE SET EENT_DATE_DEBUT = ?, EENT_VERSION = COALESCE(EENT_VERSION, 0) + 1 WHERE EENT_KEY = ?",
             {QDateTime(QDate(2026, 1, 14), QTime(8, 0)), examenRecupere});
    tab().oconstTLibelle->setText("Terminal bis");
    alerts.expect("CONFIRMATION", "Vous etes VRAIMENT sur ?", AlertAnswer::Alternate);
    // The message names the examination by its stored label, Terminal, not by the Terminal bis
    // waiting in the form.
    alerts.expect("ERREUR...", QString::fromUtf8("« Terminal » a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez puis enregistrez de nouveau."));
    tab().modifierConstante();
    EXPECT_EQ(entetes()[1][1], "Terminal");
    EXPECT_EQ(db->rows("SELECT EENT_DATE_DEBUT FROM VREL_EXAMEN_ENTETE WHERE EENT_KEY = ?", {examenRecupere}).value(0).value(0).toDateTime(),
              QDateTime(QDate(2026, 1, 14), QTime(8, 0)));

    // Loaded again, it saves.
    choisirExamen(1);
    tab().oconstTLibelle->setText("Terminal bis");
    alerts.expect("CONFIRMATION", "Vous etes VRAIMENT sur ?", AlertAnswer::Alternate);
    tab().modifierConstante();
    EXPECT_EQ(entetes()[1][1], "Terminal bis");
}

// The state the tab shows may be older than the anonymity or the marks read back: the header is
// changed, booked or deleted on the state stored, not on the one loaded.
TEST_F(Fiche3Test, ATabLoadedBeforeTheAnonymityOrTheMarksActsOnTheStoredState)
{
    // Sets both examinations back to state 0 before they are loaded, so the tab starts from a
    // state that the procedures below then change without its knowledge.
    db->exec("UPDATE VREL_EXAMEN_ENTETE SET EENT_TRAITE = 0");
    db->insertRow("PalstSalles", {{"salNumero", 7}, {"salReservable", "O"}});
    choisirLicence1();
    choisirExamen(0); // "Partiel", shown in state 0
    ASSERT_EQ(tab().oconstTNumero->text(), QString::number(examenAnonyme));
    // Another user makes its anonymity.
    ASSERT_TRUE(app->superDataBus()->executerProcedure("pLmdInsEanonymat", {{"eentkey", examenAnonyme}, {"nbenplus", 0}}));
    tab().oconstTCoefficient->setText("5");
    // The plain question appears because the tab goes by the state it loaded; the refusal that
    // follows comes from the stored one. Both alerts are needed to show the two are checked
    // separately.
    alerts.expect("CONFIRMATION", "Vous etes VRAIMENT sur ?", AlertAnswer::Alternate);
    alerts.expect("ERREUR...", "ANONYMAT DEJA GENERE ! L'examen ne peut plus etre modifie : rechargez-le.");
    tab().modifierConstante();
    alerts.verify();
    EXPECT_EQ(entetes()[0][6].toDouble(), 2.0) << "the coefficient stays";

    // A tab loaded before the marks were read back: the deletion is refused, and once loaded
    // again the question of the marks is asked.
    choisirExamen(1); // "Terminal", shown in state 0
    // The seat has to exist before marks can be read back, and its version 0 is the one repeated
    // in versionchaine. Both chains begin with this key.
    const qlonglong siege = db->insertRow("VrelInscriptionExamen", {{"eentKey", examenRecupere}, {"ieentValidite", "O"}, {"ieentVersion", 0}}).toLongLong();
    ASSERT_TRUE(app->superDataBus()->executerProcedure("pLmdUpdIexamenNotes", {{"eentkey", examenRecupere},
                                                                               {"eentchaine", QStringLiteral("%1$12$$$").arg(siege)},
                                                                               {"versionchaine", QStringLiteral("%1$0$$").arg(siege)},
                                                                               {"eentstatus", 0},
                                                                               {"eentanonyme", 1}}));
    // Confirms that the procedure moved the stored state from 0 to 4; otherwise the refusal below
    // would prove nothing.
    ASSERT_EQ(entetes()[1][3].toInt(), 4);
    // One question, not two: with state 0 loaded, the tab does not know that marks would be lost.
    // Refusing here keeps them from being deleted without the warning.
    alerts.expect("ANNULATION", "Confirmez-vous la  suppression de l'Examen selectionne ?", AlertAnswer::Alternate);
    alerts.expect("ERREUR...", QString::fromUtf8("L'examen « Terminal » a été modifié par un autre utilisateur depuis son chargement : rien n'est supprimé. "
                                                 "Rechargez-le."));
    tab().supprimerConstante();
    alerts.verify();
    EXPECT_EQ(entetes().size(), 2);
    // Loading again brings in state 4, so the second question about the marks is now asked before
    // the header goes.
    choisirExamen(1);
    alerts.expect("ANNULATION", "Confirmez-vous la  suppression de l'Examen selectionne ?", AlertAnswer::Alternate);
    alerts.expect("ANNULATION", "Les NOTES ont ete RECUPEREES !\nElles seront SUPPRIMEES avec l'Examen\nConfirmez-vous la SUPPRESSION ?",
                  AlertAnswer::Alternate);
    tab().supprimerConstante();
    alerts.verify();
    EXPECT_EQ(entetes().size(), 1);
}

TEST_F(Fiche3Test, DeletingAsksFirstAndRefreshesTheExaminationsOfTheElement)
{
    choisirLicence1();
    choisirExamen(0);
    // Declining must leave both examinations; the same call is then made with the other answer.
    alerts.expect("ANNULATION", "Confirmez-vous la  suppression de l'Examen selectionne ?", AlertAnswer::Default);
    tab().supprimerConstante();
    EXPECT_EQ(entetes().size(), 2);
    alerts.expect("ANNULATION", "Confirmez-vous la  suppression de l'Examen selectionne ?", AlertAnswer::Alternate);
    tab().supprimerConstante();
    ASSERT_EQ(entetes().size(), 1);
    EXPECT_EQ(audits().last(), (QVariantList{"SUPPRIMER", "VREL_EXAMEN_ENTETE", QString::number(examenAnonyme)}));
    // With the first examination gone, Terminal moves up to row 0 of the third column, so the list
    // was read again and not left with a gap.
    EXPECT_EQ(tree()->textAt(2, 0), "Session 1 - Epreuve 4 : Terminal");
    EXPECT_EQ(tree()->selectedRowInColumn(1), 0) << "the examination element stays chosen";
}

TEST_F(Fiche3Test, RefreshesByTableName)
{
    choisirLicence1();
    choisirExamen(1);
    // A seat change chooses the examination again and reloads its header.
    db->exec("UPDATE VREL_EXAMEN_ENTETE SET EENT_LIBELLE = 'Terminal 2' WHERE EENT_KEY = ?", {examenRecupere});
    // The tab is told of a change to the seats, yet the header's new label shows: this refresh
    // reloads the whole examination, not just its seats.
    tab().rafraichirElements("VREL_INSCRIPTION_EXAMEN");
    EXPECT_EQ(tab().oconstTLibelle->text(), "Terminal 2");
    // A curriculum change rebuilds the tree on the same element.
    db->exec("UPDATE VREL_MAQUETTE_EC SET MEC_LIBELLE = 'Algo' WHERE MEC_KEY = ?", {inf101});
    tab().rafraichirElements("VREL_MAQUETTE_EC");
    EXPECT_EQ(tree()->textAt(0, 0), "INF101 - Algo");
    EXPECT_EQ(tree()->selectedRowInColumn(0), 0);
    // Rebuilding the tree keeps the element but drops the examination, unlike the seat refresh
    // above, which keeps it.
    EXPECT_TRUE(tab().examenEOD().displayedObjects().isEmpty());
    // Other names change nothing.
    choisirExamen(1);
    tab().rafraichirElements("VREL_MAQUETTE_PARCOURS");
    EXPECT_EQ(tab().examenEOD().displayedObjects().size(), 1);
}

TEST_F(Fiche3Test, DatesAreCheckedAsDateAndTimeOnAddAndOnChange)
{
    // The message depends on where the fault lies: in the time, in a date that is well formed but
    // not in the calendar, or in a character of the date that is no digit.
    const struct {
        const char *texte, *message;
    } refus[] = {
        {"20/06/2026", "Date au format jj/mm/aaaa HH:MM"},     // no time
        {"20/06/2026 25:00", "Date au format jj/mm/aaaa HH:MM"}, // a time that does not exist
        {"20/06/2026 14h30", "Date au format jj/mm/aaaa HH:MM"}, // a letter in the time
        {"31/02/2026 10:00", "Cette date n existe pas "},
        {"2O/06/2026 10:00", "Date au format ddmmaaaa"}, // a letter for a digit
    };
    choisirLicence1();
    choisirExamen(-1);
    ControlHelpers::selectionnerValeur("N", tab().oconstTType);
    tab().oconstTSession->setText("2");
    tab().oconstTOrdre->setText("1");
    // Each text is tried in the start with the end empty, then the reverse, so the alert can come
    // just from the field under test. No question is announced, since the check comes before it.
    for (const auto& r : refus) {
        SCOPED_TRACE(r.texte);
        tab().oconstTDebut->setText(QString::fromUtf8(r.texte));
        tab().oconstTFin->clear();
        alerts.expect("Date non valide", QString::fromUtf8(r.message));
        tab().ajouterConstante();
        EXPECT_EQ(tab().oconstTDebut->text(), QString::fromUtf8(r.texte)) << "the typed text stays to be mended";
        // The end is checked as well as the start.
        tab().oconstTDebut->clear();
        tab().oconstTFin->setText(QString::fromUtf8(r.texte));
        alerts.expect("Date non valide", QString::fromUtf8(r.message));
        tab().ajouterConstante();
    }
    EXPECT_EQ(entetes().size(), 2) << "nothing added";

    // A short time is completed before it is stored.
    tab().oconstTDebut->setText("20/06/2026 14");
    // What follows the point is taken as a number of minutes: 16.3 becomes 16:03, not 16:30. An
    // hour alone gets 00 minutes, so 14 becomes 14:00.
    tab().oconstTFin->setText("20/06/2026 16.3");
    alerts.expect("AJOUT", "Confirmez-vous l'ajout de l'Examen ?", AlertAnswer::Alternate);
    tab().ajouterConstante();
    ASSERT_EQ(entetes().size(), 3);
    const QVariantList dates = db->rows("SELECT EENT_DATE_DEBUT, EENT_DATE_FIN FROM VREL_EXAMEN_ENTETE ORDER BY EENT_KEY DESC").first();
    EXPECT_EQ(dates[0].toDateTime(), QDateTime(QDate(2026, 6, 20), QTime(14, 0)));
    EXPECT_EQ(dates[1].toDateTime(), QDateTime(QDate(2026, 6, 20), QTime(16, 3)));

    // 24:00 passes the check and is stored as the end of that day, not as no date.
    ControlHelpers::selectionnerValeur("N", tab().oconstTType);
    tab().oconstTSession->setText("2");
    tab().oconstTOrdre->setText("3");
    tab().oconstTDebut->setText("20/06/2026 22");
    // QTime has no hour 24, so a plain conversion would give an invalid time. The expected value
    // is midnight at the start of 21 June.
    tab().oconstTFin->setText("20/06/2026 24:00");
    alerts.expect("AJOUT", "Confirmez-vous l'ajout de l'Examen ?", AlertAnswer::Alternate);
    tab().ajouterConstante();
    ASSERT_EQ(entetes().size(), 4);
    EXPECT_EQ(db->rows("SELECT EENT_DATE_FIN FROM VREL_EXAMEN_ENTETE ORDER BY EENT_KEY DESC").first()[0].toDateTime(),
              QDateTime(QDate(2026, 6, 21), QTime(0, 0)));

    // On change: refused before the question, the stored date untouched.
    tree()->clickRow(1, 2); // state 4
    // The same five texts are refused on change, with no confirmation announced: the user is not
    // asked to confirm something that cannot be saved.
    for (const auto& r : refus) {
        SCOPED_TRACE(r.texte);
        tab().oconstTDebut->setText(QString::fromUtf8(r.texte));
        alerts.expect("Date non valide", QString::fromUtf8(r.message));
        tab().modifierConstante();
    }
    EXPECT_EQ(db->rows("SELECT EENT_DATE_DEBUT FROM VREL_EXAMEN_ENTETE WHERE EENT_KEY = ?", {examenRecupere}).first()[0].toDateTime(),
              QDateTime(QDate(2026, 1, 12), QTime(9, 0)));
    EXPECT_TRUE(audits().isEmpty() || audits().last()[0] != "MODIFIER");
    // The short form is completed here as well: 8 is stored as 08:00.
    tab().oconstTDebut->setText("13/01/2026 8");
    alerts.expect("CONFIRMATION", "Vous etes VRAIMENT sur ?", AlertAnswer::Alternate);
    tab().modifierConstante();
    EXPECT_EQ(db->rows("SELECT EENT_DATE_DEBUT FROM VREL_EXAMEN_ENTETE WHERE EENT_KEY = ?", {examenRecupere}).first()[0].toDateTime(),
              QDateTime(QDate(2026, 1, 13), QTime(8, 0)));
}

TEST_F(Fiche3Test, TabInADateFieldCompletesItAsReturnDoes)
{
    choisirLicence1();
    choisirExamen(0);
    QLineEdit* debut = tab().oconstTDebut;
    QLineEdit* fin = tab().oconstTFin;
    // Return, Tab and Backtab must act alike, since a user may leave the field with any of them
    // and the text has to be complete by then.
    for (Qt::Key touche : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(touche);
        debut->setText("20/06/2026 9");
        // Filled with another date on purpose, so that the copy from the start is seen to replace
        // an existing end and not just fill an empty one.
        fin->setText("01/01/2026 00:00");
        QTest::keyClick(debut, touche);
        EXPECT_EQ(debut->text(), "20/06/2026 09:00");
        EXPECT_EQ(fin->text(), "20/06/2026 09:00") << "the start is also the end";
        // Completing the end does not touch the start: the copy goes one way, which lets the user
        // set the start first and then correct the end.
        fin->setText("20/06/2026 11.3");
        QTest::keyClick(fin, touche);
        EXPECT_EQ(fin->text(), "20/06/2026 11:03");

        debut->setText("20/06/2026 25");
        alerts.expect("Date non valide", "Date au format jj/mm/aaaa HH:MM");
        QTest::keyClick(debut, touche);
        EXPECT_EQ(debut->text(), "20/06/2026 25");
        // A refused start is not copied: the end keeps the 11:03 set before.
        EXPECT_EQ(fin->text(), "20/06/2026 11:03");
    }
}

TEST_F(Fiche3Test, TypedTextInTheComboBoxesChoosesAnItemAndAddsNone)
{
    choisirLicence1();
    choisirExamen(0);
    QComboBox* type = tab().oconstTType;
    ASSERT_EQ(type->currentText(), "N ---> Examen");
    // Clears the line first, as typed keys would otherwise join the current text. Real key events
    // are used because setting the text would not go through the Return handling.
    const auto taper = [](QComboBox* c, const char* texte) {
        c->lineEdit()->clear();
        QTest::keyClicks(c->lineEdit(), QString::fromLatin1(texte));
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
    };
    // Oral begins with the code O but is neither a code nor a label, so it must not match by its
    // first letter. An editable combo box adds the typed text by default on Return; the count of 2
    // shows that this is prevented.
    taper(type, "Oral");
    EXPECT_EQ(type->count(), 2);
    EXPECT_EQ(type->currentText(), "N ---> Examen") << "the choice shows again";
    taper(type, "O");
    EXPECT_EQ(type->count(), 2);
    EXPECT_EQ(ControlHelpers::recupererValeur(0, type), "O");
    EXPECT_EQ(type->currentText(), "O ---> QCM");
    // The label alone finds its item too, and the value read back is still the code.
    taper(tab().oconstTPubliable, "Publiable"); // by its label
    EXPECT_EQ(ControlHelpers::recupererValeur(0, tab().oconstTPubliable), "O");
    EXPECT_EQ(tab().oconstTPubliable->count(), 2);
}

TEST_F(Fiche3Test, WithoutTheExaminationRightTheWritesAreRefused)
{
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'N'");
    choisirLicence1();
    EXPECT_FALSE(tab().oconstBAjouter->isEnabled());
    // The right closes the writing button, not the fields.
    EXPECT_TRUE(tab().oconstTSession->isEnabled());
    choisirExamen(0);
    // An examination is chosen beforehand, so the refusals come from the missing right and not
    // from an empty selection. The methods are called directly because the disabled buttons would
    // not reach them.
    for (auto action : {&Fiche3::ajouterConstante, &Fiche3::modifierConstante, &Fiche3::supprimerConstante}) {
        alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
        (tab().*action)();
    }
    EXPECT_EQ(entetes().size(), 2);
}

} // namespace
