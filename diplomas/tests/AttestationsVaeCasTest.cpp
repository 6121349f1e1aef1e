// What the attestation of prior experience prints for a candidate's mention, checked against texts
// worked out by hand: the range lines of the floors, without the word or the abbreviation of the
// success attestation, and the range found by the candidate's mention key.
#include "AttestationsDiplome.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace attestation;

namespace {

Decimal d(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }

struct Plancher {
    int cle;
    const char* abreviation;
    const char* plancher;
};

QList<PlancherMention> planchers(std::initializer_list<Plancher> valeurs)
{
    QList<PlancherMention> r;
    for (const Plancher& p : valeurs)
        r.append(PlancherMention{p.cle, QString::fromUtf8(p.abreviation), d(p.plancher)});
    return r;
}

// The four usual floors under their usual keys, given out of order.
const QList<PlancherMention> kUsuels = planchers({{3, "B", "14"}, {1, "P", "10"}, {4, "TB", "16"}, {2, "AB", "12"}});
// Keys that are not positions: a key taken for an index finds the wrong line or none.
const QList<PlancherMention> kEspaces = planchers({{9, "B", "14"}, {3, "P", "10"}, {12, "TB", "16"}, {5, "AB", "12"}});

const QString kRangeP = QStringLiteral("   ( >= 10.00 et < 12.00 )");
const QString kRangeAB = QStringLiteral("   ( >= 12.00 et < 14.00 )");
const QString kRangeB = QStringLiteral("   ( >= 14.00 et < 16.00 )");
const QString kRangeTB = QStringLiteral("   ( >= 16.00 )");

QString decrire(const QList<LigneMention>& lignes)
{
    QString r;
    for (const LigneMention& l : lignes)
        r += QStringLiteral("[%1] \"%2\"\n").arg(l.cle).arg(l.texte);
    return r;
}

TEST(LignesIntervalles, LaPlageSeuleDansLOrdreDesCles)
{
    struct Cas {
        const char* nom;
        QList<PlancherMention> planchers;
        QList<LigneMention> attendu;
    };
    const Cas cas[] = {
        {"quatre planchers usuels", kUsuels, {{1, kRangeP}, {2, kRangeAB}, {3, kRangeB}, {4, kRangeTB}}},
        {"cles espacees", kEspaces, {{3, kRangeP}, {5, kRangeAB}, {9, kRangeB}, {12, kRangeTB}}},
        // The last floor, even alone, has no upper bound.
        {"un seul plancher", planchers({{2, "AB", "12"}}), {{2, QStringLiteral("   ( >= 12.00 )")}}},
        {"aucun plancher", {}, {}},
        {"deux planchers", planchers({{2, "B", "14"}, {1, "AB", "12"}}),
         {{1, QStringLiteral("   ( >= 12.00 et < 14.00 )")}, {2, QStringLiteral("   ( >= 14.00 )")}}},
        // Two decimals and a point, whatever the floor's own writing.
        {"decimales",
         planchers({{2, "AB", "12.3"}, {1, "P", "9.999"}, {3, "B", "14.004"}}),
         {{1, QStringLiteral("   ( >= 10.00 et < 12.30 )")},
          {2, QStringLiteral("   ( >= 12.30 et < 14.00 )")},
          {3, QStringLiteral("   ( >= 14.00 )")}}},
        {"plancher zero", planchers({{1, "P", "0"}, {2, "AB", "8.5"}}),
         {{1, QStringLiteral("   ( >= 0.00 et < 8.50 )")}, {2, QStringLiteral("   ( >= 8.50 )")}}},
        {"plancher a un chiffre", planchers({{1, "P", "5"}}), {{1, QStringLiteral("   ( >= 5.00 )")}}},
        // The next floor is the next by key, not the next higher floor.
        {"cles et planchers en sens contraire",
         planchers({{1, "TB", "16"}, {2, "B", "14"}, {3, "AB", "12"}}),
         {{1, QStringLiteral("   ( >= 16.00 et < 14.00 )")},
          {2, QStringLiteral("   ( >= 14.00 et < 12.00 )")},
          {3, QStringLiteral("   ( >= 12.00 )")}}},
        {"deux planchers egaux", planchers({{1, "P", "12"}, {2, "AB", "12"}}),
         {{1, QStringLiteral("   ( >= 12.00 et < 12.00 )")}, {2, QStringLiteral("   ( >= 12.00 )")}}},
        // Neither the word nor the abbreviation, whatever the abbreviation holds.
        {"abreviations vides ou longues",
         planchers({{1, "", "10"}, {2, "Assez Bien", "12"}, {3, "Tr\xc3\xa8s Bien", "16"}}),
         {{1, QStringLiteral("   ( >= 10.00 et < 12.00 )")},
          {2, QStringLiteral("   ( >= 12.00 et < 16.00 )")},
          {3, QStringLiteral("   ( >= 16.00 )")}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(decrire(lignesIntervalles(c.planchers)), decrire(c.attendu));
    }
}

// The success attestation prints "mention <abbreviation>" before the very same range.
TEST(LignesIntervalles, LaLigneDeLAttestationDeReussiteSansSonDebut)
{
    const QList<PlancherMention> jeux[] = {kUsuels, kEspaces, planchers({{2, "AB", "12.3"}, {1, "P", "9.999"}}),
                                           planchers({{1, "", "10"}, {2, "TB", "16"}})};
    for (const QList<PlancherMention>& p : jeux) {
        const QList<LigneMention> mentions = lignesMentions(p);
        const QList<LigneMention> plages = lignesIntervalles(p);
        ASSERT_EQ(plages.size(), mentions.size());
        for (int i = 0; i < plages.size(); ++i) {
            SCOPED_TRACE(mentions[i].texte.toStdString());
            EXPECT_EQ(plages[i].cle, mentions[i].cle);
            QString abreviation;
            for (const PlancherMention& m : p)
                if (m.cle == plages[i].cle)
                    abreviation = m.abreviation;
            EXPECT_EQ(QStringLiteral("mention ") + abreviation + plages[i].texte, mentions[i].texte);
        }
    }
}

TEST(TexteIntervalle, LaPlageDuPlancherDeCetteCle)
{
    struct Cas {
        const char* nom;
        QList<PlancherMention> planchers;
        int mentKey;
        QString attendu;
    };
    const Cas cas[] = {
        // Mention code 1 prints the range of the first floor.
        {"code 1, premier plancher", kUsuels, 1, kRangeP},
        {"code 2", kUsuels, 2, kRangeAB},
        {"code 3", kUsuels, 3, kRangeB},
        {"code 4, dernier plancher sans borne haute", kUsuels, 4, kRangeTB},
        // Codes of the diploma jury that are not floors ("RC", "Aj", "Rj").
        {"code 5 sans plancher", kUsuels, 5, QString()},
        {"code 6 sans plancher", kUsuels, 6, QString()},
        {"code 7 sans plancher", kUsuels, 7, QString()},
        {"code 0", kUsuels, 0, QString()},
        {"code negatif", kUsuels, -1, QString()},
        {"code au-dela des lignes", kUsuels, 9, QString()},
        // Found by key, not by position in the list.
        {"cles espacees, premier plancher", kEspaces, 3, kRangeP},
        {"cles espacees, deuxieme plancher", kEspaces, 5, kRangeAB},
        {"cles espacees, troisieme plancher", kEspaces, 9, kRangeB},
        {"cles espacees, dernier plancher", kEspaces, 12, kRangeTB},
        {"cles espacees, code 1", kEspaces, 1, QString()},
        {"cles espacees, code 2", kEspaces, 2, QString()},
        {"cles espacees, code 4", kEspaces, 4, QString()},
        {"aucun plancher", {}, 1, QString()},
        {"aucun plancher, code 0", {}, 0, QString()},
        {"un seul plancher", planchers({{2, "AB", "12"}}), 2, QStringLiteral("   ( >= 12.00 )")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(texteIntervalle(c.planchers, c.mentKey), c.attendu);
    }
}

// "Rj", which the diploma jury codes 7, prints no mention; every other result prints its floor's.
TEST(SansMention, SeulLeRjDuJury)
{
    const std::pair<const char*, bool> cas[] = {{"Rj", true}, {"7", true}, {" Rj ", true}, {"RTB", false}, {"RB", false}, {"RAB", false},
                                                {"RP", false}, {"RC", false}, {"4", false}, {"1", false},   {"5", false},  {"", false}};
    for (const auto& [mention, sans] : cas)
        EXPECT_EQ(sansMention(QString::fromLatin1(mention)), sans) << mention;
}

} // namespace
