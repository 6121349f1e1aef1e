#pragma once
// What the windows send to each procedure of the model, on the computing licence's curriculum: a
// student of its first level with his registrations, seat and marks, the rows the windows show
// that the fixture lacks, a row of every other table, and the arguments each procedure's window
// builds from them. The walks that call every procedure share it.
#include "MaquetteBilan.h"
#include "database/Procedures.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>

class ArgumentsDesFenetres : public MaquetteBilan {
public:
    // The curriculum already loaded on `db` (charger()).
    ArgumentsDesFenetres(database::Database& db, const testing_support::Faculty& faculty, const MaquetteBilan& maquette);

    // Makes the rows, then saves as the windows did before, so that each save of the walk changes
    // something. A fatal test failure when one is refused.
    void preparer();

    // The arguments a procedure's window sends: the made-up ones, with `texte` for every text
    // typed when it is given, then what its window says beside (retouches()).
    QVariantMap envoi(const orm::Procedure& p, const QString& texte = {}) const;

    database::Database* db;
    testing_support::Faculty faculty;
    std::unique_ptr<database::ProcedureRunner> runner;
    qlonglong idipl = 0, mrec = 0, eent = 0, ieent = 0;
    qlonglong map = 0, mrap = 0, mrux = 0, mrueUe2 = 0, ec2 = 0, mrec2 = 0, eentOuvert = 0, eentSalle = 0, salle = 0, qcm = 0, c2ie = 0, c2io = 0, c2ioGrille = 0;
    QVariantMap libres; // rows the deletions take, by argument
    QHash<QString, qlonglong> etudiants; // by the procedure that takes them off a registration
    QVariantMap premieres;

private:
    qlonglong inscritAEc1(int numero, const char* nom);
    void lignesMontrees();
    QVariantMap valeurs() const;
    QVariantMap arguments(const orm::Procedure& p) const;
    qlonglong version(const char* entite, const char* colonne, const QString& ou, const QVariantList& binds) const;
    std::map<QString, std::function<void(QVariantMap&)>> retouches() const;
};

// A walk over every procedure on each database: the curriculum, a runner, and what the windows
// send, prepared.
class WalkDesFenetres : public ::testing::TestWithParam<QString>, public MaquetteBilan {
protected:
    void SetUp() override;

    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    std::unique_ptr<database::ProcedureRunner> runner;
    std::unique_ptr<ArgumentsDesFenetres> fenetres;
};
