#pragma once
// The documents of a survey: its numbered answer sheets (bar-coded "%06d-%03d"), its question
// sheet, and the export of the answers read back to a spreadsheet.
#include "ReglesEnquete.h"

#include "access/DisplayGroup.h"

#include <QObject>
#include <QVariant>

#include <memory>

class CodeBarreControleur;
class OMasqueEnquete;
class Superviseur;
namespace ui {
class Matrix;
}

class OMasqueEnqueteInformation : public QObject {
    Q_OBJECT
public:
    explicit OMasqueEnqueteInformation(OMasqueEnquete& fenetre, QObject* parent = nullptr);
    ~OMasqueEnqueteInformation() override;

    void load();
    void loadNotifications() {}
    void setTVEnabled(bool on) { TVSetEnabled = on; }

    void imprimerInformations();
    void exporterInformations();
    // The numbered answer sheets, their numbers reserved and the sheets printed as one action;
    // answers the document's path, empty when nothing was printed (and nothing reserved).
    QString construireReponses(int nombre);
    bool executerProcedureValider(int nombre);
    QString constructReponsesPS(const QList<QVariantMap>& lignes);
    QString construireQuestions();
    QString constructQuestionsPDF(const QList<orm::RecordPtr>& lignes);
    void chercherReponsesPourEnquete();
    // The export's text, as it is written (before its Latin-1 encoding).
    QString construireDonnees();
    // The grid as shown, for the export.
    QList<enquetes::Question> grille() const;

    ui::Matrix* imprimerMatrix() const { return imprimerMatrix_; }
    CodeBarreControleur* toCBControleur() const { return toCBControleur_.get(); }
    // The path of the last export or print, empty when none was made.
    const QString& dernierFichier() const { return dernierFichier_; }

    orm::DisplayGroup reponseEOD;
    QStringList myKeysArray;
    QVariantList myObjectsArray;
    bool TVSetEnabled = false;
    int compteur = 0;
    qlonglong myDepart = 0;
    // The version of the survey's sheets row as read for its first print (0: none printed yet),
    // moved on by each print made from here.
    qlonglong myVersionEdition = 0;

private:
    Superviseur* app() const;
    QVariantMap valeurs() const;
    // Reads the survey's sheets row as stored.
    void chargerEdition(const QVariant& qentKey);

    OMasqueEnquete& fenetre_;
    ui::Matrix* imprimerMatrix_ = nullptr;
    QWidget* codeBarreVue_ = nullptr;
    std::unique_ptr<CodeBarreControleur> toCBControleur_;
    QString dernierFichier_;
    QVariant editionChargee_; // the survey whose sheets row myVersionEdition is
};
