#include "Modules.h"
#include "Superviseur.h"
#include "services/SetPassword.h"
#include "ui/MouseWheel.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanel"));
    QApplication::setOrganizationName(QStringLiteral("Orvanel"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANEL_VERSION));
    const QStringList args = QApplication::arguments();
    if (args.contains(QStringLiteral("--set-password")))
        return services::runSetPassword(args);
    ui::MouseWheelFilter::install();
    registerModules();
    Superviseur superviseur(ApplicationEnvironment::fromSystem());
    superviseur.awakeFromNib();
    QApplication::setQuitOnLastWindowClosed(false);
    return app.exec();
}
