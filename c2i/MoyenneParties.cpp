/*
 * Turns a candidate's raw grades and states into the input of moyenneDesParties, which computes
 * the mean, and gives an empty mean back as the null value for records.
 */
#include "MoyenneParties.h"

#include "database/c2i/ObtentionC2I.h"
#include "foundation/Value.h"

#include <algorithm>

namespace orvanel::c2i {

using foundation::Decimal;

std::optional<Decimal> notePartie(const QVariant& note)
{
    if (foundation::isEmptyValue(note))
        return std::nullopt;
    if (note.typeId() == QMetaType::QString) {
        const QString t = note.toString();
        // Texts that stand for no grade are caught before parsing, so the result does not depend
        // on how the parser treats them.
        if (t == QLatin1String("<null>") || t == QLatin1String("NaN") || t == QLatin1String("*nil*"))
            return std::nullopt;
        return Decimal::parse(t);
    }
    return Decimal::fromVariant(note);
}

std::optional<Decimal> moyenneParties(const QList<PartieCandidat>& parties, int nbNiveau)
{
    // The mean the certificate's obtaining is judged on: a part's state stands for a validation
    // without its grade.
    QList<PartieNotee> notees;
    for (const PartieCandidat& p : parties)
        notees.append({notePartie(p.note), !foundation::isEmptyValue(p.etat) && p.etat.toLongLong() != 0});
    // With 3 parts and nbNiveau 5, 3 is passed, so the count does not run past the list.
    return moyenneDesParties(notees, std::min<int>(nbNiveau, int(parties.size())));
}

QVariant moyennePartiesValeur(const QList<PartieCandidat>& parties, int nbNiveau)
{
    const auto m = moyenneParties(parties, nbNiveau);
    return m ? m->toVariant() : foundation::null();
}

} // namespace orvanel::c2i
