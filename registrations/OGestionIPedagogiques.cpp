/*
 * Supplies the menu, the refresh routes and the window factories of the pedagogical registrations.
 * The three are tied together only by the text of the class names, so a renamed window has to be
 * changed in each list where it appears. The factories are registered by a static function, which
 * needs no manager object; the manager is handed to a factory when a window is built.
 */
#include "OGestionIPedagogiques.h"

#include "OIPedagogiqueALaCarte.h"
#include "OIPedagogiqueEcLibres.h"
#include "OIPedagogiqueFiche.h"

#include "ModeleInscriptions.h"
#include "OIPedagogiqueEc.h"
#include "OIPedagogiqueDiagnostique.h"
#include "OIPedagogiqueRecuperation.h"

// The tags stay between 200 and 299, the hundred that centaines() declares.
QList<EntreeMenu> OGestionIPedagogiques::menu() const
{
    return {
        {201, "OIPedagogiqueParcours", "Inscriptions aux parcours"},
        {202, "OIPedagogiqueEcChoix", "Inscriptions aux E.C. à choix"},
        {203, "OIPedagogiqueEcAutres", "Inscriptions aux autres E.C."},
        {204, "OIPedagogiqueEcLibres", "E.C. libres"},
        {205, "OIPedagogiqueALaCarte", "Inscriptions par paniers"},
        {210, "OIPedagogiqueLecteur", "Fiches du lecteur optique"},
        {211, "OIPedagogiqueFiche", "Fiche d'inscription pédagogique"},
        {220, "OIPedagogiqueDiagnostiqueEc", "Diagnostic des crédits par E.C."},
        {221, "OIPedagogiqueDiagnostiqueUe", "Diagnostic des crédits par U.E."},
        {230, "OIPedagogiqueRecuperation", "Reprise de l'année précédente"},
    };
}

QList<Routage> OGestionIPedagogiques::routages() const
{
    using namespace inscriptions;
    // EcLibre appears in two routes: by itself for the free elements, and through inscriptions()
    // for the registration form. The append works on the temporary list that inscriptions()
    // returns, so it does not add the name for other callers.
    return {
        {{tables::MasqueEntete, tables::MasqueEdition}, "OIPedagogiqueLecteur", true},
        {{tables::EcLibre}, "OIPedagogiqueEcLibres", true},
        {tables::inscriptions() << tables::MaquetteUeAilleurs, "OIPedagogiqueFiche", true},
    };
}

void OGestionIPedagogiques::enregistrerFenetres()
{
    // One line per window built; a class without a factory keeps its tag inert.
    enregistrerFenetre(QStringLiteral("OIPedagogiqueFiche"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OIPedagogiqueFiche>(g); });
    enregistrerFenetre(QStringLiteral("OIPedagogiqueALaCarte"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OIPedagogiqueALaCarte>(g); });
    enregistrerFenetre(QStringLiteral("OIPedagogiqueEcLibres"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OIPedagogiqueEcLibres>(g); });
    enregistrerFenetresGrilles();
    enregistrerFenetre(QStringLiteral("OIPedagogiqueRecuperation"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OIPedagogiqueRecuperation>(g); });
    // The two credit diagnostics: one window, two variants.
    enregistrerFenetre(QStringLiteral("OIPedagogiqueDiagnostiqueEc"), [](OGestionModule* g) -> std::unique_ptr<OFenetre> {
        // The variant's description is made inside the factory, anew for each window built.
        return std::make_unique<OIPedagogiqueDiagnostique>(diagnostic::elements(), g);
    });
    enregistrerFenetre(QStringLiteral("OIPedagogiqueDiagnostiqueUe"), [](OGestionModule* g) -> std::unique_ptr<OFenetre> {
        return std::make_unique<OIPedagogiqueDiagnostique>(diagnostic::unites(), g);
    });
}
