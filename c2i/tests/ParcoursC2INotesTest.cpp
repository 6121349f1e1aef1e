// A new user's road to a C2I certificate validated by marks, through the windows' own buttons:
// from a new embedded database, the curriculum and two students registered to its track; a
// certificate whose single part is validated by the marks of one of the track's ECs; the part
// validated for both students in the tab of marks; the final list showing their means.
// The forms first, for the form generator to see them.
#include "ui_OC2ICConstantes.h"
#include "ui_OC2ICInscNotes.h"
#include "ui_Superviseur.h"
#include "PremierCertificat.h"

#include "OC2ICConstantes.h"
#include "OC2ICInscNotes.h"


namespace {

class ParcoursC2INotes : public PremierCertificat {};

TEST_F(ParcoursC2INotes, DeLaBaseNeuveALaMoyenneDesCandidats)
{
    ASSERT_NO_FATAL_FAILURE(etudiantsAuParcours());
    ASSERT_NO_FATAL_FAILURE(notesDeLExamen());

    // The certificate, then its settings: one part by marks, obtained at 10; the part's EC.
    ASSERT_NO_FATAL_FAILURE(certificatAUnePartie(Validation::ParNotes));
    ASSERT_NO_FATAL_FAILURE(ecDeLaPartie1());

    // The tab of marks: part 1 validated for both; the final list: each student's mean, ALPHA's
    // certificate obtained.
    ASSERT_NO_FATAL_FAILURE(partieValideeParLesNotes());
    EXPECT_EQ(lignesFinales(), (QStringList{"ALPHA 14.5 OBTIENT", "BRAVO 9 NON OBTENU"}));
    EXPECT_EQ(notes->ui()->oconstTCombien->text(), "2");

    w->oconstPanel()->close();
    EXPECT_TRUE(app->toOutils()->isTVEnabled());
}

} // namespace
