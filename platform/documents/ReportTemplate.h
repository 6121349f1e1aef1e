#pragma once
// Report templates, files of type "rpt": a JSON object describing the page, the bands and their
// elements. Lengths are in points (1/72 inch); an element's x and y are measured from the top
// left corner of its band, inside the page margins.
//
//   {
//     "page": { "size": "A4" | "A3" | "Letter" | [width, height],
//               "orientation": "portrait" | "landscape",   (a named size: portrait when not given)
//               "margins": [top, right, bottom, left] },
//     "font": { "family": "Helvetica", "size": 9, "bold": false, "italic": false },   default font
//     "title":      band,   once, at the top of the first page (of each group with "newPage")
//     "pageHeader": band,   at the top of every page (below the title on the first)
//     "group":      { "key": "toVrelMaquetteUe.mueKey", "header": band, "footer": band,
//                     "newPage": false, "repeatHeader": false },
//                           the header before the first row and whenever the key's value changes;
//                           the footer after the last row of each value
//     with "newPage": true each group is a document of its own (a student's transcript, his
//     certificate...): it starts on a new page that opens with the title, its header comes again
//     at the top of each page it runs onto ("repeatHeader", true by default then), its footer
//     closes it (signature block) and {groupPage} / {groupPages} number its own pages
//     "detail":     band,   once per row
//     "summary":    band,   once, after the last row
//     "pageFooter": band    at the bottom of every page
//     "intro":      [band, ...]  after the title of the first page, before the rows, one band
//                                after the other, each going to the next page when it does not fit
//     "closing":    [band, ...]  after the summary, the same way
//   }
// Long texts are best given a band each in "intro" or "closing": a band grows to show its wrapped
// texts, but a band taller than a page is cut.
//   band    = { "height": 14, "elements": [ element, ... ],
//               "keepWithNext": true }   in "intro" and "closing": goes to the next page with the
//                                        band after it (a heading with what it heads)
//   element = { "type": "text" | "field" | "value" | "line" | "rect" | "image",
//               "x": 0, "y": 0, "width": 100, "height": 12,
//               "text": "Page {page} / {pages}"   text: static; {page} and {pages} are replaced by the
//                                                 page's number and count in the document,
//                                                 {groupPage} and {groupPages} in its group (the
//                                                 group of the last band on the page)
//               "key": "toVrelMaquetteEc.mecCode" field, image: a value of the row by key path
//               "name": "laDate"                  value, image: a named value of the dictionary
//               "font": { ... },                  overrides the template's font
//               "align": "left" | "center" | "right",
//               "wrap": true,                     several lines; the band grows to show them all
//               "shrink": 7,                      a text wider than its box is drawn smaller, down
//                                                 to that size, then on several lines as "wrap":
//                                                 nothing is cut
//               "number": 2, "decimalMark": ",",  numbers with that many decimals
//               "date": "dd/MM/yyyy",             dates in that pattern
//               "lineWidth": 0.5,                 line, rect
//               "fill": 0.9,                      rect: grey level of its inside (no key: not filled)
//               "color": "#000000",               text and line colour
//               "when": "laVille" }               drawn only when that named value is not empty
//                                                 (a "Fait à" without its place)
// A line runs from (x, y) to (x + width, y + height). Without "wrap" a text keeps to one line and
// is cut with an ellipsis. An image is picture data (PNG, JPEG...) or the EPS data of a bar code,
// fitted into its box keeping its proportions; other EPS data cannot be drawn and is left out.
#include "documents/TextDrawing.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace documents {

enum class ElementType { Text, Field, Value, Line, Rect, Image };
enum class Alignment { Left, Center, Right };

struct ReportElement {
    ElementType type = ElementType::Text;
    double x = 0, y = 0, width = 0, height = 0;
    QString text;
    QString key;
    QString name;
    detail::FontSpec font;
    Alignment align = Alignment::Left;
    bool wrap = false;
    double shrink = 0; // smallest font size a text too wide is brought to; 0: none
    int decimals = -1; // -1: not a number format
    QString decimalMark = QStringLiteral(",");
    QString dateFormat;
    double lineWidth = 0.5;
    double fill = -1; // grey level; -1: none
    QColor color = Qt::black;
    QString when; // named value that must not be empty for the element to be drawn
};

struct ReportBand {
    double height = 0;
    QList<ReportElement> elements;
    bool keepWithNext = false;
    bool isEmpty() const { return height <= 0 && elements.isEmpty(); }
};

struct ReportTemplate {
    QSizeF pageSize{595.276, 841.89}; // after the orientation
    double marginTop = 36, marginRight = 36, marginBottom = 36, marginLeft = 36;
    detail::FontSpec font;
    ReportBand title, pageHeader, groupHeader, groupFooter, detail, summary, pageFooter;
    QList<ReportBand> intro, closing;
    QString groupKey;
    bool groupNewPage = false;
    bool groupRepeatHeader = false;

    // The template, or nothing with the reason in error.
    static std::optional<ReportTemplate> parse(const QByteArray& json, QString* error = nullptr);
    static std::optional<ReportTemplate> load(const QString& path, QString* error = nullptr);
};

} // namespace documents
