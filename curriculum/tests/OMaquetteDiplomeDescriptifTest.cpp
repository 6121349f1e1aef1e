// The record tab of the diploma window, in the real window opened on the small faculty: showing a
// speciality with its diploma, habilitations and intermediate title; the combo boxes of each
// diploma type; creating and modifying a diploma with the habilitations of the years typed; the
// habilitations' paths; the intermediate title; rights and the faculty picker.
#include "ControlHelpers.h"
#include "ControleurSaisie.h"
#include "FacultyApp.h"
#include "OMaquetteDiplome.h"
#include "OMaquetteDiplomeDescriptif.h"
#include "OConstantePanneau.h"
#include "ui/Browser.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using Op = OMaquetteOnglet::Operation;
using D = OMaquetteDiplomeDescriptif;

// The texts come back in index order, and tests compare the whole list, so an extra, missing or
// misplaced item fails just as a wrong one does.
QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Fixture for the tests below. A test calls ouvrir() first, then, when it needs a record,
// choisirLicenceInfo(); fenetre and tab are null until ouvrir() sets them. The nomenclature rows
// sit in the database before the application starts, and the expected combo box contents in the
// tests derive from them.
class DescriptifTest : public FacultyApp {
public:
    void SetUp() override
    {
        FacultyApp::SetUp();
        // Nomenclatures: one row of each kind no longer valid, which no combo box offers.
        const auto ligne = [this](const char* entite, QVariantMap valeurs) { db->insertRow(entite, valeurs); };
        // L and M are the grades offered. X has the lowest fgraCodage of the three, so if its
        // validity "N" were ignored it would show up in lists that are expected to hold L and M
        // alone.
        ligne("VrelFormationGrade", {{"fgraCode", "L"}, {"fgraLibelle", "Licence"}, {"fgraCodage", "1"}, {"fgraValidite", "O"}});
        ligne("VrelFormationGrade", {{"fgraCode", "M"}, {"fgraLibelle", "Master"}, {"fgraCodage", "2"}, {"fgraValidite", "O"}});
        ligne("VrelFormationGrade", {{"fgraCode", "X"}, {"fgraLibelle", "Ancien"}, {"fgraCodage", "0"}, {"fgraValidite", "N"}});
        // Branches serve two combo boxes: the diploma's grades when its type is the classic one,
        // and the end of the intermediate title's grades, whatever the type.
        ligne("VrelFormationFiliere", {{"ffilCode", "GEII"}, {"ffilLibelle", "Genie electrique"}, {"ffilValidite", "O"}});
        ligne("VrelFormationFiliere", {{"ffilCode", "OLD"}, {"ffilLibelle", "Ancienne"}, {"ffilValidite", "N"}});
        // Both domains are valid; they differ by type. Only STS, of type "D", is expected in the
        // window, so this pair tests the filter on fdomType and not the one on validity.
        ligne("VrelFormationDomaine", {{"fdomCode", "STS"}, {"fdomLibelle", "Sciences"}, {"fdomType", "D"}, {"fdomValidite", "O"}});
        ligne("VrelFormationDomaine", {{"fdomCode", "AUT"}, {"fdomLibelle", "Autre type"}, {"fdomType", "X"}, {"fdomValidite", "O"}});
        // For a classic diploma the departments take the place of the domains in oconstTDomaine:
        // INFO is expected there, VIEU is not.
        ligne("VrelFormationDepartement", {{"fdepCode", "INFO"}, {"fdepLibelle", "Informatique"}, {"fdepValidite", "O"}});
        ligne("VrelFormationDepartement", {{"fdepCode", "VIEU"}, {"fdepLibelle", "Ferme"}, {"fdepValidite", "N"}});
        ligne("PalstEtablissementVrelarite", {{"cRne", "0750001A"}, {"lcStructure", "UNIV"}});
        // The two short labels differ on purpose. A diploma read from the database shows its
        // component with lcRne, "0750002B ---> UFR Sciences", while one picked by the search shows
        // lcStructure, "0750002B ---> UFRS".
        ligne("PalstComposanteVrelarite", {{"cStructure", "C1"}, {"lcStructure", "UFRS"}, {"llStructure", "UFR de sciences"},
                                           {"cRne", "0750002B"}, {"lcRne", "UFR Sciences"}});
        // One key, three rows: each row is a school and its value is the item's text as it stands.
        // "ED1 ---> Sciences" has a label, "ED2" has none, and the empty value must give no item.
        ligne("Parametres", {{"paramKey", "VREL_CONSTANTE_ECOLE_DOCTORALE"}, {"paramValue", "ED1 ---> Sciences"}});
        ligne("Parametres", {{"paramKey", "VREL_CONSTANTE_ECOLE_DOCTORALE"}, {"paramValue", ""}});
        ligne("Parametres", {{"paramKey", "VREL_CONSTANTE_ECOLE_DOCTORALE"}, {"paramValue", "ED2"}});
    }

    // Opens the diploma window, whose broadcasts come back to the tab through the module host.
    void ouvrir()
    {
        // A failed ASSERT in a helper returns from that helper only, and the test that called it
        // goes on. If the window or the tab is not found, the first failure reported here is the
        // one to read, since later ones follow from a null pointer.
        start();
        fenetre = dynamic_cast<OMaquetteDiplome*>(app->toOutils()->manager("OGestionMaquettes")->fenetre("OMaquetteDiplome"));
        ASSERT_TRUE(fenetre);
        // The record is the window's first tab. The cast gives null if another class sits at that
        // index, which the next assertion reports.
        tab = dynamic_cast<D*>(fenetre->onglet(0));
        ASSERT_TRUE(tab);
        app->toOutils()->load(101);
    }
    // Chooses the computing licence in the window's tree.
    void choisirLicenceInfo()
    {
        // Mind the argument order: clickRow() takes the row then the column, textAt() the column
        // then the row.
        ui::Browser* arbre = fenetre->toUtilArbre()->browser();
        arbre->clickRow(0, 0);
        // The row is found by its text, so its place in the second column may change. If no row
        // matches, nothing is clicked here and the assertion on the key below catches the wrong
        // leaf.
        for (int i = 0; i < arbre->numberOfRowsInColumn(1); ++i)
            if (arbre->textAt(1, i).contains("Informatique"))
                arbre->clickRow(i, 1);
        arbre->clickRow(0, 2);
        // Tests use faculty.speLicenceInfo in their SQL and their expected audit rows, so the tab
        // must hold that very speciality before they go on.
        ASSERT_EQ(tab->myFspnKey(), faculty.speLicenceInfo);
    }

    // Controls are looked up through tab at each call and never kept in the fixture, so these
    // helpers also serve a second window once ouvrir() has run again.
    QLineEdit* champ(const char* n) { return tab->outlet<QLineEdit>(n); }
    QComboBox* combo(const char* n) { return tab->outlet<QComboBox>(n); }
    QCheckBox* caseMono(const char* n) { return tab->outlet<QCheckBox>(n); }
    QAbstractButton* bouton(const char* n) { return tab->outlet<QAbstractButton>(n); }
    void choisir(const char* nom, const QString& code)
    {
        QComboBox* c = combo(nom);
        ControlHelpers::selectionnerValeur(code, c);
        // Qt emits activated() when the user picks an item, not when the index is changed by code.
        // Without this line, what the tab does on a choice, such as disabling the mono-semester
        // boxes on "N", would not run.
        emit c->activated(c->currentIndex());
    }
    // Ordered by key, the rows follow the order of the writes. Tests compare the whole list, so a
    // refused or declined action must leave it unchanged, and an empty list means that no write
    // was recorded.
    QList<QVariantList> audits() { return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"); }
    QStringList habilitations()
    {
        // Read from the displayed objects and not from the database, so the order checked is the
        // one the user sees. The habilitation of 2025 at level 1 gives "2025/1".
        QStringList out;
        for (const auto& r : tab->eod(D::Habilitations)->displayedObjects())
            out << QStringLiteral("%1/%2").arg(r->valueForKey("fannKey").toInt()).arg(r->valueForKey("fhabNiveau").toInt());
        return out;
    }

    OMaquetteDiplome* fenetre = nullptr;
    D* tab = nullptr;
};

TEST_F(DescriptifTest, ShowsTheSpecialityWithItsDiplomaHabilitationsAndTitle)
{
    // These columns are filled before the window opens so that the tab reads them with the record.
    // Position 2 stands for the even semester: below, the even box is expected checked and the odd
    // one not.
    db->exec("UPDATE VREL_FORMATION_DIPLOME SET FDIP_CODE_SISE = '2000101', FDIP_SEMESTRIALISATION = 'O', FDIP_DELIBERATION = 'N',"
             " FDIP_MONO_SEMESTRE = 'O', FDIP_MONO_POSITION = 2, FDIP_DEPART = 0, FDIP_ARRIVEE = 3, ETAB_CODE = '0750001A',"
             " COMP_CODE = '0750002B' WHERE FDIP_CODE = 'LINF'");
    // The key is kept to check that the tab holds this title, the one of type "I", and not just
    // one with the same texts.
    const QVariant titre = db->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"ftitCode", "DEUG"}, {"fhabNiveau", 2},
                                                                {"fgraCode", "L"}, {"ftitLibelle", "DEUG Informatique"},
                                                                {"ftitTerme", "Premier cycle"}, {"ftitType", "I"}});
    // Another type of title is not the intermediate one.
    db->insertRow("VrelFormationTitre", {{"fdipCode", "LMAT"}, {"ftitCode", "AUTRE"}, {"ftitType", "F"}});
    ouvrir();
    choisirLicenceInfo();

    // The list serves twice: these texts are expected with the speciality shown, then the same
    // fields are expected empty once it is gone. A field whose expected text was empty would prove
    // nothing the second time.
    const QList<QPair<const char*, QString>> attendus = {
        {"oconstTKey", QString::number(faculty.speLicenceInfo)}, {"oconstTCode", "LINF"}, {"oconstTSise", "2000101"},
        {"oconstTLibelle", "Licence Informatique"}, {"oconstTMention", "Informatique"}, {"oconstTSpecialisation", "Informatique generale"},
        {"oconstTDepart", "0"}, {"oconstTArrivee", "3"}, {"oconstTComposante", "0750002B ---> UFR Sciences"},
        {"ointermTCode", "DEUG"}, {"ointermTNiveau", "2"}, {"ointermTLibelle", "DEUG Informatique"}, {"ointermTTerme", "Premier cycle"}};
    for (const auto& [nom, texte] : attendus)
        EXPECT_EQ(champ(nom)->text(), texte) << nom;
    // Combo boxes show "code ---> label", and the labels depend on the box: "O" reads "OUI" for
    // the semesters but "Oui" for the opening of a habilitation.
    const QList<QPair<const char*, QString>> choix = {
        {"oconstTSemestre", "O ---> OUI"}, {"oconstTDeliberation", "N ---> NON"}, {"oconstTMono", "O ---> OUI"},
        {"oconstTType", "H ---> Habilite"}, {"oconstTDomaine", "STS ---> Sciences"}, {"oconstTGrade", "L ---> Licence"},
        {"oconstTVocation", "14 ---> Indifferenciee"}, {"oconstTEtablissement", "0750001A ---> UNIV"},
        {"orepartTOuverture", "O ---> Oui"}, {"ointermTGrade", "L ---> Licence"}};
    for (const auto& [nom, texte] : choix)
        EXPECT_EQ(combo(nom)->currentText(), texte) << nom;
    // Both sides are converted to a number because the two variants may not hold the same integer
    // type.
    EXPECT_EQ(tab->myFtitKey().toLongLong(), titre.toLongLong());
    // Mono-semester on the even semester.
    EXPECT_TRUE(caseMono("oconstTSemImpair")->isEnabled());
    EXPECT_FALSE(caseMono("oconstTSemImpair")->isChecked());
    EXPECT_TRUE(caseMono("oconstTSemPair")->isChecked());
    EXPECT_EQ(tab->fdipMonoPosition(), 2);

    // Newest year first, then by level; the current year bold.
    EXPECT_EQ(habilitations(), (QStringList{"2025/1", "2025/2", "2024/1"}));
    ui::TableView* t = tab->tbv(D::Habilitations);
    EXPECT_TRUE(t->appearanceForCell(1, 0).font.bold());
    EXPECT_FALSE(t->appearanceForCell(2, 0).font.bold());

    // No speciality: everything empties but the years typed; the doctoral school stays cleared.
    champ("orepartTDebut")->setText("2025");
    // A school is chosen first so that the index of -1 expected after the change shows a real
    // clearing, as the year typed above shows that a value is kept.
    combo("oconstTEcole")->setCurrentIndex(0);
    // Key 0 stands for no speciality, just as myFtitKey() gives 0 when there is no intermediate
    // title.
    tab->selectionnerEOD("0");
    for (const auto& [nom, texte] : attendus)
        EXPECT_EQ(champ(nom)->text(), "") << nom;
    for (const auto& [nom, texte] : choix)
        if (QByteArray(nom) != "orepartTOuverture")
            EXPECT_EQ(combo(nom)->currentIndex(), -1) << nom;
    EXPECT_EQ(combo("oconstTEcole")->currentIndex(), -1);
    EXPECT_EQ(champ("orepartTDebut")->text(), "2025");
    EXPECT_FALSE(caseMono("oconstTSemPair")->isChecked());
    EXPECT_FALSE(caseMono("oconstTSemPair")->isEnabled());
    EXPECT_EQ(tab->eod(D::Habilitations)->count(), 0);
    EXPECT_EQ(tab->myFtitKey().toInt(), 0);
}

// No speciality is chosen here: the combo boxes must be filled by the opening of the window, then
// again at each change of diploma type.
TEST_F(DescriptifTest, DiplomaTypeChoosesTheCombosItems)
{
    ouvrir();
    // The doctoral schools as stored, empty rows left out; the title's grades are grades then branches.
    EXPECT_EQ(items(combo("oconstTEcole")), (QStringList{"ED1 ---> Sciences", "ED2"}));
    // Kept apart because it is checked again after each change of type: the intermediate title's
    // grades do not depend on it.
    const QStringList grades = {"L ---> Licence", "M ---> Master", "GEII ---> Genie electrique"};
    EXPECT_EQ(items(combo("ointermTGrade")), grades);

    // The classic type comes first, then the habilitation type. Coming back to column 0 shows that
    // the items are replaced: a list that was only added to would still hold INFO or GEII.
    const struct {
        int colonne;
        QStringList type, domaine, grade;
    } cas[] = {
        {1, {"C ---> Classique"}, {"INFO ---> Informatique"}, {"GEII ---> Genie electrique"}},
        {0, {"H ---> Habilite", "F ---> Fictif"}, {"STS ---> Sciences"}, {"L ---> Licence", "M ---> Master"}},
    };
    for (const auto& c : cas) {
        fenetre->oconstType()->cellAtRow(0, c.colonne)->click();
        // The column clicked is also the value of the type: column 1 gives fdipType 1, column 0
        // gives 0.
        EXPECT_EQ(tab->fdipType(), c.colonne);
        EXPECT_EQ(items(combo("oconstTType")), c.type) << c.colonne;
        EXPECT_EQ(items(combo("oconstTDomaine")), c.domaine) << c.colonne;
        EXPECT_EQ(items(combo("oconstTGrade")), c.grade) << c.colonne;
        EXPECT_EQ(items(combo("ointermTGrade")), grades) << c.colonne;
        // Qt makes the first item added to an empty combo box the current one, so an index of -1
        // means that the choice is cleared after the filling. Otherwise the first type would look
        // chosen by the user.
        EXPECT_EQ(combo("oconstTType")->currentIndex(), -1);
    }
}

// The new diploma starts from the licence shown: the test changes some fields and leaves the
// others as loaded. The grade "L" expected in the stored row comes from there.
TEST_F(DescriptifTest, CreationMakesTheCodeTheSpecialityAndTheHabilitationsOfTheYearsTyped)
{
    ouvrir();
    choisirLicenceInfo();
    // An empty code asks the application to make one, here L0001; the question asked then says so
    // instead of quoting a code.
    champ("oconstTCode")->setText("");
    champ("oconstTLibelle")->setText("Licence Physique");
    champ("oconstTSpecialisation")->setText("Physique generale");
    // Levels 0 to 2 open two levels, 1 and 2. With the years 2024 and 2025 typed below, that makes
    // the four habilitations expected further down.
    champ("oconstTDepart")->setText("0");
    champ("oconstTArrivee")->setText("2");
    champ("orepartTDebut")->setText("2024");
    champ("orepartTFin")->setText("2025");
    choisir("oconstTType", "F");
    choisir("oconstTMono", "O");
    // With both boxes checked the position stored is 3, where the even box alone is 2.
    caseMono("oconstTSemImpair")->setChecked(true);
    caseMono("oconstTSemPair")->setChecked(true);
    combo("oconstTEcole")->setCurrentIndex(0);
    // The search is typed in lower case and must still find "UFRS". It is run by a direct call,
    // with the field that holds the text as its argument.
    champ("rechCode")->setText("ufr");
    tab->toUtilComposantes()->chercher(champ("rechCode"));
    ASSERT_EQ(champ("oconstTComposante")->text(), "0750002B ---> UFRS");

    // Alerts are announced before the click because the question is asked, and answered, while the
    // click is handled. The answer Other confirms; an expectation without an answer declines, as
    // for LNEW below.
    alerts.expect("AJOUT", "Confirmez-vous l'ajout (le code sera cree par l'application) ?", ui::AlertAnswer::Other);
    bouton("oconstBAjouter")->click();
    alerts.verify();

    const auto diplome = db->rows("SELECT FDIP_CODE, FDIP_LIBELLE, FGRA_CODE, FDIP_TYPE, FDIP_MONO_SEMESTRE, FDIP_MONO_POSITION,"
                                  " COMP_CODE FROM VREL_FORMATION_DIPLOME WHERE FDIP_LIBELLE = 'Licence Physique'");
    ASSERT_EQ(diplome.size(), 1);
    EXPECT_EQ(diplome[0], (QVariantList{"L0001", "Licence Physique", "L", "F", "O", 3, "0750002B"}));
    // value() gives an invalid variant when there is no row, where an index would go out of
    // bounds. The checks that follow then fail with a readable difference.
    const QVariant cle = db->rows("SELECT FSPN_KEY FROM VREL_FORMATION_SPECIALISATION WHERE FDIP_CODE = 'L0001'").value(0).value(0);
    EXPECT_EQ(db->rows("SELECT FANN_KEY, FHAB_NIVEAU, FHAB_OUVERT FROM VREL_FORMATION_HABILITATION WHERE FSPN_KEY = ?"
                       " ORDER BY FANN_KEY, FHAB_NIVEAU", {cle}),
              (QList<QVariantList>{{2024, 1, "O"}, {2024, 2, "O"}, {2025, 1, "O"}, {2025, 2, "O"}}));
    // The doctoral school is stored once per year and not per level: two rows here, against four
    // habilitations.
    EXPECT_EQ(db->rows("SELECT FANN_KEY, EDOC_CODE FROM VREL_FORMATION_DOCTORAT WHERE FSPN_KEY = ? ORDER BY FANN_KEY", {cle}),
              (QList<QVariantList>{{2024, "ED1"}, {2025, "ED1"}}));
    // One creation writes to several tables but leaves a single audit row, under the key of the
    // new speciality.
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_FORMATION_SPECIALISATION", cle.toString()}}));
    // The window chose its leaf again: the tab shows the licence, not the new diploma.
    EXPECT_EQ(tab->myFspnKey(), faculty.speLicenceInfo);
    EXPECT_EQ(champ("oconstTCode")->text(), "LINF");

    // With a code the question quotes it; "NON" writes nothing; a code already used is the database's refusal.
    champ("oconstTCode")->setText("LNEW");
    alerts.expect("AJOUT", "Confirmez-vous l'ajout avec le code  : LNEW ?");
    bouton("oconstBAjouter")->click();
    // LMAT is the code of a diploma the faculty already has. The question is still asked and
    // confirmed: the duplicate shows only when the database is written to, hence two alerts in
    // this order.
    champ("oconstTCode")->setText("LMAT");
    alerts.expect("AJOUT", "Confirmez-vous l'ajout avec le code  : LMAT ?", ui::AlertAnswer::Other);
    alerts.expect("ERREUR...");
    bouton("oconstBAjouter")->click();
    // A year the database does not know.
    champ("oconstTCode")->setText("");
    champ("orepartTFin")->setText("2030");
    // The empty text leaves the message unchecked; only the title and the answer count here.
    alerts.expect("AJOUT", {}, ui::AlertAnswer::Other);
    alerts.expect("ERREUR...");
    bouton("oconstBAjouter")->click();
    alerts.verify();
    EXPECT_EQ(audits().size(), 1);
    // The three diplomas of the faculty plus Licence Physique. The creation that failed on the
    // year 2030 must leave no diploma behind, even though its first year is valid.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_FORMATION_DIPLOME")[0][0].toInt(), 4);
}

// The code and the label are filled in properly, so the missing first year is the only reason left
// for the refusal.
TEST_F(DescriptifTest, CreationWithoutHabilitationYearsIsRefusedBeforeAnyQuestion)
{
    ouvrir();
    choisirLicenceInfo();
    champ("oconstTCode")->setText("LNEW");
    champ("oconstTLibelle")->setText("Licence Physique");
    const QString refus = "Un diplôme se crée avec ses années d'habilitation : remplissez « Première année » (et « Dernière année »"
                          " s'il est habilité plusieurs années) !";
    // No year at all, then a last year alone: neither names a first year.
    for (const char* fin : {"", "2025"}) {
        // A lone space counts as no year: the refusal is the one for a missing year, not the one
        // for a text that is not a number.
        champ("orepartTDebut")->setText(" ");
        champ("orepartTFin")->setText(fin);
        alerts.expect("IMPOSSIBLE...", refus);
        bouton("oconstBAjouter")->click();
        alerts.verify();
    }
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_TRUE(db->rows("SELECT FDIP_CODE FROM VREL_FORMATION_DIPLOME WHERE FDIP_CODE = 'LNEW'").isEmpty());
}

// Entry and exit levels count years after the baccalaureate (a licence goes from 0 to 3): the tab
// says which levels and years a write opens while they are typed, and refuses reversed levels.
TEST_F(DescriptifTest, TheLevelsAndYearsAWriteOpensAreSaidAndReversedLevelsRefused)
{
    ouvrir();
    choisirLicenceInfo();
    auto* annonce = tab->outlet<QLabel>("niveauxHabilites");
    ASSERT_TRUE(annonce);
    // The number of levels is the exit level minus the entry level, and they are numbered from 1.
    // From 1 to 3 there are two: level 1 is bac + 2, level 2 is bac + 3. From 2 to 3 there is one,
    // said in the singular. The same year typed twice reads as a single year, and with nothing
    // typed only level 1 is announced.
    const struct {
        const char *depart, *arrivee, *debut, *fin;
        QString texte;
    } cas[] = {
        {"0", "3", "2024", "2025", "Niveaux habilités : 1 à 3 (bac + 1 à bac + 3), pour chaque année de 2024 à 2025."},
        {"1", "3", "2024", "", "Niveaux habilités : 1 à 2 (bac + 2 à bac + 3), pour l'année 2024."},
        {"2", "3", "2024", "2024", "Niveau habilité : 1 (bac + 3), pour l'année 2024."},
        {"", "", "", "", "Niveau habilité : 1."},
        {"3", "1", "2024", "", "Le niveau d'arrivée (1) précède le niveau de départ (3) !"},
    };
    for (const auto& c : cas) {
        champ("oconstTDepart")->setText(c.depart);
        champ("oconstTArrivee")->setText(c.arrivee);
        champ("orepartTDebut")->setText(c.debut);
        champ("orepartTFin")->setText(c.fin);
        // No button is clicked: the label must follow the fields themselves. setText() emits
        // textChanged() but not textEdited(), so an announcement tied to the latter would stay
        // behind here.
        EXPECT_EQ(annonce->text(), c.texte) << c.depart << "-" << c.arrivee;
    }

    // Reversed, neither a creation nor a modification gets as far as its question.
    const QString refus = "Le niveau d'arrivée (1) précède le niveau de départ (3) !";
    champ("oconstTCode")->setText("");
    champ("oconstTLibelle")->setText("Licence Physique");
    alerts.expect("IMPOSSIBLE...", refus);
    bouton("oconstBAjouter")->click();
    // The licence's own code is put back because another one would be refused for changing the
    // code, and the check on the levels would not be what is tested.
    champ("oconstTCode")->setText("LINF");
    alerts.expect("IMPOSSIBLE...", refus);
    bouton("oconstBModifier")->click();
    alerts.verify();
    EXPECT_TRUE(audits().isEmpty());

    // What was said is what the database opens.
    champ("oconstTCode")->setText("");
    champ("oconstTDepart")->setText("1");
    champ("oconstTArrivee")->setText("3");
    // The first year is still the 2024 of the last case. Levels 1 to 3 over 2024 and 2025 announce
    // two levels for two years, and the query below must find exactly those four rows.
    champ("orepartTFin")->setText("2025");
    choisir("oconstTType", "H");
    EXPECT_EQ(annonce->text(), "Niveaux habilités : 1 à 2 (bac + 2 à bac + 3), pour chaque année de 2024 à 2025.");
    alerts.expect("AJOUT", "Confirmez-vous l'ajout (le code sera cree par l'application) ?", ui::AlertAnswer::Other);
    bouton("oconstBAjouter")->click();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT h.FANN_KEY, h.FHAB_NIVEAU FROM VREL_FORMATION_HABILITATION h JOIN VREL_FORMATION_SPECIALISATION s"
                       " ON s.FSPN_KEY = h.FSPN_KEY JOIN VREL_FORMATION_DIPLOME d ON d.FDIP_CODE = s.FDIP_CODE"
                       " WHERE d.FDIP_LIBELLE = 'Licence Physique' ORDER BY h.FANN_KEY, h.FHAB_NIVEAU"),
              (QList<QVariantList>{{2024, 1}, {2024, 2}, {2025, 1}, {2025, 2}}));
}

// Each case spoils one field of an otherwise valid creation and expects a single alert, with no
// question before it.
TEST_F(DescriptifTest, TypedValuesAreRefusedByTheirLabelBeforeTheQuestion)
{
    ouvrir();
    choisirLicenceInfo();
    // A number must be one from end to end: "3e" begins with a digit and is refused, and "2O24"
    // has the letter O in place of the zero. The lengths go just past their limits: 201 characters
    // for 200, and the nine of LPHYSIQUE for 8.
    const struct {
        const char* champ;
        QString texte;
        QString refus;
    } cas[] = {
        {"oconstTDepart", "deux", "Le champ « Niveau de départ » attend un nombre : « deux » n'en est pas un !"},
        {"oconstTArrivee", "3e", "Le champ « Niveau d'arrivée » attend un nombre : « 3e » n'en est pas un !"},
        {"orepartTDebut", "2O24", "Le champ « Première année » attend un nombre : « 2O24 » n'en est pas un !"},
        {"orepartTFin", "fin", "Le champ « Dernière année » attend un nombre : « fin » n'en est pas un !"},
        {"oconstTLibelle", QString(201, 'x'), "Erreur sur la longueur du champ : Libellé - 200 maximum"},
        {"oconstTCode", "LPHYSIQUE", "Erreur sur la longueur du champ : Code - 8 maximum"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.champ);
        // The fields are set back to valid values on each pass, before the one under test is
        // overwritten. Otherwise the wrong value of an earlier case could be the one refused.
        champ("oconstTCode")->setText("");
        champ("oconstTLibelle")->setText("Licence Physique");
        for (const char* n : {"oconstTDepart", "oconstTArrivee", "orepartTFin"})
            champ(n)->setText("");
        champ("orepartTDebut")->setText("2024");
        champ(c.champ)->setText(c.texte);
        alerts.expect("Attention...", c.refus);
        bouton("oconstBAjouter")->click();
        alerts.verify();
    }
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_FORMATION_DIPLOME")[0][0].toInt(), 3);
}

TEST_F(DescriptifTest, GradesAndDomainsAddedInTheirPanelsAppearInTheOpenWindow)
{
    ouvrir();
    choisirLicenceInfo();
    // M is not the grade of the licence loaded, which is L. If the tab went back to the record
    // when its items are filled again, the check on the item shown would see it.
    choisir("oconstTGrade", "M");
    choisir("oconstTDomaine", "STS");
    OGestionModule* constantes = app->toOutils()->manager("OGestionConstantes");
    ASSERT_TRUE(constantes);
    // For each panel: the constant to add, the combo box of the diploma window where item must
    // appear, and garde, the item that must stay shown there.
    const struct {
        int tag;
        const char* classe;
        const char* code;
        const char* libelle;
        const char* combo;
        QString item;
        QString garde;
    } cas[] = {
        {1, "OConstanteGrades", "D", "Doctorat", "oconstTGrade", "D ---> Doctorat", "M ---> Master"},
        {2, "OConstanteDomaines", "SHS", "Sciences humaines", "oconstTDomaine", "SHS ---> Sciences humaines", "STS ---> Sciences"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.classe);
        constantes->load(c.tag);
        auto* panneau = qobject_cast<OConstantePanneau*>(constantes->fenetre(c.classe));
        ASSERT_TRUE(panneau);
        // The item must be missing beforehand, or its presence after the click would prove
        // nothing.
        ASSERT_FALSE(items(combo(c.combo)).contains(c.item));
        panneau->texte("oconstTCode")->setText(c.code);
        panneau->texte("oconstTLibelle")->setText(c.libelle);
        // Domains of the diploma window are those of type "D".
        if (QComboBox* type = panneau->combo("oconstTType"))
            type->setCurrentIndex(type->findText("D", Qt::MatchStartsWith));
        panneau->oconstBAjouter()->click();
        EXPECT_TRUE(items(combo(c.combo)).contains(c.item)) << items(combo(c.combo)).join(", ").toStdString();
        // Filling a combo box again loses its current item, so the tab has to choose it again
        // after the new constant arrives.
        EXPECT_EQ(combo(c.combo)->currentText(), c.garde) << "the item shown stays";
    }
    alerts.verify();
}

TEST_F(DescriptifTest, ModificationKeepsTheCodeAndRereadsTheDiploma)
{
    ouvrir();
    choisirLicenceInfo();
    // The code cannot change; a diploma is never deleted here.
    champ("oconstTCode")->setText("LINX");
    alerts.expect("IMPOSSIBLE...", "On ne peut pas changer le CODE !");
    bouton("oconstBModifier")->click();
    alerts.expect("SUPPRESSION", "ACTION non disponible !");
    bouton("oconstBSupprimer")->click();
    // A field too long is refused after the question.
    champ("oconstTCode")->setText("LINF");
    // The length of the mention is checked after the confirmation, so two alerts are expected in
    // this order. Nothing may be written even though the user said yes.
    champ("oconstTMention")->setText(QString(201, 'm'));
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : LINF ?", ui::AlertAnswer::Other);
    alerts.expect("Attention...", "Erreur sur la longueur du champ : Mention - 200 maximum");
    bouton("oconstBModifier")->click();
    alerts.verify();
    EXPECT_TRUE(audits().isEmpty());

    champ("oconstTMention")->setText("Informatique et reseaux");
    champ("oconstTSpecialisation")->setText("Informatique appliquee");
    // Levels 0 to 2 for the first year 2024 ask for 2024/1 and 2024/2. The first exists already
    // and must not be doubled; the second is the one added, and the rows of 2025 stay as they are.
    champ("oconstTDepart")->setText("0");
    champ("oconstTArrivee")->setText("2");
    champ("orepartTDebut")->setText("2024");
    choisir("oconstTMono", "O");
    caseMono("oconstTSemPair")->setChecked(true);
    // Mono-semester "N" unchecks and disables both boxes: position 0.
    choisir("oconstTMono", "N");
    EXPECT_FALSE(caseMono("oconstTSemPair")->isChecked());
    EXPECT_FALSE(caseMono("oconstTSemPair")->isEnabled());
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : LINF ?", ui::AlertAnswer::Other);
    bouton("oconstBModifier")->click();
    alerts.verify();

    EXPECT_EQ(db->rows("SELECT FDIP_MENTION, FDIP_MONO_SEMESTRE, FDIP_MONO_POSITION FROM VREL_FORMATION_DIPLOME WHERE FDIP_CODE = 'LINF'"),
              (QList<QVariantList>{{"Informatique et reseaux", "N", 0}}));
    // The abbreviation, not shown, is kept.
    EXPECT_EQ(db->rows("SELECT FSPN_LIBELLE, FSPN_ABREVIATION FROM VREL_FORMATION_SPECIALISATION WHERE FSPN_KEY = ?",
                       {faculty.speLicenceInfo}),
              (QList<QVariantList>{{"Informatique appliquee", "LINF"}}));
    // One row only: neither the change of code, the deletion nor the mention that was too long
    // left a trace.
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_FORMATION_SPECIALISATION", QString::number(faculty.speLicenceInfo)}}));
    // Reloaded through the broadcast, the diploma read again; the missing level of the year typed opened.
    EXPECT_EQ(champ("oconstTMention")->text(), "Informatique et reseaux");
    EXPECT_EQ(combo("oconstTMono")->currentText(), "N ---> NON");
    EXPECT_EQ(habilitations(), (QStringList{"2025/1", "2025/2", "2024/1", "2024/2"}));
}

// Another user saved the diploma since the record was loaded (through another of its
// specialities, which moves this one's version): the save is refused naming the diploma, nothing
// is written, and the record, shown as stored, saves on.
TEST_F(DescriptifTest, ADiplomaAnotherUserChangedSinceItWasLoadedIsRefused)
{
    ouvrir();
    choisirLicenceInfo();
    db->exec("UPDATE VREL_FORMATION_DIPLOME SET FDIP_MENTION = 'Sciences du numerique' WHERE FDIP_CODE = 'LINF'");
    // This stands in for the other user's save. The version is what reveals the change, so
    // updating the mention alone would not be enough; COALESCE gives 1 when no version was stored
    // yet.
    db->exec("UPDATE VREL_FORMATION_SPECIALISATION SET FSPN_VERSION = COALESCE(FSPN_VERSION, 0) + 1 WHERE FSPN_KEY = ?", {faculty.speLicenceInfo});
    champ("oconstTMention")->setText("Informatique et reseaux");
    champ("oconstTSpecialisation")->setText("Informatique appliquee");
    // The conflict is found while saving, after the user has confirmed: the question comes first,
    // then the refusal.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : LINF ?", ui::AlertAnswer::Other)
        .expect("ERREUR...", QString::fromUtf8("Le diplôme LINF a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                               "Rechargez puis enregistrez de nouveau."));
    bouton("oconstBModifier")->click();
    alerts.verify();
    // Reads one column of each table, so that a save that wrote the diploma but not the
    // speciality, or the reverse, would show.
    const auto stockes = [this] {
        return db->rows("SELECT d.FDIP_MENTION, s.FSPN_LIBELLE FROM VREL_FORMATION_DIPLOME d JOIN VREL_FORMATION_SPECIALISATION s ON s.FDIP_CODE = d.FDIP_CODE "
                        "WHERE s.FSPN_KEY = ?",
                        {faculty.speLicenceInfo});
    };
    EXPECT_EQ(stockes(), (QList<QVariantList>{{"Sciences du numerique", "Informatique generale"}}));
    EXPECT_TRUE(audits().isEmpty());
    // After the refusal the tab holds the stored values and what was typed is gone. The record is
    // read again with its new version, which is what lets the next save through.
    EXPECT_EQ(champ("oconstTMention")->text(), "Sciences du numerique");
    EXPECT_EQ(champ("oconstTSpecialisation")->text(), "Informatique generale");

    champ("oconstTSpecialisation")->setText("Informatique appliquee");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : LINF ?", ui::AlertAnswer::Other);
    bouton("oconstBModifier")->click();
    alerts.verify();
    // Only the speciality was typed again, so the other user's mention must survive this second
    // save.
    EXPECT_EQ(stockes(), (QList<QVariantList>{{"Sciences du numerique", "Informatique appliquee"}}));
}

TEST_F(DescriptifTest, HabilitationsAreOpenedClosedAndDeleted)
{
    ouvrir();
    // Nothing chosen: nothing to change.
    for (const char* b : {"orepartBModifier", "orepartBSupprimer"}) {
        alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la SELECTION !");
        bouton(b)->click();
    }
    choisirLicenceInfo();
    // Row 1 is 2025/2, as the order is newest year first, then level. That is the habilitation
    // whose key the query below reads.
    tab->tbv(D::Habilitations)->selectRow(1, false);
    choisir("orepartTOuverture", "N");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : 2025 - 2 ?", ui::AlertAnswer::Other);
    bouton("orepartBModifier")->click();
    EXPECT_EQ(db->rows("SELECT FHAB_OUVERT FROM VREL_FORMATION_HABILITATION WHERE FHAB_KEY = ?", {faculty.habLicenceInfo2}),
              (QList<QVariantList>{{"N"}}));
    // Refreshed, the row chosen shows its new state.
    EXPECT_EQ(tab->tbv(D::Habilitations)->selectedRow(), 1);
    EXPECT_EQ(combo("orepartTOuverture")->currentText(), "N ---> Non");

    // The previous year's first level has no rights attached: it can go.
    tab->tbv(D::Habilitations)->selectRow(2, false);
    // The key is read before the deletion because the row is no longer there afterwards, and the
    // audit row expected at the end names it.
    const QVariant avant = tab->eod(D::Habilitations)->selectedObject()->valueForKey("fhabKey");
    // Asked twice: declined first, which must delete nothing, then confirmed once the rights that
    // refer to this habilitation have been removed.
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : 2024 - 1 ?");
    bouton("orepartBSupprimer")->click();
    db->exec("DELETE FROM VREL_DROIT_DIPLOME WHERE FHAB_KEY = ?", {avant});
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : 2024 - 1 ?", ui::AlertAnswer::Other);
    bouton("orepartBSupprimer")->click();
    alerts.verify();
    EXPECT_EQ(habilitations(), (QStringList{"2025/1", "2025/2"}));
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_FORMATION_HABILITATION", QString::number(faculty.habLicenceInfo2)},
                                             {"SUPPRIMER", "VREL_FORMATION_HABILITATION", avant.toString()}}));
}

// A single button creates and changes the title. What tells them apart is the title key the tab
// holds: 0 before the first save, the stored title's key after it.
TEST_F(DescriptifTest, IntermediateTitleIsCreatedThenChangedThenDeleted)
{
    ouvrir();
    choisirLicenceInfo();
    for (const char* b : {"ointermBModifier", "ointermBSupprimer"}) {
        alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la SELECTION !");
        bouton(b)->click();
    }
    alerts.verify();
    ASSERT_EQ(tab->myFtitKey().toInt(), 0);

    champ("ointermTCode")->setText("DEUG");
    champ("ointermTNiveau")->setText("2");
    choisir("ointermTGrade", "L");
    // The label is built from the diploma shown: the domain's label "Sciences", then its mention
    // "Informatique".
    bouton("ointermBRecuperer")->click();
    EXPECT_EQ(champ("ointermTLibelle")->text(), "Sciences, Mention Informatique");
    alerts.expect("MODIFICATION", "Confirmez-vous l' Ajout / Modification de  : DEUG ?", ui::AlertAnswer::Other);
    bouton("ointermBModifier")->click();
    // The query has no condition, so its size counts the titles of the whole table: still one
    // after the second save shows a change and not an addition.
    const auto titres = [this] {
        return db->rows("SELECT FTIT_KEY, FDIP_CODE, FTIT_CODE, FHAB_NIVEAU, FGRA_CODE, FTIT_LIBELLE, FTIT_TYPE FROM VREL_FORMATION_TITRE");
    };
    auto t = titres();
    ASSERT_EQ(t.size(), 1);
    const QVariant cle = t[0][0];
    EXPECT_EQ(t[0].mid(1), (QVariantList{"LINF", "DEUG", 2, "L", "Sciences, Mention Informatique", "I"}));
    // The tab must take the key of the title it has just created, or the next save would add a
    // second one.
    EXPECT_EQ(tab->myFtitKey().toLongLong(), cle.toLongLong());

    // Saving again changes the same title.
    champ("ointermTTerme")->setText("Bac+2");
    alerts.expect("MODIFICATION", {}, ui::AlertAnswer::Other);
    bouton("ointermBModifier")->click();
    t = titres();
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0][0], cle);
    EXPECT_EQ(db->rows("SELECT FTIT_TERME FROM VREL_FORMATION_TITRE")[0][0].toString(), "Bac+2");

    // Another user changed the title since: the save is refused naming it, the tab shows the
    // title as stored and saves on from there.
    db->exec("UPDATE VREL_FORMATION_TITRE SET FTIT_TERME = 'Licence 2', FTIT_VERSION = COALESCE(FTIT_VERSION, 0) + 1");
    champ("ointermTTerme")->setText("Bac+3");
    alerts.expect("MODIFICATION", {}, ui::AlertAnswer::Other);
    alerts.expect("ERREUR...", QString::fromUtf8("Le titre intermédiaire DEUG a été modifié par un autre utilisateur depuis son chargement : rien n'est "
                                                 "enregistré. Rechargez puis enregistrez de nouveau."));
    bouton("ointermBModifier")->click();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT FTIT_TERME FROM VREL_FORMATION_TITRE")[0][0].toString(), "Licence 2");
    // The refused "Bac+3" is replaced by the stored text, and the version is read again with it:
    // the same entry, typed once more, is then accepted.
    EXPECT_EQ(champ("ointermTTerme")->text(), "Licence 2");
    champ("ointermTTerme")->setText("Bac+3");
    alerts.expect("MODIFICATION", {}, ui::AlertAnswer::Other);
    bouton("ointermBModifier")->click();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT FTIT_TERME FROM VREL_FORMATION_TITRE")[0][0].toString(), "Bac+3");

    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : DEUG ?", ui::AlertAnswer::Other);
    bouton("ointermBSupprimer")->click();
    alerts.verify();
    EXPECT_TRUE(titres().isEmpty());
    EXPECT_EQ(tab->myFtitKey().toInt(), 0);
    EXPECT_EQ(champ("ointermTCode")->text(), "");
    const QString k = cle.toString();
    // Creating a title is audited as "MODIFIER" too. The three such rows are the creation, "Bac+2"
    // and the second "Bac+3"; the refused save left none.
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_FORMATION_INTERMEDIAIRE", k},
                                             {"MODIFIER", "VREL_FORMATION_INTERMEDIAIRE", k},
                                             {"MODIFIER", "VREL_FORMATION_INTERMEDIAIRE", k},
                                             {"SUPPRIMER", "VREL_FORMATION_INTERMEDIAIRE", k}}));
}

TEST_F(DescriptifTest, ButtonsFollowTheHabilitationRightAndTheEditState)
{
    const QList<const char*> boutons = {"oconstBAjouter",    "oconstBModifier",   "oconstBSupprimer", "orepartBModifier",
                                        "orepartBSupprimer", "ointermBModifier", "ointermBSupprimer"};
    ouvrir();
    choisirLicenceInfo();
    // Disabled first, then enabled, so that both changes are seen whatever state the buttons were
    // in when the window opened.
    for (bool on : {false, true}) {
        fenetre->setTVEnabled(on);
        for (const char* b : boutons)
            EXPECT_EQ(bouton(b)->isEnabled(), on) << b;
    }
    // The application is closed before the right is removed, so that the next one starts without
    // it. The pointers fenetre and tab must not be used until ouvrir() has set them again.
    app.reset();

    // Without the right the record shows, and no button is enabled whatever the edit state.
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_HABILITATION'");
    ouvrir();
    choisirLicenceInfo();
    // The edit state is on here, which was enough to enable these buttons in the first part. A
    // button needs both the state and the right, so all of them must stay disabled.
    fenetre->setTVEnabled(true);
    EXPECT_EQ(champ("oconstTCode")->text(), "LINF");
    for (const char* b : boutons)
        EXPECT_FALSE(bouton(b)->isEnabled()) << b;
}

} // namespace
