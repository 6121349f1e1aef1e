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

OBilanReleves::OBilanReleves(QObject* parent)
    : OFenetre(parent), ui_(std::make_unique<Ui::OBilanReleves>()), panel_(new QWidget(nullptr, Qt::Window))
{
    ui_->setupUi(panel_);
    semestres_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->orelSemestreBox);
    semestres_->setObjectName(QStringLiteral("orelSemestre"));
    semestres_->addCell(0, 0, QStringLiteral("Semestre"), 0);
    semestres_->addCell(1, 0, QStringLiteral("Semestre"), 0);
    semestres_->selectCellAtRow(0, 0);
    ui_->semestreLayout->addWidget(semestres_);
    onglet_ = new ui::TabMatrix({QStringLiteral("Edition"), QStringLiteral("Lignes complémentaires")}, ui_->orelOngletBox);
    onglet_->setObjectName(QStringLiteral("orelOnglet"));
    ui_->ongletBoxLayout->addWidget(onglet_);
    edition_ = std::make_unique<OBReleveEdition>();
    autre_ = std::make_unique<OBReleveAutre>();
    // While its grid is open the choice of semester, track and tab stays as it is.
    autre_->setControlesDeLaFenetre(semestres_, ui_->orelTParcours, onglet_);
    connect(semestres_, &ui::Matrix::action, this, [this] { semestreWillChange(); });
    connect(onglet_, &ui::Matrix::action, this, [this] { loadOngletBox(); });
    connect(ui_->orelTParcours, &QComboBox::activated, this, [this] {
        if (comboDelegue_)
            comboBoxSelectionDidChange();
    });
    panel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
    gel_ = new PanneauGelant(panel_, this);
}

OBilanReleves::~OBilanReleves()
{
    // The tabs' views live in the swap view; they go with their controllers.
    ui::ViewSwapper* swap = ui_->orelSwapView;
    for (QWidget* v : {edition_->view(), autre_->view()})
        if (v && swap->indexOfView(v) >= 0)
            v->setParent(nullptr);
    edition_.reset();
    autre_.reset();
    delete panel_;
}

QComboBox* OBilanReleves::parcours() const { return ui_->orelTParcours; }
QLineEdit* OBilanReleves::deliberation() const { return ui_->orelTDeliberation; }
QLineEdit* OBilanReleves::titre() const { return ui_->orelTTitre; }
QLabel* OBilanReleves::libelle() const { return ui_->orelTLabel; }
ui::ViewSwapper* OBilanReleves::swapView() const { return ui_->orelSwapView; }

void OBilanReleves::load()
{
    TVSetEnabled_ = true;
    edition_->load();
    edition_->loadNotifications();
    autre_->load();
    autre_->loadNotifications();
    comboDelegue_ = true;
    ui_->orelTDeliberation->clear();
    ui_->orelTTitre->clear();
    ui_->orelTLabel->clear();
    onglet_->selectCellAtRow(0, 0);
    loadOngletBox();
    myKey = myYear = myLevel = 0;
    mySemestre = myCommun = 0;
    aDeliberationSemestrielle = aApplicationSemestrielle = true;
}

void OBilanReleves::loadNotifications() {}

void OBilanReleves::setTVEnabled(bool on)
{
    TVSetEnabled_ = on;
    semestres_->setEnabled(on);
    ui_->orelTParcours->setEnabled(on);
    onglet_->setEnabled(on);
    edition_->setTVEnabled(on);
    autre_->setTVEnabled(on);
}

void OBilanReleves::afficher()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    if (!diplome || panel_->isVisible() || !gel_->peutAfficher())
        return;
    myKey = diplome->valueForKey(QStringLiteral("fspnKey")).toInt();
    myYear = diplome->valueForKey(QStringLiteral("fannKey")).toInt();
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt();
    selectionnerSemestres();
    selectionnerEOD();
    setTVEnabled(true);
    // The diploma year cannot change under the window: the application is off until it closes.
    gel_->afficher();
}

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
    QAbstractButton* choisie = semestres_->selectedCell();
    mySemestre = choisie ? ui::Matrix::tag(choisie) : 0;
    ui_->orelTTitre->setText(choisie ? choisie->text() : QString());
}

void OBilanReleves::selectionnerEOD()
{
    comboDelegue_ = false;
    myCommun = remplirParcours(ui_->orelTParcours, myKey, mySemestre, myYear);
    if (ui_->orelTParcours->count() > 0)
        propagerItem(0);
    else
        propagerLaSelection(0, 0, 0, 0, 0, 0, 0, mySemestre);
    comboDelegue_ = true;
}

void OBilanReleves::propagerItem(int index)
{
    QComboBox* combo = ui_->orelTParcours;
    auto champ = [&](int i) { return ControlHelpers::recupererValeur(i, combo, index).toInt(); };
    propagerLaSelection(myKey, myYear, myLevel, champ(0), champ(1), champ(2), myCommun, mySemestre);
}

void OBilanReleves::propagerLaSelection(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun, int semestre)
{
    edition_->selectionnerEOD(fspnKey, fannKey, niveau, mrsemKey, msemKey, mparKey, commun, semestre, aDeliberationSemestrielle,
                              aApplicationSemestrielle);
    autre_->selectionnerEOD(fspnKey, fannKey, niveau, mrsemKey, msemKey, mparKey, commun, semestre, aDeliberationSemestrielle,
                            aApplicationSemestrielle);
}

void OBilanReleves::comboBoxSelectionDidChange()
{
    const int index = ui_->orelTParcours->currentIndex();
    if (index >= 0)
        propagerItem(index);
}

void OBilanReleves::semestreWillChange()
{
    if (ControlHelpers::choisirSemestre(semestres_, mySemestre, ui_->orelTTitre))
        selectionnerEOD();
}

void OBilanReleves::loadOngletBox()
{
    ui::ViewSwapper* swap = ui_->orelSwapView;
    QWidget* vue = nullptr;
    switch (onglet_->selectedColumn()) {
    case 0:
        vue = edition_->view();
        ui_->orelTLabel->setText(ui_->orelTLabel1->text());
        break;
    case 1:
        vue = autre_->view();
        ui_->orelTLabel->setText(ui_->orelTLabel2->text());
        break;
    default: break;
    }
    if (vue && swap->contentView() != vue)
        swap->setContentView(vue);
}

void OBilanReleves::rafraichirElements(const QString& table)
{
    if (panel_->isVisible() && table == QLatin1String("VREL_MAQUETTE_DIVERS"))
        autre_->rafraichirElements(table);
}
