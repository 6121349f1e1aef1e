// The copy panel of the units tab: the computing licence at level 2 takes, for semester 3, the
// layout of a track of the computing master at level 2.
#include "FacultyApp.h"

#include "Diplomes.h"
#include "F2_Recuperer.h"
#include "Fiche2.h"
#include "UtilArbre.h"
#include "ui/Browser.h"
#include "ui/Matrix.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using ui::AlertAnswer;

class F2_RecupererTest : public FacultyApp {
public:
    qlonglong cible = 0, source = 0, ue1 = 0, ue2 = 0, sem3 = 0;

    QVariant ins(const char* entity, const QVariantMap& v) { return db->insertRow(QLatin1String(entity), v); }

    void SetUp() override
    {
        FacultyApp::SetUp();
        const int an = faculty.anneeCourante;
        // The user also holds rights on the master's second level.
        ins("VrelDroitDiplome", {{"dlogKey", faculty.agent}, {"fannKey", an}, {"fhabKey", faculty.habMasterInfo2}, {"ddipMaquettes", "A"}});
        cible = ins("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "P1"}, {"mparLibelle", "Parcours A"}}).toLongLong();
        source = ins("VrelMaquetteParcours", {{"fspnKey", faculty.speMasterInfo}, {"mparCode", "M1"}, {"mparLibelle", "Genie logiciel"}}).toLongLong();
        ue1 = ins("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", "UE41"}, {"mueLibelle", "Compilation"}, {"fdomCode", "SCI"}, {"muePoints", 6}}).toLongLong();
        ue2 = ins("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", "UE42"}, {"mueLibelle", "Systemes"}, {"fdomCode", "SCI"}}).toLongLong();
        sem3 = ins("VrelMaquetteSemestre", {{"msemOrdre", 3}}).toLongLong();
        ins("VrelMaquetteSemestre", {{"msemOrdre", 4}});
        ins("VrelMaquetteRepartitionSem", {{"mparKey", source}, {"msemKey", sem3}, {"fannKey", an}});
        ins("VrelMaquetteRepartitionUe", {{"msemKey", sem3}, {"mueKey", ue1}, {"fannKey", an}, {"mrueOrdre", 1}, {"mrueCoefficient", 3}, {"mrueNoteBase", 20}, {"mrueNoteObtention", 10}});
        ins("VrelMaquetteRepartitionUe", {{"msemKey", sem3}, {"mueKey", ue2}, {"fannKey", an}, {"mrueOrdre", 2}});
    }

    // Starts the program on the computing licence at level 2 and opens the panel.
    std::pair<Fiche2*, F2_Recuperer*> ouvrir()
    {
        auto& s = start();
        ui::Browser* tree = s.toDiplomes()->toUtilArbre()->browser();
        tree->clickRow(0, 0);
        tree->clickRow(0, 1);
        tree->clickRow(0, 2);
        s.toDiplomes()->view()->findChild<ui::TableView*>("diplomeTBV")->selectRow(1, false);
        auto* f = dynamic_cast<Fiche2*>(s.toFiche(1));
        EXPECT_TRUE(f);
        f->bouton("oconstBDupliquer")->click();
        EXPECT_TRUE(f->toRecuperer()->oconstPanel()->isVisible());
        return {f, f->toRecuperer()};
    }

    // Chooses the master at level 2 as the source diploma year.
    void choisirMaster(F2_Recuperer* r)
    {
        r->selectionnerEODHaut(int(faculty.speMasterInfo));
        const auto& rows = r->diplomeEOD()->displayedObjects();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->valueForKeyPath("toVrelFormationHabilitation.fhabNiveau").toInt() == 2)
                r->diplomeTBV()->selectRow(i, false);
    }

    // The master's second unit of semester 3 as the source, the tab's first track as the target.
    void choisirSourceEtCible(Fiche2* f, F2_Recuperer* r)
    {
        choisirMaster(r);
        ui::Browser* b = r->toUtilArbreBas()->browser();
        b->clickRow(0, 0);
        b->clickRow(1, 1);
        f->oconstTParcours()->setCurrentIndex(0);
    }

    QStringList cellules(ui::Matrix* m)
    {
        QStringList out;
        for (auto* c : m->cells())
            out << QStringLiteral("%1/%2").arg(c->text()).arg(ui::Matrix::tag(c));
        return out;
    }

    QStringList unitesDe(qlonglong parcours)
    {
        QStringList out;
        for (const auto& row : db->rows(QStringLiteral("SELECT u.MUE_CODE, ru.MRUE_COEFFICIENT FROM %1.VREL_MAQUETTE_REPARTITION_UE ru "
                                                       "JOIN %1.VREL_MAQUETTE_REPARTITION_SEM rs ON rs.MSEM_KEY = ru.MSEM_KEY "
                                                       "JOIN %1.VREL_MAQUETTE_UE u ON u.MUE_KEY = ru.MUE_KEY WHERE rs.MPAR_KEY = ? ORDER BY u.MUE_CODE")
                                            .arg(db->qualifierFor("vrelarite")),
                                        {parcours}))
            out << QStringLiteral("%1:%2").arg(row[0].toString()).arg(row[1].toDouble());
        return out;
    }
};

TEST_F(F2_RecupererTest, TheSourceOffersBothSemestersOfItsLevelAndShowsThePlacement)
{
    // The target diploma is single-semester: the source still offers both semesters.
    db->exec(QStringLiteral("UPDATE %1.VREL_FORMATION_DIPLOME SET FDIP_MONO_SEMESTRE = 'O', FDIP_MONO_POSITION = 1 WHERE FDIP_CODE = 'LINF'")
                 .arg(db->qualifierFor("vrelarite")));
    auto [f, r] = ouvrir();
    choisirMaster(r);
    EXPECT_EQ(r->myLevel.toInt(), 2);
    EXPECT_EQ(cellules(r->oconstTSemestre()), (QStringList{"Semestre 3/3", "Semestre 4/4"}));
    EXPECT_EQ(r->champ("oconstTTitre")->text(), "Semestre 3");
    ui::Browser* b = r->toUtilArbreBas()->browser();
    ASSERT_EQ(b->numberOfRowsInColumn(0), 1);
    b->clickRow(0, 0);
    b->clickRow(0, 1);
    EXPECT_EQ(r->champ("oconstTParcours")->text(), "Genie logiciel");
    EXPECT_EQ(r->champ("oconstTCode")->text(), "UE41");
    EXPECT_FALSE(r->champ("oconstTCoefficient")->text().isEmpty());
    // Leaving the unit empties the fields.
    b->clickRow(0, 0);
    EXPECT_TRUE(r->champ("oconstTCode")->text().isEmpty());
}

TEST_F(F2_RecupererTest, TheCopyGivesTheTargetTrackTheSourceUnits)
{
    auto [f, r] = ouvrir();
    choisirSourceEtCible(f, r);
    alerts.expect("AJOUT", "Confirmez-vous la récupération de\n>>> Semestre 3 / Genie logiciel\nvers\n>>> Semestre 3 / Parcours A ?", AlertAnswer::Default);
    r->oconstBAjouter()->click();
    EXPECT_TRUE(unitesDe(cible).isEmpty());

    alerts.expect("AJOUT", {}, AlertAnswer::Alternate);
    r->oconstBAjouter()->click();
    EXPECT_EQ(unitesDe(cible), (QStringList{"UE41:3", "UE42:0"}));
    EXPECT_EQ(unitesDe(source), (QStringList{"UE41:3", "UE42:0"}));
    EXPECT_GT(r->myPrimaryKey.toLongLong(), 0);
    // The tab has reloaded: its tree shows the target track with the copied units.
    ui::Browser* arbre = f->toUtilArbre()->browser();
    ASSERT_EQ(arbre->numberOfRowsInColumn(0), 1);
    arbre->clickRow(0, 0);
    EXPECT_EQ(arbre->numberOfRowsInColumn(1), 2);
    EXPECT_TRUE(r->oconstPanel()->isVisible());

    // Both tracks share the source's block: one placement per unit, and a unit placed later in the
    // block reaches both.
    EXPECT_EQ(db->rows(QStringLiteral("SELECT COUNT(*) FROM %1.VREL_MAQUETTE_REPARTITION_UE").arg(db->qualifierFor("vrelarite"))).first().first().toInt(), 2);
    const QVariant ue3 = ins("VrelMaquetteUe", {{"fannKey", faculty.anneeCourante}, {"mueCode", "UE43"}, {"fdomCode", "SCI"}});
    ins("VrelMaquetteRepartitionUe", {{"msemKey", sem3}, {"mueKey", ue3}, {"fannKey", faculty.anneeCourante}, {"mrueCoefficient", 1}});
    EXPECT_EQ(unitesDe(cible), (QStringList{"UE41:3", "UE42:0", "UE43:1"}));

    // A second copy onto the same block is refused.
    f->oconstTParcours()->setCurrentIndex(0);
    alerts.expect("AJOUT", {}, AlertAnswer::Alternate);
    alerts.expect("ERREUR...");
    r->oconstBAjouter()->click();
    EXPECT_EQ(unitesDe(cible).size(), 3);
}

TEST_F(F2_RecupererTest, ATargetWithUnitsOfItsOwnIsNotCopiedOnto)
{
    const int an = faculty.anneeCourante;
    const QVariant propre = ins("VrelMaquetteSemestre", {{"msemOrdre", 3}});
    ins("VrelMaquetteRepartitionSem", {{"mparKey", cible}, {"msemKey", propre}, {"fannKey", an}});
    ins("VrelMaquetteRepartitionUe", {{"msemKey", propre}, {"mueKey", ue2}, {"fannKey", an}, {"mrueCoefficient", 5}});
    auto [f, r] = ouvrir();
    choisirMaster(r);
    ui::Browser* b = r->toUtilArbreBas()->browser();
    b->clickRow(0, 0);
    b->clickRow(0, 1);
    f->oconstTParcours()->setCurrentIndex(0);
    alerts.expect("AJOUT", {}, AlertAnswer::Alternate);
    alerts.expect("ERREUR...");
    r->oconstBAjouter()->click();
    EXPECT_EQ(unitesDe(cible), (QStringList{"UE42:5"}));

    // Once emptied, the target moves to the source's block and its own empty block goes.
    db->exec(QStringLiteral("DELETE FROM %1.VREL_MAQUETTE_REPARTITION_UE WHERE MSEM_KEY = ?").arg(db->qualifierFor("vrelarite")), {propre});
    alerts.expect("AJOUT", {}, AlertAnswer::Alternate);
    r->oconstBAjouter()->click();
    EXPECT_EQ(unitesDe(cible), (QStringList{"UE41:3", "UE42:0"}));
    EXPECT_TRUE(db->rows(QStringLiteral("SELECT MSEM_KEY FROM %1.VREL_MAQUETTE_SEMESTRE WHERE MSEM_KEY = ?").arg(db->qualifierFor("vrelarite")), {propre}).isEmpty());
}

TEST_F(F2_RecupererTest, RefusalsWriteNothing)
{
    auto [f, r] = ouvrir();
    choisirMaster(r);
    // No source unit chosen.
    alerts.expect("IMPOSSIBLE...", "Il faut choisir un PARCOURS source !");
    r->oconstBAjouter()->click();

    ui::Browser* b = r->toUtilArbreBas()->browser();
    b->clickRow(0, 0);
    b->clickRow(0, 1);
    // No target track.
    f->oconstTParcours()->setCurrentIndex(-1);
    alerts.expect("IMPOSSIBLE...", "Il faut choisir un PARCOURS cible !");
    r->oconstBAjouter()->click();

    // Source semester 4 against the tab's semester 3.
    f->oconstTParcours()->setCurrentIndex(0);
    r->oconstTSemestre()->selectCellAtRow(0, 1);
    r->semestreWillChange(r->oconstTSemestre());
    EXPECT_EQ(r->champ("oconstTTitre")->text(), "Semestre 4");
    alerts.expect("IMPOSSIBLE...", "Il faut choisir les memes SEMESTRES !");
    r->oconstBAjouter()->click();
    EXPECT_EQ(alerts.pending(), 0);
    EXPECT_TRUE(unitesDe(cible).isEmpty());
}

TEST_F(F2_RecupererTest, TheCopyNeedsTheRightOnTheDiplomaYearAndAFreeApplication)
{
    auto [f, r] = ouvrir();
    choisirSourceEtCible(f, r);
    // Held by another window: no question, no copy, and the user learns why.
    app->setTVEnabled(false);
    alerts.expect("IMPOSSIBLE...", QString::fromUtf8("Une autre fenêtre occupe l'application : fermez-la avant de récupérer un semestre."));
    r->oconstBAjouter()->click();
    alerts.verify();
    app->setTVEnabled(true);
    // The right on the chosen diploma year taken away while the panel is open: said plainly.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N'");
    app->superEditingContext()->invalidateAll();
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    r->oconstBAjouter()->click();
    EXPECT_TRUE(unitesDe(cible).isEmpty());
    EXPECT_EQ(alerts.pending(), 0);
}

TEST_F(F2_RecupererTest, AnotherDiplomaTypeRebuildsTheTreeOnce)
{
    auto [f, r] = ouvrir();
    EXPECT_GT(r->toUtilArbreHaut()->browser()->numberOfRowsInColumn(0), 0);
    r->diplomeType()->selectCellAtRow(0, 1);
    r->dipTypeWillChange(r->diplomeType());
    EXPECT_EQ(r->fdipType, 1);
    EXPECT_EQ(r->toUtilArbreHaut()->arbreType(), "N");
    r->toUtilArbreHaut()->browser()->clickRow(0, 0);
    const int colonne = r->toUtilArbreHaut()->selectedArbreColumn();
    r->dipTypeWillChange(r->diplomeType()); // the same type: the tree keeps its choice
    EXPECT_EQ(r->toUtilArbreHaut()->selectedArbreColumn(), colonne);
}

} // namespace
