/*
 * Installs a responder in Alert that answers each alert from a queue of expectations and reports
 * mismatches through the failure callback. Expectations are consumed in the order they were added,
 * and every alert is also kept in the list of seen ones. The probe and its text are shared by all
 * instances, while the queue belongs to one object.
 */
#include "ui/ScriptedAlerts.h"

namespace ui {

namespace {
ScriptedAlerts::Probe& probeHolder()
{
    static ScriptedAlerts::Probe p;
    return p;
}
QString& momentHolder()
{
    static QString m;
    return m;
}
} // namespace

void ScriptedAlerts::setProbe(Probe probe, const QString& moment)
{
    probeHolder() = std::move(probe);
    momentHolder() = moment;
}

ScriptedAlerts::Probe ScriptedAlerts::probe() { return probeHolder(); }
QString ScriptedAlerts::probeMoment() { return momentHolder(); }

ScriptedAlerts::ScriptedAlerts(std::function<void(const QString&)> failure) : failure_(std::move(failure))
{
    Alert::setResponder([this](const AlertRequest& r) {
        seen_ << r;
        if (probeHolder() && probeHolder()())
            failure_(QStringLiteral("alert \"%1\": \"%2\" shown %3")
                         .arg(r.title, r.message, momentHolder().isEmpty() ? QStringLiteral("at a forbidden moment") : momentHolder()));
        if (expected_.isEmpty()) {
            failure_(QStringLiteral("unexpected alert \"%1\": \"%2\"").arg(r.title, r.message));
            return AlertAnswer::Default;
        }
        // The entry leaves the queue before its action runs, so an alert raised by that action
        // meets the next expectation. A mismatched alert uses up its entry too.
        const Expected e = expected_.takeFirst();
        if (e.title != r.title || (!e.message.isEmpty() && e.message != r.message))
            failure_(QStringLiteral("expected alert \"%1\": \"%2\", got \"%3\": \"%4\"").arg(e.title, e.message, r.title, r.message));
        if (e.whileShown)
            e.whileShown();
        return e.answer;
    });
}

ScriptedAlerts::~ScriptedAlerts()
{
    // Reports leftovers first, then removes the responder, which holds this.
    verify();
    Alert::setResponder(nullptr);
}

ScriptedAlerts& ScriptedAlerts::expect(const QString& title, const QString& message, AlertAnswer answer)
{
    expected_ << Expected{title, message, answer};
    return *this;
}

ScriptedAlerts& ScriptedAlerts::whileShown(std::function<void()> action)
{
    // Without a pending expectation there is nothing to attach to, and the action is dropped.
    if (!expected_.isEmpty())
        expected_.last().whileShown = std::move(action);
    return *this;
}

void ScriptedAlerts::verify()
{
    for (const auto& e : expected_)
        failure_(QStringLiteral("expected alert did not come: \"%1\": \"%2\"").arg(e.title, e.message));
    expected_.clear();
}

} // namespace ui
