#pragma once
// The lock of jury minutes (VrelBilanLock): one holder per track-semester of a speciality and
// year, named by the session token its program made at start. Every save of a jury grid or of one
// of its details is made under the lock of the minutes it belongs to.
#include "database/Procedures.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace orvanel {

struct VerrouPV {
    qlonglong dlogKey = 0;
    QString client, depuis, session; // the holder's login, "dd/MM/yyyy HH:mm", its session token
    QVariant pid;                    // its server process on a shared database
};

// The lock of the minutes keyed {fspnKey, mrsemKey, fannKey}. With `partage`, a shared database
// keeps it from being taken over until the transaction ends.
std::optional<VerrouPV> verrouPV(database::ProcedureContext& c, const QVariantMap& cle, bool partage = false);

// A save of the jury that names its session (bloksession) and its minutes (fspnkey, mrsemkey,
// fannkey) is refused, before anything is written, once the lock of those minutes is no longer
// that session's: taken over by another program, or released. Without a session the call is
// one from outside the minutes and goes on as before.
void verifierVerrouPV(database::ProcedureContext& c);

// Refuses the save of a student's row that another user changed since it was loaded, naming the
// student of registration `idipl` ("NOM Prénom (numéro)").
[[noreturn]] void refuserLigneChangee(database::ProcedureContext& c, qlonglong idipl);

// Refuses the save of a student's row sent without the version it was loaded with: it would write
// over whatever another user stored since.
[[noreturn]] void refuserSansVersion(database::ProcedureContext& c, qlonglong idipl);

} // namespace orvanel
