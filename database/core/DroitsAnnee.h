#pragma once
// A right of the rights table on one diploma year, checked by a procedure as it runs: on the
// shared server the tables' guards open a whole speciality, while a login's right is given level
// by level. The owner is not a login; the embedded file serves one user, who holds every right.
#include "database/Procedures.h"

#include <QVariant>
#include <QVariantMap>

namespace orvanel {

// The table's own answer to "may this session write this group of this row", generated from the
// declaration as the table's guards are (the row given by its attributes, on its own diploma
// year): refuses with "ORA-20100: Vous n'avez pas les droits !" before anything is written. The
// embedded file's one user, who holds every right, and the owner pass.
void verifierEcriture(database::ProcedureContext& c, const QString& entite, const QVariantMap& ligne, const QString& groupe = QStringLiteral("row"));
// The same answer without refusing, for a procedure that names in its own words the right missing.
bool peutEcrire(database::ProcedureContext& c, const QString& entite, const QVariantMap& ligne, const QString& groupe = QStringLiteral("row"));

// Any right held on the diploma year: what lets a login read its curriculum and print it.
void verifierLectureAnnee(database::ProcedureContext& c, const QVariant& fspnKey, const QVariant& fannKey, const QVariant& niveau);
// A right given to the login named in a parameter (VREL_MORVA_VAE, VREL_HABILITATION): refuses
// with "ORA-20100: <message>" when the login is another one.
void verifierLoginDuParametre(database::ProcedureContext& c, const char* paramKey, const QString& message);


// The key of the session's own login on the shared server; empty on the embedded file and for the
// owner, who is no login.
QVariant cleDeLaSession(database::ProcedureContext& c);
// The login key a procedure checks rights with: on the shared server the session's own login,
// whatever key the call carries; elsewhere (the embedded file, whose one user holds every right,
// or the owner acting for a login) the key sent.
QVariant cleDuLogin(database::ProcedureContext& c, const QVariant& envoyee);

} // namespace orvanel
