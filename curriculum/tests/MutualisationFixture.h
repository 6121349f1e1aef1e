#pragma once
// Activities of the other elements of the year that can share the even tutorial of INF101 (TD P,
// 12 hours): INF102 has one of 12 hours, MAT101 one of 10 hours and an odd lecture of 16 hours.
#include "ElementsFixture.h"

namespace testing_support {

struct Mineurs {
    qlonglong apInf102Td = 0, lienInf102Td = 0;
    qlonglong apMat101Td = 0, lienMat101Td = 0;
    qlonglong apMat101Cm = 0, lienMat101Cm = 0;
};

Mineurs chargerMineurs(database::Database& db, const Elements& e, int annee = 2025);

} // namespace testing_support
