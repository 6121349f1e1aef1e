// The reader's file of 5,000 registration-wish sheets loaded as the loader does it: the bytes read
// into sheets, the chain of the chosen zones built and sent to the wishes procedure through the
// data bus, in one transaction; against the same wish rows written through the sqlite3 C API in
// one transaction (the earlier rows of the mask deleted first, as a sheet read again replaces
// them). The last line is the load against the raw write.
#include "FichierDat.h"
#include "KVADataBusOC.h"
#include "database/core/Schema.h"

#include "FichierBanc.h"
#include "Rapporteur.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <string>
#include <vector>

namespace {

constexpr int Feuilles = 5000;
constexpr int Annee = 2025;
constexpr int Specialite = 7;
constexpr int Masque = 1;
constexpr int Zones = 3; // marked zones per sheet, all chosen

// Fills the database with one mask, its zones and the registrations, and builds in memory the
// reader file that matches them: sheet i carries the student number 100000 + i of registration i.
// Both benchmarks work on this one database.
struct Base : FichierBanc {
    QByteArray fichier;
    QString choix;

    Base() : FichierBanc(QStringLiteral("voeux.db"))
    {
        inserer("VREL_MASQUE_ENTETE", {"MENT_KEY", "FANN_KEY", "FSPN_KEY", "MSEM_ORDRE", "MENT_LIBELLE", "MENT_VALIDITE"},
                {Masque, Annee, Specialite, 1, "Voeux S1", "O"});
        // Zone z gives mark z a track placement.
        for (int z = 1; z <= Zones; ++z)
            inserer("VREL_MASQUE_MATRICE", {"MENT_KEY", "MMAT_LIGNE", "MMAT_COLONNE", "MMAT_VALEUR", "MMAT_TYPE"}, {Masque, z, z, 100 + z, "PA"});
        for (int i = 1; i <= Feuilles; ++i) {
            inserer("VREL_INSCRIPTION_ETUDIANT", {"IDIPL_NUMERO", "ETUD_NUMERO", "FANN_KEY", "ADR_NOM", "ADR_PRENOM", "FSPN_KEY", "IDIPL_ANNEE_SUIVIE"},
                    {i, 100000 + i, Annee, QStringLiteral("NOM%1").arg(i), "Prenom", Specialite, 1});
            // Each zone takes four positions of the 240, and '_' stands where nothing is marked.
            // Zone z gets its z-th position filled with the digit z: zone 1 at index 0, zone 2 at
            // 4 + 1 = 5, zone 3 at 8 + 2 = 10.
            QByteArray marques(240, '_');
            for (int z = 1; z <= Zones; ++z)
                marques[4 * (z - 1) + (z - 1)] = char('0' + z);
            // The first line starts with "100001-007-1", a tab, then the marks. The literal 007
            // and 1 repeat the speciality and semester that BM_Import expects, so they must change
            // together with Specialite and attendu.
            fichier += QByteArray::number(100000 + i) + "-007-1\t" + marques + "\n";
        }
        terminer();
        // One character per position, as in marques: 12 ones choose the three marked zones and 228
        // zeros leave out the rest.
        choix = QString(4 * Zones, QLatin1Char('1')) + QString(240 - 4 * Zones, QLatin1Char('0'));
    }
};

// Built on the first call and shared afterwards. main makes that first call before the benchmarks
// run, which keeps the filling out of the timings.
Base& base()
{
    static Base b;
    return b;
}

// Each pass loads the same file into the same mask, so from the second pass on the mask already
// has its wishes. The two halves of the work are also timed apart, with one clock restarted
// between them.
void BM_Import(benchmark::State& state)
{
    Base& b = base();
    KVADataBusOC bus;
    bus.initDataBusWithModel(b.db.get(), &orvanel::standardProcedures());
    fichier_dat::Attendu attendu;
    attendu.specialite = Specialite;
    attendu.semestre = 1;
    double lectureMs = 0, appelMs = 0;
    QElapsedTimer chrono;
    for (auto _ : state) {
        chrono.start();
        const fichier_dat::Lecture lecture = fichier_dat::lire(b.fichier, attendu);
        // A pass that lost sheets or found faults would time less work than the raw write, so it
        // stops the benchmark instead of giving a figure.
        if (lecture.feuilles.size() != Feuilles || !lecture.fautes.isEmpty()) {
            state.SkipWithError("file refused");
            break;
        }
        const QString chaine = fichier_dat::chaineVoeux(lecture.feuilles, b.choix);
        lectureMs += double(chrono.nsecsElapsed()) / 1e6;
        chrono.restart();
        // The || chain stops at the first of begin, call or commit that fails, and all three
        // failures end in the same rollback.
        if (!bus.beginTransaction() || !bus.executerProcedure(QStringLiteral("pLmdInsMvoeux"), {{"mentkey", Masque}, {"mrcpchaine", chaine}})
            || !bus.commitTransaction()) {
            bus.rollbackTransaction();
            state.SkipWithError("procedure refused");
            break;
        }
        appelMs += double(chrono.nsecsElapsed()) / 1e6;
    }
    // Milliseconds per load: reading the file and building the chain, then the call.
    state.counters["lecture"] = lectureMs / double(state.iterations());
    state.counters["appel"] = appelMs / double(state.iterations());
    const auto n = b.db->rows(QStringLiteral("SELECT COUNT(*) FROM VREL_MASQUE_VOEUX"));
    // Read once after the loop, so it is the content of the table and not a sum over the passes:
    // 5,000 sheets of 3 marks make 15,000 rows.
    state.counters["lignes"] = n.isEmpty() ? 0 : n.first().value(0).toDouble();
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Opening and closing the connection is part of each timed pass. The deletion and the inserts
// share one transaction, so the file is committed once per pass.
void BM_Brut(benchmark::State& state)
{
    Base& b = base();
    // Formatted once for all rows, and it outlives the statements, which lets it be bound as
    // SQLITE_STATIC without a copy.
    const std::string date = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(b.path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // IMMEDIATE takes the write lock at the start rather than at the first write.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* effacer = nullptr;
        sqlite3_prepare_v2(db, "DELETE FROM VREL_MASQUE_VOEUX WHERE MENT_KEY = ?", -1, &effacer, nullptr);
        sqlite3_bind_int(effacer, 1, Masque);
        sqlite3_step(effacer);
        sqlite3_finalize(effacer);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO VREL_MASQUE_VOEUX (MENT_KEY, IDIPL_NUMERO, ETUD_NUMERO, MVOE_ZONE, MVOE_MARQUE, MMAT_TYPE, MMAT_VALEUR, MVOE_DATE) "
                           "VALUES (?, ?, ?, ?, ?, 'PA', ?, ?)",
                           -1, &s, nullptr);
        int lignes = 0;
        for (int i = 1; i <= Feuilles; ++i)
            for (int z = 1; z <= Zones; ++z) {
                const char marque[2] = {char('0' + z), 0};
                sqlite3_bind_int(s, 1, Masque);
                sqlite3_bind_int(s, 2, i);
                sqlite3_bind_int(s, 3, 100000 + i);
                sqlite3_bind_int(s, 4, z);
                // SQLITE_TRANSIENT makes SQLite copy the mark, since marque lives for a single
                // turn of the loop.
                sqlite3_bind_text(s, 5, marque, 1, SQLITE_TRANSIENT);
                sqlite3_bind_int(s, 6, 100 + z);
                sqlite3_bind_text(s, 7, date.c_str(), -1, SQLITE_STATIC);
                // Adds 1 for a completed insert and 0 for a failed one, so the total can be held
                // against 15,000 after the commit.
                lignes += sqlite3_step(s) == SQLITE_DONE;
                // A stepped statement must be reset before it can be bound again; the prepared SQL
                // is kept for the next row.
                sqlite3_reset(s);
            }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (lignes != Feuilles * Zones)
            state.SkipWithError("rows missing");
    }
}
BENCHMARK(BM_Brut)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    base();
    Rapporteur rapporteur;
    benchmark::RunSpecifiedBenchmarks(&rapporteur);
    benchmark::Shutdown();
    // The two names are those of the benchmarks registered above, and the result becomes the exit
    // status.
    return rapporteur.ratio("BM_Import", "BM_Brut");
}
