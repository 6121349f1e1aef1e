/*
 * Lists the valid multiple-choice tests of the reference year and hands the key of the selected
 * one to the scoring grid and to the texts. A selection may be reported by the table or by the
 * display group oconstEOD; both routes end in selectionChange. The import companion gets no key:
 * it reads the selected object of oconstEOD when it runs. Whether the grids are open is held only
 * in the enabled state of the Ouvrir button, read through grillesOuvertes to block selection,
 * closing and refreshing. load must follow construction, as it attaches the delegates and sets the
 * closed state.
 */
#include "OMasqueQcm.h"

#include "ControlHelpers.h"
#include "ListeMasques.h"
#include "OMasqueQcmImport.h"
#include "OMasqueQcmInformation.h"
#include "OMasqueQcmMatrice.h"
#include "Superviseur.h"
#include "UtilAgent.h"
#include "ui/Alert.h"
#include "ui_OMasqueQcm.h"

#include <QPushButton>

using orm::RecordPtr;
using orm::SortOrdering;

void OMasqueQcm::enregistrer()
{
    enregistrerFenetre(QStringLiteral("OMasqueQcm"), [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OMasqueQcm>(g); });
}

// No application object, no agent, a null or non-positive key and a refused right all end in the
// same alert and false, so callers simply return. The key is tested before the right is asked for:
// the initial myPrimaryKey of 0 never reaches aDroitPourExamensEc.
bool OMasqueQcm::verifierDroit(const QVariant& eentKey)
{
    Superviseur* app = Superviseur::superviseur();
    if (app && app->toUtilAgent() && eentKey.toLongLong() > 0 && app->toUtilAgent()->aDroitPourExamensEc(eentKey.toLongLong()))
        return true;
    ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
    return false;
}

// setupUi runs before the list and the import companion are built, because both are given widgets
// it creates.
OMasqueQcm::OMasqueQcm(QObject* parent) : OFenetre(parent), ui_(std::make_unique<Ui::OMasqueQcm>())
{
    oconstPanel_ = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(oconstPanel_);
    liste_ = new ListeMasques(oconstPanel_, ui_->oconstTBV, oconstEOD, QStringLiteral("eentKey"), this);
    liste_->fermetureAutorisee = [this] { return !grillesOuvertes(); };

    // The most recent tests first, then by element, examination element and latest paper.
    mySort = {SortOrdering::descending(QStringLiteral("eentDateDebut")), SortOrdering::ascending(QStringLiteral("toVrelMaquetteEc.mecCode")),
              SortOrdering::ascending(QStringLiteral("eeltCode")), SortOrdering::descending(QStringLiteral("eentEpreuve"))};
    liste_->preparer(mySort, {{QStringLiteral("eentDateDebut"), QStringLiteral("Date"), ui::formats::date(QStringLiteral("dd/MM/yyyy HH:mm")),
                               Qt::AlignLeft | Qt::AlignVCenter, 110},
                              {QStringLiteral("toVrelMaquetteEc.mecCode"), QStringLiteral("Code"), {}, Qt::AlignLeft | Qt::AlignVCenter, 80},
                              {QStringLiteral("eeltCode"), QStringLiteral("Elt"), {}, Qt::AlignLeft | Qt::AlignVCenter, 50},
                              {QStringLiteral("eentEpreuve"), QStringLiteral("Ep."), {}, Qt::AlignRight | Qt::AlignVCenter, 35},
                              {QStringLiteral("eentLibelle"), QStringLiteral("Libellé"), {}, Qt::AlignLeft | Qt::AlignVCenter, 220}});

    matrice_ = std::make_unique<OMasqueQcmMatrice>(*this);
    information_ = std::make_unique<OMasqueQcmInformation>(&oconstEOD, oconstPanel_);
    import_ = std::make_unique<OMasqueQcmImport>(&oconstEOD, ui_->oconstBImporter);

    connect(ui_->oconstBOuvrir, &QPushButton::clicked, this, &OMasqueQcm::ouvrirMatrices);
    connect(ui_->oconstBFermer, &QPushButton::clicked, this, &OMasqueQcm::fermerMatrices);
    connect(ui_->oconstBInformation, &QPushButton::clicked, information_.get(), &OMasqueQcmInformation::afficher);
    connect(ui_->oconstBImporter, &QPushButton::clicked, import_.get(), &OMasqueQcmImport::importerReponses);
}

// The delegates are detached first, so that nothing destroyed below can call back into a window
// half gone. The list and the companions go before the panel that holds their widgets.
// oconstPanel_ is a QPointer: if Qt has already deleted the panel it is null, the table is not
// touched and the final delete does nothing.
OMasqueQcm::~OMasqueQcm()
{
    if (oconstPanel_)
        ui_->oconstTBV->setTableViewDelegate(nullptr);
    oconstEOD.setDelegate(nullptr);
    delete liste_;
    import_.reset();
    information_.reset();
    matrice_.reset();
    delete oconstPanel_;
}

Superviseur* OMasqueQcm::app() const { return Superviseur::superviseur(); }

void OMasqueQcm::load()
{
    TVSetEnabled = true;
    ui_->oconstTBV->setTableViewDelegate(this);
    oconstEOD.setDelegate(this);
    matrice_->load();
    information_->load();
    import_->load();
    matrice_->loadNotifications();
    information_->loadNotifications();
    import_->loadNotifications();
    // Comes last because it drives all three companions, and gives the buttons the state that
    // grillesOuvertes reads.
    fermerMatrices();
}

void OMasqueQcm::loadNotifications() {}

void OMasqueQcm::afficher()
{
    if (!app() || oconstPanel_->isVisible())
        return;
    selectionnerEOD();
    liste_->montrer();
    TVSetEnabled = true;
}

void OMasqueQcm::selectionnerEOD() { selectionnerMasques(); }

void OMasqueQcm::selectionnerMasques()
{
    liste_->remplir(app()->superDataBus()->fetchArray(QStringLiteral("VrelExamenEntete"),
                                                      QStringLiteral("fannKey = %@ and eentQcm = 'O' and eentValidite = 'O'"),
                                                      {app()->anneeReference()}, {}));
    // Called explicitly because displayGroupDidChangeSelectedObjects ignores what the group
    // reports while the list is making its own selection.
    selectionChange();
}

void OMasqueQcm::selectionChange()
{
    myPrimaryKey = liste_->choisir(myIndex);
    matrice_->selectionnerEOD(myPrimaryKey);
    information_->selectionnerEOD(myPrimaryKey);
}

void OMasqueQcm::displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group)
{
    if (group != &oconstEOD || liste_->enSelection())
        return;
    selectionChange();
}

// Examinations change in the examinations tab: the list follows, keeping the row it showed.
void OMasqueQcm::rafraichirElements(const QString& table)
{
    // With the grids open a refresh would select again and reread the texts over what is being
    // typed. A hidden window can skip it, since afficher reads the list again.
    if (table != QLatin1String("VREL_EXAMEN_ENTETE") || !oconstPanel_->isVisible() || grillesOuvertes())
        return;
    liste_->rafraichir([this] { selectionnerMasques(); }, [this] { selectionChange(); });
}

bool OMasqueQcm::grillesOuvertes() const { return !ui_->oconstBOuvrir->isEnabled(); }

void OMasqueQcm::ouvrirMatrices()
{
    // The key is checked as well as the selected object, since it is myPrimaryKey that the right
    // is checked on.
    if (oconstEOD.count() == 0 || !oconstEOD.selectedObject() || myPrimaryKey.toLongLong() <= 0) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas de Masque de selectionne !"), QStringLiteral("OK"));
        return;
    }
    if (!verifierDroit(myPrimaryKey))
        return;
    // From this line grillesOuvertes is true, so the selection is already frozen when the
    // companions become editable.
    ui_->oconstBOuvrir->setEnabled(false);
    ui_->oconstBFermer->setEnabled(true);
    matrice_->initialiserOConstBoutons(true);
    information_->initialiserOConstBoutons(true);
    import_->initialiserOConstBoutons(true);
}

void OMasqueQcm::fermerMatrices()
{
    ui_->oconstBOuvrir->setEnabled(true);
    ui_->oconstBFermer->setEnabled(false);
    matrice_->initialiserOConstBoutons(false);
    information_->initialiserOConstBoutons(false);
    import_->initialiserOConstBoutons(false);
}

bool OMasqueQcm::windowShouldClose() { return liste_->fermer(); }

bool OMasqueQcm::selectionShouldChangeInTableView(ui::TableView*) { return !grillesOuvertes(); }

void OMasqueQcm::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table == ui_->oconstTBV)
        selectionChange();
}

void OMasqueQcm::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    ControlHelpers::fondDeLigne(table, cell, row);
}

void OMasqueQcm::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}
