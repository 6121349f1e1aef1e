#include "OBilanConstantes.h"

#include "ControlHelpers.h"
#include "OBilanConstanteCompensation.h"
#include "OBilanConstanteDescriptif.h"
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

QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : v.toString(); }

} // namespace

OBilanConstantes::OBilanConstantes(QObject* parent)
    : OFenetre(parent), ui_(std::make_unique<Ui::OBilanConstantes>()), panel_(new QWidget(nullptr, Qt::Window))
{
    ui_->setupUi(panel_);
    semestres_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->oconstSemestreBox);
    semestres_->setObjectName(QStringLiteral("oconstSemestre"));
    semestres_->addCell(0, 0, QStringLiteral("Semestre"), 0);
    semestres_->addCell(1, 0, QStringLiteral("Semestre"), 0);
    semestres_->selectCellAtRow(0, 0);
    ui_->semestreLayout->addWidget(semestres_);
    onglet_ = new ui::TabMatrix({QStringLiteral("Constantes"), QStringLiteral("Mentions et compensations")}, ui_->oconstOngletBox);
    onglet_->setObjectName(QStringLiteral("oconstOnglet"));
    ui_->ongletBoxLayout->addWidget(onglet_);
    descriptif_ = std::make_unique<OBilanConstanteDescriptif>();
    compensation_ = std::make_unique<OBilanConstanteCompensation>();
    connect(semestres_, &ui::Matrix::action, this, [this] { semestreWillChange(); });
    connect(onglet_, &ui::Matrix::action, this, [this] { loadOngletBox(); });
    connect(ui_->oconstTParcours, &QComboBox::activated, this, [this] {
        if (comboDelegue_)
            comboBoxSelectionDidChange();
    });
    panel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
}

OBilanConstantes::~OBilanConstantes()
{
    // The panels' views live in the swap view; they go with it.
    ui::ViewSwapper* swap = ui_->oconstSwapView;
    for (QWidget* v : {descriptif_->view(), compensation_->view()})
        if (v && swap->indexOfView(v) >= 0)
            v->setParent(nullptr);
    descriptif_.reset();
    compensation_.reset();
    delete panel_;
}

QComboBox* OBilanConstantes::parcours() const { return ui_->oconstTParcours; }
QLineEdit* OBilanConstantes::deliberation() const { return ui_->oconstTDeliberation; }
QLineEdit* OBilanConstantes::titre() const { return ui_->oconstTTitre; }
QLabel* OBilanConstantes::libelle() const { return ui_->oconstTLabel; }
ui::ViewSwapper* OBilanConstantes::swapView() const { return ui_->oconstSwapView; }

void OBilanConstantes::load()
{
    TVSetEnabled_ = true;
    descriptif_->load();
    compensation_->load();
    descriptif_->loadNotifications();
    compensation_->loadNotifications();
    comboDelegue_ = true;
    ui_->oconstTDeliberation->clear();
    ui_->oconstTTitre->clear();
    ui_->oconstTLabel->clear();
    onglet_->selectCellAtRow(0, 0);
    loadOngletBox();
    myKey = myYear = myLevel = 0;
    mySemestre = myCommun = 0;
    aOrganisationSemestrielle = aDeliberationSemestrielle = aApplicationSemestrielle = true;
}

void OBilanConstantes::setTVEnabled(bool on)
{
    TVSetEnabled_ = on;
    semestres_->setEnabled(on);
    ui_->oconstTParcours->setEnabled(on);
    onglet_->setEnabled(on);
    descriptif_->setTVEnabled(on);
    compensation_->setTVEnabled(on);
}

void OBilanConstantes::afficher()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    if (!diplome || panel_->isVisible())
        return;
    myKey = diplome->valueForKey(QStringLiteral("fspnKey")).toInt();
    myYear = diplome->valueForKey(QStringLiteral("fannKey")).toInt();
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt();
    selectionnerSemestres();
    selectionnerEOD();
    app()->setTVEnabled(false);
    setTVEnabled(true);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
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
    auto drapeau = [&diplome](const char* cle) {
        return diplome ? chaine(diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.") + QLatin1String(cle))) : QString();
    };
    const bool deliberationAnnuelle = drapeau("fdipDeliberation") == QLatin1String("N");
    aOrganisationSemestrielle = drapeau("fdipSemestrialisation") != QLatin1String("N");
    aDeliberationSemestrielle = !deliberationAnnuelle;
    ui_->oconstTDeliberation->setText(deliberationAnnuelle ? QStringLiteral("DELIBERATION ANNUELLE") : QStringLiteral("DELIBERATION SEMESTRIELLE"));
    // A one-semester diploma says so; a missing flag is a diploma of both semesters, as the
    // diploma-year tabs read it.
    aApplicationSemestrielle = drapeau("fdipMonoSemestre") == QLatin1String("O");

    const int L = myLevel;
    int premier = 2 * L - 1, second = 2 * L;
    if (aApplicationSemestrielle) {
        switch (diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipMonoPosition")).toInt()) {
        case 1: second = premier; break;
        case 2: premier = second; break;
        case 3: break;
        default: premier = second = 0; // a position we do not know offers no semester
        }
    } else if (!aOrganisationSemestrielle) {
        second = premier;
    }
    const int tags[2] = {premier, second};
    for (int i = 0; i < 2; ++i) {
        QAbstractButton* cell = semestres_->cellAtRow(i, 0);
        cell->setText(tags[i] > 0 ? QStringLiteral("Semestre %1").arg(tags[i]) : QString());
        ui::Matrix::setTag(cell, tags[i]);
    }
    QAbstractButton* choisie = semestres_->selectedCell();
    mySemestre = choisie ? ui::Matrix::tag(choisie) : 0;
    ui_->oconstTTitre->setText(choisie ? choisie->text() : QString());
}

QString OBilanConstantes::itemDeParcours(const QVariant& mrsemKey, const QVariant& msemKey, const QVariant& mparKey, const QString& libelle,
                                         int etatCalcul)
{
    const QString separateur = ControlHelpers::itemSeparator();
    const QString suffixe = etatCalcul == 1   ? QStringLiteral(" ---> (Session 1)")
                            : etatCalcul == 2 ? QStringLiteral(" ---> (Session 2)")
                                              : QString();
    const QString semestre = chaine(msemKey), cle = chaine(mrsemKey);
    const int place = qMax(0, 100 - int(semestre.size()) - int(cle.size()) - int(suffixe.size()));
    return cle + separateur + semestre + separateur + chaine(mparKey) + separateur + libelle.left(place) + suffixe;
}

QStringList OBilanConstantes::itemsDeParcours(int fspnKey, int semestre, int fannKey, orm::RecordPtr* commun)
{
    if (commun)
        *commun = nullptr;
    QList<orm::RecordPtr> avecAbreviation, sansAbreviation;
    if (KVADataBusOC* bus = app() ? app()->superDataBus() : nullptr) {
        const QString format = QStringLiteral("toVrelMaquetteParcours.fspnKey = %d and toVrelMaquetteParcours.mparAbreviation %1 nil "
                                              "and toVrelMaquetteParcours.mparValidite = 'O' and toVrelMaquetteSemestre.msemOrdre = %d "
                                              "and fannKey = %d");
        const QVariantList valeurs{fspnKey, semestre, fannKey};
        avecAbreviation = bus->fetchArray(QStringLiteral("VrelMaquetteRepartitionSem"), format.arg(QStringLiteral("!=")), valeurs, {});
        sansAbreviation = bus->fetchArray(QStringLiteral("VrelMaquetteRepartitionSem"), format.arg(QStringLiteral("=")), valeurs, {});
    }
    if (commun && !avecAbreviation.isEmpty())
        *commun = avecAbreviation.first();
    const QList<orm::RecordPtr>& lignes = sansAbreviation.isEmpty() ? avecAbreviation : sansAbreviation;
    QStringList items;
    for (const auto& r : lignes) {
        const QString item = itemDeParcours(r->valueForKey(QStringLiteral("mrsemKey")), r->valueForKey(QStringLiteral("msemKey")),
                                            r->valueForKey(QStringLiteral("mparKey")),
                                            chaine(r->valueForKeyPath(QStringLiteral("toVrelMaquetteParcours.mparLibelle"))),
                                            r->valueForKey(QStringLiteral("mrsemEtatCalcul")).toInt());
        if (!items.contains(item))
            items << item;
    }
    return items;
}

void OBilanConstantes::selectionnerEOD()
{
    comboDelegue_ = false;
    myCommun = remplirParcours(ui_->oconstTParcours, myKey, mySemestre, myYear);
    if (ui_->oconstTParcours->count() > 0)
        propagerItem(0);
    else
        propagerLaSelection(0, 0, 0, 0, 0, 0, 0, mySemestre);
    comboDelegue_ = true;
}

void OBilanConstantes::propagerItem(int index)
{
    QComboBox* combo = ui_->oconstTParcours;
    auto champ = [&](int i) { return ControlHelpers::recupererValeur(i, combo, index).toInt(); };
    propagerLaSelection(myKey, myYear, myLevel, champ(0), champ(1), champ(2), myCommun, mySemestre);
}

void OBilanConstantes::propagerLaSelection(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun, int semestre)
{
    descriptif_->selectionnerEOD(fspnKey, fannKey, mrsemKey, commun, semestre, aDeliberationSemestrielle, aApplicationSemestrielle);
    compensation_->selectionnerEOD(fspnKey, fannKey, niveau, mrsemKey, msemKey, mparKey, commun, aDeliberationSemestrielle,
                                   aApplicationSemestrielle);
}

void OBilanConstantes::comboBoxSelectionDidChange()
{
    const int index = ui_->oconstTParcours->currentIndex();
    if (index >= 0)
        propagerItem(index);
}

void OBilanConstantes::semestreWillChange()
{
    if (ControlHelpers::choisirSemestre(semestres_, mySemestre, ui_->oconstTTitre))
        selectionnerEOD();
}

void OBilanConstantes::loadOngletBox()
{
    ui::ViewSwapper* swap = ui_->oconstSwapView;
    switch (onglet_->selectedColumn()) {
    case 0:
        swap->setContentView(descriptif_->view());
        ui_->oconstTLabel->setText(ui_->oconstTLabel1->text());
        break;
    case 1:
        swap->setContentView(compensation_->view());
        ui_->oconstTLabel->setText(ui_->oconstTLabel2->text());
        break;
    default: break;
    }
}

void OBilanConstantes::rafraichirElements(const QString& table)
{
    if (!panel_->isVisible())
        return;
    static const QStringList constantes = {QStringLiteral("VREL_MAQUETTE_SEMESTRE"), QStringLiteral("VREL_EXAMEN_REPARTITION_ELT"),
                                           QStringLiteral("VREL_MAQUETTE_REPARTITION_UE"), QStringLiteral("VREL_MAQUETTE_REPARTITION_EC")};
    static const QStringList compensations = {QStringLiteral("VREL_MAQUETTE_MENTION"), QStringLiteral("VREL_MAQUETTE_REPARTITION_UE"),
                                              QStringLiteral("VREL_MAQUETTE_COMPENSATION")};
    if (constantes.contains(table))
        descriptif_->rafraichirElements(table);
    if (compensations.contains(table))
        compensation_->rafraichirElements(table);
}
