// The registration model shared by the registration windows: parity, exemption codes, default
// codes of the grids, credit totals, "$" chains, audit arguments and refresh names.
#include "InscriptionsFixture.h"
#include "ModeleInscriptions.h"
#include "TestBackends.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

using namespace inscriptions;

namespace {

TEST(ModeleInscriptions, ParityIsTheSemesterNumberModuloTwo)
{
    // Odd numbers give 1 and even ones 0, so semester 5 gives 1 and semester 4 gives 0. The last
    // pair is the edge: 0 gives 0 and so falls on the even side.
    const std::pair<int, int> cas[] = {{1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}, {0, 0}};
    for (const auto& [semestre, attendu] : cas)
        EXPECT_EQ(parite(semestre), attendu) << semestre;
}

TEST(ModeleInscriptions, ExemptionCodesBehaviours)
{
    // The four flags stand in the order of the predicates called in the loop below; bloque is the
    // message of a code that blocks, nullptr for a code that has none.
    struct Cas {
        int code;
        bool choisissable, note, justification, horsCredits;
        const char* bloque;
    };
    // In this table a code with a blocking message can't be chosen by hand, but the reverse
    // doesn't hold: 2 and 9 can't be chosen and yet block nothing. The further demands don't
    // overlap: 4, 12 and 14 want a mark, 5, 6, 7 and 13 a justification, 10 and 99 leave the
    // credits, while 0, 11 and 15 ask for nothing more.
    const Cas cas[] = {
        {0, true, false, false, false, nullptr},
        {1, false, false, false, false, "Etudiant Reoriente !"},
        {2, false, false, false, false, nullptr},
        {3, false, false, false, false, "Situation Etudiant conflictuelle !"},
        {4, true, true, false, false, nullptr},
        {5, true, false, true, false, nullptr},
        {6, true, false, true, false, nullptr},
        {7, true, false, true, false, nullptr},
        {8, false, false, false, false, "Situation Etudiant conflictuelle !"},
        {9, false, false, false, false, nullptr},
        {10, true, false, false, true, nullptr},
        {11, true, false, false, false, nullptr},
        {12, true, true, false, false, nullptr},
        {13, true, false, true, false, nullptr},
        {14, true, true, false, false, nullptr},
        {20, false, false, false, false, "Situation Etudiant conflictuelle !"},
        {99, true, false, false, true, nullptr},
        {15, true, false, false, false, nullptr},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(dispenseChoisissableALaMain(c.code), c.choisissable) << c.code;
        EXPECT_EQ(dispenseExigeUneNote(c.code), c.note) << c.code;
        EXPECT_EQ(dispenseExigeUneJustification(c.code), c.justification) << c.code;
        EXPECT_EQ(dispenseHorsCredits(c.code), c.horsCredits) << c.code;
        // A null and an empty QString compare equal in Qt, so a code without a message matches a
        // bloque left at nullptr.
        EXPECT_EQ(dispenseBloquante(c.code).value_or(QString()), QString::fromUtf8(c.bloque ? c.bloque : "")) << c.code;
    }
    // The quick choice yields one of two codes, 0 or 11, and both are selectable by hand in the
    // table above.
    EXPECT_EQ(dispenseRapide(false), 0);
    EXPECT_EQ(dispenseRapide(true), 11);
}

TEST(ModeleInscriptions, ExemptionRefusalsComeInTheirOrder)
{
    // courant is the code already held, as a number, a text or nothing; nouveau and note are
    // texts, as a field would give them.
    struct Cas {
        QVariant courant;
        QString nouveau, note;
        QString refus;
    };
    // A missing new code is refused before a blocking current one, and that before the demands of
    // the new code: 20 -> 4 with the mark 12 is refused because of the 20, though the 4 is
    // complete. 0 -> 12 passes once a mark such as 11,5 is there. Code 6 passes without its
    // justification, which refusDispenseSemestre asks for.
    const Cas cas[] = {
        {0, "4", "12", ""},
        {QVariant(), "0", "", ""},
        // Nothing chosen comes first, even on a blocked registration.
        {3, "", "", "Initialisation introuvable !"},
        {3, "0", "", "Situation Etudiant conflictuelle !"},
        {20, "4", "12", "Situation Etudiant conflictuelle !"},
        {"8", "0", "", "Situation Etudiant conflictuelle !"},
        {1, "0", "", "Etudiant Reoriente !"},
        {0, "8", "", "Valeur de Dispense non utilisable par ce module !"},
        {0, "9", "", "Valeur de Dispense non utilisable par ce module !"},
        {0, "1", "", "Valeur de Dispense non utilisable par ce module !"},
        {0, "12", "", "Pas de Note saisie !"},
        {0, "14", "", "Pas de Note saisie !"},
        {0, "12", "11,5", ""},
        {0, "6", "", ""},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(refusDispense(c.courant, c.nouveau, c.note).value_or(QString()), c.refus) << c.courant.toString().toStdString() << " -> "
                                                                                         << c.nouveau.toStdString();

    // This second check deals with the justification alone: 6 with an empty text is refused, while
    // 4 passes without one, its missing mark being the concern of refusDispense.
    EXPECT_EQ(refusDispenseSemestre("6", "").value_or(QString()), "Pour une telle dispense, il faut saisir l'information la justifiant !");
    EXPECT_EQ(refusDispenseSemestre("13", ""), refusDispenseSemestre("5", ""));
    EXPECT_FALSE(refusDispenseSemestre("6", "Jury 2024"));
    EXPECT_FALSE(refusDispenseSemestre("4", ""));

    // A change looks at the current code only: 3 and 1 block with their own messages, while 11, or
    // no code at all, lets it through.
    EXPECT_EQ(refusChangement(3).value_or(QString()), "Situation Etudiant conflictuelle !");
    EXPECT_EQ(refusChangement(1).value_or(QString()), "Etudiant Reoriente !");
    EXPECT_FALSE(refusChangement(11));
    EXPECT_FALSE(refusChangement(QVariant()));
}

TEST(ModeleInscriptions, DefaultCodeOfTheGrids)
{
    struct Cas {
        QVariant type, res;
        int code;
    };
    // The result wins over the type: 1 gives 1, D, E and Z give 3, and H gives 8 even for type 9.
    // Without a result, null or empty alike, type 9 gives 9 and type 1 gives 0. The type may come
    // as a number or as text.
    const Cas cas[] = {
        {"1", QVariant(), 0}, {"9", QVariant(), 9}, {9, "", 9},   {"1", "1", 1}, {"9", "1", 1}, {"1", "D", 3},
        {"9", "E", 3},        {"1", "Z", 3},        {"1", "H", 8}, {"9", "H", 8}, {"1", "W", 0}, {"4", "2", 0},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(dispenseParDefaut(c.type, c.res), c.code) << c.type.toString().toStdString() << "/" << c.res.toString().toStdString();
}

TEST(ModeleInscriptions, CreditTotalsSkipCodesTenAndNinetyNine)
{
    using foundation::Decimal;
    // A line holds the credits, the state and the exemption code, in that order.
    struct Cas {
        QList<LigneCredits> lignes;
        const char *total, *acquis;
    };
    // First case: 6 + 3 = 9 in total, the 4 under code 10 left out, and 6 acquired since the 3 has
    // state 0. Third case: missing credits add nothing, 1.5 + 0.1 + 0.2 = 1.8, and state 2 counts
    // as acquired like state 1, so 1.5 + 0.1 = 1.6.
    const Cas cas[] = {
        {{{6, 1, 0}, {3, 0, 0}, {4, 0, 10}}, "9", "6"},
        {{{6, 1, 0}, {3, 0, 0}, {4, 1, 99}}, "9", "6"},
        {{{QVariant(), 1, 0}, {"1.5", 2, QVariant()}, {0.1, 1, 4}, {0.2, 0, 4}}, "1.8", "1.6"},
        {{}, "0", "0"},
    };
    for (const Cas& c : cas) {
        const TotauxCredits t = totauxCredits(c.lignes);
        // The sums are compared as text, so they must be exact decimals: 1.8 without binary
        // rounding digits behind it.
        EXPECT_EQ(t.total.toString(), c.total);
        EXPECT_EQ(t.acquis.toString(), c.acquis);
    }
}

TEST(ModeleInscriptions, DollarChains)
{
    // Each field is followed by one $ and the list is closed by another, so two units of two
    // fields end in $$ and an empty list is the closing $ alone.
    EXPECT_EQ(chaineUes({{12, 3}, {15, 3}}), QString("12$3$15$3$$"));
    EXPECT_EQ(chaineUes({}), QString("$"));
    EXPECT_EQ(chaineEcs({{12, 120, 3}, {15, 151, 4}}), QString("12$120$3$15$151$4$$"));
    EXPECT_EQ(chaineEcs({}), QString("$"));
    EXPECT_EQ(chaineEtudiants({1234}), QString("1234$$"));
    EXPECT_EQ(chaineEtudiants({qlonglong(1234), QString("5678")}), QString("1234$5678$$"));
    EXPECT_EQ(chaineEtudiants({}), QString("$"));
    // A field that would end an item or the list early gives no chain.
    EXPECT_FALSE(chaineEtudiants({"12$3"}));
    // A null or empty field would leave two $ in a row, which reads as the end of the list.
    EXPECT_FALSE(chaineEtudiants({1234, QVariant()}));
    EXPECT_FALSE(chaineEcs({{12, "", 3}}));
    EXPECT_FALSE(chaine({{"a", "b$"}}));
}

TEST(ModeleInscriptions, MarkersOfKeptElsewhereAndCarriedOver)
{
    struct Cas {
        QVariant valeur;
        bool conservee, ailleurs, bascule;
    };
    // One "+" sets both the kept and the carried-over marker, "#" only the elsewhere one. The
    // match is exact: " +" with its leading space sets none.
    const Cas cas[] = {{"+", true, false, true}, {"#", false, true, false}, {QVariant(), false, false, false}, {"", false, false, false},
                       {" +", false, false, false}, {"O", false, false, false}};
    for (const Cas& c : cas) {
        EXPECT_EQ(estUeConservee(c.valeur), c.conservee) << c.valeur.toString().toStdString();
        EXPECT_EQ(estUeAilleurs(c.valeur), c.ailleurs) << c.valeur.toString().toStdString();
        EXPECT_EQ(estDejaBascule(c.valeur), c.bascule) << c.valeur.toString().toStdString();
    }
}

TEST(ModeleInscriptions, AuditArgumentsAndRefreshNames)
{
    // The parts are joined by "-" in the order given, whatever mix of numbers and text they are.
    EXPECT_EQ(cleMouchard({qlonglong(1234), 56}), "1234-56");
    EXPECT_EQ(cleMouchard({1234, 7, "ECRIT"}), "1234-7-ECRIT");
    EXPECT_EQ(argumentsAudit(42, "ORVANEL"), (QVariantMap{{"dmouqui", 42}, {"dmouapp", "ORVANEL"}}));
    // List equality is ordered, so moving a name in the model fails here just as dropping one
    // does.
    EXPECT_EQ(tables::inscriptions(),
              (QStringList{"VREL_INSCRIPTION_SEMESTRE", "VREL_INSCRIPTION_UE", "VREL_INSCRIPTION_UE_X", "VREL_INSCRIPTION_UE_C",
                           "VREL_INSCRIPTION_EC", "VREL_INSCRIPTION_EC_LIBRE", "VREL_INSCRIPTION_EC_C", "VREL_INSCRIPTION_EC_CARTE",
                           "VREL_INSCRIPTION_EC_REMPLACE", "VREL_INSCRIPTION_EC_PATRIMOINE", "VREL_INSCRIPTION_AP", "VREL_INSCRIPTION_ELT"}));
}

// The fixture's registrations, read back by parity as the windows read them.
TEST(InscriptionsFixture, ReadsBackByParity)
{
    auto db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
    const auto f = testing_support::loadFacultyFixture(*db);
    const auto i = testing_support::chargerInscriptions(*db, f);
    // Columns are read in the order of LigneCredits (credits, state, exemption), and the semester
    // goes through parite first, so 3 queries the rows stored under 1.
    const auto lignes = [&](int semestre) {
        QList<LigneCredits> l;
        for (const auto& r : db->rows("SELECT IMRUE_POINTS, IMRUE_ETAT, IMRUE_DISPENSE FROM VREL_INSCRIPTION_UE "
                                      "WHERE IDIPL_NUMERO = ? AND FANN_KEY = ? AND IMRUE_SEMESTRE = ?",
                                      {i.alice, i.annee, parite(semestre)}))
            l << LigneCredits{r.value(0), r.value(1), r.value(2)};
        return l;
    };
    // These are the same 9 and 6 as in the first case of the credit totals, this time from stored
    // rows.
    const TotauxCredits impair = totauxCredits(lignes(3));
    EXPECT_EQ(impair.total.toString(), "9");
    EXPECT_EQ(impair.acquis.toString(), "6");
    // Semester 4 reads the registrations of semester 2.
    EXPECT_EQ(lignes(4).size(), 1);
    // Code 11, the one dispenseRapide(true) returns, must also have its label in the constants
    // table.
    EXPECT_EQ(db->rows("SELECT CDIS_LIBELLE FROM VREL_CONSTANTE_DISPENSE WHERE CDIS_KEY = 11").value(0).value(0).toString(), "E.C. a la carte");
}

} // namespace
