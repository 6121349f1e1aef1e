#pragma once
// The three tabs of the main window for the chosen diploma year: students, units, examinations.
#include "Fiche1.h"
#include "Fiche2.h"
#include "Fiche3.h"
