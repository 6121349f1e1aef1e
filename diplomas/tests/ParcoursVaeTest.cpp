// A new user's road to a validation of prior experience, through the windows' own actions: the
// curriculum made in its windows and two students registered to its track; one of them recorded
// as a candidate by the outside application of the validation; then the window of the total
// validation from the tools menu, the candidate chosen, a unit exempted with its mark, and the
// attestation asked: the walk stops at the notification the attestation panel receives.
// The main window's form first, for the form generator to see it.
#include "ui_Superviseur.h"
#include "PremiersInscrits.h"

#include "OVaeDescriptif.h"
#include "foundation/NotificationCenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ParcoursVae : public PremiersInscrits {};

TEST_F(ParcoursVae, DeLaBaseNeuveALAttestationDeVae)
{
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(etudiantsAdministratifs());
    ASSERT_NO_FATAL_FAILURE(auParcoursDuPremierSemestre());
    ASSERT_GT(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ?", {etudiants[0]}), 0);

    // What the outside applications know of ALPHA: his individual in the civil file, and his
    // candidacy to a total validation, judged on 3 July.
    database::Database& db = *app->superAdaptor();
    const qlonglong individu = db.insertRow("PalstIndividu", {{"nomPatronymique", "ALPHA"}, {"nomUsuel", "ALPHA"}, {"prenom", "Prenom"}}).toLongLong();
    db.exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET NO_INDIVIDU = ? WHERE IDIPL_NUMERO = ?", {individu, etudiants[0]});
    db.exec("INSERT INTO VREL_VAE_CANDIDAT (NO_INDIVIDU, FANN_KEY, VAE_TOTALE, VAE_RESULTAT, VAE_JURY, VAE_ABANDON) VALUES (?, ?, 'O', ?, ?, 'N')",
            {individu, annee, "Validation totale", QDate(annee + 1, 7, 3).toString("yyyy-MM-dd")});

    OGestionModule* vae = gestion("OGestionVae");
    ASSERT_TRUE(vae->connaitTag(801));
    auto* w = qobject_cast<OVaeDescriptif*>(vae->fenetre("OVaeDescriptif"));
    ASSERT_TRUE(w);
    app->loadOutils(801);
    ASSERT_TRUE(w->panel()->isVisible());
    EXPECT_EQ(w->panel()->windowTitle(), "Gestion des V.A.E. : TOTALES");
    EXPECT_FALSE(app->isTVEnabled());
    ASSERT_EQ(w->oconstEOD.count(), 1);
    w->table("oconstTBV")->selectRow(0, false);
    ASSERT_EQ(w->orepartEOD.count(), 1);
    w->table("orepartTBV")->selectRow(0, false);
    EXPECT_EQ(w->etiquette("orepartTTitre")->text(), "Semestre 1");
    ASSERT_GT(w->iueEOD.count(), 0);

    // The first unit exempted with code 13 and 15,5.
    w->table("iueTBV")->selectRow(0, false);
    const qlonglong mrue = w->iueEOD.selectedObject()->valueForKey("mrueKey").toLongLong();
    ControlHelpers::selectionnerValeur("13", w->combo("dispenseUeCB"));
    w->champ("iueTNote")->setText("15,5");
    alerts.expect("ATTENTION...", "Dispenser l'U.E. de l'etudiant ALPHA Prenom (101) avec le code 13 ?");
    w->bouton("iueDPlusButton")->click();
    alerts.verify();
    const auto ue = db.rows("SELECT IMRUE_DISPENSE, IMRUE_SESSION1 FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?", {etudiants[0], mrue});
    ASSERT_EQ(ue.size(), 1);
    EXPECT_EQ(ue[0][0].toInt(), 13);
    EXPECT_DOUBLE_EQ(ue[0][1].toDouble(), 15.5);
    EXPECT_EQ(audits().last(), "DISPENSER VREL_INSCRIPTION_UE");
    EXPECT_EQ(w->iueEOD.selectedObject()->valueForKey("imrueDispense").toInt(), 13);

    // The attestation: the panel is told the candidate and the keys.
    QList<QVariantMap> recus;
    foundation::NotificationCenter::defaultCenter().addObserver(this, OVaeDescriptif::NotificationAttestation, nullptr,
                                                               [&recus](const auto& n) { recus << n.userInfo; });
    w->bouton("attestationButton")->click();
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    ASSERT_EQ(recus.size(), 1);
    const QVariantMap& n = recus[0];
    EXPECT_EQ(n.value("etudNumero").toInt(), 101);
    EXPECT_EQ(n.value("adrNom").toString(), "ALPHA");
    EXPECT_EQ(n.value("adrPrenom").toString(), "Prenom");
    EXPECT_EQ(n.value("idiplNumero").toLongLong(), etudiants[0]);
    EXPECT_EQ(n.value("dateJury").toString(), QDate(annee + 1, 7, 3).toString("dd/MM/yyyy"));
    EXPECT_EQ(n.value("myYear").toInt(), annee);
    EXPECT_EQ(n.value("myLevel").toInt(), 1);
    EXPECT_EQ(n.value("mySemestre").toInt(), 1);
    EXPECT_EQ(n.value("myKey").toLongLong(), db.rows("SELECT FSPN_KEY FROM VREL_FORMATION_SPECIALISATION").value(0).value(0).toLongLong());
    EXPECT_EQ(n.value("myMrsemKey").toLongLong(),
              db.rows("SELECT MRSEM_KEY FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {etudiants[0]}).value(0).value(0).toLongLong());
    EXPECT_EQ(n.value("myCode").toString(), db.rows("SELECT FDIP_CODE FROM VREL_FORMATION_DIPLOME").value(0).value(0).toString());
    EXPECT_TRUE(n.contains("estSemestriel"));
    EXPECT_EQ(n.size(), 12);

    w->panel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

} // namespace
