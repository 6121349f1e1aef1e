#pragma once
// The curriculum of the registration grids, for the first level of the computing licence in 2025:
// tracks A and B attached to blocks of semester 1, track A also to one of semester 2, and an
// invalid track C; units U1 and U2 in A's first block, U3 in B's; elements chosen (OPT) or not
// (OBL) in them.
#include "database/Database.h"

namespace testing_support {

struct MaquetteGrilles {
    qlonglong parA = 0, parB = 0, parC = 0;
    qlonglong semA1 = 0, semB1 = 0, semA2 = 0;
    qlonglong mrsemA1 = 0, mrsemB1 = 0, mrsemA2 = 0, mrsemC1 = 0;
    qlonglong mrueU1 = 0, mrueU2 = 0, mrueU3 = 0, mrueA2 = 0;
    // E1 OBL in U1 at order 1; E2 and E3 OPT in U1 at order 2; E4 OPT in U2; E5 OBL in U3; E6 OBL in A2's unit.
    qlonglong mrecE1 = 0, mrecE2 = 0, mrecE3 = 0, mrecE4 = 0, mrecE5 = 0, mrecE6 = 0;
};

MaquetteGrilles chargerMaquetteGrilles(database::Database& db, qlonglong fspnKey, int annee = 2025);

} // namespace testing_support
