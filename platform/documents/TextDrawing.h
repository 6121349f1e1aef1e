#pragma once
// Text through pango on a cairo context, sized in points whatever the context's resolution
// (pango assumes 96 dpi; our user space is in points, 72 per inch).
#include <QString>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace documents::detail {

struct FontSpec {
    QString family = QStringLiteral("Helvetica");
    double size = 10.0;
    bool bold = false;
    bool italic = false;
};

// A layout for the context (unref it with g_object_unref).
PangoLayout* makeLayout(cairo_t* cr, const FontSpec& font, const QString& text);
// Logical width and height of the layout in points.
void layoutSize(PangoLayout* layout, double* width, double* height);
double layoutBaseline(PangoLayout* layout);

} // namespace documents::detail
