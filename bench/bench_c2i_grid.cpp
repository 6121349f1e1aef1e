// The C2I competence grid of the final level: 3,000 candidates by 20 competences, every result
// stored, opened through the grid's steps (offscreen), against the same candidate, competence and
// result rows read through the sqlite3 C API into plain arrays. The last line is the grid against
// the raw read.
#include "HackedMatrix.h"
#include "KVADataBusOC.h"
#include "OC2IICMatrice.h"
#include "database/core/Schema.h"

#include "FichierBanc.h"
#include "LectureBrute.h"
#include "Rapporteur.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>

#include <string>
#include <vector>

namespace {

using brut::lire;
using brut::texte;

constexpr int Candidats = 3000;
constexpr int Competences = 20;
constexpr int Annee = 2025;
constexpr int Certificat = 1;

// The constructor writes the whole data set within the transaction FichierBanc opens. BM_Brut
// reads through a connection of its own, which sees these rows only once terminer() has committed
// them.
struct Base : FichierBanc {
    Base() : FichierBanc(QStringLiteral("c2i.db"))
    {
        inserer("VREL_C2I_ENTETE", {"C2IE_KEY", "C2IE_CODE"}, {Certificat, "C2I"});
        inserer("VREL_C2I_CONSTANTES", {"C2IE_KEY", "FANN_KEY", "C2IC_TYPE", "C2IC_NB_NIVEAU"}, {Certificat, Annee, 1, 2});
        for (int k = 1; k <= Competences; ++k) {
            // Odd keys get type P and level 2, even keys type T and level 1: key 1 gives D01, P,
            // level 2, and key 2 gives D02, T, level 1.
            inserer("VREL_C2I_COMPETENCE", {"C2IO_KEY", "C2IE_KEY", "FANN_KEY", "C2IO_CODE", "C2IO_TYPE"},
                    {k, Certificat, Annee, QStringLiteral("D%1").arg(k, 2, 10, QLatin1Char('0')), k % 2 ? "P" : "T"});
            inserer("VREL_C2I_REPART_COMPETENCE", {"C2IO_KEY", "FANN_KEY", "C2IRC_NIVEAU", "C2IE_KEY"}, {k, Annee, 1 + k % 2, Certificat});
        }
        for (int i = 1; i <= Candidats; ++i) {
            const int etud = 40000000 + i;
            // 7919 shares no factor with 3000, so the names are all different and out of key
            // order: i = 1 gives NOM1919, i = 2 gives NOM0838, i = 3000 gives NOM0000. Raising
            // Candidats far enough would overflow the int product.
            inserer("VREL_INSCRIPTION_ETUDIANT", {"IDIPL_NUMERO", "ETUD_NUMERO", "FANN_KEY", "ADR_NOM", "ADR_PRENOM"},
                    {i, etud, Annee, QStringLiteral("NOM%1").arg((i * 7919) % Candidats, 4, 10, QLatin1Char('0')), "Prenom"});
            inserer("VREL_INSCRIPTION_C2I", {"IC2I_KEY", "C2IE_KEY", "FANN_KEY", "ETUD_NUMERO", "IDIPL_NUMERO", "IC2I_ETAT"},
                    {i, Certificat, Annee, etud, i, i % 3 == 0 ? 1 : 0});
            // A result is N when i + k is a multiple of 4, so each candidate has 5 N and 15 O; for
            // candidate 1 the N are at k = 3, 7, 11, 15 and 19.
            for (int k = 1; k <= Competences; ++k)
                inserer("VREL_INSCRIPTION_CCOMPETENCE", {"ETUD_NUMERO", "C2IO_KEY", "C2IE_KEY", "FANN_KEY", "IC2IC_RESULTAT"},
                        {etud, k, Certificat, Annee, (i + k) % 4 ? "O" : "N"});
        }
        terminer();
    }
};

// Built on the first call and shared by both benchmarks, so that they read the same rows.
Base& base()
{
    static Base b;
    return b;
}

void BM_Grille(benchmark::State& state)
{
    // The grid is made and loaded once, outside the timed loop; only the bus, the constants and
    // the matrices count in the measure.
    OC2IICMatrice grille;
    grille.load();
    for (auto _ : state) {
        // A data bus of its own each time: no record is left in memory from the run before.
        KVADataBusOC bus;
        bus.initDataBusWithModel(base().db.get(), &orvanel::standardProcedures());
        // The bus of the previous pass ended with that pass, so the grid must get the new one
        // before it loads anything.
        grille.setDataBus(&bus);
        grille.initialiserConstantes(QStringLiteral("C2I"), Certificat, Annee, 4, 1);
        grille.chargerMatrices();
        // Reading a cell of the last candidate makes the filled grid a used result, which the
        // compiler may not drop.
        benchmark::DoNotOptimize(grille.choixMatrix->cellAt(Candidats - 1, Competences).text());
    }
    state.counters["lignes"] = grille.choixMatrix->numberOfRows();
    state.counters["colonnes"] = grille.choixMatrix->numberOfColumns();
}
BENCHMARK(BM_Grille)->Unit(benchmark::kMillisecond)->MinTime(3.0);

struct Candidat {
    int etud, etat;
    std::string nom, prenom;
};
struct Competence {
    int cle, niveau;
    std::string code, type;
};
struct Resultat {
    int etud, cle;
    std::string code, type, resultat;
};

// Opening the file, preparing the statements and closing are inside the loop, so each pass pays
// for a connection of its own.
void BM_Brut(benchmark::State& state)
{
    Base& b = base();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(b.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::vector<Candidat> candidats;
        std::vector<Competence> competences;
        std::vector<Resultat> resultats;
        // lire binds its trailing arguments in order: Certificat is ?1 and Annee is ?2. The LEFT
        // JOIN keeps a candidate without a registration row, whose names texte then turns into
        // empty strings.
        lire(db,
             "SELECT c.ETUD_NUMERO, c.IC2I_ETAT, i.ADR_NOM, i.ADR_PRENOM FROM VREL_INSCRIPTION_C2I c "
             "LEFT JOIN VREL_INSCRIPTION_ETUDIANT i ON i.IDIPL_NUMERO = c.IDIPL_NUMERO WHERE c.C2IE_KEY = ?1 AND c.FANN_KEY = ?2",
             candidats, [](sqlite3_stmt* s) { return Candidat{sqlite3_column_int(s, 0), sqlite3_column_int(s, 1), texte(s, 2), texte(s, 3)}; }, Certificat, Annee);
        lire(db,
             "SELECT o.C2IO_KEY, rc.C2IRC_NIVEAU, o.C2IO_CODE, o.C2IO_TYPE FROM VREL_C2I_COMPETENCE o "
             "JOIN VREL_C2I_REPART_COMPETENCE rc ON rc.C2IO_KEY = o.C2IO_KEY AND rc.FANN_KEY = o.FANN_KEY WHERE o.C2IE_KEY = ?1 AND o.FANN_KEY = ?2",
             competences, [](sqlite3_stmt* s) { return Competence{sqlite3_column_int(s, 0), sqlite3_column_int(s, 1), texte(s, 2), texte(s, 3)}; }, Certificat, Annee);
        lire(db,
             "SELECT x.ETUD_NUMERO, x.C2IO_KEY, o.C2IO_CODE, o.C2IO_TYPE, x.IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE x "
             "JOIN VREL_C2I_COMPETENCE o ON o.C2IO_KEY = x.C2IO_KEY WHERE x.C2IE_KEY = ?1 AND x.FANN_KEY = ?2",
             resultats, [](sqlite3_stmt* s) {
                 return Resultat{sqlite3_column_int(s, 0), sqlite3_column_int(s, 1), texte(s, 2), texte(s, 3), texte(s, 4)};
             }, Certificat, Annee);
        sqlite3_close(db);
        // lire reports no error itself: a failed open or prepare leaves a vector empty and is
        // caught here. The counts must match exactly, 3,000, 20 and 60,000. A run marked with an
        // error is left out of Rapporteur's times, so the ratio becomes n/a and the exit code 1.
        if (candidats.size() != size_t(Candidats) || competences.size() != size_t(Competences) || resultats.size() != size_t(Candidats * Competences))
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(resultats.data());
    }
}
BENCHMARK(BM_Brut)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is constructed, so the variable must be set before;
    // a value already given is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Fills the database now, or the first benchmark to call base() would have the inserts in its
    // run.
    base();
    Rapporteur rapporteur;
    benchmark::RunSpecifiedBenchmarks(&rapporteur);
    benchmark::Shutdown();
    // These are the function names given to BENCHMARK, the keys under which Rapporteur stores the
    // times; renaming a function or filtering one out gives n/a and exit code 1.
    return rapporteur.ratio("BM_Grille", "BM_Brut");
}
