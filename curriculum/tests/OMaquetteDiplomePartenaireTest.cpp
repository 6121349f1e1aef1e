// The partners tab: sites chosen in the tab's own site chooser are added at once with the kind and
// carrier flag shown; a partner's kind and flag are changed, or the partner removed, on "OUI".
#include "OConstanteLocalisations.h"
#include "OMaquetteDiplomePartenaire.h"
#include "OngletDiplomeApp.h"

namespace {

// Each test starts from the same diploma, LINF, with two partner sites, Berlin then Paris, and a
// third site, Lyon, that is no partner yet. Checks read both the tab's widgets and the tables, so
// a change that shows on screen but is not saved still fails.
class PartenaireTest : public OngletDiplomeApp<OMaquetteDiplomePartenaire> {
public:
    void SetUp() override
    {
        OngletDiplomeApp::SetUp();
        db->insertRow("PalstPays", {{"cPays", "FR"}, {"llPays", "France"}});
        db->insertRow("PalstPays", {{"cPays", "DE"}, {"llPays", "Allemagne"}});
        // This country has an end date, and the first test expects it to be absent from the
        // country list.
        db->insertRow("PalstPays", {{"cPays", "YU"}, {"llPays", "Yougoslavie"}, {"dFinVal", QDate(2003, 2, 4)}});
        // The address goes in first because the site row needs its key as adrOrdre. The lambda
        // returns the site's own key, which the tests later compare with clocKey.
        auto site = [&](const char* rne, const char* libelle, const char* ville, const char* pays) {
            const QVariant adresse = db->insertRow("PalstAdresse", {{"adrAdresse1", QString("1 rue de ") + ville}, {"adrAdresse2", "BP 7"},
                                                                    {"codePostal", "75000"}, {"ville", ville}, {"cPays", pays}});
            return db->insertRow("VrelConstanteLocalisation", {{"etabCode", rne}, {"clocLibelle", libelle}, {"adrOrdre", adresse}});
        };
        paris = site("0751717J", "Universite de Paris", "Paris", "FR");
        berlin = site("DE-BER", "Freie Universitaet", "Berlin", "DE");
        lyon = site("0692437Z", "Universite de Lyon", "Lyon", "FR");
        // Berlin is linked before Paris, and the tests count on that order: index 0 is Berlin,
        // index 1 is Paris. Its kind and flag, V and N, differ from those of Paris, C and O, so a
        // change of selection shows in both combos.
        partenaire = db->insertRow("VrelFormationCohabilitation", {{"fdipCode", "LINF"}, {"clocKey", berlin}, {"fcohType", "V"}, {"fcohPorteur", "N"}});
        db->insertRow("VrelFormationCohabilitation", {{"fdipCode", "LINF"}, {"clocKey", paris}, {"fcohType", "C"}, {"fcohPorteur", "O"}});
    }

    // Reads the saved links straight from the table, not from the tab. Sorting on the link key
    // puts a newly added partner last, at index 2 after the two from SetUp.
    QList<QVariantList> partenaires()
    {
        return db->rows("SELECT CLOC_KEY, FCOH_TYPE, FCOH_PORTEUR FROM VREL_FORMATION_COHABILITATION WHERE FDIP_CODE = 'LINF' ORDER BY FCOH_KEY");
    }
    // Finds the row by site key among those the chooser displays, selects it and clicks the choose
    // button. If no displayed row has the key, the click still happens with the selection as it
    // was.
    void choisirSite(const QVariant& cle)
    {
        OConstanteLocalisations* choix = tab->toOConstanteLocalisations();
        const auto rows = choix->orechEOD()->displayedObjects();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->valueForKey("clocKey") == cle)
                choix->orechTBV()->selectRow(i, false);
        choix->orechBChoisir()->click();
    }

    // The first three are site keys; partenaire is the key of the link row between LINF and
    // Berlin, which the audit check needs.
    QVariant paris, berlin, lyon, partenaire;
};

TEST_F(PartenaireTest, ListsThePartnersWithTheirSiteAndAddress)
{
    ouvrir(1);
    QStringList pays;
    for (int i = 0; i < combo("oconstTPays")->count(); ++i)
        pays << combo("oconstTPays")->itemText(i);
    // DE comes first although FR was inserted first.
    EXPECT_EQ(pays, (QStringList{"DE ---> Allemagne", "FR ---> France"}));
    // France is preselected before any partner is shown, even though it is not the first item.
    EXPECT_EQ(combo("oconstTPays")->currentText(), "FR ---> France");

    tab->selectionnerEOD("LINF");
    // No row is selected by the test here: the fields checked next already show row 0, Berlin.
    EXPECT_EQ(colonne(0, "toVrelConstanteLocalisation.clocLibelle"), (QStringList{"Freie Universitaet", "Universite de Paris"}));
    const QStringList champs = {"oconstTRne", "oconstTLibelle", "oconstTAdresse1", "oconstTAdresse2", "oconstTCp", "oconstTVille"};
    QStringList vus;
    for (const QString& c : champs)
        vus << champ(c)->text();
    EXPECT_EQ(vus, (QStringList{"DE-BER", "Freie Universitaet", "1 rue de Berlin", "BP 7", "75000", "Berlin"}));
    EXPECT_EQ(combo("oconstTType")->currentText(), "V ---> Convention");
    EXPECT_EQ(combo("oconstTPorteur")->currentText(), "N ---> Etablissement Non Porteur");
    EXPECT_EQ(combo("oconstTPays")->currentText(), "DE ---> Allemagne");
    EXPECT_EQ(tab->myClocKey, berlin.toInt());
    tab->tbv(0)->selectRow(1, false);
    EXPECT_EQ(combo("oconstTType")->currentText(), "C ---> Cohabilitation");
    EXPECT_EQ(combo("oconstTPays")->currentText(), "FR ---> France");
    EXPECT_EQ(tab->myClocKey, paris.toInt());

    // No leaf chosen: nothing listed, the fields emptied.
    tab->selectionnerEOD("");
    EXPECT_EQ(tab->eod(0)->count(), 0);
    for (const QString& c : champs)
        EXPECT_EQ(champ(c)->text(), "") << c.toStdString();
    // Zero stands for no current site.
    EXPECT_EQ(tab->myClocKey, 0);
}

TEST_F(PartenaireTest, ChosenSitesAreAddedAtOnceWithTheKindAndFlagShown)
{
    ouvrir(1);
    tab->selectionnerEOD("LINF");
    bouton(0, Op::Ajouter)->click();
    ASSERT_TRUE(tab->toOConstanteLocalisations()->orechPanel()->isVisible());
    // Index 1 gives P and index 0 gives O. Both differ from the V and N of the Berlin row on
    // display, so the saved values can only match if they come from the combos at the moment of
    // choice.
    combo("oconstTType")->setCurrentIndex(1);
    combo("oconstTPorteur")->setCurrentIndex(0);
    choisirSite(lyon);
    ASSERT_EQ(partenaires().size(), 3);
    EXPECT_EQ(partenaires()[2], (QVariantList{lyon, "P", "O"}));
    const QString cle = db->rows("SELECT MAX(FCOH_KEY) FROM VREL_FORMATION_COHABILITATION")[0][0].toString();
    EXPECT_EQ(tab->myPrimaryKey.toString(), cle);
    EXPECT_EQ(audits(), (QList<QVariantList>{{"AJOUTER", "VREL_FORMATION_COHABILITATION", cle}}));
    // The broadcast reloaded the list; the chooser stays open and a second choice adds too.
    EXPECT_EQ(tab->eod(0)->count(), 3);
    EXPECT_TRUE(tab->toOConstanteLocalisations()->orechPanel()->isVisible());
    // Paris is already a partner, and a second link to it is accepted: three rows become four.
    choisirSite(paris);
    EXPECT_EQ(partenaires().size(), 4);
    EXPECT_EQ(audits().size(), 2);

    // Without a diploma the empty code is sent: the database refuses it.
    tab->selectionnerEOD("");
    // The expected alert has to be registered before the click that raises it.
    alerts.expect("ERREUR...");
    choisirSite(lyon);
    alerts.verify();
    // The refused insert leaves no audit row, so the count stays at two.
    EXPECT_EQ(audits().size(), 2);
}

TEST_F(PartenaireTest, ChangesAndRemovesOnYesOnly)
{
    ouvrir(1);
    // No diploma has been selected yet, so there is no row to modify.
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la sélection !");
    bouton(0, Op::Modifier)->click();
    tab->selectionnerEOD("LINF");
    // Since the list was read, the site was renamed; the address fields are for display only.
    db->exec("UPDATE VREL_CONSTANTE_LOCALISATION SET CLOC_LIBELLE = 'FU Berlin' WHERE CLOC_KEY = ?", {berlin});
    combo("oconstTType")->setCurrentIndex(1);
    combo("oconstTPorteur")->setCurrentIndex(0);
    // Typed only to show that it is not saved: the address row must still say Berlin after the
    // confirmed change.
    champ("oconstTVille")->setText("Potsdam");
    // With no answer given, the alert does not count as a yes, so the row keeps V and N. The
    // message shows the name read with the list, not the renamed one.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : Freie Universitaet ?");
    bouton(0, Op::Modifier)->click();
    EXPECT_EQ(partenaires()[0], (QVariantList{berlin, "V", "N"}));
    // AlertAnswer::Other is the answer that confirms. The combos are not set again, so the refusal
    // must have left the chosen P and O in place.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : Freie Universitaet ?", ui::AlertAnswer::Other);
    bouton(0, Op::Modifier)->click();
    EXPECT_EQ(partenaires()[0], (QVariantList{berlin, "P", "O"}));
    EXPECT_EQ(db->rows("SELECT VILLE FROM PALST.PALST_ADRESSE WHERE ADR_ORDRE = "
                       "(SELECT ADR_ORDRE FROM VREL_CONSTANTE_LOCALISATION WHERE CLOC_KEY = ?)",
                       {berlin})[0][0],
              "Berlin");
    // A single audit row: the refused attempt wrote none.
    EXPECT_EQ(audits(), (QList<QVariantList>{{"MODIFIER", "VREL_FORMATION_COHABILITATION", partenaire.toString()}}));
    // The site was read again: the reloaded row shows its new name.
    EXPECT_EQ(champ("oconstTLibelle")->text(), "FU Berlin");

    tab->tbv(0)->selectRow(1, false);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : Universite de Paris ?");
    bouton(0, Op::Supprimer)->click();
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de  : Universite de Paris ?", ui::AlertAnswer::Other);
    bouton(0, Op::Supprimer)->click();
    alerts.verify();
    EXPECT_EQ(partenaires(), (QList<QVariantList>{{berlin, "P", "O"}}));
    EXPECT_EQ(audits().last()[0], "SUPPRIMER");
    // Once the second row is gone, the selection falls back on the remaining one.
    EXPECT_EQ(tab->tbv(0)->selectedRow(), 0);
}

TEST_F(PartenaireTest, ButtonsNeedTheHabilitationRight)
{
    for (bool droit : {true, false}) {
        SCOPED_TRACE(droit);
        // The right is set before the application is reset and the tab reopened, so each pass
        // opens the tab under its own setting.
        parametre("VREL_HABILITATION", droit ? "jdupont" : "personne");
        app.reset();
        ouvrir(1);
        // Going back to true checks that the buttons come on again after being disabled. Without
        // the right, enabling the tab must still leave all three off: etat true and droit false
        // gives false.
        for (bool etat : {true, false, true}) {
            tab->setTVEnabled(etat);
            for (Op op : {Op::Ajouter, Op::Modifier, Op::Supprimer})
                EXPECT_EQ(bouton(0, op)->isEnabled(), etat && droit);
        }
    }
}

} // namespace
