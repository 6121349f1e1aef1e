#pragma once
// The administrator's command that sets the password of a shared account:
//   orvanel --set-password LOGIN [--url ADDRESS]
// The address of the accounts database is that of the authentication service (see PLIVClient.h),
// given by --url or else by ORVANEL_PLIV_URL. The password is read from standard input, one
// line; on a terminal it is asked twice without echo. Only its Argon2id hash is stored.
// Answers the exit code: 0 done, 1 refused or failed, 2 bad arguments.
#include <QStringList>

class QIODevice;
class QTextStream;

namespace database {
class Database;
}

namespace services {

int runSetPassword(const QStringList& args);

// The same with its input, its messages and the accounts database given; the address is not read.
int runSetPassword(const QStringList& args, QIODevice& input, QTextStream& messages, database::Database& accounts);

} // namespace services
