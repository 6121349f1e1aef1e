// What the window of the validation of prior experience refuses before it sets or removes an
// exemption, checked against answers worked out by hand: one table for setting (the order of the
// refusals, the codes each refusal concerns, the typed mark), one for removing.
#include "DispensesVae.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

const char* const kAucune = "";
const char* const kIntrouvable = "Initialisation introuvable !";
const char* const kConflit = "Situation Etudiant conflictuelle !";
const char* const kReoriente = "Etudiant Reoriente !";
const char* const kInutilisable = "Valeur de Dispense non utilisable par ce module !";
const char* const kSansNote = "Pas de Note saisie !";
const char* const kPasNombre = "La Note saisie n'est pas un nombre !";
const char* const kHors20 = "La Note doit etre comprise entre 0 et 20 !";

struct Cas {
    const char* nom;
    int courant;
    const char* nouveau;
    const char* note;
    double base;
    const char* attendu;
};

void verifier(const Cas* debut, const Cas* fin)
{
    for (const Cas* c = debut; c != fin; ++c) {
        SCOPED_TRACE(c->nom);
        EXPECT_EQ(vae::refusDispense(c->courant, S(c->nouveau), S(c->note), c->base), S(c->attendu));
    }
}

TEST(RefusDispense, LesRefusDansLeurOrdre)
{
    const Cas cas[] = {
        // No code chosen comes first, before anything the record or the mark holds.
        {"aucun code choisi", 0, "", "12", 20, kIntrouvable},
        {"aucun code choisi, code courant 3", 3, "", "", 20, kIntrouvable},
        {"aucun code choisi, code courant 1", 1, "", "", 20, kIntrouvable},
        {"aucun code choisi, note qui n'est pas un nombre", 0, "", "abc", 20, kIntrouvable},
        // A record whose current code forbids any change, whatever the chosen code.
        {"courant 3", 3, "5", "12", 20, kConflit},
        {"courant 8", 8, "5", "12", 20, kConflit},
        {"courant 3, code 20", 3, "20", "", 20, kConflit},
        {"courant 8, code 4 sans note", 8, "4", "", 20, kConflit},
        {"courant 3, code non utilisable", 3, "9", "", 20, kConflit},
        {"courant 8, note qui n'est pas un nombre", 8, "5", "abc", 20, kConflit},
        {"courant 1", 1, "5", "12", 20, kReoriente},
        {"courant 1, code non utilisable", 1, "3", "", 20, kReoriente},
        {"courant 1, code 4 sans note", 1, "4", "", 20, kReoriente},
        {"courant 1, note hors base", 1, "5", "25", 20, kReoriente},
        // Codes this window may not set, before the mark is looked at.
        {"code 1", 0, "1", "12", 20, kInutilisable},
        {"code 2", 0, "2", "12", 20, kInutilisable},
        {"code 3", 0, "3", "12", 20, kInutilisable},
        {"code 8", 0, "8", "12", 20, kInutilisable},
        {"code 9", 0, "9", "", 20, kInutilisable},
        {"code 9, note qui n'est pas un nombre", 0, "9", "abc", 20, kInutilisable},
        {"code 2 sur un courant 20", 20, "2", "", 20, kInutilisable},
        // Codes that go with a mark.
        {"code 4 sans note", 0, "4", "", 20, kSansNote},
        {"code 12 sans note", 0, "12", "", 20, kSansNote},
        {"code 14 sans note", 0, "14", "", 20, kSansNote},
        {"code 4 sans note, courant 20", 20, "4", "", 20, kSansNote},
        {"code 4, note qui n'est pas un nombre", 0, "4", "abc", 20, kPasNombre},
        {"code 14, note hors base", 0, "14", "21", 20, kHors20},
    };
    verifier(std::begin(cas), std::end(cas));
}

TEST(RefusDispense, CodesAcceptes)
{
    const Cas cas[] = {
        {"code 4 avec note", 0, "4", "12", 20, kAucune},
        {"code 12 avec note", 0, "12", "12", 20, kAucune},
        {"code 14 avec note", 0, "14", "15", 20, kAucune},
        // Only 4, 12 and 14 need a mark: an empty one is sent as no mark.
        {"code 5 sans note", 0, "5", "", 20, kAucune},
        {"code 6 sans note", 0, "6", "", 20, kAucune},
        {"code 7 sans note", 0, "7", "", 20, kAucune},
        {"code 13 sans note", 0, "13", "", 20, kAucune},
        {"code 15 sans note", 0, "15", "", 20, kAucune},
        {"code 5 avec note", 0, "5", "12", 20, kAucune},
        // Codes that share a digit with a refused code are not refused.
        {"code 10", 0, "10", "", 20, kAucune},
        {"code 11", 0, "11", "", 20, kAucune},
        {"code 20", 0, "20", "", 20, kAucune},
        {"code 99", 0, "99", "", 20, kAucune},
        // Current codes that allow a change.
        {"courant 20", 20, "5", "", 20, kAucune},
        {"courant 20, nouveau 20", 20, "20", "", 20, kAucune},
        {"courant 2", 2, "5", "", 20, kAucune},
        {"courant 4", 4, "5", "", 20, kAucune},
        {"courant 9", 9, "5", "", 20, kAucune},
        {"courant 11", 11, "5", "", 20, kAucune},
        {"courant 13", 13, "5", "", 20, kAucune},
        {"courant 18", 18, "5", "", 20, kAucune},
        {"courant 99", 99, "5", "", 20, kAucune},
    };
    verifier(std::begin(cas), std::end(cas));
}

TEST(RefusDispense, LaNoteSaisie)
{
    const Cas cas[] = {
        {"virgule", 0, "4", "12,5", 20, kAucune},
        {"point", 0, "4", "12.5", 20, kAucune},
        {"deux decimales", 0, "4", "12,75", 20, kAucune},
        {"zero", 0, "4", "0", 20, kAucune},
        {"zero avec virgule", 0, "4", "0,00", 20, kAucune},
        {"la base elle-meme", 0, "4", "20", 20, kAucune},
        {"la base avec decimales", 0, "4", "20,00", 20, kAucune},
        {"texte", 0, "4", "abc", 20, kPasNombre},
        {"deux virgules", 0, "4", "12,5,3", 20, kPasNombre},
        {"virgule et point", 0, "4", "1.2,5", 20, kPasNombre},
        {"chiffres et lettres", 0, "4", "12a", 20, kPasNombre},
        // Nothing typed may reach a record chain.
        {"dollar", 0, "4", "12$", 20, kPasNombre},
        {"dollar seul", 0, "5", "$", 20, kPasNombre},
        {"au-dessus de la base", 0, "4", "20,01", 20, kHors20},
        {"au-dessus de la base, point", 0, "4", "20.5", 20, kHors20},
        {"bien au-dessus", 0, "4", "100", 20, kHors20},
        // The mark is checked whatever the code, once the code is allowed.
        {"code 5, note hors base", 0, "5", "21", 20, kHors20},
        {"code 20, note qui n'est pas un nombre", 0, "20", "x", 20, kPasNombre},
        {"courant 20, note hors base", 20, "13", "30", 20, kHors20},
    };
    verifier(std::begin(cas), std::end(cas));
}

TEST(RefusDispense, LaBaseDeLaNote)
{
    const Cas cas[] = {
        {"sur 100, dans la base", 0, "4", "85", 100, kAucune},
        {"sur 100, la base", 0, "4", "100", 100, kAucune},
        {"sur 100, au-dessus", 0, "4", "100,5", 100, "La Note doit etre comprise entre 0 et 100 !"},
        {"sur 10, au-dessus", 0, "4", "12", 10, "La Note doit etre comprise entre 0 et 10 !"},
        {"sur 10, la base", 0, "4", "10,0", 10, kAucune},
        // The base bounds the mark even with no code that needs one.
        {"sur 40, code 5", 0, "5", "35", 40, kAucune},
        {"sur 40, code 5 au-dessus", 0, "5", "40,25", 40, "La Note doit etre comprise entre 0 et 40 !"},
    };
    verifier(std::begin(cas), std::end(cas));
}

// A mark below zero is refused; whether as out of the range or as no mark at all is the reading of
// the sign, so either refusal will do.
TEST(RefusDispense, LaNoteNegative)
{
    struct CasNegatif {
        const char* note;
        double base;
        const char* horsBase;
    };
    const CasNegatif cas[] = {
        {"-1", 20, kHors20},
        {"-0,5", 20, kHors20},
        {"-0.01", 20, kHors20},
        {"-2", 10, "La Note doit etre comprise entre 0 et 10 !"},
    };
    for (const CasNegatif& c : cas) {
        SCOPED_TRACE(c.note);
        const QString refus = vae::refusDispense(0, S("4"), S(c.note), c.base);
        EXPECT_TRUE(refus == S(c.horsBase) || refus == S(kPasNombre)) << refus.toStdString();
    }
}

TEST(RefusRetrait, SeulLeCodeCourantCompte)
{
    struct CasRetrait {
        int courant;
        const char* attendu;
    };
    const CasRetrait cas[] = {
        {3, kConflit},
        {8, kConflit},
        {1, kReoriente},
        // Nothing to remove.
        {0, "Il n'y a pas de dispense à retirer !"},
        {2, kAucune},
        {4, kAucune},
        {5, kAucune},
        {9, kAucune},
        {10, kAucune},
        {11, kAucune},
        {12, kAucune},
        {13, kAucune},
        {14, kAucune},
        {15, kAucune},
        {18, kAucune},
        {20, kAucune},
        {99, kAucune},
    };
    for (const CasRetrait& c : cas) {
        SCOPED_TRACE(c.courant);
        EXPECT_EQ(vae::refusRetrait(c.courant), S(c.attendu));
    }
}

} // namespace
