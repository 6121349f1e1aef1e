#pragma once
// The three read-only searches of the chosen year: where a student is registered, and where a
// unit or an element is placed (diploma years, tracks, semesters). They never write.
#include "OGestionModule.h"
#include "access/DisplayGroup.h"
#include "access/Qualifier.h"
#include "ui/TableView.h"

#include <QPointer>

#include <memory>

class QLineEdit;
class QPushButton;
namespace Ui {
class ORechercheEtudiant;
class ORechercheUe;
class ORechercheEc;
} // namespace Ui

// What the three panels share: the two search fields, the fetch on the year, the table's delegate.
class ORecherche : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    ~ORecherche() override;

    void load() override;
    void afficher() override;
    // Runs the search typed in the fields.
    void selectionnerEOD();

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled_; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;

    QWidget* oconstPanel() const { return panel_; }
    orm::DisplayGroup* oconstEOD() const { return oconstEOD_; }
    ui::TableView* oconstTBV() const { return tbv_; }
    QLineEdit* oconstTNumero() const { return numero_; }
    QPushButton* oconstBChercher() const { return chercher_; }

    orm::QualifierPtr myQualifier;
    QList<orm::RecordPtr> myResult;
    int myIndex = -1;

protected:
    explicit ORecherche(QObject* parent);
    // The outlets of the form, once set up by the subclass.
    void lier(QWidget* panel, ui::TableView* tbv, QLineEdit* numero, QLineEdit* texte, QPushButton* chercher,
              const QList<ui::TableColumn>& colonnes, const QStringList& tri);

    virtual QString entite() const = 0;
    virtual QString refus() const = 0;
    virtual orm::QualifierPtr conditionNumero(int numero) const = 0;
    virtual orm::QualifierPtr conditionTexte(const QString& texte) const = 0;
    // Before the fetch: the number search or the text search was chosen.
    virtual void avantRecherche(bool parNumero) { Q_UNUSED(parNumero); }
    virtual void apresRecherche() {}

    QLineEdit* texte_ = nullptr;

private:
    QPointer<QWidget> panel_;
    ui::TableView* tbv_ = nullptr;
    QLineEdit* numero_ = nullptr;
    QPushButton* chercher_ = nullptr;
    orm::DisplayGroup* oconstEOD_;
    bool TVSetEnabled_ = false;
};

class ORechercheEtudiant : public ORecherche {
    Q_OBJECT
public:
    explicit ORechercheEtudiant(QObject* parent = nullptr);
    ~ORechercheEtudiant() override;
    QLineEdit* oconstTNom() const { return texte_; }
    // Registrations are coloured by status, as in every registration table.
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;

protected:
    QString entite() const override { return QStringLiteral("VrelInscriptionEtudiant"); }
    QString refus() const override;
    orm::QualifierPtr conditionNumero(int numero) const override;
    orm::QualifierPtr conditionTexte(const QString& texte) const override;

private:
    std::unique_ptr<Ui::ORechercheEtudiant> ui_;
};

// The unit and element searches: a key or a code, and the code and label of the first row found.
class ORechercheCode : public ORecherche {
    Q_OBJECT
public:
    QLineEdit* oconstTCode() const { return texte_; }
    QLineEdit* oconstTLibelle() const { return libelle_; }

protected:
    ORechercheCode(QObject* parent, const QString& prefixe);
    void lierCode(QWidget* panel, ui::TableView* tbv, QLineEdit* numero, QLineEdit* code, QLineEdit* libelle, QPushButton* chercher,
                  const QList<ui::TableColumn>& colonnes, const QStringList& tri);
    QString refus() const override;
    orm::QualifierPtr conditionNumero(int numero) const override;
    orm::QualifierPtr conditionTexte(const QString& texte) const override;
    void avantRecherche(bool parNumero) override;
    void apresRecherche() override;

private:
    QString prefixe_; // "mue" or "mec"
    QLineEdit* libelle_ = nullptr;
};

class ORechercheUe : public ORechercheCode {
    Q_OBJECT
public:
    explicit ORechercheUe(QObject* parent = nullptr);
    ~ORechercheUe() override;

protected:
    QString entite() const override { return QStringLiteral("VVrelRechercheUe"); }

private:
    std::unique_ptr<Ui::ORechercheUe> ui_;
};

class ORechercheEc : public ORechercheCode {
    Q_OBJECT
public:
    explicit ORechercheEc(QObject* parent = nullptr);
    ~ORechercheEc() override;

protected:
    QString entite() const override { return QStringLiteral("VVrelRechercheEc"); }

private:
    std::unique_ptr<Ui::ORechercheEc> ui_;
};

// Registers the three panels' factories with the searches manager.
void enregistrerFenetresRecherches();
