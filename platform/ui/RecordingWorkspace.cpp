/*
 * Puts a recording opener into Workspace for the object's lifetime; the destructor removes it
 * because it captures this.
 */
#include "ui/RecordingWorkspace.h"

namespace ui {

RecordingWorkspace::RecordingWorkspace(bool answer) : answer_(answer)
{
    Workspace::setOpener([this](const QString& path) {
        opened_ << path;
        return answer_;
    });
}

RecordingWorkspace::~RecordingWorkspace() { Workspace::setOpener(nullptr); }

} // namespace ui
