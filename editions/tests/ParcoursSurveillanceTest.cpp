// A new user's invigilation, through the windows' own actions: from a new embedded database to an
// examination made in the examinations tab; a room booked for it by the room-booking application;
// in the tools menu's invigilation window, an invigilator found by his name and added, then his
// convocation printed and read back.
// The walk clicks through the main window's tabs.
#include "ui_Superviseur.h"
#include "PremiersExamens.h"

#include "OEditionExamenSurveillance.h"
#include "UtilResponsables.h"

#include <QAction>
#include <QMenu>

namespace {

class ParcoursSurveillance : public PremiersExamens {};

TEST_F(ParcoursSurveillance, DeLaBaseNeuveALaConvocation)
{
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(elementDExamenParLesFenetres());
    ASSERT_NO_FATAL_FAILURE(etudiantsAdministratifs());
    ASSERT_NO_FATAL_FAILURE(auParcoursDuPremierSemestre());
    qlonglong eent = 0;
    ASSERT_NO_FATAL_FAILURE(examenAvecSieges(eent));

    // What the room-booking application and the persons' directory hold.
    database::Database* db = app->superAdaptor();
    const QVariant salle = db->insertRow("PalstSalles", {{"batAbrev", "BAT-B"}, {"salPorte", "B12"}});
    db->insertRow("VrelExamenReservation", {{"eentKey", eent}, {"salNumero", salle}});
    const QVariant pers = db->insertRow("PalstPersonne", {{"persLibelle", "SURVEILLANT"}, {"persLc", "Luc"}, {"persType", "IND"}, {"temValide", "O"}});

    // The tools menu's item opens the window on the examination.
    QAction* article = nullptr;
    for (QAction* sous : app->ui()->menuOutils->actions())
        if (sous->menu())
            for (QAction* a : sous->menu()->actions())
                if (a->data().toInt() == 341)
                    article = a;
    ASSERT_TRUE(article);
    ASSERT_TRUE(article->isEnabled());
    article->trigger();
    auto* w = dynamic_cast<OEditionExamenSurveillance*>(gestion("OGestionEditions")->fenetre("OEditionExamenSurveillance"));
    ASSERT_TRUE(w && w->oconstPanel()->isVisible());
    ASSERT_EQ(w->examenEOD().count(), 1);
    EXPECT_EQ(w->examenEOD().displayedObjects().first()->valueForKey("eentKey").toLongLong(), eent);
    EXPECT_EQ(w->examenEOD().displayedObjects().first()->valueForKey("eentNbReservations").toInt(), 1);

    // The invigilator found by his name and added.
    w->examenTBV()->selectRow(0, false);
    w->adrNom()->setText("SURV");
    QTest::keyClick(w->adrNom(), Qt::Key_Return);
    ASSERT_TRUE(w->toUtilResponsables().toUtilResponsables()->selection());
    const auto avant = audits().size();
    oui("AJOUT", "Confirmez-vous l'Ajout de  : SURVEILLANT Luc ?", AlertAnswer::Alternate, [&] { cliquer(w->oconstBAjouter()); });
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_EXAMEN_SURVEILLANT WHERE EENT_KEY = ? AND PERS_ID = ?", {eent, pers}), 1);
    EXPECT_EQ(audits().mid(avant), QStringList{"AJOUTER VREL_EXAMEN_SURVEILLANT"});
    ASSERT_EQ(w->surveillantEOD().count(), 1);
    EXPECT_EQ(w->examenEOD().displayedObjects().first()->valueForKey("eentSurveillance").toString(), "SURVEILLANT Luc; ");

    // His convocation.
    ui::RecordingWorkspace documents;
    w->oconstTResponsabilite()->setText("Le Directeur des études");
    w->oconstTResponsable()->setText("M. Durand");
    cliquer(w->oconstBImprimer());
    alerts.verify();
    ASSERT_EQ(documents.opened().size(), 1);
    QProcess texte;
    texte.start("pdftotext", {"-layout", documents.opened().first(), "-"});
    ASSERT_TRUE(texte.waitForFinished(30000));
    const QString t = QString::fromUtf8(texte.readAllStandardOutput());
    for (const QString& attendu : {QStringLiteral("SURVEILLANT Luc"), QStringLiteral("Partiel"), QStringLiteral("BAT-B B12"), QStringLiteral("M. Durand"),
                                   QStringLiteral("EC1")})
        EXPECT_TRUE(t.contains(attendu)) << attendu.toStdString() << "\n" << t.toStdString();

    w->oconstPanel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

} // namespace
