/*
 * Turns a text into Code 128 bars and paints them with cairo. encodeB() looks each character up in
 * a table built once, adds the check value and the stop, and moduleWidths() flattens the result
 * into alternating bar and space widths. draw() paints those widths and the caption, and both
 * eps() and image() go through it, so the two outputs share one geometry. eps() also writes the
 * drawing's parameters into a comment line that drawingFromEps() parses, so the two must agree on
 * its fields and their order.
 */
#include "documents/Code128.h"

#include "documents/TextDrawing.h"

#include <QUrl>

#include <cairo-ps.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace documents::code128 {

namespace {

// Bar and space widths of the values 0 to 106.
const char* const patterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Indexed by value minus 64: value 77 takes entry 13, "CR", as its name in set A.
const char* const controlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                      "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                      "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// Symbols are appended in value order, so a symbol's index equals its value; moduleWidths() and
// encodeB() rely on that.
QList<Symbol> buildTable()
{
    QList<Symbol> t;
    for (int v = 0; v < 107; ++v) {
        Symbol s;
        s.value = v;
        const char* p = patterns[v];
        // Six widths for an ordinary symbol and seven for the stop, which just fills the widths
        // array.
        s.widthCount = int(qstrlen(p));
        for (int k = 0; k < s.widthCount; ++k)
            s.widths[size_t(k)] = p[k] - '0';
        // Sets A and B agree on the first 64 values, which are the characters from the blank on:
        // value 33 is character 65, "A".
        if (v < 64) {
            s.codeA = s.codeB = QString(QChar(char16_t(32 + v)));
        } else if (v < 96) {
            s.codeA = QString::fromLatin1(controlNames[v - 64]);
            // Set B goes on with the characters from 96: value 65 is character 97, "a". Value 95
            // would be the unprintable 127, so it gets a name instead.
            s.codeB = v < 95 ? QString(QChar(char16_t(32 + v))) : QStringLiteral("DEL");
        }
        // Set C codes pairs of digits, so value 5 reads "05".
        if (v < 100)
            s.codeC = QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
        // A null argument leaves the entry as it is. Values 96 to 99 need this, since their set C
        // entry already holds a pair of digits.
        auto both = [&](const char* a, const char* b, const char* c) {
            if (a) s.codeA = QString::fromLatin1(a);
            if (b) s.codeB = QString::fromLatin1(b);
            if (c) s.codeC = QString::fromLatin1(c);
        };
        switch (v) {
        case 96: both("FNC 3", "FNC 3", nullptr); break;
        case 97: both("FNC 2", "FNC 2", nullptr); break;
        case 98: both("SHIFT", "SHIFT", nullptr); break;
        case 99: both("CODE C", "CODE C", nullptr); break;
        case 100: both("CODE B", "FNC 4", "CODE B"); break;
        case 101: both("FNC 4", "CODE A", "CODE A"); break;
        case 102: both("FNC 1", "FNC 1", "FNC 1"); break;
        case 103: both("START (CODE A)", "START (CODE A)", "START (CODE A)"); break;
        case 104: both("START (CODE B)", "START (CODE B)", "START (CODE B)"); break;
        case 105: both("START (CODE C)", "START (CODE C)", "START (CODE C)"); break;
        case 106: both("STOP", "STOP", "STOP"); break;
        default: break;
        }
        t << s;
    }
    return t;
}

// Expects draw()'s turned, y-upwards space. ax is the left edge of the text, whose baseline ends
// up 2 points above the edge of the frame.
void drawCaption(cairo_t* cr, const QString& caption, double size, double ax)
{
    PangoLayout* layout = detail::makeLayout(cr, {QStringLiteral("Times-Roman"), size, false, false}, caption);
    cairo_save(cr);
    // The drawing runs with y upwards (PostScript's way); text needs y downwards again.
    cairo_translate(cr, ax, 2.0);
    cairo_scale(cr, 1.0, -1.0);
    // Pango places a layout by its top left corner; moving up by the baseline puts the foot of the
    // letters at the translated origin.
    cairo_move_to(cr, 0.0, -detail::layoutBaseline(layout));
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

// Cairo calls this for each piece of output; closure is the byte array that eps() passed when it
// created the surface.
cairo_status_t appendToByteArray(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// The leading %% makes the line a comment for PostScript readers. Data written with another marker
// would no longer be recognised by drawingFromEps().
const QByteArray epsMarker = QByteArrayLiteral("%%OrvanelCode128: ");

} // namespace

// The list is built on the first call and then kept, so references to its symbols stay valid while
// the program runs.
const QList<Symbol>& table()
{
    static const QList<Symbol> t = buildTable();
    return t;
}

// Compares whole entries, names included: "SHIFT" in set B gives 98. An unknown set letter falls
// through to codeC above, but the test then rejects every entry and the answer is -1.
int indexOf(const QString& text, QChar set)
{
    const auto& t = table();
    for (int i = 0; i < t.size(); ++i) {
        const QString& entry = set == QLatin1Char('A') ? t[i].codeA : set == QLatin1Char('B') ? t[i].codeB : t[i].codeC;
        if ((set == QLatin1Char('A') || set == QLatin1Char('B') || set == QLatin1Char('C')) && !entry.isEmpty() && entry == text)
            return i;
    }
    return -1;
}

// The check value is the start value plus each character's value times its position, modulo 103.
// For "AB" that is 104 + 1*33 + 2*34 = 205, which leaves 102, so the values are 104, 33, 34, 102,
// 106.
Encoding encodeB(const QString& text)
{
    Encoding e;
    if (text.isEmpty())
        return e;
    QList<int> values{startB};
    int sum = startB;
    for (int i = 0; i < text.size(); ++i) {
        // A pair of surrogates is one character for the message.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        // No entry of set B holds a surrogate pair, so a pair ends the loop below and i never has
        // to step over its second half.
        const QString ch = pair ? text.mid(i, 2) : text.mid(i, 1);
        const int v = indexOf(ch, QLatin1Char('B'));
        // Values above 94 are named entries and not characters that a message can contain.
        if (v < 0 || v > 94) {
            e.unknownCharacter = ch;
            return e;
        }
        values << v;
        // The start value occupies index 0, so the list's last index is the position of the
        // character just added, counted from 1.
        sum += int(values.size() - 1) * v;
    }
    e.check = sum % 103;
    values << e.check << stop;
    // Handed over only now: after a refusal values stays empty and check stays -1.
    e.values = values;
    return e;
}

// Each value must lie between 0 and 106. Symbols other than the stop have an even number of
// widths, so with the stop last, even positions in the result are bars, as draw() assumes.
QList<int> moduleWidths(const QList<int>& values)
{
    QList<int> widths;
    for (int v : values) {
        const Symbol& s = table().at(v);
        for (int k = 0; k < s.widthCount; ++k)
            widths << s.widths[size_t(k)];
    }
    return widths;
}

double captionSize(const QString& caption, double length)
{
    // A one-pixel image, since the layout needs a context to be measured but nothing is painted.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    double size = captionStartSize;
    for (;;) {
        PangoLayout* layout = detail::makeLayout(cr, {QStringLiteral("Times-Roman"), size, false, false}, caption);
        double w = 0;
        detail::layoutSize(layout, &w, nullptr);
        g_object_unref(layout);
        // A caption exactly as wide as the code still shrinks. The second test ends the loop at 4
        // points, because 3 would be under the floor.
        if (w < length || size - 1.0 < captionFloorSize)
            break;
        size -= 1.0;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return size;
}

// Works along the code whatever its orientation: length follows the bars' sequence, thickness
// their height, and the transformation turns the result into the frame.
bool draw(cairo_t* cr, const Drawing& d)
{
    const double width = d.frame.width();
    const double height = d.frame.height();
    cairo_save(cr);
    // The white frame is painted before any check, so a refused text still leaves a blank area.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);

    const Encoding enc = encodeB(d.text);
    if (!enc.ok() || d.pitch <= 0) {
        cairo_restore(cr);
        return false;
    }
    // Brings any integer into 0 to 3, negative ones too: -1 becomes 3 and 5 becomes 1.
    const int position = ((d.position % 4) + 4) % 4;
    // 72 points to the inch: a pitch of 0.01 gives modules of 0.72 points.
    const double module = 72.0 * d.pitch;
    const int total = barModules(int(d.text.size()));
    const bool along = position == 0 || position == 2;
    const double length = along ? width : height;
    const double thickness = along ? height : width;
    // Leaves 5 points free on each side of the bars; they start at y = 5.
    const double barHeight = thickness - 10.0;
    // Centres the bars. Ten characters make 145 modules, 104.4 points at a pitch of 0.01, so in a
    // length of 200 the first bar starts at 47.8.
    double x = (length - total * module) / 2.0;

    // PostScript's coordinates: origin at the bottom left, y upwards, then the quarter turns.
    cairo_translate(cr, 0, height);
    cairo_scale(cr, 1, -1);
    // The rotation turns about the origin, so the origin first moves to the corner from which the
    // turned code falls back inside the frame. For position 1 that is the bottom right: x then
    // runs up and y to the left.
    switch (position) {
    case 1: cairo_translate(cr, width, 0); break;
    case 2: cairo_translate(cr, width, height); break;
    case 3: cairo_translate(cr, 0, height); break;
    default: break;
    }
    cairo_rotate(cr, position * M_PI / 2.0);

    const QList<int> widths = moduleWidths(enc.values);
    for (int k = 0; k < widths.size(); ++k) {
        const double w = widths[k] * module;
        if (k % 2 == 0) { // within every symbol, bars come first and alternate with spaces
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_rectangle(cr, x, 5.0, w, barHeight);
            cairo_fill(cr);
        }
        // Spaces advance x as well, though nothing is painted for them.
        x += w;
    }

    if (!d.caption.isEmpty()) {
        const double size = captionSize(d.caption, length);
        PangoLayout* layout = detail::makeLayout(cr, {QStringLiteral("Times-Roman"), size, false, false}, d.caption);
        double w = 0;
        detail::layoutSize(layout, &w, nullptr);
        g_object_unref(layout);
        if (w > 0) {
            const double ax = (length - w) / 2.0;
            cairo_set_source_rgb(cr, 1, 1, 1);
            // Clears a strip 12 points high with a margin of 2 on each side of the caption. The
            // bars begin at 5, so their lowest 7 points vanish behind it; the bars must therefore
            // be drawn first.
            cairo_rectangle(cr, ax - 2.0, 0.0, w + 4.0, 12.0);
            cairo_fill(cr);
            drawCaption(cr, d.caption, size, ax);
        }
    }
    cairo_restore(cr);
    return true;
}

QByteArray eps(const Drawing& d)
{
    // Tested before any surface exists, because draw() would otherwise leave a blank but valid
    // page.
    if (!encodeB(d.text).ok() || d.pitch <= 0 || d.frame.width() <= 0 || d.frame.height() <= 0)
        return {};
    QByteArray out;
    cairo_surface_t* surface = cairo_ps_surface_create_for_stream(appendToByteArray, &out, d.frame.width(), d.frame.height());
    // Has to come before anything is drawn on the page.
    cairo_ps_surface_set_eps(surface, true);
    cairo_t* cr = cairo_create(surface);
    draw(cr, d);
    cairo_destroy(cr);
    // Finishing pushes the rest of the document into out, so the status and the data can be judged
    // only after it.
    cairo_surface_finish(surface);
    const bool failed = cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (failed || out.isEmpty())
        return {};
    // Our own header line, after the first: reports read the drawing back and redraw it.
    const QByteArray line = epsMarker + QByteArray::number(d.pitch, 'g', 10) + ' ' + QByteArray::number(d.position) + ' ' +
                            QByteArray::number(d.frame.width(), 'g', 10) + ' ' + QByteArray::number(d.frame.height(), 'g', 10) +
                            ' ' + QUrl::toPercentEncoding(d.text) + ' ' +
                            (d.caption.isEmpty() ? QByteArray("-") : QUrl::toPercentEncoding(d.caption)) + '\n';
    const qsizetype eol = out.indexOf('\n');
    // The first line has to stay first, since it identifies the data as PostScript.
    out.insert(eol + 1, line);
    return out;
}

QImage image(const Drawing& d, double scale)
{
    if (!encodeB(d.text).ok() || d.pitch <= 0 || scale <= 0)
        return {};
    // Rounds up so that no part of the frame is cut off: 100.2 points at scale 2 give 201 pixels.
    // The minimum of 1 keeps an empty frame from making a null image.
    const int w = std::max(1, int(std::ceil(d.frame.width() * scale)));
    const int h = std::max(1, int(std::ceil(d.frame.height() * scale)));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    // Cairo paints straight into the image's own memory, whose pixel format matches its ARGB32.
    // The surface must be finished before the image is returned.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(img.bits(), CAIRO_FORMAT_ARGB32, w, h, int(img.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    draw(cr, d);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return img;
}

// Reads the six fields in the order eps() wrote them: pitch, position, width, height, text,
// caption.
bool drawingFromEps(const QByteArray& data, Drawing* out)
{
    const qsizetype at = data.indexOf(epsMarker);
    if (at < 0 || at > 256) // only in the header's first lines
        return false;
    const qsizetype end = data.indexOf('\n', at);
    // Splitting on blanks works because percent-encoding leaves none inside the text or the
    // caption.
    const QList<QByteArray> parts = data.mid(at + epsMarker.size(), end - at - epsMarker.size()).trimmed().split(' ');
    if (parts.size() != 6)
        return false;
    Drawing d;
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    d.pitch = parts[0].toDouble(&ok1);
    d.position = parts[1].toInt(&ok2);
    d.frame = QSizeF(parts[2].toDouble(&ok3), parts[3].toDouble(&ok4));
    d.text = QString::fromUtf8(QByteArray::fromPercentEncoding(parts[4]));
    d.caption = parts[5] == "-" ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(parts[5]));
    if (!(ok1 && ok2 && ok3 && ok4) || !encodeB(d.text).ok())
        return false;
    // out is touched only once everything has been read, and may be null when the caller just
    // wants to know whether the data is ours.
    if (out)
        *out = d;
    return true;
}

} // namespace documents::code128
