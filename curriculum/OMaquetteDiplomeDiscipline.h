#pragma once
// The disciplines tab of the diploma window: the disciplines of the chosen diploma, each major or
// minor, attached from the tab's own discipline chooser as soon as one is chosen; and the training
// domains under which the portal publishes the diploma, attached from the domain picker, which
// can be edited only when a portal is configured.
#include "OMaquetteOnglet.h"
#include "foundation/NotificationCenter.h"

class OConstanteDisciplines;
class UtilDomaines;

class OMaquetteDiplomeDiscipline : public OMaquetteOnglet {
    Q_OBJECT
public:
    enum { Disciplines = 0, Domaines = 1 };

    explicit OMaquetteDiplomeDiscipline(QObject* parent = nullptr);
    ~OMaquetteDiplomeDiscipline() override;

    void load() override;
    void loadNotifications() override;
    // The speciality of the tree's leaf, which carries the right, and the code of its diploma.
    void selectionnerEOD(const QString& key, const QString& keyBis) override;
    using OMaquetteOnglet::selectionnerEOD;
    void executerNotification(const foundation::Notification& n);
    // Attaches the discipline chosen in the chooser (mySecondaryKey), at once.
    void attacherConstante();
    // Attaches the domain chosen in the picker, at once.
    void attacherDomaine();
    void supprimerDomaine() { supprimer(Domaines); }

    OConstanteDisciplines* toOConstanteDisciplines() const { return toOConstanteDisciplines_; }
    UtilDomaines* toUtilDomaines() const { return toUtilDomaines_; }
    bool yaPortail() const { return yaPortail_; }
    QString myFdipCode() const { return myScope.toString(); }
    int myFspnKey = 0;

    // The discipline of the operation: the chooser's value before an attach, else the selected row's code.
    QString mySecondaryKey;

protected:
    bool droitSurDiplome() const;
    QWidget* creerVue() override;
    void selectionAffichee(int liste, const orm::RecordPtr& record) override;

private:
    OConstanteDisciplines* toOConstanteDisciplines_ = nullptr;
    UtilDomaines* toUtilDomaines_ = nullptr;
    bool yaPortail_ = false;
    QString domaineChoisi_;
    Procedure attacherDomaine_;
};
