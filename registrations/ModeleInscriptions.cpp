/*
 * Turns raw registration values into decisions, sums and texts: markers, refusals, credit totals
 * and the chains passed to bulk procedures. A refusal function returns the message to show, or
 * nothing when the change may go ahead. The chain builders lay out their fields as rows and hand
 * them to one encoder, so a single bad field cancels the whole chain.
 */
#include "ModeleInscriptions.h"

#include "Superviseur.h"
#include "foundation/Value.h"


namespace inscriptions {

namespace {

bool vide(const QString& s) { return s.isEmpty(); }

} // namespace

// Adding 2 before the second modulo brings a negative remainder back to 0 or 1: -1 % 2 is -1, then
// (-1 + 2) % 2 is 1.
int parite(int semestre) { return ((semestre % 2) + 2) % 2; }

bool estUeConservee(const QVariant& imrueParcours) { return foundation::displayText(imrueParcours) == UeConservee; }
bool estUeAilleurs(const QVariant& imrueParcours) { return foundation::displayText(imrueParcours) == UeAilleurs; }
bool estDejaBascule(const QVariant& imrecTemoin) { return foundation::displayText(imrecTemoin) == QLatin1String("+"); }

QString cleMouchard(const QVariantList& valeurs)
{
    QStringList textes;
    for (const auto& v : valeurs)
        textes << foundation::displayText(v);
    return textes.join(QLatin1Char('-'));
}

std::optional<QString> refusChangement(const QVariant& courant) { return dispenseBloquante(codeDe(courant)); }

std::optional<QString> refusDispense(const QVariant& courant, const QString& nouveau, const QString& note)
{
    if (vide(nouveau))
        return QStringLiteral("Initialisation introuvable !");
    if (auto refus = refusChangement(courant))
        return refus;
    const int code = codeDe(nouveau);
    if (!dispenseChoisissableALaMain(code))
        return QStringLiteral("Valeur de Dispense non utilisable par ce module !");
    if (dispenseExigeUneNote(code) && vide(note))
        return QStringLiteral("Pas de Note saisie !");
    return std::nullopt;
}

std::optional<QString> refusDispenseSemestre(const QString& nouveau, const QString& justification)
{
    if (dispenseExigeUneJustification(codeDe(nouveau)) && vide(justification))
        return QStringLiteral("Pour une telle dispense, il faut saisir l'information la justifiant !");
    return std::nullopt;
}

TotauxCredits totauxCredits(const QList<LigneCredits>& lignes)
{
    TotauxCredits t;
    for (const auto& l : lignes) {
        if (dispenseHorsCredits(codeDe(l.dispense)))
            continue;
        // Points that do not convert count as zero, so one unreadable item does not stop the sum.
        const foundation::Decimal points = foundation::Decimal::fromVariant(l.points).value_or(foundation::Decimal());
        t.total = t.total + points;
        if (codeDe(l.etat) > 0)
            t.acquis = t.acquis + points;
    }
    return t;
}

std::optional<QString> chaine(const QList<QVariantList>& items)
{
    QString texte;
    // The rows (12, 3) and (15, 4) give "12$3$15$4$$".
    for (const auto& item : items)
        for (const QVariant& champ : item) {
            const QString s = foundation::displayText(champ);
            if (s.isEmpty() || s.contains(QLatin1Char('$')))
                return std::nullopt;
            texte += s + QLatin1Char('$');
        }
    return texte + QLatin1Char('$');
}

std::optional<QString> chaineUes(const QList<UeChainee>& ues)
{
    QList<QVariantList> items;
    for (const auto& u : ues)
        items << QVariantList{u.mrueKey, u.msemOrdre};
    return chaine(items);
}

std::optional<QString> chaineEcs(const QList<EcChainee>& ecs)
{
    QList<QVariantList> items;
    // The order inside the braces is the order in the chain: unit key, element key, semester
    // number.
    for (const auto& e : ecs)
        items << QVariantList{e.mrueKey, e.mrecKey, e.msemOrdre};
    return chaine(items);
}

std::optional<QString> chaineEtudiants(const QVariantList& idiplNumeros)
{
    QList<QVariantList> items;
    for (const auto& n : idiplNumeros)
        items << QVariantList{n};
    return chaine(items);
}

QVariantMap argumentsAudit(const QVariant& agent, const QString& alias)
{
    return {{QStringLiteral("dmouqui"), agent}, {QStringLiteral("dmouapp"), alias}};
}

QVariantMap argumentsAudit(const Superviseur& s)
{
    return argumentsAudit(QVariant(s.agent()), s.parameters().value(QStringLiteral("APP_ALIAS")).toString());
}

QStringList tables::inscriptions()
{
    // Ue names such as UeConservee mean the table names here: inside this nested namespace they
    // hide the one-character markers of the enclosing one.
    return {Semestre, Ue, UeAilleurs, UeConservee, Ec, EcLibre, EcConserve, EcCarte, EcRemplace, EcPatrimoine, Ap, Elt};
}

} // namespace inscriptions
