#pragma once
// What the administration commands that stand in for the outside applications share: the
// database they work on and the audit entry of what they wrote.
#include "database/Database.h"

#include <QStringList>
#include <QTextStream>

#include <memory>

namespace orvanel {

// The value after an option ("--url ADDRESS"), trimmed; empty when the option is absent or is
// followed by another option.
QString argumentApres(const QStringList& args, const QString& option);

// The text of a command's failure: the server's refusal of a login that is not the database's
// owner said in words, any other text as it stands.
QString texteDeLEchec(const QString& erreur);

// The address of the embedded database the program opens in the user's data folder.
QString adresseEmbarquee();

// The database a command works on, the one the program itself would open: --url, else
// ORVANEL_DB_URL, else the setting database/url, else the embedded file (which the program's first
// start makes: a missing file is not made here). The password of a shared database comes only
// from ORVANEL_DB_PASSWORD. Nothing, with the reason written, when it cannot be opened.
std::unique_ptr<database::Database> ouvrirBaseAdministration(const QStringList& args, QTextStream& messages);

// The audit entry of a command's write, inside the caller's transaction: no login wrote it, the
// command did.
void auditerCommande(database::Database& db, const QString& commande, const QString& operation, const QString& table,
                     const QString& enregistrement);

} // namespace orvanel
