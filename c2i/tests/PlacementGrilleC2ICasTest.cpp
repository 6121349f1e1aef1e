// Where a C2I competence grid places the stored results, case by case: the final grid finds a
// competence's results by code and type in the year (under whichever key they were stored), keeps
// an acquired record over a not-acquired one for the same cell, tells internal and external
// candidates of the same number apart and shows each candidate's result in column 0; a part's grid
// places only the results stored under its headings' keys.
#include "FacultyApp.h"
#include "GrilleCompetencesC2I.h"
#include "HackedMatrix.h"
#include "OC2IICMatrice.h"

#include <map>

namespace {

class PlacementGrilleC2ICasTest : public FacultyApp {
public:
    qlonglong cle = 0, autreCertificat = 0;
    // This year's competences: A1 P in parts 1 and 2, C2 P and B2 T in part 2.
    qlonglong a1 = 0, c2 = 0, b2 = 0;
    // Last year's tree of the same certificate: A1 P, C2 T (the same code, another type), B2 T.
    qlonglong a1Avant = 0, c2TAvant = 0, b2Avant = 0;
    // B2 T of another certificate.
    qlonglong b2Autre = 0;
    // MARTIN's student number is DUPONT's person number.
    qlonglong numero = 0, roux = 0;
    qlonglong mrecPartie1 = 0;

    void SetUp() override
    {
        FacultyApp::SetUp();
        cle = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-1"}, {"c2ieLibelle", "Certificat informatique"}}).toLongLong();
        db->insertRow("VrelC2IConstantes", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2icType", 1}, {"c2icNbNiveau", 2}});
        autreCertificat = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-2"}, {"c2ieLibelle", "Autre certificat"}}).toLongLong();
        db->insertRow("VrelC2IConstantes", {{"c2ieKey", autreCertificat}, {"fannKey", 2025}, {"c2icType", 1}, {"c2icNbNiveau", 2}});

        a1 = c2i_tests::competence(*db, cle, "A1", "P", {1, 2});
        c2 = c2i_tests::competence(*db, cle, "C2", "P", {2});
        b2 = c2i_tests::competence(*db, cle, "B2", "T", {2});
        a1Avant = competenceAvant("A1", "P", 1);
        c2TAvant = competenceAvant("C2", "T", 2);
        b2Avant = competenceAvant("B2", "T", 2);
        b2Autre = c2i_tests::competence(*db, autreCertificat, "B2", "T", {2});

        // The first part is validated on one EC; its internal candidates are registered to it in
        // the odd semester.
        const qlonglong ue = db->insertRow("VrelMaquetteUe", {{"fannKey", 2025}, {"mueCode", "C2I-UE"}, {"mueLibelle", "Unite C2I"}}).toLongLong();
        const qlonglong ec = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "C2I-EC1"}, {"mecLibelle", "C2I partie 1"}}).toLongLong();
        mrecPartie1 = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", 2025}}).toLongLong();
        db->insertRow("VrelC2IRepartEc", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ireNiveau", 1}, {"mecKey", ec}});

        const qlonglong dupont = externe("DUPONT", "Anne", 0);
        numero = dupont;
        roux = externe("ROUX", "Jean", 1);
        interne(numero, "MARTIN", "Paul", 1);
        interne(902, "BERNARD", "Luc", 0);
        interne(903, "COLIN", "Marc", 0);
        interne(904, "DAVID", "Eve", 0);

        // Internal results, each row "number, competence, year, result".
        resultat(numero, a1, 2025, "O");
        resultat(numero, b2, 2025, "N");
        resultat(902, a1, 2025, "O");
        resultat(902, a1Avant, 2025, "N");
        resultat(902, c2TAvant, 2025, "O");
        resultat(902, b2Avant, 2024, "O");
        resultat(903, a1Avant, 2025, "O");
        resultat(903, a1, 2025, "N");
        db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 903}, {"c2ioKey", b2Autre}, {"c2ieKey", autreCertificat}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
        resultat(904, a1Avant, 2025, "O");
        resultat(904, b2Avant, 2025, "N");
        resultat(999, a1, 2025, "O"); // no candidate of that number
        // External results.
        resultatX(dupont, a1, 2025, "N");
        resultatX(dupont, c2, 2025, "O");
        resultatX(dupont, b2Avant, 2025, "O");
        resultatX(roux, a1, 2025, "N");
        resultatX(roux, a1Avant, 2024, "O");
        start();
    }

    qlonglong competenceAvant(const char* code, const char* type, int partie)
    {
        const qlonglong c = db->insertRow("VrelC2ICompetence", {{"c2ieKey", cle}, {"fannKey", 2024}, {"c2ioCode", code}, {"c2ioType", type}}).toLongLong();
        db->insertRow("VrelC2IRepartCompetence", {{"c2ioKey", c}, {"fannKey", 2024}, {"c2ircNiveau", partie}, {"c2ieKey", cle}});
        return c;
    }
    // A student candidate of the certificate (final level), registered to part 1's EC in the odd
    // semester (part 1).
    void interne(qlonglong etud, const char* nom, const char* prenom, int etat)
    {
        const qlonglong pers = db->insertRow("PalstPersonne", {{"persLibelle", nom}, {"persLc", prenom}, {"persType", "M"}}).toLongLong();
        const qlonglong idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", etud}, {"fannKey", 2025}, {"adrNom", nom}, {"adrPrenom", prenom},
                                                                          {"etudNomMarital", ""}, {"persId", pers}})
                                    .toLongLong();
        db->insertRow("VrelInscriptionC2I", {{"c2ieKey", cle}, {"fannKey", 2025}, {"etudNumero", etud}, {"idiplNumero", idipl}, {"ic2iEtat", etat}});
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrecPartie1}, {"fannKey", 2025}, {"imrecSemestre", 1}});
    }
    qlonglong externe(const char* nom, const char* prenom, int etat)
    {
        const qlonglong pers = db->insertRow("PalstPersonne", {{"persLibelle", nom}, {"persLc", prenom}, {"persType", "M"}}).toLongLong();
        db->insertRow("VrelInscriptionC2IExternes", {{"c2ieKey", cle}, {"fannKey", 2025}, {"persId", pers}, {"ic2ixEtat", etat}});
        return pers;
    }
    void resultat(qlonglong etud, qlonglong competence, int annee, const char* texte)
    {
        db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", etud}, {"c2ioKey", competence}, {"c2ieKey", cle}, {"fannKey", annee}, {"ic2icResultat", texte}});
    }
    void resultatX(qlonglong pers, qlonglong competence, int annee, const char* texte)
    {
        db->insertRow("VrelInscriptionCcompetenceX", {{"persId", pers}, {"c2ioKey", competence}, {"c2ieKey", cle}, {"fannKey", annee}, {"ic2icResultat", texte}});
    }

    // The row of that name and kind (0 internal, 1 external), -1 when none.
    static int ligne(const OC2IICMatrice& g, const QString& nom, int genre)
    {
        for (int r = 0; r < g.ligneMatrix->numberOfRows(); ++r)
            if (g.ligneMatrix->cellAt(r, 0).text().contains(" - " + nom + " ") && g.cocheMatrix->cellAt(r, 0).tag() == genre)
                return r;
        return -1;
    }
    // The column of that heading ("A1 P", "Resultat"), -1 when none.
    static int colonne(const OC2IICMatrice& g, const QString& entete)
    {
        const QStringList e = c2i_tests::entetes(g);
        return e.count(entete) == 1 ? int(e.indexOf(entete)) : -1;
    }
};

struct Cas {
    const char* regle; // where the case comes from
    int niveau;
    const char* nom;
    int genre; // 0 internal, 1 external
    const char* entete;
    QString attendu; // "text:tag"
};

TEST_F(PlacementGrilleC2ICasTest, TheHeadingsAndRowsOfTheFinalLevelAndOfPart1)
{
    auto finale = c2i_tests::grilleChargee("C2I-1", cle, 4);
    // A competence attached to two parts is one column at the final level; column 0 is the result.
    EXPECT_EQ(c2i_tests::entetes(*finale), QStringList({"Resultat", "A1 P", "C2 P", "B2 T"}));
    EXPECT_EQ(finale->myStarter, 1);
    // The record of a number that is no candidate is skipped: the rows are the six candidates.
    EXPECT_EQ(finale->ligneMatrix->numberOfRows(), 6) << c2i_tests::rangs(*finale).join('\n').toStdString();

    auto partie = c2i_tests::grilleChargee("C2I-1", cle, 1, 1);
    EXPECT_EQ(c2i_tests::entetes(*partie), QStringList({"A1 P"}));
    EXPECT_EQ(partie->myStarter, 0);
    EXPECT_EQ(partie->ligneMatrix->numberOfRows(), 4) << c2i_tests::rangs(*partie).join('\n').toStdString();
}

TEST_F(PlacementGrilleC2ICasTest, EachStoredResultInItsCell)
{
    const QString A1 = QString::number(a1), A1AVANT = QString::number(a1Avant), B2 = QString::number(b2), B2AVANT = QString::number(b2Avant),
                  C2 = QString::number(c2);
    const QList<Cas> cas{
        // "the text is "O" when ic2iccEtat is above 0, else "N"; ... the cell (row, c) receives the
        // text, the tag c2ioKey of the record"
        {"this year's key, acquired", 4, "MARTIN", 0, "A1 P", "O:" + A1},
        {"this year's key, not acquired", 4, "MARTIN", 0, "B2 T", "N:" + B2},
        // "\"O\" or \"N\" when a result is stored, else empty"
        {"no record", 4, "MARTIN", 0, "C2 P", ":0"},
        // "at level 4 by code and type ... so that a competence's results are found whatever part
        // they were stored for"
        {"another year's key of the same code and type", 4, "DAVID", 0, "A1 P", "O:" + A1AVANT},
        {"another year's key of the same code and type, not acquired", 4, "DAVID", 0, "B2 T", "N:" + B2AVANT},
        {"another year's key of the same code and type, external", 4, "DUPONT", 1, "B2 T", "O:" + B2AVANT},
        // "c2ioCode = %@ and c2ioType = %@": the same code with another type is not that column
        {"same code, another type", 4, "BERNARD", 0, "C2 P", ":0"},
        // Decision: of two records for the same cell the acquired one is kept, whichever is read last.
        {"acquired under this year's key, not acquired under the other", 4, "BERNARD", 0, "A1 P", "O:" + A1},
        {"not acquired under this year's key, acquired under the other", 4, "COLIN", 0, "A1 P", "O:" + A1AVANT},
        // "... and fannKey = %d": a result of another year is not shown, even acquired
        {"a record of another year", 4, "BERNARD", 0, "B2 T", ":0"},
        {"a record of another year beside this year's", 4, "ROUX", 1, "A1 P", "N:" + A1},
        // "each fetch is for the grid's certificate c2ieKey"
        {"a record of another certificate", 4, "COLIN", 0, "B2 T", ":0"},
        // "the row is that candidate's row, the one whose label tag equals the number and whose check
        // cell's tag is the record's kind": an internal and an external candidate of one number
        {"internal of the shared number: A1", 4, "MARTIN", 0, "A1 P", "O:" + A1},
        {"external of the shared number: A1", 4, "DUPONT", 1, "A1 P", "N:" + A1},
        {"external of the shared number: C2", 4, "DUPONT", 1, "C2 P", "O:" + C2},
        // "its row ... receives in column 0 the text ic2iResultat and the tag ic2iResultatTag"
        {"result of an internal who obtained it", 4, "MARTIN", 0, "Resultat", "O:1"},
        {"result of an internal who did not", 4, "BERNARD", 0, "Resultat", "N:0"},
        {"result of an external who did not, sharing the number", 4, "DUPONT", 1, "Resultat", "N:0"},
        {"result of an external who obtained it", 4, "ROUX", 1, "Resultat", "O:1"},
        // "at levels 1 to 3 by key, ... c2ioKey = %d (the heading's c2ioKey)"
        {"part: this year's key, acquired", 1, "MARTIN", 0, "A1 P", "O:" + A1},
        {"part: this year's key beside another key of the code", 1, "BERNARD", 0, "A1 P", "O:" + A1},
        {"part: only this year's key, not acquired, though another key of the code is acquired", 1, "COLIN", 0, "A1 P", "N:" + A1},
        {"part: only another key of the same code", 1, "DAVID", 0, "A1 P", ":0"},
    };

    std::map<int, std::unique_ptr<OC2IICMatrice>> grilles;
    grilles[4] = c2i_tests::grilleChargee("C2I-1", cle, 4);
    grilles[1] = c2i_tests::grilleChargee("C2I-1", cle, 1, 1);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.regle);
        const OC2IICMatrice& g = *grilles.at(c.niveau);
        const int r = ligne(g, c.nom, c.genre);
        const int col = colonne(g, c.entete);
        ASSERT_GE(r, 0) << c.nom;
        ASSERT_GE(col, 0) << c.entete;
        const auto& cellule = g.choixMatrix->cellAt(r, col);
        EXPECT_EQ(cellule.text() + ":" + QString::number(cellule.tag()), c.attendu) << c2i_tests::rangs(g).join('\n').toStdString();
    }
}

} // namespace
