#pragma once
// The C2I right, read again from the parameter VREL_C2I when a write runs: a login taken off the
// list since the program started writes nothing more.
namespace c2i {

// Says the refusal ("Impossible ..." / "Vous n'avez pas les droits pour le C2I !") when the
// user is not listed.
bool verifierDroitC2I();
// The same without the alert, for a caller that tells the refusal itself.
bool aDroitC2I();

} // namespace c2i
