// The track grid: students by track placement of a semester, a click that registers or
// unregisters and is undone when refused, the bulk registrations all or none after a question,
// the duplication to the next semester allowed by the semester's parity only.
#include "GrillesApp.h"

#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

namespace {

using ui::AlertAnswer;

class OIPedagogiqueParcoursTest : public GrillesApp {};

TEST_F(OIPedagogiqueParcoursTest, ShowsTheStudentsByTrackOfTheSemesterWithTheirCounters)
{
    demarrer();
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", carla}, {"mrsemKey", m.mrsemB1}, {"fannKey", 2025}});
    // Someone not listed by the students tab is neither shown nor counted.
    const qlonglong autre = inscrire("ZULU", "Zoe", faculty.speLicenceInfo, 1, {}, 2024);
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", autre}, {"mrsemKey", m.mrsemB1}, {"fannKey", 2025}});
    OIPedagogiqueParcours* g = parcours();
    ASSERT_TRUE(g->oconstPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_EQ(g->oconstTTitre()->text(), "Semestre 1");
    EXPECT_EQ(g->oconstTSemestre()->cellAtRow(0, 1)->text(), "Semestre 2");

    ASSERT_EQ(g->ligneMatrix()->numberOfRows(), 4);
    EXPECT_EQ(g->ligneMatrix()->cellAt(2, 0).text(), "103 - CHARLIE Carla");
    EXPECT_EQ(g->ligneMatrix()->cellAt(2, 0).tag(), carla);
    ASSERT_EQ(g->colonneMatrix()->numberOfColumns(), 2);
    EXPECT_EQ(g->colonneMatrix()->cellAt(0, 0).text(), QStringLiteral("Parcours A\n(%1 - %2)\n").arg(m.parA).arg(m.mrsemA1));
    EXPECT_EQ(g->colonneMatrix()->cellAt(0, 1).textColor(), QColor(Qt::blue));
    EXPECT_EQ(g->comptageMatrix()->cellAt(0, 1).textColor(), QColor(Qt::blue));
    EXPECT_EQ(g->etat(2, 1), 1);
    EXPECT_EQ(g->compteur(0), 0);
    EXPECT_EQ(g->compteur(1), 1);
    g->oconstPanel()->close();

    // Tracks beyond the third take blue and red in turn: black is the first's only.
    for (const char* code : {"PD", "PE"}) {
        const auto par = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", code}, {"mparLibelle", code}, {"mparValidite", "O"}});
        db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", par}, {"msemKey", m.semB1}, {"fannKey", 2025}});
    }
    app->loadOutils(201);
    ASSERT_EQ(g->colonneMatrix()->numberOfColumns(), 4);
    QList<QColor> couleurs;
    for (int j = 0; j < 4; ++j)
        couleurs << g->colonneMatrix()->cellAt(0, j).textColor();
    EXPECT_EQ(couleurs, QList<QColor>({Qt::black, Qt::blue, Qt::red, Qt::blue}));

    // The other semester: track A only.
    g->oconstTSemestre()->cellAtRow(0, 1)->click();
    EXPECT_EQ(g->oconstTTitre()->text(), "Semestre 2");
    ASSERT_EQ(g->colonneMatrix()->numberOfColumns(), 1);
    EXPECT_EQ(g->colonneMatrix()->cellAt(0, 0).tag(), m.mrsemA2);
    EXPECT_EQ(g->compteur(0), 0);

    // Closed, it may go; open, it stays.
    g->ouvrirButton()->click();
    g->oconstPanel()->close();
    EXPECT_TRUE(g->oconstPanel()->isVisible());
    g->fermerButton()->click();
    g->oconstPanel()->close();
    EXPECT_FALSE(g->oconstPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(OIPedagogiqueParcoursTest, AClickRegistersAnotherUnregistersAndARefusalIsUndone)
{
    demarrer();
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", denis}, {"mrsemKey", m.mrsemB1}, {"fannKey", 2025}});
    OIPedagogiqueParcours* g = parcours();
    // Closed for changes, a click does nothing.
    g->cliquer(0, 0);
    EXPECT_EQ(g->etat(0, 0), 0);
    g->ouvrirButton()->click();
    ASSERT_TRUE(g->choixMatrix()->isEnabled());

    g->cliquer(0, 0);
    EXPECT_EQ(g->etat(0, 0), 1);
    EXPECT_EQ(g->compteur(0), 1);
    EXPECT_TRUE(inscritAuSemestre(anne, m.mrsemA1));
    EXPECT_EQ(g->ligneMatrix()->selectedRow(), 0);
    EXPECT_EQ(g->colonneMatrix()->selectedColumn(), 0);

    g->cliquer(0, 0);
    EXPECT_EQ(g->etat(0, 0), 0);
    EXPECT_EQ(g->compteur(0), 0);
    EXPECT_FALSE(inscritAuSemestre(anne, m.mrsemA1));
    g->cliquer(1, 1);

    // Only the registrations clicked were written: Denis's stays, Boris's is new.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE"), 2);
    EXPECT_TRUE(inscritAuSemestre(denis, m.mrsemB1));
    EXPECT_TRUE(inscritAuSemestre(boris, m.mrsemB1));
    const QString a = QStringLiteral("%1-%2").arg(anne).arg(m.mrsemA1);
    EXPECT_EQ(vus(), QStringList({"AJOUTER VREL_INSCRIPTION_SEMESTRE " + a, "SUPPRIMER VREL_INSCRIPTION_SEMESTRE " + a,
                                  QStringLiteral("AJOUTER VREL_INSCRIPTION_SEMESTRE %1-%2").arg(boris).arg(m.mrsemB1)}));

    // Unregistered by another user since the grid loaded: refused, and the grid loads again.
    db->exec("DELETE FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {denis});
    alerts.expect("ERREUR...", QString::fromUtf8("L'inscription au semestre de DELTA Denis (104) a été retirée par un autre utilisateur depuis son "
                                                 "chargement : rien n'est enregistré. Rechargez puis enregistrez de nouveau."));
    g->cliquer(3, 1);
    EXPECT_EQ(g->etat(3, 1), 0);
    EXPECT_EQ(g->compteur(1), 1);
    EXPECT_EQ(audits->size(), 3);
    alerts.verify();
}

TEST_F(OIPedagogiqueParcoursTest, EveryoneToTheFirstTrackAsksFirstAndWritesAll)
{
    demarrer();
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", boris}, {"mrsemKey", m.mrsemA1}, {"fannKey", 2025}});
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", carla}, {"mrsemKey", m.mrsemB1}, {"fannKey", 2025}});
    OIPedagogiqueParcours* g = parcours();
    g->ouvrirButton()->click();
    const QString question = "Voulez-vous VRAIMENT inscrire tous les etudiants au PARCOURS : Parcours A ?";

    alerts.expect("CONFIRMATION", question, AlertAnswer::Default);
    g->inscrireButton()->click();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE MRSEM_KEY = ?", {m.mrsemA1}), 1);
    EXPECT_EQ(g->compteur(0), 1);
    EXPECT_TRUE(audits->isEmpty());

    alerts.expect("CONFIRMATION", question, AlertAnswer::Alternate);
    g->inscrireButton()->click();
    // Carla too, registered to the other track only; Boris again, counted once.
    for (qlonglong e : {anne, boris, carla, denis})
        EXPECT_TRUE(inscritAuSemestre(e, m.mrsemA1)) << e;
    EXPECT_TRUE(inscritAuSemestre(carla, m.mrsemB1));
    EXPECT_EQ(g->compteur(0), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g->etat(i, 0), 1);
    EXPECT_EQ(audits->size(), 4);
    // Their units came with it.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE MRUE_KEY = ?", {m.mrueU1}), 4);
    alerts.verify();
}

TEST_F(OIPedagogiqueParcoursTest, AStudentRefusedInABulkRegistrationLeavesNothingWrittenAndIsNamed)
{
    demarrer();
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", anne}, {"mrsemKey", m.mrsemA1}, {"fannKey", 2025}});
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", carla}, {"mrsemKey", m.mrsemA1}, {"fannKey", 2025}});
    // Carla's unit registrations are refused by the database.
    db->exec(QStringLiteral("CREATE TRIGGER refus_carla BEFORE INSERT ON VREL_INSCRIPTION_UE WHEN NEW.IDIPL_NUMERO = %1 "
                            "BEGIN SELECT RAISE(ABORT, 'unite refusee'); END")
                 .arg(carla));
    OIPedagogiqueParcours* g = parcours();
    g->ouvrirButton()->click();
    g->selectionnerParcours(0);
    ASSERT_EQ(g->colonneMatrix()->selectedColumn(), 0);

    // The update of a track: Anne passes first, then Carla fails; Anne's units are not left behind.
    alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT mettre a jour le PARCOURS : Parcours A ?", AlertAnswer::Alternate);
    alerts.expect("ERREUR...");
    g->reactualiserButton()->click();
    ASSERT_EQ(alerts.seen().size(), 2);
    EXPECT_TRUE(alerts.seen()[1].message.contains("(Etudiant 103 - CHARLIE Carla)")) << alerts.seen()[1].message.toStdString();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE"), 0);

    // Everyone to the first track: nobody is registered, the grid shows what it showed.
    alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT inscrire tous les etudiants au PARCOURS : Parcours A ?", AlertAnswer::Alternate);
    alerts.expect("ERREUR...");
    g->inscrireButton()->click();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE"), 2);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE"), 0);
    EXPECT_EQ(g->compteur(0), 2);
    EXPECT_EQ(g->etat(1, 0), 0);
    EXPECT_TRUE(audits->isEmpty());
    alerts.verify();
}

// A bulk registration with a student another user changed since the grid read him: nobody is
// registered, he is named, and the grid shows what is stored; then it registers everyone.
TEST_F(OIPedagogiqueParcoursTest, ABulkRegistrationWithAStudentAnotherUserChangedIsRefusedAndShowsWhatIsStored)
{
    demarrer();
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", carla}, {"mrsemKey", m.mrsemB1}, {"fannKey", 2025}});
    OIPedagogiqueParcours* g = parcours();
    g->ouvrirButton()->click();
    // Meanwhile another user registers Denis to track A and changes Carla's semester.
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", denis}, {"mrsemKey", m.mrsemA1}, {"fannKey", 2025}});
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = 3 WHERE IDIPL_NUMERO = ?", {carla});
    const QString question = "Voulez-vous VRAIMENT inscrire tous les etudiants au PARCOURS : Parcours A ?";
    alerts.expect("CONFIRMATION", question, AlertAnswer::Alternate);
    alerts.expect("ERREUR...");
    g->inscrireButton()->click();
    alerts.verify();
    ASSERT_EQ(alerts.seen().size(), 2);
    EXPECT_TRUE(alerts.seen()[1].message.contains("CHARLIE Carla")) << alerts.seen()[1].message.toStdString();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE MRSEM_KEY = ?", {m.mrsemA1}), 1);
    EXPECT_TRUE(audits->isEmpty());
    // Shown as stored: Denis registered by the other user.
    EXPECT_EQ(g->etat(3, 0), 1);
    EXPECT_EQ(g->compteur(0), 1);

    alerts.expect("CONFIRMATION", question, AlertAnswer::Alternate);
    g->inscrireButton()->click();
    alerts.verify();
    for (qlonglong e : {anne, boris, carla, denis})
        EXPECT_TRUE(inscritAuSemestre(e, m.mrsemA1)) << e;
    EXPECT_EQ(g->compteur(0), 4);
}

TEST_F(OIPedagogiqueParcoursTest, UpdatingATrackNeedsAColumnAndPassesOverItsEmptyRows)
{
    demarrer();
    OIPedagogiqueParcours* g = parcours();
    g->ouvrirButton()->click();
    alerts.expect("Impossible ...", "Il faut selectionner un PARCOURS !");
    g->reactualiserButton()->click();
    g->selectionnerParcours(1);
    alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT mettre a jour le PARCOURS : Parcours B ?", AlertAnswer::Alternate);
    g->reactualiserButton()->click();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE"), 0);
    EXPECT_TRUE(audits->isEmpty());
    alerts.verify();
}

// The diploma's semester settings, the cell chosen, and whether duplication is refused.
struct CasDuplication {
    const char* nom;
    QVariant mono, position, semestrialisation;
    int cellule;
    QString titre;
    bool refusee;
};

class DuplicationParParite : public GrillesApp, public ::testing::WithParamInterface<CasDuplication> {};

TEST_P(DuplicationParParite, TheSemesterParityDecidesNotTheCell)
{
    const CasDuplication& c = GetParam();
    demarrer(c.mono, c.position, c.semestrialisation);
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", anne}, {"mrsemKey", m.mrsemA1}, {"fannKey", 2025}});
    OIPedagogiqueParcours* g = parcours();
    if (c.cellule == 1)
        g->oconstTSemestre()->cellAtRow(0, 1)->click();
    EXPECT_EQ(g->oconstTTitre()->text(), c.titre);
    g->ouvrirButton()->click();
    g->selectionnerParcours(0);
    if (c.refusee) {
        alerts.expect("Impossible ...", "Il faut selectionner un Semestre IMPAIR !");
    } else {
        alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT dupliquer le PARCOURS : Parcours A ?", AlertAnswer::Default);
        alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT dupliquer le PARCOURS : Parcours A ?", AlertAnswer::Alternate);
    }
    g->dupliquerButton()->click();
    if (!c.refusee)
        g->dupliquerButton()->click();
    EXPECT_EQ(inscritAuSemestre(anne, m.mrsemA2), !c.refusee);
    EXPECT_EQ(vus(), c.refusee ? QStringList() : QStringList{QStringLiteral("DUPLIQUER VREL_INSCRIPTION_SEMESTRE %1").arg(m.mrsemA1)});
    alerts.verify();
}

INSTANTIATE_TEST_SUITE_P(
    Cas, DuplicationParParite,
    ::testing::Values(CasDuplication{"PairEnPremiereCellule", "O", 2, {}, 0, "Semestre 2", true},
                      CasDuplication{"ImpairEnSecondeCellule", {}, {}, "N", 1, "Semestre 1", false},
                      CasDuplication{"PairEnSecondeCellule", {}, {}, {}, 1, "Semestre 2", true},
                      CasDuplication{"ImpairEnPremiereCellule", {}, {}, {}, 0, "Semestre 1", false}),
    [](const auto& info) { return std::string(info.param.nom); });

} // namespace
