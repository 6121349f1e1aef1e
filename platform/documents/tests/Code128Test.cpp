/*
 * Tests the Code 128 table, the set B encoding, the drawn bars, the caption size and the EPS
 * output. Three helpers read a code back from its picture: runsAcross measures the bars and gaps
 * in modules, valuesOf matches them against the symbol table, and decodeB verifies the check
 * character and rebuilds the text. The drawing test chains them, so it depends on the table that
 * the first test checks. The last test also runs Ghostscript where it is installed.
 */
#include "documents/Code128.h"

#include "ExternalTools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace c128 = documents::code128;

namespace {

// Module widths read off a drawn code, scanning across the bars from its start.
QList<int> runsAcross(const QImage& img, int position, double module)
{
    // Positions 0 and 2 lay the code along the width, 1 and 3 along the height. The scan follows
    // the middle row or column, away from the ends of the bars.
    const bool along = position == 0 || position == 2;
    const int length = along ? img.width() : img.height();
    const int across = along ? img.height() / 2 : img.width() / 2;
    auto dark = [&](int i) {
        // position 0 reads left to right, 1 bottom to top, 2 right to left, 3 top to bottom
        const int k = (position == 1 || position == 2) ? length - 1 - i : i;
        const QRgb c = along ? img.pixel(k, across) : img.pixel(across, k);
        return qGray(c) < 128;
    };
    // Both quiet zones are trimmed first, so the list starts and ends with a bar, as the module
    // widths of a code do.
    QList<int> runs;
    int i = 0;
    while (i < length && !dark(i))
        ++i;
    int last = length - 1;
    while (last > i && !dark(last))
        --last;
    bool colour = true;
    int start = i;
    for (; i <= last + 1; ++i) {
        // The loop goes one step past the last dark pixel to close the final bar. The position is
        // compared first so that dark() is not asked for a pixel outside the image when a bar
        // touches its edge.
        if (i == last + 1 || dark(i) != colour) {
            // Rounding absorbs bar edges that fall inside a pixel: at 4.5 pixels a module, runs of
            // 4 and 5 pixels both give 1, and 13 and 14 both give 3.
            runs << int(std::lround((i - start) / module));
            start = i;
            colour = !colour;
        }
    }
    return runs;
}

// The values of a sequence of module widths, six at a time (seven for the stop).
QList<int> valuesOf(const QList<int>& widths)
{
    QHash<QString, int> byPattern;
    for (const auto& s : c128::table()) {
        QString p;
        for (int k = 0; k < s.widthCount; ++k)
            p += QString::number(s.widths[size_t(k)]);
        byPattern.insert(p, s.value);
    }
    QList<int> values;
    int k = 0;
    while (k < widths.size()) {
        // Seven widths can be left only when the stop is next, since the other symbols take six.
        // The code of "A" has 25 widths: three symbols of six, then seven.
        const int n = widths.size() - k == 7 ? 7 : 6;
        QString p;
        for (int j = 0; j < n && k + j < widths.size(); ++j)
            p += QString::number(widths[k + j]);
        // A pattern missing from the table gives -1, so a misread shows up as a wrong value
        // instead of being dropped.
        values << byPattern.value(p, -1);
        k += n;
    }
    return values;
}

QString decodeB(const QList<int>& values)
{
    // The start, the check and the stop are the least a code holds; the text lies between the
    // first value and the last two.
    if (values.size() < 3 || values.first() != c128::startB || values.last() != c128::stop)
        return QStringLiteral("<no start/stop>");
    int sum = values.first();
    QString text;
    for (int i = 1; i < values.size() - 2; ++i) {
        // The start counts once and each character by its place. For "A": 104 + 1 * 33 = 137, and
        // 137 % 103 = 34, the check value.
        sum += i * values[i];
        // In set B a printable character's value is its ASCII code less 32, so 33 gives back "A"
        // (65).
        text += QChar(char16_t(32 + values[i]));
    }
    if (sum % 103 != values[values.size() - 2])
        return QStringLiteral("<bad check>");
    return text;
}

} // namespace

TEST(Code128Table, EverySymbolIsWellFormedAndDistinct)
{
    const auto& t = c128::table();
    ASSERT_EQ(t.size(), 107);
    QSet<QString> seen;
    for (const auto& s : t) {
        int total = 0, bars = 0;
        QString p;
        for (int k = 0; k < s.widthCount; ++k) {
            total += s.widths[size_t(k)];
            if (k % 2 == 0)
                bars += s.widths[size_t(k)];
            p += QString::number(s.widths[size_t(k)]);
        }
        // A symbol fills 11 modules; the stop has 13 because of its extra closing bar, as in 2 + 3
        // + 3 + 1 + 1 + 1 + 2.
        EXPECT_EQ(total, s.value == c128::stop ? 13 : 11) << "value " << s.value;
        EXPECT_EQ(bars % 2, 0) << "bar modules of a symbol are even, value " << s.value;
        // valuesOf looks symbols up by pattern, so two alike would make a drawn code ambiguous.
        EXPECT_FALSE(seen.contains(p)) << "pattern used twice: " << p.toStdString();
        seen.insert(p);
    }
    // A few symbols as the standard prints them.
    auto pattern = [&](int v) {
        QString p;
        for (int k = 0; k < t[v].widthCount; ++k)
            p += QString::number(t[v].widths[size_t(k)]);
        return p;
    };
    EXPECT_EQ(pattern(0), "212222");
    EXPECT_EQ(pattern(33), "111323");
    EXPECT_EQ(pattern(93), "111341");
    EXPECT_EQ(pattern(94), "131141");
    EXPECT_EQ(pattern(104), "211214");
    EXPECT_EQ(pattern(106), "2331112");
}

TEST(Code128Table, LookupBySetComparesWholeEntries)
{
    // The same text may exist in one set and not in another: "a" is not in A, and C holds pairs of
    // digits, so "07" is found but "7" is not. A set that does not exist gives -1 too.
    struct Case {
        QString text;
        char set;
        int index;
    } cases[] = {
        {" ", 'B', 0},     {"A", 'B', 33},   {"~", 'B', 94},    {"a", 'A', -1},   {"DEL", 'B', 95},
        {"NUL", 'A', 64},  {"07", 'C', 7},   {"7", 'C', -1},    {"FNC 4", 'B', 100}, {"STOP", 'A', 106},
        {"A", 'D', -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c128::indexOf(c.text, QLatin1Char(c.set)), c.index) << c.text.toStdString() << " in " << c.set;
}

TEST(Code128Encoding, ValuesAndCheckCharacter)
{
    // Each list runs start, characters, check, stop. For "12" the check is (104 + 1 * 17 + 2 * 18)
    // % 103 = 157 % 103 = 54.
    struct Case {
        QString text;
        QList<int> values;
    } cases[] = {
        {"A", {104, 33, 34, 106}},
        {"12", {104, 17, 18, 54, 106}},
        {",\\`", {104, 12, 60, 64, 16, 106}},
        {"000042-001-L1", {104, 16, 16, 16, 16, 20, 18, 13, 16, 16, 17, 13, 44, 17, 43, 106}},
        {"Tri ~", {104, 52, 82, 73, 0, 94, 82, 106}},
    };
    for (const auto& c : cases) {
        const auto e = c128::encodeB(c.text);
        ASSERT_TRUE(e.ok()) << c.text.toStdString();
        EXPECT_EQ(e.values, c.values) << c.text.toStdString();
        EXPECT_EQ(e.check, c.values[c.values.size() - 2]);
        EXPECT_EQ(c128::moduleWidths(e.values).size(), 6 * (c.values.size() - 1) + 7);
    }
    // One character makes three symbols of 11 modules (start, character, check) and a stop of 13:
    // 33 + 13 = 46.
    EXPECT_EQ(c128::barModules(1), 46);
}

TEST(Code128Encoding, CharactersOutsideSetBAreRefused)
{
    // One text for each kind of refusal: an accented letter, a control character, DEL and a
    // character beyond Latin-1. DEL is refused although the table has it in set B at 95.
    for (const QString& text : {QStringLiteral("abé"), QStringLiteral("a\tb"), QStringLiteral("x\x7f"), QStringLiteral("€")}) {
        const auto e = c128::encodeB(text);
        EXPECT_FALSE(e.ok()) << text.toStdString();
        // A refusal leaves no partial list of values that could be drawn by mistake.
        EXPECT_TRUE(e.values.isEmpty());
        EXPECT_FALSE(e.unknownCharacter.isEmpty());
    }
    EXPECT_EQ(c128::encodeB("abé").unknownCharacter, "é");
    EXPECT_FALSE(c128::encodeB("").ok());
}

TEST(Code128Drawing, DrawnBarsDecodeBackInEveryPosition)
{
    // The pitch is in inches and the frame in points, hence the factor 72 in the lengths below.
    const double pitch = 1.5 / 72.0; // 1.5 points a module
    const double scale = 3.0;        // 4.5 pixels a module
    for (const QString& text : {QStringLiteral("A"), QStringLiteral("000042-001-L1"), QStringLiteral("Tri ~ {x}")}) {
        for (int position = 0; position < 4; ++position) {
            const double length = 72.0 * c128::sizedModules(int(text.size())) * pitch;
            // Odd positions turn the code upright, so the frame swaps its sides.
            const QSizeF frame = position % 2 == 0 ? QSizeF(length, 40) : QSizeF(40, length);
            const QImage img = c128::image({text, QString(), pitch, position, frame}, scale);
            ASSERT_FALSE(img.isNull());
            const QList<int> widths = runsAcross(img, position, 1.5 * scale);
            // Comparing widths checks the drawing against the encoder; decoding then checks both
            // against the text itself.
            EXPECT_EQ(widths, c128::moduleWidths(c128::encodeB(text).values)) << text.toStdString() << " position " << position;
            EXPECT_EQ(decodeB(valuesOf(widths)), text) << "position " << position;
        }
    }
}

TEST(Code128Drawing, BarsAreCentredWithTheirQuietZones)
{
    const QString text = "12";
    const double pitch = 2.0 / 72.0; // 2 points a module
    const double length = 72.0 * c128::sizedModules(2) * pitch;
    const QImage img = c128::image({text, QString(), pitch, 0, QSizeF(length, 30)}, 1.0);
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, 15)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    // At 2 pixels a module, the 57 modules of bars (four symbols of 11 and the stop) must leave 21
    // modules, 42 pixels, on each side.
    EXPECT_EQ(first, 21 * 2);
    EXPECT_EQ(img.width() - 1 - last, 21 * 2);
    // Bars stand 5 points off each long edge.
    EXPECT_LT(qGray(img.pixel(first, 5)), 128);
    // The frame is 30 pixels high and its bars fill rows 5 to 24, so rows 4 and 25 are the first
    // light ones.
    EXPECT_GT(qGray(img.pixel(first, 4)), 128);
    EXPECT_GT(qGray(img.pixel(first, 25)), 128);
}

TEST(Code128Caption, ShrinksOnePointAtATimeDownToAFloor)
{
    EXPECT_EQ(c128::captionSize("12", 300), c128::captionStartSize);
    // The result must lie strictly between the two limits: at either end it would not show that
    // the size goes down step by step.
    const double smaller = c128::captionSize("Une légende nettement plus longue que le code", 150);
    EXPECT_LT(smaller, c128::captionStartSize);
    EXPECT_GT(smaller, c128::captionFloorSize);
    EXPECT_EQ(smaller, std::floor(smaller)) << "whole points";
    // Never fits: stops at the floor instead of shrinking for ever.
    EXPECT_EQ(c128::captionSize("Impossible", 1), c128::captionFloorSize);
    // A width of zero must end at the floor as well.
    EXPECT_EQ(c128::captionSize("Impossible", 0), c128::captionFloorSize);
}

TEST(Code128Eps, GhostscriptAcceptsItAndTheDrawingReadsBack)
{
    // The frame is sized for the 13 characters of the text, and the caption has letters outside
    // ASCII that must survive the round trip.
    const c128::Drawing d{"000042-001-L1", "Étudiant n° 42", 0.02, 0, QSizeF(72 * c128::sizedModules(13) * 0.02, 90)};
    const QByteArray eps = c128::eps(d);
    ASSERT_FALSE(eps.isEmpty());
    EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    EXPECT_TRUE(eps.contains("%%BoundingBox: 0 0 "));

    c128::Drawing back;
    ASSERT_TRUE(c128::drawingFromEps(eps, &back));
    EXPECT_EQ(back.text, d.text);
    EXPECT_EQ(back.caption, d.caption);
    EXPECT_DOUBLE_EQ(back.pitch, d.pitch);
    EXPECT_EQ(back.frame, d.frame);
    // An EPS without the drawing's data is refused, and the null target is accepted in that case.
    EXPECT_FALSE(c128::drawingFromEps("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n", nullptr));

    EXPECT_TRUE(c128::eps({"é", "", 0.02, 0, QSizeF(100, 90)}).isEmpty()) << "no blank label";
    EXPECT_TRUE(c128::eps({"", "", 0.02, 0, QSizeF(100, 90)}).isEmpty());

    // The checks above have already run: without Ghostscript only the rendering of the four
    // positions is left out.
    if (!doctest_tools::has("gs"))
        GTEST_SKIP() << "ghostscript is not installed";
    QTemporaryDir dir;
    for (int position = 0; position < 4; ++position) {
        c128::Drawing turned = d;
        turned.position = position;
        if (position % 2)
            turned.frame.transpose();
        QFile f(dir.filePath(QStringLiteral("code%1.eps").arg(position)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c128::eps(turned));
        f.close();
        const auto r = doctest_tools::ghostscript(f.fileName());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
        // The printed output is searched besides the exit code, so an error that is only reported
        // as text fails the test too.
        EXPECT_FALSE(r.out.contains("Error")) << r.out.toStdString();
    }
}
