#include "ui/Workspace.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ui {

namespace {
Workspace::Opener& opener()
{
    static Workspace::Opener o;
    return o;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// QDesktopServices starts xdg-open detached and answers true even when it then finds no viewer:
// the file would stay in the temporary folder without a word. xdg-open is run here and a failure
// read from its exit code; it answers at once through the desktop's launcher, and when it runs
// the viewer itself it is left running after a short wait.
bool ouvrirAvecXdg(const QString& path)
{
    const QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdg.isEmpty())
        return false;
    auto* p = new QProcess(QCoreApplication::instance());
    p->setProgram(xdg);
    p->setArguments({path});
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start();
    if (!p->waitForStarted(5000)) {
        delete p;
        return false;
    }
    if (p->waitForFinished(1500)) {
        const bool ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        delete p;
        return ok;
    }
    // The viewer runs under it; the object goes when it ends (a kill at exit spares the viewer).
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    return true;
}
#endif
} // namespace

bool Workspace::openFile(const QString& path)
{
    if (opener())
        return opener()(path);
    if (!QFileInfo(path).isFile())
        return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return ouvrirAvecXdg(QFileInfo(path).absoluteFilePath());
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

void Workspace::setOpener(Opener o) { opener() = std::move(o); }

} // namespace ui
