// The semester blocks of a diploma year: the tracks attached to them and the units placed in them.
#include "database/Schema.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

// The caller gives the code and message, so the same check answers 20403 for a track being edited
// and 20412 for a copy target.
void exigerParcours(ProcedureContext& c, const QVariant& parcours, int code, const QString& message)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MPAR_KEY = ?").arg(c.table("VrelMaquetteParcours")), {parcours}).toLongLong() == 0)
        c.refuse(code, message);
}

// The track's attachment to a block of that semester number in the year: {mrsemKey, msemKey},
// empty values when it has none.
QVariantList attachementDuParcours(ProcedureContext& c, const QVariant& parcours, const QVariant& ordre, const QVariant& annee)
{
    // The attachment row holds no semester number, hence the join to the block. The values are
    // bound in the order of the `?` marks: track, year, then number.
    const auto r = c.rows(QStringLiteral("SELECT rs.MRSEM_KEY, rs.MSEM_KEY FROM %1 rs JOIN %2 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                         "WHERE rs.MPAR_KEY = ? AND rs.FANN_KEY = ? AND s.MSEM_ORDRE = ?")
                              .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteSemestre")),
                          {parcours, annee, ordre});
    // Two empty values stand in for a missing row, so callers can read positions 0 and 1 without
    // testing the list. Only the first row counts: callers look here before attaching, to keep one
    // block per track, number and year.
    return r.isEmpty() ? QVariantList{QVariant(), QVariant()} : r.first();
}

// A block that no track uses any more goes, with the units placed in it.
void libererBloc(ProcedureContext& c, const QVariant& bloc)
{
    // The count has no year or track filter, so one attachment in another year is enough to keep
    // the block. Callers must remove or move their own attachment first, or it would be counted
    // here.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MSEM_KEY = ?").arg(c.table("VrelMaquetteRepartitionSem")), {bloc}).toLongLong() > 0)
        return;
    // Units go before the block, so none is left holding the key of a deleted block.
    c.exec(QStringLiteral("DELETE FROM %1 WHERE MSEM_KEY = ?").arg(c.table("VrelMaquetteRepartitionUe")), {bloc});
    c.exec(QStringLiteral("DELETE FROM %1 WHERE MSEM_KEY = ?").arg(c.table("VrelMaquetteSemestre")), {bloc});
}

// The block the track is attached to for the semester of the year, made and attached when missing.
QVariant blocDuParcours(ProcedureContext& c)
{
    const QVariant ordre = c.argument(QStringLiteral("msemordre"));
    const QVariant parcours = c.argument(QStringLiteral("mparkey"));
    const QVariant annee = c.argument(QStringLiteral("fannkey"));
    // The empty test comes first, so the number is read only when there is one; 0 and below are
    // refused.
    if (foundation::isEmptyValue(ordre) || c.integer(QStringLiteral("msemordre")) < 1)
        c.refuse(20401, QStringLiteral("Semestre invalide"));
    if (foundation::isEmptyValue(parcours) || foundation::isEmptyValue(annee))
        c.refuse(20402, QStringLiteral("Parcours ou annee manquant"));
    exigerParcours(c, parcours, 20403, QStringLiteral("Parcours inconnu"));

    // Position 1 is the block key; the attachment's own key at position 0 is not needed here.
    const QVariant existant = attachementDuParcours(c, parcours, ordre, annee).value(1);
    if (!foundation::isEmptyValue(existant))
        return existant;
    // The new block belongs to this track alone, even if other tracks have one with the same
    // number. Number 3 gives the label "Semestre 3".
    const QVariant bloc = c.insert(QStringLiteral("VrelMaquetteSemestre"),
                                   {{QStringLiteral("msemOrdre"), ordre}, {QStringLiteral("msemLibelle"), QStringLiteral("Semestre %1").arg(ordre.toInt())}});
    c.insert(QStringLiteral("VrelMaquetteRepartitionSem"),
             {{QStringLiteral("mparKey"), parcours}, {QStringLiteral("msemKey"), bloc}, {QStringLiteral("fannKey"), annee}});
    return bloc;
}

// Shared by insert and update, so an update rewrites all eight columns, not just the changed ones.
QVariantMap valeurs(ProcedureContext& c, const QVariant& bloc)
{
    return {{QStringLiteral("msemKey"), bloc},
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
        // The block comes first because the unit row stores its key; the first unit of a semester
        // thus creates both block and attachment.
        const QVariant bloc = blocDuParcours(c);
        c.setOutput(QStringLiteral("mruekey"), c.insert(QStringLiteral("VrelMaquetteRepartitionUe"), valeurs(c, bloc)));
    });
    r.add(QStringLiteral("pLmdUpdMrepartitionUe"), [](ProcedureContext& c) {
        // The block is worked out again from the semester number, so changing that number moves
        // the unit to another block.
        const QVariant bloc = blocDuParcours(c);
        if (c.update(QStringLiteral("VrelMaquetteRepartitionUe"), valeurs(c, bloc), {{QStringLiteral("mrueKey"), c.argument(QStringLiteral("mruekey"))}}) == 0)
            c.refuse(20404, QStringLiteral("Repartition introuvable"));
    });
    r.add(QStringLiteral("pLmdDelMrepartitionSem"), [](ProcedureContext& c) {
        const QVariant attachement = c.argument(QStringLiteral("mrsemkey"));
        // Read before the attachment is removed, since that row is the only link from the given
        // key to the block.
        const QVariant bloc =
            c.scalar(QStringLiteral("SELECT MSEM_KEY FROM %1 WHERE MRSEM_KEY = ?").arg(c.table("VrelMaquetteRepartitionSem")), {attachement});
        if (foundation::isEmptyValue(bloc))
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_REPARTITION_SEM"));
        c.remove(QStringLiteral("VrelMaquetteRepartitionSem"), {{QStringLiteral("mrsemKey"), attachement}});
        // With two tracks on a block, removing the first attachment leaves it whole; removing the
        // second deletes its units and the block.
        libererBloc(c, bloc);
    });
    // The target track is attached to the source track's block: it follows the same units.
    r.add(QStringLiteral("pLmdInsMrepartitionSem"), [](ProcedureContext& c) {
        const QVariant cible = c.argument(QStringLiteral("mparkey"));
        const QVariant source = c.argument(QStringLiteral("mparsourcekey"));
        const QVariant bloc = c.argument(QStringLiteral("msemkey"));
        const QVariant annee = c.argument(QStringLiteral("fannkey"));
        for (const QVariant& v : {cible, source, bloc, annee})
            if (foundation::isEmptyValue(v))
                c.refuse(20411, QStringLiteral("Argument manquant"));
        exigerParcours(c, cible, 20412, QStringLiteral("Parcours cible inconnu"));
        // The block must be attached to the source in that very year, which also rules out an
        // unknown source or block.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MPAR_KEY = ? AND MSEM_KEY = ? AND FANN_KEY = ?").arg(c.table("VrelMaquetteRepartitionSem")),
                     {source, bloc, annee})
                .toLongLong()
            == 0)
            c.refuse(20413, QStringLiteral("Semestre source introuvable"));
        // The target may hold a different block for the same semester, so it is searched by number
        // rather than by block key.
        const QVariant ordre = c.scalar(QStringLiteral("SELECT MSEM_ORDRE FROM %1 WHERE MSEM_KEY = ?").arg(c.table("VrelMaquetteSemestre")), {bloc});
        const QVariantList actuel = attachementDuParcours(c, cible, ordre, annee);
        if (foundation::isEmptyValue(actuel.value(0))) {
            c.setOutput(QStringLiteral("mrsemkey"),
                        c.insert(QStringLiteral("VrelMaquetteRepartitionSem"),
                                 {{QStringLiteral("mparKey"), cible}, {QStringLiteral("msemKey"), bloc}, {QStringLiteral("fannKey"), annee}}));
            return;
        }
        // True when source and target are one track, but also when the target already shares this
        // block.
        if (actuel.value(1).toLongLong() == bloc.toLongLong())
            c.refuse(20414, QStringLiteral("Parcours source et cible identiques"));
        // Moving the target to the source block must not drop the units of a block only it uses.
        const bool seul = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MSEM_KEY = ? AND MRSEM_KEY <> ?").arg(c.table("VrelMaquetteRepartitionSem")),
                                   {actuel.value(1), actuel.value(0)})
                              .toLongLong()
                          == 0;
        // If the target is alone on its block and units are in it, the move is refused. An empty
        // block is let go, and a shared one stays with its other tracks.
        if (seul && c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MSEM_KEY = ?").arg(c.table("VrelMaquetteRepartitionUe")), {actuel.value(1)}).toLongLong() > 0)
            c.refuse(20415, QStringLiteral("Le parcours cible a deja des U.E. dans ce semestre"));
        // The attachment row is changed in place and keeps its key, which is the one given back
        // below. It must precede libererBloc, which would otherwise still count it on the old
        // block.
        c.update(QStringLiteral("VrelMaquetteRepartitionSem"), {{QStringLiteral("msemKey"), bloc}}, {{QStringLiteral("mrsemKey"), actuel.value(0)}});
        libererBloc(c, actuel.value(1));
        c.setOutput(QStringLiteral("mrsemkey"), actuel.value(0));
    });
}

} // namespace orvanel
