#pragma once
// The texts printed on the answer sheets of a multiple-choice test (an instructions line and an
// information text), and the preview of one answer sheet with its seat's bar code.
#include "access/DisplayGroup.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>

namespace Ui {
class OMasqueQcmInformation;
}
class CodeBarreControleur;
class QDialog;
class Superviseur;

class OMasqueQcmInformation : public QObject {
    Q_OBJECT
public:
    OMasqueQcmInformation(orm::DisplayGroup* oconstEOD, QWidget* fenetre, QObject* parent = nullptr);
    ~OMasqueQcmInformation() override;

    void load();
    void loadNotifications() {}
    void setTVEnabled(bool on) { TVSetEnabled = on; }
    void initialiserOConstBoutons(bool on);
    void afficher();
    void selectionnerEOD(const QVariant& eentKey);
    void modifierInformations();
    bool executerProcedureModifier();
    // The EPS file of the preview; empty when there is none (the reason has been said).
    QString visualiserInformations();
    void remplirRapport(const QList<orm::RecordPtr>& sieges);
    QString constructReportPS();

    QDialog* oconstPanel() const { return oconstPanel_; }
    Ui::OMasqueQcmInformation* ui() const { return ui_.get(); }

    orm::DisplayGroup feuilleEOD;
    QList<QVariantMap> rapport;
    QVariant myPrimaryKey = 0;
    bool TVSetEnabled = false;

private:
    Superviseur* app() const;
    // The test's texts as stored, in the fields.
    void afficherTextes(const QVariant& eentKey);

    orm::DisplayGroup* oconstEOD_;
    std::unique_ptr<Ui::OMasqueQcmInformation> ui_;
    QPointer<QDialog> oconstPanel_;
    std::unique_ptr<CodeBarreControleur> toCBControleur_;
};
