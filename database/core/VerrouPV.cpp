/*
 * Reads who holds the lock of a set of jury minutes and refuses a save whose session is no longer
 * the holder. verifierVerrouPV() takes the session and the key from the procedure's arguments and
 * asks verrouPV() for the row in shared mode, so it must run in the same transaction as the writes
 * it protects. The last two functions end a save whose row version is stale or was not sent.
 */
#include "database/core/VerrouPV.h"
#include "database/core/NomEtudiant.h"

#include "access/Record.h"
#include "foundation/Value.h"

#include <QDateTime>

namespace orvanel {

std::optional<VerrouPV> verrouPV(database::ProcedureContext& c, const QVariantMap& cle, bool partage)
{
    QString sql = QStringLiteral("SELECT DLOG_KEY, BLOK_CLIENT, BLOK_DEBUT, BLOK_SESSION, BLOK_PID FROM %1 WHERE FSPN_KEY = ? AND MRSEM_KEY = ? "
                                 "AND FANN_KEY = ?")
                      .arg(c.table(QStringLiteral("VrelBilanLock")));
    // A taking over deletes the row: it waits for this save, or this save sees it gone.
    if (partage && c.database().dialect() == orm::SqlDialect::PostgreSQL)
        sql += QStringLiteral(" FOR SHARE");
    // The values follow the order of the three placeholders, and the columns are read back below
    // by their position in the SELECT.
    const auto tenu = c.rows(sql, {cle.value(QStringLiteral("fspnKey")), cle.value(QStringLiteral("mrsemKey")), cle.value(QStringLiteral("fannKey"))});
    if (tenu.isEmpty())
        return std::nullopt;
    const QVariantList& l = tenu.first();
    const QDateTime depuis = orm::coerceToType(l.value(2), orm::AttributeType::DateTime).toDateTime();
    // A missing login or date becomes "?", as both are shown in a message. A missing session
    // becomes an empty text, which cannot equal the non-empty token verifierVerrouPV() compares it
    // with.
    return VerrouPV{l.value(0).toLongLong(), foundation::isEmptyValue(l.value(1)) ? QStringLiteral("?") : l.value(1).toString(),
                    depuis.isValid() ? depuis.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QStringLiteral("?"),
                    foundation::isEmptyValue(l.value(3)) ? QString() : l.value(3).toString(), l.value(4)};
}

void verifierVerrouPV(database::ProcedureContext& c)
{
    const QString jeton = c.text(QStringLiteral("bloksession")).trimmed();
    if (jeton.isEmpty())
        return;
    bool ok = false;
    const qlonglong mrsem = c.text(QStringLiteral("mrsemkey")).trimmed().toLongLong(&ok);
    // A key that is absent, not a number, zero or negative is refused here: looked up as it is, it
    // would find no row and be reported as a lock that was released.
    if (!ok || mrsem <= 0 || c.isEmpty(QStringLiteral("fspnkey")) || c.isEmpty(QStringLiteral("fannkey")))
        c.refuse(20900, QStringLiteral("P.V. sans formation, semestre ou annee"));
    const auto tenu = verrouPV(c,
                               {{QStringLiteral("fspnKey"), c.integer(QStringLiteral("fspnkey"))},
                                {QStringLiteral("mrsemKey"), mrsem},
                                {QStringLiteral("fannKey"), c.integer(QStringLiteral("fannkey"))}},
                               true);
    if (!tenu)
        c.refuse(20904, QStringLiteral("Le P.V. n'est plus ouvert par ce poste : rien n'est enregistré. Fermez-le puis rouvrez-le."));
    // The token is compared, not the login: the same user in a second session is refused as well.
    if (tenu->session != jeton)
        c.refuse(20904, QStringLiteral("Le P.V. a été repris par %1 depuis le %2 : rien n'est enregistré. Fermez-le puis rouvrez-le quand il sera libre.")
                            .arg(tenu->client, tenu->depuis));
}

void refuserLigneChangee(database::ProcedureContext& c, qlonglong idipl)
{
    c.refuse(20942, QStringLiteral("Les résultats de %1 ont été modifiés par un autre utilisateur depuis leur chargement : rechargez le P.V.")
                        .arg(nomEtNumero(c, idipl)));
}

void refuserSansVersion(database::ProcedureContext& c, qlonglong idipl)
{
    c.refuse(20944, QStringLiteral("Enregistrement sans la version chargee de la ligne de %1 : rechargez le P.V.").arg(nomEtNumero(c, idipl)));
}

} // namespace orvanel
