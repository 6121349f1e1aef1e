/*
 * Draws the grid lines that run between the cells of a matrix. The cell size and spacing are
 * copied from the matrix once, so the call must be repeated after the matrix changes. Painting
 * turns the exposed rectangle into a range of line numbers, asks for the rectangles of those lines
 * and fills them in dark grey. Until a matrix with a positive pitch has been given, nothing is
 * drawn.
 */
#include "CadrillageView.h"

#include "ui/CellMatrix.h"

#include <QPaintEvent>
#include <QPainter>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Rounded as the text "%.Nf" of the value gives it.
double arrondi(double v, int decimales)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimales, v);
    return std::strtod(text, nullptr);
}

const QColor grisFonce = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);

} // namespace

CadrillageView::CadrillageView(QWidget* parent) : QWidget(parent) {}

void CadrillageView::setCoordonnees(ui::CellMatrix* matrice)
{
    // A null matrix leaves the former geometry in place.
    if (!matrice)
        return;
    leX_ = float(matrice->x());
    leY_ = float(matrice->y());
    const QSize cellule = matrice->cellSize(), espace = matrice->intercellSpacing();
    laHauteur_ = float(cellule.height() + espace.height());
    laLargeur_ = float(cellule.width() + espace.width());
    laHauteurPlus_ = float(espace.height()) / 2;
    laLargeurPlus_ = float(espace.width()) / 2;
    update();
}

QList<QRectF> CadrillageView::horizontales(int first, int last) const
{
    QList<QRectF> lignes;
    if (laHauteur_ <= 0)
        return lignes;
    const int n = int(float(height()) / laHauteur_ + 2.0f);
    for (int i = std::max(first, 1); i <= std::min(last, n - 1); ++i)
        lignes << QRectF(arrondi(leX_, 2), arrondi(laHauteur_ * i - laHauteurPlus_ + leY_, 2), arrondi(width(), 2), 1.0);
    return lignes;
}

QList<QRectF> CadrillageView::verticales(int first, int last) const
{
    QList<QRectF> lignes;
    if (laLargeur_ <= 0)
        return lignes;
    const int m = int(float(width()) / laLargeur_ + 2.0f);
    for (int i = std::max(first, 1); i <= std::min(last, m - 1); ++i)
        lignes << QRectF(arrondi(laLargeur_ * i - laLargeurPlus_ + leX_, 0), arrondi(leY_, 0), 1.0, arrondi(height(), 0));
    return lignes;
}

void CadrillageView::paintEvent(QPaintEvent* event)
{
    if (laHauteur_ <= 0 || laLargeur_ <= 0)
        return;
    // Only the lines that cross the part to draw (one more on each side does no harm).
    const QRect zone = event->rect();
    // Inverse of the position formula used for the lines: with origin 0, half spacing 1 and pitch
    // 20, position 45 gives floor(46 / 20) = 2, the last line at or before it.
    auto rang = [](float position, float origine, float plus, float pas) { return int(std::floor((position - origine + plus) / pas)); };
    QPainter p(this);
    for (const QRectF& r : horizontales(rang(zone.top(), leY_, laHauteurPlus_, laHauteur_) - 1,
                                        rang(zone.bottom(), leY_, laHauteurPlus_, laHauteur_) + 1))
        p.fillRect(r, grisFonce);
    for (const QRectF& r : verticales(rang(zone.left(), leX_, laLargeurPlus_, laLargeur_) - 1,
                                      rang(zone.right(), leX_, laLargeurPlus_, laLargeur_) + 1))
        p.fillRect(r, grisFonce);
}
