/*
 * Turns values already read into the short texts an attestation prints. Mention floors go through
 * lignes(), which sorts them by key and writes one range per floor; the single-text functions
 * rebuild that list and pick the line by key, so both forms always agree. The remaining functions
 * each format or check one text on their own. Nothing here keeps state.
 */
#include "AttestationsDiplome.h"

#include <algorithm>

namespace attestation {

namespace {

QString plancher(const Decimal& d) { return d.toString(2, QLatin1Char('.')); }

// One line per floor in ascending key order, the mention and its abbreviation before the range
// when asked.
QList<LigneMention> lignes(const QList<PlancherMention>& planchers, bool avecAbreviation)
{
    // The upper bound of a line is the floor that follows by key, not by value, so the ranges only
    // join up when floors rise with their keys. The stable sort keeps floors with equal keys in
    // the order received, and ligneDeCle() then returns the first of them.
    QList<PlancherMention> tries = planchers;
    std::stable_sort(tries.begin(), tries.end(), [](const PlancherMention& a, const PlancherMention& b) { return a.cle < b.cle; });
    QList<LigneMention> resultat;
    for (int i = 0; i < tries.size(); ++i) {
        const PlancherMention& p = tries[i];
        const QString avant = avecAbreviation ? QStringLiteral("mention %1").arg(p.abreviation) : QString();
        // Floors 10 (key 1) and 12 (key 2) give "   ( >= 10.00 et < 12.00 )" and "   ( >= 12.00
        // )"; without an abbreviation the three leading blanks remain.
        const QString texte = i + 1 < tries.size()
                                  ? QStringLiteral("%1   ( >= %2 et < %3 )").arg(avant, plancher(p.plancher), plancher(tries[i + 1].plancher))
                                  : QStringLiteral("%1   ( >= %2 )").arg(avant, plancher(p.plancher));
        resultat << LigneMention{p.cle, texte};
    }
    return resultat;
}

// The line of the floor that has this key, whatever its place among the floors.
QString ligneDeCle(const QList<LigneMention>& lignes, int cle)
{
    for (const LigneMention& l : lignes)
        if (l.cle == cle)
            return l.texte;
    return {};
}

} // namespace

QList<LigneMention> lignesMentions(const QList<PlancherMention>& planchers) { return lignes(planchers, true); }

QList<LigneMention> lignesIntervalles(const QList<PlancherMention>& planchers) { return lignes(planchers, false); }

QString texteMention(const QList<PlancherMention>& planchers, int mentKey, bool avecMention)
{
    return avecMention ? ligneDeCle(lignesMentions(planchers), mentKey) : QString();
}

QString texteIntervalle(const QList<PlancherMention>& planchers, int mentKey) { return ligneDeCle(lignesIntervalles(planchers), mentKey); }

bool sansMention(const QString& laMention)
{
    const QString m = laMention.trimmed();
    return m == QLatin1String("Rj") || m == QLatin1String("7");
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
    // The year must be a plain number: toInt() gives 0 for other text, and the second year would
    // print as 1.
    return QStringLiteral("%1 / %2").arg(annee, QString::number(annee.toInt() + 1));
}

QString refusSignataire(const QString& responsabilite, const QString& responsable)
{
    // The title is checked first, so when both are blank only its message is shown.
    if (responsabilite.trimmed().isEmpty())
        return QStringLiteral("Pas de Responsabilite a mettre sur l'Attestation...");
    if (responsable.trimmed().isEmpty())
        return QStringLiteral("Pas de Responsable a mettre sur l'Attestation...");
    return {};
}

} // namespace attestation
