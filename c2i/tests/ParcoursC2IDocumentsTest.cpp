// From a new embedded database to a printed C2I certificate, through the windows' own buttons:
// the curriculum and two students of its track; a certificate whose single part is validated by
// the marks of one of the track's ECs, with a jury of the odd semesters; the part validated in the
// tab of marks; in the final list, the student who failed given a session-3 mark and the jury's
// date, which obtains the certificate; then that certificate printed through the certificates
// window for that jury, and read back.
// The forms first, for the form generator to see them.
#include "ui_OC2ICConstantes.h"
#include "ui_OC2ICDescriptif.h"
#include "ui_OC2ICDocuments.h"
#include "ui_OC2ICInscNotes.h"
#include "ui_OC2IINPartie.h"
#include "ui_OC2IINPartieFinale.h"
#include "ui_Superviseur.h"
#include "PremiersInscrits.h"

#include "OC2ICConstantes.h"
#include "OC2ICDescriptif.h"
#include "OC2ICDocuments.h"
#include "OC2ICInscNotes.h"
#include "OC2IINPartie.h"
#include "OC2IINPartieFinale.h"
#include "UtilMaquette.h"
#include "foundation/Value.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

class ParcoursC2IDocuments : public PremiersInscrits {};

bool contient(const QString& page, const QString& texte)
{
    QStringList parts;
    for (const QString& m : texte.split(' ', Qt::SkipEmptyParts))
        parts << QRegularExpression::escape(m);
    return page.contains(QRegularExpression(parts.join("\\s+")));
}

TEST_F(ParcoursC2IDocuments, DuCertificatObtenuAuCertificatImprime)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(etudiantsAdministratifs());
    ASSERT_NO_FATAL_FAILURE(auParcoursDuPremierSemestre());
    database::Database& db = *app->superAdaptor();
    // The first EC ALPHA is registered to, and the marks the examinations' jury gives in it.
    const auto ec = db.rows("SELECT r.MEC_KEY, e.MREC_KEY FROM VREL_INSCRIPTION_EC e JOIN VREL_MAQUETTE_REPARTITION_EC r ON r.MREC_KEY = e.MREC_KEY "
                            "WHERE e.IDIPL_NUMERO = ? ORDER BY r.MEC_KEY",
                            {etudiants[0]});
    ASSERT_FALSE(ec.isEmpty());
    const qlonglong mec = ec[0][0].toLongLong();
    db.exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_SESSION1 = CASE WHEN IDIPL_NUMERO = ? THEN 14.5 ELSE 9 END WHERE MREC_KEY = ?",
            {etudiants[0], ec[0][1]});

    // The certificate, then its settings: one part by marks, obtained at 10.
    app->toOutils()->load(901);
    auto* w = dynamic_cast<OC2ICConstantes*>(gestion("OGestionC2I")->fenetre("OC2ICConstantes"));
    ASSERT_TRUE(w && w->oconstPanel()->isVisible());
    Ui::OC2ICConstantes& f = *w->ui();
    f.ocertifTCode->setText("C2I-N1");
    f.ocertifTLibelle->setText("Certificat informatique et internet");
    f.ocertifTNiveau->setText("1");
    oui("AJOUT", "Confirmez-vous l'ajout avec le code  : C2I-N1 ?", AlertAnswer::Alternate, [&] { f.ajouterCertifButton->click(); });
    ASSERT_TRUE(w->certificat());
    OC2ICDescriptif* d = w->toOC2ICDescriptif();
    Ui::OC2ICDescriptif& g = *d->ui();
    d->oconstNiveaux()->cellAtRow(0, 1)->click();
    d->oconstType()->cellAtRow(0, 0)->click();
    g.contrainteN1Button->setChecked(true);
    g.obtentionN1TF->setText("10");
    g.moyenneTF->setText("10");
    oui("MODIFICATION", "Confirmez-vous la Modification des constantes de l'année ?", AlertAnswer::Alternate,
        [&] { g.validerConstantesButton->click(); });

    // The EC of part 1, chosen in the EC chooser.
    d->ongletMatrix()->cellAtRow(0, 2)->click();
    g.ajouterN1Button->click();
    UtilMaquetteEc* choix = d->toUtilMaquetteEc();
    ASSERT_TRUE(choix->orechPanel()->isVisible());
    int ligne = -1;
    for (int i = 0; i < choix->orechEOD()->count(); ++i)
        if (choix->orechEOD()->displayedObjects()[i]->valueForKey("mecKey").toLongLong() == mec)
            ligne = i;
    ASSERT_GE(ligne, 0);
    choix->orechPanel()->findChild<ui::TableView*>()->selectRow(ligne, false);
    choix->choisirConstante(nullptr);
    choix->quitterConstante(nullptr);
    ASSERT_EQ(d->oconstN(1)->count(), 1);

    // A jury of the odd semesters.
    d->ongletMatrix()->cellAtRow(0, 0)->click();
    const QDate jury(annee + 1, 1, 20);
    g.juryDateTF->setText(jury.toString("dd/MM/yyyy"));
    d->oconstParite()->cellAtRow(0, 0)->click();
    oui("AJOUT", QStringLiteral("Confirmez-vous l'ajout avec la date  : %1 ?").arg(jury.toString("dd/MM/yyyy")), AlertAnswer::Alternate,
        [&] { g.ajouterJuryButton->click(); });

    // The tab of marks: part 1's candidates of the odd semester, all selected and validated.
    w->ongletMatrix()->cellAtRow(0, 1)->click();
    auto* notes = dynamic_cast<OC2ICInscNotes*>(w->onglet(1));
    ASSERT_TRUE(notes);
    Ui::OC2ICInscNotes& t = *notes->ui();
    ASSERT_TRUE(t.goN1Button->isEnabled());
    EXPECT_FALSE(t.goN2Button->isEnabled());
    t.goN1Button->click();
    OC2IINPartie* partie = notes->toOC2IINPartie(1);
    ASSERT_EQ(partie->oconstEOD.count(), 2);
    partie->ui()->selectionnerButton->click();
    oui("MODIFICATION", "Confirmez-vous la Validation de la Partie 1 pour 2 Etudiant(s)?", AlertAnswer::Alternate,
        [&] { partie->ui()->validerButton->click(); });
    EXPECT_EQ(audits().last(), "VALIDER VREL_C2I_INSCRIPTION");

    // The final list: each student's mean, ALPHA's certificate obtained.
    t.goN4Button->click();
    OC2IINPartieFinale* finale = notes->toOC2IINPartieFinale();
    QStringList lignes;
    for (const auto& r : finale->oconstEOD.displayedObjects())
        lignes << QStringLiteral("%1 %2 %3").arg(foundation::displayText(r->valueForKey("ic2iNom")), foundation::displayText(r->valueForKey("ic2iFinale")),
                                                 foundation::displayText(r->valueForKey("ic2iResultat")));
    EXPECT_EQ(lignes, (QStringList{"ALPHA 14.5 OBTIENT", "BRAVO 9 NON OBTENU"}));
    EXPECT_EQ(t.oconstTCombien->text(), "2");

    // BRAVO, who failed, passes the final session with 12 before the jury of the odd semesters.
    ui::TableView* liste = finale->ui()->oconstTBV;
    int bravo = -1;
    for (int i = 0; i < finale->oconstEOD.displayedObjects().size(); ++i)
        if (foundation::displayText(finale->oconstEOD.displayedObjects()[i]->valueForKey("ic2iNom")) == "BRAVO")
            bravo = i;
    ASSERT_GE(bravo, 0);
    liste->selectRow(bravo, false);
    finale->markField(1)->setText("12");
    ControlHelpers::selectionnerValeur(jury.toString("dd/MM/yyyy"), finale->ui()->oconstTJury);
    oui("MODIFICATION", "Confirmez-vous la Modification de  : " + foundation::displayText(finale->oconstEOD.selectedObject()->valueForKey("etudNumero"))
                            + " - BRAVO " + foundation::displayText(finale->oconstEOD.selectedObject()->valueForKey("ic2iPrenom")) + " ?",
        AlertAnswer::Alternate, [&] { finale->ui()->modifierButton->click(); });
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_C2I WHERE IC2I_RESULTAT = 'OBTIENT' AND IC2I_DATE_JURY IS NOT NULL").first()[0].toInt(), 1);
    w->oconstPanel()->close();
    ASSERT_TRUE(app->toOutils()->isTVEnabled());

    // A certificate printed: the certificates window, that jury.
    auto* c = dynamic_cast<OC2ICCertificats*>(gestion("OGestionC2I")->fenetre("OC2ICCertificats"));
    ASSERT_TRUE(c);
    app->toOutils()->load(903);
    ASSERT_TRUE(c->oconstPanel()->isVisible());
    EXPECT_FALSE(app->toOutils()->isTVEnabled());
    c->ui()->ocertificatTBV->selectRow(0, false);
    ASSERT_EQ(c->ui()->oconstTJury->count(), 2);
    c->ui()->oconstTJury->setCurrentIndex(1);
    c->ui()->responsabiliteField->setText("Pour le Président et par délégation");
    c->ui()->responsableField->setText("Jean Durand");
    ui::RecordingWorkspace workspace;
    c->ui()->imprimerButton->click();
    ASSERT_EQ(workspace.opened().size(), 1);
    EXPECT_EQ(c->oconstEOD.count(), 1);
    QProcess texte;
    texte.start("pdftotext", {"-layout", workspace.opened().first(), "-"});
    ASSERT_TRUE(texte.waitForFinished(30000));
    const QString page = QString::fromUtf8(texte.readAllStandardOutput());
    EXPECT_TRUE(contient(page, "CERTIFICAT INFORMATIQUE ET INTERNET")) << page.toStdString();
    EXPECT_TRUE(contient(page, "BRAVO"));
    EXPECT_FALSE(contient(page, "ALPHA"));
    EXPECT_TRUE(contient(page, jury.toString("dd/MM/yyyy")));
    EXPECT_TRUE(contient(page, "Jean Durand"));

    c->oconstPanel()->close();
    EXPECT_TRUE(app->toOutils()->isTVEnabled());
}

} // namespace
