#pragma once
// A mark must not change under a deliberating jury: the exemption procedures refuse while jury
// minutes of one of the registration's semesters are held by another login.
#include "database/Procedures.h"

#include <QVariant>

namespace orvanel {

// The caller's login key: on the shared server the login of session_user, on the embedded file
// the argument dlogkey the window sends; null when unknown (any holder is then another login).
QVariant loginAppelant(database::ProcedureContext& c);

// Refuses with "ORA-20740: Deliberation en cours ..." naming the holder and since when, when a
// lock on the registration's speciality and year, on one of its semester placements, is held by
// another login.
void refuserSiJuryTenu(database::ProcedureContext& c, const QVariant& idiplNumero);

// Refuses with "ORA-20744: Résultat validé par le jury ..." a result whose state (1 or 2: the
// session validated; another set value) is not 0: no exemption changes it.
void refuserSiValide(database::ProcedureContext& c, qlonglong etat);

} // namespace orvanel
