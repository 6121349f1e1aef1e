/*
 * Tests the path from a resource name to a document on the user's screen: choosing the variant of
 * a template, naming and writing the output, opening it, and telling the user when a step fails.
 * The first tests take the parts by themselves: variant order, temporary names and spreadsheet
 * text. The later ones drive Printing as a whole on temporary folders, with scripted alerts and a
 * recording workspace in place of the desktop. Those two are not passed to Printing but live
 * beside it in the fixture, and an expected alert is announced before the call that raises it.
 */
#include "documents/Printing.h"

#include "TestBackends.h"
#include "ui/RecordingWorkspace.h"
#include "ui/ScriptedAlerts.h"
#include "ui/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

using namespace documents;

namespace {

QString shippedTemplate(const QString& name)
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../../../resources/templates/%1.rpt").arg(name));
}

void touch(const QString& path, const QByteArray& data = "x")
{
    // The content is replaced if the file exists. A failed ASSERT_TRUE ends this function and not
    // the test that called it, so the caller goes on without the file.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.isValid() && temp.isValid());
        printing = std::make_unique<Printing>(ResourceSettings{{resources.path()}, "X", "FR", "fr"}, temp.path());
    }

    ui::ScriptedAlerts alerts{[](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }};
    ui::RecordingWorkspace workspace;
    QTemporaryDir resources;
    QTemporaryDir temp;
    std::unique_ptr<Printing> printing;
    const MapRows rows{{QVariantMap{{"mrecOrdre", 1}, {"toVrelMaquetteEc", QVariantMap{{"mecCode", "EC1"}}}}}};
    const QVariantMap info{{"laDate", "30/06/2010"}, {"lAnnee", "2010"}};
};

} // namespace

TEST(ResourceVariants, TriedInTheInstitutionsOrder)
{
    // The abbreviation outranks country and language: the names with X come first, from the most
    // specific to the barest, then the same series without it.
    EXPECT_EQ(resourceVariants("R", "X", "FR", "fr"), QStringList({"RX_FRfr", "RX_FR", "RX", "R_FRfr", "R_FR", "R"}));
    EXPECT_EQ(resourceVariants("R", "", "FR", "fr"), QStringList({"R_FRfr", "R_FR", "R"})) << "no abbreviation";
    EXPECT_EQ(resourceVariants("R", "X", "FR", ""), QStringList({"RX_FR", "RX", "R_FR", "R"})) << "no language";
    EXPECT_EQ(resourceVariants("R", "../X", "FR", "fr/.."), QStringList({"R_FR", "R"})) << "parts that leave the folder";

    QTemporaryDir first, second;
    const ResourceSettings settings{{first.path(), second.path()}, "X", "FR", "fr"};
    struct Case {
        QStringList inFirst, inSecond;
        QString found;
    } cases[] = {
        {{"R_FR", "R"}, {}, "R_FR"},
        {{"R", "RX"}, {}, "RX"},
        {{"R"}, {"RX_FRfr"}, "RX_FRfr"}, // a better variant in a later folder wins
        {{"R_FRfr", "R_FR"}, {"RX"}, "RX"},
        {{}, {"R"}, "R"},
        {{"RX_FRfr.tiff"}, {}, "R"}, // another type
        {{}, {}, "R"},               // none: the name itself, not found
    };
    for (const auto& c : cases) {
        // Both folders are emptied before each case, since a better variant left by an earlier
        // case would win over the ones under test.
        for (QDir d : {QDir(first.path()), QDir(second.path())})
            for (const QString& f : d.entryList(QDir::Files))
                d.remove(f);
        for (const QString& n : c.inFirst)
            touch(QDir(first.path()).filePath(n.contains('.') ? n : n + ".rpt"));
        for (const QString& n : c.inSecond)
            touch(QDir(second.path()).filePath(n + ".rpt"));
        // The variant's rank is weighed before the folder's: with R in the first folder and
        // RX_FRfr in the second, the second one is found.
        const ResourceMatch m = findResource("R", "rpt", settings);
        EXPECT_EQ(m.baseName, c.found) << c.inFirst.join(",").toStdString() << " | " << c.inSecond.join(",").toStdString();
        // baseName falls back to R when nothing is found, the same value as a real match on R, so
        // found() is needed to tell them apart. It is false in the last two cases.
        EXPECT_EQ(m.found(), !(c.inFirst.isEmpty() && c.inSecond.isEmpty()) && c.inFirst != QStringList{"RX_FRfr.tiff"});
    }
}

TEST(TemporaryFileNames, TimeStampedAndNeverTwiceTheSame)
{
    QTemporaryDir dir;
    TemporaryNames names(dir.path());
    const QDateTime when(QDate(2010, 6, 30), QTime(14, 5, 9));
    const QString first = names.timestamped("R_FR", "pdf", when);
    EXPECT_EQ(first, QDir(dir.path()).filePath("R_FR_2010-06-30_14-05-09.pdf"));
    EXPECT_FALSE(QFileInfo::exists(first)) << "naming creates no file";
    // No file exists yet, so a look at the disk alone would give the first name again; names
    // already given have to be remembered, and beyond this one object, as the next check shows.
    const QString second = names.timestamped("R_FR", "pdf", when);
    EXPECT_EQ(second, QDir(dir.path()).filePath("R_FR_2010-06-30_14-05-09-2.pdf")) << "same second, another file";
    EXPECT_EQ(TemporaryNames(dir.path()).timestamped("R_FR", "pdf", when),
              QDir(dir.path()).filePath("R_FR_2010-06-30_14-05-09-3.pdf"))
        << "names given by another object count too";
    touch(QDir(dir.path()).filePath("S_2010-06-30_14-05-09.eps"));
    EXPECT_EQ(names.timestamped("S", "eps", when), QDir(dir.path()).filePath("S_2010-06-30_14-05-09-2.eps")) << "a file left on disk";
    EXPECT_EQ(names.plain("R", "txt"), QDir(dir.path()).filePath("R.txt"));
    EXPECT_EQ(names.plain("R", "txt"), names.plain("R", "txt"));

    // folderFrom() takes the first candidate that exists and skips an empty or missing one; when
    // none is left it answers an empty string, for which timestamped() gives an empty name and not
    // a path in the working directory.
    const QString missing = dir.filePath("missing");
    EXPECT_EQ(TemporaryNames::folderFrom(dir.path(), "/"), dir.path());
    EXPECT_EQ(TemporaryNames::folderFrom("", dir.path()), dir.path());
    EXPECT_EQ(TemporaryNames::folderFrom(missing, dir.path()), dir.path());
    EXPECT_EQ(TemporaryNames::folderFrom(missing, ""), "");
    EXPECT_TRUE(TemporaryNames("").timestamped("R", "pdf").isEmpty());
}

TEST(SpreadsheetExport, Latin1ReadBackByteForByte)
{
    SpreadsheetText sheet;
    sheet.addRow({"Discipline", "EC_Libelle", "AP_Effectif_Present "});
    sheet.addRow({"27", "Élève\tà l'œuvre", "12.50"}); // a tab inside a field; œ is not Latin-1
    sheet.addRow({"€", "Nguyễn", "ÿ"});
    EXPECT_EQ(sheet.rowCount(), 3);
    // The tab inside the field has become a space, which keeps the row at three columns, and each
    // character outside Latin-1 a question mark. No \x escape here is followed directly by a hex
    // digit, which the compiler would read as part of it.
    const QByteArray expected = "Discipline\tEC_Libelle\tAP_Effectif_Present \n"
                                "27\t\xC9l\xE8ve \xE0 l'?uvre\t12.50\n"
                                "?\tNguy?n\t\xFF\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("Bilan.xls");
    ASSERT_TRUE(writeFileAtomically(path, encodeText(sheet.text(), TextEncoding::Latin1)));
    EXPECT_EQ(readAll(path), expected);
    EXPECT_EQ(encodeText(QString::fromUtf8("\xF0\x9F\x98\x80!"), TextEncoding::Latin1), "?!") << "one mark per character";
    EXPECT_EQ(encodeText("Élève", TextEncoding::Utf8), QByteArray("\xC3\x89l\xC3\xA8ve"));
}

// A name or label that a spreadsheet would run as a formula is written as text; numbers, negative
// ones included, stay numbers.
TEST(SpreadsheetExport, ACellThatWouldRunAsAFormulaIsWrittenAsText)
{
    // Leading spaces aside, a cell starting with =, +, - or @ gets an apostrophe unless the whole
    // of it reads as a number, with a point or a comma: -12,25 stays, while +33 1 23 and a lone -
    // are quoted. The same signs further on, as in a-b, change nothing.
    const struct { const char *cell, *written; } cases[] = {
        {"=HYPERLINK(\"http://x\";\"clic\")", "'=HYPERLINK(\"http://x\";\"clic\")"},
        {"+33 1 23", "'+33 1 23"},
        {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {" =1+1", "' =1+1"},
        {"-", "'-"},
        {"-1", "-1"}, {"-0.5", "-0.5"}, {"-12,25", "-12,25"}, {"+5", "+5"}, {"1e3", "1e3"},
        {"DUPONT", "DUPONT"}, {"'=déjà texte", "'=déjà texte"}, {"", ""}, {"12,5", "12,5"}, {"a-b", "a-b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpreadsheetText::cell(QString::fromUtf8(c.cell)), QString::fromUtf8(c.written)) << c.cell;
        SpreadsheetText sheet(QLatin1Char(';'));
        sheet.addRow({"1", QString::fromUtf8(c.cell)});
        EXPECT_EQ(sheet.text(), "1;" + QString::fromUtf8(c.written).replace(';', ' ') + "\n") << c.cell;
    }
    // safeText() treats text already laid out in rows, cell by cell, and leaves separators and
    // line ends in place. A second pass adds nothing, since a quoted cell starts with an
    // apostrophe.
    EXPECT_EQ(SpreadsheetText::safeText("=A1\t-1\t@x\n+1\t=B2\n"), "'=A1\t-1\t'@x\n+1\t'=B2\n");
    EXPECT_EQ(SpreadsheetText::safeText(SpreadsheetText::safeText("=A1|x\n", '|'), '|'), "'=A1|x\n") << "once is enough";
}

TEST_F(PrintingTest, PrintsTheVariantToATemporaryFileAndOpensIt)
{
    ASSERT_TRUE(QFile::copy(shippedTemplate("OMaquetteUe"), QDir(resources.path()).filePath("OMaquetteUe_FR.rpt")));
    touch(QDir(resources.path()).filePath("OMaquetteUe.rpt"), "not even JSON"); // a less fitting variant
    const QString first = printing->printPDF("OMaquetteUe", rows, info);
    const QString second = printing->printPDF("OMaquetteUe", rows, info);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("OMaquetteUe_FR_")) << first.toStdString();
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_TRUE(readAll(first).startsWith("%PDF"));
    // Two prints of one document may fall in the same second; each must have a file of its own, or
    // the second would replace the one already open.
    EXPECT_NE(first, second);
    EXPECT_EQ(workspace.opened(), QStringList({first, second}));
    EXPECT_EQ(printing->trouverFichier("OMaquetteUe", "rpt"), "OMaquetteUe_FR");
    EXPECT_EQ(printing->trouverFichier("OMaquetteUe", "rpt", "BE", "fr"), "OMaquetteUe");

    const QString eps = printing->printEPS("OMaquetteUe", rows, info);
    EXPECT_TRUE(eps.endsWith(".eps"));
    EXPECT_TRUE(readAll(eps).startsWith("%!PS-Adobe-3.0"));
}

TEST_F(PrintingTest, FailuresAreToldInAnAlert)
{
    touch(QDir(resources.path()).filePath("Casse.rpt"), "{\"detail\": 3}");
    ASSERT_TRUE(QFile::copy(shippedTemplate("OMaquetteEc"), QDir(resources.path()).filePath("OMaquetteEc.rpt")));

    alerts.expect("ERREUR", QString::fromUtf8("Le modèle d'impression Absent est introuvable."));
    EXPECT_TRUE(printing->printPDF("Absent", rows, info).isEmpty());

    alerts.expect("ERREUR");
    EXPECT_TRUE(printing->printPDF("Casse", rows, info).isEmpty());
    EXPECT_TRUE(alerts.seen().last().message.contains("Casse n'est pas valide")) << alerts.seen().last().message.toStdString();
    EXPECT_TRUE(workspace.opened().isEmpty());

    // From here the workspace answers that nothing could be opened. That gives a warning and not
    // an error, because the file exists: its path is still returned and also told to the user.
    workspace.setAnswer(false);
    alerts.expect("ATTENTION");
    const QString unopened = printing->printPDF("OMaquetteEc", rows, info);
    EXPECT_TRUE(QFileInfo::exists(unopened)) << "written even though no viewer started";
    EXPECT_EQ(alerts.seen().last().message, QStringLiteral("Aucune application n'a pu ouvrir le fichier.\nIl se trouve ici :\n%1").arg(unopened));

    // The folder does not exist, so it is the writing that fails. The template is found without
    // abbreviation, country or language, as it was copied under its bare name.
    Printing unwritable(ResourceSettings{{resources.path()}, "", "", ""}, temp.filePath("gone"));
    alerts.expect("ERREUR", QString::fromUtf8("Problème lors de l'écriture du fichier."));
    EXPECT_TRUE(unwritable.printPDF("OMaquetteEc", rows, info).isEmpty());

    Printing nowhere(ResourceSettings{{resources.path()}, "", "", ""}, QString());
    bool quit = false;
    nowhere.setNoFolderHandler([&] { quit = true; });
    alerts.expect("ERREUR", "Pas de TEMP ou HOME directory, probleme grave, on quitte l'application !");
    EXPECT_TRUE(nowhere.creerFichierTemporaire("R", "pdf").isEmpty());
    EXPECT_TRUE(quit);
}

TEST_F(PrintingTest, SpreadsheetTemplateOpensBeforeItsData)
{
    touch(QDir(resources.path()).filePath("Feuille_Bilan_1X.ods"));
    const QString data = printing->ecrireFichierTemporaire("Bilan_L3_S1", "txt", QString::fromUtf8("Nom\tNote\nÉlodie\t12,5\n"));
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(readAll(data), QByteArray("Nom\tNote\n\xC9lodie\t12,5\n"));
    EXPECT_TRUE(printing->exporterElementsDeFichier(data, "Feuille_Bilan_1", "ods"));
    EXPECT_EQ(workspace.opened(), QStringList({QDir(resources.path()).filePath("Feuille_Bilan_1X.ods"), data}));

    alerts.expect("ERREUR", "Le modèle de tableur Feuille_Titre_1 est introuvable.");
    EXPECT_FALSE(printing->exporterElementsDeFichier(data, "Feuille_Titre_1", "xls"));
    EXPECT_EQ(workspace.opened().size(), 2) << "nor the data without its layout";
}

TEST_F(PrintingTest, SavedExportGoesWhereTheUserChooses)
{
    // answer is captured by reference, so changing it later changes what the next save dialog
    // returns; an empty path stands for a cancelled one.
    QString askedFolder, askedType, answer = temp.filePath("liste");
    printing->setSavePathChooser([&](const QString& folder, const QString& type) {
        askedFolder = folder;
        askedType = type;
        return answer;
    });
    ASSERT_TRUE(printing->exporterDansTableurLesElements(QString::fromUtf8("Nom\tPrénom\n")));
    EXPECT_EQ(askedFolder, QDir::homePath());
    EXPECT_EQ(askedType, "xls");
    EXPECT_EQ(readAll(answer + ".xls"), QByteArray("Nom\tPr\xE9nom\n"));

    answer.clear(); // cancelled: nothing written, nothing said
    EXPECT_FALSE(printing->exporterElements("x"));
    EXPECT_EQ(askedType, "txt");
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files).size(), 1);
}

// The desktop's own road: xdg-open answers by its exit code whether a viewer took the file.
TEST_F(PrintingTest, ADocumentNoViewerOpensIsToldWithItsFullPath)
{
    ASSERT_TRUE(QFile::copy(shippedTemplate("OMaquetteEc"), QDir(resources.path()).filePath("OMaquetteEc.rpt")));
    // With no opener set, documents go through xdg-open, which the scripts below replace.
    ui::Workspace::setOpener(nullptr);
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString xdg = bin.filePath("xdg-open"), trace = bin.filePath("ouverts");
    const QByteArray path = qgetenv("PATH");
    // PATH is reduced to this one folder so that a real xdg-open cannot be found; the script
    // therefore keeps to shell built-ins and absolute paths.
    qputenv("PATH", bin.path().toLocal8Bit());
    // The script adds its argument to trace and ends with the line given in fin. It needs the
    // execute permission to be started as a program.
    auto script = [&](const QByteArray& fin) {
        QFile::remove(xdg);
        touch(xdg, "#!/bin/sh\necho \"$1\" >> " + trace.toLocal8Bit() + "\n" + fin + "\n");
        QFile::setPermissions(xdg, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QString message = QStringLiteral("Aucune application n'a pu ouvrir le fichier.\nIl se trouve ici :\n%1");

    // No application for the type: xdg-open's code 3.
    script("exit 3");
    alerts.expect("ATTENTION");
    const QString sansVisionneuse = printing->printPDF("OMaquetteEc", rows, info);
    ASSERT_FALSE(sansVisionneuse.isEmpty()) << "the file is still answered";
    EXPECT_TRUE(QFileInfo::exists(sansVisionneuse));
    EXPECT_EQ(alerts.seen().last().message, message.arg(QFileInfo(sansVisionneuse).absoluteFilePath()));
    EXPECT_EQ(QString::fromLocal8Bit(readAll(trace)).trimmed(), QFileInfo(sansVisionneuse).absoluteFilePath());

    // A viewer took it, at once or still running it: nothing to say.
    for (const QByteArray fin : {QByteArray("exit 0"), QByteArray("/bin/sleep 3")}) {
        script(fin);
        // exit 0 is a success known at once; with sleep 3 the viewer may still be running, which
        // must count as a success too. Neither may add an alert.
        const int vus = int(alerts.seen().size());
        EXPECT_FALSE(printing->printPDF("OMaquetteEc", rows, info).isEmpty());
        EXPECT_EQ(alerts.seen().size(), vus) << fin.constData();
    }

    // No xdg-open at all.
    QFile::remove(xdg);
    alerts.expect("ATTENTION");
    const QString sansLanceur = printing->printPDF("OMaquetteEc", rows, info);
    EXPECT_EQ(alerts.seen().last().message, message.arg(QFileInfo(sansLanceur).absoluteFilePath()));
    // The environment belongs to the whole process, so the tests that follow need the old PATH
    // back.
    qputenv("PATH", path);
}
