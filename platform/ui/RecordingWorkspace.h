#pragma once
// For tests: records the files the program asks the desktop to open, in order, instead of
// opening them; answers as told (true: the application started).
#include "ui/Workspace.h"

#include <QStringList>

namespace ui {

class RecordingWorkspace {
public:
    explicit RecordingWorkspace(bool answer = true);
    ~RecordingWorkspace();
    RecordingWorkspace(const RecordingWorkspace&) = delete;
    RecordingWorkspace& operator=(const RecordingWorkspace&) = delete;

    void setAnswer(bool answer) { answer_ = answer; }
    const QStringList& opened() const { return opened_; }

private:
    QStringList opened_;
    bool answer_;
};

} // namespace ui
