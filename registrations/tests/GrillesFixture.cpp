/*
 * Builds the curriculum from the outside in: element types, tracks, blocks, their attachments,
 * units and elements, the later rows using the keys of the earlier ones. Small lambdas insert the
 * rows, and the keys gather in the structure returned, by which tests name a track, a unit or an
 * element. It opens no transaction of its own, so the rows go in under whatever the caller has
 * open.
 */
#include "GrillesFixture.h"

namespace testing_support {

MaquetteGrilles chargerMaquetteGrilles(database::Database& db, qlonglong fspnKey, int annee)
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
    // Track C shares B's block, so U3 hangs under a valid and an invalid track alike.
    m.mrsemC1 = attacher(m.parC, m.semB1);
    // Two rows: the unit, whose key is returned for its elements, and its place in the block,
    // whose key goes out through mrue.
    auto unite = [&](const char* code, qlonglong sem, int ordre, qlonglong* mrue) {
        const qlonglong mue = db.insertRow("VrelMaquetteUe", {{"fannKey", annee}, {"mueCode", code}, {"mueLibelle", QStringLiteral("Unite %1").arg(code)}}).toLongLong();
        *mrue = db.insertRow("VrelMaquetteRepartitionUe", {{"msemKey", sem}, {"mueKey", mue}, {"fannKey", annee}, {"mrueOrdre", ordre}}).toLongLong();
        return mue;
    };
    const qlonglong u1 = unite("U1", m.semA1, 1, &m.mrueU1);
    const qlonglong u2 = unite("U2", m.semA1, 2, &m.mrueU2);
    const qlonglong u3 = unite("U3", m.semB1, 1, &m.mrueU3);
    // U4's place is kept as mrueA2, the unit of A's second block.
    const qlonglong u4 = unite("U4", m.semA2, 1, &m.mrueA2);
    auto element = [&](const char* code, qlonglong mue, int ordre, const char* type) {
        const qlonglong mec = db.insertRow("VrelMaquetteEc", {{"fannKey", annee}, {"mecCode", code}, {"mecLibelle", QStringLiteral("Element %1").arg(code)}}).toLongLong();
        return db.insertRow("VrelMaquetteRepartitionEc", {{"mueKey", mue}, {"mecKey", mec}, {"fannKey", annee}, {"mrecOrdre", ordre}, {"mtecCode", type}})
            .toLongLong();
    };
    m.mrecE1 = element("E1", u1, 1, "OBL");
    m.mrecE2 = element("E2", u1, 2, "OPT");
    // The same order 2 as E2, so order alone does not rank these two.
    m.mrecE3 = element("E3", u1, 2, "OPT");
    m.mrecE4 = element("E4", u2, 1, "OPT");
    m.mrecE5 = element("E5", u3, 1, "OBL");
    m.mrecE6 = element("E6", u4, 1, "OBL");
    return m;
}

} // namespace testing_support
