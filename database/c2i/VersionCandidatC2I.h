#pragma once
// The version of a C2I candidate's record for a certificate and year: moved on by every write of
// his competence results, parts or jury date, so that a window that loaded him before another
// user's save saves him no more.
#include "database/Procedures.h"

#include <QVariant>

namespace orvanel {

// Moves the version of the record of the candidate (a student by number when `interne`, else a
// person) for the certificate and year on, when it is still `chargee` as the window loaded it (0
// for a record not made yet); otherwise refuses, naming the candidate, before anything else is
// written. An invalid `chargee` moves it unchecked: a file of results loaded nothing.
void avancerVersionDuCandidat(database::ProcedureContext& c, bool interne, const QVariant& candidat, const QVariant& certificat, const QVariant& annee,
                              const QVariant& chargee);

} // namespace orvanel
