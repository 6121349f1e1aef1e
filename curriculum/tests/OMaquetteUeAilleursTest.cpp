// The units taken in other establishments: the window of its menu tag, the units of the reference
// year with their establishment, the add, modify and delete paths, and their languages.
#include "ControlHelpers.h"
#include "FacultyApp.h"
#include "OConstanteLocalisations.h"
#include "OGestionMaquettes.h"
#include "OMaquetteUeAilleurs.h"
#include "PaysLanguesFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Drives the window through its own fields and buttons against a seeded database, then compares
// what it shows with the rows and the audit entries written. SetUp leaves the window open on the
// first unit of 2025, and each test goes on from that selection. The tests fill the fields, queue
// the alert they expect and only then click, because the question is answered during the click.
// What was written is read back in SQL, so the display is never the only proof of a write.
class UeAilleursTest : public FacultyApp {
public:
    // The rows go in before the window is loaded: once open, it does not fetch its units again on
    // its tag. A failed ASSERT here keeps the test body from running, so the tests use w without
    // checking it.
    void SetUp() override
    {
        FacultyApp::SetUp();
        fixture = chargerPaysLangues(*db);
        // Returns the generated key of the new unit. A null site makes a unit without
        // establishment.
        auto unite = [&](int annee, const char* code, const QVariant& site, double heures) {
            return db->insertRow("VrelMaquetteUeX", {{"fannKey", annee}, {"mueCode", code}, {"mueLibelle", QString("Unite ") + code},
                                                     {"clocKey", site}, {"mueHoraireEtu", heures}, {"muePoints", 3}})
                .toLongLong();
        };
        // UEX2 is inserted before UEX1 on purpose: a list in insertion order would show it first,
        // whereas the tests expect UEX1 on row 0 and UEX2 on row 1.
        uex2 = unite(2025, "UEX2", fixture.siteCardiff, 24.5);
        uex1 = unite(2025, "UEX1", QVariant(), 10);
        // A unit of another year, which must stay out of the list though it counts in the table.
        unite(2024, "OLD", QVariant(), 10);
        // Only UEX2 gets a language, so going from row 0 to row 1 takes the languages list from
        // none to one.
        db->insertRow("VrelMaquetteUeXLangues", {{"muxKey", uex2}, {"fannKey", 2025}, {"cLangue", "EN"}});
        start();
        gestion = app->toOutils()->manager("OGestionMaquettes");
        auto* f = dynamic_cast<FenetreUeAilleurs*>(gestion->fenetre("OMaquetteUeAilleurs"));
        ASSERT_TRUE(f);
        w = f->controleur();
        gestion->load(104);
        ASSERT_TRUE(w->oconstPanel()->isVisible());
    }
    void TearDown() override
    {
        alerts.verify();
        FacultyApp::TearDown();
    }

    QLineEdit* champ(const char* n) { return w->outlet<QLineEdit>(n); }
    QComboBox* combo(const char* n) { return w->outlet<QComboBox>(n); }
    // Reads the rows in the order displayed, so a comparison checks the sort as well as the
    // content. A unit without a code gives an empty string.
    QStringList codes(int liste, const char* cle)
    {
        QStringList out;
        for (const auto& r : w->eod(liste)->displayedObjects())
            out << r->valueForKey(cle).toString();
        return out;
    }
    QStringList items(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // Qt emits activated only for a choice made by the user, so selecting by code is not enough:
    // the signal is sent by hand, after the selection so that it carries the new index.
    void choisirPays(const QString& code)
    {
        ControlHelpers::selectionnerValeur(code, combo("oconstLangTPays"));
        emit combo("oconstLangTPays")->activated(combo("oconstLangTPays")->currentIndex());
    }
    // The highest key is the latest entry. With no entry the list is empty, and a comparison fails
    // instead of reading a missing row.
    QVariantList dernierAudit()
    {
        const auto r = db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY DESC");
        return r.isEmpty() ? QVariantList{} : r.first();
    }
    int audits() { return db->rows("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD").first().first().toInt(); }
    // Qt ignores click() on a disabled button, so a test of what the window itself refuses must
    // call its methods directly.
    void cliquer(const char* bouton) { w->outlet<QAbstractButton>(bouton)->click(); }

    PaysLangues fixture;
    qlonglong uex1 = 0, uex2 = 0;
    OGestionModule* gestion = nullptr;
    OMaquetteUeAilleurs* w = nullptr;
    using U = OMaquetteUeAilleurs;
};

// Row 0 has neither establishment nor language and row 1 has both, so the move between them shows
// the fields and combo boxes being filled from the selection.
TEST_F(UeAilleursTest, ListsTheUnitsOfTheYearWithTheirEstablishmentAndLanguages)
{
    EXPECT_EQ(codes(U::Unites, "mueCode"), (QStringList{"UEX1", "UEX2"}));
    EXPECT_EQ(champ("oconstTCode")->text(), "UEX1");
    // No establishment: no address, no country.
    EXPECT_EQ(champ("oconstTEtab")->text(), "");
    EXPECT_EQ(combo("oconstTPays")->currentIndex(), -1);
    // The installation's country lists its languages with the installation's own chosen.
    EXPECT_EQ(items(combo("oconstLangTLangue")), (QStringList{"BR ---> Breton", "FR ---> Français"}));
    EXPECT_EQ(combo("oconstLangTLangue")->currentText(), "FR ---> Français");
    EXPECT_EQ(w->eod(U::Langues)->count(), 0);

    w->tbv(U::Unites)->selectRow(1, false);
    EXPECT_EQ(w->myClocKey, fixture.siteCardiff);
    EXPECT_EQ(champ("oconstTVHoraire")->text(), "24.5");
    EXPECT_EQ(champ("oconstTRne")->text(), "CARDIFF");
    EXPECT_EQ(champ("oconstTEtab")->text(), "Cardiff University");
    EXPECT_EQ(champ("oconstTAdresse1")->text(), "1 rue de Cardiff");
    EXPECT_EQ(champ("oconstTCp")->text(), "CF10");
    EXPECT_EQ(combo("oconstTPays")->currentText(), "GB ---> Royaume-Uni");
    // Its language, of another country: that country and its languages, then the language.
    EXPECT_EQ(codes(U::Langues, "cLangue"), QStringList{"EN"});
    EXPECT_EQ(combo("oconstLangTPays")->currentText(), "GB ---> Royaume-Uni");
    // Sorted by name, not by code: Anglais comes before Gallois although CY precedes EN.
    EXPECT_EQ(items(combo("oconstLangTLangue")), (QStringList{"EN ---> Anglais", "CY ---> Gallois"}));
    EXPECT_EQ(combo("oconstLangTLangue")->currentText(), "EN ---> Anglais");
    EXPECT_TRUE(w->tbv(U::Langues)->appearanceForCell(0, 1).font.bold());

    // Another country than the installation's offers its first language by name.
    choisirPays("FR");
    // Passing through France first makes this a real change of country, so EN comes from the
    // choice of GB and not from the language the unit had already selected.
    choisirPays("GB");
    EXPECT_EQ(combo("oconstLangTLangue")->currentText(), "EN ---> Anglais");

    // The open window is not refetched by its tag; its buttons follow the edit state.
    db->insertRow("VrelMaquetteUeX", {{"fannKey", 2025}, {"mueCode", "UEX0"}});
    // UEX0 was just inserted for the same year: a new fetch would count 3.
    gestion->load(104);
    EXPECT_EQ(w->eod(U::Unites)->count(), 2);
    gestion->setTVEnabled(false);
    EXPECT_FALSE(w->outlet<QAbstractButton>("oconstBAjouter")->isEnabled());
    EXPECT_FALSE(w->outlet<QAbstractButton>("oconstLangBSupprimer")->isEnabled());
    gestion->setTVEnabled(true);
    EXPECT_TRUE(w->outlet<QAbstractButton>("oconstBAjouter")->isEnabled());
    EXPECT_TRUE(w->outlet<QAbstractButton>("oconstLangBSupprimer")->isEnabled());
}

// The two refusals are tried one after the other, each with the other obstacle lifted, and the
// counts at the end cover both.
TEST_F(UeAilleursTest, WritesNeedTheCurriculumRightAndAFreeApplication)
{
    const auto unites = [this] { return db->rows("SELECT COUNT(*) FROM VREL_MAQUETTE_UE_X").value(0).value(0).toInt(); };
    // Counts the whole table, the 2024 unit included: 3 here.
    const int avant = unites();
    // The unit with a language.
    w->tbv(U::Unites)->selectRow(1, false);
    // Without a language listed, the deletion tried below would have nothing to remove and would
    // prove nothing.
    ASSERT_EQ(w->eod(U::Langues)->count(), 1);
    champ("oconstTCode")->setText("UEX9");
    champ("oconstTLibelle")->setText("Stage");
    // Held by another window: nothing asked, nothing written.
    app->setTVEnabled(false);
    // Called directly, since a click would stop at a disabled button. No alert is queued, as the
    // refusal is silent.
    w->ajouter(U::Unites);
    w->supprimer(U::Langues);
    app->setTVEnabled(true);
    // Without the curriculum right the buttons are disabled and the paths do nothing.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N'");
    // The right was changed behind the application's back; enabling again brings the buttons in
    // line with it.
    gestion->setTVEnabled(true);
    for (const char* b : {"oconstBAjouter", "oconstBModifier", "oconstBSupprimer", "oconstLangBAjouter", "oconstLangBSupprimer"})
        EXPECT_FALSE(w->outlet<QAbstractButton>(b)->isEnabled()) << b;
    w->ajouter(U::Unites);
    w->modifier(U::Unites);
    EXPECT_EQ(unites(), avant);
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_MAQUETTE_UE_X_LANGUES").value(0).value(0).toInt(), 1);
    // The count of units cannot reveal a modification, but an audit entry would.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD").value(0).value(0).toInt(), 0);
}

// The steps build on each other: the unit added first changes the rows that the later selections
// and lists rely on.
TEST_F(UeAilleursTest, UnitsAreAddedModifiedAndDeletedWithTheirLanguages)
{
    // The field checks come before the question.
    champ("oconstTCode")->setText(QString(21, 'X'));
    alerts.expect("Attention...", "Erreur sur la longueur du champ : Code - 20 maximum");
    cliquer("oconstBAjouter");
    champ("oconstTCode")->setText("UEX3");
    // The code is valid now, so the check reaches the hours: five digits before the decimal point
    // where four are allowed.
    champ("oconstTVHoraire")->setText("12345");
    alerts.expect("Attention...", "Erreur sur la longueur de la partie ENTIERE : Heures étudiant - 4 maximum");
    cliquer("oconstBAjouter");
    // Letters would be written as 0 hours.
    champ("oconstTVHoraire")->setText("12h");
    alerts.expect("Attention...", "Le champ « Heures étudiant » attend un nombre : « 12h » n'en est pas un !");
    cliquer("oconstBAjouter");
    champ("oconstTVHoraire")->clear();
    alerts.verify();

    // The establishment chosen in the window's own chooser.
    champ("oconstTLibelle")->setText("Stage en Bretagne");
    // A decimal comma is accepted: 12,5 is stored as 12.5.
    champ("oconstTVHoraire")->setText("12,5");
    champ("oconstTPoints")->setText("6");
    // Stands in for the user's choice: the notification is sent in the name of this window's
    // chooser, with the site's key as text.
    foundation::NotificationCenter::defaultCenter().post("localisationIsSelected",
                                                         static_cast<const OConstantePanneau*>(w->toOConstanteLocalisations()),
                                                         {{"Key", QString::number(fixture.sitePoitiers)}});
    EXPECT_EQ(champ("oconstTEtab")->text(), "Universite de Poitiers");
    // Other is the answer that goes ahead; an expectation without an answer declines, as in the
    // first deletion below.
    alerts.expect("AJOUT", "Confirmez-vous l'ajout avec le code  : UEX3 ?", ui::AlertAnswer::Other);
    cliquer("oconstBAjouter");
    const auto ajoute = db->rows("SELECT MUX_KEY, FANN_KEY, CLOC_KEY, MUE_HORAIRE_ETU, MUE_POINTS FROM VREL_MAQUETTE_UE_X WHERE MUE_CODE = 'UEX3'");
    ASSERT_EQ(ajoute.size(), 1);
    // mid(1) leaves out the generated key, which is checked in the audit entry instead.
    EXPECT_EQ(ajoute[0].mid(1), (QVariantList{2025, fixture.sitePoitiers, 12.5, 6.0}));
    EXPECT_EQ(dernierAudit(), (QVariantList{"AJOUTER", "VREL_MAQUETTE_UE_X", ajoute[0][0].toString()}));
    // The broadcast reloaded the list.
    EXPECT_EQ(codes(U::Unites, "mueCode"), (QStringList{"UEX1", "UEX2", "UEX3"}));

    // An empty code still reaches the question and the procedure.
    for (const char* f : {"oconstTCode", "oconstTLibelle", "oconstTVHoraire", "oconstTPoints"})
        champ(f)->clear();
    alerts.expect("AJOUT", "Confirmez-vous l'ajout avec le code  :  ?", ui::AlertAnswer::Other);
    cliquer("oconstBAjouter");
    EXPECT_EQ(w->eod(U::Unites)->count(), 4);

    // Modify the unit shown, keeping its establishment; units without a code come last.
    w->tbv(U::Unites)->selectRow(1, false);
    // Makes sure that row 1 is still UEX2 after the two additions, before anything is modified.
    ASSERT_EQ(champ("oconstTCode")->text(), "UEX2");
    champ("oconstTLibelle")->setText("Semestre a Cardiff");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : UEX2 ?", ui::AlertAnswer::Other);
    cliquer("oconstBModifier");
    EXPECT_EQ(db->rows("SELECT MUE_LIBELLE, CLOC_KEY FROM VREL_MAQUETTE_UE_X WHERE MUX_KEY = ?", {uex2}),
              (QList<QVariantList>{{"Semestre a Cardiff", fixture.siteCardiff}}));
    EXPECT_EQ(dernierAudit(), (QVariantList{"MODIFIER", "VREL_MAQUETTE_UE_X", QString::number(uex2)}));

    // The unit goes with its languages; "NON" first writes nothing.
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : UEX2 ?");
    cliquer("oconstBSupprimer");
    // Taken after the declined question, so the difference of one belongs to the confirmed
    // deletion alone: the unit is audited, its language gets no entry of its own.
    const int avant = audits();
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : UEX2 ?", ui::AlertAnswer::Other);
    cliquer("oconstBSupprimer");
    EXPECT_EQ(audits(), avant + 1);
    EXPECT_TRUE(db->rows("SELECT * FROM VREL_MAQUETTE_UE_X_LANGUES").isEmpty());
    EXPECT_EQ(codes(U::Unites, "mueCode"), (QStringList{"UEX1", "UEX3", ""}));
    // The selection falls on the unit that took the place of the deleted one, on row 1.
    EXPECT_EQ(champ("oconstTCode")->text(), "UEX3");
}

// Works on UEX1, selected on opening and without languages, while UEX2's language serves as a
// witness that must survive.
TEST_F(UeAilleursTest, LanguagesOfAUnit)
{
    const QString cle = QString::number(uex1);
    // No language chosen: nothing, and nothing said.
    ControlHelpers::selectionnerValeur("", combo("oconstLangTLangue"));
    cliquer("oconstLangBAjouter");
    // No language row to delete.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    cliquer("oconstLangBSupprimer");
    alerts.verify();
    EXPECT_EQ(audits(), 0);

    // Choosing GB also selects its first language by name, EN, so the add needs no choice of
    // language.
    choisirPays("GB");
    cliquer("oconstLangBAjouter");
    EXPECT_EQ(db->rows("SELECT FANN_KEY, C_LANGUE FROM VREL_MAQUETTE_UE_X_LANGUES WHERE MUX_KEY = ?", {uex1}),
              (QList<QVariantList>{{2025, "EN"}}));
    EXPECT_EQ(dernierAudit(), (QVariantList{"AJOUTER", "VREL_MAQUETTE_UE_X_LANGUES", cle + "-EN"}));
    EXPECT_EQ(codes(U::Langues, "cLangue"), QStringList{"EN"});
    EXPECT_EQ(champ("oconstTCode")->text(), "UEX1");

    // The same language twice: the database refuses, nothing is audited.
    alerts.expect("ERREUR...");
    cliquer("oconstLangBAjouter");
    alerts.verify();
    EXPECT_EQ(audits(), 1);

    // The question names the language by its label, the audit entry by its code after the unit's
    // key.
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : Anglais ?", ui::AlertAnswer::Other);
    cliquer("oconstLangBSupprimer");
    EXPECT_TRUE(db->rows("SELECT * FROM VREL_MAQUETTE_UE_X_LANGUES WHERE MUX_KEY = ?", {uex1}).isEmpty());
    EXPECT_EQ(dernierAudit(), (QVariantList{"SUPPRIMER", "VREL_MAQUETTE_UE_X_LANGUES", cle + "-EN"}));
    // UEX2's language was left alone.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_MAQUETTE_UE_X_LANGUES").first().first().toInt(), 1);

    // Without a unit the language is refused before the database.
    w->tbv(U::Unites)->deselectAll();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    cliquer("oconstLangBAjouter");
}

} // namespace
