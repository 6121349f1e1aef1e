#pragma once
// What a window loaded of the rows it saves that others may write too: each row's version, sent
// back with the save so that the row is refused once another user has stored it since.
#include "access/Record.h"

#include <QList>
#include <QString>
#include <QVariantMap>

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

// "idipl$mrsem$version$...$": semester registrations' versions as loaded. They stand for every row
// the jury and the exemption windows write under them.
inline QString chaineDesSemestres(const QList<orm::RecordPtr>& inscriptions)
{
    QString chaine;
    for (const orm::RecordPtr& i : inscriptions)
        chaine += QStringLiteral("%1$%2$%3$")
                      .arg(i->valueForKey(QStringLiteral("idiplNumero")).toLongLong())
                      .arg(i->valueForKey(QStringLiteral("mrsemKey")).toLongLong())
                      .arg(versionChargee(i, QStringLiteral("imrsemVersion")));
    return chaine + QLatin1Char('$');
}

// A save refused because a row it writes moved on since it was loaded (or was sent without its
// version): the window shows the rows as now stored.
inline bool refusPourVersion(const QVariantMap& resultat)
{
    const QString code = resultat.value(QStringLiteral("Erreur")).toString();
    return code == QLatin1String("ORA-20942") || code == QLatin1String("ORA-20943") || code == QLatin1String("ORA-20944")
        || code == QLatin1String("ORA-20945") || code == QLatin1String("ORA-20946")
        || code == QLatin1String("ORA-20947") || code == QLatin1String("ORA-20948") || code == QLatin1String("ORA-20949")
        || code == QLatin1String("ORA-20967") || code == QLatin1String("ORA-20968");
}
