// The students' import of a large faculty: a file of 643,441 students (about 50 MB, every column
// filled) imported into a new embedded database, then the same file with its last line wrong
// imported into another (refused whole). Each run is a child process of its own, so that its peak
// memory is its own. Prints the time and peak memory of each; its last line is "ratio: X.XX", the
// accepted import's peak memory over 300 MB.
#include "database/core/FirstStart.h"
#include "database/core/ImportEtudiants.h"
#include "database/core/ReferenceData.h"
#include "database/core/Schema.h"
#include "database/Procedures.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int Etudiants = 643441;

// One import into a new database: "secondes pic_Mo code".
int importer(const QString& fichier, const QString& base)
{
    database::ConnectionSettings s;
    s.path = base;
    {
        database::Database db(s, orvanel::standardModel());
        orvanel::prepareDatabase(db, "admin", "2.4", false);
        // Without the system's country list (iso-codes), the one country of the file.
        if (db.rows("SELECT 1 FROM " + db.tableFor("PalstPays") + " WHERE C_PAYS = 'FR'").isEmpty())
            db.insertRow("PalstPays", {{"cPays", "FR"}, {"llPays", "France"}});
        const int annee = orvanel::academicYearOf(QDate::currentDate());
        const auto r = database::ProcedureRunner(db, orvanel::standardProcedures())
                           .call("pLmdInsFdiplomeHabilite", {{"fdipcode", "LINF"}, {"fgracode", "L"}, {"fdiplibelle", "Licence"},
                                                             {"fspnlibelle", "Generale"}, {"fdipdepart", 0}, {"fdiparrivee", 3},
                                                             {"fanndebut", annee}, {"fannfin", annee}});
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(r.error));
            return 2;
        }
    }
    QString texte;
    QTextStream messages(&texte);
    QElapsedTimer t;
    t.start();
    const int code = orvanel::runImportStudents({"orvanel", "--import-students", fichier, "--url", "sqlite:" + base}, messages);
    const double secondes = t.elapsed() / 1000.0;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    messages.flush();
    std::printf("%.1f %.0f %d\n", secondes, u.ru_maxrss / 1024.0, code);
    std::fprintf(stderr, "%s", qPrintable(texte.left(2000)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--importer") == 0)
        return importer(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QTemporaryDir dossier;
    const QString bon = dossier.filePath("etudiants.csv"), faux = dossier.filePath("faux.csv");
    {
        QFile f(bon);
        f.open(QIODevice::WriteOnly);
        f.write("numero;nom;prenom;diplome;niveau;statut;type;civilite;date de naissance;ville de naissance;pays de naissance\n");
        QByteArray l;
        for (int i = 0; i < Etudiants; ++i) {
            l = QStringLiteral("%1;NOMDEFAMILLE%2;Prénom%3;LINF;%4;;principale;MME;%5/04/2004;Évreux;FR\n")
                    .arg(21000000 + i)
                    .arg(i)
                    .arg(i % 97)
                    .arg(1 + i % 3)
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .toUtf8();
            f.write(l);
        }
        f.close();
        QFile::copy(bon, faux);
        QFile g(faux);
        g.open(QIODevice::Append);
        g.write("99999999;DERNIER;Ligne;LINF;7;;;;;;\n");
    }
    const auto lancer = [&](const QString& fichier, const char* base) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {"--importer", fichier, dossier.filePath(base)});
        p.waitForFinished(-1);
        const QList<QByteArray> mots = p.readAllStandardOutput().trimmed().split(' ');
        return std::tuple{mots.value(0).toDouble(), mots.value(1).toDouble(), mots.value(2).toInt()};
    };
    const auto [tBon, mBon, cBon] = lancer(bon, "bon.db");
    std::printf("%d students (%.1f MB) imported: %.1f s, peak memory %.0f MB, exit code %d\n", Etudiants, QFile(bon).size() / 1e6, tBon, mBon, cBon);
    const auto [tFaux, mFaux, cFaux] = lancer(faux, "faux.db");
    std::printf("the same with its last line wrong, refused: %.1f s, peak memory %.0f MB, exit code %d\n", tFaux, mFaux, cFaux);
    std::printf("ratio: %.2f\n", mBon / 300.0);
    return cBon == 0 && cFaux == 1 ? 0 : 1;
}
