/*
 * Prepares a PostgreSQL database on the owner's connection, then runs procedures under a second
 * login. ouvrirServeur() must come first: appeler() copies the settings it leaves and changes the
 * user and the password.
 */
#include "LoginServeur.h"

#include "TestBackends.h"
#include "database/core/RolesServeur.h"
#include "database/core/Schema.h"

#include <QUuid>

void LoginServeur::ouvrirServeur(const QString& prefixe)
{
    // PostgreSQL roles belong to the whole server, not to one database, so eight random hex digits
    // keep this name apart from a role made by another run.
    login = prefixe + QUuid::createUuid().toString(QUuid::Id128).left(8);
    reglages = *database::settingsFromAddress(testing_support::emptyPostgresAddress(orvanel::standardModel()), qEnvironmentVariable("PGPASSWORD"));
    proprietaire = std::make_unique<database::Database>(reglages, orvanel::standardModel());
    faculty = testing_support::loadFacultyFixture(*proprietaire, login);
    creerLoginDeTest(*proprietaire, login);
}

void creerLoginDeTest(database::Database& proprietaire, const QString& login)
{
    orvanel::preparerDroitsServeur(proprietaire);
    orvanel::creerLoginServeur(proprietaire, login);
    QByteArray motDePasse = ("mdp-" + login).toUtf8();
    orvanel::definirMotDePasseServeur(proprietaire, login, motDePasse);
}

database::CallOutcome LoginServeur::appeler(const QString& procedure, const QVariantMap& arguments) const
{
    database::ConnectionSettings s = reglages;
    s.user = login;
    s.password = "mdp-" + login;
    database::Database base(s, orvanel::standardModel(), {}, database::SchemaMode::Expect);
    database::ProcedureRunner runner(base, orvanel::standardProcedures());
    return runner.call(procedure, arguments);
}
