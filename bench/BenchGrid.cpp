// A jury grid of 2,000 students and 60 columns, filled through ControleurMatrice as the grid
// windows fill theirs and drawn offscreen, against a bare QTableView over a minimal model that
// shows the same values. Run with QT_QPA_PLATFORM=offscreen (the default here).
#include "CadrillageView.h"
#include "ControleurMatrice.h"
#include "HackedMatrix.h"

#include "Rapporteur.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollArea>
#include <QTableView>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Lignes = 2000;
constexpr int Colonnes = 60;
const QSize Fenetre(1000, 700);

// Gives marks from 0.0 to 20.0 from the position alone: row 1, column 2 is (37 + 22) / 10 = 5.9.
// Both benchmarks take their texts from these three functions, which is what makes their contents
// equal.
QString note(int r, int c) { return QString::number(((r * 37 + c * 11) % 201) / 10.0, 'f', 1); }
QString etudiant(int r) { return QStringLiteral("Etudiant %1").arg(r + 1); }
QString element(int c) { return QStringLiteral("EC %1").arg(c + 1); }

// Places a view in a scroll area of the window. The scroll area becomes the owner of the view and
// the window that of the scroll area, so the caller deletes neither. The view is sized by hand
// because the area does not resize its widget by default.
QScrollArea* zone(QWidget* fenetre, QWidget* vue, const QRect& place, bool barres)
{
    auto* z = new QScrollArea(fenetre);
    z->setGeometry(place);
    vue->resize(place.size()); // as laid out in the window's form
    z->setFrameShape(QFrame::NoFrame);
    z->setWidget(vue);
    if (!barres) {
        z->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        z->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return z;
}

// The grid window: row header, column header and centre, each in its view in a scroll area.
struct Grille {
    ControleurMatrice c;
    QWidget fenetre;
    // The three views come before the matrices because members are initialised in the order of
    // declaration and each matrix takes its view.
    QWidget* vueLigne = new QWidget;
    QWidget* vueColonne = new QWidget;
    CadrillageView* vueCentrale = new CadrillageView;
    HackedMatrix* ligne = new HackedMatrix(vueLigne);
    HackedMatrix* colonne = new HackedMatrix(vueColonne);
    HackedMatrix* centrale = new HackedMatrix(vueCentrale);
    QScrollArea* zoneLigne;

    Grille()
    {
        ligne->setCellSize({120, 20});
        colonne->setCellSize({60, 30});
        centrale->setCellSize({60, 20});
        // The row header takes the left 122 pixels and the column header the top 32; the centre
        // has the remaining 878 by 668 and is the one part with scroll bars.
        zoneLigne = zone(&fenetre, vueLigne, {0, 32, 122, Fenetre.height() - 32}, false);
        zone(&fenetre, vueColonne, {122, 0, Fenetre.width() - 122, 32}, false);
        zone(&fenetre, vueCentrale, {122, 32, Fenetre.width() - 122, Fenetre.height() - 32}, true);
        fenetre.resize(Fenetre);
        fenetre.show();
        c.lierMatrices(ligne, colonne, centrale);
    }

    // Refills the grid from scratch, so it can be called again on the same window: clear, add rows
    // and columns, fill the cells, set the sizes, then refresh.
    void remplir()
    {
        const float hauteur = float(zoneLigne->viewport()->height());
        c.nettoyerMatriceLigne(ligne, vueLigne, hauteur, 1);
        c.nettoyerMatriceColonne(colonne, vueColonne, 1);
        c.nettoyerMatriceCentrale(centrale, vueCentrale, 1, 1, 0, 0);
        // Starts at 1 because the clearing calls were given one row and one column. Each header
        // grows together with the centre, so that an index means the same student or element in
        // both.
        for (int r = 1; r < Lignes; ++r) {
            c.ajouterLigneAMatrice(ligne);
            c.ajouterLigneAMatrice(centrale);
        }
        for (int k = 1; k < Colonnes; ++k) {
            c.ajouterColonneAMatrice(colonne);
            c.ajouterColonneAMatrice(centrale);
        }
        const QFont police = fenetre.font();
        for (int k = 0; k < Colonnes; ++k)
            colonne->cellAt(0, k).setText(element(k));
        for (int r = 0; r < Lignes; ++r) {
            ligne->cellAt(r, 0).setText(etudiant(r));
            for (int k = 0; k < Colonnes; ++k) {
                ui::MatrixCell cellule = centrale->cellAt(r, k);
                c.initialiserCellule(cellule, police, Qt::white, Qt::black, true, false);
                cellule.setText(note(r, k));
            }
        }
        // The headers are sized first: the centre takes its width from the column header's view
        // and its height from the row header's.
        c.dimensionnerMatriceLigne(ligne, vueLigne, hauteur);
        c.dimensionnerMatriceColonne(colonne, vueColonne);
        c.dimensionnerMatriceCentrale(centrale, vueCentrale, float(vueColonne->width()), float(vueLigne->height()),
                                      float(colonne->x()), float(ligne->y()));
        // Comes after the sizing, so the view is given the matrix in its final dimensions.
        vueCentrale->setCoordonnees(centrale);
        c.rafraichirMatrice(ligne);
        c.rafraichirMatrice(colonne);
        c.rafraichirMatrice(centrale);
    }
};

// The bare table: the values, and the headers' texts, and nothing else.
class Nu : public QAbstractTableModel {
public:
    void remplir()
    {
        // Tells an attached view that all its content changes; the notes are replaced between the
        // two calls.
        beginResetModel();
        notes_.clear();
        notes_.reserve(Lignes * Colonnes);
        for (int r = 0; r < Lignes; ++r)
            for (int k = 0; k < Colonnes; ++k)
                notes_.push_back(note(r, k));
        endResetModel();
    }
    int rowCount(const QModelIndex& = {}) const override { return Lignes; }
    int columnCount(const QModelIndex& = {}) const override { return Colonnes; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        // The notes lie row by row in one vector, so row 2, column 5 is at 2 x 60 + 5 = 125. Roles
        // other than the displayed text get an empty value, which leaves fonts and colours to the
        // view's defaults.
        return role == Qt::DisplayRole ? QVariant(notes_[size_t(i.row()) * Colonnes + size_t(i.column())]) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? element(section) : etudiant(section);
    }

private:
    std::vector<QString> notes_;
};

// The window is built once; each pass fills all 120,000 cells again and draws the window, of which
// the 1000 by 700 pixels show a small part.
void BM_Grille(benchmark::State& state)
{
    Grille grille;
    for (auto _ : state) {
        grille.remplir();
        QPixmap image = grille.fenetre.grab();
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_Grille)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TableNue(benchmark::State& state)
{
    QTableView vue;
    // Same 60 by 20 cells and same window size as the jury grid, so that about as many cells are
    // drawn.
    vue.horizontalHeader()->setDefaultSectionSize(60);
    vue.verticalHeader()->setDefaultSectionSize(20);
    vue.resize(Fenetre);
    vue.show();
    for (auto _ : state) {
        // A new model in each pass, so filling it is timed along with the drawing, as for the
        // grid.
        auto modele = std::make_unique<Nu>();
        modele->remplir();
        vue.setModel(modele.get());
        QPixmap image = vue.grab();
        benchmark::DoNotOptimize(image);
        // The view does not own the model, so it is detached before modele goes out of scope.
        vue.setModel(nullptr);
    }
}
BENCHMARK(BM_TableNue)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Done before the QApplication is built, since that is when the platform is chosen; a value
    // set by the user wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Rapporteur rapporteur;
    benchmark::RunSpecifiedBenchmarks(&rapporteur);
    benchmark::Shutdown();
    // The names must be those of the two functions registered above, and the result is the exit
    // status.
    return rapporteur.ratio("BM_Grille", "BM_TableNue");
}
