#pragma once
// The papers and marks of the examination chosen in the examinations tab: anonymity with its
// spare seats and label sheets, the bar-coded labels or answer sheets, the signing sheets, the
// marks exchange file out and back in, and the results print with its mail.
#include "access/DisplayGroup.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class CodeBarreControleur;
class QDialog;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class UtilMail;
class UtilResponsables;
namespace Ui {
class F3_Editions;
}

class F3_Editions : public QObject {
    Q_OBJECT
public:
    // The tab gives its examination display group and the seats' display group.
    F3_Editions(orm::DisplayGroup* examenEOD, orm::DisplayGroup* inscritEOD, QObject* parent = nullptr);
    ~F3_Editions() override;

    void load();
    void setTVEnabled(bool flag);
    // The step buttons, for the tab to place.
    QWidget* boutons(QWidget* parent);

    // Interface actions.
    void afficher();
    void calculerPlanches();
    void anonymerInscriptions();
    void imprimerFeuilles();
    void imprimerEmargement();
    void exporterResultat();
    void importerResultat();
    void imprimerResultat();

    int nbAnonymes() const;
    bool executerProcedureAnonymer();
    bool executerProcedurePositionner();
    void positionnerExamen();
    void imprimerEtiquettes();
    void imprimerQcm();
    QList<QVariantMap> remplirEtiquettes(const QList<orm::RecordPtr>& sieges);
    QList<QVariantMap> remplirQcm(const QList<orm::RecordPtr>& sieges);
    void remplirInformations();
    QString constructEtiquettesReportPS();
    QString constructQcmReportPS();
    QString constructEmargementReportPDF();

    QString construireFichier();
    QString construireDonnees();
    QString construireListe();
    bool traiterNotes(const QString& texte);
    // The largest file read for the examination shown, in bytes.
    qint64 tailleMaximale() const;
    bool executerProcedureTraiter(const QVariantList& arguments);
    QString constructResultatReportPDF();
    QString constructResultatReportPDFetMail();

    bool windowShouldClose();
    // The progress of the marks file being read; null between imports.
    QProgressDialog* progression() const { return progression_; }

    // The save and open panels: the folder they start in, the proposed name (save) and the type
    // required; they answer the chosen path, empty when cancelled. Tests put their own.
    std::function<QString(const QString& dossier, const QString& nom, const QString& type)> panneauEnregistrement;
    std::function<QString(const QString& dossier, const QString& type)> panneauOuverture;

    QDialog* anonymatPanel() const { return anonymatPanel_; }
    QDialog* attentePanel() const { return attentePanel_; }
    CodeBarreControleur* toCBControleur() const { return toCBControleur_.get(); }
    UtilMail* myUtilMail() const { return myUtilMail_.get(); }
    const QList<QVariantMap>& resultat() const { return resultat_; }
    const QVariantMap& valeurs() const { return valeurs_; }
    double moyenne() const { return moyenne_; }

    QLineEdit *oconstTEtudiants = nullptr, *oconstTAnonymes = nullptr, *oconstTPlanches = nullptr, *oconstTRestes = nullptr;
    QPushButton *oconstB1 = nullptr, *oconstB2 = nullptr, *oconstB3 = nullptr, *oconstB4 = nullptr, *oconstBExp = nullptr,
                *oconstBImp = nullptr, *oconstBAnonymer = nullptr, *oconstBCalculer = nullptr;

    bool TVSetEnabled = true;
    QVariant myPrimaryKey;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    orm::DisplayGroup* examenEOD_;
    orm::DisplayGroup* inscritEOD_;
    std::unique_ptr<Ui::F3_Editions> form_;
    QDialog* anonymatPanel_ = nullptr;
    QDialog* attentePanel_ = nullptr;
    QPointer<QWidget> codeBarreVue_;
    QPointer<QWidget> barre_; // the step buttons, until a tab takes them
    std::unique_ptr<CodeBarreControleur> toCBControleur_;
    std::unique_ptr<UtilResponsables> toUtilResponsables_;
    std::unique_ptr<UtilMail> myUtilMail_;
    orm::DisplayGroup exportationEOD_;
    QList<QVariantMap> resultat_;
    QList<orm::RecordPtr> informations_;
    QVariantMap valeurs_;
    double moyenne_ = 0;
    // Examinations whose papers were printed but not recorded as printed: a new print asks first.
    QSet<qlonglong> editionsNonEnregistrees_;
    QProgressDialog* progression_ = nullptr;

    orm::RecordPtr examen() const;
    orm::RecordPtr examenChoisi() const;
    QVariant cle() const;
    int etat() const;
    QList<orm::RecordPtr> lireSieges() const;
    QString annee() const;
    QVariantMap valeursCommunes();
    bool placesValides(int* places);
    bool droitPourFichier();
    void imprimerPapiers(bool etiquettes);
    void publierSieges(const QString& action);
    // The lines of a marks file one by one: lire answers false past the last one; finie tells
    // whether the line just read ended with "\n"; annulee whether the user stopped the reading.
    bool traiterLignes(const std::function<bool(QString&)>& lire, const std::function<bool()>& finie,
                       const std::function<bool()>& annulee);
    QList<QVariantMap> lignesCodeBarre(const QList<orm::RecordPtr>& sieges, bool legende);
};
