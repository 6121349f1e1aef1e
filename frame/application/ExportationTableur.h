#pragma once
// The road of the jury grids' spreadsheet exports (the semester jury's and the diploma jury's):
// the juries' right checked as the export runs, the type of the user's spreadsheet, a file in the
// temporary folder whose name no database text can turn into another path, its text in ISO
// Latin-1, and the layout's template opened before it, only once the file is whole.
#include <QByteArray>
#include <QString>

#include <functional>

namespace exportation_tableur {

// The type of a spreadsheet preference: 0 "xls", 1 "ods", any other "txt".
QString typePourPreference(int tableur);

// The diploma part of an export's name and first line: "<year>_<grade><level>_<abbreviation>",
// then "_<specialisation>" when it has one; blanks become "_".
QString partieDiplome(const QString& annee, const QString& grade, int niveau, const QString& abreviation,
                      const QString& libelleSpecialisation);
// The same for the year and the diploma year chosen in the main window.
QString partieDiplomeChoisi();

// A text of tab-separated rows, each cell written as a spreadsheet cell, in Latin-1.
QByteArray latin1(const QString& texte);

// Without the right "ddipBilan" now: the refusal alert, and nothing is made. Otherwise the file
// "<nom>_<time>.<type>" (every character of nom that could lead out of the folder made "_") is
// written with the bytes of contenu, then the template `modele` of that type and the file are
// opened. A file that cannot be written is told and nothing opens. Answers the file's path, empty
// when refused or not written.
QString exporter(const QString& nom, const QString& modele, const std::function<QByteArray()>& contenu);
// The same road for an export guarded by another right (`autorise`, asked as the export runs) and
// of a fixed type (empty: the user's spreadsheet).
QString exporter(const QString& nom, const QString& modele, const QString& type, const std::function<bool()>& autorise,
                 const std::function<QByteArray()>& contenu);

} // namespace exportation_tableur
