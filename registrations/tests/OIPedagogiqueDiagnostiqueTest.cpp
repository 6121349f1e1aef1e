// The credit diagnostics, by elements and by units, on the registration fixture: the totals and red
// rows of a list, the groups of the login's diploma years by parity, the students and the lists of
// one of them, and the four prints read back.
#include "ui_Fiche1.h"
#include "ui_OIPedagogiqueFiche.h"
#include "ui_OIPedagogiqueDiagnostique.h"
#include "FicheInscriptionsApp.h"
#include "ModelesImpression.h"
#include "OIPedagogiqueDiagnostique.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

TEST(DiagnosticCredits, TotalsAndRedRowsByExemptionAndCountingFlag)
{
    // Each line is credits, counting flag and exemption code; compte is the part of the total
    // whose flag is set, and rouges has one entry per line.
    struct Cas {
        const char* nom;
        QList<diagnostic::Ligne> lignes;
        const char *total, *compte;
        QList<bool> rouges;
    };
    const QVariant rien;
    // In "mixed", 6 + 3 = 9 with the 3 under code 10 left out, and 6 counted. The second line is
    // red because its flag is 0; the third also has 0 but stays plain, as it is out of the
    // credits. In "unset flag", 4 + 1.5 = 5.5 and only 1.5 counts.
    const Cas cas[] = {
        // 6 counted, 3 not counted, 3 exempted with 10.
        {"mixed", {{6, 1, 0}, {3, 0, 0}, {3, 0, 10}}, "9", "6", {false, true, false}},
        {"out of credits", {{5, 1, 99}, {2, 1, rien}}, "2", "2", {false, false}},
        // A flag that is not set counts for nothing and shows so; other exemptions count.
        {"unset flag", {{4, rien, 4}, {1.5, 1, 12}}, "5.5", "1.5", {true, false}},
        {"no credits", {{rien, 1, 0}}, "0", "0", {false}},
        {"empty", {}, "0", "0", {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto t = diagnostic::totaux(c.lignes);
        EXPECT_EQ(t.total.toString(), c.total);
        EXPECT_EQ(t.acquis.toString(), c.compte);
        QList<bool> rouges;
        // Red is decided line by line, apart from the sums: a line without credits whose flag is
        // set stays plain.
        for (const auto& l : c.lignes)
            rouges << diagnostic::enRouge(l);
        EXPECT_EQ(rouges, c.rouges);
    }
}

// Opens either diagnostic window on the registration fixture and reads back what it shows: the
// groups as short texts, the red rows through the cell delegate and the prints as plain text.
class Diagnostic : public FicheInscriptionsApp {
public:
    void SetUp() override
    {
        FicheInscriptionsApp::SetUp();
        // Every placement counts but EC-A2, EC-D1 (exempted for Alice) and UEB.
        db->exec("UPDATE VREL_MAQUETTE_REPARTITION_EC SET MREC_COMPTABILISABLE = CASE WHEN MREC_KEY IN (?, ?) THEN 0 ELSE 1 END",
                 {ins.mrecA2, ins.mrecD1});
        // UEB is the only unit that doesn't count, so it is the only one expected in red.
        db->exec("UPDATE VREL_MAQUETTE_REPARTITION_UE SET MRUE_COMPTABILISABLE = CASE WHEN MRUE_KEY = ? THEN 0 ELSE 1 END", {ins.mrueB});
        // A student of the mathematics licence, on which the user holds no right.
        const qlonglong math = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 7777}, {"fannKey", 2025}, {"adrNom", "LEROY"}, {"adrPrenom", "Marc"},
                                                                         {"fgraCode", "L"}, {"idiplAnneeSuivie", 1}, {"fspnKey", faculty.speLicenceMath}})
                                   .toLongLong();
        // Registered in the same unit and element as the others: if the rights were not applied,
        // this student would show up as a further group or head count.
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", math}, {"mrecKey", ins.mrecA1}, {"mrueKey", ins.mrueA}, {"fannKey", 2025}, {"imrecSemestre", 1}});
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", math}, {"mrueKey", ins.mrueA}, {"fannKey", 2025}, {"imrueSemestre", 1}});
    }
    void ouvrir(const char* classe, int tag, bool avecDiplome)
    {
        start();
        // The diploma year is chosen before the window is loaded, so the first list of groups is
        // already limited to it.
        if (avecDiplome)
            choisirLicenceInfo(1);
        gestion = app->toOutils()->manager("OGestionIPedagogiques");
        // Both diagnostic windows are reached through their common type; the cast gives null for
        // any other class, and the assertion stops there.
        d = dynamic_cast<OIPedagogiqueDiagnostique*>(gestion->fenetre(QLatin1String(classe)));
        ASSERT_TRUE(d);
        gestion->load(tag);
        ASSERT_TRUE(d->oconstPanel()->isVisible());
    }
    Ui::OIPedagogiqueDiagnostique& u() { return *d->ui(); }
    // "level:total:students" of each group.
    QStringList groupes()
    {
        QStringList out;
        for (const auto& g : d->formationEOD.displayedObjects())
            out << QStringLiteral("%1 %2:%3:%4")
                       .arg(foundation::displayText(g->valueForKey("fdipAbreviation")), foundation::displayText(g->valueForKey("idiplAnneeSuivie")),
                            foundation::displayText(g->valueForKey("ectsSomme")), foundation::displayText(g->valueForKey("nbEtudiants")));
        return out;
    }
    QList<bool> rouges(ui::TableView* table)
    {
        QList<bool> out;
        for (int k = 0; k < table->displayGroup()->count(); ++k) {
            // A fresh cell for each row, as the delegate may leave a plain cell untouched and the
            // colour of the row before would show through.
            ui::CellAppearance cell;
            d->tableViewWillDisplayCell(table, cell, table->tableColumns().first(), k);
            // Both colours are required: white text without the red ground doesn't count as a red
            // row.
            out << (cell.backgroundColor == QColor(Qt::red) && cell.textColor == QColor(Qt::white));
        }
        return out;
    }
    QString pdfTexte(const QString& pdf)
    {
        QProcess texte;
        // The "-" sends the text to standard output instead of a file. An empty text comes back
        // when the tool can't be started or takes more than 30 seconds.
        texte.start("pdftotext", {pdf, "-"});
        return texte.waitForFinished(30000) ? QString::fromUtf8(texte.readAllStandardOutput()) : QString();
    }

    OIPedagogiqueDiagnostique* d = nullptr;
};

// The code isn't on the registration row itself; the path goes through its placement to the
// element, and the second one likewise to the unit.
const char* kCodeEc = "toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode";
const char* kCodeUe = "toVrelMaquetteRepartitionUe.toVrelMaquetteUe.mueCode";

TEST_F(Diagnostic, ElementsGroupsOfTheLoginsDiplomaYearsThenStudentListsTotalsAndRedRows)
{
    // Opened without a diploma year, to see the groups of every year the login has a right on.
    ouvrir("OIPedagogiqueDiagnostiqueEc", 220, false);
    // The application stays free; no diploma year chosen: every level the user may see, highest total first.
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_EQ(u().oconstTTitre->text(), "Semestre Impair");
    // A group gathers the students of a level who have the same total, so two students of LINF 1
    // with 15 and 3 credits make two groups.
    EXPECT_EQ(groupes(), (QStringList{"LINF 1:15:1", "LINF 1:3:1"}));
    // Nothing chosen yet; then a group: its student and her two lists.
    EXPECT_EQ(d->etudiantEOD.count(), 0);
    choisir(u().formationTBV, "ectsSomme", "15");
    EXPECT_EQ(colonne(d->etudiantEOD, "toVrelInscriptionEtudiant.adrNom"), QStringList{"MARTIN"});
    EXPECT_EQ(d->inscription1EOD.count(), 0);
    choisir(u().etudiantTBV, "toVrelInscriptionEtudiant.adrNom", "MARTIN");
    EXPECT_EQ(colonne(d->inscription1EOD, kCodeEc), (QStringList{"EC-A1", "EC-A2", "EC-B1", "EC-D1"}));
    // The two lists together make the group's 15: 9 here and 6 from EC-M1 below. Of the 9, only 6
    // count, because of EC-A2.
    EXPECT_EQ(u().oconstEc1TCredits->text(), "9");
    EXPECT_EQ(u().oconstEc1CCredits->text(), "6");
    // EC-A2 is red since it doesn't count. EC-D1 doesn't count either, but its exemption takes it
    // out of the credits, so it stays plain.
    EXPECT_EQ(rouges(u().inscription1TBV), (QList<bool>{false, true, false, false}));
    EXPECT_EQ(colonne(d->inscription2EOD, kCodeEc), QStringList{"EC-M1"});
    EXPECT_EQ(u().oconstEc2TCredits->text(), "6");
    EXPECT_EQ(u().oconstEc2CCredits->text(), "6");
    // The registration lists keep no selection.
    EXPECT_FALSE(d->selectionShouldChangeInTableView(u().inscription1TBV));
    EXPECT_FALSE(d->selectionShouldChangeInTableView(u().inscription2TBV));

    // Choosing another group replaces the list of students, and the lists of the one chosen before
    // give way to the new student's.
    choisir(u().formationTBV, "ectsSomme", "3");
    EXPECT_EQ(colonne(d->etudiantEOD, "toVrelInscriptionEtudiant.adrNom"), QStringList{"BERNARD"});
    choisir(u().etudiantTBV, "toVrelInscriptionEtudiant.adrNom", "BERNARD");
    EXPECT_EQ(u().oconstEc1TCredits->text(), "3");
    EXPECT_EQ(d->inscription2EOD.count(), 0);

    // The even semesters.
    d->oconstTSemestre->cellAtRow(0, 1)->click();
    EXPECT_EQ(u().oconstTTitre->text(), "Semestre Pair");
    EXPECT_EQ(groupes(), QStringList{"LINF 1:4:1"});
    u().formationTBV->selectRow(0, false);
    u().etudiantTBV->selectRow(0, false);
    EXPECT_EQ(colonne(d->inscription1EOD, kCodeEc), QStringList{"EC-C1"});
}

TEST_F(Diagnostic, UnitsListTheChosenUnitsElementsAndTheChosenDiplomaYearOnly)
{
    ouvrir("OIPedagogiqueDiagnostiqueUe", 221, true);
    // Two students share the first group. The 9 is the total each of them has and not their sum,
    // which would be 18.
    EXPECT_EQ(groupes(), (QStringList{"LINF 1:9:2", "LINF 1:6:1"}));
    choisir(u().formationTBV, "ectsSomme", "9");
    EXPECT_EQ(colonne(d->etudiantEOD, "toVrelInscriptionEtudiant.adrNom"), (QStringList{"DURAND", "MARTIN"}));
    choisir(u().etudiantTBV, "toVrelInscriptionEtudiant.adrNom", "MARTIN");
    EXPECT_EQ(colonne(d->inscription1EOD, kCodeUe), (QStringList{"UEA", "UEB", "UED"}));
    EXPECT_EQ(u().oconstEc1TCredits->text(), "9");
    // The 3 credits missing from the 9 are those of UEB, the one red row.
    EXPECT_EQ(u().oconstEc1CCredits->text(), "6");
    EXPECT_EQ(rouges(u().inscription1TBV), (QList<bool>{false, true, false}));
    // No unit chosen yet: no element.
    EXPECT_EQ(d->inscription2EOD.count(), 0);
    // Here the first list must accept a selection, unlike in the window by elements, because the
    // second list shows the elements of the chosen unit.
    EXPECT_TRUE(d->selectionShouldChangeInTableView(u().inscription1TBV));
    choisir(u().inscription1TBV, kCodeUe, "UEA");
    EXPECT_EQ(colonne(d->inscription2EOD, kCodeEc), (QStringList{"EC-A1", "EC-A2"}));
    // Only the elements of UEA are added up: 6 in total, 3 of them counted, the other 3 being
    // those of EC-A2 in red.
    EXPECT_EQ(u().oconstEc2TCredits->text(), "6");
    EXPECT_EQ(u().oconstEc2CCredits->text(), "3");
    EXPECT_EQ(rouges(u().inscription2TBV), (QList<bool>{false, true}));

    // Durand: a resigned student's units still add up.
    choisir(u().etudiantTBV, "toVrelInscriptionEtudiant.adrNom", "DURAND");
    EXPECT_EQ(u().oconstEc1TCredits->text(), "9");
    EXPECT_EQ(d->inscription2EOD.count(), 0);
}

TEST_F(Diagnostic, FourPrintsOfTheChosenGroupReadBack)
{
    // Keeps the paths of the documents the application would have opened, so the prints can be
    // counted and read back.
    ui::RecordingWorkspace workspace;
    struct Cas {
        const char* classe;
        int tag;
        const char* titre;
        const char* credits;
    };
    const Cas cas[] = {{"OIPedagogiqueDiagnostiqueEc", 220, "par E.C.", "15"}, {"OIPedagogiqueDiagnostiqueUe", 221, "par U.E.", "9"}};
    // The templates must lie in the test's resource folder before anything is printed; a failed
    // copy ends the test here.
    for (const char* m : {"OIPedagogiqueDiagnostiqueEtudiants", "OIPedagogiqueDiagnostiqueDetail", "OIPedagogiqueDiagnostiqueUeEtudiants",
                          "OIPedagogiqueDiagnostiqueUeDetail"})
        ASSERT_TRUE(testing_support::copierModele(dir.path(), m));
    start();
    choisirLicenceInfo(1);
    gestion = app->toOutils()->manager("OGestionIPedagogiques");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.classe);
        d = dynamic_cast<OIPedagogiqueDiagnostique*>(gestion->fenetre(QLatin1String(c.classe)));
        ASSERT_TRUE(d);
        gestion->load(c.tag);
        // The first row is the group with the highest total, which gives the 15 by elements and
        // the 9 by units of the table above.
        u().formationTBV->selectRow(0, false);
        // The workspace keeps adding to one list for both windows, so the prints of this pass are
        // found from the count reached before it.
        const int avant = int(workspace.opened().size());
        d->imprimerEtudiants();
        d->imprimerDetail();
        ASSERT_EQ(int(workspace.opened().size()), avant + 2);
        // Without the tool the contents can't be read; the two opened documents have been counted
        // by then.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            continue;
        const QString etudiants = pdfTexte(workspace.opened()[avant]);
        const QString detail = pdfTexte(workspace.opened()[avant + 1]);
        // Both prints carry the same heading, with the title, the year and the group and its head
        // count, and both name the student and her number.
        for (const QString& texte : {etudiants, detail})
            for (const QString& attendu : {QStringLiteral("Diagnostic des crédits %1").arg(QLatin1String(c.titre)), QStringLiteral("2025 / 2026"),
                                           QStringLiteral("L 1 - Licence Informatique Informatique generale - (%1 personne").arg(d->etudiantEOD.count()),
                                           QStringLiteral("MARTIN"), QString::number(ins.etudAlice)})
                EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString() << "\n" << texte.toStdString();
        EXPECT_TRUE(detail.contains("LINF"));
        // The figure alone is enough, since text extracted from a PDF may separate it from its
        // label.
        EXPECT_TRUE(etudiants.contains(QStringLiteral("Total de crédits : %1").arg(QLatin1String(c.credits))) ||
                    etudiants.contains(QLatin1String(c.credits)));
        d->oconstPanel()->close();
    }

    // Without a group chosen: refused; a group without students prints nothing.
    d->formationEOD.clearSelection();
    alerts.expect("IMPOSSIBLE...", "Pas de Formation de selectionnee !");
    d->imprimerEtudiants();
    alerts.verify();
    // The group is chosen again, so that the empty list of students is the only reason left for
    // not printing.
    d->formationEOD.setSelectionIndexes({0});
    d->etudiantEOD.setObjectArray({});
    const int avant = int(workspace.opened().size());
    d->imprimerDetail();
    EXPECT_EQ(int(workspace.opened().size()), avant);
    // The prints are real files outside the assertions' reach, so they are deleted once read.
    for (const QString& pdf : workspace.opened())
        QFile::remove(pdf);
}

} // namespace
