#pragma once
// The access diploma's documents, for the continuing-education service only and only on a diploma
// year of one of its two options (the specialities the parameters VREL_MORVA_DAEU_A and _B name):
// the candidates' convocations, printed at once, and the jury window of the option, which fills
// the option's work table for this run of the program and prints from it the jury report, the
// transcripts and the result lists. Each refusal says why.
#include "OGestionModule.h"
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QString>
#include <QVariantMap>

#include <array>
#include <memory>

class PanneauGelant;
class QLabel;
class QPushButton;
class QWidget;
namespace Ui {
class OEditionDaeuNotes;
}

namespace daeu {
// The diploma year chosen when it is an option the user may print; otherwise says why and
// answers nullptr.
orm::RecordPtr diplomeDeLOption();
}

class OEditionDaeuConvocation : public OFenetre {
    Q_OBJECT
public:
    explicit OEditionDaeuConvocation(QObject* parent = nullptr);
    ~OEditionDaeuConvocation() override;
    static void enregistrer();

    void afficher() override;
    void selectionnerEOD(const orm::RecordPtr& diplome);
    QString constructReportPDF();
    QVariantMap valeursNommees() const;

    QWidget* attentePanel() const { return attentePanel_; }
    const QList<orm::RecordPtr>& myResult() const { return myResult_; }
    const QString& dernierFichier() const { return dernierFichier_; }

private:
    QWidget* attentePanel_;
    QList<orm::RecordPtr> myResult_;
    QString dernierFichier_;
};

class OEditionDaeuNotes : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit OEditionDaeuNotes(QObject* parent = nullptr);
    ~OEditionDaeuNotes() override;
    static void enregistrer();

    // One window per option: A (0) and B (1).
    struct Option {
        QString travail, resultat;                // work table, ST result view
        QString pv, releves, g, sf, st;            // templates
        std::unique_ptr<Ui::OEditionDaeuNotes> ui;
        QWidget* panel = nullptr;
        PanneauGelant* gel = nullptr;
        ui::TableView* tbv = nullptr;
        ui::TableView* resultatTBV = nullptr;
        orm::DisplayGroup eod, resultatEOD;
    };

    void load() override;
    void afficher() override;
    bool executerProcedureDaeu();
    void selectionnerEOD();
    void chercherResultats();
    // The documents; the file written, empty when nothing was printed.
    QString imprimerPv();
    QString imprimerReleves();
    QString imprimerResultats(int tag);

    void tableViewColumnDidMove(ui::TableView* table) override;

    Option& option(int i) { return *options_[i]; }
    // The option in force (set at each opening).
    int optionEnVigueur() const { return courante_; }
    QPushButton* bouton(int option, const char* nom) const;

    int myKey = 0, myYear = 0;

private:
    std::array<std::unique_ptr<Option>, 2> options_;
    int courante_ = 0;

    Option& courante() { return *options_[courante_]; }
    QVariantMap valeurs(bool suiveurs) const;
};
