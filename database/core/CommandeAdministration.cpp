/*
 * Turns a command line into an open database, or into a written reason and a null pointer. The
 * address is settled first, from the most explicit source to the least, then parsed together with
 * the password from the environment, and only then is a connection tried. Callers must therefore
 * test the pointer before using it. Reading options, rewording a server refusal and writing the
 * audit row are separate steps that keep no state between them.
 */
#include "database/core/CommandeAdministration.h"

#include "database/core/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace orvanel {

QString argumentApres(const QStringList& args, const QString& option)
{
    // The first occurrence wins when an option is repeated. A value beginning with "--" counts as
    // missing, so "--url --level 2" gives an empty address and the next source is asked.
    const qsizetype i = args.indexOf(option);
    if (i < 0 || i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
        return {};
    return args[i + 1].trimmed();
}

QString texteDeLEchec(const QString& erreur)
{
    // The match is on fragments of the message, case included, so a server that words its refusals
    // in another language falls through to the raw text below.
    if (erreur.contains(QLatin1String("ORA-20100")) || erreur.contains(QLatin1String("permission denied"))
        || erreur.contains(QLatin1String("must have CREATEROLE")))
        return QStringLiteral("le login de --url n'a pas le droit d'écrire ce que la commande écrit : "
                              "elle se lance comme propriétaire de la base (--url postgresql://PROPRIÉTAIRE@HÔTE/BASE)");
    return erreur;
}

QString adresseEmbarquee()
{
    // The same file as the program's own first start makes.
    return QStringLiteral("sqlite:")
           + QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("orvanel.db"));
}

std::unique_ptr<database::Database> ouvrirBaseAdministration(const QStringList& args, QTextStream& messages)
{
    QString adresse = argumentApres(args, QStringLiteral("--url"));
    if (adresse.isEmpty())
        adresse = qEnvironmentVariable("ORVANEL_DB_URL");
    // QSettings() without arguments finds its store through the application and organisation
    // names, so these must be set on the application before a command gets here.
    if (adresse.isEmpty())
        adresse = QSettings().value(QStringLiteral("database/url")).toString();
    if (adresse.isEmpty())
        adresse = adresseEmbarquee();
    const auto settings = database::settingsFromAddress(adresse, qEnvironmentVariable("ORVANEL_DB_PASSWORD"));
    if (!settings) {
        messages << QStringLiteral("Adresse de base non valable (postgresql://UTILISATEUR@HÔTE/BASE ou sqlite:FICHIER, "
                                   "mot de passe dans ORVANEL_DB_PASSWORD).")
                 << Qt::endl;
        return nullptr;
    }
    // Tested before the constructor below, so that a mistyped path ends in a message and not in an
    // attempt to open it.
    if (settings->kind == database::ConnectionSettings::Kind::SQLite && !QFileInfo::exists(settings->path)) {
        messages << QStringLiteral("Base absente : %1. Démarrez une fois le programme, ou préparez-la avec --init-database.")
                        .arg(settings->path)
                 << Qt::endl;
        return nullptr;
    }
    try {
        // A shared schema changes only through --upgrade-database, which renews the logins' policies.
        if (settings->kind == database::ConnectionSettings::Kind::PostgreSQL)
            return std::make_unique<database::Database>(*settings, standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Expect);
        // Reached for the embedded file alone, which is given the upgrade steps on opening, unlike
        // the shared schema above.
        return std::make_unique<database::Database>(*settings, standardModel(), standardUpgrade());
    } catch (const std::exception& e) {
        // The driver's text names the server, never the password.
        messages << QStringLiteral("La base n'a pas pu être ouverte : %1").arg(QString::fromUtf8(e.what())) << Qt::endl;
        return nullptr;
    }
}

void auditerCommande(database::Database& db, const QString& commande, const QString& operation, const QString& table,
                     const QString& enregistrement)
{
    // Texts are cut to a fixed length before the insert: a 60-character command name keeps its
    // first 50 characters. The time is the local clock of the machine running the command.
    db.insertRow(QStringLiteral("VrelDroitMouchard"), {{QStringLiteral("dmouApplication"), commande.left(50)},
                                                       {QStringLiteral("dmouOperation"), operation.left(50)},
                                                       {QStringLiteral("dmouTable"), table.left(50)},
                                                       {QStringLiteral("dmouEnregistrement"), enregistrement.left(200)},
                                                       {QStringLiteral("dmouQuand"), QDateTime::currentDateTime()}});
}

} // namespace orvanel
