/*
 * Closes and destroys panels, and keeps the rows and selection of their tables in step with the
 * display groups behind them.
 */
#include "PanneauxInscriptions.h"

#include "FermetureDemandee.h"
#include "Superviseur.h"

namespace panneaux {

void demanderFermeture(QWidget* panneau, std::function<bool()> fermer)
{
    panneau->installEventFilter(new FermetureDemandee(panneau, std::move(fermer)));
}

void liberer(QWidget* panneau, bool rendreApplication)
{
    if (!panneau)
        return;
    if (rendreApplication && panneau->isVisible() && Superviseur::superviseur())
        Superviseur::superviseur()->setTVEnabled(true);
    // Detached before the deletion, so that no table calls its delegate while the panel is being
    // destroyed.
    for (ui::TableView* t : panneau->findChildren<ui::TableView*>())
        t->setTableViewDelegate(nullptr);
    delete panneau;
}

ui::TableColumn colonne(const QString& cle, const QString& titre, int largeur, Qt::Alignment a)
{
    return {cle, titre, {}, a, largeur};
}

void remplir(orm::DisplayGroup& groupe, ui::TableView* table, const QList<orm::RecordPtr>& lignes, int& silence)
{
    // Raised around the whole refill and counted, so nested fills stay silent until the outermost
    // one ends.
    ++silence;
    table->deselectAll();
    groupe.clearSelection();
    groupe.setObjectArray(lignes);
    table->reloadData();
    --silence;
}

int reselectionner(ui::TableView* table)
{
    orm::DisplayGroup& groupe = *table->displayGroup();
    const int ligne = table->selectedRow();
    groupe.clearSelection();
    if (ligne < 0 || groupe.count() == 0)
        return -1;
    // With 3 rows, selected row 2 is kept but row 4 falls back to row 0.
    const int choisie = ligne < groupe.count() ? ligne : 0;
    groupe.setSelectionIndexes({choisie});
    return choisie;
}

} // namespace panneaux
