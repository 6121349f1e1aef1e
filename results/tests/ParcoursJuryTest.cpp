// A new user's road to the jury, from a new embedded database to the validated session of the
// first semester (the road itself is shared by the jury walks).
// The main window's form first, for the form generator to see it.
#include "ui_Superviseur.h"
#include "PremierJury.h"
#include "TextePdf.h"

#include "OBReleveEdition.h"
#include "OEditionIPedagogique.h"
#include "OBilanReleves.h"
#include "ui/RecordingWorkspace.h"

namespace {

class ParcoursJury : public PremierJury {};

TEST_F(ParcoursJury, DeLaBaseNeuveALaGrilleDuJury) { ASSERT_NO_FATAL_FAILURE(juryDuPremierSemestre()); }

// The transcripts of the validated semester, printed from a new database: each mark out of its
// base, each unit with the credits it earned beside those it is worth, and no "Fait à" without a
// place to name.
TEST_F(ParcoursJury, LesRelevesDuSemestreValide)
{
    ASSERT_NO_FATAL_FAILURE(juryDuPremierSemestre());
    app->loadOutils(603);
    auto* releves = qobject_cast<OBilanReleves*>(gestion("OGestionBilans")->fenetre("OBilanReleves"));
    ASSERT_TRUE(releves);
    OBReleveEdition& edition = *releves->toOBReleveEdition();
    edition.responsabiliteField()->setText("Le Directeur des études");
    edition.responsableField()->setText("Jean Durand");
    ui::RecordingWorkspace workspace;
    edition.imprimer()->click();
    ASSERT_EQ(workspace.opened().size(), 1);
    if (sansPdftotext())
        GTEST_SKIP() << "pdftotext is missing";
    const QString alpha = textePdf(workspace.opened().first(), 1), bravo = textePdf(workspace.opened().first(), 2);
    ASSERT_TRUE(alpha.contains("ALPHA")) << alpha.toStdString();
    ASSERT_TRUE(bravo.contains("BRAVO")) << bravo.toStdString();
    EXPECT_TRUE(contientLesMots(alpha, "Moyenne 12,50 / 20")) << alpha.toStdString();
    EXPECT_TRUE(contientLesMots(bravo, "Moyenne 8,00 / 20")) << bravo.toStdString();
    // The unit's line: its mark, then the credits earned; the last column keeps what it is worth.
    EXPECT_TRUE(contientLesMots(alpha, "Programmation 12,50 6,00")) << alpha.toStdString();
    EXPECT_TRUE(contientLesMots(bravo, "Programmation 8,00 Le Directeur")) << bravo.toStdString();
    EXPECT_TRUE(contientLesMots(bravo, "20,00 6,00 Programmation")) << "what the unit is worth\n" << bravo.toStdString();
    for (const QString& page : {alpha, bravo})
        EXPECT_FALSE(page.contains(QString::fromUtf8("Fait à"))) << page.toStdString();
}

// The list of a track's students, printed once the semester's first session is validated, names
// each student's result; saved results that the jury had not validated yet name none.
TEST_F(ParcoursJury, LaListeDesInscritsDonneLeResultatDuSemestreValide)
{
    ASSERT_NO_FATAL_FAILURE(juryDuPremierSemestre());
    auto imprimer = [&](const QStringList& attendus, const QStringList& absents) {
        app->loadOutils(311);
        auto* liste = dynamic_cast<OEditionIPedagogique*>(gestion("OGestionEditions")->fenetre("OEditionIPedagogiqueParcours"));
        ASSERT_TRUE(liste);
        ui::RecordingWorkspace workspace;
        liste->oeditBImprimer(1)->click();
        ASSERT_EQ(workspace.opened().size(), 1);
        liste->oeditPanel()->close();
        if (sansPdftotext())
            return;
        const QString texte = textePdf(workspace.opened().first());
        for (const QString& a : attendus)
            EXPECT_TRUE(contientLesMots(texte, a)) << a.toStdString() << "\n" << texte.toStdString();
        for (const QString& a : absents)
            EXPECT_FALSE(texte.contains(a)) << a.toStdString() << "\n" << texte.toStdString();
    };
    imprimer({QString::fromUtf8("ALPHA Prenom Admis - Assez Bien"), QString::fromUtf8("BRAVO Prenom Ajourné")}, {});
    // The same results before the session's validation: nothing to print yet.
    app->superAdaptor()->exec("UPDATE VREL_BILAN_CALCUL SET BCAL_ETAT = 0");
    imprimer({"ALPHA Prenom", "BRAVO Prenom"}, {"Admis", QString::fromUtf8("Ajourné")});
}

} // namespace
