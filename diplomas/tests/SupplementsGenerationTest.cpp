// The generation of the diploma supplements from the supplements window, on the computing
// licence: three students (two of the same name) printed into one PDF with their annex pages,
// read back with pdftotext and pdfinfo; the template chosen by options 1, 3 and 4; unit codes
// left out and the table titled by option 3 = 2; the extra lines of 6.1 (none, internships only
// when asked, every kind fetched once whatever the number of students; the C2I certificates
// obtained); one student asked for without a number refused; the checks before anything is written.
#include "VersionsEnregistrees.h"
#include "CandidatsC2I.h"
#include "ConstantesFixture.h"

#include "KVADataBusOC.h"
#include "ODiplomeSupplements.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"
#include "OGestionDiplomes.h"
#include "Outils.h"
#include "documents/Printing.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Opens the real application on a test database, clicks in the window and reads the result in
// three places: the rows and values handed to the report, the PDF opened, and the work table.
// SetUp prepares the data; a test may add to it before ouvrir, then sets the options with cocher
// and prints with generer.
class SupplementsGenerationTest : public ConstantesFixture {
public:
    void SetUp() override
    {
        // Has to run first: db and faculty, used by all that follows, come from the base fixture.
        ConstantesFixture::SetUp();
        // Done before ouvrir asks the window manager for "ODiplomeSupplements" by its name.
        ODiplomeSupplements::enregistrer();
        an = faculty.anneeCourante;
        db->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitTerme", "Licence"},
                                             {"ftitLibelle", "Informatique premier niveau"}});
        db->insertRow("PalstPays", {{"cPays", "FR"}, {"llPays", "France"}});
        db->insertRow("PalstRepartPaysLangue", {{"cPays", "FR"}, {"cLangue", "FR"}, {"llLangue", "Francais"}});
        // Replaces whatever constants the fixture loaded, so that the row below is the one the
        // window finds.
        db->exec("DELETE FROM VREL_CONSTANTE_SUPPLEMENT");
        // Starting options 1, 1, 1 and 0. The other columns do not hold texts but the numbers 910
        // to 915 of the texts inserted next.
        db->insertRow("VrelConstanteSupplement", {{"fannKey", an}, {"csupOption1", 1}, {"csupOption2", 1}, {"csupOption3", 1}, {"csupOption4", 0},
                                                  {"csupTitre", 910}, {"csupLibOption2", 911}, {"csupLibOption3", 912}, {"csupLibOption4", 913},
                                                  {"csup1Titre", 914}, {"csup61Titre", 915}});
        // The position gives the text number, 910 + i. Index 2 becomes 912, the label of option 3,
        // which the tests find again as the table's title "Unites d'enseignement : "; reordering
        // the list would change the labels.
        const char* reglages[] = {"SUPPLEMENT AU DIPLOME", "Credits europeens", "Unites d'enseignement", "Elements constitutifs",
                                  "INFORMATION SUR LE TITULAIRE", "Informations complementaires"};
        for (int i = 0; i < 6; ++i)
            texte(910 + i, reglages[i]);
        // Rubrics 2.1 and 6.1 of the track, again by text number: 920 and 921.
        db->insertRow("VrelFormationSupplement", {{"fspnKey", faculty.speLicenceInfo}, {"fhabNiveau", 1}, {"mparKey", general}, {"fannKey", an},
                                                  {"fsup21", 920}, {"fsup61", 921}});
        texte(920, "Licence Informatique");
        texte(921, "Autres activites");
        // These parameters fill the responsibility and the name of the signatory, both required by
        // the window before it prints.
        parametre("VREL_SUPPLEMENT_TITRE", "Pour le President");
        parametre("VREL_SUPPLEMENT_IDENTITE", "Jean Durand");
        parametre("VREL_UNIVERSITE_LIBELLE", "Universite de Norde");
        // A title that has nothing in common with the code UE1: a test can then check that the
        // code is missing from the PDF while the unit is still there.
        db->rows("UPDATE VREL_MAQUETTE_UE SET MUE_LIBELLE = 'Programmation' WHERE MUE_KEY = ?", {ue1});
        // Created in the order 101, 102, 103 but printed 103, 101, 102, since BERNARD sorts before
        // MARTIN. The tests use that print order for their indexes: 0 is BERNARD, 1 the first
        // MARTIN, 2 the second.
        martin1 = etudiant(101, "MARTIN");
        martin2 = etudiant(102, "MARTIN");
        bernard = etudiant(103, "BERNARD");
        // An extra line and an internship for the first MARTIN, in his semester block 1.
        ligne(martin1, "ENG", "Engagement associatif", "3");
        // Type 2 is an internship, printed in its own form when the installation uses them; type
        // 3, above, is printed in any case.
        ligne(martin1, "ST1", "Stage en entreprise", "2");
    }
    void texte(int numero, const char* t)
    {
        db->insertRow("PalstTexteMultilingue", {{"tmuOrdre", numero}, {"cPays", "FR"}, {"cLangue", "FR"}, {"tmuTexte", t}});
    }
    // Deletes before it inserts, so a test can set again a key already there without leaving two
    // rows for it.
    void parametre(const QString& key, const QString& value)
    {
        db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {key});
        db->insertRow("Parametres", {{"paramKey", key}, {"paramValue", value}});
    }
    // Registers a student for semester 1 and for the unit, and returns the registration's key,
    // which ligne needs to attach extra lines.
    qlonglong etudiant(int numero, const char* nom)
    {
        const qlonglong i = inscrireAuSemestre1(*db, faculty, numero, nom);
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", i}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1}});
        return i;
    }
    // Works in two steps because the line first belongs to the semester's model: its new key is
    // then linked to one registration. Students without such a link do not get the line.
    void ligne(qlonglong inscription, const char* code, const char* libelle, const char* type)
    {
        const qlonglong d = db->insertRow("VrelMaquetteDivers", {{"fannKey", an}, {"msemKey", s1}, {"mdivNiveau", 1}, {"mdivCode", code},
                                                                 {"mdivLibelle", libelle}, {"mdivType", type}})
                                .toLongLong();
        db->insertRow("VrelInscriptionDivers", {{"idiplNumero", inscription}, {"mdivKey", d}});
    }
    // The application is built at the first call, not in SetUp, so that parameters and rows added
    // at the start of a test are there when it starts. A second call would keep the same
    // application.
    ODiplomeSupplements& ouvrir()
    {
        if (!app) {
            ApplicationEnvironment env = testing_support::testEnvironment(dir.path(), db.get());
            // Printed files go to a folder of their own, apart from dir, so a test can list it and
            // find nothing but the PDF.
            env.temporaryFolder = temporaire.path();
            // The templates and pictures built into the program.
            env.resourceFolders << QStringLiteral(":/resources");
            app = std::make_unique<Superviseur>(env);
            EXPECT_TRUE(app->openAdaptor());
            // Every fetch shows the wait cursor: counted.
            DataBusHooks hooks;
            // The hook is the way to count database reads from outside: one more per fetch, until
            // generer sets the count back to 0.
            hooks.startWaitCursor = [this] { ++lectures; };
            app->superDataBus()->setHooks(hooks);
        }
        choisir(1).loadOutils(703);
        auto& f = *qobject_cast<ODiplomeSupplements*>(app->toOutils()->manager("OGestionDiplomes")->fenetre("ODiplomeSupplements"));
        EXPECT_TRUE(f.panel()->isVisible());
        return f;
    }
    // Clicks the cell as a user would, so that the window's own reactions run, instead of changing
    // its state directly. A tag that no cell has is reported as a failure, not passed over.
    static void cocher(ui::Matrix* m, int tag)
    {
        for (QAbstractButton* c : m->cells())
            if (ui::Matrix::tag(c) == tag)
                return c->click();
        ADD_FAILURE() << "no cell " << tag;
    }
    // Generates; answers the PDF opened, empty when none.
    QString generer(ODiplomeSupplements& f)
    {
        // Stands in for the desktop while the button is clicked and records the files opened; it
        // must therefore exist before the click.
        ui::RecordingWorkspace workspace;
        // Reset here so that lectures covers this generation alone, without the reads made on
        // opening the window or by the previous run.
        lectures = 0;
        f.validerButton()->click();
        // Checks that an alert announced before the call was really shown; a refused generation is
        // thus verified here, and the caller only has to see that no PDF was opened.
        alerts.verify();
        // value(0) gives an empty string when the list is empty, where first() would not be
        // allowed.
        return workspace.opened().value(0);
    }
    // Waits up to 30 seconds, then takes the standard output as UTF-8. With "-" as its last
    // argument, pdftotext writes the text there.
    static QString outil(const QString& programme, const QStringList& arguments)
    {
        QProcess p;
        p.start(programme, arguments);
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Reads the "Pages:" line of pdfinfo. Without that line the answer is -1, which no real
    // document can equal.
    static int pages(const QString& pdf)
    {
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(outil("pdfinfo", {pdf}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    static bool sansOutils() { return QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty(); }
    // One value per printed row, in print order, so a whole column can be compared with a list.
    QStringList valeurs(ODiplomeSupplements& f, const char* cle)
    {
        QStringList l;
        for (const auto& r : f.lignesImprimees())
            l << r.value(QLatin1String(cle)).toString();
        return l;
    }

    // The pages of each student's supplement rendered alone, and of his annex.
    int pagesAttendues(ODiplomeSupplements& f, bool avecAnnexe)
    {
        documents::Printing& impression = app->printing();
        const auto supplement = impression.modeleExact(f.nomModele());
        const auto annexe = impression.modeleExact("ODiplomeSupplementsAnnexe8");
        // The ASSERT macros cannot be used in a function that returns a value, so the check is
        // followed by an explicit return of -1.
        EXPECT_TRUE(supplement && annexe);
        if (!supplement || !annexe)
            return -1;
        int n = 0;
        // Works out the page count from the templates instead of fixing it in the test: each
        // student's row is rendered alone, then the pages are added up. With three students and
        // the annex that is six renderings. Several rows for one student would count his pages
        // several times.
        for (const auto& ligne : f.lignesImprimees()) { // one row per student here
            const documents::MapRows lignes({ligne});
            n += documents::renderReport(*supplement, lignes, f.valeursImprimees(), documents::ReportFormat::Pdf).pages;
            if (avecAnnexe)
                n += documents::renderReport(*annexe, lignes, f.valeursImprimees(), documents::ReportFormat::Pdf).pages;
        }
        return n;
    }

    int an = 0;
    qlonglong martin1 = 0, martin2 = 0, bernard = 0;
    // Fetches counted since the last generer, see the hook in ouvrir.
    int lectures = 0;
    QTemporaryDir temporaire;
};

// Follows one full generation from the rows handed to the report down to the text of the PDF, with
// the options of SetUp plus the annex.
TEST_F(SupplementsGenerationTest, ThreeStudentsEachFollowedByHisAnnexInOnePdf)
{
    if (sansOutils())
        GTEST_SKIP() << "poppler's tools are not installed";
    ODiplomeSupplements& f = ouvrir();
    // Option 5 asks for the annex after each supplement; it also changes the beginning of the
    // file's name.
    cocher(f.optionMatrix(5), 1);
    const QString pdf = generer(f);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith("ODiplomeSupplementsAvecAnnexe8_"));
    EXPECT_EQ(QDir(temporaire.path()).entryList(QDir::Files), QStringList{QFileInfo(pdf).fileName()}) << "one file, written whole";

    // The two MARTIN stay apart by their number, after BERNARD.
    EXPECT_EQ(valeurs(f, "etudNumero"), (QStringList{"103", "101", "102"}));
    // One row per student, as each has a single unit: 6 credits, written with option 2's unit.
    EXPECT_EQ(valeurs(f, "msemPoints"), QStringList(3, " - 6 ECTS"));
    EXPECT_EQ(valeurs(f, "mueCodeAffichage"), QStringList(3, "UE1"));
    EXPECT_EQ(f.valeursImprimees().value("titreTableau"), "Unites d'enseignement : ");
    EXPECT_EQ(f.valeursImprimees().value("leDocTitre"), "SUPPLEMENT AU DIPLOME");
    EXPECT_EQ(f.valeursImprimees().value("leTitre"), "Pour le President");
    EXPECT_TRUE(f.valeursImprimees().contains("leLogo")) << "the installation's logo";
    // The first row is BERNARD, who has no extra line: his 6.1 holds the track's text and nothing
    // after it.
    EXPECT_EQ(f.lignesImprimees().first().value("rubrique_2_1"), "\nLicence Informatique\n");
    EXPECT_EQ(f.lignesImprimees().first().value("rubrique_6_1"), "\nAutres activites\n") << "a student without extra line";
    // Index 1 is the first MARTIN. His extra line follows the track's text after an empty line,
    // with its semester before the title.
    const QString lignes61 = f.lignesImprimees()[1].value("rubrique_6_1").toString();
    EXPECT_TRUE(lignes61.startsWith("\nAutres activites\n\n")) << lignes61.toStdString();
    EXPECT_TRUE(lignes61.contains(", semestre 1 : Engagement associatif\n")) << lignes61.toStdString();
    // VREL_CONSTANTE_STAGE is not set by this test, so the internship ST1 must not appear in its
    // own three-line form.
    EXPECT_FALSE(lignes61.contains("Stage en entreprise\nSemestre 1\nST1\n")) << "internships only when the installation uses them";

    // The pages are those of each student's supplement, then of his annex, in that order.
    const int attendues = pagesAttendues(f, true);
    // Three supplements and three annexes of at least one page make six. This check also keeps the
    // next one honest: if both counts failed they would be -1 and equal.
    EXPECT_GE(attendues, 6);
    EXPECT_EQ(pages(pdf), attendues);
    const QString texte = outil("pdftotext", {"-layout", pdf, "-"});
    // Keeps three landmarks of the text in the order they are met. "Engagement associatif" must
    // fall between the second supplement's title and its annex, which proves that the pages of two
    // students are not mixed and that the line is printed for the right one.
    QStringList ordre;
    for (const auto& m : QRegularExpression(QStringLiteral("SUPPLEMENT AU DIPLOME|ANNEXE 8|Engagement associatif")).globalMatch(texte))
        ordre << m.captured(0);
    EXPECT_EQ(ordre, (QStringList{"SUPPLEMENT AU DIPLOME", "ANNEXE 8", "SUPPLEMENT AU DIPLOME", "Engagement associatif", "ANNEXE 8",
                                  "SUPPLEMENT AU DIPLOME", "ANNEXE 8"}));
    EXPECT_TRUE(texte.contains("Unites d'enseignement :"));
    EXPECT_TRUE(texte.contains("UE1"));
    EXPECT_TRUE(texte.contains("Programmation"));
    EXPECT_TRUE(texte.contains("Pour le President"));
}

// Option 1 = 0 gives the "SansTableau" names; options 3 and 4 both at 0 give the "Simple" ones.
// The last case shows that option 4 = 2 is enough to leave the simple template even with option 3
// = 0.
TEST_F(SupplementsGenerationTest, TheTemplateFollowsOptionsOneThreeAndFour)
{
    ODiplomeSupplements& f = ouvrir();
    const struct {
        int option1, option3, option4;
        const char* nom;
    } cas[] = {{1, 1, 0, "ODiplomeSupplements"},
               {0, 2, 0, "ODiplomeSupplementsSansTableau"},
               {1, 0, 0, "ODiplomeSupplementsSimple"},
               {0, 0, 0, "ODiplomeSupplementsSansTableauSimple"},
               {1, 0, 2, "ODiplomeSupplements"}};
    for (const auto& c : cas) {
        // All three options are clicked in each case, so no case depends on what the previous one
        // left behind.
        cocher(f.optionMatrix(1), c.option1);
        cocher(f.optionMatrix(3), c.option3);
        cocher(f.optionMatrix(4), c.option4);
        EXPECT_EQ(f.nomModele(), c.nom);
        EXPECT_TRUE(app->printing().modeleExact(c.nom)) << "each template is there and valid";
    }
    // The simple templates print without table of units: every student still has his pages.
    cocher(f.optionMatrix(4), 0);
    // After the last case only option 4 had to be put back: options 1, 3 and 4 are now 1, 0 and 0,
    // the "ODiplomeSupplementsSimple" case.
    const QString pdf = generer(f);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(valeurs(f, "etudNumero"), (QStringList{"103", "101", "102"}));
}

TEST_F(SupplementsGenerationTest, OptionThreeTwoLeavesTheUnitCodesOutAndTitlesTheTable)
{
    ODiplomeSupplements& f = ouvrir();
    cocher(f.optionMatrix(3), 2);
    cocher(f.optionMatrix(2), 0);
    const QString pdf = generer(f);
    ASSERT_FALSE(pdf.isEmpty());
    // Three rows with an empty code, not an empty list: the units are still printed, without their
    // code.
    EXPECT_EQ(valeurs(f, "mueCodeAffichage"), QStringList(3, QString()));
    EXPECT_EQ(valeurs(f, "msemPoints"), QStringList(3, QString())) << "option 2 = 0: no credits";
    EXPECT_EQ(f.valeursImprimees().value("titreTableau"), "Unites d'enseignement : ");
    if (!sansOutils()) {
        const QString texte = outil("pdftotext", {"-layout", pdf, "-"});
        // The code is gone from the page while the unit's title remains, so the row itself was not
        // dropped.
        EXPECT_FALSE(texte.contains("UE1"));
        EXPECT_TRUE(texte.contains("Programmation"));
        EXPECT_EQ(pages(pdf), pagesAttendues(f, false)) << "no annex asked for";
    }
}

TEST_F(SupplementsGenerationTest, InternshipsOnlyWhenTheInstallationUsesThem)
{
    // Set before ouvrir, so the application finds the parameter from its start.
    parametre("VREL_CONSTANTE_STAGE", "OUI");
    ODiplomeSupplements& f = ouvrir();
    ASSERT_FALSE(generer(f).isEmpty());
    const QString lignes61 = f.lignesImprimees()[1].value("rubrique_6_1").toString();
    // An internship has a form of its own: title, semester and code, each on its line.
    EXPECT_TRUE(lignes61.contains("Stage en entreprise\nSemestre 1\nST1\n")) << lignes61.toStdString();
    // BERNARD has no internship; using them in the installation adds nothing to his 6.1.
    EXPECT_EQ(f.lignesImprimees().first().value("rubrique_6_1"), "\nAutres activites\n");
}

// Goes through the C2I's own procedures rather than inserting finished rows, so the supplement is
// tested against records as those procedures leave them.
TEST_F(SupplementsGenerationTest, ACertificateTheC2IRecordedAsObtainedIsPrintedInItsYear)
{
    // The certificate and its candidates as the C2I makes them: the second MARTIN obtains both
    // parts, BERNARD misses part 1 and keeps a record not obtained.
    database::ProcedureRunner runner(*db, orvanel::standardProcedures());
    const c2i_tests::CertificatNotes cert = c2i_tests::certificatNotes(*db, runner, "C2I-N", 2, an);
    // Runs a procedure with its arguments passed through avecVersions, and fails with the
    // procedure's name, since several are called in a row.
    auto appeler = [&](const char* procedure, const QVariantMap& a) {
        const auto r = runner.call(QLatin1String(procedure), testing_support::avecVersions(*db, QLatin1String(procedure), a));
        EXPECT_TRUE(r.ok) << procedure << " " << r.error.toStdString();
    };
    // Gives the certificate the name and short name that the supplement prints: "Certificat
    // informatique (C2i N1)".
    appeler("pLmdUpdC2iEntete", {{"c2iekey", cert.c2ieKey}, {"c2iecode", "C2I-N"}, {"c2ielibelle", "Certificat informatique"},
                                 {"c2ieabreviation", "C2i N1"}});
    // The order of the two registrations sets the order of the marks below: in "12$$8$$$" the 12
    // goes to the second MARTIN and the 8 to BERNARD; part 2 then gives them 14 and 11.
    const QString inscrits = QStringLiteral("%1$%2$$").arg(martin2).arg(bernard);
    for (const auto& [partie, notes] : {std::pair{1, "12$$8$$$"}, std::pair{2, "14$$11$$$"}})
        appeler("pLmdInsIc2I", {{"c2iekey", cert.c2ieKey}, {"idiplchaine", inscrits}, {"dispchaine", "0$0$0$0$$"}, {"ic2ichaine", notes},
                                {"ic2iniveau", partie}, {"ic2iparite", 1}, {"fannkey", an}});
    // Checks the starting point before printing: 102 comes first with state 1, 103 second with
    // state 0. Without it, a missing line in the PDF could come from the C2I as well as from the
    // supplement.
    const auto etats = db->rows("SELECT ETUD_NUMERO, IC2I_ETAT FROM VREL_INSCRIPTION_C2I ORDER BY ETUD_NUMERO");
    ASSERT_EQ(etats.size(), 2);
    EXPECT_EQ(etats[0][1].toInt(), 1);
    EXPECT_EQ(etats[1][0].toInt(), 103);
    EXPECT_EQ(etats[1][1].toInt(), 0);

    ODiplomeSupplements& f = ouvrir();
    const QString pdf = generer(f);
    ASSERT_FALSE(pdf.isEmpty());
    // The year is shown as a span: for an = 2024 the line starts with "2024/2025 : ".
    const QString obtention = QStringLiteral("%1/%2 : obtention du Certificat informatique (C2i N1)").arg(an).arg(an + 1);
    // An ASSERT, because the indexes 2, 0 and 1 used below mean nothing if the rows are not these
    // three in this order.
    ASSERT_EQ(valeurs(f, "etudNumero"), (QStringList{"103", "101", "102"}));
    EXPECT_EQ(valeurs(f, "rubrique_6_1")[2], "\nAutres activites\n\n" + obtention + "\n");
    EXPECT_EQ(valeurs(f, "rubrique_6_1")[0], "\nAutres activites\n") << "a record not obtained prints nothing";
    EXPECT_FALSE(valeurs(f, "rubrique_6_1")[1].contains("obtention du")) << "a student without record";
    if (!sansOutils()) {
        const QString texte = outil("pdftotext", {"-layout", pdf, "-"});
        EXPECT_EQ(texte.count(obtention), 1) << texte.toStdString();
        // Only in the last student's supplement, after the other two.
        EXPECT_GT(texte.indexOf(obtention), texte.lastIndexOf("SUPPLEMENT AU DIPLOME"));
    }
}

// Generates for three students, then for one, and compares the number of fetches. A read made
// inside a loop over the students would make the first count larger.
TEST_F(SupplementsGenerationTest, EachKindOfExtraLineIsFetchedOnceWhateverTheNumberOfStudents)
{
    // Turns internships on so that their fetch is part of the count too.
    parametre("VREL_CONSTANTE_STAGE", "OUI");
    // Two more years of registration for each student.
    for (int numero : {101, 102, 103})
        for (int annee : {faculty.anneePrecedente, faculty.anneePrecedente - 1})
            db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", annee}, {"adrNom", "X"}, {"fspnKey", faculty.speLicenceInfo},
                                                      {"idiplAnneeSuivie", 1}});
    ODiplomeSupplements& f = ouvrir();
    cocher(f.optionMatrix(5), 1);
    ASSERT_FALSE(generer(f).isEmpty());
    // Kept aside now, as the next generer sets lectures back to 0.
    const int tous = lectures;
    cocher(f.optionMatrix(5), 0);
    cocher(f.optionMatrix(1), 1);
    ui::Matrix* qui = f.panel()->findChild<ui::Matrix*>("quiMatrix");
    // Cell 1 of this matrix asks for a single student, whose number is then read from the field.
    cocher(qui, 1);
    f.champ("oconstTNumero")->setText("102");
    ASSERT_FALSE(generer(f).isEmpty());
    EXPECT_EQ(valeurs(f, "etudNumero"), (QStringList{"102"}));
    EXPECT_EQ(lectures, tous) << "three students read as many times as one";
}

// The picture is added while the window is already open and the next generation finds it: it is
// looked for when printing, not once at opening.
TEST_F(SupplementsGenerationTest, TheAnnexPictureGoesToTheReportsWhenTheInstallationHasOne)
{
    ODiplomeSupplements& f = ouvrir();
    EXPECT_TRUE(f.construireAnnexe8().isEmpty());
    ASSERT_FALSE(generer(f).isEmpty());
    EXPECT_FALSE(f.valeursImprimees().contains("lAnnexe8")) << "no picture: no key";
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    // Written under the name of the annex template in the installation's folder. Saving returns
    // false if Qt has no TIFF writer, and the test stops here rather than blame the window.
    ASSERT_TRUE(image.save(dir.filePath("ODiplomeSupplementsAnnexe8.tiff"), "tiff"));
    cocher(f.optionMatrix(5), 1);
    ASSERT_FALSE(generer(f).isEmpty());
    EXPECT_FALSE(f.valeursImprimees().value("lAnnexe8").toByteArray().isEmpty());
}

// Four wrong entries, each with its own reason: nothing, letters, two numbers, and a well-formed
// number that no student has.
TEST_F(SupplementsGenerationTest, OneStudentAskedForWithoutANumberIsRefused)
{
    ODiplomeSupplements& f = ouvrir();
    cocher(f.panel()->findChild<ui::Matrix*>("quiMatrix"), 1);
    EXPECT_TRUE(f.champ("oconstTNumero")->isEnabled());
    // An empty field and one without digits get the same message, which asks for a number.
    for (const char* saisi : {"", "abc"}) {
        f.champ("oconstTNumero")->setText(saisi);
        alerts.expect("ERREUR", "Il faut saisir le numero de l'etudiant...");
        EXPECT_TRUE(generer(f).isEmpty());
    }
    // A list typed would make the first one's supplement alone.
    f.champ("oconstTNumero")->setText("102 103");
    // Two numbers get another message, quoting what was typed, so the user sees that lists are not
    // accepted.
    alerts.expect("ERREUR", "Un seul numéro d'étudiant, en chiffres : « 102 103 » n'en est pas un.");
    EXPECT_TRUE(generer(f).isEmpty());
    // Counted before the last entry is tried, so it speaks for the refusals above, which must stop
    // ahead of the procedure.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXPORTATION_SUPPLEMENT").value(0).value(0).toInt(), 0) << "nothing written";
    // 999 has the right form and passes the check on the entry; the refusal comes from finding no
    // result for him.
    f.champ("oconstTNumero")->setText("999");
    alerts.expect("ERREUR", "Pas de Resultat pour les Criteres selectionnes...");
    EXPECT_TRUE(generer(f).isEmpty());
}

// Provokes one refusal at a time. Each field or option is put back before the next step, so the
// alert expected can come from one cause alone, and the final count covers all four refusals.
TEST_F(SupplementsGenerationTest, TheChecksComeBeforeAnythingIsWritten)
{
    ODiplomeSupplements& f = ouvrir();
    f.champ("responsabiliteField")->clear();
    alerts.expect("ERREUR", "Pas de Responsabilite a mettre sur l'Attestation...");
    EXPECT_TRUE(generer(f).isEmpty());
    f.champ("responsabiliteField")->setText("Pour le President");
    f.champ("responsableField")->clear();
    alerts.expect("ERREUR", "Pas de Responsable a mettre sur l'Attestation...");
    EXPECT_TRUE(generer(f).isEmpty());
    f.champ("responsableField")->setText("Jean Durand");
    // Option 3 is still 1 from SetUp, so this asks for units and elements at once, which the
    // window refuses.
    cocher(f.optionMatrix(4), 1);
    alerts.expect("ERREUR", "On ne peut traiter les 2 types (U.E. et E.C.) !");
    EXPECT_TRUE(generer(f).isEmpty());
    cocher(f.optionMatrix(4), 0);
    // The track's rubric row gone since the window was opened.
    db->exec("DELETE FROM VREL_FORMATION_SUPPLEMENT");
    // Makes the window take up the track's elements again once the row is deleted, so that
    // generating meets the missing constants.
    f.rafraichirElements();
    alerts.expect("ERREUR", "Les Constantes ne sont pas definies...");
    EXPECT_TRUE(generer(f).isEmpty());
    // The work table is still empty after the four attempts: each check stopped the generation
    // ahead of the writing.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXPORTATION_SUPPLEMENT").value(0).value(0).toInt(), 0);
}

} // namespace
