#pragma once
// The element EC1 of the computing licence's first semester as a jury sees it: its examination
// elements EX1 (an absence stays one) and EX2 (an absence counts 0), three examinations (two of
// EX1, coefficients 1 and 2, one of EX2), and three students registered to it with their seats.
#include "MaquetteBilan.h"

struct DetailEc {
    qlonglong mrec = 0, ex1a = 0, ex1b = 0, ex2 = 0;
    QList<qlonglong> idipl, etud; // ARNAUD, BERNARD, CARON

    void charger(database::Database& db, const testing_support::Faculty& faculty, const MaquetteBilan& m);
};
