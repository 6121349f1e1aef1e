// A jury grid of one semester: 2,000 students of one track, 10 units of 4 elements each, a
// compensation rule and four mention floors, loaded through the grid's steps 0 to 7 (offscreen)
// and every row computed, against the same registration and result rows read through the sqlite3
// C API into plain arrays. The last line is the grid against the raw read; the peak memory of the
// run is printed before it. With ORVANEL_TEST_PG=1 (server from PGHOST, PGPORT, PGUSER,
// PGPASSWORD) the same rows are copied to a PostgreSQL database under its row-level security,
// and the grid opened by a login of the application is measured against libpq reading them into
// plain arrays; that ratio is printed first.
#include "CalculsGrille.h"
#include "HackedMatrix.h"
#include "KVADataBusOC.h"
#include "OBPVMatrice.h"
#include "database/core/RolesServeur.h"
#include "database/core/Schema.h"

#include "FichierBanc.h"
#include "LectureBrute.h"
#include "Rapporteur.h"
#include "TestBackends.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using brut::lire;
using brut::texte;

// Times the loading and full computation of a jury grid against bare reads of the same
// registration rows. The data is built once, as an SQLite file and, on request, as a PostgreSQL
// copy of it; both are made before the first benchmark runs, so building them is never timed. One
// routine drives the grid on either database and splits its time by step, while the raw readers
// fill vectors of plain structs. These constants fix the volume: 2,000 semester rows, 20,000 unit
// rows and 80,000 element rows.
constexpr int Etudiants = 2000;
constexpr int Unites = 10;
constexpr int ElementsParUnite = 4;
constexpr int Annee = 2025;
constexpr int Specialite = 7;
constexpr int Niveau = 1;
constexpr int Parcours = 1;
constexpr int Semestre = 1;
constexpr int Placement = 1; // the track-semester

// Fills the SQLite file with keys chosen here rather than generated, so that later rows can name
// earlier ones by arithmetic alone. Changing a key scheme in one loop means changing the loops
// that recompute it.
struct Base : FichierBanc {
    Base() : FichierBanc(QStringLiteral("jury.db"))
    {
        // Shortens the calls below; the braced lists become the column names and the values, which
        // must stay in the same order and of the same length.
        const auto ins = [this](const char* table, const QStringList& colonnes, const QVariantList& valeurs) { inserer(table, colonnes, valeurs); };
        ins("VREL_MAQUETTE_PARCOURS", {"MPAR_KEY", "FSPN_KEY", "MPAR_CODE", "MPAR_LIBELLE", "MPAR_VALIDITE"},
            {Parcours, Specialite, "GEN", "Parcours general", "O"});
        ins("VREL_MAQUETTE_SEMESTRE", {"MSEM_KEY", "MSEM_ORDRE", "MSEM_NOTE_BASE", "MSEM_NOTE_OBTENTION", "MSEM_POINTS", "MSEM_POINTS_CONTRAINTE", "MSEM_BONIFIABLE"},
            {Semestre, 1, 20, 10, 30, 0, 0});
        ins("VREL_MAQUETTE_REPARTITION_SEM", {"MRSEM_KEY", "MPAR_KEY", "MSEM_KEY", "FANN_KEY"}, {Placement, Parcours, Semestre, Annee});
        ins("VREL_BILAN_CALCUL", {"FSPN_KEY", "MRSEM_KEY", "FANN_KEY", "BCAL_ETAT"}, {Specialite, Placement, Annee, 0});
        const char* mentions[] = {"P", "AB", "B", "TB"};
        // Floors rise by two points from the pass mark: P at 10, AB at 12, B at 14, TB at 16. The
        // key m + 1 ties each floor to its mention.
        for (int m = 0; m < 4; ++m) {
            ins("VREL_CONSTANTE_MENTION", {"CMEN_KEY", "CMEN_CODE"}, {m + 1, mentions[m]});
            ins("VREL_MAQUETTE_MENTION", {"FSPN_KEY", "FANN_KEY", "CMEN_KEY", "MMEN_PLANCHER"}, {Specialite, Annee, m + 1, 10 + 2 * m});
        }
        // Gathers the codes of the units that the compensation rule covers, for the insert after
        // this loop.
        QStringList formule;
        for (int u = 1; u <= Unites; ++u) {
            // Padded to two digits, so unit 1 is UE01 and unit 10 is UE10, and the codes sort as
            // text in the order of the units.
            const QString code = QStringLiteral("UE%1").arg(u, 2, 10, QLatin1Char('0'));
            ins("VREL_MAQUETTE_UE", {"MUE_KEY", "FANN_KEY", "MUE_CODE", "MUE_LIBELLE", "MUE_POINTS"}, {u, Annee, code, "Unite " + code, 3});
            // The placement of a unit takes the same key as the unit, u. The registrations below
            // rely on it when they write u as MRUE_KEY.
            ins("VREL_MAQUETTE_REPARTITION_UE", {"MRUE_KEY", "MSEM_KEY", "MUE_KEY", "FANN_KEY", "MRUE_ORDRE", "MRUE_COEFFICIENT", "MRUE_NOTE_OBTENTION",
                                                 "MRUE_NOTE_BASE", "MRUE_COMPTABILISABLE", "MRUE_BONIFIABLE"},
                {u, Semestre, u, Annee, u, 1, 10, 20, 1, 0});
            for (int e = 1; e <= ElementsParUnite; ++e) {
                // Numbers the elements from 1 to 40 without a gap: element 2 of unit 3 is (3 - 1)
                // * 4 + 2 = 10. It serves as the key of the element and of its placement, and the
                // student loop computes it again.
                const int k = (u - 1) * ElementsParUnite + e;
                ins("VREL_MAQUETTE_EC", {"MEC_KEY", "FANN_KEY", "MEC_CODE", "MEC_POINTS"}, {k, Annee, QStringLiteral("EC%1").arg(k), 1});
                ins("VREL_MAQUETTE_REPARTITION_EC", {"MREC_KEY", "MUE_KEY", "MEC_KEY", "FANN_KEY", "MREC_ORDRE", "MREC_COEFFICIENT", "MREC_NOTE_OBTENTION",
                                                     "MREC_NOTE_BASE", "MREC_COMPTABILISABLE"},
                    {k, u, k, Annee, e, 1, 10, 20, 1});
            }
            // Only the first four units enter the rule, which gives the formula
            // UE01;UE02;UE03;UE04. The base of 80 in the rule is four times the base of 20 of a
            // unit, so the two must change together.
            if (u <= 4)
                formule << code;
        }
        ins("VREL_MAQUETTE_COMPENSATION", {"MSEM_KEY", "MCOM_NIVEAU", "FANN_KEY", "MCOM_CODE", "MCOM_NOTE_OBTENTION", "MCOM_NOTE_BASE", "MCOM_FORMULE",
                                           "MCOM_COMPTABILISABLE", "MCOM_FINAL"},
            {Semestre, "1", Annee, "COMP", 10, 80, formule.join(';'), 1, 1});
        // These keys run on across all students and are not reset per student, since each
        // registration row needs a key of its own: they end at 20,000 and 80,000.
        int cleUe = 0, cleEc = 0;
        for (int i = 1; i <= Etudiants; ++i) {
            // 7919 shares no factor with 2,000, so the product modulo 2,000 gives every student a
            // different name, in an order unlike that of the keys: student 1 is NOM1919, student 2
            // is NOM1838. Sorting by name therefore has real work to do.
            ins("VREL_INSCRIPTION_ETUDIANT", {"IDIPL_NUMERO", "ETUD_NUMERO", "FANN_KEY", "ADR_NOM", "ADR_PRENOM", "FSPN_KEY", "IDIPL_ANNEE_SUIVIE"},
                {i, 40000000 + i, Annee, QStringLiteral("NOM%1").arg((i * 7919) % Etudiants, 4, 10, QLatin1Char('0')), "Prenom", Specialite, Niveau});
            // Marks go from 0.0 to 19.9 in tenths and start again every 200 students: student 137
            // gets 13.7 and student 200 gets 0.0.
            ins("VREL_INSCRIPTION_SEMESTRE", {"IMRSEM_KEY", "IDIPL_NUMERO", "MRSEM_KEY", "FANN_KEY", "IMRSEM_SESSION1", "IMRSEM_POINTS", "IMRSEM_OBTENTION",
                                              "IMRSEM_ETAT", "IMRSEM_DISPENSE"},
                {i, i, Placement, Annee, (i % 200) / 10.0, 30, "P", 0, 0});
            for (int u = 1; u <= Unites; ++u) {
                // The unit number shifts the mark, so one student's units differ by a tenth:
                // student 195 has 0.2 in unit 7, as 202 wraps to 2.
                ins("VREL_INSCRIPTION_UE", {"IMRUE_KEY", "IDIPL_NUMERO", "MRUE_KEY", "FANN_KEY", "IMRUE_SEMESTRE", "IMRUE_SESSION1", "IMRUE_POINTS",
                                            "IMRUE_OBTENTION", "IMRUE_ETAT", "IMRUE_DISPENSE"},
                    {++cleUe, i, u, Annee, 1, ((i + u) % 200) / 10.0, 3, "P", 0, 0});
                // The mark depends on the student and on the rank e, not on the unit, so the same
                // four marks come back in each unit. Student 100 has 10.2 for e = 2, from 302
                // modulo 200.
                for (int e = 1; e <= ElementsParUnite; ++e)
                    ins("VREL_INSCRIPTION_EC", {"IMREC_KEY", "IDIPL_NUMERO", "MREC_KEY", "FANN_KEY", "MRUE_KEY", "IMREC_SEMESTRE", "IMREC_SESSION1",
                                                "IMREC_ETAT", "IMREC_DISPENSE"},
                        {++cleEc, i, (u - 1) * ElementsParUnite + e, Annee, u, 1, ((i * 3 + e) % 200) / 10.0, 0, 0});
            }
        }
        terminer();
    }
};

// Gives every benchmark the same file. It is built at the first call, which main makes before any
// timing, and lives until the program ends.
Base& base()
{
    static Base b;
    return b;
}

// The same rows on PostgreSQL, read by a login of the application (which owns nothing) through
// the policies the shared database has.
struct BasePg {
    // Both names carry a random part, so two runs on one server do not meet, and the destructor
    // finds what to drop from them.
    QString nom, login, motDePasse = QStringLiteral("banc-d-essai");
    database::ConnectionSettings reglages;
    std::unique_ptr<database::Database> db; // the login's connection
    // Holds the same host, database and login as db, in the form libpq takes, so both sides of the
    // ratio read under the same rights.
    std::string conninfo;

    // Runs one statement while connected to the postgres database, because PostgreSQL refuses to
    // drop the database a session is connected to. When the connection does not open, the
    // statement is left out and nothing is thrown.
    static void administrer(const QString& sql)
    {
        {
            QSqlDatabase a = testing_support::sideConnection(QStringLiteral("banc-admin"), testing_support::postgresSettings(QStringLiteral("postgres")));
            if (a.isOpen())
                QSqlQuery(a).exec(sql);
            a.close();
        }
        // Qt wants every QSqlDatabase and QSqlQuery of a connection gone before its name is
        // removed; the inner block ends their life first. Removing the name lets the next call use
        // it again.
        QSqlDatabase::removeDatabase(QStringLiteral("banc-admin"));
    }

    // The order counts: the database must exist before its owner connects, the rows go in through
    // the owner, and the login has to exist with its password before the last connection is opened
    // with it.
    explicit BasePg(database::Database& source)
    {
        // Id128 writes the identifier as 32 hexadecimal digits without braces or dashes. Twelve of
        // them keep the names short, and as they are in lower case, the unquoted and quoted forms
        // used here mean the same name.
        const QString jeton = QUuid::createUuid().toString(QUuid::Id128).left(12);
        nom = QStringLiteral("orvanel_banc_") + jeton;
        login = QStringLiteral("banc") + jeton;
        // PostgreSQL accepts an encoding or a locale other than that of the template only from
        // template0. The C locale compares text by bytes, so sorting does not depend on how the
        // server was set up.
        administrer(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(nom));
        reglages = testing_support::postgresSettings(nom);
        database::Database proprietaire(reglages, orvanel::standardModel());
        copier(source, proprietaire);
        // Gathers the planner's statistics right after the bulk load. Without it the first queries
        // would be planned on default estimates, and the plans could change in the middle of a run
        // once the server analysed the tables by itself.
        proprietaire.exec("ANALYZE");
        orvanel::preparerDroitsServeur(proprietaire);
        orvanel::creerLoginServeur(proprietaire, login);
        QByteArray mdp = motDePasse.toUtf8();
        orvanel::definirMotDePasseServeur(proprietaire, login, mdp);
        // Same server and database as the owner's settings, with only the user and the password
        // replaced.
        database::ConnectionSettings du = reglages;
        du.user = login;
        du.password = motDePasse;
        db = std::make_unique<database::Database>(du, orvanel::standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Expect);
        // The values stand unquoted in the connection string, so none of them may hold a space.
        // The last three are put in by a single call, which does not search a value already
        // inserted for further place markers.
        conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                       .arg(du.host).arg(du.port).arg(nom, login, motDePasse).toStdString();
    }
    // The login's connection is closed first, then the database goes before the roles: PostgreSQL
    // refuses to drop a role that still owns objects or holds rights in a database. FORCE ends the
    // sessions that may remain, and IF EXISTS accepts a role that was never made.
    ~BasePg()
    {
        db.reset();
        administrer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nom));
        administrer(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(login));
        administrer(QStringLiteral("DROP ROLE IF EXISTS \"%1_utilisateurs\"").arg(nom));
    }

    // Every table the grid reads, row by row, in statements of a few hundred rows.
    static void copier(database::Database& de, database::Database& vers)
    {
        // The rows name a speciality the bench does not make, as the SQLite file allows.
        vers.exec("SET session_replication_role = replica");
        // One transaction for the whole copy spares a commit for each statement.
        vers.beginTransaction();
        // These are the tables that Base fills. A table added there must be added here too, or the
        // two databases no longer hold the same rows. With the replica role set above, foreign key
        // triggers do not fire, so the order of the list is free.
        for (const char* t : {"VREL_MAQUETTE_PARCOURS", "VREL_MAQUETTE_SEMESTRE", "VREL_MAQUETTE_REPARTITION_SEM", "VREL_BILAN_CALCUL",
                              "VREL_CONSTANTE_MENTION", "VREL_MAQUETTE_MENTION", "VREL_MAQUETTE_UE", "VREL_MAQUETTE_REPARTITION_UE",
                              "VREL_MAQUETTE_EC", "VREL_MAQUETTE_REPARTITION_EC", "VREL_MAQUETTE_COMPENSATION", "VREL_INSCRIPTION_ETUDIANT",
                              "VREL_INSCRIPTION_SEMESTRE", "VREL_INSCRIPTION_UE", "VREL_INSCRIPTION_EC"}) {
            const QString table = QLatin1String(t);
            QStringList colonnes;
            for (const auto& c : de.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
                colonnes << c.value(1).toString();
            const auto lignes = de.rows(QStringLiteral("SELECT %1 FROM %2").arg(colonnes.join(','), table));
            // The placeholders of one row, for example (?,?,?) for a table of three columns.
            const QString une = QLatin1Char('(') + QStringList(colonnes.size(), QStringLiteral("?")).join(',') + QLatin1Char(')');
            // The 80,000 element rows go in 200 statements and the 2,000 students in 5; the last
            // batch of a table may be shorter. PostgreSQL takes at most 65,535 parameters in a
            // statement, so 400 rows leave room for 163 columns.
            for (qsizetype debut = 0; debut < lignes.size(); debut += 400) {
                const qsizetype n = std::min<qsizetype>(400, lignes.size() - debut);
                QVariantList valeurs;
                // Values are laid end to end, row after row, to match the placeholders, which are
                // read from left to right.
                for (qsizetype i = debut; i < debut + n; ++i)
                    valeurs << lignes[i];
                vers.exec(QStringLiteral("INSERT INTO vrelarite.%1 (%2) VALUES %3")
                              .arg(table, colonnes.join(','), QStringList(n, une).join(',')),
                          valeurs);
            }
        }
        vers.commitTransaction();
        // Puts back the normal role, so that triggers and foreign keys apply again to what the
        // owner's connection does next.
        vers.exec("SET session_replication_role = DEFAULT");
    }
};

// Returns null unless the variable is exactly 1, and callers must test for it. The choice is made
// once, at the first call; the copy is dropped from the server when the static is destroyed at
// exit.
BasePg* basePg()
{
    static std::unique_ptr<BasePg> b = qEnvironmentVariable("ORVANEL_TEST_PG") == QLatin1String("1")
                                           ? std::make_unique<BasePg>(*base().db) : nullptr;
    return b.get();
}

// Points the grid at the one semester that Base made. The keys and the label must agree with the
// rows inserted there.
ConstantesJury constantes()
{
    ConstantesJury c;
    c.semestre = 1;
    c.msemKey = Semestre;
    c.mrsemKey = Placement;
    c.mparKey = Parcours;
    c.libelle = QStringLiteral("Parcours general");
    return c;
}

// Common body of the two grid benchmarks, which differ only in the database passed. The time of
// the library covers the whole loop, including making and freeing the data bus, so it is a little
// more than the sum of the counters.
void grille(benchmark::State& state, database::Database* db)
{
    // Declared before the grid so that they are destroyed after it, as the grid is given a plain
    // pointer to the bus. The second one keeps the last bus alive while the grid may still hold
    // its records.
    std::unique_ptr<KVADataBusOC> bus, precedent;
    OBPVMatrice grille;
    grille.load();
    double etapes[9] = {}; // steps 0 to 7, then the computation of every row
    for (auto _ : state) {
        // A data bus of its own each time: no record is left in memory from the run before.
        precedent = std::move(bus);
        bus = std::make_unique<KVADataBusOC>();
        bus->initDataBusWithModel(db, &orvanel::standardProcedures());
        grille.setDataBus(bus.get());
        grille.initialiserContexte(Specialite, Annee, Niveau, constantes());
        QElapsedTimer chrono;
        chrono.start();
        if (!grille.validerEtape0()) {
            // SkipWithError marks the run as failed but does not leave the loop by itself, hence
            // the break.
            state.SkipWithError("step 0 refused");
            break;
        }
        etapes[0] += double(chrono.nsecsElapsed()) / 1e6;
        precedent.reset(); // step 0 let go of the records of the run before
        // Steps 1 to 7 in the order they must run. Wrapping each in a lambda gives them one type,
        // so a single loop can time them; entry k is step k + 1, which is why its time goes to
        // etapes[k + 1].
        const std::function<void()> suite[] = {[&] { grille.validerEtape1(); }, [&] { grille.validerEtape2(); },
                                               [&] { grille.validerEtape3(); }, [&] { grille.validerEtape4(); },
                                               [&] { grille.validerEtape5(); }, [&] { grille.validerEtape6(); },
                                               [&] { grille.validerEtape7(); }};
        for (int k = 0; k < 7; ++k) {
            chrono.restart();
            suite[k]();
            etapes[k + 1] += double(chrono.nsecsElapsed()) / 1e6;
        }
        // Then every row computed, as the jury sees it: units from their elements, the semester chain.
        chrono.restart();
        grille.calculs()->calculerToutesLesLignes();
        etapes[8] += double(chrono.nsecsElapsed()) / 1e6;
        // Reads a computed cell and hands it to the library, so that the work has a visible use
        // and cannot be optimised away.
        benchmark::DoNotOptimize(grille.diplomeMatrix()->cellAt(0, 2).text());
    }
    // Milliseconds of each step per loading, and of the computation ("calcul").
    for (int k = 0; k < 8; ++k)
        state.counters["e" + std::to_string(k)] = etapes[k] / double(state.iterations());
    state.counters["calcul"] = etapes[8] / double(state.iterations());
    // Size of the grid as last loaded, printed with the times to show that they belong to a filled
    // grid.
    state.counters["lignes"] = grille.choixMatrix()->numberOfRows();
    state.counters["colonnes"] = grille.choixMatrix()->numberOfColumns();
}
void BM_Grille(benchmark::State& state) { grille(state, base().db.get()); }
BENCHMARK(BM_Grille)->Unit(benchmark::kMillisecond)->MinTime(3.0);
void BM_GrillePostgres(benchmark::State& state)
{
    if (!basePg()) {
        state.SkipWithError("no PostgreSQL server configured");
        // After SkipWithError the body of this loop runs zero times; the benchmark is reported as
        // skipped and the program goes on.
        for (auto _ : state) {
        }
        return;
    }
    grille(state, basePg()->db.get());
}
BENCHMARK(BM_GrillePostgres)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The rows as plain arrays.
struct Semestriel {
    // The fields are filled by position from columns 0 to 9 of the semester query, on both
    // databases. Moving a field means moving the column in the two queries and in the two row
    // readers.
    int clef, etudNumero, idipl, dispense, etat;
    std::string nom, prenom, mention;
    double note, points;
};
// One type for units and elements, since their two queries return the same ten columns in the same
// order; unite holds the placement key of either.
struct Inscription {
    int clef, etudNumero, unite, dispense, etat;
    double note, points, base, coeff;
    std::string mention;
};

// Reads the columns by position. SQLite gives 0 for a NULL read as a number, so a mark that was
// not entered cannot be told from a zero here.
Inscription inscription(sqlite3_stmt* s)
{
    return {sqlite3_column_int(s, 0),      sqlite3_column_int(s, 1),      sqlite3_column_int(s, 2),
            sqlite3_column_int(s, 3),      sqlite3_column_int(s, 4),      sqlite3_column_double(s, 5),
            sqlite3_column_double(s, 6),   sqlite3_column_double(s, 7),   sqlite3_column_double(s, 8),
            texte(s, 9)};
}

void BM_Brut(benchmark::State& state)
{
    Base& b = base();
    for (auto _ : state) {
        // Opened and closed in every iteration, so each one pays for the opening and starts
        // without the page cache of the connection before.
        sqlite3* db = nullptr;
        sqlite3_open_v2(b.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::vector<Semestriel> semestres;
        std::vector<Inscription> ues, ecs;
        lire(db,
             "SELECT s.IMRSEM_KEY, i.ETUD_NUMERO, s.IDIPL_NUMERO, s.IMRSEM_DISPENSE, s.IMRSEM_ETAT, i.ADR_NOM, i.ADR_PRENOM, s.IMRSEM_OBTENTION, "
             "s.IMRSEM_SESSION1, s.IMRSEM_POINTS FROM VREL_INSCRIPTION_SEMESTRE s JOIN VREL_INSCRIPTION_ETUDIANT i ON i.IDIPL_NUMERO = s.IDIPL_NUMERO "
             "WHERE s.FANN_KEY = ?1",
             semestres, [](sqlite3_stmt* s) {
                 return Semestriel{sqlite3_column_int(s, 0), sqlite3_column_int(s, 1), sqlite3_column_int(s, 2), sqlite3_column_int(s, 3),
                                   sqlite3_column_int(s, 4), texte(s, 5), texte(s, 6), texte(s, 7), sqlite3_column_double(s, 8),
                                   sqlite3_column_double(s, 9)};
             }, Annee);
        lire(db,
             "SELECT r.IMRUE_KEY, i.ETUD_NUMERO, r.MRUE_KEY, r.IMRUE_DISPENSE, r.IMRUE_ETAT, r.IMRUE_SESSION1, r.IMRUE_POINTS, r.IMRUE_NOTE_BASE, "
             "r.IMRUE_COEFFICIENT, r.IMRUE_OBTENTION FROM VREL_INSCRIPTION_UE r JOIN VREL_INSCRIPTION_ETUDIANT i ON i.IDIPL_NUMERO = r.IDIPL_NUMERO "
             "WHERE r.FANN_KEY = ?1",
             ues, inscription, Annee);
        lire(db,
             "SELECT r.IMREC_KEY, i.ETUD_NUMERO, r.MREC_KEY, r.IMREC_DISPENSE, r.IMREC_ETAT, r.IMREC_SESSION1, r.IMREC_POINTS, r.IMREC_NOTE_BASE, "
             "r.IMREC_COEFFICIENT, r.IMREC_OBTENTION FROM VREL_INSCRIPTION_EC r JOIN VREL_INSCRIPTION_ETUDIANT i ON i.IDIPL_NUMERO = r.IDIPL_NUMERO "
             "WHERE r.FANN_KEY = ?1",
             ecs, inscription, Annee);
        sqlite3_close(db);
        // Expects 2,000 semesters and 20,000 units. A filter or a join that lost rows would make
        // the raw read look faster than it is, so the run fails instead.
        if (semestres.size() != size_t(Etudiants) || ues.size() != size_t(Etudiants * Unites))
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(ecs.data());
    }
}
BENCHMARK(BM_Brut)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same three queries through libpq, each value parsed into the plain arrays.
template <class T, class F>
void lirePg(PGconn* c, const char* sql, std::vector<T>& out, F ligne)
{
    // libpq takes the parameter as text, and the string must live until the call returns. No type
    // is given, so the server infers it from the comparison with FANN_KEY.
    const std::string annee = std::to_string(Annee);
    const char* valeurs[] = {annee.c_str()};
    // The final 0 asks for results as text, which is why the readers below parse them. The whole
    // result is in memory when the call returns. A failed query has zero rows and leaves the
    // vector empty.
    PGresult* r = PQexecParams(c, sql, 1, nullptr, valeurs, nullptr, nullptr, 0);
    const int n = PQntuples(r);
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        out.push_back(ligne(r, i));
    // Frees the result and every value pointer taken from it; the rows kept in the vector own
    // copies of their strings.
    PQclear(r);
}
// PQgetvalue returns an empty string for NULL, which atoi and strtod turn into 0, the same value
// that the SQLite reader gets.
int entier(PGresult* r, int i, int j) { return std::atoi(PQgetvalue(r, i, j)); }
double reel(PGresult* r, int i, int j) { return std::strtod(PQgetvalue(r, i, j), nullptr); }
std::string chaine(PGresult* r, int i, int j) { return PQgetvalue(r, i, j); }
Inscription inscriptionPg(PGresult* r, int i)
{
    return {entier(r, i, 0), entier(r, i, 1), entier(r, i, 2), entier(r, i, 3), entier(r, i, 4), reel(r, i, 5), reel(r, i, 6), reel(r, i, 7), reel(r, i, 8),
            chaine(r, i, 9)};
}

void BM_BrutPostgres(benchmark::State& state)
{
    BasePg* b = basePg();
    if (!b) {
        state.SkipWithError("no PostgreSQL server configured");
        for (auto _ : state) {
        }
        return;
    }
    // One connection, as the grid's: the login's authentication is not what is measured.
    PGconn* c = PQconnectdb(b->conninfo.c_str());
    for (auto _ : state) {
        std::vector<Semestriel> semestres;
        std::vector<Inscription> ues, ecs;
        // The schema is written out, so the query does not depend on the search path of the login.
        // It runs as the same login as the grid, so the row policies weigh on both sides of the
        // ratio.
        lirePg(c,
               "SELECT s.IMRSEM_KEY, i.ETUD_NUMERO, s.IDIPL_NUMERO, s.IMRSEM_DISPENSE, s.IMRSEM_ETAT, i.ADR_NOM, i.ADR_PRENOM, s.IMRSEM_OBTENTION, "
               "s.IMRSEM_SESSION1, s.IMRSEM_POINTS FROM vrelarite.VREL_INSCRIPTION_SEMESTRE s JOIN vrelarite.VREL_INSCRIPTION_ETUDIANT i "
               "ON i.IDIPL_NUMERO = s.IDIPL_NUMERO WHERE s.FANN_KEY = $1",
               semestres, [](PGresult* r, int i) {
                   return Semestriel{entier(r, i, 0), entier(r, i, 1), entier(r, i, 2), entier(r, i, 3), entier(r, i, 4),
                                     chaine(r, i, 5), chaine(r, i, 6), chaine(r, i, 7), reel(r, i, 8), reel(r, i, 9)};
               });
        lirePg(c,
               "SELECT r.IMRUE_KEY, i.ETUD_NUMERO, r.MRUE_KEY, r.IMRUE_DISPENSE, r.IMRUE_ETAT, r.IMRUE_SESSION1, r.IMRUE_POINTS, r.IMRUE_NOTE_BASE, "
               "r.IMRUE_COEFFICIENT, r.IMRUE_OBTENTION FROM vrelarite.VREL_INSCRIPTION_UE r JOIN vrelarite.VREL_INSCRIPTION_ETUDIANT i "
               "ON i.IDIPL_NUMERO = r.IDIPL_NUMERO WHERE r.FANN_KEY = $1",
               ues, inscriptionPg);
        lirePg(c,
               "SELECT r.IMREC_KEY, i.ETUD_NUMERO, r.MREC_KEY, r.IMREC_DISPENSE, r.IMREC_ETAT, r.IMREC_SESSION1, r.IMREC_POINTS, r.IMREC_NOTE_BASE, "
               "r.IMREC_COEFFICIENT, r.IMREC_OBTENTION FROM vrelarite.VREL_INSCRIPTION_EC r JOIN vrelarite.VREL_INSCRIPTION_ETUDIANT i "
               "ON i.IDIPL_NUMERO = r.IDIPL_NUMERO WHERE r.FANN_KEY = $1",
               ecs, inscriptionPg);
        if (semestres.size() != size_t(Etudiants) || ues.size() != size_t(Etudiants * Unites))
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(ecs.data());
    }
    PQfinish(c);
}
BENCHMARK(BM_BrutPostgres)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    // A value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Both databases are built here on purpose: left to the first benchmark, their construction
    // would be counted in its time.
    base();
    basePg();
    Rapporteur rapporteur;
    benchmark::RunSpecifiedBenchmarks(&rapporteur);
    benchmark::Shutdown();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so 524,288 prints as 512.0 MiB. It is the peak of the whole
    // process, with the building of the databases included.
    std::printf("peak memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
    if (basePg()) {
        std::printf("PostgreSQL, grid opened by a login under row-level security against libpq, ");
        rapporteur.ratio("BM_GrillePostgres", "BM_BrutPostgres");
    }
    // The exit status comes from the SQLite pair alone; the result of the PostgreSQL ratio above
    // is not used.
    return rapporteur.ratio("BM_Grille", "BM_Brut");
}
