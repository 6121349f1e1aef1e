#pragma once
// The two windows of the language centre: its university diplomas (grade DU) and its French
// courses (grade DIV). One controller, each window's differences kept as data: the students of a
// semester listed from a result view, and for those selected a jury sheet of their marks and
// credits (session 1 or 2) or their attestations, with or without marks. The printed rows are the
// detail view's, with the chosen session's values laid over them in memory.
#include "OEditionMaquette.h"
#include "OGestionModule.h"
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class PanneauGelant;
class QLineEdit;
class QPushButton;
class QWidget;
namespace ui {
class Matrix;
}
namespace Ui {
class OEditionTamiv;
}

// What sets one of the two windows apart.
struct DocumentTamiv {
    QString classe;     // the window class, prefix of its templates' names
    int tag = 0;        // its item of the tools menu
    QString titre;      // the window's title
    QString grade;      // the grade code of the diploma years it serves
    QString parametres; // "DU" or "FLE": its VREL_TAMIV_<..>_PERIODE_DEBUT ... parameters
    QString vueFinale;  // one row per student of a semester
    QString vueDetail;  // his marks and credits
    QString credits;    // the detail view's credits of a session, without the session's digit
    bool mention = false;
};

// The rows of a print: detail rows with the chosen session's values laid over them.
struct LignesTamiv {
    QList<orm::RecordPtr> lignes;
    QList<QVariantMap> valeurs;
};

class OEditionTamiv : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    OEditionTamiv(DocumentTamiv document, QObject* parent = nullptr);
    ~OEditionTamiv() override;

    static const QList<DocumentTamiv>& documents();
    static void enregistrer();

    void load() override;
    void afficher() override;
    void selectionnerSemestres();
    void selectionnerEOD();
    void selectionnerDetailEOD(const QVariant& idiplNumero);
    void semestreWillChange();
    void sessionWillChange();
    LignesTamiv preparerImpression() const;
    // The jury sheet of the selected students; the file written, empty when nothing was printed.
    QString imprimerPv();
    // The attestations, tag 1 with marks, tag 2 without.
    QString imprimerAttestations(int tag);
    QVariantMap infosPv(const LignesTamiv& lignes) const;
    QVariantMap infosAttestations() const;

    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewColumnDidMove(ui::TableView* table) override;

    const DocumentTamiv& document() const { return document_; }
    QWidget* panel() const { return panel_; }
    ui::TableView* listeTBV() const { return listeTBV_; }
    ui::TableView* detailTBV() const { return detailTBV_; }
    orm::DisplayGroup& listeEOD() { return listeEOD_; }
    orm::DisplayGroup& detailEOD() { return detailEOD_; }
    ui::Matrix* oconstTSemestre() const { return semestre_; }
    ui::Matrix* oconstTSession() const { return session_; }
    ui::Matrix* oconstTSexe() const { return sexe_; }
    QLineEdit* champ(const char* nom) const;
    QPushButton* bouton(const char* nom) const;

    QVariant myPrimaryKey = 0;
    int myKey = 0, myYear = 0, myLevel = 0, mySemestre = 0, mySession = 1, myIndex = -1;

private:
    DocumentTamiv document_;
    std::unique_ptr<Ui::OEditionTamiv> ui_;
    QWidget* panel_;
    PanneauGelant* gel_;
    ui::Matrix* semestre_;
    ui::Matrix* session_;
    ui::Matrix* sexe_;
    ui::TableView* listeTBV_;
    ui::TableView* detailTBV_;
    orm::DisplayGroup listeEOD_;
    orm::DisplayGroup detailEOD_;

    bool aLeDroit() const;
    QString texteAnnee() const;
    QString texte(const char* nom) const;
};
