#pragma once
// The teaching charges of the element selected in the element window: its staff (responsible
// persons and teachers, each with a responsibility type) and, for the selected member, the hours
// taken on each activity of the element, with their total in equivalent tutorial hours. A charge
// is typed in a panel that freezes the application while it is open; no charge may exceed the
// hours of its activity that nobody has taken yet.
#include "ChoixResponsable.h"
#include "OMaquetteOnglet.h"

#include <QPointer>

#include <memory>

namespace Ui {
class OMaquetteEcCharges;
class OMaquetteEcChargesAp;
} // namespace Ui
class QLineEdit;

class OMaquetteEcCharges : public OMaquetteOnglet {
    Q_OBJECT
public:
    // The lists of the tab.
    enum { Personnel = 0, Charges = 1 };

    // The element window's list is not read: the tab fetches by the element's key.
    OMaquetteEcCharges(QObject* parent, orm::DisplayGroup* elements = nullptr);
    ~OMaquetteEcCharges() override;

    void load() override;
    void initialiserOConstBoutons(bool on) { initialiserBoutons(Personnel, on); }
    void initialiserOConstApBoutons(bool on) { initialiserBoutons(Charges, on); }
    // The element of that key (0: none): its hours, its staff, the selected member's charges.
    void selectionnerEOD(const QString& key) override;
    using OMaquetteOnglet::selectionnerEOD;
    void rafraichirElements() override;
    using OMaquetteOnglet::rafraichirElements;

    // Staff actions.
    void ajouterConstante() { ajouter(Personnel); }
    void modifierConstante() { modifier(Personnel); }
    void supprimerConstante() { supprimer(Personnel); }
    // Charge actions: add and modify open the panel.
    void ouvrirAjouterAp();
    void ouvrirModifierAp();
    void supprimerAp() { supprimer(Charges); }
    // The panel's actions.
    void ajouterAp();
    void modifierAp();
    void fermerAp();
    void ajouter(int liste) override;
    void modifier(int liste) override;

    // The activities of the element, or only the charge's own ("MODIFIER"), in the panel.
    void selectionnerAp(const QString& mode);
    bool verifierConstantesAp();
    // The member's charges in equivalent tutorial hours, "%.2f".
    QString calculerVolume() const;
    float calculerLigne(int row) const;
    // (v x n) / d; nothing counted for an hour code without a usable ratio.
    static float calculPourValeur(float valeur, int numerateur, int denominateur);

    bool selectionShouldChangeInTableView(ui::TableView* table) override;
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;

    // Outlets and state, for the window and the tests.
    UtilResponsables* toUtilResponsables() const { return choix_.toUtilResponsables(); }
    QWidget* oconstApPanel() const { return panel_; }
    orm::DisplayGroup* oconstEOD() const { return eod(Personnel); }
    orm::DisplayGroup* orepartEOD() const { return eod(Charges); }
    orm::DisplayGroup* oconstApEOD() const { return apEOD_.get(); }
    ui::TableView* oconstApTBV() const;
    QLineEdit* champ(const char* name) const;
    qlonglong myMecKey() const { return portee().toLongLong(); }
    qlonglong mySecondaryKey() const { return cleSelection(Personnel).toLongLong(); }
    float myValeur = 0;
    // The panel's validate button runs ajouterAp or modifierAp: "AJOUTER" or "MODIFIER".
    QString modeAp() const { return modeAp_; }

protected:
    QWidget* creerVue() override;
    bool verifierAutres(int liste) override;
    bool droitEcriture(int liste, Operation op) override;
    // The charge panel holds the application while its charges are written.
    bool panneauOuvert() const override;
    void selectionAffichee(int liste, const orm::RecordPtr& record) override;

private:
    std::unique_ptr<Ui::OMaquetteEcCharges> ui_;
    std::unique_ptr<Ui::OMaquetteEcChargesAp> apUi_;
    QPointer<QWidget> panel_;
    std::unique_ptr<orm::DisplayGroup> apEOD_;
    ChoixResponsable choix_;
    QString modeAp_ = QStringLiteral("AJOUTER");
    // The member and the element the open panel names.
    qlonglong panneauMembre_ = 0, panneauElement_ = 0;

    bool droit() const;
    bool selectionVide(const orm::DisplayGroup* group) const;
    // Freezes the application and brings the panel forward with the member's name.
    void montrerPanneau();
    // The panel's question, check, procedure; false when any of them stops.
    bool ecrireAp(const QString& titre, const QString& question, const Procedure& procedure);
    static bool partagee(const orm::RecordPtr& r);
};
