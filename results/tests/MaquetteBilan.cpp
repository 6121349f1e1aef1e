/*
 * Inserts a small teaching structure for one year, then registers students on it. charger works
 * from parents to children, since later inserts need the keys returned by earlier ones, and it
 * keeps the keys needed afterwards in members. inscrireAuSemestre1 uses mrs1, so charger must have
 * run first, against the same data. A failed insert is not caught here and reaches the caller.
 */
#include "MaquetteBilan.h"

void MaquetteBilan::charger(database::Database& base, const testing_support::Faculty& faculty)
{
    database::Database* db = &base;
    const int an = faculty.anneeCourante;
    const qlonglong spe = faculty.speLicenceInfo;
    auto parcours = [&](const char* code, const char* libelle, const QVariant& abreviation) {
        return db->insertRow("VrelMaquetteParcours", {{"fspnKey", spe}, {"mparCode", code}, {"mparLibelle", libelle},
                                                      {"mparAbreviation", abreviation}, {"mparValidite", "O"}})
            .toLongLong();
    };
    // One row has a null abbreviation and the other has "TC", so both cases are present.
    general = parcours("GEN", "Parcours general", QVariant());
    tronc = parcours("TC", "Tronc commun", "TC");
    auto semestre = [&](int ordre) {
        return db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", ordre}, {"msemNoteBase", 20}, {"msemNoteObtention", 10},
                                                      {"msemPoints", 30}, {"msemPointsContrainte", 0}, {"msemBonifiable", 0}})
            .toLongLong();
    };
    s1 = semestre(1);
    s2 = semestre(2);
    // This second semester also has order 1 but is attached to tronc, so the order alone does not
    // identify a semester.
    s1Tronc = semestre(1);
    auto attacher = [&](qlonglong p, qlonglong s) {
        return db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", p}, {"msemKey", s}, {"fannKey", an}}).toLongLong();
    };
    // Each attachment is a row with its own key, and registrations point to that key rather than
    // to the semester.
    mrs1 = attacher(general, s1);
    mrs2 = attacher(general, s2);
    mrsTronc = attacher(tronc, s1Tronc);
    auto ue = [&](const char* code, int points) {
        return db->insertRow("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", code}, {"muePoints", points}}).toLongLong();
    };
    auto placer = [&](qlonglong s, qlonglong u, int coefficient, int comptabilisable) {
        return db->insertRow("VrelMaquetteRepartitionUe", {{"msemKey", s}, {"mueKey", u}, {"fannKey", an}, {"mrueCoefficient", coefficient},
                                                           {"mrueNoteObtention", 10}, {"mrueNoteBase", 20},
                                                           {"mrueComptabilisable", comptabilisable}, {"mrueBonifiable", 0}})
            .toLongLong();
    };
    ue1 = ue("UE1", 6);
    ue2 = ue("UE2", 4);
    ue0 = ue("UE0", 2);
    ue3 = ue("UE3", 6);
    ueTronc = ue("UTC", 3);
    // s1 gets three units with coefficients 2, 1 and 1, the last with mrueComptabilisable at 0; s2
    // and s1Tronc get one each.
    mrueUe1 = placer(s1, ue1, 2, 1);
    placer(s1, ue2, 1, 1);
    placer(s1, ue0, 1, 0);
    placer(s2, ue3, 1, 1);
    placer(s1Tronc, ueTronc, 1, 1);
    // Both elements exist, but only EX1 is tied to ec1 below.
    db->insertRow("VrelExamenElement", {{"eeltCode", "EX1"}, {"eeltLibelle", "Ecrit"}, {"eeltValidite", "O"}});
    db->insertRow("VrelExamenElement", {{"eeltCode", "EX2"}, {"eeltLibelle", "Oral"}, {"eeltValidite", "O"}});
    ec1 = db->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "EC1"}, {"mecPoints", 3}, {"mecSession1", "EX1"}}).toLongLong();
    db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue1}, {"mecKey", ec1}, {"fannKey", an}, {"mrecCoefficient", 1},
                                                {"mrecNoteObtention", 10}, {"mrecNoteBase", 20}, {"mrecComptabilisable", 1}});
    db->insertRow("VrelExamenRepartitionElt", {{"mecKey", ec1}, {"fannKey", an}, {"eeltCode", "EX1"}});
    const char* mentions[] = {"P", "AB", "B", "TB"};
    // The key is set from the index so that both tables agree on it. The floor rises by 2 each
    // time: P gets 10, AB 12, B 14 and TB 16.
    for (int i = 0; i < 4; ++i) {
        db->insertRow("VrelConstanteMention", {{"cmenKey", i + 1}, {"cmenCode", mentions[i]}});
        db->insertRow("VrelMaquetteMention", {{"fspnKey", spe}, {"fannKey", an}, {"cmenKey", i + 1}, {"mmenPlancher", 10 + 2 * i}});
    }
}

qlonglong MaquetteBilan::inscrireAuSemestre1(database::Database& db, const testing_support::Faculty& faculty, int etudNumero, const char* nom,
                                              const QVariant& dispense) const
{
    const int an = faculty.anneeCourante;
    const qlonglong i = db.insertRow("VrelInscriptionEtudiant", {{"etudNumero", etudNumero}, {"fannKey", an}, {"adrNom", nom},
                                                                 {"adrPrenom", "Jean"}, {"fspnKey", faculty.speLicenceInfo},
                                                                 {"idiplAnneeSuivie", 1}})
                            .toLongLong();
    // The key returned by the first insert links the two rows, and dispense is passed on as given.
    db.insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs1}, {"fannKey", an}, {"imrsemDispense", dispense}});
    return i;
}
