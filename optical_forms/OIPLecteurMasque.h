#pragma once
// The header panel of the masks window: adds a mask to the semester shown, changes the label, the
// date and the responsible person of the selected one, or takes it out of the list.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>

namespace Ui {
class OIPLecteurMasque;
}
class ChoixResponsable;
class OIPedagogiqueLecteur;
class Superviseur;
class UtilResponsables;

class OIPLecteurMasque : public QObject {
    Q_OBJECT
public:
    explicit OIPLecteurMasque(OIPedagogiqueLecteur& fenetre, QObject* parent = nullptr);
    ~OIPLecteurMasque() override;

    void load();
    void loadNotifications() {}
    // Enables or disables the window's semester cells and its mask buttons.
    void setTVEnabled(bool on);
    void initialiserEnvironnement();

    void ajouterMasque();
    void modifierMasque();
    void retirerMasque();
    void validerMasque();
    void quitterMasque();

    bool validerAjouterMasque();
    bool validerModifierMasque();
    bool executerProcedureAjouter();
    bool executerProcedureModifier();
    bool executerProcedureRetirer();

    QDialog* oconstPanel() const { return oconstPanel_; }
    Ui::OIPLecteurMasque* ui() const { return ui_.get(); }
    UtilResponsables* toUtilResponsables() const;
    // The panel's mode: 0 add, 1 modify (the validation button's tag).
    int mode() const;

    QStringList myKeysArray;
    QVariantList myObjectsArray;
    bool TVSetEnabled = false;
    QString myPrimaryKey;
    QVariant myKey = 0, myYear = 0, myLevel = 0;
    int mySemestre = 0;

private:
    Superviseur* app() const;
    // The right, asked again at each write; the refusal is said.
    bool droitEcriture() const;
    bool executer(const QString& procedure, const QStringList& cles, const QVariantList& valeurs);
    // After a write that succeeded: its audit entry and the list's refresh.
    void conclure(const QString& action);
    void fermerPanneau();

    OIPedagogiqueLecteur& fenetre_;
    std::unique_ptr<Ui::OIPLecteurMasque> ui_;
    QPointer<QDialog> oconstPanel_;
    std::unique_ptr<ChoixResponsable> responsable_;
};
