// The supplement's rubric texts on each kind of database: a track's row made by its first save,
// one number per rubric and one text per country and language under it, a save again changing
// the texts in place; refusals without a country, a language or a track write nothing. The views
// the helps and the grade bands read answer on both.
#include "BaseBilan.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "foundation/Value.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

namespace {

// The parameter names the kind of database. The keys used below (general, an, ec1, mrs2, faculty)
// are not set in this class: they come with BaseBilan, as do db and bus.
class FormationSupplementProceduresTest : public ::testing::TestWithParam<QString>, public BaseBilan {
public:
    // What the alert script reports becomes a test failure through this callback, without stopping
    // the test.
    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};

    void SetUp() override
    {
        ouvrirBase(GetParam());
    }
    // Builds a complete save for one country and language. It reads the database to fill
    // textechaine, so call it just before the save it serves: a map built earlier carries the
    // texts of that earlier moment.
    QVariantMap arguments(const char* pays, const char* langue, const QString& texte21, const QString& bandeA1 = {})
    {
        QVariantMap a{{"fspnkey", faculty.speLicenceInfo}, {"fhabniveau", 1}, {"mparkey", general}, {"fannkey", an},
                      {"cpays", pays}, {"clangue", langue}};
        // Eighteen rubrics hold a single space and the ten band texts below (a to e, 1 and 2) are
        // empty. Together they make the 28 texts the counts rely on.
        for (const char* n : {"21", "22", "23", "24", "25", "31", "32", "33", "41", "42", "43", "44", "45", "51", "52", "61", "62", "81"})
            a.insert(QStringLiteral("fsup%1").arg(QLatin1String(n)), QStringLiteral(" "));
        for (const char b : {'a', 'b', 'c', 'd', 'e'})
            for (int i = 1; i <= 2; ++i)
                a.insert(QStringLiteral("fsup44%1%2").arg(QLatin1Char(b)).arg(i), QString());
        // These two replace the fillers set by the loops, so they must come after them, and before
        // textechaine, which is worked out from the map as it stands.
        a["fsup21"] = texte21;
        a["fsup44a1"] = bandeA1;
        // Every rubric changed since what is stored now, as the window sends it.
        a.insert("textechaine", testing_support::textesCharges(*db, {"VrelFormationSupplement"},
                                                               {{"fspnKey", faculty.speLicenceInfo}, {"fhabNiveau", 1}, {"mparKey", general}, {"fannKey", an}},
                                                               pays, langue, a));
        return a;
    }
    // Runs the save and returns an empty string when it succeeds, otherwise the error code from
    // the procedure's result. The alert must be announced before the call, since the procedure
    // runs within it.
    QString appeler(const QVariantMap& a, const QString& alerte = {})
    {
        if (!alerte.isEmpty())
            alerts.expect("ERREUR...", alerte);
        const bool ok = bus.executerProcedure(QStringLiteral("pLmdUpdFsupplement"), a);
        alerts.verify();
        return ok ? QString() : bus.myExecutedProcResult().value("Erreur").toString();
    }
    // Follows the number held in the rubric's column to its text for one country and language. The
    // column name is pasted into the SQL because a bound value cannot stand for a column; pass
    // only literal names.
    QString texte(const char* colonne, const char* pays, const char* langue)
    {
        const auto r = db->rows(QString("SELECT t.TMU_TEXTE FROM VREL_FORMATION_SUPPLEMENT s JOIN PALST_TEXTE_MULTILINGUE t ON t.TMU_ORDRE = s.%1 "
                                        "WHERE s.MPAR_KEY = ? AND t.C_PAYS = ? AND t.C_LANGUE = ?")
                                    .arg(colonne),
                                {general, pays, langue});
        return r.isEmpty() ? QString("<none>") : foundation::displayText(r.first().first());
    }
    int compte(const QString& sql) { return db->rows(sql).value(0).value(0).toInt(); }
};

TEST_P(FormationSupplementProceduresTest, TextsKeptPerCountryAndLanguageUnderOneNumber)
{
    EXPECT_EQ(appeler(arguments("FR", "FR", "Licence", "16 - 18")), "");
    EXPECT_EQ(compte("SELECT COUNT(*) FROM VREL_FORMATION_SUPPLEMENT"), 1);
    EXPECT_EQ(compte("SELECT COUNT(*) FROM PALST_TEXTE_MULTILINGUE"), 28) << "one text per rubric and band";
    EXPECT_EQ(texte("FSUP21", "FR", "FR"), "Licence");
    EXPECT_EQ(texte("FSUP44_A1", "FR", "FR"), "16 - 18");
    // Kept before the next saves to prove that they reuse the rubric's number rather than draw a
    // new one.
    const QVariant numero = db->rows("SELECT FSUP21 FROM VREL_FORMATION_SUPPLEMENT").value(0).value(0);

    EXPECT_EQ(appeler(arguments("GB", "EN", "Bachelor")), "");
    EXPECT_EQ(appeler(arguments("FR", "FR", "Licence d'informatique", "15 - 18")), "");
    EXPECT_EQ(compte("SELECT COUNT(*) FROM VREL_FORMATION_SUPPLEMENT"), 1);
    // 28 texts for FR/FR plus 28 for GB/EN. Had the second French save inserted its texts, the
    // count would be 84.
    EXPECT_EQ(compte("SELECT COUNT(*) FROM PALST_TEXTE_MULTILINGUE"), 56) << "a save again changes its texts in place";
    EXPECT_EQ(db->rows("SELECT FSUP21 FROM VREL_FORMATION_SUPPLEMENT").value(0).value(0).toLongLong(), numero.toLongLong());
    EXPECT_EQ(texte("FSUP21", "FR", "FR"), "Licence d'informatique");
    EXPECT_EQ(texte("FSUP21", "GB", "EN"), "Bachelor");
    EXPECT_EQ(texte("FSUP44_A1", "FR", "FR"), "15 - 18");
}

// Two users on one track's texts: a save writes the rubrics its window changed, each as loaded.
TEST_P(FormationSupplementProceduresTest, ASaveWritesTheRubricsItChangedAsItLoadedThem)
{
    ASSERT_EQ(appeler(arguments("FR", "FR", "Licence")), "");
    const QVariantMap cle{{"fspnKey", faculty.speLicenceInfo}, {"fhabNiveau", 1}, {"mparKey", general}, {"fannKey", an}};
    // Takes a snapshot of one rubric as stored now, where arguments() covers the whole map. The
    // rubrics named in the snapshot are the ones a save treats as changed.
    const auto charge = [&](const char* rubrique) {
        return testing_support::textesCharges(*db, {"VrelFormationSupplement"}, cle, "FR", "FR", {{rubrique, 0}});
    };
    // Both windows load; the other user changes the first rubric.
    const QString premiere = charge("fsup21"), seconde = charge("fsup22");
    // arguments() has put a snapshot of every rubric in the map; the next line narrows it to the
    // first one.
    QVariantMap autre = arguments("FR", "FR", "Licence professionnelle");
    autre["textechaine"] = premiere;
    ASSERT_EQ(appeler(autre), "");
    // This window changed the second rubric only: the first stays the other user's.
    QVariantMap a = arguments("FR", "FR", "Licence");
    a["fsup22"] = "Trois ans";
    a["textechaine"] = seconde;
    EXPECT_EQ(appeler(a), "");
    // The map still carries "Licence" for fsup21, but its snapshot names fsup22 alone, so the
    // older text must not overwrite the other user's.
    EXPECT_EQ(texte("FSUP21", "FR", "FR"), "Licence professionnelle");
    EXPECT_EQ(texte("FSUP22", "FR", "FR"), "Trois ans");
    // Changing the first rubric from what it loaded is refused, naming it.
    a["textechaine"] = premiere;
    // The snapshot says "Licence" while the database now holds "Licence professionnelle". That
    // mismatch is what refuses the save, even though the text sent equals the one loaded.
    EXPECT_EQ(appeler(a, QString::fromUtf8("Le texte « fsup21 » a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                          "Rechargez puis enregistrez de nouveau.")),
              "ORA-20973");
    EXPECT_EQ(texte("FSUP21", "FR", "FR"), "Licence professionnelle");
}

TEST_P(FormationSupplementProceduresTest, RefusalsWriteNothing)
{
    struct Cas {
        const char* nom;
        const char* cle;
        const char* alerte;
        const char* code;
    } cas[] = {
        {"no country", "cpays", "Il faut choisir un PAYS !", "ORA-20301"},
        {"no language", "clangue", "Il faut choisir une LANGUE !", "ORA-20302"},
        {"no track", "mparkey", "Il faut choisir un parcours du diplome !", "ORA-20344"},
        {"no year", "fannkey", "Il faut choisir un parcours du diplome !", "ORA-20344"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // A fresh, valid map each time, so that the key emptied next is the only possible reason
        // for the refusal.
        QVariantMap a = arguments("FR", "FR", "Licence");
        a[QLatin1String(c.cle)] = QString();
        EXPECT_EQ(appeler(a, QLatin1String(c.alerte)), c.code);
    }
    // Checked once after the four refusals: a row left by any of them would show here.
    EXPECT_EQ(compte("SELECT COUNT(*) FROM VREL_FORMATION_SUPPLEMENT"), 0);
    EXPECT_EQ(compte("SELECT COUNT(*) FROM PALST_TEXTE_MULTILINGUE"), 0);
}

// The views of the helps and of the grade bands: bodies that answer where the database keeps
// something, and no row where it keeps nothing.
TEST_P(FormationSupplementProceduresTest, ViewsOfTheHelpsAndTheGradeBands)
{
    // An empty format passes a null qualifier, which reads the view unfiltered.
    auto lire = [&](const char* vue, const QString& format = {}, const QVariantList& valeurs = {}) {
        return bus.fetchArray(QLatin1String(vue), format.isEmpty() ? orm::QualifierPtr() : orm::Qualifier::parse(format, valeurs), {});
    };
    const auto diplome = lire("VVrelPrintSupplement21", "fspnKey = %@ and fhabNiveau = %@ and fannKey = %@", {faculty.speLicenceInfo, 1, an});
    // ASSERT rather than EXPECT, because first() on an empty list is invalid.
    ASSERT_EQ(diplome.size(), 1);
    EXPECT_EQ(diplome.first()->valueForKey("returnValue").toString(), "Licence Informatique - Informatique generale");

    // The organisation text of the speciality in its country and language.
    db->insertRow("PalstTexteMultilingue", {{"tmuOrdre", 77}, {"cPays", "FR"}, {"cLangue", "FR"}, {"tmuTexte", "Temps plein"}});
    // fcomOrgDescriptif holds the number of the text inserted just above; without that link the
    // view has no text to return.
    db->insertRow("VrelFormationComplementHabi", {{"fspnKey", faculty.speLicenceInfo}, {"fannKey", an}, {"fcomOrgDescriptif", 77}});
    const auto organisation = lire("VVrelPrintSupplement41", "fspnKey = %@ and fannKey = %@ and cPays = %@ and cLangue = %@",
                                   {faculty.speLicenceInfo, an, "FR", "FR"});
    ASSERT_EQ(organisation.size(), 1);
    EXPECT_EQ(organisation.first()->valueForKey("returnValue").toString(), "Temps plein");
    // Text 77 exists in French only, so asking for English gives no row rather than the French
    // text.
    EXPECT_TRUE(lire("VVrelPrintSupplement41", "cLangue = %@", {"EN"}).isEmpty());

    for (const char* vide : {"VVrelPrintSupplement31", "VVrelPrintSupplement32", "VVrelPrintSupplement33", "VVrelPrintSupplement43",
                             "VVrelPrintSupplement44", "VVrelPrintSupplement45", "VVrelPrintSupplement51", "VVrelPrintSupplement52",
                             "VVrelPrintSupplement61", "VVrelPrintSupplement62"})
        EXPECT_TRUE(lire(vide).isEmpty()) << vide;

    // The element of the curriculum with its languages.
    db->insertRow("VrelMaquetteEcLangues", {{"mecKey", ec1}, {"fannKey", an}, {"cLangue", "EN"}});
    // The condition crosses the relation to the languages: the EN row inserted above differs from
    // FR and so lets the element through.
    const auto elements = lire("VVrelRechercheEcSupplement", "fspnKey = %@ and toVrelMaquetteEcLangues.cLangue <> %@", {faculty.speLicenceInfo, "FR"});
    ASSERT_EQ(elements.size(), 1);
    EXPECT_EQ(elements.first()->valueForKey("mecKey").toLongLong(), ec1);

    // The graduates with their average; a failed result is not one.
    auto inscrire = [&](int numero, const char* mention, const QVariant& note) {
        // The key returned by this insert ties the semester and the result below to the same
        // enrolment.
        const qlonglong i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", an}, {"adrNom", "NOM"}, {"fspnKey", faculty.speLicenceInfo},
                                                                      {"idiplAnneeSuivie", 1}})
                                .toLongLong();
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs2}, {"fannKey", an}});
        db->insertRow("VrelBilanTitre", {{"idiplNumero", i}, {"btitMention1", mention}, {"btitNote1", note}, {"btitEtat", 1}});
    };
    inscrire(60001, "RB", 14.5);
    // This student has an average too, so the nil test in the qualifier does not remove the row:
    // the failed mention has to.
    inscrire(60002, "Aj", 8);
    // The track is accepted either through the semester's place in the curriculum or directly on
    // the row. Here inscrire() gives the enrolment no mparKey, only the semester mrs2.
    const auto diplomes = lire("VVrelPrintAttestation1",
                               "fannKey = %d and fspnKey = %d and idiplAnneeSuivie = %d and etudEtat > 0 and "
                               "(toVrelInscriptionSemestre.toVrelMaquetteRepartitionSem.mparKey = %d or mparKey = %d) and ietudMoyenne1 != nil",
                               {an, faculty.speLicenceInfo, 1, general, general});
    ASSERT_EQ(diplomes.size(), 1);
    EXPECT_DOUBLE_EQ(diplomes.first()->valueForKey("ietudMoyenne1").toDouble(), 14.5);
}

// The database name becomes the end of the test name, so it may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Backends, FormationSupplementProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
