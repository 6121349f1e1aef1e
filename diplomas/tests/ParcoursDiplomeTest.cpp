// A new user's road to the diploma jury, through the windows' own actions: the semester jury of
// the shared road held and its session validated; the diploma said not to be organised in
// semesters in its curriculum window, so that its jury sits on the level's first semester too;
// then the diploma minutes opened from the diplomas menu under their lock, the grid loaded step by
// step and computed.
// The main window's form first, for the form generator to see it.
#include "ui_Superviseur.h"
#include "PremierJury.h"

#include "HackedMatrix.h"
#include "ODPVMatrice.h"
#include "ODiplomePV.h"
#include "OMaquetteDiplome.h"

#include <QComboBox>
#include <QDialog>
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
    diplomes->oconstPanel()->close();
    ASSERT_TRUE(app->isTVEnabled());
    // The main window lists the diploma anew: its first level is chosen again.
    ASSERT_NO_FATAL_FAILURE(choisirLeDiplome(app->toDiplomes()->toUtilArbre()->browser()));
    auto* niveaux = app->toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV");
    ASSERT_TRUE(niveaux);
    niveaux->selectRow(0, false);
    ASSERT_TRUE(app->diplomeReference());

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
    // The lock is held until the grid's quit (with its saving, still to come) closes the minutes.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_BILAN_LOCK"), 1);
    EXPECT_TRUE(pv->ouvrirButton()->isEnabled());
    EXPECT_FALSE(pv->fermerButton()->isEnabled());
}

} // namespace
