#include "KVADataBusOC.h"
#include "TestBackends.h"
#include "TestModel.h"
#include "foundation/PlatformLog.h"
#include "foundation/Value.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using orm::Qualifier;
using orm::SortOrdering;

namespace {

class DataBusTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), testing_support::testModel());
        testing_support::loadFixture(*db);
        bus.initDataBusWithModel(db.get(), &testing_support::testProcedures());
        bus.setHooks({[this] { events << "wait"; }, [this] { events << "arrow"; },
                      [this](const QString& t) { titles << t; }, [] { return QStringLiteral("ORVANEL"); }});
    }

    int count(const QString& entity) { return int(bus.fetchArray(entity, nullptr, {}).size()); }

    ui::ScriptedAlerts alerts{[](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }};
    std::unique_ptr<database::Database> db;
    KVADataBusOC bus;
    QStringList events;
    QStringList titles;
};

TEST_P(DataBusTest, ProcedureOutputsAndTheSharedResultDictionary)
{
    ASSERT_TRUE(bus.executerProcedure("pInsSpecialite", {{"dipcode", "M1"}, {"spelibelle", "Algèbre"}, {"speniveau", 2},
                                                         {"specoef", "1,25"}}));
    const qlonglong key = bus.myExecutedProcResult().value("spekey").toLongLong();
    EXPECT_GT(key, 5) << "a generated key past the fixture's";
    const auto rec = bus.fetchObject("Specialite", "speKey = %@", {key});
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->valueForKey("speLibelle").toString(), "Algèbre");
    EXPECT_DOUBLE_EQ(rec->valueForKey("speCoef").toDouble(), 1.25) << "a decimal comma reads as a decimal";

    // A key of an earlier call stays, unless the called procedure returns one of that name.
    ASSERT_TRUE(bus.executerProcedure("pUpdSpecialite", {{"spekey", key}, {"spelibelle", "Analyse"}}));
    EXPECT_EQ(bus.myExecutedProcResult().value("spekey").toLongLong(), key);
    alerts.expect("ERREUR...");
    EXPECT_FALSE(bus.executerProcedure("pInsSpecialite", {{"dipcode", "ZZ"}}));
    EXPECT_FALSE(bus.myExecutedProcResult().contains("spekey")) << "the failed call's own output must not look returned";
    EXPECT_EQ(bus.myExecutedProcResult().value("Erreur").toString(), "ORA-02291");
}

TEST_P(DataBusTest, AProcedureThatFailsHalfWayLeavesNothingWritten)
{
    const int before = count("Specialite");
    alerts.expect("ERREUR...");
    EXPECT_FALSE(bus.executerProcedure("pInsDeuxSpecialites", {{"dipcode", "L1"}, {"echec", "parent"}}));
    EXPECT_EQ(count("Specialite"), before);
    EXPECT_EQ(bus.myError(), 0);
    EXPECT_FALSE(db->inTransaction());

    ASSERT_TRUE(bus.executerProcedure("pInsDeuxSpecialites", {{"dipcode", "L1"}}));
    EXPECT_EQ(count("Specialite"), before + 2);
    EXPECT_LT(bus.myExecutedProcResult().value("premier").toLongLong(), bus.myExecutedProcResult().value("second").toLongLong());
}

TEST_P(DataBusTest, CallsOfOneActionWriteAllOrNothing)
{
    const int before = count("Specialite");
    // The second call fails: the first one's row goes with it.
    alerts.expect("ERREUR...");
    EXPECT_FALSE(bus.executerProcedures({{"pInsSpecialite", {{"dipcode", "M1"}, {"spelibelle", "Premier"}}},
                                         {"pInsSpecialite", {{"dipcode", "ZZ"}, {"spelibelle", "Second"}}}}));
    EXPECT_EQ(count("Specialite"), before);
    EXPECT_FALSE(db->inTransaction());

    ASSERT_TRUE(bus.executerProcedures({{"pInsSpecialite", {{"dipcode", "M1"}, {"spelibelle", "Premier"}}},
                                        {"pInsSpecialite", {{"dipcode", "L1"}, {"spelibelle", "Second"}}}}));
    EXPECT_EQ(count("Specialite"), before + 2);
    EXPECT_FALSE(db->inTransaction());
    // A call alone still commits its own.
    ASSERT_TRUE(bus.executerProcedure("pInsSpecialite", {{"dipcode", "L1"}, {"spelibelle", "Seul"}}));
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count("Specialite"), before + 3);
}

// Another user's connection (PostgreSQL): what it writes while an alert is up must not wait on ours.
class AutreUtilisateur {
public:
    explicit AutreUtilisateur(const database::ConnectionSettings& s)
    {
        QSqlDatabase c = testing_support::sideConnection(nom, s);
        if (c.isOpen())
            QSqlQuery(c).exec("SET lock_timeout = '2s'"); // a wait on our locks fails instead of hanging
    }
    ~AutreUtilisateur() { QSqlDatabase::removeDatabase(nom); }
    bool ecrire(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(nom, false));
        const bool ok = q.exec(sql);
        erreur = q.lastError().text();
        return ok;
    }

    QString erreur;

private:
    const QString nom = "autre-utilisateur";
};

TEST_P(DataBusTest, TheAlertOfAFailedBulkActionComesAfterItsRollback)
{
    const bool pg = db->dialect() == orm::SqlDialect::PostgreSQL;
    const int before = count("Specialite");
    std::unique_ptr<AutreUtilisateur> autre;
    if (pg)
        autre = std::make_unique<AutreUtilisateur>(db->settings());
    bool ouverte = true;
    int pendant = -1;
    bool autreAEcrit = false;
    alerts.expect("ERREUR...").whileShown([&] {
        ouverte = testing_support::transactionOpen();
        if (autre) // the very row the first call had changed
            autreAEcrit = autre->ecrire("UPDATE " + db->tableFor("Specialite") + " SET SPE_LIBELLE = 'Autre' WHERE SPE_KEY = 1");
        pendant = count("Specialite");
    });
    EXPECT_FALSE(bus.executerProcedures({{"pUpdSpecialite", {{"spekey", 1}, {"spelibelle", "Premier"}}},
                                         {"pInsDeuxSpecialites", {{"dipcode", "L1"}, {"echec", "refus"}}}},
                                        {"Informatique", "Second"}));
    EXPECT_FALSE(ouverte) << "the alert came with the transaction still open";
    EXPECT_EQ(pendant, before) << "nothing of the action is visible while its alert is up";
    EXPECT_EQ(alerts.seen().size(), 1);
    EXPECT_EQ(alerts.seen().value(0).message, "Second\nRefus du second ORA-00001 de suite");
    EXPECT_EQ(bus.myExecutedProcResult().value("Erreur").toString(), "ORA-20101");
    const QString libelle = bus.fetchObject("Specialite", "speKey = %@", {1})->valueForKey("speLibelle").toString();
    if (pg) {
        EXPECT_TRUE(autreAEcrit) << "another user waited on the locks of a transaction left open behind the alert: "
                                 << autre->erreur.toStdString();
        EXPECT_EQ(libelle, "Autre");
    } else {
        EXPECT_EQ(libelle, "Informatique");
    }

    // A transaction opened on the bus: a failed call's alert waits for its end, whichever it is.
    for (const bool annuler : {true, false}) {
        SCOPED_TRACE(annuler ? "rollback" : "commit");
        ouverte = true;
        alerts.expect("ERREUR...").whileShown([&] { ouverte = testing_support::transactionOpen(); });
        bus.beginTransaction();
        ASSERT_TRUE(bus.executerProcedure("pUpdSpecialite", {{"spekey", 3}, {"spelibelle", annuler ? "Annulé" : "Gardé"}}));
        EXPECT_FALSE(bus.executerProcedure("pInsSpecialite", {{"dipcode", "ZZ"}}));
        EXPECT_EQ(alerts.pending(), 1) << "no alert while the transaction is open";
        const auto vu = alerts.seen().size();
        // PostgreSQL refuses to commit a transaction that failed a statement: that alert comes second.
        if (!annuler && pg)
            alerts.expect("ERREUR...");
        if (annuler)
            bus.rollbackTransaction();
        else
            bus.commitTransaction();
        EXPECT_EQ(alerts.pending(), 0);
        EXPECT_FALSE(ouverte);
        ASSERT_GT(alerts.seen().size(), vu);
        EXPECT_TRUE(alerts.seen().value(vu).message.startsWith("la ligne à laquelle celle-ci se rattache n'existe pas"))
            << "the call's alert first";
    }
    if (!pg)
        EXPECT_EQ(bus.fetchObject("Specialite", "speKey = %@", {3})->valueForKey("speLibelle").toString(), "Gardé");
}

TEST_P(DataBusTest, ErrorTextSplitsIntoErreurAndMessage)
{
    // The user reads the message; the code stays in the log with the procedure's name.
    QStringList log;
    foundation::setPlatformLogSink([&log](const QString& line) { log << line; });
    alerts.expect("ERREUR...", "Refus du second ORA-00001 de suite");
    EXPECT_FALSE(bus.executerProcedure("pInsDeuxSpecialites", {{"dipcode", "L1"}, {"echec", "refus"}}));
    foundation::setPlatformLogSink(nullptr);
    EXPECT_EQ(log, QStringList{">>>>> pInsDeuxSpecialites : ORA-20101: Refus du second ORA-00001 de suite"});
    EXPECT_EQ(bus.myExecutedProcResult().value("Erreur").toString(), "ORA-20101");
    EXPECT_EQ(bus.myExecutedProcResult().value("Message").toString(), "Refus du second ");

    // The failing call of several is headed by its label, still without the code.
    alerts.expect("ERREUR...", "Ligne 2\nRefus du second ORA-00001 de suite");
    EXPECT_FALSE(bus.executerProcedures({{"pInsSpecialite", {{"dipcode", "M1"}, {"spelibelle", "Premier"}}},
                                         {"pInsDeuxSpecialites", {{"dipcode", "L1"}, {"echec", "refus"}}}},
                                        {"Ligne 1", "Ligne 2"}));

    const struct { const char* reason; const char* code; const char* message; } cases[] = {
        {"ORA-02292: enregistrement fils existant", "ORA-02292", "enregistrement fils existant"},
        {"ORA-00001: unique", "ORA-00001", "unique"},
        {"ORA-00001", "ORA-00001", ""},
        {"sans code", "sans code", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KVADataBusOC::traitementCodeException(c.reason), c.code);
        EXPECT_EQ(KVADataBusOC::traitementException(c.reason), c.message);
    }
    const struct { const char* reason; const char* shown; } shown[] = {
        {"ORA-02292: enregistrement fils existant", "enregistrement fils existant"},
        {"ORA-06550: PLS-00201: identifier 'x' must be declared", "PLS-00201: identifier 'x' must be declared"},
        {"ORA-00001", "ORA-00001"}, // nothing else to show
        {"sans code ORA-00001: ici", "sans code ORA-00001: ici"},
    };
    for (const auto& c : shown)
        EXPECT_EQ(KVADataBusOC::messageUtilisateur(c.reason), c.shown) << c.reason;
}

TEST_P(DataBusTest, StoredFunctions)
{
    EXPECT_EQ(bus.executerIntFonction("fCompteSpecialites", {{"dipcode", "L1"}}), 2);
    EXPECT_EQ(bus.executerStringFonction("fCompteSpecialites", {{"dipcode", "M1"}}), "1");
    alerts.expect("ERREUR...");
    EXPECT_EQ(bus.executerStringFonction("fInconnue", {}), "");
}

TEST_P(DataBusTest, RefreshFlagAffectsExactlyTheNextFetch)
{
    const auto rec = bus.fetchObject("Specialite", "speKey = 1", {});
    rec->takeValueForKey("Préparé", "speLibelle");
    bus.notRefreshFetchedObjects();
    bus.fetchArray("Specialite", "dipCode = %@", {"L1"}, {});
    EXPECT_EQ(rec->valueForKey("speLibelle").toString(), "Préparé");
    EXPECT_TRUE(bus.refreshObjects());
    bus.fetchArray("Specialite", "dipCode = %@", {"L1"}, {});
    EXPECT_EQ(rec->valueForKey("speLibelle").toString(), "Informatique");
}

TEST_P(DataBusTest, DisplayGroupFetchesAndRefetchKeepingTheSelection)
{
    orm::DisplayGroup group;
    bus.fetchTable(&group, "Specialite", "speNiveau != %@", {foundation::null()}, {SortOrdering::ascending("speKey")}, true);
    ASSERT_EQ(group.count(), 4);
    EXPECT_EQ(group.selectionIndexes(), QList<int>{0});
    group.setSelectionIndexes({1});
    bus.refetchWithSameSelection(&group, "Specialite");
    EXPECT_EQ(group.selectionIndexes(), QList<int>{1});
    EXPECT_EQ(group.selectedObject()->valueForKey("speKey").toInt(), 2);

    // Fewer rows: the last one is taken; none: nothing is selected.
    group.setSelectionIndexes({3});
    db->exec("DELETE FROM TEST_SPECIALITE WHERE SPE_KEY IN (1, 3, 5)");
    bus.refetchWithSameSelection(&group, "Specialite");
    ASSERT_EQ(group.count(), 1);
    EXPECT_EQ(group.selectionIndexes(), QList<int>{0});
    db->exec("DELETE FROM TEST_SPECIALITE");
    bus.refetchWithSameSelection(&group, "Specialite");
    EXPECT_EQ(group.count(), 0);
    EXPECT_TRUE(group.selectionIndexes().isEmpty());
}

TEST_P(DataBusTest, FetchShowsItsMessageAndRestoresTheTitle)
{
    bus.fetchEntityName("Diplome", Qualifier::parse("dipCode = %@", {"L1"}), {});
    EXPECT_EQ(titles, (QStringList{"Veuillez Patienter, RECHERCHE : Diplome -> dipCode = 'L1'", "ORVANEL"}));
    EXPECT_EQ(events.first(), "wait");
    EXPECT_EQ(events.last(), "arrow");
}

TEST_P(DataBusTest, AFailedFetchIsReportedAndAnswersNothing)
{
    alerts.expect("ERREUR...");
    EXPECT_TRUE(bus.fetchArray("Specialite", "speLibelle = 'x' or", {}, {}).isEmpty());
    alerts.expect("ERREUR...");
    EXPECT_TRUE(bus.fetchArray("Specialite", Qualifier::parse("inconnu = 1"), {}).isEmpty());
    alerts.expect("ERREUR...");
    EXPECT_TRUE(bus.fetchArray("EntiteInconnue", nullptr, {}).isEmpty());
    EXPECT_EQ(events.last(), "arrow") << "the wait cursor does not stay after a failure";
    EXPECT_TRUE(bus.refreshObjects());
}

TEST_P(DataBusTest, PastedQualifierTextCannotReachTheSql)
{
    // A caller that pastes a typed value into the qualifier text: the worst it can do is not parse.
    const QString typed = "x'; DELETE FROM TEST_DIPLOME; --";
    alerts.expect("ERREUR...");
    EXPECT_TRUE(bus.fetchArray("Diplome", QString("dipLibelle = '%1'").arg(typed), {}, {}).isEmpty());
    EXPECT_TRUE(bus.fetchArray("Diplome", "dipLibelle = %@", {typed}, {}).isEmpty());
    EXPECT_EQ(count("Diplome"), 4);
}

TEST_P(DataBusTest, RawSql)
{
    const auto rows = bus.executeSQLQuery("SELECT DIP_CODE, DIP_LIBELLE FROM TEST_DIPLOME WHERE DIP_CODE = ?", QVariantList{"X1"});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("Attribute0").toString(), "X1");
    EXPECT_EQ(rows.first().value("Attribute1").toString(), "L'Orphelin");
    EXPECT_TRUE(bus.executeSQLQuery("SELECT FROM NOWHERE").isEmpty()) << "a failed raw query is quiet";
    const auto typed = bus.executeSQLQuery("SELECT DIP_CODE, DIP_LIBELLE, ANN_KEY FROM TEST_DIPLOME WHERE DIP_CODE = 'L1'", QString("Diplome"));
    ASSERT_EQ(typed.size(), 1);
    EXPECT_EQ(typed.first().value("annKey").toLongLong(), 2026);
}

TEST_P(DataBusTest, NewObjectsAreNeverSaved)
{
    const auto rec = bus.newObjectInEntity("Diplome");
    ASSERT_TRUE(rec);
    rec->takeValueForKey("T1", "dipCode");
    EXPECT_FALSE(bus.newObjectLikeEntity("Inconnue"));
    EXPECT_EQ(count("Diplome"), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, DataBusTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
