// Two users saving the same row, on both databases: every procedure of the model is called with the
// arguments its window sends, from one load, by a first user and then by a second user whose
// window loaded before the first one saved. Wherever the first call changes or deletes a row that
// existed before it (seen from a fingerprint of every table), the second is refused for what it
// loaded and writes nothing. The saves concerned are found from what each call writes, not listed;
// only the saves that load nothing are named below, each with why.
#include "LignesDeTables.h"
#include "MaquetteBilan.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <iostream>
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

class DeuxUtilisateursTest : public ::testing::TestWithParam<QString>, public MaquetteBilan {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        charger(*db, faculty);
        const int an = faculty.anneeCourante;
        // A student of the first level registered to UE1 and EC1, seated and marked at its
        // examination, with a compensation row.
        idipl = inscrireAuSemestre1(*db, faculty, 42, "NEVEU");
        mrec = db->rows(QStringLiteral("SELECT MREC_KEY FROM %1 WHERE MEC_KEY = ?").arg(db->tableFor(QStringLiteral("VrelMaquetteRepartitionEc"))), {ec1})
                   .value(0)
                   .value(0)
                   .toLongLong();
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1}, {"imruePoints", 6}, {"imrueEtat", 0}});
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1},
                                            {"imrecPoints", 3}, {"imrecEtat", 0}, {"imrecDispense", 0}});
        eent = db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", an}, {"eentSemestre", 1}, {"eentSession", 1}, {"eentLibelle", "Ecrit"},
                                                  {"eentNoteBase", 20}, {"eentCoefficient", 1}})
                   .toLongLong();
        ieent = db->insertRow("VrelInscriptionExamen", {{"eentKey", eent}, {"idiplNumero", idipl}, {"etudNumero", 42}, {"ieentNom", "NEVEU"},
                                                         {"ieentValidite", "O"}, {"ieentNote", 12}})
                    .toLongLong();
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        // A row of every table a declared save changes, where the fixture has none.
        LignesDeTables lignes(*db, an, {{QStringLiteral("PalstPersonne"), {{QStringLiteral("persId"), faculty.persDurand}}}});
        for (const QString& nom : db->model().procedureNames()) {
            const orm::Procedure& p = *db->model().procedure(nom);
            if (p.kind != orm::ProcedureKind::Update || p.entity.isEmpty())
                continue;
            const orm::Entity& e = db->model().entityOrThrow(p.entity);
            if (!e.isView && db->rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db->tableFor(e.name))).value(0).value(0).toInt() == 0)
                lignes.creer(e.name);
        }
    }

    // What a window sends, by argument name: the fixture's keys, and what a user types.
    QVariantMap valeurs() const
    {
        const int an = faculty.anneeCourante;
        return {{"fannkey", an},
                {"fspnkey", faculty.speLicenceInfo},
                {"fhabkey", faculty.habLicenceInfo1},
                {"fhabniveau", 1},
                {"idiplanneesuivie", 1},
                {"idiplannee", 1},
                {"idiplnumero", idipl},
                {"etudnumero", 42},
                {"mrsemkey", mrs1},
                {"msemkey", s1},
                {"msemordre", 1},
                {"mparkey", general},
                {"meckey", ec1},
                {"muekey", ue1},
                {"mreckey", mrec},
                {"mruekey", mrueUe1},
                {"eentkey", eent},
                {"ieentkey", ieent},
                {"dlogkey", faculty.agent},
                {"persid", faculty.persDurand},
                {"cpays", "FRA"},
                {"clangue", "FRA"},
                {"bloksession", "parcours"},
                {"etat", 0},
                {"imrecsemestre", 1},
                {"eentsession", 1},
                {"eentsemestre", 1},
                {"bilsession", 1},
                {"xsession", 1},
                {"eeltcode", "EX1"}};
    }

    // The arguments of a procedure: the known ones, and for the others what a user would type
    // (a number of its type, a text).
    QVariantMap arguments(const orm::Procedure& p) const
    {
        const QVariantMap connues = valeurs();
        const orm::Entity* table = p.entity.isEmpty() ? nullptr : db->model().entity(p.entity);
        QVariantMap a;
        // A declared change or deletion: a row its window would show, with its keys and version.
        QVariantMap ligne;
        if (table && !table->isView && (p.kind == orm::ProcedureKind::Update || p.kind == orm::ProcedureKind::Delete)) {
            QStringList colonnes, cles;
            for (const auto& at : table->attributes)
                colonnes << at.column;
            for (const auto* k : table->primaryKeys())
                cles << k->column;
            const QVariantList r =
                db->rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(colonnes.join(QLatin1Char(',')), db->tableFor(table->name), cles.join(QLatin1Char(','))))
                    .value(0);
            for (int i = 0; i < r.size(); ++i)
                ligne.insert(table->attributes[i].name, r[i]);
        }
        for (const auto& arg : p.arguments) {
            if (arg.mode == orm::ArgumentMode::Out)
                continue;
            if (!ligne.isEmpty() && !arg.attribute.isEmpty()) {
                const QVariant v = ligne.value(arg.attribute);
                a.insert(arg.name, table->versions.contains(arg.attribute) && foundation::isEmptyValue(v) ? QVariant(0) : v);
                continue;
            }
            // A declared procedure's argument has its column's type.
            const orm::Attribute* colonne = table && !arg.attribute.isEmpty() ? table->attribute(arg.attribute) : nullptr;
            const orm::AttributeType type = colonne ? colonne->type : arg.type;
            if (connues.contains(arg.name))
                a.insert(arg.name, connues.value(arg.name));
            else if (arg.name.endsWith(QLatin1String("chaine")) || arg.name.endsWith(QLatin1String("version")))
                continue;
            else if (type == orm::AttributeType::Integer)
                a.insert(arg.name, 2);
            else if (type == orm::AttributeType::Decimal)
                a.insert(arg.name, 13.5);
            else if (type == orm::AttributeType::Date || type == orm::AttributeType::DateTime)
                a.insert(arg.name, QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
            else if (type == orm::AttributeType::Text)
                a.insert(arg.name, QStringLiteral("O")); // fits a flag's one letter too
        }
        // What the user changes in the row shown: its label, else its first text or number that
        // names no other row.
        if (!ligne.isEmpty() && p.kind == orm::ProcedureKind::Update) {
            const orm::ProcedureArgument* change = nullptr;
            for (const auto& arg : p.arguments) {
                const orm::Attribute* at = table->attribute(arg.attribute);
                if (arg.mode != orm::ArgumentMode::In || !at || table->versions.contains(at->name) || at->primaryKey)
                    continue;
                bool jointure = false;
                for (const auto& r : table->relationships)
                    for (const auto& j : r.joins)
                        jointure = jointure || j.sourceAttribute == at->name;
                if (jointure || (at->type != orm::AttributeType::Text && at->type != orm::AttributeType::Integer))
                    continue;
                if (!change || at->name.endsWith(QLatin1String("Libelle")))
                    change = &arg;
            }
            if (change) {
                const orm::Attribute* at = table->attribute(change->attribute);
                const QVariant v = ligne.value(at->name);
                a.insert(change->name, at->type == orm::AttributeType::Integer ? QVariant(v.toLongLong() + 1)
                                                                               : QVariant((foundation::displayText(v) + QStringLiteral("x")).right(qMax(1, at->width))));
            }
        }
        return a;
    }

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

    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    std::unique_ptr<database::ProcedureRunner> runner;
    qlonglong idipl = 0, mrec = 0, eent = 0, ieent = 0;
};

TEST_P(DeuxUtilisateursTest, UneSauvegardeChargeeAvantUneAutreEstRefusee)
{
    const orm::Model& model = db->model();
    QStringList procedures = model.procedureNames();
    // Deletions last, so that the others find their rows.
    std::stable_sort(procedures.begin(), procedures.end(), [](const QString& a, const QString& b) { return !a.contains("Del") && b.contains("Del"); });
    QStringList nonVerifiees, verifiees, sansChargementVues;
    for (const QString& nom : procedures) {
        const orm::Procedure& p = *model.procedure(nom);
        // Both users' windows load now.
        const QVariantMap charge = testing_support::avecVersions(*db, nom, arguments(p));
        const auto avant = empreinte();
        const auto premier = runner->call(nom, charge);
        if (!premier.ok)
            continue;
        const auto apres = empreinte();
        QStringList changees;
        for (const auto& [cle, valeur] : avant) {
            const auto it = apres.find(cle);
            if (it == apres.end() || it->second != valeur)
                changees << cle;
        }
        if (changees.isEmpty())
            continue;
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
    EXPECT_TRUE(nonVerifiees.isEmpty()) << "saves that give a row to the last writer:\n  " << nonVerifiees.join(QStringLiteral("\n  ")).toStdString();
    // The walk reaches the saves it is about.
    EXPECT_GT(verifiees.size(), 5) << verifiees.join(QStringLiteral(", ")).toStdString();
    std::cerr << "checked: " << verifiees.join(QStringLiteral(", ")).toStdString() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Backends, DeuxUtilisateursTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
