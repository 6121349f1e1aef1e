#pragma once
// The C2I right, read again from the parameter VREL_C2I when a write runs: a login taken off the
// list since the program started writes nothing more. And the audit entry of a C2I write, one
// more call of the write's own transaction.
#include <QPair>
#include <QString>
#include <QVariantMap>

namespace c2i {

// Says the refusal ("Impossible ..." / "Vous n'avez pas les droits pour le C2I !") when the
// user is not listed.
bool verifierDroitC2I();
// The same without the alert, for a caller that tells the refusal itself.
bool aDroitC2I();

// The call of the audit entry (record, table, action) by the user, made in the transaction of
// the write it records.
QPair<QString, QVariantMap> appelMouchard(const QString& enregistrement, const QString& table, const QString& action);

} // namespace c2i
