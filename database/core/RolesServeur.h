#pragma once
// The shared PostgreSQL database decides who may write. Every staff login is a role of the
// server, member of the application's group role; the owner of the schema makes them and is
// used only by the administration commands. The group reads the program's tables and views and
// writes only the rows the model's guards allow it: row-level security policies check the new
// rows, a trigger the old ones, both with the windows' own refusal.
#include "database/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvanel {

// A role's or database's name quoted as an identifier (a login may hold a dot).
QString identifiantServeur(const QString& nom);

// The group role of the database's logins: "<database>_utilisateurs".
QString roleDesUtilisateurs(database::Database& proprietaire);

// Makes the group role and gives it what it may do: connect, read the model's tables and views
// (not the accounts' hashes), write the guarded tables under their policies, add audit rows that
// the server stamps with its own user. Run again after every schema change. One transaction.
void preparerDroitsServeur(database::Database& proprietaire);

// The statements that guard one table, for the group role named (policies, trigger, grants).
QStringList instructionsDeGarde(const orm::Model& model, const orm::Entity& entite, const QString& groupe);

// Makes the login's role, member of the group, unless it is one already. A role of the server
// that is not a login of this application is refused (it may be an administrator's).
void creerLoginServeur(database::Database& proprietaire, const QString& login);

// Sets the login's password as a SCRAM verifier computed here, so that the clear password never
// travels to the server nor sits in its logs. The bytes of the password are cleared.
void definirMotDePasseServeur(database::Database& proprietaire, const QString& login, QByteArray& motDePasse);

} // namespace orvanel
