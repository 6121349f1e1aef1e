#pragma once
// The printed documents of the candidates of a C2I certificate for the main window's year: the
// attestations window (902: receipts, attestations, attestations with the competences) and the
// certificates window (903). One design: a certificate, optionally a jury and one candidate, the
// lines of the head of the institution and of the signatory, then print. While on screen the rest
// of the application is off; it gives the application back however it closes.
#include "OGestionModule.h"

#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QVariantMap>

#include <memory>

namespace Ui {
class OC2ICDocuments;
}
namespace ui {
class Matrix;
}
class PanneauGelant;
class QWidget;
class Superviseur;

namespace c2i {
// "%@ de l'%@" with the head's title and the institution.
QString premiereLigneChef(const QString& titre, const QString& universite);
// "du %@" with the title's second piece cut at each blank; empty without a second piece.
QString secondeLigneChef(const QString& titre);
// The year, or "%@ / %d" with the next one when the years are academic.
QString anneeImprimee(const QVariant& annee, bool anneeCivile);
} // namespace c2i

class OC2ICDocuments : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    OC2ICDocuments(const QString& titre, bool avecDocuments, QObject* parent = nullptr);
    ~OC2ICDocuments() override;

    void load() override;
    void afficher() override;
    void setTVEnabled(bool on) override { TVSetEnabled = on; }

    void selectionnerEOD();
    void selectionnerJury(const QVariant& c2ieKey);
    void choisirQui();
    void validerAction();
    // The rows of the chosen certificate, jury and candidate; false (and said) when none.
    bool selectionnerLignes(orm::DisplayGroup& groupe, const QString& vue);
    // The file written, empty when none.
    QString constructReportPDF(const QString& modele, const QList<orm::RecordPtr>& lignes);
    QVariantMap valeursNommees() const;
    bool windowShouldClose() { return TVSetEnabled; }

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;

    QWidget* oconstPanel() const { return oconstPanel_; }
    Ui::OC2ICDocuments* ui() const { return ui_.get(); }
    ui::Matrix* quiMatrix() const { return qui_; }
    ui::Matrix* documentMatrix() const { return document_; }
    // The path of the last document printed.
    const QString& dernierDocument() const { return dernier_; }

    orm::DisplayGroup ocertificatEOD;
    QVariant myPrimaryKey = 0;
    int myIndex = -1;
    bool TVSetEnabled = false;

protected:
    // What the print button prints once the tests passed.
    virtual void imprimer() = 0;
    Superviseur* app() const;
    QString dernier_;

private:
    void selectionChange();

    std::unique_ptr<Ui::OC2ICDocuments> ui_;
    QWidget* oconstPanel_ = nullptr;
    ui::Matrix* qui_ = nullptr;
    ui::Matrix* document_ = nullptr;
    PanneauGelant* gel_ = nullptr;
};

class OC2ICAttestations : public OC2ICDocuments {
    Q_OBJECT
public:
    explicit OC2ICAttestations(QObject* parent = nullptr);
    void selectionnerAttestations();

    // Receipts, attestations, attestations with the competences.
    orm::DisplayGroup oconstEOD0, oconstEOD1, oconstEOD2;

protected:
    void imprimer() override { selectionnerAttestations(); }
};

class OC2ICCertificats : public OC2ICDocuments {
    Q_OBJECT
public:
    explicit OC2ICCertificats(QObject* parent = nullptr);
    void selectionnerCertificats();

    orm::DisplayGroup oconstEOD;

protected:
    void imprimer() override { selectionnerCertificats(); }
};
