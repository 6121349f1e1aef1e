#pragma once
// The diploma box, on the left of the main window: the year, the type of diplomas, the tree of the
// diplomas the user holds rights on and the table of the diploma years of the one chosen. Each
// change of the chosen diploma year is announced once by "selectionDidChange" {Key, Year, Level,
// Grade}; the application answers the modules' questions on the year and the diploma year from here.
#include "CoquilleDiplomes.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace Ui {
class Diplomes;
}

class Diplomes : public CoquilleDiplomes {
    Q_OBJECT
public:
    explicit Diplomes(QObject* parent = nullptr);
    ~Diplomes() override;

    QWidget* view();
    void load();
    // While a module holds the main window: neither the year, the type, the tree nor the row change.
    void setTVEnabled(bool on);
    bool isTVEnabled() const { return TVSetEnabled_; }

    void initialiserAnnees();
    void configurerAnnees();
    void initialiserArbre() override;

    // The chosen year (its first calendar year, also its key); 0 while the combo is empty.
    int anneeReference() const;
    // The year flagged current; 0 when none is.
    int anneeValide() const { return myFannValide_; }
    // The diploma-year row chosen in the table, or nothing.
    orm::RecordPtr diplomeReference() const;
    int typeReference() const;
    // "Name Firstname  ,  Name Firstname" of the persons of that responsibility for the chosen
    // speciality and year.
    QString responsabilitesReference(const QString& type);
    // The substitutions of the year that match ("FROM" or "TO"; 0 for any).
    QList<orm::RecordPtr> substitutionsReferenceAvecSens(const QString& sens, int fspnKey, int niveau, int mrsemKey);

    void executerNotification(const foundation::Notification& n) override;
    void selectionnerDiplomes(int fspnKey);
    void selectionnerSubstitutions();
    void rafraichirElements();
    // The refresh broadcast: a new speciality reloads the tree, new registrations announce again.
    void rafraichirElements(const QString& table);
    void initialiserLesAutresModules();

    // The user chose another year.
    void comboBoxSelectionDidChange();
    // Chooses the year as the user would in the combo; false when the combo does not offer it.
    bool selectionnerAnnee(int annee);
    // From the table (the user's choice) or replayed with nothing (a change of year).
    void tableViewSelectionDidChange(ui::TableView* table) override;

    Ui::Diplomes* ui();
    ui::Matrix* dipType();
    orm::DisplayGroup& substitutionEOD() { return substitutionEOD_; }
    orm::DisplayGroup& responsabiliteEOD() { return responsabiliteEOD_; }
    int fspnKey() const { return fspnKey_; }

private:
    std::unique_ptr<Ui::Diplomes> ui_;
    QPointer<QWidget> view_;
    orm::DisplayGroup substitutionEOD_, responsabiliteEOD_;
    int fspnKey_ = 0;
    int myFannValide_ = 0;
};
