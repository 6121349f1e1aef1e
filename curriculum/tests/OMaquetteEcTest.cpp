// The element window on the small faculty with its elements: opening by its menu tag, the eight
// filters, the redirect from the units tab, the refresh of a changed table, the workload print and
// its spreadsheet export, the colours of the list and the edit state.
#include "FenetreEcApp.h"
#include "ui/Matrix.h"
#include "ui/ModalSession.h"
#include "ui/RecordingWorkspace.h"
#include "ui/ViewSwapper.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

TEST_F(FenetreEcTest, OpensOnTheYearsElementsWithTheFirstOneShown)
{
    EXPECT_FALSE(fenetre->oconstPanel()->isVisible());
    EXPECT_EQ(fenetre->oconstSwapView()->contentView(), descriptif->view());
    app->toOutils()->load(103);
    ASSERT_TRUE(fenetre->oconstPanel()->isVisible());
    EXPECT_EQ(codes(), (QStringList{"INF101", "INF102", "MAT101"}));
    EXPECT_EQ(selection(), "INF101");
    EXPECT_EQ(fenetre->myPrimaryKey.toLongLong(), e.inf101);
    EXPECT_EQ(champ("oconstTCode"), "INF101");

    // Every filter starts on "TOUT"; the disciplines of the year only, the budgets of the year.
    for (QComboBox* c : fenetre->filtres()) {
        EXPECT_EQ(c->currentIndex(), 0);
        EXPECT_EQ(c->itemText(0), "TOUT ---> Tout");
    }
    EXPECT_EQ(filtre(0)->count(), 3);
    EXPECT_EQ(filtre(0)->itemText(1), QStringLiteral("%1 ---> 26 ---> Mathematiques").arg(e.discMath));
    EXPECT_EQ(filtre(1)->itemText(1), QStringLiteral("LETTRES ---> %1").arg(e.budLettres));
    EXPECT_EQ(filtre(4)->itemText(5), "  ---> Rien");

    // The charges tab shows in its column.
    fenetre->oconstOnglet()->cellAtRow(0, 1)->click();
    ASSERT_TRUE(fenetre->onglet(1));
    EXPECT_EQ(fenetre->oconstSwapView()->contentView(), fenetre->onglet(1)->view());
    EXPECT_EQ(fenetre->oconstTTitre()->text(), "Charges d'enseignement");
}

TEST_F(FenetreEcTest, FiltersJoinTheirConditionsToTheYears)
{
    app->toOutils()->load(103);
    struct Cas {
        int filtre;
        QString code; // item code; "TOUT" for item 0
        QStringList attendu;
    };
    const QString info = QString::number(e.discInfo);
    // Each case adds to the filters chosen before it.
    const QList<Cas> cas = {
        {0, info, {"INF101", "INF102"}},
        {3, "N", {"INF102"}},
        {0, "TOUT", {"INF102", "MAT101"}},
        {3, "TOUT", {"INF101", "INF102", "MAT101"}},
        {1, "SCIENCES", {"INF101", "MAT101"}},
        {1, "TOUT", {"INF101", "INF102", "MAT101"}},
        {2, "O", {"INF102"}},
        {2, "TOUT", {"INF101", "INF102", "MAT101"}},
        {4, "+", {"INF102"}},
        {4, " ", {"MAT101"}},
        {4, "TOUT", {"INF101", "INF102", "MAT101"}},
        {7, "Z", {"INF102"}},
        {6, "=", {"INF102"}},
        {6, "-", {}},
    };
    for (const Cas& c : cas) {
        const int item = c.code == "TOUT" ? 0 : itemDe(c.filtre, c.code);
        ASSERT_GE(item, 0) << c.code.toStdString();
        choisir(c.filtre, item);
        EXPECT_EQ(codes(), c.attendu) << "filter " << c.filtre << " on '" << c.code.toStdString() << "'";
        EXPECT_EQ(selection(), c.attendu.value(0));
    }
    // An empty list shows no element in the tab.
    EXPECT_EQ(champ("oconstTCode"), "");
}

TEST_F(FenetreEcTest, FiltersFollowTheDisciplinesAndBudgetsChangedElsewhereKeepingTheirChoice)
{
    app->toOutils()->load(103);
    choisir(1, itemDe(1, "SCIENCES"));
    choisir(0, itemDe(0, QString::number(e.discInfo)));
    const QString discipline = filtre(0)->currentText(), budget = filtre(1)->currentText();
    // Rows written by their panels, which then broadcast their tables.
    const qlonglong chimie = db->insertRow("VrelFormationDiscipline", {{"fdscCode", "32"}, {"fdscCodeComplet", "32"},
                                                                        {"fdscLibelle", "Chimie"}, {"fdscValidite", "O"}})
                                 .toLongLong();
    app->mettreAJourLesAutresModules("VREL_FORMATION_DISCIPLINE");
    db->insertRow("VrelConstanteBudget", {{"fannKey", 2025}, {"cStructure", "DRO"}, {"lcStructure", "DROIT"}});
    app->mettreAJourLesAutresModules("VREL_CONSTANTE_BUDGET");
    EXPECT_GE(itemDe(0, QString::number(chimie)), 0);
    EXPECT_GE(itemDe(1, "DROIT"), 0);
    EXPECT_EQ(filtre(0)->currentText(), discipline);
    EXPECT_EQ(filtre(1)->currentText(), budget);
    EXPECT_EQ(codes(), QStringList{"INF101"}) << "the list still follows the filters";
}

TEST_F(FenetreEcTest, RedirectOpensOrResetsTheWindowOnTheElement)
{
    alerts.expect("Avertissement...", "Vous allez etre redirige directement sur le descriptif del 'E.C.");
    rediriger(e.mat101);
    alerts.verify();
    ASSERT_TRUE(fenetre->oconstPanel()->isVisible());
    EXPECT_EQ(selection(), "MAT101");
    EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), 2);
    EXPECT_EQ(champ("oconstTCode"), "MAT101");

    // Open with filters and a search typed: they are reset and the element is found.
    choisir(2, itemDe(2, "O"));
    fenetre->oconstTMecCode()->setText("INF");
    ASSERT_EQ(codes(), QStringList{"INF102"});
    rediriger(e.inf101);
    EXPECT_EQ(filtre(2)->currentIndex(), 0);
    EXPECT_EQ(fenetre->oconstTMecCode()->text(), "");
    EXPECT_EQ(selection(), "INF101");
    EXPECT_EQ(champ("oconstTCode"), "INF101");

    // An element the list does not hold leaves the table without a selection.
    rediriger(e.ancien);
    EXPECT_EQ(fenetre->oconstTBV()->selectedRow(), -1);
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(champ("oconstTCode"), "");
}

TEST_F(FenetreEcTest, RefreshKeepsTheRowOrTakesTheNewLastOnlyWhileOpen)
{
    app->toOutils()->load(103);
    fenetre->oconstTBV()->selectRow(2, false);
    ASSERT_EQ(selection(), "MAT101");
    db->exec("DELETE FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {e.mat101});
    app->mettreAJourLesAutresModules("VREL_MAQUETTE_EC");
    EXPECT_EQ(codes(), (QStringList{"INF101", "INF102"}));
    EXPECT_EQ(selection(), "INF102");
    EXPECT_EQ(champ("oconstTCode"), "INF102");

    // Hidden, the window ignores changes until it opens again.
    fenetre->oconstPanel()->hide();
    db->exec("DELETE FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {e.inf102});
    app->mettreAJourLesAutresModules("VREL_MAQUETTE_REPARTITION_AP");
    EXPECT_EQ(codes().size(), 2);
    app->toOutils()->load(103);
    EXPECT_EQ(codes(), QStringList{"INF101"});
}

TEST_F(FenetreEcTest, PrintFillsTheUsersRowsThenRendersTheReport)
{
    ui::RecordingWorkspace workspace;
    app->toOutils()->load(103);
    EXPECT_EQ(fenetre->mecChaine(), QStringLiteral("%1$%2$%3$$").arg(e.inf101).arg(e.inf102).arg(e.mat101));
    choisir(1, itemDe(1, "SCIENCES"));

    pendantLaSession([&] {
        EXPECT_EQ(fenetre->oconstTImpCombien()->text(), "selection de 2 E.C.");
        fenetre->continuerImpression();
    });
    fenetre->imprimerListe();
    EXPECT_FALSE(fenetre->alerteImpPanel()->isVisible());
    EXPECT_EQ(db->rows("SELECT MEC_CODE, COUNT(*) FROM VREL_EXPORTATION_EC_EFFECTIFS WHERE DLOG_KEY = ? GROUP BY MEC_CODE", {faculty.agent}),
              (QList<QVariantList>{{"INF101", 3}}));
    ASSERT_EQ(workspace.opened().size(), 1);
    const QString pdf = workspace.opened().first();
    EXPECT_TRUE(pdf.startsWith(QFileInfo(temporaire.path()).absoluteFilePath())) << pdf.toStdString();
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QProcess texte;
        texte.start("pdftotext", {pdf, "-"});
        ASSERT_TRUE(texte.waitForFinished(30000));
        const QString sortie = QString::fromUtf8(texte.readAllStandardOutput());
        EXPECT_TRUE(sortie.contains("2025 / 2026")) << sortie.toStdString();
        EXPECT_TRUE(sortie.contains("Travaux diriges Presentiel"));
    }

    // Elements without students: the panel closes, nothing is printed and the user is told why.
    choisir(4, itemDe(4, " "));
    ASSERT_EQ(codes(), QStringList{"MAT101"});
    pendantLaSession([&] { fenetre->continuerImpression(); });
    alerts.expect("ATTENTION", "Aucun effectif pour les E.C. de la liste : rien à imprimer.");
    fenetre->imprimerListe();
    alerts.verify();
    EXPECT_FALSE(fenetre->alerteImpPanel()->isVisible());
    EXPECT_EQ(workspace.opened().size(), 1);
    choisir(4, 0);

    // A failed fill keeps the panel for another try or a cancel; nothing is printed.
    db->exec("DROP TABLE VREL_EXPORTATION_EC_EFFECTIFS");
    alerts.expect("ERREUR...");
    pendantLaSession([&] {
        fenetre->continuerImpression();
        EXPECT_TRUE(fenetre->alerteImpPanel()->isVisible());
        fenetre->annulerImpression();
    });
    fenetre->imprimerListe();
    alerts.verify();
    EXPECT_FALSE(fenetre->alerteImpPanel()->isVisible());
    EXPECT_EQ(workspace.opened().size(), 1);

    // An empty list prints nothing, asks nothing and says so.
    choisir(6, itemDe(6, "-"));
    alerts.expect("IMPOSSIBLE...", "Il n'y a aucun E.C. dans la liste : rien à imprimer !");
    fenetre->imprimerListe();
    alerts.verify();
    EXPECT_FALSE(ui::ModalSessions::instance().isRunningModal());
}

TEST_F(FenetreEcTest, WorkloadExportNeedsABudgetAndWritesEighteenColumns)
{
    // The lecture: 10 hours, 2 groups planned, 31 students by 11 give 3 groups; its code counts 3/2.
    db->exec("UPDATE VREL_MAQUETTE_AP SET MAP_VALEUR = 10, MAP_SEUIL = 11, MAP_GROUPE_PREVU = 2 WHERE MAP_KEY = ?", {e.apCours});
    db->exec("UPDATE VREL_MAQUETTE_REPARTITION_AP SET MRAP_MUTUALISATION = 'Majeure' WHERE MRAP_KEY = ?", {e.lienCours});
    const QString fichier = temporaire.filePath("charges.xls");
    QString typeDemande;
    app->printing().setSavePathChooser([&](const QString&, const QString& type) {
        typeDemande = type;
        return fichier;
    });
    app->toOutils()->load(103);

    // Without a faculty chosen the export says what to choose.
    alerts.expect("IMPOSSIBLE...", "Choisissez d'abord une composante : les charges s'exportent composante par composante !");
    fenetre->exporterListe();
    alerts.verify();
    EXPECT_FALSE(ui::ModalSessions::instance().isRunningModal());
    EXPECT_FALSE(QFile::exists(fichier));

    choisir(1, itemDe(1, "SCIENCES"));
    pendantLaSession([&] {
        EXPECT_EQ(fenetre->oconstTExpCombien1()->text(), "selection de 2 E.C.");
        fenetre->continuerExportation1();
    });
    fenetre->exporterListe();
    EXPECT_FALSE(fenetre->alerteExpPanel1()->isVisible());
    EXPECT_EQ(typeDemande, "xls");
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lignes = QString::fromLatin1(f.readAll()).split('\n');
    ASSERT_EQ(lignes.size(), 5); // the header, three activities, the last line feed
    EXPECT_EQ(lignes[0], "Discipline\tEC_Code\tEC_Libelle\tAP_Parite\tAP_Code\tAP_Mode\tAP_Mutualisation\tAP_Valeur\tAP_Seuil\tAP_Libelle\t"
                         "AP_Effectif_Total\tAP_Effectif_Present \tAP_Effectif_Difference\tAP_Grp_Prevu\tAP_Grp_Calcule\tAP_HETD_Prevu\t"
                         "AP_HETD_Calcule\tAP_Intervenants");
    // Odd before even; the activity without parity comes first, as a descending order puts empty values.
    EXPECT_EQ(lignes[1].section('\t', 3, 4), "\tTP");
    EXPECT_EQ(lignes[2], "27\tINF101\tElement INF101\t1\tCM\tP\tMajeure\t10.00\t11.00\tCours Presentiel\t31.00\t30.00\t1.00\t2.00\t3.00\t30.00\t45.00\t");
    EXPECT_EQ(lignes[3], "27\tINF101\tElement INF101\t0\tTD\tP\t\t12.00\t30.00\tTravaux diriges Presentiel\t31.00\t30.00\t1.00\t1.00\t2.00\t12.00\t24.00\t");
    EXPECT_EQ(lignes[4], "");
    for (const QString& l : lignes.mid(0, 4))
        EXPECT_EQ(l.count('\t'), 17) << l.toStdString();
}

TEST_F(FenetreEcTest, FreeElementsAreWhiteAndInvalidGroupsRed)
{
    app->toOutils()->load(103);
    ui::TableView* t = fenetre->oconstTBV();
    const int colonneGroupes = 3;
    const auto selectionnee = t->appearanceForCell(0, 0);
    EXPECT_FALSE(selectionnee.drawsBackground);
    EXPECT_EQ(selectionnee.font.bold(), true);
    const auto libre = t->appearanceForCell(1, 0);
    EXPECT_TRUE(libre.drawsBackground);
    EXPECT_EQ(libre.backgroundColor, QColor(Qt::white));
    const auto invalide = t->appearanceForCell(1, colonneGroupes);
    EXPECT_EQ(invalide.backgroundColor, QColor(Qt::red));
    EXPECT_EQ(invalide.textColor, QColor(Qt::white));
    const auto normal = t->appearanceForCell(2, 0);
    EXPECT_EQ(normal.textColor, QColor(Qt::black));
    EXPECT_NE(normal.backgroundColor, QColor(Qt::red));
}

TEST_F(FenetreEcTest, EditStateHoldsEveryFilterButTheBudgetAndTheTabs)
{
    app->toOutils()->load(103);
    gestion->setTVEnabled(false);
    EXPECT_FALSE(fenetre->oconstOnglet()->isEnabled());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(filtre(i)->isEnabled(), i == 1) << i;
    EXPECT_FALSE(descriptif->bouton(OMaquetteEcDescriptif::Activites, OMaquetteOnglet::Operation::Ajouter)->isEnabled());
    // The list keeps its row while the frame is held.
    ui::TableView* t = fenetre->oconstTBV();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(2, 0)).center());
    EXPECT_EQ(selection(), "INF101");
    gestion->setTVEnabled(true);
    EXPECT_TRUE(filtre(0)->isEnabled());
    EXPECT_TRUE(descriptif->bouton(OMaquetteEcDescriptif::Activites, OMaquetteOnglet::Operation::Ajouter)->isEnabled());
}

} // namespace
