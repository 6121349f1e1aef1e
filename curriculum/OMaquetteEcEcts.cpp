/*
 * Configures the shared text tab for elements: which entities, key filter, label attribute and
 * stored procedure serve their complements and translations. The three overrides tie it to the
 * window's list. nomItem() and preparerItem() dereference the selected object without a check, so
 * itemChoisi() must have returned true first.
 */
#include "OMaquetteEcEcts.h"

#include "Superviseur.h"
#include "UtilAgent.h"
#include "ui_OMaquetteEcEcts.h"

OMaquetteEcEcts::OMaquetteEcEcts(QObject* parent) : OMaquetteOngletTextes(parent)
{
    Description d;
    d.entiteComplement = QStringLiteral("VrelMaquetteComplementEc");
    d.entiteTraduction = QStringLiteral("VrelMaquetteTraductionEc");
    d.format = QStringLiteral("mecKey = %@");
    d.attributLibelle = QStringLiteral("mdecLibelle");
    d.argumentLibelle = QStringLiteral("mdeclibelle");
    d.textes = textesMaquette(QStringLiteral("mcec"));
    d.procedure = QStringLiteral("pLmdUpdMcomplementEc");
    d.argumentsItem = {Argument::cle(QStringLiteral("meckey"))};
    d.table = QStringLiteral("VREL_MAQUETTE_COMPLEMENT_EC");
    // Evaluated at each call, so the answer follows the current scope. Either of the two rights is
    // enough; without an agent the right is refused.
    d.droit = [this] {
        UtilAgent* agent = app()->toUtilAgent();
        const qlonglong cle = portee().toLongLong();
        return agent && (agent->aDroitPourComplementsEc(cle) || agent->aDroitCommeResponsableEc(cle));
    };
    decrire(std::move(d));
}

QWidget* OMaquetteEcEcts::creerVue()
{
    auto* vue = new QWidget;
    Ui::OMaquetteEcEcts().setupUi(vue);
    return vue;
}

bool OMaquetteEcEcts::itemChoisi() const
{
    return oconstEcEOD_ && oconstEcEOD_->count() > 0 && oconstEcEOD_->selectedObject();
}

QString OMaquetteEcEcts::nomItem() const { return chaine(oconstEcEOD_->selectedObject()->valueForKey(QStringLiteral("mecCode"))); }

void OMaquetteEcEcts::preparerItem() { myPrimaryKey = oconstEcEOD_->selectedObject()->valueForKey(QStringLiteral("mecKey")); }
