#pragma once
// The window of the validation of prior experience (tags 801 total, 802 partial): the candidates
// of the year (or other students found by number or name), the chosen candidate's registrations
// and, for the chosen one, its semester, unit and element registrations; it sets and removes
// exemptions with marks at the four levels and hands the attestation panel its candidate. While
// it is on screen the rest of the application is off; it gives the application back however it
// closes.
#include "OGestionModule.h"
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QVariantMap>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class PanneauGelant;
namespace Ui {
class OVaeDescriptif;
}
namespace ui {
class Matrix;
}

class OVaeDescriptif : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    static inline const QString NotificationAttestation = QStringLiteral("byOVaeDescriptifToOVaeAttestation");

    explicit OVaeDescriptif(QObject* parent = nullptr);
    ~OVaeDescriptif() override;

    // The factory of the window class "OVaeDescriptif" for the manager of the validation.
    static void enregistrer();

    void load() override;
    // 0 total validation, 1 partial.
    void afficher(int choix) override;
    void afficher() override { afficher(0); }
    void setTVEnabled(bool on) override;
    void rafraichirElements(const QString& table) override;

    void selectionnerDispenses();
    void selectionnerMentions();
    void selectionnerEOD();
    void selectionnerInscriptions(qlonglong noIndividu);
    void selectionnerSemestres();
    void selectionnerIparcours();
    void selectionnerIues();
    void selectionnerIecs(qlonglong ueKey);
    void rechercheWillChange();
    void semestreWillChange();

    // The four exemption actions: poser sets the code of the level's combo, otherwise removes.
    void dispenserIdiplome(bool poser);
    void dispenserIsemestre(bool poser);
    void dispenserIue(bool poser);
    void dispenserIec(bool poser);
    void afficherAttestation();

    // Table delegate.
    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;

    QWidget* panel() const { return panel_; }
    ui::Matrix* rechercheMatrix() const { return recherche_; }
    ui::Matrix* semestreMatrix() const { return semestres_; }
    ui::TableView* table(const char* nom) const;
    QComboBox* combo(const char* nom) const;
    QLineEdit* champ(const char* nom) const;
    QPushButton* bouton(const char* nom) const;
    QLabel* etiquette(const char* nom) const;
    orm::DisplayGroup oconstEOD, orepartEOD, semestreEOD, iueEOD, iecEOD;

    bool TVSetEnabled = false;
    qlonglong myNoIndividu = 0, myPrimaryKey = 0, myUeKey = 0, myEcKey = 0;
    qlonglong myKey = 0, myYear = 0, myLevel = 0;
    QString mySecondaryKey;
    int myRecherche = -1;
    int mySemestre = 0;
    // The registration's semester registrations' versions as loaded with it, sent with each
    // exemption.
    QString versionsSemestres_;
    qlonglong myParcours = 0;
    int vaeType = 0;

private:
    struct Niveau;

    std::unique_ptr<Ui::OVaeDescriptif> ui_;
    QWidget* panel_;
    ui::Matrix* recherche_ = nullptr;
    ui::Matrix* semestres_ = nullptr;
    PanneauGelant* gel_ = nullptr;

    void candidatsChange(int row);
    void inscriptionsChange(int row);
    void uesChange(int row);
    void ecsChange(int row);
    static int ligneChoisie(const orm::DisplayGroup& g);
    void dispenser(const Niveau& n, bool poser);
    bool marquesValides();
    bool executer(const QString& procedure, const QVariantMap& arguments);
    void impossible(const QString& message);
    QString titreSemestre() const;
};
