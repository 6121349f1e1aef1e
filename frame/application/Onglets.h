#pragma once
// What the frame knows of the parts that other subsystems give it: the three tabs of the main
// window and the module managers of the tools menu. The program registers the real ones at
// start (app/), so that the frame depends on no subsystem.
#include "OGestionModule.h"
#include "access/Record.h"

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
    // The student registrations the tab lists (the students tab answers).
    virtual QList<orm::RecordPtr> etudiantsReference() const { return {}; }
};

struct ModuleFactories {
    // Fiche1, Fiche2, Fiche3 (index 0, 1, 2).
    std::function<std::unique_ptr<FicheOnglet>(int index, QObject* parent)> fiche;
    std::vector<std::function<std::unique_ptr<OGestionModule>(QObject* parent)>> managers;
};
ModuleFactories& moduleFactories();
