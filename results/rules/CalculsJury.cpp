/*
 * Computes the results of a jury grid on plain data: a Plan describes the columns, a Ligne holds
 * one student's cells, and the functions rewrite the cells of the line in place. A change to an
 * element or unit mark goes through calculerModule, which rebuilds the unit's mark, then through
 * calculerSemestre, which derives the semester's mark, mentions, rules and credits from the unit
 * marks. The steps communicate through the cells themselves, so their order is part of the result.
 * A cell also remembers the number behind its text, so that a computed mark can be used with more
 * precision than it shows.
 */
#include "CalculsJury.h"

#include <QVarLengthArray>

#include <algorithm>

namespace jury {

namespace {

// These texts are working state as well as display: later steps compare cells with them to decide
// on compensation, credits and the semester's mention.
const QString Aj = QStringLiteral("Aj");
const QString RC = QStringLiteral("RC");
const QString Admis = QStringLiteral("Admis");

// Asked of every mark several times per row: most are told apart by their length or first letter
// without comparing whole texts.
bool memeTexte(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.isEmpty() || (a.front() == b.front() && a == b));
}

bool estAbsence(const Plan& plan, const QString& texte)
{
    return memeTexte(texte, plan.constantes.absence) || memeTexte(texte, plan.constantes.absenceJustifiee);
}

// A mark the rules can count: neither empty nor an absence.
bool estNote(const Plan& plan, const QString& texte) { return !texte.isEmpty() && !estAbsence(plan, texte); }

// A computed number into a cell's text, as texteDe writes it. A text that already reads so is left
// as it is: a computation run again, or a result the grid stored, makes no new text.
void ecrire(QString& texte, const Decimal& valeur)
{
    Decimal::Buffer tampon;
    const QStringView ecrit = valeur.write(tampon, 2, QLatin1Char('.'));
    if (ecrit.isEmpty())
        texte = texteDe(valeur);
    else if (texte != ecrit)
        texte = ecrit.toString();
}

// Leaves a cell out of the semester's computation. An exempted cell is not in this group: it stays
// in and is treated case by case, usually as a unit without weight.
bool horsCalcul(const Cellule& c) { return c.etat == Etat::NonInscrit || c.etat == Etat::Vert; }

QString mention(const Plan& plan, const Decimal& note, const Decimal& seuil, const Decimal& base)
{
    return plan.echelle().mention(note, seuil, base, false).code;
}

// A unit's own mention of a mark, before any rule.
QString mentionDeLUnite(const Plan& plan, const Ligne& ligne, const Unite& u, const Decimal& note)
{
    // The comparison is strict, so a mark equal to the unit's pass mark gets a mention from the
    // scale. The base may be the student's own, the pass mark is the plan's.
    return note < u.seuil ? Aj : mention(plan, note, u.seuil, recupererComptagePourUe(plan, ligne, u).base);
}

// The weighted base of the counted units, on which the semester's floors are scaled.
Decimal baseDesUnites(const Plan& plan, const Ligne& ligne)
{
    // The sum is capped by the semester's base. Two units on 20 with coefficients 3 and 2 give
    // 100, so a semester on 20 answers 20; the smaller sum is used when few units count. Exempted
    // units without a mark add nothing.
    Decimal t;
    for (const auto& u : plan.unites) {
        const Cellule& c = ligne.cellules[u.colonneC()];
        if (!u.comptee || horsCalcul(c))
            continue;
        const Valeurs k = recupererComptagePourUe(plan, ligne, u);
        if (!(c.texte.isEmpty() && c.etat == Etat::Exempte))
            t = t + k.base * k.coefficient;
    }
    const Decimal base = recupererComptagePourSemestre(plan, ligne);
    return base < t ? base : t;
}

// The semester's mention of a mark that reached the pass mark; none without a weighted base.
QString mentionDuSemestre(const Plan& plan, const Ligne& ligne, const Decimal& note)
{
    const Decimal t = baseDesUnites(plan, ligne);
    return t.isZero() ? QString() : mention(plan, note, plan.constantes.minimum, t);
}

// Adds one unit to a rule's totals; false when the unit has no mark to count.
bool ajouterAlaRegle(const Plan& plan, const Ligne& ligne, const Unite& u, Decimal& n, Decimal& w)
{
    // The mark is added weighted but not divided: 12 on 20 at coefficient 3 adds 36 to n and 60 to
    // w. The caller compares n with a pass mark scaled to the same w.
    const Cellule& c = ligne.cellules[u.colonneC()];
    if (estAbsence(plan, c.texte) || (c.texte.isEmpty() && c.etat != Etat::Exempte))
        return false;
    const Valeurs k = recupererComptagePourUe(plan, ligne, u);
    const Decimal& q = k.coefficient;
    if (c.texte.isEmpty())
        return true; // exempted without mark: base 0, mark 0
    n = n + c.nombre() * q;
    w = w + k.base * q;
    return true;
}

// Both cells of a rule for one row; answers whether no unit lacked a mark.
bool evaluerRegle(const Plan& plan, Ligne& ligne, const Regle& regle)
{
    // The rule's two cells are neighbours, result then total, as ajouterRegle lays them out.
    Cellule& resultat = ligne.cellules[regle.colonne];
    Cellule& total = ligne.cellules[regle.colonne + 1];
    Decimal n, w;
    bool met = true, vue = false;
    for (const auto& ur : regle.unites) {
        const Unite* u = plan.uniteDe(ur.colonneC);
        const Cellule& c = ligne.cellules[ur.colonneC];
        if (!u || !c.inscrite() || !ur.comptee || c.etat == Etat::Vert)
            continue;
        vue = true;
        if (!ajouterAlaRegle(plan, ligne, *u, n, w)) {
            met = false;
            break;
        }
    }
    // A final rule also takes in the units between the a la carte border and the first rule
    // column. One of them without a mark spoils the rule just as a listed unit does.
    if (regle.finale && plan.bordCarte > 0)
        for (const auto& u : plan.unites)
            if (u.colonneC() >= plan.bordCarte && u.colonneC() < plan.premiereRegle()
                && !horsCalcul(ligne.cellules[u.colonneC()]) && !ajouterAlaRegle(plan, ligne, u, n, w)) {
                met = false;
                break;
            }
    const auto vides = [&resultat, &total] {
        resultat.texte.clear();
        total.texte.clear();
    };
    if (!met || !vue) {
        vides();
        return met;
    }
    const Decimal baseSemestre = recupererComptagePourSemestre(plan, ligne);
    const Decimal bonus = recupererBonification(plan, ligne, 0);
    const QString& jury = ligne.semestre[Ligne::PointsJury].texte;
    const bool aRapporter = (regle.finale && plan.constantes.bonifiable == 1) || !jury.isEmpty();
    // Nothing to compare against without a base, and nothing to bring to a base of 0.
    if (regle.base.isZero() || (aRapporter && baseSemestre.isZero())) {
        vides();
        return met;
    }
    // The pass mark is brought from the rule's base to the weight really counted: 50 on a base of
    // 100 becomes 40 when w is 80.
    const Decimal seuil = regle.seuil * w / regle.base;
    // These points are expressed on the semester's base and are scaled to w before being added:
    // 0.5 on 20 becomes 2.5 when w is 100. In mode 2 below, the bonus is already in weighted
    // points and is added as it is.
    if (regle.finale && plan.constantes.bonifiable == 1)
        n = n + bonus * w / baseSemestre;
    if (regle.finale && plan.constantes.bonifiable == 2)
        n = n + bonus;
    if (!jury.isEmpty())
        n = n + ligne.semestre[Ligne::PointsJury].nombre() * w / baseSemestre;
    ecrire(total.texte, n);
    // The total is read back from the cell just written, not taken from n, so the decision agrees
    // with the total on display.
    if (!(total.nombre() < seuil))
        resultat.texte = Admis;
    else
        resultat.texte.clear();
    return met;
}

// A rule met turns its counted units' "Aj" into "RC"; a final rule also the units chosen a la carte.
void compenser(const Plan& plan, Ligne& ligne, const Regle& regle, bool carte)
{
    // Changes nothing but an Aj, so mentions must have been written before. The carte flag lets
    // the caller restrict a final rule to its listed units.
    for (const auto& ur : regle.unites) {
        const Unite* u = plan.uniteDe(ur.colonneC);
        if (!u)
            continue;
        Cellule& b = ligne.cellules[u->colonneB()];
        if (b.texte == Aj && ur.comptee && b.etat != Etat::Vert)
            b.texte = RC;
    }
    if (carte && regle.finale && plan.bordCarte > 0)
        for (const auto& u : plan.unites) {
            Cellule& b = ligne.cellules[u.colonneB()];
            if (u.colonneB() >= plan.bordCarte && u.colonneB() < plan.premiereRegle() && !horsCalcul(b) && b.texte == Aj)
                b.texte = RC;
        }
}

} // namespace

// index_ points into unites for the four unit columns and into elements for an element column,
// which leads on to its unit. Separators and rule columns give null. The pointer refers to the
// plan's own list, so do not keep it while units are still being added.
const Unite* Plan::uniteDe(int colonne) const
{
    switch (genre(colonne)) {
    case Genre::UeA:
    case Genre::UeB:
    case Genre::UeC:
    case Genre::UeD:
        return &unites[index_[colonne]];
    case Genre::Ec:
        return &unites[elements[index_[colonne]].unite];
    default:
        return nullptr;
    }
}

const Element* Plan::elementDe(int colonne) const
{
    return genre(colonne) == Genre::Ec ? &elements[index_[colonne]] : nullptr;
}

int Plan::ajouterSeparateur()
{
    genres_.append(Genre::Separateur);
    index_.append(-1);
    return nombreDeColonnes() - 1;
}

// Gives the unit four consecutive columns, whatever colonneA the caller had set: after 3 existing
// columns they are 3 to 6, in the order UeA, UeB, UeC, UeD. The index is taken before the unit is
// appended, when the list's size is still its future position.
int Plan::ajouterUnite(Unite unite)
{
    unite.colonneA = nombreDeColonnes();
    unite.elements.clear();

    for (Genre g : {Genre::UeA, Genre::UeB, Genre::UeC, Genre::UeD}) {
        genres_.append(g);
        index_.append(int(unites.size()));
    }
    unites.append(unite);
    return unite.colonneA;
}

// The element joins the unit added last, so a unit must exist before the first element, and a
// unit's elements must be added before the next unit.
int Plan::ajouterElement(Element element)
{
    element.colonne = nombreDeColonnes();

    element.unite = int(unites.size()) - 1;
    unites.last().elements.append(element.colonne);
    genres_.append(Genre::Ec);
    index_.append(int(elements.size()));
    elements.append(element);
    return element.colonne;
}

// Both columns share one index, and evaluerRegle counts on the total standing right after the
// result.
int Plan::ajouterRegle(Regle regle)
{
    regle.colonne = nombreDeColonnes();
    for (Genre g : {Genre::RegleResultat, Genre::RegleTotal}) {
        genres_.append(g);
        index_.append(int(regles.size()));
    }
    regles.append(regle);
    return regle.colonne;
}

Ligne ligneVide(const Plan& plan)
{
    Ligne l;
    l.cellules.resize(plan.nombreDeColonnes());
    for (int c = 0; c < plan.nombreDeColonnes(); ++c)
        if (plan.genre(c) == Genre::Separateur)
            l.cellules[c].tag = -1;
    return l;
}

// Collects the digits as one integer and counts the decimals: "-1,25" becomes 125 with two
// decimals, then -1.25. Anything left over, such as a seventh decimal or a letter, goes to the
// general reader. A text that one refuses counts as 0, so callers must sort out empty texts and
// absences first.
Decimal nombre(const QString& texte)
{
    // Marks are read by the thousand on every computation: the plain forms ("12", "12.5",
    // "-1,25") without the general reader.
    qlonglong chiffres = 0;
    int i = 0, n = int(texte.size()), avant = 0, apres = 0;
    const bool negatif = n > 0 && texte[0] == QLatin1Char('-');
    i = negatif ? 1 : 0;
    // ASCII digits without the Unicode tables, the others through them.
    const auto chiffre = [&texte](int k) {
        const char16_t c = texte[k].unicode();
        return c >= u'0' && c <= u'9' ? int(c - u'0') : texte[k].isDigit() ? texte[k].digitValue() : -1;
    };
    for (int d; i < n && (d = chiffre(i)) >= 0 && avant < 15; ++i, ++avant)
        chiffres = chiffres * 10 + d;
    if (i < n && (texte[i] == QLatin1Char('.') || texte[i] == QLatin1Char(',')))
        for (int d; ++i < n && (d = chiffre(i)) >= 0 && apres < 6; ++apres)
            chiffres = chiffres * 10 + d;
    if (i == n && avant + apres > 0) {
        return Decimal::fromDigits(negatif ? -chiffres : chiffres, apres);
    }
    return Decimal::parse(texte).value_or(Decimal());
}

// The flags keep what the numbers alone would not say: that the base was left empty, or that the
// coefficient was the text NaN. calculerCredits and calculerModule decide on them.
Comptage::Comptage(int clef, const QString& base, const QString& coefficient, const QString& code, const QString& seuil)
    : clef(clef), code(code), base(nombre(base)), coefficient(nombre(coefficient)), seuil(nombreEnTete(seuil)),
      sansBase(base.isEmpty()), coefficientNaN(coefficient == QLatin1String("NaN"))
{
}

// The text can be changed directly from outside the cell, so the remembered number is valid only
// while the text is still the one it was kept for. A kept length of -1 matches no text and forces
// a new reading.
bool Cellule::texteLu() const
{
    const int n = int(texte.size());
    if (n != longueurLue_)
        return false;
    const QChar* t = texte.constData();
    int i = 0;
    while (i < n && t[i].unicode() == lu_[size_t(i)])
        ++i;
    return i == n;
}

void Cellule::garderTexte() const
{
    const int n = int(texte.size());
    longueurLue_ = n <= int(lu_.size()) ? n : -1;
    if (longueurLue_ > 0)
        std::copy_n(reinterpret_cast<const char16_t*>(texte.constData()), n, lu_.data());
}

// After poser this gives the exact number, not the two decimals shown, until the text changes;
// then the text is read again and the exact value is dropped. The reference is to the cell's own
// storage and follows later readings.
const Decimal& Cellule::nombre() const
{
    if (texteLu())
        return valeur_;
    valeur_ = jury::nombre(texte);
    exacte_ = false;
    garderTexte();
    return valeur_;
}

// The text must be written first, because reprendre records the current text as the one the exact
// value belongs to.
void Cellule::poser(const Decimal& exacte, const Decimal& depart)
{
    ecrire(texte, exacte);
    reprendre(exacte, depart);
}

void Cellule::reprendre(const Decimal& exacte, const Decimal& depart)
{
    valeur_ = exacte;
    depart_ = depart;
    garderTexte();
    // A text too long to be kept is read as shown.
    exacte_ = longueurLue_ >= 0;
}

// A header can have several lines, and its number is on the first: "10\n20" gives 10.
Decimal nombreEnTete(const QString& texte) { return nombre(texte.section(QLatin1Char('\n'), 0, 0)); }

QString texteDe(const Decimal& valeur) { return valeur.toString(2, QLatin1Char('.')); }

// A student with individual settings may have a semester base of their own; otherwise the plan's
// maximum serves.
Decimal recupererComptagePourSemestre(const Plan& plan, const Ligne& ligne)
{
    if (ligne.individuel && ligne.baseSemestre)
        return nombre(*ligne.baseSemestre);
    return plan.constantes.maximum;
}

namespace {
Valeurs valeursDe(const Comptage& k) { return {k.base, k.coefficient, k.seuil, k.sansBase, k.coefficientNaN}; }
} // namespace

// Individual values apply when both the tag of the student's cell and the unit's code match;
// failing that, the plan's values are used. The plan's answer carries a pass mark of 0 because the
// computations here read it from the unit itself.
Valeurs recupererComptagePourUe(const Plan&, const Ligne& ligne, const Unite& unite)
{
    static const Decimal zero;
    if (ligne.individuel) {
        const int tag = ligne.cellules[unite.colonneC()].tag;
        for (const auto& k : ligne.comptageUe)
            if (k.clef == tag && k.code == unite.code)
                return valeursDe(k);
    }
    return {unite.base, unite.coefficient, zero};
}

Valeurs recupererComptagePourEc(const Plan&, const Ligne& ligne, const Element& element)
{
    if (ligne.individuel) {
        const int tag = ligne.cellules[element.colonne].tag;
        for (const auto& k : ligne.comptageEc)
            if (k.clef == tag && k.code == element.code)
                return valeursDe(k);
    }
    return {element.base, element.coefficient, element.seuil};
}

// Column 0 asks for the semester's bonus, which the plan can switch off; another column asks for
// the unit bonus, which that switch does not affect.
Decimal recupererBonification(const Plan& plan, const Ligne& ligne, int colonne)
{
    if (colonne == 0 && plan.constantes.bonifiable == 0)
        return {};
    return nombre(ligne.bonifications[colonne == 0 ? 0 : 1]);
}

// The limit itself eliminates: with a limit of 7, a mark of 7 is caught and 7.01 is not.
bool estEliminatoire(const Plan& plan, const QString& texte, const Decimal& elimination)
{
    return estNote(plan, texte) && !(elimination < nombre(texte));
}

// Uses the number behind the cell: a computed 7.004 shown as 7.00 escapes a limit of 7 here,
// whereas the overload taking a text would catch it.
bool estEliminatoire(const Plan& plan, const Cellule& cellule, const Decimal& elimination)
{
    return estNote(plan, cellule.texte) && !(elimination < cellule.nombre());
}

// Any element column recomputes the whole unit. False means that the column or the unit's state
// calls for no computation and the mark is untouched; true is also returned when the mark was
// emptied or kept as typed.
bool calculerModule(const Plan& plan, Ligne& ligne, int colonne)
{
    const Unite* u = plan.uniteDe(colonne);
    if (!u)
        return false;
    const Genre g = plan.genre(colonne);
    // Jury points of a unit without elements: its mark is typed or stored, never computed here.
    if (g == Genre::UeA || g == Genre::UeB || (g == Genre::UeD && u->elements.isEmpty()))
        return false;
    const bool direct = g != Genre::Ec;
    const Etat etatA = ligne.cellules[u->colonneA].etat;
    if (etatA == Etat::Exempte || etatA == Etat::NonInscrit || etatA == Etat::Jaune)
        return false;
    const bool vert = etatA == Etat::Vert;
    Cellule& note = ligne.cellules[u->colonneC()];
    const Decimal base = recupererComptagePourUe(plan, ligne, *u).base;
    Decimal m;
    if (plan.constantes.possibiliteUe && direct) {
        // A typed unit mark: an absence or no mark stays as typed. A mark computed before is taken
        // as it was before its bonus and jury points, which are added again below.
        if (!estNote(plan, note.texte))
            return true;
        m = note.calculee() ? note.depart() : note.nombre();
    } else {
        Decimal s, w;
        for (int e : u->elements) {
            // Elements are taken in column order, and the first absence or missing mark ends the
            // walk: an absence is copied to the unit, a missing mark empties it. In a unit that is
            // itself Vert, the Vert elements count too.
            const Cellule& c = ligne.cellules[e];
            const Element& el = *plan.elementDe(e);
            if (!c.inscrite() || !el.compte || (c.etat == Etat::Vert && !vert))
                continue;
            const Valeurs k = recupererComptagePourEc(plan, ligne, el);
            if (estAbsence(plan, c.texte)) {
                note.texte = c.texte;
                return true;
            }
            if (c.texte.isEmpty()) {
                // An exempted element, or one whose coefficient is NaN, may lack a mark; it is
                // then left out of both the sum and the weight.
                if (c.etat != Etat::Exempte && !k.coefficientNaN) {
                    note.texte.clear();
                    return true;
                }
                continue;
            }
            s = s + c.nombre() * k.coefficient;
            w = w + k.base * k.coefficient;
        }
        // Without any weight there is no mark, rather than a 0 that would fail the student.
        if (w.isZero()) {
            note.texte.clear();
            return true;
        }
        // With 12 on 20 at coefficient 2 and 15 on 20 at coefficient 1, s is 39 and w is 60, so a
        // unit on 20 gets 13.
        m = s * base / w;
    }
    // Kept apart from the final mark so that a later run can start from it instead of adding the
    // bonus and jury points a second time.
    const Decimal depart = m;
    if (u->bonifiable)
        m = m + recupererBonification(plan, ligne, 1);
    const Cellule& jury = ligne.cellules[u->colonneD()];
    if (!jury.texte.isEmpty())
        m = m + jury.nombre();
    note.poser(m, depart);
    return true;
}

void calculerDiplome(const Plan& plan, Ligne& ligne)
{
    const Constantes& k = plan.constantes;
    if (!k.calculFinal || ligne.semestre[Ligne::Credits].etat == Etat::Exempte)
        return;
    QVarLengthArray<const Unite*, 16> unites;
    for (const auto& u : plan.unites)
        if (u.comptee && !horsCalcul(ligne.cellules[u.colonneC()]))
            unites.append(&u);
    Cellule& note = ligne.semestre[Ligne::Note];
    // This separate pass makes an absence prevail over a missing mark wherever the two units
    // stand. In one loop, an earlier empty unit would clear the mark before the absence was seen.
    for (const Unite* u : unites)
        if (estAbsence(plan, ligne.cellules[u->colonneC()].texte)) {
            note.texte = ligne.cellules[u->colonneC()].texte;
            return;
        }
    // No mark unless one is computed below; the text is kept when the mark is the one it shows.
    if (unites.isEmpty()) {
        note.texte.clear();
        return;
    }
    const Decimal base = recupererComptagePourSemestre(plan, ligne);
    Decimal s, w, s1, w1, s2, w2;
    for (const Unite* u : unites) {
        const Cellule& c = ligne.cellules[u->colonneC()];
        const Valeurs cu = recupererComptagePourUe(plan, ligne, *u);
        Decimal q = cu.coefficient, x;
        if (c.texte.isEmpty()) {
            if (c.etat != Etat::Exempte) {
                note.texte.clear();
                return;
            }
            q = Decimal();
        } else {
            x = c.nombre();
        }
        // With regleSite, units before the a la carte border and those from it on are summed
        // apart, because the weight of the second group may be reduced below.
        if (k.regleSite) {
            if (u->colonneC() < plan.bordCarte) {
                s1 = s1 + x * q;
                w1 = w1 + q;
            } else {
                s2 = s2 + x * q;
                w2 = w2 + q;
            }
        } else {
            s = s + x * q;
            w = w + cu.base * q;
        }
    }
    Decimal m;
    if (k.regleSite) {
        // The a la carte units become one average whose weight only fills what is left up to 30.
        // With w1 at 24 and s1 at 264, an a la carte average of 15 and w2 at 12, w2 drops to 6 and
        // the mark is (90 + 264) / 30 = 11.8.
        if (Decimal() < w2)
            s2 = s2 / w2;
        const Decimal trente(30);
        if (trente < w1 + w2)
            w2 = w1 < trente ? trente - w1 : Decimal(); // never a negative weight
        if ((w1 + w2).isZero()) {
            note.texte.clear();
            return;
        }
        m = (s2 * w2 + s1) / (w1 + w2);
    } else {
        if (w.isZero()) {
            note.texte.clear(); // no weight, no mark
            return;
        }
        // In mode 2 the bonus joins the weighted sum and is divided with it: 3 points with w at
        // 120 and a base of 20 raise the mark by 0.5. Mode 1 adds its bonus to the finished mark.
        if (k.bonifiable == 2)
            s = s + recupererBonification(plan, ligne, 0);
        m = s * base / w;
    }
    if (k.bonifiable == 1)
        m = m + recupererBonification(plan, ligne, 0);
    const Cellule& jury = ligne.semestre[Ligne::PointsJury];
    if (!jury.texte.isEmpty())
        m = m + jury.nombre();
    ecrire(note.texte, m);
}

// A stored RC also agrees with a mark whose own mention is Aj, since compensation turns one into
// the other.
bool estLaMentionDe(const Plan& plan, const Ligne& ligne, const Unite& unite, const Decimal& note, const QString& stockee)
{
    const QString m = mentionDeLUnite(plan, ligne, unite, note);
    return stockee == m || (stockee == RC && m == Aj);
}

// Works from the weakest decision to the strongest: mentions from the marks alone, then rules and
// compensation, then units still failed, then eliminating marks. A later stage overwrites the
// earlier ones, so moving one changes results.
void calculerMentions(const Plan& plan, Ligne& ligne)
{
    if (ligne.semestre[Ligne::Credits].etat == Etat::Exempte)
        return;
    const Cellule& note = ligne.semestre[Ligne::Note];
    const QString& t = note.texte;
    QString& semestre = ligne.semestre[Ligne::Mention].texte;
    const bool aUneNote = estNote(plan, t);
    if (estAbsence(plan, t))
        semestre = Aj;
    else if (t.isEmpty())
        semestre.clear();
    else
        semestre = note.nombre() < plan.constantes.minimum ? Aj : mentionDuSemestre(plan, ligne, note.nombre());

    for (const auto& u : plan.unites) {
        Cellule& b = ligne.cellules[u.colonneB()];
        if (b.etat == Etat::NonInscrit)
            continue;
        const Cellule& c = ligne.cellules[u.colonneC()];
        if (estAbsence(plan, c.texte))
            b.texte = Aj;
        else if (c.texte.isEmpty())
            b.texte.clear();
        else
            b.texte = mentionDeLUnite(plan, ligne, u, c.nombre());
    }

    bool passe = false;
    for (const auto& r : plan.regles)
        passe = evaluerRegle(plan, ligne, r);
    // An empty result cell means that an obligatory rule was not met, which fails the semester
    // whatever its mark.
    for (const auto& r : plan.regles)
        if (r.obligatoire && ligne.cellules[r.colonne].texte.isEmpty()) {
            passe = false;
            semestre = Aj;
        }
    // Obligatory rules act as successive levels in the plan's order. Once one has failed, a later
    // one that is Admis no longer compensates its own units.
    bool niveau = true;
    for (const auto& r : plan.regles) {
        const bool admise = ligne.cellules[r.colonne].texte == Admis;
        if (passe || (admise && !r.obligatoire)) {
            compenser(plan, ligne, r, true);
        } else if (r.obligatoire) {
            if (admise && niveau)
                compenser(plan, ligne, r, false);
            else if (!admise)
                niveau = false;
        }
    }

    // Must follow compensation, so that units turned to RC no longer fail the semester. Without a
    // numeric mark the semester keeps the mention it already has.
    if (aUneNote)
        for (const auto& u : plan.unites) {
            const Cellule& b = ligne.cellules[u.colonneB()];
            if (!horsCalcul(b) && b.texte == Aj && u.comptee) {
                semestre = Aj;
                break;
            }
        }

    // Reset on each run, since a corrected mark may lift the block. Elimination comes after
    // compensation so that it can turn an RC back into Aj.
    ligne.bloquee = false;
    if (estEliminatoire(plan, note, plan.constantes.elimination)) {
        ligne.bloquee = true;
        semestre = Aj;
    }
    for (const auto& u : plan.unites) {
        Cellule& b = ligne.cellules[u.colonneB()];
        if (!horsCalcul(b) && b.texte != Aj && estEliminatoire(plan, ligne.cellules[u.colonneC()], u.elimination)) {
            ligne.bloquee = true;
            b.texte = Aj;
            if (u.comptee)
                semestre = Aj;
        }
        for (int e : u.elements) {
            const Element& el = *plan.elementDe(e);
            const Cellule& c = ligne.cellules[e];
            if (!horsCalcul(c) && el.compte && estEliminatoire(plan, c, el.elimination)) {
                ligne.bloquee = true;
                b.texte = Aj;
                if (u.comptee)
                    semestre = Aj;
            }
        }
    }
}

// Needs the mentions to be final: a unit that passed or is exempted earns its own credits at once,
// and its elements are looked at only when the unit declares none or did not pass. Vert cells show
// their credits without adding them to the semester's total.
void calculerCredits(const Plan& plan, Ligne& ligne)
{
    Cellule& semestre = ligne.semestre[Ligne::Credits];
    if (semestre.etat == Etat::Exempte)
        return;
    Decimal total;
    for (const auto& u : plan.unites) {
        Cellule& a = ligne.cellules[u.colonneA];
        const QString& mentionUe = ligne.cellules[u.colonneB()].texte;
        std::optional<Decimal> acquis; // the unit's credits as its cell will show them
        bool parElement = true;
        if (u.comptee && ((a.etat != Etat::NonInscrit && !mentionUe.isEmpty() && mentionUe != Aj) || a.etat == Etat::Exempte)) {
            const Decimal credits = u.credits.value_or(Decimal());
            if (u.credits)
                parElement = false;
            if (a.etat != Etat::Vert)
                total = total + credits;
            acquis = credits.rounded(2);
        }
        if (parElement)
            for (int e : u.elements) {
                const Element& el = *plan.elementDe(e);
                const Cellule& c = ligne.cellules[e];
                if (!el.compte || !((c.etat != Etat::NonInscrit && estNote(plan, c.texte)) || c.etat == Etat::Exempte))
                    continue;
                // Codes 6 and 0 earn nothing, so an element without a base keeps 6 and is passed
                // over. An exempted element without a mark is given 1 after the scale was asked,
                // because its empty text would have been judged as a number.
                int code = 6;
                const Valeurs k = recupererComptagePourEc(plan, ligne, el);
                if (!k.sansBase)
                    code = plan.echelle().mention(c.nombre(), k.seuil, k.base, false).codeStocke;
                if (c.texte.isEmpty() && c.etat == Etat::Exempte)
                    code = 1;
                if (code == 6 || code == 0 || !el.credits)
                    continue;
                if (c.etat != Etat::Vert)
                    total = total + *el.credits;
                acquis = (acquis ? *acquis + *el.credits : *el.credits).rounded(2);
            }
        if (acquis)
            ecrire(a.texte, *acquis);
        else
            a.texte.clear();
    }
    // A total of 0 leaves the semester's cell empty, while a unit whose acquired credits come to 0
    // shows that number.
    if (Decimal() < total)
        ecrire(semestre.texte, total);
    else
        semestre.texte.clear();
}

// Mode 1 lets credits decide the mention: with a palier of 30, 27 credits give Aj. Mode 2 goes the
// other way and writes 30 for a pass and 0 otherwise, replacing the sum from calculerCredits.
void calculerContrainte(const Plan& plan, Ligne& ligne)
{
    QString& credits = ligne.semestre[Ligne::Credits].texte;
    QString& mentionSemestre = ligne.semestre[Ligne::Mention].texte;
    if (plan.constantes.contraignant == 1 && ligne.semestre[Ligne::Credits].nombre() < plan.constantes.palier)
        mentionSemestre = Aj;
    else if (plan.constantes.contraignant == 2)
        ecrire(credits, mentionSemestre.isEmpty() || mentionSemestre == Aj ? Decimal() : plan.constantes.palier);
}

// Counts the registered elements that count and are not Vert, with or without a mark. Below the
// quota the semester and its units become Aj, except exempted units and those outside the
// computation.
void calculerContrainteDaeu(const Plan& plan, Ligne& ligne)
{
    if (!plan.constantes.daeu)
        return;
    int n = 0;
    for (const auto& el : plan.elements) {
        const Cellule& c = ligne.cellules[el.colonne];
        n += c.inscrite() && el.compte && c.etat != Etat::Vert;
    }
    if (n >= plan.constantes.quotaDaeu)
        return;
    ligne.semestre[Ligne::Mention].texte = Aj;
    for (const auto& u : plan.unites) {
        Cellule& b = ligne.cellules[u.colonneB()];
        if (!horsCalcul(b) && b.etat != Etat::Exempte)
            b.texte = Aj;
    }
}

// The semester's mark alone decides here. A pass replaces Aj set by the earlier steps, those of
// eliminating marks included, but bloquee stays as calculerMentions left it.
void calculerExceptionnel(const Plan& plan, Ligne& ligne)
{
    if (!plan.constantes.exceptionnel || plan.constantes.contraignant != 0)
        return;
    const Cellule& note = ligne.semestre[Ligne::Note];
    if (!estNote(plan, note.texte))
        return;
    QString& semestre = ligne.semestre[Ligne::Mention].texte;
    if (note.nombre() < plan.constantes.minimum) {
        semestre = Aj;
        return;
    }
    semestre = mentionDuSemestre(plan, ligne, note.nombre());
    for (const auto& u : plan.unites) {
        Cellule& b = ligne.cellules[u.colonneB()];
        if (!horsCalcul(b) && b.etat != Etat::Exempte && b.texte == Aj)
            b.texte = RC;
    }
}

// Mentions need the semester's mark, credits need the mentions, and the constraints need both.
// calculerExceptionnel comes last because it overrides the mentions of the others.
void calculerSemestre(const Plan& plan, Ligne& ligne)
{
    calculerDiplome(plan, ligne);
    calculerMentions(plan, ligne);
    calculerCredits(plan, ligne);
    calculerContrainte(plan, ligne);
    calculerContrainteDaeu(plan, ligne);
    calculerExceptionnel(plan, ligne);
}

// The semester is recomputed even when calculerModule answers false, for instance after a change
// to a mention or to a typed mark.
void calculerCellule(const Plan& plan, Ligne& ligne, int colonne)
{
    calculerModule(plan, ligne, colonne);
    calculerSemestre(plan, ligne);
}

// Lists the element columns whose units can still take a bonus; a unit appears once per registered
// element.
QList<int> colonnesPourBonificationUe(const Plan& plan, const Ligne& ligne)
{
    QList<int> colonnes;
    for (const auto& u : plan.unites) {
        const Cellule& a = ligne.cellules[u.colonneA];
        if (!a.inscrite() || a.etat == Etat::Exempte || a.etat == Etat::Vert)
            continue;
        for (int e : u.elements)
            if (ligne.cellules[e].inscrite())
                colonnes.append(e);
    }
    return colonnes;
}

// One element is enough to rebuild its whole unit. Going through an element column also computes
// the mark from the elements where typed unit marks are allowed; units without elements keep
// theirs.
void calculerLigneEntiere(const Plan& plan, Ligne& ligne)
{
    for (const auto& u : plan.unites)
        if (!u.elements.isEmpty())
            calculerModule(plan, ligne, u.elements.first());
    calculerSemestre(plan, ligne);
}

// For a unit's mark column the marks are taken as they stand and only the semester follows; for an
// element column the unit is rebuilt first. Other columns change nothing.
void calculerColonne(const Plan& plan, QList<Ligne>& lignes, int colonne)
{
    const Genre g = plan.genre(colonne);
    if (g != Genre::UeC && g != Genre::Ec)
        return;
    for (auto& l : lignes)
        if (g == Genre::UeC)
            calculerSemestre(plan, l);
        else
            calculerCellule(plan, l, colonne);
}

QString moyenneDeColonne(const Plan& plan, const QList<const Cellule*>& cellules)
{
    MoyenneDeColonne moyenne(plan);
    for (const Cellule* c : cellules)
        moyenne.ajouter(*c);
    return moyenne.texte();
}

// Empty cells and absences are left out of the count as well as the sum, so they do not lower the
// average.
void MoyenneDeColonne::ajouter(const Cellule& c)
{
    if (c.etat != Etat::NonInscrit && estNote(plan_, c.texte)) {
        somme_ = somme_ + c.nombre();
        ++n_;
    }
}

// A column without any mark gives the text of 0 instead of dividing by zero.
QString MoyenneDeColonne::texte() const { return texteDe(n_ ? somme_ / Decimal(n_) : Decimal()); }

} // namespace jury
