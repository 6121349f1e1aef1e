/*
 * Lays out reports on pages and writes them as PDF or PostScript bytes, in two passes. Pagination
 * measures the bands against a tiny scratch surface and gives them a page and a y position;
 * drawing then replays those positions on the real surface, when the page counts are known. All
 * parts are paginated before the output surface is created, because the total number of pages
 * decides how PostScript is written. Both passes build text layouts with the same code, so a text
 * is drawn with the size and wrapping it was measured with. Lengths are in points, with y growing
 * downwards from the top of the page.
 */
#include "documents/ReportRenderer.h"

#include "documents/Code128.h"
#include "foundation/Value.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QImage>

#include <memory>
#include <vector>

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <pango/pangocairo.h>

namespace documents {

namespace {

// The band is a pointer into the template, which must therefore outlive the pages. The row is -1
// when the report has no rows.
struct Placed {
    const ReportBand* band;
    int row;
    double y;
    double height;
};

// The page footer is not among the bands: drawPage adds it, at a fixed place.
struct Page {
    QList<Placed> bands;
    int group = -1; // the group of its last band: the one its group numbers count
};

// Numbers count from 1. The default values stand in for the real ones while bands are measured.
struct PageNumbers {
    int page = 1, pages = 1, groupPage = 1, groupPages = 1;
};

// Cairo hands over its output in pieces through this function. The closure is the data of the
// ReportOutput, which has to stay in place until the surface is finished.
cairo_status_t appendToByteArray(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

bool isTextual(const ReportElement& e)
{
    return e.type == ElementType::Text || e.type == ElementType::Field || e.type == ElementType::Value;
}

// Holds references to the template, rows and values, so the caller keeps them alive from paginate
// to the last drawPage. It owns two cairo objects and frees them when destroyed; a copy would free
// them twice, so renderReports holds it through a pointer.
class Renderer {
public:
    Renderer(const ReportTemplate& t, const RowSource& rows, const QVariantMap& values) : t_(t), rows_(rows), values_(values)
    {
        // Nothing is drawn on this one-pixel surface; Pango needs a cairo context to measure text
        // before the output exists.
        measureSurface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        measure_ = cairo_create(measureSurface_);
    }
    ~Renderer()
    {
        cairo_destroy(measure_);
        cairo_surface_destroy(measureSurface_);
    }

    QList<Page> paginate();
    void drawPage(cairo_t* cr, const Page& page, const PageNumbers& numbers);

private:
    QString textOf(const ReportElement& e, int row, const PageNumbers& numbers) const;
    bool shown(const ReportElement& e) const;
    PangoLayout* layoutFor(cairo_t* cr, const ReportElement& e, const QString& text, bool* surPlusieursLignes = nullptr) const;
    double bandHeight(const ReportBand& b, int row) const;
    bool drawsSomething(const ReportBand& b, int row) const;
    void drawElement(cairo_t* cr, const ReportElement& e, int row, const PageNumbers& numbers);
    void drawImage(cairo_t* cr, const ReportElement& e, const QVariant& v);

    const ReportTemplate& t_;
    const RowSource& rows_;
    const QVariantMap& values_;
    cairo_surface_t* measureSurface_;
    cairo_t* measure_;
};

QString Renderer::textOf(const ReportElement& e, int row, const PageNumbers& numbers) const
{
    switch (e.type) {
    case ElementType::Text: {
        QString s = e.text;
        // The closing brace is part of the searched text, so replacing "{page}" leaves "{pages}"
        // intact for the next line.
        s.replace(QLatin1String("{page}"), QString::number(numbers.page));
        s.replace(QLatin1String("{pages}"), QString::number(numbers.pages));
        s.replace(QLatin1String("{groupPage}"), QString::number(numbers.groupPage));
        s.replace(QLatin1String("{groupPages}"), QString::number(numbers.groupPages));
        return s;
    }
    // With no rows the bands are placed with row -1, and their fields are then empty.
    case ElementType::Field: return row >= 0 ? formatValue(rows_.value(row, e.key), e) : QString();
    case ElementType::Value: return formatValue(valueForKeyPath(QVariant(values_), e.name), e);
    default: return {};
    }
}

// An element without a condition is shown. Otherwise the value at its path must give some text
// other than spaces.
bool Renderer::shown(const ReportElement& e) const
{
    return e.when.isEmpty() || !foundation::displayText(valueForKeyPath(QVariant(values_), e.when)).trimmed().isEmpty();
}

// Returns a new layout that the caller releases with g_object_unref. The flag reports whether the
// text may take several lines, either as the template asks or because shrinking was not enough.
PangoLayout* Renderer::layoutFor(cairo_t* cr, const ReportElement& e, const QString& text, bool* surPlusieursLignes) const
{
    // A text that may not be cut is brought down to its smallest size to fit on one line, and
    // wraps when it still does not.
    detail::FontSpec font = e.font;
    bool wrap = e.wrap;
    if (e.shrink > 0 && !text.isEmpty()) {
        // With a font of 10 and a smallest size of 9.6, the sizes tried are 10, 9.75 and 9.6,
        // since the step to 9.5 is held at the limit. If the text is still too wide at 9.6, it
        // wraps at that size.
        for (;;) {
            PangoLayout* l = detail::makeLayout(cr, font, text);
            double w = 0;
            detail::layoutSize(l, &w, nullptr);
            g_object_unref(l);
            if (w <= e.width)
                break;
            if (font.size <= e.shrink) {
                wrap = true;
                break;
            }
            font.size = std::max(e.shrink, font.size - 0.25);
        }
    }
    if (surPlusieursLignes)
        *surPlusieursLignes = wrap;
    PangoLayout* layout = detail::makeLayout(cr, font, text);
    // Pango counts in 1/1024 of a point, so a width of 100 is passed as 102400. Without a width,
    // neither wrapping nor alignment would have a box to work in.
    pango_layout_set_width(layout, int(e.width * PANGO_SCALE));
    if (wrap)
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    else
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, e.align == Alignment::Center  ? PANGO_ALIGN_CENTER
                                       : e.align == Alignment::Right ? PANGO_ALIGN_RIGHT
                                                                     : PANGO_ALIGN_LEFT);
    return layout;
}

// The template's height is a minimum that text can push down. A band of 20 with a text at y 5 that
// takes 36 becomes 41 high.
double Renderer::bandHeight(const ReportBand& b, int row) const
{
    double h = b.height;
    for (const auto& e : b.elements) {
        // Shrinking texts are measured too, because layoutFor may end up wrapping them. Other
        // single-line texts leave the height alone.
        if ((!e.wrap && e.shrink <= 0) || !isTextual(e) || !shown(e))
            continue;
        // Page numbers are not known yet; their width does not change the band's height much.
        PangoLayout* layout = layoutFor(measure_, e, textOf(e, row, PageNumbers{}));
        double lh = 0;
        detail::layoutSize(layout, nullptr, &lh);
        g_object_unref(layout);
        h = std::max(h, e.y + lh);
    }
    return h;
}

// A band of fields and values left empty for the row (a rubric left blank) prints nothing.
bool Renderer::drawsSomething(const ReportBand& b, int row) const
{
    // A line, rectangle or image that is shown counts as printing something, whatever its value;
    // only texts are tested for being empty.
    for (const auto& e : b.elements)
        if (shown(e) && (!isTextual(e) || !textOf(e, row, PageNumbers{}).isEmpty()))
            return true;
    return false;
}

// Walks the rows once, keeping the current y, the current group and whether the page already has
// content. A group is a run of neighbouring rows with the same key text: keys A, A, B, A make
// three groups, so rows have to arrive sorted by key for one group per key.
QList<Page> Renderer::paginate()
{
    QList<Page> pages;
    const double top = t_.marginTop;
    // The footer's room is taken off in advance: on a page 841.89 high with a bottom margin of 40
    // and a footer of 20, bands stop at 781.89.
    const double bottom = t_.pageSize.height() - t_.marginBottom - t_.pageFooter.height;
    double y = top;
    bool rowsOnPage = false;
    int group = -1;

    // Places without checking the room, so callers test it first. The page takes the group current
    // at that moment, which is why the group number must change before the new group's bands are
    // placed.
    auto place = [&](const ReportBand& b, int row, double h) {
        pages.last().bands << Placed{&b, row, y, h};
        pages.last().group = group;
        y += h;
    };
    // A group standing alone opens each of its first pages with the title and repeats its header
    // on the pages it runs onto; the summary's page carries no group header.
    enum class Opening { Group, Continued, Summary };
    // Starts again at the top margin and puts down the title, page header and repeated group
    // header, in that order. They do not count as rows, so the band that caused the page is
    // accepted on it even if too tall.
    auto newPage = [&](int row, Opening opening) {
        pages << Page{};
        y = top;
        rowsOnPage = false;
        const bool title = t_.groupNewPage ? opening == Opening::Group : pages.size() == 1;
        if (title && !t_.title.isEmpty())
            place(t_.title, row, bandHeight(t_.title, row));
        if (!t_.pageHeader.isEmpty())
            place(t_.pageHeader, row, bandHeight(t_.pageHeader, row));
        if (opening == Opening::Continued && t_.groupRepeatHeader && group >= 0 && !t_.groupHeader.isEmpty())
            place(t_.groupHeader, row, bandHeight(t_.groupHeader, row));
    };
    // A band that does not fit goes to the next page, unless the page has no row yet (a band
    // taller than a page is then cut rather than pushed on forever).
    auto fits = [&](double h) { return y + h <= bottom + 0.01 || !rowsOnPage; };
    // Does nothing while no group has started, as with no rows or no group key. The footer reads
    // the last row of its group, and if it needs another page, that page still belongs to the
    // group.
    auto closeGroup = [&](int lastRow) {
        if (group < 0 || t_.groupFooter.isEmpty())
            return;
        const double fh = bandHeight(t_.groupFooter, lastRow);
        if (!fits(fh))
            newPage(lastRow, Opening::Continued);
        place(t_.groupFooter, lastRow, fh);
    };

    const int count = rows_.count();
    // Opened even without rows, so a report has at least one page.
    newPage(count > 0 ? 0 : -1, Opening::Group);
    // Bands in a sequence: one that does not fit after another goes to the next page; one that
    // prints nothing opens no page, which would hold only the page footer.
    auto sequence = [&](const QList<ReportBand>& bands, int row, Opening opening) {
        for (qsizetype i = 0; i < bands.size(); ++i) {
            const ReportBand& b = bands[i];
            const double h = bandHeight(b, row);
            // An empty band is dropped only when it does not fit; where there is room it still
            // takes its height.
            if (!fits(h) && !drawsSomething(b, row))
                continue;
            // A heading goes with the band it heads.
            double avecLaSuivante = h;
            // With 80 points left, a heading of 30 followed by a band of 60 moves to the next
            // page, though it would fit alone. Only the band right after it is looked at.
            if (b.keepWithNext && i + 1 < bands.size() && drawsSomething(bands[i + 1], row))
                avecLaSuivante += bandHeight(bands[i + 1], row);
            if (!fits(avecLaSuivante))
                newPage(row, opening);
            place(b, row, h);
            // These bands count as content, so a later one that does not fit may open a page.
            rowsOnPage = true;
        }
    };
    sequence(t_.intro, count > 0 ? 0 : -1, Opening::Summary);
    QVariant lastGroup;
    for (int row = 0; row < count; ++row) {
        const double dh = t_.detail.isEmpty() ? 0 : bandHeight(t_.detail, row);
        bool header = false;
        if (!t_.groupKey.isEmpty()) {
            const QVariant g = rows_.value(row, t_.groupKey);
            // Row 0 is tested apart because lastGroup is still unset then, and a first key with
            // empty text would look the same as it.
            header = row == 0 || foundation::displayText(g) != foundation::displayText(lastGroup);
            lastGroup = g;
        }
        // The old group is closed before the number goes up, so its footer is still counted on its
        // pages. Row 0 has nothing to close, and its group begins on the page already open, after
        // the intro.
        if (header && row > 0) {
            closeGroup(row - 1);
            ++group;
            if (t_.groupNewPage)
                newPage(row, Opening::Group);
        } else if (header) {
            group = 0;
        }
        const double gh = header ? bandHeight(t_.groupHeader, row) : 0;
        // Header and first row are measured together so that a header is not left alone at the
        // foot of a page. Where a new page was just opened for the group, it has no row yet and no
        // second one is added.
        if (!fits(gh + dh))
            newPage(row, header ? Opening::Group : Opening::Continued);
        if (header && !t_.groupHeader.isEmpty())
            place(t_.groupHeader, row, gh);
        if (!t_.detail.isEmpty())
            place(t_.detail, row, dh);
        rowsOnPage = true;
    }
    closeGroup(count - 1);
    if (!t_.summary.isEmpty()) {
        // The summary's fields read the last row, or are empty when there are no rows.
        const int last = count - 1;
        const double sh = bandHeight(t_.summary, last);
        if (fits(sh) || drawsSomething(t_.summary, last)) {
            if (!fits(sh))
                newPage(last, Opening::Summary);
            place(t_.summary, last, sh);
        }
    }
    sequence(t_.closing, count - 1, Opening::Summary);
    return pages;
}

void Renderer::drawImage(cairo_t* cr, const ReportElement& e, const QVariant& v)
{
    // Without a height the box is a square of the element's width.
    const double boxH = e.height > 0 ? e.height : e.width;
    code128::Drawing bar;
    QImage img;
    if (v.metaType().id() == QMetaType::QImage)
        img = v.value<QImage>();
    else if (v.metaType().id() == QMetaType::QByteArray && !code128::drawingFromEps(v.toByteArray(), &bar))
        img = QImage::fromData(v.toByteArray());
    const QSizeF natural = !bar.frame.isEmpty() ? bar.frame : QSizeF(img.size());
    // A value that gives no picture ends here, before the divisions by its size.
    if (natural.isEmpty())
        return;
    const double scale = std::min(e.width / natural.width(), boxH / natural.height());
    cairo_save(cr);
    cairo_translate(cr, e.x + (e.width - natural.width() * scale) / 2.0, e.y + (boxH - natural.height() * scale) / 2.0);
    cairo_scale(cr, scale, scale);
    if (!bar.frame.isEmpty()) {
        code128::draw(cr, bar);
    } else {
        // Premultiplied ARGB is the pixel layout cairo expects. The surface borrows the pixels, so
        // argb must live until the surface is finished.
        QImage argb = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        cairo_surface_t* s = cairo_image_surface_create_for_data(argb.bits(), CAIRO_FORMAT_ARGB32, argb.width(),
                                                                 argb.height(), int(argb.bytesPerLine()));
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_surface_finish(s); // the PDF keeps its own copy of the pixels
        cairo_surface_destroy(s);
    }
    cairo_restore(cr);
}

void Renderer::drawElement(cairo_t* cr, const ReportElement& e, int row, const PageNumbers& numbers)
{
    switch (e.type) {
    case ElementType::Line:
        cairo_set_source_rgb(cr, e.color.redF(), e.color.greenF(), e.color.blueF());
        cairo_set_line_width(cr, e.lineWidth);
        cairo_move_to(cr, e.x, e.y);
        cairo_line_to(cr, e.x + e.width, e.y + e.height);
        cairo_stroke(cr);
        return;
    case ElementType::Rect:
        cairo_rectangle(cr, e.x, e.y, e.width, e.height);
        // A negative fill means none; otherwise it is a grey level. The path is preserved so the
        // outline can follow it.
        if (e.fill >= 0) {
            cairo_set_source_rgb(cr, e.fill, e.fill, e.fill);
            cairo_fill_preserve(cr);
        }
        cairo_set_source_rgb(cr, e.color.redF(), e.color.greenF(), e.color.blueF());
        cairo_set_line_width(cr, e.lineWidth);
        // Without an outline the path is discarded, or it would be joined to whatever is drawn
        // next.
        if (e.lineWidth > 0)
            cairo_stroke(cr);
        else
            cairo_new_path(cr);
        return;
    case ElementType::Image:
        drawImage(cr, e, e.key.isEmpty() ? valueForKeyPath(QVariant(values_), e.name) : rows_.value(row, e.key));
        return;
    default: break;
    }
    const QString text = textOf(e, row, numbers);
    if (text.isEmpty())
        return;
    bool surPlusieursLignes = false;
    PangoLayout* layout = layoutFor(cr, e, text, &surPlusieursLignes);
    cairo_save(cr);
    // Text on several lines is not clipped, as bandHeight made room for it.
    if (!surPlusieursLignes && e.height > 0) {
        // The box keeps its line to its height, but not the accents over capitals: in many fonts
        // they rise above the line's top ("É").
        PangoRectangle ink;
        pango_layout_get_extents(layout, &ink, nullptr);
        // The ink's y is negative above the line's top: -2048 gives 2 points, so the clip starts 2
        // higher and is 2 taller, with its bottom edge unmoved.
        const double above = std::max(0.0, -double(ink.y) / PANGO_SCALE);
        cairo_rectangle(cr, e.x, e.y - above, e.width, e.height + above);
        cairo_clip(cr);
    }
    cairo_set_source_rgb(cr, e.color.redF(), e.color.greenF(), e.color.blueF());
    cairo_move_to(cr, e.x, e.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

// Elements are placed relative to the left margin and their band's y. The footer takes the highest
// row found on the page, so its fields show the last row printed there.
void Renderer::drawPage(cairo_t* cr, const Page& page, const PageNumbers& numbers)
{
    auto drawBand = [&](const ReportBand& b, int row, double y) {
        cairo_save(cr);
        cairo_translate(cr, t_.marginLeft, y);
        for (const auto& e : b.elements)
            if (shown(e))
                drawElement(cr, e, row, numbers);
        cairo_restore(cr);
    };
    int lastRow = -1;
    for (const auto& p : page.bands) {
        drawBand(*p.band, p.row, p.y);
        lastRow = std::max(lastRow, p.row);
    }
    if (!t_.pageFooter.isEmpty())
        drawBand(t_.pageFooter, lastRow, t_.pageSize.height() - t_.marginBottom - t_.pageFooter.height);
}

} // namespace

// Tries the number format, then the date format, then plain text. Bytes, such as pictures, have no
// text.
QString formatValue(const QVariant& value, const ReportElement& e)
{
    if (foundation::isEmptyValue(value) || value.metaType().id() == QMetaType::QByteArray)
        return {};
    if (e.decimals >= 0) {
        bool ok = false;
        // Text may use a comma as its decimal mark: "12,5" with two decimals and a comma for
        // output gives "12,50". Text that is not a number falls through and is shown as it is.
        const double d = value.metaType().id() == QMetaType::QString
                             ? value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok)
                             : value.toDouble(&ok);
        if (ok)
            return QString::number(d, 'f', e.decimals).replace(QLatin1Char('.'), e.decimalMark);
    }
    if (!e.dateFormat.isEmpty()) {
        if (value.metaType().id() == QMetaType::QDate)
            return value.toDate().toString(e.dateFormat);
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().toString(e.dateFormat);
    }
    return foundation::displayText(value);
}

ReportOutput renderReport(const ReportTemplate& tpl, const RowSource& rows, const QVariantMap& values, ReportFormat format)
{
    return renderReports({ReportPart{tpl, rows, values}}, format);
}

ReportOutput renderReports(const QList<ReportPart>& parts, ReportFormat format)
{
    ReportOutput out;
    if (parts.isEmpty()) {
        out.error = QStringLiteral("no report");
        return out;
    }
    std::vector<std::unique_ptr<Renderer>> renderers;
    QList<QList<Page>> pages;
    int total = 0;
    for (const ReportPart& p : parts) {
        renderers.push_back(std::make_unique<Renderer>(p.tpl, p.rows, p.values));
        pages << renderers.back()->paginate();
        total += int(pages.last().size());
    }
    // Only the starting size; it is set again for each page below, since parts may differ.
    const double w = parts.first().tpl.pageSize.width(), h = parts.first().tpl.pageSize.height();
    cairo_surface_t* surface = nullptr;
    if (format == ReportFormat::Pdf) {
        surface = cairo_pdf_surface_create_for_stream(appendToByteArray, &out.data, w, h);
    } else {
        surface = cairo_ps_surface_create_for_stream(appendToByteArray, &out.data, w, h);
        // The total covers all parts, so two reports of one page each already make it plain
        // PostScript.
        cairo_ps_surface_set_eps(surface, total == 1);
    }
    cairo_t* cr = cairo_create(surface);
    for (int p = 0; p < parts.size(); ++p) {
        const QSizeF size = parts[p].tpl.pageSize;
        // Group numbers restart in each part, hence counts per part. Three pages in groups 0, 0
        // and 1 are numbered 1 of 2, 2 of 2 and 1 of 1.
        QHash<int, int> groupPages;
        for (const Page& page : pages[p])
            ++groupPages[page.group];
        QHash<int, int> groupPage;
        for (int i = 0; i < pages[p].size(); ++i) {
            const int g = pages[p][i].group;
            const PageNumbers numbers{i + 1, int(pages[p].size()), ++groupPage[g], groupPages.value(g)};
            // The size has to be set before anything is drawn on the page.
            if (format == ReportFormat::Pdf)
                cairo_pdf_surface_set_size(surface, size.width(), size.height());
            else
                cairo_ps_surface_set_size(surface, size.width(), size.height());
            renderers[size_t(p)]->drawPage(cr, pages[p][i], numbers);
            cairo_show_page(cr);
        }
    }
    cairo_destroy(cr);
    // Finishing sends the remaining bytes to appendToByteArray, so the status is read afterwards
    // to include a failure there. On an error the partial data is dropped.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    out.pages = total;
    if (status != CAIRO_STATUS_SUCCESS) {
        out.error = QString::fromUtf8(cairo_status_to_string(status));
        out.data.clear();
    }
    return out;
}

} // namespace documents
