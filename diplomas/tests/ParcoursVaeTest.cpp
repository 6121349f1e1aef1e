// A new user's road to a validation of prior experience, through the windows' own actions: the
// curriculum made in its windows, with the title its first level awards, and two students
// registered to its track; one of them recorded as a candidate by the outside application of the
// validation; then the window of the total validation from the tools menu, the candidate chosen,
// a unit exempted with its mark, then the diploma with its mention and mark; the attestation
// asked, its panel signed and printed, and the PDF read back.
// The main window's form first, for the form generator to see it.
#include "ui_Superviseur.h"
#include "PremiersInscrits.h"

#include "OVaeAttestation.h"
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

    // The first level awards a title, given in the diploma's curriculum window; the diploma year
    // came with the usual mention floors.
    auto* diplomes = dynamic_cast<OMaquetteDiplome*>(gestion("OGestionMaquettes")->fenetre("OMaquetteDiplome"));
    ASSERT_TRUE(diplomes);
    app->toOutils()->load(101);
    ASSERT_NO_FATAL_FAILURE(choisirLeDiplome(diplomes->toUtilArbre()->browser()));
    ASSERT_NO_FATAL_FAILURE(titreDuPremierNiveau(diplomes->onglet(0)));
    diplomes->oconstPanel()->close();
    ASSERT_TRUE(app->isTVEnabled());
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_MENTION WHERE FANN_KEY = ?", {annee}), 4);
    ASSERT_NO_FATAL_FAILURE(rechoisirLePremierNiveau());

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
    alerts.expect("ATTENTION...", "Dispenser l'U.E. de l'etudiant ALPHA Prenom (101) avec le code 13 et la note 15,5 ?");
    w->bouton("iueDPlusButton")->click();
    alerts.verify();
    const auto ue = db.rows("SELECT IMRUE_DISPENSE, IMRUE_SESSION1 FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?", {etudiants[0], mrue});
    ASSERT_EQ(ue.size(), 1);
    EXPECT_EQ(ue[0][0].toInt(), 13);
    EXPECT_DOUBLE_EQ(ue[0][1].toDouble(), 15.5);
    EXPECT_EQ(audits().last(), "DISPENSER VREL_INSCRIPTION_UE");
    EXPECT_EQ(w->iueEOD.selectedObject()->valueForKey("imrueDispense").toInt(), 13);

    // The diploma itself, in total validation: code 13, the mention "AB" among the year's
    // floors, and 13,5.
    QComboBox* mentions = w->combo("mentionEtuCB");
    ASSERT_EQ(mentions->count(), 4);
    EXPECT_EQ(mentions->itemText(1), "AB ---> Assez Bien ---> 12.00 ---> 2");
    ASSERT_TRUE(mentions->isEnabled());
    ControlHelpers::selectionnerValeur("13", w->combo("dispenseEtuCB"));
    ControlHelpers::selectionnerValeur("AB", mentions);
    w->champ("ietuTNote")->setText("13,5");
    alerts.expect("ATTENTION...", "Dispenser le Diplome de l'etudiant ALPHA Prenom (101) avec le code 13 et la note 13,5 ?");
    w->bouton("ietuDPlusButton")->click();
    alerts.verify();
    const auto diplome = db.rows("SELECT IETUD_DISPENSE, IETUD_MENTION1, IETUD_MOYENNE1 FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {etudiants[0]});
    ASSERT_EQ(diplome.size(), 1);
    EXPECT_EQ(diplome[0][0].toInt(), 13);
    EXPECT_EQ(diplome[0][1].toInt(), 2);
    EXPECT_DOUBLE_EQ(diplome[0][2].toDouble(), 13.5);
    EXPECT_EQ(audits().last(), "DISPENSER VREL_INSCRIPTION_ETUDIANT");
    // The registration shown again with its mention.
    ASSERT_TRUE(w->orepartEOD.selectedObject());
    EXPECT_EQ(ControlHelpers::recupererValeur(0, mentions), "AB");
    EXPECT_EQ(w->champ("ietuTNote")->text(), "13,50");

    // The attestation: the panel is told the candidate and the keys, and opens for a level that
    // awards a title.
    auto* attestation = qobject_cast<OVaeAttestation*>(vae->fenetre("OVaeAttestation"));
    ASSERT_TRUE(attestation);
    EXPECT_FALSE(attestation->panel()->isVisible());
    QList<QVariantMap> recus;
    foundation::NotificationCenter::defaultCenter().addObserver(this, OVaeDescriptif::NotificationAttestation, nullptr,
                                                               [&recus](const auto& n) { recus << n.userInfo; });
    w->bouton("attestationButton")->click();
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    ASSERT_EQ(recus.size(), 1);
    const QVariantMap& n = recus[0];
    const QString jury = QDate(annee + 1, 7, 3).toString("dd/MM/yyyy");
    EXPECT_EQ(n.value("etudNumero").toInt(), 101);
    EXPECT_EQ(n.value("adrNom").toString(), "ALPHA");
    EXPECT_EQ(n.value("adrPrenom").toString(), "Prenom");
    EXPECT_EQ(n.value("idiplNumero").toLongLong(), etudiants[0]);
    EXPECT_EQ(n.value("dateJury").toString(), jury);
    EXPECT_EQ(n.value("myYear").toInt(), annee);
    EXPECT_EQ(n.value("myLevel").toInt(), 1);
    EXPECT_EQ(n.value("mySemestre").toInt(), 1);
    EXPECT_EQ(n.value("myKey").toLongLong(), db.rows("SELECT FSPN_KEY FROM VREL_FORMATION_SPECIALISATION").value(0).value(0).toLongLong());
    EXPECT_EQ(n.value("myMrsemKey").toLongLong(),
              db.rows("SELECT MRSEM_KEY FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {etudiants[0]}).value(0).value(0).toLongLong());
    EXPECT_EQ(n.value("myCode").toString(), "LINF");
    EXPECT_TRUE(n.contains("estSemestriel"));
    EXPECT_EQ(n.size(), 12);
    ASSERT_TRUE(attestation->panel()->isVisible());
    EXPECT_EQ(attestation->etudNumeroField()->text(), "101");
    EXPECT_EQ(attestation->adrNomField()->text(), "ALPHA");
    EXPECT_EQ(attestation->adrPrenomField()->text(), "Prenom");
    EXPECT_EQ(attestation->dateJuryField()->text(), jury);

    // Signed and printed: the panel goes, the document opens.
    ASSERT_TRUE(attestation->responsabiliteField()->isEnabled());
    attestation->responsabiliteField()->setText("Pour le President et par delegation");
    attestation->responsableField()->setText("Jean Durand");
    ui::RecordingWorkspace bureau;
    attestation->imprimerButton()->click();
    alerts.verify();
    EXPECT_FALSE(attestation->panel()->isVisible());
    ASSERT_EQ(bureau.opened().size(), 1);
    ASSERT_EQ(attestation->attestationEOD().displayedObjects().size(), 1);
    EXPECT_EQ(attestation->attestationEOD().displayedObjects().first()->valueForKey("mentLibelleBis").toString(), "   ( >= 12.00 et < 14.00 )");
    EXPECT_EQ(attestation->construireDiplome(), "Premiere annee de Licence  Informatique");
    if (const QString page = textePdf(bureau.opened().first()); !page.isEmpty()) {
        EXPECT_TRUE(page.contains("ALPHA")) << page.toStdString();
        EXPECT_TRUE(contientLesMots(page, "Premiere annee de Licence Informatique"));
        EXPECT_TRUE(contientLesMots(page, "AB ( >= 12.00 et < 14.00 )"));
        EXPECT_TRUE(page.contains(jury));
        EXPECT_TRUE(contientLesMots(page, "Pour le President et par delegation"));
        EXPECT_TRUE(contientLesMots(page, "Jean Durand"));
        EXPECT_FALSE(page.contains("BRAVO"));
    }

    w->panel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

} // namespace
