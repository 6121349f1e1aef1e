#pragma once
// The tabs a window creates by class name; the module registers their factories at start.
#include <QHash>
#include <QString>

#include <array>
#include <memory>

class OMaquetteOnglet;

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

    // The tabs of the window, one per class name; a class without a factory leaves its column empty.
    template <std::size_t N, typename... Args>
    static void creerOnglets(const std::array<QString, N>& classes, std::array<std::unique_ptr<OMaquetteOnglet>, N>& onglets,
                             Args... args)
    {
        const auto& fabriques = fabriquesOnglets();
        for (std::size_t i = 0; i < N; ++i) {
            const auto it = fabriques.constFind(classes[i]);
            if (it != fabriques.constEnd() && *it)
                onglets[i] = (*it)(args...);
        }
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

// The tabs' views belong to the window's container: the tabs go first, taking their views
// out of it, before the window's panel goes with the container.
void libererOnglet(std::unique_ptr<OMaquetteOnglet>& onglet);
template <std::size_t N>
void libererOnglets(std::array<std::unique_ptr<OMaquetteOnglet>, N>& onglets)
{
    for (auto& o : onglets)
        libererOnglet(o);
}

// After a window's list was fetched again: the row shown before, or the new last row when the
// list shrank; nothing when it is empty.
void reselectionnerLigne(ui::TableView* table, int ligneAvant, int nombre);
