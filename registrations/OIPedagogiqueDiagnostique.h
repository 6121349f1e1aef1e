#pragma once
// The credit diagnostics of the current year, read only, for the odd or the even semesters: the
// students grouped per diploma level by their total of credits, the students of a group, and the
// registrations that make up one student's total, with the total and the counted credits and the
// registrations that do not count in red. One window works on the element registrations, its twin
// on the unit registrations; what differs between them is the data of their variant.
#include "ModeleInscriptions.h"
#include "OGestionModule.h"

#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QPointer>
#include <QVariant>

#include <memory>

namespace Ui {
class OIPedagogiqueDiagnostique;
}
namespace ui {
class Matrix;
}
class QLineEdit;
class Superviseur;

namespace diagnostic {

// One list of registrations.
struct Liste {
    QString entite;     // the view read
    QString prefixe;    // "imrec" or "imrue": the registration's parity and exemption attributes
    QString placement;  // the relationship to the placement
    QString points;     // key path of the credits, from the placement
    QString comptabilisable; // attribute of the placement: 1 counts
    QString titre;
    orm::SortOrderings tri;
};

struct Variante {
    QString titre;
    QString groupes;  // one row per level and credit total
    QString etudiants; // one row per student
    Liste liste1, liste2;
    // The second list follows the row chosen in the first (the unit window), else the student.
    bool secondeParPremiere = false;
    QString modeleEtudiants, modeleDetail;
};
Variante elements();
Variante unites();

// One registration as the totals and the colours read it.
struct Ligne {
    QVariant points;
    QVariant comptabilisable;
    QVariant dispense;
};
// Registrations exempted with 10 or 99 add nothing; the others add their credits to the total and,
// when their placement counts, to the counted total (in the acquis field).
inscriptions::TotauxCredits totaux(const QList<Ligne>& lignes);
// A registration that should count and does not: white on red.
bool enRouge(const Ligne& ligne);

} // namespace diagnostic

class OIPedagogiqueDiagnostique : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    OIPedagogiqueDiagnostique(diagnostic::Variante variante, QObject* parent = nullptr);
    ~OIPedagogiqueDiagnostique() override;

    void load() override;
    void afficher() override;

    void semestreWillChange();
    void rafraichirDonnes() { selectionnerEOD(); }
    void imprimerEtudiants() { imprimer(variante_.modeleEtudiants); }
    void imprimerDetail() { imprimer(variante_.modeleDetail); }

    void selectionnerSemestres();
    void selectionnerEOD();
    void selectionnerEtudiantsDe(const QVariant& fspnKey, const QVariant& niveau, const QVariant& ects);
    // The first list of a student, the second of a student (and of a unit in the unit window).
    void selectionnerInscriptions1De(const QVariant& idiplNumero);
    void selectionnerInscriptions2De(const QVariant& idiplNumero, const QVariant& mueKey = QVariant());

    bool selectionShouldChangeInTableView(ui::TableView* table) override;
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    bool windowShouldClose() { return TVSetEnabled; }

    QWidget* oconstPanel() const { return oconstPanel_; }
    Ui::OIPedagogiqueDiagnostique* ui() const { return ui_.get(); }
    const diagnostic::Variante& variante() const { return variante_; }
    ui::Matrix* oconstTSemestre = nullptr;

    orm::DisplayGroup formationEOD, etudiantEOD, inscription1EOD, inscription2EOD;
    bool TVSetEnabled = false;
    int mySemestre = 1;
    QVariant myPrimaryKey = 0, myLevel = 0, mySecondaryKey = 0;
    QString myValue;

private:
    Superviseur* app() const;
    QList<orm::RecordPtr> chercher(const QString& entite, const QString& format, const QVariantList& arguments);
    void groupeChange();
    void etudiantChange();
    void uniteChange();
    void montrerTotaux(const diagnostic::Liste& liste, const QList<orm::RecordPtr>& lignes, QLineEdit* total, QLineEdit* compte);
    diagnostic::Ligne ligne(const diagnostic::Liste& liste, const orm::RecordPtr& r) const;
    void imprimer(const QString& modele);

    diagnostic::Variante variante_;
    std::unique_ptr<Ui::OIPedagogiqueDiagnostique> ui_;
    QPointer<QWidget> oconstPanel_;
    int silence_ = 0;
};
