/*
 * Reads a report template from JSON and checks it before a report can use it. The parse goes from
 * the page and the common font down to the bands and their elements, with the font passed along as
 * the default. A helper that meets a wrong entry throws a ParseError, which parse catches and
 * turns into a message and an empty result, so callers see no exception and no half-read template.
 * Missing entries mostly take defaults.
 */
#include "documents/ReportTemplate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace documents {

namespace {

// Carries the message from the helpers up to parse, where it is caught.
struct ParseError {
    QString text;
};

// Members that are missing or of another type keep the base font's: {"size": 8} over a bold font
// of 10 gives a bold font of 8. A null font is refused, unlike a null band.
detail::FontSpec parseFont(const QJsonValue& v, const detail::FontSpec& base)
{
    detail::FontSpec f = base;
    if (v.isUndefined())
        return f;
    if (!v.isObject())
        throw ParseError{QStringLiteral("\"font\" must be an object")};
    const QJsonObject o = v.toObject();
    f.family = o.value("family").toString(f.family);
    f.size = o.value("size").toDouble(f.size);
    f.bold = o.value("bold").toBool(f.bold);
    f.italic = o.value("italic").toBool(f.italic);
    if (f.size <= 0)
        throw ParseError{QStringLiteral("a font size must be above 0")};
    return f;
}

// Reads all the entries first, then checks what the element's type requires. The text in where
// names the band and position for the messages.
ReportElement parseElement(const QJsonObject& o, const detail::FontSpec& font, const QString& where)
{
    static const QHash<QString, ElementType> types{{"text", ElementType::Text},   {"field", ElementType::Field},
                                                   {"value", ElementType::Value}, {"line", ElementType::Line},
                                                   {"rect", ElementType::Rect},   {"image", ElementType::Image}};
    ReportElement e;
    const QString type = o.value("type").toString();
    if (!types.contains(type))
        throw ParseError{where + QStringLiteral(": unknown element type \"%1\"").arg(type)};
    e.type = types.value(type);
    // Positions and sizes left out become 0.
    e.x = o.value("x").toDouble();
    e.y = o.value("y").toDouble();
    e.width = o.value("width").toDouble();
    e.height = o.value("height").toDouble();
    e.text = o.value("text").toString();
    e.key = o.value("key").toString();
    e.name = o.value("name").toString();
    e.font = parseFont(o.value("font"), font);
    const QString align = o.value("align").toString("left");
    if (align == "center")
        e.align = Alignment::Center;
    else if (align == "right")
        e.align = Alignment::Right;
    else if (align != "left")
        throw ParseError{where + QStringLiteral(": unknown alignment \"%1\"").arg(align)};
    e.wrap = o.value("wrap").toBool(false);
    e.shrink = o.value("shrink").toDouble(0);
    // Compared with the element's own font, so it must come after the font is read. With a font of
    // 10, 7 is accepted and 12 refused.
    if (e.shrink < 0 || (e.shrink > 0 && e.shrink > e.font.size))
        throw ParseError{where + QStringLiteral(": \"shrink\" is a size between 0 and the font's")};
    // -1 means no number format. toInt also gives it for an entry that is not a whole number, such
    // as 2.5.
    e.decimals = o.contains("number") ? o.value("number").toInt(-1) : -1;
    e.decimalMark = o.value("decimalMark").toString(e.decimalMark);
    e.dateFormat = o.value("date").toString();
    e.when = o.value("when").toString();
    e.lineWidth = o.value("lineWidth").toDouble(e.lineWidth);
    // -1 marks the absence of a fill, which keeps it distinct from a fill of 0, black.
    e.fill = o.contains("fill") ? o.value("fill").toDouble() : -1;
    if (o.contains("color")) {
        e.color = QColor(o.value("color").toString());
        if (!e.color.isValid())
            throw ParseError{where + QStringLiteral(": invalid colour")};
    }
    if (e.type == ElementType::Field && e.key.isEmpty())
        throw ParseError{where + QStringLiteral(": a field needs a \"key\"")};
    if (e.type == ElementType::Value && e.name.isEmpty())
        throw ParseError{where + QStringLiteral(": a value needs a \"name\"")};
    // The two tests are equal when both are given or both are missing, so exactly one source is
    // accepted: the row by key or the named values by name.
    if (e.type == ElementType::Image && e.key.isEmpty() == e.name.isEmpty())
        throw ParseError{where + QStringLiteral(": an image needs a \"key\" or a \"name\"")};
    // Texts are wrapped, shrunk or cut to their width and images scaled to it. Lines and
    // rectangles are exempt: a vertical line has a width of 0.
    if ((e.type == ElementType::Text || e.type == ElementType::Field || e.type == ElementType::Value ||
         e.type == ElementType::Image) && e.width <= 0)
        throw ParseError{where + QStringLiteral(": a width above 0 is needed")};
    return e;
}

// A band that is absent or null is returned empty, which lets a template leave out the ones it
// does not need.
ReportBand parseBand(const QJsonValue& v, const detail::FontSpec& font, const QString& name)
{
    ReportBand b;
    if (v.isUndefined() || v.isNull())
        return b;
    if (!v.isObject())
        throw ParseError{QStringLiteral("band \"%1\" must be an object").arg(name)};
    const QJsonObject o = v.toObject();
    b.height = o.value("height").toDouble();
    b.keepWithNext = o.value("keepWithNext").toBool(false);
    if (b.height < 0)
        throw ParseError{QStringLiteral("band \"%1\": negative height").arg(name)};
    const QJsonArray elements = o.value("elements").toArray();
    for (int i = 0; i < elements.size(); ++i) {
        if (!elements[i].isObject())
            throw ParseError{QStringLiteral("band \"%1\": element %2 must be an object").arg(name).arg(i)};
        // Positions count from 0, so the first element of the detail is reported as "detail,
        // element 0".
        b.elements << parseElement(elements[i].toObject(), font, QStringLiteral("%1, element %2").arg(name).arg(i));
    }
    return b;
}

} // namespace

// The order matters: the common font is read before the bands that inherit it, and the room for
// rows is checked once the margins, header and footer are known.
std::optional<ReportTemplate> ReportTemplate::parse(const QByteArray& json, QString* error)
{
    QJsonParseError jsonError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &jsonError);
    try {
        if (doc.isNull())
            throw ParseError{jsonError.errorString() + QStringLiteral(" at offset %1").arg(jsonError.offset)};
        if (!doc.isObject())
            throw ParseError{QStringLiteral("a template is a JSON object")};
        const QJsonObject o = doc.object();
        ReportTemplate t;
        const QJsonObject page = o.value("page").toObject();
        const QJsonValue size = page.value("size");
        // A size given as two numbers is in points, the unit of the named sizes below.
        if (size.isArray()) {
            const QJsonArray a = size.toArray();
            if (a.size() != 2 || a[0].toDouble() <= 0 || a[1].toDouble() <= 0)
                throw ParseError{QStringLiteral("page size: [width, height] above 0")};
            t.pageSize = QSizeF(a[0].toDouble(), a[1].toDouble());
        } else {
            // A missing size means A4.
            const QString name = size.toString("A4");
            if (name == "A4")
                t.pageSize = QSizeF(595.276, 841.89);
            else if (name == "A3")
                t.pageSize = QSizeF(841.89, 1190.551);
            else if (name == "Letter")
                t.pageSize = QSizeF(612, 792);
            else
                throw ParseError{QStringLiteral("unknown page size \"%1\"").arg(name)};
        }
        // Named sizes are listed upright, so A4 in landscape is turned to 841.89 by 595.276. A
        // size of [800, 400] stays so without an orientation, but becomes 400 by 800 when
        // "portrait" is written out.
        const QString orientation = page.value("orientation").toString("portrait");
        const bool landscape = orientation == "landscape";
        if (!landscape && orientation != "portrait")
            throw ParseError{QStringLiteral("unknown orientation \"%1\"").arg(orientation)};
        // A size given as [width, height] is kept as it is unless an orientation is named.
        if ((!size.isArray() || page.contains("orientation")) && landscape != (t.pageSize.width() > t.pageSize.height()))
            t.pageSize.transpose();
        // Without this entry the template's default margins stay. All four are needed, and one
        // that is not a number counts as 0.
        if (page.contains("margins")) {
            const QJsonArray m = page.value("margins").toArray();
            if (m.size() != 4)
                throw ParseError{QStringLiteral("margins: [top, right, bottom, left]")};
            t.marginTop = m[0].toDouble();
            t.marginRight = m[1].toDouble();
            t.marginBottom = m[2].toDouble();
            t.marginLeft = m[3].toDouble();
        }
        t.font = parseFont(o.value("font"), t.font);
        t.title = parseBand(o.value("title"), t.font, "title");
        t.pageHeader = parseBand(o.value("pageHeader"), t.font, "pageHeader");
        t.detail = parseBand(o.value("detail"), t.font, "detail");
        t.summary = parseBand(o.value("summary"), t.font, "summary");
        t.pageFooter = parseBand(o.value("pageFooter"), t.font, "pageFooter");
        // Both lists are read by the same code through pointers to the template's members. Their
        // bands are named "intro 0", "intro 1" and so on in messages.
        for (const auto& [cle, liste] : {std::pair<const char*, QList<ReportBand>*>{"intro", &t.intro}, {"closing", &t.closing}}) {
            const QJsonValue v = o.value(QLatin1String(cle));
            if (v.isUndefined() || v.isNull())
                continue;
            if (!v.isArray())
                throw ParseError{QStringLiteral("\"%1\" must be a list of bands").arg(QLatin1String(cle))};
            const QJsonArray bandes = v.toArray();
            for (int i = 0; i < bandes.size(); ++i)
                *liste << parseBand(bandes[i], t.font, QStringLiteral("%1 %2").arg(QLatin1String(cle)).arg(i));
        }
        // A group that is not an object reads as an empty one and is refused for its missing key.
        if (o.contains("group")) {
            const QJsonObject g = o.value("group").toObject();
            t.groupKey = g.value("key").toString();
            if (t.groupKey.isEmpty())
                throw ParseError{QStringLiteral("group: a \"key\" is needed")};
            t.groupHeader = parseBand(g.value("header"), t.font, "group header");
            t.groupFooter = parseBand(g.value("footer"), t.font, "group footer");
            // Checked here because toBool would quietly take the default for an entry such as
            // "yes".
            for (const char* flag : {"newPage", "repeatHeader"})
                if (g.contains(QLatin1String(flag)) && !g.value(QLatin1String(flag)).isBool())
                    throw ParseError{QStringLiteral("group: \"%1\" is true or false").arg(QLatin1String(flag))};
            t.groupNewPage = g.value("newPage").toBool(false);
            // Unless told otherwise, the header is repeated exactly when groups start on new
            // pages, so newPage is read first.
            t.groupRepeatHeader = g.value("repeatHeader").toBool(t.groupNewPage);
        }
        // On an A4 page with margins of 40 above and below, a header of 60 and a footer of 30,
        // 671.89 points remain. The heights are those written in the template, before any text
        // makes the header grow.
        const double room = t.pageSize.height() - t.marginTop - t.marginBottom - t.pageFooter.height - t.pageHeader.height;
        if (room <= 0)
            throw ParseError{QStringLiteral("the margins, page header and footer leave no room for the rows")};
        return t;
    } catch (const ParseError& e) {
        // Callers may pass no error string when they need only the outcome.
        if (error)
            *error = e.text;
        return std::nullopt;
    }
}

// The message comes from the file when it cannot be opened, and from parse otherwise. An empty
// file opens but is refused as invalid JSON.
std::optional<ReportTemplate> ReportTemplate::load(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    return parse(f.readAll(), error);
}

} // namespace documents
