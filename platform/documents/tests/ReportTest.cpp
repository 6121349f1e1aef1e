/*
 * Renders reports to PDF or EPS and checks the result, in part by reading the files back with
 * pdftotext, pdftoppm or ghostscript. A template comes from the shipped resources or from JSON
 * written in the test, and renderReport joins it with rows and a map of named values. The rows are
 * either records fetched from a small SQLite database that the fixture fills, or plain maps. The
 * output is tested for errors first, then written to a temporary folder where the outside tool can
 * open it. A missing tool skips the checks that need it. Two tests stop short of rendering and
 * look only at refused templates and at formatted values.
 */
#include "documents/Code128.h"
#include "documents/ReportRenderer.h"

#include "ExternalTools.h"
#include "TestBackends.h"
#include "access/EditingContext.h"
#include "access/SortOrdering.h"
#include "foundation/Value.h"

#include <QBuffer>
#include <QDate>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace documents;

namespace {

// The path starts from this source file, three folders up and then down into resources/templates,
// so the tests need the source tree at run time. If the compiler was given a relative path,
// absoluteDir resolves it against the working directory.
QString templatesFolder()
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../../../resources/templates"));
}

// A template that does not load is recorded as a failure with its reason, but the test goes on
// with an empty template. EXPECT is used because an ASSERT cannot return from a function that
// gives back a value.
ReportTemplate shippedTemplate(const QString& name)
{
    QString why;
    auto t = ReportTemplate::load(QDir(templatesFolder()).filePath(name + QStringLiteral(".rpt")), &why);
    EXPECT_TRUE(t.has_value()) << why.toStdString();
    return t.value_or(ReportTemplate{});
}

// The curriculum entities the unit report reads, as far as it reads them.
const char* const curriculumModel = R"(
namespace vrelarite
entity VrelMaquetteUe VREL_MAQUETTE_UE
  mueKey int key
  fannKey int
  fdomCode text(10)
  mueCode text(20)
  mueLibelle text(200)
  mueHoraireEtu decimal(8,2)
  muePoints decimal(5,2)

entity VrelMaquetteEc VREL_MAQUETTE_EC
  mecKey int key
  mecCode text(20)
  mecLibelle text(200)
  mecPoints decimal(5,2)

entity VrelMaquetteRepartitionEc VREL_MAQUETTE_REPARTITION_EC
  mrecKey int key
  mueKey int
  mecKey int
  mrecOrdre int
  mrecNiveau text(10)
  mtecCode text(10)
  mrecCoefficient decimal(6,2)
  mrecNoteBase decimal(6,2)
  mrecNoteObtention decimal(6,2)
  mrecNoteElimination decimal(6,2)
  toVrelMaquetteUe -> VrelMaquetteUe mueKey=mueKey
  toVrelMaquetteEc -> VrelMaquetteEc mecKey=mecKey
)";

// Starts each test with three units and no elements: a unit reaches the report only once
// addElement has placed something in it. The test framework builds a new fixture for each test, so
// neither rows nor file numbers carry over.
class UnitReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto model = std::make_shared<orm::Model>();
        // The model is loaded before the database is made with it, because the inserts below name
        // entities and attributes rather than tables and columns.
        model->loadText(QString::fromUtf8(curriculumModel), QStringLiteral("test"));
        db = testing_support::freshDatabase(QStringLiteral("sqlite"), model);
        db->insertRow("VrelMaquetteUe", {{"mueKey", 1}, {"fannKey", 2010}, {"fdomCode", "SCI"}, {"mueCode", "UE101"},
                                         {"mueLibelle", "Mathématiques fondamentales"}, {"mueHoraireEtu", 60}, {"muePoints", 6}});
        db->insertRow("VrelMaquetteUe", {{"mueKey", 2}, {"fannKey", 2010}, {"fdomCode", "SCI"}, {"mueCode", "UE102"},
                                         {"mueLibelle", "Physique générale"}, {"mueHoraireEtu", 48}, {"muePoints", 4.5}});
        db->insertRow("VrelMaquetteUe", {{"mueKey", 3}, {"fannKey", 2010}, {"fdomCode", "STS"}, {"mueCode", "UE201"},
                                         {"mueLibelle", "Informatique"}, {"mueHoraireEtu", 30}, {"muePoints", 3}});
        // The context is given a plain pointer and does not own the database, so db must outlive
        // it.
        context = std::make_unique<orm::EditingContext>(db.get());
    }

    // Adds an element and its placement in a unit. The same number serves as the key of both rows,
    // so a test uses a given key once. The elimination mark is left null, which puts an unset
    // number among the columns read.
    void addElement(int key, const QString& code, const QString& label, int unit, int order, double coefficient)
    {
        db->insertRow("VrelMaquetteEc", {{"mecKey", key}, {"mecCode", code}, {"mecLibelle", label}, {"mecPoints", 3}});
        db->insertRow("VrelMaquetteRepartitionEc",
                      {{"mrecKey", key}, {"mueKey", unit}, {"mecKey", key}, {"mrecOrdre", order}, {"mrecNiveau", "L1"},
                       {"mtecCode", "OBL"}, {"mrecCoefficient", coefficient}, {"mrecNoteBase", 20},
                       {"mrecNoteObtention", 10}, {"mrecNoteElimination", foundation::null()}});
    }

    // Returns the placements by unit code, then by their order in the unit. This puts the rows of
    // one unit side by side, as a report grouped by unit needs them.
    QList<orm::RecordPtr> placements()
    {
        orm::FetchSpecification fetch{"VrelMaquetteRepartitionEc", nullptr,
                                     {orm::SortOrdering::ascending("toVrelMaquetteUe.mueCode"),
                                      orm::SortOrdering::ascending("mrecOrdre")}};
        auto rows = context->objectsWithFetchSpecification(fetch);
        // The same orderings are applied again in memory, so the order the tests count on does not
        // rest on the fetch alone.
        orm::sortRecords(rows, fetch.sortOrderings);
        return rows;
    }

    // Each call takes a new number, report1.pdf then report2.pdf, so one output never overwrites
    // another. The file is closed when f goes out of scope on return, which means the caller's
    // tool finds it complete.
    QString writePdf(const ReportOutput& out)
    {
        const QString path = dir.filePath(QStringLiteral("report%1.pdf").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(out.data);
        return path;
    }

    // The values that belong to the whole report rather than to a row. The tests look for both
    // texts in the printed output.
    const QVariantMap info{{"laDate", "30/06/2010"}, {"lAnnee", "2010 / 2011"}};
    std::unique_ptr<database::Database> db;
    // Declared after db so that it is destroyed before it: members go in reverse order, and the
    // context still points at the database until then.
    std::unique_ptr<orm::EditingContext> context;
    QTemporaryDir dir;
    int files = 0;
};

} // namespace

TEST_F(UnitReport, PrintsThePlacedElementsGroupedByUnit)
{
    // Units 1 and 2 receive elements and unit 3 receives none. The rows are placements, not units,
    // so UE201 has no row that could open a group.
    addElement(11, "EC1011", "Algèbre linéaire", 1, 1, 1.5);
    addElement(12, "EC1012", "Probabilités et statistiques", 1, 2, 2);
    addElement(21, "EC1021", "Électromagnétisme", 2, 1, 1);
    const RecordRows rows(placements());
    // Checked before rendering, so that a fault in the fetch is not taken for one in the layout.
    ASSERT_EQ(rows.count(), 3);

    const ReportOutput out = renderReport(shippedTemplate("OMaquetteUe"), rows, info, ReportFormat::Pdf);
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(out.pages, 1);
    EXPECT_TRUE(out.data.startsWith("%PDF"));
    if (!doctest_tools::has("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = doctest_tools::pdfText(writePdf(out));
    // The last entries test formatting as well as content: the coefficient 1.5 must read 1,50 and
    // the base mark 20 must read 20,00, with a decimal comma and two decimals.
    for (const char* expected : {"Éléments constitutifs des unités d'enseignement (U.E.)", "2010 / 2011", "30/06/2010",
                                 "UE101", "Mathématiques fondamentales", "Physique générale", "Algèbre linéaire",
                                 "Probabilités et statistiques", "Électromagnétisme", "1,50", "20,00", "Page 1 / 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Domaine :")), 2) << "one header per unit that has elements";
    EXPECT_FALSE(text.contains("UE201")) << "a unit without elements prints nothing";
}

TEST_F(UnitReport, LongListsBreakIntoPagesWithTheirHeaders)
{
    // Ninety rows, thirty per unit, are enough to pass one page. The key is unit * 100 + i, so
    // unit 2 gets 201 to 230 and no two units share a key or a code.
    for (int unit = 1; unit <= 3; ++unit)
        for (int i = 1; i <= 30; ++i)
            addElement(unit * 100 + i, QStringLiteral("EC%1").arg(unit * 100 + i), QStringLiteral("Élément n° %1").arg(i), unit, i, 1);
    const RecordRows rows(placements());
    const ReportOutput out = renderReport(shippedTemplate("OMaquetteUe"), rows, info, ReportFormat::Pdf);
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    ASSERT_GE(out.pages, 2);
    if (!doctest_tools::has("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    const QString path = writePdf(out);
    // The text is read page by page for the headers and gathered at the same time, because the row
    // count further down has to span the whole document.
    QString all;
    for (int page = 1; page <= out.pages; ++page) {
        const QString text = doctest_tools::pdfText(path, page, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Libellé E.C."))) << "column heads on page " << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 / %2").arg(page).arg(out.pages))) << text.toStdString();
        // Comparing the two booleans tests both directions at once: the title must be on page 1
        // and must be absent from every later page.
        EXPECT_EQ(text.contains(QStringLiteral("Éléments constitutifs des unités")), page == 1) << "title on the first page only";
        all += text;
    }
    // Exactly one match per code catches a row lost at a page break as well as one printed on both
    // sides of it. The word boundaries make the code count only when it stands whole.
    for (int unit = 1; unit <= 3; ++unit)
        for (int i = 1; i <= 30; ++i)
            EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("\\bEC%1\\b").arg(unit * 100 + i))), 1)
                << "row EC" << unit * 100 + i << " printed once";
}

TEST(ElementReport, PrintsWorkloadRowsFromPlainMapsAndAsEps)
{
    // Builds a row without a database. The nested maps take the place of related records, so a
    // value such as the hours is reached through toVrelMaquetteAp, just as it would be by
    // following a relationship.
    auto row = [](const QString& code, const QString& label, int parity, const QString& activity, double hours,
                  const QString& teachers) {
        return QVariantMap{{"fdscCode", "27"}, {"mecCode", code}, {"mecLibelle", label}, {"mrapSemestre", parity},
                           {"mapLibelle", activity}, {"mapEffectif", 120}, {"mapEffectifReel", 98}, {"mapGroupes", 4},
                           {"xmecIntervenants", teachers},
                           {"toVrelMaquetteAp", QVariantMap{{"mhcoCode", "TD"}, {"mhmoCode", "P"}, {"mapValeur", hours},
                                                            {"mapSeuil", 30}, {"mapGroupePrevu", 3}}},
                           {"toVrelMaquetteRepartitionAp", QVariantMap{{"mrapMutualisation", "Mineure"}}}};
    };
    // The two rows differ in what is hard to print: an apostrophe in a title, a half hour that
    // must show as 12,50, and a name with a letter outside Latin-1.
    const MapRows rows({row("INF101", "Algorithmique et programmation", 1, "Travaux dirigés", 10, "Dupont, Lefèvre, Nguyễn"),
                        row("INF102", "Systèmes d'exploitation", 0, "Cours magistral", 12.5, "Bérénice Martin")});
    // One template and the same rows serve both formats, so a difference between the PDF and the
    // EPS can only come from the output side.
    const ReportTemplate tpl = shippedTemplate("OMaquetteEc");
    const ReportOutput pdf = renderReport(tpl, rows, {{"laDate", "30/06/2010"}, {"lAnnee", "2010"}}, ReportFormat::Pdf);
    ASSERT_TRUE(pdf.ok()) << pdf.error.toStdString();
    const ReportOutput eps = renderReport(tpl, rows, {{"laDate", "30/06/2010"}, {"lAnnee", "2010"}}, ReportFormat::Eps);
    ASSERT_TRUE(eps.ok());
    EXPECT_TRUE(eps.data.startsWith("%!PS-Adobe-3.0 EPSF-3.0"));

    QTemporaryDir dir;
    // A plain test rather than a skip, because skipping would end the function here and leave the
    // EPS unchecked on a machine that has ghostscript but not pdftotext.
    if (doctest_tools::has("pdftotext")) {
        QFile f(dir.filePath("ec.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf.data);
        // Closing writes out what is still buffered. Without it the tool could read a truncated
        // file, since f stays in scope until the end of the block.
        f.close();
        const QString text = doctest_tools::pdfText(f.fileName());
        for (const char* expected : {"Charges d'enseignement des éléments constitutifs (E.C.)", "INF101", "Algorithmique",
                                     "Systèmes d'exploitation", "Travaux dirigés", "Mineure", "10,00", "12,50",
                                     "Bérénice Martin", "Nguyễn", "Page 1 / 1"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    if (!doctest_tools::has("gs"))
        GTEST_SKIP() << "ghostscript is not installed";
    QFile f(dir.filePath("ec.eps"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(eps.data);
    f.close();
    // Ghostscript has to interpret the whole program to end with code 0, which says more than the
    // header test above: a valid first line can be followed by broken drawing commands.
    const auto r = doctest_tools::ghostscript(f.fileName());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST(ReportImages, BarCodeEpsAndPicturesAreDrawnFromRowsAndValues)
{
    // One picture is found by "name" among the report's values and the other by "key" in each row,
    // so both sources are covered. The page leaves 200 - 10 - 10 = 180 points of height for the
    // bands.
    const QByteArray tplJson = R"({
      "page": {"size": [300, 200], "margins": [10, 10, 10, 10]},
      "title": {"height": 40, "elements": [{"type": "image", "name": "logo", "x": 0, "y": 0, "width": 40, "height": 40}]},
      "detail": {"height": 60, "elements": [{"type": "image", "key": "code", "x": 0, "y": 0, "width": 200, "height": 60}]}
    })";
    QString why;
    const auto tpl = ReportTemplate::parse(tplJson, &why);
    ASSERT_TRUE(tpl) << why.toStdString();
    namespace c128 = documents::code128;
    // The width follows from the ten characters of 123456-789 and from the same 0.02 that is
    // passed as the third argument. Change the text or that number in one place and the other must
    // follow.
    const QByteArray code = c128::eps({"123456-789", "Feuille de réponses", 0.02, 0, QSizeF(72 * c128::sizedModules(10) * 0.02, 90)});
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray png;
    {
        // The buffer lives in its own block, so it is closed and gone before png is handed to the
        // report.
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        logo.save(&b, "PNG");
    }
    const ReportOutput out = renderReport(*tpl, MapRows({{{"code", code}}, {{"code", code}}, {{"code", code}}}), {{"logo", png}}, ReportFormat::Pdf);
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    // The title and two rows take 40 + 2 * 60 = 160 points and fit in the 180. The third row would
    // need 220, so it starts another page.
    EXPECT_GE(out.pages, 2) << "three 60-point rows under a 40-point title do not fit in 180 points";
    if (!doctest_tools::has("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    QFile f(dir.filePath("codes.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out.data);
    f.close();
    const QString text = doctest_tools::pdfText(f.fileName());
    EXPECT_EQ(text.count(QStringLiteral("Feuille de réponses")), 3) << "the bar code's caption, redrawn as text";
}

TEST(ReportTemplateFile, InvalidTemplatesAreRefusedWithTheirReason)
{
    // Each case pairs a faulty template with a fragment of the message expected. Only the fragment
    // is compared, so a message can be reworded around it without touching the test.
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {"{", "offset"},
        {"[]", "JSON object"},
        {R"({"detail": {"height": 10, "elements": [{"type": "circle", "width": 5}]}})", "unknown element type"},
        {R"({"detail": {"height": 10, "elements": [{"type": "field", "width": 50}]}})", "needs a \"key\""},
        {R"({"detail": {"height": 10, "elements": [{"type": "value", "key": "x", "width": 50}]}})", "needs a \"name\""},
        {R"({"detail": {"height": 10, "elements": [{"type": "text", "text": "x"}]}})", "width above 0"},
        {R"({"detail": {"height": 10, "elements": [{"type": "text", "width": 9, "align": "middle"}]}})", "alignment"},
        {R"({"page": {"size": "B5"}})", "page size"},
        {R"({"page": {"margins": [500, 10, 400, 10]}})", "no room"},
        {R"({"group": {"header": {"height": 10}}})", "group"},
        {R"({"detail": {"height": 10, "elements": [{"type": "text", "width": 9, "shrink": 30}]}})", "shrink"},
    };
    for (const auto& c : cases) {
        // A new string for each case, so a reason left by the one before cannot satisfy the check.
        QString why;
        EXPECT_FALSE(ReportTemplate::parse(c.json, &why)) << c.json;
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << c.json << " -> " << why.toStdString();
    }
    QString why;
    // The counterpart of the refusals: a template with nothing but a page is accepted, and
    // landscape shows in the stored size itself, which is wider than it is high.
    const auto landscape = ReportTemplate::parse(R"({"page": {"size": "A4", "orientation": "landscape"}})", &why);
    ASSERT_TRUE(landscape) << why.toStdString();
    EXPECT_GT(landscape->pageSize.width(), landscape->pageSize.height());
}

TEST(ReportValues, NumberAndDateFormats)
{
    // The element decides the format, not the value. One asks for two decimals, one for a date
    // pattern, and the last sets nothing and so shows the defaults.
    ReportElement two;
    two.decimals = 2;
    ReportElement date;
    date.dateFormat = QStringLiteral("dd/MM/yyyy");
    ReportElement plain;
    // Text that reads as a number, with a comma or a point, is formatted like the number itself.
    // Null, an invalid variant and raw bytes give an empty text.
    struct Case {
        QVariant value;
        const ReportElement* element;
        QString text;
    } cases[] = {
        {12.5, &two, "12,50"},
        {QStringLiteral("12,5"), &two, "12,50"},
        {QStringLiteral("12.5"), &two, "12,50"},
        {qlonglong(3), &two, "3,00"},
        {QStringLiteral("ABS"), &two, "ABS"}, // not a number: shown as it is
        {foundation::null(), &two, ""},
        {QVariant(), &plain, ""},
        {QDate(2010, 6, 30), &date, "30/06/2010"},
        {QStringLiteral("Mineure"), &plain, "Mineure"},
        {QByteArray("data"), &plain, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValue(c.value, *c.element), c.text) << c.value.toString().toStdString();
}

// A box of one line keeps the accent over a capital: "É" shows ink above the top of "E" drawn in
// the same box, whose height leaves no room above the font's capitals.
TEST(ReportText, AccentsOverCapitalsAreDrawnWhole)
{
    // Asked first, since the whole test rests on pixels: a text layer holds the accent even when
    // the drawing cuts it off.
    if (!doctest_tools::has(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm is not installed";
    const auto t = ReportTemplate::parse(R"({"page": {"size": [200, 80], "margins": [0, 0, 0, 0]},
        "title": {"height": 60, "elements": [
          {"type": "text", "x": 10, "y": 20, "width": 60, "height": 24, "text": "E", "font": {"size": 18, "bold": true}},
          {"type": "text", "x": 110, "y": 20, "width": 60, "height": 24, "text": "É", "font": {"size": 18, "bold": true}}]}})");
    ASSERT_TRUE(t.has_value());
    const ReportOutput out = renderReport(*t, MapRows({}), {}, ReportFormat::Pdf);
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    QTemporaryDir dir;
    QFile pdf(dir.filePath(QStringLiteral("accent.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(out.data);
    pdf.close();
    // At 144 dots per inch a point is two pixels, so the page of 200 by 80 points becomes 400 by
    // 160 pixels. With -singlefile the name gets no page number, which is why accent.png can be
    // opened below.
    doctest_tools::run(QStringLiteral("pdftoppm"), {"-r", "144", "-png", "-singlefile", pdf.fileName(), dir.filePath(QStringLiteral("accent"))});
    const QImage page(dir.filePath(QStringLiteral("accent.png")));
    ASSERT_FALSE(page.isNull());
    // The first row with ink in each half of the page.
    const auto top = [&](int from, int to) {
        // Rows are scanned from the top, so the first dark pixel met gives the highest ink. The
        // threshold of 128 leaves out the pale edges that smoothing adds around a letter.
        for (int y = 0; y < page.height(); ++y)
            for (int x = from; x < to; ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    return y;
        return -1;
    };
    // The plain E stands at 10 points and the accented one at 110, so each falls in its own half
    // of the page. The accent must rise more than 4 pixels, or 2 points, above the plain letter.
    const int e = top(0, page.width() / 2), eAccent = top(page.width() / 2, page.width());
    ASSERT_GT(e, 0);
    EXPECT_LT(eAccent, e - 4) << "the accent is cut";
}

// A field that may not be cut is drawn smaller to fit its box, and on two lines when even its
// smallest size is too wide: an official document prints the whole name. (The text layer holds
// the whole text even where the drawing is cut: this checks the name and the band, not the ink.)
TEST(ReportText, AFieldThatShrinksPrintsItsWholeText)
{
    if (!doctest_tools::has("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    // The same name is printed twice per row, once in a field that may shrink to size 7 and once
    // in a field of the same width that may not.
    const auto t = ReportTemplate::parse(R"({"font": {"size": 11}, "detail": {"height": 30, "elements": [
          {"type": "field", "key": "nom", "x": 0, "y": 0, "width": 200, "height": 14, "shrink": 7, "font": {"bold": true}},
          {"type": "field", "key": "nom", "x": 250, "y": 0, "width": 200, "height": 14, "font": {"bold": true}}]}})");
    ASSERT_TRUE(t.has_value());
    const QString long45 = QStringLiteral("BERNARD-DE-LA-TOUR-MAUBOURG-SAINT-JEAN-DE-LUZ");
    const QString long80 = long45 + QStringLiteral("-ET-DE-SAINT-REMY-DE-PROVENCE-ARLES");
    const ReportOutput out = renderReport(*t, MapRows({{{"nom", long45}}, {{"nom", long80}}}), {}, ReportFormat::Pdf);
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    QTemporaryDir dir;
    QFile pdf(dir.filePath(QStringLiteral("noms.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(out.data);
    pdf.close();
    QString texte = doctest_tools::pdfText(pdf.fileName());
    // A name set on two lines comes back with a line break inside it. The names hold no blanks of
    // their own, so removing all white space lets each be found in one piece.
    texte.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString& nom : {long45, long80})
        EXPECT_TRUE(texte.contains(nom)) << nom.toStdString() << "\n" << texte.toStdString();
}

// A label that names a place is left out with its place when the place is not set.
TEST(ReportText, ALabelGoesWithTheValueItNames)
{
    if (!doctest_tools::has("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    // The first label depends on laVille through "when". "Signature" has no condition and must
    // stay in every case, which shows that leaving out a label does not take the band with it.
    const auto t = ReportTemplate::parse(R"({"title": {"height": 20, "elements": [
          {"type": "text", "text": "Fait à", "when": "laVille", "x": 0, "y": 0, "width": 40, "height": 12},
          {"type": "value", "name": "laVille", "x": 40, "y": 0, "width": 100, "height": 12},
          {"type": "text", "text": "Signature", "x": 200, "y": 0, "width": 100, "height": 12}]}})");
    ASSERT_TRUE(t.has_value());
    QTemporaryDir dir;
    // Not set covers four situations here, one positive and three negative: a town is given, the
    // name is absent, its value is a single blank, or its value is the null object.
    const struct {
        QVariantMap valeurs;
        bool faitA;
    } cas[] = {{{{"laVille", "Norde"}}, true}, {{}, false}, {{{"laVille", " "}}, false}, {{{"laVille", QVariant::fromValue(foundation::NullValue{})}}, false}};
    for (const auto& c : cas) {
        const ReportOutput out = renderReport(*t, MapRows({}), c.valeurs, ReportFormat::Pdf);
        ASSERT_TRUE(out.ok()) << out.error.toStdString();
        // The same file name is used on every turn. Opening it with WriteOnly empties it first, so
        // no text of an earlier case can remain.
        QFile pdf(dir.filePath(QStringLiteral("lieu.pdf")));
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write(out.data);
        pdf.close();
        const QString texte = doctest_tools::pdfText(pdf.fileName());
        EXPECT_EQ(texte.contains(QStringLiteral("Fait à")), c.faitA) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("Signature")));
    }
}

// A heading kept with the next band goes to the next page with it rather than end a page.
TEST(ReportLayout, AHeadingKeptWithTheNextBandGoesWithIt)
{
    if (!doctest_tools::has("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    for (const bool garder : {false, true}) {
        SCOPED_TRACE(garder);
        // The page offers 400 - 20 = 380 points. After the first band of 340, the heading of 20
        // still fits but the content of 40 does not. Alone, the heading stays on page 1. Kept with
        // the content, it needs 60 points where 40 are left, so both move.
        const QString json = QStringLiteral(R"({"page": {"size": [300, 400], "margins": [10, 10, 10, 10]}, "intro": [
              {"height": 340, "elements": [{"type": "text", "text": "DEBUT", "x": 0, "y": 0, "width": 100, "height": 12}]},
              {"height": 20, "keepWithNext": %1, "elements": [{"type": "text", "text": "TITRE", "x": 0, "y": 0, "width": 100, "height": 12}]},
              {"height": 40, "elements": [{"type": "text", "text": "CONTENU", "x": 0, "y": 0, "width": 100, "height": 12}]}]})")
                                 .arg(garder ? "true" : "false");
        const auto t = ReportTemplate::parse(json.toUtf8());
        ASSERT_TRUE(t.has_value());
        const ReportOutput out = renderReport(*t, MapRows({}), {}, ReportFormat::Pdf);
        ASSERT_TRUE(out.ok()) << out.error.toStdString();
        // Two pages in both runs, so the flag changes only where the heading lands and not the
        // length of the document.
        ASSERT_EQ(out.pages, 2);
        QTemporaryDir dir;
        QFile pdf(dir.filePath(QStringLiteral("titre.pdf")));
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write(out.data);
        pdf.close();
        EXPECT_EQ(doctest_tools::pdfText(pdf.fileName(), 2, 2).contains(QStringLiteral("TITRE")), garder);
        EXPECT_TRUE(doctest_tools::pdfText(pdf.fileName(), 2, 2).contains(QStringLiteral("CONTENU")));
    }
}
