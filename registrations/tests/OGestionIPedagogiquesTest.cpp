// The registration module's manager: which menu tag opens which window, the switch that the
// windows hold while they are open, and which refresh names reach which window.
#include "OGestionIPedagogiques.h"

#include <gtest/gtest.h>

namespace {

// One log shared by the spy windows of whichever manager is running; a test must clear it before
// the step it wants to observe.
QStringList entendu; // "Class:message", in order

// Stands in for a real window and does nothing but write its class name and the message received
// into entendu, so order and addressee can both be checked.
class FenetreEspion : public OFenetre {
public:
    explicit FenetreEspion(QString classe) : classe_(std::move(classe)) {}
    void load() override { entendu << classe_ + ":load"; }
    void loadNotifications() override { entendu << classe_ + ":loadNotifications"; }
    void afficher() override { entendu << classe_ + ":afficher"; }
    void rafraichirElements(const QString& table) override { entendu << classe_ + ":" + table; }

private:
    QString classe_;
};

// The order matters: it is the one in which the manager is expected to load its windows and then
// their notifications.
const QStringList fenetres = {"OIPedagogiqueParcours",       "OIPedagogiqueEcChoix",        "OIPedagogiqueEcAutres", "OIPedagogiqueEcLibres",
                              "OIPedagogiqueALaCarte",       "OIPedagogiqueLecteur",        "OIPedagogiqueFiche",    "OIPedagogiqueDiagnostiqueEc",
                              "OIPedagogiqueDiagnostiqueUe", "OIPedagogiqueRecuperation"};

class GestionIPedagogiques : public ::testing::Test {
public:
    void SetUp() override
    {
        // The factory registry is shared beyond this test, so it is saved here and put back by
        // TearDown; otherwise the spies would stay for later tests.
        sauvegarde = fenetreFactories();
        for (const auto& classe : fenetres)
            enregistrerFenetre(classe, [classe](OGestionModule*) { return std::make_unique<FenetreEspion>(classe); });
        // The spies must be registered before this call, which makes the windows. The messages of
        // loading are then dropped, so that each test starts with an empty log.
        gestion.load();
        entendu.clear();
    }
    void TearDown() override { fenetreFactories() = sauvegarde; }

    QHash<QString, FabriqueFenetre> sauvegarde;
    OGestionIPedagogiques gestion;
};

TEST_F(GestionIPedagogiques, LoadsTheTenWindowsThenTheirNotificationsInOrder)
{
    entendu.clear();
    // A second manager, since the one of the fixture has already been loaded and its messages
    // cleared.
    OGestionIPedagogiques autre;
    autre.load();
    QStringList attendu;
    // Two separate loops: the last window must be loaded before the first one sets up its
    // notifications.
    for (const auto& f : fenetres)
        attendu << f + ":load";
    for (const auto& f : fenetres)
        attendu << f + ":loadNotifications";
    EXPECT_EQ(entendu, attendu);
    EXPECT_TRUE(autre.isTVEnabled());
}

TEST_F(GestionIPedagogiques, EachTagOpensItsWindowAndNoOther)
{
    // Tags with an empty name, such as 206 between two groups, must open nothing rather than the
    // nearest window.
    const std::pair<int, QString> cas[] = {
        {201, "OIPedagogiqueParcours"},       {202, "OIPedagogiqueEcChoix"},        {203, "OIPedagogiqueEcAutres"},
        {204, "OIPedagogiqueEcLibres"},       {205, "OIPedagogiqueALaCarte"},       {210, "OIPedagogiqueLecteur"},
        {211, "OIPedagogiqueFiche"},          {220, "OIPedagogiqueDiagnostiqueEc"}, {221, "OIPedagogiqueDiagnostiqueUe"},
        {230, "OIPedagogiqueRecuperation"},   {200, ""},                            {206, ""},
        {212, ""},                            {299, ""},
    };
    for (const auto& [tag, fenetre] : cas) {
        entendu.clear();
        gestion.load(tag);
        EXPECT_EQ(entendu, fenetre.isEmpty() ? QStringList() : QStringList{fenetre + ":afficher"}) << tag;
    }
}

TEST_F(GestionIPedagogiques, NoTagOpensAWindowWhileTheApplicationIsDisabled)
{
    gestion.setTVEnabled(false);
    // One tag or more from each group of tens: with the switch off none gets as far as afficher.
    for (int tag : {201, 210, 211, 230})
        gestion.load(tag);
    EXPECT_TRUE(entendu.isEmpty()) << entendu.join(", ").toStdString();
    // The flag stays with the manager: the windows are not told.
    gestion.setTVEnabled(true);
    EXPECT_TRUE(entendu.isEmpty());
    // Only this call is answered: the tags refused while the switch was off aren't kept for later.
    gestion.load(211);
    EXPECT_EQ(entendu, QStringList{"OIPedagogiqueFiche:afficher"});
}

TEST_F(GestionIPedagogiques, RefreshNamesReachTheirWindows)
{
    // Names must match whole: VREL_MAQUETTE_UE_X reaches the sheet, VREL_MAQUETTE_UE nobody. One
    // name may reach two windows, and then they hear it in the order listed.
    const std::pair<QString, QStringList> cas[] = {
        {"VREL_INSCRIPTION_EC_LIBRE", {"OIPedagogiqueEcLibres:VREL_INSCRIPTION_EC_LIBRE", "OIPedagogiqueFiche:VREL_INSCRIPTION_EC_LIBRE"}},
        {"VREL_MASQUE_ENTETE", {"OIPedagogiqueLecteur:VREL_MASQUE_ENTETE"}},
        {"VREL_MASQUE_EDITION", {"OIPedagogiqueLecteur:VREL_MASQUE_EDITION"}},
        {"VREL_MAQUETTE_UE_X", {"OIPedagogiqueFiche:VREL_MAQUETTE_UE_X"}},
        {"VREL_INSCRIPTION_SEMESTRE", {"OIPedagogiqueFiche:VREL_INSCRIPTION_SEMESTRE"}},
        {"VREL_INSCRIPTION_UE_C", {"OIPedagogiqueFiche:VREL_INSCRIPTION_UE_C"}},
        {"VREL_INSCRIPTION_EC_PATRIMOINE", {"OIPedagogiqueFiche:VREL_INSCRIPTION_EC_PATRIMOINE"}},
        {"VREL_INSCRIPTION_ELT", {"OIPedagogiqueFiche:VREL_INSCRIPTION_ELT"}},
        {"VREL_INSCRIPTION_ETUDIANT", {}},
        {"VREL_MAQUETTE_UE", {}},
        {"", {}},
    };
    for (const auto& [table, attendu] : cas) {
        entendu.clear();
        gestion.rafraichirElements(table);
        EXPECT_EQ(entendu, attendu) << table.toStdString();
    }
}

} // namespace
