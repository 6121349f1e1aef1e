/*
 * Turns edits made on the grid into runs of the jury's rules. A run first builds a Plan from the
 * header texts, then reads a row's cells, tags and colours into a Ligne, lets the rules change
 * that copy and puts the differences back into the matrices. Column numbers are shared by the
 * plan, the row values and the central matrix, so a plan must match the header the row stands
 * under. Averages are read from the matrices themselves and therefore come after the rows are
 * written. The exact value of a computed mark travels beside its text in both directions.
 */
#include "CalculsGrille.h"

#include "HackedMatrix.h"
#include "GrilleDeliberation.h"
#include "GrilleJuryBase.h"
#include "Superviseur.h"
#include "foundation/NotificationCenter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVarLengthArray>


using namespace jury;

namespace {

// Fills the targets in the order given, one line of text for each. QStringList::value returns an
// empty string past the end, so a text of two lines with four targets sets the last two from an
// empty string instead of reading out of range.
void lignes(const QString& texte, std::initializer_list<Decimal*> valeurs)
{
    const QStringList l = texte.split(QLatin1Char('\n'));
    int i = 0;
    for (Decimal* v : valeurs)
        *v = nombre(l.value(i++));
}
Decimal decimal(double v) { return Decimal::fromVariant(QVariant(v)).value_or(Decimal()); }
// An empty credit line gives no value rather than zero, which keeps "no credits stated" distinct
// from a stated 0.
std::optional<Decimal> credits(const QString& entete)
{
    const QString t = GrilleJuryBase::ligneDe(entete, 1);
    return t.isEmpty() ? std::nullopt : std::optional<Decimal>(nombre(t));
}

// The background colour is the stored form of the state, so the match is exact: a slightly
// different shade counts as Normal.
Etat etatDe(const QColor& fond)
{
    static const QColor orange = GrilleDeliberation::orange(), vert = GrilleDeliberation::vert(), marron = GrilleDeliberation::marron(),
                        jaune = GrilleDeliberation::jaune();
    if (fond == orange)
        return Etat::Exempte;
    if (fond == vert)
        return Etat::Vert;
    if (fond == marron)
        return Etat::NonInscrit;
    if (fond == jaune)
        return Etat::Jaune;
    return Etat::Normal;
}

// The state of a cell from its look. A matrix shows a handful of looks: each is worked out once.
class Etats {
public:
    explicit Etats(const ui::CellMatrixModel* modele) : modele_(modele) {}
    Etat de(int r, int c)
    {
        // The cache is keyed by the style number, which holds as long as a style keeps its
        // background while this object lives. Instances are therefore made for one row or one
        // column pass and then dropped.
        const int style = modele_->cell(r, c).style;
        for (const auto& e : connus_)
            if (e.first == style)
                return e.second;
        const Etat etat = etatDe(modele_->style(r, c).background);
        connus_.append({style, etat});
        return etat;
    }

private:
    const ui::CellMatrixModel* modele_;
    QVarLengthArray<std::pair<int, Etat>, 16> connus_;
};

// One cell as the rules read it: a computed mark with the exact value kept beside its text.
void lireCellule(const ui::CellMatrixModel* modele, int r, int c, Etats& etats, Cellule& x)
{
    const ui::CellData& d = modele->cell(r, c);
    x.texte = d.text;
    x.etat = etats.de(r, c);
    x.tag = d.tag;
    // Callers reuse the same Cellule for several cells, so a cell without a number must drop the
    // computed value left by the one read before.
    if (const ui::CellNumber* k = d.number ? modele->number(r, c) : nullptr)
        x.reprendre(k->exact, k->start);
    else
        x.oublierCalcul();
}

// A row's cells as the rules read them. A row shows a handful of looks: the state of each is
// worked out once.
void lireCellules(const ui::CellMatrixModel* modele, int r, int n, Cellule* cellules)
{
    Etats etats(modele);
    for (int c = 0; c < n; ++c)
        lireCellule(modele, r, c, etats, cellules[c]);
}

// The promotion's average of a column over the first rows, each cell read in turn.
QString moyenneDe(const Plan& plan, const HackedMatrix* m, int c, int lignes)
{
    const ui::CellMatrixModel* modele = m->matrixModel();
    Etats etats(modele);
    MoyenneDeColonne moyenne(plan);
    Cellule x;
    for (int r = 0; r < lignes; ++r) {
        lireCellule(modele, r, c, etats, x);
        moyenne.ajouter(x);
    }
    return moyenne.texte();
}

} // namespace

CalculsGrille::CalculsGrille(GrilleDeliberation& grille, QObject* parent) : QObject(parent), g_(grille)
{
    GrilleJuryBase::surEdition(g_.choixMatrix(), this, [this](int r, int c) {
        const ui::MatrixCell cellule = g_.choixMatrix()->cellAt(r, c);
        // An edit reported on a cell that is not editable starts no computation.
        if (cellule.isEditable())
            executerCalculPourLigne(r, c);
    });
    GrilleJuryBase::surEdition(g_.diplomeMatrix(), this, [this](int r, int c) {
        // Edited jury points run the whole semester chain. A typed semester mark is taken as it
        // stands, and just the mentions follow, provided the final calculation is off; when it is
        // on, the edit starts nothing here.
        if (c == Ligne::PointsJury)
            executerCalculPourSemestre(r);
        else if (c == Ligne::Note && !g_.yaCalculFinal)
            executerCalculPourSemestreSansCalcul(r);
    });
    GrilleJuryBase::surEdition(g_.bonificationMatrix(), this, [this](int r, int c) { executerCalculPourBonification(r, c); });
    QPushButton* calculer = g_.bouton("calculerButton");
    calculer->setProperty("branche", true);
    connect(calculer, &QPushButton::clicked, this, [this] { calculerTout(); });
    g_.executerCalculPourColonne = [this](const foundation::Notification& n) { executerCalculPourColonne(n); };
}

Constantes CalculsGrille::constantes() const
{
    // Without a Superviseur the two absence codes set below stand, and the site rule, the DAEU
    // flag and the quota keep the defaults of Constantes.
    Constantes k;
    k.maximum = decimal(g_.leMaximum);
    k.minimum = decimal(g_.leMinimum);
    k.elimination = decimal(g_.lElimination);
    k.palier = decimal(g_.lePalier);
    k.bonifiable = g_.estBonifiable;
    k.contraignant = g_.estContraignant;
    k.calculFinal = g_.yaCalculFinal;
    k.possibiliteUe = g_.yaPossibiliteUe;
    k.exceptionnel = g_.yaCalculExceptionnel;
    k.absence = QStringLiteral("ABI");
    k.absenceJustifiee = QStringLiteral("ABJ");
    if (Superviseur* s = Superviseur::superviseur()) {
        k.absence = s->abreviationAbsence();
        k.absenceJustifiee = s->abreviationAbsenceJustifiee();
        k.regleSite = g_.yaCalculSpecifique && s->univAbreviation() == QLatin1String("WXQ");
        const int cle = g_.myKey.toInt();
        // An unset myKey converts to 0, so the test on zero keeps it from matching a DAEU key that
        // is itself 0.
        k.daeu = cle != 0 && (cle == s->fspnKeyDaeuA() || cle == s->fspnKeyDaeuB());
        k.quotaDaeu = s->quotaDaeu();
    }
    return k;
}

// Walks the header from left to right and adds something to the plan for each group of columns it
// meets. Whatever is not recognised becomes a separator, so that a column's index in the plan
// stays its index in the grid; lireLigne and ecrireLigne depend on this.
Plan CalculsGrille::plan() const
{
    Plan p;
    p.constantes = constantes();
    p.planchers = g_.planchers();
    HackedMatrix* e = g_.colonneMatrix();
    const int n = e->numberOfColumns();
    // Past the last column the tag reads 0, which is no column kind, so the look-ahead of three
    // columns below can run over the edge.
    const auto tag = [e, n](int c) { return c < n ? e->cellAt(0, c).tag() : 0; };
    const auto texte = [e](int r, int c) { return e->cellAt(r, c).text(); };
    int regle = 0;
    for (int c = 0; c < n; ++c) {
        switch (tag(c)) {
        case GrilleDeliberation::ColonneUe:
            // A unit is four adjacent columns with the unit tag. One starting at column 5 takes 5
            // to 8: the counted flag is read at 5, the bonus flag at 6 and the four values at 7.
            // Adding 3 here and 1 in the loop resumes at 9. An incomplete group falls through to a
            // separator.
            if (tag(c + 1) == GrilleDeliberation::ColonneUe && tag(c + 2) == GrilleDeliberation::ColonneUe && tag(c + 3) == GrilleDeliberation::ColonneUe) {
                Unite u;
                u.code = texte(0, c);
                u.comptee = GrilleJuryBase::ligneDe(texte(1, c), 1).toInt() == 1;
                u.bonifiable = GrilleJuryBase::ligneDe(texte(1, c + 1), 1).toInt() == 1;
                lignes(texte(1, c + 2), {&u.coefficient, &u.seuil, &u.base, &u.elimination});
                u.credits = credits(texte(2, c));
                p.ajouterUnite(u);
                // Keeps the first unit column at or after laCarte; later units find the value no
                // longer negative. It must run before c moves on.
                if (p.bordCarte < 0 && c >= g_.laCarte)
                    p.bordCarte = c;
                c += 3;
                continue;
            }
            break;
        case GrilleDeliberation::ColonneEc:
            // An element belongs to the unit before it, so one met before any unit is treated as a
            // separator.
            if (!p.unites.isEmpty()) {
                Element el;
                el.code = GrilleJuryBase::ligneDe(texte(0, c), 0);
                const QString k = texte(1, c);
                // The text holds the counted flag, " * ", then the values: "1 * 10\n2\n20\n5"
                // gives counted, threshold 10, coefficient 2, base 20, elimination 5. Threshold
                // comes before coefficient here, the reverse of a unit. Without the separator
                // indexOf gives -1, left(-1) returns the whole text, and the four values are read
                // from an empty string.
                const int etoile = k.indexOf(QLatin1String(" * "));
                el.compte = k.left(etoile).trimmed().toInt() == 1;
                lignes(etoile < 0 ? QString() : k.mid(etoile + 3), {&el.seuil, &el.coefficient, &el.base, &el.elimination});
                el.credits = credits(texte(2, c));
                p.ajouterElement(el);
                continue;
            }
            break;
        case GrilleDeliberation::CompensationResultat:
            if (p.debutRegles < 0)
                p.debutRegles = c;
            // A rule whose units are not in the grid has columns but no units to weigh.
            if (!texte(1, c).isEmpty() && regle < g_.myCompensationArray().size() && c + 1 < n) {
                // regle advances only on rules that have a header text, so myCompensationArray
                // must list its rules in the order of those columns.
                Regle r;
                // The text of the second column wins when it has one; otherwise the first column's
                // is used for threshold and base.
                const QString k = texte(1, c + 1).isEmpty() ? texte(1, c) : texte(1, c + 1);
                r.seuil = nombre(GrilleJuryBase::ligneDe(k, 0));
                r.base = nombre(GrilleJuryBase::ligneDe(k, 1));
                r.finale = e->cellAt(1, c).tag() == 1;
                r.obligatoire = texte(2, c) == QLatin1String("1");
                for (const QVariant& v : g_.myCompensationArray()[regle++]) {
                    const QVariantList u = v.toList();
                    const Unite* unite = p.uniteDe(u.value(1).toInt());
                    // The list names a unit by a grid column. Entries whose column is in no unit
                    // of the plan, or is not of genre UeC, are left out of the rule.
                    if (unite && p.genre(u.value(1).toInt()) == Genre::UeC)
                        r.unites << UniteDeRegle{u.value(0).toString(), unite->colonneC(), unite->comptee};
                }
                p.ajouterRegle(r);
                // A rule spans two columns; the second is consumed here so that it does not become
                // a separator as well.
                ++c;
                continue;
            }
            break;
        default:
            break;
        }
        p.ajouterSeparateur();
    }
    return p;
}

Ligne CalculsGrille::lireLigne(const Plan& plan, int r) const
{
    Ligne l;
    lireLigne(plan, r, l);
    return l;
}

void CalculsGrille::lireLigne(const Plan& plan, int r, Ligne& l) const
{
    HackedMatrix* m = g_.choixMatrix();
    // The plan and the matrix may differ in width, so cells are read up to the narrower of the
    // two.
    const int n = qMin(plan.nombreDeColonnes(), m->numberOfColumns());
    if (l.cellules.size() != plan.nombreDeColonnes())
        l.cellules.resize(plan.nombreDeColonnes());
    Cellule* cellules = l.cellules.data(); // detached once, not on each cell
    lireCellules(m->matrixModel(), r, n, cellules);
    // Columns the matrix does not have are blanked, since a reused row would otherwise keep the
    // previous row's values there.
    for (qsizetype c = n; c < l.cellules.size(); ++c)
        cellules[c] = Cellule();
    lireCellules(g_.diplomeMatrix()->matrixModel(), r, int(l.semestre.size()), l.semestre.data());
    const ui::CellMatrixModel* bonus = g_.bonificationMatrix()->matrixModel();
    for (int i = 0; i < 2; ++i)
        l.bonifications[size_t(i)] = bonus->cell(r, i).text;
    l.bloquee = g_.blocageTagMatrix()->matrixModel()->cell(r, 0).tag == 1;
    const ui::CellMatrixModel* comptage = g_.comptageTagMatrix()->matrixModel();
    // A black background in the counting column marks a row with its own counting; other rows stop
    // below with empty lists.
    l.individuel = comptage->style(r, 0).background == QColor(Qt::black);
    // Cleared before the early return, so that a row without its own counting does not inherit
    // that of the row read before it.
    l.baseSemestre.reset();
    l.comptageUe.clear();
    l.comptageEc.clear();
    if (!l.individuel)
        return;
    // The row's tag selects its semester entry. The first match is taken, and without one
    // baseSemestre stays empty.
    const int tag = comptage->cell(r, 0).tag;
    for (const QVariantList& s : g_.myComptageSemArray())
        if (s.value(0).toInt() == tag) {
            l.baseSemestre = s.value(1).toString();
            break;
        }
    // Tags of the cells the row is registered in. A unit or element counting is kept only when its
    // key is among them.
    QSet<int> clefs;
    for (const auto& c : l.cellules)
        if (c.inscrite())
            clefs.insert(c.tag);
    const auto lire = [&clefs](const QList<QVariantList>& liste, QList<Comptage>& dans) {
        for (const QVariantList& k : liste)
            if (clefs.contains(k.value(0).toInt()))
                dans << Comptage{k.value(0).toInt(), k.value(1).toString(), k.value(2).toString(), k.value(3).toString(),
                                 k.value(4).toString()};
    };
    lire(g_.myComptageUeArray(), l.comptageUe);
    lire(g_.myComptageEcArray(), l.comptageEc);
}

void CalculsGrille::ecrireLigne(const Plan& plan, int r, const Ligne& l)
{
    HackedMatrix* m = g_.choixMatrix();
    const int n = qMin(plan.nombreDeColonnes(), m->numberOfColumns());
    // Most cells are unchanged: compared in place, without a copy of their text.
    ui::CellMatrixModel* modele = m->matrixModel();
    for (int c = 0; c < n; ++c) {
        const Cellule& x = l.cellules[c];
        GrilleJuryBase::ecrireSiChange(m, r, c, x.texte);
        // A computed mark keeps its exact value beside the text it shows.
        if (x.calculee()) {
            const ui::CellNumber* k = modele->number(r, c);
            // Two different exact values can show the same text, so an unchanged text does not
            // prove an unchanged mark: the exact value and the start are compared too.
            if (!k || k->exact != x.nombre() || k->start != x.depart())
                modele->setNumber(r, c, {x.nombre(), x.depart()});
        } else if (modele->cell(r, c).number) {
            // A number left here would make lireCellule take the cell as computed again on the
            // next read.
            modele->clearNumber(r, c);
        }
    }
    for (int i = 0; i < 3; ++i)
        GrilleJuryBase::ecrireSiChange(g_.diplomeMatrix(), r, i, l.semestre[i].texte);
    ui::MatrixCell bloc = g_.blocageTagMatrix()->cellAt(r, 0);
    const QColor fond = l.bloquee ? QColor(Qt::red) : QColor(Qt::white);
    // lireLigne reads the lock back from the tag, and the colour is what the user sees; both are
    // corrected if either differs, while the font, text colour, editability and wrapping are kept.
    if (bloc.tag() != int(l.bloquee) || bloc.background() != fond) {
        bloc.setAppearance(bloc.font(), fond, bloc.textColor(), bloc.isEditable(), bloc.wraps());
        bloc.setTag(int(l.bloquee));
    }
}

// A negative column skips the unit average and refreshes the semester average alone. The marks
// come from the matrices, so changed rows must be written first.
void CalculsGrille::ecrireMoyennes(const Plan& plan, int colonneC)
{
    const int lignes = g_.choixMatrix()->numberOfRows();
    if (colonneC >= 0)
        g_.colonneMatrix()->cellAt(2, colonneC).setText(moyenneDe(plan, g_.choixMatrix(), colonneC, lignes));
    g_.outil("promoTMoyenne")->setText(moyenneDe(plan, g_.diplomeMatrix(), Ligne::Note, lignes));
}

void CalculsGrille::executerCalculPourLigne(int r, int c)
{
    const Plan p = plan();
    Ligne l = lireLigne(p, r);
    // Columns outside a unit and the unit's UeA and UeB columns are recomputed without marking the
    // grid as changed.
    if (p.uniteDe(c) && p.genre(c) != Genre::UeA && p.genre(c) != Genre::UeB)
        g_.marquerChangement();
    calculerCellule(p, l, c);
    ecrireLigne(p, r, l);
    const Unite* u = p.uniteDe(c);
    ecrireMoyennes(p, u ? u->colonneC() : -1);
}

void CalculsGrille::calculerSemestreDe(int r, bool chaine)
{
    g_.marquerChangement();
    const Plan p = plan();
    Ligne l = lireLigne(p, r);
    if (chaine)
        calculerSemestre(p, l);
    else
        calculerMentions(p, l);
    ecrireLigne(p, r, l);
}

void CalculsGrille::executerCalculPourSemestre(int r) { calculerSemestreDe(r, true); }

void CalculsGrille::executerCalculPourSemestreSansCalcul(int r) { calculerSemestreDe(r, false); }

void CalculsGrille::executerCalculPourBonification(int r, int c)
{
    if (c == 0) {
        calculerSemestreDe(r, true);
        return;
    }
    const Plan p = plan();
    // The columns are chosen once, from the row as it was before the loop. Each pass then reads
    // the row again and so starts from what the previous pass wrote.
    for (int e : colonnesPourBonificationUe(p, lireLigne(p, r)))
        executerCalculPourLigne(r, e);
}

void CalculsGrille::calculerTout()
{
    const int c = g_.colonneMatrix()->selectedColumn();
    const Plan p = plan();
    // Runs on a unit's UeC column or an element's column; with no selection or another kind of
    // column it does nothing. The sign is tested first because genre expects a real column.
    if (c < 0 || (p.genre(c) != Genre::UeC && p.genre(c) != Genre::Ec))
        return;
    if (p.genre(c) == Genre::Ec)
        g_.marquerChangement();
    for (int r = 0; r < g_.choixMatrix()->numberOfRows(); ++r) {
        Ligne l = lireLigne(p, r);
        // A UeC column runs the semester chain on each row; an element column recomputes from that
        // cell.
        if (p.genre(c) == Genre::UeC)
            calculerSemestre(p, l);
        else
            calculerCellule(p, l, c);
        ecrireLigne(p, r, l);
    }
    // The test above leaves a UeC or element column, and plan() accepts an element only after a
    // unit, so a unit is expected here.
    ecrireMoyennes(p, p.uniteDe(c)->colonneC());
}

void CalculsGrille::executerCalculPourColonne(const foundation::Notification& n)
{
    const int c = g_.colonneMatrix()->selectedColumn();
    if (c < 0)
        return;
    HackedMatrix* tags = g_.comptageTagMatrix();
    for (const QVariant& v : n.userInfo.value(QStringLiteral("Array")).toList()) {
        const QVariantList paire = v.toList();
        int r = -1;
        // Each pair holds a row tag and a mark. The search stops at the first row with that tag,
        // and a pair whose tag is not in the grid is skipped.
        for (int i = 0; i < tags->numberOfRows() && r < 0; ++i)
            if (tags->cellAt(i, 0).tag() == paire.value(0).toInt())
                r = i;
        if (r < 0)
            continue;
        ui::MatrixCell cellule = g_.choixMatrix()->cellAt(r, c);
        // Yellow cells refuse a returned mark unless the grid is in its detail mode; cells that
        // are not editable refuse it in both.
        if (!cellule.isEditable() || (!g_.cestLeDetail && cellule.background() == GrilleDeliberation::jaune()))
            continue;
        // The text must be set before the computation, which reads the row again from the matrix.
        cellule.setText(paire.value(1).toString());
        executerCalculPourLigne(r, c);
    }
}

void CalculsGrille::reprendreNotesCalculees()
{
    const Plan p = plan();
    // Where unit marks may be typed, a stored one was typed or given by its elements: it is
    // theirs when it has the mention they give, or when the mention is the same either way. Its
    // jury points, loaded beside it, are taken as they give them too.
    const bool saisie = p.constantes.possibiliteUe;
    Ligne l, calcul;
    for (int r = 0; r < g_.choixMatrix()->numberOfRows(); ++r) {
        lireLigne(p, r, l);
        // The rules work on a copy, so the stored marks stay intact in l for comparison and only
        // accepted values are carried over.
        calcul = l;
        bool repris = false;
        for (const Unite& u : p.unites) {
            Cellule& note = l.cellules[u.colonneC()];
            // calculerModule comes last because it changes calcul: units without elements, without
            // a stored mark, or already computed where typing is not allowed are dropped before it
            // runs.
            if (u.elements.isEmpty() || note.texte.isEmpty() || (note.calculee() && !saisie) || !calculerModule(p, calcul, u.elements.first()))
                continue;
            const Cellule& c = calcul.cellules[u.colonneC()];
            // The comparison uses the computed mark as its text reads. If an exact 12.346 is shown
            // as 12.35, it agrees with a stored 12.35 this way, but would not by its exact value.
            if (!c.calculee() || !(nombre(c.texte) == note.nombre()))
                continue;
            const QString& stockee = l.cellules[u.colonneB()].texte;
            // The mark is left as typed only when the stored mention fits the stored value and not
            // the exact one. When both fit, or neither does, it is taken back as computed.
            if (saisie && !estLaMentionDe(p, l, u, c.nombre(), stockee) && estLaMentionDe(p, l, u, note.nombre(), stockee))
                continue;
            note.reprendre(c.nombre(), c.depart());
            repris = true;
        }
        if (repris)
            ecrireLigne(p, r, l);
    }
}

void CalculsGrille::calculerToutesLesLignes()
{
    const Plan p = plan();
    Ligne l; // one row's buffers serve every row
    for (int r = 0; r < g_.choixMatrix()->numberOfRows(); ++r) {
        lireLigne(p, r, l);
        calculerLigneEntiere(p, l);
        ecrireLigne(p, r, l);
    }
    // Passing -1 refreshes the semester average and leaves the unit averages of the header as they
    // are.
    ecrireMoyennes(p, -1);
}
