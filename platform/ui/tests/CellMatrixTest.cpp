#include "ui/CellMatrix.h"

#include <gtest/gtest.h>

namespace {

using foundation::Decimal;

Decimal d(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }

// A number kept beside a cell's text follows its cell when rows and columns come and go, and goes
// with its cell or when the text changes, set or typed, even to the same text.
TEST(CellMatrixModel, ANumberStaysBesideItsTextUntilTheTextChanges)
{
    ui::CellMatrixModel m;
    m.addRows(3);
    m.addColumns(3); // four columns
    m.setText(1, 2, "10.00");
    m.setNumber(1, 2, {d("9.995"), d("9.5")});
    m.setText(2, 3, "1.33");
    m.setNumber(2, 3, {Decimal::fraction(4, 3), d("1")});
    EXPECT_EQ(m.number(0, 0), nullptr);
    EXPECT_EQ(m.number(9, 9), nullptr);
    ASSERT_NE(m.number(1, 2), nullptr);
    EXPECT_EQ(m.number(1, 2)->exact, d("9.995"));
    EXPECT_EQ(m.number(1, 2)->start, d("9.5"));

    m.removeColumns(0, 1);
    m.removeRows(0, 1);
    m.addColumns(20); // beyond the room kept for new columns: the cells move
    ASSERT_NE(m.number(0, 1), nullptr);
    EXPECT_EQ(m.number(0, 1)->exact, d("9.995"));
    ASSERT_NE(m.number(1, 2), nullptr);
    EXPECT_EQ(m.number(1, 2)->exact, Decimal::fraction(4, 3));
    EXPECT_EQ(m.number(1, 1), nullptr);

    m.setNumber(0, 1, {d("9.996"), d("9.996")}); // computed again: replaced
    EXPECT_EQ(m.number(0, 1)->exact, d("9.996"));
    m.setText(0, 1, "10.00");
    EXPECT_EQ(m.number(0, 1), nullptr) << "a text set";
    m.setData(m.index(1, 2), "1.33", Qt::EditRole);
    EXPECT_EQ(m.number(1, 2), nullptr) << "a text typed";

    // A removed cell takes its number along; the room it leaves serves the next one.
    m.setNumber(1, 1, {d("12"), d("11")});
    m.removeColumns(1, 1);
    EXPECT_EQ(m.number(1, 1), nullptr);
    m.setNumber(0, 0, {d("7"), d("7")});
    EXPECT_EQ(m.number(0, 0)->start, d("7"));
    m.clearNumber(0, 0);
    EXPECT_EQ(m.number(0, 0), nullptr);
}

} // namespace
