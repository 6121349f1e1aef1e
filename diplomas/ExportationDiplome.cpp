#include "ExportationDiplome.h"

#include "ExportationTableur.h"
#include "KVAConversions.h"
#include "documents/Spreadsheet.h"

#include <algorithm>

namespace exportation_diplome {

namespace {

// Marks go out as the database takes them: "12,5".
QString pourBase(const QString& texte)
{
    static const KVAConversions conversions;
    return conversions.recupererNotePourBase(texte);
}

// One line of cells: a tab or a line break inside a text would shift the columns.
QString rangee(const QStringList& champs)
{
    QStringList cellules;
    for (const QString& c : champs)
        cellules << documents::SpreadsheetText::cell(c);
    return cellules.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

bool obtenu(const QString& mention) { return !mention.isEmpty() && mention != QLatin1String("Aj"); }

QString entete(int format, const QString& diplome, const QString& gradeNiveau, const QStringList& titresSemestres, bool titre)
{
    QStringList l1{diplome, QString()};
    if (titre)
        l1 << QStringLiteral("Resultat Titre");
    l1 << QStringLiteral("Resultat") << gradeNiveau;
    if (format == 1)
        l1 << QStringLiteral("Moyenne") << QString() << titresSemestres;
    // "Promotion" above an empty field for every other column.
    QStringList l2{QStringLiteral("Promotion")};
    for (qsizetype i = 1; i < l1.size(); ++i)
        l2 << QString();
    return rangee(l1) + rangee(l2) + QLatin1Char('\n');
}

QString ligne(int format, const Ligne& l, qsizetype semestres)
{
    QStringList champs{l.entete, QString()};
    if (l.niveauTitre)
        champs << (l.titreCoche ? QStringLiteral("Obtient") : QStringLiteral("Ajourne(e)"));
    if (obtenu(l.mention))
        champs << QStringLiteral("Obtient") << l.mention;
    else
        champs << QString() << QString();
    if (format == 1) {
        champs << pourBase(l.moyenne) << QString();
        for (qsizetype s = 0; s < semestres; ++s) {
            const Note n = l.notes.value(s);
            champs << (n.tag > 0 ? pourBase(n.texte) : QStringLiteral("X"));
        }
    }
    return rangee(champs);
}

} // namespace

QString partieDiplome(const QString& annee, const QString& grade, int niveau, const QString& abreviation,
                      const QString& libelleSpecialisation)
{
    return exportation_tableur::partieDiplome(annee, grade, niveau, abreviation, libelleSpecialisation);
}

QByteArray contenu(int format, const QString& diplome, const QString& gradeNiveau, const QStringList& titresSemestres,
                   const QList<Ligne>& lignes)
{
    if (format != 0 && format != 1)
        return {};
    // The header has the title's column when the first row's level awards a title.
    const bool titre = !lignes.isEmpty() && lignes.first().niveauTitre;
    QByteArray octets = exportation_tableur::latin1(entete(format, diplome, gradeNiveau, titresSemestres, titre));
    // Built by blocks of 20 rows.
    const qsizetype n = lignes.size();
    for (qsizetype b = 0; b <= n / 20; ++b) {
        QString bloc;
        for (qsizetype i = 20 * b; i < std::min(20 * b + 20, n); ++i)
            // The display leaves out the rows exempted with code 20.
            if (format == 1 || !lignes[i].violet)
                bloc += ligne(format, lignes[i], titresSemestres.size());
        octets += exportation_tableur::latin1(bloc);
    }
    return octets + exportation_tableur::latin1(QStringLiteral("\n\n"));
}

} // namespace exportation_diplome
