#include "KVADataBusOC.h"
#include "database/Schema.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanel"));
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataDir);
    database::ConnectionSettings settings;
    settings.path = QDir(dataDir).filePath(QStringLiteral("orvanel.db"));
    database::Database db(settings, orvanel::standardModel());
    KVADataBusOC bus;
    bus.initDataBusWithModel(&db, &orvanel::standardProcedures());
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ORVANEL"));
    window.setCentralWidget(new QLabel(settings.path));
    window.show();
    return app.exec();
}
