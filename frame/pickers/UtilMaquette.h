#pragma once
// The element and unit finders: the year's elements (units), filtered by discipline (domain) and
// semester; each choice posts the chosen key and leaves the panel open for the next one.
// UtilMaquetteEc and UtilMaquetteUe are one finder told by two descriptions.
#include "ControleurSaisie.h"
#include "access/DisplayGroup.h"

#include <QComboBox>

namespace Ui {
class UtilMaquette;
}

struct DescriptionMaquette {
    QString entite;              // VrelMaquetteEc
    QString cle;                 // mecKey
    QString code, libelle, abrev; // shown in orechTCode, orechTLibelle, orechTAbrev
    QString attributFiltre;      // fdscCode: the first filter's qualifier
    QString semestre;            // toVrelMaquetteOrganisationEc.moecSemestre
    QString entiteFiltre;        // VrelFormationDiscipline
    QString formatFiltre;        // the valid items of the first filter; %@ the reference year
    int anneesFiltre = 0;        // how many times the format takes the year (each after a null)
    QStringList champsFiltre;    // the fields of an item, joined by " ---> "
    QString notification;        // ecIsSelected
    QString titre;
};

class UtilMaquette : public QObject, public ui::TableViewDelegate, public orm::DisplayGroupDelegate {
    Q_OBJECT
public:
    UtilMaquette(DescriptionMaquette description, ContexteSaisie contexte, QObject* parent = nullptr);
    ~UtilMaquette() override;

    void load();
    void loadNotifications() {}
    void setTVEnabled(bool flag) { TVSetEnabled = flag; }
    void initialiserORechBoutons(bool flag);
    void rechercher(QObject* sender);
    void initialiserSelection(QComboBox* combo);
    void configurerSelection(QComboBox* combo);
    void initialiserSemestre(QComboBox* combo);
    void configurerSemestre(QComboBox* combo);
    void selectionnerEOD();
    void limiterConstantes(QObject* sender);
    void rafraichirElements();
    void choisirConstante(QObject* sender);
    void quitterConstante(QObject* sender);
    void comboBoxSelectionDidChange();

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column,
                                  int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    void displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group) override;

    QDialog* orechPanel() const { return panel_; }
    orm::DisplayGroup* orechEOD() const { return liste_; }
    Ui::UtilMaquette* form() const { return form_.get(); }
    const DescriptionMaquette& description() const { return d_; }

    bool TVSetEnabled = false;
    QVariant myPrimaryKey;
    orm::QualifierPtr myQualifier, myQual0;
    QList<orm::RecordPtr> myResult;
    orm::SortOrderings mySort;
    QStringList myKeysArray;
    QVariantList myObjectsArray;
    int myIndex = 0;

protected:
    DescriptionMaquette d_;
    ContexteSaisie ctx_;
    KVAConversions conversions_;
    std::unique_ptr<Ui::UtilMaquette> form_;
    QPointer<QDialog> panel_;
    orm::DisplayGroup* liste_;
    bool combosDelegues_ = false;

    KVADataBusOC& bus() const { return *ctx_.dataBus; }
    QVariant annee() const { return ctx_.anneeReference ? ctx_.anneeReference() : QVariant(); }
    void montrerLigne(const orm::RecordPtr& r);
};

class UtilMaquetteEc : public UtilMaquette {
    Q_OBJECT
public:
    explicit UtilMaquetteEc(ContexteSaisie contexte, QObject* parent = nullptr);
    void initialiserDiscipline(QComboBox* combo) { initialiserSelection(combo); }
    void configurerDiscipline(QComboBox* combo) { configurerSelection(combo); }
};

class UtilMaquetteUe : public UtilMaquette {
    Q_OBJECT
public:
    explicit UtilMaquetteUe(ContexteSaisie contexte, QObject* parent = nullptr);
    void initialiserDomaine(QComboBox* combo) { initialiserSelection(combo); }
    void configurerDomaine(QComboBox* combo) { configurerSelection(combo); }
};
