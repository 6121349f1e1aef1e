/*
 * Joins a list and a grid in one tab and keeps the two in step. A choice made in the window goes
 * to both, and a change of the lines' table refreshes both. Opening and quitting the grid pass
 * through here: once the grid agrees, the window's controls and the list's buttons are locked or
 * freed, then the grid's own buttons are switched. load() starts with the list unlocked and the
 * grid closed.
 */
#include "OBReleveAutre.h"

#include "OBRAutreDivers.h"
#include "OBRAutreMatrice.h"
#include "ui_OBReleveAutre.h"

#include <QPushButton>
#include <QVBoxLayout>

OBReleveAutre::OBReleveAutre(QObject* parent) : QObject(parent)
{
    Ui::OBReleveAutre form;
    oconstView_ = new QWidget;
    form.setupUi(oconstView_);
    toOReleveAutreDivers_ = std::make_unique<OBRAutreDivers>();
    toOReleveAutreMatrice_ = std::make_unique<OBRAutreMatrice>();
    form.diversLayout->addWidget(toOReleveAutreDivers_->view());
    form.matriceLayout->addWidget(toOReleveAutreMatrice_->view());
    // The clicks are taken here and not in the grid, because each must also lock or free controls
    // outside the grid.
    connect(toOReleveAutreMatrice_->ouvrirButton(), &QPushButton::clicked, this, [this] { ouvrirMatrices(); });
    connect(toOReleveAutreMatrice_->quitterButton(), &QPushButton::clicked, this, [this] { quitterMatrices(); });
}

OBReleveAutre::~OBReleveAutre()
{
    // The parts' views live in the tab's view: the parts let go of them first.
    toOReleveAutreDivers_.reset();
    toOReleveAutreMatrice_.reset();
    delete oconstView_;
}

void OBReleveAutre::load()
{
    TVSetEnabled = true;
    toOReleveAutreDivers_->load();
    toOReleveAutreDivers_->loadNotifications();
    toOReleveAutreMatrice_->load();
    toOReleveAutreMatrice_->loadNotifications();
    toOReleveAutreDivers_->initialiserOConstBoutons(true);
    toOReleveAutreMatrice_->initialiserOConstBoutons(false);
}

void OBReleveAutre::setControlesDeLaFenetre(QWidget* semestre, QWidget* parcours, QWidget* onglet)
{
    oconstTSemestre_ = semestre;
    oconstTParcours_ = parcours;
    oconstOnglet_ = onglet;
}

void OBReleveAutre::selectionnerEOD(const QVariant& fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int, int, int semestre, bool,
                                    bool)
{
    toOReleveAutreDivers_->selectionnerEOD(fannKey, msemKey);
    toOReleveAutreMatrice_->selectionnerEOD(fspnKey, fannKey, niveau, mrsemKey, msemKey, semestre);
}

void OBReleveAutre::rafraichirElements(const QString& table)
{
    if (table != QLatin1String("VREL_MAQUETTE_DIVERS"))
        return;
    toOReleveAutreDivers_->rafraichirElements(table);
    // The grid checks typed codes against the same lines.
    toOReleveAutreMatrice_->chercherDivers();
}

void OBReleveAutre::verrouillerFenetre(bool verrou)
{
    // The pointers are null until setControlesDeLaFenetre() is called, and turn null again when
    // their widgets are destroyed.
    for (QWidget* w : {oconstTSemestre_.data(), oconstTParcours_.data(), oconstOnglet_.data()})
        if (w)
            w->setEnabled(!verrou);
    toOReleveAutreDivers_->initialiserOConstBoutons(!verrou);
}

void OBReleveAutre::ouvrirMatrices()
{
    if (!toOReleveAutreMatrice_->ouvrirMatrices())
        return;
    verrouillerFenetre(true);
    toOReleveAutreMatrice_->initialiserOConstBoutons(true);
}

void OBReleveAutre::quitterMatrices()
{
    if (!toOReleveAutreMatrice_->quitterMatrices())
        return;
    verrouillerFenetre(false);
    toOReleveAutreMatrice_->initialiserOConstBoutons(false);
}

bool OBReleveAutre::quitterMatricesOuvertes()
{
    // The quit button is enabled just while the grid is open, so it serves as the open flag, read
    // again afterwards to learn whether the grid stayed open.
    if (toOReleveAutreMatrice_->quitterButton()->isEnabled())
        quitterMatrices();
    return !toOReleveAutreMatrice_->quitterButton()->isEnabled();
}
