#pragma once
// Countries, their languages and two teaching sites, for the tests of the texts and of the units
// taken elsewhere. The installation is French ("FR", "FR"); the United Kingdom's languages are
// listed by name (Anglais before Gallois), not by code; a former country is no longer valid.
#include "database/Database.h"

#include <QDate>

struct PaysLangues {
    qlonglong sitePoitiers = 0; // in France
    qlonglong siteCardiff = 0;  // in the United Kingdom
};

PaysLangues chargerPaysLangues(database::Database& db);
