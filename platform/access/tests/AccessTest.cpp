#include "TestBackends.h"
#include "TestModel.h"
#include "access/EditingContext.h"
#include "access/DisplayGroup.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace orm;

namespace {

class AccessTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), testing_support::testModel());
        testing_support::loadFixture(*db);
        ec = std::make_unique<EditingContext>(db.get());
    }

    QList<RecordPtr> fetch(const QString& entity, QualifierPtr q, SortOrderings sort = {})
    {
        FetchSpecification demande;
        demande.entityName = entity;
        demande.qualifier = std::move(q);
        demande.sortOrderings = sort;
        return ec->objectsWithFetchSpecification(demande);
    }

    static QStringList keys(const QList<RecordPtr>& records, const QString& key)
    {
        QStringList out;
        for (const auto& r : records)
            out << foundation::displayText(r->valueForKey(key));
        out.sort();
        return out;
    }

    std::unique_ptr<database::Database> db;
    std::unique_ptr<EditingContext> ec;
};

struct QualifierCase {
    const char* entity;
    const char* format;
    QVariantList args;
    QStringList expected; // keys of the matching rows
};

const QVariantList none;

// Each case is checked against the database and against the same records in memory.
const std::vector<QualifierCase> qualifierCases = {
    {"Specialite", "speNiveau = 1", none, {"1", "3"}},
    {"Specialite", "speNiveau = %@", {foundation::null()}, {"4"}},
    {"Specialite", "speNiveau != %@", {foundation::null()}, {"1", "2", "3", "5"}},
    {"Specialite", "speNiveau = nil", none, {"4"}},
    {"Specialite", "speNiveau <> 1", none, {"2", "5"}},
    {"Specialite", "speNiveau = %d", {2}, {"2"}},
    {"Specialite", "speNiveau >= %@", {"2"}, {"2", "5"}},
    {"Specialite", "speLibelle like 'Info*'", none, {"1"}},
    {"Specialite", "speLibelle caseInsensitiveLike 'info*'", none, {"1", "2"}},
    {"Specialite", "speLibelle like %@", {"*_50%"}, {"2"}},
    {"Specialite", "speLibelle like '?nfo*'", none, {"1", "2"}},
    {"Specialite", "speLibelle like %@", {"\\?nfo*"}, {}},          // an escaped "?" is a plain "?"
    {"Specialite", "speLibelle caseInsensitiveLike %@", {"info\\_5\\0*"}, {"2"}}, // escapes of plain characters
    {"Specialite", "speLibelle like 'Math*'", none, {"3"}},
    {"Specialite", "toDiplome.toAnnee.annDebut = nil", none, {"4", "5"}},
    {"Specialite", "toDiplome.toAnnee.annCourante = 'O'", none, {"1", "2"}},
    {"Specialite", "toDiplome.toAnnee.annCourante != 'O'", none, {"3"}},
    {"Specialite", "(speNiveau = 1 or speNiveau = 2) and dipCode = 'L1'", none, {"1", "2"}},
    {"Specialite", "speNiveau = 1 or speNiveau = 2 and dipCode = 'L1'", none, {"1", "2", "3"}},
    {"Specialite", "not (speNiveau = 1)", none, {"2", "4", "5"}},
    {"Specialite", "speCoef >= %@", {"1,5"}, {"1", "3"}},
    {"Specialite", "speCoef < 1", none, {"4"}},
    {"Specialite", "speDate = %@", {QDate(2026, 9, 1)}, {"1"}},
    {"Specialite", "speDate < '2027-01-01' and speDate > %@", {QDate(2026, 1, 1)}, {"1"}},
    {"Specialite", "toPersonne.persNom = 'Durand'", none, {"1"}},
    {"Specialite", "toPersonne.persNom = nil", none, {"2", "4", "5"}},
    {"Specialite", "speKey = speNiveau", none, {"1", "2"}},
    {"Diplome", "toSpecialites.speNiveau = 1", none, {"L1", "M1"}},
    {"Diplome", "toSpecialites.speLibelle = nil", none, {"X1"}},
    {"Diplome", "toSpecialites.toPersonne.persNom like 'M*'", none, {"M1"}},
    {"Diplome", "dipLibelle = %@", {"L'Orphelin"}, {"X1"}},
    {"Diplome", "dipLibelle = %@", {"x' OR '1'='1"}, {}},
    {"Diplome", "dipLibelle like %@", {"%' OR 1=1 --"}, {}},
    {"Diplome", "dipCode = 'L1' OR dipCode = \"M1\"", none, {"L1", "M1"}},
    {"Diplome", "annKey = %@", {""}, {"N1"}},
};

TEST_P(AccessTest, QualifiersGiveTheSameRowsInDatabaseAndInMemory)
{
    for (const auto& c : qualifierCases) {
        SCOPED_TRACE(std::string(c.entity) + ": " + c.format);
        const QString key = QString(c.entity) == QLatin1String("Diplome") ? QStringLiteral("dipCode") : QStringLiteral("speKey");
        const QualifierPtr q = Qualifier::parse(QString::fromUtf8(c.format), c.args);
        EXPECT_EQ(keys(fetch(c.entity, q), key), c.expected) << "database";
        QList<RecordPtr> inMemory;
        for (const auto& r : fetch(c.entity, nullptr))
            if (q->evaluate(*r))
                inMemory << r;
        EXPECT_EQ(keys(inMemory, key), c.expected) << "in memory";
    }
    EXPECT_EQ(fetch("Diplome", nullptr).size(), 4) << "an injection attempt changed the table";
}

TEST_P(AccessTest, MalformedQualifiersAreErrorsNotGuesses)
{
    const std::vector<std::pair<const char*, QVariantList>> bad = {
        {"speNiveau = ", none},
        {"(speNiveau = 1", none},
        {"speNiveau 1", none},
        {"speNiveau = %@", none},
        {"speNiveau = 1 and", none},
        {"speNiveau = 1", {2}},
        {"speLibelle = 'abc", none},
        {"speNiveau = 1; DROP TABLE TEST_SPECIALITE", none},
        {"", none},
    };
    for (const auto& [format, args] : bad)
        EXPECT_THROW(Qualifier::parse(QString::fromUtf8(format), args), QualifierError) << format;
    EXPECT_THROW(fetch("Specialite", Qualifier::parse("speInconnu = 1")), QualifierError);
    EXPECT_THROW(fetch("Specialite", Qualifier::parse("toRien.x = 1")), QualifierError);
    EXPECT_EQ(fetch("Specialite", nullptr).size(), 5);
}

TEST_P(AccessTest, OneObjectPerRowAndRefreshRules)
{
    const auto first = fetch("Specialite", Qualifier::parse("speKey = 1"));
    const auto again = fetch("Specialite", Qualifier::parse("dipCode = 'L1'"));
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(again.size(), 2);
    EXPECT_TRUE(again.contains(first.first())) << "the same row fetched twice is one object";

    // A value changed in memory is kept by a fetch that does not refresh, replaced by one that does.
    first.first()->takeValueForKey("Changé", "speLibelle");
    FetchSpecification demande{"Specialite", Qualifier::parse("speKey = 1"), {}, false};
    ec->objectsWithFetchSpecification(demande);
    EXPECT_EQ(first.first()->valueForKey("speLibelle").toString(), "Changé");
    demande.refreshesRefetchedObjects = true;
    ec->objectsWithFetchSpecification(demande);
    EXPECT_EQ(first.first()->valueForKey("speLibelle").toString(), "Informatique");

    db->exec("UPDATE TEST_SPECIALITE SET SPE_LIBELLE = 'Réseaux' WHERE SPE_KEY = 1");
    ec->invalidate(first.first());
    EXPECT_EQ(first.first()->valueForKey("speLibelle").toString(), "Réseaux");
    db->exec("DELETE FROM TEST_SPECIALITE WHERE SPE_KEY = 1");
    ec->invalidate(first.first());
    EXPECT_TRUE(first.first()->isDeleted());
}

TEST_P(AccessTest, KeyPathsFollowRelationships)
{
    const auto spe = fetch("Specialite", Qualifier::parse("speKey = 1")).first();
    EXPECT_EQ(spe->valueForKeyPath("toDiplome.toAnnee.annDebut").toLongLong(), 2026);
    EXPECT_EQ(spe->valueForKeyPath("toPersonne.persNom").toString(), "Durand");
    EXPECT_EQ(spe->valueForKeyPath("speDate").toDate(), QDate(2026, 9, 1));
    EXPECT_DOUBLE_EQ(spe->valueForKey("speCoef").toDouble(), 1.5);
    const auto orphan = fetch("Specialite", Qualifier::parse("speKey = 4")).first();
    EXPECT_TRUE(foundation::isNullValue(orphan->valueForKeyPath("toDiplome.toAnnee.annDebut")));
    EXPECT_TRUE(foundation::isNullValue(orphan->valueForKey("speLibelle")));
    const auto l1 = fetch("Diplome", Qualifier::parse("dipCode = 'L1'")).first();
    const QVariantList levels = l1->valueForKeyPath("toSpecialites.speNiveau").toList();
    EXPECT_EQ(levels.size(), 2);
    // The related record is the object already in memory.
    EXPECT_EQ(recordFromVariant(spe->valueForKey("toDiplome")), l1);
}

TEST_P(AccessTest, SortOrderings)
{
    const auto records = fetch("Specialite", nullptr,
                               {SortOrdering::ascending("speNiveau"), SortOrdering::descending("speLibelle")});
    QStringList got;
    for (const auto& r : records)
        got << r->valueForKey("speKey").toString();
    // Empty levels last when ascending.
    EXPECT_EQ(got, (QStringList{"3", "1", "2", "5", "4"}));

    QList<RecordPtr> list = fetch("Specialite", nullptr);
    sortRecords(list, {SortOrdering::ascending("speLibelle")}); // case-insensitive, empty last
    got.clear();
    for (const auto& r : list)
        got << r->valueForKey("speKey").toString();
    EXPECT_EQ(got, (QStringList{"1", "2", "3", "5", "4"}));
    sortRecords(list, {SortOrdering::ascending("toDiplome.dipLibelle", false), SortOrdering::ascending("speKey")});
    got.clear();
    for (const auto& r : list)
        got << r->valueForKey("speKey").toString();
    EXPECT_EQ(got, (QStringList{"4", "1", "2", "3", "5"}));
}

TEST_P(AccessTest, ViewsReadLikeTables)
{
    const auto rows = fetch("VTestComptes", Qualifier::parse("nombre >= 2"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->valueForKey("dipCode").toString(), "L1");
}

TEST_P(AccessTest, DisplayGroupFiltersSortsAndKeepsSelection)
{
    struct Delegate : DisplayGroupDelegate {
        int changes = 0;
        void displayGroupDidChangeSelectedObjects(DisplayGroup*) override { ++changes; }
    } delegate;
    DisplayGroup group;
    group.setDelegate(&delegate);
    group.setSelectsFirstObjectAfterFetch(true);
    group.setSortOrderings({SortOrdering::ascending("speKey")});
    group.setObjectArray(fetch("Specialite", nullptr));
    EXPECT_EQ(group.count(), 5);
    ASSERT_EQ(group.selectionIndexes(), QList<int>{0});
    EXPECT_EQ(delegate.changes, 1);

    group.setSelectionIndexes({2});
    const RecordPtr third = group.selectedObject();
    group.setQualifier(Qualifier::parse("speNiveau >= 1"));
    group.updateDisplayedObjects();
    EXPECT_EQ(group.count(), 4);
    EXPECT_EQ(group.selectedObject(), third) << "a selected record that remains stays selected";

    group.setQualifier(Qualifier::parse("speNiveau = 2"));
    group.updateDisplayedObjects();
    EXPECT_EQ(group.selectedObject()->valueForKey("speKey").toInt(), 2) << "else the first is selected";
    group.setObjectArray({});
    EXPECT_TRUE(group.selectedObjects().isEmpty());
}

TEST_P(AccessTest, DatabaseRefusalsCarryOracleCodes)
{
    database::ProcedureRegistry none;
    database::ProcedureRunner runner(*db, none);
    struct Case {
        const char* procedure;
        QVariantMap args;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"pInsSpecialite", {{"dipcode", "ZZ"}, {"spelibelle", "x"}}, "ORA-02291"},
        {"pInsSpecialite", {{"spelibelle", "x"}}, "ORA-01400"},
        {"pDelDiplome", {{"dipcode", "L1"}}, "ORA-02292"},
        {"pUpdSpecialite", {{"spekey", 999}, {"spelibelle", "x"}}, "ORA-01403"},
        {"pInsSpecialite", {{"dipcode", "L1"}, {"spelibelle", QString(41, 'x')}}, "ORA-12899"},
        {"pInsSpecialite", {{"dipcode", "L1"}, {"inconnu", 1}}, "ORA-06550"},
        {"pInconnue", {}, "ORA-06550"},
    };
    for (const auto& c : cases) {
        const auto out = runner.call(c.procedure, c.args);
        EXPECT_FALSE(out.ok) << c.procedure;
        EXPECT_TRUE(out.error.startsWith(c.code)) << c.procedure << ": " << out.error.toStdString();
    }
    EXPECT_THROW(db->insertRow("Annee", {{"annKey", 2025}, {"annDebut", 2025}}), database::DatabaseError);
    try {
        db->insertRow("Annee", {{"annKey", 2025}, {"annDebut", 2025}});
    } catch (const database::DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith("ORA-00001")) << e.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, AccessTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
