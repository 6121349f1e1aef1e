#pragma once
#include "platform/access/Model.h"

#include <QStringList>

namespace orvanel {

// The attributes of a table that carry a student's registration number (the registrations table
// aside): read from the model, so that a new table carrying it is taken along.
QStringList porteursDInscription(const orm::Entity& e);

} // namespace orvanel
