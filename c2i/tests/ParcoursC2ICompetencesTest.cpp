// A new user's road to a C2I certificate validated by competences, through the windows' own
// buttons: from a new embedded database, the curriculum and two students registered to its track;
// a certificate of one part by competences, with a jury of the odd semesters, two competences and
// one of the track's ECs in its part; the part's grid giving both students a first competence,
// which makes them candidates; then the final grid: ALPHA's last competence typed "O", the save
// refused until the jury date is set, then saved and validated.
// The forms first, for the form generator to see them.
#include "ui_OC2ICConstantes.h"
#include "ui_OC2ICDescriptif.h"
#include "ui_Superviseur.h"
#include "PremierCertificat.h"

#include "HackedMatrix.h"
#include "OC2ICConstantes.h"
#include "OC2ICDescriptif.h"
#include "OC2ICInscCompetences.h"
#include "OC2IICMatrice.h"
#include "foundation/Value.h"
#include "ControleurSaisie.h"
#include "ui/RecordingWorkspace.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

class ParcoursC2ICompetences : public PremierCertificat {
public:
    // The column of a competence heading ("D1 T").
    static int colonne(OC2IICMatrice* m, const QString& entete)
    {
        for (int c = 0; c < m->colonneMatrix->numberOfColumns(); ++c)
            if (m->colonneMatrix->cellAt(0, c).text().replace('\n', ' ') == entete)
                return c;
        return -1;
    }
    static int ligne(OC2IICMatrice* m, const QString& nom)
    {
        for (int r = 0; r < m->ligneMatrix->numberOfRows(); ++r)
            if (m->ligneMatrix->cellAt(r, 0).text().contains(nom))
                return r;
        return -1;
    }
    // The certificate, its settings of one part by competences, a jury of the odd semesters, the
    // competences D1 and D1.1 in part 1 with the EC `mec`; then the tab of competences shown, `t`.
    void certificatParCompetences()
    {
        // The certificate, then its settings: one part by competences; a jury of the odd semesters.
        ASSERT_NO_FATAL_FAILURE(certificatAUnePartie(Validation::ParCompetences));
        ASSERT_NO_FATAL_FAILURE(juryDesSemestresImpairs());
        Ui::OC2ICDescriptif& g = *d->ui();

        // Two competences of the tree.
        d->ongletMatrix()->cellAtRow(0, 1)->click();
        g.ocompTCode->setText("D1");
        g.ocompTLibelle->setText("Travailler dans un environnement numérique");
        oui("AJOUT", "Confirmez-vous l'ajout avec le code  : D1 ?", AlertAnswer::Alternate, [&] { g.ajouterCompButton->click(); });
        g.ocompTCode->setText("D1.1");
        g.ocompTPere->setText("D1");
        g.ocompTLibelle->setText("Organiser un espace de travail");
        g.ocompPBType->setCurrentIndex(1);
        oui("AJOUT", "Confirmez-vous l'ajout avec le code  : D1.1 ?", AlertAnswer::Alternate, [&] { g.ajouterCompButton->click(); });
        ASSERT_EQ(d->ocompetencesEOD.count(), 2);

        // The part: the EC chosen in the EC chooser, both competences in the competences' pick list.
        ASSERT_NO_FATAL_FAILURE(ecDeLaPartie1());
        for (const QString code : {"D1", "D1.1"}) {
            g.ajouterCompN1Button->click();
            UtilC2ICompetences* liste = d->toUtilC2ICompetences();
            int r = -1;
            for (int i = 0; i < liste->oconstEOD()->displayedObjects().size(); ++i)
                if (liste->oconstEOD()->displayedObjects()[i]->valueForKey("c2ioCode").toString() == code)
                    r = i;
            ASSERT_GE(r, 0) << code.toStdString();
            liste->tbv()->selectRow(r, false);
            liste->fermerWindow(nullptr);
        }
        ASSERT_EQ(d->ocompN(1)->count(), 2);

        // The tab of competences: part 1's grid of the odd semester lists the EC's two students.
        w->ongletMatrix()->cellAtRow(0, 2)->click();
        t = dynamic_cast<OC2ICInscCompetences*>(w->onglet(2));
        ASSERT_TRUE(t);
    }

    OC2ICInscCompetences* t = nullptr;

    // Typed in a cell, then the typing ended.
    static void taper(OC2IICMatrice* m, int r, int c, const QString& texte)
    {
        m->choixMatrix->cellAt(r, c).setText(texte);
        m->executerCalculPourLigne(r, c);
    }
};

TEST_F(ParcoursC2ICompetences, DeLaBaseNeuveAuCertificatValideParCompetences)
{
    // The first EC ALPHA is registered to: its students are the part's candidates.
    ASSERT_NO_FATAL_FAILURE(etudiantsAuParcours());
    database::Database& db = *app->superAdaptor();

    ASSERT_NO_FATAL_FAILURE(certificatParCompetences());
    const QString jury = juryImpair.toString("dd/MM/yyyy");
    ASSERT_TRUE(t->goButton(1)->isEnabled());
    EXPECT_FALSE(t->goButton(2)->isEnabled());
    ASSERT_TRUE(t->goButton(4)->isEnabled());
    EXPECT_TRUE(t->exporterButton->isEnabled());
    EXPECT_TRUE(t->importerButton->isEnabled());
    for (QPushButton* b : {t->imprimerButton, t->impQcmButton, t->impDataButton})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    t->goButton(1)->click();
    OC2IICMatrice* p1 = t->partie(1)->toOC2IICMatrice();
    ASSERT_EQ(p1->grilleCourante().lignes.size(), 2);
    const int alphaP = ligne(p1, "ALPHA"), bravoP = ligne(p1, "BRAVO"), d11P = colonne(p1, "D1.1 P");
    ASSERT_TRUE(alphaP >= 0 && bravoP >= 0 && d11P >= 0);
    p1->ouvrirButton->click();
    taper(p1, alphaP, d11P, "o");
    taper(p1, bravoP, d11P, "O");
    EXPECT_EQ(p1->erreurMessage->text(), "");
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    p1->sauverButton->click();
    EXPECT_EQ(p1->erreurMessage->text(), "");
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_C2I WHERE C2IE_KEY = ? AND IC2I_ETAT = 0", {cle}), 2) << "both are candidates, neither obtains";
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Fermer ?");
    p1->fermerButton->click();

    // The final grid: every competence once, the candidates by name.
    t->goButton(4)->click();
    OC2IICMatrice* fin = t->partie(4)->toOC2IICMatrice();
    ASSERT_EQ(fin->grilleCourante().lignes.size(), 2);
    const int alpha = ligne(fin, "ALPHA"), bravo = ligne(fin, "BRAVO"), d1 = colonne(fin, "D1 T"), d11 = colonne(fin, "D1.1 P");
    ASSERT_TRUE(alpha >= 0 && bravo >= 0 && d1 >= 0 && d11 >= 0);
    EXPECT_EQ(fin->choixMatrix->cellAt(alpha, d11).text(), "O");
    EXPECT_EQ(fin->choixMatrix->cellAt(alpha, 0).text(), "N");

    // ALPHA's last competence: the certificate obtained, which wants a jury date.
    fin->ouvrirButton->click();
    taper(fin, alpha, d1, "O");
    EXPECT_EQ(fin->choixMatrix->cellAt(alpha, 0).text(), "O");
    const QString nomAlpha = fin->ligneMatrix->cellAt(alpha, 0).text();
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    fin->sauverButton->click();
    EXPECT_EQ(fin->erreurMessage->text(), "Il faut une date de jury pour " + nomAlpha);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_CCOMPETENCE WHERE IC2IC_RESULTAT = 'O'"), 2) << "nothing stored";

    // The jury of the odd semesters to ALPHA's ticked row.
    fin->cocheMatrix->cellAt(alpha, 0).setState(1);
    fin->modifierJuryPUB->setCurrentIndex(1);
    emit fin->modifierJuryPUB->activated(1);
    ASSERT_EQ(fin->modifierDatePUB->currentText(), jury);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir MODIFIER la date de jury des LIGNES SELECTIONNEES : 1 ?");
    fin->modifierJuryButton->click();
    EXPECT_EQ(fin->dateMatrix->cellAt(alpha, 0).text(), jury);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Enregistrer les Changements ?");
    fin->sauverButton->click();
    EXPECT_EQ(fin->erreurMessage->text(), "");

    // The grid closed gives the tab's buttons back; ALPHA's row ticked, then validated.
    EXPECT_FALSE(t->validerButton->isEnabled()) << "not while the grid is open";
    alerts.expect("Confirmation", "Etes-vous sur de vouloir Fermer ?");
    fin->fermerButton->click();
    ASSERT_TRUE(t->validerButton->isEnabled());
    fin->cocheMatrix->cellAt(ligne(fin, "ALPHA"), 0).setState(1);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir VALIDER les LIGNES SELECTIONNEES : 1 ?");
    t->validerButton->click();
    EXPECT_EQ(fin->erreurMessage->text(), "");

    // What the database holds: each student's competences, ALPHA's certificate with its jury.
    QStringList resultats;
    for (const auto& r : db.rows("SELECT s.ADR_NOM, o.C2IO_CODE, x.IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE x "
                                 "JOIN VREL_C2I_COMPETENCE o ON o.C2IO_KEY = x.C2IO_KEY "
                                 "JOIN VREL_INSCRIPTION_ETUDIANT s ON s.ETUD_NUMERO = x.ETUD_NUMERO AND s.FANN_KEY = x.FANN_KEY "
                                 "WHERE x.C2IE_KEY = ? ORDER BY 1, 2",
                                 {cle}))
        resultats << r[0].toString() + " " + r[1].toString() + " " + r[2].toString();
    EXPECT_EQ(resultats, (QStringList{"ALPHA D1 O", "ALPHA D1.1 O", "BRAVO D1.1 O"}));
    QStringList certificats;
    for (const auto& r : db.rows("SELECT s.ADR_NOM, c.IC2I_ETAT, c.IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I c "
                                 "JOIN VREL_INSCRIPTION_ETUDIANT s ON s.ETUD_NUMERO = c.ETUD_NUMERO AND s.FANN_KEY = c.FANN_KEY "
                                 "WHERE c.C2IE_KEY = ? ORDER BY 1",
                                 {cle}))
        certificats << r[0].toString() + " " + r[1].toString() + " " + (r[2].isNull() ? QString() : r[2].toDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(certificats, (QStringList{"ALPHA 1 " + jury, "BRAVO 0 "}));
    const QString annee0 = app->anneeReference().toString();
    QStringList journal;
    for (const auto& r : db.rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD "
                                 "WHERE DMOU_TABLE = 'VREL_INSCRIPTION_CCOMPETENCE' ORDER BY DMOU_KEY"))
        journal << r[0].toString() + " " + r[2].toString();
    EXPECT_EQ(journal, (QStringList{QStringLiteral("ENREGISTRER %1-%2-1-1").arg(annee0).arg(cle), QStringLiteral("ENREGISTRER %1-%2-4-1").arg(annee0).arg(cle),
                                    QStringLiteral("VALIDER %1-%2-4-1").arg(annee0).arg(cle)}));

    // The final grid exported with both rows ticked, in Latin-1 after the final level's template.
    ui::RecordingWorkspace workspace;
    for (const char* nom : {"ALPHA", "BRAVO"})
        fin->cocheMatrix->cellAt(ligne(fin, nom), 0).setState(1);
    alerts.expect("Confirmation", "Etes-vous sur de vouloir EXPORTER les LIGNES SELECTIONNEES : 2 ?");
    t->exporterButton->click();
    ASSERT_EQ(workspace.opened().size(), 2);
    EXPECT_TRUE(QFileInfo(workspace.opened().first()).fileName().startsWith("Feuille_OC2IIC_2_"));
    QFile exporte(workspace.opened().last());
    ASSERT_TRUE(exporte.open(QIODevice::ReadOnly));
    const QByteArray octets = exporte.readAll();
    const QStringList lignesFichier = QString::fromLatin1(octets).split('\n');
    ASSERT_EQ(lignesFichier.size(), 9) << octets.toStdString();
    EXPECT_EQ(lignesFichier[0], "C2I-N1\t" + annee0 + "\tBilan Final\t");
    QString titres = "No INE\tNo Externe\tNo Etudiant\tIdentite\tType\tComposante\t\tResultat\t";
    for (const auto& c : fin->grilleCourante().colonnes)
        titres += c.code + "-" + c.type + "\t";
    EXPECT_EQ(lignesFichier[3], titres);
    EXPECT_TRUE(titres.contains("\tD1-T\t") && titres.contains("\tD1.1-P\t"));
    for (int r = 0; r < 2; ++r) {
        const QStringList champs = lignesFichier[4 + r].split('\t');
        const QString libelle = fin->ligneMatrix->cellAt(r, 0).text();
        EXPECT_EQ(champs.mid(1, 6), (QStringList{"", libelle.section(" - ", 1, 1), libelle.section(" - ", 2), "I", "", ""}));
        EXPECT_EQ(champs.value(7), libelle.contains("ALPHA") ? "O" : "N");
    }
    EXPECT_EQ(octets.right(3), "\n\n\n");

    // Read in again as the spreadsheet saves it, with the jury's date: the results stay as they were.
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("grille.csv");
    QByteArray relu = octets;
    relu.replace("Bilan Final\t\n", ("Bilan Final\t" + jury + "\n").toLatin1());
    relu.replace('\t', ';');
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(relu);
    }
    fin->toOC2IICImportation.panneauOuverture = [chemin](const QString&) { return chemin; };
    alerts.expect("Confirmation", "Etes-vous sur de vouloir IMPORTER un fichier <csv> ?");
    t->importerButton->click();
    QStringList relus;
    for (const auto& r : db.rows("SELECT s.ADR_NOM, o.C2IO_CODE, x.IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE x "
                                 "JOIN VREL_C2I_COMPETENCE o ON o.C2IO_KEY = x.C2IO_KEY "
                                 "JOIN VREL_INSCRIPTION_ETUDIANT s ON s.ETUD_NUMERO = x.ETUD_NUMERO AND s.FANN_KEY = x.FANN_KEY "
                                 "WHERE x.C2IE_KEY = ? ORDER BY 1, 2",
                                 {cle}))
        relus << r[0].toString() + " " + r[1].toString() + " " + r[2].toString();
    EXPECT_EQ(relus, resultats);
    const QVariantList dernier = db.rows("SELECT DMOU_OPERATION, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD WHERE DMOU_TABLE = 'VREL_INSCRIPTION_CCOMPETENCE' "
                                         "ORDER BY DMOU_KEY DESC").value(0);
    EXPECT_EQ(dernier.value(0).toString() + " " + dernier.value(1).toString(), QStringLiteral("IMPORT TOUT %1-%2-4-1").arg(annee0).arg(cle));
    EXPECT_EQ(fin->grilleCourante().lignes.size(), 2) << "the grid loaded again";

    w->oconstPanel()->close();
    EXPECT_TRUE(app->toOutils()->isTVEnabled());
}

// Closing the certificate window while a grid is open asks the grid's own question: staying keeps
// both open, dropping closes the grid with its typing lost, saving stores it; the window opened
// again from the menu is usable, its tabs and grids with it.
TEST_F(ParcoursC2ICompetences, ClosingTheWindowWithAnOpenGrid)
{
    ASSERT_NO_FATAL_FAILURE(etudiantsAuParcours());
    ASSERT_NO_FATAL_FAILURE(certificatParCompetences());
    const QString question = "Voulez-vous Enregistrer les Changements avant de Fermer ?";
    const auto stockes = [&] { return compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_CCOMPETENCE"); };
    struct Cas {
        const char* quoi;
        AlertAnswer reponse;
        bool fermee;
        int stockes;
    };
    const QList<Cas> cas{
        {"stay", AlertAnswer::Other, false, 0},
        {"drop", AlertAnswer::Alternate, true, 0},
        {"save", AlertAnswer::Default, true, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        if (!w->oconstPanel()->isVisible()) {
            app->toOutils()->load(901);
            ASSERT_TRUE(w->oconstPanel()->isVisible());
            w->ongletMatrix()->cellAtRow(0, 2)->click();
        }
        // Usable: the certificate's buttons, the levels and the grid.
        EXPECT_TRUE(w->TVSetEnabled);
        EXPECT_TRUE(w->ui()->modifierCertifButton->isEnabled());
        ASSERT_TRUE(t->goButton(1)->isEnabled());
        t->goButton(1)->click();
        OC2IICMatrice* p1 = t->partie(1)->toOC2IICMatrice();
        ASSERT_TRUE(p1->ouvrirButton->isEnabled());
        p1->ouvrirButton->click();
        EXPECT_FALSE(w->TVSetEnabled);
        taper(p1, ligne(p1, "ALPHA"), colonne(p1, "D1.1 P"), "O");
        alerts.expect("Confirmation", question, c.reponse);
        w->oconstPanel()->close();
        EXPECT_EQ(w->oconstPanel()->isVisible(), !c.fermee);
        EXPECT_EQ(p1->estOuverte(), !c.fermee);
        EXPECT_EQ(app->toOutils()->isTVEnabled(), c.fermee);
        EXPECT_EQ(stockes(), c.stockes);
        EXPECT_EQ(w->TVSetEnabled, c.fermee) << "the window follows its grid";
        if (!c.fermee) {
            alerts.expect("Confirmation", "Etes-vous sur de vouloir Fermer ?");
            alerts.expect("Confirmation", question, AlertAnswer::Alternate);
            p1->fermerButton->click();
            w->oconstPanel()->close();
            ASSERT_FALSE(w->oconstPanel()->isVisible());
        }
    }
    // A grid closed without typing closes with the window, asking nothing.
    app->toOutils()->load(901);
    w->ongletMatrix()->cellAtRow(0, 2)->click();
    t->goButton(1)->click();
    t->partie(1)->toOC2IICMatrice()->ouvrirButton->click();
    w->oconstPanel()->close();
    EXPECT_FALSE(w->oconstPanel()->isVisible());
    app->toOutils()->load(901);
    EXPECT_TRUE(w->TVSetEnabled);
    EXPECT_TRUE(t->goButton(1)->isEnabled());
    w->oconstPanel()->close();
}

} // namespace
