// The placements of units in the tracks and semesters of a diploma year.
#include "database/Schema.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;


// The track's attachment to the semester of the year, made when it is missing.
QVariant attachement(ProcedureContext& c)
{
    const QVariant ordre = c.argument(QStringLiteral("msemordre"));
    const QVariant parcours = c.argument(QStringLiteral("mparkey"));
    const QVariant annee = c.argument(QStringLiteral("fannkey"));
    if (foundation::isEmptyValue(ordre) || c.integer(QStringLiteral("msemordre")) < 1)
        c.refuse(20401, QStringLiteral("Semestre invalide"));
    if (foundation::isEmptyValue(parcours) || foundation::isEmptyValue(annee))
        c.refuse(20402, QStringLiteral("Parcours ou annee manquant"));
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MPAR_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteParcours"))), {parcours})
            .toLongLong()
        == 0)
        c.refuse(20403, QStringLiteral("Parcours inconnu"));

    QVariant semestre = c.scalar(QStringLiteral("SELECT MSEM_KEY FROM %1 WHERE MSEM_ORDRE = ?").arg(c.table(QStringLiteral("VrelMaquetteSemestre"))), {ordre});
    if (foundation::isEmptyValue(semestre))
        semestre = c.insert(QStringLiteral("VrelMaquetteSemestre"),
                            {{QStringLiteral("msemOrdre"), ordre}, {QStringLiteral("msemLibelle"), QStringLiteral("Semestre %1").arg(ordre.toInt())}});
    const QVariant existant = c.scalar(QStringLiteral("SELECT MRSEM_KEY FROM %1 WHERE MPAR_KEY = ? AND MSEM_KEY = ? AND FANN_KEY = ?")
                                           .arg(c.table(QStringLiteral("VrelMaquetteRepartitionSem"))),
                                       {parcours, semestre, annee});
    if (!foundation::isEmptyValue(existant))
        return existant;
    return c.insert(QStringLiteral("VrelMaquetteRepartitionSem"),
                    {{QStringLiteral("mparKey"), parcours}, {QStringLiteral("msemKey"), semestre}, {QStringLiteral("fannKey"), annee}});
}

QVariantMap valeurs(ProcedureContext& c, const QVariant& mrsem)
{
    return {{QStringLiteral("mrsemKey"), mrsem},
            {QStringLiteral("mueKey"), c.argument(QStringLiteral("muekey"))},
            {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))},
            {QStringLiteral("mrueOrdre"), c.argument(QStringLiteral("mrueordre"))},
            {QStringLiteral("mrueCoefficient"), c.argument(QStringLiteral("mruecoefficient"))},
            {QStringLiteral("mrueNoteBase"), c.argument(QStringLiteral("mruebase"))},
            {QStringLiteral("mrueNoteObtention"), c.argument(QStringLiteral("mrueobtention"))},
            {QStringLiteral("mrueNoteElimination"), c.argument(QStringLiteral("mrueelimination"))}};
}

} // namespace

void registerFicheSemestresProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsMrepartitionUe"), [](ProcedureContext& c) {
        const QVariant mrsem = attachement(c);
        c.setOutput(QStringLiteral("mruekey"), c.insert(QStringLiteral("VrelMaquetteRepartitionUe"), valeurs(c, mrsem)));
    });
    r.add(QStringLiteral("pLmdUpdMrepartitionUe"), [](ProcedureContext& c) {
        const QVariant mrsem = attachement(c);
        if (c.update(QStringLiteral("VrelMaquetteRepartitionUe"), valeurs(c, mrsem), {{QStringLiteral("mrueKey"), c.argument(QStringLiteral("mruekey"))}}) == 0)
            c.refuse(20404, QStringLiteral("Repartition introuvable"));
    });
}

} // namespace orvanel
