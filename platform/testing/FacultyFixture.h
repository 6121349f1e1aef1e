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

// A student with a full file, "MARTIN Alice", now at the computing licence's second level: her
// civil data and both addresses, two telephones of her parents and one of her own, and the
// history of her registrations: 2022 in another establishment, 2023 at the mathematics licence
// (45 credits), 2024 at the computing licence's first level (60 credits), the current year (no
// credit yet), and a registration already announced for 2026.
struct DossierEtudiant {
    qlonglong etudNumero = 21001234, persId = 2001, noIndividu = 3001;
    qlonglong idipl2023 = 0, idipl2024 = 0, idiplCourant = 0;
    qlonglong parcoursInfo = 0, parcoursMath = 0;
};
DossierEtudiant loadStudentFile(database::Database& db, const Faculty& f);

} // namespace testing_support
