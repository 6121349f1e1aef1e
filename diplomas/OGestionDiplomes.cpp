/*
 * Ties the diploma manager to its windows: it registers their factories, checks the right behind a
 * tag and relays the mention services to the jury-minutes window. That window is looked up again
 * at each call through jury(), so no pointer to it is kept. When it is absent, the minutes count
 * as closed and the mention text is empty, while construireMention() turns to the free function of
 * the same name.
 */
#include "OGestionDiplomes.h"

#include "CalculsDiplome.h"
#include "OConstanteSupplement.h"
#include "ODiplomeAttestations.h"
#include "ODiplomeSupplements.h"
#include "ODiplomePV.h"
#include "Superviseur.h"

void OGestionDiplomes::enregistrerFenetres()
{
    enregistrerFenetre(QStringLiteral("ODiplomePV"), [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<ODiplomePV>(g); });
    ODiplomeAttestations::enregistrer();
    ODiplomeSupplements::enregistrer();
    // Hosted by the reference-tables manager, under its tag 15.
    OConstanteSupplement::enregistrer();
}

bool OGestionDiplomes::autoriser(int tag)
{
    // The supplements have their own right; every other tag needs the jury's, known or not.
    auto* s = Superviseur::superviseur();
    // Without a supervisor the result is false, so the refusal below covers that case too.
    const bool droit = s && (tag == 703 ? s->aDroitPourSupplement() : s->aDroitPourAction(QStringLiteral("ddipBilan")));
    if (!droit)
        refuser(QStringLiteral("Vous n'avez pas les droits !"));
    return droit;
}

ODiplomePVJury* OGestionDiplomes::jury() const { return dynamic_cast<ODiplomePVJury*>(fenetre(QStringLiteral("ODiplomePV"))); }

bool OGestionDiplomes::lePvEstOuvert() const
{
    auto* j = jury();
    return j && j->lePvEstOuvert();
}

QString OGestionDiplomes::recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                                bool avecBool)
{
    auto* j = jury();
    return j ? j->recupererMentionDeNote(note, seuil, base, avecBool) : QString();
}

int OGestionDiplomes::construireMention(const QString& mention)
{
    auto* j = jury();
    return j ? j->construireMention(mention) : diplome::construireMention(mention);
}
