#pragma once
// The six windows that print a curriculum document of the diploma year chosen in the main window:
// one controller, each document's differences kept as data (its procedure, its work table, how
// its rows are completed, its extra print values). A procedure fills the run's rows of the work
// table, the window reads them back, completes them in memory (never in the database) and prints
// them through the template named after the document's class.
#include "OGestionModule.h"
#include "access/Record.h"
#include "documents/RowSource.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class QAbstractButton;
class QComboBox;
class QWidget;
namespace ui {
class Matrix;
}
namespace Ui {
class OEditionMaquette;
}

// What sets one curriculum document apart from the others.
struct DocumentMaquette {
    enum class Infos { Aucune, Lexique, Diplome };
    QString classe;     // the window class, its template's name
    int tag = 0;        // its item of the tools menu
    QString titre;      // the window's title
    QString procedure;  // fills the work table
    QString entite;     // the work table read back
    bool intervenants;  // responsibles and teachers written in mecResponsables, mecEnseignants
    bool durees;        // the examination elements' durations added to mecDurees
    Infos infos = Infos::Aucune;
};

// Work rows read as they came, with the values the window completed laid over them.
class LignesCompletees : public documents::RowSource {
public:
    LignesCompletees(QList<orm::RecordPtr> lignes, QList<QVariantMap> completions)
        : lignes_(std::move(lignes)), completions_(std::move(completions))
    {
    }
    int count() const override { return int(lignes_.size()); }
    QVariant value(int row, const QString& keyPath) const override;

private:
    QList<orm::RecordPtr> lignes_;
    QList<QVariantMap> completions_;
};

class OEditionMaquette : public OFenetre {
    Q_OBJECT
public:
    OEditionMaquette(DocumentMaquette document, QObject* parent = nullptr);
    ~OEditionMaquette() override;

    // The six documents, in the order of the tools menu.
    static const QList<DocumentMaquette>& documents();
    // A factory per document class for the editions manager.
    static void enregistrer();

    void load() override;
    // Opens the window for the chosen diploma year, reading it again even when on screen.
    void afficher() override;
    // Fills the tracks list.
    void selectionnerEOD();
    // The print button: fill, read back, complete, print.
    void validerAction();
    bool executerProcedureEditer();
    // The file written, empty when nothing was printed.
    QString constructReportPDF();
    // The examination elements' codes printed on the document, each explained once.
    QString recupererLexique() const;
    // The report's named values.
    QVariantMap valeursNommees() const;

    const DocumentMaquette& document() const { return document_; }
    QWidget* oconstPanel() const { return panel_; }
    QComboBox* oconstTParcours() const;
    ui::Matrix* parcoursMatrix() const { return parcoursMatrix_; }
    ui::Matrix* semestreMatrix() const { return semestreMatrix_; }
    QAbstractButton* oconstBImprimer() const;
    // The rows of the last print and what the window laid over them.
    const QList<orm::RecordPtr>& myResult() const { return myResult_; }
    const QList<QVariantMap>& completions() const { return completions_; }
    // The document's file of the last print.
    const QString& dernierFichier() const { return dernierFichier_; }

    int myKey = 0, myYear = 0, myLevel = 0;
    bool estSemestriel = true;

private:
    DocumentMaquette document_;
    std::unique_ptr<Ui::OEditionMaquette> ui_;
    QWidget* panel_;
    ui::Matrix* parcoursMatrix_;
    ui::Matrix* semestreMatrix_;
    QList<orm::RecordPtr> myResult_;
    QList<QVariantMap> completions_;
    QString dernierFichier_;

    bool aLeDroitDeLire() const;
    QVariantMap completer(const orm::RecordPtr& ligne) const;
};
