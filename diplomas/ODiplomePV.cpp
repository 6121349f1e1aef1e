/*
 * Ties the jury minutes window of FenetrePVJury to the diploma jury grid. The overrides fill the
 * placement list from the diploma, give the grid its choice and lock arguments, and pass its steps
 * and questions through. In the other direction, a notification from the grid makes the window
 * close the minutes.
 */
#include "ODiplomePV.h"

#include "ODPVMatrice.h"
#include "Superviseur.h"
#include "foundation/NotificationCenter.h"
#include "ui_ODiplomePV.h"

#include <QComboBox>
#include <QPushButton>

ODiplomePV::ODiplomePV(QObject* parent)
    : FenetrePVJury(parent), ui_(std::make_unique<Ui::ODiplomePV>()), panel_(new QWidget(nullptr, Qt::Window)),
      grille_(std::make_unique<ODPVMatrice>())
{
    ui_->setupUi(panel_);
    installer({panel_, ui_->oconstTParcours, ui_->ouvrirButton, ui_->fermerButton,
               {ui_->etape1Button, ui_->etape2Button, ui_->etape3Button, ui_->etape4Button, ui_->etape5Button, ui_->etape6Button,
                ui_->etape7Button}});
}

ODiplomePV::~ODiplomePV()
{
    // The observer captures this and is registered on the grid, so it is removed before the grid
    // is destroyed; the panel, which has no Qt parent, goes last.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    grille_.reset();
    delete panel_;
}

void ODiplomePV::load()
{
    grille_->load();
    grille_->loadNotifications();
    myKey = myYear = myLevel = 0;
    aOrganisationSemestrielle = true;
    setTVEnabled(true);
    initialiserBoutons();
    initialiserAffichage(true);
}

void ODiplomePV::loadNotifications()
{
    // Registered with grille_ as the sender, so the grid must exist by then; the constructor
    // creates it.
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("byODPVMatriceToODiplomePV"), grille_.get(),
                                                                [this](const foundation::Notification&) { fermerPV(); });
}

void ODiplomePV::preparerChoix(const orm::RecordPtr& diplome)
{
    // Anything but "N", a missing value included, counts as organised in semesters. The flag is
    // set first because remplirParcours chooses the semesters from it.
    aOrganisationSemestrielle = diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipSemestrialisation")).toString()
                                != QLatin1String("N");
    remplirParcours();
}

void ODiplomePV::remplirParcours()
{
    QComboBox* combo = ui_->oconstTParcours;
    combo->clear();
    // The diploma is awarded on the level's last semester; without semesters, on either.
    const QList<int> semestres = aOrganisationSemestrielle ? QList<int>{2 * myLevel} : QList<int>{2 * myLevel, 2 * myLevel - 1};
    // Level 3 asks for semester 6 alone, or for 6 and 5 when the diploma has no semesters.
    const QStringList items = itemsDeParcours(
        placementsDeParcours(myKey, semestres, myYear, {orm::SortOrdering::ascending(QStringLiteral("mparKey"))},
                             {orm::SortOrdering::ascending(QStringLiteral("toVrelMaquetteParcours.mparCode"))}),
        false);
    combo->addItems(items);
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

QString ODiplomePV::sansParcours() const
{
    // Names the level's last semester, so level 2 gives "semestre 4".
    return QStringLiteral("Aucun parcours valide au semestre %1 de ce diplôme : pas de P.V. à ouvrir.").arg(2 * myLevel);
}

void ODiplomePV::initialiserGrille()
{
    // The grid receives its constants before the lock arguments.
    grille_->initialiserConstantes(champ(0).toInt(), champ(2).toInt(), champ(3));
    grille_->setVerrou(argumentsDuVerrou());
}

bool ODiplomePV::etapeDeLaGrille(int numero) { return validerEtapeDe(*grille_, numero); }

void ODiplomePV::nettoyerGrille() { grille_->nettoyerConstantes(); }

bool ODiplomePV::grillePeutEtreAbandonnee()
{
    return grille_->quitterAvecQuestion();
}

QString ODiplomePV::recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                           bool avecBool)
{
    return grille_->recupererMentionDeNote(note, seuil, base, avecBool);
}

int ODiplomePV::construireMention(const QString& mention) { return grille_->construireMention(mention); }
