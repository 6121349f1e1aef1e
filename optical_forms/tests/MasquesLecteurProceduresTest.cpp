// The procedures of the registration-wish masks on each database: a mask added, changed and taken
// out of the lists, with their refusals; a zone's value given a meaning and taken off, one meaning
// per value of a zone; the reader's chains of wishes loaded into wishes and track registrations.
#include "FacultyFixture.h"
#include "GrillesFixture.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

class MasquesProceduresTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
    }
    // What a window that has just loaded the mask sends.
    database::CallOutcome appeler(const char* procedure, const QVariantMap& a)
    {
        return runner->call(QLatin1String(procedure), testing_support::avecVersions(*db, QLatin1String(procedure), a));
    }
    QVariantMap nouveau(const QVariant& semestre, const QVariant& libelle)
    {
        return {{"mentkey", 0},         {"fspnkey", faculty.speLicenceInfo}, {"msemordre", semestre}, {"persid", QVariant()},
                {"mentlibelle", libelle}, {"mentdate", QDate(2025, 9, 1)},   {"fannkey", 2025}};
    }
    qlonglong ajouter()
    {
        const auto r = appeler("pLmdInsMentete", nouveau(1, "Semestre 1 - L1 INFO"));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.outputs.value("mentkey").toLongLong();
    }
    QList<QVariantList> lignes(const QString& sql, const QVariantList& binds = {}) { return db->rows(sql, binds); }
    QVariantMap zone(qlonglong m, int ligne, int valeur, qlonglong sens, const char* type, int etat)
    {
        return {{"mentkey", m}, {"mmatligne", ligne}, {"mmatcolonne", valeur}, {"mmatvaleur", sens}, {"mmattype", type}, {"etat", etat}};
    }

    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    std::unique_ptr<database::ProcedureRunner> runner;
};

TEST_P(MasquesProceduresTest, HeaderIsAddedChangedAndTakenOutOfTheLists)
{
    const qlonglong m = ajouter();
    ASSERT_GT(m, 0);
    EXPECT_EQ(lignes("SELECT FANN_KEY, FSPN_KEY, MSEM_ORDRE, MENT_LIBELLE, MENT_VALIDITE FROM VREL_MASQUE_ENTETE WHERE MENT_KEY = ?", {m}),
              (QList<QVariantList>{{2025, faculty.speLicenceInfo, 1, "Semestre 1 - L1 INFO", "O"}}));

    ASSERT_TRUE(appeler("pLmdUpdMentete", {{"mentkey", QString::number(m)}, {"persid", faculty.persDurand}, {"mentlibelle", "Autre"},
                                           {"mentdate", QDate(2025, 10, 2)}})
                    .ok);
    const auto ligne = lignes("SELECT MENT_LIBELLE, PERS_ID, MENT_DATE FROM VREL_MASQUE_ENTETE WHERE MENT_KEY = ?", {m}).value(0);
    EXPECT_EQ(ligne.value(0).toString(), "Autre");
    EXPECT_EQ(ligne.value(1).toLongLong(), faculty.persDurand);
    EXPECT_EQ(ligne.value(2).toDate(), QDate(2025, 10, 2));

    // Deleted: kept for its sheets, out of the lists, and no longer changed.
    ASSERT_TRUE(appeler("pLmdDelMentete", {{"mentkey", m}}).ok);
    EXPECT_EQ(lignes("SELECT MENT_VALIDITE FROM VREL_MASQUE_ENTETE WHERE MENT_KEY = ?", {m}).value(0).value(0).toString(), "N");
    EXPECT_TRUE(appeler("pLmdDelMentete", {{"mentkey", m}}).error.startsWith("ORA-20620"));
    EXPECT_TRUE(appeler("pLmdUpdMentete", {{"mentkey", m}, {"mentlibelle", "X"}}).error.startsWith("ORA-20620"));
}

TEST_P(MasquesProceduresTest, HeaderRefusals)
{
    struct Cas {
        QVariant semestre, libelle;
        const char* code;
    };
    // No label; a semester of no level of the diploma year (the licence runs levels 1 and 2).
    for (const Cas& c : {Cas{1, "  ", "ORA-20621"}, Cas{1, QVariant(), "ORA-20621"}, Cas{7, "S7", "ORA-20623"}, Cas{0, "S0", "ORA-20623"},
                         Cas{QVariant(), "S", "ORA-20622"},
                         Cas{1, QString(201, QLatin1Char('x')), "ORA-20629"}}) {
        const auto r = appeler("pLmdInsMentete", nouveau(c.semestre, c.libelle));
        EXPECT_TRUE(r.error.startsWith(c.code)) << r.error.toStdString();
    }
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_MASQUE_ENTETE")[0][0].toInt(), 0);
    EXPECT_TRUE(appeler("pLmdUpdMentete", {{"mentkey", 999}, {"mentlibelle", "X"}}).error.startsWith("ORA-20620"));
}

TEST_P(MasquesProceduresTest, ZoneValueTakesOneMeaningAndIsTakenOff)
{
    const qlonglong m = ajouter();
    ASSERT_TRUE(appeler("pLmdUpdMmatrice", zone(m, 3, 2, 501, "PA", 1)).ok);
    ASSERT_TRUE(appeler("pLmdUpdMmatrice", zone(m, 3, 1, 777, "EC", 1)).ok);
    EXPECT_EQ(lignes("SELECT MMAT_LIGNE, MMAT_COLONNE, MMAT_VALEUR, MMAT_TYPE FROM VREL_MASQUE_MATRICE WHERE MENT_KEY = ? ORDER BY MMAT_COLONNE", {m}),
              (QList<QVariantList>{{3, 1, 777, "EC"}, {3, 2, 501, "PA"}}));

    // The value 2 of zone 3 already means the track: not a second meaning.
    EXPECT_TRUE(appeler("pLmdUpdMmatrice", zone(m, 3, 2, 777, "EC", 1)).error.startsWith("ORA-20628"));
    struct Cas {
        int ligne, valeur;
        qlonglong sens;
        const char* type;
        const char* code;
    };
    for (const Cas& c : {Cas{61, 1, 501, "PA", "ORA-20624"}, Cas{0, 1, 501, "PA", "ORA-20624"}, Cas{4, 0, 501, "PA", "ORA-20625"},
                         Cas{4, 1, 0, "PA", "ORA-20626"}, Cas{4, 1, 501, "XX", "ORA-20626"}}) {
        const auto r = appeler("pLmdUpdMmatrice", zone(m, c.ligne, c.valeur, c.sens, c.type, 1));
        EXPECT_TRUE(r.error.startsWith(c.code)) << c.ligne << " " << r.error.toStdString();
    }
    EXPECT_TRUE(appeler("pLmdUpdMmatrice", zone(999, 3, 3, 501, "PA", 1)).error.startsWith("ORA-20620"));

    ASSERT_TRUE(appeler("pLmdUpdMmatrice", zone(m, 3, 2, 501, "PA", 0)).ok);
    EXPECT_TRUE(appeler("pLmdUpdMmatrice", zone(m, 3, 2, 501, "PA", 0)).error.startsWith("ORA-20627")) << "nothing left to take off";
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_MASQUE_MATRICE WHERE MENT_KEY = ?", {m})[0][0].toInt(), 1);
}

// The chains of sheets as the loader sends them, each loaded into the registrations: the students'
// numbers as the sheets print them, a sheet that names two tracks registering in neither, and no
// track added beside another of the semester.
TEST_P(MasquesProceduresTest, WishChainsRegisterTheTracksTheirZonesName)
{
    const auto grilles = testing_support::chargerMaquetteGrilles(*db, faculty.speLicenceInfo);
    const qlonglong m = ajouter();
    ASSERT_TRUE(appeler("pLmdUpdMmatrice", zone(m, 1, 1, grilles.mrsemA1, "PA", 1)).ok);
    ASSERT_TRUE(appeler("pLmdUpdMmatrice", zone(m, 1, 2, grilles.mrsemB1, "PA", 1)).ok);
    ASSERT_TRUE(appeler("pLmdUpdMmatrice", zone(m, 2, 1, grilles.mrsemB1, "PA", 1)).ok);
    const auto inscrire = [&](qlonglong numero, const char* nom) {
        return db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"histNumero", numero + 500}, {"fannKey", 2025},
                                                         {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}, {"adrNom", nom},
                                                         {"adrPrenom", "P"}, {"idiplTypeInscription", "0"}})
            .toLongLong();
    };
    const qlonglong huit = inscrire(21000001, "HUIT"), court = inscrire(42, "COURT"), double_ = inscrire(43, "DOUBLE");
    const QString feuille = QStringLiteral("000043-%1-1").arg(faculty.speLicenceInfo, 3, 10, QLatin1Char('0'));
    const QString feuille42 = QStringLiteral("000042-%1-1").arg(faculty.speLicenceInfo, 3, 10, QLatin1Char('0'));
    struct Cas {
        const char* nom;
        const char* chaine;
        QList<QVariantList> inscriptions; // student, track placement
        QStringList messages;             // "number|zone|text"
        QList<QVariantList> avant = {};   // student, track placement registered before the load
    };
    const Cas cas[] = {
        // A superscript two or an Arabic-Indic one is no value of a zone: a mark of nothing.
        {"chiffres d'autres ecritures", "42$1$\xc2\xb2$43$1$\xd9\xa1$$", {},
         {QString::fromUtf8("42|1|Zone 1 : la marque \xc2\xb2 n'est affectee a rien"),
          QString::fromUtf8("43|1|Zone 1 : la marque \xd9\xa1 n'est affectee a rien")}},
        {"huit chiffres", "21000001$1$1$$", {{huit, grilles.mrsemA1}}, {}},
        {"numero court ou a zeros", "42$1$2$$", {{court, grilles.mrsemB1}}, {}},
        {"deux parcours d'une zone", "000043$1$1$000043$1$2$000042$1$1$$", {{court, grilles.mrsemA1}},
         {QStringLiteral("43|1|Feuille %1, zone 1 : deux parcours du semestre sont marqués, l'étudiant n'est inscrit à aucun").arg(feuille)}},
        {"deux parcours de deux zones", "000043$1$1$000043$2$1$$", {},
         {QStringLiteral("43|1|Feuille %1, zones 1 et 2 : deux parcours du semestre sont marqués, l'étudiant n'est inscrit à aucun").arg(feuille)}},
        {"un parcours marque deux fois", "000043$1$2$000043$2$1$$", {{double_, grilles.mrsemB1}}, {}},
        // A later sheet: no track beside the one he follows; the same one again changes nothing.
        {"un parcours a cote d'un autre", "42$1$2$$", {{court, grilles.mrsemA1}},
         {QStringLiteral("42|1|Feuille %1, zone 1 : l'étudiant suit déjà un autre parcours du semestre 1, il n'est pas inscrit à celui-ci").arg(feuille42)},
         {{court, grilles.mrsemA1}}},
        {"le parcours qu'il suit", "42$1$1$$", {{court, grilles.mrsemA1}}, {}, {{court, grilles.mrsemA1}}},
    };
    for (const Cas& c : cas) {
        for (const char* t : {"VREL_INSCRIPTION_EC", "VREL_INSCRIPTION_UE", "VREL_INSCRIPTION_SEMESTRE", "VREL_MASQUE_INFORMATION"})
            db->exec(QStringLiteral("DELETE FROM %1").arg(t));
        for (const QVariantList& a : c.avant)
            db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", a[0]}, {"mrsemKey", a[1]}, {"fannKey", 2025}, {"imrsemDispense", 0}});
        const auto r = appeler("pLmdInsMrecuperation", {{"mentkey", m}, {"mrcpchaine", c.chaine}});
        ASSERT_TRUE(r.ok) << c.nom << " " << r.error.toStdString();
        QList<QVariantList> inscriptions;
        for (const auto& l : lignes("SELECT IDIPL_NUMERO, MRSEM_KEY FROM VREL_INSCRIPTION_SEMESTRE ORDER BY IDIPL_NUMERO, MRSEM_KEY"))
            inscriptions << QVariantList{l[0].toLongLong(), l[1].toLongLong()};
        EXPECT_EQ(inscriptions, c.inscriptions) << c.nom;
        QStringList messages;
        for (const auto& l : lignes("SELECT ETUD_NUMERO, MERR_LIGNE, MERR_MESSAGE FROM VREL_MASQUE_INFORMATION ORDER BY MERR_KEY"))
            messages << QStringLiteral("%1|%2|%3").arg(l[0].toString(), l[1].toString(), l[2].toString());
        EXPECT_EQ(messages, c.messages) << c.nom;
    }
    // The wishes of his last sheet are kept, as read, though they register him nowhere.
    EXPECT_EQ(lignes("SELECT MVOE_ZONE, MVOE_MARQUE FROM VREL_MASQUE_VOEUX WHERE IDIPL_NUMERO = ? ORDER BY MVOE_ZONE", {double_}),
              (QList<QVariantList>{{1, "2"}, {2, "1"}}));
    // More than ten digits is no number the sheets print.
    EXPECT_TRUE(appeler("pLmdInsMrecuperation", {{"mentkey", m}, {"mrcpchaine", "21000000001$1$1$$"}}).error.startsWith("ORA-20640"));
}

INSTANTIATE_TEST_SUITE_P(Backends, MasquesProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
