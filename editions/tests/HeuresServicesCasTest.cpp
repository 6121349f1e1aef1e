// Tutorial-equivalent hours of the teaching services, checked against values worked out by hand:
// the ratio of an hour code, the practical-work rule of the institution's statutory staff read
// from the function record, a row's total, column sums and the written figures.
#include "database/editions/HeuresServices.h"

#include <gtest/gtest.h>

#include <optional>

using namespace services;

namespace {

// Exact decimal from a literal written with a point, such as "1.5". The parse result is
// dereferenced without a check, so pass well-formed numbers only.
Decimal d(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }

// Stands both for a missing half of a ratio and for an expected result without value.
constexpr std::nullopt_t aucun = std::nullopt;

// Numerator first, then denominator. Each half is optional because an absent value and a 0 are
// different cases: a numerator of 0 is usable, an absent one is not.
RatioHoraire ratio(std::optional<qlonglong> n, std::optional<qlonglong> den) { return RatioHoraire{n, den}; }

// The neutral ratio, which leaves hours unchanged; ligne() uses it for each ratio a case does not
// give.
const RatioHoraire kUn = ratio(1, 1);
const RatioHoraire kDeuxTiers = ratio(2, 3);
const RatioHoraire kTroisDemis = ratio(3, 2);
// Neither half is present, as for hours that have no hour code.
const RatioHoraire kSansCode = ratio(aucun, aucun);

// The institution's own code, compared with item 2 of a function record. The cases use "UPS" for
// another establishment.
const QString kEtablissement = QStringLiteral("ULR");

// A function record of ten items: 0 file complete, 1 position, 2 establishment, 3 corps,
// 4 "CARRIERE", 5 service, 6 discharge, 7 "DOCTORAL", 8 category, 9 limit.
QString fonction(const char* position, const char* etablissement, const char* corps, const char* doctoral = "",
                 const char* complet = "OUI")
{
    // The parameters do not follow the record's order: complet is passed last but written as item
    // 0. Items 4, 5, 6, 8 and 9 are fixed, since no case here varies them.
    return QStringList{QString::fromUtf8(complet), QString::fromUtf8(position), QString::fromUtf8(etablissement),
                       QString::fromUtf8(corps), QStringLiteral("CARRIERE"), QStringLiteral("192"), QStringLiteral("0"),
                       QString::fromUtf8(doctoral), QStringLiteral("PEU"), QStringLiteral("288")}
        .join(QLatin1Char('$'));
}

// The same record cut to its first nine items.
QString neufElements(const QString& record)
{
    // split() keeps empty items by default, so exactly one item is removed even when some are
    // blank. The result falls one short of the ten that contexteDepuisFonction() needs.
    QStringList items = record.split(QLatin1Char('$'));
    items.removeLast();
    return items.join(QLatin1Char('$'));
}

// Turns an optional result into text so that a failed comparison prints readable values, and so
// that "no value" can never be taken for "0".
std::string texte(const std::optional<Decimal>& v) { return v ? v->toString().toStdString() : std::string("(aucune)"); }

// One row: lecture, tutorial, practical and other hours, then the ratios of the first three. The
// other hours (xx) have no ratio parameter because they count as they are.
LigneHeures ligne(const char* cm, const char* td, const char* tp, const char* xx, RatioHoraire rcm = kUn,
                  RatioHoraire rtd = kUn, RatioHoraire rtp = kUn)
{
    return LigneHeures{d(cm), d(td), d(tp), d(xx), rcm, rtd, rtp};
}

// Builds the context directly, so the rules on rows can be tested without going through a function
// record.
ContexteAgent agent(bool statutaire, const char* corps) { return ContexteAgent{statutaire, QString::fromUtf8(corps)}; }

} // namespace

// A ratio is usable when both halves are present and the denominator is not 0. The numerator's
// value does not matter: 0/3 is accepted, while 0/0 is refused for its denominator.
TEST(RatioValable, UnNumerateurEtUnDenominateurNonNul)
{
    struct Cas {
        const char* nom;
        RatioHoraire ratio;
        bool attendu;
    };
    const Cas cas[] = {
        {"deux tiers", kDeuxTiers, true},
        {"un pour un", kUn, true},
        {"trois demis", kTroisDemis, true},
        // A numerator of 0 is a ratio: the hours count nothing.
        {"numerateur nul", ratio(0, 3), true},
        {"denominateur nul", ratio(2, 0), false},
        {"zero sur zero", ratio(0, 0), false},
        {"denominateur absent", ratio(2, aucun), false},
        {"numerateur absent", ratio(aucun, 3), false},
        {"pas de code", kSansCode, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(ratioValable(c.ratio), c.attendu);
    }
}

// The result is hours x numerator / denominator, kept exact. Hours of 0 give 0 even when the ratio
// is unusable; any other hours with an unusable ratio give no value, which callers must not read
// as 0.
TEST(HeuresEquivalentTd, LeProduitDivisePuisAucuneValeurSansRatio)
{
    struct Cas {
        const char* nom;
        const char* heures;
        RatioHoraire ratio;
        std::optional<Decimal> attendu;
    };
    // Traced: 6 x 2 / 3 = 4, 1.5 x 3 / 2 = 2.25, and 100000 x 7 / 3 stays the fraction 700000/3
    // instead of being rounded.
    const Cas cas[] = {
        {"10 h a 3/2", "10", kTroisDemis, d("15")},
        {"6 h a 2/3", "6", kDeuxTiers, d("4")},
        // Exactly 20/3, not a float near 6.666667.
        {"10 h a 2/3", "10", kDeuxTiers, Decimal::fraction(20, 3)},
        {"10 h a 1/1", "10", kUn, d("10")},
        {"heures decimales", "1.5", kTroisDemis, d("2.25")},
        {"0,75 h a 3/2", "0.75", kTroisDemis, d("1.125")},
        {"1 h a 1/3", "1", ratio(1, 3), Decimal::fraction(1, 3)},
        {"numerateur nul", "10", ratio(0, 3), d("0")},
        {"12,5 h a 4/1", "12.5", ratio(4, 1), d("50")},
        {"grand nombre d'heures", "100000", ratio(7, 3), Decimal::fraction(700000, 3)},
        // Without a usable ratio the hours are not counted at all (not 0, not the raw hours).
        {"denominateur nul", "10", ratio(2, 0), aucun},
        {"denominateur absent", "10", ratio(2, aucun), aucun},
        {"numerateur absent", "10", ratio(aucun, 3), aucun},
        {"pas de code", "10", kSansCode, aucun},
        {"heures decimales, denominateur nul", "0.5", ratio(1, 0), aucun},
        // Zero hours count 0 whatever the code holds.
        {"zero heure", "0", kDeuxTiers, d("0")},
        {"zero heure, denominateur nul", "0", ratio(2, 0), d("0")},
        {"zero heure, denominateur absent", "0", ratio(2, aucun), d("0")},
        {"zero heure, numerateur absent", "0", ratio(aucun, 3), d("0")},
        {"zero heure, pas de code", "0", kSansCode, d("0")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(texte(heuresEquivalentTd(d(c.heures), c.ratio)), texte(c.attendu));
    }
}

TEST(HeuresEquivalentTd, TroisTiersFontUneHeureExactement)
{
    // Guards against rounding inside the conversion: if a third were cut to 0.33, three of them
    // would give 0.99. Rounding belongs to ecrireHeures() alone.
    const std::optional<Decimal> tiers = heuresEquivalentTd(d("1"), ratio(1, 3));
    ASSERT_TRUE(tiers.has_value());
    EXPECT_EQ(*tiers + *tiers + *tiers, d("1"));
    // The classic pair that binary floating point gets wrong, since 0.1 + 0.2 in doubles is not
    // equal to 0.3.
    const std::optional<Decimal> dixieme = heuresEquivalentTd(d("0.1"), kUn);
    const std::optional<Decimal> deuxDixiemes = heuresEquivalentTd(d("0.2"), kUn);
    ASSERT_TRUE(dixieme && deuxDixiemes);
    EXPECT_EQ(*dixieme + *deuxDixiemes, d("0.3"));
}

// The cases fix the order of the decisions. A record of fewer than ten items gives the empty
// context. Then the establishment must match; then DOCTORAL makes the person statutory with corps
// 551; otherwise a position containing "Vacataire" rules it out.
TEST(ContexteDepuisFonction, StatutaireDeLEtablissementEtCorps)
{
    struct Cas {
        const char* nom;
        QString fonction;
        bool statutaire;
        const char* corps;
    };
    // The corps is reported even when the person is not statutory: a temporary teacher keeps
    // "553". So corps alone must never decide the practical-work rule.
    const Cas cas[] = {
        {"titulaire de l'etablissement", fonction("Titulaire", "ULR", "553"), true, "553"},
        {"position deja OUI", fonction("OUI", "ULR", "551"), true, "551"},
        {"autre corps de l'etablissement", fonction("Titulaire", "ULR", "301"), true, "301"},
        // The position, not the file's completeness, decides.
        {"dossier incomplet", fonction("Titulaire", "ULR", "567", "", "NON"), true, "567"},
        {"vacataire", fonction("Vacataire", "ULR", "553"), false, "553"},
        {"position contenant Vacataire", fonction("Enseignant Vacataire ATV", "ULR", "553"), false, "553"},
        // Another establishment is never statutory, whatever its position says.
        {"autre etablissement", fonction("Titulaire", "UPS", "553"), false, "553"},
        {"autre etablissement, position OUI", fonction("OUI", "UPS", "553"), false, "553"},
        {"autre etablissement, vacataire", fonction("Vacataire", "UPS", "553"), false, "553"},
        // A doctoral contract of the institution is statutory of corps 551, whatever items 1 and 3.
        {"doctorant de l'etablissement", fonction("Contractuel", "ULR", "999", "DOCTORAL"), true, "551"},
        {"doctorant vacataire de l'etablissement", fonction("Vacataire", "ULR", "999", "DOCTORAL"), true, "551"},
        {"doctorant sans corps", fonction("Contractuel", "ULR", "", "DOCTORAL"), true, "551"},
        {"doctorant d'un autre etablissement", fonction("Contractuel", "UPS", "999", "DOCTORAL"), false, "999"},
        {"doctorant vacataire d'un autre etablissement", fonction("Vacataire", "UPS", "999", "DOCTORAL"), false, "999"},
        // Empty items keep their places: item 2 is still the establishment, item 3 the corps.
        {"elements vides", QStringLiteral("OUI$Titulaire$ULR$553$$$$$$"), true, "553"},
        {"elements vides, doctorant", QStringLiteral("$$ULR$$$$$DOCTORAL$$"), true, "551"},
        {"onze elements", fonction("Titulaire", "ULR", "553") + QStringLiteral("$en plus"), true, "553"},
        // Nine items or fewer: nothing is read.
        {"neuf elements", neufElements(fonction("Titulaire", "ULR", "553")), false, ""},
        {"neuf elements, doctorant", neufElements(fonction("Titulaire", "ULR", "553", "DOCTORAL")), false, ""},
        {"trois elements", QStringLiteral("OUI$Titulaire$ULR"), false, ""},
        {"pas de dossier", QString(), false, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const ContexteAgent contexte = contexteDepuisFonction(c.fonction, kEtablissement);
        EXPECT_EQ(contexte.statutaireEtablissement, c.statutaire);
        EXPECT_EQ(contexte.corps.toStdString(), c.corps);
    }
}

// Both conditions are needed: statutory staff of the institution, and a corps equal to 551, 553 or
// 567. The comparison is on the whole text, which is why "5530" and "55" are refused although they
// share digits with 553.
TEST(TpAuTauxTd, StatutairesDesCorps551553567Seulement)
{
    struct Cas {
        const char* nom;
        ContexteAgent contexte;
        bool attendu;
    };
    const Cas cas[] = {
        {"551", agent(true, "551"), true},
        {"553", agent(true, "553"), true},
        {"567", agent(true, "567"), true},
        {"552", agent(true, "552"), false},
        {"301", agent(true, "301"), false},
        {"corps vide", agent(true, ""), false},
        {"5530", agent(true, "5530"), false},
        {"55", agent(true, "55"), false},
        {"553 non statutaire", agent(false, "553"), false},
        {"551 non statutaire", agent(false, "551"), false},
        {"sans dossier", ContexteAgent{}, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(tpAuTauxTd(c.contexte), c.attendu);
    }
}

// 10 TP hours, TP at 2/3 and TD at 1/1: 10 at the tutorial ratio, 20/3 (written 6.67) otherwise,
// the context read from the person's function record.
TEST(TotalLigne, LesTravauxPratiquesSelonLeDossier)
{
    // The row has no tutorial hours, yet its tutorial ratio matters: it is the one applied to the
    // practical hours of the staff concerned, giving 10 x 1 = 10 instead of 10 x 2/3 = 20/3.
    const LigneHeures dixTp = ligne("0", "0", "10", "0", kUn, kUn, kDeuxTiers);
    const Decimal auTauxTd = d("10");
    const Decimal auTauxTp = Decimal::fraction(20, 3);
    struct Cas {
        const char* nom;
        QString fonction;
        Decimal attendu;
    };
    // Runs the whole chain from record to context to total. The institution's doctoral case
    // carries corps 302 in its record but still gets 10, because the reading step replaces that
    // corps with 551.
    const Cas cas[] = {
        {"553 titulaire", fonction("Titulaire", "ULR", "553"), auTauxTd},
        {"551 titulaire", fonction("Titulaire", "ULR", "551"), auTauxTd},
        {"567 titulaire", fonction("Titulaire", "ULR", "567"), auTauxTd},
        {"553 position OUI", fonction("OUI", "ULR", "553"), auTauxTd},
        {"autre corps", fonction("Titulaire", "ULR", "302"), auTauxTp},
        {"553 vacataire", fonction("Vacataire", "ULR", "553"), auTauxTp},
        {"553 d'un autre etablissement", fonction("Titulaire", "UPS", "553"), auTauxTp},
        {"553 OUI d'un autre etablissement", fonction("OUI", "UPS", "553"), auTauxTp},
        {"doctorant de l'etablissement", fonction("Contractuel", "ULR", "302", "DOCTORAL"), auTauxTd},
        {"doctorant d'un autre etablissement", fonction("Contractuel", "UPS", "553", "DOCTORAL"), auTauxTp},
        {"dossier de neuf elements", neufElements(fonction("Titulaire", "ULR", "553")), auTauxTp},
        {"pas de dossier", QString(), auTauxTp},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(texte(totalLigne(dixTp, contexteDepuisFonction(c.fonction, kEtablissement))), texte(c.attendu));
    }
    // As the sheets write it.
    EXPECT_EQ(ecrireHeures(totalLigne(dixTp, contexteDepuisFonction(fonction("Vacataire", "ULR", "553"), kEtablissement))),
              QStringLiteral("6.67"));
    // Same row and same corps as the check above; only the position differs, and it moves the
    // written total from 6.67 to 10.00.
    EXPECT_EQ(ecrireHeures(totalLigne(dixTp, contexteDepuisFonction(fonction("Titulaire", "ULR", "553"), kEtablissement))),
              QStringLiteral("10.00"));
}

TEST(TotalLigne, ChaqueNatureASonRatio)
{
    // The temporary teacher is given corps 553 on purpose: compared with titulaire553, only the
    // statutory flag differs, so a different total can come from nothing else.
    const ContexteAgent vacataire = agent(false, "553");
    const ContexteAgent titulaire553 = agent(true, "553");
    const ContexteAgent titulaire302 = agent(true, "302");
    struct Cas {
        const char* nom;
        LigneHeures ligne;
        ContexteAgent contexte;
        std::optional<Decimal> attendu;
    };
    // A row's total adds each kind of hours at its own ratio, then the other hours unchanged. In
    // the decimal case the common denominator is 24: 27/24 + 8/24 + 24/24 + 6/24 = 65/24.
    const Cas cas[] = {
        {"CM seul", ligne("10", "0", "0", "0", kTroisDemis), vacataire, d("15")},
        {"TD seul", ligne("0", "6", "0", "0", kUn, kDeuxTiers), vacataire, d("4")},
        {"TP seul", ligne("0", "0", "9", "0", kUn, kUn, kDeuxTiers), vacataire, d("6")},
        // Other hours carry no ratio, and need no code.
        {"XX seul, sans aucun code", ligne("0", "0", "0", "7.5", kSansCode, kSansCode, kSansCode), vacataire, d("7.5")},
        {"XX a cote de codes 3/2", ligne("0", "0", "0", "4", kTroisDemis, kTroisDemis, kTroisDemis), titulaire553, d("4")},
        // 15 + 6 + 6 + 2; the statutory 553 counts the 9 TP hours at the TD ratio: 15 + 6 + 9 + 2.
        {"quatre natures, vacataire", ligne("10", "6", "9", "2", kTroisDemis, kUn, kDeuxTiers), vacataire, d("29")},
        {"quatre natures, 553", ligne("10", "6", "9", "2", kTroisDemis, kUn, kDeuxTiers), titulaire553, d("32")},
        {"quatre natures, autre corps", ligne("10", "6", "9", "2", kTroisDemis, kUn, kDeuxTiers), titulaire302, d("29")},
        // The TD code's ratio replaces the TP code's even when it counts less.
        {"TD moins favorable, 553", ligne("0", "0", "9", "0", kUn, kDeuxTiers, kUn), titulaire553, d("6")},
        {"TD moins favorable, vacataire", ligne("0", "0", "9", "0", kUn, kDeuxTiers, kUn), vacataire, d("9")},
        // 0.75 x 3/2 + 1 x 1/3 + 1.5 x 2/3 + 0.25 = 1.125 + 1/3 + 1 + 0.25
        {"heures decimales", ligne("0.75", "1", "1.5", "0.25", kTroisDemis, ratio(1, 3), kDeuxTiers), vacataire,
         Decimal::fraction(65, 24)},
        {"tout a zero, sans code", ligne("0", "0", "0", "0", kSansCode, kSansCode, kSansCode), vacataire, d("0")},
        {"tout a zero", ligne("0", "0", "0", "0"), titulaire553, d("0")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(texte(totalLigne(c.ligne, c.contexte)), texte(c.attendu));
    }
}

// One kind with hours but no usable ratio removes the value of the whole row, so a partial sum is
// never shown as a total. What counts is the ratio actually applied, which for the practical hours
// of a statutory 553 is the tutorial one.
TEST(TotalLigne, UneNatureSansRatioLaisseLaLigneSansValeur)
{
    const ContexteAgent vacataire = agent(false, "553");
    const ContexteAgent titulaire553 = agent(true, "553");
    // The three ways a ratio can be unusable: a denominator of 0, an absent denominator and an
    // absent numerator.
    const RatioHoraire zero = ratio(2, 0);
    const RatioHoraire sansDenominateur = ratio(2, aucun);
    const RatioHoraire sansNumerateur = ratio(aucun, 3);
    struct Cas {
        const char* nom;
        LigneHeures ligne;
        ContexteAgent contexte;
        std::optional<Decimal> attendu;
    };
    // Where a broken ratio meets 0 hours, the rest still adds up: 6 x 1 + 0 + 1 = 7 for the
    // practical code without numerator. A numerator of 0 is not broken, so there the 6 tutorial
    // hours add 0 and the total is 10.
    const Cas cas[] = {
        {"CM, denominateur nul", ligne("10", "6", "0", "0", zero, kUn), vacataire, aucun},
        {"TD, denominateur absent", ligne("10", "6", "0", "0", kUn, sansDenominateur), vacataire, aucun},
        {"TP, numerateur absent", ligne("0", "0", "9", "0", kUn, kUn, sansNumerateur), vacataire, aucun},
        {"TP sans code", ligne("0", "0", "9", "3", kUn, kUn, kSansCode), vacataire, aucun},
        // Not the other kinds' sum: the whole row has no value.
        {"CM sans code, XX present", ligne("10", "0", "0", "5", kSansCode), vacataire, aucun},
        // At the tutorial ratio, the TP hours need the TD code, not their own.
        {"553, TP sans code mais TD 1/1", ligne("0", "0", "10", "0", kUn, kUn, kSansCode), titulaire553, d("10")},
        {"553, TP denominateur nul mais TD 1/1", ligne("0", "0", "10", "0", kUn, kUn, zero), titulaire553, d("10")},
        {"553, TD denominateur nul, TP 2/3", ligne("0", "0", "10", "0", kUn, zero, kDeuxTiers), titulaire553, aucun},
        {"553, TD sans code, TP 2/3", ligne("0", "0", "10", "0", kUn, kSansCode, kDeuxTiers), titulaire553, aucun},
        {"vacataire, TD denominateur nul, TP 2/3", ligne("0", "0", "10", "0", kUn, zero, kDeuxTiers), vacataire,
         Decimal::fraction(20, 3)},
        // Zero hours under a broken code are no reason to leave the row out.
        {"CM nul sous un denominateur nul", ligne("0", "6", "0", "0", zero, kDeuxTiers), vacataire, d("4")},
        {"TD nul sans code", ligne("10", "0", "0", "0", kTroisDemis, kSansCode), vacataire, d("15")},
        {"TP nul sans numerateur", ligne("0", "6", "0", "1", kUn, kUn, sansNumerateur), vacataire, d("7")},
        {"553, TP nul, TD sans code", ligne("10", "0", "0", "0", kTroisDemis, kSansCode, kSansCode), titulaire553, d("15")},
        {"numerateur nul sur les TD", ligne("10", "6", "0", "0", kUn, ratio(0, 1)), vacataire, d("10")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(texte(totalLigne(c.ligne, c.contexte)), texte(c.attendu));
    }
}

// sommer() returns the raw hours of each column, without ratios, and separately the sum of the row
// totals at their ratios. The context therefore changes the total but not the columns.
TEST(Sommer, LesColonnesEtLesTotaux)
{
    const ContexteAgent vacataire = agent(false, "553");
    const ContexteAgent titulaire553 = agent(true, "553");
    // 15 + 20/3 (or 10 at the TD ratio), then 4 + 2.5.
    const LigneHeures premiere = ligne("10", "0", "10", "0", kTroisDemis, kUn, kDeuxTiers);
    const LigneHeures seconde = ligne("0", "6", "0", "2.5", kUn, kDeuxTiers, kUn);
    // One hour at 1/3: a row whose total has no finite decimal form, used to show that rows are
    // summed before any rounding.
    const LigneHeures tiers = ligne("1", "0", "0", "0", ratio(1, 3));
    // Three lecture hours under a denominator of 0. The row also has 1 other hour, which must not
    // survive as a partial total.
    const LigneHeures cassee = ligne("3", "0", "0", "1", ratio(1, 0));
    struct Cas {
        const char* nom;
        QList<LigneHeures> lignes;
        ContexteAgent contexte;
        const char *cm, *td, *tp, *xx;
        std::optional<Decimal> total;
    };
    // The first row is 15 + 20/3 = 65/3. Adding the second, 4 + 2.5 = 13/2, gives 130/6 + 39/6 =
    // 169/6. For the statutory 553 the same rows give 15 + 10 + 4 + 2.5 = 31.5. An empty list
    // totals 0, which is a value, not an absence of one.
    const Cas cas[] = {
        {"aucune ligne", {}, vacataire, "0", "0", "0", "0", d("0")},
        {"une ligne", {premiere}, vacataire, "10", "0", "10", "0", Decimal::fraction(65, 3)},
        {"deux lignes, vacataire", {premiere, seconde}, vacataire, "10", "6", "10", "2.5", Decimal::fraction(169, 6)},
        {"deux lignes, 553", {premiere, seconde}, titulaire553, "10", "6", "10", "2.5", d("31.5")},
        // Three thirds make one hour, not 0.99999.
        {"trois tiers", {tiers, tiers, tiers}, vacataire, "3", "0", "0", "0", d("1")},
        {"heures decimales", {ligne("0.1", "0", "0", "0"), ligne("0.2", "0", "0", "0")}, vacataire, "0.3", "0", "0", "0",
         d("0.3")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const SommeHeures s = sommer(c.lignes, c.contexte);
        EXPECT_EQ(s.cm.toString().toStdString(), c.cm);
        EXPECT_EQ(s.td.toString().toStdString(), c.td);
        EXPECT_EQ(s.tp.toString().toStdString(), c.tp);
        EXPECT_EQ(s.xx.toString().toStdString(), c.xx);
        EXPECT_EQ(texte(s.total), texte(c.total));
    }
    // One row that cannot be computed leaves the total without value, wherever it stands.
    EXPECT_FALSE(sommer({cassee, premiere, seconde}, vacataire).total.has_value());
    // The broken row comes last here and first in the check above, so neither an early stop nor a
    // later valid row may bring a total back.
    EXPECT_FALSE(sommer({premiere, seconde, cassee}, titulaire553).total.has_value());
    EXPECT_FALSE(sommer({cassee}, vacataire).total.has_value());
}

// ecrireHeures() is where exact values become two-decimal text. It always writes both decimals,
// adds no thousands separator, and turns an absent value into an empty string, so a total that
// cannot be computed never reads as 0.00.
TEST(EcrireHeures, DeuxDecimalesArrondiesLoinDeZero)
{
    struct Cas {
        const char* nom;
        std::optional<Decimal> valeur;
        const char* point;
        const char* virgule;
    };
    // Traced: 65/24 = 2.7083... is written 2.71 and 169/6 = 28.1666... is written 28.17. 0.005 is
    // exactly half a hundredth and goes up to 0.01, while 0.0049 falls to 0.00. The halves tested
    // are all positive.
    const Cas cas[] = {
        {"20/3", Decimal::fraction(20, 3), "6.67", "6,67"},
        {"12,5", d("12.5"), "12.50", "12,50"},
        {"entier", d("10"), "10.00", "10,00"},
        {"zero", d("0"), "0.00", "0,00"},
        {"1/3", Decimal::fraction(1, 3), "0.33", "0,33"},
        {"2/3", Decimal::fraction(2, 3), "0.67", "0,67"},
        // Halves go up, where a binary float written "%.2f" would give 1.12 and 2.67.
        {"1,125", d("1.125"), "1.13", "1,13"},
        {"2,675", d("2.675"), "2.68", "2,68"},
        {"0,005", d("0.005"), "0.01", "0,01"},
        {"0,0049", d("0.0049"), "0.00", "0,00"},
        {"65/24", Decimal::fraction(65, 24), "2.71", "2,71"},
        {"169/6", Decimal::fraction(169, 6), "28.17", "28,17"},
        {"sans separateur de milliers", d("1234.5"), "1234.50", "1234,50"},
        {"grand", Decimal::fraction(700000, 3), "233333.33", "233333,33"},
        {"aucune valeur", aucun, "", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(ecrireHeures(c.valeur).toStdString(), c.point);
        // Passing the point explicitly must give the same text as the default separator used in
        // the line above.
        EXPECT_EQ(ecrireHeures(c.valeur, QLatin1Char('.')).toStdString(), c.point);
        EXPECT_EQ(ecrireHeures(c.valeur, QLatin1Char(',')).toStdString(), c.virgule);
    }
}
