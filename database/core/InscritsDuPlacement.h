#pragma once
// The students whose registrations name a curriculum placement: every registration table of the
// model that holds the placement's key column (units, kept units, elements, kept, à la carte and
// replaced elements, semesters...), so that a placement they follow is neither moved nor removed
// under them.
#include "database/Procedures.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace orvanel {

// Refuses with `code`, in words, when a registration names `colonne` (MRUE_KEY, MREC_KEY,
// MRSEM_KEY) = valeur: how many students, the first of them, and what to do before `quoi`.
void exigerSansInscrits(database::ProcedureContext& c, const QString& colonne, const QVariant& valeur, int code, const QString& placement,
                        const QString& quoi);

// The same for what a registration may name in several columns at once: each column with its
// condition ("= ?", "IN (SELECT ...)") and the values it binds. The students are counted once.
struct DesignationInscrits {
    QString colonne;
    QString condition;
    QVariantList valeurs;
};
void exigerSansInscrits(database::ProcedureContext& c, const QList<DesignationInscrits>& designations, int code, const QString& placement,
                        const QString& quoi);

} // namespace orvanel
