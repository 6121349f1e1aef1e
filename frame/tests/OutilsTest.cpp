// The module host: tools-menu tags by hundreds, the managers' windows and rights, the refresh
// routing of changed tables, and the global readers of the application object.
#include "Modules.h"
#include "OGestionBilans.h"
#include "OGestionC2I.h"
#include "OGestionConstantes.h"
#include "OGestionDiplomes.h"
#include "OGestionEditions.h"
#include "OGestionIPedagogiques.h"
#include "OGestionMaquettes.h"
#include "OGestionMasques.h"
#include "OGestionRecherches.h"
#include "OGestionVae.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "database/core/FirstStart.h"
#include "database/core/Schema.h"
#include "ui/ScriptedAlerts.h"
#include "ui_Superviseur.h"

#include <gtest/gtest.h>


#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Shared by the spies below because the application builds and owns them, and a test holds no
// pointer to them. SetUp() and start() empty it.
QStringList journal; // what the spies heard, in order

// A manager that notes the tags and table names it receives; the tables still go to its windows.
template <class M>
class Espion : public M {
public:
    using M::M;
    // The base class is not called, so nothing the real manager does for a tag happens: a test
    // with these spies sees which manager was chosen, and no window is shown.
    void load(int tag) override { journal << QStringLiteral("%1:%2").arg(M::nom()).arg(tag); }
    // The name is written before the base class runs, so the journal keeps the order in which the
    // managers are called, whatever their windows then do.
    void rafraichirElements(const QString& table) override
    {
        journal << M::nom();
        M::rafraichirElements(table);
    }
};

// Wraps the spy in a factory of the type the host's list holds, so an application started
// afterwards builds spies in place of the real managers.
template <class M>
std::function<std::unique_ptr<OGestionModule>(QObject*)> espion()
{
    return [](QObject* p) -> std::unique_ptr<OGestionModule> { return std::make_unique<Espion<M>>(p); };
}

// A tab without content: it makes an empty view on first request and writes its number when a
// table reaches it.
class FicheEspion : public FicheOnglet {
public:
    FicheEspion(int numero, QObject* parent) : FicheOnglet(parent), numero_(numero) {}
    // view_ is a QPointer, so it turns null if a parent widget has already destroyed the view. The
    // delete then does nothing instead of freeing it twice.
    ~FicheEspion() override { delete view_; }
    QWidget* view() override
    {
        if (!view_)
            view_ = new QWidget;
        return view_;
    }
    void rafraichirElements(const QString&) override { journal << QStringLiteral("Fiche%1").arg(numero_); }

private:
    int numero_;
    QPointer<QWidget> view_;
};

// A window that notes what its manager tells it.
class FenetreEspion : public OFenetre {
public:
    explicit FenetreEspion(QString classe) : classe_(std::move(classe)) {}
    void load() override { note("load"); }
    void loadNotifications() override { note("loadNotifications"); }
    // arg() writes a bool as a number, so switching off is noted as "setTVEnabled(0)".
    void setTVEnabled(bool on) override { note(QStringLiteral("setTVEnabled(%1)").arg(on)); }
    void afficher() override { note("afficher"); }
    void afficher(int choix) override { note(QStringLiteral("afficher(%1)").arg(choix)); }
    // The two overloads leave different notes, with and without the table name, so a test can tell
    // which one the manager called.
    void rafraichirElements(const QString& table) override { note(QStringLiteral("rafraichirElements(%1)").arg(table)); }
    void rafraichirElements() override { note("rafraichirElements()"); }

    static QStringList fenetres; // what the windows heard, "Class:message"

protected:
    void note(const QString& m) { fenetres << classe_ + ":" + m; }
    QString classe_;
};
QStringList FenetreEspion::fenetres;

// The jury-minutes window of results, open or not, answering the mention services itself.
class PVEspion : public FenetreEspion, public OBilanPVJury {
public:
    PVEspion() : FenetreEspion("OBilanPV") {}
    // Static because the window is made by its factory and the test cannot reach the instance. It
    // can be changed while the application runs, and SetUp() puts it back to false.
    static bool ouvert;
    bool lePvEstOuvert() const override { return ouvert; }
    // This answer and the 42 below differ from what the application gives without the window: 9 on
    // 20 with a pass mark of 10 would be "Aj", and "RC" would be 5. The value alone shows who
    // answered.
    QString recupererMentionDeNote(const foundation::Decimal&, const foundation::Decimal&, const foundation::Decimal&, bool) override
    {
        return "TB";
    }
    int construireMention(const QString&) override { return 42; }
    // Hands its arguments back, so a row and a column swapped on the way would show.
    QVariantList recupererComptagePourEc(int ligne, int colonne) override { return {ligne, colonne}; }
};
bool PVEspion::ouvert = false;

// The application object, noting the deliveries to the diploma box and the preferences.
class SuperviseurEspion : public Superviseur {
public:
    using Superviseur::Superviseur;

protected:
    // Notes three of the destinations, since the manager and tab spies write their own entries,
    // then lets the base class deliver as usual. The diploma box has two entries because it is
    // told in two different ways.
    void transmettre(Destinataire d, const QString& table) override
    {
        if (d == Destinataire::DiplomesSelection)
            journal << "Diplomes.initialiserLesAutresModules";
        else if (d == Destinataire::DiplomesArbre)
            journal << "Diplomes.rafraichirElements";
        else if (d == Destinataire::Preferences)
            journal << "UtilPreferences.rafraichirElements";
        Superviseur::transmettre(d, table);
    }
};

// Fills the factory list with the real managers and builds one of each. The returned pointers are
// borrowed: they stay valid only as long as owned keeps the managers.
QList<OGestionModule*> gestionnairesReels(QObject* parent, std::vector<std::unique_ptr<OGestionModule>>& owned)
{
    registerModules();
    QList<OGestionModule*> all;
    for (const auto& make : moduleFactories().managers) {
        owned.push_back(make(parent));
        all << owned.back().get();
    }
    return all;
}

// Starts the application on a new SQLite database with spy windows. A test changes parameters,
// factories and rows first and calls start() afterwards, because the program reads its parameters
// and builds its managers at that point.
class OutilsTest : public ::testing::Test {
public:
    // Also called by hand in RefusalsOfTheUsersLists, once per case, so it has to work again on a
    // fixture already used, provided the application is gone.
    void SetUp() override
    {
        journal.clear();
        FenetreEspion::fenetres.clear();
        PVEspion::ouvert = false;
        // A window for every class the managers name.
        {
            // Declared before owned, so the managers are destroyed first. In the other order the
            // parent would delete any child it still had, and owned would delete it a second time.
            QObject parent;
            std::vector<std::unique_ptr<OGestionModule>> owned;
            // The class names are asked of the real managers, so a window added to one of them
            // gets its spy with no change here.
            for (auto* m : gestionnairesReels(&parent, owned))
                for (const auto& classe : m->fenetres())
                    enregistrerFenetre(classe, [classe](OGestionModule*) { return std::make_unique<FenetreEspion>(classe); });
        }
        // The index counts from 0 and the tabs from 1, so index 1 is noted as "Fiche2".
        moduleFactories().fiche = [](int index, QObject* p) -> std::unique_ptr<FicheOnglet> {
            return std::make_unique<FicheEspion>(index + 1, p);
        };
        // Comes after the loop, so that a plain spy registered there under the same name does not
        // stand in the place of this one, which can also answer the mention services.
        enregistrerFenetre("OBilanPV", [](OGestionModule*) { return std::make_unique<PVEspion>(); });
        db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
        orvanel::seedNewDatabase(*db, "jdupont", "2.4");
        EXPECT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
    }
    // The application goes before the factories it was built from. Those lists are shared by the
    // whole process, so they are emptied here and the next SetUp() fills them again.
    void TearDown() override
    {
        app.reset();
        moduleFactories().managers.clear();
        fenetreFactories().clear();
    }

    // The managers, each a spy of its class, in the host's order.
    void gestionnairesEspions()
    {
        // The position in this list decides the tags a manager gets: OGestionMaquettes at index 1
        // takes 100 to 199, OGestionC2I at index 9 takes 900 to 999. Call this before start().
        moduleFactories().managers = {espion<OGestionConstantes>(), espion<OGestionMaquettes>(), espion<OGestionIPedagogiques>(),
                                      espion<OGestionEditions>(),   espion<OGestionRecherches>(), espion<OGestionMasques>(),
                                      espion<OGestionBilans>(),     espion<OGestionDiplomes>(),   espion<OGestionVae>(),
                                      espion<OGestionC2I>()};
    }

    // Leaves exactly one row for the key, whatever the new database already held. Has no effect on
    // the parameters of an application that is already started. A test that wants several rows for
    // one key inserts them itself.
    void parametre(const QString& key, const QString& value)
    {
        // exec() takes the names of the SQL table and column, insertRow() those of the model:
        // PARAM_KEY here is paramKey below.
        db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {key});
        db->insertRow("Parametres", {{"paramKey", key}, {"paramValue", value}});
    }

    // The reference is good until app is reset or replaced. A test that starts twice resets app
    // first, because make_unique builds the new application before the assignment destroys the old
    // one, and two would exist at once.
    Superviseur& start()
    {
        app = std::make_unique<SuperviseurEspion>(testing_support::testEnvironment(dir.path(), db.get()));
        EXPECT_TRUE(app->openAdaptor());
        // Opening the application loads every window and leaves notes. They are dropped here, so a
        // test finds only what its own calls cause.
        journal.clear();
        FenetreEspion::fenetres.clear();
        return *app;
    }

    // Looks one level down, in the submenus, and gives null when no item has the tag. An item
    // without data reads as 0, so 0 is not a tag to look for here.
    QAction* itemDuMenu(int tag)
    {
        for (QAction* sous : app->ui()->menuOutils->actions())
            if (sous->menu())
                for (QAction* a : sous->menu()->actions())
                    if (a->data().toInt() == tag)
                        return a;
        return nullptr;
    }

    // Whatever the scripted alerts report through this callback becomes a test failure. Declared
    // first, so it outlives the application, which may still use it while closing.
    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir dir;
    // The application keeps a bare pointer to this database. It is declared before app, so it is
    // destroyed after it.
    std::unique_ptr<database::Database> db;
    std::unique_ptr<Superviseur> app;
};

// Every table name and who hears of it, in order.
const std::vector<std::pair<QStringList, QStringList>>& routage()
{
    // Each entry groups the tables that have the same receivers, and the order of the receivers
    // counts. Fiche1 stands in no entry: the first tab is told of none of these tables.
    static const std::vector<std::pair<QStringList, QStringList>> table = {
        {{"VREL_INSCRIPTION_ETUDIANT"}, {"Diplomes.initialiserLesAutresModules"}},
        {{"VREL_FORMATION_SPECIALISATION"}, {"OGestionMaquettes", "Diplomes.rafraichirElements"}},
        {{"VREL_MAQUETTE_PARCOURS", "VREL_MAQUETTE_UE", "VREL_MAQUETTE_EC"}, {"Fiche2", "Fiche3", "OGestionMaquettes"}},
        {{"VREL_MAQUETTE_REPARTITION_SEM"}, {"Fiche2", "Fiche3"}},
        {{"VREL_MAQUETTE_REPARTITION_UE"}, {"Fiche2", "Fiche3", "OGestionBilans"}},
        {{"VREL_MAQUETTE_REPARTITION_EC"}, {"Fiche2", "Fiche3", "OGestionMaquettes", "OGestionBilans"}},
        {{"VREL_EXAMEN_ENTETE"}, {"Fiche3", "OGestionMasques"}},
        {{"VREL_INSCRIPTION_EXAMEN"}, {"Fiche3"}},
        {{"VREL_DROIT_PREFERENCE"}, {"UtilPreferences.rafraichirElements"}},
        {{"VREL_FORMATION_SPECIALITE", "VREL_FORMATION_LANGUE", "VREL_FORMATION_REPARTITION_CNU", "VREL_MAQUETTE_HORAIRE_CODE",
          "VREL_MAQUETTE_HORAIRE_MODE", "VREL_EXAMEN_ELEMENT", "VREL_CONSTANTE_LOCALISATION", "VREL_CONSTANTE_SUPPLEMENT"},
         {"OGestionConstantes"}},
        // Listed by the curriculum windows' combo boxes as well.
        {{"VREL_FORMATION_GRADE", "VREL_FORMATION_DOMAINE", "VREL_FORMATION_VOCATION", "VREL_FORMATION_FILIERE", "VREL_MAQUETTE_TYPE_EC",
          "VREL_CONSTANTE_RESPONSABILITE", "VREL_FORMATION_DISCIPLINE", "VREL_CONSTANTE_BUDGET"},
         {"OGestionConstantes", "OGestionMaquettes"}},
        {{"VREL_FORMATION_HABILITATION", "VREL_FORMATION_INTERMEDIAIRE", "VREL_FORMATION_RESPONSABILITE",
          "VREL_FORMATION_COHABILITATION", "VREL_FORMATION_DISCIPLINAIRE", "VREL_FORMATION_XML", "VREL_FORMATION_COMPLEMENT_LINK",
          "VREL_FORMATION_ADMISSION", "VREL_FORMATION_DOCTORAT", "VREL_FORMATION_PROGRESSION", "VREL_MAQUETTE_RESPONSABLE_PAR",
          "VREL_MAQUETTE_COMPLEMENT_PAR", "VREL_MAQUETTE_UE_X_LANGUES", "VREL_MAQUETTE_RESPONSABLE_UE", "VREL_MAQUETTE_COMPLEMENT_UE",
          "VREL_MAQUETTE_EC_LIBRE", "VREL_MAQUETTE_EC_LANGUES", "VREL_MAQUETTE_REPARTITION_APS", "VREL_MAQUETTE_REPARTITION_AP",
          "VREL_MAQUETTE_REPARTITION_GRP", "VREL_MAQUETTE_MUTUALISATION_AP", "VREL_MAQUETTE_RESPONSABLE_EC",
          "VREL_MAQUETTE_COMPLEMENT_EC", "VREL_MAQUETTE_CHARGES_AP"},
         {"OGestionMaquettes"}},
        {{"VREL_MAQUETTE_UE_X"}, {"OGestionMaquettes", "OGestionIPedagogiques"}},
        {{"VREL_EXAMEN_REPARTITION_ELT"}, {"OGestionMaquettes", "OGestionBilans"}},
        {{"VREL_MASQUE_ENTETE", "VREL_MASQUE_EDITION", "VREL_INSCRIPTION_UE_X", "VREL_INSCRIPTION_UE_C", "VREL_INSCRIPTION_EC_LIBRE",
          "VREL_INSCRIPTION_EC_C", "VREL_INSCRIPTION_EC_CARTE", "VREL_INSCRIPTION_EC_REMPLACE", "VREL_INSCRIPTION_EC_PATRIMOINE",
          "VREL_INSCRIPTION_AP", "VREL_INSCRIPTION_ELT"},
         {"OGestionIPedagogiques"}},
        {{"VREL_INSCRIPTION_SEMESTRE", "VREL_INSCRIPTION_UE", "VREL_INSCRIPTION_EC"}, {"OGestionIPedagogiques", "OGestionVae"}},
        {{"VREL_EXAMEN_SURVEILLANT"}, {"OGestionEditions"}},
        {{"VREL_ENQUETE_ENTETE"}, {"OGestionMasques"}},
        {{"VREL_MAQUETTE_SEMESTRE", "VREL_MAQUETTE_MENTION", "VREL_MAQUETTE_COMPENSATION", "VREL_MAQUETTE_DIVERS"}, {"OGestionBilans"}},
        {{"VREL_FORMATION_SUPPLEMENT"}, {"OGestionDiplomes"}},
        {{"VREL_C2I_ENTETE", "VREL_C2I_CONSTANTES", "VREL_C2I_JURY", "VREL_C2I_COMPETENCE", "VREL_C2I_REPART_EC_N1",
          "VREL_C2I_REPART_EC_N2", "VREL_C2I_REPART_EC_N3", "VREL_C2I_REPART_COMPETENCE_N1", "VREL_C2I_REPART_COMPETENCE_N2",
          "VREL_C2I_REPART_COMPETENCE_N3", "VREL_INSCRIPTION_CNOTES", "VREL_INSCRIPTION_CCOMPETENCE", "VREL_INSCRIPTION_CCOMPETENCE_X",
          "VREL_C2I_INSCRIPTION"},
         {"OGestionC2I"}},
        // Names no one shows, and names compared exactly.
        {{"VREL_MASQUE_MATRICE", "VREL_INCONNUE", "vrel_maquette_ec", "VREL_MAQUETTE_EC ", ""}, {}},
    };
    return table;
}

TEST_F(OutilsTest, EveryChangedTableReachesExactlyItsReceiversInOrder)
{
    // Must precede start(): the host builds its managers from the list it finds then.
    gestionnairesEspions();
    auto& s = start();
    int names = 0;
    for (const auto& [tables, receveurs] : routage())
        for (const auto& table : tables) {
            SCOPED_TRACE(table.toStdString());
            journal.clear();
            s.mettreAJourLesAutresModules(table);
            EXPECT_EQ(journal, receveurs);
            names += receveurs.isEmpty() ? 0 : 1;
        }
    // Guards the table itself, since a name lost from it would otherwise go unnoticed. The five
    // names of its last entry have no receiver and are not counted.
    EXPECT_EQ(names, 88);
}

TEST_F(OutilsTest, ANewStudentAnnouncesTheSelectionAgainToTheThreeTabs)
{
    auto& s = start();
    QStringList posted;
    // Only the address of this variable matters: it identifies the observer when it is added and
    // when it is removed.
    int key = 0;
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (const char* n : {"selectionDidChange", "bySuperviseurToFiche1", "bySuperviseurToFiche2", "bySuperviseurToFiche3"})
        center.addObserver(&key, n, nullptr, [&posted, n](const auto& note) {
            posted << QString("%1 %2").arg(n, note.userInfo.value("Grade").toString());
        });
    // No diploma is chosen after start(), so the announcement carries the grade "Sansgrade", and
    // the copies must carry the same one.
    s.mettreAJourLesAutresModules("VREL_INSCRIPTION_ETUDIANT");
    // The default center outlives the test, and the blocks hold a reference to posted, a local
    // variable. Left registered, they would write into a list that no longer exists.
    center.removeObserver(&key);
    // The application object hears the announcement first and posts its copies at once.
    EXPECT_EQ(posted, (QStringList{"bySuperviseurToFiche1 Sansgrade", "bySuperviseurToFiche2 Sansgrade", "bySuperviseurToFiche3 Sansgrade",
                                   "selectionDidChange Sansgrade"}));
}

TEST_F(OutilsTest, ManagersPassTablesToTheirWindows)
{
    // The host alone, with the real managers and no application around it. The tab spies write to
    // the other journal, so VREL_INSCRIPTION_EXAMEN, which routage() gives to Fiche3 alone, is
    // expected to leave nothing here.
    Outils outils;
    outils.load();
    // load() has just left its own notes in every window.
    FenetreEspion::fenetres.clear();
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"VREL_MAQUETTE_EC", {"OMaquetteUe:rafraichirElements()", "OMaquetteEc:rafraichirElements()"}},
        {"VREL_FORMATION_SPECIALISATION", {"OMaquetteDiplome:rafraichirElements(VREL_FORMATION_SPECIALISATION)"}},
        {"VREL_MAQUETTE_REPARTITION_EC", {"OMaquetteUe:rafraichirElements()", "OBilanConstantes:rafraichirElements(VREL_MAQUETTE_REPARTITION_EC)"}},
        {"VREL_EXAMEN_REPARTITION_ELT", {"OMaquetteEc:rafraichirElements()", "OBilanConstantes:rafraichirElements(VREL_EXAMEN_REPARTITION_ELT)"}},
        {"VREL_MAQUETTE_UE_X", {"OMaquetteUeAilleurs:rafraichirElements()", "OIPedagogiqueFiche:rafraichirElements(VREL_MAQUETTE_UE_X)"}},
        {"VREL_INSCRIPTION_EC_LIBRE",
         {"OIPedagogiqueEcLibres:rafraichirElements(VREL_INSCRIPTION_EC_LIBRE)", "OIPedagogiqueFiche:rafraichirElements(VREL_INSCRIPTION_EC_LIBRE)"}},
        {"VREL_INSCRIPTION_UE", {"OIPedagogiqueFiche:rafraichirElements(VREL_INSCRIPTION_UE)", "OVaeDescriptif:rafraichirElements(VREL_INSCRIPTION_UE)"}},
        {"VREL_MASQUE_EDITION", {"OIPedagogiqueLecteur:rafraichirElements(VREL_MASQUE_EDITION)"}},
        {"VREL_FORMATION_REPARTITION_CNU", {"OConstanteDisciplines:rafraichirElements()"}},
        {"VREL_CONSTANTE_SUPPLEMENT", {"OConstanteSupplement:rafraichirElements()"}},
        {"VREL_MAQUETTE_DIVERS", {"OBilanReleves:rafraichirElements(VREL_MAQUETTE_DIVERS)"}},
        {"VREL_FORMATION_SUPPLEMENT", {"ODiplomeSupplements:rafraichirElements()"}},
        {"VREL_ENQUETE_ENTETE", {"OMasqueEnquete:rafraichirElements(VREL_ENQUETE_ENTETE)"}},
        {"VREL_EXAMEN_SURVEILLANT", {"OEditionExamenSurveillance:rafraichirElements(VREL_EXAMEN_SURVEILLANT)"}},
        {"VREL_INSCRIPTION_CCOMPETENCE_X", {"OC2ICConstantes:rafraichirElements(VREL_INSCRIPTION_CCOMPETENCE_X)"}},
        // The multiple-choice list follows the examinations.
        {"VREL_EXAMEN_ENTETE", {"OMasqueQcm:rafraichirElements(VREL_EXAMEN_ENTETE)"}},
        {"VREL_INSCRIPTION_EXAMEN", {}},
    };
    for (const auto& [table, attendu] : cases) {
        SCOPED_TRACE(table.toStdString());
        FenetreEspion::fenetres.clear();
        outils.rafraichirElements(table);
        EXPECT_EQ(FenetreEspion::fenetres, attendu);
    }
    // Some windows hear of no table at all.
    FenetreEspion::fenetres.clear();
    // Runs through every name of the routing table, those without a receiver included, and lets
    // the notes pile up for the check that follows.
    for (const auto& [tables, receveurs] : routage())
        for (const auto& table : tables)
            outils.rafraichirElements(table);
    // The colon closes the class name, so a window whose name merely begins the same way is not
    // counted.
    for (const QString& sourd : {"OConstanteSections", "ORechercheEtudiant", "OC2ICAttestations", "OVaeAttestation", "OBilanPV"})
        EXPECT_TRUE(FenetreEspion::fenetres.filter(sourd + ":").isEmpty()) << sourd.toStdString();
}

TEST_F(OutilsTest, TagsGoToTheManagerOfTheirHundreds)
{
    gestionnairesEspions();
    auto& s = start();
    // The edges of the hundreds and what lies outside them. 1000 gives index 10, one past the last
    // manager. In C++ -1 / 100 and -99 / 100 both give 0, so division alone would send these tags
    // to OGestionConstantes; they must reach no one.
    const std::vector<std::pair<int, QString>> cases = {
        {0, "OGestionConstantes:0"},      {16, "OGestionConstantes:16"},   {99, "OGestionConstantes:99"},
        {100, "OGestionMaquettes:100"},   {150, "OGestionMaquettes:150"},  {199, "OGestionMaquettes:199"},
        {210, "OGestionIPedagogiques:210"}, {341, "OGestionEditions:341"}, {401, "OGestionRecherches:401"},
        {502, "OGestionMasques:502"},     {602, "OGestionBilans:602"},     {703, "OGestionDiplomes:703"},
        {801, "OGestionVae:801"},         {999, "OGestionC2I:999"},        {1000, ""}, {-1, ""}, {-100, ""}, {-99, ""},
    };
    for (const auto& [tag, attendu] : cases) {
        SCOPED_TRACE(tag);
        journal.clear();
        s.loadOutils(tag);
        EXPECT_EQ(journal, attendu.isEmpty() ? QStringList{} : QStringList{attendu});
    }
    // While a module window holds the application, the tools menu does nothing.
    journal.clear();
    s.setTVEnabled(false);
    s.loadOutils(150);
    // Asked of the host directly as well, to show that the switch has reached it and does not stop
    // at the application object.
    s.toOutils()->load(150);
    EXPECT_TRUE(journal.isEmpty());
    s.setTVEnabled(true);
    s.loadOutils(150);
    EXPECT_EQ(journal, QStringList{"OGestionMaquettes:150"});
}

TEST_F(OutilsTest, EachTagOpensItsWindowAndUnknownTagsNothing)
{
    auto& s = start();
    // The real managers answer here. 801 and 802 open the same window on a different choice, 0 or
    // 1. The tags with an empty text lie within a manager's hundreds but have no window, such as
    // 105, just after 104.
    const std::vector<std::pair<int, QString>> cases = {
        {1, "OConstanteGrades:afficher"},        {6, "OConstanteSections:afficher"},     {16, "OConstanteResponsabilites:afficher"},
        {101, "OMaquetteDiplome:afficher"},      {104, "OMaquetteUeAilleurs:afficher"},  {201, "OIPedagogiqueParcours:afficher"},
        {210, "OIPedagogiqueLecteur:afficher"},  {230, "OIPedagogiqueRecuperation:afficher"}, {307, "OEditionMaquetteSuperSimple:afficher"},
        {311, "OEditionIPedagogiqueParcours:afficher"}, {321, "OEditionServices:afficher"}, {352, "OEditionTamivFleNotes:afficher"},
        {403, "ORechercheEc:afficher"},          {501, "OMasqueQcm:afficher"},           {603, "OBilanReleves:afficher"},
        {703, "ODiplomeSupplements:afficher"},   {801, "OVaeDescriptif:afficher(0)"},    {802, "OVaeDescriptif:afficher(1)"},
        {902, "OC2ICAttestations:afficher"},
        {0, ""}, {17, ""}, {105, ""}, {206, ""}, {308, ""}, {404, ""}, {503, ""}, {850, ""}, {904, ""},
    };
    for (const auto& [tag, attendu] : cases) {
        SCOPED_TRACE(tag);
        FenetreEspion::fenetres.clear();
        s.loadOutils(tag);
        EXPECT_EQ(FenetreEspion::fenetres, attendu.isEmpty() ? QStringList{} : QStringList{attendu});
    }
}

TEST_F(OutilsTest, ResultsAndDiplomaJuriesNeedTheRightOfTheDiplomaYear)
{
    auto& s = start();
    // No diploma year is chosen, so no right on it; the transcripts open all the same.
    for (int tag : {601, 602, 604, 701, 702, 704}) {
        SCOPED_TRACE(tag);
        // The alert is announced before the call because it is answered while loadOutils() runs.
        alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
        s.loadOutils(tag);
        alerts.verify();
    }
    s.loadOutils(603);
    // The list has not been emptied since start(), so this also shows that the six refused tags
    // opened nothing.
    EXPECT_EQ(FenetreEspion::fenetres, QStringList{"OBilanReleves:afficher"});
}

TEST_F(OutilsTest, RefusalsOfTheUsersLists)
{
    struct Case {
        const char* liste;
        int tag;
        const char* message;
    };
    const Case cases[] = {
        {"VREL_C2I", 901, "Vous n'avez pas les droits pour le C2I !"},
        {"VREL_C2I", 950, "Vous n'avez pas les droits pour le C2I !"},
        {"VREL_MORVA_VAE", 802, "Vous n'avez pas les droits pour V.A.E. !"},
        {"VREL_SUPPLEMENT", 703, "Vous n'avez pas les droits !"},
    };
    // 901 and 950 get the same refusal. Each case needs an application of its own, because the
    // list is a parameter read at start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // A new database, without the list set by the case before, and empty journals.
        SetUp();
        // The list names someone other than "jdupont", the user the database was seeded with, so
        // the manager must refuse.
        parametre(c.liste, "quelquun");
        auto& s = start();
        alerts.expect("Impossible ...", c.message);
        s.loadOutils(c.tag);
        alerts.verify();
        EXPECT_TRUE(FenetreEspion::fenetres.isEmpty());
        // The application must be gone before the next SetUp() replaces the database it points to.
        app.reset();
    }
}

TEST_F(OutilsTest, SearchesAndValidationOfExperienceIgnoreTheManagersSwitch)
{
    auto& s = start();
    // Switches the managers off through the host. The loads below are then asked of each manager
    // directly, because the host would stop them before they reached it.
    s.toOutils()->setTVEnabled(false);
    for (const char* nom : {"OGestionConstantes", "OGestionRecherches", "OGestionBilans", "OGestionVae", "OGestionC2I"})
        EXPECT_FALSE(s.toOutils()->manager(nom)->isTVEnabled()) << nom;
    s.toOutils()->manager("OGestionConstantes")->load(1);
    s.toOutils()->manager("OGestionBilans")->load(603);
    s.toOutils()->manager("OGestionC2I")->load(901);
    s.toOutils()->manager("OGestionRecherches")->load(401);
    s.toOutils()->manager("OGestionVae")->load(801);
    // The filter leaves out the notes of the switch itself, which the curriculum windows also
    // write. Of the five loads, the reference tables, the results and the C2I show nothing.
    EXPECT_EQ(FenetreEspion::fenetres.filter(":afficher"), (QStringList{"ORechercheEtudiant:afficher", "OVaeDescriptif:afficher(0)"}));
    // Through the menu the application's switch still holds them.
    FenetreEspion::fenetres.clear();
    s.setTVEnabled(false);
    s.loadOutils(401);
    EXPECT_TRUE(FenetreEspion::fenetres.filter("afficher").isEmpty());
}

TEST_F(OutilsTest, WindowsAreLoadedOnceInOrderAndOnlyTheCurriculumOnesFollowTheSwitch)
{
    Outils outils;
    outils.load();
    // Keeps the windows of one manager, so that the order within it can be compared whatever the
    // others do.
    const QStringList maquettes = FenetreEspion::fenetres.filter(QRegularExpression("^OMaquette"));
    // All the windows are loaded before the first one registers for notifications. Comparing the
    // whole list also shows that no window is loaded twice.
    EXPECT_EQ(maquettes, (QStringList{"OMaquetteDiplome:load", "OMaquetteUe:load", "OMaquetteEc:load", "OMaquetteUeAilleurs:load",
                                      "OMaquetteDiplome:loadNotifications", "OMaquetteUe:loadNotifications",
                                      "OMaquetteEc:loadNotifications", "OMaquetteUeAilleurs:loadNotifications"}));
    EXPECT_EQ(FenetreEspion::fenetres.filter("OVaeAttestation:"), (QStringList{"OVaeAttestation:load", "OVaeAttestation:loadNotifications"}));
    FenetreEspion::fenetres.clear();
    outils.setTVEnabled(false);
    // The complete list is compared, without a filter, so a window of another manager told of the
    // switch would make the test fail.
    EXPECT_EQ(FenetreEspion::fenetres, (QStringList{"OMaquetteDiplome:setTVEnabled(0)", "OMaquetteUe:setTVEnabled(0)",
                                                    "OMaquetteEc:setTVEnabled(0)", "OMaquetteUeAilleurs:setTVEnabled(0)"}));
}

TEST_F(OutilsTest, TheToolsMenu)
{
    // Must come before start(), when the menu is built: item 603 then has no window to open.
    fenetreFactories().remove("OBilanReleves");
    auto& s = start();
    QStringList sousMenus;
    for (QAction* a : s.ui()->menuOutils->actions())
        sousMenus << a->text();
    // The submenus stand in the same order as the managers, one for each hundred of tags.
    EXPECT_EQ(sousMenus, (QStringList{"Tables de référence", "Maquettes", "Inscriptions pédagogiques", "Editions", "Recherches",
                                      "Masques", "Bilans", "Diplômes", "V.A.E.", "C2I"}));
    ASSERT_TRUE(itemDuMenu(101));
    EXPECT_TRUE(itemDuMenu(101)->isEnabled());
    ASSERT_TRUE(itemDuMenu(603));
    EXPECT_FALSE(itemDuMenu(603)->isEnabled()) << "a window that does not exist yet";
    // Asking for the missing window by its tag must do nothing. The list compared below has no
    // trace of it.
    s.loadOutils(603);
    itemDuMenu(101)->trigger();
    itemDuMenu(802)->trigger();
    EXPECT_EQ(FenetreEspion::fenetres, (QStringList{"OMaquetteDiplome:afficher", "OVaeDescriptif:afficher(1)"}));
    s.setTVEnabled(false);
    itemDuMenu(101)->trigger();
    // Still the two windows opened before the switch. The colon in the filter leaves out the
    // switch's own notes.
    EXPECT_EQ(FenetreEspion::fenetres.filter(":afficher").size(), 2);
}

TEST_F(OutilsTest, JuryMinutesAndMentionServices)
{
    // Without the jury window, the answers of a jury with no mention floor.
    fenetreFactories().remove("OBilanPV");
    auto& s = start();
    struct Mention {
        const char *note, *seuil, *base;
        bool compense;
        const char* attendu;
    };
    // With no floor, a mark that reaches the pass mark has no mention. 9.994 is rounded to 9.99
    // and stays below 10, while 9.995 becomes 10.00 and reaches it. 14 on a base of 30 is under
    // its pass mark of 15, hence "RC" with compensation.
    const Mention mentions[] = {
        {"9.99", "10", "20", false, "Aj"}, {"9.99", "10", "20", true, "RC"}, {"9.994", "10", "20", false, "Aj"},
        {"9.995", "10", "20", false, ""} /* 10.00 as the grid writes it */, {"10", "10", "20", true, ""}, {"14", "15", "30", true, "RC"},
    };
    const auto d = [](const char* t) { return *foundation::Decimal::parse(QLatin1String(t)); };
    for (const auto& m : mentions)
        EXPECT_EQ(s.recupererMentionDeNote(d(m.note), d(m.seuil), d(m.base), m.compense), m.attendu) << m.note;
    EXPECT_EQ(s.construireMention("RC"), 5);
    EXPECT_EQ(s.construireMention("Aj"), 6);
    // Codes are compared exactly, so the lower-case form is unknown and gives 0, like the empty
    // text.
    EXPECT_EQ(s.construireMention("rc"), 0);
    EXPECT_EQ(s.construireMention(""), 0);
    EXPECT_TRUE(s.recupererComptagePourEc(2, 3).isEmpty());
    EXPECT_FALSE(s.toOutils()->lePvBilansEstOuvert());
    // The window registered next is found only by an application started after it.
    app.reset();

    // With it, the window answers, and open minutes keep the program from quitting.
    enregistrerFenetre("OBilanPV", [](OGestionModule*) { return std::make_unique<PVEspion>(); });
    auto& t = start();
    EXPECT_EQ(t.recupererMentionDeNote(9, 10, 20, false), "TB");
    EXPECT_EQ(t.construireMention("RC"), 42);
    EXPECT_EQ(t.recupererComptagePourEc(2, 3), (QVariantList{2, 3}));
    PVEspion::ouvert = true;
    EXPECT_TRUE(t.toOutils()->lePvBilansEstOuvert());
    // Only the minutes of the results are open: the diploma minutes are asked separately and must
    // not answer for them.
    EXPECT_FALSE(t.toOutils()->lePvDiplomesEstOuvert());
    alerts.expect("ATTENTION ...", "Veuillez fermer le P.V. avant de quitter l'application");
    // close() returns false when the window refuses to close, so the program stays open.
    EXPECT_FALSE(t.superWindow()->close());
    // Left true, a later close would raise the same alert with none expected.
    PVEspion::ouvert = false;
}

TEST_F(OutilsTest, ReadersOfTheParameters)
{
    // The readers return different types, so each result goes through a QVariant and is compared
    // as text with the stored value: the number 2025 and the text "2025" are then equal.
    struct Lecteur {
        const char* cle;
        const char* valeur;
        std::function<QVariant(Superviseur&)> lire;
    };
    // The switches read back as "OUI" or "NON", which shows that their readers return the stored
    // text: a bool would become "true" or "false".
    const std::vector<Lecteur> lecteurs = {
        {"VREL_ANNEE_EXPLOITATION", "2025", [](auto& s) { return s.localReference(); }},
        {"VREL_CONSTANTE_ORGANIGRAMME", "3", [](auto& s) { return s.localOrganigramme(); }},
        {"VREL_CONSTANTE_SEMESTRE", "10", [](auto& s) { return s.localSemestre(); }},
        {"VREL_MORVA_DAEU_A", "501", [](auto& s) { return s.fspnKeyDaeuA(); }},
        {"VREL_MORVA_DAEU_B", "502", [](auto& s) { return s.fspnKeyDaeuB(); }},
        {"VREL_MORVA_DAEU_QUOTA", "4", [](auto& s) { return s.quotaDaeu(); }},
        {"VREL_BILAN_CALCUL_SESSION_2", "2", [](auto& s) { return s.comportementSession2(); }},
        {"VREL_CONSTANTE_ANNEE_CIVILE", "OUI", [](auto& s) { return s.anneeCivile(); }},
        {"VREL_CONSTANTE_WUBO", "OUI", [](auto& s) { return s.useWubo(); }},
        {"VREL_CONSTANTE_TIRELO", "NON", [](auto& s) { return s.useTirelo(); }},
        {"VREL_CONSTANTE_DEXUL", "OUI", [](auto& s) { return s.useDexul(); }},
        {"VREL_CONSTANTE_STAGE", "OUI", [](auto& s) { return s.useStage(); }},
        {"VREL_UNIVERSITE_ABREVIATION", "UNIV", [](auto& s) { return s.univAbreviation(); }},
        {"VREL_UNIVERSITE_LIBELLE", "Université d'Orvanel", [](auto& s) { return s.univLibelle(); }},
        {"VREL_UNIVERSITE_VILLE", "Orvanel", [](auto& s) { return s.univVille(); }},
        {"VREL_UNIVERSITE_IDENTITE", "M. Président", [](auto& s) { return s.univSignataire(); }},
        {"VREL_UNIVERSITE_TITRE", "Le Président", [](auto& s) { return s.univTitre(); }},
        {"VREL_CONSTANTE_PAYS", "BE", [](auto& s) { return s.univPays(); }},
        {"VREL_CONSTANTE_LANGUE", "NL", [](auto& s) { return s.univLangue(); }},
        {"VREL_MORVA_IDENTITE", "Mme Morva", [](auto& s) { return s.morvaIdentite(); }},
        {"VREL_MORVA_TITRE", "La Directrice", [](auto& s) { return s.morvaTitre(); }},
        {"VREL_MORVA_SUIVEUR_IDENTITE", "M. Suiveur", [](auto& s) { return s.morvaSuiveurIdentite(); }},
        {"VREL_MORVA_SUIVEUR_TITRE", "Le Suiveur", [](auto& s) { return s.morvaSuiveurTitre(); }},
        {"VREL_CONSTANTE_PHOTO", "OUI", [](auto& s) { return s.avecPhoto(); }},
        {"VREL_BILAN_MODIF_UV_ACQUISES", "OUI", [](auto& s) { return s.modifUvAcquises(); }},
        {"VREL_PORTAIL", "ENT", [](auto& s) { return s.nomPortail(); }},
        {"VREL_BILAN_RELEVES_IDENTITE", "Mme Releve", [](auto& s) { return s.releveIdentite(); }},
        {"VREL_BILAN_RELEVES_TITRE", "La Responsable", [](auto& s) { return s.releveTitre(); }},
        {"VREL_DEFAULT_STRING", "*absent*", [](auto& s) { return s.valeurSDefaut(); }},
    };
    for (const auto& l : lecteurs)
        parametre(l.cle, l.valeur);
    auto& s = start();
    for (const auto& l : lecteurs)
        EXPECT_EQ(l.lire(s).toString(), QString::fromUtf8(l.valeur)) << l.cle;
    // These three readers must give the same values as univAbreviation(), univPays() and
    // univLangue() above.
    EXPECT_EQ(s.superAbreviation(), "UNIV");
    EXPECT_EQ(s.superPays(), "BE");
    EXPECT_EQ(s.superLangue(), "NL");
    EXPECT_EQ(s.parameters().value("APP_ALIAS").toString(), "ORVANEL");
    ASSERT_TRUE(s.superModel());
    EXPECT_TRUE(s.superModel()->entity("VrelFormationDoctorat"));
    EXPECT_EQ(s.superEditingContext(), s.superDataBus()->dataBusEditingContext());
    app.reset();

    // A text parameter without a row takes the default text, so a module can tell it is unset.
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY IN ('VREL_PORTAIL', 'VREL_UNIVERSITE_TITRE')");
    auto& t = start();
    // The default is itself a parameter, VREL_DEFAULT_STRING, set to "*absent*" above and left in
    // place by the DELETE.
    EXPECT_EQ(t.nomPortail(), "*absent*");
    EXPECT_EQ(t.univTitre(), t.valeurSDefaut());
}

// The year the user chooses in the diploma box's combo.
void choisirAnnee(Superviseur& s, int annee)
{
    // A failed ASSERT leaves only this helper, not the test that called it, which goes on with the
    // year it had.
    ASSERT_TRUE(s.toDiplomes()->selectionnerAnnee(annee));
}

TEST_F(OutilsTest, ReadersOfTheDiplomaBoxAndThePreferences)
{
    // fannCourante is "N", so this second year does not take the place of the current one, and the
    // test has to choose it.
    db->insertRow("VrelFormationAnnee", {{"fannKey", 2030}, {"fannDebut", 2030}, {"fannFin", 2031}, {"fannCourante", "N"}});
    auto& s = start();
    EXPECT_EQ(s.anneeReference().toInt(), s.anneeValide()) << "the current year is offered first";
    choisirAnnee(s, 2030);
    EXPECT_EQ(s.anneeReference().toInt(), 2030);
    // Choosing a year does not choose a diploma, so the reference is null.
    EXPECT_FALSE(s.diplomeReference());
    EXPECT_EQ(s.tableurReference(), 0) << "no preference row: xls";
    // There is no preference row here either, so this is the colour given for "SC" by default.
    EXPECT_EQ(s.chercherDansCouleurs("dprfCouleurs", "dprfCodes", "SC"), QColor::fromRgbF(21 / 255.0, 94 / 255.0, 200 / 255.0));
}

TEST_F(OutilsTest, DoctoralSchoolsOfTheChosenYear)
{
    db->insertRow("VrelFormationAnnee", {{"fannKey", 2030}, {"fannDebut", 2030}, {"fannFin", 2031}, {"fannCourante", "N"}});
    db->insertRow("VrelFormationDiplome", {{"fdipCode", "DOC"}, {"fgraCode", "D"}});
    db->insertRow("VrelFormationSpecialisation", {{"fspnKey", 5}, {"fdipCode", "DOC"}});
    // The school is tied to both a speciality and a year: key 5 leads to the diploma DOC, of grade
    // D, and 2030 is the one year that has it.
    db->insertRow("VrelFormationDoctorat", {{"fspnKey", 5}, {"fannKey", 2030}, {"edocCode", "ED42"}});
    db->insertRow("VrelFormationAnnee", {{"fannKey", 2031}, {"fannDebut", 2031}, {"fannFin", 2032}, {"fannCourante", "N"}});
    auto& s = start();
    choisirAnnee(s, 2030);
    EXPECT_TRUE(s.estEcoleDoctorale("ED42"));
    EXPECT_FALSE(s.estEcoleDoctorale("ED43"));
    // Pasted into a quoted condition, this text would close the quote and make the condition true
    // for every row. The answer is false because the code is compared as a plain value.
    EXPECT_FALSE(s.estEcoleDoctorale("ED42' or '1' = '1"));
    choisirAnnee(s, 2031);
    // The same code as before: 2031 exists but has no doctoral row, so the answer follows the year
    // chosen.
    EXPECT_FALSE(s.estEcoleDoctorale("ED42"));
}

TEST_F(OutilsTest, SpecificAndExceptionalCalculationLists)
{
    // The abbreviation is the end of the two keys below, so the lists belong to one institution.
    parametre("VREL_UNIVERSITE_ABREVIATION", "UNIV");
    // Inserted directly, because parametre() deletes the key's earlier rows and would leave just
    // the last of the three.
    for (const char* v : {"LMD1", "abc", ""})
        db->insertRow("Parametres", {{"paramKey", "VREL_BILAN_CALCUL_SPECIFIQUE_UNIV"}, {"paramValue", v}});
    db->insertRow("Parametres", {{"paramKey", "VREL_BILAN_CALCUL_EXCEPTIONNEL_UNIV"}, {"paramValue", "XYZ"}});
    auto& s = start();
    // The rows are read in lower case; the code is compared as stored.
    EXPECT_TRUE(s.calculSpecifiquePour("lmd1"));
    // "LMD1" is read as "lmd1", so a code in capitals finds no match, not even with the row it was
    // written from.
    EXPECT_FALSE(s.calculSpecifiquePour("LMD1"));
    EXPECT_TRUE(s.calculSpecifiquePour("abc"));
    // The two lists are kept apart: "xyz" is in the exceptional one alone, "abc" in the specific
    // one alone.
    EXPECT_FALSE(s.calculSpecifiquePour("xyz"));
    EXPECT_TRUE(s.calculExceptionnelPour("xyz"));
    EXPECT_FALSE(s.calculExceptionnelPour("abc"));
    // No diploma year chosen: no code, so no match, not even the empty row.
    EXPECT_FALSE(s.calculSpecifique());
    EXPECT_FALSE(s.calculExceptionnel());
}

} // namespace
