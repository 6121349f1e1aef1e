/*
 * Writes a jury grid's text to a temporary file and opens it in the user's spreadsheet. One half
 * builds the diploma part of the name from database texts; the other checks the right, picks the
 * type, obtains a path, writes the bytes and opens the template with the file. The chosen diploma,
 * the preference and the printing all come from the Superviseur, so without one an export is
 * refused.
 */
#include "ExportationTableur.h"

#include "KVAConversions.h"
#include "Superviseur.h"
#include "documents/Printing.h"
#include "documents/Spreadsheet.h"
#include "documents/TemporaryNames.h"
#include "ui/Alert.h"

namespace exportation_tableur {

namespace {
QString sansBlancs(QString texte) { return texte.replace(QLatin1Char(' '), QLatin1Char('_')); }
} // namespace

QString typePourPreference(int tableur)
{
    switch (tableur) {
    case 0: return QStringLiteral("xls");
    case 1: return QStringLiteral("ods");
    default: return QStringLiteral("txt");
    }
}

QString partieDiplome(const QString& annee, const QString& grade, int niveau, const QString& abreviation,
                      const QString& libelleSpecialisation)
{
    // The four texts go in through one arg call, so a "%1" inside a database text is not taken for
    // a placeholder. Year "2023", grade "M", level 1 and "DROIT PRIVE" give "2023_M1_DROIT_PRIVE".
    QString texte = QStringLiteral("%1_%2%3_%4").arg(annee, grade, QString::number(niveau), sansBlancs(abreviation));
    if (!libelleSpecialisation.isEmpty())
        texte += QLatin1Char('_') + sansBlancs(libelleSpecialisation);
    return texte;
}

QString partieDiplomeChoisi()
{
    static const KVAConversions conversions;
    Superviseur* s = Superviseur::superviseur();
    const orm::RecordPtr d = s ? s->diplomeReference() : nullptr;
    // Without a chosen diploma the texts come out empty and the level becomes 0.
    const auto v = [&d](const char* chemin) { return d ? conversions.recupererChaine(d->valueForKeyPath(QLatin1String(chemin))) : QString(); };
    return partieDiplome(s ? conversions.recupererChaine(s->anneeReference()) : QString(), v("toVrelFormationDiplome.fgraCode"),
                         v("toVrelFormationHabilitation.fhabNiveau").toInt(), v("toVrelFormationDiplome.fdipAbreviation"),
                         v("toVrelFormationSpecialisation.fspnLibelle"));
}

QByteArray latin1(const QString& texte)
{
    return documents::encodeText(documents::SpreadsheetText::safeText(texte), documents::TextEncoding::Latin1);
}

QString exporter(const QString& nom, const QString& modele, const std::function<QByteArray()>& contenu)
{
    return exporter(nom, modele, QString(),
                    [] {
                        Superviseur* s = Superviseur::superviseur();
                        return s && s->aDroitPourAction(QStringLiteral("ddipBilan"));
                    },
                    contenu);
}

QString exporter(const QString& nom, const QString& modele, const QString& typeFixe, const std::function<bool()>& autorise,
                 const std::function<QByteArray()>& contenu)
{
    Superviseur* s = Superviseur::superviseur();
    if (!s || !autorise()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        return {};
    }
    const QString type = typeFixe.isEmpty() ? typePourPreference(s->tableurReference()) : typeFixe;
    // The name is made of the diploma's texts: none of them may lead out of the folder.
    const QString chemin = s->creerFichierTemporaire(documents::TemporaryNames::safeComponent(nom), type);
    // The content is computed only once a path exists, so a refused export never builds the grid's
    // text.
    if (chemin.isEmpty() || !s->printing().ecrireFichier(chemin, contenu()))
        return {};
    s->exporterElementsDeFichier(chemin, modele, type);
    return chemin;
}

} // namespace exportation_tableur
