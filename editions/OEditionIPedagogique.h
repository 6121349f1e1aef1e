#pragma once
// The two registration lists of a semester of the chosen diploma year, one per element or one per
// track: one controller, each list's differences kept as data (what the choice list and the
// registrations are read from, the code sets it counts and prints, its print and export values).
// The counters and the prints read the same code sets, so that a counter always says how many
// rows the print of that set holds.
#include "OGestionModule.h"
#include "access/DisplayGroup.h"
#include "access/SortOrdering.h"
#include "ui/TableView.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class PanneauGelant;
namespace ui {
class Matrix;
}
namespace Ui {
class OEditionIPedagogique;
}

// The codes of a set: those listed, or (sauf) every code but those listed; `positif` keeps only
// codes of 0 or more (a row without code is then left out).
struct EnsembleCodes {
    QVariantList codes;
    bool sauf = false;
    bool positif = false;
    bool contient(const QVariant& code) const;
};

// What sets one registration list apart from the other.
struct ListeInscrits {
    QString classe; // the window class, its template's name
    int tag = 0;
    QString titre;
    // The choice list: its entity, qualifier (year's speciality, semester, year), sort and the key
    // paths of its items' key, code and label.
    QString entiteChoix, formatChoix;
    orm::SortOrderings triChoix;
    QString cle, code, libelle;
    // The registrations of an item: entity and qualifier (year, key, and the semester's parity
    // when parite).
    QString entiteInscrits, formatInscrits;
    bool parite = false;
    // The key path of the code the sets read.
    QString champCode;
    bool avecDispenses = false;
    EnsembleCodes dispenses, demissions, tous, restants;
    // The print's value naming the list ("laMatiere", "leParcours"); the track's print names the
    // diploma too.
    QString infoListe;
    bool infoDiplome = false;
    // The export's third column.
    QString colonneExport;
};

class OEditionIPedagogique : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    OEditionIPedagogique(ListeInscrits liste, QObject* parent = nullptr);
    ~OEditionIPedagogique() override;

    static const QList<ListeInscrits>& listes();
    static void enregistrer();

    void load() override;
    void setTVEnabled(bool on) override { Q_UNUSED(on); }
    void afficher() override;
    void selectionnerSemestres();
    void selectionnerEOD();
    void selectionnerInscrits(int cle);
    void semestreWillChange();
    void comboBoxSelectionDidChange();
    // tag 1: all students; 2: the remaining ones. The file written, empty when nothing was printed.
    QString imprimer(int tag);
    // The records printed with that tag, in the list's order.
    QList<orm::RecordPtr> lignesImprimees(int tag) const;
    QVariantMap valeursNommees(int tag, int nombre) const;
    bool exporter();
    QString construireDonnees() const;
    bool windowShouldClose();

    void tableViewWillDisplayCell(ui::TableView*, ui::CellAppearance&, const ui::TableColumn&, int row) override;
    void tableViewColumnDidMove(ui::TableView*) override;

    const ListeInscrits& liste() const { return liste_; }
    QWidget* oeditPanel() const { return panel_; }
    QComboBox* oeditTChoix() const;
    ui::Matrix* oeditTSemestre() const { return semestre_; }
    QLabel* oeditTTitre() const;
    ui::TableView* inscritTBV() const;
    QLineEdit* nbRestant() const;
    QLineEdit* nbDemission() const;
    QLineEdit* nbDispense() const;
    QPushButton* oeditBExporter() const;
    QPushButton* oeditBImprimer(int tag) const;
    const orm::DisplayGroup& inscritEOD() const { return inscritEOD_; }
    const QString& dernierFichier() const { return dernierFichier_; }

    QVariant myKey = 0, myYear = 0, myLevel = 0;
    int mySemestre = 0;

private:
    ListeInscrits liste_;
    std::unique_ptr<Ui::OEditionIPedagogique> ui_;
    QWidget* panel_;
    ui::Matrix* semestre_;
    std::unique_ptr<PanneauGelant> gelant_;
    orm::DisplayGroup inscritEOD_;
    QString dernierFichier_;
    bool remplissage_ = false;

    int compter(const EnsembleCodes& e) const;
    bool aLeDroit() const;
};
