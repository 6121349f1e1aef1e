// A new user's road to the jury, through the windows' own actions: the curriculum made in its
// windows, students registered in the track grid, a semester's constants, then the minutes opened
// under their lock, the deliberation grid loaded, a mark saved and the session validated.
// The main window's form first, for the form generator to see it.
#include "ui_Superviseur.h"
#include "PremiersInscrits.h"

#include "HackedMatrix.h"
#include "OBilanConstanteDescriptif.h"
#include "OBilanConstantes.h"
#include "OBilanPV.h"
#include "OBPVMatrice.h"
#include "OGestionBilans.h"

#include <QPushButton>
#include <QTest>

namespace {

class ParcoursJury : public PremiersInscrits {};

TEST_F(ParcoursJury, DeLaBaseNeuveALaGrilleDuJury)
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

    // The diploma's year came with the usual mention floors, which the jury needs.
    EXPECT_EQ(compter("SELECT COUNT(DISTINCT CMEN_KEY) FROM VREL_MAQUETTE_MENTION WHERE MMEN_PLANCHER IN (10, 12, 14, 16)"), 4);

    // The minutes: opened under their lock, the grid loaded step by step, closed.
    app->loadOutils(602);
    auto* pv = qobject_cast<OBilanPV*>(bilans->fenetre("OBilanPV"));
    ASSERT_TRUE(pv);
    ASSERT_TRUE(pv->panel()->isVisible());
    // A new database titles the steps with what each one loads.
    const QStringList etapes = {"Session", "Lignes et colonnes", "Matrice", QString::fromUtf8("Résultats du semestre"),
                                "Notes des U.E.", "Notes des E.C.", "Compensations"};
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(pv->etapeButton(n)->text(), QStringLiteral("%1 - %2").arg(n).arg(etapes[n - 1]));
    pv->ouvrirButton()->click();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_BILAN_LOCK"), 1);
    auto* grille = dynamic_cast<OBPVMatrice*>(pv->toOBPVMatrice());
    ASSERT_TRUE(grille);
    for (int n = 1; n <= 7; ++n)
        pv->etapeButton(n)->click();
    EXPECT_TRUE(grille->estAffichee());
    EXPECT_EQ(grille->ligneMatrix()->numberOfRows(), 2);
    // The first minutes opened the deliberation on session 1.
    EXPECT_EQ(grille->lEtat, 0);

    // The jury types the first student's mark of an element, saves, then validates the session.
    int ec = -1;
    for (int c = 0; c < grille->colonneMatrix()->numberOfColumns() && ec < 0; ++c)
        if (grille->colonneMatrix()->cellAt(0, c).tag() == OBPVMatrice::ColonneEc && grille->choixMatrix()->cellAt(0, c).isEditable())
            ec = c;
    ASSERT_GE(ec, 0);
    EXPECT_TRUE(grille->colonneMatrix()->cellAt(1, ec).text().startsWith("1 * ")) << "the element counts in its unit";
    const int inscription = grille->choixMatrix()->cellAt(0, ec).tag();
    auto* modele = grille->choixMatrix()->model();
    modele->setData(modele->index(0, ec), "14,5", Qt::EditRole);
    const auto avantJury = audits().size();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    grille->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_EQ(app->superAdaptor()->rows("SELECT IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IMREC_KEY = ?", {inscription}).value(0).value(0).toDouble(),
              14.5);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Valider la Session ?");
    alerts.expect("ReConfirmation", "Vous connaissez les Consequences ?");
    grille->bouton("session1Button")->click();
    alerts.verify();
    EXPECT_EQ(grille->lEtat, 1);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_BILAN_CALCUL WHERE BCAL_ETAT = 1"), 1);
    EXPECT_EQ(compter("SELECT IMREC_ETAT FROM VREL_INSCRIPTION_EC WHERE IMREC_KEY = ?", {inscription}), 1);
    EXPECT_EQ(audits().mid(avantJury), (QStringList{"ENREGISTRER VREL_BILAN_MATRICE", "VALIDER SESSION 1 VREL_BILAN_MATRICE"}));
    EXPECT_FALSE(grille->choixMatrix()->cellAt(0, ec).isEditable());
    // Escape is the grid's own quit: "NON" keeps the grid and its lock; "OUI" closes the minutes
    // and releases their lock; the window may then go.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?", AlertAnswer::Alternate);
    QTest::keyClick(grille->oconstPanel(), Qt::Key_Escape);
    alerts.verify();
    EXPECT_TRUE(grille->oconstPanel()->isVisible());
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_BILAN_LOCK"), 1);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?", AlertAnswer::Default);
    QTest::keyClick(grille->oconstPanel(), Qt::Key_Escape);
    alerts.verify();
    EXPECT_FALSE(grille->oconstPanel()->isVisible());
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_BILAN_LOCK"), 0);
    EXPECT_TRUE(pv->panel()->isVisible());
    EXPECT_TRUE(pv->ouvrirButton()->isEnabled());
    pv->panel()->close();
    EXPECT_FALSE(pv->panel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
}

} // namespace
