/*
 * Builds a grid of three linked matrices, a row header, a column header and a centre, each in its
 * own scroll area, and checks the controller that clears, grows, sizes and scrolls them together.
 * A typical test calls construire() once, then remplir() for each load of data, where the headers
 * are measured before the centre because the centre takes its size and place from them. Other
 * tests go to the model behind a matrix, to the end of an edit, or to the view that draws the grid
 * lines, whose pixels are read from a grabbed image.
 */
#include "CadrillageView.h"
#include "ControleurMatrice.h"
#include "HackedMatrix.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The actions a matrix sends, as (row, column).
struct Actions : QList<QPoint> {
    explicit Actions(ui::CellMatrix* m)
    {
        // The point keeps the column in x and the row in y. The slot writes to this object, so it
        // must live as long as the matrix can still send actions.
        QObject::connect(m, &ui::CellMatrix::action, m, [this](int r, int k) { append(QPoint(k, r)); });
    }
};

const QColor grisFonce(85, 85, 85);

QScrollArea* zone(QWidget* fenetre, QWidget* vue, const QRect& place)
{
    // The window owns the scroll area and, through setWidget(), the scroll area owns the view.
    // Without a frame the viewport can use the whole of place, and since the view is not resized
    // with it, the view's own size sets how far it scrolls.
    auto* z = new QScrollArea(fenetre);
    z->setGeometry(place);
    vue->resize(place.size()); // as laid out in the window's form
    z->setFrameShape(QFrame::NoFrame);
    z->setWidgetResizable(false);
    z->setWidget(vue);
    return z;
}

// A grid window as the grid windows build theirs: three matrices, each in its view inside a
// scroll area, the central view drawing the grid lines.
class Grille : public ::testing::Test {
protected:
    // The centre's type is a parameter so that an ordinary CellMatrix can stand where HackedMatrix
    // normally does; the headers are HackedMatrix either way.
    template <class Matrice = HackedMatrix>
    void construire()
    {
        vueLigne = new QWidget;
        vueColonne = new QWidget;
        vueCentrale = new CadrillageView;
        ligne = new HackedMatrix(vueLigne);
        colonne = new HackedMatrix(vueColonne);
        centrale = new Matrice(vueCentrale);
        ligne->setCellSize({140, 18});
        ligne->setIntercellSpacing({2, 2});
        colonne->setCellSize({60, 30});
        colonne->setIntercellSpacing({2, 2});
        centrale->setCellSize({60, 18});
        centrale->setIntercellSpacing({2, 2});
        zoneLigne = zone(&fenetre, vueLigne, {0, 40, 150, 360});
        zoneColonne = zone(&fenetre, vueColonne, {150, 0, 450, 40});
        zoneCentrale = zone(&fenetre, vueCentrale, {150, 40, 450, 360});
        // The headers show no bars of their own: they follow the centre when it scrolls, once
        // lierMatrices() has linked the three.
        for (QScrollArea* z : {zoneLigne, zoneColonne}) {
            z->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            z->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        fenetre.resize(600, 400);
        fenetre.show();
        c.lierMatrices(ligne, colonne, centrale);
    }

    // What a grid window does at each load of data.
    void remplir(int lignes, int colonnes)
    {
        // Each clear brings its matrix back to a single row or column, which is why the loops that
        // follow begin at 1 and why a smaller load leaves nothing of a larger one.
        c.nettoyerMatriceLigne(ligne, vueLigne, float(zoneLigne->viewport()->height()), 1);
        c.nettoyerMatriceColonne(colonne, vueColonne, 1);
        c.nettoyerMatriceCentrale(centrale, vueCentrale, 1, 1, 0, 0);
        for (int r = 1; r < lignes; ++r) {
            c.ajouterLigneAMatrice(ligne);
            c.ajouterLigneAMatrice(centrale);
        }
        for (int k = 1; k < colonnes; ++k) {
            c.ajouterColonneAMatrice(colonne);
            c.ajouterColonneAMatrice(centrale);
        }
        for (int r = 0; r < lignes; ++r) {
            ligne->cellAt(r, 0).setText(QStringLiteral("Etudiant %1").arg(r));
            for (int k = 0; k < colonnes; ++k)
                c.initialiserCellule(centrale->cellAt(r, k), fenetre.font(), Qt::white, Qt::black, true, false);
        }
        for (int k = 0; k < colonnes; ++k)
            colonne->cellAt(0, k).setText(QStringLiteral("EC %1").arg(k));
        // Headers first: the centre's call takes the width of the column view, the height of the
        // row view and the header positions, which these two calls settle. The grid lines come
        // after, as setCoordonnees() is given the finished centre.
        c.dimensionnerMatriceLigne(ligne, vueLigne, float(zoneLigne->viewport()->height()));
        c.dimensionnerMatriceColonne(colonne, vueColonne);
        c.dimensionnerMatriceCentrale(centrale, vueCentrale, float(vueColonne->width()), float(vueLigne->height()),
                                      float(colonne->x()), float(ligne->y()));
        vueCentrale->setCoordonnees(centrale);
        for (ui::CellMatrix* m : {ligne, colonne, centrale})
            c.rafraichirMatrice(m);
        QApplication::processEvents();
    }

    // Where a matrix's top-left corner shows in its scroll area.
    static QPoint aLEcran(QWidget* m, QScrollArea* z) { return m->mapTo(z->viewport(), QPoint(0, 0)); }

    ui::ScriptedAlerts alertes{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    // Declared before fenetre and so destroyed after it: the controller is still there while the
    // window deletes the matrices linked to it.
    ControleurMatrice c;
    QWidget fenetre;
    QWidget* vueLigne = nullptr;
    QWidget* vueColonne = nullptr;
    CadrillageView* vueCentrale = nullptr;
    ui::CellMatrix* ligne = nullptr;
    ui::CellMatrix* colonne = nullptr;
    ui::CellMatrix* centrale = nullptr;
    QScrollArea* zoneLigne = nullptr;
    QScrollArea* zoneColonne = nullptr;
    QScrollArea* zoneCentrale = nullptr;
};

TEST_F(Grille, ARebuildSizesAndPlacesTheThreeMatricesAlike)
{
    construire();
    remplir(50, 20);
    // 20 columns of 60 with 19 gaps of 2 make 1238, and 50 rows of 18 with 49 gaps make 998.
    EXPECT_EQ(centrale->size(), QSize(20 * 60 + 19 * 2, 50 * 18 + 49 * 2)) << "cells and the spacings between them";
    EXPECT_EQ(ligne->height(), centrale->height());
    EXPECT_EQ(vueColonne->width(), colonne->width());
    EXPECT_EQ(vueCentrale->size(), QSize(vueColonne->width(), vueLigne->height()));
    EXPECT_EQ(centrale->pos(), QPoint(colonne->x(), ligne->y()));

    // Loaded again with less: back to the new size, nothing of the old load left.
    remplir(3, 2);
    EXPECT_EQ(centrale->numberOfRows(), 3);
    EXPECT_EQ(centrale->numberOfColumns(), 2);
    EXPECT_EQ(colonne->numberOfColumns(), 2);
    EXPECT_EQ(ligne->numberOfRows(), 3);
    EXPECT_EQ(centrale->cellAt(0, 0).text(), "");
    // Two columns and three rows now make 122 by 58. The row header, at 58 points, is shorter than
    // its scroll area of 360, which is what brings in the offset of 5 below.
    EXPECT_EQ(centrale->size(), QSize(2 * 60 + 2, 3 * 18 + 2 * 2));
    EXPECT_EQ(ligne->y(), 5) << "a short row header hangs 5 points below the top of its view";
    EXPECT_EQ(centrale->y(), 5) << "and the centre with it";
    EXPECT_EQ(vueCentrale->leY(), 5.0f);
}

TEST_F(Grille, TheRowHeaderViewIsAsHighAsAskedOrAsItsMatrix)
{
    // The view takes the larger of the asked height and the matrix's own 198 points. The offset of
    // 5 appears when the asked height is greater: 300 gives 300 and 5, while 198 and 100 both give
    // 198 and 0.
    struct Cas {
        int lignes;
        float hauteur;
        int hauteurVue;
        int y;
    };
    construire();
    // 10 rows: 10 x 18 + 9 x 2 = 198 points.
    for (const Cas& k : {Cas{10, 300, 300, 5}, Cas{10, 198, 198, 0}, Cas{10, 100, 198, 0}}) {
        while (ligne->numberOfRows() < k.lignes)
            c.ajouterLigneAMatrice(ligne);
        c.dimensionnerMatriceLigne(ligne, vueLigne, k.hauteur);
        EXPECT_EQ(vueLigne->height(), k.hauteurVue) << k.hauteur;
        EXPECT_EQ(ligne->y(), k.y) << k.hauteur;
    }
}

TEST_F(Grille, ClearingKeepsOneRowOrColumnAndEmptiesItsFirstCells)
{
    construire();
    // A column header of one column and three rows.
    c.nettoyerMatriceColonne(colonne, vueColonne, 1);
    for (int r = 0; r < 2; ++r)
        colonne->addRow();
    for (int r = 0; r < 3; ++r) {
        colonne->cellAt(r, 0).setText("x");
        colonne->cellAt(r, 0).setTag(7);
        colonne->cellAt(r, 0).setState(1);
    }
    // The last argument counts the cells to empty: with 2, rows 0 and 1 lose text, tag and state,
    // and row 2 keeps its "x".
    c.nettoyerMatriceColonne(colonne, vueColonne, 2);
    EXPECT_EQ(colonne->numberOfColumns(), 1);
    EXPECT_EQ(colonne->numberOfRows(), 3) << "only columns are taken away";
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(colonne->cellAt(r, 0).text(), "") << r;
        EXPECT_EQ(colonne->cellAt(r, 0).tag(), 0) << r;
        EXPECT_EQ(colonne->cellAt(r, 0).state(), 0) << r;
    }
    EXPECT_EQ(colonne->cellAt(2, 0).text(), "x") << "only the first n cells";

    // A row header of check boxes: its first cells are shown again rather than emptied; asking for
    // more cells than there are is harmless.
    ligne->setCellKind(ui::CellKind::Button);
    // The header now has two columns and, after the two additions, three rows. The clear removes
    // rows down to one, and the 5 cells asked for exceed the two that are left.
    ligne->addColumn();
    c.ajouterLigneAMatrice(ligne);
    c.ajouterLigneAMatrice(ligne);
    ligne->cellAt(0, 0).setTransparent(true);
    ligne->cellAt(0, 0).setText("titre");
    ligne->cellAt(0, 1).setTransparent(true);
    c.nettoyerMatriceLigne(ligne, vueLigne, 300, 5);
    EXPECT_EQ(ligne->numberOfRows(), 1);
    EXPECT_FALSE(ligne->cellAt(0, 0).isTransparent());
    EXPECT_FALSE(ligne->cellAt(0, 1).isTransparent());
    EXPECT_EQ(ligne->cellAt(0, 0).text(), "titre");

    // The centre: one cell, emptied, nothing selected.
    remplir(4, 4);
    centrale->selectCell(2, 2);
    centrale->cellAt(0, 0).setText("12,5");
    centrale->cellAt(0, 0).setTag(3);
    // The four figures are the view's width and height, then the place of the matrix in it.
    c.nettoyerMatriceCentrale(centrale, vueCentrale, 200, 100, 0, 5);
    EXPECT_EQ(centrale->numberOfRows(), 1);
    EXPECT_EQ(centrale->numberOfColumns(), 1);
    EXPECT_EQ(centrale->cellAt(0, 0).text(), "");
    EXPECT_EQ(centrale->cellAt(0, 0).tag(), 0);
    EXPECT_EQ(centrale->selectedRow(), -1);
    EXPECT_EQ(vueCentrale->size(), QSize(200, 100));
    EXPECT_EQ(centrale->pos(), QPoint(0, 5));
}

TEST_F(Grille, CellsKeepTheirDataWhenRowsAndColumnsComeAndGo)
{
    construire();
    c.nettoyerMatriceCentrale(centrale, vueCentrale, 100, 100, 0, 0);
    for (int k = 0; k < 2; ++k) {
        c.ajouterLigneAMatrice(centrale);
        c.ajouterColonneAMatrice(centrale);
    }
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            // Text and tag carry the cell's coordinates, so cell (2, 1) holds "21" and 21 and any
            // displacement shows at once.
            centrale->cellAt(r, k).setText(QStringLiteral("%1%2").arg(r).arg(k));
            centrale->cellAt(r, k).setTag(10 * r + k);
            centrale->cellAt(r, k).setKeyEquivalent(QString(QChar('A' + k)));
        }
    c.ajouterColonneAMatrice(centrale);
    c.ajouterLigneAMatrice(centrale);
    EXPECT_EQ(centrale->size(), QSize(4 * 60 + 3 * 2, 4 * 18 + 3 * 2));
    EXPECT_EQ(centrale->cellAt(2, 1).text(), "21");
    EXPECT_EQ(centrale->cellAt(2, 1).tag(), 21);
    EXPECT_EQ(centrale->cellAt(1, 2).keyEquivalent(), "C");
    EXPECT_EQ(centrale->cellAt(3, 3).text(), "") << "a new cell starts empty";
    EXPECT_EQ(centrale->cellAt(2, 3).tag(), 0);

    // Removal takes the last column or row, so cell (2, 1) must come through with its text.
    c.retirerColonneAMatrice(centrale);
    c.retirerColonneAMatrice(centrale);
    c.retirerLigneAMatrice(centrale);
    EXPECT_EQ(centrale->numberOfColumns(), 2);
    EXPECT_EQ(centrale->numberOfRows(), 3);
    EXPECT_EQ(centrale->cellAt(2, 1).text(), "21");
    EXPECT_EQ(centrale->size(), QSize(2 * 60 + 2, 3 * 18 + 2 * 2));
    EXPECT_FALSE(centrale->cellAt(0, 2).isValid()) << "the removed column is gone";
    centrale->cellAt(0, 2).setText("perdu"); // an absent cell takes no change

    // Rows added in one step are new cells in the matrix's look, the others kept.
    ui::CellStyle gras = centrale->prototype();
    gras.textColor = Qt::blue;
    centrale->setPrototype(gras);
    centrale->addRows(3);
    centrale->addRows(0);
    EXPECT_EQ(centrale->numberOfRows(), 6);
    EXPECT_EQ(centrale->cellAt(2, 1).text(), "21");
    EXPECT_EQ(centrale->cellAt(5, 1).text(), "");
    EXPECT_EQ(centrale->cellAt(5, 1).textColor(), QColor(Qt::blue));
    EXPECT_NE(centrale->cellAt(2, 1).textColor(), QColor(Qt::blue));
    EXPECT_FALSE(centrale->cellAt(6, 0).isValid());

    // Columns likewise, beyond the room the rows keep for new columns, with one notice to the views.
    QSignalSpy annonces(centrale->model(), &QAbstractItemModel::columnsInserted);
    centrale->addColumns(20);
    centrale->addColumns(0);
    EXPECT_EQ(annonces.count(), 1);
    EXPECT_EQ(centrale->numberOfColumns(), 22);
    EXPECT_EQ(centrale->cellAt(2, 1).text(), "21");
    EXPECT_EQ(centrale->cellAt(2, 1).tag(), 21);
    EXPECT_EQ(centrale->cellAt(1, 0).keyEquivalent(), "A");
    EXPECT_EQ(centrale->cellAt(5, 21).text(), "");
    EXPECT_EQ(centrale->cellAt(2, 21).tag(), 0);
    EXPECT_EQ(centrale->cellAt(0, 12).textColor(), QColor(Qt::blue));
    EXPECT_FALSE(centrale->cellAt(0, 22).isValid());

    // Emptied completely, a matrix still grows back whole cells, and a clear gives it its row back.
    ui::CellMatrix seule;
    // A new matrix starts with one cell, so taking its column and its row leaves nothing. A cell
    // needs both to exist, hence a lone addColumn() must supply the missing row as well.
    seule.removeColumn(0);
    seule.removeRow(0);
    EXPECT_EQ(seule.numberOfRows(), 0);
    EXPECT_EQ(seule.sizeForCells(), QSize(0, 0));
    seule.addColumn();
    EXPECT_TRUE(seule.cellAt(0, 0).isValid());
    const auto vider = [](ui::CellMatrix& m) {
        m.removeColumn(0);
        m.removeRow(0);
    };
    ui::CellMatrix sansColonne, sansLigne;
    vider(sansColonne);
    vider(sansLigne);
    sansColonne.addRows(2);
    sansLigne.addColumns(3);
    EXPECT_EQ(QSize(sansColonne.numberOfColumns(), sansColonne.numberOfRows()), QSize(1, 2)) << "rows with no column get one";
    EXPECT_EQ(QSize(sansLigne.numberOfColumns(), sansLigne.numberOfRows()), QSize(3, 1)) << "columns with no row get one";
    EXPECT_TRUE(sansColonne.cellAt(1, 0).isValid());
    EXPECT_TRUE(sansLigne.cellAt(0, 2).isValid());
    // Without a row again, the matrix gets one from the clear, so loading loops that begin at row
    // 1 still give the right count.
    seule.removeRow(0);
    QWidget vue;
    c.nettoyerMatriceLigne(&seule, &vue, 100, 1);
    EXPECT_EQ(seule.numberOfRows(), 1);
}

TEST_F(Grille, CellsShowTheirColoursAndOnlyEditableCellsEdit)
{
    construire();
    remplir(4, 4);
    QFont gras = fenetre.font();
    gras.setBold(true);
    // The arguments after the font are background, text colour, editable and wrapping, as the
    // checks below read them back.
    c.initialiserCellule(centrale->cellAt(1, 1), gras, Qt::red, Qt::white, false, true);
    const ui::MatrixCell cellule = centrale->cellAt(1, 1);
    EXPECT_TRUE(cellule.font().bold());
    EXPECT_EQ(cellule.background(), QColor(Qt::red));
    EXPECT_EQ(cellule.textColor(), QColor(Qt::white));
    EXPECT_TRUE(cellule.wraps());
    const QModelIndex fige = centrale->model()->index(1, 1), libre = centrale->model()->index(1, 2);
    EXPECT_FALSE(centrale->model()->flags(fige) & Qt::ItemIsEditable);
    EXPECT_TRUE(centrale->model()->flags(libre) & Qt::ItemIsEditable);
    EXPECT_FALSE(centrale->cellAt(1, 2).font().bold()) << "a look set on one cell stays on that cell";

    // A cell without background lets the grid lines through the spacing; a coloured one covers
    // its own rectangle only.
    c.initialiserCellule(centrale->cellAt(0, 0), fenetre.font(), QColor(), Qt::black, true, false);
    const QImage image = vueCentrale->grab(QRect(0, 0, 200, 100)).toImage();
    const QPoint dansCellule = centrale->pos() + centrale->cellFrame(1, 1).center();
    EXPECT_EQ(image.pixelColor(dansCellule), QColor(Qt::red));
    // Rows are 18 high and 2 apart, so the gap fills y = 18 and 19, and the line is drawn on 19.
    // Between columns the gap is x = 60 and 61, with the line on 61.
    const QPoint entreDeuxLignes = centrale->pos() + QPoint(30, 19); // between rows 0 and 1
    EXPECT_EQ(image.pixelColor(entreDeuxLignes), grisFonce);
    const QPoint entreDeuxColonnes = centrale->pos() + QPoint(61, 5); // between columns 0 and 1
    EXPECT_EQ(image.pixelColor(entreDeuxColonnes), grisFonce);

    // Editing refused on a fixed cell, allowed on an editable one.
    centrale->setCurrentIndex(fige);
    centrale->edit(fige);
    EXPECT_FALSE(centrale->viewport()->findChild<QLineEdit*>());
    centrale->setCurrentIndex(libre);
    centrale->edit(libre);
    EXPECT_TRUE(centrale->viewport()->findChild<QLineEdit*>());
}

TEST_F(Grille, ButtonCellsTurnOnAndOffWhenClickedUnlessTransparent)
{
    construire();
    centrale->setCellKind(ui::CellKind::Button);
    remplir(3, 3);
    centrale->cellAt(0, 1).setTransparent(true);
    Actions actions(centrale);
    // The events go straight to the viewport, with no real pointer needed. On release the button
    // that changed is the left one while none is still held, which is how Qt reports it.
    auto clic = [this](int r, int k) {
        const QPoint p = centrale->cellFrame(r, k).center();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, centrale->viewport()->mapToGlobal(p), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(centrale->viewport(), &e);
        }
    };
    clic(0, 0);
    EXPECT_EQ(centrale->cellAt(0, 0).state(), 1);
    clic(0, 0);
    EXPECT_EQ(centrale->cellAt(0, 0).state(), 0);
    clic(0, 1);
    EXPECT_EQ(centrale->cellAt(0, 1).state(), 0);
    // Two clicks on (0, 0) give two actions; the transparent cell neither changes state nor sends
    // one.
    EXPECT_EQ(actions.count(), 2);
    EXPECT_EQ(actions.first(), QPoint(0, 0));
}

TEST_F(Grille, ScrollingOneScrollsTheOthersEvenAtTheEnd)
{
    construire();
    remplir(200, 40);
    QScrollBar* vc = zoneCentrale->verticalScrollBar();
    QScrollBar* hc = zoneCentrale->horizontalScrollBar();
    ASSERT_GT(vc->maximum(), 0);
    ASSERT_GT(hc->maximum(), 0);

    // Row header and centre have areas of equal height, but the centre loses room to its scroll
    // bars and so can scroll further than the header. The maximum is the value at which a header
    // limited to its own range would fall behind.
    for (int valeur : {300, vc->maximum()}) {
        vc->setValue(valeur);
        EXPECT_EQ(vc->value(), valeur) << "the header's shorter reach must not hold the centre back";
        EXPECT_EQ(aLEcran(ligne, zoneLigne).y(), aLEcran(centrale, zoneCentrale).y()) << valeur;
    }
    for (int valeur : {250, hc->maximum()}) {
        hc->setValue(valeur);
        EXPECT_EQ(hc->value(), valeur);
        EXPECT_EQ(aLEcran(colonne, zoneColonne).x(), aLEcran(centrale, zoneCentrale).x()) << valeur;
    }

    // The wheel over the row header scrolls the rows of the whole grid.
    vc->setValue(0);
    const QPointF p(20, 20);
    // A wheel delta of -120 is one notch downwards. It is sent to the header, while the check
    // reads the centre's scroll bar.
    QWheelEvent roue(p, ligne->viewport()->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(ligne->viewport(), &roue);
    EXPECT_GT(vc->value(), 0);
    EXPECT_EQ(aLEcran(ligne, zoneLigne).y(), aLEcran(centrale, zoneCentrale).y());
}

TEST_F(Grille, TheSelectedCellLightsItsRowAndColumnInTheHeaders)
{
    construire();
    remplir(10, 10);
    // Gathers the lit cells as (column, row) over the whole matrix, so a cell left lit by an
    // earlier selection would show up as an extra entry.
    auto allumees = [](ui::CellMatrix* m) {
        QList<QPoint> cellules;
        for (int r = 0; r < m->numberOfRows(); ++r)
            for (int k = 0; k < m->numberOfColumns(); ++k)
                if (m->cellAt(r, k).isHighlighted())
                    cellules << QPoint(k, r);
        return cellules;
    };
    // Cell (3, 4) lights row 3 in the row header, written {0, 3}, and column 4 in the column
    // header, written {4, 0}.
    centrale->setCurrentIndex(centrale->model()->index(3, 4));
    EXPECT_EQ(allumees(ligne), (QList<QPoint>{{0, 3}}));
    EXPECT_EQ(allumees(colonne), (QList<QPoint>{{4, 0}}));
    EXPECT_EQ(ligne->selectedRow(), 3);

    centrale->setCurrentIndex(centrale->model()->index(6, 1));
    EXPECT_EQ(allumees(ligne), (QList<QPoint>{{0, 6}})) << "the former row is put out";
    EXPECT_EQ(allumees(colonne), (QList<QPoint>{{1, 0}}));

    // Refreshing the centre drops its selection, and the headers must go dark with it.
    c.rafraichirMatrice(centrale);
    EXPECT_EQ(centrale->selectedRow(), -1);
    EXPECT_TRUE(allumees(ligne).isEmpty());
    EXPECT_TRUE(allumees(colonne).isEmpty());

    // Lit again after a clear, put out again by the next one.
    centrale->setCurrentIndex(centrale->model()->index(2, 2));
    EXPECT_EQ(allumees(ligne), (QList<QPoint>{{0, 2}}));
    c.rafraichirMatrice(centrale);
    EXPECT_TRUE(allumees(ligne).isEmpty());
}

TEST_F(Grille, AColumnResetInOnePassKeepsWhatItsChangeLeaves)
{
    construire();
    remplir(4, 3);
    ui::CellMatrixModel* modele = centrale->matrixModel();
    centrale->cellAt(1, 1).setAppearance(QFont(), Qt::red, Qt::blue, true, false);
    centrale->cellAt(2, 1).setKeyEquivalent(QStringLiteral("K"));
    // Text and tag are the same for the whole column, but the function is applied to each cell's
    // own style. It touches background and editable, so the blue text of row 1 remains and row 0
    // stays without it.
    modele->resetColumn(1, QStringLiteral("x"), 7, [](ui::CellStyle& s) {
        s.background = Qt::yellow;
        s.editable = false;
    });
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(centrale->cellAt(r, 1).text(), "x");
        EXPECT_EQ(centrale->cellAt(r, 1).tag(), 7);
        EXPECT_EQ(centrale->cellAt(r, 1).background(), QColor(Qt::yellow));
        EXPECT_FALSE(modele->style(r, 1).editable);
        EXPECT_NE(centrale->cellAt(r, 0).text(), "x") << "the other columns are left alone";
    }
    EXPECT_EQ(centrale->cellAt(1, 1).textColor(), QColor(Qt::blue)) << "each cell keeps what the change leaves of its own look";
    EXPECT_NE(centrale->cellAt(0, 1).textColor(), QColor(Qt::blue));
    EXPECT_EQ(centrale->cellAt(2, 1).keyEquivalent(), "K");
    modele->resetColumn(3, QStringLiteral("y"), 1, [](ui::CellStyle&) {}); // no such column: nothing happens
    EXPECT_FALSE(centrale->cellAt(0, 3).isValid());
}

TEST_F(Grille, AColumnRestyledKeepsEachCellsTextTagAndOwnBackground)
{
    construire();
    remplir(5, 2);
    ui::CellMatrixModel* modele = centrale->matrixModel();
    // Looks that come back down the column: red, green, red, green, red.
    for (int r = 0; r < 5; ++r) {
        // Equal looks are separated by a different one, so a restyle that carried one row's look
        // over to the next would give a row the wrong colour.
        centrale->cellAt(r, 1).setAppearance(QFont(), r % 2 ? Qt::green : Qt::red, Qt::black, false, false);
        centrale->cellAt(r, 1).setText(QString::number(r));
        centrale->cellAt(r, 1).setTag(10 + r);
    }
    // A fixed cell outside the column, which would become editable if the restyle spread.
    centrale->cellAt(2, 0).setAppearance(QFont(), Qt::blue, Qt::black, false, false);
    modele->restyleColumn(1, [](ui::CellStyle& s) { s.editable = true; });
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(centrale->cellAt(r, 1).text(), QString::number(r));
        EXPECT_EQ(centrale->cellAt(r, 1).tag(), 10 + r);
        EXPECT_EQ(centrale->cellAt(r, 1).background(), QColor(r % 2 ? Qt::green : Qt::red));
        EXPECT_TRUE(modele->style(r, 1).editable);
    }
    EXPECT_FALSE(modele->style(2, 0).editable) << "the other columns are left alone";
}

// Ends the edit of a cell with Tab, which moves the selection on to the next cell.
void finirEdition(ui::CellMatrix* m, int r, int k, const QString& texte)
{
    const QModelIndex i = m->model()->index(r, k);
    m->setCurrentIndex(i);
    m->edit(i);
    // The editor is looked up as the viewport's QLineEdit child. A failed ASSERT leaves this
    // helper only, not the test that called it.
    auto* editeur = m->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editeur);
    editeur->setText(texte);
    // Tab in the editor commits and moves on, so one key both stores the text and changes the
    // current cell.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(editeur, &tab);
}

template <class Matrice>
struct FinDEdition {
    // True for a matrix other than HackedMatrix: moving to the next cell after an edit then
    // scrolls it into view.
    static constexpr bool defile = !std::is_same_v<Matrice, HackedMatrix>;
};

// The same test body runs for both types in Matrices; TypeParam goes to construire() as the
// centre's type.
template <class Matrice>
class EndOfEdit : public Grille {};
using Matrices = ::testing::Types<HackedMatrix, ui::CellMatrix>;
TYPED_TEST_SUITE(EndOfEdit, Matrices);

// Only the grid's own matrix keeps still; an ordinary matrix, in the same place, scrolls.
TYPED_TEST(EndOfEdit, EndingAnEditDoesNotScrollButALaterMoveDoes)
{
    this->template construire<TypeParam>();
    this->remplir(10, 20);
    QScrollBar* h = this->zoneCentrale->horizontalScrollBar();
    // The last column wholly in sight.
    const int vue = this->zoneCentrale->viewport()->width();
    // Stops at the last column whose right edge is in sight, so the next cell, to which Tab moves,
    // is not wholly visible. Columns start 62 points apart: in a viewport 450 wide column 6 ends
    // at 431 and column 7 at 493, so k is 6.
    int k = 0;
    while (this->centrale->cellFrame(0, k + 1).right() < vue)
        ++k;
    Actions actions(this->centrale);

    finirEdition(this->centrale, 0, k, "12,5");
    EXPECT_EQ(this->centrale->cellAt(0, k).text(), "12,5");
    EXPECT_EQ(this->centrale->currentIndex(), this->centrale->model()->index(0, k + 1));
    EXPECT_EQ(h->value() > 0, FinDEdition<TypeParam>::defile);
    // Read from the class rather than from one matrix, and expected back at 0 once the edit has
    // ended, whichever type of centre is in use.
    EXPECT_EQ(HackedMatrix::dontscroll(), 0);
    // One edit sends one action, for the edited cell and not for the one Tab moved to.
    ASSERT_EQ(actions.count(), 1);
    EXPECT_EQ(actions.first(), QPoint(k, 0));

    if (!FinDEdition<TypeParam>::defile) {
        // The next cell's editor, if one opened, is left first.
        if (QLineEdit* editeur = this->centrale->viewport()->template findChild<QLineEdit*>()) {
            QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(editeur, &echap);
        }
        QKeyEvent droite(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(this->centrale, &droite);
        EXPECT_GT(h->value(), 0) << "an arrow key after the edit scrolls";
    }
}

TEST(CadrillageView, DrawsALineThroughTheMiddleOfEachSpacing)
{
    QWidget fenetre;
    auto* vue = new CadrillageView(&fenetre);
    vue->resize(300, 100);
    ui::CellMatrix matrice(vue);
    matrice.setCellSize({60, 18});
    matrice.setIntercellSpacing({2, 2});
    matrice.move(3, 5);
    vue->setCoordonnees(&matrice);
    // The pitch is a cell plus its spacing, 18 + 2 = 20, and half the spacing is 1. The first
    // horizontal line is then at 5 + 18 + 1 = 24 and the first vertical one at 3 + 60 + 1 = 64.
    EXPECT_EQ(vue->laHauteur(), 20.0f);
    EXPECT_EQ(vue->laLargeurPlus(), 1.0f);

    // 100 points high, a pitch of 20: lines 1 to 6, from the matrix's place on.
    QList<qreal> ys;
    for (const QRectF& r : vue->lignesHorizontales())
        ys << r.y();
    EXPECT_EQ(ys, (QList<qreal>{24, 44, 64, 84, 104, 124}));
    EXPECT_EQ(vue->lignesHorizontales().first(), QRectF(3, 24, 300, 1));
    EXPECT_EQ(vue->lignesVerticales().first(), QRectF(64, 5, 1, 100));
    const QImage image = vue->grab().toImage();
    EXPECT_NE(image.pixelColor(1, 24), grisFonce) << "horizontal lines start at the matrix";
}

TEST(CadrillageView, LinesFallInTheSpacingNotUnderTheCells)
{
    // Spacing (w, h); the points of the first gap below row 0 and right of column 0.
    struct Cas {
        QSize espace;
        QPoint ligne, colonne;
    };
    // The gap under row 0 begins at y = 18. A spacing of 1 leaves just that pixel, 2 leaves 18 and
    // 19, 3 leaves 18 to 20, and the line falls on 18, 19 and 19.
    for (const Cas& k : {Cas{{2, 2}, {30, 19}, {61, 5}}, Cas{{1, 1}, {30, 18}, {60, 5}}, Cas{{3, 3}, {30, 19}, {61, 5}}}) {
        QWidget fenetre;
        auto* vue = new CadrillageView(&fenetre);
        vue->resize(300, 200);
        auto* matrice = new ui::CellMatrix(vue);
        matrice->setCellSize({60, 18});
        matrice->setIntercellSpacing(k.espace);
        matrice->addRow();
        matrice->addColumn();
        // Opaque white cells hide whatever runs beneath them, so a line that missed the gap would
        // leave no grey there.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                matrice->cellAt(r, c).setAppearance(fenetre.font(), Qt::white, Qt::black, false, false);
        matrice->sizeToCells();
        vue->setCoordonnees(matrice);
        const QImage image = vue->grab().toImage();
        EXPECT_EQ(image.pixelColor(k.ligne), grisFonce) << k.espace.height();
        EXPECT_EQ(image.pixelColor(k.colonne), grisFonce) << k.espace.width();
        EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::white)) << "the cells are drawn over the lines";
    }
}

} // namespace
