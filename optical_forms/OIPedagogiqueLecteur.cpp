/*
 * Ties one window to a diploma year: a list of masks, a two-cell semester switch, a header
 * controller, a zone grid and three hosted panels. Panels come from a table of factories keyed by
 * class name, filled by enregistrer and read by load, so registration has to come first. Data
 * flows one way: selectionnerEOD takes key, year and level from the reference diploma,
 * selectionnerSemestres derives the semester, selectionnerMasques fetches the masks, and
 * selectionChange hands the chosen key to the grid. A change of semester re-enters that path after
 * its first two steps.
 */
#include "OIPedagogiqueLecteur.h"

#include "ControlHelpers.h"
#include "ListeMasques.h"
#include "OIPLecteurEdition.h"
#include "OIPLecteurImport.h"
#include "OIPLecteurInformation.h"
#include "OIPLecteurMasque.h"
#include "OIPLecteurMatrice.h"
#include "ReglesMasque.h"
#include "Superviseur.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueLecteur.h"

#include <QDialog>
#include <QLayout>
#include <QPushButton>

using orm::RecordPtr;
using orm::SortOrdering;

namespace {

QHash<QString, OIPedagogiqueLecteur::FabriquePanneau>& fabriques()
{
    // A function-local static is built on first use, so a registration made during static
    // initialisation elsewhere still finds a live table. All windows share it.
    static QHash<QString, OIPedagogiqueLecteur::FabriquePanneau> f;
    return f;
}

const QString kEdition = QStringLiteral("OIPLecteurEdition");
const QString kImport = QStringLiteral("OIPLecteurImport");
const QString kInformation = QStringLiteral("OIPLecteurInformation");

} // namespace

// QHash::insert replaces the value of an existing key, so the last factory registered for a class
// wins. A window that has already built its panel keeps it.
void OIPedagogiqueLecteur::enregistrerPanneau(const QString& classe, FabriquePanneau fabrique) { fabriques().insert(classe, std::move(fabrique)); }

// Panels already built belong to their windows and stay; only a later load is affected, which then
// finds no factory and leaves the slot empty.
void OIPedagogiqueLecteur::oublierPanneaux() { fabriques().clear(); }

void OIPedagogiqueLecteur::enregistrer()
{
    // The manager argument is not used: the window is made without a QObject parent, so the
    // returned unique_ptr is its sole owner.
    enregistrerFenetre(QStringLiteral("OIPedagogiqueLecteur"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OIPedagogiqueLecteur>(g); });
    // The sheets and the import messages, lent the masks list and this window.
    enregistrerPanneau(QStringLiteral("OIPLecteurEdition"), [](OIPedagogiqueLecteur& f) {
        auto c = std::make_unique<OIPLecteurEdition>(&f.oconstEOD, f.oconstPanel());
        // The raw pointer is taken before the move, which empties c. The callbacks hold that
        // pointer, so they are valid only as long as the controleur stored beside them.
        OIPLecteurEdition* e = c.get();
        return PanneauHeberge{std::move(c), [e] { e->load(); }, [e] { e->loadNotifications(); }, [e] { e->afficher(); },
                              [e](const QString&) { e->rafraichirElements(); }};
    });
    enregistrerPanneau(QStringLiteral("OIPLecteurImport"), [](OIPedagogiqueLecteur& f) {
        auto c = std::make_unique<OIPLecteurImport>(&f.oconstEOD, f.oconstPanel());
        OIPLecteurImport* i = c.get();
        // The last member stays an empty function here, as for the information panel: a caller has
        // to test rafraichirElements before calling it.
        return PanneauHeberge{std::move(c), [i] { i->load(); }, [i] { i->loadNotifications(); }, [i] { i->afficher(); }, {}};
    });
    enregistrerPanneau(QStringLiteral("OIPLecteurInformation"), [](OIPedagogiqueLecteur& f) {
        auto c = std::make_unique<OIPLecteurInformation>(&f.oconstEOD, f.oconstPanel());
        OIPLecteurInformation* i = c.get();
        return PanneauHeberge{std::move(c), [i] { i->load(); }, [i] { i->loadNotifications(); }, [i] { i->afficher(); }, {}};
    });
}

OIPedagogiqueLecteur::OIPedagogiqueLecteur(QObject* parent) : OFenetre(parent), ui_(std::make_unique<Ui::OIPedagogiqueLecteur>())
{
    // The panel has no parent widget, so the destructor deletes it. The QPointer turns null if
    // something else destroys it first.
    oconstPanel_ = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(oconstPanel_);

    oconstTSemestre_ = ControlHelpers::creerMatriceSemestres(ui_->semestreZone);

    liste_ = new ListeMasques(oconstPanel_, ui_->oconstTBV, oconstEOD, QStringLiteral("mentKey"), this);
    // The most recent masks first.
    liste_->preparer({SortOrdering::descending(QStringLiteral("mentDate")), SortOrdering::ascending(QStringLiteral("mentLibelle"))},
                     {{QStringLiteral("mentLibelle"), QStringLiteral("Libellé"), {}, Qt::AlignLeft | Qt::AlignVCenter, 210},
                      {QStringLiteral("mentDate"), QStringLiteral("Date"), ui::formats::date(), Qt::AlignLeft | Qt::AlignVCenter, 80}});
    // Not while the grid is open for editing or the header panel is on screen.
    liste_->fermetureAutorisee = [this] { return ui_->ouvrirButton->isEnabled() && !(masque_->oconstPanel() && masque_->oconstPanel()->isVisible()); };

    // The closing rule above reads masque_ when it is called, not when it is set, so masque_ must
    // exist before the list is first asked to close.
    masque_ = std::make_unique<OIPLecteurMasque>(*this);
    matrice_ = std::make_unique<OIPLecteurMatrice>(*this);

    connect(oconstTSemestre_, &ui::Matrix::action, this, [this](QAbstractButton*) { semestreWillChange(); });
    // Each controller is the receiver of its own connections, so Qt drops them when that
    // controller is destroyed.
    connect(ui_->oconstBAjouter, &QPushButton::clicked, masque_.get(), &OIPLecteurMasque::ajouterMasque);
    connect(ui_->oconstBModifier, &QPushButton::clicked, masque_.get(), &OIPLecteurMasque::modifierMasque);
    connect(ui_->oconstBSupprimer, &QPushButton::clicked, masque_.get(), &OIPLecteurMasque::retirerMasque);
    connect(ui_->ouvrirButton, &QPushButton::clicked, matrice_.get(), &OIPLecteurMatrice::ouvrirMatrices);
    connect(ui_->fermerButton, &QPushButton::clicked, matrice_.get(), &OIPLecteurMatrice::fermerMatrices);
    // The slots are still empty at this point, as load fills them. The panel is therefore looked
    // up at each click, and a click on an empty slot does nothing.
    for (const QString& classe : {kEdition, kImport, kInformation})
        connect(boutonDuPanneau(classe), &QPushButton::clicked, this, [this, classe] {
            if (PanneauHeberge* p = panneau(classe); p && p->afficher)
                p->afficher();
        });
    // No correction of the imported sheets here.
    ui_->oconstBCorriger->setEnabled(false);
}

OIPedagogiqueLecteur::~OIPedagogiqueLecteur()
{
    // The table is a child of the panel, so it may be touched only while the panel lives. The
    // delegate is this object and is removed first, so that the table cannot call back into a
    // half-destroyed window.
    if (oconstPanel_)
        ui_->oconstTBV->setTableViewDelegate(nullptr);
    delete liste_;
    // Assigning an empty PanneauHeberge destroys the controller and its callbacks together. The
    // controllers go before oconstPanel_, which was lent to them, and the panel goes last.
    edition_ = {};
    import_ = {};
    information_ = {};
    matrice_.reset();
    masque_.reset();
    delete oconstPanel_;
}

Superviseur* OIPedagogiqueLecteur::app() const { return Superviseur::superviseur(); }

// Maps a class name to the member that holds its panel. The pointer is never null for the three
// known names, even when the slot is empty, so callers test controleur as well.
OIPedagogiqueLecteur::PanneauHeberge* OIPedagogiqueLecteur::panneau(const QString& classe)
{
    if (classe == kEdition)
        return &edition_;
    if (classe == kImport)
        return &import_;
    if (classe == kInformation)
        return &information_;
    return nullptr;
}

const OIPedagogiqueLecteur::PanneauHeberge* OIPedagogiqueLecteur::panneau(const QString& classe) const
{
    // The cast only shares the lookup, which changes nothing; the caller still gets a pointer to
    // const.
    return const_cast<OIPedagogiqueLecteur*>(this)->panneau(classe);
}

// An unknown name gives null, so the constructor's loop must list only names handled here.
QPushButton* OIPedagogiqueLecteur::boutonDuPanneau(const QString& classe) const
{
    if (classe == kEdition)
        return ui_->oconstBImprimer;
    if (classe == kImport)
        return ui_->oconstBImporter;
    if (classe == kInformation)
        return ui_->oconstBInformation;
    return nullptr;
}

bool OIPedagogiqueLecteur::panneauPresent(const QString& classe) const
{
    const PanneauHeberge* p = panneau(classe);
    return p && p->controleur;
}

// Works in two passes: every panel is created first, then the mask, the grid and the panels are
// loaded, so a panel's load can already find the others in the window.
void OIPedagogiqueLecteur::load()
{
    TVSetEnabled = true;
    ui_->oconstTBV->setTableViewDelegate(this);
    for (const QString& classe : {kEdition, kImport, kInformation}) {
        PanneauHeberge* p = panneau(classe);
        // Only an empty slot is filled, so a second load keeps the existing controllers and the
        // pointers held by their callbacks.
        if (!p->controleur && fabriques().contains(classe))
            *p = fabriques().value(classe)(*this);
    }
    masque_->load();
    matrice_->load();
    for (const QString& classe : {kEdition, kImport, kInformation})
        if (PanneauHeberge* p = panneau(classe); p->controleur && p->load)
            p->load();
    // Zero stands for no diploma chosen yet; selectionnerEOD puts in the real values when the
    // window is shown.
    myKey = myYear = myLevel = 0;
    mySemestre = 0;
    setTVEnabled(true);
}

void OIPedagogiqueLecteur::loadNotifications()
{
    masque_->loadNotifications();
    matrice_->loadNotifications();
    for (const QString& classe : {kEdition, kImport, kInformation})
        if (PanneauHeberge* p = panneau(classe); p->controleur && p->loadNotifications)
            p->loadNotifications();
}

// The flag reaches the mask and grid controllers only; the hosted panels have no callback for it.
void OIPedagogiqueLecteur::setTVEnabled(bool on)
{
    TVSetEnabled = on;
    masque_->setTVEnabled(on);
    matrice_->setTVEnabled(on);
}

void OIPedagogiqueLecteur::afficher()
{
    // selectionnerEOD uses the reference diploma without testing it, so this check has to come
    // before it.
    if (!app() || !app()->diplomeReference())
        return;
    if (!app()->aDroitPourAction(QStringLiteral("ddipIpedagogiques"))) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
        return;
    }
    if (oconstPanel_->isVisible())
        return;
    // The list is filled before the window is shown. A window already visible has returned above
    // and keeps its selection.
    selectionnerEOD();
    liste_->montrer();
    setTVEnabled(true);
}

// The order matters: selectionnerSemestres reads myLevel and sets mySemestre, and
// selectionnerMasques filters on myYear, myKey and mySemestre. It requires a reference diploma.
void OIPedagogiqueLecteur::selectionnerEOD()
{
    const RecordPtr diplome = app()->diplomeReference();
    myKey = diplome->valueForKey(QStringLiteral("fspnKey"));
    myYear = diplome->valueForKey(QStringLiteral("fannKey"));
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));
    selectionnerSemestres();
    masque_->initialiserEnvironnement();
    matrice_->initialiserEnvironnement();
    matrice_->selectionnerColonnes();
    selectionnerMasques();
}

void OIPedagogiqueLecteur::selectionnerSemestres()
{
    const RecordPtr diplome = app()->diplomeReference();
    const auto valeur = [&](const char* cle) {
        return foundation::displayText(diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.") + QLatin1String(cle)) : QVariant());
    };
    // When no pair of cells comes back, the switch keeps its former titles and tags, and the
    // semester is read from those.
    const auto cellules = masques::cellulesSemestre(valeur("fdipMonoSemestre"), valeur("fdipMonoPosition").toInt(), valeur("fdipSemestrialisation"),
                                                    myLevel.toInt());
    if (cellules) {
        // The tag carries the semester number, apart from the column. With cells 3 and 4, column 0
        // gets tag 3 and column 1 tag 4; if column 1 is selected, mySemestre becomes 4.
        const std::pair<int, int> numeros[] = {{0, cellules->cellule1}, {1, cellules->cellule2}};
        for (const auto& [j, numero] : numeros) {
            QAbstractButton* c = oconstTSemestre_->cellAtRow(0, j);
            c->setText(masques::titreSemestre(numero));
            ui::Matrix::setTag(c, numero);
        }
    }
    // Read after the relabelling, so the same selected column can now mean another semester. With
    // no cell selected, the semester is 0 and the title empty.
    QAbstractButton* choisie = oconstTSemestre_->selectedCell();
    mySemestre = choisie ? ui::Matrix::tag(choisie) : 0;
    ui_->oconstTTitre->setText(choisie ? choisie->text() : QString());
}

void OIPedagogiqueLecteur::selectionnerMasques()
{
    // The arguments follow the order of the placeholders: year, diploma key, semester. Only masks
    // whose validity is 'O' are listed.
    liste_->remplir(app()->superDataBus()->fetchArray(QStringLiteral("VrelMasqueEntete"),
                                                      QStringLiteral("fannKey = %@ and fspnKey = %@ and msemOrdre = %d and mentValidite = 'O'"),
                                                      {myYear, myKey, mySemestre}, {}));
    selectionChange();
}

void OIPedagogiqueLecteur::selectionChange()
{
    // Reached both from a click in the table and after a refetch, so the grid follows the list in
    // either case.
    myPrimaryKey = liste_->choisir(myIndex);
    matrice_->selectionnerEOD(myPrimaryKey);
}

void OIPedagogiqueLecteur::semestreWillChange()
{
    QAbstractButton* choisie = oconstTSemestre_->selectedCell();
    // A click on the semester already shown stops here and spares a refetch: with mySemestre at 3,
    // only a cell with another tag goes on.
    if (!choisie || ui::Matrix::tag(choisie) == mySemestre)
        return;
    mySemestre = ui::Matrix::tag(choisie);
    ui_->oconstTTitre->setText(choisie->text());
    // Same sequence as the end of selectionnerEOD. The diploma, year and level have not changed,
    // so the cells are not relabelled.
    masque_->initialiserEnvironnement();
    matrice_->initialiserEnvironnement();
    matrice_->selectionnerColonnes();
    selectionnerMasques();
}

void OIPedagogiqueLecteur::rafraichirElements(const QString& table)
{
    if (table == QLatin1String("VREL_MASQUE_ENTETE")) {
        // The first callback refetches the masks and then reselects; the second only reselects.
        liste_->rafraichir([this] { selectionnerMasques(); }, [this] { selectionChange(); });
    } else if (table == QLatin1String("VREL_MASQUE_EDITION")) {
        // Calling an empty std::function throws, hence the second test. Other table names are
        // ignored.
        if (edition_.controleur && edition_.rafraichirElements)
            edition_.rafraichirElements(table);
    }
}

bool OIPedagogiqueLecteur::windowShouldClose() { return liste_->fermer(); }

// The selected mask is locked for as long as the semester switch is disabled.
bool OIPedagogiqueLecteur::selectionShouldChangeInTableView(ui::TableView*) { return oconstTSemestre_->isEnabled(); }

void OIPedagogiqueLecteur::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table == ui_->oconstTBV)
        selectionChange();
}

void OIPedagogiqueLecteur::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    ControlHelpers::fondDeLigne(table, cell, row);
}

void OIPedagogiqueLecteur::tableViewColumnDidMove(ui::TableView* table)
{
    // Dragging a column changes the sort, which follows the new order of the columns.
    if (table)
        table->sortByColumnOrder();
}
