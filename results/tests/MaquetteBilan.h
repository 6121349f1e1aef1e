#pragma once
// A curriculum of the computing licence of the small faculty to compute results on: a general
// track on the semester blocks 1 and 2 of the year, a common-trunk track on its own block 1,
// units (one that does not count), an element with its examination element, and the speciality's
// four mention floors (10 P, 12 AB, 14 B, 16 TB).
#include "FacultyFixture.h"

struct MaquetteBilan {
    qlonglong general = 0, tronc = 0, s1 = 0, s2 = 0, s1Tronc = 0, mrs1 = 0, mrs2 = 0, mrsTronc = 0;
    qlonglong ue1 = 0, ue2 = 0, ue0 = 0, ue3 = 0, ueTronc = 0, mrueUe1 = 0, ec1 = 0;

    void charger(database::Database& base, const testing_support::Faculty& faculty);

    // A student of the computing licence's first level in the year, registered to the general
    // track's semester block 1 with that exemption code; his idiplNumero.
    qlonglong inscrireAuSemestre1(database::Database& db, const testing_support::Faculty& faculty, int etudNumero, const char* nom,
                                  const QVariant& dispense = 0) const;
};
