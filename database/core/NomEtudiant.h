#pragma once
// How a refusal names a student.
#include "database/Procedures.h"

#include <QString>

namespace orvanel {

// "NAME Firstname (number)" of the student of registration `idipl`; its number when unknown.
QString nomEtNumero(database::ProcedureContext& c, qlonglong idipl);

// The refusal of a change to what the jury validated, naming the student and the semester, unit,
// element or compensation rule of the row of `entite` whose key is `cle`.
QString refusResultatValide(database::Database& db, const QString& entite, const QString& cle);

} // namespace orvanel
