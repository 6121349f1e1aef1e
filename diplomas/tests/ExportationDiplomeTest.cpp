// The diploma export file apart from the grid: its name part and the bytes of both layouts, with
// a title level and without.
#include "ExportationDiplome.h"

#include <gtest/gtest.h>

using exportation_diplome::contenu;
using exportation_diplome::Ligne;
using exportation_diplome::Note;
using exportation_diplome::partieDiplome;

namespace {

// Fields written "a|b|c" for the tabs, read as Latin-1 bytes.
QByteArray attendu(const char* texte) { return QString::fromUtf8(texte).replace(QLatin1Char('|'), QLatin1Char('\t')).toLatin1(); }

// The argument goes into niveauTitre of the four rows, so one list serves the layouts with and
// without the title column. The three flags after the heading are violet, niveauTitre and
// titreCoche, all bool, so swapping two of them still compiles. The third row is violet and is
// therefore expected in layout 1 only.
QList<Ligne> lignes(bool titre)
{
    // A mark with tag 0 comes out as X, while an empty text under another tag leaves the cell
    // blank: these four give 12,5 then ABI, X and nothing.
    Ligne reussi{QString::fromUtf8("1 - 41001 - BÉRANGER Zoé"), false, titre, true, "RC", "12.5", {{20, "12.5"}, {20, "ABI"}, {0, ""}, {20, ""}}};
    // Tag 0 wins over a text: the last mark holds 7 and still comes out as X.
    Ligne ajourne{"2 - 41002 - DUMAS Jean", false, titre, false, "Aj", "8", {{20, "8"}, {40, "15.25"}, {20, "9"}, {0, "7"}}};
    Ligne dispense{"3 - 41003 - CARON Paul", true, titre, true, "RB", "14", {{20, "14"}, {20, "14"}, {20, "14"}, {20, "14"}}};
    // With no mark at all the row must still fill a cell for each semester title, hence four X in
    // layout 1.
    Ligne vide{"4 - 41004 - DURAND Luc", false, titre, false, "", "", {}};
    return {reussi, ajourne, dispense, vide};
}

const QStringList semestres{"S 1", "S 2", "S 3", "S 4"};

} // namespace

TEST(ExportationDiplome, LaPartieDiplomeJointLesTextesSansBlancs)
{
    // Each blank in either text becomes an underscore; the empty speciality of the next case adds
    // no separator at the end.
    EXPECT_EQ(partieDiplome("2025", "L", 2, "LIC INFO", "Informatique generale"), "2025_L2_LIC_INFO_Informatique_generale");
    EXPECT_EQ(partieDiplome("2025", "M", 1, "MINF", ""), "2025_M1_MINF");
}

TEST(ExportationDiplome, LesDeuxDispositionsAvecEtSansTitre)
{
    const struct {
        int format;
        bool titre;
        const char* texte;
    } cas[] = {
        {0, true,
         "2025_L2_LINF||Resultat Titre|Resultat|L2\nPromotion||||\n\n"
         "1 - 41001 - BÉRANGER Zoé||Obtient|Obtient|RC\n"
         "2 - 41002 - DUMAS Jean||Ajourne(e)||\n"
         "4 - 41004 - DURAND Luc||Ajourne(e)||\n\n\n"},
        {0, false,
         "2025_L2_LINF||Resultat|L2\nPromotion|||\n\n"
         "1 - 41001 - BÉRANGER Zoé||Obtient|RC\n"
         "2 - 41002 - DUMAS Jean|||\n"
         "4 - 41004 - DURAND Luc|||\n\n\n"},
        {1, true,
         "2025_L2_LINF||Resultat Titre|Resultat|L2|Moyenne||S 1|S 2|S 3|S 4\nPromotion||||||||||\n\n"
         "1 - 41001 - BÉRANGER Zoé||Obtient|Obtient|RC|12,5||12,5|ABI|X|\n"
         "2 - 41002 - DUMAS Jean||Ajourne(e)|||8||8|15,25|9|X\n"
         "3 - 41003 - CARON Paul||Obtient|Obtient|RB|14||14|14|14|14\n"
         "4 - 41004 - DURAND Luc||Ajourne(e)|||||X|X|X|X\n\n\n"},
        {1, false,
         "2025_L2_LINF||Resultat|L2|Moyenne||S 1|S 2|S 3|S 4\nPromotion|||||||||\n\n"
         "1 - 41001 - BÉRANGER Zoé||Obtient|RC|12,5||12,5|ABI|X|\n"
         "2 - 41002 - DUMAS Jean||||8||8|15,25|9|X\n"
         "3 - 41003 - CARON Paul||Obtient|RB|14||14|14|14|14\n"
         "4 - 41004 - DURAND Luc||||||X|X|X|X\n\n\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(testing::Message() << c.format << (c.titre ? " titre" : " sans titre"));
        const QByteArray octets = contenu(c.format, "2025_L2_LINF", "L2", semestres, lignes(c.titre));
        EXPECT_EQ(octets, attendu(c.texte));
        // attendu() does its own conversion to Latin-1, so this looks for the raw bytes without
        // relying on it. The row is not violet and so is present in the four outputs.
        EXPECT_TRUE(octets.contains("B\xC9RANGER Zo\xE9")) << "one Latin-1 byte per accented letter";
    }
}

TEST(ExportationDiplome, LesBlocsDeVingtLignesDonnentLeMemeFichier)
{
    QList<Ligne> quarante;
    QByteArray corps;
    for (int i = 1; i <= 40; ++i) {
        // Row 7 reads "7 - 40007 - NOM", the number being padded to four digits after the 4. The
        // box is unticked, yet RP gives Obtient because the title level is off.
        quarante << Ligne{QStringLiteral("%1 - 4%2 - NOM").arg(i).arg(i, 4, 10, QLatin1Char('0')), false, false, false, "RP", "10", {{20, "10"}}};
        corps += QStringLiteral("%1 - 4%2 - NOM\t\tObtient\tRP\t10\t\t10\n").arg(i).arg(i, 4, 10, QLatin1Char('0')).toLatin1();
    }
    // Forty rows fill exactly two blocks, so a header, footer or line feed repeated between blocks
    // would show here.
    EXPECT_EQ(contenu(1, "D", "L1", {"S 1"}, quarante), "D\t\tResultat\tL1\tMoyenne\t\tS 1\nPromotion\t\t\t\t\t\t\n\n" + corps + "\n\n");
}

TEST(ExportationDiplome, UnTexteNeDecalePasLesColonnesEtUnFormatInconnuNeDonneRien)
{
    // A tab or a line break inside a name would shift the cells; a leading "=" would run as a formula.
    const QList<Ligne> l{{"1 - 41001 - NOM\tPRENOM\nX", false, false, false, "=RC", "", {}}};
    // The tab and the line feed each become one space, which keeps the row at four fields.
    EXPECT_EQ(contenu(0, "D", "L1", {}, l), "D\t\tResultat\tL1\nPromotion\t\t\t\n\n1 - 41001 - NOM PRENOM X\t\tObtient\t'=RC\n\n\n");
    EXPECT_TRUE(contenu(2, "D", "L1", {}, l).isEmpty());
    EXPECT_TRUE(contenu(-1, "D", "L1", {}, l).isEmpty());
}

TEST(ExportationDiplome, SansLigneLEnTeteNAPasDeTitre)
{
    // The four line feeds are the end of the Promotion line, the empty line and the two of the
    // footer.
    EXPECT_EQ(contenu(0, "D", "L3", {}, {}), "D\t\tResultat\tL3\nPromotion\t\t\t\n\n\n\n");
}
