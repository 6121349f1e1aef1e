#pragma once
// The header panel of the survey masks window: adds a survey to the year, changes the label, the
// date and the responsible person of the selected one, or takes it out of the list.
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>

namespace Ui {
class OMasqueEnqueteMasque;
}
class ChoixResponsable;
class OMasqueEnquete;
class QDialog;
class Superviseur;

class OMasqueEnqueteMasque : public QObject {
    Q_OBJECT
public:
    explicit OMasqueEnqueteMasque(OMasqueEnquete& fenetre, QObject* parent = nullptr);
    ~OMasqueEnqueteMasque() override;

    void load();
    void loadNotifications() {}
    void setTVEnabled(bool on) { TVSetEnabled = on; }
    // Enables or disables the add, delete, modify, import and open buttons together.
    void initialiserOConstBoutons(bool on);

    void ajouterMasque();
    void modifierMasque();
    void retirerMasque();
    void validerMasque();
    void quitterMasque();

    bool verifierConstantes();
    bool validerAjouterMasque();
    bool validerModifierMasque();
    bool executerProcedureAjouter();
    bool executerProcedureModifier();
    bool executerProcedureRetirer();

    QDialog* oconstPanel() const { return oconstPanel_; }
    Ui::OMasqueEnqueteMasque* ui() const { return ui_.get(); }
    ChoixResponsable* responsable() const { return responsable_.get(); }
    // 0 add, 1 modify (the validation button's tag).
    int mode() const;

    QStringList myKeysArray;
    QVariantList myObjectsArray;
    bool TVSetEnabled = false;
    bool boutons = true;
    QString myPrimaryKey;

private:
    Superviseur* app() const;
    bool executer(const QString& procedure, const QVariant& annee, const QStringList& cles, const QVariantList& valeurs);
    void fermerPanneau();

    OMasqueEnquete& fenetre_;
    std::unique_ptr<Ui::OMasqueEnqueteMasque> ui_;
    QPointer<QDialog> oconstPanel_;
    std::unique_ptr<ChoixResponsable> responsable_;
    QVariant anneeModifiee_;
};
