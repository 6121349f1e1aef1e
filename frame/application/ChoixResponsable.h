#pragma once
// The person picker of a list of responsible persons: the tab's own instance of the picker, on the
// fields adrOrdre, adrNom and adrPrenom of the tab's form. The selected row's person is shown in it;
// the person chosen in it is the one written by an add or a change.
#include <QPointer>
#include <QVariant>

#include <memory>

class QWidget;
class UtilResponsables;

class ChoixResponsable {
public:
    ChoixResponsable();
    ~ChoixResponsable();

    // Creates the picker on the form's fields, then sends it load and loadNotifications.
    void load(QWidget* formulaire);
    UtilResponsables* toUtilResponsables() const { return picker_.get(); }

    // The person of that persId becomes the chosen one; 0 or nothing empties the picker.
    void montrer(const QVariant& persId);
    // The chosen person's persId as an integer; the null value when none is chosen.
    QVariant persId() const;
    // "Pas d'ENSEIGNANT saisi !" when no person is chosen.
    bool verifier() const;

private:
    std::unique_ptr<UtilResponsables> picker_;
};
