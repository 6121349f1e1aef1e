/*
 * Answers the minutes window with little more than the constants and keys it was given. The keys
 * are taken from the reference diploma by initialiserConstantes, which must therefore run before
 * step 0 looks for mention floors with them.
 */
#include "GrilleJuryAttente.h"

#include "Mentions.h"
#include "Superviseur.h"
#include "ui/Alert.h"

void GrilleJuryAttente::initialiserConstantes(const ConstantesJury& c)
{
    constantes = c;
    // Without a Superviseur or a reference diploma the three values fall to 0.
    const orm::RecordPtr diplome = Superviseur::superviseur() ? Superviseur::superviseur()->diplomeReference() : nullptr;
    fspnKey = diplome ? diplome->valueForKey(QStringLiteral("fspnKey")).toInt() : 0;
    fannKey = diplome ? diplome->valueForKey(QStringLiteral("fannKey")).toInt() : 0;
    niveau = diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt() : 0;
}

bool GrilleJuryAttente::validerEtape0()
{
    // The count restarts even when the step is then refused.
    etapes = 0;
    KVADataBusOC* bus = Superviseur::superviseur() ? Superviseur::superviseur()->superDataBus() : nullptr;
    // A missing data bus is refused with the same alert as an empty result.
    if (!bus || bus->fetchArray(QStringLiteral("VrelMaquetteMention"), QStringLiteral("fspnKey = %d and fannKey = %d"), {fspnKey, fannKey}, {})
                    .isEmpty()) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE"), QStringLiteral("Il manque les mentions propres a cette formation - voir les constantes du BILAN..."),
                       QStringLiteral("OK"));
        return false;
    }
    return true;
}

void GrilleJuryAttente::nettoyerConstantes()
{
    constantes = {};
    fspnKey = fannKey = niveau = 0;
    etapes = 0;
}

QString GrilleJuryAttente::recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                                  bool compense)
{
    // No floors are loaded here, so the rule is given an empty list.
    return mentionDeNote(note, seuil, base, {}, compense).code;
}

int GrilleJuryAttente::construireMention(const QString& code) { return codeDeMention(code, {}); }
