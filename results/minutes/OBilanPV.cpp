/*
 * Drives the window from which a jury's minutes are opened: the user picks semester, path, public
 * and presentation, and these choices are handed to the grid as one set of constants. The window
 * owns the grid and the three detail controllers and links them when it loads. FenetrePVJury
 * receives the buttons, and the overrides here supply what is particular to this window, mostly by
 * forwarding to the grid. A choice of diploma must settle the semester before the paths, because
 * the path list is looked up with it.
 */
#include "OBilanPV.h"

#include "FenetreSemestreParcours.h"

#include "ControlHelpers.h"
#include "GrilleJuryAttente.h"
#include "OBPVDetailEc.h"
#include "OBPVDetailExamen.h"
#include "OBPVDetailEtudiant.h"
#include "OBilanConstantes.h"
#include "FenetresJury.h"
#include "GrilleJuryBase.h"
#include "Superviseur.h"
#include "foundation/NotificationCenter.h"
#include "ui/Matrix.h"
#include "ui_OBilanPV.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

// Builds a column of radio buttons, one row per pair of title and tag, with the first one
// selected. The parent widget owns it.
ui::Matrix* colonneDeCellules(QWidget* parent, const char* nom, const QList<QPair<QString, int>>& cellules)
{
    auto* m = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, parent);
    m->setObjectName(QLatin1String(nom));
    for (int i = 0; i < cellules.size(); ++i)
        m->addCell(i, 0, cellules[i].first, cellules[i].second);
    m->selectCellAtRow(0, 0);
    return m;
}

int tagChoisi(const ui::Matrix* m)
{
    QAbstractButton* c = m->selectedCell();
    // With nothing selected the answer is 0, the tag of the first choice in both the public and
    // the presentation columns.
    return c ? ui::Matrix::tag(c) : 0;
}

} // namespace

OBilanPV::OBilanPV(QObject* parent) : FenetrePVJury(parent), ui_(std::make_unique<Ui::OBilanPV>()), panel_(new QWidget(nullptr, Qt::Window))
{
    ui_->setupUi(panel_);
    // Both cells start with the same title and tag 0. selectionnerSemestres has them titled before
    // it reads the selected tag into mySemestre.
    semestres_ = colonneDeCellules(ui_->semestreBox, "obpvSemestre", {{QStringLiteral("Semestre"), 0}, {QStringLiteral("Semestre"), 0}});
    ui_->semestreLayout->addWidget(semestres_);
    publics_ = colonneDeCellules(ui_->publicBox, "obpvPublic",
                                 {{QStringLiteral("Promotion entière"), 0}, {QStringLiteral("Promotion restreinte"), 1}});
    ui_->publicLayout->addWidget(publics_);
    presentations_ = colonneDeCellules(ui_->presentationBox, "obpvPresentation",
                                       {{QStringLiteral("En onglets"), 0}, {QStringLiteral("En liste"), 1}});
    ui_->presentationLayout->addWidget(presentations_);
    // The first call fetches the factory and the second builds the grid. Without a registered
    // factory a GrilleJuryAttente takes its place, so grille_ can be used without a null test.
    grille_ = fabriqueGrilleJury() ? fabriqueGrilleJury()() : std::make_unique<GrilleJuryAttente>();
    detailEc_ = std::make_unique<OBPVDetailEc>();
    detailExamen_ = std::make_unique<OBPVDetailExamen>();
    detailEtudiant_ = std::make_unique<OBPVDetailEtudiant>();

    connect(semestres_, &ui::Matrix::action, this, [this] { semestreWillChange(); });
    installer({panel_, ui_->obpvTParcours, ui_->ouvrirButton, ui_->fermerButton,
               {ui_->etape1Button, ui_->etape2Button, ui_->etape3Button, ui_->etape4Button, ui_->etape5Button, ui_->etape6Button,
                ui_->etape7Button}});
}

OBilanPV::~OBilanPV()
{
    // The handler registered in loadNotifications captures this and must be withdrawn first. The
    // panel has no parent, so it is deleted by hand.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    delete panel_;
}

QLineEdit* OBilanPV::deliberation() const { return ui_->obpvTDeliberation; }
QLineEdit* OBilanPV::titre() const { return ui_->obpvTTitre; }

void OBilanPV::load()
{
    setTVEnabled(true);
    // The grid is loaded before the student detail is given its two swap views, since that detail
    // displays itself inside them.
    grille_->load();
    grille_->loadNotifications();
    detailEc_->load();
    detailEc_->loadNotifications();
    // The jury's own marks sheet, opened from the element detail.
    detailExamen_->load();
    detailExamen_->loadNotifications();
    detailExamen_->loadNotificationsBilan();
    detailEtudiant_->load();
    detailEtudiant_->loadNotifications();
    detailEtudiant_->initialiserSwapViewGauche(grille_->swapViewGauche());
    detailEtudiant_->initialiserSwapViewDroite(grille_->swapViewDroite());
    ui_->obpvTTitre->clear();
    // No diploma is chosen yet: the keys return to 0 and the organisation flags to semester-based
    // until selectionnerSemestres reads the real ones.
    myKey = myYear = myLevel = 0;
    mySemestre = myMrsemCom = myMparCom = 0;
    aOrganisationSemestrielle = aDeliberationSemestrielle = aApplicationSemestrielle = true;
    initialiserBoutons();
    initialiserAffichage(true);
}

void OBilanPV::loadNotifications()
{
    // The grid's own closing message closes the minutes as well, whatever the message carries.
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("byOBPVMatriceToOBilanPV"), nullptr,
                                                                [this](const foundation::Notification&) { fermerPV(); });
}

void OBilanPV::activerChoix(bool on) { semestres_->setEnabled(on); }

void OBilanPV::preparerChoix(const orm::RecordPtr&)
{
    // This order matters: selectionnerEOD searches with the mySemestre that selectionnerSemestres
    // has just set.
    selectionnerSemestres();
    selectionnerEOD();
}

void OBilanPV::initialiserBoutons()
{
    // Starts from the whole promotion, so the restricted one is selected only when the setting is
    // exactly OUI.
    publics_->selectCellAtRow(0, 0);
    if (app() && app()->getStringValue(QStringLiteral("VREL_BILAN_PROMOTION_RESTREINTE")) == QLatin1String("OUI"))
        publics_->selectCellAtRow(1, 0);
    FenetrePVJury::initialiserBoutons();
}

void OBilanPV::selectionnerSemestres()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    const OrganisationDuDiplome organisation = organisationDuDiplome(diplome);
    const bool deliberationAnnuelle = organisation.deliberationAnnuelle;
    aOrganisationSemestrielle = organisation.organisationSemestrielle;
    // The deliberation is either annual or by semester, so one flag is the negation of the other.
    // The organisation and application flags are read separately and may differ from it.
    aDeliberationSemestrielle = !deliberationAnnuelle;
    aApplicationSemestrielle = organisation.applicationSemestrielle;
    ui_->obpvTDeliberation->setText(deliberationAnnuelle ? QStringLiteral("DELIBERATION ANNUELLE") : QStringLiteral("DELIBERATION SEMESTRIELLE"));

    // The minutes follow the deliberation: an annual one opens on the odd semester, which takes
    // the even one with it.
    titrerSemestresJury(semestres_, myLevel, deliberationAnnuelle, aApplicationSemestrielle,
                        diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipMonoPosition")).toInt() : 0);
    // Read after the titling, which prepares the cells. With none selected the semester is 0 and
    // the title is empty.
    QAbstractButton* choisie = semestres_->selectedCell();
    mySemestre = choisie ? ui::Matrix::tag(choisie) : 0;
    ui_->obpvTTitre->setText(choisie ? choisie->text() : QString());
}

void OBilanPV::selectionnerEOD()
{
    // Cleared before the search, so a semester without a common path does not keep the keys of the
    // one shown before.
    myMrsemCom = myMparCom = 0;
    QComboBox* combo = ui_->obpvTParcours;
    combo->clear();
    orm::RecordPtr commun;
    // Returns the lines of the path list and also fills commun when the semester has a common
    // path; its two keys are later passed to the grid beside those of the chosen path.
    const QStringList items = OBilanConstantes::itemsDeParcours(myKey, mySemestre, myYear, &commun);
    if (commun) {
        myMrsemCom = commun->valueForKey(QStringLiteral("mrsemKey")).toInt();
        myMparCom = commun->valueForKey(QStringLiteral("mparKey")).toInt();
    }
    combo->addItems(items);
    // An empty list leaves the box with no selection instead of a line that does not exist.
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void OBilanPV::semestreWillChange()
{
    // The paths belong to a semester, so their list is rebuilt only when choisirSemestre reports a
    // change to act on.
    if (ControlHelpers::choisirSemestre(semestres_, mySemestre, ui_->obpvTTitre))
        selectionnerEOD();
}

QString OBilanPV::sansParcours() const
{
    return QStringLiteral("Aucun parcours valide au semestre %1 de ce diplôme : pas de P.V. à ouvrir.").arg(mySemestre);
}

// Copies the choices into one structure at the moment of opening. The grid does not see later
// changes in the window until this runs again.
void OBilanPV::initialiserGrille()
{
    ConstantesJury c;
    c.semestre = mySemestre;
    // The fields of the chosen path are not in the order of the structure: 0 is mrsemKey, 1
    // msemKey, 2 mparKey and 3 the label. The first three are read as numbers, and text that is
    // not a number gives 0.
    c.msemKey = champ(1).toInt();
    c.mrsemCom = myMrsemCom;
    c.mparCom = myMparCom;
    c.mrsemKey = champ(0).toInt();
    c.mparKey = champ(2).toInt();
    c.libelle = champ(3);
    c.estSemestriel = aDeliberationSemestrielle;
    // The grid's single-semester flag is fed from the semester application of the diploma, not
    // from its deliberation.
    c.estMonoSemestre = aApplicationSemestrielle;
    c.publicTag = tagChoisi(publics_);
    c.presentationTag = tagChoisi(presentations_);
    // The lock goes along with the constants, so the grid can name it in what it saves.
    c.verrou = argumentsDuVerrou();
    grille_->initialiserConstantes(c);
}

bool OBilanPV::etapeDeLaGrille(int numero) { return validerEtapeDe(*grille_, numero); }

void OBilanPV::nettoyerGrille() { grille_->nettoyerConstantes(); }

// Mentions and counts are left to the grid, so the window keeps no rule of its own that could
// drift from what the grid shows.
QString OBilanPV::recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                         bool compense)
{
    return grille_->recupererMentionDeNote(note, seuil, base, compense);
}

int OBilanPV::construireMention(const QString& code) { return grille_->construireMention(code); }

QVariantList OBilanPV::recupererComptagePourEc(int ligne, int colonne) { return grille_->recupererComptagePourEc(ligne, colonne); }
