#include "database/Schema.h"

#include "foundation/Value.h"

#include <QDateTime>

namespace orvanel {

namespace {

QVariantMap cleDuVerrou(database::ProcedureContext& c)
{
    const QString track = c.text(QStringLiteral("mrsemkey")).trimmed();
    bool ok = false;
    const qlonglong mrsemKey = track.toLongLong(&ok);
    if (!ok || mrsemKey <= 0 || c.isEmpty(QStringLiteral("fspnkey")) || c.isEmpty(QStringLiteral("fannkey")))
        c.refuse(20900, QStringLiteral("P.V. sans formation, semestre ou annee"));
    return {{QStringLiteral("fspnKey"), c.integer(QStringLiteral("fspnkey"))},
            {QStringLiteral("mrsemKey"), mrsemKey},
            {QStringLiteral("fannKey"), c.integer(QStringLiteral("fannkey"))}};
}

} // namespace

// The lock of jury minutes: one holder per track-semester; the second is refused with the name of
// the first. The key of the table refuses two openings that cross each other.
void registerBilanPVProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsBlock"), [](database::ProcedureContext& c) {
        const QVariantMap cle = cleDuVerrou(c);
        if (c.isEmpty(QStringLiteral("dlogkey")))
            c.refuse(20901, QStringLiteral("P.V. sans utilisateur"));
        const auto tenu = c.rows(QStringLiteral("SELECT BLOK_CLIENT, BLOK_DEBUT FROM %1 WHERE FSPN_KEY = ? AND MRSEM_KEY = ? AND FANN_KEY = ?")
                                     .arg(c.table(QStringLiteral("VrelBilanLock"))),
                                 {cle.value(QStringLiteral("fspnKey")), cle.value(QStringLiteral("mrsemKey")), cle.value(QStringLiteral("fannKey"))});
        if (!tenu.isEmpty()) {
            const QDateTime depuis = tenu.first().value(1).toDateTime();
            c.refuse(20902, QStringLiteral("P.V. deja ouvert par %1 depuis le %2")
                                .arg(foundation::isEmptyValue(tenu.first().value(0)) ? QStringLiteral("?") : tenu.first().value(0).toString(),
                                     depuis.isValid() ? depuis.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QStringLiteral("?")));
        }
        QVariantMap ligne = cle;
        ligne.insert(QStringLiteral("dlogKey"), c.integer(QStringLiteral("dlogkey")));
        ligne.insert(QStringLiteral("blokClient"), c.argument(QStringLiteral("blokclient")));
        ligne.insert(QStringLiteral("blokDebut"), QDateTime::currentDateTime());
        c.insert(QStringLiteral("VrelBilanLock"), ligne);
    });
    r.add(QStringLiteral("pLmdDelBlock"), [](database::ProcedureContext& c) {
        // Releasing a lock that is no longer held is not an error: the minutes close all the same.
        c.remove(QStringLiteral("VrelBilanLock"), cleDuVerrou(c));
    });
}

} // namespace orvanel
