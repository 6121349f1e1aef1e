// The diploma window: opening by its menu tag, the tree of the year by type, the keys of the chosen
// leaf handed to the seven tabs, the tab box, the edit state and the routing of changed tables.
// The tabs are spies that note what the window tells them.
#include "FacultyApp.h"
#include "OGestionMaquettes.h"
#include "OMaquetteDiplome.h"
#include "ui/Browser.h"
#include "ui/Matrix.h"
#include "ui/ViewSwapper.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

// Shared by the seven spies and by all tests here, so entries outlive a test. SetUp clears it just
// before start(), and a test that measures one action clears it again right before that action.
QStringList journal;

// Each recorded call becomes one entry "tab:call(arguments)", so a single list shows which tab was
// called, with what, and in which order among the tabs. Only load() goes on to the base class; the
// other recording overrides do nothing else.
class OngletEspion : public OMaquetteOnglet {
public:
    OngletEspion(QString nom, QObject* parent) : OMaquetteOnglet(parent), nom_(std::move(nom)) {}
    void note(const QString& s) { journal << nom_ + ":" + s; }
    void load() override { note("load"); OMaquetteOnglet::load(); }
    void loadNotifications() override { note("loadNotifications"); }
    // arg() takes the bool as a number, so the entry reads setTVEnabled(1) or setTVEnabled(0); the
    // edit state test relies on that ending.
    void setTVEnabled(bool on) override { note(QStringLiteral("setTVEnabled(%1)").arg(on)); }
    void selectionnerEOD(const QString& k) override { note("selectionnerEOD(" + k + ")"); }
    // The comma tells the two overloads apart even when the second value is empty: this one gives
    // "(0,)" for an emptied tab, the one above "(0)".
    void selectionnerEOD(const QString& k, const QString& b) override { note("selectionnerEOD(" + k + "," + b + ")"); }
    void rafraichirElements(const QString& t) override { note("rafraichirElements(" + t + ")"); }
    void rafraichirElements() override { note("rafraichirElements"); }
    void initialiserConstantes(int type) override { note(QStringLiteral("initialiserConstantes(%1)").arg(type)); }
    void configurerConstantes() override { note("configurerConstantes"); }

protected:
    QWidget* creerVue() override { return new QWidget; }

private:
    QString nom_;
};

// The position in this list is the tab index used with onglet() and the tab box: onglet(0) is
// Descriptif and cell 3 is Parcours. It is also the order in which the expected journals are
// written.
const QStringList noms = {"Descriptif", "Partenaire", "Equipe", "Parcours", "Complement", "Discipline", "Divers"};

class DiplomeTest : public FacultyApp {
public:
    void SetUp() override
    {
        FacultyApp::SetUp();
        // The factories must be registered before the window is built, since it makes its tabs
        // with them. Each lambda copies n, because it runs after the loop variable is gone.
        for (const QString& n : noms)
            OMaquetteDiplome::enregistrerOnglet("OMaquetteDiplome" + n,
                                                [n](QObject* p) { return std::make_unique<OngletEspion>(n, p); });
        journal.clear();
        start();
        gestion = app->toOutils()->manager("OGestionMaquettes");
        fenetre = dynamic_cast<OMaquetteDiplome*>(gestion->fenetre("OMaquetteDiplome"));
        ASSERT_TRUE(fenetre);
    }

    ui::Browser* arbre() { return fenetre->toUtilArbre()->browser(); }
    // Chooses grade L, the computing licence, then its speciality.
    void choisirLicenceInfo()
    {
        arbre()->clickRow(0, 0);
        // The licence is found by its text rather than by a fixed row. Clicking it fills the next
        // column, whose first row is then the speciality leaf.
        for (int i = 0; i < arbre()->numberOfRowsInColumn(1); ++i)
            if (arbre()->textAt(1, i).contains("Informatique"))
                arbre()->clickRow(i, 1);
        arbre()->clickRow(0, 2);
    }
    QStringList sans(const QString& prefixe)
    {
        QStringList out;
        for (const auto& j : journal)
            if (!j.contains(prefixe))
                out << j;
        return out;
    }

    OGestionModule* gestion = nullptr;
    OMaquetteDiplome* fenetre = nullptr;
};

TEST_F(DiplomeTest, LoadsTheTabsInOrderAndShowsTheRecordTab)
{
    // All seven load() calls must come before the first loadNotifications(). The pattern ":load"
    // matches both steps and leaves out whatever else the start noted, so only their order is
    // compared.
    QStringList attendu;
    for (const char* etape : {"load", "loadNotifications"})
        for (const QString& n : noms)
            attendu << n + ":" + etape;
    EXPECT_EQ(journal.filter(QRegularExpression(":load")), attendu);
    EXPECT_EQ(fenetre->oconstSwapView()->contentView(), fenetre->onglet(0)->view());
    EXPECT_EQ(fenetre->oconstTTitre()->text(), "Descriptif du diplôme, de la spécialité et des habilitations");
    EXPECT_FALSE(fenetre->oconstPanel()->isVisible());
}

TEST_F(DiplomeTest, OpeningBuildsTheTreeAndTheLeafKeysGoToEachTab)
{
    journal.clear();
    app->toOutils()->load(101);
    ASSERT_TRUE(fenetre->oconstPanel()->isVisible());
    EXPECT_EQ(arbre()->numberOfRowsInColumn(0), 2); // the grades L and M of 2025
    // What an emptied selection looks like. Partenaire receives only the text code, hence an empty
    // argument; Complement and Discipline receive key and code, hence "0,"; the other four receive
    // only the key, "0".
    const QStringList vide = {"Descriptif:selectionnerEOD(0)", "Partenaire:selectionnerEOD()", "Equipe:selectionnerEOD(0)",
                              "Parcours:selectionnerEOD(0)",   "Complement:selectionnerEOD(0,)", "Discipline:selectionnerEOD(0,)",
                              "Divers:selectionnerEOD(0)"};
    EXPECT_EQ(journal, vide);

    journal.clear();
    choisirLicenceInfo();
    const QString k = QString::number(faculty.speLicenceInfo);
    EXPECT_EQ(journal, (QStringList{"Descriptif:selectionnerEOD(" + k + ")", "Partenaire:selectionnerEOD(LINF)",
                                    "Equipe:selectionnerEOD(" + k + ")", "Parcours:selectionnerEOD(" + k + ")",
                                    "Complement:selectionnerEOD(" + k + ",LINF)", "Discipline:selectionnerEOD(" + k + ",LINF)",
                                    "Divers:selectionnerEOD(" + k + ")"}));

    // Open already: the tag leaves the tree and the tabs alone.
    journal.clear();
    app->toOutils()->load(101);
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(fenetre->toUtilArbre()->fspnKey(), k);
    // Closed then opened: the tree is built again and the tabs emptied.
    fenetre->oconstPanel()->hide();
    app->toOutils()->load(101);
    EXPECT_EQ(journal, vide);
    // While the frame is held the tag does nothing.
    fenetre->oconstPanel()->hide();
    journal.clear();
    // Freezing the frame may itself reach the tabs, so the journal is cleared again after it; that
    // it stays empty below then speaks for the tag alone.
    app->setTVEnabled(false);
    journal.clear();
    app->toOutils()->load(101);
    EXPECT_FALSE(fenetre->oconstPanel()->isVisible());
    EXPECT_TRUE(journal.isEmpty());
}

TEST_F(DiplomeTest, TypeChangeRebuildsTheRecordTabAndTheTree)
{
    app->toOutils()->load(101);
    choisirLicenceInfo();
    journal.clear();
    fenetre->oconstType()->cellAtRow(0, 0)->click();
    EXPECT_TRUE(journal.isEmpty());

    fenetre->oconstType()->cellAtRow(0, 1)->click();
    EXPECT_EQ(fenetre->fdipType(), 1);
    ASSERT_GE(journal.size(), 3);
    EXPECT_EQ(journal.mid(0, 3), (QStringList{"Descriptif:initialiserConstantes(1)", "Descriptif:configurerConstantes",
                                              "Descriptif:selectionnerEOD(0)"}));
    // Descriptif is emptied twice: once as the third of its own calls, once among the seven that
    // the rebuilt tree sends. That gives 10 entries.
    EXPECT_EQ(journal.size(), 3 + 7); // then every tab emptied by the new tree
    // No classical diploma in the faculty.
    EXPECT_EQ(arbre()->numberOfRowsInColumn(0), 0);
}

TEST_F(DiplomeTest, TabBoxSwapsViewsAndTitles)
{
    ui::ViewSwapper* swap = fenetre->oconstSwapView();
    int changes = 0;
    QObject::connect(swap, &ui::ViewSwapper::currentChanged, [&] { ++changes; });
    fenetre->oconstOnglet()->cellAtRow(0, 3)->click();
    EXPECT_EQ(swap->contentView(), fenetre->onglet(3)->view());
    EXPECT_EQ(fenetre->oconstTTitre()->text(), "Parcours");
    // The wrong title shows that a second click on the current tab writes the title again,
    // although the swapper, already on that view, does not signal a change: one signal for two
    // clicks.
    fenetre->oconstTTitre()->setText("autre");
    fenetre->oconstOnglet()->cellAtRow(0, 3)->click();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fenetre->oconstTTitre()->text(), "Parcours");
}

TEST_F(DiplomeTest, EditStateGoesToTheTabMatrixAndTabsNotToTheTree)
{
    journal.clear();
    gestion->setTVEnabled(false);
    EXPECT_FALSE(fenetre->oconstOnglet()->isEnabled());
    EXPECT_TRUE(fenetre->oconstType()->isEnabled());
    EXPECT_TRUE(fenetre->toUtilArbre()->isTVEnabled());
    EXPECT_EQ(journal.size(), 7);
    EXPECT_TRUE(journal.first().endsWith("setTVEnabled(0)"));
    gestion->setTVEnabled(true);
    EXPECT_TRUE(fenetre->oconstOnglet()->isEnabled());
}

TEST_F(DiplomeTest, ChangedTablesReachTheirTabsOnlyWhileOpen)
{
    // The window is still closed here. The journal holds what the start noted, so the check looks
    // for refresh entries instead of an empty list.
    app->mettreAJourLesAutresModules("VREL_MAQUETTE_PARCOURS");
    EXPECT_TRUE(sans("setTVEnabled").filter("rafraichir").isEmpty());

    app->toOutils()->load(101);
    choisirLicenceInfo();
    struct Cas {
        const char* table;
        const char* recu;
    };
    // Partenaire and Equipe are refreshed by the overload without argument, the other four with
    // the table's name. Comparing the whole journal with one entry also proves that the six other
    // tabs are left alone.
    for (const Cas& c : {Cas{"VREL_FORMATION_COHABILITATION", "Partenaire:rafraichirElements"},
                         Cas{"VREL_FORMATION_RESPONSABILITE", "Equipe:rafraichirElements"},
                         Cas{"VREL_MAQUETTE_RESPONSABLE_PAR", "Parcours:rafraichirElements(VREL_MAQUETTE_RESPONSABLE_PAR)"},
                         Cas{"VREL_FORMATION_COMPLEMENT_LINK", "Complement:rafraichirElements(VREL_FORMATION_COMPLEMENT_LINK)"},
                         Cas{"VREL_FORMATION_XML", "Discipline:rafraichirElements(VREL_FORMATION_XML)"},
                         Cas{"VREL_FORMATION_DOCTORAT", "Divers:rafraichirElements(VREL_FORMATION_DOCTORAT)"}}) {
        journal.clear();
        app->mettreAJourLesAutresModules(c.table);
        EXPECT_EQ(journal, QStringList{c.recu}) << c.table;
    }
    // A changed speciality chooses the leaf again: every tab reloads it.
    for (const char* table : {"VREL_FORMATION_SPECIALISATION", "VREL_FORMATION_HABILITATION"}) {
        journal.clear();
        app->mettreAJourLesAutresModules(table);
        EXPECT_EQ(journal.size(), 7) << table;
        EXPECT_TRUE(journal.contains("Partenaire:selectionnerEOD(LINF)")) << table;
    }
    journal.clear();
    app->mettreAJourLesAutresModules("VREL_MAQUETTE_UE");
    EXPECT_TRUE(journal.isEmpty());
}

} // namespace
