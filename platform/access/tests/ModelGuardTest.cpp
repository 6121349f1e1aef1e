/*
 * Checks how the model reader accepts or refuses the lines that guard an entity, and what it keeps
 * of them. A fixed base model and a small entity VrelNote, to which the tested lines are added,
 * are loaded into one Model as two named texts and then validated together. A wrong line must end
 * in a ModelError whose text leads to the file, the line and the entity. Accepted guards are then
 * read back field by field, and a view is shown to take none.
 */
#include "access/Model.h"

#include <gtest/gtest.h>

using namespace orm;

namespace {

// A diploma year, its rights, an element, a registration and a mark hanging from them.
const char* const kBase = R"(namespace vrelarite
entity VrelDroitDiplome
  ddipKey int key
  dlogKey int
  fhabKey int
  ddipBilan text(1)
  ddipExamens text(1)
  toVrelFormationHabilitation -> VrelFormationHabilitation fhabKey=fhabKey
entity VrelFormationHabilitation
  fhabKey int key
  fspnKey int
  fannKey int
entity VrelInscriptionEtudiant
  idiplNumero int key
  fannKey int
  persId int
  toVrelFormationHabilitation -> VrelFormationHabilitation fannKey=fannKey
  toVrelNotes ->> VrelNote idiplNumero=idiplNumero
view VVrelNote
  noteKey int key
  sql
    SELECT 1 AS NOTE_KEY
entity VrelPreference
  prefKey int key
  dlogKey int
)";

// One or more declarations with the verdict expected on them. For a good case the error part is
// empty and plays no role, since no error should come.
struct GuardCase {
    const char* lines; // under "entity VrelNote", after its attributes
    bool good;
    const char* errorPart; // a piece of the error text
};

// Builds the whole model anew for each call, so no declaration of one case can disturb the next.
// Errors of reading and of validation both leave as ModelError, and the caller need not know which
// step found them.
Model load(const QString& guardLines, const QString& entityLines = {})
{
    Model m;
    // Must be loadable by itself although its registration points to VrelNote, which only the
    // second text declares. References between entities therefore cannot be settled while a text
    // is being read.
    m.loadText(QString::fromLatin1(kBase), QStringLiteral("base.model"));
    m.loadText(QStringLiteral("entity VrelNote\n"
                              "  noteKey int key\n"
                              "  idiplNumero int\n"
                              "  mecKey int\n"
                              "  dlogKey int\n"
                              "  toVrelInscriptionEtudiant -> VrelInscriptionEtudiant idiplNumero=idiplNumero\n")
                   + entityLines + guardLines,
               QStringLiteral("notes.model"));
    // Only now are all entities known and can paths be followed from one to the next. It must come
    // after both texts: a path such as toVrelInscriptionEtudiant.fannKey starts in the second and
    // ends in the first.
    m.validate();
    return m;
}

// Each case goes through the same loop; a line is good when load returns and bad when it throws.
TEST(ModelGuard, GoodAndBadLines)
{
    // Names ending in "Kee" are deliberate misspellings of columns that exist, so such a case
    // differs from a good one in a single letter. Many cases come in pairs: "writes=marks" passes
    // where a line "columns marks mecKey" declares the group and fails without it. The end of the
    // path counts as well: own must arrive at dlogKey and person at persId, so "guard person
    // dlogKey" is refused though the column exists. A path may have no step at all, as mecKey, or
    // several, as toVrelInscriptionEtudiant.toVrelFormationHabilitation.fhabKey.
    const std::vector<GuardCase> cases = {
        {"  guard read\n", true, ""},
        {"  guard audit\n", true, ""},
        {"  guard any\n", true, ""},
        {"  guard own dlogKey\n", true, ""},
        {"  guard person toVrelInscriptionEtudiant.persId\n", true, ""},
        {"  guard parameter VREL_HABILITATION\n", true, ""},
        {"  guard ddipBilan toVrelInscriptionEtudiant.toVrelFormationHabilitation.fhabKey\n", true, ""},
        {"  guard ddipBilan toVrelInscriptionEtudiant.fannKey\n", true, ""},
        {"  guard ddipExamens mecKey\n  guard person toVrelInscriptionEtudiant.persId\n", true, ""},
        // wrong words
        {"  guard\n", false, "guard needs"},
        {"  guard write toVrelInscriptionEtudiant.fannKey\n", false, "unknown guard write"},
        {"  guard read dlogKey\n", false, "takes nothing more"},
        {"  guard own\n", false, "guard needs"},
        {"  guard parameter vrel_habilitation\n", false, "bad parameter key"},
        {"  guard ddipBilan toVrelInscriptionEtudiant..fannKey\n", false, "bad guard path"},
        {"  guard ddipBilan toVrelInscriptionEtudiant.fannKey extra\n", false, "unknown guard option extra"},
        // column groups and the guards that write them
        {"  columns marks mecKey\n  guard ddipBilan mecKey\n  guard ddipExamens mecKey writes=row\n", true, ""},
        {"  columns marks mecKey\n  guard ddipExamens mecKey writes=marks,row\n", true, ""},
        {"  guard ddipExamens mecKey writes=marks\n", false, "writes an unknown group marks"},
        {"  columns row mecKey\n  guard any\n", false, "the group row is made of the columns no group names"},
        {"  columns a mecKey\n  columns b mecKey\n  guard any\n", false, "column mecKey in two groups"},
        {"  columns a mecKee\n  guard any\n", false, "unknown column mecKee in the group a"},
        {"  validated mecKee\n  guard any\n", false, "unknown validated column mecKee"},
        {"  reopen mecKey\n  guard any\n", false, "must be a validated one"},
        {"  guard own dlogKey every\n", false, "every, placed and substitution go with a right"},
        {"  guard person toVrelInscriptionEtudiant.persId placed\n", false, "every, placed and substitution go with a right"},
        {"  guard ddipExamens mecKey placed\n", true, ""},
        // the jury of a diploma year taking another over reaches the row through its registration
        {"  guard ddipBilan toVrelInscriptionEtudiant.toVrelFormationHabilitation.fhabKey substitution\n", true, ""},
        {"  guard ddipBilan mecKey substitution\n", false, "substitution needs a path through the registration"},
        {"  guard parameter VREL_HABILITATION substitution\n", false, "every, placed and substitution go with a right"},
        // a column filled when the row is made, from what a path reaches
        {"  columns results mecKey:registered=toVrelInscriptionEtudiant.fannKey\n  guard any\n", true, ""},
        {"  columns results mecKey:registered=toVrelInscriptionEtudiant.fannKee\n  guard any\n", false, "column mecKey"},
        {"  columns results mecKey:registered=\n  guard any\n", false, "unknown column option mecKey:registered="},
        {"  author dlogKee\n  guard any\n", false, "unknown author column dlogKee"},
        {"  author dlogKey while=mecKey\n  guard any\n", true, ""},
        {"  author dlogKey while=mecKee\n  guard any\n", false, "unknown process column mecKee"},
        {"  author dlogKey until=mecKey\n  guard any\n", false, "takes nothing more but while=PID"},
        // texts named by number, written through the rows that name them
        {"  texts mecKey\n  guard texts dlogKey\n", true, ""},
        {"  texts mecKey\n  guard any\n", false, "need an entity guarded by \"guard texts\""},
        {"  texts mecKee\n  guard texts dlogKey\n", false, "a text number mecKee must be an int column"},
        {"  guard texts dlogKee\n", false, "texts needs the int column of the text's number"},
        {"  guard texts\n", false, "guard texts takes the number's column"},
        {"  guard any\n  guard any\n", false, "declared twice"},
        {"  guard read\n  guard any\n", false, "stands alone"},
        {"  guard ddipBilan mecKey\n  guard audit\n", false, "stands alone"},
        // which diploma years of a speciality, and which rows a path ends in
        {"  guard ddipBilan toVrelInscriptionEtudiant.toVrelFormationHabilitation.fspnKey year=toVrelInscriptionEtudiant.fannKey semester=mecKey\n", true, ""},
        {"  guard ddipBilan toVrelInscriptionEtudiant.toVrelFormationHabilitation.fspnKey level=mecKey semester=mecKey\n", false, "level= or semester=, not both"},
        {"  guard ddipBilan mecKey year=toVrelInscriptionEtudiant.fannKey\n", false, "go with a right on a speciality"},
        {"  guard ddipBilan toVrelInscriptionEtudiant.toVrelFormationHabilitation.fspnKey year=toVrelInscriptionEtudiant.fannKee\n", false, "no attribute fannKee"},
        {"  guard person toVrelInscriptionEtudiant.persId where=fannKey=R\n", true, ""},
        {"  guard person toVrelInscriptionEtudiant.persId where=typeKee=R\n", false, "where= names no column of the path's end: typeKee"},
        {"  guard person toVrelInscriptionEtudiant.persId where=R\n", false, "unknown guard option where=R"},
        {"  guard ddipBilan mecKey every exempts unvalidated\n", true, ""},
        {"  guard ddipBilan mecKey moves=idiplNumero,dlogKey\n", true, ""},
        {"  guard ddipBilan mecKey moves=idiplNumero,dlogKee\n", false, "moves an unknown column dlogKee"},
        {"  guard ddipBilan toVrelInscriptionEtudiant.toVrelFormationHabilitation.fhabKey also=mecKey\n", true, ""},
        {"  guard ddipBilan mecKey also=toVrelInscriptionEtudiant.persId\n", false, "also= needs a path to fhabKey, fspnKey, mecKey or mueKey"},
        {"  exemption mecKey carried=12 free=dlogKey\n  guard any\n", true, ""},
        {"  columns a mecKey\n  exemption mecKey free=dlogKey\n  guard any\n", false, "a free column dlogKey of the exemption's group"},
        {"  exemption mecKey open=dlogKey\n  guard any\n", false, "takes nothing more but carried=N and free=a,b"},
        // what the server writes itself
        {"  version dlogKey\n  stamp mecKey=pid idiplNumero=now\n  guard any\n", true, ""},
        {"  version dlogKee\n  guard any\n", false, "a version dlogKee must be an int column"},
        {"  stamp mecKey=host\n  guard any\n", false, "stamp COL=login|pid|now, not mecKey=host"},
        {"  stamp mecKee=now\n  guard any\n", false, "unknown stamped column mecKee"},
        // paths that do not resolve against the model
        {"  guard ddipBilan toVrelInconnue.fannKey\n", false, "no relationship toVrelInconnue in VrelNote"},
        {"  guard ddipBilan toVrelInscriptionEtudiant.fannKee\n", false, "no attribute fannKee in VrelInscriptionEtudiant"},
        // a to-many hop reaches every related row
        {"  guard ddipBilan toVrelInscriptionEtudiant.toVrelNotes.mecKey\n", true, ""},
        {"  guard ddipBilan toVrelInscriptionEtudiant.toVrelNotes.fannKey\n", false, "no attribute fannKey in VrelNote"},
        {"  guard ddipBilan toVrelInscriptionEtudiant.persId\n", false, "fhabKey, fspnKey, fannKey, mecKey or mueKey"},
        {"  guard ddipInconnu mecKey\n", false, "unknown right ddipInconnu"},
        {"  guard ddipKey mecKey\n", false, "unknown right ddipKey"}, // a key, not a flag
        {"  guard own idiplNumero\n", false, "own needs a path to dlogKey"},
        {"  guard person dlogKey\n", false, "person needs a path to persId"},
        {"  guard own toVrelInscriptionEtudiant.dlogKey\n", false, "no attribute dlogKey"},
    };
    for (const auto& c : cases) {
        // Adds the tested lines to the message of any failure below; without it a failure would
        // not say which case of the table it belongs to.
        SCOPED_TRACE(c.lines);
        try {
            // The model is thrown away, as only the verdict matters here; what a guard holds after
            // reading is checked in the next test.
            load(QString::fromLatin1(c.lines));
            // Reached only when nothing was thrown, so a bad line that got through fails here.
            EXPECT_TRUE(c.good) << "accepted";
        } catch (const ModelError& e) {
            // Fails for a good line and shows the reason it was refused. It does not stop the
            // loop, so one run reports all the wrong verdicts.
            EXPECT_FALSE(c.good) << e.what();
            const std::string what = e.what();
            // Asks for a piece of the text and not merely for some error: a bad line refused for
            // another reason, say a misspelling in the case itself, would otherwise pass
            // unnoticed.
            EXPECT_NE(what.find(c.errorPart), std::string::npos) << what;
            // The error names the file, its line and the entity.
            EXPECT_NE(what.find("notes.model:"), std::string::npos) << what;
            // VrelNote is the entity that holds the tested lines, even when the missing name
            // belongs to another one: for toVrelInscriptionEtudiant.fannKee the attribute is
            // looked for in VrelInscriptionEtudiant.
            EXPECT_NE(what.find("entity VrelNote"), std::string::npos) << what;
        }
    }
}

// Three kinds of guard on one entity, read back in the order in which they were written. Several
// guards may stand together as long as none of them is one that must stand alone, such as read or
// any.
TEST(ModelGuard, ParsedGuardsKeepKindRightAndPath)
{
    // Held in a local for the whole test, since the list of guards looked at below belongs to it.
    const Model m = load(QStringLiteral("  guard ddipBilan toVrelInscriptionEtudiant.fannKey\n"
                                        "  guard person toVrelInscriptionEtudiant.persId\n"
                                        "  guard parameter VREL_C2I\n"));
    const auto& g = m.entityOrThrow(QStringLiteral("VrelNote")).guards;
    // Stops the test if a guard is missing, because the lines below index up to g[2].
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(g[0].kind, EntityGuard::Kind::Right);
    // For this kind the field holds the name of the flag column in VrelDroitDiplome.
    EXPECT_EQ(g[0].right, QStringLiteral("ddipBilan"));
    EXPECT_EQ(g[0].path, QStringLiteral("toVrelInscriptionEtudiant.fannKey"));
    EXPECT_EQ(g[0].origin, QStringLiteral("notes.model:7"));
    EXPECT_EQ(g[1].kind, EntityGuard::Kind::Person);
    EXPECT_EQ(g[1].path, QStringLiteral("toVrelInscriptionEtudiant.persId"));
    EXPECT_EQ(g[2].kind, EntityGuard::Kind::Parameter);
    // A parameter guard has no path: its key is kept in the field that holds the column name for a
    // right, and the path stays empty.
    EXPECT_EQ(g[2].right, QStringLiteral("VREL_C2I"));
    EXPECT_TRUE(g[2].path.isEmpty());
}

// A view is refused a guard even of the plainest form, "guard any", which the table above accepts
// on an entity.
TEST(ModelGuard, AViewHasNoGuard)
{
    Model m;
    try {
        // Neither the base model nor validate is needed: the refusal has to come while the text is
        // being read. The rest of the view is well formed, so the guard is the only thing to
        // object to.
        m.loadText(QStringLiteral("view VVrelX\n  xKey int key\n  guard any\n  sql\n    SELECT 1 AS X_KEY\n"), QStringLiteral("vues.model"));
        // Ends the test with a failure by returning, not by throwing, so the handler below does
        // not catch it.
        FAIL() << "a guarded view was accepted";
    } catch (const ModelError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("vues.model:3"), std::string::npos) << what;
        EXPECT_NE(what.find("VVrelX"), std::string::npos) << what;
    }
}

} // namespace
