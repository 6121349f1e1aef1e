#pragma once
// The yearly settings of the diploma supplement (reference-tables menu, tag 15): the default
// printing options and the texts every supplement of the year shares (title, subtitle,
// introduction, option labels, section and rubric titles), each text in the country and language
// chosen. While it is on screen the rest of the application is off; it gives the application back
// however it closes. A save writes the year the window shows.
#include "OGestionModule.h"
#include "access/DisplayGroup.h"
#include "database/core/TextesMultilingues.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class PanneauGelant;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
namespace Ui {
class OConstanteSupplement;
}
namespace ui {
class Matrix;
class TabMatrix;
} // namespace ui

class OConstanteSupplement : public OFenetre {
    Q_OBJECT
public:
    explicit OConstanteSupplement(QObject* parent = nullptr);
    ~OConstanteSupplement() override;

    // The factory of the window class "OConstanteSupplement", which the reference-tables manager
    // opens under its tag 15.
    static void enregistrer();

    void load() override;
    void loadNotifications() override {}
    void afficher() override;
    void rafraichirElements() override;

    void loadOngletBox(int colonne);
    void comboBoxSelectionDidChange(QComboBox* combo);
    void initialiserOConstBoutons(bool on);
    void modifierConstante();

    // Each text of the row: its attribute and the outlet that shows it (the introduction is the
    // text view; every other one a text field).
    static const QList<QPair<QString, QString>>& textes();

    QWidget* panel() const { return panel_; }
    QComboBox* paysCombo() const;
    QComboBox* langueCombo() const;
    QLineEdit* champ(const QString& outlet) const;
    QPlainTextEdit* texteView() const;
    QPushButton* modifierButton() const;
    ui::TabMatrix* ongletMatrix() const { return onglet_; }
    ui::Matrix* optionMatrix(int option) const;
    const orm::DisplayGroup& constanteEOD() const { return constanteEOD_; }
    bool tientApplication() const;

    QString myPays, myLangue;
    // The year of the last refresh: the one shown, and the one a save writes.
    QVariant myAnnee;

private:
    std::unique_ptr<Ui::OConstanteSupplement> ui_;
    QWidget* panel_;
    ui::TabMatrix* onglet_ = nullptr;
    ui::Matrix* options_[4] = {nullptr, nullptr, nullptr, nullptr};
    PanneauGelant* gel_ = nullptr;
    orm::DisplayGroup constanteEOD_;
    // What the last refresh showed: the row's version (its options) and each text as stored.
    qlonglong versionChargee_ = 0;
    orvanel::TextesCharges charges_;

    QString texteSaisi(const QString& outlet) const;
    void remplirLangues();
    bool textesValides();
};
