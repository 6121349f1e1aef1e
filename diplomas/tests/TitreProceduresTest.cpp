// The diploma jury's procedures on each kind of database: the annual compensation, the diploma
// result with its semesters validated, the title given and taken back, the waiting student; each
// refusal for credits (ORA-20999) comes before anything is written.
#include "BaseBilan.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "foundation/Value.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

namespace {

// Runs the jury's stored procedures through the bus on each configured backend and compares error
// codes, alerts and the rows left in the tables. SetUp builds two students: ARNAUD, registered
// this year with one semester failed and one passed, and BERNARD, with two validated semesters on
// last year's registration and none on this year's. Tests start from the arguments of cle or a map
// of their own, encode semesters with paires, call appeler, then read the tables back as short
// strings through semestres, bilan or a local lambda. Several tests change rows between calls, so
// the order of their steps matters.
class TitreProceduresTest : public ::testing::TestWithParam<QString>, public BaseBilan {
public:
    // The callback turns a mismatch reported by the scripted alerts into a failure of the running
    // test.
    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    int avant = 0;
    qlonglong mrs3 = 0, mrs4 = 0, ftit = 0;
    qlonglong arnaud = 0, avantBernard = 0, bernard = 0;
    qlonglong s3 = 0, s4 = 0;

    void SetUp() override
    {
        ouvrirBase(GetParam());
        avant = faculty.anneePrecedente;
        mrs3 = attacher(3);
        mrs4 = attacher(4);
        ftit = db->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 2}, {"fgraCode", "L"}, {"ftitLibelle", "Titre"}}).toLongLong();
        arnaud = inscrire(41001, an, 2, "ARNAUD");
        // ARNAUD starts with 30 credits of 60: S3 failed with 0, S4 passed with 30. Both are in
        // state 0, not yet validated, which lets the tests watch the state move to 1.
        s3 = resultat(arnaud, mrs3, 8, "Aj", 0, {{"imrsemPoints", 0}});
        s4 = resultat(arnaud, mrs4, 13, "P", 0, {{"imrsemPoints", 30}, {"imrsemSession2", 14}});
        // Last year's registration holds 2 x 30 = 60 credits, the total the waiting list asks for.
        avantBernard = inscrire(41002, avant, 2, "BERNARD");
        resultat(avantBernard, mrs3, 12, "P", 1, {{"imrsemPoints", 30}});
        resultat(avantBernard, mrs4, 12, "P", 1, {{"imrsemPoints", 30}});
        bernard = inscrire(41002, an, 2, "BERNARD");
    }
    // Creates a semester worth 30 credits, marked out of 20, and attaches it to the general course
    // for this year. The key returned is that of the attachment, which results refer to as
    // mrsemKey, not that of the semester.
    qlonglong attacher(int ordre)
    {
        const qlonglong s = db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", ordre}, {"msemNoteBase", 20}, {"msemPoints", 30}}).toLongLong();
        return db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", general}, {"msemKey", s}, {"fannKey", an}}).toLongLong();
    }
    qlonglong inscrire(int numero, int annee, int niveau, const char* nom)
    {
        return db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", annee}, {"adrNom", nom}, {"adrPrenom", "Jean"},
                                                         {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", niveau}, {"fgraCode", "L"}})
            .toLongLong();
    }
    // Entries of autres are applied last, so they add columns or override the defaults above. The
    // year written is this year's, for results of last year's registration too.
    qlonglong resultat(qlonglong idipl, qlonglong mrs, const QVariant& note, const char* mention, int etat, const QVariantMap& autres = {})
    {
        QVariantMap v{{"idiplNumero", idipl}, {"mrsemKey", mrs}, {"fannKey", an}, {"imrsemSession1", note}, {"imrsemObtention", mention},
                      {"imrsemEtat", etat}};
        for (auto i = autres.begin(); i != autres.end(); ++i)
            v[i.key()] = i.value();
        return db->insertRow("VrelInscriptionSemestre", v).toLongLong();
    }
    // Encodes key and semester number pairs, closed by one more "$": keys 10 and 11 for semesters
    // 3 and 4 give "10$3$11$4$$". An empty list gives "$", the form the tests write by hand for no
    // semester.
    QString paires(std::initializer_list<std::pair<qlonglong, int>> p)
    {
        QString s;
        for (const auto& [cle, sem] : p)
            s += QStringLiteral("%1$%2$").arg(cle).arg(sem);
        return s + QLatin1Char('$');
    }
    // The call; its error code, empty when it passed. Refusals are alerted after the rollback.
    QString appeler(const char* procedure, const QVariantMap& arguments, const QString& alerte = {})
    {
        // With no alerte given, nothing is scripted here; a caller expecting a refusal whose
        // wording it does not check must call alerts.expect itself just before.
        if (!alerte.isEmpty())
            alerts.expect("ERREUR...", alerte);
        // The versions are read from the database at each call, so a test may change rows directly
        // between two calls.
        const bool ok = bus.executerProcedure(QLatin1String(procedure), testing_support::avecVersions(*db, QLatin1String(procedure), arguments));
        alerts.verify();
        return ok ? QString() : bus.myExecutedProcResult().value("Erreur").toString();
    }
    // Arguments shared by the compensation and result procedures. The semester is fixed to S4, the
    // last of the level; callers add the chains they need.
    QVariantMap cle(qlonglong idipl, int session = 1)
    {
        return {{"fspnkey", faculty.speLicenceInfo}, {"mrsemkey", mrs4}, {"idiplnumero", idipl}, {"mrsemsession", session}, {"fannkey", an}};
    }
    // One "mention credits state" string per semester, such as "P 30 0". Ordering by key puts S3
    // before S4, as SetUp inserts them in that order.
    QStringList semestres(qlonglong idipl)
    {
        QStringList l;
        for (const auto& r : db->rows("SELECT IMRSEM_OBTENTION, IMRSEM_POINTS, IMRSEM_ETAT FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? "
                                      "ORDER BY IMRSEM_KEY",
                                      {idipl}))
            l << QStringLiteral("%1 %2 %3").arg(foundation::displayText(r[0])).arg(r[1].toDouble()).arg(r[2].toInt());
        return l;
    }
    // One "state mention1 mark1 mention2 mark2" string per result row, so an empty list means that
    // no result was written.
    QStringList bilan(qlonglong idipl)
    {
        QStringList l;
        const auto texte = [](const QVariant& v) {
            return foundation::isEmptyValue(v) ? QStringLiteral("-") : v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toDouble());
        };
        for (const auto& r : db->rows("SELECT BTIT_ETAT, BTIT_MENTION1, BTIT_NOTE1, BTIT_MENTION2, BTIT_NOTE2 FROM VREL_BILAN_TITRE WHERE IDIPL_NUMERO = ?", {idipl}))
            l << QStringLiteral("%1 %2 %3 %4 %5").arg(r[0].toInt()).arg(texte(r[1]), texte(r[2]), texte(r[3]), texte(r[4]));
        return l;
    }
};

// Compensation is tried with one semester, then both, then with a semester taken from another
// student. The first refusal must leave the rows intact, as the second call starts from them.
TEST_P(TitreProceduresTest, LaCompensationDUneAnnee)
{
    // One semester alone is no year: refused for its credits, nothing written.
    QVariantMap a = cle(arnaud);
    a["msemchaine"] = paires({{s3, 3}});
    EXPECT_EQ(appeler("pLmdInsBtitreCompensation", a, "Compensation du semestre 3 sans l'autre semestre de l'annee : credits insuffisants"),
              "ORA-20999");
    EXPECT_EQ(semestres(arnaud), QStringList({"Aj 0 0", "P 30 0"}));
    // Both: the one not acquired becomes compensated with its credits; the other stays.
    a["msemchaine"] = paires({{s3, 3}, {s4, 4}});
    EXPECT_EQ(appeler("pLmdInsBtitreCompensation", a), "");
    // S3 goes from "Aj 0" to "RC 30"; both states stay 0, so compensating does not validate.
    EXPECT_EQ(semestres(arnaud), QStringList({"RC 30 0", "P 30 0"}));
    // Another student's semester is not his.
    const qlonglong autre = db->rows("SELECT MIN(IMRSEM_KEY) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {avantBernard}).first()[0].toLongLong();
    // The key exists but belongs to BERNARD's registration, so the refusal comes from the owner
    // check and not from a missing row.
    a["msemchaine"] = paires({{autre, 3}, {s4, 4}});
    EXPECT_EQ(appeler("pLmdInsBtitreCompensation", a, QStringLiteral("Resultat de semestre inconnu pour cet etudiant : %1").arg(autre)), "ORA-20954");
}

TEST_P(TitreProceduresTest, UnSemestreAcquisApporteTousSesCredits)
{
    // S4's units gave 6 of its 30 credits: not acquired, it falls short; acquired, it brings all 30.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_POINTS = 6, IMRSEM_OBTENTION = 'Aj' WHERE IMRSEM_KEY = ?", {s4});
    QVariantMap a = cle(arnaud);
    a["ietudchaine"] = "3$14,25$$";
    // With S4 alone in the chain the total required is 30; with two semesters it is 60, as the
    // next test shows.
    a["msemchaine"] = paires({{s4, 4}});
    EXPECT_EQ(appeler("pLmdInsBtitre", a, "Credits insuffisants : 6 sur 30"), "ORA-20999");
    // Only the mention changes and the stored credits stay at 6, so the success that follows is
    // due to the mention alone.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_OBTENTION = 'P' WHERE IMRSEM_KEY = ?", {s4});
    EXPECT_EQ(appeler("pLmdInsBtitre", a), "");
    EXPECT_EQ(bilan(arnaud), QStringList({"1 RB 14.25 - -"}));
}

// Follows the result from refusal to validation, then the second session, then malformed input.
// Arguments a are kept from the first refusal and sent again once the compensation has brought
// S3's credits.
TEST_P(TitreProceduresTest, LeResultatDuDiplomeEtSesSemestres)
{
    QVariantMap a = cle(arnaud);
    // The mark uses a decimal comma and is stored as 14.25; the leading 3 comes back as the
    // mention RB. The fields after the mark are empty here.
    a["ietudchaine"] = "3$14,25$$";
    a["msemchaine"] = paires({{s3, 3}, {s4, 4}});
    // S3 has no credits: refused before anything is written.
    EXPECT_EQ(appeler("pLmdInsBtitre", a, "Credits insuffisants : 30 sur 60"), "ORA-20999");
    EXPECT_TRUE(bilan(arnaud).isEmpty());
    EXPECT_EQ(semestres(arnaud), QStringList({"Aj 0 0", "P 30 0"}));

    // Once compensated: the result of session 1, validated, and both semesters validated, S3 by
    // its first session, S4, the level's last, by the jury's session.
    QVariantMap c = cle(arnaud);
    c["msemchaine"] = paires({{s3, 3}, {s4, 4}});
    ASSERT_EQ(appeler("pLmdInsBtitreCompensation", c), "");
    EXPECT_EQ(appeler("pLmdInsBtitre", a), "");
    EXPECT_EQ(bilan(arnaud), QStringList({"1 RB 14.25 - -"}));
    // Validation moves the last figure, the state, from 0 to 1 and leaves mentions and credits
    // alone.
    EXPECT_EQ(semestres(arnaud), QStringList({"RC 30 1", "P 30 1"}));
    // A validated result is not written again.
    EXPECT_EQ(appeler("pLmdInsBtitre", a, QStringLiteral("Resultat du diplome deja valide : %1").arg(arnaud)), "ORA-20958");

    // Session 2 without semester ("#" turned into "RP": no mark), over a result left open.
    db->insertRow("VrelBilanTitre", {{"idiplNumero", bernard}, {"btitEtat", 0}, {"btitMention1", "Aj"}, {"btitNote1", 8}});
    // This year's registration of BERNARD has no semester results, which is why the chain of
    // semesters is just "$".
    QVariantMap b = cle(bernard, 2);
    b["ietudchaine"] = "1$$$";
    b["msemchaine"] = "$";
    EXPECT_EQ(appeler("pLmdInsBtitre", b), "");
    // The open row is updated, not doubled: session 1 keeps "Aj 8", session 2 gets RP without a
    // mark, and the state goes from 0 to 2.
    EXPECT_EQ(bilan(bernard), QStringList({"2 Aj 8 RP -"}));

    // Chains that do not read are refused.
    struct Cas {
        const char* ietud;
        const char* msem;
        const char* code;
    };
    const qlonglong claude = inscrire(41003, an, 2, "CLAUDE");
    // In order: a separator short, a mention key of 0, a mark of 21, a mark that is no number, and
    // a semester key without its number. Each case has a single fault, so the code returned points
    // to it.
    for (const Cas& x : {Cas{"3$14,25$", "$", "ORA-20955"}, Cas{"0$14$$", "$", "ORA-20956"}, Cas{"3$21$$", "$", "ORA-20957"},
                         Cas{"3$abc$$", "$", "ORA-20957"}, Cas{"3$12$$", "12$", "ORA-20953"}}) {
        QVariantMap m = cle(claude);
        m["ietudchaine"] = x.ietud;
        m["msemchaine"] = x.msem;
        // Only the title of the alert is given, so its message is not compared; the code is. It
        // must be scripted anew for each case, since appeler verifies the alerts at each call.
        alerts.expect("ERREUR...");
        EXPECT_EQ(appeler("pLmdInsBtitre", m), x.code) << x.ietud << " " << x.msem;
    }
    // The cases share one student, so a single check here shows that none of the five wrote a
    // result.
    EXPECT_TRUE(bilan(claude).isEmpty());
    // No session: refused.
    QVariantMap s = cle(claude, 0);
    s["ietudchaine"] = "3$12$$";
    s["msemchaine"] = "$";
    EXPECT_EQ(appeler("pLmdInsBtitre", s, "Session invalide : 0"), "ORA-20952");
}

// Gives the title twice, takes it back, then sends one wrong argument at a time. iftitetat is the
// switch: 1 gives, 0 takes back, other values such as 2 are refused.
TEST_P(TitreProceduresTest, LeTitreDonneEtRepris)
{
    // Filters on this year although the registration used is last year's: the title is filed under
    // the fannkey passed to the procedure.
    const auto titres = [&] {
        return db->rows("SELECT ETUD_NUMERO, IDIPL_NUMERO, FTIT_KEY FROM VREL_INSCRIPTION_TITRE WHERE FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = 2 AND FANN_KEY = ?",
                        {faculty.speLicenceInfo, an});
    };
    QVariantMap a{{"fspnkey", faculty.speLicenceInfo}, {"idiplanneesuivie", 2}, {"ftitkey", ftit},
                  {"idiplnumero", avantBernard}, {"iftitetat", 1}, {"fannkey", an}};
    EXPECT_EQ(appeler("pLmdInsBtitreTitre", a), "");
    EXPECT_EQ(appeler("pLmdInsBtitreTitre", a), ""); // given once
    ASSERT_EQ(titres().size(), 1);
    // The arguments carry no student number; 41002 is the one held by the registration.
    EXPECT_EQ(titres().first()[0].toInt(), 41002);
    EXPECT_EQ(titres().first()[1].toLongLong(), avantBernard);
    a["iftitetat"] = 0;
    EXPECT_EQ(appeler("pLmdInsBtitreTitre", a), "");
    EXPECT_TRUE(titres().isEmpty());
    a["iftitetat"] = 2;
    EXPECT_EQ(appeler("pLmdInsBtitreTitre", a, "Etat du titre invalide : 2"), "ORA-20961");
    a["iftitetat"] = 1;
    a["ftitkey"] = 0;
    EXPECT_EQ(appeler("pLmdInsBtitreTitre", a, "Titre inconnu : 0"), "ORA-20960");
    // The valid title key is put back before the registration is spoiled, so that this refusal can
    // come from the registration alone.
    a["ftitkey"] = ftit;
    a["idiplnumero"] = 0;
    EXPECT_EQ(appeler("pLmdInsBtitreTitre", a, "Inscription inconnue : 0"), "ORA-20951");
    // The title was already taken back above, so an empty list shows that the three refusals added
    // nothing.
    EXPECT_TRUE(titres().isEmpty());
}

// Each refusal starts from a fresh copy of the valid arguments with one value changed, and the
// same valid arguments succeed at the end. That success leaves the row the duplicate check needs.
TEST_P(TitreProceduresTest, LEtudiantEnAttente)
{
    // Reads the whole table without a filter, so a row written for any student would show.
    const auto attentes = [&] {
        QStringList l;
        for (const auto& r : db->rows("SELECT IDIPL_NUMERO, ETUD_NUMERO, ADR_NOM, FSPN_KEY_REF, FANN_KEY_REF, MPAR_KEY FROM VREL_INSCRIPTION_TITRE_ATTENTE"))
            l << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(r[0].toLongLong()).arg(r[1].toInt()).arg(r[2].toString()).arg(r[3].toLongLong()).arg(r[4].toInt()).arg(r[5].toLongLong());
        return l;
    };
    QVariantMap a{{"fannkey", an}, {"idiplnumero", avantBernard}, {"etudnumero", 41002}, {"fspnkey", faculty.speLicenceInfo},
                  {"idiplanneesuivie", 2}, {"mparkey", general}};
    // This year's registration is no earlier one; another student's is not his; a level apart.
    QVariantMap x = a;
    // bernard is the same student at the same level; only the year of the registration differs,
    // which isolates the check on earlier years.
    x["idiplnumero"] = bernard;
    EXPECT_EQ(appeler("pLmdInsBtitreAttente", x, QStringLiteral("L'inscription %1 n'est pas d'une annee anterieure").arg(bernard)), "ORA-20965");
    x = a;
    x["etudnumero"] = 41001;
    EXPECT_EQ(appeler("pLmdInsBtitreAttente", x, QStringLiteral("L'inscription %1 n'est pas celle de cet etudiant").arg(avantBernard)), "ORA-20963");
    x = a;
    x["idiplanneesuivie"] = 3;
    EXPECT_EQ(appeler("pLmdInsBtitreAttente", x, "NIVEAU different !"), "ORA-20964");
    // 30 credits only: refused for them.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_POINTS = 0 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?", {avantBernard, mrs4});
    EXPECT_EQ(appeler("pLmdInsBtitreAttente", a, "CREDITS insuffisants : 30"), "ORA-20999");
    EXPECT_TRUE(attentes().isEmpty());
    // Puts both semesters back to 30, so the 60 credits are there again and the same call passes.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_POINTS = 30 WHERE IDIPL_NUMERO = ?", {avantBernard});
    EXPECT_EQ(appeler("pLmdInsBtitreAttente", a), "");
    // The reference year stored is last year's, that of the registration, not the fannkey passed.
    // The name is not among the arguments either.
    EXPECT_EQ(attentes(), QStringList({QStringLiteral("%1 41002 BERNARD %2 %3 %4").arg(avantBernard).arg(faculty.speLicenceInfo).arg(avant).arg(general)}));
    // Twice: the unique key refuses.
    alerts.expect("ERREUR...");
    EXPECT_EQ(appeler("pLmdInsBtitreAttente", a), "ORA-00001");
}

// The waiting list's view: registrations of earlier years with their credits, not those whose
// title is given.
TEST_P(TitreProceduresTest, LaVueDesEtudiantsEnAttente)
{
    // Queries the view again at each call, so the same lambda serves before and after the title is
    // inserted. The year condition leaves out this year's registrations, and credits = 60 asks for
    // two full semesters.
    const auto liste = [&] {
        QStringList l;
        for (const auto& r : bus.fetchSansMessageEntityName("VVrelBilanMatriceAttente",
                                                            orm::Qualifier::parse("fspnKey = %@ and idiplAnneeSuivie = %@ and fannKey < %@ and credits = 60",
                                                                                  {faculty.speLicenceInfo, 2, an}),
                                                            {}))
            l << r->valueForKey("adrNom").toString();
        return l;
    };
    EXPECT_EQ(liste(), QStringList({"BERNARD"}));
    // The title is written straight into its table, without the procedure, so the change in the
    // list comes from the view itself.
    db->insertRow("VrelInscriptionTitre", {{"idiplNumero", avantBernard}, {"etudNumero", 41002}, {"fspnKey", faculty.speLicenceInfo},
                                           {"idiplAnneeSuivie", 2}, {"fannKey", avant}, {"ftitKey", ftit}});
    EXPECT_TRUE(liste().isEmpty());
}

// The backend's name becomes the test's suffix, so it must be unique and made of letters, digits
// or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Backends, TitreProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
