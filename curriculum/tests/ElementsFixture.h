#pragma once
// Elements of the year 2025 for the element window and its record tab: three hour codes and two
// modes, two disciplines, two budgets, three elements with their filter states, and the first one
// with an odd lecture of 20 hours, an even tutorial of 12 hours (31 students registered, group
// size 30) and a practical of 4 hours without parity, taught in semesters 1 and 2, with two group
// rows on its tutorial. An element of 2024 that the window never lists.
#include "database/Database.h"

#include <QVariant>

namespace testing_support {

struct Elements {
    qlonglong discInfo = 0, discMath = 0;
    qlonglong budSciences = 0, budLettres = 0;
    qlonglong inf101 = 0, inf102 = 0, mat101 = 0, ancien = 0;
    qlonglong apCours = 0, apTd = 0, apTp = 0;       // activities of INF101
    qlonglong lienCours = 0, lienTd = 0, lienTp = 0; // their links
    qlonglong grp1 = 0, grp2 = 0;                     // group rows of the tutorial
};

Elements chargerElements(database::Database& db, int annee = 2025);

} // namespace testing_support
