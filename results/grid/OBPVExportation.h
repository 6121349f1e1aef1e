#pragma once
// The deliberation grid exported to the user's spreadsheet application: a tab-separated file in
// ISO Latin-1 in the temporary folder, opened after the spreadsheet template of its layout. Four
// layouts: the full results (Afficher), the same with the marks of the examination elements
// (Deliberer), the mentions only (Visualiser) and what each student has to retake (Preparer).
// It reads the grid's matrices as they stand, and the database for labels, complements and
// element marks only; it changes no cell and writes nothing to the database.
#include "access/Record.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class KVADataBusOC;
class GrilleDeliberation;

class OBPVExportation {
public:
    enum Disposition { Afficher, Deliberer, Visualiser, Preparer };

    explicit OBPVExportation(GrilleDeliberation& grille);

    void load() { TVSetEnabled = true; }
    void loadNotifications() {}

    // Formats 0 and 1 Afficher (1 with the complements), 10 and 11 Deliberer, 20 Visualiser, 30
    // Preparer. Answers the file written, empty when refused or not written.
    QString exporterMatricesAvecFormat(int format, int semestre, int semestre2, int session, int base);
    // The template number of a format: 1 below 10, 2 below 20, 3 below 30, else 4.
    static int numeroDeModele(int format);

    // "<year>_<grade><level>_<diploma>[_<speciality>][_Semestre<n>]", blanks as "_".
    QString construireDiplome() const;
    // The file's bytes in Latin-1; empty for an unknown format.
    QByteArray construireDonnees(int format);
    QString construireDonneesEntete(Disposition d);
    QString construireDonneesEnteteAfficher() { return construireDonneesEntete(Afficher); }
    QString construireDonneesEnteteDeliberer() { return construireDonneesEntete(Deliberer); }
    QString construireDonneesEnteteVisualiser() { return construireDonneesEntete(Visualiser); }
    QString construireDonneesEntetePreparer() { return construireDonneesEntete(Preparer); }
    // The rows [debut, fin).
    QString construireDonneesCorps(Disposition d, int debut, int fin);
    static QString construireDonneesPied() { return QStringLiteral("\n\n"); }
    // "#" when the element of that row and column is to be retaken, "X" otherwise.
    QString construireSessionUvPourRow(int ligne, int colonne, bool aRepasser);

    QString chercherLibelleUePourCle(int mrueKey);
    QString chercherLibelleEcPourCle(int mrecKey);
    QString chercherComplementUe(int mrueKey, int idiplNumero);
    QString chercherComplementEc(int mrecKey, int idiplNumero);
    QList<orm::RecordPtr> chercherElementsPourEc(int mrecKey);
    QList<orm::RecordPtr> chercherNotesDElementsPourEtudiant(int idiplNumero);

    int mySemestre = 0, mySemestre2 = 0, mySession = 0, myReport = 0;
    QString myLibelle = QStringLiteral("Moyenne");
    // Deliberer: per element column in column order, its element key and its distinct
    // [mecKey, leType] pairs.
    QList<QPair<int, QList<QPair<int, QString>>>> myEltArray;
    bool TVSetEnabled = false;

private:
    KVADataBusOC* bus() const;
    QVariant annee() const;
    QList<orm::RecordPtr> chercher(const QString& entite, const QString& format, const QVariantList& arguments);
    QString premierTexte(const QStringList& entites, const QString& cle, const QString& format, const QVariantList& arguments);
    QString ligne(int r, Disposition d);
    QString mentionDUnite(int r, int a) const;

    GrilleDeliberation& g_;
};
