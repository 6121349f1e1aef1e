#include "AttestationsDiplome.h"

#include <algorithm>

namespace attestation {

namespace {

QString plancher(const Decimal& d) { return d.toString(2, QLatin1Char('.')); }

} // namespace

QList<LigneMention> lignesMentions(const QList<PlancherMention>& planchers)
{
    QList<PlancherMention> tries = planchers;
    std::stable_sort(tries.begin(), tries.end(), [](const PlancherMention& a, const PlancherMention& b) { return a.cle < b.cle; });
    QList<LigneMention> lignes;
    for (int i = 0; i < tries.size(); ++i) {
        const PlancherMention& p = tries[i];
        const QString texte = i + 1 < tries.size()
                                  ? QStringLiteral("mention %1   ( >= %2 et < %3 )").arg(p.abreviation, plancher(p.plancher), plancher(tries[i + 1].plancher))
                                  : QStringLiteral("mention %1   ( >= %2 )").arg(p.abreviation, plancher(p.plancher));
        lignes << LigneMention{p.cle, texte};
    }
    return lignes;
}

QString texteMention(const QList<PlancherMention>& planchers, int mentKey, bool avecMention)
{
    if (!avecMention)
        return {};
    // The line of the floor that has this key, whatever its place among the floors.
    for (const LigneMention& l : lignesMentions(planchers))
        if (l.cle == mentKey)
            return l.texte;
    return {};
}

QString titreDecerne(const QString& terme, const QString& titre, const QString& libelle)
{
    return QStringLiteral("%1 %2 %3").arg(terme, titre, libelle);
}

QString premiereLigneChef(const QString& titreChef, const QString& etablissement)
{
    return QStringLiteral("%1 de l'%2").arg(titreChef, etablissement);
}

QString secondeLigneChef(const QString& titreChef)
{
    const QStringList mots = titreChef.split(QLatin1Char(' '));
    // A one-word title has no second word to carry over.
    return mots.size() < 2 ? QString() : QStringLiteral("du %1").arg(mots.at(1));
}

QString anneeImprimee(const QString& annee, bool anneeCivile)
{
    if (anneeCivile)
        return annee;
    return QStringLiteral("%1 / %2").arg(annee, QString::number(annee.toInt() + 1));
}

} // namespace attestation
