// The main window on the small faculty, with a diploma year chosen in the box. Setting
// ORVANEL_HOLD_SECONDS keeps the window on screen that long (to take a picture of it under a real
// display: QT_QPA_PLATFORM=xcb).
#include "FacultyApp.h"

#include "ui_Diplomes.h"
#include "ui_Superviseur.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace {

class MainWindowTest : public FacultyApp {};

TEST_F(MainWindowTest, TheDiplomaBoxFilledFromTheFaculty)
{
    auto& s = start();
    Diplomes* box = s.toDiplomes();
    ui::Browser* tree = box->toUtilArbre()->browser();
    s.superWindow()->resize(1180, 720);
    s.superWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.superWindow()));
    tree->clickRow(0, 0);
    tree->clickRow(0, 1);
    tree->clickRow(0, 2);
    box->ui()->diplomeTBV->selectRow(1, false);

    EXPECT_EQ(s.ui()->myView1->currentWidget(), box->view());
    EXPECT_TRUE(box->view()->isVisible());
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->numberOfRowsInColumn(0), 2);
    EXPECT_EQ(tree->numberOfRowsInColumn(2), 1);
    EXPECT_EQ(box->ui()->diplomeTBV->numberOfRows(), 2);
    EXPECT_EQ(s.diplomeReference()->valueForKey("fhabKey").toLongLong(), faculty.habLicenceInfo2);

    const int hold = qEnvironmentVariableIntValue("ORVANEL_HOLD_SECONDS");
    if (hold > 0)
        QTest::qWait(hold * 1000);
}

// Every window is loaded at start: an editable combo box anywhere must refuse to add typed text.
TEST_F(MainWindowTest, NoEditableComboBoxOfTheProgramTakesTypedTextAsAnItem)
{
    start();
    int editables = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* combo = qobject_cast<QComboBox*>(w);
        if (!combo || !combo->isEditable())
            continue;
        ++editables;
        EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert) << combo->objectName().toStdString();
    }
    EXPECT_GE(editables, 4) << "the examinations and units tabs have editable combo boxes";
}

} // namespace
