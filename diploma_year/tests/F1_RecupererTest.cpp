// Take-over from a substitution diploma: the computing licence's first level is the source of the
// small faculty's link to the mathematics licence's first level.
#include "ui_F1_Recuperer.h"
#include "ui_Fiche1.h"
#include "EtudiantsFixture.h"

#include "F1_Recuperer.h"

#include <QDialog>
#include <QPushButton>

namespace {

using ui::AlertAnswer;

// Drives the take-over panel through the tab's own accessors and reads the outcome from the
// displayed list, the alerts and the database. The registrations are inserted before start(), and
// choisirLicenceInfo then sets the diploma and level that receive the students.
class F1_RecupererTest : public EtudiantsFixture {
public:
    F1_Recuperer& panneau() { return *fiche().toRecuperer(); }
    Ui::F1_Recuperer& u() { return *panneau().ui(); }

    // Names come in display order, so a position in this list is also the table row that
    // choisirLigne selects.
    QStringList listes()
    {
        QStringList out;
        for (const auto& r : panneau().rechercheEOD().displayedObjects())
            out << r->valueForKey("adrNom").toString();
        return out;
    }
    void choisirLigne(const QString& nom)
    {
        const int row = int(listes().indexOf(nom));
        // A missing name gives -1. The assertion then leaves this helper only and the calling test
        // goes on with no new selection.
        ASSERT_GE(row, 0) << nom.toStdString();
        u().rechercheTBV->selectRow(row, false);
    }
    QVariantList inscription(qlonglong idipl)
    {
        // Tests read the columns by position: 0 the key, 1 the year followed, 2 the abbreviation.
        // An unknown registration gives an empty list, whose value(0) converts to 0.
        return db->rows("SELECT FSPN_KEY, IDIPL_ANNEE_SUIVIE, FDIP_ABREVIATION, FGRA_CODE FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {idipl}).value(0);
    }
};

TEST_F(F1_RecupererTest, TheStudentsOfBothTargetsAreTakenOverAfterYes)
{
    const qlonglong info = faculty.speLicenceInfo, math = faculty.speLicenceMath, master = faculty.speMasterInfo;
    // A second link from the computing licence's first level, to the master's first level.
    db->insertRow("VrelMaquetteSubstitution", {{"fannKey", 2025}, {"fspnKeyFrom", info}, {"fhabNiveauFrom", 1},
                                               {"mrsemKeyFrom", 0}, {"fspnKeyTo", master}, {"fhabNiveauTo", 1}, {"mrsemKeyTo", 0}});
    inscrire("DUPONT", "Jean", info, 1);
    const qlonglong bernard = inscrire("BERNARD", "Paul", math, 1);
    // The audit line expected below carries this number, not the registration key that inscrire
    // returned.
    const qlonglong bernardNumero = etudiant;
    inscrire("CLEMENT", "Zoe", master, 1, "D");
    inscrire("LOIN", "X", math, 2);              // the target's other level
    inscrire("AVANT", "X", math, 1, {}, 2024);   // another year
    start();
    choisirLicenceInfo(1);
    fiche().ui()->f1Recuperer->click();
    ASSERT_TRUE(panneau().recPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    // BERNARD comes through the mathematics link and CLEMENT through the master's. DUPONT is
    // already in the computing licence, LOIN is at level 2 and AVANT belongs to 2024.
    EXPECT_EQ(listes(), (QStringList{"BERNARD", "CLEMENT"}));
    EXPECT_TRUE(u().etudNom->text().isEmpty());

    alerts.expect("PROBLEME...", "Il faut sélectionner un Etudiant !");
    u().recValider->click();

    choisirLigne("BERNARD");
    EXPECT_EQ(u().etudNom->text(), "BERNARD");
    EXPECT_EQ(u().etudNiveau->text(), "1");
    // The Default answer declines: the registration keeps its key, the panel stays open and no
    // audit line is written.
    alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT inscrire BERNARD Paul en L 1 - LINF Informatique generale ?", AlertAnswer::Default);
    u().recValider->click();
    EXPECT_EQ(inscription(bernard).value(0).toLongLong(), math);
    EXPECT_TRUE(panneau().recPanel()->isVisible());
    EXPECT_TRUE(audits().isEmpty());

    // Observation starts after the declined attempt, so what it collects comes from the confirmed
    // take-over.
    auto& annonces = observe("bySuperviseurToFiche1");
    alerts.expect("CONFIRMATION", {}, AlertAnswer::Alternate);
    u().recValider->click();
    const QVariantList apres = inscription(bernard);
    EXPECT_EQ(apres.value(0).toLongLong(), info);
    EXPECT_EQ(apres.value(1).toInt(), 1);
    EXPECT_EQ(apres.value(2).toString(), "LINF");
    EXPECT_EQ(audits(), (QList<QStringList>{{"MODIFIER", "VREL_INSCRIPTION_ETUDIANT", QString::number(bernardNumero)}}));
    EXPECT_FALSE(annonces.isEmpty());
    EXPECT_EQ(noms(fiche().etudiantsReference()), (QStringList{"BERNARD", "DUPONT"})) << "the tab lists him now";
    EXPECT_FALSE(panneau().recPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());

    // The list is fetched again at each opening.
    fiche().ui()->f1Recuperer->click();
    // BERNARD now belongs to the computing licence itself, so only the master's student is left to
    // take.
    EXPECT_EQ(listes(), (QStringList{"CLEMENT"}));
    panneau().recPanel()->close();
    EXPECT_EQ(alerts.pending(), 0);
}

// Goes through three refusals in turn: no link, a link with nobody behind it, then a missing
// right.
TEST_F(F1_RecupererTest, NothingToTakeOverOrNoRightShowsNoPanelAndSaysWhy)
{
    const qlonglong info = faculty.speLicenceInfo;
    inscrire("DUPONT", "Jean", info, 2);
    start();
    // The second level is the source of no link.
    choisirLicenceInfo(2);
    alerts.expect("IMPOSSIBLE...", QString::fromUtf8("Aucune substitution ne part de ce diplôme : il n'y a pas d'étudiant à récupérer."));
    panneau().afficher();
    // Both refusals carry the same title, so each is verified before the next one is queued.
    alerts.verify();
    EXPECT_FALSE(panneau().recPanel()->isVisible());
    // The first level is, but nobody is registered in its target.
    choisirLicenceInfo(1);
    alerts.expect("IMPOSSIBLE...", QString::fromUtf8("Aucun étudiant de l'année n'est inscrit dans les diplômes qui remplacent celui-ci : "
                                                     "il n'y a pas d'étudiant à récupérer."));
    panneau().afficher();
    alerts.verify();
    EXPECT_FALSE(panneau().recPanel()->isVisible());
    // A refused opening must leave the application free, unlike an open panel, which holds it.
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_TRUE(audits().isEmpty());

    // With BERNARD in the target there is now someone to take over, so the withdrawn right is the
    // one reason left to refuse.
    inscrire("BERNARD", "Paul", faculty.speLicenceMath, 1);
    db->exec("update VREL_DROIT_DIPLOME set DDIP_IPEDAGOGIQUES = 'N'");
    // The right was changed by SQL behind the running program, so a new one is started on the
    // changed rows.
    app.reset();
    start();
    choisirLicenceInfo(1);
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    panneau().afficher();
    EXPECT_FALSE(panneau().recPanel()->isVisible());
    EXPECT_EQ(alerts.pending(), 0);
}

// The right is present when the panel opens and gone when the choice is validated; the second
// check must stop the write by itself.
TEST_F(F1_RecupererTest, TheTakeOverChecksTheRightWhenItRuns)
{
    const qlonglong bernard = inscrire("BERNARD", "Paul", faculty.speLicenceMath, 1);
    start();
    choisirLicenceInfo(1);
    fiche().ui()->f1Recuperer->click();
    choisirLigne("BERNARD");
    // The right is withdrawn while the panel is open.
    orm::recordFromVariant(app->diplomeReference()->valueForKey("toVrelDroitDiplome"))->takeValueForKey("N", "ddipIpedagogiques");
    // No confirmation is queued: the right is refused before the question is asked.
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    u().recValider->click();
    EXPECT_EQ(inscription(bernard).value(0).toLongLong(), faculty.speLicenceMath);
    EXPECT_EQ(alerts.pending(), 0);
}

} // namespace
