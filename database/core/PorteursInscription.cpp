/*
 * Lists the attributes of an entity that lead to a student registration, first by column name,
 * then by following the model's relationships.
 */
#include "database/core/PorteursInscription.h"

namespace orvanel {

QStringList porteursDInscription(const orm::Entity& e)
{
    QStringList porteurs;
    if (e.name == QLatin1String("VrelInscriptionEtudiant"))
        return porteurs;
    for (const auto& a : e.attributes)
        if (a.column == QLatin1String("IDIPL_NUMERO") || a.column.startsWith(QLatin1String("IDIPL_NUMERO_")))
            porteurs << a.name;
    // Catches keys whose column bears another name, through single-join to-one links; contains()
    // prevents listing one twice.
    for (const auto& r : e.relationships)
        if (!r.toMany && r.destination == QLatin1String("VrelInscriptionEtudiant") && r.joins.size() == 1
            && r.joins.first().destinationAttribute == QLatin1String("idiplNumero") && !porteurs.contains(r.joins.first().sourceAttribute)
            && e.attribute(r.joins.first().sourceAttribute))
            porteurs << r.joins.first().sourceAttribute;
    return porteurs;
}

} // namespace orvanel
