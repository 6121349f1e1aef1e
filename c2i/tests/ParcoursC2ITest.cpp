// A new user's road to a C2I certificate, through the windows' own buttons: from a new embedded
// database, the certificate window of the tools menu, a certificate added in its form, its
// settings for the year, a jury of the odd semesters and two competences of its tree.
// The forms first, for the form generator to see them.
#include "ui_OC2ICConstantes.h"
#include "ui_Superviseur.h"
#include "ui_OC2ICDescriptif.h"
#include "PremiersPas.h"

#include "OC2ICConstantes.h"
#include "OC2ICDescriptif.h"
#include "Outils.h"
#include "foundation/Value.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class ParcoursC2I : public PremiersPas {};

TEST_F(ParcoursC2I, DeLaBaseNeuveAuCertificatEtSesCompetences)
{
    demarrer();
    OGestionModule* c2i = gestion("OGestionC2I");
    ASSERT_TRUE(c2i->connaitTag(901)) << "the tools menu offers the certificate window";
    EXPECT_TRUE(c2i->connaitTag(902) && c2i->connaitTag(903));
    auto* w = dynamic_cast<OC2ICConstantes*>(c2i->fenetre("OC2ICConstantes"));
    ASSERT_TRUE(w);
    app->toOutils()->load(901);
    ASSERT_TRUE(w->oconstPanel()->isVisible());
    EXPECT_FALSE(app->toOutils()->isTVEnabled());
    Ui::OC2ICConstantes& f = *w->ui();
    EXPECT_EQ(w->ocertificatEOD.count(), 0);

    // The certificate.
    f.ocertifTCode->setText("C2I-N1");
    f.ocertifTLibelle->setText("Certificat informatique et internet");
    f.ocertifTNiveau->setText("1");
    f.ocertifTAbreviation->setText("C2i");
    oui("AJOUT", "Confirmez-vous l'ajout avec le code  : C2I-N1 ?", AlertAnswer::Alternate, [&] { f.ajouterCertifButton->click(); });
    ASSERT_EQ(w->ocertificatEOD.count(), 1);
    ASSERT_TRUE(w->certificat());
    OC2ICDescriptif* d = w->toOC2ICDescriptif();
    const qlonglong cle = w->certificat()->valueForKey("c2ieKey").toLongLong();
    EXPECT_EQ(d->myEntete, cle);
    Ui::OC2ICDescriptif& g = *d->ui();

    // Its settings for the year: two parts validated by competences.
    d->oconstNiveaux()->cellAtRow(0, 2)->click();
    d->oconstType()->cellAtRow(0, 1)->click();
    EXPECT_TRUE(g.obtentionN2TF->isEnabled());
    EXPECT_FALSE(g.obtentionN3TF->isEnabled());
    g.contrainteN1Button->setChecked(true);
    g.obtentionN1TF->setText("10");
    g.obtentionN2TF->setText("12,5");
    g.moyenneTF->setText("11");
    oui("MODIFICATION", "Confirmez-vous la Modification des constantes de l'année ?", AlertAnswer::Alternate,
        [&] { g.validerConstantesButton->click(); });
    EXPECT_EQ(g.obtentionN2TF->text(), "12.5");

    // A jury of the odd semesters.
    d->ongletMatrix()->cellAtRow(0, 0)->click();
    g.juryDateTF->setText("20/01/" + QString::number(annee + 1));
    d->oconstParite()->cellAtRow(0, 0)->click();
    oui("AJOUT", QStringLiteral("Confirmez-vous l'ajout avec la date  : 20/01/%1 ?").arg(annee + 1), AlertAnswer::Alternate,
        [&] { g.ajouterJuryButton->click(); });
    ASSERT_EQ(d->ojuryEOD.count(), 1);
    EXPECT_EQ(d->ojuryEOD.displayedObjects().first()->valueForKey("c2ijParite").toString(), "Impair");

    // Two competences of the tree, the second under the first.
    d->ongletMatrix()->cellAtRow(0, 1)->click();
    g.ocompTCode->setText("D1");
    g.ocompTLibelle->setText("Travailler dans un environnement numérique");
    oui("AJOUT", "Confirmez-vous l'ajout avec le code  : D1 ?", AlertAnswer::Alternate, [&] { g.ajouterCompButton->click(); });
    g.ocompTCode->setText("D1.1");
    g.ocompTPere->setText("D1");
    g.ocompTLibelle->setText("Organiser un espace de travail");
    g.ocompTDescriptif->setPlainText("Fichiers, dossiers et sauvegardes");
    g.ocompPBType->setCurrentIndex(1);
    oui("AJOUT", "Confirmez-vous l'ajout avec le code  : D1.1 ?", AlertAnswer::Alternate, [&] { g.ajouterCompButton->click(); });
    ASSERT_EQ(d->ocompetencesEOD.count(), 2);

    // What the database holds for the year of the main window.
    database::Database& db = *app->superDataBus()->dataBusAdaptor();
    const auto reglages = db.rows("SELECT C2IC_TYPE, C2IC_NB_NIVEAU, C2IC_NIVEAU2_OBTENTION, FANN_KEY FROM VREL_C2I_CONSTANTES WHERE C2IE_KEY = ?", {cle});
    ASSERT_EQ(reglages.size(), 1);
    EXPECT_EQ(reglages[0][0].toInt(), 1);
    EXPECT_EQ(reglages[0][1].toInt(), 2);
    EXPECT_DOUBLE_EQ(reglages[0][2].toDouble(), 12.5);
    EXPECT_EQ(reglages[0][3].toInt(), app->anneeReference().toInt());
    QStringList arbre;
    for (const auto& r : db.rows("SELECT C2IO_CODE, C2IO_TYPE, C2IO_PERE FROM VREL_C2I_COMPETENCE WHERE C2IE_KEY = ? ORDER BY C2IO_CODE", {cle}))
        arbre << r[0].toString() + "|" + r[1].toString() + "|" + foundation::displayText(r[2]);
    EXPECT_EQ(arbre, (QStringList{"D1|T|", "D1.1|P|D1"}));

    // Closing the window gives the main window back.
    w->oconstPanel()->close();
    EXPECT_TRUE(app->toOutils()->isTVEnabled());
}

} // namespace
