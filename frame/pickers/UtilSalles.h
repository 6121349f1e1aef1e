/*
 * Declares a picker built on two display groups, buildings and rooms, where the building chosen in
 * the combo decides which rooms are fetched. The owner calls load, then configurerBatiments, then
 * afficher.
 */
#pragma once
// The room picker: the bookable rooms of the shared reference database, building by building.
// It posts nothing; its owner reads selection when it saves the room.
#include "ControleurSaisie.h"

#include <QComboBox>

namespace Ui {
class UtilSalles;
}

class UtilSalles : public ControleurSaisie {
    Q_OBJECT
public:
    explicit UtilSalles(ContexteSaisie contexte, QObject* parent = nullptr);
    ~UtilSalles() override;

    void load() override;
    void configurerBatiments();
    void selectionnerSalles(const QVariant& cLocal);
    void comboBoxSelectionDidChange();
    void afficher(QObject* sender);
    void fermerWindow(QObject* sender) override;
    void quitterWindow(QObject* sender) override;
    // Does nothing: rooms are found through their building, not by a typed text.
    void chercher(QObject*) override {}
    orm::RecordPtr selection() const override { return liste_->selectedObject(); }
    void setSelection(const std::optional<QVariantList>& liste) override;
    void setTVEnabled(bool flag);

    QDialog* salPanel() const { return window_; }
    QComboBox* batimentCB() const;
    orm::DisplayGroup* batimentEOD() const { return batiments_; }
    orm::DisplayGroup* salleEOD() const { return liste_; }
    const std::optional<QVariantList>& laSelection() const { return laSelection_; }

private:
    std::unique_ptr<Ui::UtilSalles> form_;
    // Owned by this object as its QObject parent, so it is not deleted by hand.
    orm::DisplayGroup* batiments_ = nullptr;
    // What setSelection last received, kept so that quitterWindow can restore it.
    std::optional<QVariantList> laSelection_;
    // While false, changes of the combo fetch no rooms.
    bool comboDelegue_ = false;

    void remplirSalle(const orm::RecordPtr& salle);
    void viderChamps();
};
