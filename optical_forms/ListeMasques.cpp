/*
 * Keeps a table, its display group and its window in step. preparer() binds the group to the
 * table; remplir() then loads records and selects the first row, choisir() carries the table's row
 * into the group and answers its key, and rafraichir() wraps a new fetch so that the row survives
 * it. An event filter on the window applies the close rule and runs enPartant when the window
 * hides.
 */
#include "ListeMasques.h"

#include "PanneauGelant.h"

#include <QEvent>
#include <QHeaderView>

ListeMasques::ListeMasques(QWidget* fenetre, ui::TableView* table, orm::DisplayGroup& groupe, const QString& cle, QObject* parent)
    : QObject(parent), fenetre_(fenetre), table_(table), groupe_(groupe), cle_(cle)
{
    fenetre_->installEventFilter(this);
    gel_ = new PanneauGelant(fenetre_, this);
}

ListeMasques::~ListeMasques()
{
    if (fenetre_)
        fenetre_->removeEventFilter(this);
}

void ListeMasques::preparer(const orm::SortOrderings& tri, const QList<ui::TableColumn>& colonnes)
{
    groupe_.setSortOrderings(tri);
    groupe_.setSelectsFirstObjectAfterFetch(false);
    table_->setDisplayGroup(&groupe_);
    table_->setColumns(colonnes);
    table_->setSortsOnHeaderClick(false);
    table_->horizontalHeader()->setSectionsMovable(true);
    table_->verticalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
}

void ListeMasques::montrer() { gel_->afficherSurFenetre(); }

bool ListeMasques::fermer()
{
    if (fermetureAutorisee && !fermetureAutorisee())
        return false;
    gel_->fermer();
    return true;
}

void ListeMasques::remplir(const QList<orm::RecordPtr>& masques)
{
    table_->deselectAll();
    // The flag covers the group changes only, so code that follows the group's selection can ask
    // enSelection() and skip them. It is down again before the table selects row 0.
    enSelection_ = true;
    groupe_.clearSelection();
    groupe_.setObjectArray(masques);
    enSelection_ = false;
    table_->reloadData();
    if (groupe_.count() > 0)
        table_->selectRow(0, false);
}

QVariant ListeMasques::choisir(int& index)
{
    index = table_->selectedRow();
    QVariant cle = 0;
    const int n = int(groupe_.displayedObjects().size());
    enSelection_ = true;
    groupe_.clearSelection();
    if (index > -1 && n > 0) {
        if (index >= n)
            index = 0;
        groupe_.setSelectionIndexes({index});
        cle = groupe_.displayedObjects().at(index)->valueForKey(cle_);
    }
    enSelection_ = false;
    return cle;
}

void ListeMasques::rafraichir(const std::function<void()>& rechercher, const std::function<void()>& choisi)
{
    int ligne = std::max(0, table_->selectedRow());
    rechercher();
    const int n = int(groupe_.displayedObjects().size());
    // With row 4 selected and 3 masks left, ligne becomes 2; with none left it becomes -1 and
    // choisi does not run.
    if (ligne >= n)
        ligne = n - 1;
    if (n > 0 && ligne != table_->selectedRow()) {
        table_->selectRow(ligne, false);
        choisi();
    }
}

bool ListeMasques::eventFilter(QObject* objet, QEvent* event)
{
    // Returning true ends the event here, so a refused close never reaches the window.
    if (objet == fenetre_ && event->type() == QEvent::Close && fermetureAutorisee && !fermetureAutorisee()) {
        event->ignore();
        return true;
    }
    if (objet == fenetre_ && event->type() == QEvent::Hide && enPartant)
        enPartant();
    return QObject::eventFilter(objet, event);
}
