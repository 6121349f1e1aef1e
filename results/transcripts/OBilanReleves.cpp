#include "OBilanReleves.h"

#include "ControlHelpers.h"
#include "FenetresJury.h"
#include "OBReleveAutre.h"
#include "OBReleveEdition.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "ui/Matrix.h"
#include "ui/ViewSwapper.h"
#include "ui_OBilanReleves.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : v.toString(); }

} // namespace

OBilanReleves::OBilanReleves(QObject* parent) : FenetreSemestreParcours(parent), ui_(std::make_unique<Ui::OBilanReleves>())
{
    ui_->setupUi(panel_);
    installer({ui_->orelSemestreBox, ui_->semestreLayout, QStringLiteral("orelSemestre"), ui_->orelOngletBox, ui_->ongletBoxLayout,
               QStringLiteral("orelOnglet"), {QStringLiteral("Edition"), QStringLiteral("Lignes complémentaires")}, ui_->orelTParcours,
               ui_->orelTDeliberation, ui_->orelTTitre, ui_->orelTLabel, {ui_->orelTLabel1, ui_->orelTLabel2}, ui_->orelSwapView});
    edition_ = std::make_unique<OBReleveEdition>();
    autre_ = std::make_unique<OBReleveAutre>();
    // While its grid is open the choice of semester, track and tab stays as it is.
    autre_->setControlesDeLaFenetre(semestres_, ui_->orelTParcours, onglet_);
    gel_ = new PanneauGelant(panel_, this);
}

OBilanReleves::~OBilanReleves()
{
    // The tabs' views live in the swap view; they go with their controllers.
    detacherVues();
    edition_.reset();
    autre_.reset();
}

QList<QWidget*> OBilanReleves::vuesDesOnglets() const { return {edition_->view(), autre_->view()}; }

void OBilanReleves::chargerPanneaux()
{
    edition_->load();
    edition_->loadNotifications();
    autre_->load();
    autre_->loadNotifications();
}

void OBilanReleves::loadNotifications() {}

void OBilanReleves::activerPanneaux(bool on)
{
    edition_->setTVEnabled(on);
    autre_->setTVEnabled(on);
}

bool OBilanReleves::peutAfficher() { return gel_->peutAfficher(); }

// The diploma year cannot change under the window: the application is off until it closes.
void OBilanReleves::montrer() { gel_->afficher(); }

bool OBilanReleves::windowShouldClose()
{
    // The application comes back when the window goes (PanneauGelant), not when a close is refused.
    // An open assignment grid would otherwise stay open, with the window's choices off, behind it.
    return TVSetEnabled_ && autre_->quitterMatricesOuvertes();
}

void OBilanReleves::selectionnerSemestres()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    auto drapeau = [&diplome](const char* cle) {
        return diplome ? chaine(diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.") + QLatin1String(cle))) : QString();
    };
    aDeliberationSemestrielle = drapeau("fdipDeliberation") != QLatin1String("N");
    ui_->orelTDeliberation->setText(aDeliberationSemestrielle ? QStringLiteral("DELIBERATION SEMESTRIELLE") : QStringLiteral("DELIBERATION ANNUELLE"));
    // A missing one-semester flag is a diploma of both semesters, as the other results windows read it.
    const QString mono = drapeau("fdipMonoSemestre");
    aApplicationSemestrielle = !mono.isEmpty() && mono != QLatin1String("N");

    titrerSemestresJury(semestres_, myLevel, !aDeliberationSemestrielle, aApplicationSemestrielle,
                        diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipMonoPosition")).toInt() : 0);
    prendreSemestreChoisi();
}

void OBilanReleves::propagerLaSelection(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun, int semestre)
{
    edition_->selectionnerEOD(fspnKey, fannKey, niveau, mrsemKey, msemKey, mparKey, commun, semestre, aDeliberationSemestrielle,
                              aApplicationSemestrielle);
    autre_->selectionnerEOD(fspnKey, fannKey, niveau, mrsemKey, msemKey, mparKey, commun, semestre, aDeliberationSemestrielle,
                            aApplicationSemestrielle);
}

void OBilanReleves::rafraichirElements(const QString& table)
{
    if (panel_->isVisible() && table == QLatin1String("VREL_MAQUETTE_DIVERS"))
        autre_->rafraichirElements(table);
}
