#pragma once
// The heading values of the registration windows' prints: the year and the diploma year chosen in
// the main window.
#include "access/Record.h"

#include <QString>

class Superviseur;

namespace entetes {
// The current year, "2025 / 2026" unless the institution counts in civil years.
QString annee(const Superviseur& app);
// "grade level - diploma speciality" of the diploma year; empty texts and level 0 without one.
QString diplome(const orm::RecordPtr& diplomeAnnee);
} // namespace entetes
