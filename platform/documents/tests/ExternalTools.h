#pragma once
// The outside tools the document tests read their output back with (poppler's pdftotext,
// ghostscript). Missing tools skip the tests that need them.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace doctest_tools {

inline bool has(const QString& tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline Run run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    Run r;
    if (!p.waitForStarted() || !p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Text of a PDF file (pages first to last, 0: all), UTF-8.
inline QString pdfText(const QString& path, int first = 0, int last = 0)
{
    QStringList args;
    if (first > 0)
        args << "-f" << QString::number(first) << "-l" << QString::number(last);
    args << "-enc" << "UTF-8" << path << "-";
    return QString::fromUtf8(run("pdftotext", args).out);
}

// Ghostscript's verdict on PostScript or EPS data in a file: exit code 0 and no error text.
inline Run ghostscript(const QString& path)
{
    return run("gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=nullpage", path});
}

} // namespace doctest_tools
