#pragma once
// One login of the application on the process's shared PostgreSQL database: the owner's
// connection sets the rows up, and the procedures are called on the login's own connection, as the
// program calls them, so that the server itself checks what the login may do. For PostgreSQL
// only: a fixture skips first when testing_support::postgresAvailable() is false.
#include "FacultyFixture.h"
#include "database/Database.h"
#include "database/Procedures.h"

#include <QString>
#include <QVariantMap>

#include <memory>

// Makes login a role of the server on the owner's database, its rights on the tables prepared,
// password "mdp-<login>".
void creerLoginDeTest(database::Database& proprietaire, const QString& login);

struct LoginServeur {
    // Empties the database, loads the small faculty with its rights for a new login named
    // prefixe and a token, and makes that login a role of the server, password "mdp-<login>".
    void ouvrirServeur(const QString& prefixe);
    // The procedure called as the login, on a connection of its own.
    database::CallOutcome appeler(const QString& procedure, const QVariantMap& arguments) const;

    QString login;
    database::ConnectionSettings reglages; // the owner's
    std::unique_ptr<database::Database> proprietaire;
    testing_support::Faculty faculty;
};
