#pragma once
// A student's semester registrations carry the version of everything the jury and the exemption
// windows write under them (the semester, its units and elements). A save of one of those rows
// sends, in versionchaine ("idipl$mrsem$version$...$"), the versions of the semester registrations
// as its window loaded them.
#include "database/Procedures.h"

#include <QList>

namespace orvanel {

// The semester registrations of registration idipl: all of them, or those of the year whose
// semester has the parity (the rows of one half-year).
QList<qlonglong> semestresInscrits(database::ProcedureContext& c, qlonglong idipl);
QList<qlonglong> semestresDeParite(database::ProcedureContext& c, qlonglong idipl, qlonglong fannKey, qlonglong parite);

// Each semester registration of `mrsems` moved on one version when versionchaine holds it as
// still stored; one the chain leaves out, or one another user saved since, is refused, naming the
// student, before the save writes anything. versionchaine is given back with those moved on.
void avancerVersionsDesSemestres(database::ProcedureContext& c, qlonglong idipl, const QList<qlonglong>& mrsems);

} // namespace orvanel
