/*
 * Keeps the matrices of a grid window and the views that hold them at matching sizes. Clearing
 * puts back a missing row or column, cuts the surplus, empties what is left, then sizes the view
 * and drops the selection. The headers must be sized before the centre, whose size and place the
 * caller takes from them. Once lierMatrices has run, scroll bars and the centre's selection drive
 * the headers by signals.
 */
#include "ControleurMatrice.h"

#include "ui/ScrollLink.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

namespace {

void redessinerSuperview(QWidget* vue)
{
    // A view that shrinks uncovers part of its parent, so it is the parent that is repainted.
    if (vue && vue->parentWidget())
        vue->parentWidget()->update();
}

// What removing the last row (column) until one is left comes to, in one step: a grid of
// thousands of rows is cleared at each load.
void unSeulRang(ui::CellMatrix* matrice, bool lignes)
{
    // Row (column) 0 is the one kept. An empty matrix stays empty, which is why the callers add a
    // rank first.
    if (lignes && matrice->numberOfRows() > 1)
        matrice->removeRowsFrom(1);
    else if (!lignes && matrice->numberOfColumns() > 1)
        matrice->removeColumnsFrom(1);
    matrice->sizeToCells();
}

} // namespace

void ControleurMatrice::rafraichirMatrice(ui::CellMatrix* matrice)
{
    // Must come first, or the deselection could not leave the matrix without a chosen cell. The
    // mode stays on afterwards.
    matrice->setAllowsEmptySelection(true);
    matrice->selectAllCells();
    matrice->deselectAllCells();
    matrice->viewport()->update();
}

void ControleurMatrice::initialiserCellule(ui::MatrixCell cellule, const QFont& font, const QColor& backgroundColor,
                                           const QColor& textColor, bool editable, bool wraps)
{
    cellule.setAppearance(font, backgroundColor, textColor, editable, wraps);
}

void ControleurMatrice::ajouterLigneAMatrice(ui::CellMatrix* matrice)
{
    matrice->addRow();
    matrice->sizeToCells();
}

void ControleurMatrice::retirerLigneAMatrice(ui::CellMatrix* matrice)
{
    // Expects at least one row, since the index is the count minus one: of 8 rows, row 7 goes.
    matrice->removeRow(matrice->numberOfRows() - 1);
    matrice->sizeToCells();
}

void ControleurMatrice::ajouterColonneAMatrice(ui::CellMatrix* matrice)
{
    matrice->addColumn();
    matrice->sizeToCells();
}

void ControleurMatrice::retirerColonneAMatrice(ui::CellMatrix* matrice)
{
    matrice->removeColumn(matrice->numberOfColumns() - 1);
    matrice->sizeToCells();
}

void ControleurMatrice::dimensionnerMatriceLigne(ui::CellMatrix* matrice, QWidget* vue, float hauteur)
{
    const int h = qRound(hauteur);
    vue->resize(vue->width(), h);
    // A matrix shorter than the asked height sits 5 points down; otherwise the view takes the
    // matrix's height. With 400 asked, a matrix of 300 gives a view of 400 and y = 5, one of 900 a
    // view of 900 and y = 0.
    if (h > matrice->height()) {
        matrice->move(matrice->x(), 5);
    } else {
        vue->resize(vue->width(), matrice->height());
        matrice->move(matrice->x(), 0);
    }
    redessinerSuperview(vue);
}

void ControleurMatrice::dimensionnerMatriceColonne(ui::CellMatrix* matrice, QWidget* vue)
{
    // The width is read from the matrix, so it must already be sized to its cells.
    vue->resize(matrice->width(), vue->height());
    matrice->move(0, 0);
    redessinerSuperview(vue);
}

void ControleurMatrice::dimensionnerMatriceCentrale(ui::CellMatrix* matrice, QWidget* vue, float largeur, float hauteur,
                                                    float x, float y)
{
    // Unlike the headers, the matrix's own size plays no part: the caller's figures, rounded to
    // whole points, decide.
    vue->resize(qRound(largeur), qRound(hauteur));
    matrice->move(qRound(x), qRound(y));
    redessinerSuperview(vue);
}

void ControleurMatrice::nettoyerMatriceLigne(ui::CellMatrix* matrice, QWidget* vue, float hauteur, int n)
{
    // The windows count on one row left: an emptied matrix gets its row back.
    if (matrice->numberOfRows() == 0)
        ajouterLigneAMatrice(matrice);
    unSeulRang(matrice, true);
    // n must not exceed the number of columns.
    for (int c = 0; c < n; ++c) {
        ui::MatrixCell cellule = matrice->cellAt(0, c);
        // Cells of another kind keep their text, state and tag.
        if (matrice->cellKind() == ui::CellKind::TextField) {
            cellule.setText(QString());
            cellule.setState(0);
            cellule.setTag(0);
        } else {
            cellule.setTransparent(false);
        }
    }
    // Sized only now, because the view's height depends on the height of the matrix once cut to
    // one row.
    dimensionnerMatriceLigne(matrice, vue, hauteur);
    rafraichirMatrice(matrice);
}

void ControleurMatrice::nettoyerMatriceColonne(ui::CellMatrix* matrice, QWidget* vue, int n)
{
    if (matrice->numberOfColumns() == 0)
        ajouterColonneAMatrice(matrice);
    unSeulRang(matrice, false);
    for (int r = 0; r < n; ++r) {
        ui::MatrixCell cellule = matrice->cellAt(r, 0);
        cellule.setText(QString());
        cellule.setState(0);
        cellule.setTag(0);
    }
    dimensionnerMatriceColonne(matrice, vue);
    rafraichirMatrice(matrice);
}

void ControleurMatrice::nettoyerMatriceCentrale(ui::CellMatrix* matrice, QWidget* vue, float largeur, float hauteur,
                                                float x, float y)
{
    // Both a row and a column must exist before cell (0, 0) is reached below.
    if (matrice->numberOfRows() == 0)
        ajouterLigneAMatrice(matrice);
    if (matrice->numberOfColumns() == 0)
        ajouterColonneAMatrice(matrice);
    unSeulRang(matrice, true);
    unSeulRang(matrice, false);
    // A text field's text and a button's title are the same thing here.
    ui::MatrixCell cellule = matrice->cellAt(0, 0);
    cellule.setText(QString());
    cellule.setState(0);
    cellule.setTag(0);
    dimensionnerMatriceCentrale(matrice, vue, largeur, hauteur, x, y);
    rafraichirMatrice(matrice);
    redessinerSuperview(vue);
}

void ControleurMatrice::positionnerMatriceLigne(ui::CellMatrix* matrice, int surLigne, bool enMode)
{
    // The cell is selected even when enMode is false: putting a row out removes the highlight, not
    // the selection.
    matrice->selectCell(surLigne, 0);
    for (int c = 0; c < matrice->numberOfColumns(); ++c)
        matrice->highlightCell(enMode, surLigne, c);
}

void ControleurMatrice::positionnerMatriceColonne(ui::CellMatrix* matrice, int surColonne, bool enMode)
{
    matrice->selectCell(0, surColonne);
    for (int r = 0; r < matrice->numberOfRows(); ++r)
        matrice->highlightCell(enMode, r, surColonne);
}

void ControleurMatrice::lierMatrices(ui::CellMatrix* ligne, ui::CellMatrix* colonne, ui::CellMatrix* centrale)
{
    QScrollArea* zoneCentrale = centrale->enclosingScrollArea();
    // A header outside a scroll area is just not linked; if the centre has none, neither header
    // is. The selection is followed in either case.
    if (QScrollArea* zone = ligne->enclosingScrollArea(); zone && zoneCentrale)
        ui::linkScrollBars(zoneCentrale->verticalScrollBar(), zone->verticalScrollBar());
    if (QScrollArea* zone = colonne->enclosingScrollArea(); zone && zoneCentrale)
        ui::linkScrollBars(zoneCentrale->horizontalScrollBar(), zone->horizontalScrollBar());

    // The headers light what was last lit, so that moving on puts it out.
    auto allumee = std::make_shared<QPoint>(-1, -1);
    // The lambda's copy keeps the shared point alive between signals: x is the column, y the row,
    // -1 for none. Going from row 2 to row 7 in column 5 puts out row 2 and column 5, then lights
    // row 7 and column 5.
    connect(centrale->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, ligne = QPointer<ui::CellMatrix>(ligne), colonne = QPointer<ui::CellMatrix>(colonne),
             allumee](const QModelIndex& courant) {
                if (!ligne || !colonne)
                    return;
                // Putting out comes before lighting: in the other order, a row or column that
                // stays current would end up dark.
                if (allumee->y() >= 0)
                    positionnerMatriceLigne(ligne, allumee->y(), false);
                if (allumee->x() >= 0)
                    positionnerMatriceColonne(colonne, allumee->x(), false);
                *allumee = courant.isValid() ? QPoint(courant.column(), courant.row()) : QPoint(-1, -1);
                // Putting out has just selected a header cell, so with no current cell the headers
                // must be deselected too.
                if (!courant.isValid()) {
                    ligne->deselectAllCells();
                    colonne->deselectAllCells();
                    return;
                }
                positionnerMatriceLigne(ligne, courant.row(), true);
                positionnerMatriceColonne(colonne, courant.column(), true);
            });
}
