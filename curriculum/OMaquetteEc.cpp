/*
 * Runs the window of the elements (E.C.) of the reference year: a filtered list on one side, five
 * tabs on the selected element on the other. Each filter change rebuilds the query and refills
 * oconstEOD_; the selected row then gives the key that is passed to every tab. Table and group
 * both report to this class, so the delegates are taken off while one is brought in line with the
 * other. Print and export share a path: a confirmation panel, a procedure that fills the agent's
 * work rows, then a report or a spreadsheet text made from oeditEOD_.
 */
#include "OMaquetteEc.h"

#include "ControlHelpers.h"
#include "FenetreMaquette.h"
#include "Superviseur.h"
#include "database/curriculum/MaquetteCalculs.h"
#include "documents/RowSource.h"
#include "documents/Spreadsheet.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Browser.h"
#include "ui/Matrix.h"
#include "ui/ModalSession.h"
#include "ui/ViewSwapper.h"
#include "ui_OMaquetteEc.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// First item of every filter. It is recognised by its index 0, not by its text, so nothing may be
// inserted before it.
const QString kTout = QStringLiteral("TOUT ---> Tout");
// The part before the arrow is the value compared in the database: choosing "+ ---> Plus" for the
// odd groups gives grpEtatImpair = "+".
const QStringList kEtats = {QStringLiteral("= ---> Correct"), QStringLiteral("+ ---> Plus"), QStringLiteral("- ---> Moins"),
                            QStringLiteral("Z ---> 0"), QStringLiteral("  ---> Rien")};

// A filter: its condition and the field of the chosen item that the condition takes.
struct Filtre {
    const char* condition;
    int champ;
};
// Entry i belongs to combo i of filtres(), so the two orders must change together. The budget
// takes field 1 because its items show the structure first and the key second; the others have
// their value in field 0.
const std::array<Filtre, 8> kFiltres = {{{"fdscKey = %@", 0},
                                         {"cbudKey = %@", 1},
                                         {"mecLibre = %@", 0},
                                         {"grpValide = %@", 0},
                                         {"grpEtatImpair = %@", 0},
                                         {"grpEtatPair = %@", 0},
                                         {"grpSeuilImpair = %@", 0},
                                         {"grpSeuilPair = %@", 0}}};

// Two digits even for whole numbers: 12.5 gives "12.50" and 3 gives "3.00".
QString deuxDecimales(float v) { return QString::asprintf("%.2f", double(v)); }

// A print or export of elements without students says so rather than doing nothing.
void sansEffectif(const orm::DisplayGroup* travail, const char* action)
{
    if (travail->count() == 0)
        ui::Alert::run(QStringLiteral("ATTENTION"),
                       QStringLiteral("Aucun effectif pour les E.C. de la liste : rien à %1.").arg(QLatin1String(action)), QStringLiteral("OK"));
}

} // namespace

const std::array<QString, OMaquetteEc::nombreOnglets>& OMaquetteEc::onglets()
{
    // The position is the tab's column: the button titles in the constructor, the title fields in
    // titre() and the indexes used in rafraichirElements() follow the same order.
    static const std::array<QString, nombreOnglets> o = {QStringLiteral("OMaquetteEcDescriptif"), QStringLiteral("OMaquetteEcCharges"),
                                                         QStringLiteral("OMaquetteEcEcts"), QStringLiteral("OMaquetteEcMutualisation"),
                                                         QStringLiteral("OMaquetteEcAutres")};
    return o;
}



OMaquetteEc::OMaquetteEc(QObject* parent) : OFenetre(parent)
{
    ui_ = std::make_unique<Ui::OMaquetteEc>();
    panel_ = panneauFenetre(*ui_);
    oconstEOD_ = std::make_unique<orm::DisplayGroup>();
    oeditEOD_ = std::make_unique<orm::DisplayGroup>();
    // The list's query asks for no order of its own, so these orderings decide it: by element
    // code, then by discipline for equal codes.
    oconstEOD_->setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("mecCode")), orm::SortOrdering::ascending(QStringLiteral("fdscCode"))});
    const QString priorite = QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireMode.mhmoPriorite");
    oeditEOD_->setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("mecCode")), orm::SortOrdering::ascending(QStringLiteral("fdscCode")),
                                 orm::SortOrdering::descending(QStringLiteral("mrapSemestre")),
                                 orm::SortOrdering::ascending(QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireCode.mhcoPriorite")),
                                 orm::SortOrdering::ascending(priorite), orm::SortOrdering::ascending(priorite),
                                 orm::SortOrdering::ascending(QStringLiteral("toVrelMaquetteRepartitionAp.mrapMutualisation"))});

    preparerListe(ui_->oconstTBV, oconstEOD_.get(),
                  {{QStringLiteral("mecCode"), QStringLiteral("Code")},
                   {QStringLiteral("fdscCode"), QStringLiteral("Discipline")},
                   {QStringLiteral("mecLibelle"), QStringLiteral("Libellé")},
                   {QStringLiteral("grpValide"), QStringLiteral("Gr."), {}, Qt::AlignCenter, 30}});

    onglet_ = creerMatriceOnglets({QStringLiteral("Descriptif"), QStringLiteral("Charges"), QStringLiteral("ECTS"),
                                   QStringLiteral("Mutualisation"), QStringLiteral("Autres")},
                                  ui_->oconstOngletBox, ui_->ongletLayout, this, [this] { loadOngletBox(); });
    // The activated signal comes only from a choice by the user. Code can therefore reset or
    // refill the combos without starting a query for each one.
    for (QComboBox* c : filtres())
        connect(c, &QComboBox::activated, this, [this, c] { comboBoxSelectionDidChange(c); });
    connect(ui_->boutonImprimer, &QAbstractButton::clicked, this, [this] { imprimerListe(); });
    connect(ui_->boutonExporter, &QAbstractButton::clicked, this, [this] { exporterListe(); });

    alerteImpPanel_ = creerPanneau(QStringLiteral("Impression"), &impCombien_, [this] { continuerImpression(); }, [this] { annulerImpression(); });
    alerteExpPanel1_ = creerPanneau(QStringLiteral("Exportation"), &expCombien1_, [this] { continuerExportation1(); }, [this] { annulerExportation(); });

    // The tabs receive the group of the list as well as this window, so the group has to exist
    // before they are created.
    creerOnglets(onglets(), onglets_, static_cast<QObject*>(this), oconstEOD_.get());
}

OMaquetteEc::~OMaquetteEc()
{
    // Observer and delegates go first: a selection event during the teardown would otherwise reach
    // tableViewSelectionDidChange while the tabs are being released. The panel goes last because
    // the table used here lives in it, and the two confirmation panels have no parent to delete
    // them.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    ui_->oconstTBV->setTableViewDelegate(nullptr);
    oconstEOD_->setDelegate(nullptr);
    libererOnglets(onglets_);
    delete alerteImpPanel_;
    delete alerteExpPanel1_;
    delete panel_;
}

// Builds a confirmation window, hidden until it is run as a modal session. The caller's pointer
// receives the read-only count field, which is filled just before each opening. The buttons do not
// close the window; the two callbacks must stop the session and hide it.
QWidget* OMaquetteEc::creerPanneau(const QString& titre, QLineEdit** combien, std::function<void()> continuer, std::function<void()> annuler)
{
    auto* p = new QWidget(nullptr, Qt::Window);
    p->setWindowTitle(titre);
    auto* layout = new QVBoxLayout(p);
    *combien = new QLineEdit(p);
    (*combien)->setReadOnly(true);
    layout->addWidget(*combien);
    layout->addWidget(new QLabel(QStringLiteral("Voulez-vous continuer ?"), p));
    auto* boutons = new QHBoxLayout;
    auto* oui = new QPushButton(QStringLiteral("Continuer"), p);
    oui->setObjectName(QStringLiteral("continuer"));
    auto* non = new QPushButton(QStringLiteral("Annuler"), p);
    non->setObjectName(QStringLiteral("annuler"));
    boutons->addWidget(non);
    boutons->addWidget(oui);
    layout->addLayout(boutons);
    connect(oui, &QAbstractButton::clicked, this, std::move(continuer));
    connect(non, &QAbstractButton::clicked, this, std::move(annuler));
    return p;
}

ui::TableView* OMaquetteEc::oconstTBV() const { return ui_->oconstTBV; }
ui::ViewSwapper* OMaquetteEc::oconstSwapView() const { return ui_->oconstSwapView; }
QLineEdit* OMaquetteEc::oconstTTitre() const { return ui_->oconstTTitre; }
QLineEdit* OMaquetteEc::oconstTMecCode() const { return ui_->oconstTMecCode; }
QLineEdit* OMaquetteEc::oconstTMecLibelle() const { return ui_->oconstTMecLibelle; }

// The order is that of kFiltres, which limiterConstantes reads by index. The same list serves to
// reset, lock and restore the filters, so a new filter needs an entry in both places.
QList<QComboBox*> OMaquetteEc::filtres() const
{
    return {ui_->oconstTSelection,   ui_->oconstTComposante, ui_->oconstTLibre,       ui_->oconstTGroupe,
            ui_->oconstTGroupeImpair, ui_->oconstTGroupePair, ui_->oconstTSeuilImpair, ui_->oconstTSeuilPair};
}

// Gives null for a column out of range or a tab that was not created, and callers test for it.
OMaquetteOnglet* OMaquetteEc::onglet(int colonne) const
{
    return colonne >= 0 && colonne < nombreOnglets ? onglets_[size_t(colonne)].get() : nullptr;
}

QLineEdit* OMaquetteEc::titre(int colonne) const
{
    // Indexed without a test: the column must be 0 to 4, which loadOngletBox checks before it
    // calls.
    QLineEdit* titres[] = {ui_->oconstTTitre1, ui_->oconstTTitre2, ui_->oconstTTitre3, ui_->oconstTTitre4, ui_->oconstTTitre5};
    return titres[colonne];
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void OMaquetteEc::load()
{
    TVSetEnabled = true;
    // The delegates are set before the tabs load, but the list stays empty until afficher fills
    // it.
    ui_->oconstTBV->setTableViewDelegate(this);
    oconstEOD_->setDelegate(this);
    chargerOnglets(onglets_, ui_->oconstSwapView);
    chargerNotificationsOnglets(onglets_);
    onglet_->selectCellAtRow(0, 0);
    loadOngletBox();
}

void OMaquetteEc::loadNotifications()
{
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("byFiche2ToOMaquetteEc"), nullptr,
                                                                [this](const auto& n) { executerNotification(n); });
}

void OMaquetteEc::setTVEnabled(bool on)
{
    // Kept in a field for two later uses: selectionShouldChangeInTableView refuses a change of row
    // while it is false, and afficher applies it again to the refilled filters.
    TVSetEnabled = on;
    onglet_->setEnabled(on);
    // Every filter but the budget.
    for (QComboBox* c : filtres())
        if (c != ui_->oconstTComposante)
            c->setEnabled(on);
    for (auto& o : onglets_)
        if (o)
            o->setTVEnabled(on);
}

void OMaquetteEc::afficher()
{
    // A window already on screen keeps its filters and its selection. Opening a hidden one starts
    // afresh: filters emptied, filled for the current reference year, then the list read with
    // every filter on "Tout".
    if (panel_->isVisible())
        return;
    initialiserConstantes();
    configurerConstantes();
    limiterConstantes();
    setTVEnabled(TVSetEnabled);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

// Leaves each filter with "Tout" alone. It must run before configurerConstantes, which only
// appends and would otherwise list each item twice.
void OMaquetteEc::initialiserConstantes()
{
    for (QComboBox* c : filtres()) {
        c->clear();
        c->insertItem(0, kTout);
        c->setCurrentIndex(0);
    }
    if (OMaquetteOnglet* o = onglet(0))
        o->initialiserConstantes();
}

void OMaquetteEc::configurerConstantes()
{
    Superviseur* app = Superviseur::superviseur();
    KVADataBusOC* bus = app ? app->superDataBus() : nullptr;
    if (bus) {
        const QVariant annee = app->anneeReference();
        const QString sep = ControlHelpers::itemSeparator();
        // Disciplines marked valid whose period covers the year, a missing start or end counting
        // as open. For 2024, one running from 2020 without an end is kept, while one that ended in
        // 2023 is left out.
        for (const auto& r : bus->fetchArray(QStringLiteral("VrelFormationDiscipline"),
                                             QStringLiteral("((fannDebut = %@) or (fannDebut <= %@)) and ((fannFin = %@) or (fannFin >= %@)) and fdscValidite = 'O'"),
                                             {foundation::null(), annee, foundation::null(), annee}, {orm::SortOrdering::ascending(QStringLiteral("fdscCodeComplet"))}))
            ui_->oconstTSelection->addItem(app->recupererChaine(r->valueForKey(QStringLiteral("fdscKey"))) + sep
                                           + app->recupererChaine(r->valueForKey(QStringLiteral("fdscCodeComplet"))) + sep
                                           + app->recupererChaine(r->valueForKey(QStringLiteral("fdscLibelle"))));
        // Budgets belong to a single year, so the filter is filled for the reference year alone.
        // The structure comes first in the item and the key second, which is why kFiltres reads
        // field 1.
        for (const auto& r : bus->fetchArray(QStringLiteral("VrelConstanteBudget"), QStringLiteral("fannKey = %@"), {annee},
                                             {orm::SortOrdering::ascending(QStringLiteral("lcStructure"))}))
            ui_->oconstTComposante->addItem(app->recupererChaine(r->valueForKey(QStringLiteral("lcStructure"))) + sep
                                            + app->recupererChaine(r->valueForKey(QStringLiteral("cbudKey"))));
    }
    ui_->oconstTLibre->addItems({QStringLiteral("N ---> E.C. Normal"), QStringLiteral("O ---> E.C. Libre")});
    ui_->oconstTGroupe->addItems({QStringLiteral("O ---> OUI"), QStringLiteral("N ---> NON")});
    for (QComboBox* c : {ui_->oconstTGroupeImpair, ui_->oconstTGroupePair, ui_->oconstTSeuilImpair, ui_->oconstTSeuilPair})
        c->addItems(kEtats);
    if (OMaquetteOnglet* o = onglet(0))
        o->configurerConstantes();
}

// ---------------------------------------------------------------------------------------------
// The list

void OMaquetteEc::limiterConstantes()
{
    ui::TableView* t = ui_->oconstTBV;
    // Without this, emptying the selection and replacing the rows would each call back and send
    // the tabs a passing selection.
    t->setTableViewDelegate(nullptr);
    oconstEOD_->setDelegate(nullptr);
    t->deselectAll();
    oconstEOD_->clearSelection();

    Superviseur* app = Superviseur::superviseur();
    QString format = QStringLiteral("fannKey = %@");
    QVariantList args{app ? app->anneeReference() : QVariant()};
    const QList<QComboBox*> combos = filtres();
    // Each filter not on "Tout" adds one condition and one argument, in the same order. With year
    // 2024 and "O ---> E.C. Libre" chosen, the format is "fannKey = %@ and mecLibre = %@" and the
    // arguments are 2024 and "O".
    for (int i = 0; i < combos.size(); ++i) {
        if (combos[i]->currentIndex() <= 0)
            continue;
        format += QStringLiteral(" and ") + QLatin1String(kFiltres[size_t(i)].condition);
        args << ControlHelpers::recupererValeur(kFiltres[size_t(i)].champ, combos[i]);
    }
    QList<orm::RecordPtr> rows;
    if (app && app->superDataBus())
        rows = app->superDataBus()->fetchArray(QStringLiteral("VrelMaquetteEc"), format, args, {});
    // Without a data bus the rows are empty, so the list is cleared and does not keep the previous
    // result.
    oconstEOD_->setObjectArray(rows);

    // Put back before the first row is selected, since it is that selection which brings the tabs
    // to the new element.
    t->setTableViewDelegate(this);
    oconstEOD_->setDelegate(this);
    if (oconstEOD_->count() > 0)
        t->selectRow(0, false);
    else
        tableViewSelectionDidChange(t); // the tabs must not go on showing an element no longer listed
}

// Whichever filter changed, the whole query is rebuilt, because the conditions are combined.
void OMaquetteEc::comboBoxSelectionDidChange(QComboBox*) { limiterConstantes(); }

void OMaquetteEc::executerNotification(const foundation::Notification& n)
{
    // Another window asks for an element. In both cases the filters end on "Tout", by afficher for
    // a hidden window and by hand for a visible one; a filter left on could hide the element asked
    // for.
    if (!panel_->isVisible()) {
        afficher();
        ui::Alert::run(QStringLiteral("Avertissement..."), QStringLiteral("Vous allez etre redirige directement sur le descriptif del 'E.C."),
                       QStringLiteral("OK"));
    } else {
        for (QComboBox* c : filtres())
            c->setCurrentIndex(0);
        ui_->oconstTMecCode->clear();
        ui_->oconstTMecLibelle->clear();
        limiterConstantes();
    }
    const orm::RecordPtr ec = orm::recordFromVariant(n.userInfo.value(QStringLiteral("monObjet")));
    // With the delegate on, selecting in the group would call
    // displayGroupDidChangeSelectedObjects, which takes the selection from the table. The table is
    // still on its earlier row, so the element just found would be lost.
    oconstEOD_->setDelegate(nullptr);
    if (!ec || !oconstEOD_->selectObject(ec))
        oconstEOD_->clearSelection();
    oconstEOD_->setDelegate(this);
    ui::TableView* t = ui_->oconstTBV;
    const QList<int> selection = oconstEOD_->selectionIndexes();
    // The element is missing from the message or is not in the list of the year: no row is left
    // selected, rather than the first one that limiterConstantes chose.
    if (selection.isEmpty()) {
        t->deselectAll();
        return;
    }
    t->selectRow(selection.first(), false);
    t->scrollTo(t->model()->index(selection.first(), 0));
}

void OMaquetteEc::rafraichirElements(const QString& table)
{
    // The discipline and budget filters list those tables: filled again, each keeps its choice.
    if (table == QLatin1String("VREL_FORMATION_DISCIPLINE") || table == QLatin1String("VREL_CONSTANTE_BUDGET")) {
        if (!panel_->isVisible())
            return;
        // The choices are kept as text because the refill may move the items to other indexes.
        QStringList choix;
        for (const QComboBox* c : filtres())
            choix << c->currentText();
        initialiserConstantes();
        configurerConstantes();
        const QList<QComboBox*> combos = filtres();
        // An item that has gone, or whose label has changed, is not found: findText gives -1,
        // which becomes 0, and that filter returns to "Tout".
        for (int i = 0; i < combos.size(); ++i)
            combos[i]->setCurrentIndex(qMax(0, combos[i]->findText(choix[i])));
        rafraichirElements();
        return;
    }
    // When the tabs report that the table fed one of their combos, the combos are refreshed and
    // the list is not read again.
    if (!OMaquetteOnglet::rafraichirCombosDes(onglets_, table))
        rafraichirElements();
}

void OMaquetteEc::rafraichirElements()
{
    if (!panel_->isVisible())
        return;
    // Read before the list is refilled, because limiterConstantes moves the selection to the first
    // row.
    const int ligne = ui_->oconstTBV->selectedRow();
    limiterConstantes();
    reselectionnerLigne(ui_->oconstTBV, ligne, oconstEOD_->count());
    // The ECTS texts reload on their own broadcasts.
    for (int i : {0, 1, 3, 4})
        if (OMaquetteOnglet* o = onglet(i))
            o->rafraichirElements();
}

void OMaquetteEc::loadOngletBox()
{
    // No button selected gives a negative column, and the tab shown stays in place.
    const int colonne = onglet_->selectedColumn();
    if (colonne < 0 || colonne >= nombreOnglets)
        return;
    montrerOnglet(ui_->oconstSwapView, onglet(colonne), ui_->oconstTTitre, titre(colonne)->text());
}

// ---------------------------------------------------------------------------------------------
// Tables

bool OMaquetteEc::selectionShouldChangeInTableView(ui::TableView*) { return TVSetEnabled; }

// Carries the table's row to the group, then to the tabs. It is also called directly when the list
// is empty, so that the tabs get the key 0.
void OMaquetteEc::tableViewSelectionDidChange(ui::TableView* table)
{
    // Selecting rows of the group here must not bring us back.
    const bool delegue = oconstEOD_->delegate() == this;
    oconstEOD_->setDelegate(nullptr);
    oconstEOD_->clearSelection();
    myIndex = table->selectedRow();
    myPrimaryKey = 0;
    if (myIndex > -1 && oconstEOD_->count() > 0) {
        // A row beyond the group's end falls back to the first element.
        if (myIndex >= oconstEOD_->count())
            myIndex = 0;
        oconstEOD_->setSelectionIndexes({myIndex});
        myPrimaryKey = oconstEOD_->selectedObject()->valueForKey(QStringLiteral("mecKey"));
    }
    // Put back only if it was on at entry: a caller that had taken it off restores it at its own
    // time.
    if (delegue)
        oconstEOD_->setDelegate(this);
    // With no element selected the key is the number 0, so the tabs receive "0" and never an empty
    // text.
    const QString cle = QString::number(myPrimaryKey.toLongLong());
    for (auto& o : onglets_)
        if (o)
            o->selectionnerEOD(cle);
}

void OMaquetteEc::displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group)
{
    if (group != oconstEOD_.get())
        return;
    // The table decides: a selection made in the group is replaced by the row selected on screen.
    // The delegate is off during the call, so the group's own change does not come back here.
    oconstEOD_->setDelegate(nullptr);
    tableViewSelectionDidChange(ui_->oconstTBV);
    oconstEOD_->setDelegate(this);
}

void OMaquetteEc::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    Superviseur* app = Superviseur::superviseur();
    const orm::RecordPtr r = table->tableModel()->recordAt(row);
    // Gives an empty text when the row has no record, so none of the colour tests below applies to
    // it.
    const auto texte = [&](const char* cle) { return r && app ? app->recupererChaine(r->valueForKey(QLatin1String(cle))) : QString(); };
    cell.font = ui::fontNamed(QStringLiteral("Helvetica-Bold"), 12);
    cell.backgroundColor = table->palette().color(table->backgroundRole());
    cell.textColor = Qt::black;
    if (texte("mecLibre") == QLatin1String("O"))
        cell.backgroundColor = Qt::white;
    // Tested after the free elements' white, so that an invalid group shows red in its own column
    // even on a free element.
    if (column.identifier == QLatin1String("grpValide") && texte("grpValide") == QLatin1String("N")) {
        cell.backgroundColor = Qt::red;
        cell.textColor = Qt::white;
    }
    // The selected row keeps the table's selection colour.
    cell.drawsBackground = row != table->selectedRow();
}

void OMaquetteEc::tableViewColumnDidMove(ui::TableView* table) { table->sortByColumnOrder(); }

// ---------------------------------------------------------------------------------------------
// Print and export

void OMaquetteEc::imprimerListe()
{
    if (ControlHelpers::listeVide(oconstEOD_.get(), QStringLiteral("aucun E.C."), QStringLiteral("imprimer")))
        return;
    // The count is that of the whole filtered list, not of the selected row: the print covers
    // every element listed.
    impCombien_->setText(QStringLiteral("selection de %1 E.C.").arg(oconstEOD_->count()));
    ui::ModalSessions::instance().runModalForWindow(alerteImpPanel_);
}

bool OMaquetteEc::executerProcedureEditer(const QString& liste)
{
    Superviseur* app = Superviseur::superviseur();
    // The procedure receives the agent, the year and the chain of element keys. Its result is not
    // returned here; remplirTravail reads it from a view by the agent's key.
    return app->superDataBus()->executerProcedure(QStringLiteral("pLmdInsXecEffectifs"), {{QStringLiteral("dlogkey"), app->agent()},
                                                                                          {QStringLiteral("fannkey"), app->anneeReference()},
                                                                                          {QStringLiteral("mecchaine"), liste}});
}

QString OMaquetteEc::mecChaine() const
{
    // Each key is followed by "$" and one more closes the chain: keys 12 and 15 give "12$15$$".
    QString liste;
    for (const auto& r : oconstEOD_->displayedObjects())
        liste += Superviseur::superviseur()->recupererChaine(r->valueForKey(QStringLiteral("mecKey"))) + QLatin1Char('$');
    return liste + QLatin1Char('$');
}

bool OMaquetteEc::remplirTravail()
{
    // On failure the data bus has told why; the panel stays for another try or a cancel.
    if (!executerProcedureEditer(mecChaine()))
        return false;
    Superviseur* app = Superviseur::superviseur();
    // Only this agent's rows are read. True means that the procedure ran, not that there are rows:
    // an empty group is handled by the callers.
    oeditEOD_->setObjectArray(app->superDataBus()->fetchArray(QStringLiteral("VrelExportationEcEffectifs"), QStringLiteral("dlogKey = %d"),
                                                              {app->agent()}, {}));
    return true;
}

void OMaquetteEc::continuerImpression()
{
    if (!remplirTravail())
        return;
    // An empty result makes no report, but the panel still closes. The message of sansEffectif
    // comes once the modal session has ended, so it does not open over the panel.
    if (oeditEOD_->count() > 0)
        constructReportPDF();
    ui::ModalSessions::instance().stopModal();
    alerteImpPanel_->hide();
    sansEffectif(oeditEOD_.get(), "imprimer");
}

void OMaquetteEc::annulerImpression()
{
    ui::ModalSessions::instance().stopModal();
    alerteImpPanel_->hide();
}

void OMaquetteEc::constructReportPDF()
{
    Superviseur* app = Superviseur::superviseur();
    const int annee = app->anneeReference().toInt();
    // When the year is not a calendar year it is shown over two: 2024 gives "2024 / 2025".
    // Otherwise the number stands alone.
    const QString lAnnee = app->anneeCivile() == QLatin1String("NON") ? QStringLiteral("%1 / %2").arg(annee).arg(annee + 1) : QString::number(annee);
    const QVariantMap info{{QStringLiteral("laDate"), QDateTime::currentDateTime().toTimeZone(app->defaultTimeZone()).toString(QStringLiteral("dd/MM/yyyy"))},
                           {QStringLiteral("lAnnee"), lAnnee}};
    app->printPDF(QStringLiteral("OMaquetteEc"), documents::RecordRows(oeditEOD_->displayedObjects()), info);
}

void OMaquetteEc::exporterListe()
{
    if (ControlHelpers::listeVide(oconstEOD_.get(), QStringLiteral("aucun E.C."), QStringLiteral("exporter")))
        return;
    // Index 0 is "Tout" and -1 means no item at all; both are refused before the confirmation
    // opens.
    if (ui_->oconstTComposante->currentIndex() <= 0) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."),
                       QStringLiteral("Choisissez d'abord une composante : les charges s'exportent composante par composante !"),
                       QStringLiteral("OK"));
        return;
    }
    expCombien1_->setText(QStringLiteral("selection de %1 E.C.").arg(oconstEOD_->count()));
    ui::ModalSessions::instance().runModalForWindow(alerteExpPanel1_);
}

void OMaquetteEc::continuerExportation1()
{
    // On failure the modal session must go on, since the panel remains open; it is stopped only
    // after the rows have been read and exported.
    if (!remplirTravail())
        return;
    if (oeditEOD_->count() > 0)
        constructExport1();
    ui::ModalSessions::instance().stopModal();
    alerteExpPanel1_->hide();
    sansEffectif(oeditEOD_.get(), "exporter");
}

void OMaquetteEc::annulerExportation()
{
    ui::ModalSessions::instance().stopModal();
    alerteExpPanel1_->hide();
}

QString OMaquetteEc::texteExport1() const
{
    Superviseur* app = Superviseur::superviseur();
    // Titles and values are matched by position only, so a column added or moved here must be
    // added or moved in the row below too.
    const QStringList entete = {QStringLiteral("Discipline"),        QStringLiteral("EC_Code"),           QStringLiteral("EC_Libelle"),
                                QStringLiteral("AP_Parite"),         QStringLiteral("AP_Code"),           QStringLiteral("AP_Mode"),
                                QStringLiteral("AP_Mutualisation"),  QStringLiteral("AP_Valeur"),         QStringLiteral("AP_Seuil"),
                                QStringLiteral("AP_Libelle"),        QStringLiteral("AP_Effectif_Total"), QStringLiteral("AP_Effectif_Present "),
                                QStringLiteral("AP_Effectif_Difference"), QStringLiteral("AP_Grp_Prevu"), QStringLiteral("AP_Grp_Calcule"),
                                QStringLiteral("AP_HETD_Prevu"),     QStringLiteral("AP_HETD_Calcule"),   QStringLiteral("AP_Intervenants")};
    documents::SpreadsheetText texte;
    texte.addRow(entete);
    for (const auto& r : oeditEOD_->displayedObjects()) {
        const auto t = [&](const char* chemin) { return app->recupererChaine(r->valueForKeyPath(QLatin1String(chemin))); };
        // A null value reads as 0 and is written "0.00", unlike the equivalent hours, which can
        // stay empty.
        const auto f = [&](const char* chemin) { return r->valueForKeyPath(QLatin1String(chemin)).toFloat(); };
        // Kept apart because they serve twice, as columns of their own and in the equivalent
        // hours. The planned groups come from the linked teaching record, the calculated ones from
        // the work row itself.
        const float heures = f("toVrelMaquetteAp.mapValeur");
        const float prevus = f("toVrelMaquetteAp.mapGroupePrevu");
        const float calcules = f("mapGroupes");
        const QVariant num = r->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireCode.mhcoNumerateur"));
        const QVariant den = r->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireCode.mhcoDenominateur"));
        // An hour code without a usable ratio leaves its equivalent hours empty.
        const auto hetd = [&](float groupes) {
            const auto h = orvanel::heuresEquivalentTd(heures, groupes, num, den);
            return h ? deuxDecimales(*h) : QString();
        };
        // The difference column is total less present: 30 and 27.5 give "2.50", and it turns
        // negative when more are present than counted in the total.
        const QStringList ligne = {t("fdscCode"),
                                   t("mecCode"),
                                   t("mecLibelle"),
                                   t("mrapSemestre"),
                                   t("toVrelMaquetteAp.mhcoCode"),
                                   t("toVrelMaquetteAp.mhmoCode"),
                                   t("toVrelMaquetteRepartitionAp.mrapMutualisation"),
                                   deuxDecimales(heures),
                                   deuxDecimales(f("toVrelMaquetteAp.mapSeuil")),
                                   t("mapLibelle"),
                                   deuxDecimales(f("mapEffectif")),
                                   deuxDecimales(f("mapEffectifReel")),
                                   deuxDecimales(f("mapEffectif") - f("mapEffectifReel")),
                                   deuxDecimales(prevus),
                                   deuxDecimales(calcules),
                                   hetd(prevus),
                                   hetd(calcules),
                                   t("xmecIntervenants")};
        texte.addRow(ligne);
    }
    return texte.text();
}

// The text is complete before it is handed over, and continuerExportation1 calls this only when
// there is at least one row.
void OMaquetteEc::constructExport1() { Superviseur::superviseur()->exporterDansTableurLesElements(texteExport1()); }
