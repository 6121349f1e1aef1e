/*
 * Exercises the preferences panel against a real database row: a row is put in
 * VREL_DROIT_PREFERENCE, the panel reads it, and what the panel or the stored procedure writes is
 * read back by SQL. Codes and colours are two parallel lists split by "<", the nth colour
 * belonging to the nth code, and a colour is three components joined by "+". The tests check that
 * this pairing holds when lists are short, long, empty or unreadable. The application must be
 * started before the panel is used, and an alert must be expected before the action that raises
 * it.
 */
#include "FacultyApp.h"

#include "ui/Matrix.h"
#include "ui_UtilPreferences.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLocale>

using ui::AlertAnswer;

namespace {

// One step of 1/65535, plus slack for rounding in doubles. For instance 0.1 is 6553.5 steps, so a
// stored component can only come near it and an exact comparison would fail.
constexpr double kTolerance = 1.0 / 65535 + 1e-9; // a colour keeps 16 bits per component

void expectColour(const QColor& got, double r, double g, double b)
{
    EXPECT_NEAR(got.redF(), r, kTolerance);
    EXPECT_NEAR(got.greenF(), g, kTolerance);
    EXPECT_NEAR(got.blueF(), b, kTolerance);
}

class UtilPreferencesTest : public FacultyApp {
public:
    UtilPreferences& prefs() { return *app->toUtilPreferences(); }
    // Leaves this row as the only one in the table, then makes the panel read it again, so one
    // started application can serve many cases. Call it after start(), since prefs() goes through
    // app.
    void preferences(const QString& codes, const QString& couleurs, int tableur = 0)
    {
        db->exec("DELETE FROM VREL_DROIT_PREFERENCE");
        db->insertRow("VrelDroitPreference", {{"dlogKey", faculty.agent}, {"dprfTableur", tableur}, {"dprfCodes", codes}, {"dprfCouleurs", couleurs}});
        prefs().selectionnerEOD();
    }
    // Reads the table, not the panel, so a test sees what was really written. The order is
    // spreadsheet, codes, colours; the list is empty when the user has no row, so check its size
    // before indexing if that can happen.
    QVariantList stored()
    {
        const auto rows = db->rows("SELECT DPRF_TABLEUR, DPRF_CODES, DPRF_COULEURS FROM VREL_DROIT_PREFERENCE WHERE DLOG_KEY = ?", {faculty.agent});
        return rows.isEmpty() ? QVariantList() : rows.first();
    }
    int audits()
    {
        return db->rows("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD WHERE DMOU_TABLE = 'VREL_DROIT_PREFERENCE'").first().first().toInt();
    }
    void chooseVocation(const QString& code)
    {
        QComboBox* cb = prefs().ui()->vocationCB;
        for (int i = 0; i < cb->count(); ++i)
            if (cb->itemText(i).startsWith(code + " ---> ")) {
                cb->setCurrentIndex(i);
                // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so
                // it is emitted by hand to run what a real choice would.
                emit cb->activated(i);
            }
    }
};

TEST_F(UtilPreferencesTest, ColourOfAVocationCode)
{
    start();
    const QColor blue(21, 94, 200);
    struct Case {
        const char* name;
        const char *codes, *couleurs, *code;
        QColor expected;
    };
    // In "12<14", code 14 has index 1 and takes the second colour; with "1+0+0" alone there is no
    // index 1, hence the default. The last case matters because "12<" splits into "12" and an
    // empty code: a plain search would find it and return 0+1+0.
    const std::vector<Case> cases = {
        {"second of two", "12<14", "0.50000000+0.25000000+1.00000000<0.00000000+0.00000000+0.00000000", "12", QColor::fromRgbF(0.5f, 0.25f, 1.0f)},
        {"code not there", "12<14", "1+0+0<0+1+0", "13", blue},
        {"codes compared exactly", "12<14", "1+0+0<0+1+0", " 12", blue},
        {"colour list shorter than the codes", "12<14<13", "1+0+0", "14", blue},
        {"colour not readable", "12", "rouge", "12", blue},
        {"two components", "12", "0.5+0.5", "12", blue},
        {"out of range", "12", "2+0+0", "12", blue},
        {"written with a decimal comma", "12", "0,50000000+0,25000000+1,00000000", "12", QColor::fromRgbF(0.5f, 0.25f, 1.0f)},
        {"empty lists", "", "", "12", blue},
        {"empty code", "12<", "1+0+0<0+1+0", "", blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preferences(c.codes, c.couleurs);
        const QColor got = prefs().chercherDansCouleurs("dprfCouleurs", "dprfCodes", c.code);
        expectColour(got, c.expected.redF(), c.expected.greenF(), c.expected.blueF());
    }
}

TEST_F(UtilPreferencesTest, AUserWithoutPreferencesGetsXlsAndTheDefaultColour)
{
    // Deleted before start(), so the first reading already finds no row.
    db->exec("DELETE FROM VREL_DROIT_PREFERENCE");
    start();
    EXPECT_EQ(prefs().tableurReference(), 0);
    expectColour(prefs().chercherDansCouleurs("dprfCouleurs", "dprfCodes", "12"), 21 / 255.0, 94 / 255.0, 200 / 255.0);
    prefs().afficher();
    EXPECT_EQ(ui::Matrix::tag(prefs().tableurMatrix()->selectedCell()), 0);
}

TEST_F(UtilPreferencesTest, ThePanelShowsTheSpreadsheetAndTheColourOfEachVocation)
{
    start();
    EXPECT_EQ(prefs().tableurReference(), 1) << "read at start";
    prefs().afficher();
    QComboBox* cb = prefs().ui()->vocationCB;
    QStringList items;
    for (int i = 0; i < cb->count(); ++i)
        items << cb->itemText(i);
    EXPECT_EQ(items, (QStringList{"14 ---> Indifferenciee", "12 ---> Professionnelle", "13 ---> Recherche"})) << "valid ones, by their order";
    EXPECT_EQ(cb->currentIndex(), 0);
    // The first item, 14, has no colour in the starting row, so the default shows.
    EXPECT_EQ(prefs().couleur(), QColor(21, 94, 200));
    EXPECT_EQ(ui::Matrix::tag(prefs().tableurMatrix()->selectedCell()), 1);
    chooseVocation("12");
    expectColour(prefs().couleur(), 0.6, 0.1, 0.1);
}

TEST_F(UtilPreferencesTest, StoringWritesThePointedColourAndIsReadBack)
{
    start();
    // This locale writes decimals with a comma; the stored text must keep its points all the same.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    prefs().afficher();
    chooseVocation("14");
    // Set after the vocation is chosen, because choosing one loads its own colour over the current
    // one.
    prefs().setCouleur(QColor::fromRgbF(0.5f, 0.25f, 1.0f));
    prefs().tableurMatrix()->selectCellAtRow(2, 0);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification des PREFERENCES ?", AlertAnswer::Other);
    prefs().ui()->modifierButton->click();
    // The default locale is shared by the whole process and would otherwise reach later tests.
    QLocale::setDefault(QLocale::c());
    alerts.verify();

    const QVariantList row = stored();
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row[0].toInt(), 2);
    EXPECT_EQ(row[1].toString(), "12<14") << "added after the colour already there";
    const QStringList couleurs = row[2].toString().split("<");
    ASSERT_EQ(couleurs.size(), 2);
    EXPECT_EQ(couleurs[0], "0.60000000+0.10000000+0.10000000");
    // Only the shape is checked: 0.5 lies between steps 32767 and 32768 of 65535, so it cannot
    // come out as 0.50000000. The value itself is compared with the tolerance further down.
    EXPECT_TRUE(QRegularExpression("^\\d\\.\\d{8}\\+\\d\\.\\d{8}\\+\\d\\.\\d{8}$").match(couleurs[1]).hasMatch()) << couleurs[1].toStdString();
    EXPECT_EQ(audits(), 1);
    EXPECT_EQ(db->rows("SELECT DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD").first().first().toString(), QString::number(faculty.agent));
    // The broadcast refreshed the panel on screen.
    EXPECT_EQ(prefs().tableurReference(), 2);
    expectColour(prefs().chercherDansCouleurs("dprfCouleurs", "dprfCodes", "14"), 0.5, 0.25, 1.0);

    // Storing again replaces the code's colour in place.
    prefs().setCouleur(QColor(Qt::black));
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification des PREFERENCES ?", AlertAnswer::Other);
    prefs().modifierPreferences();
    EXPECT_EQ(stored()[1].toString(), "12<14");
    EXPECT_EQ(stored()[2].toString(), "0.60000000+0.10000000+0.10000000<0.00000000+0.00000000+0.00000000");
}

TEST_F(UtilPreferencesTest, AnsweringNonChangesNothing)
{
    start();
    prefs().afficher();
    const QVariantList before = stored();
    prefs().setCouleur(QColor(Qt::green));
    // The default answer is the refusal; Other is the one that confirms.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification des PREFERENCES ?", AlertAnswer::Default);
    prefs().modifierPreferences();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(audits(), 0);
}

TEST_F(UtilPreferencesTest, ResettingAColour)
{
    start();
    prefs().afficher();
    // Nothing chosen in the combo: refused before any question.
    prefs().initialiserVocation();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la selection !");
    prefs().ui()->razButton->click();
    alerts.verify();
    EXPECT_EQ(audits(), 0);

    // Fills the combo again after it was emptied above, otherwise chooseVocation would find no
    // item and silently do nothing.
    prefs().configurerVocation();
    chooseVocation("12");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification des PREFERENCES ?", AlertAnswer::Other);
    prefs().razPreferences();
    // A reset keeps the code and stores the default as an ordinary colour: 21/255, 94/255 and
    // 200/255. These are exact here, as 65535 is 257 times 255.
    EXPECT_EQ(stored()[2].toString(), "0.08235294+0.36862745+0.78431373");
    EXPECT_EQ(prefs().couleur(), QColor(21, 94, 200)) << "the well follows the stored colour";
}

TEST_F(UtilPreferencesTest, TheProcedureMendsListsThatLostTheirAlignment)
{
    start();
    KVADataBusOC* bus = app->superDataBus();
    struct Case {
        const char *codes, *couleurs, *code, *couleur;
        const char *expectedCodes, *expectedCouleurs;
    };
    // First case: 13 and 14 have no colour, so 13 is filled with the default and the new colour
    // lands third, under 14. Second: the two colours beyond the only code are dropped before 13 is
    // appended, or 13 would pair with 0+1+0. Third: an empty code leaves both lists as they were.
    const std::vector<Case> cases = {
        {"12<13<14", "1+0+0", "14", "0+1+0", "12<13<14", "1+0+0<0.08235294+0.36862745+0.78431373<0+1+0"},
        {"12", "1+0+0<0+1+0<0+0+1", "13", "0+0+0", "12<13", "1+0+0<0+0+0"},
        {"12", "1+0+0", "", "", "12", "1+0+0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes);
        preferences(c.codes, c.couleurs);
        ASSERT_TRUE(bus->executerProcedure("pLmdUpdDpreference", {{"dlogkey", faculty.agent}, {"dprftableur", 1}, {"dprfcode", c.code}, {"dprfcouleur", c.couleur}}));
        EXPECT_EQ(stored()[1].toString(), c.expectedCodes);
        EXPECT_EQ(stored()[2].toString(), c.expectedCouleurs);
    }
    // A first row for a user without one.
    db->exec("DELETE FROM VREL_DROIT_PREFERENCE");
    ASSERT_TRUE(bus->executerProcedure("pLmdUpdDpreference", {{"dlogkey", faculty.agent}, {"dprftableur", 2}, {"dprfcode", "13"}, {"dprfcouleur", "1+1+1"}}));
    // The colour is stored as the text received, not rewritten with eight decimals.
    EXPECT_EQ(stored(), (QVariantList{2, "13", "1+1+1"}));
    // What would break the lists is refused.
    for (const auto& [code, couleur] : {std::pair{"1<2", "1+1+1"}, std::pair{"13", "blanc"}}) {
        // "1<2" would split into two codes and shift every later colour; "blanc" has no three
        // components.
        alerts.expect("ERREUR...");
        EXPECT_FALSE(bus->executerProcedure("pLmdUpdDpreference", {{"dlogkey", faculty.agent}, {"dprftableur", 2}, {"dprfcode", code}, {"dprfcouleur", couleur}}));
        alerts.verify();
    }
    // Neither refused call touched the row.
    EXPECT_EQ(stored(), (QVariantList{2, "13", "1+1+1"}));
}

} // namespace
