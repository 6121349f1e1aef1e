/*
 * Runs the element, unit and room finders against a real database on each backend the test support
 * lists. The base fixture opens a fresh database, puts a data bus on it and hands the finders a
 * context fixed to year 2026 and semester 6. The derived fixtures insert their rows first, then
 * build and load a finder, and destroy it before the base teardown. Tests act through the form's
 * popups, table and buttons, then read back the displayed records and the filled fields. A choice
 * is observed as a posted notification for elements and units, and as fields written into an
 * owner's form for rooms.
 */
#include "TestBackends.h"
#include "UtilMaquette.h"
#include "UtilSalles.h"
#include "database/core/Schema.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/ScriptedAlerts.h"
#include "ui_UtilMaquette.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Values go through displayText so that keys and codes compare as text: a room number 2 reads "2".
// The order of the records is kept, so comparisons also check the sort.
QStringList valeurs(const QList<orm::RecordPtr>& records, const QString& key)
{
    QStringList out;
    for (const auto& r : records)
        out << foundation::displayText(r->valueForKeyPath(key));
    return out;
}

QStringList items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

class FindersTest : public ::testing::TestWithParam<QString> {
protected:
    // The bus works on the raw pointer of db and the context points to the bus. The members are
    // declared in that order, so destruction runs the other way and neither pointer outlives its
    // target.
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        bus.initDataBusWithModel(db.get(), &orvanel::standardProcedures());
        contexte.dataBus = &bus;
        contexte.anneeReference = [] { return QVariant(2026); };
        contexte.localSemestre = [] { return 6; };
    }
    void TearDown() override
    {
        alerts.verify();
        // The default centre outlives the test, and the observers registered under this fixture
        // write to local variables of the test body. They must be gone before another test posts
        // the same notification.
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
    }

    // A failure reported by the scripted alerts becomes a test failure, so a test has to announce
    // the alerts it provokes before it provokes them.
    ui::ScriptedAlerts alerts{[](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }};
    std::unique_ptr<database::Database> db;
    KVADataBusOC bus;
    ContexteSaisie contexte;
};

class MaquetteTest : public FindersTest {
protected:
    void SetUp() override
    {
        FindersTest::SetUp();
        for (int annee : {2025, 2026})
            db->insertRow("VrelFormationAnnee", {{"fannKey", annee}, {"fannDebut", annee}});
        // One row per way of passing or failing the year filter for 2026: INFO has no bounds, MATH
        // runs from 2020 to 2030, OLD stopped in 2025, FUT starts in 2027 and NV is not valid. The
        // first two remain in the popup.
        const struct {
            const char* code;
            QVariant debut, fin;
            const char* valide;
        } disciplines[] = {{"INFO", foundation::null(), foundation::null(), "O"}, {"MATH", 2020, 2030, "O"},
                           {"OLD", 2010, 2025, "O"},  {"FUT", 2027, foundation::null(), "O"}, {"NV", foundation::null(), foundation::null(), "N"}};
        for (const auto& d : disciplines)
            db->insertRow("VrelFormationDiscipline", {{"fdscCode", d.code}, {"fdscLibelle", QStringLiteral("Lib %1").arg(d.code)},
                                                      {"fannDebut", d.debut}, {"fannFin", d.fin}, {"fdscValidite", d.valide}});
        // Elements of 2026 with the semesters they are taught in; one of 2025; one taught nowhere.
        const struct {
            int key;
            const char *code, *libelle, *discipline;
            int annee;
            QList<int> semestres;
        } elements[] = {{1, "EC1", "Zeta", "INFO", 2026, {1, 3}}, {2, "EC2", "Alpha", "MATH", 2026, {1}},
                        {3, "EC3", "Gamma", "INFO", 2026, {0}},    {4, "EC4", "Beta", "INFO", 2026, {}},
                        {5, "EC5", "Old", "INFO", 2025, {1}}};
        for (const auto& e : elements) {
            // The short label is "C" and the key, unlike the long label, so a test can tell which
            // of the two filled the abbreviation field.
            db->insertRow("VrelMaquetteEc", {{"mecKey", e.key}, {"fannKey", e.annee}, {"mecCode", e.code}, {"mecLibelle", e.libelle},
                                             {"mecLibelleCourt", QStringLiteral("C%1").arg(e.key)}, {"fdscCode", e.discipline}});
            // Semesters are rows of their own: EC1 gets two, EC4 none. Semester 0 is a semester
            // like the others, not a missing one.
            for (int s : e.semestres)
                db->insertRow("VrelMaquetteOrganisationEc", {{"mecKey", e.key}, {"moecSemestre", s}});
        }
        finder = std::make_unique<UtilMaquetteEc>(contexte);
        finder->load();
        finder->loadNotifications();
    }
    void TearDown() override
    {
        // The finder was built on the base fixture's context, so it goes before the base checks
        // the alerts and removes the observers.
        finder.reset();
        FindersTest::TearDown();
    }

    QStringList codes() { return valeurs(finder->orechEOD()->displayedObjects(), "mecCode"); }

    std::unique_ptr<UtilMaquetteEc> finder;
};

TEST_P(MaquetteTest, FiltersByDisciplineAndBySemesterThroughTheOrganisation)
{
    finder->rechercher(nullptr);
    auto* f = finder->form();
    EXPECT_TRUE(finder->orechPanel()->isVisible());
    EXPECT_EQ(items(f->orechTSelection), QStringList({"TOUT ---> TOUT", "INFO ---> Lib INFO", "MATH ---> Lib MATH"}))
        << "valid disciplines of the reference year only";
    // Eight lines are one for everything and seven for semesters 0 to 6. Index n therefore stands
    // for semester n - 1, the shift to apply to the indexes used below.
    EXPECT_EQ(items(f->orechTSemestre).size(), 8);
    EXPECT_EQ(items(f->orechTSemestre).at(1), "Semestre ---> 0");
    EXPECT_EQ(items(f->orechTSemestre).last(), "Semestre ---> 6");
    // EC5 belongs to 2025 and is left out. The labels would sort otherwise (Alpha is EC2, Beta is
    // EC4), so this order is that of the codes.
    EXPECT_EQ(codes(), QStringList({"EC1", "EC2", "EC3", "EC4"}));
    EXPECT_EQ(f->orechTCode->text(), "EC1") << "the first row selected fills the fields";
    EXPECT_EQ(f->orechTAbrev->text(), "C1");

    // The numbers are popup indexes, not keys or semesters. The last case drops the semester
    // filter, which brings back EC4, taught nowhere; it also leaves INFO selected, and the checks
    // after the loop start from that state.
    const struct {
        int discipline, semestre;
        QStringList found;
    } cases[] = {
        {0, 2, {"EC1", "EC2"}}, // semester 1: an element taught in two semesters passes once
        {0, 1, {"EC3"}},        // semester 0
        {1, 2, {"EC1"}},        // INFO and semester 1
        {2, 4, {}},             // MATH and semester 3
        {1, 0, {"EC1", "EC3", "EC4"}},
    };
    for (const auto& c : cases) {
        // Changing a popup is enough to filter the list; no refresh is called. The list is read
        // once both popups are set, since after the first it still reflects the previous semester.
        f->orechTSelection->setCurrentIndex(c.discipline);
        f->orechTSemestre->setCurrentIndex(c.semestre);
        EXPECT_EQ(codes(), c.found) << c.discipline << "/" << c.semestre;
    }
    // Opening a visible finder keeps its filters and its list.
    finder->rechercher(nullptr);
    EXPECT_EQ(f->orechTSelection->currentIndex(), 1);
    EXPECT_EQ(codes(), QStringList({"EC1", "EC3", "EC4"}));
    // Closed and opened again: everything of the year.
    finder->quitterConstante(nullptr);
    finder->rechercher(nullptr);
    EXPECT_EQ(f->orechTSelection->currentIndex(), 0);
    EXPECT_EQ(codes().size(), 4);
}

TEST_P(MaquetteTest, ChoicesPostTheKeyAndTheListStaysCurrent)
{
    QList<QVariant> keys;
    // The list gathers each posted key, so its size also proves that a refused choice posted
    // nothing.
    foundation::NotificationCenter::defaultCenter().addObserver(this, "ecIsSelected", finder.get(),
                                                                [&](const auto& n) { keys << n.userInfo.value("Key"); });
    finder->rechercher(nullptr);
    // Opening the panel selected the first row, so this choice posts key 1 without a click in the
    // table. Row 2, counted from 0, is EC3 and posts key 3.
    finder->choisirConstante(nullptr);
    finder->form()->orechTBV->selectRow(2, false);
    finder->choisirConstante(nullptr);
    EXPECT_EQ(keys, QList<QVariant>({1, 3}));
    EXPECT_TRUE(finder->orechPanel()->isVisible());
    EXPECT_EQ(finder->form()->orechTCode->text(), "EC3");
    // The open panel says which choice was taken last.
    EXPECT_EQ(finder->form()->orechTChoix->text(), "Choisi : EC3 - Gamma. La fenêtre reste ouverte pour en choisir d'autres.");

    // The third row stays selected after a refresh; when the list shrinks to two, the second is.
    finder->rafraichirElements();
    EXPECT_EQ(finder->form()->orechTBV->selectedRow(), 2);
    // Raw SQL needs the table's qualifier on the current backend, which the database gives. The
    // rows are deleted behind the finder's back, and the organisation rows go before the elements
    // they refer to, the order a foreign key would ask for.
    const QString v = db->qualifierFor("vrelarite");
    db->exec(QStringLiteral("DELETE FROM %1.VREL_MAQUETTE_ORGANISATION_EC WHERE MEC_KEY IN (3, 4)").arg(v));
    db->exec(QStringLiteral("DELETE FROM %1.VREL_MAQUETTE_EC WHERE MEC_KEY IN (3, 4)").arg(v));
    finder->rafraichirElements();
    EXPECT_EQ(codes(), QStringList({"EC1", "EC2"}));
    // Row 2 no longer exists in a list of two, so the selection falls back to the last row, index
    // 1, and the fields follow it to EC2.
    EXPECT_EQ(finder->form()->orechTBV->selectedRow(), 1);
    EXPECT_EQ(finder->form()->orechTCode->text(), "EC2");

    // A filter that keeps nothing: the choice is refused, nothing posted.
    finder->form()->orechTSemestre->setCurrentIndex(7);
    // Index 7 is semester 6, in which no element of the fixture is taught.
    EXPECT_EQ(codes(), QStringList());
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la selection !");
    finder->choisirConstante(nullptr);
    EXPECT_EQ(keys.size(), 2);

    // Closed and opened again: no choice made yet.
    finder->form()->orechBQuitter->click();
    EXPECT_FALSE(finder->orechPanel()->isVisible());
    finder->rechercher(nullptr);
    EXPECT_EQ(finder->form()->orechTChoix->text(), "");
}

// Units differ from elements in three ways that this test covers: they are filtered by domain
// instead of discipline, they have one label, and their semesters come from another organisation
// table.
TEST_P(MaquetteTest, UnitFinderIsTheSameFinderOnUnits)
{
    db->insertRow("VrelFormationDomaine", {{"fdomCode", "SCI"}, {"fdomLibelle", "Sciences"}, {"fdomType", "L"}, {"fdomValidite", "O"}});
    db->insertRow("VrelFormationDomaine", {{"fdomCode", "X"}, {"fdomValidite", "N"}});
    db->insertRow("VrelMaquetteUe", {{"mueKey", 7}, {"fannKey", 2026}, {"mueCode", "UE7"}, {"mueLibelle", "Unite 7"}, {"fdomCode", "SCI"}});
    db->insertRow("VrelMaquetteUe", {{"mueKey", 8}, {"fannKey", 2026}, {"mueCode", "UE8"}, {"mueLibelle", "Unite 8"}});
    // Only UE8 gets a semester. Semester 2 is index 3 of the popup, which is why UE7 drops out
    // below.
    db->insertRow("VrelMaquetteOrganisationUe", {{"mueKey", 8}, {"moueSemestre", 2}});
    UtilMaquetteUe ue(contexte);
    ue.load();
    QVariant key;
    foundation::NotificationCenter::defaultCenter().addObserver(this, "ueIsSelected", &ue, [&](const auto& n) { key = n.userInfo.value("Key"); });
    ue.rechercher(nullptr);
    EXPECT_EQ(items(ue.form()->orechTSelection), QStringList({"TOUT ---> TOUT", "SCI ---> Sciences ---> L"}));
    EXPECT_EQ(ue.form()->orechTAbrev->text(), "Unite 7") << "the unit's label fills both fields";
    ue.form()->orechTSemestre->setCurrentIndex(3);
    EXPECT_EQ(valeurs(ue.orechEOD()->displayedObjects(), "mueCode"), QStringList({"UE8"}));
    // Nothing selects a row after the filter: the selection has moved by itself to the one row
    // left, UE8.
    ue.choisirConstante(nullptr);
    EXPECT_EQ(key.toInt(), 8);
}

// ---------------------------------------------------------------------------------------------

class SallesTest : public FindersTest {
protected:
    void SetUp() override
    {
        FindersTest::SetUp();
        // B2 goes in before A1, so finding BAT A first in the popup proves a sort and not the
        // insertion order.
        db->insertRow("PalstLocal", {{"cLocal", "B2"}, {"batAbrev", "BAT B"}});
        db->insertRow("PalstLocal", {{"cLocal", "A1"}, {"batAbrev", "BAT A"}});
        // In building A1, room 1 is on floor 1 and room 2 on floor 0, so sorting by floor gives 2
        // then 1. Room 3 would come among the first but is not bookable, and room 4 is alone in
        // the other building.
        const struct {
            int numero;
            const char *local, *reservable, *etage, *porte;
            QVariant adresse2;
        } salles[] = {{1, "A1", "O", "1", "102", "Bis"}, {2, "A1", "O", "0", "001", foundation::null()},
                      {3, "A1", "N", "0", "000", "X"},   {4, "B2", "O", "2", "201", "Y"}};
        for (const auto& s : salles)
            db->insertRow("PalstSalles", {{"salNumero", s.numero}, {"cLocal", s.local}, {"salReservable", s.reservable},
                                          {"salEtage", s.etage}, {"salPorte", s.porte}, {"batAbrev", s.local},
                                          {"adrAdresse1", "Rue"}, {"adrAdresse2", s.adresse2}, {"adrVille", "Pau"}});
        form = std::make_unique<QWidget>();
        // The fields are found by object name, and texte uses the result without testing it, so a
        // name read by a test must be in this list. The form is their parent and deletes them.
        for (const char* o : {"batLibelle", "salEtage", "salPorte", "salDescriptif", "adrAdresse1", "adrAdresse2", "adrCp", "adrVille"})
            (new QLineEdit(form.get()))->setObjectName(o);
        salles_ = std::make_unique<UtilSalles>(contexte);
        salles_->attacherFormulaire(form.get());
        salles_->load();
        salles_->configurerBatiments();
    }
    void TearDown() override
    {
        salles_.reset();
        FindersTest::TearDown();
    }
    QString texte(const char* o) { return form->findChild<QLineEdit*>(o)->text(); }
    // Zero means that no room is selected, so no room of the fixture may take the number 0.
    int selectionnee() { return salles_->selection() ? salles_->selection()->valueForKey("salNumero").toInt() : 0; }

    std::unique_ptr<QWidget> form;
    std::unique_ptr<UtilSalles> salles_;
};

TEST_P(SallesTest, BookableRoomsOfTheBuildingChoiceAndCancel)
{
    EXPECT_EQ(salles_->batimentCB()->count(), 2);
    EXPECT_EQ(salles_->batimentCB()->currentText(), "BAT A") << "buildings by abbreviation";
    EXPECT_EQ(valeurs(salles_->salleEOD()->displayedObjects(), "salNumero"), QStringList({"2", "1"})) << "bookable only, by floor";

    // The owner's value fills the form at once, with the panel still closed and the popup on
    // another building than that of room 4.
    salles_->setSelection(QVariantList{4});
    EXPECT_EQ(texte("salPorte"), "201");
    salles_->afficher(nullptr);
    EXPECT_EQ(selectionnee(), 2) << "the given room is not in this building: the first room is selected";
    salles_->tbv()->selectRow(0, false);
    salles_->fermerWindow(nullptr);
    EXPECT_EQ(texte("salPorte"), "001");
    EXPECT_EQ(texte("adrAdresse2"), "") << "a missing second address line";
    EXPECT_EQ(selectionnee(), 2);
    EXPECT_FALSE(salles_->salPanel()->isVisible());

    // Cancelling brings back the room the owner gave last.
    salles_->afficher(nullptr);
    // Room 2 was chosen in between, but cancelling returns to room 4: what counts is the last
    // setSelection, not the last choice in the panel.
    salles_->quitterWindow(nullptr);
    EXPECT_EQ(texte("salPorte"), "201");
    EXPECT_EQ(selectionnee(), 4);

    salles_->batimentCB()->setCurrentIndex(1);
    EXPECT_EQ(valeurs(salles_->salleEOD()->displayedObjects(), "salNumero"), QStringList({"4"}));
    // The switch acts on the building popup; the table stays enabled.
    salles_->setTVEnabled(false);
    EXPECT_FALSE(salles_->batimentCB()->isEnabled());
    EXPECT_TRUE(salles_->tbv()->isEnabled());

    // A key that matches no room and a null key end alike: fields emptied and no selection, rather
    // than the previous room left in place.
    for (const QVariant& v : {QVariant(99), foundation::null()}) {
        salles_->setSelection(QVariantList{v});
        EXPECT_EQ(texte("salPorte"), "");
        EXPECT_EQ(selectionnee(), 0);
    }
}

TEST_P(SallesTest, NoBuildingListsNoRoom)
{
    // Its null building must not be taken as a match for a popup without any selected building.
    db->insertRow("PalstSalles", {{"salNumero", 9}, {"salReservable", "O"}}); // a room without a building
    db->exec(QStringLiteral("DELETE FROM %1.PALST_LOCAL").arg(db->qualifierFor("palst")));
    // The popup was filled during SetUp, so it has to be configured again to see that the
    // buildings are gone.
    salles_->configurerBatiments();
    EXPECT_EQ(salles_->batimentCB()->count(), 0);
    EXPECT_EQ(salles_->salleEOD()->count(), 0);
    salles_->afficher(nullptr);
    salles_->fermerWindow(nullptr);
    EXPECT_TRUE(salles_->salPanel()->isVisible()) << "a choice in an empty list leaves the window open";
}

// FindersTest has no tests and needs no instance. The backend's name becomes the suffix of each
// test name, where gtest accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, MaquetteTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });
INSTANTIATE_TEST_SUITE_P(Backends, SallesTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
