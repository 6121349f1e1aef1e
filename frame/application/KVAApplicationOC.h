#pragma once
// The application object's framework class: configuration, time zone, database access and
// parameters, and the shared helpers every controller reaches through the application.
#include "ContexteApplication.h"
#include "KVAConversions.h"
#include "KVADataBusOC.h"
#include "database/FichierEmbarque.h"
#include "documents/Printing.h"

#include <QLockFile>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// What the application takes from its surroundings; tests give their own.
struct ApplicationEnvironment {
    QStringList resourceFolders;      // searched in order; the first holds the configuration
    QString dataFolder;               // where the embedded database lives
    QString temporaryFolder;          // where documents are written; empty: TEMP, else HOME
    QString operatingSystemUser;
    QString hostName;
    QString dockPort, dockTicket;     // user defaults of the application dock
    // A database opened by the caller (tests): used in place of the configured connection.
    database::Database* database = nullptr;
    // Ends the process; tests record the call instead.
    std::function<void()> exitProcess;

    static ApplicationEnvironment fromSystem();
};

// The outside authentication service, as the application asks it.
class PLIVClientOC {
public:
    virtual ~PLIVClientOC() = default;
    // Answers errno (0 or less: accepted) and msg.
    virtual QVariantMap requestDecryptedUserInfo(const QString& login, const QString& password, const QString& alias) = 0;
    // Answers username, userName, password, serverId, URL, or an empty map when it has none.
    virtual QVariantMap requestDecryptedConnectionInfo(const QString& identifier, const QString& alias) = 0;
};

// The application dock client.
class KORClientOC {
public:
    virtual ~KORClientOC() = default;
    virtual QString getNetID(const QString& text, const QString& port, const QString& ticket) = 0;
};

class KVAApplicationOC : public QObject, public ContexteApplication {
    Q_OBJECT
public:
    explicit KVAApplicationOC(ApplicationEnvironment environment, QObject* parent = nullptr);
    ~KVAApplicationOC() override;

    // The single application object, as every controller reaches it.
    static KVAApplicationOC* application();

    void initApplication();
    void initTimeZone();
    const QTimeZone& defaultTimeZone() const { return timeZone_; }
    const QVariantMap& parameters() const { return parameters_; }
    const ApplicationEnvironment& environment() const { return env_; }

    QMainWindow* superWindow() const { return myWindow_; }
    QString superTitle() const { return localTitle_; }
    void setSuperTitle(const QString& title);
    KVADataBusOC* superDataBus() override { return dataBus_.get(); }
    KVAConversions& conversions() { return conversions_; }
    QString superAbreviation() const { return localAbreviation; }
    QString superPays() const { return localPays; }
    QString superLangue() const { return localLangue; }
    const orm::Model* superModel() const { return superAdaptor() ? &dataBus_->dataBusModel() : nullptr; }
    database::Database* superAdaptor() const { return dataBus_ ? dataBus_->dataBusAdaptor() : nullptr; }
    orm::EditingContext* superEditingContext() const { return dataBus_ ? dataBus_->dataBusEditingContext() : nullptr; }

    // Database access and parameters.
    bool useDatabase() const { return true; }
    // Answers false (after an alert) when the database cannot be opened.
    bool initAccesBase();
    void resetAllModels();
    // A shared database named by its address authenticates each login itself: the program opens
    // it with the login and password typed, and holds no other password.
    bool connexionParLogin();
    // Opens the shared database as that login; false with the reason when the server refuses.
    bool ouvrirBaseComme(const QString& login, const QString& motDePasse, QString* refus);
    // The connection's settings from the address and the user's settings, without user or password.
    database::ConnectionSettings reglagesConnexion() const;
    QVariantMap connectionDictionaryForID(const QString& identifier);
    QVariantMap defaultConnectionDictionary();
    static QVariantMap resetDictionary(const QVariantMap& first, const QVariantMap& second);
    static void addKey(const QString& key, const QVariantMap& fromProperties, const QString& andKey, QVariantMap& fromDico);
    const QVariantMap& connectionDictionary() const { return connectionDictionary_; }

    QList<orm::RecordPtr> getValues(const QString& key, const QString& forType);
    // The start asks a hundred parameters one by one: while it runs, every parameter row is read
    // once and answered from memory. Forgotten when the start ends.
    void retenirParametres();
    void oublierParametres() { parametresRetenus_.reset(); }
    QString getStringValue(const QString& key);
    QVariant getNumberValue(const QString& key);
    QList<QVariantMap> getValues(const QString& key, const QString& fromTable, const QString& forType);
    QString getStringValue(const QString& key, const QString& fromTable) override;
    QVariant getNumberValue(const QString& key, const QString& fromTable);

    // Identification through the outside components.
    QString getCASUserName();
    // The service's verdict; an empty map when none can be had.
    QVariantMap initIdentification(const QString& login, const QString& password);
    void setAuthenticationClient(std::shared_ptr<PLIVClientOC> c) { pliv_ = std::move(c); }
    void setDockClient(std::shared_ptr<KORClientOC> c) { dock_ = std::move(c); }

    // Conversions and checks (the conversions helper answers them).
    QString recupererChaine(const QVariant& v) const override { return conversions_.recupererChaine(v); }
    bool valeurValide(const QString& valeur, const QString& pourChamp, const QString& libelle = {},
                      KVAConversions::Vide vide = KVAConversions::Vide::SelonModele) const
    {
        return conversions_.valeurValide(valeur, pourChamp, libelle, vide);
    }

    // Resource lookup, temporary files, printing and exports.
    documents::Printing& printing() override { return *printing_; }
    QString trouverFichier(const QString& name, const QString& type) { return printing_->trouverFichier(name, type); }
    QString trouverFichier(const QString& name, const QString& type, const QString& pourPays, const QString& etLangue)
    {
        return printing_->trouverFichier(name, type, pourPays, etLangue);
    }
    QString creerFichierTemporaire(const QString& base, const QString& type) { return printing_->creerFichierTemporaire(base, type); }
    QString creerFichierTemporaireSimple(const QString& base, const QString& type)
    {
        return printing_->creerFichierTemporaireSimple(base, type);
    }
    // The printing operations answer the file written (empty on failure), so that the
    // print-and-mail operations are the same ones.
    QString printPDF(const QString& name, const documents::RowSource& rows, const QVariantMap& info)
    {
        return printing_->printPDF(name, rows, info);
    }
    QString printPDF(const QString& name, const documents::RowSource& rows, const QVariantMap& info, const QString& pourPays,
                     const QString& etLangue)
    {
        return printing_->printPDF(name, rows, info, pourPays, etLangue);
    }
    // Several templates in one PDF, named after base.
    QString printPDF(const QStringList& names, const documents::RowSource& rows, const QVariantMap& info, const QString& base)
    {
        return printing_->printPDF(names, rows, info, base);
    }
    QString printPDFetMail(const QString& name, const documents::RowSource& rows, const QVariantMap& info)
    {
        return printing_->printPDF(name, rows, info);
    }
    QString printPDFetMail(const QString& name, const documents::RowSource& rows, const QVariantMap& info,
                           const QString& pourPays, const QString& etLangue)
    {
        return printing_->printPDF(name, rows, info, pourPays, etLangue);
    }
    QString printEPS(const QString& name, const documents::RowSource& rows, const QVariantMap& info)
    {
        return printing_->printEPS(name, rows, info);
    }
    QString printEPS(const QString& name, const documents::RowSource& rows, const QVariantMap& info, const QString& pourPays,
                     const QString& etLangue)
    {
        return printing_->printEPS(name, rows, info, pourPays, etLangue);
    }
    bool exporterElements(const QString& text) { return printing_->exporterElements(text); }
    bool exporterDansTableurLesElements(const QString& text) { return printing_->exporterDansTableurLesElements(text); }
    // The template of the given type ("xls", "ods" or the user's spreadsheet type), then the data.
    bool exporterElementsDeFichier(const QString& fichier, const QString& viaModele, const QString& deType)
    {
        return printing_->exporterElementsDeFichier(fichier, viaModele, deType);
    }
    // The institution's abbreviation, country and language, for the resource variants.
    void setLocalisation(const QString& abreviation, const QString& pays, const QString& langue);

    // Ends the program now, without question.
    void terminate();
    bool isTerminated() const { return terminated_; }

    QString localAbreviation, localPays, localLangue;

private:
    std::optional<QHash<QString, QList<orm::RecordPtr>>> parametresRetenus_;

protected:
    ApplicationEnvironment env_;
    QVariantMap parameters_;
    QTimeZone timeZone_;
    QPointer<QMainWindow> myWindow_;
    QString localTitle_;
    // The embedded file is this program's alone while it runs (declared first: released last).
    std::unique_ptr<QLockFile> verrouBase_;
    std::unique_ptr<database::VerrouFichier> verrouFichier_; // the same, by the file's inode
    std::unique_ptr<database::Database> ownDatabase_;
    database::Database* database_ = nullptr;
    std::unique_ptr<KVADataBusOC> dataBus_;
    std::unique_ptr<documents::Printing> printing_;
    KVAConversions conversions_;
    QVariantMap connectionDictionary_;
    std::shared_ptr<PLIVClientOC> pliv_;
    std::shared_ptr<KORClientOC> dock_;
    bool terminated_ = false;

    QString resourcePath(const QString& name, const QString& type) const;
    bool openDatabase();
    // Takes the embedded file for this program, or says which other program has it.
    bool verrouillerBase(const QString& path);
};
