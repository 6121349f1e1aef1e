#include "SauvegardeDiplome.h"

namespace sauvegarde_diplome {

namespace {

const QChar kDollar(QLatin1Char('$'));

QString paire(int cle, int semestre) { return QStringLiteral("%1$%2$").arg(cle).arg(semestre); }

// A cell's text never adds a field to a chain.
QString sansDollar(QString texte) { return texte.remove(kDollar); }

} // namespace

QString chaineCompensation(const LigneSauvee& l)
{
    QString chaine;
    for (int c = 0; c < l.ligne.semestres.size(); ++c) {
        const diplome::Semestre& s = l.ligne.semestres[c];
        if (s.fondParallele != diplome::Fond::Brun && s.marqueur == 1)
            chaine += paire(l.cles.value(c), c + 1);
    }
    return chaine + kDollar;
}

QString chaineResultat(const QString& mention, const QString& moyenne)
{
    // The average as the database takes a mark: a comma for its decimal mark.
    QString note = sansDollar(moyenne).trimmed();
    note.replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("%1$%2$$").arg(diplome::construireMention(mention)).arg(note);
}

QString chaineSemestres(const LigneSauvee& l)
{
    QString chaine;
    for (int c = 0; c < l.ligne.semestres.size(); ++c) {
        const diplome::Semestre& s = l.ligne.semestres[c];
        if (s.inclus && s.fond != diplome::Fond::Blanc && s.fond != diplome::Fond::Brun && s.fond != diplome::Fond::Orange)
            chaine += paire(l.cles.value(c), c + 1);
    }
    return chaine + kDollar;
}

Appels appels(const LigneSauvee& l, bool niveauTitre, const diplome::Absences& absences)
{
    Appels a;
    // A row the jury did not select, or without a diploma result to write to, is left as it is.
    if (!l.ligne.selection || l.idiplNumero == 0)
        return a;
    const bool ouverte = l.ligne.etatSauve == 0;
    a.compensation = ouverte && !l.ligneAttente && chaineCompensation(l) != QString(kDollar);
    const int code = diplome::construireMention(l.ligne.mention);
    if (ouverte && code != 0 && code != 6) {
        const QString moyenne = l.ligne.moyenne.trimmed();
        // Without a mark, only the "RP" of a row of exemptions goes.
        a.resultat = (!moyenne.isEmpty() && !absences.est(moyenne)) || l.ligne.fondMention == diplome::Fond::Orange;
    }
    a.titre = niveauTitre;
    return a;
}

} // namespace sauvegarde_diplome
