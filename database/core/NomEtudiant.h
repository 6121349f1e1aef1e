#pragma once
// How a refusal names a student.
#include "database/Procedures.h"

#include <QString>

namespace orvanel {

// "NAME Firstname (number)" of the student of registration `idipl`; its number when unknown.
QString nomEtNumero(database::ProcedureContext& c, qlonglong idipl);

} // namespace orvanel
