#pragma once
// For tests: alerts answered from a script. Each expected alert names its title and message and
// the answer to give; an alert that was not expected, or one left unanswered, fails the test.
// A probe registered for the whole program names a moment at which no alert may be shown (a
// transaction still open): an alert shown while it answers true fails the test too.
#include "ui/Alert.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace ui {

class ScriptedAlerts {
public:
    struct Expected {
        QString title;
        QString message; // empty: any message
        AlertAnswer answer = AlertAnswer::Default;
        std::function<void()> whileShown; // what happens meanwhile (another user's work, ...)
    };

    // failure(text) is called on every mismatch (the test's assertion).
    explicit ScriptedAlerts(std::function<void(const QString&)> failure);
    ~ScriptedAlerts();

    ScriptedAlerts& expect(const QString& title, const QString& message = {}, AlertAnswer answer = AlertAnswer::Default);
    // Runs while the last expected alert is up, before it is answered.
    ScriptedAlerts& whileShown(std::function<void()> action);
    const QList<AlertRequest>& seen() const { return seen_; }
    int pending() const { return int(expected_.size()); }
    // Fails for each expected alert that did not come.
    void verify();

    // The probe every responder asks before answering; `moment` says what it finds in the failure
    // text. A null probe: none.
    using Probe = std::function<bool()>;
    static void setProbe(Probe probe, const QString& moment = {});
    static Probe probe();
    static QString probeMoment();

private:
    QList<Expected> expected_;
    QList<AlertRequest> seen_;
    std::function<void(const QString&)> failure_;
};

} // namespace ui
