/*
 * Registers the description window and grants a tag, whichever it is, when the supervisor reports
 * the V.A.E. right.
 */
#include "OGestionVae.h"

#include "OVaeDescriptif.h"
#include "Superviseur.h"

void OGestionVae::enregistrerFenetres() { OVaeDescriptif::enregistrer(); }

bool OGestionVae::autoriser(int)
{
    auto* s = Superviseur::superviseur();
    if (s && s->pourVae())
        return true;
    refuser(QStringLiteral("Vous n'avez pas les droits pour V.A.E. !"));
    return false;
}
