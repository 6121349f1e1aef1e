// Whether a C2I certificate by marks is obtained, checked against outcomes worked out by hand from
// the settings: the mean over the parts against the pass average, each ticked constraint against
// its part's obtaining mark, parts validated by an exemption, parts missing.
#include "database/c2i/ObtentionC2I.h"

#include <gtest/gtest.h>

#include <optional>

using foundation::Decimal;
using orvanel::c2i::certificatObtenu;
using orvanel::c2i::ExigencesC2I;
using orvanel::c2i::PartieNotee;

namespace {

Decimal d(const char* t) { return *Decimal::parse(QString::fromLatin1(t)); }

// A part: "12,5" a grade, "" none; "+" after the grade (or alone) marks a part validated by an
// exemption.
PartieNotee p(const char* texte)
{
    QString t = QString::fromLatin1(texte);
    PartieNotee out;
    if (t.endsWith(QLatin1Char('+'))) {
        out.valideeAutrement = true;
        t.chop(1);
    }
    if (!t.isEmpty())
        out.note = *Decimal::parse(t);
    return out;
}

// Settings: parts, average, and per part "" unconstrained or its obtaining mark when ticked.
ExigencesC2I exigences(int parties, const char* moyenne, const char* c1 = "", const char* c2 = "", const char* c3 = "")
{
    ExigencesC2I e;
    e.nbNiveau = parties;
    e.moyenne = d(moyenne);
    const char* c[] = {c1, c2, c3};
    for (int k = 0; k < 3; ++k)
        if (*c[k]) {
            e.contrainte[k] = true;
            e.obtention[k] = d(c[k]);
        }
    return e;
}

TEST(ObtentionC2I, LaMoyenneEtLesContraintesDecident)
{
    struct Cas {
        const char* nom;
        ExigencesC2I e;
        QList<PartieNotee> parties;
        bool obtenu;
    };
    const Cas cas[] = {
        // One part, average 10, constraint unticked: the grade is the mean.
        {"0 sur une partie", exigences(1, "10"), {p("0")}, false},
        {"9 sur une partie", exigences(1, "10"), {p("9")}, false},
        {"9,99 sur une partie", exigences(1, "10"), {p("9.99")}, false},
        {"10 sur une partie", exigences(1, "10"), {p("10")}, true},
        {"15 sur une partie", exigences(1, "10"), {p("15")}, true},
        {"sans note", exigences(1, "10"), {p("")}, false},
        // Two parts, part 1 ticked at 10: (12 + 6) / 2 = 9, (12 + 8) / 2 = 10, (9 + 15) / 2 = 12.
        {"moyenne 9", exigences(2, "10", "10"), {p("12"), p("6")}, false},
        {"moyenne 10 tout juste", exigences(2, "10", "10"), {p("12"), p("8")}, true},
        {"contrainte manquee malgre la moyenne", exigences(2, "10", "10"), {p("9"), p("15")}, false},
        {"contrainte tout juste", exigences(2, "10", "10"), {p("10"), p("10")}, true},
        {"une partie sans note", exigences(2, "10", "10"), {p("12"), p("")}, false},
        // The mean is the two-decimal one the final list shows: (9.99 + 10) / 2 = 9.995, shown 10.00.
        {"moyenne arrondie a 10,00", exigences(2, "10"), {p("9.99"), p("10")}, true},
        // (9.98 + 10) / 2 = 9.99.
        {"moyenne 9,99", exigences(2, "10"), {p("9.98"), p("10")}, false},
        // An exemption: the part is out of the mean and meets its constraint.
        {"partie dispensee, l'autre sous la moyenne", exigences(2, "10", "10"), {p("+"), p("8")}, false},
        {"partie dispensee, l'autre a la moyenne", exigences(2, "10", "10"), {p("+"), p("12")}, true},
        // Exempted with a grade below its mark: the constraint is met, the grade counts: (8 + 14) / 2 = 11.
        {"dispensee avec une note basse", exigences(2, "10", "10"), {p("8+"), p("14")}, true},
        {"toutes dispensees", exigences(2, "10", "10"), {p("+"), p("+")}, true},
        // Three parts, average 12, part 2 ticked at 11: (14 + 11 + 11) / 3 = 12; (13 + 11 + 11.5) / 3 = 11.83.
        {"trois parties a 12", exigences(3, "12", "", "11"), {p("14"), p("11"), p("11")}, true},
        {"trois parties, contrainte a 10,99", exigences(3, "12", "", "11"), {p("14"), p("10.99"), p("12")}, false},
        {"trois parties a 11,83", exigences(3, "12", "", "11"), {p("13"), p("11"), p("11.5")}, false},
        // Parts beyond the certificate's count are not read; no part, no certificate.
        {"partie au-dela du nombre", exigences(1, "10"), {p("12"), p("0")}, true},
        {"aucune partie", exigences(0, "10"), {p("12")}, false},
        {"partie absente de la liste", exigences(2, "10"), {p("12")}, false},
        // An average of 0 and no constraint: any grade obtains it.
        {"moyenne 0", exigences(1, "0"), {p("0")}, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(certificatObtenu(c.e, c.parties), c.obtenu);
    }
}

} // namespace
