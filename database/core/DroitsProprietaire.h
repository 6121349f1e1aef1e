#pragma once
#include "database/Database.h"

namespace orvanel {

// An embedded database belongs to the operating-system user whose data folder holds it, and a
// shared database made by --init-database to its creator login: that login holds every right on
// every diploma year, those opened later included. The parameter VREL_PROPRIETAIRE names it; a
// shared database made before has no such row and keeps the rights its administrators set. On a
// shared database the server gives the rights on each new diploma year (logins write no rights).
inline const QString& parametreProprietaire()
{
    static const QString key = QStringLiteral("VREL_PROPRIETAIRE");
    return key;
}

// Names the owner when no owner is named yet.
void designerProprietaire(database::Database& db, const QString& login);

// Gives the owner the rights it lacks on the habilitations; answers how many rows it wrote.
// Runs in the caller's transaction (a procedure's) or in its own.
int accorderDroitsProprietaire(database::Database& db);

} // namespace orvanel
