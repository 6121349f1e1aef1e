// A new user's road to the jury, from a new embedded database to the validated session of the
// first semester (the road itself is shared by the jury walks).
// The main window's form first, for the form generator to see it.
#include "ui_Superviseur.h"
#include "PremierJury.h"

namespace {

class ParcoursJury : public PremierJury {};

TEST_F(ParcoursJury, DeLaBaseNeuveALaGrilleDuJury) { ASSERT_NO_FATAL_FAILURE(juryDuPremierSemestre()); }

} // namespace
