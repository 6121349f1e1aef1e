#pragma once
// The program's database: its model (the .model files of every folder of database/) and its procedures
// with logic.
#include "database/Procedures.h"

#include <memory>

namespace orvanel {

// Read once; shared by every connection.
std::shared_ptr<const orm::Model> standardModel();
// Every procedure with logic, by name.
const database::ProcedureRegistry& standardProcedures();

// The most spare anonymous seats an examination may ask for at once.
constexpr int kMaxPlacesSupplementaires = 100;
// The steps that bring a database made by an older version to the model's shape.
database::SchemaUpgrade standardUpgrade();

} // namespace orvanel
