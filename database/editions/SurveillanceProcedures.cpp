// The invigilators of an examination: each call checks, as it runs, the examination, the person
// and the login's examinations right on a diploma year that holds the examination.
#include "database/core/DroitsAnnee.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

struct Surveillance {
    QVariant personne, examen;
};

// The checks common to adding and removing, done before either one writes. The existence of the
// examination is tested ahead of the right, so an unknown key gets its own message.
Surveillance lire(ProcedureContext& c)
{
    const Surveillance s{c.argument(QStringLiteral("persid")), c.argument(QStringLiteral("eentkey"))};
    if (c.isEmpty(QStringLiteral("eentkey"))
        || c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EENT_KEY = ?").arg(c.table("VrelExamenEntete")), {s.examen}).toInt() == 0)
        c.refuse(20811, QStringLiteral("Examen inconnu"));
    if (c.isEmpty(QStringLiteral("persid")))
        c.refuse(20812, QStringLiteral("Surveillant inconnu"));
    // The right is asked for the very row that the caller will insert or delete, identified by
    // both keys.
    verifierEcriture(c, QStringLiteral("VrelExamenSurveillant"), {{QStringLiteral("eentKey"), s.examen}, {QStringLiteral("persId"), s.personne}});
    return s;
}

qlonglong surveillances(ProcedureContext& c, const Surveillance& s)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EENT_KEY = ? AND PERS_ID = ?").arg(c.table("VrelExamenSurveillant")),
                    {s.examen, s.personne})
        .toLongLong();
}

} // namespace

void registerSurveillanceProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsEsurveillant"), [](ProcedureContext& c) {
        const Surveillance s = lire(c);
        // Only adding requires a known person; a removal can still clear the row of someone who is
        // no longer in the table.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PERS_ID = ?").arg(c.table("PalstPersonne")), {s.personne}).toInt() == 0)
            c.refuse(20812, QStringLiteral("Surveillant inconnu"));
        // Looks for the pair first, so that a second request gets a clear refusal and not a second
        // row.
        if (surveillances(c, s) > 0)
            c.refuse(20813, QStringLiteral("Deja SURVEILLANT de cet EXAMEN"));
        c.insert(QStringLiteral("VrelExamenSurveillant"), {{QStringLiteral("eentKey"), s.examen}, {QStringLiteral("persId"), s.personne}});
    });
    r.add(QStringLiteral("pLmdDelEsurveillant"), [](ProcedureContext& c) {
        const Surveillance s = lire(c);
        // The number of rows removed tells whether the person was on the list, so no count is
        // needed beforehand.
        if (c.remove(QStringLiteral("VrelExamenSurveillant"), {{QStringLiteral("eentKey"), s.examen}, {QStringLiteral("persId"), s.personne}}) == 0)
            c.refuse(20814, QStringLiteral("Pas SURVEILLANT de cet EXAMEN"));
    });
}

} // namespace orvanel
