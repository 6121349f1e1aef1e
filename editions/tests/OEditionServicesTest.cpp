// The teaching-services window: its opening behind a right and a confirmation, the persons
// completed from their human-resources records, the lines in tutorial-equivalent hours, the
// totals by procedure, the filters, the sheets in one PDF and the four exports read back.
#include "ui_OEditionServices.h"
#include "ServicesFixture.h"

#include "UtilResponsables.h"
#include "ui_OEditionServices.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"

#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

#include <malloc.h>

namespace {

using foundation::Decimal;

// The row's totalSomme as text with two decimals and a point, as in "6.67". A row whose hours
// could not be computed gives an empty text, which the zero-denominator test relies on.
QString total(const orm::RecordPtr& r) { return services::ecrireHeures(Decimal::fromVariant(r->valueForKey("totalSomme"))); }

// Fixture with three persons whose hours count differently. Once sorted by name, DURAND is row 0,
// MARTIN row 1 and PETIT row 2, and the tests that select rows by index depend on it. The figures
// expected by the tests below come from the hours entered here, so adding one row of hours changes
// totals, sheets and exports alike.
class ServicesFenetre : public ServicesTest {
public:
    void SetUp() override
    {
        // The base fixture comes first: the persons and activities below are written to the
        // database it prepares.
        ServicesTest::SetUp();
        // A statutory lecturer of corps 553: TP at the TD ratio.
        martin = personne("MARTIN", "Anne", {{"cCorps", "553"}}, "SCI");
        // A temporary lecturer of the institution: TP at its own ratio.
        petit = personne("PETIT", "Paul", {{"cCorps", "553"}, {"llFonction", "Vacataire"}, {"cCategorie", "EXT"}}, "LET");
        // A doctoral contract of the institution, whatever its corps says.
        durand = personne("DURAND", "Luc", {{"cCorps", "999"}, {"temDoctoral", "O"}, {"cCategorie", "E3C"}}, "SCI");
        // The elements also spread the hours over two structures: PETIT's TP and EXT hours fall
        // under SCIENCES and his TD under LETTRES, which gives him two lines in the exports where
        // the others have one.
        const qlonglong tp1 = activite(ec1, "TP"), cm1 = activite(ec1, "CM"), td3 = activite(ec3, "TD", 0), ext2 = activite(ec2, "EXT");
        // Five planned rows in all: two for MARTIN, two for PETIT, one for DURAND. The sheets test
        // counts these five when it checks the edition dates.
        prevu(martin, tp1, 10);
        prevu(martin, cm1, 4);
        realise(martin, tp1, 10);
        prevu(petit, tp1, 10);
        prevu(petit, td3, 2);
        realise(petit, ext2, 5.5);
        prevu(durand, tp1, 6);
    }
    // Database keys of the persons, the value PERS_ID is compared with. They are not the
    // NO_INDIVIDU numbers, which the tests write out as 101 for MARTIN and 102 for PETIT.
    qlonglong martin = 0, petit = 0, durand = 0;
};

// Opening takes two steps: load(321) only shows the waiting panel, then continuerAfficher reads
// the data and opens the window, or abandonnerAfficher drops the request.
TEST_P(ServicesFenetre, OpeningAsksFirstAndListsThePersonsCompletedFromTheirFiles)
{
    OEditionServices& f = fenetre();
    app->toOutils()->load(321);
    ASSERT_TRUE(f.attentePanel()->isVisible());
    f.abandonnerAfficher();
    EXPECT_FALSE(f.oconstPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled()) << "abandoning loads nothing and holds nothing";

    // Asked a second time on the same window, to show that an abandoned opening does not prevent a
    // later one.
    app->toOutils()->load(321);
    f.continuerAfficher();
    EXPECT_TRUE(f.oconstPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    const auto& rows = f.intervenantEOD()->displayedObjects();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->valueForKey("nomUsuel").toString(), "DURAND") << "sorted by name";
    const auto r = rows[ligne(f, "MARTIN")];
    EXPECT_EQ(r->valueForKey("dossierAJour").toString(), "OUI");
    EXPECT_EQ(r->valueForKey("categorie").toString(), "PEU");
    EXPECT_EQ(r->valueForKey("codeCorps").toString(), "553");
    EXPECT_EQ(r->valueForKey("composante").toString(), "SCIENCES");
    EXPECT_EQ(r->valueForKey("codeComposante").toLongLong(), sciences);

    f.oconstPanel()->close();
    EXPECT_TRUE(app->isTVEnabled()) << "the application comes back when the window closes";
}

TEST_P(ServicesFenetre, WithoutTheRightNobodysFileIsShown)
{
    // Removed before the load, since the right is asked when the menu item is loaded, ahead of the
    // waiting panel.
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_HABILITATION'");
    OEditionServices& f = fenetre();
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    app->toOutils()->load(321);
    EXPECT_FALSE(f.attentePanel()->isVisible());
    EXPECT_EQ(f.intervenantEOD()->count(), 0);
}

TEST_P(ServicesFenetre, LinesCountInTutorialEquivalentHoursWithTheTpRuleOfTheCorps)
{
    OEditionServices& f = ouvrir();
    choisir(f, "MARTIN");
    // Planned: 10 TP at TD 1/1 = 10, 4 CM at 3/2 = 6 on INF101.
    ASSERT_EQ(f.serviceEOD()->count(), 2);
    // The CM and TP hours of one element share a line, so MARTIN has one planned line of 10 + 6
    // and one realised line of 10.
    const auto p = f.serviceEOD()->displayedObjects()[0];
    EXPECT_EQ(p->valueForKey("typeAction").toString(), "P") << "planned before realised";
    EXPECT_EQ(total(p), "16.00");
    EXPECT_EQ(total(f.serviceEOD()->displayedObjects()[1]), "10.00");
    EXPECT_EQ(f.form()->oconstTService->text(), "192");
    EXPECT_EQ(f.form()->oconstTCategorie->text(), "PEU");
    EXPECT_EQ(f.form()->oconstTFonction->text(), "Enseignant - UNIV");

    choisir(f, "PETIT");
    // A "Vacataire": 10 TP at 2/3; the other hours (EXT) without any ratio.
    const auto& l = f.serviceEOD()->displayedObjects();
    // One line per element and kind: the planned TP (10 x 2/3 = 6.67), the planned TD, then the
    // realised EXT hours, taken as entered.
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(total(l[0]), "6.67");
    EXPECT_EQ(total(l[1]), "2.00");
    EXPECT_EQ(total(l[2]), "5.50");
    // A structure counts once as planned and once as realised, hence three rows for two
    // structures.
    EXPECT_EQ(f.composanteEOD()->count(), 3) << "planned SCIENCES and LETTRES, realised SCIENCES";

    choisir(f, "DURAND");
    // With the ratio of 2/3 his 6 TP hours would give 4.00; 6.00 shows that the TD ratio was taken
    // in spite of corps 999.
    EXPECT_EQ(total(f.serviceEOD()->displayedObjects()[0]), "6.00") << "a doctoral contract counts as corps 551";
}

TEST_P(ServicesFenetre, TotalsRunTheirProcedureOncePerSelectionAndStayNumbers)
{
    OEditionServices& f = ouvrir();
    // The count is taken after the opening, and only the difference is checked, so calls made
    // while the window opens do not matter.
    const int avant = f.appelsTotaux();
    choisir(f, "MARTIN");
    EXPECT_EQ(f.appelsTotaux() - avant, 2) << "one planned and one realised total";
    ASSERT_TRUE(f.totalPrevision().has_value());
    // Within the statutory service: TP at the TD ratio, the special computation.
    EXPECT_EQ(*f.totalPrevision(), Decimal(16));
    EXPECT_EQ(f.form()->oconstTPrevision->text(), "16.00 HTD");
    EXPECT_EQ(f.form()->oconstTSpecial->text(), "CALCUL SPECIAL");
    choisir(f, "PETIT");
    // The total is kept as an exact fraction and rounded only when shown: 26/3 is displayed as
    // 8.67. Adding the rounded lines would give 8.67 too, so only this comparison tells the two
    // apart.
    EXPECT_EQ(*f.totalPrevision(), Decimal::fraction(26, 3)) << "exact: 20/3 + 2";
    EXPECT_EQ(f.form()->oconstTPrevision->text(), "8.67 HTD");
    EXPECT_EQ(f.form()->oconstTSpecial->text(), "");
}

// A doctoral contract counts as corps 551: its total and its sheet count its 6 TP hours at the TD
// ratio as its lines and its export line do.
TEST_P(ServicesFenetre, ADoctoralContractsTotalAndSheetCountAsItsLines)
{
    OEditionServices& f = ouvrir();
    choisir(f, "DURAND");
    EXPECT_EQ(total(f.serviceEOD()->displayedObjects()[0]), "6.00");
    EXPECT_EQ(f.form()->oconstTPrevision->text(), "6.00 HTD");
    EXPECT_EQ(f.form()->oconstTSpecial->text(), "CALCUL SPECIAL");
    // Skipped only at this point, so that the checks on the window still run on a machine without
    // pdftotext.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    ui::RecordingWorkspace workspace;
    // The planned sheets, kind 1, ask for a confirmation even for one person, and Default accepts
    // it. The realised sheets, kind 2, are printed in the tests below with no such question
    // expected.
    alerts.expect("IMPRESSION", {}, AlertAnswer::Default);
    const QString pdf = f.constructReportPDF(1);
    ASSERT_FALSE(pdf.isEmpty());
    QProcess texte;
    texte.start("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(texte.waitForFinished(30000));
    const QString lu = QString::fromUtf8(texte.readAllStandardOutput());
    // The total is looked for by its label in the page's text. simplified() reduces the layout's
    // runs of spaces to one, so the comparison does not depend on column positions. The sheet
    // writes a decimal comma where the window writes a point.
    QString totalImprime;
    for (const QString& l : lu.split('\n'))
        if (l.contains(QStringLiteral("Total en heures équivalent TD")))
            totalImprime = l.simplified();
    EXPECT_EQ(totalImprime, QStringLiteral("Total en heures équivalent TD 6,00")) << lu.toStdString();
}

TEST_P(ServicesFenetre, PracticalWorkBeyondTheStatutoryServiceCountsAtItsOwnRatio)
{
    // A service of 10 hours: 6 of CM leave 4 for TP at the TD ratio, the 6 other TP hours count 2/3.
    db->exec("UPDATE PALST_AGENT_FONCTION SET NB_HEURES_SERVICE = 10 WHERE NO_INDIVIDU = 101");
    OEditionServices& f = ouvrir();
    choisir(f, "MARTIN");
    EXPECT_EQ(f.form()->oconstTService->text(), "10");
    ASSERT_TRUE(f.totalPrevision().has_value());
    // 6 for the CM, 4 for the TP within the service and 6 x 2/3 = 4 for the TP beyond it make 14.
    // With all TP at the TD ratio it would be 16, and with all of it at 2/3 it would be 12.67.
    EXPECT_EQ(*f.totalPrevision(), Decimal(14));
    EXPECT_EQ(f.form()->oconstTSpecial->text(), "CALCUL SPECIAL");
}

TEST_P(ServicesFenetre, EachKindOfRowIsReadOncePerLoadWhateverThePersonsChosen)
{
    OEditionServices& f = ouvrir();
    // A copy of the counters as they stand after the load, compared with those read again after
    // four selections. MARTIN is chosen twice, so coming back to a person is covered as well.
    const auto avant = f.lectures();
    for (const char* nom : {"MARTIN", "PETIT", "DURAND", "MARTIN"})
        choisir(f, nom);
    for (const char* e : {"VVrelPrevisionnelNiveau3", "VVrelServiceNiveau3", "VVrelPrevisionnelNiveau4", "VVrelServiceNiveau4",
                          "VVrelPrevisionnelNiveau5", "VVrelServiceNiveau5", "VrelMaquetteHoraireCode", "VVrelServiceNiveau1"}) {
        // Exactly 1 is asked, not merely an unchanged count: an entity missing from the counters
        // would give 0 and fail here.
        EXPECT_EQ(avant.value(e), 1) << e;
        EXPECT_EQ(f.lectures().value(e), 1) << e;
    }
}

TEST_P(ServicesFenetre, AZeroDenominatorLeavesTheLinesUncomputedWithOneAlertPerLoad)
{
    db->exec("UPDATE VREL_MAQUETTE_HORAIRE_CODE SET MHCO_DENOMINATEUR = 0 WHERE MHCO_CODE = 'TP'");
    OEditionServices& f = fenetre();
    app->toOutils()->load(321);
    // The alert is announced before continuerAfficher because the ratios are checked during the
    // load. Choosing PETIT and MARTIN afterwards must not raise it again.
    alerts.expect("ATTENTION");
    f.continuerAfficher();
    alerts.verify();
    choisir(f, "PETIT");
    const auto& l = f.serviceEOD()->displayedObjects();
    EXPECT_EQ(total(l[0]), "") << "10 TP hours at 2/0: no value";
    EXPECT_EQ(total(l[1]), "2.00");
    // The number is empty and only the unit remains. The total is not reduced to the 2 TD hours
    // that could be computed.
    EXPECT_EQ(f.form()->oconstTPrevision->text(), " HTD") << "the procedure gives no total either";
    choisir(f, "MARTIN");
    EXPECT_EQ(total(f.serviceEOD()->displayedObjects()[0]), "16.00") << "TP at the TD ratio needs no TP ratio";
}

TEST_P(ServicesFenetre, BadPersonnelFilesGiveOneAlertPerLoad)
{
    OEditionServices& f = fenetre();
    // The outside application answers records cut after the corps for two persons.
    f.setLecteurRh([](qlonglong no, const QDate&) {
        return no == 102 ? QStringList{"OUI$Vacataire$UNIV$553$$0$0$$EXT$0$", ""} : QStringList{"OUI$Enseignant$UNIV$553$", ""};
    });
    app->toOutils()->load(321);
    // Both persons are gathered in one message, in an order that differs from the list's, where
    // DURAND comes before MARTIN.
    alerts.expect("IMPOSSIBLE...", "Le dossier de MARTIN Anne pose probleme !\nLe dossier de DURAND Luc pose probleme !");
    f.continuerAfficher();
    alerts.verify();
    ASSERT_EQ(f.intervenantEOD()->count(), 3) << "they stay listed";
    const auto r = f.intervenantEOD()->displayedObjects()[ligne(f, "MARTIN")];
    // The cut record begins with "OUI", yet the person is shown as "NON": an incomplete record is
    // not used in part.
    EXPECT_EQ(r->valueForKey("dossierAJour").toString(), "NON");
    EXPECT_EQ(r->valueForKey("categorie").toString(), "");
}

TEST_P(ServicesFenetre, TheUnfilteredFetchCompletesEachPersonAsTheLoadDid)
{
    OEditionServices& f = ouvrir();
    // Each filter is set in the form and takes effect when limiterIntervenants is called. The name
    // is cleared before the category is chosen, so the two are tested apart.
    f.form()->oconstTNom->setText("ma");
    f.limiterIntervenants();
    ASSERT_EQ(f.intervenantEOD()->count(), 1) << "a lower-case prefix matches";
    f.form()->oconstTNom->clear();
    f.form()->oconstTSelCategorie->setCurrentIndex(4); // EXT
    f.limiterIntervenants();
    ASSERT_EQ(f.intervenantEOD()->count(), 1);
    EXPECT_EQ(f.intervenantEOD()->displayedObjects()[0]->valueForKey("nomUsuel").toString(), "PETIT");

    // Back to no filter at all, which fetches the persons again. The values completed from the
    // personnel files are not part of that fetch, so the loop checks that each person has them
    // anew.
    f.form()->oconstTSelCategorie->setCurrentIndex(0);
    f.limiterIntervenants();
    ASSERT_EQ(f.intervenantEOD()->count(), 3);
    for (const auto& r : f.intervenantEOD()->displayedObjects()) {
        EXPECT_EQ(r->valueForKey("dossierAJour").toString(), "OUI") << r->valueForKey("nomUsuel").toString().toStdString();
        EXPECT_FALSE(r->valueForKey("categorie").toString().isEmpty());
    }
    // And a filter after it still finds them by their completion.
    f.form()->oconstTSelDossier->setCurrentIndex(1);
    // The three files are up to date, so this filter must keep all three. Persons fetched without
    // their completion would be dropped here.
    f.limiterIntervenants();
    EXPECT_EQ(f.intervenantEOD()->count(), 3);
}

TEST_P(ServicesFenetre, TwoPersonsSelectedEmptyTheLinesAndTotals)
{
    OEditionServices& f = ouvrir();
    // One person is chosen first so that there are lines and totals to empty; otherwise the checks
    // would pass on a window that had shown nothing.
    choisir(f, "MARTIN");
    f.form()->intervenantTBV->selectRowIndexes({0, 1}, false);
    EXPECT_EQ(f.serviceEOD()->count(), 0);
    EXPECT_EQ(f.servicePlusEOD()->count(), 0);
    EXPECT_EQ(f.form()->oconstTPrevision->text(), "");
    EXPECT_EQ(f.form()->oconstTRealise->text(), "");
}

// Sheets ---------------------------------------------------------------------------------------

int pages(const QString& pdf)
{
    // Page count taken from the "Pages:" line that pdfinfo prints, the label being six characters
    // long. Without such a line the result is -1, which matches no expected count.
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& l : out.split('\n'))
        if (l.startsWith("Pages:"))
            return l.mid(6).trimmed().toInt();
    return -1;
}

TEST_P(ServicesFenetre, ThreePlannedSheetsInOnePdfAskFirstThenAuditAndBroadcast)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "pdfinfo missing";
    OEditionServices& f = ouvrir();
    ui::RecordingWorkspace workspace;
    f.form()->intervenantTBV->selectRowIndexes({0, 1, 2}, false);
    // Alternate is the "NON" answer. The refusal goes through the button, while the accepted print
    // calls constructReportPDF directly to get the file's path.
    alerts.expect("IMPRESSION", {}, AlertAnswer::Alternate);
    f.form()->imprimerPrevisionnelButton->click();
    alerts.verify();
    EXPECT_TRUE(workspace.opened().isEmpty()) << "\"NON\": nothing printed";
    EXPECT_EQ(db->rows("SELECT 1 FROM VREL_MAQUETTE_PREVISIONNEL_AP WHERE MPAP_EDITION IS NOT NULL").size(), 0u);

    f.form()->intervenantTBV->selectRowIndexes({0, 1, 2}, false);
    alerts.expect("IMPRESSION", {}, AlertAnswer::Default);
    const QString pdf = f.constructReportPDF(1);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(workspace.opened(), QStringList{pdf});
    EXPECT_EQ(pages(pdf), 3);
    // The edition date is set on each planned row of the persons printed, five here, whereas the
    // audit has one entry per sheet, three here.
    EXPECT_EQ(db->rows("SELECT 1 FROM VREL_MAQUETTE_PREVISIONNEL_AP WHERE MPAP_EDITION IS NOT NULL").size(), 5u);
    EXPECT_EQ(audit().filter("IMPRIMER VREL_MAQUETTE_PREVISIONNEL_AP").size(), 3);
    EXPECT_TRUE(app->diffusions.contains("VREL_MAQUETTE_PREVISIONNEL_AP"));

    // Each print its own file; all of them gone when the program ends.
    f.form()->intervenantTBV->selectRow(0, false);
    // DURAND, in row 0, has no realised hours and still gets a sheet.
    const QString second = f.constructReportPDF(2);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, pdf);
    EXPECT_TRUE(audit().last().startsWith("IMPRIMER VREL_MAQUETTE_CHARGES_AP"));
    // Called here in place of the program's end, to check that both files were registered for
    // removal.
    FichiersTemporaires::supprimerTout();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(second));
}

// A print that makes no document records no edition date and no audit entry.
TEST_P(ServicesFenetre, APrintThatMakesNoDocumentRecordsNothing)
{
    OEditionServices& f = ouvrir();
    ui::RecordingWorkspace workspace;
    for (const char* nom : {"OEditionServicesInternes.rpt", "OEditionServicesExternes.rpt"}) {
        // The file object is destroyed at each turn of the loop, which closes it and writes its
        // content to disk before the print reads it.
        QFile modele(QDir(dir.path()).filePath(nom));
        ASSERT_TRUE(modele.open(QIODevice::WriteOnly));
        modele.write("ce n'est pas un modele");
    }
    f.form()->intervenantTBV->selectRowIndexes({0, 1, 2}, false);
    alerts.expect("IMPRESSION", {}, AlertAnswer::Default);
    // One error per person: a sheet that fails does not stop the following ones from being tried.
    for (int i = 0; i < 3; ++i)
        alerts.expect("ERREUR");
    EXPECT_TRUE(f.constructReportPDF(1).isEmpty());
    alerts.verify();
    EXPECT_TRUE(workspace.opened().isEmpty());
    EXPECT_EQ(db->rows("SELECT 1 FROM VREL_MAQUETTE_PREVISIONNEL_AP WHERE MPAP_EDITION IS NOT NULL").size(), 0u);
    EXPECT_TRUE(audit().filter("IMPRIMER").isEmpty());
}

TEST_P(ServicesFenetre, AFileNotUpToDateIsSkippedWithItsAlert)
{
    db->exec("UPDATE PALST_AGENT_FONCTION SET TEM_DOSSIER_A_JOUR = 'NON' WHERE NO_INDIVIDU = 102");
    OEditionServices& f = ouvrir();
    ui::RecordingWorkspace workspace;
    f.form()->intervenantTBV->selectRowIndexes({0, 1, 2}, false);
    alerts.expect("IMPOSSIBLE...", "Le dossier de PETIT Paul n'est pas a jour !");
    const QString pdf = f.constructReportPDF(2);
    // DURAND and MARTIN remain: one skipped person does not cancel the print, and the pages and
    // audit entries count only the sheets made.
    ASSERT_FALSE(pdf.isEmpty());
    if (!QStandardPaths::findExecutable("pdfinfo").isEmpty())
        EXPECT_EQ(pages(pdf), 2);
    EXPECT_EQ(audit().filter("IMPRIMER").size(), 2);
}

// The load keeps a year's lines as compact values, not as a record (and a map of its keys) per
// line: thousands of lines held that way made each load take tens of megabytes of new memory.
class ServicesVolume : public ServicesTest {};

TEST_P(ServicesVolume, TheLoadHoldsItsLinesWithoutARecordPerLine)
{
    // 150 persons with 8 activities, each planned and realised, make 2400 rows of hours, spread
    // over 40 x 3 = 120 activities.
    constexpr int personnes = 150, activitesParPersonne = 8;
    QList<qlonglong> activites;
    for (int e = 0; e < 40; ++e) {
        const qlonglong mec = element(qPrintable(QStringLiteral("EC%1").arg(e)), e % 2 ? sciences : lettres);
        for (const char* code : {"CM", "TD", "TP"})
            activites << activite(mec, code, e % 2);
    }
    // One transaction for all the rows, which spares a commit for each insertion.
    db->beginTransaction();
    for (int p = 0; p < personnes; ++p) {
        const qlonglong pers = personne(qPrintable(QStringLiteral("NOM%1").arg(p)), "Prenom");
        for (int k = 0; k < activitesParPersonne; ++k) {
            // The steps of 13 keep a person's eight activities distinct: for the first person they
            // are 0, 13, 26 and so on up to 91, below the 120 available. The 7 shifts the start
            // from one person to the next.
            const qlonglong ap = activites[(p * 7 + k * 13) % activites.size()];
            prevu(pers, ap, 1.5 + k);
            realise(pers, ap, 1 + k);
        }
    }
    db->commitTransaction();
    OEditionServices& f = fenetre();
    app->toOutils()->load(321);
    // Bytes in use in the allocator, read just before and just after the load so that the
    // preparation of the data is not counted. Anything allocated between the two readings goes
    // into the result.
    const size_t avant = mallinfo2().uordblks;
    f.continuerAfficher();
    ASSERT_EQ(f.intervenantEOD()->count(), personnes);
    const size_t apres = mallinfo2().uordblks;
    // Each planned or realised hour row gives a line to each of the three levels, or shares one.
    const int heures = personnes * activitesParPersonne * 2;
    // The sizes are unsigned, so a heap that had shrunk would give a huge difference; it counts as
    // 0 instead.
    const double parHeure = apres > avant ? double(apres - avant) / heures : 0.0;
    // About 9 KB with a record per line, well under 1 KB without.
    EXPECT_LT(parHeure, 1000.0) << parHeure << " bytes kept per row of hours";
    // Chosen after the measure, so that the rows made for display are not counted in it. The
    // compact values must still give lines with a total.
    choisir(f, "NOM0");
    ASSERT_GT(f.serviceEOD()->count(), 0);
    EXPECT_FALSE(total(f.serviceEOD()->displayedObjects()[0]).isEmpty());
}

// Run on sqlite alone, unlike the two suites instantiated at the end, which take each database
// that backends() returns.
INSTANTIATE_TEST_SUITE_P(Bases, ServicesVolume, ::testing::Values(QStringLiteral("sqlite")));

// Exports --------------------------------------------------------------------------------------

class ServicesExport : public ServicesFenetre {
public:
    // Runs one export from the window and returns the file's bytes, or nothing if no file was
    // written. The tag picks the export and also names the file, so several exports in one test do
    // not overwrite each other.
    QByteArray exporter(OEditionServices& f, int tag)
    {
        const QString chemin = temporaire.filePath(QStringLiteral("export%1.xls").arg(tag));
        // The path is captured by value because the chooser stays installed after this method
        // returns.
        app->printing().setSavePathChooser([chemin](const QString&, const QString&) { return chemin; });
        for (auto* cell : f.oconstTExportation()->cells())
            if (ui::Matrix::tag(cell) == tag)
                cell->setChecked(true);
        // The 3 counts the persons listed, not the lines written: export 11 writes four lines for
        // them. A test that filters the list down would need another text here.
        alerts.expect("ATTENTION", "EXPORTATION de 3 lignes.\nCela peut prendre plusieurs minutes.\nEtes-vous sur de vouloir continuer ?");
        f.form()->exporterButton->click();
        QFile file(chemin);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_P(ServicesExport, ByStructurePlannedAndRealised)
{
    OEditionServices& f = ouvrir();
    const std::string onze = exporter(f, 11).toStdString();
    EXPECT_EQ(onze, std::string("Nom\tPrenom\tCategorie\tPosition\tComposante\tCM (P)\tTD (P)\tTP (P)\tAutre (P)\thETD (P)\n"
                               "DURAND\tLuc\tE3C\tEnseignant - UNIV\tSCIENCES\t0,00\t0,00\t6,00\t0,00\t6,00\n"
                               "MARTIN\tAnne\tPEU\tEnseignant - UNIV\tSCIENCES\t4,00\t0,00\t10,00\t0,00\t16,00\n"
                               "PETIT\tPaul\tEXT\tVacataire - UNIV\tLETTRES\t0,00\t2,00\t0,00\t0,00\t2,00\n"
                               "PETIT\tPaul\tEXT\tVacataire - UNIV\tSCIENCES\t0,00\t0,00\t10,00\t0,00\t6,67\n"));
    const QList<QByteArray> douze = exporter(f, 12).split('\n');
    // The header, four lines, and the empty piece that follows the last line break.
    ASSERT_EQ(douze.size(), 6);
    EXPECT_EQ(douze[3].toStdString(), "PETIT\tPaul\tEXT\tVacataire - UNIV\tLETTRES\t0,00\t2,00\t0,00\t0,00\t2,00\t\t\t\t\t")
        << "no realised line there: five empty fields";
    // Five columns for the person and structure, five planned and five realised: 15 columns, so 14
    // tabs.
    EXPECT_EQ(douze[0].count('\t'), 14);
    EXPECT_EQ(douze[2].toStdString(), std::string("MARTIN\tAnne\tPEU\tEnseignant - UNIV\tSCIENCES\t4,00\t0,00\t10,00\t0,00\t16,00\t0,00\t0,00\t10,00\t0,00\t10,00"));
    EXPECT_EQ(douze[4].toStdString(), std::string("PETIT\tPaul\tEXT\tVacataire - UNIV\tSCIENCES\t0,00\t0,00\t10,00\t0,00\t6,67\t0,00\t0,00\t0,00\t5,50\t5,50"));
}

// A name holding a tab or a line break stays in its cell; one that a spreadsheet would run as a
// formula is written as text.
TEST_P(ServicesExport, DatabaseTextsStayInTheirCells)
{
    // Tab and line break each become a space, and the leading "=" gets an apostrophe: the first
    // name is expected as "'=Pa ul x".
    db->exec("UPDATE " + db->tableFor("PalstIndividu") + " SET PRENOM = ? WHERE PERS_ID = ?", {"=Pa\tul\nx", petit});
    OEditionServices& f = ouvrir();
    // Exports 21 and 22 write nothing without a chosen structure; 11 and 12 are run with the same
    // choice.
    f.form()->oconstTSelComposante->setCurrentIndex(1);
    for (int tag : {11, 12, 21, 22}) {
        SCOPED_TRACE(tag);
        // trimmed() removes the final line break, which would otherwise leave an empty last piece.
        // It also removes tabs at the end, so the tab count holds as long as the last line ends
        // with a filled field.
        const QList<QByteArray> lignes = exporter(f, tag).trimmed().split('\n');
        ASSERT_GE(lignes.size(), 2);
        int petits = 0;
        for (const QByteArray& l : lignes) {
            EXPECT_EQ(l.count('\t'), lignes.first().count('\t')) << l.toStdString();
            if (l.startsWith("PETIT\t")) {
                ++petits;
                EXPECT_TRUE(l.startsWith("PETIT\t'=Pa ul x\t")) << l.toStdString();
            }
        }
        // Without this, an export that left PETIT out would pass with his cells unchecked.
        EXPECT_GE(petits, 1);
    }
}

TEST_P(ServicesExport, OwnStructureAndOthersNeedAChosenStructureAndSaySoOtherwise)
{
    OEditionServices& f = ouvrir();
    // The cell is ticked by hand instead of through exporter, which expects the confirmation; here
    // the export stops before asking it.
    for (auto* cell : f.oconstTExportation()->cells())
        if (ui::Matrix::tag(cell) == 21)
            cell->setChecked(true);
    alerts.expect("EXPORTATION", "Aucune ligne exportée : choisissez d'abord une composante budgétaire.");
    f.form()->exporterButton->click();
    alerts.verify();

    f.form()->oconstTSelComposante->setCurrentIndex(1);
    const QList<QByteArray> l = exporter(f, 22).split('\n');
    ASSERT_EQ(l.size(), 5);
    // Seven columns for the person, then four groups of five: planned in the own structure,
    // planned in the others, realised in the own structure, realised in the others. That makes 27
    // columns and 26 tabs.
    EXPECT_EQ(l[0].count('\t'), 26);
    // PETIT is assigned to LETTRES: SCIENCES is among the others.
    EXPECT_EQ(l[3].toStdString(), std::string("PETIT\tPaul\tEXT\tVacataire - UNIV\tLETTRES\t192\t0\t0,00\t2,00\t0,00\t0,00\t2,00\t0,00\t0,00\t10,00\t0,00\t6,67"
                               "\t\t\t\t\t\t0,00\t0,00\t0,00\t5,50\t5,50"));
}

// Each fixture class needs its own instantiation: ServicesExport inherits the data of
// ServicesFenetre but not its tests, which therefore do not run twice.
INSTANTIATE_TEST_SUITE_P(Bases, ServicesFenetre, ::testing::ValuesIn(testing_support::backends()));
INSTANTIATE_TEST_SUITE_P(Bases, ServicesExport, ::testing::ValuesIn(testing_support::backends()));

} // namespace
