// The forms the fixture reads, first, as in the tests.
#include "ui_Fiche1.h"
#include "ui_OIPedagogiqueFiche.h"
#include "FicheInscriptionsApp.h"

void FicheEcoutee::rafraichirElements(const QString& table)
{
    // Noted before the sheet acts on it, in order of arrival and with repeats.
    recus << table;
    OIPedagogiqueFiche::rafraichirElements(table);
}

void FicheInscriptionsApp::SetUp()
{
    EtudiantsFixture::SetUp();
    // Registered under the sheet's own class name, so the application makes a FicheEcoutee; the
    // cast in ouvrir depends on it.
    enregistrerFenetre(QStringLiteral("OIPedagogiqueFiche"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<FicheEcoutee>(g); });
    ins = testing_support::chargerInscriptions(*db, faculty);
    // The fixture's track is the students' own.
    db->exec("UPDATE VREL_MAQUETTE_PARCOURS SET MPAR_ABREVIATION = 'GEN' WHERE MPAR_KEY = ?", {ins.parcours});
}

void FicheInscriptionsApp::TearDown()
{
    alerts.verify();
    EtudiantsFixture::TearDown();
}

// The level is chosen before the sheet loads, and w is set here: f() and the helpers that go
// through it need ouvrir to have succeeded, for a failed assertion returns early.
void FicheInscriptionsApp::ouvrir()
{
    start();
    choisirLicenceInfo(1);
    gestion = app->toOutils()->manager("OGestionIPedagogiques");
    ASSERT_TRUE(gestion);
    w = dynamic_cast<FicheEcoutee*>(gestion->fenetre("OIPedagogiqueFiche"));
    ASSERT_TRUE(w);
    gestion->load(211);
    ASSERT_TRUE(w->oconstPanel()->isVisible());
}

void FicheInscriptionsApp::semestre(int cellule)
{
    w->oconstTSemestre()->cellAtRow(0, cellule)->click();
}

void FicheInscriptionsApp::dispense(QComboBox* combo, int code)
{
    ControlHelpers::selectionnerValeur(QString::number(code), combo);
    // Index -1 means the list does not offer that code.
    ASSERT_GE(combo->currentIndex(), 0) << code;
}

QStringList FicheInscriptionsApp::colonne(const orm::DisplayGroup& g, const char* cle)
{
    QStringList out;
    for (const auto& r : g.displayedObjects())
        out << foundation::displayText(r->valueForKeyPath(QLatin1String(cle)));
    return out;
}

QVariantList FicheInscriptionsApp::dernierAudit()
{
    const auto r = db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY DESC");
    // Keys sorted downwards put the latest audit first; no audit gives an empty list.
    return r.isEmpty() ? QVariantList{} : r.first();
}
