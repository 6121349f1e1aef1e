/*
 * Builds the rows of one examined element on top of a curriculum already stored, and keeps the
 * generated keys in the struct's fields for later queries. The settings of the examination
 * elements come first, then the examinations, then each student's registrations from the year down
 * to the seats. That order matters, because each seat row needs both an examination key and a
 * registration key.
 */
#include "DetailEc.h"

void DetailEc::charger(database::Database& db, const testing_support::Faculty& faculty, const MaquetteBilan& m)
{
    const int an = faculty.anneeCourante;
    // The curriculum must already be stored: the first row is read without checking that there is
    // one.
    mrec = db.rows(QStringLiteral("SELECT MREC_KEY FROM %1 WHERE MEC_KEY = ?").arg(db.tableFor("VrelMaquetteRepartitionEc")), {m.ec1})
               .first()[0].toLongLong();
    // With no WHERE clause this changes every row of the table, so it must run before the EX2 row
    // is inserted, which would otherwise lose its "0".
    db.exec(QStringLiteral("UPDATE %1 SET EREL_ABSENT = 'ABS', EREL_JUSTIFIE = 'ABJ'").arg(db.tableFor("VrelExamenRepartitionElt")));
    db.insertRow("VrelExamenRepartitionElt", {{"mecKey", m.ec1}, {"fannKey", an}, {"eeltCode", "EX2"}, {"erelAbsent", "0"}, {"erelJustifie", "ABJ"}});
    db.exec(QStringLiteral("UPDATE %1 SET MEC_LIBELLE = 'Algorithmique', MEC_SESSION2 = 'MAX(EX1;EX2)' WHERE MEC_KEY = ?")
                .arg(db.tableFor("VrelMaquetteEc")),
            {m.ec1});
    auto examen = [&](const char* code, int epreuve, double coefficient, const char* libelle) {
        return db.insertRow("VrelExamenEntete", {{"mecKey", m.ec1}, {"fannKey", an}, {"eeltCode", code}, {"eentSemestre", 1}, {"eentSession", 1},
                                                 {"eentEpreuve", epreuve}, {"eentLibelle", libelle}, {"eentCoefficient", coefficient},
                                                 {"eentNoteBase", 20}, {"eentTraite", 4}})
            .toLongLong();
    };
    ex1a = examen("EX1", 1, 1, "Partiel");
    ex1b = examen("EX1", 2, 2, "Terminal");
    ex2 = examen("EX2", 1, 1, "Oral");
    // name, EX1 marks, EX2 mark (absence codes as the seats keep them)
    const struct {
        const char* nom;
        // A null QVariant is a seat without a mark, here always paired with a non-zero absence
        // code.
        QVariant a, b, c;
        int absA, absB, absC;
    } lignes[] = {{"ARNAUD", 10, 16, 12, 0, 0, 0}, {"BERNARD", QVariant(), 14, QVariant(), 1, 0, 1}, {"CARON", 8, QVariant(), 9, 0, 2, 0}};
    int i = 0;
    for (const auto& l : lignes) {
        // Appended in step with idipl, so one index gives the same student in both lists: BERNARD
        // is index 1, number 9101. A second call would append again.
        etud << 9100 + i;
        const qlonglong d = db.insertRow("VrelInscriptionEtudiant", {{"etudNumero", 9100 + i}, {"fannKey", an}, {"adrNom", l.nom}, {"adrPrenom", "Jean"},
                                                                    {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}})
                                .toLongLong();
        idipl << d;
        db.insertRow("VrelInscriptionSemestre", {{"idiplNumero", d}, {"mrsemKey", m.mrs1}, {"fannKey", an}});
        db.insertRow("VrelInscriptionEc", {{"idiplNumero", d}, {"mrecKey", mrec}, {"fannKey", an}, {"imrecSemestre", 1}, {"imrecEtat", 0},
                                           {"imrecDispense", 0}});
        // One row per element code, so two here, against three seats below, since EX1 has two
        // examinations.
        for (const char* code : {"EX1", "EX2"})
            db.insertRow("VrelInscriptionElt", {{"idiplNumero", d}, {"mecKey", m.ec1}, {"eeltCode", code}, {"fannKey", an}, {"ierelSemestre", 1},
                                                {"ierelDispense", 0}});
        const QList<std::tuple<qlonglong, QVariant, int>> sieges = {{ex1a, l.a, l.absA}, {ex1b, l.b, l.absB}, {ex2, l.c, l.absC}};
        for (const auto& [examen, note, absence] : sieges)
            db.insertRow("VrelInscriptionExamen", {{"eentKey", examen}, {"idiplNumero", d}, {"etudNumero", 9100 + i}, {"ieentNom", l.nom},
                                                   {"ieentPrenom", "Jean"}, {"ieentValidite", "O"}, {"ieentNoteDefinitive", note},
                                                   {"ieentAbsence", absence}});
        ++i;
    }
}
