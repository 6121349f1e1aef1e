#include "ui/Workspace.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace ui {

namespace {
Workspace::Opener& opener()
{
    static Workspace::Opener o;
    return o;
}
} // namespace

bool Workspace::openFile(const QString& path)
{
    if (opener())
        return opener()(path);
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Workspace::setOpener(Opener o) { opener() = std::move(o); }

} // namespace ui
