// The diploma jury grid's export, driven through the grid's pop-up and button on a loaded grid of
// the computing licence's first level: both layouts read back as Latin-1 bytes with a title level
// and without, the spreadsheet preference, the right, a name that the diploma's texts cannot turn
// into another path, a file that cannot be written, and the templates built into the program.
#include "ConstantesFixture.h"
#include "HackedMatrix.h"
#include "ODPVExportation.h"
#include "ODPVMatrice.h"

#include "ui/RecordingWorkspace.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace {

// Builds a jury grid of three students and exports it through the same controls a user would
// click. The students are chosen to differ: one complete, one with an exemption, one without a
// first semester.
class ODPVExportationTest : public ConstantesFixture {
public:
    // Kept apart from dir, which holds the test's templates, so a listing of this folder shows
    // only what the application wrote there.
    QTemporaryDir temp;
    // Records the paths to open instead of launching a program. The list grows during the whole
    // test, so checks compare it with its size before the export.
    ui::RecordingWorkspace workspace;
    std::unique_ptr<ODPVMatrice> grille;
    int an = 0;

    void SetUp() override
    {
        ConstantesFixture::SetUp();
        an = faculty.anneeCourante;
        db->insertRow("VrelBilanCalcul", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs2}, {"fannKey", an}, {"bcalEtat", 0}});
        // name, first name, exemption code of the block, semester 1 mark, semester 2 mark
        inscrire(42001, "ANDRÉ", "Zoé", 0, 12.5, 14);
        // The exemption code 20 on the second semester block is what turns this row purple, and
        // the display layout leaves purple rows out.
        inscrire(42002, "CARON", "Jean", 20, 11, 10);
        // The empty mark gives this student no first semester at all, which the second layout
        // writes as "X".
        inscrire(42003, "DUMAS", "Jean", 0, {}, 8);
        // The files are empty because only their names are checked: the four are Feuille_Titre_1
        // and Feuille_Titre_2, each as txt and ods.
        for (int n = 1; n <= 2; ++n)
            for (const char* type : {"txt", "ods"})
                touch(QStringLiteral("%1/Feuille_Titre_%2.%3").arg(dir.path()).arg(n).arg(QLatin1String(type)));
    }
    void TearDown() override
    {
        // The grid goes first, while the application it was loaded from still exists; charger()
        // keeps the same order.
        grille.reset();
        FacultyApp::TearDown();
    }

    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Creates one student registered in the first level, with up to two semester rows. The
    // exemption code goes on the second semester only; the first is always written with 0.
    void inscrire(int numero, const char* nom, const char* prenom, int dispense, const QVariant& note1, const QVariant& note2)
    {
        const qlonglong i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", an}, {"adrNom", QString::fromUtf8(nom)},
                                                                      {"adrPrenom", QString::fromUtf8(prenom)}, {"fspnKey", faculty.speLicenceInfo},
                                                                      {"idiplAnneeSuivie", 1}, {"fgraCode", "L"}, {"fdipAbreviation", "LINF"}})
                                .toLongLong();
        const auto semestre = [&](qlonglong mrs, const QVariant& note, int code) {
            db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs}, {"fannKey", an}, {"imrsemSession1", note},
                                                      {"imrsemObtention", note.isValid() ? "P" : ""}, {"imrsemEtat", 1},
                                                      {"imrsemDispense", code}});
        };
        // An invalid mark skips the row altogether, which is different from a registration whose
        // mark is empty.
        if (note1.isValid())
            semestre(mrs1, note1, 0);
        semestre(mrs2, note2, dispense);
    }

    // The application with that spreadsheet preference and those resource folders, the computing
    // licence's first level chosen, its jury grid loaded on the second semester block.
    void charger(int tableur = 2, const QStringList& ressources = {})
    {
        grille.reset();
        app.reset();
        // The preference is written before the new application is built, so each call of charger()
        // starts with the spreadsheet type it was given.
        db->exec(QStringLiteral("UPDATE %1 SET DPRF_TABLEUR = ?").arg(db->tableFor("VrelDroitPreference")), {tableur});
        auto env = testing_support::testEnvironment(dir.path(), db.get());
        env.temporaryFolder = temp.path();
        // An empty list keeps the test environment's own folders, where SetUp put the empty
        // templates.
        if (!ressources.isEmpty())
            env.resourceFolders = ressources;
        app = std::make_unique<Superviseur>(env);
        ASSERT_TRUE(app->openAdaptor());
        choisir(1);
        grille = std::make_unique<ODPVMatrice>();
        grille->load();
        grille->loadNotifications();
        grille->initialiserConstantes(int(mrs2), int(general), "Parcours general");
        ASSERT_EQ(grille->myLevel, 1);
        ASSERT_TRUE(grille->validerEtape0());
        // The remaining steps run in order through member pointers, once step 0 has succeeded.
        // They fill the grid that the row count below checks.
        for (auto etape : {&ODPVMatrice::validerEtape1, &ODPVMatrice::validerEtape2, &ODPVMatrice::validerEtape3, &ODPVMatrice::validerEtape4,
                           &ODPVMatrice::validerEtape5, &ODPVMatrice::validerEtape6, &ODPVMatrice::validerEtape7})
            (grille.get()->*etape)();
        ASSERT_EQ(grille->ligneMatrix()->numberOfRows(), 3);
        // The diploma results as the jury's computations leave them.
        diplome(0, "RC", "13.25", true);
        diplome(1, "RP", "10.5", false);
        diplome(2, "Aj", "8", false);
    }
    // Writes one row's result straight into the grid: mention, average, then whether the title is
    // obtained. The average has a decimal point here and is expected with a comma in the file,
    // 13.25 becoming 13,25.
    void diplome(int r, const char* mention, const char* moyenne, bool titre)
    {
        grille->diplomeMatrix()->cellAt(r, 0).setText(mention);
        grille->diplomeMatrix()->cellAt(r, 1).setText(moyenne);
        grille->titreMatrix()->cellAt(r, 0).setState(titre ? 1 : 0);
    }
    // The grid's export button on that layout; the bytes of the file it opened last.
    QByteArray exporter(int format)
    {
        QComboBox* p = grille->popUp("choixExportPUB");
        EXPECT_TRUE(p->isEnabled());
        // The layout is found by its item data and not by its position, so the order of the
        // pop-up's entries does not matter.
        p->setCurrentIndex(p->findData(format));
        QPushButton* b = grille->bouton("choixExportButton");
        EXPECT_TRUE(b->isEnabled());
        const qsizetype avant = workspace.opened().size();
        b->click();
        // Nothing new was opened, so the export was refused or failed. Returning here avoids
        // reading the file of an earlier export as if it were this one's.
        if (workspace.opened().size() == avant)
            return {};
        QFile f(workspace.opened().last());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Fields written "a|b|c" for the tabs, as Latin-1 bytes.
    static QByteArray latin1(const char* texte) { return QString::fromUtf8(texte).replace(QLatin1Char('|'), QLatin1Char('\t')).toLatin1(); }
};

} // namespace

// Compares whole files byte by byte for the two layouts, with and without a title level, so
// separators, empty fields and the final blank lines all count.
TEST_F(ODPVExportationTest, LesDeuxDispositionsSeRelisentEnLatin1AvecEtSansTitre)
{
    // Layout 0 drops the purple row but keeps the grid's numbering, hence 1 then 3. Layout 1 keeps
    // all three rows and adds the average and the semesters. Without a title the "Resultat Titre"
    // column disappears and the later ones move one place left. CARON shows why there are two
    // results: the level is obtained with RP, but the title is not.
    const struct {
        bool titre;
        int format;
        const char* texte;
    } cas[] = {
        {true, 0,
         "2025_L1_LINF_Informatique_generale||Resultat Titre|Resultat|L1\nPromotion||||\n\n"
         "1 - 42001 - ANDRÉ Zoé||Obtient|Obtient|RC\n"
         "3 - 42003 - DUMAS Jean||Ajourne(e)||\n\n\n"},
        {true, 1,
         "2025_L1_LINF_Informatique_generale||Resultat Titre|Resultat|L1|Moyenne||S 1|S 2\nPromotion||||||||\n\n"
         "1 - 42001 - ANDRÉ Zoé||Obtient|Obtient|RC|13,25||12,5|14\n"
         "2 - 42002 - CARON Jean||Ajourne(e)|Obtient|RP|10,5||11|10\n"
         "3 - 42003 - DUMAS Jean||Ajourne(e)|||8||X|8\n\n\n"},
        {false, 0,
         "2025_L1_LINF_Informatique_generale||Resultat|L1\nPromotion|||\n\n"
         "1 - 42001 - ANDRÉ Zoé||Obtient|RC\n"
         "3 - 42003 - DUMAS Jean|||\n\n\n"},
        {false, 1,
         "2025_L1_LINF_Informatique_generale||Resultat|L1|Moyenne||S 1|S 2\nPromotion|||||||\n\n"
         "1 - 42001 - ANDRÉ Zoé||Obtient|RC|13,25||12,5|14\n"
         "2 - 42002 - CARON Jean||Obtient|RP|10,5||11|10\n"
         "3 - 42003 - DUMAS Jean||||8||X|8\n\n\n"},
    };
    // The title row is added or removed before charger(), because the grid works out estDiplomant
    // while loading.
    for (const bool titre : {true, false}) {
        if (titre)
            db->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitLibelle", "Titre"}});
        else
            db->exec(QStringLiteral("DELETE FROM %1").arg(db->tableFor("VrelFormationTitre")));
        charger();
        ASSERT_EQ(grille->estDiplomant, titre);
        // Without a purple row in the grid, the missing line of layout 0 would prove nothing.
        ASSERT_EQ(grille->ligneMatrix()->cellAt(1, 0).background(), ODPVMatrice::fondViolet());
        for (const auto& c : cas) {
            if (c.titre != titre)
                continue;
            SCOPED_TRACE(testing::Message() << c.format << (titre ? " titre" : " sans titre"));
            const qsizetype avant = workspace.opened().size();
            EXPECT_EQ(exporter(c.format), latin1(c.texte)) << "the purple row is left out of the display only";
            ASSERT_EQ(workspace.opened().size(), avant + 2);
            // Layouts count from 0 and templates from 1, so layout 0 opens Feuille_Titre_1.txt.
            EXPECT_EQ(workspace.opened()[avant], QStringLiteral("%1/Feuille_Titre_%2.txt").arg(dir.path()).arg(c.format + 1))
                << "the template opens before the file";
            const QFileInfo fichier(workspace.opened().last());
            EXPECT_EQ(fichier.absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
            EXPECT_TRUE(fichier.fileName().startsWith("Diplome_2025_L1_LINF_Informatique_generale_")) << fichier.fileName().toStdString();
            EXPECT_EQ(fichier.suffix(), "txt");
        }
        // Nothing of the grid was changed by the exports.
        EXPECT_EQ(grille->diplomeMatrix()->cellAt(0, 1).text(), "13.25");
        // The comma belongs to the file only: the grid must still hold "12.5" after the export
        // wrote "12,5".
        EXPECT_EQ(grille->choixMatrix()->cellAt(0, 0).text(), "12.5");
    }
}

// The preference decides both suffixes, that of the template opened first and that of the exported
// file.
TEST_F(ODPVExportationTest, LaPreference1DonneLeTypeOds)
{
    charger(1);
    ASSERT_FALSE(exporter(1).isEmpty());
    ASSERT_EQ(workspace.opened().size(), 2);
    EXPECT_EQ(workspace.opened().first(), dir.path() + "/Feuille_Titre_2.ods");
    EXPECT_EQ(QFileInfo(workspace.opened().last()).suffix(), "ods");
}

TEST_F(ODPVExportationTest, SansLeDroitRienNEstEcrit)
{
    charger();
    // Removed once the grid is loaded, so it is the export that checks the right. The button stays
    // enabled, as exporter() verifies, and the refusal comes on the click.
    retirerDroit("ddipBilan");
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    EXPECT_TRUE(exporter(0).isEmpty());
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(workspace.opened().isEmpty());
}

// Both texts go into the file name. Each slash must become an underscore, so "../../LIC" gives
// ".._.._LIC": the dots remain but no longer form a path step, and the file stays directly in the
// temporary folder.
TEST_F(ODPVExportationTest, LesTextesDuDiplomeNeMenentPasHorsDuDossierTemporaire)
{
    charger();
    const orm::RecordPtr diplome = app->diplomeReference()->valueForKeyPath("toVrelFormationDiplome").value<orm::RecordPtr>();
    // Changes the loaded record in memory, not the database, so the export has to read its texts
    // when the button is clicked.
    diplome->takeValueForKey(QStringLiteral("../../LIC"), "fdipAbreviation");
    const orm::RecordPtr specialite = app->diplomeReference()->valueForKeyPath("toVrelFormationSpecialisation").value<orm::RecordPtr>();
    specialite->takeValueForKey(QStringLiteral("Info/.."), "fspnLibelle");
    const QByteArray octets = exporter(0);
    ASSERT_EQ(workspace.opened().size(), 2);
    const QFileInfo fichier(workspace.opened().last());
    EXPECT_EQ(fichier.absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_TRUE(fichier.fileName().startsWith("Diplome_2025_L1_.._.._LIC_Info_.._")) << fichier.fileName().toStdString();
    EXPECT_TRUE(octets.startsWith("2025_L1_../../LIC_Info/..\t")) << "the file's first line keeps the texts as they are";
}

TEST_F(ODPVExportationTest, UnFichierQuiNePeutEtreEcritEstSignaleEtRienNeSOuvre)
{
    charger();
    // With its folder gone, the file cannot be created, whatever rights the test runs with.
    ASSERT_TRUE(QDir(temp.path()).removeRecursively());
    alerts.expect("ERREUR", QString::fromUtf8("Problème lors de l'écriture du fichier."));
    EXPECT_TRUE(grille->toODPVExportation()->exporterMatricesAvecFormat(1).isEmpty());
    // The template normally opens before the file, so an empty list shows that the writing is
    // attempted before either is opened.
    EXPECT_TRUE(workspace.opened().isEmpty()) << "neither the template nor a file that is not there";
}

// Runs the three spreadsheet types against both layouts with the program's own templates, so a
// change to the export's columns that is not made in the text templates fails here.
TEST_F(ODPVExportationTest, LesModelesLivresSOuvrentDepuisUneCopieEtNommentLesColonnesDeLExport)
{
    db->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitLibelle", "Titre"}});
    const struct {
        int tableur;
        const char* type;
    } types[] = {{0, "xls"}, {1, "ods"}, {2, "txt"}};
    for (const auto& t : types) {
        // Replaces the test's folders with the built-in one, so the empty templates from SetUp
        // cannot be picked up instead.
        charger(t.tableur, {QStringLiteral(":/resources")});
        for (int format : {0, 1}) {
            SCOPED_TRACE(testing::Message() << t.type << " " << format);
            const qsizetype avant = workspace.opened().size();
            const QByteArray octets = exporter(format);
            ASSERT_EQ(workspace.opened().size(), avant + 2);
            // The desktop cannot open a file built into the program: it gets a copy.
            const QString nom = QStringLiteral("Feuille_Titre_%1").arg(format + 1);
            const QFileInfo copie(workspace.opened()[avant]);
            EXPECT_EQ(copie.absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
            EXPECT_TRUE(copie.fileName().startsWith(nom + "_")) << copie.fileName().toStdString();
            EXPECT_EQ(copie.suffix(), QLatin1String(t.type));
            QFile livre(QStringLiteral(":/resources/templates/%1.%2").arg(nom, QLatin1String(t.type))), lu(copie.filePath());
            ASSERT_TRUE(livre.open(QIODevice::ReadOnly));
            ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
            const QByteArray modele = livre.readAll();
            EXPECT_EQ(lu.readAll(), modele);
            // The column check splits the template on tabs and line ends, which works for the text
            // type only. For xls and ods the test stops at the identical copy.
            if (QLatin1String(t.type) != QLatin1String("txt"))
                continue;
            // Its first row names the export's columns of a title level where the export titles them.
            const QStringList colonnes = QString::fromLatin1(modele).section('\n', 0, 0).split('\t');
            const QStringList entete = QString::fromLatin1(octets).section('\n', 0, 0).split('\t');
            const QStringList etudiant = QString::fromLatin1(octets).section('\n', 3, 3).split('\t');
            // In layout 1 a student has 9 fields and the template 11 columns; in layout 0 both
            // have 5.
            EXPECT_EQ(colonnes.size(), etudiant.size() + (format == 1 ? 2 : 0)) << "\"...\" and \"S 2L\" stand for the semesters past S 2";
            // Starts at 2 because the first two fields are the diploma's name and an empty column.
            // "L1" is skipped since it is the level of this particular grid, which a general
            // template does not name.
            for (int i = 2; i < entete.size(); ++i)
                if (entete[i] != QLatin1String("L1"))
                    EXPECT_EQ(colonnes.value(i), entete[i]) << i;
        }
    }
}
