#include "Modules.h"

#include "Fiche.h"
#include "Onglets.h"

void registerModules()
{
    auto& f = moduleFactories();
    f.fiche = [](int index, QObject* parent) -> std::unique_ptr<FicheOnglet> {
        switch (index) {
        case 0: return std::make_unique<Fiche1>(parent);
        case 1: return std::make_unique<Fiche2>(parent);
        default: return std::make_unique<Fiche3>(parent);
        }
    };
}
