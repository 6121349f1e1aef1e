#pragma once
// The C2I procedures' tests on each database: a fresh one from the standard model with the small
// faculty, the procedures' runner, and two certificates: `certificat`, the one the tests write to,
// and `autre`, whose records they must not reach. On the shared server, a login and a certificate.
#include "FacultyFixture.h"
#include "LoginServeur.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

#include <memory>

class ProceduresC2I : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        certificat = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-1"}}).toLongLong();
        autre = db->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-2"}}).toLongLong();
    }
    QStringList lignes(const QString& sql, const QVariantList& valeurs = {}) { return testing_support::rowsAsText(*db, sql, valeurs); }

    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    std::unique_ptr<database::ProcedureRunner> runner;
    qlonglong certificat = 0, autre = 0;
};

// A login of the application on the shared server, not yet listed for the C2I, and a certificate
// with its competence D1 of 2025 written by the owner.
class ServeurC2I : public ::testing::Test, protected LoginServeur {
protected:
    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ouvrirServeur("c2i");
        cle = proprietaire->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-1"}}).toLongLong();
        c2io = proprietaire->insertRow("VrelC2ICompetence", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ioCode", "D1"}}).toLongLong();
    }
    // The login listed in the parameter VREL_C2I.
    void autoriser() { proprietaire->insertRow("Parametres", {{"paramKey", "VREL_C2I"}, {"paramValue", login}}); }

    qlonglong cle = 0, c2io = 0;
};
