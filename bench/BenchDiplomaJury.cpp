// The diploma jury grid of a level: 2,000 students of the second level, each with this year's
// semesters 3 and 4 and last year's semesters 1 and 2 under the same speciality, and a saved
// diploma result; loaded through the grid's steps 0 to 7 (offscreen) and every row computed,
// against the same registration, semester and diploma rows read through the sqlite3 C API into
// plain arrays. The last line is the grid against the raw read. With --capture FILE.png the
// grid window, once loaded and computed, is also written to that file.
#include "HackedMatrix.h"
#include "KVADataBusOC.h"
#include "ODPVMatrice.h"
#include "database/core/Schema.h"

#include "FichierBanc.h"
#include "LectureBrute.h"
#include "Rapporteur.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using brut::lire;
using brut::texte;

constexpr int Etudiants = 2000;
constexpr int Annee = 2025, Avant = 2024;
constexpr int Specialite = 7;
constexpr int Niveau = 2;
constexpr int Parcours = 1;

// Gives each student two registrations, four semester results and one diploma result: 4,000, 8,000
// and 2,000 rows. BM_Brut checks its reads against these totals, so a change here must be carried
// there.
struct Base : FichierBanc {
    Base() : FichierBanc(QStringLiteral("diplome.db"))
    {
        const auto ins = [this](const char* table, const QStringList& colonnes, const QVariantList& valeurs) { inserer(table, colonnes, valeurs); };
        ins("VREL_FORMATION_ANNEE", {"FANN_KEY", "FANN_DEBUT", "FANN_FIN"}, {Avant, Avant, Avant + 1});
        ins("VREL_FORMATION_ANNEE", {"FANN_KEY", "FANN_DEBUT", "FANN_FIN"}, {Annee, Annee, Annee + 1});
        ins("VREL_MAQUETTE_PARCOURS", {"MPAR_KEY", "FSPN_KEY", "MPAR_CODE", "MPAR_LIBELLE", "MPAR_VALIDITE"},
            {Parcours, Specialite, "GEN", "Parcours general", "O"});
        // Semesters 1 to 4; 1 and 2 placed last year, 3 and 4 this year.
        for (int s = 1; s <= 4; ++s) {
            ins("VREL_MAQUETTE_SEMESTRE", {"MSEM_KEY", "MSEM_ORDRE", "MSEM_NOTE_BASE", "MSEM_NOTE_OBTENTION", "MSEM_POINTS", "MSEM_POINTS_CONTRAINTE",
                                           "MSEM_BONIFIABLE"},
                {s, s, 20, 10, 30, 0, 0});
            // The number s serves as semester key, semester order and placement key at once.
            // Placement 4 is therefore semester 4 of this year, which the calculation row below
            // and the first query of BM_Brut rely on.
            ins("VREL_MAQUETTE_REPARTITION_SEM", {"MRSEM_KEY", "MPAR_KEY", "MSEM_KEY", "FANN_KEY"}, {s, Parcours, s, s <= 2 ? Avant : Annee});
        }
        for (int n : {1, 2})
            ins("VREL_FORMATION_TITRE", {"FDIP_CODE", "FHAB_NIVEAU", "FGRA_CODE", "FTIT_LIBELLE"}, {"LINF", n, "L", "Titre"});
        ins("VREL_BILAN_CALCUL", {"FSPN_KEY", "MRSEM_KEY", "FANN_KEY", "BCAL_ETAT"}, {Specialite, 4, Annee, 0});
        const char* mentions[] = {"P", "AB", "B", "TB"};
        // The floors rise by two marks per mention: P from 10, AB from 12, B from 14 and TB from
        // 16.
        for (int m = 0; m < 4; ++m) {
            ins("VREL_CONSTANTE_MENTION", {"CMEN_KEY", "CMEN_CODE"}, {m + 1, mentions[m]});
            ins("VREL_MAQUETTE_MENTION", {"FSPN_KEY", "FANN_KEY", "CMEN_KEY", "MMEN_PLANCHER"}, {Specialite, Annee, m + 1, 10 + 2 * m});
        }
        int cleSem = 0;
        for (int i = 1; i <= Etudiants; ++i) {
            // 7919 shares no factor with 2,000, so the remainders are all different and the names
            // are unique but out of key order: student 1 is NOM1919, student 2 is NOM1838. Sorting
            // by name thus has real work to do.
            const QString nom = QStringLiteral("NOM%1").arg((i * 7919) % Etudiants, 4, 10, QLatin1Char('0'));
            for (int an : {Avant, Annee}) {
                // This year's registrations take the numbers 1 to 2,000 and last year's 2,001 to
                // 4,000. The student number below is the same for both, and ties the two years
                // together.
                const int idipl = an == Annee ? i : Etudiants + i;
                ins("VREL_INSCRIPTION_ETUDIANT", {"IDIPL_NUMERO", "ETUD_NUMERO", "FANN_KEY", "ADR_NOM", "ADR_PRENOM", "FSPN_KEY", "IDIPL_ANNEE_SUIVIE",
                                                  "FGRA_CODE", "FDIP_ABREVIATION"},
                    {idipl, 40000000 + i, an, nom, "Prenom", Specialite, an == Annee ? 2 : 1, "L", "LINF"});
                // This year covers semesters 3 and 4, last year 1 and 2. fin is worked out once
                // from the first s, so the loop makes two turns.
                for (int s = an == Annee ? 3 : 1, fin = s + 2; s < fin; ++s) {
                    // Marks run from 6.0 to 17.9 in steps of a tenth, so both outcomes occur:
                    // student 1 has 34 / 10 + 6 = 9.4 in semester 3, which gives "Aj", and 41 / 10
                    // + 6 = 10.1 in semester 4, which gives "P".
                    const double note = ((i * 13 + s * 7) % 120) / 10.0 + 6;
                    // cleSem runs on across students and years, which keeps the keys unique. Last
                    // year's results are written with state 1 and this year's with state 0.
                    ins("VREL_INSCRIPTION_SEMESTRE", {"IMRSEM_KEY", "IDIPL_NUMERO", "MRSEM_KEY", "FANN_KEY", "IMRSEM_SESSION1", "IMRSEM_POINTS",
                                                      "IMRSEM_OBTENTION", "IMRSEM_ETAT", "IMRSEM_DISPENSE"},
                        {++cleSem, idipl, s, an, note, 30, note >= 10 ? "P" : "Aj", an == Avant ? 1 : 0, 0});
                }
            }
            // Attached to this year's registration, whose number is i. The marks go from 10.0 to
            // 14.9.
            ins("VREL_BILAN_TITRE", {"IDIPL_NUMERO", "BTIT_ETAT", "BTIT_MENTION1", "BTIT_NOTE1"}, {i, 0, "P", 10 + (i % 50) / 10.0});
        }
        terminer();
    }
};

// Built on the first call, which main makes before any loading, so the inserts are not part of a
// measurement.
Base& base()
{
    static Base b;
    return b;
}

// One loading through steps 0 to 7 then every row computed; etapes (if given) adds each step's
// milliseconds, then the computation's.
bool charger(ODPVMatrice& grille, std::unique_ptr<KVADataBusOC>& bus, double* etapes)
{
    // The grid is handed a plain pointer to this bus, and the caller owns it through the
    // reference. The caller must therefore keep it alive for as long as it uses the grid. A
    // repeated call replaces the bus of the call before.
    bus = std::make_unique<KVADataBusOC>();
    bus->initDataBusWithModel(base().db.get(), &orvanel::standardProcedures());
    grille.setDataBus(bus.get());
    grille.initialiserContexte(Specialite, Annee, Niveau, QStringLiteral("LINF"), QStringLiteral("L"), 4, Parcours,
                               QStringLiteral("Parcours general"));
    QElapsedTimer chrono;
    chrono.start();
    // Step 0 is the one step whose answer is tested here: if it refuses, none of the following
    // steps run and the times gathered so far stay as they were.
    if (!grille.validerEtape0())
        return false;
    if (etapes)
        etapes[0] += double(chrono.nsecsElapsed()) / 1e6;
    // Entries 0 to 6 are steps 1 to 7 and entry 7 is the computation. They run in this order, on
    // the state the earlier ones have left in the grid.
    const std::function<void()> suite[] = {[&] { grille.validerEtape1(); }, [&] { grille.validerEtape2(); },
                                           [&] { grille.validerEtape3(); }, [&] { grille.validerEtape4(); },
                                           [&] { grille.validerEtape5(); }, [&] { grille.validerEtape6(); },
                                           [&] { grille.validerEtape7(); },
                                           [&] {
                                               // The level's semesters ticked and every row selected, as by
                                               // the jury's "Tous", then computed.
                                               for (int c : {2, 3})
                                                   grille.colonneMatrix()->cellAt(0, c).setState(1);
                                               grille.selectionnerTout();
                                               grille.calculerTout();
                                           }};
    // Entry k adds its time to etapes[k + 1], slot 0 being taken by step 0, so the caller's array
    // needs nine places. Times are added and not set, which lets the caller divide by the number
    // of passes.
    for (int k = 0; k < 8; ++k) {
        chrono.restart();
        suite[k]();
        if (etapes)
            etapes[k + 1] += double(chrono.nsecsElapsed()) / 1e6;
    }
    return true;
}

// The window is loaded once, outside the timed loop; what is repeated is the data loading and the
// computation through charger.
void BM_Grille(benchmark::State& state)
{
    // Declared before the grid, so it is destroyed after it and the grid's pointer to the bus does
    // not outlive the bus during clean-up.
    std::unique_ptr<KVADataBusOC> bus;
    ODPVMatrice grille;
    grille.load();
    double etapes[9] = {}; // steps 0 to 7, then the computation of every row
    for (auto _ : state) {
        // A data bus of its own each time: no record is left in memory from the run before.
        if (!charger(grille, bus, etapes)) {
            state.SkipWithError("step 0 refused");
            break;
        }
        // Reading a cell uses the result of the computation, so that the compiler cannot treat it
        // as unneeded.
        benchmark::DoNotOptimize(grille.diplomeMatrix()->cellAt(0, 1).text());
    }
    // Milliseconds of each step per loading, and of the computation ("calcul").
    for (int k = 0; k < 8; ++k)
        state.counters["e" + std::to_string(k)] = etapes[k] / double(state.iterations());
    state.counters["calcul"] = etapes[8] / double(state.iterations());
    // Size of the grid after the last loading, shown beside the times so that a loading that
    // brought back too little can be noticed.
    state.counters["lignes"] = grille.choixMatrix()->numberOfRows();
    state.counters["colonnes"] = grille.choixMatrix()->numberOfColumns();
}
BENCHMARK(BM_Grille)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The rows as plain arrays.
struct Etudiant {
    // clef is the key of the semester result, not of the registration. The fields follow the
    // column order of the first query, because the row is built by position.
    int clef, etud, dispense;
    std::string nom, prenom;
};
// One semester result of a student. The reading lambda fills it through pointers and by name, so
// its order is free, unlike that of the two other structures.
struct Resultat {
    int clef, idipl, etud, fspn, fann, parcours, semestre, etat, dispense, blocage, absence1, absence2, niveau, version;
    std::string grade, mention1, mention2;
    double base, note1, note2;
};
// Built by position from the third query: the fields must stay in the order of its columns.
struct Diplome {
    int clef, etud, etat;
    std::string mention1, mention2;
    double note1, note2;
};

// Opens its own read-only connection in each pass, runs the three queries into fresh vectors and
// closes it. Nothing read in one pass is reused by the program in the next.
void BM_Brut(benchmark::State& state)
{
    Base& b = base();
    const orm::Model& model = b.db->model();
    // The text that stands for each view is fetched from the model before the loop, so it is not
    // timed, and is then placed after FROM in the queries.
    const std::string titres = brut::vue(model, "VVrelBilanMatriceTitre"), diplomes_ = brut::vue(model, "VVrelBilanMatriceDiplome");
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(b.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::vector<Etudiant> etudiants;
        std::vector<Resultat> resultats;
        std::vector<Diplome> diplomes;
        // The students holding a result for semester 4 this year, 2,000 rows. All three queries
        // receive the same three values, so "?3 > 0", true for level 2, merely gives the third one
        // a place in the SQL.
        lire(db,
             "SELECT s.IMRSEM_KEY, i.ETUD_NUMERO, s.IMRSEM_DISPENSE, i.ADR_NOM, i.ADR_PRENOM FROM VREL_INSCRIPTION_SEMESTRE s "
             "JOIN VREL_INSCRIPTION_ETUDIANT i ON i.IDIPL_NUMERO = s.IDIPL_NUMERO WHERE s.FANN_KEY = ?1 AND i.FSPN_KEY = ?2 AND s.MRSEM_KEY = 4 "
             "AND ?3 > 0",
             etudiants, [](sqlite3_stmt* s) {
                 return Etudiant{sqlite3_column_int(s, 0), sqlite3_column_int(s, 1), sqlite3_column_int(s, 2), texte(s, 3), texte(s, 4)};
             }, Annee, Specialite, Niveau);
        // The conditions take this year and earlier ones, up to the level asked, so both years of
        // each student come back: 4 x 2,000 = 8,000 rows. Here "?2 > 0" is the condition that just
        // uses up a value.
        lire(db,
             "SELECT LA_CLEF, IDIPL_NUMERO, ETUD_NUMERO, FSPN_KEY, FANN_KEY, LE_PARCOURS, LE_SEMESTRE, L_ETAT, LA_DISPENSE, LE_BLOCAGE, "
             "L_ABSENCE1, L_ABSENCE2, IDIPL_ANNEE_SUIVIE, LA_VERSION, LE_GRADE, LA_MENTION1, LA_MENTION2, LA_BASE, LA_NOTE1, LA_NOTE2 "
             "FROM " + titres + " WHERE LE_GRADE = 'L' AND FANN_KEY <= ?1 AND ?2 > 0 AND IDIPL_ANNEE_SUIVIE <= ?3",
             resultats, [](sqlite3_stmt* s) {
                 Resultat r{};
                 // The pointers follow the first 14 columns of the query one for one. A column
                 // added or moved in the SELECT must be moved here too, along with the fixed
                 // indexes 14 to 19 below.
                 int* entiers[] = {&r.clef, &r.idipl, &r.etud, &r.fspn, &r.fann, &r.parcours, &r.semestre, &r.etat, &r.dispense, &r.blocage,
                                   &r.absence1, &r.absence2, &r.niveau, &r.version};
                 for (int k = 0; k < 14; ++k)
                     *entiers[k] = sqlite3_column_int(s, k);
                 r.grade = texte(s, 14);
                 r.mention1 = texte(s, 15);
                 r.mention2 = texte(s, 16);
                 r.base = sqlite3_column_double(s, 17);
                 r.note1 = sqlite3_column_double(s, 18);
                 r.note2 = sqlite3_column_double(s, 19);
                 return r;
             }, Annee, Specialite, Niveau);
        // The saved diploma results of this year, level and speciality, one per student.
        lire(db,
             "SELECT LA_CLEF, ETUD_NUMERO, L_ETAT, LA_MENTION1, LA_MENTION2, LA_NOTE1, LA_NOTE2 FROM " + diplomes_ +
                 " WHERE FANN_KEY = ?1 AND LE_DIPLOME = ?2 AND LE_NIVEAU = ?3",
             diplomes, [](sqlite3_stmt* s) {
                 return Diplome{sqlite3_column_int(s, 0), sqlite3_column_int(s, 1), sqlite3_column_int(s, 2), texte(s, 3), texte(s, 4),
                                sqlite3_column_double(s, 5), sqlite3_column_double(s, 6)};
             }, Annee, Specialite, Niveau);
        sqlite3_close(db);
        // A query that returned too few or too many rows would make the comparison meaningless, so
        // the three sizes are checked in each pass.
        if (etudiants.size() != size_t(Etudiants) || resultats.size() != size_t(4 * Etudiants) || diplomes.size() != size_t(Etudiants))
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(resultats.data());
    }
}
BENCHMARK(BM_Brut)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // --capture FILE.png: the grid window of one loading, computed, written to FILE.png.
    QString capture;
    // The option is taken out of argv before the benchmark library parses it, so that library
    // never sees it. Without a file name after it, "--capture" is left in place.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--capture") == 0 && i + 1 < argc) {
            capture = QString::fromLocal8Bit(argv[i + 1]);
            // Moves the later arguments two places down. The bound j + 2 <= argc also moves the
            // null pointer that ends argv: with "prog --capture a.png", argc is 3, argv[3] lands
            // in argv[1] and argc becomes 1.
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    // Must come before the QApplication, which picks its platform when constructed. A platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    base();
    // This loading has its own bus and grid and passes no array of times, so it leaves the
    // measurements alone.
    if (!capture.isEmpty()) {
        std::unique_ptr<KVADataBusOC> bus;
        ODPVMatrice grille;
        grille.load();
        if (!charger(grille, bus, nullptr)) {
            std::fprintf(stderr, "step 0 refused\n");
            return 1;
        }
        grille.oconstPanel()->resize(1100, 700);
        // Lets the events pending after the resize run before the picture is taken.
        QApplication::processEvents();
        if (!grille.oconstPanel()->grab().save(capture)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(capture));
            return 1;
        }
    }
    Rapporteur rapporteur;
    benchmark::RunSpecifiedBenchmarks(&rapporteur);
    benchmark::Shutdown();
    // When a filter leaves no benchmark to run there are no times to compare, and having written
    // the picture counts as success.
    if (!capture.isEmpty() && rapporteur.temps.empty())
        return 0;
    return rapporteur.ratio("BM_Grille", "BM_Brut");
}
