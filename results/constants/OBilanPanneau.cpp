/*
 * Shared base of the panels: it ties tables to display groups, loads and reselects rows, converts
 * between fields and values, and asks or refuses through alerts. lier registers each table and
 * group pair in tables_ with the panel as delegate of both, and the later lookups by group depend
 * on that registration. A selection change in a group comes in here and goes on to
 * tableViewSelectionDidChange, which a panel overrides, with the group's delegate taken off first.
 * After a write, ecrireFait passes the action on and has the other modules updated.
 */
#include "OBilanPanneau.h"

#include "ControlHelpers.h"
#include "KVADataBusOC.h"
#include "Superviseur.h"
#include "ui/Alert.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

OBilanPanneau::OBilanPanneau(QObject* parent) : QObject(parent) {}

// A table may already be gone, in which case its QPointer is null, but the groups are used
// unchecked and must still exist here. Both lose the panel as delegate before view_ is deleted, so
// nothing triggered by that deletion calls back into a panel being destroyed.
OBilanPanneau::~OBilanPanneau()
{
    for (auto& [table, group] : tables_) {
        if (table)
            table->setTableViewDelegate(nullptr);
        group->setDelegate(nullptr);
    }
    delete view_;
}

Superviseur* OBilanPanneau::app() { return Superviseur::superviseur(); }

KVADataBusOC* OBilanPanneau::bus() { return app() ? app()->superDataBus() : nullptr; }

QString OBilanPanneau::chaine(const QVariant& v) const { return app() ? app()->recupererChaine(v) : v.toString(); }

void OBilanPanneau::lier(ui::TableView* table, orm::DisplayGroup* group, const QList<ui::TableColumn>& colonnes)
{
    table->setDisplayGroup(group);
    table->setColumns(colonnes);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSortsOnHeaderClick(false);
    table->horizontalHeader()->setSectionsMovable(true);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(15);
    table->verticalHeader()->hide();
    table->setTableViewDelegate(this);
    group->setDelegate(this);
    tables_ << qMakePair(QPointer<ui::TableView>(table), group);
}

// Gives the first table bound to the group, so a group should be bound only once. The result is
// null for a group that never went through lier or whose table has been destroyed.
ui::TableView* OBilanPanneau::tableDe(const orm::DisplayGroup* group) const
{
    for (const auto& [table, g] : tables_)
        if (g == group)
            return table;
    return nullptr;
}

void OBilanPanneau::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    // The selected row gets no background of its own; the other rows are filled with the table's
    // background colour.
    if (row == table->selectedRow()) {
        cell.drawsBackground = false;
        return;
    }
    cell.backgroundColor = table->palette().color(table->backgroundRole());
    cell.drawsBackground = true;
}

void OBilanPanneau::tableViewColumnDidMove(ui::TableView* table) { table->sortByColumnOrder(); }

void OBilanPanneau::displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group)
{
    ui::TableView* table = tableDe(group);
    if (!table)
        return;
    // Taken off so that a selection change made by the handler does not re-enter this method.
    // prendreSelection puts the delegate back before it returns, so a handler that changes the
    // selection after calling it is notified again.
    group->setDelegate(nullptr);
    tableViewSelectionDidChange(table);
    group->setDelegate(this);
}

void OBilanPanneau::remplirCombo(QComboBox* combo, const QStringList& items)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

QString OBilanPanneau::code(const QComboBox* combo) { return ControlHelpers::recupererValeur(0, combo); }

QVariant OBilanPanneau::codeEntier(const QComboBox* combo)
{
    const QString c = code(combo);
    // An empty code becomes a null QVariant, which keeps "nothing chosen" distinct from code 0.
    // "12" gives 12, and text that is not a number gives 0.
    return c.isEmpty() ? QVariant() : QVariant(c.toLongLong());
}

void OBilanPanneau::montrer(const QString& champ, const QVariant& valeur)
{
    if (auto* e = outlet<QLineEdit>(champ))
        e->setText(chaine(valeur));
}

QString OBilanPanneau::texte(const QString& champ) const
{
    auto* e = outlet<QLineEdit>(champ);
    // A field that does not exist reads as an empty string, so callers cannot tell it from an
    // empty field.
    return e ? chaine(e->text()) : QString();
}

QVariant OBilanPanneau::decimal(const QString& champ) const
{
    return app() ? app()->conversions().recupererDecimal(texte(champ)) : QVariant();
}

void OBilanPanneau::charger(orm::DisplayGroup* group, const QString& entite, const QString& format, const QVariantList& valeurs)
{
    // Without a bus the fetch is skipped, but the group and its table are still redrawn.
    if (bus())
        bus()->fetchTable(group, entite, format, valeurs, {}, false);
    group->updateDisplayedObjects();
    if (ui::TableView* table = tableDe(group))
        table->reloadData();
}

orm::RecordPtr OBilanPanneau::prendreSelection(ui::TableView* table)
{
    orm::DisplayGroup* group = table->displayGroup();
    group->setDelegate(nullptr);
    group->clearSelection();
    // myIndex is stored before the range check, so it can lie outside the group; the record
    // returned is then null and the group's selection stays empty.
    myIndex = table->selectedRow();
    orm::RecordPtr r;
    if (myIndex >= 0 && myIndex < group->count()) {
        group->setSelectionIndexes({myIndex});
        r = group->selectedObject();
    }
    group->setDelegate(this);
    return r;
}

void OBilanPanneau::rechargerEnGardantLaLigne(orm::DisplayGroup* group, const std::function<void()>& recharger)
{
    ui::TableView* table = tableDe(group);
    // The row is noted before the reload, which may change the selection; no selection counts as
    // row 0.
    int ligne = table ? qMax(0, table->selectedRow()) : 0;
    recharger();
    const int n = int(group->displayedObjects().size());
    // If the list got shorter, the last row is taken: row 4 of a list reduced to 3 rows becomes
    // row 2. An empty list gives -1, and the test below then selects nothing.
    if (ligne >= n)
        ligne = n - 1;
    if (table && n > 0)
        table->selectRow(ligne, false);
}

void OBilanPanneau::refuser(const QString& titre, const QString& message) { ui::Alert::run(titre, message, QStringLiteral("OK")); }

void OBilanPanneau::refuserSelection() { refuser(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a rien dans la selection !")); }

void OBilanPanneau::refuserLecture() { refuser(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !")); }

bool OBilanPanneau::confirmer(const QString& message)
{
    // OUI is the button that answers Other, so any other answer counts as a no.
    return ui::Alert::run(QStringLiteral("MODIFICATION"), message, QStringLiteral("NON"), QString(), QStringLiteral("OUI"))
           == ui::AlertAnswer::Other;
}

void OBilanPanneau::ecrireFait(const QString& cle, const QString& table, const QString& action)
{
    // Needs a live Superviseur, whereas bus, chaine and decimal cope without one.
    app()->repercuterMouchard(cle, table, action);
    app()->mettreAJourLesAutresModules(table);
}
