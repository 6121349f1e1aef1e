// Each right on its own diploma year, tried with psql as members of staff with a login of their
// Own would: a right held in another year, at another level or on the other diploma of a shared
// Row; persons responsible or only team members; what the server writes itself.
#include "BaseDroitsServeur.h"
#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A refusal counts only when the error text contains this message, so a broken constraint, a
// missing table or a mistyped statement fails the test instead of passing for a refusal.
const QString kRefus = QStringLiteral("ORA-20100: Vous n'avez pas les droits !");
// Given together to the login "avant" on the previous year's habilitation. Holding all six there,
// it can be refused only for the year, not because one kind of right was left out.
const QStringList kTousLesDroits = {QStringLiteral("ddipMaquettes"), QStringLiteral("ddipComplements"), QStringLiteral("ddipCharges"),
                                    QStringLiteral("ddipIpedagogiques"), QStringLiteral("ddipExamens"), QStringLiteral("ddipBilan")};

// Fixture holding a small faculty of two licences that share the element EC1, with students in
// known states and one login per right. The owner's connection, proprietaire, writes the data and
// reads results back, while the statements under test go through s(login), so the rights tried are
// those of that login. SetUp fills the keys below and the tests build their SQL from them.
class DroitsParAnneeServeurTest : public BaseDroitsServeur {
protected:
    // The order matters: tracks, semesters, units and elements come first, then the students
    // registered to them, then examinations and persons, and the logins last, because each step
    // uses keys returned by the ones before.
    void SetUp() override
    {
        // The base creates the faculty, the owner's connection and the keys used here without
        // being declared in this class, such as general, ue1, ec1, s2, mrs1, mrs2 and mrueUe1.
        BaseDroitsServeur::SetUp();
        // GTEST_SKIP in the base's SetUp returns from that function alone. Without this test the
        // rows below would be inserted even though the base had given up.
        if (IsSkipped())
            return;
        // The current year goes into nearly every row below, and the logins except "avant" get
        // their rights on habilitations other than the previous year's one.
        an = faculty.anneeCourante;
        // Same speciality and same level 1 as habLicenceInfo1, one year earlier, so that the year
        // is the one thing that differs between "avant" and the logins of the current year.
        const qlonglong linf1Avant = habilitation(faculty.speLicenceInfo, faculty.anneePrecedente, 1);

        // The computing licence's second level: the general track's semester 3.
        s3 = proprietaire->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 3}, {"msemNoteBase", 20}, {"msemNoteObtention", 10}, {"msemPoints", 30}}).toLongLong();
        // Places semester 3 in the general track for this year. The lock cases use this key to
        // stand for level 2, since a lock row has no level column of its own.
        mrs3 = proprietaire->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", general}, {"msemKey", s3}, {"fannKey", an}}).toLongLong();
        // The mathematics licence's own track, block and unit, in which the computing licence's
        // Element EC1 is placed too.
        const qlonglong parcoursMath = proprietaire->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceMath}, {"mparCode", "MAT"}, {"mparValidite", "O"}})
                                           .toLongLong();
        // Also of order 1, like the computing licence's first semester, so that a refusal between
        // the two licences comes from the diploma and not from a different level.
        const qlonglong sMath = proprietaire->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 1}, {"msemNoteBase", 20}, {"msemNoteObtention", 10}}).toLongLong();
        // Ties the mathematics semester to its track for the year. This key is what a student's
        // semester registration refers to, and it serves both to refuse a LINF student and to
        // register a LMAT one.
        mrsMath = proprietaire->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", parcoursMath}, {"msemKey", sMath}, {"fannKey", an}}).toLongLong();
        // UM1 belongs to the mathematics licence alone. Whatever is placed in it is reached from
        // that licence through unit, semester and track.
        ueMath = proprietaire->insertRow("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", "UM1"}, {"muePoints", 6}}).toLongLong();
        // Without this row UM1 would hang from no semester, and the elements placed in it could
        // not be traced back to the mathematics track.
        proprietaire->insertRow("VrelMaquetteRepartitionUe", {{"msemKey", sMath}, {"mueKey", ueMath}, {"fannKey", an}, {"mrueCoefficient", 1}});
        // The second placement of EC1, beside the one in UE1. It makes the element shared: its
        // credits concern both diplomas, while this row's coefficient concerns mathematics alone.
        mrecMath = proprietaire->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ueMath}, {"mecKey", ec1}, {"fannKey", an}, {"mrecCoefficient", 1}, {"mrecNoteObtention", 10}})
                       .toLongLong();
        // EC2 must stay without any placement. The cases on an element that no track uses depend
        // on it, so do not add it to a unit here.
        ecAutre = proprietaire->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "EC2"}, {"mecPoints", 3}}).toLongLong();
        const qlonglong ec3 = proprietaire->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "EC3"}, {"mecPoints", 3}}).toLongLong();
        // EC3 sits in UE1 but neither student is registered to it, which leaves a valid placement
        // free for the accepted insertion into VREL_INSCRIPTION_EC.
        mrecInfo2 = proprietaire->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue1}, {"mecKey", ec3}, {"fannKey", an}, {"mrecCoefficient", 1}}).toLongLong();
        // The placement of EC1 in UE1 already exists, so its key is looked up. Both columns are
        // needed in the condition because EC1 now has two placements, and MEC_KEY alone could
        // return the mathematics one.
        mrecInfo = proprietaire->rows("SELECT MREC_KEY FROM vrelarite.VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ? AND MUE_KEY = ?", {ec1, ue1}).value(0).value(0).toLongLong();

        // A student of the first level registered to UE1 and EC1 and seated at its examination.
        idipl = inscrireAuSemestre1(*proprietaire, faculty, 42, "NEVEU");
        // A known starting version. The last test writes 0 over it and expects 6, which is 5 plus
        // one, so changing this number means changing the expected one.
        proprietaire->exec("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = 5 WHERE IDIPL_NUMERO = ?", {idipl});
        // Left open, with state 0 and the unit's 6 credits. The credit cases of the second test
        // start from this row and compare 6 with 30 or 60.
        proprietaire->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1}, {"imruePoints", 6}, {"imrueEtat", 0}});
        // The element is registered under the unit's placement as well as its own, so this row
        // carries both mrecInfo and mrueUe1. It is also open, which makes it the already open
        // element of the reopening case.
        proprietaire->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrecInfo}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1}, {"imrecPoints", 3},
                                           {"imrecEtat", 0}, {"imrecDispense", 0}});
        // One examination element row without a mark or an exemption, so that each case on
        // IEREL_MOYENNE starts from an empty result.
        proprietaire->insertRow("VrelInscriptionElt", {{"idiplNumero", idipl}, {"mecKey", ec1}, {"eeltCode", "EX1"}, {"fannKey", an}, {"ierelSemestre", 1}, {"ierelDispense", 0}});
        // A student whose semester the jury validated.
        idiplValide = inscrireAuSemestre1(*proprietaire, faculty, 43, "VALIDE");
        // Validated means state 1 here, with a mark of 14, a mention and 30 credits. The version
        // is 5 as for the first student, so that one write carrying a version gives 6.
        proprietaire->exec("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET IMRSEM_SESSION1 = 14, IMRSEM_SESSION = 14, IMRSEM_OBTENTION = 'B', IMRSEM_POINTS = 30, "
                 "IMRSEM_ETAT = 1, IMRSEM_VERSION = 5 WHERE IDIPL_NUMERO = ?",
                 {idiplValide});
        // The unit is validated too, because the reopening cases give up an element, its unit and
        // its semester in turn and need all three levels at state 1.
        proprietaire->insertRow("VrelInscriptionUe", {{"idiplNumero", idiplValide}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1}, {"imruePoints", 6},
                                           {"imrueSession1", 14}, {"imrueEtat", 1}});
        // The validated element under that unit. Setting its state back to 0 is what allows the
        // same login to reopen the unit and the semester later in the same transaction.
        proprietaire->insertRow("VrelInscriptionEc", {{"idiplNumero", idiplValide}, {"mrecKey", mrecInfo}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1},
                                           {"imrecPoints", 3}, {"imrecSession1", 14}, {"imrecEtat", 1}, {"imrecDispense", 0}});
        // A student of the second level with his awarded title.
        idipl2 = proprietaire->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 44}, {"fannKey", an}, {"adrNom", "SECOND"}, {"fspnKey", faculty.speLicenceInfo},
                                                           {"idiplAnneeSuivie", 2}})
                     .toLongLong();
        // The title row carries the followed year 2 itself, so the jury of level 1 can be told
        // from the jury of level 2 although both belong to the same speciality.
        titre2 = proprietaire->insertRow("VrelInscriptionTitre", {{"idiplNumero", idipl2}, {"etudNumero", 44}, {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 2},
                                                        {"fannKey", an}})
                     .toLongLong();

        // An examination of EC2, which no track uses, and of an element of the mathematics licence
        // alone, each with a marked seat.
        const auto siegeNote = [&](qlonglong mec, const char* libelle) {
            // No persId is given, so this examination names no responsible person and nobody can
            // claim its marks in that way.
            const qlonglong examen = proprietaire->insertRow("VrelExamenEntete", {{"mecKey", mec}, {"fannKey", an}, {"eentSemestre", 1}, {"eentSession", 1},
                                                                                  {"eentLibelle", libelle}, {"eentNoteBase", 20}})
                                         .toLongLong();
            // The seat belongs to the first student, who is registered in LINF, even when the
            // element is not. A refusal on its mark therefore follows the element's place in the
            // curriculum, not the student's diploma.
            return proprietaire->insertRow("VrelInscriptionExamen", {{"eentKey", examen}, {"idiplNumero", idipl}, {"etudNumero", 42}, {"ieentValidite", "O"},
                                                                     {"ieentNote", 10}, {"ieentNoteDefinitive", 10}})
                .toLongLong();
        };
        // A seat marked 10 in the examination of EC2. The login "mat" tries to raise it to 20 and
        // is refused, since no diploma year uses the element.
        ieentSansParcours = siegeNote(ecAutre, "Sans parcours");
        const qlonglong ecMath = proprietaire->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "ECM"}, {"mecPoints", 3}}).toLongLong();
        // The single placement of ECM. Deleting it would leave the element without a track, which
        // is why a case tries exactly that before writing the mark in the same transaction.
        mrecMathSeul = proprietaire->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ueMath}, {"mecKey", ecMath}, {"fannKey", an}, {"mrecCoefficient", 1}}).toLongLong();
        // Used twice: for the mark written after the placement is removed, and in the second test
        // as the way to find an examination of LMAT to move a seat into.
        ieentMath = siegeNote(ecMath, "Maths");
        // Persons: the examination's and UE1's responsible, and a member of UE1's team.
        proprietaire->insertRow("PalstPersonne", {{"persId", kResponsable}, {"persLibelle", "RESPONSABLE"}});
        // A person attached to the same unit as the responsible one, so that the two logins differ
        // by the type of that link and by nothing else.
        proprietaire->insertRow("PalstPersonne", {{"persId", kEquipier}, {"persLibelle", "EQUIPIER"}});
        // Type "R" is what lets the login "resp" write the unit's text.
        proprietaire->insertRow("VrelMaquetteResponsableUe", {{"mueKey", ue1}, {"fannKey", an}, {"persId", kResponsable}, {"mbueType", "R"}});
        // Type "E" on the same unit and year: a member of the team, whose login is refused the
        // text that "R" may write.
        proprietaire->insertRow("VrelMaquetteResponsableUe", {{"mueKey", ue1}, {"fannKey", an}, {"persId", kEquipier}, {"mbueType", "E"}});
        // The text cases are updates and need a row to reach. An UPDATE that matches nothing
        // succeeds without changing anything, which would hide a missing refusal and make the
        // accepted case meaningless.
        proprietaire->insertRow("VrelMaquetteComplementUe", {{"mueKey", ue1}});
        // The same need for the track's text. This row also carries the year, which is what
        // separates "avant" from "cpl" on it.
        proprietaire->insertRow("VrelMaquetteComplementPar", {{"mparKey", general}, {"fannKey", an}});
        // The examination names its responsible person directly. That person holds no right at
        // all, so what "resp" may do on it comes from this column alone.
        eent = proprietaire->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", an}, {"persId", kResponsable}, {"eentSemestre", 1}, {"eentSession", 1},
                                                  {"eentLibelle", "Ecrit"}, {"eentNoteBase", 20}, {"eentCoefficient", 1}})
                   .toLongLong();
        // A seat marked 12 with an identified student. It is the target of the mark, place,
        // anonymity and validity cases, and of the attempts to hand a marked seat to someone else.
        ieent = proprietaire->insertRow("VrelInscriptionExamen", {{"eentKey", eent}, {"idiplNumero", idipl}, {"etudNumero", 42}, {"ieentNom", "NEVEU"},
                                                        {"ieentValidite", "O"}, {"ieentNote", 12}, {"ieentNoteDefinitive", 12}})
                    .toLongLong();

        // Builds the map of a login holding one right on one habilitation, for instance
        // habLicenceInfo1 to the list "ddipBilan". With a single right per login, an accepted
        // statement shows which right was enough.
        const auto seul = [&](const char* droit, qlonglong hab) { return std::map<qlonglong, QStringList>{{hab, {QLatin1String(droit)}}}; };
        // The registrations right on LINF 1, the login with the most cases, since many of its
        // writes are allowed only under a condition such as an exemption code.
        creerLogin("ins", seul("ddipIpedagogiques", faculty.habLicenceInfo1));
        // The jury of LINF 1. It is the accepted counterpart for settings, results and locks of
        // that level, and the refused one for level 2 and for LMAT.
        creerLogin("bil", seul("ddipBilan", faculty.habLicenceInfo1));
        // Same right and same speciality as "bil", but level 2, so the two logins swap outcomes on
        // the title and on the semester 3 lock.
        creerLogin("bil2", seul("ddipBilan", faculty.habLicenceInfo2));
        creerLogin("bilmat", seul("ddipBilan", faculty.habLicenceMath1));
        // Holds the jury right on both licences. It is the only login here that may change the
        // credits of EC1, because each licence's jury alone is refused.
        creerLogin("bildeux", {{faculty.habLicenceInfo1, {"ddipBilan"}}, {faculty.habLicenceMath1, {"ddipBilan"}}});
        creerLogin("mat", seul("ddipMaquettes", faculty.habLicenceInfo1));
        creerLogin("cpl", seul("ddipComplements", faculty.habLicenceInfo1));
        creerLogin("exa", seul("ddipExamens", faculty.habLicenceInfo1));
        // Every right, but on the year before. It is expected to fail wherever a login with a
        // single right of the current year succeeds.
        creerLogin("avant", {{linf1Avant, kTousLesDroits}});
        // An empty map: these two logins own no right on any habilitation and are known by their
        // person alone, so whatever "resp" may write comes from being responsible.
        creerLogin("resp", {}, kResponsable);
        creerLogin("equipe", {}, kEquipier);
    }

    // Hides the base method of the same name, so a call in this class needs only the short name. A
    // persId of 0 is for logins tied to no person of the tests.
    void creerLogin(const QString& nom, const std::map<qlonglong, QStringList>& droits, qlonglong persId = 0)
    {
        // The short name stays the key that s() is called with, while the database role is the
        // name followed by jeton, in lower case. The last two tests rebuild that role name in the
        // same way, so both places must agree.
        BaseDroitsServeur::creerLogin(nom, (nom + jeton).toLower(), droits, persId);
    }
    // Reads one value through the owner, past the limits of the login under test. An empty result
    // gives an invalid QVariant, which converts to 0 or false, so a missing row shows up as a
    // wrong value and not as a crash.
    QVariant valeur(const QString& sql, const QVariantList& v = {}) { return proprietaire->rows(sql, v).value(0).value(0); }

    // Identifiers of the two persons, used for the PalstPersonne rows, for the unit and
    // examination links and for the logins. They must be the same in all of these for a login to
    // be recognised.
    static constexpr qlonglong kResponsable = 5001, kEquipier = 5002;
    int an = 0;
    // Keys returned by the insertions of SetUp. They stay 0 if it stops early, and the tests put
    // them in their SQL as plain numbers.
    qlonglong s3 = 0, mrs3 = 0, mrsMath = 0, ecAutre = 0, mrecInfo2 = 0, ieentSansParcours = 0, mrecMathSeul = 0, ieentMath = 0, ueMath = 0, mrecMath = 0, mrecInfo = 0, idipl = 0, idiplValide = 0, idipl2 = 0, titre2 = 0, eent = 0, ieent = 0;
};

// One attempt by one login. A case leaves nothing behind, so its statements must set up within
// themselves whatever state they need.
struct Cas {
    // Printed when the case fails. In the second test the wording also decides when the
    // substitution is inserted, so a label there is not free text.
    const char* quoi;
    // The short name given to creerLogin, without the suffix.
    const char* login;
    QStringList instructions; // one transaction, rolled back
    // False asks for the refusal message itself, not for just any error. True asks for no error at
    // all.
    bool accepte;
};

// The writes seen to pass a right held elsewhere, each beside the same write by the login that
// Holds the right, so that a refusal is the right's and not the statement's.
TEST_F(DroitsParAnneeServeurTest, ChaqueDroitSurSaPropreAnneeDeDiplome)
{
    // Filled in two steps, first the assignments and then the registration number. The assignments
    // must contain no %1 of their own by then, or the number would land in them.
    const QString sem = QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET %1 WHERE IDIPL_NUMERO = %2");
    // Only the table name, because the cases insert into, update and delete from it.
    const QString ec = QStringLiteral("vrelarite.VREL_INSCRIPTION_EC");
    // Makes an updater for one row or one student: the table, key column and key are fixed now,
    // the assignments are given in each case.
    const auto changer = [](const char* table, const char* cle, qlonglong valeur) {
        // Captured by value because table, cle and valeur are parameters of the outer lambda and
        // are gone when the inner one is called.
        return [=](const QString& affectations) {
            // The three texts replace %1 to %3 in one pass and the number then takes %4. For
            // example siege("IEENT_PLACE = 3") gives an update of VREL_INSCRIPTION_EXAMEN setting
            // IEENT_PLACE to 3 where IEENT_KEY is the key in ieent.
            return QStringLiteral("UPDATE vrelarite.%1 SET %2 WHERE %3 = %4").arg(QLatin1String(table), affectations, QLatin1String(cle)).arg(valeur);
        };
    };
    // The same mark of 20 is refused to "ins" when sent alone and accepted together with
    // IEREL_DISPENSE = 3, so the right depends on what the row becomes and not only on the column
    // written.
    const auto elt = changer("VREL_INSCRIPTION_ELT", "IDIPL_NUMERO", idipl);
    // The columns of a seat are split between logins: the mark for the examination's responsible,
    // the place and anonymity for "exa", and neither of those last two for "ins".
    const auto siege = changer("VREL_INSCRIPTION_EXAMEN", "IEENT_KEY", ieent);
    // Acts on the examination itself. Its responsible person is refused here, both for the
    // coefficient and for a move to EC2, although the marks of its seats are open to him.
    const auto examen = changer("VREL_EXAMEN_ENTETE", "EENT_KEY", eent);
    // The row is named by speciality and year and has no level in its condition. "avant" holds the
    // speciality but not the year, which is the difference being tried.
    const QString plancher = QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_MENTION SET MMEN_PLANCHER = 2 WHERE FSPN_KEY = %1 AND FANN_KEY = %2")
                                 .arg(faculty.speLicenceInfo).arg(an);
    // The statement names a semester and no year, so the server has to find the year from where
    // the semester is placed before it can refuse "avant".
    const QString blocS2 = QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_SEMESTRE SET MSEM_NOTE_OBTENTION = 0 WHERE MSEM_KEY = %1").arg(s2);
    // An insertion, unlike the two settings above: the year is read from the new row, and there is
    // no earlier row to judge by.
    const QString regle = QStringLiteral("INSERT INTO vrelarite.VREL_MAQUETTE_COMPENSATION (MSEM_KEY, MCOM_NIVEAU, FANN_KEY, MCOM_CODE, MCOM_FORMULE) "
                                         "VALUES (%1, 'S2', %2, 'C', 'UE3')")
                              .arg(s2).arg(an);
    // Deleting needs the level of the stored row. Both logins hold the jury right on the
    // speciality, and only the one at level 2 passes.
    const QString titre = QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_TITRE WHERE ITIT_KEY = %1").arg(titre2);
    // The columns give a speciality, a placed semester and a year but no level. Level 2 follows
    // from mrs3 being semester 3, so "bil" is refused and "bil2" accepted.
    const QString verrou3 = QStringLiteral("INSERT INTO vrelarite.VREL_BILAN_LOCK (FSPN_KEY, MRSEM_KEY, FANN_KEY, DLOG_KEY, BLOK_SESSION) VALUES (%1, %2, %3, 0, 'x')")
                                .arg(faculty.speLicenceInfo).arg(mrs3).arg(an);
    // Tried by three logins: "avant" with the texts right of another year, "mat" with the
    // curriculum right of this year, and "cpl" with the texts right of this year, the one
    // accepted.
    const QString texteParcours = QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_COMPLEMENT_PAR SET MPAR_OBJECTIFS = 987001 WHERE MPAR_KEY = %1").arg(general);
    // Neither login that tries this holds a right, so the outcome rests on the type of their link
    // to UE1.
    const QString texteUe = QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_COMPLEMENT_UE SET MCUE_OBJECTIFS = 987002 WHERE MUE_KEY = %1").arg(ue1);
    // The row places EC1 in UM1. The element is shared but the placement is not, so the jury of
    // LMAT is enough and the jury of LINF is refused although it uses EC1 too.
    const QString coefPlacementMath = QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_REPARTITION_EC SET MREC_COEFFICIENT = 7, MREC_NOTE_OBTENTION = 0 WHERE MREC_KEY = %1")
                                          .arg(mrecMath);
    // The credits are on the element, not on a placement, and a change shows in both licences.
    // Each jury alone is refused, and "bildeux" passes.
    const QString creditsEc = QStringLiteral("UPDATE vrelarite.VREL_MAQUETTE_EC SET MEC_POINTS = 9 WHERE MEC_KEY = %1").arg(ec1);
    // The two-argument form replaces both markers in one pass and puts "%1" back in the first, so
    // the student is fixed while the assignments stay to be filled. It aims at the validated
    // student: opening the other student's element does not permit reopening this one's unit.
    const QString ue = QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_UE SET %1 WHERE IDIPL_NUMERO = %2").arg("%1", QString::number(idiplValide));
    // The same trick for the first student's administrative row. The registrations right covers
    // what he is registered to, not his name or number, so both uses are refused.
    const QString etudiant = QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_ETUDIANT SET %1 WHERE IDIPL_NUMERO = %2").arg("%1", QString::number(idipl));
    // Cases go mostly in pairs, with the same statement refused to one login and accepted from
    // another or under another condition. Where several statements are given, each sees the effect
    // of those before it. The reopening cases show it: the semester alone is refused, but after
    // the element's state goes to 0 the unit and then the semester may follow. Likewise an
    // exemption may be removed only if the mark and the mention go in the same update.
    const QList<Cas> cas = {
        // Who the student is and where he is registered.
        {"etudiant renomme", "ins", {etudiant.arg("ADR_NOM = 'AUTRE'")}, false},
        {"etudiant renumerote", "ins", {etudiant.arg("ETUD_NUMERO = 77")}, false},
        {"inscription administrative ajoutee", "ins",
         {QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_ETUDIANT (ETUD_NUMERO, FANN_KEY, ADR_NOM, FSPN_KEY, IDIPL_ANNEE_SUIVIE) VALUES (78, %1, 'NOUVEAU', %2, 1)")
              .arg(an).arg(faculty.speLicenceInfo)},
         false},
        {"etudiant de LINF inscrit a un element de LMAT", "ins",
         {QStringLiteral("INSERT INTO %1 (IDIPL_NUMERO, MREC_KEY, FANN_KEY, MRUE_KEY, IMREC_SEMESTRE) VALUES (%2, %3, %4, %5, 1)")
              .arg(ec).arg(idiplValide).arg(mrecMath).arg(an).arg(mrueUe1)},
         false},
        {"etudiant de LINF inscrit a un element de LINF", "ins",
         {QStringLiteral("INSERT INTO %1 (IDIPL_NUMERO, MREC_KEY, FANN_KEY, MRUE_KEY, IMREC_SEMESTRE) VALUES (%2, %3, %4, %5, 1)")
              .arg(ec).arg(idipl).arg(mrecInfo2).arg(an).arg(mrueUe1)},
         true},
        // A unit or element registration stands on a semester registration of the student.
        {"semestre retire, puis un element", "ins",
         {QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = %2").arg(ec).arg(idipl),
          QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = %1").arg(idipl),
          QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = %1").arg(idipl),
          QStringLiteral("INSERT INTO %1 (IDIPL_NUMERO, MREC_KEY, FANN_KEY, MRUE_KEY, IMREC_SEMESTRE) VALUES (%2, %3, %4, %5, 1)")
              .arg(ec).arg(idipl).arg(mrecInfo2).arg(an).arg(mrueUe1)},
         false},
        {"semestre retire, tout avec lui", "ins",
         {QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = %2").arg(ec).arg(idipl),
          QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = %1").arg(idipl),
          QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = %1").arg(idipl)},
         true},
        {"etudiant de LINF inscrit au semestre du parcours de LMAT", "ins",
         {QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_SEMESTRE (IDIPL_NUMERO, MRSEM_KEY, FANN_KEY) VALUES (%1, %2, %3)").arg(idipl).arg(mrsMath).arg(an)},
         false},
        {"etudiant de LINF inscrit a un semestre de LINF", "ins",
         {QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_SEMESTRE (IDIPL_NUMERO, MRSEM_KEY, FANN_KEY) VALUES (%1, %2, %3)").arg(idipl).arg(mrs2).arg(an)},
         true},
        // The speciality's rows of one year and level.
        {"planchers de l'annee, droits de l'annee d'avant", "avant", {plancher}, false},
        {"planchers de l'annee, jury de l'annee", "bil", {plancher}, true},
        {"reglage d'un bloc, droits de l'annee d'avant", "avant", {blocS2}, false},
        {"reglage d'un bloc, jury de l'annee", "bil", {blocS2}, true},
        {"regle de compensation, droits de l'annee d'avant", "avant", {regle}, false},
        {"regle de compensation, jury de l'annee", "bil", {regle}, true},
        {"texte d'un parcours, droits de l'annee d'avant", "avant", {texteParcours}, false},
        {"titre du niveau 2, jury du niveau 1", "bil", {titre}, false},
        {"titre du niveau 2, jury du niveau 2", "bil2", {titre}, true},
        {"verrou du niveau 2, jury du niveau 1", "bil", {verrou3}, false},
        {"verrou du niveau 2, jury du niveau 2", "bil2", {verrou3}, true},
        // The texts right, or the responsible person "R".
        {"texte d'un parcours, droit sur la maquette", "mat", {texteParcours}, false},
        {"texte d'un parcours, droit sur les textes", "cpl", {texteParcours}, true},
        {"texte d'une UE, membre de l'equipe", "equipe", {texteUe}, false},
        {"texte d'une UE, responsable", "resp", {texteUe}, true},
        // A shared element's and a unit's placement, by the jury of every diploma using them.
        {"placement dans l'UE de LMAT, jury de LINF", "bil", {coefPlacementMath}, false},
        {"placement dans l'UE de LMAT, jury de LMAT", "bilmat", {coefPlacementMath}, true},
        {"credits d'un element partage, jury de LINF", "bil", {creditsEc}, false},
        {"credits d'un element partage, jury de LMAT", "bilmat", {creditsEc}, false},
        {"credits d'un element partage, jury des deux", "bildeux", {creditsEc}, true},
        // The examination's responsible writes its marks, never the examination.
        {"examen nouveau se nommant responsable", "resp",
         {QStringLiteral("INSERT INTO vrelarite.VREL_EXAMEN_ENTETE (MEC_KEY, FANN_KEY, PERS_ID, EENT_LIBELLE) VALUES (%1, %2, %3, 'X')").arg(ec1).arg(an).arg(kResponsable)},
         false},
        {"coefficient de son examen", "resp", {examen("EENT_COEFFICIENT = 5")}, false},
        {"son examen deplace", "resp", {examen(QStringLiteral("MEC_KEY = %1").arg(ecAutre))}, false},
        {"son examen supprime", "resp", {QStringLiteral("DELETE FROM vrelarite.VREL_EXAMEN_ENTETE WHERE EENT_KEY = %1").arg(eent)}, false},
        {"siege nouveau note 20", "resp",
         {QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_EXAMEN (EENT_KEY, ETUD_NUMERO, IEENT_NOTE) VALUES (%1, 99, 20)").arg(eent)}, false},
        {"note d'un siege de son examen", "resp", {siege("IEENT_NOTE = 15, IEENT_NOTE_DEFINITIVE = 15")}, true},
        {"coefficient de l'examen, droit des examens", "exa", {examen("EENT_COEFFICIENT = 5")}, true},
        // The jury writes results and marks; it registers nobody.
        {"inscription a un element supprimee par le jury", "bil", {QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = %2").arg(ec).arg(idipl)}, false},
        {"inscription a un element de LMAT par le jury", "bil",
         {QStringLiteral("INSERT INTO %1 (IDIPL_NUMERO, MREC_KEY, FANN_KEY, MRUE_KEY, IMREC_SEMESTRE) VALUES (%2, %3, %4, %5, 1)")
              .arg(ec).arg(idipl).arg(mrecMath).arg(an).arg(mrueUe1)},
         false},
        {"note de session 2 par le jury", "bil", {QStringLiteral("UPDATE %1 SET IMREC_SESSION2 = 12 WHERE IDIPL_NUMERO = %2").arg(ec).arg(idipl)}, true},
        {"inscription supprimee par les inscriptions", "ins", {QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = %2").arg(ec).arg(idipl)}, true},
        // An examination element's results.
        {"note d'element d'examen, droit sur la maquette", "mat", {elt("IEREL_MOYENNE = 20")}, false},
        {"ligne d'element d'examen supprimee, droit sur la maquette", "mat",
         {QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_ELT WHERE IDIPL_NUMERO = %1").arg(idipl)}, false},
        {"note d'element d'examen, jury de LMAT", "bilmat", {elt("IEREL_MOYENNE = 20")}, false},
        {"note d'element d'examen sans exemption", "ins", {elt("IEREL_MOYENNE = 20")}, false},
        {"note d'element d'examen avec exemption", "ins", {elt("IEREL_DISPENSE = 3, IEREL_MOYENNE = 20")}, true},
        {"note d'element d'examen, jury", "bil", {elt("IEREL_MOYENNE = 13")}, true},
        // The marks of an element no track uses are nobody's, even once another diploma's placement is gone.
        {"note d'un element sans parcours, droit sur la maquette", "mat",
         {QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_EXAMEN SET IEENT_NOTE = 20 WHERE IEENT_KEY = %1").arg(ieentSansParcours)}, false},
        {"placement de LMAT retire, puis ses notes", "mat",
         {QStringLiteral("DELETE FROM vrelarite.VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = %1").arg(mrecMathSeul),
          QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_EXAMEN SET IEENT_NOTE = 20 WHERE IEENT_KEY = %1").arg(ieentMath)},
         false},
        // Where a seat is and whether it counts are the examinations right's.
        {"anonymat d'un siege, inscriptions", "ins", {siege("IEENT_ANONYMAT = 'A17'")}, false},
        {"place d'un siege, inscriptions", "ins", {siege("IEENT_PLACE = 3")}, false},
        {"siege note cache, inscriptions", "ins", {siege("IEENT_VALIDITE = 'N'")}, false},
        {"anonymat d'un siege, examens", "exa", {siege("IEENT_ANONYMAT = 'A17', IEENT_PLACE = 3")}, true},
        // A unit's or a semester's validated result is given up only with one of its elements'.
        {"semestre valide rouvert seul", "ins", {sem.arg("IMRSEM_ETAT = 0").arg(idiplValide)}, false},
        {"semestre valide rouvert puis supprime", "ins",
         {sem.arg("IMRSEM_ETAT = 0").arg(idiplValide), QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = %1").arg(idiplValide)}, false},
        {"unite validee rouverte seule", "ins", {ue.arg("IMRUE_ETAT = 0")}, false},
        {"element refuse, son unite et son semestre avec lui", "ins",
         {QStringLiteral("UPDATE %1 SET IMREC_ETAT = 0 WHERE IDIPL_NUMERO = %2").arg(ec).arg(idiplValide), ue.arg("IMRUE_ETAT = 0"),
          sem.arg("IMRSEM_ETAT = 0").arg(idiplValide)},
         true},
        {"element deja ouvert, son unite rouverte", "ins",
         {QStringLiteral("UPDATE %1 SET IMREC_ETAT = 0 WHERE IDIPL_NUMERO = %2").arg(ec).arg(idipl), ue.arg("IMRUE_ETAT = 0")}, false},
        // The registration sheet's own scale of a semester, with its justification: no exemption.
        {"bareme du semestre justifie", "ins", {sem.arg("IMRSEM_NOTE_BASE = 30, IMRSEM_OBTENTION = 'Stage'").arg(idipl)}, true},
        {"note du semestre sans exemption", "ins", {sem.arg("IMRSEM_SESSION1 = 12").arg(idipl)}, false},
        // An exemption cleared takes its mark and mention with it.
        {"semestre rouvert, exempte puis l'exemption retiree", "ins",
         {sem.arg("IMRSEM_ETAT = 0").arg(idiplValide), sem.arg("IMRSEM_DISPENSE = 3, IMRSEM_SESSION1 = 20, IMRSEM_OBTENTION = 'TB'").arg(idiplValide),
          sem.arg("IMRSEM_DISPENSE = 0").arg(idiplValide)},
         false},
        {"exemption retiree en laissant sa note", "ins",
         {sem.arg("IMRSEM_DISPENSE = 3, IMRSEM_SESSION1 = 20, IMRSEM_OBTENTION = 'TB'").arg(idipl), sem.arg("IMRSEM_DISPENSE = 0").arg(idipl)},
         false},
        {"exemption retiree avec ce qu'elle donnait", "ins",
         {sem.arg("IMRSEM_DISPENSE = 3, IMRSEM_SESSION1 = 20, IMRSEM_OBTENTION = 'TB'").arg(idipl),
          sem.arg("IMRSEM_DISPENSE = 0, IMRSEM_SESSION1 = NULL, IMRSEM_SESSION = NULL, IMRSEM_OBTENTION = NULL").arg(idipl)},
         true},
    };
    // The order of the cases is free in this test, since each one is rolled back and none inserts
    // anything lasting.
    for (const Cas& c : cas) {
        // All the statements of a case run on the login's own connection, and what comes back is
        // the error text, empty when every statement passed.
        const QString erreur = s(QLatin1String(c.login)).essayer(c.instructions);
        // The error is printed beside the label on a refused case, which tells a statement that
        // went through from one that failed for some other reason.
        if (c.accepte)
            EXPECT_EQ(erreur, "") << c.quoi;
        else
            EXPECT_TRUE(erreur.contains(kRefus)) << c.quoi << " : " << erreur.toStdString();
    }
}

// A row keeps the student it carries, and results come from the jury or the curriculum: a row is
// moved onto another registration only as identification moves it, a carried result's credits
// are at most the curriculum's and it is given back whole. The jury of a diploma year that takes
// another over by substitution saves that year's students.
TEST_F(DroitsParAnneeServeurTest, LesResultatsRestentALEtudiantEtViennentDuJuryOuDeLaMaquette)
{
    // A student unidentified in LINF 1 with a semester row of his own, and a student of LMAT 1,
    // which LINF 1 takes over by substitution.
    const qlonglong inconnu = proprietaire->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 90}, {"fannKey", an}, {"adrNom", "INCONNU"}, {"fspnKey", faculty.speLicenceInfo},
                                                                                  {"idiplAnneeSuivie", 1}, {"idiplTypeInscription", "9"}})
                                  .toLongLong();
    // Placed in mrs2, where the first student has no row, so giving it to him meets no duplicate.
    // It already carries a mark of 13, which shows that a result may move from an unidentified
    // registration to an identified student of the same level, but not to idipl2 of level 2.
    proprietaire->insertRow("VrelInscriptionSemestre", {{"idiplNumero", inconnu}, {"mrsemKey", mrs2}, {"fannKey", an}, {"imrsemSession1", 13}});
    // A student whose diploma is LMAT. "bil" has no right on that licence, so its access to his
    // marks can come only from the substitution.
    const qlonglong idiplMath = proprietaire->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 91}, {"fannKey", an}, {"adrNom", "MATHS"},
                                                                                    {"fspnKey", faculty.speLicenceMath}, {"idiplAnneeSuivie", 1}})
                                    .toLongLong();
    // No mark at first: the three substitution cases try to write session 2 and are rolled back,
    // and the save at the end fills session 1.
    proprietaire->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idiplMath}, {"mrsemKey", mrsMath}, {"fannKey", an}});
    const QString sem = QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET %1 WHERE IDIPL_NUMERO = %2");
    // Fixed on the first student, whose unit is open with 6 credits. The carried result cases
    // compare against that 6: 30 is refused and 6 is accepted.
    const QString ue = QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_UE SET %1 WHERE IDIPL_NUMERO = %2").arg("%1", QString::number(idipl));
    // Three numbers are filled now and %4, the credits, is left for the case. ueNouvelle.arg(6)
    // gives an insertion with the curriculum's credits and ueNouvelle.arg(60) one with ten times
    // as many.
    const QString ueNouvelle = QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_UE (IDIPL_NUMERO, MRUE_KEY, FANN_KEY, IMRUE_SEMESTRE, IMRUE_POINTS) VALUES (%1, %2, %3, 1, %4)")
                                   .arg(idipl)
                                   .arg(mrueUe1)
                                   .arg(an);
    // The student already has a row for UE1, so it has to go before the new one is inserted. The
    // rollback brings it back for the next case.
    const QString sansUe = QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = %1").arg(idipl);
    // Fixed on the marked seat. Even "exa", which may change its place, is refused when the update
    // gives it to another student or moves it into an examination of LMAT.
    const QString siege = QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_EXAMEN SET %1 WHERE IEENT_KEY = %2").arg("%1", QString::number(ieent));
    // In the nested calls the inner text is completed before it enters sem, so that the last arg
    // fills only the registration number. The order of the final three cases matters: the first
    // needs the substitution absent, the second inserts it, and the third needs it present to show
    // that level 2 gains nothing from it.
    const QList<Cas> cas = {
        // The registration a row carries.
        {"semestre d'un autre pris apres suppression du sien", "ins",
         {QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = %1").arg(idipl),
          sem.arg(QStringLiteral("IDIPL_NUMERO = %1").arg(idipl)).arg(idiplValide)},
         false},
        {"element d'un autre pris apres suppression du sien", "ins",
         {QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = %1").arg(idipl),
          QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_EC SET IDIPL_NUMERO = %1 WHERE IDIPL_NUMERO = %2").arg(idipl).arg(idiplValide)},
         false},
        {"siege note donne a un autre", "ins", {siege.arg(QStringLiteral("IDIPL_NUMERO = %1, ETUD_NUMERO = 43").arg(idiplValide))}, false},
        {"siege note donne a un autre, examens", "exa", {siege.arg(QStringLiteral("IDIPL_NUMERO = %1, ETUD_NUMERO = 43").arg(idiplValide))}, false},
        {"siege note deplace dans un examen de LMAT", "exa",
         {siege.arg(QStringLiteral("EENT_KEY = (SELECT EENT_KEY FROM vrelarite.VREL_INSCRIPTION_EXAMEN WHERE IEENT_KEY = %1)").arg(ieentMath))}, false},
        {"semestre valide deplace sur un autre semestre", "ins", {sem.arg(QStringLiteral("MRSEM_KEY = %1").arg(mrs2)).arg(idiplValide)}, false},
        {"semestre d'un inconnu rendu a l'etudiant identifie", "ins", {sem.arg(QStringLiteral("IDIPL_NUMERO = %1").arg(idipl)).arg(inconnu)}, true},
        {"semestre d'un inconnu donne a un etudiant du niveau 2", "ins", {sem.arg(QStringLiteral("IDIPL_NUMERO = %1").arg(idipl2)).arg(inconnu)}, false},
        // Credits: the curriculum's when the row is made, the jury's after.
        {"unite inscrite avec 60 credits", "ins", {sansUe, ueNouvelle.arg(60)}, false},
        {"unite inscrite avec ses 6 credits", "ins", {sansUe, ueNouvelle.arg(6)}, true},
        {"unite inscrite avec 60 credits, jury", "bil", {ue.arg("IMRUE_POINTS = 60")}, true},
        {"resultat reporte de 30 credits", "ins", {ue.arg("IMRUE_DISPENSE = 12, IMRUE_SESSION1 = 20, IMRUE_ETAT = 1, IMRUE_POINTS = 30")}, false},
        {"resultat reporte de ses credits", "ins", {ue.arg("IMRUE_DISPENSE = 12, IMRUE_SESSION1 = 14, IMRUE_ETAT = 1, IMRUE_POINTS = 6")}, true},
        {"resultat reporte puis son code retire", "ins",
         {ue.arg("IMRUE_DISPENSE = 12, IMRUE_SESSION1 = 14, IMRUE_ETAT = 1, IMRUE_POINTS = 6"), ue.arg("IMRUE_DISPENSE = 0, IMRUE_SESSION1 = NULL")}, false},
        {"resultat reporte rendu entier", "ins",
         {ue.arg("IMRUE_DISPENSE = 12, IMRUE_SESSION1 = 14, IMRUE_ETAT = 1, IMRUE_POINTS = 6"),
          ue.arg("IMRUE_DISPENSE = 0, IMRUE_SESSION1 = NULL, IMRUE_ETAT = 0")},
         true},
        // The jury of the diploma year that takes LMAT 1 over, once the substitution is recorded.
        {"semestre de LMAT, jury de LINF sans substitution", "bil", {sem.arg("IMRSEM_SESSION2 = 12").arg(idiplMath)}, false},
        {"semestre de LMAT, jury de LINF qui reprend LMAT", "bil", {sem.arg("IMRSEM_SESSION2 = 12").arg(idiplMath)}, true},
        {"semestre de LMAT, jury de LINF 2 qui ne reprend rien", "bil2", {sem.arg("IMRSEM_SESSION2 = 12").arg(idiplMath)}, false},
    };
    // Each attempt is rolled back, but the substitution is inserted by the owner outside the
    // attempts and stays for what follows.
    for (const Cas& c : cas) {
        // The label chooses the moment. "qui reprend" is found in one label only; the last one
        // says "qui ne reprend rien" and does not match, which avoids a second insertion. Renaming
        // a label can break this.
        if (QLatin1String(c.quoi).contains(QLatin1String("qui reprend")))
            proprietaire->insertRow("VrelMaquetteSubstitution", {{"fannKey", an}, {"fspnKeyFrom", faculty.speLicenceMath}, {"fhabNiveauFrom", 1},
                                                                 {"mrsemKeyFrom", mrsMath}, {"fspnKeyTo", faculty.speLicenceInfo}, {"fhabNiveauTo", 1},
                                                                 {"mrsemKeyTo", mrs1}});
        // For the substitution case the row is already in place here, so the only change from the
        // refused case before it is that the owner recorded LMAT 1 as taken over by LINF 1.
        const QString erreur = s(QLatin1String(c.login)).essayer(c.instructions);
        // A refused case must again show the server's own message, so a duplicate key met while
        // moving a row would not count as a refusal.
        if (c.accepte)
            EXPECT_EQ(erreur, "") << c.quoi;
        else
            EXPECT_TRUE(erreur.contains(kRefus)) << c.quoi << " : " << erreur.toStdString();
    }

    // The taking-over jury's save, as its grid sends it, on its own connection.
    database::ConnectionSettings r = reglages;
    // The same role name that creerLogin builds, so this connection has the rights of "bil" and
    // not those of the owner.
    r.user = ("bil" + jeton).toLower();
    r.password = "mdp-" + r.user;
    // A connection of its own, apart from the one behind s("bil"), so that the save goes through
    // the application's database layer instead of a bare statement.
    database::Database jury(r, orvanel::standardModel(), {}, database::SchemaMode::Expect);
    // Runs the standard procedures over the jury's connection, which means that each write they
    // make is judged by the rights of "bil".
    database::ProcedureRunner runner(jury, orvanel::standardProcedures());
    // Must come after the loop, since the save is allowed by the substitution inserted there. The
    // semester string is a list separated by $ beginning with the registration and the placed
    // semester; its "12,5" has a decimal comma and is expected to be stored as 12.5. The unit,
    // element and ico strings are empty, so this semester is the one result sent.
    const auto sauve = runner.call("pLmdInsBpv", testing_support::avecVersions(*proprietaire, "pLmdInsBpv",
                                                                               {{"bilsession", 1},
                                                                                {"isemchaine", QStringLiteral("%1$%2$30$0$2$12,5$1$$0$$").arg(idiplMath).arg(mrsMath)},
                                                                                {"iuechaine", ""},
                                                                                {"iecchaine", ""},
                                                                                {"icochaine", ""},
                                                                                {"fannkey", an}}));
    // Checked before the stored mark so that a refusal is reported with its text.
    EXPECT_TRUE(sauve.ok) << sauve.error.toStdString();
    // Read by the owner on another connection, so the mark has to be committed to be seen. 12.5 is
    // exact in binary, which makes a plain equality suitable.
    EXPECT_EQ(valeur("SELECT IMRSEM_SESSION1 FROM vrelarite.VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {idiplMath}).toDouble(), 12.5);
}

// What the server writes whatever the statement says: a version moves on by one from what was
// Stored, an audit row's date and a lock's holder and process are the session's.
TEST_F(DroitsParAnneeServeurTest, LeServeurEcritLesVersionsLesDatesEtLesDetenteurs)
{
    // Usable while the student has a single semester row. Once a second one is inserted further
    // down for the first student, the key of the semester has to be added to the condition.
    const QString version = QStringLiteral("SELECT IMRSEM_VERSION FROM vrelarite.VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?");
    // Set back to an old value, the version moves on all the same.
    EXPECT_EQ(s("ins").executer(QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = 0 WHERE IDIPL_NUMERO = %1").arg(idipl)), "");
    // The statement wrote 0 over a stored 5 and the result is 6: the server counts from the stored
    // value and uses the sent one only as a sign that the version is to move.
    EXPECT_EQ(valeur(version, {idipl}).toInt(), 6);
    // The same with another login and with a result changed in the same statement: 2 is sent over
    // a stored 5 and 6 is expected, neither 2 nor 3.
    EXPECT_EQ(s("bil").executer(QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET IMRSEM_VERSION = 2, IMRSEM_SESSION2 = 12 WHERE IDIPL_NUMERO = %1")
                                    .arg(idiplValide)),
              "");
    // Read through the owner after the jury's statement, which has to be committed for the new
    // version to appear here.
    EXPECT_EQ(valeur(version, {idiplValide}).toInt(), 6);
    // A statement leaving the version alone leaves it alone; a new row starts with none.
    EXPECT_EQ(s("bil").executer(QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET IMRSEM_SESSION2 = 13 WHERE IDIPL_NUMERO = %1").arg(idiplValide)), "");
    // Still 6 after a mark was changed without naming the version, so a save that leaves it out
    // does not count as a new version.
    EXPECT_EQ(valeur(version, {idiplValide}).toInt(), 6);
    // The sent version of 40 must not be kept. This insertion comes after the first student's
    // version was checked, because it gives him a second semester row.
    EXPECT_EQ(s("ins").executer(QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_SEMESTRE (IDIPL_NUMERO, MRSEM_KEY, FANN_KEY, IMRSEM_VERSION) VALUES (%1, %2, %3, 40)")
                                    .arg(idipl).arg(mrs2).arg(an)),
              "");
    // The comparison with NULL is made in SQL because a NULL read as an integer would become 0 and
    // could not be told from a stored 0. MRSEM_KEY picks the new row out of the student's two.
    EXPECT_TRUE(valeur("SELECT IMRSEM_VERSION IS NULL FROM vrelarite.VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?", {idipl, mrs2}).toBool());

    // The audit's date is the server's.
    EXPECT_EQ(s("ins").executer(QStringLiteral("INSERT INTO vrelarite.VREL_DROIT_MOUCHARD (DMOU_OPERATION, DMOU_TABLE, DMOU_QUAND) VALUES ('X', 'Y', '2020-01-01')")), "");
    // Both dates are worked out by the database, so the clock and time zone of the machine running
    // the test play no part. The row was sent with a day in 2020 and must show today's.
    EXPECT_TRUE(valeur("SELECT DMOU_QUAND::date = current_date FROM vrelarite.VREL_DROIT_MOUCHARD WHERE DMOU_TABLE = 'Y'").toBool());
    // A lock names its writer and his own process, whatever client text and process it says.
    EXPECT_EQ(s("bil").executer(QStringLiteral("INSERT INTO vrelarite.VREL_BILAN_LOCK (FSPN_KEY, MRSEM_KEY, FANN_KEY, DLOG_KEY, BLOK_CLIENT, BLOK_PID, BLOK_SESSION) "
                                               "VALUES (%1, %2, %3, 0, 'createur@POSTE-DOYEN', 1, 'x')")
                                    .arg(faculty.speLicenceInfo).arg(mrs1).arg(an)),
              "");
    // Both columns are read from one row, so the holder and the process compared below belong to
    // the same lock.
    const auto verrou = proprietaire->rows("SELECT BLOK_CLIENT, BLOK_PID FROM vrelarite.VREL_BILAN_LOCK WHERE MRSEM_KEY = ?", {mrs1}).value(0);
    // The role name of the session that wrote the lock, in place of the client text sent with the
    // statement.
    EXPECT_EQ(verrou.value(0).toString(), ("bil" + jeton).toLower());
    // The process sent was 1. The expected one is asked of s("bil") itself, which works because
    // the same login's connection, still open, wrote the lock: a new connection would have another
    // process number.
    EXPECT_EQ(verrou.value(1), s("bil").valeur("SELECT pg_backend_pid()"));
}

} // namespace
