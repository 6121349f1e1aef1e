/*
 * Blocks a change to a curriculum placement while students are registered on it. The first
 * function wraps a single column and value into a one-item list and hands it to the second, which
 * walks the model for registration tables holding a designated column and builds one SELECT per
 * match. The union of these gives the registrations concerned; if there are some, the refusal goes
 * through the procedure context.
 */
#include "database/core/InscritsDuPlacement.h"

#include "foundation/Value.h"

#include "access/Model.h"

namespace orvanel {

void exigerSansInscrits(database::ProcedureContext& c, const QString& colonne, const QVariant& valeur, int code, const QString& placement,
                        const QString& quoi)
{
    exigerSansInscrits(c, {DesignationInscrits{colonne, QStringLiteral("= ?"), {valeur}}}, code, placement, quoi);
}

void exigerSansInscrits(database::ProcedureContext& c, const QList<DesignationInscrits>& designations, int code, const QString& placement,
                        const QString& quoi)
{
    QStringList sources;
    QVariantList binds;
    for (const QString& nom : c.model().entityNames()) {
        const orm::Entity& e = c.model().entityOrThrow(nom);
        if (e.isView || !nom.startsWith(QLatin1String("VrelInscription")))
            continue;
        // A table without the student's registration key cannot say who is registered, so it is
        // passed over.
        const orm::Attribute* idipl = e.attribute(QStringLiteral("idiplNumero"));
        if (!idipl)
            continue;
        for (const auto& a : e.attributes)
            for (const DesignationInscrits& d : designations)
                if (a.column == d.colonne) {
                    sources << QStringLiteral("SELECT %1 FROM %2 WHERE %3 %4").arg(idipl->column, c.table(nom), d.colonne, d.condition);
                    // The placeholders are positional: values must be appended in the same order
                    // as the SELECTs that use them.
                    binds << d.valeurs;
                }
    }
    // Without a matching column there is nothing to count, and the query below would hold an empty
    // IN list.
    if (sources.isEmpty())
        return;
    const auto r = c.rows(QStringLiteral("SELECT COUNT(DISTINCT e.IDIPL_NUMERO), MIN(COALESCE(e.ADR_NOM, '') || ' ' || COALESCE(e.ADR_PRENOM, '') || ' (' || "
                                         "CAST(e.ETUD_NUMERO AS VARCHAR(20)) || ')') FROM %1 e WHERE e.IDIPL_NUMERO IN (%2)")
                              .arg(c.table(QStringLiteral("VrelInscriptionEtudiant")), sources.join(QStringLiteral(" UNION "))),
                          binds);
    const qlonglong n = r.isEmpty() ? 0 : r.first().value(0).toLongLong();
    if (n > 0)
        c.refuse(code, QStringLiteral("%1 etudiant(s) inscrit(s) a %2, dont %3 : desinscrivez-les avant de %4")
                           .arg(n)
                           .arg(placement, foundation::displayText(r.first().value(1)), quoi));
}

} // namespace orvanel
