#pragma once
// What the frame knows of the parts that other subsystems give it: the three tabs of the main
// window and the module managers of the tools menu. The program registers the real ones at
// start (app/), so that the frame depends on no subsystem.
#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class FicheOnglet : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void load() {}
    virtual void loadNotifications() {}
    virtual void setTVEnabled(bool) {}
    virtual QWidget* view() = 0;
    virtual void rafraichirElements(const QString&) {}
};

// A module manager of the tools menu.
class OGestionModule : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The hundreds of the tags it answers (0 for 0..99, 1 for 100..199, ...).
    virtual QList<int> centaines() const = 0;
    virtual void load() { switch_ = true; }
    virtual void loadNotifications() {}
    virtual void setTVEnabled(bool on) { switch_ = on; }
    virtual void load(int tag) { Q_UNUSED(tag); }
    virtual bool connaitTag(int tag) const { Q_UNUSED(tag); return false; }
    virtual void rafraichirElements(const QString&) {}
    virtual bool lePvEstOuvert() const { return false; }
    bool isTVEnabled() const { return switch_; }

protected:
    bool switch_ = false;
};

struct ModuleFactories {
    // Fiche1, Fiche2, Fiche3 (index 0, 1, 2).
    std::function<std::unique_ptr<FicheOnglet>(int index, QObject* parent)> fiche;
    std::vector<std::function<std::unique_ptr<OGestionModule>(QObject* parent)>> managers;
};
ModuleFactories& moduleFactories();
