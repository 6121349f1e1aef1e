/*
 * Checks what a jury grid inherits from its base: several matrices that act as one table, cell
 * writes told apart from the user's edits, ordered loading steps, and a save sent as one
 * transaction. A small grid builds five matrices in memory and declares which share their rows and
 * which share their columns; the centre belongs to both groups. Most tests drive that grid without
 * a database, reading the matrices directly after each operation. The last fixture connects it to
 * a data bus, on a fresh database per backend, and counts the stored rows before and after each
 * save.
 */
#include "GrilleJuryBase.h"
#include "HackedMatrix.h"
#include "KVADataBusOC.h"
#include "TestBackends.h"
#include "TestModel.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// A jury grid of its own, laid out as the grid forms are (each matrix in its own view inside a
// scroll area): a key column, a result block of two cells and the centre kept row-aligned, a
// header of two rows and a strip kept column-aligned; three loading steps that note what they
// find in the working list.
class GrilleEssai : public GrilleJuryBase {
public:
    GrilleEssai()
    {
        // The matrix and its scroll area are taken by reference so that the members are set here,
        // before declarerMatrices receives them.
        const auto matrice = [this](HackedMatrix*& m, QScrollArea*& z, int colonnes, int lignes) {
            z = new QScrollArea(&fenetre);
            z->setGeometry(0, 0, 120, 60);
            // The view keeps its own size instead of following the viewport. Scrolling depends on
            // it: a view stretched to the area would leave the scroll bars nothing to cover.
            z->setWidgetResizable(false);
            auto* vue = new QWidget;
            vue->resize(120, 60);
            m = new HackedMatrix(vue);
            m->setCellSize({40, 18});
            // Counting up to the wanted size works whatever number of columns and rows a new
            // matrix starts with, as long as it is not larger.
            while (m->numberOfColumns() < colonnes)
                m->addColumn();
            while (m->numberOfRows() < lignes)
                m->addRow();
            m->sizeToCells();
            z->setWidget(vue);
        };
        matrice(cles, vueCles, 1, 1);
        matrice(resultats, vueResultats, 2, 1);
        matrice(centre, vueCentre, 1, 1);
        matrice(entete, vueEntete, 1, 2);
        matrice(bandeau, vueBandeau, 1, 1);
        // The number beside each matrix repeats the dimension that stays its own: columns for the
        // row-aligned ones (1, 2, 1), rows for the column-aligned ones (2, 1). The centre is
        // listed with the first group and again as the last argument.
        declarerMatrices({{cles, vueCles, 1}, {resultats, vueResultats, 2}, {centre, vueCentre, 1}},
                         {{entete, vueEntete, 2}, {bandeau, vueBandeau, 1}}, 2, {centre, vueCentre, 1});
    }

    int nombreDEtapes() const override { return 3; }
    void executerEtape(int etape) override
    {
        // The size is noted before the step adds its own number, so the journal shows what the
        // earlier steps left: the first step after an emptying reads 0.
        journal << QStringLiteral("etape %1 sur %2").arg(etape).arg(liste.size());
        liste << etape;
    }
    void viderListes() override
    {
        liste.clear();
        journal << QStringLiteral("vider");
    }

    // Parent of the five scroll areas, each of which owns its view and matrix. The pointers below
    // own nothing and are valid as long as this window.
    QWidget fenetre;
    HackedMatrix *cles = nullptr, *resultats = nullptr, *centre = nullptr, *entete = nullptr, *bandeau = nullptr;
    QScrollArea *vueCles = nullptr, *vueResultats = nullptr, *vueCentre = nullptr, *vueEntete = nullptr, *vueBandeau = nullptr;
    QList<int> liste;
    QStringList journal;
};

TEST(GrilleJuryBase, RowsPlacedByKeyStayAlignedAcrossTheMatricesWhenReordered)
{
    GrilleEssai g;
    const QList<int> cles{40, 10, 30, 20};
    // A matrix starts with one row, so four keys need three more.
    g.ajouterLignes(int(cles.size()) - 1);
    for (HackedMatrix* m : {g.cles, g.resultats, g.centre})
        ASSERT_EQ(m->numberOfRows(), 4);
    for (int r = 0; r < cles.size(); ++r)
        g.cles->cellAt(r, 0).setTag(cles[r]);
    // Rows streamed in another order find their row by key.
    const QHash<int, int> lignes = GrilleJuryBase::lignesParCle(g.cles);
    // The index is built once, before the loop, and holds as long as no row moves. The keys come
    // in another order than the rows: 20 is written to row 3, then 40 to row 0. A key not found
    // gives -1, which must not reach cellAt.
    for (int cle : {20, 40, 10, 30}) {
        const int r = lignes.value(cle, -1);
        ASSERT_GE(r, 0);
        g.resultats->cellAt(r, 1).setText(QStringLiteral("r%1").arg(cle));
        g.centre->matrixModel()->setText(r, 0, QStringLiteral("c%1").arg(cle));
        g.centre->matrixModel()->setNumber(r, 0, {foundation::Decimal(cle), foundation::Decimal(cle)});
        g.centre->matrixModel()->setState(r, 0, cle);
    }
    EXPECT_EQ(GrilleJuryBase::ligneDeCle(g.cles, 30), 2);
    EXPECT_EQ(GrilleJuryBase::ligneDeCle(g.cles, 99), -1);

    // Tag, text, state and computed number are stored apart for a cell. Each was derived from the
    // row's key, so one that stayed behind in a move shows as a mismatch.
    const auto verifier = [&g](const QList<int>& attendues) {
        for (int r = 0; r < attendues.size(); ++r) {
            const int cle = attendues[r];
            EXPECT_EQ(g.cles->cellAt(r, 0).tag(), cle);
            EXPECT_EQ(g.resultats->cellAt(r, 1).text(), QStringLiteral("r%1").arg(cle)) << "row " << r;
            EXPECT_EQ(g.centre->cellAt(r, 0).text(), QStringLiteral("c%1").arg(cle)) << "row " << r;
            EXPECT_EQ(g.centre->cellAt(r, 0).state(), cle);
            const ui::CellNumber* n = g.centre->matrixModel()->number(r, 0);
            ASSERT_TRUE(n) << "the computed number follows its cell";
            EXPECT_EQ(n->exact, foundation::Decimal(cle));
        }
    };
    // Entry i names the old row that comes to row i. From 40, 10, 30, 20, old rows 1, 3, 2 and 0
    // give 10, 20, 30, 40.
    g.permuterLignes({1, 3, 2, 0});
    verifier({10, 20, 30, 40});
    // This is a move and not a swap: row 3 goes to the top and the others slide down by one. A
    // swap would have given 40, 20, 30, 10.
    g.echangerLigne(3, 0);
    verifier({40, 10, 20, 30});
    // Sorted on a key read once per row; equal keys keep their order.
    QList<int> pairs;
    // For rows 40, 10, 20, 30 the sort keys are 2, 0, 1, 1. Rows 20 and 30 tie and must stay in
    // that order. The comparison receives row numbers from before the sort, so the keys are copied
    // out first and do not move with the rows.
    for (int r = 0; r < 4; ++r)
        pairs << g.cles->cellAt(r, 0).tag() / 20;
    g.trierLignes([&pairs](int a, int b) { return pairs[a] < pairs[b]; });
    verifier({10, 20, 30, 40});
}

TEST(GrilleJuryBase, HeaderColumnsCarryTheirKindAndConstantsAndTheCentreFollows)
{
    GrilleEssai g;
    // The header starts with one column, so the new one has index 1, which is the value returned.
    const int c = g.ajouterColonne();
    EXPECT_EQ(c, 1);
    g.ajouterColonne();
    EXPECT_EQ(g.centre->numberOfColumns(), 1) << "the centre takes its columns in one step";
    g.alignerColonnes();
    EXPECT_EQ(g.centre->numberOfColumns(), 3);
    EXPECT_EQ(g.bandeau->numberOfColumns(), 3);

    g.ecrireEntete(c, 7, {QStringLiteral("UE1\n42"), QStringLiteral("1.50\n10.00\n20.00")}, Qt::white, Qt::black, QFont(), QFont());
    EXPECT_EQ(g.genreDeColonne(c), 7);
    EXPECT_EQ(g.entete->cellAt(1, c).tag(), 7);
    EXPECT_EQ(GrilleJuryBase::ligneDe(g.entete->cellAt(0, c).text(), 1), "42");
    EXPECT_EQ(GrilleJuryBase::ligneDe(g.entete->cellAt(1, c).text(), 2), "20.00");
    EXPECT_EQ(GrilleJuryBase::ligneDe(g.entete->cellAt(1, c).text(), 5), "");

    g.retirerColonneAlignee(0);
    EXPECT_EQ(g.entete->numberOfColumns(), 2);
    EXPECT_EQ(g.centre->numberOfColumns(), 2);
    EXPECT_EQ(g.bandeau->numberOfColumns(), 2);
    // The column written at index 1 is now at index 0 and has kept its kind, since the kind
    // travels with the header cell.
    EXPECT_EQ(g.genreDeColonne(0), 7);
}

TEST(GrilleJuryBase, TheMatricesScrollWithTheCentre)
{
    GrilleEssai g;
    g.suivreDefilement();
    // With 31 rows of 18 and 13 columns of 40, the content is at least 558 high and 520 wide
    // against areas of 120 by 60. That leaves room for the scroll values 100 and 70 used below.
    g.ajouterLignes(30);
    for (int i = 0; i < 12; ++i)
        g.ajouterColonne();
    g.alignerColonnes();
    for (HackedMatrix* m : {g.cles, g.resultats, g.centre, g.entete, g.bandeau})
        m->sizeToCells();
    g.dimensionnerLignes(40);
    g.dimensionnerEntete();
    g.dimensionnerCentre();
    EXPECT_EQ(g.centre->parentWidget()->size(), QSize(g.entete->parentWidget()->width(), g.cles->parentWidget()->height()))
        << "the centre's view as wide as the header's, as high as the row header's";
    // A scroll bar clamps the value it is given to its range, and the ranges are settled once the
    // window is shown and its events are handled.
    g.fenetre.show();
    QCoreApplication::processEvents();
    g.vueCentre->verticalScrollBar()->setValue(100);
    g.vueCentre->horizontalScrollBar()->setValue(70);
    // Stops here if the range was too short, so that a failure further down means a matrix that
    // did not follow.
    ASSERT_EQ(g.vueCentre->verticalScrollBar()->value(), 100);
    for (QScrollArea* v : {g.vueCles, g.vueResultats})
        EXPECT_EQ(v->verticalScrollBar()->value(), 100);
    for (QScrollArea* v : {g.vueEntete, g.vueBandeau})
        EXPECT_EQ(v->horizontalScrollBar()->value(), 70);
}

TEST(GrilleJuryBase, ACleaningLeavesEveryMatrixOneEmptyRowOrColumn)
{
    GrilleEssai g;
    g.ajouterLignes(5);
    g.ajouterColonne();
    g.ajouterColonne();
    g.alignerColonnes();
    // Every cell is marked, the first row and column included, because those are the ones that
    // remain: cutting the matrices down to size without emptying them would leave this text and
    // tag visible.
    for (HackedMatrix* m : {g.cles, g.resultats, g.centre, g.entete})
        for (int r = 0; r < m->numberOfRows(); ++r)
            for (int c = 0; c < m->numberOfColumns(); ++c) {
                m->cellAt(r, c).setText(QStringLiteral("x"));
                m->cellAt(r, c).setTag(3);
            }
    g.nettoyerMatrices(40);
    for (HackedMatrix* m : {g.cles, g.resultats, g.centre})
        EXPECT_EQ(m->numberOfRows(), 1);
    for (HackedMatrix* m : {g.entete, g.centre})
        EXPECT_EQ(m->numberOfColumns(), 1);
    EXPECT_EQ(g.resultats->numberOfColumns(), 2) << "a row-aligned matrix keeps its columns";
    for (const ui::MatrixCell c : {g.cles->cellAt(0, 0), g.resultats->cellAt(0, 0), g.resultats->cellAt(0, 1), g.centre->cellAt(0, 0),
                                   g.entete->cellAt(0, 0), g.entete->cellAt(1, 0)}) {
        EXPECT_EQ(c.text(), "");
        EXPECT_EQ(c.tag(), 0);
    }
}

TEST(GrilleJuryBase, StepsRunInOrderFromEmptyLists)
{
    GrilleEssai g;
    // Leftovers from an earlier load. The first step reads a size of 0, which proves that the
    // lists are emptied before it runs and not after.
    g.liste = {9, 9, 9};
    g.executerEtapes(1);
    EXPECT_EQ(g.journal, (QStringList{"vider", "etape 1 sur 0", "etape 2 sur 1"}));
    EXPECT_EQ(g.liste, (QList<int>{1, 2}));
}

TEST(GrilleJuryBase, AComputationWritesACellBackOnlyWhenItsTextChanges)
{
    GrilleEssai g;
    g.ajouterLignes(2);
    g.centre->matrixModel()->setText(1, 0, QStringLiteral("12.50"));
    g.centre->matrixModel()->setNumber(1, 0, {foundation::Decimal(25) / foundation::Decimal(2), foundation::Decimal(12)});
    // Handles what the preparation left pending, so that the spy installed below counts only what
    // follows.
    QCoreApplication::processEvents();
    QList<QPoint> editions;
    // The callback gets row then column, while a QPoint is built as column then row: x is the
    // column, y the row.
    GrilleJuryBase::surEdition(g.centre, &g, [&editions](int r, int c) { editions << QPoint(c, r); });
    QSignalSpy vues(g.centre->model(), &QAbstractItemModel::dataChanged);

    EXPECT_FALSE(GrilleJuryBase::ecrireSiChange(g.centre, 1, 0, QStringLiteral("12.50")));
    QCoreApplication::processEvents();
    EXPECT_EQ(vues.count(), 0) << "an unchanged text redraws nothing";
    EXPECT_TRUE(g.centre->matrixModel()->number(1, 0)) << "and keeps the exact value beside it";

    EXPECT_TRUE(GrilleJuryBase::ecrireSiChange(g.centre, 1, 0, QStringLiteral("13.00")));
    // The notification may wait for the event loop, so the events are handled before the signals
    // are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(g.centre->cellAt(1, 0).text(), "13.00");
    EXPECT_EQ(vues.count(), 1);
    EXPECT_TRUE(editions.isEmpty()) << "the grid's own writes are not the user's edits";

    // The user's edit of one cell comes back as an edit.
    g.centre->model()->setData(g.centre->model()->index(2, 0), QStringLiteral("8"), Qt::EditRole);
    // Writing with EditRole is how an item view's delegate commits typed text. Row 2, column 0
    // reads as the point (0, 2).
    EXPECT_EQ(editions, (QList<QPoint>{QPoint(0, 2)}));
}

class GrilleJuryBaseSauvegarde : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), testing_support::testModel());
        testing_support::loadFixture(*db);
        bus.initDataBusWithModel(db.get(), &testing_support::testProcedures());
        grille.setDataBus(&bus);
    }
    int specialites() { return int(bus.fetchArray(QStringLiteral("Specialite"), nullptr, {}).size()); }
    static QPair<QString, QVariantMap> specialite(const char* diplome, const QString& libelle)
    {
        return {QStringLiteral("pInsSpecialite"), {{QStringLiteral("dipcode"), diplome}, {QStringLiteral("spelibelle"), libelle}}};
    }

    ui::ScriptedAlerts alerts{[](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }};
    std::unique_ptr<database::Database> db;
    KVADataBusOC bus;
    // Declared last, so the grid is destroyed before the bus and the database it was given.
    GrilleEssai grille;
};

TEST_P(GrilleJuryBaseSauvegarde, TheChainsOfASaveGoInOneTransactionAllOrNothing)
{
    // Each value is followed by a $, the empty one included, so three values always give three
    // marks. A $ inside a value could not be told from the end of a field.
    EXPECT_EQ(GrilleJuryBase::enregistrement({"12", "14,5", ""}), "12$14,5$$");
    EXPECT_EQ(GrilleJuryBase::enregistrement({}), "");
    const int avant = specialites();

    // A value refused while the chains were built: its alert (the first refusal), nothing sent.
    grille.refuser(QStringLiteral("Ligne 1 : \"1$2\" n'est pas une note !"));
    grille.refuser(QStringLiteral("Ligne 2 : \"x\" n'est pas une note !"));
    alerts.expect(QStringLiteral("ATTENTION"), QStringLiteral("Ligne 1 : \"1$2\" n'est pas une note !"));
    // The call itself is valid; the refusal noted earlier is enough to stop it before anything
    // reaches the database.
    EXPECT_FALSE(grille.envoyer({specialite("M1", grille.enregistrement({"A", "B"}))}, {"Ligne 1"}));
    EXPECT_EQ(specialites(), avant);
    EXPECT_FALSE(grille.estRefuse()) << "a refusal stops one save only";

    // A call that fails takes the others of the save with it.
    alerts.expect(QStringLiteral("ERREUR..."));
    // The first call is the same as in the successful save below, so the unchanged count shows
    // that it was undone when the second, for diploma ZZ, failed.
    EXPECT_FALSE(grille.envoyer({specialite("M1", QStringLiteral("Premier$")), specialite("ZZ", QStringLiteral("Second$"))},
                                {"Ligne 1", "Ligne 2"}));
    EXPECT_EQ(specialites(), avant);
    EXPECT_FALSE(db->inTransaction());

    EXPECT_TRUE(grille.envoyer({specialite("M1", QStringLiteral("Premier$")), specialite("L1", QStringLiteral("Second$"))},
                               {"Ligne 1", "Ligne 2"}));
    EXPECT_EQ(specialites(), avant + 2);
    EXPECT_TRUE(grille.envoyer({}, {})) << "nothing to send is no failure";
    // This fixture has no teardown check, so the test itself makes sure that each announced alert
    // was shown.
    EXPECT_EQ(alerts.pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, GrilleJuryBaseSauvegarde, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
