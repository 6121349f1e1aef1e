/*
 * Declares a tab that is also the delegate of its own tables, so selection changes, cell display
 * and column moves come back to the same object that fills them. Data sits in display groups: one
 * each for settings, juries and competences, then two arrays of three for the ECs and the
 * competences of the parts. Widgets are reached through the generated form and through one Partie
 * per part. A single flag, TVSetEnabled, decides whether the user may change the selection in the
 * tables served by this delegate.
 */
#pragma once
// The settings tab of the C2I certificate window, for the chosen certificate and the year of the
// main window: the yearly settings (mode, number of parts, what each part requires, the average),
// the juries by semester parity, the competence tree, and the ECs and competences of each part,
// chosen with the EC chooser and the competence pick list.
#include "OC2IOnglet.h"

#include "access/DisplayGroup.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

#include <QPointer>

#include <array>
#include <memory>

namespace Ui {
class OC2ICDescriptif;
}
namespace ui {
class Matrix;
class TabMatrix;
}
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class Superviseur;
class UtilC2ICompetences;
class UtilMaquetteEc;

class OC2ICDescriptif : public OC2IOnglet, public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit OC2ICDescriptif(QObject* parent = nullptr);
    // Must be defined where the form and the two Util classes are complete types. They are only
    // forward declared here, and the unique_ptr members cannot delete an incomplete type, so an
    // inline default would not compile.
    ~OC2ICDescriptif() override;

    void load() override;
    void loadNotifications() override;
    // Returns null once the widget has been destroyed elsewhere, because oconstView_ is a QPointer
    // that clears itself.
    QWidget* view() const override { return oconstView_; }
    void setTVEnabled(bool on) override;
    void selectionnerEOD(const QVariant& c2ieKey) override;
    void rafraichirElements(const QString& table) override;

    void loadOngletBox();
    // Settings and juries.
    void selectionnerConstantes(const QVariant& cle);
    void selectionnerJurys(const QVariant& cle);
    void niveauWillChange();
    void validerConstantes();
    void annulerConstantes();
    void ajouterJury();
    void modifierJury();
    void supprimerJury();
    // The competence tree and the parts' contents.
    void selectionnerCompetences(const QVariant& cle);
    void selectionnerRepartitionsEc(const QVariant& cle, int niveau);
    void selectionnerRepartitionsCompetence(const QVariant& cle, int niveau);
    void ajouterCompetence();
    void modifierCompetence();
    void supprimerCompetence();
    bool verifierCompetences();
    QString recupererValeurDuType() const;
    void initialiserValeurDuType(const QString& type);
    void ajouterRepartitionEc(int niveau);
    void validerAjouterRepartitionEc(const QVariant& mecKey);
    void supprimerRepartitionEc(int niveau);
    void ajouterRepartitionCompetence(int niveau);
    void validerAjouterRepartitionCompetence();
    void supprimerRepartitionCompetence(int niveau);
    void executerNotification(const foundation::Notification& n);

    // The table asked about is ignored: while TVSetEnabled is false, every table using this
    // delegate refuses a selection change.
    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;

    Ui::OC2ICDescriptif* ui() const { return ui_.get(); }
    ui::Matrix* oconstType() const { return oconstType_; }
    ui::Matrix* oconstNiveaux() const { return oconstNiveaux_; }
    ui::Matrix* oconstParite() const { return oconstParite_; }
    ui::TabMatrix* ongletMatrix() const { return ongletMatrix_; }
    UtilMaquetteEc* toUtilMaquetteEc() const { return toUtilMaquetteEc_.get(); }
    UtilC2ICompetences* toUtilC2ICompetences() const { return toUtilC2ICompetences_.get(); }
    // Parts are numbered from 1 while the array starts at 0, so oconstN(1) gives element 0 and
    // oconstN(3) gives element 2. There is no range check: niveau must be 1, 2 or 3. The pointer
    // refers to a member, so it must not be deleted or kept beyond the life of this tab.
    orm::DisplayGroup* oconstN(int niveau) { return &oconstNEOD_[niveau - 1]; }
    // Same numbering and same range as oconstN, on the competence groups.
    orm::DisplayGroup* ocompN(int niveau) { return &ocompNEOD_[niveau - 1]; }

    orm::DisplayGroup oconstantesEOD, ojuryEOD, ocompetencesEOD;
    qlonglong myEntete = 0;
    int myNiveau = -1;
    int myLevel = 0;
    int myRow = -1;
    int myIndex = -1;
    // Starts as the number 0, not as a null QVariant, so isNull() does not tell that nothing has
    // been chosen yet.
    QVariant myPrimaryKey = 0;
    QString myCode;
    QString myEOD;
    bool TVSetEnabled = true;

private:
    // The widgets of one part, gathered so that the same code can serve the three parts by index.
    // The pointers are plain and the struct deletes nothing.
    struct Partie {
        QCheckBox* contrainte;
        QLineEdit* obtention;
        QLineEdit* titre;
        ui::TableView* ecs;
        ui::TableView* competences;
        QPushButton *ajouterEc, *supprimerEc, *ajouterComp, *supprimerComp;
    };

    Superviseur* app() const;
    QVariant annee() const;
    // Refused for what was loaded, the rows of `table` are shown as stored now.
    bool executer(const QString& procedure, const QVariantMap& arguments, const QString& table = {});
    void reinitialiserConstantes();
    bool verifierConstantes();
    bool verifierDateJury();
    orm::RecordPtr selectionDe(orm::DisplayGroup& groupe) const;
    // Fetches a list again keeping the selected position.
    void garderLigne(ui::TableView* table, const std::function<void()>& chercher);
    void choisirLigne(ui::TableView* table, int ligne);
    void selectionChange(ui::TableView* table);
    void appliquerBoutons();
    void selectionnerLignes(const QVariant& cle);

    std::unique_ptr<Ui::OC2ICDescriptif> ui_;
    // A QPointer, because a widget can be deleted by its Qt parent without this class being told.
    QPointer<QWidget> oconstView_;
    ui::Matrix* oconstType_ = nullptr;
    ui::Matrix* oconstNiveaux_ = nullptr;
    ui::Matrix* oconstParite_ = nullptr;
    ui::TabMatrix* ongletMatrix_ = nullptr;
    std::array<orm::DisplayGroup, 3> oconstNEOD_;
    std::array<orm::DisplayGroup, 3> ocompNEOD_;
    // The empty braces set every pointer of the three parts to null until they are filled in.
    std::array<Partie, 3> parties_{};
    std::unique_ptr<UtilMaquetteEc> toUtilMaquetteEc_;
    std::unique_ptr<UtilC2ICompetences> toUtilC2ICompetences_;
};
