#pragma once
// What the diploma box and the diploma chooser share: the type of diplomas (lmd or classic), the
// diploma tree, and the table of the diploma years of the leaf chosen in the tree, drawn alike.
// Each window says which tree it shows and what a chosen leaf fetches.
#include "UtilArbre.h"
#include "access/DisplayGroup.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

#include <QObject>
#include <QPointer>

class QBoxLayout;
class QLayout;
namespace ui {
class Matrix;
}

class CoquilleDiplomes : public QObject, public ui::TableViewDelegate {
    Q_OBJECT
public:
    ~CoquilleDiplomes() override;

    // A leaf chosen in the tree ("arbreDidChange") comes to executerNotification.
    void loadNotifications();
    virtual void executerNotification(const foundation::Notification& n) = 0;
    // The tree of the window, for its type and year.
    virtual void initialiserArbre() = 0;
    // Another type rebuilds the tree; the same type keeps it.
    void dipTypeWillChange();

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled_; }
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row) override;

    UtilArbre* toUtilArbre() { return &toUtilArbre_; }
    orm::DisplayGroup& diplomeEOD() { return diplomeEOD_; }

protected:
    explicit CoquilleDiplomes(QObject* parent = nullptr);

    // Places the type choice (named so) in its box, the tree in its place, and sets the table.
    void construire(QWidget* typeBox, QBoxLayout* typeLayout, const QString& nomType, QLayout* arbreLayout,
                    ui::TableView* table);
    // The column chosen in the type choice; 0 before it is built.
    int typeChoisi() const;
    ui::Matrix* type() const { return type_; }
    // Keeps the table's chosen row as the group's selection (the first row when it is past the
    // end) and answers that row; nothing when none is chosen.
    orm::RecordPtr retenirLigneChoisie(ui::TableView* table);
    // Before the window goes: no more notifications, and the table no longer asks it.
    void detacher();

    UtilArbre toUtilArbre_;
    orm::DisplayGroup diplomeEOD_;
    bool TVSetEnabled_ = true;
    int myIndex_ = -1;
    int fdipType_ = 0;

private:
    ui::Matrix* type_ = nullptr;
    QPointer<ui::TableView> table_;
};

// Both the diploma box and the diploma chooser set their tables so.
void configurerTableDesDiplomes(ui::TableView* table, orm::DisplayGroup* group);
