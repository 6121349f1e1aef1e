#pragma once
// A small faculty for the tests of the frame and of the modules: two years (2024, and 2025 the
// current one), three diplomas at two levels (a licence and a master of computing, a fictitious
// licence of mathematics), their specialities and habilitations, vocations, two responsible persons,
// substitutions, and the user with rights on two of the diplomas and a preference row.
// Fills a database made from orvanel::standardModel(), seeded for a first start or not.
#include "database/Database.h"

#include <QString>

namespace testing_support {

struct Faculty {
    QString login;               // the user with rights
    qlonglong agent = 0;         // his dlogKey
    qlonglong autreAgent = 0;    // "mmartin", with a right on the mathematics licence only
    int anneePrecedente = 2024;
    int anneeCourante = 2025;    // flagged current
    // Specialities (leaves of the trees): computing licence, mathematics licence, computing master.
    qlonglong speLicenceInfo = 0, speLicenceMath = 0, speMasterInfo = 0;
    // Habilitations of the current year.
    qlonglong habLicenceInfo1 = 0, habLicenceInfo2 = 0, habLicenceMath1 = 0, habMasterInfo1 = 0, habMasterInfo2 = 0;
    qlonglong persDurand = 1001, persFontaine = 1002;
};

// login: the user given the rights (his login row is made unless the seed made it).
Faculty loadFacultyFixture(database::Database& db, const QString& login = QStringLiteral("jdupont"));

} // namespace testing_support
