#pragma once
// What the two panels of the computation constants window share: their tables (selection held
// while the panel is switched off, the selected row drawn without background, a moved column
// re-sorting the list), combo boxes of fixed "code ---> label" items, the refusals and questions,
// and the audit and broadcast of a write.
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

class KVADataBusOC;
class QComboBox;
class QLineEdit;
class Superviseur;

class OBilanPanneau : public QObject, public ui::TableViewDelegate, public orm::DisplayGroupDelegate {
    Q_OBJECT
public:
    explicit OBilanPanneau(QObject* parent = nullptr);
    ~OBilanPanneau() override;

    QWidget* view() const { return view_; }
    void setTVEnabled(bool on) { TVSetEnabled = on; }
    bool isTVEnabled() const { return TVSetEnabled; }

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    void displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group) override;

    template <class W>
    W* outlet(const QString& name) const
    {
        return view_ ? view_->findChild<W*>(name) : nullptr;
    }

    QVariant myPrimaryKey;
    QString myCode;
    int myIndex = -1;

protected:
    // The tables of the panel with their groups (bound, delegates set).
    void lier(ui::TableView* table, orm::DisplayGroup* group, const QList<ui::TableColumn>& colonnes);
    ui::TableView* tableDe(const orm::DisplayGroup* group) const;

    static void remplirCombo(QComboBox* combo, const QStringList& items);
    // Field 0 of the selected item, "" when none.
    static QString code(const QComboBox* combo);
    // The selected item as the integer its code is, the null value when none.
    static QVariant codeEntier(const QComboBox* combo);
    void montrer(const QString& champ, const QVariant& valeur);
    QString texte(const QString& champ) const;
    // The field's text as the decimal the procedures take, the null value when empty.
    QVariant decimal(const QString& champ) const;

    // Fetches the list's rows without sort (the group sorts them) and shows them.
    void charger(orm::DisplayGroup* group, const QString& entite, const QString& format, const QVariantList& valeurs);
    // The table's selected row becomes its group's selection (myIndex the row); the record, or
    // nothing when no row is selected.
    orm::RecordPtr prendreSelection(ui::TableView* table);
    // Reloads a list and selects again the row it had, or its last row when the list got shorter.
    void rechargerEnGardantLaLigne(orm::DisplayGroup* group, const std::function<void()>& recharger);

    static void refuser(const QString& titre, const QString& message);
    static void refuserSelection();
    static void refuserLecture();
    // The question, default "NON"; true on "OUI".
    static bool confirmer(const QString& message);
    // The audit entry, then the broadcast, which comes back to the panel through the window.
    void ecrireFait(const QString& cle, const QString& table, const QString& action);

    static Superviseur* app();
    static KVADataBusOC* bus();
    QString chaine(const QVariant& v) const;

    QPointer<QWidget> view_;
    bool TVSetEnabled = false;

private:
    QList<QPair<QPointer<ui::TableView>, orm::DisplayGroup*>> tables_;
};
