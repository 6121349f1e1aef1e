#pragma once
// The view behind a grid window's central matrix: it draws the grid lines through the middle of the
// spacing between rows and between columns, over the whole view, from the matrix's place on.
#include <QList>
#include <QRectF>
#include <QWidget>

#include <climits>

namespace ui {
class CellMatrix;
}

class CadrillageView : public QWidget {
    Q_OBJECT
public:
    explicit CadrillageView(QWidget* parent = nullptr);

    // Takes the matrix's place and pitches; called after the matrix is sized and placed.
    void setCoordonnees(ui::CellMatrix* matrice);

    float leX() const { return leX_; }
    float leY() const { return leY_; }
    float laHauteur() const { return laHauteur_; }
    float laLargeur() const { return laLargeur_; }
    float laHauteurPlus() const { return laHauteurPlus_; }
    float laLargeurPlus() const { return laLargeurPlus_; }

    // The lines of the whole view, as drawn.
    QList<QRectF> lignesHorizontales() const { return horizontales(0, INT_MAX); }
    QList<QRectF> lignesVerticales() const { return verticales(0, INT_MAX); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lines i of first..last only (a grid view can be tens of thousands of points high).
    QList<QRectF> horizontales(int first, int last) const;
    QList<QRectF> verticales(int first, int last) const;

    float leX_ = 0, leY_ = 0;
    float laHauteur_ = 0, laLargeur_ = 0;
    float laHauteurPlus_ = 0, laLargeurPlus_ = 0;
};
