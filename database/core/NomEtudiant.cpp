#include "database/core/NomEtudiant.h"

#include "foundation/Value.h"

namespace orvanel {

QString nomEtNumero(database::ProcedureContext& c, qlonglong idipl)
{
    const auto r = c.rows(QStringLiteral("SELECT ADR_NOM, ADR_PRENOM, ETUD_NUMERO FROM %1 WHERE IDIPL_NUMERO = ?").arg(c.table(QStringLiteral("VrelInscriptionEtudiant"))),
                          {idipl});
    if (r.isEmpty())
        return QString::number(idipl);
    return QStringLiteral("%1 %2 (%3)")
        .arg(foundation::displayText(r.first().value(0)), foundation::displayText(r.first().value(1)), foundation::displayText(r.first().value(2)))
        .simplified();
}

} // namespace orvanel
