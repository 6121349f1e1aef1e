// The jury minutes window: its choices and step buttons, the lock it takes on opening and gives
// back on closing (a refused lock, a failed step 0, a failed release, opening again), the steps it
// runs on the grid, and the application that does not quit while it is on screen.
#include "ConstantesFixture.h"

#include "GrilleJuryAttente.h"
#include "HackedMatrix.h"
#include "OBPVDetailEtudiant.h"
#include "OBPVMatrice.h"
#include "OBilanPV.h"
#include "OGestionBilans.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

namespace {

// Base fixture of the cases below. Its helpers open the window through the application, then read
// back the three things checked throughout: the buttons, the lock table and the grid.
class OBilanPVTest : public ConstantesFixture {
public:
    void SetUp() override
    {
        ConstantesFixture::SetUp();
        // These cases follow what the window asks of its grid: the stand-in records it.
        fabriqueGrilleJury() = [] { return std::make_unique<GrilleJuryAttente>(); };
    }
    // Looks the window up again on each call, through the tools manager, so the application must
    // already be started.
    OBilanPV& fenetrePV() { return *qobject_cast<OBilanPV*>(app->toOutils()->manager("OGestionBilans")->fenetre("OBilanPV")); }
    GrilleJuryAttente& grille() { return *dynamic_cast<GrilleJuryAttente*>(fenetrePV().toOBPVMatrice()); }
    // The level decides the semesters on offer: level 1 gives semesters 1 and 2, level 2 gives 3
    // and 4.
    OBilanPV& ouvrirPV(int niveau = 1)
    {
        choisir(niveau).loadOutils(602);
        return fenetrePV();
    }
    // The column order is the one verrou() builds, so the two compare directly. BLOK_SESSION and
    // BLOK_DEBUT are left out: a case that cares about them reads them itself. There is no ORDER
    // BY, which is enough for tables of zero or one row.
    QList<QVariantList> verrous() { return db->rows("SELECT FSPN_KEY, MRSEM_KEY, FANN_KEY, DLOG_KEY, BLOK_CLIENT FROM VREL_BILAN_LOCK"); }
    // The row expected when the program itself holds the lock on this semester for the current
    // year. A row left under another client, such as "mmartin", does not equal it.
    QVariantList verrou(qlonglong mrsem) { return {faculty.speLicenceInfo, mrsem, faculty.anneeCourante, app->agent(), "jdupont"}; }
    // "open" enabled, "close" enabled, then the steps 1 to 7 enabled.
    QString boutons(OBilanPV& f)
    {
        // For example "01 1000000" is minutes just opened: "open" disabled, "close" enabled, step
        // 1 alone on offer. "10 0000000" is the state at rest, and also that of minutes whose
        // seven steps are done.
        QString out = QStringLiteral("%1%2 ").arg(f.ouvrirButton()->isEnabled()).arg(f.fermerButton()->isEnabled());
        for (int n = 1; n <= 7; ++n)
            out += QString::number(f.etapeButton(n)->isEnabled());
        return out;
    }
};

TEST_F(OBilanPVTest, TheWindowShowsItsChoicesAndTitlesItsStepsFromTheParameters)
{
    // The parameters are written before start() and before the window is shown. A text gives "3 -
    // Moyennes"; an empty one leaves the bare number, "4".
    parametre("VREL_BOUTON_PV_BILAN_3", "Moyennes");
    parametre("VREL_BOUTON_PV_BILAN_4", "");
    parametre("VREL_BILAN_PROMOTION_RESTREINTE", "OUI");
    auto& s = start();
    // No diploma year chosen: nothing.
    fenetrePV().afficher();
    EXPECT_FALSE(fenetrePV().panel()->isVisible());

    OBilanPV& f = ouvrirPV();
    ASSERT_TRUE(f.panel()->isVisible());
    // The window turns this off while it is on screen and gives it back when it closes, which the
    // end of the case checks.
    EXPECT_FALSE(s.isTVEnabled());
    EXPECT_EQ(f.etapeButton(3)->text(), "3 - Moyennes");
    EXPECT_EQ(f.etapeButton(4)->text(), "4");
    EXPECT_EQ(ui::Matrix::tag(f.publics()->selectedCell()), 1) << "the restricted cohort";
    EXPECT_EQ(f.deliberation()->text(), "DELIBERATION SEMESTRIELLE");
    EXPECT_EQ(f.titre()->text(), "Semestre 1");
    // The entry shows three keys and then the label: the semester's row, the semester and the
    // track.
    EXPECT_EQ(f.parcours()->itemText(0), QStringLiteral("%1 ---> %2 ---> %3 ---> Parcours general").arg(mrs1).arg(s1).arg(general));
    // The common track is not part of the entry's text: the window keeps its two keys apart, and
    // they reach the grid later as mrsemCom and mparCom.
    EXPECT_EQ(f.myMrsemCom, mrsTronc);
    EXPECT_EQ(f.myMparCom, tronc);
    EXPECT_EQ(boutons(f), "10 0000000");

    // The even semester lists its own tracks.
    f.semestres()->cellAtRow(1, 0)->click();
    EXPECT_EQ(f.mySemestre, 2);
    EXPECT_EQ(f.parcours()->itemText(0), QStringLiteral("%1 ---> %2 ---> %3 ---> Parcours general").arg(mrs2).arg(s2).arg(general));

    // Closed minutes: the window closes and gives the application back; on screen, no quitting.
    alerts.expect("ATTENTION ...", "Veuillez fermer le P.V. avant de quitter l'application");
    // No minutes have been opened at this point: the window being on screen is enough to refuse
    // the quit.
    EXPECT_FALSE(s.applicationShouldTerminate());
    f.panel()->close();
    EXPECT_FALSE(f.panel()->isVisible());
    EXPECT_TRUE(s.isTVEnabled());
}

TEST_F(OBilanPVTest, AnnualDeliberationAndOneSemesterDiplomasOfferTheirSemesters)
{
    // Each case gives the two semester cells as "text/tag". Without semester deliberation both
    // cells carry semester 3. With it they carry 3 and 4, except for a one-semester diploma at
    // position 2, where both carry 4.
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
    // The record the window works from: changing its values here and calling
    // selectionnerSemestres() is enough to go through every case without opening the window again.
    const orm::RecordPtr diplome = app->diplomeReference()->valueForKeyPath("toVrelFormationDiplome").value<orm::RecordPtr>();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cellules.join(",").toStdString());
        diplome->takeValueForKey(QString::fromLatin1(c.deliberation), "fdipDeliberation");
        diplome->takeValueForKey(QString::fromLatin1(c.mono), "fdipMonoSemestre");
        diplome->takeValueForKey(c.position, "fdipMonoPosition");
        f.selectionnerSemestres();
        QStringList cellules;
        // The tag is read with the text because the two are set separately: a cell could show
        // "Semestre 4" and still stand for 3.
        for (QAbstractButton* b : f.semestres()->cells())
            cellules << QStringLiteral("%1/%2").arg(b->text()).arg(ui::Matrix::tag(b));
        EXPECT_EQ(cellules, c.cellules);
        // The title follows fdipDeliberation alone; the one-semester flag and its position do not
        // change it.
        EXPECT_EQ(f.deliberation()->text(), QLatin1String(c.deliberation) == "N" ? "DELIBERATION ANNUELLE" : "DELIBERATION SEMESTRIELLE");
    }
    // A position that means nothing leaves the cells as they were.
    diplome->takeValueForKey(9, "fdipMonoPosition");
    // Both flags are still "O" from the last case, whose cells were 3 and 4. Position 9 matches no
    // choice, so these same cells must remain.
    f.selectionnerSemestres();
    EXPECT_EQ(f.semestres()->cellAtRow(0, 0)->text(), "Semestre 3");
    EXPECT_EQ(f.semestres()->cellAtRow(1, 0)->text(), "Semestre 4");
}

TEST_F(OBilanPVTest, OpeningWithoutATrackSaysWhyAndTakesNoLock)
{
    // Every track is made invalid before the window opens, so the list it builds is empty.
    db->exec("UPDATE VREL_MAQUETTE_PARCOURS SET MPAR_VALIDITE = 'N'");
    OBilanPV& f = ouvrirPV();
    // A track in the list would let the opening go on, and the refusal expected below would not be
    // the one under test.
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
    // Whatever was announced while the window opened is dropped, so the later checks count what
    // comes from the minutes alone.
    annonces.clear();
    // The second row of each choice is clicked so that tag 1 in the constants below comes from
    // these clicks.
    f.publics()->cellAtRow(1, 0)->click();
    f.presentations()->cellAtRow(1, 0)->click();
    f.ouvrirButton()->click();
    EXPECT_EQ(verrous(), (QList<QVariantList>{verrou(mrs1)}));
    EXPECT_EQ(boutons(f), "01 1000000");
    EXPECT_FALSE(f.semestres()->isEnabled());
    EXPECT_FALSE(f.parcours()->isEnabled());
    // What the opening hands to the grid: the keys of the chosen track, those of the common track,
    // the label, the kind of deliberation and the two choices.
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
    // A close request is refused while "close" is the button on offer: the lock must be given back
    // before the window can go.
    EXPECT_TRUE(f.panel()->isVisible());

    // Each step switches itself off and the next one on, so they can be run in one order only.
    // After step 7 "close" is off too: the loaded grid's own quit now ends the minutes, and "open"
    // is available to start again.
    const char* attendu[] = {"01 0100000", "01 0010000", "01 0001000", "01 0000100", "01 0000010", "01 0000001", "10 0000000"};
    for (int n = 1; n <= 7; ++n) {
        f.etapeButton(n)->click();
        EXPECT_EQ(boutons(f), attendu[n - 1]) << n;
    }
    EXPECT_EQ(grille().etapes, 7);
    EXPECT_EQ(verrous().size(), 1) << "loaded minutes keep their lock";
    // Nothing is announced from the opening to the last step. The announcement comes with the
    // closing, checked below.
    EXPECT_TRUE(annonces.isEmpty());

    // The grid's quit closes the minutes.
    foundation::NotificationCenter::defaultCenter().post("byOBPVMatriceToOBilanPV", &grille(), {});
    // The window reacts before the post returns, so the lock can be read at once. The real grid's
    // quit button leads to the same closing.
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(grille().fspnKey, 0) << "the grid is cleaned";
    EXPECT_EQ(boutons(f), "10 0000000");
    EXPECT_TRUE(f.semestres()->isEnabled());
    EXPECT_FALSE(annonces.isEmpty()) << "the students are announced again";
    f.panel()->close();
    EXPECT_FALSE(f.panel()->isVisible());
}

TEST_F(OBilanPVTest, ALockLeftByAProgramThatStoppedIsTakenOverAfterTheQuestion)
{
    // Another program's session on the embedded file: it has ended.
    db->insertRow("VrelBilanLock", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs1}, {"fannKey", faculty.anneeCourante},
                                    {"dlogKey", 99}, {"blokClient", "mmartin"}, {"blokDebut", QDateTime(QDate(2026, 1, 12), QTime(9, 30))},
                                    {"blokSession", "un-autre-programme"}});
    OBilanPV& f = ouvrirPV();
    // The question quotes the stored row: its client, and its start written as day/month/year and
    // hour:minute.
    const QString question = "Le P.V. est reste ouvert par mmartin depuis le 12/01/2026 09:30.\nVoulez-vous le reprendre ?";
    // The default answer declines. The row must stay as mmartin left it, and the window must be
    // ready for another try.
    alerts.expect("ATTENTION", question, ui::AlertAnswer::Default);
    f.ouvrirButton()->click();
    alerts.verify();
    EXPECT_EQ(boutons(f), "10 0000000");
    EXPECT_TRUE(f.semestres()->isEnabled());
    EXPECT_TRUE(f.parcours()->isEnabled());
    EXPECT_EQ(grille().constantes.mrsemKey, 0) << "the grid is not touched";
    EXPECT_EQ(db->rows("SELECT BLOK_CLIENT FROM VREL_BILAN_LOCK"), (QList<QVariantList>{{"mmartin"}}));

    // Here it is the alternate answer that accepts. The confirmations of the grid work the other
    // way round, with "OUI" as the default.
    alerts.expect("ATTENTION", question, ui::AlertAnswer::Alternate);
    f.ouvrirButton()->click();
    alerts.verify();
    // Still one row: taking over puts the program's own agent and client in place of the former
    // ones.
    EXPECT_EQ(verrous(), (QList<QVariantList>{verrou(mrs1)}));
    // The session token must change too: it is what tells the program that holds the lock from one
    // that lost it.
    EXPECT_EQ(db->rows("SELECT BLOK_SESSION FROM VREL_BILAN_LOCK"), (QList<QVariantList>{{app->jetonSession()}}));
    EXPECT_EQ(boutons(f), "01 1000000");
    EXPECT_EQ(grille().constantes.mrsemKey, mrs1);
    const auto audit = db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD");
    ASSERT_EQ(audit.size(), 1);
    // The audit line keeps the three keys of the lock, then its former holder and start, which the
    // takeover has just replaced in the lock row.
    EXPECT_EQ(audit[0], (QVariantList{"REPRENDRE", "VREL_BILAN_LOCK",
                                      QStringLiteral("%1-%2-%3 mmartin 12/01/2026 09:30").arg(faculty.speLicenceInfo).arg(mrs1).arg(faculty.anneeCourante)}));
    // The minutes taken over close as any other.
    f.fermerButton()->click();
    EXPECT_TRUE(verrous().isEmpty());
}

TEST_F(OBilanPVTest, AFailedStepZeroReleasesTheLock)
{
    // Without any mention the preparation made on opening, step 0, fails. tableFor() gives the
    // table's name for the database in use.
    db->exec(QStringLiteral("DELETE FROM %1").arg(db->tableFor("VrelMaquetteMention")));
    OBilanPV& f = ouvrirPV();
    alerts.expect("IMPOSSIBLE", "Il manque les mentions propres a cette formation - voir les constantes du BILAN...");
    f.ouvrirButton()->click();
    // A lock kept after this failure would block the semester with no minutes open, so the refusal
    // must leave the table empty and the window free to close.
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
    // "open" is enabled again once the seven steps are done. The click closes the loaded minutes
    // and opens new ones, so a lock that was not released first would show up here.
    f.ouvrirButton()->click();
    EXPECT_EQ(verrous(), (QList<QVariantList>{verrou(mrs1)})) << "one lock, taken again";
    EXPECT_EQ(grille().etapes, 0) << "the grid starts again";
    EXPECT_EQ(boutons(f), "01 1000000");

    // The database refuses the release: the minutes stay open with "close" to try again.
    const QString schema = db->qualifierFor("vrelarite");
    // The trigger makes every DELETE on the lock table fail, so the release meets a real database
    // error. It is created in the table's own schema, and its name must carry that schema when it
    // is dropped.
    db->exec(QStringLiteral("CREATE TRIGGER %1.refus BEFORE DELETE ON VREL_BILAN_LOCK BEGIN SELECT RAISE(ABORT, 'refus'); END").arg(schema));
    alerts.expect("ERREUR...");
    f.fermerButton()->click();
    EXPECT_EQ(verrous().size(), 1);
    // The steps are off, step 1 included, though it was on offer before the click. Only "close" is
    // left, since the lock is still held.
    EXPECT_EQ(boutons(f), "01 0000000");
    EXPECT_TRUE(f.verrouTenu());
    f.panel()->close();
    EXPECT_TRUE(f.panel()->isVisible());

    db->exec(QStringLiteral("DROP TRIGGER %1.refus").arg(schema));
    // The trigger gone, the same button does the whole closing: the failed try left nothing that
    // needs repairing first.
    f.fermerButton()->click();
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(boutons(f), "10 0000000");
}

TEST_F(OBilanPVTest, TheDeliberationGridIsLoadedStepByStep)
{
    fabriqueGrilleJury() = [] { return std::make_unique<OBPVMatrice>(); };
    // The student's key links the three rows: the registration, the semester and the teaching
    // unit. The mark of 12 on the unit is the one read in the grid below, as "12.00".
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
    // Only the start of the title is compared; what follows the colon is left free.
    EXPECT_TRUE(grille->oconstPanel()->windowTitle().startsWith("P.V. (Semestre 1)   :   "));
    ASSERT_EQ(grille->ligneMatrix()->numberOfRows(), 1);
    EXPECT_EQ(grille->ligneMatrix()->cellAt(0, 0).text(), "1 - 32001 - ARNAUD Jean");
    EXPECT_EQ(grille->colonneMatrix()->cellAt(0, 0).text(), "UE1");
    EXPECT_EQ(grille->choixMatrix()->cellAt(0, 2).text(), "12.00");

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

// The real grid under the minutes window: ARNAUD of the computing licence and ZOLA of the
// mathematics licence, whose first level this one takes over on the same semester block, both
// in UE1 with an element without examinations.
class GrilleDuPV : public OBilanPVTest {
public:
    // Both are filled by SetUp: the semester row of the mathematics track, and the placement of
    // the STAGE element that the cases type marks in.
    qlonglong mrsMaths = 0, mrecStage = 0;
    // Registration keys by student name, so the cases can name a student and still query the
    // tables.
    QMap<QString, qlonglong> idipl;
    // Null until charger() has run. The helpers that look into the grid go through it without a
    // test, so charger() comes first.
    OBPVMatrice* grille = nullptr;

    void SetUp() override
    {
        OBilanPVTest::SetUp();
        fabriqueGrilleJury() = [] { return std::make_unique<OBPVMatrice>(); };
        const int an = faculty.anneeCourante;
        const qlonglong maths = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceMath}, {"mparCode", "MAT"},
                                                                       {"mparLibelle", "Mathematiques"}, {"mparValidite", "O"}})
                                    .toLongLong();
        // The same semester block s1 as the computing track, but a row of its own: mrsMaths and
        // mrs1 stay two different keys.
        mrsMaths = db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", maths}, {"msemKey", s1}, {"fannKey", an}}).toLongLong();
        // Says that level 1 of mathematics on mrsMaths is taken over by level 1 of computing on
        // mrs1. This is what brings ZOLA into the minutes opened on mrs1.
        db->insertRow("VrelMaquetteSubstitution", {{"fannKey", an}, {"fspnKeyFrom", faculty.speLicenceMath}, {"fhabNiveauFrom", 1},
                                                   {"mrsemKeyFrom", mrsMaths}, {"fspnKeyTo", faculty.speLicenceInfo}, {"fhabNiveauTo", 1},
                                                   {"mrsemKeyTo", mrs1}});
        const QVariant stage = db->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "STAGE"}, {"mecLibelle", "Stage"}, {"mecPoints", 3}});
        mrecStage = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue1}, {"mecKey", stage}, {"fannKey", an}, {"mrecCoefficient", 1},
                                                                {"mrecNoteObtention", 10}, {"mrecNoteBase", 20}, {"mrecComptabilisable", 1}})
                        .toLongLong();
        // The two students differ in their diploma, their semester row and their jury points: 1
        // for ARNAUD, none for ZOLA, whose empty QVariant is stored as no value.
        const struct {
            const char* nom;
            qlonglong specialite, placement;
            int numero;
            QVariant jury;
        } etudiants[] = {{"ARNAUD", faculty.speLicenceInfo, mrs1, 32001, 1}, {"ZOLA", faculty.speLicenceMath, mrsMaths, 32002, {}}};
        for (const auto& e : etudiants) {
            const qlonglong i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", e.numero}, {"fannKey", an}, {"adrNom", e.nom}, {"adrPrenom", "Jean"},
                                                                          {"fspnKey", e.specialite}, {"idiplAnneeSuivie", 1}})
                                    .toLongLong();
            idipl[e.nom] = i;
            // The semester row follows each student's own placement, while the unit and element
            // rows below are shared by both.
            db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", e.placement}, {"fannKey", an}, {"imrsemDispense", 0},
                                                      {"imrsemEtat", 0}});
            db->insertRow("VrelInscriptionUe", {{"idiplNumero", i}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1}, {"imrueDispense", 0},
                                                {"imrueSession1", 11}});
            // Both marks start at 11. The cases compare with this value to show that nothing was
            // written.
            db->insertRow("VrelInscriptionEc", {{"idiplNumero", i}, {"mrecKey", mrecStage}, {"fannKey", an}, {"mrueKey", mrueUe1},
                                                {"imrecSemestre", 1}, {"imrecDispense", 0}, {"imrecEtat", 0}, {"imrecSession1", 11},
                                                {"imrecPointJury", e.jury}});
        }
    }
    // Opens the minutes, runs the seven steps and keeps the grid for the other helpers. The check
    // is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    OBilanPV& charger()
    {
        OBilanPV& f = ouvrirPV();
        f.ouvrirButton()->click();
        // The order matters: each step enables the next, and a click on a disabled button does
        // nothing.
        for (int n = 1; n <= 7; ++n)
            f.etapeButton(n)->click();
        grille = dynamic_cast<OBPVMatrice*>(f.toOBPVMatrice());
        EXPECT_TRUE(grille && grille->estAffichee());
        return f;
    }
    // Searched again on each call, so the cases do not depend on the order of the rows. Gives -1
    // when no row contains the name.
    int ligne(const char* nom) const
    {
        for (int r = 0; r < grille->ligneMatrix()->numberOfRows(); ++r)
            if (grille->ligneMatrix()->cellAt(r, 0).text().contains(QLatin1String(nom)))
                return r;
        return -1;
    }
    // The line break is part of the test, so a header whose code merely begins with STAGE is not
    // taken for it.
    int colonneStage() const
    {
        for (int c = 0; c < grille->colonneMatrix()->numberOfColumns(); ++c)
            if (grille->colonneMatrix()->cellAt(0, c).text().startsWith("STAGE\n"))
                return c;
        return -1;
    }
    ui::MatrixCell stage(const char* nom) const { return grille->choixMatrix()->cellAt(ligne(nom), colonneStage()); }
    // Goes through the model with the edit role, the way a cell editor hands over its text, so the
    // grid treats it as typed.
    void taper(const char* nom, const QString& note)
    {
        auto* m = grille->choixMatrix()->model();
        m->setData(m->index(ligne(nom), colonneStage()), note, Qt::EditRole);
    }
    QVariant ec(const char* colonne, const char* nom)
    {
        return db->rows(QStringLiteral("SELECT %1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?").arg(QLatin1String(colonne)),
                        {idipl[nom], mrecStage})
            .value(0)
            .value(0);
    }
    // For a save that must succeed: one question, accepted, and no other alert expected. The cases
    // where the save fails list their alerts themselves.
    void sauver()
    {
        alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
        grille->bouton("validerButton")->click();
        alerts.verify();
    }
};

// Declared ahead so that the same scenario serves both fixtures below; its body comes after them.
void sauverEtValiderAvecLEtudiantRepris(GrilleDuPV& t);

TEST_F(GrilleDuPV, AStudentOfATakenOverDiplomaYearIsSavedAndValidatedWithTheOthers) { sauverEtValiderAvecLEtudiantRepris(*this); }

// The same on a shared database, the program working as a login that holds the jury right alone,
// on the taking-over diploma year alone: the server lets it save and validate the student of the
// year it takes over.
class GrilleDuPVPartagee : public GrilleDuPV {
public:
    // The base is chosen in the constructor, which gtest runs before SetUp, where the database is
    // prepared.
    GrilleDuPVPartagee() { base = QStringLiteral("postgresql"); }
    void SetUp() override
    {
        // The skip leaves this SetUp at once, and gtest then does not run the body of the case.
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        GrilleDuPV::SetUp();
        // Done after the parent's SetUp, so the rows are in place before the rights are cut down.
        // The agent keeps a single diploma year, the one that takes over: nothing is left on the
        // mathematics licence.
        db->exec("DELETE FROM VREL_DROIT_DIPLOME WHERE DLOG_KEY = ? AND NOT (FHAB_KEY = ? AND FANN_KEY = ?)",
                 {faculty.agent, faculty.habLicenceInfo1, faculty.anneeCourante});
        db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N', DDIP_EXAMENS = 'N', DDIP_IPEDAGOGIQUES = 'N' WHERE DLOG_KEY = ?", {faculty.agent});
    }
};

TEST_F(GrilleDuPVPartagee, AStudentOfATakenOverDiplomaYearIsSavedAndValidatedWithTheOthers) { sauverEtValiderAvecLEtudiantRepris(*this); }

// The server ends the program's session while the grid holds typed marks.
class ConnexionCoupee : public GrilleDuPVPartagee {
public:
    const QString perdue = QString::fromUtf8("La connexion au serveur est perdue : ce qui a été saisi n'est pas enregistré.");

    void couperLaConnexion()
    {
        // Asked through the application's own connection, so the number is that of its session.
        // Asked through db, it would name the connection the test needs for its checks.
        const int pid = app->superDataBus()->dataBusAdaptor()->rows("SELECT pg_backend_pid()").value(0).value(0).toInt();
        ASSERT_GT(pid, 0);
        // True means that the signal was sent, not that the session has ended, hence the wait
        // below.
        ASSERT_TRUE(db->rows("SELECT pg_terminate_backend(?)", {pid}).value(0).value(0).toBool());
        QElapsedTimer montre;
        montre.start();
        // Looks every 20 ms, for 5 seconds at most, until the server no longer lists the session.
        // Going on sooner could let the next query through.
        while (montre.elapsed() < 5000 && db->rows("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {pid}).value(0).value(0).toInt() > 0)
            QThread::msleep(20);
    }
    // Closed: the grid hidden, the minutes closed and their window free to go; the lock left in
    // the base for the next opening to take over; nothing written.
    void fermes(OBilanPV& f)
    {
        EXPECT_FALSE(grille->estAffichee());
        EXPECT_EQ(boutons(f), "10 0000000");
        // The window no longer counts the lock as held although its row is still in the table.
        // Otherwise it would refuse to close, as it does after a failed release.
        EXPECT_FALSE(f.verrouTenu());
        f.panel()->close();
        EXPECT_FALSE(f.panel()->isVisible());
        EXPECT_EQ(verrous().size(), 1);
        EXPECT_EQ(ec("IMREC_SESSION1", "ARNAUD").toDouble(), 11);
    }
};

// A save says the connection is lost and the marks are not saved; they stay on screen to be noted
// down; a click in the grid reads nothing more, a detail does not open; the quit asks nothing of saving, says it once more
// and closes the grid and the minutes, whose lock cannot be given back.
TEST_F(ConnexionCoupee, TheSaveSaysSoAndTheQuitClosesTheGridAndTheMinutes)
{
    OBilanPV& f = charger();
    // Typed before the cut, so the grid holds a change that the server has not received.
    taper("ARNAUD", "15");
    couperLaConnexion();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    alerts.expect("ERREUR...", perdue);
    grille->bouton("validerButton")->click();
    alerts.verify();
    EXPECT_EQ(stage("ARNAUD").text(), "15");
    // The change still counts as unsaved: a failed save must not clear the mark that says so.
    EXPECT_TRUE(grille->yaDuChangement);
    grille->choixMatrix()->selectCell(ligne("ARNAUD"), colonneStage());
    grille->afficherInformationsPointsJury();
    // Nothing was expected since the last check, so this shows that the click and the reading of
    // the jury points raised no alert.
    alerts.verify();
    // The student's detail would read nothing: it is not opened.
    alerts.expect("ATTENTION", perdue);
    grille->afficherDetailEtudiant();
    alerts.verify();
    EXPECT_FALSE(grille->detailOuvert());

    // The grid still has changes, yet no question on saving is expected: the failed save has
    // already shown that the connection is gone.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?");
    alerts.expect("ATTENTION", perdue);
    grille->quitterButton()->click();
    alerts.verify();
    fermes(f);
}

// Lost unnoticed until the quit: the save asked for fails saying why, and the windows close all the same.
TEST_F(ConnexionCoupee, TheSaveAskedOnQuittingFailsSayingWhyAndTheWindowsClose)
{
    OBilanPV& f = charger();
    taper("ARNAUD", "15");
    couperLaConnexion();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?");
    // This question does come here, since nothing has used the connection since the cut. Accepting
    // it starts the save that discovers the loss.
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?");
    alerts.expect("ERREUR...", perdue);
    grille->quitterButton()->click();
    alerts.verify();
    fermes(f);
}

void sauverEtValiderAvecLEtudiantRepris(GrilleDuPV& t)
{
    // A reference to the fixture's pointer, not a copy of it: the pointer is still null here, and
    // charger() sets it below.
    auto& grille = t.grille;
    auto& db = t.db;
    auto& alerts = t.alerts;
    const auto& idipl = t.idipl;
    // These three stand in for the fixture's helpers, which a free function cannot call by their
    // bare names.
    const auto ec = [&t](const char* colonne, const char* nom) { return t.ec(colonne, nom); };
    const auto ligne = [&t](const char* nom) { return t.ligne(nom); };
    const auto taper = [&t](const char* nom, const QString& note) { t.taper(nom, note); };
    const qlonglong mrsMaths = t.mrsMaths, mrs1 = t.mrs1;
    t.charger();
    ASSERT_EQ(grille->ligneMatrix()->numberOfRows(), 2);
    // ligne() and colonneStage() give -1 when they find nothing, so both are checked before a mark
    // is typed in the cell they point to.
    ASSERT_GE(ligne("ZOLA"), 0);
    ASSERT_GE(t.colonneStage(), 0);
    taper("ZOLA", "14");
    taper("ARNAUD", "15");
    ASSERT_TRUE(grille->bouton("validerButton")->isEnabled());
    t.sauver();
    EXPECT_EQ(ec("IMREC_SESSION1", "ZOLA").toDouble(), 14);
    EXPECT_EQ(ec("IMREC_SESSION1", "ARNAUD").toDouble(), 15);
    // ZOLA's semester result is looked for under mrsMaths, the student's own placement, not under
    // the mrs1 of the open minutes. SetUp left it empty, so a value shows that the save filled it
    // in.
    EXPECT_FALSE(db->rows("SELECT IMRSEM_SESSION1 FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?", {idipl.value("ZOLA"), mrsMaths})
                     .value(0)
                     .value(0)
                     .isNull());

    // Validating the session asks twice, and both questions must be accepted before the state
    // changes.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Valider la Session ?");
    alerts.expect("ReConfirmation", "Vous connaissez les Consequences ?");
    grille->bouton("session1Button")->click();
    alerts.verify();
    EXPECT_EQ(grille->lEtat, 1);
    EXPECT_EQ(ec("IMREC_ETAT", "ZOLA").toInt(), 1);
    EXPECT_EQ(ec("IMREC_ETAT", "ARNAUD").toInt(), 1);
    // The placement itself moves to state 1, and there is still one semester row: the takeover did
    // not add one under mrs1.
    EXPECT_EQ(db->rows("SELECT IMRSEM_ETAT FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {idipl.value("ZOLA")}), (QList<QVariantList>{{1}}));
    EXPECT_EQ(db->rows("SELECT BCAL_ETAT FROM VREL_BILAN_CALCUL WHERE MRSEM_KEY = ?", {mrs1}), (QList<QVariantList>{{1}}));
}

// The minutes' lock taken over by another program: the grid of the program that lost it writes
// nothing more and says who holds the minutes now.
TEST_F(GrilleDuPV, ASaveAfterAnotherProgramTookTheLockOverWritesNothing)
{
    charger();
    taper("ARNAUD", "12,5");
    // Changes the holder in place, as a takeover does, while the grid is open and knows nothing of
    // it. The row still exists, so finding one is not enough: the save must compare the session.
    db->exec("UPDATE VREL_BILAN_LOCK SET BLOK_SESSION = 'un-autre-poste', BLOK_CLIENT = 'mmartin', BLOK_DEBUT = '2025-06-20 09:30:00'");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    alerts.expect("ERREUR...");
    grille->bouton("validerButton")->click();
    alerts.verify();
    // Only the title was given to expect(), so the text is checked here. endsWith leaves free
    // whatever the error puts before it.
    EXPECT_TRUE(alerts.seen().last().message.endsWith(QString::fromUtf8("Le P.V. a été repris par mmartin depuis le 20/06/2025 09:30 : rien n'est "
                                                                        "enregistré. Fermez-le puis rouvrez-le quand il sera libre.")))
        << alerts.seen().last().message.toStdString();
    EXPECT_EQ(ec("IMREC_SESSION1", "ARNAUD").toDouble(), 11);
    // The typed mark still counts as a change, so it has not been lost from the grid by the
    // refusal.
    EXPECT_TRUE(grille->yaDuChangement);
}

TEST_F(GrilleDuPV, EscapeAndTheCloseBoxAskTheGridsOwnQuit)
{
    OBilanPV& f = charger();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?", ui::AlertAnswer::Alternate);
    QTest::keyClick(grille->oconstPanel(), Qt::Key_Escape);
    alerts.verify();
    EXPECT_TRUE(grille->estAffichee());
    EXPECT_EQ(verrous().size(), 1);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?", ui::AlertAnswer::Alternate);
    // The close box goes through the same question as Escape and the quit button. Declined, it
    // leaves the panel on screen.
    grille->oconstPanel()->close();
    alerts.verify();
    EXPECT_TRUE(grille->estAffichee());

    // With changes, the quit's own question on them.
    taper("ARNAUD", "15");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?");
    // The second question has three ways out. This answer cancels the quit and keeps both the grid
    // and the typed mark.
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", ui::AlertAnswer::Other);
    QTest::keyClick(grille->oconstPanel(), Qt::Key_Escape);
    alerts.verify();
    EXPECT_TRUE(grille->estAffichee());
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?");
    // This one quits without saving: the lock is released and the stored mark is still 11.
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", ui::AlertAnswer::Alternate);
    QTest::keyClick(grille->oconstPanel(), Qt::Key_Escape);
    alerts.verify();
    EXPECT_FALSE(grille->estAffichee());
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(ec("IMREC_SESSION1", "ARNAUD").toDouble(), 11);
    EXPECT_TRUE(f.panel()->isVisible());
    EXPECT_EQ(boutons(f), "10 0000000");
    EXPECT_TRUE(f.semestres()->isEnabled());
    // The minutes closed, the window and then the program may go.
    f.panel()->close();
    EXPECT_FALSE(f.panel()->isVisible());
    // With the minutes and their window closed, the ordinary question replaces the refusal to
    // quit. The result is false only because the answer declines.
    alerts.expect("ATTENTION", "Etes-vous sur de vouloir quitter l'application ?", ui::AlertAnswer::Alternate);
    EXPECT_FALSE(app->applicationShouldTerminate());
}

TEST_F(GrilleDuPV, OpeningAgainAsksBeforeDroppingUnsavedChanges)
{
    OBilanPV& f = charger();
    taper("ARNAUD", "15");
    const QString question = "Voulez-vous Enregistrer les Changements avant de Quitter ?";
    alerts.expect("Confirmation", question, ui::AlertAnswer::Other);
    f.ouvrirButton()->click();
    alerts.verify();
    EXPECT_TRUE(grille->estAffichee());
    EXPECT_EQ(stage("ARNAUD").text(), "15");
    EXPECT_EQ(verrous().size(), 1);
    // The buttons are still those of loaded minutes: the cancelled opening stopped before it
    // closed anything.
    EXPECT_EQ(boutons(f), "10 0000000");

    // "NON" opens again without them.
    alerts.expect("Confirmation", question, ui::AlertAnswer::Alternate);
    f.ouvrirButton()->click();
    alerts.verify();
    EXPECT_EQ(ec("IMREC_SESSION1", "ARNAUD").toDouble(), 11);
    EXPECT_EQ(boutons(f), "01 1000000");
    EXPECT_EQ(verrous().size(), 1);

    // "OUI" saves them first; no changes, no question.
    for (int n = 1; n <= 7; ++n)
        f.etapeButton(n)->click();
    taper("ARNAUD", "16");
    alerts.expect("Confirmation", question);
    f.ouvrirButton()->click();
    alerts.verify();
    EXPECT_EQ(ec("IMREC_SESSION1", "ARNAUD").toDouble(), 16);
    for (int n = 1; n <= 7; ++n)
        f.etapeButton(n)->click();
    // The marks have just been read again, so nothing is pending and no alert is expected before
    // the minutes start over.
    f.ouvrirButton()->click();
    EXPECT_EQ(boutons(f), "01 1000000");
}

TEST_F(GrilleDuPV, TheStudentDetailFreezesTheQuitTheSortAndTheHeaderUntilItClosesAndItsJuryPointsAreSaved)
{
    OBilanPV& f = charger();
    OBPVDetailEtudiant* detail = f.toOBPVDetailEtudiant();
    // ARNAUD's cell is yellow because of the stored jury point. ZOLA has none, and the cell is
    // checked not to be yellow further down.
    ASSERT_EQ(stage("ARNAUD").background(), OBPVMatrice::jaune());
    ASSERT_TRUE(grille->bouton("session1Button")->isEnabled());
    // The detail opens on the selected cell, so the selection has to come first.
    grille->choixMatrix()->selectCell(ligne("ARNAUD"), colonneStage());
    grille->afficherDetailEtudiant();
    ASSERT_TRUE(detail->estAffiche());
    EXPECT_TRUE(grille->detailOuvert());
    EXPECT_EQ(detail->odetailTJuryAvant()->text(), "1");
    for (QWidget* w : std::initializer_list<QWidget*>{grille->quitterButton(), grille->triPopUp(), grille->sessionPopUp(), grille->colonneMatrix(),
                                                      grille->bouton("session1Button")})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Escape, the close box and a sort do nothing (no question either).
    QTest::keyClick(grille->oconstPanel(), Qt::Key_Escape);
    grille->oconstPanel()->close();
    EXPECT_TRUE(grille->estAffichee());
    const QString premier = grille->ligneMatrix()->cellAt(0, 0).text();
    grille->triPopUp()->setCurrentIndex(2);
    // Called directly because a disabled list stops the user but not the code: the sort itself
    // must refuse while the detail is open.
    grille->changerTri();
    EXPECT_EQ(grille->ligneMatrix()->cellAt(0, 0).text(), premier);

    // New jury points: 11 + 2 - 1; the grid's save writes them with the mark.
    detail->odetailTJuryApres()->setText("2");
    detail->calculerLaLigne();
    EXPECT_EQ(stage("ARNAUD").text().toDouble(), 12);
    sauver();
    EXPECT_EQ(ec("IMREC_SESSION1", "ARNAUD").toDouble(), 12);
    EXPECT_EQ(ec("IMREC_POINT_JURY", "ARNAUD").toDouble(), 2);
    // Either form counts as no jury points, since an absent value may come back as null or as an
    // empty text.
    EXPECT_TRUE(ec("IMREC_POINT_JURY", "ZOLA").isNull() || ec("IMREC_POINT_JURY", "ZOLA").toString().isEmpty());

    // Another cell clicked meanwhile: what the detail gives back on quitting goes to its own cell.
    grille->choixMatrix()->selectCell(ligne("ZOLA"), colonneStage());
    // Declined, the detail gives back the values it opened with, mark 11 and jury point 1,
    // although 12 and 2 have been saved since.
    alerts.expect("Confirmation", "Voulez-vous Enregistrer les Changements avant de Quitter ?", ui::AlertAnswer::Alternate);
    detail->quitterDetail();
    alerts.verify();
    EXPECT_FALSE(grille->detailOuvert());
    EXPECT_EQ(stage("ARNAUD").text(), "11");
    EXPECT_EQ(stage("ARNAUD").background(), OBPVMatrice::jaune());
    EXPECT_NE(stage("ZOLA").background(), OBPVMatrice::jaune());
    for (QWidget* w : std::initializer_list<QWidget*>{grille->quitterButton(), grille->triPopUp(), grille->colonneMatrix(),
                                                      grille->bouton("session1Button")})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // The grid's changes keep the session until they are saved: the stored jury points come back.
    EXPECT_FALSE(grille->sessionPopUp()->isEnabled());
    // The values given back are a change like any other: the table still holds 12 and 2 until this
    // save writes 11 and 1.
    sauver();
    EXPECT_EQ(ec("IMREC_SESSION1", "ARNAUD").toDouble(), 11);
    EXPECT_EQ(ec("IMREC_POINT_JURY", "ARNAUD").toDouble(), 1);
}

} // namespace
