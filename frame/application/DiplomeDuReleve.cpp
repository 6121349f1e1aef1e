#include "DiplomeDuReleve.h"

#include "KVADataBusOC.h"
#include "Superviseur.h"

orm::RecordPtr diplomeDuReleve(Superviseur& app, int fspnKey, int niveau, const QVariant& annee, int mrsemKey)
{
    orm::RecordPtr diplome = app.diplomeReference();
    for (const auto& s : app.substitutionsReferenceAvecSens(QStringLiteral("FROM"), fspnKey, niveau, mrsemKey)) {
        const auto droits = app.superDataBus()->fetchArray(
            QStringLiteral("VVrelDroitHabilitation"),
            QStringLiteral("toVrelDroitDiplome.dlogKey = %d and fannKey = %@ and fspnKey = %@ and toVrelFormationHabilitation.fhabNiveau = %@"),
            {app.agent(), annee, s->valueForKey(QStringLiteral("fspnKeyTo")), s->valueForKey(QStringLiteral("fhabNiveauTo"))}, {});
        // Without the user's rights row on the target, the diploma held so far names the transcript.
        if (!droits.isEmpty())
            diplome = droits.first();
    }
    return diplome;
}
