// The jury minutes window: its choices and step buttons, the lock it takes on opening and gives
// back on closing (a refused lock, a failed step 0, a failed release, opening again), the steps it
// runs on the grid, and the application that does not quit while it is on screen.
#include "ConstantesFixture.h"

#include "GrilleJuryAttente.h"
#include "HackedMatrix.h"
#include "OBPVMatrice.h"
#include "OBilanPV.h"
#include "OGestionBilans.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QPushButton>

namespace {

class OBilanPVTest : public ConstantesFixture {
public:
    void SetUp() override
    {
        ConstantesFixture::SetUp();
        // These cases follow what the window asks of its grid: the stand-in records it.
        fabriqueGrilleJury() = [] { return std::make_unique<GrilleJuryAttente>(); };
    }
    OBilanPV& fenetrePV() { return *qobject_cast<OBilanPV*>(app->toOutils()->manager("OGestionBilans")->fenetre("OBilanPV")); }
    GrilleJuryAttente& grille() { return *dynamic_cast<GrilleJuryAttente*>(fenetrePV().toOBPVMatrice()); }
    OBilanPV& ouvrirPV(int niveau = 1)
    {
        choisir(niveau).loadOutils(602);
        return fenetrePV();
    }
    QList<QVariantList> verrous() { return db->rows("SELECT FSPN_KEY, MRSEM_KEY, FANN_KEY, DLOG_KEY, BLOK_CLIENT FROM VREL_BILAN_LOCK"); }
    QVariantList verrou(qlonglong mrsem) { return {faculty.speLicenceInfo, mrsem, faculty.anneeCourante, app->agent(), "jdupont"}; }
    // "open" enabled, "close" enabled, then the steps 1 to 7 enabled.
    QString boutons(OBilanPV& f)
    {
        QString out = QStringLiteral("%1%2 ").arg(f.ouvrirButton()->isEnabled()).arg(f.fermerButton()->isEnabled());
        for (int n = 1; n <= 7; ++n)
            out += QString::number(f.etapeButton(n)->isEnabled());
        return out;
    }
    void parametre(const QString& cle, const QString& valeur)
    {
        db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {cle});
        db->insertRow("Parametres", {{"paramKey", cle}, {"paramValue", valeur}});
    }
};

TEST_F(OBilanPVTest, TheWindowShowsItsChoicesAndTitlesItsStepsFromTheParameters)
{
    parametre("VREL_BOUTON_PV_BILAN_3", "Moyennes");
    parametre("VREL_BOUTON_PV_BILAN_4", "");
    parametre("VREL_BILAN_PROMOTION_RESTREINTE", "OUI");
    auto& s = start();
    // No diploma year chosen: nothing.
    fenetrePV().afficher();
    EXPECT_FALSE(fenetrePV().panel()->isVisible());

    OBilanPV& f = ouvrirPV();
    ASSERT_TRUE(f.panel()->isVisible());
    EXPECT_FALSE(s.isTVEnabled());
    EXPECT_EQ(f.etapeButton(3)->text(), "3 - Moyennes");
    EXPECT_EQ(f.etapeButton(4)->text(), "4");
    EXPECT_EQ(ui::Matrix::tag(f.publics()->selectedCell()), 1) << "the restricted cohort";
    EXPECT_EQ(f.deliberation()->text(), "DELIBERATION SEMESTRIELLE");
    EXPECT_EQ(f.titre()->text(), "Semestre 1");
    EXPECT_EQ(f.parcours()->itemText(0), QStringLiteral("%1 ---> %2 ---> %3 ---> Parcours general").arg(mrs1).arg(s1).arg(general));
    EXPECT_EQ(f.myMrsemCom, mrsTronc);
    EXPECT_EQ(f.myMparCom, tronc);
    EXPECT_EQ(boutons(f), "10 0000000");

    // The even semester lists its own tracks.
    f.semestres()->cellAtRow(1, 0)->click();
    EXPECT_EQ(f.mySemestre, 2);
    EXPECT_EQ(f.parcours()->itemText(0), QStringLiteral("%1 ---> %2 ---> %3 ---> Parcours general").arg(mrs2).arg(s2).arg(general));

    // Closed minutes: the window closes and gives the application back; on screen, no quitting.
    alerts.expect("ATTENTION ...", "Veuillez fermer le P.V. avant de quitter l'application");
    EXPECT_FALSE(s.applicationShouldTerminate());
    f.panel()->close();
    EXPECT_FALSE(f.panel()->isVisible());
    EXPECT_TRUE(s.isTVEnabled());
}

TEST_F(OBilanPVTest, AnnualDeliberationAndOneSemesterDiplomasOfferTheirSemesters)
{
    const struct {
        const char *deliberation, *mono;
        int position;
        QStringList cellules;
    } cas[] = {
        {"N", "N", 0, {"Semestre 3/3", "Semestre 3/3"}},
        {"O", "N", 0, {"Semestre 3/3", "Semestre 4/4"}},
        {"O", "O", 2, {"Semestre 4/4", "Semestre 4/4"}},
        {"O", "O", 3, {"Semestre 3/3", "Semestre 4/4"}},
    };
    OBilanPV& f = ouvrirPV(2);
    const orm::RecordPtr diplome = app->diplomeReference()->valueForKeyPath("toVrelFormationDiplome").value<orm::RecordPtr>();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cellules.join(",").toStdString());
        diplome->takeValueForKey(QString::fromLatin1(c.deliberation), "fdipDeliberation");
        diplome->takeValueForKey(QString::fromLatin1(c.mono), "fdipMonoSemestre");
        diplome->takeValueForKey(c.position, "fdipMonoPosition");
        f.selectionnerSemestres();
        QStringList cellules;
        for (QAbstractButton* b : f.semestres()->cells())
            cellules << QStringLiteral("%1/%2").arg(b->text()).arg(ui::Matrix::tag(b));
        EXPECT_EQ(cellules, c.cellules);
        EXPECT_EQ(f.deliberation()->text(), QLatin1String(c.deliberation) == "N" ? "DELIBERATION ANNUELLE" : "DELIBERATION SEMESTRIELLE");
    }
    // A position that means nothing leaves the cells as they were.
    diplome->takeValueForKey(9, "fdipMonoPosition");
    f.selectionnerSemestres();
    EXPECT_EQ(f.semestres()->cellAtRow(0, 0)->text(), "Semestre 3");
    EXPECT_EQ(f.semestres()->cellAtRow(1, 0)->text(), "Semestre 4");
}

TEST_F(OBilanPVTest, OpeningWithoutATrackSaysWhyAndTakesNoLock)
{
    db->exec("UPDATE VREL_MAQUETTE_PARCOURS SET MPAR_VALIDITE = 'N'");
    OBilanPV& f = ouvrirPV();
    ASSERT_EQ(f.parcours()->count(), 0);
    alerts.expect("IMPOSSIBLE...", QString::fromUtf8("Aucun parcours valide au semestre 1 de ce diplôme : pas de P.V. à ouvrir."));
    f.ouvrirButton()->click();
    alerts.verify();
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(boutons(f), "10 0000000");
    EXPECT_TRUE(f.parcours()->isEnabled());
    EXPECT_EQ(grille().constantes.semestre, 0) << "the grid is not touched";
}

TEST_F(OBilanPVTest, OpeningTakesTheLockTheStepsFollowAndTheGridsQuitReleasesIt)
{
    auto& annonces = observe("bySuperviseurToFiche1");
    OBilanPV& f = ouvrirPV();
    annonces.clear();
    f.publics()->cellAtRow(1, 0)->click();
    f.presentations()->cellAtRow(1, 0)->click();
    f.ouvrirButton()->click();
    EXPECT_EQ(verrous(), (QList<QVariantList>{verrou(mrs1)}));
    EXPECT_EQ(boutons(f), "01 1000000");
    EXPECT_FALSE(f.semestres()->isEnabled());
    EXPECT_FALSE(f.parcours()->isEnabled());
    const ConstantesJury& c = grille().constantes;
    EXPECT_EQ(c.semestre, 1);
    EXPECT_EQ(c.msemKey, s1);
    EXPECT_EQ(c.mrsemKey, mrs1);
    EXPECT_EQ(c.mparKey, general);
    EXPECT_EQ(c.mrsemCom, mrsTronc);
    EXPECT_EQ(c.mparCom, tronc);
    EXPECT_EQ(c.libelle, "Parcours general");
    EXPECT_TRUE(c.estSemestriel);
    EXPECT_FALSE(c.estMonoSemestre);
    EXPECT_EQ(c.publicTag, 1);
    EXPECT_EQ(c.presentationTag, 1);
    EXPECT_EQ(grille().fspnKey, faculty.speLicenceInfo);

    // Open minutes keep the window on screen.
    f.panel()->close();
    EXPECT_TRUE(f.panel()->isVisible());

    const char* attendu[] = {"01 0100000", "01 0010000", "01 0001000", "01 0000100", "01 0000010", "01 0000001", "10 0000000"};
    for (int n = 1; n <= 7; ++n) {
        f.etapeButton(n)->click();
        EXPECT_EQ(boutons(f), attendu[n - 1]) << n;
    }
    EXPECT_EQ(grille().etapes, 7);
    EXPECT_EQ(verrous().size(), 1) << "loaded minutes keep their lock";
    EXPECT_TRUE(annonces.isEmpty());

    // The grid's quit closes the minutes.
    foundation::NotificationCenter::defaultCenter().post("byOBPVMatriceToOBilanPV", &grille(), {});
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(grille().fspnKey, 0) << "the grid is cleaned";
    EXPECT_EQ(boutons(f), "10 0000000");
    EXPECT_TRUE(f.semestres()->isEnabled());
    EXPECT_FALSE(annonces.isEmpty()) << "the students are announced again";
    f.panel()->close();
    EXPECT_FALSE(f.panel()->isVisible());
}

TEST_F(OBilanPVTest, ALockHeldByAnotherUserIsRefusedWithHisName)
{
    db->insertRow("VrelBilanLock", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs1}, {"fannKey", faculty.anneeCourante},
                                    {"dlogKey", 99}, {"blokClient", "mmartin"}, {"blokDebut", QDateTime(QDate(2026, 1, 12), QTime(9, 30))}});
    OBilanPV& f = ouvrirPV();
    alerts.expect("ERREUR...", "P.V. deja ouvert par mmartin depuis le 12/01/2026 09:30");
    f.ouvrirButton()->click();
    EXPECT_EQ(boutons(f), "10 0000000");
    EXPECT_TRUE(f.semestres()->isEnabled());
    EXPECT_TRUE(f.parcours()->isEnabled());
    EXPECT_EQ(grille().constantes.mrsemKey, 0) << "the grid is not touched";
    EXPECT_EQ(db->rows("SELECT BLOK_CLIENT FROM VREL_BILAN_LOCK"), (QList<QVariantList>{{"mmartin"}}));
}

TEST_F(OBilanPVTest, AFailedStepZeroReleasesTheLock)
{
    db->exec(QStringLiteral("DELETE FROM %1").arg(db->tableFor("VrelMaquetteMention")));
    OBilanPV& f = ouvrirPV();
    alerts.expect("IMPOSSIBLE", "Il manque les mentions propres a cette formation - voir les constantes du BILAN...");
    f.ouvrirButton()->click();
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(boutons(f), "10 0000000");
    EXPECT_TRUE(f.semestres()->isEnabled());
    f.panel()->close();
    EXPECT_FALSE(f.panel()->isVisible());
}

TEST_F(OBilanPVTest, OpeningAgainFromLoadedMinutesClosesThemFirstAndAFailedReleaseCanBeTriedAgain)
{
    OBilanPV& f = ouvrirPV();
    f.ouvrirButton()->click();
    for (int n = 1; n <= 7; ++n)
        f.etapeButton(n)->click();
    ASSERT_EQ(grille().etapes, 7);
    f.ouvrirButton()->click();
    EXPECT_EQ(verrous(), (QList<QVariantList>{verrou(mrs1)})) << "one lock, taken again";
    EXPECT_EQ(grille().etapes, 0) << "the grid starts again";
    EXPECT_EQ(boutons(f), "01 1000000");

    // The database refuses the release: the minutes stay open with "close" to try again.
    const QString schema = db->qualifierFor("vrelarite");
    db->exec(QStringLiteral("CREATE TRIGGER %1.refus BEFORE DELETE ON VREL_BILAN_LOCK BEGIN SELECT RAISE(ABORT, 'refus'); END").arg(schema));
    alerts.expect("ERREUR...");
    f.fermerButton()->click();
    EXPECT_EQ(verrous().size(), 1);
    EXPECT_EQ(boutons(f), "01 0000000");
    EXPECT_TRUE(f.verrouTenu());
    f.panel()->close();
    EXPECT_TRUE(f.panel()->isVisible());

    db->exec(QStringLiteral("DROP TRIGGER %1.refus").arg(schema));
    f.fermerButton()->click();
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(boutons(f), "10 0000000");
}

TEST_F(OBilanPVTest, TheDeliberationGridIsLoadedStepByStep)
{
    fabriqueGrilleJury() = [] { return std::make_unique<OBPVMatrice>(); };
    const qlonglong i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 32001}, {"fannKey", faculty.anneeCourante}, {"adrNom", "ARNAUD"},
                                                                  {"adrPrenom", "Jean"}, {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}})
                            .toLongLong();
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs1}, {"fannKey", faculty.anneeCourante}, {"imrsemDispense", 0},
                                              {"imrsemEtat", 0}});
    db->insertRow("VrelInscriptionUe", {{"idiplNumero", i}, {"mrueKey", mrueUe1}, {"fannKey", faculty.anneeCourante}, {"imrueSemestre", 1},
                                        {"imrueDispense", 0}, {"imrueSession1", 12}});
    OBilanPV& f = ouvrirPV();
    f.ouvrirButton()->click();
    auto* grille = dynamic_cast<OBPVMatrice*>(f.toOBPVMatrice());
    ASSERT_NE(grille, nullptr);
    EXPECT_EQ(grille->myYear.toInt(), faculty.anneeCourante);
    EXPECT_EQ(grille->myMrsemKey, mrs1);
    for (int n = 1; n <= 7; ++n)
        f.etapeButton(n)->click();
    EXPECT_TRUE(grille->estAffichee());
    EXPECT_TRUE(grille->oconstPanel()->windowTitle().startsWith("P.V. (Semestre 1)   :   "));
    ASSERT_EQ(grille->ligneMatrix()->numberOfRows(), 1);
    EXPECT_EQ(grille->ligneMatrix()->cellAt(0, 0).text(), "1 - 32001 - ARNAUD Jean");
    EXPECT_EQ(grille->colonneMatrix()->cellAt(0, 0).text(), "UE1");
    EXPECT_EQ(grille->choixMatrix()->cellAt(0, 2).text(), "12");

    // Quitting the grid: "NON" keeps it and the lock; "OUI" closes the minutes and releases it.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?", ui::AlertAnswer::Alternate);
    grille->quitterButton()->click();
    EXPECT_TRUE(grille->estAffichee());
    EXPECT_EQ(verrous().size(), 1);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?", ui::AlertAnswer::Default);
    grille->quitterButton()->click();
    alerts.verify();
    EXPECT_FALSE(grille->oconstPanel()->isVisible());
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(boutons(f), "10 0000000");
}

} // namespace
