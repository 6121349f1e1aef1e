// The procedures of the examination seats on each kind of database: the refresh from the element
// registrations, the marks chain, one seat's change, the booking and the deletions.
#include "FacultyFixture.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace {

// Runs the seat procedures on a database of each backend and reads the stored rows back by SQL.
// SetUp places one element in one unit for 2025; etudiant registers students on that placement,
// examen creates a header for the same element, and rafraichir turns the registrations into seats.
// The readers sieges, notes and cle then show what a call left behind. Order matters: students are
// registered before the refresh that must seat them, and a seat's key or version exists only after
// it.
class ExamenSiegesTest : public ::testing::TestWithParam<QString> {
public:
    // The runner is built on *db, so db is declared first: members are destroyed in reverse order,
    // and the runner goes before its database.
    std::unique_ptr<database::Database> db;
    std::unique_ptr<database::ProcedureRunner> runner;
    QVariant ec, repartition;
    // Schema qualifier put before the table names in the raw SQL; it is asked of the open
    // database, so it is set only once db exists.
    QString ns;

    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        testing_support::loadFacultyFixture(*db);
        ns = db->qualifierFor("vrelarite");
        ec = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "EC1"}});
        const QVariant ue = db->insertRow("VrelMaquetteUe", {{"fannKey", 2025}, {"mueCode", "UE1"}});
        // The only link between the two sides of a refresh: a registration carries this row's key,
        // an exam carries the element's.
        repartition = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", 2025}});
    }

    // Returns the key of the enrolment, which the seat procedures take as idiplnumero, not the
    // student number passed in. The defaults describe a student whom the plain refresh seats; each
    // test changes one argument to leave that case.
    QVariant etudiant(int numero, const char* nom, const char* type = "", int dispense = 0, int parite = 1, bool carte = false)
    {
        const QVariant idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", 2025}, {"adrNom", nom},
                                                                         {"adrPrenom", "Jean"}, {"idiplTypeInscription", type}});
        // Both registration tables take the same columns, so only the table name depends on carte.
        db->insertRow(carte ? "VrelInscriptionEcCarte" : "VrelInscriptionEc",
                      {{"idiplNumero", idipl}, {"mrecKey", repartition}, {"fannKey", 2025}, {"imrecSemestre", parite}, {"imrecDispense", dispense}});
        return idipl;
    }
    // Only the processing state varies. Semester 1 answers to the default parity of etudiant, and
    // the base of 20 is the ceiling that the refused marks 20,5 and 21 exceed.
    qlonglong examen(int traite)
    {
        return db->insertRow("VrelExamenEntete", {{"mecKey", ec}, {"fannKey", 2025}, {"eeltCode", "E1"}, {"eentSemestre", 1},
                                                   {"eentSession", 1}, {"eentTraite", traite}, {"eentNoteBase", 20}})
            .toLongLong();
    }
    // The arguments repeat the values examen() stored in the header; change them in both places.
    // With plus, the variant that also seats cumulative students is called.
    database::CallOutcome rafraichir(qlonglong eent, bool plus)
    {
        return runner->call(plus ? "pLmdInsIexamenPlus" : "pLmdInsIexamen",
                            {{"eentkey", eent}, {"meckey", ec}, {"eeltcode", "E1"}, {"eentsemestre", 1}, {"eentsession", 1},
                             {"fannkey", 2025}, {"eentetat", "R"}});
    }
    // name -> validity (spare seats without a student under "-"), in the order of names.
    QStringList sieges(qlonglong eent)
    {
        QStringList out;
        for (const auto& r : db->rows(QStringLiteral("SELECT IEENT_NOM, IEENT_VALIDITE FROM %1.VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? "
                                                     "ORDER BY IEENT_NOM, IEENT_KEY").arg(ns), {eent}))
            out << (foundation::isEmptyValue(r[0]) ? QStringLiteral("-") : r[0].toString()) + "/" + r[1].toString();
        // Sorted again here because engines differ on where null names come in ORDER BY. With "-"
        // standing for a null name, spare seats come first everywhere.
        out.sort();
        return out;
    }
    // One row per seat: name, numeric mark, mark as text, absence code. Empty values become an
    // invalid QVariant and numbers a fixed type, so one expected list serves every backend.
    QList<QVariantList> notes(qlonglong eent)
    {
        QList<QVariantList> out;
        for (const auto& r : db->rows(QStringLiteral("SELECT IEENT_NOM, IEENT_NOTE_DEFINITIVE, IEENT_NOTE_FORMATEE, IEENT_ABSENCE FROM %1.VREL_INSCRIPTION_EXAMEN "
                                                     "WHERE EENT_KEY = ? ORDER BY IEENT_NOM").arg(ns), {eent}))
            out << QVariantList{r[0], foundation::isEmptyValue(r[1]) ? QVariant() : QVariant(r[1].toDouble()),
                                foundation::isEmptyValue(r[2]) ? QVariant() : r[2], r[3].toInt()};
        return out;
    }
    // The named student must already have a seat in this exam: first() needs at least one row.
    qlonglong cle(qlonglong eent, const char* nom)
    {
        return db->rows(QStringLiteral("SELECT IEENT_KEY FROM %1.VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_NOM = ?").arg(ns), {eent, nom})
            .first()[0].toLongLong();
    }
};

TEST_P(ExamenSiegesTest, RefreshSeatsTheStudentsOfTheElementAndParity)
{
    etudiant(1, "ARNAUD");
    etudiant(2, "BERNARD", "", 2);      // an exemption that still sits
    etudiant(3, "CARON", "1");          // cumulative
    etudiant(4, "DUMAS", "", 1);        // exempted
    etudiant(5, "EVRARD", "", 0, 0);    // the other semester
    etudiant(6, "FABRE", "", 0, 1, true); // à la carte
    const qlonglong eent = examen(0);
    ASSERT_TRUE(rafraichir(eent, false).ok);
    // Caron is left out by the type "1", Dumas by the exemption 1 and Evrard by the parity 0.
    // Bernard's exemption 2 does not exclude him, and Fabre comes from the other registration
    // table.
    EXPECT_EQ(sieges(eent), QStringList({"ARNAUD/O", "BERNARD/O", "FABRE/O"}));
    ASSERT_TRUE(rafraichir(eent, true).ok);
    EXPECT_EQ(sieges(eent), QStringList({"ARNAUD/O", "BERNARD/O", "CARON/O", "FABRE/O"}));
    // Without the cumulative students again: Caron's seat is set aside, and comes back.
    ASSERT_TRUE(rafraichir(eent, false).ok);
    // The seat is marked N, not deleted, so the row stays and the next refresh only has to turn it
    // back to O.
    EXPECT_EQ(sieges(eent), QStringList({"ARNAUD/O", "BERNARD/O", "CARON/N", "FABRE/O"}));
    ASSERT_TRUE(rafraichir(eent, true).ok);
    EXPECT_EQ(sieges(eent), QStringList({"ARNAUD/O", "BERNARD/O", "CARON/O", "FABRE/O"}));

    // Once labels are printed, a latecomer takes a free spare seat, then gets a new one.
    const qlonglong edite = examen(3);
    db->insertRow("VrelInscriptionExamen", {{"eentKey", edite}, {"ieentValidite", "A"}, {"ieentAnonymat", "Z1"}, {"ieentAbsence", 0}});
    ASSERT_TRUE(rafraichir(edite, false).ok);
    // Arnaud takes the one spare seat and keeps its validity A; Bernard and Fabre find none left
    // and get new seats with O. No "-" entry remains.
    EXPECT_EQ(sieges(edite), QStringList({"ARNAUD/A", "BERNARD/O", "FABRE/O"}));
    // Z1 proves that the spare row itself was filled in. The filter on the header is needed
    // because Arnaud also has a seat in the first exam.
    EXPECT_EQ(db->rows(QStringLiteral("SELECT IEENT_ANONYMAT FROM %1.VREL_INSCRIPTION_EXAMEN WHERE IEENT_NOM = 'ARNAUD' AND EENT_KEY = ?").arg(ns), {edite})
                  .first()[0],
              "Z1");

    // No header has this key: the refusal comes back in the outcome.
    const auto refus = runner->call("pLmdInsIexamen", {{"eentkey", 999999}, {"meckey", ec}, {"fannkey", 2025}, {"eentsemestre", 1}});
    EXPECT_FALSE(refus.ok);
}

TEST_P(ExamenSiegesTest, TheMarksChainWritesCommaMarksAbsencesAndIncidentsAllOrNothing)
{
    etudiant(1, "ARNAUD");
    etudiant(2, "BERNARD");
    etudiant(3, "CARON");
    etudiant(4, "DUMAS");
    const qlonglong eent = examen(0);
    ASSERT_TRUE(rafraichir(eent, false).ok);
    const qlonglong a = cle(eent, "ARNAUD"), b = cle(eent, "BERNARD"), c = cle(eent, "CARON"), d = cle(eent, "DUMAS");
    // Each seat is key$absence$mark$, and one more $ closes the list. Bernard's part, key$1$$,
    // therefore has an empty mark.
    const QString chaine = QStringLiteral("%1$0$12,5$%2$1$$%3$2$$%4$3$7,25$$").arg(a).arg(b).arg(c).arg(d);
    const auto r = runner->call("pLmdUpdIexamenSaisie", {{"eentkey", eent}, {"eentchaine", chaine}, {"versionchaine", testing_support::versionsDesSieges(*db, eent)}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Codes 1 and 2 are stored here without a mark, while code 3 keeps its 7,25. The comma text is
    // stored both as a number and as written.
    EXPECT_EQ(notes(eent), (QList<QVariantList>{{"ARNAUD", 12.5, "12,5", 0},
                                                {"BERNARD", QVariant(), QVariant(), 1},
                                                {"CARON", QVariant(), QVariant(), 2},
                                                {"DUMAS", 7.25, "7,25", 3}}));
    // In turn: a mark above 20, an absence code 4, a missing closing $, and a seat key 0. Each
    // starts with a valid 9 for Arnaud, so a chain applied halfway would replace his 12.5.
    for (const QString& mauvaise : {QStringLiteral("%1$0$9$%2$0$20,5$$").arg(a).arg(b), QStringLiteral("%1$0$9$%2$4$$$").arg(a).arg(b),
                                    QStringLiteral("%1$0$9$").arg(a), QStringLiteral("%1$0$9$0$0$1$$").arg(a)}) {
        SCOPED_TRACE(mauvaise.toStdString());
        // The versions are read again for each call, so that the chain alone can cause the
        // refusal.
        const auto k = runner->call("pLmdUpdIexamenSaisie", {{"eentkey", eent}, {"eentchaine", mauvaise}, {"versionchaine", testing_support::versionsDesSieges(*db, eent)}});
        EXPECT_FALSE(k.ok);
        // The prefix also rules out the version refusals, which begin with ORA-209.
        EXPECT_TRUE(k.error.startsWith("ORA-208")) << k.error.toStdString();
        EXPECT_EQ(notes(eent).first()[1].toDouble(), 12.5) << "nothing written";
    }
    EXPECT_TRUE(runner->call("pLmdUpdIexamenSaisie", {{"eentkey", eent}, {"eentchaine", "$"}, {"versionchaine", testing_support::versionsDesSieges(*db, eent)}}).ok) << "an empty list";
}

TEST_P(ExamenSiegesTest, OneSeatTheRoomAndTheDeletions)
{
    const QVariant arnaud = etudiant(1, "ARNAUD");
    const QVariant bernard = etudiant(2, "BERNARD");
    const qlonglong eent = examen(4);
    ASSERT_TRUE(rafraichir(eent, false).ok);
    const qlonglong a = cle(eent, "ARNAUD");
    ASSERT_TRUE(runner->call("pLmdUpdIexamen", {{"ieentkey", a}, {"idiplnumero", arnaud}, {"ieentnote", 14.5}, {"ieentabsence", 0}, {"ieentversion", testing_support::versionDuSiege(*db, a)}}).ok);
    EXPECT_EQ(notes(eent).first(), (QVariantList{"ARNAUD", 14.5, "14,5", 0}));
    EXPECT_FALSE(runner->call("pLmdUpdIexamen", {{"ieentkey", a}, {"ieentnote", 21}, {"ieentabsence", 0}, {"ieentversion", testing_support::versionDuSiege(*db, a)}}).ok);
    // Would hand Arnaud's seat to Bernard, who would then sit twice in the same exam.
    EXPECT_FALSE(runner->call("pLmdUpdIexamen", {{"ieentkey", a}, {"idiplnumero", bernard}, {"ieentabsence", 0}, {"ieentversion", testing_support::versionDuSiege(*db, a)}}).ok) << "Bernard has a seat";
    // An empty student number keeps the seat's student and its mark.
    ASSERT_TRUE(runner->call("pLmdUpdIexamen", {{"ieentkey", a}, {"idiplnumero", foundation::null()}, {"ieentnote", 15}, {"ieentabsence", 3}, {"ieentversion", testing_support::versionDuSiege(*db, a)}}).ok);
    EXPECT_EQ(notes(eent).first(), (QVariantList{"ARNAUD", 15.0, "15", 3}));

    db->insertRow("PalstSalles", {{"salNumero", 7}, {"salReservable", "O"}});
    // A room is booked on the state stored: not once the marks are back, nor after the anonymity.
    for (const auto& [etat, refus] : {std::pair{4, "ORA-20877: Les NOTES ont ete RECUPEREES !"}, {2, "ORA-20877: ANONYMAT DEJA GENERE !"}}) {
        // Changes the header behind the procedures' back, so avecVersions has to be called after
        // it, as each call below does.
        db->exec(QStringLiteral("UPDATE %1.VREL_EXAMEN_ENTETE SET EENT_TRAITE = ? WHERE EENT_KEY = ?").arg(ns), {etat, eent});
        // Room 7 is bookable and is accepted further down, so only the state can explain these
        // refusals.
        const auto r = runner->call("pLmdUpdIexamenSalle", testing_support::avecVersions(*db, "pLmdUpdIexamenSalle", {{"eentkey", eent}, {"salnumero", 7}}));
        EXPECT_TRUE(r.error.startsWith(refus)) << r.error.toStdString();
    }
    db->exec(QStringLiteral("UPDATE %1.VREL_EXAMEN_ENTETE SET EENT_TRAITE = 1 WHERE EENT_KEY = ?").arg(ns), {eent});
    EXPECT_FALSE(runner->call("pLmdUpdIexamenSalle", testing_support::avecVersions(*db, "pLmdUpdIexamenSalle", {{"eentkey", eent}, {"salnumero", 8}})).ok);
    ASSERT_TRUE(runner->call("pLmdUpdIexamenSalle", testing_support::avecVersions(*db, "pLmdUpdIexamenSalle", {{"eentkey", eent}, {"salnumero", 7}})).ok);
    // Booking the exam writes the room on each of its seats, here Arnaud's and Bernard's.
    EXPECT_EQ(db->rows(QStringLiteral("SELECT COUNT(*) FROM %1.VREL_INSCRIPTION_EXAMEN WHERE SAL_NUMERO = 7").arg(ns)).first()[0].toInt(), 2);

    ASSERT_TRUE(runner->call("pLmdDelIexamen", {{"ieentkey", a}, {"onforce", "N"}}).ok);
    EXPECT_EQ(sieges(eent), QStringList({"BERNARD/O"}));
    // Deleting a seat already gone is an error, not a silent success.
    EXPECT_FALSE(runner->call("pLmdDelIexamen", {{"ieentkey", a}, {"onforce", "N"}}).ok);
    // The header takes its remaining seat, Bernard's, with it.
    ASSERT_TRUE(runner->call("pLmdDelEentete", testing_support::avecVersions(*db, "pLmdDelEentete", {{"eentkey", eent}, {"onforce", "N"}})).ok);
    EXPECT_TRUE(sieges(eent).isEmpty());
}

// Every save of the list of those that write a row another window or user writes too: two
// windows load the same seat, both save it; the second is refused naming the student, and the
// first one's mark stays. A save sent without what it loaded is refused before it runs.
TEST_P(ExamenSiegesTest, EachSharedSaveRefusesTheSecondOfTwoThatLoadedTheSameSeat)
{
    etudiant(1, "ARNAUD");
    const qlonglong eent = examen(0);
    ASSERT_TRUE(rafraichir(eent, false).ok);
    const qlonglong a = cle(eent, "ARNAUD");
    // How each save writes Arnaud's mark, sent with the seat's version as loaded (or without).
    using Ecriture = std::function<database::CallOutcome(const QString& note, const QVariant& version)>;
    // Keyed by procedure name so that the loop below can find the writer of each listed save.
    const std::map<QString, Ecriture> ecritures = {
        {"pLmdUpdIexamen",
         [&](const QString& note, const QVariant& version) {
             return runner->call("pLmdUpdIexamen", {{"ieentkey", a}, {"ieentnote", note}, {"ieentabsence", 0}, {"ieentversion", version}});
         }},
        {"pLmdUpdIexamenSaisie",
         [&](const QString& note, const QVariant& version) {
             // Without a version the whole chain is null, not a chain with a hole. With one, seat
             // 5 at version 2 gives 5$2$$.
             return runner->call("pLmdUpdIexamenSaisie",
                                 {{"eentkey", eent}, {"eentchaine", QStringLiteral("%1$0$%2$$").arg(a).arg(note)},
                                  {"versionchaine", version.isValid() ? QVariant(QStringLiteral("%1$%2$$").arg(a).arg(version.toLongLong())) : QVariant()}});
         }},
        {"pLmdUpdIexamenNotes",
         [&](const QString& note, const QVariant& version) {
             // The marks chain starts with 1 here, not the seat's key, but the version chain still
             // goes by key.
             return runner->call("pLmdUpdIexamenNotes",
                                 {{"eentkey", eent}, {"eentchaine", QStringLiteral("1$%1$$$").arg(note)}, {"eentstatus", 0},
                                  {"versionchaine", version.isValid() ? QVariant(QStringLiteral("%1$%2$$").arg(a).arg(version.toLongLong())) : QVariant()}});
         }},
    };
    for (const auto& sauvegarde : orvanel::sauvegardesPartagees()) {
        if (QLatin1String(sauvegarde.entite) != QLatin1String("VrelInscriptionExamen"))
            continue;
        SCOPED_TRACE(sauvegarde.procedure);
        // A seat save added to the list without a writer above fails here rather than going
        // untested; at() would throw on it.
        ASSERT_TRUE(ecritures.count(QLatin1String(sauvegarde.procedure))) << "a listed save the walk does not know";
        const Ecriture& ecrire = ecritures.at(QLatin1String(sauvegarde.procedure));
        // Read once for both saves: current for the first, outdated for the second because the
        // first has changed the seat.
        const qlonglong chargee = testing_support::versionDuSiege(*db, a);
        const auto premiere = ecrire("12", chargee);
        ASSERT_TRUE(premiere.ok) << premiere.error.toStdString();
        const auto seconde = ecrire("15", chargee);
        EXPECT_EQ(seconde.error, "ORA-20943: La note de ARNAUD Jean (1) a été modifiée par un autre utilisateur depuis son chargement : rien n'est "
                                 "enregistré. Rechargez l'examen.");
        const auto sansVersion = ecrire("16", QVariant());
        EXPECT_TRUE(sansVersion.error.startsWith("ORA-20944")) << sansVersion.error.toStdString();
        // Still the first save's 12: neither the outdated 15 nor the 16 without a version was
        // written.
        EXPECT_EQ(notes(eent).first().value(1).toDouble(), 12.0);
        // The next save, made from what is stored now, goes through.
        ASSERT_TRUE(ecrire("9", testing_support::versionDuSiege(*db, a)).ok);
    }
}

// The backend's name becomes part of the test name, so it must be unique and made of characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Backends, ExamenSiegesTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
