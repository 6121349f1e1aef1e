#pragma once
// The free elements of the reference year, for one semester parity: where the selected element is
// offered, who is registered to it with the counts of exempted, resigned and remaining students;
// one student picked by name is registered to it (through his own curriculum when it holds the
// element, else à la carte in the unit of the offer chosen), and a registration à la carte is taken
// off. Students of any diploma: the registration right is checked on the student's own diploma year.
#include "OIPedagogiqueParite.h"

#include <memory>

namespace Ui {
class OIPedagogiqueEcLibres;
}
class UtilEtudiants;

class OIPedagogiqueEcLibres : public OIPedagogiqueParite {
    Q_OBJECT
public:
    explicit OIPedagogiqueEcLibres(QObject* parent = nullptr);
    ~OIPedagogiqueEcLibres() override;

    void load() override;
    void afficher() override;
    void rafraichirElements(const QString& table) override;
    using OFenetre::rafraichirElements;

    // Interface actions.
    void semestreWillChange();
    void ajouterConstante();
    void supprimerConstante();

    void selectionnerEOD();
    void selectionnerPresences(const QVariant& mecKey);
    void selectionnerInscrits(const QVariant& mecKey);
    // 1: the element in the picked student's own curriculum; 0: the selected registered student's
    // registrations à la carte to it. The rows stay in myResult.
    bool verifierConstantes(int mode);
    void apresRefus();

    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;

    Ui::OIPedagogiqueEcLibres* ui() const { return ui_.get(); }
    UtilEtudiants* toUtilEtudiants() const { return toUtilEtudiants_; }

    orm::DisplayGroup oconstEOD, presenceEOD, inscritEOD;
    QVariant myPrimaryKey = 0;
    qlonglong myMrueKey = 0, myMrecKey = 0;
    QList<orm::RecordPtr> myResult;
    // The versions of the student's semester registrations, read with myResult: the save sends them.
    QString versionsEtudiant_;

private:
    using OIPedagogiqueParite::chercher;
    QList<orm::RecordPtr> chercher(const QString& entite, const QString& format, const QVariantList& arguments);
    void elementChange();
    orm::RecordPtr elementChoisi() const;
    // After a change: the audit entry, then the names of the element registrations.
    void conclure(qlonglong idiplNumero, const QString& action, const QString& table);

    std::unique_ptr<Ui::OIPedagogiqueEcLibres> ui_;
    UtilEtudiants* toUtilEtudiants_ = nullptr;
};
