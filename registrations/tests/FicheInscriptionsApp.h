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
    void rafraichirElements(const QString& table) override;
    QStringList recus;
};

class FicheInscriptionsApp : public EtudiantsFixture {
public:
    void SetUp() override;
    void TearDown() override;

    // Starts the program, chooses the diploma year and opens the sheet.
    void ouvrir();

    Ui::OIPedagogiqueFiche& f() { return *w->ui(); }

    // A click on the row whose key shows that text.
    void choisir(ui::TableView* table, const char* cle, const QString& texte) { choisirLigne(table, cle, texte); }
    void etudiant(const QString& nom) { choisir(f().etudiantTBV, "adrNom", nom); }
    void ue(const QString& code) { choisir(f().iueTBV, "mueCode", code); }
    void ec(const QString& code) { choisir(f().iecTBV, "toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode", code); }
    void carte(const QString& code) { choisir(f().icarteTBV, "toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode", code); }
    void semestre(int cellule);
    void dispense(QComboBox* combo, int code);

    QStringList colonne(const orm::DisplayGroup& g, const char* cle);
    int audits() { return db->rows("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD").first().first().toInt(); }
    QVariantList dernierAudit();

    testing_support::Inscriptions ins;
    OGestionModule* gestion = nullptr;
    FicheEcoutee* w = nullptr;
};
