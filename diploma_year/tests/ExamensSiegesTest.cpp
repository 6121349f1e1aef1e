// The examinations tab beyond the headers: every action against the processing state of the
// examination, room booking, mark entry, and the seats panel (refresh from the element
// registrations with spare seats, change, deletion) with its question chains.
#include "ExamensFixture.h"
#include "F3_Inscriptions.h"
#include "OBPVDetailExamen.h"
#include "UtilSalles.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"

#include "ControleurSaisie.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

using ui::AlertAnswer;

namespace {

// Texts of the questions the tests script. Alternate is the "OUI" that lets the action go on and
// Default the "NON"; for the cumulative students, Default does not stop the refresh, it only
// leaves them out.
const QString kSur = QStringLiteral("Vous etes VRAIMENT sur ?");
const QString kCumulatifs = QStringLiteral("Voulez-vous y inclure les ETUDIANTS CUMULATIFS ?");
// Shown after the user has already said yes to the warning of state 2 or 3: the action is then
// refused all the same.
const QString kOups = QStringLiteral("Cette action n'est plus disponible - de nombreuses BOURDES ayant ete commises !!!");
const QString kAnonymeModif = QStringLiteral("ANONYMAT DEJA GENERE !\nIl va etre ANNULE, il vous faudra le recommencer...\nConfirmez-vous la MODIFICATION ?");
const QString kEditeModif = QStringLiteral("ETIQUETTES (ou Feuilles QCM) DEJA EDITEES !\nElles vont etre ANNULEES, il vous faudra les recommencer...\nConfirmez-vous la MODIFICATION ?");
const QString kAnonymeRafr = QStringLiteral("ANONYMAT DEJA GENERE !\nLe processus d'anonymat sera relance automatiquement\nConfirmez-vous le RAFRAICHISSEMENT ?");
const QString kEditeRafr = QStringLiteral("ETIQUETTES (ou Feuilles QCM) DEJA EDITEES !\nLes nouveaux devront utiliser des Codes Anonymes\nConfirmez-vous le RAFRAICHISSEMENT ?");
const QString kSuppression = QStringLiteral("Confirmez-vous la  suppression de l'Examen selectionne ?");
const QString kSuppressionNotes = QStringLiteral("Les NOTES ont ete RECUPEREES !\nElles seront SUPPRIMEES avec l'Examen\nConfirmez-vous la SUPPRESSION ?");

// Adds to the examination fixture five students, one per case of the refresh, and short ways to
// write seats, read them back and answer the questions. Evrard has a registration for the year but
// none to the element, which makes him the student whose seat a refresh must set aside.
class ExamensSiegesTest : public ExamensFixture {
public:
    // Registered to INF101: Arnaud and Bernard, Caron cumulative, Dumas exempted (code 1).
    QVariant arnaud, bernard, caron, dumas, evrard;

    // The base set-up must run first: etudiant() ties each registration to the placement it stores
    // in repartition. Room 7 is the only bookable room unless a test adds another.
    void SetUp() override
    {
        ExamensFixture::SetUp();
        db->insertRow("PalstLocal", {{"cLocal", "A1"}, {"batAbrev", "BAT A"}});
        db->insertRow("PalstSalles", {{"salNumero", 7}, {"cLocal", "A1"}, {"salReservable", "O"}, {"salEtage", "1"}, {"salPorte", "102"}});
        arnaud = etudiant(100, "ARNAUD", "", 0);
        bernard = etudiant(101, "BERNARD", "", 0);
        caron = etudiant(102, "CARON", "1", 0);
        dumas = etudiant(103, "DUMAS", "", 1);
        evrard = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 104}, {"fannKey", 2025}, {"adrNom", "EVRARD"}, {"adrPrenom", "Eve"}});
    }

    // Writes two rows: the registration for the year, then the one to INF101 for semester 1,
    // linked by the first one's key. Type "1" makes the student cumulative and a dispense of 1
    // exempts him. The key of the first row is answered, as seats refer to it.
    QVariant etudiant(int numero, const char* nom, const char* type, int dispense)
    {
        const QVariant idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", 2025}, {"adrNom", nom},
                                                                         {"adrPrenom", "Jean"}, {"idiplTypeInscription", type}});
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", repartition}, {"fannKey", 2025},
                                            {"imrecSemestre", 1}, {"imrecDispense", dispense}});
        return idipl;
    }
    // Only the state and the label vary; element, year, semester and session match the fixture's
    // own examinations, so the refresh looks at the same registrations whatever examination a test
    // creates.
    qlonglong examen(int traite, const char* libelle = "Essai")
    {
        return db->insertRow("VrelExamenEntete", {{"mecKey", inf101}, {"fannKey", 2025}, {"eeltCode", "E1"}, {"eentSemestre", 1},
                                                   {"eentSession", 1}, {"eentEpreuve", 9}, {"eentLibelle", libelle}, {"eentQcm", "N"},
                                                   {"eentPubliable", "O"}, {"eentTraite", traite}, {"eentNoteBase", 20}})
            .toLongLong();
    }
    // The validity is "O" for an ordinary seat, "A" for a spare seat or one handed out from the
    // spares, and "N" for a seat set aside. A spare seat is written with a null registration,
    // student 0 and no name.
    qlonglong siege(qlonglong eent, const QVariant& idipl, int etud, const char* nom, const char* validite = "O", const QVariant& note = {},
                    const char* anonymat = "")
    {
        return db->insertRow("VrelInscriptionExamen", {{"eentKey", eent}, {"idiplNumero", idipl}, {"etudNumero", etud}, {"ieentNom", nom},
                                                       {"ieentPrenom", "Jean"}, {"ieentValidite", validite}, {"ieentAbsence", 0},
                                                       {"ieentNoteDefinitive", note}, {"ieentAnonymat", anonymat}, {"ieentRang", 1}})
            .toLongLong();
    }
    F3_Inscriptions& sieges() { return *tab().toInscriptions(); }
    OBPVDetailExamen& feuille() { return *dynamic_cast<OBPVDetailExamen*>(tab().toOBPVDetailExamen()); }
    // Reads the list as the tab shows it, so seats set aside are absent from it; enBase() reads
    // the table itself and does contain them. Tests compare the two to tell a hidden seat from a
    // deleted one.
    QStringList liste()
    {
        QStringList out;
        for (const auto& r : sieges().eoDisplayGroup()->displayedObjects())
            out << r->valueForKey("ieentNom").toString() + "/" + r->valueForKey("ieentValidite").toString();
        return out;
    }
    // Seats of an examination: name -> (validity, anonymous code), spare seats under "-".
    QMap<QString, QStringList> enBase(qlonglong eent)
    {
        // The map holds one entry per name and sorts by it, so comparisons do not depend on the
        // order in which seats were created.
        QMap<QString, QStringList> out;
        for (const auto& r : db->rows("SELECT IEENT_NOM, IEENT_VALIDITE, IEENT_ANONYMAT FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ?", {eent}))
            out.insert(foundation::isEmptyValue(r[0]) ? "-" : r[0].toString(), {r[1].toString(), foundation::isEmptyValue(r[2]) ? "" : r[2].toString()});
        return out;
    }
    // The questions are scripted in the order the refresh asks them: the warning of state 2 or 3
    // when there is one, the plain confirmation, then the cumulative students. The warning must be
    // passed exactly when the examination is in one of those states.
    void rafraichir(bool cumulatifs, const QString& avertissement = {})
    {
        if (!avertissement.isEmpty())
            alerts.expect("CONFIRMATION", avertissement, AlertAnswer::Alternate);
        alerts.expect("CONFIRMATION", kSur, AlertAnswer::Alternate);
        alerts.expect("COMPLEMENT", kCumulatifs, cumulatifs ? AlertAnswer::Alternate : AlertAnswer::Default);
        sieges().rafraichirInscriptions();
    }
    QStringList actionsAuditees()
    {
        QStringList out;
        for (const auto& r : audits())
            out << r[0].toString();
        return out;
    }
};

// What an action did to the examination, once its questions are answered "OUI".
enum class Verdict { Permis, Averti, Refuse };

// Runs the seven actions at each of the six states, 42 cases, and compares both the effect and the
// questions asked with the table. A change to the rule of one action should show as a change of
// one letter here.
TEST_F(ExamensSiegesTest, EveryActionFollowsTheProcessingStateTable)
{
    choisirLicence1();
    // The state table: for each action, states 0 to 5, P allowed, A allowed after a warning, R refused.
    const QMap<QString, QString> table = {
        //                        0 1 2 3 4 5
        {"change the header", "P P R R P P"},
        {"delete the header", "P P P P A P"},
        {"book a room",       "P P R R R P"},
        {"enter the marks",   "P P P P P P"},
        {"refresh the seats", "P P A A P P"},
        {"change a seat",     "P P P P P P"},
        {"delete a seat",     "P P P P P P"},
    };
    // The letters are separated by spaces, so state n sits at index 2n: for "delete the header",
    // state 4 reads index 8 of "P P P P A P", an A.
    const auto verdict = [&](const char* action, int etat) {
        const QChar c = table.value(QString::fromLatin1(action)).at(2 * etat);
        return c == 'P' ? Verdict::Permis : c == 'A' ? Verdict::Averti : Verdict::Refuse;
    };
    // One action under test: what it is expected to ask at a state, and how to run it. The two are
    // kept apart because the alerts must be scripted before the action starts.
    struct Action {
        const char* nom;
        // The questions and refusals that come before the action runs, by state.
        std::function<QList<ui::ScriptedAlerts::Expected>(int etat)> alertes;
        // Runs the action on the examination shown; answers whether it took effect.
        std::function<bool(qlonglong eent)> agir;
    };
    const auto oui = [](const char* titre, const QString& m) { return ui::ScriptedAlerts::Expected{titre, m, AlertAnswer::Alternate}; };
    // Shared by the header change and the booking. At states 2 and 3 the user accepts the specific
    // warning and still meets the refusal, so two alerts are expected and no plain confirmation;
    // elsewhere the plain confirmation is the only one.
    const auto avertiOuRefuse = [&](int etat, const QString& si2, const QString& si3) -> QList<ui::ScriptedAlerts::Expected> {
        if (etat == 2 || etat == 3)
            return {oui("CONFIRMATION", etat == 2 ? si2 : si3), {"OUPS", kOups}};
        return {oui("CONFIRMATION", kSur)};
    };
    // Each name must be spelled exactly as its key in the table: an unknown key would give an
    // empty string, in which there is no letter to read for the state.
    const QList<Action> actions = {
        {"change the header", [&](int e) { return avertiOuRefuse(e, kAnonymeModif, kEditeModif); },
         [&](qlonglong eent) {
             tab().oconstTLibelle->setText("Change");
             tab().modifierConstante();
             // The effect is judged on the stored label, since the field holds the typed text even
             // when the change is refused.
             return db->rows("SELECT EENT_LIBELLE FROM VREL_EXAMEN_ENTETE WHERE EENT_KEY = ?", {eent}).first()[0] == "Change";
         }},
        {"delete the header",
         [&](int e) {
             QList<ui::ScriptedAlerts::Expected> a = {oui("ANNULATION", kSuppression)};
             // Once marks are retrieved, the deletion asks a second question about losing them.
             // That is what makes state 4 the only "A" of this row.
             if (e == 4)
                 a << oui("ANNULATION", kSuppressionNotes);
             return a;
         },
         [&](qlonglong eent) {
             tab().supprimerConstante();
             return db->rows("SELECT COUNT(*) FROM VREL_EXAMEN_ENTETE WHERE EENT_KEY = ?", {eent}).first()[0].toInt() == 0;
         }},
        {"book a room",
         [&](int e) -> QList<ui::ScriptedAlerts::Expected> {
             // State 4 is refused at once, without any question, while states 2 and 3 go through
             // warning and refusal. At states 0, 1 and 5 the panel opens silently: the plain
             // confirmation belongs to its validation, not to its opening.
             if (e == 4)
                 return {{"IMPOSSIBLE...", "Les NOTES ont ete RECUPEREES !"}};
             if (e == 2 || e == 3)
                 return avertiOuRefuse(e, kAnonymeModif, kEditeModif);
             return {};
         },
         [&](qlonglong) {
             tab().reserverConstante();
             // An open booking panel freezes the tables, so both signs are read before the panel
             // is left. Leaving it gives the tables back, which the loop checks after each case.
             const bool ouvert = tab().oconstPReservation()->isVisible() && !app->isTVEnabled();
             tab().quitterReservation();
             return ouvert;
         }},
        {"enter the marks", [](int) { return QList<ui::ScriptedAlerts::Expected>{}; },
         [&](qlonglong eent) {
             tab().saisirResultats();
             // The sheet must be open on this very examination, in mode 0, with the tables frozen;
             // leaving it must free them again. Both halves count as the effect.
             const bool ouvert = feuille().odetailPanel()->isVisible() && feuille().myEentKey == eent && feuille().leMode == 0 &&
                                 !app->isTVEnabled();
             feuille().quitterMatrice();
             return ouvert && app->isTVEnabled();
         }},
        {"refresh the seats",
         [&](int e) {
             QList<ui::ScriptedAlerts::Expected> a;
             if (e == 2 || e == 3)
                 a << oui("CONFIRMATION", e == 2 ? kAnonymeRafr : kEditeRafr);
             // Default leaves the cumulative students out. That does not disturb the check, which
             // looks for Bernard, an ordinary student.
             a << oui("CONFIRMATION", kSur) << ui::ScriptedAlerts::Expected{"COMPLEMENT", kCumulatifs, AlertAnswer::Default};
             return a;
         },
         [&](qlonglong eent) {
             sieges().rafraichirInscriptions();
             // Only Arnaud has a seat before the action, so Bernard's name can only come from the
             // refresh.
             return enBase(eent).contains("BERNARD");
         }},
        {"change a seat", [](int) { return QList<ui::ScriptedAlerts::Expected>{}; },
         [&](qlonglong eent) {
             // Row 0 is Arnaud, the examination's single seat. If the panel did not open, the
             // action stops there instead of typing into a hidden form.
             tab().inscritTBV()->selectRow(0, false);
             sieges().modifierInscription();
             if (!sieges().oconstPanel()->isVisible())
                 return false;
             sieges().oconstTNSaisie->setText("11");
             sieges().validerModifier();
             return !sieges().oconstPanel()->isVisible() &&
                    db->rows("SELECT IEENT_NOTE_DEFINITIVE FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ?", {eent}).first()[0].toDouble() == 11.0;
         }},
        {"delete a seat", [](int) { return QList<ui::ScriptedAlerts::Expected>{{"CONFIRMATION", {}, AlertAnswer::Alternate}}; },
         [&](qlonglong eent) {
             tab().inscritTBV()->selectRow(0, false);
             sieges().supprimerInscription();
             return db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_NOM = 'ARNAUD'", {eent}).first()[0].toInt() == 0;
         }},
    };
    for (const Action& a : actions)
        for (int etat : {0, 1, 2, 3, 4, 5}) {
            SCOPED_TRACE(std::string(a.nom) + " at state " + std::to_string(etat));
            // A new examination for each case, so that nothing left by one action or state, such
            // as a deleted header or a new seat, reaches the next.
            const qlonglong eent = examen(etat);
            siege(eent, arnaud, 100, "ARNAUD", "O", 12);
            // Narrows the tab to the new examination. The assertion on a single displayed row
            // matters because the actions work on the examination shown.
            tab().selectionnerRepart(eent);
            ASSERT_EQ(tab().examenEOD().displayedObjects().size(), 1);
            const auto script = a.alertes(etat);
            for (const auto& e : script)
                alerts.expect(e.title, e.message, e.answer);
            const bool effet = a.agir(eent);
            // An expected question that was never asked remains pending and fails here, even if
            // the action had the right effect.
            EXPECT_EQ(alerts.pending(), 0);
            const Verdict v = verdict(a.nom, etat);
            // An action allowed after a warning must take effect just like a plainly allowed one;
            // only a refusal leaves things unchanged. For example, refreshing at state 2 expects
            // three alerts against two at state 0 and still seats Bernard, whereas booking at
            // state 4 expects one against none and opens nothing.
            EXPECT_EQ(effet, v != Verdict::Refuse);
            // Warned: a question beyond the plain confirmation of the state-free case.
            EXPECT_EQ(script.size() > a.alertes(0).size(), v == Verdict::Averti || (v == Verdict::Refuse && !script.isEmpty()));
            // Whatever the outcome, refusal included, the application must not stay frozen.
            EXPECT_TRUE(app->isTVEnabled());
        }
}

// Follows one examination whose labels are printed through two refreshes, without and then with
// the cumulative students, then a second examination where no code exists yet. Between them they
// cover the four fates of a seat: kept, given from the spares, newly created, set aside.
TEST_F(ExamensSiegesTest, RefreshSeatsRegisteredStudentsAndGivesLatecomersTheSpareSeatsOnceLabelsArePrinted)
{
    choisirLicence1();
    const qlonglong eent = examen(3);
    siege(eent, arnaud, 100, "ARNAUD", "O", {}, "X01");
    siege(eent, QVariant(), 0, "", "A", {}, "X99"); // a spare seat with its code
    siege(eent, evrard, 104, "EVRARD", "O", 9, "X02"); // no longer registered to the element
    tab().selectionnerRepart(eent);
    rafraichir(false, kEditeRafr);
    // Arnaud keeps his seat untouched. Bernard, registered but unseated, fills the spare one and
    // so gets validity "A" and code X99. Evrard, no longer registered, passes to "N" without
    // losing his code. Caron and Dumas get no entry.
    QMap<QString, QStringList> attendu = {{"ARNAUD", {"O", "X01"}}, {"BERNARD", {"A", "X99"}}, {"EVRARD", {"N", "X02"}}};
    EXPECT_EQ(enBase(eent), attendu) << "the latecomer takes the spare seat and its code; the cumulative and exempted wait";
    EXPECT_EQ(liste(), QStringList({"ARNAUD/O", "BERNARD/A"})) << "the broadcast reloaded the list, without the set-aside seat";
    EXPECT_EQ(audits().last(), (QVariantList{"RAFRAICHIR", "VREL_INSCRIPTION_EXAMEN", QString::number(eent)}));
    EXPECT_EQ(db->rows("SELECT IEENT_NOTE_DEFINITIVE FROM VREL_INSCRIPTION_EXAMEN WHERE IEENT_NOM = 'EVRARD'").first()[0].toDouble(), 9.0)
        << "a seat set aside keeps its mark";

    // With the cumulative students; no spare seat left, so a new seat without code.
    rafraichir(true, kEditeRafr);
    // The only spare went to Bernard, so Caron receives an ordinary "O" seat with an empty code.
    // Dumas is still absent: the answer about cumulative students does not bring in the exempted.
    attendu.insert("CARON", {"O", ""});
    EXPECT_EQ(enBase(eent), attendu);
    EXPECT_EQ(liste(), QStringList({"ARNAUD/O", "BERNARD/A", "CARON/O"}));

    // Before anonymity: new seats, and the plain chain of two questions.
    const qlonglong autre = examen(0, "Autre");
    // At state 0 there is no specific warning, hence the call without a text. The seats of the
    // first examination play no part: Arnaud and Bernard are seated anew in this one.
    tab().selectionnerRepart(autre);
    rafraichir(false);
    EXPECT_EQ(enBase(autre).keys(), QStringList({"ARNAUD", "BERNARD"}));
    // A second refresh changes nothing.
    rafraichir(false);
    EXPECT_EQ(enBase(autre).size(), 2);
}

// An empty result must be explained, with the element, the semester and whether cumulative
// students were counted. The three steps go from nobody eligible, to one cumulative student, to a
// seat that exists but no longer counts.
TEST_F(ExamensSiegesTest, ARefreshThatSeatsNobodySaysWhatItLookedFor)
{
    choisirLicence1();
    const qlonglong eent = examen(0);
    tab().selectionnerRepart(eent);
    // Nobody registered to the element but the cumulative student: without him, no seat.
    db->exec("DELETE FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO <> ?", {caron});
    // The placeholder receives "hors cumulatifs" or "cumulatifs compris", so the message reflects
    // the answer just given to the second question.
    const QString rien = QStringLiteral("Aucun étudiant n'est inscrit à l'E.C. INF101 Algorithmique au semestre 1 (inscriptions pédagogiques "
                                        "de l'année, %1) : l'examen n'a aucune place.");
    // Scripted by hand rather than through rafraichir(), because a third alert must follow the two
    // questions, and the helper starts the refresh as soon as it has queued its own.
    alerts.expect("CONFIRMATION", kSur, AlertAnswer::Alternate).expect("COMPLEMENT", kCumulatifs).expect("ATTENTION", rien.arg("hors cumulatifs"));
    sieges().rafraichirInscriptions();
    alerts.verify();
    EXPECT_TRUE(enBase(eent).isEmpty());
    EXPECT_TRUE(liste().isEmpty());

    // With the cumulative students he is seated, and nothing is said.
    rafraichir(true);
    EXPECT_EQ(liste(), QStringList({"CARON/O"}));

    // Once he goes, his seat is set aside and the list is empty again: said as well.
    db->exec("DELETE FROM VREL_INSCRIPTION_EC");
    alerts.expect("CONFIRMATION", kSur, AlertAnswer::Alternate)
        .expect("COMPLEMENT", kCumulatifs, AlertAnswer::Alternate)
        .expect("ATTENTION", rien.arg("cumulatifs compris"));
    sieges().rafraichirInscriptions();
    alerts.verify();
    // Caron's row is still in the table with validity "N", though the list is empty. The message
    // therefore depends on the seats that count, not on the number of rows.
    EXPECT_EQ(enBase(eent), (QMap<QString, QStringList>{{"CARON", {"N", ""}}}));
}

// State 2 gives the longer chain. The first run is stopped at the warning, the second passes the
// warning and is stopped at the plain confirmation; neither may write a seat or an audit entry.
TEST_F(ExamensSiegesTest, EachQuestionOfTheRefreshChainStopsItOnNo)
{
    choisirLicence1();
    const qlonglong eent = examen(2);
    tab().selectionnerRepart(eent);
    alerts.expect("CONFIRMATION", kAnonymeRafr, AlertAnswer::Default);
    sieges().rafraichirInscriptions();
    alerts.expect("CONFIRMATION", kAnonymeRafr, AlertAnswer::Alternate);
    alerts.expect("CONFIRMATION", kSur, AlertAnswer::Default);
    sieges().rafraichirInscriptions();
    EXPECT_TRUE(enBase(eent).isEmpty());
    EXPECT_TRUE(audits().isEmpty());

    alerts.expect("IMPOSSIBLE...", "Pas d'Examen de selectionne !");
    // Key 0 leaves no examination selected. The refresh then refuses before asking anything, so
    // this alert is the only one scripted.
    tab().selectionnerRepart(0);
    sieges().rafraichirInscriptions();
}

// Takes a booking through its whole life: no room, a declined and an accepted confirmation, the
// reload, a conflict with another user, and last the procedure called without the panel.
TEST_F(ExamensSiegesTest, BookingNeedsARoomAndGivesItToEveryValidSeat)
{
    choisirLicence1();
    const qlonglong eent = examen(0);
    siege(eent, arnaud, 100, "ARNAUD");
    siege(eent, bernard, 101, "BERNARD");
    // A seat set aside, there to show that the booking passes over it: its room must still be null
    // when the two others have room 7.
    siege(eent, evrard, 104, "EVRARD", "N");
    tab().selectionnerRepart(eent);
    EXPECT_TRUE(tab().oconstBReserver->isEnabled());
    tab().reserverConstante();
    ASSERT_TRUE(tab().oconstPReservation()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());

    // The missing room is reported before the confirmation is asked, and the panel stays open so
    // that a room can still be picked.
    alerts.expect("IMPOSSIBLE...", "Il faut choisir une SALLE !");
    tab().validerReservation();
    EXPECT_TRUE(tab().oconstPReservation()->isVisible());

    UtilSalles* salles = tab().toUtilSalles();
    // Opening the picker, selecting a row and closing it is the whole choice: after the closing,
    // the booking panel shows door 102.
    salles->afficher(nullptr);
    salles->tbv()->selectRow(0, false);
    salles->fermerWindow(nullptr);
    EXPECT_EQ(tab().oconstPReservation()->findChild<QLineEdit*>("salPorte")->text(), "102");
    alerts.expect("CONFIRMATION", kSur, AlertAnswer::Default); // "NON": the panel stays
    tab().validerReservation();
    EXPECT_TRUE(tab().oconstPReservation()->isVisible());
    alerts.expect("CONFIRMATION", kSur, AlertAnswer::Alternate);
    tab().validerReservation();
    EXPECT_FALSE(tab().oconstPReservation()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_EQ(db->rows("SELECT IEENT_NOM, SAL_NUMERO FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? ORDER BY IEENT_NOM", {eent}),
              (QList<QVariantList>{{"ARNAUD", 7}, {"BERNARD", 7}, {"EVRARD", foundation::null()}}));
    EXPECT_EQ(audits().last(), (QVariantList{"RESERVER", "VREL_EXAMEN_ENTETE", QString::number(eent)}));

    // Shown again, the examination shows the room of its first seat.
    tab().selectionnerRepart(0);
    // With no examination shown the room field must be empty; otherwise the value read after the
    // next selection could be a leftover rather than the stored room.
    EXPECT_TRUE(tab().oconstPReservation()->findChild<QLineEdit*>("salPorte")->text().isEmpty());
    tab().selectionnerRepart(eent);
    EXPECT_EQ(tab().oconstPReservation()->findChild<QLineEdit*>("salPorte")->text(), "102");

    // Another user booked another room since the tab loaded the examination: refused, his room
    // stays; chosen again, the examination is booked.
    db->insertRow("PalstSalles", {{"salNumero", 9}, {"cLocal", "A1"}, {"salReservable", "O"}, {"salPorte", "204"}});
    // Plays the other user directly in the database: the valid seats move to room 9 and the
    // header's version goes up by one. The tab is not told and still holds the version it loaded,
    // which is how the conflict is noticed.
    db->exec("UPDATE VREL_INSCRIPTION_EXAMEN SET SAL_NUMERO = 9 WHERE EENT_KEY = ? AND IEENT_VALIDITE <> 'N'", {eent});
    db->exec("UPDATE VREL_EXAMEN_ENTETE SET EENT_VERSION = COALESCE(EENT_VERSION, 0) + 1 WHERE EENT_KEY = ?", {eent});
    const QString libelle = db->rows("SELECT EENT_LIBELLE FROM VREL_EXAMEN_ENTETE WHERE EENT_KEY = ?", {eent})[0][0].toString();
    // The panel still proposes room 7 from the earlier load, so the confirmation is asked as usual
    // and the refusal comes only afterwards, when the change is recorded.
    tab().reserverConstante();
    alerts.expect("CONFIRMATION", kSur, AlertAnswer::Alternate);
    alerts.expect("ERREUR...", QString::fromUtf8("L'examen « %1 » a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez-le.")
                                   .arg(libelle));
    tab().validerReservation();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT DISTINCT SAL_NUMERO FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_VALIDITE <> 'N'", {eent}),
              (QList<QVariantList>{{9}}));
    // The refused booking leaves the panel open, so it is closed first. Deselecting and selecting
    // again then loads the header afresh with its new version, without which the next booking
    // would be refused too.
    tab().quitterReservation();
    tab().selectionnerRepart(0);
    tab().selectionnerRepart(eent);
    tab().reserverConstante();
    salles->afficher(nullptr);
    // Two rooms are now listed, so room 7 is looked up by its number instead of relying on its
    // row.
    for (int i = 0; i < salles->salleEOD()->count(); ++i)
        if (salles->salleEOD()->displayedObjects()[i]->valueForKey("salNumero").toInt() == 7)
            salles->tbv()->selectRow(i, false);
    salles->fermerWindow(nullptr);
    alerts.expect("CONFIRMATION", kSur, AlertAnswer::Alternate);
    tab().validerReservation();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT DISTINCT SAL_NUMERO FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_VALIDITE <> 'N'", {eent}),
              (QList<QVariantList>{{7}}));

    // The procedure itself refuses a booking without a room.
    alerts.expect("ERREUR...");
    // Goes past the panel, whose own check would stop a missing room earlier. The failed call
    // raises an alert, answers false and leaves the database's error code under "Erreur".
    EXPECT_FALSE(app->superDataBus()->executerProcedure("pLmdUpdIexamenSalle", {{"eentkey", eent}, {"eentversion", 3}, {"salnumero", foundation::null()}}));
    EXPECT_EQ(app->superDataBus()->myExecutedProcResult().value("Erreur").toString(), "ORA-20874");
}

// The booking panel freezes the application; the room picker it opens stays usable, buildings
// included.
TEST_F(ExamensSiegesTest, ARoomOfAnyBuildingCanBeChosenWhileTheBookingPanelHoldsTheApplication)
{
    // The second building and its room are written before the program starts. With one room in
    // each building, the door number alone tells which building was used: 102 for A1, 204 for B2.
    db->insertRow("PalstLocal", {{"cLocal", "B2"}, {"batAbrev", "BAT B"}});
    db->insertRow("PalstSalles", {{"salNumero", 9}, {"cLocal", "B2"}, {"salReservable", "O"}, {"salEtage", "2"}, {"salPorte", "204"}});
    choisirLicence1();
    const qlonglong eent = examen(0);
    siege(eent, arnaud, 100, "ARNAUD");
    tab().selectionnerRepart(eent);
    tab().reserverConstante();
    ASSERT_FALSE(app->isTVEnabled());
    UtilSalles* salles = tab().toUtilSalles();
    // Uses the button of the booking panel, not a direct call to the picker, since the point is
    // that the picker can be reached and used while the tables are frozen.
    tab().oconstPReservation()->findChild<QPushButton*>("oconstBChoisirSalle")->click();
    ASSERT_TRUE(salles->salPanel()->isVisible());
    QComboBox* batiments = salles->batimentCB();
    ASSERT_EQ(batiments->count(), 2);
    EXPECT_TRUE(batiments->isEnabled());
    EXPECT_TRUE(salles->tbv()->isEnabled());
    batiments->setCurrentIndex(1);
    // Choosing the second building narrows the list to its single room, so row 0 is room 9.
    ASSERT_EQ(salles->salleEOD()->count(), 1);
    salles->tbv()->selectRow(0, false);
    salles->fermerWindow(nullptr);
    EXPECT_EQ(tab().oconstPReservation()->findChild<QLineEdit*>("salPorte")->text(), "204");
    alerts.expect("CONFIRMATION", kSur, AlertAnswer::Alternate);
    tab().validerReservation();
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_EQ(db->rows("SELECT SAL_NUMERO FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ?", {eent}), (QList<QVariantList>{{9}}));
}

// Covers the two uses of the same panel: on a student's seat the mark can be changed and the name
// is locked; on a spare seat the name can be searched and the mark and absence are locked.
TEST_F(ExamensSiegesTest, ASeatChangeChecksTheMarkAndASpareSeatIsGivenToARegisteredStudent)
{
    choisirLicence1();
    const qlonglong eent = examen(3);
    const qlonglong a = siege(eent, arnaud, 100, "ARNAUD", "O", 10, "X01");
    const qlonglong spare = siege(eent, QVariant(), 0, "", "A", {}, "X99");
    tab().selectionnerRepart(eent);
    // The spare seat has no name, so it reads "/A" and comes second; the row numbers used below
    // rest on this order.
    ASSERT_EQ(liste(), QStringList({"ARNAUD/O", "/A"}));

    tab().inscritTBV()->selectRow(0, false);
    sieges().modifierInscription();
    ASSERT_TRUE(sieges().oconstPanel()->isVisible());
    EXPECT_FALSE(app->isTVEnabled());
    EXPECT_EQ(sieges().oconstTEcCode->text(), "INF101");
    EXPECT_EQ(sieges().oconstTNSaisie->text(), "10");
    EXPECT_EQ(sieges().oconstTNom->text(), "ARNAUD");
    EXPECT_FALSE(sieges().oconstTNom->isEnabled());
    EXPECT_TRUE(sieges().oconstTNSaisie->isEnabled());
    // One value above 20, one below 0 and two that are not numbers. Each is refused with the
    // student's name and the text as typed, and the panel stays open for a correction.
    for (const char* refus : {"25", "-2", "12$0$3", "abc"}) {
        SCOPED_TRACE(refus);
        sieges().oconstTNSaisie->setText(refus);
        alerts.expect("ATTENTION", QStringLiteral("ARNAUD Jean : \"%1\" n'est ni une note de 0 a 20 ni une absence (ABS, ABJ) !").arg(refus));
        sieges().validerModifier();
        EXPECT_TRUE(sieges().oconstPanel()->isVisible());
    }
    // The column keeps two decimals: a third is refused here rather than cut by the database.
    sieges().oconstTNSaisie->setText("12,345");
    alerts.expect("ATTENTION", "ARNAUD Jean : \"12,345\" a plus de deux decimales !");
    sieges().validerModifier();
    EXPECT_TRUE(sieges().oconstPanel()->isVisible());
    // A decimal comma is accepted: "12,5" is stored as 12.5. One decimal is within the limit of
    // two that refused "12,345" just before.
    sieges().oconstTNSaisie->setText("12,5");
    sieges().validerModifier();
    EXPECT_FALSE(sieges().oconstPanel()->isVisible());
    EXPECT_TRUE(app->isTVEnabled());
    EXPECT_EQ(db->rows("SELECT IEENT_NOTE_DEFINITIVE, IEENT_ABSENCE FROM VREL_INSCRIPTION_EXAMEN WHERE IEENT_KEY = ?", {a}).first(),
              (QVariantList{12.5, 0}));
    EXPECT_EQ(audits().last(), (QVariantList{"MODIFIER", "VREL_INSCRIPTION_EXAMEN", QString::number(a)}));

    // An absence abbreviation typed as the mark is that absence, without a mark.
    tab().inscritTBV()->selectRow(0, false);
    sieges().modifierInscription();
    sieges().oconstTNSaisie->setText("ABS");
    sieges().validerModifier();
    // The 12.5 saved a moment ago is gone: an absence replaces the mark by null and sets the
    // absence to 1, so the two never stand together on this seat.
    EXPECT_EQ(db->rows("SELECT IEENT_NOTE_DEFINITIVE, IEENT_ABSENCE FROM VREL_INSCRIPTION_EXAMEN WHERE IEENT_KEY = ?", {a}).first(),
              (QVariantList{foundation::null(), 1}));

    // The spare seat: the name searches the students registered to the element.
    tab().inscritTBV()->selectRow(1, false);
    sieges().modifierInscription();
    EXPECT_TRUE(sieges().oconstTNom->isEnabled());
    EXPECT_FALSE(sieges().oconstTNSaisie->isEnabled());
    EXPECT_FALSE(sieges().oconstTAbsence()->isEnabled());
    sieges().oconstTNom->setText("BERN");
    // The beginning of the name is enough: "BERN" matches one student registered to the element,
    // and the field is completed to "BERNARD".
    sieges().toUtilInscriptions()->chercher(sieges().oconstTNom);
    EXPECT_EQ(sieges().oconstTNom->text(), "BERNARD");
    sieges().validerModifier();
    // The seat takes Bernard's registration, number and name but keeps validity "A" and code X99,
    // so a label already printed with that code remains his.
    EXPECT_EQ(db->rows("SELECT IDIPL_NUMERO, ETUD_NUMERO, IEENT_NOM, IEENT_VALIDITE, IEENT_ANONYMAT FROM VREL_INSCRIPTION_EXAMEN WHERE IEENT_KEY = ?", {spare}).first(),
              (QVariantList{bernard, 101, "BERNARD", "A", "X99"}));
    // A student already seated cannot take a second seat.
    alerts.expect("ERREUR...");
    // Arnaud already holds the seat with code X01 in this examination. The refusal comes from the
    // procedure itself, so it holds whatever panel makes the call.
    EXPECT_FALSE(app->superDataBus()->executerProcedure("pLmdUpdIexamen", {{"ieentkey", spare}, {"idiplnumero", arnaud}, {"ieentabsence", 0}, {"ieentversion", 0}}));
    EXPECT_EQ(app->superDataBus()->myExecutedProcResult().value("Erreur").toString(), "ORA-20873");
}

// At state 4 the marks are already retrieved, yet a single seat can still be deleted after one
// question. Deleting the header takes a second question and removes the seats that remain.
TEST_F(ExamensSiegesTest, DeletingASeatOrAMarkedHeaderTakesTheMarksWithThem)
{
    choisirLicence1();
    const qlonglong eent = examen(4);
    siege(eent, arnaud, 100, "ARNAUD", "O", 15);
    siege(eent, bernard, 101, "BERNARD", "O", 8);
    tab().selectionnerRepart(eent);
    tab().inscritTBV()->selectRow(0, false);
    // The question identifies the student by number, surname and first name. A "NON" must leave
    // both seats, so the same deletion is then run again with "OUI".
    alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT supprimer cet Inscrit : 100 ARNAUD Jean ?", AlertAnswer::Default);
    sieges().supprimerInscription();
    EXPECT_EQ(enBase(eent).size(), 2);
    alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT supprimer cet Inscrit : 100 ARNAUD Jean ?", AlertAnswer::Alternate);
    sieges().supprimerInscription();
    EXPECT_EQ(enBase(eent).keys(), QStringList({"BERNARD"}));
    EXPECT_EQ(liste(), QStringList({"BERNARD/O"}));

    // The header of retrieved marks: a second question names the marks; "NON" keeps everything.
    alerts.expect("ANNULATION", kSuppression, AlertAnswer::Alternate);
    // Yes to the deletion but no to the loss of the marks: the second answer alone is enough to
    // keep the header and Bernard's seat.
    alerts.expect("ANNULATION", kSuppressionNotes, AlertAnswer::Default);
    tab().supprimerConstante();
    EXPECT_EQ(enBase(eent).size(), 1);
    alerts.expect("ANNULATION", kSuppression, AlertAnswer::Alternate);
    alerts.expect("ANNULATION", kSuppressionNotes, AlertAnswer::Alternate);
    tab().supprimerConstante();
    // The seats go with their header, so none is left pointing at an examination that no longer
    // exists.
    EXPECT_TRUE(enBase(eent).isEmpty());
    EXPECT_TRUE(db->rows("SELECT 1 FROM VREL_EXAMEN_ENTETE WHERE EENT_KEY = ?", {eent}).isEmpty());
}

// The checks come before the confirmation: each wrong value scripts one message and no question,
// and nothing is audited until a valid change is confirmed.
TEST_F(ExamensSiegesTest, ChangingAHeaderRunsTheChecksOfAnAddition)
{
    choisirLicence1();
    const qlonglong eent = examen(0);
    tab().selectionnerRepart(eent);
    tab().oconstTSession->clear();
    alerts.expect("Attention...", "Il faut renseigner la SESSION !");
    tab().modifierConstante();
    // The session is put back before the base is tested, as its own message would otherwise come
    // in place of the one on the base.
    tab().oconstTSession->setText("1");
    // Zero is the bound itself and is refused like a negative value, because the base must be
    // strictly positive.
    for (const char* base : {"0", "-5"}) {
        SCOPED_TRACE(base);
        tab().oconstTBase->setText(base);
        alerts.expect("Attention...", "La BASE des notes doit etre un nombre superieur a 0 !");
        tab().modifierConstante();
    }
    EXPECT_TRUE(audits().isEmpty());
    tab().oconstTBase->setText("10");
    alerts.expect("CONFIRMATION", kSur, AlertAnswer::Alternate);
    tab().modifierConstante();
    EXPECT_EQ(db->rows("SELECT EENT_NOTE_BASE FROM VREL_EXAMEN_ENTETE WHERE EENT_KEY = ?", {eent}).first()[0].toDouble(), 10.0);
}

TEST_F(ExamensSiegesTest, MarkEntryIsForTheRightOrTheResponsiblePerson)
{
    // Takes the examination right away from every diploma before the program starts, so the tab is
    // opened by a user who can only read.
    db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'N'");
    choisirLicence1();
    const qlonglong eent = examen(0);
    tab().selectionnerRepart(eent);
    alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
    tab().saisirResultats();
    EXPECT_FALSE(feuille().odetailPanel()->isVisible());
    // The examination has no seat and none is selected, yet each of the three actions answers with
    // the message on rights: that check comes before any other and before any question.
    for (auto action : {&F3_Inscriptions::rafraichirInscriptions, &F3_Inscriptions::modifierInscription, &F3_Inscriptions::supprimerInscription}) {
        alerts.expect("Impossible ...", "Vous n'avez que des droits de LECTURE !");
        (sieges().*action)();
    }
    // The button is greyed as well, but the calls above show that the actions refuse by themselves
    // when reached another way.
    EXPECT_FALSE(tab().oconstBInscRafraichir->isEnabled());
}

} // namespace
