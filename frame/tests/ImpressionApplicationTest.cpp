/*
 * Prints one document through the started application and follows it to the file on disk. Three
 * copies of one shipped template are put in the resources folder under different names, the lookup
 * must choose one, and the print must carry that name into the temporary folder. The parameters
 * and the templates are set up before demarrer().
 */
#include "ApplicationDemarree.h"
#include "documents/RowSource.h"
#include "ui/RecordingWorkspace.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

QString shippedTemplate(const QString& name)
{
    // The path starts from __FILE__, so the source tree must still be where it was compiled.
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../../resources/templates/%1.rpt").arg(name));
}

} // namespace

// The application finds the institution's variant with the parameters read at start, and its
// printing writes into its temporary folder and asks the desktop to open the file.
TEST_F(ApplicationDemarree, PrintsTheInstitutionsVariantThroughTheApplication)
{
    parametre("VREL_UNIVERSITE_ABREVIATION", "X");
    parametre("VREL_CONSTANTE_PAYS", "FR");
    parametre("VREL_CONSTANTE_LANGUE", "fr");
    ASSERT_TRUE(QDir(ressources.path()).mkpath("templates"));
    const QString templates = ressources.filePath("templates");
    // The three copies have the same content, so the name alone shows the choice: abbreviation X
    // and country FR give OMaquetteUeX_FR, which must win over _FRfr and the plain name.
    ASSERT_TRUE(QFile::copy(shippedTemplate("OMaquetteUe"), templates + "/OMaquetteUeX_FR.rpt"));
    ASSERT_TRUE(QFile::copy(shippedTemplate("OMaquetteUe"), templates + "/OMaquetteUe_FRfr.rpt"));
    ASSERT_TRUE(QFile::copy(shippedTemplate("OMaquetteUe"), templates + "/OMaquetteUe.rpt"));
    ui::RecordingWorkspace workspace;
    auto& s = demarrer();

    EXPECT_EQ(s.localAbreviation, "X");
    EXPECT_EQ(s.trouverFichier("OMaquetteUe", "rpt"), "OMaquetteUeX_FR");
    EXPECT_EQ(s.trouverFichier("Absent", "rpt"), "Absent");

    const documents::MapRows rows{{QVariantMap{{"mrecOrdre", 1}, {"toVrelMaquetteEc", QVariantMap{{"mecCode", "ECX101"}}}}}};
    const QString pdf = s.printPDF("OMaquetteUe", rows, {{"lAnnee", "2010"}});
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(QFileInfo(pdf).absolutePath(), QFileInfo(temporaire.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith("OMaquetteUeX_FR_")) << pdf.toStdString();
    EXPECT_EQ(workspace.opened(), QStringList{pdf});
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));

    // The skip comes last, so the checks above have already run.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("ECX101"));
}
