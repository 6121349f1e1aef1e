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
    void transmettre(Destinataire d, const QString& table) override;
};

class ConstantesTest : public ::testing::Test {
public:
    ConstantesTest();
    ~ConstantesTest() override;
    static constexpr int annee = 2023;

    void SetUp() override;
    void TearDown() override;

    void sansHabilitation() { db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_HABILITATION'"); }

    SuperviseurNotant& start();

    OGestionModule* gestionnaire() const { return app->toOutils()->manager("OGestionConstantes"); }
    OConstantePanneau* panneau(const QString& classe) const
    {
        return qobject_cast<OConstantePanneau*>(gestionnaire()->fenetre(classe));
    }

    // Audit rows as "OPERATION TABLE RECORD".
    QStringList audit();
    QVariant scalar(const QString& sql, const QVariantList& binds = {});

    static void saisir(OConstantePanneau* p, const QString& outlet, const QString& texte);
    // The notifications a chooser posted: its own object, the Key of each.
    void ecouter(OConstantePanneau* p, const QString& nom);
    QVariantList recus(const QString& nom) const { return recus_.value(nom); }

    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir dir;
    std::unique_ptr<database::Database> db;
    std::unique_ptr<SuperviseurNotant> app;
    QHash<QString, QVariantList> recus_;
};
