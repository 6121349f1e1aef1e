#pragma once
// One C2I candidate's detail: identity, photo, certificate result and jury date, and every
// competence result the candidate holds for the certificate, in all years. A record's result is
// changed to "O" or "N", or the record deleted, in the record's own year. The competence grid of
// the final level opens it; closing it tells the grid which candidate to take back.
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>

namespace Ui {
class OC2IICDetail;
}
class QWidget;
class Superviseur;

class OC2IICDetail : public QObject, public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit OC2IICDetail(QObject* parent = nullptr);
    ~OC2IICDetail() override;

    void load();
    void loadNotifications() {}

    // Kind 0: a student (etudNumero); any other kind: a person from outside (persId).
    void afficherDetailDuCertificat(int c2ieKey, int candidat, int type);
    void afficherDetailDuCertificatInterne(int c2ieKey, int etudNumero);
    void afficherDetailDuCertificatExterne(int c2ieKey, int persId);
    void afficherDatesJuryDuCertificat(int c2ieKey);
    QList<orm::RecordPtr> recupererDatesJuryDuCertificat(int c2ieKey);
    void selectionnerDateJury();
    void modifierCompetence();
    void supprimerCompetence();
    bool verifierConstantesAvantModification(orm::DisplayGroup& groupe);
    bool verifierConstantesAvantSuppression(orm::DisplayGroup& groupe);
    bool executerProcedureModifierCompetence(orm::DisplayGroup& groupe);
    bool executerProcedureSupprimerCompetence(orm::DisplayGroup& groupe);
    int convertirResultat() const;
    bool windowShouldClose();

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;

    QWidget* oconstPanel() const { return oconstPanel_; }
    Ui::OC2IICDetail* ui() const { return ui_.get(); }
    // The list of the kind the panel was opened with.
    orm::DisplayGroup& groupe() { return myType == 0 ? oconstIntEOD : oconstExtEOD; }
    ui::TableView* table() const;

    orm::DisplayGroup oconstEOD;
    orm::DisplayGroup oconstIntEOD;
    orm::DisplayGroup oconstExtEOD;
    int myType = 0;
    bool TVSetEnabled = false;
    int myIndex = -1;
    // The candidate and certificate the panel was opened for, whatever the fields show.
    int myCandidat = 0;
    // The version of the candidate's record of each year, as loaded with his detail.
    QHash<int, int> versionsParAnnee_;
    int myEntete = 0;

private:
    Superviseur* app() const;
    void viderIdentite();
    void viderCompetence();
    // The candidate's final-level row (keyed by etudNumero or persId) in the identity fields;
    // null when the candidate has none.
    orm::RecordPtr afficherInscrit(int c2ieKey, const QString& cle, int candidat, const QString& attributJury);
    void afficherCompetences(orm::DisplayGroup& groupe, ui::TableView* table, const QList<orm::RecordPtr>& lignes);
    // Fills the panel again for the same candidate.
    void rafraichir();
    bool rechargerSiChange();
    bool confirmerResultatFinal(orm::DisplayGroup& groupe, const QString& message);
    orm::RecordPtr enregistrementChoisi(orm::DisplayGroup& groupe);
    QVariantMap arguments(orm::DisplayGroup& groupe) const;
    bool ecrire(orm::DisplayGroup& groupe, const QString& action, bool modification);

    std::unique_ptr<Ui::OC2IICDetail> ui_;
    QPointer<QWidget> oconstPanel_;
};
