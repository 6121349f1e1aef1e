#pragma once
// The examination marks sheet: one line per seat of an examination, with its mark and four choice
// buttons (no absence, absence, justified absence, incident), saved all at once. Mode 0 is the
// examinations tab's own sheet; any other mode is the jury's, opened from the element detail, to
// which it reports the saved marks when it closes.
#include "ControleurMatrice.h"
#include "FeuilleNotesExamen.h"
#include "access/DisplayGroup.h"

#include <QVariantMap>

#include <memory>

class QDialog;
class QPushButton;
class QScrollArea;
namespace Ui {
class OBPVDetailExamen;
}
namespace ui {
class Matrix;
}

class OBPVDetailExamen : public ControleurMatrice, public FeuilleNotesExamen {
    Q_OBJECT
public:
    explicit OBPVDetailExamen(QObject* parent = nullptr);
    ~OBPVDetailExamen() override;

    void load() override;
    void loadNotifications() override;
    void loadNotificationsBilan();
    void executerNotification(const foundation::Notification& n) override;

    void validerEtape0();
    void validerEtape1();

    // Interface actions.
    void limiterLignes();
    void executerChangementPourLigne(int row, int column);
    void sauverMatrice();
    void quitterMatrice();
    void textDidChange();
    void positionnerMatrices();

    // [idiplNumero, mark text, result code] per line.
    QVariantList recupererNotes() const;
    bool sauverBilanExamen();
    // The right to write the marks, with its refusal.
    bool peutSauver() const;
    bool executerProcedureSauverBilanExamen(const QString& chaine);
    void profilerCellule(ui::MatrixCell cellule, int type, const QString& valeur, int resultat, const QVariant& cle);

    QDialog* odetailPanel() const override { return panel_; }
    orm::DisplayGroup& etudiantEOD() { return etudiantEOD_; }
    orm::DisplayGroup& examenEOD() { return examenEOD_; }
    ui::CellMatrix* ligneMatrix() const;
    ui::CellMatrix* noteMatrix() const;
    ui::CellMatrix* positionMatrix() const;
    ui::Matrix* limiterMatrix() const { return limiterMatrix_; }
    QPushButton* sauverButton() const;
    QPushButton* quitterButton() const;
    QScrollArea* ligneView() const;
    QScrollArea* choixView() const;

    int mySemestre = 0;
    int myEentKey = 0;
    bool estSemestriel = true;
    bool estMonoSemestre = true;
    int leMode = 0;
    int leDetail = 0;
    // Opened from the jury minutes: their lock, which its saves name.
    QVariantMap verrou;
    int leType = 0;
    bool yaDuChangement = false;
    bool yaEuSauvegarde = false;
    float myWRef = 600.0f;
    float myHRef = 460.0f;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::OBPVDetailExamen> form_;
    QDialog* panel_ = nullptr;
    ui::Matrix* limiterMatrix_ = nullptr;
    int limiteChoisie_ = 0;
    orm::DisplayGroup etudiantEOD_;
    orm::DisplayGroup examenEOD_;
    QList<orm::RecordPtr> myDataArray;

    void e0_InitialiserOutils();
    void e0_ChercherEtudiantsPourExamen();
    void e1_InitialiserLignes();
    bool incidentSurLigne(int row) const;
    // The marks chain of every line, or an empty text after an alert naming the first line whose
    // mark is neither a mark within the base nor an absence.
    QString construireChaine();
};
