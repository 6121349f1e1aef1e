#pragma once
// The examination elements of an element come from its formulas; its students follow them as a
// registration to the element gives them.
#include "database/Procedures.h"

#include <QString>
#include <QVariant>

namespace orvanel {

// The examination elements named in `elements` (codes each followed by "$") become the element's
// in the year; the students registered to the element get those that are new to it, as registering
// them would have given them. An unknown code is refused before anything is written. An
// examination element no longer named stays, and so do its students' registrations: they may
// carry marks, and the formulas that no longer name it do not read it.
void suivreElementsExamen(database::ProcedureContext& c, const QVariant& mec, const QVariant& annee, const QString& elements);

// The student's element registrations of the year in the units of that semester block get the
// examination elements of their elements that they lack.
void completerElementsExamen(database::ProcedureContext& c, const QVariant& idipl, const QVariant& bloc, const QVariant& annee);

} // namespace orvanel
