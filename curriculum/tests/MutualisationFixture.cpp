/*
 * Adds a tutorial to INF102 and a tutorial and a lecture to MAT101, each as an activity with its
 * link, and returns both keys of each.
 */
#include "MutualisationFixture.h"

namespace testing_support {

Mineurs chargerMineurs(database::Database& db, const Elements& e, int annee)
{
    Mineurs m;
    // The link carries the activity's key, so the activity goes in first. mec must be the key of
    // an element that chargerElements has already inserted.
    auto activite = [&](qlonglong mec, const char* code, double heures, const QVariant& parite, qlonglong* lien) {
        const qlonglong ap = db.insertRow("VrelMaquetteAp", {{"fannKey", annee}, {"mhcoCode", code}, {"mhmoCode", "P"}, {"mapValeur", heures},
                                                              {"mapSeuil", 30}, {"mapGroupePrevu", 1}})
                                 .toLongLong();
        *lien = db.insertRow("VrelMaquetteRepartitionAp", {{"mecKey", mec}, {"mapKey", ap}, {"fannKey", annee}, {"mrapSemestre", parite}})
                    .toLongLong();
        return ap;
    };
    m.apInf102Td = activite(e.inf102, "TD", 12, 0, &m.lienInf102Td);
    m.apMat101Td = activite(e.mat101, "TD", 10, 0, &m.lienMat101Td);
    m.apMat101Cm = activite(e.mat101, "CM", 16, 1, &m.lienMat101Cm);
    return m;
}

} // namespace testing_support
