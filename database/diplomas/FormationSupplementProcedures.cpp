#include "database/core/Schema.h"
#include "database/core/TextesMultilingues.h"

#include "access/Model.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

// On the shared server the rubric texts belong to the logins listed for the supplement; the
// embedded file serves one user, who holds every right.
void verifierSupplement(ProcedureContext& c)
{
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return;
    const auto r = c.rows(QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM %1 dl WHERE lower(dl.DLOG_LOGIN) = current_user) THEN 1 "
                                         "WHEN EXISTS (SELECT 1 FROM %2 p WHERE p.PARAM_KEY = 'VREL_SUPPLEMENT' "
                                         "AND lower(p.PARAM_VALUE) = current_user) THEN 1 ELSE 0 END")
                              .arg(c.table("VrelDroitLogin"), c.table("Parametres")));
    if (r.isEmpty() || r.first().value(0).toInt() != 1)
        c.refuse(20100, QStringLiteral("Vous n'avez pas les droits !"));
}

// Attribute of the track's row and argument of each text, in the order of the procedure.
QList<QPair<QString, QString>> textesRubriques()
{
    QList<QPair<QString, QString>> t;
    for (const char* n : {"21", "22", "23", "24", "25", "31", "32", "33", "41", "42", "43", "44", "45", "51", "52", "61", "62", "81"})
        t << qMakePair(QStringLiteral("fsup%1").arg(QLatin1String(n)), QStringLiteral("fsup%1").arg(QLatin1String(n)));
    for (const char bande : {'A', 'B', 'C', 'D', 'E'})
        for (int i = 1; i <= 2; ++i) {
            const QString attribut = QStringLiteral("fsup44%1%2").arg(QLatin1Char(bande)).arg(i);
            t << qMakePair(attribut, attribut.toLower());
        }
    return t;
}

} // namespace

void registerFormationSupplementProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdUpdFsupplement"), [](ProcedureContext& c) {
        verifierSupplement(c);
        for (const char* cle : {"fspnkey", "fhabniveau", "mparkey", "fannkey"})
            if (c.isEmpty(QLatin1String(cle)))
                c.refuse(20344, QStringLiteral("Il faut choisir un parcours du diplome !"));
        const QVariantMap cle{{QStringLiteral("fspnKey"), c.integer(QStringLiteral("fspnkey"))},
                              {QStringLiteral("fhabNiveau"), c.integer(QStringLiteral("fhabniveau"))},
                              {QStringLiteral("mparKey"), c.integer(QStringLiteral("mparkey"))},
                              {QStringLiteral("fannKey"), c.integer(QStringLiteral("fannkey"))}};
        ecrireTextesMultilingues(c, QStringLiteral("VrelFormationSupplement"), cle, textesRubriques());
    });
}

} // namespace orvanel
