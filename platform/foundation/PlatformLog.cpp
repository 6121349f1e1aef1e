/*
 * Prefixes each trace line with a fixed marker and hands it to the installed sink, or to standard
 * error while none is set.
 */
#include "foundation/PlatformLog.h"

#include <cstdio>

namespace foundation {

namespace {
std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> s;
    return s;
}
} // namespace

// Passing an empty function brings back the standard error output.
void setPlatformLogSink(std::function<void(const QString&)> s) { sink() = std::move(s); }

void platformLog(const QString& text)
{
    const QString line = QStringLiteral(">>>>> ") + text;
    if (sink())
        sink()(line);
    else
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

} // namespace foundation
