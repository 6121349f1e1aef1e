// The first steps of a new user, through the windows' own actions only: from a new embedded
// database to a printed unit.
// The main window's form first, for the form generator to see it.
#include "ui_Superviseur.h"
#include "PremiersPas.h"

using ui::AlertAnswer;

namespace {

TEST_F(PremiersPas, DeLaBaseNeuveALUniteImprimee)
{
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    auto* unites = dynamic_cast<OMaquetteUe*>(gestion("OGestionMaquettes")->fenetre("OMaquetteUe"));
    ASSERT_TRUE(unites);

    // The unit document, printed from the unit window and read back.
    ui::RecordingWorkspace documents;
    app->toOutils()->load(102);
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(unites->alerteImpPanel()->isVisible());
        EXPECT_EQ(unites->oconstTCombien()->text(), "selection de 1 U.E.");
        unites->alerteImpPanel()->findChild<QAbstractButton*>("oimpBContinuer")->click();
    });
    unites->oconstPanel()->findChild<QAbstractButton*>("oconstBImprimer")->click();
    alerts.verify();
    ASSERT_EQ(documents.opened().size(), 1);
    const QString pdf = documents.opened().first();
    EXPECT_TRUE(pdf.startsWith(temporaire.path())) << pdf.toStdString();
    QProcess texte;
    texte.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(texte.waitForFinished(30000));
    ASSERT_EQ(texte.exitCode(), 0);
    const QString t = QString::fromUtf8(texte.readAllStandardOutput());
    for (const QString& attendu : {QStringLiteral("UE1"), QStringLiteral("Programmation"), QStringLiteral("EC1"),
                                   QString::fromUtf8("Algorithmique et structures de données"),
                                   QStringLiteral("%1 / %2").arg(annee).arg(annee + 1)})
        EXPECT_TRUE(t.contains(attendu)) << attendu.toStdString() << "\n" << t.toStdString();
}

} // namespace
