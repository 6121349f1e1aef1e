/*
 * Drives the search panels of the entry forms through their fields, list windows and
 * notifications, on each backend of the test support. A panel is attached to a form whose line
 * edits carry the outlet names; a text is put in a search field and chercher queries the database.
 * For most panels a single match goes straight to the form and several open a list, where a choice
 * fills the form and posts ChampSuivant. The shared context supplies the data bus, reference year,
 * date, photo function and personnel link. Expected alerts are scripted before the action that
 * shows them and verified afterwards.
 */
#include "ControleurSaisie.h"
#include "TestBackends.h"
#include "UtilResponsables.h"
#include "database/core/Schema.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/ScriptedAlerts.h"
#include "ui_ControleurSaisie.h"
#include "ui_CreationPersonne.h"
#include "ui_UtilEtablissements.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The owner's form: line edits named after the outlets of the panels.
QWidget* formulaire(const QStringList& outlets)
{
    // The caller owns the returned form; the line edits are its children and go with it. Panels
    // accept a form that lacks some of their outlets, so a test names only those it reads or types
    // in.
    auto* w = new QWidget;
    for (const QString& o : outlets)
        (new QLineEdit(w))->setObjectName(o);
    return w;
}

// Values are compared as displayed text, which spares the tests the number types of the different
// backends. The order of the records is kept, so an expected list also checks the sort.
QStringList valeurs(const QList<orm::RecordPtr>& records, const QString& key)
{
    QStringList out;
    for (const auto& r : records)
        out << foundation::displayText(r->valueForKeyPath(key));
    return out;
}

class SaisieTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        bus.initDataBusWithModel(db.get(), &orvanel::standardProcedures());
        contexte.dataBus = &bus;
        contexte.anneeReference = [] { return QVariant(2026); };
        // The lambda reads the member at each call, so a test can switch the personnel link on
        // after the panels have been built.
        contexte.useTirelo = [this] { return tirelo; };
        // A fixed day keeps the rows dated around it on the same side: what begins in 2020 is
        // current, and what begins in 2027 is still to come.
        contexte.aujourdhui = [] { return QDate(2026, 3, 15); };
        // No picture is loaded: the name of the view and the number asked for are noted as
        // "view:number" for the tests to look up.
        contexte.selectionnerPhoto = [this](qlonglong no, QLabel* view) { photos << QStringLiteral("%1:%2").arg(view->objectName()).arg(no); };

        // The labels tell prefix from content and character from wildcard: "ab" begins the short
        // labels of S1 and S2 but lies inside the long labels of S2 and S3. S3 has no short label,
        // and S4 holds a real "*".
        for (const auto& [code, abrev, libelle] : std::vector<std::tuple<const char*, QVariant, const char*>>{
                 {"S1", "ABC", "UFR SCIENCES"}, {"S2", "ABD", "DROIT ABC"}, {"S3", foundation::null(), "XABY"},
                 {"S4", "A*B", "ETOILE"}, {"S5", "ZZ", "LETTRES"}})
            db->insertRow("PalstStructureBve", {{"cStructure", code}, {"lcStructure", abrev}, {"llStructure", libelle}});

        // Persons: 1-3 staff named MARTIN*, 4 a structure, 5 a student, 6 invalid, 7 without an individual.
        const auto personne = [this](int id, const char* nom, const char* prenom, const char* type, const char* valide,
                                     const char* qualite, bool avecIndividu = true) {
            // The individual's number is ten times the person's, so mixing up the two keys shows
            // at once: person 1 is individual 10 in the photo and personnel data.
            db->insertRow("PalstPersonne", {{"persId", id}, {"persLibelle", nom}, {"persLc", prenom}, {"persType", type},
                                            {"temValide", valide}, {"persOrdre", id * 10}});
            if (avecIndividu)
                db->insertRow("PalstIndividu", {{"noIndividu", id * 10}, {"persId", id}, {"indQualite", qualite ? QVariant(qualite) : foundation::null()}});
        };
        personne(1, "MARTIN", "Paul", "IND", "O", "ENSEIGNANT");
        personne(2, "MARTINEZ", "Ana", "IND", "O", nullptr);
        personne(3, "DUPONT", "Jean", "IND", "O", "ENSEIGNANT");
        personne(4, "MARTIN SA", "", "STR", "O", nullptr, false);
        personne(5, "MARTINOT", "Eve", "IND", "O", "ETUDIANT");
        personne(6, "MARTINI", "Old", "IND", "N", "ENSEIGNANT");
        personne(7, "MARTINEAU", "Luc", "IND", "O", nullptr, false);
        personne(8, "LEGRAND", "Zoe", "IND", "O", "ETUDIANT");
    }

    void TearDown() override
    {
        // A scripted alert that was never shown is reported here, even when the test itself does
        // not verify.
        alerts.verify();
        // The observers write to counters owned by the fixture, so they must be gone before those
        // counters are freed.
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
    }

    // Counts the notifications of that name posted by the object.
    int* compter(const QString& name, const void* object)
    {
        // The counter is allocated on its own because both the observer and the test keep its
        // address; when the vector grows it moves only the owning pointers, and the integers stay
        // where they are.
        auto* n = new int(0);
        compteurs.emplace_back(n);
        foundation::NotificationCenter::defaultCenter().addObserver(this, name, object, [n](const auto&) { ++*n; });
        return n;
    }

    ui::ScriptedAlerts alerts{[](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }};
    std::unique_ptr<database::Database> db;
    KVADataBusOC bus;
    ContexteSaisie contexte;
    QString tirelo = "NON";
    QStringList photos;
    std::vector<std::unique_ptr<int>> compteurs;
};

TEST_P(SaisieTest, StructureSearchesByPrefixOrContainsAndOneMatchFillsAtOnce)
{
    std::unique_ptr<QWidget> form(formulaire({"rechCode", "rechLibelle", "structCode", "structAbrev", "structLibelle"}));
    UtilStructures panel(contexte);
    panel.attacherFormulaire(form.get());
    int* suivant = compter("ChampSuivant", &panel);
    QLineEdit* rechCode = panel.champ("rechCode");
    QLineEdit* rechLibelle = panel.champ("rechLibelle");
    ASSERT_TRUE(rechCode && rechLibelle);
    EXPECT_EQ(panel.field(), rechCode);

    // The "*" must match itself: as a wildcard, "a*" would also find ABC and ABD instead of S4
    // alone. In the same way "%" finds nothing, although as a wildcard it would match the five
    // structures.
    const struct {
        QLineEdit* field;
        const char* text;
        QStringList found; // the list's codes, in its order
    } cases[] = {
        {rechCode, "ab", {"S1", "S2"}},          // short label begins with AB
        {rechLibelle, "ab", {"S2", "S3"}},       // long label contains AB
        {rechCode, "a*", {"S4"}},                // a typed "*" is a plain character
        {rechCode, "'", {}},                     // a quote changes nothing
        {rechLibelle, "%", {}},
    };
    for (const auto& c : cases) {
        // A search without result says so.
        if (c.found.isEmpty())
            alerts.expect("ATTENTION", "Aucun résultat pour cette recherche.");
        c.field->setText(c.text);
        panel.chercher(c.field);
        alerts.verify();
        EXPECT_EQ(valeurs(panel.liste()->displayedObjects(), "cStructure"), c.found) << c.text;
    }
    // The first two searches find two rows and choose none, and "a*" finds one. The two empty
    // searches after it post nothing and leave S4 in the fields.
    EXPECT_EQ(*suivant, 1) << "only the single match of \"a*\" was chosen at once";
    EXPECT_EQ(form->findChild<QLineEdit*>("structCode")->text(), "S4");
    EXPECT_EQ(form->findChild<QLineEdit*>("structLibelle")->text(), "ETOILE");

    // A single match without a short label fills an empty text.
    rechLibelle->setText("xab");
    // Small letters find "XABY", so case is ignored here too. The short label shown before, "A*B",
    // must be replaced by an empty text, or S3 would appear under the label of S4.
    panel.chercher(rechLibelle);
    EXPECT_EQ(form->findChild<QLineEdit*>("structCode")->text(), "S3");
    EXPECT_EQ(form->findChild<QLineEdit*>("structAbrev")->text(), "");
}

TEST_P(SaisieTest, SeveralMatchesOpenTheListAndTheChoiceFillsFromTheChosenRow)
{
    std::unique_ptr<QWidget> form(formulaire({"rechCode", "rechLibelle", "structCode", "structAbrev", "structLibelle"}));
    // A value already in the form shows that opening the list does not touch the fields.
    form->findChild<QLineEdit*>("structCode")->setText("AVANT");
    UtilStructures panel(contexte);
    panel.attacherFormulaire(form.get());
    int* suivant = compter("ChampSuivant", &panel);
    panel.champ("rechCode")->setText("ab");
    panel.chercher(panel.champ("rechCode"));
    EXPECT_TRUE(panel.window()->isVisible());
    EXPECT_EQ(form->findChild<QLineEdit*>("structCode")->text(), "AVANT") << "nothing filled before a choice";
    ASSERT_TRUE(panel.selection());
    EXPECT_EQ(panel.selection()->valueForKey("cStructure").toString(), "S1") << "the first record is selected";

    // Row 1 is the second of S1 and S2. Selecting it and sending the list's double click makes the
    // choice as a user would: the fields take S2, the window closes and one notification goes out.
    panel.tbv()->selectRow(1, false);
    emit panel.tbv()->doubleAction(1);
    EXPECT_EQ(form->findChild<QLineEdit*>("structCode")->text(), "S2");
    EXPECT_FALSE(panel.window()->isVisible());
    EXPECT_EQ(*suivant, 1);

    // Cancelling empties the list; the fields keep what they show.
    panel.chercher(panel.champ("rechCode"));
    // After the cancel there is no selected record, which is also the state the empty choice below
    // needs.
    panel.quitterWindow(nullptr);
    EXPECT_FALSE(panel.selection());
    EXPECT_EQ(form->findChild<QLineEdit*>("structCode")->text(), "S2");
    // A choice in an empty list fills nothing and posts nothing.
    panel.fermerWindow(nullptr);
    // The count is still that of the earlier double click.
    EXPECT_EQ(*suivant, 1);
}

TEST_P(SaisieTest, TheListSelectsItsFirstRecordWhenNoneOfThePreviousSelectionRemains)
{
    UtilStructures panel(contexte);
    std::unique_ptr<QWidget> form(formulaire({"rechCode", "rechLibelle"}));
    panel.attacherFormulaire(form.get());
    panel.champ("rechLibelle")->setText("s");
    panel.chercher(panel.champ("rechLibelle")); // ABC (UFR SCIENCES), ZZ (LETTRES)
    ASSERT_EQ(panel.liste()->count(), 2);
    // The second row is taken on purpose, so that a list which merely returns to its first row
    // fails the check after the next search.
    panel.tbv()->selectRow(1, false);
    const auto zz = panel.selection();
    ASSERT_TRUE(zz);
    EXPECT_EQ(zz->valueForKey("cStructure").toString(), "S5");

    // The record selected before stays selected among new contents that hold it...
    panel.champ("rechLibelle")->setText("e");
    panel.chercher(panel.champ("rechLibelle")); // A*B, ABC, ZZ
    // ZZ was at row 1 and is now at row 2, behind A*B and ABC: the selection follows the record
    // and not its position, which would give ABC. The comparison is of the record pointer, so both
    // searches must give back the same record.
    EXPECT_EQ(panel.selection(), zz);
    // ...otherwise the first record is selected.
    panel.champ("rechCode")->setText("ab");
    // S1 and S2 match, and ZZ is no longer among them.
    panel.chercher(panel.champ("rechCode"));
    ASSERT_TRUE(panel.selection());
    EXPECT_EQ(panel.selection()->valueForKey("cStructure").toString(), "S1");

    // The value given is the short label "ZZ", not the code S5. The record is looked up in the
    // database and not in the list, which holds only S1 and S2 at this point.
    panel.setSelection(QVariantList{"ZZ"});
    ASSERT_TRUE(panel.selection()) << "the given record is selected, so that the owner reads it";
    EXPECT_EQ(panel.selection()->valueForKey("cStructure").toString(), "S5");

    // setSelection with nothing, or with a value matching nothing, only clears.
    panel.setSelection(std::nullopt);
    EXPECT_FALSE(panel.selection());
    panel.setSelection(QVariantList{"NEANT"});
    EXPECT_FALSE(panel.selection());
}

TEST_P(SaisieTest, SearchesOnSharedTablesAreBoundedAndSaySo)
{
    UtilStructures panel(contexte);
    std::unique_ptr<QWidget> form(formulaire({"rechCode", "rechLibelle"}));
    panel.attacherFormulaire(form.get());
    // An empty text matches the five structures, so a limit of two really cuts. The rows kept are
    // the first in short-label order, which requires sorting before cutting.
    panel.setLimiteLignes(2);
    panel.champ("rechLibelle")->setText("");
    panel.chercher(panel.champ("rechLibelle"));
    EXPECT_EQ(panel.liste()->count(), 2);
    EXPECT_TRUE(panel.listeTronquee());
    EXPECT_EQ(valeurs(panel.liste()->displayedObjects(), "lcStructure"), QStringList({"A*B", "ABC"})) << "the first rows in the list's order";
    auto* label = panel.window()->findChild<QLabel*>("limiteLabel");
    EXPECT_TRUE(label->text().contains("2 premières lignes"));

    // Two matches for a limit of two: a list that is exactly full is not reported as cut, and the
    // message of the previous search must be cleared.
    panel.champ("rechCode")->setText("ab");
    panel.chercher(panel.champ("rechCode"));
    EXPECT_FALSE(panel.listeTronquee());
    EXPECT_EQ(label->text(), "");
}

TEST_P(SaisieTest, MembersDifferAsTheirDescriptionsSay)
{
    db->insertRow("PalstXmlDomaineFormation", {{"domCode", "D1"}, {"domLibelle", "Sciences"}});
    db->insertRow("PalstRne", {{"cRne", "0330001A"}, {"llRne", "LYCEE MONTAIGNE"}, {"ville", "BORDEAUX"}});
    db->insertRow("PalstRne", {{"cRne", "0330002B"}, {"llRne", "LYCEE MONTESQUIEU"}});
    db->insertRow("PalstRne", {{"cRne", "0640001C"}, {"llRne", "COLLEGE"}, {"ville", "PAU"}});

    // Domains: even a single one goes to the list, which stays open after each choice.
    UtilDomaines domaines(contexte);
    // The domain search takes no field. The two confirmations that follow each post a notification
    // while the window stays open, where a structure choice would have closed it.
    int* suivant = compter("ChampSuivant", &domaines);
    domaines.chercher(nullptr);
    EXPECT_TRUE(domaines.window()->isVisible());
    domaines.fermerWindow(nullptr);
    domaines.fermerWindow(nullptr);
    EXPECT_TRUE(domaines.window()->isVisible());
    EXPECT_EQ(*suivant, 2);
    EXPECT_EQ(domaines.selection()->valueForKey("domCode").toString(), "D1");

    // Establishments: the refinement of the list window, and the widths of the columns.
    std::unique_ptr<QWidget> form(formulaire({"rechRne", "rechLibelle", "etabRne", "etabLibelle", "etabAdresse", "etabCp"}));
    UtilEtablissements etab(contexte);
    etab.attacherFormulaire(form.get());
    etab.champ("rechLibelle")->setText("lycee");
    etab.chercher(etab.champ("rechLibelle"));
    // The quick search matches the two LYCEE rows; its text also goes to the label field of the
    // list window, in capitals, ready to be refined.
    EXPECT_EQ(etab.liste()->count(), 2);
    EXPECT_EQ(etab.form()->libelleRecherche->text(), "LYCEE");
    // The three texts are applied together, and an empty one restricts nothing. A code is taken as
    // a prefix until it is as long as the column, then it must match exactly. The town test lets
    // through rows without a town, so "bord" keeps 0330002B beside BORDEAUX and drops only PAU.
    const struct {
        const char *code, *libelle, *ville;
        QStringList found;
    } refinements[] = {
        {"", "", "", {"0330001A", "0330002B", "0640001C"}}, // a town test that passes for none too
        {"033", "", "", {"0330001A", "0330002B"}},
        {"0330001", "", "", {"0330001A"}},
        {"0330001A", "", "", {"0330001A"}},                 // as long as the column: exact
        {"", "", "bord", {"0330001A", "0330002B"}},         // no town passes
        {"*", "", "", {}},
    };
    for (const auto& r : refinements) {
        etab.form()->codeRecherche->setText(r.code);
        etab.form()->libelleRecherche->setText(r.libelle);
        etab.form()->villeRecherche->setText(r.ville);
        etab.limiterEnregistrements(nullptr);
        EXPECT_EQ(valeurs(etab.liste()->displayedObjects(), "cRne"), r.found) << r.code << "/" << r.ville;
    }
    // The code has nine characters, one more than those stored, and is refused with an alert and
    // no query. The list was left empty by the "*" refinement just before, hence the count of 0.
    alerts.expect("Attention...");
    etab.form()->codeRecherche->setText("0330001AB"); // wider than the column
    etab.limiterEnregistrements(nullptr);
    EXPECT_EQ(etab.liste()->count(), 0) << "the list keeps its contents";

    // Students: nothing found is said.
    db->insertRow("VrelInscriptionEtudiant", {{"idiplNumero", 1}, {"etudNumero", 901}, {"fannKey", 2026}, {"adrNom", "BLANC"}, {"adrPrenom", "Lea"}});
    // This second student matches "bl" too but belongs to 2025; if the year were not applied there
    // would be two matches and the fields would not be filled at once.
    db->insertRow("VrelInscriptionEtudiant", {{"idiplNumero", 2}, {"etudNumero", 902}, {"fannKey", 2025}, {"adrNom", "BLANCO"}});
    std::unique_ptr<QWidget> f2(formulaire({"adrNom", "adrPrenom", "etudNumero", "idiplNumero"}));
    UtilEtudiants etudiants(contexte);
    etudiants.attacherFormulaire(f2.get());
    int* etudSuivant = compter("ChampSuivant", &etudiants);
    etudiants.champ("adrNom")->setText("bl");
    etudiants.chercher(etudiants.champ("adrNom"));
    EXPECT_EQ(f2->findChild<QLineEdit*>("etudNumero")->text(), "901") << "the student of the reference year alone";
    EXPECT_EQ(f2->findChild<QLineEdit*>("idiplNumero")->text(), "1");
    // Unlike the structure panel, this one fills the fields for a single match without posting
    // ChampSuivant.
    EXPECT_EQ(*etudSuivant, 0);
    alerts.expect("PROBLEME...", "Aucun ETUDIANT trouvé");
    etudiants.champ("adrNom")->setText("zz");
    etudiants.chercher(etudiants.champ("adrNom"));

    // A cancel hides the list window and keeps the students listed.
    db->insertRow("VrelInscriptionEtudiant", {{"idiplNumero", 3}, {"etudNumero", 903}, {"fannKey", 2026}, {"adrNom", "BLANCHET"}});
    etudiants.champ("adrNom")->setText("bl");
    // With BLANCHET added, two students of 2026 match, so the list opens and there is something to
    // cancel.
    etudiants.chercher(etudiants.champ("adrNom"));
    ASSERT_TRUE(etudiants.window()->isVisible());
    etudiants.quitterWindow(nullptr);
    EXPECT_FALSE(etudiants.window()->isVisible());
    EXPECT_EQ(etudiants.liste()->count(), 2);
    // The structure panel drops its selection on a cancel; the student panel keeps both list and
    // selection, and only the window goes.
    EXPECT_TRUE(etudiants.selection());
    EXPECT_EQ(f2->findChild<QLineEdit*>("etudNumero")->text(), "901") << "the fields keep what they show";
}

TEST_P(SaisieTest, RegistrationsToAnElementLeaveExemptionsOut)
{
    db->insertRow("VrelFormationAnnee", {{"fannKey", 2026}, {"fannDebut", 2026}});
    db->insertRow("VrelMaquetteUe", {{"mueKey", 1}, {"fannKey", 2026}});
    db->insertRow("VrelMaquetteEc", {{"mecKey", 10}, {"fannKey", 2026}});
    db->insertRow("VrelMaquetteEc", {{"mecKey", 11}, {"fannKey", 2026}});
    db->insertRow("VrelMaquetteRepartitionEc", {{"mrecKey", 100}, {"mueKey", 1}, {"mecKey", 10}, {"fannKey", 2026}});
    db->insertRow("VrelMaquetteRepartitionEc", {{"mrecKey", 101}, {"mueKey", 1}, {"mecKey", 11}, {"fannKey", 2026}});
    // Registrations 50 to 55 take these exemptions in order. The search returns 50, 52, 53 and 54,
    // so exemptions 1 and 12 are the ones left out, while 0, 2, 10 and 11 stay.
    const int dispenses[] = {0, 1, 2, 10, 11, 12};
    for (int i = 0; i < 6; ++i) {
        db->insertRow("VrelInscriptionEtudiant", {{"idiplNumero", 50 + i}, {"etudNumero", 900 + i}, {"fannKey", 2026},
                                                  {"adrNom", QStringLiteral("NOM%1").arg(i)}, {"adrPrenom", "P"}});
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", 50 + i}, {"mrecKey", 100}, {"fannKey", 2026}, {"imrecDispense", dispenses[i]}});
    }
    // Student 51 is exempted from element 10 but is registered without exemption to element 11 in
    // the same unit; that row must not bring the student back into the list for element 10.
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", 51}, {"mrecKey", 101}, {"fannKey", 2026}, {"imrecDispense", 0}});

    std::unique_ptr<QWidget> form(formulaire({"adrNom", "adrPrenom", "etudNumero"}));
    UtilInscriptions panel(contexte);
    panel.attacherFormulaire(form.get());
    // The three values are the registration number, the year and the element. They fill the fields
    // and also fix the element the next search is limited to, so this call must come before it.
    // The etudNumero field receives the registration number 52 and not the student number 902.
    panel.setSelection(QVariantList{52, 2026, 10});
    EXPECT_EQ(form->findChild<QLineEdit*>("etudNumero")->text(), "52");
    EXPECT_EQ(form->findChild<QLineEdit*>("adrNom")->text(), "NOM2");
    panel.champ("adrNom")->setText("nom");
    panel.chercher(panel.champ("adrNom"));
    EXPECT_EQ(valeurs(panel.liste()->displayedObjects(), "idiplNumero"), QStringList({"50", "52", "53", "54"}));
    EXPECT_TRUE(panel.window()->isVisible());

    // A cancel hides the list window, keeps the list and gives the name field its text back.
    panel.quitterWindow(nullptr);
    EXPECT_FALSE(panel.window()->isVisible());
    EXPECT_EQ(valeurs(panel.liste()->displayedObjects(), "idiplNumero"), QStringList({"50", "52", "53", "54"}));
    // The text given back is also selected, so that typing replaces it.
    EXPECT_EQ(panel.champ("adrNom")->selectedText(), "nom");
}

// ---------------------------------------------------------------------------------------------

class PersonneTest : public SaisieTest {
protected:
    void SetUp() override
    {
        SaisieTest::SetUp();
        // The label and the combo box are added before the form is attached, as the panel finds
        // its outlets by object name. The base SetUp has to run first because the picker is built
        // on its context. loadNotifications subscribes the picker to newly created persons.
        form.reset(formulaire({"adrOrdre", "adrNom", "adrPrenom", "recupFonctionTF", "recupAffectationTF"}));
        (new QLabel(form.get()))->setObjectName("recupPhotoView");
        (new QComboBox(form.get()))->setObjectName("recupAffectations");
        picker = std::make_unique<UtilResponsables>(contexte);
        picker->attacherFormulaire(form.get());
        picker->load();
        picker->loadNotifications();
    }
    void TearDown() override
    {
        // The picker goes first, while the alerts, the database and the form it works with still
        // exist.
        picker.reset();
        SaisieTest::TearDown();
    }
    // The outlet must be one of the line edits named in SetUp: an unknown name gives a null
    // pointer, which is dereferenced here.
    QString texte(const char* outlet) { return form->findChild<QLineEdit*>(outlet)->text(); }
    void chercher(const char* nom)
    {
        picker->champ("adrNom")->setText(nom);
        picker->chercher(picker->champ("adrNom"));
    }

    // Declared before the picker attached to it, so that it is destroyed after it.
    std::unique_ptr<QWidget> form;
    std::unique_ptr<UtilResponsables> picker;
};

// Of the six names beginning with MART, MARTINI is missing from the three scopes because its row
// is marked invalid. The others come in name order: MARTIN, MARTIN SA, MARTINEAU, MARTINEZ.
TEST_P(PersonneTest, ScopesOfTheSearchIncludingPersonsWithoutAnIndividual)
{
    chercher("mart");
    EXPECT_TRUE(picker->window()->isVisible());
    // Person 7 has no individual row and must still appear among the staff: a search that required
    // that row would lose it, and would lose structure 4 from scope 1 as well.
    const struct {
        int tag;
        QStringList ids;
    } scopes[] = {
        {0, {"1", "7", "2"}},      // staff; no students, no structures; no individual passes
        {1, {"1", "4", "7", "2"}}, // and structures
        {2, {"5"}},                // students only
    };
    for (const auto& s : scopes) {
        // The cell is selected and the action is then called directly, in place of the click that
        // would do both.
        picker->choixType()->selectCellAtRow(0, s.tag);
        picker->affinerRecherche(picker->choixType());
        EXPECT_EQ(valeurs(picker->adresseEOD()->displayedObjects(), "persId"), s.ids) << "scope " << s.tag;
    }

    // The quick search does not leave students out: one student alone fills at once.
    int* suivant = compter("ChampSuivant", picker.get());
    // The earlier search left the window open; hiding it makes the last visibility check tell
    // whether the single match opened it again.
    picker->window()->hide();
    chercher("legr");
    // The field holds the person's key, 8, and not the persOrdre value, which is 80.
    EXPECT_EQ(texte("adrOrdre"), "8");
    EXPECT_EQ(texte("adrPrenom"), "Zoe");
    EXPECT_EQ(*suivant, 1);
    EXPECT_FALSE(picker->window()->isVisible());

    // A typed "*" widens nothing; nothing found opens the list empty, without an alert.
    chercher("*");
    // The structure panel reports an empty result with an alert; here the open window with an
    // empty list is the answer, and the user can go on refining from it.
    EXPECT_EQ(picker->adresseEOD()->count(), 0);
    EXPECT_TRUE(picker->window()->isVisible());
}

TEST_P(PersonneTest, ChoiceCancelAndGivenPerson)
{
    int* suivant = compter("ChampSuivant", picker.get());
    int* vide = compter("ChampVide", picker.get());
    chercher("martin");
    // In name order row 0 is MARTIN and row 1 MARTINEAU, the person without an individual, so the
    // choice must also work without that record.
    picker->tbv()->selectRow(1, false);
    picker->fermerWindow(nullptr);
    EXPECT_EQ(texte("adrOrdre"), "7");
    EXPECT_EQ(texte("adrNom"), "MARTINEAU");
    EXPECT_EQ(*suivant, 1);

    chercher("martin");
    // A cancel posts ChampVide, so the owner can tell it from a choice; it clears the selection
    // but leaves the fields on person 7.
    picker->quitterWindow(nullptr);
    EXPECT_EQ(*vide, 1);
    EXPECT_FALSE(picker->selection());
    EXPECT_EQ(texte("adrOrdre"), "7") << "the fields keep what they show";

    photos.clear();
    picker->setSelection(QVariantList{3});
    EXPECT_EQ(texte("adrNom"), "DUPONT");
    ASSERT_TRUE(picker->selection());
    EXPECT_EQ(picker->selection()->valueForKey("persId").toInt(), 3);
    // A key of 0 or null means nobody: unlike a cancel, it empties the fields as well as the
    // selection.
    for (const QVariant& v : {QVariant(0), foundation::null()}) {
        picker->setSelection(QVariantList{v});
        EXPECT_EQ(texte("adrOrdre"), "");
        EXPECT_FALSE(picker->selection());
    }
    // Number 0 is asked for in both photo views, the list window's and the form's, so that no
    // picture of the previous person remains in either.
    EXPECT_TRUE(photos.contains("photoView:0") && photos.contains("recupPhotoView:0"));

    // The identity is the name, a space and the first name; a missing or unknown key gives an
    // empty text rather than an alert.
    EXPECT_EQ(picker->recupererIdentite(3), "DUPONT Jean");
    EXPECT_EQ(picker->recupererIdentite(QVariant()), "");
    EXPECT_EQ(picker->recupererIdentite(999), "");
    db->insertRow("PalstCorps", {{"cCorps", "MC"}, {"lcCorps", "MCF"}});
    EXPECT_EQ(picker->recupererLcCorps("MC"), "MCF");
    EXPECT_EQ(picker->recupererLcCorps("XX"), "");
}

TEST_P(PersonneTest, HumanResourcesPositionWhenTheLinkIsOn)
{
    // Two positions for individual 10: this one has no end date and is current on the fixed day,
    // while the next ended in August 2020 and must not be shown.
    db->insertRow("PalstAgentFonction", {{"noIndividu", 10}, {"dDebut", QDate(2020, 9, 1)}, {"temDossierAJour", "OUI"},
                                         {"llFonction", "ENSEIGNANT"}, {"lcEtablissement", "UNIV"}, {"cCorps", "MC"}});
    db->insertRow("PalstAgentFonction", {{"noIndividu", 10}, {"dDebut", QDate(2010, 9, 1)}, {"dFin", QDate(2020, 8, 31)},
                                         {"llFonction", "ANCIENNE"}, {"llGrade", "X"}});
    // Two assignments are current, at 50 and 33.333; the third begins in 2027 and must stay out of
    // both the fields and the pop-up.
    db->insertRow("PalstAgentAffectation", {{"noIndividu", 10}, {"noSeqAffectation", 1}, {"dDebut", QDate(2020, 9, 1)},
                                            {"cStructure", "UFRS"}, {"llAffectation", "UFR SCIENCES"}, {"numQuotAffectation", 50}});
    db->insertRow("PalstAgentAffectation", {{"noIndividu", 10}, {"noSeqAffectation", 2}, {"dDebut", QDate(2020, 9, 1)},
                                            {"cStructure", "LAB"}, {"llAffectation", "LABO"}, {"numQuotAffectation", 33.333}});
    db->insertRow("PalstAgentAffectation", {{"noIndividu", 10}, {"noSeqAffectation", 3}, {"dDebut", QDate(2027, 1, 1)},
                                            {"cStructure", "FUT"}, {"llAffectation", "PLUS TARD"}, {"numQuotAffectation", 10}});

    // Link off: the placeholders stay, the photos are shown all the same.
    chercher("martin");
    // With the link off, the rows inserted above must not be read: the texts stay those of an
    // unknown position.
    picker->tbv()->selectRow(0, false);
    auto* ui = picker->window();
    EXPECT_EQ(ui->findChild<QLineEdit*>("adrFonctionTF")->text(), "Dossier incomplet...");
    EXPECT_EQ(texte("recupAffectationTF"), "Affectation inconnue...");
    EXPECT_TRUE(photos.contains("photoView:10"));

    tirelo = "OUI";
    // The details are refreshed when the selection changes, so the test goes to another row and
    // comes back for the link to take effect on person 1.
    picker->tbv()->selectRow(1, false);
    picker->tbv()->selectRow(0, false);
    EXPECT_EQ(ui->findChild<QLineEdit*>("adrFonctionTF")->text(), "ENSEIGNANT - UNIV");
    EXPECT_EQ(texte("recupFonctionTF"), "ENSEIGNANT - UNIV");
    EXPECT_EQ(ui->findChild<QLineEdit*>("adrAffectationTF")->text(), "UFR SCIENCES");
    EXPECT_EQ(texte("recupAffectationTF"), "UFRS (50) : UFR SCIENCES");
    // The tag holds the quota times one hundred as an integer: 50 gives 5000 here, and 33.333
    // gives 3333 in the pop-up, where the text keeps the full figure.
    EXPECT_EQ(form->findChild<QLineEdit*>("recupAffectationTF")->property("tag").toInt(), 5000);
    auto* popUp = form->findChild<QComboBox*>("recupAffectations");
    ASSERT_EQ(popUp->count(), 1) << "the first assignment is in the fields, the others in the pop-up";
    EXPECT_EQ(popUp->itemText(0), "LAB (33.333) : LABO");
    EXPECT_EQ(popUp->itemData(0).toInt(), 3333);
    // The call text carries the individual's number, the reference year and the fixed day, so it
    // also shows that person 1 was translated into individual 10.
    EXPECT_TRUE(picker->myString.contains("F_Lmd_Recup_Agent_Affectation(10,2026,15/03/2026)"));

    // A structure shows nothing of the kind.
    picker->choixType()->selectCellAtRow(0, 1);
    picker->affinerRecherche(picker->choixType());
    // The row is looked up by person key, since the position of the structure depends on the sort.
    const int structure = int(valeurs(picker->adresseEOD()->displayedObjects(), "persId").indexOf("4"));
    picker->tbv()->selectRow(structure, false);
    // For a structure the text is empty, not the "Dossier incomplet..." shown for a person whose
    // position is unknown.
    EXPECT_EQ(ui->findChild<QLineEdit*>("adrFonctionTF")->text(), "");
    EXPECT_TRUE(picker->positionnerInformations().isEmpty());
}

TEST_P(PersonneTest, CreationChecksThenPostsTheNewPersonToEveryPicker)
{
    // A second picker with its own form shows that the new person reaches pickers other than the
    // one that opened the creation. The form is declared first, so it outlives the picker.
    std::unique_ptr<QWidget> autreForm(formulaire({"adrOrdre", "adrNom", "adrPrenom"}));
    UtilResponsables autre(contexte);
    autre.attacherFormulaire(autreForm.get());
    autre.loadNotifications();

    QStringList audits;
    // The callback is set before the picker whose creation panel is used. It writes to a local
    // list through a reference, so it must not be called once the test body has ended.
    contexte.repercuterMouchard = [&](const QVariant& cle, const QString& table, const QString& action) {
        audits << QStringLiteral("%1 %2 %3").arg(cle.toString(), table, action);
    };
    UtilResponsables audite(contexte);
    CreationPersonne* creation = audite.toCreation();
    auto* f = creation->form();
    QVariantMap cree;
    // Only notifications posted by this creation panel are received; the map stays empty as long
    // as none arrives, which is how the refusals are checked.
    foundation::NotificationCenter::defaultCenter().addObserver(this, "IndividuCree", creation,
                                                                [&](const auto& n) { cree = n.userInfo; });
    creation->afficherCreation(nullptr);
    // The civility is counted from 1 and the cell from 0. The second civility also requires a
    // maiden name, and its row leaves only that one out, so the message can come from no other
    // check.
    const struct {
        int civilite;
        const char *nom, *jf, *prenom, *message;
    } refus[] = {
        {1, "", "", "Eve", "Il faut un nom !"},
        {2, "Durand", "", "Eve", "Il faut un nom de jeune fille !"},
        {1, "Durand", "", "", "Il faut un prenom !"},
    };
    for (const auto& r : refus) {
        creation->matrixIndCivilite()->selectCellAtRow(0, r.civilite - 1);
        f->tfIndNom->setText(r.nom);
        f->tfIndNomJF->setText(r.jf);
        f->tfIndPrenom->setText(r.prenom);
        alerts.expect("ATTENTION", r.message);
        creation->validerCreation(nullptr);
    }
    EXPECT_TRUE(cree.isEmpty());

    // Another civility: the name is sent as maiden name; long texts are cut.
    creation->matrixIndCivilite()->selectCellAtRow(0, 0);
    // A hundred small letters come back as 79 capitals, which checks the cut and the conversion
    // together, in the usual name and in the maiden name copied from it.
    f->tfIndNom->setText(QString(100, 'n'));
    f->tfIndPrenom->setText("jean-marc");
    f->tfIndActivite->setText("chercheur");
    creation->validerCreation(nullptr);
    ASSERT_FALSE(cree.isEmpty());
    // The notification uses the key "persid" in small letters, unlike the attribute persId. The
    // new key must lie above the eight persons of the fixture.
    const qlonglong persId = cree.value("persid").toLongLong();
    EXPECT_GT(persId, 8);
    EXPECT_FALSE(creation->panelCreationPersonne()->isVisible());
    EXPECT_EQ(audits, QStringList{QStringLiteral("%1 PALST_PERSONNE AJOUTER").arg(persId)}) << "a creation is audited like every write";
    const auto ind = bus.fetchObject("PalstIndividu", "persId = %@", {persId});
    ASSERT_TRUE(ind);
    EXPECT_EQ(ind->valueForKey("nomUsuel").toString(), QString(79, 'N'));
    EXPECT_EQ(ind->valueForKey("nomPatronymique").toString(), QString(79, 'N'));
    EXPECT_EQ(ind->valueForKey("prenom").toString(), "JEAN-MARC");
    EXPECT_EQ(ind->valueForKey("cCivilite").toString(), "M.");
    EXPECT_EQ(ind->valueForKey("indActivite").toString(), "CHERCHEUR");
    // Neither of these pickers opened the creation panel; both were subscribed with
    // loadNotifications, and that is enough for their forms to be filled.
    for (QWidget* w : {form.get(), autreForm.get()}) {
        EXPECT_EQ(w->findChild<QLineEdit*>("adrOrdre")->text(), QString::number(persId)) << "every picker shows the new person";
        EXPECT_EQ(w->findChild<QLineEdit*>("adrPrenom")->text(), "JEAN-MARC");
    }

    // A refused creation keeps the form and what was typed.
    creation->afficherCreation(nullptr);
    creation->matrixIndCivilite()->selectCellAtRow(0, 1);
    // Three spaces get past the form's own check on the name, so "Il faut un nom !" is not shown;
    // the refusal comes at the write, with two alerts in a fixed order.
    f->tfIndNom->setText("   ");
    f->tfIndNomJF->setText("Petit");
    f->tfIndPrenom->setText("Ana");
    // The map still holds the person created above and has to be emptied, or the check for no
    // notification would fail.
    cree.clear();
    alerts.expect("ERREUR...").expect("PROBLEME", "L'enregistrement n'a pas ete effectue !");
    creation->validerCreation(nullptr);
    EXPECT_TRUE(cree.isEmpty());
    // The one entry is that of the first creation: the audit follows a successful write, not the
    // attempt.
    EXPECT_EQ(audits.size(), 1) << "nothing written, nothing audited";
    EXPECT_TRUE(creation->panelCreationPersonne()->isVisible());
    EXPECT_EQ(f->tfIndNomJF->text(), "Petit");
}

INSTANTIATE_TEST_SUITE_P(Backends, SaisieTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });
// Inheriting the fixture does not inherit its instantiation: without this line the PersonneTest
// cases would not run on a single backend.
INSTANTIATE_TEST_SUITE_P(Backends, PersonneTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
