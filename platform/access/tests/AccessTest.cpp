/*
 * Checks that the access layer answers alike on each database backend and in memory. Tests of the
 * fixture class start from a freshly loaded database with an EditingContext on top; a fetch goes
 * from a parsed Qualifier through the context to the database and comes back as records, whose
 * keys are compared with lists written by hand. The same qualifiers and orderings are then applied
 * to records in memory, through DisplayGroup and sortRecords, and must agree with what is expected
 * of the SQL. Conversion of values and the handling of repeated rows need no backend and are
 * tested without the fixture. Since several tests change rows or records, none may count on what
 * another one left.
 */
#include "TestBackends.h"
#include "TestModel.h"
#include "access/EditingContext.h"
#include "access/DisplayGroup.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <QDate>

#include <limits>
#include <tuple>

using namespace orm;

namespace {

// The test parameter is the name of a backend, so each TEST_P below runs once for every name that
// the instantiation at the end of the file supplies.
class AccessTest : public ::testing::TestWithParam<QString> {
protected:
    // The order matters: the tables must exist before the fixture rows go in, and the context
    // needs a live database to be built on. Running it before every test undoes the updates and
    // deletions of the one before.
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), testing_support::testModel());
        testing_support::loadFixture(*db);
        ec = std::make_unique<EditingContext>(db.get());
    }

    // Fetches through the context, so the records are registered there and shared with later
    // fetches of the same test. A null qualifier keeps every row; without orderings the order of
    // the result is open, and callers compare sorted keys or sort for themselves.
    QList<RecordPtr> fetch(const QString& entity, QualifierPtr q, SortOrderings sort = {})
    {
        FetchSpecification demande;
        demande.entityName = entity;
        demande.qualifier = std::move(q);
        demande.sortOrderings = sort;
        return ec->objectsWithFetchSpecification(demande);
    }

    // Sorts the keys as texts, so "10" would come before "2", and expected lists must be written
    // in that order. Duplicates are kept on purpose: a row that a join returned twice makes the
    // comparison fail.
    static QStringList keys(const QList<RecordPtr>& records, const QString& key)
    {
        QStringList out;
        for (const auto& r : records)
            out << foundation::displayText(r->valueForKey(key));
        out.sort();
        return out;
    }

    // Declared before the context, which holds a bare pointer to it: members are destroyed in
    // reverse order, so the context goes first.
    std::unique_ptr<database::Database> db;
    std::unique_ptr<EditingContext> ec;
};

// One condition with the rows it must keep. The key that identifies a row depends on the entity
// and is chosen in the test loop.
struct QualifierCase {
    const char* entity;
    const char* format;
    // Values for the "%@" and "%d" of the format, in order; one too many or too few is a parse
    // error.
    QVariantList args;
    QStringList expected; // keys of the matching rows
};

// Stands before the table that copies it, because objects of one file are initialized in the order
// of their definition.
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
    // Two keys with a null on either side: no match, whatever the operator.
    {"Specialite", "speKey <> speNiveau", none, {"3", "5"}},
    {"Specialite", "speNiveau <> speKey", none, {"3", "5"}},
    {"Specialite", "toPersonne.persNom = toDiplome.toAnnee.annCourante", none, {}},
    {"Specialite", "not (speKey <> speNiveau)", none, {"1", "2", "4"}},
    // A literal is compared as a value of the attribute's type.
    {"Specialite", "speNiveau = '2'", none, {"2"}},
    {"Specialite", "speNiveau < %@", {" 2 "}, {"1", "3"}},
    {"Specialite", "speNiveau = %@", {2.0}, {"2"}},
    {"Specialite", "speCoef = '1,5'", none, {"1"}},
    {"Specialite", "speCoef > %@", {1}, {"1", "3"}},
    {"Specialite", "speDate = '2026-09-01'", none, {"1"}},
    {"Specialite", "toDiplome.toAnnee.annDebut = '2026'", none, {"1", "2"}},
    {"Diplome", "dipCode < %@", {2}, {}},
    {"Diplome", "toSpecialites.speNiveau = '3'", none, {"N1"}},
    {"Diplome", "toSpecialites.speNiveau = 1", none, {"L1", "M1"}},
    {"Diplome", "toSpecialites.speLibelle = nil", none, {"X1"}},
    {"Diplome", "toSpecialites.toPersonne.persNom like 'M*'", none, {"M1"}},
    {"Diplome", "dipLibelle = %@", {"L'Orphelin"}, {"X1"}},
    {"Diplome", "dipLibelle = %@", {"x' OR '1'='1"}, {}},
    {"Diplome", "dipLibelle like %@", {"%' OR 1=1 --"}, {}},
    {"Diplome", "dipCode = 'L1' OR dipCode = \"M1\"", none, {"L1", "M1"}},
    {"Diplome", "annKey = %@", {""}, {"N1"}},
};

// The table pins down rules that SQL and memory could settle differently. "and" binds tighter than
// "or": without parentheses speciality 3 passes on "speNiveau = 1" alone, with them its diploma
// must be L1 as well and it drops out. A comparison of two keys with a null side is simply false,
// so "speKey <> speNiveau" leaves out speciality 4, and "not" around it brings 4 back, where plain
// SQL would keep the result unknown.
TEST_P(AccessTest, QualifiersGiveTheSameRowsInDatabaseAndInMemory)
{
    for (const auto& c : qualifierCases) {
        SCOPED_TRACE(std::string(c.entity) + ": " + c.format);
        // Only these two entities occur in the table; a case on a third one would need its own key
        // here.
        const QString key = QString(c.entity) == QLatin1String("Diplome") ? QStringLiteral("dipCode") : QStringLiteral("speKey");
        // Parsed once and used for both checks, so a difference between them can only come from
        // the evaluation and not from the text.
        const QualifierPtr q = Qualifier::parse(QString::fromUtf8(c.format), c.args);
        EXPECT_EQ(keys(fetch(c.entity, q), key), c.expected) << "database";
        // A display group's filter keeps the same rows.
        DisplayGroup group;
        // Set before the objects arrive, because setObjectArray applies the filter in place at
        // that moment; set afterwards, it would need updateDisplayedObjects.
        group.setQualifier(q);
        group.setObjectArray(fetch(c.entity, nullptr));
        EXPECT_EQ(keys(group.displayedObjects(), key), c.expected) << "in memory";
    }
    // Four diplomas: L1, M1, N1 and X1. Looked at after the whole loop, since a quoted value that
    // ran as SQL could still have given its own case the expected keys.
    EXPECT_EQ(fetch("Diplome", nullptr).size(), 4) << "an injection attempt changed the table";
}

// Errors come at two stages. Bad syntax fails in parse, which knows the text and the values only;
// a key that the entity does not have can be found no sooner than the fetch, where the entity is
// known.
TEST_P(AccessTest, MalformedQualifiersAreErrorsNotGuesses)
{
    // Placeholders and values must match both ways: "%@" without a value is refused, and so is a
    // value 2 that no placeholder takes. An empty text is an error too, not a condition that is
    // always true.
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
    // All five specialities are still there, so the text after the semicolon never reached the
    // database.
    EXPECT_EQ(fetch("Specialite", nullptr).size(), 5);
}

// The literal must be an exact value of the attribute at the end of the path. "1e19" is beyond the
// largest 64-bit integer, about 9.22e18, and 1.5 is no integer, while 2.0 passes in the table of
// good cases because nothing is lost in turning it into 2.
TEST_P(AccessTest, LiteralsThatAreNoValueOfTheAttributeAreRefused)
{
    // SQLite would compare each of these by rules of its own (an integer is less than any text).
    const std::vector<std::tuple<const char*, const char*, QVariantList>> bad = {
        {"Specialite", "speNiveau < %@", {"abc"}},
        {"Specialite", "speNiveau = %@", {"1e19"}},
        {"Specialite", "speNiveau >= 1.5", none},
        {"Specialite", "speCoef > %@", {"nan"}},
        {"Specialite", "speCoef <> %@", {"inf"}},
        {"Specialite", "speDate < %@", {"2026-13-45"}},
        {"Specialite", "speDate = %d", {20260901}},
        {"Specialite", "toDiplome.toAnnee.annDebut = 'x'", none},
        {"Diplome", "toSpecialites.speNiveau <> 'x'", none},
    };
    for (const auto& [entity, format, args] : bad) {
        SCOPED_TRACE(format);
        // Outside the throw checks on purpose: these texts are well formed, and an exception here
        // would fail the test. The refusal has to wait until the literal meets the type of an
        // attribute.
        const QualifierPtr q = Qualifier::parse(QString::fromUtf8(format), args);
        EXPECT_THROW(fetch(entity, q), QualifierError) << "database";
        const auto all = fetch(entity, nullptr);
        // The rows were fetched without an ordering, so the first may be any of them, even one
        // whose path leads nowhere. The refusal must therefore come from the literal and not
        // depend on the values of the record.
        EXPECT_THROW(q->evaluate(*all.first()), QualifierError) << "in memory";
        DisplayGroup group;
        group.setQualifier(q);
        // Must not throw, unlike evaluate: the group takes the error in and shows no rows.
        group.setObjectArray(all);
        EXPECT_EQ(group.count(), 0) << "a display group keeps what the database would answer: nothing";
    }
    // A pattern is a text whatever the attribute.
    EXPECT_EQ(fetch("Specialite", Qualifier::parse("speNiveau like '*x'")).size(), 0);
}

// The limit on depth lies somewhere between the 150 levels accepted here and the 10000 refused. A
// text that is too deep must end in a QualifierError that the caller can catch, not in an
// exhausted stack.
TEST_P(AccessTest, QualifierNestingIsBoundedAndErrorsQuoteTheTextAsItIs)
{
    // Parentheses and repeated "not" are two separate ways to nest, and a bound on one alone would
    // leave the other open.
    for (const QString& deep : {QString(10000, '(') + "speNiveau = 1" + QString(10000, ')'),
                                QString("not ").repeated(10000) + "speNiveau = 1"})
        EXPECT_THROW(Qualifier::parse(deep), QualifierError);
    const QualifierPtr nested = Qualifier::parse(QString(150, '(') + "speNiveau = 1" + QString(150, ')'));
    // The parentheses change nothing in the meaning: level 1 still gives specialities 1 and 3.
    EXPECT_EQ(keys(fetch("Specialite", nested), "speKey"), (QStringList{"1", "3"}));

    // Both texts hold "%1", which QString::arg would take for a place to fill if the message were
    // built by chained calls. The first fails on its dangling "and", the second because the value
    // 2 has no placeholder.
    for (const auto& [format, args] : std::vector<std::pair<QString, QVariantList>>{
             {"speLibelle = '%1 %2' and", none}, {"speLibelle = '%1' and speNiveau = %@", {1, 2}}}) {
        try {
            Qualifier::parse(format, args);
            // Records the failure and goes on, so the second text is tried even when the first is
            // wrongly accepted.
            ADD_FAILURE() << format.toStdString();
        } catch (const QualifierError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(format)) << e.what();
        }
    }
}

// Two conversions side by side: coerceToType is lenient and hands back what it cannot convert,
// exactValueOfType gives an empty optional as soon as something would be lost. So the text "12,7"
// is coerced to 12 and the number 1.7 to 2, but neither has an exact integer value.
TEST(Record, TextsThatAreNoIntegerAreRefused)
{
    // An invalid QVariant marks "no result expected" in the table; the isValid tests in the loop
    // choose the branch by it.
    const QVariant nothing;
    struct Case {
        QVariant value;
        AttributeType type;
        QVariant coerced; // invalid: stays the value as it was
        QVariant exact;   // invalid: refused
    };
    // 9223372036854775807 is the largest 64-bit integer and must come through digit for digit: on
    // the way through a double it would be rounded to 9223372036854775808, which no longer fits.
    // Blanks around a number and a decimal comma are accepted, a day such as 30 February is not.
    const std::vector<Case> cases = {
        {"1e19", AttributeType::Integer, nothing, nothing},
        {"-1e19", AttributeType::Integer, nothing, nothing},
        {"inf", AttributeType::Integer, nothing, nothing},
        {"nan", AttributeType::Integer, nothing, nothing},
        {"abc", AttributeType::Integer, nothing, nothing},
        {std::numeric_limits<double>::quiet_NaN(), AttributeType::Integer, nothing, nothing},
        {1e300, AttributeType::Integer, nothing, nothing},
        {" 42 ", AttributeType::Integer, 42LL, 42LL},
        {"1e3", AttributeType::Integer, 1000LL, 1000LL},
        {"9223372036854775807", AttributeType::Integer, 9223372036854775807LL, 9223372036854775807LL},
        {"12,7", AttributeType::Integer, 12LL, nothing},
        {1.7, AttributeType::Integer, 2LL, nothing},
        {12.0, AttributeType::Integer, 12LL, 12LL},
        {"12,5", AttributeType::Decimal, 12.5, 12.5},
        {"inf", AttributeType::Decimal, nothing, nothing},
        {"2026-02-28", AttributeType::Date, QDate(2026, 2, 28), QDate(2026, 2, 28)},
        {"2026-02-30", AttributeType::Date, nothing, nothing},
        {12, AttributeType::Text, "12", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        const QVariant coerced = coerceToType(c.value, c.type);
        if (c.coerced.isValid()) {
            EXPECT_EQ(coerced, c.coerced);
        } else {
            // Only the type is compared for all values, since one of them is a NaN, which is not
            // equal even to itself. Texts are compared in full just after.
            EXPECT_EQ(coerced.typeId(), c.value.typeId()) << "a value of no such type stays as it was";
            if (c.value.typeId() == QMetaType::QString)
                EXPECT_EQ(coerced, c.value);
        }
        const auto exact = exactValueOfType(c.value, c.type);
        if (c.exact.isValid()) {
            // Stops the test here if there is no value, because the next line reads the optional.
            ASSERT_TRUE(exact.has_value());
            EXPECT_EQ(*exact, c.exact);
        } else {
            EXPECT_FALSE(exact.has_value()) << exact->toString().toStdString();
        }
    }
    // Null is not among the refused values: it has an exact Integer form, which is null again, and
    // not an empty optional.
    EXPECT_TRUE(foundation::isNullValue(*exactValueOfType(foundation::null(), AttributeType::Integer)));
}

// An empty column is the null value in a fetched record whatever the database: a number, a date
// and a text that were never given show nothing, not a zero.
TEST_P(AccessTest, AnEmptyColumnIsTheNullValueInAFetchedRecord)
{
    // Speciality 4 is the fixture row without level, date, label or person.
    const auto rows = fetch("Specialite", Qualifier::parse("speKey = 4"));
    // An assertion and not an expectation, since first() on an empty list is not allowed.
    ASSERT_EQ(rows.size(), 1);
    // An integer, a date, a text and the key of a relationship: each type could come out of a
    // driver as its own kind of empty value.
    for (const char* key : {"speNiveau", "speDate", "speLibelle", "persId"}) {
        const QVariant v = rows.first()->valueForKey(key);
        EXPECT_TRUE(foundation::isNullValue(v)) << key << " " << v.typeName();
        EXPECT_EQ(foundation::displayText(v), "") << key;
    }
    // The same row does have a coefficient, so nulls are settled column by column and a real
    // number beside them survives.
    EXPECT_EQ(rows.first()->valueForKey("speCoef").toDouble(), 0.5);
}

// The context keeps one record per row, found again by its key. That identity is what makes the
// refresh rules visible: every change below is read through the record of the very first fetch,
// never through a new one.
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
    // Everything else in the specification stays the same, so this flag alone brings
    // "Informatique" back, and the change that was never saved is lost.
    demande.refreshesRefetchedObjects = true;
    ec->objectsWithFetchSpecification(demande);
    EXPECT_EQ(first.first()->valueForKey("speLibelle").toString(), "Informatique");

    // Written straight to the table, behind the back of the context, which goes on holding the old
    // label until it is told otherwise.
    db->exec("UPDATE TEST_SPECIALITE SET SPE_LIBELLE = 'Réseaux' WHERE SPE_KEY = 1");
    // No fetch follows, so the record has to get its row again by itself for the new label to
    // show.
    ec->invalidate(first.first());
    EXPECT_EQ(first.first()->valueForKey("speLibelle").toString(), "Réseaux");
    db->exec("DELETE FROM TEST_SPECIALITE WHERE SPE_KEY = 1");
    // This time there is no row left to read. The record object stays valid for those who hold it
    // and reports itself as deleted.
    ec->invalidate(first.first());
    EXPECT_TRUE(first.first()->isDeleted());
}

// Follows paths from speciality 1 over two to-one steps, its diploma and the year of that diploma,
// to the start 2026. Each step gives a record, which the next key is asked of.
TEST_P(AccessTest, KeyPathsFollowRelationships)
{
    const auto spe = fetch("Specialite", Qualifier::parse("speKey = 1")).first();
    EXPECT_EQ(spe->valueForKeyPath("toDiplome.toAnnee.annDebut").toLongLong(), 2026);
    EXPECT_EQ(spe->valueForKeyPath("toPersonne.persNom").toString(), "Durand");
    EXPECT_EQ(spe->valueForKeyPath("speDate").toDate(), QDate(2026, 9, 1));
    EXPECT_DOUBLE_EQ(spe->valueForKey("speCoef").toDouble(), 1.5);
    // Speciality 4 reaches no start of a year. A path that breaks off gives the null value and
    // does not throw, which agrees with the qualifier "toDiplome.toAnnee.annDebut = nil" matching
    // this row.
    const auto orphan = fetch("Specialite", Qualifier::parse("speKey = 4")).first();
    EXPECT_TRUE(foundation::isNullValue(orphan->valueForKeyPath("toDiplome.toAnnee.annDebut")));
    EXPECT_TRUE(foundation::isNullValue(orphan->valueForKey("speLibelle")));
    const auto l1 = fetch("Diplome", Qualifier::parse("dipCode = 'L1'")).first();
    // Through a to-many step the path gives a list with one entry for each related row: L1 has
    // specialities 1 and 2, hence two levels.
    const QVariantList levels = l1->valueForKeyPath("toSpecialites.speNiveau").toList();
    EXPECT_EQ(levels.size(), 2);
    // The related record is the object already in memory.
    EXPECT_EQ(recordFromVariant(spe->valueForKey("toDiplome")), l1);
}

TEST_P(AccessTest, OneQualifierOrReaderServesRecordsOfSeveralEntities)
{
    // dipCode is the key of a diploma and the third attribute of a speciality: a qualifier or a
    // reader that goes from one entity to the other reads each at its own place.
    const QualifierPtr q = Qualifier::parse("dipCode = %@", {"L1"});
    const auto diplomes = fetch("Diplome", nullptr);
    const auto specialites = fetch("Specialite", nullptr);
    // Made once, outside the loops, so that each reader meets records of different entities during
    // its life; new ones for each record would prove nothing about reuse.
    const KeyReader code(QStringLiteral("dipCode")), diplome(QStringLiteral("toDiplome")), personne(QStringLiteral("toPersonne"));
    // The second round starts with whatever the qualifier and the readers kept from the first and
    // must give the same answer.
    for (int tour = 0; tour < 2; ++tour) {
        QStringList retenus;
        // Specialities stand on both sides of the diplomas, which forces a change of entity in
        // both directions. They are walked twice in each round, hence specialities 1 and 2 twice
        // and diploma L1 once in the expected list.
        for (const auto& r : specialites + diplomes + specialites) {
            EXPECT_EQ(code.value(*r), r->valueForKey("dipCode"));
            if (q->evaluate(*r))
                retenus << r->entityName() + ':' + foundation::displayText(r->valueForKey(r->entityName() == "Diplome" ? "dipCode" : "speKey"));
        }
        retenus.sort();
        EXPECT_EQ(retenus, (QStringList{"Diplome:L1", "Specialite:1", "Specialite:1", "Specialite:2", "Specialite:2"}));
    }
    for (const auto& r : specialites) {
        SCOPED_TRACE(r->valueForKey("speKey").toInt());
        // The reader must reach the same object as the general way through valueForKey, and the
        // same null pointer where there is no related record.
        EXPECT_EQ(diplome.record(*r), recordFromVariant(r->valueForKey("toDiplome")));
        EXPECT_EQ(personne.record(*r), recordFromVariant(r->valueForKey("toPersonne")));
    }
    // A to-one relationship on an integer key answers the record in memory, or reads it.
    const auto spe = fetch("Specialite", Qualifier::parse("speKey = 1")).first();
    const RecordPtr lu = personne.record(*spe);
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->valueForKey("persNom").toString(), "Durand");
    EXPECT_EQ(personne.record(*spe), lu) << "the same object the second time";
    // A record first reached through a relationship is registered like a fetched one, so a later
    // fetch of that person finds it and makes no second object.
    EXPECT_EQ(fetch("Personne", Qualifier::parse("persNom = 'Durand'")).first(), lu);
    EXPECT_FALSE(personne.record(*fetch("Specialite", Qualifier::parse("speKey = 2")).first())) << "no person";
}

// Goes from an ordering done by the database to orderings done in memory by sortRecords, and ends
// by checking a sort on several keys against single sorts.
TEST_P(AccessTest, SortOrderings)
{
    // Specialities 1 and 3 share level 1, and the descending label decides between them: "Math..."
    // before "Informatique", so 3 comes before 1. Then follow 2 with level 2, 5 with level 3, and
    // 4, which has no level.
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
    // Specialities 1 and 2 belong to the same diploma and tie on its label; the second ordering
    // puts 1 before 2.
    sortRecords(list, {SortOrdering::ascending("toDiplome.dipLibelle", false), SortOrdering::ascending("speKey")});
    got.clear();
    for (const auto& r : list)
        got << r->valueForKey("speKey").toString();
    EXPECT_EQ(got, (QStringList{"4", "1", "2", "3", "5"}));

    // Orderings through relationships, one followed twice around another: the same order as
    // stable sorts by each ordering in turn, from the last one.
    const SortOrderings melees{SortOrdering::descending("toDiplome.dipCode"), SortOrdering::ascending("toPersonne.persNom"),
                               SortOrdering::descending("toDiplome.dipLibelle"), SortOrdering::descending("speKey")};
    // A copy of its own: sorting it leaves the order of the other list alone, so both ways of
    // sorting start from the same state.
    QList<RecordPtr> attendus = list;
    // The least important ordering is applied first and the most important last; each stable pass
    // keeps the earlier order among equals. The counter must be signed, or "o >= 0" would hold for
    // ever.
    for (qsizetype o = melees.size() - 1; o >= 0; --o)
        sortRecords(attendus, {melees[o]});
    sortRecords(list, melees);
    EXPECT_EQ(list, attendus);
    EXPECT_NE(list.first()->valueForKey("speKey"), attendus.last()->valueForKey("speKey"));
}

// The value at position i goes to the record keyed i + 1, so the expected keys say directly where
// each value ended up.
struct SortCase {
    const char* name;
    const char* attribute; // of Specialite, set on records keyed 1, 2, 3...
    QVariantList values;
    SortOrderings orderings;
    QStringList expected; // keys in sorted order
};

// The records are made in memory and never fetched, which allows values that the fixture does not
// hold. The expected lists state the order that the database is to give as well.
TEST_P(AccessTest, SortInMemoryFollowsTheDatabaseOrder)
{
    const QVariant nul = foundation::null();
    // In the first case "A" and "a" (keys 2 and 4) tie, then "b" and "B" (1 and 6), then null and
    // "" (3 and 5), giving 2, 4, 1, 6, 3, 5. Descending turns the groups round but not the records
    // inside them: 3, 5, 1, 6, 2, 4. Among the non-ASCII texts, U+1D49C starts with the code unit
    // D835 and so comes before U+FF21, though its code point is larger.
    const std::vector<SortCase> cases = {
        // Equal keys keep their order; empty texts sort with the nulls.
        {"case-insensitive", "speLibelle", {"b", "A", nul, "a", "", "B"}, {SortOrdering::ascending("speLibelle")},
         {"2", "4", "1", "6", "3", "5"}},
        {"descending, nulls first", "speLibelle", {"b", "A", nul, "a", "", "B"}, {SortOrdering::descending("speLibelle")},
         {"3", "5", "1", "6", "2", "4"}},
        {"case-sensitive", "speLibelle", {"b", "A", nul, "a", "", "B"}, {SortOrdering::ascending("speLibelle", false)},
         {"2", "6", "4", "1", "3", "5"}},
        // Upper case of non-ASCII texts (ß is SS), then UTF-16 code units as QString compares them.
        {"non-ASCII", "speLibelle",
         {QString::fromUtf8("é"), "E", "Z", QString::fromUtf8("\U0001D49C"), QString::fromUtf8("\uFF21"), QString::fromUtf8("ß"), "sr", "ST"},
         {SortOrdering::ascending("speLibelle")},
         {"2", "7", "6", "8", "3", "1", "4", "5"}},
        {"decimals", "speCoef", {1.5, nul, 0.25, 1.5, -2.0}, {SortOrdering::ascending("speCoef")}, {"5", "3", "1", "4", "2"}},
        {"integers, then key descending", "speNiveau", {qlonglong(2), nul, qlonglong(1), qlonglong(2), qlonglong(1)},
         {SortOrdering::ascending("speNiveau"), SortOrdering::descending("speKey")},
         {"5", "3", "4", "1", "2"}},
    };
    for (const auto& c : cases) {
        QList<RecordPtr> records;
        for (int i = 0; i < c.values.size(); ++i) {
            auto r = ec->createRecord("Specialite", false);
            r->takeValueForKey(qlonglong(i + 1), "speKey");
            r->takeValueForKey(c.values[i], c.attribute);
            records << r;
        }
        // In the last case keys 3 and 5 have level 1 and keys 1 and 4 level 2; the descending key
        // turns each pair round, giving 5, 3, 4, 1, and the null level of key 2 ends the list.
        sortRecords(records, c.orderings);
        QStringList got;
        for (const auto& r : records)
            got << r->valueForKey("speKey").toString();
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// An entity declared as a view is fetched by name and filtered on its attributes through the same
// calls as a table.
TEST_P(AccessTest, ViewsReadLikeTables)
{
    const auto rows = fetch("VTestComptes", Qualifier::parse("nombre >= 2"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->valueForKey("dipCode").toString(), "L1");
}

// Follows one selection through loading, two filters and an emptied list. A selected record that
// passes the new filter stays selected, otherwise the group falls back on the first displayed one.
TEST_P(AccessTest, DisplayGroupFiltersSortsAndKeepsSelection)
{
    // Counts the notices of a changed selection. It is declared before the group and so outlives
    // it, the group being given only its address.
    struct Delegate : DisplayGroupDelegate {
        int changes = 0;
        void displayGroupDidChangeSelectedObjects(DisplayGroup*) override { ++changes; }
    } delegate;
    DisplayGroup group;
    group.setDelegate(&delegate);
    // This option and the ordering are set before the objects, since loading them already sorts
    // the list and makes the first selection.
    group.setSelectsFirstObjectAfterFetch(true);
    group.setSortOrderings({SortOrdering::ascending("speKey")});
    group.setObjectArray(fetch("Specialite", nullptr));
    EXPECT_EQ(group.count(), 5);
    ASSERT_EQ(group.selectionIndexes(), QList<int>{0});
    // Loading, sorting and selecting together give exactly one notice, not one for each step.
    EXPECT_EQ(delegate.changes, 1);

    // The index counts in the displayed order, from 0: with ascending keys, 2 is speciality 3.
    group.setSelectionIndexes({2});
    const RecordPtr third = group.selectedObject();
    group.setQualifier(Qualifier::parse("speNiveau >= 1"));
    // A new qualifier takes effect on objects already loaded only with this call. Speciality 4 has
    // no level and drops out, which leaves four.
    group.updateDisplayedObjects();
    EXPECT_EQ(group.count(), 4);
    EXPECT_EQ(group.selectedObject(), third) << "a selected record that remains stays selected";

    group.setQualifier(Qualifier::parse("speNiveau = 2"));
    group.updateDisplayedObjects();
    EXPECT_EQ(group.selectedObject()->valueForKey("speKey").toInt(), 2) << "else the first is selected";
    // With no objects there is nothing to fall back on, so the selection becomes empty even though
    // the first one is to be selected after a fetch.
    group.setObjectArray({});
    EXPECT_TRUE(group.selectedObjects().isEmpty());
}

// Callers recognize a refusal by its Oracle code, so each backend has to report the same codes
// whatever its own driver says.
TEST_P(AccessTest, DatabaseRefusalsCarryOracleCodes)
{
    // Hides the empty list of values of the same name for the rest of this test. Nothing is added
    // to this registry, so the calls below depend on what the runner does without registered
    // procedures.
    database::ProcedureRegistry none;
    database::ProcedureRunner runner(*db, none);
    struct Case {
        const char* procedure;
        QVariantMap args;
        const char* code;
    };
    // In order: a diploma that does not exist, a required diploma left out, a diploma that still
    // has specialities, a row that is not there, a text of 41 characters that is too long, an
    // unknown argument and an unknown procedure. The last two share one code.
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
        // A refused call is reported in the result and does not throw, unlike insertRow further
        // down.
        const auto out = runner.call(c.procedure, c.args);
        EXPECT_FALSE(out.ok) << c.procedure;
        // Only the start is compared, which leaves the wording after the code free to differ.
        EXPECT_TRUE(out.error.startsWith(c.code)) << c.procedure << ": " << out.error.toStdString();
    }
    EXPECT_THROW(db->insertRow("Annee", {{"annKey", 2025}, {"annDebut", 2025}}), database::DatabaseError);
    // The same insertion once more, because EXPECT_THROW does not hand over the exception whose
    // text is to be read. The first attempt stored nothing, so the key 2025 is refused for the
    // same reason.
    try {
        db->insertRow("Annee", {{"annKey", 2025}, {"annDebut", 2025}});
    } catch (const database::DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith("ORA-00001")) << e.text().toStdString();
    }
}

// Rows as a join without distinct gives them: the same row may come twice.
class RepeatingSource : public DataSource {
public:
    // Kept as a member because model() hands out a reference into it, which must stay valid as
    // long as the source is used.
    std::shared_ptr<const Model> model_ = testing_support::testModel();
    // Values in the order annKey, annDebut, annCourante, as a select on the entity Annee would
    // deliver them.
    QList<QVariantList> rows;
    const Model& model() const override { return *model_; }
    SqlDialect dialect() const override { return SqlDialect::SQLite; }
    // The statement is ignored: whatever is asked for, all the rows come back in their order, so
    // qualifiers and limits have no effect on this source.
    void select(const SqlStatement&, const std::function<void(QVariant*, int)>& onRow) override
    {
        // Each row is copied, because the callback gets a pointer through which it may change or
        // empty the values, and the stored rows must survive.
        for (QVariantList row : rows)
            onRow(row.data(), int(row.size()));
    }
};

// Tells rows from records: the result has one entry for each row delivered, while the context
// holds one record for each key.
TEST(EditingContextTest, ARowTwiceInOneFetchIsOneRecord)
{
    RepeatingSource source;
    // Key 1 comes twice with different values, "O" and then "N", so it can be seen which of the
    // two rows wins.
    source.rows = {{qlonglong(1), qlonglong(2020), "O"}, {qlonglong(2), qlonglong(2021), "N"}, {qlonglong(1), qlonglong(2020), "N"}};
    EditingContext ec(&source);
    FetchSpecification demande;
    demande.entityName = "Annee";
    const auto first = ec.objectsWithFetchSpecification(demande);
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0], first[2]);
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(first[0]->valueForKey("annCourante").toString(), "N"); // the later row, as a refetch gives it
    EXPECT_EQ(ec.registeredCount(), 2);

    // The same keys in another order, with changed values and a new key 3. Records must be found
    // by key and not by position, and the new row must be read although nothing is refreshed.
    source.rows = {{qlonglong(2), qlonglong(2021), "O"}, {qlonglong(1), qlonglong(2020), "O"}, {qlonglong(3), qlonglong(2022), "O"}};
    demande.refreshesRefetchedObjects = false;
    const auto again = ec.objectsWithFetchSpecification(demande);
    ASSERT_EQ(again.size(), 3);
    EXPECT_EQ(again[0], first[1]);
    EXPECT_EQ(again[1], first[0]);
    EXPECT_EQ(again[1]->valueForKey("annCourante").toString(), "N"); // not refreshed
    // The registry is asked with the entity name and the list of key values, and must give the
    // object that the fetch returned.
    EXPECT_EQ(ec.registeredRecord("Annee", {qlonglong(3)}), again[2]);
    EXPECT_EQ(ec.registeredCount(), 3);
}

// The backend name becomes the end of each test name. GoogleTest allows only letters, digits and
// underscores there and wants each name once, so the names given by backends() must keep to that.
INSTANTIATE_TEST_SUITE_P(Backends, AccessTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
