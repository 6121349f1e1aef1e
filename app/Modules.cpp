#include "Modules.h"

#include "FenetresConstantes.h"
#include "Fiche.h"
#include "OBPVDetailExamen.h"
#include "OBPVMatrice.h"
#include "OGestionBilans.h"
#include "OGestionC2I.h"
#include "OGestionConstantes.h"
#include "OGestionDiplomes.h"
#include "OGestionEditions.h"
#include "OGestionIPedagogiques.h"
#include "OGestionMaquettes.h"
#include "OGestionMasques.h"
#include "OGestionRecherches.h"
#include "ORecherches.h"
#include "OGestionVae.h"
#include "OIPedagogiqueLecteur.h"
#include "OMasqueQcm.h"
#include "OMasqueEnquete.h"
#include "OVaeAttestation.h"
#include "Onglets.h"

namespace {
template <class M>
std::function<std::unique_ptr<OGestionModule>(QObject*)> gestionnaire()
{
    return [](QObject* parent) -> std::unique_ptr<OGestionModule> { return std::make_unique<M>(parent); };
}
} // namespace

void registerModules()
{
    OGestionMaquettes::enregistrerFenetres();
    OGestionBilans::enregistrerFenetres();
    OGestionDiplomes::enregistrerFenetres();
    OGestionIPedagogiques::enregistrerFenetres();
    OGestionEditions::enregistrerFenetres();
    // The registrations manager's optical-reader masks window (tag 210).
    OIPedagogiqueLecteur::enregistrer();
    // The masks manager's multiple-choice window (tag 501).
    OMasqueQcm::enregistrer();
    // The masks manager's survey window (tag 502).
    OMasqueEnquete::enregistrer();
    // The attestation panel of prior experience, opened by its notification.
    OVaeAttestation::enregistrer();
    enregistrerFenetresRecherches();
    // The examinations tab's own marks sheet.
    fabriqueFeuilleNotesExamen() = [] { return std::make_unique<OBPVDetailExamen>(); };
    // The jury minutes' deliberation grid.
    fabriqueGrilleJury() = [] { return std::make_unique<OBPVMatrice>(); };
    auto& f = moduleFactories();
    f.fiche = [](int index, QObject* parent) -> std::unique_ptr<FicheOnglet> {
        switch (index) {
        case 0: return std::make_unique<Fiche1>(parent);
        case 1: return std::make_unique<Fiche2>(parent);
        default: return std::make_unique<Fiche3>(parent);
        }
    };
    // The order of the module host: loading, switch relay and refresh routing follow it.
    f.managers = {
        gestionnaire<OGestionConstantes>(), gestionnaire<OGestionMaquettes>(), gestionnaire<OGestionIPedagogiques>(),
        gestionnaire<OGestionEditions>(),   gestionnaire<OGestionRecherches>(), gestionnaire<OGestionMasques>(),
        gestionnaire<OGestionBilans>(),     gestionnaire<OGestionDiplomes>(),   gestionnaire<OGestionVae>(),
        gestionnaire<OGestionC2I>(),
    };
    enregistrerFenetresConstantes();
}
