#pragma once
// The partners tab of the diploma window: the partner establishments of the chosen diploma, each a
// teaching site with a kind of partnership and a carrier flag. A site chosen in the tab's own site
// chooser is added at once with the kind and flag shown; the site's address is shown, read only.
#include "OMaquetteOnglet.h"
#include "foundation/NotificationCenter.h"

class OConstanteLocalisations;

class OMaquetteDiplomePartenaire : public OMaquetteOnglet {
    Q_OBJECT
public:
    explicit OMaquetteDiplomePartenaire(QObject* parent = nullptr);
    ~OMaquetteDiplomePartenaire() override;

    void load() override;
    void loadNotifications() override;
    void executerNotification(const foundation::Notification& n);

    OConstanteLocalisations* toOConstanteLocalisations() const { return toOConstanteLocalisations_; }
    QString myFdipCode() const { return myScope.toString(); }
    // The site of the operation: the chosen one before an add, else the selected partner's (0 for none).
    int myClocKey = 0;

protected:
    QWidget* creerVue() override;
    void selectionAffichee(int liste, const orm::RecordPtr& record) override;
    void apresEcriture(int liste, Operation op) override;

private:
    OConstanteLocalisations* toOConstanteLocalisations_ = nullptr;
};
