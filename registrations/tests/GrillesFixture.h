#pragma once
// The curriculum of the registration grids, for the first level of the computing licence in 2025:
// tracks A and B attached to blocks of semester 1, track A also to one of semester 2, and an
// invalid track C; units U1 and U2 in A's first block, U3 in B's; elements chosen (OPT) or not
// (OBL) in them.
#include "database/Database.h"

namespace testing_support {

struct MaquetteGrilles {
    qlonglong parA = 0, parB = 0, parC = 0;
    qlonglong semA1 = 0, semB1 = 0, semA2 = 0;
    qlonglong mrsemA1 = 0, mrsemB1 = 0, mrsemA2 = 0, mrsemC1 = 0;
    qlonglong mrueU1 = 0, mrueU2 = 0, mrueU3 = 0, mrueA2 = 0;
    // E1 OBL in U1 at order 1; E2 and E3 OPT in U1 at order 2; E4 OPT in U2; E5 OBL in U3; E6 OBL in A2's unit.
    qlonglong mrecE1 = 0, mrecE2 = 0, mrecE3 = 0, mrecE4 = 0, mrecE5 = 0, mrecE6 = 0;
};

inline MaquetteGrilles chargerMaquetteGrilles(database::Database& db, qlonglong fspnKey, int annee = 2025)
{
    MaquetteGrilles m;
    db.insertRow("VrelMaquetteTypeEc", {{"mtecCode", "OBL"}, {"mtecLibelle", "Obligatoire"}, {"mtecChoix", "N"}, {"mtecValidite", "O"}});
    db.insertRow("VrelMaquetteTypeEc", {{"mtecCode", "OPT"}, {"mtecLibelle", "Optionnel"}, {"mtecChoix", "O"}, {"mtecValidite", "O"}});
    auto parcours = [&](const char* code, const char* libelle, const char* valide) {
        return db.insertRow("VrelMaquetteParcours", {{"fspnKey", fspnKey}, {"mparCode", code}, {"mparLibelle", libelle}, {"mparValidite", valide}})
            .toLongLong();
    };
    m.parA = parcours("PA", "Parcours A", "O");
    m.parB = parcours("PB", "Parcours B", "O");
    m.parC = parcours("PC", "Parcours C", "N");
    auto bloc = [&](int ordre) { return db.insertRow("VrelMaquetteSemestre", {{"msemOrdre", ordre}, {"msemLibelle", "S"}}).toLongLong(); };
    m.semA1 = bloc(1);
    m.semB1 = bloc(1);
    m.semA2 = bloc(2);
    auto attacher = [&](qlonglong par, qlonglong sem) {
        return db.insertRow("VrelMaquetteRepartitionSem", {{"mparKey", par}, {"msemKey", sem}, {"fannKey", annee}}).toLongLong();
    };
    m.mrsemA1 = attacher(m.parA, m.semA1);
    m.mrsemB1 = attacher(m.parB, m.semB1);
    m.mrsemA2 = attacher(m.parA, m.semA2);
    m.mrsemC1 = attacher(m.parC, m.semB1);
    auto unite = [&](const char* code, qlonglong sem, int ordre, qlonglong* mrue) {
        const qlonglong mue = db.insertRow("VrelMaquetteUe", {{"fannKey", annee}, {"mueCode", code}, {"mueLibelle", QStringLiteral("Unite %1").arg(code)}}).toLongLong();
        *mrue = db.insertRow("VrelMaquetteRepartitionUe", {{"msemKey", sem}, {"mueKey", mue}, {"fannKey", annee}, {"mrueOrdre", ordre}}).toLongLong();
        return mue;
    };
    const qlonglong u1 = unite("U1", m.semA1, 1, &m.mrueU1);
    const qlonglong u2 = unite("U2", m.semA1, 2, &m.mrueU2);
    const qlonglong u3 = unite("U3", m.semB1, 1, &m.mrueU3);
    const qlonglong u4 = unite("U4", m.semA2, 1, &m.mrueA2);
    auto element = [&](const char* code, qlonglong mue, int ordre, const char* type) {
        const qlonglong mec = db.insertRow("VrelMaquetteEc", {{"fannKey", annee}, {"mecCode", code}, {"mecLibelle", QStringLiteral("Element %1").arg(code)}}).toLongLong();
        return db.insertRow("VrelMaquetteRepartitionEc", {{"mueKey", mue}, {"mecKey", mec}, {"fannKey", annee}, {"mrecOrdre", ordre}, {"mtecCode", type}})
            .toLongLong();
    };
    m.mrecE1 = element("E1", u1, 1, "OBL");
    m.mrecE2 = element("E2", u1, 2, "OPT");
    m.mrecE3 = element("E3", u1, 2, "OPT");
    m.mrecE4 = element("E4", u2, 1, "OPT");
    m.mrecE5 = element("E5", u3, 1, "OBL");
    m.mrecE6 = element("E6", u4, 1, "OBL");
    return m;
}

} // namespace testing_support
