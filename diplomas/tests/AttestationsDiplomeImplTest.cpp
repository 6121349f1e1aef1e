// What an attestation prints apart from the window: the mention lines taken by key (keys that do
// not run 1..n, floors given out of order), a student's mention text found by the floor's key,
// the title joined with its empty parts, the head's two signature lines and the year.
#include "AttestationsDiplome.h"

#include <gtest/gtest.h>

using namespace attestation;

namespace {

Decimal d(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }

const QList<PlancherMention> kClesEparses{{12, "TB", d("16")}, {3, "P", d("10")}, {9, "B", d("14")}, {7, "AB", d("12")}};

TEST(AttestationsDiplome, LignesParCleAvecLeDernierPlancherSansBorne)
{
    const QList<LigneMention> lignes = lignesMentions(kClesEparses);
    ASSERT_EQ(lignes.size(), 4);
    QList<int> cles;
    QStringList textes;
    for (const auto& l : lignes) {
        cles << l.cle;
        textes << l.texte;
    }
    EXPECT_EQ(cles, QList<int>({3, 7, 9, 12}));
    EXPECT_EQ(textes, QStringList({"mention P   ( >= 10.00 et < 12.00 )", "mention AB   ( >= 12.00 et < 14.00 )",
                                   "mention B   ( >= 14.00 et < 16.00 )", "mention TB   ( >= 16.00 )"}));
    EXPECT_TRUE(lignesMentions({}).isEmpty());
    // A floor with decimals, a null abbreviation, a single floor.
    EXPECT_EQ(lignesMentions({{5, "", d("10.5")}}).first().texte, "mention    ( >= 10.50 )");
}

TEST(AttestationsDiplome, TexteDeMentionParCleDuPlancher)
{
    struct Cas {
        int mentKey;
        bool avec;
        const char* attendu;
    } cas[] = {
        {3, true, "mention P   ( >= 10.00 et < 12.00 )"},
        {9, true, "mention B   ( >= 14.00 et < 16.00 )"},
        {12, true, "mention TB   ( >= 16.00 )"},
        // Keys used as places would give these: they name no floor here.
        {2, true, ""},
        {4, true, ""},
        {0, true, ""},
        {-1, true, ""},
        {99, true, ""},
        {9, false, ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(texteMention(kClesEparses, c.mentKey, c.avec), QString::fromUtf8(c.attendu)) << c.mentKey << " " << c.avec;
    EXPECT_EQ(texteMention({}, 1, true), "");
}

TEST(AttestationsDiplome, TitreChefEtAnnee)
{
    EXPECT_EQ(titreDecerne("Licence", "Informatique", "générale"), "Licence Informatique générale");
    EXPECT_EQ(titreDecerne("Licence", "", "générale"), "Licence  générale");
    EXPECT_EQ(titreDecerne("", "", ""), "  ");

    EXPECT_EQ(premiereLigneChef("Le Président", "Université de Norde"), "Le Président de l'Université de Norde");
    EXPECT_EQ(secondeLigneChef("Le Président"), "du Président");
    EXPECT_EQ(secondeLigneChef("Le Président du Conseil"), "du Président");
    EXPECT_EQ(secondeLigneChef("Président"), "");
    EXPECT_EQ(secondeLigneChef(""), "");
    // A "%" typed in a field stays as it is.
    EXPECT_EQ(premiereLigneChef("Le %2", "%1"), "Le %2 de l'%1");

    EXPECT_EQ(anneeImprimee("2026", false), "2026 / 2027");
    EXPECT_EQ(anneeImprimee("2026", true), "2026");
}

} // namespace
