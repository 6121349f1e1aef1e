#pragma once
// The final list of a C2I certificate validated by marks: every candidate of the certificate and
// year with each part's marks and result and his mean over the parts, filtered by result,
// population and jury; a candidate's session-3 marks and jury date recorded, and candidates added
// who do not come from the parts' curriculum, chosen with the person picker.
#include "access/DisplayGroup.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace Ui {
class OC2IINPartieFinale;
}
class ChoixResponsable;
class QLineEdit;
class Superviseur;
class UtilResponsables;

class OC2IINPartieFinale : public QObject, public ui::TableViewDelegate, public orm::DisplayGroupDelegate {
    Q_OBJECT
public:
    explicit OC2IINPartieFinale(QObject* parent = nullptr);
    ~OC2IINPartieFinale() override;

    void load();
    void loadNotifications();
    QWidget* view() const { return oconstView_; }
    void setTVEnabled(bool on);
    void selectionnerEOD(const QVariant& c2ieKey);
    void configurerJury(int entete);
    void rafraichirElements(const QString& table);
    void limiterAffichage();
    void modifierSession3();
    bool verifierConstantes();
    bool executerProcedureModifierSession3();
    void ajouterInscription();
    bool executerProcedureAjouterExterieur();
    bool executerProcedureAjouterAutre();
    void verifierPosition();
    void viderPosition();
    void executerNotification(const foundation::Notification& n);
    void imprimer();
    QString constructReportPDF();
    // The final list has no export: the trace line alone (its button stays disabled).
    void exporter();
    QString construireDonnees() const { return {}; }

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    void displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group) override;

    Ui::OC2IINPartieFinale* ui() const { return ui_.get(); }
    UtilResponsables* toUtilResponsables() const;
    QLineEdit* markField(int partie) const;

    orm::DisplayGroup oconstEOD;
    int myEntete = 0;
    int myNiveau = 0;
    QVariant myMoyenne; // the pass average, exact
    bool TVSetEnabled = true;
    bool yenA = false;

private:
    Superviseur* app() const;
    // The chosen person's number, read from the picker's number field; the null value when none.
    QVariant personneChoisie() const;
    void selectionChange();

    std::unique_ptr<Ui::OC2IINPartieFinale> ui_;
    QPointer<QWidget> oconstView_;
    std::unique_ptr<ChoixResponsable> choix_;
    bool enSelection_ = false;
};
