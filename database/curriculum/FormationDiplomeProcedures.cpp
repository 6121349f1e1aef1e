/*
 * Saves two attachments of a diploma: a discipline added to it, and the doctoral school of one of
 * its specialities for a year. Each function checks what was typed, then writes through the
 * procedure context, and the registration at the end ties it to the name it is called by.
 */
#include "database/core/Schema.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;


// The discipline chooser answers a key: the row takes that discipline's code, minor until changed.
void insererDisciplinaire(ProcedureContext& c)
{
    bool nombre = false;
    // An empty or non-numeric argument leaves nombre false: no query is run, and the refusal is
    // the same as for a key that matches nothing.
    const qlonglong cle = c.text(QStringLiteral("fdsccode")).toLongLong(&nombre);
    const auto rows = nombre ? c.rows(QStringLiteral("SELECT FDSC_CODE FROM %1 WHERE FDSC_KEY = ?")
                                          .arg(c.table(QStringLiteral("VrelFormationDiscipline"))),
                                      {cle})
                             : QList<QVariantList>{};
    if (rows.isEmpty())
        c.refuse(20151, QStringLiteral("Discipline inconnue"));
    c.insert(QStringLiteral("VrelFormationDisciplinaire"), {{QStringLiteral("fdipCode"), c.argument(QStringLiteral("fdipcode"))},
                                                            {QStringLiteral("fdscCode"), rows.first().value(0)},
                                                            {QStringLiteral("fdsaMajeure"), QStringLiteral("N")}});
}

// One school per speciality and year.
void modifierDoctorat(ProcedureContext& c)
{
    // Refused before the deletion below, which would otherwise remove the school already chosen
    // and put nothing valid in its place.
    if (c.isEmpty(QStringLiteral("edoccode")))
        c.refuse(20152, QStringLiteral("L'école doctorale est obligatoire"));
    const QString entite = QStringLiteral("VrelFormationDoctorat");
    // Deleting then inserting serves a first choice as well as a change, and leaves one row for
    // the pair.
    c.exec(QStringLiteral("DELETE FROM %1 WHERE FSPN_KEY = ? AND FANN_KEY = ?").arg(c.table(entite)),
           {c.argument(QStringLiteral("fspnkey")), c.argument(QStringLiteral("fannkey"))});
    c.insert(entite, {{QStringLiteral("fspnKey"), c.argument(QStringLiteral("fspnkey"))},
                      {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))},
                      {QStringLiteral("edocCode"), c.argument(QStringLiteral("edoccode"))}});
}

} // namespace

void registerFormationDiplomeProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsFdisciplinaire"), insererDisciplinaire);
    r.add(QStringLiteral("pLmdUpdFdoctorat"), modifierDoctorat);
}

} // namespace orvanel
