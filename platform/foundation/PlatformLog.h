#pragma once
#include <QString>
#include <functional>

namespace foundation {

// Trace lines of the program, each beginning ">>>>> ". Tests may capture them.
void platformLog(const QString& text);
void setPlatformLogSink(std::function<void(const QString&)> sink);

} // namespace foundation
