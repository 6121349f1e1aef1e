/*
 * Checks how KVAConversions turns loose values and typed text into what the database, the forms
 * and the stored procedures expect. The tests are mostly tables of inputs looped over one
 * converter. Single-value conversions, calendar fields and times run on a converter without a data
 * bus, while the checks against the model and the multilingual texts first need a bus initialised
 * over a fresh sqlite database. Where a refusal may open an alert, the expected title and text are
 * queued in a ScriptedAlerts object before the call, so both the result and the message are
 * compared.
 */
#include "KVAConversions.h"
#include "KVADataBusOC.h"
#include "TestBackends.h"
#include "database/core/Schema.h"
#include "foundation/Decimal.h"
#include "foundation/Value.h"
#include "ui/ScriptedAlerts.h"

#include <QDateTime>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <limits>

namespace {

// ADD_FAILURE is non-fatal: a wrong alert marks the test as failed but the loop goes on, so the
// remaining rows of a table are still tried.
auto failOnMismatch() { return [](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }; }

// ---- conversions of one value ----

TEST(Conversions, EveryEmptyValueGivesThePlaceholderOfItsUse)
{
    KVAConversions c;
    // Besides the real nulls, three marker texts count as empty, and so does a double that is NaN.
    // A new spelling of "empty" belongs in this table, since the conversions below must agree with
    // estVide on it.
    const struct { const char* label; QVariant value; } empties[] = {
        {"no value", QVariant()},
        {"null value", foundation::null()},
        {"empty text", QString()},
        {"<null>", QStringLiteral("<null>")},
        {"NaN", QStringLiteral("NaN")},
        {"*nil*", QStringLiteral("*nil*")},
        {"decimal not a number", std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& e : empties) {
        SCOPED_TRACE(e.label);
        EXPECT_TRUE(KVAConversions::estVide(e.value));
        EXPECT_EQ(c.recupererChaine(e.value), "");
        EXPECT_EQ(c.recupererChaineDunObjet(e.value), "");
        EXPECT_EQ(c.recupererNotePourBase(e.value), "");
        // The placeholder here is one space, not the empty text the three string conversions above
        // give. Callers that compare with "" would miss it.
        EXPECT_EQ(c.recupererLong(e.value), " ");
        // The plain double has no way to say "nothing", so an empty value becomes 0.0 here, while
        // the QVariant conversions below keep it apart from zero.
        EXPECT_DOUBLE_EQ(c.recupererValeur(e.value), 0.0);
        for (const QVariant& v : {c.recupererEntier(e.value), c.recupererDecimal(e.value), c.recupererDecimalNumber(e.value),
                                  c.recupererDate(e.value), c.recupererDateHeure(e.value)})
            EXPECT_TRUE(foundation::isNullValue(v)) << "stored procedures get the null value";
    }

    // Comparisons are exact: these are values.
    for (const QString& s : {QStringLiteral(" "), QStringLiteral("nan"), QStringLiteral("<NULL>"), QStringLiteral("nil")}) {
        // Case and blanks matter: "nan" and "<NULL>" differ from the markers only in case, and a
        // single space is a value although it is also the placeholder of recupererLong.
        EXPECT_FALSE(KVAConversions::estVide(s)) << s.toStdString();
        EXPECT_EQ(c.recupererChaine(s), s);
        EXPECT_EQ(c.recupererLong(s), s);
    }
    EXPECT_EQ(c.recupererChaine(QStringLiteral("  a b ")), "  a b ") << "not trimmed";
    EXPECT_EQ(c.recupererChaine(qlonglong(42)), "42");
    EXPECT_EQ(c.recupererChaine(0), "0") << "zero is a value";
}

TEST(Conversions, NumbersReadTheLeadingNumberWithCommaOrPoint)
{
    KVAConversions c;
    // The integer reading stops at the decimal mark and drops the rest, so "-4,25" gives -4 and
    // "1,5e2" gives 1, while the decimal reading takes the exponent and gives 150. An exponent
    // without digits, as in "2e", is ignored. Text with no leading number gives 0, not the null
    // value that empty input gives.
    const struct { const char* text; qlonglong entier; double decimal; } cases[] = {
        {"12,5", 12, 12.5},
        {"12.5", 12, 12.5},
        {"-4", -4, -4.0},
        {"-4,25", -4, -4.25},
        {"3.7", 3, 3.7},
        {"abc", 0, 0.0},
        {"8h30", 8, 8.0},
        {" 7", 7, 7.0},
        {",5", 0, 0.5},
        {"12,", 12, 12.0},
        {"1,5e2", 1, 150.0},
        {"2e", 2, 2.0},
        {"10,25 points", 10, 10.25},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.text);
        const QString text = QString::fromUtf8(t.text);
        const QVariant entier = c.recupererEntier(text);
        // The kind is checked as well as the number, because QVariant would convert a text "12" in
        // toLongLong and hide a conversion that returned the text unchanged.
        EXPECT_EQ(foundation::kindOf(entier), foundation::ValueKind::Integer);
        EXPECT_EQ(entier.toLongLong(), t.entier);
        for (const QVariant& d : {c.recupererDecimal(text), c.recupererDecimalNumber(text)}) {
            EXPECT_EQ(foundation::kindOf(d), foundation::ValueKind::Decimal);
            EXPECT_DOUBLE_EQ(d.toDouble(), t.decimal);
        }
        EXPECT_DOUBLE_EQ(c.recupererValeur(text), t.decimal);
    }
    EXPECT_EQ(c.recupererEntier(QStringLiteral("99999999999999999999999")).toLongLong(), std::numeric_limits<qlonglong>::max())
        << "saturates, never wraps to a negative number";
    EXPECT_DOUBLE_EQ(c.recupererDecimal(12.3).toDouble(), 12.3) << "a number read back from a record";
}

TEST(Conversions, TheDecimalNumberIsExact)
{
    KVAConversions c;
    // The row with the double 2.675 expects the short decimal form, not the long binary expansion
    // of the nearest double, so a number read as double still gives the digits a user would write.
    const struct { QVariant value; const char* exact; } cases[] = {
        {QStringLiteral("2,675"), "2.675"}, {QStringLiteral("2.675"), "2.675"}, {QStringLiteral("10,25 points"), "10.25"},
        {QStringLiteral("1,5e2"), "150"},   {QStringLiteral("abc"), "0"},       {2.675, "2.675"},
        {qlonglong(-4), "-4"},
    };
    for (const auto& t : cases) {
        const QVariant v = c.recupererDecimalNumber(t.value);
        // A fatal check, because value<Decimal>() on a variant of an unrelated type would quietly
        // give a default Decimal and make the next line misleading.
        ASSERT_EQ(v.metaType(), QMetaType::fromType<foundation::Decimal>()) << t.exact;
        EXPECT_EQ(v.value<foundation::Decimal>().toString(), t.exact);
    }
    // The jury's two-decimal rounding needs the exact value: the double nearest 2.675 is below it.
    EXPECT_EQ(c.recupererDecimalNumber(QStringLiteral("2,675")).value<foundation::Decimal>().toString(2), "2,68");
    // The marker text is empty, hence null, whereas "abc" in the table above is a value without
    // digits and gives 0.
    EXPECT_TRUE(foundation::isNullValue(c.recupererDecimalNumber(QStringLiteral("NaN"))));
}

TEST(Conversions, MarksGoToTheDatabaseWithADecimalComma)
{
    KVAConversions c;
    // Point and comma both end up as a comma, for texts and for numbers, and a whole number gets
    // no decimal part: 3 stays "3", not "3,0".
    const struct { QVariant value; const char* expected; } cases[] = {
        {QStringLiteral("10.25"), "10,25"},
        {QStringLiteral("10,25"), "10,25"},
        {QStringLiteral("12"), "12"},
        {12.5, "12,5"},
        {qlonglong(3), "3"},
    };
    for (const auto& t : cases)
        EXPECT_EQ(c.recupererNotePourBase(t.value), QString::fromUtf8(t.expected)) << t.expected;
}

TEST(Conversions, DatesParseOnlyRealDays)
{
    KVAConversions c;
    // The day comes first: 01/02 is the first of February. Leading zeros may be left out, as the
    // next line shows.
    EXPECT_EQ(c.recupererDate(QStringLiteral("01/02/2010")), QVariant(QDate(2010, 2, 1)));
    EXPECT_EQ(c.recupererDate(QStringLiteral("1/2/2010")), QVariant(QDate(2010, 2, 1)));
    EXPECT_EQ(c.recupererDateHeure(QStringLiteral("01/02/2010 08:05")), QVariant(QDateTime(QDate(2010, 2, 1), QTime(8, 5))));
    // A day or month out of range, the ISO order, a two-digit year and a plain word are each
    // refused. The two-digit year is completed only in the calendar field checks further down, not
    // by this conversion.
    for (const char* bad : {"31/02/2010", "01/13/2010", "2010-02-01", "01/02/10", "demain"}) {
        EXPECT_FALSE(c.recupererDate(QString::fromUtf8(bad)).isValid()) << bad << ": no value, not a shifted date";
    }
    // The time check passes 24:00: it is the end of the day, not a date lost.
    EXPECT_EQ(c.recupererDateHeure(QStringLiteral("28/02/2010 24:00")), QVariant(QDateTime(QDate(2010, 3, 1), QTime(0, 0))));
    // Moving 24:00 to midnight of the next day has to carry over the month and the year too.
    EXPECT_EQ(c.recupererDateHeure(QStringLiteral("31/12/2010 24:00")), QVariant(QDateTime(QDate(2011, 1, 1), QTime(0, 0))));
    // Hour 24 passes only with minutes 00, and the day must exist before it is moved on: 30/02 at
    // 24:00 is refused, not turned into a day in March. A date without a time is refused as well.
    for (const char* bad : {"01/02/2010", "01/02/2010 25:00", "30/02/2010 08:00", "01/02/2010 24:01", "30/02/2010 24:00"})
        EXPECT_FALSE(c.recupererDateHeure(QString::fromUtf8(bad)).isValid()) << bad;
}

TEST(Conversions, PartsOfComboTextsAndTruncation)
{
    KVAConversions c;
    QLineEdit field;
    // Parts are separated by " ---> " and counted from 0, so this text has parts 0 to 2 and asking
    // for part 3 gives empty text. A text without the separator is wholly part 0.
    field.setText(QStringLiteral("L1 ---> Licence ---> 1"));
    EXPECT_EQ(c.recupererValeur(0, &field), "L1");
    EXPECT_EQ(c.recupererValeur(1, &field), "Licence");
    EXPECT_EQ(c.recupererValeur(3, &field), "");
    field.setText(QStringLiteral("FR"));
    EXPECT_EQ(c.recupererValeur(0, &field), "FR");
    EXPECT_EQ(c.recupererValeur(1, &field), "");
    // The null marker shown in a field is treated as empty and does not come back as a code.
    field.setText(QStringLiteral("<null>"));
    EXPECT_EQ(c.recupererValeur(0, &field), "");

    // The cut takes longueur characters from debut when that range fits in the text. Otherwise the
    // whole text comes back instead of a shorter piece: "Licence" has 7 characters, so 3 + 5 = 8
    // does not fit, while 7 + 0 does and gives "".
    const struct { int debut, longueur; const char* expected; } cuts[] = {
        {0, 3, "Lic"}, {3, 4, "ence"}, {3, 5, "Licence"}, {7, 0, ""}, {-1, 2, "Licence"},
    };
    for (const auto& t : cuts)
        EXPECT_EQ(c.truncateString(QStringLiteral("Licence"), t.debut, t.longueur), QString::fromUtf8(t.expected))
            << t.debut << "," << t.longueur;
}

// ---- checks against the model ----

class FieldChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto model = std::make_shared<orm::Model>();
        // The widths are chosen to give different limits. decimal(5,2) leaves 5 - 2 = 3 digits
        // before the mark, decimal(2,2) leaves none, int(4) allows four digits and no decimals,
        // and rang and libre have no declared width. Changing a width here changes the numbers in
        // the expected messages below.
        model->loadText(QStringLiteral(R"(
entity Note
  noteKey int key generated
  code text(4) required
  libelle text(3)
  valeur decimal(5,2)
  fraction decimal(2,2)
  annee int(4)
  rang int
  libre decimal
  jour date
)"),
                        QStringLiteral("checks.model"));
        db = testing_support::freshDatabase(QStringLiteral("sqlite"), model);
        bus.initDataBusWithModel(db.get(), nullptr);
    }

    // The order of these members matters: they are destroyed in reverse, so the converter goes
    // before the bus it points to, and the bus before the database it received as a raw pointer.
    std::unique_ptr<database::Database> db;
    KVADataBusOC bus;
    KVAConversions c{&bus};
};

TEST_F(FieldChecks, TypedValuesAgainstWidthPrecisionAndScale)
{
    const QString ok;
    // An empty refusal means the value is accepted without an alert. Signs and leading zeros do
    // not count as digits: "-999,99" and "0123" fit three places, and "0,75" fits a column with
    // none before the mark. Dates are not checked here, and a field or entity the model does not
    // know is let through.
    const struct { const char* value; const char* field; QString refusal; } cases[] = {
        {"abc", "Note.libelle", ok},
        {"abcd", "Note.libelle", "Erreur sur la longueur du champ : libelle - 3 maximum"},
        {"", "Note.libelle", ok},
        {"123.45", "Note.valeur", ok},
        {"123,45", "Note.valeur", ok},
        {"-999,99", "Note.valeur", ok},
        {"0123", "Note.valeur", ok},
        {"123.456", "Note.valeur", "Erreur sur la longueur de la partie DECIMALE : valeur - 2 maximum"},
        {"12,555", "Note.valeur", "Erreur sur la longueur de la partie DECIMALE : valeur - 2 maximum"},
        // Five digits with two decimals leave three before the mark: the column refuses 1234.
        {"1234", "Note.valeur", "Erreur sur la longueur de la partie ENTIERE : valeur - 3 maximum"},
        {"123456", "Note.valeur", "Erreur sur la longueur de la partie ENTIERE : valeur - 3 maximum"},
        {"1234,5", "Note.valeur", "Erreur sur la longueur de la partie ENTIERE : valeur - 3 maximum"},
        {"0,75", "Note.fraction", ok},
        {"1,75", "Note.fraction", "Erreur sur la longueur de la partie ENTIERE : fraction - 0 maximum"},
        {"2026", "Note.annee", ok},
        {"20261", "Note.annee", "Erreur sur la longueur de la partie ENTIERE : annee - 4 maximum"},
        {"12.5", "Note.annee", "Erreur sur la longueur de la partie DECIMALE : annee - 0 maximum"},
        {"12,5", "Note.rang", "Erreur sur la longueur de la partie DECIMALE : rang - 0 maximum"},
        {"123456789", "Note.rang", ok},
        {"123456789,123456", "Note.libre", ok},
        {"n'importe quoi", "Note.jour", ok},
        {"abcd", "Note.inconnu", ok},
        {"abcd", "Inconnue.libelle", ok},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.value) + " on " + t.field);
        ui::ScriptedAlerts alerts(failOnMismatch());
        if (!t.refusal.isEmpty())
            alerts.expect("Attention...", t.refusal);
        // Without a label argument, the messages name the attribute itself, such as libelle or
        // valeur.
        EXPECT_EQ(c.valeurValide(QString::fromUtf8(t.value), QString::fromUtf8(t.field)), t.refusal.isEmpty());
    }
}

TEST_F(FieldChecks, RequiredFieldsAndNumbersAreNamedAsTheFormLabelsThem)
{
    using V = KVAConversions::Vide;
    const QString ok;
    // An empty label falls back to the attribute name. Blanks alone count as missing for a
    // required field, although estVide takes a space for a value. Permis lifts only the obligation
    // to fill the field: "abcde" is still too long. Numbers must be numeric to the end, apart from
    // blanks around them, so "12,5x" is refused here even though the conversions would read 12.5
    // from it.
    const struct { const char* value; const char* field; const char* label; V vide; QString refusal; } cases[] = {
        {"", "Note.code", "Code", V::SelonModele, "Le champ « Code » est obligatoire : remplissez-le !"},
        {"  ", "Note.code", "Code", V::SelonModele, "Le champ « Code » est obligatoire : remplissez-le !"},
        {"<null>", "Note.code", "", V::SelonModele, "Le champ « code » est obligatoire : remplissez-le !"},
        {"", "Note.code", "Code", V::Permis, ok},           // the procedure makes it
        {"", "Note.noteKey", "Clé", V::SelonModele, ok},     // made by the database
        {"", "Note.annee", "Année", V::SelonModele, ok},     // not required
        {"abcde", "Note.code", "Code", V::Permis, "Erreur sur la longueur du champ : Code - 4 maximum"},
        {"20a4", "Note.annee", "Année", V::SelonModele, "Le champ « Année » attend un nombre : « 20a4 » n'en est pas un !"},
        {"douze", "Note.valeur", "Note", V::SelonModele, "Le champ « Note » attend un nombre : « douze » n'en est pas un !"},
        {"12,5x", "Note.valeur", "Note", V::SelonModele, "Le champ « Note » attend un nombre : « 12,5x » n'en est pas un !"},
        {"1.2.3", "Note.libre", "Libre", V::SelonModele, "Le champ « Libre » attend un nombre : « 1.2.3 » n'en est pas un !"},
        {"-", "Note.rang", "Rang", V::SelonModele, "Le champ « Rang » attend un nombre : « - » n'en est pas un !"},
        {" 12,5 ", "Note.valeur", "Note", V::SelonModele, ok},
        {",5", "Note.valeur", "Note", V::SelonModele, ok},
        {"+3", "Note.rang", "Rang", V::SelonModele, ok},
        {"12345", "Note.annee", "Année", V::SelonModele, "Erreur sur la longueur de la partie ENTIERE : Année - 4 maximum"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.value) + " on " + t.field);
        ui::ScriptedAlerts alerts(failOnMismatch());
        if (!t.refusal.isEmpty())
            alerts.expect("Attention...", t.refusal);
        EXPECT_EQ(c.valeurValide(QString::fromUtf8(t.value), QString::fromUtf8(t.field), QString::fromUtf8(t.label), t.vide),
                  t.refusal.isEmpty());
    }
}

// ---- dates and times typed in fields ----

class CalendarFields : public ::testing::Test {
protected:
    // Fixes today at 13 December 2026, so the completed month and year do not depend on the day
    // the tests run. December also has 31 days, which lets "31" alone be a real date.
    CalendarFields() { c.setDateDuJour([] { return QDate(2026, 12, 13); }); }
    KVAConversions c;
    QLineEdit field;
};

TEST_F(CalendarFields, DatesAreCompletedFromToday)
{
    const QString fmt = QStringLiteral("Date au format ddmmaaaa");
    const QString missing = QStringLiteral("Cette date n existe pas ");
    // Slashes are dropped and the digits read as day, month, year. Missing parts come from today,
    // and typed year digits replace the end of 2026: "31129" gives 2029, "311299" gives 2099 and
    // "3112026" gives 2026. A refused text stays in the field as typed.
    const struct { const char* typed; const char* shown; QString alert; } cases[] = {
        {"1", "01/12/2026", {}},
        {"31", "31/12/2026", {}},
        {"012", "01/02/2026", {}},
        {"3112", "31/12/2026", {}},
        {"31129", "31/12/2029", {}},
        {"311299", "31/12/2099", {}},
        {"3112026", "31/12/2026", {}},
        {"29022028", "29/02/2028", {}},
        {"31/12/2010", "31/12/2010", {}},
        {"01/02/10", "01/02/2010", {}},
        {"3002", "3002", missing},
        {"29022027", "29022027", missing},
        {"1/2/2010", "1/2/2010", missing}, // the digits 122010: day 12 of month 20
        {"0012", "0012", missing},
        {"ab12", "ab12", fmt},
        {"311220261", "311220261", fmt},
        {"<null>", "<null>", {}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.typed);
        ui::ScriptedAlerts alerts(failOnMismatch());
        if (!t.alert.isEmpty())
            alerts.expect("Date non valide", t.alert);
        field.setText(QString::fromUtf8(t.typed));
        EXPECT_EQ(c.valeurCalendrierValide(&field, false), t.alert.isEmpty());
        EXPECT_EQ(field.text(), QString::fromUtf8(t.shown));
    }
}

TEST_F(CalendarFields, DateAndTimeAreCompletedTogether)
{
    const QString fmt = QStringLiteral("Date au format jj/mm/aaaa HH:MM");
    // The result has its own column because a refused time gives false without an alert, so the
    // alert text alone cannot tell success. Date and time are separated by one space or one tab,
    // two spaces are a format error, and an empty field is accepted. 24:00 stays as typed here,
    // and only recupererDateHeure moves it to the next day.
    const struct { const char* typed; const char* shown; bool ok; QString alert; } cases[] = {
        {"01/02/2010 8:5", "01/02/2010 08:05", true, {}},
        {"0102\t8h", "01/02/2026 08:00", true, {}},
        {"1 24", "01/12/2026 24:00", true, {}},
        {"", "", true, {}},
        {"01/02/2010", "01/02/2010", false, fmt},
        {"01/02/2010  8:05", "01/02/2010  8:05", false, fmt},
        {" 8:05", " 8:05", false, fmt},    // no date at all
        {"// 8:05", "// 8:05", false, fmt},
        {"3002 10:00", "3002 10:00", false, QStringLiteral("Cette date n existe pas ")},
        {"01/02/2010 25", "01/02/2010 25", false, {}}, // a refused time says nothing
        {"01/02/2010\t12:60", "01/02/2010 12:60", false, {}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.typed);
        ui::ScriptedAlerts alerts(failOnMismatch());
        if (!t.alert.isEmpty())
            alerts.expect("Date non valide", t.alert);
        field.setText(QString::fromUtf8(t.typed));
        EXPECT_EQ(c.valeurCalendrierValide(&field, true), t.ok);
        EXPECT_EQ(field.text(), QString::fromUtf8(t.shown));
    }
}

TEST_F(CalendarFields, TimesAreCompletedOrSilentlyRefused)
{
    ui::ScriptedAlerts alerts(failOnMismatch()); // no alert at all
    // Point, comma and colon all separate hours from minutes. A single minute digit is padded in
    // front, so "8.5" is five past eight, not half past. Missing minutes become 00.
    const struct { const char* typed; const char* shown; } accepted[] = {
        {"8", "08:00"}, {"8.5", "08:05"}, {"8:30", "08:30"}, {"24:00", "24:00"}, {"24", "24:00"}, {"0", "00:00"},
        {"00:", "00:00"}, {"12,", "12:00"}, {"8h", "08:00"}, {"23:59", "23:59"}, {"12,45", "12:45"},
    };
    for (const auto& t : accepted) {
        // The text to check is passed as an argument, so the field starts with an unrelated word.
        // That shows an accepted time is written to it, and in the loop below that a refused one
        // leaves it alone.
        field.setText(QStringLiteral("avant"));
        EXPECT_TRUE(c.verificationHoraire(&field, QString::fromUtf8(t.typed))) << t.typed;
        EXPECT_EQ(field.text(), QString::fromUtf8(t.shown)) << t.typed;
    }
    for (const char* refused : {"24:30", "24:5", "25", "-1:00", "12:60", "123456", "007", "14h", "ab", "", "1:2:3", "8:x", ":30"}) {
        field.setText(QStringLiteral("avant"));
        EXPECT_FALSE(c.verificationHoraire(&field, QString::fromUtf8(refused))) << refused;
        EXPECT_EQ(field.text(), "avant") << refused;
    }
}

// ---- multilingual texts ----

TEST(MultilingualTexts, ReadByTheNumberOfTheFirstShownRecord)
{
    auto db = testing_support::freshDatabase(QStringLiteral("sqlite"), orvanel::standardModel());
    // A text is found by its number together with country and language. Number 7 exists in two
    // languages, and number 8 has a row whose text is null, to tell a null text from a missing
    // row.
    db->insertRow("PalstTexteMultilingue", {{"tmuOrdre", 7}, {"cPays", "FR"}, {"cLangue", "FR"}, {"tmuTexte", "Objectifs"}});
    db->insertRow("PalstTexteMultilingue", {{"tmuOrdre", 7}, {"cPays", "GB"}, {"cLangue", "EN"}, {"tmuTexte", "Aims"}});
    db->insertRow("PalstTexteMultilingue", {{"tmuOrdre", 8}, {"cPays", "FR"}, {"cLangue", "FR"}, {"tmuTexte", foundation::null()}});
    // Any record whose attribute holds a text number will do as the complement record.
    db->insertRow("VrelFormationAnnee", {{"fannKey", 7}, {"fannDebut", 2026}});
    db->insertRow("VrelFormationAnnee", {{"fannKey", 8}, {"fannDebut", 2027}});
    KVADataBusOC bus;
    bus.initDataBusWithModel(db.get(), &orvanel::standardProcedures());
    QStringList titles;
    // The third hook receives window titles. Collecting them lets the end of the test prove that
    // the lookups set none.
    bus.setHooks({{}, {}, [&](const QString& t) { titles << t; }, {}});
    KVAConversions c(&bus);
    ui::ScriptedAlerts alerts(failOnMismatch());

    orm::DisplayGroup group;
    // A single space is the answer when there is nothing to show, the same placeholder as
    // recupererLong gives.
    EXPECT_EQ(c.recupererTexteDe("fannKey", &group, "FR", "FR"), " ") << "an empty group";
    EXPECT_EQ(c.recupererTexteDe("fannKey", nullptr, "FR", "FR"), " ");

    // Sorting by key fixes the positions used in the table: index 0 is the record with key 7 and
    // index 1 the one with key 8.
    const auto years = bus.fetchArray("VrelFormationAnnee", nullptr, {orm::SortOrdering("fannKey")});
    // Must be fatal, since the loop below indexes both records.
    ASSERT_EQ(years.size(), 2);
    // Cleared after the fetch, so that a title set while loading is not blamed on the lookups.
    titles.clear();
    const struct { int first; const char* key; const char* langue; const char* pays; const char* text; } cases[] = {
        {0, "fannKey", "FR", "FR", "Objectifs"},
        {0, "fannKey", "EN", "GB", "Aims"},
        {0, "fannKey", "EN", "FR", " "},   // language and country are not swapped
        {0, "fannKey", "DE", "DE", " "},
        {1, "fannKey", "FR", "FR", " "},   // the row is there, its text is null
        {0, "fannFin", "FR", "FR", " "},   // no text number
        {0, "fannDebut", "FR", "FR", " "}, // a number without a text
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.key) + " " + t.langue + "/" + t.pays);
        // The other record is put second, so a lookup that read any record but the first would
        // find the wrong text number: with first = 1, key 8 must give the space and not
        // "Objectifs".
        group.setObjectArray({years[t.first], years[1 - t.first]});
        EXPECT_EQ(c.recupererTexteDe(t.key, &group, t.langue, t.pays), QString::fromUtf8(t.text));
    }
    EXPECT_TRUE(titles.isEmpty()) << "the lookup does not touch the window title";
}

} // namespace
