// The units tab on the small faculty: semesters of the level, checks of the marks, placing a unit,
// detaching a track and the detail of an element.
#include "FacultyApp.h"

#include "Diplomes.h"
#include "Fiche2.h"
#include "UtilArbre.h"
#include "ui/Browser.h"
#include "ui/Matrix.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using ui::AlertAnswer;

// Rebuilds the same small curriculum before each test. A semester block is a row of its own:
// tracks are attached to it and units are placed in it, so tracks attached to one block share its
// units. P1 starts attached to the block of semester 3, which holds UE31; P2 and UE32 are left
// loose for the tests that attach or place them.
class Fiche2Test : public FacultyApp {
public:
    // Keys given by the database in SetUp(). sem3 is the key of a block, not the number 3; mrsem
    // is the link from P1 to that block and mrue the placement of UE31 in it.
    qlonglong p1 = 0, p2 = 0, ue31 = 0, ue32 = 0, sem3 = 0, mrsem = 0, mrue = 0;

    // Returns the key of the new row, which the callers pass on as the foreign key of the next
    // insert.
    QVariant ins(const char* entity, const QVariantMap& v) { return db->insertRow(QLatin1String(entity), v); }

    void SetUp() override
    {
        // Has to come first: the inserts below need the database and the faculty keys it sets up.
        FacultyApp::SetUp();
        const int an = faculty.anneeCourante;
        p1 = ins("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "P1"}, {"mparLibelle", "Parcours A"}}).toLongLong();
        p2 = ins("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "P2"}, {"mparLibelle", "Parcours B"}}).toLongLong();
        ue31 = ins("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", "UE31"}, {"mueLibelle", "Algorithmique"}, {"fdomCode", "SCI"}, {"muePoints", 6}}).toLongLong();
        ue32 = ins("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", "UE32"}, {"mueLibelle", "Reseaux"}, {"fdomCode", "SCI"}}).toLongLong();
        // Two elements give the detail table two rows, which the tests of multiple selection and
        // of the refresh count on.
        for (const char* code : {"EC1", "EC2"}) {
            const QVariant ec = ins("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", code}, {"mecLibelle", code}});
            ins("VrelMaquetteRepartitionEc", {{"mueKey", ue31}, {"mecKey", ec}, {"fannKey", an}, {"mrecOrdre", 1}});
        }
        // The block of semester 4, made just after this one, gets no track, so choosing that
        // semester must show an empty tree.
        sem3 = ins("VrelMaquetteSemestre", {{"msemOrdre", 3}}).toLongLong();
        ins("VrelMaquetteSemestre", {{"msemOrdre", 4}});
        mrsem = ins("VrelMaquetteRepartitionSem", {{"mparKey", p1}, {"msemKey", sem3}, {"fannKey", an}}).toLongLong();
        // The placement refers to the block, not to P1. Attaching another track to sem3 is
        // therefore enough to give it UE31, with no second row here.
        mrue = ins("VrelMaquetteRepartitionUe", {{"msemKey", sem3}, {"mueKey", ue31}, {"fannKey", an}, {"mrueOrdre", 1}, {"mrueCoefficient", 2},
                                                 {"mrueNoteBase", 20}, {"mrueNoteObtention", 10}})
                   .toLongLong();
    }

    // Writes straight to the database, so call it before ouvrir(), which starts the program on
    // these settings. An invalid QVariant as position stores NULL.
    void diplome(const QString& monoSemestre, const QVariant& position, const QString& semestrialisation)
    {
        db->exec(QStringLiteral("UPDATE %1.VREL_FORMATION_DIPLOME SET FDIP_MONO_SEMESTRE = ?, FDIP_MONO_POSITION = ?, FDIP_SEMESTRIALISATION = ? "
                                "WHERE FDIP_CODE = 'LINF'")
                     .arg(db->qualifierFor("vrelarite")),
                 {monoSemestre, position, semestrialisation});
    }

    // Starts the program and chooses the computing licence at level 2.
    Fiche2* ouvrir()
    {
        auto& s = start();
        ui::Browser* tree = s.toDiplomes()->toUtilArbre()->browser();
        // Each click fills the next column, so the three must go from left to right.
        tree->clickRow(0, 0);
        tree->clickRow(0, 1);
        tree->clickRow(0, 2);
        auto* tbv = s.toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV");
        EXPECT_TRUE(tbv);
        // Row 1 is the second line of the diploma table. The comparison with the level 2 key below
        // shows whether that is still the right line.
        tbv->selectRow(1, false);
        auto* f = dynamic_cast<Fiche2*>(s.toFiche(1));
        // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
        // On failure the test goes on with a null pointer, so the first failure reported is the
        // one to read.
        EXPECT_TRUE(f);
        EXPECT_EQ(s.diplomeReference()->valueForKey("fhabKey").toLongLong(), faculty.habLicenceInfo2);
        return f;
    }

    // Gives title and tag together, for example "Semestre 3/3", because a cell could show the
    // right title and still carry the number of the other semester.
    QStringList cellules(Fiche2* f)
    {
        QStringList out;
        for (auto* c : f->oconstTSemestre()->cells())
            out << QStringLiteral("%1/%2").arg(c->text()).arg(ui::Matrix::tag(c));
        return out;
    }

    // Chooses in the tree the track row, then the unit row.
    void choisir(Fiche2* f, int piste, int unite = -1)
    {
        // Column 0 holds the tracks and column 1 the units of the chosen track, so the unit can be
        // clicked only after the track. With unite at -1 the choice stops at the track and no
        // placement is chosen.
        ui::Browser* b = f->toUtilArbre()->browser();
        b->clickRow(piste, 0);
        if (unite >= 0)
            b->clickRow(unite, 1);
    }

    void remplir(Fiche2* f, const QString& base, const QString& obtention, const QString& elimination)
    {
        f->champ("oconstTBase")->setText(base);
        f->champ("oconstTObtention")->setText(obtention);
        f->champ("oconstTElimination")->setText(elimination);
    }

    // COUNT(*) gives one row of one column even on an empty table, so both first() calls have
    // something to read. The three strings go into one arg() call, which replaces them in a single
    // pass: a percent sign inside the condition is not taken for a placeholder.
    qlonglong compte(const char* table, const QString& where = "1 = 1")
    {
        return db->rows(QStringLiteral("SELECT COUNT(*) FROM %1.%2 WHERE %3").arg(db->qualifierFor("vrelarite"), QLatin1String(table), where))
            .first()
            .first()
            .toLongLong();
    }
};

// Level 2 covers semesters 3 and 4. A diploma of one semester still fills both cells, repeating
// the one it has: position 1 gives 3 and 3, position 2 gives 4 and 4, and position 3 gives both
// semesters. Without semesters, the first one stands in both cells.
TEST_F(Fiche2Test, TheSemestersOfTheLevelFollowTheKindOfDiploma)
{
    struct Cas {
        const char *mono;
        QVariant position;
        const char *semestrialisation;
        QStringList attendu;
    };
    const QList<Cas> cas{
        {"N", QVariant(), "O", {"Semestre 3/3", "Semestre 4/4"}},
        {"O", 1, "O", {"Semestre 3/3", "Semestre 3/3"}},
        {"O", 2, "O", {"Semestre 4/4", "Semestre 4/4"}},
        {"O", 3, "O", {"Semestre 3/3", "Semestre 4/4"}},
        {"N", QVariant(), "N", {"Semestre 3/3", "Semestre 3/3"}},
    };
    for (const Cas& c : cas) {
        diplome(c.mono, c.position, c.semestrialisation);
        Fiche2* f = ouvrir();
        EXPECT_EQ(cellules(f), c.attendu) << c.mono << " " << c.position.toInt() << " " << c.semestrialisation;
        // Closes the program so that the next ouvrir() starts afresh on the settings written for
        // the next case.
        app.reset();
    }
}

TEST_F(Fiche2Test, TheTreeShowsThePlacementAndItsElements)
{
    Fiche2* f = ouvrir();
    EXPECT_EQ(f->champ("oconstTTitre")->text(), "Semestre 3");
    ASSERT_EQ(f->oconstTParcours()->count(), 2);
    // The item text ends with the track's key, after its code and label, so two tracks with the
    // same label stay distinct.
    EXPECT_EQ(f->oconstTParcours()->itemText(1), QStringLiteral("P2 ---> Parcours B ---> %1").arg(p2));
    ui::Browser* b = f->toUtilArbre()->browser();
    ASSERT_EQ(b->numberOfRowsInColumn(0), 1);
    choisir(f, 0, 0);
    EXPECT_EQ(f->myRueKey, mrue);
    EXPECT_EQ(f->myUeKey, ue31);
    EXPECT_EQ(f->champ("oconstTCode")->text(), "UE31");
    EXPECT_EQ(f->champ("oconstTNumero")->text(), QString::number(mrue));
    EXPECT_TRUE(f->oconstTParcours()->currentText().startsWith("P1 ---> "));
    EXPECT_EQ(f->orepartEOD()->displayedObjects().size(), 2);

    // The other semester has no track yet; going back to the track alone empties the form.
    f->oconstTSemestre()->selectCellAtRow(0, 1);
    // The cell is selected before the handler is called, since the handler is given the matrix and
    // nothing else to tell it which semester was chosen.
    f->semestreWillChange(f->oconstTSemestre());
    EXPECT_EQ(b->numberOfRowsInColumn(0), 0);
    // Zero stands for no placement chosen. Keeping the old key here would leave Modify and Delete
    // aimed at a unit no longer shown.
    EXPECT_EQ(f->myRueKey, 0);
    EXPECT_EQ(f->champ("oconstTCode")->text(), "");
}

TEST_F(Fiche2Test, TheMarksAreCheckedAgainstEachOther)
{
    Fiche2* f = ouvrir();
    struct Cas {
        const char *base, *obtention, *elimination, *refus;
    };
    // Equal marks are refused: 10 against 10 fails both for elimination and for the base. An empty
    // field drops the comparisons it is part of, so base 5 with elimination 8 passes when no pass
    // mark is given; the two are not compared directly. The last case shows that a decimal comma
    // is read: 20, then 10.5, then 8.
    const QList<Cas> cas{
        {"20", "10", "10", "La limite d'obtention doit etre SUPERIEURE a la note eliminatoire"},
        {"10", "10", "", "La note de base doit etre SUPERIEURE a la limite d'obtention"},
        {"", "10", "12", "La limite d'obtention doit etre SUPERIEURE a la note eliminatoire"},
        {"5", "", "8", nullptr},
        {"20", "10,5", "8", nullptr},
    };
    for (const Cas& c : cas) {
        remplir(f, c.base, c.obtention, c.elimination);
        if (c.refus)
            alerts.expect("Attention...", c.refus);
        EXPECT_EQ(f->verifierConstantes(), c.refus == nullptr) << c.base << "/" << c.obtention << "/" << c.elimination;
        // An announced alert that was not shown would still be pending, so this catches a refusal
        // without its message.
        EXPECT_EQ(alerts.pending(), 0);
    }
}

TEST_F(Fiche2Test, AddingAUnitPlacesItInTheTrackAndSemester)
{
    Fiche2* f = ouvrir();
    // Index 1 is P2, which has no block of semester 3 yet. Choosing P1 here would not test the
    // making of a block.
    f->oconstTParcours()->setCurrentIndex(1);
    QPushButton* ajouter = f->bouton("oconstBAjouter");
    alerts.expect("IMPOSSIBLE...", "Il faut choisir une U.E. !");
    ajouter->click();

    f->selectionnerUe(ue32);
    EXPECT_EQ(f->champ("oconstTCode")->text(), "UE32");
    f->champ("oconstTOrdre")->setText("2");
    remplir(f, "20", "10", "");
    f->champ("oconstTCoefficient")->setText("1,5");
    // Default is the answer that declines: the count stays at 1, the placement made in SetUp().
    alerts.expect("AJOUT", "Confirmez-vous l'ajout de l'U.E. UE32 dans Parcours B - Semestre 3 ?", AlertAnswer::Default);
    ajouter->click();
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE"), 1);

    alerts.expect("AJOUT", {}, AlertAnswer::Alternate);
    ajouter->click();
    // The join goes from the placement to the tracks attached to its block, so one result row also
    // proves that no other track shares the new block.
    const auto rows = db->rows(QStringLiteral("SELECT ru.MRUE_KEY, rs.MPAR_KEY, rs.MSEM_KEY, ru.MRUE_COEFFICIENT, ru.MRUE_ORDRE FROM %1.VREL_MAQUETTE_REPARTITION_UE ru "
                                              "JOIN %1.VREL_MAQUETTE_REPARTITION_SEM rs ON rs.MSEM_KEY = ru.MSEM_KEY WHERE ru.MUE_KEY = ?")
                                   .arg(db->qualifierFor("vrelarite")),
                               {ue32});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1].toLongLong(), p2);
    // The second track had no block of semester 3: it gets one of its own.
    EXPECT_NE(rows[0][2].toLongLong(), sem3);
    // The new block carries the same semester number 3 under another key: the number alone does
    // not identify a block.
    EXPECT_EQ(compte("VREL_MAQUETTE_SEMESTRE", QStringLiteral("MSEM_KEY = %1 AND MSEM_ORDRE = 3").arg(rows[0][2].toLongLong())), 1);
    // Typed as "1,5" and stored as the number 1.5, so the comma is converted before the write.
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 1.5);
    EXPECT_EQ(f->myPrimaryKey.toLongLong(), rows[0][0].toLongLong());
    EXPECT_EQ(compte("VREL_DROIT_MOUCHARD", QStringLiteral("DMOU_TABLE = 'VREL_MAQUETTE_REPARTITION_UE' AND DMOU_OPERATION = 'AJOUTER' "
                                                           "AND DMOU_ENREGISTREMENT = '%1'").arg(rows[0][0].toLongLong())),
              1);
    // The refresh the broadcast brings shows the new track in the tree.
    EXPECT_EQ(f->toUtilArbre()->browser()->numberOfRowsInColumn(0), 2);
}

TEST_F(Fiche2Test, ModifyGivesTheChosenPlacementTheUnitOfTheChooser)
{
    Fiche2* f = ouvrir();
    choisir(f, 0, 0);
    // Choosing a unit in the chooser changes the form but not the placement picked in the tree;
    // the key checked next is what Modify acts on.
    f->selectionnerUe(ue32);
    EXPECT_EQ(f->myRueKey, mrue);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification en U.E. UE32 dans Parcours A - Semestre 3 ?", AlertAnswer::Alternate);
    f->bouton("oconstBModifier")->click();
    // The row keeps its key and takes the other unit: the placement is updated in place, not
    // deleted and made again.
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE", QStringLiteral("MRUE_KEY = %1 AND MUE_KEY = %2").arg(mrue).arg(ue32)), 1);
}

// Walks through the four states in order: nothing chosen, a track that still holds a unit, the
// unit deleted, then the empty track detached. Each step needs the one before it, because the
// refusal ends once the last placement is gone.
TEST_F(Fiche2Test, ATrackIsDetachedOnlyOnceEmpty)
{
    Fiche2* f = ouvrir();
    alerts.expect("IMPOSSIBLE...", "Il n'y a rien dans la SELECTION !");
    f->bouton("oconstBSupprimerParcours")->click();

    choisir(f, 0);
    alerts.expect("IMPOSSIBLE...", "Il faut vider le Parcours !");
    f->bouton("oconstBSupprimerParcours")->click();

    choisir(f, 0, 0);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de l'U.E. UE31 dans Parcours A - Semestre 3 ?", AlertAnswer::Alternate);
    f->bouton("oconstBSupprimer")->click();
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE"), 0);

    // Deleting the unit leaves the track in the tree but not necessarily chosen, so it is clicked
    // again before it is detached.
    choisir(f, 0);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression du Parcours P1 - Parcours A du Semestre 3 ?", AlertAnswer::Alternate);
    f->bouton("oconstBSupprimerParcours")->click();
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_SEM"), 0);
    EXPECT_EQ(f->toUtilArbre()->browser()->numberOfRowsInColumn(0), 0);
}

TEST_F(Fiche2Test, TracksSharingABlockSeeOnePlacement)
{
    // Attached before the program starts, so that the first tree already shows both tracks on the
    // one block.
    const qlonglong mrsem2 = ins("VrelMaquetteRepartitionSem", {{"mparKey", p2}, {"msemKey", sem3}, {"fannKey", faculty.anneeCourante}}).toLongLong();
    Fiche2* f = ouvrir();
    ui::Browser* b = f->toUtilArbre()->browser();
    ASSERT_EQ(b->numberOfRowsInColumn(0), 2);
    choisir(f, 1, 0);
    EXPECT_TRUE(f->oconstTParcours()->currentText().startsWith("P2 ---> "));
    // Reached through P2, the unit still has the key of the single placement made in SetUp().
    EXPECT_EQ(f->myRueKey, mrue);

    // A unit placed through the second track is in the block, so the first track has it too.
    f->oconstTParcours()->setCurrentIndex(1);
    f->selectionnerUe(ue32);
    alerts.expect("AJOUT", "Confirmez-vous l'ajout de l'U.E. UE32 dans Parcours B - Semestre 3 ?", AlertAnswer::Alternate);
    f->bouton("oconstBAjouter")->click();
    // Two placements in all, UE31 and UE32, both in sem3. A copy for each track would make more.
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE"), 2);
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE", QStringLiteral("MSEM_KEY = %1").arg(sem3)), 2);
    choisir(f, 0);
    EXPECT_EQ(b->numberOfRowsInColumn(1), 2);

    // A track that shares its block is detached with its units in the tree: they stay for the other.
    choisir(f, 1);
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression du Parcours P2 - Parcours B du Semestre 3 ?", AlertAnswer::Alternate);
    f->bouton("oconstBSupprimerParcours")->click();
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_SEM", QStringLiteral("MRSEM_KEY = %1").arg(mrsem2)), 0);
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE", QStringLiteral("MSEM_KEY = %1").arg(sem3)), 2);
    ASSERT_EQ(b->numberOfRowsInColumn(0), 1);
    // The last track of the block must be emptied first; the procedure takes the block with it.
    choisir(f, 0);
    alerts.expect("IMPOSSIBLE...", "Il faut vider le Parcours !");
    f->bouton("oconstBSupprimerParcours")->click();
    KVADataBusOC* bus = app->superDataBus();
    // Called on the bus directly to go past the refusal just given by the tab. With its last track
    // gone, the block and the two placements still in it go as well.
    ASSERT_TRUE(bus->executerProcedure("pLmdDelMrepartitionSem", {{"mrsemkey", mrsem}}));
    EXPECT_EQ(compte("VREL_MAQUETTE_SEMESTRE", QStringLiteral("MSEM_KEY = %1").arg(sem3)), 0);
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE"), 0);
}

TEST_F(Fiche2Test, AnotherDiplomaHasABlockOfItsOwnForTheSameSemester)
{
    const int an = faculty.anneeCourante;
    // A track of another diploma with no block yet: the insert below has to make one instead of
    // joining the existing block of semester 3.
    const qlonglong maths = ins("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceMath}, {"mparCode", "PM"}, {"mparLibelle", "Maths"}}).toLongLong();
    // The user may work on the second year of the mathematics licence too.
    const QVariant hab = ins("VrelFormationHabilitation", {{"fspnKey", faculty.speLicenceMath}, {"fannKey", an}, {"fhabNiveau", 2}});
    ins("VrelDroitDiplome", {{"dlogKey", faculty.agent}, {"fannKey", an}, {"fhabKey", hab}, {"ddipMaquettes", "A"}});
    Fiche2* f = ouvrir();
    KVADataBusOC* bus = app->superDataBus();
    // mruekey is 0 because the row does not exist yet; the real key comes back in the procedure's
    // result. The semester is given by its number in msemordre, so finding or making the block is
    // left to the procedure.
    const QVariantMap placement{{"mruekey", 0},         {"mparkey", maths},     {"msemordre", 3},       {"muekey", ue32},
                                {"mrueordre", "1"},     {"mruecoefficient", 4}, {"mruebase", QVariant()}, {"mrueobtention", QVariant()},
                                {"mrueelimination", QVariant()}, {"fannkey", an}, {"dlogkey", faculty.agent}};
    ASSERT_TRUE(bus->executerProcedure("pLmdInsMrepartitionUe", placement));
    const qlonglong bloc = db->rows(QStringLiteral("SELECT rs.MSEM_KEY FROM %1.VREL_MAQUETTE_REPARTITION_SEM rs WHERE rs.MPAR_KEY = ?")
                                        .arg(db->qualifierFor("vrelarite")),
                                    {maths})
                               .first()
                               .first()
                               .toLongLong();
    EXPECT_NE(bloc, sem3);
    EXPECT_EQ(compte("VREL_MAQUETTE_SEMESTRE", "MSEM_ORDRE = 3"), 2);

    // What the other diploma places and sets in its block stays out of this one's.
    QVariantMap change = placement;
    // Read before the next call on the bus, as it comes from the result of the procedure just
    // executed.
    change["mruekey"] = bus->myExecutedProcResult().value("mruekey");
    change["mruecoefficient"] = 7;
    change["mrueversion"] = 0; // as just made
    ASSERT_TRUE(bus->executerProcedure("pLmdUpdMrepartitionUe", change));
    // The existing block keeps its one placement with coefficient 2, although the other diploma
    // added a unit at 4 and then raised it to 7.
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE", QStringLiteral("MSEM_KEY = %1").arg(sem3)), 1);
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE", QStringLiteral("MSEM_KEY = %1 AND MRUE_COEFFICIENT = 2").arg(sem3)), 1);
    // The procedures were run outside the tab, so it is told by hand which table changed before
    // its tree is read.
    f->rafraichirElements("VREL_MAQUETTE_REPARTITION_UE");
    choisir(f, 0);
    EXPECT_EQ(f->toUtilArbre()->browser()->numberOfRowsInColumn(1), 1);
}

TEST_F(Fiche2Test, AChangeStaysInTheBlockOfTheTrackItWasChosenUnder)
{
    // Tracks A and B share the block of UE31; C has none yet.
    ins("VrelMaquetteRepartitionSem", {{"mparKey", p2}, {"msemKey", sem3}, {"fannKey", faculty.anneeCourante}});
    ins("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "P3"}, {"mparLibelle", "Parcours C"}});
    Fiche2* f = ouvrir();
    choisir(f, 0, 0);
    // Another track chosen in the combo before Modify does not take the placement away.
    f->oconstTParcours()->setCurrentIndex(2);
    ASSERT_TRUE(f->oconstTParcours()->currentText().startsWith("P3 ---> "));
    f->champ("oconstTCoefficient")->setText("3");
    // The question names the tracks attached to the placement's block, A and B, and not C, which
    // the combo shows.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification en U.E. UE31 dans Parcours A, Parcours B - Semestre 3 ?", AlertAnswer::Alternate);
    f->bouton("oconstBModifier")->click();
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE", QStringLiteral("MRUE_KEY = %1 AND MSEM_KEY = %2 AND MRUE_COEFFICIENT = 3").arg(mrue).arg(sem3)), 1);
    // The two blocks are those of semesters 3 and 4 from SetUp().
    EXPECT_EQ(compte("VREL_MAQUETTE_SEMESTRE"), 2) << "no block made for C";
    EXPECT_EQ(compte("VREL_DROIT_MOUCHARD", QStringLiteral("DMOU_TABLE = 'VREL_MAQUETTE_REPARTITION_UE' AND DMOU_OPERATION = 'MODIFIER'")), 1);
}

TEST_F(Fiche2Test, DeletingASharedPlacementNeedsTheRightOfEveryDiplomaThatLosesIt)
{
    // Tracks A and B of this licence and a track of the mathematics licence follow the block of UE31.
    const int an = faculty.anneeCourante;
    const qlonglong maths = ins("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceMath}, {"mparCode", "PM"}, {"mparLibelle", "Maths"}}).toLongLong();
    // The block now has three tracks from two diplomas, so deleting one placement takes the unit
    // from all three.
    for (qlonglong p : {p2, maths})
        ins("VrelMaquetteRepartitionSem", {{"mparKey", p}, {"msemKey", sem3}, {"fannKey", an}});
    const QVariant habMaths2 = ins("VrelFormationHabilitation", {{"fspnKey", faculty.speLicenceMath}, {"fannKey", an}, {"fhabNiveau", 2}, {"fhabOuvert", "O"}});
    ins("VrelDroitDiplome", {{"dlogKey", faculty.agent}, {"fannKey", an}, {"fhabKey", habMaths2}, {"ddipMaquettes", "N"}});
    Fiche2* f = ouvrir();
    choisir(f, 0, 0);
    // The refusal names just the track of the other diploma, followed by that diploma's code in
    // brackets; the user's own tracks are not listed as obstacles.
    alerts.expect("Impossible ...", "L'U.E. est aussi celle de parcours sur lesquels vous n'avez que des droits de LECTURE :\nMaths (LMAT)");
    f->bouton("oconstBSupprimer")->click();
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE"), 1);

    // With the right on the other diploma, the question names every track that loses the unit.
    db->exec(QStringLiteral("UPDATE %1.VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'A' WHERE FHAB_KEY = ?").arg(db->qualifierFor("vrelarite")), {habMaths2});
    alerts.expect("SUPPRESSION", "Confirmez-vous la Suppression de l'U.E. UE31 dans Parcours A, Parcours B, Maths (LMAT) - Semestre 3 ?",
                  AlertAnswer::Alternate);
    f->bouton("oconstBSupprimer")->click();
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE"), 0);
    // One row was deleted, so one audit entry is expected, however many tracks lose the unit.
    EXPECT_EQ(compte("VREL_DROIT_MOUCHARD", QStringLiteral("DMOU_TABLE = 'VREL_MAQUETTE_REPARTITION_UE' AND DMOU_OPERATION = 'SUPPRIMER' "
                                                           "AND DMOU_ENREGISTREMENT = '%1'").arg(mrue)),
              1);
}

TEST_F(Fiche2Test, TheDetailOfOneElementOpensTheUnitAndTheElement)
{
    Fiche2* f = ouvrir();
    choisir(f, 0, 0);
    // Observed before the action, since a notification posted earlier would not be collected. The
    // references let the lists be read again after it.
    auto& ue = observe("byFiche2ToOMaquetteUe");
    auto& ec = observe("byFiche2ToOMaquetteEc");
    ui::TableView* t = f->orepartTBV();
    // With two rows chosen there is no single element to open, so nothing is posted and no alert
    // is expected.
    t->selectRowIndexes({0, 1}, false);
    f->visualiserDetail(t);
    EXPECT_TRUE(ue.isEmpty());
    t->selectRow(1, false);
    // The unit and element windows of the curriculum open on them.
    alerts.expect("Avertissement...", "Vous allez etre redirige directement sur le descriptif del 'U.E.");
    alerts.expect("Avertissement...", "Vous allez etre redirige directement sur le descriptif del 'E.C.");
    f->visualiserDetail(t);
    ASSERT_EQ(ue.size(), 1);
    ASSERT_EQ(ec.size(), 1);
    EXPECT_EQ(orm::recordFromVariant(ue[0]["monObjet"])->valueForKey("mueKey").toLongLong(), ue31);
    // Both elements were inserted with order 1, so the expected code is taken from the displayed
    // row rather than written as EC2.
    EXPECT_EQ(orm::recordFromVariant(ec[0]["monObjet"])->valueForKey("mecCode").toString(),
              f->orepartEOD()->displayedObjects()[1]->valueForKeyPath("toVrelMaquetteEc.mecCode").toString());
}

TEST_F(Fiche2Test, WithoutTheCurriculumRightTheButtonsAreOffAndActionsRefused)
{
    db->exec(QStringLiteral("UPDATE %1.VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N'").arg(db->qualifierFor("vrelarite")));
    Fiche2* f = ouvrir();
    EXPECT_FALSE(f->bouton("oconstBAjouter")->isEnabled());
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    // Called directly, because click() on a disabled button does nothing. The action has to check
    // the right by itself and not count on the button being off.
    f->ajouterConstante(nullptr);
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE"), 1);
}

TEST_F(Fiche2Test, AUnitPlacedTwiceInTheSameTrackIsRefusedAndNothingIsBroadcast)
{
    Fiche2* f = ouvrir();
    // Counted beforehand so that the last check shows the refused insert added no audit entry.
    const qlonglong audits = compte("VREL_DROIT_MOUCHARD");
    f->oconstTParcours()->setCurrentIndex(0);
    f->selectionnerUe(ue31);
    // The question comes first and the error second: the duplicate is found by the write, once the
    // user has agreed, not by a check of the form.
    alerts.expect("AJOUT", {}, AlertAnswer::Alternate);
    alerts.expect("ERREUR...");
    f->bouton("oconstBAjouter")->click();
    EXPECT_EQ(compte("VREL_MAQUETTE_REPARTITION_UE"), 1);
    EXPECT_EQ(f->champ("oconstTCode")->text(), "UE31") << "the form keeps its values";
    EXPECT_EQ(compte("VREL_DROIT_MOUCHARD"), audits);
}

TEST_F(Fiche2Test, TheRefreshReloadsWhatTheChangedTableTouches)
{
    Fiche2* f = ouvrir();
    choisir(f, 0, 0);
    const int an = faculty.anneeCourante;
    const QVariant ec = ins("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "EC3"}});
    ins("VrelMaquetteRepartitionEc", {{"mueKey", ue31}, {"mecKey", ec}, {"fannKey", an}});
    ins("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "P3"}});

    // The database already holds a third element and a third track, yet both counts stay at 2: a
    // table name that concerns neither must reload neither.
    f->rafraichirElements("VREL_MAQUETTE_DIVERS");
    EXPECT_EQ(f->orepartEOD()->displayedObjects().size(), 2);
    EXPECT_EQ(f->oconstTParcours()->count(), 2);

    f->rafraichirElements("VREL_MAQUETTE_REPARTITION_EC");
    EXPECT_EQ(f->orepartEOD()->displayedObjects().size(), 3);

    // A unit change rebuilds the tree and chooses the same track again.
    f->rafraichirElements("VREL_MAQUETTE_UE");
    EXPECT_EQ(f->toUtilArbre()->selectedArbreRowInColumn(0), 0);
    // Column 1 is filled from the chosen track, so its one unit shows that the track was really
    // chosen again and not just highlighted.
    EXPECT_EQ(f->toUtilArbre()->browser()->numberOfRowsInColumn(1), 1);

    f->rafraichirElements("VREL_MAQUETTE_PARCOURS");
    EXPECT_EQ(f->oconstTParcours()->count(), 3);
}

} // namespace
