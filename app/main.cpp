/*
 * Starts the program in one of two modes. When an argument is exactly one of the administration
 * commands, main runs it under a QCoreApplication and returns its code as the exit status, with no
 * window created. Otherwise it builds the QApplication, installs the interface filters, registers
 * the modules and hands control to the supervisor and the event loop. Both paths set the same name
 * and version once their application object exists.
 */
#include "Modules.h"
#include "Superviseur.h"
#include "database/core/AccorderDroits.h"
#include "database/core/FirstStart.h"
#include "database/core/ImportEtudiants.h"
#include "database/core/InitDatabase.h"
#include "database/core/SetPassword.h"
#include "ui/MouseWheel.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <cstring>
#include <memory>

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Orvanel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanel"));
    QCoreApplication::setApplicationVersion(orvanel::versionDuProgramme());
}

// The administration commands run where no display may be, as on a database server.
bool isCommand(int argc, char** argv)
{
    // Starts at 1 because argv[0] is the program itself. The match is on the whole argument, so
    // "--grant=x" is not a command and opens the windows.
    for (int i = 1; i < argc; ++i)
        for (const char* commande : {"--set-password", "--init-database", "--upgrade-database", "--import-students", "--grant"})
            if (std::strcmp(argv[i], commande) == 0)
                return true;
    return false;
}

int runCommand(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    nameApplication();
    const QStringList args = QCoreApplication::arguments();
    // If several commands are given, the order of these tests decides which one runs. Having
    // matched none of the others, the last return is left with --init-database.
    if (args.contains(QStringLiteral("--set-password")))
        return services::runSetPassword(args);
    QFile err;
    err.open(stderr, QIODevice::WriteOnly);
    QTextStream messages(&err);
    // The stand-ins for the outside applications say what they did on standard output, and
    // their refusals on standard error.
    const auto rapporter = [&](int (*commande)(const QStringList&, QTextStream&)) {
        // The report is held in a string because its destination depends on the code, known only
        // once the command has ended.
        QString texte;
        QTextStream bilan(&texte);
        const int code = commande(args, bilan);
        bilan.flush();
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        (code == 0 ? out : err).write(texte.toUtf8());
        return code;
    };
    if (args.contains(QStringLiteral("--import-students")))
        return rapporter(orvanel::runImportStudents);
    if (args.contains(QStringLiteral("--grant")))
        return rapporter(orvanel::runGrant);
    if (args.contains(QStringLiteral("--upgrade-database")))
        return rapporter(orvanel::runUpgradeDatabase);
    return orvanel::runInitDatabase(args, messages, QCoreApplication::applicationVersion());
}

} // namespace

int main(int argc, char** argv)
{
    if (isCommand(argc, argv))
        return runCommand(argc, argv);
    QApplication app(argc, argv);
    nameApplication();
    ui::MouseWheelFilter::install();
    ui::WindowPlacement::install();
    registerModules();
    Superviseur superviseur(ApplicationEnvironment::fromSystem());
    superviseur.awakeFromNib();
    // Closing the last window does not end exec(); the event loop runs until something asks the
    // application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    return app.exec();
}
