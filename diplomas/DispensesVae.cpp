#include "DispensesVae.h"

#include "CodesDispense.h"
#include "foundation/Decimal.h"

#include <QRegularExpression>

namespace vae {

namespace {

// The leading integer of a combo's code field, 0 for nothing.
int codeDe(const QString& texte)
{
    static const QRegularExpression debut(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = debut.match(texte);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Code 20 comes from the outside application of the validation itself: here it neither blocks a
// record nor is refused as a new code, unlike on the registration sheet.
std::optional<QString> bloquante(int courant)
{
    if (courant == 20)
        return std::nullopt;
    return inscriptions::dispenseBloquante(courant);
}

} // namespace

QString refusDispense(int courant, const QString& nouveau, const QString& note, double base)
{
    if (nouveau.isEmpty())
        return QStringLiteral("Initialisation introuvable !");
    if (const auto refus = bloquante(courant))
        return *refus;
    const int code = codeDe(nouveau);
    if (code != 20 && !inscriptions::dispenseChoisissableALaMain(code))
        return QStringLiteral("Valeur de Dispense non utilisable par ce module !");
    const QString texte = note.trimmed();
    if (inscriptions::dispenseExigeUneNote(code) && texte.isEmpty())
        return QStringLiteral("Pas de Note saisie !");
    if (texte.isEmpty())
        return {};
    // A sign is no part of a mark: a negative one is out of range, anything else not a number.
    const bool negative = texte.startsWith(QLatin1Char('-'));
    const auto valeur = foundation::Decimal::parseUnsigned(negative ? texte.mid(1) : texte);
    if (!valeur)
        return QStringLiteral("La Note saisie n'est pas un nombre !");
    if ((negative && !valeur->isZero()) || valeur->toDouble() > base)
        return QStringLiteral("La Note doit etre comprise entre 0 et %1 !").arg(base);
    return {};
}

QString refusRetrait(int courant)
{
    if (const auto refus = bloquante(courant))
        return *refus;
    if (courant == inscriptions::dispense::Aucune)
        return QString::fromUtf8("Il n'y a pas de dispense à retirer !");
    return {};
}

QString refusJury(int etat)
{
    if (etat == 0)
        return {};
    const QString quand = etat == 1 || etat == 2 ? QStringLiteral("en session %1").arg(etat) : QString::fromUtf8("(état %1)").arg(etat);
    return QString::fromUtf8("Résultat validé par le jury %1 : il ne peut plus être changé ici !").arg(quand);
}

} // namespace vae
