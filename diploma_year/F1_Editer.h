#pragma once
// The students tab's two editions of its list: the printed list and the export of the columns
// the user ticks, prepared by the database for the user and read back line by line.
#include "access/DisplayGroup.h"
#include "ui/Matrix.h"

#include <QDialog>
#include <QPointer>
#include <QVariantMap>

class QPushButton;

class F1_Editer : public QObject {
    Q_OBJECT
public:
    // etudiantEOD: the tab's display group; its displayed records are printed and exported.
    explicit F1_Editer(orm::DisplayGroup* etudiantEOD, QObject* parent = nullptr);
    ~F1_Editer() override;

    void load();

    void imprimerListe();
    void constructReportPDF();
    // The values the printed list shows (lUniversite, laVille, laDate, lAnnee, leDiplome).
    QVariantMap informationsImpression() const;

    void ouvrirExport();
    void fermerExport();
    void willConstructExport();
    // The whole export text; empty when the database refused to prepare it.
    QString construireDonnees();
    // "etudNumero$histNumero$" per listed student, then "$".
    QString chaineEtudiants() const;
    bool executerProcedureExport(const QString& chaine);
    QList<QVariantMap> recupererExport();
    // The ticked boxes of matrix column rang (every column, column by column, when rang is not a
    // column), "T" their titles, "K" their work-table columns, joined by the separator.
    QString traiterChoix(const QString& kind, int rang, const QString& separateur) const;

    QDialog* expPanel() const { return expPanel_; }
    ui::Matrix* expMatrix() const { return expMatrix_; }
    QPushButton* expExporter() const { return expExporter_; }
    QPushButton* expFermer() const { return expFermer_; }

private:
    // The statistics right of the chosen diploma year; refuses with an alert without it.
    bool droitExport() const;

    orm::DisplayGroup* etudiantEOD_;
    QPointer<QDialog> expPanel_;
    ui::Matrix* expMatrix_ = nullptr;
    QPushButton* expExporter_ = nullptr;
    QPushButton* expFermer_ = nullptr;
};
