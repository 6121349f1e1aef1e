/*
 * Runs the survey window: a list of the reference year's surveys and four controllers for the
 * header, the question grid, the information output and the import of answers. Choosing a row
 * passes its key to the grid through selectionChange. The window is either closed or open for
 * editing; etatFerme and ouvrirMatrices set the two states, and the enabled state of the open
 * button is the only record of which one holds. Leaving the open state goes through
 * fermerMatrices, which needs the grid to validate first.
 */
#include "OMasqueEnquete.h"

#include "ControlHelpers.h"
#include "ListeMasques.h"
#include "OMasqueEnqueteImport.h"
#include "OMasqueEnqueteInformation.h"
#include "OMasqueEnqueteMasque.h"
#include "OMasqueEnqueteMatrice.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "ui/Alert.h"
#include "ui_OMasqueEnquete.h"

#include <QPushButton>

using orm::RecordPtr;
using orm::SortOrdering;

namespace {
// The table name as it arrives in rafraichirElements; the fetch uses the entity name
// VrelEnqueteEntete instead.
const QString kTable = QStringLiteral("VREL_ENQUETE_ENTETE");
} // namespace

void OMasqueEnquete::enregistrer()
{
    enregistrerFenetre(QStringLiteral("OMasqueEnquete"), [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OMasqueEnquete>(g); });
}

// Queries the rights at each call and keeps nothing, so a right granted or withdrawn counts from
// the next action.
bool OMasqueEnquete::droitEcriture(const QVariant& fannKey, bool dire)
{
    Superviseur* s = Superviseur::superviseur();
    // The && chain stops at the first failure: without a supervisor or a data bus there is no
    // right, and the refusal is the same as for an empty result. One matching row is enough.
    const bool droit = s && s->superDataBus()
                       && !s->superDataBus()
                               ->fetchArray(QStringLiteral("VrelDroitDiplome"),
                                            orm::Qualifier::parse(QStringLiteral("fannKey = %@ and dlogKey = %d and ddipExamens = 'A'"),
                                                                  {fannKey, s->agent()}),
                                            {})
                               .isEmpty();
    if (!droit && dire)
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
    return droit;
}

OMasqueEnquete::OMasqueEnquete(QObject* parent) : OFenetre(parent), ui_(std::make_unique<Ui::OMasqueEnquete>())
{
    // Made without a parent widget, so the destructor has to delete it.
    oconstPanel_ = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(oconstPanel_);
    liste_ = new ListeMasques(oconstPanel_, ui_->oconstTBV, oconstEOD, QStringLiteral("qentKey"), this);
    // The most recent surveys first.
    liste_->preparer({SortOrdering::descending(QStringLiteral("qentDate")), SortOrdering::ascending(QStringLiteral("qentKey"))},
                     {{QStringLiteral("qentLibelle"), QStringLiteral("Libellé"), {}, Qt::AlignLeft | Qt::AlignVCenter, 210},
                      {QStringLiteral("qentDate"), QStringLiteral("Date"), ui::formats::date(), Qt::AlignLeft | Qt::AlignVCenter, 80}});
    // Not while the grid is open for editing or the header panel is on screen.
    liste_->fermetureAutorisee = [this] { return ui_->oconstBOuvrir->isEnabled() && !(masque_->oconstPanel() && masque_->oconstPanel()->isVisible()); };
    // The loader's panel does not outlive the window it loads for.
    liste_->enPartant = [this] {
        // import_ is created after this callback is set and is destroyed before the panel, and its
        // own panel may not exist, so both are tested.
        if (import_ && import_->oimportPanel())
            import_->oimportPanel()->hide();
    };

    // The closing rule above uses masque_ without testing it, so the controller must be in place
    // before the list is asked to close.
    masque_ = std::make_unique<OMasqueEnqueteMasque>(*this);
    matrice_ = std::make_unique<OMasqueEnqueteMatrice>(*this);
    information_ = std::make_unique<OMasqueEnqueteInformation>(*this);
    import_ = std::make_unique<OMasqueEnqueteImport>(*this);

    connect(ui_->oconstBAjouter, &QPushButton::clicked, masque_.get(), &OMasqueEnqueteMasque::ajouterMasque);
    connect(ui_->oconstBModifier, &QPushButton::clicked, masque_.get(), &OMasqueEnqueteMasque::modifierMasque);
    connect(ui_->oconstBSupprimer, &QPushButton::clicked, masque_.get(), &OMasqueEnqueteMasque::retirerMasque);
    connect(ui_->oconstBImporter, &QPushButton::clicked, import_.get(), &OMasqueEnqueteImport::importerReponses);
    connect(ui_->oconstBImprimer, &QPushButton::clicked, information_.get(), &OMasqueEnqueteInformation::imprimerInformations);
    connect(ui_->oconstBExporter, &QPushButton::clicked, information_.get(), &OMasqueEnqueteInformation::exporterInformations);
    // Opening and closing go to the window rather than to the grid, because they switch the
    // header, grid and import buttons together.
    connect(ui_->oconstBOuvrir, &QPushButton::clicked, this, &OMasqueEnquete::ouvrirMatrices);
    connect(ui_->oconstBFermer, &QPushButton::clicked, this, &OMasqueEnquete::fermerMatrices);
}

OMasqueEnquete::~OMasqueEnquete()
{
    // If the panel is already gone, so is its table, and ui_ must not be used to reach it.
    // Otherwise the delegate, this object, is detached before anything is destroyed.
    if (oconstPanel_)
        ui_->oconstTBV->setTableViewDelegate(nullptr);
    delete liste_;
    // The controllers are destroyed in the reverse order of their creation, and the panel only
    // after them.
    import_.reset();
    information_.reset();
    matrice_.reset();
    masque_.reset();
    delete oconstPanel_;
}

Superviseur* OMasqueEnquete::app() const { return Superviseur::superviseur(); }

// An empty list gives a null record, so callers test the result before using it.
RecordPtr OMasqueEnquete::enquete() const { return oconstEOD.count() > 0 ? oconstEOD.selectedObject() : RecordPtr(); }

void OMasqueEnquete::load()
{
    TVSetEnabled = true;
    ui_->oconstTBV->setTableViewDelegate(this);
    masque_->load();
    matrice_->load();
    information_->load();
    import_->load();
    // Comes last, so that the button states of the closed grid are applied to controllers that are
    // already loaded.
    etatFerme();
}

void OMasqueEnquete::loadNotifications()
{
    masque_->loadNotifications();
    matrice_->loadNotifications();
    information_->loadNotifications();
    import_->loadNotifications();
}

// The open button doubles as the state flag: fermetureAutorisee and
// selectionShouldChangeInTableView both read it. The grid gets the opposite value from the header
// and the import, since its buttons serve only while it is open.
void OMasqueEnquete::etatFerme()
{
    ui_->oconstBOuvrir->setEnabled(true);
    ui_->oconstBFermer->setEnabled(false);
    masque_->initialiserOConstBoutons(true);
    matrice_->initialiserOConstBoutons(false);
    import_->initialiserOConstBoutons(true);
}

void OMasqueEnquete::setTVEnabled(bool on)
{
    TVSetEnabled = on;
    masque_->setTVEnabled(on);
    matrice_->setTVEnabled(on);
    information_->setTVEnabled(on);
    import_->setTVEnabled(on);
}

// No right is asked for here, so the surveys can be viewed without it; ouvrirMatrices checks it
// before editing.
void OMasqueEnquete::afficher()
{
    if (!app() || oconstPanel_->isVisible())
        return;
    selectionnerEOD();
    liste_->montrer();
    setTVEnabled(true);
}

void OMasqueEnquete::selectionnerEOD() { selectionnerMasques(); }

void OMasqueEnquete::selectionnerMasques()
{
    // The year is read from the application at each fetch, so a change of reference year shows at
    // the next refill. Only surveys whose validity is 'O' are listed.
    liste_->remplir(app()->superDataBus()->fetchArray(QStringLiteral("VrelEnqueteEntete"), QStringLiteral("fannKey = %@ and qentValidite = 'O'"),
                                                      {app()->anneeReference()}, {}));
    selectionChange();
}

void OMasqueEnquete::selectionChange()
{
    // The key is stored before the grid is loaded with it, so the window and the grid refer to the
    // same survey.
    myPrimaryKey = liste_->choisir(myIndex);
    matrice_->selectionnerEOD(myPrimaryKey);
}

void OMasqueEnquete::rafraichirElements(const QString& table)
{
    // The first callback fetches the surveys again and reselects, the second only reselects.
    // Notices about other tables are ignored.
    if (table == kTable)
        liste_->rafraichir([this] { selectionnerMasques(); }, [this] { selectionChange(); });
}

void OMasqueEnquete::ouvrirMatrices()
{
    const RecordPtr e = enquete();
    if (!e) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas d'ENQUETE de selectionnee !"), QStringLiteral("OK"));
        return;
    }
    // The right is checked for the survey's own year, not the application's reference year.
    // droitEcriture shows the refusal itself, so nothing more is said here.
    if (!droitEcriture(e->valueForKey(QStringLiteral("fannKey"))))
        return;
    // Exact mirror of etatFerme: a control added to one must be added to the other. Disabling the
    // open button also locks the list, so the survey being edited cannot change under the grid.
    ui_->oconstBOuvrir->setEnabled(false);
    ui_->oconstBFermer->setEnabled(true);
    masque_->initialiserOConstBoutons(false);
    matrice_->initialiserOConstBoutons(true);
    import_->initialiserOConstBoutons(false);
}

// Validates while the grid is still open; on failure the close button stays enabled, so closing
// can be tried again.
void OMasqueEnquete::fermerMatrices()
{
    // A grid that is not saved stays open, with what the user typed.
    if (!matrice_->validerMatrices())
        return;
    etatFerme();
}

bool OMasqueEnquete::windowShouldClose() { return liste_->fermer(); }

bool OMasqueEnquete::selectionShouldChangeInTableView(ui::TableView*) { return ui_->oconstBOuvrir->isEnabled(); }

void OMasqueEnquete::tableViewSelectionDidChange(ui::TableView* table)
{
    // Only the survey list drives the grid; a notification from another table is ignored.
    if (table == ui_->oconstTBV)
        selectionChange();
}

void OMasqueEnquete::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    ControlHelpers::fondDeLigne(table, cell, row);
}

void OMasqueEnquete::tableViewColumnDidMove(ui::TableView* table)
{
    // The sort follows the order of the columns, so moving one sorts the list again.
    if (table)
        table->sortByColumnOrder();
}
