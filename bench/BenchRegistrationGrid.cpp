// The element grid of 2,000 students by 60 elements opened as the user opens it (the window reads
// its tracks, elements and registrations through the data bus, fills its matrices and is drawn
// offscreen), against the same rows read through the sqlite3 C API and placed in a plain array.
// Run with QT_QPA_PLATFORM=offscreen (the default here).
#include "FacultyFixture.h"
#include "Modules.h"
#include "OIPedagogiqueEc.h"
#include "Outils.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "database/core/FirstStart.h"
#include "database/core/Schema.h"
#include "ui/Alert.h"
#include "ui/Browser.h"
#include "ui/TableView.h"
#include "UtilArbre.h"

#include "LectureBrute.h"
#include "Rapporteur.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Compares opening the registration window with rebuilding its content from bare SQLite queries. A
// fixture creates a faculty in a temporary database, starts the application on it and selects the
// diploma, then both benchmarks reach it through one global pointer. The grid side reopens and
// paints the window; the raw side runs four queries and joins them in memory through key-to-index
// maps. With these sizes there are 120,000 cells, half of them marked.
constexpr int Etudiants = 2000;
constexpr int Unites = 10;
constexpr int ElementsParUnite = 6;
constexpr int Annee = 2025;

// Members are destroyed from last to first, so the order of declaration is a rule here: the
// application goes before the database it uses, and the directory that holds the file goes last.
struct Faculte {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    std::unique_ptr<Superviseur> app;
    // Not owned: it points to the controller of a window of the application, and stays null if
    // that window is not found.
    OIPedagogiqueEcAutres* grille = nullptr;
    // Key of the placement of the semester in the track, set by remplir() and used by the raw
    // queries as their starting point.
    qlonglong mrsem = 0;
    int inscriptions = 0;

    // The steps depend on each other: the speciality key from the fixture is needed by remplir(),
    // and the data and the configuration are in place before the application starts on them.
    Faculte()
    {
        registerModules();
        // Answers each alert with its default and writes it to stderr, so that a message does not
        // wait for a user who is not there.
        ui::Alert::setResponder([](const ui::AlertRequest& r) {
            std::fprintf(stderr, "alert: %s: %s\n", qPrintable(r.title), qPrintable(r.message));
            return ui::AlertAnswer::Default;
        });
        path = dir.filePath("grille.db");
        database::ConnectionSettings s;
        s.path = path;
        db = std::make_unique<database::Database>(s, orvanel::standardModel());
        orvanel::seedNewDatabase(*db, "jdupont", "2.4");
        faculty = testing_support::loadFacultyFixture(*db, "jdupont");
        remplir();
        testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig());
        app = std::make_unique<Superviseur>(testing_support::testEnvironment(dir.path(), db.get()));
        app->openAdaptor();
        choisirLaLicence();
        // Looks the window up by name among all managers. The cast is not checked, so the window
        // of that name must be this very template instance.
        for (const auto& g : app->toOutils()->managers())
            if (OFenetre* f = g->fenetre(QStringLiteral("OIPedagogiqueEcAutres")))
                grille = static_cast<FenetreGrille<OIPedagogiqueEcAutres>*>(f)->controleur();
    }

    // One track of 10 units of 6 elements in semester 1; every student registered to the track and
    // to one element in two.
    void remplir()
    {
        // About 64,000 rows are inserted; in a single transaction SQLite writes them to disk once
        // instead of committing each one.
        db->beginTransaction();
        // The elements placed below refer to this type by its code. The raw query joins on it and
        // leaves out the types whose choice flag is O, so with N these elements are kept.
        db->insertRow("VrelMaquetteTypeEc", {{"mtecCode", "OBL"}, {"mtecLibelle", "Obligatoire"}, {"mtecChoix", "N"}, {"mtecValidite", "O"}});
        const qlonglong par = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "GEN"},
                                                                     {"mparLibelle", "Parcours general"}, {"mparValidite", "O"}})
                                  .toLongLong();
        const qlonglong sem = db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 1}, {"msemLibelle", "Semestre 1"}}).toLongLong();
        mrsem = db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", par}, {"msemKey", sem}, {"fannKey", Annee}}).toLongLong();
        // Keeps the placement keys in creation order; the registrations below use the index in
        // this vector for their pattern.
        std::vector<qlonglong> elements;
        for (int u = 0; u < Unites; ++u) {
            const qlonglong mue = db->insertRow("VrelMaquetteUe", {{"fannKey", Annee}, {"mueCode", QStringLiteral("UE%1").arg(u, 2, 10, QChar('0'))},
                                                                   {"mueLibelle", QStringLiteral("Unite %1").arg(u)}})
                                      .toLongLong();
            db->insertRow("VrelMaquetteRepartitionUe", {{"msemKey", sem}, {"mueKey", mue}, {"fannKey", Annee}, {"mrueOrdre", u + 1}});
            for (int e = 0; e < ElementsParUnite; ++e) {
                // Unit 3 and element 4 give EC34. The codes are unique because both numbers stay
                // below ten.
                const qlonglong mec = db->insertRow("VrelMaquetteEc", {{"fannKey", Annee}, {"mecCode", QStringLiteral("EC%1%2").arg(u).arg(e)},
                                                                       {"mecLibelle", QStringLiteral("Element %1.%2").arg(u).arg(e)}})
                                          .toLongLong();
                // Orders run 1, 1, 2, 2, 3, 3 within a unit, so elements tie in pairs and the code
                // has to decide between them when the columns are sorted.
                elements.push_back(db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", mue}, {"mecKey", mec}, {"fannKey", Annee},
                                                                               {"mrecOrdre", e / 2 + 1}, {"mtecCode", "OBL"}})
                                       .toLongLong());
            }
        }
        for (int i = 0; i < Etudiants; ++i) {
            // Multiplying by 7919, which has no factor in common with 2,000, spreads the names
            // without repeating one: the first student is NOM0000, the second NOM1919. The order
            // of the rows by name thus differs from the order of insertion.
            const qlonglong idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 10000 + i},
                                                                              {"fannKey", Annee},
                                                                              {"fspnKey", faculty.speLicenceInfo},
                                                                              {"idiplAnneeSuivie", 1},
                                                                              {"adrNom", QStringLiteral("NOM%1").arg((i * 7919) % Etudiants, 4, 10, QChar('0'))},
                                                                              {"adrPrenom", QStringLiteral("Prenom %1").arg(i % 97)},
                                                                              {"idiplTypeInscription", "0"}})
                                      .toLongLong();
            db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idipl}, {"mrsemKey", mrsem}, {"fannKey", Annee}});
            // Makes a chessboard: student 0 takes elements 0, 2, 4 and so on, student 1 takes 1,
            // 3, 5. Each student has 30 registrations and each element 1,000 students, 60,000
            // marks in all.
            for (size_t k = 0; k < elements.size(); ++k)
                if ((i + int(k)) % 2 == 0) {
                    db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", elements[k]}, {"fannKey", Annee},
                                                        {"imrecSemestre", 1}, {"imrecDispense", 0}});
                    ++inscriptions;
                }
        }
        db->commitTransaction();
    }

    // The diploma box: the licence of computing, first level, as the user picks it.
    void choisirLaLicence()
    {
        ui::Browser* tree = app->toDiplomes()->toUtilArbre()->browser();
        // Clicks the first row of the column whose text matches exactly. If there is none, nothing
        // is clicked and the selection stays as it was.
        auto cliquer = [tree](int colonne, const QString& texte) {
            for (int r = 0; r < tree->numberOfRowsInColumn(colonne); ++r)
                if (tree->textAt(colonne, r) == texte)
                    return tree->clickRow(r, colonne);
        };
        // Goes from left to right, and each column is searched only after the click on the one
        // before it.
        cliquer(0, QStringLiteral("L"));
        cliquer(1, QStringLiteral("Licence Informatique"));
        cliquer(2, QStringLiteral("Informatique generale"));
        // The index in the displayed objects is used as the row of the table, so both must be in
        // the same order. Only the row whose level is 1 is selected.
        const auto& lignes = app->toDiplomes()->diplomeEOD().displayedObjects();
        for (int r = 0; r < lignes.size(); ++r)
            if (lignes[r]->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt() == 1)
                app->toDiplomes()->view()->findChild<ui::TableView*>(QStringLiteral("diplomeTBV"))->selectRow(r, false);
    }
};

// The benchmark functions receive nothing but their state, so the fixture reaches them through
// this pointer. main sets it before the runs and clears it after them.
Faculte* faculte = nullptr;

void BM_Grille(benchmark::State& state)
{
    OIPedagogiqueEcAutres* g = faculte->grille;
    for (auto _ : state) {
        // Closing gives the main window back; only the opening counts.
        state.PauseTiming();
        // Closing is done with the clock stopped, at the start of each iteration, so that every
        // pass measures an opening from a closed window.
        g->oconstPanel()->close();
        state.ResumeTiming();
        faculte->app->loadOutils(203);
        // Offscreen, nothing obliges the window to paint. grab() renders it into an image, which
        // brings the drawing into the measured time.
        QPixmap image = g->oconstPanel()->grab();
        benchmark::DoNotOptimize(image);
    }
    state.counters["lignes"] = g->ligneMatrix()->numberOfRows();
    state.counters["colonnes"] = g->colonneMatrix()->numberOfColumns();
    // Adds up the counters of all columns. The other benchmark reports its marks under the same
    // name, so the two figures can be compared to see that both sides handled the same
    // registrations.
    int marques = 0;
    for (int j = 0; j < g->colonneMatrix()->numberOfColumns(); ++j)
        marques += g->compteur(j);
    state.counters["inscriptions"] = marques;
}

// The length of -1 makes SQLite read the text up to its final zero. The caller owns the statement
// and must finalize it.
sqlite3_stmt* preparer(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    return st;
}

using brut::texte;

struct Etudiant {
    sqlite3_int64 idipl = 0;
    sqlite3_int64 numero = 0;
    std::string nom, prenom;
};
struct Element {
    sqlite3_int64 mrec = 0;
    std::string code, libelle;
};

// The connection is opened once, outside the loop, while the statements are prepared again in each
// iteration.
void BM_Sqlite3(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(faculte->path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // A negative cache size counts in KiB, so this is 64 MiB of cache; the mapped size is 256 MiB.
    sqlite3_exec(db, "PRAGMA cache_size = -65536; PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);
    const qlonglong fspn = faculte->faculty.speLicenceInfo;
    long marques = 0;
    for (auto _ : state) {
        std::vector<Etudiant> etudiants;
        sqlite3_stmt* st = preparer(db, "SELECT IDIPL_NUMERO, ETUD_NUMERO, ADR_NOM, ADR_PRENOM FROM VREL_INSCRIPTION_ETUDIANT "
                                        "WHERE FANN_KEY = ? AND FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = 1 ORDER BY ADR_NOM, ADR_PRENOM");
        // Parameters are numbered from 1, whereas the result columns read below are numbered from
        // 0.
        sqlite3_bind_int64(st, 1, Annee);
        sqlite3_bind_int64(st, 2, fspn);
        while (sqlite3_step(st) == SQLITE_ROW)
            etudiants.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), texte(st, 2), texte(st, 3)});
        sqlite3_finalize(st);

        std::vector<Element> elements;
        // Walks from the semester placement to its units, then to their elements. The sort decides
        // the column of each element, since its position in the vector becomes its index.
        st = preparer(db, "SELECT re.MREC_KEY, e.MEC_CODE, e.MEC_LIBELLE FROM VREL_MAQUETTE_REPARTITION_SEM rs "
                          "JOIN VREL_MAQUETTE_PARCOURS p ON p.MPAR_KEY = rs.MPAR_KEY "
                          "JOIN VREL_MAQUETTE_REPARTITION_UE ru ON ru.MSEM_KEY = rs.MSEM_KEY AND ru.FANN_KEY = rs.FANN_KEY "
                          "JOIN VREL_MAQUETTE_UE u ON u.MUE_KEY = ru.MUE_KEY "
                          "JOIN VREL_MAQUETTE_REPARTITION_EC re ON re.MUE_KEY = ru.MUE_KEY AND re.FANN_KEY = ru.FANN_KEY "
                          "JOIN VREL_MAQUETTE_EC e ON e.MEC_KEY = re.MEC_KEY JOIN VREL_MAQUETTE_TYPE_EC t ON t.MTEC_CODE = re.MTEC_CODE "
                          "WHERE p.FSPN_KEY = ? AND rs.MRSEM_KEY = ? AND rs.FANN_KEY = ? AND t.MTEC_CHOIX <> 'O' "
                          "ORDER BY ru.MRUE_ORDRE, u.MUE_CODE, re.MREC_ORDRE, e.MEC_CODE");
        sqlite3_bind_int64(st, 1, fspn);
        sqlite3_bind_int64(st, 2, faculte->mrsem);
        sqlite3_bind_int64(st, 3, Annee);
        while (sqlite3_step(st) == SQLITE_ROW)
            elements.push_back({sqlite3_column_int64(st, 0), texte(st, 1), texte(st, 2)});
        sqlite3_finalize(st);

        // Turn database keys into row and column indexes, so that each registration finds its cell
        // without a search through the vectors.
        std::unordered_map<sqlite3_int64, int> ligne, colonne;
        for (size_t i = 0; i < etudiants.size(); ++i)
            ligne.emplace(etudiants[i].idipl, int(i));
        for (size_t j = 0; j < elements.size(); ++j)
            colonne.emplace(elements[j].mrec, int(j));
        // Everyone starts flagged, and the flag is cleared for those with a registration to the
        // semester. The fixture registers every student, so here all flags end at 0.
        std::vector<unsigned char> rouge(etudiants.size(), 1);
        st = preparer(db, "SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_SEMESTRE WHERE MRSEM_KEY = ?");
        sqlite3_bind_int64(st, 1, faculte->mrsem);
        while (sqlite3_step(st) == SQLITE_ROW)
            if (auto it = ligne.find(sqlite3_column_int64(st, 0)); it != ligne.end())
                rouge[size_t(it->second)] = 0;
        sqlite3_finalize(st);

        // The marks and counters in a plain array.
        std::vector<unsigned char> cases(etudiants.size() * elements.size(), 0);
        std::vector<int> compteurs(elements.size(), 0);
        // Filters on the semester but not on the speciality or the level of the student; rows
        // outside the grid are dropped below, when one of the two keys is not in the maps.
        st = preparer(db, "SELECT i.IDIPL_NUMERO, i.MREC_KEY FROM VREL_INSCRIPTION_EC i JOIN VREL_MAQUETTE_REPARTITION_EC re ON re.MREC_KEY = i.MREC_KEY "
                          "JOIN VREL_MAQUETTE_REPARTITION_UE ru ON ru.MUE_KEY = re.MUE_KEY AND ru.FANN_KEY = re.FANN_KEY "
                          "JOIN VREL_MAQUETTE_REPARTITION_SEM rs ON rs.MSEM_KEY = ru.MSEM_KEY WHERE rs.MRSEM_KEY = ? AND i.IMREC_SEMESTRE = 1");
        sqlite3_bind_int64(st, 1, faculte->mrsem);
        // Starts again at zero in each iteration, so that the counter shows the marks of one pass
        // and not their sum.
        marques = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto i = ligne.find(sqlite3_column_int64(st, 0));
            const auto j = colonne.find(sqlite3_column_int64(st, 1));
            if (i == ligne.end() || j == colonne.end())
                continue;
            // The cells are stored row after row: row 3, column 5 is at 3 * 60 + 5 = 185.
            unsigned char& c = cases[size_t(i->second) * elements.size() + size_t(j->second)];
            // Counts a cell once, even if the query returns the same student and element several
            // times.
            if (!c) {
                c = 1;
                ++compteurs[size_t(j->second)];
                ++marques;
            }
        }
        sqlite3_finalize(st);
        // The arrays are not read afterwards, so without these calls the compiler could drop the
        // work that fills them.
        benchmark::DoNotOptimize(cases);
        benchmark::DoNotOptimize(compteurs);
        benchmark::DoNotOptimize(rouge);
    }
    sqlite3_close(db);
    state.counters["inscriptions"] = double(marques);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Declared after the QApplication and so destroyed before it, as Qt requires for the widgets
    // it holds.
    Faculte f;
    faculte = &f;
    // Without the window there is nothing to measure. The benchmarks are registered only after
    // this test, so they can use the pointer without checking it.
    if (!f.grille) {
        std::printf("ratio: n/a\n");
        return 1;
    }
    // Real time counts waiting on the disk as well, which processor time would leave out.
    benchmark::RegisterBenchmark("BM_Grille", BM_Grille)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Sqlite3", BM_Sqlite3)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    Rapporteur rapporteur;
    benchmark::RunSpecifiedBenchmarks(&rapporteur);
    benchmark::Shutdown();
    const double grille = rapporteur.temps["BM_Grille"], brut = rapporteur.temps["BM_Sqlite3"];
    faculte = nullptr;
    // A missing or zero time, for instance when a filter on the command line kept one benchmark
    // from running, would make the quotient meaningless.
    if (grille <= 0 || brut <= 0) {
        std::printf("ratio: n/a\n");
        return 1;
    }
    // Above 1 the grid is slower than the raw read: 300 ms against 100 ms prints 3.00.
    std::printf("ratio: %.2f\n", grille / brut);
    return 0;
}
