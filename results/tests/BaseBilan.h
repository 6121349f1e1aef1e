#pragma once
// The results' small curriculum (MaquetteBilan) on a fresh database of one kind, with the small
// faculty and a data bus on it: the fixture of the tests of procedures and views that run without
// the application.
#include "KVADataBusOC.h"
#include "MaquetteBilan.h"

#include <memory>

struct BaseBilan : MaquetteBilan {
    // The database of that kind (a test's parameter, "sqlite" or "postgresql"), filled.
    void ouvrirBase(const QString& backend);

    std::unique_ptr<database::Database> db;
    KVADataBusOC bus;
    testing_support::Faculty faculty;
    int an = 0; // the current year
};
