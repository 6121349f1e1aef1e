/*
 * Recomputes one line of the element detail from plain texts and returns the new texts, leaving
 * the line it was given unchanged. calculerLigneDetailEc sets aside exempted and locked lines,
 * then marcherGroupes reduces the examinations under a group to one text and one value. Those
 * values go to the formula as one string, and texteDeResultat turns its answer into the session
 * cell's text. Absences pass through the formula as -1 and -2 and become abbreviations again on
 * the way out. In session 2 the result is finally weighed against session 1.
 */
#include "CalculDetailEc.h"

#include "UtilFormules.h"
#include "services/Formule.h"

namespace {

QString six(double d) { return QString::asprintf("%f", d); }
// A group's mark is shown as the grid shows the marks it computes.
QString deux(double d) { return QString::asprintf("%.2f", d); }

bool estNombre(const QString& t, const QString& abs, const QString& abj)
{
    // The session 2 comparison dereferences lireNombre on the strength of this test, so has_value
    // must stay part of it.
    return !t.isEmpty() && t != abs && t != abj && t != QLatin1String("Erreur") && services::lireNombre(t).has_value();
}

} // namespace

// A group stays open until the next group or the end of the line, and is closed only if an
// examination followed it; otherwise it keeps its text and adds nothing to valeurs. With marks 12
// at coefficient 1 and 15 at coefficient 2, S is 42 and C is 3: the cell shows 14.00 and valeurs
// receives 14.000000.
GroupesDetailEc marcherGroupes(const QList<ColonneDetailEc>& colonnes, const QString& formule, const QString& abs, const QString& abj,
                               UtilFormules& formules)
{
    GroupesDetailEc out;
    for (const auto& c : colonnes)
        out.textes << c.texte;

    int groupe = -1, n = 0;
    double S = 0, C = 0;
    bool V = false, AB = false, JU = false;
    QString code, A, J;
    const auto fermer = [&] {
        const bool dansFormule = formules.element(code, formule);
        bool avecValeur = C > 0;
        // An absence outranks a justified one, and both outrank the marks beside them. Setting C
        // to 1 makes S / C exactly -1 or -2, the values texteDeResultat looks for.
        if (AB) {
            out.textes[groupe] = abs;
            if (dansFormule) {
                S = -1, C = 1, avecValeur = true;
            }
        } else if (JU) {
            out.textes[groupe] = abj;
            if (dansFormule) {
                S = -2, C = 1, avecValeur = true;
            }
        } else if (V && avecValeur) {
            out.textes[groupe] = deux(S / C);
        } else if (dansFormule) {
            // Neither mark nor absence: the element's formula cannot be used for this line.
            out.incompletes << code;
        }
        // A group where nothing counts gives no value rather than 0/0.
        out.valeurs += QStringLiteral("_%1$%2$").arg(code, avecValeur ? six(S / C) : QString());
    };

    for (int i = 0; i < colonnes.size(); ++i) {
        const ColonneDetailEc& col = colonnes[i];
        if (col.genre == ColonneDetailEc::Genre::Groupe) {
            if (n > 0)
                fermer();
            groupe = i;
            code = col.code, A = col.absence, J = col.justification;
            n = 0, S = 0, C = 0;
            V = AB = JU = false;
            if (col.exemptee && !col.texte.isEmpty()) {
                if (const auto x = services::lireNombre(col.texte)) {
                    V = true, S = *x, C = 1;
                }
            }
            continue;
        }
        if (groupe < 0)
            continue; // an examination before any group belongs to none
        QString t = col.texte;
        if (!t.isEmpty())
            V = true;
        // A replacement text from the group, such as 0, is counted below like a typed mark. It may
        // also be the justified abbreviation, hence this test before the one for abj.
        if (t == abs) {
            if (A == abs)
                AB = true;
            else
                t = A;
        }
        if (t == abj) {
            if (J == abj)
                JU = true;
            else
                t = J;
        }
        if (!t.isEmpty() && t != abs && t != abj) {
            if (const auto x = services::lireNombre(t)) {
                C += col.coefficient;
                S += *x * col.coefficient;
            }
        }
        ++n;
    }
    if (groupe >= 0 && n > 0)
        fermer();
    return out;
}

QString texteDeResultat(std::optional<double> d, const QString& actuel, const QString& abs, const QString& abj)
{
    if (!d)
        return actuel;
    if (*d == -1)
        return abs;
    if (*d == -2)
        return abj;
    if (*d >= 0)
        return six(*d);
    return actuel;
}

ResultatDetailEc calculerLigneDetailEc(const LigneDetailEc& ligne, const ParametresDetailEc& p, UtilFormules& formules)
{
    ResultatDetailEc r;
    r.textes.reserve(ligne.colonnes.size());
    for (const auto& c : ligne.colonnes)
        r.textes << c.texte;
    r.session = p.session == 2 ? ligne.session2 : ligne.session1;
    if (ligne.session1Exemptee || ligne.verrouillee)
        return r;
    r.calculee = true;

    const GroupesDetailEc g = marcherGroupes(ligne.colonnes, p.formule, p.abreviationAbsence, p.abreviationJustifiee, formules);
    r.textes = g.textes;
    r.valeurs = g.valeurs;
    r.incompletes = g.incompletes;
    // A group without mark or absence empties the session cell rather than leaving an earlier
    // result in it.
    if (!g.incompletes.isEmpty())
        r.session.clear();
    else
        r.session = texteDeResultat(formules.evaluerFormule(p.formule, g.valeurs), r.session, p.abreviationAbsence, p.abreviationJustifiee);

    if (p.session != 2)
        return r;
    const QString& s1 = ligne.session1;
    const QString& abs = p.abreviationAbsence;
    const QString& abj = p.abreviationJustifiee;
    switch (p.comportementSession2) {
    case 2:
        if (r.session == abs && !s1.isEmpty())
            r.session = s1;
        break;
    case 0:
        // With 12 in session 1, a computed 9.000000 gives way to 12; so does an absence or an
        // emptied cell, since neither is a number.
        if (estNombre(s1, abs, abj)) {
            if (!estNombre(r.session, abs, abj) || *services::lireNombre(r.session) < *services::lireNombre(s1))
                r.session = s1;
        }
        break;
    default: break;
    }
    return r;
}
