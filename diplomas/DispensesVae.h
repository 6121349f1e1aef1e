#pragma once
// What the window of the validation of prior experience refuses before it sets or removes an
// exemption, on values alone. Each answers the text of the first refusal (shown under
// "IMPOSSIBLE..."), or an empty text when the values may be written.
#include <QString>

namespace vae {

// Setting an exemption: the record's current code, the chosen code as the text of its combo item
// (empty when no item is chosen) and the typed mark, given on `base`. In this order: no code
// chosen; a current code that forbids any change (3 and 8, then 1); a code this window may not set
// (1, 2, 3, 8, 9); a code that goes with a mark (4, 12, 14) and no mark; then a typed mark must be a
// number, with a decimal point or comma, from 0 to the base.
QString refusDispense(int courant, const QString& nouveau, const QString& note, double base);

// Removing an exemption: only the current code counts (3 and 8, then 1, then none to remove).
QString refusRetrait(int courant);

// A semester, unit or element whose result a jury validated (its state: 1 or 2, the session) is
// not changed here.
QString refusJury(int etat);

} // namespace vae
