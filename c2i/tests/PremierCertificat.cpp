// The forms first, for the form generator to see them.
#include "ui_OC2ICConstantes.h"
#include "ui_OC2ICDescriptif.h"
#include "ui_OC2ICInscNotes.h"
#include "ui_OC2IINPartie.h"
#include "ui_Superviseur.h"
#include "PremierCertificat.h"

#include "OC2ICConstantes.h"
#include "OC2ICDescriptif.h"
#include "OC2ICInscNotes.h"
#include "OC2IINPartie.h"
#include "OC2IINPartieFinale.h"
#include "UtilMaquette.h"
#include "foundation/Value.h"

#include <QCheckBox>
#include <QPushButton>

// Builds a one-part certificate through the application's own windows and brings two students to
// its final list. Each step leaves in members what later steps read, so the order counts: this
// method sets `mec` and `mrec` for the marks and the EC choice, certificatAUnePartie sets `w`, `d`
// and `cle` for the jury, EC and validation steps, and partieValideeParLesNotes sets `finale` for
// lignesFinales. A fatal assertion leaves only the method it stands in, so a caller must check for
// failure before the next step.
void PremierCertificat::etudiantsAuParcours()
{
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(etudiantsAdministratifs());
    ASSERT_NO_FATAL_FAILURE(auParcoursDuPremierSemestre());
    // The order by MEC_KEY makes row 0 the EC of smallest key, so each run picks the same one.
    const auto ec = app->superAdaptor()->rows("SELECT r.MEC_KEY, e.MREC_KEY FROM VREL_INSCRIPTION_EC e JOIN VREL_MAQUETTE_REPARTITION_EC r "
                                              "ON r.MREC_KEY = e.MREC_KEY WHERE e.IDIPL_NUMERO = ? ORDER BY r.MEC_KEY",
                                              {etudiants[0]});
    ASSERT_FALSE(ec.isEmpty());
    mec = ec[0][0].toLongLong();
    mrec = ec[0][1];
}

void PremierCertificat::notesDeLExamen()
{
    // Goes straight to the table: the first student gets 14.5 and every other registration to this
    // EC gets 9, one on each side of the pass mark of 10.
    app->superAdaptor()->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_SESSION1 = CASE WHEN IDIPL_NUMERO = ? THEN 14.5 ELSE 9 END WHERE MREC_KEY = ?",
                              {etudiants[0], mrec});
}

void PremierCertificat::certificatAUnePartie(Validation validation)
{
    app->toOutils()->load(901);
    w = dynamic_cast<OC2ICConstantes*>(gestion("OGestionC2I")->fenetre("OC2ICConstantes"));
    ASSERT_TRUE(w && w->oconstPanel()->isVisible());
    Ui::OC2ICConstantes& f = *w->ui();
    f.ocertifTCode->setText("C2I-N1");
    f.ocertifTLibelle->setText("Certificat informatique et internet");
    f.ocertifTNiveau->setText("1");
    oui("AJOUT", "Confirmez-vous l'ajout avec le code  : C2I-N1 ?", AlertAnswer::Alternate, [&] { f.ajouterCertifButton->click(); });
    ASSERT_TRUE(w->certificat());
    cle = w->certificat()->valueForKey("c2ieKey").toLongLong();
    d = w->toOC2ICDescriptif();
    Ui::OC2ICDescriptif& g = *d->ui();
    d->oconstNiveaux()->cellAtRow(0, 1)->click();
    // Column 0 is the type by marks, column 1 by competences; only the first needs the thresholds
    // entered below.
    d->oconstType()->cellAtRow(0, validation == Validation::ParNotes ? 0 : 1)->click();
    if (validation == Validation::ParNotes) {
        g.contrainteN1Button->setChecked(true);
        g.obtentionN1TF->setText("10");
        g.moyenneTF->setText("10");
    }
    oui("MODIFICATION", "Confirmez-vous la Modification des constantes de l'année ?", AlertAnswer::Alternate,
        [&] { g.validerConstantesButton->click(); });
}

void PremierCertificat::juryDesSemestresImpairs()
{
    Ui::OC2ICDescriptif& g = *d->ui();
    d->ongletMatrix()->cellAtRow(0, 0)->click();
    // Formatted once, so the field and the expected question carry the same text.
    const QString date = juryImpair.toString("dd/MM/yyyy");
    g.juryDateTF->setText(date);
    d->oconstParite()->cellAtRow(0, 0)->click();
    oui("AJOUT", "Confirmez-vous l'ajout avec la date  : " + date + " ?", AlertAnswer::Alternate, [&] { g.ajouterJuryButton->click(); });
    // Exactly one jury is expected, so this step runs once per certificate.
    ASSERT_EQ(d->ojuryEOD.count(), 1);
}

void PremierCertificat::ecDeLaPartie1()
{
    d->ongletMatrix()->cellAtRow(0, 2)->click();
    d->ui()->ajouterN1Button->click();
    UtilMaquetteEc* choix = d->toUtilMaquetteEc();
    ASSERT_TRUE(choix->orechPanel()->isVisible());
    // The row is found by its key because its position in the chooser is not known; -1 means the
    // EC is not offered.
    int ligne = -1;
    for (int i = 0; i < choix->orechEOD()->count(); ++i)
        if (choix->orechEOD()->displayedObjects()[i]->valueForKey("mecKey").toLongLong() == mec)
            ligne = i;
    ASSERT_GE(ligne, 0);
    choix->orechPanel()->findChild<ui::TableView*>()->selectRow(ligne, false);
    choix->choisirConstante(nullptr);
    choix->quitterConstante(nullptr);
    ASSERT_EQ(d->oconstN(1)->count(), 1);
}

void PremierCertificat::partieValideeParLesNotes()
{
    w->ongletMatrix()->cellAtRow(0, 1)->click();
    notes = dynamic_cast<OC2ICInscNotes*>(w->onglet(1));
    ASSERT_TRUE(notes);
    Ui::OC2ICInscNotes& t = *notes->ui();
    // Part 1 is open and part 2 closed because the certificate was set up with one part.
    ASSERT_TRUE(t.goN1Button->isEnabled());
    EXPECT_FALSE(t.goN2Button->isEnabled());
    t.goN1Button->click();
    OC2IINPartie* partie = notes->toOC2IINPartie(1);
    ASSERT_EQ(partie->oconstEOD.count(), 2);
    partie->ui()->selectionnerButton->click();
    oui("MODIFICATION", "Confirmez-vous la Validation de la Partie 1 pour 2 Etudiant(s)?", AlertAnswer::Alternate,
        [&] { partie->ui()->validerButton->click(); });
    // Read before the final list is opened, while the validation is still the last audited action.
    EXPECT_EQ(audits().last(), "VALIDER VREL_C2I_INSCRIPTION");
    t.goN4Button->click();
    finale = notes->toOC2IINPartieFinale();
    ASSERT_TRUE(finale);
}

QStringList PremierCertificat::lignesFinales() const
{
    // Rows come in displayed order, so a comparison depends on the list's sorting. `finale` must
    // already be set.
    QStringList lignes;
    for (const auto& r : finale->oconstEOD.displayedObjects())
        lignes << QStringLiteral("%1 %2 %3").arg(foundation::displayText(r->valueForKey("ic2iNom")), foundation::displayText(r->valueForKey("ic2iFinale")),
                                                 foundation::displayText(r->valueForKey("ic2iResultat")));
    return lignes;
}
