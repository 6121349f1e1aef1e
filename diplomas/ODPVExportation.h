#pragma once
// The diploma jury grid exported to the user's spreadsheet application, as shown on screen: a
// tab-separated file in ISO Latin-1 in the temporary folder, opened after the template of its
// layout (0 display: result, title and mention; 1 deliberation: the same with the average and
// every semester mark). It reads the grid's matrices and writes nothing into them.
#include "ExportationDiplome.h"

#include <QByteArray>
#include <QList>
#include <QString>

class HackedMatrix;

class ODPVExportation {
public:
    // The grid's row header, column header, central, diploma result and title matrices.
    ODPVExportation(HackedMatrix* ligneMatrix, HackedMatrix* colonneMatrix, HackedMatrix* choixMatrix, HackedMatrix* diplomeMatrix,
                    HackedMatrix* titreMatrix);

    void load() { TVSetEnabled = true; }
    void loadNotifications() {}

    // Answers the file written, empty when refused or not written.
    QString exporterMatricesAvecFormat(int format);

    // The diploma part of the file's name and first line, from the chosen diploma year.
    QString construireDiplome() const;
    QByteArray construireDonnees(int format) const;
    // The grid's rows as the export reads them, in the grid's current order.
    QList<exportation_diplome::Ligne> lignes() const;

    bool TVSetEnabled = false;

private:
    HackedMatrix* ligneMatrix_;
    HackedMatrix* colonneMatrix_;
    HackedMatrix* choixMatrix_;
    HackedMatrix* diplomeMatrix_;
    HackedMatrix* titreMatrix_;
};
