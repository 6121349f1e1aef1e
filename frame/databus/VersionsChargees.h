#pragma once
// What a window loaded of the rows it saves that others may write too: each row's version, sent
// back with the save so that the row is refused once another user has stored it since.
#include "KVADataBusOC.h"
#include "access/Qualifier.h"
#include "access/Record.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>
#include <QVariantMap>

#include <functional>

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

// The versions of a student's semester registrations of the year as stored now: what a window
// sends that has just read what it shows of him.
inline QString versionsDeLEtudiant(KVADataBusOC& bus, const QVariant& etudiant, const QVariant& annee)
{
    return chaineDesSemestres(bus.fetchEntityName(QStringLiteral("VrelInscriptionSemestre"),
                                                  orm::Qualifier::parse(QStringLiteral("idiplNumero = %@ and fannKey = %@"), {etudiant, annee}), {}));
}

// A grid's students' semester registrations of the year, read once with its rows: a save sends
// its students' versions and the grid saves on from those it gives back.
class VersionsDesEtudiants {
public:
    // Every semester registration of the year, kept for the students `garder` accepts.
    bool charger(KVADataBusOC& bus, const QVariant& annee, const std::function<bool(qlonglong)>& garder)
    {
        versions_.clear();
        const orm::Entity& e = bus.dataBusModel().entityOrThrow(QStringLiteral("VrelInscriptionSemestre"));
        const int idipl = e.attributeIndex(QStringLiteral("idiplNumero")), mrsem = e.attributeIndex(QStringLiteral("mrsemKey")),
                  version = e.attributeIndex(QStringLiteral("imrsemVersion"));
        return bus.parcourirEntityName(
            QStringLiteral("VrelInscriptionSemestre"), orm::Qualifier::parse(QStringLiteral("fannKey = %@"), {annee}),
            [&](const QVariant* v) {
                if (garder(v[idipl].toLongLong()))
                    versions_[v[idipl].toLongLong()] +=
                        QStringLiteral("%1$%2$%3$").arg(v[idipl].toLongLong()).arg(v[mrsem].toLongLong()).arg(v[version].toLongLong());
            },
            {QStringLiteral("idiplNumero"), QStringLiteral("mrsemKey"), QStringLiteral("imrsemVersion")});
    }
    QString chaine(const QList<qlonglong>& etudiants) const
    {
        QString c;
        for (const qlonglong e : etudiants)
            c += versions_.value(e);
        return c + QLatin1Char('$');
    }
    // The chain a save gave back: its students' versions as now stored.
    void reprendre(const QList<qlonglong>& etudiants, const QString& rendue)
    {
        for (const qlonglong e : etudiants)
            versions_.remove(e);
        const QStringList champs = rendue.split(QLatin1Char('$'), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i + 2 < champs.size(); i += 3)
            versions_[champs[i].toLongLong()] += QStringLiteral("%1$%2$%3$").arg(champs[i], champs[i + 1], champs[i + 2]);
    }

private:
    QHash<qlonglong, QString> versions_;
};

// A save refused because a row it writes moved on since it was loaded (or was sent without its
// version): the window shows the rows as now stored.
inline bool refusPourVersion(const QVariantMap& resultat)
{
    static const QStringList codes{"ORA-20942", "ORA-20943", "ORA-20944", "ORA-20945", "ORA-20946", "ORA-20947", "ORA-20948", "ORA-20949", "ORA-20967",
                                   "ORA-20968", "ORA-20969", "ORA-20972", "ORA-20973", "ORA-20974", "ORA-20975", "ORA-20976", "ORA-20977",
                                   "ORA-20978", "ORA-20979", "ORA-20980", "ORA-20981", "ORA-20982", "ORA-20983", "ORA-20984", "ORA-20985",
                                   "ORA-20986", "ORA-20987", "ORA-20988", "ORA-20989", "ORA-20990", "ORA-20991", "ORA-20992", "ORA-20993",
                                   "ORA-20994", "ORA-20995", "ORA-20996"};
    return codes.contains(resultat.value(QStringLiteral("Erreur")).toString());
}
