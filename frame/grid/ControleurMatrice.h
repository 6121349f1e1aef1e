#pragma once
// The base of the grid windows' controllers. A grid window shows a row-header matrix on the left
// (one cell per student or line), a column-header matrix on top (one cell per element, unit or
// question) and a central matrix of cells, each in a view of its own inside a scroll area; this
// base grows, shrinks, clears, sizes and places them, and keeps the three in step.
//
// Coordinates are the widgets' own: y grows downwards, so a matrix "5 points below the top of its
// view" is at y = 5.
#include "ui/CellMatrix.h"

#include <QColor>
#include <QFont>
#include <QObject>

class ControleurMatrice : public QObject {
    Q_OBJECT
public:
    explicit ControleurMatrice(QObject* parent = nullptr) : QObject(parent) {}

    // No selected cell left, and redrawn.
    void rafraichirMatrice(ui::CellMatrix* matrice);
    void initialiserCellule(ui::MatrixCell cellule, const QFont& font, const QColor& backgroundColor,
                            const QColor& textColor, bool editable, bool wraps);

    // Each then sizes the matrix to its cells.
    void ajouterLigneAMatrice(ui::CellMatrix* matrice);
    void retirerLigneAMatrice(ui::CellMatrix* matrice);
    void ajouterColonneAMatrice(ui::CellMatrix* matrice);
    void retirerColonneAMatrice(ui::CellMatrix* matrice);

    void dimensionnerMatriceLigne(ui::CellMatrix* matrice, QWidget* vue, float hauteur);
    void dimensionnerMatriceColonne(ui::CellMatrix* matrice, QWidget* vue);
    // The windows pass the column-header view's width, the row-header view's height, the
    // column-header matrix's x and the row-header matrix's y.
    void dimensionnerMatriceCentrale(ui::CellMatrix* matrice, QWidget* vue, float largeur, float hauteur, float x, float y);

    // Back to one row (and one column for the centre), whose first n cells are emptied.
    void nettoyerMatriceLigne(ui::CellMatrix* matrice, QWidget* vue, float hauteur, int n);
    void nettoyerMatriceColonne(ui::CellMatrix* matrice, QWidget* vue, int n);
    void nettoyerMatriceCentrale(ui::CellMatrix* matrice, QWidget* vue, float largeur, float hauteur, float x, float y);

    // Selects the header cell of the row (column) and lights, or puts out, the whole row (column).
    void positionnerMatriceLigne(ui::CellMatrix* matrice, int surLigne, bool enMode);
    void positionnerMatriceColonne(ui::CellMatrix* matrice, int surColonne, bool enMode);

    // Keeps the three in step: scrolling the centre scrolls the row header up and down and the
    // column header sideways, and the other way round; the centre's selected cell lights its row
    // in the row header and its column in the column header. Each matrix must already lie in its
    // view inside its scroll area.
    void lierMatrices(ui::CellMatrix* ligne, ui::CellMatrix* colonne, ui::CellMatrix* centrale);
};
