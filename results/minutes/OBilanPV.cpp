#include "OBilanPV.h"

#include "FenetreSemestreParcours.h"

#include "ControlHelpers.h"
#include "GrilleJuryAttente.h"
#include "KVADataBusOC.h"
#include "OBPVDetailEc.h"
#include "OBPVDetailExamen.h"
#include "OBPVDetailEtudiant.h"
#include "OBilanConstantes.h"
#include "FenetresJury.h"
#include "Superviseur.h"
#include "foundation/NotificationCenter.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OBilanPV.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : v.toString(); }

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
    return c ? ui::Matrix::tag(c) : 0;
}

} // namespace

OBilanPV::OBilanPV(QObject* parent) : OFenetre(parent), ui_(std::make_unique<Ui::OBilanPV>()), panel_(new QWidget(nullptr, Qt::Window))
{
    ui_->setupUi(panel_);
    semestres_ = colonneDeCellules(ui_->semestreBox, "obpvSemestre", {{QStringLiteral("Semestre"), 0}, {QStringLiteral("Semestre"), 0}});
    ui_->semestreLayout->addWidget(semestres_);
    publics_ = colonneDeCellules(ui_->publicBox, "obpvPublic",
                                 {{QStringLiteral("Promotion entière"), 0}, {QStringLiteral("Promotion restreinte"), 1}});
    ui_->publicLayout->addWidget(publics_);
    presentations_ = colonneDeCellules(ui_->presentationBox, "obpvPresentation",
                                       {{QStringLiteral("En onglets"), 0}, {QStringLiteral("En liste"), 1}});
    ui_->presentationLayout->addWidget(presentations_);
    grille_ = fabriqueGrilleJury() ? fabriqueGrilleJury()() : std::make_unique<GrilleJuryAttente>();
    detailEc_ = std::make_unique<OBPVDetailEc>();
    detailExamen_ = std::make_unique<OBPVDetailExamen>();
    detailEtudiant_ = std::make_unique<OBPVDetailEtudiant>();

    connect(semestres_, &ui::Matrix::action, this, [this] { semestreWillChange(); });
    connect(ui_->ouvrirButton, &QPushButton::clicked, this, &OBilanPV::ouvrirPV);
    connect(ui_->fermerButton, &QPushButton::clicked, this, &OBilanPV::fermerPV);
    for (int n = 1; n <= 7; ++n)
        connect(etapeButton(n), &QPushButton::clicked, this, [this, n] { validerEtape(n); });
    panel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
}

OBilanPV::~OBilanPV()
{
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    delete panel_;
}

QComboBox* OBilanPV::parcours() const { return ui_->obpvTParcours; }
QLineEdit* OBilanPV::deliberation() const { return ui_->obpvTDeliberation; }
QLineEdit* OBilanPV::titre() const { return ui_->obpvTTitre; }
QPushButton* OBilanPV::ouvrirButton() const { return ui_->ouvrirButton; }
QPushButton* OBilanPV::fermerButton() const { return ui_->fermerButton; }

QPushButton* OBilanPV::etapeButton(int numero) const
{
    QPushButton* const boutons[] = {ui_->etape1Button, ui_->etape2Button, ui_->etape3Button, ui_->etape4Button,
                                    ui_->etape5Button, ui_->etape6Button, ui_->etape7Button};
    return numero >= 1 && numero <= 7 ? boutons[numero - 1] : nullptr;
}

void OBilanPV::load()
{
    TVSetEnabled = true;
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
    myKey = myYear = myLevel = 0;
    mySemestre = myMrsemCom = myMparCom = 0;
    aOrganisationSemestrielle = aDeliberationSemestrielle = aApplicationSemestrielle = true;
    initialiserBoutons();
    initialiserAffichage(true);
}

void OBilanPV::loadNotifications()
{
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("byOBPVMatriceToOBilanPV"), nullptr,
                                                                [this](const foundation::Notification&) { fermerPV(); });
}

void OBilanPV::setTVEnabled(bool on)
{
    TVSetEnabled = on;
    semestres_->setEnabled(on);
    ui_->obpvTParcours->setEnabled(on);
}

bool OBilanPV::lePvEstOuvert() const { return panel_->isVisible(); }

void OBilanPV::afficher()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    if (!diplome || panel_->isVisible())
        return;
    myKey = diplome->valueForKey(QStringLiteral("fspnKey")).toInt();
    myYear = diplome->valueForKey(QStringLiteral("fannKey")).toInt();
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt();
    selectionnerSemestres();
    selectionnerEOD();
    initialiserAffichage(true);
    app()->setTVEnabled(false);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void OBilanPV::initialiserAffichage(bool ferme)
{
    ui_->ouvrirButton->setEnabled(ferme);
    ui_->fermerButton->setEnabled(!ferme);
    etapeButton(1)->setEnabled(!ferme);
    for (int n = 2; n <= 7; ++n)
        etapeButton(n)->setEnabled(false);
}

QString OBilanPV::initialiserLeBouton(const QString& numero, const QString& valeur)
{
    return valeur.isEmpty() ? numero : numero + QStringLiteral(" - %1").arg(valeur);
}

void OBilanPV::initialiserBoutons()
{
    publics_->selectCellAtRow(0, 0);
    if (app() && app()->getStringValue(QStringLiteral("VREL_BILAN_PROMOTION_RESTREINTE")) == QLatin1String("OUI"))
        publics_->selectCellAtRow(1, 0);
    for (int n = 1; n <= 7; ++n) {
        const QString valeur = app() ? app()->getStringValue(QStringLiteral("VREL_BOUTON_PV_BILAN_%1").arg(n)) : QString();
        etapeButton(n)->setText(initialiserLeBouton(QString::number(n), valeur));
    }
}

void OBilanPV::selectionnerSemestres()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    const OrganisationDuDiplome organisation = organisationDuDiplome(diplome);
    const bool deliberationAnnuelle = organisation.deliberationAnnuelle;
    aOrganisationSemestrielle = organisation.organisationSemestrielle;
    aDeliberationSemestrielle = !deliberationAnnuelle;
    aApplicationSemestrielle = organisation.applicationSemestrielle;
    ui_->obpvTDeliberation->setText(deliberationAnnuelle ? QStringLiteral("DELIBERATION ANNUELLE") : QStringLiteral("DELIBERATION SEMESTRIELLE"));

    // The minutes follow the deliberation: an annual one opens on the odd semester, which takes
    // the even one with it.
    titrerSemestresJury(semestres_, myLevel, deliberationAnnuelle, aApplicationSemestrielle,
                        diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipMonoPosition")).toInt() : 0);
    QAbstractButton* choisie = semestres_->selectedCell();
    mySemestre = choisie ? ui::Matrix::tag(choisie) : 0;
    ui_->obpvTTitre->setText(choisie ? choisie->text() : QString());
}

void OBilanPV::selectionnerEOD()
{
    myMrsemCom = myMparCom = 0;
    QComboBox* combo = ui_->obpvTParcours;
    combo->clear();
    orm::RecordPtr commun;
    const QStringList items = OBilanConstantes::itemsDeParcours(myKey, mySemestre, myYear, &commun);
    if (commun) {
        myMrsemCom = commun->valueForKey(QStringLiteral("mrsemKey")).toInt();
        myMparCom = commun->valueForKey(QStringLiteral("mparKey")).toInt();
    }
    combo->addItems(items);
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void OBilanPV::semestreWillChange()
{
    if (ControlHelpers::choisirSemestre(semestres_, mySemestre, ui_->obpvTTitre))
        selectionnerEOD();
}

bool OBilanPV::executerProcedureInsBilanLock()
{
    const QString mrsem = ControlHelpers::recupererValeur(0, ui_->obpvTParcours, ui_->obpvTParcours->currentIndex());
    KVADataBusOC* bus = app()->superDataBus();
    QVariantMap arguments{{QStringLiteral("dlogkey"), app()->agent()},
                          {QStringLiteral("fspnkey"), myKey},
                          {QStringLiteral("mrsemkey"), mrsem},
                          {QStringLiteral("blokclient"), app()->userName()},
                          {QStringLiteral("fannkey"), myYear},
                          {QStringLiteral("bloksession"), app()->jetonSession()}};
    // A lock left by a program that stopped, or one of ours: taken over when the user says so.
    const QStringList reprise = bus->executeSQLFunction(QStringLiteral("F_Lmd_Reprise_Block"),
                                                        {{QStringLiteral("dlogkey"), app()->agent()},
                                                         {QStringLiteral("fspnkey"), myKey},
                                                         {QStringLiteral("mrsemkey"), mrsem},
                                                         {QStringLiteral("fannkey"), myYear},
                                                         {QStringLiteral("bloksession"), app()->jetonSession()}})
                                        .value(0)
                                        .value(QStringLiteral("Attribute0"))
                                        .toString()
                                        .split(QLatin1Char('$'));
    if (reprise.size() >= 2 && !reprise[0].isEmpty()) {
        if (ui::Alert::run(QStringLiteral("ATTENTION"),
                           QStringLiteral("Le P.V. est reste ouvert par %1 depuis le %2.\nVoulez-vous le reprendre ?").arg(reprise[0], reprise[1]),
                           QStringLiteral("NON"), QStringLiteral("OUI"))
            != ui::AlertAnswer::Alternate)
            return false;
        arguments.insert(QStringLiteral("blokreprise"), 1);
        arguments.insert(QStringLiteral("dmouapp"), app()->parameters().value(QStringLiteral("APP_ALIAS")));
    }
    const bool ok = bus->executerProcedure(QStringLiteral("pLmdInsBlock"), arguments);
    if (ok) {
        verrou_ = true;
        mrsemVerrou_ = mrsem;
    }
    return ok;
}

bool OBilanPV::executerProcedureDelBilanLock()
{
    // The lock released is the one taken, whatever the track shown now.
    const bool ok = app()->superDataBus()->executerProcedure(
        QStringLiteral("pLmdDelBlock"), {{QStringLiteral("fspnkey"), myKey},
                                         {QStringLiteral("mrsemkey"), mrsemVerrou_},
                                         {QStringLiteral("fannkey"), myYear},
                                         {QStringLiteral("bloksession"), app()->jetonSession()}});
    if (ok) {
        verrou_ = false;
        mrsemVerrou_.clear();
    }
    return ok;
}

void OBilanPV::ouvrirPV()
{
    // Opening again from the loaded minutes closes them first, once the grid let go of its
    // changes.
    if (verrou_) {
        if (!grille_->peutEtreAbandonnee())
            return;
        if (!libererPV())
            return;
        app()->mettreAJourLesAutresModules(QStringLiteral("VREL_INSCRIPTION_ETUDIANT"));
        setTVEnabled(true);
    }
    if (!app()->aDroitPourAction(QStringLiteral("ddipBilan"))) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        initialiserAffichage(true);
        return;
    }
    if (ui_->obpvTParcours->currentIndex() < 0) {
        // The list selects its first track: none selected is none listed.
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."),
                       QStringLiteral("Aucun parcours valide au semestre %1 de ce diplôme : pas de P.V. à ouvrir.").arg(mySemestre),
                       QStringLiteral("OK"));
        initialiserAffichage(true);
        return;
    }
    if (ui_->obpvTParcours->currentIndex() < 0 || !executerProcedureInsBilanLock()) {
        initialiserAffichage(true);
        return;
    }
    setTVEnabled(false);
    initialiserAffichage(false);
    QComboBox* combo = ui_->obpvTParcours;
    auto champ = [&](int i) { return ControlHelpers::recupererValeur(i, combo, combo->currentIndex()); };
    ConstantesJury c;
    c.semestre = mySemestre;
    c.msemKey = champ(1).toInt();
    c.mrsemCom = myMrsemCom;
    c.mparCom = myMparCom;
    c.mrsemKey = champ(0).toInt();
    c.mparKey = champ(2).toInt();
    c.libelle = champ(3);
    c.estSemestriel = aDeliberationSemestrielle;
    c.estMonoSemestre = aApplicationSemestrielle;
    c.publicTag = tagChoisi(publics_);
    c.presentationTag = tagChoisi(presentations_);
    grille_->initialiserConstantes(c);
    validerEtape0();
}

bool OBilanPV::validerEtape0()
{
    if (grille_->validerEtape0()) {
        etapeButton(1)->setEnabled(true);
        return true;
    }
    // Minutes that cannot load hold no lock.
    fermerPV();
    return false;
}

void OBilanPV::validerEtape(int numero)
{
    switch (numero) {
    case 1: grille_->validerEtape1(); break;
    case 2: grille_->validerEtape2(); break;
    case 3: grille_->validerEtape3(); break;
    case 4: grille_->validerEtape4(); break;
    case 5: grille_->validerEtape5(); break;
    case 6: grille_->validerEtape6(); break;
    case 7: grille_->validerEtape7(); break;
    default: return;
    }
    etapeButton(numero)->setEnabled(false);
    if (numero < 7) {
        etapeButton(numero + 1)->setEnabled(true);
    } else {
        ui_->ouvrirButton->setEnabled(true);
        ui_->fermerButton->setEnabled(false);
    }
}

bool OBilanPV::libererPV()
{
    grille_->nettoyerConstantes();
    return !verrou_ || executerProcedureDelBilanLock();
}

void OBilanPV::fermerPV()
{
    if (!libererPV()) {
        // The lock is still held: "close" stays to try again, and nothing else.
        ui_->ouvrirButton->setEnabled(false);
        ui_->fermerButton->setEnabled(true);
        for (int n = 1; n <= 7; ++n)
            etapeButton(n)->setEnabled(false);
        return;
    }
    initialiserAffichage(true);
    setTVEnabled(true);
    app()->mettreAJourLesAutresModules(QStringLiteral("VREL_INSCRIPTION_ETUDIANT"));
}

bool OBilanPV::windowShouldClose()
{
    if (!TVSetEnabled || verrou_)
        return false;
    if (app())
        app()->setTVEnabled(true);
    return true;
}

QString OBilanPV::recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                         bool compense)
{
    return grille_->recupererMentionDeNote(note, seuil, base, compense);
}

int OBilanPV::construireMention(const QString& code) { return grille_->construireMention(code); }

QVariantList OBilanPV::recupererComptagePourEc(int ligne, int colonne) { return grille_->recupererComptagePourEc(ligne, colonne); }
