// Two users saving the same row, on both databases: every procedure of the model is called with the
// arguments its window sends, from one load, by a first user and then by a second user whose
// window loaded before the first one saved. Wherever the first call changes or deletes a row that
// existed before it (seen from a fingerprint of every table), the second is refused for what it
// loaded and writes nothing. The saves concerned are found from what each call writes, not listed;
// only the saves that load nothing are named below, each with why.
#include "ArgumentsDesFenetres.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// The saves that load nothing: they state the whole of what they write, so that they move the
// versions unchecked and a window loaded before them is refused.
const std::map<QString, const char*> kSansChargement = {
    {"pLmdInsIsemestreDupliquer", "the bulk duplication registers a whole track's students again"},
    {"pLmdInsEanonymat", "the anonymity numbers are made again from the stored seats, from nothing a window shows"},
    // The carry-over restates the previous year's acquired results, for one student or a whole
    // diploma year, from nothing a window loaded.
    {"pLmdUpdMreportJournal0", "the carry-over of last year's acquired units"},
    {"pLmdUpdMreportJournal1", "the carry-over of last year's acquired units and elements"},
    {"pLmdUpdMreportJournal0S", "the carry-over of one semester's acquired units"},
    {"pLmdUpdMreportJournal1S", "the carry-over of one semester's acquired units and elements"},
    // A login's own rows, which no other user writes: its password, its locks and its exports.
    {"palstUpdCompteHash", "a login's own password"},
    {"pLmdUpdDlock", "a login's own lock"},
    {"pLmdDelBlock", "the minutes' lock, released by its holder"},
    {"pLmdInsXreleve0", "a login's own export rows"},
    {"pLmdInsXreleve1", "a login's own export rows"},
    {"pLmdInsXreleve2", "a login's own export rows"},
    {"pLmdInsXreleve3", "a login's own export rows"},
    {"pLmdDelXreleve0", "a login's own export rows"},
    {"pLmdInsOrvaReleve", "a login's own export rows"},
};

// The changes of rows the walk does not reach, each with why: the test fails on any other change
// whose first call is refused or changes nothing, so that the walk cannot silently lose one.
const std::map<QString, const char*> kNonAtteintes = {
    {"pLmdUpdDpreference", "a login's own preferences, which no other user writes"},
    {"pLmdUpdFdoctorat", "only adds the speciality's doctoral school: the fixture has no other school to replace"},
    {"pLmdUpdMreportUe", "only adds a pairing with last year's unit, and the fixture has no curriculum of last year"},
    {"pLmdUpdMreportEc", "only adds a pairing with last year's element, and the fixture has no curriculum of last year"},
    {"pLmdUpdMreportAnalyse", "pairs by their codes this year's units with last year's, of which the fixture has none"},
    {"pLmdUpdMreportJournal0", "carries over last year's results, and the fixture's student has no registration of last year"},
    {"pLmdUpdMreportJournal1", "carries over last year's results, and the fixture's student has no registration of last year"},
    {"pLmdUpdMreportJournal0S", "carries over last year's results, and the fixture's student has no registration of last year"},
    {"pLmdUpdMreportJournal1S", "carries over last year's results, and the fixture's student has no registration of last year"},
    {"pLmdUpdErecuperation", "scores the seats from the answers of a file of sheets read, which the walk has not"},
    {"pLmdUpdMprevisionnelAp", "stamps the date a person's planned sheet was printed: a print, not a row a window loaded"},
};

class DeuxUtilisateursTest : public WalkDesFenetres {
protected:

    // Every row of every table of the program, by its key: what it holds, versions and audit aside
    // (a version moving is how a save says it wrote).
    std::map<QString, QString> empreinte()
    {
        const orm::Model& model = db->model();
        std::map<QString, QString> lignes;
        for (const QString& nom : model.entityNames()) {
            const orm::Entity& e = model.entityOrThrow(nom);
            bool audit = false;
            for (const auto& g : e.guards)
                audit = audit || g.kind == orm::EntityGuard::Kind::Audit;
            if (e.isView || audit || e.primaryKeys().isEmpty())
                continue;
            QStringList cles, valeursLigne;
            for (const auto* k : e.primaryKeys())
                cles << QStringLiteral("COALESCE(CAST(%1 AS TEXT), '')").arg(k->column);
            for (const auto& a : e.attributes) {
                bool tampon = false;
                for (const auto& s : e.stamps)
                    tampon = tampon || s.first == a.name;
                if (!a.primaryKey && !e.versions.contains(a.name) && !tampon)
                    valeursLigne << QStringLiteral("COALESCE(CAST(%1 AS TEXT), '~')").arg(a.column);
            }
            if (valeursLigne.isEmpty())
                valeursLigne << QStringLiteral("''");
            for (const auto& r : db->rows(QStringLiteral("SELECT %1, %2 FROM %3").arg(cles.join(QStringLiteral(" || '/' || ")), valeursLigne.join(QStringLiteral(" || '|' || ")),
                                                                                       db->tableFor(nom))))
                lignes[nom + QLatin1Char('#') + r.value(0).toString()] = r.value(1).toString();
        }
        return lignes;
    }

};

TEST_P(DeuxUtilisateursTest, UneSauvegardeChargeeAvantUneAutreEstRefusee)
{
    const orm::Model& model = db->model();
    QStringList procedures = model.procedureNames();
    // Deletions last, so that the others find their rows.
    std::stable_sort(procedures.begin(), procedures.end(), [](const QString& a, const QString& b) { return !a.contains("Del") && b.contains("Del"); });
    QStringList nonVerifiees, verifiees, sansChargementVues, perdues;
    for (const QString& nom : procedures) {
        const orm::Procedure& p = *model.procedure(nom);
        // Both users' windows load now.
        const QVariantMap charge = testing_support::avecVersions(*db, nom, fenetres->envoi(p));
        const auto avant = empreinte();
        const auto premier = runner->call(nom, charge);
        const auto apres = empreinte();
        QStringList changees;
        for (const auto& [cle, valeur] : avant) {
            const auto it = apres.find(cle);
            if (it == apres.end() || it->second != valeur)
                changees << cle;
        }
        // A change of rows the walk no longer reaches: its window's arguments are to be told above.
        const bool modification = nom.startsWith(QLatin1String("pLmdUpd"));
        if (!premier.ok || changees.isEmpty()) {
            if (modification && !kNonAtteintes.count(nom))
                perdues << QStringLiteral("%1 (%2)").arg(nom, premier.ok ? QStringLiteral("changes nothing") : premier.error.left(120));
            continue;
        }
        EXPECT_FALSE(kNonAtteintes.count(nom)) << nom.toStdString() << " is reached now: take it off the list of those that are not";
        // The second user saves what his window loaded before the first one's save.
        const auto second = runner->call(nom, charge);
        const auto ensuite = empreinte();
        if (kSansChargement.count(nom)) {
            sansChargementVues << nom;
            continue;
        }
        if (second.ok) {
            nonVerifiees << QStringLiteral("%1 (%2)").arg(nom, changees.first());
            continue;
        }
        // Refused (for what it loaded, or because the row it loaded is gone), nothing of it written.
        EXPECT_TRUE(ensuite == apres) << nom.toStdString() << " wrote on though refused";
        verifiees << nom;
    }
    EXPECT_TRUE(perdues.isEmpty()) << "changes the walk does not reach:\n  " << perdues.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_TRUE(nonVerifiees.isEmpty()) << "saves that give a row to the last writer:\n  " << nonVerifiees.join(QStringLiteral("\n  ")).toStdString();
    // The walk reaches the saves it is about.
    EXPECT_GT(verifiees.size(), 5) << verifiees.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, DeuxUtilisateursTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
