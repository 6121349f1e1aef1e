// Fetch 20,000 records out of a 200,000-row table through the data bus (qualifier through a
// to-one key path, sort orderings), against two baselines through the sqlite3 C API: the same SQL
// with its ORDER BY, and the cheapest raw read (the same rows without ORDER BY into plain structs,
// sorted with std::sort). The last line is the data bus against the cheapest read.
#include "KVADataBusOC.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Names map to columns by case: grpAnnee is GRP_ANNEE. The order of the Etudiant attributes
// matters too, because the insert below lists no columns and rawSqliteStructs reads its values by
// position.
const char* const modelText = R"(
namespace vrelarite
entity Groupe BENCH_GROUPE
  grpKey int key
  grpAnnee int(4)
  grpLibelle text(40)

entity Etudiant BENCH_ETUDIANT
  etuKey int key
  etuNom text(60)
  etuPrenom text(60)
  etuNiveau int(2)
  etuMoyenne decimal(5,2)
  grpKey int
  toGroupe -> Groupe grpKey=grpKey
  index grpKey
)";

// Creates the model, the database in a temporary directory and the two statements, once for all
// benchmarks. The directory is removed when the fixture is destroyed, at the end of main.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<orm::Model> model = std::make_shared<orm::Model>();
    std::unique_ptr<database::Database> db;
    orm::QualifierPtr qualifier;
    // The key comes second to settle the order of equal names; rawSqliteStructs sorts by the same
    // pair.
    orm::SortOrderings sort{orm::SortOrdering::ascending("etuNom"), orm::SortOrdering::ascending("etuKey")};
    orm::SqlStatement statement;
    orm::SqlStatement unordered; // the same rows, no ORDER BY
    QString path;

    Fixture()
    {
        model->loadText(QString::fromUtf8(modelText), "bench.model");
        path = dir.filePath("bench.db");
        database::ConnectionSettings s;
        s.path = path;
        db = std::make_unique<database::Database>(s, model);
        // One transaction for the whole filling, so that the 200,000 inserts are not committed one
        // by one.
        db->beginTransaction();
        // The years go round from 2017 to 2026, so groups 3, 13 and so on up to 93 fall in 2020:
        // ten groups out of a hundred.
        for (int g = 0; g < 100; ++g)
            db->exec("INSERT INTO BENCH_GROUPE (GRP_KEY, GRP_ANNEE, GRP_LIBELLE) VALUES (?, ?, ?)",
                     {g, 2017 + g % 10, QString("Groupe %1").arg(g)});
        // Each group receives 2,000 students, as i % 100 chooses it. The names are a shuffle of
        // 000000 to 199999, since 7919 shares no factor with 200,000; the largest product, about
        // 1.58 billion, still fits an int.
        for (int i = 0; i < 200000; ++i)
            db->exec("INSERT INTO BENCH_ETUDIANT VALUES (?, ?, ?, ?, ?, ?)",
                     {i, QString("NOM%1").arg((i * 7919) % 200000, 6, 10, QChar('0')), QString("Prénom %1").arg(i % 977),
                      1 + i % 5, (i % 2000) / 100.0, i % 100});
        db->commitTransaction();
        // One year in ten: 20,000 students.
        qualifier = orm::Qualifier::parse("toGroupe.grpAnnee = %@ and etuNiveau >= %d", {2020, 1});
        // Both statements come from the same builder and qualifier, and differ in the ordering
        // alone. The level condition holds for every row, as levels run from 1 to 5, so the year
        // does the selecting.
        statement = orm::buildSelect(*model, model->entityOrThrow("Etudiant"), qualifier.get(), sort, true, orm::SqlDialect::SQLite);
        unordered = orm::buildSelect(*model, model->entityOrThrow("Etudiant"), qualifier.get(), {}, true, orm::SqlDialect::SQLite);
    }
};

// Set by main to its local Fixture before the benchmarks run, and cleared after them.
Fixture* fixture = nullptr;
// Time per iteration under each registered name, written by Collector and read by main for the
// ratios.
std::map<std::string, double> seconds;

// Times fetchArray alone: the clock is paused while the bus is created and destroyed around it.
void dataBus(benchmark::State& state)
{
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bus = std::make_unique<KVADataBusOC>();
        bus->initDataBusWithModel(fixture->db.get(), nullptr); // a fresh editing context: every record is new
        state.ResumeTiming();
        const auto records = bus->fetchArray("Etudiant", fixture->qualifier, fixture->sort);
        rows = size_t(records.size());
        benchmark::DoNotOptimize(records);
        state.PauseTiming();
        bus.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

// The caller closes the connection. Both raw benchmarks open it once, before their loop, so
// opening is not timed.
sqlite3* openRaw()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture->path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The same connection settings as the program's own.
    sqlite3_exec(db, "PRAGMA cache_size = -65536; PRAGMA mmap_size = 268435456; PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    return db;
}

// SQLite numbers its parameters from 1 while the list starts at 0. Binding them as integers suits
// this qualifier, whose values are 2020 and 1; a text value would need another call. The caller
// finalizes the statement.
sqlite3_stmt* prepare(sqlite3* db, const orm::SqlStatement& statement)
{
    const QByteArray sql = statement.sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    for (int i = 0; i < statement.binds.size(); ++i)
        sqlite3_bind_int64(st, i + 1, statement.binds[i].toLongLong());
    return st;
}

// The statement is prepared again in each pass, so its compilation is counted. Values are read but
// not kept.
void rawSqlite(benchmark::State& state)
{
    sqlite3* db = openRaw();
    size_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = prepare(db, fixture->statement);
        rows = 0;
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                // Reads each value in the type it is stored with, so SQLite makes no conversion; a
                // NULL is passed over.
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
                case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(st, c)); break;
                default: break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}

// One row of the entity as plain values.
struct Etudiant {
    sqlite3_int64 etuKey = 0;
    std::string etuNom;
    std::string etuPrenom;
    int etuNiveau = 0;
    double etuMoyenne = 0;
    sqlite3_int64 grpKey = 0;
};

// A NULL column gives an empty string. The text is asked for before its length, so that the byte
// count is that of the UTF-8 form.
std::string text(sqlite3_stmt* st, int c)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return p ? std::string(p, size_t(sqlite3_column_bytes(st, c))) : std::string();
}

// Reads the rows in whatever order SQLite finds them, then sorts them in memory. The vector is new
// in each pass, so its growth is part of the time.
void rawSqliteStructs(benchmark::State& state)
{
    sqlite3* db = openRaw();
    size_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = prepare(db, fixture->unordered);
        std::vector<Etudiant> etudiants;
        while (sqlite3_step(st) == SQLITE_ROW)
            etudiants.push_back({sqlite3_column_int64(st, 0), text(st, 1), text(st, 2), sqlite3_column_int(st, 3),
                                 sqlite3_column_double(st, 4), sqlite3_column_int64(st, 5)});
        sqlite3_finalize(st);
        // Compares names first, then keys. The names are "NOM" and six padded digits, so comparing
        // bytes puts them in numeric order.
        std::sort(etudiants.begin(), etudiants.end(), [](const Etudiant& a, const Etudiant& b) {
            return std::tie(a.etuNom, a.etuKey) < std::tie(b.etuNom, b.etuKey);
        });
        rows = etudiants.size();
        benchmark::DoNotOptimize(etudiants);
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}

// Prints as the console reporter does, and also notes the times that main needs.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration) {
                // The library adds the settings to the name:
                // "fetch/databus/min_time:2.000/real_time" is cut down to "fetch/databus". A name
                // without that part is kept whole, as find then returns npos.
                const std::string name = r.benchmark_name();
                seconds[name.substr(0, name.find("/min_time"))] = r.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Fixture f;
    fixture = &f;
    // Registered by hand, with names that must match the lookups below. UseRealTime measures by
    // the wall clock, so waiting on the disk counts as well as processor time.
    benchmark::RegisterBenchmark("fetch/databus", dataBus)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
    benchmark::RegisterBenchmark("fetch/raw_sqlite3", rawSqlite)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
    benchmark::RegisterBenchmark("fetch/raw_sqlite3_structs_std_sort", rawSqliteStructs)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark left out by a filter has no entry, and operator[] then gives 0. The tests on raw
    // and cheapest print 0.00 in that case instead of dividing by zero.
    const double bus = seconds["fetch/databus"];
    const double raw = seconds["fetch/raw_sqlite3"];
    const double cheapest = seconds["fetch/raw_sqlite3_structs_std_sort"];
    std::printf("ratio against raw sqlite3 with ORDER BY: %.2f\n", raw > 0 ? bus / raw : 0.0);
    std::printf("ratio: %.2f\n", cheapest > 0 ? bus / cheapest : 0.0);
    fixture = nullptr;
    return 0;
}
