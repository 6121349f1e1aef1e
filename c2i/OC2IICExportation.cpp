/*
 * Turns the ticked rows of a competence grid into tab-separated text and hands it to the
 * spreadsheet exporter. construireDonnees joins a four-line heading, the rows and a footer,
 * reading the matrices that the caller must have set along with myYear. The column positions form
 * a contract with OC2IICImportation, which checks headings and candidate columns one by one.
 */
#include "OC2IICExportation.h"

#include "DroitC2I.h"
#include "ExportationTableur.h"
#include "GrilleJuryBase.h"
#include "HackedMatrix.h"

#include <QStringList>

namespace {
const QString kTab = QStringLiteral("\t");
}

QString OC2IICExportation::exporterMatricesDe(const QString& code, int niveau, int parite)
{
    return exportation_tableur::exporter(QStringLiteral("%1_%2_%3").arg(myYear).arg(code).arg(niveau),
                                         niveau == 4 ? QStringLiteral("Feuille_OC2IIC_2") : QStringLiteral("Feuille_OC2IIC_1"),
                                         QStringLiteral("xls"), [] { return ::c2i::aDroitC2I(); },
                                         [&] { return construireDonnees(code, niveau, parite); });
}

QByteArray OC2IICExportation::construireDonnees(const QString& code, int niveau, int parite) const
{
    QByteArray out;
    // A level outside 1 to 4 gives an empty array, with neither heading nor footer.
    const bool finale = niveau == 4;
    if (niveau >= 1 && niveau <= 3)
        out += exportation_tableur::latin1(construireDonneesEntetePartieIntermediaire(code, niveau, parite));
    else if (finale)
        out += exportation_tableur::latin1(construireDonneesEntetePartieFinale(code));
    else
        return out;
    const int n = ligneMatrix ? ligneMatrix->numberOfRows() : 0;
    // With 45 rows the slices are 0-20, 20-40 and 40-45. With 40 the last slice is 40-40 and adds
    // nothing.
    for (int k = 0; k <= n / 20; ++k)
        out += exportation_tableur::latin1(corps(20 * k, qMin(20 * k + 20, n), finale));
    out += exportation_tableur::latin1(construireDonneesPied());
    return out;
}

QString OC2IICExportation::titres(bool finale) const
{
    // Seven fixed columns, the seventh untitled, so the values start at index 7 as the import
    // expects.
    QString s = QStringLiteral("No INE\tNo Externe\tNo Etudiant\tIdentite\tType\tComposante\t\t");
    for (int c = 0; colonneMatrix && c < colonneMatrix->numberOfColumns(); ++c) {
        const QString t = colonneMatrix->cellAt(0, c).text();
        if (finale && c == 0)
            s += QStringLiteral("Resultat\t");
        else
            s += GrilleJuryBase::ligneDe(t, 0) + QLatin1Char('-') + GrilleJuryBase::ligneDe(t, 1) + kTab;
    }
    return s + QLatin1Char('\n');
}

QString OC2IICExportation::construireDonneesEntetePartieIntermediaire(const QString& code, int niveau, int parite) const
{
    return QStringLiteral("%1\t%2\tPartie %3\tSemestre %4\t\n\t\n\n")
               .arg(code)
               .arg(myYear)
               .arg(niveau)
               .arg(parite != 0 ? QStringLiteral("impair") : QStringLiteral("pair"))
        + titres(false);
}

QString OC2IICExportation::construireDonneesEntetePartieFinale(const QString& code) const
{
    // The fourth column stays empty here; the import wants a jury date in it.
    return QStringLiteral("%1\t%2\tBilan Final\t\n\t\n\n").arg(code).arg(myYear) + titres(true);
}

// No view of the schema gives a student's INE or faculty abbreviation: those fields stay empty,
// as the file allows for a missing registration.
QString OC2IICExportation::corps(int debut, int fin, bool) const
{
    QString s;
    for (int r = debut; r < fin; ++r) {
        if (cocheMatrix->cellAt(r, 0).state() != 1)
            continue;
        // The number is the second piece and the rest is the name, joined again in case it holds "
        // - " itself: "x - 123 - A - B" gives 123 and "A - B".
        const QStringList parts = ligneMatrix->cellAt(r, 0).text().split(QStringLiteral(" - "));
        const QString numero = parts.value(1), nom = parts.mid(2).join(QStringLiteral(" - "));
        // Tag 1 puts the number under "No Externe" with type E, any other under "No Etudiant" with
        // type I. The import refuses a line that has the two mixed.
        if (cocheMatrix->cellAt(r, 0).tag() == 1)
            s += kTab + numero + kTab + kTab + nom + QStringLiteral("\tE\t\t\t");
        else
            s += kTab + kTab + numero + kTab + nom + QStringLiteral("\tI\t\t\t");
        for (int c = 0; c < choixMatrix->numberOfColumns(); ++c)
            s += choixMatrix->cellAt(r, c).text() + kTab;
        s += QLatin1Char('\n');
    }
    return s;
}
