// The examination marks sheet: its lines from the seats, the marks chain a save writes (read back
// from the database), the marks it refuses before writing, the absence buttons, the limit to one
// line per student, and what it reports on quitting in either mode.
#include "ConstantesFixture.h"
#include "OBPVDetailExamen.h"

#include "foundation/Value.h"
#include "ui/Matrix.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

using ui::AlertAnswer;

namespace {

// The sheet is opened on the computing licence, whose rows give the user the examinations and jury
// rights.
class OBPVDetailExamenTest : public ConstantesFixture {
public:
    // Key of the examination header. SetUp fills it before creating seats, because siege() and
    // ouvrir() both read it; it is 0 until then.
    qlonglong examen = 0;
    // Holds only the five seats of SetUp. As the names are alphabetical, sieges[i] is also line i
    // of a sheet opened on names with no other seat added.
    QList<qlonglong> sieges; // in the order of names

    // Builds the data in dependency order: course element, examination header, then one enrolment
    // and one seat per student. The sheet itself is created last, but stays closed until a test
    // calls ouvrir() or posts a notification.
    void SetUp() override
    {
        ConstantesFixture::SetUp();
        const QVariant ec = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "INF101"}, {"mecLibelle", "Algorithmique"}});
        examen = db->insertRow("VrelExamenEntete", {{"mecKey", ec}, {"fannKey", 2025}, {"eeltCode", "E1"}, {"eentSemestre", 1},
                                                    {"eentSession", 1}, {"eentEpreuve", 2}, {"eentLibelle", "Partiel"},
                                                    {"eentCoefficient", 2}, {"eentNoteBase", 20}, {"eentTraite", 0}})
                     .toLongLong();
        // name, absence, final mark, place, anonymous code
        const struct {
            // The absence codes are those the sheet turns into cells: 0 none, 1 ABS, 2 ABJ, 3
            // incident. The places deliberately follow another order than the names (BERNARD 1,
            // CARON 2, ARNAUD 3, EVRARD 4, DUMAS 5), so a sheet sorted by place cannot be mistaken
            // for one sorted by name.
            const char* nom;
            int absence;
            QVariant note;
            int place;
            const char* anonymat;
        } lignes[] = {{"ARNAUD", 0, 12.5, 3, "A03"}, {"BERNARD", 1, QVariant(), 1, "A01"}, {"CARON", 3, 8, 2, "A02"},
                      {"DUMAS", 2, QVariant(), 5, "A05"}, {"EVRARD", 0, QVariant(), 4, "A04"}};
        int i = 0;
        for (const auto& l : lignes) {
            // Student numbers run from 9000 to 9004 in the order of the table; the labels and
            // alert texts expected by the tests contain them.
            const QVariant idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 9000 + i}, {"fannKey", 2025}, {"adrNom", l.nom}, {"adrPrenom", "Jean"}});
            sieges << siege(idipl, 9000 + i, l.nom, l.absence, l.note, l.place, l.anonymat);
            ++i;
        }
        // The user's account is Pierre Durand's.
        db->insertRow("PalstCompte", {{"cptLogin", "jdupont"}, {"persId", faculty.persDurand}});
        choisir(1);
        feuille = std::make_unique<OBPVDetailExamen>();
        feuille->load();
        feuille->loadNotifications();
    }
    void TearDown() override
    {
        // The sheet goes before the base teardown, so it is not left alive while the application
        // and database it works on are taken down.
        feuille.reset();
        FacultyApp::TearDown();
    }

    // Inserts one seat of the current examination and returns its key. The enrolment and the
    // student number are separate arguments, so a test can create a seat that shares a student's
    // number without sharing his enrolment.
    qlonglong siege(const QVariant& idipl, int etud, const char* nom, int absence, const QVariant& note, int place, const char* anonymat,
                    const char* validite = "O")
    {
        return db->insertRow("VrelInscriptionExamen", {{"eentKey", examen}, {"idiplNumero", idipl}, {"etudNumero", etud},
                                                       {"ieentNom", nom}, {"ieentPrenom", "Jean"}, {"ieentValidite", validite},
                                                       {"ieentAbsence", absence}, {"ieentNoteDefinitive", note},
                                                       {"ieentPlace", place}, {"ieentAnonymat", anonymat}})
            .toLongLong();
    }

    // Calls the sheet's notification handler directly, without going through the notification
    // centre. Mode 0 is the examinations tab's sheet, 1 the jury's; Detail 0 asks for all seats,
    // whereas a student number there restricts the sheet to his.
    void ouvrir(int mode = 0, int semestre = 1)
    {
        feuille->executerNotification({"byFiche3ToOBPVDetailExamen", nullptr,
                                       {{"Semestre", semestre}, {"EstSemestriel", 1}, {"EentKey", examen}, {"Mode", mode}, {"Detail", 0}}});
    }
    ui::MatrixCell note(int r) { return feuille->noteMatrix()->cellAt(r, 0); }
    QString libelle(int r) { return feuille->ligneMatrix()->cellAt(r, 0).text(); }
    // Sets the text in code, then calls textDidChange() by hand so that the sheet learns of the
    // change. It does not look at whether the cell is editable, which lets tests type over an
    // absent line such as DUMAS's.
    void taper(int r, const QString& texte)
    {
        note(r).setText(texte);
        feuille->textDidChange();
    }
    // Seat key -> (final mark, formatted mark, absence).
    QMap<qlonglong, QVariantList> enBase()
    {
        // Keyed by seat, so the order in which the database returns rows does not matter. Empty
        // values become an invalid QVariant, and a null and an empty text then compare alike.
        QMap<qlonglong, QVariantList> out;
        for (const auto& r : db->rows("SELECT IEENT_KEY, IEENT_NOTE_DEFINITIVE, IEENT_NOTE_FORMATEE, IEENT_ABSENCE FROM VREL_INSCRIPTION_EXAMEN"))
            out.insert(r[0].toLongLong(), {foundation::isEmptyValue(r[1]) ? QVariant() : QVariant(r[1].toDouble()),
                                           foundation::isEmptyValue(r[2]) ? QVariant() : r[2], r[3].toInt()});
        return out;
    }
    // The confirmation is asked inside sauverMatrice(), so the expected alert has to be queued
    // before the call. Without an explicit answer the expectation accepts the save.
    void enregistrer()
    {
        alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
        feuille->sauverMatrice();
    }

    std::unique_ptr<OBPVDetailExamen> feuille;
};

TEST_F(OBPVDetailExamenTest, LinesShowTheMarksAbsencesAndIncidentsOfTheSeats)
{
    ouvrir();
    EXPECT_TRUE(feuille->odetailPanel()->isVisible());
    // The title joins the element code and the number of the test ("E1 2"), the coefficient and
    // the label; the semester in brackets appears because EstSemestriel is 1.
    EXPECT_EQ(feuille->odetailPanel()->windowTitle(), "Examen (Semestre 1)   :   E1 2 - Coeff. : 2 - Partiel");
    ASSERT_EQ(feuille->noteMatrix()->numberOfRows(), 5);
    EXPECT_EQ(libelle(0), "1 - 9000 - ARNAUD Jean");
    // The label cell's tag carries the enrolment number, while the mark cell's tag carries the
    // seat key. Swapping them would break the report to the element detail, which sends the
    // enrolment number.
    EXPECT_EQ(feuille->ligneMatrix()->cellAt(0, 0).tag(), db->rows("SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_EXAMEN WHERE IEENT_KEY = ?", {sieges[0]}).first()[0].toInt());

    // An absence replaces the mark by its abbreviation and locks the cell. An incident only
    // changes the background: CARON keeps his 8 and it can still be edited.
    const struct {
        int ligne;
        QString texte;
        QColor fond;
        bool editable;
    } attendu[] = {{0, "12.5", Qt::white, true},
                   {1, "ABS", QColor(244, 243, 137), false},
                   {2, "8", Qt::magenta, true},
                   {3, "ABJ", QColor(179, 255, 226), false},
                   {4, "", Qt::white, true}};
    for (const auto& a : attendu) {
        SCOPED_TRACE(a.ligne);
        EXPECT_EQ(note(a.ligne).text(), a.texte);
        EXPECT_EQ(note(a.ligne).background(), a.fond);
        EXPECT_EQ(note(a.ligne).isEditable(), a.editable);
        EXPECT_EQ(note(a.ligne).tag(), sieges[a.ligne]);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(feuille->positionMatrix()->cellAt(a.ligne, c).tag(), 10 * a.ligne + c);
        EXPECT_EQ(feuille->positionMatrix()->cellAt(a.ligne, 3).state(), a.ligne == 2 ? 1 : 0) << "the incident button";
    }
    EXPECT_EQ(feuille->positionMatrix()->cellAt(0, 1).text(), "ABS");
    EXPECT_FALSE(feuille->sauverButton()->isEnabled());

    // A second request while the sheet is open is ignored.
    db->exec("UPDATE VREL_EXAMEN_ENTETE SET EENT_LIBELLE = 'Autre'");
    ouvrir();
    // The label was changed in the database just before, so a title still ending in the old one
    // proves that nothing was reloaded.
    EXPECT_TRUE(feuille->odetailPanel()->windowTitle().endsWith("Partiel"));
    // The close box does not close it.
    feuille->odetailPanel()->close();
    EXPECT_TRUE(feuille->odetailPanel()->isVisible());
}

TEST_F(OBPVDetailExamenTest, ASaveWritesEveryLineWithCommaMarksAbsenceCodesAndTheIncidentsMark)
{
    ouvrir();
    // Typed in the cell's editor: the change enables the save button.
    ui::CellMatrix* notes = feuille->noteMatrix();
    notes->setCurrentIndex(notes->model()->index(0, 0));
    // Opening the editor through the view makes Qt create a line edit under the viewport; it
    // exists only while the cell is being edited, hence the search right after this call.
    notes->edit(notes->model()->index(0, 0));
    auto* editeur = notes->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editeur);
    editeur->setText("14.25");
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Setting the editor's text changes the line edit alone. The Tab key is what commits it to the
    // cell, as it would for a user.
    QApplication::sendEvent(editeur, &tab);
    EXPECT_EQ(note(0).text(), "14.25");
    EXPECT_TRUE(feuille->sauverButton()->isEnabled());
    // A comma is accepted as the decimal separator as well as the point used for the first line.
    taper(4, "9,5");
    EXPECT_TRUE(feuille->sauverButton()->isEnabled());
    enregistrer();
    const auto base = enBase();
    // The number is stored as typed, and its formatted form uses a comma without padding zeros:
    // 14.25 gives "14,25" and 8 gives "8".
    EXPECT_EQ(base[sieges[0]], (QVariantList{14.25, "14,25", 0}));
    EXPECT_EQ(base[sieges[1]], (QVariantList{QVariant(), QVariant(), 1})) << "an absence carries no mark";
    EXPECT_EQ(base[sieges[2]], (QVariantList{8.0, "8", 3})) << "an incident keeps its mark";
    EXPECT_EQ(base[sieges[3]], (QVariantList{QVariant(), QVariant(), 2}));
    EXPECT_EQ(base[sieges[4]], (QVariantList{9.5, "9,5", 0}));
    EXPECT_FALSE(feuille->sauverButton()->isEnabled());
    EXPECT_TRUE(audits().isEmpty()) << "the audit entry waits for the sheet to close";

    // Saved twice, audited once, on quitting; the main window gets its controls back.
    taper(0, "15");
    enregistrer();
    // The main window's controls are switched off first, as otherwise finding them on after
    // quitting would prove nothing.
    app->setTVEnabled(false);
    // No question is expected here, since the second save left nothing pending.
    feuille->quitterMatrice();
    EXPECT_FALSE(feuille->odetailPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    ASSERT_EQ(audits().size(), 1);
    EXPECT_EQ(audits().first(), (QVariantList{"SAISIR", "VREL_EXAMEN_ENTETE", QString::number(examen)}));
}

// A seat another user's identification removed since the sheet loaded: the save is refused
// naming its student, and nothing of it is written.
TEST_F(OBPVDetailExamenTest, ASeatRemovedSinceTheSheetLoadedIsNamed)
{
    ouvrir();
    // Taken before the deletion, so that the expected state is this snapshot minus the removed
    // seat.
    const auto avant = enBase();
    db->exec("DELETE FROM VREL_INSCRIPTION_EXAMEN WHERE IEENT_KEY = ?", {sieges[4]});
    // A valid change on a seat that still exists. It must not reach the database either, which
    // shows that the refusal covers the whole sheet and not just the missing line.
    taper(0, "15");
    taper(4, "11");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    // The student's name and number can only come from the loaded sheet, his row being gone from
    // the database.
    alerts.expect("ERREUR...", QString::fromUtf8("La place de EVRARD Jean (9004) a été retirée par un autre utilisateur depuis le chargement : rien "
                                                 "n'est enregistré. Saisissez de nouveau."));
    feuille->sauverMatrice();
    alerts.verify();
    auto attendu = avant;
    attendu.remove(sieges[4]);
    EXPECT_EQ(enBase(), attendu);
}

TEST_F(OBPVDetailExamenTest, MarksThatAreNeitherMarksNorAbsencesAreRefusedBeforeAnyWrite)
{
    ouvrir();
    // Each text fails in its own way: above the base, negative, two separators, an exponent that a
    // number parser would read as 10, letters, the chain's own separator "$", an inner space, and
    // a word that merely begins with an abbreviation.
    const char* refus[] = {"21", "20,01", "-1", "12,5,5", "1e1", "douze", "12$3$", "12 5", "ABSENT"};
    for (const char* texte : refus) {
        SCOPED_TRACE(texte);
        taper(0, "11");
        taper(3, QString::fromUtf8(texte));
        alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
        // The message counts lines from 1, so row 3 is "Ligne 4", and repeats the label of the
        // line followed by the text as it was typed.
        alerts.expect("ATTENTION", QStringLiteral("Ligne 4 (4 - 9003 - DUMAS Jean) : \"%1\" n'est ni une note de 0 a 20 ni une absence (ABS, ABJ) !")
                                       .arg(QString::fromUtf8(texte)));
        feuille->sauverMatrice();
        EXPECT_EQ(enBase()[sieges[0]][0].toDouble(), 12.5) << "no line is written";
        EXPECT_TRUE(feuille->sauverButton()->isEnabled());
    }
    // A third decimal would be kept by one database and rounded by the other.
    for (const char* texte : {"12,345", "9.995"}) {
        SCOPED_TRACE(texte);
        taper(3, QString::fromUtf8(texte));
        alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
        alerts.expect("ATTENTION", QStringLiteral("Ligne 4 (4 - 9003 - DUMAS Jean) : \"%1\" a plus de deux decimales !").arg(QString::fromUtf8(texte)));
        feuille->sauverMatrice();
        EXPECT_EQ(enBase()[sieges[0]][0].toDouble(), 12.5) << "no line is written";
    }
    // The bounds themselves are marks.
    taper(3, "20");
    taper(4, "0");
    // This save also writes the 11 left on the first line by the loops above; the chain checks
    // below compare with that value.
    enregistrer();
    // DUMAS was absent with code 2. Typing a mark over the abbreviation brings his absence back to
    // 0.
    EXPECT_EQ(enBase()[sieges[3]], (QVariantList{20.0, "20", 0}));
    EXPECT_EQ(enBase()[sieges[4]], (QVariantList{0.0, "0", 0}));

    // The procedure checks the chain again, all or nothing.
    const struct {
        // A chain is a run of seat$absence$mark$ groups closed by one more "$". The cases are, in
        // order: a mark of 25 after a valid group, an unknown seat after a valid group, absence
        // code 7, a missing closing "$", and a negative mark.
        QString chaine, erreur;
    } chaines[] = {{QString("%1$0$15$%2$0$25$$").arg(sieges[0]).arg(sieges[1]), "ORA-20871"},
                   {QString("%1$0$15$999999$0$1$$").arg(sieges[0]), "ORA-20876"},
                   {QString("%1$7$15$$").arg(sieges[0]), "ORA-20870"},
                   {QString("%1$0$15$").arg(sieges[0]), "ORA-20875"},
                   {QString("%1$0$-3$$").arg(sieges[0]), "ORA-20871"}};
    for (const auto& c : chaines) {
        SCOPED_TRACE(c.chaine.toStdString());
        alerts.expect("ERREUR...");
        // Called directly with a hand-made chain, because sauverMatrice() would refuse such marks
        // before reaching the procedure.
        EXPECT_FALSE(feuille->executerProcedureSauverBilanExamen(c.chaine));
        ASSERT_FALSE(alerts.seen().isEmpty());
        // The procedure's error code is read from the result left in the data bus; the alert was
        // expected by its title alone.
        EXPECT_EQ(Superviseur::superviseur()->superDataBus()->myExecutedProcResult().value("Erreur").toString(), c.erreur);
        // In the first two chains the group for this seat is valid with 15, so finding 11 shows
        // that the valid part was not kept either.
        EXPECT_EQ(enBase()[sieges[0]][0].toDouble(), 11.0);
    }
}

TEST_F(OBPVDetailExamenTest, AbsenceButtonsAskBeforeErasingAMarkAndNoAbsenceClearsTheAbbreviation)
{
    ouvrir();
    // Takes the line and the button's column: 0 no absence, 1 ABS, 2 ABJ, 3 incident.
    auto cliquer = [&](int ligne, int colonne) { feuille->executerChangementPourLigne(ligne, colonne); };
    // A mark to erase: the question, "NON" keeps it.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Effacer la Note ?", AlertAnswer::Alternate);
    cliquer(0, 1);
    EXPECT_EQ(note(0).text(), "12.5");
    EXPECT_TRUE(feuille->sauverButton()->isEnabled());
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Effacer la Note ?");
    cliquer(0, 2);
    EXPECT_EQ(note(0).text(), "ABJ");
    EXPECT_FALSE(note(0).isEditable());
    // An empty line or one already absent: no question.
    cliquer(4, 1);
    EXPECT_EQ(note(4).text(), "ABS");
    // BERNARD goes straight from ABS to ABJ. The abbreviation in his cell is not a mark to lose,
    // so nothing is asked.
    cliquer(1, 2);
    EXPECT_EQ(note(1).text(), "ABJ");
    // "No absence" takes the line out of absence: its cell is empty and editable again.
    cliquer(3, 0);
    EXPECT_EQ(note(3).text(), "");
    EXPECT_TRUE(note(3).isEditable());
    // The incident on an absent line keeps no abbreviation as its mark either.
    cliquer(4, 3);
    EXPECT_EQ(note(4).text(), "");
    EXPECT_EQ(feuille->positionMatrix()->cellAt(4, 3).state(), 1);
    EXPECT_EQ(feuille->positionMatrix()->cellAt(4, 1).state(), 0) << "one choice per line";
    enregistrer();
    const auto base = enBase();
    EXPECT_EQ(base[sieges[0]], (QVariantList{QVariant(), QVariant(), 2}));
    EXPECT_EQ(base[sieges[1]], (QVariantList{QVariant(), QVariant(), 2}));
    EXPECT_EQ(base[sieges[3]], (QVariantList{QVariant(), QVariant(), 0})) << "no longer absent";
    // An incident can be saved without a mark: the code 3 is written and both mark columns stay
    // empty.
    EXPECT_EQ(base[sieges[4]], (QVariantList{QVariant(), QVariant(), 3}));
}

TEST_F(OBPVDetailExamenTest, TheLimitKeepsTheFirstOfConsecutiveSeatsOfAStudentAndAsksBeforeDroppingChanges)
{
    // A second seat of ARNAUD, next to his first in the order of names; one of EVRARD far from his.
    const QVariant arnaud = db->rows("SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_EXAMEN WHERE IEENT_KEY = ?", {sieges[0]}).first()[0];
    // Same enrolment and number as the first ARNAUD, so the two seats are neighbours once sorted
    // by name.
    siege(arnaud, 9000, "ARNAUD", 0, 4, 9, "A09");
    // Shares EVRARD's number 9004 but sorts first, five lines or more away from him. The limit
    // compares neighbours, so both of these seats must survive it.
    siege(QVariant(), 9004, "AAA", 0, QVariant(), 8, "A08"); // another name, the same student number
    ouvrir();
    ASSERT_EQ(feuille->noteMatrix()->numberOfRows(), 7);
    taper(1, "10");
    // Unsaved changes: the user is asked; "NON" keeps the sheet and its choice.
    feuille->limiterMatrix()->selectCellAtRow(0, 1);
    alerts.expect("Confirmation", "Les changements non enregistres seront perdus.\nVoulez-vous recharger la feuille ?", AlertAnswer::Alternate);
    feuille->limiterLignes();
    EXPECT_EQ(feuille->noteMatrix()->numberOfRows(), 7);
    EXPECT_EQ(note(1).text(), "10");
    // Refusing the reload also puts the selector back on the choice the lines correspond to, which
    // is why the test has to select the limit again below.
    EXPECT_EQ(ui::Matrix::tag(feuille->limiterMatrix()->selectedCell()), 0);

    feuille->limiterMatrix()->selectCellAtRow(0, 1);
    alerts.expect("Confirmation", "Les changements non enregistres seront perdus.\nVoulez-vous recharger la feuille ?");
    feuille->limiterLignes();
    // Of seven seats only the second ARNAUD goes; AAA and EVRARD both remain although they have
    // the same student number.
    ASSERT_EQ(feuille->noteMatrix()->numberOfRows(), 6);
    EXPECT_EQ(libelle(0), "1 - 9004 - AAA Jean");
    EXPECT_EQ(libelle(1), "2 - 9000 - ARNAUD Jean");
    EXPECT_EQ(libelle(2), "3 - 9001 - BERNARD Jean");
    EXPECT_FALSE(feuille->sauverButton()->isEnabled()) << "the reload dropped the changes";
    // Back to every seat: nothing unsaved, no question.
    feuille->limiterMatrix()->selectCellAtRow(0, 0);
    feuille->limiterLignes();
    EXPECT_EQ(feuille->noteMatrix()->numberOfRows(), 7);
}

TEST_F(OBPVDetailExamenTest, OnceLabelsArePrintedTheSheetShowsPlacesAndCodesNeverNames)
{
    db->exec("UPDATE VREL_EXAMEN_ENTETE SET EENT_TRAITE = 3");
    ouvrir();
    ASSERT_EQ(feuille->ligneMatrix()->numberOfRows(), 5);
    // SetUp gave the codes A01 to A05 to places 1 to 5, so once sorted by place line i reads with
    // the same digit twice, as in "1 - A01".
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(libelle(i), QString("%1 - A0%1").arg(i + 1));
    EXPECT_EQ(note(0).text(), "ABS") << "BERNARD sits at place 1";
}

TEST_F(OBPVDetailExamenTest, FromTheElementDetailQuittingReportsTheSavedLines)
{
    // Adds the notifications of the element detail, which the common SetUp does not register.
    feuille->loadNotificationsBilan();
    // Observation starts before the first quit; the reference then sees each report added to the
    // same list.
    auto& rapports = observe("byOBPVDetailExamenToOBPVDetailEc");
    // Opened by the element detail's notification, quit without saving: an empty list.
    foundation::NotificationCenter::defaultCenter().post("byOBPVDetailEcToOBPVDetailExamen", nullptr,
                                                         {{"Semestre", 3}, {"EentKey", examen}, {"EstSemestriel", 0},
                                                          {"EstMonoSemestre", 0}, {"Mode", 1}, {"Detail", 0}});
    ASSERT_TRUE(feuille->odetailPanel()->isVisible());
    // With EstSemestriel at 0 the title leaves the semester out, even though the notification
    // carries 3.
    EXPECT_EQ(feuille->odetailPanel()->windowTitle(), "Examen   :   E1 2 - Coeff. : 2 - Partiel");
    taper(0, "13");
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", AlertAnswer::Other);
    feuille->quitterMatrice();
    EXPECT_TRUE(feuille->odetailPanel()->isVisible()) << "Ne Plus Quitter";
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", AlertAnswer::Alternate);
    feuille->quitterMatrice();
    // One report for two attempts: the cancelled quit sent nothing, and the quit without saving
    // still sent its empty list.
    ASSERT_EQ(rapports.size(), 1);
    EXPECT_TRUE(rapports[0]["Array"].toList().isEmpty());
    EXPECT_TRUE(audits().isEmpty());

    // Saved on quitting: every line goes back, changed or not.
    ouvrir(1);
    taper(0, "13");
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?");
    feuille->quitterMatrice();
    ASSERT_EQ(rapports.size(), 2);
    const QVariantList lignes = rapports[1]["Array"].toList();
    ASSERT_EQ(lignes.size(), 5);
    // The cells can still be read after quitting, as the panel is closed but the sheet object
    // lives on.
    const int idipl = feuille->ligneMatrix()->cellAt(0, 0).tag();
    // A reported line is the enrolment number, the text of the mark cell and the absence code with
    // its sign reversed: ABS, code 1, is sent as -1 and an incident, code 3, as -3.
    EXPECT_EQ(lignes[0].toList(), (QVariantList{idipl, "13", 0}));
    EXPECT_EQ(lignes[1].toList()[1], "ABS");
    EXPECT_EQ(lignes[1].toList()[2], -1);
    EXPECT_EQ(lignes[2].toList()[2], -3);
    EXPECT_EQ(lignes[3].toList()[2], -2);
    EXPECT_EQ(audits().size(), 1);
    EXPECT_EQ(enBase()[sieges[0]][0].toDouble(), 13.0);

    // Opened on one student of the element detail: his seats only.
    foundation::NotificationCenter::defaultCenter().post("byOBPVDetailEcToOBPVDetailExamen", nullptr,
                                                         {{"EentKey", examen}, {"Mode", 1}, {"Detail", 9002}});
    ASSERT_EQ(feuille->noteMatrix()->numberOfRows(), 1);
    EXPECT_EQ(libelle(0), "1 - 9002 - CARON Jean");
}

TEST_F(OBPVDetailExamenTest, ASaveChecksTheRightOfItsModeWhenItRuns)
{
    // mode: the right it needs
    const struct {
        int mode;
        const char* droit;
    } cas[] = {{0, "ddipExamens"}, {1, "ddipBilan"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.droit);
        ouvrir(c.mode);
        taper(0, "17");
        // The right is withdrawn after the sheet was opened and edited, so only a check made at
        // the time of the save can refuse it.
        retirerDroit(c.droit);
        alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
        alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
        feuille->sauverMatrice();
        EXPECT_EQ(enBase()[sieges[0]][0].toDouble(), 12.5) << "nothing written";
        EXPECT_TRUE(feuille->sauverButton()->isEnabled()) << "the change is still there to save";
        // Gives the right back before the next turn of the loop, which must fail on its own right
        // and not on this one.
        app->diplomeReference()->valueForKey("toVrelDroitDiplome").value<orm::RecordPtr>()->takeValueForKey("A", QLatin1String(c.droit));
        // The refused change is still pending, so quitting asks about it. The sheet has to be
        // closed because a request to open is ignored while it is showing.
        alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", AlertAnswer::Alternate);
        feuille->quitterMatrice();
    }
    // The other right is not the one asked: the jury's sheet saves without the examinations right.
    ouvrir(1);
    taper(0, "17");
    // This right is not given back afterwards; the responsible person's case that follows relies
    // on its absence.
    retirerDroit("ddipExamens");
    enregistrer();
    EXPECT_EQ(enBase()[sieges[0]][0].toDouble(), 17.0);
    feuille->quitterMatrice();

    // The examination's responsible person saves the tab's sheet without the examinations right.
    db->exec("UPDATE VREL_EXAMEN_ENTETE SET PERS_ID = ? WHERE EENT_KEY = ?", {faculty.persDurand, examen});
    // The user's account was tied to Durand in SetUp, and the examination now names the same
    // person, which is what replaces the missing right.
    ouvrir(0);
    taper(0, "18");
    enregistrer();
    EXPECT_EQ(enBase()[sieges[0]][0].toDouble(), 18.0);
}

} // namespace
