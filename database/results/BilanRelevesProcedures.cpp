/*
 * Fills and clears a per-user work table of transcript rows, built from the marks, credits and
 * mentions stored on student registrations. The fill procedures check their parameters, delete the
 * user's earlier rows and end in remplirReleve, which reads a track-semester with a handful of
 * bulk queries and joins the results in memory by registration number. The registration-sheet
 * procedures pass through remplirFiche, which calls it once per track-semester found for the
 * student. Deleting has to come before filling, because the fill only inserts and would otherwise
 * leave two copies of a row. The exchange edition also writes credits back to the registration
 * tables first, so that the fill then reads the settled values.
 */
#include "database/core/Schema.h"

#include "foundation/Decimal.h"
#include "foundation/Value.h"

#include <QDateTime>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <optional>

namespace orvanel {

namespace {

// The values stay QVariant so that a null label read from the database reaches the work row as
// null instead of turning into an empty text.
struct Mention {
    QVariant code, libelle, court;
};

// The mentions a result's text may hold: the floors' codes, and the jury's failure and
// compensation, coded 6 and 5 as the grid saves them.
QHash<QString, Mention> mentions(database::ProcedureContext& c)
{
    // Keyed by the trimmed code, since resultat trims the stored text before looking it up;
    // trimming one side only would make padded codes miss. The lookup is case-sensitive.
    QHash<QString, Mention> m;
    for (const auto& r : c.rows(QStringLiteral("SELECT CMEN_CODE, CMEN_KEY, CMEN_LIBELLE, CMEN_LIBELLE_COURT FROM %1")
                                    .arg(c.table(QStringLiteral("VrelConstanteMention")))))
        m.insert(r.value(0).toString().trimmed(), {r.value(1), r.value(2), r.value(3)});
    // Inserted after the query's rows on purpose of precedence: QHash::insert replaces an existing
    // key, so these two entries win over a floor that has the same code.
    m.insert(QStringLiteral("Aj"), {6, QStringLiteral("Ajourné"), QStringLiteral("Aj")});
    m.insert(QStringLiteral("RC"), {5, QStringLiteral("Admis par compensation"), QStringLiteral("RC")});
    return m;
}

// The fields of one level (imrsem, imrue, imrec) for both sessions from a stored result: the
// registration keeps one mention and one credit value for the latest session.
void resultat(QVariantMap& ligne, const QString& n, const QVariant& etat, const QVariant& note1, const QVariant& note2,
              const QVariant& obtention, const QVariant& points, const QHash<QString, Mention>& m, bool avecCourt)
{
    // A text that matches no code, an empty one included, gives mention code 0 with null labels,
    // so the row still gets its mention fields. For example " RC " is trimmed to "RC" and gives
    // code 5 with "Admis par compensation".
    const Mention mention = m.value(foundation::displayText(obtention).trimmed(), Mention{0, QVariant(), QVariant()});
    ligne.insert(n + QStringLiteral("Etat"), foundation::isEmptyValue(etat) ? QVariant(0) : etat);
    // Only the mark differs between the two passes; points and mention are written identically
    // under both suffixes. With n = "imrue" and marks 8 and 11, imrueMoyenne1 and imrueNote1 get
    // 8, imrueMoyenne2 and imrueNote2 get 11, and imruePoints1 equals imruePoints2.
    for (const QString s : {QStringLiteral("1"), QStringLiteral("2")}) {
        const QVariant note = s == QLatin1String("1") ? note1 : note2;
        ligne.insert(n + QStringLiteral("Moyenne") + s, note);
        ligne.insert(n + QStringLiteral("Note") + s, note);
        ligne.insert(n + QStringLiteral("Points") + s, points);
        ligne.insert(n + QStringLiteral("Mention") + s, mention.code);
        ligne.insert(n + QStringLiteral("MentionLibelle") + s, mention.libelle);
        // The short label is asked for at semester level only; the unit and element calls pass
        // false, so their rows carry no such key.
        if (avecCourt)
            ligne.insert(n + QStringLiteral("MentionLibelleCourt") + s, mention.court);
    }
}

// Tells whether a semester registration is left out, both of the ranking and of the printed rows,
// so the two stay consistent. A null dispense converts to 0 and keeps the student in. Units and
// elements are not filtered by it: their dispense value is copied into the row instead.
bool horsReleve(const QVariant& dispense)
{
    const int d = dispense.toInt();
    return d == 3 || d == 8 || d == 9 || d == 99;
}

// The rank of each student of the track-semester by the semester mark of the session (a semester
// settled in session 1 keeps its session-1 mark in session 2), "Rang : 2 / 25"; equal marks share
// a rank; a student without a mark has none and is not counted.
QHash<qlonglong, QString> rangs(database::ProcedureContext& c, qlonglong mrsem, qlonglong annee, int session)
{
    QList<QPair<foundation::Decimal, qlonglong>> notes;
    for (const auto& r : c.rows(QStringLiteral("SELECT r.IDIPL_NUMERO, r.IMRSEM_ETAT, r.IMRSEM_SESSION1, r.IMRSEM_SESSION2, r.IMRSEM_DISPENSE "
                                               "FROM %1 r JOIN %2 i ON i.IDIPL_NUMERO = r.IDIPL_NUMERO WHERE r.MRSEM_KEY = ? AND r.FANN_KEY = ?")
                                    .arg(c.table(QStringLiteral("VrelInscriptionSemestre")), c.table(QStringLiteral("VrelInscriptionEtudiant"))),
                                {mrsem, annee})) {
        if (horsReleve(r.value(4)))
            continue;
        // State 1 means settled in session 1, so such a semester is ranked on its session-1 mark
        // even when session 2 is asked for. The same test picks the compensation result in
        // remplirReleve; change both together.
        const bool deSession2 = session == 2 && r.value(1).toInt() != 1;
        const QVariant note = deSession2 ? r.value(3) : r.value(2);
        if (foundation::isEmptyValue(note))
            continue;
        // A mark that does not convert to a decimal is skipped like an empty one, so it lowers the
        // total shown after the slash as well. Decimal values also make the equality of marks
        // exact for the shared ranks below.
        if (const std::optional<foundation::Decimal> n = foundation::Decimal::fromVariant(note))
            notes << qMakePair(*n, r.value(0).toLongLong());
    }
    // Best mark first, written with the operands swapped so that only operator< is needed. The
    // sort is not stable, which does no harm: equal marks receive the same rank whatever their
    // order.
    std::sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    QHash<qlonglong, QString> out;
    // The rank moves only when the mark drops, and then jumps to the position in the list. Marks
    // 14, 12, 12, 10 give ranks 1, 2, 2, 4, each "/ 4". The variable rang lives across iterations
    // so that a tie keeps the value of the line before.
    for (int k = 0, rang = 0; k < notes.size(); ++k) {
        if (k == 0 || notes[k].first < notes[k - 1].first)
            rang = k + 1;
        out.insert(notes[k].second, QStringLiteral("Rang : %1 / %2").arg(rang).arg(notes.size()));
    }
    return out;
}

// Writes the work-table rows of a track-semester for the user: every student, or only one.
void remplirReleve(database::ProcedureContext& c, qlonglong dlog, qlonglong annee, qlonglong mrsem, const QVariant& etudiant)
{
    // Resolves the track-semester to its curriculum semester for the year. Both keys are needed
    // later: registrations are read by MRSEM_KEY, while units, extra lines and compensation rules
    // hang on MSEM_KEY.
    const auto semestre = c.rows(QStringLiteral("SELECT rs.MSEM_KEY, s.MSEM_ORDRE, s.MSEM_NOTE_BASE FROM %1 rs JOIN %2 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                                "WHERE rs.MRSEM_KEY = ? AND rs.FANN_KEY = ?")
                                     .arg(c.table(QStringLiteral("VrelMaquetteRepartitionSem")), c.table(QStringLiteral("VrelMaquetteSemestre"))),
                                 {mrsem, annee});
    // With no such placement in the year, nothing is inserted; the callers have already deleted
    // the earlier rows, so the work table then simply holds none for this track-semester.
    if (semestre.isEmpty())
        return;
    const QVariant msem = semestre.first().value(0), ordre = semestre.first().value(1);
    const QHash<QString, Mention> m = mentions(c);

    // The filter text and its bind values grow together. The same pair serves the student query
    // and the duSemestre subquery, so a condition added to one must be added to the other, in the
    // same order.
    QString filtre;
    QVariantList binds{mrsem, annee};
    if (!foundation::isEmptyValue(etudiant)) {
        filtre = QStringLiteral(" AND i.ETUD_NUMERO = ?");
        binds << etudiant;
    }
    const QString inscrits = c.table(QStringLiteral("VrelInscriptionSemestre"));
    const QString etudiants = c.table(QStringLiteral("VrelInscriptionEtudiant"));
    // The first placeholder sits in the SELECT list, inside COALESCE, so the default mark base is
    // bound ahead of the track-semester and year. The base comes from the registration, else from
    // the curriculum semester, else 20.
    const auto semestres =
        c.rows(QStringLiteral("SELECT r.IDIPL_NUMERO, i.ETUD_NUMERO, i.ADR_NOM, i.ADR_PRENOM, r.IMRSEM_ETAT, r.IMRSEM_SESSION1, "
                              "r.IMRSEM_SESSION2, r.IMRSEM_OBTENTION, r.IMRSEM_POINTS, COALESCE(r.IMRSEM_NOTE_BASE, ?), r.IMRSEM_DISPENSE "
                              "FROM %1 r JOIN %2 i ON i.IDIPL_NUMERO = r.IDIPL_NUMERO WHERE r.MRSEM_KEY = ? AND r.FANN_KEY = ?%3 "
                              "ORDER BY i.ADR_NOM, i.ADR_PRENOM, i.ETUD_NUMERO")
                   .arg(inscrits, etudiants, filtre),
               QVariantList{foundation::isEmptyValue(semestre.first().value(2)) ? QVariant(20) : semestre.first().value(2)} + binds);

    // Units and elements of every student of the track-semester, each read once.
    const QString duSemestre = QStringLiteral(" IN (SELECT r.IDIPL_NUMERO FROM %1 r JOIN %2 i ON i.IDIPL_NUMERO = r.IDIPL_NUMERO "
                                              "WHERE r.MRSEM_KEY = ? AND r.FANN_KEY = ?%3)")
                                   .arg(inscrits, etudiants, filtre);
    // The lists keep the order in which the queries return their rows, so the ORDER BY clauses
    // below decide the order in which the work rows are inserted for a student.
    QHash<qlonglong, QList<QVariantList>> ues, uesX;
    QHash<QPair<qlonglong, qlonglong>, QList<QVariantList>> ecs; // by registration and unit placement
    // MSEM_KEY is bound before binds because its placeholder precedes the duSemestre subquery in
    // the statement. The queries that follow obey the same rule: their own values first, then the
    // subquery's.
    for (const auto& u : c.rows(QStringLiteral("SELECT iu.IDIPL_NUMERO, ru.MRUE_KEY, u.MUE_CODE, u.MUE_LIBELLE, ru.MRUE_ORDRE, iu.IMRUE_ETAT, "
                                               "iu.IMRUE_SESSION1, iu.IMRUE_SESSION2, iu.IMRUE_OBTENTION, iu.IMRUE_POINTS, "
                                               "iu.IMRUE_DISPENSE FROM %1 iu JOIN %2 ru ON ru.MRUE_KEY = iu.MRUE_KEY "
                                               "JOIN %3 u ON u.MUE_KEY = ru.MUE_KEY WHERE ru.MSEM_KEY = ? AND iu.IDIPL_NUMERO%4 "
                                               "ORDER BY ru.MRUE_ORDRE, u.MUE_CODE")
                                    .arg(c.table(QStringLiteral("VrelInscriptionUe")), c.table(QStringLiteral("VrelMaquetteRepartitionUe")),
                                         c.table(QStringLiteral("VrelMaquetteUe")), duSemestre),
                                QVariantList{msem} + binds))
        ues[u.value(0).toLongLong()] << u;
    // Elements are grouped under registration and unit placement together, because the same
    // placement is shared by many students. Credits fall back on the curriculum element when the
    // registration has none, and the mark base goes from registration to placement to 20.
    for (const auto& e : c.rows(QStringLiteral("SELECT ie.IDIPL_NUMERO, ie.MRUE_KEY, re.MREC_KEY, e.MEC_CODE, e.MEC_LIBELLE, re.MREC_ORDRE, "
                                               "ie.IMREC_ETAT, ie.IMREC_SESSION1, ie.IMREC_SESSION2, ie.IMREC_OBTENTION, "
                                               "COALESCE(ie.IMREC_POINTS, e.MEC_POINTS), ie.IMREC_DISPENSE, ie.IMREC_ABSENCE1, ie.IMREC_ABSENCE2, "
                                               "COALESCE(ie.IMREC_NOTE_BASE, re.MREC_NOTE_BASE, 20) FROM %1 ie "
                                               "JOIN %2 re ON re.MREC_KEY = ie.MREC_KEY JOIN %3 e ON e.MEC_KEY = re.MEC_KEY "
                                               "WHERE ie.FANN_KEY = ? AND ie.IDIPL_NUMERO%4 ORDER BY re.MREC_ORDRE, e.MEC_CODE")
                                    .arg(c.table(QStringLiteral("VrelInscriptionEc")), c.table(QStringLiteral("VrelMaquetteRepartitionEc")),
                                         c.table(QStringLiteral("VrelMaquetteEc")), duSemestre),
                                QVariantList{annee} + binds))
        ecs[qMakePair(e.value(0).toLongLong(), e.value(1).toLongLong())] << e;
    // These units carry no elements, so they are kept apart from ues and each becomes a row of its
    // own further down.
    for (const auto& x : c.rows(QStringLiteral("SELECT x.IDIPL_NUMERO, x.MRUX_KEY, mx.MUE_CODE, mx.MUE_LIBELLE, x.IMRUE_ETAT, x.IMRUE_SESSION1, "
                                               "x.IMRUE_SESSION2, x.IMRUE_OBTENTION, COALESCE(x.IMRUE_POINTS, mx.MUE_POINTS), x.IMRUE_DISPENSE "
                                               "FROM %1 x JOIN %2 mx ON mx.MUX_KEY = x.MUX_KEY WHERE x.MSEM_KEY = ? AND x.FANN_KEY = ? "
                                               "AND x.IDIPL_NUMERO%3 ORDER BY mx.MUE_CODE")
                                    .arg(c.table(QStringLiteral("VrelInscriptionUeX")), c.table(QStringLiteral("VrelMaquetteUeX")), duSemestre),
                                QVariantList{msem, annee} + binds))
        uesX[x.value(0).toLongLong()] << x;

    // The extra lines given to the students on the semester block, one per level.
    QHash<qlonglong, QMap<int, QVariant>> divers;
    // The inner map is keyed by level, so if a student has two lines on one level the last one
    // read replaces the other. Only levels 1 to 3 are copied to the rows.
    for (const auto& d : c.rows(QStringLiteral("SELECT i.IDIPL_NUMERO, d.MDIV_NIVEAU, d.MDIV_LIBELLE FROM %1 i JOIN %2 d ON d.MDIV_KEY = i.MDIV_KEY "
                                               "WHERE d.MSEM_KEY = ? AND d.FANN_KEY = ? AND i.IDIPL_NUMERO%3")
                                    .arg(c.table(QStringLiteral("VrelInscriptionDivers")), c.table(QStringLiteral("VrelMaquetteDivers")), duSemestre),
                                QVariantList{msem, annee} + binds))
        divers[d.value(0).toLongLong()].insert(d.value(1).toInt(), d.value(2));
    // The results of the printable compensation rules that the session met (a rule settled in
    // session 1 keeps its session-1 result in session 2).
    const int session = !c.isEmpty(QStringLiteral("bcaletat")) && c.integer(QStringLiteral("bcaletat")) == 2 ? 2 : 1;
    QHash<qlonglong, QStringList> compensations;
    // The join pairs a registration's result with the curriculum rule of the same level. Its
    // MSEM_KEY placeholder comes before those of the WHERE clause, hence the bind order msem,
    // mrsem, annee. A rule with an empty result adds nothing to the student's list.
    for (const auto& k : c.rows(QStringLiteral("SELECT ic.IDIPL_NUMERO, m.MCOM_CODE, ic.ICOM_RESULTAT1, ic.ICOM_RESULTAT2, ic.ICOM_ETAT FROM %1 ic "
                                               "JOIN %2 m ON m.MSEM_KEY = ? AND m.MCOM_NIVEAU = ic.MCOM_NIVEAU "
                                               "WHERE ic.MRSEM_KEY = ? AND ic.FANN_KEY = ? AND m.MCOM_IMPRIMABLE = 1 AND ic.IDIPL_NUMERO%3 "
                                               "ORDER BY m.MCOM_NIVEAU")
                                    .arg(c.table(QStringLiteral("VrelInscriptionCompensation")),
                                         c.table(QStringLiteral("VrelMaquetteCompensation")), duSemestre),
                                QVariantList{msem, mrsem, annee} + binds)) {
        const QString resultat = foundation::displayText(session == 2 && k.value(4).toInt() != 1 ? k.value(3) : k.value(2)).trimmed();
        if (!resultat.isEmpty())
            compensations[k.value(0).toLongLong()] << QStringLiteral("%1 : %2").arg(foundation::displayText(k.value(1)).trimmed(), resultat);
    }
    // Ranked among every student of the track-semester, even when one alone is printed.
    const QHash<qlonglong, QString> rang = rangs(c, mrsem, annee, session);

    // Builds the rows by widening a map step by step: base for the semester, a copy of it per
    // unit, a copy of that per element. Two units of three elements plus one unit without elements
    // give 2 x 3 + 1 = 7 rows, each repeating the semester's fields. A student with neither kind
    // of unit gets no row.
    for (const auto& s : semestres) {
        if (horsReleve(s.value(10)))
            continue;
        const qlonglong idipl = s.value(0).toLongLong();
        QVariantMap base{{QStringLiteral("dlogKey"), dlog},         {QStringLiteral("fannKey"), annee},
                         {QStringLiteral("mrsemKey"), mrsem},       {QStringLiteral("msemKey"), msem},
                         {QStringLiteral("msemOrdre"), ordre},      {QStringLiteral("idiplNumero"), idipl},
                         {QStringLiteral("etudNumero"), s.value(1)}, {QStringLiteral("adrNom"), s.value(2)},
                         {QStringLiteral("adrPrenom"), s.value(3)}};
        resultat(base, QStringLiteral("imrsem"), s.value(4), s.value(5), s.value(6), s.value(7), s.value(8), m, true);
        const QString surBase = QStringLiteral("/ %1").arg(foundation::displayText(s.value(9)));
        base.insert(QStringLiteral("imrsemBaseLibelle21"), surBase);
        base.insert(QStringLiteral("imrsemBaseLibelle22"), surBase);
        base.insert(QStringLiteral("imrsemAbsence1"), 0);
        base.insert(QStringLiteral("imrsemAbsence2"), 0);
        // The three keys are set for every student; a level without a line gives an invalid
        // QVariant rather than leaving the key out.
        for (int niveau = 1; niveau <= 3; ++niveau)
            base.insert(QStringLiteral("imdivLibelle%1").arg(niveau), divers.value(idipl).value(niveau));
        // Rules are joined in level order and the text is cut at 200 characters. Results "C1 : 12"
        // and "C2 : 10" become "C1 : 12 - C2 : 10". Without a result the key is left out of the
        // row.
        if (compensations.contains(idipl))
            base.insert(QStringLiteral("imcomLibelle"), compensations.value(idipl).join(QStringLiteral(" - ")).left(200));
        // A student without a usable semester mark is not in the hash, so the row is inserted
        // without a rank label.
        if (rang.contains(idipl))
            base.insert(QStringLiteral("rangLibelle"), rang.value(idipl));

        for (const auto& u : ues.value(idipl)) {
            // A unit prints through its elements: a row without element names a unit taken elsewhere.
            // Its credits are those the jury gave it: a unit failed earned none, whatever it is worth.
            const qlonglong mrue = u.value(1).toLongLong();
            // A fresh copy of base for each unit, so that no field of one unit can remain in the
            // rows of the next.
            QVariantMap unite = base;
            unite.insert(QStringLiteral("mrueKey"), mrue);
            unite.insert(QStringLiteral("mueCode"), u.value(2));
            unite.insert(QStringLiteral("mueLibelle"), u.value(3));
            unite.insert(QStringLiteral("mrueOrdre"), u.value(4));
            resultat(unite, QStringLiteral("imrue"), u.value(5), u.value(6), u.value(7), u.value(8), u.value(9), m, false);
            unite.insert(QStringLiteral("imrueDispense"), foundation::isEmptyValue(u.value(10)) ? QVariant(0) : u.value(10));
            unite.insert(QStringLiteral("imrueAbsence1"), 0);
            unite.insert(QStringLiteral("imrueAbsence2"), 0);
            // A pair that is not in the hash yields an empty list, so a unit without registered
            // elements inserts nothing here.
            for (const auto& e : ecs.value(qMakePair(idipl, mrue))) {
                QVariantMap ligne = unite;
                ligne.insert(QStringLiteral("mrecKey"), e.value(2));
                ligne.insert(QStringLiteral("mecCode"), e.value(3));
                ligne.insert(QStringLiteral("mecLibelle"), e.value(4));
                ligne.insert(QStringLiteral("mrecOrdre"), e.value(5));
                resultat(ligne, QStringLiteral("imrec"), e.value(6), e.value(7), e.value(8), e.value(9), e.value(10), m, false);
                ligne.insert(QStringLiteral("imrecDispense"), foundation::isEmptyValue(e.value(11)) ? QVariant(0) : e.value(11));
                // Absences are real values at element level only; at semester and unit level the
                // row is given 0. Null absences become 0 as well.
                ligne.insert(QStringLiteral("imrecAbsence1"), foundation::isEmptyValue(e.value(12)) ? QVariant(0) : e.value(12));
                ligne.insert(QStringLiteral("imrecAbsence2"), foundation::isEmptyValue(e.value(13)) ? QVariant(0) : e.value(13));
                ligne.insert(QStringLiteral("imrecBase"), e.value(14));
                c.insert(QStringLiteral("VrelExportationRelevesSem"), ligne);
            }
        }
        for (const auto& x : uesX.value(idipl)) {
            QVariantMap ligne = base;
            ligne.insert(QStringLiteral("mrueKey"), x.value(1));
            // Key 0 marks the row as having no element, and the imrec fields are not set at all.
            // Code reading the work table has to tell the two kinds of row apart by this.
            ligne.insert(QStringLiteral("mrecKey"), 0);
            ligne.insert(QStringLiteral("mueCode"), x.value(2));
            ligne.insert(QStringLiteral("mueLibelle"), x.value(3));
            resultat(ligne, QStringLiteral("imrue"), x.value(4), x.value(5), x.value(6), x.value(7), x.value(8), m, false);
            ligne.insert(QStringLiteral("imrueDispense"), foundation::isEmptyValue(x.value(9)) ? QVariant(0) : x.value(9));
            ligne.insert(QStringLiteral("imrueAbsence1"), 0);
            ligne.insert(QStringLiteral("imrueAbsence2"), 0);
            c.insert(QStringLiteral("VrelExportationRelevesSem"), ligne);
        }
    }
}

// The registration sheet's editions: the rows of one student's semesters of a year (of one
// semester order, or of one track-semester, when given), replacing the user's earlier rows of that
// student and year. The year goes back as fannkey.
void verifierFiche(database::ProcedureContext& c)
{
    // The callers go on to read these three parameters without testing them again, so this check
    // must run before any delete or update.
    if (c.isEmpty(QStringLiteral("dlogkey")) || c.isEmpty(QStringLiteral("fannkey")) || c.isEmpty(QStringLiteral("etudnumero")))
        c.refuse(20800, QStringLiteral("Releve sans utilisateur, annee ou etudiant"));
}

// For ordre, mrsem and idipl, 0 or less means no restriction. They only choose which
// track-semesters are filled; remplirReleve then selects by student number.
void remplirFiche(database::ProcedureContext& c, int ordre, qlonglong mrsem, qlonglong idipl)
{
    verifierFiche(c);
    const qlonglong dlog = c.integer(QStringLiteral("dlogkey")), annee = c.integer(QStringLiteral("fannkey")),
                    etudiant = c.integer(QStringLiteral("etudnumero"));
    // The delete covers the student's whole year, whatever the restrictions. Asking for semester
    // order 3 therefore also removes rows printed earlier for order 4, and only order 3 is written
    // again.
    c.exec(QStringLiteral("DELETE FROM %1 WHERE DLOG_KEY = ? AND FANN_KEY = ? AND ETUD_NUMERO = ?").arg(c.table(QStringLiteral("VrelExportationRelevesSem"))),
           {dlog, annee, etudiant});
    QString filtre;
    QVariantList binds{annee, etudiant};
    if (ordre > 0) {
        filtre += QStringLiteral(" AND s.MSEM_ORDRE = ?");
        binds << ordre;
    }
    if (mrsem > 0) {
        filtre += QStringLiteral(" AND r.MRSEM_KEY = ?");
        binds << mrsem;
    }
    if (idipl > 0) {
        filtre += QStringLiteral(" AND r.IDIPL_NUMERO = ?");
        binds << idipl;
    }
    // DISTINCT matters: a student with two registrations in one track-semester would otherwise
    // have it listed twice, and remplirReleve would insert all its rows twice.
    const auto semestres = c.rows(QStringLiteral("SELECT DISTINCT r.MRSEM_KEY, s.MSEM_ORDRE FROM %1 r JOIN %2 i ON i.IDIPL_NUMERO = r.IDIPL_NUMERO "
                                                 "JOIN %3 rs ON rs.MRSEM_KEY = r.MRSEM_KEY JOIN %4 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                                 "WHERE r.FANN_KEY = ? AND i.ETUD_NUMERO = ?%5 ORDER BY s.MSEM_ORDRE, r.MRSEM_KEY")
                                      .arg(c.table(QStringLiteral("VrelInscriptionSemestre")), c.table(QStringLiteral("VrelInscriptionEtudiant")),
                                           c.table(QStringLiteral("VrelMaquetteRepartitionSem")), c.table(QStringLiteral("VrelMaquetteSemestre")), filtre),
                                  binds);
    for (const auto& r : semestres)
        remplirReleve(c, dlog, annee, r.value(0).toLongLong(), etudiant);
    c.setOutput(QStringLiteral("fannkey"), annee);
}

// The exchange transcript settles the student's à-la-carte results before printing them: an
// element passed in either session earns its credits, another none, and each semester's credits
// are those of its passed elements; an element without any mark is recorded as a processing error.
void solderEchange(database::ProcedureContext& c)
{
    const qlonglong annee = c.integer(QStringLiteral("fannkey")), etudiant = c.integer(QStringLiteral("etudnumero"));
    const QString carte = c.table(QStringLiteral("VrelInscriptionEcCarte")), etudiants = c.table(QStringLiteral("VrelInscriptionEtudiant"));
    const QString duEtudiant = QStringLiteral("IDIPL_NUMERO IN (SELECT IDIPL_NUMERO FROM %1 WHERE FANN_KEY = ? AND ETUD_NUMERO = ?)").arg(etudiants);
    const auto ecs = c.rows(QStringLiteral("SELECT x.IMREC_KEY, x.IMREC_ETAT, x.IMREC_SESSION1, x.IMREC_SESSION2, e.MEC_POINTS, e.MEC_CODE FROM %1 x "
                                           "JOIN %2 re ON re.MREC_KEY = x.MREC_KEY JOIN %3 e ON e.MEC_KEY = re.MEC_KEY "
                                           "WHERE x.FANN_KEY = ? AND x.%4 ORDER BY e.MEC_CODE")
                                .arg(carte, c.table(QStringLiteral("VrelMaquetteRepartitionEc")), c.table(QStringLiteral("VrelMaquetteEc")), duEtudiant),
                            {annee, annee, etudiant});
    for (const auto& e : ecs) {
        // Credits follow the state alone: 1 or 2 earns the curriculum element's credits, with null
        // counted as 0, and other states earn 0. An element worth 3 in state 2 is stored with 3,
        // in state 0 with 0.
        const int etat = e.value(1).toInt();
        c.exec(QStringLiteral("UPDATE %1 SET IMREC_POINTS = ? WHERE IMREC_KEY = ?").arg(carte),
               {etat == 1 || etat == 2 ? (foundation::isEmptyValue(e.value(4)) ? QVariant(0) : e.value(4)) : QVariant(0), e.value(0)});
        // A missing mark in both sessions is only recorded; the loop goes on and the transcript is
        // still produced.
        if (foundation::isEmptyValue(e.value(2)) && foundation::isEmptyValue(e.value(3)))
            c.insert(QStringLiteral("VrelTraitementErreur"),
                     {{QStringLiteral("terrObjet"), etudiant},
                      {QStringLiteral("terrDate"), QDateTime::currentDateTime()},
                      {QStringLiteral("terrTraitement"), QStringLiteral("Releve Echange")},
                      {QStringLiteral("terrMessage"), QStringLiteral("Pas de Note pour l'E.C. %1").arg(e.value(5).toString())}});
    }
    // A semester's credits: those of its parity's elements passed in either session, of the
    // curriculum and à la carte.
    const QString acquis = QStringLiteral("SELECT IDIPL_NUMERO, FANN_KEY, IMREC_SEMESTRE, IMREC_POINTS FROM %1 WHERE IMREC_ETAT IN (1, 2)");
    // Runs after the loop because it sums the credits just stored there. UNION ALL keeps equal
    // rows: two elements of 3 credits count 6, where UNION would merge them into 3. Order 3 gives
    // 3 % 2 = 1 and order 4 gives 0, compared with IMREC_SEMESTRE. The space in "% 2" must stay,
    // as QString::arg would take "%2" for a placeholder. With nothing passed the sum is 0, not
    // null.
    c.exec(QStringLiteral("UPDATE %1 SET IMRSEM_POINTS = (SELECT COALESCE(SUM(x.IMREC_POINTS), 0) FROM (%2 UNION ALL %3) x "
                          "JOIN %4 rs ON rs.MRSEM_KEY = %1.MRSEM_KEY JOIN %5 s ON s.MSEM_KEY = rs.MSEM_KEY "
                          "WHERE x.IDIPL_NUMERO = %1.IDIPL_NUMERO AND x.FANN_KEY = %1.FANN_KEY AND x.IMREC_SEMESTRE = s.MSEM_ORDRE % 2) "
                          "WHERE FANN_KEY = ? AND %6")
               .arg(c.table(QStringLiteral("VrelInscriptionSemestre")), acquis.arg(c.table(QStringLiteral("VrelInscriptionEc"))), acquis.arg(carte),
                    c.table(QStringLiteral("VrelMaquetteRepartitionSem")), c.table(QStringLiteral("VrelMaquetteSemestre")), duEtudiant),
           {annee, annee, etudiant});
}

} // namespace

void registerBilanRelevesProcedures(database::ProcedureRegistry& r)
{
    // Fills one track-semester, for all its students or for one. The delete is by track-semester
    // in both cases, so printing a single student also drops the rows of the others that this user
    // had there.
    r.add(QStringLiteral("pLmdInsXreleve0"), [](database::ProcedureContext& c) {
        if (c.isEmpty(QStringLiteral("dlogkey")) || c.isEmpty(QStringLiteral("fannkey")) || c.isEmpty(QStringLiteral("mrsemkey")))
            c.refuse(20970, QStringLiteral("Releve sans utilisateur, annee ou semestre"));
        const qlonglong dlog = c.integer(QStringLiteral("dlogkey")), annee = c.integer(QStringLiteral("fannkey")),
                        mrsem = c.integer(QStringLiteral("mrsemkey"));
        const QString travail = c.table(QStringLiteral("VrelExportationRelevesSem"));
        // The user's earlier rows of this track-semester go; other users' rows are theirs.
        c.exec(QStringLiteral("DELETE FROM %1 WHERE DLOG_KEY = ? AND FANN_KEY = ? AND MRSEM_KEY = ?").arg(travail), {dlog, annee, mrsem});
        // A null QVariant is what remplirReleve takes as "every student"; passing 0 instead would
        // add a filter on student number 0.
        remplirReleve(c, dlog, annee, mrsem, c.isEmpty(QStringLiteral("etudnumero")) ? QVariant() : QVariant(c.integer(QStringLiteral("etudnumero"))));
    });

    // Clears the user's rows for the year across all track-semesters and students, and inserts
    // nothing.
    r.add(QStringLiteral("pLmdDelXreleve0"), [](database::ProcedureContext& c) {
        if (c.isEmpty(QStringLiteral("dlogkey")) || c.isEmpty(QStringLiteral("fannkey")))
            c.refuse(20971, QStringLiteral("Releve sans utilisateur ou annee"));
        c.exec(QStringLiteral("DELETE FROM %1 WHERE DLOG_KEY = ? AND FANN_KEY = ?").arg(c.table(QStringLiteral("VrelExportationRelevesSem"))),
               {c.integer(QStringLiteral("dlogkey")), c.integer(QStringLiteral("fannkey"))});
    });

    // One student's sheet, narrowed by semester order and, when given, by registration number.
    r.add(QStringLiteral("pLmdInsOrvaReleve"), [](database::ProcedureContext& c) {
        remplirFiche(c, int(c.integer(QStringLiteral("msemordre"))), 0, c.isEmpty(QStringLiteral("idiplnumero")) ? 0 : c.integer(QStringLiteral("idiplnumero")));
    });
    // Same path, narrowed by semester order and, when given, by track-semester.
    r.add(QStringLiteral("pLmdInsXreleve1"), [](database::ProcedureContext& c) {
        remplirFiche(c, int(c.integer(QStringLiteral("msemordre"))), c.isEmpty(QStringLiteral("mrsemkey")) ? 0 : c.integer(QStringLiteral("mrsemkey")), 0);
    });
    r.add(QStringLiteral("pLmdInsXreleve2"), [](database::ProcedureContext& c) { remplirFiche(c, 0, 0, 0); });
    // The order is essential: the parameters are checked before solderEchange updates anything,
    // and the credits are settled before remplirFiche copies them into the work rows. The check
    // made again inside remplirFiche changes nothing.
    r.add(QStringLiteral("pLmdInsXreleve3"), [](database::ProcedureContext& c) {
        verifierFiche(c);
        solderEchange(c);
        remplirFiche(c, 0, 0, 0);
    });
}

} // namespace orvanel
