/*
 * Supplies the editions module's tables as plain data: menu() pairs each numeric tag with a window
 * class name and a French label, and routages() links VREL_EXAMEN_SURVEILLANT to a class name that
 * menu() also uses. enregistrerFenetres() is static, so it needs no manager object, and it hands
 * the work to OEditionServices.
 */
#include "OGestionEditions.h"

#include "OEditionServices.h"

QList<EntreeMenu> OGestionEditions::menu() const
{
    // Tags stay within 300 to 399, the hundred centaines() declares. Class names are strings, so
    // the compiler catches no misspelling.
    return {
        {301, "OEditionMaquetteSimple", "Maquette simple"},
        {302, "OEditionMaquetteVolume", "Maquette avec volumes horaires"},
        {303, "OEditionMaquetteControles", "Maquette avec contrôles des connaissances"},
        {304, "OEditionMaquetteGroupes", "Maquette avec groupes"},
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
    OEditionServices::enregistrer();
}
