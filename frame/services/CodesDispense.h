#pragma once
// What the exemption codes (rows of VrelConstanteDispense) mean to the windows that set them: the
// registration windows and the validation of prior experience.
#include <QString>
#include <QVariant>

#include <optional>

namespace inscriptions {

// A code as the windows read it: the leading integer of its text, 0 for nothing.
int codeDe(const QVariant& v);

// Exemption codes (rows of VrelConstanteDispense) the windows give a meaning to.
namespace dispense {
constexpr int Aucune = 0;         // no exemption; the quick button's code on most lists
constexpr int Reoriente = 1;      // result code "1"
constexpr int Conflit = 3;        // result codes "D", "E", "Z"
constexpr int Assiduite = 5;      // the code an activity exemption is checked under
constexpr int Deces = 8;          // result code "H"
constexpr int NonIdentifie = 9;   // administrative registration of type 9
constexpr int Patrimoine = 10;    // carried over from an earlier year
constexpr int ALaCarte = 11;      // the quick button's code on the à-la-carte list
constexpr int HorsCredits = 99;
} // namespace dispense

// The code the quick exemption button sets: 11 on the à-la-carte list, 0 elsewhere.
int dispenseRapide(bool aLaCarte);

// Codes that only the database or the grids set (1, 2, 3, 8, 9, 20).
bool dispenseChoisissableALaMain(int code);
// Codes that go with a mark (4, 12, 14).
bool dispenseExigeUneNote(int code);
// Codes that, on a semester, go with the information that justifies them (5, 6, 7, 13).
bool dispenseExigeUneJustification(int code);
// A registration holding one of these cannot be changed: the refusal's text (1, 3, 8, 20).
std::optional<QString> dispenseBloquante(int code);
// Codes whose items count in no credit total (10, 99).
bool dispenseHorsCredits(int code);

// The code a registration made from the element grids starts with: 9 for a registration of type
// 9, else 0; the result code "1" makes it 1, "D", "E" or "Z" 3, "H" 8.
int dispenseParDefaut(const QVariant& typeInscription, const QVariant& resCode);

} // namespace inscriptions
