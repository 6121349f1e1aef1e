// From a new embedded database to a printed C2I certificate, through the windows' own buttons:
// the curriculum and two students of its track; a certificate whose single part is validated by
// the marks of one of the track's ECs, with a jury of the odd semesters; the part validated in the
// tab of marks; in the final list, the student who failed given a session-3 mark and the jury's
// date, which obtains the certificate; then that certificate printed through the certificates
// window for that jury, and read back.
// The forms first, for the form generator to see them.
#include "ui_OC2ICConstantes.h"
#include "ui_OC2ICDocuments.h"
#include "ui_OC2ICInscNotes.h"
#include "ui_OC2IINPartieFinale.h"
#include "ui_Superviseur.h"
#include "PremierCertificat.h"

#include "OC2ICConstantes.h"
#include "OC2ICDocuments.h"
#include "OC2ICInscNotes.h"
#include "OC2IINPartieFinale.h"
#include "foundation/Value.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

class ParcoursC2IDocuments : public PremierCertificat {};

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
    ASSERT_NO_FATAL_FAILURE(etudiantsAuParcours());
    ASSERT_NO_FATAL_FAILURE(notesDeLExamen());
    database::Database& db = *app->superAdaptor();

    // The certificate, then its settings: one part by marks, obtained at 10; the part's EC; a jury
    // of the odd semesters.
    ASSERT_NO_FATAL_FAILURE(certificatAUnePartie(Validation::ParNotes));
    ASSERT_NO_FATAL_FAILURE(ecDeLaPartie1());
    ASSERT_NO_FATAL_FAILURE(juryDesSemestresImpairs());
    const QString jury = juryImpair.toString("dd/MM/yyyy");

    // The tab of marks: part 1 validated for both; the final list: each student's mean, ALPHA's
    // certificate obtained.
    ASSERT_NO_FATAL_FAILURE(partieValideeParLesNotes());
    EXPECT_EQ(lignesFinales(), (QStringList{"ALPHA 14.5 OBTIENT", "BRAVO 9 NON OBTENU"}));
    EXPECT_EQ(notes->ui()->oconstTCombien->text(), "2");

    // BRAVO, who failed, passes the final session with 12 before the jury of the odd semesters.
    ui::TableView* liste = finale->ui()->oconstTBV;
    int bravo = -1;
    for (int i = 0; i < finale->oconstEOD.displayedObjects().size(); ++i)
        if (foundation::displayText(finale->oconstEOD.displayedObjects()[i]->valueForKey("ic2iNom")) == "BRAVO")
            bravo = i;
    ASSERT_GE(bravo, 0);
    liste->selectRow(bravo, false);
    finale->markField(1)->setText("12");
    ControlHelpers::selectionnerValeur(jury, finale->ui()->oconstTJury);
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
    EXPECT_TRUE(contient(page, jury));
    EXPECT_TRUE(contient(page, "Jean Durand"));

    c->oconstPanel()->close();
    EXPECT_TRUE(app->toOutils()->isTVEnabled());
}

} // namespace
