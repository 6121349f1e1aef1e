#include "database/core/Schema.h"

#include "foundation/Value.h"

#include <QDateTime>

namespace orvanel {

// The session of a running program: opened at start, closed when the user quits.
void registerSessionProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsDlock"), [](database::ProcedureContext& c) {
        if (c.isEmpty(QStringLiteral("dlogkey")))
            c.refuse(20001, QStringLiteral("Session sans utilisateur"));
        c.insert(QStringLiteral("VrelDroitLock"), {{QStringLiteral("dlogKey"), c.argument(QStringLiteral("dlogkey"))},
                                                   {QStringLiteral("dlokApplication"), c.argument(QStringLiteral("dlokapplication"))},
                                                   {QStringLiteral("dlokHostname"), c.argument(QStringLiteral("dlokhostname"))},
                                                   {QStringLiteral("dlokClient"), c.argument(QStringLiteral("dlokclient"))},
                                                   {QStringLiteral("dlokDebut"), QDateTime::currentDateTime()}});
    });
    r.add(QStringLiteral("pLmdUpdDlock"), [](database::ProcedureContext& c) {
        const QString table = c.table(QStringLiteral("VrelDroitLock"));
        // Closes the open sessions of this user, program and host; none open is not an error.
        c.exec(QStringLiteral("UPDATE %1 SET DLOK_FIN = ? WHERE DLOG_KEY = ? AND DLOK_APPLICATION = ? AND DLOK_HOSTNAME = ? AND DLOK_FIN IS NULL")
                   .arg(table),
               {orm::bindValue(QDateTime::currentDateTime(), orm::AttributeType::DateTime, c.database().dialect()),
                c.integer(QStringLiteral("dlogkey")), c.text(QStringLiteral("dlokapplication")), c.text(QStringLiteral("dlokhostname"))});
    });
}

} // namespace orvanel
