// The carry-over of a diploma year from the previous year: the associations of unit and element
// placements with those of the previous year, their automatic analysis, and the recovery of the
// students' acquired results with its journal.
#include "database/core/Schema.h"
#include "database/core/VersionsSemestres.h"

#include "foundation/Value.h"

#include <QDateTime>

namespace orvanel {

namespace {

using database::ProcedureContext;

// Exemption code of a result carried from an earlier year, and the codes that lock a registration.
constexpr int kNoteReportee = 12;
// Code 12, which the recovery itself writes, is not in the list, so a result carried once does not
// block a second run. A registration without a code does not block either.
bool dispenseBloquante(const QVariant& code)
{
    const int c = code.toInt();
    return !foundation::isEmptyValue(code) && (c == 1 || c == 3 || c == 8 || c == 20);
}

// What differs between the unit and the element associations.
struct Niveau {
    // The names in this structure are pasted into SQL text, so they must stay constants of the
    // program; keys and other values from the caller go through bind marks.
    const char* association;  // the association entity
    const char* placement;    // the placement entity
    // The recovery also uses this column name on the registration tables, so it must be the same
    // there as in the placement table.
    const char* cle;          // the placement key column
    // Refusals count up from here: associer uses +0 to +2, dissocier +3 and +4. Units thus take
    // 20750 to 20754 and elements 20755 to 20759; a sixth refusal for units would run into the
    // codes of the elements.
    int code;                 // first refusal code
    const char* libelle;      // "U.E." or "E.C."
};
const Niveau kUe{"VrelMaquetteReportUe", "VrelMaquetteRepartitionUe", "MRUE_KEY", 20750, "U.E."};
const Niveau kEc{"VrelMaquetteReportEc", "VrelMaquetteRepartitionEc", "MREC_KEY", 20755, "E.C."};

// Answers null when the placement does not exist, which associer treats the same way as a missing
// key.
QVariant anneeDuPlacement(ProcedureContext& c, const Niveau& n, const QVariant& cle)
{
    const auto r = c.rows(QStringLiteral("SELECT FANN_KEY FROM %1 WHERE %2 = ?").arg(c.table(n.placement), QLatin1String(n.cle)), {cle});
    return r.isEmpty() ? QVariant() : r.first().value(0);
}

// Checks both placements before writing: the new one exists, the old one exists, and their years
// follow each other. The order matters, since the year comparison means something only once both
// years are known.
void associer(ProcedureContext& c, const Niveau& n)
{
    const QVariant neuf = c.argument(QStringLiteral("keynew"));
    const QVariant ancien = c.argument(QStringLiteral("keyold"));
    const QString libelle = QLatin1String(n.libelle);
    const QVariant anneeNeuve = foundation::isEmptyValue(neuf) ? QVariant() : anneeDuPlacement(c, n, neuf);
    if (foundation::isEmptyValue(anneeNeuve))
        c.refuse(n.code, QStringLiteral("%1 de l'annee courante inconnu(e)").arg(libelle));
    const QVariant anneeAncienne = foundation::isEmptyValue(ancien) ? QVariant() : anneeDuPlacement(c, n, ancien);
    if (foundation::isEmptyValue(anneeAncienne))
        c.refuse(n.code + 1, QStringLiteral("%1 de l'annee precedente inconnu(e)").arg(libelle));
    // Years are compared as numbers: a new placement of 2024 accepts an old one of 2023, and
    // neither 2022 nor 2024.
    if (anneeAncienne.toLongLong() != anneeNeuve.toLongLong() - 1)
        c.refuse(n.code + 2, QStringLiteral("%1 associe(e) n'est pas de l'annee precedente").arg(libelle));
    // A pair already present is a quiet success, so repeating the call leaves a single row.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE KEY_NEW = ? AND KEY_OLD = ?").arg(c.table(n.association)), {neuf, ancien}).toLongLong() > 0)
        return;
    c.insert(QLatin1String(n.association), {{QStringLiteral("keyNew"), neuf}, {QStringLiteral("keyOld"), ancien}});
}

// Removes exactly one named pair. Both keys must be given and differ from 0, and a pair that is
// not there is refused rather than ignored, so the caller learns that nothing was deleted.
void dissocier(ProcedureContext& c, const Niveau& n)
{
    const QVariant neuf = c.argument(QStringLiteral("keynew"));
    const QVariant ancien = c.argument(QStringLiteral("keyold"));
    // A missing key never means "any association".
    if (foundation::isEmptyValue(neuf) || foundation::isEmptyValue(ancien) || neuf.toLongLong() == 0 || ancien.toLongLong() == 0)
        c.refuse(n.code + 3, QStringLiteral("Association incomplete"));
    if (c.exec(QStringLiteral("DELETE FROM %1 WHERE KEY_NEW = ? AND KEY_OLD = ?").arg(c.table(n.association)), {neuf, ancien}) == 0)
        c.refuse(n.code + 4, QStringLiteral("Association inconnue"));
}

// The diploma year being worked on: speciality, level of study and year. diplomeDe fills it from
// the arguments, and the queries and journal rows take their keys from it.
struct Diplome {
    QVariant fspn, niveau, annee;
    // Relies on year keys being consecutive numbers: 2024 gives 2023.
    qlonglong precedente() const { return annee.toLongLong() - 1; }
};

// The level comes under a different argument name in the analysis and in the recovery, hence the
// parameter; each also passes its own refusal code. A level below 1 is refused because the
// semester numbers are computed from it: level 0 would give -1 and 0. Text that is no number
// converts to 0 and is refused too.
Diplome diplomeDe(ProcedureContext& c, const QString& niveau, int code)
{
    Diplome d{c.argument(QStringLiteral("fspnkey")), c.argument(niveau), c.argument(QStringLiteral("fannkey"))};
    if (foundation::isEmptyValue(d.fspn) || foundation::isEmptyValue(d.annee) || foundation::isEmptyValue(d.niveau) || d.niveau.toInt() < 1)
        c.refuse(code, QStringLiteral("Formation, niveau ou annee manquant"));
    return d;
}

// The specialities whose tracks of the previous year the diploma year follows: its own, else
// those its progression rows of type 'R' name.
QVariantList specialitesPrecedentes(ProcedureContext& c, const Diplome& d)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 rs JOIN %2 p ON p.MPAR_KEY = rs.MPAR_KEY WHERE p.FSPN_KEY = ? AND rs.FANN_KEY = ?")
                            .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteParcours"));
    // One track row in the previous year is enough for the speciality to follow itself; the
    // progression is then not read at all.
    if (c.scalar(sql, {d.fspn, d.precedente()}).toLongLong() > 0)
        return {d.fspn};
    QVariantList out;
    // The progression rows are looked up by the current year and level, and the speciality they
    // name is the one followed. With no row the list is empty, unitesDe then finds no candidates,
    // and only associations made earlier can still be reported.
    for (const auto& r : c.rows(QStringLiteral("SELECT FSPN_KEY FROM %1 WHERE FPRO_FSPN_KEY = ? AND FPRO_FHAB_NIVEAU = ? AND FANN_KEY = ? "
                                               "AND FPRO_TYPE = 'R' ORDER BY FPRO_KEY")
                                    .arg(c.table("VrelFormationProgression")),
                                {d.fspn, d.niveau, d.annee}))
        out << r.value(0);
    return out;
}

// Unit placements {mrueKey, mueKey, code, label} of the valid tracks of the specialities at one
// semester number of a year.
QList<QVariantList> unitesDe(ProcedureContext& c, const QVariantList& specialites, qlonglong annee, int semestre)
{
    // An empty list would produce "IN ()", which is not valid SQL, so it ends here with no units.
    if (specialites.isEmpty())
        return {};
    QVariantList binds = specialites;
    // Binds follow the order of the marks in the text: first one per speciality, then the year,
    // then the semester number.
    binds << annee << semestre;
    // DISTINCT keeps a unit from coming back once per track when several tracks share its
    // semester. The order by placement key also decides which unit wins in the analysis when two
    // carry the same code.
    return c.rows(QStringLiteral("SELECT DISTINCT ru.MRUE_KEY, ru.MUE_KEY, u.MUE_CODE, u.MUE_LIBELLE FROM %1 rs "
                                 "JOIN %2 p ON p.MPAR_KEY = rs.MPAR_KEY JOIN %3 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                 "JOIN %4 ru ON ru.MSEM_KEY = rs.MSEM_KEY JOIN %5 u ON u.MUE_KEY = ru.MUE_KEY "
                                 "WHERE p.FSPN_KEY IN (%6) AND p.MPAR_VALIDITE = 'O' AND rs.FANN_KEY = ? AND s.MSEM_ORDRE = ? ORDER BY ru.MRUE_KEY")
                      .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteParcours"), c.table("VrelMaquetteSemestre"),
                           c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteUe"), database::bindMarks(specialites.size())),
                  binds);
}

// Element placements {mrecKey, code, label} of a unit in a year.
QList<QVariantList> elementsDe(ProcedureContext& c, const QVariant& mueKey, const QVariant& annee)
{
    // The unit key alone does not settle the year, so the year is filtered as well; callers pass
    // the unit key (mueKey), not the key of its placement.
    return c.rows(QStringLiteral("SELECT re.MREC_KEY, e.MEC_CODE, e.MEC_LIBELLE FROM %1 re JOIN %2 e ON e.MEC_KEY = re.MEC_KEY "
                                 "WHERE re.MUE_KEY = ? AND re.FANN_KEY = ? ORDER BY re.MREC_KEY")
                      .arg(c.table("VrelMaquetteRepartitionEc"), c.table("VrelMaquetteEc")),
                  {mueKey, annee});
}

// Previous placements linked to a new one, smallest key first. The fixed order matters to the
// analysis, which reports only the first; the recovery searches on all of them.
QVariantList anciensDe(ProcedureContext& c, const Niveau& n, const QVariant& neuf)
{
    QVariantList out;
    for (const auto& r : c.rows(QStringLiteral("SELECT KEY_OLD FROM %1 WHERE KEY_NEW = ? ORDER BY KEY_OLD").arg(c.table(n.association)), {neuf}))
        out << r.value(0);
    return out;
}

// Rebuilds the analysis rows of one diploma year: the old rows are deleted, then each unit and
// element of its two semesters is paired by code and noted with the outcome. The associations
// themselves are kept, so a second run reports as "DEJA ASSOCIE" what the first one created.
void analyser(ProcedureContext& c)
{
    const Diplome d = diplomeDe(c, QStringLiteral("mrananneesuivie"), 20765);
    c.exec(QStringLiteral("DELETE FROM %1 WHERE FSPN_KEY = ? AND MRAN_ANNEE_SUIVIE = ? AND FANN_KEY = ?").arg(c.table("VrelMaquetteReportAnalyse")),
           {d.fspn, d.niveau, d.annee});
    const QVariantList anciennes = specialitesPrecedentes(c, d);
    // Writes one analysis row, for a unit or an element; the previous key and code are null when
    // no match was found.
    auto noter = [&](int semestre, const char* type, const QVariant& neuf, const QVariant& code, const QVariant& libelle, const QVariant& ancien,
                     const QVariant& codeAncien, const QString& resultat) {
        c.insert(QStringLiteral("VrelMaquetteReportAnalyse"),
                 {{QStringLiteral("fspnKey"), d.fspn}, {QStringLiteral("mranAnneeSuivie"), d.niveau}, {QStringLiteral("fannKey"), d.annee},
                  {QStringLiteral("mranSemestre"), semestre}, {QStringLiteral("mranType"), QLatin1String(type)}, {QStringLiteral("mranKeyNew"), neuf},
                  {QStringLiteral("mranCodeNew"), code}, {QStringLiteral("mranLibelleNew"), libelle}, {QStringLiteral("mranKeyOld"), ancien},
                  {QStringLiteral("mranCodeOld"), codeAncien}, {QStringLiteral("mranResultat"), resultat}});
    };
    // Pairs one placement by code among the candidates {key, code}; answers the previous key.
    auto apparier = [&](const Niveau& n, const QVariant& neuf, const QVariant& code, const QList<QVariantList>& candidats, QVariant* codeAncien,
                        QString* resultat) -> QVariant {
        // Existing associations, also those made by hand, take precedence over the code and are
        // never replaced here.
        const QVariantList deja = anciensDe(c, n, neuf);
        if (!deja.isEmpty()) {
            *resultat = QStringLiteral("DEJA ASSOCIE");
            // The previous code is known only if the linked placement is among the candidates;
            // otherwise the row keeps the key with an empty code.
            for (const auto& k : candidats)
                if (k.value(0).toLongLong() == deja.first().toLongLong())
                    *codeAncien = k.value(1);
            return deja.first();
        }
        // Codes must be equal to the letter, and the first candidate that fits wins. Candidates
        // are not used up, so two new placements with the same code are both linked to the same
        // previous one.
        for (const auto& k : candidats)
            if (k.value(1).toString() == code.toString()) {
                // No check for a duplicate pair is needed: this point is reached only when the new
                // placement has no association.
                c.insert(QLatin1String(n.association), {{QStringLiteral("keyNew"), neuf}, {QStringLiteral("keyOld"), k.value(0)}});
                *codeAncien = k.value(1);
                *resultat = QStringLiteral("ASSOCIE");
                return k.value(0);
            }
        *resultat = QStringLiteral("SANS CORRESPONDANCE");
        return {};
    };
    const int niveau = d.niveau.toInt();
    // Level 1 covers semesters 1 and 2, level 3 covers 5 and 6. Units are matched only within the
    // same semester number of the two years.
    for (int semestre : {2 * niveau - 1, 2 * niveau}) {
        const QList<QVariantList> precedentes = unitesDe(c, anciennes, d.precedente(), semestre);
        QList<QVariantList> candidatsUe;
        // Reduces {mrueKey, mueKey, code, label} to the {key, code} form that apparier expects,
        // hence columns 0 and 2.
        for (const auto& u : precedentes)
            candidatsUe << QVariantList{u.value(0), u.value(2)};
        for (const auto& u : unitesDe(c, {d.fspn}, d.annee.toLongLong(), semestre)) {
            QVariant codeAncien;
            QString resultat;
            // Must come before the elements: it may insert the unit association that the search
            // for element candidates reads back just below.
            const QVariant ancien = apparier(kUe, u.value(0), u.value(2), candidatsUe, &codeAncien, &resultat);
            noter(semestre, "UE", u.value(0), u.value(2), u.value(3), ancien, codeAncien, resultat);
            // The elements of the previous unit(s) the unit follows.
            QList<QVariantList> candidatsEc;
            // All associated units count here, not just the one reported. If a unit follows two
            // earlier units, the elements of both are candidates. A unit with no association gives
            // none, so its elements can only be "DEJA ASSOCIE" or "SANS CORRESPONDANCE".
            for (const QVariant& k : anciensDe(c, kUe, u.value(0)))
                for (const auto& p : precedentes)
                    if (p.value(0).toLongLong() == k.toLongLong())
                        for (const auto& e : elementsDe(c, p.value(1), d.precedente()))
                            candidatsEc << QVariantList{e.value(0), e.value(1)};
            for (const auto& e : elementsDe(c, u.value(1), d.annee)) {
                QVariant codeEc;
                QString resultatEc;
                const QVariant ancienEc = apparier(kEc, e.value(0), e.value(1), candidatsEc, &codeEc, &resultatEc);
                noter(semestre, "EC", e.value(0), e.value(1), e.value(2), ancienEc, codeEc, resultatEc);
            }
        }
    }
}

// One kind of registration the recovery carries: units or elements.
struct Report {
    // Points at kUe or kEc, which live as long as the program, so copies of the structure stay
    // valid.
    const Niveau* niveau;
    const char* type;        // journal type
    const char* inscription; // registration entity
    // Used in two forms: as it stands for SQL columns (IMRUE_SESSION1) and in lower case for
    // entity fields (imrueSession1).
    const char* prefixe;     // column prefix ("IMRUE", "IMREC")
    // The current registrations of a student at a semester number: {key, placement, code, label, exemption, state}.
    QString courantes;
};

// Units come first, then elements if asked for; the summary line of each semester follows this
// order. Both queries must return the same six columns in the same positions, because recuperer
// reads them by index, and both take the registration number and then the semester number as
// binds.
QList<Report> reports(ProcedureContext& c, bool elements)
{
    QList<Report> out;
    out << Report{&kUe, "UE", "VrelInscriptionUe", "IMRUE",
                  QStringLiteral("SELECT i.IMRUE_KEY, i.MRUE_KEY, u.MUE_CODE, u.MUE_LIBELLE, i.IMRUE_DISPENSE, i.IMRUE_ETAT FROM %1 i "
                                 "JOIN %2 ru ON ru.MRUE_KEY = i.MRUE_KEY JOIN %3 s ON s.MSEM_KEY = ru.MSEM_KEY JOIN %4 u ON u.MUE_KEY = ru.MUE_KEY "
                                 "WHERE i.IDIPL_NUMERO = ? AND s.MSEM_ORDRE = ? ORDER BY u.MUE_CODE")
                      .arg(c.table("VrelInscriptionUe"), c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteSemestre"),
                           c.table("VrelMaquetteUe"))};
    // An element has its semester through the unit placement stored on its registration, which is
    // why this query joins the unit placement as well as the element placement.
    if (elements)
        out << Report{&kEc, "EC", "VrelInscriptionEc", "IMREC",
                      QStringLiteral("SELECT i.IMREC_KEY, i.MREC_KEY, e.MEC_CODE, e.MEC_LIBELLE, i.IMREC_DISPENSE, i.IMREC_ETAT FROM %1 i "
                                     "JOIN %2 ru ON ru.MRUE_KEY = i.MRUE_KEY JOIN %3 s ON s.MSEM_KEY = ru.MSEM_KEY "
                                     "JOIN %4 re ON re.MREC_KEY = i.MREC_KEY JOIN %5 e ON e.MEC_KEY = re.MEC_KEY "
                                     "WHERE i.IDIPL_NUMERO = ? AND s.MSEM_ORDRE = ? ORDER BY e.MEC_CODE")
                          .arg(c.table("VrelInscriptionEc"), c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteSemestre"),
                               c.table("VrelMaquetteRepartitionEc"), c.table("VrelMaquetteEc"))};
    return out;
}

// Carries acquired results of the previous year into the current registrations, for one student or
// for all. Arguments are checked first, then the old journal lines are deleted, then each student
// is handled semester by semester. Each registration met leaves one journal line, whether it was
// carried or why it was not, and each semester ends with a "SEM" line.
void recuperer(ProcedureContext& c, bool elements, bool unSemestre)
{
    const Diplome d = diplomeDe(c, QStringLiteral("mrjoanneesuivie"), 20760);
    const QVariant numero = c.argument(QStringLiteral("etudnumero"));
    // A missing number is refused instead of being read as 0, since 0 means all students.
    if (foundation::isEmptyValue(numero) || numero.toLongLong() < 0)
        c.refuse(20761, QStringLiteral("Numero d'etudiant invalide (0 pour tout le monde)"));
    const bool tous = numero.toLongLong() == 0;
    const int niveau = d.niveau.toInt();
    QList<int> semestres{2 * niveau - 1, 2 * niveau};
    if (unSemestre) {
        const int s = int(c.integer(QStringLiteral("msemordre")));
        // For level 2 only semesters 3 and 4 are accepted.
        if (!semestres.contains(s))
            c.refuse(20762, QStringLiteral("Semestre hors du niveau"));
        semestres = {s};
    }

    QString sql = QStringLiteral("SELECT IDIPL_NUMERO, ETUD_NUMERO, ADR_NOM, ADR_PRENOM FROM %1 WHERE FANN_KEY = ? AND FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = ?")
                      .arg(c.table("VrelInscriptionEtudiant"));
    QVariantList binds{d.annee, d.fspn, d.niveau};
    if (!tous) {
        sql += QStringLiteral(" AND ETUD_NUMERO = ?");
        binds << numero;
    }
    const QList<QVariantList> etudiants = c.rows(sql + QStringLiteral(" ORDER BY ADR_NOM, ADR_PRENOM, ETUD_NUMERO"), binds);
    // Checked before the journal is deleted, so an unknown student erases nothing. For all
    // students an empty list is no error: the journal is simply left empty.
    if (!tous && etudiants.isEmpty())
        c.refuse(20763, QStringLiteral("Etudiant inconnu dans cette formation"));

    // The journal of what is done again goes first.
    QString efface = QStringLiteral("DELETE FROM %1 WHERE FSPN_KEY = ? AND MRJO_ANNEE_SUIVIE = ? AND FANN_KEY = ? AND MRJO_SEMESTRE IN (%2)")
                         .arg(c.table("VrelMaquetteReportJournal"), database::bindMarks(semestres.size()));
    // The order has to match the marks: speciality, level, year, one per semester, and last the
    // student number if there is one. The type is not a condition, so a run for units alone also
    // removes the element lines of an earlier run.
    QVariantList effaceBinds{d.fspn, d.niveau, d.annee};
    for (int s : semestres)
        effaceBinds << s;
    if (!tous) {
        efface += QStringLiteral(" AND ETUD_NUMERO = ?");
        effaceBinds << numero;
    }
    c.exec(efface, effaceBinds);

    // Taken once, so that all journal lines of a run carry the same date.
    const QDateTime maintenant = QDateTime::currentDateTime();
    const QList<Report> sortes = reports(c, elements);
    // The carry-over loads nothing: the versions of each student it writes move on unchecked, so
    // that a jury window loaded before does not put its marks back over the carried ones.
    QList<qlonglong> reprisPour;
    for (const auto& etudiant : etudiants) {
        // Defined inside the loop so that each line takes the identity of the current student.
        auto journal = [&](const char* type, int semestre, const QVariant& code, const QVariant& libelle, const QVariant& note, const QVariant& etat,
                           const QString& message) {
            c.insert(QStringLiteral("VrelMaquetteReportJournal"),
                     {{QStringLiteral("fspnKey"), d.fspn}, {QStringLiteral("mrjoAnneeSuivie"), d.niveau}, {QStringLiteral("fannKey"), d.annee},
                      {QStringLiteral("mrjoType"), QLatin1String(type)}, {QStringLiteral("mrjoSemestre"), semestre},
                      {QStringLiteral("idiplNumero"), etudiant.value(0)}, {QStringLiteral("etudNumero"), etudiant.value(1)},
                      {QStringLiteral("adrNom"), etudiant.value(2)}, {QStringLiteral("adrPrenom"), etudiant.value(3)}, {QStringLiteral("mrjoCode"), code},
                      {QStringLiteral("mrjoLibelle"), libelle}, {QStringLiteral("mrjoNote"), note}, {QStringLiteral("mrjoEtat"), etat},
                      {QStringLiteral("mrjoMessage"), message}, {QStringLiteral("mrjoDate"), maintenant}});
        };
        // Registrations of the previous year are searched by student number in any speciality, so
        // a student who changed diploma is still found.
        QVariantList avant;
        for (const auto& r : c.rows(QStringLiteral("SELECT IDIPL_NUMERO FROM %1 WHERE ETUD_NUMERO = ? AND FANN_KEY = ?").arg(c.table("VrelInscriptionEtudiant")),
                                    {etudiant.value(1), d.precedente()}))
            avant << r.value(0);
        for (int semestre : semestres) {
            const QString titre = QStringLiteral("Semestre %1").arg(semestre);
            // Without an earlier registration there is nothing to look up: the semester gets this
            // single line and no line per unit or element.
            if (avant.isEmpty()) {
                journal("SEM", semestre, QString::number(semestre), titre, {}, {},
                        QStringLiteral("Pas d'inscription en %1").arg(d.precedente()));
                continue;
            }
            QStringList bilan;
            for (const Report& sorte : sortes) {
                const QString p = QLatin1String(sorte.prefixe);
                int repris = 0;
                for (const auto& courante : c.rows(sorte.courantes, {etudiant.value(0), semestre})) {
                    const QVariantList anciens = anciensDe(c, *sorte.niveau, courante.value(1));
                    auto noter = [&](const QVariant& note, const QVariant& etat, const QString& message) {
                        journal(sorte.type, semestre, courante.value(2), courante.value(3), note, etat, message);
                    };
                    if (anciens.isEmpty()) {
                        noter({}, {}, QStringLiteral("Pas d'association"));
                        continue;
                    }
                    // Registration numbers first, then previous placements, as the two IN lists
                    // appear in the query. Neither list can be empty here, both cases having been
                    // left above.
                    QVariantList b = avant;
                    b << anciens;
                    const auto precedent = c.rows(QStringLiteral("SELECT %1_SESSION1, %1_SESSION2, %1_ETAT, %1_POINTS, %1_NOTE_BASE FROM %2 "
                                                                 "WHERE IDIPL_NUMERO IN (%3) AND %4 IN (%5) ORDER BY %1_KEY")
                                                      .arg(p, c.table(sorte.inscription), database::bindMarks(avant.size()), QLatin1String(sorte.niveau->cle),
                                                           database::bindMarks(anciens.size())),
                                                  b);
                    if (precedent.isEmpty()) {
                        noter({}, {}, QStringLiteral("Pas d'inscription en %1").arg(d.precedente()));
                        continue;
                    }
                    // If several earlier registrations match, only the one with the lowest key is
                    // read.
                    const QVariantList& r = precedent.first();
                    // The second session replaces the first whenever it is filled, even if lower:
                    // 8 then 11 gives 11, 11 then 8 gives 8, and 9 with no second session gives 9.
                    const QVariant note = foundation::isEmptyValue(r.value(1)) ? r.value(0) : r.value(1);
                    const QVariant etat = r.value(2);
                    // Only a state above 0 counts as acquired; the mark is still written in the
                    // journal so that the reason can be seen.
                    if (foundation::isEmptyValue(etat) || etat.toInt() <= 0) {
                        noter(note, etat, QStringLiteral("Non acquis en %1").arg(d.precedente()));
                        continue;
                    }
                    // What this year's jury validated stays as it is; a result carried before may be carried again.
                    if (courante.value(5).toInt() > 0 && courante.value(4).toInt() != kNoteReportee) {
                        noter(note, etat, QStringLiteral("Valide par le jury : inchange"));
                        continue;
                    }
                    // Comes after the jury test, so a registration that is both validated and
                    // exempted is reported as validated.
                    if (dispenseBloquante(courante.value(4))) {
                        noter(note, etat, QStringLiteral("Dispense %1 : inchange").arg(courante.value(4).toInt()));
                        continue;
                    }
                    // The mark kept goes into session 1 and session 2 is cleared, so a carry-over
                    // the following year reads the same mark again. The state is copied as it was,
                    // and code 12 marks the row as one that a new run may overwrite.
                    QVariantMap valeurs{{p.toLower() + QStringLiteral("Dispense"), kNoteReportee}, {p.toLower() + QStringLiteral("Session1"), note},
                                        {p.toLower() + QStringLiteral("Session2"), QVariant()}, {p.toLower() + QStringLiteral("Etat"), etat},
                                        {p.toLower() + QStringLiteral("Points"), r.value(3)}};
                    // An empty base mark is left out of the update, so that it does not erase the
                    // one already on the registration.
                    if (!foundation::isEmptyValue(r.value(4)))
                        valeurs.insert(p.toLower() + QStringLiteral("NoteBase"), r.value(4));
                    c.update(QLatin1String(sorte.inscription), valeurs, {{p.toLower() + QStringLiteral("Key"), courante.value(0)}});
                    noter(note, etat, QStringLiteral("Repris"));
                    ++repris;
                    // A student appears once in the list, however many units, elements and
                    // semesters were carried.
                    if (!reprisPour.contains(etudiant.value(0).toLongLong()))
                        reprisPour << etudiant.value(0).toLongLong();
                }
                // With 3 units and 5 elements the summary becomes "3 U.E. repris, 5 E.C. repris";
                // a count of 0 is written too.
                bilan << QStringLiteral("%1 %2 repris").arg(repris).arg(QLatin1String(sorte.niveau->libelle));
            }
            journal("SEM", semestre, QString::number(semestre), titre, {}, {}, bilan.join(QStringLiteral(", ")));
        }
    }
    // A single call once all results are written; students who only received journal lines are not
    // in the list.
    avancerSansControle(c, reprisPour, d.annee.toLongLong(), -1);
}

} // namespace

// Binds the procedure names to the functions above. Those taking more than the context are wrapped
// in a lambda that fixes the level or the options. For the journal procedures, 0 carries units
// only and 1 adds the elements; the suffix S limits the run to one semester and makes the argument
// msemordre necessary.
void registerReportProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdUpdMreportAnalyse"), analyser);
    r.add(QStringLiteral("pLmdUpdMreportUe"), [](ProcedureContext& c) { associer(c, kUe); });
    r.add(QStringLiteral("pLmdDelMreportUe"), [](ProcedureContext& c) { dissocier(c, kUe); });
    r.add(QStringLiteral("pLmdUpdMreportEc"), [](ProcedureContext& c) { associer(c, kEc); });
    r.add(QStringLiteral("pLmdDelMreportEc"), [](ProcedureContext& c) { dissocier(c, kEc); });
    r.add(QStringLiteral("pLmdUpdMreportJournal0"), [](ProcedureContext& c) { recuperer(c, false, false); });
    r.add(QStringLiteral("pLmdUpdMreportJournal1"), [](ProcedureContext& c) { recuperer(c, true, false); });
    r.add(QStringLiteral("pLmdUpdMreportJournal0S"), [](ProcedureContext& c) { recuperer(c, false, true); });
    r.add(QStringLiteral("pLmdUpdMreportJournal1S"), [](ProcedureContext& c) { recuperer(c, true, true); });
}

} // namespace orvanel
