// A start on a shared database changes no schema: it expects the one this program was built for,
// recorded as a fingerprint by whoever made or upgraded it, and refuses another one.
#include "TestBackends.h"
#include "database/core/Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The changes tried below are plain text replacements in this model, so spacing, order and line
// ends matter: a reworded line here makes a replacement match nothing.
const char* kModele = R"(
namespace vrelarite

entity VrelAnnee
  fannKey int key
  fannLibelle text(20)
  index fannLibelle

entity VrelDiplome
  fdipKey int key generated
  fannKey int required
  fdipCode text(8)
  unique fdipCode fannKey
  toVrelAnnee -> VrelAnnee fannKey=fannKey fk

view VVrelDiplome V_VREL_DIPLOME
  fdipKey int
  sql
    SELECT FDIP_KEY FROM VREL_DIPLOME
)";

// Without a touch-up the parsed model is fingerprinted directly. With one, a second model is built
// from the parsed entities, where VrelDiplome goes in last, after the view, wherever the text
// declares it.
QString empreinte(const QString& texte, const std::function<void(orm::Entity&)>& retouche = {})
{
    orm::Model parse;
    parse.loadText(texte, QStringLiteral("test"));
    if (!retouche)
        return database::schemaFingerprint(parse);
    // The entity to touch up is added by hand beside the others.
    orm::Model model;
    // This is a copy, so the touch-up does not reach the parsed model.
    orm::Entity diplome = parse.entityOrThrow(QStringLiteral("VrelDiplome"));
    retouche(diplome);
    for (const QString& name : parse.entityNames())
        if (name != QLatin1String("VrelDiplome"))
            model.addEntity(parse.entityOrThrow(name));
    model.addEntity(diplome);
    return database::schemaFingerprint(model);
}

TEST(SchemaFingerprint, EveryFactOfTheSchemaCountsAndNothingElse)
{
    const QString modele = QString::fromUtf8(kModele);
    const QString base = empreinte(modele);
    EXPECT_EQ(base.size(), 64);
    EXPECT_EQ(empreinte(modele), base);
    // An empty lambda still counts as a touch-up, so this goes through the rebuilt model and
    // compares it with the directly parsed one.
    EXPECT_EQ(empreinte(modele, [](orm::Entity&) {}), base) << "declaration order does not count";
    const struct {
        const char* fait;
        const char* avant;
        const char* apres;
    } changements[] = {
        {"a width", "fannLibelle text(20)", "fannLibelle text(30)"},
        {"a type", "fannLibelle text(20)", "fannLibelle int"},
        {"a required column", "fdipCode text(8)", "fdipCode text(8) required"},
        {"a new column", "fdipCode text(8)\n", "fdipCode text(8)\n  fdipNiveau int\n"},
        {"a unique group", "unique fdipCode fannKey", "unique fdipCode"},
        {"an index", "  index fannLibelle\n", "\n"},
        {"a foreign key", "fannKey=fannKey fk", "fannKey=fannKey"},
        {"a view", "SELECT FDIP_KEY FROM VREL_DIPLOME", "SELECT FDIP_KEY FROM VREL_DIPLOME WHERE FDIP_CODE IS NOT NULL"},
        {"a table name", "entity VrelAnnee\n", "entity VrelAnnee VREL_ANNEE_2\n"},
    };
    for (const auto& c : changements) {
        QString autre = modele;
        autre.replace(QLatin1String(c.avant), QLatin1String(c.apres));
        // A replacement that found nothing would leave the same text and the same fingerprint;
        // stopping here tells a stale row of the table from a fact the fingerprint ignores.
        ASSERT_NE(autre, modele) << c.fait;
        EXPECT_NE(empreinte(autre), base) << c.fait;
    }
    // The write guards are the server's policies: changing them is a change of schema.
    orm::EntityGuard garde;
    garde.kind = orm::EntityGuard::Kind::Right;
    garde.right = QStringLiteral("ddipMaquettes");
    garde.path = QStringLiteral("fannKey");
    const QString gardee = empreinte(modele, [&](orm::Entity& e) { e.guards << garde; });
    EXPECT_NE(gardee, base);
    // Compared with the guarded fingerprint rather than the base: both models have one guard of
    // the same kind and right, so the path alone must make the difference. The lambda captures by
    // reference and sees the new path.
    garde.path = QStringLiteral("toVrelAnnee.fannKey");
    EXPECT_NE(empreinte(modele, [&](orm::Entity& e) { e.guards << garde; }), gardee);
    // A relationship the database does not enforce is the program's own business.
    QString sansCle = modele;
    // The enforced relationship stays and a second one is added without the fk mark, so that
    // addition is the one difference from the base text.
    sansCle.replace(QLatin1String("  toVrelAnnee -> VrelAnnee fannKey=fannKey fk\n"),
                    QLatin1String("  toVrelAnnee -> VrelAnnee fannKey=fannKey fk\n  toAutreAnnee -> VrelAnnee fannKey=fannKey\n"));
    EXPECT_EQ(empreinte(sansCle), base);
}

class ExpectedSchema : public ::testing::TestWithParam<QString> {
public:
    QTemporaryDir dir;
    // Filled by faite() and read by ouvrir(), so faite() has to run first in a test.
    database::ConnectionSettings settings;

    // The program's database as --init-database leaves it.
    std::unique_ptr<database::Database> faite()
    {
        if (GetParam() == QLatin1String("sqlite")) {
            settings.path = dir.filePath("base.db");
            return std::make_unique<database::Database>(settings, orvanel::standardModel(), orvanel::standardUpgrade());
        }
        auto db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        settings = db->settings();
        return db;
    }
    std::unique_ptr<database::Database> ouvrir(database::SchemaMode mode)
    {
        // The upgrade passed is empty, so whatever an opening changes does not come from upgrade
        // steps given here. Each call makes a connection of its own, closed when the returned
        // pointer goes.
        return std::make_unique<database::Database>(settings, orvanel::standardModel(), database::SchemaUpgrade{}, mode);
    }
    // The refusal of an expecting opening; empty when it opens.
    QString refus()
    {
        // The opened database is a temporary and closes at the end of the statement. Another kind
        // of exception is not taken for a refusal: it leaves the method and fails the test.
        try {
            ouvrir(database::SchemaMode::Expect);
        } catch (const database::DatabaseError& e) {
            return e.text();
        }
        return {};
    }
    QStringList miseAJour()
    {
        auto db = ouvrir(database::SchemaMode::Upgrade);
        // The upgrade steps are given here and not at the opening, and the list of changes is read
        // from the same object that made them.
        db->upgradeSchema(orvanel::standardUpgrade());
        return db->schemaChanges();
    }
};

TEST_P(ExpectedSchema, AnotherSchemaIsRefusedUntilUpgraded)
{
    {
        // The block closes the making connection before the expecting one opens.
        auto db = faite();
        EXPECT_EQ(db->recordedFingerprint(), database::schemaFingerprint(*orvanel::standardModel()));
    }
    ASSERT_EQ(refus(), QString());
    EXPECT_EQ(miseAJour(), QStringList()) << "nothing to do on an up-to-date database";
    // The qualifier depends on the kind of database, so it is asked once and put into the raw
    // statements below.
    const QString ns = ouvrir(database::SchemaMode::Upgrade)->qualifierFor("vrelarite");

    // Made by another version: its fingerprint differs.
    ouvrir(database::SchemaMode::Upgrade)->exec(QStringLiteral("UPDATE %1.VREL_VERSION_SCHEMA SET VSCH_EMPREINTE = 'abcdef0123456789'").arg(ns));
    // A constructor that throws does not run its own object's destructor, so a refused opening has
    // to remove its connection itself; the count taken here shows whether it did.
    const auto connexions = QSqlDatabase::connectionNames().size();
    QString texte = refus();
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), connexions) << "a refused opening leaves no connection behind";
    // The message shows the first twelve characters of a fingerprint: abcdef0123456789 is shown as
    // abcdef012345.
    EXPECT_TRUE(texte.startsWith("ORA-20000: le schéma de la base n'est pas celui de cette version du programme (empreinte de la base : abcdef012345"))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains("un administrateur la met à jour avec : orvanel --upgrade-database --url ")) << texte.toStdString();
    // Every text contains the empty string, so an empty password would fail this check for
    // nothing; a control character that the message does not hold takes its place.
    EXPECT_FALSE(texte.contains(settings.password.isEmpty() ? QStringLiteral("\x01") : settings.password));
    QStringList faits = miseAJour();
    EXPECT_EQ(faits.size(), 2) << faits.join('\n').toStdString();
    EXPECT_TRUE(faits.last().startsWith("empreinte du schéma enregistrée")) << faits.join('\n').toStdString();
    EXPECT_EQ(refus(), QString());

    // Made before the fingerprint, a column and an index: the upgrade puts them back.
    {
        auto db = ouvrir(database::SchemaMode::Upgrade);
        db->exec(QStringLiteral("DROP TABLE %1.VREL_VERSION_SCHEMA").arg(ns));
        db->exec(QStringLiteral("DROP INDEX %1.IX_PARAMETRES_1").arg(ns));
        db->exec(QStringLiteral("ALTER TABLE %1.VREL_FORMATION_DIPLOME DROP COLUMN FDIP_ABREVIATION").arg(ns));
    }
    // With the version table gone there is no recorded fingerprint, and the message says "aucune"
    // where it showed twelve characters before.
    texte = refus();
    EXPECT_TRUE(texte.contains("(empreinte de la base : aucune, attendue : " + database::schemaFingerprint(*orvanel::standardModel()).left(12)))
        << texte.toStdString();
    // Each expected change is looked for on its own, so neither the order nor further entries
    // matter.
    faits = miseAJour();
    for (const char* attendu : {"table VREL_VERSION_SCHEMA créée", "index IX_PARAMETRES_1 créé", "colonne VREL_FORMATION_DIPLOME.FDIP_ABREVIATION ajoutée",
                                "vues refaites"})
        EXPECT_TRUE(faits.contains(attendu)) << attendu << "\n" << faits.join('\n').toStdString();
    EXPECT_EQ(refus(), QString());
    auto db = ouvrir(database::SchemaMode::Expect);
    EXPECT_NO_THROW(db->rows(QStringLiteral("SELECT FDIP_ABREVIATION FROM %1.VREL_FORMATION_DIPLOME").arg(ns)));
    EXPECT_NO_THROW(db->rows("SELECT COUNT(*) FROM V_VREL_UE_ARBRE"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ExpectedSchema, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

// A login that may only read and write rows, as every staff login of a shared database, starts.
TEST(ExpectedSchemaOnPostgreSQL, ALoginWithoutSchemaPrivilegesOpensIt)
{
    if (!testing_support::postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server configured";
    auto proprietaire = testing_support::freshDatabase("postgresql", orvanel::standardModel());
    // A PostgreSQL role belongs to the whole server and not to one database, so a random part
    // keeps two runs from asking for the same name.
    const QString role = QStringLiteral("orvanel_t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    const QString motDePasse = QUuid::createUuid().toString(QUuid::Id128);
    proprietaire->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, motDePasse));
    // USAGE lets the role reach names in a schema but gives no right on its tables, hence two
    // grants. ON ALL TABLES covers the tables that exist at that moment, so the schema must be
    // made before.
    for (const char* ns : {"vrelarite", "palst"}) {
        proprietaire->exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(QLatin1String(ns), role));
        proprietaire->exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2").arg(QLatin1String(ns), role));
    }
    struct RoleOte {
        database::Database& db;
        QString role;
        // Granted privileges make DROP ROLE fail, so DROP OWNED comes first. The object is
        // declared after the owner's connection and thus destroyed before it closes. An exception
        // leaving a destructor would end the program, so both statements may fail quietly.
        ~RoleOte()
        {
            try {
                db.exec(QStringLiteral("DROP OWNED BY %1").arg(role));
                db.exec(QStringLiteral("DROP ROLE %1").arg(role));
            } catch (...) {
            }
        }
    } ote{*proprietaire, role};
    auto settings = proprietaire->settings();
    settings.user = role;
    settings.password = motDePasse;
    std::unique_ptr<database::Database> db;
    try {
        db = std::make_unique<database::Database>(settings, orvanel::standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Expect);
    } catch (const database::DatabaseError& e) {
        FAIL() << e.text().toStdString();
    }
    // Shows that the session really is the restricted role's and not the owner's.
    EXPECT_EQ(db->rows("SELECT current_user").value(0).value(0).toString(), role);
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_VERSION_SCHEMA").value(0).value(0).toInt(), 1);
    db.reset();
    // The making opening is the owner's.
    EXPECT_THROW(database::Database(settings, orvanel::standardModel()), database::DatabaseError);
}

} // namespace
