/*
 * Loads a fixed set of results straight into the tables, the later steps using the keys returned
 * by the earlier ones: tracks and semester blocks, the links between them, the unit with its
 * elements, then the students and their marks. Nothing is calculated: semester marks, outcomes and
 * credits are written as given, so they must be kept consistent by hand. The keys stay in the
 * struct's members for the tests to query with, and a second call on the same object overwrites
 * them.
 */
#include "ResultatsLangues.h"

void ResultatsLangues::charger(database::Database& db, const testing_support::Faculty& f, qlonglong specialite, const char* grade,
                               const QString& prefixe)
{
    const int an = f.anneeCourante;
    // The grade is held by the diploma, so it is reached through the speciality's row; the other
    // specialities of that diploma receive it too.
    db.exec("UPDATE VREL_FORMATION_DIPLOME SET FGRA_CODE = ? WHERE FDIP_CODE IN (SELECT FDIP_CODE FROM VREL_FORMATION_SPECIALISATION WHERE FSPN_KEY = ?)",
            {QLatin1String(grade), specialite});
    auto parcours = [&](const QString& code, const char* libelle, const QVariant& abreviation) {
        return db.insertRow("VrelMaquetteParcours", {{"fspnKey", specialite}, {"mparCode", code}, {"mparLibelle", libelle},
                                                     {"mparAbreviation", abreviation}, {"mparValidite", "O"}})
            .toLongLong();
    };
    general = parcours("GEN", "Parcours general", QVariant());
    tronc = parcours("TC", "Tronc commun", "TC");
    auto semestre = [&](int ordre) { return db.insertRow("VrelMaquetteSemestre", {{"msemOrdre", ordre}, {"msemNoteBase", 20}}).toLongLong(); };
    const qlonglong s1 = semestre(1), s2 = semestre(2), s1Tronc = semestre(1);
    // Returns the key of the link, not of the semester: students are registered on this link,
    // which ties a track, a block and the year together.
    auto attacher = [&](qlonglong p, qlonglong s) {
        return db.insertRow("VrelMaquetteRepartitionSem", {{"mparKey", p}, {"msemKey", s}, {"fannKey", an}}).toLongLong();
    };
    mrs1 = attacher(general, s1);
    mrs2 = attacher(general, s2);
    mrsTronc = attacher(tronc, s1Tronc);
    const qlonglong ue = db.insertRow("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", prefixe + "LU1"}, {"muePoints", 10}}).toLongLong();
    // Both first-semester blocks hold the same unit, so the same two element links serve the
    // students of either track. Block 2 of GEN gets no unit.
    for (qlonglong s : {s1, s1Tronc})
        db.insertRow("VrelMaquetteRepartitionUe", {{"msemKey", s}, {"mueKey", ue}, {"fannKey", an}, {"mrueCoefficient", 1}});
    // Hands back two keys: the element's own through mec, and as its result that of the link to
    // the unit, which the marks refer to.
    auto element = [&](const QString& code, const QString& libelle, int points, int base, qlonglong& mec) {
        mec = db.insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", code}, {"mecLibelle", libelle}, {"mecPoints", points}}).toLongLong();
        return db.insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", mec}, {"fannKey", an}, {"mrecCoefficient", 1}, {"mrecNoteBase", base}})
            .toLongLong();
    };
    mrecEcrit = element(prefixe + "ECRIT", QString::fromUtf8("Expression écrite"), 6, 10, ecrit);
    mrecOral = element(prefixe + "ORAL", QStringLiteral("Expression orale"), 4, 20, oral);

    const auto ab = db.rows("SELECT CMEN_KEY, CMEN_LIBELLE FROM VREL_CONSTANTE_MENTION WHERE CMEN_CODE = 'AB'");
    // A mention already in the database is reused, so a second load does not insert it again. Its
    // key and label may then differ from 902 and "Assez Bien": read them from the members.
    if (ab.isEmpty()) {
        mentionAB = 902;
        libelleAB = QStringLiteral("Assez Bien");
        db.insertRow("VrelConstanteMention", {{"cmenKey", mentionAB}, {"cmenCode", "AB"}, {"cmenLibelle", libelleAB}});
        db.insertRow("VrelConstanteMention", {{"cmenKey", 901}, {"cmenCode", "P"}, {"cmenLibelle", "Passable"}});
    } else {
        mentionAB = ab.first().value(0).toLongLong();
        libelleAB = ab.first().value(1).toString();
    }

    auto etudiant = [&](int numero, const char* nom, const char* prenom, qlonglong mrsem, const QVariantMap& semestre) {
        const qlonglong i = db.insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", an}, {"adrNom", nom}, {"adrPrenom", prenom},
                                                                     {"fspnKey", specialite}, {"idiplAnneeSuivie", 1}})
                                .toLongLong();
        QVariantMap s{{"idiplNumero", i}, {"mrsemKey", mrsem}, {"fannKey", an}};
        // Where both maps hold a key, the caller's value replaces the one set above.
        s.insert(semestre);
        db.insertRow("VrelInscriptionSemestre", s);
        return i;
    };
    auto note = [&](qlonglong idipl, qlonglong mrec, const QVariant& s1Note, const QVariant& s2Note, const QVariant& points) {
        db.insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"fannKey", an}, {"imrecSemestre", 1}, {"imrecSession1", s1Note},
                                           {"imrecSession2", s2Note}, {"imrecPoints", points}});
    };
    // The semester mark agrees with the two equally weighted elements: (14 + 11) / 2 = 12.5, and
    // for MARTIN (7 + 9) / 2 = 8.
    dupont = etudiant(61001, "DUPONT", "Anne", mrs1, {{"imrsemSession1", 12.5}, {"imrsemEtat", 1}, {"imrsemObtention", "AB"}, {"imrsemPoints", 30}});
    note(dupont, mrecEcrit, 14, QVariant(), 6);
    note(dupont, mrecOral, 11, QVariant(), 4);
    martin = etudiant(61002, "MARTIN", "Paul", mrs1, {{"imrsemSession1", 8}, {"imrsemEtat", 1}, {"imrsemObtention", "Aj"}, {"imrsemPoints", 0}});
    note(martin, mrecEcrit, 7, QVariant(), 0);
    note(martin, mrecOral, 9, QVariant(), 0);
    bernard = etudiant(61003, "BERNARD", "Luc", mrs1,
                       {{"imrsemSession1", 9}, {"imrsemSession2", 11}, {"imrsemEtat", 2}, {"imrsemObtention", "AB"}, {"imrsemPoints", 30}});
    // No ORAL row is written for him, so his 9 and 11 cannot be worked out again from his
    // elements.
    note(bernard, mrecEcrit, 8, 12, 6);
    zola = etudiant(61004, "ZOLA", "Eve", mrsTronc, {{"imrsemSession1", 15}, {"imrsemEtat", 1}, {"imrsemObtention", "P"}, {"imrsemPoints", 30}});
    note(zola, mrecEcrit, 15, QVariant(), 6);
}
