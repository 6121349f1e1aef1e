/*
 * Binds the ECTS tab to the unit selected in the window's list. The constructor describes to the
 * base class the entities, the save procedure and the arguments particular to a unit; the
 * overrides here add the site and the faculty around the texts the base shows. The site's key
 * lives in myClocKey: afficherConstantes() sets it from the stored complement,
 * executerNotification() from a choice in the chooser, and the save reads it. load() has to run
 * before loadNotifications(), which observes the chooser created there.
 */
#include "OMaquetteUeEcts.h"

#include "ControlHelpers.h"
#include "ControleurSaisie.h"
#include "OConstanteLocalisations.h"
#include "Superviseur.h"
#include "UtilAgent.h"
#include "ui_OMaquetteUeEcts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Paired by position with kClesSite: montrerSite() walks both with one index, so a field added or
// moved here needs its key path at the same place. The fifth field, oconstTCp, shows
// toPalstAdresse.codePostal.
const char* const kChampsSite[] = {"oconstTRne", "oconstTEtab", "oconstTAdresse1", "oconstTAdresse2", "oconstTCp", "oconstTVille"};
const char* const kClesSite[] = {"etabCode", "clocLibelle", "toPalstAdresse.adrAdresse1", "toPalstAdresse.adrAdresse2",
                                 "toPalstAdresse.codePostal", "toPalstAdresse.ville"};
} // namespace

OMaquetteUeEcts::OMaquetteUeEcts(QObject* parent) : OMaquetteOngletTextes(parent)
{
    Description d;
    d.entiteComplement = QStringLiteral("VrelMaquetteComplementUe");
    d.entiteTraduction = QStringLiteral("VrelMaquetteTraductionUe");
    d.format = QStringLiteral("mueKey = %@");
    d.attributLibelle = QStringLiteral("mdueLibelle");
    d.argumentLibelle = QStringLiteral("mduelibelle");
    d.textes = textesMaquette(QStringLiteral("mcue"));
    d.procedure = QStringLiteral("pLmdUpdMcomplementUe");
    // The site goes out as a computed argument: its key is in no field, and the lambda reads
    // myClocKey when it is called, so 0 is sent when no site is set.
    d.argumentsItem = {Argument::cle(QStringLiteral("muekey")), Argument::texte(QStringLiteral("compcode"), QStringLiteral("structRne")),
                       Argument::calcule(QStringLiteral("clockey"), [this] { return QVariant(myClocKey); }),
                       Argument::texte(QStringLiteral("mcuesemestres"), QStringLiteral("oconstTSemestres"))};
    d.table = QStringLiteral("VREL_MAQUETTE_COMPLEMENT_UE");
    // Either right is enough, asked for the key portee() gives at the time of the call; without an
    // agent the answer is no.
    d.droit = [this] {
        UtilAgent* agent = app()->toUtilAgent();
        const qlonglong cle = portee().toLongLong();
        return agent && (agent->aDroitPourComplementsUe(cle) || agent->aDroitCommeResponsableUe(cle));
    };
    d.outletPays = QStringLiteral("oconstTLangPays");
    d.outletLangue = QStringLiteral("oconstTLangLangue");
    decrire(std::move(d));

    // The site's country, shown only.
    Combo pays;
    pays.outlet = QStringLiteral("oconstTPays");
    pays.entite = QStringLiteral("PalstPays");
    pays.format = QStringLiteral("dFinVal = nil");
    pays.tri = QStringLiteral("llPays");
    pays.cleCode = QStringLiteral("cPays");
    pays.cleLibelle = QStringLiteral("llPays");
    ajouterCombo(pays);
}

// The observer's lambda captures this, so it must not outlive the tab.
OMaquetteUeEcts::~OMaquetteUeEcts() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

QWidget* OMaquetteUeEcts::creerVue()
{
    auto* vue = new QWidget;
    // The form may be a local: it only holds pointers to widgets that belong to vue. Later code
    // finds the fields by their names.
    Ui::OMaquetteUeEcts form;
    form.setupUi(vue);
    form.oconstTPays->setEnabled(false);
    connect(form.oconstBLocalisation, &QPushButton::clicked, this, [this] { rechercherLocalisation(); });
    return vue;
}

void OMaquetteUeEcts::load()
{
    // The chooser and the picker are made once; a later load() only runs the base's part again.
    // The picker is attached to the tab's view before the base loads.
    if (!toOConstanteLocalisations_) {
        toOConstanteLocalisations_ = std::make_unique<OConstanteLocalisations>();
        toOConstanteLocalisations_->load();
        toOConstanteLocalisations_->loadNotifications();
        ContexteSaisie contexte;
        contexte.dataBus = bus();
        contexte.anneeReference = [] { return Superviseur::superviseur()->anneeReference(); };
        toUtilComposantes_ = std::make_unique<UtilComposantes>(std::move(contexte));
        toUtilComposantes_->load();
        toUtilComposantes_->loadNotifications();
        toUtilComposantes_->attacherFormulaire(view());
    }
    OMaquetteOngletTextes::load();
}

// The sender given to addObserver is the chooser load() makes; called earlier, it would be null.
void OMaquetteUeEcts::loadNotifications()
{
    // Only the choices of the tab's own chooser.
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("localisationIsSelected"), static_cast<const OConstantePanneau*>(toOConstanteLocalisations_.get()),
        [this](const foundation::Notification& n) { executerNotification(n); });
}

void OMaquetteUeEcts::rechercherLocalisation()
{
    if (toOConstanteLocalisations_)
        toOConstanteLocalisations_->rechercher();
}

// nomItem() and preparerItem() use the selected object without a test, so they need this to be
// true first.
bool OMaquetteUeEcts::itemChoisi() const
{
    return oconstUeEOD_ && oconstUeEOD_->count() > 0 && oconstUeEOD_->selectedObject();
}

QString OMaquetteUeEcts::nomItem() const { return chaine(oconstUeEOD_->selectedObject()->valueForKey(QStringLiteral("mueCode"))); }

void OMaquetteUeEcts::preparerItem() { myPrimaryKey = oconstUeEOD_->selectedObject()->valueForKey(QStringLiteral("mueKey")); }

// A null site empties the six text fields.
void OMaquetteUeEcts::montrerSite(const orm::RecordPtr& site)
{
    for (size_t i = 0; i < std::size(kChampsSite); ++i)
        montrerChamp(QLatin1String(kChampsSite[i]), site ? site->valueForKeyPath(QLatin1String(kClesSite[i])) : QVariant());
    // The country is shown only with a site: without one the combo keeps what it showed.
    if (site)
        ControlHelpers::selectionnerValeur(chaine(site->valueForKeyPath(QStringLiteral("toPalstAdresse.cPays"))),
                                           outlet<QComboBox>(QStringLiteral("oconstTPays")));
}

void OMaquetteUeEcts::afficherConstantes()
{
    // Everything is reset first, so a unit without a complement does not keep the previous unit's
    // site, and a save does not send its key.
    myClocKey = 0;
    montrerSite(nullptr);
    if (toUtilComposantes_)
        toUtilComposantes_->setSelection(std::nullopt);
    montrerChamp(QStringLiteral("oconstTSemestres"), QVariant());
    const auto& lignes = eod(Complement)->displayedObjects();
    if (!lignes.isEmpty()) {
        const orm::RecordPtr complement = lignes.first();
        // Tested as text before the conversion: an empty key leaves myClocKey at 0 and the site
        // fields blank.
        const QString cloc = chaine(complement->valueForKey(QStringLiteral("clocKey")));
        if (!cloc.isEmpty()) {
            myClocKey = cloc.toInt();
            montrerSite(orm::recordFromVariant(complement->valueForKey(QStringLiteral("toVrelConstanteLocalisation"))));
        }
        const QString composante = chaine(complement->valueForKey(QStringLiteral("compCode")));
        if (!composante.isEmpty() && toUtilComposantes_)
            toUtilComposantes_->setSelection(QVariantList{composante});
        // Shown so that a save does not clear what is stored.
        montrerChamp(QStringLiteral("oconstTSemestres"), complement->valueForKey(QStringLiteral("mcueSemestres")));
    }
    OMaquetteOngletTextes::afficherConstantes();
}

void OMaquetteUeEcts::executerNotification(const foundation::Notification& n)
{
    // Only the tab changes here; the new key is written when the tab is saved.
    myClocKey = n.userInfo.value(QStringLiteral("Key")).toString().toInt();
    const auto sites = bus()->fetchArray(QStringLiteral("VrelConstanteLocalisation"), QStringLiteral("clocKey = %d"), {myClocKey}, {});
    montrerSite(sites.isEmpty() ? nullptr : sites.first());
}
