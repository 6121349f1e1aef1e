// A C2I candidate's mean over the parts: grades with a comma or a point, parts without a grade
// that leave the mean empty or are left out by their state, parts beyond the certificate's, and
// two decimals rounded half away from zero on the exact quotient.
#include "MoyenneParties.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

namespace {

using orvanel::c2i::PartieCandidat;

TEST(MoyenneParties, TableOfCandidates)
{
    const QVariant rien;
    const QVariant nul = foundation::null();
    struct Cas {
        const char* nom;
        QList<PartieCandidat> parties;
        int nbNiveau;
        const char* moyenne; // "" for none
    } cas[] = {
        {"two grades", {{12, 0}, {14, 0}}, 2, "13"},
        {"missing and not obtained", {{12, 1}, {rien, 0}}, 2, ""},
        {"missing, null state", {{12, 1}, {nul, nul}}, 2, ""},
        {"missing but obtained", {{12, 1}, {rien, 1}}, 2, "12"},
        {"first part missing, not obtained", {{"", 0}, {15, 1}}, 2, ""},
        {"two decimals", {{12.345, 1}, {13, 1}}, 2, "12.67"},
        {"texts with comma or point", {{"12,5", 1}, {QStringLiteral("13.25"), 1}, {"<null>", 1}}, 3, "12.88"},
        {"half away from zero", {{"12,34", 1}, {"12,35", 1}}, 2, "12.35"},
        {"beyond the parts", {{10, 1}, {rien, 0}, {20, 1}}, 1, "10"},
        {"fewer parts than asked", {{11, 1}}, 3, "11"},
        {"none counted", {{rien, 1}, {rien, 2}}, 2, ""},
        {"no part", {{15, 1}}, 0, ""},
        {"not a number", {{"abs", 0}, {12, 1}}, 2, ""},
        {"exact third", {{10, 1}, {10, 1}, {11, 1}}, 3, "10.33"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto m = orvanel::c2i::moyenneParties(c.parties, c.nbNiveau);
        EXPECT_EQ(m ? m->toString() : QString(), QLatin1String(c.moyenne));
        const QVariant v = orvanel::c2i::moyennePartiesValeur(c.parties, c.nbNiveau);
        EXPECT_EQ(foundation::isNullValue(v), !m);
    }
}

} // namespace
