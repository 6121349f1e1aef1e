#pragma once
// The embedded database file as one file, whatever names it: a symbolic link, or another name of
// the same device and inode (a hard link), reaches the same side files and meets the same lock.
#include "access/Model.h"

#include <QString>

namespace database {

// The side file that holds the namespace `ns` of the embedded file named `reference`.
QString fichierAnnexe(const QString& reference, const QString& ns);
// The namespaces of the model kept in side files (all but the main one).
QStringList espacesAnnexes(const orm::Model& model);

struct IdentiteFichier {
    // The name by which the file keeps its side files and its lock file.
    QString reference;
    // The file has other names outside the reference's folder, none of which could be looked at.
    bool autresNomsAilleurs = false;
};

// The embedded file at `path`: a symbolic link leads to its target; of the names the target's
// folder holds for the same device and inode, the first by name whose side files (of `espaces`)
// all exist, else the first by name. A missing file is its own absolute path.
IdentiteFichier identiteFichier(const QString& path, const QStringList& espaces);

// An exclusive hold on the embedded file itself, by its inode, for as long as the object lives:
// a second program meets it through any name or link of the file. The file is made, empty, when
// missing (SQLite takes an empty file for a new database). The hold must be let go only once the
// database's own connection is closed: closing any descriptor of a file drops the process's
// POSIX locks on it, SQLite's among them.
class VerrouFichier {
public:
    explicit VerrouFichier(const QString& path);
    ~VerrouFichier();
    VerrouFichier(const VerrouFichier&) = delete;
    VerrouFichier& operator=(const VerrouFichier&) = delete;

    bool pris() const { return fd_ >= 0; }
    // Not taken because another holds it (else the file could not be opened or made).
    bool occupe() const { return occupe_; }

private:
    int fd_ = -1;
    bool occupe_ = false;
};

} // namespace database
