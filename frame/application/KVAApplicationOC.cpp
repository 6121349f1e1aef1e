/*
 * Sets up the program's shared services and opens its database. The constructor reads the
 * configuration first, because the time zone, the printing and the service clients depend on it.
 * initAccesBase then builds the connection dictionary, opens the database and puts the data bus on
 * top; parameter lookups need that bus. The dictionary merges the environment, the settings and
 * the connection service, and the database is a local SQLite file guarded by two locks, a
 * PostgreSQL server, or one handed in through the environment. One instance at a time is reachable
 * through application().
 */
#include "KVAApplicationOC.h"

#include "DataBusWindowHooks.h"
#include "ServiceClients.h"
#include "database/core/FirstStart.h"
#include "database/core/Schema.h"
#include "foundation/PlatformLog.h"
#include "foundation/PropertyList.h"
#include "foundation/SystemUser.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {
KVAApplicationOC* theApplication = nullptr;

// Abbreviations the program's configuration may use for a time zone.
QTimeZone zoneNamed(const QString& name)
{
    static const QHash<QString, QByteArray> abbreviations = {
        {"WEST", "Europe/Lisbon"}, {"WET", "Europe/Lisbon"}, {"CET", "Europe/Paris"},
        {"CEST", "Europe/Paris"},  {"GMT", "UTC"},           {"UTC", "UTC"},
    };
    // A name outside the table is tried as a time zone identifier, such as "Europe/Madrid". An
    // unknown one gives an invalid zone, which initTimeZone tests for.
    const QByteArray id = abbreviations.value(name.toUpper(), name.toUtf8());
    return QTimeZone(id);
}
} // namespace

ApplicationEnvironment ApplicationEnvironment::fromSystem()
{
    ApplicationEnvironment e;
    const QString appDir = QCoreApplication::applicationDirPath();
    // Site variants (logos, templates of the institution) beside the program win over the
    // resources built into it.
    for (const QString& candidate : {appDir + QStringLiteral("/resources"), appDir + QStringLiteral("/../share/orvanel/resources")})
        if (QFileInfo(candidate).isDir())
            e.resourceFolders << QDir(candidate).absolutePath();
    // The built-in resources come last because resourcePath stops at the first folder that has the
    // file.
    e.resourceFolders << QStringLiteral(":/resources");
    e.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    e.operatingSystemUser = foundation::operatingSystemUser();
    e.hostName = QSysInfo::machineHostName();
    QSettings settings;
    e.dockPort = settings.value(QStringLiteral("ZWAppDockPort")).toString();
    e.dockTicket = settings.value(QStringLiteral("ZWAppDockTicket")).toString();
    // Ending the program is a replaceable function, so an environment filled in another way can
    // end it differently or not at all.
    e.exitProcess = [] { QCoreApplication::exit(0); };
    return e;
}

KVAApplicationOC::KVAApplicationOC(ApplicationEnvironment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment))
{
    theApplication = this;
    installer(this);
    // Must come before the rest of the constructor: PLIV_URL is read below from the parameters
    // loaded here.
    initApplication();
    QStringList folders;
    // Each folder is followed at once by its templates subfolder, so a site folder is searched
    // completely before the next one.
    for (const QString& f : env_.resourceFolders)
        folders << f << f + QStringLiteral("/templates");
    printing_ = std::make_unique<documents::Printing>(
        documents::ResourceSettings{folders, {}, {}, {}},
        env_.temporaryFolder.isEmpty() ? documents::TemporaryNames::defaultFolder() : env_.temporaryFolder);
    printing_->setNoFolderHandler([this] { terminate(); });
    const QString pliv = parameters_.value(QStringLiteral("PLIV_URL")).toString();
    // Without an address pliv_ stays null, and the methods that would ask the service answer an
    // empty map.
    if (!pliv.isEmpty())
        pliv_ = std::make_shared<ServicePLIVClient>(pliv);
    dock_ = std::make_shared<ServiceDockClient>();
}

KVAApplicationOC::~KVAApplicationOC()
{
    // The bus goes before the database it works on.
    dataBus_.reset();
    ownDatabase_.reset();
    // A later instance may have taken the place of this one; it must then stay registered.
    if (theApplication == this) {
        theApplication = nullptr;
        installer(nullptr);
    }
}

KVAApplicationOC* KVAApplicationOC::application() { return theApplication; }

QString KVAApplicationOC::resourcePath(const QString& name, const QString& type) const
{
    for (const QString& folder : env_.resourceFolders) {
        const QString path = folder + QLatin1Char('/') + name + QLatin1Char('.') + type;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

void KVAApplicationOC::initApplication()
{
    timeZone_ = zoneNamed(QStringLiteral("WEST"));
    const QString path = resourcePath(QStringLiteral("Application"), QStringLiteral("config"));
    // A missing configuration file is not an error: the parameters start empty and the defaults
    // given at each reading apply.
    parameters_ = path.isEmpty() ? QVariantMap() : foundation::readStringsFile(path);
    // The accounts of a shared database may be named at start, as --set-password names them.
    if (!qEnvironmentVariable("ORVANEL_PLIV_URL").isEmpty())
        parameters_.insert(QStringLiteral("PLIV_URL"), qEnvironmentVariable("ORVANEL_PLIV_URL"));
    initTimeZone();
}

void KVAApplicationOC::initTimeZone()
{
    const QString name = parameters_.value(QStringLiteral("DEFAULT_TIME_ZONE"), QStringLiteral("WEST")).toString();
    QTimeZone zone = zoneNamed(name);
    // A wrong name in the configuration is logged and replaced by WEST, so the start goes on with
    // a valid zone.
    if (!zone.isValid()) {
        foundation::platformLog(QStringLiteral("Error while setting the time zone to <%1>").arg(name));
        foundation::platformLog(QStringLiteral("The time zone was set to <WEST>"));
        zone = zoneNamed(QStringLiteral("WEST"));
    }
    timeZone_ = zone;
}

void KVAApplicationOC::setSuperTitle(const QString& title)
{
    // Kept even before there is a window, since the data bus's hooks ask for the title later.
    localTitle_ = title;
    if (myWindow_)
        myWindow_->setWindowTitle(title);
}

QVariantMap KVAApplicationOC::resetDictionary(const QVariantMap& first, const QVariantMap& second)
{
    QVariantMap out = first;
    // The second map wins on a shared key: {URL: a, serverId: x} with {URL: b} gives {URL: b,
    // serverId: x}.
    for (auto it = second.begin(); it != second.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

void KVAApplicationOC::addKey(const QString& key, const QVariantMap& fromProperties, const QString& andKey, QVariantMap& fromDico)
{
    // A missing or null entry adds nothing, so a later merge with resetDictionary does not
    // overwrite a known value with an empty one.
    if (fromProperties.contains(key) && !foundation::isNullValue(fromProperties.value(key)))
        fromDico.insert(andKey, fromProperties.value(key));
}

QVariantMap KVAApplicationOC::connectionDictionaryForID(const QString& identifier)
{
    QVariantMap out;
    if (identifier.isEmpty() || parameters_.isEmpty() || parameters_.value(QStringLiteral("PLIV_URL")).toString().isEmpty() || !pliv_)
        return out;
    const QVariantMap answer = pliv_->requestDecryptedConnectionInfo(identifier, parameters_.value(QStringLiteral("APP_ALIAS")).toString());
    // Both spellings of the user's name are copied as they come; the readers of the dictionary try
    // "userName" first, then "username".
    for (const char* k : {"username", "userName", "password", "serverId", "URL"})
        addKey(QLatin1String(k), answer, QLatin1String(k), out);
    return out;
}

QVariantMap KVAApplicationOC::defaultConnectionDictionary()
{
    return connectionDictionaryForID(parameters_.value(QStringLiteral("APP_ID")).toString());
}

void KVAApplicationOC::resetAllModels()
{
    // The model's own dictionary: the embedded database unless a shared one is configured.
    // Its secret never comes from a file: only from the service or the environment.
    QSettings settings;
    QVariantMap own;
    // The environment variable wins over the setting; with neither, the embedded file in the data
    // folder is used.
    const QString url = qEnvironmentVariable("ORVANEL_DB_URL", settings.value(QStringLiteral("database/url")).toString());
    if (url.isEmpty()) {
        own.insert(QStringLiteral("URL"), QStringLiteral("sqlite:") + QDir(env_.dataFolder).filePath(QStringLiteral("orvanel.db")));
        own.insert(QStringLiteral("serverId"), QStringLiteral("local"));
    } else {
        own.insert(QStringLiteral("URL"), url);
        own.insert(QStringLiteral("serverId"), settings.value(QStringLiteral("database/serverId"), QUrl(url).host()).toString());
        // The user named in the address unless a setting names another.
        const QString user = qEnvironmentVariable("ORVANEL_DB_USER", settings.value(QStringLiteral("database/user"), QUrl(url).userName()).toString());
        if (!user.isEmpty())
            own.insert(QStringLiteral("userName"), user);
    }
    const QString user = own.value(QStringLiteral("userName"), own.value(QStringLiteral("username"))).toString();
    // A user known here ends the search: the service is not asked, and the dictionary holds no
    // password from it.
    if (!user.isEmpty()) {
        connectionDictionary_ = own;
        return;
    }
    // Without a user the service is asked, and what it answers replaces the values above. This
    // also holds for the embedded database, which has no user of its own.
    const QVariantMap given = defaultConnectionDictionary();
    connectionDictionary_ = resetDictionary(own, given);
}

// Tells whether the user's own login opens the database. It rebuilds the connection dictionary on
// the way, so reglagesConnexion can be used straight after. A database handed in by the
// environment needs no login.
bool KVAApplicationOC::connexionParLogin()
{
    if (env_.database)
        return false;
    resetAllModels();
    return connectionDictionary_.value(QStringLiteral("URL")).toString().startsWith(QLatin1String("postgresql:"));
}

database::ConnectionSettings KVAApplicationOC::reglagesConnexion() const
{
    database::ConnectionSettings s;
    // Milliseconds; 0 lifts the limit.
    QSettings reglages;
    for (const auto& [cle, duree] : {std::pair{"database/lockTimeout", &s.lockTimeoutMs}, std::pair{"database/statementTimeout", &s.statementTimeoutMs}}) {
        bool ok = false;
        const int valeur = reglages.value(QLatin1String(cle)).toInt(&ok);
        // Text that is not a number, a missing setting or a negative value leaves the default of
        // ConnectionSettings; 0 is accepted.
        if (ok && valeur >= 0)
            *duree = valeur;
    }
    const QString url = connectionDictionary_.value(QStringLiteral("URL")).toString();
    if (url.startsWith(QLatin1String("sqlite:"))) {
        // Drops the 7 characters of "sqlite:", so "sqlite:/data/orvanel.db" gives the path
        // "/data/orvanel.db".
        s.path = url.mid(7);
        return s;
    }
    const QUrl u(url);
    s.kind = database::ConnectionSettings::Kind::PostgreSQL;
    s.host = u.host();
    // 5432, PostgreSQL's usual port, serves when the address names none.
    s.port = u.port(5432);
    // The path of the address starts with a slash: "/notes" gives the database name "notes".
    s.databaseName = u.path().mid(1);
    return s;
}

bool KVAApplicationOC::ouvrirBaseComme(const QString& login, const QString& motDePasse, QString* refus)
{
    database::ConnectionSettings s = reglagesConnexion();
    s.user = login;
    s.password = motDePasse;
    try {
        // When the program's own database is already open, the user is changed on the same object,
        // so pointers to it remain valid. Otherwise a new one is built.
        if (ownDatabase_ && database_ == ownDatabase_.get())
            ownDatabase_->changerUtilisateur(login, motDePasse);
        else
            // The start changes no shared schema: it only checks it is this program's.
            ownDatabase_ = std::make_unique<database::Database>(s, orvanel::standardModel(), database::SchemaUpgrade{},
                                                                database::SchemaMode::Expect);
    } catch (const database::DatabaseError& e) {
        s.password.fill(QChar(0));
        // The reason goes to the caller rather than to an alert, and database_ is left as it was,
        // so another login can be tried.
        if (refus)
            *refus = e.text();
        return false;
    }
    s.password.fill(QChar(0));
    database_ = ownDatabase_.get();
    return true;
}

bool KVAApplicationOC::openDatabase()
{
    // A database handed in is used but not owned: ownDatabase_ stays empty and the destructor does
    // not close it.
    if (env_.database) {
        database_ = env_.database;
        return true;
    }
    if (database_)
        return true; // opened as the login typed
    const QString url = connectionDictionary_.value(QStringLiteral("URL")).toString();
    database::ConnectionSettings s = reglagesConnexion();
    try {
        if (url.startsWith(QLatin1String("sqlite:"))) {
            // The folder must exist before the lock, whose file is created beside the database.
            QDir().mkpath(QFileInfo(s.path).absolutePath());
            // Locked before the file is opened, because the opening may already upgrade the
            // schema.
            if (!verrouillerBase(s.path))
                return false;
            ownDatabase_ = std::make_unique<database::Database>(s, orvanel::standardModel(), orvanel::standardUpgrade());
            const QString login = env_.operatingSystemUser.toLower();
            orvanel::prepareDatabase(*ownDatabase_, login, orvanel::versionDuProgramme(), true);
        } else {
            s.user = connectionDictionary_.value(QStringLiteral("userName"), connectionDictionary_.value(QStringLiteral("username"))).toString();
            s.password = connectionDictionary_.value(QStringLiteral("password")).toString();
            // A shared schema is changed by its owner's --upgrade-database, never by a start: the
            // start only checks it is the one this program was built for.
            ownDatabase_ = std::make_unique<database::Database>(s, orvanel::standardModel(), database::SchemaUpgrade{},
                                                                database::SchemaMode::Expect);
        }
    } catch (const database::DatabaseError& e) {
        // The database is closed before its locks are let go, so another program cannot take the
        // file while it is still open here.
        ownDatabase_.reset();
        verrouFichier_.reset();
        verrouBase_.reset();
        // The log receives the full text of the error, the user a message made from it.
        foundation::platformLog(e.text());
        ui::Alert::run(QStringLiteral("ERREUR..."), KVADataBusOC::messageUtilisateur(e.text()), QStringLiteral("OK"));
        return false;
    }
    database_ = ownDatabase_.get();
    return true;
}

bool KVAApplicationOC::verrouillerBase(const QString& path)
{
    // The file itself, whatever link or other name names it: two programs on one file through
    // two names hold one lock.
    const QString reference = database::identiteFichier(path, database::espacesAnnexes(*orvanel::standardModel())).reference;
    const QString lockPath = reference + QStringLiteral(".lock");
    // A hold already taken on the same file is enough, so a second call does not collide with the
    // program's own lock.
    if (verrouBase_ && verrouBase_->fileName() == lockPath && verrouBase_->isLocked() && verrouFichier_)
        return true;
    verrouFichier_.reset();
    verrouBase_.reset();
    // Two programs on one file would each believe their window shows the data as it stands. The
    // lock is held for the program's lifetime; a lock left by a program that died is taken over.
    // The lock file tells who holds the file; the hold on the file's inode catches a name of the
    // file in another folder, which the lock file beside it does not see.
    auto verrou = std::make_unique<QLockFile>(lockPath);
    // With 0 a lock does not go stale with age, so a program running for days keeps its own.
    verrou->setStaleLockTime(0);
    std::unique_ptr<database::VerrouFichier> inode;
    // Tried without waiting. The second hold is attempted only after the first, so a null inode
    // below means that the lock file itself was refused.
    if (verrou->tryLock(0)) {
        inode = std::make_unique<database::VerrouFichier>(reference);
        if (inode->pris()) {
            verrouBase_ = std::move(verrou);
            verrouFichier_ = std::move(inode);
            return true;
        }
    }
    QString message;
    qint64 pid = 0;
    QString hote, programme;
    const QString dejaOuverte = QStringLiteral("La base de données %1 est déjà ouverte par un autre exemplaire du programme").arg(QDir::toNativeSeparators(path));
    const QString fermez = QStringLiteral(".\nFermez-le avant de démarrer celui-ci.");
    // Four causes are told apart: the file held under another name, the file that cannot be
    // opened, the lock file held by another program, and the lock file that cannot be written.
    if (inode && inode->occupe()) {
        message = dejaOuverte + fermez;
    } else if (inode) {
        message = QStringLiteral("La base de données %1 ne peut pas être réservée à ce programme : le fichier ne peut pas être ouvert.")
                      .arg(QDir::toNativeSeparators(path));
    } else if (verrou->error() == QLockFile::LockFailedError) {
        message = dejaOuverte;
        // The holder is named when the lock file can be read, as in " (processus 4120)"; the
        // machine is added when the file gives one.
        if (verrou->getLockInfo(&pid, &hote, &programme))
            message += hote.isEmpty() ? QStringLiteral(" (processus %1)").arg(pid)
                                      : QStringLiteral(" (processus %1 sur la machine %2)").arg(pid).arg(hote);
        message += fermez;
    } else {
        message = QStringLiteral("La base de données %1 ne peut pas être réservée à ce programme : le fichier %2 ne peut pas être écrit.")
                      .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(lockPath));
    }
    foundation::platformLog(message);
    ui::Alert::run(QStringLiteral("ERREUR..."), message, QStringLiteral("OK"));
    return false;
}

bool KVAApplicationOC::initAccesBase()
{
    // Without a database no bus is created; only the title is set.
    if (useDatabase()) {
        resetAllModels();
        if (!openDatabase())
            return false;
        dataBus_ = std::make_unique<KVADataBusOC>();
        // The bus takes database_, which openDatabase has just set, so these two steps cannot be
        // swapped.
        dataBus_->initDataBusWithModel(database_, &orvanel::standardProcedures());
        // The title is asked for through a function, so the hooks see the one set below and any
        // later change.
        dataBus_->setHooks(dataBusWindowHooks(myWindow_, [this] { return localTitle_; }));
        conversions_.setDataBus(dataBus_.get());
    }
    const QString server = connectionDictionary_.value(QStringLiteral("serverId")).toString();
    setSuperTitle(QStringLiteral("%1 - (%2)").arg(parameters_.value(QStringLiteral("DEFAULT_TITLE")).toString(), server));
    return true;
}

void KVAApplicationOC::retenirParametres()
{
    if (!dataBus_)
        return;
    // A key may have several rows, so they are kept as lists. Once this has run, getValues answers
    // from memory and sees a change made in the table only after another call.
    QHash<QString, QList<orm::RecordPtr>> parKey;
    for (const auto& r : dataBus_->fetchEntityName(QStringLiteral("Parametres"), nullptr, {}))
        parKey[r->valueForKey(QStringLiteral("paramKey")).toString()] << r;
    parametresRetenus_ = std::move(parKey);
}

QList<orm::RecordPtr> KVAApplicationOC::getValues(const QString& key, const QString& forType)
{
    // The key is bound, never pasted into the qualifier.
    const auto lire = [this](const QString& k) {
        if (parametresRetenus_)
            return parametresRetenus_->value(k);
        return dataBus_->fetchEntityName(QStringLiteral("Parametres"), orm::Qualifier::parse(QStringLiteral("paramKey = %@"), {k}), {});
    };
    // Until the parameters are retained this reads through the data bus, so initAccesBase must
    // have created it.
    auto rows = lire(key);
    if (!rows.isEmpty())
        return rows;
    const QString prefix = parameters_.value(QStringLiteral("DEFAULT_PREFIXE")).toString();
    QString fallback = key;
    // With the prefix "VREL" a missing text parameter is looked up as "VREL_DEFAULT_STRING". For a
    // type other than STRING or NUMBER the same key is simply read again.
    if (forType == QLatin1String("STRING"))
        fallback = prefix + QStringLiteral("_DEFAULT_STRING");
    else if (forType == QLatin1String("NUMBER"))
        fallback = prefix + QStringLiteral("_DEFAULT_NUMBER");
    return lire(fallback);
}

QString KVAApplicationOC::getStringValue(const QString& key)
{
    const auto rows = getValues(key, QStringLiteral("STRING"));
    // Neither the key nor its fallback row: an empty value rather than a failure.
    return rows.isEmpty() ? QString() : recupererChaine(rows.first()->valueForKey(QStringLiteral("paramValue")));
}

QVariant KVAApplicationOC::getNumberValue(const QString& key)
{
    const auto rows = getValues(key, QStringLiteral("NUMBER"));
    // With neither the key nor its fallback row the answer is 0, so callers get a number to work
    // with.
    return rows.isEmpty() ? QVariant(0) : rows.first()->valueForKey(QStringLiteral("paramValue"));
}

QList<QVariantMap> KVAApplicationOC::getValues(const QString& key, const QString& fromTable, const QString& forType)
{
    Q_UNUSED(forType);
    // The table name is one of the program's constants; the key is bound.
    static const QRegularExpression tableName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    // A table name cannot be bound like a value, so its form is checked before it enters the text.
    // "param" and "site.param" pass; "a.b.c" or a name with a blank gives an empty list.
    if (!tableName.match(fromTable).hasMatch())
        return {};
    return dataBus_->executeSQLQuery(QStringLiteral("select param_value from %1 where param_key = ?").arg(fromTable), QVariantList{key});
}

QString KVAApplicationOC::getStringValue(const QString& key, const QString& fromTable)
{
    const auto rows = getValues(key, fromTable, QStringLiteral("STRING"));
    // A table without the key hands over to the general parameters, with their own fallback.
    if (rows.isEmpty())
        return getStringValue(key);
    // The query selects a single column, which the bus names "Attribute0".
    return foundation::displayText(rows.first().value(QStringLiteral("Attribute0")));
}

QVariant KVAApplicationOC::getNumberValue(const QString& key, const QString& fromTable)
{
    const auto rows = getValues(key, fromTable, QStringLiteral("NUMBER"));
    if (rows.isEmpty())
        return getNumberValue(key);
    return rows.first().value(QStringLiteral("Attribute0"));
}

QString KVAApplicationOC::getCASUserName()
{
    // The dock is asked only when both its port and its ticket were given; an empty name means no
    // identification came from there.
    if (env_.dockPort.isEmpty() || env_.dockTicket.isEmpty() || !dock_)
        return {};
    return dock_->getNetID(QString(), env_.dockPort, env_.dockTicket);
}

QVariantMap KVAApplicationOC::initIdentification(const QString& login, const QString& password)
{
    // An empty map means that no service is configured, so nobody was identified.
    if (parameters_.isEmpty() || parameters_.value(QStringLiteral("PLIV_URL")).toString().isEmpty() || !pliv_)
        return {};
    return pliv_->requestDecryptedUserInfo(login, password, parameters_.value(QStringLiteral("APP_ALIAS")).toString());
}

void KVAApplicationOC::setLocalisation(const QString& abreviation, const QString& pays, const QString& langue)
{
    localAbreviation = abreviation;
    localPays = pays;
    localLangue = langue;
    // The settings are copied, changed and set again, which keeps the resource folders given by
    // the constructor.
    auto settings = printing_->resourceSettings();
    settings.abreviation = abreviation;
    settings.pays = pays;
    settings.langue = langue;
    printing_->setResourceSettings(settings);
}

void KVAApplicationOC::terminate()
{
    // The flag is raised first, so code run during the exit already sees the program as ending,
    // and it stays raised when the environment has no exit function.
    terminated_ = true;
    if (env_.exitProcess)
        env_.exitProcess();
}
