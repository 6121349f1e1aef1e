// The registration sheet's prints on the registration fixture: the procedure each runs with its
// arguments, the rows read back and adjusted, the PDF read back; the exchange transcript's
// settlement with its audit, broadcasts and errors; the former transcripts; the refusals.
#include "ui_Fiche1.h"
#include "ui_OIPedagogiqueFiche.h"
#include "FicheInscriptionsApp.h"
#include "ModelesImpression.h"
#include "ReglesReleves.h"
#include "ui/RecordingWorkspace.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

using ui::AlertAnswer;

// Shared fixture for the print tests. Each test prepares its rows, calls ouvrir(), selects a
// student, prints, then checks three layers: the procedure name and arguments, the rows read back
// into releveNew() or releveOld(), and the text of the resulting PDF.
class Editions : public FicheInscriptionsApp {
public:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below already use its database and
        // temporary directory.
        FicheInscriptionsApp::SetUp();
        anneeExploitation("2025");
        // A template passes if it is copied now or already sits in templates/, so a false return
        // from the copy alone does not fail the test.
        for (const char* modele : {"OBReleveEdition_A", "OIPedagogiqueFiche", "OIPedagogiqueFicheEchange", "OIPedagogiqueReleveEchangePlus", "B5_Avant_A1"})
            ASSERT_TRUE(testing_support::copierModele(dir.path(), modele) || QFile::exists(dir.filePath(QStringLiteral("templates/%1.rpt").arg(modele))))
                << modele;
    }
    // Callers set the year before ouvrir(), so the window opens on it; SetUp() chooses 2025 and
    // one test overrides it with 2026.
    void anneeExploitation(const char* annee)
    {
        db->exec("UPDATE PARAMETRES SET PARAM_VALUE = ? WHERE PARAM_KEY = 'VREL_ANNEE_EXPLOITATION'", {annee});
    }
    // Makes the fixture's track an exchange one for 2025, the year chosen in SetUp(), and supplies
    // the default signatory title and name. It must run before ouvrir(), after which estEnEchange
    // is expected to be true.
    void echange()
    {
        db->insertRow("VrelFormationEchange", {{"fechKey", ins.fspnKey}, {"fannKey", 2025}, {"fechLibelle", "Erasmus"}});
        db->insertRow("Parametres", {{"paramKey", "VREL_ECHANGE_TITRE"}, {"paramValue", "Le Directeur des relations internationales"}});
        db->insertRow("Parametres", {{"paramKey", "VREL_ECHANGE_IDENTITE"}, {"paramValue", "Jean DUPRE"}});
    }
    // The text of the last PDF opened.
    QString texte()
    {
        // Guards the last() call below, which must not be made on an empty list.
        if (workspace.opened().isEmpty())
            return {};
        QProcess p;
        // The -layout option keeps the columns side by side as printed, and the final dash sends
        // the text to standard output instead of a file.
        p.start("pdftotext", {"-layout", workspace.opened().last(), "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // A failed assertion here leaves only this helper; the calling test carries on with its next
    // statement.
    void lire(const QStringList& attendus)
    {
        ASSERT_FALSE(workspace.opened().isEmpty());
        // On a machine without pdftotext the check stops at the fact that a PDF was opened.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            return;
        const QString t = texte();
        for (const QString& a : attendus)
            EXPECT_TRUE(t.contains(a)) << a.toStdString() << "\n" << t.toStdString();
    }
    // One code per row, in row order, so comparing the list checks content and sorting together. A
    // row with an empty mecCode contributes its mueCode instead.
    QStringList codes(const QList<QVariantMap>& lignes)
    {
        QStringList out;
        for (const auto& l : lignes)
            out << releves::chaine(l.value(releves::chaine(l.value("mecCode")).isEmpty() ? "mueCode" : "mecCode"));
        return out;
    }
    // Keeps the paths of the PDFs handed over for opening. texte() reads the last one, and the
    // size of the list tells whether a print produced anything.
    ui::RecordingWorkspace workspace;
};

TEST_F(Editions, TranscriptOfTheChosenSemesterAdjustedAndPrinted)
{
    ouvrir();
    etudiant("MARTIN");
    w->imprimerReleve();
    EXPECT_EQ(w->dernierAppel(), "pLmdInsOrvaReleve");
    EXPECT_EQ(w->derniersArguments().value("idiplnumero").toLongLong(), ins.alice);
    EXPECT_EQ(w->derniersArguments().value("etudnumero").toLongLong(), ins.etudAlice);
    EXPECT_EQ(w->derniersArguments().value("msemordre").toInt(), 1);
    // This exact list also guarantees that the rows looked for in the loop below exist; without
    // it, a missing code would simply skip its check.
    EXPECT_EQ(codes(w->releveNew()), (QStringList{"EC-A1", "EC-A2", "EC-B1", "EC-D1", "UEX1"}));
    // Semester not settled: the element of state 0 failing session 2 (no mark) gets 0.00 credits;
    // exemption 10 blanks both credit values.
    for (const auto& l : w->releveNew()) {
        if (l.value("mecCode") == "EC-B1")
            EXPECT_EQ(l.value("imrecPoints1"), "0.00");
        // The blanked value is a single space, not an empty string, and the comparison is exact.
        if (l.value("mecCode") == "EC-D1")
            EXPECT_EQ(l.value("imrecPoints2"), " ");
        if (l.value("mecCode") == "EC-A1")
            EXPECT_EQ(releves::chaine(l.value("imruePointsUe")), "6");
    }
    lire({"MARTIN", "2025 / 2026", "1 - Licence Informatique Informatique generale", "du Semestre 1", "EC-A1", "EC-B1", "Pour les calculs : (a) Non comptabilisable ; (b) Comptabilisable",
          "Page 1 / 1"});

    // The second semester: nothing settled there for her in the work table but its own rows.
    semestre(1);
    etudiant("MARTIN");
    w->imprimerReleve();
    // semestre() takes a zero-based position while the argument is the semester's order, so
    // position 1 gives 2.
    EXPECT_EQ(w->derniersArguments().value("msemordre").toInt(), 2);
    EXPECT_EQ(codes(w->releveNew()), QStringList{"EC-C1"});
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXPORTATION_RELEVES_SEM WHERE ETUD_NUMERO = ? AND MSEM_ORDRE = 1", {ins.etudAlice})
                  .first()
                  .first()
                  .toInt(),
              0)
        << "a new print replaces the user's earlier rows of the student";
}

TEST_F(Editions, RegistrationSheetWithAndWithoutASemesterRegistrationSelected)
{
    // With this setting the year prints as 2025 alone, where the transcript test reads 2025 /
    // 2026.
    db->exec("UPDATE PARAMETRES SET PARAM_VALUE = 'OUI' WHERE PARAM_KEY = 'VREL_CONSTANTE_ANNEE_CIVILE'");
    ouvrir();
    etudiant("MARTIN");
    // Selecting the student also selects a semester registration, and the two keys checked below
    // come from it.
    ASSERT_TRUE(w->semestreEOD.selectedObject());
    w->imprimerInscriptions();
    EXPECT_EQ(w->dernierAppel(), "pLmdInsXreleve1");
    EXPECT_EQ(w->derniersArguments().value("mrsemkey").toLongLong(), ins.mrsem1);
    EXPECT_EQ(w->derniersArguments().value("msemkey").toLongLong(), ins.semestre1);
    EXPECT_EQ(w->derniersArguments().value("mectype").toInt(), 1);
    EXPECT_EQ(w->releveNew().size(), 5);
    lire({"Fiche d'Inscription Pédagogique", "MARTIN", "Alice", "EC-A2", "du Semestre 1", "Année universitaire : 2025"});
    EXPECT_FALSE(texte().contains("2025 / 2026")) << "a civil year prints alone";

    w->semestreEOD.clearSelection();
    w->imprimerInscriptions();
    // With no registration selected both keys are sent as 0, which lifts the restriction to one
    // registration instead of refusing the print.
    EXPECT_EQ(w->derniersArguments().value("mrsemkey").toInt(), 0);
    EXPECT_EQ(w->derniersArguments().value("msemkey").toInt(), 0);
    EXPECT_EQ(w->releveNew().size(), 5) << "every track-semester of the chosen order";

    // A student without any row to print.
    etudiant("DURAND");
    // Earlier prints in this test already opened PDFs, so the refusal is checked against this
    // count rather than against zero.
    const int pdfs = workspace.opened().size();
    alerts.expect("ERREUR", "Pas de Resultat pour les Criteres selectionnes...");
    w->imprimerInscriptions();
    EXPECT_EQ(workspace.opened().size(), pdfs);
}

TEST_F(Editions, ExchangeSheetAndTranscriptSettleAuditAndBroadcast)
{
    echange();
    ouvrir();
    ASSERT_TRUE(w->estEnEchange);
    etudiant("MARTIN");
    w->imprimerInscriptions();
    EXPECT_EQ(w->dernierAppel(), "pLmdInsXreleve2");
    // The exchange sheet covers the whole year, so no semester registration key is passed; EC-C1
    // of the second semester therefore joins the first semester's five rows.
    EXPECT_FALSE(w->derniersArguments().contains("mrsemkey"));
    EXPECT_EQ(codes(w->releveNew()), (QStringList{"EC-A1", "EC-A2", "EC-B1", "EC-D1", "UEX1", "EC-C1"})) << "every semester of the year";
    lire({"Programme d'Echange", "MARTIN", "EC-C1"});

    // The signatory is required, title first.
    const int avant = audits();
    // A lone space counts as no signatory.
    f().oconstTResponsable2->setText(" ");
    alerts.expect("ERREUR", "Pas de Responsable a mettre sur le Releve de Notes...");
    w->imprimerReleveEchange();
    // The name is still blank here, so getting the title's message shows that the title is tested
    // before the name.
    f().oconstTResponsabilite2->clear();
    alerts.expect("ERREUR", "Pas de Responsabilite a mettre sur le Releve de Notes...");
    w->imprimerReleveEchange();
    // The last call is still the one from the sheet above: both refusals happened before the
    // transcript's procedure and before any audit.
    EXPECT_EQ(w->dernierAppel(), "pLmdInsXreleve2");
    EXPECT_EQ(audits(), avant);

    // Her à-la-carte element has no mark: no credits, a processing error, the semester's credits follow.
    f().oconstTResponsabilite2->setText("La Vice-presidente");
    f().oconstTResponsable2->setText("Jean DUPRE");
    // Emptied so that the broadcasts checked below can only come from this click.
    w->recus.clear();
    f().oechangeButton->click();
    EXPECT_EQ(w->dernierAppel(), "pLmdInsXreleve3");
    // One audit entry covers the whole settlement, although two tables are broadcast.
    EXPECT_EQ(audits(), avant + 1);
    EXPECT_EQ(dernierAudit().value(0), "MODIFIER");
    EXPECT_EQ(dernierAudit().value(1), "VREL_INSCRIPTION_SEMESTRE");
    EXPECT_TRUE(w->recus.contains("VREL_INSCRIPTION_SEMESTRE"));
    EXPECT_TRUE(w->recus.contains("VREL_INSCRIPTION_EC_CARTE"));
    EXPECT_EQ(db->rows("SELECT IMRSEM_POINTS FROM VREL_INSCRIPTION_SEMESTRE WHERE IMRSEM_KEY = ?", {ins.aliceSem1}).first().first().toDouble(), 6)
        << "EC-A1 and EC-A2 passed";
    EXPECT_TRUE(w->oerreurPanel()->isVisible());
    EXPECT_EQ(colonne(w->erreurEOD, "terrMessage"), QStringList{"Pas de Note pour l'E.C. EC-M1"});
    lire({"Transcript of Records", "La Vice-presidente", "Jean DUPRE", "MARTIN"});

    // Passed in session 1: the element's credits, and its semester's.
    db->exec("UPDATE VREL_INSCRIPTION_EC_CARTE SET IMREC_ETAT = 1, IMREC_SESSION1 = 12 WHERE MREC_KEY = ?", {ins.mrecM1});
    w->imprimerReleveEchange();
    EXPECT_EQ(db->rows("SELECT IMREC_POINTS FROM VREL_INSCRIPTION_EC_CARTE WHERE MREC_KEY = ?", {ins.mrecM1}).first().first().toDouble(), 6);
    // The 6 credits already earned by EC-A1 and EC-A2 plus the 6 just granted to EC-M1 make 12.
    EXPECT_EQ(db->rows("SELECT IMRSEM_POINTS FROM VREL_INSCRIPTION_SEMESTRE WHERE IMRSEM_KEY = ?", {ins.aliceSem1}).first().first().toDouble(), 12);
    EXPECT_EQ(db->rows("SELECT IMRSEM_POINTS FROM VREL_INSCRIPTION_SEMESTRE WHERE IMRSEM_KEY = ?", {ins.aliceSem2}).first().first().toDouble(), 0)
        << "EC-C1 not passed";
    EXPECT_EQ(w->erreurEOD.count(), 1) << "no new error";
}

TEST_F(Editions, AYearBeforeTheProgramPrintsTheFormerTranscripts)
{
    anneeExploitation("2026");
    const qlonglong ens = db->insertRow("OrvanelEnseignement", {{"ensNumeroOrdre", 1}, {"ensTypeModule", "UE"}}).toLongLong();
    // Only the codes, the state and the two marks vary. Both rows store AJ for session 1, ADM for
    // session 2 and a rank of 3 / 40, which the checks below compare with what is read back.
    auto ligne = [&](const char* mod, const char* matiere, int etat, double note1, double note2) {
        db->insertRow("OrvanelRelevesAvant", {{"annOrdre", 2025}, {"etudNumero", ins.etudAlice}, {"adrNom", "MARTIN"}, {"adrPrenom", "Alice"},
                                              {"ensKey", ens}, {"modCode", mod}, {"menCode", matiere}, {"menLibelle", "Algebre lineaire"},
                                              {"iuvEtat", 1}, {"iuvSession1", "ADM"}, {"iuvNote1", 12}, {"iueEtat", etat},
                                              {"iueSession1", "AJ"}, {"iueSession2", "ADM"}, {"iueNote1", note1}, {"iueNote2", note2},
                                              {"diplPonderation1", "2"}, {"rangLibelle", "3 / 40"}});
    };
    // MOD2 is inserted before MOD1, so finding MOD1 first later proves that the rows are sorted
    // rather than left in insertion order.
    ligne("MOD2", "ALG", 2, 7, 11.5);
    ligne("MOD1", "ANA", 1, 13, 0);
    ouvrir();
    etudiant("MARTIN");
    w->imprimerInscriptions();
    EXPECT_TRUE(w->releveNew().isEmpty()) << "the ordinary path does not run";
    ASSERT_EQ(w->releveOld().size(), 2);
    EXPECT_EQ(w->releveOld().first().value("modCode"), "MOD1");
    // The last row is MOD2, in state 2: its stored session 1 result AJ has been replaced by the
    // ADM of session 2.
    EXPECT_EQ(w->releveOld().last().value("iueSession1"), "ADM");
    EXPECT_EQ(w->releveOld().last().value("rangLibelle"), "");
    // The session 2 mark 11.5 prints with a decimal comma and two decimals.
    lire({"Relevé de Notes", "MARTIN", "ALG", "ANA", "11,50", "Moyenne", "Page 1 / 1"});

    // No former row was inserted for this student, so the print ends in the alert.
    etudiant("BERNARD");
    alerts.expect("ERREUR", "Pas de Resultat pour les Criteres selectionnes...");
    w->imprimerReleve();
}

TEST_F(Editions, RefusalsBeforeAnyProcedure)
{
    ouvrir();
    w->etudiantEOD.clearSelection();
    alerts.expect("IMPOSSIBLE...", "Pas d'Etudiant de selectionne !");
    w->imprimerReleve();
    // The alert is expected again because each refused print raises its own.
    alerts.expect("IMPOSSIBLE...", "Pas d'Etudiant de selectionne !");
    w->imprimerInscriptions();
    EXPECT_TRUE(w->dernierAppel().isEmpty());

    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_IPEDAGOGIQUES = 'N'");
    w->oconstPanel()->close();
    // The panel is closed and loaded again after the right is changed, so the new value applies to
    // the checks that follow.
    gestion->load(211);
    etudiant("MARTIN");
    EXPECT_FALSE(f().oconstBImprimerReleve->isEnabled());
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    // The method is called directly, bypassing the buttons, to show that it refuses by itself and
    // not only through a disabled control.
    w->imprimerReleveEchange();
    EXPECT_TRUE(w->dernierAppel().isEmpty());
    EXPECT_TRUE(workspace.opened().isEmpty());
}

} // namespace
