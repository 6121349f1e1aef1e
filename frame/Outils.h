#pragma once
// The module host: the ten module managers, the tools menu and the routing of changed tables.
#include "Onglets.h"

#include <QMenu>
#include <QObject>

#include <memory>
#include <vector>

class Outils : public QObject {
    Q_OBJECT
public:
    explicit Outils(QObject* parent = nullptr);
    void load();
    void loadNotifications();
    void setTVEnabled(bool on);
    // A menu tag: the manager of its hundreds opens the window of the tag.
    void load(int tag);
    void rafraichirElements(const QString& table);
    bool lePvBilansEstOuvert() const;
    bool lePvDiplomesEstOuvert() const;
    const std::vector<std::unique_ptr<OGestionModule>>& managers() const { return managers_; }

private:
    std::vector<std::unique_ptr<OGestionModule>> managers_;
    OGestionModule* managerFor(int tag) const;
};
