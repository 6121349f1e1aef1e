#pragma once
// The computation constants window on the computing licence and its curriculum to compute.
#include "FacultyApp.h"
#include "MaquetteBilan.h"

#include "OBilanConstanteCompensation.h"
#include "OBilanConstanteDescriptif.h"
#include "OBilanConstantes.h"
#include "UtilArbre.h"
#include "ui/Browser.h"

#include <QComboBox>
#include <QLineEdit>

class ConstantesFixture : public FacultyApp, public MaquetteBilan {
public:
    void SetUp() override;

    // Diploma flags of the computing licence, as the curriculum window saves them.
    void drapeaux(const QVariant& deliberation, const QVariant& semestrialisation, const QVariant& mono, const QVariant& position);
    // A right taken back while the window is open.
    void retirerDroit(const char* droit);
    void droits(const char* maquettes, const char* bilan);

    // Down the tree to the computing licence, then its row of that level; then the menu tag 601.
    OBilanConstantes& ouvrir(int niveau = 1);
    // The computing licence of that level is the chosen diploma year.
    Superviseur& choisir(int niveau = 1);
    OBilanConstantes& fenetre();
    OBilanConstanteDescriptif& descriptif() { return *fenetre().toOCsteDescriptif(); }
    OBilanConstanteCompensation& compensation() { return *fenetre().toOCsteCompensation(); }

    template <class P>
    void saisir(P& panneau, const char* champ, const QString& texte)
    {
        panneau.template outlet<QLineEdit>(QLatin1String(champ))->setText(texte);
    }
    template <class P>
    QString lire(P& panneau, const char* champ)
    {
        return panneau.template outlet<QLineEdit>(QLatin1String(champ))->text();
    }
    template <class P>
    void choisirItem(P& panneau, const char* combo, int index)
    {
        panneau.template outlet<QComboBox>(QLatin1String(combo))->setCurrentIndex(index);
    }
    // Selects the unit of that code in a panel's unit list.
    static void choisirUe(orm::DisplayGroup* ues, ui::TableView* table, const QString& code);
    QVariant valeur(const char* sql, const QVariantList& binds = {});
    // A parameter of the installation set anew.
    void parametre(const QString& cle, const QString& valeur);
    // The application started on the database, its temporary files (the printed documents) in a
    // folder of the test's own.
    Superviseur& demarrer();
    QList<QVariantList> audits() { return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"); }
    void confirmer(const QString& message) { alerts.expect("MODIFICATION", message, ui::AlertAnswer::Other); }

    QTemporaryDir temporaire;
};
