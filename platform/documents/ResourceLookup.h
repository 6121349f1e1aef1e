#pragma once
// Resources (report and spreadsheet templates, pictures) in the institution's variant: the first
// existing file among <name><abbreviation>_<country><language>, <name><abbreviation>_<country>,
// <name><abbreviation>, <name>_<country><language>, <name>_<country>, else <name> itself.
#include <QString>
#include <QStringList>

namespace documents {

struct ResourceSettings {
    QStringList folders; // searched in order for each variant
    QString abreviation; // VREL_UNIVERSITE_ABREVIATION
    QString pays;        // VREL_CONSTANTE_PAYS
    QString langue;      // VREL_CONSTANTE_LANGUE
};

// The variant base names in the order tried, ending with the name itself. A variant that needs
// a part left empty is skipped; parts come from the database, so one that could lead out of the
// resources folder ('/', '\\', "..") drops every variant that uses it.
QStringList resourceVariants(const QString& name, const QString& abreviation, const QString& pays, const QString& langue);

struct ResourceMatch {
    QString baseName; // the variant found, else the name itself
    QString path;     // its file; empty when even the name itself is not there
    QString lastTried; // the full path of the last variant tried
    bool found() const { return !path.isEmpty(); }
};

ResourceMatch findResource(const QString& name, const QString& type, const ResourceSettings& settings);

} // namespace documents
