/*
 * Runs the window of units: a list filtered by domain, and three tabs that follow its selected
 * row. limiterConstantes fetches the units of the reference year and refills oconstEOD_; a
 * selection change in the table or the group leads to montrerSelection, which hands the unit's key
 * to each tab. While contents are replaced by code, delegates are taken off or comboDelegue_ is
 * lowered, then put back, so that the tabs are not told of half-made states. Printing collects the
 * rows of the listed units in a second group, oeditEOD_, behind a modal panel.
 */
#include "OMaquetteUe.h"

#include "ControlHelpers.h"
#include "FenetreMaquette.h"
#include "Superviseur.h"
#include "documents/RowSource.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Browser.h"
#include "ui/Matrix.h"
#include "ui/ModalSession.h"
#include "ui/ViewSwapper.h"
#include "ui_OMaquetteUe.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using orm::Qualifier;
using orm::SortOrdering;

namespace {
// Both code and label of the filter's first entry; limiterConstantes recognises it by its index 0,
// not by this text.
const QString kTout = QStringLiteral("TOUT");
Superviseur* app() { return Superviseur::superviseur(); }
} // namespace

const std::array<QString, OMaquetteUe::nombreOnglets>& OMaquetteUe::onglets()
{
    // The position in this array is the column number used everywhere: in the matrix of tab
    // buttons, in onglet() and in titre().
    static const std::array<QString, nombreOnglets> o = {
        QStringLiteral("OMaquetteUeDescriptif"), QStringLiteral("OMaquetteUeEquipe"), QStringLiteral("OMaquetteUeEcts")};
    return o;
}



OMaquetteUe::OMaquetteUe(QObject* parent) : OFenetre(parent)
{
    ui_ = std::make_unique<Ui::OMaquetteUe>();
    panel_ = panneauFenetre(*ui_);

    // What the interface file would hold: the lists and their sort, the table's binding and font.
    oconstEOD_ = new orm::DisplayGroup(this);
    oconstEOD_->setSortOrderings({SortOrdering::ascending(QStringLiteral("mueCode")), SortOrdering::ascending(QStringLiteral("fdomCode"))});
    oeditEOD_ = new orm::DisplayGroup(this);
    // Print order: by unit first, through the relation to the unit, then by the fields of the row
    // itself, and last by the element's code. continuerImpression fetches without any sort and
    // leaves the order to this group.
    oeditEOD_->setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelMaquetteUe.mueCode")),
                                 SortOrdering::ascending(QStringLiteral("toVrelMaquetteUe.fdomCode")),
                                 SortOrdering::ascending(QStringLiteral("mrecOrdre")), SortOrdering::ascending(QStringLiteral("mtecCode")),
                                 SortOrdering::ascending(QStringLiteral("mrecNiveau")),
                                 SortOrdering::ascending(QStringLiteral("toVrelMaquetteEc.mecCode"))});
    ui::TableView* tbv = ui_->oconstTBV;
    preparerListe(tbv, oconstEOD_,
                  {{QStringLiteral("mueCode"), QStringLiteral("Code")},
                   {QStringLiteral("mueLibelle"), QStringLiteral("Libellé")},
                   {QStringLiteral("fdomCode"), QStringLiteral("Domaine")}});
    // Dragging a header changes the sort as well, through tableViewColumnDidMove.
    tbv->horizontalHeader()->setSectionsMovable(true);
    tbv->setFont(ui::fontNamed(QStringLiteral("Helvetica-Bold"), 12));

    onglet_ = creerMatriceOnglets({QStringLiteral("Descriptif"), QStringLiteral("Equipe"), QStringLiteral("E.C.T.S.")}, ui_->oconstOngletBox,
                                  ui_->ongletLayout, this, [this] { loadOngletBox(); });

    // The print panel.
    impression_ = new QDialog;
    impression_->setObjectName(QStringLiteral("alerteImpPanel"));
    impression_->setWindowTitle(QStringLiteral("Impression"));
    auto* layout = new QVBoxLayout(impression_);
    combien_ = new QLineEdit(impression_);
    combien_->setObjectName(QStringLiteral("oconstTCombien"));
    combien_->setReadOnly(true);
    layout->addWidget(combien_);
    auto* boutons = new QHBoxLayout;
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), impression_);
    annuler->setObjectName(QStringLiteral("oimpBAnnuler"));
    auto* continuer = new QPushButton(QStringLiteral("Continuer"), impression_);
    continuer->setObjectName(QStringLiteral("oimpBContinuer"));
    boutons->addWidget(annuler);
    boutons->addWidget(continuer);
    layout->addLayout(boutons);

    connect(ui_->oconstBImprimer, &QPushButton::clicked, this, [this] { imprimerListe(); });
    connect(continuer, &QPushButton::clicked, this, [this] { continuerImpression(); });
    connect(annuler, &QPushButton::clicked, this, [this] { annulerImpression(); });
    // Quitter does what the window's close box does; Choisir finds the unit typed above the list.
    connect(ui_->orechBQuitter, &QPushButton::clicked, this, [this] { panel_->close(); });
    connect(ui_->orechBChoisir, &QPushButton::clicked, this, [this] { choisirUnite(); });
    // Return in either search field does the same as the Choisir button.
    for (QLineEdit* champ : {ui_->oconstTMueCode, ui_->oconstTMueLibelle})
        connect(champ, &QLineEdit::returnPressed, this, [this] { choisirUnite(); });
    // activated is sent for the user's choices only, not for setCurrentIndex: code that changes
    // the filter must call limiterConstantes itself.
    connect(ui_->oconstTSelection, &QComboBox::activated, this, [this] {
        if (comboDelegue_)
            comboBoxSelectionDidChange();
    });

    creerOnglets(onglets(), onglets_, this);
}

OMaquetteUe::~OMaquetteUe()
{
    // The observer holds a lambda on this object, so it goes before anything it uses is torn down.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // Table and group would otherwise call back into a window that is being destroyed, for
    // instance when their selection changes.
    ui_->oconstTBV->setTableViewDelegate(nullptr);
    oconstEOD_->setDelegate(nullptr);
    libererOnglets(onglets_);
    delete impression_;
    delete panel_;
}

OMaquetteOnglet* OMaquetteUe::onglet(int colonne) const
{
    return colonne >= 0 && colonne < nombreOnglets ? onglets_[size_t(colonne)].get() : nullptr;
}

ui::TableView* OMaquetteUe::oconstTBV() const { return ui_->oconstTBV; }
ui::ViewSwapper* OMaquetteUe::oconstSwapView() const { return ui_->oconstSwapView; }
QComboBox* OMaquetteUe::oconstTSelection() const { return ui_->oconstTSelection; }
QLineEdit* OMaquetteUe::oconstTTitre() const { return ui_->oconstTTitre; }
QLineEdit* OMaquetteUe::oconstTMueCode() const { return ui_->oconstTMueCode; }
QLineEdit* OMaquetteUe::oconstTMueLibelle() const { return ui_->oconstTMueLibelle; }

QLineEdit* OMaquetteUe::titre(int colonne) const
{
    // No range check here: the column must be 0, 1 or 2, which loadOngletBox tests before calling.
    QLineEdit* titres[] = {ui_->oconstTTitre1, ui_->oconstTTitre2, ui_->oconstTTitre3};
    return titres[colonne];
}

orm::RecordPtr OMaquetteUe::uniteSelectionnee() const
{
    return oconstEOD_->count() > 0 ? oconstEOD_->selectedObject() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void OMaquetteUe::load()
{
    TVSetEnabled_ = true;
    ui_->oconstTBV->setTableViewDelegate(this);
    oconstEOD_->setDelegate(this);
    comboDelegue_ = true;
    chargerOnglets(onglets_, ui_->oconstSwapView);
    chargerNotificationsOnglets(onglets_);
    // loadOngletBox reads the selected column, so the first cell has to be chosen before it is
    // called.
    onglet_->selectCellAtRow(0, 0);
    loadOngletBox();
}

void OMaquetteUe::loadNotifications()
{
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("byFiche2ToOMaquetteUe"), nullptr,
                                                                [this](const auto& n) { executerNotification(n); });
}

void OMaquetteUe::afficher()
{
    // An open window keeps its filter and its list.
    if (panel_->isVisible())
        return;
    // The filter is refilled with its handler off; the list is then fetched once, by the explicit
    // limiterConstantes below, when the filter is complete.
    comboDelegue_ = false;
    initialiserConstantes();
    configurerConstantes();
    comboDelegue_ = true;
    limiterConstantes();
    // The edit state may have been set while the window was closed; it is applied again to the
    // filter, the matrix and the tabs.
    setTVEnabled(TVSetEnabled_);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void OMaquetteUe::initialiserConstantes()
{
    initialiserDomaine(ui_->oconstTSelection);
    if (OMaquetteOnglet* descriptif = onglet(0))
        descriptif->initialiserConstantes();
}

void OMaquetteUe::configurerConstantes()
{
    configurerDomaine(ui_->oconstTSelection);
    if (OMaquetteOnglet* descriptif = onglet(0))
        descriptif->configurerConstantes();
}

void OMaquetteUe::initialiserDomaine(QComboBox* combo)
{
    combo->clear();
    // Built as code, separator, label like the other entries, so that field 0 can be read from any
    // of them.
    combo->addItem(kTout + ControlHelpers::itemSeparator() + kTout);
    combo->setCurrentIndex(0);
}

void OMaquetteUe::configurerDomaine(QComboBox* combo)
{
    KVADataBusOC* bus = app() ? app()->superDataBus() : nullptr;
    // Without a data bus the filter keeps its single entry "TOUT".
    if (!bus)
        return;
    const auto rows = bus->fetchEntityName(QStringLiteral("VrelFormationDomaine"), bus->newCondition(QStringLiteral("fdomValidite = 'O'")),
                                           {SortOrdering::ascending(QStringLiteral("fdomCode"))});
    const QString sep = ControlHelpers::itemSeparator();
    // Each entry is "code, label, type" joined by the separator; field 0, the code, is what
    // limiterConstantes filters on.
    for (const auto& r : rows)
        combo->addItem(app()->recupererChaine(r->valueForKey(QStringLiteral("fdomCode"))) + sep
                       + app()->recupererChaine(r->valueForKey(QStringLiteral("fdomLibelle"))) + sep
                       + app()->recupererChaine(r->valueForKey(QStringLiteral("fdomType"))));
}

void OMaquetteUe::comboBoxSelectionDidChange() { limiterConstantes(); }

void OMaquetteUe::limiterConstantes()
{
    ui::TableView* tbv = ui_->oconstTBV;
    // The new contents must not run the selection logic half-way.
    tbv->setTableViewDelegate(nullptr);
    oconstEOD_->setDelegate(nullptr);
    tbv->deselectAll();
    oconstEOD_->clearSelection();

    KVADataBusOC* bus = app() ? app()->superDataBus() : nullptr;
    QList<orm::RecordPtr> rows;
    if (bus) {
        // The year always limits the list, the domain only when one is chosen: year 2024 with
        // domain "SCI" gives fannKey = 2024 and fdomCode = SCI.
        myQualifier = Qualifier::parse(QStringLiteral("fannKey = %@"), {app()->anneeReference()});
        // Index 0 is "TOUT" and -1 is no choice at all: neither adds a condition.
        if (ui_->oconstTSelection->currentIndex() > 0) {
            myQual0 = Qualifier::parse(QStringLiteral("fdomCode = %@"), {ControlHelpers::recupererValeur(0, ui_->oconstTSelection)});
            myQualifier = Qualifier::andOf({myQualifier, myQual0});
        }
        rows = bus->fetchEntityName(QStringLiteral("VrelMaquetteUe"), myQualifier, {});
    }
    // When there is no bus, rows is still empty and the list is cleared.
    oconstEOD_->setObjectArray(rows);

    // Both delegates are back before row 0 is selected, since that selection is what brings the
    // first unit to the tabs.
    oconstEOD_->setDelegate(this);
    tbv->setTableViewDelegate(this);
    // An empty list selects nothing: the tabs keep what they showed.
    if (oconstEOD_->count() > 0)
        tbv->selectRow(0, false);
}

void OMaquetteUe::choisirUnite()
{
    const QString code = ui_->oconstTMueCode->text().trimmed(), libelle = ui_->oconstTMueLibelle->text().trimmed();
    // An empty field fits every unit, as every string starts with and contains the empty string.
    // One field may be left empty, but with both empty any row would do, so that is refused.
    if (code.isEmpty() && libelle.isEmpty()) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Tapez le début du code ou une partie du libellé de l'U.E. à choisir !"),
                       QStringLiteral("OK"));
        return;
    }
    const auto unites = oconstEOD_->displayedObjects();
    // Both tests must hold, ignoring case: "ma" and "alg" fit the unit MA101 "Algèbre", but not
    // MA102 "Analyse".
    const auto convient = [&](const orm::RecordPtr& r) {
        return app()->recupererChaine(r->valueForKey(QStringLiteral("mueCode"))).startsWith(code, Qt::CaseInsensitive)
               && app()->recupererChaine(r->valueForKey(QStringLiteral("mueLibelle"))).contains(libelle, Qt::CaseInsensitive);
    };
    // From the row after the selected one, so that choosing again goes on to the next unit that fits.
    ui::TableView* tbv = ui_->oconstTBV;
    // selectedRow is -1 when nothing is selected, which makes the search start at row 0.
    const int n = int(unites.size()), depart = tbv->selectedRow() + 1;
    for (int k = 0; k < n; ++k) {
        // Wraps round the end: with 5 rows and row 3 selected, the order is 4, 0, 1, 2, 3. The
        // selected row comes last, so it is found again when no other fits. An empty list never
        // enters the loop, so there is no division by zero.
        const int ligne = (depart + k) % n;
        if (!convient(unites[ligne]))
            continue;
        tbv->selectRow(ligne, false);
        tbv->scrollTo(tbv->model()->index(ligne, 0));
        return;
    }
    ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Aucune U.E. de la liste ne correspond au code ou au libellé tapé !"),
                   QStringLiteral("OK"));
}

// ---------------------------------------------------------------------------------------------
// Redirect from the diploma year's units

void OMaquetteUe::executerNotification(const foundation::Notification& n)
{
    if (!panel_->isVisible()) {
        afficher();
        ui::Alert::run(QStringLiteral("Avertissement..."), QStringLiteral("Vous allez etre redirige directement sur le descriptif del 'U.E."),
                       QStringLiteral("OK"));
    } else {
        // afficher does nothing for an open window, so the filter is put back on "TOUT" here:
        // under another domain the unit sought could be absent from the list. setCurrentIndex does
        // not start the filter's handler, hence the explicit refill.
        ui_->oconstTSelection->setCurrentIndex(0);
        ui_->oconstTMueCode->clear();
        ui_->oconstTMueLibelle->clear();
        limiterConstantes();
    }
    // When the notification brings no unit, the window stays on what limiterConstantes selected,
    // the first row.
    const orm::RecordPtr unite = orm::recordFromVariant(n.userInfo.value(QStringLiteral("monObjet")));
    if (!unite)
        return;
    // The table then takes the group's selection, which shows the unit in the tabs.
    oconstEOD_->setDelegate(nullptr);
    // The group is used only to find the unit's position; the tabs must follow the table's
    // selection below, not this one.
    const bool trouve = oconstEOD_->selectObject(unite);
    oconstEOD_->setDelegate(this);
    // A unit that is not in this year's list leaves the current selection of the table in place.
    if (!trouve || oconstEOD_->selectionIndexes().isEmpty())
        return;
    const int ligne = oconstEOD_->selectionIndexes().first();
    ui::TableView* tbv = ui_->oconstTBV;
    tbv->selectRow(ligne, false);
    tbv->scrollTo(tbv->model()->index(ligne, 0));
}

// ---------------------------------------------------------------------------------------------
// Tabs, edit state, refresh

void OMaquetteUe::loadOngletBox()
{
    // The test also protects titre(), which indexes its array directly.
    const int colonne = onglet_->selectedColumn();
    if (colonne < 0 || colonne >= nombreOnglets)
        return;
    montrerOnglet(ui_->oconstSwapView, onglet(colonne), ui_->oconstTTitre, titre(colonne)->text());
}

void OMaquetteUe::setTVEnabled(bool on)
{
    // Kept even when the window is closed, because afficher applies it again.
    TVSetEnabled_ = on;
    onglet_->setEnabled(on);
    ui_->oconstTSelection->setEnabled(on);
    for (auto& o : onglets_)
        if (o)
            o->setTVEnabled(on);
}

void OMaquetteUe::rafraichirElements(const QString& table)
{
    // The domain filter lists that table: filled again, it keeps its choice and the list.
    if (table == QLatin1String("VREL_FORMATION_DOMAINE") && panel_->isVisible()) {
        QComboBox* filtre = ui_->oconstTSelection;
        // The choice is kept by its text, because positions can shift: a new domain sorted before
        // the chosen one moves it from index 2 to 3.
        const QString choix = filtre->currentText();
        comboDelegue_ = false;
        initialiserDomaine(filtre);
        configurerDomaine(filtre);
        // findText gives -1 when the domain is gone or its label has changed; qMax turns that into
        // 0, which is "TOUT".
        filtre->setCurrentIndex(qMax(0, filtre->findText(choix)));
        comboDelegue_ = true;
    }
    // The list and the tabs are refreshed as a whole only when rafraichirCombosDes returns false
    // for this table.
    if (!OMaquetteOnglet::rafraichirCombosDes(onglets_, table))
        rafraichirElements();
}

void OMaquetteUe::rafraichirElements()
{
    if (!panel_->isVisible())
        return;
    // Read before limiterConstantes, which goes back to row 0; it is a position that is kept, not
    // a unit.
    const int ligne = ui_->oconstTBV->selectedRow();
    limiterConstantes();
    reselectionnerLigne(ui_->oconstTBV, ligne, oconstEOD_->count());
    for (auto& o : onglets_)
        if (o)
            o->rafraichirElements();
}

// ---------------------------------------------------------------------------------------------
// Selection and table display

void OMaquetteUe::tableViewSelectionDidChange(ui::TableView* table)
{
    // Selections in other tables leave the tabs alone.
    if (table == ui_->oconstTBV)
        montrerSelection();
}

void OMaquetteUe::displayGroupDidChangeSelectedObjects(orm::DisplayGroup*)
{
    // Whatever the group, the list's selection is shown again.
    montrerSelection();
}

void OMaquetteUe::montrerSelection()
{
    // The logic selects rows of the group: without its delegate it does not come back here.
    const bool delegue = oconstEOD_->delegate() == this;
    oconstEOD_->setDelegate(nullptr);
    oconstEOD_->clearSelection();
    myIndex = ui_->oconstTBV->selectedRow();
    // 0 stands for no unit, and remains when the table has no selected row or the group is empty.
    myPrimaryKey = 0;
    if (myIndex > -1 && oconstEOD_->count() > 0) {
        // The table's row can lie beyond the end of the group, for example row 7 when 3 units are
        // left: the first unit is then taken.
        if (myIndex >= oconstEOD_->count())
            myIndex = 0;
        oconstEOD_->setSelectionIndexes({myIndex});
        myPrimaryKey = oconstEOD_->selectedObject()->valueForKey(QStringLiteral("mueKey"));
    }
    // The tabs take the key as text; an empty value is passed as "0" too, so they are told of "no
    // unit" in one form only.
    const QString cle = foundation::isEmptyValue(myPrimaryKey) ? QStringLiteral("0") : myPrimaryKey.toString();
    // All tabs get the key, not only the visible one, so changing tab needs no new selection.
    for (auto& o : onglets_)
        if (o)
            o->selectionnerEOD(cle);
    if (delegue)
        oconstEOD_->setDelegate(this);
}

void OMaquetteUe::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    if (row == table->selectedRow()) {
        // The table's selection colour shows through.
        cell.drawsBackground = false;
        return;
    }
    // Rows outside the selection are painted with the table's own background and black text.
    cell.backgroundColor = table->palette().color(table->backgroundRole());
    cell.textColor = Qt::black;
    cell.drawsBackground = true;
}

void OMaquetteUe::tableViewColumnDidMove(ui::TableView* table) { table->sortByColumnOrder(); }

// ---------------------------------------------------------------------------------------------
// Print

void OMaquetteUe::imprimerListe()
{
    // With an empty list the print panel is not opened.
    if (ControlHelpers::listeVide(oconstEOD_, QStringLiteral("aucune U.E."), QStringLiteral("imprimer")))
        return;
    combien_->setText(QStringLiteral("selection de %1 U.E.").arg(oconstEOD_->count()));
    // The modal run is ended by stopModal, which both buttons of the panel reach through their
    // handlers.
    app()->runModalForWindow(impression_);
}

void OMaquetteUe::continuerImpression()
{
    KVADataBusOC* bus = app()->superDataBus();
    QList<orm::RecordPtr> lignes;
    // One fetch per displayed unit, in the list's order; a unit without elements adds nothing to
    // the rows.
    for (const auto& unite : oconstEOD_->displayedObjects())
        lignes << bus->fetchSansMessageEntityName(QStringLiteral("VrelMaquetteRepartitionEc"),
                                                  Qualifier::parse(QStringLiteral("mueKey = %@"), {unite->valueForKey(QStringLiteral("mueKey"))}),
                                                  {});
    oeditEOD_->setObjectArray(lignes);
    // The report reads oeditEOD_, so the group must be filled first; with no rows no report is
    // made.
    if (oeditEOD_->count() > 0)
        constructReportPDF();
    // The modal run ends and the panel is hidden before the alert, which would otherwise open over
    // a panel still waiting for an answer.
    app()->stopModal();
    impression_->hide();
    if (oeditEOD_->count() == 0)
        ui::Alert::run(QStringLiteral("ATTENTION"), QStringLiteral("Les U.E. de la liste ne contiennent aucun E.C. : rien à imprimer."),
                       QStringLiteral("OK"));
}

void OMaquetteUe::annulerImpression()
{
    // Same closing steps as after printing; oeditEOD_ keeps its contents until the next print.
    app()->stopModal();
    impression_->hide();
}

void OMaquetteUe::constructReportPDF()
{
    const QVariant annee = app()->anneeReference();
    // When anneeCivile is "NON" the year spans two calendar years: 2024 is printed as "2024 /
    // 2025". Otherwise the year is printed alone.
    const QVariant lAnnee = app()->anneeCivile() == QLatin1String("NON")
                                ? QVariant(QStringLiteral("%1 / %2").arg(app()->recupererChaine(annee)).arg(annee.toInt() + 1))
                                : annee;
    // Keys and values are paired by position, so the two arrays must keep the same length and
    // order: laDate goes with today's date, lAnnee with the year text.
    myKeysArray = {QStringLiteral("laDate"), QStringLiteral("lAnnee")};
    myObjectsArray = {QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), lAnnee};
    QVariantMap info;
    for (int i = 0; i < myKeysArray.size(); ++i)
        info.insert(myKeysArray[i], myObjectsArray[i]);
    app()->printPDF(QStringLiteral("OMaquetteUe"), documents::RecordRows(oeditEOD_->displayedObjects()), info);
}
