#pragma once
// What the header panels of the masks windows share: a panel over the window in which the label,
// the date and the responsible person of a mask are typed, for an addition (the validation
// button's tag 0) or a change (tag 1); the window's controls off while it is on screen, back
// however it goes; the right asked again at each write; the audit entry of a write that
// succeeded, and then only, the broadcast of the masks' table.
#include "access/Record.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

class ChoixResponsable;

class QLineEdit;
class QPushButton;
class Superviseur;

class PanneauEntete : public QObject {
    Q_OBJECT
public:
    ~PanneauEntete() override;

    // The person picker, made once.
    void load();

    // The validation button: the panel's values checked, the addition or the change written, the
    // panel put away; the table is broadcast only when the write succeeded.
    void validerMasque();
    void quitterMasque();
    virtual bool validerAjouterMasque();
    virtual bool validerModifierMasque();
    virtual bool executerProcedureAjouter() = 0;
    virtual bool executerProcedureModifier() = 0;
    virtual bool executerProcedureRetirer() = 0;

    QDialog* oconstPanel() const { return oconstPanel_; }
    ChoixResponsable* responsable() const { return responsable_.get(); }
    // 0 add, 1 modify (the validation button's tag).
    int mode() const;

    QStringList myKeysArray;
    QVariantList myObjectsArray;
    bool TVSetEnabled = false;
    QString myPrimaryKey;

protected:
    // `table`: the audited and broadcast table; `cleSortie`: the new key's name in the result of
    // the addition's procedure.
    PanneauEntete(QWidget* fenetre, const QString& table, const QString& cleSortie, QObject* parent);
    // The panel's fields, once its form is set up on oconstPanel().
    void installer(QLineEdit* libelle, QLineEdit* date, QPushButton* valider, QPushButton* quitter);

    // The window's controls that the panel holds while it is on screen.
    virtual void activerFenetre(bool on) = 0;
    // The right of the masks' write; the refusal is said.
    virtual bool droitEcriture() = 0;
    // The typed values, before anything is written; each refusal is said.
    virtual bool verifierConstantes() = 0;

    // The panel forward for an addition: today's date, no person.
    void montrerAjout();
    // The panel forward for a change of that mask: its key kept, its label and date when it has
    // them, its person (none clears the picker: a person shown before is not written to it).
    void montrerModification(const orm::RecordPtr& masque, const QString& cle, const QString& libelle, const QString& date);
    // The deletion of that mask, once the user has said "OUI".
    void retirer(const orm::RecordPtr& masque, const QString& cle, const QString& libelle);
    // The procedure with those arguments, the right asked first.
    bool executer(const QString& procedure, const QStringList& cles, const QVariantList& valeurs);
    void fermerPanneau();
    // The date typed as dd/mm/yyyy; an empty one passes unless it is required. A wrong one is said.
    bool verifierDate(bool requise) const;
    Superviseur* app() const;

    QLineEdit* libelle_ = nullptr;
    QLineEdit* date_ = nullptr;

private:
    QString table_;
    QString cleSortie_;
    QPointer<QDialog> oconstPanel_;
    QPushButton* valider_ = nullptr;
    std::unique_ptr<ChoixResponsable> responsable_;
};
