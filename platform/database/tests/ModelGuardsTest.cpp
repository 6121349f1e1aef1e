#include "database/core/Schema.h"

#include <gtest/gtest.h>

namespace {

using Kind = orm::EntityGuard::Kind;

// The server refuses every write that no guard allows: a table without a guard would be
// closed to every user, so a new table must say who writes it.
TEST(ModelGuards, EveryTableOfTheProgramSaysWhoWritesIt)
{
    const auto model = orvanel::standardModel(); // loading checks every path and flag
    QStringList sansGarde;
    int tables = 0;
    for (const QString& name : model->entityNames()) {
        const auto& e = model->entityOrThrow(name);
        if (e.isView) {
            EXPECT_TRUE(e.guards.isEmpty()) << name.toStdString();
            continue;
        }
        ++tables;
        if (e.guards.isEmpty())
            sansGarde << name;
    }
    EXPECT_TRUE(sansGarde.isEmpty()) << sansGarde.join(QLatin1String(", ")).toStdString();
    EXPECT_GT(tables, 100);
}

// The parameters are the lists of logins the program itself reads at login.
TEST(ModelGuards, ParameterGuardsNameAListOfLoginsTheProgramReads)
{
    const QStringList listes{QStringLiteral("VREL_CREATEUR"),       QStringLiteral("VREL_HABILITATION"),
                             QStringLiteral("VREL_MORVA_AUTORISATION"), QStringLiteral("VREL_MORVA_VAE"),
                             QStringLiteral("VREL_C2I"),            QStringLiteral("VREL_SUPPLEMENT")};
    const auto model = orvanel::standardModel();
    for (const QString& name : model->entityNames())
        for (const auto& g : model->entityOrThrow(name).guards)
            if (g.kind == Kind::Parameter)
                EXPECT_TRUE(listes.contains(g.right)) << name.toStdString() << ": " << g.right.toStdString();
}

// A table that one of our declared procedures writes cannot be closed to the users, and the
// audit is only ever added to.
TEST(ModelGuards, DeclaredProceduresWriteOnlyWhatTheGuardsOpen)
{
    // The embedded stand-in of the authentication service sets a password hash on behalf of
    // the outside application, as the database owner.
    const QStringList administration{QStringLiteral("palstUpdCompteHash")};
    const auto model = orvanel::standardModel();
    for (const QString& name : model->procedureNames()) {
        const auto* p = model->procedure(name);
        if (p->kind == orm::ProcedureKind::Logic || administration.contains(name))
            continue;
        const auto& e = model->entityOrThrow(p->entity);
        for (const auto& g : e.guards) {
            EXPECT_NE(g.kind, Kind::Read) << name.toStdString() << " writes " << e.name.toStdString();
            if (g.kind == Kind::Audit)
                EXPECT_EQ(p->kind, orm::ProcedureKind::Insert) << name.toStdString() << " changes the audit";
        }
    }
}

} // namespace
