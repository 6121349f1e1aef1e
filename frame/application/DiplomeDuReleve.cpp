/*
 * Finds the rights row whose diploma year names a transcript: it walks the substitutions, looks
 * each target up among the user's rights, and falls back on the main window's choice.
 */
#include "DiplomeDuReleve.h"

#include "KVADataBusOC.h"
#include "Superviseur.h"

orm::RecordPtr cibleDeSubstitution(Superviseur& app, int fspnKey, int niveau, const QVariant& annee, int mrsemKey)
{
    orm::RecordPtr cible;
    // The loop does not stop at a hit: when two targets both have a rights row, the second one
    // wins.
    for (const auto& s : app.substitutionsReferenceAvecSens(QStringLiteral("FROM"), fspnKey, niveau, mrsemKey)) {
        const auto droits = app.superDataBus()->fetchArray(
            QStringLiteral("VVrelDroitHabilitation"),
            QStringLiteral("toVrelDroitDiplome.dlogKey = %d and fannKey = %@ and fspnKey = %@ and toVrelFormationHabilitation.fhabNiveau = %@"),
            {app.agent(), annee, s->valueForKey(QStringLiteral("fspnKeyTo")), s->valueForKey(QStringLiteral("fhabNiveauTo"))}, {});
        // A target without the user's rights row leaves the one found so far.
        if (!droits.isEmpty())
            cible = droits.first();
    }
    return cible;
}

orm::RecordPtr diplomeDuReleve(Superviseur& app, int fspnKey, int niveau, const QVariant& annee, int mrsemKey)
{
    const orm::RecordPtr cible = cibleDeSubstitution(app, fspnKey, niveau, annee, mrsemKey);
    return cible ? cible : app.diplomeReference();
}
