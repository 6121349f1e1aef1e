/*
 * Fills the database with a curriculum and the registrations of three students, all in a single
 * transaction. The curriculum comes first, from track to blocks, units, elements and teaching
 * activities; then come the students with their semesters, units and elements, whose rows carry
 * the keys gathered on the way. Those keys end up in the structure returned, which tests use to
 * find the rows. Points and exemptions hang together: DiagnostiqueVuesTest expects totals that
 * follow from them, so a changed figure here moves its results.
 */
#include "InscriptionsFixture.h"

namespace testing_support {

Inscriptions chargerInscriptions(database::Database& db, const Faculty& f)
{
    Inscriptions i;
    i.fspnKey = f.speLicenceInfo;
    i.fhabKey = f.habLicenceInfo1;
    const int n = i.annee, p = i.anneePrecedente;
    auto ins = [&](const char* entite, const QVariantMap& v) { return db.insertRow(QLatin1String(entite), v).toLongLong(); };
    db.beginTransaction();
    try {
        orvanel::seedExemptionCodes(db);
        // With both codes already there nothing is inserted; the same goes for PRES below.
        if (db.rows(QStringLiteral("SELECT COUNT(*) FROM VREL_MAQUETTE_HORAIRE_CODE WHERE MHCO_CODE IN ('CM', 'TD')")).value(0).value(0).toInt() < 2) {
            ins("VrelMaquetteHoraireCode", {{"mhcoCode", "CM"}, {"mhcoLibelle", "Cours magistral"}, {"mhcoPriorite", 1}, {"mhcoValidite", "O"}});
            ins("VrelMaquetteHoraireCode", {{"mhcoCode", "TD"}, {"mhcoLibelle", "Travaux diriges"}, {"mhcoPriorite", 2}, {"mhcoValidite", "O"}});
        }
        if (db.rows(QStringLiteral("SELECT COUNT(*) FROM VREL_MAQUETTE_HORAIRE_MODE WHERE MHMO_CODE = 'PRES'")).value(0).value(0).toInt() == 0)
            ins("VrelMaquetteHoraireMode", {{"mhmoCode", "PRES"}, {"mhmoLibelle", "Presentiel"}, {"mhmoPriorite", 1}, {"mhmoValidite", "O"}});
        for (const char* code : {"ECRIT", "ORAL"})
            ins("VrelExamenElement", {{"eeltCode", code}, {"eeltLibelle", QStringLiteral("Epreuve %1").arg(QLatin1String(code))}, {"eeltValidite", "O"}});

        i.parcours = ins("VrelMaquetteParcours", {{"fspnKey", f.speLicenceInfo}, {"mparCode", "GEN"}, {"mparLibelle", "Parcours general"},
                                                  {"mparValidite", "O"}});
        // A block and its attachment to the track are two rows; their keys go out through the
        // references, the attachment's being the one a student's semester is registered to.
        auto semestre = [&](int ordre, qlonglong& bloc, qlonglong& attache) {
            bloc = ins("VrelMaquetteSemestre", {{"msemOrdre", ordre}, {"msemLibelle", QStringLiteral("Semestre %1").arg(ordre)}, {"msemNoteBase", 20}});
            attache = ins("VrelMaquetteRepartitionSem", {{"mparKey", i.parcours}, {"msemKey", bloc}, {"fannKey", n}});
        };
        semestre(1, i.semestre1, i.mrsem1);
        semestre(2, i.semestre2, i.mrsem2);

        // Writes the unit and its place in a block. The unit's key is returned for its elements;
        // the place's key, through mrue, is what the students' registrations use.
        auto unite = [&](int annee, const char* code, const char* libelle, double points, qlonglong bloc, int ordre, qlonglong& mrue) {
            const qlonglong ue = ins("VrelMaquetteUe", {{"fannKey", annee}, {"mueCode", code}, {"mueLibelle", libelle}, {"fdomCode", "STS"},
                                                        {"muePoints", points}});
            mrue = ins("VrelMaquetteRepartitionUe", {{"msemKey", bloc}, {"mueKey", ue}, {"fannKey", annee}, {"mrueOrdre", ordre},
                                                     {"mrueCoefficient", 1}, {"mrueNoteBase", 20}, {"mrueNoteObtention", 10}});
            return ue;
        };
        i.ueA = unite(n, "UEA", "Fondamentaux", 6, i.semestre1, 1, i.mrueA);
        i.ueB = unite(n, "UEB", "Outils", 3, i.semestre1, 2, i.mrueB);
        i.ueD = unite(n, "UED", "Ouverture", 4, i.semestre1, 3, i.mrueD);
        i.ueK = unite(n, "UEK", "Langues", 2, i.semestre1, 4, i.mrueK);
        i.ueC = unite(n, "UEC", "Projet", 4, i.semestre2, 1, i.mrueC);
        // The master's semester 1 block, outside Alice's track.
        const qlonglong parcoursMaster = ins("VrelMaquetteParcours", {{"fspnKey", f.speMasterInfo}, {"mparCode", "MGL"},
                                                                      {"mparLibelle", "Genie logiciel"}, {"mparValidite", "O"}});
        const qlonglong blocMaster = ins("VrelMaquetteSemestre", {{"msemOrdre", 1}, {"msemLibelle", "Semestre 1"}, {"msemNoteBase", 20}});
        ins("VrelMaquetteRepartitionSem", {{"mparKey", parcoursMaster}, {"msemKey", blocMaster}, {"fannKey", n}});
        i.ueM = unite(n, "UEM", "Architecture", 6, blocMaster, 1, i.mrueM);
        // The previous year has a block, a unit and an element of its own, with the codes UEA and
        // EC-A1 again: a search by code alone finds both years.
        const qlonglong bloc2024 = ins("VrelMaquetteSemestre", {{"msemOrdre", 1}, {"msemLibelle", "Semestre 1"}, {"msemNoteBase", 20}});
        ins("VrelMaquetteRepartitionSem", {{"mparKey", i.parcours}, {"msemKey", bloc2024}, {"fannKey", p}});
        i.ue2024 = unite(p, "UEA", "Fondamentaux", 6, bloc2024, 1, i.mrue2024);

        // As with unite: the element's key is returned, its place in the unit goes out through
        // mrec. The element's own first session formula is ECRIT for all of them.
        auto element = [&](int annee, const char* code, double points, qlonglong ue, int ordre, qlonglong& mrec) {
            const qlonglong ec = ins("VrelMaquetteEc", {{"fannKey", annee}, {"mecCode", code}, {"mecLibelle", QStringLiteral("Element %1").arg(code)},
                                                        {"mecPoints", points}, {"mecBase", 20}, {"mecSession1", "ECRIT"}});
            mrec = ins("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", annee}, {"mrecOrdre", ordre}, {"mrecNiveau", "L1"},
                                                     {"mrecCoefficient", 1}, {"mrecNoteBase", 20}, {"mrecNoteObtention", 10}});
            return ec;
        };
        i.ecA1 = element(n, "EC-A1", 3, i.ueA, 1, i.mrecA1);
        i.ecA2 = element(n, "EC-A2", 3, i.ueA, 2, i.mrecA2);
        i.ecB1 = element(n, "EC-B1", 3, i.ueB, 1, i.mrecB1);
        i.ecD1 = element(n, "EC-D1", 4, i.ueD, 1, i.mrecD1);
        i.ecK1 = element(n, "EC-K1", 2, i.ueK, 1, i.mrecK1);
        i.ecC1 = element(n, "EC-C1", 4, i.ueC, 1, i.mrecC1);
        i.ecM1 = element(n, "EC-M1", 6, i.ueM, 1, i.mrecM1);
        i.ec2024 = element(p, "EC-A1", 3, i.ue2024, 1, i.mrec2024);

        // EC-A1 has two examination elements, EC-B1 and EC-M1 one each, the other elements none
        // even though their formula names ECRIT.
        for (const char* code : {"ECRIT", "ORAL"})
            ins("VrelExamenRepartitionElt", {{"mecKey", i.ecA1}, {"fannKey", n}, {"eeltCode", code}, {"erelDuree", 120}});
        ins("VrelExamenRepartitionElt", {{"mecKey", i.ecB1}, {"fannKey", n}, {"eeltCode", "ECRIT"}, {"erelDuree", 90}});
        ins("VrelExamenRepartitionElt", {{"mecKey", i.ecM1}, {"fannKey", n}, {"eeltCode", "ECRIT"}, {"erelDuree", 90}});

        i.apCours = ins("VrelMaquetteAp", {{"fannKey", n}, {"mhcoCode", "CM"}, {"mhmoCode", "PRES"}, {"mapValeur", 20}, {"mapLibelle", "Cours EC-A1"}});
        i.apTd = ins("VrelMaquetteAp", {{"fannKey", n}, {"mhcoCode", "TD"}, {"mhmoCode", "PRES"}, {"mapValeur", 12}, {"mapLibelle", "TD EC-A1"}});
        i.mrapCours = ins("VrelMaquetteRepartitionAp", {{"mecKey", i.ecA1}, {"mapKey", i.apCours}, {"fannKey", n}, {"mrapSemestre", 1}, {"mrapMajeur", "O"}});
        i.mrapTd = ins("VrelMaquetteRepartitionAp", {{"mecKey", i.ecA1}, {"mapKey", i.apTd}, {"fannKey", n}, {"mrapSemestre", 1}});

        // Its own table, with no place in a block: the block is named by the registration to it
        // further down.
        i.muxStage = ins("VrelMaquetteUeX", {{"fannKey", n}, {"mueCode", "UEX1"}, {"mueLibelle", "Stage a l'etranger"}, {"muePoints", 5}});

        auto etudiant = [&](qlonglong numero, int annee, const char* nom, const char* prenom, const QVariant& res) {
            return ins("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", annee}, {"adrNom", nom}, {"adrPrenom", prenom},
                                                   {"idiplTypeInscription", "1"}, {"resCode", res}, {"fgraCode", "L"}, {"idiplAnneeSuivie", 1},
                                                   {"fdomCode", "STS"}, {"fdipAbreviation", "LINF"}, {"fspnKey", f.speLicenceInfo}, {"histNumero", 1}});
        };
        i.alice = etudiant(i.etudAlice, n, "MARTIN", "Alice", QVariant());
        i.bruno = etudiant(i.etudBruno, n, "BERNARD", "Bruno", "1");
        i.chloe = etudiant(i.etudChloe, n, "DURAND", "Chloe", "D");
        // The same student number as alice in another year, hence a second registration with its
        // own key.
        i.alice2024 = etudiant(i.etudAlice, p, "MARTIN", "Alice", QVariant());

        auto sem = [&](qlonglong idipl, qlonglong mrsem, int annee, const QVariant& dispense, const QVariant& obtention, double points) {
            return ins("VrelInscriptionSemestre", {{"idiplNumero", idipl}, {"mrsemKey", mrsem}, {"fannKey", annee}, {"imrsemNoteBase", 20},
                                                   {"imrsemDispense", dispense}, {"imrsemObtention", obtention}, {"imrsemPoints", points}});
        };
        i.aliceSem1 = sem(i.alice, i.mrsem1, n, 0, QVariant(), 30);
        i.aliceSem2 = sem(i.alice, i.mrsem2, n, 6, "Validation jury 2024", 30);
        sem(i.bruno, i.mrsem1, n, 1, QVariant(), 30);
        sem(i.chloe, i.mrsem1, n, 3, QVariant(), 30);

        // The entity is a parameter because current and conserved registrations take the same
        // columns in two tables. parite is 1 for semester 1 and 0 for semester 2, the order modulo
        // 2.
        auto ue = [&](const char* entite, qlonglong idipl, qlonglong mrue, int annee, int parite, double points, int etat, int dispense,
                      const QVariant& parcours = QVariant()) {
            ins(entite, {{"idiplNumero", idipl}, {"mrueKey", mrue}, {"fannKey", annee}, {"imrueSemestre", parite}, {"imruePoints", points},
                         {"imrueEtat", etat}, {"imrueDispense", dispense}, {"imrueParcours", parcours}});
        };
        ue("VrelInscriptionUe", i.alice, i.mrueA, n, 1, 6, 1, 0);
        ue("VrelInscriptionUe", i.alice, i.mrueB, n, 1, 3, 0, 0);
        // Exemption 10 keeps these 4 points out of the total: for semester 1 the units view gives
        // Alice 6 + 3 = 9.
        ue("VrelInscriptionUe", i.alice, i.mrueD, n, 1, 4, 0, 10);
        // Held in the other table, and these 2 points are not in that 9 either.
        ue("VrelInscriptionUeConserve", i.alice, i.mrueK, n, 1, 2, 1, 0, "+");
        ue("VrelInscriptionUe", i.alice, i.mrueC, n, 0, 4, 0, 0);
        ue("VrelInscriptionUe", i.bruno, i.mrueA, n, 1, 6, 0, 1);
        ue("VrelInscriptionUe", i.chloe, i.mrueA, n, 1, 6, 0, 3);
        // Exemption 20 does not take the points away: Chloe has 6 + 3 = 9 like Alice, which puts
        // them in one group of two, with Bruno's 6 in a group of one.
        ue("VrelInscriptionUe", i.chloe, i.mrueB, n, 1, 3, 0, 20);
        ue("VrelInscriptionUe", i.alice2024, i.mrue2024, p, 1, 6, 1, 10);
        // Tied to the block by msemKey instead of a place in it; its 5 points, under exemption 99,
        // do not show in Alice's 9.
        i.aliceUeX = ins("VrelInscriptionUeX", {{"idiplNumero", i.alice}, {"muxKey", i.muxStage}, {"msemKey", i.semestre1}, {"fannKey", n},
                                                {"imrueSemestre", 1}, {"imrueSession1", 14}, {"imrueNoteBase", 20}, {"imrueCoefficient", 1},
                                                {"imruePoints", 5}, {"imrueEtat", 1}, {"imrueDispense", 99}, {"imrueParcours", "#"}});

        // An element is registered with the unit's place as well as its own, and the two have to
        // belong together: mrecA1 goes with mrueA. Without a note the column is null.
        auto ec = [&](const char* entite, qlonglong idipl, qlonglong mrec, qlonglong mrue, int annee, int parite, double points, int etat,
                      int dispense, const QVariant& note = QVariant()) {
            ins(entite, {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"mrueKey", mrue}, {"fannKey", annee}, {"imrecSemestre", parite},
                         {"imrecPoints", points}, {"imrecEtat", etat}, {"imrecDispense", dispense}, {"imrecSession1", note}});
        };
        ec("VrelInscriptionEc", i.alice, i.mrecA1, i.mrueA, n, 1, 3, 1, 0, 14);
        ec("VrelInscriptionEc", i.alice, i.mrecA2, i.mrueA, n, 1, 3, 2, 4, 13.5);
        ec("VrelInscriptionEc", i.alice, i.mrecB1, i.mrueB, n, 1, 3, 0, 12, 11);
        // Left out by exemption 10, as its unit is: Alice's elements make 3 + 3 + 3 + 6 = 15 in
        // semester 1, where the 6 is the EC-M1 of VrelInscriptionEcCarte.
        ec("VrelInscriptionEc", i.alice, i.mrecD1, i.mrueD, n, 1, 4, 0, 10);
        ec("VrelInscriptionEc", i.alice, i.mrecC1, i.mrueC, n, 0, 4, 0, 0);
        ec("VrelInscriptionEcConserve", i.alice, i.mrecK1, i.mrueK, n, 1, 2, 1, 0, 12);
        // EC-M1 belongs to the master's block and Alice has no registration to its unit, though
        // the row names mrueM.
        ec("VrelInscriptionEcCarte", i.alice, i.mrecM1, i.mrueM, n, 1, 6, 0, 11);
        // One of UEA's two elements, so Bruno's total is 3. Chloe has no element at all, and the
        // elements view has no row for her.
        ec("VrelInscriptionEc", i.bruno, i.mrecA1, i.mrueA, n, 1, 3, 0, 1);
        ec("VrelInscriptionEc", i.alice2024, i.mrec2024, i.mrue2024, p, 1, 3, 1, 10, 14);

        // Alice's own formula for EC-A1 weighs both examinations, where the element's is ECRIT
        // alone. With 10 and 15 it would make 10*0.7 + 15*0.3 = 11.5.
        ins("VrelInscriptionEcFormule", {{"idiplNumero", i.alice}, {"mrecKey", i.mrecA1}, {"fannKey", n}, {"imfoSemestre", 1},
                                         {"imfoFormule1", "ECRIT*0.7+ORAL*0.3"}});
        ins("VrelInscriptionEcFormule", {{"idiplNumero", i.alice}, {"mrecKey", i.mrecM1}, {"fannKey", n}, {"imfoSemestre", 1}, {"imfoFormule1", "ECRIT"}});
        ins("VrelInscriptionAp", {{"idiplNumero", i.alice}, {"mrapKey", i.mrapCours}, {"fannKey", n}, {"imrapSemestre", 1}, {"imrapDispense", 0}});
        ins("VrelInscriptionAp", {{"idiplNumero", i.alice}, {"mrapKey", i.mrapTd}, {"fannKey", n}, {"imrapSemestre", 1}, {"imrapDispense", 5}});
        ins("VrelInscriptionElt", {{"idiplNumero", i.alice}, {"mecKey", i.ecA1}, {"eeltCode", "ECRIT"}, {"fannKey", n}, {"ierelSemestre", 1},
                                   {"ierelDispense", 0}});
        // ORAL has an average beside its exemption 4; ECRIT above is given none.
        ins("VrelInscriptionElt", {{"idiplNumero", i.alice}, {"mecKey", i.ecA1}, {"eeltCode", "ORAL"}, {"fannKey", n}, {"ierelSemestre", 1},
                                   {"ierelDispense", 4}, {"ierelMoyenne", 15}});
        db.commitTransaction();
    } catch (...) {
        // Nothing of a half-loaded set stays, and the rethrow makes the test fail at its set-up
        // instead of later on missing rows.
        db.rollbackTransaction();
        throw;
    }
    return i;
}

} // namespace testing_support
