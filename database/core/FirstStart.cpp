/*
 * Brings a database to the state a start needs, whether it has just been created or has served
 * before. prepareDatabase is the entry: it calls seedNewDatabase, whose answer tells a new
 * database from a known one, and that answer picks between the full set of reference lists and the
 * single current year. The test is the number of rows in PARAMETRES, so those rows double as the
 * mark that seeding took place. The basic rows and the hour codes are each written in a
 * transaction of their own, undone as a whole on failure.
 */
#include "database/core/FirstStart.h"

#include "database/core/DroitsProprietaire.h"
#include "database/core/ReferenceData.h"
#include "foundation/Value.h"

#include <QDate>
#include <QDateTime>

namespace orvanel {

// ORVANEL_VERSION has to be a string literal supplied by the build, since QStringLiteral takes
// nothing else.
QString versionDuProgramme() { return QStringLiteral(ORVANEL_VERSION); }

bool seedNewDatabase(database::Database& db, const QString& login, const QString& versionDonnee)
{
    // A version made only of spaces counts as empty, and " 2.1 " is recorded as "2.1".
    const QString programVersion = versionDonnee.trimmed().isEmpty() ? versionDuProgramme() : versionDonnee.trimmed();
    // The count is taken before the transaction opens, so the early return leaves nothing to
    // close.
    const auto existing = db.rows(QStringLiteral("SELECT COUNT(*) FROM PARAMETRES"));
    if (!existing.isEmpty() && existing.first().value(0).toLongLong() > 0)
        return false;
    const QDate today = QDate::currentDate();
    // The academic year is named by the year it starts in: 2024 gives the row 2024 below, running
    // from 2024 to 2025 and marked as current.
    const int year = academicYearOf(today);
    // Parameters, login, year and versions go in together: a database left with its parameters but
    // without the rest would be taken for a complete one at the next start.
    db.beginTransaction();
    try {
        // Values are stored as text, numbers included. The same login goes under six keys, from
        // VREL_CREATEUR to VREL_SUPPLEMENT.
        const QList<QPair<QString, QString>> parameters = {
            {"VREL_DEFAULT_STRING", ""},
            {"VREL_DEFAULT_NUMBER", "0"},
            {"VREL_DISPONIBILITE", "OUI"},
            {"VREL_VERSION", programVersion},
            {"VREL_ANNEE_EXPLOITATION", QString::number(year)},
            {"VREL_CONSTANTE_ANNEE_CIVILE", "NON"},
            {"VREL_CONSTANTE_PHOTO", "NON"},
            {"VREL_CONSTANTE_MESSAGE", ""},
            {"VREL_CONSTANTE_PAYS", "FR"},
            {"VREL_CONSTANTE_LANGUE", "FR"},
            {"VREL_CONSTANTE_SEMESTRE", "10"},
            {"VREL_CONSTANTE_ORGANIGRAMME", "0"},
            {"VREL_BILAN_CALCUL_SESSION_2", "0"},
            {"VREL_CREATEUR", login},
            {"VREL_HABILITATION", login},
            {"VREL_MORVA_AUTORISATION", login},
            {"VREL_MORVA_VAE", login},
            {"VREL_C2I", login},
            {"VREL_SUPPLEMENT", login},
        };
        // insertRow is given entity and attribute names, not the table name that the count above
        // uses.
        for (const auto& [key, value] : parameters)
            db.insertRow(QStringLiteral("Parametres"), {{QStringLiteral("paramKey"), key}, {QStringLiteral("paramValue"), value}});
        const QList<QPair<QString, QString>> shared = {{"PLIV_USER", "NON"}, {"PALST_PHOTO", "NON"}, {"PALST_HOST_MAIL", "localhost"}};
        for (const auto& [key, value] : shared)
            db.insertRow(QStringLiteral("PalstParametres"), {{QStringLiteral("paramKey"), key}, {QStringLiteral("paramValue"), value}});
        // The marks a mark cell holds for an absent student: without them an empty cell would
        // read as an absence.
        const struct {
            int key;
            const char *code, *libelle;
        } absences[] = {{1, "ABS", "Absent"}, {2, "ABJ", "Absence justifiee"}, {3, "INC", "Incident"}};
        for (const auto& a : absences)
            db.insertRow(QStringLiteral("VrelConstanteAbsence"), {{QStringLiteral("cabsKey"), a.key},
                                                                  {QStringLiteral("cabsCode"), QLatin1String(a.code)},
                                                                  {QStringLiteral("cabsLibelle"), QLatin1String(a.libelle)},
                                                                  {QStringLiteral("cabsAbreviation"), QLatin1String(a.code)}});
        db.insertRow(QStringLiteral("VrelDroitLogin"), {{QStringLiteral("dlogLogin"), login}, {QStringLiteral("dlogValide"), QStringLiteral("O")}});
        db.insertRow(QStringLiteral("VrelFormationAnnee"), {{QStringLiteral("fannKey"), year},
                                                            {QStringLiteral("fannDebut"), year},
                                                            {QStringLiteral("fannFin"), year + 1},
                                                            {QStringLiteral("fannCourante"), QStringLiteral("O")}});
        db.insertRow(QStringLiteral("VrelVersionBase"), {{QStringLiteral("vbasNumero"), programVersion},
                                                         {QStringLiteral("vbasDate"), QDateTime::currentDateTime()}});
        db.insertRow(QStringLiteral("VrelVersionSource"), {{QStringLiteral("vsouNumero"), programVersion},
                                                           {QStringLiteral("vsouDate"), QDateTime::currentDateTime()}});
        db.commitTransaction();
    } catch (...) {
        // After the rollback PARAMETRES is empty again, so the next start seeds from the
        // beginning; the rethrow hands the original error to the caller.
        db.rollbackTransaction();
        throw;
    }
    return true;
}

namespace {

// The hour codes an element's default lectures, tutorials and practicals are made with, and the
// mode they are given, so that a new element with its hours can be made on a new database.
void seedHourCodes(database::Database& db)
{
    // The ratio is held as two whole numbers, so the 2/3 of TP is kept without rounding.
    const struct {
        const char *code, *libelle;
        int priorite, numerateur, denominateur, seuil;
    } codes[] = {{"CM", "Cours magistral", 1, 3, 2, 120}, {"TD", "Travaux diriges", 2, 1, 1, 40}, {"TP", "Travaux pratiques", 3, 2, 3, 20}};
    db.beginTransaction();
    try {
        for (const auto& c : codes)
            db.insertRow(QStringLiteral("VrelMaquetteHoraireCode"), {{QStringLiteral("mhcoCode"), QLatin1String(c.code)},
                                                                     {QStringLiteral("mhcoLibelle"), QLatin1String(c.libelle)},
                                                                     {QStringLiteral("mhcoAbreviation"), QLatin1String(c.code)},
                                                                     {QStringLiteral("mhcoPriorite"), c.priorite},
                                                                     {QStringLiteral("mhcoNumerateur"), c.numerateur},
                                                                     {QStringLiteral("mhcoDenominateur"), c.denominateur},
                                                                     {QStringLiteral("mhcoSeuil"), c.seuil},
                                                                     {QStringLiteral("mhcoValidite"), QStringLiteral("O")}});
        db.insertRow(QStringLiteral("VrelMaquetteHoraireMode"), {{QStringLiteral("mhmoCode"), QStringLiteral("PRES")},
                                                                 {QStringLiteral("mhmoLibelle"), QStringLiteral("Presentiel")},
                                                                 {QStringLiteral("mhmoAbreviation"), QStringLiteral("PRES")},
                                                                 {QStringLiteral("mhmoPriorite"), 1},
                                                                 {QStringLiteral("mhmoPayable"), QStringLiteral("O")},
                                                                 {QStringLiteral("mhmoValidite"), QStringLiteral("O")}});
        db.commitTransaction();
    } catch (...) {
        db.rollbackTransaction();
        throw;
    }
}

} // namespace

void prepareDatabase(database::Database& db, const QString& login, const QString& programVersion, bool embedded)
{
    // With 2024 as the current year, a new database asks for the years 2023 to 2029 and a later
    // start for 2024 alone.
    const int year = academicYearOf(QDate::currentDate());
    // Has to come first: its answer is true only when the rows were written just now, and the
    // lists and the owner's rights below depend on it.
    const bool nouvelle = seedNewDatabase(db, login, programVersion);
    if (nouvelle) {
        // A diploma is habilitated for several years, and sites and texts need their lists.
        addAcademicYears(db, year - 1, year + 5, year);
        // These lists are filled on a new database only, so an entry removed from them later is
        // not put back here by a restart.
        seedCountriesAndLanguages(db);
        seedHourCodes(db);
        seedExemptionCodes(db);
        seedMentions(db);
        seedExaminationStates(db);
        seedElementTypes(db);
        seedJuryStepTitles(db);
    } else {
        addAcademicYears(db, year, year, year);
    }
    // The creator of a new shared database holds every right on every diploma year, as the owner of
    // an embedded one does; an older shared database keeps the rights its administrators set.
    if (embedded || nouvelle)
        designerProprietaire(db, login);
    // Runs at every start, also on an older shared database, where designerProprietaire is
    // skipped. When both run, the owner is designated before the rights are granted.
    accorderDroitsProprietaire(db);
}

} // namespace orvanel
