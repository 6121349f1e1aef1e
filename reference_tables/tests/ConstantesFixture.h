#pragma once
// The application started on an in-memory database with the real module managers and the
// reference-table panels; the broadcasts that reach the module host are noted.
#include "Modules.h"
#include "OConstantePanneau.h"
#include "OGestionConstantes.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "database/core/FirstStart.h"
#include "database/core/Schema.h"
#include "foundation/NotificationCenter.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using ui::AlertAnswer;

class SuperviseurNotant : public Superviseur {
public:
    using Superviseur::Superviseur;
    QStringList diffusions; // tables passed on to the module host

protected:
    void transmettre(Destinataire d, const QString& table) override
    {
        if (d == Destinataire::Outils)
            diffusions << table;
        Superviseur::transmettre(d, table);
    }
};

class ConstantesTest : public ::testing::Test {
public:
    static constexpr int annee = 2023;

    void SetUp() override
    {
        registerModules();
        db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
        orvanel::seedNewDatabase(*db, "jdupont", "2.4");
        db->insertRow("VrelFormationAnnee", {{"fannKey", annee}, {"fannDebut", annee}, {"fannFin", annee + 1}, {"fannCourante", "N"}});
        ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
    }
    void TearDown() override
    {
        app.reset();
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
    }

    void sansHabilitation() { db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_HABILITATION'"); }

    SuperviseurNotant& start()
    {
        app = std::make_unique<SuperviseurNotant>(testing_support::testEnvironment(dir.path(), db.get()));
        EXPECT_TRUE(app->openAdaptor());
        EXPECT_TRUE(app->toDiplomes()->selectionnerAnnee(annee)) << "the fixture's year is offered";
        return *app;
    }

    OGestionModule* gestionnaire() const { return app->toOutils()->manager("OGestionConstantes"); }
    OConstantePanneau* panneau(const QString& classe) const
    {
        return qobject_cast<OConstantePanneau*>(gestionnaire()->fenetre(classe));
    }

    // Audit rows as "OPERATION TABLE RECORD".
    QStringList audit()
    {
        QStringList out;
        for (const auto& r : db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"))
            out << QStringLiteral("%1 %2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return out;
    }
    QVariant scalar(const QString& sql, const QVariantList& binds = {})
    {
        const auto r = db->rows(sql, binds);
        return r.isEmpty() ? QVariant() : r.first().first();
    }

    static void saisir(OConstantePanneau* p, const QString& outlet, const QString& texte)
    {
        QLineEdit* t = p->texte(outlet);
        ASSERT_NE(t, nullptr) << outlet.toStdString();
        t->setText(texte);
    }
    // The notifications a chooser posted: its own object, the Key of each.
    void ecouter(OConstantePanneau* p, const QString& nom)
    {
        auto* recu = &recus_[nom];
        foundation::NotificationCenter::defaultCenter().addObserver(this, nom, static_cast<const OConstantePanneau*>(p),
                                                                    [recu](const foundation::Notification& n) {
                                                                        *recu << n.userInfo.value("Key");
                                                                    });
    }
    QVariantList recus(const QString& nom) const { return recus_.value(nom); }

    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir dir;
    std::unique_ptr<database::Database> db;
    std::unique_ptr<SuperviseurNotant> app;
    QHash<QString, QVariantList> recus_;
};
