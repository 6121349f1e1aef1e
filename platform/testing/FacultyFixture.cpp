/*
 * Fills a test database with a small faculty and, on request, the file of one student. The faculty
 * comes first: its rows are written in the order in which they need each other's keys, and the
 * keys that tests need are returned in a structure. The student's registrations are then hung on
 * the specialisations found in that structure. Each of the two loads runs in one transaction, so a
 * failure leaves none of its rows behind and reaches the caller.
 */
#include "FacultyFixture.h"

#include <QDate>

namespace testing_support {

namespace {
// Finds the key of a login or creates the login, so one that is already in the database keeps its
// key and is not entered twice.
qlonglong loginKey(database::Database& db, const QString& login)
{
    const auto rows = db.rows(QStringLiteral("SELECT DLOG_KEY FROM VREL_DROIT_LOGIN WHERE DLOG_LOGIN = ?"), {login});
    if (!rows.isEmpty())
        return rows.first().first().toLongLong();
    return db.insertRow(QStringLiteral("VrelDroitLogin"), {{QStringLiteral("dlogLogin"), login}, {QStringLiteral("dlogValide"), QStringLiteral("O")}})
        .toLongLong();
}
} // namespace

// Years and person keys come from the defaults of Faculty; the other keys are filled in as the
// rows are inserted. Only the years are cleared and only the logins are looked up beforehand.
// Everything else is a plain insert, so the function expects a database that does not hold these
// rows yet.
Faculty loadFacultyFixture(database::Database& db, const QString& login)
{
    Faculty f;
    f.login = login;
    // Everything up to the commit is one unit: a test never starts on half a faculty.
    db.beginTransaction();
    try {
        // Years: the seed may have made the year of today; only 2025 stays current.
        db.exec(QStringLiteral("UPDATE VREL_FORMATION_ANNEE SET FANN_COURANTE = 'N'"));
        // The update above has taken the mark from every year, so the row written here for
        // anneeCourante is the only one with 'O'.
        for (int year : {f.anneePrecedente, f.anneeCourante}) {
            // The seed may already hold a row with this key; it is replaced so that start, end and
            // mark are known.
            db.exec(QStringLiteral("DELETE FROM VREL_FORMATION_ANNEE WHERE FANN_KEY = ?"), {year});
            db.insertRow(QStringLiteral("VrelFormationAnnee"), {{QStringLiteral("fannKey"), year},
                                                               {QStringLiteral("fannDebut"), year},
                                                               {QStringLiteral("fannFin"), year + 1},
                                                               {QStringLiteral("fannCourante"), year == f.anneeCourante ? "O" : "N"}});
        }

        struct Vocation {
            const char *code, *libelle;
            int codage;
            const char* validite;
        };
        // Codes 12, 13 and 14 are each used by one diploma below. Code 99 is marked 'N' and no
        // diploma refers to it, which gives tests a vocation that a filter on validity must leave
        // out. The codage numbers follow neither the order nor the value of the codes.
        for (const Vocation& v : {Vocation{"12", "Professionnelle", 2, "O"}, Vocation{"13", "Recherche", 3, "O"},
                                  Vocation{"14", "Indifferenciee", 1, "O"}, Vocation{"99", "Ancienne", 9, "N"}})
            db.insertRow(QStringLiteral("VrelFormationVocation"), {{QStringLiteral("fvocCode"), v.code},
                                                                  {QStringLiteral("fvocLibelle"), v.libelle},
                                                                  {QStringLiteral("fvocCodage"), v.codage},
                                                                  {QStringLiteral("fvocValidite"), v.validite}});

        // The grade and vocation fields hold codes, not keys; vocation must be one of the fvocCode
        // values inserted above.
        struct Diplome {
            const char *code, *libelle, *mention, *grade, *vocation, *type;
        };
        // Three diplomas with three different vocations, two grades and two types, so that a
        // filter on any of these splits them. The code also serves as the abbreviation, and the
        // speciality is left empty.
        for (const Diplome& d : {Diplome{"LINF", "Licence Informatique", "Informatique", "L", "14", "H"},
                                 Diplome{"LMAT", "Licence Mathematiques", "Mathematiques", "L", "13", "F"},
                                 Diplome{"MINF", "Master Informatique", "Informatique", "M", "12", "H"}})
            db.insertRow(QStringLiteral("VrelFormationDiplome"), {{QStringLiteral("fdipCode"), d.code},
                                                                 {QStringLiteral("fdipLibelle"), d.libelle},
                                                                 {QStringLiteral("fdipAbreviation"), d.code},
                                                                 {QStringLiteral("fdipMention"), d.mention},
                                                                 {QStringLiteral("fdipSpecialite"), QString()},
                                                                 {QStringLiteral("fgraCode"), d.grade},
                                                                 {QStringLiteral("fdomCode"), "STS"},
                                                                 {QStringLiteral("fvocCode"), d.vocation},
                                                                 {QStringLiteral("fdipType"), d.type}});
        // Inserts the one specialisation of a diploma and returns its key, which the
        // habilitations, responsibilities, substitutions and student registrations refer to. The
        // diploma is named by its code, so it must have been inserted before.
        auto specialite = [&](const char* diplome, const char* libelle) {
            return db.insertRow(QStringLiteral("VrelFormationSpecialisation"),
                                {{QStringLiteral("fdipCode"), diplome}, {QStringLiteral("fspnLibelle"), libelle}, {QStringLiteral("fspnAbreviation"), diplome}})
                .toLongLong();
        };
        f.speLicenceInfo = specialite("LINF", "Informatique generale");
        f.speLicenceMath = specialite("LMAT", "Mathematiques fondamentales");
        f.speMasterInfo = specialite("MINF", "Genie logiciel");

        // Opens a specialisation at one level for one year and returns the key to which rights are
        // attached. The same specialisation and level get a separate row, with its own key, in
        // each year.
        auto habilitation = [&](qlonglong spe, int annee, int niveau, const char* ouvert = "O") {
            return db.insertRow(QStringLiteral("VrelFormationHabilitation"), {{QStringLiteral("fspnKey"), spe},
                                                                             {QStringLiteral("fannKey"), annee},
                                                                             {QStringLiteral("fhabNiveau"), niveau},
                                                                             {QStringLiteral("fhabOuvert"), ouvert}})
                .toLongLong();
        };
        // Short names for the current year and the one before, used down to the end of the
        // function.
        const int n = f.anneeCourante, p = f.anneePrecedente;
        f.habLicenceInfo1 = habilitation(f.speLicenceInfo, n, 1);
        f.habLicenceInfo2 = habilitation(f.speLicenceInfo, n, 2);
        f.habLicenceMath1 = habilitation(f.speLicenceMath, n, 1);
        f.habMasterInfo1 = habilitation(f.speMasterInfo, n, 1);
        f.habMasterInfo2 = habilitation(f.speMasterInfo, n, 2, "N"); // not opened this year
        // Kept in a local variable because a right below needs it; it is not part of the returned
        // structure.
        const qlonglong habLicenceInfo1Avant = habilitation(f.speLicenceInfo, p, 1);
        // The key is dropped here and on the next line: these two exist the year before, but
        // nobody is given a right on them.
        habilitation(f.speLicenceMath, p, 1);
        habilitation(f.speMasterInfo, p, 1);

        f.agent = loginKey(db, login);
        // The second login is fixed, so the caller must pass a login other than "mmartin";
        // otherwise both agents would be the same row and share their rights.
        f.autreAgent = loginKey(db, QStringLiteral("mmartin"));
        // Gives an agent one habilitation in one year, with the same letters each time: 'A' in
        // four areas and 'N' for statistics. The year is stored next to the habilitation although
        // the latter has its own, so the two arguments must agree.
        auto droit = [&](qlonglong agent, int annee, qlonglong hab) {
            db.insertRow(QStringLiteral("VrelDroitDiplome"), {{QStringLiteral("dlogKey"), agent},
                                                             {QStringLiteral("fannKey"), annee},
                                                             {QStringLiteral("fhabKey"), hab},
                                                             {QStringLiteral("ddipMaquettes"), "A"},
                                                             {QStringLiteral("ddipBilan"), "A"},
                                                             {QStringLiteral("ddipExamens"), "A"},
                                                             {QStringLiteral("ddipIpedagogiques"), "A"},
                                                             {QStringLiteral("ddipStatistiques"), "N"}});
        };
        // The user: the computing licence at both levels and the master's first level this year;
        // only the licence's first level the year before.
        droit(f.agent, n, f.habLicenceInfo1);
        // The closed second level of the master is given to no one, so the user holds three rights
        // this year, all on open habilitations.
        droit(f.agent, n, f.habLicenceInfo2);
        droit(f.agent, n, f.habMasterInfo1);
        droit(f.agent, p, habLicenceInfo1Avant);
        // The mathematics licence goes to the other agent alone: the two logins have no right in
        // common, and a list of rights that forgets to filter by login shows one row too many.
        droit(f.autreAgent, n, f.habLicenceMath1);

        // The names are stored in uneven case, "DURAND" with "pierre" and "de la FONTAINE" with
        // "JEAN marc", so code that formats names for display meets capitals, small letters and a
        // particle.
        db.insertRow(QStringLiteral("PalstPersonne"), {{QStringLiteral("persId"), f.persDurand}, {QStringLiteral("persLibelle"), "DURAND"}, {QStringLiteral("persLc"), "pierre"}});
        db.insertRow(QStringLiteral("PalstPersonne"), {{QStringLiteral("persId"), f.persFontaine}, {QStringLiteral("persLibelle"), "de la FONTAINE"}, {QStringLiteral("persLc"), "JEAN marc"}});
        // The computing licence has two people in charge this year.
        for (qlonglong pers : {f.persDurand, f.persFontaine})
            db.insertRow(QStringLiteral("VrelFormationResponsabilite"), {{QStringLiteral("fspnKey"), f.speLicenceInfo},
                                                                        {QStringLiteral("fannKey"), n},
                                                                        {QStringLiteral("persId"), pers},
                                                                        {QStringLiteral("fresType"), "R"}});
        // Only one of the two was in charge the year before, so a query that ignores the year
        // finds three rows instead of two or one.
        db.insertRow(QStringLiteral("VrelFormationResponsabilite"), {{QStringLiteral("fspnKey"), f.speLicenceInfo},
                                                                    {QStringLiteral("fannKey"), p},
                                                                    {QStringLiteral("persId"), f.persDurand},
                                                                    {QStringLiteral("fresType"), "R"}});

        // Says that one specialisation and level may stand in for another in a given year. The
        // keys are 0 in the rows that name levels alone.
        struct Substitution {
            int annee;
            qlonglong speFrom;
            int niveauFrom;
            qlonglong speTo;
            int niveauTo;
        };
        // This year level 1 of the computing licence leads to level 1 of the mathematics licence,
        // and levels 1 and 2 lead to each other with no specialisation named. The year before has
        // only the step from level 1 to level 2, without the way back. The semester keys are 0 in
        // all four rows.
        for (const Substitution& s : {Substitution{n, f.speLicenceInfo, 1, f.speLicenceMath, 1}, Substitution{n, 0, 1, 0, 2},
                                      Substitution{n, 0, 2, 0, 1}, Substitution{p, 0, 1, 0, 2}})
            db.insertRow(QStringLiteral("VrelMaquetteSubstitution"), {{QStringLiteral("fannKey"), s.annee},
                                                                     {QStringLiteral("fspnKeyFrom"), s.speFrom},
                                                                     {QStringLiteral("fhabNiveauFrom"), s.niveauFrom},
                                                                     {QStringLiteral("mrsemKeyFrom"), 0},
                                                                     {QStringLiteral("fspnKeyTo"), s.speTo},
                                                                     {QStringLiteral("fhabNiveauTo"), s.niveauTo},
                                                                     {QStringLiteral("mrsemKeyTo"), 0}});

        // The user's spreadsheet is the ods one; the professional vocation is drawn dark red.
        db.insertRow(QStringLiteral("VrelDroitPreference"), {{QStringLiteral("dlogKey"), f.agent},
                                                            {QStringLiteral("dprfTableur"), 1},
                                                            {QStringLiteral("dprfCodes"), "12"},
                                                            {QStringLiteral("dprfCouleurs"), "0.60000000+0.10000000+0.10000000"}});
        db.commitTransaction();
    } catch (...) {
        // Undoes all the rows written so far, then passes the same exception on, so the test
        // reports the real cause.
        db.rollbackTransaction();
        throw;
    }
    return f;
}

// Needs the structure returned by loadFacultyFixture on the same database, because the
// registrations refer to its specialisation keys. The student's own numbers come from the defaults
// of DossierEtudiant; the track and registration keys are filled in here.
DossierEtudiant loadStudentFile(database::Database& db, const Faculty& f)
{
    DossierEtudiant d;
    // Shortens the inserts below and hands back the new row's key as a variant, which can go
    // straight into another row.
    const auto ins = [&](const char* entite, const QVariantMap& v) { return db.insertRow(QLatin1String(entite), v); };
    db.beginTransaction();
    try {
        // The seed may already hold this country, and the addresses below refer to it. The table
        // name is asked from the database because the query is plain SQL while the inserts go by
        // entity name.
        if (db.rows(QStringLiteral("SELECT 1 FROM %1 WHERE C_PAYS = 'FR'").arg(db.tableFor(QStringLiteral("PalstPays")))).isEmpty())
            ins("PalstPays", {{"cPays", "FR"}, {"llPays", "France"}});
        ins("PalstPersonne", {{"persId", d.persId}, {"persLibelle", "MARTIN"}, {"persLc", "Alice"}});
        // Both address keys are kept: the student row below refers to one as the parents' address
        // and to the other as the student's own.
        const QVariant parents = ins("PalstAdresse", {{"adrAdresse1", "12 rue des Lilas"}, {"adrAdresse2", "Bat. B"}, {"codePostal", "35000"}, {"ville", "RENNES"}, {"cPays", "FR"}});
        const QVariant sienne = ins("PalstAdresse", {{"adrAdresse1", "3 place du Marche"}, {"codePostal", "29200"}, {"ville", "BREST"}, {"cPays", "FR"}});
        ins("BelvouxEtudiant", {{"etudNumero", d.etudNumero}, {"adrCivilite", "MME"}, {"naisDate", QDate(2003, 4, 15)}, {"naisVille", "Rennes"},
                                {"naisCDpt", "035"}, {"naisLDpt", "Ille-et-Vilaine"}, {"naisCPays", "FR"}, {"adrOrdreParent", parents}, {"adrOrdreEtudiant", sienne}});
        // Two numbers of type PAR and one of type ETUD, so code that expects one number per type
        // meets a second one.
        for (const auto& [type, numero] : {std::pair{"PAR", "02 99 00 00 01"}, std::pair{"PAR", "02 99 00 00 02"}, std::pair{"ETUD", "06 11 22 33 44"}})
            ins("PalstPersonneTelephone", {{"persId", d.persId}, {"typeTel", type}, {"noTelephone", numero}});

        d.parcoursInfo = ins("VrelMaquetteParcours", {{"fspnKey", f.speLicenceInfo}, {"mparCode", "INFO"}, {"mparLibelle", "Informatique generale"}}).toLongLong();
        d.parcoursMath = ins("VrelMaquetteParcours", {{"fspnKey", f.speLicenceMath}, {"mparCode", "MATH"}, {"mparLibelle", "Mathematiques"}}).toLongLong();
        // A track's attachment to a semester of a year: the semester registrations hang on it.
        const auto semestre = [&](qlonglong parcours, int ordre, int annee) {
            // Each call makes a new semester block as well as its attachment, so no two
            // attachments share a block. The key returned is that of the attachment, not of the
            // block.
            const QVariant bloc = ins("VrelMaquetteSemestre", {{"msemOrdre", ordre}, {"msemLibelle", QStringLiteral("Semestre %1").arg(ordre)}});
            return ins("VrelMaquetteRepartitionSem", {{"mparKey", parcours}, {"msemKey", bloc}, {"fannKey", annee}});
        };
        // One year of study. A parcours of 0 means that no semester registrations are written, and
        // credits are then unused.
        struct Inscription {
            int annee;
            qlonglong spe;
            int niveau;
            const char *grade, *diplome, *libelle;
            qlonglong parcours;
            double credits[2];
        };
        // The path changes on the way: mathematics at level 1 in 2023 with 30 + 15 = 45 points,
        // computing at level 1 in 2024 with 30 + 30 = 60, then computing at level 2 in the current
        // year, with no track and no points yet.
        const Inscription inscriptions[] = {{2023, f.speLicenceMath, 1, "L", "LMAT", "Licence Mathematiques", d.parcoursMath, {30, 15}},
                                            {2024, f.speLicenceInfo, 1, "L", "LINF", "Licence Informatique", d.parcoursInfo, {30, 30}},
                                            {f.anneeCourante, f.speLicenceInfo, 2, "L", "LINF", "Licence Informatique", 0, {0, 0}}};
        // Where the key of each registration goes, in the same order as the table above; a row
        // added to one must be added to the other, and to the loop's bound.
        qlonglong* cles[] = {&d.idipl2023, &d.idipl2024, &d.idiplCourant};
        for (int i = 0; i < 3; ++i) {
            // The history number is 7 + i, so the three years get 7, 8 and 9; the administrative
            // row written at the end of the pass repeats the same number and key.
            const Inscription& r = inscriptions[i];
            *cles[i] = ins("VrelInscriptionEtudiant", {{"etudNumero", d.etudNumero},  {"histNumero", 7 + i},        {"fannKey", r.annee},
                                                       {"fspnKey", r.spe},            {"idiplAnneeSuivie", r.niveau}, {"adrNom", "MARTIN"},
                                                       {"adrPrenom", "Alice"},        {"adrPatronymie", "MARTIN Alice"}, {"etudNomMarital", "DURAND"},
                                                       {"idiplTypeInscription", "1"}, {"fgraCode", r.grade},       {"fdomCode", "STS"},
                                                       {"fdipAbreviation", r.diplome}, {"persId", d.persId},       {"noIndividu", d.noIndividu}})
                           .toLongLong();
            // Semesters are numbered from 1 while credits is indexed from 0: s = 1 writes semester
            // 2 with credits[1], which is 15 points for 2023.
            if (r.parcours)
                for (int s = 0; s < 2; ++s)
                    ins("VrelInscriptionSemestre", {{"idiplNumero", *cles[i]}, {"mrsemKey", semestre(r.parcours, s + 1, r.annee)}, {"fannKey", r.annee},
                                                    {"imrsemPoints", r.credits[s]}});
            // The same registration as the administration sees it, under the same key. The result
            // code is "1" for 2023 and empty for the two later years.
            ins("BelvouxInscDipl", {{"idiplNumero", *cles[i]}, {"etudNumero", d.etudNumero}, {"histNumero", 7 + i}, {"histAnneeScol", r.annee},
                                    {"idiplTypeInscription", "1"}, {"resCode", r.annee == 2023 ? "1" : ""}, {"dspeCode", r.spe},
                                    {"dspeLibelle", r.libelle}, {"idiplAnneeSuivie", r.niveau}, {"etabLibelle", "Universite d'Orvanel"}});
        }
        // Known only to the administrative registrations: another establishment, and next year.
        ins("BelvouxInscDipl", {{"idiplNumero", 900001}, {"etudNumero", d.etudNumero}, {"histNumero", 6}, {"histAnneeScol", 2022},
                                {"idiplTypeInscription", "1"}, {"dspeCode", 0}, {"dspeLibelle", "Baccalaureat S"}, {"idiplAnneeSuivie", 1},
                                {"etabLibelle", "Lycee Chateaubriand"}});
        // Level 3 in the year after the current one, with history number 10 right after the 9 of
        // the current year. Like the row before it, with number 6, it uses a fixed key and has no
        // counterpart among the registrations written in the loop, so a reader that joins the two
        // tables loses both.
        ins("BelvouxInscDipl", {{"idiplNumero", 900002}, {"etudNumero", d.etudNumero}, {"histNumero", 10}, {"histAnneeScol", f.anneeCourante + 1},
                                {"idiplTypeInscription", "1"}, {"dspeCode", f.speLicenceInfo}, {"dspeLibelle", "Licence Informatique"},
                                {"idiplAnneeSuivie", 3}});
        db.commitTransaction();
    } catch (...) {
        // As for the faculty, nothing of the student stays behind; the faculty itself was
        // committed earlier and is kept.
        db.rollbackTransaction();
        throw;
    }
    return d;
}

} // namespace testing_support
