#include "CadrillageView.h"

#include "ui/CellMatrix.h"

#include <QPaintEvent>
#include <QPainter>

#include <climits>
#include <cmath>

namespace {

const QColor grisFonce = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);

// A line one point thick on the whole point where the middle of the spacing falls: with a
// spacing of one point, a line placed half a point off would lie under the next cell.
qreal surLePoint(float position) { return std::floor(position); }

} // namespace

CadrillageView::CadrillageView(QWidget* parent) : QWidget(parent) {}

void CadrillageView::setCoordonnees(ui::CellMatrix* matrice)
{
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
        lignes << QRectF(surLePoint(leX_), surLePoint(laHauteur_ * i - laHauteurPlus_ + leY_), width(), 1.0);
    return lignes;
}

QList<QRectF> CadrillageView::verticales(int first, int last) const
{
    QList<QRectF> lignes;
    if (laLargeur_ <= 0)
        return lignes;
    const int m = int(float(width()) / laLargeur_ + 2.0f);
    for (int i = std::max(first, 1); i <= std::min(last, m - 1); ++i)
        lignes << QRectF(surLePoint(laLargeur_ * i - laLargeurPlus_ + leX_), surLePoint(leY_), 1.0, height());
    return lignes;
}

void CadrillageView::paintEvent(QPaintEvent* event)
{
    if (laHauteur_ <= 0 || laLargeur_ <= 0)
        return;
    // Only the lines that cross the part to draw (one more on each side does no harm).
    const QRect zone = event->rect();
    auto rang = [](float position, float origine, float plus, float pas) { return int(std::floor((position - origine + plus) / pas)); };
    QPainter p(this);
    for (const QRectF& r : horizontales(rang(zone.top(), leY_, laHauteurPlus_, laHauteur_) - 1,
                                        rang(zone.bottom(), leY_, laHauteurPlus_, laHauteur_) + 1))
        p.fillRect(r, grisFonce);
    for (const QRectF& r : verticales(rang(zone.left(), leX_, laLargeurPlus_, laLargeur_) - 1,
                                      rang(zone.right(), leX_, laLargeurPlus_, laLargeur_) + 1))
        p.fillRect(r, grisFonce);
}
