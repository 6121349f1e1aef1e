#pragma once
// The module managers of the tools menu and the windows they own. A manager describes its windows
// as data (menu tag -> window class, tables each window shows); the windows themselves come from
// the subsystems, which register a factory per window class. A window whose class has no factory
// is absent: its tag does nothing and its menu item is disabled.
#include "foundation/Decimal.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class OGestionModule;

// A window controller of a module: created once when its manager loads, lives as long as the program.
class OFenetre : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void load() {}
    virtual void loadNotifications() {}
    virtual void setTVEnabled(bool) {}
    virtual void afficher() {}
    // Windows opened on one of their parts (the choice comes with the menu tag).
    virtual void afficher(int choix) { Q_UNUSED(choix); afficher(); }
    virtual void rafraichirElements(const QString& table) { Q_UNUSED(table); }
    virtual void rafraichirElements() {}
};

using FabriqueFenetre = std::function<std::unique_ptr<OFenetre>(OGestionModule* gestionnaire)>;
// Window factories by window class name ("OBilanPV", ...).
QHash<QString, FabriqueFenetre>& fenetreFactories();
void enregistrerFenetre(const QString& classe, FabriqueFenetre fabrique);

// One item of the tools menu.
struct EntreeMenu {
    int tag = 0;
    QString classe; // the window the tag opens
    QString titre;  // the item's text
    int choix = -1; // >= 0: the window is opened with afficher(choix)
};

// One test of a manager's refresh routing: the tables that reach a window.
struct Routage {
    QStringList tables;
    QString classe;
    bool avecNom = true; // rafraichirElements(table), else rafraichirElements()
};

// A module manager of the tools menu.
class OGestionModule : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~OGestionModule() override;

    QString nom() const { return QString::fromLatin1(metaObject()->className()); }
    // The hundreds of the tags it answers (0 for 0..99, 1 for 100..199, ...).
    virtual QList<int> centaines() const = 0;
    // The submenu of the tools menu.
    virtual QString titre() const { return nom(); }
    virtual QList<EntreeMenu> menu() const { return {}; }
    // Window classes in their load order; by default those of the menu, in its order.
    virtual QStringList fenetres() const;
    virtual QList<Routage> routages() const { return {}; }
    // Every table whose change this manager passes on.
    QStringList tablesAffichees() const;
    bool afficheTable(const QString& table) const;

    // Creates the windows that exist, then load to each, then loadNotifications to each.
    virtual void load();
    virtual void loadNotifications() {}
    virtual void setTVEnabled(bool on) { switch_ = on; }
    bool isTVEnabled() const { return switch_; }
    // A menu tag: opens its window.
    virtual void load(int tag);
    // Whether the tag has a window (its menu item is enabled).
    virtual bool connaitTag(int tag) const;
    virtual void rafraichirElements(const QString& table);

    // Jury minutes and the mention services (results; the others answer nothing).
    virtual bool lePvEstOuvert() const { return false; }
    virtual QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base, bool compense)
    {
        Q_UNUSED(note); Q_UNUSED(seuil); Q_UNUSED(base); Q_UNUSED(compense);
        return {};
    }
    virtual int construireMention(const QString& code) { Q_UNUSED(code); return 0; }
    virtual QVariantList recupererComptagePourEc(int ligne, int colonne) { Q_UNUSED(ligne); Q_UNUSED(colonne); return {}; }

    // The window of a class, nullptr when it is absent.
    OFenetre* fenetre(const QString& classe) const;

protected:
    // Managers whose tags open their windows whatever the switch.
    virtual bool ignoreLeSwitch() const { return false; }
    // The manager's own refusals (alert shown): false stops the tag.
    virtual bool autoriser(int tag) { Q_UNUSED(tag); return true; }
    virtual void ouvrir(const EntreeMenu& entree, OFenetre* f);
    // The refusal for lack of rights: "Impossible ..." with the message.
    static void refuser(const QString& message);
    std::optional<EntreeMenu> entree(int tag) const;

    bool switch_ = false;

private:
    // Class name -> window, in load order.
    std::vector<std::pair<QString, std::unique_ptr<OFenetre>>> fenetres_;
};
