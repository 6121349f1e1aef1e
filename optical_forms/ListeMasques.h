#pragma once
// The list of masks that the three masks windows keep alike: its table (one row at a time,
// sorted only by moving its columns), the row it selects after each fetch or change of the list,
// and the hold of the window on the application while it is on screen, given back however it
// goes, a close refused while the window is busy.
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

class PanneauGelant;

class ListeMasques : public QObject {
    Q_OBJECT
public:
    // `cle`: the key attribute of the listed masks (mentKey, eentKey, qentKey).
    ListeMasques(QWidget* fenetre, ui::TableView* table, orm::DisplayGroup& groupe, const QString& cle, QObject* parent = nullptr);
    ~ListeMasques() override;

    // The table shows the group, in that order, in those columns.
    void preparer(const orm::SortOrderings& tri, const QList<ui::TableColumn>& colonnes);

    // Whether the window may close now; unset, it always may.
    std::function<bool()> fermetureAutorisee;
    // What goes with the window (a panel of its own left on screen).
    std::function<void()> enPartant;

    // The window forward, holding the application.
    void montrer();
    // The close asked: refused while the window is busy; otherwise the window goes and the
    // application comes back.
    bool fermer();

    // The fetched masks in the list, the first one selected in the table.
    void remplir(const QList<orm::RecordPtr>& masques);
    // The table's selected row made the group's selection (the first row when the table's lies
    // beyond the list); answers its key, 0 when none, and the row in `index` (-1 when none).
    QVariant choisir(int& index);
    // After a change of the masks: `rechercher` fetches them again (through remplir), then the
    // row that was selected is selected again, the last one when the list got shorter, and
    // `choisi` runs for it.
    void rafraichir(const std::function<void()>& rechercher, const std::function<void()>& choisi);
    // While the list sets the group's selection itself.
    bool enSelection() const { return enSelection_; }

private:
    bool eventFilter(QObject* objet, QEvent* event) override;

    QPointer<QWidget> fenetre_;
    ui::TableView* table_;
    orm::DisplayGroup& groupe_;
    QString cle_;
    PanneauGelant* gel_ = nullptr;
    bool enSelection_ = false;
};
