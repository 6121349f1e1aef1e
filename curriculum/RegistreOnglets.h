#pragma once
// The tabs a window creates by class name; the module registers their factories at start.
#include <QHash>
#include <QString>

// Fenetre only keeps the registries of two windows apart when their factories look alike.
template <typename Fenetre, typename Fabrique>
class RegistreOnglets {
public:
    static QHash<QString, Fabrique>& fabriquesOnglets()
    {
        static QHash<QString, Fabrique> fabriques;
        return fabriques;
    }
    static void enregistrerOnglet(const QString& classe, Fabrique fabrique)
    {
        fabriquesOnglets().insert(classe, std::move(fabrique));
    }
};

class OMaquetteOnglet;
class QLineEdit;
namespace ui {
class TableView;
class ViewSwapper;
} // namespace ui

// The tab of the chosen column in the window's swap view (emptied when the tab is absent; left
// as it is when it shows that tab already), with the tab's title above it.
void montrerOnglet(ui::ViewSwapper* swap, OMaquetteOnglet* onglet, QLineEdit* titre, const QString& texte);

// After a window's list was fetched again: the row shown before, or the new last row when the
// list shrank; nothing when it is empty.
void reselectionnerLigne(ui::TableView* table, int ligneAvant, int nombre);
