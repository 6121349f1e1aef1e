// The procedures of the registrations, run on the registration fixture and read back row by row:
// registering and unregistering, exemptions and marks within their scale, the student's own
// values, removals, the return to session 2, à-la-carte replacements, examination elements, units
// taken elsewhere, carried-over elements and registrations à la carte, one or by baskets. A refused
// call leaves every row as it was.
#include "VersionsEnregistrees.h"
#include "InscriptionsFixture.h"
#include "TestBackends.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

namespace {

// Calls each registration procedure on the Alice, Bruno and Chloe fixture and compares the rows it
// leaves with expected text. Most tests go through attendre, which either demands success or takes
// a snapshot with tout, demands a given refusal and checks that the snapshot still holds. Beneath
// it, appel adds the current row versions to the arguments, while lignes turns query results into
// short strings. The last test goes round appel on purpose and sends old versions, to show that
// the second of two concurrent saves is refused. Each test runs once per backend on its own
// database.
class ProceduresInscriptions : public ::testing::TestWithParam<QString> {
public:
    // The last test also calls this by hand, once for each procedure it walks through. Whatever a
    // test changes in db, i or runner must therefore be rebuilt here.
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        i = testing_support::chargerInscriptions(*db, testing_support::loadFacultyFixture(*db));
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
    }

    // The versions are read just before the call, so a refusal seen through here comes from the
    // rule under test and not from stale rows. A test about concurrency must use runner->call with
    // versions it loaded earlier.
    database::CallOutcome appel(const QString& nom, const QVariantMap& args) { return runner->call(nom, testing_support::avecVersions(*db, nom, args)); }

    // The rows of a query, each as "v1|v2|..." (numbers without trailing zeros, "-" for null).
    QStringList lignes(const QString& sql, const QVariantList& binds = {})
    {
        QStringList out;
        for (const auto& r : db->rows(sql, binds)) {
            QStringList champs;
            for (const QVariant& v : r) {
                // Emptiness is tested before the kind, so a null number gives "-" and not "0".
                // Numbers then pass through a double with QString::number's six significant
                // digits: 12.50 becomes "12.5" and 40.0 becomes "40". A key of 1000000 would
                // become "1e+06", so expected values with larger keys would no longer match.
                if (foundation::isEmptyValue(v))
                    champs << "-";
                else if (foundation::kindOf(v) == foundation::ValueKind::Integer || foundation::kindOf(v) == foundation::ValueKind::Decimal
                         || v.typeId() == QMetaType::Int)
                    champs << QString::number(v.toDouble());
                else
                    champs << v.toString();
            }
            out << champs.join("|");
        }
        return out;
    }
    // The default condition holds for every row and so counts the whole table. Table and condition
    // are pasted into the SQL text, while the keys are bound. Reading with value(0) gives 0 if the
    // query returns no row.
    int compte(const QString& table, const QString& condition = "1 = 1", const QVariantList& binds = {})
    {
        return db->rows(QString("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, condition), binds).value(0).value(0).toInt();
    }
    // Every registration row of the fixture, to show that a refusal changed nothing.
    QStringList tout(bool avecVersions = true)
    {
        QStringList t;
        // The semester table has to stay first, because its entry t[0] is replaced below when
        // versions are left out. Ordering by the first column keeps two snapshots comparable
        // whatever order the database returns rows in.
        for (const char* table : {"VREL_INSCRIPTION_SEMESTRE", "VREL_INSCRIPTION_UE", "VREL_INSCRIPTION_UE_C", "VREL_INSCRIPTION_UE_X",
                                  "VREL_INSCRIPTION_EC", "VREL_INSCRIPTION_EC_C", "VREL_INSCRIPTION_EC_CARTE", "VREL_INSCRIPTION_EC_REMPLACE",
                                  "VREL_INSCRIPTION_EC_PATRIMOINE", "VREL_INSCRIPTION_EC_FORMULE", "VREL_INSCRIPTION_AP", "VREL_INSCRIPTION_ELT"})
            t << table + QString(":") + lignes(QString("SELECT * FROM %1 ORDER BY 1").arg(table)).join(";");
        // Any save moves the semester registrations' versions on, even one that changes nothing.
        if (!avecVersions)
            t[0] = lignes("SELECT IMRSEM_KEY, IDIPL_NUMERO, MRSEM_KEY, IMRSEM_DISPENSE, IMRSEM_SESSION1, IMRSEM_OBTENTION FROM VREL_INSCRIPTION_SEMESTRE ORDER BY 1").join(";");
        return t;
    }

    // Runs the call; a refusal must carry the text and leave the rows untouched.
    void attendre(const QString& nom, const QVariantMap& args, const QString& refus)
    {
        // An empty refus means that the call must succeed, and then no snapshot is needed.
        // Otherwise the snapshot has to be taken before the call, as it is what the rows are
        // compared with afterwards.
        const QStringList avant = refus.isEmpty() ? QStringList() : tout();
        const auto r = appel(nom, args);
        if (refus.isEmpty()) {
            EXPECT_TRUE(r.ok) << nom.toStdString() << ": " << r.error.toStdString();
            return;
        }
        EXPECT_FALSE(r.ok) << nom.toStdString() << " should be refused with " << refus.toStdString();
        // Looks for the text anywhere in the error, since callers pass either a code such as
        // "ORA-20707" or just words such as "Note hors bareme".
        EXPECT_TRUE(r.error.contains(refus)) << r.error.toStdString();
        // The snapshot includes the version columns, so a refused call may not move a version on
        // either.
        EXPECT_EQ(tout(), avant) << nom.toStdString();
    }

    // Alice's own coefficient, scale and justification of a registration (prefix "imrue", ...).
    QVariantMap propres(const char* cle, qlonglong valeur, const char* prefixe, const QVariant& base) const
    {
        // The prefix completes the argument names, so "imrue" gives imruecoefficient,
        // imruenotebase and imrueobtention. The coefficient is sent as the text "1,5" with a
        // decimal comma, so each call also exercises that reading.
        return QVariantMap{{"idiplnumero", i.alice},
                           {cle, valeur},
                           {"msemordre", 1},
                           {QString(prefixe) + "coefficient", "1,5"},
                           {QString(prefixe) + "notebase", base},
                           {QString(prefixe) + "obtention", "Releve"},
                           {"fannkey", i.annee}};
    }

    // The runner refers to *db, so db comes first here and is destroyed last. The last test
    // follows the same rule when it resets both by hand.
    std::unique_ptr<database::Database> db;
    testing_support::Inscriptions i;
    std::unique_ptr<database::ProcedureRunner> runner;
};

TEST_P(ProceduresInscriptions, RegisteringAnElementBringsItsUnitActivitiesAndExaminationElements)
{
    // Chloe has no unit UEC: semester 2 gives it parity 0, with her code; EC-A1 brings its two
    // activities of the odd semester and its two examination elements.
    attendre("pLmdInsIec", {{"idiplnumero", i.chloe}, {"mruekey", i.mrueC}, {"mreckey", i.mrecC1}, {"msemordre", 2}, {"imrecdispense", 3},
                            {"fannkey", i.annee}, {"etat", 1}},
             "");
    // The order 3 is sent where the rows are expected to hold parity 1. Chloe already has UEA, so
    // this call adds the element and what hangs on it, but no second unit row.
    attendre("pLmdInsIec", {{"idiplnumero", i.chloe}, {"mruekey", i.mrueA}, {"mreckey", i.mrecA1}, {"msemordre", 3}, {"imrecdispense", 3},
                            {"fannkey", i.annee}, {"etat", 1}},
             "");
    // UEB keeps its code 20 and UEA its code 3, while UEC is new and takes the code 3 that was
    // sent for its element. The last column is the units' 6, 3 and 4 points, which the call did
    // not send.
    EXPECT_EQ(lignes("SELECT MRUE_KEY, IMRUE_SEMESTRE, IMRUE_DISPENSE, IMRUE_POINTS FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ? ORDER BY MRUE_KEY",
                     {i.chloe}),
              (QStringList{QString("%1|1|3|6").arg(i.mrueA), QString("%1|1|20|3").arg(i.mrueB), QString("%1|0|3|4").arg(i.mrueC)}));
    EXPECT_EQ(lignes("SELECT MREC_KEY, MRUE_KEY, IMREC_SEMESTRE, IMREC_DISPENSE, IMREC_POINTS FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? "
                     "ORDER BY MREC_KEY",
                     {i.chloe}),
              (QStringList{QString("%1|%2|1|3|3").arg(i.mrecA1).arg(i.mrueA), QString("%1|%2|0|3|4").arg(i.mrecC1).arg(i.mrueC)}));
    // The activities carry the exemption code 3 given for the element, although the call names no
    // activity.
    EXPECT_EQ(lignes("SELECT MRAP_KEY, IMRAP_SEMESTRE, IMRAP_DISPENSE FROM VREL_INSCRIPTION_AP WHERE IDIPL_NUMERO = ? ORDER BY MRAP_KEY", {i.chloe}),
              (QStringList{QString("%1|1|3").arg(i.mrapCours), QString("%1|1|3").arg(i.mrapTd)}));
    EXPECT_EQ(lignes("SELECT EELT_CODE, IEREL_SEMESTRE FROM VREL_INSCRIPTION_ELT WHERE IDIPL_NUMERO = ? AND MEC_KEY = ? ORDER BY EELT_CODE",
                     {i.chloe, i.ecA1}),
              (QStringList{"ECRIT|1", "ORAL|1"}));

    // Registering again changes nothing.
    const QStringList avant = tout(false);
    // Sends the code 0 for an element and then a unit that hold the code 3. The unchanged snapshot
    // shows that registering again does not overwrite an existing exemption.
    attendre("pLmdInsIec", {{"idiplnumero", i.chloe}, {"mruekey", i.mrueA}, {"mreckey", i.mrecA1}, {"msemordre", 1}, {"imrecdispense", 0},
                            {"fannkey", i.annee}, {"etat", 1}},
             "");
    attendre("pLmdInsIue", {{"idiplnumero", i.chloe}, {"mruekey", i.mrueA}, {"msemordre", 1}, {"imruedispense", 0}, {"fannkey", i.annee}, {"etat", 1}}, "");
    EXPECT_EQ(tout(false), avant);
}

TEST_P(ProceduresInscriptions, UnregisteringAUnitTakesItsElementsAndWhatTheyBrought)
{
    // The arguments name the unit alone; its elements, activities, examination elements and
    // formula have to be found by the procedure.
    attendre("pLmdInsIue", {{"idiplnumero", i.alice}, {"mruekey", i.mrueA}, {"msemordre", 1}, {"imruedispense", 0}, {"fannkey", i.annee}, {"etat", 0}}, "");
    EXPECT_EQ(compte("VREL_INSCRIPTION_UE", "IDIPL_NUMERO = ? AND MRUE_KEY = ?", {i.alice, i.mrueA}), 0);
    EXPECT_EQ(compte("VREL_INSCRIPTION_EC", "IDIPL_NUMERO = ? AND MRUE_KEY = ?", {i.alice, i.mrueA}), 0);
    // This count and the next cover all of Alice's rows, not just those of UEA. They can be 0
    // because EC-A1 was the only element with activities and examination elements registered for
    // her.
    EXPECT_EQ(compte("VREL_INSCRIPTION_AP", "IDIPL_NUMERO = ?", {i.alice}), 0);
    EXPECT_EQ(compte("VREL_INSCRIPTION_ELT", "IDIPL_NUMERO = ?", {i.alice}), 0);
    // The formula of EC-A1 went with it; that of the à-la-carte element stays, as do her other units.
    EXPECT_EQ(lignes("SELECT MREC_KEY FROM VREL_INSCRIPTION_EC_FORMULE WHERE IDIPL_NUMERO = ?", {i.alice}), QStringList{QString::number(i.mrecM1)});
    // UEB, UED and UEC remain. The kept unit and the unit taken elsewhere are in tables of their
    // own and do not count here.
    EXPECT_EQ(compte("VREL_INSCRIPTION_UE", "IDIPL_NUMERO = ?", {i.alice}), 3);
    EXPECT_EQ(compte("VREL_INSCRIPTION_EC", "IDIPL_NUMERO = ? AND MRUE_KEY = ?", {i.alice, i.mrueB}), 1);

    // Unregistering one element leaves the unit.
    attendre("pLmdInsIec", {{"idiplnumero", i.alice}, {"mruekey", i.mrueB}, {"mreckey", i.mrecB1}, {"msemordre", 1}, {"imrecdispense", 0},
                            {"fannkey", i.annee}, {"etat", 0}},
             "");
    // Removal goes from the unit down to its elements but not back up: UEB stays registered with
    // no element left in it.
    EXPECT_EQ(compte("VREL_INSCRIPTION_EC", "IDIPL_NUMERO = ? AND MRUE_KEY = ?", {i.alice, i.mrueB}), 0);
    EXPECT_EQ(compte("VREL_INSCRIPTION_UE", "IDIPL_NUMERO = ? AND MRUE_KEY = ?", {i.alice, i.mrueB}), 1);
}

TEST_P(ProceduresInscriptions, RegisteringRefusals)
{
    // A registration that would be accepted, since Bruno has UEA but not yet EC-A2. Each case
    // below spoils it in one respect, so the code that comes back belongs to that respect.
    const QVariantMap ec{{"idiplnumero", i.bruno}, {"mruekey", i.mrueA}, {"mreckey", i.mrecA2}, {"msemordre", 1}, {"imrecdispense", 1},
                         {"fannkey", i.annee}, {"etat", 1}};
    // Takes the map by value, so the base arguments stay intact from one case to the next.
    const auto avec = [&](QVariantMap m, const QString& cle, const QVariant& v) {
        m.insert(cle, v);
        return m;
    };
    struct Cas {
        const char* procedure;
        QVariantMap args;
        const char* refus;
    };
    // EC-A2 belongs to UEA, so pairing it with UEB gives ORA-20710, whereas a key of 999999
    // matches no row and gives the code of the missing unit, element or student. A missing order
    // (ORA-20702) is told apart from one that is not a number (ORA-20701). For the removal cases,
    // Bruno has neither EC-B1 nor UEB.
    const Cas cas[] = {
        {"pLmdInsIec", avec(ec, "mruekey", i.mrueB), "ORA-20710"},
        {"pLmdInsIec", avec(ec, "mreckey", 999999), "ORA-20709"},
        {"pLmdInsIec", avec(ec, "mruekey", 999999), "ORA-20708"},
        {"pLmdInsIec", avec(ec, "idiplnumero", 999999), "ORA-20704"},
        {"pLmdInsIec", avec(ec, "etat", 2), "ORA-20711"},
        {"pLmdInsIec", avec(ec, "msemordre", QVariant()), "ORA-20702"},
        {"pLmdInsIec", avec(ec, "msemordre", "premier"), "ORA-20701"},
        // Removing what does not exist.
        {"pLmdInsIec", avec(avec(ec, "etat", 0), "mreckey", i.mrecB1), "ORA-20707"},
        {"pLmdInsIue", {{"idiplnumero", i.bruno}, {"mruekey", i.mrueB}, {"msemordre", 1}, {"imruedispense", 0}, {"fannkey", i.annee}, {"etat", 0}},
         "ORA-20707"},
        {"pLmdInsIue", {{"idiplnumero", i.bruno}, {"mruekey", 999999}, {"msemordre", 1}, {"imruedispense", 0}, {"fannkey", i.annee}, {"etat", 1}},
         "ORA-20708"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.refus);
        // No accepted case is in the table, so attendre compares the full snapshot after each
        // call.
        attendre(c.procedure, c.args, c.refus);
    }
}

// Walks through the exemption procedures of the semester, the unit, the unit taken elsewhere, the
// element, the activity and the examination element, checking the code and mark each one stores.
TEST_P(ProceduresInscriptions, ExemptionsHoldTheirCodeAndAMarkWithinTheScale)
{
    // Results no jury validated yet: a validated one takes no exemption (below).
    db->exec("UPDATE VREL_INSCRIPTION_UE_X SET IMRUE_ETAT = 0");
    // Clears the validation on Alice's ordinary elements. Without this EC-A2, which was obtained
    // in session 2, would be refused as validated before its code or mark was looked at.
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_ETAT = 0 WHERE IDIPL_NUMERO = ?", {i.alice});
    const auto sem = [&](const QVariant& code, const QVariant& note, const QVariant& obtention) {
        return QVariantMap{{"idiplnumero", i.alice}, {"mrsemkey", i.mrsem1}, {"fannkey", i.annee},     {"msemordre", 1},
                           {"imrsemdispense", code}, {"imrsemsession1", note}, {"imrsemobtention", obtention}};
    };
    const auto ue = [&](qlonglong mrue, const QVariant& code, const QVariant& note) {
        return QVariantMap{{"idiplnumero", i.alice}, {"mruekey", mrue}, {"fannkey", i.annee}, {"msemordre", 1}, {"imruedispense", code},
                           {"imruesession1", note}};
    };
    // One builder serves curriculum and à-la-carte elements: the arguments have the same form, and
    // the procedure finds out which table holds the key.
    const auto ec = [&](qlonglong mrec, const QVariant& code, const QVariant& note) {
        return QVariantMap{{"idiplnumero", i.alice}, {"mreckey", mrec}, {"fannkey", i.annee}, {"msemordre", 1}, {"imrecdispense", code},
                           {"imrecsession1", note}};
    };
    // An examination element is addressed by the element's own key (meckey) and its code, not by
    // the placement key mreckey used for the element.
    const auto elt = [&](const char* code, const QVariant& dispense, const QVariant& note) {
        return QVariantMap{{"idiplnumero", i.alice}, {"meckey", i.ecA1},         {"eeltcode", code}, {"msemordre", 1},
                           {"iereldispense", dispense}, {"ierelmoyenne", note}, {"fannkey", i.annee}};
    };
    const QString semestre = QString("SELECT IMRSEM_DISPENSE, IMRSEM_SESSION1, IMRSEM_SESSION, IMRSEM_OBTENTION FROM VREL_INSCRIPTION_SEMESTRE "
                                     "WHERE IDIPL_NUMERO = %1 AND MRSEM_KEY = %2").arg(i.alice).arg(i.mrsem1);
    // This query and the next end with an open "KEY = ", and each case appends the key of the row
    // it wants to read.
    const QString unite = QString("SELECT IMRUE_DISPENSE, IMRUE_SESSION1 FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = %1 AND MRUE_KEY = ").arg(i.alice);
    const QString element = QString("SELECT IMREC_DISPENSE, IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = %1 AND MREC_KEY = ").arg(i.alice);
    struct Cas {
        QString procedure;
        QVariantMap args;
        QString refus;   // empty: accepted
        QString lecture; // the rows read back after an accepted call
        QStringList attendu;
    };
    // The cases run in order on one database, so a later one sees what an earlier one wrote: the
    // semester's code 6 and mark 12.5 are wiped by the next call. Marks are refused from both
    // sides, as 20.5 and -1 fall outside a scale of 20. The kept unit and the kept element give
    // ORA-20707 because these procedures do not reach kept registrations.
    const Cas cas[] = {
        // A decimal comma reads as a decimal; the mark shown follows session 1.
        {"pLmdUpdIsemestreDispense", sem(6, "12,5", "Jury 2024"), "", semestre, {"6|12.5|12.5|Jury 2024"}},
        {"pLmdUpdIsemestreDispense", sem(0, QVariant(), QVariant()), "", semestre, {"0|-|-|-"}},
        {"pLmdUpdIsemestreDispense", sem(4, 20.5, QVariant()), "Note hors bareme", "", {}},
        {"pLmdUpdIsemestreDispense", sem(4, -1, QVariant()), "Note hors bareme", "", {}},
        {"pLmdUpdIsemestreDispense", sem(4, "douze", QVariant()), "ORA-20701", "", {}},
        {"pLmdUpdIsemestreDispense", [&] { auto m = sem(4, 12, QVariant()); m["mrsemkey"] = i.mrsem2; m["idiplnumero"] = i.bruno; return m; }(),
         "ORA-20707", "", {}},
        // The curriculum's scale of the unit is 20.
        {"pLmdUpdIueDispense", ue(i.mrueB, 4, 15), "", unite + QString::number(i.mrueB), {"4|15"}},
        {"pLmdUpdIueDispense", ue(i.mrueB, 4, 21), "Note hors bareme", "", {}},
        {"pLmdUpdIueDispense", ue(i.mrueK, 4, 15), "ORA-20707", "", {}},
        {"pLmdUpdIuxDispense", {{"idiplnumero", i.alice}, {"mruxkey", i.aliceUeX}, {"msemordre", 1}, {"imruxdispense", 0}, {"imruxsession1", "16"},
                                {"fannkey", i.annee}},
         "", QString("SELECT IMRUE_DISPENSE, IMRUE_SESSION1 FROM VREL_INSCRIPTION_UE_X WHERE MRUX_KEY = %1").arg(i.aliceUeX), {"0|16"}},
        // A normal element, and an à-la-carte one through the same procedure.
        {"pLmdUpdIecDispense", ec(i.mrecA2, 0, QVariant()), "", element + QString::number(i.mrecA2), {"0|-"}},
        {"pLmdUpdIecDispense", ec(i.mrecM1, 12, "9.25"), "",
         QString("SELECT IMREC_DISPENSE, IMREC_SESSION1 FROM VREL_INSCRIPTION_EC_CARTE WHERE IDIPL_NUMERO = %1").arg(i.alice), {"12|9.25"}},
        {"pLmdUpdIecDispense", ec(i.mrecK1, 4, 12), "ORA-20707", "", {}},
        {"pLmdUpdIapDispense", {{"idiplnumero", i.alice}, {"mrapkey", i.mrapTd}, {"msemordre", 1}, {"imrapdispense", 0}, {"fannkey", i.annee}}, "",
         QString("SELECT IMRAP_DISPENSE FROM VREL_INSCRIPTION_AP WHERE IDIPL_NUMERO = %1 AND MRAP_KEY = %2").arg(i.alice).arg(i.mrapTd), {"0"}},
        {"pLmdUpdIapDispense", {{"idiplnumero", i.bruno}, {"mrapkey", i.mrapTd}, {"msemordre", 1}, {"imrapdispense", 5}, {"fannkey", i.annee}},
         "ORA-20707", "", {}},
        // The element's scale bounds the mark of its examination elements.
        {"pLmdUpdIeltDispense", elt("ECRIT", 4, 16), "",
         QString("SELECT EELT_CODE, IEREL_DISPENSE, IEREL_MOYENNE FROM VREL_INSCRIPTION_ELT WHERE IDIPL_NUMERO = %1 ORDER BY EELT_CODE").arg(i.alice),
         {"ECRIT|4|16", "ORAL|4|15"}},
        {"pLmdUpdIeltDispense", elt("ORAL", 4, 22), "Note hors bareme", "", {}},
        {"pLmdUpdIeltDispense", elt("TP", 4, 12), "ORA-20707", "", {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.procedure.toStdString() + " " + c.refus.toStdString());
        attendre(c.procedure, c.args, c.refus);
        // A refused case has no query to read back, since attendre has already compared all the
        // rows.
        if (!c.lecture.isEmpty())
            EXPECT_EQ(lignes(c.lecture), c.attendu);
    }
}

// A result the jury validated is changed by no exemption, whichever window sends it: refused,
// nothing written.
TEST_P(ProceduresInscriptions, AnExemptionOfAResultTheJuryValidatedIsRefused)
{
    // Describes one validated row in pieces of SQL, so that one loop can serve five tables. The
    // field lecture must list the exemption column first and the mark column second, separated by
    // a comma, because the loop cuts the mark's name out of it.
    struct Cas {
        const char* procedure;
        QVariantMap args;
        const char* table;
        QString ligne; // the row, as a condition
        const char* etat;
        const char* lecture;
    };
    // Each case asks for the code 13 with the mark 17, while the loop stores the mark 14. A write
    // that got through would show in the rows read back.
    const Cas cas[] = {
        {"pLmdUpdIsemestreDispense",
         {{"idiplnumero", i.alice}, {"mrsemkey", i.mrsem1}, {"fannkey", i.annee}, {"msemordre", 1}, {"imrsemdispense", 13}, {"imrsemsession1", 17},
          {"imrsemobtention", "VAE"}},
         "VREL_INSCRIPTION_SEMESTRE", QString("IDIPL_NUMERO = %1 AND MRSEM_KEY = %2").arg(i.alice).arg(i.mrsem1), "IMRSEM_ETAT",
         "IMRSEM_DISPENSE, IMRSEM_SESSION1"},
        {"pLmdUpdIueDispense",
         {{"idiplnumero", i.alice}, {"mruekey", i.mrueB}, {"fannkey", i.annee}, {"msemordre", 1}, {"imruedispense", 13}, {"imruesession1", 17}},
         "VREL_INSCRIPTION_UE", QString("IDIPL_NUMERO = %1 AND MRUE_KEY = %2").arg(i.alice).arg(i.mrueB), "IMRUE_ETAT", "IMRUE_DISPENSE, IMRUE_SESSION1"},
        {"pLmdUpdIuxDispense",
         {{"idiplnumero", i.alice}, {"mruxkey", i.aliceUeX}, {"msemordre", 1}, {"imruxdispense", 13}, {"imruxsession1", 17}, {"fannkey", i.annee}},
         "VREL_INSCRIPTION_UE_X", QString("MRUX_KEY = %1").arg(i.aliceUeX), "IMRUE_ETAT", "IMRUE_DISPENSE, IMRUE_SESSION1"},
        {"pLmdUpdIecDispense",
         {{"idiplnumero", i.alice}, {"mreckey", i.mrecA2}, {"fannkey", i.annee}, {"msemordre", 1}, {"imrecdispense", 13}, {"imrecsession1", 17}},
         "VREL_INSCRIPTION_EC", QString("IDIPL_NUMERO = %1 AND MREC_KEY = %2").arg(i.alice).arg(i.mrecA2), "IMREC_ETAT", "IMREC_DISPENSE, IMREC_SESSION1"},
        {"pLmdUpdIecDispense",
         {{"idiplnumero", i.alice}, {"mreckey", i.mrecM1}, {"fannkey", i.annee}, {"msemordre", 1}, {"imrecdispense", 13}, {"imrecsession1", 17}},
         "VREL_INSCRIPTION_EC_CARTE", QString("IDIPL_NUMERO = %1").arg(i.alice), "IMREC_ETAT", "IMREC_DISPENSE, IMREC_SESSION1"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.procedure) + " " + c.table);
        // The state holds the session in which the jury validated the result, 1 or 2, and the
        // refusal has to name that same session.
        for (const int etat : {1, 2}) {
            // The section after the first comma is the mark column, so "IMRUE_DISPENSE,
            // IMRUE_SESSION1" yields "IMRUE_SESSION1". The statement thus sets the state to 1 or 2
            // and the mark to 14 in a single update.
            db->exec(QString("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4").arg(c.table, c.etat, QString(c.lecture).section(',', 1).trimmed(), c.ligne), {etat, 14});
            const QString lecture = QString("SELECT %1 FROM %2 WHERE %3").arg(c.lecture, c.table, c.ligne);
            // Read after the update above and before the call, so that the comparison isolates
            // what the procedure did.
            const QStringList avant = lignes(lecture);
            const auto r = appel(c.procedure, c.args);
            EXPECT_TRUE(r.error.startsWith(QString("ORA-20744: Résultat validé par le jury en session %1").arg(etat))) << r.error.toStdString();
            EXPECT_EQ(lignes(lecture), avant);
        }
        // Taken back to 0, the exemption is written.
        db->exec(QString("UPDATE %1 SET %2 = 0 WHERE %3").arg(c.table, c.etat, c.ligne));
        // The same arguments now pass, which proves that the state alone caused the refusals.
        const auto r = appel(c.procedure, c.args);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
    }
}

// Tries scales that are too small, invalid and wide enough on the four kinds of registration, then
// reads the stored values and uses one of the new scales as a bound.
TEST_P(ProceduresInscriptions, TheStudentsOwnScaleBoundsHisMarks)
{
    // EC-A1's mark is 14: a scale of 10 would leave it outside.
    attendre("pLmdUpdIecc", propres("mreckey", i.mrecK1, "imrec", 10), "Note hors bareme");
    attendre("pLmdUpdIux", propres("mruxkey", i.aliceUeX, "imrux", 10), "Note hors bareme");
    // A scale of 0 is refused as a scale, with a text different from the one for a mark that falls
    // outside it.
    attendre("pLmdUpdIue", propres("mruekey", i.mrueB, "imrue", 0), "Bareme invalide");
    attendre("pLmdUpdIue", propres("mruekey", i.mrueB, "imrue", 10), "");
    attendre("pLmdUpdIuec", propres("mruekey", i.mrueK, "imrue", 40), "");
    attendre("pLmdUpdIux", propres("mruxkey", i.aliceUeX, "imrux", 40), "");
    attendre("pLmdUpdIecc", propres("mreckey", i.mrecK1, "imrec", 40), "");
    // UEA is an ordinary unit, and pLmdUpdIuec works on kept units alone, so it finds no row to
    // change.
    attendre("pLmdUpdIuec", propres("mruekey", i.mrueA, "imrue", 40), "ORA-20707");
    // The coefficient was sent as "1,5" and is stored as the number 1.5.
    EXPECT_EQ(lignes(QString("SELECT IMRUE_COEFFICIENT, IMRUE_NOTE_BASE, IMRUE_OBTENTION FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = %1 AND MRUE_KEY = %2")
                         .arg(i.alice)
                         .arg(i.mrueB)),
              QStringList{"1.5|10|Releve"});
    // Alice has one row in each of these three tables, so the student's key is enough to select
    // it.
    EXPECT_EQ(lignes(QString("SELECT IMRUE_NOTE_BASE FROM VREL_INSCRIPTION_UE_C WHERE IDIPL_NUMERO = %1").arg(i.alice)), QStringList{"40"});
    EXPECT_EQ(lignes(QString("SELECT IMRUE_NOTE_BASE FROM VREL_INSCRIPTION_UE_X WHERE IDIPL_NUMERO = %1").arg(i.alice)), QStringList{"40"});
    EXPECT_EQ(lignes(QString("SELECT IMREC_NOTE_BASE FROM VREL_INSCRIPTION_EC_C WHERE IDIPL_NUMERO = %1").arg(i.alice)), QStringList{"40"});
    // Her own scale of 10 on UEB now bounds an exemption's mark below the curriculum's 20.
    attendre("pLmdUpdIueDispense", {{"idiplnumero", i.alice}, {"mruekey", i.mrueB}, {"fannkey", i.annee}, {"msemordre", 1}, {"imruedispense", 4},
                                    {"imruesession1", 12}},
             "Note hors bareme");

    // The semester's own scale and justification.
    attendre("pLmdUpdIsemestre", {{"idiplnumero", i.alice}, {"mrsemkey", i.mrsem2}, {"imrsemnotebase", 100}, {"imrsemobtention", QVariant()},
                                  {"fannkey", i.annee}},
             "");
    // The justification was sent as null and is stored empty, which lignes shows as "-".
    EXPECT_EQ(lignes(QString("SELECT IMRSEM_NOTE_BASE, IMRSEM_OBTENTION FROM VREL_INSCRIPTION_SEMESTRE WHERE MRSEM_KEY = %1 AND IDIPL_NUMERO = %2")
                         .arg(i.mrsem2)
                         .arg(i.alice)),
              QStringList{"100|-"});
}

TEST_P(ProceduresInscriptions, AnElementsChangeKeepsTheStudentsFormula)
{
    // The formula travels with the coefficient and the justification in one call, yet it is stored
    // in a table of its own, so a test has to read both places.
    const auto iec = [&](qlonglong mrec, const QVariant& formule) {
        return QVariantMap{{"idiplnumero", i.alice},   {"mreckey", mrec},     {"msemordre", 1},          {"imreccoefficient", 2},
                           {"imrecnotebase", QVariant()}, {"imrecobtention", "Bis"}, {"imfoformule1", formule}, {"fannkey", i.annee}};
    };
    const QString formule = QString("SELECT IMFO_FORMULE1, IMFO_SEMESTRE FROM VREL_INSCRIPTION_EC_FORMULE WHERE IDIPL_NUMERO = %1 AND MREC_KEY = ").arg(i.alice);
    attendre("pLmdUpdIec", iec(i.mrecA2, "ECRIT"), "");
    // EC-A2 had no formula of its own: the call creates the row and gives it the parity of order
    // 1.
    EXPECT_EQ(lignes(formule + QString::number(i.mrecA2)), QStringList{"ECRIT|1"});
    attendre("pLmdUpdIec", iec(i.mrecA1, "ORAL"), "");
    // EC-A1 already had one. Getting a single line back shows that the formula was replaced and
    // that no second row was added.
    EXPECT_EQ(lignes(formule + QString::number(i.mrecA1)), QStringList{"ORAL|1"});
    // An empty formula gives the curriculum's back.
    attendre("pLmdUpdIec", iec(i.mrecM1, ""), "");
    EXPECT_TRUE(lignes(formule + QString::number(i.mrecM1)).isEmpty());
    // Dropping the formula of the à-la-carte element does not stop the rest of the same call, as
    // the new coefficient and justification are written.
    EXPECT_EQ(lignes(QString("SELECT IMREC_COEFFICIENT, IMREC_OBTENTION FROM VREL_INSCRIPTION_EC_CARTE WHERE IDIPL_NUMERO = %1").arg(i.alice)),
              QStringList{"2|Bis"});
    // A kept element is not changed through here.
    attendre("pLmdUpdIec", iec(i.mrecK1, "ORAL"), "ORA-20707");
}

TEST_P(ProceduresInscriptions, RemovalsOfKeptAndElsewhereRegistrations)
{
    const QVariantMap ux{{"idiplnumero", i.alice}, {"mruxkey", i.aliceUeX}, {"msemordre", 1}, {"fannkey", i.annee}};
    attendre("pLmdDelIux", ux, "");
    // Alice's was the only unit taken elsewhere in the fixture, so the whole table is empty now.
    EXPECT_EQ(compte("VREL_INSCRIPTION_UE_X"), 0);
    // The same arguments a second time find nothing, which is an error and not a silent success.
    attendre("pLmdDelIux", ux, "ORA-20707");

    // The kept element first, then a kept unit with its elements.
    const QVariantMap ecc{{"idiplnumero", i.alice}, {"mreckey", i.mrecK1}, {"msemordre", 1}, {"fannkey", i.annee}};
    attendre("pLmdDelIecc", ecc, "");
    EXPECT_EQ(compte("VREL_INSCRIPTION_EC_C"), 0);
    attendre("pLmdDelIecc", ecc, "ORA-20707");
    // Puts back the kept element removed just above. Without it the removal of the unit would have
    // no element to take along, and the check below would prove nothing about that.
    db->insertRow("VrelInscriptionEcConserve", {{"idiplNumero", i.alice}, {"mrecKey", i.mrecK1}, {"mrueKey", i.mrueK}, {"fannKey", i.annee},
                                                {"imrecSemestre", 1}});
    attendre("pLmdDelIuec", {{"idiplnumero", i.alice}, {"mruekey", i.mrueK}, {"msemordre", 1}, {"fannkey", i.annee}}, "");
    // Counts cannot be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(compte("VREL_INSCRIPTION_UE_C") + compte("VREL_INSCRIPTION_EC_C"), 0);
    // The ordinary registrations stay.
    EXPECT_EQ(compte("VREL_INSCRIPTION_EC", "IDIPL_NUMERO = ?", {i.alice}), 5);
}

TEST_P(ProceduresInscriptions, ForcingSessionTwoOnAnElementObtainedInSessionOne)
{
    // Marks both of Alice's semesters as obtained, so that the end of the test can tell the one
    // that must be reset from the one that must be left alone.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_ETAT = 1 WHERE IDIPL_NUMERO = ?", {i.alice});
    const auto refus = [&](qlonglong mrec) {
        return QVariantMap{{"idiplnumero", i.alice}, {"mreckey", mrec}, {"msemordre", 1}, {"fannkey", i.annee}};
    };
    attendre("pLmdUpdIecRefus", refus(i.mrecA2), "ORA-20712"); // obtained in session 2
    attendre("pLmdUpdIecRefus", refus(i.mrecK1), "ORA-20707"); // a kept element
    attendre("pLmdUpdIecRefus", refus(i.mrecA1), "");
    // The state goes back to 0 but the mark of 14 stays: the student returns to session 2 without
    // losing the session 1 result.
    EXPECT_EQ(lignes(QString("SELECT IMREC_ETAT, IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = %1 AND MREC_KEY = %2").arg(i.alice).arg(i.mrecA1)),
              QStringList{"0|14"});
    // UEA was acquired, and it cannot remain so once one of its elements is reopened, so the reset
    // climbs from the element to the unit and on to the semester.
    EXPECT_EQ(lignes(QString("SELECT IMRUE_ETAT FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = %1 AND MRUE_KEY = %2").arg(i.alice).arg(i.mrueA)),
              QStringList{"0"});
    // Semester 1 is no longer obtained; semester 2 is untouched.
    EXPECT_EQ(lignes(QString("SELECT MRSEM_KEY, IMRSEM_ETAT FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = %1 ORDER BY MRSEM_KEY").arg(i.alice)),
              (QStringList{QString("%1|0").arg(i.mrsem1), QString("%1|1").arg(i.mrsem2)}));
    // The first call took the state away, so the element no longer counts as obtained in session 1
    // and cannot be forced twice.
    attendre("pLmdUpdIecRefus", refus(i.mrecA1), "ORA-20712");
}

TEST_P(ProceduresInscriptions, AnALaCarteElementTakesThePlaceOfAnElementAndGivesItBack)
{
    // Puts EC-M1, which Alice follows à la carte, in the place of EC-A2 in UEA. The variants below
    // copy these arguments and change one key each.
    const QVariantMap remplace{{"idiplnumero", i.alice}, {"mruekey", i.mrueA}, {"mreckey", i.mrecA2}, {"msemordre", 1},
                               {"mreckeynew", i.mrecM1}, {"fannkey", i.annee}};
    auto autre = remplace;
    autre["mruekey"] = i.mrueB;
    // EC-A2 is not an element of UEB, so the unit and the element do not match.
    attendre("pLmdInsIecRemplace", autre, "ORA-20710");
    autre = remplace;
    autre["mreckeynew"] = i.mrecC1;
    // Alice is registered to EC-C1, but as a curriculum element. The replacement has to be one she
    // takes à la carte.
    attendre("pLmdInsIecRemplace", autre, "ORA-20713");
    attendre("pLmdInsIecRemplace", remplace, "");
    // The curriculum element went; the à-la-carte one is listed in the unit through the replacement.
    EXPECT_EQ(compte("VREL_INSCRIPTION_EC", "IDIPL_NUMERO = ? AND MREC_KEY = ?", {i.alice, i.mrecA2}), 0);
    // The view lists the incoming element and the replacement row names the outgoing one, so the
    // expected line reads EC-M1, EC-A2, parity 1.
    EXPECT_EQ(lignes("SELECT v.MREC_KEY, r.MREC_KEY, r.IMREC_SEMESTRE FROM V_VREL_INSCRITS_EC_REMPLACE_N v "
                     "JOIN VREL_INSCRIPTION_EC_REMPLACE r ON r.IREM_KEY = v.IREM_KEY WHERE v.IDIPL_NUMERO = ?",
                     {i.alice}),
              QStringList{QString("%1|%2|1").arg(i.mrecM1).arg(i.mrecA2)});
    autre = remplace;
    autre["mreckey"] = i.mrecA1;
    // EC-M1 already stands in for EC-A2 and cannot take the place of EC-A1 as well.
    attendre("pLmdInsIecRemplace", autre, "ORA-20714");

    // Removing the à-la-carte element registers the curriculum's again.
    const QVariantMap carte{{"idiplnumero", i.alice}, {"mreckey", i.mrecM1}, {"msemordre", 1}, {"imrecdispense", 0}, {"fannkey", i.annee}};
    attendre("pLmdDelIecCarte", carte, "");
    // One removal has to clear the à-la-carte row and the replacement that points to it; the sum
    // is 0 only if both are gone.
    EXPECT_EQ(compte("VREL_INSCRIPTION_EC_CARTE") + compte("VREL_INSCRIPTION_EC_REMPLACE"), 0);
    EXPECT_EQ(compte("VREL_INSCRIPTION_EC_FORMULE", "MREC_KEY = ?", {i.mrecM1}), 0);
    // The element comes back in its unit with the code 0 that was sent, not with the code 4 it had
    // before it was replaced.
    EXPECT_EQ(lignes(QString("SELECT MRUE_KEY, IMREC_SEMESTRE, IMREC_DISPENSE FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = %1 AND MREC_KEY = %2")
                         .arg(i.alice)
                         .arg(i.mrecA2)),
              QStringList{QString("%1|1|0").arg(i.mrueA)});
    attendre("pLmdDelIecCarte", carte, "ORA-20707");
}

TEST_P(ProceduresInscriptions, ExaminationElementsOfARegisteredElement)
{
    // Names the element twice, by its own key and by its placement, and the procedure checks that
    // the two agree.
    const auto elt = [&](qlonglong mec, const char* code, qlonglong mrec) {
        return QVariantMap{{"idiplnumero", i.alice}, {"meckey", mec}, {"eeltcode", code}, {"msemordre", 1}, {"mreckey", mrec}, {"fannkey", i.annee}};
    };
    // Whether the element has such an examination element is checked first here: EC-B1 has ECRIT
    // but no ORAL, so the code is ORA-20716. The next call pairs EC-A1 with the placement of EC-B1
    // and gets ORA-20715.
    attendre("pLmdInsIelt", elt(i.ecB1, "ORAL", i.mrecB1), "ORA-20716");
    attendre("pLmdInsIelt", elt(i.ecA1, "ECRIT", i.mrecB1), "ORA-20715");
    attendre("pLmdInsIelt", elt(i.ecC1, "ECRIT", i.mrecC1), "ORA-20716");
    // The arguments are right for Alice, but Chloe is not registered to EC-A1, and an examination
    // element needs its element first.
    attendre("pLmdInsIelt", [&] { auto m = elt(i.ecA1, "ECRIT", i.mrecA1); m["idiplnumero"] = i.chloe; return m; }(), "ORA-20707");
    // Alice already has ECRIT for EC-A1, and a duplicate is refused, unlike a repeated element
    // registration, which passes and changes nothing.
    attendre("pLmdInsIelt", elt(i.ecA1, "ECRIT", i.mrecA1), "ORA-20717");
    attendre("pLmdInsIelt", elt(i.ecB1, "ECRIT", i.mrecB1), "");
    // An à-la-carte element has its examination elements too.
    attendre("pLmdInsIelt", elt(i.ecM1, "ECRIT", i.mrecM1), "");
    // EC-A1 is left out because its rows come from the fixture. The two that remain were added by
    // the calls above, with parity 1 and no exemption.
    EXPECT_EQ(lignes(QString("SELECT MEC_KEY, IEREL_SEMESTRE, IEREL_DISPENSE FROM VREL_INSCRIPTION_ELT WHERE IDIPL_NUMERO = %1 AND MEC_KEY <> %2 ORDER BY MEC_KEY")
                         .arg(i.alice)
                         .arg(i.ecA1)),
              (QStringList{QString("%1|1|0").arg(i.ecB1), QString("%1|1|0").arg(i.ecM1)}));

    const QVariantMap del{{"idiplnumero", i.alice}, {"meckey", i.ecA1}, {"eeltcode", "ORAL"}, {"msemordre", 1}, {"fannkey", i.annee}};
    attendre("pLmdDelIelt", del, "");
    // Only ORAL goes; ECRIT of the same element stays.
    EXPECT_EQ(lignes(QString("SELECT EELT_CODE FROM VREL_INSCRIPTION_ELT WHERE IDIPL_NUMERO = %1 AND MEC_KEY = %2").arg(i.alice).arg(i.ecA1)),
              QStringList{"ECRIT"});
    attendre("pLmdDelIelt", del, "ORA-20707");
}

TEST_P(ProceduresInscriptions, AUnitTakenElsewhereIsRegisteredOnce)
{
    // Builds the arguments with a mark and a scale that vary, so the same call can be refused for
    // its mark or accepted.
    const auto ux = [&](qlonglong idipl, const QVariant& note, const QVariant& base) {
        return QVariantMap{{"idiplnumero", idipl},   {"muxkey", i.muxStage},  {"msemkey", i.semestre1}, {"msemordre", 1},
                           {"imruxsession1", note}, {"imruxnotebase", base}, {"imruxcoefficient", "1"}, {"fannkey", i.annee}};
    };
    // The mark 25 lies above the scale of 20 sent in the same call.
    attendre("pLmdInsIux", ux(i.bruno, 25, 20), "Note hors bareme");
    // Alice already has this catalogue unit, whereas for the call after it the key 999999 names no
    // catalogue unit at all.
    attendre("pLmdInsIux", ux(i.alice, 12, 20), "ORA-20719");
    attendre("pLmdInsIux", [&] { auto m = ux(i.bruno, 12, 20); m["muxkey"] = 999999; return m; }(), "ORA-20718");
    // Calls appel directly because the result is needed: its output mruxkey is the key of the new
    // row, which is read back below.
    const auto r = appel("pLmdInsIux", ux(i.bruno, "12,5", 20));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The 5 points are not among the arguments; they are the credits of the catalogue unit. Parity
    // 1 goes with order 1, and the exemption starts at 0.
    EXPECT_EQ(lignes("SELECT IDIPL_NUMERO, MUX_KEY, MSEM_KEY, IMRUE_SEMESTRE, IMRUE_SESSION1, IMRUE_NOTE_BASE, IMRUE_COEFFICIENT, IMRUE_POINTS, "
                     "IMRUE_DISPENSE, IMRUE_PARCOURS FROM VREL_INSCRIPTION_UE_X WHERE MRUX_KEY = ?",
                     {r.outputs.value("mruxkey")}),
              QStringList{QString("%1|%2|%3|1|12.5|20|1|5|0|#").arg(i.bruno).arg(i.muxStage).arg(i.semestre1)});
}

TEST_P(ProceduresInscriptions, AnEarlierElementIsCarriedOverOnce)
{
    // The student and element keys name the earlier registration, while the arguments ending in
    // "to" name where it goes: the registration, the track and the semester order.
    const auto bascule = [&](qlonglong idipl, qlonglong mrec, qlonglong vers) {
        return QVariantMap{{"idiplnumero", idipl}, {"mreckey", mrec}, {"imrecsemestre", 1},   {"idiplnumeroto", vers},
                           {"fspnkeyto", i.fspnKey}, {"msemordreto", 1},  {"fannkey", i.annee}};
    };
    // The view shows whether the element was already carried over: empty before the transfer and
    // "+" after it.
    const QString temoin = QString("SELECT IMREC_TEMOIN FROM V_VREL_INSCRIPTION_EC_QUATER WHERE IDIPL_NUMERO = %1 AND MREC_KEY = %2").arg(i.alice2024).arg(i.mrec2024);
    EXPECT_EQ(lignes(temoin), QStringList{"-"});
    // The target must belong to the same student. Alice's element of 2024 cannot go to Bruno's
    // registration.
    attendre("pLmdInsIecPatrimoine", bascule(i.alice2024, i.mrec2024, i.bruno), "ORA-20721");
    attendre("pLmdInsIecPatrimoine", bascule(i.alice, i.mrecA2, i.alice), "ORA-20720");   // this year's, code 4
    attendre("pLmdInsIecPatrimoine", bascule(i.alice, i.mrecD1, i.alice), "ORA-20720");   // code 10, but this year's
    attendre("pLmdInsIecPatrimoine", bascule(i.alice2024, i.mrec2024, 999999), "ORA-20704");
    // COALESCE reads a version that was never set as 0, so the test does not depend on whether new
    // rows start at null or 0.
    const QString versions = QString("SELECT MRSEM_KEY, COALESCE(IMRSEM_VERSION, 0) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = %1 ORDER BY 1").arg(i.alice);
    EXPECT_EQ(lignes(versions), (QStringList{QString("%1|0").arg(i.mrsem1), QString("%1|0").arg(i.mrsem2)}));
    attendre("pLmdInsIecPatrimoine", bascule(i.alice2024, i.mrec2024, i.alice), "");
    EXPECT_EQ(lignes(temoin), QStringList{"+"});
    // Her semester of the parity it lands in moves on: a jury grid loaded before saves her no more.
    EXPECT_EQ(lignes(versions), (QStringList{QString("%1|1").arg(i.mrsem1), QString("%1|0").arg(i.mrsem2)}));
    // The first column is the year the element comes from, 2024, and the last the year it goes to,
    // 2025. They must not be swapped.
    EXPECT_EQ(lignes("SELECT FANN_KEY, IDIPL_NUMERO_TO, FSPN_KEY_TO, MSEM_ORDRE_TO, FANN_KEY_TO FROM VREL_INSCRIPTION_EC_PATRIMOINE"),
              QStringList{QString("2024|%1|%2|1|2025").arg(i.alice).arg(i.fspnKey)});
    attendre("pLmdInsIecPatrimoine", bascule(i.alice2024, i.mrec2024, i.alice), "Cet E.C. est DEJA TRAITE !");
}

// The arguments of a registration by baskets, under the audit arguments of user 7.
QVariantMap paniers(const testing_support::Inscriptions& i, const QString& ues, const QString& ecs, const QString& etudiants)
{
    // Each chain is a flat run of fields separated by $ and closed by $$. A unit takes two fields
    // (unit, order), an element three (unit, element, order) and a student one. With made-up keys,
    // "10$21$1$12$31$2$$" holds two elements, 21 in unit 10 for semester 1 and 31 in unit 12 for
    // semester 2. An empty basket is a single "$".
    return {{"mruechaine", ues}, {"mrecchaine", ecs}, {"idiplchaine", etudiants}, {"dmouqui", 7}, {"dmouapp", "ORV"}, {"fannkey", i.annee}};
}
// Turns keys into text because the form of QString::arg that fills several places at once takes
// strings and not numbers.
QString n(qlonglong v) { return QString::number(v); }

TEST_P(ProceduresInscriptions, BasketsRegisterEachStudentInTheParityOfEachItem)
{
    // Bruno has UEA: EC-A2 joins it; EC-C1 (semester 2) comes à la carte in its unit, with parity 0.
    const auto r = appel("pLmdInsIueCarte", paniers(i, "$", QStringLiteral("%1$%2$1$%3$%4$2$$").arg(n(i.mrueA), n(i.mrecA2), n(i.mrueC), n(i.mrecC1)),
                                                    QStringLiteral("%1$$").arg(i.bruno)));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Bruno already follows UEA, so EC-A2 goes into the table of ordinary elements, with parity 1
    // from the order 1 in its basket.
    EXPECT_EQ(compte("VREL_INSCRIPTION_EC", "IDIPL_NUMERO = ? AND MREC_KEY = ? AND MRUE_KEY = ? AND IMREC_SEMESTRE = 1",
                     {i.bruno, i.mrecA2, i.mrueA}),
              1);
    EXPECT_EQ(compte("VREL_INSCRIPTION_EC_CARTE", "IDIPL_NUMERO = ? AND MREC_KEY = ? AND MRUE_KEY = ? AND IMREC_SEMESTRE = 0",
                     {i.bruno, i.mrecC1, i.mrueC}),
              1);
    EXPECT_EQ(compte("VREL_INSCRIPTION_UE", "IDIPL_NUMERO = ? AND MRUE_KEY = ?", {i.bruno, i.mrueC}), 0)
        << "an element à la carte brings no unit";
    // The audit table gets one row per item added, two here, under the user 7 and the application
    // sent with the arguments.
    EXPECT_EQ(compte("VREL_DROIT_MOUCHARD", "DLOG_KEY = 7 AND DMOU_APPLICATION = 'ORV' AND DMOU_OPERATION = 'AJOUTER'"), 2);
    // The registered students' view tells one from the other.
    EXPECT_EQ(compte("V_VREL_INSCRITS_EC", "IDIPL_NUMERO = ? AND MEC_KEY = ? AND IMREC_CARTE = 'O' AND MRAP_SEMESTRE = 0 AND ETUD_LIBELLE = 'BERNARD Bruno'",
                     {i.bruno, i.ecC1}),
              1);
    // The same view marks EC-A2 with 'N', so the two elements of one basket call can be told apart
    // by that column.
    EXPECT_EQ(compte("V_VREL_INSCRITS_EC", "IDIPL_NUMERO = ? AND MEC_KEY = ? AND IMREC_CARTE = 'N' AND IDIPL_LIBELLE = 'L LINF 1'", {i.bruno, i.ecA2}), 1);
    EXPECT_EQ(compte("V_VREL_MAQUETTE_ETUDIANT", "IDIPL_NUMERO = ? AND MEC_KEY = ? AND MRAP_SEMESTRE = 0", {i.alice, i.ecC1}), 1);
}

TEST_P(ProceduresInscriptions, ChainsThatDoNotReadAndUnknownStudentsAreRefusedWithNothingWritten)
{
    // One well-formed unit basket, the key of UEB followed by order 1, shared by the cases whose
    // fault lies in the list of students.
    const QString ue = QStringLiteral("%1$1$$").arg(i.mrueB);
    // The codes separate three faults: a chain that does not read (ORA-20782), an empty list of
    // students or of items (ORA-20783), and chains that read well but hold a bad order or an
    // unknown student (ORA-20703, ORA-20704). "Not closed" ends with one $ instead of two. In the
    // last case the unknown student follows a known one, so the list has to be refused as a whole.
    const struct {
        const char* cas;
        QVariantMap args;
        const char* refus;
    } cas[] = {
        {"one field short", paniers(i, QStringLiteral("%1$$").arg(i.mrueB), "$", "1$$"), "ORA-20782"},
        {"not a number", paniers(i, ue, "$", "abc$$"), "ORA-20782"},
        {"not closed", paniers(i, ue, "$", QStringLiteral("%1$").arg(i.alice)), "ORA-20782"},
        {"nobody", paniers(i, ue, "$", "$"), "ORA-20783"},
        {"nothing to register to", paniers(i, "$", "$", QStringLiteral("%1$$").arg(i.alice)), "ORA-20783"},
        {"semester 0", paniers(i, QStringLiteral("%1$0$$").arg(i.mrueB), "$", QStringLiteral("%1$$").arg(i.alice)), "ORA-20703"},
        {"unknown student after a known one", paniers(i, ue, "$", QStringLiteral("%1$999999$$").arg(i.chloe)), "ORA-20704"},
    };
    const int avant = compte("VREL_INSCRIPTION_UE");
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        const auto r = appel("pLmdInsIueCarte", c.args);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith(c.refus)) << r.error.toStdString();
    }
    EXPECT_EQ(compte("VREL_INSCRIPTION_UE"), avant);
    // The audit rows belong to the same all-or-nothing rule: a refused call leaves no trace under
    // user 7.
    EXPECT_EQ(compte("VREL_DROIT_MOUCHARD", "DLOG_KEY = 7"), 0);
}

TEST_P(ProceduresInscriptions, OneElementALaCarteFindsItsUnitOfTheParityAndComesOnce)
{
    // The unit key 0 leaves the choice to the procedure, which has to find the unit that holds the
    // element in the parity of the order sent.
    const QVariantMap args{{"idiplnumero", i.chloe}, {"mruekey", 0},     {"mreckey", i.mrecM1}, {"msemordre", 1},
                           {"imrecdispense", 0},     {"fannkey", i.annee}, {"etat", 1}};
    ASSERT_TRUE(appel("pLmdInsIecCarte", args).ok);
    // The row names the master's unit although the call sent 0 for it.
    EXPECT_EQ(compte("VREL_INSCRIPTION_EC_CARTE", "IDIPL_NUMERO = ? AND MREC_KEY = ? AND MRUE_KEY = ?", {i.chloe, i.mrecM1, i.mrueM}), 1);
    EXPECT_EQ(compte("VREL_INSCRIPTION_ELT", "IDIPL_NUMERO = ? AND MEC_KEY = ?", {i.chloe, i.ecM1}), 1) << "its examination element";
    // A repeated à-la-carte registration is an error, unlike a repeated pLmdInsIec, which is
    // accepted without effect.
    EXPECT_TRUE(appel("pLmdInsIecCarte", args).error.startsWith("ORA-20780"));
    // Alice already follows EC-A1 in her curriculum, and the same element cannot be taken à la
    // carte as well. The insert replaces the two keys copied from args.
    QVariantMap dejaSuivi = args;
    dejaSuivi.insert({{"idiplnumero", i.alice}, {"mreckey", i.mrecA1}});
    EXPECT_TRUE(appel("pLmdInsIecCarte", dejaSuivi).error.startsWith("ORA-20781"));
    // Bruno does not have EC-M1 yet, so the even parity asked for by order 0 is what makes this
    // call fail.
    QVariantMap pair = args;
    pair.insert({{"idiplnumero", i.bruno}, {"msemordre", 0}});
    EXPECT_TRUE(appel("pLmdInsIecCarte", pair).error.startsWith("ORA-20708")) << "the master's unit has no even placement";

    QVariantMap retrait = args;
    retrait.insert("etat", 0);
    ASSERT_TRUE(appel("pLmdInsIecCarte", retrait).ok);
    EXPECT_EQ(compte("VREL_INSCRIPTION_EC_CARTE", "IDIPL_NUMERO = ?", {i.chloe}), 0);
    // The examination element came with the registration and has to leave with it.
    EXPECT_EQ(compte("VREL_INSCRIPTION_ELT", "IDIPL_NUMERO = ?", {i.chloe}), 0);
}

// Every listed save of a student's registrations: two users load his rows, both save; the second
// is refused naming the student and what the first stored stays; without what it loaded, a save
// is refused too.
TEST_P(ProceduresInscriptions, EachListedRegistrationSaveRefusesTheSecondOfTwoThatLoadedIt)
{
    // The arguments common to nearly all the saves; each case adds its own keys with avec, and the
    // case of pLmdInsIux replaces the student by Bruno.
    const QVariantMap alice1{{"idiplnumero", i.alice}, {"msemordre", 1}, {"fannkey", i.annee}};
    const auto avec = [](QVariantMap m, const QVariantMap& plus) {
        m.insert(plus);
        return m;
    };
    // Holds two calls of one procedure, as two users would send them after loading the same rows.
    // The first has to be acceptable on the prepared fixture; the second is never expected to
    // reach its own rules.
    struct Cas {
        QVariantMap premier, second;
        const char* preparation = nullptr; // SQL run on the fixture first
    };
    // Where the procedure can do both, the first call usually removes and the second registers
    // again; for the updates the two send different values, so an overwrite would show. Several
    // removals send the same call twice: the second must be refused for its versions and not
    // because the row is gone. The keys in this table are taken from i now, but SetUp reloads the
    // database for each procedure, so the fixture has to give the same keys on each load.
    const std::map<QString, Cas> cas{
        {"pLmdInsIsemestre", {avec(alice1, {{"mrsemkey", i.mrsem1}, {"etat", 1}}), avec(alice1, {{"mrsemkey", i.mrsem1}, {"etat", 0}})}},
        {"pLmdInsIecSpecial",
         {avec(alice1, {{"mrsemkey", i.mrsem1}, {"mruekey", i.mrueA}, {"mreckey", i.mrecA1}, {"imrecdispense", 0}, {"etat", 0}}),
          avec(alice1, {{"mrsemkey", i.mrsem1}, {"mruekey", i.mrueA}, {"mreckey", i.mrecA1}, {"imrecdispense", 0}, {"etat", 1}}),
          // Taken off by a grid, the element is one the jury has not validated.
          "UPDATE VREL_INSCRIPTION_EC SET IMREC_ETAT = 0"}},
        {"pLmdInsIue", {avec(alice1, {{"mruekey", i.mrueB}, {"imruedispense", 0}, {"etat", 0}}), avec(alice1, {{"mruekey", i.mrueB}, {"imruedispense", 0}, {"etat", 1}})}},
        {"pLmdInsIec",
         {avec(alice1, {{"mruekey", i.mrueA}, {"mreckey", i.mrecA1}, {"imrecdispense", 0}, {"etat", 0}}),
          avec(alice1, {{"mruekey", i.mrueA}, {"mreckey", i.mrecA1}, {"imrecdispense", 0}, {"etat", 1}})}},
        {"pLmdInsIecCarte",
         {avec(alice1, {{"mruekey", 0}, {"mreckey", i.mrecM1}, {"imrecdispense", 0}, {"etat", 0}}),
          avec(alice1, {{"mruekey", 0}, {"mreckey", i.mrecM1}, {"imrecdispense", 0}, {"etat", 1}})}},
        {"pLmdInsIecRemplace",
         {avec(alice1, {{"mruekey", i.mrueA}, {"mreckey", i.mrecA2}, {"mreckeynew", i.mrecM1}}),
          avec(alice1, {{"mruekey", i.mrueA}, {"mreckey", i.mrecA2}, {"mreckeynew", i.mrecM1}})}},
        {"pLmdDelIecCarte", {avec(alice1, {{"mreckey", i.mrecM1}, {"imrecdispense", 0}}), avec(alice1, {{"mreckey", i.mrecM1}, {"imrecdispense", 0}})}},
        {"pLmdUpdIecRefus", {avec(alice1, {{"mreckey", i.mrecA1}}), avec(alice1, {{"mreckey", i.mrecA1}}), "UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_ETAT = 1"}},
        {"pLmdInsIux",
         {avec(alice1, {{"idiplnumero", i.bruno}, {"muxkey", i.muxStage}, {"msemkey", i.semestre1}, {"imruxsession1", 12}, {"imruxnotebase", 20}, {"imruxcoefficient", 1}}),
          avec(alice1, {{"idiplnumero", i.bruno}, {"muxkey", i.muxStage}, {"msemkey", i.semestre1}, {"imruxsession1", 15}, {"imruxnotebase", 20}, {"imruxcoefficient", 1}})}},
        {"pLmdDelIux", {avec(alice1, {{"mruxkey", i.aliceUeX}}), avec(alice1, {{"mruxkey", i.aliceUeX}})}},
        {"pLmdDelIuec", {avec(alice1, {{"mruekey", i.mrueK}}), avec(alice1, {{"mruekey", i.mrueK}})}},
        {"pLmdDelIecc", {avec(alice1, {{"mreckey", i.mrecK1}}), avec(alice1, {{"mreckey", i.mrecK1}})}},
        {"pLmdInsIelt",
         {avec(alice1, {{"meckey", i.ecB1}, {"eeltcode", "ECRIT"}, {"mreckey", i.mrecB1}}), avec(alice1, {{"meckey", i.ecB1}, {"eeltcode", "ECRIT"}, {"mreckey", i.mrecB1}})}},
        {"pLmdDelIelt", {avec(alice1, {{"meckey", i.ecA1}, {"eeltcode", "ORAL"}}), avec(alice1, {{"meckey", i.ecA1}, {"eeltcode", "ORAL"}})}},
        {"pLmdUpdIsemestre",
         {{{"idiplnumero", i.alice}, {"mrsemkey", i.mrsem2}, {"imrsemnotebase", 100}, {"imrsemobtention", "A"}, {"fannkey", i.annee}},
          {{"idiplnumero", i.alice}, {"mrsemkey", i.mrsem2}, {"imrsemnotebase", 40}, {"imrsemobtention", "B"}, {"fannkey", i.annee}}}},
        {"pLmdUpdIue", {propres("mruekey", i.mrueB, "imrue", 10), propres("mruekey", i.mrueB, "imrue", 40)}},
        {"pLmdUpdIuec", {propres("mruekey", i.mrueK, "imrue", 40), propres("mruekey", i.mrueK, "imrue", 100)}},
        {"pLmdUpdIux", {propres("mruxkey", i.aliceUeX, "imrux", 40), propres("mruxkey", i.aliceUeX, "imrux", 100)}},
        {"pLmdUpdIecc", {propres("mreckey", i.mrecK1, "imrec", 40), propres("mreckey", i.mrecK1, "imrec", 100)}},
        {"pLmdUpdIec",
         {avec(alice1, {{"mreckey", i.mrecA2}, {"imreccoefficient", 2}, {"imrecnotebase", QVariant()}, {"imrecobtention", "Bis"}, {"imfoformule1", "ECRIT"}}),
          avec(alice1, {{"mreckey", i.mrecA2}, {"imreccoefficient", 3}, {"imrecnotebase", QVariant()}, {"imrecobtention", "Ter"}, {"imfoformule1", "ORAL"}})}},
    };
    // Counts the procedures actually walked, so that the test cannot pass by skipping some of
    // them.
    int vus = 0;
    for (const auto& liste : orvanel::sauvegardesPartagees()) {
        const QString procedure = QLatin1String(liste.procedure);
        // The shared list also names saves outside the registrations, which this test leaves
        // aside.
        if (!testing_support::sauvegardesDesInscriptions().contains(procedure))
            continue;
        SCOPED_TRACE(liste.procedure);
        // Guards the at() below and makes a newly listed save fail here until a case is written
        // for it.
        ASSERT_TRUE(cas.count(procedure)) << "a listed registration save the walk does not know";
        const Cas& c = cas.at(procedure);
        // Each procedure needs an untouched fixture. The runner goes before the database it works
        // on, and SetUp then builds both again.
        runner.reset();
        db.reset();
        SetUp();
        if (c.preparation)
            db->exec(QLatin1String(c.preparation));
        const qlonglong etudiant = c.premier.value("idiplnumero").toLongLong();
        // The refusal shows the student's own number, such as 1234 for Alice, and not the
        // registration key passed as idiplnumero.
        const qlonglong numero = etudiant == i.bruno ? i.etudBruno : i.etudAlice;
        // Both users load the student's rows: the same versions.
        const QString chargee = testing_support::avecVersions(*db, procedure, c.premier).value("versionchaine").toString();
        // Calls the runner directly with the versions loaded above. Going through appel would read
        // them again and hide the conflict that the second call has to meet.
        const auto premier = runner->call(procedure, avec(c.premier, {{"versionchaine", chargee}}));
        ASSERT_TRUE(premier.ok) << premier.error.toStdString();
        // Taken after the first save, so the later comparison proves that the refused second save
        // neither overwrote values nor moved versions.
        const QStringList stocke = tout();
        const auto second = runner->call(procedure, avec(c.second, {{"versionchaine", chargee}}));
        // Checks the code and the student's number in brackets, "(1234)" for Alice or "(2345)" for
        // Bruno, so that the user can tell whose rows have changed.
        EXPECT_TRUE(second.error.startsWith("ORA-20942") && second.error.contains(QStringLiteral("(%1)").arg(numero))) << second.error.toStdString();
        EXPECT_EQ(tout(), stocke) << "what the first stored stays";
        // The first saves on from the versions it was given back.
        if (etudiant == i.alice) {
            // The first save returns the new versions in its output, and a user can go on with
            // them without loading again. The follow-up call is written for Alice's semester 1, so
            // it is left out when the case is about Bruno.
            const auto suite = runner->call("pLmdUpdIsemestre", {{"idiplnumero", i.alice}, {"mrsemkey", i.mrsem1}, {"imrsemnotebase", 20},
                                                                 {"imrsemobtention", QVariant()}, {"fannkey", i.annee},
                                                                 {"versionchaine", premier.outputs.value("versionchaine")}});
            EXPECT_TRUE(suite.ok) << suite.error.toStdString();
        }
        // Without what it loaded, the save is refused.
        EXPECT_TRUE(runner->call(procedure, c.second).error.startsWith("ORA-20944"));
        ++vus;
    }
    // Equality also catches a registration save that is missing from the shared list, which the
    // loop alone would pass over in silence.
    EXPECT_EQ(vus, testing_support::sauvegardesDesInscriptions().size());
}

// Runs the whole suite once for each backend and names each run after it. GoogleTest accepts only
// letters, digits and underscores in that suffix.
INSTANTIATE_TEST_SUITE_P(Bases, ProceduresInscriptions, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
