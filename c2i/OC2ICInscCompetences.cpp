/*
 * Shows one of four competence grids, parts 1 to 3 or the final level, for the certificate given
 * to selectionnerEOD. Construction makes only the widgets; load() then creates the sub-views and
 * puts their grids in the stack. selectionnerEOD reads the certificate's settings, works out which
 * buttons are usable and empties the grids; a level button then goes through loadOngletBox, which
 * fills its grid. myEntete, myAction and mySemestre carry the choice between these calls, and the
 * validate, export and import buttons act on the grid myAction points to.
 */
#include "OC2ICInscCompetences.h"

#include "OC2IICMatrice.h"
#include "ReglagesC2I.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Indexed by level minus one: level 1 reads "Partie 1", level 4 reads "Niveau final".
const QStringList kTitres{QStringLiteral("Partie 1"), QStringLiteral("Partie 2"), QStringLiteral("Partie 3"), QStringLiteral("Niveau final")};

void colorer(QWidget* w, int niveau)
{
    // Without autofill a plain label would not paint its Window colour. palette() returns a
    // constant reference, so a copy is changed and set back.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, OC2IICMatrice::couleurNiveau(niveau));
    w->setPalette(p);
}

} // namespace

OC2IICPartie::OC2IICPartie(int niveau, QObject* parent) : QObject(parent), niveau_(niveau) {}
// Defaulted here and not in the header because the unique_ptr can delete an OC2IICMatrice only
// where that type is complete.
OC2IICPartie::~OC2IICPartie() = default;

// Creates the grid, so it must run before view(), setTVEnabled(), selectionnerEOD() and valider(),
// which use matrice_ without testing it.
void OC2IICPartie::load()
{
    myEntete = 0;
    myParite = 1;
    matrice_ = std::make_unique<OC2IICMatrice>();
    matrice_->load();
    matrice_->loadNotifications();
    matrice_->nettoyerConstantes();
}

QWidget* OC2IICPartie::view() const { return matrice_->view(); }

void OC2IICPartie::setTVEnabled(bool on) { matrice_->setTVEnabled(on); }

void OC2IICPartie::selectionnerEOD(const QString& code, int cle, int parite)
{
    myEntete = cle;
    // The final level ignores the semester: given parity 0, level 4 still stores 1, while level 2
    // stores 0.
    myParite = niveau_ == 4 ? 1 : parite;
    Superviseur* s = Superviseur::superviseur();
    const int annee = s ? s->anneeReference().toInt() : 0;
    // chargerMatrices takes no arguments, so the certificate, year, level and parity are set in
    // the grid first. The year is 0 when there is no Superviseur.
    matrice_->initialiserConstantes(code, cle, annee, niveau_, myParite);
    matrice_->chargerMatrices();
}

void OC2IICPartie::valider() { matrice_->valider(); }

// The view is made with the tab: the certificate window places it before loading its tabs.
OC2ICInscCompetences::OC2ICInscCompetences(QObject* parent) : OC2IOnglet(parent)
{
    construireVue();
}
// The QPointer is null if a parent widget has already destroyed the view, and the delete then does
// nothing. The grids' views belong to the stack since load(), so they go with it, before parties_
// is destroyed.
OC2ICInscCompetences::~OC2ICInscCompetences() { delete oconstView_; }

Superviseur* OC2ICInscCompetences::app() const { return Superviseur::superviseur(); }

void OC2ICInscCompetences::construireVue()
{
    oconstView_ = new QWidget;
    auto* tout = new QVBoxLayout(oconstView_);
    auto* niveaux = new QHBoxLayout;
    for (int tag = 1; tag <= 4; ++tag) {
        go_[tag - 1] = new QPushButton(kTitres[tag - 1]);
        colorer(go_[tag - 1], tag);
        niveaux->addWidget(go_[tag - 1]);
        // tag is captured by value, so each button keeps its own level once the loop has moved on.
        connect(go_[tag - 1], &QPushButton::clicked, this, [this, tag] { loadOngletBox(tag); });
    }
    impair_ = new QRadioButton(QStringLiteral("Semestre impair"));
    pair_ = new QRadioButton(QStringLiteral("Semestre pair"));
    // Checked before the connection below exists, so this first choice does not call
    // semestreWillChange.
    impair_->setChecked(true);
    niveaux->addWidget(impair_);
    niveaux->addWidget(pair_);
    // One connection serves both buttons. As siblings they exclude each other, so choosing the
    // even semester unchecks impair_ and sends 0, and choosing the odd one sends 1.
    connect(impair_, &QRadioButton::toggled, this, [this](bool on) { semestreWillChange(on ? 1 : 0); });
    tout->addLayout(niveaux);
    oconstTTitre_ = new QLabel;
    oconstTCombien_ = new QLabel;
    tout->addWidget(oconstTTitre_);
    oconstSwapView_ = new QStackedWidget;
    tout->addWidget(oconstSwapView_, 1);
    auto* boutons = new QHBoxLayout;
    validerButton = new QPushButton(QStringLiteral("Valider"));
    exporterButton = new QPushButton(QStringLiteral("Exporter"));
    importerButton = new QPushButton(QStringLiteral("Importer"));
    imprimerButton = new QPushButton(QStringLiteral("Imprimer"));
    impQcmButton = new QPushButton(QStringLiteral("Fichier QCM"));
    impDataButton = new QPushButton(QStringLiteral("Fichier intermediaire"));
    for (QPushButton* b : {validerButton, exporterButton, importerButton, imprimerButton, impQcmButton, impDataButton})
        boutons->addWidget(b);
    boutons->addWidget(oconstTCombien_);
    tout->addLayout(boutons);
    connect(validerButton, &QPushButton::clicked, this, [this] { valider(); });
    connect(exporterButton, &QPushButton::clicked, this, [this] {
        if (OC2IICMatrice* m = matriceCourante())
            m->exporter();
    });
    connect(importerButton, &QPushButton::clicked, this, [this] {
        if (OC2IICMatrice* m = matriceCourante())
            m->importer();
    });
    connect(impQcmButton, &QPushButton::clicked, this, [this] {
        if (OC2IICMatrice* m = matriceCourante(); m && myAction == 4)
            m->importerFichierQcm();
    });
    connect(impDataButton, &QPushButton::clicked, this, [this] {
        if (OC2IICMatrice* m = matriceCourante(); m && myAction == 4)
            m->importerFichierIntermediaire();
    });
}

void OC2ICInscCompetences::load()
{
    // Each sub-view must be loaded before its view() is asked for, and the views enter the stack
    // in level order because loadOngletBox shows index tag - 1.
    parties_[0] = std::make_unique<OC2IICPartie1>();
    parties_[1] = std::make_unique<OC2IICPartie2>();
    parties_[2] = std::make_unique<OC2IICPartie3>();
    parties_[3] = std::make_unique<OC2IICPartieFinale>();
    for (auto& p : parties_)
        p->load();
    for (auto& p : parties_)
        p->loadNotifications();
    for (auto& p : parties_)
        oconstSwapView_->addWidget(p->view());
    myAction = 1;
    mySemestre = impair_->isChecked() ? 1 : 0;
    oconstSwapView_->setCurrentIndex(0);
    colorer(oconstTTitre_, 1);
    oconstTTitre_->setText(kTitres[0]);
    colorer(oconstTCombien_, 1);
    // Comes last because it empties the grids that the load() calls above created. Key 0 means no
    // certificate, so the level, semester and action buttons end up off.
    selectionnerEOD(0);
}

// A competence grid prints nothing. The result files of the test platform are the final level's;
// like the other buttons they wait while a grid is open.
void OC2ICInscCompetences::appliquerBoutons()
{
    const bool competences = actif_ && myEntete != 0 && myType == 1 && myNiveau > 0;
    validerButton->setEnabled(competences);
    exporterButton->setEnabled(competences);
    importerButton->setEnabled(competences);
    imprimerButton->setEnabled(false);
    impQcmButton->setEnabled(competences && myAction == 4);
    impDataButton->setEnabled(competences && myAction == 4);
}

// Returns null when no certificate is chosen or load() has not run; the export and import buttons
// then do nothing.
OC2IICMatrice* OC2ICInscCompetences::matriceCourante() const
{
    if (myEntete == 0 || myAction < 1 || myAction > 4 || !parties_[myAction - 1])
        return nullptr;
    return parties_[myAction - 1]->toOC2IICMatrice();
}

void OC2ICInscCompetences::setTVEnabled(bool on)
{
    // Kept so that selectionnerEOD can apply the same state again to the next certificate.
    actif_ = on;
    const bool competences = myEntete != 0 && myType == 1 && myNiveau > 0;
    // The final level is open to any certificate by competences, the parts only up to myNiveau:
    // with 2 levels, buttons 1, 2 and 4 work and 3 stays off.
    for (int tag = 1; tag <= 4; ++tag)
        go_[tag - 1]->setEnabled(on && competences && (tag == 4 || tag <= myNiveau));
    // Without a certificate by competences there is no part to choose a semester for.
    impair_->setEnabled(on && competences);
    pair_->setEnabled(on && competences);
    appliquerBoutons();
}

void OC2ICInscCompetences::selectionnerEOD(const QVariant& c2ieKey)
{
    myEntete = foundation::isEmptyValue(c2ieKey) ? 0 : c2ieKey.toInt();
    // Reset before the lookup, so a certificate without settings does not keep the previous one's
    // values; level 0 and type 0 turn the buttons off.
    myNiveau = 0;
    myType = 0;
    myCertificat.clear();
    if (const orm::RecordPtr r = c2i::reglagesDeLAnnee(myEntete)) {
        myNiveau = r->valueForKey(QStringLiteral("c2icNbNiveau")).toInt();
        myType = r->valueForKey(QStringLiteral("c2icType")).toInt();
        myCertificat = r->valueForKeyPath(QStringLiteral("toVrelC2IEntete.c2ieCode")).toString();
    }
    // Must follow the reading of the settings, since it derives the buttons from myNiveau and
    // myType.
    setTVEnabled(actif_);
    // Every certificate choice empties the four grids.
    for (auto& p : parties_) {
        if (!p)
            continue;
        p->toOC2IICMatrice()->initialiserConstantes(QString(), 0, 0, p->niveau(), 1);
        p->toOC2IICMatrice()->validerEtape0();
        p->toOC2IICMatrice()->validerEtape1();
    }
    oconstTCombien_->clear();
}

// A change of settings runs the whole certificate choice again, which leaves the grids empty until
// a level button is pressed. A change of the competences only reloads the level shown, by pressing
// its button.
void OC2ICInscCompetences::rafraichirElements(const QString& table)
{
    if (table == QLatin1String("VREL_C2I_CONSTANTES"))
        selectionnerEOD(myEntete);
    else if ((table == QLatin1String("VREL_INSCRIPTION_CCOMPETENCE") || table == QLatin1String("VREL_INSCRIPTION_CCOMPETENCE_X")) && go_[myAction - 1]->isEnabled())
        go_[myAction - 1]->click();
}

// Stops at the first grid whose quitter() refuses; the grids after it are not asked.
bool OC2ICInscCompetences::fermerFenetre()
{
    for (auto& p : parties_)
        if (p && !p->toOC2IICMatrice()->quitter())
            return false;
    return true;
}

void OC2ICInscCompetences::loadOngletBox(int tag)
{
    if (tag < 1 || tag > 4)
        return;
    // Title, colours and buttons follow the level even when the test below returns early, which
    // leaves the grid as it was.
    myAction = tag;
    oconstSwapView_->setCurrentIndex(tag - 1);
    colorer(oconstTTitre_, tag);
    oconstTTitre_->setText(kTitres[tag - 1]);
    colorer(oconstTCombien_, tag);
    impair_->setEnabled(actif_ && tag != 4);
    pair_->setEnabled(actif_ && tag != 4);
    appliquerBoutons();
    if (myEntete == 0 || myType != 1 || !parties_[tag - 1])
        return;
    parties_[tag - 1]->selectionnerEOD(myCertificat, myEntete, mySemestre);
    // Read after selectionnerEOD, so that it counts the lines just loaded.
    oconstTCombien_->setText(QString::number(parties_[tag - 1]->toOC2IICMatrice()->grilleCourante().lignes.size()));
}

void OC2ICInscCompetences::semestreWillChange(int parite)
{
    if (parite == mySemestre)
        return;
    // Stored before the click, because loadOngletBox reads mySemestre to load the part.
    mySemestre = parite;
    if (myAction >= 1 && myAction <= 3 && go_[myAction - 1]->isEnabled())
        go_[myAction - 1]->click();
}

// Says so when no certificate is chosen; otherwise only the grid on screen is validated, not the
// other three.
void OC2ICInscCompetences::valider()
{
    if (myEntete == 0) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas de Certificat de selectionne !"), QStringLiteral("OK"));
        return;
    }
    if (parties_[myAction - 1])
        parties_[myAction - 1]->valider();
}
