#pragma once
// The user's preferences: which spreadsheet the exports are made for, and a colour per vocation
// with which the leaves of the diploma trees are drawn. Both the service that answers them and
// the panel in which the user changes them.
#include "access/DisplayGroup.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <memory>

class QComboBox;
class QDialog;

namespace Ui {
class UtilPreferences;
}
namespace ui {
class Matrix;
}

class UtilPreferences : public QObject {
    Q_OBJECT
public:
    explicit UtilPreferences(QObject* parent = nullptr);
    ~UtilPreferences() override;

    void load();
    void loadNotifications() {}
    void selectionnerEOD();
    // Brings the panel forward, filled afresh unless it is on screen already.
    void afficher();
    void initialiserConstantes() { initialiserVocation(); }
    void initialiserVocation();
    void configurerConstantes();
    void configurerTableur();
    void configurerVocation();
    // The vocation combo chose an item: the colour well shows its colour.
    void comboBoxSelectionDidChange(QComboBox* combo);
    void rafraichirElements();
    // The refresh broadcast: only VREL_DROIT_PREFERENCE concerns the preferences.
    void rafraichirElements(const QString& table);

    void modifierPreferences();
    void razPreferences();
    bool executerProcedureModifierPreferences(const QColor& couleur);

    // 0 (xls), 1 (ods) or another value (txt); 0 without a preference row.
    int tableurReference() const;
    // The colour of the code in the first preference row's lists (keys of the colour and the code
    // lists); the default colour when there is no row, no such code or no readable colour for it.
    QColor chercherDansCouleurs(const QString& kc, const QString& kk, const QString& code) const;

    static QColor couleurParDefaut();
    // "r+g+b", each "%.8f" with a point whatever the locale.
    static QString texteCouleur(const QColor& couleur);
    // An invalid colour when the text is not three numbers between 0 and 1 joined by "+".
    static QColor couleurDuTexte(const QString& texte);

    QDialog* oconstPanel();
    Ui::UtilPreferences* ui();
    ui::Matrix* tableurMatrix();
    orm::DisplayGroup& oconstEOD() { return oconstEOD_; }
    // The colour well.
    QColor couleur() const { return couleur_; }
    void setCouleur(const QColor& couleur);
    QString myPrimaryKey() const { return myPrimaryKey_; }

private:
    std::unique_ptr<Ui::UtilPreferences> ui_;
    QPointer<QDialog> panel_;
    ui::Matrix* tableurMatrix_ = nullptr;
    orm::DisplayGroup oconstEOD_;
    QColor couleur_;
    QString myPrimaryKey_;

    void ensurePanel();
    void choisirCouleur();
    void stocker(const QColor& couleur);
};
