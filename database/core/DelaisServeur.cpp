/*
 * Stores default time limits on the PostgreSQL side, per login and per database, by running ALTER
 * ROLE through the owner's connection. One function treats a single login, the other lists the
 * logins of the group role and calls the first for each. The server applies such defaults when a
 * session starts, so sessions already open keep their limits.
 */
#include "database/core/DelaisServeur.h"

#include "database/core/RolesServeur.h"

#include <utility>

namespace orvanel {

void reglerDelaisServeur(database::Database& proprietaire, const QString& login)
{
    if (proprietaire.dialect() != orm::SqlDialect::PostgreSQL)
        return;
    const database::ConnectionSettings defaut;
    const QString base = proprietaire.rows(QStringLiteral("SELECT current_database()")).value(0).value(0).toString();
    // ALTER ROLE takes no bound value: the numbers are ours, the names quoted as identifiers.
    for (const auto& [parametre, valeur] : {std::pair{"lock_timeout", defaut.lockTimeoutMs}, std::pair{"statement_timeout", defaut.statementTimeoutMs}})
        proprietaire.exec(QStringLiteral("ALTER ROLE %1 IN DATABASE %2 SET %3 = %4")
                              .arg(identifiantServeur(login), identifiantServeur(base), QLatin1String(parametre))
                              .arg(qMax(0, valeur)));
}

void reglerDelaisDesLogins(database::Database& proprietaire)
{
    if (proprietaire.dialect() != orm::SqlDialect::PostgreSQL)
        return;
    // Superusers and roles that cannot log in are left out, as are logins that belong to the group
    // only through another role.
    const auto logins = proprietaire.rows(QStringLiteral("SELECT r.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                                                         "JOIN pg_roles r ON r.oid = m.member WHERE g.rolname = ? AND r.rolcanlogin "
                                                         "AND NOT r.rolsuper ORDER BY r.rolname"),
                                          {roleDesUtilisateurs(proprietaire)});
    for (const auto& l : logins)
        reglerDelaisServeur(proprietaire, l.value(0).toString());
}

} // namespace orvanel
