#pragma once
// What the frame's lower rooms (services, grid, diploma tree, pickers) take from the application
// object, so that none of them needs the application's own headers. The application object
// answers the first part; a session (the program's main application, with its login) the rest.
#include <QString>
#include <QVariant>

class KVADataBusOC;
class UtilPreferences;
namespace documents {
class Printing;
}

class ContexteApplication {
public:
    // The application object; nullptr before it exists and once it is going away.
    static ContexteApplication* courant();
    // The same when it runs a session; nullptr for a bare application object.
    static ContexteApplication* session();

    virtual KVADataBusOC* superDataBus() = 0;
    virtual QString recupererChaine(const QVariant& v) const = 0;
    virtual QString getStringValue(const QString& key, const QString& fromTable) = 0;
    virtual documents::Printing& printing() = 0;

    // The session's part; a bare application object has none of it.
    virtual bool estSession() const { return false; }
    virtual qlonglong agent() const { return 0; }
    // A parameter read at start, by its key.
    virtual QVariant constante(const QString&) const { return {}; }
    virtual UtilPreferences* toUtilPreferences() const { return nullptr; }
    // Whether the main window and the modules take the user's input.
    virtual bool isTVEnabled() const { return false; }
    virtual void setTVEnabled(bool) {}
    virtual void repercuterMouchard(const QVariant&, const QString&, const QString&) {}
    virtual void mettreAJourLesAutresModules(const QString&) {}

protected:
    ContexteApplication() = default;
    virtual ~ContexteApplication() = default;
    // The application object names itself when it starts and withdraws before it goes.
    static void installer(ContexteApplication* application);
};
