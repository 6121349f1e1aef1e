/*
 * Builds the fixture in dependency order: database, faculty, curriculum, then the bus, which
 * borrows the raw pointer that db owns.
 */
#include "BaseBilan.h"

#include "TestBackends.h"
#include "database/core/Schema.h"

void BaseBilan::ouvrirBase(const QString& backend)
{
    db = testing_support::freshDatabase(backend, orvanel::standardModel());
    faculty = testing_support::loadFacultyFixture(*db);
    charger(*db, faculty);
    an = faculty.anneeCourante;
    bus.initDataBusWithModel(db.get(), &orvanel::standardProcedures());
}
