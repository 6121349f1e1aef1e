/*
 * Writes the rubric texts of a track's supplement and fills the work table from which a supplement
 * is exported. Both procedures begin with the same check of the user's right. The first passes a
 * four-part key and a list of texts to the shared multilingual writer. The second clears the
 * user's rows for the session, builds one query at unit, element or semester level, and inserts a
 * work row for each line it returns. The query's text and its positional values are assembled in
 * parallel, so their order must stay in step.
 */
#include "database/core/Schema.h"
#include "database/core/TextesMultilingues.h"

#include "access/Model.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

// On the shared server the rubric texts belong to the logins listed for the supplement; the
// embedded file serves one user, who holds every right.
void verifierSupplement(ProcedureContext& c)
{
    // Any other dialect passes without a query; the SQL below relies on session_user, the
    // connected PostgreSQL role.
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return;
    // Gives 1 in two cases: the connected role is not among the logins at all, or it is named by a
    // VREL_SUPPLEMENT parameter row. A listed login without such a row gets 0. Several parameter
    // rows may exist, one per entitled login.
    const auto r = c.rows(QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM %1 dl WHERE lower(dl.DLOG_LOGIN) = session_user) THEN 1 "
                                         "WHEN EXISTS (SELECT 1 FROM %2 p WHERE p.PARAM_KEY = 'VREL_SUPPLEMENT' "
                                         "AND lower(p.PARAM_VALUE) = session_user) THEN 1 ELSE 0 END")
                              .arg(c.table("VrelDroitLogin"), c.table("Parametres")));
    if (r.isEmpty() || r.first().value(0).toInt() != 1)
        c.refuse(20100, QStringLiteral("Vous n'avez pas les droits !"));
}

// Attribute of the track's row and argument of each text, in the order of the procedure.
QList<QPair<QString, QString>> textesRubriques()
{
    // Order matters to whoever relies on the sequence of the pairs: the 18 plain rubrics first,
    // then the 10 banded ones.
    QList<QPair<QString, QString>> t;
    // These names hold no capital letter, so attribute and argument are identical, as in "fsup21"
    // for both.
    for (const char* n : {"21", "22", "23", "24", "25", "31", "32", "33", "41", "42", "43", "44", "45", "51", "52", "61", "62", "81"})
        t << qMakePair(QStringLiteral("fsup%1").arg(QLatin1String(n)), QStringLiteral("fsup%1").arg(QLatin1String(n)));
    for (const char bande : {'A', 'B', 'C', 'D', 'E'})
        for (int i = 1; i <= 2; ++i) {
            // Band B with i = 2 gives the attribute "fsup44B2" and the argument "fsup44b2"; only
            // the argument is lowercased.
            const QString attribut = QStringLiteral("fsup44%1%2").arg(QLatin1Char(bande)).arg(i);
            t << qMakePair(attribut, attribut.toLower());
        }
    return t;
}

} // namespace

void registerFormationSupplementProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdUpdFsupplement"), [](ProcedureContext& c) {
        verifierSupplement(c);
        // All four parts form the row's key, so one missing part refuses the save before any of
        // them is converted to a number.
        for (const char* cle : {"fspnkey", "fhabniveau", "mparkey", "fannkey"})
            if (c.isEmpty(QLatin1String(cle)))
                c.refuse(20344, QStringLiteral("Il faut choisir un parcours du diplome !"));
        const QVariantMap cle{{QStringLiteral("fspnKey"), c.integer(QStringLiteral("fspnkey"))},
                              {QStringLiteral("fhabNiveau"), c.integer(QStringLiteral("fhabniveau"))},
                              {QStringLiteral("mparKey"), c.integer(QStringLiteral("mparkey"))},
                              {QStringLiteral("fannKey"), c.integer(QStringLiteral("fannkey"))}};
        ecrireTextesMultilingues(c, QStringLiteral("VrelFormationSupplement"), cle, textesRubriques());
    });
    // The rows of a generation; the user's earlier rows of the same session go first.
    r.add(QStringLiteral("pLmdInsXsupplement"), [](ProcedureContext& c) {
        verifierSupplement(c);
        // The student number is not in this list: it is optional and narrows the generation
        // further down.
        for (const char* cle : {"dlogkey", "xsupsession", "fannkey", "fspnkey", "idiplanneesuivie", "mparkey"})
            if (c.isEmpty(QLatin1String(cle)))
                c.refuse(20345, QStringLiteral("Supplement sans utilisateur, session, annee ou parcours"));
        const qlonglong dlog = c.integer(QStringLiteral("dlogkey"));
        const QString session = c.text(QStringLiteral("xsupsession"));
        const qlonglong annee = c.integer(QStringLiteral("fannkey")), spe = c.integer(QStringLiteral("fspnkey")),
                        niveau = c.integer(QStringLiteral("idiplanneesuivie"));
        bool ok = false;
        // The track arrives as text, so it is trimmed and converted here: " 12 " gives 12, while
        // "12a" clears ok and is refused with the same code as a missing argument.
        const qlonglong parcours = c.text(QStringLiteral("mparkey")).trimmed().toLongLong(&ok);
        if (!ok)
            c.refuse(20345, QStringLiteral("Supplement sans utilisateur, session, annee ou parcours"));
        const QString travail = c.table("VrelExportationSupplement");
        // Runs once the required arguments have passed. Without it, a second generation in the
        // same session would add its rows to the first one's; the user's other sessions are
        // untouched.
        c.exec(QStringLiteral("DELETE FROM %1 WHERE DLOG_KEY = ? AND XSUP_SESSION = ?").arg(travail), {dlog, session});

        // The students of the diploma year registered to a semester block of the track.
        QString filtre;
        // In the order of the question marks in the student query below. The year appears twice,
        // once for the student's registration and once for the track's attachment to the block.
        QVariantList binds{annee, spe, niveau, parcours, annee};
        if (!c.isEmpty(QStringLiteral("etudnumero"))) {
            // Placed at the very end of the student query, so its value can simply be appended as
            // the sixth.
            filtre = QStringLiteral(" AND i.ETUD_NUMERO = ?");
            binds << c.integer(QStringLiteral("etudnumero"));
        }
        // EXISTS rather than a join keeps a student registered to two semester blocks of the track
        // from appearing twice.
        const QString etudiants = QStringLiteral(
            "SELECT i.IDIPL_NUMERO FROM %1 i WHERE i.FANN_KEY = ? AND i.FSPN_KEY = ? AND i.IDIPL_ANNEE_SUIVIE = ? AND EXISTS "
            "(SELECT 1 FROM %2 r JOIN %3 rs ON rs.MRSEM_KEY = r.MRSEM_KEY WHERE r.IDIPL_NUMERO = i.IDIPL_NUMERO AND rs.MPAR_KEY = ? "
            "AND rs.FANN_KEY = ?)%4")
                                       .arg(c.table("VrelInscriptionEtudiant"), c.table("VrelInscriptionSemestre"),
                                            c.table("VrelMaquetteRepartitionSem"), filtre);
        // The semester blocks of the track in the year.
        const QString blocs = QStringLiteral("SELECT rs.MSEM_KEY FROM %1 rs WHERE rs.MPAR_KEY = ? AND rs.FANN_KEY = ?").arg(c.table("VrelMaquetteRepartitionSem"));
        // These five columns fill positions 0 to 4 of a line. Each branch below must add exactly
        // five more, in the order sort rank, sort code, code, label, points, because the insert
        // reads them by position.
        const QString debut = QStringLiteral("SELECT i.IDIPL_NUMERO, i.ETUD_NUMERO, i.ADR_NOM, i.ADR_PRENOM, s.MSEM_ORDRE, ");
        QString sql;
        // Units win when both flags are above 0; elements come next, and with neither flag the
        // lines are the semesters themselves.
        if (c.integer(QStringLiteral("xsupue")) > 0) {
            sql = debut + QStringLiteral("ru.MRUE_ORDRE, u.MUE_CODE, u.MUE_CODE, u.MUE_LIBELLE, u.MUE_POINTS FROM %1 iu "
                                         "JOIN %2 i ON i.IDIPL_NUMERO = iu.IDIPL_NUMERO JOIN %3 ru ON ru.MRUE_KEY = iu.MRUE_KEY "
                                         "JOIN %4 u ON u.MUE_KEY = ru.MUE_KEY JOIN %5 s ON s.MSEM_KEY = ru.MSEM_KEY "
                                         "WHERE iu.IDIPL_NUMERO IN (%6) AND ru.MSEM_KEY IN (%7)")
                              .arg(c.table("VrelInscriptionUe"), c.table("VrelInscriptionEtudiant"), c.table("VrelMaquetteRepartitionUe"),
                                   c.table("VrelMaquetteUe"), c.table("VrelMaquetteSemestre"), etudiants, blocs);
        } else if (c.integer(QStringLiteral("xsupec")) > 0) {
            // An element sorts under its unit: the unit's order, then the unit's and its own codes.
            sql = debut + QStringLiteral("ru.MRUE_ORDRE, u.MUE_CODE || ' ' || e.MEC_CODE, e.MEC_CODE, e.MEC_LIBELLE, e.MEC_POINTS FROM %1 ie "
                                         "JOIN %2 i ON i.IDIPL_NUMERO = ie.IDIPL_NUMERO JOIN %3 re ON re.MREC_KEY = ie.MREC_KEY "
                                         "JOIN %4 e ON e.MEC_KEY = re.MEC_KEY JOIN %5 ru ON ru.MUE_KEY = re.MUE_KEY AND ru.FANN_KEY = ie.FANN_KEY "
                                         "JOIN %6 u ON u.MUE_KEY = ru.MUE_KEY JOIN %7 s ON s.MSEM_KEY = ru.MSEM_KEY "
                                         "WHERE ie.IDIPL_NUMERO IN (%8) AND ru.MSEM_KEY IN (%9)")
                              .arg(c.table("VrelInscriptionEc"), c.table("VrelInscriptionEtudiant"), c.table("VrelMaquetteRepartitionEc"),
                                   c.table("VrelMaquetteEc"), c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteUe"),
                                   c.table("VrelMaquetteSemestre"), etudiants, blocs);
        } else {
            // A semester has no unit rank or codes, so constants hold positions 5 to 7 and keep
            // its label at 8 and its points at 9.
            sql = debut + QStringLiteral("0, '', '', s.MSEM_LIBELLE, s.MSEM_POINTS FROM %1 r JOIN %2 i ON i.IDIPL_NUMERO = r.IDIPL_NUMERO "
                                         "JOIN %3 rs ON rs.MRSEM_KEY = r.MRSEM_KEY JOIN %4 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                         "WHERE r.IDIPL_NUMERO IN (%5) AND rs.MSEM_KEY IN (%6)")
                              .arg(c.table("VrelInscriptionSemestre"), c.table("VrelInscriptionEtudiant"), c.table("VrelMaquetteRepartitionSem"),
                                   c.table("VrelMaquetteSemestre"), etudiants, blocs);
        }
        // The block query comes after the student query in all three branches, so its two values
        // go last: seven values without a student number, eight with one.
        const auto lignes = c.rows(sql, binds + QVariantList{parcours, annee});
        // The same columns serve the three levels: mueLibelle and msemPoints1 receive the label
        // and points of a unit, an element or a semester. When the query finds nothing, no row is
        // inserted and the session's earlier rows are already gone.
        for (const auto& l : lignes)
            c.insert(QStringLiteral("VrelExportationSupplement"),
                     {{QStringLiteral("dlogKey"), dlog}, {QStringLiteral("xsupSession"), session}, {QStringLiteral("fannKey"), annee},
                      {QStringLiteral("fspnKey"), spe}, {QStringLiteral("mparKey"), parcours}, {QStringLiteral("idiplNumero"), l.value(0)},
                      {QStringLiteral("etudNumero"), l.value(1)}, {QStringLiteral("adrNom"), l.value(2)}, {QStringLiteral("adrPrenom"), l.value(3)},
                      {QStringLiteral("msemOrdre"), l.value(4)}, {QStringLiteral("mueOrdre"), l.value(5)}, {QStringLiteral("mueCode"), l.value(6)},
                      {QStringLiteral("mueCodeModifie"), l.value(7)}, {QStringLiteral("mueLibelle"), l.value(8)},
                      {QStringLiteral("msemPoints1"), l.value(9)}});
    });
}

} // namespace orvanel
