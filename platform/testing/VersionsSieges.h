#pragma once
// The seats' versions as a window that has just loaded them sends them with its save.
#include "database/Database.h"

#include <QString>

namespace testing_support {

// "seat$version$...$$": every seat of the examination.
inline QString versionsDesSieges(database::Database& db, qlonglong eent)
{
    QString chaine;
    for (const auto& r : db.rows(QStringLiteral("SELECT IEENT_KEY, COALESCE(IEENT_VERSION, 0) FROM %1 WHERE EENT_KEY = ?")
                                     .arg(db.tableFor(QStringLiteral("VrelInscriptionExamen"))),
                                 {eent}))
        chaine += QStringLiteral("%1$%2$").arg(r.value(0).toLongLong()).arg(r.value(1).toLongLong());
    return chaine + QLatin1Char('$');
}

inline qlonglong versionDuSiege(database::Database& db, qlonglong siege)
{
    return db.rows(QStringLiteral("SELECT COALESCE(IEENT_VERSION, 0) FROM %1 WHERE IEENT_KEY = ?").arg(db.tableFor(QStringLiteral("VrelInscriptionExamen"))),
                   {siege})
        .value(0)
        .value(0)
        .toLongLong();
}

} // namespace testing_support
