#pragma once
// The versions of the rows a save writes, as a window that has just loaded them sends them.
#include "database/Database.h"
#include "database/core/SauvegardesPartagees.h"

#include <QString>
#include <QVariantMap>

namespace testing_support {

// "seat$version$...$$": every seat of the examination.
inline QString versionsDesSieges(database::Database& db, qlonglong eent)
{
    QString chaine;
    for (const auto& r : db.rows(QStringLiteral("SELECT IEENT_KEY, COALESCE(IEENT_VERSION, 0) FROM %1 WHERE EENT_KEY = ?")
                                     .arg(db.tableFor(QStringLiteral("VrelInscriptionExamen"))),
                                 {eent}))
        chaine += QStringLiteral("%1$%2$").arg(r.value(0).toLongLong()).arg(r.value(1).toLongLong());
    return chaine + QLatin1Char('$');
}

inline qlonglong versionDuSiege(database::Database& db, qlonglong siege)
{
    return db.rows(QStringLiteral("SELECT COALESCE(IEENT_VERSION, 0) FROM %1 WHERE IEENT_KEY = ?").arg(db.tableFor(QStringLiteral("VrelInscriptionExamen"))),
                   {siege})
        .value(0)
        .value(0)
        .toLongLong();
}

// The arguments of a listed save with what its window would have loaded, when they do not say
// it themselves: every semester row, as the jury grids send them ("idipl$mrsem$version$" items,
// "imrsem$version$" for the diploma jury).
inline QVariantMap avecVersions(database::Database& db, const QString& procedure, QVariantMap arguments)
{
    for (const auto& s : orvanel::sauvegardesPartagees()) {
        if (procedure != QLatin1String(s.procedure) || arguments.contains(QLatin1String(s.argument))
            || QLatin1String(s.entite) != QLatin1String("VrelInscriptionSemestre"))
            continue;
        // The diploma jury's row: the semester results of the student of the registration.
        const bool titre = procedure.startsWith(QLatin1String("pLmdInsBtitre"));
        const QString etudiants = db.tableFor(QStringLiteral("VrelInscriptionEtudiant"));
        const QString filtre = titre ? QStringLiteral(" s JOIN %1 i ON i.IDIPL_NUMERO = s.IDIPL_NUMERO WHERE i.ETUD_NUMERO IN "
                                                      "(SELECT ETUD_NUMERO FROM %1 WHERE IDIPL_NUMERO = ?)")
                                           .arg(etudiants)
                                     : QStringLiteral(" s");
        QString chaine;
        for (const auto& r : db.rows(QStringLiteral("SELECT s.IDIPL_NUMERO, s.MRSEM_KEY, COALESCE(s.IMRSEM_VERSION, 0), s.IMRSEM_KEY FROM %1")
                                             .arg(db.tableFor(QStringLiteral("VrelInscriptionSemestre")))
                                         + filtre,
                                     titre ? QVariantList{arguments.value(QStringLiteral("idiplnumero"))} : QVariantList{}))
            chaine += titre ? QStringLiteral("%1$%2$").arg(r.value(3).toLongLong()).arg(r.value(2).toLongLong())
                            : QStringLiteral("%1$%2$%3$").arg(r.value(0).toLongLong()).arg(r.value(1).toLongLong()).arg(r.value(2).toLongLong());
        arguments.insert(QLatin1String(s.argument), chaine + QLatin1Char('$'));
    }
    return arguments;
}

} // namespace testing_support
