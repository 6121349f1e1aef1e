// The embedded file as a crash or a second user meets it: a transaction over both namespaces is
// all or nothing whatever instant the process dies, an older WAL file keeps its rows, and a busy
// file makes a write wait and then say so.
#include "TestBackends.h"
#include "TestModel.h"
#include "database/Database.h"
#include "database/Procedures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>

namespace {

// A VFS over the default one that kills the process at the n-th write, sync, truncation or
// deletion once armed: every instant of a commit's file traffic can be a crash.
namespace crash {

sqlite3_vfs* real = nullptr;
sqlite3_vfs shim;
sqlite3_io_methods methods;
std::atomic<bool> armed{false};
int count = 0;
int killAt = 0;
constexpr int killedCode = 77;

struct File {
    sqlite3_file base;
    sqlite3_file* inner;
};

sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

void step()
{
    if (armed && ++count == killAt)
        _exit(killedCode);
}

int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    file->inner->pMethods = nullptr;
    const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    file->base.pMethods = file->inner->pMethods ? &methods : nullptr;
    return rc;
}

void install(int n)
{
    killAt = n;
    real = sqlite3_vfs_find(nullptr);
    shim = *real;
    shim.zName = "crash";
    shim.szOsFile = int(sizeof(File)) + real->szOsFile;
    shim.xOpen = open;
    shim.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) {
        step();
        return real->xDelete(real, name, syncDir);
    };
    methods = {};
    methods.iVersion = 3;
    methods.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
    methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return inner(f)->pMethods->xRead(inner(f), b, n, o); };
    methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        step();
        return inner(f)->pMethods->xWrite(inner(f), b, n, o);
    };
    methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        step();
        return inner(f)->pMethods->xTruncate(inner(f), size);
    };
    methods.xSync = [](sqlite3_file* f, int flags) {
        step();
        return inner(f)->pMethods->xSync(inner(f), flags);
    };
    methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); };
    methods.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
    methods.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
    methods.xCheckReservedLock = [](sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); };
    methods.xFileControl = [](sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); };
    methods.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
    methods.xDeviceCharacteristics = [](sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); };
    methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
        return inner(f)->pMethods->xShmMap(inner(f), region, size, extend, p);
    };
    methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) { return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags); };
    methods.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
    methods.xShmUnmap = [](sqlite3_file* f, int deleteFlag) { return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag); };
    methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return inner(f)->pMethods->xFetch(inner(f), o, n, p); };
    methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return inner(f)->pMethods->xUnfetch(inner(f), o, p); };
    sqlite3_vfs_register(&shim, 1);
}

} // namespace crash

database::ConnectionSettings fichier(const QTemporaryDir& dir)
{
    database::ConnectionSettings s;
    s.path = dir.filePath("orvanel.db");
    return s;
}

int compte(database::Database& db, const QString& entity)
{
    return db.rows("SELECT COUNT(*) FROM " + db.tableFor(entity)).value(0).value(0).toInt();
}

// Child: one transaction writing a row of each namespace, killed at the n-th file operation of
// its commit. Touches no event loop; answers by its exit code only.
[[noreturn]] void ecrireEtMourir(const database::ConnectionSettings& s, int n)
{
    try {
        crash::install(n);
        database::Database db(s, testing_support::testModel());
        db.beginTransaction();
        db.insertRow("Personne", {{"persId", 1}, {"persNom", "Martin"}});
        db.insertRow("Annee", {{"annKey", 2026}, {"annDebut", 2026}});
        crash::armed = true;
        db.commitTransaction();
        crash::armed = false;
    } catch (...) {
        _exit(1);
    }
    _exit(0);
}

// Killed at any instant of the commit, a transaction over the main and the attached file leaves
// both rows or neither, never a row of one file without its partner.
TEST(FichierEmbarque, UnArretBrutalPendantLeCommitLaisseLesDeuxFichiersDAccord)
{
    int tuesAvant = 0, tuesApres = 0; // killed before the commit point, or after it
    bool fini = false;
    for (int n = 1; n < 400 && !fini; ++n) {
        QTemporaryDir dir;
        const auto s = fichier(dir);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            ecrireEtMourir(s, n);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "kill point " << n;
        const int code = WEXITSTATUS(status);
        ASSERT_TRUE(code == crash::killedCode || code == 0) << "kill point " << n << ", exit " << code;
        fini = code == 0;

        database::Database db(s, testing_support::testModel());
        const int personnes = compte(db, "Personne");
        const int annees = compte(db, "Annee");
        EXPECT_EQ(personnes, annees) << "kill point " << n << ": one file committed without the other";
        if (fini)
            EXPECT_EQ(personnes, 1);
        else
            ++(personnes ? tuesApres : tuesAvant);
    }
    EXPECT_TRUE(fini);
    EXPECT_GE(tuesAvant, 4) << "the commit was killed at too few points";
    EXPECT_GE(tuesApres, 1) << "no kill point after the commit point";

}

// A file left in WAL by an older version, its last rows still in the -wal files of a program
// that died, opens with every row and goes over to the rollback journal.
TEST(FichierEmbarque, UnFichierEnWalGardeSesLignesEtPasseAuJournal)
{
    QTemporaryDir dir;
    const auto s = fichier(dir);
    database::Database(s, testing_support::testModel());
    const QString palst = dir.filePath("orvanel-palst.db");
    ASSERT_TRUE(QFile::exists(palst));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3* h = nullptr;
        if (sqlite3_open(s.path.toUtf8().constData(), &h) != SQLITE_OK)
            _exit(1);
        const QByteArray sql = "ATTACH DATABASE '" + palst.toUtf8() + "' AS palst;"
                               "PRAGMA main.journal_mode = WAL; PRAGMA palst.journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                               "BEGIN; INSERT INTO palst.TEST_PERSONNE (PERS_ID, PERS_NOM) VALUES (7, 'Martin');"
                               "INSERT INTO main.TEST_ANNEE (ANN_KEY, ANN_DEBUT) VALUES (2026, 2026); COMMIT;";
        _exit(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 2); // no close, no checkpoint
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(s.path + "-wal"));
    ASSERT_GT(QFile(palst + "-wal").size(), 0);

    database::Database db(s, testing_support::testModel());
    EXPECT_EQ(compte(db, "Personne"), 1);
    EXPECT_EQ(compte(db, "Annee"), 1);
    for (const char* schema : {"main", "palst"}) {
        EXPECT_EQ(db.rows(QStringLiteral("PRAGMA %1.journal_mode").arg(schema)).value(0).value(0).toString(), "delete") << schema;
        EXPECT_EQ(db.rows(QStringLiteral("PRAGMA %1.synchronous").arg(schema)).value(0).value(0).toInt(), 2) << schema;
    }
    EXPECT_FALSE(QFile::exists(s.path + "-wal"));
    EXPECT_FALSE(QFile::exists(palst + "-wal"));
}

// A write on a file another connection keeps busy waits the busy timeout, then is refused with
// the plain refusal, wherever it meets the busy file: at the start of the transaction, at a
// statement, at the commit. Once the other connection is done, the same write goes through.
// Opened through a symbolic link, the file attaches the palst file beside itself, not a new one
// beside the link: both names see the same people.
TEST(FichierEmbarque, UnLienSymboliqueOuvreLesMemesFichiers)
{
    QTemporaryDir dir, ailleurs;
    const auto s = fichier(dir);
    {
        database::Database premier(s, testing_support::testModel());
        premier.exec("INSERT INTO palst.TEST_PERSONNE (PERS_ID, PERS_NOM) VALUES (7, 'Martin')");
    }
    const QString lien = ailleurs.filePath("lien.db");
    ASSERT_TRUE(QFile::link(s.path, lien));
    auto parLien = s;
    parLien.path = lien;
    database::Database second(parLien, testing_support::testModel());
    EXPECT_EQ(second.rows("SELECT PERS_NOM FROM palst.TEST_PERSONNE WHERE PERS_ID = 7").value(0).value(0).toString(), "Martin");
    EXPECT_FALSE(QFile::exists(ailleurs.filePath("lien-palst.db")));
}

// Another name of the same file (a hard link) in its folder opens the palst file made beside the
// first name, whichever sorts first, and makes none of its own; a name in another folder, whose
// palst file is out of sight, is refused rather than opened on a new, empty one.
TEST(FichierEmbarque, UnLienPhysiqueOuvreLesMemesFichiersOuEstRefuse)
{
    QTemporaryDir dir, ailleurs;
    const auto s = fichier(dir);
    {
        database::Database premier(s, testing_support::testModel());
        premier.exec("INSERT INTO palst.TEST_PERSONNE (PERS_ID, PERS_NOM) VALUES (7, 'Martin')");
    }
    const QString lien = dir.filePath("autre.db");
    ASSERT_EQ(::link(QFile::encodeName(s.path).constData(), QFile::encodeName(lien).constData()), 0);
    auto parLien = s;
    parLien.path = lien;
    {
        database::Database second(parLien, testing_support::testModel());
        EXPECT_EQ(second.rows("SELECT PERS_NOM FROM palst.TEST_PERSONNE WHERE PERS_ID = 7").value(0).value(0).toString(), "Martin");
        second.exec("INSERT INTO palst.TEST_PERSONNE (PERS_ID, PERS_NOM) VALUES (8, 'Durand')");
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("autre-palst.db")));
    {
        database::Database parSonNom(s, testing_support::testModel());
        EXPECT_EQ(compte(parSonNom, "Personne"), 2);
    }

    const QString loin = ailleurs.filePath("loin.db");
    ASSERT_EQ(::link(QFile::encodeName(s.path).constData(), QFile::encodeName(loin).constData()), 0);
    auto parLoin = s;
    parLoin.path = loin;
    try {
        database::Database refuse(parLoin, testing_support::testModel());
        ADD_FAILURE() << "opened on a new palst file";
    } catch (const database::DatabaseError& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8("ORA-12541: la base de données %1 a un autre nom dans un autre dossier (lien physique), "
                                              "à côté de ses fichiers annexes : ouvrez-la sous ce nom")
                                .arg(loin));
    }
    EXPECT_FALSE(QFile::exists(ailleurs.filePath("loin-palst.db")));
}

TEST(FichierEmbarque, UnFichierOccupeFaitAttendrePuisRefuse)
{
    QTemporaryDir dir;
    auto s = fichier(dir);
    s.busyTimeoutMs = 300;
    database::Database premier(s, testing_support::testModel());
    testing_support::loadFixture(premier);
    database::Database second(s, testing_support::testModel());
    database::ProcedureRunner procedures(second, testing_support::testProcedures());
    const QVariantMap specialite{{"dipcode", "L1"}, {"spelibelle", "Physique"}};

    // A transaction holds the file for writing from its start, before its first statement: a
    // procedure that reads before it writes cannot find its reads outdated by another writer.
    second.beginTransaction();
    EXPECT_THROW(premier.exec("UPDATE TEST_DIPLOME SET DIP_LIBELLE = 'Licence 1' WHERE DIP_CODE = 'L1'"), database::DatabaseError);
    second.rollbackTransaction();
    EXPECT_NO_THROW(premier.exec("UPDATE TEST_DIPLOME SET DIP_LIBELLE = 'Licence 1' WHERE DIP_CODE = 'L1'"));

    const struct {
        const char* lieu;
        QStringList blocage; // what the first connection holds
        std::function<QString()> ecrire; // the second's write: its error text, empty on success
    } cas[] = {
        {"BEGIN IMMEDIATE",
         {"BEGIN IMMEDIATE", "UPDATE TEST_DIPLOME SET DIP_LIBELLE = 'Licence 2' WHERE DIP_CODE = 'M1'"},
         [&] { return procedures.call("pInsSpecialite", specialite).error; }},
        {"statement",
         {"BEGIN EXCLUSIVE"},
         [&] {
             try {
                 second.exec("UPDATE TEST_DIPLOME SET DIP_LIBELLE = 'Licence 3' WHERE DIP_CODE = 'L1'");
                 return QString();
             } catch (const database::DatabaseError& e) {
                 return e.text();
             }
         }},
        {"COMMIT",
         {"BEGIN", "SELECT COUNT(*) FROM TEST_DIPLOME"}, // a reader holding its snapshot
         [&] {
             try {
                 second.beginTransaction();
                 second.insertRow("Specialite", {{"dipCode", "L1"}, {"speLibelle", "Chimie"}});
                 second.commitTransaction();
                 return QString();
             } catch (const database::DatabaseError& e) {
                 EXPECT_FALSE(second.inTransaction());
                 return e.text();
             }
         }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.lieu);
        const int avant = compte(second, "Specialite");
        for (const QString& sql : c.blocage)
            premier.rows(sql);
        QElapsedTimer t;
        t.start();
        const QString erreur = c.ecrire();
        const qint64 attente = t.elapsed();
        EXPECT_GE(attente, 280);
        // The sentence alone: the engine's words ("database is locked") are for the log.
        EXPECT_EQ(erreur, QString::fromUtf8("ORA-00054: la base est occupée : un autre utilisateur modifie ces données en ce moment, "
                                            "réessayez dans un instant"));
        premier.rows("ROLLBACK");
        EXPECT_EQ(compte(second, "Specialite"), avant);
        EXPECT_EQ(c.ecrire(), QString());
        EXPECT_FALSE(second.inTransaction());
    }
    EXPECT_EQ(compte(second, "Specialite"), 5 + 1 + 1);
}

} // namespace
