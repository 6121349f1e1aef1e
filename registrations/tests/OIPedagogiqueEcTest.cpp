// The element grids: the elements of a track's semester of the window's kind, the unit choice and
// the option, the students outside the track refused while the option asks for the track, and the
// default exemption code sent with a registration only.
#include "GrillesApp.h"

#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using ui::AlertAnswer;

class OIPedagogiqueEcTest : public GrillesApp {
public:
    OIPedagogiqueEcChoix* choix()
    {
        app->loadOutils(202);
        return grille<OIPedagogiqueEcChoix>("OIPedagogiqueEcChoix");
    }
    QStringList entetes(OIPedagogiqueGrille* g)
    {
        QStringList out;
        for (int j = 0; j < g->colonneMatrix()->numberOfColumns(); ++j)
            out << g->colonneMatrix()->cellAt(0, j).text().section('\n', 0, 0);
        return out;
    }
    QStringList unites(OIPedagogiqueEc* g)
    {
        QStringList out;
        for (int i = 0; i < g->oconstTUe()->count(); ++i)
            out << g->oconstTUe()->itemText(i).section(" ---> ", 0, 0);
        return out;
    }
};

TEST_F(OIPedagogiqueEcTest, ColumnsAreTheTrackElementsOfTheWindowsKindByUnitAndOrder)
{
    demarrer();
    // Two more groups in U2, at orders 2 and 3.
    const qlonglong u2 = db->rows("SELECT MUE_KEY FROM VREL_MAQUETTE_REPARTITION_UE WHERE MRUE_KEY = ?", {m.mrueU2})[0][0].toLongLong();
    for (int ordre : {2, 3}) {
        const auto mec = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", QStringLiteral("E%1").arg(ordre + 5)}, {"mecLibelle", "Element"}});
        db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", u2}, {"mecKey", mec}, {"fannKey", 2025}, {"mrecOrdre", ordre}, {"mtecCode", "OPT"}});
    }
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", boris}, {"mrsemKey", m.mrsemA1}, {"fannKey", 2025}});
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", boris}, {"mrecKey", m.mrecE3}, {"fannKey", 2025}, {"imrecSemestre", 1}});
    // Stored with the other parity: not shown.
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", anne}, {"mrecKey", m.mrecE2}, {"fannKey", 2025}, {"imrecSemestre", 0}});
    OIPedagogiqueEcChoix* g = choix();
    ASSERT_TRUE(g->oconstPanel()->isVisible());
    ASSERT_EQ(g->oconstTParcours()->count(), 2);
    EXPECT_EQ(g->oconstTParcours()->currentText(), QStringLiteral("PA ---> Parcours A ---> %1").arg(m.mrsemA1));
    // U1 holds two chosen elements and is listed once.
    EXPECT_EQ(unites(g), QStringList({"U1", "U2"}));
    EXPECT_EQ(entetes(g), QStringList({"E2", "E3", "E4", "E7", "E8"}));
    EXPECT_EQ(g->colonneMatrix()->cellAt(0, 0).text(), "E2\nElement E2\n(C2 - U1)");
    // E2 and E3 share unit and order, and a colour; the fourth group is black again.
    QList<QColor> couleurs;
    for (int j = 0; j < 5; ++j)
        couleurs << g->colonneMatrix()->cellAt(0, j).textColor();
    EXPECT_EQ(couleurs, QList<QColor>({Qt::black, Qt::black, Qt::blue, Qt::red, Qt::black}));
    EXPECT_EQ(g->comptageMatrix()->cellAt(0, 3).textColor(), QColor(Qt::red));
    EXPECT_EQ(g->etat(1, 1), 1);
    EXPECT_EQ(g->etat(0, 0), 0);
    EXPECT_EQ(g->compteur(0), 0);
    EXPECT_EQ(g->compteur(1), 1);
    // Only Boris is registered to the track.
    EXPECT_EQ(g->ligneMatrix()->cellAt(0, 0).textColor(), QColor(Qt::red));
    EXPECT_EQ(g->ligneMatrix()->cellAt(1, 0).textColor(), QColor(Qt::black));

    // The elements of one unit.
    g->oconstTChoix()->cellAtRow(0, 1)->click();
    EXPECT_EQ(entetes(g), QStringList({"E2", "E3"}));
    g->oconstTUe()->setCurrentIndex(1);
    EXPECT_EQ(entetes(g), QStringList({"E4", "E7", "E8"}));
    // Track B has no chosen element: no column, and the grid does not open, saying why.
    g->oconstTParcours()->setCurrentIndex(1);
    EXPECT_TRUE(unites(g).isEmpty());
    EXPECT_EQ(g->colonneEOD().displayedObjects().size(), 0);
    alerts.expect("IMPOSSIBLE...", QString::fromUtf8("Le parcours Parcours B n'a aucun E.C. à choix au semestre 1 : la grille n'a aucune colonne."));
    g->ouvrirButton()->click();
    alerts.verify();
    EXPECT_FALSE(g->choixMatrix()->isEnabled());
    EXPECT_TRUE(g->ouvrirButton()->isEnabled());

    // The other elements' window: E1 in track A.
    app->loadOutils(203);
    auto* autres = grille<OIPedagogiqueEcAutres>("OIPedagogiqueEcAutres");
    EXPECT_FALSE(autres->oconstPanel()->isVisible()); // the first window holds the application
    g->oconstPanel()->close();
    app->loadOutils(203);
    ASSERT_TRUE(autres->oconstPanel()->isVisible());
    EXPECT_EQ(autres->oconstTOption(), nullptr);
    EXPECT_EQ(entetes(autres), QStringList({"E1"}));
}

TEST_F(OIPedagogiqueEcTest, AGridWithoutColumnsSaysWhyItDoesNotOpen)
{
    demarrer();
    // The second semester's only track goes: no track, no column.
    db->exec("DELETE FROM VREL_MAQUETTE_REPARTITION_SEM WHERE MRSEM_KEY = ?", {m.mrsemA2});
    app->loadOutils(203);
    auto* g = grille<OIPedagogiqueEcAutres>("OIPedagogiqueEcAutres");
    ASSERT_EQ(entetes(g), QStringList({"E1"}));
    g->oconstTSemestre()->cellAtRow(0, 1)->click();
    ASSERT_EQ(g->oconstTParcours()->count(), 0);
    alerts.expect("IMPOSSIBLE...", QString::fromUtf8("Aucun parcours valide au semestre 2 : la grille n'a aucune colonne."));
    g->ouvrirButton()->click();
    alerts.verify();
    EXPECT_FALSE(g->choixMatrix()->isEnabled());

    g->oconstTSemestre()->cellAtRow(0, 0)->click();
    EXPECT_EQ(entetes(g), QStringList({"E1"}));
    g->ouvrirButton()->click();
    EXPECT_TRUE(g->choixMatrix()->isEnabled()) << "a grid with columns opens without a word";
    EXPECT_TRUE(audits->isEmpty());
}

TEST_F(OIPedagogiqueEcTest, AStudentOutsideTheTrackIsRefusedWhileTheOptionAsksForIt)
{
    demarrer();
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", anne}, {"mrecKey", m.mrecE2}, {"fannKey", 2025}, {"imrecSemestre", 1}});
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", denis}, {"mrsemKey", m.mrsemA1}, {"fannKey", 2025}});
    OIPedagogiqueEcChoix* g = choix();
    g->ouvrirButton()->click();
    ASSERT_TRUE(g->choixMatrix()->isEnabled());
    for (int j : {0, 1}) {
        alerts.expect("Attention...", "Cet Etudiant n'est pas inscrit dans ce PARCOURS");
        g->cliquer(0, j);
    }
    EXPECT_EQ(g->etat(0, 0), 1);
    EXPECT_EQ(g->etat(0, 1), 0);
    EXPECT_EQ(g->compteur(0), 1);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC"), 1);
    EXPECT_TRUE(audits->isEmpty());

    // Denis is of the track: his click registers him, with the code of a registration of type 9.
    g->cliquer(3, 2);
    EXPECT_EQ(g->etat(3, 2), 1);
    EXPECT_EQ(compter("SELECT IMREC_DISPENSE FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?", {denis, m.mrecE4}), 9);
    EXPECT_EQ(vus(), QStringList{QStringLiteral("AJOUTER VREL_INSCRIPTION_EC %1-%2").arg(denis).arg(m.mrecE4)});
    alerts.verify();
}

TEST_F(OIPedagogiqueEcTest, TheDefaultExemptionGoesWithARegistrationOnly)
{
    demarrer();
    // What the procedure receives.
    database::ProcedureRegistry registre = orvanel::standardProcedures();
    QList<QVariantMap> appels;
    registre.add("pLmdInsIecSpecial", [&appels, f = *orvanel::standardProcedures().find("pLmdInsIecSpecial")](database::ProcedureContext& c) {
        appels << QVariantMap{{"etat", c.argument("etat")}, {"donnee", !c.isEmpty("imrecdispense")}, {"dispense", c.argument("imrecdispense")}};
        f(c);
    });
    app->superDataBus()->initDataBusWithModel(db.get(), &registre, app->superDataBus()->dataBusEditingContext());
    // All four in the other track: registered to a semester, outside this one.
    for (qlonglong e : {anne, boris, carla, denis})
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", e}, {"mrsemKey", m.mrsemB1}, {"fannKey", 2025}});

    OIPedagogiqueEcChoix* g = choix();
    g->ouvrirButton()->click();
    EXPECT_TRUE(g->oconstTOption()->isEnabled());
    g->oconstTOption()->cellAtRow(0, 1)->click();
    ASSERT_EQ(g->myOption, 1);
    EXPECT_EQ(g->ligneMatrix()->cellAt(0, 0).textColor(), QColor(Qt::black));

    // Anne ordinary, Boris of type 9 deceased, Carla resigned, Denis of type 9.
    const QList<int> attendus{0, 8, 3, 9};
    for (int i = 0; i < 4; ++i)
        g->cliquer(i, 2);
    EXPECT_EQ(g->compteur(2), 4);
    const auto lignes = db->rows("SELECT e.ADR_NOM, i.IMREC_DISPENSE FROM VREL_INSCRIPTION_EC i JOIN VREL_INSCRIPTION_ETUDIANT e ON "
                                 "e.IDIPL_NUMERO = i.IDIPL_NUMERO WHERE i.MREC_KEY = ? ORDER BY e.ADR_NOM",
                                 {m.mrecE4});
    ASSERT_EQ(lignes.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lignes[i][1].toInt(), attendus[i]) << lignes[i][0].toString().toStdString();

    g->cliquer(1, 2);
    EXPECT_EQ(g->etat(1, 2), 0);
    EXPECT_EQ(g->compteur(2), 3);
    ASSERT_EQ(appels.size(), 5);
    EXPECT_EQ(appels[1]["dispense"].toInt(), 8);
    EXPECT_EQ(appels[4]["etat"].toInt(), 0);
    EXPECT_FALSE(appels[4]["donnee"].toBool());
    EXPECT_EQ(audits->size(), 5);
    EXPECT_EQ(audits->last()["Enregistrement"].toString(), QStringLiteral("%1-%2").arg(boris).arg(m.mrecE4));
    EXPECT_EQ(audits->last()["Operation"].toString(), "SUPPRIMER");

    // Closing brings the option back to the track's students, in red again.
    g->fermerButton()->click();
    EXPECT_EQ(g->myOption, 0);
    EXPECT_FALSE(g->oconstTOption()->isEnabled());
    EXPECT_EQ(g->ligneMatrix()->cellAt(0, 0).textColor(), QColor(Qt::red));
    EXPECT_EQ(g->etat(0, 2), 1);
}

// Two users' grids: once another user has changed a student since this grid read him, his cell is
// refused in words and writes nothing; the grid then shows what is stored and saves on from it.
TEST_F(OIPedagogiqueEcTest, ACellOfAStudentAnotherUserChangedSinceTheGridReadHimIsRefused)
{
    demarrer();
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", denis}, {"mrsemKey", m.mrsemA1}, {"fannKey", 2025}});
    OIPedagogiqueEcChoix* g = choix();
    g->ouvrirButton()->click();
    ASSERT_EQ(g->etat(3, 2), 0);
    // The other user registers Denis to E4 from his own grid.
    database::ProcedureRunner autre(*db, orvanel::standardProcedures());
    const auto r = autre.call("pLmdInsIec", testing_support::avecVersions(*db, "pLmdInsIec",
                                                                          {{"idiplnumero", denis}, {"mruekey", m.mrueU2}, {"mreckey", m.mrecE4},
                                                                           {"msemordre", 1}, {"imrecdispense", 9}, {"fannkey", 2025}, {"etat", 1}}));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_DISPENSE = 4 WHERE IDIPL_NUMERO = ?", {denis});

    const auto e = db->rows("SELECT ADR_NOM, ADR_PRENOM, ETUD_NUMERO FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {denis}).value(0);
    alerts.expect("ERREUR...", QStringLiteral("Les inscriptions de %1 %2 (%3) ont été modifiées par un autre utilisateur depuis leur chargement : "
                                              "rien n'est enregistré. Rechargez puis enregistrez de nouveau.")
                                   .arg(e.value(0).toString(), e.value(1).toString(), e.value(2).toString()));
    g->cliquer(3, 2);
    alerts.verify();
    EXPECT_EQ(compter("SELECT IMREC_DISPENSE FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?", {denis, m.mrecE4}), 4)
        << "the other user's registration stays";
    EXPECT_TRUE(audits->isEmpty());
    // The grid shows him registered, as stored; his next click unregisters him.
    EXPECT_EQ(g->etat(3, 2), 1);
    EXPECT_EQ(g->compteur(2), 1);
    g->cliquer(3, 2);
    EXPECT_EQ(g->etat(3, 2), 0);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {denis}), 0);
    // And registers him again from the versions its own save left.
    g->cliquer(3, 2);
    EXPECT_EQ(g->etat(3, 2), 1);
    EXPECT_EQ(vus().size(), 2);
}

} // namespace
