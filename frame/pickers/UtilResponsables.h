#pragma once
// The person picker: persons of the shared reference database by name, widened or narrowed to
// structures or students, with the chosen person's photo and human-resources position; and the
// small form that creates an individual when the person sought does not exist.
#include "ControleurSaisie.h"
#include "ui/Matrix.h"

#include <QComboBox>

namespace Ui {
class UtilResponsables;
class CreationPersonne;
} // namespace Ui

class CreationPersonne : public QObject {
    Q_OBJECT
public:
    // The audit entry of a write (key, table, action).
    using Mouchard = std::function<void(const QVariant&, const QString&, const QString&)>;
    CreationPersonne(KVADataBusOC* dataBus, Mouchard mouchard, QObject* parent = nullptr);
    ~CreationPersonne() override;

    void afficherCreation(QObject* sender);
    void validerCreation(QObject* sender);

    QDialog* panelCreationPersonne() const { return panel_; }
    Ui::CreationPersonne* form() const { return form_.get(); }
    // The civility cells; the cell of tag 2 requires a maiden name.
    ui::Matrix* matrixIndCivilite() const { return civilite_; }

private:
    KVADataBusOC* bus_;
    Mouchard mouchard_;
    std::unique_ptr<Ui::CreationPersonne> form_;
    QPointer<QDialog> panel_;
    ui::Matrix* civilite_ = nullptr;

    bool refuser(QLineEdit* champ, const QString& message);
};

class UtilResponsables : public ControleurSaisie {
    Q_OBJECT
public:
    explicit UtilResponsables(ContexteSaisie contexte, QObject* parent = nullptr);
    ~UtilResponsables() override;

    void load() override;
    void loadNotifications() override;

    void chercher(QObject* sender) override;
    void affinerRecherche(QObject* sender);
    void fermerWindow(QObject* sender) override;
    void quitterWindow(QObject* sender) override;
    orm::RecordPtr selection() const override { return liste_->selectedObject(); }
    void setSelection(const std::optional<QVariantList>& liste) override;
    void executerNotification(const foundation::Notification& n);

    QString recupererIdentite(const QVariant& persId);
    QVariantList positionnerInformations();
    QVariantList positionnerInformations(qlonglong noIndividu);
    QVariantList chercherPosition(qlonglong noIndividu, const QDate& pourDate);
    QList<QVariantMap> recupererFonction(qlonglong noIndividu, const QDate& pourDate);
    QList<QVariantMap> recupererAffectation(qlonglong noIndividu, const QDate& pourDate);
    QString recupererLcCorps(const QVariant& cCorps);

    void tableViewSelectionDidChange(ui::TableView* table) override;

    orm::DisplayGroup* adresseEOD() const { return liste_; }
    ui::Matrix* choixType() const { return choixType_; }
    Ui::UtilResponsables* form() const { return form_.get(); }
    CreationPersonne* toCreation() const { return toCreation_.get(); }
    // The owner's photo view and pop-up of further assignments, when its form has them.
    QLabel* recupPhotoView() const { return recupPhotoView_; }
    QComboBox* recupAffectations() const { return recupAffectations_; }
    // Takes the owner's fields, photo view and pop-up by their names.
    void attacherFormulaire(QWidget* formulaire) override;

    QString myMotif;
    QString myString;
    QVariantList myPosition;

private:
    std::unique_ptr<Ui::UtilResponsables> form_;
    ui::Matrix* choixType_ = nullptr;
    std::unique_ptr<CreationPersonne> toCreation_;
    QPointer<QLabel> recupPhotoView_;
    QPointer<QComboBox> recupAffectations_;

    void remplirPersonne(const orm::RecordPtr& p);
    void montrerPhoto(qlonglong noIndividu);
    void viderInformations();
    QList<QVariantMap> fonctionStockee(const QString& nom, qlonglong noIndividu, const QDate& pourDate);
};
