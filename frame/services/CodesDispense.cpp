/*
 * Reads exemption codes from loosely typed values and answers what each code allows, demands or
 * forbids. It also picks the code a new registration starts with. The functions keep no state
 * between calls and can be used in any order.
 */
#include "CodesDispense.h"

#include "foundation/Value.h"

#include <QRegularExpression>

namespace inscriptions {

int codeDe(const QVariant& v)
{
    if (foundation::isEmptyValue(v))
        return 0;
    if (v.typeId() != QMetaType::QString)
        return v.toInt();
    // Text after the number is ignored: " 12 abc" gives 12, while "abc" gives 0, as does a number
    // too large for an int.
    static const QRegularExpression debut(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = debut.match(v.toString());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int dispenseRapide(bool aLaCarte) { return aLaCarte ? dispense::ALaCarte : dispense::Aucune; }

bool dispenseChoisissableALaMain(int code)
{
    switch (code) {
    case 1: case 2: case 3: case 8: case 9: case 20: return false;
    // Only exclusions are listed, so a code added later can be chosen by hand unless it is named
    // above.
    default: return true;
    }
}

bool dispenseExigeUneNote(int code) { return code == 4 || code == 12 || code == 14; }

bool dispenseExigeUneJustification(int code) { return code == 5 || code == 6 || code == 7 || code == 13; }

std::optional<QString> dispenseBloquante(int code)
{
    if (code == 3 || code == 8 || code == 20)
        return QStringLiteral("Situation Etudiant conflictuelle !");
    if (code == 1)
        return QStringLiteral("Etudiant Reoriente !");
    return std::nullopt;
}

bool dispenseHorsCredits(int code) { return code == dispense::Patrimoine || code == dispense::HorsCredits; }

int dispenseParDefaut(const QVariant& typeInscription, const QVariant& resCode)
{
    const QString res = foundation::displayText(resCode).trimmed();
    // The result code is tested before the registration type and wins over it: type 9 with "H"
    // gives 8, not 9. The letters must be capitals.
    if (res == QLatin1String("1"))
        return dispense::Reoriente;
    if (res == QLatin1String("D") || res == QLatin1String("E") || res == QLatin1String("Z"))
        return dispense::Conflit;
    if (res == QLatin1String("H"))
        return dispense::Deces;
    return codeDe(typeInscription) == 9 ? dispense::NonIdentifie : dispense::Aucune;
}

} // namespace inscriptions
