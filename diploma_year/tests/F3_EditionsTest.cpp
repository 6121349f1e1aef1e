// The papers and marks of an examination: anonymity and its sheet count, labels and answer
// sheets with their bar codes, the signing sheets, the marks exchange file both ways, the results
// print and its mail.
#include "CodeBarreControleur.h"
#include "ExamensFixture.h"
#include "F3_Editions.h"
#include "F3_Inscriptions.h"
#include "SmtpSink.h"
#include "TubeSansEcrivain.h"
#include "UtilMail.h"
#include "documents/Code128.h"
#include "documents/ReportRenderer.h"
#include "foundation/Value.h"
#include "ui/RecordingWorkspace.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <QRegularExpression>
#include <QStandardPaths>

using ui::AlertAnswer;

namespace {

// Head of the refusals about the file's content. A file refused as a whole shows it alone; faults
// found in lines are added below it, each as "Ligne n : ...".
const QString kIncorrect = QStringLiteral("Le Contenu du FICHIER est Incorrect !");

// The path starts from this source file's location as the compiler recorded it, so the source tree
// must still be there when the tests run.
QString modeles() { return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("../../resources/templates"); }

// A file that cannot be opened and an empty one both give empty bytes; tests that need the
// difference ask QFileInfo::exists. Nothing is translated on reading, so line endings can be
// compared byte for byte.
QByteArray lire(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing empties an existing file, so a name can be used again from one import to the
// next. The result is true only when the whole content was accepted.
bool ecrire(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Ghostscript's verdict on a PostScript or PDF file: empty when it draws every page.
QString ghostscript(const QString& file)
{
    QProcess gs;
    // The nullpage device interprets each page without producing an output file, which is enough
    // to reveal a drawing error.
    gs.start("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", file});
    // This also covers a program that could not be started, since waitForFinished returns false
    // then too.
    if (!gs.waitForFinished(60000))
        return "gs did not finish";
    // Both streams are joined because Ghostscript may report an error on either.
    return gs.exitCode() == 0 ? QString() : QString::fromLocal8Bit(gs.readAllStandardError() + gs.readAllStandardOutput());
}

// The character after "/Page" is part of each pattern so that the "/Type /Pages" tree node is not
// counted as a page. It works on page dictionaries written in clear in the file.
int pagesPdf(const QByteArray& pdf) { return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page>>") + pdf.count("/Type /Page ")); }

// Builds examinations directly in the database, shows one in the tab and acts on its editions
// object. A test calls examen, then siege for each seat, then montrer, which starts the program if
// needed; after that it reads the results from the alerts, the opened documents, the files in
// sortie and the database.
class F3_EditionsTest : public ExamensFixture {
public:
    // Its opened() list holds the produced documents in order: the size counts the prints and the
    // last entry is the newest one.
    ui::RecordingWorkspace workspace;
    // Receives the exported and imported files, and is removed with the fixture. Some tests
    // compare its full listing, so a helper that writes another file here changes what they see.
    QTemporaryDir sortie;

    void SetUp() override
    {
        ExamensFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(dir.filePath("templates")));
        // The program under test prints from the test's own templates folder. QFile::copy does not
        // overwrite, so a template already present there would fail the set-up.
        for (const char* m : {"F3_EditionsEtiquettes", "F3_EditionsQcm", "F3_EditionsEmargement_1", "F3_EditionsEmargement_2", "F3_EditionsNotes"})
            ASSERT_TRUE(QFile::copy(QDir(modeles()).filePath(QString(m) + ".rpt"), dir.filePath(QString("templates/%1.rpt").arg(m))));
    }

    // Needs a running program, which montrer provides.
    F3_Editions& editions() { return *tab().toEditions(); }

    // The state traite decides what is allowed: 0 has no anonymity yet, 2 has it, 3 has its labels
    // printed and 4 has its marks retrieved. The number epreuve ends the export file's name, so a
    // test that exports two examinations gives them different ones.
    qlonglong examen(int traite, const char* qcm = "N", int epreuve = 7)
    {
        return db->insertRow("VrelExamenEntete", {{"mecKey", inf101}, {"fannKey", 2025}, {"eeltCode", "E1"}, {"eentSemestre", 1},
                                                   {"eentSession", 1}, {"eentEpreuve", epreuve}, {"eentLibelle", "Final"}, {"eentQcm", qcm},
                                                   {"eentPubliable", "O"}, {"eentTraite", traite}, {"eentNoteBase", 20}, {"eentValidite", "O"},
                                                   {"eentDateDebut", QDateTime(QDate(2026, 1, 12), QTime(9, 0))},
                                                   {"eentDateFin", QDateTime(QDate(2026, 1, 12), QTime(11, 0))}})
            .toLongLong();
    }
    // A seat; a student is made for a number above 0.
    qlonglong siege(qlonglong eent, int numero, const QString& nom, const char* validite = "O", int place = 0, const char* anonymat = "",
                    int absence = 0, const QVariant& note = {})
    {
        // Stays null for a spare seat, which has no registration, number or name.
        QVariant idipl;
        if (numero > 0)
            idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", 2025}, {"adrNom", nom}, {"adrPrenom", "Jean"}});
        // The place also serves as the rank. Validity "O" marks a student's seat and "A" a spare
        // one; absence is 0 for none, 1 absent, 2 justified and 3 an incident.
        QVariantMap s = {{"eentKey", eent}, {"ieentValidite", validite}, {"ieentAbsence", absence}, {"ieentPlace", place},
                         {"ieentAnonymat", anonymat}, {"ieentRang", place}};
        if (numero > 0)
            s.insert({{"idiplNumero", idipl}, {"etudNumero", numero}, {"ieentNom", nom}, {"ieentPrenom", "Jean"}});
        // Validity is tested, not the value, so a mark of 0 is stored as a mark. The text form
        // takes a decimal comma: 12.5 becomes "12,5" and 14 stays "14".
        if (note.isValid())
            s.insert({{"ieentNoteDefinitive", note}, {"ieentNoteFormatee", note.toString().replace('.', ',')}});
        return db->insertRow("VrelInscriptionExamen", s).toLongLong();
    }
    // The first call starts the program, so what it reads on starting must be in the database by
    // then. Later calls select the examination again, which tests do after changing its row by
    // SQL.
    void montrer(qlonglong eent)
    {
        if (!app)
            choisirLicence1();
        tab().selectionnerRepart(eent);
        ASSERT_EQ(tab().examenEOD().displayedObjects().size(), 1);
    }
    // Read from the database, so it shows what was really saved and not what the tab holds. The
    // examination must exist, because the first row is taken without a test.
    int etat(qlonglong eent) { return db->rows("SELECT EENT_TRAITE FROM VREL_EXAMEN_ENTETE WHERE EENT_KEY = ?", {eent}).first()[0].toInt(); }
    QStringList actions()
    {
        QStringList out;
        for (const auto& r : audits())
            out << r[0].toString();
        return out;
    }
    // Marks by seat key: "note/absence".
    QMap<qlonglong, QString> notes(qlonglong eent)
    {
        QMap<qlonglong, QString> out;
        for (const auto& r : db->rows("SELECT IEENT_KEY, IEENT_NOTE_FORMATEE, IEENT_ABSENCE FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ?", {eent}))
            out.insert(r[0].toLongLong(), (foundation::isEmptyValue(r[1]) ? QString() : r[1].toString()) + "/" + r[2].toString());
        return out;
    }
    // The save panel answers the folder of the test and the name given (the proposed one by default).
    void enregistrerSous(const QString& nom = {})
    {
        // The name is captured by value because the function object outlives this call. It stays
        // installed until replaced, so one call serves several exports.
        editions().panneauEnregistrement = [this, nom](const QString&, const QString& propose, const QString& type) {
            EXPECT_EQ(type, "csv");
            return sortie.filePath(nom.isEmpty() ? propose : nom);
        };
    }
    // The outcome is not in the returned value, which is true in every case: tests read it from
    // the alerts, the marks and the state. The content goes through import.csv, which stays in
    // sortie afterwards.
    bool importer(const QByteArray& contenu)
    {
        const QString f = sortie.filePath("import.csv");
        EXPECT_TRUE(ecrire(f, contenu));
        editions().panneauOuverture = [f](const QString&, const QString&) { return f; };
        editions().importerResultat();
        return true;
    }
    // The answer must be queued before the print, which asks its question while it runs. Alternate
    // is the "yes"; answer sheets are confirmed with another question, passed by the caller.
    void imprimerEtiquettes(const QString& question = "Confirmez-vous l'Edition d'ETIQUETTES ?")
    {
        alerts.expect("CONFIRMATION", question, AlertAnswer::Alternate);
        editions().imprimerFeuilles();
    }
};

// A sheet holds six labels. The sheets are the students plus the spare seats, divided by six and
// rounded up; the rest is what remains free on the last sheet.
TEST_F(F3_EditionsTest, TheSheetsAreTheSeatsOverSixRoundedUpAndTheLastSheetIsFilledToSix)
{
    const qlonglong eent = examen(2);
    for (int i = 0; i < 25; ++i)
        siege(eent, 500 + i, QString("NOM%1").arg(i, 2, 10, QChar('0')));
    // Number 0 with validity "A" makes a spare seat, so these five count as anonymous places and
    // not as students.
    for (int i = 0; i < 5; ++i)
        siege(eent, 0, "", "A");
    montrer(eent);
    // Opening at state 2 starts from the seats as they are: 25 students and 5 spare seats.
    editions().afficher();
    EXPECT_TRUE(editions().anonymatPanel()->isVisible());
    EXPECT_FALSE(tab().oconstBAjouter->isEnabled()) << "the panel holds the application";
    EXPECT_EQ(editions().oconstTEtudiants->text(), "25");
    EXPECT_EQ(editions().oconstTAnonymes->text(), "5");
    EXPECT_EQ(editions().oconstTPlanches->text(), "5");
    EXPECT_EQ(editions().oconstTRestes->text(), "0");

    // Worked through: 25 + 5 = 30 fills 5 sheets exactly; 26 + 5 = 31 needs 6 sheets, or 36
    // labels, and leaves 5; 0 + 100 needs 17 sheets, or 102 labels, and leaves 2. The rows cover
    // the empty case, exact multiples and one seat above a multiple.
    const struct { const char* etudiants; const char* anonymes; const char* planches; const char* restes; } cas[] = {
        {"0", "0", "0", "0"}, {"25", "5", "5", "0"}, {"26", "5", "6", "5"}, {"30", "0", "5", "0"},
        {"30", "1", "6", "5"}, {"31", "0", "6", "5"}, {"31", "5", "6", "0"}, {"0", "100", "17", "2"}};
    for (const auto& c : cas) {
        editions().oconstTEtudiants->setText(c.etudiants);
        editions().oconstTAnonymes->setText(c.anonymes);
        editions().calculerPlanches();
        EXPECT_EQ(editions().oconstTPlanches->text(), c.planches) << c.etudiants << "+" << c.anonymes;
        EXPECT_EQ(editions().oconstTRestes->text(), c.restes) << c.etudiants << "+" << c.anonymes;
    }
    // A spare-seat count that is not a whole number from 0 to 100 is refused and counts nothing.
    for (const char* faux : {"-1", "101", "2,5", "abc", ""}) {
        editions().oconstTAnonymes->setText(faux);
        alerts.expect("ATTENTION", "Le nombre de places anonymes en plus doit etre un entier de 0 a 100 !");
        editions().calculerPlanches();
        // 17 is the result of the last row of the table: a refused entry leaves the earlier count
        // in place.
        EXPECT_EQ(editions().oconstTPlanches->text(), "17") << faux;
        alerts.expect("ATTENTION", "Le nombre de places anonymes en plus doit etre un entier de 0 a 100 !");
        // Making the anonymity checks the entry again by itself, so skipping the calculation does
        // not let a wrong count through.
        editions().anonymerInscriptions();
    }
    EXPECT_EQ(etat(eent), 2);
    EXPECT_TRUE(actions().isEmpty()) << "nothing was sent";
    // The close box gives the application back without making the anonymity.
    editions().anonymatPanel()->close();
    EXPECT_TRUE(tab().oconstBAjouter->isEnabled());
}

// Follows anonymity from the panel to the stored seats. The seat code is the examination key on
// six digits followed by the anonymous number, and each seat must have its own.
TEST_F(F3_EditionsTest, AnonymityGivesEverySeatACodeStartingWithTheKeyOnSixDigits)
{
    const qlonglong eent = examen(0);
    // The initial's character code makes the student number: "CARON" gets 100 + 67 = 167. Names
    // with different initials therefore never share a number.
    for (const char* nom : {"CARON", "ARNAUD", "BERNARD"})
        siege(eent, 100 + nom[0], nom);
    montrer(eent);
    editions().afficher();
    editions().oconstTAnonymes->setText("4");
    editions().anonymerInscriptions();
    EXPECT_FALSE(editions().anonymatPanel()->isVisible());
    EXPECT_TRUE(tab().oconstBAjouter->isEnabled());
    EXPECT_EQ(etat(eent), 2);
    EXPECT_EQ(actions(), QStringList{"ANONYMER"});
    EXPECT_EQ(audits().first()[1], "VREL_EXAMEN_ENTETE");

    const auto lignes = db->rows("SELECT IEENT_NOM, IEENT_PLACE, IEENT_ANONYMAT, IEENT_CODE, IEENT_VALIDITE, IEENT_RANG FROM VREL_INSCRIPTION_EXAMEN"
                                 " WHERE EENT_KEY = ? ORDER BY IEENT_PLACE", {eent});
    ASSERT_EQ(lignes.size(), 7);
    // The key is padded with zeros on the left: a key of 12 would give "000012".
    const QString prefixe = QString("%1").arg(eent, 6, 10, QChar('0'));
    QSet<QString> codes, anonymats;
    for (int i = 0; i < lignes.size(); ++i) {
        const QString code = lignes[i][3].toString();
        EXPECT_TRUE(code.startsWith(prefixe)) << code.toStdString();
        EXPECT_EQ(code.left(6).toLongLong(), eent) << "the reader takes the first six characters as the key";
        EXPECT_EQ(code, prefixe + lignes[i][2].toString());
        // The rank is the anonymous number read as an integer, so "0003" has rank 3. Sorting by
        // rank is sorting by anonymous number.
        EXPECT_EQ(lignes[i][5].toInt(), lignes[i][2].toInt());
        codes << code;
        anonymats << lignes[i][2].toString();
    }
    // A set drops duplicates, so seven entries for seven seats prove that no code and no anonymous
    // number was given twice.
    EXPECT_EQ(codes.size(), 7);
    EXPECT_EQ(anonymats.size(), 7);
    // Students first, by name, then the spare seats.
    EXPECT_EQ(lignes[0][0], "ARNAUD");
    EXPECT_EQ(lignes[2][0], "CARON");
    // Places 1 to 3 are the students and 4 to 7 the spare seats, so the last row must be a free
    // one.
    EXPECT_EQ(lignes[6][4], "A");
    // The tab shows the new seats; made again at state 2 with fewer spare seats, the free ones go.
    EXPECT_EQ(tab().toInscriptions()->eoDisplayGroup()->count(), 7);
    editions().afficher();
    // The panel proposes the four spare seats that exist; asking for one must remove the others
    // and not add a fifth.
    EXPECT_EQ(editions().oconstTAnonymes->text(), "4");
    editions().oconstTAnonymes->setText("1");
    editions().anonymerInscriptions();
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_VALIDITE = 'A'", {eent}).first()[0].toInt(), 1);
}

// Calls the stored procedure directly, without the panel and its checks, to show that the database
// keeps the same limits itself.
TEST_F(F3_EditionsTest, TheDatabaseRefusesAKeyOfSevenDigitsAndASpareCountOutOfRange)
{
    start();
    const qlonglong eent = examen(0);
    // Seven digits do not fit the six-character prefix of a seat code: the first six would read
    // back as another key.
    db->insertRow("VrelExamenEntete", {{"eentKey", 1000000}, {"mecKey", inf101}, {"fannKey", 2025}, {"eentTraite", 0}, {"eentNoteBase", 20}});
    // Returns whether the procedure succeeded. A refusal is both a false result and an "ERREUR..."
    // alert, which has to be queued first.
    auto anonymer = [&](const QVariant& cle, const QVariant& nombre) {
        return app->superDataBus()->executerProcedure("pLmdInsEanonymat", {{"eentkey", cle}, {"nbenplus", nombre}});
    };
    alerts.expect("ERREUR...");
    EXPECT_FALSE(anonymer(1000000, 0));
    EXPECT_TRUE(alerts.seen().last().message.contains("six chiffres"));
    // The values just outside the range, on either side.
    for (int faux : {-1, 101}) {
        alerts.expect("ERREUR...");
        EXPECT_FALSE(anonymer(eent, faux));
    }
    EXPECT_TRUE(anonymer(eent, 100));
    // The examination has no student, so the hundred rows are all spare seats: the upper limit
    // itself is accepted.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ?", {eent}).first()[0].toInt(), 100);
    // The anonymity of an examination whose papers are printed or marks retrieved is not made again.
    for (qlonglong fait : {examen(3, "N", 3), examen(4, "N", 4)}) {
        alerts.expect("ERREUR...");
        EXPECT_FALSE(anonymer(fait, 0));
    }
}

TEST_F(F3_EditionsTest, LabelsAreAnEpsWithOneCode128PerSeatCaptionedWithItsAnonymousCode)
{
    // Without the tool the test is skipped and not failed, so a run on such a machine does not
    // check the drawing.
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "needs Ghostscript (gs)";
    const qlonglong eent = examen(0);
    for (const char* nom : {"ARNAUD", "BERNARD", "CARON"})
        siege(eent, 100 + nom[0], nom);
    montrer(eent);
    // Not anonymous yet: no labels.
    alerts.expect("IMPOSSIBLE...", "L'Examen n'est pas ANONYME !");
    editions().imprimerFeuilles();
    editions().afficher();
    editions().oconstTAnonymes->setText("2");
    editions().anonymerInscriptions();

    imprimerEtiquettes();
    ASSERT_EQ(workspace.opened().size(), 1);
    const QString eps = workspace.opened().first();
    EXPECT_TRUE(QFileInfo(eps).fileName().startsWith("F3_EditionsEtiquettes_"));
    // An EPS file describes a single page, and this header is right only because three students
    // and two spare seats fit on one sheet of six.
    EXPECT_TRUE(lire(eps).startsWith("%!PS-Adobe-3.0 EPSF-3.0")) << "five labels hold on one sheet: one EPS page";
    EXPECT_EQ(ghostscript(eps), QString());
    // One row per seat in the order of the anonymous numbers, its bar code carrying the seat code.
    const auto& rows = editions().resultat();
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < rows.size(); ++i) {
        // Five seats must come out with ranks 1 to 5, without a gap and in that order.
        EXPECT_EQ(rows[i].value("ieentRang").toInt(), i + 1);
        documents::code128::Drawing d;
        // Recovers the bar code's settings from the EPS text stored in the row, so they can be
        // compared with the seat without decoding an image.
        ASSERT_TRUE(documents::code128::drawingFromEps(rows[i].value("ieentCB").toByteArray(), &d));
        const auto code = db->rows("SELECT IEENT_CODE FROM VREL_INSCRIPTION_EXAMEN WHERE IEENT_KEY = ?", {rows[i].value("ieentKey")}).first()[0];
        // The bars carry the full seat code while the caption shows only the anonymous part.
        // Position 0 is the upright drawing; answer sheets use position 3.
        EXPECT_EQ(d.text, code.toString());
        EXPECT_EQ(d.caption, rows[i].value("ieentAnonymat").toString());
        EXPECT_EQ(d.position, 0);
        EXPECT_NEAR(d.pitch, 0.02, 1e-6);
    }
    // The heading values are built from the examination's row: "E1" and "Final" are joined, and
    // the year 2025 becomes "2025 / 2026".
    EXPECT_EQ(editions().valeurs().value("lExamen"), "E1 - Final");
    EXPECT_EQ(editions().valeurs().value("leCode"), "INF101");
    EXPECT_EQ(editions().valeurs().value("leDebut"), "12/01/2026 09:00");
    EXPECT_EQ(editions().valeurs().value("lAnnee"), "2025 / 2026");
    // A successful print moves the examination from state 2 to 3, and this state is what refuses
    // the second print and the panel below.
    EXPECT_EQ(etat(eent), 3);
    EXPECT_EQ(actions(), (QStringList{"ANONYMER", "ETIQUETTES"}));

    // Printed once: a second print and the anonymity panel are refused.
    alerts.expect("IMPOSSIBLE...", "EDITION deja EFFECTUEE !");
    editions().imprimerFeuilles();
    alerts.expect("IMPOSSIBLE...", "Les ETIQUETTES ont ete EDITEES !");
    editions().afficher();
    EXPECT_EQ(workspace.opened().size(), 1);
}

// A label page as a picture, read by a bar-code reader, gives back the seat codes.
TEST_F(F3_EditionsTest, APrintedLabelReadsBackAsItsSeatCode)
{
    if (QStandardPaths::findExecutable("gs").isEmpty() || QStandardPaths::findExecutable("zbarimg").isEmpty())
        GTEST_SKIP() << "needs Ghostscript (gs) and zbarimg (zbar-tools)";
    const qlonglong eent = examen(0);
    // Four students and two spare seats fill exactly one sheet of six, so a single image holds all
    // the codes.
    for (const char* nom : {"ARNAUD", "BERNARD", "CARON", "DUMAS"})
        siege(eent, 100 + nom[0], nom);
    montrer(eent);
    editions().afficher();
    editions().oconstTAnonymes->setText("2");
    editions().anonymerInscriptions();
    imprimerEtiquettes();
    ASSERT_EQ(workspace.opened().size(), 1);
    const QString png = sortie.filePath("planche.png");
    QProcess gs;
    // At 300 dots per inch the page becomes a grey image whose bars the reader can tell apart.
    gs.start("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray", "-r300", "-sOutputFile=" + png, workspace.opened().first()});
    ASSERT_TRUE(gs.waitForFinished(60000) && gs.exitCode() == 0) << gs.readAllStandardError().toStdString();
    QProcess zbar;
    // All symbologies are switched off and Code 128 alone switched on again, so nothing else on
    // the page can be read as a code. The raw option drops the type prefix, leaving one bare code
    // per line.
    zbar.start("zbarimg", {"-q", "--raw", "-Sdisable", "-Scode128.enable", png});
    ASSERT_TRUE(zbar.waitForFinished(60000));
    QStringList lus = QString::fromLatin1(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The reader gives the codes in the order it finds them, so both lists are sorted before they
    // are compared.
    lus.sort();
    QStringList codes;
    for (const auto& r : db->rows("SELECT IEENT_CODE FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ?", {eent}))
        codes << r[0].toString();
    codes.sort();
    EXPECT_EQ(lus, codes);
}

TEST_F(F3_EditionsTest, AnswerSheetsTurnTheCodeAQuarterWithoutCaptionAndPrintTheInstructions)
{
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "needs Ghostscript (gs)";
    // The "O" makes it a multiple-choice examination: the same print command then uses the answer
    // sheet template and asks its own question.
    const qlonglong eent = examen(0, "O");
    db->insertRow("VrelExamenInformations", {{"eentKey", eent}, {"einfTexte1", "Une seule reponse par question."}, {"einfTexte2", "Calculatrice interdite"}});
    for (const char* nom : {"ARNAUD", "BERNARD"})
        siege(eent, 100 + nom[0], nom);
    montrer(eent);
    editions().afficher();
    editions().oconstTAnonymes->setText("0");
    editions().anonymerInscriptions();
    imprimerEtiquettes("Confirmez-vous l'Edition de QCM ?");
    ASSERT_EQ(workspace.opened().size(), 1);
    const QString ps = workspace.opened().first();
    EXPECT_TRUE(QFileInfo(ps).fileName().startsWith("F3_EditionsQcm_"));
    // The header has no EPSF mark, unlike the labels, because two seats give two pages and EPS
    // allows only one.
    EXPECT_TRUE(lire(ps).startsWith("%!PS-Adobe-3.0\n")) << "one sheet per seat: several pages";
    EXPECT_EQ(ghostscript(ps), QString());
    ASSERT_EQ(editions().resultat().size(), 2);
    for (const auto& r : editions().resultat()) {
        documents::code128::Drawing d;
        ASSERT_TRUE(documents::code128::drawingFromEps(r.value("ieentCB").toByteArray(), &d));
        // Position 3 is the quarter turn, and the caption is left empty.
        EXPECT_EQ(d.position, 3);
        EXPECT_TRUE(d.caption.isEmpty());
        EXPECT_TRUE(d.text.startsWith(QString("%1").arg(eent, 6, 10, QChar('0'))));
    }
    // The first text of the information row fills the instructions and the second the further
    // information.
    EXPECT_EQ(editions().valeurs().value("lesConsignes"), "Une seule reponse par question.");
    EXPECT_EQ(editions().valeurs().value("lesInformations"), "Calculatrice interdite");
    EXPECT_EQ(editions().valeurs().value("leLibelle5"), "Final");
    EXPECT_EQ(etat(eent), 3);
}

TEST_F(F3_EditionsTest, APrintWhoseStateCannotBeRecordedIsSaidAndTheNextPrintAsksFirst)
{
    const qlonglong eent = examen(2);
    siege(eent, 101, "ARNAUD", "O", 1, "0001");
    montrer(eent);
    // The trigger aborts the update of the state column alone: the labels can still be produced
    // and only the recording of the print fails.
    db->exec("CREATE TRIGGER verrou BEFORE UPDATE OF EENT_TRAITE ON VREL_EXAMEN_ENTETE BEGIN SELECT RAISE(ABORT, 'verrou'); END");
    // Alerts are queued in the order they appear: the question, the database error, then the
    // warning that the labels exist but the state was not saved.
    alerts.expect("CONFIRMATION", "Confirmez-vous l'Edition d'ETIQUETTES ?", AlertAnswer::Alternate).expect("ERREUR...");
    alerts.expect("ATTENTION...", "Les ETIQUETTES (ou Feuilles QCM) ont ete IMPRIMEES, mais l'Examen n'a pas pu etre marque comme EDITE !\n"
                                  "Une nouvelle Edition vous sera signalee.");
    editions().imprimerFeuilles();
    EXPECT_EQ(workspace.opened().size(), 1) << "the labels were produced";
    // The saved state still says "not printed", so the warning about an earlier print cannot come
    // from it.
    EXPECT_EQ(etat(eent), 2);
    EXPECT_TRUE(actions().isEmpty());

    const QString encore = "Des ETIQUETTES (ou Feuilles QCM) de cet Examen ont deja ete IMPRIMEES sans que l'EDITION ait pu etre enregistree !\n"
                           "Confirmez-vous une NOUVELLE Edition ?";
    // The Default answer declines, and the print stops there without asking the ordinary question.
    alerts.expect("CONFIRMATION", encore);
    editions().imprimerFeuilles();
    EXPECT_EQ(workspace.opened().size(), 1) << "no duplicate without saying so";

    db->exec("DROP TRIGGER verrou");
    // Two questions follow each other: the warning about the earlier print, queued here, then the
    // usual one, queued by imprimerEtiquettes. Swapping them breaks the expected order.
    alerts.expect("CONFIRMATION", encore, AlertAnswer::Alternate);
    imprimerEtiquettes();
    EXPECT_EQ(workspace.opened().size(), 2);
    // With the trigger gone the new print is recorded and the examination reaches state 3.
    EXPECT_EQ(etat(eent), 3);
}

// The sheet of the spare seats and that of the students come from two templates but leave as one
// document. The page count of each alone gives the count expected of the whole.
TEST_F(F3_EditionsTest, TheSigningSheetsAreOnePdfWithThePagesOfBoth)
{
    const qlonglong eent = examen(0);
    for (int i = 0; i < 40; ++i)
        siege(eent, 600 + i, QString("NOM%1").arg(i, 2, 10, QChar('0')));
    for (int i = 0; i < 3; ++i)
        siege(eent, 0, "", "A");
    montrer(eent);
    // State 0 is enough: the signing sheets need no anonymity, and no confirmation is queued for
    // them.
    editions().imprimerEmargement();
    ASSERT_EQ(workspace.opened().size(), 1);
    const QString pdf = workspace.opened().first();
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith("F3_EditionsEmargement_"));
    // The first count is that of the spare seats and the second that of the students.
    EXPECT_EQ(editions().valeurs().value("nb1"), 3);
    EXPECT_EQ(editions().valeurs().value("nb2"), 40);

    // Each sheet alone, from the same rows and values.
    QList<orm::RecordPtr> lignes;
    // The rows are taken from the tab's own list, so the separate renderings see the same seats in
    // the same order as the print.
    for (const auto& s : tab().toInscriptions()->eoDisplayGroup()->displayedObjects())
        lignes << s;
    const documents::RecordRows rows(lignes);
    int attendu = 0;
    for (const char* m : {"F3_EditionsEmargement_1", "F3_EditionsEmargement_2"}) {
        const auto t = documents::ReportTemplate::load(QDir(modeles()).filePath(QString(m) + ".rpt"));
        ASSERT_TRUE(t);
        // The values the print just computed are used again, so this has to come after
        // imprimerEmargement.
        const int pages = documents::renderReport(*t, rows, editions().valeurs(), documents::ReportFormat::Pdf).pages;
        EXPECT_GE(pages, 1);
        attendu += pages;
    }
    // Two sheets of one page each would give 2; reaching 3 shows that the seats run over onto a
    // further page.
    EXPECT_GE(attendu, 3);
    // The page marks in the bytes are counted only when pdfinfo is missing; otherwise its answer
    // is used, which does not depend on how the file is written.
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        EXPECT_EQ(pagesPdf(lire(pdf)), attendu);
    else {
        QProcess info;
        info.start("pdfinfo", {pdf});
        ASSERT_TRUE(info.waitForFinished(30000));
        const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromLatin1(info.readAllStandardOutput()));
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1).toInt(), attendu);
    }
}

// The two layouts, each written, read back into the database and written again identically.
TEST_F(F3_EditionsTest, TheMarksFileIsWrittenInBothLayoutsAndReadBackByteForByte)
{
    // State 3 gives the anonymous layout. The seats are created out of place order and their codes
    // follow another order again, so the order of the lines can be checked.
    const qlonglong anonyme = examen(3);
    siege(anonyme, 201, "BERNARD", "O", 2, "0007", 0, 12.5);
    siege(anonyme, 202, "ARNAUD", "O", 1, "0003", 1);
    siege(anonyme, 203, "CARON", "O", 3, "0001", 3, 8);
    const qlonglong reserve1 = siege(anonyme, 0, "", "A", 4, "0002");
    const qlonglong reserve2 = siege(anonyme, 0, "", "A", 5, "0005", 2);
    montrer(anonyme);
    enregistrerSous();
    editions().exporterResultat();
    const QString nom = QString("2025_INF101_E1_1_7.csv");
    // The keys in place order: ARNAUD, BERNARD, CARON, then the two spare seats. The expected text
    // below takes the first three from here.
    const QList<qlonglong> cles = [&] {
        QList<qlonglong> k;
        for (const auto& r : db->rows("SELECT IEENT_KEY FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? ORDER BY IEENT_PLACE", {anonyme}))
            k << r[0].toLongLong();
        return k;
    }();
    // The first line is the examination key; each other line is seat key, place, anonymous code,
    // then a mark or an absence word. CARON's line ends empty although he has an 8, because his
    // absence is 3, an incident.
    const QByteArray anonymeAttendu = QString("%1\n%2;1;0003;Absent\n%3;2;0007;12,5\n%4;3;0001;\n%5;4;0002;\n%6;5;0005;Justifie\n")
                                          .arg(anonyme).arg(cles[0]).arg(cles[1]).arg(cles[2]).arg(reserve1).arg(reserve2).toLatin1();
    EXPECT_EQ(lire(sortie.filePath(nom)), anonymeAttendu) << "two neighbouring spare seats stay two lines";
    EXPECT_FALSE(QFileInfo::exists(sortie.filePath("2025_INF101_E1_1_7"))) << "no seating list before state 4";

    // Read back as it is: the marks and absences stay what they were (the incident keeps its
    // mark, which the file does not carry), and the state becomes 4.
    const auto avant = notes(anonyme);
    // Moves the export away from the name the program writes, so what is read back is a separate
    // copy.
    QFile::rename(sortie.filePath(nom), sortie.filePath("relu.csv"));
    importer(lire(sortie.filePath("relu.csv")));
    EXPECT_EQ(etat(anonyme), 4);
    auto apres = notes(anonyme);
    // ARNAUD stays absent, BERNARD keeps 12,5 and the second spare seat its justified absence.
    // CARON keeps 8 with absence 3, although his line carried neither.
    EXPECT_EQ(apres.value(cles[0]), "/1");
    EXPECT_EQ(apres.value(cles[1]), "12,5/0");
    EXPECT_EQ(apres.value(reserve2), "/2");
    EXPECT_EQ(apres.value(cles[2]), "8/3");
    EXPECT_EQ(avant.value(cles[1]), apres.value(cles[1]));

    // Named layout, at state 4: by name, student numbers, one line per student, and the seating list.
    const qlonglong nomme = examen(4, "N", 8);
    const qlonglong b1 = siege(nomme, 301, QString::fromUtf8("BÉRARD"), "O", 2, "", 0, 14);
    const QVariant idiplBerard = db->rows("SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_EXAMEN WHERE IEENT_KEY = ?", {b1}).first()[0];
    // A second seat at place 9 for the same registration, without a mark. The student must still
    // come out as a single line, with the mark 14 and, in the seating list, place 2.
    db->insertRow("VrelInscriptionExamen", {{"eentKey", nomme}, {"idiplNumero", idiplBerard}, {"etudNumero", 301}, {"ieentNom", QString::fromUtf8("BÉRARD")}, {"ieentPrenom", "Jean"},
                                            {"ieentValidite", "O"}, {"ieentAbsence", 0}, {"ieentPlace", 9}});
    siege(nomme, 302, "ARNAUD", "O", 1, "", 2);
    siege(nomme, 303, "CARON", "O", 3, "", 0, 9.75);
    siege(nomme, 0, "", "A", 4);
    montrer(nomme);
    enregistrerSous();
    editions().exporterResultat();
    const QString nom2 = "2025_INF101_E1_1_8.csv";
    // Sorted by name, with the student number in place of the seat key. The spare seat has no
    // line, and the accented letter is a single byte in Latin-1.
    const QByteArray nommeAttendu = QString::fromUtf8("%1\n302;ARNAUD;Jean;Justifie\n301;BÉRARD;Jean;14\n303;CARON;Jean;9,75\n").arg(nomme).toLatin1();
    EXPECT_EQ(lire(sortie.filePath(nom2)), nommeAttendu) << "ISO Latin-1, one line per student";
    EXPECT_EQ(lire(sortie.filePath(nom2)).count('\r'), 0);
    // The seating list has the same name without the extension and ends each line with the place
    // instead of the mark.
    const QByteArray liste = lire(sortie.filePath("2025_INF101_E1_1_8"));
    EXPECT_TRUE(liste.startsWith(QByteArray::number(nomme) + "\n"));
    EXPECT_TRUE(liste.contains(QString::fromUtf8("301;BÉRARD;Jean;2\n").toLatin1()));

    // At state 4 the import asks before it replaces marks; at state 3, above, it asked nothing.
    alerts.expect("CONFIRMATION", "L'examen a deja des notes.\nDoit-on ecraser la globalite de l'examen par le contenu du ficher ?",
                  AlertAnswer::Alternate);
    importer(lire(sortie.filePath(nom2)));
    EXPECT_EQ(notes(nomme).value(b1), "14/0");
    // The old file is removed so that the comparison below can only succeed on a newly written
    // one.
    QFile::remove(sortie.filePath(nom2));
    editions().exporterResultat();
    EXPECT_EQ(lire(sortie.filePath(nom2)), nommeAttendu) << "written again identically";
    EXPECT_EQ(actions(), (QStringList{"IMPORTER", "IMPORTER"}));
}

// The teacher opens the file in a spreadsheet: a name that would run as a formula is text there,
// and a ";" in a name does not shift the mark into another column. The file still reads back.
TEST_F(F3_EditionsTest, TheMarksFileWritesNoFormulaAndKeepsItsColumns)
{
    const qlonglong eent = examen(4);
    // The name begins with "=", holds a ";" and contains quotes: the first would start a formula
    // and the second would add a column.
    siege(eent, 101, "=HYPERLINK(\"http://x\";\"A\")", "O", 1, "", 0, 12);
    siege(eent, 102, "@BERNARD", "O", 2, "", 0, 9.5);
    montrer(eent);
    enregistrerSous();
    editions().exporterResultat();
    // An apostrophe goes in front of "=" and "@", and the ";" inside the name becomes a space. The
    // quotes stay, so each line still has four fields.
    EXPECT_EQ(lire(sortie.filePath("2025_INF101_E1_1_7.csv")),
              QString("%1\n101;'=HYPERLINK(\"http://x\" \"A\");Jean;12\n102;'@BERNARD;Jean;9,5\n").arg(eent).toLatin1());
    EXPECT_TRUE(lire(sortie.filePath("2025_INF101_E1_1_7")).contains("101;'=HYPERLINK(\"http://x\" \"A\");Jean;1\n"));
    alerts.expect("CONFIRMATION", QString(), AlertAnswer::Alternate);
    importer(lire(sortie.filePath("2025_INF101_E1_1_7.csv")));
    // The altered names do no harm on the way back, since a line finds its seat by the student
    // number.
    EXPECT_EQ(db->rows("SELECT IEENT_NOTE_FORMATEE FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? ORDER BY ETUD_NUMERO", {eent}),
              (QList<QVariantList>{{"12"}, {"9,5"}}));
}

TEST_F(F3_EditionsTest, TheExportKeepsItsNameWhichStaysInsideTheFolder)
{
    // A course code with ".." and slashes would, used as it is, name a file outside the chosen
    // folder.
    db->exec("UPDATE VREL_MAQUETTE_EC SET MEC_CODE = '../UE/X' WHERE MEC_KEY = ?", {inf101});
    const qlonglong eent = examen(0);
    siege(eent, 101, "ARNAUD");
    montrer(eent);
    // Each slash becomes an underscore while the dots stay, which leaves one plain file name.
    EXPECT_EQ(editions().construireFichier(), "2025_.._UE_X_E1_1_7.csv");
    enregistrerSous("autre.csv");
    alerts.expect("ATTENTION...", "Vous ne devez pas modifier le Nom du Fichier !");
    editions().exporterResultat();
    // A name other than the proposed one stops the export before anything is written, and the
    // seating list is not written either.
    EXPECT_TRUE(QDir(sortie.path()).entryList(QDir::Files).isEmpty());
    enregistrerSous();
    editions().exporterResultat();
    EXPECT_EQ(QDir(sortie.path()).entryList(QDir::Files), QStringList{"2025_.._UE_X_E1_1_7.csv"});
}

// Sends a series of wrong files, each of which must change nothing, then correct ones. The second
// part needs the untouched state 2 that the first part leaves.
TEST_F(F3_EditionsTest, AnImportIsCheckedLineByLineAndTakenWholeOrNotAtAll)
{
    const qlonglong eent = examen(2);
    const qlonglong arnaud = siege(eent, 401, "ARNAUD", "O", 1, "", 0, 11);
    const qlonglong bernard = siege(eent, 402, "BERNARD");
    const qlonglong caron = siege(eent, 403, "CARON");
    montrer(eent);
    // Only ARNAUD starts with a mark, "11/0": a refused file that was partly applied would show in
    // this picture of the seats.
    const auto avant = notes(eent);
    const QByteArray cle = QByteArray::number(eent);
    const struct { const char* cas; QByteArray contenu; QString message; } refus[] = {
        {"another examination", QByteArray::number(examenAnonyme) + "\n401;A;J;12\n", kIncorrect},
        {"no line break", cle, kIncorrect},
        {"a dollar", cle + "\n401;A;J;12\n402;B$;J;12\n", kIncorrect + "\nLigne 3 : le caractere \"$\" est interdit"},
        {"a mark above the base", cle + "\n401;A;J;21\n", kIncorrect + "\nLigne 2 : \"21\" n'est ni une note de 0 a 20 ni une absence"},
        {"a word", cle + "\n401;A;J;12\n402;B;J;douze\n", kIncorrect + "\nLigne 3 : \"douze\" n'est ni une note de 0 a 20 ni une absence"},
        {"too few fields", cle + "\n401;A;J\n", kIncorrect + "\nLigne 2 : il manque des champs (4 attendus)"},
        {"no number", cle + "\n\n;A;J;12\n", kIncorrect + "\nLigne 3 : \"\" n'est pas un numero"},
        {"several", cle + "\n401;A;J;-3\n402;B;J;1e3\n403;C;J;12;25\n",
         kIncorrect + "\nLigne 2 : \"-3\" n'est ni une note de 0 a 20 ni une absence\nLigne 3 : \"1e3\" n'est ni une note de 0 a 20 ni une absence"
                      "\nLigne 4 : une seule note par ligne (\"25\" en trop)"},
        {"one seat twice", cle + "\n401;A;J;12\n402;B;J;10\n401;A;J;14\n",
         kIncorrect + "\nLigne 4 : l'etudiant 401 figure deja ligne 2"},
        {"a fifth column", cle + "\n401;A;J;;12\n", kIncorrect + "\nLigne 2 : une seule note par ligne (\"12\" en trop)"},
        {"a carriage return inside", cle + "\n401;A;J;1\r2\r\n", kIncorrect + "\nLigne 2 : un caractere de controle (retour chariot ou nul) est interdit"},
        {"a NUL", cle + "\n401;A;J;12" + QByteArray(1, '\0') + "5\n",
         kIncorrect + "\nLigne 2 : un caractere de controle (retour chariot ou nul) est interdit"},
        {"three decimals", cle + "\n401;A;J;12,345\n402;B;J;9.995\n",
         kIncorrect + "\nLigne 2 : \"12,345\" a plus de deux decimales\nLigne 3 : \"9.995\" a plus de deux decimales"},
        {"no seat", cle + "\n401;A;J;12\n999;Z;Z;12\n", kIncorrect + "\nLigne 3 : l'etudiant 999 n'a pas de place a cet examen"},
        {"a mark in the sixth column", cle + "\n401;A;J;12;;13\n", kIncorrect + "\nLigne 2 : une seule note par ligne (\"13\" en trop)"},
        {"a mark only past the fifth column", cle + "\n401;A;J;;;13\n", kIncorrect + "\nLigne 2 : une seule note par ligne (\"13\" en trop)"},
        {"its key alone", cle + "\n", kIncorrect + "\nAucune ligne de notes : rien à importer"},
        {"an empty file", QByteArray(), kIncorrect},
        {"a tab inside", cle + "\n401;A;J;1\t2\n", kIncorrect + "\nLigne 2 : \"1\t2\" n'est ni une note de 0 a 20 ni une absence"},
        {"its key and blank lines", cle + "\n\n\r\n\n", kIncorrect + "\nAucune ligne de notes : rien à importer"},
        // The key line is the key's digits and nothing else.
        {"a nul inside the key", cle + QByteArray(1, '\0') + "5\n401;A;J;12\n", kIncorrect},
        {"a sign before the key", "+" + cle + "\n401;A;J;12\n", kIncorrect},
        {"blanks around the key", " " + cle + " \n401;A;J;12\n", kIncorrect},
        {"a superscript two in a mark", cle + "\n401;A;J;1\xb2\n", kIncorrect + "\nLigne 2 : \"1\xc2\xb2\" n'est ni une note de 0 a 20 ni une absence"},
    };
    for (const auto& r : refus) {
        alerts.expect("PROBLEME", r.message);
        importer(r.contenu);
        EXPECT_EQ(alerts.pending(), 0) << r.cas;
        // Several of these files hold a valid line beside the wrong one, such as the 12 for
        // student 401; it must not be written either.
        EXPECT_EQ(notes(eent), avant) << r.cas;
        EXPECT_EQ(etat(eent), 2) << r.cas;
    }
    EXPECT_TRUE(actions().isEmpty());

    // A clean file: "\r\n" endings, the words and abbreviations of absences, a line without mark.
    const QString abs = app->abreviationAbsence(), abj = app->abreviationAbsenceJustifiee();
    // ARNAUD's 11 is replaced by an absence, BERNARD receives 15,5 and CARON's empty field leaves
    // him present without a mark. This first import takes the examination from state 2 to 4.
    importer(cle + "\r\n401;A;J;" + abs.toLatin1() + "\r\n402;B;J;15,5\r\n403;C;J;\r\n");
    auto apres = notes(eent);
    EXPECT_EQ(apres.value(arnaud), "/1") << "an abbreviation is that absence";
    EXPECT_EQ(apres.value(bernard), "15,5/0");
    EXPECT_EQ(apres.value(caron), "/0");
    EXPECT_EQ(etat(eent), 4);
    EXPECT_EQ(actions(), QStringList{"IMPORTER"});

    // At state 4 the file may leave the other marks as they are ("NON": status 0).
    alerts.expect("CONFIRMATION", "L'examen a deja des notes.\nDoit-on ecraser la globalite de l'examen par le contenu du ficher ?");
    // The lines are not in seat order, and BERNARD's is empty: after "NON" his 15,5 stays while
    // the two others take the absence in the file.
    importer(cle + "\n403;C;J;Justifie\n402;B;J;\n" + "401;A;J;" + abj.toLatin1() + "\n");
    apres = notes(eent);
    EXPECT_EQ(apres.value(bernard), "15,5/0") << "kept";
    EXPECT_EQ(apres.value(caron), "/2");
    EXPECT_EQ(apres.value(arnaud), "/2");
    // "OUI" replaces them all.
    alerts.expect("CONFIRMATION", "L'examen a deja des notes.\nDoit-on ecraser la globalite de l'examen par le contenu du ficher ?",
                  AlertAnswer::Alternate);
    importer(cle + "\n401;A;J;10\n");
    apres = notes(eent);
    EXPECT_EQ(apres.value(arnaud), "10/0");
    // BERNARD has no line in this file, and replacing everything clears his 15,5.
    EXPECT_EQ(apres.value(bernard), "/0");
    // Two decimals are kept as typed.
    alerts.expect("CONFIRMATION", QString(), AlertAnswer::Alternate);
    // A decimal point is accepted as well as a comma; the stored text takes the comma in both
    // cases, so 9.99 becomes "9,99".
    importer(cle + "\n401;A;J;12,35\n402;B;J;9.99\n");
    EXPECT_EQ(notes(eent).value(arnaud), "12,35/0");
    EXPECT_EQ(notes(eent).value(bernard), "9,99/0");
}

// The anonymous file tells itself what it is: read again once the examination has moved on to
// state 4, its seat keys are still seat keys, not the student numbers they may equal.
TEST_F(F3_EditionsTest, AnAnonymousFileReadsBackAgainAndAnIncidentKeepsItsMark)
{
    const qlonglong eent = examen(3);
    const qlonglong arnaud = siege(eent, 201, "ARNAUD", "O", 1, "0003");
    const qlonglong bernard = siege(eent, 202, "BERNARD", "O", 2, "0007", 3, 8);
    // CARON's student number equals ARNAUD's seat key. If the file were read as a named one,
    // ARNAUD's line would give its mark to CARON.
    const qlonglong caron = siege(eent, int(arnaud), "CARON", "O", 3, "0001"); // his number is ARNAUD's seat key
    montrer(eent);
    enregistrerSous();
    editions().exporterResultat();
    const QByteArray exporte = lire(sortie.filePath("2025_INF101_E1_1_7.csv"));
    // BERNARD's line ends empty although he has an 8, because an incident's mark is not exported.
    ASSERT_EQ(exporte, QString("%1\n%2;1;0003;\n%3;2;0007;\n%4;3;0001;\n").arg(eent).arg(arnaud).arg(bernard).arg(caron).toLatin1());

    // The file as a teacher would fill it in: a 12 for ARNAUD, nothing for the incident and an
    // absence word for CARON.
    const QByteArray rempli = QString("%1\n%2;1;0003;12\n%3;2;0007;\n%4;3;0001;Absent\n").arg(eent).arg(arnaud).arg(bernard).arg(caron).toLatin1();
    importer(rempli);
    const QMap<qlonglong, QString> attendu = {{arnaud, "12/0"}, {bernard, "8/3"}, {caron, "/1"}};
    EXPECT_EQ(notes(eent), attendu) << "the incident the file leaves empty keeps its mark";
    ASSERT_EQ(etat(eent), 4);

    // Both answers must give the same marks: even replacing everything leaves the incident's 8,
    // since the file is silent about it.
    for (const AlertAnswer reponse : {AlertAnswer::Alternate, AlertAnswer::Default}) {
        alerts.expect("CONFIRMATION", "L'examen a deja des notes.\nDoit-on ecraser la globalite de l'examen par le contenu du ficher ?", reponse);
        montrer(eent);
        importer(rempli);
        EXPECT_EQ(notes(eent), attendu);
    }
    // One line for the first import and one for each of the two answers.
    EXPECT_EQ(actions(), (QStringList{"IMPORTER", "IMPORTER", "IMPORTER"}));

    // A seat key with another seat's anonymous code is a mistyped line: refused.
    montrer(eent);
    // The code "0001" belongs to CARON's seat, so it does not match BERNARD's key. No confirmation
    // is queued although the state is 4: the content is checked before the question is asked.
    alerts.expect("PROBLEME", kIncorrect + QString("\nLigne 3 : la place %1 de code anonyme \"0001\" n'est pas une place de cet examen").arg(bernard));
    importer(QString("%1\n%2;1;0003;14\n%3;2;0001;15\n").arg(eent).arg(arnaud).arg(bernard).toLatin1());
    EXPECT_EQ(notes(eent), attendu);
}

// What is no regular file (missing, a folder, a pipe nobody writes to, a device) is said unreadable
// at once: nothing waits on the pipe, nothing reads the device without end.
TEST_F(F3_EditionsTest, APathThatIsNoRegularFileIsSaidUnreadableAtOnce)
{
    const qlonglong eent = examen(2);
    siege(eent, 401, "ARNAUD", "O", 1, "", 0, 11);
    montrer(eent);
    const auto avant = notes(eent);
    // Prepares the unreadable paths in sortie and pairs each with the message expected for it.
    const CheminsIllisibles illisibles(sortie.path(), QStringLiteral("csv"));
    ASSERT_TRUE(illisibles.prets());
    const auto cas = illisibles.cas();
    for (const auto& [chemin, message] : cas) {
        editions().panneauOuverture = [chemin](const QString&, const QString&) { return chemin; };
        alerts.expect("PROBLEME", message);
        // Called directly and not through importer, which would write an ordinary file and hand
        // over that one.
        editions().importerResultat();
        EXPECT_EQ(alerts.pending(), 0) << chemin.toStdString();
    }
    EXPECT_FALSE(illisibles.tube().lache()) << "the import waited on the pipe";
    EXPECT_EQ(notes(eent), avant);
    EXPECT_EQ(etat(eent), 2);
    EXPECT_TRUE(actions().isEmpty());
}

// The file is read line by line with its progress, and one far larger than the examination's
// seats could need is refused before it is read.
TEST_F(F3_EditionsTest, ALargeFileIsReadWithItsProgressAndAnOversizedOneIsRefused)
{
    const qlonglong eent = examen(2);
    QByteArray contenu = QByteArray::number(eent) + "\n";
    // The marks run from 0 to 20 and start again, so each is within the base of 20, and the
    // numbers start at 10000 to stay distinct.
    for (int i = 0; i < 1500; ++i) {
        siege(eent, 10000 + i, QString("NOM%1").arg(i));
        contenu += QByteArray::number(10000 + i) + ";NOM;Jean;" + QByteArray::number(i % 21) + "\n";
    }
    montrer(eent);
    // The limit is 64 KiB plus 1 KiB for each seat: 65536 + 1536000 = 1601536 bytes for 1500
    // seats.
    EXPECT_EQ(editions().tailleMaximale(), 64 * 1024 + 1500 * 1024);
    int maximum = -1;
    // The import does not return until it is done, so the progress is looked at from a timer that
    // fires when events are handled meanwhile. If that never happens, maximum keeps its -1 and the
    // check below fails.
    QTimer::singleShot(0, [&] {
        if (QProgressDialog* p = editions().progression())
            maximum = p->maximum();
    });
    importer(contenu);
    EXPECT_GT(maximum, 0) << "the progress runs while the file is read";
    // The progress must be gone once the import returns.
    EXPECT_EQ(editions().progression(), nullptr);
    EXPECT_EQ(etat(eent), 4);
    EXPECT_EQ(notes(eent).size(), 1500);
    // The mark 20 closes each full run of 21 marks. 1500 lines hold 71 full runs, or 1491 lines,
    // and the last nine stop at 8, so the integer division gives the exact count.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_NOTE_FORMATEE = '20'", {eent}).first()[0].toInt(),
              1500 / 21);

    QByteArray gros = contenu;
    // Blank lines bring the file to one byte above the limit, the smallest size that is refused.
    gros.append(QByteArray(int(editions().tailleMaximale()) - gros.size() + 1, '\n'));
    const auto avant = notes(eent);
    // The size is rounded up, so one byte too many reads as 1565 Ko against 1564 allowed and the
    // two figures differ. No confirmation is queued: the size is checked before the question about
    // existing marks.
    alerts.expect("PROBLEME", QString("Le FICHIER est trop gros pour cet examen : %1 Ko, %2 Ko au plus !")
                                  .arg((gros.size() + 1023) / 1024)
                                  .arg(editions().tailleMaximale() / 1024));
    importer(gros);
    EXPECT_EQ(notes(eent), avant);
}

TEST_F(F3_EditionsTest, WithoutTheRightOnlyTheResponsiblePersonMovesTheMarksFile)
{
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'N'");
    // Links the login to the person who is named responsible for the examination further down.
    db->insertRow("PalstCompte", {{"cptOrdre", 7}, {"cptLogin", "jdupont"}, {"cptDomaine", "univ-test.fr"}, {"cptVlan", "P"},
                                  {"persId", faculty.persFontaine}});
    const qlonglong eent = examen(2);
    siege(eent, 101, "ARNAUD", "O", 1, "0001");
    montrer(eent);
    enregistrerSous();
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    importer(QByteArray::number(eent) + "\n101;A;J;12\n");
    // The remaining commands are called through member pointers, with one refusal queued for each.
    // None of them may ask anything else first.
    for (auto action : {&F3_Editions::afficher, &F3_Editions::imprimerFeuilles, &F3_Editions::imprimerEmargement, &F3_Editions::imprimerResultat,
                        &F3_Editions::exporterResultat}) {
        alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
        (editions().*action)();
    }
    EXPECT_TRUE(workspace.opened().isEmpty());
    // The file left is the one the importer helper wrote itself; no export came out.
    EXPECT_EQ(QDir(sortie.path()).entryList(QDir::Files), QStringList{"import.csv"});
    EXPECT_EQ(etat(eent), 2);

    // The examination's responsible person may carry its marks file out and back in.
    db->exec("UPDATE VREL_EXAMEN_ENTETE SET PERS_ID = ? WHERE EENT_KEY = ?", {faculty.persFontaine, eent});
    // Shown again because the responsible person was set by SQL after the tab had loaded the
    // examination.
    montrer(eent);
    editions().exporterResultat();
    EXPECT_TRUE(QFileInfo::exists(sortie.filePath("2025_INF101_E1_1_7.csv")));
    importer(QByteArray::number(eent) + "\n101;A;J;12\n");
    EXPECT_EQ(etat(eent), 4);
    // Bringing the marks in is audited; taking the file out leaves no line.
    EXPECT_EQ(actions(), QStringList{"IMPORTER"});
}

// The average counts only those who have a mark and were present: (10 + 12) / 2 = 11, leaving out
// the absent student and the spare seat.
TEST_F(F3_EditionsTest, TheResultsPrintTheAverageOfThoseWhoSatIt)
{
    const qlonglong eent = examen(4);
    siege(eent, 501, "ARNAUD", "O", 1, "", 0, 10);
    siege(eent, 502, "BERNARD", "O", 2, "", 0, 12);
    siege(eent, 503, "CARON", "O", 3, "", 1);
    siege(eent, 0, "", "A", 4, "0004");
    montrer(eent);
    editions().imprimerResultat();
    ASSERT_EQ(workspace.opened().size(), 1) << "no responsible person: printed without a question";
    EXPECT_TRUE(QFileInfo(workspace.opened().first()).fileName().startsWith("F3_EditionsNotes_"));
    EXPECT_DOUBLE_EQ(editions().valeurs().value("laMoyenne").toDouble(), 11.0);
    EXPECT_EQ(editions().resultat().size(), 4) << "the spare seat is listed, though it counts for nothing";
    // The absent student's row shows the absence abbreviation where the others show a mark.
    EXPECT_EQ(editions().resultat()[2].value("laNote"), app->abreviationAbsence());

    db->exec("UPDATE VREL_INSCRIPTION_EXAMEN SET IEENT_ABSENCE = 1 WHERE EENT_KEY = ?", {eent});
    editions().imprimerResultat();
    // With everyone absent there is nothing to divide by, and the average is 0. The change was
    // made by SQL without showing the examination again, so the print reads the seats afresh.
    EXPECT_DOUBLE_EQ(editions().valeurs().value("laMoyenne").toDouble(), 0.0);

    // At state 3 the marks are not in yet, so nothing is printed and the count of opened documents
    // stays at two.
    tab().selectionnerRepart(examen(3));
    alerts.expect("IMPOSSIBLE...", "Les NOTES n'ont pas ete RECUPEREES !");
    editions().imprimerResultat();
    EXPECT_EQ(workspace.opened().size(), 2);
}

TEST_F(F3_EditionsTest, TheResultsGoByMailToTheResponsiblePersonWithTheirPdf)
{
    // The mail is received by a local server run in Python; without it the test is skipped.
    if (!testing_support::SmtpSink::available())
        GTEST_SKIP() << "needs /usr/bin/python3 with aiosmtpd (python3-aiosmtpd)";
    testing_support::SmtpSink sink;
    const QString recu = sortie.filePath("recu");
    ASSERT_TRUE(QDir().mkpath(recu));
    const QString hote = sink.start(sortie.filePath("sink.py"), recu);
    ASSERT_FALSE(hote.isEmpty());
    // The mail host is replaced by the local server's address. This and the configuration below
    // come before montrer, which starts the program.
    db->exec("UPDATE PALST_PARAMETRES SET PARAM_VALUE = ? WHERE PARAM_KEY = 'PALST_HOST_MAIL'", {hote});
    // The sender is the application's alias: here an address of the institution.
    QVariantMap config = testing_support::standardTestConfig();
    config.insert("APP_ALIAS", "scolarite@univ-test.fr");
    ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), config));
    // The login and the domain of this account make the address, pdurand@univ-test.fr; the next
    // row ties the account to the person.
    db->insertRow("PalstCompte", {{"cptOrdre", 1}, {"cptLogin", "pdurand"}, {"cptDomaine", "univ-test.fr"}, {"cptVlan", "P"}});
    db->insertRow("PalstRepartCompte", {{"cptOrdre", 1}, {"persId", faculty.persDurand}});
    const qlonglong eent = examen(4);
    db->exec("UPDATE VREL_EXAMEN_ENTETE SET PERS_ID = ? WHERE EENT_KEY = ?", {faculty.persDurand, eent});
    siege(eent, 501, "ARNAUD", "O", 1, "", 0, 10);
    montrer(eent);

    // "NON": printed only.
    const QString question = "Voulez-vous ENVOYER (par MAIL) les RESULTATS au RESPONSABLE : DURAND pierre ?";
    // The Default answer still prints the document but sends nothing, so no mail may have reached
    // the server.
    alerts.expect("CONFIRMATION", question);
    editions().imprimerResultat();
    EXPECT_EQ(workspace.opened().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(recu + "/done"));

    // Sets the sending component's timeouts before the one print that really sends a mail.
    editions().myUtilMail()->composant().setTimeouts(10, 30);
    alerts.expect("CONFIRMATION", question, AlertAnswer::Alternate).expect("INFORMATION...", "MAIL ENVOYE !");
    editions().imprimerResultat();
    ASSERT_EQ(workspace.opened().size(), 2);
    // The received mail is written by another process, so its files are waited for before they are
    // read.
    sink.waitForMessage(recu);
    ASSERT_TRUE(QFileInfo::exists(recu + "/done")) << sink.errors();
    EXPECT_EQ(testing_support::SmtpSink::readAll(recu + "/subject.txt"), "RESULTATS EXAMEN");
    // The second line of the envelope file is the recipient.
    EXPECT_EQ(testing_support::SmtpSink::readAll(recu + "/envelope.txt").split('\n').value(1), "pdurand@univ-test.fr");
    EXPECT_EQ(QString::fromUtf8(testing_support::SmtpSink::readAll(recu + "/body.txt")).trimmed(),
              "RESULTATS EXAMEN : E1 de Final du 12/01/2026 09:00 au 12/01/2026 11:00");
    // The last document opened is that of the second print, the one that was mailed.
    const QByteArray pdf = lire(workspace.opened().last());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(testing_support::SmtpSink::readAll(recu + "/attachment.bin") == pdf) << "the PDF just printed, intact";
}

} // namespace
