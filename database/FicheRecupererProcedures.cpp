// Copying a track's semester layout from another diploma year.
#include "database/Schema.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

// Table names are spliced into the SQL text through this helper, while the keys are bound to the
// `?` marks.
QString table(ProcedureContext& c, const char* entity) { return c.table(QLatin1String(entity)); }

} // namespace

void registerFicheRecupererProcedures(database::ProcedureRegistry& r)
{
    // Semester records are shared by every track, so the source track names the block to copy.
    r.add(QStringLiteral("pLmdInsMrepartitionSem"), [](ProcedureContext& c) {
        const QVariant cible = c.argument(QStringLiteral("mparkey"));
        const QVariant source = c.argument(QStringLiteral("mparsourcekey"));
        const QVariant semestre = c.argument(QStringLiteral("msemkey"));
        const QVariant annee = c.argument(QStringLiteral("fannkey"));
        // One code covers any of the four being empty, and the check comes before the first query
        // so that no lookup runs with an empty key.
        for (const QVariant& v : {cible, source, semestre, annee})
            if (foundation::isEmptyValue(v))
                c.refuse(20411, QStringLiteral("Argument manquant"));
        // The target must exist because a semester record may be inserted for it below. The source
        // has no such check: an unknown one simply has no record and ends in 20413.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MPAR_KEY = ?").arg(table(c, "VrelMaquetteParcours")), {cible}).toLongLong() == 0)
            c.refuse(20412, QStringLiteral("Parcours cible inconnu"));
        const QVariant depart = c.scalar(QStringLiteral("SELECT MRSEM_KEY FROM %1 WHERE MPAR_KEY = ? AND MSEM_KEY = ? AND FANN_KEY = ?")
                                             .arg(table(c, "VrelMaquetteRepartitionSem")),
                                         {source, semestre, annee});
        if (foundation::isEmptyValue(depart))
            c.refuse(20413, QStringLiteral("Semestre source introuvable"));
        // The same lookup as for the source, so a record the target already has for this semester
        // and year is reused rather than doubled.
        QVariant arrivee = c.scalar(QStringLiteral("SELECT MRSEM_KEY FROM %1 WHERE MPAR_KEY = ? AND MSEM_KEY = ? AND FANN_KEY = ?")
                                        .arg(table(c, "VrelMaquetteRepartitionSem")),
                                    {cible, semestre, annee});
        // A missing record is created and the key given by the insert is used from here on. Equal
        // keys mean both lookups found one record, as when source and target are the same track,
        // and there is nothing to copy.
        if (foundation::isEmptyValue(arrivee))
            arrivee = c.insert(QStringLiteral("VrelMaquetteRepartitionSem"),
                               {{QStringLiteral("mparKey"), cible}, {QStringLiteral("msemKey"), semestre}, {QStringLiteral("fannKey"), annee}});
        else if (arrivee.toLongLong() == depart.toLongLong())
            c.refuse(20414, QStringLiteral("Parcours source et cible identiques"));
        // Units already in the target stay as they are.
        const auto placements = c.rows(
            QStringLiteral("SELECT MUE_KEY, MRUE_ORDRE, MRUE_COEFFICIENT, MRUE_NOTE_OBTENTION, MRUE_NOTE_BASE, MRUE_NOTE_ELIMINATION FROM %1 "
                           "WHERE MRSEM_KEY = ? AND MUE_KEY NOT IN (SELECT MUE_KEY FROM %1 WHERE MRSEM_KEY = ?)")
                .arg(table(c, "VrelMaquetteRepartitionUe")),
            {depart, arrivee});
        // The indexes follow the order of the SELECT list, so a column added there shifts them.
        // With units 1, 2 and 3 in the source and 2 in the target, only 1 and 3 are inserted, and
        // a second run finds none left.
        for (const QVariantList& p : placements)
            c.insert(QStringLiteral("VrelMaquetteRepartitionUe"), {{QStringLiteral("mrsemKey"), arrivee},
                                                                   {QStringLiteral("mueKey"), p[0]},
                                                                   {QStringLiteral("fannKey"), annee},
                                                                   {QStringLiteral("mrueOrdre"), p[1]},
                                                                   {QStringLiteral("mrueCoefficient"), p[2]},
                                                                   {QStringLiteral("mrueNoteObtention"), p[3]},
                                                                   {QStringLiteral("mrueNoteBase"), p[4]},
                                                                   {QStringLiteral("mrueNoteElimination"), p[5]}});
        // Set whether the record was found or created, even when no unit had to be copied.
        c.setOutput(QStringLiteral("mrsemkey"), arrivee);
    });
}

} // namespace orvanel
