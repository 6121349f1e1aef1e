// A new user's road to the jury, through the windows' own actions: the curriculum made in its
// windows, students registered in the track grid, then a semester's constants.
// The main window's form first, for the form generator to see it.
#include "ui_Superviseur.h"
#include "PremiersInscrits.h"

#include "OBilanConstanteDescriptif.h"
#include "OBilanConstantes.h"
#include "OGestionBilans.h"

namespace {

class ParcoursJury : public PremiersInscrits {};

TEST_F(ParcoursJury, DeLaBaseNeuveAuxConstantesDuBilan)
{
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(etudiantsAdministratifs());
    ASSERT_NO_FATAL_FAILURE(auParcoursDuPremierSemestre());
    OGestionModule* bilans = gestion("OGestionBilans");
    ASSERT_TRUE(bilans);

    // The first semester's points, in the computation constants window.
    const auto avant = audits().size();
    app->loadOutils(601);
    auto* constantes = qobject_cast<OBilanConstantes*>(bilans->fenetre("OBilanConstantes"));
    ASSERT_TRUE(constantes);
    ASSERT_TRUE(constantes->panel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_EQ(constantes->titre()->text(), "Semestre 1");
    OBilanConstanteDescriptif& descriptif = *constantes->toOCsteDescriptif();
    descriptif.outlet<QLineEdit>(QStringLiteral("oconstTSemPoints"))->setText("27,5");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Other);
    descriptif.modifierConstanteSemestre();
    alerts.verify();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_SEMESTRE WHERE MSEM_POINTS = 27.5"), 1);
    EXPECT_EQ(audits().mid(avant), QStringList{"MODIFIER VREL_MAQUETTE_SEMESTRE"});
    constantes->panel()->close();
    EXPECT_FALSE(constantes->panel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
}

} // namespace
