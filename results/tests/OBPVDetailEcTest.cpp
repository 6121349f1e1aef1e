// The element detail on EC1: its lines and columns from the database, the computation of every
// line and of one line with its own formula, the save read back from the database, what goes back
// to the grid, the session-2 behaviours with a locked line, refused formulas and marks, and the
// return from the marks sheet.
#include "ConstantesFixture.h"
#include "DetailEc.h"
#include "OBPVDetailEc.h"
#include "OBilanPV.h"

#include "foundation/Value.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>

using ui::AlertAnswer;

namespace {

// Drives the element detail as the grid does: it posts the notification that opens it, clicks or
// calls its actions, then checks cells, stored rows and the notifications it posts back. Rows
// changed in the database before opening become what the detail loads; rows changed after opening
// play the part of another user. Dialogs are scripted, so the expected alerts must be queued
// before the call that raises them. The tests share one set of three students, whose marks mix
// numbers, ABS and ABJ, and the worked results below all come from it.
class OBPVDetailEcTest : public ConstantesFixture, public DetailEc {
public:
    void SetUp() override
    {
        // The base fixture goes first because charger is then handed the database and the faculty.
        ConstantesFixture::SetUp();
        DetailEc::charger(*db, faculty, *this);
    }
    // `grille`: what the grid hands the detail besides (its minutes' lock, its rows' versions).
    void ouvrir(int session = 1, int comportement = 1, const QVariantMap& grille = {})
    {
        // The minutes window's own detail, which it loaded with the grid's notifications.
        choisir(1);
        // The detail belongs to the minutes window, so it is fetched again at each opening, after
        // choisir, and held here as a borrowed pointer.
        detail = qobject_cast<OBilanPV*>(app->toOutils()->manager("OGestionBilans")->fenetre("OBilanPV"))->toOBPVDetailEc();
        // The session-2 behaviour is chosen before the notification is posted, so it is already
        // selected when the detail receives its opening request.
        detail->session2Matrix()->selectCellAtRow(0, comportement);
        QVariantMap info{{"Semestre", 1}, {"MrsemKey", mrs1}, {"MrecKey", mrec}, {"EstSemestriel", 1}, {"EstMonoSemestre", 0}, {"Session", session},
                         {"Etat", 0}, {"Detail", 0}, {"celluleTexte", ""}, {"celluleTag", -1}};
        // insert replaces the value of a key already present, so an entry of grille wins over the
        // default of the same name set above.
        for (auto i = grille.cbegin(); i != grille.cend(); ++i)
            info.insert(i.key(), i.value());
        foundation::NotificationCenter::defaultCenter().post("byOBPVMatriceToOBPVDetailEc", nullptr, info);
    }
    // The grid's versions of the three rows: [track-semester, version].
    QVariantMap versions(int arnaud, int bernard, int caron) const
    {
        // The keys are the idiplNumero as text, because a QVariantMap has string keys. The same
        // shape is handed in at opening and compared with what comes back, so one helper serves
        // both directions.
        return {{QString::number(idipl[0]), QVariantList{mrs1, arnaud}},
                {QString::number(idipl[1]), QVariantList{mrs1, bernard}},
                {QString::number(idipl[2]), QVariantList{mrs1, caron}}};
    }
    QString cellule(int r, int c) { return detail->choixMatrix()->cellAt(r, c).text(); }
    QStringList ligne(int r)
    {
        // The column count is read from the matrix, so a comparison with a list also fails when a
        // column is added or lost.
        QStringList out;
        for (int c = 0; c < detail->choixMatrix()->numberOfColumns(); ++c)
            out << cellule(r, c);
        return out;
    }
    void enregistrer()
    {
        // Queues a single question and no error, so this helper is for saves that should succeed.
        // A refused save needs its second alert queued by the test itself.
        alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
        detail->sauverMatrice();
    }
    QList<QVariantList> lignes(const QString& sql)
    {
        // Every form of null is turned into a plain QVariant(), because a typed null from the
        // database would not compare equal to the QVariant() written in the expected lists.
        QList<QVariantList> out = db->rows(sql);
        for (auto& l : out)
            for (auto& v : l)
                if (foundation::isNullValue(v) || v.isNull())
                    v = QVariant();
        return out;
    }

    // Set by ouvrir; it is null until then, so a test has to open the detail before it uses
    // cellule, ligne or enregistrer.
    OBPVDetailEc* detail = nullptr;
};

TEST_F(OBPVDetailEcTest, TheLinesComputedWithTheElementsAndTheOwnFormulaAreSavedAndGoBackToTheGrid)
{
    // Kept by reference, since the notifications are recorded after this line; a copy would stay
    // empty.
    auto& retours = observe("byOBPVDetailEcToOBPVMatrice");
    ouvrir();
    ASSERT_TRUE(detail->odetailPanel()->isVisible());
    EXPECT_EQ(detail->odetailPanel()->windowTitle(), "DETAIL P.V. (Semestre 1)   3.00 ECTS   :   EC1 Algorithmique");
    ui::CellMatrix* entete = detail->colonneMatrix();
    ASSERT_EQ(entete->numberOfColumns(), 7);
    const QStringList haut = {"Session 1", "Session 2", "EX1", QStringLiteral("EX1 (%1)\nPartiel").arg(ex1a),
                              QStringLiteral("EX1 (%1)\nTerminal").arg(ex1b), "EX2", QStringLiteral("EX2 (%1)\nOral").arg(ex2)};
    // Under a group stand the results it gives for an unjustified, then a justified absence: EX1
    // passes on ABS or ABJ, while EX2 turns ABS into 0 and passes on ABJ. Under an examination
    // stands its coefficient.
    const QStringList bas = {"", "", "ABS\nABJ", "Coeff.\n1.00", "Coeff.\n2.00", "0\nABJ", "Coeff.\n1.00"};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(entete->cellAt(0, c).text(), haut[c]);
        EXPECT_EQ(entete->cellAt(1, c).text(), bas[c]);
    }
    // The tag of an examination's header cell carries its key.
    EXPECT_EQ(entete->cellAt(0, 3).tag(), ex1a);
    ASSERT_EQ(detail->ligneMatrix()->numberOfRows(), 3);
    EXPECT_EQ(detail->ligneMatrix()->cellAt(0, 0).text(), "1 - 9100 - ARNAUD Jean");
    EXPECT_EQ(detail->ligneMatrix()->cellAt(0, 0).tag(), idipl[0]);
    // Before any computation only the examination columns are filled; the session and group
    // columns stay empty.
    EXPECT_EQ(ligne(1), (QStringList{"", "", "", "ABS", "14", "", "ABS"}));
    // An unjustified and a justified absence have different backgrounds: this cell is the ABS of
    // the second line, the next one the ABJ of the third.
    EXPECT_EQ(detail->choixMatrix()->cellAt(1, 3).background(), QColor(244, 243, 137));
    EXPECT_EQ(detail->choixMatrix()->cellAt(2, 4).background(), QColor(179, 255, 226));
    EXPECT_EQ(detail->choixMatrix()->cellAt(0, 0).background(), OBPVDetailEc::couleurSession());
    EXPECT_EQ(detail->choixMatrix()->cellAt(0, 2).background(), OBPVDetailEc::couleurGroupe());

    detail->calculerButton()->click();
    // EX1 is the mean weighted by the coefficients: (10 x 1 + 16 x 2) / 3 = 14. The session result
    // follows EX1, so the 12 of EX2 does not enter it. Results carry six decimals, groups two.
    EXPECT_EQ(ligne(0), (QStringList{"14.000000", "", "14.00", "10", "16", "12.00", "12"}));
    // The same ABS gives two outcomes: it makes EX1 absent in spite of the 14, but counts as 0.00
    // in EX2.
    EXPECT_EQ(ligne(1), (QStringList{"ABS", "", "ABS", "ABS", "14", "0.00", "ABS"}));
    EXPECT_EQ(ligne(2), (QStringList{"ABJ", "", "ABJ", "8", "ABJ", "9.00", "9"}));
    EXPECT_TRUE(detail->sauverButton()->isEnabled());

    // An own formula typed with blanks and small letters.
    detail->formuleMatrix()->cellAt(2, 0).setText(" ex2 *\t2 ");
    // Computes the third line alone. Its own formula replaces the common one, so the ABJ of EX1 no
    // longer matters: 9 x 2 = 18.
    detail->calculerLaLigne(2);
    EXPECT_EQ(detail->formuleMatrix()->cellAt(2, 0).text(), "EX2*2");
    EXPECT_EQ(cellule(2, 0), "18.000000");

    enregistrer();
    EXPECT_FALSE(detail->sauverButton()->isEnabled());
    // A result is stored either as a mark with absence 0 or as a null mark with an absence code, 1
    // for ABS and, as the elements below show, 2 for ABJ.
    EXPECT_EQ(lignes("SELECT IDIPL_NUMERO, IMREC_SESSION1, IMREC_ABSENCE1 FROM VREL_INSCRIPTION_EC ORDER BY IDIPL_NUMERO"),
              (QList<QVariantList>{{idipl[0], 14.0, 0}, {idipl[1], QVariant(), 1}, {idipl[2], 18.0, 0}}));
    // The groups are stored from their own computation, not from the session result: the third
    // student keeps ABJ on EX1 and 9 on EX2 although his own formula gave 18.
    EXPECT_EQ(lignes("SELECT IDIPL_NUMERO, EELT_CODE, IEREL_MOYENNE, IEREL_ABSENCE FROM VREL_INSCRIPTION_ELT ORDER BY IDIPL_NUMERO, EELT_CODE"),
              (QList<QVariantList>{{idipl[0], "EX1", 14.0, 0}, {idipl[0], "EX2", 12.0, 0}, {idipl[1], "EX1", QVariant(), 1},
                                   {idipl[1], "EX2", 0.0, 0}, {idipl[2], "EX1", QVariant(), 2}, {idipl[2], "EX2", 9.0, 0}}));
    EXPECT_EQ(lignes("SELECT IDIPL_NUMERO, IMFO_FORMULE1 FROM VREL_INSCRIPTION_EC_FORMULE"), (QList<QVariantList>{{idipl[2], "EX2*2"}}));
    // The save leaves its trace as the latest log row, which names the element's placement and not
    // a student.
    EXPECT_EQ(lignes("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY").last(),
              (QVariantList{"ENREGISTRER", "VREL_INSCRIPTION_EC", QString::number(mrec)}));
    // The detail shows what is stored now.
    EXPECT_EQ(cellule(0, 0), "14");
    EXPECT_EQ(detail->formuleMatrix()->cellAt(2, 0).tag(), idipl[2]);

    detail->quitterMatrice();
    EXPECT_FALSE(detail->odetailPanel()->isVisible());
    // One notification in all: computing and saving told the grid nothing, quitting did. The marks
    // go back in their stored form, "14" and not "14.000000".
    ASSERT_EQ(retours.size(), 1);
    EXPECT_EQ(retours[0]["Array"].toList(),
              (QVariantList{QVariantList{idipl[0], "14"}, QVariantList{idipl[1], "ABS"}, QVariantList{idipl[2], "18"}}));
}

TEST_F(OBPVDetailEcTest, SessionTwoTakesTheBetterOfTheTwoAndLeavesALockedLineAlone)
{
    // The rows are prepared before ouvrir, because the detail reads the session-1 results when it
    // opens.
    db->exec(QStringLiteral("UPDATE %1 SET IMREC_SESSION1 = 15 WHERE IDIPL_NUMERO = %2").arg(db->tableFor("VrelInscriptionEc")).arg(idipl[0]));
    db->exec(QStringLiteral("UPDATE %1 SET IMREC_SESSION1 = 8 WHERE IDIPL_NUMERO = %2").arg(db->tableFor("VrelInscriptionEc")).arg(idipl[1]));
    // State 2 is what locks the third line. Its session 1 of 11 is better than its 7, so a
    // computation that ignored the lock would show in the cell.
    db->exec(QStringLiteral("UPDATE %1 SET IMREC_SESSION1 = 11, IMREC_SESSION2 = 7, IMREC_ETAT = 2 WHERE IDIPL_NUMERO = %2")
                 .arg(db->tableFor("VrelInscriptionEc"))
                 .arg(idipl[2]));
    auto& retours = observe("byOBPVDetailEcToOBPVMatrice");
    ouvrir(2, 0);
    // The lock is carried by the tag of the session-2 cell, here -5.
    EXPECT_EQ(detail->choixMatrix()->cellAt(2, 1).tag(), -5);
    detail->calculerButton()->click();
    // MAX(EX1;EX2): 14 below the 15 of session 1; an absence gives the 8 of session 1.
    EXPECT_EQ(cellule(0, 1), "15");
    EXPECT_EQ(cellule(1, 1), "8");
    EXPECT_EQ(cellule(2, 1), "7") << "locked";

    // Quitting without a save gives the grid nothing.
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", AlertAnswer::Other);
    // The answer Other cancels the quitting: the panel stays open with its changes.
    detail->quitterMatrice();
    EXPECT_TRUE(detail->odetailPanel()->isVisible());
    // The answer Default saves and then quits, so the three session-2 marks are found in the
    // database without a separate save.
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", AlertAnswer::Default);
    detail->quitterMatrice();
    EXPECT_EQ(lignes("SELECT IDIPL_NUMERO, IMREC_SESSION2 FROM VREL_INSCRIPTION_EC ORDER BY IDIPL_NUMERO"),
              (QList<QVariantList>{{idipl[0], 15.0}, {idipl[1], 8.0}, {idipl[2], 7.0}}));
    // Had the cancelled attempt told the grid anything, there would be two notifications here.
    ASSERT_EQ(retours.size(), 1);
    EXPECT_EQ(retours[0]["Array"].toList().size(), 3);
}

TEST_F(OBPVDetailEcTest, UnknownFormulasAndResultsThatAreNoMarksAreRefusedBeforeAnyWrite)
{
    ouvrir();
    detail->formuleMatrix()->cellAt(0, 0).setText("EX9+1");
    alerts.expect("ERREUR...", "Un ELEMENT est Inconnu !");
    detail->calculerLaLigne(0);
    // A refused formula leaves the result empty and does not enable the save button.
    EXPECT_EQ(cellule(0, 0), "");
    EXPECT_FALSE(detail->sauverButton()->isEnabled());

    // With the own formula emptied, the first line is computed with the common formula again.
    detail->formuleMatrix()->cellAt(0, 0).setText("");
    detail->calculerButton()->click();
    // Only the second line is spoiled, after a valid computation, to show that one bad mark holds
    // back the whole save.
    detail->choixMatrix()->cellAt(1, 0).setText("12$5$");
    alerts.expect("Confirmation").expect("ATTENTION");
    detail->sauverMatrice();
    EXPECT_TRUE(detail->sauverButton()->isEnabled());
    // Both columns are tested, since an absence is stored with a null mark and would escape a
    // check on IMREC_SESSION1 alone.
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IMREC_SESSION1 IS NOT NULL OR IMREC_ABSENCE1 IS NOT NULL").first()[0].toInt(), 0);

    // A group of the formula without mark nor absence needs an own formula.
    db->exec(QStringLiteral("UPDATE %1 SET IEENT_NOTE_DEFINITIVE = NULL, IEENT_ABSENCE = 0 WHERE EENT_KEY = %2")
                 .arg(db->tableFor("VrelInscriptionExamen"))
                 .arg(ex2));
    detail->session1TFormule()->setText("EX1+EX2");
    // The answer Alternate quits without saving. The detail is then opened again so that it reads
    // the examination row emptied above.
    alerts.expect("Confirmation", {}, AlertAnswer::Alternate);
    detail->quitterMatrice();
    ouvrir();
    detail->session1TFormule()->setText("EX1+EX2");
    alerts.expect("Attention !!!", "Formule Incomplete - Il faut saisir une Formule Specifique pour 1 - 9100 - ARNAUD Jean");
    detail->calculerLaLigne(0);
    EXPECT_EQ(cellule(0, 0), "");
}

// The detail saves the rows as the grid loaded them, under the minutes' lock; the grid gets back the
// versions its saves left.
TEST_F(OBPVDetailEcTest, ASaveOverAnotherUsersRowOrAfterTheLockWasTakenOverWritesNothing)
{
    const QString stockees = "SELECT IDIPL_NUMERO, IMREC_SESSION1, IMREC_ABSENCE1 FROM VREL_INSCRIPTION_EC ORDER BY IDIPL_NUMERO";
    // The rows before any save, compared after each refusal to show that no student was written,
    // not even those without a conflict.
    const QList<QVariantList> avant = lignes(stockees);
    // The lock as the grid would hand it over. Its bloksession matches the row inserted next,
    // which is how the detail is the holder at first.
    const QVariantMap verrou{{"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", mrs1}, {"fannkey", faculty.anneeCourante}, {"bloksession", "poste1"}};
    db->insertRow("VrelBilanLock", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs1}, {"fannKey", faculty.anneeCourante},
                                    {"dlogKey", faculty.agent}, {"blokClient", "jdupont"}, {"blokSession", "poste1"}});
    auto& retours = observe("byOBPVDetailEcToOBPVMatrice");
    const auto fermer = [&] {
        alerts.expect("Confirmation", {}, AlertAnswer::Alternate);
        detail->quitterMatrice();
    };

    // BERNARD's row was saved by another user since the grid loaded it.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = 1 WHERE IDIPL_NUMERO = ?", {idipl[1]});
    // The grid claims version 0 for the second student while the database has 1; the lock is held,
    // so the version alone causes the refusal.
    ouvrir(1, 1, {{"Verrou", verrou}, {"Versions", versions(0, 0, 0)}});
    detail->calculerButton()->click();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    alerts.expect("ERREUR...", "Les résultats de BERNARD Jean (9101) ont été modifiés par un autre utilisateur depuis leur chargement : rechargez le P.V.");
    detail->sauverMatrice();
    alerts.verify();
    EXPECT_EQ(lignes(stockees), avant);
    fermer();

    // The lock taken over by another program.
    db->exec("UPDATE VREL_BILAN_LOCK SET BLOK_SESSION = 'poste2', BLOK_CLIENT = 'martin'");
    // The versions now agree with the database, which leaves the change of lock session as the one
    // reason to refuse.
    ouvrir(1, 1, {{"Verrou", verrou}, {"Versions", versions(0, 1, 0)}});
    detail->calculerButton()->click();
    alerts.expect("Confirmation");
    alerts.expect("ERREUR...", "Le P.V. a été repris par martin depuis le ? : rien n'est enregistré. Fermez-le puis rouvrez-le quand il sera libre.");
    detail->sauverMatrice();
    alerts.verify();
    EXPECT_EQ(lignes(stockees), avant);
    fermer();

    // Held, and the rows as they are: saved twice, then the grid gets the rows' new versions.
    db->exec("UPDATE VREL_BILAN_LOCK SET BLOK_SESSION = 'poste1'");
    ouvrir(1, 1, {{"Verrou", verrou}, {"Versions", versions(0, 1, 0)}});
    detail->calculerButton()->click();
    enregistrer();
    alerts.verify();
    EXPECT_NE(lignes(stockees), avant);
    // The second save succeeds only if the detail carries on with the versions its first save
    // left, since those given by the grid are out of date by then.
    detail->calculerButton()->click();
    enregistrer();
    alerts.verify();
    detail->quitterMatrice();
    ASSERT_FALSE(retours.isEmpty());
    // Each save adds one to a student's version: two saves take 0, 1, 0 to 2, 3, 2. The next check
    // finds the same numbers in the database.
    EXPECT_EQ(retours.last()["Versions"].toMap(), versions(2, 3, 2));
    EXPECT_EQ(lignes("SELECT IMRSEM_VERSION FROM VREL_INSCRIPTION_SEMESTRE ORDER BY IDIPL_NUMERO"), (QList<QVariantList>{{2}, {3}, {2}}));
}

// A student the grid did not load (of a diploma the track takes over) is written with the version
// the detail read him with: once another user has changed him since, the save is refused naming him.
TEST_F(OBPVDetailEcTest, AStudentTheGridDidNotLoadIsSavedWithTheVersionTheDetailReadHimWith)
{
    const QString stockees = "SELECT IDIPL_NUMERO, IMREC_SESSION1, IMREC_ABSENCE1 FROM VREL_INSCRIPTION_EC ORDER BY IDIPL_NUMERO";
    const QList<QVariantList> avant = lignes(stockees);
    QVariantMap grille = versions(0, 0, 0);
    // Without his entry, the detail has no version from the grid for the second student and must
    // rely on the one it reads itself.
    grille.remove(QString::number(idipl[1]));
    ouvrir(1, 1, {{"Versions", grille}});
    detail->calculerButton()->click();
    // The change comes after ouvrir, so the detail still holds the earlier version; made before
    // it, the change would be read and the save would pass.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = 1 WHERE IDIPL_NUMERO = ?", {idipl[1]});
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    alerts.expect("ERREUR...", "Les résultats de BERNARD Jean (9101) ont été modifiés par un autre utilisateur depuis leur chargement : rechargez le P.V.");
    detail->sauverMatrice();
    alerts.verify();
    EXPECT_EQ(lignes(stockees), avant);
    alerts.expect("Confirmation", {}, AlertAnswer::Alternate);
    detail->quitterMatrice();

    // Read again, he is saved with the others.
    ouvrir(1, 1, {{"Versions", grille}});
    detail->calculerButton()->click();
    enregistrer();
    alerts.verify();
    EXPECT_NE(lignes(stockees), avant);
    // The second student goes from the 1 it was read with to 2, the others from 0 to 1. The
    // refused save had therefore moved no version.
    EXPECT_EQ(lignes("SELECT IMRSEM_VERSION FROM VREL_INSCRIPTION_SEMESTRE ORDER BY IDIPL_NUMERO"), (QList<QVariantList>{{1}, {2}, {1}}));
}

// The right may be taken back while the detail is open: both ways of saving check it then.
TEST_F(OBPVDetailEcTest, WithoutTheResultsRightNothingIsSaved)
{
    // In this test avant and elements hold the queries, and stockees and elementsStockes the rows
    // they gave before the save attempts.
    const QString avant = "SELECT IDIPL_NUMERO, IMREC_SESSION1, IMREC_ABSENCE1 FROM VREL_INSCRIPTION_EC ORDER BY IDIPL_NUMERO";
    const QString elements = "SELECT IDIPL_NUMERO, EELT_CODE, IEREL_MOYENNE, IEREL_ABSENCE FROM VREL_INSCRIPTION_ELT ORDER BY IDIPL_NUMERO, EELT_CODE";
    const QList<QVariantList> stockees = lignes(avant), elementsStockes = lignes(elements);
    auto& retours = observe("byOBPVDetailEcToOBPVMatrice");
    ouvrir();
    detail->calculerButton()->click();
    ASSERT_TRUE(detail->sauverButton()->isEnabled());
    // Taken away once the save button is enabled, so the refusal has to come from the save itself
    // and not from the state of the button.
    retirerDroit("ddipBilan");

    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    // The refusal comes without the usual confirmation: the right is checked before the question
    // is asked.
    detail->sauverButton()->click();
    alerts.verify();
    EXPECT_TRUE(detail->sauverButton()->isEnabled());
    // Saving before quitting is refused too, and the detail stays open.
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", AlertAnswer::Default)
        .expect("Impossible ...", "Vous n'avez pas les droits !");
    detail->quitterMatrice();
    alerts.verify();
    EXPECT_TRUE(detail->odetailPanel()->isVisible());
    EXPECT_TRUE(retours.isEmpty());
    EXPECT_EQ(lignes(avant), stockees);
    EXPECT_EQ(lignes(elements), elementsStockes);
    // A refused save leaves no ENREGISTRER row in the log either.
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD WHERE DMOU_OPERATION = 'ENREGISTRER'").first()[0].toInt(), 0);
}

TEST_F(OBPVDetailEcTest, TheMarksSheetOpensOnAnExaminationAndItsSavedMarksAreComputedAgain)
{
    auto& demandes = observe("byOBPVDetailEcToOBPVDetailExamen");
    ouvrir();
    // Column 3 of the first header row is the EX1 examination of coefficient 1. The detail hides
    // itself while the marks sheet is shown and comes back on the sheet's return notification.
    detail->afficherDetailExamen(0, 3);
    EXPECT_FALSE(detail->odetailPanel()->isVisible());
    ASSERT_EQ(demandes.size(), 1);
    EXPECT_EQ(demandes[0]["EentKey"].toLongLong(), ex1a);
    EXPECT_EQ(demandes[0]["Mode"].toInt(), 1);

    // Back without a save: nothing is computed.
    foundation::NotificationCenter::defaultCenter().post("byOBPVDetailExamenToOBPVDetailEc", nullptr, {{"Array", QVariantList{}}});
    EXPECT_TRUE(detail->odetailPanel()->isVisible());
    EXPECT_EQ(cellule(1, 0), "");

    // The sheet is asked for again, then answers with a row of idiplNumero, mark and absence code:
    // the second student's ABS becomes 13.
    detail->afficherDetailExamen(0, 3);
    foundation::NotificationCenter::defaultCenter().post("byOBPVDetailExamenToOBPVDetailEc", nullptr,
                                                         {{"Array", QVariantList{QVariantList{idipl[1], "13", 0}}}});
    EXPECT_EQ(cellule(1, 3), "13");
    // (13 x 1 + 14 x 2) / 3 = 41 / 3 = 13.666667. The line is computed on the return alone,
    // without a click on the button.
    EXPECT_EQ(cellule(1, 0), "13.666667") << "an absent examination retyped with a mark counts";
    // Not on the first header row, or not an examination: nothing.
    detail->afficherDetailExamen(1, 3);
    detail->afficherDetailExamen(0, 2);
    // The two requests are those of the valid openings above; the coefficient row and the group
    // column added none.
    EXPECT_EQ(demandes.size(), 2);
}

} // namespace
