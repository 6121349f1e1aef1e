#pragma once
// A small model and fixture for the access-layer and data-bus tests: years, diplomas (one naming a
// year that is not there, one naming none), their specialities and persons of the shared namespace.
#include "database/Database.h"
#include "database/Procedures.h"

#include <memory>

namespace testing_support {

std::shared_ptr<const orm::Model> testModel();
void loadFixture(database::Database& db);
// Logic procedures of the test model.
const database::ProcedureRegistry& testProcedures();

} // namespace testing_support
