// The transcript rows as the rules rewrite them for print: which session a row shows, which
// credits an element keeps, the bonus texts, the options and the display filter; and the same
// rules as the registration sheet applies them.
#include "ReglesReleves.h"

#include <gtest/gtest.h>

using releves::Criteres;
using releves::Disposition;
using releves::Ligne;

namespace {

// An element row of session 1 and 2 results, credits 3 on a base of 20.
Ligne element(const QVariantMap& changes = {})
{
    // The default row is settled in session 1 for semester and unit, but its element has state 0,
    // so the credit rule has to judge the marks: 12.0 on a base of 20 is above half and keeps the
    // 3 credits. Semester and unit values differ between the sessions (10.5 and 11.5, 11.0 and
    // 13.0), which shows which session a rule has copied. The element's own marks are 12.0 in both
    // sessions, so a case about them must set its own.
    Ligne l{{"mrueKey", 7},          {"mrecKey", 9},          {"imrsemEtat", 1},       {"imrueEtat", 1},        {"imrecEtat", 0},
            {"imrecAbsence1", 0},    {"imrecAbsence2", 0},    {"imrecMention1", 0},    {"imrecMention2", 0},    {"imrecMoyenne1", 12.0},
            {"imrecMoyenne2", 12.0}, {"imrecNote1", 12.0},    {"imrecNote2", 12.0},    {"imrecPoints1", 3},     {"imrecPoints2", 3},
            {"imrecBase", 20},       {"imrueMoyenne1", 11.0}, {"imrueMoyenne2", 13.0}, {"imrueNote1", 11.0},    {"imrueNote2", 13.0},
            {"imruePoints1", 6},     {"imruePoints2", 6},     {"imrueDispense", 0},    {"imrecDispense", 0},    {"imrsemMoyenne1", 10.5},
            {"imrsemMoyenne2", 11.5}, {"imrsemNote1", 10.5},  {"imrsemNote2", 11.5},   {"imrsemBaseLibelle21", "/ 20"},
            {"imrsemBaseLibelle22", "/ 20 (S2)"}};
    // An insert on a key already present replaces its value, so a case names only the fields that
    // depart from the default row; a key not in the defaults is added.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        l.insert(it.key(), it.value());
    return l;
}

// Options other than session and layout keep the defaults of Criteres; the options test relies on
// this to check what a plain transcript prints.
Criteres criteres(int session, Disposition d = Disposition::A)
{
    Criteres c;
    c.session = session;
    c.disposition = d;
    return c;
}

// The printed credits are read from imrecPoints1 whatever the session, because the rules bring the
// chosen result into the session-1 field. State 0 means the marks decide: an average below half
// the base, an absence or mention 6 empties the credits, while another mention keeps them even at
// 4 on 20.
TEST(ReglesReleves, CreditsOfAnElementBySessionAndState)
{
    // The boundary is half the base, itself included: with base 20, "9,99" (a text with a decimal
    // comma) loses the 3 credits and 10 keeps them. In session 2 the session-2 fields are judged,
    // so 9.5 loses despite a 15 in session 1. With state 2, imrecPoints2 is shown as it stands,
    // hence 4 in spite of mention 6. The last case sets imrueEtat to 2, since layout C would
    // otherwise blank the session-2 average and the credits with it.
    const struct {
        const char* cas;
        int session;
        QVariantMap ligne;
        QVariant credits; // imrecPoints1 after the rules
    } cas[] = {
        {"session 1, state 0, 9.99 on 20", 1, {{"imrecMoyenne1", "9,99"}}, QString()},
        {"session 1, state 0, exactly half", 1, {{"imrecMoyenne1", 10}}, 3},
        {"session 1, state 0, absent", 1, {{"imrecAbsence1", 1}}, QString()},
        {"session 1, state 0, failed by the jury", 1, {{"imrecMention1", 6}}, QString()},
        {"session 1, state 0, a mention keeps a low mark", 1, {{"imrecMention1", 1}, {"imrecMoyenne1", 4}}, 3},
        {"session 1, state 0, no mark at all", 1, {{"imrecMoyenne1", QVariant()}}, QString()},
        {"session 1, state 2, good marks", 1, {{"imrecEtat", 2}, {"imrecMoyenne1", 18}}, QString()},
        {"session 1, state 1, bad marks", 1, {{"imrecEtat", 1}, {"imrecMoyenne1", 2}, {"imrecAbsence1", 1}}, 3},
        {"session 2, state 0, session 2 below half", 2, {{"imrecMoyenne2", 9.5}, {"imrecMoyenne1", 15}}, QString()},
        {"session 2, state 0, session 2 absent", 2, {{"imrecAbsence2", 2}}, QString()},
        {"session 2, state 2, session 2 failed: only state 0 loses", 2, {{"imrecEtat", 2}, {"imrecMention2", 6}, {"imrecPoints2", 4}}, 4},
        {"session 2, state 0, passed", 2, {{"imrecMoyenne2", 10}, {"imrueEtat", 2}}, 3},
    };
    for (const auto& c : cas) {
        for (Disposition d : {Disposition::A, Disposition::B, Disposition::C}) {
            if (d == Disposition::C && c.session == 1)
                continue; // refused before any row is read
            // reglesSession rewrites the row in place, so a new one is built for each layout;
            // reusing it would feed the second layout values already moved or blanked by the
            // first.
            Ligne l = element(c.ligne);
            releves::reglesSession(l, criteres(c.session, d));
            EXPECT_EQ(l.value("imrecPoints1"), c.credits) << c.cas << " layout " << int(d);
        }
    }
}

// Semester, unit and element are each decided by their own state, not by that of the semester. In
// the first row only the unit has state 2, so it alone moves from 11.0 to 13.0 while the semester
// stays at 10.5.
TEST(ReglesReleves, SessionTwoShowsTheLatestResultInTheSessionOneFields)
{
    // Semester settled in session 1 keeps its session-1 values; settled in session 2 shows them.
    Ligne l = element({{"imrsemEtat", 1}, {"imrueEtat", 2}, {"imrecEtat", 1}});
    releves::reglesSession(l, criteres(2, Disposition::A));
    EXPECT_EQ(l.value("imrsemNote1"), 10.5);
    EXPECT_EQ(l.value("imrsemBaseLibelle21"), "/ 20");
    EXPECT_EQ(l.value("imrueNote1"), 13.0) << "the unit was settled in session 2";
    EXPECT_EQ(l.value("imrecNote1"), 12.0);

    // The semester's average, mark and base label move together, or the printed mark would stand
    // beside the base of the other session. The element's session-2 credits are empty here and are
    // copied empty: the 3 credits of session 1 must not survive beside a mark of 8.0.
    l = element({{"imrsemEtat", 2}, {"imrecEtat", 2}, {"imrecNote2", 8.0}, {"imrecPoints2", QString()}});
    releves::reglesSession(l, criteres(2, Disposition::B));
    EXPECT_EQ(l.value("imrsemNote1"), 11.5);
    EXPECT_EQ(l.value("imrsemMoyenne1"), 11.5);
    EXPECT_EQ(l.value("imrsemBaseLibelle21"), "/ 20 (S2)");
    EXPECT_EQ(l.value("imrecNote1"), 8.0);
    EXPECT_EQ(l.value("imrecPoints1"), QString());
}

// Layout C keeps both sessions side by side, so marks are not moved into the session-1 fields;
// what a unit settled in session 1 has no use for is blanked in the second column instead.
TEST(ReglesReleves, TwoColumnsHideTheSecondSessionOfAUnitSettledInTheFirst)
{
    // The element's session-2 fields are blanked for the four exemptions tried, but the unit's own
    // session-2 mark only for 5 and 6. Exemption 4 leaves it here, whereas the registration sheet
    // blanks it.
    const struct {
        int dispense;
        bool uniteMasquee;
    } cas[] = {{0, false}, {5, true}, {6, true}, {4, false}};
    for (const auto& c : cas) {
        // imrecPoints2 is 2 and the default imrecPoints1 is 3, so finding 2 in the first column
        // shows that the credits were copied before the second column was blanked. In the opposite
        // order the first column would receive the blank.
        Ligne l = element({{"imrueEtat", 1}, {"imrueDispense", c.dispense}, {"imrecEtat", 2}, {"imrecPoints2", 2}});
        releves::reglesSession(l, criteres(2, Disposition::C));
        EXPECT_EQ(l.value("imrecMoyenne2"), " ");
        EXPECT_EQ(l.value("imrecNote2"), " ");
        EXPECT_EQ(l.value("imrecPoints2"), " ");
        EXPECT_EQ(l.value("imrecPoints1"), 2) << "the element's latest credits, kept since its state is not 0";
        EXPECT_EQ(l.value("imrecNote1"), 12.0) << "marks of both columns stay in their own fields";
        // The blank of this layout is one space, not the empty text that marks lost credits, so
        // the comparison must be with " " exactly.
        EXPECT_EQ(l.value("imrueNote2") == QVariant(" "), c.uniteMasquee) << c.dispense;
    }
    // The blanked session-2 average counts as 0 in the credit rule.
    Ligne l = element({{"imrueEtat", 1}});
    // The element has state 0 here, so its average is judged: the blank reads as 0, which is below
    // 10, and the 3 credits go although both averages were 12 at the start.
    releves::reglesSession(l, criteres(2, Disposition::C));
    EXPECT_EQ(l.value("imrecPoints1"), QString());
}

// The text is "dont " followed by the parts that have a value, joined by " - ": first the jury
// points, then the bonus preceded by its word. Without either part the whole text is empty, with
// no "dont" left alone.
TEST(ReglesReleves, BonusTexts)
{
    // Values may come as numbers, as texts with a decimal comma or as the text "<null>", which
    // counts as no value; they print with two decimals and a point. For example 1.5, 0.25 and
    // "Sport" give "dont 1.50 Points Jury - Sport 0.25". An empty word goes with its space,
    // leaving "- 0.25".
    const struct {
        QVariant jury, bonus;
        QString mot, texte;
    } cas[] = {
        {0.5, QVariant(), "Bonification", "dont 0.50 Points Jury"},
        {QVariant(), "0,25", "Bonification", "dont Bonification 0.25"},
        {0.5, 0.25, "Bonification", "dont 0.50 Points Jury - Bonification 0.25"},
        {QVariant(), QVariant(), "Bonification", ""},
        {"<null>", "", "Bonification", ""},
        {1.5, 0.25, "Sport", "dont 1.50 Points Jury - Sport 0.25"},
        {1.5, 0.25, "", "dont 1.50 Points Jury - 0.25"},
        {QVariant(), 0.25, "", "dont 0.25"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(releves::texteBonification(c.jury, c.bonus, c.mot), c.texte) << c.texte.toStdString();
}

TEST(ReglesReleves, OptionsBlankWhatIsNotAsked)
{
    // The optional fields are filled in, so an empty one after the rules comes from an option and
    // not from the row. The track label and the unit's credits are not flat fields: they lie in
    // nested maps that follow the relations, and the rules must bring them up as mparLibelle and
    // imruePointsUe.
    Ligne base = element({{"imrueMentionLibelle1", "Bien"}, {"imrueMentionLibelle2", "Passable"}, {"imrsemMentionLibelle1", "Assez Bien"},
                          {"imrsemMentionLibelleCourt1", "AB"}, {"imrsemMentionLibelle2", "Bien"}, {"imrsemMentionLibelleCourt2", "B"},
                          {"rangLibelle", "3 / 40"}, {"imdivLibelle1", "Stage"}, {"imcomLibelle", "Compensé"}, {"imrsemPoints1", 30},
                          {"toVrelMaquetteRepartitionSem", QVariantMap{{"toVrelMaquetteParcours", QVariantMap{{"mparLibelle", "Parcours general"}}}}},
                          {"toVrelMaquetteRepartitionUe", QVariantMap{{"toVrelMaquetteUe", QVariantMap{{"muePoints", 6}}}}}});
    // Each call starts from default criteria and a copy of the base row, so the options of one
    // check do not carry over to the next.
    auto avec = [&](auto change) {
        Criteres c = criteres(1);
        change(c);
        Ligne l = base;
        releves::reglesOptions(l, c);
        return l;
    };
    // Mentions: 1 keeps the unit labels and prints the short semester labels; 2 the other way round.
    Ligne l = avec([](Criteres& c) { c.mentions = 1; });
    EXPECT_EQ(l.value("imrueMentionLibelle1"), "Bien");
    EXPECT_EQ(l.value("imrsemMentionLibelle1"), "AB");
    EXPECT_EQ(l.value("imrsemMentionLibelle2"), "B");
    l = avec([](Criteres& c) { c.mentions = 2; });
    EXPECT_EQ(l.value("imrueMentionLibelle1"), QString());
    EXPECT_EQ(l.value("imrsemMentionLibelle1"), "Assez Bien");
    // Value 0 drops the unit labels as 2 does, and still puts the short semester labels in place
    // of the long ones as 1 does. The semester mention is removed by its own option,
    // mentionSemestre.
    l = avec([](Criteres& c) { c.mentions = 0; });
    EXPECT_EQ(l.value("imrueMentionLibelle2"), QString());
    EXPECT_EQ(l.value("imrsemMentionLibelle1"), "AB");

    // Defaults: no track, no rank; extra lines, semester mention and results, credits kept.
    l = avec([](Criteres&) {});
    EXPECT_EQ(l.value("mparLibelle"), QString());
    EXPECT_EQ(l.value("rangLibelle"), QString());
    EXPECT_EQ(l.value("imdivLibelle1"), "Stage");
    EXPECT_EQ(l.value("imrsemPoints1"), 30);
    EXPECT_EQ(l.value("imruePointsUe"), 6);
    l = avec([](Criteres& c) { c.parcours = true; c.rang = true; });
    EXPECT_EQ(l.value("mparLibelle"), "Parcours general");
    EXPECT_EQ(l.value("rangLibelle"), "3 / 40");

    // The credits option reaches the three levels and both sessions, and also imruePointsUe, which
    // the rules themselves derive from muePoints; blanking only the fields present in the row
    // would leave that 6 on the page.
    l = avec([](Criteres& c) { c.credits = false; });
    for (const char* champ : {"imrsemPoints1", "imrsemPoints2", "imruePointsUe", "imruePoints1", "imruePoints2", "imrecPoints1", "imrecPoints2"})
        EXPECT_EQ(l.value(champ), QString()) << champ;
    l = avec([](Criteres& c) { c.resultatsSemestre = false; c.mentionSemestre = false; c.divers = false; });
    for (const char* champ : {"imrsemNote1", "imrsemNote2", "imcomLibelle", "imrsemMentionLibelle1", "imrsemMentionLibelleCourt2", "imdivLibelle1"})
        EXPECT_EQ(l.value(champ), QString()) << champ;
    // The element credits stay at 3: dropping the semester results does not act as dropping the
    // credits.
    EXPECT_EQ(l.value("imrecPoints1"), 3);
}

TEST(ReglesReleves, CreditsOfTheUnitByKindOfRow)
{
    // The two relations lead to different credits, 6 and 4, so the result tells which one was
    // followed when a row holds both. A row with an element takes the first, and a row with
    // mrecKey 0 the second.
    const QVariantMap ue{{"toVrelMaquetteUe", QVariantMap{{"muePoints", 6}}}};
    const QVariantMap ueX{{"toVrelMaquetteUeX", QVariantMap{{"muePoints", 4}}}};
    const struct {
        const char* cas;
        QVariantMap ligne;
        QVariant points;
    } cas[] = {
        {"element of a placed unit", {{"toVrelMaquetteRepartitionUe", ue}, {"toVrelMaquetteRepartitionUeX", ueX}}, 6},
        {"unit taken elsewhere", {{"mrecKey", 0}, {"toVrelMaquetteRepartitionUe", ue}, {"toVrelMaquetteRepartitionUeX", ueX}}, 4},
        {"element without unit placement", {{"mrueKey", 0}, {"imruePoints1", 5}}, 5},
        {"nothing to follow", {}, QVariant()},
    };
    for (const auto& c : cas) {
        // The last case has a unit key but no relation to follow. The answer is then empty and
        // does not fall back on the row's imruePoints1, which is 6; only a row with mrueKey 0 uses
        // that field. Comparing through chaine sets the texts side by side, so the type holding
        // the number does not matter.
        const QVariant p = releves::pointsUe(element(c.ligne));
        EXPECT_EQ(releves::chaine(p), releves::chaine(c.points)) << c.cas;
    }
}

TEST(ReglesReleves, FilterKeepsTheStudentsSettledInTheChosenSession)
{
    // Student 3 has no semester state: an active filter leaves such a row out for either session,
    // and only the unfiltered call returns it.
    const QList<Ligne> lignes{element({{"etudNumero", 1}, {"imrsemEtat", 1}}), element({{"etudNumero", 2}, {"imrsemEtat", 2}}),
                              element({{"etudNumero", 3}, {"imrsemEtat", QVariant()}})};
    auto numeros = [](const QList<Ligne>& ls) {
        QList<int> n;
        for (const auto& l : ls)
            n << l.value("etudNumero").toInt();
        return n;
    };
    EXPECT_EQ(numeros(releves::filtrerReleve(lignes, 2, 2)), QList<int>{2});
    EXPECT_EQ(numeros(releves::filtrerReleve(lignes, 2, 1)), QList<int>{1});
    // The extra parentheses keep the macro from taking the commas between the braces for
    // separators of its own arguments.
    EXPECT_EQ(numeros(releves::filtrerReleve(lignes, 0, 2)), (QList<int>{1, 2, 3}));
}

// The sheet has no session chosen by the user: the semester's state decides for the row. State 1
// applies the session-1 credit rule, and state 2 judges the session-2 results.
TEST(ReglesReleves, RegistrationSheetRules)
{
    // Three kinds of blank are told apart. Credits lost in session 1 or in an exchange are an
    // empty text, credits lost in session 2 outside an exchange print as "0.00", and a field
    // hidden by an exemption holds one space. Exemption numbers do not mean the same at both
    // levels: 13 blanks a unit's session-2 mark but leaves an element's in place.
    const struct {
        const char* cas;
        // For an exchange, the results of a semester settled in session 2 move into the session-1
        // fields as on a transcript: the semester mark goes from 10.5 to 11.5 with its base label.
        bool echange;
        QVariantMap ligne;
        // Only the fields listed are compared, so a case says nothing about the others.
        QVariantMap attendu;
    } cas[] = {
        {"settled in session 1, element state 2", false, {{"imrecEtat", 2}}, {{"imrecPoints1", QString()}}},
        {"session 2, below half", false, {{"imrsemEtat", 2}, {"imrecMoyenne2", 9.5}}, {{"imrecPoints1", "0.00"}}},
        {"session 2, exactly half", false, {{"imrsemEtat", 2}, {"imrueEtat", 2}, {"imrecMoyenne2", 10}}, {{"imrecPoints1", 3}}},
        {"exchange, session 2, below half", true, {{"imrsemEtat", 2}, {"imrecMoyenne2", 9.5}}, {{"imrecPoints1", QString()}, {"imrsemNote1", 11.5}}},
        {"element exemption 10", false, {{"imrsemEtat", 2}, {"imrueEtat", 2}, {"imrecDispense", 10}},
         {{"imrecPoints1", " "}, {"imrecPoints2", " "}}},
        {"element exemption 14", false, {{"imrsemEtat", 2}, {"imrueEtat", 2}, {"imrecDispense", 14}},
         {{"imrecMoyenne2", " "}, {"imrecNote2", " "}, {"imrecPoints2", " "}, {"imrecNote1", 12.0}}},
        {"unit settled in session 1, exemption 13", false, {{"imrsemEtat", 2}, {"imrueEtat", 1}, {"imrueDispense", 13}},
         {{"imrueNote2", " "}, {"imrecNote2", " "}}},
        {"bonus texts", false, {{"imrsemPointJury", 1.5}, {"imrsemPonderation", 0.25}, {"imruePonderation", 0.25}},
         {{"imrsemBonification", "dont 1.50 Points Jury - 0.25"}, {"imrueBonification", "dont Bonification 0.25"}}},
        {"session 2, absent", false, {{"imrsemEtat", 2}, {"imrueEtat", 2}, {"imrecAbsence2", 1}}, {{"imrecPoints1", "0.00"}}},
        {"session 2, failed by the jury", false, {{"imrsemEtat", 2}, {"imrueEtat", 2}, {"imrecMention2", 6}, {"imrecMoyenne2", 15}},
         {{"imrecPoints1", "0.00"}}},
        {"session 2, a mention keeps a low mark", false, {{"imrsemEtat", 2}, {"imrueEtat", 2}, {"imrecMention2", 1}, {"imrecMoyenne2", 4}},
         {{"imrecPoints1", 3}}},
        {"session 2, element state 2 keeps its session-2 credits", false,
         {{"imrsemEtat", 2}, {"imrueEtat", 2}, {"imrecEtat", 2}, {"imrecPoints2", 4}, {"imrecMention2", 6}, {"imrecMentionLibelle2", "Aj"}},
         {{"imrecPoints1", 4}, {"imrecMention1", 6}, {"imrecMentionLibelle1", "Aj"}}},
        {"session 2, unit not settled in session 1 shows its session-2 credits", false,
         {{"imrsemEtat", 2}, {"imrueEtat", 2}, {"imruePoints2", 4}, {"imrueMention2", 2}},
         {{"imruePoints1", 4}, {"imrueMention1", 2}, {"imrueNote2", 13.0}}},
        {"unit settled in session 1, exemption 4 blanks it", false, {{"imrsemEtat", 2}, {"imrueEtat", 1}, {"imrueDispense", 4}},
         {{"imrueMoyenne2", " "}, {"imruePoints2", " "}, {"imrecMoyenne2", " "}}},
        {"unit settled in session 1, exemption 8 keeps it", false, {{"imrsemEtat", 2}, {"imrueEtat", 1}, {"imrueDispense", 8}},
         {{"imrueNote2", 13.0}, {"imrecNote2", " "}}},
        {"element exemption 4", false, {{"imrsemEtat", 2}, {"imrueEtat", 2}, {"imrecDispense", 4}}, {{"imrecNote2", " "}, {"imrecPoints2", " "}}},
        {"element exemption 12", false, {{"imrsemEtat", 2}, {"imrueEtat", 2}, {"imrecDispense", 12}}, {{"imrecMoyenne2", " "}}},
        {"element exemption 13 is not blanked", false, {{"imrsemEtat", 2}, {"imrueEtat", 2}, {"imrecDispense", 13}}, {{"imrecNote2", 12.0}}},
        {"exchange, semester settled in session 2", true, {{"imrsemEtat", 2}, {"imrueEtat", 2}, {"imrecEtat", 2}, {"imrecNote2", 8.0}},
         {{"imrsemNote1", 11.5}, {"imrsemBaseLibelle21", "/ 20 (S2)"}, {"imrueNote1", 13.0}, {"imrecNote1", 8.0}, {"imrecPoints1", 3}}},
        {"exchange, exactly half keeps the credits", true, {{"imrsemEtat", 2}, {"imrecMoyenne2", 10}}, {{"imrecPoints1", 3}}},
        {"settled in session 1, state 0, below half", false, {{"imrecMoyenne1", 9.5}}, {{"imrecPoints1", QString()}, {"imrecNote2", 12.0}}},
        {"settled in session 1, state 1, absent", true, {{"imrecEtat", 1}, {"imrecAbsence1", 1}}, {{"imrecPoints1", 3}}},
        {"weighting alone", false, {{"imrsemPonderation", 0.25}, {"imruePointJury", 1.5}, {"imruePonderation", 0.25}},
         {{"imrsemBonification", "dont 0.25"}, {"imrueBonification", "dont 1.50 Points Jury - Bonification 0.25"}}},
        {"no bonus", false, {}, {{"imrsemBonification", ""}, {"imrueBonification", ""}}},
        {"unit credits of a row without element", false,
         {{"mrecKey", 0}, {"toVrelMaquetteRepartitionUeX", QVariantMap{{"toVrelMaquetteUeX", QVariantMap{{"muePoints", 5}}}}}},
         {{"imruePointsUe", 5}}},
    };
    for (const auto& c : cas) {
        const Ligne l = releves::reecrireFiche({element(c.ligne)}, c.echange).first();
        for (auto it = c.attendu.begin(); it != c.attendu.end(); ++it)
            EXPECT_EQ(l.value(it.key()), it.value()) << c.cas << ": " << it.key().toStdString();
    }
}

// State 1 keeps the session-1 result; the other states tried, 0, 2 and none, show session 2. Year
// and subject are decided separately: with iuvEtat 1 and iueEtat 2 the year keeps 12.5 while the
// subject goes from 7.0 to 11.0.
TEST(ReglesReleves, FormerTranscriptRows)
{
    // Weightings and rank are filled in here so that their removal can be seen: the rewritten rows
    // hold a space for the four weightings and an empty text for the rank.
    const Ligne avant{{"iuvEtat", 1},          {"iuvSession1", "ADM"},    {"iuvSession2", "AJ"},  {"iuvNote1", 12.5},
                      {"iuvNote2", 9.0},       {"iueEtat", 2},            {"iueSession1", "AJ"},  {"iueSession2", "ADM"},
                      {"iueNote1", 7.0},       {"iueNote2", 11.0},        {"diplPonderation1", "1"}, {"diplPonderation2", "2"},
                      {"iuePonderation1", "3"}, {"iuePonderation2", "4"}, {"rangLibelle", "2 / 30"}};
    const struct {
        const char* cas;
        QVariantMap changes;
        QVariantMap attendu;
    } cas[] = {
        {"year settled in session 1, subject in session 2", {},
         {{"iuvSession1", "ADM"}, {"iuvNote1", 12.5}, {"iueSession1", "ADM"}, {"iueNote1", 11.0}}},
        {"year not settled in session 1", {{"iuvEtat", 0}}, {{"iuvSession1", "AJ"}, {"iuvNote1", 9.0}}},
        {"subject settled in session 1", {{"iueEtat", 1}}, {{"iueSession1", "AJ"}, {"iueNote1", 7.0}}},
        {"no state", {{"iuvEtat", QVariant()}, {"iueEtat", QVariant()}}, {{"iuvNote1", 9.0}, {"iueNote1", 11.0}}},
        {"weightings and rank", {},
         {{"diplPonderation1", " "}, {"diplPonderation2", " "}, {"iuePonderation1", " "}, {"iuePonderation2", " "}, {"rangLibelle", ""}}},
    };
    for (const auto& c : cas) {
        Ligne l = avant;
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            l.insert(it.key(), it.value());
        l = releves::reecrireAvant({l}).first();
        for (auto it = c.attendu.begin(); it != c.attendu.end(); ++it)
            EXPECT_EQ(l.value(it.key()), it.value()) << c.cas << ": " << it.key().toStdString();
    }
}

} // namespace
