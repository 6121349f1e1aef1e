#pragma once
// The copy panel of the units tab: browse another diploma year the user holds rights on, choose a
// unit of one of its tracks in a semester, and give that track's semester layout to the track
// chosen in the tab for the same semester. Not modal: the tab stays usable and is read at the copy.
#include "access/DisplayGroup.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class UtilArbre;
namespace ui {
class Matrix;
}

class F2_Recuperer : public QObject, public ui::TableViewDelegate {
    Q_OBJECT
public:
    // cibleTSemestre and cibleTParcours: the tab's semester cells and track combo.
    F2_Recuperer(ui::Matrix* cibleTSemestre, QComboBox* cibleTParcours, QObject* parent = nullptr);
    ~F2_Recuperer() override;

    QWidget* oconstPanel();
    void load();
    void loadNotifications();
    void afficher(QObject* sender);
    void executerNotification(const foundation::Notification& n);
    void initialiserArbreHaut();
    void selectionnerEODHaut(int fspnKey);
    void initialiserArbreBas();
    void selectionnerEODBas(qlonglong parcours, qlonglong semestre, qlonglong ue);
    void dipTypeWillChange(QObject* sender);
    void semestreWillChange(QObject* sender);
    void ajouterConstante(QObject* sender);
    bool executerProcedureAjouter();

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;

    // The outlets, for the tests.
    ui::Matrix* diplomeType() const { return diplomeType_; }
    ui::Matrix* oconstTSemestre() const { return semestres_; }
    ui::TableView* diplomeTBV() const { return table_; }
    orm::DisplayGroup* diplomeEOD() const { return diplomes_; }
    UtilArbre* toUtilArbreHaut() const { return haut_.get(); }
    UtilArbre* toUtilArbreBas() const { return bas_.get(); }
    QLineEdit* champ(const QString& name) const;
    QPushButton* oconstBAjouter() const { return ajouter_; }

    int fdipType = 0;
    QVariant myKey = 0, myLevel = 0;
    int mySemestre = 0;
    QString mySource, myCible;
    QVariant myPrimaryKey;
    bool TVSetEnabled = true;

private:
    QPointer<QWidget> panel_;
    QPointer<ui::Matrix> cibleTSemestre_;
    QPointer<QComboBox> cibleTParcours_;
    ui::Matrix* diplomeType_ = nullptr;
    ui::Matrix* semestres_ = nullptr;
    ui::TableView* table_ = nullptr;
    orm::DisplayGroup* diplomes_ = nullptr;
    QPushButton* ajouter_ = nullptr;
    std::unique_ptr<UtilArbre> haut_, bas_;
    qlonglong sourceParcours_ = 0;

    QString texte(const QString& name) const;
};
