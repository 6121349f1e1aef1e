// The procedures that repair the administrative registrations of a diploma year, and the views of
// the student file, on each kind of database.
#include "FacultyFixture.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test starts from a fresh database holding the faculty, one student file and one
// unidentified registration. The runner works on the database, so db is declared before it and
// destroyed after it.
class RegistrationFixesTest : public ::testing::TestWithParam<QString> {
public:
    std::unique_ptr<database::Database> db;
    std::unique_ptr<database::ProcedureRunner> runner;
    testing_support::Faculty faculty;
    testing_support::DossierEtudiant dossier;
    // The key of the unidentified registration, not the number of its student, which is 99000001.
    // The tests pass the number to the procedure and look for rows by this key.
    qlonglong inconnu = 0;

    // The order matters: the student file is loaded with the faculty's keys, and the unidentified
    // registration is entered under the computing licence that the faculty fixture made. Its type
    // "9" is the one the tests give to unidentified registrations; known ones get "1".
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        faculty = testing_support::loadFacultyFixture(*db);
        dossier = testing_support::loadStudentFile(*db, faculty);
        inconnu = inscrire(99000001, faculty.speLicenceInfo, 2, "9");
    }

    qlonglong inscrire(qlonglong numero, qlonglong spe, int niveau, const char* type)
    {
        // Answers the key the database made for the registration. The year is fixed at 2025, the
        // year that the procedure calls below pass too.
        return db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", 2025}, {"fspnKey", spe}, {"idiplAnneeSuivie", niveau},
                                                         {"idiplTypeInscription", type}, {"adrNom", "X"}})
            .toLongLong();
    }
    // A registration of the computing licence's second level, by name.
    qlonglong inscrireNomme(qlonglong numero, const char* nom, const char* prenom, const char* type)
    {
        // The names matter where a refusal is compared word for word, as it prints them: "DURAND
        // Paul". Licence and level are fixed because an identification between two levels is
        // refused before any result is compared.
        return db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", 2025}, {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 2},
                                                         {"idiplTypeInscription", type}, {"adrNom", nom}, {"adrPrenom", prenom}})
            .toLongLong();
    }
    QString t(const char* entite) { return db->tableFor(QLatin1String(entite)); }
    QList<QVariantList> lignes(const QString& sql, const QVariantList& binds = {}) { return db->rows(sql, binds); }
    // The two sides are named differently: the known one by student number and registration key,
    // the unidentified one by its student number alone. A refusal comes back in the outcome's
    // error, so callers must look at ok.
    database::CallOutcome identifier(qlonglong etud, qlonglong idipl, qlonglong ietud)
    {
        return runner->call("pLmdUpdIetudiant", {{"etudnumero", etud}, {"idiplnumero", idipl}, {"ietudnumero", ietud}, {"fannkey", 2025}});
    }
};

TEST_P(RegistrationFixesTest, TheFileViewsReadCivilDataAddressesAndCredits)
{
    const auto fiche = lignes(QStringLiteral("SELECT ADR_CIVILITE, NAIS_C_DPT, ADRP_VILLE, ADRS_CP, ADRS_LIGNE2 FROM %1 WHERE IDIPL_NUMERO = ?")
                                  .arg("V_VREL_INSCRIPTION_ETUDIANT2"),
                              {dossier.idiplCourant});
    ASSERT_EQ(fiche.size(), 1);
    EXPECT_EQ(fiche[0][0].toString(), "MME");
    EXPECT_EQ(fiche[0][1].toString(), "035");
    EXPECT_EQ(fiche[0][2].toString(), "RENNES");
    EXPECT_EQ(fiche[0][3].toString(), "29200");
    // A null and an empty text both pass, as a null converts to an empty string.
    EXPECT_TRUE(fiche[0][4].toString().isEmpty());
    // A registration without civil data is still listed.
    EXPECT_EQ(lignes(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDIPL_NUMERO = ?").arg("V_VREL_INSCRIPTION_ETUDIANT2"), {inconnu})[0][0].toInt(), 1);

    QStringList credits;
    // Each row becomes "year:credits", so one comparison covers the values, their order and the
    // number of rows: 45 credits in 2023 give "2023:45". A null would be read as 0.
    for (const auto& r : lignes(QStringLiteral("SELECT FANN_KEY, CREDITS FROM %1 WHERE ETUD_NUMERO = ? ORDER BY FANN_KEY").arg("V_VREL_CURSUS_ETUDIANT"),
                                {dossier.etudNumero}))
        credits << QStringLiteral("%1:%2").arg(r[0].toInt()).arg(r[1].toDouble());
    EXPECT_EQ(credits, (QStringList{"2023:45", "2024:60", "2025:0"})) << "a registration without semester has no credit";
}

TEST_P(RegistrationFixesTest, IdentificationMergesTheUnidentifiedRegistrationOrRefuses)
{
    // Serves twice: as a target the procedure must refuse, and at the end as a bystander that the
    // successful merge must leave in place.
    const qlonglong autreInconnu = inscrire(99000002, faculty.speLicenceInfo, 2, "9");
    const qlonglong niveau1 = inscrire(21009999, faculty.speLicenceInfo, 1, "1");
    // The inner insert makes the semester and hands its key to the placement; the placement's key
    // is what the registration rows refer to.
    const QVariant bloc = db->insertRow("VrelMaquetteRepartitionSem",
                                        {{"mparKey", dossier.parcoursInfo}, {"msemKey", db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 3}})}, {"fannKey", 2025}});
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", inconnu}, {"mrsemKey", bloc}, {"fannKey", 2025}, {"imrsemPoints", 30}});
    // Both hold element 502: the mark entered before identification must survive the merge.
    for (int ec : {501, 502})
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", inconnu}, {"mrecKey", ec}, {"fannKey", 2025}, {"imrecSession1", 14.5}, {"imrecDispense", 4}});
    // The known side has element 502 without a mark and with exemption 0, against 14.5 and
    // exemption 4 on the other side. Element 501 has no rival and just has to move.
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", dossier.idiplCourant}, {"mrecKey", 502}, {"fannKey", 2025}, {"imrecDispense", 0}});
    // Examination elements are named by two columns; an element of 2024 was carried into the
    // unidentified registration.
    for (const char* elt : {"E1", "E2"})
        db->insertRow("VrelInscriptionElt", {{"idiplNumero", inconnu}, {"mecKey", 7}, {"eeltCode", elt}, {"fannKey", 2025}, {"ierelDispense", 9}});
    // E1 exists on both sides with different exemptions and no mark, E2 on the unidentified side
    // alone. The two exemption values, 0 and 9, show afterwards which row was kept.
    db->insertRow("VrelInscriptionElt", {{"idiplNumero", dossier.idiplCourant}, {"mecKey", 7}, {"eeltCode", "E1"}, {"fannKey", 2025}, {"ierelDispense", 0}});
    // Here the unidentified registration is named in the destination column, while the row itself
    // belongs to the 2024 registration. A merge that looked at idiplNumero alone would leave this
    // reference behind.
    db->insertRow("VrelInscriptionEcPatrimoine", {{"idiplNumero", dossier.idipl2024}, {"mrecKey", 601}, {"fannKey", 2024}, {"idiplNumeroTo", inconnu}});

    struct Refus {
        qlonglong etud, idipl, ietud;
        const char* code;
    };
    // The refusals run before the successful call on the same rows, so one that had moved
    // something would spoil the checks that follow. Each row breaks one condition, and the code
    // tells which condition answered.
    for (const Refus& r : {Refus{dossier.etudNumero, dossier.idipl2024, 99000001, "ORA-20064"}, // not this year's registration
                           Refus{99000002, autreInconnu, 99000001, "ORA-20065"},                // another unidentified one
                           Refus{99000001, inconnu, 99000001, "ORA-20065"},                     // itself
                           Refus{dossier.etudNumero, dossier.idiplCourant, 12345, "ORA-20067"}, // no unidentified registration
                           Refus{21009999, niveau1, 99000001, "ORA-20068"}}) {                  // another level
        const auto refus = identifier(r.etud, r.idipl, r.ietud);
        EXPECT_FALSE(refus.ok);
        EXPECT_TRUE(refus.error.startsWith(QLatin1String(r.code))) << refus.error.toStdString();
    }
    // After five refusals the unidentified registration still has both its elements, 501 and 502.
    EXPECT_EQ(lignes(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDIPL_NUMERO = ?").arg(t("VrelInscriptionEc")), {inconnu})[0][0].toInt(), 2);

    // The same target as in the fourth refusal, this time with a number that does belong to an
    // unidentified registration.
    const auto fait = identifier(dossier.etudNumero, dossier.idiplCourant, 99000001);
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    EXPECT_TRUE(lignes(QStringLiteral("SELECT 1 FROM %1 WHERE IDIPL_NUMERO = ?").arg(t("VrelInscriptionEtudiant")), {inconnu}).isEmpty());
    EXPECT_EQ(lignes(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?").arg(t("VrelInscriptionSemestre")),
                     {dossier.idiplCourant, bloc})[0][0]
                  .toInt(),
              1);
    QStringList ec;
    // The query has no filter on the registration, so a row left behind or doubled would show in
    // the list as well. The registration key is turned into "martin" or "autre" because its value
    // changes from run to run.
    for (const auto& r : lignes(QStringLiteral("SELECT IDIPL_NUMERO, MREC_KEY, IMREC_SESSION1, IMREC_DISPENSE FROM %1 ORDER BY MREC_KEY").arg(t("VrelInscriptionEc"))))
        ec << QStringLiteral("%1:%2:%3:%4").arg(r[0].toLongLong() == dossier.idiplCourant ? "martin" : "autre").arg(r[1].toInt()).arg(r[2].toDouble()).arg(r[3].toInt());
    EXPECT_EQ(ec, (QStringList{"martin:501:14.5:4", "martin:502:14.5:4"})) << "the known row holds no result: the unidentified one replaces it whole";
    QStringList elements;
    for (const auto& r : lignes(QStringLiteral("SELECT IDIPL_NUMERO, EELT_CODE, IEREL_DISPENSE FROM %1 ORDER BY EELT_CODE").arg(t("VrelInscriptionElt"))))
        elements << QStringLiteral("%1:%2:%3").arg(r[0].toLongLong() == dossier.idiplCourant ? "martin" : "autre", r[1].toString()).arg(r[2].toInt());
    // Neither E1 row holds a mark, so the known one stays with its exemption 0 and the 9 is
    // dropped. E2 had no rival and arrives with its 9 intact.
    EXPECT_EQ(elements, (QStringList{"martin:E1:0", "martin:E2:9"}));
    EXPECT_EQ(lignes(QStringLiteral("SELECT IDIPL_NUMERO_TO FROM %1").arg(t("VrelInscriptionEcPatrimoine")))[0][0].toLongLong(), dossier.idiplCourant);
    // The other unidentified registration is untouched.
    EXPECT_EQ(lignes(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDIPL_NUMERO = ?").arg(t("VrelInscriptionEtudiant")), {autreInconnu})[0][0].toInt(), 1);
}

TEST_P(RegistrationFixesTest, TakeOverMovesARegistrationOfATargetIntoTheSourceOfItsLink)
{
    const qlonglong info = faculty.speLicenceInfo, math = faculty.speLicenceMath;
    // The registration starts in the mathematics licence at level 1, the target of the link that
    // the calls below name.
    const qlonglong bernard = inscrire(21005555, math, 1, "1");
    // The "from" pair is the source of the link and the "to" pair its target, so the registration
    // travels against the names: it stands in speTo at niveauTo and ends in speFrom at niveauFrom.
    const auto reprendre = [&](qlonglong idipl, qlonglong speFrom, int niveauFrom, qlonglong speTo, int niveauTo) {
        return runner->call("pLmdUpdIetudiantSwap", {{"idiplnumero", idipl}, {"fspnkeyfrom", speFrom}, {"idiplniveaufrom", niveauFrom},
                                                     {"fspnkeyto", speTo}, {"idiplniveauto", niveauTo}, {"fannkey", 2025}});
    };
    // No link from the second level; a registration that is not in the link's target.
    EXPECT_TRUE(reprendre(bernard, info, 2, math, 1).error.startsWith("ORA-20070"));
    // The link exists this time, but the student of the file is registered in computing and not in
    // mathematics, hence another code than the line above.
    EXPECT_TRUE(reprendre(dossier.idiplCourant, info, 1, math, 1).error.startsWith("ORA-20071"));
    const auto fait = reprendre(bernard, info, 1, math, 1);
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    // The insert gave no grade, diploma abbreviation or domain. Reading them with the speciality
    // and level shows that the descriptive columns agree with the place the registration was moved
    // to.
    const auto r = lignes(QStringLiteral("SELECT FSPN_KEY, IDIPL_ANNEE_SUIVIE, FGRA_CODE, FDIP_ABREVIATION, FDOM_CODE FROM %1 WHERE IDIPL_NUMERO = ?")
                              .arg(t("VrelInscriptionEtudiant")),
                          {bernard});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0].toLongLong(), info);
    EXPECT_EQ(r[0][1].toInt(), 1);
    EXPECT_EQ(r[0][2].toString(), "L");
    EXPECT_EQ(r[0][3].toString(), "LINF");
    EXPECT_EQ(r[0][4].toString(), "STS");
    // Taken over once: it is no longer in the target.
    EXPECT_TRUE(reprendre(bernard, info, 1, math, 1).error.startsWith("ORA-20071"));
}

// Whether the identification writes a table: the administrative application's tables and the
// read-only ones are not its to change.
bool ecriteParLIdentification(const orm::Entity& e)
{
    // One Read guard is enough to exclude a table, whatever other guards it has. Views and the
    // palst namespace are excluded by the last line.
    for (const auto& g : e.guards)
        if (g.kind == orm::EntityGuard::Kind::Read)
            return false;
    return !e.isView && e.nameSpace != QLatin1String("palst");
}

// Every table of the model that carries a registration number, read apart from the procedure:
// columns named after the registration number, and keys of a relationship to the registration.
// The registrations themselves are left out; a table keyed by the number alone is not.
QList<QPair<QString, QString>> tablesPortantLInscription(const orm::Model& modele)
{
    // One pair for each column, not for each table: a table with two columns that name a
    // registration appears twice, and the tests handle each column separately.
    QList<QPair<QString, QString>> porteurs; // entity, attribute
    for (const QString& nom : modele.entityNames()) {
        const orm::Entity& e = modele.entityOrThrow(nom);
        if (!ecriteParLIdentification(e))
            continue;
        QStringList attributs;
        // The test is on the beginning of the column name, so a column such as IDIPL_NUMERO_TO is
        // taken with IDIPL_NUMERO.
        for (const auto& a : e.attributes)
            if (a.column.startsWith(QLatin1String("IDIPL_NUMERO")))
                attributs << a.name;
        // Finds the keys whose column name does not give them away, through the joins that end on
        // the registration's idiplNumero. The check on the list keeps an attribute already found
        // by name from being added twice.
        for (const auto& r : e.relationships)
            if (r.destination == QLatin1String("VrelInscriptionEtudiant"))
                for (const auto& j : r.joins)
                    if (j.destinationAttribute == QLatin1String("idiplNumero") && !attributs.contains(j.sourceAttribute))
                        attributs << j.sourceAttribute;
        if (e.name == QLatin1String("VrelInscriptionEtudiant"))
            continue;
        for (const QString& a : attributs)
            porteurs << qMakePair(e.name, a);
    }
    return porteurs;
}

// A row of any table: each required column gets a fresh value of its type, and each parent the
// database enforces is made first.
class LignesFactices {
public:
    // The database is held by reference and must outlive this object. Use one object for all the
    // rows of a test: its counter is what keeps their values apart.
    explicit LignesFactices(database::Database& db) : db_(db) {}

    // The map is a copy, so the values filled in along the way are lost to the caller, who gets
    // the key alone. insererEtLire is for a caller who needs the whole row.
    QVariant inserer(const QString& entite, QVariantMap valeurs) { return creer(entite, valeurs); }
    // The same, answering every value written, the key the database made included.
    QVariantMap insererEtLire(const QString& entite, QVariantMap valeurs)
    {
        const QVariant cle = creer(entite, valeurs);
        // A generated key is missing from the filled values, because remplir leaves it to the
        // database; it is added from the insert's answer.
        for (const orm::Attribute* a : db_.model().entityOrThrow(entite).primaryKeys())
            if (a->generated)
                valeurs.insert(a->name, cle);
        return valeurs;
    }

private:
    // Answers the key the database made; valeurs receives every value written.
    QVariant creer(const QString& entite, QVariantMap& valeurs)
    {
        const orm::Entity& e = db_.model().entityOrThrow(entite);
        for (const auto& r : e.relationships) {
            const orm::Entity* parent = db_.model().entity(r.destination);
            // A relationship skipped here gets no parent row. If its column is required, remplir
            // still gives it a value, which is enough because no parent is looked up for it. An
            // optional foreign key is not skipped and gets a parent too.
            if (r.toMany || !r.foreignKey || !parent || parent->isView || parent->nameSpace != e.nameSpace)
                continue;
            // When the caller gave every column of the join, the parent is taken to exist already.
            // When some are missing, a new parent is made and its values replace even the given
            // ones. A chain of enforced parents must come to an end or be cut by a given value, as
            // creer calls itself for each.
            bool fixe = true;
            for (const auto& j : r.joins)
                fixe = fixe && valeurs.contains(j.sourceAttribute);
            if (fixe)
                continue;
            QVariantMap lignePere;
            const QVariant cle = creer(parent->name, lignePere);
            for (const auto& j : r.joins) {
                const orm::Attribute* d = parent->attribute(j.destinationAttribute);
                // A generated key of the parent is known only from the answer of its insert; any
                // other joined column is read from the values written into the parent row.
                valeurs.insert(j.sourceAttribute, d->primaryKey && d->generated ? cle : lignePere.value(j.destinationAttribute));
            }
        }
        // Filling comes after the parents. Done before, it would give a required foreign key a
        // fresh number that no parent row has.
        valeurs = remplir(e, valeurs);
        return db_.insertRow(entite, valeurs);
    }

    QVariantMap remplir(const orm::Entity& e, QVariantMap valeurs)
    {
        for (const auto& a : e.attributes) {
            // Left alone are the columns already given, the keys the database makes and the
            // optional columns. A primary key that is not generated is filled even when it is
            // declared as allowing null.
            if (valeurs.contains(a.name) || (a.primaryKey && a.generated) || (a.allowsNull && !a.primaryKey))
                continue;
            ++compteur_;
            switch (a.type) {
            // The first integer made is 700001, then upwards. Decimals, dates and binary data are
            // constants, so two rows of one table differ by their integers and texts.
            case orm::AttributeType::Integer: valeurs.insert(a.name, 700000 + compteur_); break;
            case orm::AttributeType::Decimal: valeurs.insert(a.name, 1); break;
            case orm::AttributeType::Date: valeurs.insert(a.name, QDate(2025, 1, 1)); break;
            case orm::AttributeType::DateTime: valeurs.insert(a.name, QDateTime(QDate(2025, 1, 1), QTime(8, 0))); break;
            case orm::AttributeType::Data: valeurs.insert(a.name, QByteArray("x")); break;
            case orm::AttributeType::Text: {
                const QString texte = QStringLiteral("T%1").arg(compteur_);
                // The end of the text is kept, because that is where the counter varies: T123 in a
                // column of width 2 gives 23, while its beginning would give T1 for many rows. A
                // width of 0 leaves the text whole.
                valeurs.insert(a.name, a.width > 0 ? texte.right(a.width) : texte);
                break;
            }
            }
        }
        return valeurs;
    }

    database::Database& db_;
    // Counts over all rows and tables made by one object, parents included, and is not reset.
    int compteur_ = 0;
};

TEST_P(RegistrationFixesTest, IdentificationLeavesNothingOnTheUnidentifiedRegistrationInAnyTable)
{
    // The list comes from the model, so a table added later with a registration number is tested
    // without a change here. The named tables checked next keep an empty or shortened list from
    // passing.
    const auto porteurs = tablesPortantLInscription(db->model());
    QStringList entites;
    for (const auto& p : porteurs)
        entites << p.first;
    // The walk sees the tables that hold marks, seats and deliberation results.
    for (const char* attendue : {"VrelInscriptionEc", "VrelInscriptionElt", "VrelInscriptionExamen", "VrelInscriptionDivers", "VrelInscriptionCompensation"})
        EXPECT_TRUE(entites.contains(QLatin1String(attendue))) << attendue;

    LignesFactices lignesFactices(*db);
    for (const auto& [entite, attribut] : porteurs) {
        try {
            // Only the column under test is given; the rest of the row, with its parents, is made
            // up.
            lignesFactices.inserer(entite, {{attribut, inconnu}});
        } catch (const std::exception& erreur) {
            // An insert the database refuses is reported with the name of its table, and FAIL
            // leaves the test there, before an identification on incomplete data.
            FAIL() << entite.toStdString() << ": " << erreur.what();
        }
    }
    const auto fait = identifier(dossier.etudNumero, dossier.idiplCourant, 99000001);
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    // Two counts for each column, since a merge that simply deleted the rows would satisfy the
    // first. The second asks for at least one row, not exactly one, as the known registration may
    // hold others.
    for (const auto& [entite, attribut] : porteurs) {
        const QString colonne = db->model().entityOrThrow(entite).attribute(attribut)->column;
        EXPECT_EQ(lignes(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(t(entite.toLatin1().constData()), colonne), {inconnu})[0][0].toInt(), 0)
            << entite.toStdString() << "." << colonne.toStdString() << " still holds the unidentified registration";
        EXPECT_GE(lignes(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(t(entite.toLatin1().constData()), colonne), {dossier.idiplCourant})[0][0].toInt(), 1)
            << entite.toStdString() << "." << colonne.toStdString() << " lost its row";
    }
}

TEST_P(RegistrationFixesTest, IdentificationKeepsTheSeatsAndDeliberationResultsOfTheUnidentifiedRegistration)
{
    // The unidentified student follows an element and sat two of its examinations: A alone, B
    // where the known registration has a seat without mark too.
    LignesFactices lignesFactices(*db);
    // Making the placement also makes the parents its foreign keys need.
    const QVariant placement = lignesFactices.inserer("VrelMaquetteRepartitionEc", {{"fannKey", 2025}});
    // inserer answers the placement's own key, so the element's key is read back from the row.
    const QVariant mec = lignes(QStringLiteral("SELECT MEC_KEY FROM %1").arg(t("VrelMaquetteRepartitionEc")))[0][0];
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", inconnu}, {"mrecKey", placement}, {"fannKey", 2025}, {"imrecSemestre", 1}, {"imrecDispense", 0}});
    const auto examen = [&](const char* elt) {
        return lignesFactices.inserer("VrelExamenEntete", {{"mecKey", mec}, {"fannKey", 2025}, {"eeltCode", elt}, {"eentSemestre", 1}, {"eentSession", 1},
                                                  {"eentTraite", 2}, {"eentNoteBase", 20}});
    };
    const QVariant a = examen("A"), b = examen("B");
    // A seat carries both the registration and the student number, and the two must name the same
    // person. The number is derived from the registration, which works for the two registrations
    // of this test alone.
    const auto siege = [&](const QVariant& eent, qlonglong idipl, const QVariant& note) {
        db->insertRow("VrelInscriptionExamen", {{"eentKey", eent}, {"idiplNumero", idipl}, {"etudNumero", idipl == inconnu ? 99000001 : dossier.etudNumero}, {"ieentNom", "X"},
                                                {"ieentValidite", "O"}, {"ieentAnonymat", "ANO"}, {"ieentNoteDefinitive", note}, {"ieentAbsence", 0}});
    };
    siege(a, inconnu, 14);
    siege(b, inconnu, 12);
    // Examination B now has two seats, 12 on the unidentified side and no mark on the known one; A
    // has a single seat with 14. One seat for each examination, with 14 and 12, is expected in the
    // end.
    siege(b, dossier.idiplCourant, QVariant());
    // A compensation result on each side for the same rule, and one the known registration lacks.
    const QVariant bloc = db->insertRow("VrelMaquetteRepartitionSem",
                                        {{"mparKey", dossier.parcoursInfo}, {"msemKey", db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 1}})}, {"fannKey", 2025}});
    // C1 and C2 are both entered on the unidentified side with a first session result. The known
    // side gets C1 alone, for the second session, so the C1 rows complete each other without a
    // conflict.
    for (const char* niveau : {"C1", "C2"})
        db->insertRow("VrelInscriptionCompensation", {{"idiplNumero", inconnu}, {"mrsemKey", bloc}, {"mcomNiveau", niveau}, {"fannKey", 2025},
                                                      {"icomNote1", 11.5}, {"icomResultat1", "ADM"}});
    db->insertRow("VrelInscriptionCompensation", {{"idiplNumero", dossier.idiplCourant}, {"mrsemKey", bloc}, {"mcomNiveau", "C1"}, {"fannKey", 2025},
                                                  {"icomNote2", 12}, {"icomResultat2", "ADM"}});

    const auto fait = identifier(dossier.etudNumero, dossier.idiplCourant, 99000001);
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    // Both examinations are refreshed before the seats are read, so a refresh that added a second
    // seat for the student or dropped a moved mark would show in the list below.
    for (const QVariant& eent : {a, b}) {
        // The known registration is cumulative.
        const auto refresh = runner->call("pLmdInsIexamenPlus", {{"eentkey", eent}, {"meckey", mec}, {"eeltcode", "A"}, {"eentsemestre", 1},
                                                             {"eentsession", 1}, {"fannkey", 2025}, {"eentetat", "R"}});
        ASSERT_TRUE(refresh.ok) << refresh.error.toStdString();
    }
    QStringList sieges;
    // The student number is read too, because a seat that changed registration but kept 99000001
    // would still name the wrong student. All seats of the table are listed, so a leftover would
    // show.
    for (const auto& r : lignes(QStringLiteral("SELECT EENT_KEY, IDIPL_NUMERO, ETUD_NUMERO, IEENT_VALIDITE, IEENT_NOTE_DEFINITIVE, IEENT_ANONYMAT FROM %1 "
                                               "ORDER BY EENT_KEY, IEENT_KEY")
                                    .arg(t("VrelInscriptionExamen"))))
        sieges << QStringLiteral("%1:%2:%3:%4:%5:%6")
                      .arg(r[0] == a ? "A" : "B", r[1].toLongLong() == dossier.idiplCourant ? "martin" : r[1].toString())
                      .arg(r[2].toLongLong())
                      .arg(r[3].toString())
                      .arg(r[4].toDouble())
                      .arg(r[5].toString());
    EXPECT_EQ(sieges, (QStringList{QStringLiteral("A:martin:%1:O:14:ANO").arg(dossier.etudNumero), QStringLiteral("B:martin:%1:O:12:ANO").arg(dossier.etudNumero)}))
        << "the seats and their marks follow the student, one seat per examination";
    // A marks window loaded before the identification (the seats at version 0) blanks nothing.
    const qlonglong siegeA = lignes(QStringLiteral("SELECT IEENT_KEY FROM %1 WHERE EENT_KEY = ?").arg(t("VrelInscriptionExamen")), {a})[0][0].toLongLong();
    // The call sends an empty mark with version 0, as a window that has not seen the
    // identification would. The seat is no longer at that version, so the call is refused and the
    // 14 stays.
    const auto perime = runner->call("pLmdUpdIexamen", {{"ieentkey", siegeA}, {"idiplnumero", dossier.idiplCourant}, {"ieentnote", QVariant()},
                                                        {"ieentabsence", 0}, {"ieentversion", 0}});
    EXPECT_TRUE(perime.error.startsWith("ORA-20943")) << perime.error.toStdString();
    EXPECT_EQ(lignes(QStringLiteral("SELECT IEENT_NOTE_DEFINITIVE FROM %1 WHERE IEENT_KEY = ?").arg(t("VrelInscriptionExamen")), {siegeA})[0][0].toDouble(), 14.0);

    QStringList resultats;
    // A null mark is read as 0 and a null result as an empty text: C2, which has no second
    // session, ends in "0:" for that reason.
    for (const auto& r : lignes(QStringLiteral("SELECT IDIPL_NUMERO, MCOM_NIVEAU, ICOM_NOTE1, ICOM_RESULTAT1, ICOM_NOTE2, ICOM_RESULTAT2 FROM %1 ORDER BY MCOM_NIVEAU")
                                    .arg(t("VrelInscriptionCompensation"))))
        resultats << QStringLiteral("%1:%2:%3:%4:%5:%6")
                         .arg(r[0].toLongLong() == dossier.idiplCourant ? "martin" : "autre", r[1].toString())
                         .arg(r[2].toDouble())
                         .arg(r[3].toString())
                         .arg(r[4].toDouble())
                         .arg(r[5].toString());
    // Both hold a result for C1, of different sessions: the one row keeps both.
    EXPECT_EQ(resultats, (QStringList{"martin:C1:11.5:ADM:12:ADM", "martin:C2:11.5:ADM:0:"}));
}

// Where both registrations hold a seat for one examination, the one seat keeps the mark and the
// absence whichever side held them; the diploma's result and the C2I certificate of the
// unidentified registration follow the student too.
TEST_P(RegistrationFixesTest, IdentificationKeepsTheSeatsDiplomaResultAndCertificateOfEitherSide)
{
    LignesFactices lignesFactices(*db);
    const QVariant placement = lignesFactices.inserer("VrelMaquetteRepartitionEc", {{"fannKey", 2025}});
    const QVariant mec = lignes(QStringLiteral("SELECT MEC_KEY FROM %1").arg(t("VrelMaquetteRepartitionEc")))[0][0];
    const auto examen = [&](const char* elt) {
        return lignesFactices.inserer("VrelExamenEntete", {{"mecKey", mec}, {"fannKey", 2025}, {"eeltCode", elt}, {"eentSemestre", 1}, {"eentSession", 1},
                                                           {"eentTraite", 2}, {"eentNoteBase", 20}});
    };
    const auto siege = [&](const QVariant& eent, qlonglong idipl, const QVariant& note, int absence) {
        db->insertRow("VrelInscriptionExamen", {{"eentKey", eent}, {"idiplNumero", idipl}, {"etudNumero", idipl == inconnu ? 99000001 : dossier.etudNumero},
                                                {"ieentNom", "X"}, {"ieentValidite", "O"}, {"ieentNoteDefinitive", note}, {"ieentAbsence", absence}});
    };
    // Each row sets one seat on each side and gives the single seat expected after the merge,
    // written as mark/absence. Mark and absence are decided separately: absence 3 on the known
    // side and mark 12 on the other give "12/3".
    const struct {
        const char* cas;
        QVariant noteConnue;
        int absenceConnue;
        QVariant noteInconnue;
        int absenceInconnue;
        QString attendu; // mark/absence kept
    } sieges[] = {
        {"no mark against an incident", QVariant(), 0, QVariant(), 3, "/3"},
        {"an incident against a mark", QVariant(), 3, 12, 0, "12/3"},
        {"the same mark on both", 15, 0, 15, 0, "15/0"},
        {"no mark against a mark", QVariant(), 0, 14, 0, "14/0"},
    };
    // Filled in the order of the table above, so the same index serves for both in the checks
    // after the identification.
    QList<QVariant> examens;
    for (const auto& c : sieges) {
        // The code is built from the size before the append: the first examination is E1, the
        // fourth E4. Distinct codes keep the four cases apart under the same element, semester and
        // session.
        examens << examen(qPrintable(QStringLiteral("E%1").arg(examens.size() + 1)));
        siege(examens.last(), dossier.idiplCourant, c.noteConnue, c.absenceConnue);
        siege(examens.last(), inconnu, c.noteInconnue, c.absenceInconnue);
    }
    // The known registration has no diploma result, so this row has to change registration and
    // keep its mention.
    db->insertRow("VrelBilanTitre", {{"idiplNumero", inconnu}, {"btitEtat", 1}, {"btitMention1", "P"}, {"btitNote1", 11}});
    const QVariant c2i = lignesFactices.inserer("VrelC2IEntete", {});
    // Here both sides hold a row for the same certificate. The obtained one is on the known side
    // and must survive, and the other must not remain beside it.
    for (const auto& [idipl, etud, resultat] : {std::tuple{dossier.idiplCourant, dossier.etudNumero, "OBTIENT"}, {inconnu, qlonglong(99000001), "NON OBTENU"}})
        db->insertRow("VrelInscriptionC2I", {{"c2ieKey", c2i}, {"fannKey", 2025}, {"etudNumero", etud}, {"idiplNumero", idipl}, {"ic2iResultat", resultat}});

    const auto fait = identifier(dossier.etudNumero, dossier.idiplCourant, 99000001);
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    for (qsizetype i = 0; i < examens.size(); ++i) {
        const auto r = lignes(QStringLiteral("SELECT IEENT_NOTE_DEFINITIVE, IEENT_ABSENCE, IDIPL_NUMERO FROM %1 WHERE EENT_KEY = ?").arg(t("VrelInscriptionExamen")),
                              {examens[i]});
        // Two rows would mean that the rival seats were not joined, none that both were dropped.
        ASSERT_EQ(r.size(), 1) << sieges[i].cas;
        // No mark is written as nothing, to tell it from a mark of 0: the first case must read
        // "/3" and not "0/3".
        EXPECT_EQ(QStringLiteral("%1/%2").arg(foundation::isEmptyValue(r[0][0]) ? QString() : QString::number(r[0][0].toDouble())).arg(r[0][1].toInt()), sieges[i].attendu)
            << sieges[i].cas;
        EXPECT_EQ(r[0][2].toLongLong(), dossier.idiplCourant) << sieges[i].cas;
    }
    EXPECT_EQ(lignes(QStringLiteral("SELECT IDIPL_NUMERO, BTIT_MENTION1 FROM %1").arg(t("VrelBilanTitre"))),
              (QList<QVariantList>{{dossier.idiplCourant, "P"}}));
    const auto certificats = lignes(QStringLiteral("SELECT IDIPL_NUMERO, ETUD_NUMERO, IC2I_RESULTAT FROM %1").arg(t("VrelInscriptionC2I")));
    ASSERT_EQ(certificats.size(), 1);
    EXPECT_EQ(certificats[0][2].toString(), "OBTIENT");
    EXPECT_EQ(certificats[0][1].toLongLong(), dossier.etudNumero);
}

// Every table of this program that names the student by his number alone, read apart from the
// procedure: the administrative application's tables and the read-only ones are not written.
QStringList tablesPortantLeNumero(const orm::Model& modele)
{
    QStringList entites;
    for (const QString& nom : modele.entityNames()) {
        const orm::Entity& e = modele.entityOrThrow(nom);
        // A table with a registration column is left to tablesPortantLInscription, where it is
        // followed by that column. What remains here knows the student by his number and nothing
        // else.
        bool inscription = false;
        for (const auto& a : e.attributes)
            inscription = inscription || a.column.startsWith(QLatin1String("IDIPL_NUMERO"));
        if (ecriteParLIdentification(e) && e.attribute(QStringLiteral("etudNumero")) && !inscription)
            entites << e.name;
    }
    return entites;
}

// Each table that holds results, with a row for one item on each side: the result on the
// unidentified side and none on the known one, then, for another student, the reverse. After
// identification the known registration (or number) holds the item once, with the result. The
// administrative application's row of the unidentified registration is left as it was.
TEST_P(RegistrationFixesTest, IdentificationKeepsEveryResultWhicheverSideHoldsIt)
{
    // parNumero tells what the column named by attribut holds: a student number when true, a
    // registration key when false. The two sides are filled with one or the other accordingly.
    struct Porteur {
        QString entite, attribut;
        bool parNumero;
    };
    QList<Porteur> porteurs;
    for (const auto& [entite, attribut] : tablesPortantLInscription(db->model()))
        porteurs << Porteur{entite, attribut, false};
    for (const QString& entite : tablesPortantLeNumero(db->model()))
        porteurs << Porteur{entite, QStringLiteral("etudNumero"), true};
    // The result columns the model declares; a seat's are its mark and absence.
    const auto resultats = [](const orm::Entity& e) {
        // The seats do not go through resultAttributes; their two columns are given by hand. The
        // other tables answer what the model declares.
        return e.name == QLatin1String("VrelInscriptionExamen") ? QStringList{QStringLiteral("ieentNoteDefinitive"), QStringLiteral("ieentAbsence")}
                                                                 : e.resultAttributes();
    };
    // The column given a result: a mark where the table has one.
    const auto choisir = [](const orm::Entity& e, const QStringList& colonnes) {
        // The type is the outer loop, so a decimal column wins over a text one declared before it.
        // An empty answer means that the table has no column of these types, and the caller then
        // skips it.
        for (const auto type : {orm::AttributeType::Decimal, orm::AttributeType::Text, orm::AttributeType::Integer, orm::AttributeType::Date})
            for (const QString& c : colonnes)
                if (e.attribute(c)->type == type)
                    return c;
        return QString();
    };
    const auto valeur = [](const orm::Attribute& a) -> QVariant {
        switch (a.type) {
        case orm::AttributeType::Decimal: return 13.5;
        case orm::AttributeType::Integer: return 1;
        case orm::AttributeType::Date: return QDate(2025, 6, 15);
        default: return QStringLiteral("R");
        }
    };
    const auto vide = [](const orm::Attribute& a) -> QVariant {
        // A column that refuses null shows "no result" as 0 or an empty text; the others are
        // really null. The merge must treat both forms as holding nothing.
        if (!a.allowsNull)
            return a.type == orm::AttributeType::Text ? QVariant(QString()) : QVariant(0);
        return QVariant();
    };
    // inconnuTient says which side gets the result. Each side is given by its student number and
    // its registration key, as some tables refer to one and some to the other.
    struct Cas {
        const char* nom;
        bool inconnuTient;
        qlonglong inconnuNumero, inconnu, connuNumero, connu;
    };
    // The second case has two registrations of its own, because the first identification uses up
    // the fixture's. They are entered while this array is built, so they already exist while the
    // first case runs and must not be drawn into it.
    const Cas cas[] = {
        {"result on the unidentified side", true, 99000001, inconnu, dossier.etudNumero, dossier.idiplCourant},
        {"result on the known side", false, 99000002, inscrire(99000002, faculty.speLicenceInfo, 2, "9"), 21008888,
         inscrire(21008888, faculty.speLicenceInfo, 2, "1")},
    };
    // Shared by both cases: with the counter running on, the items of the second case differ from
    // those of the first, and a lookup by item cannot meet the other case's rows.
    LignesFactices lignesFactices(*db);
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        // The tables really tested. Since tables without a result column are passed over, this
        // list is checked against known names before the identification, to show that the loop did
        // its work.
        QStringList vus;
        struct Attendu {
            QString entite, colonne, porteur;
            QVariant cible;
            QVariantMap item; // the columns that name the item
            QVariant resultat;
        };
        QList<Attendu> attendus;
        for (const Porteur& p : porteurs) {
            const orm::Entity& e = db->model().entityOrThrow(p.entite);
            const QStringList r = resultats(e);
            const QString colonneResultat = choisir(e, r);
            if (colonneResultat.isEmpty())
                continue;
            vus << e.name;
            const orm::Attribute& attribut = *e.attribute(colonneResultat);
            // Every result column is set, not just the chosen one, so that neither side gets a
            // filler value that the merge could take for a result.
            QVariantMap sansResultat;
            for (const QString& c : r)
                sansResultat.insert(c, vide(*e.attribute(c)));
            QVariantMap avecResultat = sansResultat;
            avecResultat.insert(colonneResultat, valeur(attribut));
            const QVariant source = p.parNumero ? k.inconnuNumero : k.inconnu;
            const QVariant cible = p.parNumero ? k.connuNumero : k.connu;
            QVariantMap ligneInconnue = k.inconnuTient ? avecResultat : sansResultat;
            ligneInconnue.insert(p.attribut, source);
            // A table may hold the student number beside the registration; both must then speak of
            // the same side, or the row would belong to two students.
            if (!p.parNumero && e.attribute(QStringLiteral("etudNumero")))
                ligneInconnue.insert(QStringLiteral("etudNumero"), k.inconnuNumero);
            // The year is given because the procedure is called for 2025, and the filler would
            // otherwise invent a number for a required one.
            if (e.attribute(QStringLiteral("fannKey")))
                ligneInconnue.insert(QStringLiteral("fannKey"), 2025);
            QVariantMap lue;
            try {
                // The complete row is kept, as the known side must name the same item through the
                // same parents.
                lue = lignesFactices.insererEtLire(p.entite, ligneInconnue);
            } catch (const std::exception& erreur) {
                FAIL() << p.entite.toStdString() << ": " << erreur.what();
            }
            // The known side: the same item, its own key.
            QVariantMap ligneConnue = lue;
            // The copied row would collide with the first one on a generated key, so that key is
            // taken out and the database makes another. Keys that are not generated stay, since
            // they may be what names the item.
            for (const orm::Attribute* cle : e.primaryKeys())
                if (cle->generated)
                    ligneConnue.remove(cle->name);
            const QVariantMap resultatConnu = k.inconnuTient ? sansResultat : avecResultat;
            // All the result columns are written again, so a result copied from the unidentified
            // side does not remain on the known one.
            for (auto i = resultatConnu.cbegin(); i != resultatConnu.cend(); ++i)
                ligneConnue.insert(i.key(), i.value());
            ligneConnue.insert(p.attribut, cible);
            if (!p.parNumero && e.attribute(QStringLiteral("etudNumero")))
                ligneConnue.insert(QStringLiteral("etudNumero"), k.connuNumero);
            try {
                db->insertRow(p.entite, ligneConnue);
            } catch (const std::exception& erreur) {
                FAIL() << p.entite.toStdString() << " (known side): " << erreur.what();
            }
            QVariantMap item;
            // Collects, by column name, what finds the row again after the merge. The result, the
            // registration, the student number and the generated key are left out because the
            // merge may change them or keep either row's. Dates and decimals are left out as well,
            // so equality is asked of integers and texts only.
            for (auto i = lue.cbegin(); i != lue.cend(); ++i) {
                const orm::Attribute* a = e.attribute(i.key());
                if (!r.contains(i.key()) && i.key() != p.attribut && i.key() != QLatin1String("etudNumero") && !(a->primaryKey && a->generated)
                    && (a->type == orm::AttributeType::Integer || a->type == orm::AttributeType::Text))
                    item.insert(a->column, i.value());
            }
            // The expected value is the same in both cases: whichever side was given it, the known
            // side must hold it afterwards.
            attendus << Attendu{p.entite, attribut.column, e.attribute(p.attribut)->column, cible, item, valeur(attribut)};
        }
        for (const char* attendue : {"VrelInscriptionEc", "VrelInscriptionElt", "VrelInscriptionExamen", "VrelInscriptionCompensation", "VrelInscriptionC2I",
                                     "VrelInscriptionCcompetence", "VrelBilanTitre", "VrelInscriptionSemestre", "VrelInscriptionUe"})
            EXPECT_TRUE(vus.contains(QLatin1String(attendue))) << attendue;
        // This row names the unidentified registration but belongs to the administrative
        // application. The whole table is copied as text before the call and compared afterwards,
        // so a change to any of its columns would be noticed.
        db->insertRow("BelvouxInscDipl", {{"idiplNumero", k.inconnu}, {"etudNumero", k.inconnuNumero}, {"histAnneeScol", 2025}});
        const QString administratives = QStringLiteral("SELECT * FROM %1 ORDER BY IDIPL_NUMERO").arg(t("BelvouxInscDipl"));
        const QStringList administratif = testing_support::rowsAsText(*db, administratives);

        const auto fait = identifier(k.connuNumero, k.connu, k.inconnuNumero);
        ASSERT_TRUE(fait.ok) << fait.error.toStdString();
        for (const Attendu& a : attendus) {
            // Conditions and bound values are added together, first the known side and then the
            // item, so each question mark meets its value.
            QStringList egalites{a.porteur + QLatin1String(" = ?")};
            QVariantList binds{a.cible};
            for (auto i = a.item.cbegin(); i != a.item.cend(); ++i) {
                egalites << i.key() + QLatin1String(" = ?");
                binds << i.value();
            }
            const auto r = lignes(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(a.colonne, t(a.entite.toLatin1().constData()), egalites.join(" AND ")), binds);
            // Exactly one row: two would be an item held twice by the known side, none an item
            // lost or still under the old registration.
            ASSERT_EQ(r.size(), 1) << a.entite.toStdString();
            const QVariant& v = r[0][0];
            // The comparison follows the type of the expected value. Decimals get a small
            // tolerance, dates are compared as dates even if the driver answers a text, and the
            // rest as text.
            const bool garde = a.resultat.typeId() == QMetaType::Double ? std::abs(v.toDouble() - a.resultat.toDouble()) < 1e-9
                             : a.resultat.typeId() == QMetaType::QDate ? v.toDate() == a.resultat.toDate()
                                                                         : v.toString() == a.resultat.toString();
            EXPECT_TRUE(garde) << a.entite.toStdString() << "." << a.colonne.toStdString() << ": " << v.toString().toStdString();
        }
        EXPECT_EQ(testing_support::rowsAsText(*db, administratives), administratif)
            << "the administrative application's rows are not the identification's";
    }
}

// A semester of the computing licence's second level with one unit (6 credits) holding one element
// (3 credits), to which the registration procedures register both sides of an identification.
struct SemestreL2 {
    QVariant mrsem, mrue, mrec;

    // Semester, unit and element are made before the placements that link them: the unit is placed
    // in the semester and the element in the unit. Registering to the semester placement can then
    // reach both. The 6 and 3 credits return in the expected texts below.
    SemestreL2(database::Database& db, qlonglong parcours)
    {
        const QVariant semestre = db.insertRow("VrelMaquetteSemestre", {{"msemOrdre", 3}, {"msemPoints", 30}});
        mrsem = db.insertRow("VrelMaquetteRepartitionSem", {{"mparKey", parcours}, {"msemKey", semestre}, {"fannKey", 2025}});
        const QVariant ue = db.insertRow("VrelMaquetteUe", {{"fannKey", 2025}, {"mueCode", "UE31"}, {"muePoints", 6}});
        mrue = db.insertRow("VrelMaquetteRepartitionUe", {{"msemKey", semestre}, {"mueKey", ue}, {"fannKey", 2025}, {"mrueCoefficient", 1}});
        const QVariant ec = db.insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "INF31"}, {"mecPoints", 3}});
        mrec = db.insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", 2025}});
    }
    database::CallOutcome inscrire(database::ProcedureRunner& runner, database::Database& db, const QList<qlonglong>& etudiants) const
    {
        // Each key is followed by a dollar sign and the whole by one more: keys 12 and 15 give
        // "12$15$$".
        QString chaine;
        for (qlonglong e : etudiants)
            chaine += QStringLiteral("%1$").arg(e);
        return runner.call("pLmdInsIsemestre", testing_support::avecVersions(db, "pLmdInsIsemestre", {{"idiplchaine", chaine + "$"}, {"mrsemkey", mrsem},
                                                                                                        {"msemordre", 3}, {"fannkey", 2025}, {"etat", 1}}));
    }
};

// Each case on its own two registrations, both registered to the semester by the registration
// procedures (credits filled on both element and unit rows), then given results on either side.
// A value on one side is kept, the same value once; credits decide nothing; two values refuse
// the identification and move nothing.
TEST_P(RegistrationFixesTest, IdentificationMergesEveryResultColumnByColumn)
{
    // One semester serves all the cases; what sets them apart is the pair of registrations made
    // for each.
    const SemestreL2 semestre(*db, dossier.parcoursInfo);
    using Valeurs = QVariantMap;
    // Read "14.5||3|0|1" as session 1 at 14.5, no session 2, 3 credits, exemption 0, state 1.
    // Credits follow the mark: changed to 2 beside a 10 on the unidentified side they give
    // "10||2|0|0", but without any mark the known row keeps its 3. A filled refus means the
    // identification must fail.
    const struct {
        const char* cas;
        Valeurs ecConnu, ecInconnu, ueConnue, ueInconnue;
        QString ec, ue; // session1|session2|credits|exemption|state of the element; session1|credits of the unit
        QString refus;
    } cas[] = {
        {"the marks on the unidentified side", {}, {{"IMREC_SESSION1", 14.5}, {"IMREC_ETAT", 1}}, {}, {{"IMRUE_SESSION1", 14.5}},
         "14.5||3|0|1", "14.5|6", {}},
        {"the mark on the known side", {{"IMREC_SESSION2", 12}}, {}, {}, {}, "|12|3|0|0", "|6", {}},
        {"one session on each side", {{"IMREC_SESSION1", 11}}, {{"IMREC_SESSION2", 13}}, {{"IMRUE_SESSION1", 11}}, {}, "11|13|3|0|0", "11|6", {}},
        {"the same mark on both", {{"IMREC_SESSION1", 12}}, {{"IMREC_SESSION1", 12}}, {}, {}, "12||3|0|0", "|6", {}},
        {"an exemption on the unidentified side", {}, {{"IMREC_DISPENSE", 4}, {"IMREC_SESSION1", 15}}, {}, {}, "15||3|4|0", "|6", {}},
        {"credits changed since, the mark on the unidentified side", {}, {{"IMREC_POINTS", 2}, {"IMREC_SESSION1", 10}}, {}, {}, "10||2|0|0", "|6", {}},
        {"credits changed since, no mark", {}, {{"IMREC_POINTS", 2}}, {}, {}, "||3|0|0", "|6", {}},
        {"two marks", {{"IMREC_SESSION1", 11}}, {{"IMREC_SESSION1", 14.5}}, {}, {}, {}, {},
         "ORA-20073: Identification impossible : DURAND Paul (%1) a deux resultats differents pour l'E.C. INF31 (note de session 1 : 11 sur son "
         "inscription, 14,5 sur l'inscription inconnue). Corrigez l'un des deux avant d'identifier."},
    };
    // Nothing is written for a missing value, so that it is not confused with 0.
    const auto texte = [](const QVariant& v) { return foundation::isEmptyValue(v) ? QString() : QString::number(v.toDouble()); };
    // The keys of the map are column names and go into the statement; the values are bound. An
    // empty map changes nothing. The filter is the registration alone, which is enough because
    // each one has a single element and a single unit.
    const auto ecrire = [&](const char* entite, qlonglong idipl, const Valeurs& valeurs) {
        for (auto i = valeurs.cbegin(); i != valeurs.cend(); ++i)
            db->exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE IDIPL_NUMERO = ?").arg(t(entite), i.key()), {i.value(), idipl});
    };
    // Gives one text for each row, so an element held twice after the merge makes a list of two
    // and fails the comparison.
    const auto element = [&](qlonglong idipl) {
        QStringList out;
        for (const auto& r : lignes(QStringLiteral("SELECT IMREC_SESSION1, IMREC_SESSION2, IMREC_POINTS, IMREC_DISPENSE, IMREC_ETAT FROM %1 WHERE IDIPL_NUMERO = ?")
                                         .arg(t("VrelInscriptionEc")),
                                     {idipl}))
            out << QStringLiteral("%1|%2|%3|%4|%5").arg(texte(r[0]), texte(r[1]), texte(r[2]), texte(r[3]), texte(r[4]));
        return out;
    };
    const auto unite = [&](qlonglong idipl) {
        QStringList out;
        for (const auto& r : lignes(QStringLiteral("SELECT IMRUE_SESSION1, IMRUE_POINTS FROM %1 WHERE IDIPL_NUMERO = ?").arg(t("VrelInscriptionUe")), {idipl}))
            out << QStringLiteral("%1|%2").arg(texte(r[0]), texte(r[1]));
        return out;
    };
    int n = 0;
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        ++n;
        // The first case uses 21005001 and 99005001, the next one 21005002 and 99005002. A refused
        // case leaves both its registrations behind, so the numbers cannot be used again.
        const qlonglong connuNumero = 21005000 + n, inconnuNumero = 99005000 + n;
        const qlonglong connu = inscrireNomme(connuNumero, "DURAND", "Paul", "1"), inconnu_ = inscrireNomme(inconnuNumero, "INCONNU", "", "9");
        // Both sides are registered by the procedure, so every case starts with a row on each side
        // for the semester, the unit and the element, all with credits filled. The merge must see
        // that such rows hold no result yet.
        const auto inscription = semestre.inscrire(*runner, *db, {connu, inconnu_});
        ASSERT_TRUE(inscription.ok) << inscription.error.toStdString();
        // The expected texts below assume this starting point; without it the case would prove
        // nothing about the merge.
        ASSERT_EQ(element(connu), (QStringList{"||3|0|0"})) << "registered with the element's credits";
        // The results are set by updates, as the rows to hold them exist only once the
        // registration has been made.
        ecrire("VrelInscriptionEc", connu, k.ecConnu);
        ecrire("VrelInscriptionEc", inconnu_, k.ecInconnu);
        ecrire("VrelInscriptionUe", connu, k.ueConnue);
        ecrire("VrelInscriptionUe", inconnu_, k.ueInconnue);
        // Known side first, then the unidentified one, as in the comparison after a refusal. Marks
        // that had changed sides would alter the list.
        const QStringList avant = element(connu) + element(inconnu_);

        const auto fait = identifier(connuNumero, connu, inconnuNumero);
        if (!k.refus.isEmpty()) {
            // The student's number is put into the expected message, which is then compared whole.
            // It names the element, the session and both values, with a decimal comma: 14,5.
            EXPECT_EQ(fait.error, k.refus.arg(connuNumero));
            EXPECT_EQ(element(connu) + element(inconnu_), avant) << "nothing moved";
            EXPECT_EQ(lignes(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDIPL_NUMERO = ?").arg(t("VrelInscriptionEtudiant")), {inconnu_})[0][0].toInt(), 1);
            continue;
        }
        ASSERT_TRUE(fait.ok) << fait.error.toStdString();
        EXPECT_EQ(element(connu), QStringList{k.ec});
        EXPECT_EQ(unite(connu), QStringList{k.ue});
        // Both registrations had a row for this semester, so exactly one row shows that they were
        // joined and not merely renamed.
        EXPECT_EQ(lignes(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDIPL_NUMERO = ?").arg(t("VrelInscriptionSemestre")), {connu})[0][0].toInt(), 1);
        for (const char* entite : {"VrelInscriptionSemestre", "VrelInscriptionUe", "VrelInscriptionEc"})
            EXPECT_EQ(lignes(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDIPL_NUMERO = ?").arg(t(entite)), {inconnu_})[0][0].toInt(), 0) << entite;
    }
}

// A C2I certificate obtained and a competence acquired are never lost to a side that has not
// obtained them: the decision goes with its date and its marks; a part mark only the other side
// holds stays. Two obtained certificates of different juries are not chosen between.
TEST_P(RegistrationFixesTest, IdentificationKeepsAnObtainedCertificateAndAnAcquiredCompetence)
{
    // The codes C2I-1 and D1 come back in the refusal messages at the end of the test.
    const QVariant c2i = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-1"}, {"c2ieLibelle", "Certificat"}});
    const QVariant d1 = db->insertRow("VrelC2ICompetence", {{"c2ieKey", c2i}, {"fannKey", 2025}, {"c2ioCode", "D1"}});
    const auto candidat = [&](qlonglong numero, qlonglong idipl, const char* resultat, int etat, const QVariant& date, const QVariant& partie1,
                              const QVariant& partie2) {
        db->insertRow("VrelInscriptionC2I", {{"c2ieKey", c2i}, {"fannKey", 2025}, {"etudNumero", numero}, {"idiplNumero", idipl}, {"ic2iResultat", resultat},
                                             {"ic2iEtat", etat}, {"ic2iDateJury", date}, {"ic2iSession1N1", partie1}, {"ic2iSession1N2", partie2}});
    };
    const auto competence = [&](qlonglong numero, const char* resultat, const QVariant& date) {
        // A competence is tied to the student number and carries no registration, so the merge has
        // to find it by the number alone.
        db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", numero}, {"c2ioKey", d1}, {"c2ieKey", c2i}, {"fannKey", 2025},
                                                     {"ic2icResultat", resultat}, {"ic2icDateJury", date}});
    };
    // Marks as numbers, dates as the windows show them.
    const auto texte = [](const QVariant& v, bool date) {
        // Decides in this order: nothing for a missing value, then a date where the caller says
        // so, then a plain number, then the text as it is. The date flag comes from the caller, so
        // the display does not depend on how the driver returns a date.
        return foundation::isEmptyValue(v) ? QString() : date ? v.toDate().toString("dd/MM/yyyy") : v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
    };
    // Read by student number, so a certificate that received the new registration but kept the old
    // number would not be found.
    const auto certificat = [&](qlonglong numero) {
        QStringList out;
        for (const auto& r : lignes(QStringLiteral("SELECT IDIPL_NUMERO, IC2I_RESULTAT, IC2I_ETAT, IC2I_DATE_JURY, IC2I_SESSION1_N1, IC2I_SESSION1_N2 FROM %1 "
                                                   "WHERE ETUD_NUMERO = ?")
                                        .arg(t("VrelInscriptionC2I")),
                                    {numero}))
            out << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(texte(r[0], false), texte(r[1], false), texte(r[2], false), texte(r[3], true), texte(r[4], false),
                                                           texte(r[5], false));
        return out;
    };
    const auto competences = [&](qlonglong numero) {
        QStringList out;
        for (const auto& r : lignes(QStringLiteral("SELECT IC2IC_RESULTAT, IC2IC_DATE_JURY FROM %1 WHERE ETUD_NUMERO = ?").arg(t("VrelInscriptionCcompetence")), {numero}))
            out << QStringLiteral("%1|%2").arg(texte(r[0], false), texte(r[1], true));
        return out;
    };
    // Two jury dates, so that the one kept tells from which side the decision came, and so that
    // two obtained results can disagree.
    const QDate juin(2025, 6, 15), juillet(2025, 7, 1);

    // MARTIN did not obtain it (part 1: 8, part 2: 11); the unidentified student obtained it on
    // 15/06/2025 with 14 in part 1, and the competence D1.
    candidat(dossier.etudNumero, dossier.idiplCourant, "NON OBTENU", 0, QVariant(), 8, 11);
    candidat(99000001, inconnu, "OBTIENT", 1, juin, 14, QVariant());
    competence(dossier.etudNumero, "N", QVariant());
    competence(99000001, "O", juin);
    const auto fait = identifier(dossier.etudNumero, dossier.idiplCourant, 99000001);
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    const QString date = QStringLiteral("15/06/2025");
    // The decision, its state, its date and the 14 come from the unidentified side, whose 14
    // replaces the known 8. That side had no part 2, so the known 11 remains.
    EXPECT_EQ(certificat(dossier.etudNumero), QStringList{QStringLiteral("%1|OBTIENT|1|%2|14|11").arg(dossier.idiplCourant).arg(date)});
    EXPECT_EQ(competences(dossier.etudNumero), QStringList{QStringLiteral("O|%1").arg(date)});
    // Nothing may remain under the unidentified number, neither certificate nor competence.
    EXPECT_TRUE(certificat(99000001).isEmpty());
    EXPECT_TRUE(competences(99000001).isEmpty());

    // The other way round: the known student's obtained certificate stays as it is.
    const qlonglong connu = inscrireNomme(21006001, "LEROY", "Anne", "1"), autre = inscrireNomme(99006001, "INCONNU", "", "9");
    // Here the side without success has the later date and a mark of 6. Neither may reach the
    // obtained certificate, which keeps 15/06/2025 and 12; part 2 is missing on both sides and
    // stays empty.
    candidat(21006001, connu, "OBTIENT", 1, juin, 12, QVariant());
    candidat(99006001, autre, "NON OBTENU", 0, juillet, 6, QVariant());
    competence(21006001, "O", juin);
    competence(99006001, "N", juillet);
    ASSERT_TRUE(identifier(21006001, connu, 99006001).ok);
    EXPECT_EQ(certificat(21006001), QStringList{QStringLiteral("%1|OBTIENT|1|%2|12|").arg(connu).arg(date)});
    EXPECT_EQ(competences(21006001), QStringList{QStringLiteral("O|%1").arg(date)});

    // Obtained by the unidentified student on a certificate of no registration: it takes the
    // known student's registration with it.
    const qlonglong lie = inscrireNomme(21006004, "ROUX", "Marc", "1");
    // The key is not needed: the procedure finds this registration by its student number, and the
    // certificate below is deliberately not tied to it.
    inscrireNomme(99006004, "INCONNU", "", "9");
    candidat(21006004, lie, "NON OBTENU", 0, QVariant(), 9, QVariant());
    candidat(99006004, 0, "OBTIENT", 1, juin, 14, QVariant());
    // candidat takes a plain number and cannot say "none", so the row is entered with 0 and
    // emptied afterwards.
    db->exec(QStringLiteral("UPDATE %1 SET IDIPL_NUMERO = NULL WHERE ETUD_NUMERO = 99006004").arg(t("VrelInscriptionC2I")));
    ASSERT_TRUE(identifier(21006004, lie, 99006004).ok);
    // The obtained certificate came without a registration. Had its empty column replaced the
    // known one along with the rest, the first field would be blank here.
    EXPECT_EQ(certificat(21006004), QStringList{QStringLiteral("%1|OBTIENT|1|%2|14|").arg(lie).arg(date)});

    // Obtained on both sides by two juries: refused, nothing moved.
    const qlonglong deuxFois = inscrireNomme(21006002, "PETIT", "Luc", "1"), inconnuDeuxFois = inscrireNomme(99006002, "INCONNU", "", "9");
    // Result, state and mark are the same on both sides, so the jury date alone causes the
    // refusal.
    candidat(21006002, deuxFois, "OBTIENT", 1, juin, 12, QVariant());
    candidat(99006002, inconnuDeuxFois, "OBTIENT", 1, juillet, 12, QVariant());
    const auto refus = identifier(21006002, deuxFois, 99006002);
    EXPECT_EQ(refus.error, "ORA-20073: Identification impossible : PETIT Luc (21006002) a deux resultats differents pour le C2I C2I-1 (date du jury : "
                           "15/06/2025 sur son inscription, 01/07/2025 sur l'inscription inconnue). Corrigez l'un des deux avant d'identifier.");
    // The unidentified student still has his certificate, so the refusal came before anything was
    // moved.
    EXPECT_EQ(certificat(99006002).size(), 1);
    // Acquired on both sides by two juries: the same.
    const qlonglong competent = inscrireNomme(21006003, "BLANC", "Eve", "1");
    inscrireNomme(99006003, "INCONNU", "", "9");
    // No certificate is entered for these two students, so the refusal can come from the
    // competence alone.
    competence(21006003, "O", juin);
    competence(99006003, "O", juillet);
    EXPECT_EQ(identifier(21006003, competent, 99006003).error,
              "ORA-20073: Identification impossible : BLANC Eve (21006003) a deux resultats differents pour la competence D1 du C2I (date du jury : "
              "15/06/2025 sur son inscription, 01/07/2025 sur l'inscription inconnue). Corrigez l'un des deux avant d'identifier.");
}

// Every test of the class runs once for each kind of database the helper lists, and that kind's
// name ends the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, RegistrationFixesTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
