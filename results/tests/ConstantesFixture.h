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
    void SetUp() override
    {
        FacultyApp::SetUp();
        static_cast<MaquetteBilan&>(*this).charger(*db, faculty);
    }

    // Diploma flags of the computing licence, as the curriculum window saves them.
    void drapeaux(const QVariant& deliberation, const QVariant& semestrialisation, const QVariant& mono, const QVariant& position)
    {
        db->exec(QStringLiteral("UPDATE %1 SET FDIP_DELIBERATION = ?, FDIP_SEMESTRIALISATION = ?, FDIP_MONO_SEMESTRE = ?, FDIP_MONO_POSITION = ? "
                                "WHERE FDIP_CODE = 'LINF'")
                     .arg(db->tableFor("VrelFormationDiplome")),
                 {deliberation, semestrialisation, mono, position});
    }
    // A right taken back while the window is open.
    void retirerDroit(const char* droit)
    {
        app->diplomeReference()->valueForKey("toVrelDroitDiplome").value<orm::RecordPtr>()->takeValueForKey("N", QLatin1String(droit));
    }
    void droits(const char* maquettes, const char* bilan)
    {
        db->exec(QStringLiteral("UPDATE %1 SET DDIP_MAQUETTES = ?, DDIP_BILAN = ?").arg(db->tableFor("VrelDroitDiplome")),
                 {QString::fromLatin1(maquettes), QString::fromLatin1(bilan)});
    }

    // Down the tree to the computing licence, then its row of that level; then the menu tag 601.
    OBilanConstantes& ouvrir(int niveau = 1)
    {
        choisir(niveau).loadOutils(601);
        return fenetre();
    }
    // The computing licence of that level is the chosen diploma year.
    Superviseur& choisir(int niveau = 1)
    {
        auto& s = app ? *app : start();
        ui::Browser* tree = s.toDiplomes()->toUtilArbre()->browser();
        auto cliquer = [tree](int colonne, const QString& texte) {
            for (int r = 0; r < tree->numberOfRowsInColumn(colonne); ++r)
                if (tree->textAt(colonne, r) == texte)
                    return tree->clickRow(r, colonne);
            ADD_FAILURE() << "no " << texte.toStdString();
        };
        cliquer(0, "L");
        cliquer(1, "Licence Informatique");
        cliquer(2, "Informatique generale");
        const auto& lignes = s.toDiplomes()->diplomeEOD().displayedObjects();
        for (int r = 0; r < lignes.size(); ++r)
            if (lignes[r]->valueForKeyPath("toVrelFormationHabilitation.fhabNiveau").toInt() == niveau)
                s.toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV")->selectRow(r, false);
        return s;
    }
    OBilanConstantes& fenetre()
    {
        return *qobject_cast<OBilanConstantes*>(app->toOutils()->manager("OGestionBilans")->fenetre("OBilanConstantes"));
    }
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
    static void choisirUe(orm::DisplayGroup* ues, ui::TableView* table, const QString& code)
    {
        const auto& lignes = ues->displayedObjects();
        for (int i = 0; i < lignes.size(); ++i)
            if (lignes[i]->valueForKey("mueCode").toString() == code)
                return table->selectRow(i, false);
        ADD_FAILURE() << "no unit " << code.toStdString();
    }
    QVariant valeur(const char* sql, const QVariantList& binds = {})
    {
        const auto r = db->rows(QString::fromLatin1(sql), binds);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }
    QList<QVariantList> audits() { return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"); }
    void confirmer(const QString& message) { alerts.expect("MODIFICATION", message, ui::AlertAnswer::Other); }

};
