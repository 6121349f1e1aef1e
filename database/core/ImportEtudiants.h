#pragma once
// orvanel --import-students FILE.csv [--url ADDRESS]: stands in for the administrative-registration
// application where there is none. It writes the students' administrative registrations of the
// current year and their civil files in the shared tables that application fills, from a CSV file
// (UTF-8, ";" or "," between fields, fields in double quotes allowed) whose first line names the
// columns in words:
//   numero; nom; prenom; diplome; niveau  (required)
//   specialite; statut; type; civilite; date de naissance; ville de naissance; pays de naissance;
//   nom marital  (optional)
// Every line is checked before anything is written; one error anywhere and nothing is written.
// A number already registered this year in the same diploma year is updated (name, status, type,
// civil data); one registered in another diploma year is refused.
#include "database/Database.h"

#include <QHash>
#include <QIODevice>
#include <QStringList>
#include <QTextStream>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <unordered_map>

namespace orvanel {

// One line of the file, its values checked for their form only.
struct EtudiantImporte {
    int ligne = 0;
    qlonglong numero = 0;
    QString nom, prenom, diplome, specialite;
    int niveau = 0;
    QVariant statut; // the status code; null for a registered student
    QString type;    // the registration type code
    std::optional<QString> nomMarital;
    QVariantMap civil; // BelvouxEtudiant attributes of the columns the file has
};

// The header's columns, then each line checked for its form: separators, each value's form and
// width, numbers given twice. One is made per reading of the file.
class LectureEtudiants {
public:
    // The header's errors are appended; nothing is to be read when there are some.
    LectureEtudiants(const QStringList& titres, int ligne, QStringList& erreurs);
    // False, with the line's errors appended, when the line is refused.
    bool lire(int ligne, QStringList champs, EtudiantImporte& etudiant, QStringList& erreurs);

private:
    QStringList titres_;
    QHash<QString, int> position_;
    std::unordered_map<qlonglong, int> lignesDesNumeros_;
};

struct BilanImport {
    QStringList erreurs; // "ligne N : ...", the first thousand
    int erreursEnTout = 0;
    int creees = 0, modifiees = 0, inchangees = 0; // registrations
    int dossiersCrees = 0, dossiersModifies = 0;   // civil files
};

// Where an import stands: its reading (1, the checks) or its writing (2), in percent of the file.
using Progression = std::function<void(int passe, int pourcent)>;

// Reads the file twice, a line at a time: once to check every line, also against the database
// (diplomas and levels of the current year, countries, registrations already there), then again
// to write everything in one transaction, or nothing.
BilanImport importerEtudiants(database::Database& db, QIODevice& fichier, const QString& nomFichier, const Progression& progression);
BilanImport importerEtudiants(database::Database& db, const QByteArray& contenu, const QString& nomFichier = {});

// The command on a database given, and on the one its arguments name. Answers the exit code:
// 0 done, 1 refused or failed, 2 bad arguments.
int runImportStudents(const QStringList& args, QTextStream& messages, database::Database& db);
int runImportStudents(const QStringList& args, QTextStream& messages);

} // namespace orvanel
