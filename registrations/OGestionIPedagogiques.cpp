#include "OGestionIPedagogiques.h"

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
    return {
        {{"VREL_MASQUE_ENTETE", "VREL_MASQUE_EDITION"}, "OIPedagogiqueLecteur", true},
        {{"VREL_INSCRIPTION_EC_LIBRE"}, "OIPedagogiqueEcLibres", true},
        {{"VREL_INSCRIPTION_SEMESTRE", "VREL_INSCRIPTION_UE", "VREL_INSCRIPTION_UE_X", "VREL_INSCRIPTION_UE_C",
          "VREL_INSCRIPTION_EC", "VREL_INSCRIPTION_EC_LIBRE", "VREL_INSCRIPTION_EC_C", "VREL_INSCRIPTION_EC_CARTE",
          "VREL_INSCRIPTION_EC_REMPLACE", "VREL_INSCRIPTION_EC_PATRIMOINE", "VREL_INSCRIPTION_AP", "VREL_INSCRIPTION_ELT",
          "VREL_MAQUETTE_UE_X"},
         "OIPedagogiqueFiche", true},
    };
}
