// What the jury validated is changed or removed by no procedure but the jury's and the roads that
// ask first: every procedure is called with what its window sends, once on rows nobody validated
// (to see which ones write results) and once on the same rows validated by the jury. A writer not
// declared to change validated results is refused in words there, or leaves them as they were.
#include "ArgumentsDesFenetres.h"
#include "FacultyFixture.h"
#include "MaquetteBilan.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class ResultatsValidesTest : public WalkDesFenetres {
protected:

    // The tables whose rows the jury validates, from the model.
    QList<const orm::Entity*> tablesDuJury() const
    {
        QList<const orm::Entity*> tables;
        for (const QString& nom : db->model().entityNames()) {
            const orm::Entity& e = db->model().entityOrThrow(nom);
            if (!e.isView && e.validatedByJury)
                tables << &e;
        }
        return tables;
    }

    // What the jury's rows hold, by table and key: their results and exemption code.
    std::map<QString, QString> resultats()
    {
        std::map<QString, QString> lignes;
        for (const orm::Entity* e : tablesDuJury()) {
            QStringList valeurs;
            for (const QString& c : database::validatedColumns(*e))
                valeurs << QStringLiteral("COALESCE(CAST(%1 AS TEXT), '~')").arg(c);
            for (const auto& r : db->rows(QStringLiteral("SELECT %1, %2 FROM %3")
                                              .arg(e->primaryKeys().first()->column, valeurs.join(QStringLiteral(" || '|' || ")), db->tableFor(e->name))))
                lignes[e->name + QLatin1Char('#') + r.value(0).toString()] = r.value(1).toString();
        }
        return lignes;
    }

    // Each procedure called in a transaction then rolled back: its error, or the rows whose results
    // it changed or deleted.
    struct Appel {
        QString erreur;
        QStringList changees;
    };
    std::map<QString, Appel> appelerChacune()
    {
        std::map<QString, Appel> appels;
        const orm::Model& model = db->model();
        for (const QString& nom : model.procedureNames()) {
            const QVariantMap envoi = testing_support::avecVersions(*db, nom, fenetres->envoi(*model.procedure(nom)));
            const auto avant = resultats();
            db->beginTransaction();
            const auto r = runner->call(nom, envoi);
            Appel a;
            if (!r.ok) {
                a.erreur = r.error;
            } else {
                const auto apres = resultats();
                for (const auto& [cle, valeur] : avant) {
                    const auto it = apres.find(cle);
                    if (it == apres.end() || it->second != valeur)
                        a.changees << cle;
                }
            }
            db->rollbackTransaction();
            appels[nom] = a;
        }
        return appels;
    }

};

TEST_P(ResultatsValidesTest, SeulsLeJuryEtLesCheminsQuiDemandentChangentCeQueLeJuryAValide)
{
    // Nothing validated yet, nor carried: who writes results.
    for (const orm::Entity* e : tablesDuJury()) {
        QStringList remises;
        for (const QString& a : e->validated)
            remises << QStringLiteral("%1 = 0").arg(e->attribute(a)->column);
        if (e->carriedCode > 0)
            remises << QStringLiteral("%1 = 0").arg(e->attribute(e->exemptionCode)->column);
        db->exec(QStringLiteral("UPDATE %1 SET %2").arg(db->tableFor(e->name), remises.join(QStringLiteral(", "))));
    }
    const auto ouverts = appelerChacune();
    QStringList ecrivains;
    for (const auto& [nom, a] : ouverts)
        if (!a.changees.isEmpty() && !db->model().procedure(nom)->changesValidated)
            ecrivains << nom;
    ASSERT_FALSE(ecrivains.isEmpty()) << "the walk reaches no procedure that writes results";

    // The same rows, validated by the jury.
    for (const orm::Entity* e : tablesDuJury()) {
        QStringList valides;
        for (const QString& a : e->validated)
            valides << QStringLiteral("%1 = 1").arg(e->attribute(a)->column);
        db->exec(QStringLiteral("UPDATE %1 SET %2").arg(db->tableFor(e->name), valides.join(QStringLiteral(", "))));
    }
    const auto valides = appelerChacune();
    QStringList refusees;
    for (const QString& nom : ecrivains) {
        const auto& a = valides.at(nom);
        EXPECT_TRUE(a.changees.isEmpty()) << nom.toStdString() << " changed what the jury validated: " << a.changees.join(", ").toStdString();
        if (!a.erreur.isEmpty()) {
            // In words: a refusal of the procedure's or the database's own, not a raw error.
            EXPECT_TRUE(a.erreur.startsWith("ORA-20")) << nom.toStdString() << ": " << a.erreur.toStdString();
            refusees << nom;
        }
    }
    EXPECT_FALSE(refusees.isEmpty());
    // Those declared "validated" are the only ones let through.
    for (const auto& [nom, a] : valides)
        if (!a.changees.isEmpty())
            EXPECT_TRUE(db->model().procedure(nom)->changesValidated) << nom.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, ResultatsValidesTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
