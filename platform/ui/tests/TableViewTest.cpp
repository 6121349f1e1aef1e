/*
 * Drives a shown ui::TableView with clicks, keys and direct calls, and checks what passes between
 * it, its orm::DisplayGroup and a delegate of both. The fixture gives each TEST_F five records in
 * key order. A selection made in the table is in the group at once; one made in the group reaches
 * the table when pending events run, which is why many tests call settle(), or at once through
 * reloadData or new contents. Sorting takes the same road: a header click or a column move changes
 * the group's sort orderings, and the rows follow. The formats are tested apart, without a table.
 */
#include "TestBackends.h"
#include "TestModel.h"
#include "foundation/Value.h"
#include "ui/TableView.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using orm::SortOrdering;
using ui::TableColumn;

namespace {

// A controller as the windows write them: delegate of its table and of its display group.
struct Controller : ui::TableViewDelegate, orm::DisplayGroupDelegate {
    ui::TableView* table = nullptr;
    orm::DisplayGroup* group = nullptr;
    // Returned as it stands to the table's question before a user's selection; false makes clicks
    // and keys leave the selection as it was.
    bool allowSelection = true;
    int tableSelectionChanges = 0;
    int groupSelectionChanges = 0;
    int columnMoves = 0;
    // Starts at -2 because -1 already means no row selected, so a test can tell that the selection
    // logic has not run.
    int shownIndex = -2;
    // Off, the two selection callbacks just count. On, they also run the clear, read and select
    // again sequence below.
    bool clearsAndReselects = false;
    std::function<void(ui::CellAppearance&, const TableColumn&, int)> colours;

    bool selectionShouldChangeInTableView(ui::TableView*) override { return allowSelection; }
    void tableViewSelectionDidChange(ui::TableView*) override
    {
        ++tableSelectionChanges;
        if (!clearsAndReselects)
            return;
        // The windows clear the group's selection, then read the table's row and select it again.
        group->clearSelection();
        // Reading the row after clearing the group works because the table follows the group only
        // once events run. If it followed at once, this would give -1 and the clicked row would be
        // lost.
        shownIndex = table->selectedRow();
        // An index past the end falls back to row 0: with shownIndex 4 and three objects, row 0 is
        // selected. With no row or an empty group the selection stays cleared.
        if (shownIndex > -1 && group->count() > 0)
            group->setSelectionIndexes({shownIndex >= group->count() ? 0 : shownIndex});
    }
    void tableViewColumnDidMove(ui::TableView* t) override
    {
        ++columnMoves;
        // Sorting from inside the callback needs the header to have its new order already, since
        // the sort keys are taken from the columns as displayed.
        t->sortByColumnOrder();
    }
    void tableViewWillDisplayCell(ui::TableView*, ui::CellAppearance& cell, const TableColumn& column, int row) override
    {
        if (colours)
            colours(cell, column, row);
    }
    void displayGroupDidChangeSelectedObjects(orm::DisplayGroup* g) override
    {
        ++groupSelectionChanges;
        if (!clearsAndReselects)
            return;
        // The windows' detour: out of the group's delegates while the selection logic runs.
        g->setDelegate(nullptr);
        // With the delegate removed, the clear and the new selection made in this call do not come
        // back into this method. It must be put back afterwards, or later changes of the group go
        // unnoticed. The direct call also adds one to tableSelectionChanges.
        tableViewSelectionDidChange(table);
        g->setDelegate(this);
    }
};

class TableViewTest : public ::testing::Test {
protected:
    // The order matters: the group gets its records before its delegate, and the controller gets
    // its two pointers before the table can call it, since its callbacks use them without a null
    // check.
    void SetUp() override
    {
        db = testing_support::freshDatabase("sqlite", testing_support::testModel());
        testing_support::loadFixture(*db);
        ec = std::make_unique<orm::EditingContext>(db.get());
        orm::FetchSpecification demande;
        demande.entityName = "Specialite";
        // Ascending keys 1 to 5 make records[i] the record of row i and key i + 1, which the tests
        // rely on when they compare rows with records.
        demande.sortOrderings = {SortOrdering::ascending("speKey")};
        records = ec->objectsWithFetchSpecification(demande);
        ASSERT_EQ(records.size(), 5);
        group.setObjectArray(records);
        group.setDelegate(&controller);
        controller.table = &table;
        controller.group = &group;
        table.setTableViewDelegate(&controller);
        // Key path, title and an optional format. The last path crosses a relationship, so its
        // cells show a value of another record.
        table.setColumns({{"speKey", "N"},
                          {"speLibelle", "Libelle"},
                          {"speCoef", "Coef", ui::formats::decimal(2)},
                          {"speDate", "Date", ui::formats::date()},
                          {"toDiplome.dipLibelle", "Diplome"}});
        table.setDisplayGroup(&group);
        table.resize(700, 300);
        table.show();
        // Clicks are aimed at cell rectangles and one test grabs pixels, so the window has to be
        // laid out and on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    }

    // Runs the work the table leaves for the end of the event. Checks made before this call see
    // the state the user's event would still see.
    static void settle() { QCoreApplication::processEvents(); }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        // Column 1 is used for its rectangle alone; the click is meant for the row. The row must
        // be in view, as the point is given to the viewport.
        const QRect r = table.visualRect(table.model()->index(row, 1));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, modifiers, r.center());
    }
    void clickHeader(int column)
    {
        QHeaderView* h = table.horizontalHeader();
        // The column is a logical index, and the position is asked from the header, so the click
        // finds the section even after a move or a scroll. It aims at the middle, away from the
        // edges where a drag resizes.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    }
    // Takes the model's column number, not the displayed position: after a column has been moved,
    // column(0) still gives the keys.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < table.numberOfRows(); ++r)
            out << table.tableModel()->textAt(r, c);
        return out;
    }

    // Members die in reverse order, and this one counts on it: the table goes before the
    // controller and group it points to, and the editing context before the database it was given
    // as a bare pointer.
    std::unique_ptr<database::Database> db;
    std::unique_ptr<orm::EditingContext> ec;
    QList<orm::RecordPtr> records;
    orm::DisplayGroup group;
    Controller controller;
    ui::TableView table;
};

TEST_F(TableViewTest, CellsShowKeyPathsThroughTheirFormats)
{
    EXPECT_EQ(table.numberOfRows(), 5);
    EXPECT_EQ(column(0), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(column(1), QStringList({"Informatique", "info_50%", "Mathématiques", "", "Zèbre"})) << "the null value shows empty";
    EXPECT_EQ(column(2), QStringList({"1.50", "", "2.00", "0.50", ""}));
    EXPECT_EQ(column(3), QStringList({"01/09/2026", "", "", "", ""}));
    EXPECT_EQ(column(4), QStringList({"Licence", "Licence", "Master", "L'Orphelin", "Sans année"})) << "a to-one key path";
    EXPECT_EQ(table.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Coef");
}

TEST(TableFormats, FormatsOfValues)
{
    // The cases cover more than plain numbers: the text "12,5" is read with its comma and gives
    // "12.50", a null and an empty string both give an empty cell, and a second argument to
    // decimal changes the separator, so 2 gives "2,0".
    const struct {
        ui::ValueFormatter format;
        QVariant value;
        const char* text;
    } cases[] = {
        {ui::formats::decimal(2), 1.5, "1.50"},
        {ui::formats::decimal(2), QString("12,5"), "12.50"},
        {ui::formats::decimal(1, ','), 2, "2,0"},
        {ui::formats::decimal(2), foundation::null(), ""},
        {ui::formats::decimal(2), QString(), ""},
        {ui::formats::date(), QDate(2026, 2, 3), "03/02/2026"},
        {ui::formats::date("dd/MM/yyyy HH:mm"), QDateTime(QDate(2026, 2, 3), QTime(8, 5)), "03/02/2026 08:05"},
        {ui::formats::date(), foundation::null(), ""},
        {ui::formats::plain(), qlonglong(42), "42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.format(c.value), QString::fromUtf8(c.text)) << c.value.toString().toStdString();
}

TEST_F(TableViewTest, RowsSelectedInTheViewBecomeTheGroupsSelection)
{
    clickRow(2);
    EXPECT_EQ(group.selectionIndexes(), QList<int>({2}));
    EXPECT_EQ(group.selectedObject(), records[2]);
    // One click counts once on either side: the table's change sets the group's selection, and
    // that does not return as a second table change.
    EXPECT_EQ(controller.tableSelectionChanges, 1);
    EXPECT_EQ(controller.groupSelectionChanges, 1);

    clickRow(4, Qt::ControlModifier);
    EXPECT_EQ(group.selectionIndexes(), QList<int>({2, 4}));

    table.selectRow(3, false);
    EXPECT_EQ(group.selectionIndexes(), QList<int>({3})) << "selecting from code acts as a click";
    // Three changes in all: the click, the click with Control, and the call from code.
    EXPECT_EQ(controller.tableSelectionChanges, 3);

    table.deselectAll();
    EXPECT_TRUE(group.selectionIndexes().isEmpty());
}

TEST_F(TableViewTest, TheGroupsSelectionReachesTheViewAtTheEndOfTheEvent)
{
    group.setSelectionIndexes({1, 3});
    EXPECT_TRUE(table.selectedRowIndexes().isEmpty()) << "not before the event ends";
    settle();
    EXPECT_EQ(table.selectedRowIndexes(), QList<int>({1, 3}));
    EXPECT_EQ(controller.tableSelectionChanges, 0) << "the group's own change does not come back as a table change";

    table.reloadData();
    group.clearSelection();
    // No settle() here: without the reload the table would still have the old rows waiting for the
    // end of the event.
    table.reloadData();
    EXPECT_EQ(table.selectedRow(), -1) << "reloadData takes the selection at once";
}

TEST_F(TableViewTest, AControllerThatClearsAndReselectsKeepsTheClickedRow)
{
    controller.clearsAndReselects = true;
    // The click puts 3 in the group, then the controller clears it, reads row 3 from the table and
    // selects it again. The settle() below shows that the pending update carries the last
    // selection, not the cleared one.
    clickRow(3);
    EXPECT_EQ(controller.shownIndex, 3);
    EXPECT_EQ(group.selectionIndexes(), QList<int>({3}));
    settle();
    EXPECT_EQ(table.selectedRow(), 3);
}

TEST_F(TableViewTest, TheDelegateCanRefuseTheUsersSelection)
{
    group.setSelectionIndexes({0});
    settle();
    controller.allowSelection = false;
    clickRow(2);
    // The key is tried as well as the click, since both move a selection in a Qt view by separate
    // paths and must ask the delegate.
    QTest::keyClick(table.viewport(), Qt::Key_Down);
    EXPECT_EQ(group.selectionIndexes(), QList<int>({0}));
    EXPECT_EQ(table.selectedRow(), 0);
    table.selectRow(4, false);
    EXPECT_EQ(group.selectionIndexes(), QList<int>({4})) << "code is not refused";
}

TEST_F(TableViewTest, NewContentsAreShownAtOnceWithTheSelectionTheGroupKeeps)
{
    group.setSelectionIndexes({4});
    settle();
    // The selection follows the record, not the row number: records[4] was in row 4 and is now in
    // row 0. No settle() is needed after new contents.
    group.setObjectArray({records[4], records[0]});
    EXPECT_EQ(column(0), QStringList({"5", "1"}));
    EXPECT_EQ(table.selectedRowIndexes(), QList<int>({0})) << "the selected record moved to row 0";

    // The selected record is not in this list, so nothing is selected; the old row number is not
    // reused.
    group.setObjectArray({records[1], records[2]});
    EXPECT_EQ(column(0), QStringList({"2", "3"}));
    EXPECT_EQ(table.selectedRow(), -1);

    group.setQualifier(orm::Qualifier::parse("speKey = %@", {2}));
    // The qualifier filters the two objects held, keys 2 and 3, and leaves the one with key 2.
    group.updateDisplayedObjects();
    EXPECT_EQ(column(0), QStringList({"2"}));
    EXPECT_EQ(controller.tableSelectionChanges, 0);
}

TEST_F(TableViewTest, AFetchThatSelectsTheFirstRecordIsShownByTheSelectionLogic)
{
    controller.clearsAndReselects = true;
    group.setSelectsFirstObjectAfterFetch(true);
    // The group selects row 0 and calls its delegate, which clears and then asks the table for its
    // row. The result 0 means the table already showed the new selection when the delegate was
    // called.
    group.setObjectArray({records[3], records[1], records[2]});
    EXPECT_EQ(controller.shownIndex, 0);
    EXPECT_EQ(group.selectedObject(), records[3]);

    // A fetch that keeps the selected record, then the window's own call, as after each load.
    group.setObjectArray({records[2], records[3]});
    // records[3] was in row 0 and is now in row 1. Calling the method by hand takes the same
    // detour as a call from the group, so the row read must be the new one.
    controller.displayGroupDidChangeSelectedObjects(&group);
    EXPECT_EQ(controller.shownIndex, 1);
    EXPECT_EQ(group.selectedObject(), records[3]);
}

TEST_F(TableViewTest, ARefreshSelectsTheRowItKeptInTheNewList)
{
    controller.clearsAndReselects = true;
    clickRow(4);
    int keep = table.selectedRow();
    group.setObjectArray(records.mid(0, 4)); // the last record was deleted
    // The old row 4 is past the end of a list of four, so it is brought down to min(4, 3) = 3, the
    // new last row. An empty list would give -1.
    keep = qMin(keep, group.count() - 1);
    table.selectRow(keep, false);
    EXPECT_EQ(controller.shownIndex, 3);
    EXPECT_EQ(group.selectedObject(), records[3]);
    settle();
    EXPECT_EQ(table.selectedRow(), 3);
}

TEST_F(TableViewTest, AHeaderClickSortsTheGroupByTheColumnsKeyPath)
{
    group.setSelectionIndexes({4}); // Zèbre
    settle();
    clickHeader(1);
    ASSERT_EQ(group.sortOrderings().size(), 1);
    EXPECT_EQ(group.sortOrderings().first().keyPath, "speLibelle");
    settle();
    // In a sort by character code the capitals would come first and "info_50%" would follow
    // "Zèbre"; its second place shows that case is ignored.
    EXPECT_EQ(column(1), QStringList({"Informatique", "info_50%", "Mathématiques", "Zèbre", ""}))
        << "regardless of case, empty values last";
    EXPECT_EQ(table.selectedRow(), 3) << "the selected record stays selected";
    EXPECT_EQ(table.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    // A second click on the same header turns the order round, and the empty value moves with it,
    // from last to first.
    clickHeader(1);
    settle();
    EXPECT_EQ(column(1), QStringList({"", "Zèbre", "Mathématiques", "info_50%", "Informatique"}));
    EXPECT_EQ(table.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    clickHeader(4);
    settle();
    EXPECT_EQ(column(4), QStringList({"L'Orphelin", "Licence", "Licence", "Master", "Sans année"}));

    table.setSortsOnHeaderClick(false);
    clickHeader(0);
    // With sorting switched off the click on column 0 leaves the orderings of the previous click
    // in force.
    EXPECT_EQ(group.sortOrderings().first().keyPath, "toDiplome.dipLibelle");
}

TEST_F(TableViewTest, MovingAColumnSortsByTheColumnsNewOrder)
{
    // moveSection takes displayed positions: the fifth column becomes the first. The controller's
    // callback then sorts, and the display order of the columns becomes the order of the sort
    // keys.
    table.horizontalHeader()->moveSection(4, 0);
    EXPECT_EQ(controller.columnMoves, 1);
    EXPECT_EQ(table.columnIdentifiersInDisplayOrder(),
              QStringList({"toDiplome.dipLibelle", "speKey", "speLibelle", "speCoef", "speDate"}));
    QStringList keys;
    for (const auto& o : group.sortOrderings()) {
        keys << o.keyPath;
        EXPECT_TRUE(o.caseInsensitive);
        EXPECT_EQ(o.direction, SortOrdering::Direction::Ascending);
    }
    EXPECT_EQ(keys, table.columnIdentifiersInDisplayOrder());
    settle();
    // Sorted by diploma first: "L'Orphelin" is key 4, then the two "Licence" are keys 1 and 2,
    // told apart by speKey, the second sort key.
    EXPECT_EQ(column(0), QStringList({"4", "1", "2", "3", "5"}));
}

TEST_F(TableViewTest, TheDelegatesColoursAreDrawnOverTheSelection)
{
    controller.colours = [](ui::CellAppearance& cell, const TableColumn& column, int row) {
        if (row == 1) {
            cell.backgroundColor = Qt::yellow;
            cell.drawsBackground = true;
        }
        if (column.identifier == "speKey")
            cell.textColor = Qt::red;
    };
    // The arguments are row, then column: row 1, column 0 is a key cell, hence red. In the next
    // line row 0 is not the coloured row, so it keeps the default background.
    EXPECT_EQ(table.appearanceForCell(1, 0).textColor, QColor(Qt::red));
    EXPECT_EQ(table.appearanceForCell(0, 1).backgroundColor, table.defaultAppearance().backgroundColor);

    table.selectRow(1, false);
    settle();
    const QImage image = table.viewport()->grab().toImage();
    const QRect cell = table.visualRect(table.model()->index(1, 3)); // an empty date cell: no text
    // The centre pixel is read where no letter can cover it. Row 1 is selected, so yellow here
    // means the delegate's background was drawn in place of the selection's; row 2 below is the
    // counter-check.
    EXPECT_EQ(QColor(image.pixel(cell.center())), QColor(Qt::yellow));
    const QRect plain = table.visualRect(table.model()->index(2, 3));
    EXPECT_NE(QColor(image.pixel(plain.center())), QColor(Qt::yellow));
}

TEST_F(TableViewTest, ADoubleClickSendsTheRow)
{
    QList<int> rows;
    QObject::connect(&table, &ui::TableView::doubleAction, [&](int row) { rows << row; });
    const QRect r = table.visualRect(table.model()->index(2, 1));
    QTest::mousePress(table.viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, r.center());
    // The plain press and release before it must not send the row: the list has to hold 2 once.
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(rows, QList<int>({2}));
}

TEST_F(TableViewTest, ThousandsOfRowsAndAWholeSelection)
{
    QList<orm::RecordPtr> many;
    for (int i = 0; i < 20000; ++i) {
        auto r = ec->createRecord("Specialite", false);
        r->takeValueForKey(i, "speKey");
        // Labels run against the keys: i = 0 gives "L19999" and i = 19999 gives "L00000". The
        // padding to five digits makes text order agree with number order, so a sort by label must
        // reverse the whole list.
        r->takeValueForKey(QString("L%1").arg(19999 - i, 5, 10, QChar('0')), "speLibelle");
        many << r;
    }
    group.setObjectArray(many);
    QList<int> all(20000);
    std::iota(all.begin(), all.end(), 0);
    group.setSelectionIndexes(all);
    settle();
    EXPECT_EQ(table.numberOfRows(), 20000);
    // A range per row would give the same rows but make a selection of this size costly to apply
    // and to query.
    EXPECT_EQ(table.selectionModel()->selection().size(), 1) << "one range, not a range per row";
    EXPECT_EQ(table.selectedRowIndexes().size(), 20000);

    clickHeader(1);
    settle();
    EXPECT_EQ(table.tableModel()->textAt(0, 1), "L00000");
    EXPECT_EQ(table.tableModel()->textAt(19999, 0), "0");
}

} // namespace
