// The procedures of an element's other settings that do more than one write.
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"

namespace orvanel {

void registerMaquetteEcAutresProcedures(database::ProcedureRegistry& r)
{
    using database::ProcedureContext;
    // Opens ("O") or closes ("N") the element as a free element. The element's own flag follows,
    // so that the element window's filter on free elements agrees with the tab.
    r.add(QStringLiteral("pLmdUpdMecLibre"), [](ProcedureContext& c) {
        const QVariant mec = c.argument(QStringLiteral("meckey"));
        const QString etat = c.text(QStringLiteral("etat"));
        if (etat != QLatin1String("O") && etat != QLatin1String("N"))
            c.refuse(20311, QStringLiteral("Etat d'ouverture inconnu : %1").arg(etat));
        // The element as its window loaded it: its flag is the element's own row.
        avancerVersionDuPlacement(c, QStringLiteral("VrelMaquetteEc"), QStringLiteral("mecVersion"), QStringLiteral("mecKey"), mec, 20994,
                                  QStringLiteral("L'E.C. %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez puis enregistrez de nouveau."),
                                  QStringLiteral("SELECT MEC_CODE FROM %1 WHERE MEC_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteEc"))));
        if (c.update(QStringLiteral("VrelMaquetteEc"), {{QStringLiteral("mecLibre"), etat}}, {{QStringLiteral("mecKey"), mec}}) == 0)
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_EC"));
        c.remove(QStringLiteral("VrelMaquetteEcLibre"), {{QStringLiteral("mecKey"), mec}});
        if (etat == QLatin1String("O"))
            c.insert(QStringLiteral("VrelMaquetteEcLibre"), {{QStringLiteral("mecKey"), mec}, {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))}});
    });
}

} // namespace orvanel
