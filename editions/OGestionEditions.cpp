#include "OGestionEditions.h"

#include "OEditionExamenSurveillance.h"
#include "OEditionIPedagogique.h"
#include "OEditionDaeu.h"
#include "OEditionMaquette.h"
#include "OEditionTamiv.h"
#include "OEditionServices.h"

QList<EntreeMenu> OGestionEditions::menu() const
{
    return {
        {301, "OEditionMaquetteSimple", "Maquette simple"},
        {302, "OEditionMaquetteVolume", "Maquette avec volumes horaires"},
        {303, "OEditionMaquetteControles", "Maquette avec contrôles des connaissances"},
        {304, "OEditionMaquetteGroupes", "Maquette avec groupes"},
        // The complete curriculum has no window: its item stays disabled.
        {305, "OEditionMaquetteComplete", "Maquette complète"},
        {306, "OEditionMaquetteCharges", "Maquette avec charges d'enseignement"},
        {307, "OEditionMaquetteSuperSimple", "Maquette résumée"},
        {311, "OEditionIPedagogiqueParcours", "Inscrits par parcours"},
        {312, "OEditionIPedagogiqueEc", "Inscrits par E.C."},
        {321, "OEditionServices", "Services d'enseignement"},
        {331, "OEditionDaeuConvocation", "D.A.E.U. : convocations"},
        {332, "OEditionDaeuNotes", "D.A.E.U. : feuilles de notes"},
        {341, "OEditionExamenSurveillance", "Surveillances d'examens"},
        {351, "OEditionTamivDuNotes", "Centre de langues : notes du D.U."},
        {352, "OEditionTamivFleNotes", "Centre de langues : notes F.L.E."},
    };
}

QList<Routage> OGestionEditions::routages() const
{
    return {{{"VREL_EXAMEN_SURVEILLANT"}, "OEditionExamenSurveillance", true}};
}

void OGestionEditions::enregistrerFenetres()
{
    // The six curriculum documents.
    OEditionMaquette::enregistrer();
    // The registration lists by track and by element, and the invigilation of examinations.
    OEditionIPedagogique::enregistrer();
    OEditionExamenSurveillance::enregistrer();
    // The access diploma's convocations and jury window; the language centre's two windows.
    OEditionDaeuConvocation::enregistrer();
    OEditionDaeuNotes::enregistrer();
    OEditionTamiv::enregistrer();
    OEditionServices::enregistrer();
}
