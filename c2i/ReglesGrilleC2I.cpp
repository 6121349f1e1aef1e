/*
 * Holds the rules of the competence grid, working on plain grid data with no window or database.
 * Typed cells go through saisirCellule(), jury dates through refusDateJury() and then
 * appliquerDateJury(), and verifierGrille() checks the chosen rows before chaineResultat() turns
 * each into the text to send. A positive tag on a cell or a positive marqueur on a row restricts
 * what may still be changed. Refusals come back as messages for the user, not as exceptions.
 */
#include "ReglesGrilleC2I.h"

namespace orvanel::c2i {

namespace {

const QString kFormatDate = QStringLiteral("dd/MM/yyyy");

bool litNon(const QString& t)
{
    const QString s = t.trimmed();
    return s == QLatin1String("N") || s == QLatin1String("n");
}

// Accepts only the capital letter, which is what resultatCompetences() writes; typed cells go
// through recupererEtat(), which takes both cases.
bool litO(const QString& t) { return t.trimmed() == QLatin1String("O"); }

QString nommer(const QString& modele, const GrilleC2I& g, int ligne, int colonne)
{
    const ColonneC2I& col = g.colonnes.at(colonne);
    // A single arg() call fills the three places, so a "%1" inside a code or label is not replaced
    // in turn.
    return modele.arg(col.code, col.type, g.lignes.at(ligne).libelle);
}

const CelluleC2I& cellule(const LigneC2I& l, int c)
{
    // A row may hold fewer cells than the grid has columns. The missing ones read as this shared
    // empty cell, static so that the returned reference stays valid.
    static const CelluleC2I vide;
    return c < l.cellules.size() ? l.cellules.at(c) : vide;
}

} // namespace

int recupererEtat(const QString& texte)
{
    const QString s = texte.trimmed();
    if (s == QLatin1String("O") || s == QLatin1String("o"))
        return 1;
    if (s == QLatin1String("N") || s == QLatin1String("n"))
        return 0;
    return -1;
}

SaisieC2I saisirCellule(const GrilleC2I& g, int ligne, int colonne)
{
    const LigneC2I& l = g.lignes.at(ligne);
    const CelluleC2I& c = cellule(l, colonne);
    const QString texte = c.texte.trimmed();
    if (texte.isEmpty()) {
        if (c.tag > 0)
            return {IssueSaisie::Erreur, nommer(QStringLiteral("Impossible de vider la valeur en %1 (%2) pour %3"), g, ligne, colonne)};
        return {IssueSaisie::Vide, {}};
    }
    const int etat = recupererEtat(texte);
    // On a grid with results, a row whose marqueur is positive can no longer receive an N.
    if (etat == 0 && g.avecResultat && l.marqueur > 0)
        return {IssueSaisie::Erreur, nommer(QStringLiteral("Impossible de modifier la valeur en %1 (%2) pour %3"), g, ligne, colonne)};
    if (etat >= 0)
        return {IssueSaisie::Valeur, {}};
    return {IssueSaisie::Erreur, nommer(QStringLiteral("Erreur de valeur en %1 (%2) pour %3"), g, ligne, colonne)};
}

QString resultatCompetences(const LigneC2I& ligne)
{
    // One blank or one N is enough for N; O needs every cell filled with something else.
    for (const CelluleC2I& c : ligne.cellules)
        if (c.texte.trimmed().isEmpty() || litNon(c.texte))
            return QStringLiteral("N");
    return QStringLiteral("O");
}

// Looks only at ticked rows with a positive marqueur. Their date cannot be emptied or replaced:
// 12/06/2024 may be set again but not changed to 13/06/2024, while a blank one may be filled.
std::optional<QString> refusDateJury(const GrilleC2I& g, int parite, const QDate& date)
{
    if (!g.avecResultat)
        return std::nullopt;
    const QString nouvelle = date.toString(kFormatDate);
    for (const LigneC2I& l : g.lignes) {
        if (!l.cochee || l.marqueur <= 0)
            continue;
        if (parite == 0)
            return QStringLiteral("Impossible de vider la date pour %1").arg(l.libelle);
        const QString actuelle = l.date.trimmed();
        if (!actuelle.isEmpty() && actuelle != nouvelle)
            return QStringLiteral("Impossible de modifier la date pour %1").arg(l.libelle);
    }
    return std::nullopt;
}

// Writes without checking, so refusDateJury() has to be asked first. Returns the number of ticked
// rows.
int appliquerDateJury(GrilleC2I& g, int parite, const QDate& date)
{
    int n = 0;
    for (LigneC2I& l : g.lignes) {
        if (!l.cochee)
            continue;
        l.date = parite == 0 ? QString() : date.toString(kFormatDate);
        ++n;
    }
    return n;
}

// Runs each check over all the rows before the next one starts and returns the first refusal, or
// nothing when all pass. The last two checks apply only to grids with results.
std::optional<QString> verifierGrille(const GrilleC2I& g, const QList<int>& lignes,
                                      const std::function<void(Verification, int, int)>& progression)
{
    const int total = int(lignes.size());
    auto avancer = [&](Verification v, int i) {
        if (progression)
            progression(v, i + 1, total);
    };
    const int nbCol = int(g.colonnes.size());
    for (int i = 0; i < total; ++i) {
        avancer(Verification::Verif1, i);
        const LigneC2I& l = g.lignes.at(lignes.at(i));
        for (int c = 0; c < nbCol; ++c)
            if (cellule(l, c).enErreur)
                return nommer(QStringLiteral("Il reste une erreur de valeur en %1 (%2) pour %3"), g, lignes.at(i), c);
    }
    for (int i = 0; i < total; ++i) {
        avancer(Verification::Verif2, i);
        const LigneC2I& l = g.lignes.at(lignes.at(i));
        for (int c = 0; c < nbCol; ++c)
            if (cellule(l, c).tag > 0 && cellule(l, c).texte.trimmed().isEmpty())
                return nommer(QStringLiteral("Impossible de vider la valeur en %1 (%2) pour %3"), g, lignes.at(i), c);
    }
    if (!g.avecResultat)
        return std::nullopt;
    for (int i = 0; i < total; ++i) {
        avancer(Verification::Verif3, i);
        const LigneC2I& l = g.lignes.at(lignes.at(i));
        if (!litO(l.resultat))
            continue;
        for (int c = 0; c < nbCol; ++c)
            if (cellule(l, c).tag > 0 && litNon(cellule(l, c).texte))
                return nommer(QStringLiteral("Impossible de modifier la valeur en %1 (%2) pour %3"), g, lignes.at(i), c);
    }
    for (int i = 0; i < total; ++i) {
        avancer(Verification::Verif4, i);
        const LigneC2I& l = g.lignes.at(lignes.at(i));
        const bool sansDate = l.date.trimmed().isEmpty();
        const bool obtenu = litO(l.resultat);
        // A positive marqueur requires a date whatever the result. Otherwise the date must go with
        // the result: required with O, forbidden without it.
        if (l.marqueur > 0) {
            if (sansDate)
                return QStringLiteral("Il faut une date de jury pour %1").arg(l.libelle);
        } else if (obtenu && sansDate) {
            return QStringLiteral("Il faut une date de jury pour %1").arg(l.libelle);
        } else if (!obtenu && !sansDate) {
            return QStringLiteral("Il ne faut pas de date de jury pour %1").arg(l.libelle);
        }
    }
    return std::nullopt;
}

QString chaineResultat(const GrilleC2I& g, int ligne)
{
    const LigneC2I& l = g.lignes.at(ligne);
    QString competences;
    for (int c = 0; c < g.colonnes.size(); ++c) {
        const CelluleC2I& cel = cellule(l, c);
        if (cel.texte.trimmed().isEmpty())
            continue;
        // A positive tag is sent as the key, otherwise the column's own. Internal candidate 1234,
        // dated 12/06/2024, with O in an untagged cell of column key 7 and N in a cell tagged 31,
        // gives "I$1234$12/06/2024$7$1$31$0$$".
        const int cle = cel.tag > 0 ? cel.tag : g.colonnes.at(c).c2ioKey;
        competences += QStringLiteral("%1$%2$").arg(cle).arg(recupererEtat(cel.texte));
    }
    // A row with no filled cell gives an empty string, without even the candidate's number.
    if (competences.isEmpty())
        return {};
    const QString texteDate = l.date.trimmed();
    const QDate date = QDate::fromString(texteDate, kFormatDate);
    const QString dateEnvoyee = date.isValid() ? date.toString(kFormatDate) : QString();
    return QStringLiteral("%1$%2$%3$").arg(l.externe ? QStringLiteral("E") : QStringLiteral("I")).arg(l.numero).arg(dateEnvoyee) + competences
        + QStringLiteral("$");
}

} // namespace orvanel::c2i
