#pragma once
// For tests: alerts answered from a script. Each expected alert names its title and message and
// the answer to give; an alert that was not expected, or one left unanswered, fails the test.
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
    };

    // failure(text) is called on every mismatch (the test's assertion).
    explicit ScriptedAlerts(std::function<void(const QString&)> failure);
    ~ScriptedAlerts();

    ScriptedAlerts& expect(const QString& title, const QString& message = {}, AlertAnswer answer = AlertAnswer::Default);
    const QList<AlertRequest>& seen() const { return seen_; }
    int pending() const { return int(expected_.size()); }
    // Fails for each expected alert that did not come.
    void verify();

private:
    QList<Expected> expected_;
    QList<AlertRequest> seen_;
    std::function<void(const QString&)> failure_;
};

} // namespace ui
