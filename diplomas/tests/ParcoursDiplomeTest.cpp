// A new user's road to the diploma jury, through the windows' own actions: the semester jury of
// the shared road held and its session validated; the diploma said not to be organised in
// semesters in its curriculum window, so that its jury sits on the level's first semester too;
// then the diploma minutes opened from the diplomas menu under their lock, the grid loaded step by
// step, computed, saved and quit, and the success attestation printed.
// The main window's form first, for the form generator to see it.
#include "ui_Superviseur.h"
#include "PremierJury.h"

#include "HackedMatrix.h"
#include "ODPVMatrice.h"
#include "ODiplomeAttestations.h"
#include "ODiplomePV.h"
#include "OMaquetteDiplome.h"
#include "ui/RecordingWorkspace.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ParcoursDiplome : public PremierJury {
public:
    QStringList ligne(ODPVMatrice* g, int r)
    {
        QStringList l{g->ligneMatrix()->cellAt(r, 0).text()};
        for (int c = 0; c < g->diplomeMatrix()->numberOfColumns(); ++c)
            l << g->diplomeMatrix()->cellAt(r, c).text();
        return l;
    }
};

TEST_F(ParcoursDiplome, DuJuryDeSemestreAuJuryDeDiplome)
{
    ASSERT_NO_FATAL_FAILURE(juryDuPremierSemestre());

    // The licence's first level has no second semester: the diploma is said not to be organised in
    // semesters, in its curriculum window.
    auto* diplomes = dynamic_cast<OMaquetteDiplome*>(gestion("OGestionMaquettes")->fenetre("OMaquetteDiplome"));
    ASSERT_TRUE(diplomes);
    app->toOutils()->load(101);
    ASSERT_NO_FATAL_FAILURE(choisirLeDiplome(diplomes->toUtilArbre()->browser()));
    OMaquetteOnglet* descriptif = diplomes->onglet(0);
    choisir(descriptif, "oconstTSemestre", "N");
    oui("MODIFICATION", "Confirmez-vous la Modification de  : LINF ?", AlertAnswer::Other, [&] { cliquer(descriptif, "oconstBModifier"); });
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_FORMATION_DIPLOME WHERE FDIP_SEMESTRIALISATION = 'N'"), 1);
    // Its first level awards a title: the speciality's intermediate title, at level 1.
    ASSERT_NO_FATAL_FAILURE(titreDuPremierNiveau(descriptif));
    diplomes->oconstPanel()->close();
    ASSERT_TRUE(app->isTVEnabled());
    ASSERT_NO_FATAL_FAILURE(rechoisirLePremierNiveau());

    // The diploma minutes, from the diplomas menu: the track's placement of the first semester.
    OGestionModule* gestionDiplomes = gestion("OGestionDiplomes");
    ASSERT_TRUE(gestionDiplomes);
    app->loadOutils(701);
    auto* pv = qobject_cast<ODiplomePV*>(gestionDiplomes->fenetre("ODiplomePV"));
    ASSERT_TRUE(pv);
    ASSERT_TRUE(pv->panel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_FALSE(pv->aOrganisationSemestrielle);
    ASSERT_EQ(pv->parcours()->count(), 1);
    EXPECT_TRUE(pv->parcours()->currentText().endsWith(QString::fromUtf8(" ---> Génie logiciel"))) << pv->parcours()->currentText().toStdString();
    // The steps are titled as the semester jury's.
    EXPECT_EQ(pv->etapeButton(1)->text(), "1 - Session");
    pv->ouvrirButton()->click();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_BILAN_LOCK"), 1);
    ODPVMatrice* grille = pv->toODPVMatrice();
    for (int n = 1; n <= 7; ++n) {
        ASSERT_TRUE(pv->etapeButton(n)->isEnabled()) << n;
        pv->etapeButton(n)->click();
    }
    ASSERT_TRUE(grille->oconstPanel()->isVisible());
    // Its rows are the two students with their first semester as the semester jury validated it.
    ASSERT_EQ(grille->ligneMatrix()->numberOfRows(), 2);
    EXPECT_TRUE(grille->ligneMatrix()->cellAt(0, 0).text().contains("ALPHA"));
    EXPECT_TRUE(grille->ligneMatrix()->cellAt(1, 0).text().contains("BRAVO"));
    EXPECT_EQ(grille->choixMatrix()->cellAt(0, 0).text(), "12.5");
    EXPECT_EQ(grille->choixMatrix()->cellAt(1, 0).text(), "8");

    // The first semester counted (its header pressed), every row selected, then computed: ALPHA
    // has the diploma with 12.50, BRAVO fails it with 8.00.
    HackedMatrix* entetes = grille->colonneMatrix();
    QTest::mouseClick(entetes->viewport(), Qt::LeftButton, {}, entetes->cellFrame(0, 0).center());
    EXPECT_EQ(entetes->cellAt(0, 0).state(), 1);
    grille->bouton("tousButton")->click();
    grille->bouton("calculerButton")->click();
    alerts.verify();
    EXPECT_EQ(ligne(grille, 0), (QStringList{"1 - 101 - ALPHA Prenom", "RAB", "12.50", "12.50", "20.00"}));
    EXPECT_EQ(ligne(grille, 1), (QStringList{"2 - 102 - BRAVO Prenom", "Aj", "8.00", "8.00", "20.00"}));
    EXPECT_TRUE(grille->yaDuChangement);
    // The level awards a title: ALPHA's box is ticked, BRAVO's is not.
    EXPECT_EQ(grille->titreMatrix()->cellAt(0, 0).state(), 1);
    EXPECT_EQ(grille->titreMatrix()->cellAt(1, 0).state(), 0);

    // Saved after the two questions: ALPHA's result and title are in the database.
    ASSERT_TRUE(grille->bouton("validerButton")->isEnabled());
    alerts.expect("Confirmation", "Etes-vous sur de vouloir VALIDER les ATTRIBUTIONS (Semestres et Titre / Grade) ?", AlertAnswer::Default);
    alerts.expect("ReConfirmation", "Vous connaissez les Consequences (VALIDATION des Semestres et Titre / Grade) ?", AlertAnswer::Default);
    grille->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_FALSE(grille->yaDuChangement);
    EXPECT_FALSE(grille->bouton("validerButton")->isEnabled());
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_BILAN_TITRE b JOIN VREL_INSCRIPTION_ETUDIANT i ON i.IDIPL_NUMERO = b.IDIPL_NUMERO "
                      "WHERE i.ETUD_NUMERO = 101 AND b.BTIT_MENTION1 IS NOT NULL AND b.BTIT_ETAT <> 0"),
              1);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_BILAN_TITRE b JOIN VREL_INSCRIPTION_ETUDIANT i ON i.IDIPL_NUMERO = b.IDIPL_NUMERO "
                      "WHERE i.ETUD_NUMERO = 102 AND b.BTIT_MENTION1 IS NOT NULL"),
              0);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_TITRE"), 1);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_DROIT_MOUCHARD WHERE DMOU_TABLE = 'VREL_TITRE_MATRICE' AND DMOU_OPERATION = 'VALIDER'"), 1);

    // The grid's quit closes the minutes and releases their lock; the panel then closes.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?", AlertAnswer::Default);
    grille->bouton("quitterButton")->click();
    alerts.verify();
    EXPECT_FALSE(grille->oconstPanel()->isVisible());
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_BILAN_LOCK"), 0);
    EXPECT_TRUE(pv->ouvrirButton()->isEnabled());
    EXPECT_FALSE(pv->fermerButton()->isEnabled());
    pv->panel()->close();
    EXPECT_FALSE(pv->panel()->isVisible());
    ASSERT_TRUE(app->isTVEnabled());

    // The success attestation of the level, from the diplomas menu: ALPHA's, with the title.
    app->loadOutils(702);
    auto* attestations = qobject_cast<ODiplomeAttestations*>(gestionDiplomes->fenetre("ODiplomeAttestations"));
    ASSERT_TRUE(attestations);
    ASSERT_TRUE(attestations->panel()->isVisible());
    EXPECT_EQ(attestations->parcoursCombo()->count(), 1);
    attestations->responsabiliteField()->setText("Pour le President et par delegation");
    attestations->responsableField()->setText("Jean Durand");
    ui::RecordingWorkspace bureau;
    attestations->imprimerButton()->click();
    alerts.verify();
    ASSERT_EQ(bureau.opened().size(), 1);
    QStringList etudiants;
    for (const auto& r : attestations->attestationEOD().displayedObjects())
        etudiants << r->valueForKey("etudNumero").toString();
    EXPECT_EQ(etudiants, QStringList{"101"});
    EXPECT_EQ(attestations->construireDiplome(), "Premiere annee de Licence  Informatique");
    if (const QString pdf = textePdf(bureau.opened().first()); !pdf.isEmpty()) {
        EXPECT_TRUE(pdf.contains("ALPHA")) << pdf.toStdString();
        EXPECT_FALSE(pdf.contains("BRAVO"));
    }
    attestations->panel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

} // namespace
