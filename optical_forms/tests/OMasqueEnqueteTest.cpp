// The survey masks window on the small faculty: the examinations right asked for the grid and for
// every write, the header's add, change and delete, the grid saved whole, the numbered answer
// sheets, the results export read back as Latin-1, and the loader of the reader's files.
#include "FeuillesFixture.h"
#include "HackedMatrix.h"
#include "OMasqueEnquete.h"
#include "OMasqueEnqueteImport.h"
#include "OMasqueEnqueteInformation.h"
#include "OMasqueEnqueteMasque.h"
#include "OMasqueEnqueteMatrice.h"
#include "Outils.h"
#include "ReglesEnquete.h"
#include "TubeSansEcrivain.h"
#include "ui/LectureFichier.h"
#include "ui/Matrix.h"
#include "ui_OMasqueEnquete.h"
#include "ui_OMasqueEnqueteMasque.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace {

using ui::AlertAnswer;

// SetUp() provides the templates and one valid survey, Satisfaction, whose key is in enquete. w is
// set by ouvrir(), so the helpers that use the window must come after it, while question(),
// reponse() and imprimees() write to the database directly and can come before. Rows written after
// opening may need a refresh to be shown.
class Enquete : public FeuillesFixture {
public:
    OMasqueEnquete* w = nullptr;
    qlonglong enquete = 0;

    // The base class runs first because the temporary directory and the database used below are
    // its own.
    void SetUp() override
    {
        FeuillesFixture::SetUp();
        // The templates are copied into the test's own directory, so a test can delete one to see
        // what printing does without it, and the originals are untouched.
        for (const char* m : {"OMasqueEnqueteReponses", "OMasqueEnqueteQuestions"})
            ASSERT_TRUE(QFile::copy(QDir(modeles()).filePath(QString(m) + ".rpt"), dir.filePath(QString("templates/%1.rpt").arg(m))));
        // The spreadsheet files are empty. They only have to exist at these two paths, as the
        // tests look at which files are opened and not at what the template holds.
        for (const char* chemin : {"Enquete.xls", "templates/Enquete.xls"}) {
            QFile f(dir.filePath(chemin));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        enquete = creer("Satisfaction", QDate(2025, 10, 2));
    }
    qlonglong creer(const char* libelle, const QDate& date, int annee = 2025)
    {
        return db->insertRow("VrelEnqueteEntete", {{"fannKey", annee}, {"qentLibelle", libelle}, {"qentDate", date}, {"qentValidite", "O"}}).toLongLong();
    }
    // Answer k of the list goes to column k + 1, so {"Oui", "Non"} fills qmatColonne1 and
    // qmatColonne2 and leaves the rest null. An empty string in the list keeps its place, which
    // lets a test label box 4 without box 3.
    void question(qlonglong e, int ligne, const QString& libelle, const QStringList& reponses)
    {
        QVariantMap v{{"qentKey", e}, {"qmatLigne", ligne}, {"qmatLibelle", libelle}};
        for (int k = 0; k < reponses.size(); ++k)
            v.insert(QStringLiteral("qmatColonne%1").arg(k + 1), reponses[k]);
        db->insertRow("VrelEnqueteMatrice", v);
    }
    // marques must have at least four characters, one for each box. "_X__" fills only
    // qrcpColonne21; a box not marked is left out of the insert and stays null.
    void reponse(qlonglong e, const QString& feuille, int ligne, const QString& marques)
    {
        QVariantMap v{{"qentKey", e}, {"qrcpValeur", feuille}, {"qmatLigne", ligne}};
        const char* colonnes[] = {"qrcpColonne11", "qrcpColonne21", "qrcpColonne31", "qrcpColonne41"};
        for (int k = 0; k < 4; ++k)
            if (marques[k] != '_')
                v.insert(colonnes[k], QString(marques[k]));
        db->insertRow("VrelEnqueteRecuperation", v);
    }
    // A mask is chosen before the tool starts, and the window is then fetched by name from its
    // manager. The ASSERT ends this helper only, so after a failure the test still goes on with w
    // as it is.
    void ouvrir()
    {
        choisir(masque);
        app->loadOutils(502);
        w = dynamic_cast<OMasqueEnquete*>(app->toOutils()->manager("OGestionMasques")->fenetre("OMasqueEnquete"));
        ASSERT_TRUE(w && w->oconstPanel()->isVisible());
    }
    Ui::OMasqueEnquete& f() { return *w->ui(); }
    // The answer sheets ticked and `n` of them printed, after the question that counts them.
    void imprimerFiches(int n)
    {
        OMasqueEnqueteInformation* info = w->toOMasqueEnqueteInformation();
        info->imprimerMatrix()->setState(info->imprimerMatrix()->cellAtRow(0, 0), 1);
        f().imprimerTF->setText(QString::number(n));
        // The question is announced before the click because it is asked while the click is being
        // handled.
        alerts.expect("", QStringLiteral("Est-ce bien %1 Fiche(s) ?").arg(n));
        f().oconstBImprimer->click();
    }
    OMasqueEnqueteMatrice* grille() { return w->toOMasqueEnqueteMatrice(); }
    // Same two steps as for any right changed behind the application: the update, then the
    // invalidation of what it may have cached. The tests give the right back by writing 'A' and
    // invalidating again.
    void revoquer()
    {
        db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'N'");
        app->superEditingContext()->invalidateAll();
    }
    QStringList libelles()
    {
        QStringList out;
        for (const auto& r : w->oconstEOD.displayedObjects())
            out << r->valueForKey("qentLibelle").toString();
        return out;
    }
    // Rows as "a|b|c" texts, a null as an empty text.
    QStringList lignes(const QString& sql, const QVariantList& binds = {}) { return testing_support::rowsAsText(*db, sql, binds); }
    QStringList questions(qlonglong e)
    {
        // Only the first and last answer columns are read. A question with the answers Oui and Non
        // therefore comes out as "1|Ancienne question|Oui|", the second answer being absent from
        // the text.
        return lignes("SELECT QMAT_LIGNE, QMAT_LIBELLE, QMAT_COLONNE1, QMAT_COLONNE4 FROM VREL_ENQUETE_MATRICE WHERE QENT_KEY = ? ORDER BY QMAT_LIGNE", {e});
    }
    int recuperees() { return compter("SELECT COUNT(*) FROM VREL_ENQUETE_RECUPERATION"); }
    // The survey's answer sheets printed so far: numbers 1 to n.
    void imprimees(qlonglong e, int n) { db->insertRow("VrelEnqueteEdition", {{"qentKey", e}, {"qediValeur", n}}); }
    // A reader's line: the sheet's code, TAB, 240 mark characters ("_" unless given from question 1).
    static QByteArray ligneDat(qlonglong e, int feuille, const QString& debut)
    {
        // The 240 marks are four for each of the 60 questions, so question n starts at mark 4 x (n
        // - 1), counted from 0. debut is completed with "_" and cut at 240: "X___" ticks the first
        // box of question 1 and nothing else.
        return (enquetes::codeFeuille(e, feuille) + '\t' + (debut + QString(240, '_')).left(240) + '\n').toLatin1();
    }
    // Goes through the whole import: writes the bytes to lecteur.DAT, over the previous file,
    // opens the panel, then validates. It expects the panel to open, so a test where it must not
    // open calls importerReponses() itself.
    QString importer(const QByteArray& contenu)
    {
        const QString chemin = dir.filePath("lecteur.DAT");
        QFile fichier(chemin);
        fichier.open(QIODevice::WriteOnly);
        fichier.write(contenu);
        fichier.close();
        OMasqueEnqueteImport* i = w->toOMasqueEnqueteImport();
        // Replaces the file dialog. The path is captured by copy because the function stays in
        // place after this helper has returned.
        i->choisirFichier = [chemin] { return chemin; };
        i->importerReponses();
        EXPECT_TRUE(i->oimportPanel()->isVisible());
        i->validerImportation();
        return chemin;
    }
    // Sets each box of the matrix, ticked or not. A call thus replaces the former choice instead
    // of adding to it.
    void cocher(const QList<int>& numeros)
    {
        for (QAbstractButton* c : w->toOMasqueEnqueteImport()->oimportChoixMatrix()->cells())
            w->toOMasqueEnqueteImport()->oimportChoixMatrix()->setState(c, numeros.contains(ui::Matrix::tag(c)) ? 1 : 0);
    }
};

TEST_F(Enquete, TheListShowsTheYearsValidSurveysAndTheGridItsQuestions)
{
    // The only question is number 2 and its third answer is empty. It must appear in row 1, with
    // Mauvais in the fourth box: positions are kept, gaps are not closed up.
    question(enquete, 2, "Accueil", {"Bon", "Moyen", "", "Mauvais"});
    creer("Ancienne", QDate(2024, 10, 2), 2024);
    // Two surveys must stay out of the list for different reasons: Ancienne belongs to another
    // year, Retiree to the current one but is no longer valid.
    const qlonglong retiree = creer("Retiree", QDate(2025, 11, 2));
    db->exec("UPDATE VREL_ENQUETE_ENTETE SET QENT_VALIDITE = 'N' WHERE QENT_KEY = ?", {retiree});
    ouvrir();
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_EQ(libelles(), QStringList{"Satisfaction"});
    EXPECT_EQ(grille()->myMask.toLongLong(), enquete);
    // The grid has its 60 rows whatever the number of questions stored, here one, so that new ones
    // can be typed in the empty rows.
    ASSERT_EQ(grille()->zoneMatrix()->numberOfRows(), 60);
    EXPECT_EQ(grille()->zoneMatrix()->cellAt(59, 0).text(), "60");
    EXPECT_EQ(grille()->colonneMatrix()->cellAt(0, 3).text(), "  Case 04");
    EXPECT_EQ(grille()->ligneMatrix()->cellAt(1, 0).text(), "Accueil");
    EXPECT_EQ(grille()->choixMatrix()->cellAt(1, 3).text(), "Mauvais");
    // Every label and answer is typed in its cell, the first ones too.
    for (int r : {0, 1, 59}) {
        EXPECT_TRUE(grille()->ligneMatrix()->cellAt(r, 0).isEditable()) << r;
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(grille()->choixMatrix()->cellAt(r, k).isEditable()) << r << "," << k;
    }
    // Closed: the header buttons and the import, not the grid.
    EXPECT_TRUE(f().oconstBImporter->isEnabled());
    EXPECT_FALSE(grille()->estOuverte());
    w->oconstPanel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

TEST_F(Enquete, TheGridOpensOnlyWithTheExaminationsRightAndSavesItsQuestionsWhole)
{
    question(enquete, 1, "Ancienne question", {"Oui", "Non"});
    ouvrir();
    // The right is withdrawn once the window is open, so the refusal comes from the check made
    // when the grid opens. The button stays enabled, as nothing has started.
    revoquer();
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    f().oconstBOuvrir->click();
    EXPECT_FALSE(grille()->estOuverte());
    EXPECT_TRUE(f().oconstBOuvrir->isEnabled());

    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'A'");
    app->superEditingContext()->invalidateAll();
    f().oconstBOuvrir->click();
    ASSERT_TRUE(grille()->estOuverte());
    EXPECT_FALSE(f().oconstBImporter->isEnabled());
    EXPECT_FALSE(f().oconstBAjouter->isEnabled());
    EXPECT_FALSE(w->windowShouldClose());

    // Clearing the label and both answers of question 1 is how a question is deleted: the row must
    // be gone after the save.
    grille()->ligneMatrix()->cellAt(0, 0).setText(QString());
    grille()->choixMatrix()->cellAt(0, 0).setText(QString());
    grille()->choixMatrix()->cellAt(0, 1).setText(QString());
    // Row 4 is question 5, and column 3 its fourth answer. Both are accented, so the text read
    // back also checks that they are stored intact.
    grille()->ligneMatrix()->cellAt(4, 0).setText("Qualité des cours");
    grille()->choixMatrix()->cellAt(4, 3).setText("Très bonne");
    // A label too long for its column: said, and nothing of the grid is saved.
    grille()->ligneMatrix()->cellAt(59, 0).setText(QString(201, 'x'));
    alerts.expect("Attention...");
    f().oconstBFermer->click();
    EXPECT_TRUE(grille()->estOuverte());
    // Nothing was saved, not even the valid edits of rows 0 and 4: the old question 1 is still
    // there. The grid stays open and keeps what was typed, so only row 59 has to be corrected.
    EXPECT_EQ(questions(enquete), QStringList{"1|Ancienne question|Oui|"});

    // The right gone while the grid is open: nothing saved either.
    grille()->ligneMatrix()->cellAt(59, 0).setText("Fin");
    // The right was there when the grid opened. Withdrawing it now shows that the save asks again.
    revoquer();
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    f().oconstBFermer->click();
    EXPECT_TRUE(grille()->estOuverte());

    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'A'");
    app->superEditingContext()->invalidateAll();
    // The third attempt saves the whole grid at once, including the edits typed before the two
    // refusals.
    f().oconstBFermer->click();
    EXPECT_FALSE(grille()->estOuverte());
    EXPECT_TRUE(f().oconstBImporter->isEnabled());
    // The emptied question is gone; the others are there.
    EXPECT_EQ(questions(enquete), (QStringList{"5|Qualité des cours||Très bonne", "60|Fin||"}));
    EXPECT_EQ(audits().last(), "MODIFIER VREL_ENQUETE_MATRICE");
}

TEST_F(Enquete, TheHeaderAddsChangesAndDeletesWithTheRightAskedAtEachWrite)
{
    ouvrir();
    OMasqueEnqueteMasque* h = w->toOMasqueEnqueteMasque();
    f().oconstBAjouter->click();
    EXPECT_TRUE(h->oconstPanel()->isVisible());
    EXPECT_FALSE(f().oconstBOuvrir->isEnabled());
    h->ui()->oconstTLibelle->setText("Vie étudiante");
    h->ui()->oconstTDate->setText("03/11/2025");
    // Withdrawn while the panel is filled in, so opening it was allowed and the write is not. The
    // one survey counted afterwards is the one created by SetUp().
    revoquer();
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    h->ui()->oconstBValider->click();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_ENQUETE_ENTETE"), 1);
    EXPECT_TRUE(f().oconstBOuvrir->isEnabled());

    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'A'");
    app->superEditingContext()->invalidateAll();
    // The refusal put the panel away, so the addition starts again from the button and both fields
    // are typed anew.
    f().oconstBAjouter->click();
    h->ui()->oconstTLibelle->setText("Vie étudiante");
    h->ui()->oconstTDate->setText("03/11/2025");
    h->ui()->oconstBValider->click();
    EXPECT_FALSE(h->oconstPanel()->isVisible());
    // The new survey comes ahead of Satisfaction, which is now row 1. The two selections by row
    // number below rely on this.
    EXPECT_EQ(libelles(), (QStringList{"Vie étudiante", "Satisfaction"}));
    EXPECT_EQ(audits().last(), "AJOUTER VREL_ENQUETE_ENTETE");

    f().oconstTBV->selectRow(1, false);
    f().oconstBModifier->click();
    EXPECT_EQ(h->ui()->oconstTLibelle->text(), "Satisfaction");
    EXPECT_EQ(h->ui()->oconstTDate->text(), "02/10/2025");
    h->ui()->oconstTLibelle->setText("Satisfaction 2025");
    h->ui()->oconstBValider->click();
    EXPECT_EQ(db->rows("SELECT QENT_LIBELLE FROM VREL_ENQUETE_ENTETE WHERE QENT_KEY = ?", {enquete}).first()[0], "Satisfaction 2025");

    f().oconstTBV->selectRow(1, false);
    // Here the alternate answer is the one that deletes, the default being to keep the survey.
    alerts.expect("ANNULATION", "Est-ce bien le Masque : Satisfaction 2025 ?", AlertAnswer::Alternate);
    f().oconstBSupprimer->click();
    EXPECT_EQ(libelles(), QStringList{"Vie étudiante"});
    EXPECT_EQ(audits().last(), "SUPPRIMER VREL_ENQUETE_ENTETE");
}

// The header and the grid save from the survey's version as they read it: once another user has
// saved the survey since, each is refused, writes nothing, shows the survey as stored and saves on.
TEST_F(Enquete, ASurveyAnotherUserSavedSinceItWasLoadedIsRefusedThenShownAsStored)
{
    question(enquete, 1, "Accueil", {"Bon", "Mauvais"});
    ouvrir();
    OMasqueEnqueteMasque* h = w->toOMasqueEnqueteMasque();
    // Builds the alert for a given label. The label expected is the one stored by the other user
    // at that moment, not the one the window shows.
    const auto modifiee = [](const char* libelle) {
        return QString::fromUtf8("L'enquête %1 a été modifiée par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                 "Rechargez puis enregistrez de nouveau.")
            .arg(libelle);
    };
    // Another user renames the survey and rewords its first question.
    const auto autreUtilisateur = [&](const char* libelle, const QString& premiere) {
        // Only the header's version goes up, although a question changes too. The grid's save is
        // checked against this same version, so one counter covers the survey and its questions.
        db->exec("UPDATE VREL_ENQUETE_ENTETE SET QENT_LIBELLE = ?, QENT_VERSION = COALESCE(QENT_VERSION, 0) + 1 WHERE QENT_KEY = ?", {libelle, enquete});
        db->exec("UPDATE VREL_ENQUETE_MATRICE SET QMAT_LIBELLE = ? WHERE QENT_KEY = ? AND QMAT_LIGNE = 1", {premiere, enquete});
    };

    autreUtilisateur("Satisfaction 2025", "Accueil du public");
    // The window has not been refreshed, so the panel opens on the version loaded before the other
    // user's write, and saving from it must fail.
    f().oconstBModifier->click();
    h->ui()->oconstTLibelle->setText("Mon enquete");
    alerts.expect("ERREUR...", modifiee("Satisfaction 2025"));
    h->ui()->oconstBValider->click();
    alerts.verify();
    EXPECT_EQ(lignes("SELECT QENT_LIBELLE FROM VREL_ENQUETE_ENTETE"), QStringList{"Satisfaction 2025"});
    EXPECT_TRUE(audits().isEmpty());
    EXPECT_EQ(libelles(), QStringList{"Satisfaction 2025"}) << "shown as stored";
    EXPECT_EQ(grille()->ligneMatrix()->cellAt(0, 0).text(), "Accueil du public") << "its questions too";
    f().oconstBModifier->click();
    // The same text is accepted now, because the refusal reloaded the survey and its version.
    h->ui()->oconstTLibelle->setText("Mon enquete");
    h->ui()->oconstBValider->click();
    EXPECT_EQ(libelles(), QStringList{"Mon enquete"});

    // The grid opened, typed in, and the survey saved by another user meanwhile.
    f().oconstBOuvrir->click();
    // Typed in row 1 but never saved: it serves to see what a refused save does with text in
    // progress.
    grille()->ligneMatrix()->cellAt(1, 0).setText("Restauration");
    autreUtilisateur("Enquete 2026", QString::fromUtf8("Accueil des étudiants"));
    alerts.expect("ERREUR...", modifiee("Enquete 2026"));
    f().oconstBFermer->click();
    alerts.verify();
    // The grid stays open but is read again from the database. Question 1 shows the other user's
    // wording and Restauration has gone, unlike after a refusal for a label that is too long,
    // where the typing is kept.
    EXPECT_TRUE(grille()->estOuverte());
    EXPECT_EQ(questions(enquete), QStringList{QString::fromUtf8("1|Accueil des étudiants|Bon|")});
    EXPECT_EQ(grille()->ligneMatrix()->cellAt(0, 0).text(), QString::fromUtf8("Accueil des étudiants")) << "shown as stored";
    EXPECT_TRUE(grille()->ligneMatrix()->cellAt(1, 0).text().isEmpty());
    EXPECT_EQ(audits(), QStringList{"MODIFIER VREL_ENQUETE_ENTETE"});

    // Typed again on top of the reloaded grid, the question is saved, and the other user's wording
    // of question 1 is kept beside it.
    grille()->ligneMatrix()->cellAt(1, 0).setText("Restauration");
    f().oconstBFermer->click();
    EXPECT_FALSE(grille()->estOuverte());
    EXPECT_EQ(questions(enquete), (QStringList{QString::fromUtf8("1|Accueil des étudiants|Bon|"), "2|Restauration||"}));
    // The header changes on from the grid's save, not refused by it.
    f().oconstBModifier->click();
    // Saving the grid moved the survey's version on, so the header must start from the new one or
    // this change would be refused as someone else's.
    h->ui()->oconstTLibelle->setText("Enquete finale");
    h->ui()->oconstBValider->click();
    EXPECT_EQ(lignes("SELECT QENT_LIBELLE FROM VREL_ENQUETE_ENTETE"), QStringList{"Enquete finale"});
}

TEST_F(Enquete, NumberedSheetsCarryTheSurveyAndSheetNumbersAndContinueFromTheLastPrint)
{
    struct Cas {
        qlonglong cle, numero;
        const char* code;
    };
    // The key is padded to six digits and the sheet number to at least three. Sheet 1 of survey 12
    // is 000012-001; sheet 1000 keeps its four digits and is not cut.
    for (const Cas& c : {Cas{12, 1, "000012-001"}, Cas{12, 999, "000012-999"}, Cas{12, 1000, "000012-1000"}, Cas{123456, 21, "123456-021"}})
        EXPECT_EQ(enquetes::codeFeuille(c.cle, c.numero), c.code);
    QStringList codes;
    // The arguments are the survey, the last number already printed and how many sheets to make:
    // starting from 20, ten sheets are numbered 21 to 30. The callback receives each code and
    // returns the bytes made from it; here it also collects the codes.
    const auto lignes = enquetes::feuillesNumerotees(7, 20, 10, [&codes](const QString& code) {
        codes << code;
        return code.toLatin1();
    });
    ASSERT_EQ(lignes.size(), 10);
    EXPECT_EQ(lignes.first().value("enqNumero"), "21");
    EXPECT_EQ(lignes.last().value("enqNumero"), "30");
    EXPECT_EQ(lignes.last().value("enqKey"), "7");
    EXPECT_EQ(codes.first(), "000007-021");
    EXPECT_EQ(codes.last(), "000007-030");

    ouvrir();
    OMasqueEnqueteInformation* info = w->toOMasqueEnqueteInformation();
    imprimerFiches(20);
    ASSERT_EQ(workspace.opened().size(), 1);
    EXPECT_TRUE(QFileInfo(workspace.opened().first()).fileName().startsWith("OMasqueEnqueteReponses_"));
    // myDepart is the last number taken before the print, so it is 0 for a first print of sheets 1
    // to 20.
    EXPECT_EQ(info->myDepart, 0);
    f().imprimerTF->setText("10");
    alerts.expect("", "Est-ce bien 10 Fiche(s) ?");
    f().oconstBImprimer->click();
    // The second print starts after 20, and the table keeps the last number given out: 20 + 10 =
    // 30.
    EXPECT_EQ(info->myDepart, 20);
    EXPECT_EQ(db->rows("SELECT QEDI_VALEUR FROM VREL_ENQUETE_EDITION WHERE QENT_KEY = ?", {enquete}).first()[0].toInt(), 30);
    if (outils({"gs"}))
        EXPECT_TRUE(texteDe(workspace.opened().last()).contains("30"));

    // "NON" prints nothing, question sheets included; a number that is not one is said.
    info->imprimerMatrix()->setState(info->imprimerMatrix()->cellAtRow(1, 0), 1);
    // For this question the default answer prints and the alternate one cancels, the reverse of
    // the delete question. The question sheets are ticked as well, so cancelling must stop both
    // kinds.
    alerts.expect("", "Est-ce bien 10 Fiche(s) ?", AlertAnswer::Alternate);
    f().oconstBImprimer->click();
    // The second character is the letter O, so the text is not a number. The alert comes in place
    // of the question, and no number is taken.
    f().imprimerTF->setText("1O");
    alerts.expect("PROBLEME ...", "Nombre de fiches incorrect : 1O");
    f().oconstBImprimer->click();
    EXPECT_EQ(workspace.opened().size(), 2);
    EXPECT_EQ(db->rows("SELECT QEDI_VALEUR FROM VREL_ENQUETE_EDITION WHERE QENT_KEY = ?", {enquete}).first()[0].toInt(), 30);
    // Without the right the numbers are not reserved and nothing is printed.
    f().imprimerTF->setText("5");
    revoquer();
    // Two alerts in this order: the number of sheets is confirmed first, and the right is checked
    // after that, when the numbers would be reserved.
    alerts.expect("", "Est-ce bien 5 Fiche(s) ?").expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    // Only the numbered sheets stay ticked, so the unchanged count of opened files speaks for them
    // alone.
    info->imprimerMatrix()->setState(info->imprimerMatrix()->cellAtRow(1, 0), 0);
    f().oconstBImprimer->click();
    EXPECT_EQ(workspace.opened().size(), 2);
}

// Sheets another user numbered since this window's print: the next print is refused, nothing
// numbered or printed, then numbered after them.
TEST_F(Enquete, SheetsAnotherUserNumberedSinceTheLastPrintRefuseTheNextOneOnce)
{
    ouvrir();
    OMasqueEnqueteInformation* info = w->toOMasqueEnqueteInformation();
    imprimerFiches(5);
    ASSERT_EQ(workspace.opened().size(), 1);
    // The other user has gone from 5 to 15 and raised the version, while this window still has the
    // version of its own print.
    db->exec("UPDATE VREL_ENQUETE_EDITION SET QEDI_VALEUR = 15, QEDI_VERSION = COALESCE(QEDI_VERSION, 0) + 1 WHERE QENT_KEY = ?", {enquete});

    alerts.expect("", "Est-ce bien 5 Fiche(s) ?")
        .expect("ERREUR...", QString::fromUtf8("La numérotation des fiches de l'enquête Satisfaction a été modifiée par un autre utilisateur depuis "
                                               "son chargement : rien n'est enregistré. Rechargez puis enregistrez de nouveau."));
    f().oconstBImprimer->click();
    alerts.verify();
    EXPECT_EQ(workspace.opened().size(), 1);
    // The stored number stays 15. Writing 5 + 5 = 10 from the old value would have given out again
    // numbers that are already on paper.
    EXPECT_EQ(lignes("SELECT QEDI_VALEUR FROM VREL_ENQUETE_EDITION"), QStringList{"15"});
    EXPECT_EQ(audits(), QStringList{"IMPRIMER VREL_ENQUETE_EDITION"});

    // The refusal reloaded the numbering, so the same request now starts from 15 and gives sheets
    // 16 to 20.
    alerts.expect("", "Est-ce bien 5 Fiche(s) ?");
    f().oconstBImprimer->click();
    EXPECT_EQ(workspace.opened().size(), 2);
    EXPECT_EQ(info->myDepart, 15) << "numbered after the other user's sheets";
    EXPECT_EQ(lignes("SELECT QEDI_VALEUR FROM VREL_ENQUETE_EDITION"), QStringList{"20"});
}

TEST_F(Enquete, TheResultsExportIsLatin1AlignedUnderItsLabelsAndEachExportAFileOfItsOwn)
{
    // Question 1 leaves its third box without a label, and question 2 has a label but no box. Each
    // is a case where a mark read by the machine must not simply be copied to the export.
    question(enquete, 1, "Qualité", {"Très bien", "Bien", "", "Mal"});
    question(enquete, 2, "Sans case", {"", "", "", ""});
    question(enquete, 3, "Accès", {"Oui", "Non", "", ""});
    const QString f1 = enquetes::codeFeuille(enquete, 1), f2 = enquetes::codeFeuille(enquete, 2);
    // Sheet 2 is written before sheet 1, while the export is expected in sheet order.
    reponse(enquete, f2, 1, "_X__");
    reponse(enquete, f2, 3, "X___");
    reponse(enquete, f1, 1, "XXXX"); // the box without a label stays empty
    reponse(enquete, f1, 2, "X___");
    // Sheet 1 has no row for question 3: its cells stay empty, the columns in place.
    ouvrir();
    alerts.expect("PROBLEME ...", "Vous devez selectionner des ZONES !");
    f().oconstBExporter->click();
    for (int r : {0, 2, 5}) // the ticked question 6 has no label: left out
        grille()->selectionMatrix()->cellAt(r, 0).setState(1);
    f().oconstBExporter->click();
    // The name of the last file is kept by the information object. It tells the test which file to
    // read, and later that a refused export produced none.
    const QString premier = w->toOMasqueEnqueteInformation()->dernierFichier();
    ASSERT_FALSE(premier.isEmpty());
    EXPECT_TRUE(QFileInfo(premier).fileName().startsWith("EnqueteResultat_"));
    EXPECT_TRUE(premier.endsWith(".xls"));
    ASSERT_EQ(workspace.opened().size(), 2); // the template, then the file
    EXPECT_EQ(workspace.opened().last(), premier);
    QFile lu(premier);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    // Each question takes four columns: its label in the first and three empty ones, so labels and
    // answers stay aligned. Sheet 1 was marked XXXX, but box 3 has no label, which gives X, X,
    // empty, X. Its marks for question 2 do not appear, as that question is not ticked.
    const QString attendu = QStringLiteral("QUESTIONS\tQualité\t\t\t\tAccès\t\t\t\n"
                                           "REPONSES\tTrès bien\tBien\t\tMal\tOui\tNon\t\t\n"
                                           "%1\tX\tX\t\tX\t\t\t\t\n"
                                           "%2\t\tX\t\t\tX\t\t\t\n")
                                .arg(f1, f2);
    // Compared byte by byte in Latin-1, where an accented letter such as é is one byte; a file
    // written in UTF-8 would differ.
    EXPECT_EQ(lu.readAll(), attendu.toLatin1());

    f().oconstBExporter->click();
    const QString second = w->toOMasqueEnqueteInformation()->dernierFichier();
    EXPECT_NE(second, premier);
    EXPECT_TRUE(QFile::exists(premier));

    // Without the right the name of the last file becomes empty, so the earlier export cannot be
    // taken for the result of this click.
    revoquer();
    alerts.expect("Impossible ...", "Vous n'avez pas les droits !");
    f().oconstBExporter->click();
    EXPECT_TRUE(w->toOMasqueEnqueteInformation()->dernierFichier().isEmpty());
}

TEST_F(Enquete, AnImportSendsTheTickedQuestionsInFourBlocksAndNoTickSendsFourEmptyChains)
{
    question(enquete, 1, "Q1", {"a", "b"});
    question(enquete, 20, "Q20", {"a", "b"});
    // Sheets 1 to 10 count as printed. The import refuses a number beyond the last one printed, so
    // a test that loads answers needs this row.
    imprimees(enquete, 10);
    ouvrir();
    // The file ends with a blank line, which is skipped and is not an error.
    const QByteArray fichier = ligneDat(enquete, 1, "X___") + ligneDat(enquete, 2, "_X__") + "\n";
    importer(fichier);
    OMasqueEnqueteImport* i = w->toOMasqueEnqueteImport();
    ASSERT_EQ(i->myAppels.size(), 4);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(i->myAppels[b].first, "pLmdInsQrecuperation");
        EXPECT_EQ(i->myAppels[b].second.value("qrcpchaine"), "$");
        // Only the first of the four calls carries the flag O. With nothing ticked each chain is
        // just "$", yet the four calls are still made.
        EXPECT_EQ(i->myAppels[b].second.value("qrcpflag"), b == 0 ? "O" : "N");
        EXPECT_EQ(i->myAppels[b].second.value("qentkey").toLongLong(), enquete);
    }
    EXPECT_EQ(recuperees(), 0);

    // Question 1 belongs to the first call and question 20 to the second, so ticking both fills
    // two chains and leaves the other two at "$".
    cocher({1, 20});
    importer(fichier);
    const QString c1 = enquetes::codeFeuille(enquete, 1), c2 = enquetes::codeFeuille(enquete, 2);
    // Each entry is sheet$question$marks followed by $$, and one more $ ends the chain. For
    // question 1 this gives sheet 1 with X___, sheet 2 with _X__, then the final $.
    EXPECT_EQ(i->myAppels[0].second.value("qrcpchaine"), QStringLiteral("%1$1$X___$$%2$1$_X__$$$").arg(c1, c2));
    EXPECT_EQ(i->myAppels[1].second.value("qrcpchaine"), QStringLiteral("%1$20$____$$%2$20$____$$$").arg(c1, c2));
    EXPECT_EQ(i->myAppels[2].second.value("qrcpchaine"), "$");
    // Question 20 was ticked but carries no mark. It still gets its row for each sheet, with empty
    // boxes.
    EXPECT_EQ(lignes("SELECT QRCP_VALEUR, QMAT_LIGNE, QRCP_COLONNE11, QRCP_COLONNE21 FROM VREL_ENQUETE_RECUPERATION ORDER BY 1, 2"),
              (QStringList{c1 + "|1|X|", c1 + "|20||", c2 + "|1||X", c2 + "|20||"}));
    // The same file again replaces its sheets' answers.
    importer(fichier);
    // Two sheets of two questions give four rows. Adding instead of replacing would give eight.
    EXPECT_EQ(recuperees(), 4);
    // Each import that reached the database is in the audit trail.
    EXPECT_EQ(lignes("SELECT DMOU_OPERATION, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD WHERE DMOU_TABLE = 'VREL_ENQUETE_RECUPERATION'"),
              (QStringList(3, QStringLiteral("INTEGRER|%1").arg(enquete))));
}

TEST_F(Enquete, AnImportFailingOnItsLastLineLeavesNothing)
{
    question(enquete, 1, "Q1", {"a"});
    // Question 50 is sent in the fourth and last call, which lets the test make the import fail as
    // late as possible.
    question(enquete, 50, "Q50", {"a"});
    imprimees(enquete, 10);
    ouvrir();
    cocher({1, 50});
    const QString dernier = enquetes::codeFeuille(enquete, 3);

    // A last sheet of another survey: said before anything is sent.
    QByteArray fichier = ligneDat(enquete, 1, "X___") + ligneDat(enquete, 2, "X___") + ligneDat(enquete + 1, 3, "X___");
    alerts.expect("PROBLEME", "Rien n'est importe :\nLigne 3 : Une Ligne du FICHIER ne correspond pas a l'ENQUETE !");
    importer(fichier);
    EXPECT_TRUE(w->toOMasqueEnqueteImport()->myAppels.isEmpty());
    EXPECT_EQ(recuperees(), 0);

    // The database refuses the last sheet's last block: the blocks before it are not kept either.
    db->exec(QStringLiteral("CREATE TRIGGER refus_derniere BEFORE INSERT ON VREL_ENQUETE_RECUPERATION WHEN NEW.QRCP_VALEUR = '%1' AND NEW.QMAT_LIGNE = 50 "
                            "BEGIN SELECT RAISE(ABORT, 'ORA-20999: Fiche refusee'); END")
                 .arg(dernier));
    // The same three sheets, the last now belonging to this survey, so the file passes the checks
    // and the failure comes from the trigger.
    fichier = ligneDat(enquete, 1, "X___") + ligneDat(enquete, 2, "X___") + ligneDat(enquete, 3, "X___");
    alerts.expect("ERREUR...");
    importer(fichier);
    // All four calls were made and the last one failed, yet no row is left. The four calls stand
    // or fall together.
    EXPECT_EQ(w->toOMasqueEnqueteImport()->myAppels.size(), 4);
    EXPECT_EQ(recuperees(), 0);
}

// Files of survey sheets and what each loads: the alert it gives (none when it loads) and the
// answers kept, each sheet once under its printed code.
TEST_F(Enquete, EachFileLoadsEachSheetOnceOrIsRefusedWithItsLineAndWhy)
{
    question(enquete, 1, "Q1", {"a", "b"});
    imprimees(enquete, 10);
    ouvrir();
    cocher({1});
    const QString c1 = enquetes::codeFeuille(enquete, 1), c7 = enquetes::codeFeuille(enquete, 7);
    const QString cle = QStringLiteral("%1").arg(enquete, 6, 10, QChar('0'));
    // Takes the code as it is given, which codeFeuille() would not allow, so that badly formed
    // numbers can be put in a file.
    const auto ligneCode = [](const QString& code) { return (code + '\t' + "X___" + QString(236, '_') + "\n").toLatin1(); };
    // Sheet 1 written without the zeros of its number.
    const QByteArray court = (QStringLiteral("%1-1\t").arg(enquete, 6, 10, QChar('0')) + "_X__" + QString(236, '_') + "\n").toLatin1();
    QByteArray nul = ligneDat(enquete, 7, "X___");
    // The code takes ten characters (six, a dash, three) and the tab is at index 10, so index 11
    // is the first mark. Counted from 1, that is the column 12 quoted in the alert.
    nul[11] = '\0';
    // Ten sheets printed: 74 Ko.
    const QByteArray tropGros = ligneDat(enquete, 1, "X___") + QByteArray(74 * 1024, '\n');
    // A case expects either an alert with no answer kept, or answers with no alert. progression is
    // set for the one file whose reading must show its progress.
    struct Cas {
        const char* nom;
        QByteArray fichier;
        QString alerte; // empty: the file loads
        QStringList reponses; // "sheet|question|box 1|box 2"
        bool progression = false;
    };
    // Numbers are compared by value, so 1 and 001 are one sheet, but 0000000001 is refused
    // although it is worth 1. The size in the alert is rounded up: a line of 252 bytes and 74 x
    // 1024 line feeds make 76028 bytes, said as 75 Ko.
    const Cas cas[] = {
        {"une feuille deux fois", ligneDat(enquete, 1, "X___") + ligneDat(enquete, 7, "X___") + ligneDat(enquete, 1, "_X__"),
         "Rien n'est importe :\nLigne 3 : Feuille numéro 1 déjà lue en ligne 1 !", {}},
        // One number, written two ways, is one sheet.
        {"un numero ecrit de deux facons", ligneDat(enquete, 1, "X___") + court, "Rien n'est importe :\nLigne 2 : Feuille numéro 1 déjà lue en ligne 1 !", {}},
        {"un numero sans ses zeros", court, {}, {c1 + "|1||X"}},
        {"nul dans une reponse", ligneDat(enquete, 1, "X___") + nul,
         "Rien n'est importe :\nLigne 2 : Caractère de contrôle (code 0) en colonne 12 de la Ligne !", {}},
        {"lignes CR LF", ligneDat(enquete, 1, "X___").replace("\n", "\r\n") + ligneDat(enquete, 7, "_X__").replace("\n", "\r\n"), {},
         {c1 + "|1|X|", c7 + "|1||X"}},
        {"lignes vides", "\n\r\n \n", "Le FICHIER ne contient que des lignes vides : rien à importer !", {}},
        // Sheets never printed, or numbers no sheet could bear.
        {"une feuille jamais imprimee", ligneDat(enquete, 1, "X___") + ligneDat(enquete, 999, "X___"),
         "Rien n'est importe :\nLigne 2 : Fiche numéro 999 jamais imprimée (10 fiche(s) imprimée(s)) !", {}},
        {"la feuille numero 0", ligneDat(enquete, 0, "X___"), "Rien n'est importe :\nLigne 1 : Fiche numéro 0 jamais imprimée (10 fiche(s) imprimée(s)) !", {}},
        {"un numero de dix chiffres", ligneDat(enquete, 1, "X___") + ligneCode(cle + "-0000000001"),
         "Rien n'est importe :\nLigne 2 : Numéro de fiche illisible : 0000000001 !", {}},
        {"un code de plus de vingt caracteres", ligneCode(cle + "-" + QString(20, '0') + "1"),
         QStringLiteral("Rien n'est importe :\nLigne 1 : Numéro de fiche illisible : %1 !").arg(QString(20, '0') + "1"), {}},
        {"fichier trop gros", tropGros,
         QStringLiteral("Le FICHIER est trop gros pour cette ENQUETE : %1 Ko, 74 Ko au plus !").arg((tropGros.size() + 1023) / 1024), {}},
        {"fichier long lu avec sa progression", QByteArray(600, '\n') + ligneDat(enquete, 7, "X___"), {}, {c7 + "|1|X|"}, true},
    };
    bool progression = false;
    QTimer sonde;
    sonde.setSingleShot(true);
    // Fires when events are handled, so during an import it can run only if the reading lets
    // events through. It then notes whether a read is in progress.
    QObject::connect(&sonde, &QTimer::timeout, [&] { progression = ui::LectureFichier::enCours() != nullptr; });
    for (const Cas& c : cas) {
        // The table is emptied for each case, so the rows compared at the end come from this file
        // alone.
        db->exec("DELETE FROM VREL_ENQUETE_RECUPERATION");
        if (!c.alerte.isEmpty())
            alerts.expect("PROBLEME", c.alerte);
        progression = false;
        // Armed just before the import and stopped right after it, so a probe that did not fire
        // during one case cannot fire in the next.
        sonde.start(0);
        importer(c.fichier);
        sonde.stop();
        alerts.verify();
        EXPECT_EQ(lignes("SELECT QRCP_VALEUR, QMAT_LIGNE, QRCP_COLONNE11, QRCP_COLONNE21 FROM VREL_ENQUETE_RECUPERATION ORDER BY 1, 2"), c.reponses) << c.nom;
        // Checked for the long file only. For the others the table above makes no claim about
        // progress.
        if (c.progression)
            EXPECT_TRUE(progression) << c.nom;
    }
}

TEST_F(Enquete, AnImportIsRefusedWithoutASurveyAQuestionOrTheRight)
{
    // With sheet 1 counted as printed, its number cannot be the reason for the refusals that
    // follow.
    imprimees(enquete, 10);
    ouvrir();
    // The survey has no question yet, so there is nothing to which the marks could be attached.
    alerts.expect("PROBLEME", "Pas de MATRICE de RESULTATS pour cette ENQUETE !");
    importer(ligneDat(enquete, 1, "X___"));
    question(enquete, 1, "Q1", {"a"});
    cocher({1});
    // The question now exists and is ticked; the right is the only thing lacking for this second
    // attempt.
    revoquer();
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    importer(ligneDat(enquete, 1, "X___"));
    EXPECT_EQ(recuperees(), 0);

    // importer() left the panel on screen. It is hidden first, so that finding it hidden at the
    // end shows that it was not opened again.
    w->toOMasqueEnqueteImport()->oimportPanel()->hide();
    db->exec("UPDATE VREL_ENQUETE_ENTETE SET QENT_VALIDITE = 'N'");
    // Invalidating the only survey and refreshing empties the list, which leaves the window with
    // nothing selected.
    w->rafraichirElements("VREL_ENQUETE_ENTETE");
    alerts.expect("IMPOSSIBLE...", "Pas d'ENQUETE de selectionnee !");
    w->toOMasqueEnqueteImport()->importerReponses();
    EXPECT_FALSE(w->toOMasqueEnqueteImport()->oimportPanel()->isVisible());
}

TEST_F(Enquete, EveryActionWithoutASurveySaysSoAndWritesNothing)
{
    ouvrir();
    db->exec("UPDATE VREL_ENQUETE_ENTETE SET QENT_VALIDITE = 'N'");
    w->rafraichirElements("VREL_ENQUETE_ENTETE");
    ASSERT_TRUE(libelles().isEmpty());
    OMasqueEnqueteInformation* info = w->toOMasqueEnqueteInformation();
    // The sheets are ticked and a number is typed, so nothing but the absence of a survey can stop
    // the print button.
    info->imprimerMatrix()->setState(info->imprimerMatrix()->cellAtRow(0, 0), 1);
    f().imprimerTF->setText("3");
    struct Cas {
        QPushButton* bouton;
        const char* titre;
        const char* message;
    };
    // The audit trail is compared with its size at this point, so the test does not depend on what
    // was recorded earlier.
    const auto audit = audits().size();
    // Titles and texts differ from button to button, including one accent in the delete message,
    // so each case states its own.
    for (const Cas& c : {Cas{f().oconstBOuvrir, "IMPOSSIBLE...", "Pas d'ENQUETE de selectionnee !"},
                         Cas{f().oconstBModifier, "IMPOSSIBLE...", "Pas d'ENQUETE de selectionnee !"},
                         Cas{f().oconstBSupprimer, "IMPOSSIBLE...", "Pas d'ENQUETE de sélectionnee !"},
                         Cas{f().oconstBImprimer, "PROBLEME ...", "Vous devez selectionner une ENQUETE !"},
                         Cas{f().oconstBExporter, "PROBLEME ...", "Vous devez selectionner une ENQUETE !"}}) {
        alerts.expect(c.titre, c.message);
        c.bouton->click();
        alerts.verify();
        // A button that gives up must leave the window usable: the add button stays enabled and
        // the grid stays closed.
        EXPECT_TRUE(f().oconstBAjouter->isEnabled()) << c.message;
        EXPECT_FALSE(grille()->estOuverte());
    }
    EXPECT_FALSE(w->toOMasqueEnqueteMasque()->oconstPanel()->isVisible());
    EXPECT_TRUE(workspace.opened().isEmpty());
    EXPECT_EQ(audits().size(), audit);
}

TEST_F(Enquete, TheHeaderKeepsAWrongDateForCorrectionAndANoOrARefusalChangesNothing)
{
    ouvrir();
    OMasqueEnqueteMasque* h = w->toOMasqueEnqueteMasque();
    f().oconstBModifier->click();
    // An impossible day in a valid format. The panel stays open with the buttons of the window
    // frozen, so the date can be corrected.
    h->ui()->oconstTDate->setText("31/02/2025");
    alerts.expect("Attention...", "Date incorrecte : 31/02/2025 (jj/mm/aaaa)");
    h->ui()->oconstBValider->click();
    EXPECT_TRUE(h->oconstPanel()->isVisible());
    EXPECT_FALSE(f().oconstBOuvrir->isEnabled());
    // Escape puts the panel away and gives the buttons back.
    h->oconstPanel()->reject();
    // Leaving by reject() has to give the buttons back as well, without going through the panel's
    // own buttons.
    EXPECT_TRUE(f().oconstBOuvrir->isEnabled());
    EXPECT_EQ(db->rows("SELECT QENT_DATE FROM VREL_ENQUETE_ENTETE WHERE QENT_KEY = ?", {enquete}).first()[0].toDate(), QDate(2025, 10, 2));

    // No answer is given to the alert, so the default applies, which keeps the survey.
    alerts.expect("ANNULATION", "Est-ce bien le Masque : Satisfaction ?");
    f().oconstBSupprimer->click();
    EXPECT_EQ(libelles(), QStringList{"Satisfaction"});
    EXPECT_TRUE(f().oconstBSupprimer->isEnabled());

    // A refused change is nobody's news: the list is not fetched again.
    creer("Ecrite ailleurs", QDate(2025, 12, 1));
    // The right is withdrawn before the panel opens. Opening it is still possible, and the refusal
    // comes with the write.
    revoquer();
    f().oconstBModifier->click();
    h->ui()->oconstTLibelle->setText("Autre");
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    h->ui()->oconstBValider->click();
    EXPECT_FALSE(h->oconstPanel()->isVisible());
    // The survey written elsewhere would appear after any refresh. Its absence shows that the
    // refused write sent no broadcast.
    EXPECT_EQ(libelles(), QStringList{"Satisfaction"});
    EXPECT_TRUE(audits().isEmpty());
}

TEST_F(Enquete, TheQuestionSheetIsPrintedAloneAndAnEmptyNumberPrintsNothing)
{
    question(enquete, 2, "Accueil du service", {"Bon", "Mauvais"});
    ouvrir();
    OMasqueEnqueteInformation* info = w->toOMasqueEnqueteInformation();
    // Cell (0, 0) stands for the numbered answer sheets and (1, 0) for the question sheet. The
    // question sheet alone carries no number, so it prints without asking for a confirmation.
    info->imprimerMatrix()->setState(info->imprimerMatrix()->cellAtRow(1, 0), 1);
    f().oconstBImprimer->click();
    ASSERT_EQ(workspace.opened().size(), 1);
    EXPECT_TRUE(QFileInfo(workspace.opened().first()).fileName().startsWith("OMasqueEnqueteQuestions_"));
    EXPECT_TRUE(workspace.opened().first().endsWith(".pdf"));
    if (outils({"gs"}))
        EXPECT_TRUE(texteDe(workspace.opened().first()).contains("Accueil du service"));
    // Both ticked and no number of sheets: nothing at all, the question sheet neither.
    info->imprimerMatrix()->setState(info->imprimerMatrix()->cellAtRow(0, 0), 1);
    // Blanks count as no number and end the print silently, whereas a text such as 1O raises an
    // alert.
    f().imprimerTF->setText("  ");
    f().oconstBImprimer->click();
    EXPECT_EQ(workspace.opened().size(), 1);
    // No row at all: the numbering of a survey is created by its first print and not by an
    // attempt.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_ENQUETE_EDITION"), 0);
}

TEST_F(Enquete, SheetNumbersAreReservedOnlyWithTheSheetsPrintedAndTheReservationIsAudited)
{
    ouvrir();
    imprimerFiches(5);
    ASSERT_EQ(workspace.opened().size(), 1);
    EXPECT_EQ(audits(), QStringList{"IMPRIMER VREL_ENQUETE_EDITION"});

    // Without its template nothing prints: the numbers are not taken either.
    ASSERT_TRUE(QFile::remove(dir.filePath("templates/OMasqueEnqueteReponses.rpt")));
    // The confirmation comes first and the template is looked for afterwards. The stored number
    // stays 5, so the next sheets will follow those really printed.
    alerts.expect("", "Est-ce bien 5 Fiche(s) ?").expect("ERREUR", "Le modèle d'impression OMasqueEnqueteReponses est introuvable.");
    f().oconstBImprimer->click();
    EXPECT_EQ(workspace.opened().size(), 1);
    EXPECT_EQ(db->rows("SELECT QEDI_VALEUR FROM VREL_ENQUETE_EDITION WHERE QENT_KEY = ?", {enquete}).first()[0].toInt(), 5);
    EXPECT_EQ(audits().size(), 1);
}

// A missing file, or a pipe nobody writes to, is said unreadable when the import runs.
TEST_F(Enquete, AFileThatCannotBeReadIsSaidSoAndThePipeIsNotWaitedOn)
{
    question(enquete, 1, "Q1", {"a"});
    ouvrir();
    cocher({1});
    // Two paths that exist in different ways: tube will be a pipe, absent is never created.
    const QString tube = dir.filePath("tube.DAT"), absent = dir.filePath("absent.DAT");
    TubeSansEcrivain pipe(tube);
    ASSERT_TRUE(pipe.cree());
    OMasqueEnqueteImport* i = w->toOMasqueEnqueteImport();
    // Each path goes with the reason its alert must give, so a pipe and a file that does not exist
    // are not confused.
    for (const auto& [chemin, message] : QList<QPair<QString, QString>>{
             {tube, "Le FICHIER " + tube + " ne peut pas être lu : ce n'est pas un fichier ordinaire !"},
             {absent, "Le FICHIER " + absent + " ne peut pas être lu : il n'existe pas !"}}) {
        // The path is copied into the function under a new name, since C++17 does not let a lambda
        // capture a structured binding directly.
        i->choisirFichier = [c = chemin] { return c; };
        // Choosing the path raises no alert. It is announced only after this call, so it must come
        // from the validation, when the file is read.
        i->importerReponses();
        alerts.expect("PROBLEME", message);
        i->validerImportation();
        alerts.verify();
    }
    EXPECT_FALSE(pipe.lache());
    EXPECT_TRUE(i->myAppels.isEmpty());
    EXPECT_EQ(recuperees(), 0);
}

TEST_F(Enquete, AnEmptyFileIsSaidAFileOfBlankLinesLoadsNothingAndTheOpenGridStopsThePanel)
{
    question(enquete, 1, "Q1", {"a"});
    ouvrir();
    cocher({1});
    alerts.expect("PROBLEME", "Le Contenu du FICHIER est Vide !");
    // A file of zero bytes has a message of its own, distinct from the one for a file that holds
    // only blank lines.
    importer(QByteArray());
    EXPECT_TRUE(w->toOMasqueEnqueteImport()->myAppels.isEmpty());

    // Nothing to import: nothing sent, nothing recorded.
    alerts.expect("PROBLEME", "Le FICHIER ne contient que des lignes vides : rien à importer !");
    importer("\n\n");
    OMasqueEnqueteImport* i = w->toOMasqueEnqueteImport();
    // No call is made, unlike an import without a ticked question, which still sends its four
    // empty chains.
    EXPECT_TRUE(i->myAppels.isEmpty());
    EXPECT_TRUE(audits().isEmpty());

    // The panel still on screen when the grid opens: its button goes with the window's import.
    auto* valider = i->oimportPanel()->findChild<QPushButton*>("oimportBValider");
    // The panel is still on screen from the last import. Its button is looked up by name to follow
    // its state while the grid opens and closes.
    ASSERT_TRUE(valider && i->oimportPanel()->isVisible());
    f().oconstBOuvrir->click();
    ASSERT_TRUE(grille()->estOuverte());
    EXPECT_FALSE(valider->isEnabled());
    i->myAppels.clear();
    // Called directly, past the disabled button, the validation must also stop by itself while the
    // grid is open. The list of calls was cleared just before, so any call found would come from
    // here.
    i->validerImportation();
    EXPECT_TRUE(i->myAppels.isEmpty());
    f().oconstBFermer->click();
    EXPECT_TRUE(valider->isEnabled());

    // The window closed, its panel goes with it: nothing loads behind the main window's back.
    ASSERT_TRUE(i->oimportPanel()->isVisible());
    // Closing the window hides the import panel too, and the main window gets its table back.
    EXPECT_TRUE(w->oconstPanel()->close());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_FALSE(i->oimportPanel()->isVisible());
}

} // namespace
