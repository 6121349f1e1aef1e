// The C2I tab of validation by marks on the small faculty: the sub-views a certificate's settings
// open, a part's candidates by semester parity validated from their marks (the three chains, rows
// that validate nothing, nothing sent when none is left, the list fetched again), the candidate
// list file read back, the four prints read back, and the final list: the mean over the parts,
// the three filters, the session-3 marks kept exact with the jury date, the candidates added from
// outside after a question, and the C2I right read again at each write.
#include "VersionsEnregistrees.h"
#include "ui_OC2IINPartie.h"
#include "ui_OC2IINPartieFinale.h"
#include "ui_OC2ICInscNotes.h"
#include "CandidatsC2I.h"
#include "FacultyApp.h"
#include "OC2ICConstantes.h"
#include "OC2ICInscNotes.h"
#include "OC2IINPartie.h"
#include "OC2IINPartieFinale.h"
#include "Outils.h"
#include "UtilResponsables.h"
#include "foundation/Decimal.h"
#include "foundation/PlatformLog.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"
#include "ui/RecordingWorkspace.h"
#include "ui_OC2ICConstantes.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace {

using namespace c2i_tests;
using ui::AlertAnswer;

// SetUp prepares one certificate by marks and five students, a test may add rows or call
// procedures through runner, then ouvrir starts the program and selects the certificate. Data
// written before ouvrir is there at the first fetch; data written later shows once a list is
// fetched again.
class OC2ICInscNotesTest : public FacultyApp {
public:
    void SetUp() override
    {
        FacultyApp::SetUp();
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        // The certificate has two parts, which is why buttons and fields for part 3 are expected
        // to be off in the tests.
        cert = certificatNotes(*db, *runner, "C2I-N", 2);
        // Each student is a case: Alice has the one account, hence an address in the export; Chloé
        // has a name holding the file's separator. The others serve for exemptions and for the
        // semester.
        alice = etudiant(*db, 100, "MARTIN", "Alice", "amartin");
        bruno = etudiant(*db, 101, "BERNARD", "Bruno");
        chloe = etudiant(*db, 102, "LEGRAND;DUPONT", "Chloé");
        eve = etudiant(*db, 104, "PETIT", "Eve");
        david = etudiant(*db, 103, "ZOLA", "David");
        // After the student come the part, the semester parity and the mark; the last number, when
        // given, is the exemption. Alice has an ordinary 12.5, Bruno exemption 3, Chloé no mark,
        // Eve exemption 9, and David is in the even semester.
        inscrireEc(*db, cert, alice, 1, 1, 12.5);
        inscrireEc(*db, cert, bruno, 1, 1, 8, {}, 3);
        inscrireEc(*db, cert, chloe, 1, 1, {});
        inscrireEc(*db, cert, eve, 1, 1, 11, {}, 9);
        inscrireEc(*db, cert, david, 1, 0, 15);
    }
    void ouvrir()
    {
        // This is not done in SetUp because several tests must first write grades, juries or
        // settings that the program will find when it opens.
        start();
        app->loadOutils(901);
        w = dynamic_cast<OC2ICConstantes*>(app->toOutils()->manager("OGestionC2I")->fenetre("OC2ICConstantes"));
        ASSERT_TRUE(w && w->oconstPanel()->isVisible());
        tab = dynamic_cast<OC2ICInscNotes*>(w->onglet(1));
        ASSERT_TRUE(tab);
        choisirCertificat("C2I-N");
    }
    void choisirCertificat(const QString& code)
    {
        // The row is looked up by code among the rows displayed. A code not in the list leaves the
        // selection as it was.
        for (int i = 0; i < w->ocertificatEOD.count(); ++i)
            if (w->ocertificatEOD.displayedObjects()[i]->valueForKey("c2ieCode").toString() == code)
                w->ui()->ocertificatTBV->selectRow(i, false);
    }
    // Parts are numbered from 1, like the buttons: partie(1) is the view that goButton(1) shows.
    OC2IINPartie* partie(int n) { return tab->toOC2IINPartie(n); }
    OC2IINPartieFinale* finale() { return tab->toOC2IINPartieFinale(); }
    QStringList noms(const orm::DisplayGroup& g, const char* cle)
    {
        QStringList out;
        // Values are compared as displayed text: an exact 13.25 reads "13.25" and a missing mean
        // reads as an empty string.
        for (const auto& r : g.displayedObjects())
            out << foundation::displayText(r->valueForKey(QLatin1String(cle)));
        return out;
    }
    QStringList audits()
    {
        QStringList out;
        // Each audit row becomes "operation table record". Ordered by key, the last element is the
        // latest write.
        for (const auto& r : db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
            out << r[0].toString() + " " + r[1].toString() + " " + r[2].toString();
        return out;
    }
    // The count covers students and persons from outside alike: one of each added below makes 2.
    int candidats() { return db->rows("SELECT COUNT(*) FROM V_VREL_INSCRIPTION_CNOTES").first()[0].toInt(); }
    QString pdfTexte(const QString& pdf)
    {
        QProcess texte;
        texte.start("pdftotext", {"-layout", pdf, "-"});
        return texte.waitForFinished(30000) ? QString::fromUtf8(texte.readAllStandardOutput()) : QString();
    }
    // The candidates' results: the part grades and states, written by the procedures.
    void valider(int p, const Etudiant& e, const char* notes)
    {
        // The call validates part p for one student. Every value in a chain is followed by "$" and
        // the chain is closed by one more, with two marks per registration: "12,5$$$" is 12,5, an
        // empty second mark and the end, while "$$$" gives no mark at all.
        const auto r = runner->call("pLmdInsIc2I", testing_support::avecVersions(*db, "pLmdInsIc2I",
                                                                                 {{"c2iekey", cert.c2ieKey},
                                                                                  {"idiplchaine", QStringLiteral("%1$$").arg(e.idiplNumero)},
                                                                                  {"dispchaine", "0$0$$"},
                                                                                  {"ic2ichaine", notes},
                                                                                  {"ic2iniveau", p},
                                                                                  {"ic2iparite", 1},
                                                                                  {"fannkey", 2025}}));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }

    std::unique_ptr<database::ProcedureRunner> runner;
    CertificatNotes cert;
    Etudiant alice, bruno, chloe, eve, david;
    OC2ICConstantes* w = nullptr;
    OC2ICInscNotes* tab = nullptr;
};

TEST_F(OC2ICInscNotesTest, TheSettingsOpenTheSubViewsOfTheirPartsOnly)
{
    // The second certificate has three parts and its settings carry type 1, by competences, where
    // the one from SetUp works by marks.
    certificatNotes(*db, *runner, "C2I-C", 3);
    runner->call("pLmdInsC2iConstantes", testing_support::avecVersions(*db, "pLmdInsC2iConstantes",
                                                                      {{"c2ickey", 0}, {"c2iekey", db->rows("SELECT C2IE_KEY FROM VREL_C2I_ENTETE WHERE C2IE_CODE = 'C2I-C'").first()[0]},
                                                                       {"c2icniveau", 3}, {"c2ictype", 1}, {"fannkey", 2025}}));
    ouvrir();
    Ui::OC2ICInscNotes& u = *tab->ui();
    // The states are read in a fixed order: the buttons of parts 1 to 3, the final list, the
    // semester, printing and exporting. In the first expectation the third value alone is false,
    // since the certificate has two parts.
    auto etats = [&] {
        QList<bool> out;
        for (QWidget* b : std::initializer_list<QWidget*>{u.goN1Button, u.goN2Button, u.goN3Button, u.goN4Button, tab->oconstTSemestre(),
                                                         u.imprimerButton, u.exporterButton})
            out << b->isEnabled();
        return out;
    };
    EXPECT_EQ(etats(), (QList<bool>{true, true, false, true, true, true, true}));

    // Part 2 shown, then another certificate: part 2 stays, empty; by competences everything is off.
    tab->goButton(1)->click();
    // Four of the five students are in the odd semester; ZOLA is in the even one.
    EXPECT_EQ(partie(1)->oconstEOD.count(), 4);
    tab->goButton(2)->click();
    choisirCertificat("C2I-C");
    EXPECT_EQ(tab->myAction, 2);
    // Part 1 was filled earlier and is no longer the view shown, yet it is emptied too: no rows of
    // the former certificate remain behind.
    EXPECT_EQ(partie(1)->oconstEOD.count(), 0);
    EXPECT_EQ(etats(), (QList<bool>{false, false, false, false, false, false, false}));

    // The final list has no export: its button stays off while it is shown.
    choisirCertificat("C2I-N");
    tab->goButton(4)->click();
    EXPECT_FALSE(u.exporterButton->isEnabled());
    EXPECT_TRUE(u.imprimerButton->isEnabled());
    // The final list covers all parts and does not depend on a semester, so that choice goes off
    // with the export, and going back to part 1 turns the export on again.
    EXPECT_FALSE(tab->oconstTSemestre()->isEnabled());
    tab->goButton(1)->click();
    EXPECT_TRUE(u.exporterButton->isEnabled());

    // A competence grid open disables printing and exporting.
    tab->setTVEnabled(false);
    EXPECT_FALSE(u.imprimerButton->isEnabled());
    tab->setTVEnabled(true);
    EXPECT_TRUE(u.imprimerButton->isEnabled());
}

TEST_F(OC2ICInscNotesTest, APartIsValidatedFromTheSelectedRowsThatValidateSomething)
{
    ouvrir();
    tab->goButton(1)->click();
    OC2IINPartie* p = partie(1);
    EXPECT_EQ(noms(p->oconstEOD, "adrNom"), (QStringList{"BERNARD", "LEGRAND;DUPONT", "MARTIN", "PETIT"}));
    EXPECT_EQ(p->ui()->oconstTCombien->text(), "4");
    // The even semester: the other student.
    tab->oconstTSemestre()->cellAtRow(0, 1)->click();
    EXPECT_EQ(noms(p->oconstEOD, "adrNom"), QStringList{"ZOLA"});
    tab->oconstTSemestre()->cellAtRow(0, 0)->click();

    // Nothing selected.
    alerts.expect("Attention...", "Il n'y a pas d'Inscriptions dans la SELECTION !");
    p->ui()->validerButton->click();

    // The chains: resigned (3) and unidentified (9) rows are left out; a row without marks gives "$$".
    p->ui()->selectionnerButton->click();
    const auto ch = p->construireChaines(p->oconstEOD.selectedObjects());
    // The chain follows the order of the list, LEGRAND before MARTIN, with "$" after each number
    // and one more at the end. Bruno and Eve are selected as well but add nothing.
    EXPECT_EQ(ch.idipl, QStringLiteral("%1$%2$$").arg(chloe.idiplNumero).arg(alice.idiplNumero));
    EXPECT_EQ(ch.disp, "0$0$0$0$$");
    // Chloé's two empty marks give "$$", Alice's give "12,5$12,5$", and the closing "$" ends the
    // chain. The exemptions follow the same pattern with two zeros per student.
    EXPECT_EQ(ch.notes, "$$12,5$12,5$$");

    // A registration made meanwhile shows once the part is validated.
    const Etudiant fanny = etudiant(*db, 105, "ABEL", "Fanny");
    inscrireEc(*db, cert, fanny, 1, 1, 10);
    // The question counts the four selected rows, including the two that the chains leave out. The
    // Alternate answer is the one that goes on, while Default gives up.
    alerts.expect("MODIFICATION", "Confirmez-vous la Validation de la Partie 1 pour 4 Etudiant(s)?", AlertAnswer::Alternate);
    p->ui()->validerButton->click();
    // Two rows are written for the four selected: Alice's with her grade, and Chloé's with an
    // empty state, since she has no marks to decide it.
    const auto lignes = db->rows("SELECT ETUD_NUMERO, IC2I_FINALE_N1, IC2I_ETAT_N1 FROM VREL_INSCRIPTION_C2I ORDER BY ETUD_NUMERO");
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0][0].toInt(), 100);
    EXPECT_EQ(foundation::Decimal::fromVariant(lignes[0][1])->toString(), "12.5");
    EXPECT_EQ(lignes[1][0].toInt(), 102);
    EXPECT_TRUE(foundation::isEmptyValue(lignes[1][1]));
    // A validation leaves one audit line for the whole part, made of the year, the certificate and
    // the part, and not one per student.
    EXPECT_EQ(audits(), QStringList{QStringLiteral("VALIDER VREL_C2I_INSCRIPTION 2025-%1-1").arg(cert.c2ieKey)});
    EXPECT_EQ(noms(p->oconstEOD, "adrNom").first(), "ABEL");
}

// Alice's certificate was given by her parts under a pass average of 5, (12.5 + 5) / 2 = 8.75;
// the average corrected to 10, validating part 1 again asks before taking it back.
TEST_F(OC2ICInscNotesTest, AValidationAsksBeforeTakingBackTheCertificatesItGave)
{
    // The settings are written again with another pass average and the rest unchanged, so the
    // average alone explains what changes afterwards.
    const auto moyenne = [&](const char* m) {
        const auto r = runner->call("pLmdInsC2iConstantes",
                                    testing_support::avecVersions(*db, "pLmdInsC2iConstantes",
                                                                  {{"c2ickey", 0}, {"c2iekey", cert.c2ieKey}, {"c2icniveau", 2}, {"c2ictype", 0}, {"n1contrainte", 1},
                                                                   {"n2contrainte", 0}, {"n1obtention", "10"}, {"moyenne", m}, {"fannkey", 2025}}));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    };
    const auto etat = [&] {
        // value(0) gives an empty list when no row is found, so the answer would be a single space
        // and the comparison would fail cleanly instead of reading past the end.
        const QVariantList r = db->rows("SELECT IC2I_ETAT, IC2I_RESULTAT FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 100").value(0);
        return r.value(0).toString() + " " + r.value(1).toString();
    };
    // The order matters: both parts are validated under the average of 5, which gives the
    // certificate, and the average is raised before the program opens. Raising it does not by
    // itself change the state already stored.
    moyenne("5");
    valider(1, alice, "12,5$$$");
    valider(2, alice, "5$$$");
    ASSERT_EQ(etat(), "1 OBTIENT");
    moyenne("10");
    ouvrir();
    tab->goButton(1)->click();
    OC2IINPartie* p = partie(1);
    // The rows below are selected by index, so this makes sure that index 2 is Alice in the list
    // sorted by name.
    ASSERT_EQ(noms(p->oconstEOD, "adrNom").value(2), "MARTIN");

    // Not taken back: nothing is validated, and no error is shown.
    p->ui()->oconstTBV->selectRowIndexes({2}, false);
    alerts.expect("MODIFICATION", "Confirmez-vous la Validation de la Partie 1 pour 1 Etudiant(s)?", AlertAnswer::Alternate);
    // Default declines the second question. The whole validation is then dropped, not just the
    // withdrawal: the state stays "1 OBTIENT" and no audit line is written.
    alerts.expect("MODIFICATION", "1 certificat(s) obtenu(s) ne le sont plus : les retirer ?", AlertAnswer::Default);
    p->ui()->validerButton->click();
    alerts.verify();
    EXPECT_EQ(etat(), "1 OBTIENT");
    EXPECT_TRUE(audits().isEmpty());

    p->ui()->oconstTBV->selectRowIndexes({2}, false);
    alerts.expect("MODIFICATION", "Confirmez-vous la Validation de la Partie 1 pour 1 Etudiant(s)?", AlertAnswer::Alternate);
    // Accepted this time, the validation takes the certificate back: 8.75 is below the average of
    // 10.
    alerts.expect("MODIFICATION", "1 certificat(s) obtenu(s) ne le sont plus : les retirer ?", AlertAnswer::Alternate);
    p->ui()->validerButton->click();
    EXPECT_EQ(etat(), "0 NON OBTENU");
    EXPECT_EQ(audits(), QStringList{QStringLiteral("VALIDER VREL_C2I_INSCRIPTION 2025-%1-1").arg(cert.c2ieKey)});

    // Nothing left to take back: no second question.
    p->ui()->oconstTBV->selectRowIndexes({2}, false);
    alerts.expect("MODIFICATION", "Confirmez-vous la Validation de la Partie 1 pour 1 Etudiant(s)?", AlertAnswer::Alternate);
    p->ui()->validerButton->click();
    // One line comes from the accepted withdrawal and one from this last validation; the declined
    // attempt left none.
    EXPECT_EQ(audits().size(), 2);
}

TEST_F(OC2ICInscNotesTest, ASelectionOfRowsThatValidateNothingSendsNothing)
{
    ouvrir();
    tab->goButton(1)->click();
    OC2IINPartie* p = partie(1);
    // BERNARD (3) and PETIT (9).
    p->ui()->oconstTBV->selectRowIndexes({0, 3}, false);
    const auto ch = p->construireChaines(p->oconstEOD.selectedObjects());
    // With no row kept, each of the three chains is reduced to its closing "$", and put together
    // they read "$$$".
    EXPECT_EQ(ch.idipl + ch.disp + ch.notes, "$$$");
    // Were anything sent, the right read again would refuse it with its own alert.
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_C2I'");
    alerts.expect("MODIFICATION", "Confirmez-vous la Validation de la Partie 1 pour 2 Etudiant(s)?", AlertAnswer::Alternate);
    // This alert comes after the confirmation and in place of the one about rights, which shows
    // that the empty chains are noticed before the right is read again.
    alerts.expect("Attention...", "Aucune des inscriptions sélectionnées n'est à valider (dispenses 3, 8, 9 ou 99) !");
    p->ui()->validerButton->click();
    alerts.verify();
    EXPECT_EQ(candidats(), 0);
    EXPECT_TRUE(audits().isEmpty());

    // With a row to validate, the right is read again and refuses.
    p->ui()->selectionnerButton->click();
    alerts.expect("MODIFICATION", "Confirmez-vous la Validation de la Partie 1 pour 4 Etudiant(s)?", AlertAnswer::Alternate);
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour le C2I !");
    p->ui()->validerButton->click();
    EXPECT_EQ(candidats(), 0);
    EXPECT_TRUE(audits().isEmpty());
}

// Fields in the file: ";" separates them, a quoted field holds ";" and doubled quotes.
QList<QStringList> lireFichier(const QString& texte)
{
    QList<QStringList> lignes;
    QStringList champs;
    QString champ;
    bool cite = false;
    for (int i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if (cite) {
            // A doubled quote has to be tested before a closing one, or its first half would end
            // the field. The extra step skips the second half, so one quote is kept.
            if (c == '"' && i + 1 < texte.size() && texte[i + 1] == '"') {
                champ += '"';
                ++i;
            } else if (c == '"') {
                cite = false;
            } else {
                champ += c;
            }
        } else if (c == '"') {
            cite = true;
        } else if (c == ';') {
            champs << champ;
            champ.clear();
        } else if (c == '\n') {
            // The end of a line closes its last field, even an empty one, then the line itself.
            // Text after the last line break is not returned, so the file must end its last line
            // to be read back whole.
            champs << champ;
            lignes << champs;
            champs.clear();
            champ.clear();
        } else {
            champ += c;
        }
    }
    return lignes;
}

TEST_F(OC2ICInscNotesTest, TheCandidateFileReadsBackTheNamesAsTheyAre)
{
    ouvrir();
    const QString fichier = dir.filePath("candidats.txt");
    // The chooser answers with a fixed path in place of the save dialog, and has to be set before
    // the export button is clicked.
    app->printing().setSavePathChooser([&](const QString&, const QString&) { return fichier; });
    tab->goButton(1)->click();
    tab->ui()->exporterButton->click();
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is read as Latin-1, one byte per character: "Chloé" compares equal if the accent
    // was written that way, and would not if it were in UTF-8.
    const QString texte = QString::fromLatin1(f.readAll());
    // Exemptions 3 and 9 are not exported; a student without an account has no address.
    EXPECT_EQ(lireFichier(texte), (QList<QStringList>{{"102", "LEGRAND;DUPONT", "Chloé", ""}, {"100", "MARTIN", "Alice", "amartin@univ.example.fr"}}));
    // The raw text is checked as well because lireFichier drops the quotes: they surround the name
    // that holds ";" and not the other fields.
    EXPECT_TRUE(texte.startsWith("102;\"LEGRAND;DUPONT\";Chloé;\n"));

    // Nothing to export: a plain alert, no file.
    tab->oconstTSemestre()->cellAtRow(0, 1)->click();
    // ZOLA is still registered in the even semester, but with exemption 3 he cannot be exported.
    // The list is fetched again for the change to show, and a list with no exportable row gets the
    // same alert as an empty one.
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_DISPENSE = 3");
    tab->goButton(1)->click();
    alerts.expect("Attention...", "Il n'y a aucune inscription à exporter (liste vide ou aucune dispense exportable) !");
    tab->ui()->exporterButton->click();
}

TEST_F(OC2ICInscNotesTest, TheFinalListShowsTheMeanAndFiltersOnIt)
{
    // These grades lead to the means checked below: (12.5 + 14) / 2 = 13.25 for Alice and (8 + 12)
    // / 2 = 10 for Bruno. Chloé has no mark and the person from outside no part, so their means
    // stay empty.
    valider(1, alice, "12,5$$$");
    valider(2, alice, "14$$$");
    valider(1, chloe, "$$$");
    valider(1, bruno, "8$$$");
    valider(2, bruno, "12$$$");
    const qlonglong dubois = personne(*db, "DUBOIS", "Claire");
    ASSERT_TRUE(runner->call("pLmdInsIc2IExternes", {{"c2iekey", cert.c2ieKey}, {"persid", dubois}, {"fannkey", 2025}}).ok);
    ASSERT_TRUE(runner->call("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", cert.c2ieKey}, {"c2ijparitejury", 1}, {"c2ijdatejury", QDate(2025, 7, 3)},
                                                {"fannkey", 2025}}).ok);
    // Alice is tied to the jury of 3 July, which makes her the one candidate found by the filter
    // on the odd jury.
    ASSERT_TRUE(runner->call("pLmdUpdIc2I", testing_support::avecVersions(*db, "pLmdUpdIc2I",
                                                                          {{"c2iekey", cert.c2ieKey}, {"etudnumero", alice.etudNumero}, {"persid", alice.persId},
                                                                           {"ic2idatejury", QDate(2025, 7, 3)}, {"fannkey", 2025}}))
                    .ok);
    ouvrir();
    tab->goButton(4)->click();
    OC2IINPartieFinale* f = finale();
    Ui::OC2IINPartieFinale& u = *f->ui();
    // Persons from outside are sorted by name among the students, in the same list.
    EXPECT_EQ(noms(f->oconstEOD, "ic2iNom"), (QStringList{"BERNARD", "DUBOIS", "LEGRAND;DUPONT", "MARTIN"}));
    EXPECT_EQ(noms(f->oconstEOD, "ic2iFinale"), (QStringList{"10", "", "", "13.25"}));
    EXPECT_EQ(u.oconstTCombien->text(), "4");
    EXPECT_EQ(u.oconstTJury->itemText(1), "03/07/2025 ---> Impair");

    struct Cas {
        int resultat, population, jury;
        QStringList attendus;
    } cas[] = {
        {1, 0, 0, {"MARTIN"}},
        {2, 0, 0, {"BERNARD", "DUBOIS", "LEGRAND;DUPONT"}},
        // A mean equal to the pass average is kept; an obtained certificate never.
        {3, 0, 0, {"BERNARD"}},
        {0, 2, 0, {"DUBOIS"}},
        {0, 1, 1, {"MARTIN"}},
        // No even jury: nobody was decided by one.
        {0, 0, 2, {}},
        {0, 0, 0, {"BERNARD", "DUBOIS", "LEGRAND;DUPONT", "MARTIN"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.attendus.join(",").toStdString());
        // All three choices are set for each case, so none depends on the one before. They take
        // effect together on the button, and the count shown must follow the rows kept.
        u.choixResultatPUB->setCurrentIndex(c.resultat);
        u.choixPopulationPUB->setCurrentIndex(c.population);
        u.choixJuryPUB->setCurrentIndex(c.jury);
        u.choixJuryButton->click();
        EXPECT_EQ(noms(f->oconstEOD, "ic2iNom"), c.attendus);
        EXPECT_EQ(u.oconstTCombien->text(), QString::number(c.attendus.size()));
    }

    // A candidate chosen shows his jury.
    u.oconstTBV->selectRow(3, false);
    EXPECT_EQ(u.oconstTJury->currentIndex(), 1);
    u.oconstTBV->selectRow(0, false);
    EXPECT_EQ(u.oconstTJury->currentIndex(), 0);
    // The mark fields follow the parts of the certificate: the second is open, the third closed.
    EXPECT_TRUE(u.oconstTNiveau2->isEnabled());
    EXPECT_FALSE(u.oconstTNiveau3->isEnabled());

    // Bruno's third session: "12,5" is twelve and a half, and obtains his part 1.
    u.oconstTNiveau1->setText("12,5");
    u.oconstTJury->setCurrentIndex(1);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : 101 - BERNARD Bruno ?", AlertAnswer::Alternate);
    u.modifierButton->click();
    const auto l = db->rows("SELECT IC2I_SESSION3_N1, IC2I_DATE_JURY, IC2I_ETAT FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 101");
    EXPECT_EQ(foundation::Decimal::fromVariant(l.first()[0])->toString(), "12.5");
    EXPECT_EQ(l.first()[1].toDate(), QDate(2025, 7, 3));
    EXPECT_EQ(l.first()[2].toInt(), 1);
    // The record names the certificate, the student, the registration and the person, in that
    // order.
    EXPECT_EQ(audits().last(), QStringLiteral("MODIFIER VREL_INSCRIPTION_CNOTES %1-101-%2-%3").arg(cert.c2ieKey).arg(bruno.idiplNumero).arg(bruno.persId));
    // The list came back through the certificate window, with the mean of the new grade.
    EXPECT_EQ(noms(f->oconstEOD, "ic2iFinale").first(), "12.25");

    // A mark out of the base, then one too precise for the model: nothing sent.
    u.oconstTBV->selectRow(0, false);
    u.oconstTNiveau1->setText("21");
    // The confirmation comes before the marks are checked, so a mark that is refused still costs a
    // question. 21 is above the base of 20.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : 101 - BERNARD Bruno ?", AlertAnswer::Alternate);
    alerts.expect("Attention...", "La note de la partie 1 doit être un nombre de 0 à 20 : 21");
    u.modifierButton->click();
    u.oconstTNiveau1->setText("12,345");
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : 101 - BERNARD Bruno ?", AlertAnswer::Alternate);
    // Three decimals are refused as well. The title alone is expected here, so the wording of the
    // message may change without breaking the test.
    alerts.expect("Attention...");
    u.modifierButton->click();
    EXPECT_EQ(foundation::Decimal::fromVariant(db->rows("SELECT IC2I_SESSION3_N1 FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 101").first()[0])->toString(),
              "12.5");

    // Obtained, Bruno keeps the jury that dated him.
    u.oconstTBV->selectRow(0, false);
    u.oconstTNiveau1->setText("12,5");
    // Item 0 means no jury. The refusal names student 101, and the date read back below is
    // unchanged.
    u.oconstTJury->setCurrentIndex(0);
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  : 101 - BERNARD Bruno ?", AlertAnswer::Alternate);
    alerts.expect("ERREUR...", "Impossible de vider la date pour 101");
    u.modifierButton->click();
    EXPECT_EQ(db->rows("SELECT IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 101").first()[0].toDate(), QDate(2025, 7, 3));

    // The export of the final list writes its trace line only.
    QStringList traces;
    // The sink keeps a reference to the local list, so it is removed right after the call, before
    // that list goes out of scope. The export is called directly because its button is off on the
    // final list.
    foundation::setPlatformLogSink([&](const QString& t) { traces << t; });
    f->exporter();
    foundation::setPlatformLogSink({});
    EXPECT_EQ(traces, QStringList{">>>>> exporter OC2IInscNiveau4"});
}

TEST_F(OC2ICInscNotesTest, CandidatesAddedFromOutsideAfterAQuestion)
{
    // Lambert is entered as a person without any registration, which is what makes his position
    // "EXTERIEUR" further down.
    const qlonglong lambert = personne(*db, "LAMBERT", "Paul");
    ouvrir();
    tab->goButton(4)->click();
    OC2IINPartieFinale* f = finale();
    Ui::OC2IINPartieFinale& u = *f->ui();
    UtilResponsables* picker = f->toUtilResponsables();
    ASSERT_TRUE(picker);

    // Without a person chosen the button stops at once, before the question.
    alerts.expect("IMPOSSIBLE...", "Personne de SELECTIONNE !");
    u.ajouterButton->click();

    // A person without a registration of the year comes from outside.
    u.adrNom->setText("lambert");
    // The picker searches with the text of the field and fills in the person found, from which the
    // view works out the position shown and repeated in the question.
    picker->chercher(u.adrNom);
    EXPECT_EQ(u.oconstTPosition->text(), "EXTERIEUR");
    // Declined, the addition writes nothing: the count stays at 0. The same click answered with
    // Alternate then adds him.
    alerts.expect("AJOUT", "Confirmez-vous l'ajout de LAMBERT Paul (EXTERIEUR) aux candidats ?", AlertAnswer::Default);
    u.ajouterButton->click();
    EXPECT_EQ(candidats(), 0);
    alerts.expect("AJOUT", "Confirmez-vous l'ajout de LAMBERT Paul (EXTERIEUR) aux candidats ?", AlertAnswer::Alternate);
    u.ajouterButton->click();
    EXPECT_EQ(db->rows("SELECT PERS_ID FROM VREL_INSCRIPTION_C2I_EXTERNES").first()[0].toLongLong(), lambert);
    EXPECT_EQ(noms(f->oconstEOD, "ic2iNom"), QStringList{"LAMBERT"});
    // The first 31 characters are exactly the operation and the table; the record that follows is
    // left out of the comparison.
    EXPECT_EQ(audits().last().left(31), "AJOUTER VREL_INSCRIPTION_CNOTES");

    // A student of the year outside the parts' curriculum.
    u.adrNom->setText("zola");
    picker->chercher(u.adrNom);
    EXPECT_EQ(u.oconstTPosition->text(), "ETUDIANT HORS CURSUS");
    alerts.expect("AJOUT", "Confirmez-vous l'ajout de ZOLA David (ETUDIANT HORS CURSUS) aux candidats ?", AlertAnswer::Alternate);
    u.ajouterButton->click();
    EXPECT_EQ(noms(f->oconstEOD, "ic2iNom"), (QStringList{"LAMBERT", "ZOLA"}));

    // A chosen person whose number field is empty is refused, not looked up as number 0.
    u.adrNom->setText("martin");
    picker->chercher(u.adrNom);
    // The name stays chosen while its number is removed. The refusal comes before the question,
    // and the count below stays at the two candidates already added.
    u.adrOrdre->clear();
    alerts.expect("IMPOSSIBLE...", "La personne choisie n'a pas de numéro : choisissez-la de nouveau !");
    u.ajouterButton->click();
    EXPECT_EQ(candidats(), 2);

    // The login taken off the C2I list since the program started: the right read again refuses.
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_C2I'");
    u.adrNom->setText("martin");
    picker->chercher(u.adrNom);
    alerts.expect("AJOUT", "Confirmez-vous l'ajout de MARTIN Alice (ETUDIANT HORS CURSUS) aux candidats ?", AlertAnswer::Alternate);
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour le C2I !");
    u.ajouterButton->click();
    u.oconstTBV->selectRow(0, false);
    // Row 0 is LAMBERT, who has no student number, so the place before the dash is empty in the
    // question.
    alerts.expect("MODIFICATION", "Confirmez-vous la Modification de  :  - LAMBERT Paul ?", AlertAnswer::Alternate);
    alerts.expect("Impossible ...", "Vous n'avez pas les droits pour le C2I !");
    u.modifierButton->click();
    EXPECT_EQ(candidats(), 2);

    // The picker emptied clears the position.
    picker->quitterWindow(nullptr);
    EXPECT_TRUE(u.oconstTPosition->text().isEmpty());
    alerts.expect("IMPOSSIBLE...", "Personne de SELECTIONNE !");
    u.ajouterButton->click();
}

TEST_F(OC2ICInscNotesTest, ThePrintsReadBack)
{
    // The recorder is in place before the first print and keeps the documents in the order they
    // are opened, which the indexes below rely on.
    ui::RecordingWorkspace workspace;
    // The print models are copied into the test's folder before the program starts.
    for (const char* m : {"OC2IInscNiveau1", "OC2IInscNiveau2", "OC2IInscNiveau3", "OC2IInscNiveau4"})
        ASSERT_TRUE(copierModele(dir.path(), m));
    valider(1, alice, "12,5$$$");
    valider(2, alice, "14$$$");
    // Bruno is exempted in part 1, but here he has an ordinary mark for part 2, so that the second
    // part has a row to print.
    inscrireEc(*db, cert, bruno, 2, 1, 9.75);
    ouvrir();
    tab->goButton(1)->click();
    tab->ui()->imprimerButton->click();
    // The final list is printed between the two parts, so it is document 1 and part 2 is document
    // 2.
    tab->goButton(4)->click();
    tab->ui()->imprimerButton->click();
    tab->goButton(2)->click();
    tab->ui()->imprimerButton->click();
    // The number of documents is checked before the tool is looked for, so that much is tested
    // even where pdftotext is missing.
    ASSERT_EQ(workspace.opened().size(), 3);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "no pdftotext";
    const QString premiere = pdfTexte(workspace.opened()[0]);
    // Marks are printed with a comma and two decimals, 12.5 becoming "12,50". PETIT is on the page
    // although exemption 9 keeps her out of the exported file: the print takes the list as it is
    // shown.
    for (const char* attendu : {"Candidats C2I : partie 1", "2025 / 2026", "LEGRAND;DUPONT", "MARTIN", "12,50", "PETIT"})
        EXPECT_TRUE(premiere.contains(QString::fromUtf8(attendu))) << attendu << "\n" << premiere.toStdString();
    const QString final_ = pdfTexte(workspace.opened()[1]);
    // Alice's two parts give 13.25, and her result appears in words beside it.
    for (const char* attendu : {"Candidats C2I : résultat final", "MARTIN", "13,25", "OBTIENT"})
        EXPECT_TRUE(final_.contains(QString::fromUtf8(attendu))) << attendu << "\n" << final_.toStdString();
    const QString deux = pdfTexte(workspace.opened()[2]);
    for (const char* attendu : {"Candidats C2I : partie 2", "BERNARD", "9,75"})
        EXPECT_TRUE(deux.contains(QString::fromUtf8(attendu))) << attendu << "\n" << deux.toStdString();
    for (const QString& pdf : workspace.opened())
        QFile::remove(pdf);

    // An empty list prints nothing.
    tab->oconstTSemestre()->cellAtRow(0, 1)->click();
    ASSERT_EQ(partie(2)->oconstEOD.count(), 0);
    tab->ui()->imprimerButton->click();
    EXPECT_EQ(workspace.opened().size(), 3);
}

} // namespace
