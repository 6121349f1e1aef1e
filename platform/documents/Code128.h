#pragma once
// Code 128: the symbol table, the encoding of a text in code set B with its modulo-103 check
// value, and the drawing of a bar code (one cairo path for EPS data, images and reports).
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <array>

typedef struct _cairo cairo_t;

namespace documents::code128 {

constexpr int startA = 103;
constexpr int startB = 104;
constexpr int startC = 105;
constexpr int stop = 106;

struct Symbol {
    int value = 0;
    QString codeA, codeB, codeC; // character, or name of the value, in each code set
    std::array<int, 7> widths{}; // bar, space, bar... in modules
    int widthCount = 6;          // 7 for the stop
};

// The 107 symbols, in value order.
const QList<Symbol>& table();

// Index of the first symbol whose entry in set 'A', 'B' or 'C' is exactly the text; -1 when none.
int indexOf(const QString& text, QChar set);

struct Encoding {
    QList<int> values; // start B, one per character, check, stop
    int check = -1;
    QString unknownCharacter; // first character set B cannot code (values empty then)
    bool ok() const { return unknownCharacter.isEmpty() && !values.isEmpty(); }
};

// Set B: the blank to the tilde. An empty text gives no values.
Encoding encodeB(const QString& text);

// The bar and space widths of the values, in modules, in drawing order.
QList<int> moduleWidths(const QList<int>& values);

// Modules of bars of a text of n characters (start, n characters, check, stop).
constexpr int barModules(int n) { return 11 * (n + 2) + 13; }
// The same with a quiet zone of 21 modules on each side.
constexpr int sizedModules(int n) { return 11 * (n + 2) + 55; }

// What to draw: the frame in points, the module width in inches, the quarter turns (0 to 3).
struct Drawing {
    QString text;
    QString caption;
    double pitch = 0.01;
    int position = 0;
    QSizeF frame;
};

constexpr double captionStartSize = 13.0;
constexpr double captionFloorSize = 4.0; // a caption that never fits stops shrinking here

// Caption size: 13 points, one point less while the caption is at least as wide as the code's
// length, but never below the floor.
double captionSize(const QString& caption, double length);

// Draws into a context whose user space is the frame (origin top left, points). A text that
// cannot be coded draws the blank frame; answers whether the code was drawn.
bool draw(cairo_t* cr, const Drawing& d);

// EPS data of the frame; empty when the text is empty or cannot be coded. The data carries a
// comment from which drawingFromEps() reads the drawing back, so reports redraw it as vectors.
QByteArray eps(const Drawing& d);
// The frame as an image, scale pixels per point; a null image when eps() would be empty.
QImage image(const Drawing& d, double scale = 1.0);

// The drawing that eps() wrote into the data; false for other EPS data.
bool drawingFromEps(const QByteArray& data, Drawing* out);

} // namespace documents::code128
