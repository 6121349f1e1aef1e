#include "OGestionDiplomes.h"

#include "Superviseur.h"

bool OGestionDiplomes::autoriser(int tag)
{
    auto* s = Superviseur::superviseur();
    bool droit = true;
    if (tag == 701 || tag == 702)
        droit = s && s->aDroitPourAction(QStringLiteral("ddipBilan"));
    else if (tag == 703)
        droit = s && s->aDroitPourSupplement();
    if (!droit)
        refuser(QStringLiteral("Vous n'avez pas les droits !"));
    return droit;
}

bool OGestionDiplomes::lePvEstOuvert() const
{
    auto* pv = dynamic_cast<ODiplomePVJury*>(fenetre(QStringLiteral("ODiplomePV")));
    return pv && pv->lePvEstOuvert();
}
