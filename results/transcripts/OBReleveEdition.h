#pragma once
// The print tab of the transcripts window: the criteria of the print, the signatory, the
// country and language of the template; the print fills the user's rows of the transcript work
// table through its procedure, reads them back, rewrites them by the transcript rules and renders
// them through the template of the chosen layout.
#include "OBilanReleves.h"
#include "ReglesReleves.h"
#include "access/Record.h"

#include <QVariantMap>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace ui {
class Matrix;
}

class Superviseur;

class OBReleveEdition : public OBilanRelevesOnglet {
    Q_OBJECT
public:
    explicit OBReleveEdition(QObject* parent = nullptr);
    ~OBReleveEdition() override;

    void load() override;
    QWidget* view() override { return view_; }
    void setTVEnabled(bool on) override { TVSetEnabled_ = on; }
    void selectionnerEOD(int fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int mparKey, int commun, int semestre,
                         bool semestriel, bool monoSemestre) override;

    void choisirQui();
    void comboBoxSelectionDidChange(QComboBox* combo);
    void initialiserPays();
    void initialiserLangues();
    void configurerPays();
    void configurerLangues(const QString& pays);
    void initialiserConstantes();
    void configurerConstantes();
    // The print button.
    void validerCriteres();
    bool executerProcedureRelevesSem(const QString& procedure, int fspnKey, int niveau, int mrsemKey, int msemKey);
    // Renders the shown rows through the template; answers the file written (empty on failure).
    QString constructReportPDF(const QString& modele);
    QString construireDiplome();

    // The criteria as the rules read them, and the named values of the template.
    releves::Criteres criteres() const;
    QVariantMap valeursNommees();
    // The rows of the last print as shown (rewritten and filtered).
    const QList<releves::Ligne>& lignes() const { return lignes_; }

    ui::Matrix* matrice(const QString& nom) const;
    QLineEdit* quiField() const { return quiField_; }
    QLineEdit* bonField() const { return bonField_; }
    QLineEdit* responsabiliteField() const { return responsabiliteField_; }
    QLineEdit* responsableField() const { return responsableField_; }
    QComboBox* paysCombo() const { return pays_; }
    QComboBox* langueCombo() const { return langue_; }
    QPushButton* imprimer() const { return imprimer_; }

    int myKey = 0, myYear = 0, myLevel = 0, myMrsemkey = 0, myMsemkey = 0, myMparkey = 0, myCommun = 0, mySemestre = 0;
    bool estSemestriel = true, estMonoSemestre = true;

private:
    QWidget* view_;
    QHash<QString, ui::Matrix*> matrices_;
    QLineEdit *quiField_, *bonField_, *responsabiliteField_, *responsableField_;
    QComboBox *pays_, *langue_;
    QPushButton* imprimer_;
    QList<releves::Ligne> lignes_;
    QString motBonification_;
    bool TVSetEnabled_ = true;

    int tag(const QString& matrice) const;
    void erreur(const QString& message);
    void retirerLignes();
};
