/*
 * Exercises the helpers that forms share: reading and choosing combo box items by the fields
 * around " ---> ", naming an input field from its label, reading check box and radio matrices,
 * switching cells between active and inactive, filling pop-ups through the data bus and colouring
 * table rows by status. The widget tests build their controls in memory, while the last group runs
 * on a new SQLite database whose rows reach the pop-ups through the bus. In that group the
 * database is made and loaded before the bus is attached to it.
 */
#include "ControlHelpers.h"
#include "KVADataBusOC.h"
#include "TestBackends.h"
#include "TestModel.h"
#include "ui/ScriptedAlerts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The items cover the edge cases the tests rely on: two and three fields, a lower-case code, a
// code with no label and a code preceded by a blank. Tests refer to them by index and count on
// index 5 being absent. The parent owns the box.
QComboBox* comboWithItems(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->addItems({"UE1 ---> Analyse", "UE2 ---> Algèbre ---> S1", "ue3 ---> Minuscule", "UE4", " UE5 ---> Blanc"});
    return combo;
}

TEST(ComboHelpers, FieldsOfAnItem)
{
    QWidget w;
    QComboBox* combo = comboWithItems(&w);
    const struct {
        int field, item;
        const char* value;
    } cases[] = {
        {0, 0, "UE1"}, {1, 0, "Analyse"}, {2, 0, ""},  // fewer fields than asked: empty
        {2, 1, "S1"},  {0, 3, "UE4"},     {1, 3, ""},  // an item of one field
        {0, 4, " UE5"},                                // blanks kept
        {0, 5, ""},    {0, -1, ""},                    // no such item
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControlHelpers::recupererValeur(c.field, combo, c.item), QString::fromUtf8(c.value))
            << "field " << c.field << " of item " << c.item;

    // With a list as last argument, the item's three fields are handed back together, though field
    // 0 was asked for.
    QStringList myResult;
    ControlHelpers::recupererValeur(0, combo, 1, &myResult);
    EXPECT_EQ(myResult, QStringList({"UE2", "Algèbre", "S1"}));
}

TEST(ComboHelpers, OnlyTheSelectedItemIsRead)
{
    QWidget w;
    QComboBox* combo = comboWithItems(&w);
    combo->setCurrentIndex(-1);
    // The typed text equals item 0 exactly, yet the current index stays at -1, and the index is
    // what decides.
    combo->setEditText("UE1 ---> Analyse");
    EXPECT_EQ(ControlHelpers::recupererValeur(0, combo), "") << "a typed text is never read";
    combo->setCurrentIndex(1);
    EXPECT_EQ(ControlHelpers::recupererValeur(1, combo), "Algèbre");
}

TEST(ComboHelpers, SelectingByCode)
{
    QWidget w;
    QComboBox* combo = comboWithItems(&w);
    const struct {
        const char* code;
        int index;
        const char* text;
    } cases[] = {
        {"UE2", 1, "UE2 ---> Algèbre ---> S1"},
        {"UE3", -1, ""}, // case counts
        {"UE5", -1, ""}, // blanks count
        {" UE5", 4, " UE5 ---> Blanc"},
        {"UE4", 3, "UE4"},
        {"Analyse", -1, ""}, // a label is not a code
        {"", -1, ""},
    };
    for (const auto& c : cases) {
        // Starting from item 0 makes a failed search visible: it must drop the old choice to -1
        // rather than leave it standing.
        combo->setCurrentIndex(0);
        ControlHelpers::selectionnerValeur(QString::fromUtf8(c.code), combo);
        EXPECT_EQ(combo->currentIndex(), c.index) << c.code;
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.text)) << c.code;
    }

    QComboBox popUp; // not editable: the same rules
    popUp.addItems({"O ---> Valide", "N ---> Non Valide"});
    ControlHelpers::selectionnerValeur("N", &popUp);
    EXPECT_EQ(popUp.currentIndex(), 1);
    ControlHelpers::selectionnerValeur("X", &popUp);
    EXPECT_EQ(popUp.currentIndex(), -1);
    EXPECT_EQ(popUp.currentText(), "");
}

TEST(ComboHelpers, TypedTextChoosesAnItemAndNeverAddsOne)
{
    QWidget w;
    auto* combo = new QComboBox(&w);
    ControlHelpers::rendreSaisissable(combo);
    combo->addItems({"UE1 ---> Analyse", "UE2 ---> Algebre ---> S1", "UE4", " UE5 ---> Blanc"});
    // Counts activated(), which Qt emits for user choices and not for setCurrentIndex(), so the
    // resets in the loop add nothing. The four come from UE2, Blanc, UE4 and the whole UE2 item;
    // the other three texts leave item 0 in place.
    int choix = 0;
    QObject::connect(combo, &QComboBox::activated, [&choix] { ++choix; });
    const struct {
        const char* tape;
        int index; // the item chosen after Return, from item 0
    } cases[] = {
        {"UE9", 0},                      // no such item: ignored
        {"", 0},                         // emptied: the choice shows again
        {"UE2", 1},                      // by code
        {"Blanc", 3},                    // by label
        {"UE4", 2},                      // a whole item
        {"UE2 ---> Algebre ---> S1", 1}, // a whole item of three fields
        {"ue2", 0},                      // case counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tape);
        combo->setCurrentIndex(0);
        // In the empty case nothing is typed after this, and Return brings the choice back. The
        // setEditText() case at the end of the test also shows an empty text, yet keeps it: a
        // change to how the helper tells the user's text from the program's must preserve both.
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), QString::fromLatin1(c.tape));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(combo->count(), 4) << "no item added";
        EXPECT_EQ(combo->currentIndex(), c.index);
        EXPECT_EQ(combo->currentText(), combo->itemText(c.index));
    }
    EXPECT_EQ(choix, 4) << "a typed choice of another item is a choice";

    // With nothing chosen, a text that matches nothing leaves nothing.
    combo->setCurrentIndex(-1);
    QTest::keyClicks(combo->lineEdit(), "XYZ");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), "");
    EXPECT_EQ(combo->count(), 4);

    // A text the program set is not the user's: an empty text over a chosen item stays.
    combo->setCurrentIndex(0);
    combo->setEditText(QString());
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->currentText(), "");
}

// The fields sit in three kinds of layout nested in one form. Names lose the mnemonic mark, the
// colon and the blank before it: "&Code :" gives "Code".
TEST(ComboHelpers, FieldsAreNamedByTheirLabelInTheForm)
{
    QWidget form;
    auto* outer = new QVBoxLayout(&form);
    auto* rows = new QFormLayout;
    auto* grid = new QGridLayout;
    auto* box = new QHBoxLayout;
    outer->addLayout(rows);
    outer->addLayout(grid);
    outer->addLayout(box);
    auto* code = new QLineEdit;
    rows->addRow("&Code :", code);
    auto* annee = new QLineEdit;
    grid->addWidget(new QLabel("Première année"), 0, 0);
    grid->addWidget(annee, 0, 1);
    auto* seul = new QLineEdit;
    grid->addWidget(seul, 1, 0); // nothing to its left
    auto* heures = new QLineEdit;
    box->addWidget(new QLabel("Heures"));
    box->addWidget(heures);
    // A buddy names its field wherever it sits.
    auto* points = new QLineEdit;
    auto* libellePoints = new QLabel("Points:");
    libellePoints->setBuddy(points);
    // In the box, points comes directly after the heures field and its own label follows it, so
    // looking to the left would not find "Points"; the buddy link does.
    box->addWidget(points);
    box->addWidget(libellePoints);

    EXPECT_EQ(ControlHelpers::libelleDuChamp(code), "Code");
    EXPECT_EQ(ControlHelpers::libelleDuChamp(annee), "Première année");
    EXPECT_EQ(ControlHelpers::libelleDuChamp(seul), "");
    EXPECT_EQ(ControlHelpers::libelleDuChamp(heures), "Heures");
    EXPECT_EQ(ControlHelpers::libelleDuChamp(points), "Points");
    EXPECT_EQ(ControlHelpers::libelleDuChamp(nullptr), "");
}

TEST(MatrixHelpers, CellsSetAndReadByTagAndKeyEquivalent)
{
    // A value read back is the key equivalent followed by the tag, so "A" with 3 gives "A3" and an
    // empty key gives "3". Selecting needs both parts to match.
    ui::Matrix matrix(ui::Matrix::Mode::Switch, ui::Matrix::CellType::CheckBox);
    // Added out of order: reading goes row by row all the same.
    matrix.addCell(1, 1, "S4", 3, "");
    matrix.addCell(0, 1, "B", 3, "B");
    matrix.addCell(0, 0, "A", 3, "A");
    matrix.addCell(1, 0, "A4", 4, "A");
    EXPECT_TRUE(ControlHelpers::recupererValeursDeMatrice(&matrix).isEmpty());

    // B is chosen before A, but the result follows the cells' positions and not the order of
    // selection.
    ControlHelpers::selectionnerMatrice(&matrix, 3, "B");
    ControlHelpers::selectionnerMatrice(&matrix, 3, "A");
    EXPECT_EQ(ControlHelpers::recupererValeursDeMatrice(&matrix), QStringList({"A3", "B3"}));
    ControlHelpers::selectionnerMatrice(&matrix, 3, "");
    ControlHelpers::selectionnerMatrice(&matrix, 9, "A"); // matches nothing
    EXPECT_EQ(ControlHelpers::recupererValeursDeMatrice(&matrix), QStringList({"A3", "B3", "3"}));
    ControlHelpers::nettoyerMatrice(&matrix);
    EXPECT_TRUE(ControlHelpers::recupererValeursDeMatrice(&matrix).isEmpty());

    // These cells are added without a key equivalent, so the value read is the tag alone.
    ui::Matrix radio(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton);
    radio.addCell(0, 0, "S1", 1);
    radio.addCell(1, 0, "S2", 2);
    radio.selectCellAtRow(1, 0);
    EXPECT_EQ(ControlHelpers::recupererValeursDeMatrice(&radio), QStringList({"2"}));
    ControlHelpers::nettoyerMatrice(&radio);
    EXPECT_EQ(radio.selectedCell(), nullptr) << "a radio matrix clears too";
}

TEST(CellHelpers, ActiveAndInactiveCells)
{
    QLineEdit cell("12,5");
    // The first flag makes the cell editable with a white base, or read-only with a blue one; the
    // second empties the text. Here false, false keeps "12,5", and true, true below removes it.
    ControlHelpers::initialiserCellule(&cell, false, false);
    EXPECT_TRUE(cell.isReadOnly());
    EXPECT_EQ(cell.palette().color(QPalette::Base), QColor::fromRgbF(60 / 255.0, 170 / 255.0, 1.0));
    EXPECT_EQ(cell.text(), "12,5");
    ControlHelpers::initialiserCellule(&cell, true, true);
    EXPECT_FALSE(cell.isReadOnly());
    EXPECT_EQ(cell.palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(cell.text(), "");
}

// The bus reaches db through a bare pointer; being declared after it, the bus is destroyed first.
class DataBusHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase("sqlite", testing_support::testModel());
        testing_support::loadFixture(*db);
        bus.initDataBusWithModel(db.get(), &testing_support::testProcedures());
    }
    // Lists the item texts in display order, so that a comparison covers the order too.
    static QStringList items(const QComboBox& c)
    {
        QStringList out;
        for (int i = 0; i < c.count(); ++i)
            out << c.itemText(i);
        return out;
    }
    ui::ScriptedAlerts alerts{[](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }};
    std::unique_ptr<database::Database> db;
    KVADataBusOC bus;
};

TEST_F(DataBusHelpersTest, APopUpTakesTheDistinctKeysInPlaceOfItsPlaceholder)
{
    QComboBox popUp;
    // The item whose text is the attribute's name marks where the values go; "Autre", after it,
    // must stay behind them. With no such item, as in the third box, the values are still added.
    popUp.addItems({"dipCode", "Autre"});
    ControlHelpers::configurerPopUpButton(&popUp, "Specialite", "dipCode", "", bus);
    EXPECT_EQ(items(popUp), QStringList({"L1", "M1", "N1", "X1", "Autre"}));

    QComboBox limited;
    limited.addItem("annKey");
    ControlHelpers::configurerPopUpButton(&limited, "Annee", "annKey", "annCourante", bus);
    EXPECT_EQ(items(limited), QStringList({"2026"})) << "only the rows whose limiting attribute is 'O'";

    QComboBox nulls;
    ControlHelpers::configurerPopUpButton(&nulls, "Specialite", "speLibelle", "", bus);
    EXPECT_EQ(items(nulls), QStringList({"Informatique", "info_50%", "Mathématiques", "Zèbre"})) << "no null key";
}

// Registration tables colour their rows by the student's status.
struct RegistrationTable : ui::TableViewDelegate {
    // Not owned, and to be set before the table draws, since the method below hands it to the
    // helper as it stands.
    orm::DisplayGroup* group = nullptr;
    void tableViewWillDisplayCell(ui::TableView* t, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override
    {
        ControlHelpers::tableViewWillDisplayCell(t, cell, column, row, group);
    }
};

TEST_F(DataBusHelpersTest, RowsColouredByStatus)
{
    orm::EditingContext ec(db.get());
    // A code's position here is its row number in cases below. The records are given no other
    // value, so the colours can be traced to resCode.
    const char* const codes[] = {"D", "Z", "H", "W", "#", "1", "2", "X", ""};
    QList<orm::RecordPtr> rows;
    for (const char* code : codes) {
        auto r = ec.createRecord("Personne", false);
        r->takeValueForKey(QString::fromLatin1(code), "resCode");
        rows << r;
    }
    orm::DisplayGroup group;
    group.setObjectArray(rows);
    RegistrationTable delegate;
    delegate.group = &group;
    ui::TableView table;
    table.setTableViewDelegate(&delegate);
    table.setColumns({{"persNom", "Nom"}, {"idiplRedoublant", "Red."}, {"idiplPassage", "Pass."}, {"idiplRegimeSpecial", "Reg."}});
    table.setDisplayGroup(&group);

    // For a code with no colour, such as X or the empty one, the row keeps the table's own
    // background; the name is then black and the flags red, instead of one text colour for the
    // whole row.
    const QColor base = table.defaultAppearance().backgroundColor;
    const QColor purple = QColor::fromRgbF(0.5, 0.0, 0.5);
    const struct {
        int row;
        QColor background, name, flag; // text in the name column and in the flag columns
    } cases[] = {
        {0, Qt::blue, Qt::white, Qt::white},   {1, Qt::blue, Qt::white, Qt::white}, {2, Qt::blue, Qt::white, Qt::white},
        {3, purple, Qt::white, Qt::white},     {4, Qt::red, Qt::white, Qt::white},  {5, Qt::cyan, Qt::black, Qt::black},
        {6, Qt::yellow, Qt::black, Qt::black}, {7, base, Qt::black, Qt::red},       {8, base, Qt::black, Qt::red},
    };
    for (const auto& c : cases) {
        // Column 0 is the name; 1 to 3 are the flag columns.
        for (int column = 0; column < 4; ++column) {
            const ui::CellAppearance a = table.appearanceForCell(c.row, column);
            EXPECT_EQ(a.backgroundColor, c.background) << codes[c.row] << " column " << column;
            EXPECT_EQ(a.textColor, column == 0 ? c.name : c.flag) << codes[c.row] << " column " << column;
            EXPECT_TRUE(a.drawsBackground);
        }
    }
}

} // namespace
