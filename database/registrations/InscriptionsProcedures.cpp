// The procedures of a student's pedagogical registrations: registering and unregistering units and
// elements, exemptions, the student's own scales and coefficients, removals, the return to
// session 2, à-la-carte replacements, examination elements, units taken elsewhere and elements
// carried over from an earlier year.
#include "database/core/VersionsSemestres.h"
#include "database/core/ChainesProcedures.h"
#include "database/core/NomEtudiant.h"
#include "database/core/Schema.h"
#include "database/registrations/JuryTenu.h"

#include "foundation/Value.h"

#include <QDateTime>
#include <QPair>
#include <QSet>

namespace orvanel {

namespace {

using database::ProcedureContext;
using Cle = QList<QPair<const char*, QVariant>>; // attribute -> value

// Entity, attribute and argument names are plain ASCII, which Latin-1 decodes unchanged. Messages
// with accents go through QStringLiteral instead, because a UTF-8 literal read as Latin-1 would
// come out garbled.
QString S(const char* s) { return QString::fromLatin1(s); }

// Column name of an attribute ("imrueNoteBase" -> "IMRUE_NOTE_BASE").
QString colonne(ProcedureContext& c, const QString& entite, const QString& attribut)
{
    // An unknown entity throws, but the attribute must exist in the entity: the result of the
    // lookup is dereferenced at once.
    return c.model().entityOrThrow(entite).attribute(attribut)->column;
}

// Builds "COL1 = ? AND COL2 = ?" in the order of the key and appends the values to binds in that
// same order. Any placeholder standing earlier in the caller's statement must therefore already
// have its value in binds.
QString where(ProcedureContext& c, const QString& entite, const Cle& cle, QVariantList& binds)
{
    QStringList parts;
    for (const auto& [attribut, valeur] : cle) {
        parts << colonne(c, entite, S(attribut)) + QStringLiteral(" = ?");
        binds << valeur;
    }
    return parts.join(QStringLiteral(" AND "));
}

// The map is sorted by attribute name, so the order of the key is lost here. It serves the update
// and remove calls, which go by name; code that reads a key by position must keep the Cle itself.
QVariantMap versMap(const Cle& cle)
{
    QVariantMap m;
    for (const auto& [attribut, valeur] : cle)
        m.insert(S(attribut), valeur);
    return m;
}

// A null value in the key finds nothing, since SQL never holds "column = NULL" for true. Callers
// whose key part may be empty have to test it first, as inscrireIelt does with the examination
// element code.
bool existe(ProcedureContext& c, const QString& entite, const Cle& cle)
{
    QVariantList binds;
    const QString w = where(c, entite, cle, binds);
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(c.table(entite), w), binds).toLongLong() > 0;
}

// Values of the one row named by the key, by attribute; empty when there is none.
QVariantList valeursDe(ProcedureContext& c, const QString& entite, const Cle& cle, const QStringList& attributs)
{
    // Columns are selected in the order of the attributes asked for, and callers read the result
    // by that index.
    QStringList colonnes;
    for (const auto& a : attributs)
        colonnes << colonne(c, entite, a);
    QVariantList binds;
    const QString w = where(c, entite, cle, binds);
    const auto r = c.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(colonnes.join(QStringLiteral(", ")), c.table(entite), w), binds);
    // With no row the list is empty, and value(i) on it gives an invalid QVariant instead of
    // failing. A caller for which a missing row matters must test isEmpty itself.
    return r.isEmpty() ? QVariantList() : r.first();
}

// --- Arguments ---------------------------------------------------------------------------

// A typed argument that did not read as its type is refused rather than stored as text.
QVariant nombre(ProcedureContext& c, const QString& nom)
{
    const QVariant v = c.argument(nom);
    // An empty argument is not an error here: it becomes null, which clears the column when it is
    // written. Use exige where a value is required.
    if (foundation::isEmptyValue(v))
        return foundation::null();
    const auto k = foundation::kindOf(v);
    if (k != foundation::ValueKind::Integer && k != foundation::ValueKind::Decimal)
        c.refuse(20701, QStringLiteral("Valeur non numerique : %1").arg(nom));
    return v;
}

// Same reading as nombre, with an empty argument refused. Zero counts as a value: etat, for
// instance, is sent as 0 to ask for a removal.
QVariant exige(ProcedureContext& c, const QString& nom)
{
    const QVariant v = nombre(c, nom);
    if (foundation::isEmptyValue(v))
        c.refuse(20702, QStringLiteral("Argument manquant : %1").arg(nom));
    return v;
}

// The parity of the semester sent: a semester number, or already a parity.
int parite(ProcedureContext& c, const QString& nom = QStringLiteral("msemordre"))
{
    const qlonglong s = exige(c, nom).toLongLong();
    if (s < 0)
        c.refuse(20703, QStringLiteral("Semestre invalide"));
    // Semesters 1, 3 and 5 give 1 and semesters 2, 4 and 6 give 0. A parity sent as such comes
    // back unchanged, since 0 % 2 is 0 and 1 % 2 is 1; negatives are refused above because -1 % 2
    // would give -1.
    return int(s % 2);
}

// No code sent means no exemption, stored as 0 and not as null.
QVariant codeDispense(ProcedureContext& c, const QString& nom)
{
    const QVariant v = nombre(c, nom);
    return foundation::isEmptyValue(v) ? QVariant(qlonglong(0)) : v;
}

// Refuses when the student number has no administrative registration. The procedures that add rows
// call it first, so that the user gets a message before anything is written.
void exigerEtudiant(ProcedureContext& c, const QVariant& idipl)
{
    if (!existe(c, S("VrelInscriptionEtudiant"), {{"idiplNumero", idipl}}))
        c.refuse(20704, QStringLiteral("Inscription administrative introuvable"));
}

// --- Marks and scales ----------------------------------------------------------------------

// Where a registration keeps its marks, its own scale, and how the curriculum's scale is read.
struct Notes {
    QStringList notes;      // mark attributes
    QString base;           // the registration's own scale, empty when it has none
    QString baseMaquette;   // SQL giving the curriculum's scale from the placement's value
    QStringList tables;     // the entities that SQL reads, in its order
    QString placement;      // the row's attribute that SQL is bound with
};

// The curriculum keeps a semester's scale on the semester and not on its placement, hence the
// join; units and elements read theirs straight from the placement row.
Notes notesSemestre()
{
    return {{S("imrsemSession1"), S("imrsemSession2")}, S("imrsemNoteBase"),
            S("SELECT s.MSEM_NOTE_BASE FROM %1 rs JOIN %2 s ON s.MSEM_KEY = rs.MSEM_KEY WHERE rs.MRSEM_KEY = ?"),
            {S("VrelMaquetteRepartitionSem"), S("VrelMaquetteSemestre")}, S("mrsemKey")};
}
Notes notesUe()
{
    return {{S("imrueSession1"), S("imrueSession2")}, S("imrueNoteBase"), S("SELECT MRUE_NOTE_BASE FROM %1 WHERE MRUE_KEY = ?"),
            {S("VrelMaquetteRepartitionUe")}, S("mrueKey")};
}
// A unit taken elsewhere has no placement in the curriculum, so there is no scale to fall back on.
// Without a scale of its own, verifierNotes only refuses negative marks.
Notes notesUeAilleurs() { return {{S("imrueSession1"), S("imrueSession2")}, S("imrueNoteBase"), {}, {}, {}}; }
Notes notesEc()
{
    return {{S("imrecSession1"), S("imrecSession2")}, S("imrecNoteBase"), S("SELECT MREC_NOTE_BASE FROM %1 WHERE MREC_KEY = ?"),
            {S("VrelMaquetteRepartitionEc")}, S("mrecKey")};
}
// An examination element has a single mark and no scale of its own: the scale is that of the
// element it belongs to, reached directly by mecKey.
Notes notesElt() { return {{S("ierelMoyenne")}, {}, S("SELECT MEC_BASE FROM %1 WHERE MEC_KEY = ?"), {S("VrelMaquetteEc")}, S("mecKey")}; }

// The row's marks, once written, lie within 0 and its scale (its own, else the curriculum's);
// a scale, when there is one, is above 0.
void verifierNotes(ProcedureContext& c, const QString& entite, const Cle& cle, const Notes& n)
{
    // The positions in v follow this order: marks first, then the row's own scale if any, then the
    // placement if any. For notesUe that is marks at 0 and 1, scale at 2, placement at 3; for
    // notesElt, mark at 0 and mecKey at 1.
    QStringList attributs = n.notes;
    if (!n.base.isEmpty())
        attributs << n.base;
    if (!n.placement.isEmpty())
        attributs << n.placement;
    // The row is read back after the write, so that a new scale is also checked against marks
    // already stored, and a new mark against a scale already stored. A refusal comes after the
    // update, so it only keeps the old values if the caller's transaction is rolled back.
    const QVariantList v = valeursDe(c, entite, cle, attributs);
    QVariant base = n.base.isEmpty() ? QVariant() : v.value(int(n.notes.size()));
    // The row's own scale wins; the curriculum is asked only when that one is empty.
    if (foundation::isEmptyValue(base) && !n.placement.isEmpty()) {
        QString sql = n.baseMaquette;
        // Each arg call fills the lowest marker left, so the tables must be listed in the order of
        // %1, %2. The placement is always the last attribute read, hence the index size - 1 below.
        for (const QString& t : n.tables)
            sql = sql.arg(c.table(t));
        base = c.scalar(sql, {v.value(int(attributs.size()) - 1)});
    }
    const bool avecBase = !foundation::isEmptyValue(base);
    if (avecBase && base.toDouble() <= 0)
        c.refuse(20705, QStringLiteral("Bareme invalide : %1").arg(foundation::displayText(base)));
    // Both bounds are allowed: with a scale of 20, marks of 0 and 20 pass and 20.5 is refused. An
    // empty mark is skipped, as a registration may not have been marked yet.
    for (int i = 0; i < n.notes.size(); ++i) {
        const QVariant note = v.value(i);
        if (foundation::isEmptyValue(note))
            continue;
        if (note.toDouble() < 0 || (avecBase && note.toDouble() > base.toDouble()))
            c.refuse(20706, avecBase ? QStringLiteral("Note hors bareme : %1 (0 a %2)").arg(foundation::displayText(note), foundation::displayText(base))
                                     : QStringLiteral("Note negative : %1").arg(foundation::displayText(note)));
    }
}

// --- One registration row ----------------------------------------------------------------

// Writes the values into the one row of the key; refuses when the student has no such registration.
void modifier(ProcedureContext& c, const QString& entite, const Cle& cle, const QVariantMap& valeurs, const QString& refus)
{
    // The number of rows touched serves as the existence test. Most keys passed here include the
    // year, so a registration of another year is refused like a missing one.
    if (c.update(entite, valeurs, versMap(cle)) == 0)
        c.refuse(20707, refus);
}

// Counterpart of modifier for removals: deleting nothing is refused, so a sheet that names a
// registration already gone gets a message instead of a silent success.
void supprimer(ProcedureContext& c, const QString& entite, const Cle& cle, const QString& refus)
{
    if (c.remove(entite, versMap(cle)) == 0)
        c.refuse(20707, refus);
}

// A result the jury validated is not changed by an exemption, whichever window sends it.
void refuserSiLigneValidee(ProcedureContext& c, const QString& entite, const Cle& cle, const QString& etat)
{
    // A missing row or an empty state is handed on as state 0. The absence of the row is not
    // reported here but by modifier, which the exemption procedures call next.
    const QVariantList r = valeursDe(c, entite, cle, {etat});
    refuserSiValide(c, r.isEmpty() || foundation::isEmptyValue(r.value(0)) ? 0 : r.value(0).toLongLong());
}

const QString sansUe = QStringLiteral("Inscription U.E. introuvable");
const QString sansEc = QStringLiteral("Inscription E.C. introuvable");

// A normal element registration, else an à-la-carte one: the table that holds it.
QString tableEc(ProcedureContext& c, const Cle& cle)
{
    // The curriculum's registration is looked for first, so it is the one chosen should both
    // tables hold the element. refuse must not return: nothing is returned after it.
    for (const char* entite : {"VrelInscriptionEc", "VrelInscriptionEcCarte"})
        if (existe(c, S(entite), cle))
            return S(entite);
    c.refuse(20707, sansEc);
}

// --- What comes and goes with an element ------------------------------------------------------

QVariant elementDuPlacement(ProcedureContext& c, const QVariant& mrec)
{
    // Reads the curriculum and not the registration, so it still answers once the student's row
    // has been deleted, which retirerEc relies on.
    return c.scalar(QStringLiteral("SELECT MEC_KEY FROM %1 WHERE MREC_KEY = ?").arg(c.table(S("VrelMaquetteRepartitionEc"))), {mrec});
}

// The activities of the element taught in that parity (or in none) and its examination elements.
void inscrireDependances(ProcedureContext& c, const QVariant& idipl, const QVariant& mec, const QVariant& annee, int par, const QVariant& code)
{
    // MRAP_SEMESTRE is compared with a parity: for semester 4, par is 0 and the activities marked
    // 0 or left without a semester are taken. The row written carries par even when the activity
    // had none.
    for (const auto& r : c.rows(QStringLiteral("SELECT MRAP_KEY FROM %1 WHERE MEC_KEY = ? AND FANN_KEY = ? AND (MRAP_SEMESTRE IS NULL OR MRAP_SEMESTRE = ?)")
                                    .arg(c.table(S("VrelMaquetteRepartitionAp"))),
                                {mec, annee, par}))
        if (!existe(c, S("VrelInscriptionAp"), {{"idiplNumero", idipl}, {"mrapKey", r.value(0)}}))
            c.insert(S("VrelInscriptionAp"), {{S("idiplNumero"), idipl}, {S("mrapKey"), r.value(0)}, {S("fannKey"), annee},
                                              {S("imrapSemestre"), par}, {S("imrapDispense"), code}});
    // Examination elements are chosen by element and year only, without regard to the semester. As
    // with activities, a row already there is skipped and keeps its own exemption code and mark.
    for (const auto& r : c.rows(QStringLiteral("SELECT EELT_CODE FROM %1 WHERE MEC_KEY = ? AND FANN_KEY = ?").arg(c.table(S("VrelExamenRepartitionElt"))),
                                {mec, annee}))
        if (!existe(c, S("VrelInscriptionElt"), {{"idiplNumero", idipl}, {"mecKey", mec}, {"eeltCode", r.value(0)}}))
            c.insert(S("VrelInscriptionElt"), {{S("idiplNumero"), idipl}, {S("mecKey"), mec}, {S("eeltCode"), r.value(0)}, {S("fannKey"), annee},
                                               {S("ierelSemestre"), par}, {S("ierelDispense"), code}});
}

// Once no registration of the student follows the element any more, its activities and
// examination elements go.
void retirerDependances(ProcedureContext& c, const QVariant& idipl, const QVariant& mec, const QVariant& annee)
{
    // The test goes through the element and not the placement, because two placements can share
    // one element. If placements 12 and 15 both place it and 12 has just been removed, 15 still
    // counts and everything stays. The registration being removed must already be deleted, or it
    // would count itself and nothing would ever go.
    for (const char* entite : {"VrelInscriptionEc", "VrelInscriptionEcCarte", "VrelInscriptionEcConserve"})
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 i JOIN %2 r ON r.MREC_KEY = i.MREC_KEY WHERE i.IDIPL_NUMERO = ? AND r.MEC_KEY = ?")
                         .arg(c.table(S(entite)), c.table(S("VrelMaquetteRepartitionEc"))),
                     {idipl, mec})
                .toLongLong()
            > 0)
            return;
    // Activities are matched by element whatever the year of their placement, while the
    // examination elements below are limited to the year given.
    c.exec(QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = ? AND MRAP_KEY IN (SELECT MRAP_KEY FROM %2 WHERE MEC_KEY = ?)")
               .arg(c.table(S("VrelInscriptionAp")), c.table(S("VrelMaquetteRepartitionAp"))),
           {idipl, mec});
    c.exec(QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = ? AND MEC_KEY = ? AND FANN_KEY = ?").arg(c.table(S("VrelInscriptionElt"))), {idipl, mec, annee});
}

// An element registration (of that table) goes with the student's formula and what it brought.
void retirerEc(ProcedureContext& c, const QString& entite, const QVariant& idipl, const QVariant& mrec, const QVariant& annee)
{
    // The order matters: the registration goes first, since retirerDependances looks for
    // registrations still following the element. A missing registration is refused here, before
    // the formula or any dependent row is touched; a missing formula is not an error.
    supprimer(c, entite, {{"idiplNumero", idipl}, {"mrecKey", mrec}}, sansEc);
    c.remove(S("VrelInscriptionEcFormule"), {{S("idiplNumero"), idipl}, {S("mrecKey"), mrec}});
    retirerDependances(c, idipl, elementDuPlacement(c, mrec), annee);
}

// Makes sure the student has the unit, and does nothing if he already has it: the existing row
// keeps its state, credits and exemption. The unit's credits are copied into the new row. A
// placement absent from the curriculum is refused even before looking for the registration.
void inscrireUe(ProcedureContext& c, const QVariant& idipl, const QVariant& mrue, const QVariant& annee, int par, const QVariant& code)
{
    const auto placement = c.rows(QStringLiteral("SELECT u.MUE_POINTS FROM %1 r JOIN %2 u ON u.MUE_KEY = r.MUE_KEY WHERE r.MRUE_KEY = ?")
                                      .arg(c.table(S("VrelMaquetteRepartitionUe")), c.table(S("VrelMaquetteUe"))),
                                  {mrue});
    if (placement.isEmpty())
        c.refuse(20708, QStringLiteral("U.E. introuvable dans la maquette"));
    if (existe(c, S("VrelInscriptionUe"), {{"idiplNumero", idipl}, {"mrueKey", mrue}}))
        return;
    // Another user registering the student to the unit at the same moment: his row serves.
    c.insertUnlessPresent(S("VrelInscriptionUe"), {{S("idiplNumero"), idipl}, {S("mrueKey"), mrue}, {S("fannKey"), annee}, {S("imrueSemestre"), par},
                                                   {S("imruePoints"), placement.first().value(0)}, {S("imrueEtat"), 0}, {S("imrueDispense"), code}});
}

// The element placement: its unit, its element and the element's credits.
QVariantList placementEc(ProcedureContext& c, const QVariant& mrec)
{
    // Callers read this row by position: 0 is the unit, 1 the element, 2 the credits copied into
    // the registration.
    const auto ec = c.rows(QStringLiteral("SELECT r.MUE_KEY, r.MEC_KEY, e.MEC_POINTS FROM %1 r JOIN %2 e ON e.MEC_KEY = r.MEC_KEY WHERE r.MREC_KEY = ?")
                               .arg(c.table(S("VrelMaquetteRepartitionEc")), c.table(S("VrelMaquetteEc"))),
                           {mrec});
    if (ec.isEmpty())
        c.refuse(20709, QStringLiteral("E.C. introuvable dans la maquette"));
    return ec.first();
}

// The unit placement must place the element's unit.
void exigerUeDeLEc(ProcedureContext& c, const QVariant& mrue, const QVariantList& ec)
{
    // The registration names a placement of a unit, the element names the unit itself, so the
    // placement is first resolved to its unit. Without this check, a mismatched pair of keys would
    // file the element under a unit that does not contain it.
    const QVariant ue = c.scalar(QStringLiteral("SELECT MUE_KEY FROM %1 WHERE MRUE_KEY = ?").arg(c.table(S("VrelMaquetteRepartitionUe"))), {mrue});
    if (foundation::isEmptyValue(ue))
        c.refuse(20708, QStringLiteral("U.E. introuvable dans la maquette"));
    if (ue.toLongLong() != ec.value(0).toLongLong())
        c.refuse(20710, QStringLiteral("Cet E.C. n'appartient pas a cette U.E."));
}

void inscrireEc(ProcedureContext& c, const QVariant& idipl, const QVariant& mrue, const QVariant& mrec, const QVariant& annee, int par,
                const QVariant& code)
{
    const QVariantList ec = placementEc(c, mrec);
    exigerUeDeLEc(c, mrue, ec);
    // Registered already: nothing to do. Seen now, before the unit's row, for which another user
    // registering the same cell may be waited for.
    if (existe(c, S("VrelInscriptionEc"), {{"idiplNumero", idipl}, {"mrecKey", mrec}})) {
        // The unit's row is still ensured, in case the element was registered without it. The
        // element, its activities and its exemption code are left as they are.
        inscrireUe(c, idipl, mrue, annee, par, code);
        return;
    }
    // The unit comes before its element, so that the element's row never refers to a unit the
    // student does not follow.
    inscrireUe(c, idipl, mrue, annee, par, code);
    // Another user registering the same cell at the same moment: his registration is waited for,
    // then this one is refused in words rather than by the unique key.
    if (!c.insertUnlessPresent(S("VrelInscriptionEc"), {{S("idiplNumero"), idipl}, {S("mrecKey"), mrec}, {S("fannKey"), annee}, {S("mrueKey"), mrue},
                                                        {S("imrecSemestre"), par}, {S("imrecPoints"), ec.value(2)}, {S("imrecEtat"), 0},
                                                        {S("imrecDispense"), code}}))
        c.refuse(20735, QStringLiteral("%1 est déjà inscrit à cet E.C. : un autre utilisateur vient de l'inscrire en même temps. "
                                       "Rechargez la grille pour voir son inscription.")
                            .arg(nomEtNumero(c, idipl.toLongLong())));
    // Only a registration just created brings its activities and examination elements, and they
    // take over its exemption code.
    inscrireDependances(c, idipl, ec.value(1), annee, par, code);
}

// Whether the student already has the element placement, through his curriculum or à la carte.
bool aLEc(ProcedureContext& c, const QVariant& idipl, const QVariant& mrec)
{
    for (const char* entite : {"VrelInscriptionEc", "VrelInscriptionEcCarte"})
        if (existe(c, S(entite), {{"idiplNumero", idipl}, {"mrecKey", mrec}}))
            return true;
    return false;
}

// An element à la carte, in the unit placement given, else in the placement of its unit in a
// semester of that parity.
void inscrireCarte(ProcedureContext& c, const QVariant& idipl, QVariant mrue, const QVariant& mrec, const QVariant& annee, int par,
                   const QVariant& code)
{
    const QVariantList ec = placementEc(c, mrec);
    // A key of 0 is treated like no key at all. When the unit is placed in several semesters of
    // that parity, MIN settles on one: for an even semester and placements 31 in semester 2 and 48
    // in semester 4, 31 is taken. With no match MIN still yields one row holding null, which the
    // test below catches.
    if (foundation::isEmptyValue(mrue) || mrue.toLongLong() == 0) {
        mrue = c.scalar(QStringLiteral("SELECT MIN(ru.MRUE_KEY) FROM %1 ru JOIN %2 s ON s.MSEM_KEY = ru.MSEM_KEY "
                                       "WHERE ru.MUE_KEY = ? AND ru.FANN_KEY = ? AND s.MSEM_ORDRE % 2 = ?")
                            .arg(c.table(S("VrelMaquetteRepartitionUe")), c.table(S("VrelMaquetteSemestre"))),
                        {ec.value(0), annee, par});
        if (foundation::isEmptyValue(mrue))
            c.refuse(20708, QStringLiteral("U.E. introuvable dans la maquette"));
    }
    // Also covers a placement sent by the caller, which has not been checked so far.
    exigerUeDeLEc(c, mrue, ec);
    c.insert(S("VrelInscriptionEcCarte"), {{S("idiplNumero"), idipl}, {S("mrecKey"), mrec}, {S("fannKey"), annee}, {S("mrueKey"), mrue},
                                           {S("imrecSemestre"), par}, {S("imrecPoints"), ec.value(2)}, {S("imrecEtat"), 0},
                                           {S("imrecDispense"), code}});
    inscrireDependances(c, idipl, ec.value(1), annee, par, code);
}

// The switch of the registration procedures: 1 registers, 0 removes. Anything else is refused, so
// that a wrong value can never be taken for a removal.
qlonglong etat(ProcedureContext& c)
{
    const qlonglong e = exige(c, "etat").toLongLong();
    if (e != 0 && e != 1)
        c.refuse(20711, QStringLiteral("Etat invalide : %1").arg(e));
    return e;
}

// --- The procedures --------------------------------------------------------------------------

// A unit or element registration stands on a semester registration of the student: one removed
// since the sheet loaded leaves nothing to register to.
void exigerSemestre(ProcedureContext& c, const QVariant& idipl)
{
    if (semestresInscrits(c, idipl.toLongLong()).isEmpty())
        c.refuse(20948, QStringLiteral("%1 n'est inscrit(e) a aucun semestre : rien n'est enregistre. Rechargez sa fiche.")
                            .arg(nomEtNumero(c, idipl.toLongLong())));
}

// Registers the student to a unit, or removes the unit with what hangs from it. Registering brings
// only the unit's row, whereas removing also takes the elements registered under it, each through
// retirerEc so that formulas, activities and examination elements follow.
void inscrireIue(ProcedureContext& c)
{
    const QVariant idipl = exige(c, "idiplnumero"), mrue = exige(c, "mruekey"), annee = exige(c, "fannkey");
    const int par = parite(c);
    exigerEtudiant(c, idipl);
    if (etat(c) == 1) {
        exigerSemestre(c, idipl);
        inscrireUe(c, idipl, mrue, annee, par, codeDispense(c, "imruedispense"));
        return;
    }
    // Only elements of the normal registration are removed with the unit; those taken à la carte
    // are kept.
    supprimer(c, S("VrelInscriptionUe"), {{"idiplNumero", idipl}, {"mrueKey", mrue}}, sansUe);
    for (const auto& r : c.rows(QStringLiteral("SELECT MREC_KEY FROM %1 WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?").arg(c.table(S("VrelInscriptionEc"))),
                                {idipl, mrue}))
        retirerEc(c, S("VrelInscriptionEc"), idipl, r.value(0), annee);
    // The record of replaced elements goes too. Otherwise removing the à-la-carte element later
    // would make supprimerIcarte register the old element again, and with it the unit removed
    // here.
    c.remove(S("VrelInscriptionEcRemplace"), {{S("idiplNumero"), idipl}, {S("mrueKey"), mrue}});
}

// Registers or removes one element. Registering also registers its unit when needed, but removing
// leaves the unit in place, even if this was its last element.
void inscrireIec(ProcedureContext& c)
{
    const QVariant idipl = exige(c, "idiplnumero"), mrue = exige(c, "mruekey"), mrec = exige(c, "mreckey"), annee = exige(c, "fannkey");
    const int par = parite(c);
    exigerEtudiant(c, idipl);
    if (etat(c) == 1) {
        exigerSemestre(c, idipl);
        inscrireEc(c, idipl, mrue, mrec, annee, par, codeDispense(c, "imrecdispense"));
    } else
        retirerEc(c, S("VrelInscriptionEc"), idipl, mrec, annee);
}

// Registers or removes an element à la carte. Unlike inscrireEc, which accepts an element already
// registered, this refuses one the student already has, with a different message for each table.
// The unit placement is optional and is looked up by inscrireCarte when empty.
void inscrireIecCarte(ProcedureContext& c)
{
    const QVariant idipl = exige(c, "idiplnumero"), mrec = exige(c, "mreckey"), annee = exige(c, "fannkey");
    const int par = parite(c);
    exigerEtudiant(c, idipl);
    // Removal here does not bring back an element that this one had replaced; supprimerIcarte does
    // that.
    if (etat(c) == 0) {
        retirerEc(c, S("VrelInscriptionEcCarte"), idipl, mrec, annee);
        return;
    }
    if (existe(c, S("VrelInscriptionEcCarte"), {{"idiplNumero", idipl}, {"mrecKey", mrec}}))
        c.refuse(20780, QStringLiteral("Cet E.C. est deja inscrit a la carte"));
    if (existe(c, S("VrelInscriptionEc"), {{"idiplNumero", idipl}, {"mrecKey", mrec}}))
        c.refuse(20781, QStringLiteral("Cet E.C. est deja dans l'inscription de l'etudiant"));
    inscrireCarte(c, idipl, nombre(c, "mruekey"), mrec, annee, par, codeDispense(c, "imrecdispense"));
}

// Registration by baskets: what each student gets is audited row by row under the caller's name.
void inscrireIueCarte(ProcedureContext& c)
{
    const QVariant annee = exige(c, "fannkey");
    auto chaine = [&](const char* nom, int champs) {
        // A basket that was not sent is read as a lone "$". The units or the elements may thus be
        // left out, but the test below requires students and at least one of the two.
        return lireChaine(c, c.isEmpty(S(nom)) ? QStringLiteral("$") : c.text(S(nom)), champs, 20782,
                          QStringLiteral("Liste mal formee : %1").arg(S(nom)));
    };
    const auto ues = chaine("mruechaine", 2), ecs = chaine("mrecchaine", 3), etudiants = chaine("idiplchaine", 1);
    if (etudiants.isEmpty() || (ues.isEmpty() && ecs.isEmpty()))
        c.refuse(20783, QStringLiteral("Il n'y a rien dans la selection !"));
    // Baskets add to what the students have and load none of it: their semester registrations
    // move on unchecked, so that a jury grid loaded before is refused.
    QList<qlonglong> numeros;
    for (const auto& e : etudiants)
        numeros << e.first();
    // -1 is given where basculerPatrimoine gives a parity: one basket can mix semesters of both
    // half-years.
    avancerSansControle(c, numeros, annee.toLongLong(), -1);
    // The semester is the last number of both kinds of entry: (unit, semester) and (unit, element,
    // semester). Zero is refused here, although parite accepts it, so a basket must send real
    // semester numbers.
    for (const auto& item : ues + ecs)
        if (item.last() < 1)
            c.refuse(20703, QStringLiteral("Semestre invalide"));
    const QVariant qui = c.argument(S("dmouqui")), application = c.argument(S("dmouapp"));
    // Only called after a row was really asked for, so entries skipped because the student already
    // had them leave no trace. The record is named by student and placement: student 1042 and
    // placement 77 give "1042-77".
    auto auditer = [&](const char* table, qlonglong idipl, qlonglong cle) {
        c.insert(S("VrelDroitMouchard"), {{S("dlogKey"), qui}, {S("dmouApplication"), application}, {S("dmouOperation"), S("AJOUTER")},
                                          {S("dmouTable"), S(table)}, {S("dmouEnregistrement"), QStringLiteral("%1-%2").arg(idipl).arg(cle)},
                                          {S("dmouQuand"), QDateTime::currentDateTime()}});
    };
    // Collected once, since the basket's units are the same for each student. They are registered
    // before the elements, so an element whose unit is in the basket goes into the normal
    // registration and not à la carte.
    QSet<qlonglong> uesDuPanier;
    for (const auto& u : ues)
        uesDuPanier << u.value(0);
    for (const auto& e : etudiants) {
        const qlonglong idipl = e.first();
        // Checked student by student inside the loop, so rows of earlier students may already be
        // written when a later number is refused.
        if (!existe(c, S("VrelInscriptionEtudiant"), {{"idiplNumero", idipl}}))
            c.refuse(20704, QStringLiteral("Inscription administrative introuvable : %1").arg(idipl));
        for (const auto& u : ues) {
            // What the student already has is passed over without a message. Sending the same
            // basket again, or listing a student twice, therefore adds nothing the second time.
            if (existe(c, S("VrelInscriptionUe"), {{"idiplNumero", idipl}, {"mrueKey", u.value(0)}}))
                continue;
            inscrireUe(c, idipl, u.value(0), annee, int(u.value(1) % 2), qlonglong(0));
            auditer("VREL_INSCRIPTION_UE", idipl, u.value(0));
        }
        for (const auto& ec : ecs) {
            const qlonglong mrue = ec.value(0), mrec = ec.value(1);
            const int par = int(ec.value(2) % 2);
            // Checked in both tables, so that the basket never registers à la carte an element the
            // student already has in his curriculum, or the reverse.
            if (aLEc(c, idipl, mrec))
                continue;
            // An element of a unit the student follows is registered in it.
            if (uesDuPanier.contains(mrue) || existe(c, S("VrelInscriptionUe"), {{"idiplNumero", idipl}, {"mrueKey", mrue}})) {
                inscrireEc(c, idipl, mrue, mrec, annee, par, qlonglong(0));
                auditer("VREL_INSCRIPTION_EC", idipl, mrec);
            } else {
                // The unit is neither in the basket nor followed by the student: the element is
                // taken alone, without registering him to the unit.
                inscrireCarte(c, idipl, mrue, mrec, annee, par, qlonglong(0));
                auditer("VREL_INSCRIPTION_EC_CARTE", idipl, mrec);
            }
        }
    }
}

// The keys the sheet names its registrations by.
// An exemption below the semester: the student's semester registrations of the half-year move on
// from the versions the window loaded.
void avancerVersionsDuSemestre(ProcedureContext& c)
{
    // Takes the student, year and semester from the arguments, so each procedure that calls it
    // must be sent all three. Semester 3 moves on the student's odd semesters of that year.
    const qlonglong idipl = exige(c, "idiplnumero").toLongLong();
    avancerVersionsDesSemestres(c, idipl, semestresDeParite(c, idipl, exige(c, "fannkey").toLongLong(), parite(c)));
}

// The order of the parts is relied upon: value(0) is the student, value(1) the registration's
// placement and value(2) the year, read by position in formule, refuserIec and the procedures
// registered below. Add new parts at the end only.
Cle cleSemestre(ProcedureContext& c) { return {{"idiplNumero", exige(c, "idiplnumero")}, {"mrsemKey", exige(c, "mrsemkey")}, {"fannKey", exige(c, "fannkey")}}; }
Cle cleUe(ProcedureContext& c) { return {{"idiplNumero", exige(c, "idiplnumero")}, {"mrueKey", exige(c, "mruekey")}, {"fannKey", exige(c, "fannkey")}}; }
// For units taken elsewhere, the argument mruxkey holds the row's own key, the one inscrireIux
// returned, though the column bears the name mrueKey.
Cle cleUx(ProcedureContext& c) { return {{"idiplNumero", exige(c, "idiplnumero")}, {"mrueKey", exige(c, "mruxkey")}, {"fannKey", exige(c, "fannkey")}}; }
Cle cleEc(ProcedureContext& c) { return {{"idiplNumero", exige(c, "idiplnumero")}, {"mrecKey", exige(c, "mreckey")}, {"fannKey", exige(c, "fannkey")}}; }

// The student's own scale, coefficient and justification of a unit or an element registration.
void modifierPropres(ProcedureContext& c, const QString& entite, const Cle& cle, const char* prefixe, const char* arg, const Notes& n,
                     const QString& refus)
{
    // Attributes and arguments have separate prefixes because they can differ: for a unit taken
    // elsewhere, the argument imruxnotebase is written to the attribute imrueNoteBase.
    const QString p = S(prefixe), a = S(arg);
    // All three columns are written each time, so an argument that is left out clears its column
    // instead of keeping the old value.
    modifier(c, entite, cle,
             {{p + QStringLiteral("Coefficient"), nombre(c, a + QStringLiteral("coefficient"))},
              {p + QStringLiteral("NoteBase"), nombre(c, a + QStringLiteral("notebase"))},
              {p + QStringLiteral("Obtention"), c.argument(a + QStringLiteral("obtention"))}},
             refus);
    // The marks are not changed here, but a lower scale can leave a stored mark outside it: a mark
    // of 15 is refused once the scale becomes 10.
    verifierNotes(c, entite, cle, n);
}

// Keeps the student's formula for an element in step with the text sent: empty deletes it,
// otherwise the one row is updated or created. Deleting a formula that does not exist is not an
// error, since most elements may simply be saved without one.
void formule(ProcedureContext& c, const Cle& cle, int par)
{
    const QVariant idipl = cle.value(0).second, mrec = cle.value(1).second;
    const QVariant texte = c.argument(S("imfoformule1"));
    // The row is looked for by student and placement without the year, so an update leaves its
    // year as first written.
    const Cle ligne{{"idiplNumero", idipl}, {"mrecKey", mrec}};
    if (foundation::isEmptyValue(texte))
        c.remove(S("VrelInscriptionEcFormule"), versMap(ligne));
    else if (existe(c, S("VrelInscriptionEcFormule"), ligne))
        c.update(S("VrelInscriptionEcFormule"), {{S("imfoFormule1"), texte}, {S("imfoSemestre"), par}}, versMap(ligne));
    else
        c.insert(S("VrelInscriptionEcFormule"), {{S("idiplNumero"), idipl}, {S("mrecKey"), mrec}, {S("fannKey"), cle.value(2).second},
                                                 {S("imfoSemestre"), par}, {S("imfoFormule1"), texte}});
}

// Takes back an element obtained in session 1, so that it is no longer acquired, and with it the
// results of the unit and semesters that could rest on it. Only state 1 is put back to 0 at each
// level; a unit or semester in another state is left alone.
void refuserIec(ProcedureContext& c)
{
    const Cle cle = cleEc(c);
    const int par = parite(c);
    // The unit is read from the registration and not from an argument, so the unit reset below is
    // the one the element is really filed under.
    const QVariantList ec = valeursDe(c, S("VrelInscriptionEc"), cle, {S("imrecEtat"), S("mrueKey")});
    if (ec.isEmpty())
        c.refuse(20707, sansEc);
    if (ec.value(0).toLongLong() != 1)
        c.refuse(20712, QStringLiteral("Cet E.C. n'a pas ete obtenu en session 1"));
    c.update(S("VrelInscriptionEc"), {{S("imrecEtat"), 0}}, versMap(cle));
    const QVariant idipl = cle.value(0).second, annee = cle.value(2).second;
    c.exec(QStringLiteral("UPDATE %1 SET IMRUE_ETAT = 0 WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ? AND IMRUE_ETAT = 1").arg(c.table(S("VrelInscriptionUe"))),
           {idipl, ec.value(1)});
    // The element's registration does not name its semester, so every semester of the year with
    // the same parity is reset: for semester 3, par is 1 and semesters 1, 3 and 5 are concerned.
    // In the condition, "% 2" with a space is SQL's modulo and is not taken for a marker by arg.
    c.exec(QStringLiteral("UPDATE %1 SET IMRSEM_ETAT = 0 WHERE IDIPL_NUMERO = ? AND FANN_KEY = ? AND IMRSEM_ETAT = 1 AND MRSEM_KEY IN "
                          "(SELECT rs.MRSEM_KEY FROM %2 rs JOIN %3 s ON s.MSEM_KEY = rs.MSEM_KEY WHERE s.MSEM_ORDRE % 2 = ?)")
               .arg(c.table(S("VrelInscriptionSemestre")), c.table(S("VrelMaquetteRepartitionSem")), c.table(S("VrelMaquetteSemestre"))),
           {idipl, annee, par});
}

// Puts an à-la-carte element in the place of one from the curriculum. The new one must already be
// registered à la carte; the old one is recorded in VrelInscriptionEcRemplace, then removed.
// supprimerIcarte uses that record to undo the exchange.
void remplacerIec(ProcedureContext& c)
{
    const QVariant idipl = exige(c, "idiplnumero"), mrue = exige(c, "mruekey"), mrec = exige(c, "mreckey"), nouveau = exige(c, "mreckeynew"),
                   annee = exige(c, "fannkey");
    const int par = parite(c);
    if (!existe(c, S("VrelInscriptionEcCarte"), {{"idiplNumero", idipl}, {"mrecKey", nouveau}}))
        c.refuse(20713, QStringLiteral("Inscription E.C. a la carte introuvable"));
    // One à-la-carte element replaces one element at most, so that removing it later brings back
    // exactly what it replaced.
    if (existe(c, S("VrelInscriptionEcRemplace"), {{"idiplNumero", idipl}, {"mrecKeyNew", nouveau}}))
        c.refuse(20714, QStringLiteral("Cet E.C. a la carte remplace deja un E.C."));
    const QVariantList ec = valeursDe(c, S("VrelInscriptionEc"), {{"idiplNumero", idipl}, {"mrecKey", mrec}}, {S("mrueKey")});
    if (ec.isEmpty())
        c.refuse(20707, sansEc);
    if (ec.value(0).toLongLong() != mrue.toLongLong())
        c.refuse(20710, QStringLiteral("Cet E.C. n'appartient pas a cette U.E."));
    // What is needed to register the old element again is kept here: its unit, its placement, the
    // year and the parity. Its exemption, marks, scale and formula are not, and are lost with the
    // removal below.
    c.insert(S("VrelInscriptionEcRemplace"), {{S("idiplNumero"), idipl}, {S("fannKey"), annee}, {S("mrueKey"), mrue}, {S("mrecKey"), mrec},
                                              {S("mrecKeyNew"), nouveau}, {S("imrecSemestre"), par}});
    retirerEc(c, S("VrelInscriptionEc"), idipl, mrec, annee);
}

// Removes an à-la-carte element and registers again the curriculum element it replaced, if there
// was one.
void supprimerIcarte(ProcedureContext& c)
{
    const QVariant idipl = exige(c, "idiplnumero"), mrec = exige(c, "mreckey"), annee = exige(c, "fannkey");
    // Called only for its refusal: the semester must be sent and valid, although its parity is not
    // used here.
    parite(c);
    // This comes before the re-registration so that the à-la-carte element's activities and
    // examination elements are cleared first; if both share the element, inscrireEc then creates
    // them afresh.
    retirerEc(c, S("VrelInscriptionEcCarte"), idipl, mrec, annee);
    // The element of the curriculum it stood in place of is followed again.
    for (const auto& r : c.rows(QStringLiteral("SELECT MRUE_KEY, MREC_KEY, IMREC_SEMESTRE, FANN_KEY FROM %1 WHERE IDIPL_NUMERO = ? AND MREC_KEY_NEW = ?")
                                    .arg(c.table(S("VrelInscriptionEcRemplace"))),
                                {idipl, mrec}))
        inscrireEc(c, idipl, r.value(0), r.value(1), r.value(3), int(r.value(2).toLongLong()), qlonglong(0));
    // The record goes last, because the loop above reads it. The element comes back without an
    // exemption and with the year and parity recorded at the time of the exchange.
    c.remove(S("VrelInscriptionEcRemplace"), {{S("idiplNumero"), idipl}, {S("mrecKeyNew"), mrec}});
}

// Adds one examination element to an element the student already follows, whether from his
// curriculum, à la carte or carried over. The rest are checks, each with its own message: the
// placement must place that element, the code must exist for that element and year, and it must
// not be registered yet.
void inscrireIelt(ProcedureContext& c)
{
    const QVariant idipl = exige(c, "idiplnumero"), mec = exige(c, "meckey"), mrec = exige(c, "mreckey"), annee = exige(c, "fannkey");
    const QVariant code = c.argument(S("eeltcode"));
    const int par = parite(c);
    bool inscrit = false;
    for (const char* entite : {"VrelInscriptionEc", "VrelInscriptionEcCarte", "VrelInscriptionEcConserve"})
        inscrit = inscrit || existe(c, S(entite), {{"idiplNumero", idipl}, {"mrecKey", mrec}});
    if (!inscrit)
        c.refuse(20707, sansEc);
    if (elementDuPlacement(c, mrec).toLongLong() != mec.toLongLong())
        c.refuse(20715, QStringLiteral("Cet element d'examen n'est pas celui de l'E.C."));
    // The empty code is tested apart, because a null in the key would never match and must not
    // depend on how the query treats it.
    if (foundation::isEmptyValue(code) || !existe(c, S("VrelExamenRepartitionElt"), {{"mecKey", mec}, {"fannKey", annee}, {"eeltCode", code}}))
        c.refuse(20716, QStringLiteral("Element d'examen introuvable"));
    if (existe(c, S("VrelInscriptionElt"), {{"idiplNumero", idipl}, {"mecKey", mec}, {"eeltCode", code}}))
        c.refuse(20717, QStringLiteral("Element d'examen deja inscrit"));
    c.insert(S("VrelInscriptionElt"), {{S("idiplNumero"), idipl}, {S("mecKey"), mec}, {S("eeltCode"), code}, {S("fannKey"), annee},
                                       {S("ierelSemestre"), par}, {S("ierelDispense"), 0}});
}

// Registers a unit taken elsewhere, with its mark, scale and coefficient in one step. Unlike the
// curriculum's units it is marked straight away, so its mark is checked here.
void inscrireIux(ProcedureContext& c)
{
    const QVariant idipl = exige(c, "idiplnumero"), mux = exige(c, "muxkey"), annee = exige(c, "fannkey");
    const int par = parite(c);
    exigerEtudiant(c, idipl);
    // The credits may be empty for a unit that does exist, so an empty result proves nothing: the
    // unit's existence is tested separately just below.
    const QVariant points = c.scalar(QStringLiteral("SELECT MUE_POINTS FROM %1 WHERE MUX_KEY = ?").arg(c.table(S("VrelMaquetteUeX"))), {mux});
    if (!existe(c, S("VrelMaquetteUeX"), {{"muxKey", mux}}))
        c.refuse(20718, QStringLiteral("U.E. exterieure introuvable"));
    if (existe(c, S("VrelInscriptionUeX"), {{"idiplNumero", idipl}, {"muxKey", mux}}))
        c.refuse(20719, QStringLiteral("U.E. exterieure deja inscrite"));
    const QVariant cle = c.insert(S("VrelInscriptionUeX"), {{S("idiplNumero"), idipl},
                                                            {S("muxKey"), mux},
                                                            {S("msemKey"), nombre(c, "msemkey")},
                                                            {S("fannKey"), annee},
                                                            {S("imrueSemestre"), par},
                                                            {S("imrueSession1"), nombre(c, "imruxsession1")},
                                                            {S("imrueNoteBase"), nombre(c, "imruxnotebase")},
                                                            {S("imrueCoefficient"), nombre(c, "imruxcoefficient")},
                                                            {S("imruePoints"), points},
                                                            {S("imrueEtat"), 0},
                                                            {S("imrueDispense"), 0},
                                                            {S("imrueParcours"), S("#")}});
    // insert returns the key of the new row, which is enough to read it back. With no scale sent,
    // only a negative mark is refused.
    verifierNotes(c, S("VrelInscriptionUeX"), {{"mrueKey", cle}}, notesUeAilleurs());
    // The caller needs this key to name the row later: cleUx expects it as mruxkey.
    c.setOutput(S("mruxkey"), cle);
}

// Carries an element obtained in an earlier year over to another registration of the same student.
// The source registration is not changed: the transfer is one row holding where the element comes
// from and where it lands. An element is carried over once only, whatever the destination.
void basculerPatrimoine(ProcedureContext& c)
{
    const QVariant idipl = exige(c, "idiplnumero"), mrec = exige(c, "mreckey"), vers = exige(c, "idiplnumeroto"), annee = exige(c, "fannkey");
    const QVariantList avant = valeursDe(c, S("VrelInscriptionEc"), {{"idiplNumero", idipl}, {"mrecKey", mrec}},
                                         {S("fannKey"), S("imrecDispense"), S("imrecSemestre")});
    if (avant.isEmpty())
        c.refuse(20707, sansEc);
    // Two conditions at once: the exemption code must be 10, and the element's year must come
    // strictly before the target year, so an element of the same year is refused.
    if (avant.value(1).toLongLong() != 10 || avant.value(0).toLongLong() >= annee.toLongLong())
        c.refuse(20720, QStringLiteral("Cet E.C. n'est pas un acquis d'une annee anterieure"));
    // The carried element counts in the jury of the registration it lands in: the semester it
    // lands under moves on unchecked, so that a jury grid loaded before is refused.
    avancerSansControle(c, {vers.toLongLong()}, annee.toLongLong(), parite(c, S("msemordreto")));
    const QString etudiants = QStringLiteral("SELECT ETUD_NUMERO FROM %1 WHERE IDIPL_NUMERO = ?").arg(c.table(S("VrelInscriptionEtudiant")));
    const QVariant etudiant = c.scalar(etudiants, {vers});
    if (foundation::isEmptyValue(etudiant))
        c.refuse(20704, QStringLiteral("Inscription administrative introuvable"));
    // One person can have several registrations; both numbers are resolved to the student behind
    // them, which stops an element from passing from one student to another.
    if (etudiant.toLongLong() != c.scalar(etudiants, {idipl}).toLongLong())
        c.refuse(20721, QStringLiteral("Cet E.C. est celui d'un autre etudiant"));
    if (existe(c, S("VrelInscriptionEcPatrimoine"), {{"idiplNumero", idipl}, {"mrecKey", mrec}}))
        c.refuse(20722, QStringLiteral("Cet E.C. est DEJA TRAITE !"));
    // The source semester can be given; otherwise the one stored with the element serves. A given
    // value is stored as sent, without being reduced to a parity, and so is msemordreto below.
    const QVariant semestre = c.isEmpty(S("imrecsemestre")) ? avant.value(2) : nombre(c, "imrecsemestre");
    c.insert(S("VrelInscriptionEcPatrimoine"), {{S("idiplNumero"), idipl},
                                                {S("mrecKey"), mrec},
                                                {S("fannKey"), avant.value(0)},
                                                {S("imrecSemestre"), semestre},
                                                {S("idiplNumeroTo"), vers},
                                                {S("fspnKeyTo"), nombre(c, "fspnkeyto")},
                                                {S("msemOrdreTo"), nombre(c, "msemordreto")},
                                                {S("fannKeyTo"), annee},
                                                {S("imrecTemoin"), S("+")}});
}

} // namespace

void registerInscriptionsProcedures(database::ProcedureRegistry& r)
{
    r.add(S("pLmdInsIue"), inscrireIue);
    r.add(S("pLmdInsIec"), inscrireIec);
    r.add(S("pLmdInsIecCarte"), inscrireIecCarte);
    r.add(S("pLmdInsIueCarte"), inscrireIueCarte);

    r.add(S("pLmdUpdIsemestreDispense"), [](ProcedureContext& c) {
        // The refusals come before any write: first for a jury already held, then for a result it
        // validated. Then the versions move on, and only after that is the row changed.
        refuserSiJuryTenu(c, exige(c, "idiplnumero"));
        const Cle cle = cleSemestre(c);
        refuserSiLigneValidee(c, S("VrelInscriptionSemestre"), cle, S("imrsemEtat"));
        // The semester is known by its own key, so only that one moves on, whereas exemptions
        // below the semester go through avancerVersionsDuSemestre for the whole parity.
        avancerVersionsDesSemestres(c, cle.value(0).second.toLongLong(), {cle.value(1).second.toLongLong()});
        modifier(c, S("VrelInscriptionSemestre"), cle,
                 {{S("imrsemDispense"), codeDispense(c, "imrsemdispense")},
                  {S("imrsemSession1"), nombre(c, "imrsemsession1")},
                  {S("imrsemObtention"), c.argument(S("imrsemobtention"))}},
                 QStringLiteral("Inscription semestre introuvable"));
        // The mark shown is the latest session's.
        QVariantList binds;
        // This must follow the update above, as it reads the session 1 mark just written. With 11
        // in session 1 and nothing in session 2 the mark shown is 11; with 13 in session 2 it
        // stays 13, whatever was sent for session 1.
        const QString w = where(c, S("VrelInscriptionSemestre"), cle, binds);
        c.exec(QStringLiteral("UPDATE %1 SET IMRSEM_SESSION = COALESCE(IMRSEM_SESSION2, IMRSEM_SESSION1) WHERE %2").arg(c.table(S("VrelInscriptionSemestre")), w),
               binds);
        verifierNotes(c, S("VrelInscriptionSemestre"), cle, notesSemestre());
    });
    r.add(S("pLmdUpdIsemestre"), [](ProcedureContext& c) {
        const Cle cle = cleSemestre(c);
        // These semester procedures and the exemptions move the versions on themselves, which is
        // why they are not in the list wrapped at the end. Adding them there would do it twice.
        avancerVersionsDesSemestres(c, cle.value(0).second.toLongLong(), {cle.value(1).second.toLongLong()});
        modifier(c, S("VrelInscriptionSemestre"), cle,
                 {{S("imrsemNoteBase"), nombre(c, "imrsemnotebase")}, {S("imrsemObtention"), c.argument(S("imrsemobtention"))}},
                 QStringLiteral("Inscription semestre introuvable"));
        verifierNotes(c, S("VrelInscriptionSemestre"), cle, notesSemestre());
    });

    r.add(S("pLmdUpdIueDispense"), [](ProcedureContext& c) {
        refuserSiJuryTenu(c, exige(c, "idiplnumero"));
        const Cle cle = cleUe(c);
        refuserSiLigneValidee(c, S("VrelInscriptionUe"), cle, S("imrueEtat"));
        avancerVersionsDuSemestre(c);
        modifier(c, S("VrelInscriptionUe"), cle,
                 {{S("imrueDispense"), codeDispense(c, "imruedispense")}, {S("imrueSession1"), nombre(c, "imruesession1")}}, sansUe);
        verifierNotes(c, S("VrelInscriptionUe"), cle, notesUe());
    });
    r.add(S("pLmdUpdIuxDispense"), [](ProcedureContext& c) {
        const Cle cle = cleUx(c);
        refuserSiLigneValidee(c, S("VrelInscriptionUeX"), cle, S("imrueEtat"));
        avancerVersionsDuSemestre(c);
        modifier(c, S("VrelInscriptionUeX"), cle,
                 {{S("imrueDispense"), codeDispense(c, "imruxdispense")}, {S("imrueSession1"), nombre(c, "imruxsession1")}}, sansUe);
        verifierNotes(c, S("VrelInscriptionUeX"), cle, notesUeAilleurs());
    });
    r.add(S("pLmdUpdIue"), [](ProcedureContext& c) { modifierPropres(c, S("VrelInscriptionUe"), cleUe(c), "imrue", "imrue", notesUe(), sansUe); });
    r.add(S("pLmdUpdIuec"), [](ProcedureContext& c) {
        modifierPropres(c, S("VrelInscriptionUeConserve"), cleUe(c), "imrue", "imrue", notesUe(), sansUe);
    });
    r.add(S("pLmdUpdIux"), [](ProcedureContext& c) {
        modifierPropres(c, S("VrelInscriptionUeX"), cleUx(c), "imrue", "imrux", notesUeAilleurs(), sansUe);
    });
    r.add(S("pLmdDelIux"), [](ProcedureContext& c) {
        parite(c);
        supprimer(c, S("VrelInscriptionUeX"), cleUx(c), sansUe);
    });
    r.add(S("pLmdDelIuec"), [](ProcedureContext& c) {
        parite(c);
        const Cle cle = cleUe(c);
        // The unit goes first, so a missing one is refused before its elements are touched. The
        // elements carried over with it then go through retirerEc, which keeps the activities
        // still used by another registration.
        supprimer(c, S("VrelInscriptionUeConserve"), cle, sansUe);
        for (const auto& e : c.rows(QStringLiteral("SELECT MREC_KEY FROM %1 WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?").arg(c.table(S("VrelInscriptionEcConserve"))),
                                    {cle.value(0).second, cle.value(1).second}))
            retirerEc(c, S("VrelInscriptionEcConserve"), cle.value(0).second, e.value(0), cle.value(2).second);
    });

    r.add(S("pLmdUpdIecDispense"), [](ProcedureContext& c) {
        refuserSiJuryTenu(c, exige(c, "idiplnumero"));
        const Cle cle = cleEc(c);
        // The same exemption serves both kinds of element registration, so the table is found
        // first and used for every step that follows.
        const QString entite = tableEc(c, cle);
        refuserSiLigneValidee(c, entite, cle, S("imrecEtat"));
        avancerVersionsDuSemestre(c);
        modifier(c, entite, cle, {{S("imrecDispense"), codeDispense(c, "imrecdispense")}, {S("imrecSession1"), nombre(c, "imrecsession1")}}, sansEc);
        verifierNotes(c, entite, cle, notesEc());
    });
    r.add(S("pLmdUpdIec"), [](ProcedureContext& c) {
        const Cle cle = cleEc(c);
        // Read before the update because the formula stores it. The scale and coefficient go to
        // whichever table holds the element, and the formula to its own table, shared by both.
        const int par = parite(c);
        modifierPropres(c, tableEc(c, cle), cle, "imrec", "imrec", notesEc(), sansEc);
        formule(c, cle, par);
    });
    r.add(S("pLmdUpdIecc"), [](ProcedureContext& c) {
        modifierPropres(c, S("VrelInscriptionEcConserve"), cleEc(c), "imrec", "imrec", notesEc(), sansEc);
    });
    r.add(S("pLmdDelIecc"), [](ProcedureContext& c) {
        parite(c);
        const Cle cle = cleEc(c);
        // Checked with the year, because retirerEc deletes by student and placement only: without
        // this, a request naming the wrong year would still remove the registration.
        if (!existe(c, S("VrelInscriptionEcConserve"), cle))
            c.refuse(20707, sansEc);
        retirerEc(c, S("VrelInscriptionEcConserve"), cle.value(0).second, cle.value(1).second, cle.value(2).second);
    });
    r.add(S("pLmdUpdIecRefus"), refuserIec);
    r.add(S("pLmdInsIecRemplace"), remplacerIec);
    r.add(S("pLmdDelIecCarte"), supprimerIcarte);

    r.add(S("pLmdUpdIapDispense"), [](ProcedureContext& c) {
        avancerVersionsDuSemestre(c);
        modifier(c, S("VrelInscriptionAp"), {{"idiplNumero", exige(c, "idiplnumero")}, {"mrapKey", exige(c, "mrapkey")}, {"fannKey", exige(c, "fannkey")}},
                 {{S("imrapDispense"), codeDispense(c, "imrapdispense")}}, QStringLiteral("Inscription A.P. introuvable"));
    });
    r.add(S("pLmdUpdIeltDispense"), [](ProcedureContext& c) {
        avancerVersionsDuSemestre(c);
        // This key has four parts in another order than cleUe and its like; it is used by name
        // only, never by position.
        const Cle cle{{"idiplNumero", exige(c, "idiplnumero")}, {"mecKey", exige(c, "meckey")}, {"eeltCode", c.argument(S("eeltcode"))},
                      {"fannKey", exige(c, "fannkey")}};
        modifier(c, S("VrelInscriptionElt"), cle, {{S("ierelDispense"), codeDispense(c, "iereldispense")}, {S("ierelMoyenne"), nombre(c, "ierelmoyenne")}},
                 QStringLiteral("Inscription a l'element d'examen introuvable"));
        verifierNotes(c, S("VrelInscriptionElt"), cle, notesElt());
    });
    r.add(S("pLmdInsIelt"), inscrireIelt);
    r.add(S("pLmdDelIelt"), [](ProcedureContext& c) {
        parite(c);
        supprimer(c, S("VrelInscriptionElt"),
                  {{"idiplNumero", exige(c, "idiplnumero")}, {"mecKey", exige(c, "meckey")}, {"eeltCode", c.argument(S("eeltcode"))},
                   {"fannKey", exige(c, "fannkey")}},
                  QStringLiteral("Inscription a l'element d'examen introuvable"));
    });

    r.add(S("pLmdInsIux"), inscrireIux);
    r.add(S("pLmdInsIecPatrimoine"), basculerPatrimoine);

    // A change of a student's registrations changes what his jury rows and exemptions stand on:
    // it carries the versions of his semester registrations of the half-year, as they do.
    for (const char* nom : {"pLmdInsIue", "pLmdInsIec", "pLmdInsIecCarte", "pLmdUpdIue", "pLmdUpdIuec", "pLmdUpdIux", "pLmdDelIux", "pLmdDelIuec",
                            "pLmdUpdIec", "pLmdUpdIecc", "pLmdDelIecc", "pLmdUpdIecRefus", "pLmdInsIecRemplace", "pLmdDelIecCarte", "pLmdInsIelt",
                            "pLmdDelIelt", "pLmdInsIux"})
        r.add(S(nom), [suite = *r.find(S(nom))](ProcedureContext& c) {
            // Each procedure in this list must therefore be sent the student, the year and the
            // semester, even when its own code does not read them all: pLmdUpdIue never calls
            // parite, yet fails without msemordre.
            ecrireSousLesVersions(c, {exige(c, "idiplnumero").toLongLong()}, exige(c, "fannkey").toLongLong(), parite(c), [&] { suite(c); });
        });
}

} // namespace orvanel
