/*
 * Runs the semester and track selection shared by several results windows. Showing the window
 * reads the diploma's keys, lets the subclass pick a semester, fills the track list for it and
 * hands the first track to the panels. A later change of semester repeats the last two steps, and
 * a change of track only the last. A subclass must call installer() before anything else here,
 * because the controls are null until then.
 */
#include "FenetreSemestreParcours.h"

#include "ControlHelpers.h"
#include "FenetresJury.h"
#include "Superviseur.h"
#include "ui/Matrix.h"
#include "ui/ViewSwapper.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace {
Superviseur* app() { return Superviseur::superviseur(); }
} // namespace

OrganisationDuDiplome organisationDuDiplome(const orm::RecordPtr& diplome)
{
    auto drapeau = [&diplome](const char* cle) {
        const QVariant v = diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.") + QLatin1String(cle)) : QVariant();
        return app() ? app()->recupererChaine(v) : v.toString();
    };
    OrganisationDuDiplome o;
    // The direction of each comparison sets the default: with an empty flag only the test against
    // "N" by inequality is true, so the year is organised by semester, without annual deliberation
    // and not limited to one semester.
    o.deliberationAnnuelle = drapeau("fdipDeliberation") == QLatin1String("N");
    o.organisationSemestrielle = drapeau("fdipSemestrialisation") != QLatin1String("N");
    o.applicationSemestrielle = drapeau("fdipMonoSemestre") == QLatin1String("O");
    return o;
}

// The panel is a top-level widget without a parent, so nothing in Qt deletes it and the destructor
// has to.
FenetreSemestreParcours::FenetreSemestreParcours(QObject* parent) : OFenetre(parent), panel_(new QWidget(nullptr, Qt::Window)) {}

FenetreSemestreParcours::~FenetreSemestreParcours() { delete panel_; }

void FenetreSemestreParcours::installer(const Controles& controles)
{
    c_ = controles;
    semestres_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, c_.semestreBox);
    semestres_->setObjectName(c_.nomSemestres);
    // Both cells start with the same title and tag 0; selectionnerSemestres() gives them their
    // real ones.
    semestres_->addCell(0, 0, QStringLiteral("Semestre"), 0);
    semestres_->addCell(1, 0, QStringLiteral("Semestre"), 0);
    semestres_->selectCellAtRow(0, 0);
    c_.semestreLayout->addWidget(semestres_);
    onglet_ = new ui::TabMatrix(c_.titresOnglets, c_.ongletBox);
    onglet_->setObjectName(c_.nomOnglet);
    c_.ongletLayout->addWidget(onglet_);
    connect(semestres_, &ui::Matrix::action, this, [this] { semestreWillChange(); });
    connect(onglet_, &ui::Matrix::action, this, [this] { loadOngletBox(); });
    connect(c_.parcours, &QComboBox::activated, this, [this] {
        if (comboDelegue_)
            comboBoxSelectionDidChange();
    });
    panel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
}

// A widget deletes its children, so a view still inside the swap view would be destroyed with it
// and again by its panel. Views not currently held there are left alone.
void FenetreSemestreParcours::detacherVues()
{
    for (QWidget* v : vuesDesOnglets())
        if (v && c_.swap->indexOfView(v) >= 0)
            v->setParent(nullptr);
}

void FenetreSemestreParcours::load()
{
    TVSetEnabled_ = true;
    chargerPanneaux();
    comboDelegue_ = true;
    c_.deliberation->clear();
    c_.titre->clear();
    c_.libelle->clear();
    // The first tab is selected before loadOngletBox(), which shows the view of the selected
    // column.
    onglet_->selectCellAtRow(0, 0);
    loadOngletBox();
    myKey = myYear = myLevel = 0;
    mySemestre = myCommun = 0;
    aDeliberationSemestrielle = aApplicationSemestrielle = true;
}

void FenetreSemestreParcours::setTVEnabled(bool on)
{
    TVSetEnabled_ = on;
    semestres_->setEnabled(on);
    c_.parcours->setEnabled(on);
    onglet_->setEnabled(on);
    activerPanneaux(on);
}

void FenetreSemestreParcours::afficher()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    // Nothing happens without a reference diploma, when the window is already on screen, or when
    // the subclass declines. Past this point the order is fixed: the keys feed the semester
    // choice, and the semester feeds the track query.
    if (!diplome || panel_->isVisible() || !peutAfficher())
        return;
    myKey = diplome->valueForKey(QStringLiteral("fspnKey")).toInt();
    myYear = diplome->valueForKey(QStringLiteral("fannKey")).toInt();
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt();
    selectionnerSemestres();
    selectionnerEOD();
    geler();
    setTVEnabled(true);
    montrer();
}

void FenetreSemestreParcours::montrer()
{
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void FenetreSemestreParcours::prendreSemestreChoisi()
{
    QAbstractButton* choisie = semestres_->selectedCell();
    mySemestre = choisie ? ui::Matrix::tag(choisie) : 0;
    c_.titre->setText(choisie ? choisie->text() : QString());
}

void FenetreSemestreParcours::selectionnerEOD()
{
    // The flag is down while the list is rebuilt, so the combo handler does not pass on a
    // half-filled list. With no track the panels receive zero keys and the semester, which
    // replaces the selection they had.
    comboDelegue_ = false;
    myCommun = remplirParcours(c_.parcours, myKey, mySemestre, myYear);
    if (c_.parcours->count() > 0)
        propagerItem(0);
    else
        propagerLaSelection(0, 0, 0, 0, 0, 0, 0, mySemestre);
    comboDelegue_ = true;
}

void FenetreSemestreParcours::propagerItem(int index)
{
    QComboBox* combo = c_.parcours;
    // The chosen entry carries three values, read in order as the track-semester, semester and
    // track keys.
    auto champ = [&](int i) { return ControlHelpers::recupererValeur(i, combo, index).toInt(); };
    propagerLaSelection(myKey, myYear, myLevel, champ(0), champ(1), champ(2), myCommun, mySemestre);
}

void FenetreSemestreParcours::comboBoxSelectionDidChange()
{
    const int index = c_.parcours->currentIndex();
    if (index >= 0)
        propagerItem(index);
}

void FenetreSemestreParcours::semestreWillChange()
{
    if (ControlHelpers::choisirSemestre(semestres_, mySemestre, c_.titre))
        selectionnerEOD();
}

void FenetreSemestreParcours::loadOngletBox()
{
    const int colonne = onglet_->selectedColumn();
    const QList<QWidget*> vues = vuesDesOnglets();
    // A subclass may have fewer views than tabs; the extra tab then changes nothing.
    if (colonne < 0 || colonne >= vues.size())
        return;
    if (colonne < c_.libellesOnglets.size())
        c_.libelle->setText(c_.libellesOnglets[colonne]->text());
    QWidget* vue = vues[colonne];
    if (vue && c_.swap->contentView() != vue)
        c_.swap->setContentView(vue);
}
