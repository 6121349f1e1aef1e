// Groups that stand as documents of their own: each on its own pages, closed by its footer,
// numbering its own pages; and templates that do not ask for it laid out as they always were.
#include "documents/ReportRenderer.h"

#include "ExternalTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

QDir testFolder() { return QFileInfo(QStringLiteral(__FILE__)).absoluteDir(); }
QString templatesFolder() { return testFolder().filePath(QStringLiteral("../../../resources/templates")); }

// A reference layout kept beside the tests.
QString expected(const QString& name)
{
    QFile f(testFolder().filePath(QStringLiteral("expected/%1.txt").arg(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return QStringLiteral("\n") + QString::fromUtf8(f.readAll()).trimmed();
}

ReportTemplate parsed(const QByteArray& json)
{
    QString why;
    auto t = ReportTemplate::parse(json, &why);
    EXPECT_TRUE(t.has_value()) << why.toStdString();
    return t.value_or(ReportTemplate{});
}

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
        f.write(out.data);
        return path;
    }
    // The text of each page as pdftotext lays it out.
    QStringList layoutPages(const QString& path)
    {
        QString text = QString::fromUtf8(doctest_tools::run("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"}).out);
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
        static const QRegularExpression pageRe(QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        QString out;
        int page = 0;
        QString lastY;
        for (auto it = pageRe.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(0).startsWith(QLatin1String("<page"))) {
                ++page;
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
