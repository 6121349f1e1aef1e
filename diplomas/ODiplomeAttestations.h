#pragma once
// The success attestations window (menu tag 702): one attestation per student of the chosen
// diploma year who passed its title, for one track and one session, with the title awarded at
// that level (or at the level it stands for), optionally the mention with its range of marks, and
// the two signatures. While it is on screen the rest of the application is off; it gives the
// application back however it closes.
#include "AttestationsDiplome.h"
#include "OGestionModule.h"
#include "access/DisplayGroup.h"

#include <QVariantMap>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class PanneauGelant;
namespace Ui {
class ODiplomeAttestations;
}
namespace ui {
class Matrix;
}

class ODiplomeAttestations : public OFenetre {
    Q_OBJECT
public:
    explicit ODiplomeAttestations(QObject* parent = nullptr);
    ~ODiplomeAttestations() override;

    // The factory of the window class "ODiplomeAttestations" for the diplomas manager.
    static void enregistrer();

    void load() override;
    void afficher() override;
    void setTVEnabled(bool on) override;

    // Whether the chosen diploma year prints attestations; sets estSemestriel. When it does not,
    // the reason is in `pourquoi`.
    bool estCeUnDiplomeValide(QString* pourquoi = nullptr);
    void selectionnerEOD();
    void choisirQui();
    // The print button.
    void validerAction();
    // Mention lines, rows, print; false when nothing was printed.
    bool selectionnerAttestations();
    // The file written, empty when none.
    QString constructReportPDF();
    QString construireDiplome();
    QVariantMap valeursNommees();
    // The track is read when printing.
    void comboBoxSelectionDidChange() {}
    // A close asked by the user: answers whether the window may close.
    bool windowShouldClose();

    QWidget* panel() const { return panel_; }
    QComboBox* parcoursCombo() const;
    QLineEdit* numeroField() const;
    QLineEdit* chef1Field() const;
    QLineEdit* chef2Field() const;
    QLineEdit* responsabiliteField() const;
    QLineEdit* responsableField() const;
    QPushButton* imprimerButton() const;
    ui::Matrix* quiMatrix() const { return qui_; }
    ui::Matrix* perMatrix() const { return per_; }
    ui::Matrix* menMatrix() const { return men_; }
    const orm::DisplayGroup& attestationEOD() const { return attestationEOD_; }
    // The mention lines of the last print, by floor key.
    const QList<attestation::LigneMention>& lignesMentions() const { return lignesMentions_; }
    bool isTVEnabled() const { return TVSetEnabled_; }

    int myKey = 0, myYear = 0, myLevel = 0, mySemestre = 0;
    bool estSemestriel = true;

private:
    std::unique_ptr<Ui::ODiplomeAttestations> ui_;
    QWidget* panel_;
    ui::Matrix *qui_ = nullptr, *per_ = nullptr, *men_ = nullptr;
    PanneauGelant* gel_ = nullptr;
    orm::DisplayGroup attestationEOD_;
    QList<attestation::PlancherMention> planchers_;
    QList<attestation::LigneMention> lignesMentions_;
    bool TVSetEnabled_ = true;

    static int tag(const ui::Matrix* m);
    QString champ(QLineEdit* field) const;
    void erreur(const QString& message);
};
