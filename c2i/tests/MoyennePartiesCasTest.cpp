// A C2I candidate's mean over the parts, checked against values worked out by hand: the grade of
// a part read from what the record gives, the parts that count, those that empty the mean and
// those left out, and the exact rounding to two decimals.
#include "MoyenneParties.h"
#include "TestBackends.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <limits>

using foundation::Decimal;
using orvanel::c2i::moyenneParties;
using orvanel::c2i::moyennePartiesValeur;
using orvanel::c2i::notePartie;
using orvanel::c2i::PartieCandidat;

namespace {

Decimal d(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }

QVariant t(const char* s) { return QVariant(QString::fromUtf8(s)); }

const QVariant kNul;

// The exact value with every decimal, so that an unrounded 12.6725 does not pass for 12.67.
std::string decrire(const std::optional<Decimal>& m) { return m ? m->toString().toStdString() : std::string("vide"); }

// A part whose grade is a text and whose state a number.
PartieCandidat p(const char* note, int etat) { return PartieCandidat{t(note), QVariant(etat)}; }

TEST(NotePartie, NombreAvecVirguleOuPoint)
{
    struct Cas {
        const char* nom;
        QVariant note;
        const char* attendu;
    };
    const Cas cas[] = {
        {"virgule", t("12,5"), "12.5"},
        {"point", t("12.5"), "12.5"},
        {"entier en texte", t("14"), "14"},
        {"zero est une note", t("0"), "0"},
        {"zero virgule", t("0,25"), "0.25"},
        // Kept exact: rounding belongs to the mean, not to each grade.
        {"trois decimales", t("12,345"), "12.345"},
        {"zeros de fin", t("20,00"), "20"},
        {"decimal du dossier", Decimal::fromDigits(12345, 3).toVariant(), "12.345"},
        {"entier", QVariant(14), "14"},
        {"entier long", QVariant(qlonglong(9)), "9"},
        {"zero entier", QVariant(0), "0"},
        // A double by its shortest text: 12.345, not the binary value nearest to it.
        {"double", QVariant(12.345), "12.345"},
        {"double 2.675", QVariant(2.675), "2.675"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(decrire(notePartie(c.note)), c.attendu);
    }
}

TEST(NotePartie, VideOuPasUnNombre)
{
    struct Cas {
        const char* nom;
        QVariant note;
    };
    const Cas cas[] = {
        {"nul", kNul},
        {"texte nul", QVariant(QString())},
        {"texte vide", t("")},
        {"<null>", t("<null>")},
        {"NaN", t("NaN")},
        {"*nil*", t("*nil*")},
        {"double NaN", QVariant(std::numeric_limits<double>::quiet_NaN())},
        {"abs", t("abs")},
        {"ABI", t("ABI")},
        {"lettres apres les chiffres", t("12a")},
        {"deux marques decimales", t("12,5,3")},
        {"marque seule", t(",")},
        {"en toutes lettres", t("douze")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(decrire(notePartie(c.note)), "vide");
    }
}

TEST(MoyenneParties, NotesEtatsDesParties)
{
    struct Cas {
        const char* nom;
        QList<PartieCandidat> parties;
        int nbNiveau;
        const char* attendu;
    };
    const Cas cas[] = {
        {"deux notes", {p("12", 1), p("14", 1)}, 2, "13"},
        {"virgule et point", {p("12,5", 1), p("13.5", 1)}, 2, "13"},
        {"une seule partie", {p("15,5", 1)}, 1, "15.5"},
        {"trois parties", {p("10", 1), p("11", 1), p("11", 1)}, 3, "10.67"},
        // A grade counts whatever the state: a part not obtained still has its grade.
        {"note d'une partie non obtenue", {p("8", 0), p("14", 1)}, 2, "11"},
        {"note zero", {p("0", 0), p("20", 1)}, 2, "10"},
        {"seule note zero", {p("0", 0)}, 1, "0"},
        // A part without a grade, not obtained: no mean, wherever it stands.
        {"sans note, etat 0, en dernier", {p("12", 1), p("", 0)}, 2, "vide"},
        {"sans note, etat 0, en premier", {p("", 0), p("14", 1), p("16", 1)}, 3, "vide"},
        {"sans note, etat 0, au milieu", {p("14", 1), p("", 0), p("16", 1)}, 3, "vide"},
        {"note nulle, etat 0", {{kNul, QVariant(0)}, p("14", 1)}, 2, "vide"},
        {"<null>, etat 0", {p("14", 1), p("<null>", 0)}, 2, "vide"},
        {"absent, etat 0", {p("14", 1), p("abs", 0)}, 2, "vide"},
        {"etat 0 entier long", {p("14", 1), {t(""), QVariant(qlonglong(0))}}, 2, "vide"},
        // A null state is a state 0.
        {"sans note, etat nul", {p("12", 1), {t(""), kNul}}, 2, "vide"},
        {"tout nul", {p("12", 1), {kNul, kNul}}, 2, "vide"},
        // A part without a grade, obtained another way: left out, the mean stands.
        {"sans note, etat 1", {p("12", 1), p("", 1)}, 2, "12"},
        {"sans note, etat 2", {p("12", 1), p("", 2)}, 2, "12"},
        {"sans note, etat -1", {p("", -1), p("12", 1)}, 2, "12"},
        {"absent, etat 1", {p("abs", 1), p("12", 1), p("15", 1)}, 3, "13.5"},
        {"note nulle, etat 1", {{kNul, QVariant(1)}, p("11", 1), p("14", 1)}, 3, "12.5"},
        {"etat 1 entier long", {{t(""), QVariant(qlonglong(1))}, p("11", 1)}, 2, "11"},
        // Nothing counted: no mean, not a mean of 0.
        {"aucune note, etats non nuls", {p("", 1), p("", 2)}, 2, "vide"},
        {"une partie sans note, etat 1", {p("", 1)}, 1, "vide"},
        // One left out, one not obtained: the one not obtained wins.
        {"sans note etat 1 puis etat 0", {p("", 1), p("", 0), p("14", 1)}, 3, "vide"},
        // Grades as the record gives them: decimals, numbers.
        {"decimaux du dossier",
         {{Decimal::fromDigits(12345, 3).toVariant(), QVariant(1)}, {Decimal(13).toVariant(), QVariant(1)}},
         2,
         "12.67"},
        {"entiers et double", {{QVariant(12), QVariant(1)}, {QVariant(14.5), QVariant(1)}}, 2, "13.25"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(decrire(moyenneParties(c.parties, c.nbNiveau)), c.attendu);
    }
}

TEST(MoyenneParties, PartiesUnANbNiveau)
{
    // Part 3 has no grade and is not obtained: it empties the mean only when it counts.
    const QList<PartieCandidat> troisiemeManquante{p("10", 1), p("12", 1), p("", 0)};
    const QList<PartieCandidat> trois{p("10", 1), p("13", 1), p("16", 1)};
    struct Cas {
        const char* nom;
        QList<PartieCandidat> parties;
        int nbNiveau;
        const char* attendu;
    };
    const Cas cas[] = {
        {"aucune partie", troisiemeManquante, 0, "vide"},
        {"nombre negatif", troisiemeManquante, -1, "vide"},
        {"partie 1", troisiemeManquante, 1, "10"},
        {"parties 1 et 2", troisiemeManquante, 2, "11"},
        {"parties 1 a 3", troisiemeManquante, 3, "vide"},
        {"trois notes, une partie", trois, 1, "10"},
        {"trois notes, deux parties", trois, 2, "11.5"},
        {"trois notes, trois parties", trois, 3, "13"},
        // Beyond the list nothing counts, nor empties the mean.
        {"quatre parties pour trois", trois, 4, "13"},
        {"sept parties pour trois", trois, 7, "13"},
        {"trois parties pour deux", {p("10", 1), p("13", 1)}, 3, "11.5"},
        {"liste vide", {}, 3, "vide"},
        {"liste vide, aucune partie", {}, 0, "vide"},
        // A part past the count is not read, whatever it holds.
        {"partie au-dela du nombre, sans note etat 0", {p("10", 1), p("", 0)}, 1, "10"},
        {"quatrieme partie de la liste", {p("10", 1), p("12", 1), p("14", 1), p("", 0)}, 3, "12"},
        {"quatrieme partie notee", {p("10", 1), p("12", 1), p("14", 1), p("20", 1)}, 3, "12"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(decrire(moyenneParties(c.parties, c.nbNiveau)), c.attendu);
    }
}

TEST(MoyenneParties, DeuxDecimalesLaMoitieLoinDeZero)
{
    struct Cas {
        const char* nom;
        QList<PartieCandidat> parties;
        const char* attendu;
    };
    const Cas cas[] = {
        {"12.345 et 13", {p("12.345", 1), p("13", 1)}, "12.67"},
        // Halves that a binary float writes the other way.
        {"12.125", {p("12,125", 1)}, "12.13"},
        {"2.675", {p("2.675", 1)}, "2.68"},
        {"1.005", {p("1,005", 1)}, "1.01"},
        {"2.675 en double", {{QVariant(2.675), QVariant(1)}}, "2.68"},
        // The half is in the mean, not in any grade.
        {"moyenne 12.345", {p("12,344", 1), p("12,346", 1)}, "12.35"},
        {"moyenne 1.005", {p("1,0049", 1), p("1,0051", 1)}, "1.01"},
        // Doubles as the database may give them: summed as decimals, not as binary values.
        {"moyenne 12.345 en doubles", {{QVariant(12.344), QVariant(1)}, {QVariant(12.346), QVariant(1)}}, "12.35"},
        {"moyenne 10.005 sur trois", {p("10", 1), p("10", 1), p("10,015", 1)}, "10.01"},
        // Rounded once: 10.0045 is below the half, and 12.3449 too.
        {"moyenne 10.0045", {p("10,004", 1), p("10,005", 1)}, "10"},
        {"12.3449", {p("12,3449", 1)}, "12.34"},
        {"quatre decimales", {p("12,3456", 1)}, "12.35"},
        {"tiers", {p("10", 1), p("10", 1), p("10,01", 1)}, "10"},
        {"deux tiers", {p("10", 1), p("11", 1), p("11", 1)}, "10.67"},
        {"un tiers", {p("10", 1), p("10", 1), p("11", 1)}, "10.33"},
        {"vers l'entier", {p("15,994", 1), p("15,996", 1)}, "16"},
        {"vers 20", {p("19,995", 1), p("20", 1)}, "20"},
        {"juste sous la moitie", {p("9,994999", 1)}, "9.99"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(decrire(moyenneParties(c.parties, static_cast<int>(c.parties.size()))), c.attendu);
    }
}

TEST(MoyennePartiesValeur, DecimalOuValeurNulle)
{
    struct Cas {
        const char* nom;
        QList<PartieCandidat> parties;
        int nbNiveau;
        const char* attendu; // nullptr: the database's null, as a record holds it
    };
    const Cas cas[] = {
        {"deux notes", {p("12", 1), p("14", 1)}, 2, "13"},
        {"deux decimales", {p("12.345", 1), p("13", 1)}, 2, "12.67"},
        {"demi", {p("12,125", 1)}, 1, "12.13"},
        {"partie obtenue sans note", {p("12", 1), p("", 1)}, 2, "12"},
        {"note zero", {p("0", 0)}, 1, "0"},
        {"partie manquante", {p("12", 1), p("", 0)}, 2, nullptr},
        {"aucune partie", {p("12", 1)}, 0, nullptr},
        {"rien de compte", {p("", 1)}, 1, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QVariant v = moyennePartiesValeur(c.parties, c.nbNiveau);
        if (!c.attendu) {
            EXPECT_EQ(foundation::kindOf(v), foundation::ValueKind::Null);
            EXPECT_FALSE(Decimal::fromVariant(v).has_value());
            continue;
        }
        ASSERT_EQ(foundation::kindOf(v), foundation::ValueKind::Decimal);
        EXPECT_EQ(v.metaType(), QMetaType::fromType<Decimal>());
        EXPECT_EQ(v.value<Decimal>(), d(c.attendu));
        EXPECT_EQ(decrire(Decimal::fromVariant(v)), c.attendu);
        // The same mean as the function over decimals.
        EXPECT_EQ(decrire(Decimal::fromVariant(v)), decrire(moyenneParties(c.parties, c.nbNiveau)));
        // Compared with a pass average as the filter does, through its double.
        EXPECT_DOUBLE_EQ(v.toDouble(), d(c.attendu).toDouble());
    }
}

} // namespace
