/*
 * Makes up the arguments with which the application's windows would call their database
 * procedures, and the rows those calls act on, so that a test can walk through the procedures.
 * preparer() seeds the database first; its keys are kept in members that the later steps read. For
 * one procedure, envoi() takes the generic arguments of arguments(), applies the procedure's own
 * entry from retouches() if it has one, then keeps what the procedure declares.
 * WalkDesFenetres::SetUp shows the order needed: fresh database, faculty, curriculum, then this
 * object and its preparer().
 */
#include "ArgumentsDesFenetres.h"

#include "LignesDeTables.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <QDateTime>

#include <gtest/gtest.h>

// The curriculum's keys are copied into this object's own MaquetteBilan part, so the one passed in
// must be loaded already: keys set in it afterwards are not seen here. The database is kept by
// address and the runner is built on the same one, so it has to outlive this object.
ArgumentsDesFenetres::ArgumentsDesFenetres(database::Database& base, const testing_support::Faculty& f, const MaquetteBilan& maquette)
    : MaquetteBilan(maquette), db(&base), faculty(f), runner(std::make_unique<database::ProcedureRunner>(base, orvanel::standardProcedures()))
{
}

// Runs in a fixed order: the main student and his marks, the rows the windows show, one generic
// row for each table still empty, the first key of each table, and last the earlier saves. Those
// saves go through envoi(), which reads what the steps before have stored, so they cannot move up.
// It returns void because the ASSERT at its end leaves the function on a failure.
void ArgumentsDesFenetres::preparer()
{
    const int an = faculty.anneeCourante;
    // A student of the first level registered to UE1 and EC1, seated and marked at its
    // examination, with a compensation row.
    idipl = inscrireAuSemestre1(*db, faculty, 42, "NEVEU");
    // The placement of EC1 was made with the curriculum, so its key is looked up from the
    // element's. With no such row the two value(0) calls fall back to defaults and mrec becomes 0,
    // which would show only later, in the rows that use it.
    mrec = db->rows(QStringLiteral("SELECT MREC_KEY FROM %1 WHERE MEC_KEY = ?").arg(db->tableFor(QStringLiteral("VrelMaquetteRepartitionEc"))), {ec1})
               .value(0)
               .value(0)
               .toLongLong();
    db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1}, {"imruePoints", 6}, {"imrueEtat", 0}});
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1},
                                        {"imrecPoints", 3}, {"imrecEtat", 0}, {"imrecDispense", 0}});
    eent = db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", an}, {"eentSemestre", 1}, {"eentSession", 1}, {"eentLibelle", "Ecrit"},
                                              {"eentNoteBase", 20}, {"eentCoefficient", 1}})
               .toLongLong();
    // The seat starts with a mark of 12. The edits in retouches() send it 13,5, 14 or 15 depending
    // on the procedure, so a save that does its work leaves something different from what was
    // stored.
    ieent = db->insertRow("VrelInscriptionExamen", {{"eentKey", eent}, {"idiplNumero", idipl}, {"etudNumero", 42}, {"ieentNom", "NEVEU"},
                                                     {"ieentValidite", "O"}, {"ieentNote", 12}})
                .toLongLong();
    // Needs idipl and mrec, both set above, since its rows hang on them. It must also come before
    // the two loops that follow: a table it fills gets no generic row, and its keys take part in
    // the choice of the first keys.
    lignesMontrees();
    // A row of every table a declared save changes, where the fixture has none.
    LignesDeTables lignes(*db, an, {{QStringLiteral("PalstPersonne"), {{QStringLiteral("persId"), faculty.persDurand}}}});
    for (const QString& nom : db->model().entityNames()) {
        const orm::Entity& e = db->model().entityOrThrow(nom);
        // The count is made at each turn and not once before the loop, so a table that gained a
        // row earlier in the loop is left as it is. Views are skipped because they hold no rows of
        // their own.
        if (!e.isView && db->rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db->tableFor(e.name))).value(0).value(0).toInt() == 0)
            lignes.creer(e.name);
    }
    // An argument named as a table's key names its first row.
    for (const QString& nom : db->model().entityNames()) {
        const orm::Entity& e = db->model().entityOrThrow(nom);
        // A key of several columns is skipped: one argument could not name its row.
        const auto cles = e.primaryKeys();
        if (e.isView || cles.size() != 1)
            continue;
        // MIN makes the choice independent of the order in which the database returns rows. On an
        // empty table it still answers one row, holding a null, which the emptiness test below
        // discards.
        const QVariant premiere = db->rows(QStringLiteral("SELECT MIN(%1) FROM %2").arg(cles.first()->column, db->tableFor(nom))).value(0).value(0);
        // Names are stored in lower case because the arguments are looked up that way. When two
        // tables have a key of the same name, the first one met in entityNames() keeps the entry
        // and the later one is ignored.
        if (!foundation::isEmptyValue(premiere) && !premieres.contains(cles.first()->name.toLower()))
            premieres.insert(cles.first()->name.toLower(), premiere);
    }
    // What the windows saved before, so that the walk's save changes it: other values, or
    // (none given) other texts.
    const std::pair<const char*, QVariantMap> avant[] = {
        {"pLmdUpdMcomplementPar", {}}, {"pLmdUpdFcomplementHabi", {}}, {"pLmdUpdMcomplementUe", {}}, {"pLmdUpdMcomplementEc", {}}, {"pLmdUpdFsupplement", {}},
        {"pLmdUpdFcomplementLink", {{"fcolurldescriptif", "Avant"}}}, {"pLmdUpdQmatrice", {{"qmatlibelle", "Avant"}}}, {"pLmdUpdQedition", {{"qedivaleur", 5}}},
        {"pLmdUpdMmatrice", {{"etat", 1}}}, {"pLmdUpdEqcm", {{"ematvaleur", 1}}}, {"pLmdUpdEqcmZone", {{"etat", 1}}},
        {"pLmdUpdEinformations", {{"einftexte1", "Avant"}}}};
    for (const auto& [nom, valeurs] : avant) {
        // With no values of its own, a procedure has its made-up "O" texts sent as "Avant". With
        // values, the texts stay as they are and the next line overwrites single arguments, after
        // retouches() has had its say. For pLmdUpdQedition, retouches() sets qedivaleur to 10,
        // this loop sends 5, and the walk's later call sends 10 over the stored 5.
        QVariantMap a = envoi(*db->model().procedure(QLatin1String(nom)), valeurs.isEmpty() ? QStringLiteral("Avant") : QString());
        a.insert(valeurs);
        const auto r = runner->call(QLatin1String(nom), testing_support::avecVersions(*db, QLatin1String(nom), a));
        // A refused save stops preparer() here, with the procedure's name and the database's error
        // in the message. The remaining saves are not sent, and SetUp picks the failure up through
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(r.ok) << nom << ": " << r.error.toStdString();
    }
}

// A student of the first level registered to UE1 and EC1 (placement mrec), with his
// semester registration; his idiplNumero.
qlonglong ArgumentsDesFenetres::inscritAEc1(int numero, const char* nom)
{
    // The unit and element rows below share this idiplNumero, and the element row also holds mrec.
    // preparer() therefore reads mrec before it calls lignesMontrees(), the caller of this method;
    // earlier, the rows would carry an unset placement.
    const qlonglong i = inscrireAuSemestre1(*db, faculty, numero, nom);
    db->insertRow("VrelInscriptionUe", {{"idiplNumero", i}, {"mrueKey", mrueUe1}, {"fannKey", faculty.anneeCourante}, {"imrueSemestre", 1}, {"imruePoints", 6},
                                        {"imrueEtat", 0}, {"imrueDispense", 0}});
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", i}, {"mrueKey", mrueUe1}, {"mrecKey", mrec}, {"fannKey", faculty.anneeCourante}, {"imrecSemestre", 1},
                                        {"imrecPoints", 3}, {"imrecEtat", 0}, {"imrecDispense", 0}});
    return i;
}

// What the windows show that the fixture lacks, made before the generic rows so that an
// argument named as a table's key names them.
void ArgumentsDesFenetres::lignesMontrees()
{
    // The order of the inserts follows the keys: a row comes after those whose key or code it
    // holds. Keys needed later are kept in members, those of rows meant for deletion in libres,
    // and students made for one procedure in etudiants under that procedure's name.
    const int an = faculty.anneeCourante;
    // The registration sheet of the student: an examination element, an activity, a unit
    // taken elsewhere, a unit and an element kept from an earlier year; exemption code 4.
    db->insertRow("VrelConstanteDispense", {{"cdisKey", 4}, {"cdisLibelle", "Equivalence"}});
    // The code EX1 is the one valeurs() gives for eeltcode, and the edits of pLmdUpdIeltDispense
    // and pLmdDelIelt name it with ec1. Another code here would leave them without their row.
    db->insertRow("VrelInscriptionElt", {{"idiplNumero", idipl}, {"mecKey", ec1}, {"eeltCode", "EX1"}, {"fannKey", an}, {"ierelSemestre", 1}, {"ierelDispense", 0}});
    db->insertRow("VrelMaquetteHoraireCode", {{"mhcoCode", "TD"}});
    db->insertRow("VrelMaquetteHoraireMode", {{"mhmoCode", "P"}});
    // The activity names the codes TD and P, so their two rows are inserted just before. Its key
    // map then goes into the placement, whose key mrap goes into the student's registration: three
    // rows that must be made in this sequence.
    map = db->insertRow("VrelMaquetteAp", {{"fannKey", an}, {"mhcoCode", "TD"}, {"mhmoCode", "P"}, {"mapValeur", 20}, {"mapLibelle", "TD"}}).toLongLong();
    mrap = db->insertRow("VrelMaquetteRepartitionAp", {{"mecKey", ec1}, {"mapKey", map}, {"fannKey", an}}).toLongLong();
    db->insertRow("VrelInscriptionAp", {{"idiplNumero", idipl}, {"mrapKey", mrap}, {"fannKey", an}, {"imrapSemestre", 1}, {"imrapDispense", 0}});
    // Five hours are stored, and pLmdUpdMchargesAp later sends 6. These hours are also why the
    // deletion of a team member is aimed at ec2 and not at ec1: the same person has charges on
    // this activity of ec1.
    db->insertRow("VrelMaquetteChargesAp", {{"mapKey", map}, {"persId", faculty.persDurand}, {"fannKey", an}, {"mcapValeur", 5}});
    db->insertRow("VrelMaquetteResponsableEc", {{"mecKey", ec1}, {"persId", faculty.persDurand}, {"fannKey", an}, {"mbecType", "E"}});
    db->insertRow("VrelMaquetteEcLibre", {{"mecKey", ec1}, {"fannKey", an}});
    const qlonglong mux = db->insertRow("VrelMaquetteUeX", {{"fannKey", an}, {"mueCode", "STAGE"}}).toLongLong();
    mrux = db->insertRow("VrelInscriptionUeX", {{"idiplNumero", idipl}, {"muxKey", mux}, {"msemKey", s1}, {"fannKey", an}, {"imrueSemestre", 1}, {"imrueDispense", 0}})
               .toLongLong();
    mrueUe2 =
        db->rows(QStringLiteral("SELECT MRUE_KEY FROM %1 WHERE MUE_KEY = ?").arg(db->tableFor(QStringLiteral("VrelMaquetteRepartitionUe"))), {ue2}).value(0).value(0).toLongLong();
    // EC2 is placed in UE2, where the main student has no ordinary unit registration. Its
    // placement mrec2 serves the kept and à la carte registrations below, which keeps them apart
    // from EC1, held as an ordinary element.
    ec2 = db->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "EC2"}, {"mecPoints", 2}}).toLongLong();
    mrec2 = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue2}, {"mecKey", ec2}, {"fannKey", an}, {"mrecCoefficient", 1}, {"mrecNoteBase", 20}})
                .toLongLong();
    // Rows no one else stands on, for the deletions: a member of the element's team without
    // hours, an element placement, a certificate without years and a competence of no level.
    db->insertRow("VrelMaquetteResponsableEc", {{"mecKey", ec2}, {"persId", faculty.persDurand}, {"fannKey", an}, {"mbecType", "E"}});
    const qlonglong ec3 = db->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "EC3"}, {"mecPoints", 1}}).toLongLong();
    // None of the rows added in this method refers to EC3 or to this placement, whereas mrec and
    // mrec2 carry registrations. pLmdDelMrepartitionEc takes both keys from libres, so a
    // registration added on EC3 would defeat their purpose.
    libres["mreckey"] = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue2}, {"mecKey", ec3}, {"fannKey", an}}).toLongLong();
    libres["meckey"] = ec3;
    db->insertRow("VrelInscriptionUeConserve", {{"idiplNumero", idipl}, {"mrueKey", mrueUe2}, {"fannKey", an}, {"imrueSemestre", 1}, {"imrueEtat", 0}});
    // Two kept elements are needed because two procedures work on them: pLmdDelIecc is sent mrec
    // and pLmdUpdIecc mrec2. With a single row, the deletion could take away what the change
    // expects when both run on the same database.
    db->insertRow("VrelInscriptionEcConserve", {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrecSemestre", 1},
                                                {"imrecEtat", 0}});
    db->insertRow("VrelInscriptionEcConserve", {{"idiplNumero", idipl}, {"mrecKey", mrec2}, {"mrueKey", mrueUe2}, {"fannKey", an}, {"imrecSemestre", 1},
                                                {"imrecEtat", 0}});
    // Students the grids take off a registration, each his own: the semester, an element of
    // the track, the unit, the element; one whose element is replaced by one à la carte; one
    // with an element obtained in session 1; two registered à la carte.
    for (const char* quoi : {"pLmdInsIsemestre", "pLmdInsIecSpecial", "pLmdInsIue", "pLmdInsIec", "pLmdInsIecRemplace", "pLmdUpdIecRefus"})
        etudiants[QLatin1String(quoi)] = inscritAEc1(43 + int(etudiants.size()), quoi);
    // This changes the element rows of one student only, the one filed under pLmdUpdIecRefus. The
    // other students keep the state 0 that inscritAEc1() wrote.
    db->exec(QStringLiteral("UPDATE %1 SET IMREC_ETAT = 1 WHERE IDIPL_NUMERO = ?").arg(db->tableFor(QStringLiteral("VrelInscriptionEc"))),
             {etudiants.value(QStringLiteral("pLmdUpdIecRefus"))});
    for (const char* quoi : {"pLmdInsIecRemplace", "pLmdInsIecCarte", "pLmdDelIecCarte"}) {
        // The student made above for pLmdInsIecRemplace is reused, so he has both EC1 and the à la
        // carte EC2 to swap. The other two are new. Numbers are 43 plus the size of the map, read
        // before the new entry exists since C++17 evaluates the right side of an assignment first:
        // the six students above took 43 to 48, these get 49 and 50.
        if (!etudiants.contains(QLatin1String(quoi)))
            etudiants[QLatin1String(quoi)] = inscrireAuSemestre1(*db, faculty, 43 + int(etudiants.size()), quoi);
        db->insertRow("VrelInscriptionEcCarte", {{"idiplNumero", etudiants.value(QLatin1String(quoi))}, {"mrecKey", mrec2}, {"mrueKey", mrueUe2}, {"fannKey", an},
                                                 {"imrecSemestre", 1}, {"imrecEtat", 0}, {"imrecDispense", 0}});
    }
    // Registered unidentified, then identified as the student; the computing licence taking
    // over the mathematics one's first level.
    db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 99000001}, {"fannKey", an}, {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1},
                                              {"idiplTypeInscription", "9"}, {"adrNom", "INCONNU"}});
    // The substitution runs from the computing licence to the mathematics one, both at level 1.
    // The edit of pLmdUpdIetudiantSwap sends the same pair in the same direction, so the two must
    // be changed together.
    db->insertRow("VrelMaquetteSubstitution", {{"fannKey", an}, {"fspnKeyFrom", faculty.speLicenceInfo}, {"fhabNiveauFrom", 1},
                                               {"fspnKeyTo", faculty.speLicenceMath}, {"fhabNiveauTo", 1}});
    // This student stands in the mathematics licence, the target side of the substitution. His
    // number 60 lies above those given out from 43 on; about ten more students in the map would
    // reach it.
    etudiants[QStringLiteral("pLmdUpdIetudiantSwap")] =
        db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 60}, {"fannKey", an}, {"fspnKey", faculty.speLicenceMath}, {"idiplAnneeSuivie", 1},
                                                  {"adrNom", "MATHS"}})
            .toLongLong();
    // An examination still open to changes, without seats, and one with a seat whose room is
    // booked; a multiple-choice test of the element.
    eentOuvert = db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", an}, {"eentSemestre", 1}, {"eentSession", 2}, {"eentLibelle", "Oral"},
                                                    {"eentNoteBase", 20}, {"eentCoefficient", 1}, {"eentTraite", 0}})
                     .toLongLong();
    // A separate examination from eentOuvert, which must stay without seats. This one gets a seat
    // just below, and pLmdUpdIexamenSalle is sent its key together with the room made further
    // down.
    eentSalle = db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", an}, {"eentSemestre", 1}, {"eentSession", 1}, {"eentLibelle", "TP"},
                                                   {"eentNoteBase", 20}, {"eentCoefficient", 1}, {"eentTraite", 0}})
                    .toLongLong();
    db->insertRow("VrelInscriptionExamen", {{"eentKey", eentSalle}, {"idiplNumero", idipl}, {"etudNumero", 42}, {"ieentNom", "NEVEU"}, {"ieentValidite", "O"},
                                            {"ieentAbsence", 0}});
    qcm = db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", an}, {"eentSemestre", 1}, {"eentSession", 1}, {"eentEpreuve", 1},
                                             {"eentLibelle", "QCM"}, {"eentQcm", "O"}, {"eentValidite", "O"}, {"eentTraite", 2}, {"eentCoefficient", 1},
                                             {"eentNoteBase", 20}})
              .toLongLong();
    // The seat's code is the examination's key on six digits followed by the rank on four: key 17
    // and rank 1 give 0000170001. The widths are minimums, so a key of seven digits is not cut and
    // gives a code of eleven characters. Unlike the other seats, this one names no student number
    // or registration.
    db->insertRow("VrelInscriptionExamen", {{"eentKey", qcm}, {"ieentValidite", "O"}, {"ieentCode", QStringLiteral("%1%2").arg(qcm, 6, 10, QLatin1Char('0')).arg(1, 4, 10, QLatin1Char('0'))},
                                            {"ieentRang", 1}, {"ieentNom", "NEVEU"}, {"ieentAbsence", 0}});
    salle = db->insertRow("PalstSalles", {{"salReservable", "O"}, {"salPorte", "B12"}}).toLongLong();
    // A survey and an optical mask of the year, in use.
    db->insertRow("VrelEnqueteEntete", {{"fannKey", an}, {"qentLibelle", "Satisfaction"}, {"qentValidite", "O"}});
    db->insertRow("VrelMasqueEntete", {{"fannKey", an}, {"fspnKey", faculty.speLicenceInfo}, {"msemOrdre", 1}, {"mentLibelle", "Semestre 1"}, {"mentValidite", "O"}});
    // A C2I certificate by marks with its constants for the year, a jury, a competence on two
    // levels, the element on the first, and the student its candidate.
    c2ie = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-1"}, {"c2ieLibelle", "Certificat"}}).toLongLong();
    db->insertRow("VrelC2IConstantes", {{"c2ieKey", c2ie}, {"fannKey", an}, {"c2icType", 0}, {"c2icNbNiveau", 2}, {"c2icNiveau1Contrainte", 1},
                                        {"c2icNiveau1Obtention", 10}, {"c2icMoyenneObtention", 10}});
    db->insertRow("VrelC2IJury", {{"c2ieKey", c2ie}, {"fannKey", an}, {"c2ijPariteJury", 1}, {"c2ijParite", "Impair"}});
    // This certificate has no constants, jury or candidate, unlike c2ie. pLmdDelC2iEntete is given
    // its key, so that the deletion does not touch the certificate used by the other C2I
    // procedures.
    libres["c2iekey"] = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-X"}, {"c2ieLibelle", "Sans annee"}});
    c2io = db->insertRow("VrelC2ICompetence", {{"c2ieKey", c2ie}, {"fannKey", an}, {"c2ioCode", "D1"}, {"c2ioType", "P"}}).toLongLong();
    // A second competence beside c2io, with its own result row for the student.
    // pLmdUpdIc2ICompetence sends this one in its chain while the two "Fine" procedures work on
    // c2io, so the saves do not fall on the same row.
    c2ioGrille = db->insertRow("VrelC2ICompetence", {{"c2ieKey", c2ie}, {"fannKey", an}, {"c2ioCode", "D3"}, {"c2ioType", "P"}}).toLongLong();
    db->insertRow("VrelC2IRepartCompetence", {{"c2ioKey", c2ioGrille}, {"fannKey", an}, {"c2ircNiveau", 1}, {"c2ieKey", c2ie}});
    db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 42}, {"c2ioKey", c2ioGrille}, {"c2ieKey", c2ie}, {"fannKey", an}, {"ic2icResultat", "N"}});
    // One row for each of the two levels announced by c2icNbNiveau above. pLmdUpdC2iRepartComp is
    // then sent level 2, which leaves the row of level 1 outside its target.
    for (int partie : {1, 2})
        db->insertRow("VrelC2IRepartCompetence", {{"c2ioKey", c2io}, {"fannKey", an}, {"c2ircNiveau", partie}, {"c2ieKey", c2ie}});
    libres["c2iokey"] = db->insertRow("VrelC2ICompetence", {{"c2ieKey", c2ie}, {"fannKey", an}, {"c2ioCode", "D9"}, {"c2ioType", "T"}});
    db->insertRow("VrelC2IRepartEc", {{"c2ieKey", c2ie}, {"fannKey", an}, {"c2ireNiveau", 1}, {"mecKey", ec1}});
    db->insertRow("VrelInscriptionC2I", {{"c2ieKey", c2ie}, {"fannKey", an}, {"etudNumero", 42}, {"idiplNumero", idipl}, {"ic2iEtat", 0}});
    db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 42}, {"c2ioKey", c2io}, {"c2ieKey", c2ie}, {"fannKey", an}, {"ic2icResultat", "N"}});
    // The supplement's constants of the year.
    db->insertRow("VrelConstanteSupplement", {{"fannKey", an}});
}

// What a window sends, by argument name: the fixture's keys, and what a user types.
QVariantMap ArgumentsDesFenetres::valeurs() const
{
    // The names are in lower case, as in the procedures' declarations. arguments() looks here
    // before it looks in premieres, so eentkey means the main student's written examination and
    // not whichever key is the smallest. An entry applies to any procedure with an argument of
    // that name, so a value that suits only one procedure belongs in retouches().
    const int an = faculty.anneeCourante;
    return {{"fannkey", an},
            {"fspnkey", faculty.speLicenceInfo},
            {"fhabkey", faculty.habLicenceInfo1},
            {"fhabniveau", 1},
            {"idiplanneesuivie", 1},
            {"idiplannee", 1},
            {"idiplnumero", idipl},
            {"etudnumero", 42},
            {"mrsemkey", mrs1},
            {"msemkey", s1},
            {"msemordre", 1},
            {"mparkey", general},
            {"meckey", ec1},
            {"muekey", ue1},
            {"mreckey", mrec},
            {"mruekey", mrueUe1},
            {"eentkey", eent},
            {"ieentkey", ieent},
            {"dlogkey", faculty.agent},
            {"persid", faculty.persDurand},
            {"cpays", "FRA"},
            {"clangue", "FRA"},
            {"bloksession", "parcours"},
            {"etat", 0},
            {"imrecsemestre", 1},
            {"eentsession", 1},
            {"eentsemestre", 1},
            {"bilsession", 1},
            {"xsession", 1},
            {"eeltcode", "EX1"}};
}

// The arguments of a procedure: the known ones, and for the others what a user would type
// (a number of its type, a text).
QVariantMap ArgumentsDesFenetres::arguments(const orm::Procedure& p) const
{
    // For each argument the first source that has a value wins: the stored row for a declared
    // change or deletion, then valeurs(), then the first keys in premieres, then a made-up value
    // by type. Nothing is sent from here, and the result may still lack arguments that only
    // retouches() can supply.
    const QVariantMap connues = valeurs();
    const orm::Entity* table = p.entity.isEmpty() ? nullptr : db->model().entity(p.entity);
    QVariantMap a;
    // A declared change or deletion: a row its window would show, with its keys and version.
    QVariantMap ligne;
    if (table && !table->isView && (p.kind == orm::ProcedureKind::Update || p.kind == orm::ProcedureKind::Delete)) {
        QStringList colonnes, cles;
        for (const auto& at : table->attributes)
            colonnes << at.column;
        for (const auto* k : table->primaryKeys())
            cles << k->column;
        // The columns are selected in the order of the attributes, so that position i of the row
        // is attribute i in the loop below. Sorting by the key makes the first row the same one at
        // each call. An empty table gives an empty row, and the arguments then fall through to the
        // generic choices.
        const QVariantList r =
            db->rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(colonnes.join(QLatin1Char(',')), db->tableFor(table->name), cles.join(QLatin1Char(','))))
                .value(0);
        for (int i = 0; i < r.size(); ++i)
            ligne.insert(table->attributes[i].name, r[i]);
    }
    for (const auto& arg : p.arguments) {
        if (arg.mode == orm::ArgumentMode::Out)
            continue;
        if (!ligne.isEmpty() && !arg.attribute.isEmpty()) {
            const QVariant v = ligne.value(arg.attribute);
            // A version that was never written is sent as 0, as version() also reads it through
            // COALESCE. Sent as null, it would differ from what the other edits send for a row in
            // the same state.
            a.insert(arg.name, table->versions.contains(arg.attribute) && foundation::isEmptyValue(v) ? QVariant(0) : v);
            continue;
        }
        // A declared procedure's argument has its column's type.
        const orm::Attribute* colonne = table && !arg.attribute.isEmpty() ? table->attribute(arg.attribute) : nullptr;
        // The column's type is preferred because it says what the table accepts; the argument's
        // own type serves when it is tied to no known column.
        const orm::AttributeType type = colonne ? colonne->type : arg.type;
        // Known names come first, then first keys. A name ending in "chaine" or "version" gets
        // nothing, since a made-up text or number would not fit its layout or the stored row. What
        // is left is filled by type, and a type not listed gets no entry at all, so envoi() leaves
        // the argument out.
        if (connues.contains(arg.name))
            a.insert(arg.name, connues.value(arg.name));
        else if (premieres.contains(arg.name))
            a.insert(arg.name, premieres.value(arg.name));
        else if (arg.name.endsWith(QLatin1String("chaine")) || arg.name.endsWith(QLatin1String("version")))
            continue;
        else if (type == orm::AttributeType::Integer)
            a.insert(arg.name, 2);
        else if (type == orm::AttributeType::Decimal)
            a.insert(arg.name, 13.5);
        else if (type == orm::AttributeType::Date || type == orm::AttributeType::DateTime)
            a.insert(arg.name, QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
        else if (type == orm::AttributeType::Text)
            a.insert(arg.name, QStringLiteral("O")); // fits a flag's one letter too
    }
    // What the user changes in the row shown: its label, else its first text or number that
    // names no other row.
    if (!ligne.isEmpty() && p.kind == orm::ProcedureKind::Update) {
        const orm::ProcedureArgument* change = nullptr;
        for (const auto& arg : p.arguments) {
            const orm::Attribute* at = table->attribute(arg.attribute);
            // Keys and versions are passed over because they designate the row: altered, the save
            // would no longer find it or would be taken for an outdated one.
            if (arg.mode != orm::ArgumentMode::In || !at || table->versions.contains(at->name) || at->primaryKey)
                continue;
            // A column that takes part in a relationship holds another row's key. Adding 1 or a
            // letter to it could point to a row that does not exist.
            bool jointure = false;
            for (const auto& r : table->relationships)
                for (const auto& j : r.joins)
                    jointure = jointure || j.sourceAttribute == at->name;
            if (jointure || (at->type != orm::AttributeType::Text && at->type != orm::AttributeType::Integer))
                continue;
            // The first suitable argument is taken, and a later one whose attribute ends in
            // "Libelle" replaces it. With a code followed by two labels, the choice goes from the
            // code to the first label and ends on the second.
            if (!change || at->name.endsWith(QLatin1String("Libelle")))
                change = &arg;
        }
        if (change) {
            const orm::Attribute* at = table->attribute(change->attribute);
            const QVariant v = ligne.value(at->name);
            // A number goes up by one, 20 becoming 21 and a null becoming 1. A text gets an "x" at
            // its end and is cut from the front to the column's width: "ABCDE" in a column of 5
            // becomes "BCDEx". Cutting the end would drop the added letter and send the old text
            // back. qMax keeps at least one character when the width is 0.
            a.insert(change->name, at->type == orm::AttributeType::Integer ? QVariant(v.toLongLong() + 1)
                                                                           : QVariant((foundation::displayText(v) + QStringLiteral("x")).right(qMax(1, at->width))));
        }
    }
    return a;
}

// The version a window loaded with a row: `colonne` of the row of `entite` where `ou`.
qlonglong ArgumentsDesFenetres::version(const char* entite, const char* colonne, const QString& ou, const QVariantList& binds) const
{
    // A null version and a missing row both come back as 0, so a wrong condition does not show
    // here. The column and the condition are placed in the statement as written, and the values go
    // through the placeholders, in the order of `binds`.
    return db->rows(QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE %3").arg(QLatin1String(colonne), db->tableFor(QLatin1String(entite)), ou), binds)
        .value(0)
        .value(0)
        .toLongLong();
}

// What a window sends that the names of the arguments do not tell: its chains, codes and
// states, the rows it shows. Each changes the made-up arguments of its procedure.
std::map<QString, std::function<void(QVariantMap&)>> ArgumentsDesFenetres::retouches() const
{
    // The map is built again at each envoi(), from the members as they stand then; preparer() must
    // have filled them. The functions keep a pointer to this object, so they must not outlive it.
    // Each one overwrites entries of the map it is given and leaves the rest as arguments() made
    // it.
    const int an = faculty.anneeCourante;
    const auto de = [this](const char* quoi) { return etudiants.value(QLatin1String(quoi)); };
    // A student's row of the semester jury, as the grid sends it from the minutes its lock holds.
    const auto ligneDuJury = [this](int note) {
        // The same mark goes into the four chains, so that they agree with one another. With idipl
        // 7, mrs1 3 and a mark of 13, isemchaine is 7$3$30$0$0$13$1$$0$$ and icochaine is
        // 7$S1$13$$$. The argument mrsemkey becomes the common trunk's key while the chain keeps
        // mrs1. pLmdInsBpv is sent 13 and pLmdInsBsolo 14, so the second still changes something
        // after the first.
        return [this, note](QVariantMap& a) {
            a.insert({{"mrsemkey", mrsTronc}, {"bilsession", 1},
                      {"isemchaine", QStringLiteral("%1$%2$30$0$0$%3$1$$0$$").arg(idipl).arg(mrs1).arg(note)},
                      {"iuechaine", QStringLiteral("%1$%2$5$0$0$%3$$$$").arg(idipl).arg(mrueUe1).arg(note)},
                      {"iecchaine", QStringLiteral("%1$%2$1$0$%3$$$").arg(idipl).arg(mrec).arg(note)},
                      {"icochaine", QStringLiteral("%1$S1$%2$$$").arg(idipl).arg(note)}});
        };
    };
    // The registration sheet's saves of the student's rows, in the first semester.
    const auto fiche = [this, an](QVariantMap plus) {
        // `plus` is captured by value because the function is called after retouches() has
        // returned. It is inserted last, so an entry of its own would win over the three set
        // before it.
        return [this, an, plus](QVariantMap& a) {
            a.insert({{"idiplnumero", idipl}, {"msemordre", 1}, {"fannkey", an}});
            a.insert(plus);
        };
    };
    // A grid's cell that takes a student off, its own student.
    const auto retrait = [de](const char* quoi, QVariantMap plus) {
        // The student is looked up under the name given in `quoi`, which must be one that
        // lignesMontrees() filed in etudiants; an unknown name would quietly give a default value.
        // Having his own student, a procedure that removes a registration does not disturb the
        // next one.
        return [de, quoi, plus](QVariantMap& a) {
            a.insert({{"idiplnumero", de(quoi)}, {"etat", 0}});
            a.insert(plus);
        };
    };
    // A texts window: every text shown changed from what is stored, keyed as `cle`.
    const auto textes = [this](QStringList entites, std::function<QVariantMap(const QVariantMap&)> cle) {
        // `cle` turns the arguments into the keys of the stored texts, so it needs a map that
        // already holds them. That is why this works as an edit, after arguments(), and cannot be
        // computed while the table of edits is built.
        return [this, entites, cle](QVariantMap& a) {
            a.insert("textechaine", testing_support::textesCharges(*db, entites, cle(a), a.value("cpays"), a.value("clangue"), a));
        };
    };
    const auto c2i = [this](QVariantMap plus) {
        return [this, plus](QVariantMap& a) {
            a.insert("c2iekey", c2ie);
            a.insert(plus);
        };
    };
    const auto avec = [](QVariantMap plus) { return [plus](QVariantMap& a) { a.insert(plus); }; };
    // A procedure appears here once at most: std::map keeps the first of two entries with the same
    // name and drops the other without a word. The arguments of avec() and its like are evaluated
    // for the whole table at each build, whatever procedure is asked for.
    return {
        // Registrations.
        {"pLmdInsIsemestre", retrait("pLmdInsIsemestre", {{"mrsemkey", mrs1}})},
        {"pLmdInsIecSpecial", retrait("pLmdInsIecSpecial", {{"mrsemkey", mrs1}, {"mruekey", mrueUe1}, {"mreckey", mrec}, {"imrecdispense", 0}})},
        {"pLmdInsIue", retrait("pLmdInsIue", {{"mruekey", mrueUe1}, {"imruedispense", 0}})},
        {"pLmdInsIec", retrait("pLmdInsIec", {{"mruekey", mrueUe1}, {"mreckey", mrec}, {"imrecdispense", 0}})},
        {"pLmdInsIecCarte", retrait("pLmdInsIecCarte", {{"mruekey", 0}, {"mreckey", mrec2}, {"imrecdispense", 0}})},
        {"pLmdDelIecCarte", retrait("pLmdDelIecCarte", {{"mreckey", mrec2}, {"imrecdispense", 0}})},
        {"pLmdInsIecRemplace", retrait("pLmdInsIecRemplace", {{"mruekey", mrueUe1}, {"mreckey", mrec}, {"mreckeynew", mrec2}})},
        {"pLmdUpdIecRefus", retrait("pLmdUpdIecRefus", {{"mreckey", mrec}})},
        {"pLmdUpdIsemestreDispense", fiche({{"mrsemkey", mrs1}, {"imrsemdispense", 4}, {"imrsemsession1", 12}, {"imrsemobtention", "Equivalence"}})},
        {"pLmdUpdIueDispense", fiche({{"mruekey", mrueUe1}, {"imruedispense", 4}, {"imruesession1", 12}})},
        {"pLmdUpdIuxDispense", fiche({{"mruxkey", mrux}, {"imruxdispense", 4}, {"imruxsession1", 12}})},
        {"pLmdUpdIecDispense", fiche({{"mreckey", mrec}, {"imrecdispense", 4}, {"imrecsession1", 15}})},
        {"pLmdUpdIapDispense", fiche({{"mrapkey", mrap}, {"imrapdispense", 4}})},
        {"pLmdUpdIeltDispense", fiche({{"meckey", ec1}, {"eeltcode", "EX1"}, {"iereldispense", 4}, {"ierelmoyenne", 15}})},
        {"pLmdUpdIdiplomeDispense", fiche({{"ietuddispense", 4}, {"ietudmoyenne1", 15}})},
        {"pLmdUpdIsemestre", fiche({{"mrsemkey", mrs1}, {"imrsemnotebase", 40}, {"imrsemobtention", "Bareme"}})},
        {"pLmdUpdIue", fiche({{"mruekey", mrueUe1}, {"imruecoefficient", "1,5"}, {"imruenotebase", 40}, {"imrueobtention", "Bareme"}})},
        {"pLmdUpdIuec", fiche({{"mruekey", mrueUe2}, {"imruecoefficient", "1,5"}, {"imruenotebase", 40}, {"imrueobtention", "Bareme"}})},
        {"pLmdUpdIux", fiche({{"mruxkey", mrux}, {"imruxcoefficient", "1,5"}, {"imruxnotebase", 40}, {"imruxobtention", "Bareme"}})},
        {"pLmdUpdIecc", fiche({{"mreckey", mrec2}, {"imreccoefficient", "1,5"}, {"imrecnotebase", 40}, {"imrecobtention", "Bareme"}})},
        {"pLmdUpdIec", fiche({{"mreckey", mrec}, {"imreccoefficient", 2}, {"imrecnotebase", QVariant()}, {"imrecobtention", "Bis"}, {"imfoformule1", "EX1"}})},
        {"pLmdDelIuec", fiche({{"mruekey", mrueUe2}})},
        {"pLmdDelIux", fiche({{"mruxkey", mrux}})},
        {"pLmdDelIecc", fiche({{"mreckey", mrec}})},
        {"pLmdDelIelt", fiche({{"meckey", ec1}, {"eeltcode", "EX1"}})},
        {"pLmdUpdIetudiant", avec({{"etudnumero", 42}, {"idiplnumero", idipl}, {"ietudnumero", 99000001}})},
        {"pLmdUpdIetudiantSwap", avec({{"idiplnumero", de("pLmdUpdIetudiantSwap")}, {"fspnkeyfrom", faculty.speLicenceInfo}, {"idiplniveaufrom", 1},
                                       {"fspnkeyto", faculty.speLicenceMath}, {"idiplniveauto", 1}})},
        // Examinations: the one still open to changes, the seats' marks by seat or by student.
        {"pLmdUpdEentete", [this](QVariantMap& a) {
             // The version is read inside the function, so the query runs for this procedure alone
             // and not each time the table is built. eentOuvert replaces the eentkey of valeurs(),
             // whose examination has a marked seat.
             a.insert({{"eentkey", eentOuvert}, {"eentversion", version("VrelExamenEntete", "EENT_VERSION", "EENT_KEY = ?", {eentOuvert})}});
         }},
        {"pLmdUpdIexamenSalle", avec({{"eentkey", eentSalle}, {"salnumero", salle}})},
        {"pLmdUpdIexamen", [this](QVariantMap& a) {
             // The mark is a text with a decimal comma, as a user types it, where the generic
             // value for a decimal is the number 13.5. The version sent is that of the same seat,
             // read just before the call.
             a.insert({{"ieentkey", ieent}, {"ieentnote", "13,5"}, {"ieentabsence", 0}, {"ieentversion", testing_support::versionDuSiege(*db, ieent)}});
         }},
        // The minutes' saves, from the minutes the jury's lock holds.
        {"pLmdInsBsession", avec({{"mrsemkey", mrsTronc}})},
        {"pLmdInsBpv", ligneDuJury(13)},
        {"pLmdInsBsolo", ligneDuJury(14)},
        // An element's detail, and the student detail with the one seat whose mark it changed.
        {"pLmdInsBiec", [this](QVariantMap& a) {
             // For a student 7 the first chain is 7$0$13$$. The other two are a lone "$", for
             // lists with nothing in them.
             a.insert({{"mrsemkey", mrsTronc}, {"mreckey", mrec}, {"imrecsemestre", 1}, {"mrecsession", 1},
                       {"imrecchaine", QStringLiteral("%1$0$13$$").arg(idipl)}, {"ierelchaine", "$"}, {"imfochaine", "$"}});
         }},
        {"pLmdInsBiecDetail", [this](QVariantMap& a) {
             // Beside the element's mark, ieentchaine carries the seat: examination 5, student 7
             // and version 0 give 5$7$0$13$0$$. The version must belong to the seat of that
             // student at that examination, which is ieent. Its mark goes from 12 to 13, in step
             // with imrecchaine.
             a.insert({{"mrsemkey", mrsTronc}, {"mreckey", mrec}, {"imrecsemestre", 1}, {"mrecsession", 1},
                       {"imrecchaine", QStringLiteral("%1$0$13$$").arg(idipl)}, {"ierelchaine", "$"},
                       {"ieentchaine", QStringLiteral("%1$%2$0$13$%3$$").arg(eent).arg(idipl).arg(testing_support::versionDuSiege(*db, ieent))},
                       {"imfochaine", "$"}, {"imrecjury", ""}});
         }},
        {"pLmdUpdIexamenSaisie", [this](QVariantMap& a) {
             // Here the chain designates the seat by its key ieent; in pLmdUpdIexamenNotes below
             // it starts with the student number 42. Both send the versions of the whole
             // examination's seats and not of the one changed.
             a.insert({{"eentkey", eent}, {"mrsemkey", mrsTronc}, {"eentchaine", QStringLiteral("%1$0$14$$").arg(ieent)}, {"versionchaine", testing_support::versionsDesSieges(*db, eent)}});
         }},
        {"pLmdUpdIexamenNotes", [this](QVariantMap& a) {
             a.insert({{"eentkey", eent}, {"eentchaine", "42$15$$$"}, {"eentstatus", 1}, {"eentanonyme", 0},
                       {"versionchaine", testing_support::versionsDesSieges(*db, eent)}});
         }},
        {"pLmdUpdEqcm", avec({{"eentkey", qcm}, {"ematligne", 1}, {"ematcolonne", 1}, {"ematvaleur", 2}, {"etat", 1}})},
        {"pLmdUpdEqcmZone", avec({{"eentkey", qcm}, {"ematdebut", 2}, {"ematfin", 3}, {"ematrien", "N"}, {"ematvaleur", 1}, {"etat", 0}})},
        {"pLmdUpdEinformations", avec({{"eentkey", qcm}, {"einftexte1", "Consigne"}, {"einftexte2", "Texte"}})},
        {"pLmdUpdErecuperation", avec({{"eentkey", qcm}})},
        // Surveys and masks.
        {"pLmdUpdQentete", avec({{"qentlibelle", "Autre"}, {"persid", faculty.persDurand}})},
        {"pLmdUpdQmatrice", avec({{"qmatligne", 1}, {"qmatlibelle", "Accueil"}, {"qmatcolonne1", "Bon"}, {"qmatcolonne2", ""}, {"qmatcolonne3", ""},
                                  {"qmatcolonne4", ""}})},
        {"pLmdUpdQedition", avec({{"qedivaleur", 10}})},
        {"pLmdUpdMentete", avec({{"mentlibelle", "Autre"}, {"persid", faculty.persDurand}})},
        // The zones filled before, emptied.
        {"pLmdUpdMmatrice", avec({{"mmatligne", 1}, {"mmatcolonne", 1}, {"mmatvaleur", 5}, {"mmattype", "PA"}, {"etat", 0}})},
        // C2I.
        {"pLmdUpdC2iEntete", c2i({{"c2iecode", "C2I-2"}, {"c2ielibelle", "Certificat niveau 2"}})},
        {"pLmdInsC2iConstantes", c2i({{"c2ictype", 0}, {"c2icniveau", 2}, {"n1contrainte", 1}, {"n2contrainte", 0}, {"n3contrainte", 0}, {"n1obtention", 12},
                                      {"n2obtention", ""}, {"n3obtention", ""}, {"moyenne", 11}})},
        {"pLmdInsC2iJury", c2i({{"c2ijparitejury", 0}})},
        {"pLmdUpdC2iJury", c2i({{"c2ijparitejury", 0}, {"c2ijdatejury", QDate(an, 7, 3)}})},
        {"pLmdInsC2iCompetence", c2i({{"c2iocode", "D2"}, {"c2iotype", "T"}, {"c2iopere", ""}})},
        {"pLmdUpdC2iCompetence", c2i({{"c2iokey", c2io}, {"c2iocode", "D1"}, {"c2iolibelle", "Culture numerique"}, {"c2iotype", "P"}, {"c2iopere", ""}})},
        {"pLmdUpdC2iRepartEc", c2i({{"meckey", ec1}, {"etat", "N"}, {"c2ireniveau", 1}})},
        {"pLmdUpdC2iRepartComp", c2i({{"c2iokey", c2io}, {"etat", "N"}, {"c2ircniveau", 2}})},
        {"pLmdInsIc2I", c2i({{"idiplchaine", QStringLiteral("%1$$").arg(idipl)}, {"dispchaine", "0$0$$"}, {"ic2ichaine", "12$$$"}, {"ic2iniveau", 1},
                             {"ic2iparite", 1}})},
        {"pLmdUpdIc2I", c2i({{"etudnumero", 42}, {"idiplnumero", idipl}, {"persid", QVariant()}, {"ic2isessionn1", "12,5"}, {"ic2isessionn2", "11"},
                             {"ic2isessionn3", QVariant()}, {"ic2idatejury", QDate(an, 7, 3)}})},
        {"pLmdUpdIc2ICompetence", c2i({{"ic2iccchaine", QStringLiteral("I$42$$%1$1$$").arg(c2ioGrille)}})},
        {"pLmdUpdIc2ICompetenceFine", c2i({{"c2iecandidat", 42}, {"c2ietype", "I"}, {"c2iokey", c2io}, {"ic2iccetat", 1}, {"ic2ijury", QDate(an, 6, 15)}})},
        {"pLmdDelIc2ICompetenceFine", c2i({{"c2iecandidat", 42}, {"c2ietype", "I"}, {"c2iokey", c2io}})},
        // The curriculum.
        {"pLmdUpdMrepartitionUe", avec({{"mrueordre", "2"}})},
        // The jury's lock, on the common trunk's block: the student's exemptions stay open.
        {"pLmdInsBlock", avec({{"mrsemkey", QString::number(mrsTronc)}})},
        {"pLmdUpdMcompensation", avec({{"mcomcode", "C2"}, {"mcomobtention", 12}})},
        {"pLmdUpdMcompensationTC", avec({{"mcomcode", "C3"}, {"mcomobtention", 11}})},
        {"pLmdUpdErepartitionEduree", avec({{"erelduree", 125}})},
        {"pLmdUpdMrepartitionEcbilan", avec({{"mreckey", mrec}, {"meckey", ec1}, {"mreccoefficient", "2"}, {"mrecbase", "20"}, {"mrecobtention", "11"},
                                             {"mrecelimination", ""}, {"mreccomptabilisable", 1}, {"mrecbonifiable", 0}, {"mecpoints", "3"},
                                             {"mecsession1", "EX1"}, {"mecsession2", ""}, {"mecelements", "$"}})},
        {"pLmdUpdMec", avec({{"meckey", ec1}, {"meccode", "EC1"}, {"meclibelle", "Element"}, {"mecpoints", "4"}, {"mecsession1", "EX1"}, {"mecsession2", ""},
                             {"mecelements", "$"}})},
        {"pLmdUpdMue", avec({{"muekey", ue1}, {"muecode", "UE1"}, {"muelibelle", "Unite"}, {"muehoraireetu", ""}, {"muepoints", "7"}, {"muesemestres", "1$$"}})},
        {"pLmdUpdCsupplement", [textes](QVariantMap& a) {
             a.insert({{"csupoption1", 1}, {"csupoption2", 0}, {"csupoption3", 1}, {"csupoption4", 0}});
             // The options are set first because the function made by textes() receives the whole
             // map. It is called at once, by the trailing (a), and the year alone is the key of
             // these constants.
             textes({"VrelConstanteSupplement"}, [](const QVariantMap& a) { return QVariantMap{{"fannKey", a.value("fannkey")}}; })(a);
         }},
        {"pLmdUpdMecLibre", avec({{"meckey", ec1}, {"etat", "N"}})},
        {"pLmdUpdMresponsableEc", [this](QVariantMap& a) {
             // persid and persold are the same person, so the member stays and only the type
             // changes, from the E stored by lignesMontrees() to R. The version is looked up by
             // element and person together, since a team can have several members.
             a.insert({{"meckey", ec1}, {"persid", faculty.persDurand}, {"persold", faculty.persDurand}, {"mbectype", "R"},
                       {"mbecversion", version("VrelMaquetteResponsableEc", "MBEC_VERSION", "MEC_KEY = ? AND PERS_ID = ?", {ec1, faculty.persDurand})}});
         }},
        {"pLmdUpdMchargesAp", avec({{"mapkey", map}, {"persid", faculty.persDurand}, {"mcapvaleur", 6}})},
        {"pLmdUpdMdivers", avec({{"msemkey", s1}, {"mdivniveau", "1"}, {"mdivcode", "ERA"}, {"mdivlibelle", "Erasmus"}, {"mdivtype", "2"}})},
        {"pLmdUpdFdiplomeHabilite", avec({{"fdipcode", "LINF"}, {"fspnkey", faculty.speLicenceInfo}, {"fgracode", "L"}, {"fdiplibelle", "Licence Informatique"},
                                          {"fdipdepart", 1}, {"fdiparrivee", 3}, {"fdiptype", "H"}, {"fdipmonoposition", 0},
                                          {"fspnlibelle", "Informatique"}, {"fspnabreviation", ""}, {"fanndebut", an}, {"fannfin", ""}})},
        // Reference tables: the row shown keeps its code.
        {"pLmdUpdFdiscipline", [this](QVariantMap& a) {
             // The code is read back from the row that fdsckey already names in the arguments. Set
             // at this late point, it undoes the change arguments() may have made to it when
             // looking for a text to alter.
             a.insert("fdsccode", db->rows(QStringLiteral("SELECT FDSC_CODE FROM %1 WHERE FDSC_KEY = ?").arg(db->tableFor(QStringLiteral("VrelFormationDiscipline"))),
                                           {a.value("fdsckey")})
                                      .value(0)
                                      .value(0));
         }},
        {"pLmdUpdCbudget", [this](QVariantMap& a) {
             // Both values come from one row, in the order of the SELECT: the structure at 0, the
             // year at 1. The year replaces the current one from valeurs(), as the budget row
             // shown may belong to another.
             const QVariantList ligne = db->rows(QStringLiteral("SELECT C_STRUCTURE, FANN_KEY FROM %1 WHERE CBUD_KEY = ?").arg(db->tableFor(QStringLiteral("VrelConstanteBudget"))),
                                                 {a.value("cbudkey")})
                                            .value(0);
             a.insert({{"cstructure", ligne.value(0)}, {"fannkey", ligne.value(1)}});
         }},
        // Deletions of rows no one else stands on.
        {"pLmdDelMrepartitionUe", [this](QVariantMap& a) {
             // UE0 is used because UE1 and UE2 carry the registrations made in this class. Its
             // placement key is not kept in a member, hence the lookup at the time of the call.
             a.insert("mruekey", db->rows(QStringLiteral("SELECT MRUE_KEY FROM %1 WHERE MUE_KEY = ?").arg(db->tableFor(QStringLiteral("VrelMaquetteRepartitionUe"))),
                                          {ue0})
                                     .value(0)
                                     .value(0));
         }},
        {"pLmdDelMrepartitionSem", avec({{"mrsemkey", mrsTronc}})},
        {"pLmdDelMrepartitionEc", avec({{"mreckey", libres.value("mreckey")}, {"meckey", libres.value("meckey")}})},
        {"pLmdDelMresponsableEc", avec({{"meckey", ec2}, {"persid", faculty.persDurand}})},
        {"pLmdDelC2iEntete", avec({{"c2iekey", libres.value("c2iekey")}})},
        {"pLmdDelC2iCompetence", avec({{"c2iokey", libres.value("c2iokey")}})},
        // Texts.
        {"pLmdUpdMcomplementPar", textes({"VrelMaquetteComplementPar"},
                                         [](const QVariantMap& a) { return QVariantMap{{"mparKey", a.value("mparkey")}, {"fannKey", a.value("fannkey")}}; })},
        {"pLmdUpdFcomplementHabi", textes({"VrelFormationComplementHabi", "VrelFormationTraductionHabi"},
                                          [](const QVariantMap& a) { return QVariantMap{{"fspnKey", a.value("fspnkey")}, {"fannKey", a.value("fannkey")}}; })},
        {"pLmdUpdMcomplementUe", textes({"VrelMaquetteComplementUe", "VrelMaquetteTraductionUe"},
                                        [](const QVariantMap& a) { return QVariantMap{{"mueKey", a.value("muekey")}}; })},
        {"pLmdUpdMcomplementEc", textes({"VrelMaquetteComplementEc", "VrelMaquetteTraductionEc"},
                                        [](const QVariantMap& a) { return QVariantMap{{"mecKey", a.value("meckey")}}; })},
        {"pLmdUpdFsupplement", textes({"VrelFormationSupplement"}, [](const QVariantMap& a) {
             return QVariantMap{{"fspnKey", a.value("fspnkey")}, {"fhabNiveau", a.value("fhabniveau")}, {"mparKey", a.value("mparkey")}, {"fannKey", a.value("fannkey")}};
         })},
    };
}

QVariantMap ArgumentsDesFenetres::envoi(const orm::Procedure& p, const QString& texte) const
{
    // The steps are ordered so that the more specific wins. `texte` replaces only the values that
    // are exactly the text "O", the made-up one, before the procedure's own edit is applied: an
    // "O" set by retouches() is therefore kept, and so are numbers and dates.
    QVariantMap a = arguments(p);
    if (!texte.isEmpty())
        for (auto it = a.begin(); it != a.end(); ++it)
            if (it.value().typeId() == QMetaType::QString && it.value().toString() == QLatin1String("O"))
                it.value() = texte;
    const auto r = retouches();
    if (const auto it = r.find(p.name); it != r.end())
        it->second(a);
    // A window sends its procedure's arguments, no others.
    QVariantMap declares;
    // The edits are shared between procedures and may set names that this one does not have:
    // fiche(), for instance, adds msemordre and fannkey wherever it is used. Going through the
    // declared arguments drops these, and one for which no value was found stays absent instead of
    // being sent as null.
    for (const auto& arg : p.arguments)
        if (a.contains(arg.name))
            declares.insert(arg.name, a.value(arg.name));
    return declares;
}

// Runs before each test, on a database created for the test's parameter, so what one test saves or
// deletes is not met by the next. charger() has to precede the creation of `fenetres`, which
// copies the curriculum keys out of this fixture, and db must not be replaced afterwards, as both
// `runner` and `fenetres` work on it.
void WalkDesFenetres::SetUp()
{
    db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
    faculty = testing_support::loadFacultyFixture(*db);
    charger(*db, faculty);
    runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
    fenetres = std::make_unique<ArgumentsDesFenetres>(*db, faculty, *this);
    // An ASSERT that fails inside preparer() only leaves that method. This wrapper turns it into a
    // failure of SetUp, and GoogleTest then skips the test's body, which would otherwise run on
    // half-prepared data.
    ASSERT_NO_FATAL_FAILURE(fenetres->preparer());
}
