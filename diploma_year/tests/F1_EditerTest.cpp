/*
 * Exercises the export and the printing of the students listed in the tab, by clicking the real
 * buttons and then checking the written file, the alerts and the database. Registrations and
 * rights go into the database first; start() and choisirLicenceInfo() then fill the tab, from
 * which the export and the print take their students. cocher() sets the ticks of the export panel
 * and exporter() clicks its button and reads the result back, so ticks carry over from one export
 * to the next until cocher() is called again.
 */
#include "ui_Fiche1.h"
#include "EtudiantsFixture.h"

#include "F1_Editer.h"
#include "ui/RecordingWorkspace.h"

#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace {

class F1_EditerTest : public EtudiantsFixture {
public:
    void SetUp() override
    {
        // The base SetUp comes first because the update needs its db. With no WHERE clause it
        // gives the statistics right on all the diplomas; the refusal tests take it away again
        // with 'N'.
        EtudiantsFixture::SetUp();
        db->exec("update VREL_DROIT_DIPLOME set DDIP_STATISTIQUES = 'A'");
    }
    void parametre(const QString& key, const QString& value)
    {
        // Deleting first lets a test set the same key twice: the print test writes "NON" then
        // "OUI" under one key and must leave a single row.
        db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {key});
        db->insertRow("Parametres", {{"paramKey", key}, {"paramValue", value}});
    }
    F1_Editer& editer() { return *fiche().toEditer(); }
    void cocher(const QStringList& titres)
    {
        // Each cell is set to 1 or 0, so ticks of an earlier call never linger and cocher({})
        // clears the whole matrix. Titles must equal the cell's text, accents included; an unknown
        // title ticks nothing and raises no error.
        ui::Matrix* m = editer().expMatrix();
        for (int c = 0; c < m->numberOfColumns(); ++c)
            for (int r = 0; r < m->numberOfRows(); ++r)
                m->setState(m->cellAtRow(r, c), titres.contains(m->cellAtRow(r, c)->text()) ? 1 : 0);
    }
    // The export written where the save panel answers; empty when no file was written.
    QString exporter()
    {
        const QString fichier = dir.filePath("export.txt");
        // Without this removal, a refused export would read back the file of the previous one and
        // look like a success.
        QFile::remove(fichier);
        app->printing().setSavePathChooser([&](const QString&, const QString&) { return fichier; });
        editer().expExporter()->click();
        QFile f(fichier);
        // Latin-1 decoding makes the comparison check the encoding too: a UTF-8 "ô" would come
        // back as two characters and "Diplôme" would not match. An export with nothing ticked
        // yields "\n", which stays distinct from the "" of a refusal.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

TEST_F(F1_EditerTest, ExportsTheTickedColumnsOfTheListedStudentsInNameOrder)
{
    const qlonglong info = faculty.speLicenceInfo;
    // After the level come the status, the year and the registration type. The lower-case "adam"
    // tells the two sort orders apart: first in the tab, last in the exported file. Horsliste, in
    // level 2, must appear in neither.
    inscrire("Zola", "Emile", info, 1, "D", 2025, "1");
    inscrire("adam", "Eve", info, 1, {}, 2025, "3");
    inscrire("Martin", "Paul", info, 1, "2", 2025, {});
    inscrire("Horsliste", "X", info, 2);
    start();
    choisirLicenceInfo(1);
    // Each student gives two numbers, here ending in the rank of registration: adam was second
    // (102, 602), Martin third, Zola first.
    EXPECT_EQ(editer().chaineEtudiants(), "102$602$103$603$101$601$$") << "the tab's order, one more $ at the end";

    fiche().ui()->f1Exporter->click();
    EXPECT_TRUE(editer().expPanel()->isVisible());

    // Columns 2 and 3 only: no leading separator; a missing value leaves its field empty.
    cocher({"Type", "Statut", "Diplôme"});
    // Titles come out in the matrix's order, not in the order given to cocher(). "T" yields titles
    // and "K" database column names; the call with 1 leaves Diplôme out, the call with 3 includes
    // it.
    EXPECT_EQ(editer().traiterChoix("T", 3, "|"), "Statut|Type|Diplôme");
    EXPECT_EQ(editer().traiterChoix("K", 1, ","), "res_code,idipl_type_inscription");
    // Martin alone is left without an abbreviation. His line is then "2||": status 2, no type, no
    // diploma, with both separators kept.
    db->exec("update VREL_INSCRIPTION_ETUDIANT set FDIP_ABREVIATION = 'LINF' where ADR_NOM <> 'Martin'");
    // The lines come in the database's order of names, not the tab's case-insensitive one.
    EXPECT_EQ(exporter(), "Statut|Type|Diplôme\n2||\nD|1|LINF\n|3|LINF\n");

    cocher({"Prénom", "Nom", "Niveau"});
    EXPECT_EQ(exporter(), "Nom|Prénom|Niveau\nMartin|Paul|1\nZola|Emile|1\nadam|Eve|1\n");
    EXPECT_EQ(db->rows("select count(*) from VREL_EXPORTATION_DOSSIER")[0][0].toInt(), 3) << "each export replaces the user's rows";

    // Nothing ticked: a single empty line.
    cocher({});
    EXPECT_EQ(exporter(), "\n");

    editer().expFermer()->click();
    EXPECT_FALSE(editer().expPanel()->isVisible());
}

TEST_F(F1_EditerTest, ExportRefusalsWriteNoFile)
{
    inscrire("Martin", "Paul", faculty.speLicenceInfo, 1);
    start();

    // No list: the export says there is nothing to export.
    cocher({"Nom"});
    alerts.expect("IMPOSSIBLE...", "Il n'y a aucun étudiant dans la liste : rien à exporter !");
    EXPECT_EQ(exporter(), "");
    alerts.verify();

    choisirLicenceInfo(1);
    // With the table gone the list check still passes but the preparation of the export fails in
    // the database: two alerts follow and no file may be left behind.
    db->exec("drop table VREL_EXPORTATION_DOSSIER");
    alerts.expect("ERREUR...").expect("Eh Eh Eh !!!", "Y'a comme un PROBLEME avec les données de la base");
    EXPECT_EQ(exporter(), "");
    alerts.verify();

    // Without the statistics right the panel does not open.
    db->exec("update VREL_DROIT_DIPLOME set DDIP_STATISTIQUES = 'N'");
    app.reset();
    start();
    choisirLicenceInfo(1);
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    // Called directly rather than through the button, so the refusal is shown to lie in the method
    // itself.
    editer().ouvrirExport();
    alerts.verify();
    EXPECT_FALSE(editer().expPanel()->isVisible());
}

// The panel stays open while the tab moves on: the export checks the right of the year chosen
// when it runs, not the one the panel was opened on.
TEST_F(F1_EditerTest, ExportChecksTheRightOfTheYearChosenWhenItRuns)
{
    // Only the second level loses the right; the first keeps the 'A' set in SetUp, which the last
    // export of this test relies on.
    db->exec("update VREL_DROIT_DIPLOME set DDIP_STATISTIQUES = 'N' where FHAB_KEY = ?", {faculty.habLicenceInfo2});
    inscrire("Martin", "Paul", faculty.speLicenceInfo, 1);
    inscrire("Durand", "Anne", faculty.speLicenceInfo, 2);
    start();
    choisirLicenceInfo(1);
    editer().ouvrirExport();
    ASSERT_TRUE(editer().expPanel()->isVisible());
    cocher({"Nom"});

    choisirLicenceInfo(2);
    // Proves that the tab really moved to level 2 before the refusal is tested.
    ASSERT_EQ(noms(fiche().etudiantsReference()), QStringList{"Durand"});
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    EXPECT_EQ(exporter(), "");
    alerts.verify();
    EXPECT_EQ(db->rows("select count(*) from VREL_EXPORTATION_DOSSIER")[0][0].toInt(), 0) << "nothing prepared in the database";

    // Neither the panel nor the ticks are touched again: "Nom" is still ticked from the first
    // year.
    choisirLicenceInfo(1);
    EXPECT_EQ(exporter(), "Nom\nMartin\n");
}

TEST_F(F1_EditerTest, PrintingAnEmptyListSaysSoAndPrintsNothing)
{
    start();
    choisirLicenceInfo(1);
    // Put in place before the click, so that any document the print opened would be recorded.
    ui::RecordingWorkspace workspace;
    alerts.expect("IMPOSSIBLE...", "Il n'y a aucun étudiant dans la liste : rien à imprimer !");
    fiche().ui()->f1Imprimer->click();
    alerts.verify();
    EXPECT_TRUE(workspace.opened().isEmpty());
}

TEST_F(F1_EditerTest, PrintedListCountsResignationsApartFromRegistrationTypes)
{
    const qlonglong info = faculty.speLicenceInfo;
    // Types "1" and "3" are each held by two students, one of them resigned ("D" or "Z"). If a
    // resignation were also counted under its type, at least one of the expected counts of 1 would
    // become 2. The total of 6 includes everybody.
    inscrire("Dupont", "A", info, 1, "D", 2025, "1");
    inscrire("Durand", "B", info, 1, "Z", 2025, "3");
    inscrire("Martin", "C", info, 1, {}, 2025, "1");
    inscrire("Petit", "D", info, 1, "W", 2025, "3");
    inscrire("Robert", "E", info, 1, {}, 2025, "4");
    inscrire("Simon", "F", info, 1, {}, 2025, "9");
    parametre("VREL_UNIVERSITE_LIBELLE", "Universite de Test");

    struct Cas {
        const char* civile;
        const char* annee;
    };
    // The parameter is written before the application is rebuilt, so each round starts afresh with
    // its own setting: "NON" gives the year as "2025 / 2026", "OUI" as "2025".
    for (const Cas& c : {Cas{"NON", "2025 / 2026"}, Cas{"OUI", "2025"}}) {
        parametre("VREL_CONSTANTE_ANNEE_CIVILE", c.civile);
        app.reset();
        start();
        choisirLicenceInfo(1);
        const QVariantMap info = editer().informationsImpression();
        EXPECT_EQ(info["lAnnee"], c.annee);
        EXPECT_EQ(info["lUniversite"], "Universite de Test");
        EXPECT_EQ(info["laDate"], QDate::currentDate().toString("dd/MM/yyyy"));
        EXPECT_EQ(info["leDiplome"], "L 1 - Licence Informatique Informatique generale - (6 personnes)\n"
                                     "(2 demission(s); 1 en inscription cumulative; 1 en inscription complementaire; 1 en echange international)");
    }

    // The print renders the tab's records in the tab's order.
    ASSERT_TRUE(QDir(dir.path()).mkpath("templates"));
    // The template is found from this source file's own place and copied into the test's directory
    // before the print needs it.
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("../../resources/templates/Fiche1.rpt"),
                            dir.filePath("templates/Fiche1.rpt")));
    ui::RecordingWorkspace workspace;
    fiche().ui()->f1Imprimer->click();
    ASSERT_EQ(workspace.opened().size(), 1);
    const QString pdf = workspace.opened().first();
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith("Fiche1_"));
    // The skip comes after the checks on the opened document, so those still run where the tool is
    // absent.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess text;
    // "-" sends the text to standard output and "-layout" keeps the arrangement of the page, so
    // positions in the text can stand for the order of the printed lines.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString contenu = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(contenu.contains("(6 personnes)"));
    EXPECT_LT(contenu.indexOf("Dupont"), contenu.indexOf("Simon"));
}

} // namespace
