#pragma once
// The registration sheet opened on the registration fixture: the first year of the computing
// licence chosen in the main window, then the sheet of its menu tag.
#include "ChoixLigne.h"
#include "ControlHelpers.h"
#include "EtudiantsFixture.h"
#include "InscriptionsFixture.h"
#include "OIPedagogiqueFiche.h"
// A test includes the forms ui_Fiche1.h and ui_OIPedagogiqueFiche.h first, for the form generator to see them.
#include "foundation/Value.h"
#include "ui/Matrix.h"

#include <QComboBox>
#include <QLineEdit>

// The sheet, keeping the names that reach it.
class FicheEcoutee : public OIPedagogiqueFiche {
public:
    using OIPedagogiqueFiche::OIPedagogiqueFiche;
    void rafraichirElements(const QString& table) override
    {
        recus << table;
        OIPedagogiqueFiche::rafraichirElements(table);
    }
    QStringList recus;
};

class FicheInscriptionsApp : public EtudiantsFixture {
public:
    void SetUp() override
    {
        EtudiantsFixture::SetUp();
        enregistrerFenetre(QStringLiteral("OIPedagogiqueFiche"),
                           [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<FicheEcoutee>(g); });
        ins = testing_support::chargerInscriptions(*db, faculty);
        // The fixture's track is the students' own.
        db->exec("UPDATE VREL_MAQUETTE_PARCOURS SET MPAR_ABREVIATION = 'GEN' WHERE MPAR_KEY = ?", {ins.parcours});
    }
    void TearDown() override
    {
        alerts.verify();
        EtudiantsFixture::TearDown();
    }

    // Starts the program, chooses the diploma year and opens the sheet.
    void ouvrir()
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

    Ui::OIPedagogiqueFiche& f() { return *w->ui(); }

    // A click on the row whose key shows that text.
    void choisir(ui::TableView* table, const char* cle, const QString& texte) { choisirLigne(table, cle, texte); }
    void etudiant(const QString& nom) { choisir(f().etudiantTBV, "adrNom", nom); }
    void ue(const QString& code) { choisir(f().iueTBV, "mueCode", code); }
    void ec(const QString& code) { choisir(f().iecTBV, "toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode", code); }
    void carte(const QString& code) { choisir(f().icarteTBV, "toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode", code); }
    void semestre(int cellule)
    {
        w->oconstTSemestre()->cellAtRow(0, cellule)->click();
    }
    void dispense(QComboBox* combo, int code)
    {
        ControlHelpers::selectionnerValeur(QString::number(code), combo);
        ASSERT_GE(combo->currentIndex(), 0) << code;
    }

    QStringList colonne(const orm::DisplayGroup& g, const char* cle)
    {
        QStringList out;
        for (const auto& r : g.displayedObjects())
            out << foundation::displayText(r->valueForKeyPath(QLatin1String(cle)));
        return out;
    }
    int audits() { return db->rows("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD").first().first().toInt(); }
    QVariantList dernierAudit()
    {
        const auto r = db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY DESC");
        return r.isEmpty() ? QVariantList{} : r.first();
    }

    testing_support::Inscriptions ins;
    OGestionModule* gestion = nullptr;
    FicheEcoutee* w = nullptr;
};
