// The C2I candidates' procedures on each database: a part validated from the "$" chains of EC
// registrations (the best mark of a student's ECs, exemptions that validate a part, rows that
// validate nothing), malformed or unequal chains refused whole, the certificate obtained on the
// mean and the constraints, taken back by the validation only when asked, session-3 marks kept
// with their decimals and a jury date that must be one of the certificate's and that an obtained
// certificate keeps, and candidates added from outside or outside the curriculum once each.
#include "VersionsEnregistrees.h"
#include "CandidatsC2I.h"
#include "FacultyFixture.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"
#include "foundation/Decimal.h"
#include "foundation/Value.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using namespace c2i_tests;

class C2iCandidatsProceduresTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        testing_support::loadFacultyFixture(*db);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        cert = certificatNotes(*db, *runner, "C2I-N", 2);
        alice = etudiant(*db, 100, "MARTIN", "Alice", "amartin");
        bruno = etudiant(*db, 101, "BERNARD", "Bruno");
    }
    database::CallOutcome appeler(const char* procedure, const QVariantMap& a) { return runner->call(QLatin1String(procedure), testing_support::avecVersions(*db, QLatin1String(procedure), a)); }
    database::CallOutcome valider(int partie, const QString& idipl, const QString& disp, const QString& notes)
    {
        return appeler("pLmdInsIc2I", {{"c2iekey", cert.c2ieKey}, {"idiplchaine", idipl}, {"dispchaine", disp}, {"ic2ichaine", notes},
                                       {"ic2iniveau", partie}, {"ic2iparite", 1}, {"fannkey", 2025}});
    }
    // "etudNumero|type|etat|N1 finale|N1 etat|N2 finale|N2 etat|resultat" of each candidate, from the view.
    QStringList candidats()
    {
        QStringList out;
        for (const QVariantList& r :
             db->rows("SELECT ETUD_NUMERO, IC2I_TYPE, IC2I_ETAT, IC2I_FINALE_N1, IC2I_ETAT_N1, IC2I_FINALE_N2, IC2I_ETAT_N2, IC2I_RESULTAT, IC2I_NOM "
                      "FROM V_VREL_INSCRIPTION_CNOTES WHERE C2IE_KEY = ? ORDER BY IC2I_NOM",
                      {cert.c2ieKey})) {
            QStringList t;
            for (const QVariant& v : r) {
                const auto d = foundation::Decimal::fromVariant(v);
                t << (foundation::isEmptyValue(v) ? QString() : d && v.typeId() != QMetaType::QString ? d->toString() : v.toString());
            }
            out << t.join('|');
        }
        return out;
    }

    // "state|result|date" of a student's certificate record (the fixture's certificate unless said).
    QString lignesEtat(qlonglong etudNumero, qlonglong certificat = 0)
    {
        const QVariantList r = db->rows("SELECT COALESCE(IC2I_ETAT, 0), IC2I_RESULTAT, IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = ? AND C2IE_KEY = ?",
                                        {etudNumero, certificat ? certificat : cert.c2ieKey})
                                   .value(0);
        const QVariant date = r.value(2);
        const QString jour = foundation::isEmptyValue(date) ? QString()
                             : date.typeId() == QMetaType::QDate ? date.toDate().toString(Qt::ISODate)
                                                                 : date.toString().left(10);
        return QStringLiteral("%1|%2|%3").arg(r.value(0).toString(), r.value(1).toString(), jour);
    }

    std::unique_ptr<database::Database> db;
    std::unique_ptr<database::ProcedureRunner> runner;
    CertificatNotes cert;
    Etudiant alice, bruno;
};

TEST_P(C2iCandidatsProceduresTest, APartTakesTheBestMarkOfTheListedRegistrationsAndItsObtainingMark)
{
    // Part 1 is constrained at 10: Alice's best mark 12.5 (session 2) obtains it, Bruno's 8 does
    // not. Listed twice, Bruno keeps his better EC.
    const QString idipl = QStringLiteral("%1$%2$%2$$").arg(alice.idiplNumero).arg(bruno.idiplNumero);
    const auto r = valider(1, idipl, "0$0$0$0$$$$", "9,5$12.5$7$$8$$$");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(candidats(), (QStringList{"101|I|0|8|0||0|NON OBTENU|BERNARD", "100|I|0|12.5|1||0|NON OBTENU|MARTIN"}));

    // Part 2 is not constrained: any grade obtains the part, but Alice's mean (12.5 + 6) / 2 =
    // 9.25 is below the pass average 10. Bruno's exemption "administrative" validates his part 2
    // without a mark.
    ASSERT_TRUE(valider(2, idipl.left(idipl.indexOf('$') + 1) + QString::number(bruno.idiplNumero) + "$$", "0$0$2$0$$", "6$$$$$").ok);
    EXPECT_EQ(candidats(), (QStringList{"101|I|0|8|0||1|NON OBTENU|BERNARD", "100|I|0|12.5|1|6|1|NON OBTENU|MARTIN"}));

    // Validated again, a part takes the new marks: (12.5 + 7.5) / 2 = 10 for Alice; Bruno's part 1
    // reaches its mark 10 and is his only grade, his part 2 being exempted.
    ASSERT_TRUE(valider(2, QStringLiteral("%1$$").arg(alice.idiplNumero), "0$0$$", "7,5$$$").ok);
    ASSERT_TRUE(valider(1, QStringLiteral("%1$$").arg(bruno.idiplNumero), "0$0$$", "$10$$").ok);
    EXPECT_EQ(candidats(), (QStringList{"101|I|1|10|1||1|OBTIENT|BERNARD", "100|I|1|12.5|1|7.5|1|OBTIENT|MARTIN"}));
}

TEST_P(C2iCandidatsProceduresTest, RowsThatValidateNothingAndEmptyOrBadChains)
{
    // A resigned student's row (code 3) is passed over; "$" chains change nothing.
    ASSERT_TRUE(valider(1, QStringLiteral("%1$$").arg(alice.idiplNumero), "3$0$$", "15$$$").ok);
    ASSERT_TRUE(valider(1, "$", "$", "$").ok);
    EXPECT_TRUE(candidats().isEmpty());

    struct Cas {
        const char* idipl;
        const char* disp;
        const char* notes;
        int partie;
        const char* erreur;
    } cas[] = {
        {"%1$$", "0$0$$", "12$$", 1, "ORA-20723"},      // marks chain one field short
        {"%1$$", "0$0$$", "12$", 1, "ORA-20723"},       // not closed
        {"%1$%1$$", "0$0$$", "12$$$", 1, "ORA-20723"},  // unequal lists
        {"%1$$", "0$0$$", "-3$$$", 1, "ORA-20722"},     // not a mark
        {"%1$$", "0$0$$", "12$$$", 3, "ORA-20724"},     // no part 3
        {"999999$$", "0$0$$", "12$$$", 1, "ORA-20726"}, // no such registration
    };
    for (const Cas& k : cas) {
        QString idipl = QString::fromLatin1(k.idipl);
        if (idipl.contains("%1"))
            idipl = idipl.arg(alice.idiplNumero);
        const auto r = valider(k.partie, idipl, k.disp, k.notes);
        EXPECT_TRUE(r.error.startsWith(k.erreur)) << k.notes << " " << r.error.toStdString();
    }
    // All or nothing: a bad second row leaves the first unwritten.
    const auto r = valider(1, QStringLiteral("%1$999999$$").arg(alice.idiplNumero), "0$0$0$0$$", "12$$14$$$");
    EXPECT_TRUE(r.error.startsWith("ORA-20726")) << r.error.toStdString();
    EXPECT_TRUE(candidats().isEmpty());

    // A certificate by competences has no part by marks.
    ASSERT_TRUE(appeler("pLmdInsC2iConstantes", {{"c2ickey", 0}, {"c2iekey", cert.c2ieKey}, {"c2icniveau", 2}, {"c2ictype", 1}, {"fannkey", 2025}}).ok);
    EXPECT_TRUE(valider(1, QStringLiteral("%1$$").arg(alice.idiplNumero), "0$0$$", "12$$$").error.startsWith("ORA-20721"));
}

TEST_P(C2iCandidatsProceduresTest, SessionThreeMarksKeepTheirDecimalsWithAJuryOfTheCertificate)
{
    ASSERT_TRUE(valider(1, QStringLiteral("%1$$").arg(bruno.idiplNumero), "0$0$$", "8$$$").ok);
    ASSERT_TRUE(appeler("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", cert.c2ieKey}, {"c2ijparitejury", 1}, {"c2ijdatejury", QDate(2025, 7, 3)},
                                           {"fannkey", 2025}})
                    .ok);
    const QVariantMap base{{"c2iekey", cert.c2ieKey}, {"etudnumero", bruno.etudNumero}, {"idiplnumero", bruno.idiplNumero},
                           {"persid", bruno.persId},   {"ic2isessionn1", "12,5"},         {"ic2isessionn2", "11"},
                           {"ic2isessionn3", QVariant()}, {"ic2idatejury", QDate(2025, 7, 3)}, {"fannkey", 2025}};
    const auto r = appeler("pLmdUpdIc2I", base);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(candidats(), QStringList{"101|I|1|12.5|1|11|1|OBTIENT|BERNARD"});
    const auto l = db->rows("SELECT IC2I_SESSION3_N1, IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 101");
    EXPECT_EQ(foundation::Decimal::fromVariant(l.first()[0])->toString(), "12.5");

    struct Cas {
        const char* cle;
        QVariant valeur;
        const char* erreur;
    } cas[] = {
        {"ic2isessionn1", "20,5", "ORA-20727"},
        {"ic2isessionn1", "12,345", "ORA-20727"},
        {"ic2isessionn3", "12", "ORA-20724"},
        {"ic2idatejury", QDate(2025, 7, 4), "ORA-20728"},
        {"etudnumero", 555, "ORA-20729"},
    };
    for (const Cas& k : cas) {
        QVariantMap a = base;
        a.insert(k.cle, k.valeur);
        EXPECT_TRUE(appeler("pLmdUpdIc2I", a).error.startsWith(k.erreur)) << k.cle;
    }
}

// A certificate a jury dated is taken back by no road: the final gave Bruno the certificate; part
// 1 validated again with 8 lowers the part, not the certificate. One not obtained keeps no jury date.
TEST_P(C2iCandidatsProceduresTest, AValidationByMarksTakesNoDatedCertificateBack)
{
    // Part 1 by its mark 12, part 2 by the final's session-3 mark.
    ASSERT_TRUE(valider(1, QStringLiteral("%1$$").arg(bruno.idiplNumero), "0$0$$", "12$$$").ok);
    ASSERT_TRUE(appeler("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", cert.c2ieKey}, {"c2ijparitejury", 1}, {"c2ijdatejury", QDate(2025, 7, 3)},
                                           {"fannkey", 2025}})
                    .ok);
    const QVariantMap finale{{"c2iekey", cert.c2ieKey}, {"etudnumero", bruno.etudNumero}, {"idiplnumero", bruno.idiplNumero},
                             {"persid", bruno.persId},   {"ic2isessionn2", "11"},         {"ic2idatejury", QDate(2025, 7, 3)},
                             {"fannkey", 2025}};
    ASSERT_TRUE(appeler("pLmdUpdIc2I", finale).ok);
    ASSERT_EQ(candidats(), QStringList{"101|I|1|12|1|11|1|OBTIENT|BERNARD"});

    ASSERT_TRUE(valider(1, QStringLiteral("%1$$").arg(bruno.idiplNumero), "0$0$$", "8$$$").ok);
    EXPECT_TRUE(candidats().first().endsWith("|OBTIENT|BERNARD")) << candidats().first().toStdString();
    EXPECT_EQ(db->rows("SELECT IC2I_ETAT FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 101").value(0).value(0).toInt(), 1);

    // Alice, not obtained, with a jury date left by an older road: the next computation drops it.
    ASSERT_TRUE(valider(1, QStringLiteral("%1$$").arg(alice.idiplNumero), "0$0$$", "7$$$").ok);
    db->exec("UPDATE VREL_INSCRIPTION_C2I SET IC2I_DATE_JURY = ? WHERE ETUD_NUMERO = 100", {QDate(2025, 7, 3)});
    ASSERT_TRUE(valider(1, QStringLiteral("%1$$").arg(alice.idiplNumero), "0$0$$", "7,5$$$").ok);
    EXPECT_TRUE(foundation::isEmptyValue(db->rows("SELECT IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 100").value(0).value(0)));
}

TEST_P(C2iCandidatsProceduresTest, CandidatesAddedFromOutsideOrOutsideTheCurriculumOnce)
{
    const qlonglong dehors = db->insertRow("PalstPersonne", {{"persLibelle", "DUBOIS"}, {"persLc", "Claire"}}).toLongLong();
    const QVariantMap a{{"c2iekey", cert.c2ieKey}, {"persid", dehors}, {"fannkey", 2025}};
    ASSERT_TRUE(appeler("pLmdInsIc2IExternes", a).ok);
    EXPECT_TRUE(appeler("pLmdInsIc2IExternes", a).error.startsWith("ORA-20732"));
    EXPECT_TRUE(appeler("pLmdInsIc2IAutres", a).error.startsWith("ORA-20733"));

    const QVariantMap b{{"c2iekey", cert.c2ieKey}, {"persid", alice.persId}, {"fannkey", 2025}};
    EXPECT_TRUE(appeler("pLmdInsIc2IExternes", b).error.startsWith("ORA-20731"));
    ASSERT_TRUE(appeler("pLmdInsIc2IAutres", b).ok);
    EXPECT_TRUE(appeler("pLmdInsIc2IAutres", b).error.startsWith("ORA-20732"));
    EXPECT_EQ(candidats(), (QStringList{"|E|0||0||0|NON OBTENU|DUBOIS", "100|I|0||0||0|NON OBTENU|MARTIN"}));

    // The external candidate's session-3 marks obtain his certificate, (14 + 9.75) / 2 = 11.88:
    // the final decides it with a jury.
    QVariantMap finale{{"c2iekey", cert.c2ieKey}, {"etudnumero", QVariant()}, {"idiplnumero", QVariant()}, {"persid", dehors},
                       {"ic2isessionn1", "14"}, {"ic2isessionn2", "9,75"}, {"fannkey", 2025}};
    EXPECT_EQ(appeler("pLmdUpdIc2I", finale).error, QStringLiteral("ORA-20752: Il faut une date de jury pour %1").arg(dehors));
    EXPECT_EQ(candidats().first(), "|E|0||0||0|NON OBTENU|DUBOIS");
    ASSERT_TRUE(appeler("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", cert.c2ieKey}, {"c2ijparitejury", 1}, {"c2ijdatejury", QDate(2025, 7, 3)},
                                           {"fannkey", 2025}})
                    .ok);
    finale.insert("ic2idatejury", QDate(2025, 7, 3));
    const auto r = appeler("pLmdUpdIc2I", finale);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(candidats().first(), "|E|1|14|1|9.75|1|OBTIENT|DUBOIS");
}

// The final keeps the jury of an obtained certificate: another jury or none is refused, and a
// certificate it leaves obtained must have one. A certificate not obtained takes none.
TEST_P(C2iCandidatsProceduresTest, AnObtainedCertificateKeepsItsJuryAtTheFinal)
{
    for (const QDate& jour : {QDate(2025, 7, 3), QDate(2025, 9, 10)})
        ASSERT_TRUE(appeler("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", cert.c2ieKey}, {"c2ijparitejury", 1}, {"c2ijdatejury", jour}, {"fannkey", 2025}}).ok);
    // Alice obtains by her parts, (12 + 14) / 2 = 13, no jury yet; Bruno misses part 1, (8 + 14) / 2 = 11.
    for (int p : {1, 2})
        ASSERT_TRUE(valider(p, QStringLiteral("%1$%2$$").arg(alice.idiplNumero).arg(bruno.idiplNumero), "0$0$0$0$$", p == 1 ? "12$$8$$$" : "14$$14$$$").ok);
    const auto finale = [&](const Etudiant& e, const QVariant& date, const QVariant& note1 = {}) {
        return appeler("pLmdUpdIc2I", {{"c2iekey", cert.c2ieKey}, {"etudnumero", e.etudNumero}, {"idiplnumero", e.idiplNumero}, {"persid", e.persId},
                                       {"ic2isessionn1", note1}, {"ic2idatejury", date}, {"fannkey", 2025}});
    };
    const auto etat = [&](const Etudiant& e) {
        return lignesEtat(e.etudNumero);
    };
    struct Cas {
        const char* quoi;
        const Etudiant* qui;
        QVariant date, note1;
        QString erreur; // empty when stored
        QString apres;  // state|result|date
    };
    const QList<Cas> cas{
        {"obtained, no jury yet, none given", &alice, {}, {}, "ORA-20752: Il faut une date de jury pour 100", "1|OBTIENT|"},
        {"obtained, dated", &alice, QDate(2025, 7, 3), {}, {}, "1|OBTIENT|2025-07-03"},
        {"the same jury again", &alice, QDate(2025, 7, 3), "15", {}, "1|OBTIENT|2025-07-03"},
        {"another jury", &alice, QDate(2025, 9, 10), {}, "ORA-20751: Impossible de modifier la date pour 100", "1|OBTIENT|2025-07-03"},
        {"no jury", &alice, {}, {}, "ORA-20751: Impossible de vider la date pour 100", "1|OBTIENT|2025-07-03"},
        {"not obtained: the jury given is not kept", &bruno, QDate(2025, 9, 10), {}, {}, "0|NON OBTENU|"},
        {"obtained by the third session without a jury", &bruno, {}, "10", "ORA-20752: Il faut une date de jury pour 101", "0|NON OBTENU|"},
        {"obtained by the third session with its jury", &bruno, QDate(2025, 9, 10), "10", {}, "1|OBTIENT|2025-09-10"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const auto r = finale(*c.qui, c.date, c.note1);
        if (c.erreur.isEmpty())
            EXPECT_TRUE(r.ok) << r.error.toStdString();
        else
            EXPECT_EQ(r.error, c.erreur);
        EXPECT_EQ(etat(*c.qui), c.apres);
    }
}

// The seen case: a one-part certificate, average 10, constraint unticked. Only the grades that
// reach the average obtain it; validated once with an average of 5, the certificates it gave to
// 5 and 9 are taken back when the part is validated again under 10, only when asked, and never
// one a jury has dated since.
TEST_P(C2iCandidatsProceduresTest, APartsValidationTakesBackOnlyWhenAskedTheCertificatesItGave)
{
    const CertificatNotes un = certificatNotes(*db, *runner, "C2I-U", 1);
    const Etudiant chloe = etudiant(*db, 102, "LEGRAND", "Chloe"), david = etudiant(*db, 103, "ZOLA", "David");
    const auto reglages = [&](const char* moyenne) {
        const auto r = appeler("pLmdInsC2iConstantes", {{"c2ickey", 0}, {"c2iekey", un.c2ieKey}, {"c2icniveau", 1}, {"c2ictype", 0}, {"n1contrainte", 0},
                                                        {"n1obtention", "10"}, {"moyenne", moyenne}, {"fannkey", 2025}});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    };
    const QString tous = QStringLiteral("%1$%2$%3$%4$$").arg(alice.idiplNumero).arg(bruno.idiplNumero).arg(chloe.idiplNumero).arg(david.idiplNumero);
    const auto validerUn = [&](const QString& notes, const QVariant& retirer = {}) {
        QVariantMap a{{"c2iekey", un.c2ieKey}, {"idiplchaine", tous}, {"dispchaine", "0$0$0$0$0$0$0$0$$"}, {"ic2ichaine", notes},
                      {"ic2iniveau", 1}, {"ic2iparite", 1}, {"fannkey", 2025}};
        if (retirer.isValid())
            a.insert("retirer", retirer);
        return appeler("pLmdInsIc2I", a);
    };
    const auto etats = [&] {
        QStringList out;
        for (const Etudiant* e : std::initializer_list<const Etudiant*>{&alice, &bruno, &chloe, &david})
            out << lignesEtat(e->etudNumero, un.c2ieKey);
        return out;
    };
    reglages("10");
    ASSERT_TRUE(validerUn("0$$9$$10$$15$$$").ok);
    EXPECT_EQ(etats(), (QStringList{"0|NON OBTENU|", "0|NON OBTENU|", "1|OBTIENT|", "1|OBTIENT|"}));

    // Validated under an average of 5: 5 and 9 obtain it too.
    reglages("5");
    ASSERT_TRUE(validerUn("5$$9$$10$$15$$$").ok);
    EXPECT_EQ(etats(), (QStringList{"1|OBTIENT|", "1|OBTIENT|", "1|OBTIENT|", "1|OBTIENT|"}));
    // Chloe's is dated by the final since.
    ASSERT_TRUE(appeler("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", un.c2ieKey}, {"c2ijparitejury", 1}, {"c2ijdatejury", QDate(2025, 7, 3)}, {"fannkey", 2025}}).ok);
    ASSERT_TRUE(appeler("pLmdUpdIc2I", {{"c2iekey", un.c2ieKey}, {"etudnumero", chloe.etudNumero}, {"persid", chloe.persId}, {"ic2idatejury", QDate(2025, 7, 3)},
                                        {"fannkey", 2025}})
                    .ok);

    // The settings corrected, Chloe's grade lowered: Alice and Bruno no longer obtain it; Chloe's is dated.
    reglages("10");
    const QString notes = QStringLiteral("5$$9$$8$$15$$$");
    for (const QVariant& sans : {QVariant(), QVariant(0)}) {
        const auto r = validerUn(notes, sans);
        EXPECT_EQ(r.error, "ORA-20753: 2 certificat(s) obtenu(s) ne le sont plus : rien n'est enregistré. Validez de nouveau en les retirant.");
        EXPECT_EQ(etats(), (QStringList{"1|OBTIENT|", "1|OBTIENT|", "1|OBTIENT|2025-07-03", "1|OBTIENT|"}));
    }
    // Another road keeps them: the final, Bruno's session-3 mark 6, leaves his obtained, dated.
    ASSERT_TRUE(appeler("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", un.c2ieKey}, {"c2ijparitejury", 0}, {"c2ijdatejury", QDate(2025, 9, 10)}, {"fannkey", 2025}}).ok);
    const auto f = appeler("pLmdUpdIc2I", {{"c2iekey", un.c2ieKey}, {"etudnumero", bruno.etudNumero}, {"persid", bruno.persId}, {"ic2isessionn1", "6"},
                                           {"ic2idatejury", QDate(2025, 9, 10)}, {"fannkey", 2025}});
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    // Asked: Alice's is taken back, the dated ones stay.
    EXPECT_EQ(validerUn(notes).error, "ORA-20753: 1 certificat(s) obtenu(s) ne le sont plus : rien n'est enregistré. Validez de nouveau en les retirant.");
    const auto r = validerUn(notes, 1);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(etats(), (QStringList{"0|NON OBTENU|", "1|OBTIENT|2025-09-10", "1|OBTIENT|2025-07-03", "1|OBTIENT|"}));
    // Nothing left to take back: validated again, no question.
    EXPECT_TRUE(validerUn(notes).ok);
}

// The final level lists every candidate; the parts list the students of their ECs once each.
TEST_P(C2iCandidatsProceduresTest, TheViewsOfTheCandidates)
{
    inscrireEc(*db, cert, alice, 1, 1, 12);
    inscrireEc(*db, cert, bruno, 2, 0, QVariant(), 9.5, 4);
    const auto ec = db->rows("SELECT ETUD_NUMERO, C2IRE_NIVEAU, IMREC_SEMESTRE, IMREC_SESSION2_AFFICHAGE, CPT_EMAIL, CPT_DOMAINE "
                             "FROM V_VREL_INSCRITS_EC_C2I WHERE C2IE_KEY = ? ORDER BY ETUD_NUMERO",
                             {cert.c2ieKey});
    ASSERT_EQ(ec.size(), 2);
    EXPECT_EQ(ec[0][0].toLongLong(), 100);
    EXPECT_EQ(ec[0][1].toInt(), 1);
    EXPECT_EQ(foundation::Decimal::fromVariant(ec[0][3])->toString(), "12");
    EXPECT_EQ(ec[0][4].toString(), "amartin");
    EXPECT_EQ(ec[0][5].toString(), "univ.example.fr");
    EXPECT_EQ(ec[1][1].toInt(), 2);
    EXPECT_TRUE(foundation::isEmptyValue(ec[1][4]));

    ASSERT_TRUE(valider(1, QStringLiteral("%1$$").arg(alice.idiplNumero), "0$0$$", "12$$$").ok);
    const auto niveaux = db->rows("SELECT C2IRE_NIVEAU, ETUD_NUMERO, IC2I_TYPE FROM V_VREL_INSCRITS_C2I WHERE C2IE_KEY = ? ORDER BY C2IRE_NIVEAU, ETUD_NUMERO",
                                  {cert.c2ieKey});
    QStringList t;
    for (const auto& r : niveaux)
        t << QStringLiteral("%1-%2-%3").arg(r[0].toInt()).arg(r[1].toLongLong()).arg(r[2].toString());
    EXPECT_EQ(t, (QStringList{"1-100-I", "2-101-I", "4-100-I"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, C2iCandidatsProceduresTest, ::testing::ValuesIn(testing_support::backends()));

} // namespace
