#pragma once
// The preparation of the chosen diploma year from the same level of the previous year: the units
// and elements of this year's curriculum associated with last year's (by hand or by the automatic
// analysis), and the recovery of the students' previous results into their registrations, with its
// journal and its print. The rest of the application stays frozen while the window is open.
#include "OGestionModule.h"

#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QPointer>
#include <QSet>
#include <QVariant>

#include <memory>

namespace Ui {
class OIPedagogiqueRecuperation;
}
namespace ui {
class Matrix;
}
class QComboBox;
class QLineEdit;
class Superviseur;

// The choices of a recovery, as the option matrices give them.
struct ChoixRecuperation {
    bool tousLesEc = false;       // else the units only
    bool tousLesSemestres = false; // else the chosen semester only
    bool unEtudiant = false;       // else everyone
    QString numero;                // the typed student number
    int semestre = 0;              // the chosen semester of this year
};

namespace recuperation {
// The procedure a recovery runs and its arguments (besides the diploma year's), or the refusal of
// the typed number: a student number must be a whole number above 0.
struct Appel {
    QString procedure;
    QVariantMap arguments;
    QString refus;
};
Appel appel(const ChoixRecuperation& choix);
// The question asked before a recovery.
QString question(const ChoixRecuperation& choix);
// One combo item of a track semester: "mrsemKey ---> msemKey ---> mparKey ---> label" with its
// session; a long label is cut so that the item stays within 100 characters.
QString itemParcours(const QVariant& mrsemKey, const QVariant& msemKey, const QVariant& mparKey, const QString& libelle, const QVariant& etatCalcul);
} // namespace recuperation

class OIPedagogiqueRecuperation : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit OIPedagogiqueRecuperation(QObject* parent = nullptr);
    ~OIPedagogiqueRecuperation() override;

    void load() override;
    void loadNotifications() override {}
    void afficher() override;
    void setTVEnabled(bool on) override;
    void rafraichirElements(const QString& table) override;
    using OFenetre::rafraichirElements;

    // Interface actions.
    void semestreWillChange(ui::Matrix* matrice);
    void comboBoxSelectionDidChange(QComboBox* combo);
    void analyserRecuperation();
    void associerUes() { associer(false); }
    void dissocierUes() { dissocier(false); }
    void associerEcs() { associer(true); }
    void dissocierEcs() { dissocier(true); }
    void choisirQui();
    void recupererNotes();
    void imprimerRapport();

    // Loading.
    void selectionnerSemestres();
    void selectionnerNewEOD();
    void selectionnerOldEOD();
    void selectionnerNewUes(int msemKey);
    void selectionnerOldUes(int msemKey);
    void selectionnerNewEcs(int mueKey);
    void selectionnerOldEcs(int mueKey);
    void selectionnerAnalyseEOD();
    void selectionnerJournalEOD();
    bool verifierUeConstantes();
    bool verifierEcConstantes();
    ChoixRecuperation choix() const;

    // Table view delegate.
    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    bool windowShouldClose();

    QWidget* oconstPanel() const { return oconstPanel_; }
    Ui::OIPedagogiqueRecuperation* ui() const { return ui_.get(); }
    ui::Matrix *newTSemestre = nullptr, *oldTSemestre = nullptr;
    ui::Matrix *typeTRecuperation = nullptr, *pariteTRecuperation = nullptr, *modeTRecuperation = nullptr;

    orm::DisplayGroup analyseEOD, newUeEOD, newEcEOD, oldUeEOD, oldEcEOD, journalEOD;
    bool TVSetEnabled = false;
    QVariant myKey = 0, myYear = 0, myLevel = 0;
    int myNewSemestre = 0, myOldSemestre = 0;
    int myUeKey = 0;

private:
    Superviseur* app() const;
    void awakeFromNib();
    QList<orm::RecordPtr> chercher(const QString& entite, const QString& format, const QVariantList& arguments);
    void remplirParcours(QComboBox* combo, const QList<orm::RecordPtr>& lignes, bool nouveau);
    static int semestreDuParcours(const QComboBox* combo);
    void newUeChange();
    void newEcChange();
    void oldUeChange();
    bool droitEcriture();
    bool executer(const QString& procedure, const QVariantMap& arguments);
    void conclure(const QString& cle, const QString& table, const QString& action);
    void associer(bool ec);
    void dissocier(bool ec);
    int anneePrecedente() const { return myYear.toInt() - 1; }

    std::unique_ptr<Ui::OIPedagogiqueRecuperation> ui_;
    QPointer<QWidget> oconstPanel_;
    int silence_ = 0;
    // The listed current placements that follow a previous one, read with each list.
    QSet<qlonglong> uesAssociees_, ecsAssociees_;
    QList<orm::RecordPtr> associationsDe(const QString& entite, int cle);
    QSet<qlonglong> associees(const QString& entite, const orm::DisplayGroup& groupe, const QString& cle);
};
