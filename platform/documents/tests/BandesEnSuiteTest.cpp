// Bands in sequence before and after the rows: each grows with its wrapped text and goes to the
// next page when it does not fit, so that long texts are never cut or drawn over one another.
#include "documents/ReportRenderer.h"

#include "ExternalTools.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace documents;

namespace {

// A page of 200 points of room; each band a title and a wrapped text.
const char* const modele = R"({
  "page": {"size": [300, 240], "margins": [20, 10, 20, 10]},
  "font": {"family": "Helvetica", "size": 8},
  "title": {"height": 20, "elements": [{"type": "text", "x": 0, "y": 0, "width": 200, "height": 14, "text": "TITRE"}]},
  "intro": [
    {"height": 20, "elements": [{"type": "text", "x": 0, "y": 0, "width": 200, "height": 10, "text": "PREMIER"},
                                {"type": "field", "x": 0, "y": 10, "width": 280, "height": 10, "key": "long", "wrap": true}]},
    {"height": 20, "elements": [{"type": "text", "x": 0, "y": 0, "width": 200, "height": 10, "text": "SECOND"},
                                {"type": "field", "x": 0, "y": 10, "width": 280, "height": 10, "key": "long", "wrap": true}]}],
  "detail": {"height": 12, "elements": [{"type": "field", "x": 0, "y": 0, "width": 200, "height": 12, "key": "nom"}]},
  "closing": [
    {"height": 20, "elements": [{"type": "text", "x": 0, "y": 0, "width": 200, "height": 10, "text": "DERNIER"},
                                {"type": "field", "x": 0, "y": 10, "width": 280, "height": 10, "key": "long", "wrap": true}]}]
})";

TEST(BandesEnSuite, EachBandGrowsWithItsTextAndGoesToTheNextPageWhenItDoesNotFit)
{
    QString erreur;
    const auto t = ReportTemplate::parse(modele, &erreur);
    ASSERT_TRUE(t) << erreur.toStdString();
    ASSERT_EQ(t->intro.size(), 2);
    ASSERT_EQ(t->closing.size(), 1);
    // About 17 lines: more than half a page each.
    const QString longTexte = QStringLiteral("mot ").repeated(300);
    const MapRows lignes({{{"nom", "Ligne A"}, {"long", longTexte}}, {{"nom", "Ligne B"}, {"long", longTexte}}});
    const ReportOutput court = renderReport(*t, MapRows({{{"nom", "Ligne A"}, {"long", "bref"}}}), {}, ReportFormat::Pdf);
    ASSERT_TRUE(court.ok());
    EXPECT_EQ(court.pages, 1) << "short bands share a page";
    const ReportOutput out = renderReport(*t, lignes, {}, ReportFormat::Pdf);
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(out.pages, 3) << "one long band per page";
    if (!doctest_tools::has("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("suite.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out.data);
    f.close();
    const QStringList pages = doctest_tools::pdfText(pdf).split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains("TITRE") && pages[0].contains("PREMIER") && !pages[0].contains("SECOND"));
    EXPECT_TRUE(pages[1].contains("SECOND") && pages[1].contains("Ligne B"));
    EXPECT_TRUE(pages[2].contains("DERNIER"));
    EXPECT_EQ(pages.join(QString()).count("mot"), 3 * 300) << "no text cut";
}

// A band that prints nothing for its row opens no page: the last page never holds the page footer
// alone. A band with something to print still goes to the next page.
TEST(BandesEnSuite, ABandThatPrintsNothingOpensNoPage)
{
    const char* const pleine = R"({
      "page": {"size": [300, 240], "margins": [20, 10, 20, 10]},
      "font": {"family": "Helvetica", "size": 8},
      "intro": [{"height": 180, "elements": [{"type": "text", "x": 0, "y": 0, "width": 200, "height": 10, "text": "RUBRIQUE"}]}],
      "closing": [{"height": 20, "elements": [{"type": "field", "x": 0, "y": 0, "width": 280, "height": 10, "key": "texte", "wrap": true},
                                              {"type": "value", "x": 0, "y": 10, "width": 280, "height": 10, "name": "signature"}]}],
      "summary": {"height": 20, "elements": [{"type": "field", "x": 0, "y": 0, "width": 200, "height": 10, "key": "total"}]},
      "pageFooter": {"height": 10, "elements": [{"type": "text", "x": 0, "y": 0, "width": 200, "height": 10, "text": "Page {page} / {pages}"}]}
    })";
    QString erreur;
    const auto t = ReportTemplate::parse(pleine, &erreur);
    ASSERT_TRUE(t) << erreur.toStdString();
    struct Cas {
        const char* texte;
        const char* signature;
        const char* total;
        int pages;
    };
    const Cas cas[] = {
        {"", "", "", 1},
        {"texte", "", "", 2},
        {"", "Jean Durand", "", 2},
        {"", "", "12", 2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1|%2|%3").arg(c.texte, c.signature, c.total).toStdString());
        const ReportOutput out = renderReport(*t, MapRows({{{"texte", c.texte}, {"total", c.total}}}), {{"signature", c.signature}}, ReportFormat::Pdf);
        ASSERT_TRUE(out.ok()) << out.error.toStdString();
        EXPECT_EQ(out.pages, c.pages);
    }
}

} // namespace
