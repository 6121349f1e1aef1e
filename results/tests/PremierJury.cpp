#include "PremierJury.h"

#include "HackedMatrix.h"
#include "OBilanPV.h"
#include "OBPVDetailEc.h"
#include "OBPVMatrice.h"
#include "OGestionBilans.h"

#include <QPushButton>
#include <QTest>

void PremierJury::juryDuPremierSemestre()
{
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(elementDExamenParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(etudiantsAdministratifs());
    ASSERT_NO_FATAL_FAILURE(auParcoursDuPremierSemestre());

    // The examination's marks, typed and saved in its marks sheet: ALPHA 12,5 and BRAVO 8.
    qlonglong eent = 0;
    ASSERT_NO_FATAL_FAILURE(examenAvecSieges(eent));
    ASSERT_NO_FATAL_FAILURE(notesParLaFeuille("12,5", "8"));
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_NOTE_DEFINITIVE IS NOT NULL", {eent}), 2);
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
    descriptif.outlet<QLineEdit>(QStringLiteral("oconstTSemBase"))->setText("20");
    descriptif.outlet<QLineEdit>(QStringLiteral("oconstTSemObtention"))->setText("10");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification ?", AlertAnswer::Other);
    descriptif.modifierConstanteSemestre();
    alerts.verify();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_SEMESTRE WHERE MSEM_POINTS = 27.5"), 1);
    // The unit and its element count in the semester, the element marked out of 20 and passed at 10.
    descriptif.ueTBV()->selectRow(0, false);
    ASSERT_NO_FATAL_FAILURE(choisirCode(descriptif.outlet<QComboBox>(QStringLiteral("oueTComptabilisable")), "1"));
    oui("MODIFICATION", "Confirmez-vous la Modification de  : UE1 ?", AlertAnswer::Other,
        [&] { cliquer(descriptif.outlet<QPushButton>(QStringLiteral("oueBModifier"))); });
    descriptif.ecTBV()->selectRow(0, false);
    ASSERT_NO_FATAL_FAILURE(choisirCode(descriptif.outlet<QComboBox>(QStringLiteral("oecTComptabilisable")), "1"));
    descriptif.outlet<QLineEdit>(QStringLiteral("oecTBase"))->setText("20");
    descriptif.outlet<QLineEdit>(QStringLiteral("oecTObtention"))->setText("10");
    oui("MODIFICATION", "Confirmez-vous la Modification de  : EC1 ?", AlertAnswer::Other,
        [&] { cliquer(descriptif.outlet<QPushButton>(QStringLiteral("oecBModifier"))); });
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_REPARTITION_EC WHERE MREC_COMPTABILISABLE = 1 AND MREC_NOTE_BASE = 20"), 1);
    EXPECT_EQ(audits().mid(avant), (QStringList{"MODIFIER VREL_MAQUETTE_SEMESTRE", "MODIFIER VREL_MAQUETTE_REPARTITION_UE",
                                                "MODIFIER VREL_MAQUETTE_REPARTITION_EC"}));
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

    // A double click on the element's header opens the element detail, the grid hidden meanwhile.
    int ec = -1;
    for (int c = 0; c < grille->colonneMatrix()->numberOfColumns() && ec < 0; ++c)
        if (grille->colonneMatrix()->cellAt(0, c).tag() == OBPVMatrice::ColonneEc && grille->choixMatrix()->cellAt(0, c).isEditable())
            ec = c;
    ASSERT_GE(ec, 0);
    EXPECT_TRUE(grille->colonneMatrix()->cellAt(1, ec).text().startsWith("1 * ")) << "the element counts in its unit";
    EXPECT_TRUE(grille->choixMatrix()->cellAt(0, ec).text().isEmpty());
    OBPVDetailEc* detail = pv->toOBPVDetailEc();
    ASSERT_TRUE(detail);
    HackedMatrix* entetes = grille->colonneMatrix();
    const QPoint centre = entetes->cellFrame(0, ec).center();
    QTest::mousePress(entetes->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(entetes->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(entetes->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(detail->odetailPanel()->isVisible());
    EXPECT_FALSE(grille->oconstPanel()->isVisible());
    // Its lines are the students, its columns the two sessions, the examination element and its
    // examination with the marks of the sheet.
    ASSERT_EQ(detail->ligneMatrix()->numberOfRows(), 2);
    EXPECT_TRUE(detail->ligneMatrix()->cellAt(0, 0).text().contains("ALPHA"));
    ASSERT_EQ(detail->colonneMatrix()->numberOfColumns(), 4);
    EXPECT_EQ(detail->colonneMatrix()->cellAt(0, 2).text(), "ECR");
    EXPECT_EQ(detail->colonneMatrix()->cellAt(0, 3).tag(), eent);
    EXPECT_EQ(detail->choixMatrix()->cellAt(0, 3).text(), "12.5");
    EXPECT_EQ(detail->choixMatrix()->cellAt(1, 3).text(), "8");
    // The element's marks, computed from them with its formula, saved, then sent back.
    cliquer(detail->calculerButton());
    EXPECT_EQ(detail->choixMatrix()->cellAt(0, 0).text(), "12.500000");
    EXPECT_EQ(detail->choixMatrix()->cellAt(1, 0).text(), "8.000000");
    oui("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?", AlertAnswer::Default, [&] { cliquer(detail->sauverButton()); });
    cliquer(detail->quitterButton());
    alerts.verify();
    EXPECT_FALSE(detail->odetailPanel()->isVisible());
    ASSERT_TRUE(grille->oconstPanel()->isVisible());
    // The grid's cells take them and the grid computes the unit and the semester: ALPHA passes
    // both with their credits, BRAVO fails both.
    EXPECT_EQ(grille->choixMatrix()->cellAt(0, ec).text(), "12.5");
    EXPECT_EQ(grille->choixMatrix()->cellAt(1, ec).text(), "8");
    int bloc = ec; // the unit's block: credits, mention, mark
    while (bloc > 0 && grille->colonneMatrix()->cellAt(0, bloc - 1).tag() == OBPVMatrice::ColonneUe)
        --bloc;
    ASSERT_LT(bloc, ec);
    const auto trois = [](HackedMatrix* m, int r, int c) { return QStringList{m->cellAt(r, c).text(), m->cellAt(r, c + 1).text(), m->cellAt(r, c + 2).text()}; };
    EXPECT_EQ(trois(grille->choixMatrix(), 0, bloc), (QStringList{"6.00", "AB", "12.50"}));
    EXPECT_EQ(trois(grille->choixMatrix(), 1, bloc), (QStringList{"", "Aj", "8.00"}));
    EXPECT_EQ(trois(grille->diplomeMatrix(), 0, 0), (QStringList{"6.00", "AB", "12.50"}));
    EXPECT_EQ(trois(grille->diplomeMatrix(), 1, 0), (QStringList{"", "Aj", "8.00"}));

    // The jury saves the grid, then validates the session.
    const int inscription = grille->choixMatrix()->cellAt(0, ec).tag();
    const auto avantJury = audits().size();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    grille->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_EQ(app->superAdaptor()->rows("SELECT IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IMREC_KEY = ?", {inscription}).value(0).value(0).toDouble(),
              12.5);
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
