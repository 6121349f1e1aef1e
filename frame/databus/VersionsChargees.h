#pragma once
// What a window loaded of the rows it saves that others may write too: each row's version, sent
// back with the save so that the row is refused once another user has stored it since.
#include "access/Record.h"

#include <QList>
#include <QString>

// The row's version as loaded (a row never written has none: 0).
inline qlonglong versionChargee(const orm::RecordPtr& ligne, const QString& attribut = QStringLiteral("ieentVersion"))
{
    return ligne ? ligne->valueForKey(attribut).toLongLong() : 0;
}

// "key$version$...$", closed by one more "$": the rows' versions as loaded.
inline QString chaineDesVersions(const QList<orm::RecordPtr>& lignes, const QString& cle = QStringLiteral("ieentKey"),
                                 const QString& attribut = QStringLiteral("ieentVersion"))
{
    QString chaine;
    for (const orm::RecordPtr& l : lignes)
        chaine += QStringLiteral("%1$%2$").arg(l->valueForKey(cle).toLongLong()).arg(versionChargee(l, attribut));
    return chaine + QLatin1Char('$');
}
