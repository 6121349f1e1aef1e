/*
 * Shows the list of one part or the final list for a certificate validated by marks. The
 * constructor sets up the form and its connections, and load() creates the four sub-views and
 * registers them in the swapper. selectionnerEOD reads the certificate's settings, opens the
 * levels it has and empties the lists; loadOngletBox then fills the list of the level pressed.
 * Printing and exporting go to the level held in myAction.
 */
#include "OC2ICInscNotes.h"

#include "OC2IINPartie.h"
#include "OC2IINPartieFinale.h"
#include "ReglagesC2I.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"
#include "ui/ViewSwapper.h"
#include "ui_OC2ICInscNotes.h"

#include <QLabel>
#include <QPushButton>

OC2ICInscNotes::OC2ICInscNotes(QObject* parent) : OC2IOnglet(parent), ui_(std::make_unique<Ui::OC2ICInscNotes>())
{
    oconstView_ = new QWidget;
    ui_->setupUi(oconstView_);
    oconstTSemestre_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->oconstTSemestreZone);
    // The tags are the parity itself: 1 for odd, 0 for even. semestreWillChange copies them
    // straight into mySemestre.
    oconstTSemestre_->addCell(0, 0, QStringLiteral("Semestre impair"), 1);
    oconstTSemestre_->addCell(0, 1, QStringLiteral("Semestre pair"), 0);
    // Selected before the action is connected, so no semester change is handled during
    // construction.
    oconstTSemestre_->selectCellAtRow(0, 0);
    ui_->oconstTSemestreZoneLayout->addWidget(oconstTSemestre_);
    connect(oconstTSemestre_, &ui::Matrix::action, this, [this] { semestreWillChange(); });
    for (int tag = 1; tag <= 4; ++tag) {
        QPushButton* b = goButton(tag);
        b->setProperty("tag", tag);
        connect(b, &QPushButton::clicked, this, [this, tag] { loadOngletBox(tag); });
    }
    connect(ui_->imprimerButton, &QPushButton::clicked, this, &OC2ICInscNotes::imprimer);
    connect(ui_->exporterButton, &QPushButton::clicked, this, &OC2ICInscNotes::exporter);
}

OC2ICInscNotes::~OC2ICInscNotes()
{
    // The sub-views go with their controllers, before the tab's own view.
    for (auto& p : parties_)
        p.reset();
    finale_.reset();
    // A view placed in a parent widget is left to that parent; only one without a parent is
    // deleted here. The QPointer is null if the view is already gone.
    if (oconstView_ && !oconstView_->parent())
        delete oconstView_;
}

Superviseur* OC2ICInscNotes::app() const { return Superviseur::superviseur(); }

QPushButton* OC2ICInscNotes::goButton(int tag) const
{
    switch (tag) {
    case 1:
        return ui_->goN1Button;
    case 2:
        return ui_->goN2Button;
    case 3:
        return ui_->goN3Button;
    // Any tag outside 1 to 3 gives the final level's button.
    default:
        return ui_->goN4Button;
    }
}

void OC2ICInscNotes::colorer(QWidget* w, int tag)
{
    const QColor c = OC2IINPartie::couleur(tag);
    w->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3);").arg(c.red()).arg(c.green()).arg(c.blue()));
}

void OC2ICInscNotes::load()
{
    // The items are added in level order because loadOngletBox selects index tag - 1. Each part's
    // level is appended to its view's name to tell the items apart.
    parties_[0] = std::make_unique<OC2IINPartie1>();
    parties_[1] = std::make_unique<OC2IINPartie2>();
    parties_[2] = std::make_unique<OC2IINPartie3>();
    finale_ = std::make_unique<OC2IINPartieFinale>();
    for (auto& p : parties_)
        ui_->oconstSwapView->addItem(p->view()->objectName() + QString::number(p->niveau()), p->view());
    ui_->oconstSwapView->addItem(QStringLiteral("finale"), finale_->view());
    for (auto& p : parties_)
        p->load();
    finale_->load();
    for (auto& p : parties_)
        p->loadNotifications();
    finale_->loadNotifications();
    colorer(ui_->goN1TFond, 1);
    colorer(ui_->goN2TFond, 2);
    colorer(ui_->goN3TFond, 3);
    colorer(ui_->goN4TFond, 4);
    myAction = 1;
    const QAbstractButton* cell = oconstTSemestre_->selectedCell();
    mySemestre = cell ? ui::Matrix::tag(cell) : 1;
    ui_->oconstSwapView->selectItemAtIndex(0);
    oconstTSemestre_->setEnabled(true);
    colorer(ui_->oconstTTitre, 1);
    ui_->oconstTTitre->setText(ui_->oconstTTitre1->text());
    colorer(ui_->oconstTCombien, 1);
    // Must come after the sub-views are created, since selectionnerEOD uses them without testing
    // for null.
    selectionnerEOD(0);
}

// Printing needs a certificate by marks; the final list has no export of its own, so the export
// button stays off while it is shown.
void OC2ICInscNotes::appliquerBoutons()
{
    // Type 0 means marks but is also the value left when no settings are found, so the key and the
    // number of levels are tested too.
    const bool notes = myEntete != 0 && myType == 0 && myNiveau > 0;
    ui_->imprimerButton->setEnabled(actif_ && notes);
    ui_->exporterButton->setEnabled(actif_ && notes && myAction != 4);
    ui_->exporterButton->setToolTip(myAction == 4 ? QStringLiteral("La liste finale ne s'exporte pas") : QString());
}

void OC2ICInscNotes::setTVEnabled(bool on)
{
    actif_ = on;
    appliquerBoutons();
}

void OC2ICInscNotes::selectionnerEOD(const QVariant& c2ieKey)
{
    myEntete = foundation::isEmptyValue(c2ieKey) ? 0 : c2ieKey.toInt();
    // Everything is switched off first and only what the settings allow is switched on again, so
    // nothing stays open from the previous certificate.
    for (int tag = 1; tag <= 4; ++tag)
        goButton(tag)->setEnabled(false);
    oconstTSemestre_->setEnabled(false);
    for (auto& p : parties_)
        p->setTVEnabled(false);
    finale_->setTVEnabled(false);
    myNiveau = 0;
    myType = 0;
    if (const orm::RecordPtr r = c2i::reglagesDeLAnnee(myEntete)) {
        myNiveau = r->valueForKey(QStringLiteral("c2icNbNiveau")).toInt();
        myType = r->valueForKey(QStringLiteral("c2icType")).toInt();
        if (myType == 0) {
            oconstTSemestre_->setEnabled(myAction != 4);
            goButton(4)->setEnabled(true);
            finale_->setTVEnabled(true);
            // With 2 levels, parts 1 and 2 open and part 3 stays off; the final list was opened
            // above whatever the number.
            for (int p = 1; p <= 3; ++p)
                if (myNiveau >= p) {
                    goButton(p)->setEnabled(true);
                    parties_[p - 1]->setTVEnabled(true);
                }
        }
    }
    appliquerBoutons();
    // Key 0 empties the lists; they are filled again when loadOngletBox runs for a level.
    for (auto& p : parties_)
        p->selectionnerEOD(0, 0);
    finale_->selectionnerEOD(0);
    ui_->oconstTCombien->clear();
}

// New settings run the whole certificate choice again, while a change of the marks is passed to
// the final list only.
void OC2ICInscNotes::rafraichirElements(const QString& table)
{
    if (table == QLatin1String("VREL_C2I_CONSTANTES"))
        selectionnerEOD(myEntete);
    else if (table == QLatin1String("VREL_INSCRIPTION_CNOTES"))
        finale_->rafraichirElements(table);
}

void OC2ICInscNotes::loadOngletBox(int tag)
{
    if (tag < 1 || tag > 4)
        return;
    // Only the swap is skipped when the level is already shown. The list below is loaded again in
    // any case, which semestreWillChange relies on when it presses the current button.
    if (myAction != tag)
        ui_->oconstSwapView->selectItemAtIndex(tag - 1);
    myAction = tag;
    const QList<QLabel*> titres{ui_->oconstTTitre1, ui_->oconstTTitre2, ui_->oconstTTitre3, ui_->oconstTTitre4};
    colorer(ui_->oconstTTitre, tag);
    ui_->oconstTTitre->setText(titres[tag - 1]->text());
    if (tag <= 3) {
        oconstTSemestre_->setEnabled(true);
        parties_[tag - 1]->selectionnerEOD(myEntete, mySemestre);
        // The count is taken after selectionnerEOD has loaded the list.
        ui_->oconstTCombien->setText(QString::number(parties_[tag - 1]->oconstEOD.count()));
    } else {
        // The final list takes no semester, so the choice is off while it is shown.
        oconstTSemestre_->setEnabled(false);
        finale_->selectionnerEOD(myEntete);
        ui_->oconstTCombien->setText(QString::number(finale_->oconstEOD.count()));
    }
    colorer(ui_->oconstTCombien, tag);
    appliquerBoutons();
}

void OC2ICInscNotes::semestreWillChange()
{
    const QAbstractButton* cell = oconstTSemestre_->selectedCell();
    if (!cell || ui::Matrix::tag(cell) == mySemestre)
        return;
    // Stored before the click, because loadOngletBox reads it. If the level's button is disabled
    // the click does nothing and the semester is just remembered.
    mySemestre = ui::Matrix::tag(cell);
    if (myAction >= 1 && myAction <= 3)
        goButton(myAction)->click();
}

// Prints the list on screen only, through its own sub-view.
void OC2ICInscNotes::imprimer()
{
    if (myAction >= 1 && myAction <= 3)
        parties_[myAction - 1]->imprimer();
    else if (myAction == 4)
        finale_->imprimer();
}

// The export button is off on the final level, so the last branch serves direct calls to this
// method.
void OC2ICInscNotes::exporter()
{
    if (myAction >= 1 && myAction <= 3)
        parties_[myAction - 1]->exporter();
    else if (myAction == 4)
        finale_->exporter();
}
