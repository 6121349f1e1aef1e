#pragma once
// The registration-wish masks window: for the diploma year of the main window, the masks of one
// of the level's semesters, the header panel that adds and changes them, the grid of their 60
// zones, and the panels of the sheets, of the import and of the import messages, which other
// pieces bring: they are registered by class name and created with the window as owner.
#include "OGestionModule.h"

#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace Ui {
class OIPedagogiqueLecteur;
}
namespace ui {
class Matrix;
}
class ListeMasques;
class OIPLecteurMasque;
class OIPLecteurMatrice;
class QPushButton;
class Superviseur;

class OIPedagogiqueLecteur : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    // A panel of another piece that the window hosts: the controller (the window owns it) and what
    // the window sends it. `afficher` is the action of the panel's button in the window.
    struct PanneauHeberge {
        std::unique_ptr<QObject> controleur;
        std::function<void()> load, loadNotifications, afficher;
        std::function<void(const QString&)> rafraichirElements;
    };
    using FabriquePanneau = std::function<PanneauHeberge(OIPedagogiqueLecteur& fenetre)>;
    // "OIPLecteurEdition" (button oconstBImprimer), "OIPLecteurImport" (oconstBImporter) and
    // "OIPLecteurInformation" (oconstBInformation). Registered before the window loads; a panel
    // not registered leaves its button disabled.
    static void enregistrerPanneau(const QString& classe, FabriquePanneau fabrique);
    static void oublierPanneaux();
    // Registers the window for its manager's tag.
    static void enregistrer();

    explicit OIPedagogiqueLecteur(QObject* parent = nullptr);
    ~OIPedagogiqueLecteur() override;

    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool on) override;
    void afficher() override;
    void rafraichirElements(const QString& table) override;
    using OFenetre::rafraichirElements;

    void selectionnerEOD();
    void selectionnerSemestres();
    void selectionnerMasques();
    void semestreWillChange();
    bool windowShouldClose();
    // The selected row of the list becomes the mask shown.
    void selectionChange();

    bool selectionShouldChangeInTableView(ui::TableView*) override;
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;

    QWidget* oconstPanel() const { return oconstPanel_; }
    Ui::OIPedagogiqueLecteur* ui() const { return ui_.get(); }
    ui::Matrix* oconstTSemestre() const { return oconstTSemestre_; }
    OIPLecteurMasque* toOIPLecteurMasque() const { return masque_.get(); }
    OIPLecteurMatrice* toOIPLecteurMatrice() const { return matrice_.get(); }
    QObject* toOIPLecteurEdition() const { return edition_.controleur.get(); }
    QObject* toOIPLecteurImport() const { return import_.controleur.get(); }
    QObject* toOIPLecteurInformation() const { return information_.controleur.get(); }
    // The window's button of a hosted panel, by class name.
    QPushButton* boutonDuPanneau(const QString& classe) const;
    bool panneauPresent(const QString& classe) const;

    orm::DisplayGroup oconstEOD;
    QVariant myPrimaryKey = 0;
    QVariant myKey = 0, myYear = 0, myLevel = 0;
    int myIndex = -1;
    int mySemestre = 0;
    bool TVSetEnabled = false;

private:
    Superviseur* app() const;
    PanneauHeberge* panneau(const QString& classe);
    const PanneauHeberge* panneau(const QString& classe) const;

    std::unique_ptr<Ui::OIPedagogiqueLecteur> ui_;
    QPointer<QWidget> oconstPanel_;
    ui::Matrix* oconstTSemestre_ = nullptr;
    std::unique_ptr<OIPLecteurMasque> masque_;
    std::unique_ptr<OIPLecteurMatrice> matrice_;
    PanneauHeberge edition_, import_, information_;
    ListeMasques* liste_ = nullptr;
};
