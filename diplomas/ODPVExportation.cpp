/*
 * Turns the rows of the diploma jury grid into the content of a spreadsheet file.
 * exporterMatricesAvecFormat hands exportation_tableur the two names and a builder,
 * construireDonnees, which gathers the column titles, the grade and level of the chosen diploma
 * and the rows read by lignes. The matrices belong to the grid: they are read as they stand, so
 * the file follows the current sorting and colours.
 */
#include "ODPVExportation.h"

#include "ExportationTableur.h"
#include "GrilleJuryBase.h"
#include "HackedMatrix.h"
#include "KVAConversions.h"
#include "Superviseur.h"

ODPVExportation::ODPVExportation(HackedMatrix* ligneMatrix, HackedMatrix* colonneMatrix, HackedMatrix* choixMatrix,
                                 HackedMatrix* diplomeMatrix, HackedMatrix* titreMatrix)
    : ligneMatrix_(ligneMatrix), colonneMatrix_(colonneMatrix), choixMatrix_(choixMatrix), diplomeMatrix_(diplomeMatrix),
      titreMatrix_(titreMatrix)
{
}

QString ODPVExportation::exporterMatricesAvecFormat(int format)
{
    // The format counts from 0 and the sheet names from 1: format 0 gives Feuille_Titre_1.
    return exportation_tableur::exporter(QStringLiteral("Diplome_%1").arg(construireDiplome()),
                                         QStringLiteral("Feuille_Titre_%1").arg(format + 1),
                                         [this, format] { return construireDonnees(format); });
}

QString ODPVExportation::construireDiplome() const { return exportation_tableur::partieDiplomeChoisi(); }

QByteArray ODPVExportation::construireDonnees(int format) const
{
    static const KVAConversions conversions;
    Superviseur* s = Superviseur::superviseur();
    // Without a chosen diploma d is null, and v then answers an empty text for each path.
    const orm::RecordPtr d = s ? s->diplomeReference() : nullptr;
    const auto v = [&d](const char* chemin) { return d ? conversions.recupererChaine(d->valueForKeyPath(QLatin1String(chemin))) : QString(); };
    QStringList titres;
    for (int c = 0; c < colonneMatrix_->numberOfColumns(); ++c)
        titres << colonneMatrix_->cellAt(0, c).text();
    return exportation_diplome::contenu(format, construireDiplome(),
                                        v("toVrelFormationDiplome.fgraCode") + v("toVrelFormationHabilitation.fhabNiveau"), titres, lignes());
}

QList<exportation_diplome::Ligne> ODPVExportation::lignes() const
{
    QList<exportation_diplome::Ligne> l;
    for (int r = 0; r < ligneMatrix_->numberOfRows(); ++r) {
        const ui::MatrixCell entete = ligneMatrix_->cellAt(r, 0);
        // A grid without students keeps one blank row: it is no student's.
        if (entete.text().isEmpty() && entete.tag() == 0)
            continue;
        exportation_diplome::Ligne x;
        x.entete = entete.text();
        // Compared with the very colour the grid paints for exemption 20; selecting such a row
        // changes its text colour only, so the flag survives a selection.
        x.violet = entete.background() == GrilleJuryBase::fondViolet();
        const ui::MatrixCell titre = titreMatrix_->cellAt(r, 0);
        // The grid makes the title boxes transparent when the diploma awards no title at its
        // level.
        x.niveauTitre = !titre.isTransparent();
        x.titreCoche = titre.state() == 1;
        x.mention = diplomeMatrix_->cellAt(r, 0).text();
        x.moyenne = diplomeMatrix_->cellAt(r, 1).text();
        for (int c = 0; c < choixMatrix_->numberOfColumns(); ++c) {
            // The tag of a central cell carries the base of the mark, its text the mark or the
            // absence abbreviation.
            const ui::MatrixCell note = choixMatrix_->cellAt(r, c);
            x.notes << exportation_diplome::Note{note.tag(), note.text()};
        }
        l << x;
    }
    return l;
}
