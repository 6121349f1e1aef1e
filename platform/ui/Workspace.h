#pragma once
// The desktop's workspace: opens a file in the default application for its type (the PDF viewer,
// the spreadsheet application). Tests install an opener in its place.
#include <QString>

#include <functional>

namespace ui {

class Workspace {
public:
    using Opener = std::function<bool(const QString& path)>;

    // False when the desktop could not start an application for the file.
    static bool openFile(const QString& path);
    // nullptr: the desktop again.
    static void setOpener(Opener opener);
};

} // namespace ui
