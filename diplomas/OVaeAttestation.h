#pragma once
// The attestation panel of the validation of prior experience: the window of the exemptions sends
// it one candidate (his registration, the jury's date and the keys of his diploma year) and it
// prints his attestation, with the title awarded at the level, his mention with its range of marks,
// the jury's date and the signature. It never holds the rest of the application.
#include "AttestationsDiplome.h"
#include "OGestionModule.h"
#include "access/DisplayGroup.h"
#include "foundation/NotificationCenter.h"

#include <QVariantMap>

#include <memory>

class QLineEdit;
class QPushButton;
class QWidget;
namespace Ui {
class OVaeAttestation;
}

class OVaeAttestation : public OFenetre {
    Q_OBJECT
public:
    explicit OVaeAttestation(QObject* parent = nullptr);
    ~OVaeAttestation() override;

    // The factory of the window class "OVaeAttestation" for the manager of prior experience.
    static void enregistrer();

    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool on) override { TVSetEnabled_ = on; }

    // A candidate sent by the window of the exemptions: fills the panel and shows it when his
    // diploma year gets an attestation.
    void executerNotification(const foundation::Notification& n);
    // Whether the candidate's diploma year gets an attestation; sets estSemestriel.
    bool estCeUnDiplomeValide();
    // The print button.
    void validerAction();
    // Mention lines, rows, print; false when nothing was printed.
    bool selectionnerEOD();
    // The file written, empty when none.
    QString constructReportPDF();
    QString construireDiplome();
    QVariantMap valeursNommees();
    void quitterAction();
    // The close box: the panel closes only through its buttons.
    bool windowShouldClose() { return false; }

    QWidget* panel() const { return panel_; }
    QLineEdit* etudNumeroField() const;
    QLineEdit* adrNomField() const;
    QLineEdit* adrPrenomField() const;
    QLineEdit* dateJuryField() const;
    QLineEdit* responsabiliteField() const;
    QLineEdit* responsableField() const;
    QPushButton* imprimerButton() const;
    QPushButton* quitterButton() const;
    const orm::DisplayGroup& attestationEOD() const { return attestationEOD_; }
    // The range lines of the last print, by floor key.
    const QList<attestation::LigneMention>& lignesMentions() const { return lignesMentions_; }
    bool isTVEnabled() const { return TVSetEnabled_; }

    int idiplNumero = 0, myKey = 0, myYear = 0, myLevel = 0, mySemestre = 0, myMrsemKey = 0;
    QString myCode;
    // The diploma's fdipSemestrialisation as sent ("N": not organised in semesters).
    QString organisation;
    bool estSemestriel = true;

private:
    std::unique_ptr<Ui::OVaeAttestation> ui_;
    QWidget* panel_;
    orm::DisplayGroup attestationEOD_;
    QList<attestation::PlancherMention> planchers_;
    QList<attestation::LigneMention> lignesMentions_;
    bool TVSetEnabled_ = true;

    QString champ(QLineEdit* field) const;
    void erreur(const QString& message);
};
