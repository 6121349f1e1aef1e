/*
 * Records which login owns the database in a parameter row, then fills in that login's missing
 * rights with one INSERT ... SELECT. Naming comes first, because without the parameter row the
 * grant writes nothing and returns 0. Both steps can be repeated: an owner already named is kept,
 * and existing rights rows are left as they are.
 */
#include "database/core/DroitsProprietaire.h"

namespace orvanel {

void designerProprietaire(database::Database& db, const QString& login)
{
    // An empty name must not be stored, as the row would then block any later naming.
    if (login.isEmpty())
        return;
    const QString parametres = db.tableFor(QStringLiteral("Parametres"));
    if (!db.rows(QStringLiteral("SELECT 1 FROM %1 WHERE PARAM_KEY = ?").arg(parametres), {parametreProprietaire()}).isEmpty())
        return;
    db.insertRow(QStringLiteral("Parametres"), {{QStringLiteral("paramKey"), parametreProprietaire()}, {QStringLiteral("paramValue"), login}});
}

int accorderDroitsProprietaire(database::Database& db)
{
    // No owner named: the rights are the administrators' alone.
    if (db.rows(QStringLiteral("SELECT 1 FROM %1 WHERE PARAM_KEY = ?").arg(db.tableFor(QStringLiteral("Parametres"))), {parametreProprietaire()})
            .isEmpty())
        return 0;
    // With five diploma years, three of which already have a rights row for the owner, two rows
    // are added. A row holding fewer rights still counts as present and is not raised. If the
    // named login is missing or not valid, the join is empty and nothing is written.
    const QString sql = QStringLiteral(
                            "INSERT INTO %1 (DLOG_KEY, FANN_KEY, FHAB_KEY, DDIP_MAQUETTES, DDIP_COMPLEMENTS, DDIP_CHARGES, "
                            "DDIP_IPEDAGOGIQUES, DDIP_EXAMENS, DDIP_BILAN, DDIP_STATISTIQUES) "
                            "SELECT l.DLOG_KEY, h.FANN_KEY, h.FHAB_KEY, 'A', 'A', 'A', 'A', 'A', 'A', 'A' "
                            "FROM %2 h JOIN %3 l ON l.DLOG_VALIDE = 'O' "
                            "AND l.DLOG_LOGIN IN (SELECT p.PARAM_VALUE FROM %4 p WHERE p.PARAM_KEY = ?) "
                            "WHERE NOT EXISTS (SELECT 1 FROM %1 d WHERE d.DLOG_KEY = l.DLOG_KEY AND d.FHAB_KEY = h.FHAB_KEY)")
                            .arg(db.tableFor(QStringLiteral("VrelDroitDiplome")), db.tableFor(QStringLiteral("VrelFormationHabilitation")),
                                 db.tableFor(QStringLiteral("VrelDroitLogin")), db.tableFor(QStringLiteral("Parametres")));
    int written = 0;
    db.exec(sql, {parametreProprietaire()}, &written);
    return written;
}

} // namespace orvanel
