#include "OGestionVae.h"

#include "Superviseur.h"

bool OGestionVae::autoriser(int)
{
    auto* s = Superviseur::superviseur();
    if (s && s->pourVae())
        return true;
    refuser(QStringLiteral("Vous n'avez pas les droits pour V.A.E. !"));
    return false;
}
