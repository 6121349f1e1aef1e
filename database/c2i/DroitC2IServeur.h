#pragma once
// The C2I right checked by a procedure as it runs.
#include "database/Procedures.h"

namespace orvanel {

// On the shared server the login must be listed in the parameter VREL_C2I as the call runs;
// refuses with "ORA-20100: Vous n'avez pas les droits pour le C2I !" otherwise. The owner is no
// login; the embedded file's single user holds every right.
inline void verifierDroitC2I(database::ProcedureContext& c)
{
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return;
    const auto r = c.rows(QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM %1 dl WHERE lower(dl.DLOG_LOGIN) = session_user) THEN 1 "
                                         "WHEN EXISTS (SELECT 1 FROM %2 p WHERE p.PARAM_KEY = 'VREL_C2I' AND lower(p.PARAM_VALUE) = session_user) "
                                         "THEN 1 ELSE 0 END")
                              .arg(c.table("VrelDroitLogin"), c.table("Parametres")));
    if (r.isEmpty() || r.first().value(0).toInt() != 1)
        c.refuse(20100, QStringLiteral("Vous n'avez pas les droits pour le C2I !"));
}

} // namespace orvanel
