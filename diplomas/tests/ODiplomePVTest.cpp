// The diploma jury minutes: the placements it lists, its step titles, the rights of the diplomas
// menu, the lock it takes and gives back (a failed step 0, a failed release, the grid's quit; a
// second login refused meanwhile on both databases), the diploma grid loaded step by step, and
// the window and the application that do not go while minutes are open or the window shows.
#include "ConstantesFixture.h"

#include "HackedMatrix.h"
#include "ODPVMatrice.h"
#include "ODiplomePV.h"
#include "OGestionDiplomes.h"
#include "database/Procedures.h"

#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>

using ui::AlertAnswer;

namespace {

// Adds to the curriculum fixture the few helpers that turn the window, its list and the lock table
// into plain values, so that a test compares a whole state with one literal. The application does
// not exist until choisir() or start() has made it, and gestion() and the helpers built on it need
// it.
class ODiplomePVTest : public ConstantesFixture {
public:
    OGestionModule* gestion() { return app->toOutils()->manager("OGestionDiplomes"); }
    // The cast result is dereferenced at once: a module that no longer knows the window under this
    // name ends the test run instead of failing one expectation.
    ODiplomePV& fenetrePV() { return *qobject_cast<ODiplomePV*>(gestion()->fenetre("ODiplomePV")); }
    // Goes through the menu tag, as a user does, so the rights and the chosen diploma year are
    // checked on the way. The window comes back even when the menu refused to show it, hence the
    // isVisible() checks in the tests.
    ODiplomePV& ouvrirPV(int niveau = 1)
    {
        choisir(niveau).loadOutils(701);
        return fenetrePV();
    }
    // The column order here is the one verrou() builds its row in; change both together.
    QList<QVariantList> verrous() { return db->rows("SELECT FSPN_KEY, MRSEM_KEY, FANN_KEY, DLOG_KEY, BLOK_CLIENT FROM VREL_BILAN_LOCK"); }
    // The row expected for one lock: speciality, placement, year, agent and login. The placement
    // is the only part that varies between tests.
    QVariantList verrou(qlonglong mrsem) { return {faculty.speLicenceInfo, mrsem, faculty.anneeCourante, app->agent(), "jdupont"}; }
    // "open" and "close" enabled, then the steps 1 to 7 enabled.
    static QString boutons(ODiplomePV& f)
    {
        // Example: "01 1000000" reads as opening disabled, closing enabled, and step 1 the only
        // step that can be clicked.
        QString out = QStringLiteral("%1%2 ").arg(f.ouvrirButton()->isEnabled()).arg(f.fermerButton()->isEnabled());
        for (int n = 1; n <= 7; ++n)
            out += QString::number(f.etapeButton(n)->isEnabled());
        return out;
    }
    QStringList items(ODiplomePV& f)
    {
        QStringList l;
        for (int i = 0; i < f.parcours()->count(); ++i)
            l << f.parcours()->itemText(i);
        return l;
    }
    // Rebuilds by hand the text of a list entry, placement key first, then semester, track and
    // label. It does not call itemDeParcours(), so a change of format there shows up as a failure.
    QString item(qlonglong mrsem, qlonglong msem, qlonglong mpar, const QString& libelle)
    {
        return QStringLiteral("%1 ---> %2 ---> %3 ---> %4").arg(mrsem).arg(msem).arg(mpar).arg(libelle);
    }
    // A student of the first level registered to the general track's second semester.
    void inscrireAuSemestre2(int numero, const char* nom)
    {
        // The returned key links the semester row below to this registration, so the two inserts
        // cannot be swapped.
        const qlonglong i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", faculty.anneeCourante}, {"adrNom", nom},
                                                                      {"adrPrenom", "Jean"}, {"fspnKey", faculty.speLicenceInfo},
                                                                      {"idiplAnneeSuivie", 1}, {"fgraCode", "L"}, {"fdipAbreviation", "LINF"}})
                                .toLongLong();
        // The 12 given here is the mark read back in the grid's second column by the two-login
        // test.
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs2}, {"fannKey", faculty.anneeCourante},
                                                  {"imrsemSession1", 12}, {"imrsemObtention", "P"}, {"imrsemEtat", 1}, {"imrsemDispense", 0}});
    }
};

// Crosses two settings: the diploma's semester flag decides between the last semester and both,
// and the abbreviations decide which tracks are listed. Each case reopens the same window in the
// same application, so the list has to be rebuilt at every opening.
TEST_F(ODiplomePVTest, TheListOffersThePlacementsOfTheLastSemesterOrOfBothWithoutSemesters)
{
    struct Cas {
        const char* nom;
        QVariant semestrialisation;
        QVariant abreviationGenerale; // the general track's abbreviation
        // A function rather than a list, so that the entries are built from the fixture's keys
        // when the case runs.
        std::function<QStringList(ODiplomePVTest&)> attendus;
    };
    const auto itemGeneral = [](ODiplomePVTest& t, qlonglong mrs, qlonglong s) { return t.item(mrs, s, t.general, "Parcours general"); };
    const std::vector<Cas> cas = {
        // The general track has no abbreviation: it alone is listed, at semester 2 only.
        {"semesters", "O", QVariant(), [&](ODiplomePVTest& t) { return QStringList{itemGeneral(t, t.mrs2, t.s2)}; }},
        {"no flag", QVariant(), QVariant(), [&](ODiplomePVTest& t) { return QStringList{itemGeneral(t, t.mrs2, t.s2)}; }},
        // Without semesters, both semesters of the level.
        {"N", "N", QVariant(), [&](ODiplomePVTest& t) { return QStringList{itemGeneral(t, t.mrs1, t.s1), itemGeneral(t, t.mrs2, t.s2)}; }},
        // Every track with an abbreviation: all of them, by track key.
        {"N, all abbreviated", "N", "GEN",
         [&](ODiplomePVTest& t) {
             // Three entries, not four: the common track is placed at semester 1 only, which is
             // also why the last case, limited to semester 2, does not list it.
             return QStringList{itemGeneral(t, t.mrs1, t.s1), itemGeneral(t, t.mrs2, t.s2), t.item(t.mrsTronc, t.s1Tronc, t.tronc, "Tronc commun")};
         }},
        {"semesters, all abbreviated", "O", "GEN", [&](ODiplomePVTest& t) { return QStringList{itemGeneral(t, t.mrs2, t.s2)}; }},
    };
    // The diploma year is chosen once before the loop because the record changed below hangs from
    // the application's current choice.
    choisir();
    const orm::RecordPtr diplome = app->diplomeReference()->valueForKeyPath("toVrelFormationDiplome").value<orm::RecordPtr>();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // The flag is set on the record held in memory, while the abbreviation is written straight
        // to the table with SQL. The opening that follows must take both into account.
        diplome->takeValueForKey(c.semestrialisation, "fdipSemestrialisation");
        db->exec(QStringLiteral("UPDATE %1 SET MPAR_ABREVIATION = ? WHERE MPAR_KEY = ?").arg(db->tableFor("VrelMaquetteParcours")),
                 {c.abreviationGenerale, general});
        ODiplomePV& f = ouvrirPV();
        ASSERT_TRUE(f.panel()->isVisible());
        QStringList lus = items(f);
        QStringList attendus = c.attendus(*this);
        // Placements of one track come in no given order.
        if (!c.abreviationGenerale.isValid()) {
            lus.sort();
            attendus.sort();
        }
        EXPECT_EQ(lus, attendus);
        EXPECT_EQ(f.parcours()->currentIndex(), 0);
        EXPECT_EQ(f.parcours()->currentText(), lus.value(0));
        // No minutes were opened, so the window closes at once. It has to be gone before the next
        // case chooses the diploma year again.
        f.panel()->close();
        ASSERT_FALSE(f.panel()->isVisible());
    }
}

// The window itself still shows for a level without a placement; it is the click on the open
// button that is refused, before a lock is taken or the grid receives a key.
TEST_F(ODiplomePVTest, WithoutAPlacementTheListIsEmptyAndNothingOpens)
{
    // Level 2 has no fourth semester.
    ODiplomePV& f = ouvrirPV(2);
    EXPECT_EQ(f.parcours()->count(), 0);
    EXPECT_EQ(f.parcours()->currentText(), "");
    // The semester named is the last one of the level, two per level: level 2 gives 2 x 2 = 4, as
    // level 1 gives semester 2 in the other tests.
    alerts.expect("IMPOSSIBLE...", QString::fromUtf8("Aucun parcours valide au semestre 4 de ce diplôme : pas de P.V. à ouvrir."));
    f.ouvrirButton()->click();
    alerts.verify();
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(boutons(f), "10 0000000");
    // A key of 0 stands for a grid that holds no placement; the same check is used after a quit
    // and after a refused lock.
    EXPECT_EQ(f.toODPVMatrice()->myMrsemKey, 0) << "the grid is not touched";
}

TEST_F(ODiplomePVTest, ALongLabelIsCutToLeaveRoomForTheKeysAndTwinItemsComeOnce)
{
    start();
    const QString long120 = QString(120, QLatin1Char('x'));
    const QString coupe = FenetrePVJury::itemDeParcours(1234, 567, 89, long120);
    // The whole entry is held to 120 characters. The three keys and their arrows take 4 + 6 + 3 +
    // 6 + 2 + 6 = 27 of them, which leaves 93 for the label.
    EXPECT_EQ(coupe, "1234 ---> 567 ---> 89 ---> " + QString(93, QLatin1Char('x')));
    EXPECT_EQ(FenetrePVJury::itemDeParcours(1234, 567, 89, "Court"), "1234 ---> 567 ---> 89 ---> Court");

    // A placement fetched twice is listed once; the diploma's items carry no session.
    const auto lignes = app->superDataBus()->fetchArray("VrelMaquetteRepartitionSem", "mrsemKey = %d", {mrs2}, {});
    // One record must come back, since the duplicate below is made by passing this same record
    // twice.
    ASSERT_EQ(lignes.size(), 1);
    lignes.first()->takeValueForKey(2, "mrsemEtatCalcul");
    // The record now carries 2 as its calculation state, yet no session appears, because the
    // second argument turns the session off.
    EXPECT_EQ(FenetrePVJury::itemsDeParcours({lignes.first(), lignes.first()}, false), (QStringList{item(mrs2, s2, general, "Parcours general")}));
    // With the argument on, the same state of 2 adds the session at the end of the entry, after
    // the label.
    EXPECT_EQ(FenetrePVJury::itemsDeParcours({lignes.first()}, true).value(0), item(mrs2, s2, general, "Parcours general") + " ---> (Session 2)");
}

// The parameters are written before the application is started by ouvrirPV(). A step that has a
// text shows its number, a dash and the text; step 1, given no parameter here, shows its number
// alone.
TEST_F(ODiplomePVTest, TheStepsAreTitledFromTheJurysParameters)
{
    parametre("VREL_BOUTON_PV_BILAN_3", "Moyennes");
    parametre("VREL_BOUTON_PV_BILAN_4", "");
    ODiplomePV& f = ouvrirPV();
    EXPECT_EQ(f.etapeButton(3)->text(), "3 - Moyennes");
    EXPECT_EQ(f.etapeButton(4)->text(), "4");
    EXPECT_EQ(f.etapeButton(1)->text(), "1");
    EXPECT_EQ(FenetrePVJury::initialiserLeBouton("7", "Fin"), "7 - Fin");
}

// Goes from no right to full rights in three stages, with a new application for each. The first
// two check that a refusal or an empty choice leaves the application usable, the last that the
// right is checked again on the click.
TEST_F(ODiplomePVTest, TheMenuNeedsItsRightsAndItsWindows)
{
    droits("A", "N");
    // The supplements' right is a parameter holding the login, separate from the rights set above.
    // Removing it makes tag 703 refused until it is written again below.
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_SUPPLEMENT'");
    auto& s = start();
    // No diploma year chosen: the minutes do not show.
    fenetrePV().afficher();
    EXPECT_FALSE(fenetrePV().panel()->isVisible());
    // Knowing a tag does not depend on the user's rights: 701 and 702 are known here and still
    // refused further down.
    EXPECT_TRUE(gestion()->connaitTag(701));
    EXPECT_TRUE(gestion()->connaitTag(702));
    EXPECT_TRUE(gestion()->connaitTag(703)) << "the supplements window is there";

    choisir();
    // Tag 799 gets the same refusal as the two real entries.
    for (int tag : {701, 702, 799}) {
        SCOPED_TRACE(tag);
        alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
        s.loadOutils(tag);
        alerts.verify();
    }
    EXPECT_FALSE(fenetrePV().panel()->isVisible());
    // A refused entry must not leave the application held, which is what an opened window does.
    EXPECT_TRUE(s.isTVEnabled());
    // The supplements ask their own right, which the user does not have.
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    s.loadOutils(703);
    alerts.verify();
    // With it, a level that awards no title opens nothing.
    parametre("VREL_SUPPLEMENT", "jdupont");
    app.reset();
    choisir().loadOutils(703);
    // No alert was expected and the application is not held, which together show that nothing
    // opened.
    EXPECT_TRUE(app->isTVEnabled());

    // The right taken back while the window is open: opening is refused, no lock.
    droits("A", "A");
    app.reset();
    ODiplomePV& f = ouvrirPV();
    ASSERT_TRUE(f.panel()->isVisible());
    // The window is already on screen, so the check made by the menu no longer helps: the open
    // button has to look at the right itself.
    retirerDroit("ddipBilan");
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    f.ouvrirButton()->click();
    alerts.verify();
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(boutons(f), "10 0000000");
}

// Follows one set of minutes through its whole life. The order matters: the lock is taken on
// opening, kept through the seven steps and after the last, and given back only when the grid
// announces its quit.
TEST_F(ODiplomePVTest, OpeningTakesTheLockTheStepsLoadTheGridAndItsQuitReleasesIt)
{
    inscrireAuSemestre2(51001, "ARNAUD");
    auto& annonces = observe("bySuperviseurToFiche1");
    ODiplomePV& f = ouvrirPV();
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_EQ(boutons(f), "10 0000000");
    // Whatever was announced while the window came up is dropped, so that the list checked after
    // step 7 covers the opening of the minutes and their loading only.
    annonces.clear();
    f.ouvrirButton()->click();
    EXPECT_EQ(verrous(), (QList<QVariantList>{verrou(mrs2)}));
    EXPECT_EQ(boutons(f), "01 1000000");
    // The list is frozen so that the placement on screen stays the one that was locked.
    EXPECT_FALSE(f.parcours()->isEnabled());
    ODPVMatrice* grille = f.toODPVMatrice();
    EXPECT_EQ(grille->myMrsemKey, mrs2);
    EXPECT_EQ(grille->myMparKey, general);
    EXPECT_EQ(grille->myLevel, 1);
    EXPECT_EQ(grille->myMentionArray().size(), 4) << "step 0 read the mention floors";

    // Open minutes keep the window, and the application, from going.
    f.panel()->close();
    // The close is refused without a message, whereas the attempt to leave the application below
    // raises an alert.
    EXPECT_TRUE(f.panel()->isVisible());
    alerts.expect("ATTENTION ...", "Veuillez fermer le P.V. avant de quitter l'application");
    EXPECT_FALSE(app->applicationShouldTerminate());
    alerts.verify();

    // Each click disables its own step and enables the next one, so the steps run in order and
    // once. After step 7 the open button is back and the close button is off, though the lock is
    // still held: closing now belongs to the grid.
    const char* attendu[] = {"01 0100000", "01 0010000", "01 0001000", "01 0000100", "01 0000010", "01 0000001", "10 0000000"};
    for (int n = 1; n <= 7; ++n) {
        f.etapeButton(n)->click();
        EXPECT_EQ(boutons(f), attendu[n - 1]) << n;
    }
    EXPECT_TRUE(grille->oconstPanel()->isVisible()) << "the last step brings the grid forward";
    ASSERT_EQ(grille->ligneMatrix()->numberOfRows(), 1);
    EXPECT_TRUE(grille->ligneMatrix()->cellAt(0, 0).text().contains("ARNAUD"));
    EXPECT_EQ(verrous().size(), 1) << "loaded minutes keep their lock";
    EXPECT_TRUE(annonces.isEmpty());

    // The grid's quit closes the minutes; another's post does nothing.
    foundation::NotificationCenter::defaultCenter().post("byODPVMatriceToODiplomePV", this, {});
    // The first post has the test as its sender and the second the grid, under the same name. The
    // window must therefore filter on the sender, or any other poster could release the lock.
    EXPECT_EQ(verrous().size(), 1);
    foundation::NotificationCenter::defaultCenter().post("byODPVMatriceToODiplomePV", grille, {});
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(grille->myMrsemKey, 0) << "the grid forgot its diploma year";
    EXPECT_EQ(boutons(f), "10 0000000");
    EXPECT_TRUE(f.parcours()->isEnabled());
    EXPECT_FALSE(annonces.isEmpty()) << "the students are announced again";

    // Closed minutes: the window goes and gives the application back, which may then quit.
    alerts.expect("ATTENTION ...", "Veuillez fermer le P.V. avant de quitter l'application");
    // The lock is gone, but the window still shows, and that alone is enough to refuse.
    EXPECT_FALSE(app->applicationShouldTerminate());
    f.panel()->close();
    EXPECT_FALSE(f.panel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_FALSE(app->toOutils()->lePvDiplomesEstOuvert());
    // The ordinary question shows that the minutes no longer stand in the way. The result is false
    // again only because the answer given is to stay.
    alerts.expect("ATTENTION", "Etes-vous sur de vouloir quitter l'application ?", AlertAnswer::Alternate);
    EXPECT_FALSE(app->applicationShouldTerminate());
}

// After step 7 the open button is enabled while the grid is still loaded, so a click there could
// lose unsaved work. Three situations are covered: an unchanged grid, changes the user keeps, and
// changes the user drops.
TEST_F(ODiplomePVTest, OpeningAgainFromLoadedMinutesAsksBeforeDroppingTheGridsChanges)
{
    inscrireAuSemestre2(51001, "ARNAUD");
    ODiplomePV& f = ouvrirPV();
    f.ouvrirButton()->click();
    for (int n = 1; n <= 7; ++n)
        f.etapeButton(n)->click();
    ODPVMatrice* grille = f.toODPVMatrice();
    // No change: opened again at once, under the same lock.
    f.ouvrirButton()->click();
    // One row still: reopening neither adds a second lock nor is refused by its own.
    EXPECT_EQ(verrous(), (QList<QVariantList>{verrou(mrs2)}));
    EXPECT_EQ(boutons(f), "01 1000000");
    for (int n = 1; n <= 7; ++n)
        f.etapeButton(n)->click();

    // Selecting all the students and then calculating is what marks the grid as changed.
    grille->bouton("tousButton")->click();
    grille->bouton("calculerButton")->click();
    ASSERT_TRUE(grille->yaDuChangement);
    const QString question = "Voulez-vous VALIDER AVANT les ATTRIBUTIONS (Semestres et Titre / Grade) ?";
    // "Ne Plus Quitter", or "OUI" then "NON" to the second question, keep the grid as it is.
    for (AlertAnswer garder : {AlertAnswer::Other, AlertAnswer::Default}) {
        // The alerts are queued in the order in which they are raised. With Default a second
        // question follows, and its Alternate answer cancels the reopening.
        alerts.expect("Confirmation", question, garder);
        if (garder == AlertAnswer::Default)
            alerts.expect("ReConfirmation", "Vous connaissez les Consequences (VALIDATION des Semestres et Titre / Grade) ?", AlertAnswer::Alternate);
        f.ouvrirButton()->click();
        alerts.verify();
        EXPECT_TRUE(grille->oconstPanel()->isVisible());
        EXPECT_TRUE(grille->yaDuChangement);
        EXPECT_EQ(grille->myMrsemKey, mrs2);
        // The buttons are as step 7 left them, not as an opening would set them, which shows that
        // the reopening stopped before it began.
        EXPECT_EQ(boutons(f), "10 0000000");
        EXPECT_EQ(verrous().size(), 1);
    }
    // "NON" drops them and opens again.
    alerts.expect("Confirmation", question, AlertAnswer::Alternate);
    f.ouvrirButton()->click();
    alerts.verify();
    EXPECT_FALSE(grille->yaDuChangement);
    EXPECT_EQ(boutons(f), "01 1000000");
    EXPECT_EQ(verrous(), (QList<QVariantList>{verrou(mrs2)}));
}

// Opening runs step 0 in the same click as the lock. When that step fails, no lock may be left in
// the table and the window must be back to its closed state, free to choose another placement.
TEST_F(ODiplomePVTest, AFailedStepZeroStopsTheStepsAndReleasesTheLock)
{
    // Step 0 reads the mentions, so an empty table makes it fail with the alert expected below.
    db->exec(QStringLiteral("DELETE FROM %1").arg(db->tableFor("VrelMaquetteMention")));
    ODiplomePV& f = ouvrirPV();
    alerts.expect("IMPOSSIBLE", "Il manque les mentions propres a cette formation - voir les constantes du BILAN...");
    f.ouvrirButton()->click();
    alerts.verify();
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(boutons(f), "10 0000000");
    EXPECT_TRUE(f.parcours()->isEnabled());
    f.panel()->close();
    EXPECT_FALSE(f.panel()->isVisible());
}

TEST_F(ODiplomePVTest, AFailedReleaseSaysSoAndCanBeTriedAgain)
{
    ODiplomePV& f = ouvrirPV();
    f.ouvrirButton()->click();
    ASSERT_EQ(verrous().size(), 1);
    const QString schema = db->qualifierFor("vrelarite");
    // The trigger aborts any delete in the lock table, so the release fails in the database itself
    // and the row stays. It is created in the schema that holds the table, and the body is in
    // SQLite's syntax.
    db->exec(QStringLiteral("CREATE TRIGGER %1.refus BEFORE DELETE ON VREL_BILAN_LOCK BEGIN SELECT RAISE(ABORT, 'refus'); END").arg(schema));
    alerts.expect("ERREUR...");
    f.fermerButton()->click();
    alerts.verify();
    EXPECT_EQ(verrous().size(), 1);
    EXPECT_TRUE(f.verrouTenu());
    // Closing stays available and the steps do not: the one thing left to do is to try the release
    // again. The list and the window stay blocked for the same reason, as the lock is still held.
    EXPECT_EQ(boutons(f), "01 0000000");
    EXPECT_FALSE(f.parcours()->isEnabled());
    f.panel()->close();
    EXPECT_TRUE(f.panel()->isVisible());

    db->exec(QStringLiteral("DROP TRIGGER %1.refus").arg(schema));
    f.fermerButton()->click();
    EXPECT_TRUE(verrous().isEmpty());
    EXPECT_EQ(boutons(f), "10 0000000");
    f.panel()->close();
    EXPECT_FALSE(f.panel()->isVisible());
}

// The callers ask the module, which passes the question on to the grid. The marks are compared
// with the grid's own answer rather than a literal, so this checks the forwarding and not the rule
// for mentions.
TEST_F(ODiplomePVTest, TheManagerPassesTheMentionServicesToTheGrid)
{
    start();
    EXPECT_EQ(gestion()->construireMention("RTB"), 4);
    EXPECT_EQ(gestion()->construireMention("Rj"), 7);
    const auto d = [](const char* t) { return *foundation::Decimal::parse(QLatin1String(t)); };
    EXPECT_EQ(gestion()->recupererMentionDeNote(d("8"), d("10"), d("20"), false),
              fenetrePV().toODPVMatrice()->recupererMentionDeNote(d("8"), d("10"), d("20"), false));
}

// Answers that the database is not shared even when the test runs on PostgreSQL; everything else
// is the application's usual behaviour.
class SansMotDePasse : public Superviseur {
public:
    using Superviseur::Superviseur;
    bool sharedDatabase() const override { return false; }
};

// The lock seen from a second login on the same database, embedded file or shared server.
class ODiplomePVVerrou : public ODiplomePVTest, public ::testing::WithParamInterface<QString> {
public:
    // Does the base class's work again instead of calling it, because the database must be made on
    // the backend named by the parameter. The order counts: seed, faculty, curriculum, then the
    // application that reads them.
    void SetUp() override
    {
        // Skipping comes before anything is built. TearDown() still runs after a skip, with both
        // pointers of the second login empty, which reset() accepts.
        if (GetParam() != QLatin1String("sqlite") && !testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        registerModules();
        if (GetParam() == QLatin1String("sqlite")) {
            database::ConnectionSettings s;
            s.path = dir.filePath("orvanel.db");
            db = std::make_unique<database::Database>(s, orvanel::standardModel());
        } else {
            db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        }
        orvanel::seedNewDatabase(*db, "jdupont", "2.4");
        faculty = testing_support::loadFacultyFixture(*db, "jdupont");
        ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
        static_cast<MaquetteBilan&>(*this).charger(*db, faculty);
        // The test's own connection is the server's administrator: the user's password is not asked.
        app = std::make_unique<SansMotDePasse>(testing_support::testEnvironment(dir.path(), db.get()));
        ASSERT_TRUE(app->openAdaptor());
        // A connection of its own, opened with the same settings: it sees what the application has
        // committed, as another workstation would.
        seconde = std::make_unique<database::Database>(db->settings(), orvanel::standardModel());
        poste2 = std::make_unique<database::ProcedureRunner>(*seconde, orvanel::standardProcedures());
    }
    void TearDown() override
    {
        // The runner was built on the second connection, so it goes first; both go before the base
        // class takes down the main database.
        poste2.reset();
        seconde.reset();
        ODiplomePVTest::TearDown();
    }
    // Asks for the lock on the same speciality, placement and year under another login. The
    // outcome is returned, not checked, since the test expects a refusal first and a success
    // later.
    database::CallOutcome prendre()
    {
        return poste2->call("pLmdInsBlock", {{"dlogkey", 2}, {"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", QString::number(mrs2)},
                                             {"blokclient", "mmartin"}, {"fannkey", faculty.anneeCourante}, {"bloksession", "poste2"}});
    }
    std::unique_ptr<database::Database> seconde;
    std::unique_ptr<database::ProcedureRunner> poste2;
};

// Plays both sides of the lock in turn: the application holds it and the second login is refused,
// then the application quits and the second login gets it and keeps it, which makes the last
// opening fail.
TEST_P(ODiplomePVVerrou, HeldWhileTheMinutesAreOpenRefusedToASecondLoginReleasedOnClosing)
{
    inscrireAuSemestre2(51001, "ARNAUD");
    ODiplomePV& f = ouvrirPV();
    f.ouvrirButton()->click();
    ASSERT_EQ(boutons(f), "01 1000000");
    // The grid loads on this database too.
    for (int n = 1; n <= 7; ++n)
        f.etapeButton(n)->click();
    ASSERT_EQ(f.toODPVMatrice()->ligneMatrix()->numberOfRows(), 1);
    EXPECT_EQ(f.toODPVMatrice()->ligneMatrix()->cellAt(0, 0).text(), "1 - 51001 - ARNAUD Jean");
    EXPECT_EQ(f.toODPVMatrice()->choixMatrix()->cellAt(0, 1).text(), "12");
    // Read through the second connection, so the lock is visible outside the application's own
    // session.
    EXPECT_EQ(seconde->rows("SELECT MRSEM_KEY, BLOK_CLIENT FROM VREL_BILAN_LOCK"), (QList<QVariantList>{{mrs2, "jdupont"}}));
    const auto refus = prendre();
    EXPECT_FALSE(refus.ok);
    // Only the start is compared, because the message goes on with the moment the lock was taken.
    EXPECT_TRUE(refus.error.startsWith("ORA-20902: P.V. deja ouvert par jdupont depuis le ")) << refus.error.toStdString();

    // Closed from the grid's quit once the steps are done.
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Quitter ?", AlertAnswer::Default);
    // The real quit button, with its confirmation, takes the place of the notification posted by
    // hand in the single-login test.
    f.toODPVMatrice()->bouton("quitterButton")->click();
    alerts.verify();
    EXPECT_EQ(boutons(f), "10 0000000");
    EXPECT_TRUE(seconde->rows("SELECT * FROM VREL_BILAN_LOCK").isEmpty());
    const auto r = prendre();
    EXPECT_TRUE(r.ok) << r.error.toStdString();

    // Now the second login holds it: the window stays closed. The embedded file serves one
    // program, whose other sessions have ended: the user is asked whether to take it over.
    if (GetParam() == QLatin1String("sqlite"))
        alerts.expect("ATTENTION", "", AlertAnswer::Default);
    else
        alerts.expect("ERREUR...");
    // The expected alert depends on the backend, but not the end state: the answer given to the
    // takeover question leaves the lock with the second login, just as the plain refusal does.
    f.ouvrirButton()->click();
    alerts.verify();
    EXPECT_EQ(boutons(f), "10 0000000");
    EXPECT_FALSE(f.verrouTenu());
    EXPECT_TRUE(f.parcours()->isEnabled());
    EXPECT_EQ(f.toODPVMatrice()->myMrsemKey, 0) << "the grid is not touched";
}

// The backend's name becomes the end of the test's name, so a failure tells which database it
// happened on. GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Bases, ODiplomePVVerrou, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
