#pragma once
// orvanel --grant LOGIN --diploma CODE [--level N] [--year YEAR] --rights LIST [--url ADDRESS]:
// stands in for the rights administration. It gives a login its rights on the diploma years of a
// diploma (one level, or all of them; the current year unless named): the rights listed are
// granted, the others withdrawn. LIST names rights separated by commas: maquettes, complements,
// charges, ipedagogiques, examens, bilan, statistiques, or "tous", or "aucun". A login new to the
// database is made, with its account, whose password --set-password then sets.
#include "database/Database.h"

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace orvanel {

struct DemandeDroits {
    QString login;
    QString diplome;
    std::optional<int> niveau; // nothing: every level
    std::optional<int> annee;  // nothing: the current year
    QStringList droits;        // attribute names of VrelDroitDiplome, as ddipMaquettes
};

// The request of the command's arguments, or the errors found in them.
struct LectureDemande {
    DemandeDroits demande;
    QStringList erreurs;
};
LectureDemande lireDemandeDroits(const QStringList& args);

struct BilanDroits {
    QStringList erreurs;
    QStringList lignes; // what was done, one line each
    bool loginCree = false;
    int accordes = 0, modifies = 0;
};

// Checks the request against the database, then writes the login and its rights in one transaction.
BilanDroits accorderDroits(database::Database& db, const DemandeDroits& demande);

// The command on a database given, and on the one its arguments name; answers the exit code.
int runGrant(const QStringList& args, QTextStream& messages, database::Database& db);
int runGrant(const QStringList& args, QTextStream& messages);

} // namespace orvanel
