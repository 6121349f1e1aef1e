#pragma once
// Activities of the other elements of the year that can share the even tutorial of INF101 (TD P,
// 12 hours): INF102 has one of 12 hours, MAT101 one of 10 hours and an odd lecture of 16 hours.
#include "ElementsFixture.h"

namespace testing_support {

struct Mineurs {
    qlonglong apInf102Td = 0, lienInf102Td = 0;
    qlonglong apMat101Td = 0, lienMat101Td = 0;
    qlonglong apMat101Cm = 0, lienMat101Cm = 0;
};

inline Mineurs chargerMineurs(database::Database& db, const Elements& e, int annee = 2025)
{
    Mineurs m;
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
