#include "CalculsDiplome.h"

#include <optional>

namespace diplome {

namespace {

const QString Aj = QStringLiteral("Aj");
const QString Rj = QStringLiteral("Rj");
const QString RP = QStringLiteral("RP");
const QString Diese = QStringLiteral("#");

// A mark as the grid shows it: digits with a comma or a point. Any other text (an absence, an
// empty cell, a text that is no number) is not a mark: the rules never read it as 0, so a
// semester without a readable mark is neither averaged, compensated nor forced as if it had one.
std::optional<Decimal> lireNote(const QString& texte)
{
    return Decimal::parseUnsigned(texte);
}

QString ecrire(const Decimal& valeur) { return valeur.toString(2, QLatin1Char('.')); }

bool exemptionSansNote(const Semestre& s) { return s.texte.isEmpty() && s.fond == Fond::Orange; }

} // namespace

QString mentionDeNote(const Decimal& note, const Decimal& seuil, const Decimal& base, bool compensation,
                      const QList<Decimal>& planchers)
{
    // Both go through the two-decimal display before they are compared.
    const Decimal f = (base / Decimal(20)).rounded(2);
    const Decimal n = note.rounded(2);
    if (n < seuil)
        return compensation ? QStringLiteral("RC") : Aj;
    const auto atteint = [&](int i) { return planchers.size() > i && !(n < planchers[i] * f); };
    if (atteint(3))
        return QStringLiteral("RTB");
    if (atteint(2))
        return QStringLiteral("RB");
    if (atteint(1))
        return QStringLiteral("RAB");
    // The lowest floor or the threshold, whichever is smaller, is reached by now; without any
    // floor the threshold is the pass floor.
    return RP;
}

int construireMention(const QString& mention)
{
    if (mention == QLatin1String("RTB"))
        return 4;
    if (mention == QLatin1String("RB"))
        return 3;
    if (mention == QLatin1String("RAB"))
        return 2;
    if (mention == RP)
        return 1;
    if (mention == QLatin1String("RC"))
        return 5;
    if (mention == Aj)
        return 6;
    if (mention == Rj)
        return 7;
    return 0;
}

void compenserAnnee(LigneDiplome& ligne, int niveau, const Options& options, const Absences& absences)
{
    const int c1 = 2 * niveau - 2, c2 = 2 * niveau - 1;
    const auto existe = [&ligne](int c) { return c >= 0 && c < ligne.semestres.size(); };
    const auto marquer = [&](int marqueur) {
        for (int c : {c1, c2})
            if (existe(c))
                ligne.semestres[c].marqueur = marqueur;
    };
    marquer(0);
    if (options.compensationAnnuelle != 1)
        return;
    marquer(2);
    // A row without both semesters of the level has nothing to compensate.
    if (!existe(c1) || !existe(c2))
        return;
    const Semestre& s1 = ligne.semestres[c1];
    const Semestre& s2 = ligne.semestres[c2];
    for (const Semestre* s : {&s1, &s2})
        if (!s->aUnResultat() || exemptionSansNote(*s) || absences.est(s->texte) || s->fondParallele == Fond::Rouge)
            return;
    const auto m1 = lireNote(s1.texte), m2 = lireNote(s2.texte);
    if (!m1 || !m2)
        return;
    const Decimal B = s1.base + s2.base;
    if (B.isZero())
        return;
    const Decimal moyenne = (*m1 * B / s1.base + *m2 * B / s2.base) / Decimal(2) * Decimal(20) / B;
    if (Decimal(2) * moyenne < Decimal(20))
        return;
    marquer(1);
}

bool calculerMoyenne(LigneDiplome& ligne, const Absences& absences)
{
    ligne.mention.clear();
    ligne.moyenne.clear();
    ligne.points.clear();
    ligne.bases.clear();

    bool bloquee = false, toutesExemptions = true, unResultat = false;
    Decimal B;
    for (Semestre& s : ligne.semestres) {
        if (s.inclus && s.fond == Fond::Rouge) {
            bloquee = true;
            break;
        }
        if (!s.aUnResultat())
            continue;
        if (s.fond != Fond::Orange && s.fond != Fond::Rouge)
            s.fond = Fond::Blanc;
        if (!s.inclus)
            continue;
        unResultat = true;
        if (s.fond != Fond::Orange) {
            s.fond = Fond::JauneClair;
            toutesExemptions = false;
        }
        if (!exemptionSansNote(s))
            B = B + s.base;
    }

    if (!bloquee && !B.isZero()) {
        ligne.bases = ecrire(B);
        Decimal S, T;
        int n = 0;
        for (const Semestre& s : ligne.semestres) {
            if (!s.inclus || !s.aUnResultat())
                continue;
            if (absences.est(s.texte)) {
                ligne.moyenne = s.texte;
                return true;
            }
            if (exemptionSansNote(s))
                continue;
            const auto note = lireNote(s.texte);
            // A counted semester without a readable mark leaves the average to be given.
            if (!note)
                return true;
            ++n;
            S = S + *note * B / s.base;
            T = T + *note;
        }
        ligne.moyenne = ecrire(S / Decimal(n ? n : 1) * Decimal(20) / B);
        ligne.points = ecrire(T);
    }
    // A blocked row gets no mention at all, not even the pass of a row of exemptions.
    if (!bloquee && toutesExemptions && unResultat)
        ligne.mention = Diese;
    return true;
}

void calculerMention(LigneDiplome& ligne, const Options& options, const Absences& absences,
                     const QList<Decimal>& planchers)
{
    const bool absence = absences.est(ligne.moyenne);
    if (absence)
        ligne.mention = Aj;
    ligne.fondMention = ligne.fondMoyenne = Fond::RougeClair;
    if (ligne.moyenne.isEmpty()) {
        if (ligne.mention == Diese) {
            ligne.mention = RP;
            ligne.fondMention = ligne.fondMoyenne = Fond::Orange;
        } else {
            ligne.mention.clear();
        }
    }
    if (absence || ligne.moyenne.isEmpty())
        return;
    const auto note = lireNote(ligne.moyenne);
    if (!note) {
        // An average that is no mark earns no mention.
        ligne.mention.clear();
        return;
    }
    ligne.mention = mentionDeNote(*note, Decimal(10), Decimal(20), false, planchers);
    if (options.regleSelection != 2)
        return;
    for (const Semestre& s : ligne.semestres) {
        if (!s.inclus || !s.aUnResultat() || s.texte.isEmpty())
            continue;
        const auto m = lireNote(s.texte);
        if (!m || Decimal(2) * *m < s.base || s.fondParallele == Fond::Rouge)
            ligne.mention = Aj;
    }
}

bool calculerLigne(LigneDiplome& ligne, int niveau, const Options& options, const Absences& absences,
                   const QList<Decimal>& planchers)
{
    if (!ligne.selection || ligne.etatSauve != 0)
        return false;
    compenserAnnee(ligne, niveau, options, absences);
    calculerMoyenne(ligne, absences);
    calculerMention(ligne, options, absences, planchers);
    return true;
}

DecisionTitre decisionTitre(const LigneDiplome& ligne)
{
    if (!ligne.attente && !ligne.mention.isEmpty() && ligne.mention != Aj)
        return DecisionTitre::Accorder;
    return ligne.titre ? DecisionTitre::DemanderAnnulation : DecisionTitre::Rien;
}

bool forcer(LigneDiplome& ligne, const Absences& absences)
{
    if (!ligne.selection || ligne.etatSauve != 0 || ligne.mention != Aj || absences.est(ligne.moyenne)
        || !lireNote(ligne.moyenne))
        return false;
    ligne.mention = Rj;
    return true;
}

bool vider(LigneDiplome& ligne)
{
    if (!ligne.selection || ligne.etatSauve != 0)
        return false;
    ligne.mention.clear();
    ligne.moyenne.clear();
    ligne.points.clear();
    ligne.bases.clear();
    for (Semestre& s : ligne.semestres)
        s.marqueur = 0;
    ligne.titre = false;
    return true;
}

} // namespace diplome
