#include "FacultyFixture.h"

namespace testing_support {

namespace {
qlonglong loginKey(database::Database& db, const QString& login)
{
    const auto rows = db.rows(QStringLiteral("SELECT DLOG_KEY FROM VREL_DROIT_LOGIN WHERE DLOG_LOGIN = ?"), {login});
    if (!rows.isEmpty())
        return rows.first().first().toLongLong();
    return db.insertRow(QStringLiteral("VrelDroitLogin"), {{QStringLiteral("dlogLogin"), login}, {QStringLiteral("dlogValide"), QStringLiteral("O")}})
        .toLongLong();
}
} // namespace

Faculty loadFacultyFixture(database::Database& db, const QString& login)
{
    Faculty f;
    f.login = login;
    db.beginTransaction();
    try {
        // Years: the seed may have made the year of today; only 2025 stays current.
        db.exec(QStringLiteral("UPDATE VREL_FORMATION_ANNEE SET FANN_COURANTE = 'N'"));
        for (int year : {f.anneePrecedente, f.anneeCourante}) {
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
        for (const Vocation& v : {Vocation{"12", "Professionnelle", 2, "O"}, Vocation{"13", "Recherche", 3, "O"},
                                  Vocation{"14", "Indifferenciee", 1, "O"}, Vocation{"99", "Ancienne", 9, "N"}})
            db.insertRow(QStringLiteral("VrelFormationVocation"), {{QStringLiteral("fvocCode"), v.code},
                                                                  {QStringLiteral("fvocLibelle"), v.libelle},
                                                                  {QStringLiteral("fvocCodage"), v.codage},
                                                                  {QStringLiteral("fvocValidite"), v.validite}});

        struct Diplome {
            const char *code, *libelle, *mention, *grade, *vocation, *type;
        };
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
        auto specialite = [&](const char* diplome, const char* libelle) {
            return db.insertRow(QStringLiteral("VrelFormationSpecialisation"),
                                {{QStringLiteral("fdipCode"), diplome}, {QStringLiteral("fspnLibelle"), libelle}, {QStringLiteral("fspnAbreviation"), diplome}})
                .toLongLong();
        };
        f.speLicenceInfo = specialite("LINF", "Informatique generale");
        f.speLicenceMath = specialite("LMAT", "Mathematiques fondamentales");
        f.speMasterInfo = specialite("MINF", "Genie logiciel");

        auto habilitation = [&](qlonglong spe, int annee, int niveau, const char* ouvert = "O") {
            return db.insertRow(QStringLiteral("VrelFormationHabilitation"), {{QStringLiteral("fspnKey"), spe},
                                                                             {QStringLiteral("fannKey"), annee},
                                                                             {QStringLiteral("fhabNiveau"), niveau},
                                                                             {QStringLiteral("fhabOuvert"), ouvert}})
                .toLongLong();
        };
        const int n = f.anneeCourante, p = f.anneePrecedente;
        f.habLicenceInfo1 = habilitation(f.speLicenceInfo, n, 1);
        f.habLicenceInfo2 = habilitation(f.speLicenceInfo, n, 2);
        f.habLicenceMath1 = habilitation(f.speLicenceMath, n, 1);
        f.habMasterInfo1 = habilitation(f.speMasterInfo, n, 1);
        f.habMasterInfo2 = habilitation(f.speMasterInfo, n, 2, "N"); // not opened this year
        const qlonglong habLicenceInfo1Avant = habilitation(f.speLicenceInfo, p, 1);
        habilitation(f.speLicenceMath, p, 1);
        habilitation(f.speMasterInfo, p, 1);

        f.agent = loginKey(db, login);
        f.autreAgent = loginKey(db, QStringLiteral("mmartin"));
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
        droit(f.agent, n, f.habLicenceInfo2);
        droit(f.agent, n, f.habMasterInfo1);
        droit(f.agent, p, habLicenceInfo1Avant);
        droit(f.autreAgent, n, f.habLicenceMath1);

        db.insertRow(QStringLiteral("PalstPersonne"), {{QStringLiteral("persId"), f.persDurand}, {QStringLiteral("persLibelle"), "DURAND"}, {QStringLiteral("persLc"), "pierre"}});
        db.insertRow(QStringLiteral("PalstPersonne"), {{QStringLiteral("persId"), f.persFontaine}, {QStringLiteral("persLibelle"), "de la FONTAINE"}, {QStringLiteral("persLc"), "JEAN marc"}});
        for (qlonglong pers : {f.persDurand, f.persFontaine})
            db.insertRow(QStringLiteral("VrelFormationResponsabilite"), {{QStringLiteral("fspnKey"), f.speLicenceInfo},
                                                                        {QStringLiteral("fannKey"), n},
                                                                        {QStringLiteral("persId"), pers},
                                                                        {QStringLiteral("fresType"), "R"}});
        db.insertRow(QStringLiteral("VrelFormationResponsabilite"), {{QStringLiteral("fspnKey"), f.speLicenceInfo},
                                                                    {QStringLiteral("fannKey"), p},
                                                                    {QStringLiteral("persId"), f.persDurand},
                                                                    {QStringLiteral("fresType"), "R"}});

        struct Substitution {
            int annee;
            qlonglong speFrom;
            int niveauFrom;
            qlonglong speTo;
            int niveauTo;
        };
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
        db.rollbackTransaction();
        throw;
    }
    return f;
}

} // namespace testing_support
