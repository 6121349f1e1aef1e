// The actions of the registration sheet on the registration fixture: for each, the procedure it
// calls, what that changes, the audit row and the name broadcast back to the sheet; then the
// refusals of their own, the two questions of the removals and a database refusal.
#include "ui_Fiche1.h"
#include "ui_OIPedagogiqueFiche.h"
#include "ui/Matrix.h"
#include "foundation/Value.h"
#include "FicheInscriptionsApp.h"

#include <QDateTime>

namespace {

using ui::AlertAnswer;

// One row of the table that drives the Actions test: how to perform an action on the sheet, and
// what must be seen afterwards. The row holds functions rather than ready values because the table
// is built at program start, before a fixture, its database and its keys exist.
struct Cas {
    const char* nom;
    std::function<void(FicheInscriptionsApp&)> agir; // selects, types, answers the questions and acts
    const char* procedure;
    const char* operation;
    const char* table;
    // Called after the action with the fixture's keys, and compared with the record key of the
    // last audit row. It returns text, not a number, because a key joins several parts and may end
    // with an examination code.
    std::function<QString(const testing_support::Inscriptions&)> cle;
    // Compared as a whole list, so an extra, missing or reordered broadcast fails. The name may
    // differ from the audited table: SessionTwo audits VREL_INSCRIPTION_EC but broadcasts
    // VREL_INSCRIPTION_SEMESTRE.
    QStringList diffusions;
    // The text has no bound values, since the keys are unknown when the table is built. It either
    // counts the changed row, where a count of 2 would fail as much as 0, or compares a count, as
    // in COUNT(*) = 0, which reads as 1 when true.
    const char* verification; // a query answering 1 once the change is made
};

// GoogleTest finds this overload through the type's namespace and prints the row's name in its
// messages; without it a parameter would be shown as raw bytes.
void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

// Builds a record key the way the audit stores it, parts joined by a hyphen in the order given:
// cle({12, 7}) gives "12-7". The order matters, the student coming first in each use here.
QString cle(std::initializer_list<qlonglong> valeurs)
{
    QStringList t;
    for (qlonglong v : valeurs)
        t << QString::number(v);
    return t.join('-');
}

// Queues the yes answers a confirmed action will ask for, so it must be called before the action
// itself. Alternate is the yes; Default stops the action, as RemovalsGoOnOnlyAfterTwoYes shows.
// Pass false for deuxFois when the action asks its own question only, as the carry-over does.
void oui(FicheInscriptionsApp& t, const QString& question, bool deuxFois = true)
{
    t.alerts.expect("CONFIRMATION", question, AlertAnswer::Alternate);
    if (deuxFois)
        t.alerts.expect("CONFIRMATION", "Vous connaissez les consequences ?", AlertAnswer::Alternate);
}

// The same wording is expected for a curriculum unit, a kept one and one taken elsewhere, though
// each is removed by a different procedure.
const QString kSupprimerUe = QStringLiteral("Voulez-vous VRAIMENT supprimer l'Inscription U.E. ?");
// Shared by the curriculum, kept and à la carte removals.
const QString kSupprimerEc = QStringLiteral("Voulez-vous VRAIMENT supprimer l'Inscription E.C. ?");

// A row selects from the top down, student, then unit, then element, then its details, because
// each list depends on the choice above it. Several rows call the same method of the sheet and
// differ only in what is selected, which is what decides the procedure and the table.
const Cas kCas[] = {
    {"SemesterFull",
     [](auto& t) {
         // An argument of 1 makes the full exemption: the code comes from the combo box, 7 here,
         // and the text from the field. The quick form stores the argument itself as the code, as
         // CarteQuick does with 11.
         t.etudiant("MARTIN");
         t.dispense(t.f().dispenseSemCB, 7);
         t.f().libelleTISem->setText("Jury de juin");
         t.w->dispenserIsemestre(1);
     },
     "pLmdUpdIsemestreDispense", "DISPENSER", "VREL_INSCRIPTION_SEMESTRE", [](auto& i) { return cle({i.alice, i.mrsem1}); },
     {"VREL_INSCRIPTION_SEMESTRE"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE IMRSEM_DISPENSE = 7 AND IMRSEM_OBTENTION = 'Jury de juin'"},
    {"SemesterChange",
     [](auto& t) {
         t.etudiant("MARTIN");
         t.f().baseTISem->setText("10");
         t.w->modifierIsemestre();
     },
     "pLmdUpdIsemestre", "MODIFIER", "VREL_INSCRIPTION_SEMESTRE", [](auto& i) { return cle({i.alice, i.mrsem1}); }, {"VREL_INSCRIPTION_SEMESTRE"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE IMRSEM_NOTE_BASE = 10"},
    {"UnitFullWithACommaMark",
     [](auto& t) {
         // The mark is typed with a decimal comma and must be stored as the number 12.5;
         // ElementFull types its mark with a point, so both forms are covered.
         t.etudiant("MARTIN");
         t.ue("UEB");
         t.dispense(t.f().dispenseUeCB, 12);
         t.f().noteTIUe->setText("12,5");
         t.w->dispenserIue(1);
     },
     "pLmdUpdIueDispense", "DISPENSER", "VREL_INSCRIPTION_UE", [](auto& i) { return cle({i.alice, i.mrueB}); }, {"VREL_INSCRIPTION_UE"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IMRUE_DISPENSE = 12 AND IMRUE_SESSION1 = 12.5"},
    {"UnitElsewhereQuick",
     [](auto& t) {
         // A validated result refuses an exemption, as
         // AnExemptionOfAResultTheJuryValidatedIsRefused shows, so the state is cleared before the
         // student is selected. The update has no condition and touches the whole table.
         t.db->exec("UPDATE VREL_INSCRIPTION_UE_X SET IMRUE_ETAT = 0"); // no jury validated it yet
         t.etudiant("MARTIN");
         t.ue("UEX1");
         t.w->dispenserIue(0);
     },
     "pLmdUpdIuxDispense", "DISPENSER", "VREL_INSCRIPTION_UE_X", [](auto& i) { return cle({i.alice, i.aliceUeX}); }, {"VREL_INSCRIPTION_UE_X"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_UE_X WHERE IMRUE_DISPENSE = 0"},
    {"UnitChange",
     [](auto& t) {
         // modifierIue picks its procedure from the kind of the selected unit: pLmdUpdIue for UEA
         // here, pLmdUpdIuec for the kept UEK and pLmdUpdIux for UEX1 in the next two rows.
         t.etudiant("MARTIN");
         t.ue("UEA");
         t.f().coeffTIUe->setText("2,5");
         t.w->modifierIue();
     },
     "pLmdUpdIue", "MODIFIER", "VREL_INSCRIPTION_UE", [](auto& i) { return cle({i.alice, i.mrueA}); }, {"VREL_INSCRIPTION_UE"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IMRUE_COEFFICIENT = 2.5"},
    {"KeptUnitChange",
     [](auto& t) {
         t.etudiant("MARTIN");
         t.ue("UEK");
         t.f().libelleTIUe->setText("Acquise en 2024");
         t.w->modifierIue();
     },
     "pLmdUpdIuec", "MODIFIER", "VREL_INSCRIPTION_UE_C", [](auto& i) { return cle({i.alice, i.mrueK}); }, {"VREL_INSCRIPTION_UE_C"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_UE_C WHERE IMRUE_OBTENTION = 'Acquise en 2024'"},
    {"UnitElsewhereChange",
     [](auto& t) {
         t.etudiant("MARTIN");
         t.ue("UEX1");
         t.f().coeffTIUe->setText("3");
         t.w->modifierIue();
     },
     "pLmdUpdIux", "MODIFIER", "VREL_INSCRIPTION_UE_X", [](auto& i) { return cle({i.alice, i.aliceUeX}); }, {"VREL_INSCRIPTION_UE_X"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_UE_X WHERE IMRUE_COEFFICIENT = 3"},
    {"UnitRemoval",
     [](auto& t) {
         // A curriculum unit is taken off through pLmdInsIue, the procedure named for insertion,
         // whereas kept units and units elsewhere have a deletion procedure of their own. The
         // query finds the unit by its code and the student by name and year, because it cannot be
         // given their keys.
         t.etudiant("MARTIN");
         t.ue("UEB");
         oui(t, kSupprimerUe);
         t.w->supprimerIue();
     },
     "pLmdInsIue", "SUPPRIMER", "VREL_INSCRIPTION_UE", [](auto& i) { return cle({i.alice, i.mrueB}); }, {"VREL_INSCRIPTION_UE"},
     "SELECT COUNT(*) = 0 FROM VREL_INSCRIPTION_UE u JOIN VREL_MAQUETTE_REPARTITION_UE r ON r.MRUE_KEY = u.MRUE_KEY "
     "JOIN VREL_MAQUETTE_UE m ON m.MUE_KEY = r.MUE_KEY WHERE m.MUE_CODE = 'UEB' AND u.IDIPL_NUMERO IN "
     "(SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_ETUDIANT WHERE ADR_NOM = 'MARTIN' AND FANN_KEY = 2025)"},
    {"KeptUnitRemoval",
     [](auto& t) {
         // The check wants the whole table empty afterwards, so it holds only while the fixture
         // gives a single kept unit. Adding another one there would break this row.
         t.etudiant("MARTIN");
         t.ue("UEK");
         oui(t, kSupprimerUe);
         t.w->supprimerIue();
     },
     "pLmdDelIuec", "SUPPRIMER", "VREL_INSCRIPTION_UE_C", [](auto& i) { return cle({i.alice, i.mrueK}); }, {"VREL_INSCRIPTION_UE_C"},
     "SELECT COUNT(*) = 0 FROM VREL_INSCRIPTION_UE_C"},
    {"UnitElsewhereRemoval",
     [](auto& t) {
         t.etudiant("MARTIN");
         t.ue("UEX1");
         oui(t, kSupprimerUe);
         t.w->supprimerIue();
     },
     "pLmdDelIux", "SUPPRIMER", "VREL_INSCRIPTION_UE_X", [](auto& i) { return cle({i.alice, i.aliceUeX}); }, {"VREL_INSCRIPTION_UE_X"},
     "SELECT COUNT(*) = 0 FROM VREL_INSCRIPTION_UE_X"},
    {"ElementFull",
     [](auto& t) {
         // As for the unit elsewhere, the validated state is cleared first, otherwise the database
         // would refuse the exemption of EC-A1.
         t.db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_ETAT = 0"); // no jury validated it yet
         t.etudiant("MARTIN");
         t.ue("UEA");
         t.ec("EC-A1");
         t.dispense(t.f().dispenseEcCB, 4);
         t.f().noteTIEc->setText("15.25");
         t.w->dispenserIec(1);
     },
     "pLmdUpdIecDispense", "DISPENSER", "VREL_INSCRIPTION_EC", [](auto& i) { return cle({i.alice, i.mrecA1}); }, {"VREL_INSCRIPTION_EC"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IMREC_DISPENSE = 4 AND IMREC_SESSION1 = 15.25"},
    {"ElementChangeWithFormula",
     [](auto& t) {
         // The formula goes to a table of its own while the audit and the broadcast name the
         // element's registration. The expected 2 is a total of the ECRIT formulas over the whole
         // table, not a count for this element alone.
         t.etudiant("MARTIN");
         t.ue("UEA");
         t.ec("EC-A2");
         t.f().formuleTIEc->setText("ECRIT");
         t.w->modifierIec();
     },
     "pLmdUpdIec", "MODIFIER", "VREL_INSCRIPTION_EC", [](auto& i) { return cle({i.alice, i.mrecA2}); }, {"VREL_INSCRIPTION_EC"},
     "SELECT COUNT(*) = 2 FROM VREL_INSCRIPTION_EC_FORMULE WHERE IMFO_FORMULE1 = 'ECRIT'"},
    {"KeptElementChange",
     [](auto& t) {
         t.etudiant("MARTIN");
         t.ue("UEK");
         t.ec("EC-K1");
         t.f().baseTIEc->setText("15");
         t.w->modifierIec();
     },
     "pLmdUpdIecc", "MODIFIER", "VREL_INSCRIPTION_EC_C", [](auto& i) { return cle({i.alice, i.mrecK1}); }, {"VREL_INSCRIPTION_EC_C"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_EC_C WHERE IMREC_NOTE_BASE = 15"},
    {"ElementRemoval",
     [](auto& t) {
         // Like a curriculum unit, a curriculum element is removed through the insertion
         // procedure. The check looks at what is left: exactly one registration with code 0 and a
         // validated state.
         t.etudiant("MARTIN");
         t.ue("UEA");
         t.ec("EC-A2");
         oui(t, kSupprimerEc);
         t.w->supprimerIec();
     },
     "pLmdInsIec", "SUPPRIMER", "VREL_INSCRIPTION_EC", [](auto& i) { return cle({i.alice, i.mrecA2}); }, {"VREL_INSCRIPTION_EC"},
     "SELECT COUNT(*) = 1 FROM VREL_INSCRIPTION_EC WHERE IMREC_DISPENSE = 0 AND IMREC_ETAT = 1"},
    {"KeptElementRemoval",
     [](auto& t) {
         t.etudiant("MARTIN");
         t.ue("UEK");
         t.ec("EC-K1");
         oui(t, kSupprimerEc);
         t.w->supprimerIec();
     },
     "pLmdDelIecc", "SUPPRIMER", "VREL_INSCRIPTION_EC_C", [](auto& i) { return cle({i.alice, i.mrecK1}); }, {"VREL_INSCRIPTION_EC_C"},
     "SELECT COUNT(*) = 0 FROM VREL_INSCRIPTION_EC_C"},
    {"SessionTwo",
     [](auto& t) {
         // EC-A1 suits this action because it was obtained in session 1, with 14; EC-A2 is refused
         // for it in RefusalsOfTheirOwnWriteNothing. The query passes once no validated
         // registration with that mark remains for 2025.
         t.etudiant("MARTIN");
         t.ue("UEA");
         t.ec("EC-A1");
         oui(t, "Voulez-vous VRAIMENT forcer l'Etudiant a repasser la session 2 pour cet E.C. ?");
         t.w->refuserIec();
     },
     "pLmdUpdIecRefus", "REFUSER", "VREL_INSCRIPTION_EC", [](auto& i) { return cle({i.alice, i.mrecA1}); }, {"VREL_INSCRIPTION_SEMESTRE"},
     "SELECT COUNT(*) = 0 FROM VREL_INSCRIPTION_EC WHERE IMREC_ETAT = 1 AND IMREC_SESSION1 = 14 AND FANN_KEY = 2025"},
    {"Replacement",
     [](auto& t) {
         // Needs two selections at once, the curriculum element to give up and the à la carte one
         // to take in its place. The audited key therefore has three parts: the student, the unit
         // and the element taken, not the one replaced.
         t.etudiant("MARTIN");
         t.ue("UEA");
         t.ec("EC-A2");
         t.carte("EC-M1");
         oui(t, "Voulez-vous VRAIMENT ECHANGER les E.C. ?");
         t.w->remplacerIec();
     },
     "pLmdInsIecRemplace", "AJOUTER", "VREL_INSCRIPTION_EC_REMPLACE", [](auto& i) { return cle({i.alice, i.mrueA, i.mrecM1}); },
     {"VREL_INSCRIPTION_EC_REMPLACE"}, "SELECT COUNT(*) FROM VREL_INSCRIPTION_EC_REMPLACE"},
    {"CarteQuick",
     [](auto& t) {
         // No unit is chosen, since à la carte elements hang directly on the student. The
         // procedure is the one used for curriculum elements, so only the audited table and the
         // broadcast name tell the two apart.
         t.etudiant("MARTIN");
         t.carte("EC-M1");
         t.w->dispenserIcarte(11);
     },
     "pLmdUpdIecDispense", "DISPENSER", "VREL_INSCRIPTION_EC_CARTE", [](auto& i) { return cle({i.alice, i.mrecM1}); }, {"VREL_INSCRIPTION_EC_CARTE"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_EC_CARTE WHERE IMREC_DISPENSE = 11"},
    {"CarteChange",
     [](auto& t) {
         t.etudiant("MARTIN");
         t.carte("EC-M1");
         t.f().coeffTICarte->setText("4");
         t.w->modifierIcarte();
     },
     "pLmdUpdIec", "MODIFIER", "VREL_INSCRIPTION_EC_CARTE", [](auto& i) { return cle({i.alice, i.mrecM1}); }, {"VREL_INSCRIPTION_EC_CARTE"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_EC_CARTE WHERE IMREC_COEFFICIENT = 4"},
    {"CarteRemoval",
     [](auto& t) {
         // Unlike a curriculum element, one taken à la carte has its own deletion procedure.
         t.etudiant("MARTIN");
         t.carte("EC-M1");
         oui(t, kSupprimerEc);
         t.w->supprimerIcarte();
     },
     "pLmdDelIecCarte", "SUPPRIMER", "VREL_INSCRIPTION_EC_CARTE", [](auto& i) { return cle({i.alice, i.mrecM1}); }, {"VREL_INSCRIPTION_EC_CARTE"},
     "SELECT COUNT(*) = 0 FROM VREL_INSCRIPTION_EC_CARTE"},
    {"Activity",
     [](auto& t) {
         t.etudiant("MARTIN");
         t.ue("UEA");
         t.ec("EC-A1");
         t.choisir(t.f().iapTBV, "toVrelMaquetteRepartitionAp.toVrelMaquetteAp.mhcoCode", "CM");
         // Clicks the real button instead of calling the method, so the row also proves that this
         // button sends code 5. The expected 2 is again a total over the table.
         t.f().oconstBApDispenser5->click();
     },
     "pLmdUpdIapDispense", "DISPENSER", "VREL_INSCRIPTION_AP", [](auto& i) { return cle({i.alice, i.mrapCours}); }, {"VREL_INSCRIPTION_AP"},
     "SELECT COUNT(*) = 2 FROM VREL_INSCRIPTION_AP WHERE IMRAP_DISPENSE = 5"},
    {"ExaminationElementFull",
     [](auto& t) {
         t.etudiant("MARTIN");
         t.ue("UEA");
         t.ec("EC-A1");
         // The list of examination elements already registered. Their audit key uses the element's
         // own key, ecA1, and not its placement mrecA1, followed by the examination code, which
         // gives a form such as "12-30-ECRIT".
         t.choisir(t.f().ieltTBV, "eeltCode", "ECRIT");
         t.dispense(t.f().dispenseEltCB, 4);
         t.f().noteTIElt->setText("16");
         t.w->dispenserIelt(1);
     },
     "pLmdUpdIeltDispense", "DISPENSER", "VREL_INSCRIPTION_ELT", [](auto& i) { return cle({i.alice, i.ecA1}) + "-ECRIT"; }, {"VREL_INSCRIPTION_ELT"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_ELT WHERE EELT_CODE = 'ECRIT' AND IEREL_DISPENSE = 4 AND IEREL_MOYENNE = 16"},
    {"ExaminationElementAdded",
     [](auto& t) {
         t.etudiant("MARTIN");
         t.ue("UEB");
         t.ec("EC-B1");
         // This is the list of examination elements on offer, as opposed to ieltTBV, which holds
         // the registered ones. The query then counts the rows outside EC-A1, where the new one
         // must be alone.
         t.choisir(t.f().eltTBV, "eeltCode", "ECRIT");
         t.w->ajouterIelt();
     },
     "pLmdInsIelt", "AJOUTER", "VREL_INSCRIPTION_ELT", [](auto& i) { return cle({i.alice, i.ecB1}) + "-ECRIT"; }, {"VREL_INSCRIPTION_ELT"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_ELT WHERE MEC_KEY <> (SELECT MEC_KEY FROM VREL_MAQUETTE_EC WHERE MEC_CODE = 'EC-A1' AND FANN_KEY = 2025)"},
    {"ExaminationElementRemovedAfterTheQuestions",
     [](auto& t) {
         t.etudiant("MARTIN");
         t.ue("UEA");
         t.ec("EC-A1");
         t.choisir(t.f().ieltTBV, "eeltCode", "ORAL");
         oui(t, "Voulez-vous VRAIMENT supprimer l'Inscription a l'Element ?");
         t.w->supprimerIelt();
     },
     "pLmdDelIelt", "SUPPRIMER", "VREL_INSCRIPTION_ELT", [](auto& i) { return cle({i.alice, i.ecA1}) + "-ORAL"; }, {"VREL_INSCRIPTION_ELT"},
     "SELECT COUNT(*) = 0 FROM VREL_INSCRIPTION_ELT WHERE EELT_CODE = 'ORAL'"},
    {"Elsewhere",
     [](auto& t) {
         // Bruno is used because Alice already holds UEX1. Mark, base and coefficient are all
         // typed, since the action refuses to go on when one is missing; the query recognises the
         // new row by its mark of 13.5.
         t.etudiant("BERNARD");
         t.choisir(t.f().ailleursTBV, "mueCode", "UEX1");
         t.f().noteTAilleurs->setText("13,5");
         t.f().baseTAilleurs->setText("20");
         t.f().coeffTAilleurs->setText("1");
         t.w->inscrireAilleurs();
     },
     "pLmdInsIux", "AJOUTER", "VREL_INSCRIPTION_UE_X", [](auto& i) { return cle({i.bruno, i.muxStage}); }, {"VREL_INSCRIPTION_UE_X"},
     "SELECT COUNT(*) FROM VREL_INSCRIPTION_UE_X WHERE IMRUE_SESSION1 = 13.5"},
    {"CarryOver",
     [](auto& t) {
         t.etudiant("MARTIN");
         t.choisir(t.f().iecPatrimoineTBV, "fannKey", "2024");
         // The carry-over asks a single question, hence false; a second queued answer would be
         // left unused.
         oui(t, "Voulez-vous VRAIMENT basculer l'Inscription E.C. EC-A1 ?", false);
         t.w->basculerInscriptionEc();
     },
     "pLmdInsIecPatrimoine", "AJOUTER", "VREL_INSCRIPTION_EC_PATRIMOINE", [](auto& i) { return cle({i.alice, i.mrec2024}); },
     {"VREL_INSCRIPTION_EC_PATRIMOINE"}, "SELECT COUNT(*) FROM VREL_INSCRIPTION_EC_PATRIMOINE"},
};

// Joins the sheet's fixture with the table. GoogleTest builds a new fixture object for each row,
// and agir receives it through its base class.
class Actions : public FicheInscriptionsApp, public ::testing::WithParamInterface<Cas> {};

TEST_P(Actions, CallsItsProcedureThenAuditsAndBroadcasts)
{
    const Cas& c = GetParam();
    ouvrir();
    // Counted after opening and before the action, so that only what the action adds is measured.
    const int avant = audits();
    // Drops whatever was received while the sheet opened; the comparison below is on the exact
    // list.
    w->recus.clear();
    c.agir(*this);
    EXPECT_EQ(w->dernierAppel(), c.procedure);
    // The semester goes by its number wherever the procedure takes one.
    if (w->derniersArguments().contains("msemordre"))
        EXPECT_EQ(w->derniersArguments().value("msemordre").toInt(), w->mySemestre);
    // Exactly one more: an action that audits twice fails as much as one that forgets to.
    EXPECT_EQ(audits(), avant + 1);
    // The order is operation, table, record key, and the key is computed only now that the
    // fixture's rows exist.
    EXPECT_EQ(dernierAudit(), (QVariantList{c.operation, c.table, c.cle(ins)}));
    EXPECT_EQ(w->recus, c.diffusions);
    EXPECT_EQ(db->rows(c.verification).value(0).value(0).toInt(), 1) << c.verification;
}

// The row's name ends the test's name, as in
// Fiche/Actions.CallsItsProcedureThenAuditsAndBroadcasts/SemesterFull. GoogleTest requires such
// names to be unique and made of letters, digits and underscores, so a new row must follow that.
INSTANTIATE_TEST_SUITE_P(Fiche, Actions, ::testing::ValuesIn(kCas), [](const auto& info) { return std::string(info.param.nom); });

using FicheActions = FicheInscriptionsApp;

// An element the jury validated in session 1 takes no exemption: the database says so in words,
// nothing is written, audited or broadcast.
TEST_F(FicheActions, AnExemptionOfAResultTheJuryValidatedIsRefused)
{
    ouvrir();
    const int avant = audits();
    etudiant("MARTIN");
    ue("UEA");
    ec("EC-A1");
    dispense(f().dispenseEcCB, 13);
    f().noteTIEc->setText("17");
    w->recus.clear();
    alerts.expect("ERREUR...", QString::fromUtf8("Résultat validé par le jury en session 1 : il ne peut plus être changé ici !"));
    w->dispenserIec(1);
    // Fails if the expected alert did not come up, so a silent refusal would not pass.
    alerts.verify();
    // Both the code and the mark are read: neither the chosen 13 nor the typed 17 may have
    // replaced 0 and 14.
    EXPECT_EQ(db->rows("SELECT IMREC_DISPENSE, IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?", {ins.alice, ins.mrecA1}),
              (QList<QVariantList>{{0, 14}}));
    EXPECT_EQ(audits(), avant);
    EXPECT_TRUE(w->recus.isEmpty());
}

// These refusals come from the sheet itself, before a procedure is called. That is why one look at
// the last call, at the end, covers the whole series: it must still be empty.
TEST_F(FicheActions, RefusalsOfTheirOwnWriteNothing)
{
    ouvrir();
    const int avant = audits();
    etudiant("MARTIN");
    ue("UEK");
    alerts.expect("IMPOSSIBLE...", "Cette action est impossible pour une U.E. conservee !");
    w->dispenserIue(0);
    ec("EC-K1");
    alerts.expect("IMPOSSIBLE...", "Cette action est impossible pour un E.C. conserve !");
    w->dispenserIec(0);
    alerts.expect("IMPOSSIBLE...", "Cette action est impossible pour un E.C. conserve !");
    w->refuserIec();
    ue("UEA");
    ec("EC-A2");
    alerts.expect("IMPOSSIBLE...", "Cette action n'est possible que pour un E.C. obtenu en session 1 !");
    w->refuserIec();
    // The activity's check is on the code its button sends.
    ec("EC-A1");
    choisir(f().iapTBV, "toVrelMaquetteRepartitionAp.toVrelMaquetteAp.mhcoCode", "CM");
    // Code 8 is turned down here, while the 5 sent by the button in the Activity row is accepted.
    alerts.expect("IMPOSSIBLE...", "Valeur de Dispense non utilisable par ce module !");
    w->dispenserIap(8);
    // Nothing selected in a list the action needs.
    ue("UEB");
    alerts.expect("IMPOSSIBLE...", "Pas d'E.C. a la carte de selectionne !");
    // Cleared explicitly so that the refusal does not depend on what the list selects by itself
    // when the student is loaded.
    w->icarteEOD.clearSelection();
    w->remplacerIec();
    alerts.expect("IMPOSSIBLE...", "Pas d'Element de selectionne !");
    w->dispenserIelt(0);
    // A unit elsewhere needs its mark, base and coefficient.
    choisir(f().ailleursTBV, "mueCode", "UEX1");
    f().noteTAilleurs->setText("12");
    f().baseTAilleurs->setText("20");
    // The mark and the base are filled in, so the message must name the one field left empty.
    alerts.expect("IMPOSSIBLE...", "Il faut le COEFFICIENT !");
    w->inscrireAilleurs();
    EXPECT_TRUE(w->dernierAppel().isEmpty());
    EXPECT_EQ(audits(), avant);
}

TEST_F(FicheActions, RemovalsGoOnOnlyAfterTwoYes)
{
    ouvrir();
    etudiant("MARTIN");
    ue("UEB");
    // Only one alert is queued because a no to the first question must stop the action before the
    // second is asked.
    alerts.expect("CONFIRMATION", kSupprimerUe, AlertAnswer::Default);
    w->supprimerIue();
    alerts.expect("CONFIRMATION", kSupprimerUe, AlertAnswer::Alternate);
    // Here the first yes is given and the second refused, which must still leave the unit in
    // place.
    alerts.expect("CONFIRMATION", "Vous connaissez les consequences ?", AlertAnswer::Default);
    w->supprimerIue();
    ue("UEA");
    ec("EC-A1");
    choisir(f().ieltTBV, "eeltCode", "ORAL");
    alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT supprimer l'Inscription a l'Element ?", AlertAnswer::Default);
    w->supprimerIelt();
    EXPECT_TRUE(w->dernierAppel().isEmpty());
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_ELT WHERE EELT_CODE = 'ORAL'").value(0).value(0).toInt(), 1);
}

TEST_F(FicheActions, ACarriedElementIsNotCarriedTwiceAndShowsItsMark)
{
    ouvrir();
    etudiant("MARTIN");
    choisir(f().iecPatrimoineTBV, "fannKey", "2024");
    alerts.expect("CONFIRMATION", "Voulez-vous VRAIMENT basculer l'Inscription E.C. EC-A1 ?", AlertAnswer::Alternate);
    w->basculerInscriptionEc();
    ASSERT_EQ(w->dernierAppel(), "pLmdInsIecPatrimoine");
    // Reloaded through the broadcast, on the same row, with its marker read again.
    ASSERT_EQ(f().iecPatrimoineTBV->selectedRow(), 0);
    EXPECT_EQ(w->iecPatrimoineEOD.selectedObject()->valueForKey("imrecTemoin").toString(), "+");
    const int avant = audits();
    // No question is queued: the second attempt must be stopped before the confirmation, not after
    // a yes.
    alerts.expect("IMPOSSIBLE...", "Cet E.C. est DEJA TRAITE !");
    w->basculerInscriptionEc();
    EXPECT_EQ(audits(), avant);
}

TEST_F(FicheActions, AnExemptionKeepsTheStoredMarkOfItsOwnRecordUnlessOneIsTyped)
{
    // The semester shows its latest session's mark, and writes its first session's. No jury
    // validated the elements or the unit taken elsewhere yet.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_SESSION1 = 8, IMRSEM_SESSION2 = 11, IMRSEM_SESSION = 11 WHERE IMRSEM_KEY = ?", {ins.aliceSem1});
    // Without these two updates the exemptions below would be refused and would prove nothing
    // about the marks.
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_ETAT = 0");
    db->exec("UPDATE VREL_INSCRIPTION_UE_X SET IMRUE_ETAT = 0");
    ouvrir();
    etudiant("MARTIN");
    // Reads the first column of the first row. When no row matches, value(0) yields an empty
    // variant that converts to 0, so the comparison fails instead of the test crashing.
    const auto note = [&](const QString& sql) { return db->rows(sql).value(0).value(0); };
    const auto noteEc = [&](qlonglong mrec) {
        return db->rows("SELECT IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE MREC_KEY = ? AND FANN_KEY = 2025 AND IDIPL_NUMERO = ?", {mrec, ins.alice})
            .value(0)
            .value(0);
    };

    EXPECT_EQ(f().noteTISem->text(), "11");
    dispense(f().dispenseSemCB, 7);
    f().libelleTISem->setText("Jury de juin");
    w->dispenserIsemestre(1);
    ASSERT_EQ(w->dernierAppel(), "pLmdUpdIsemestreDispense");
    // The field showed 11, the mark of the latest session, and nobody typed over it. Writing the
    // field back would have put 11 in session 1; the stored 8 must stay.
    EXPECT_EQ(note("SELECT IMRSEM_SESSION1 FROM VREL_INSCRIPTION_SEMESTRE WHERE IMRSEM_KEY = " + QString::number(ins.aliceSem1)).toDouble(), 8);

    // A mark typed on one element is not written on the next one selected, whose own mark shows.
    ue("UEA");
    ec("EC-A2");
    EXPECT_EQ(f().noteTIEc->text(), "13.5");
    // Typed and then abandoned: selecting EC-A1 must replace the 9 with that element's own 14, and
    // neither row may receive it.
    f().noteTIEc->setText("9");
    ec("EC-A1");
    EXPECT_EQ(f().noteTIEc->text(), "14");
    w->dispenserIec(0);
    ASSERT_EQ(w->dernierAppel(), "pLmdUpdIecDispense");
    EXPECT_EQ(noteEc(ins.mrecA1).toDouble(), 14) << "a quick exemption keeps the stored mark";
    EXPECT_EQ(noteEc(ins.mrecA2).toDouble(), 13.5);

    // The examination element and the unit elsewhere, by their quick exemptions.
    choisir(f().ieltTBV, "eeltCode", "ORAL");
    EXPECT_EQ(f().noteTIElt->text(), "15");
    w->dispenserIelt(0);
    ASSERT_EQ(w->dernierAppel(), "pLmdUpdIeltDispense");
    EXPECT_EQ(note("SELECT IEREL_MOYENNE FROM VREL_INSCRIPTION_ELT WHERE EELT_CODE = 'ORAL'").toDouble(), 15);
    ue("UEX1");
    EXPECT_EQ(f().noteTIUe->text(), "14");
    w->dispenserIue(0);
    ASSERT_EQ(w->dernierAppel(), "pLmdUpdIuxDispense");
    EXPECT_EQ(note("SELECT IMRUE_SESSION1 FROM VREL_INSCRIPTION_UE_X").toDouble(), 14);

    // A unit without a mark shows an empty field; a typed mark is written.
    ue("UEB");
    // An empty field, not a 0 and not the mark of the unit shown before.
    EXPECT_TRUE(f().noteTIUe->text().isEmpty());
    ue("UEA");
    ec("EC-A1");
    dispense(f().dispenseEcCB, 4);
    f().noteTIEc->setText("15,5");
    w->dispenserIec(1);
    EXPECT_EQ(noteEc(ins.mrecA1).toDouble(), 15.5);
}

TEST_F(FicheActions, AnExaminationElementIsRegisteredWithTheElementWhoseDetailIsShown)
{
    ouvrir();
    etudiant("MARTIN");
    ue("UEA");
    ec("EC-A1");
    // The à-la-carte element chosen next: the curriculum element keeps its selection.
    carte("EC-M1");
    ASSERT_TRUE(w->iecEOD.selectedObject());
    // The curriculum element EC-A1 is still selected, yet the examination elements on offer belong
    // to EC-M1, the last one chosen. The registration must follow the list shown, not the
    // selection that remains.
    EXPECT_EQ(colonne(w->eltEOD, "mecKey"), QStringList{QString::number(ins.ecM1)});
    choisir(f().eltTBV, "eeltCode", "ECRIT");
    w->ajouterIelt();
    ASSERT_EQ(w->dernierAppel(), "pLmdInsIelt");
    // Both keys are checked, the placement and the element, because mixing EC-A1's placement with
    // EC-M1's element would be a wrong row that a single check could miss.
    EXPECT_EQ(w->derniersArguments().value("mreckey").toLongLong(), ins.mrecM1);
    EXPECT_EQ(w->derniersArguments().value("meckey").toLongLong(), ins.ecM1);
    EXPECT_EQ(dernierAudit(), (QVariantList{"AJOUTER", "VREL_INSCRIPTION_ELT", cle({ins.alice, ins.ecM1}) + "-ECRIT"}));
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_ELT WHERE MEC_KEY = ? AND EELT_CODE = 'ECRIT'", {ins.ecM1}).value(0).value(0).toInt(), 1);

    // Back to the curriculum element: its own examination elements, with its own registration.
    ec("EC-A2");
    // EC-A1 never lost its selection while EC-M1 was shown, so passing through EC-A2 first makes
    // this a real change of selection.
    ec("EC-A1");
    EXPECT_EQ(colonne(w->ieltEOD, "eeltCode"), (QStringList{"ECRIT", "ORAL"}));
    choisir(f().ieltTBV, "eeltCode", "ORAL");
    w->dispenserIelt(0);
    ASSERT_EQ(w->dernierAppel(), "pLmdUpdIeltDispense");
    EXPECT_EQ(w->derniersArguments().value("meckey").toLongLong(), ins.ecA1);
}

TEST_F(FicheActions, AUnitElsewhereTakesTheSemesterOfTheStudentSelectedNow)
{
    // A student of the year without any semester registration.
    db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 21009876}, {"fannKey", 2025}, {"adrNom", "PETIT"}, {"adrPrenom", "Paul"},
                                              {"idiplTypeInscription", "1"}, {"fgraCode", "L"}, {"idiplAnneeSuivie", 1}, {"fdomCode", "STS"},
                                              {"fdipAbreviation", "LINF"}, {"fspnKey", faculty.speLicenceInfo}, {"histNumero", 1}});
    ouvrir();
    // Registers the named student to UEX1 on the same open sheet and returns the semester key
    // stored with it. Sharing the sheet between the two calls is the point: a semester remembered
    // from the first student would show up on the second.
    const auto ailleurs = [&](const QString& nom) {
        etudiant(nom);
        choisir(f().ailleursTBV, "mueCode", "UEX1");
        f().noteTAilleurs->setText("13");
        f().baseTAilleurs->setText("20");
        f().coeffTAilleurs->setText("1");
        w->inscrireAilleurs();
        return db->rows("SELECT x.MSEM_KEY FROM VREL_INSCRIPTION_UE_X x JOIN VREL_INSCRIPTION_ETUDIANT i ON i.IDIPL_NUMERO = x.IDIPL_NUMERO "
                        "WHERE i.ADR_NOM = ? AND i.FANN_KEY = 2025",
                        {nom})
            .value(0)
            .value(0);
    };
    // Bruno must come first, as he has a semester that could be carried over to Paul, who has
    // none.
    EXPECT_EQ(ailleurs("BERNARD").toLongLong(), ins.semestre1);
    const QVariant petit = ailleurs("PETIT");
    ASSERT_EQ(w->dernierAppel(), "pLmdInsIux");
    EXPECT_TRUE(foundation::isEmptyValue(petit)) << "not the semester of the student shown before: " << petit.toString().toStdString();
}

TEST_F(FicheActions, ADatabaseRefusalIsShownAndNeitherAuditedNorBroadcast)
{
    ouvrir();
    etudiant("MARTIN");
    ue("UEB");
    // The scale changed in the database since the sheet read it: the procedure refuses the mark.
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_NOTE_BASE = 10 WHERE MRUE_KEY = ?", {ins.mrueB});
    // The mark of 12 exceeds the new scale of 10 stored in the database, which the sheet has not
    // read again.
    dispense(f().dispenseUeCB, 12);
    f().noteTIUe->setText("12");
    const int avant = audits();
    w->recus.clear();
    alerts.expect("ERREUR...", "Note hors bareme : 12 (0 a 10)");
    w->dispenserIue(1);
    // Unlike the sheet's own refusals, the procedure has been called this time; the last call is
    // recorded even though the database refused it.
    EXPECT_EQ(w->dernierAppel(), "pLmdUpdIueDispense");
    EXPECT_EQ(audits(), avant);
    EXPECT_TRUE(w->recus.isEmpty());
}

// Another user's save of the student's rows since the sheet loaded them (a jury, another sheet):
// the exemption is refused naming the student, writes nothing, and the sheet shows the rows as
// now stored; from them it saves.
TEST_F(FicheActions, AnExemptionOfARowAnotherUserSavedSinceItWasLoadedIsRefused)
{
    ouvrir();
    etudiant("MARTIN");
    ue("UEB");
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_DISPENSE = 4, IMRUE_SESSION1 = 11 WHERE MRUE_KEY = ? AND IDIPL_NUMERO = ?", {ins.mrueB, ins.alice});
    // The version that reveals another user's save is carried by the semester row, even when the
    // change is to a unit. COALESCE makes a missing version count as 0 and become 1; without it,
    // adding 1 to null would stay null and the change would go unnoticed.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = COALESCE(IMRSEM_VERSION, 0) + 1 WHERE IMRSEM_KEY = ?", {ins.aliceSem1});
    dispense(f().dispenseUeCB, 12);
    f().noteTIUe->setText("12");
    const int avant = audits();
    const auto e = db->rows("SELECT ADR_NOM, ADR_PRENOM, ETUD_NUMERO FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {ins.alice}).value(0);
    alerts.expect("ERREUR...", QStringLiteral("Les résultats de %1 ont été modifiés par un autre utilisateur depuis leur chargement : rien n'est "
                                              "enregistré. Rechargez puis enregistrez de nouveau.")
                                   .arg(QStringLiteral("%1 %2 (%3)").arg(e.value(0).toString(), e.value(1).toString(), e.value(2).toString())));
    w->dispenserIue(1);
    alerts.verify();
    // A function rather than a value, so that each check below reads the row again after the save
    // before it.
    const auto unite = [&] {
        return db->rows("SELECT IMRUE_DISPENSE, IMRUE_SESSION1 FROM VREL_INSCRIPTION_UE WHERE MRUE_KEY = ? AND IDIPL_NUMERO = ?", {ins.mrueB, ins.alice}).value(0);
    };
    // The other user's 11 must survive; the 12 typed here is lost with the refusal.
    EXPECT_EQ(unite().value(1).toDouble(), 11.0);
    EXPECT_EQ(audits(), avant);

    ue("UEB");
    // The unit shows the other user's mark without the sheet being reopened, so the refusal itself
    // made it load the rows again.
    EXPECT_EQ(f().noteTIUe->text(), "11");
    dispense(f().dispenseUeCB, 12);
    f().noteTIUe->setText("12");
    w->dispenserIue(1);
    EXPECT_EQ(unite().value(0).toInt(), 12);
    EXPECT_EQ(unite().value(1).toDouble(), 12.0);
    // On from the versions its own save left.
    ue("UEB");
    dispense(f().dispenseUeCB, 4);
    f().noteTIUe->setText("13");
    w->dispenserIue(1);
    EXPECT_EQ(unite().value(1).toDouble(), 13.0);
}

// A registration change is a save like an exemption: once another user has changed the student
// since the sheet loaded him, it is refused in words, writes nothing, and the sheet shows him as
// stored, then saves on.
TEST_F(FicheActions, ARegistrationChangeOfAStudentAnotherUserChangedSinceHeWasLoadedIsRefused)
{
    ouvrir();
    etudiant("MARTIN");
    ue("UEA");
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_COEFFICIENT = 4 WHERE MRUE_KEY = ? AND IDIPL_NUMERO = ?", {ins.mrueA, ins.alice});
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = COALESCE(IMRSEM_VERSION, 0) + 1 WHERE IMRSEM_KEY = ?", {ins.aliceSem1});
    const int avant = audits();
    const auto e = db->rows("SELECT ADR_NOM, ADR_PRENOM, ETUD_NUMERO FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {ins.alice}).value(0);
    // Used for both refusals below. A registration change speaks of the student's registrations,
    // where an exemption speaks of his results.
    const QString refus = QStringLiteral("Les inscriptions de %1 ont été modifiées par un autre utilisateur depuis leur chargement : rien n'est "
                                         "enregistré. Rechargez puis enregistrez de nouveau.")
                              .arg(QStringLiteral("%1 %2 (%3)").arg(e.value(0).toString(), e.value(1).toString(), e.value(2).toString()));
    const auto coefficient = [&] {
        return db->rows("SELECT IMRUE_COEFFICIENT FROM VREL_INSCRIPTION_UE WHERE MRUE_KEY = ? AND IDIPL_NUMERO = ?", {ins.mrueA, ins.alice}).value(0).value(0).toDouble();
    };
    f().coeffTIUe->setText("2,5");
    alerts.expect("ERREUR...", refus);
    w->modifierIue();
    alerts.verify();
    EXPECT_EQ(coefficient(), 4.0);
    // Nor is a unit taken off that he was loaded with.
    ue("UEB");
    // The first refusal reloaded the sheet with the current version, so the version has to move
    // once more; otherwise this removal would go through.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = COALESCE(IMRSEM_VERSION, 0) + 1 WHERE IMRSEM_KEY = ?", {ins.aliceSem1});
    alerts.expect("CONFIRMATION", kSupprimerUe, AlertAnswer::Alternate);
    alerts.expect("CONFIRMATION", "Vous connaissez les consequences ?", AlertAnswer::Alternate);
    // Expected after the two questions, because the version is only compared once the user has
    // confirmed and the save is attempted.
    alerts.expect("ERREUR...", refus);
    w->supprimerIue();
    alerts.verify();
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE MRUE_KEY = ? AND IDIPL_NUMERO = ?", {ins.mrueB, ins.alice}).value(0).value(0).toInt(), 1);
    EXPECT_EQ(audits(), avant);

    // The sheet now shows what is stored, and saves on from there.
    ue("UEA");
    EXPECT_EQ(f().coeffTIUe->text().replace(',', '.').toDouble(), 4.0);
    f().coeffTIUe->setText("2,5");
    w->modifierIue();
    EXPECT_EQ(coefficient(), 2.5);
    // A second change straight after the first: it succeeds only if the sheet took up the version
    // left by its own save.
    f().coeffTIUe->setText("3");
    w->modifierIue();
    EXPECT_EQ(coefficient(), 3.0);
}

TEST_F(FicheActions, AnExemptionWaitsForTheJuryOfAnotherLoginNotForItsOwn)
{
    ouvrir();
    etudiant("MARTIN");
    ue("UEB");
    // The minutes are held for this diploma, semester and year by another login. The holder's name
    // and the start time stored here must come back in the message, 9:30 on 20 June 2025 being
    // shown as 20/06/2025 09:30.
    db->insertRow("VrelBilanLock", {{"fspnKey", ins.fspnKey}, {"mrsemKey", ins.mrsem1}, {"fannKey", ins.annee}, {"dlogKey", faculty.autreAgent},
                                    {"blokClient", "mmartin"}, {"blokDebut", QDateTime(QDate(2025, 6, 20), QTime(9, 30))}});
    dispense(f().dispenseUeCB, 12);
    f().noteTIUe->setText("12");
    const int avant = audits();
    alerts.expect("ERREUR...", "Deliberation en cours : P.V. tenu par mmartin depuis le 20/06/2025 09:30 !");
    w->dispenserIue(1);
    alerts.verify();
    EXPECT_EQ(audits(), avant);
    // The minutes held by the user himself: the sheet says who calls, and the mark goes in.
    db->exec("UPDATE VREL_BILAN_LOCK SET DLOG_KEY = ?, BLOK_CLIENT = 'jdupont'", {app->agent()});
    // Repeated without choosing the code or typing the mark again, so the refusal must have left
    // the fields as they were.
    w->dispenserIue(1);
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE MRUE_KEY = ? AND IMRUE_DISPENSE = 12", {ins.mrueB}).first().first().toInt(), 1);
}

} // namespace

namespace {

// On the shared database, the program working as a login that holds the registrations right
// alone on the diploma year: the server lets the sheet's own jobs through.
class FicheActionsPartagee : public FicheInscriptionsApp {
public:
    // Set in the constructor because the choice of database has to be made before SetUp runs.
    FicheActionsPartagee() { base = QStringLiteral("postgresql"); }
    void SetUp() override
    {
        // Skipping inside SetUp also keeps the test body from running, so a machine without a
        // server reports a skip and not a failure.
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        FicheInscriptionsApp::SetUp();
        // Withdraws the other three rights of the agent and leaves the registrations right as the
        // fixture gave it. It follows the base SetUp, which provides the connection and the agent
        // used here.
        db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N', DDIP_BILAN = 'N', DDIP_EXAMENS = 'N' WHERE DLOG_KEY = ?", {faculty.agent});
    }
};

TEST_F(FicheActionsPartagee, TheRegistrationsRightChangesTheSemesterScaleWithItsJustification)
{
    ouvrir();
    etudiant("MARTIN");
    f().baseTISem->setText("10");
    f().libelleTISem->setText("Bareme du semestre justifie");
    w->modifierIsemestre();
    EXPECT_EQ(w->dernierAppel(), "pLmdUpdIsemestre");
    // Scale and justification are looked for in the same row, so storing one without the other
    // fails.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE IMRSEM_NOTE_BASE = 10 AND IMRSEM_OBTENTION = 'Bareme du semestre justifie'")
                  .value(0)
                  .value(0)
                  .toInt(),
              1);
    EXPECT_EQ(dernierAudit(), (QVariantList{"MODIFIER", "VREL_INSCRIPTION_SEMESTRE", cle({ins.alice, ins.mrsem1})}));
}

} // namespace
