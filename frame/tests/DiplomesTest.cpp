/*
 * Drives the diploma box of the main window through its widgets and checks what the rest of the
 * program is told. After start(), a test clicks down a three-column tree (grade, diploma,
 * speciality); a leaf fills a table of diploma years, and choosing a row there is announced by
 * notifications. observe() collects from the moment it is called, so its place among the clicks
 * decides what a test counts. Some tests build a separate chooser with a tree of its own, which is
 * not limited by the user's rights.
 */
#include "FacultyApp.h"

#include "Fiche.h"
#include "UtilDiplomes.h"
#include "ui/Matrix.h"
#include "ui_Diplomes.h"
#include "ui_Superviseur.h"
#include "ui_UtilDiplomes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMainWindow>
#include <QStyle>
#include <QTest>

namespace {

// Texts come out from the top row down, so a comparison with a list checks the order as well as
// the content.
QStringList column(ui::Browser* b, int c)
{
    QStringList out;
    for (int r = 0; r < b->numberOfRowsInColumn(c); ++r)
        out << b->textAt(c, r);
    return out;
}

// Gives -1 when no row has exactly this text. Callers pass the result to clickRow unchecked, so
// labels must match the fixture's to the letter.
int rowOf(ui::Browser* b, int c, const QString& text) { return int(column(b, c).indexOf(text)); }

class DiplomesTest : public FacultyApp {
public:
    // A licence of the user's this year, first level open, whose speciality has no label.
    void diplomeSansSpecialite(const QString& libelle)
    {
        // The rows form a chain: the speciality holds the diploma's code, the habilitation the
        // speciality's key and the right the habilitation's key. Each insert therefore needs the
        // one before it.
        db->insertRow("VrelFormationDiplome", {{"fdipCode", "LPRO"}, {"fdipLibelle", libelle}, {"fdipAbreviation", "LPRO"},
                                               {"fgraCode", "L"}, {"fdomCode", "STS"}, {"fvocCode", "12"}, {"fdipType", "H"}});
        // Only the code is given. With no label here, the tree shows libelle in the speciality
        // column as well as in the diploma column.
        const QVariant spe = db->insertRow("VrelFormationSpecialisation", {{"fdipCode", "LPRO"}});
        const QVariant hab = db->insertRow("VrelFormationHabilitation",
                                           {{"fspnKey", spe}, {"fannKey", faculty.anneeCourante}, {"fhabNiveau", 1}, {"fhabOuvert", "O"}});
        // The box's tree is limited by rights and would leave the diploma out without this row.
        // The chooser's tree does not need it.
        db->insertRow("VrelDroitDiplome", {{"dlogKey", faculty.agent}, {"fannKey", faculty.anneeCourante}, {"fhabKey", hab},
                                           {"ddipMaquettes", "A"}, {"ddipBilan", "A"}, {"ddipExamens", "A"}, {"ddipIpedagogiques", "A"}});
    }
    // Every row of every column of the tree is drawn whole: its text, in its font, fits the
    // column beside the margins the list draws it within.
    static void lesTextesTiennent(ui::Browser* b)
    {
        // A column without rows passes unchecked, so the caller must first click down to the
        // columns it wants measured.
        for (int c = 0; c < b->numberOfColumns(); ++c) {
            ui::BrowserColumn* colonne = b->matrixInColumn(c);
            // The margin counts once on each side. With a style margin of 2 it is 3, so a text 100
            // pixels wide needs a viewport of at least 106.
            const int marge = colonne->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, colonne) + 1;
            for (int r = 0; r < colonne->count(); ++r) {
                const QListWidgetItem* item = colonne->item(r);
                // Measured in the item's own font, since items may be bold or italic and their
                // widths change with it.
                const int texte = QFontMetrics(item->font()).horizontalAdvance(item->text());
                // The viewport is compared, not the column: a frame or a scroll bar takes its room
                // out of the column's width.
                EXPECT_LE(texte + 2 * marge, colonne->viewport()->width())
                    << "column " << c << ": " << item->text().toStdString() << " in " << colonne->width();
            }
        }
    }

    // Goes through app, which is null until start() has run. The same holds for tree() and
    // table().
    Diplomes& box() { return *app->toDiplomes(); }
    ui::Browser* tree() { return box().toUtilArbre()->browser(); }
    ui::TableView* table() { return box().ui()->diplomeTBV; }

    // The user's way down the tree: grade, diploma, speciality.
    void choose(const QString& grade, const QString& diplome = {}, const QString& specialite = {})
    {
        // Each row is looked up only after the click before it, because that click is what fills
        // the next column.
        tree()->clickRow(rowOf(tree(), 0, grade), 0);
        // An argument left out stops the descent: choose("L") clicks the grade alone and leaves
        // the tree on a node, with no leaf chosen.
        if (!diplome.isEmpty())
            tree()->clickRow(rowOf(tree(), 1, diplome), 1);
        if (!specialite.isEmpty())
            tree()->clickRow(rowOf(tree(), 2, specialite), 2);
    }
    QStringList levels()
    {
        // Levels are read through each displayed row's habilitation, in the order of the table, so
        // that the position in this list is the row to select.
        QStringList out;
        for (const auto& r : box().diplomeEOD().displayedObjects())
            out << r->valueForKeyPath("toVrelFormationHabilitation.fhabNiveau").toString();
        return out;
    }
    void chooseYear(int year)
    {
        QComboBox* combo = box().ui()->dipAnnee;
        combo->setCurrentIndex(combo->findText(QString::number(year)));
        // Qt emits activated for a user's choice only, not for setCurrentIndex, so the signal is
        // sent by hand to have the box react.
        emit combo->activated(combo->currentIndex());
    }
};

TEST_F(DiplomesTest, YearsAndTheTreeOfTheAuthorisedDiplomas)
{
    start();
    QComboBox* years = box().ui()->dipAnnee;
    // With fewer than two years the check of the order below would prove nothing, so the test
    // stops here.
    ASSERT_GE(years->count(), 2);
    EXPECT_EQ(years->itemText(years->count() - 1), "2024") << "most recent first";
    EXPECT_EQ(box().anneeReference(), 2025) << "the year flagged current";
    EXPECT_EQ(box().anneeValide(), 2025);
    EXPECT_EQ(app->anneeReference().toInt(), 2025);

    EXPECT_EQ(column(tree(), 0), (QStringList{"L", "M"}));
    choose("L");
    EXPECT_EQ(column(tree(), 1), (QStringList{"Licence Informatique"})) << "the mathematics licence is another user's";
    choose("L", "Licence Informatique");
    EXPECT_EQ(column(tree(), 2), (QStringList{"Informatique generale"}));
    choose("M", "Master Informatique");
    EXPECT_EQ(column(tree(), 2), (QStringList{"Genie logiciel"}));
    EXPECT_TRUE(box().diplomeEOD().displayedObjects().isEmpty()) << "no leaf chosen yet";

    // The classical type: the faculty has no such diploma.
    box().dipType()->selectCellAtRow(0, 1);
    // The action is emitted by hand to stand for the user's click. The cell at row 0, column 1
    // gives type 1.
    emit box().dipType()->action(box().dipType()->cellAtRow(0, 1));
    EXPECT_EQ(box().typeReference(), 1);
    EXPECT_TRUE(column(tree(), 0).isEmpty());
    box().dipType()->selectCellAtRow(0, 0);
    emit box().dipType()->action(box().dipType()->cellAtRow(0, 0));
    EXPECT_EQ(column(tree(), 0), (QStringList{"L", "M"}));
}

TEST_F(DiplomesTest, ChoosingADiplomaYearIsAnnouncedOnceAndEachTabGetsItsCopy)
{
    start();
    // Observed before the first click, so that an announcement made while the tree is descended or
    // the table fills would be counted.
    auto& selections = observe("selectionDidChange");
    auto& fiche1 = observe("bySuperviseurToFiche1");
    auto& fiche2 = observe("bySuperviseurToFiche2");
    auto& fiche3 = observe("bySuperviseurToFiche3");

    choose("L", "Licence Informatique", "Informatique generale");
    EXPECT_EQ(levels(), (QStringList{"1", "2"}));
    EXPECT_TRUE(selections.isEmpty()) << "the table fills without choosing a row";
    EXPECT_EQ(box().diplomeReference(), nullptr);

    table()->selectRow(1, false);
    // Key is the speciality's key, not the habilitation's. Row 1 is the second of the levels 1 and
    // 2, hence Level 2.
    const QVariantMap expected{{"Key", int(faculty.speLicenceInfo)}, {"Year", 2025}, {"Level", 2}, {"Grade", "L"}};
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections.first(), expected);
    for (auto* copies : {&fiche1, &fiche2, &fiche3}) {
        ASSERT_EQ(copies->size(), 1);
        EXPECT_EQ(copies->first(), expected);
    }
    EXPECT_EQ(box().ui()->dipHeure->text(), "0.00");
    ASSERT_NE(app->diplomeReference(), nullptr);
    // Speciality and year are the same for both rows; the habilitation's key is what proves that
    // the second level was taken.
    EXPECT_EQ(app->diplomeReference()->valueForKey("fhabKey").toLongLong(), faculty.habLicenceInfo2);
    EXPECT_TRUE(app->aDroitPourAction("ddipBilan")) << "the rights of the chosen row";
    EXPECT_FALSE(app->aDroitPourAction("ddipStatistiques"));

    // Another row: one more announcement; the same leaf again: nothing.
    table()->selectRow(0, false);
    // The lists keep growing: one entry for row 1, then one for row 0.
    ASSERT_EQ(selections.size(), 2);
    EXPECT_EQ(selections.last().value("Level").toInt(), 1);
    tree()->clickRow(0, 2);
    EXPECT_EQ(selections.size(), 2);
    EXPECT_EQ(table()->selectedRow(), 0);

    // A node that is not a leaf empties the table: the chosen diploma year is gone, said once.
    tree()->clickRow(rowOf(tree(), 0, "M"), 0);
    EXPECT_TRUE(box().diplomeEOD().displayedObjects().isEmpty());
    ASSERT_EQ(selections.size(), 3);
    // No diploma year is told as Key 0, Level 0 and the grade "Sansgrade", while Year keeps the
    // year of the box.
    EXPECT_EQ(selections.last(), (QVariantMap{{"Key", 0}, {"Year", 2025}, {"Level", 0}, {"Grade", "Sansgrade"}}));
    // The tab's copies follow one for one: level 2, level 1, then none.
    EXPECT_EQ(fiche3.size(), 3);
    // Moving among nodes while no leaf is chosen says nothing.
    tree()->clickRow(rowOf(tree(), 0, "L"), 0);
    EXPECT_EQ(selections.size(), 3);
}

TEST_F(DiplomesTest, ChangingTheYearRebuildsTheTreeAndAnnouncesNoDiplomaYearOnce)
{
    start();
    choose("L", "Licence Informatique", "Informatique generale");
    // A row is chosen before observing starts, so that the change of year has a selection to lose
    // and the count begins at zero.
    table()->selectRow(0, false);
    auto& selections = observe("selectionDidChange");
    // The box's own tree only: the units and examinations tabs rebuild theirs on the announcement too.
    QList<QVariantMap> trees;
    // TearDown drops this observer before it destroys the application, so nothing posted during
    // the teardown reaches the list, which is local to the test.
    foundation::NotificationCenter::defaultCenter().addObserver(this, "arbreDidChange", box().toUtilArbre(),
                                                                [&trees](const auto& n) { trees << n.userInfo; });

    chooseYear(2024);
    ASSERT_EQ(selections.size(), 1) << "no stray announcement from the tree emptying the table";
    EXPECT_EQ(selections.first(), (QVariantMap{{"Key", 0}, {"Year", 2024}, {"Level", 0}, {"Grade", "Sansgrade"}}));
    EXPECT_EQ(trees.size(), 1);
    // Key "0" says that the rebuilt tree has no leaf chosen.
    EXPECT_EQ(trees.first().value("Key").toString(), "0");
    EXPECT_EQ(box().diplomeReference(), nullptr);
    EXPECT_TRUE(box().diplomeEOD().displayedObjects().isEmpty());
    EXPECT_EQ(column(tree(), 0), (QStringList{"L"})) << "the user held a right on the licence only in 2024";
    choose("L", "Licence Informatique", "Informatique generale");
    // The same path exists in both years, but 2024 has level 1 alone where 2025 has 1 and 2, which
    // shows that the table follows the year.
    EXPECT_EQ(levels(), (QStringList{"1"}));
    EXPECT_EQ(app->anneeReference().toInt(), 2024);

    // With no row chosen, a change of year still says once that none is.
    chooseYear(2025);
    // Choosing the leaf in 2024 selected no row and added nothing, so the count goes from 1 to 2
    // by the change of year alone.
    EXPECT_EQ(selections.size(), 2);
    EXPECT_EQ(column(tree(), 0), (QStringList{"L", "M"}));
}

TEST_F(DiplomesTest, NoRowChangesWhileAModuleHoldsTheMainWindow)
{
    start();
    choose("L", "Licence Informatique", "Informatique generale");
    table()->selectRow(0, false);
    auto& selections = observe("selectionDidChange");
    app->setTVEnabled(false);
    EXPECT_FALSE(box().ui()->dipAnnee->isEnabled());
    EXPECT_FALSE(tree()->isEnabled());
    EXPECT_FALSE(box().dipType()->isEnabled());
    // The click below aims at a position, so the table is shown before the rectangle of its second
    // row is read.
    table()->show();
    const QRect second = table()->visualRect(table()->model()->index(1, 0));
    // A mouse event is used because the user's input is what must be held back; selectRow would
    // not go through it.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(table()->selectedRow(), 0);
    EXPECT_TRUE(selections.isEmpty());
    app->setTVEnabled(true);
    // The same click at the same point now works, which proves that the first one was aimed at a
    // real row and was held back by the switch.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(table()->selectedRow(), 1);
    EXPECT_EQ(selections.size(), 1);
}

TEST_F(DiplomesTest, RowsAreDrawnInTheProgramsBlueButTheChosenOne)
{
    start();
    choose("L", "Licence Informatique", "Informatique generale");
    // Row 1 is chosen so that row 0 can stand for the others.
    table()->selectRow(1, false);
    const auto other = table()->appearanceForCell(0, 2);
    EXPECT_TRUE(other.drawsBackground);
    EXPECT_EQ(other.textColor, QColor(21, 94, 200));
    EXPECT_EQ(other.backgroundColor, table()->defaultAppearance().backgroundColor);
    EXPECT_TRUE(other.font.bold());
    // The chosen row brings no background of its own, which would otherwise cover the selection's
    // colour.
    EXPECT_FALSE(table()->appearanceForCell(1, 2).drawsBackground) << "the selection draws the chosen row";
}

TEST_F(DiplomesTest, LeavesTakeTheUsersColourOfTheirVocation)
{
    start();
    choose("M", "Master Informatique");
    const QListWidgetItem* master = tree()->matrixInColumn(2)->item(0);
    // QColor compares 16-bit components, so the expected colour is built from the same fractions:
    // 0.1 of 255 is 25.5, which no whole component can hold.
    EXPECT_EQ(master->foreground().color(), QColor::fromRgbF(0.6f, 0.1f, 0.1f)) << "vocation 12 has the user's colour";
    EXPECT_FALSE(master->font().italic()) << "habilitated: upright";
    EXPECT_TRUE(master->font().bold());
    choose("L", "Licence Informatique");
    EXPECT_EQ(tree()->matrixInColumn(2)->item(0)->foreground().color(), QColor(21, 94, 200)) << "no colour chosen for 14";
    // A grade is a node, not a leaf, and has the program's blue.
    EXPECT_EQ(tree()->matrixInColumn(0)->item(0)->foreground().color(), QColor(21, 94, 200));
}

TEST_F(DiplomesTest, KeysAndMouseChooseAsTheBrowserShould)
{
    start();
    auto& trees = observe("arbreDidChange");
    box().view()->show();
    ui::BrowserColumn* grades = tree()->matrixInColumn(0);
    // Item rectangles are in the viewport's coordinates, so the click goes to the viewport and not
    // to the column itself.
    QTest::mouseClick(grades->viewport(), Qt::LeftButton, {}, grades->visualItemRect(grades->item(0)).center());
    EXPECT_EQ(column(tree(), 1), (QStringList{"Licence Informatique"}));
    ui::BrowserColumn* diplomes = tree()->matrixInColumn(1);
    QTest::mouseClick(diplomes->viewport(), Qt::LeftButton, {}, diplomes->visualItemRect(diplomes->item(0)).center());
    ui::BrowserColumn* leaves = tree()->matrixInColumn(2);
    leaves->setFocus();
    // The column has one leaf and none is chosen yet, so Down has to land on row 0.
    QTest::keyClick(leaves, Qt::Key_Down);
    ASSERT_EQ(trees.size(), 1) << "the arrow key chose the leaf";
    EXPECT_EQ(trees.first().value("Key").toString(), QString::number(faculty.speLicenceInfo));
    EXPECT_EQ(trees.first().value("KeyBis").toString(), QString::number(faculty.agent));
    QTest::keyClick(grades, Qt::Key_Down);
    EXPECT_EQ(column(tree(), 1), (QStringList{"Master Informatique"}));
    // Down moves from "L" to "M" in the first column. Leaving the chosen leaf for a node is
    // announced once, with Key "0".
    ASSERT_EQ(trees.size(), 2);
    EXPECT_EQ(trees.last().value("Key").toString(), "0");
}

TEST_F(DiplomesTest, ANewSpecialityRefreshesTheTreeAndTheChosenLeafIsAnnouncedAgain)
{
    start();
    choose("L", "Licence Informatique", "Informatique generale");
    auto& trees = observe("arbreDidChange");
    // Written straight to the database, so the program learns of it only from the call below,
    // which names the changed table.
    db->exec("UPDATE VREL_FORMATION_SPECIALISATION SET FSPN_LIBELLE = 'Informatique et reseaux' WHERE FSPN_KEY = ?", {faculty.speLicenceInfo});
    app->mettreAJourLesAutresModules("VREL_FORMATION_SPECIALISATION");
    ASSERT_EQ(trees.size(), 1);
    // The leaf is found again by its key: its label has changed, so the text could not have led
    // back to it.
    EXPECT_EQ(trees.first().value("Key").toString(), QString::number(faculty.speLicenceInfo));
    EXPECT_EQ(column(tree(), 2), (QStringList{"Informatique et reseaux"}));
    EXPECT_EQ(levels(), (QStringList{"1", "2"}));
}

TEST_F(DiplomesTest, ResponsiblesAndSubstitutionsOfTheChosenDiplomaYear)
{
    start();
    EXPECT_EQ(box().responsabilitesReference("R"), "") << "no diploma year chosen";
    choose("L", "Licence Informatique", "Informatique generale");
    table()->selectRow(0, false);
    // Compared to the letter: the names are joined by a comma with two spaces on either side.
    EXPECT_EQ(box().responsabilitesReference("R"), "De La Fontaine Jean Marc  ,  Durand Pierre");
    EXPECT_EQ(box().responsabilitesReference("S"), "");

    // sens picks the end that niveau is matched with: for level 2, TO gives the pair 1 to 2 and
    // FROM the pair 2 to 1. Level 0 with spe 0 gives both pairs, but not 1 to 1, which the
    // speciality's key brings out.
    struct Case {
        const char* sens;
        int spe, niveau, semestre;
        QList<QPair<int, int>> expected; // (fhabNiveauFrom, fhabNiveauTo)
    };
    const int info = int(faculty.speLicenceInfo);
    const std::vector<Case> cases = {
        {"TO", 0, 2, 0, {{1, 2}}},
        {"FROM", 0, 2, 0, {{2, 1}}},
        {"FROM", info, 1, 0, {{1, 1}}},
        {"TO", info, 0, 0, {}},
        {"FROM", 0, 0, 0, {{1, 2}, {2, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.sens).arg(c.spe).arg(c.niveau).toStdString());
        QList<QPair<int, int>> got;
        for (const auto& r : box().substitutionsReferenceAvecSens(c.sens, c.spe, c.niveau, c.semestre))
            got << qMakePair(r->valueForKey("fhabNiveauFrom").toInt(), r->valueForKey("fhabNiveauTo").toInt());
        // The order of the records does not matter here. Pairs sort by their first number, then
        // the second, so expected must be written in that order: (1, 2) before (2, 1).
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(DiplomesTest, AYearWithoutCurrentFlagSelectsTheMostRecent)
{
    // Done before start(), so that the box finds no current year when it first fills its list.
    db->exec("UPDATE VREL_FORMATION_ANNEE SET FANN_COURANTE = 'N'");
    start();
    EXPECT_EQ(box().ui()->dipAnnee->currentIndex(), 0);
    // The list still shows a year, but anneeValide stays 0 since no year is flagged.
    EXPECT_EQ(box().anneeValide(), 0);
}

TEST_F(DiplomesTest, ATreeWithoutViewShowsEmptyColumns)
{
    start();
    UtilArbre arbre;
    arbre.load();
    // Observed before both calls below, so the single entry covers the initialising and the
    // configuring together.
    auto& trees = observe("arbreDidChange");
    arbre.initialiserArbreGlobalDeType(0, 1, 3, "0", "", 2025);
    arbre.configurerArbre("Helvetica-Bold", 10);
    EXPECT_EQ(arbre.browser()->numberOfRowsInColumn(0), 0);
    EXPECT_EQ(trees.size(), 1) << "configuring announces no leaf";
}

TEST_F(DiplomesTest, ADiplomaWithoutSpecialityIsShownByItsOwnLabelAndItsYearsAreReachable)
{
    // The rows must be there before start(), which builds the tree from the database. SetUp has
    // already made the database and the fixture's keys they need.
    diplomeSansSpecialite("Licence professionnelle Reseaux");
    start();
    choose("L");
    ASSERT_EQ(column(tree(), 1), (QStringList{"Licence Informatique", "Licence professionnelle Reseaux"}));
    choose("L", "Licence professionnelle Reseaux");
    ASSERT_EQ(column(tree(), 2), (QStringList{"Licence professionnelle Reseaux"}));
    tree()->clickRow(0, 2);
    EXPECT_EQ(levels(), (QStringList{"1"}));
    table()->selectRow(0, false);
    ASSERT_NE(app->diplomeReference(), nullptr);
    // Both columns show the same label, so the code is what proves that the row belongs to the
    // added diploma.
    EXPECT_EQ(app->diplomeReference()->valueForKeyPath("toVrelFormationDiplome.fdipCode").toString(), "LPRO");

    // The chooser's tree of the whole year, too.
    UtilDiplomes chooser;
    chooser.load();
    chooser.loadNotifications();
    // The chooser is given its year by hand, before it is shown; it is a separate object from the
    // box.
    chooser.initialiserAnnee(faculty.anneeCourante);
    chooser.afficher();
    ui::Browser* b = chooser.toUtilArbre()->browser();
    b->clickRow(rowOf(b, 0, "L"), 0);
    b->clickRow(rowOf(b, 1, "Licence professionnelle Reseaux"), 1);
    ASSERT_EQ(column(b, 2), (QStringList{"Licence professionnelle Reseaux"}));
    b->clickRow(0, 2);
    // The diploma has level 1 alone, so its leaf gives one row.
    EXPECT_EQ(chooser.diplomeEOD().count(), 1);
}

TEST_F(DiplomesTest, TreeColumnsAreAsWideAsTheirTextsWithinTheScreen)
{
    start();
    // The main window on a small laptop screen.
    QMainWindow* fenetre = app->superWindow();
    ASSERT_TRUE(fenetre);
    fenetre->resize(1366, 740);
    fenetre->show();
    choose("L", "Licence Informatique");
    // Layout changes are posted as events; they must be handled before the widths are measured.
    QApplication::processEvents();
    lesTextesTiennent(tree());

    // The chooser's tree, in its panel.
    UtilDiplomes chooser;
    chooser.load();
    chooser.loadNotifications();
    chooser.initialiserAnnee(faculty.anneeCourante);
    chooser.afficher();
    ui::Browser* b = chooser.toUtilArbre()->browser();
    b->clickRow(rowOf(b, 0, "L"), 0);
    // This diploma's leaf is drawn in italics, so the check covers a slanted font too.
    b->clickRow(rowOf(b, 1, "Licence Mathematiques"), 1);
    QApplication::processEvents();
    lesTextesTiennent(b);

    // Names longer than a share of the screen may be cut: the windows still fit the screen.
    diplomeSansSpecialite("Licence professionnelle Metiers des reseaux informatiques et telecommunications");
    const QString longue = "Licence professionnelle Metiers des reseaux informatiques et telecommunications";
    // Column 1 was filled before the new rows existed. Clicking the grade again fills it anew;
    // otherwise rowOf would not find the long name.
    choose("L", longue);
    b->clickRow(rowOf(b, 0, "L"), 0);
    b->clickRow(rowOf(b, 1, longue), 1);
    QApplication::processEvents();
    // The smallest size is checked beside the actual one, since a layout that needs more than the
    // screen would push the window wider.
    EXPECT_LE(fenetre->minimumSizeHint().width(), 1366);
    EXPECT_LE(fenetre->width(), 1366);
    EXPECT_GE(app->ui()->myView2->width(), 800) << "the tabs keep most of the window";
    EXPECT_LE(chooser.oconstPanel()->minimumSizeHint().width(), 1366);
    EXPECT_LE(chooser.oconstPanel()->width(), 1366);
}

TEST_F(DiplomesTest, TheChooserOffersTheOpenDiplomaYearsOfTheWholeTree)
{
    start();
    UtilDiplomes chooser;
    chooser.load();
    chooser.loadNotifications();
    auto& chosen = observe("utilDiplomesIsSelected");
    chooser.initialiserAnnee(2025);
    chooser.afficher();
    ui::Browser* b = chooser.toUtilArbre()->browser();
    b->clickRow(rowOf(b, 0, "L"), 0);
    EXPECT_EQ(column(b, 1), (QStringList{"Licence Informatique", "Licence Mathematiques"})) << "not limited by rights";
    b->clickRow(rowOf(b, 1, "Licence Mathematiques"), 1);
    EXPECT_TRUE(b->matrixInColumn(2)->item(0)->font().italic()) << "a fictitious diploma leans";

    // Every click after the grade takes row 0, the first diploma and its first leaf.
    b->clickRow(rowOf(b, 0, "M"), 0);
    b->clickRow(0, 1);
    b->clickRow(0, 2);
    ASSERT_EQ(chooser.diplomeEOD().count(), 1) << "the master's second level is not open";

    // Validating with no row: nothing is announced, the panel goes.
    chooser.valider();
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_FALSE(chooser.oconstPanel()->isVisible());

    // Shown again without a click in the tree: the table still holds the row found before, ready
    // to be selected.
    chooser.afficherSimplement();
    chooser.ui()->diplomeTBV->selectRow(0, false);
    chooser.ui()->validerButton->click();
    ASSERT_EQ(chosen.size(), 1);
    // The notification carries the record itself inside a variant. The check for null must come
    // before the key is read from it.
    const auto row = orm::recordFromVariant(chosen.first().value("Diplome"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->valueForKey("fhabKey").toLongLong(), faculty.habMasterInfo1);
    EXPECT_FALSE(chooser.oconstPanel()->isVisible());
}

} // namespace
