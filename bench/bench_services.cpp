// The teaching services of a year: 1,000 teachers over 2,000 elements (two activities each),
// every teacher planned and realised on eight activities. The services window loads them as the
// user opens it (persons, their completion, every level of lines once, each line in
// tutorial-equivalent hours) and totals each person as its exports do (each person selected in
// turn, in the exports' fast mode); against the same rows read through the sqlite3 C API (the
// views' own SELECTs) into plain arrays and summed. The human-resources link is off, as on an
// installation without it. Run with QT_QPA_PLATFORM=offscreen (the default here).
#include "Modules.h"
#include "OEditionServices.h"
#include "OGestionEditions.h"
#include "Outils.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "access/Model.h"
#include "database/core/FirstStart.h"
#include "database/core/Schema.h"
#include "ui/Alert.h"
#include "ui/TableView.h"
#include "ui_OEditionServices.h"

#include "LectureBrute.h"
#include "Rapporteur.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

constexpr int Enseignants = 1000;
constexpr int Elements = 2000;
constexpr int ActivitesParEnseignant = 8;
constexpr int Structures = 10;
constexpr int Annee = 2025;

// Set-up shared by both benchmarks: one temporary database, the application running on it, and its
// services window. The order in the constructor counts: the base is seeded and filled before the
// application opens on it, and the year is chosen before the window is fetched.
struct Services {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<database::Database> db;
    std::unique_ptr<Superviseur> app;
    // Not owned here; null when the cast fails, which BM_Fenetre tests before use.
    OEditionServices* fenetre = nullptr;

    Services()
    {
        registerModules();
        // Alerts are answered with their default choice and printed on stderr, so no dialog holds
        // up an unattended run.
        ui::Alert::setResponder([](const ui::AlertRequest& r) {
            std::fprintf(stderr, "alert: %s: %s\n", qPrintable(r.title), qPrintable(r.message));
            return ui::AlertAnswer::Default;
        });
        path = dir.filePath("services.db");
        database::ConnectionSettings s;
        s.path = path;
        db = std::make_unique<database::Database>(s, orvanel::standardModel());
        orvanel::seedNewDatabase(*db, "jdupont", "2.4");
        remplir();
        testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig());
        app = std::make_unique<Superviseur>(testing_support::testEnvironment(dir.path(), db.get()));
        app->openAdaptor();
        app->toDiplomes()->selectionnerAnnee(Annee);
        fenetre = qobject_cast<OEditionServices*>(app->toOutils()->manager("OGestionEditions")->fenetre("OEditionServices"));
    }

    void remplir()
    {
        // About 28,000 rows follow (five for each element, eighteen for each teacher); a single
        // transaction spares a commit for each one.
        db->beginTransaction();
        // The year may already come with the seeded base; inserting it only when absent avoids a
        // second row for it.
        if (db->rows("SELECT 1 FROM VREL_FORMATION_ANNEE WHERE FANN_KEY = ?", {Annee}).isEmpty())
            db->insertRow("VrelFormationAnnee", {{"fannKey", Annee}, {"fannDebut", Annee}, {"fannFin", Annee + 1}, {"fannCourante", "N"}});
        // Weight of an hour of each kind as a fraction: CM 3/2, TD 1, TP 2/3, EXT 1. BM_Brut
        // writes the same fractions into its sums, so a change here must be made there too.
        for (const auto& [code, n, d] : {std::tuple{"CM", 3, 2}, {"TD", 1, 1}, {"TP", 2, 3}, {"EXT", 1, 1}})
            db->insertRow("VrelMaquetteHoraireCode", {{"mhcoCode", code}, {"mhcoNumerateur", n}, {"mhcoDenominateur", d}, {"mhcoValidite", "O"}});
        db->insertRow("VrelMaquetteHoraireMode", {{"mhmoCode", "PRES"}, {"mhmoPayable", "O"}, {"mhmoValidite", "O"}});
        std::vector<qlonglong> budgets;
        for (int b = 0; b < Structures; ++b) {
            const QString c = QStringLiteral("S%1").arg(b);
            db->insertRow("PalstStructureBve", {{"cStructure", c}, {"lcStructure", c}});
            budgets.push_back(db->insertRow("VrelConstanteBudget", {{"fannKey", Annee}, {"cStructure", c}, {"lcStructure", "Structure " + c}}).toLongLong());
        }
        std::vector<qlonglong> activites;
        // Order relied on by the index (e % 2) * 2 + a below: even elements get CM and TP, odd
        // ones TD and EXT.
        const char* codes[] = {"CM", "TP", "TD", "EXT"};
        for (int e = 0; e < Elements; ++e) {
            const qlonglong mec = db->insertRow("VrelMaquetteEc", {{"fannKey", Annee}, {"mecCode", QStringLiteral("EC%1").arg(e, 4, 10, QChar('0'))},
                                                                   {"cbudKey", budgets[e % Structures]}})
                                      .toLongLong();
            for (int a = 0; a < 2; ++a) {
                const qlonglong ap = db->insertRow("VrelMaquetteAp", {{"fannKey", Annee}, {"mhcoCode", codes[(e % 2) * 2 + a]}, {"mhmoCode", "PRES"}, {"mapValeur", 20}})
                                         .toLongLong();
                db->insertRow("VrelMaquetteRepartitionAp", {{"mecKey", mec}, {"mapKey", ap}, {"fannKey", Annee}, {"mrapSemestre", e % 2}, {"mrapMajeur", "O"}});
                // Activity a of element e therefore sits at index 2 * e + a.
                activites.push_back(ap);
            }
        }
        for (int p = 0; p < Enseignants; ++p) {
            const qlonglong no = 1000 + p;
            // 7919 and 1000 have no common factor, so the thousand names are all different but
            // inserted out of alphabetical order: p = 1 gives NOM0919, p = 2 gives NOM0838.
            const QString nom = QStringLiteral("NOM%1").arg((p * 7919) % Enseignants, 4, 10, QChar('0'));
            const qlonglong pers = db->insertRow("PalstPersonne", {{"persLibelle", nom}, {"persLc", "Prenom"}, {"persType", "IND"}, {"temValide", "O"}, {"persOrdre", no}})
                                       .toLongLong();
            db->insertRow("PalstIndividu", {{"noIndividu", no}, {"persId", pers}, {"nomUsuel", nom}, {"prenom", "Prenom"}});
            for (int k = 0; k < ActivitesParEnseignant; ++k) {
                // Steps of 499 stay under 4,000 for eight activities (7 * 499 = 3,493), so a
                // teacher never gets the same one twice. The index modulo 4 gives the kind of hour
                // and 499 leaves 3, so each teacher has each kind twice: teacher 0 starts with 0,
                // 499, 998, 1497, that is CM, EXT, TD, TP.
                const qlonglong ap = activites[(p * 37 + k * 499) % activites.size()];
                // Planned hours run from 1.5 to 8.5 and realised ones from 1 to 8, so a teacher
                // totals 40 planned and 36 realised before weighting.
                db->insertRow("VrelMaquettePrevisionnelAp", {{"mapKey", ap}, {"persId", pers}, {"fannKey", Annee}, {"mpapValeur", 1.5 + k}});
                db->insertRow("VrelMaquetteChargesAp", {{"mapKey", ap}, {"persId", pers}, {"fannKey", Annee}, {"mcapValeur", 1 + k}});
            }
        }
        db->commitTransaction();
    }
};

Services& banc()
{
    // Kept to the end of the process: its window must not outlive the application object.
    static Services* s = new Services;
    return *s;
}

void BM_Fenetre(benchmark::State& state)
{
    Services& s = banc();
    OEditionServices* f = s.fenetre;
    if (!f) {
        state.SkipWithError("no services window");
        return;
    }
    f->initialiserConstantes();
    double chargement = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        f->selectionnerEOD();
        chargement += double(t.nsecsElapsed()) / 1e6;
        // On for the totals only and cleared after them, so that the next iteration loads in the
        // ordinary mode again.
        f->lePlusSimple = true;
        foundation::Decimal somme;
        const int n = f->intervenantEOD()->count();
        for (int i = 0; i < n; ++i) {
            // The lines are read from serviceEOD just below, so the selection has to take effect
            // before this call returns.
            f->form()->intervenantTBV->selectRow(i, false);
            for (const auto& l : f->serviceEOD()->displayedObjects())
                if (auto t = foundation::Decimal::fromVariant(l->valueForKey(QStringLiteral("totalSomme"))))
                    somme = somme + *t;
        }
        f->lePlusSimple = false;
        if (n != Enseignants)
            state.SkipWithError("persons missing");
        benchmark::DoNotOptimize(somme);
    }
    state.counters["chargement_ms"] = chargement / double(state.iterations());
}
BENCHMARK(BM_Fenetre)->Unit(benchmark::kMillisecond)->MinTime(3.0);

struct Ligne {
    int persId;
    int cle;
    double cm, td, tp, xx;
};

void BM_Brut(benchmark::State& state)
{
    Services& s = banc();
    const auto model = orvanel::standardModel();
    const auto sql = [&](const char* vue) { return QByteArray::fromStdString("SELECT * FROM " + brut::vue(*model, vue) + " WHERE FANN_KEY = ?1"); };
    const QByteArray personnes = sql("VVrelServiceNiveau1");
    // The order is relied on below: positions 0 and 1 are the lines that get summed, and positions
    // 2 and 3 have their hours one column further right.
    const QList<QByteArray> niveaux = {sql("VVrelPrevisionnelNiveau3"), sql("VVrelServiceNiveau3"), sql("VVrelPrevisionnelNiveau4"),
                                       sql("VVrelServiceNiveau4"),      sql("VVrelPrevisionnelNiveau5"), sql("VVrelServiceNiveau5")};
    const QFileInfo fi(s.path);
    const QByteArray palst = fi.dir().filePath(fi.completeBaseName() + QStringLiteral("-palst.db")).toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(s.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::vector<int> ids;
        sqlite3_stmt* st = nullptr;
        // Attached before the SELECTs are prepared, because SQLite resolves table names at that
        // point.
        sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS palst", -1, &st, nullptr);
        // SQLITE_STATIC makes SQLite keep the pointer without copying; palst outlives the
        // statement.
        sqlite3_bind_text(st, 1, palst.constData(), int(palst.size()), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, personnes.constData(), -1, &st, nullptr);
        sqlite3_bind_int(st, 1, Annee);
        while (sqlite3_step(st) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int(st, 1));
        sqlite3_finalize(st);
        std::vector<std::vector<Ligne>> lignes(niveaux.size());
        for (int v = 0; v < niveaux.size(); ++v) {
            sqlite3_prepare_v2(db, niveaux[v].constData(), -1, &st, nullptr);
            sqlite3_bind_int(st, 1, Annee);
            // Hours are in columns 4 to 7, except for views 2 and 3, where they are in 5 to 8;
            // columns count from 0.
            while (sqlite3_step(st) == SQLITE_ROW)
                lignes[v].push_back({sqlite3_column_int(st, 1), sqlite3_column_int(st, 2), sqlite3_column_double(st, v < 2 || v >= 4 ? 4 : 5),
                                     sqlite3_column_double(st, v < 2 || v >= 4 ? 5 : 6), sqlite3_column_double(st, v < 2 || v >= 4 ? 6 : 7),
                                     sqlite3_column_double(st, v < 2 || v >= 4 ? 7 : 8)});
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        std::unordered_map<int, double> totaux;
        double somme = 0;
        for (const auto& l : lignes[0]) {
            // Multiplying first keeps the whole expression in doubles: 3 hours of CM give 9 / 2 =
            // 4.5, where 3 / 2 on its own would be the integer 1.
            const double t = l.cm * 3 / 2 + l.td + l.tp * 2 / 3 + l.xx;
            totaux[l.persId] += t;
            somme += t;
        }
        for (const auto& l : lignes[1])
            somme += l.cm * 3 / 2 + l.td + l.tp * 2 / 3 + l.xx;
        if (ids.size() != size_t(Enseignants))
            state.SkipWithError("persons missing");
        benchmark::DoNotOptimize(somme);
        benchmark::DoNotOptimize(totaux.size());
    }
}
BENCHMARK(BM_Brut)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, since the platform plugin is chosen there; a value already
    // in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the base and the window now: after QApplication, which widgets need, and before the
    // runs, so the set-up is not counted in the first measure.
    banc();
    Rapporteur rapporteur;
    benchmark::RunSpecifiedBenchmarks(&rapporteur);
    benchmark::Shutdown();
    const int code = rapporteur.ratio("BM_Fenetre", "BM_Brut");
    std::fflush(stdout);
    return code;
}
