/*
 * Keeps the versions of the students' registrations in step between the deliberation grid, its
 * details and their saves. A save takes its students out of the result chain with premiersChamps,
 * sends their versions with chaine and calls avancer once the procedure has succeeded. completer
 * reads the version of a student the map lacks.
 */
#include "VersionsJury.h"

#include "KVADataBusOC.h"
#include "access/Qualifier.h"

#include <QStringList>

namespace versions_jury {

QString chaine(const QVariantMap& versions, const QList<int>& etudiants)
{
    QString out;
    QList<int> vus;
    for (int e : etudiants) {
        if (vus.contains(e))
            continue;
        vus << e;
        const QVariantList v = versions.value(QString::number(e)).toList();
        if (v.size() == 2)
            out += QStringLiteral("%1$%2$%3$").arg(e).arg(v[0].toInt()).arg(v[1].toInt());
    }
    return out + QLatin1Char('$');
}

void avancer(QVariantMap& versions, const QList<int>& etudiants)
{
    for (int e : etudiants) {
        const auto i = versions.find(QString::number(e));
        if (i == versions.end())
            continue;
        const QVariantList v = i->toList();
        if (v.size() == 2)
            *i = QVariantList{v[0], v[1].toInt() + 1};
    }
}

QList<int> premiersChamps(const QString& chaine, int n)
{
    QStringList champs = chaine.split(QLatin1Char('$'));
    QList<int> out;
    // Takes whole records only: with n = 3, 7$0$12,5$9$1$$$ splits into eight parts, and the loop
    // stops after giving 7 and 9.
    for (qsizetype i = 0; i + n <= champs.size(); i += n)
        if (!champs[i].isEmpty())
            out << champs[i].toInt();
    return out;
}

void completer(QVariantMap& versions, KVADataBusOC& bus, int etudiant, const QVariant& annee, int parite)
{
    if (versions.contains(QString::number(etudiant)))
        return;
    // The first registration of the right parity wins. When none matches, the map stays as it was
    // and chaine leaves the student out.
    for (const orm::RecordPtr& s : bus.fetchEntityName(QStringLiteral("VrelInscriptionSemestre"),
                                                       orm::Qualifier::parse(QStringLiteral("idiplNumero = %d and fannKey = %@"), {etudiant, annee}), {}))
        if (s->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionSem.toVrelMaquetteSemestre.msemOrdre")).toInt() % 2 == parite % 2) {
            versions.insert(QString::number(etudiant), QVariantList{s->valueForKey(QStringLiteral("mrsemKey")), s->valueForKey(QStringLiteral("imrsemVersion"))});
            return;
        }
}

} // namespace versions_jury
