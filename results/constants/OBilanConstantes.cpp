/*
 * Turns the chosen diploma, semester and track into keys that both panels receive.
 * selectionnerSemestres reads the diploma's organisation into flags, relabels the two semester
 * cells and then hands over to prendreSemestreChoisi. propagerLaSelection sends the keys to both
 * panels along with two of those flags, so the flags must be up to date before it runs. A table
 * refresh is passed only to the panels that list the table, and is dropped while the window is
 * hidden.
 */
#include "OBilanConstantes.h"

#include "ControlHelpers.h"
#include "OBilanConstanteCompensation.h"
#include "OBilanConstanteDescriptif.h"
#include "FenetrePVJury.h"
#include "FenetresJury.h"
#include "Superviseur.h"
#include "ui/Matrix.h"
#include "ui/ViewSwapper.h"
#include "ui_OBilanConstantes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

} // namespace

OBilanConstantes::OBilanConstantes(QObject* parent) : FenetreSemestreParcours(parent), ui_(std::make_unique<Ui::OBilanConstantes>())
{
    ui_->setupUi(panel_);
    // The two tab titles must stay in the same order as the views returned by vuesDesOnglets:
    // constants first, then compensations.
    installer({ui_->oconstSemestreBox, ui_->semestreLayout, QStringLiteral("oconstSemestre"), ui_->oconstOngletBox, ui_->ongletBoxLayout,
               QStringLiteral("oconstOnglet"), {QStringLiteral("Constantes"), QStringLiteral("Mentions et compensations")},
               ui_->oconstTParcours, ui_->oconstTDeliberation, ui_->oconstTTitre, ui_->oconstTLabel,
               {ui_->oconstTLabel1, ui_->oconstTLabel2}, ui_->oconstSwapView});
    descriptif_ = std::make_unique<OBilanConstanteDescriptif>();
    compensation_ = std::make_unique<OBilanConstanteCompensation>();
}

OBilanConstantes::~OBilanConstantes()
{
    // The panels' views live in the swap view; they go with it.
    detacherVues();
    // Comes after detacherVues because the OBilanPanneau destructor deletes the view that a panel
    // owns.
    descriptif_.reset();
    compensation_.reset();
}

QList<QWidget*> OBilanConstantes::vuesDesOnglets() const { return {descriptif_->view(), compensation_->view()}; }

void OBilanConstantes::chargerPanneaux()
{
    descriptif_->load();
    compensation_->load();
    descriptif_->loadNotifications();
    compensation_->loadNotifications();
}

void OBilanConstantes::activerPanneaux(bool on)
{
    descriptif_->setTVEnabled(on);
    compensation_->setTVEnabled(on);
}

void OBilanConstantes::load()
{
    FenetreSemestreParcours::load();
    // Set after the base load, so this value holds until selectionnerSemestres replaces it with
    // the diploma's own.
    aOrganisationSemestrielle = true;
}

void OBilanConstantes::geler()
{
    app()->setTVEnabled(false);
}

bool OBilanConstantes::windowShouldClose()
{
    if (app())
        app()->setTVEnabled(true);
    return TVSetEnabled_;
}

void OBilanConstantes::selectionnerSemestres()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    const OrganisationDuDiplome organisation = organisationDuDiplome(diplome);
    const bool deliberationAnnuelle = organisation.deliberationAnnuelle;
    aOrganisationSemestrielle = organisation.organisationSemestrielle;
    // The two kinds of deliberation exclude each other, so this flag is derived rather than read
    // separately.
    aDeliberationSemestrielle = !deliberationAnnuelle;
    aApplicationSemestrielle = organisation.applicationSemestrielle;
    ui_->oconstTDeliberation->setText(deliberationAnnuelle ? QStringLiteral("DELIBERATION ANNUELLE") : QStringLiteral("DELIBERATION SEMESTRIELLE"));

    const int L = myLevel;
    // A level covers two consecutive semesters: level 2 gives 3 and 4.
    int premier = 2 * L - 1, second = 2 * L;
    // The single position is tested before the semester organisation and wins over it. At level 2,
    // position 1 puts semester 3 in both cells, position 2 puts 4 in both, and position 3 keeps 3
    // and 4.
    if (aApplicationSemestrielle) {
        switch (diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipMonoPosition")).toInt()) {
        case 1: second = premier; break;
        case 2: premier = second; break;
        case 3: break;
        default: premier = second = 0; // a position we do not know offers no semester
        }
    } else if (!aOrganisationSemestrielle) {
        // Without a semester organisation both cells carry the first semester of the level, so at
        // level 2 either cell means semester 3.
        second = premier;
    }
    const int tags[2] = {premier, second};
    for (int i = 0; i < 2; ++i) {
        QAbstractButton* cell = semestres_->cellAtRow(i, 0);
        // A tag of 0 blanks the caption. Text and tag are written on each pass, so no semester
        // number is left over from the diploma shown before.
        cell->setText(tags[i] > 0 ? QStringLiteral("Semestre %1").arg(tags[i]) : QString());
        ui::Matrix::setTag(cell, tags[i]);
    }
    // Runs last, once the flags and the cell tags both describe the new diploma.
    prendreSemestreChoisi();
}

QString OBilanConstantes::itemDeParcours(const QVariant& mrsemKey, const QVariant& msemKey, const QVariant& mparKey, const QString& libelle,
                                         int etatCalcul)
{
    return FenetrePVJury::itemDeParcours(mrsemKey, msemKey, mparKey, libelle, etatCalcul);
}

QStringList OBilanConstantes::itemsDeParcours(int fspnKey, int semestre, int fannKey, orm::RecordPtr* commun)
{
    // The single semester travels as a one-item list, and commun is handed straight through for
    // placementsDeParcours to fill.
    return FenetrePVJury::itemsDeParcours(FenetrePVJury::placementsDeParcours(fspnKey, {semestre}, fannKey, {}, {}, commun), true);
}

void OBilanConstantes::propagerLaSelection(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun, int semestre)
{
    // The flags come from the latest selectionnerSemestres. This panel is given the semester,
    // while the other gets the level, msemKey and mparKey instead.
    descriptif_->selectionnerEOD(fspnKey, fannKey, mrsemKey, commun, semestre, aDeliberationSemestrielle, aApplicationSemestrielle);
    compensation_->selectionnerEOD(fspnKey, fannKey, niveau, mrsemKey, msemKey, mparKey, commun, aDeliberationSemestrielle,
                                   aApplicationSemestrielle);
}

void OBilanConstantes::rafraichirElements(const QString& table)
{
    if (!panel_->isVisible())
        return;
    static const QStringList constantes = {QStringLiteral("VREL_MAQUETTE_SEMESTRE"), QStringLiteral("VREL_EXAMEN_REPARTITION_ELT"),
                                           QStringLiteral("VREL_MAQUETTE_REPARTITION_UE"), QStringLiteral("VREL_MAQUETTE_REPARTITION_EC")};
    static const QStringList compensations = {QStringLiteral("VREL_MAQUETTE_MENTION"), QStringLiteral("VREL_MAQUETTE_REPARTITION_UE"),
                                              QStringLiteral("VREL_MAQUETTE_COMPENSATION")};
    // Two independent tests, not an either-or: VREL_MAQUETTE_REPARTITION_UE is in both lists and
    // has to refresh both panels.
    if (constantes.contains(table))
        descriptif_->rafraichirElements(table);
    if (compensations.contains(table))
        compensation_->rafraichirElements(table);
}
