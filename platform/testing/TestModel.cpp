/*
 * Supplies a small model, the rows to fill it and the logic procedures it declares. The model text
 * is parsed and validated once, at the first call, and then shared, as is the procedure registry.
 * The rows are written through insertRow in an order that puts parents before children, and the
 * procedures find their tables and arguments under the names the model text gives them, so a
 * change of name there must be followed in both.
 */
#include "TestModel.h"

#include "foundation/Value.h"

#include <QDate>

namespace testing_support {

namespace {
// toDiplome is marked fk and toAnnee is not: a speciality needs its diploma, while the fixture can
// store a diploma whose year has no row.
const char* const modelText = R"(
namespace palst
entity Personne TEST_PERSONNE
  persId int key
  persNom text(40)

namespace vrelarite
entity Annee TEST_ANNEE
  annKey int key
  annDebut int(4) required
  annCourante text(1)

entity Diplome TEST_DIPLOME
  dipCode text(8) key
  dipLibelle text(40)
  annKey int
  toAnnee -> Annee annKey=annKey
  toSpecialites ->> Specialite dipCode=dipCode

entity Specialite TEST_SPECIALITE
  speKey int key generated
  dipCode text(8) required
  speLibelle text(40)
  speNiveau int(2)
  speCoef decimal(5,2)
  speDate date
  persId int
  toDiplome -> Diplome dipCode=dipCode fk
  toPersonne -> Personne persId=persId

view VTestComptes TEST_V_COMPTES
  dipCode text(8)
  nombre int
  sql
    SELECT d.DIP_CODE AS DIP_CODE, COUNT(s.SPE_KEY) AS NOMBRE
    FROM TEST_DIPLOME d LEFT OUTER JOIN TEST_SPECIALITE s ON s.DIP_CODE = d.DIP_CODE
    GROUP BY d.DIP_CODE

procedure pInsSpecialite insert Specialite
  spekey out speKey
  dipcode in dipCode
  spelibelle in speLibelle
  speniveau in speNiveau
  specoef in speCoef

procedure pUpdSpecialite update Specialite
  spekey key speKey
  spelibelle in speLibelle

procedure pDelDiplome delete Diplome
  dipcode key dipCode

procedure pInsDeuxSpecialites logic
  dipcode in text
  premier out int
  second out int
  echec in text

function fCompteSpecialites
  dipcode in text
)";
} // namespace

std::shared_ptr<const orm::Model> testModel()
{
    static const auto model = [] {
        auto m = std::make_shared<orm::Model>();
        // The text must be loaded before validate(), which then works on the complete set of
        // entities.
        m->loadText(QString::fromUtf8(modelText), QStringLiteral("test.model"));
        m->validate();
        return m;
    }();
    return model;
}

void loadFixture(database::Database& db)
{
    const QVariant null = foundation::null();
    db.insertRow("Personne", {{"persId", 100}, {"persNom", "Durand"}});
    db.insertRow("Personne", {{"persId", 101}, {"persNom", "Martin"}});
    db.insertRow("Annee", {{"annKey", 2025}, {"annDebut", 2025}, {"annCourante", "N"}});
    // 2026 is the year flagged "O"; L1 belongs to it and M1 to 2025.
    db.insertRow("Annee", {{"annKey", 2026}, {"annDebut", 2026}, {"annCourante", "O"}});
    db.insertRow("Diplome", {{"dipCode", "L1"}, {"dipLibelle", "Licence"}, {"annKey", 2026}});
    db.insertRow("Diplome", {{"dipCode", "M1"}, {"dipLibelle", "Master"}, {"annKey", 2025}});
    // No row of Annee has key 1999, so following toAnnee from X1 finds nothing, though annKey is
    // not null. The apostrophe in the label tries the quoting of texts.
    db.insertRow("Diplome", {{"dipCode", "X1"}, {"dipLibelle", "L'Orphelin"}, {"annKey", 1999}});
    db.insertRow("Diplome", {{"dipCode", "N1"}, {"dipLibelle", "Sans année"}, {"annKey", null}});
    db.insertRow("Specialite", {{"speKey", 1}, {"dipCode", "L1"}, {"speLibelle", "Informatique"}, {"speNiveau", 1},
                                {"speCoef", 1.5}, {"speDate", QDate(2026, 9, 1)}, {"persId", 100}});
    // "_" and "%" are the wildcards of LIKE: a search for this text tells whether they are taken
    // literally. Coefficient, date and person are left out.
    db.insertRow("Specialite", {{"speKey", 2}, {"dipCode", "L1"}, {"speLibelle", "info_50%"}, {"speNiveau", 2}});
    db.insertRow("Specialite", {{"speKey", 3}, {"dipCode", "M1"}, {"speLibelle", "Mathématiques"}, {"speNiveau", 1},
                                {"speCoef", 2}, {"persId", 101}});
    // Has neither label nor level, for the cases where a text or a number is absent.
    db.insertRow("Specialite", {{"speKey", 4}, {"dipCode", "X1"}, {"speCoef", 0.5}});
    db.insertRow("Specialite", {{"speKey", 5}, {"dipCode", "N1"}, {"speLibelle", "Zèbre"}, {"speNiveau", 3}});
}

const database::ProcedureRegistry& testProcedures()
{
    static const database::ProcedureRegistry registry = [] {
        database::ProcedureRegistry r;
        // Two rows in one call; "echec" makes the second one fail after the first was written.
        r.add("pInsDeuxSpecialites", [](database::ProcedureContext& c) {
            const QVariant first = c.insert("Specialite", {{"dipCode", c.argument("dipcode")}, {"speLibelle", "Premier"}});
            // Set before the steps that can fail, so a failing call has already written a row and
            // an output.
            c.setOutput("premier", first);
            // With "refus" the procedure stops here with code 20101, after the first insert; the
            // ORA- code inside the message is plain text.
            if (c.text("echec") == QLatin1String("refus"))
                c.refuse(20101, "Refus du second ORA-00001 de suite");
            // With "parent" the second row names diploma "ZZ", which the fixture does not have,
            // and so breaks the foreign key of toDiplome. Another value of echec inserts it under
            // the same diploma as the first.
            const QVariant second = c.insert("Specialite", {{"dipCode", c.text("echec") == QLatin1String("parent") ? QStringLiteral("ZZ") : c.text("dipcode")},
                                                           {"speLibelle", "Second"}});
            c.setOutput("second", second);
        });
        r.add("fCompteSpecialites", [](database::ProcedureContext& c) {
            // A function hands back its result under the output name "returnValue". On the fixture
            // L1 gives 2 (keys 1 and 2), M1 gives 1, and an unknown code gives 0.
            c.setOutput("returnValue", c.scalar("SELECT COUNT(*) FROM TEST_SPECIALITE WHERE DIP_CODE = ?", {c.text("dipcode")}));
        });
        return r;
    }();
    return registry;
}

} // namespace testing_support
