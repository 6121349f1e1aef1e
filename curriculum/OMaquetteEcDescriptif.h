#pragma once
// The record tab of the element window: the element selected in the window's list (code, labels,
// hours, credits, base, discipline, budget, formulas, its semesters read only), its teaching
// activities with the students enrolled and the groups they need, and the groups of the selected
// activity in each placement. The hours of the activities may not exceed the declared hours.
#include "OMaquetteOnglet.h"
#include "UtilFormules.h"

#include <memory>

namespace Ui {
class OMaquetteEcDescriptif;
}
namespace ui {
class Matrix;
}
class QLineEdit;

class OMaquetteEcDescriptif : public OMaquetteOnglet {
    Q_OBJECT
public:
    // The lists of the form.
    enum { Activites = 0, Groupes = 1 };

    // elements: the element window's list, whose selected object is the element shown.
    OMaquetteEcDescriptif(QObject* parent, orm::DisplayGroup* elements);
    ~OMaquetteEcDescriptif() override;

    void load() override;
    void setTVEnabled(bool on) override;
    void initialiserOConstBoutons(bool on);
    void initialiserOConstApBoutons(bool on);
    void initialiserConstantes() override;
    void configurerConstantes() override;
    void configurerOrganisation();
    // The element of that key (0: none), its activities and its volume.
    void selectionnerEOD(const QString& key) override;
    using OMaquetteOnglet::selectionnerEOD;
    void initialiserSemestres();
    // Selects the budget of that key in the budget combo.
    void selectionnerBudget(const QString& cbudKey);

    // The hours of the activities of one parity (even when there is one) and of those without.
    QString calculerVolume() const;
    float calculerLigne(int row) const;

    using OMaquetteOnglet::verifierConstantes;
    bool verifierConstantes(const QString& action);
    bool verifierAp(const QString& action);
    bool verifierAps();
    bool verifierGrp();

    // Element actions.
    void ajouterConstante();
    void modifierConstante();
    void supprimerConstante();
    // Activity actions; add, modify and delete are the paths of the activity list.
    void ajouterAp() { ajouter(Activites); }
    void modifierAp() { modifier(Activites); }
    void supprimerAp() { supprimer(Activites); }
    void rectifierAp();
    void ajouterAps();
    void modifierGroupe();
    void modifier(int liste) override;
    void ajouter(int liste) override;

    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;

    // State, for the window and the tests.
    QVariant myMecKey = 0;
    int myKey = 0;
    ui::Matrix* oconstTOrganisation() const { return organisation_; }
    orm::DisplayGroup* oconstEOD() const { return elements_; }
    orm::DisplayGroup* oconstApEOD() const { return eod(Activites); }
    orm::DisplayGroup* oconstGrpEOD() const { return eod(Groupes); }

protected:
    QWidget* creerVue() override;
    bool verifierAutres(int liste) override;
    bool confirmerAjout(int liste) override;
    void apresEcriture(int liste, Operation op) override;
    void apresRefusPourVersion(int liste) override;
    void selectionAffichee(int liste, const orm::RecordPtr& record) override;

private:
    std::unique_ptr<Ui::OMaquetteEcDescriptif> ui_;
    orm::DisplayGroup* elements_;
    ui::Matrix* organisation_ = nullptr;
    std::unique_ptr<UtilFormules> myFormules;
    QString actionEnCours_ = QStringLiteral("AJOUTER");

    QLineEdit* champ(const char* name) const;
    void remplir(QComboBox* combo, const QString& entite, const QString& format, const QVariantList& args, const QString& tri,
                 const std::function<QString(const orm::RecordPtr&)>& item);
    // Enrolments, groups and pooling marks of the activities shown, in memory.
    void preparerActivites();
    bool comparerAuDeclare(float total);
    bool verifierVolumeAp(const QString& action);
    // The question of a group size out of the norm; "NON" puts the standard size back.
    void questionGroupe(const QString& titre, bool seulementSiChange);
    void invaliderActivite(const orm::RecordPtr& lien);
    bool aucuneSelection(int liste) const;
    QVariantMap argumentsElement() const;
    bool ecrire(const QString& procedure, const QVariantMap& arguments);
};
