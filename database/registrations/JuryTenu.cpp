/*
 * Lets a change to a result go on by returning quietly, or stops it with a refusal through the
 * context. One guard reads the jury locks and compares each holder with the key loginAppelant
 * gives, so the caller's own lock does not stop it; the other judges only the state it is handed
 * and reads no table.
 */
#include "database/registrations/JuryTenu.h"

#include "access/Model.h"
#include "foundation/Value.h"

#include <QDateTime>

namespace orvanel {

QVariant loginAppelant(database::ProcedureContext& c)
{
    // MIN yields one row even when no login matches, so the answer is then null; among logins that
    // differ only in case, the lowest key is taken.
    if (c.database().dialect() == orm::SqlDialect::PostgreSQL)
        return c.scalar(QStringLiteral("SELECT MIN(DLOG_KEY) FROM %1 WHERE lower(DLOG_LOGIN) = session_user").arg(c.table("VrelDroitLogin")));
    return c.argument(QStringLiteral("dlogkey"));
}

void refuserSiJuryTenu(database::ProcedureContext& c, const QVariant& idiplNumero)
{
    const QVariant appelant = loginAppelant(c);
    const auto verrous = c.rows(QStringLiteral("SELECT b.DLOG_KEY, b.BLOK_CLIENT, b.BLOK_DEBUT FROM %1 b "
                                               "JOIN %2 i ON i.FSPN_KEY = b.FSPN_KEY AND i.FANN_KEY = b.FANN_KEY "
                                               "WHERE i.IDIPL_NUMERO = ? AND b.MRSEM_KEY IN (SELECT s.MRSEM_KEY FROM %3 s WHERE s.IDIPL_NUMERO = i.IDIPL_NUMERO) "
                                               "ORDER BY b.BLOK_DEBUT")
                                    .arg(c.table("VrelBilanLock"), c.table("VrelInscriptionEtudiant"), c.table("VrelInscriptionSemestre")),
                                {idiplNumero});
    for (const auto& v : verrous) {
        // An own lock is skipped rather than ending the search, because a later row may belong to
        // another login. With no caller key the oldest lock refuses.
        if (!foundation::isEmptyValue(appelant) && v.value(0).toLongLong() == appelant.toLongLong())
            continue;
        const QDateTime debut = v.value(2).toDateTime();
        const QString depuis = debut.isValid() ? debut.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : foundation::displayText(v.value(2));
        c.refuse(20740, QStringLiteral("Deliberation en cours : P.V. tenu par %1 depuis le %2 !").arg(foundation::displayText(v.value(1)), depuis));
    }
}

void refuserSiValide(database::ProcedureContext& c, qlonglong etat)
{
    if (etat == 0)
        return;
    // State 2 reads "en session 2", state 3 reads "(état 3)".
    const QString quand = etat == 1 || etat == 2 ? QStringLiteral("en session %1").arg(etat) : QStringLiteral("(état %1)").arg(etat);
    c.refuse(20744, QStringLiteral("Résultat validé par le jury %1 : il ne peut plus être changé ici !").arg(quand));
}

} // namespace orvanel
