#pragma once
// The miscellaneous tab of the diploma window, over every year of the chosen speciality: its
// admission settings, changed in place; its progressions to a level of another speciality, whose
// other end is chosen in the tab's own diploma chooser; and its doctoral school by year.
#include "OMaquetteOnglet.h"
#include "access/Record.h"
#include "foundation/NotificationCenter.h"

class UtilDiplomes;
namespace ui {
class Matrix;
}

class OMaquetteDiplomeDivers : public OMaquetteOnglet {
    Q_OBJECT
public:
    enum { Admissions = 0, Progressions = 1, Ecoles = 2 };

    explicit OMaquetteDiplomeDivers(QObject* parent = nullptr);
    ~OMaquetteDiplomeDivers() override;

    void load() override;
    void loadNotifications() override;
    void configurerConstantes() override;
    // The schools' change needs no selected row.
    void modifier(int liste) override;

    // Actions of the form.
    void modifierAdmission() { modifier(Admissions); }
    // Checks the year and level typed, then shows the diploma chooser for that year.
    void selectionnerDiplome();
    void supprimerProgression() { supprimer(Progressions); }
    void modifierEcole();

    void executerNotification(const foundation::Notification& n);
    // Adds the progression to the habilitation row chosen in the chooser.
    void ajouterProgression(const orm::RecordPtr& row);

    UtilDiplomes* toUtilDiplomes() const { return toUtilDiplomes_; }
    ui::Matrix* oprgTType() const { return oprgTType_; }
    int myFspnKey() const { return myScope.toInt(); }

protected:
    QWidget* creerVue() override;
    bool verifierAutres(int liste) override;
    void selectionAffichee(int liste, const orm::RecordPtr& record) override;

private:
    UtilDiplomes* toUtilDiplomes_ = nullptr;
    ui::Matrix* oprgTType_ = nullptr;
    orm::RecordPtr ligneChoisie_;

    // A date field: "dd/mm/yyyy HH:MM" or "dd/mm/yyyy"; null when empty, no value when it is not a date.
    QVariant lireDate(const QString& outlet) const;
    QString niveauSaisi() const;
};
