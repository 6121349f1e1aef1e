// Fifty staff at once on a shared PostgreSQL database. The database is made with the
// administration commands (--init-database, --grant, --set-password, --import-students), a
// faculty is filled (five diplomas of one track each, a semester of six units of four elements,
// 3,000 students, a written examination seating them), and fifty clients, each a process with a
// login and a connection of its own, save jury rows (pLmdInsBpv), click registration cells
// (pLmdInsIec), save seats' marks from the marks sheet (pLmdUpdIexamenSaisie), a student's
// element and seat from the minutes' student detail (pLmdInsBiecDetail) and a unit's
// placement from the semesters tab (pLmdUpdMrepartitionUe), each sending the versions of what its
// window holds, for a bounded time (each connection having served one save of each kind before,
// rolled back: the first plans of a session are the start's, measured below), and
// the same fifty as the database's owner, whom row-level security lets through (logins, owner,
// owner, logins). Then the starts:
// one program start alone, and what each login's start sends to the server sent again by fifty
// at once (the windows' own work would otherwise crowd one machine's processors), and the fifty
// connections alone, the floor under those starts. A started program stays connected, so each
// replay keeps its session until all fifty have answered. Two logins of a diploma save each jury
// row, each sending the row's version as its grid holds it. It prints p50 and p95 of each kind
// and role, the updates lost (a save accepted on a version another accepted save had already
// used; a cell not as its client last left it), the saves refused naming the student, the
// starts' times, and
// last "ratio: X.XX": the logins' p95 over the owner's p95 for registration cells.
// Needs ORVANEL_TEST_PG=1 and PGHOST, PGPORT, PGUSER (able to make databases and roles), PGPASSWORD.
// Children, each given its plan on standard input: --client (one client of a phase), --start (the
// program's start, recording what it sends to the server) and --replay (that sent again).
#include "KVAApplicationOC.h"
#include "Modules.h"
#include "Superviseur.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/AccorderDroits.h"
#include "database/core/FirstStart.h"
#include "database/core/ImportEtudiants.h"
#include "database/core/InitDatabase.h"
#include "database/core/Schema.h"
#include "database/core/SetPassword.h"
#include "ui/Alert.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <dlfcn.h>
#include <libpq-fe.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

// What a program's start sends to the server, recorded under libpq: the program's own calls
// (through Qt's driver and the database layer) reach these definitions first, which pass them on.
namespace {
QJsonArray* enregistrement = nullptr;
bool dansExec = false; // libpq's PQexec sends through PQsendQuery: one call, recorded once
template <class F>
F reel(const char* nom)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nom));
}
} // namespace

extern "C" {
PGconn* PQconnectdb(const char* conninfo)
{
    if (enregistrement)
        enregistrement->append(QJsonObject{{"f", "connect"}, {"s", QString::fromUtf8(conninfo)}});
    static const auto f = reel<PGconn* (*)(const char*)>("PQconnectdb");
    return f(conninfo);
}
PGresult* PQexec(PGconn* conn, const char* sql)
{
    if (enregistrement)
        enregistrement->append(QJsonObject{{"f", "exec"}, {"s", QString::fromUtf8(sql)}});
    static const auto f = reel<PGresult* (*)(PGconn*, const char*)>("PQexec");
    dansExec = true;
    PGresult* r = f(conn, sql);
    dansExec = false;
    return r;
}
int PQsendQuery(PGconn* conn, const char* sql)
{
    if (enregistrement && !dansExec)
        enregistrement->append(QJsonObject{{"f", "send"}, {"s", QString::fromUtf8(sql)}});
    static const auto f = reel<int (*)(PGconn*, const char*)>("PQsendQuery");
    return f(conn, sql);
}
PGresult* PQexecParams(PGconn* conn, const char* sql, int n, const Oid* types, const char* const* valeurs, const int* longueurs, const int* formats,
                       int format)
{
    if (enregistrement) {
        QJsonArray v, t;
        for (int i = 0; i < n; ++i) {
            v.append(valeurs[i] ? QJsonValue(QString::fromUtf8(valeurs[i])) : QJsonValue());
            t.append(types ? qint64(types[i]) : 0);
        }
        enregistrement->append(QJsonObject{{"f", "params"}, {"s", QString::fromUtf8(sql)}, {"v", v}, {"t", t}, {"r", format}});
    }
    static const auto f = reel<PGresult* (*)(PGconn*, const char*, int, const Oid*, const char* const*, const int*, const int*, int)>("PQexecParams");
    return f(conn, sql, n, types, valeurs, longueurs, formats, format);
}
}

namespace {

constexpr int Clients = 50;
constexpr int Diplomes = 5;
constexpr int EtudiantsParDiplome = 600;
constexpr int UnitesJury = 5;    // the units whose marks the jury row saves
constexpr int ElementsParUnite = 4;
constexpr int DureePhaseMs = 10000;
const QString MotDePasse = QStringLiteral("banc-de-charge");

QTextStream& sortie()
{
    static QTextStream out(stdout);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The database

struct Cles {
    int annee = 0;
    // Per diploma: its code, track-semester, jury units and elements, the elements to choose.
    struct Diplome {
        QString code;
        qlonglong mrsem = 0;
        QList<qlonglong> mrueJury, mrecJury, mrecChoix;
        qlonglong mrueChoix = 0;
    };
    QList<Diplome> diplomes;
};

// An array of keys as PostgreSQL reads it, bound as a value.
QString liste(const QList<qlonglong>& v)
{
    QStringList t;
    for (qlonglong x : v)
        t << QString::number(x);
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

QVariant inserer(database::Database& db, const char* entite, const QVariantMap& valeurs) { return db.insertRow(QLatin1String(entite), valeurs); }

// The curriculum of five diplomas, first level: one track, semester 1 with five units of four
// elements for the jury and a sixth of four elements to choose, each element with a lecture and
// a written examination.
Cles remplirMaquettes(database::Database& db)
{
    Cles k;
    k.annee = db.rows(QStringLiteral("SELECT FANN_KEY FROM vrelarite.VREL_FORMATION_ANNEE WHERE FANN_COURANTE = 'O'")).value(0).value(0).toInt();
    db.beginTransaction();
    inserer(db, "VrelExamenElement", {{"eeltCode", "ECRIT"}, {"eeltLibelle", "Ecrit"}, {"eeltValidite", "O"}});
    for (int d = 0; d < Diplomes; ++d) {
        Cles::Diplome dip;
        dip.code = QStringLiteral("CHG%1").arg(d + 1);
        inserer(db, "VrelFormationDiplome", {{"fdipCode", dip.code}, {"fdipLibelle", QStringLiteral("Licence de charge %1").arg(d + 1)},
                                             {"fdipAbreviation", dip.code}, {"fgraCode", "L"}, {"fdomCode", "STS"}, {"fdipType", "H"}});
        const QVariant spe = inserer(db, "VrelFormationSpecialisation", {{"fdipCode", dip.code}, {"fspnLibelle", "Generale"}, {"fspnAbreviation", dip.code}});
        inserer(db, "VrelFormationHabilitation", {{"fspnKey", spe}, {"fannKey", k.annee}, {"fhabNiveau", 1}, {"fhabOuvert", "O"}});
        const QVariant par = inserer(db, "VrelMaquetteParcours", {{"fspnKey", spe}, {"mparCode", "GEN"}, {"mparLibelle", "General"}, {"mparValidite", "O"}});
        const QVariant sem = inserer(db, "VrelMaquetteSemestre", {{"msemOrdre", 1}, {"msemLibelle", "Semestre 1"}, {"msemNoteBase", 20}, {"msemPoints", 30},
                                                                  {"msemNoteObtention", 10}});
        dip.mrsem = inserer(db, "VrelMaquetteRepartitionSem", {{"mparKey", par}, {"msemKey", sem}, {"fannKey", k.annee}}).toLongLong();
        for (int u = 0; u <= UnitesJury; ++u) {
            const QString code = QStringLiteral("%1-UE%2").arg(dip.code).arg(u + 1);
            const QVariant ue = inserer(db, "VrelMaquetteUe", {{"fannKey", k.annee}, {"mueCode", code}, {"mueLibelle", code}, {"muePoints", 5}});
            const qlonglong mrue = inserer(db, "VrelMaquetteRepartitionUe", {{"msemKey", sem}, {"mueKey", ue}, {"fannKey", k.annee}, {"mrueOrdre", u + 1},
                                                                             {"mrueCoefficient", 1}, {"mrueNoteBase", 20}, {"mrueNoteObtention", 10},
                                                                             {"mrueComptabilisable", 1}})
                                       .toLongLong();
            (u < UnitesJury ? dip.mrueJury.append(mrue) : void(dip.mrueChoix = mrue));
            for (int e = 0; e < ElementsParUnite; ++e) {
                const QString ce = QStringLiteral("%1-EC%2").arg(code).arg(e + 1);
                const QVariant ec = inserer(db, "VrelMaquetteEc", {{"fannKey", k.annee}, {"mecCode", ce}, {"mecLibelle", ce}, {"mecPoints", 1}, {"mecBase", 20}});
                const qlonglong mrec = inserer(db, "VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", k.annee}, {"mrecOrdre", e + 1},
                                                                                 {"mrecCoefficient", 1}, {"mrecNoteBase", 20}, {"mrecNoteObtention", 10},
                                                                                 {"mrecComptabilisable", 1}})
                                           .toLongLong();
                (u < UnitesJury ? dip.mrecJury : dip.mrecChoix).append(mrec);
                const QVariant ap = inserer(db, "VrelMaquetteAp", {{"fannKey", k.annee}, {"mhcoCode", "CM"}, {"mhmoCode", "PRES"}, {"mapValeur", 12}});
                inserer(db, "VrelMaquetteRepartitionAp", {{"mecKey", ec}, {"mapKey", ap}, {"fannKey", k.annee}});
                inserer(db, "VrelExamenRepartitionElt", {{"mecKey", ec}, {"fannKey", k.annee}, {"eeltCode", "ECRIT"}});
            }
        }
        k.diplomes << dip;
    }
    db.commitTransaction();
    return k;
}

// The students' pedagogical registrations, as the registration windows would have made them: the
// track's semester, the jury's units and elements, their lectures and examinations.
void inscrireAuxMaquettes(database::Database& db, const Cles& k)
{
    db.beginTransaction();
    db.exec(QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_SEMESTRE (IDIPL_NUMERO, MRSEM_KEY, FANN_KEY, IMRSEM_ETAT, IMRSEM_DISPENSE) "
                           "SELECT i.IDIPL_NUMERO, rs.MRSEM_KEY, i.FANN_KEY, 0, 0 FROM vrelarite.VREL_INSCRIPTION_ETUDIANT i "
                           "JOIN vrelarite.VREL_MAQUETTE_PARCOURS p ON p.FSPN_KEY = i.FSPN_KEY "
                           "JOIN vrelarite.VREL_MAQUETTE_REPARTITION_SEM rs ON rs.MPAR_KEY = p.MPAR_KEY AND rs.FANN_KEY = i.FANN_KEY WHERE i.FANN_KEY = ?"),
            {k.annee});
    QList<qlonglong> ues, ecs;
    for (const auto& d : k.diplomes) {
        ues << d.mrueJury;
        ecs << d.mrecJury;
    }
    db.exec(QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_UE (IDIPL_NUMERO, MRUE_KEY, FANN_KEY, IMRUE_SEMESTRE, IMRUE_POINTS, IMRUE_ETAT, IMRUE_DISPENSE) "
                           "SELECT s.IDIPL_NUMERO, ru.MRUE_KEY, s.FANN_KEY, 1, 5, 0, 0 FROM vrelarite.VREL_INSCRIPTION_SEMESTRE s "
                           "JOIN vrelarite.VREL_MAQUETTE_REPARTITION_SEM rs ON rs.MRSEM_KEY = s.MRSEM_KEY "
                           "JOIN vrelarite.VREL_MAQUETTE_REPARTITION_UE ru ON ru.MSEM_KEY = rs.MSEM_KEY WHERE ru.MRUE_KEY = ANY(?::bigint[])"),
            {liste(ues)});
    db.exec(QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_EC (IDIPL_NUMERO, MREC_KEY, FANN_KEY, MRUE_KEY, IMREC_SEMESTRE, IMREC_POINTS, IMREC_ETAT, IMREC_DISPENSE) "
                           "SELECT iu.IDIPL_NUMERO, re.MREC_KEY, iu.FANN_KEY, iu.MRUE_KEY, 1, 1, 0, 0 FROM vrelarite.VREL_INSCRIPTION_UE iu "
                           "JOIN vrelarite.VREL_MAQUETTE_REPARTITION_UE ru ON ru.MRUE_KEY = iu.MRUE_KEY "
                           "JOIN vrelarite.VREL_MAQUETTE_REPARTITION_EC re ON re.MUE_KEY = ru.MUE_KEY WHERE re.MREC_KEY = ANY(?::bigint[])"),
            {liste(ecs)});
    db.exec(QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_AP (IDIPL_NUMERO, MRAP_KEY, FANN_KEY, IMRAP_SEMESTRE, IMRAP_DISPENSE) "
                           "SELECT ie.IDIPL_NUMERO, ra.MRAP_KEY, ie.FANN_KEY, 1, 0 FROM vrelarite.VREL_INSCRIPTION_EC ie "
                           "JOIN vrelarite.VREL_MAQUETTE_REPARTITION_EC re ON re.MREC_KEY = ie.MREC_KEY "
                           "JOIN vrelarite.VREL_MAQUETTE_REPARTITION_AP ra ON ra.MEC_KEY = re.MEC_KEY"));
    db.exec(QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_ELT (IDIPL_NUMERO, MEC_KEY, EELT_CODE, FANN_KEY, IEREL_SEMESTRE, IEREL_DISPENSE) "
                           "SELECT ie.IDIPL_NUMERO, re.MEC_KEY, x.EELT_CODE, ie.FANN_KEY, 1, 0 FROM vrelarite.VREL_INSCRIPTION_EC ie "
                           "JOIN vrelarite.VREL_MAQUETTE_REPARTITION_EC re ON re.MREC_KEY = ie.MREC_KEY "
                           "JOIN vrelarite.VREL_EXAMEN_REPARTITION_ELT x ON x.MEC_KEY = re.MEC_KEY AND x.FANN_KEY = ie.FANN_KEY"));
    // The written examination of each diploma's first jury element, a seat for each of its students.
    for (const auto& d : k.diplomes) {
        const QVariant mec = db.rows(QStringLiteral("SELECT MEC_KEY FROM vrelarite.VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = ?"), {d.mrecJury.first()}).value(0).value(0);
        const QVariant eent = db.insertRow(QStringLiteral("VrelExamenEntete"), {{"mecKey", mec}, {"fannKey", k.annee}, {"eeltCode", "ECRIT"}, {"eentSemestre", 1},
                                                                              {"eentSession", 1}, {"eentLibelle", "Ecrit"}, {"eentNoteBase", 20},
                                                                              {"eentCoefficient", 1}, {"eentTraite", 0}, {"eentValidite", "O"}});
        db.exec(QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_EXAMEN (EENT_KEY, IDIPL_NUMERO, ETUD_NUMERO, IEENT_NOM, IEENT_VALIDITE) "
                               "SELECT ?, i.IDIPL_NUMERO, i.ETUD_NUMERO, i.ADR_NOM, 'O' FROM vrelarite.VREL_INSCRIPTION_EC ie "
                               "JOIN vrelarite.VREL_INSCRIPTION_ETUDIANT i ON i.IDIPL_NUMERO = ie.IDIPL_NUMERO WHERE ie.MREC_KEY = ?"),
                {eent, d.mrecJury.first()});
    }
    db.commitTransaction();
}

QString nomDuLogin(const QString& jeton, int i) { return QStringLiteral("chg%1-%2").arg(jeton).arg(i + 1, 2, 10, QLatin1Char('0')); }

void exiger(bool ok, const QString& quoi, const QString& detail)
{
    if (ok)
        return;
    std::fprintf(stderr, "bench_load: %s failed: %s\n", qPrintable(quoi), qPrintable(detail));
    std::exit(1);
}

// ---------------------------------------------------------------------------------------------
// A client: its plan comes as one JSON line on standard input; it connects, says "pret", waits
// for "go", works until the phase ends and answers its times and what it last wrote.

double maintenantMs() { return double(QDateTime::currentMSecsSinceEpoch()); }

QString ligneStdin()
{
    std::string s;
    std::getline(std::cin, s);
    return QString::fromStdString(s);
}

int client()
{
    const QJsonObject plan = QJsonDocument::fromJson(ligneStdin().toUtf8()).object();
    database::ConnectionSettings s;
    s.kind = database::ConnectionSettings::Kind::PostgreSQL;
    s.host = plan[QStringLiteral("hote")].toString();
    s.port = plan[QStringLiteral("port")].toInt();
    s.databaseName = plan[QStringLiteral("base")].toString();
    s.user = plan[QStringLiteral("login")].toString();
    s.password = plan[QStringLiteral("motDePasse")].toString();
    const int annee = plan[QStringLiteral("annee")].toInt();
    std::unique_ptr<database::Database> db;
    try {
        db = std::make_unique<database::Database>(s, orvanel::standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Expect);
    } catch (const database::DatabaseError& e) {
        std::printf("{\"erreurs\":[\"%s\"]}\n", qPrintable(e.text()));
        return 1;
    }
    database::ProcedureRunner runner(*db, orvanel::standardProcedures());
    const QJsonArray etudiants = plan[QStringLiteral("etudiants")].toArray();
    QJsonArray cellules = plan[QStringLiteral("cellules")].toArray(); // [idipl, mrue, mrec, etat]

    QJsonArray jury, cellule, erreurs;
    // Each accepted save (jury row or cell) with the version of the row it was made on; the saves refused
    // because another client had saved the row since it was loaded.
    QJsonArray enregistrees;
    int nommees = 0;
    // The rows' versions as this client's grid holds them: loaded once, moved on by its own
    // saves, loaded again after a refusal.
    QHash<qlonglong, qlonglong> versions;
    const auto charger = [&](qlonglong idipl, qlonglong mrsem) {
        versions[idipl] = db->rows(QStringLiteral("SELECT COALESCE(IMRSEM_VERSION, 0) FROM vrelarite.VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? "
                                                  "AND MRSEM_KEY = ?"),
                                   {idipl, mrsem})
                               .value(0)
                               .value(0)
                               .toLongLong();
    };
    QHash<qlonglong, qlonglong> semestres;
    for (const auto& v : etudiants) {
        semestres[v.toObject()[QStringLiteral("idipl")].toInteger()] = v.toObject()[QStringLiteral("mrsem")].toInteger();
        charger(v.toObject()[QStringLiteral("idipl")].toInteger(), v.toObject()[QStringLiteral("mrsem")].toInteger());
    }
    // The marks sheet's seats and the semesters tab's unit placement, each with the version the
    // window holds: loaded once, moved on by its own saves, loaded again after a refusal.
    const QJsonArray sieges = plan[QStringLiteral("sieges")].toArray(); // [seat, examination, student row]
    const QJsonObject placement = plan[QStringLiteral("placement")].toObject();
    QHash<qlonglong, qlonglong> versionsSieges;
    const auto chargerSiege = [&](qlonglong siege) {
        versionsSieges[siege] = db->rows(QStringLiteral("SELECT COALESCE(IEENT_VERSION, 0) FROM vrelarite.VREL_INSCRIPTION_EXAMEN WHERE IEENT_KEY = ?"), {siege})
                                    .value(0)
                                    .value(0)
                                    .toLongLong();
    };
    for (const auto& v : sieges)
        chargerSiege(v.toArray()[0].toInteger());
    qlonglong versionPlacement = 0;
    QVariantList constantesPlacement;
    const auto chargerPlacement = [&] {
        const QVariantList r = db->rows(QStringLiteral("SELECT COALESCE(MRUE_VERSION, 0), MRUE_COEFFICIENT, MRUE_NOTE_BASE, MRUE_NOTE_OBTENTION, MRUE_NOTE_ELIMINATION "
                                                       "FROM vrelarite.VREL_MAQUETTE_REPARTITION_UE WHERE MRUE_KEY = ?"),
                                        {placement[QStringLiteral("mrue")].toInteger()})
                                   .value(0);
        versionPlacement = r.value(0).toLongLong();
        constantesPlacement = r.mid(1);
    };
    chargerPlacement();
    // The other kinds of save are set apart from the jury rows and cells by their keys.
    constexpr qlonglong Siege = 1000000000000LL, Placement = 2000000000000LL;
    QJsonArray feuille, formes, detail;

    qlonglong compteur = 0;
    // The marks sheet is typed from a place of its own in the list: two members of staff on one
    // list do not type the same seat at the same moment, and sometimes one after the other.
    int prochainEtudiant = 0, prochaineCellule = 0, prochainSiege = sieges.isEmpty() ? 0 : int(QRandomGenerator::global()->bounded(sieges.size()));
    int prochainDetail = sieges.isEmpty() ? 0 : int(QRandomGenerator::global()->bounded(sieges.size()));
    // One save of the kind its turn gives; `continue` of the timed loop is a return here.
    const auto sauvegarde = [&](int i) {
        QElapsedTimer t;
        if (i % 4 == 3 && !sieges.isEmpty()) {
            // The marks sheet: one seat's mark.
            const QJsonArray x = sieges[prochainSiege++ % sieges.size()].toArray();
            const qlonglong siege = x[0].toInteger(), chargee = versionsSieges.value(siege);
            t.start();
            const auto r = runner.call(QStringLiteral("pLmdUpdIexamenSaisie"),
                                       {{"eentkey", x[1].toInteger()},
                                        {"eentchaine", QStringLiteral("%1$0$%2$$").arg(siege).arg(++compteur % 20)},
                                        {"versionchaine", QStringLiteral("%1$%2$$").arg(siege).arg(chargee)}});
            feuille.append(t.nsecsElapsed() / 1e6);
            if (r.ok) {
                enregistrees.append(QJsonArray{Siege + siege, chargee});
                versionsSieges[siege] = chargee + 1;
            } else if (r.error.startsWith(QLatin1String("ORA-20943"))) {
                ++nommees;
                chargerSiege(siege);
            } else {
                erreurs.append(r.error);
            }
            return;
        }
        if (i % 8 == 5 && !sieges.isEmpty()) {
            // The minutes' student detail: the element's mark and the seat's, the seat with the
            // version the detail loaded, the row with the student's semester version.
            const QJsonArray x = sieges[prochainDetail++ % sieges.size()].toArray();
            const qlonglong siege = x[0].toInteger(), idipl = x[2].toInteger(), mrsem = semestres.value(idipl);
            const qlonglong chargeeSiege = versionsSieges.value(siege), chargee = versions.value(idipl);
            const QString note = QString::number(++compteur % 20);
            t.start();
            const auto r = runner.call(QStringLiteral("pLmdInsBiecDetail"),
                                       {{"mreckey", plan[QStringLiteral("mrecDetail")].toInteger()},
                                        {"imrecsemestre", 1},
                                        {"mrecsession", 1},
                                        {"imrecchaine", QStringLiteral("%1$0$%2$$").arg(idipl).arg(note)},
                                        {"ierelchaine", QStringLiteral("$")},
                                        {"ieentchaine", QStringLiteral("%1$%2$0$%3$%4$$").arg(x[1].toInteger()).arg(idipl).arg(note).arg(chargeeSiege)},
                                        {"imfochaine", QStringLiteral("$")},
                                        {"imrecjury", QString()},
                                        {"fannkey", annee},
                                        {"versionchaine", QStringLiteral("%1$%2$%3$$").arg(idipl).arg(mrsem).arg(chargee)}});
            detail.append(t.nsecsElapsed() / 1e6);
            if (r.ok) {
                enregistrees.append(QJsonArray{idipl, chargee});
                enregistrees.append(QJsonArray{Siege + siege, chargeeSiege});
                versions[idipl] = chargee + 1;
                versionsSieges[siege] = chargeeSiege + 1;
            } else if (r.error.startsWith(QLatin1String("ORA-20942")) || r.error.startsWith(QLatin1String("ORA-20943"))) {
                ++nommees;
                charger(idipl, mrsem);
                chargerSiege(siege);
            } else {
                erreurs.append(r.error);
            }
            return;
        }
        if (i % 50 == 49) {
            // The semesters tab: the unit's order saved, its constants as the tab loaded them.
            const qlonglong mrue = placement[QStringLiteral("mrue")].toInteger(), chargee = versionPlacement;
            t.start();
            const auto r = runner.call(QStringLiteral("pLmdUpdMrepartitionUe"),
                                       {{"mruekey", mrue}, {"mrueversion", chargee}, {"mparkey", placement[QStringLiteral("mpar")].toInteger()},
                                        {"msemordre", 1}, {"muekey", placement[QStringLiteral("mue")].toInteger()},
                                        {"mrueordre", QString::number(1 + compteur++ % 5)}, {"mruecoefficient", constantesPlacement.value(0)},
                                        {"mruebase", constantesPlacement.value(1)}, {"mrueobtention", constantesPlacement.value(2)},
                                        {"mrueelimination", constantesPlacement.value(3)}, {"fannkey", annee},
                                        {"dlogkey", plan[QStringLiteral("dlogkey")].toInteger()}});
            formes.append(t.nsecsElapsed() / 1e6);
            if (r.ok) {
                enregistrees.append(QJsonArray{Placement + mrue, chargee});
                versionPlacement = chargee + 1;
            } else if (r.error.contains(QLatin1String("modifi")) && r.error.contains(QLatin1String("autre utilisateur"))) {
                ++nommees;
                chargerPlacement();
            } else {
                erreurs.append(r.error);
            }
            return;
        }
        if (i % 2 == 0) {
            // A jury row: the semester carries the save's counter as its jury points, each element
            // the counter's mark.
            const QJsonObject e = etudiants[prochainEtudiant++ % etudiants.size()].toObject();
            const qlonglong n = ++compteur;
            const QString idipl = QString::number(e[QStringLiteral("idipl")].toInteger());
            const QString note = QString::number(n % 20);
            const QString sem = QStringLiteral("%1$%2$30$0$0$%3$%4$$0$$").arg(idipl).arg(e[QStringLiteral("mrsem")].toInteger()).arg(note).arg(n);
            QString ues, ecs;
            for (const auto& u : e[QStringLiteral("ues")].toArray())
                ues += QStringLiteral("%1$%2$5$0$0$%3$$$").arg(u.toArray()[0].toInteger()).arg(u.toArray()[1].toInteger()).arg(note);
            for (const auto& c : e[QStringLiteral("ecs")].toArray())
                ecs += QStringLiteral("%1$%2$1$0$%3$$").arg(c.toArray()[0].toInteger()).arg(c.toArray()[1].toInteger()).arg(note);
            const qlonglong cle = idipl.toLongLong(), mrsem = e[QStringLiteral("mrsem")].toInteger();
            const qlonglong chargee = versions.value(cle);
            t.start();
            const auto r = runner.call(QStringLiteral("pLmdInsBpv"), {{"bilsession", 1}, {"isemchaine", sem}, {"iuechaine", ues + '$'},
                                                                      {"iecchaine", ecs + '$'}, {"icochaine", QStringLiteral("%1$S1$%2$$$").arg(idipl, note)},
                                                                      {"fannkey", annee},
                                                                      {"versionchaine", QStringLiteral("%1$%2$%3$$").arg(cle).arg(mrsem).arg(chargee)}});
            jury.append(t.nsecsElapsed() / 1e6);
            if (r.ok) {
                enregistrees.append(QJsonArray{cle, chargee});
                versions[cle] = chargee + 1;
            } else if (r.error.startsWith(QLatin1String("ORA-20942"))) {
                ++nommees;
                charger(cle, mrsem);
            } else {
                erreurs.append(r.error);
            }
        } else {
            // A registration cell clicked: registered becomes unregistered, and back. Each cell is
            // clicked twice in a row, so that both roles register and unregister alike.
            const int j = (prochaineCellule++ / 2) % cellules.size();
            QJsonArray c = cellules[j].toArray();
            const int etat = c[3].toInt() == 1 ? 0 : 1;
            QVariantMap a{{"idiplnumero", c[0].toInteger()}, {"mruekey", c[1].toInteger()}, {"mreckey", c[2].toInteger()},
                          {"msemordre", 1}, {"fannkey", annee}, {"etat", etat}};
            if (etat == 1)
                a.insert(QStringLiteral("imrecdispense"), 0);
            // The student's semester as the grid holds it: the jury rows of the same student
            // move it too.
            const qlonglong cle = c[0].toInteger(), chargee = versions.value(cle);
            a.insert(QStringLiteral("versionchaine"), QStringLiteral("%1$%2$%3$$").arg(cle).arg(semestres.value(cle)).arg(chargee));
            t.start();
            const auto r = runner.call(QStringLiteral("pLmdInsIec"), a);
            cellule.append(t.nsecsElapsed() / 1e6);
            if (r.ok) {
                c[3] = etat;
                cellules[j] = c;
                enregistrees.append(QJsonArray{cle, chargee});
                versions[cle] = chargee + 1;
            } else if (r.error.startsWith(QLatin1String("ORA-20942"))) {
                ++nommees;
                charger(cle, semestres.value(cle));
            } else {
                erreurs.append(r.error);
            }
        }
    };
    // A program that has been running has its statements planned already: each connection serves
    // one save of each kind before the timed phase, rolled back, then the rows are loaded again.
    db->beginTransaction();
    for (int i = 0; i < 8; ++i)
        sauvegarde(i);
    db->rollbackTransaction();
    jury = cellule = erreurs = feuille = formes = detail = enregistrees = QJsonArray();
    nommees = 0;
    cellules = plan[QStringLiteral("cellules")].toArray();
    for (const auto& v : etudiants)
        charger(v.toObject()[QStringLiteral("idipl")].toInteger(), v.toObject()[QStringLiteral("mrsem")].toInteger());
    for (const auto& v : sieges)
        chargerSiege(v.toArray()[0].toInteger());
    chargerPlacement();
    std::printf("pret\n");
    std::fflush(stdout);
    const double duree = ligneStdin().section(QLatin1Char(' '), 1).toDouble();
    const double fin = maintenantMs() + duree;
    for (int i = 0; maintenantMs() < fin; ++i)
        sauvegarde(i);
    const QJsonObject bilan{{"jury", jury},       {"cellules", cellule}, {"erreurs", erreurs},     {"feuille", feuille},
                            {"formes", formes},   {"detail", detail},             {"enregistrees", enregistrees}, {"nommees", nommees},
                            {"etats", cellules}};
    std::printf("%s\n", QJsonDocument(bilan).toJson(QJsonDocument::Compact).constData());
    return 0;
}

// ---------------------------------------------------------------------------------------------
// A program's start, as its login: the login panel answered, then everything the start reads
// and writes on the server until the main window is up. Says "pret" once the program's own set-up
// is done, starts on "go", answers its time in milliseconds.

int demarrage(int argc, char** argv)
{
    // A home of its own: no settings of a former run, no other program's lock.
    QTemporaryDir dossier;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", dossier.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dossier.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", dossier.path().toUtf8());
    // The offscreen platform's notices would drown the report.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "bench_load --start: %s\n", qPrintable(m));
    });
    QApplication app(argc, argv);
    const QJsonObject plan = QJsonDocument::fromJson(ligneStdin().toUtf8()).object();
    qputenv("ORVANEL_DB_URL", plan[QStringLiteral("url")].toString().toUtf8());
    QCoreApplication::setApplicationName(QStringLiteral("Orvanel"));
    QCoreApplication::setOrganizationName(QStringLiteral("OrvanelBanc"));
    registerModules();
    ui::Alert::setResponder([](const ui::AlertRequest& r) {
        std::fprintf(stderr, "bench_load --start: alert %s: %s\n", qPrintable(r.title), qPrintable(r.message));
        return ui::AlertAnswer::Default;
    });
    const QString login = plan[QStringLiteral("login")].toString();
    ApplicationEnvironment env = ApplicationEnvironment::fromSystem();
    env.dataFolder = dossier.path();
    env.operatingSystemUser = login;
    env.exitProcess = [] {};
    Superviseur superviseur(env);
    orvanel::standardModel();
    std::printf("pret\n");
    std::fflush(stdout);
    ligneStdin();
    // The panel is answered as soon as it shows.
    QTimer::singleShot(0, [&] {
        QWidget* panneau = QApplication::activeModalWidget();
        if (!panneau)
            return;
        panneau->findChild<QLineEdit*>(QStringLiteral("bigLogin"))->setText(login);
        panneau->findChild<QLineEdit*>(QStringLiteral("bigPasswd"))->setText(plan[QStringLiteral("motDePasse")].toString());
        panneau->findChild<QPushButton*>(QStringLiteral("boutonValider"))->click();
    });
    const auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    QJsonArray appels;
    enregistrement = &appels;
    const double cpuAvant = cpu();
    QElapsedTimer t;
    t.start();
    const bool ok = superviseur.openAdaptor();
    const double ms = t.nsecsElapsed() / 1e6;
    enregistrement = nullptr;
    QFile fichier(plan[QStringLiteral("fichier")].toString());
    if (fichier.open(QIODevice::WriteOnly))
        fichier.write(QJsonDocument(appels).toJson(QJsonDocument::Compact));
    // Its wall time, and the program's own processor time within it.
    std::printf("%s\n", ok ? qPrintable(QStringLiteral("%1 %2").arg(ms, 0, 'f', 1).arg(cpu() - cpuAvant, 0, 'f', 1)) : "echec");
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// What a recorded start sent to the server, sent again on a connection of its own, call by
// call, without the program's windows: the server's share of a start. Answers its time.
int rejouer()
{
    const QJsonObject plan = QJsonDocument::fromJson(ligneStdin().toUtf8()).object();
    QFile fichier(plan[QStringLiteral("fichier")].toString());
    exiger(fichier.open(QIODevice::ReadOnly), QStringLiteral("reading a recorded start"), fichier.fileName());
    const QJsonArray appels = QJsonDocument::fromJson(fichier.readAll()).array();
    // Only the connection: what fifty new sessions cost the server before any statement.
    const bool seuleConnexion = plan[QStringLiteral("seuleConnexion")].toBool();
    std::printf("pret\n");
    std::fflush(stdout);
    ligneStdin();
    QElapsedTimer t;
    t.start();
    PGconn* conn = nullptr;
    int echecs = 0;
    const auto vider = [&](PGresult* r) {
        const auto etat = PQresultStatus(r);
        echecs += etat == PGRES_FATAL_ERROR;
        PQclear(r);
    };
    for (const auto& v : appels) {
        const QJsonObject a = v.toObject();
        const QString f = a[QStringLiteral("f")].toString();
        const QByteArray sql = a[QStringLiteral("s")].toString().toUtf8();
        if (f == QLatin1String("connect")) {
            // The last connection the start opened is the one it kept: a refused one ends at once.
            PGconn* c = PQconnectdb(sql.constData());
            if (PQstatus(c) == CONNECTION_OK) {
                if (conn)
                    PQfinish(conn);
                conn = c;
            } else {
                PQfinish(c);
            }
        } else if (!conn || seuleConnexion) {
            continue;
        } else if (f == QLatin1String("exec")) {
            vider(PQexec(conn, sql.constData()));
        } else if (f == QLatin1String("send")) {
            PQsendQuery(conn, sql.constData());
            while (PGresult* r = PQgetResult(conn))
                vider(r);
        } else {
            std::vector<QByteArray> valeurs;
            std::vector<const char*> pointeurs;
            std::vector<Oid> types;
            const QJsonArray v = a[QStringLiteral("v")].toArray(), ty = a[QStringLiteral("t")].toArray();
            valeurs.reserve(v.size());
            for (int i = 0; i < v.size(); ++i) {
                valeurs.push_back(v[i].toString().toUtf8());
                pointeurs.push_back(v[i].isNull() ? nullptr : valeurs.back().constData());
                types.push_back(Oid(ty[i].toInteger()));
            }
            vider(PQexecParams(conn, sql.constData(), int(v.size()), types.data(), pointeurs.data(), nullptr, nullptr, a[QStringLiteral("r")].toInt()));
        }
    }
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("%.1f %d\n", ms, echecs);
    std::fflush(stdout);
    // A started program stays connected: its session ends only once every start has answered,
    // so that no ending session weighs on the starts still running.
    ligneStdin();
    if (conn)
        PQfinish(conn);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The conductor

struct Enfant {
    std::unique_ptr<QProcess> p;
    QByteArray sortie;
};

// Starts the children with their plans, waits until each says "pret", then says "go" to all.
std::vector<Enfant> lancer(const QString& mode, const QList<QJsonObject>& plans, double dureeMs)
{
    std::vector<Enfant> enfants(plans.size());
    for (int i = 0; i < plans.size(); ++i) {
        enfants[i].p = std::make_unique<QProcess>();
        enfants[i].p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        enfants[i].p->start(QCoreApplication::applicationFilePath(), {mode});
        exiger(enfants[i].p->waitForStarted(10000), QStringLiteral("starting a child"), mode);
        // Without an event loop a child's input goes out only while it is waited on.
        enfants[i].p->write(QJsonDocument(plans[i]).toJson(QJsonDocument::Compact) + '\n');
        while (enfants[i].p->bytesToWrite() > 0)
            exiger(enfants[i].p->waitForBytesWritten(30000), QStringLiteral("giving a child its plan"), mode);
    }
    for (auto& e : enfants) {
        while (!e.sortie.contains("pret\n")) {
            exiger(e.p->waitForReadyRead(120000), QStringLiteral("a child getting ready"), mode);
            e.sortie += e.p->readAll();
        }
        e.sortie.clear();
    }
    const QByteArray go = "go " + QByteArray::number(dureeMs) + '\n';
    for (auto& e : enfants)
        e.p->write(go);
    for (auto& e : enfants)
        e.p->waitForBytesWritten(1000);
    // Replays answer their time and keep their session until every one has answered.
    if (mode == QLatin1String("--replay")) {
        for (auto& e : enfants) {
            while (!e.sortie.contains('\n')) {
                exiger(e.p->waitForReadyRead(120000), QStringLiteral("a child answering"), mode);
                e.sortie += e.p->readAll();
            }
        }
        for (auto& e : enfants)
            e.p->write("fin\n");
        for (auto& e : enfants)
            e.p->waitForBytesWritten(1000);
    }
    for (auto& e : enfants) {
        exiger(e.p->waitForFinished(int(dureeMs) + 120000), QStringLiteral("a child finishing"), mode);
        e.sortie += e.p->readAll();
    }
    return enfants;
}

double centile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

struct Mesure {
    std::vector<double> jury, cellules, feuille, formes, detail;
    int erreurs = 0, perdues = 0, nommees = 0;
    QStringList exemples;
};


// One phase: the fifty clients as the given users; then the owner checks what each client last
// wrote: the jury points and marks of its students' last saved rows, the state of its cells.
Mesure phase(database::Database& proprietaire, const QList<QJsonObject>& plans)
{
    Mesure m;
    QHash<QPair<qlonglong, qlonglong>, int> faites; // (student row, version it was saved on) -> accepted saves
    const auto enfants = lancer(QStringLiteral("--client"), plans, DureePhaseMs);
    for (const auto& e : enfants) {
        const QJsonObject b = QJsonDocument::fromJson(e.sortie.trimmed()).object();
        for (const auto& v : b[QStringLiteral("jury")].toArray())
            m.jury.push_back(v.toDouble());
        for (const auto& v : b[QStringLiteral("cellules")].toArray())
            m.cellules.push_back(v.toDouble());
        for (const auto& v : b[QStringLiteral("feuille")].toArray())
            m.feuille.push_back(v.toDouble());
        for (const auto& v : b[QStringLiteral("formes")].toArray())
            m.formes.push_back(v.toDouble());
        for (const auto& v : b[QStringLiteral("detail")].toArray())
            m.detail.push_back(v.toDouble());
        for (const auto& v : b[QStringLiteral("erreurs")].toArray()) {
            ++m.erreurs;
            if (m.exemples.size() < 3)
                m.exemples << v.toString();
        }
        // A save accepted on a version another accepted save had already used wrote over it unseen.
        for (const auto& v : b[QStringLiteral("enregistrees")].toArray()) {
            const QJsonArray x = v.toArray();
            if (++faites[{x[0].toInteger(), x[1].toInteger()}] > 1)
                ++m.perdues;
        }
        m.nommees += b[QStringLiteral("nommees")].toInt();
        QList<qlonglong> inscrits, ecs, etats;
        for (const auto& v : b[QStringLiteral("etats")].toArray()) {
            const QJsonArray c = v.toArray();
            inscrits << c[0].toInteger();
            ecs << c[2].toInteger();
            etats << c[3].toInteger();
        }
        m.perdues += proprietaire
                         .rows(QStringLiteral("SELECT COUNT(*) FROM unnest(?::bigint[], ?::bigint[], ?::bigint[]) v(idipl, mrec, etat) WHERE EXISTS (SELECT 1 FROM "
                                              "vrelarite.VREL_INSCRIPTION_EC e WHERE e.IDIPL_NUMERO = v.idipl AND e.MREC_KEY = v.mrec) <> (v.etat = 1)"),
                               {liste(inscrits), liste(ecs), liste(etats)})
                         .value(0)
                         .value(0)
                         .toInt();
    }
    return m;
}

void rapporter(const char* role, const Mesure& m)
{
    std::printf("%-7s jury row:          n=%6zu  p50 %8.1f ms  p95 %8.1f ms\n", role, m.jury.size(), centile(m.jury, 0.5), centile(m.jury, 0.95));
    std::printf("%-7s registration cell: n=%6zu  p50 %8.1f ms  p95 %8.1f ms\n", role, m.cellules.size(), centile(m.cellules, 0.5),
                centile(m.cellules, 0.95));
    std::printf("%-7s marks sheet seat:  n=%6zu  p50 %8.1f ms  p95 %8.1f ms\n", role, m.feuille.size(), centile(m.feuille, 0.5), centile(m.feuille, 0.95));
    std::printf("%-7s student detail:    n=%6zu  p50 %8.1f ms  p95 %8.1f ms\n", role, m.detail.size(), centile(m.detail, 0.5), centile(m.detail, 0.95));
    std::printf("%-7s unit placement:    n=%6zu  p50 %8.1f ms  p95 %8.1f ms\n", role, m.formes.size(), centile(m.formes, 0.5), centile(m.formes, 0.95));
    std::printf("%-7s refused calls: %d, lost updates: %d, saves refused naming the student: %d\n", role, m.erreurs, m.perdues, m.nommees);
    for (const QString& e : m.exemples)
        std::printf("%-7s   refused: %s\n", role, qPrintable(e));
    std::fflush(stdout);
}

// The database and the roles go at the end, unless BENCH_LOAD_KEEP is set (to look into it).
struct Nettoyage {
    QString base;
    QStringList roles;
    ~Nettoyage()
    {
        if (qEnvironmentVariableIsSet("BENCH_LOAD_KEEP"))
            return;
        {
            QSqlDatabase a = testing_support::sideConnection(QStringLiteral("charge-admin"), testing_support::postgresSettings(QStringLiteral("postgres")));
            QSqlQuery q(a);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(base));
            for (const QString& r : roles)
                q.exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(r));
            a.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("charge-admin"));
    }
};

int conduire()
{
    QElapsedTimer total;
    total.start();
    const QString jeton = QUuid::createUuid().toString(QUuid::Id128).left(6);
    Nettoyage nettoyage;
    nettoyage.base = QStringLiteral("orvanel_charge_") + jeton;
    {
        QSqlDatabase a = testing_support::sideConnection(QStringLiteral("charge-admin"), testing_support::postgresSettings(QStringLiteral("postgres")));
        exiger(a.isOpen(), QStringLiteral("reaching PostgreSQL"), QString());
        QSqlQuery(a).exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(nettoyage.base));
        a.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("charge-admin"));
    nettoyage.roles << nettoyage.base + QStringLiteral("_utilisateurs");
    const database::ConnectionSettings reglages = testing_support::postgresSettings(nettoyage.base);
    const QString url = QStringLiteral("postgresql://%1@%2:%3/%4").arg(reglages.user, reglages.host).arg(reglages.port).arg(reglages.databaseName);
    qputenv("ORVANEL_DB_PASSWORD", reglages.password.toUtf8());

    // The administration commands, as the README gives them.
    QString texte;
    QTextStream messages(&texte);
    QStringList logins;
    for (int i = 0; i < Clients; ++i)
        logins << nomDuLogin(jeton, i);
    nettoyage.roles << logins;
    exiger(orvanel::runInitDatabase({"orvanel", "--init-database", "--url", url, "--login", logins[0]}, messages, orvanel::versionDuProgramme()) == 0,
           QStringLiteral("--init-database"), texte);
    database::Database proprietaire(reglages, orvanel::standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Expect);
    const Cles k = remplirMaquettes(proprietaire);
    QTemporaryDir dossier;
    {
        QFile csv(dossier.filePath(QStringLiteral("etudiants.csv")));
        exiger(csv.open(QIODevice::WriteOnly), QStringLiteral("writing the students' file"), csv.fileName());
        csv.write("numero;nom;prenom;diplome;niveau\n");
        for (int d = 0; d < Diplomes; ++d)
            for (int i = 0; i < EtudiantsParDiplome; ++i)
                csv.write(QStringLiteral("%1;NOM%2;Prenom;%3;1\n").arg(30000000 + d * 10000 + i).arg(d * 10000 + i, 5, 10, QLatin1Char('0')).arg(k.diplomes[d].code).toUtf8());
    }
    exiger(orvanel::runImportStudents({"orvanel", "--import-students", dossier.filePath(QStringLiteral("etudiants.csv")), "--url", url}, messages, proprietaire) == 0,
           QStringLiteral("--import-students"), texte);
    inscrireAuxMaquettes(proprietaire, k);
    // Each login: every right on its diploma, the examinations on the next one.
    for (int i = 0; i < Clients; ++i) {
        const int d = i % Diplomes;
        exiger(orvanel::runGrant({"orvanel", "--grant", logins[i], "--diploma", k.diplomes[d].code, "--rights", "tous", "--url", url}, messages, proprietaire) == 0,
               QStringLiteral("--grant"), texte);
        exiger(orvanel::runGrant({"orvanel", "--grant", logins[i], "--diploma", k.diplomes[(d + 1) % Diplomes].code, "--rights", "examens,statistiques", "--url", url},
                                 messages, proprietaire)
                   == 0,
               QStringLiteral("--grant"), texte);
        QBuffer entree;
        entree.setData(MotDePasse.toUtf8() + '\n');
        entree.open(QIODevice::ReadOnly);
        exiger(services::runSetPassword({"orvanel", "--set-password", logins[i], "--url", url}, entree, messages, proprietaire) == 0,
               QStringLiteral("--set-password"), texte);
    }
    proprietaire.exec(QStringLiteral("ANALYZE"));

    // The clients' plans: each login has a tenth of its diploma's students.
    QHash<qlonglong, QJsonArray> uesDe, ecsDe;
    for (const auto& u : proprietaire.rows(QStringLiteral("SELECT IDIPL_NUMERO, IMRUE_KEY, MRUE_KEY FROM vrelarite.VREL_INSCRIPTION_UE ORDER BY MRUE_KEY")))
        uesDe[u[0].toLongLong()].append(QJsonArray{u[1].toLongLong(), u[2].toLongLong()});
    for (const auto& c : proprietaire.rows(QStringLiteral("SELECT IDIPL_NUMERO, IMREC_KEY, MREC_KEY FROM vrelarite.VREL_INSCRIPTION_EC ORDER BY MREC_KEY")))
        ecsDe[c[0].toLongLong()].append(QJsonArray{c[1].toLongLong(), c[2].toLongLong()});
    QList<QJsonObject> plans;
    for (int i = 0; i < Clients; ++i) {
        const auto& dip = k.diplomes[i % Diplomes];
        // Its own tenth, and the next login's of the same diploma, whose jury rows both save as
        // two members of staff would; the cells of its own tenth alone.
        const int part = i / Diplomes, parts = Clients / Diplomes;
        const auto etudiants = proprietaire.rows(QStringLiteral("SELECT i.IDIPL_NUMERO, MOD(i.IDIPL_NUMERO, ?) FROM vrelarite.VREL_INSCRIPTION_ETUDIANT i "
                                                                "JOIN vrelarite.VREL_FORMATION_SPECIALISATION s ON s.FSPN_KEY = i.FSPN_KEY "
                                                                "WHERE s.FDIP_CODE = ? AND MOD(i.IDIPL_NUMERO, ?) IN (?, ?) ORDER BY i.IDIPL_NUMERO"),
                                                 {parts, dip.code, parts, part, (part + 1) % parts});
        QJsonArray lignes, cellules, sieges;
        for (const auto& x : proprietaire.rows(QStringLiteral("SELECT x.IEENT_KEY, x.EENT_KEY, x.IDIPL_NUMERO FROM vrelarite.VREL_INSCRIPTION_EXAMEN x "
                                                              "JOIN vrelarite.VREL_INSCRIPTION_ETUDIANT i ON i.IDIPL_NUMERO = x.IDIPL_NUMERO "
                                                              "JOIN vrelarite.VREL_FORMATION_SPECIALISATION s ON s.FSPN_KEY = i.FSPN_KEY "
                                                              "WHERE s.FDIP_CODE = ? AND MOD(i.IDIPL_NUMERO, ?) IN (?, ?) ORDER BY x.IEENT_KEY"),
                                               {dip.code, parts, part, (part + 1) % parts}))
            sieges.append(QJsonArray{x[0].toLongLong(), x[1].toLongLong(), x[2].toLongLong()});
        const QVariantList ue = proprietaire.rows(QStringLiteral("SELECT ru.MUE_KEY, rs.MPAR_KEY FROM vrelarite.VREL_MAQUETTE_REPARTITION_UE ru "
                                                                 "JOIN vrelarite.VREL_MAQUETTE_REPARTITION_SEM rs ON rs.MSEM_KEY = ru.MSEM_KEY WHERE ru.MRUE_KEY = ?"),
                                                  {dip.mrueJury.first()})
                                    .value(0);
        const QJsonObject placement{{"mrue", dip.mrueJury.first()}, {"mue", ue.value(0).toLongLong()}, {"mpar", ue.value(1).toLongLong()}};
        for (const auto& e : etudiants) {
            const qlonglong idipl = e[0].toLongLong();
            lignes.append(QJsonObject{{"idipl", idipl}, {"mrsem", dip.mrsem}, {"ues", uesDe.value(idipl)}, {"ecs", ecsDe.value(idipl)}});
            if (e[1].toInt() == part)
                for (qlonglong mrec : dip.mrecChoix)
                    cellules.append(QJsonArray{idipl, dip.mrueChoix, mrec, 0});
        }
        plans << QJsonObject{{"hote", reglages.host}, {"port", reglages.port}, {"base", reglages.databaseName}, {"login", logins[i]},
                             {"motDePasse", MotDePasse}, {"annee", k.annee}, {"etudiants", lignes}, {"cellules", cellules},
                             {"sieges", sieges}, {"placement", placement}, {"mrecDetail", dip.mrecJury.first()},
                             {"dlogkey", proprietaire.rows(QStringLiteral("SELECT DLOG_KEY FROM vrelarite.VREL_DROIT_LOGIN WHERE DLOG_LOGIN = ?"), {logins[i]})
                                             .value(0)
                                             .value(0)
                                             .toLongLong()}};
    }
    std::printf("bench_load: %d logins, %d students, ready in %.1f s\n", Clients, Diplomes * EtudiantsParDiplome, total.elapsed() / 1000.0);
    std::fflush(stdout);

    // Each role's plans with the cells as the database has them now.
    const auto plansDe = [&](bool commeProprietaire) {
        QSet<QPair<qlonglong, qlonglong>> inscrits;
        for (const auto& r : proprietaire.rows(QStringLiteral("SELECT IDIPL_NUMERO, MREC_KEY FROM vrelarite.VREL_INSCRIPTION_EC")))
            inscrits.insert({r[0].toLongLong(), r[1].toLongLong()});
        QList<QJsonObject> resultat;
        for (QJsonObject p : plans) {
            QJsonArray cellules;
            for (const auto& v : p[QStringLiteral("cellules")].toArray()) {
                QJsonArray c = v.toArray();
                c[3] = inscrits.contains({c[0].toInteger(), c[2].toInteger()}) ? 1 : 0;
                cellules.append(c);
            }
            p[QStringLiteral("cellules")] = cellules;
            if (commeProprietaire) {
                p[QStringLiteral("login")] = reglages.user;
                p[QStringLiteral("motDePasse")] = reglages.password;
            }
            resultat << p;
        }
        return resultat;
    };
    const auto ajouter = [](Mesure& a, const Mesure& b) {
        a.jury.insert(a.jury.end(), b.jury.begin(), b.jury.end());
        a.cellules.insert(a.cellules.end(), b.cellules.begin(), b.cellules.end());
        a.feuille.insert(a.feuille.end(), b.feuille.begin(), b.feuille.end());
        a.formes.insert(a.formes.end(), b.formes.begin(), b.formes.end());
        a.detail.insert(a.detail.end(), b.detail.begin(), b.detail.end());
        a.erreurs += b.erreurs;
        a.perdues += b.perdues;
        a.nommees += b.nommees;
        a.exemples += b.exemples;
    };
    // Logins, owner, owner, logins: a machine that grows busier or quieter along the run weighs
    // on both roles alike.
    Mesure logins_, owner;
    for (const bool commeProprietaire : {false, true, true, false})
        ajouter(commeProprietaire ? owner : logins_, phase(proprietaire, plansDe(commeProprietaire)));
    rapporter("login", logins_);
    rapporter("owner", owner);

    // Program starts: one alone, as the program makes it; the others recorded ten at a time; then
    // what each sent to the server sent again, one alone and the fifty at once.
    QList<QJsonObject> demarrages, replays;
    const QString urlServeur = QStringLiteral("postgresql://%1:%2/%3").arg(reglages.host).arg(reglages.port).arg(reglages.databaseName);
    for (int i = 0; i < Clients; ++i) {
        const QString fichier = dossier.filePath(QStringLiteral("demarrage-%1.json").arg(i));
        demarrages << QJsonObject{{"url", urlServeur}, {"login", logins[i]}, {"motDePasse", MotDePasse}, {"fichier", fichier}};
        replays << QJsonObject{{"fichier", fichier}};
    }
    // Each start's wall time, and the second figure it answers (the program's processor time, or
    // the statements the server refused).
    const auto temps = [](const std::vector<Enfant>& enfants, std::vector<double>& second) {
        std::vector<double> t;
        for (const auto& e : enfants) {
            const QList<QByteArray> mots = e.sortie.trimmed().split(' ');
            bool ok = false;
            const double ms = mots.value(0).toDouble(&ok);
            t.push_back(ok ? ms : 1e9);
            second.push_back(mots.value(1).toDouble());
        }
        return t;
    };
    std::vector<double> cpu, refus, refusSeul;
    const auto programme = temps(lancer(QStringLiteral("--start"), {demarrages[0]}, 0), cpu);
    for (int i = 1; i < Clients; i += 10)
        temps(lancer(QStringLiteral("--start"), demarrages.mid(i, 10), 0), cpu);
    const auto seul = temps(lancer(QStringLiteral("--replay"), {replays[0]}, 0), refusSeul);
    const auto ensemble = temps(lancer(QStringLiteral("--replay"), replays, 0), refus);
    QList<QJsonObject> connexions;
    for (QJsonObject r : replays) {
        r[QStringLiteral("seuleConnexion")] = true;
        connexions << r;
    }
    std::vector<double> sansRefus;
    const auto seulesConnexions = temps(lancer(QStringLiteral("--replay"), connexions, 0), sansRefus);
    std::printf("program start alone: %.0f ms (its own processor time %.0f ms)\n", programme[0], cpu[0]);
    std::printf("start against the server alone: %.0f ms; %d at once: min %.0f ms, p50 %.0f ms, max %.0f ms; refused statements: %.0f\n", seul[0],
                Clients, *std::min_element(ensemble.begin(), ensemble.end()), centile(ensemble, 0.5), *std::max_element(ensemble.begin(), ensemble.end()),
                std::accumulate(refus.begin(), refus.end(), 0.0) + refusSeul[0]);
    std::printf("the connections alone, %d at once: min %.0f ms, p50 %.0f ms, max %.0f ms\n", Clients,
                *std::min_element(seulesConnexions.begin(), seulesConnexions.end()), centile(seulesConnexions, 0.5),
                *std::max_element(seulesConnexions.begin(), seulesConnexions.end()));
    std::printf("whole run: %.1f s\n", total.elapsed() / 1000.0);
    if (qEnvironmentVariableIsSet("BENCH_LOAD_KEEP")) {
        dossier.setAutoRemove(false);
        std::printf("kept: database %s, logins %s to %s (password %s), recorded starts in %s\n", qPrintable(nettoyage.base), qPrintable(logins.first()),
                    qPrintable(logins.last()), qPrintable(MotDePasse), qPrintable(dossier.path()));
    }
    const double a = centile(logins_.cellules, 0.95), b = centile(owner.cellules, 0.95);
    std::printf("ratio: %.2f\n", b > 0 ? a / b : 0.0);
    return logins_.perdues + owner.perdues == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--start") == 0)
        return demarrage(argc, argv);
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--client") == 0)
        return client();
    if (argc > 1 && std::strcmp(argv[1], "--replay") == 0)
        return rejouer();
    if (qEnvironmentVariable("ORVANEL_TEST_PG") != QLatin1String("1")) {
        std::printf("bench_load needs a PostgreSQL server: set ORVANEL_TEST_PG=1 and PGHOST, PGPORT, PGUSER, PGPASSWORD.\n");
        return 0;
    }
    return conduire();
}
