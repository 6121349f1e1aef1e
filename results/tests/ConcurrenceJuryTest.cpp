// Two programs on one database working on the same jury minutes: a save made on a student's row
// that changed since it was loaded is refused with his name and writes nothing; a save made after
// the minutes' lock was taken over is refused with the new holder's name; two openings of the same
// minutes, or two registrations of the same student, at the same moment end on a sentence, not on
// a unique-key refusal.
#include "MaquetteBilan.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <QDateTime>
#include <functional>
#include <map>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Two programs' connections to one database of that kind, the results' curriculum in it and two
// students registered to its first semester.
class DeuxPostes : public MaquetteBilan {
protected:
    void ouvrir(const QString& backend)
    {
        if (backend == QLatin1String("sqlite")) {
            ASSERT_TRUE(dossier.isValid());
            database::ConnectionSettings s;
            s.path = dossier.filePath(QStringLiteral("orvanel.db"));
            premiere = std::make_unique<database::Database>(s, orvanel::standardModel());
        } else {
            premiere = testing_support::freshDatabase(backend, orvanel::standardModel());
        }
        faculty = testing_support::loadFacultyFixture(*premiere);
        charger(*premiere, faculty);
        dupont = inscrireAuSemestre1(*premiere, faculty, 31001, "DUPONT");
        durand = inscrireAuSemestre1(*premiere, faculty, 31002, "DURAND");
        seconde = std::make_unique<database::Database>(premiere->settings(), orvanel::standardModel());
        poste1 = std::make_unique<database::ProcedureRunner>(*premiere, orvanel::standardProcedures());
        poste2 = std::make_unique<database::ProcedureRunner>(*seconde, orvanel::standardProcedures());
    }

    // The version of the row as a grid loads it, through its own connection.
    static int version(database::Database& db, qlonglong idipl, qlonglong mrsem)
    {
        return db.rows("SELECT v.LA_VERSION FROM V_VREL_BILAN_MATRICE_SEM v JOIN VREL_INSCRIPTION_SEMESTRE s ON s.IMRSEM_KEY = v.LA_CLEF "
                       "WHERE s.IDIPL_NUMERO = ? AND s.MRSEM_KEY = ?",
                       {idipl, mrsem})
            .value(0)
            .value(0)
            .toInt();
    }
    QVariant note(qlonglong idipl) { return premiere->rows("SELECT IMRSEM_SESSION1 FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {idipl}).value(0).value(0); }

    // A row's save as the deliberation grid sends it: the semester mark, and the row as loaded
    // when a version is given.
    QVariantMap ligne(qlonglong idipl, const QString& valeur, std::optional<int> charge) const
    {
        QVariantMap a{{"bilsession", 1},
                      {"isemchaine", QStringLiteral("%1$%2$30$0$0$%3$$$0$$").arg(idipl).arg(mrs1).arg(valeur)},
                      {"iuechaine", "$"},
                      {"iecchaine", "$"},
                      {"icochaine", "$"},
                      {"fannkey", faculty.anneeCourante}};
        if (charge)
            a.insert("versionchaine", QStringLiteral("%1$%2$%3$$").arg(idipl).arg(mrs1).arg(*charge));
        return a;
    }
    // The minutes' lock as a program's saves name it.
    QVariantMap verrou(const QString& session) const
    {
        return {{"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", mrs1}, {"fannkey", faculty.anneeCourante}, {"bloksession", session}};
    }
    QVariantMap prendre(const QString& client, const QString& session, bool reprise = false) const
    {
        QVariantMap a = verrou(session);
        a.insert("dlogkey", faculty.agent);
        a.insert("blokclient", client);
        if (reprise) {
            a.insert("blokreprise", 1);
            a.insert("dmouapp", "ORVANEL");
        }
        return a;
    }
    static QVariantMap avec(QVariantMap a, const QVariantMap& plus)
    {
        for (auto i = plus.cbegin(); i != plus.cend(); ++i)
            a.insert(i.key(), i.value());
        return a;
    }

    QTemporaryDir dossier;
    std::unique_ptr<database::Database> premiere, seconde;
    std::unique_ptr<database::ProcedureRunner> poste1, poste2;
    testing_support::Faculty faculty;
    qlonglong dupont = 0, durand = 0;
};

class ConcurrenceJuryTest : public ::testing::TestWithParam<QString>, public DeuxPostes {
protected:
    void SetUp() override { ouvrir(GetParam()); }
};

TEST_P(ConcurrenceJuryTest, TheSecondSaveOfARowChangedSinceItWasLoadedIsRefusedNamingTheStudent)
{
    // Both load the minutes.
    const int vu1 = version(*premiere, dupont, mrs1), vu2 = version(*seconde, dupont, mrs1);
    ASSERT_EQ(vu1, vu2);
    const int durandVu2 = version(*seconde, durand, mrs1);

    const auto premier = poste1->call("pLmdInsBpv", ligne(dupont, "14", vu1));
    ASSERT_TRUE(premier.ok) << premier.error.toStdString();

    // The second saves DURAND's row and DUPONT's in one action: DUPONT's changed since it was
    // loaded, and nothing of the action is written.
    seconde->beginTransaction();
    const auto autreLigne = poste2->call("pLmdInsBpv", ligne(durand, "11", durandVu2));
    EXPECT_TRUE(autreLigne.ok) << autreLigne.error.toStdString();
    const auto refus = poste2->call("pLmdInsBpv", ligne(dupont, "8", vu2));
    seconde->rollbackTransaction();
    EXPECT_FALSE(refus.ok);
    EXPECT_EQ(refus.error, QStringLiteral("ORA-20942: Les résultats de DUPONT Jean (31001) ont été modifiés par un autre utilisateur depuis leur "
                                          "chargement : rechargez le P.V."));
    EXPECT_EQ(note(dupont).toDouble(), 14.0) << "the first value stays";
    EXPECT_TRUE(foundation::isEmptyValue(note(durand))) << "nothing of the refused action";

    // Loaded again, the second saves; then saves again from the version its save left.
    const int recharge = version(*seconde, dupont, mrs1);
    EXPECT_EQ(recharge, vu1 + 1);
    EXPECT_TRUE(poste2->call("pLmdInsBpv", ligne(dupont, "8", recharge)).ok);
    const auto encore = poste2->call("pLmdInsBpv", ligne(dupont, "9", recharge + 1));
    EXPECT_TRUE(encore.ok) << encore.error.toStdString();
    EXPECT_EQ(note(dupont).toDouble(), 9.0);

    // A save that sends no version, or not the row's, would write over another's: refused.
    EXPECT_TRUE(poste1->call("pLmdInsBpv", ligne(dupont, "10", std::nullopt)).error.startsWith("ORA-20944")) << "no version";
    auto ailleurs = ligne(dupont, "10", std::nullopt);
    ailleurs.insert("versionchaine", QStringLiteral("%1$%2$%3$$").arg(durand).arg(mrs1).arg(version(*premiere, durand, mrs1)));
    EXPECT_EQ(poste1->call("pLmdInsBpv", ailleurs).error,
              "ORA-20944: Enregistrement sans la version chargee de la ligne de DUPONT Jean (31001) : rechargez le P.V.");
    EXPECT_EQ(note(dupont).toDouble(), 9.0);
}

// The diploma jury's row sent without the versions of its semester results would write over
// another's save: refused, naming the student, and nothing is written.
TEST_P(ConcurrenceJuryTest, ADiplomaJuryRowSentWithoutItsVersionsIsRefused)
{
    const qlonglong ftit = premiere->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitLibelle", "Titre"}})
                               .toLongLong();
    const auto r = poste1->call("pLmdInsBtitreTitre", {{"fspnkey", faculty.speLicenceInfo}, {"idiplanneesuivie", 1}, {"ftitkey", ftit},
                                                       {"idiplnumero", dupont}, {"iftitetat", 1}, {"fannkey", faculty.anneeCourante},
                                                       {"versionchaine", "$"}});
    EXPECT_EQ(r.error, "ORA-20944: Enregistrement sans la version chargee de la ligne de DUPONT Jean (31001) : rechargez le P.V.");
    EXPECT_EQ(premiere->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_TITRE").value(0).value(0).toInt(), 0);
}

// The element detail and the validation move the row too, and are refused the same way.
TEST_P(ConcurrenceJuryTest, TheDetailsAndTheValidationSaveOnlyRowsAsTheyWereLoaded)
{
    const qlonglong mrec = premiere->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC").value(0).value(0).toLongLong();
    premiere->insertRow("VrelInscriptionEc", {{"idiplNumero", dupont}, {"mrecKey", mrec}, {"fannKey", faculty.anneeCourante}, {"mrueKey", mrueUe1},
                                              {"imrecSemestre", 1}, {"imrecDispense", 0}, {"imrecSession1", 10}});
    const int vu = version(*seconde, dupont, mrs1);
    const auto detail = [&](const QString& valeur, int charge) {
        return poste2->call("pLmdInsBiec", {{"mreckey", mrec}, {"imrecsemestre", 1}, {"mrecsession", 1},
                                            {"imrecchaine", QStringLiteral("%1$0$%2$$").arg(dupont).arg(valeur)}, {"ierelchaine", "$"},
                                            {"imfochaine", "$"}, {"fannkey", faculty.anneeCourante},
                                            {"versionchaine", QStringLiteral("%1$%2$%3$$").arg(dupont).arg(mrs1).arg(charge)}});
    };
    ASSERT_TRUE(detail("13", vu).ok);
    // Without a version the detail is refused; another user's, from what he loaded, moves the row
    // of that parity.
    const QVariantMap autre{{"mreckey", mrec}, {"imrecsemestre", 1}, {"mrecsession", 1}, {"imrecchaine", QStringLiteral("%1$0$15$$").arg(dupont)},
                            {"ierelchaine", "$"}, {"imfochaine", "$"}, {"fannkey", faculty.anneeCourante}};
    EXPECT_TRUE(poste1->call("pLmdInsBiec", autre).error.startsWith("ORA-20944"));
    QVariantMap charge = autre;
    charge.insert("versionchaine", QStringLiteral("%1$%2$%3$$").arg(dupont).arg(mrs1).arg(vu + 1));
    EXPECT_TRUE(poste1->call("pLmdInsBiec", charge).ok);
    EXPECT_EQ(version(*premiere, dupont, mrs1), vu + 2);
    const auto refus = detail("7", vu + 1);
    EXPECT_TRUE(refus.error.startsWith("ORA-20942: Les résultats de DUPONT Jean (31001)")) << refus.error.toStdString();
    EXPECT_EQ(premiere->rows("SELECT IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {dupont}).value(0).value(0).toDouble(), 15.0);

    const auto valider = [&](int charge) {
        return poste2->call("pLmdInsBsession", {{"bilsession", 1}, {"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", mrs1},
                                                {"isemchaine", QStringLiteral("%1$$").arg(dupont)}, {"iuechaine", "$"}, {"iecchaine", "$"},
                                                {"icochaine", "$"}, {"fannkey", faculty.anneeCourante},
                                                {"versionchaine", QStringLiteral("%1$%2$%3$$").arg(dupont).arg(mrs1).arg(charge)}});
    };
    EXPECT_TRUE(valider(vu + 1).error.startsWith("ORA-20942"));
    EXPECT_EQ(premiere->rows("SELECT COALESCE(IMRSEM_ETAT, 0) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {dupont}).value(0).value(0).toInt(), 0);
    EXPECT_TRUE(valider(vu + 2).ok);
    EXPECT_EQ(premiere->rows("SELECT IMRSEM_ETAT FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {dupont}).value(0).value(0).toInt(), 1);
}

// The diploma jury's row spans the student's semester results, his diploma result and his
// title: a save of it made on what was loaded before another user's save is refused with his
// name, and the first save stays.
TEST_P(ConcurrenceJuryTest, TheDiplomaJurysSecondSaveOfARowIsRefusedNamingTheStudent)
{
    premiere->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_OBTENTION = 'P', IMRSEM_POINTS = 30, IMRSEM_SESSION1 = 12 WHERE IDIPL_NUMERO = ?",
                   {dupont});
    const qlonglong ftit = premiere->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitLibelle", "Titre"}})
                               .toLongLong();
    // Each grid loads the row: the key and version of its semester result.
    const auto charge = [&](database::Database& db) {
        const auto r = db.rows("SELECT LA_CLEF, LA_VERSION FROM V_VREL_BILAN_MATRICE_TITRE WHERE IDIPL_NUMERO = ?", {dupont});
        return QStringLiteral("%1$%2$$").arg(r.value(0).value(0).toLongLong()).arg(r.value(0).value(1).toLongLong());
    };
    const QString cle = QString::number(premiere->rows("SELECT IMRSEM_KEY FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {dupont})
                                            .value(0).value(0).toLongLong());
    const QString vu1 = charge(*premiere), vu2 = charge(*seconde);
    ASSERT_EQ(vu1, vu2);
    const auto titre = [&](database::ProcedureRunner& poste, int etat, const QString& vu) {
        return poste.call("pLmdInsBtitreTitre", {{"fspnkey", faculty.speLicenceInfo}, {"idiplanneesuivie", 1}, {"ftitkey", ftit}, {"idiplnumero", dupont},
                                                 {"iftitetat", etat}, {"fannkey", faculty.anneeCourante}, {"versionchaine", vu}});
    };
    const auto resultat = [&](database::ProcedureRunner& poste, const QString& vu) {
        return poste.call("pLmdInsBtitre", {{"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", mrs1}, {"idiplnumero", dupont}, {"ietudchaine", "3$14$$"},
                                            {"msemchaine", cle + "$1$$"}, {"mrsemsession", 1}, {"fannkey", faculty.anneeCourante},
                                            {"versionchaine", vu}});
    };
    const auto titres = [&] { return premiere->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_TITRE WHERE IDIPL_NUMERO = ?", {dupont}).value(0).value(0).toInt(); };

    // A save that writes nothing (no title, none asked) leaves the row as it was loaded.
    const auto rien = titre(*poste1, 0, vu1);
    ASSERT_TRUE(rien.ok) << rien.error.toStdString();
    EXPECT_EQ(rien.outputs.value("versionchaine").toString(), vu1);
    EXPECT_EQ(charge(*premiere), vu1);

    // The first awards the title.
    const auto premier = titre(*poste1, 1, vu1);
    ASSERT_TRUE(premier.ok) << premier.error.toStdString();
    const QString apres = premier.outputs.value("versionchaine").toString();
    EXPECT_NE(apres, vu1);
    EXPECT_EQ(apres, charge(*premiere)) << "the versions given back are those the row now has";

    // The second, from what it loaded before, takes the title back, or writes the diploma
    // result: each refused, naming the student; the title stays and no result is written.
    const QString refus = QStringLiteral("ORA-20942: Les résultats de DUPONT Jean (31001) ont été modifiés par un autre utilisateur depuis leur "
                                         "chargement : rechargez le P.V.");
    EXPECT_EQ(titre(*poste2, 0, vu2).error, refus);
    EXPECT_EQ(resultat(*poste2, vu2).error, refus);
    EXPECT_EQ(titres(), 1);
    EXPECT_TRUE(premiere->rows("SELECT 1 FROM VREL_BILAN_TITRE WHERE IDIPL_NUMERO = ?", {dupont}).isEmpty());
    EXPECT_EQ(premiere->rows("SELECT COALESCE(IMRSEM_ETAT, 0) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {dupont}).value(0).value(0).toInt(), 0);

    // Loaded again, the second saves, then saves again from the versions its call gave back.
    const auto valide = resultat(*poste2, charge(*seconde));
    ASSERT_TRUE(valide.ok) << valide.error.toStdString();
    EXPECT_EQ(valide.outputs.value("versionchaine").toString(), charge(*seconde));
    EXPECT_TRUE(titre(*poste2, 0, valide.outputs.value("versionchaine").toString()).ok);
    EXPECT_EQ(titres(), 0);
    EXPECT_EQ(premiere->rows("SELECT BTIT_MENTION1 FROM VREL_BILAN_TITRE WHERE IDIPL_NUMERO = ?", {dupont}), (QList<QVariantList>{{"RB"}}));
    // The first, still on its own save's versions, is refused in turn.
    EXPECT_EQ(titre(*poste1, 1, apres).error, refus);
    EXPECT_EQ(titres(), 0);
}

// The program that lost its lock writes nothing more, whichever jury save it tries; the holder
// saves.
TEST_P(ConcurrenceJuryTest, ASaveAfterTheLockWasTakenOverIsRefusedNamingItsHolder)
{
    ASSERT_TRUE(poste1->call("pLmdInsBlock", prendre("durand", "poste1")).ok);
    // The same user takes his minutes over in another program.
    const auto reprise = poste2->call("pLmdInsBlock", prendre("martin", "poste2", true));
    ASSERT_TRUE(reprise.ok) << reprise.error.toStdString();

    const QString perdu = "poste1";
    const struct {
        const char* procedure;
        QVariantMap arguments;
    } cas[] = {
        {"pLmdInsBpv", ligne(dupont, "12,5", std::nullopt)},
        {"pLmdInsBsolo", ligne(dupont, "12,5", std::nullopt)},
        {"pLmdInsBsession", {{"bilsession", 1}, {"isemchaine", QStringLiteral("%1$$").arg(dupont)}}},
        {"pLmdInsBiec", {{"mreckey", 1}, {"imrecsemestre", 1}, {"mrecsession", 1}, {"imrecchaine", "$"}}},
        {"pLmdInsBiecDetail", {{"mreckey", 1}, {"imrecsemestre", 1}, {"mrecsession", 1}, {"imrecchaine", "$"}}},
        {"pLmdUpdIexamenSaisie", {{"eentkey", 1}, {"eentchaine", "$"}, {"versionchaine", "$"}}},
        {"pLmdInsBtitreCompensation", {{"idiplnumero", dupont}, {"msemchaine", "$"}, {"mrsemsession", 1}}},
        {"pLmdInsBtitre", {{"idiplnumero", dupont}, {"ietudchaine", "3$12$$"}, {"msemchaine", "$"}, {"mrsemsession", 1}}},
        {"pLmdInsBtitreTitre", {{"idiplnumero", dupont}, {"idiplanneesuivie", 1}, {"ftitkey", 1}, {"iftitetat", 1}}},
        {"pLmdInsBtitreAttente", {{"idiplnumero", dupont}, {"etudnumero", 31001}, {"idiplanneesuivie", 1}, {"mparkey", general}}},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.procedure);
        const auto r = poste1->call(k.procedure, avec(testing_support::avecVersions(*premiere, k.procedure, k.arguments), verrou(perdu)));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith("ORA-20904: Le P.V. a été repris par martin depuis le ")) << r.error.toStdString();
        EXPECT_TRUE(r.error.endsWith(" : rien n'est enregistré. Fermez-le puis rouvrez-le quand il sera libre.")) << r.error.toStdString();
    }
    EXPECT_TRUE(foundation::isEmptyValue(note(dupont))) << "the 12.5 of the program that lost the lock";

    const auto tenu = poste2->call("pLmdInsBpv", avec(testing_support::avecVersions(*premiere, "pLmdInsBpv", ligne(dupont, "12,5", std::nullopt)),
                                                      verrou("poste2")));
    EXPECT_TRUE(tenu.ok) << tenu.error.toStdString();
    EXPECT_EQ(note(dupont).toDouble(), 12.5);

    // Released, the minutes hold no lock for anybody's save.
    ASSERT_TRUE(poste2->call("pLmdDelBlock", verrou("poste2")).ok);
    EXPECT_EQ(poste2->call("pLmdInsBpv", avec(testing_support::avecVersions(*premiere, "pLmdInsBpv", ligne(dupont, "13", std::nullopt)),
                                              verrou("poste2")))
                  .error,
              QStringLiteral("ORA-20904: Le P.V. n'est plus ouvert par ce poste : rien n'est enregistré. Fermez-le puis rouvrez-le."));
    EXPECT_EQ(note(dupont).toDouble(), 12.5);
}

// A database made before the rows had versions is completed by the upgrade; its rows count as
// loaded at version 0.
TEST_P(ConcurrenceJuryTest, AnOlderDatabaseGetsTheRowVersionsWhenUpgraded)
{
    poste1.reset();
    poste2.reset();
    seconde.reset();
    const database::ConnectionSettings reglages = premiere->settings();
    const QString table = premiere->tableFor("VrelInscriptionSemestre");
    if (GetParam() == QLatin1String("sqlite")) {
        // On the file alone, without the program's views of the connection.
        premiere.reset();
        {
            QSqlDatabase fichier = QSqlDatabase::addDatabase("QSQLITE", "ancienne");
            fichier.setDatabaseName(reglages.path);
            ASSERT_TRUE(fichier.open());
            EXPECT_TRUE(QSqlQuery(fichier).exec("ALTER TABLE VREL_INSCRIPTION_SEMESTRE DROP COLUMN IMRSEM_VERSION"));
            fichier.close();
        }
        QSqlDatabase::removeDatabase("ancienne");
    } else {
        premiere->exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN IMRSEM_VERSION CASCADE").arg(table));
        premiere.reset();
    }
    {
        database::Database ancienne(reglages, orvanel::standardModel(), {}, database::SchemaMode::Upgrade);
        ancienne.upgradeSchema(orvanel::standardUpgrade());
        EXPECT_TRUE(ancienne.schemaChanges().contains("colonne VREL_INSCRIPTION_SEMESTRE.IMRSEM_VERSION ajoutée"))
            << ancienne.schemaChanges().join('\n').toStdString();
    }
    database::Database base(reglages, orvanel::standardModel(), {}, database::SchemaMode::Expect);
    database::ProcedureRunner poste(base, orvanel::standardProcedures());
    EXPECT_EQ(version(base, dupont, mrs1), 0);
    const auto r = poste.call("pLmdInsBpv", ligne(dupont, "14", 0));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(version(base, dupont, mrs1), 1);
    EXPECT_TRUE(poste.call("pLmdInsBpv", ligne(dupont, "15", 0)).error.startsWith("ORA-20942"));
}

// Every listed save of a row a student's semester registrations stand for (the jury's rows and
// details, the diploma jury's, the exemptions of the registration sheet and of prior experience):
// two programs load the row, both save it; the second is refused naming the student, and what
// the first stored stays.
TEST_P(ConcurrenceJuryTest, EachListedSaveOfAStudentsRowRefusesTheSecondOfTwoThatLoadedIt)
{
    const qlonglong an = faculty.anneeCourante;
    const qlonglong mrec = premiere->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC").value(0).value(0).toLongLong();
    premiere->insertRow("VrelInscriptionUe", {{"idiplNumero", dupont}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1}, {"imrueDispense", 0}});
    premiere->insertRow("VrelInscriptionEc", {{"idiplNumero", dupont}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrueUe1},
                                              {"imrecSemestre", 1}, {"imrecDispense", 0}});
    premiere->insertRow("VrelInscriptionElt", {{"idiplNumero", dupont}, {"mecKey", ec1}, {"eeltCode", "EX1"}, {"fannKey", an}, {"ierelSemestre", 1},
                                               {"ierelDispense", 0}});
    const qlonglong mux = premiere->insertRow("VrelMaquetteUeX", {{"fannKey", an}}).toLongLong();
    const qlonglong mrux = premiere->insertRow("VrelInscriptionUeX", {{"idiplNumero", dupont}, {"muxKey", mux}, {"fannKey", an}, {"imrueSemestre", 1},
                                                                      {"imrueDispense", 0}})
                               .toLongLong();
    premiere->insertRow("VrelMaquetteHoraireCode", {{"mhcoCode", "TD"}});
    premiere->insertRow("VrelMaquetteHoraireMode", {{"mhmoCode", "P"}});
    const qlonglong map = premiere->insertRow("VrelMaquetteAp", {{"fannKey", an}, {"mhcoCode", "TD"}, {"mhmoCode", "P"}}).toLongLong();
    const qlonglong mrap = premiere->insertRow("VrelMaquetteRepartitionAp", {{"mecKey", ec1}, {"mapKey", map}, {"fannKey", an}}).toLongLong();
    premiere->insertRow("VrelInscriptionAp", {{"idiplNumero", dupont}, {"mrapKey", mrap}, {"fannKey", an}, {"imrapSemestre", 1}, {"imrapDispense", 0}});
    premiere->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_OBTENTION = 'P', IMRSEM_POINTS = 30, IMRSEM_SESSION1 = 12 WHERE IDIPL_NUMERO = ?", {dupont});
    premiere->insertRow("VrelConstanteDispense", {{"cdisKey", 4}, {"cdisLibelle", "Equivalence"}});
    const qlonglong ftit = premiere->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitLibelle", "Titre"}})
                               .toLongLong();
    // The second semester of the year, failed: the annual compensation makes it "RC".
    const qlonglong imrsem2 = premiere->insertRow("VrelInscriptionSemestre", {{"idiplNumero", dupont}, {"mrsemKey", mrs2}, {"fannKey", an},
                                                                              {"imrsemDispense", 0}, {"imrsemSession1", 9}, {"imrsemObtention", "Aj"},
                                                                              {"imrsemPoints", 0}})
                                  .toLongLong();
    const QString imrsem = QString::number(premiere->rows("SELECT IMRSEM_KEY FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?",
                                                          {dupont, mrs1})
                                               .value(0).value(0).toLongLong());
    const auto valeur = [&](const char* sql) { return foundation::displayText(premiere->rows(sql, {dupont}).value(0).value(0)); };

    // Each save: its arguments for a value (1 for the first program, 2 for the second) and what
    // it stores, read back.
    struct Sauvegarde {
        std::function<QVariantMap(int)> arguments;
        const char* lecture;
    };
    const auto semestre = [&](int v) { return ligne(dupont, v == 1 ? "14" : "8", std::nullopt); };
    const auto element = [&](int v) {
        return QVariantMap{{"mreckey", mrec}, {"imrecsemestre", 1}, {"mrecsession", 1}, {"imrecchaine", QStringLiteral("%1$0$%2$$").arg(dupont).arg(v == 1 ? 13 : 7)},
                           {"ierelchaine", "$"}, {"imfochaine", "$"}, {"fannkey", an}};
    };
    const auto dispense = [&](QVariantMap a, const char* note, int v) {
        a.insert({{"idiplnumero", dupont}, {"msemordre", 1}, {"fannkey", an}});
        a.insert(QLatin1String(note), v == 1 ? 15 : 9);
        return a;
    };
    const std::map<QString, Sauvegarde> sauvegardes = {
        {"pLmdInsBpv", {semestre, "SELECT IMRSEM_SESSION1 FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?"}},
        {"pLmdInsBsolo", {semestre, "SELECT IMRSEM_SESSION1 FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?"}},
        {"pLmdInsBsession",
         {[&](int v) {
              return QVariantMap{{"bilsession", v}, {"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", mrs1}, {"isemchaine", QStringLiteral("%1$$").arg(dupont)},
                                 {"iuechaine", "$"}, {"iecchaine", "$"}, {"icochaine", "$"}, {"fannkey", an}};
          },
          "SELECT IMRSEM_ETAT FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?"}},
        {"pLmdInsBiec", {element, "SELECT IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?"}},
        {"pLmdInsBiecDetail", {element, "SELECT IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?"}},
        {"pLmdInsBtitreCompensation",
         {[&](int v) {
              return QVariantMap{{"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", mrs1}, {"idiplnumero", dupont},
                                 {"msemchaine", QStringLiteral("%1$1$%2$2$$").arg(imrsem).arg(imrsem2)}, {"mrsemsession", v}, {"fannkey", an}};
          },
          "SELECT IMRSEM_OBTENTION FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = (SELECT MAX(MRSEM_KEY) FROM "
          "VREL_INSCRIPTION_SEMESTRE)"}},
        {"pLmdInsBtitre",
         {[&](int v) {
              return QVariantMap{{"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", mrs1}, {"idiplnumero", dupont}, {"ietudchaine", v == 1 ? "3$14$$" : "2$12$$"},
                                 {"msemchaine", imrsem + "$1$$"}, {"mrsemsession", 1}, {"fannkey", an}};
          },
          "SELECT BTIT_NOTE1 FROM VREL_BILAN_TITRE WHERE IDIPL_NUMERO = ?"}},
        {"pLmdInsBtitreTitre",
         {[&](int v) {
              return QVariantMap{{"fspnkey", faculty.speLicenceInfo}, {"idiplanneesuivie", 1}, {"ftitkey", ftit}, {"idiplnumero", dupont},
                                 {"iftitetat", v == 1 ? 1 : 0}, {"fannkey", an}};
          },
          "SELECT COUNT(*) FROM VREL_INSCRIPTION_TITRE WHERE IDIPL_NUMERO = ?"}},
        {"pLmdUpdIsemestreDispense",
         {[&](int v) { return dispense({{"mrsemkey", mrs1}, {"imrsemdispense", 4}, {"imrsemobtention", "Equivalence"}}, "imrsemsession1", v); },
          "SELECT IMRSEM_SESSION1 FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?"}},
        {"pLmdUpdIueDispense",
         {[&](int v) { return dispense({{"mruekey", mrueUe1}, {"imruedispense", 4}}, "imruesession1", v); },
          "SELECT IMRUE_SESSION1 FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ?"}},
        {"pLmdUpdIuxDispense",
         {[&](int v) { return dispense({{"mruxkey", mrux}, {"imruxdispense", 4}}, "imruxsession1", v); },
          "SELECT IMRUE_SESSION1 FROM VREL_INSCRIPTION_UE_X WHERE IDIPL_NUMERO = ?"}},
        {"pLmdUpdIecDispense",
         {[&](int v) { return dispense({{"mreckey", mrec}, {"imrecdispense", 4}}, "imrecsession1", v); },
          "SELECT IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?"}},
        {"pLmdUpdIapDispense",
         {[&](int v) { return dispense({{"mrapkey", mrap}}, "imrapdispense", v == 1 ? 4 : 0); },
          "SELECT IMRAP_DISPENSE FROM VREL_INSCRIPTION_AP WHERE IDIPL_NUMERO = ?"}},
        {"pLmdUpdIeltDispense",
         {[&](int v) { return dispense({{"meckey", ec1}, {"eeltcode", "EX1"}, {"iereldispense", 4}}, "ierelmoyenne", v); },
          "SELECT IEREL_MOYENNE FROM VREL_INSCRIPTION_ELT WHERE IDIPL_NUMERO = ?"}},
        {"pLmdUpdIdiplomeDispense",
         {[&](int v) {
              return QVariantMap{{"idiplnumero", dupont}, {"fspnkey", faculty.speLicenceInfo}, {"idiplanneesuivie", 1}, {"ietuddispense", 4},
                                 {"ietudmoyenne1", v == 1 ? 15 : 9}, {"fannkey", an}};
          },
          "SELECT IETUD_MOYENNE1 FROM VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?"}},
    };
    int vues = 0;
    for (const auto& liste : orvanel::sauvegardesPartagees()) {
        if (QLatin1String(liste.entite) != QLatin1String("VrelInscriptionSemestre")
            || testing_support::sauvegardesDesInscriptions().contains(QLatin1String(liste.procedure)))
            continue;
        const QString procedure = QLatin1String(liste.procedure);
        SCOPED_TRACE(liste.procedure);
        ASSERT_TRUE(sauvegardes.count(procedure)) << "a listed save the walk does not know";
        const Sauvegarde& s = sauvegardes.at(procedure);
        // A diploma result the jury validated (by the diploma jury's save above) takes no
        // exemption: undone first.
        if (procedure == QLatin1String("pLmdUpdIdiplomeDispense"))
            premiere->exec("DELETE FROM VREL_BILAN_TITRE WHERE IDIPL_NUMERO = ?", {dupont});
        // Nor does a semester, unit or element result the session's validation above validated.
        if (procedure.endsWith(QLatin1String("Dispense")))
            for (const char* t : {"VREL_INSCRIPTION_SEMESTRE SET IMRSEM_ETAT", "VREL_INSCRIPTION_UE SET IMRUE_ETAT", "VREL_INSCRIPTION_UE_X SET IMRUE_ETAT",
                                  "VREL_INSCRIPTION_EC SET IMREC_ETAT"})
                premiere->exec(QStringLiteral("UPDATE %1 = 0 WHERE IDIPL_NUMERO = ?").arg(QLatin1String(t)), {dupont});
        // Both programs load the row, Dupont's alone: the same versions.
        const auto siens = [&](database::Database& db, const QVariantMap& a) {
            const QString chaine = testing_support::avecVersions(db, procedure, a).value("versionchaine").toString();
            const QStringList champs = chaine.split('$');
            if (procedure.startsWith("pLmdInsBtitre"))
                return chaine;
            QString garde;
            for (int i = 0; i + 2 < champs.size(); i += 3)
                if (champs[i] == QString::number(dupont))
                    garde += QStringLiteral("%1$%2$%3$").arg(champs[i], champs[i + 1], champs[i + 2]);
            return garde + '$';
        };
        QVariantMap charge1 = s.arguments(1), charge2 = s.arguments(2);
        charge1.insert("versionchaine", siens(*premiere, charge1));
        charge2.insert("versionchaine", siens(*seconde, charge2));
        ASSERT_EQ(charge1.value("versionchaine"), charge2.value("versionchaine"));
        const auto premier = poste1->call(procedure, charge1);
        ASSERT_TRUE(premier.ok) << premier.error.toStdString();
        const QString stocke = valeur(s.lecture);
        const auto second = poste2->call(procedure, charge2);
        EXPECT_FALSE(second.ok);
        EXPECT_TRUE(second.error.startsWith("ORA-20942: Les résultats de DUPONT Jean (31001) ont été modifiés par un autre utilisateur"))
            << second.error.toStdString();
        EXPECT_EQ(valeur(s.lecture), stocke) << "what the first stored stays";
        // Without what it loaded, the save is refused too.
        EXPECT_TRUE(poste2->call(procedure, s.arguments(2)).error.startsWith("ORA-20944"));
        ++vues;
    }
    EXPECT_EQ(vues, 15);
}

INSTANTIATE_TEST_SUITE_P(Backends, ConcurrenceJuryTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

// On the shared server two programs may write at the very same moment: the second waits for the
// first's transaction, then is told in words what the first did.
class ConcurrenceServeurTest : public ::testing::Test, public DeuxPostes {
protected:
    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ouvrir(QStringLiteral("postgresql"));
    }

    // The call made by another program, its connection its own, while this one holds its
    // transaction open: once the other waits for it, this one commits.
    database::CallOutcome pendantLaTransaction(const QString& procedure, const QVariantMap& arguments)
    {
        database::CallOutcome resultat;
        const database::ConnectionSettings reglages = premiere->settings();
        std::thread autre([&] {
            database::Database base(reglages, orvanel::standardModel(), {}, database::SchemaMode::Expect);
            database::ProcedureRunner r(base, orvanel::standardProcedures());
            resultat = r.call(procedure, arguments);
        });
        QElapsedTimer montre;
        montre.start();
        bool attend = false;
        while (!attend && montre.elapsed() < 4000) {
            QThread::msleep(20);
            attend = seconde->rows("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'")
                         .value(0)
                         .value(0)
                         .toInt()
                     > 0;
        }
        EXPECT_TRUE(attend) << "the other program never waited";
        premiere->commitTransaction();
        autre.join();
        return resultat;
    }
};

TEST_F(ConcurrenceServeurTest, TwoOpeningsOfTheSameMinutesAtOnceNameTheFirstHolder)
{
    premiere->beginTransaction();
    ASSERT_TRUE(poste1->call("pLmdInsBlock", prendre("durand", "poste1")).ok);
    const auto r = pendantLaTransaction("pLmdInsBlock", prendre("martin", "poste2"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("ORA-20902: P.V. deja ouvert par durand depuis le ")) << r.error.toStdString();
    EXPECT_FALSE(r.error.contains("unique") || r.error.contains("pkey")) << r.error.toStdString();
    EXPECT_EQ(premiere->rows("SELECT BLOK_SESSION FROM VREL_BILAN_LOCK"), (QList<QVariantList>{{"poste1"}}));
}

// Two diploma juries saving the same row at the same moment: the second waits for the first,
// then finds the row changed.
TEST_F(ConcurrenceServeurTest, TwoDiplomaJurySavesOfTheSameRowAtOnceRefuseTheSecond)
{
    const qlonglong ftit = premiere->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 1}, {"fgraCode", "L"}, {"ftitLibelle", "Titre"}})
                               .toLongLong();
    const auto r = premiere->rows("SELECT LA_CLEF, LA_VERSION FROM V_VREL_BILAN_MATRICE_TITRE WHERE IDIPL_NUMERO = ?", {dupont});
    const QString vu = QStringLiteral("%1$%2$$").arg(r.value(0).value(0).toLongLong()).arg(r.value(0).value(1).toLongLong());
    const auto titre = [&](int etat) {
        return QVariantMap{{"fspnkey", faculty.speLicenceInfo}, {"idiplanneesuivie", 1}, {"ftitkey", ftit}, {"idiplnumero", dupont},
                           {"iftitetat", etat}, {"fannkey", faculty.anneeCourante}, {"versionchaine", vu}};
    };
    premiere->beginTransaction();
    ASSERT_TRUE(poste1->call("pLmdInsBtitreTitre", titre(1)).ok);
    // The second awards it too: it does not see the first's title yet, waits for the row, then
    // finds it changed.
    const auto second = pendantLaTransaction("pLmdInsBtitreTitre", titre(1));
    EXPECT_TRUE(second.error.startsWith("ORA-20942: Les résultats de DUPONT Jean (31001) ont été modifiés")) << second.error.toStdString();
    EXPECT_EQ(premiere->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_TITRE WHERE IDIPL_NUMERO = ?", {dupont}).value(0).value(0).toInt(), 1);
}

TEST_F(ConcurrenceServeurTest, TwoRegistrationsOfTheSameStudentAtOnceSayHeIsRegistered)
{
    const qlonglong martin = premiere->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 31003}, {"fannKey", faculty.anneeCourante},
                                                                             {"adrNom", "MARTIN"}, {"adrPrenom", "Paul"},
                                                                             {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}})
                                   .toLongLong();
    // Both grids loaded him before either registered him: no semester registration, no version.
    const QVariantMap inscrire{{"idiplnumero", martin}, {"mrsemkey", mrs1}, {"msemordre", 1}, {"fannkey", faculty.anneeCourante}, {"etat", 1},
                               {"versionchaine", "$"}};
    // The first program registers him and writes its audit entry in the same transaction, as
    // the registration grids do.
    premiere->beginTransaction();
    ASSERT_TRUE(poste1->call("pLmdInsIsemestre", inscrire).ok);
    ASSERT_TRUE(poste1->call("pLmdInsDmouchard", {{"dlogkey", faculty.agent}, {"dmouapplication", "ORVANEL"}, {"dmouoperation", "AJOUTER"},
                                                  {"dmoutable", "VREL_INSCRIPTION_SEMESTRE"},
                                                  {"dmouenregistrement", QStringLiteral("%1-%2").arg(martin).arg(mrs1)},
                                                  {"dmouquand", QDateTime::currentDateTime()}})
                    .ok);
    const QString qui = premiere->rows("SELECT DLOG_LOGIN FROM VREL_DROIT_LOGIN WHERE DLOG_KEY = ?", {faculty.agent}).value(0).value(0).toString();
    ASSERT_FALSE(qui.isEmpty());
    const auto r = pendantLaTransaction("pLmdInsIsemestre", inscrire);
    EXPECT_EQ(r.error, QStringLiteral("ORA-20734: MARTIN Paul (31003) est déjà inscrit à ce semestre : %1 vient de l'inscrire "
                                      "en même temps. Rechargez la grille pour voir son inscription.")
                           .arg(qui));
    EXPECT_EQ(premiere->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {martin}).value(0).value(0).toInt(), 1);
    // Registered again later, as the grid allows once it has reloaded him, he stays as he is.
    QVariantMap recharge = inscrire;
    recharge.remove("versionchaine");
    EXPECT_TRUE(poste2->call("pLmdInsIsemestre", testing_support::avecVersions(*premiere, "pLmdInsIsemestre", recharge)).ok);
}

// The same element cell registered by two users at once, from the same versions of the student:
// the second waits for the first, then is told in words that another user changed the student's
// registrations, not shown the unique key.
TEST_F(ConcurrenceServeurTest, TwoRegistrationsOfTheSameElementCellAtOnceSayHeIsRegistered)
{
    const qlonglong mrec = premiere->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).value(0).value(0).toLongLong();
    QVariantMap inscrire{{"idiplnumero", dupont}, {"mruekey", mrueUe1}, {"mreckey", mrec}, {"msemordre", 1},
                               {"imrecdispense", 0},    {"fannkey", faculty.anneeCourante}, {"etat", 1}};
    premiere->exec("DELETE FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {dupont});
    inscrire = testing_support::avecVersions(*premiere, "pLmdInsIec", inscrire);
    premiere->beginTransaction();
    ASSERT_TRUE(poste1->call("pLmdInsIec", inscrire).ok);
    const auto r = pendantLaTransaction("pLmdInsIec", inscrire);
    EXPECT_EQ(r.error, "ORA-20942: Les inscriptions de DUPONT Jean (31001) ont été modifiées par un autre utilisateur depuis leur chargement : "
                       "rien n'est enregistré. Rechargez puis enregistrez de nouveau.");
    EXPECT_EQ(premiere->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?", {dupont, mrec}).value(0).value(0).toInt(), 1);
}

} // namespace
