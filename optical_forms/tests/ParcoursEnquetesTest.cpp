// A new user's survey, through the windows' own actions only: from a new embedded database with a
// curriculum of the year, the survey masks window of the tools menu; a survey made in its header
// panel, its questions typed in the grid, its numbered answer sheets and its question sheet
// printed, the reader's file of three sheets imported, and the results exported and read back.
#include "ui_OMasqueEnquete.h"
#include "ui_OMasqueEnqueteMasque.h"
#include "ui_Superviseur.h"
#include "PremiersPas.h"

#include "HackedMatrix.h"
#include "OMasqueEnquete.h"
#include "OMasqueEnqueteImport.h"
#include "OMasqueEnqueteInformation.h"
#include "OMasqueEnqueteMasque.h"
#include "OMasqueEnqueteMatrice.h"
#include "Outils.h"
#include "ReglesEnquete.h"
#include "TestBackends.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ParcoursEnquetes : public PremiersPas {
public:
    int compter(const QString& sql, const QVariantList& binds = {}) { return app->superAdaptor()->rows(sql, binds).value(0).value(0).toInt(); }
    QStringList audits()
    {
        QStringList out;
        for (const auto& r : app->superAdaptor()->rows("SELECT DMOU_OPERATION, DMOU_TABLE FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
            out << r[0].toString() + " " + r[1].toString();
        return out;
    }
    // Rows as "a|b|c" texts, a null as an empty text.
    QStringList lignes(const QString& sql, const QVariantList& binds) { return testing_support::rowsAsText(*app->superAdaptor(), sql, binds); }
    // Types in a cell as the user does: the cell edited (or the editor that Tab opened there), the
    // text typed, Tab to end the edit.
    static void taper(HackedMatrix* m, int r, int k, const QString& texte)
    {
        m->scrollCellToVisible(r, k);
        const QModelIndex i = m->model()->index(r, k);
        m->setCurrentIndex(i);
        m->edit(i);
        auto* editeur = m->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editeur) << r << "," << k;
        editeur->setText(texte);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(editeur, &tab);
        // The closed editor goes now, not at the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(m->cellAt(r, k).text(), texte);
    }
    static void cliquerCellule(HackedMatrix* m, int r, int k)
    {
        m->scrollCellToVisible(r, k);
        QTest::mouseClick(m->viewport(), Qt::LeftButton, {}, m->cellFrame(r, k).center());
    }
};

TEST_F(ParcoursEnquetes, DeLaBaseNeuveAuxResultatsDUneEnquete)
{
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());
    ui::RecordingWorkspace bureau;
    OGestionModule* masques = gestion("OGestionMasques");
    ASSERT_TRUE(masques && masques->connaitTag(502)) << "the tools menu offers the surveys";
    app->toOutils()->load(502);
    auto* w = dynamic_cast<OMasqueEnquete*>(masques->fenetre("OMasqueEnquete"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->oconstPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    Ui::OMasqueEnquete& f = *w->ui();
    EXPECT_EQ(w->oconstEOD.count(), 0);

    // A survey of today, made in the header panel.
    f.oconstBAjouter->click();
    OMasqueEnqueteMasque* entete = w->toOMasqueEnqueteMasque();
    ASSERT_TRUE(entete->oconstPanel()->isVisible());
    EXPECT_EQ(entete->ui()->oconstTDate->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    entete->ui()->oconstTLibelle->setText("Vie étudiante");
    entete->ui()->oconstBValider->click();
    alerts.verify();
    EXPECT_FALSE(entete->oconstPanel()->isVisible());
    ASSERT_EQ(w->oconstEOD.count(), 1);
    const qlonglong enquete = w->myPrimaryKey.toLongLong();
    ASSERT_GT(enquete, 0);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_ENQUETE_ENTETE WHERE QENT_KEY = ? AND FANN_KEY = ?", {enquete, annee}), 1);

    // Its questions typed in the grid: two with their answers, the second with three boxes.
    OMasqueEnqueteMatrice* grille = w->toOMasqueEnqueteMatrice();
    ASSERT_TRUE(f.oconstBOuvrir->isEnabled());
    f.oconstBOuvrir->click();
    ASSERT_TRUE(grille->estOuverte());
    EXPECT_FALSE(f.oconstBImporter->isEnabled());
    ASSERT_NO_FATAL_FAILURE(taper(grille->ligneMatrix(), 0, 0, "Accueil à la scolarité"));
    ASSERT_NO_FATAL_FAILURE(taper(grille->choixMatrix(), 0, 0, "Très bon"));
    ASSERT_NO_FATAL_FAILURE(taper(grille->choixMatrix(), 0, 1, "Bon"));
    ASSERT_NO_FATAL_FAILURE(taper(grille->choixMatrix(), 0, 2, "Moyen"));
    ASSERT_NO_FATAL_FAILURE(taper(grille->choixMatrix(), 0, 3, "Mauvais"));
    ASSERT_NO_FATAL_FAILURE(taper(grille->ligneMatrix(), 1, 0, "Horaires des cours"));
    ASSERT_NO_FATAL_FAILURE(taper(grille->choixMatrix(), 1, 0, "Trop tôt"));
    ASSERT_NO_FATAL_FAILURE(taper(grille->choixMatrix(), 1, 1, "Bien"));
    ASSERT_NO_FATAL_FAILURE(taper(grille->choixMatrix(), 1, 2, "Trop tard"));
    f.oconstBFermer->click();
    alerts.verify();
    ASSERT_FALSE(grille->estOuverte());
    EXPECT_TRUE(f.oconstBImporter->isEnabled());
    EXPECT_EQ(lignes("SELECT QMAT_LIGNE, QMAT_LIBELLE, QMAT_COLONNE1, QMAT_COLONNE3, QMAT_COLONNE4 FROM VREL_ENQUETE_MATRICE WHERE QENT_KEY = ? "
                     "ORDER BY QMAT_LIGNE",
                     {enquete}),
              (QStringList{"1|Accueil à la scolarité|Très bon|Moyen|Mauvais", "2|Horaires des cours|Trop tôt|Trop tard|"}));

    // Three numbered answer sheets and the question sheet.
    OMasqueEnqueteInformation* documents = w->toOMasqueEnqueteInformation();
    for (int tag : {0, 1})
        documents->imprimerMatrix()->cellAtRow(tag, 0)->click();
    f.imprimerTF->setText("3");
    alerts.expect("", "Est-ce bien 3 Fiche(s) ?");
    f.oconstBImprimer->click();
    alerts.verify();
    ASSERT_EQ(bureau.opened().size(), 2);
    EXPECT_TRUE(bureau.opened()[0].endsWith(".eps"));
    EXPECT_TRUE(bureau.opened()[1].endsWith(".pdf"));
    EXPECT_EQ(documents->myDepart, 0);
    EXPECT_EQ(compter("SELECT QEDI_VALEUR FROM VREL_ENQUETE_EDITION WHERE QENT_KEY = ?", {enquete}), 3);

    // The reader's file of the three sheets, the two questions ticked in the import panel.
    QStringList codes;
    for (int n = 1; n <= 3; ++n)
        codes << enquetes::codeFeuille(enquete, n);
    const QString chemin = temporaire.filePath("ENQUETE1.DAT");
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    const QStringList marques{"X___" "__X_", "_X__" "X___", "___X" "____"};
    for (int n = 0; n < 3; ++n)
        fichier.write((codes[n] + '\t' + (marques[n] + QString(240, '_')).left(240) + "\n").toLatin1());
    fichier.close();
    OMasqueEnqueteImport* import = w->toOMasqueEnqueteImport();
    import->choisirFichier = [&] { return chemin; };
    f.oconstBImporter->click();
    ASSERT_TRUE(import->oimportPanel()->isVisible());
    for (QAbstractButton* c : import->oimportChoixMatrix()->cells())
        if (ui::Matrix::tag(c) <= 2)
            c->click();
    EXPECT_EQ(import->questionsCochees(), (QList<int>{1, 2}));
    import->oimportPanel()->findChild<QPushButton*>("oimportBValider")->click();
    alerts.verify();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_ENQUETE_RECUPERATION WHERE QENT_KEY = ?", {enquete}), 6);
    import->oimportPanel()->close();

    // The results of both questions, read back as the spreadsheet gets them.
    for (int r : {0, 1})
        cliquerCellule(grille->selectionMatrix(), r, 0);
    EXPECT_EQ(grille->selectionMatrix()->cellAt(1, 0).state(), 1);
    f.oconstBExporter->click();
    alerts.verify();
    const QString resultats = documents->dernierFichier();
    ASSERT_FALSE(resultats.isEmpty());
    EXPECT_TRUE(QFileInfo(resultats).fileName().startsWith("EnqueteResultat"));
    ASSERT_EQ(bureau.opened().size(), 4) << "the template, then the file";
    EXPECT_EQ(bureau.opened().last(), resultats);
    QFile lu(resultats);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    const QString attendu = QStringLiteral("QUESTIONS\tAccueil à la scolarité\t\t\t\tHoraires des cours\t\t\t\n"
                                           "REPONSES\tTrès bon\tBon\tMoyen\tMauvais\tTrop tôt\tBien\tTrop tard\t\n"
                                           "%1\tX\t\t\t\t\t\tX\t\n"
                                           "%2\t\tX\t\t\tX\t\t\t\n"
                                           "%3\t\t\t\tX\t\t\t\t\n")
                                .arg(codes[0], codes[1], codes[2]);
    EXPECT_EQ(lu.readAll(), attendu.toLatin1());

    // Closed, the window gives the main window back; every write is in the audit trail.
    EXPECT_TRUE(w->oconstPanel()->close());
    EXPECT_TRUE(app->isTVEnabled());
    QStringList enquetes;
    for (const QString& a : audits())
        if (a.contains("VREL_ENQUETE_"))
            enquetes << a;
    EXPECT_EQ(enquetes, (QStringList{"AJOUTER VREL_ENQUETE_ENTETE", "MODIFIER VREL_ENQUETE_MATRICE", "IMPRIMER VREL_ENQUETE_EDITION",
                                     "INTEGRER VREL_ENQUETE_RECUPERATION"}));
}

} // namespace
