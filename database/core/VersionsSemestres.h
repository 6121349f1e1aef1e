#pragma once
// A student's semester registrations carry the version of everything the jury and the exemption
// windows write under them (the semester, its units and elements). A save of one of those rows
// sends, in versionchaine ("idipl$mrsem$version$...$"), the versions of the semester registrations
// as its window loaded them.
#include "database/Procedures.h"

#include <QList>
#include <QMap>

#include <functional>

namespace orvanel {

// The semester registrations of registration idipl: all of them, or those of the year whose
// semester has the parity (the rows of one half-year).
QList<qlonglong> semestresInscrits(database::ProcedureContext& c, qlonglong idipl);
QList<qlonglong> semestresDeParite(database::ProcedureContext& c, qlonglong idipl, qlonglong fannKey, qlonglong parite);

// Each semester registration of `mrsems` moved on one version when versionchaine holds it as
// still stored; one the chain leaves out, or one another user saved since, is refused, naming the
// student, before the save writes anything. versionchaine is given back with those moved on.
void avancerVersionsDesSemestres(database::ProcedureContext& c, qlonglong idipl, const QList<qlonglong>& mrsems);
// The same for several students at once (a list registered together), all or none.
// `change` names what moved ("Les résultats de %1 ont été modifiés" when empty).
void avancerVersionsDesSemestres(database::ProcedureContext& c, const QMap<qlonglong, QList<qlonglong>>& parEtudiant,
                                 const QString& change = QString());

// A registration save: the student's semester registrations of the half-year `parite`, for each
// student of `etudiants`, move on from the versions the window loaded, before `ecrire` runs; the
// semester registrations the save makes are given back in versionchaine with their version, so
// that the window saves on from there.
void ecrireSousLesVersions(database::ProcedureContext& c, const QList<qlonglong>& etudiants, qlonglong fannKey, qlonglong parite,
                           const std::function<void()>& ecrire);

// A save that loaded none of them (a file, baskets that only add): the students' semester
// registrations of the half-year `parite` (of the whole year when negative) move on unchecked, so
// that a window that loaded them before is refused.
void avancerSansControle(database::ProcedureContext& c, const QList<qlonglong>& etudiants, qlonglong fannKey, qlonglong parite);

} // namespace orvanel
