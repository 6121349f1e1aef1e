#include "MoyenneParties.h"

#include "foundation/Value.h"

namespace orvanel::c2i {

using foundation::Decimal;

std::optional<Decimal> notePartie(const QVariant& note)
{
    if (foundation::isEmptyValue(note))
        return std::nullopt;
    if (note.typeId() == QMetaType::QString) {
        const QString t = note.toString();
        if (t == QLatin1String("<null>") || t == QLatin1String("NaN") || t == QLatin1String("*nil*"))
            return std::nullopt;
        return Decimal::parse(t);
    }
    return Decimal::fromVariant(note);
}

std::optional<Decimal> moyenneParties(const QList<PartieCandidat>& parties, int nbNiveau)
{
    Decimal somme;
    qlonglong compte = 0;
    const int n = std::min<int>(nbNiveau, int(parties.size()));
    for (int k = 0; k < n; ++k) {
        if (const auto note = notePartie(parties[k].note)) {
            somme = somme + *note;
            ++compte;
            continue;
        }
        const QVariant& etat = parties[k].etat;
        // A part neither graded nor obtained leaves the candidate without a mean.
        if (foundation::isEmptyValue(etat) || etat.toLongLong() == 0)
            return std::nullopt;
    }
    if (compte == 0)
        return std::nullopt;
    return (somme / Decimal(compte)).rounded(2);
}

QVariant moyennePartiesValeur(const QList<PartieCandidat>& parties, int nbNiveau)
{
    const auto m = moyenneParties(parties, nbNiveau);
    return m ? m->toVariant() : foundation::null();
}

} // namespace orvanel::c2i
