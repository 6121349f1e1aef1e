// Groups that stand as documents of their own: each on its own pages, closed by its footer,
// numbering its own pages; and templates that do not ask for it laid out as they always were.
#include "documents/ReportRenderer.h"

#include "ExternalTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

using namespace documents;

namespace {

// A small page, so that a few rows fill it.
const char* const listeSansDrapeau = R"({
  "page": {"size": [300, 220], "margins": [10, 10, 10, 10]},
  "font": {"family": "Helvetica", "size": 8},
  "title": {"height": 30, "elements": [
    {"type": "text", "x": 0, "y": 0, "width": 200, "height": 14, "text": "Liste des inscrits", "font": {"size": 12, "bold": true}},
    {"type": "value", "x": 0, "y": 16, "width": 200, "height": 12, "name": "lAnnee"}]},
  "pageHeader": {"height": 14, "elements": [
    {"type": "text", "x": 0, "y": 1, "width": 100, "height": 12, "text": "Nom"},
    {"type": "text", "x": 200, "y": 1, "width": 80, "height": 12, "text": "Note", "align": "right"}]},
  "group": {"key": "groupe", "header": {"height": 16, "elements": [
    {"type": "text", "x": 0, "y": 2, "width": 50, "height": 12, "text": "Groupe"},
    {"type": "field", "x": 50, "y": 2, "width": 100, "height": 12, "key": "groupe", "font": {"bold": true}}]}},
  "detail": {"height": 14, "elements": [
    {"type": "field", "x": 0, "y": 1, "width": 190, "height": 12, "key": "nom"},
    {"type": "field", "x": 200, "y": 1, "width": 80, "height": 12, "key": "note", "number": 2, "align": "right"}]},
  "summary": {"height": 20, "elements": [
    {"type": "text", "x": 0, "y": 4, "width": 200, "height": 12, "text": "Fin de la liste"}]},
  "pageFooter": {"height": 14, "elements": [
    {"type": "text", "x": 0, "y": 2, "width": 280, "height": 10, "text": "Page {page} / {pages}", "align": "right"}]}
})";

// Groups A, B and C of 4, 12 and 3 rows.
QList<QVariantMap> inscrits(const QList<int>& tailles = {4, 12, 3})
{
    QList<QVariantMap> rows;
    for (int g = 0; g < tailles.size(); ++g)
        for (int i = 1; i <= tailles[g]; ++i)
            rows << QVariantMap{{"groupe", QString(QChar('A' + g))},
                                {"nom", QStringLiteral("Etudiant %1%2").arg(QChar('A' + g)).arg(i)},
                                {"note", 10 + i * 0.25}};
    return rows;
}

// The same list where each group stands alone: its own pages, its footer, its page numbers.
QByteArray listeParGroupe()
{
    QJsonObject o = QJsonDocument::fromJson(listeSansDrapeau).object();
    // toObject() gives a copy, so edits to group do not reach o until it is inserted again further
    // down.
    QJsonObject group = o.value("group").toObject();
    group.insert("newPage", true);
    group.insert("footer", QJsonObject{{"height", 30}, {"elements", QJsonArray{
        QJsonObject{{"type", "text"}, {"x", 0}, {"y", 4}, {"width", 80}, {"height", 12}, {"text", "Signature du groupe"}},
        QJsonObject{{"type", "field"}, {"x", 90}, {"y", 4}, {"width", 40}, {"height", 12}, {"key", "groupe"}}}}});
    o.insert("group", group);
    // Inserting under an existing key replaces the plain list's footer. The two texts count
    // differently: on the second of three sheets, where group B takes one page, they read Feuille
    // 2 sur 3 and Page 1 / 1.
    o.insert("pageFooter", QJsonObject{{"height", 14}, {"elements", QJsonArray{
        QJsonObject{{"type", "text"}, {"x", 0}, {"y", 2}, {"width", 120}, {"height", 10}, {"text", "Feuille {page} sur {pages}"}},
        QJsonObject{{"type", "text"}, {"x", 160}, {"y", 2}, {"width", 120}, {"height", 10}, {"text", "Page {groupPage} / {groupPages}"}, {"align", "right"}}}}});
    return QJsonDocument(o).toJson();
}

// The folder comes from the source path the compiler saw, so the tests need the source tree at run
// time; a relative path would be resolved against the working directory.
QDir testFolder() { return QFileInfo(QStringLiteral(__FILE__)).absoluteDir(); }
QString templatesFolder() { return testFolder().filePath(QStringLiteral("../../../resources/templates")); }

// A reference layout kept beside the tests.
QString expected(const QString& name)
{
    QFile f(testFolder().filePath(QStringLiteral("expected/%1.txt").arg(name)));
    // ASSERT_TRUE cannot be used in a function that returns a value, so a file that does not open
    // is recorded as a failure and the function goes on to return a lone newline.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    // placedWords() starts each line with a newline, the first one included, and ends without one;
    // the trim and the newline put in front give the reference the same shape.
    return QStringLiteral("\n") + QString::fromUtf8(f.readAll()).trimmed();
}

ReportTemplate parsed(const QByteArray& json)
{
    QString why;
    auto t = ReportTemplate::parse(json, &why);
    EXPECT_TRUE(t.has_value()) << why.toStdString();
    return t.value_or(ReportTemplate{});
}

// Writes rendered PDFs to a temporary folder and reads them back through outside tools, so the
// tests judge the pages a reader would get. Each test has a new fixture, hence its own folder and
// file numbers from 1.
class GroupPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!doctest_tools::has("pdftotext"))
            GTEST_SKIP() << "pdftotext is not installed";
    }
    QString write(const ReportOutput& out)
    {
        EXPECT_TRUE(out.ok()) << out.error.toStdString();
        const QString path = dir.filePath(QStringLiteral("groupes%1.pdf").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The data reaches the disk when f closes at the end of this function, before the caller
        // hands the path to pdftotext.
        f.write(out.data);
        return path;
    }
    // The text of each page as pdftotext lays it out.
    QStringList layoutPages(const QString& path)
    {
        // -layout keeps columns apart with runs of spaces whose length depends on positions, which
        // is why the tests match \s+ between a label and its value.
        QString text = QString::fromUtf8(doctest_tools::run("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"}).out);
        // pdftotext ends each page with a form feed, the last one too, so three pages split into
        // four pieces and the blank last piece has to go.
        QStringList pages = text.split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    // Every word with where it stands, one line per line of text: "page y: x word x word...".
    // Positions are rounded to a tenth of a point, which is finer than any layout change.
    QString placedWords(const QString& path)
    {
        const QString html = QString::fromUtf8(doctest_tools::run("pdftotext", {"-bbox", "-enc", "UTF-8", path, "-"}).out);
        // One pattern finds both page starts and words, so a single pass meets them in document
        // order and page belongs to the words that follow. Groups 1 to 3 are filled for words
        // only.
        static const QRegularExpression pageRe(QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        QString out;
        int page = 0;
        QString lastY;
        for (auto it = pageRe.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(0).startsWith(QLatin1String("<page"))) {
                ++page;
                // Without this, a page whose first word stands at the same height as the last word
                // of the page before would be joined to that page's line.
                lastY.clear();
                continue;
            }
            const QString y = QString::number(m.captured(2).toDouble(), 'f', 1);
            if (y != lastY) {
                out += QStringLiteral("\n%1 %2:").arg(page).arg(y);
                lastY = y;
            }
            out += QStringLiteral(" %1 %2").arg(QString::number(m.captured(1).toDouble(), 'f', 1), m.captured(3));
        }
        return out;
    }
    int pdfPages(const QString& path)
    {
        const QString info = QString::fromUtf8(doctest_tools::run("pdfinfo", {path}).out);
        const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
        const auto m = re.match(info);
        // -1 also stands for a pdfinfo that did not run, since run() then leaves its output empty;
        // it can equal no page count.
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    QTemporaryDir dir;
    int files = 0;
};

} // namespace

// The references were read from the generator as it was before groups could stand alone.
TEST_F(GroupPages, TemplatesWithoutTheFlagsAreLaidOutAsBefore)
{
    const QString liste = write(renderReport(parsed(listeSansDrapeau), MapRows(inscrits()), {{"lAnnee", "2010 / 2011"}}, ReportFormat::Pdf));
    EXPECT_EQ(placedWords(liste), expected("ListeSansDrapeau"));

    // Values differ by row where a mix-up should show: row 3 has code INF103, semester 1 and value
    // 1.5, row 4 has INF104, semester 0 and value 2.
    auto row = [](int i) {
        return QVariantMap{{"fdscCode", "27"}, {"mecCode", QStringLiteral("INF1%1").arg(i, 2, 10, QChar('0'))},
                           {"mecLibelle", QStringLiteral("Élément %1").arg(i)}, {"mrapSemestre", i % 2},
                           {"mapLibelle", "Travaux dirigés"}, {"mapEffectif", 120}, {"mapEffectifReel", 98}, {"mapGroupes", 4},
                           {"xmecIntervenants", "Dupont"},
                           {"toVrelMaquetteAp", QVariantMap{{"mhcoCode", "TD"}, {"mhmoCode", "P"}, {"mapValeur", i * 0.5},
                                                            {"mapSeuil", 30}, {"mapGroupePrevu", 3}}},
                           {"toVrelMaquetteRepartitionAp", QVariantMap{{"mrapMutualisation", "Mineure"}}}};
    };
    QList<QVariantMap> rows;
    for (int i = 1; i <= 40; ++i)
        rows << row(i);
    QString why;
    const auto ec = ReportTemplate::load(QDir(templatesFolder()).filePath("OMaquetteEc.rpt"), &why);
    ASSERT_TRUE(ec) << why.toStdString();
    const QString charges = write(renderReport(*ec, MapRows(rows), {{"laDate", "30/06/2010"}, {"lAnnee", "2010"}}, ReportFormat::Pdf));
    EXPECT_EQ(placedWords(charges), expected("OMaquetteEc"));
}

TEST_F(GroupPages, EachGroupStartsItsOwnPagesClosedByItsFooterAndNumbersThem)
{
    // With 4, 2 and 3 rows each group fits one page: a group's first page leaves 200 - 30 (title)
    // - 14 (column heads) - 16 (group header) - 14 (page footer) = 126 units, and group A with its
    // footer takes 4 * 14 + 30 = 86.
    const ReportOutput out = renderReport(parsed(listeParGroupe()), MapRows(inscrits({4, 2, 3})), {{"lAnnee", "2010 / 2011"}}, ReportFormat::Pdf);
    const QString path = write(out);
    EXPECT_EQ(out.pages, 3);
    EXPECT_EQ(pdfPages(path), 3);
    const QStringList pages = layoutPages(path);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // other is the next group, wrapping round: on C's page i is 2, and (2 + 1) % 3 = 0 gives
        // A.
        const QString g(QChar('A' + i)), other(QChar('A' + (i + 1) % 3));
        const QString& text = pages[i];
        EXPECT_TRUE(text.contains("Liste des inscrits")) << "the title opens each group: page " << i + 1;
        // The match is case-sensitive, so the capital in Groupe finds the group header and not the
        // footer's Signature du groupe.
        EXPECT_TRUE(text.contains(QRegularExpression("Groupe\\s+" + g))) << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression("Groupe\\s+" + other))) << "one group per page\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression("Signature du groupe\\s+" + g))) << text.toStdString();
        EXPECT_EQ(text.count("Signature du groupe"), 1);
        EXPECT_TRUE(text.contains("Page 1 / 1")) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Feuille %1 sur 3").arg(i + 1))) << "the document's own numbers stay";
        EXPECT_EQ(text.contains("Fin de la liste"), i == 2) << "the summary once, after the last group";
        // The footer follows the group's last row.
        EXPECT_LT(text.indexOf(QStringLiteral("Etudiant %1%2").arg(g).arg(i == 0 ? 4 : i == 1 ? 2 : 3)), text.indexOf("Signature du groupe"));
    }
}

TEST_F(GroupPages, ALongGroupRunsOntoMorePagesWithItsHeaderAndItsOwnCount)
{
    // B's 18 rows need two pages; its footer closes its second page only.
    const ReportOutput out = renderReport(parsed(listeParGroupe()), MapRows(inscrits({2, 18, 1})), {{"lAnnee", "2010 / 2011"}}, ReportFormat::Pdf);
    const QString path = write(out);
    // A and C take a page each and B two: its first page holds 126 / 14 = 9 rows; the second,
    // without the title, has 156 units, where the other 9 rows leave exactly the 30 its footer
    // needs.
    EXPECT_EQ(pdfPages(path), 4);
    const QStringList pages = layoutPages(path);
    ASSERT_EQ(pages.size(), 4);
    // One entry per page, in order. Page 2 has no signature because the group goes on, and page 3
    // no title because the title opens a group and is not repeated with the header.
    const struct {
        const char* groupe;
        const char* numero;
        bool titre, signature;
    } attendu[] = {{"A", "Page 1 / 1", true, true}, {"B", "Page 1 / 2", true, false}, {"B", "Page 2 / 2", false, true}, {"C", "Page 1 / 1", true, true}};
    QString tout;
    for (int i = 0; i < 4; ++i) {
        const QString& text = pages[i];
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Groupe\\s+%1").arg(attendu[i].groupe)))) << "header on page " << i + 1 << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(attendu[i].numero)) << text.toStdString();
        EXPECT_EQ(text.contains("Liste des inscrits"), attendu[i].titre) << "page " << i + 1;
        EXPECT_EQ(text.contains("Signature du groupe"), attendu[i].signature) << "page " << i + 1;
        EXPECT_TRUE(text.contains(QStringLiteral("Feuille %1 sur 4").arg(i + 1)));
        tout += text;
    }
    // Counting over the joined pages shows a row lost or printed twice at the page break. The \b
    // keeps B1 from also matching B10 to B18.
    for (int i = 1; i <= 18; ++i)
        EXPECT_EQ(tout.count(QRegularExpression(QStringLiteral("Etudiant B%1\\b").arg(i))), 1) << "row B" << i << " once";

    // 20 rows fill B's second page: its footer goes to a third, under B's header.
    const QStringList plein = layoutPages(write(renderReport(parsed(listeParGroupe()), MapRows(inscrits({1, 20})), {}, ReportFormat::Pdf)));
    // A takes one page and B three: 9 rows, then 156 / 14 = 11 rows, which makes 20 and leaves 2
    // units, too few for the 30-unit footer.
    ASSERT_EQ(plein.size(), 4);
    EXPECT_TRUE(plein[3].contains(QRegularExpression("Groupe\\s+B"))) << plein[3].toStdString();
    EXPECT_TRUE(plein[3].contains("Signature du groupe")) << plein[3].toStdString();
    EXPECT_TRUE(plein[3].contains("Page 3 / 3")) << plein[3].toStdString();
    EXPECT_FALSE(plein[3].contains("Etudiant")) << plein[3].toStdString();
    EXPECT_TRUE(plein[2].contains("Etudiant B20")) << plein[2].toStdString();
}

// Plain TEST, as parsing needs no PDF tool, so these checks run even where the fixture's tests are
// skipped.
TEST(GroupTemplate, TheFlagsAreReadAndCheckedAndRepeatingFollowsTheNewPage)
{
    QString why;
    const auto plain = ReportTemplate::parse(R"({"group": {"key": "g"}})", &why);
    ASSERT_TRUE(plain) << why.toStdString();
    EXPECT_FALSE(plain->groupNewPage);
    EXPECT_FALSE(plain->groupRepeatHeader);
    EXPECT_TRUE(plain->groupFooter.isEmpty());
    // repeatHeader is left out here, so its value has to follow newPage; in the first template,
    // without newPage, the same absence gives false.
    const auto alone = ReportTemplate::parse(R"({"group": {"key": "g", "newPage": true, "footer": {"height": 20}}})", &why);
    ASSERT_TRUE(alone) << why.toStdString();
    EXPECT_TRUE(alone->groupNewPage);
    EXPECT_TRUE(alone->groupRepeatHeader) << "a group standing alone repeats its header unless told not to";
    EXPECT_EQ(alone->groupFooter.height, 20);
    const auto noRepeat = ReportTemplate::parse(R"({"group": {"key": "g", "newPage": true, "repeatHeader": false}})", &why);
    ASSERT_TRUE(noRepeat);
    EXPECT_FALSE(noRepeat->groupRepeatHeader);
    // Values of another type are refused and not converted: "yes" and 1 both fail, with a reason
    // that says what is expected.
    for (const char* json : {R"({"group": {"key": "g", "newPage": "yes"}})", R"({"group": {"key": "g", "repeatHeader": 1}})"}) {
        EXPECT_FALSE(ReportTemplate::parse(json, &why)) << json;
        EXPECT_TRUE(why.contains("true or false")) << why.toStdString();
    }
    EXPECT_FALSE(ReportTemplate::parse(R"({"group": {"key": "g", "footer": {"height": -1}}})", &why));
    EXPECT_TRUE(why.contains("group footer")) << why.toStdString();
}

TEST_F(GroupPages, AShippedTranscriptNumbersEachStudentsPages)
{
    // The first student's 40 elements run onto a second page, under his name again.
    QList<QVariantMap> rows;
    for (const auto& [numero, nom, elements] : {std::tuple{33001, "ARNAUD", 40}, std::tuple{33002, "BERNARD", 3}})
        for (int i = 1; i <= elements; ++i)
            rows << QVariantMap{{"etudNumero", numero}, {"adrNom", nom}, {"adrPrenom", "Jean"}, {"mueCode", "UE1"},
                                {"mecCode", QStringLiteral("EC%1").arg(i)}, {"mecLibelle", QStringLiteral("Elément %1").arg(i)},
                                {"imrecNote1", 12.5}, {"imrecBase", 20}};
    QString why;
    const auto releve = ReportTemplate::load(QDir(templatesFolder()).filePath("OBReleveEdition_A.rpt"), &why);
    ASSERT_TRUE(releve) << why.toStdString();
    const QVariantMap valeurs{{"leReleve1", "RELEVE DE NOTES ET RESULTATS"}, {"lIdentite", "Jean Durand"}, {"leTitre", "Le Président"}};
    const QString path = write(renderReport(*releve, MapRows(rows), valeurs, ReportFormat::Pdf));
    const QStringList pages = layoutPages(path);
    ASSERT_EQ(pages.size(), 3);
    // dernier is the last element expected above the signature; it is null on the first page,
    // where the group is still open and no signature is printed.
    const struct {
        const char* nom;
        const char* numero;
        bool titre, signature;
        const char* dernier;
    } attendu[] = {{"ARNAUD", "Page 1 / 2", true, false, nullptr}, {"ARNAUD", "Page 2 / 2", false, true, "EC40"}, {"BERNARD", "Page 1 / 1", true, true, "EC3"}};
    for (int i = 0; i < 3; ++i) {
        const QString& text = pages[i];
        EXPECT_TRUE(text.contains(attendu[i].nom)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Elément constitutif"))) << "the column heads on each page";
        EXPECT_TRUE(text.contains(attendu[i].numero)) << text.toStdString();
        EXPECT_EQ(text.contains("RELEVE DE NOTES ET RESULTATS"), attendu[i].titre) << "page " << i + 1;
        // The signing name is passed once, as a value of the whole document, yet it has to appear
        // at the end of each student's pages. Counting it, and not just searching for it, also
        // catches a name printed twice.
        EXPECT_EQ(text.count("Jean Durand"), attendu[i].signature ? 1 : 0) << "page " << i + 1;
        if (attendu[i].dernier)
            EXPECT_LT(text.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(attendu[i].dernier))), text.indexOf("Jean Durand"));
    }
}
