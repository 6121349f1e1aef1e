/*
 * Runs pdftotext on a PDF and searches what it prints, so that a test can check the words of a
 * page whatever their layout.
 */
#include "TextePdf.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

bool sansPdftotext() { return QStandardPaths::findExecutable("pdftotext").isEmpty(); }

QString textePdf(const QString& fichier, int page)
{
    if (sansPdftotext())
        return {};
    QStringList arguments{"-layout"};
    // The same number as first and last page limits the output to that page.
    if (page > 0)
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    QProcess texte;
    texte.start("pdftotext", arguments << fichier << "-");
    EXPECT_TRUE(texte.waitForFinished(30000));
    return QString::fromUtf8(texte.readAllStandardOutput());
}

bool contientLesMots(const QString& page, const QString& texte)
{
    // Each word is escaped, so that the dot of "12.5" matches only a dot. The \s+ between words
    // also matches a line break.
    QStringList mots;
    for (const QString& m : texte.split(' ', Qt::SkipEmptyParts))
        mots << QRegularExpression::escape(m);
    return page.contains(QRegularExpression(mots.join("\\s+")));
}
