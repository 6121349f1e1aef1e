#pragma once
#include "database/Database.h"

#include <QDate>
#include <QMap>
#include <QString>

namespace orvanel {

// Where Debian keeps the code lists a new database is given.
struct ReferenceSources {
    QString isoCodesFolder = QStringLiteral("/usr/share/iso-codes/json");
    QString translationsFolder = QStringLiteral("/usr/share/locale/fr/LC_MESSAGES");
    QString supportedLocales = QStringLiteral("/usr/share/i18n/SUPPORTED");
};

// Countries (ISO 3166-1 two-letter codes), languages (ISO 639-1 two-letter codes, else the
// three-letter one) and the languages of each country (the language_COUNTRY pairs of the
// supported locales), named in French where a translation exists. Codes are upper case, as the
// installation's own parameters are. Does nothing when the country table has rows; answers how
// many countries it wrote (0 when the sources are missing).
int seedCountriesAndLanguages(database::Database& db, const ReferenceSources& sources = {});

// The academic years first to last; those present are kept. currentYear is flagged current when
// no year is.
void addAcademicYears(database::Database& db, int first, int last, int currentYear);

// Each year comes with its diploma-supplement settings row, which a window then modifies: the
// years without one get it (options: no table, credits, neither units nor elements).
void ajouterConstantesSupplement(database::Database& db);

// The year flagged current, when exactly one is; an empty value otherwise.
QVariant anneeCouranteSeule(database::Database& db);

// The academic year a date falls in, named by its first calendar year (it starts in September).
int academicYearOf(const QDate& date);

// The exemption codes the registration windows give a meaning to, with French labels, so that a
// new database can register students; the program never writes them afterwards. Does nothing
// when the table has rows.
void seedExemptionCodes(database::Database& db);
// The usual mentions with their default floors on 20, when the table is empty.
void seedMentions(database::Database& db);
// The labels of the processing states of an examination, which the examinations tab shows, when
// the table is empty.
void seedExaminationStates(database::Database& db);
// A compulsory and an optional element type, so that an element is placed in a unit without
// visiting the reference tables first; the compulsory one is offered first. When the table is empty.
void seedElementTypes(database::Database& db);
// The titles of the jury minutes' seven loading steps, for those that have none.
void seedJuryStepTitles(database::Database& db);

// The messages of a gettext catalogue (original -> translation); empty when unreadable.
QMap<QString, QString> readGettextCatalogue(const QString& path);

} // namespace orvanel
