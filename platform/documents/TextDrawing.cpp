/*
 * Creates pango layouts on a cairo context and measures them in points. makeLayout sets the
 * resolution and font options, then the font and the text, and leaves the layout to the caller to
 * release; layoutSize and layoutBaseline read it back, dividing pango's integer units by
 * PANGO_SCALE.
 */
#include "documents/TextDrawing.h"

#include <pango/pangocairo.h>

namespace documents::detail {

PangoLayout* makeLayout(cairo_t* cr, const FontSpec& font, const QString& text)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72.0);
    // No hinting of metrics: the same widths on the PDF, the EPS and the measuring surface.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // The context was altered behind the layout's back, so the layout must be told to recompute
    // with the new settings.
    pango_layout_context_changed(layout);

    PangoFontDescription* desc = pango_font_description_new();
    QString family = font.family;
    // PostScript names of the templates and bar codes, to fontconfig families.
    if (family == QLatin1String("Times-Roman"))
        family = QStringLiteral("Times");
    else if (family.startsWith(QLatin1String("Helvetica")))
        family = QStringLiteral("Helvetica");
    pango_font_description_set_family(desc, family.toUtf8().constData());
    // An absolute size does not go through the resolution: 9 stays 9 user units high.
    pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
    // The weight comes from the flag alone: "Helvetica-Bold" was cut to "Helvetica" above and is
    // bold only if font.bold is set.
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);

    const QByteArray utf8 = text.toUtf8();
    // The length is in bytes, not characters ("é" takes two). Pango copies the text, so the local
    // buffer may go.
    pango_layout_set_text(layout, utf8.constData(), int(utf8.size()));
    return layout;
}

void layoutSize(PangoLayout* layout, double* width, double* height)
{
    PangoRectangle logical;
    // The logical rectangle, not the ink: it covers the full line height and blanks, so lines
    // space evenly whatever their letters.
    pango_layout_get_extents(layout, nullptr, &logical);
    if (width)
        *width = double(logical.width) / PANGO_SCALE;
    if (height)
        *height = double(logical.height) / PANGO_SCALE;
}

// Distance from the top of the layout to the baseline of its first line.
double layoutBaseline(PangoLayout* layout) { return double(pango_layout_get_baseline(layout)) / PANGO_SCALE; }

} // namespace documents::detail
