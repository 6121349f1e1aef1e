/*
 * Runs a non-modal finder over one entity, told by a DescriptionMaquette, with two combo filters
 * and a list that is refetched when a filter changes. rechercher() fills the combos, loads the
 * list and shows the panel; limiterConstantes() turns the combos into a qualifier;
 * choisirConstante() posts the selected row's key. The table and liste_ both report selection
 * changes, so each handler takes liste_'s delegate off while it works, which keeps them from
 * calling each other. load() comes first: until then TVSetEnabled is false and the table is told
 * to refuse selection changes.
 */
#include "UtilMaquette.h"

#include "ControlHelpers.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_UtilMaquette.h"

#include <QHeaderView>

using orm::Qualifier;
using orm::SortOrdering;

namespace {
// Entry 0 of both combos. It means no filter: limiterConstantes() tests for an index above 0 and
// never reads this text.
const QString tout = QStringLiteral("TOUT ---> TOUT");
}

// conversions_ takes the bus from ctx_, because contexte has already been moved from at that
// point. This works only while d_, ctx_ and conversions_ stay declared in that order in the class.
UtilMaquette::UtilMaquette(DescriptionMaquette description, ContexteSaisie contexte, QObject* parent)
    : QObject(parent), d_(std::move(description)), ctx_(std::move(contexte)), conversions_(ctx_.dataBus)
{
    liste_ = new orm::DisplayGroup(this);
    liste_->setSelectsFirstObjectAfterFetch(true);
    mySort = {SortOrdering::ascending(d_.code), SortOrdering::ascending(d_.attributFiltre)};
    liste_->setSortOrderings(mySort);

    form_ = std::make_unique<Ui::UtilMaquette>();
    panel_ = new QDialog;
    form_->setupUi(panel_);
    panel_->setModal(false);
    panel_->setWindowTitle(d_.titre);
    ui::TableView* tbv = form_->orechTBV;
    tbv->setColumns({ui::TableColumn{d_.code, QStringLiteral("Code")}, ui::TableColumn{d_.libelle, QStringLiteral("Libellé")},
                     ui::TableColumn{d_.attributFiltre, d_.attributFiltre == QLatin1String("fdscCode") ? QStringLiteral("Discipline")
                                                                                                       : QStringLiteral("Domaine")}});
    tbv->setDisplayGroup(liste_);
    // Header clicks do not sort. The order follows the position of the columns instead, through
    // tableViewColumnDidMove(), which is why the sections are movable.
    tbv->setSortsOnHeaderClick(false);
    tbv->setSelectionMode(QAbstractItemView::SingleSelection);
    tbv->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbv->horizontalHeader()->setSectionsMovable(true);
    tbv->verticalHeader()->setDefaultSectionSize(14);
    QFont bold(QStringLiteral("Helvetica"), 12);
    bold.setBold(true);
    tbv->setFont(bold);
    connect(form_->orechBChoisir, &QPushButton::clicked, this, [this] { choisirConstante(form_->orechBChoisir); });
    connect(form_->orechBQuitter, &QPushButton::clicked, this, [this] { quitterConstante(form_->orechBQuitter); });
    // Clearing and filling a combo change its index too, so this signal also fires then.
    // combosDelegues_ mutes it until load() and while rechercher() rebuilds the lists.
    for (QComboBox* combo : {form_->orechTSelection, form_->orechTSemestre})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (combosDelegues_)
                comboBoxSelectionDidChange();
        });
}

// The dialog was created without a parent, so no other QObject deletes it.
UtilMaquette::~UtilMaquette() { delete panel_; }

void UtilMaquette::load()
{
    TVSetEnabled = true;
    initialiserORechBoutons(true);
    form_->orechTBV->setTableViewDelegate(this);
    liste_->setDelegate(this);
    combosDelegues_ = true;
}

void UtilMaquette::initialiserORechBoutons(bool flag)
{
    // The flag governs the choice button only; the user can leave the finder in either case.
    form_->orechBChoisir->setEnabled(flag);
    form_->orechBQuitter->setEnabled(true);
}

void UtilMaquette::initialiserSelection(QComboBox* combo)
{
    combo->clear();
    combo->addItem(tout);
    combo->setCurrentIndex(0);
}

void UtilMaquette::initialiserSemestre(QComboBox* combo) { initialiserSelection(combo); }

void UtilMaquette::configurerSelection(QComboBox* combo)
{
    // Each round supplies one null and the year, to match a pair such as "fannDebut = %@ or
    // fannDebut <= %@". With anneesFiltre at 2 and year 2024 the arguments are null, 2024, null,
    // 2024, and a bound left null in the database counts as open. With 0 the list is empty, so the
    // format must hold no %@.
    QVariantList args;
    for (int i = 0; i < d_.anneesFiltre; ++i)
        args << foundation::null() << annee();
    const auto items = bus().fetchEntityName(d_.entiteFiltre, Qualifier::parse(d_.formatFiltre, args),
                                             {SortOrdering::ascending(d_.champsFiltre.first())});
    for (const auto& r : items) {
        QStringList fields;
        // The order of champsFiltre matters: limiterConstantes() reads part 0 of the chosen item
        // back as the filter value, so the code must come first.
        for (const QString& k : d_.champsFiltre)
            fields << conversions_.recupererChaine(r->valueForKey(k));
        combo->addItem(fields.join(ControlHelpers::itemSeparator()));
    }
}

void UtilMaquette::configurerSemestre(QComboBox* combo)
{
    // Both ends are included: a last semester of 4 adds five entries, 0 to 4. Without the callback
    // only semester 0 is added. The number is part 1 of the item, the part limiterConstantes()
    // reads.
    const int dernier = ctx_.localSemestre ? ctx_.localSemestre() : 0;
    for (int s = 0; s <= dernier; ++s)
        combo->addItem(QStringLiteral("Semestre%1%2").arg(ControlHelpers::itemSeparator()).arg(s));
}

void UtilMaquette::rechercher(QObject*)
{
    if (panel_->isVisible())
        return; // an open finder keeps its filters and its list
    form_->orechTChoix->clear();
    // Muted here, or each clear and first insertion would start a fetch against half-filled
    // combos. The explicit limiterConstantes() below does the work once instead.
    combosDelegues_ = false;
    initialiserSelection(form_->orechTSelection);
    configurerSelection(form_->orechTSelection);
    initialiserSemestre(form_->orechTSemestre);
    configurerSemestre(form_->orechTSemestre);
    combosDelegues_ = true;
    selectionnerEOD();
    limiterConstantes(nullptr);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void UtilMaquette::selectionnerEOD()
{
    myQualifier = Qualifier::parse(QStringLiteral("fannKey = %@"), {annee()});
    myResult = bus().fetchEntityName(d_.entite, myQualifier, {});
    liste_->setObjectArray(myResult);
}

void UtilMaquette::limiterConstantes(QObject*)
{
    // The refetch's own selection changes must not run the handlers half-way.
    ui::TableView* tbv = form_->orechTBV;
    tbv->setTableViewDelegate(nullptr);
    liste_->setDelegate(nullptr);
    tbv->deselectAll();
    liste_->clearSelection();

    std::vector<orm::QualifierPtr> parts{Qualifier::parse(QStringLiteral("fannKey = %@"), {annee()})};
    // Index 0 is the "all" entry and -1 an empty combo; neither adds a condition.
    if (form_->orechTSelection->currentIndex() > 0) {
        myQual0 = Qualifier::parse(d_.attributFiltre + QStringLiteral(" = %@"),
                                   {ControlHelpers::recupererValeur(0, form_->orechTSelection)});
        parts.push_back(myQual0);
    }
    if (form_->orechTSemestre->currentIndex() > 0) {
        // Elements taught in that semester, through the to-many organisation.
        myQual0 = Qualifier::parse(d_.semestre + QStringLiteral(" = %d"),
                                   {ControlHelpers::recupererValeur(1, form_->orechTSemestre).toInt()});
        parts.push_back(myQual0);
    }
    // The year condition is always in parts, so the conjunction is never empty and no filter can
    // reach another year.
    myQualifier = Qualifier::andOf(parts);
    myResult = bus().fetchEntityName(d_.entite, myQualifier, {});
    liste_->setObjectArray(myResult);

    liste_->setDelegate(this);
    tbv->setTableViewDelegate(this);
    // The first row is selected and shown by hand. An empty result selects nothing, and
    // choisirConstante() then answers with its alert.
    if (liste_->count() > 0) {
        liste_->setSelectionIndexes({0});
        tbv->selectRow(0, false);
        montrerLigne(liste_->selectedObject());
    }
}

void UtilMaquette::rafraichirElements()
{
    // A hidden finder needs no refresh, as rechercher() reloads the list when it opens.
    if (!panel_->isVisible())
        return;
    // The place is kept by row number, not by key, and read before the refetch, which selects row
    // 0. No selection (-1) becomes row 0.
    const int garde = qMax(0, form_->orechTBV->selectedRow());
    selectionnerEOD();
    limiterConstantes(nullptr);
    if (liste_->count() > 0) {
        // The list may have shrunk: row 7 kept against 5 remaining rows becomes row 4.
        const int row = qMin(garde, liste_->count() - 1);
        liste_->setSelectionIndexes({row});
        form_->orechTBV->selectRow(row, false);
        montrerLigne(liste_->selectedObject());
    }
}

void UtilMaquette::montrerLigne(const orm::RecordPtr& r)
{
    if (!r)
        return;
    form_->orechTCode->setText(conversions_.recupererChaine(r->valueForKey(d_.code)));
    form_->orechTLibelle->setText(conversions_.recupererChaine(r->valueForKey(d_.libelle)));
    form_->orechTAbrev->setText(conversions_.recupererChaine(r->valueForKey(d_.abrev)));
}

void UtilMaquette::choisirConstante(QObject*)
{
    // An empty list is ruled out before the selected object is asked for; both cases end in the
    // same alert.
    const orm::RecordPtr r = liste_->count() > 0 ? liste_->selectedObject() : nullptr;
    if (!r) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a rien dans la selection !"), QStringLiteral("OK"));
        return;
    }
    myPrimaryKey = r->valueForKey(d_.cle);
    myKeysArray = {QStringLiteral("Key")};
    myObjectsArray = {myPrimaryKey};
    foundation::NotificationCenter::defaultCenter().post(d_.notification, this, {{QStringLiteral("Key"), myPrimaryKey}});
    // The panel stays open for the next choice: the user sees that this one was taken.
    form_->orechTChoix->setText(QStringLiteral("Choisi : %1 - %2. La fenêtre reste ouverte pour en choisir d'autres.")
                                    .arg(conversions_.recupererChaine(r->valueForKey(d_.code)),
                                         conversions_.recupererChaine(r->valueForKey(d_.libelle))));
}

void UtilMaquette::quitterConstante(QObject*) { panel_->hide(); }

void UtilMaquette::comboBoxSelectionDidChange() { limiterConstantes(nullptr); }

void UtilMaquette::tableViewSelectionDidChange(ui::TableView* table)
{
    const int row = table->selectedRow();
    // A cleared selection reports row -1; the text fields then keep the last row shown.
    if (liste_->count() == 0 || row < 0)
        return;
    // Without this, moving the group's selection would call displayGroupDidChangeSelectedObjects()
    // and show the same row twice.
    liste_->setDelegate(nullptr);
    liste_->setSelectionIndexes({qMin(row, liste_->count() - 1)});
    liste_->setDelegate(this);
    montrerLigne(liste_->selectedObject());
}

void UtilMaquette::displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group)
{
    group->setDelegate(nullptr);
    montrerLigne(group->selectedObject());
    group->setDelegate(this);
}

void UtilMaquette::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    // The selected row paints no background of its own, so the table's highlight stays visible;
    // other rows take the window colour.
    if (row == table->selectedRow()) {
        cell.drawsBackground = false;
        return;
    }
    cell.backgroundColor = table->palette().color(QPalette::Window);
    cell.textColor = Qt::black;
    cell.drawsBackground = true;
}

void UtilMaquette::tableViewColumnDidMove(ui::TableView* table) { table->sortByColumnOrder(); }

// ---------------------------------------------------------------------------------------------

UtilMaquetteEc::UtilMaquetteEc(ContexteSaisie contexte, QObject* parent)
    : UtilMaquette({QStringLiteral("VrelMaquetteEc"), QStringLiteral("mecKey"), QStringLiteral("mecCode"), QStringLiteral("mecLibelle"),
                    QStringLiteral("mecLibelleCourt"), QStringLiteral("fdscCode"),
                    QStringLiteral("toVrelMaquetteOrganisationEc.moecSemestre"), QStringLiteral("VrelFormationDiscipline"),
                    QStringLiteral("((fannDebut = %@) or (fannDebut <= %@)) and ((fannFin = %@) or (fannFin >= %@)) and fdscValidite = 'O'"),
                    2, {QStringLiteral("fdscCode"), QStringLiteral("fdscLibelle")}, QStringLiteral("ecIsSelected"),
                    QStringLiteral("Elements")},
                   std::move(contexte), parent)
{
}

// The domain format holds no %@, hence a year count of 0. mueLibelle serves as both label and
// abbreviation, and the items have three parts, with the code still first.
UtilMaquetteUe::UtilMaquetteUe(ContexteSaisie contexte, QObject* parent)
    : UtilMaquette({QStringLiteral("VrelMaquetteUe"), QStringLiteral("mueKey"), QStringLiteral("mueCode"), QStringLiteral("mueLibelle"),
                    QStringLiteral("mueLibelle"), QStringLiteral("fdomCode"),
                    QStringLiteral("toVrelMaquetteOrganisationUe.moueSemestre"), QStringLiteral("VrelFormationDomaine"),
                    QStringLiteral("fdomValidite = 'O'"), 0,
                    {QStringLiteral("fdomCode"), QStringLiteral("fdomLibelle"), QStringLiteral("fdomType")},
                    QStringLiteral("ueIsSelected"), QStringLiteral("Unites d'enseignement")},
                   std::move(contexte), parent)
{
}
