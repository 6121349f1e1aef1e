// The unit window: its list of the year's units narrowed by domain, the selected unit handed to
// its three tabs, the redirect from the diploma year, the refresh, the edit state and the print of
// the placed elements. The tabs are spies that note what the window tells them.
#include "OGestionMaquettes.h"
#include "OMaquetteUe.h"
#include "UnitesFixture.h"
#include "ui/Matrix.h"
#include "ui/ModalSession.h"
#include "ui/RecordingWorkspace.h"
#include "ui/ViewSwapper.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace {

QStringList journal;

class OngletEspion : public OMaquetteOnglet {
public:
    OngletEspion(QString nom, QObject* parent) : OMaquetteOnglet(parent), nom_(std::move(nom)) {}
    void note(const QString& s) { journal << nom_ + ":" + s; }
    void setTVEnabled(bool on) override { note(QStringLiteral("setTVEnabled(%1)").arg(on)); }
    void selectionnerEOD(const QString& k) override { note("selectionnerEOD(" + k + ")"); }
    void rafraichirElements() override { note("rafraichirElements"); }
    void initialiserConstantes() override { note("initialiserConstantes"); }
    void configurerConstantes() override { note("configurerConstantes"); }

protected:
    QWidget* creerVue() override { return new QWidget; }

private:
    QString nom_;
};

const QStringList noms = {"Descriptif", "Equipe", "Ects"};

class UeTest : public UnitesApp {
public:
    void SetUp() override
    {
        UnitesApp::SetUp();
        for (const QString& n : noms)
            OMaquetteUe::enregistrerOnglet("OMaquetteUe" + n, [n](OMaquetteUe* f) { return std::make_unique<OngletEspion>(n, f); });
    }

    void demarrer()
    {
        // The report template where the application looks for it, documents in a folder of ours.
        ASSERT_TRUE(QDir(dir.path()).mkpath("templates"));
        const QString modele = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath("../../resources/templates/OMaquetteUe.rpt");
        ASSERT_TRUE(QFile::copy(modele, dir.filePath("templates/OMaquetteUe.rpt")));
        ApplicationEnvironment env = testing_support::testEnvironment(dir.path(), db.get());
        env.temporaryFolder = temporaire.path();
        app = std::make_unique<Superviseur>(env);
        ASSERT_TRUE(app->openAdaptor());
        gestion = app->toOutils()->manager("OGestionMaquettes");
        fenetre = dynamic_cast<OMaquetteUe*>(gestion->fenetre("OMaquetteUe"));
        ASSERT_TRUE(fenetre);
    }
    void ouvrir()
    {
        journal.clear();
        app->toOutils()->load(102);
        ASSERT_TRUE(fenetre->oconstPanel()->isVisible());
    }
    QStringList codes()
    {
        QStringList out;
        for (const auto& r : fenetre->oconstEOD()->displayedObjects())
            out << r->valueForKey("mueCode").toString();
        return out;
    }
    QStringList items(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    void choisirDomaine(const QString& code)
    {
        QComboBox* c = fenetre->oconstTSelection();
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).startsWith(code + " ")) {
                c->setCurrentIndex(i);
                emit c->activated(i);
                return;
            }
        ADD_FAILURE() << "no domain " << code.toStdString();
    }
    QStringList montres(const QString& onglet = "Descriptif")
    {
        return journal.filter(QRegularExpression("^" + onglet + ":selectionnerEOD"));
    }
    QString montre(const QVariant& cle) { return "Descriptif:selectionnerEOD(" + cle.toString() + ")"; }
    void redirigerVers(const QVariant& cle)
    {
        const auto unite = app->superDataBus()->fetchObject("VrelMaquetteUe", "mueKey = %@", {cle});
        ASSERT_TRUE(unite);
        foundation::NotificationCenter::defaultCenter().post("byFiche2ToOMaquetteUe", nullptr,
                                                             {{"monObjet", QVariant::fromValue(unite)}});
    }
    // Runs the print: the panel's count line is read while it is up, then continue or cancel.
    QString imprimer(bool continuer = true)
    {
        QString compte;
        QTimer::singleShot(0, [&] {
            compte = fenetre->oconstTCombien()->text();
            EXPECT_TRUE(fenetre->alerteImpPanel()->isVisible());
            fenetre->alerteImpPanel()->findChild<QPushButton*>(continuer ? "oimpBContinuer" : "oimpBAnnuler")->click();
        });
        fenetre->imprimerListe();
        EXPECT_FALSE(ui::ModalSessions::instance().isRunningModal());
        EXPECT_FALSE(fenetre->alerteImpPanel()->isVisible());
        return compte;
    }

    QTemporaryDir temporaire;
    OGestionModule* gestion = nullptr;
    OMaquetteUe* fenetre = nullptr;
};

TEST_F(UeTest, OpeningListsTheYearsUnitsAndShowsTheFirst)
{
    demarrer();
    EXPECT_FALSE(fenetre->oconstPanel()->isVisible());
    EXPECT_EQ(fenetre->oconstSwapView()->contentView(), fenetre->onglet(0)->view());
    ouvrir();
    EXPECT_EQ(items(fenetre->oconstTSelection()),
              (QStringList{"TOUT ---> TOUT", "DEG ---> Droit ---> L", "SCI ---> Sciences ---> L", "VID ---> Vide ---> M"}));
    EXPECT_EQ(fenetre->oconstTSelection()->currentIndex(), 0);
    EXPECT_EQ(codes(), (QStringList{"UE0", "UE1", "UE2", "UE3"})) << "the units of 2025 only, by code";
    EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), 0);
    EXPECT_EQ(fenetre->myPrimaryKey, ue0);
    // The record tab rebuilt its combo boxes, then every tab was given the first unit.
    EXPECT_EQ(journal.mid(0, 2), (QStringList{"Descriptif:initialiserConstantes", "Descriptif:configurerConstantes"}));
    for (const QString& n : noms)
        EXPECT_TRUE(journal.contains(n + ":selectionnerEOD(" + ue0.toString() + ")")) << n.toStdString();

    // Choosing a row shows it in the tabs.
    journal.clear();
    fenetre->oconstTBV()->selectRow(2, false);
    EXPECT_EQ(montres().last(), montre(ue2));
    EXPECT_EQ(montres("Ects").last(), "Ects:selectionnerEOD(" + ue2.toString() + ")");

    // Open already: the tag leaves the filter and the list alone.
    choisirDomaine("SCI");
    journal.clear();
    app->toOutils()->load(102);
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(codes(), (QStringList{"UE1", "UE2"}));
    // Closed by its Quitter button, then opened: the filter is back to every domain.
    fenetre->oconstPanel()->findChild<QPushButton*>("orechBQuitter")->click();
    EXPECT_FALSE(fenetre->oconstPanel()->isVisible());
    app->toOutils()->load(102);
    EXPECT_EQ(fenetre->oconstTSelection()->currentIndex(), 0);
    EXPECT_EQ(codes().size(), 4);
}

TEST_F(UeTest, DomainFilterNarrowsTheListAndAnEmptyOneLeavesTheTabsAlone)
{
    demarrer();
    ouvrir();
    journal.clear();
    choisirDomaine("DEG");
    EXPECT_EQ(codes(), QStringList{"UE3"});
    EXPECT_EQ(montres().last(), montre(ue3));

    journal.clear();
    choisirDomaine("VID");
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), -1);
    EXPECT_TRUE(montres().isEmpty()) << "no selection event: the tabs keep the unit they showed";
    EXPECT_EQ(fenetre->uniteSelectionnee(), nullptr);
}

TEST_F(UeTest, DomainFilterFollowsTheDomainsAddedInTheirPanelKeepingItsChoice)
{
    demarrer();
    ouvrir();
    choisirDomaine("DEG");
    const QString choix = fenetre->oconstTSelection()->currentText();
    // A row written by its panel, which then broadcasts its table.
    db->insertRow("VrelFormationDomaine", {{"fdomCode", "ALL"}, {"fdomLibelle", "Arts, lettres, langues"}, {"fdomType", "D"}, {"fdomValidite", "O"}});
    app->mettreAJourLesAutresModules("VREL_FORMATION_DOMAINE");
    EXPECT_EQ(items(fenetre->oconstTSelection()).filter(QRegularExpression("^ALL ")).size(), 1);
    EXPECT_EQ(fenetre->oconstTSelection()->currentText(), choix);
    EXPECT_EQ(codes(), QStringList{"UE3"}) << "the list still follows the filter";
}

TEST_F(UeTest, RedirectSelectsTheUnitWhetherTheWindowIsOpenOrNot)
{
    demarrer();
    // Hidden: the window opens, warns, then shows the unit; the tab shown is the one chosen last.
    fenetre->oconstOnglet()->cellAtRow(0, 2)->click();
    alerts.expect("Avertissement...", "Vous allez etre redirige directement sur le descriptif del 'U.E.");
    journal.clear();
    redirigerVers(ue2);
    alerts.verify();
    EXPECT_TRUE(fenetre->oconstPanel()->isVisible());
    EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), 2);
    EXPECT_EQ(montres().last(), montre(ue2));
    EXPECT_EQ(fenetre->oconstOnglet()->selectedColumn(), 2);
    EXPECT_EQ(fenetre->oconstTTitre()->text(), "Textes descriptifs (E.C.T.S.)");

    // Open, with a domain that hides the unit: the filter goes back to every domain.
    choisirDomaine("DEG");
    fenetre->oconstTMueCode()->setText("UE");
    fenetre->oconstTMueLibelle()->setText("Alg");
    journal.clear();
    redirigerVers(ue1);
    EXPECT_EQ(fenetre->oconstTSelection()->currentIndex(), 0);
    EXPECT_EQ(fenetre->oconstTMueCode()->text(), "");
    EXPECT_EQ(fenetre->oconstTMueLibelle()->text(), "");
    EXPECT_EQ(codes().size(), 4);
    EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), 1);
    EXPECT_EQ(montres().last(), montre(ue1));

    // A unit of another year is not in the list: the first row stays.
    journal.clear();
    redirigerVers(ueAncienne);
    EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), 0);
    EXPECT_EQ(montres().last(), montre(ue0));
}

// Choisir finds, in the list as it is filtered, the next unit whose code begins with the code
// typed and whose label holds the label typed, and shows it in the tabs.
TEST_F(UeTest, ChoisirFindsTheNextListedUnitByCodeAndLabel)
{
    demarrer();
    ouvrir();
    auto* choisir = fenetre->oconstPanel()->findChild<QPushButton*>("orechBChoisir");
    const struct {
        const char *code, *libelle;
        int ligne;
    } cas[] = {
        {"ue2", "", 2},      // the case of the code does not matter
        {"UE", "", 3},       // from the row after the one selected
        {"UE", "", 0},       // and round to the top
        {"", "ALG", 1},      // a part of the label
        {"UE", "an", 2},     // both
    };
    for (const auto& c : cas) {
        fenetre->oconstTMueCode()->setText(c.code);
        fenetre->oconstTMueLibelle()->setText(c.libelle);
        journal.clear();
        choisir->click();
        EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), c.ligne) << c.code << "/" << c.libelle;
        const QVariant unites[] = {ue0, ue1, ue2, ue3};
        ASSERT_FALSE(montres().isEmpty());
        EXPECT_EQ(montres().last(), montre(unites[c.ligne])) << c.code << "/" << c.libelle;
    }

    // Nothing typed, or nothing that fits: said, and the selection stays.
    fenetre->oconstTMueCode()->setText(" ");
    fenetre->oconstTMueLibelle()->clear();
    alerts.expect("IMPOSSIBLE...", "Tapez le début du code ou une partie du libellé de l'U.E. à choisir !");
    choisir->click();
    fenetre->oconstTMueCode()->setText("UE1");
    fenetre->oconstTMueLibelle()->setText("Droit");
    alerts.expect("IMPOSSIBLE...", "Aucune U.E. de la liste ne correspond au code ou au libellé tapé !");
    emit fenetre->oconstTMueLibelle()->returnPressed();
    alerts.verify();
    EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), 2);
}

TEST_F(UeTest, RefreshKeepsTheRowOrTakesTheNewLastAndReachesTheTabs)
{
    demarrer();
    app->mettreAJourLesAutresModules("VREL_MAQUETTE_UE");
    EXPECT_TRUE(journal.filter("rafraichirElements").isEmpty()) << "hidden: nothing";

    ouvrir();
    fenetre->oconstTBV()->selectRow(1, false);
    journal.clear();
    app->mettreAJourLesAutresModules("VREL_MAQUETTE_REPARTITION_EC");
    EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), 1);
    EXPECT_EQ(montres().last(), montre(ue1));
    EXPECT_EQ(journal.filter("rafraichirElements"),
              (QStringList{"Descriptif:rafraichirElements", "Equipe:rafraichirElements", "Ects:rafraichirElements"}));

    // The last unit is gone: the new last row is shown.
    fenetre->oconstTBV()->selectRow(3, false);
    db->exec("DELETE FROM VREL_MAQUETTE_UE WHERE MUE_KEY = ?", {ue3});
    journal.clear();
    app->mettreAJourLesAutresModules("VREL_MAQUETTE_UE");
    EXPECT_EQ(codes(), (QStringList{"UE0", "UE1", "UE2"}));
    EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), 2);
    EXPECT_EQ(montres().last(), montre(ue2));

    // A list become empty selects nothing.
    choisirDomaine("VID");
    app->mettreAJourLesAutresModules("VREL_MAQUETTE_EC");
    EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), -1);
}

TEST_F(UeTest, EditStateReachesTheTabBoxTheFilterAndTheTabs)
{
    demarrer();
    ouvrir();
    journal.clear();
    gestion->setTVEnabled(false);
    EXPECT_FALSE(fenetre->oconstOnglet()->isEnabled());
    EXPECT_FALSE(fenetre->oconstTSelection()->isEnabled());
    EXPECT_FALSE(fenetre->selectionShouldChangeInTableView(fenetre->oconstTBV()));
    EXPECT_EQ(journal, (QStringList{"Descriptif:setTVEnabled(0)", "Equipe:setTVEnabled(0)", "Ects:setTVEnabled(0)"}));
    gestion->setTVEnabled(true);
    EXPECT_TRUE(fenetre->oconstOnglet()->isEnabled());
    EXPECT_TRUE(fenetre->oconstTSelection()->isEnabled());
}

TEST_F(UeTest, PrintListsThePlacedElementsUnitByUnit)
{
    ui::RecordingWorkspace workspace;
    // Inserted out of order: the print sorts by unit code, then order, type, level and element code.
    placement(ue2, ec1, 1, "OBL", 1, 20, 10, QVariant());
    demarrer();
    ouvrir();
    choisirDomaine("SCI");
    EXPECT_EQ(imprimer(), "selection de 2 U.E.");
    QStringList lignes;
    for (const auto& r : fenetre->oeditEOD()->displayedObjects())
        lignes << r->valueForKeyPath("toVrelMaquetteUe.mueCode").toString() + "/" + r->valueForKeyPath("toVrelMaquetteEc.mecCode").toString();
    EXPECT_EQ(lignes, (QStringList{"UE1/EC1", "UE1/EC2", "UE2/EC1", "UE2/EC3"}));
    EXPECT_EQ(fenetre->myKeysArray, (QStringList{"laDate", "lAnnee"}));
    EXPECT_EQ(fenetre->myObjectsArray.value(0).toString(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(fenetre->myObjectsArray.value(1).toString(), "2025 / 2026");
    ASSERT_EQ(workspace.opened().size(), 1);
    const QString pdf = workspace.opened().first();
    EXPECT_EQ(QFileInfo(pdf).absolutePath(), QFileInfo(temporaire.path()).absoluteFilePath());

    // Units that hold no element: the panel closes, nothing is printed and the user is told why;
    // cancelling prints nothing.
    choisirDomaine("DEG");
    alerts.expect("ATTENTION", "Les U.E. de la liste ne contiennent aucun E.C. : rien à imprimer.");
    EXPECT_EQ(imprimer(), "selection de 1 U.E.");
    alerts.verify();
    choisirDomaine("SCI");
    imprimer(false);
    EXPECT_EQ(workspace.opened().size(), 1);
    // An empty list asks nothing and says so.
    choisirDomaine("VID");
    alerts.expect("IMPOSSIBLE...", "Il n'y a aucune U.E. dans la liste : rien à imprimer !");
    fenetre->imprimerListe();
    alerts.verify();
    EXPECT_FALSE(fenetre->alerteImpPanel()->isVisible());

    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess texte;
    texte.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(texte.waitForFinished(30000));
    const QString t = QString::fromUtf8(texte.readAllStandardOutput());
    EXPECT_TRUE(t.contains("2025 / 2026"));
    EXPECT_LT(t.indexOf("Algebre"), t.indexOf("Analyse"));
    EXPECT_LT(t.indexOf("Groupes"), t.indexOf("Anneaux"));
}

TEST_F(UeTest, CalendarYearsPrintTheYearAlone)
{
    ui::RecordingWorkspace workspace;
    parametre("VREL_CONSTANTE_ANNEE_CIVILE", "OUI");
    demarrer();
    ouvrir();
    imprimer();
    EXPECT_EQ(fenetre->myObjectsArray.value(1).toString(), "2025");
    EXPECT_EQ(workspace.opened().size(), 1);
}

} // namespace
