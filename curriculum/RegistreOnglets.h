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
