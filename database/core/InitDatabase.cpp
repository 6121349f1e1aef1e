#include "database/core/InitDatabase.h"

#include "database/core/CommandeAdministration.h"
#include "database/core/DelaisServeur.h"
#include "database/core/FirstStart.h"
#include "database/core/ReferenceData.h"
#include "database/core/RolesServeur.h"
#include "database/core/Schema.h"
#include "foundation/SystemUser.h"

#include <QRegularExpression>

#include <memory>
#include <optional>

namespace orvanel {

namespace {

QString usage()
{
    return QStringLiteral("Usage : orvanel --init-database [--url postgresql://UTILISATEUR@HÔTE/BASE | --url sqlite:FICHIER] "
                          "[--login LOGIN] (mot de passe de la base dans ORVANEL_DB_PASSWORD)");
}

QString usageUpgrade()
{
    return QStringLiteral("Usage : orvanel --upgrade-database [--url postgresql://PROPRIÉTAIRE@HÔTE/BASE | --url sqlite:FICHIER] "
                          "(mot de passe de la base dans ORVANEL_DB_PASSWORD)");
}

// The owner's connection: the address from --url or ORVANEL_DB_URL, its password only from the environment.
std::optional<database::ConnectionSettings> adresseProprietaire(const QStringList& args)
{
    QString address = argumentApres(args, QStringLiteral("--url"));
    if (address.isEmpty())
        address = qEnvironmentVariable("ORVANEL_DB_URL");
    return database::settingsFromAddress(address, qEnvironmentVariable("ORVANEL_DB_PASSWORD"));
}

} // namespace

int runUpgradeDatabase(const QStringList& args, QTextStream& messages)
{
    auto settings = adresseProprietaire(args);
    if (!settings) {
        messages << usageUpgrade() << Qt::endl;
        return 2;
    }
    // Copying the rows of a reshaped table may take its time; waiting on users' locks may not.
    settings->statementTimeoutMs = 0;
    std::unique_ptr<database::Database> db;
    try {
        db = std::make_unique<database::Database>(*settings, standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Upgrade);
        db->upgradeSchema(standardUpgrade());
        // The years kept by an older database get the settings rows of the new tables.
        ajouterConstantesSupplement(*db);
        // The logins' grants and policies follow the model's guards; logins made before the
        // server kept their time limits get them.
        preparerDroitsServeur(*db);
        reglerDelaisDesLogins(*db);
    } catch (const std::exception& e) {
        if (db)
            for (const QString& fait : db->schemaChanges())
                messages << QStringLiteral("Fait : %1").arg(fait) << Qt::endl;
        messages << QStringLiteral("La base n'a pas pu être mise à jour : %1").arg(QString::fromUtf8(e.what())) << Qt::endl
                 << QStringLiteral("Ce qui est fait reste fait ; relancez la commande quand la base est moins occupée.") << Qt::endl;
        return 1;
    }
    if (db->schemaChanges().isEmpty()) {
        messages << QStringLiteral("Le schéma de la base est déjà celui de cette version : rien n'est changé.") << Qt::endl;
        return 0;
    }
    for (const QString& fait : db->schemaChanges())
        messages << QStringLiteral("Fait : %1").arg(fait) << Qt::endl;
    messages << QStringLiteral("Schéma de la base mis à jour.") << Qt::endl;
    return 0;
}

int runInitDatabase(const QStringList& args, QTextStream& messages, const QString& programVersion)
{
    const auto settings = adresseProprietaire(args);
    if (!settings) {
        messages << usage() << Qt::endl;
        return 2;
    }
    QString login = argumentApres(args, QStringLiteral("--login"));
    if (login.isEmpty())
        login = foundation::operatingSystemUser();
    login = login.toLower();
    // The login is stored and later typed in the login panel: a plain name only.
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9][a-z0-9._-]{0,49}$"));
    if (!plain.match(login).hasMatch()) {
        messages << QStringLiteral("Login non valable : %1").arg(login) << Qt::endl << usage() << Qt::endl;
        return 2;
    }
    try {
        database::Database db(*settings, standardModel(), standardUpgrade());
        const bool nouvelle = db.rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db.tableFor(QStringLiteral("Parametres"))))
                                  .value(0)
                                  .value(0)
                                  .toLongLong()
                              == 0;
        prepareDatabase(db, login, programVersion, settings->kind == database::ConnectionSettings::Kind::SQLite);
        // The creator's account, which --set-password gives a password.
        if (db.rows(QStringLiteral("SELECT 1 FROM %1 WHERE CPT_LOGIN = ?").arg(db.tableFor(QStringLiteral("PalstCompte"))), {login})
                .isEmpty())
            db.insertRow(QStringLiteral("PalstCompte"), {{QStringLiteral("cptLogin"), login}});
        // A shared database: the logins' group role and what it may do, and the creator's role.
        preparerDroitsServeur(db);
        creerLoginServeur(db, login);
        reglerDelaisServeur(db, login);
        if (!nouvelle) {
            messages << QStringLiteral("La base avait déjà ses paramètres : rien n'est changé, sinon l'année courante si elle manquait.")
                     << Qt::endl;
            return 0;
        }
    } catch (const std::exception& e) {
        // The driver's text names the server, never the password.
        messages << QStringLiteral("La base n'a pas pu être préparée : %1").arg(QString::fromUtf8(e.what())) << Qt::endl;
        return 1;
    }
    messages << QStringLiteral("Base préparée. Login créateur : %1.").arg(login) << Qt::endl
             << QStringLiteral("Donnez-lui un mot de passe : orvanel --set-password %1 --url ADRESSE").arg(login) << Qt::endl;
    return 0;
}

} // namespace orvanel
