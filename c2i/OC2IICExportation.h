#pragma once
// The competence grid file of a C2I grid: the ticked rows as shown, tab-separated in ISO Latin-1,
// opened in the spreadsheet after the level's template ("Feuille_OC2IIC_1" for a part,
// "Feuille_OC2IIC_2" for the final level). Read back by OC2IICImportation once saved with ";".
#include <QByteArray>
#include <QString>

class HackedMatrix;

class OC2IICExportation {
public:
    // The matrices of the grid: check, label, headings and cells (at the final level the first
    // heading and cell column are the result).
    HackedMatrix *cocheMatrix = nullptr, *ligneMatrix = nullptr, *colonneMatrix = nullptr, *choixMatrix = nullptr;
    int myYear = 0;

    // The C2I right read again, then the file written and opened; answers its path, empty when
    // refused or not written.
    QString exporterMatricesDe(const QString& code, int niveau, int parite);

    // The whole file: headings of the level, the rows in slices of 20, then the two line feeds.
    QByteArray construireDonnees(const QString& code, int niveau, int parite) const;
    QString construireDonneesEntetePartieIntermediaire(const QString& code, int niveau, int parite) const;
    QString construireDonneesEntetePartieFinale(const QString& code) const;
    QString construireDonneesCorpsPartieIntermediaireDepuis(int debut, int fin) const { return corps(debut, fin, false); }
    QString construireDonneesCorpsPartieFinaleDepuis(int debut, int fin) const { return corps(debut, fin, true); }
    QString construireDonneesPied() const { return QStringLiteral("\n\n"); }

private:
    QString titres(bool finale) const;
    QString corps(int debut, int fin, bool finale) const;
};
