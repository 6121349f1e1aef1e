// The diploma jury grid's export file checked against bytes written by hand: the diploma part of
// its name, both layouts with and without a title level, the values of a student line, the rows
// left out of the display layout, the blocks of rows and the Latin-1 encoding.
#include "ExportationDiplome.h"
#include "TestBackends.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace exportation_diplome;

namespace {

Ligne ligne(const char* entete, bool niveauTitre, bool titreCoche, const char* mention, const char* moyenne,
            std::initializer_list<Note> notes, bool violet = false)
{
    Ligne l;
    l.entete = QString::fromUtf8(entete);
    l.violet = violet;
    l.niveauTitre = niveauTitre;
    l.titreCoche = titreCoche;
    l.mention = QString::fromUtf8(mention);
    l.moyenne = QString::fromUtf8(moyenne);
    l.notes = notes;
    return l;
}

Note note(int tag, const char* texte) { return Note{tag, QString::fromUtf8(texte)}; }

const QString kDiplome = QStringLiteral("2026_L1_INFO");
const QString kGL = QStringLiteral("L1");
const QStringList kDeuxSemestres{QStringLiteral("S 1"), QStringLiteral("S 2")};

// The file as text: every expected byte is ASCII or Latin-1, so this compares the bytes.
QString texte(const QByteArray& contenu) { return QString::fromLatin1(contenu); }

TEST(PartieDiplome, AnneeGradeNiveauAbreviationSpecialisation)
{
    struct Cas {
        const char* annee;
        const char* grade;
        int niveau;
        const char* abreviation;
        const char* specialisation;
        const char* attendu;
    };
    const Cas cas[] = {
        {"2026", "L", 3, "INFO", "", "2026_L3_INFO"},
        {"2026", "M", 1, "MEEF", "Anglais", "2026_M1_MEEF_Anglais"},
        {"2026", "M", 1, "MEEF", "Second degre", "2026_M1_MEEF_Second_degre"},
        {"2025", "LP", 3, "GEII", "Genie electrique et informatique", "2025_LP3_GEII_Genie_electrique_et_informatique"},
        {"2026", "L", 2, "SCI VIE TERRE", "", "2026_L2_SCI_VIE_TERRE"},
        // Every blank, doubled or at an end, becomes its own "_".
        {"2026", "L", 3, " A  B ", "Biologie", "2026_L3__A__B__Biologie"},
        {"2026", "M", 2, "DROIT", "Droit priv\xc3\xa9", "2026_M2_DROIT_Droit_priv\xc3\xa9"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.attendu);
        EXPECT_EQ(partieDiplome(QString::fromUtf8(c.annee), QString::fromUtf8(c.grade), c.niveau, QString::fromUtf8(c.abreviation),
                                QString::fromUtf8(c.specialisation)),
                  QString::fromUtf8(c.attendu));
    }
}

// A level that awards a title; the fifth row is purple (exemption code 20).
const QList<Ligne> kAvecTitre = {
    ligne("1 - 21001 - Martin Paul", true, true, "RB", "14.50", {note(812, "12.5"), note(813, "16.50")}),
    ligne("2 - 21002 - Durand Lea", true, true, "RC", "9.80", {note(1, "ABI"), note(2, "11")}),
    ligne("3 - 21003 - Petit Jean", true, false, "Aj", "7.00", {note(0, ""), note(5, "")}),
    ligne("4 - 21004 - Roux Anne", true, true, "", "", {note(7, "ABJ"), note(0, "10.00")}),
    ligne("5 - 21005 - Blanc Marc", true, true, "RP", "", {note(0, ""), note(0, "")}, true),
    ligne("6 - 21006 - Noir Zoe", true, false, "Rj", "8.5", {note(9, "8.5"), note(10, "ABI")}),
};

// A level without title; the third row is purple, the fourth has its (transparent) box ticked.
const QList<Ligne> kSansTitre = {
    ligne("1 - 22001 - Morel Luc", false, false, "RAB", "12.25", {note(20, "12.25"), note(21, "12.25")}),
    ligne("2 - 22002 - Faure Ines", false, false, "Aj", "ABJ", {note(22, "ABJ"), note(0, "")}),
    ligne("3 - 22003 - Garnier Eva", false, false, "", "", {note(0, ""), note(23, "")}, true),
    ligne("4 - 22004 - Lefevre Hugo", false, true, "RTB", "17.125", {note(24, "17"), note(25, "17.25")}),
};

TEST(ContenuExportation, LesDeuxFormatsLigneParLigne)
{
    struct Cas {
        const char* nom;
        int format;
        const QList<Ligne>& lignes;
        const char* attendu;
    };
    const Cas cas[] = {
        // The title result follows the box; result and mention only for a mention other than
        // "Aj" and empty; the purple row is left out.
        {"affichage, niveau a titre", 0, kAvecTitre,
         "2026_L1_INFO\t\tResultat Titre\tResultat\tL1\n"
         "Promotion\t\t\t\t\n"
         "\n"
         "1 - 21001 - Martin Paul\t\tObtient\tObtient\tRB\n"
         "2 - 21002 - Durand Lea\t\tObtient\tObtient\tRC\n"
         "3 - 21003 - Petit Jean\t\tAjourne(e)\t\t\n"
         "4 - 21004 - Roux Anne\t\tObtient\t\t\n"
         "6 - 21006 - Noir Zoe\t\tAjourne(e)\tObtient\tRj\n"
         "\n\n"},
        // Every row, purple included; marks with a comma, absences as they are, "X" without result.
        {"deliberation, niveau a titre", 1, kAvecTitre,
         "2026_L1_INFO\t\tResultat Titre\tResultat\tL1\tMoyenne\t\tS 1\tS 2\n"
         "Promotion\t\t\t\t\t\t\t\t\n"
         "\n"
         "1 - 21001 - Martin Paul\t\tObtient\tObtient\tRB\t14,50\t\t12,5\t16,50\n"
         "2 - 21002 - Durand Lea\t\tObtient\tObtient\tRC\t9,80\t\tABI\t11\n"
         "3 - 21003 - Petit Jean\t\tAjourne(e)\t\t\t7,00\t\tX\t\n"
         "4 - 21004 - Roux Anne\t\tObtient\t\t\t\t\tABJ\tX\n"
         "5 - 21005 - Blanc Marc\t\tObtient\tObtient\tRP\t\t\tX\tX\n"
         "6 - 21006 - Noir Zoe\t\tAjourne(e)\tObtient\tRj\t8,5\t\t8,5\tABI\n"
         "\n\n"},
        {"affichage, sans titre", 0, kSansTitre,
         "2026_L1_INFO\t\tResultat\tL1\n"
         "Promotion\t\t\t\n"
         "\n"
         "1 - 22001 - Morel Luc\t\tObtient\tRAB\n"
         "2 - 22002 - Faure Ines\t\t\t\n"
         "4 - 22004 - Lefevre Hugo\t\tObtient\tRTB\n"
         "\n\n"},
        {"deliberation, sans titre", 1, kSansTitre,
         "2026_L1_INFO\t\tResultat\tL1\tMoyenne\t\tS 1\tS 2\n"
         "Promotion\t\t\t\t\t\t\t\n"
         "\n"
         "1 - 22001 - Morel Luc\t\tObtient\tRAB\t12,25\t\t12,25\t12,25\n"
         "2 - 22002 - Faure Ines\t\t\t\tABJ\t\tABJ\tX\n"
         "3 - 22003 - Garnier Eva\t\t\t\t\t\tX\t\n"
         "4 - 22004 - Lefevre Hugo\t\tObtient\tRTB\t17,125\t\t17\t17,25\n"
         "\n\n"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(texte(contenu(c.format, kDiplome, kGL, kDeuxSemestres, c.lignes)), QString::fromUtf8(c.attendu));
    }
}

// The header asks the first row's title cell, each student line its own.
TEST(ContenuExportation, ChaqueLigneSaCaseTitre)
{
    const QList<Ligne> titreDAbord = {
        ligne("1 - 23001 - Aubert Leo", true, true, "RB", "14", {note(1, "14")}),
        ligne("2 - 23002 - Bailly Mia", false, true, "RB", "14", {note(2, "14")}),
    };
    EXPECT_EQ(texte(contenu(0, kDiplome, kGL, {QStringLiteral("S 1")}, titreDAbord)),
              QStringLiteral("2026_L1_INFO\t\tResultat Titre\tResultat\tL1\n"
                             "Promotion\t\t\t\t\n"
                             "\n"
                             "1 - 23001 - Aubert Leo\t\tObtient\tObtient\tRB\n"
                             "2 - 23002 - Bailly Mia\t\tObtient\tRB\n"
                             "\n\n"));
    const QList<Ligne> sansTitreDAbord = {titreDAbord[1], titreDAbord[0]};
    EXPECT_EQ(texte(contenu(0, kDiplome, kGL, {QStringLiteral("S 1")}, sansTitreDAbord)),
              QStringLiteral("2026_L1_INFO\t\tResultat\tL1\n"
                             "Promotion\t\t\t\n"
                             "\n"
                             "2 - 23002 - Bailly Mia\t\tObtient\tRB\n"
                             "1 - 23001 - Aubert Leo\t\tObtient\tObtient\tRB\n"
                             "\n\n"));
}

TEST(ContenuExportation, NombreDeChampsParLigne)
{
    struct Cas {
        int format;
        bool titre;
        int semestres;
        int champs; // of the first, second and student lines alike
    };
    const Cas cas[] = {
        {0, true, 6, 5}, {0, false, 6, 4},
        {1, true, 2, 9}, {1, false, 2, 8},
        {1, true, 4, 11}, {1, false, 4, 10},
        {1, true, 6, 13}, {1, false, 6, 12},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QStringLiteral("format %1 titre %2 semestres %3").arg(c.format).arg(int(c.titre)).arg(c.semestres).toStdString());
        QStringList titres;
        Ligne l = ligne("1 - 24001 - Carre Noe", c.titre, true, "RP", "10.5", {});
        for (int s = 1; s <= c.semestres; ++s) {
            titres.append(QStringLiteral("S %1").arg(s));
            l.notes.append(note(s, "10.5"));
        }
        const QStringList lignes = texte(contenu(c.format, QStringLiteral("2026_L3_INFO"), QStringLiteral("L3"), titres, {l})).split(QLatin1Char('\n'));
        // Header, "Promotion", empty line, the student, then the footer's two line feeds.
        ASSERT_EQ(lignes.size(), 7);
        EXPECT_EQ(lignes[0].split(QLatin1Char('\t')).size(), c.champs) << lignes[0].toStdString();
        EXPECT_EQ(lignes[1].split(QLatin1Char('\t')).size(), c.champs) << lignes[1].toStdString();
        EXPECT_EQ(lignes[2], QString());
        EXPECT_EQ(lignes[3].split(QLatin1Char('\t')).size(), c.champs) << lignes[3].toStdString();
        EXPECT_EQ(lignes[4], QString());
        EXPECT_EQ(lignes[5], QString());
        EXPECT_EQ(lignes[6], QString());
        if (c.format == 1)
            EXPECT_TRUE(lignes[0].endsWith(QStringLiteral("\tMoyenne\t\t") + titres.join(QLatin1Char('\t'))));
    }
}

// Rows go out in blocks of 20 (the last one possibly empty): the file must be the same as if
// written at once, every row once and in the grid's order.
TEST(ContenuExportation, BlocsDeVingtLignes)
{
    for (const int n : {1, 19, 20, 21, 39, 40, 41, 60, 61}) {
        for (const int format : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("%1 lignes, format %2").arg(n).arg(format).toStdString());
            QList<Ligne> lignes;
            QString attendu = format == 0 ? QStringLiteral("2026_L1_INFO\t\tResultat\tL1\nPromotion\t\t\t\n\n")
                                          : QStringLiteral("2026_L1_INFO\t\tResultat\tL1\tMoyenne\t\tS 1\nPromotion\t\t\t\t\t\t\n\n");
            for (int i = 1; i <= n; ++i) {
                Ligne l;
                l.entete = QStringLiteral("%1 - %2 - Nom%1 Prenom").arg(i).arg(30000 + i);
                l.mention = QStringLiteral("RB");
                l.moyenne = QStringLiteral("12.5");
                l.notes = {note(i, "12.5")};
                lignes.append(l);
                attendu += l.entete + (format == 0 ? QStringLiteral("\t\tObtient\tRB\n") : QStringLiteral("\t\tObtient\tRB\t12,5\t\t12,5\n"));
            }
            attendu += QStringLiteral("\n\n");
            EXPECT_EQ(texte(contenu(format, kDiplome, kGL, {QStringLiteral("S 1")}, lignes)), attendu);
        }
    }
}

// No row: one empty block between the header and the footer. Without a first row to ask, either
// header is accepted.
TEST(ContenuExportation, GrilleSansLigne)
{
    const QString affichage = texte(contenu(0, kDiplome, kGL, kDeuxSemestres, {}));
    EXPECT_TRUE(affichage == QStringLiteral("2026_L1_INFO\t\tResultat Titre\tResultat\tL1\nPromotion\t\t\t\t\n\n\n\n")
                || affichage == QStringLiteral("2026_L1_INFO\t\tResultat\tL1\nPromotion\t\t\t\n\n\n\n"))
        << affichage.toStdString();
    const QString deliberation = texte(contenu(1, kDiplome, kGL, kDeuxSemestres, {}));
    EXPECT_TRUE(deliberation == QStringLiteral("2026_L1_INFO\t\tResultat Titre\tResultat\tL1\tMoyenne\t\tS 1\tS 2\nPromotion\t\t\t\t\t\t\t\t\n\n\n\n")
                || deliberation == QStringLiteral("2026_L1_INFO\t\tResultat\tL1\tMoyenne\t\tS 1\tS 2\nPromotion\t\t\t\t\t\t\t\n\n\n\n"))
        << deliberation.toStdString();
}

TEST(ContenuExportation, EnLatin1)
{
    const QList<Ligne> lignes = {ligne("1 - 21001 - Dupr\xc3\xa9 H\xc3\xa9l\xc3\xa8ne", false, false, "RB", "14", {note(3, "14")})};
    const QByteArray attendu = QByteArray("2026_L3_G\xe9" "nie\t\tResultat\tL3\n"
                                          "Promotion\t\t\t\n"
                                          "\n"
                                          "1 - 21001 - Dupr\xe9" " H\xe9" "l\xe8" "ne\t\tObtient\tRB\n"
                                          "\n\n");
    EXPECT_EQ(contenu(0, QString::fromUtf8("2026_L3_G\xc3\xa9nie"), QStringLiteral("L3"), {QStringLiteral("S 1")}, lignes), attendu);
}

TEST(ContenuExportation, AutreFormatVide)
{
    for (const int format : {2, 3, -1, 10}) {
        SCOPED_TRACE(format);
        EXPECT_TRUE(contenu(format, kDiplome, kGL, kDeuxSemestres, kAvecTitre).isEmpty());
    }
}

} // namespace
