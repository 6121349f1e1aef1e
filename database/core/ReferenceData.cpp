/*
 * Fills a database with the rows the program expects to find: academic years, fixed code lists,
 * jury step titles, countries and languages. The code lists go through seedWhenEmpty, which leaves
 * a table alone once it holds a row, while years and step titles are completed row by row.
 * Countries and languages are put together from the system's ISO lists, gettext catalogues and
 * locale list, all read before writing starts. Apart from the supplement constants when called
 * alone, the writes run inside a transaction, so a failure leaves no half-filled list.
 */
#include "database/core/ReferenceData.h"

#include "access/Model.h"
#include "foundation/PlatformLog.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

namespace orvanel {

namespace {

QJsonArray isoList(const QString& folder, const QString& standard)
{
    // The standard's number serves both in the file name and as the root key of the JSON. A
    // missing or malformed file ends in an empty array, which callers test.
    QFile f(folder + QStringLiteral("/iso_") + standard + QStringLiteral(".json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(standard).toArray();
}

QString capitalised(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// A name in French when the catalogue has it; the widths of the shared tables bound it.
QString frenchName(const QMap<QString, QString>& catalogue, const QString& english)
{
    // A name the catalogue lacks stays in English. The cut comes last, on the text that is really
    // stored.
    return capitalised(catalogue.value(english, english)).left(100);
}

// Runs the writes in the caller's transaction, else in one of their own.
template <class F>
void inTransaction(database::Database& db, F writes)
{
    // Only a transaction begun here is committed or rolled back. Inside the caller's, the
    // exception is passed on and the caller decides what becomes of the earlier writes.
    const bool own = !db.inTransaction();
    if (own)
        db.beginTransaction();
    try {
        writes();
        if (own)
            db.commitTransaction();
    } catch (...) {
        if (own)
            db.rollbackTransaction();
        throw;
    }
}

} // namespace

QMap<QString, QString> readGettextCatalogue(const QString& path)
{
    QMap<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray data = f.readAll();
    // A compiled catalogue starts with a header of seven 32-bit words, 28 bytes; anything shorter
    // cannot be one.
    if (data.size() < 28)
        return out;
    const auto u32 = [&](qsizetype at, bool little) -> quint32 {
        // Reading outside the file gives 0 instead of touching foreign memory, so truncated tables
        // produce empty texts, which the loop skips.
        if (at < 0 || at + 4 > data.size())
            return 0;
        return little ? qFromLittleEndian<quint32>(data.constData() + at) : qFromBigEndian<quint32>(data.constData() + at);
    };
    bool little = true;
    // The magic number tells the byte order of the machine that wrote the catalogue: if it reads
    // correctly only as big-endian, the other numbers are read that way too.
    if (u32(0, true) != 0x950412de) {
        if (u32(0, false) != 0x950412de)
            return out;
        little = false;
    }
    const quint32 count = u32(8, little), originals = u32(12, little), translations = u32(16, little);
    const auto text = [&](quint32 table, quint32 i) -> QString {
        // Each table entry takes 8 bytes, a length then an offset. With a table at 28, entry 3 has
        // its length at 52 and its offset at 56.
        const quint32 length = u32(qsizetype(table) + 8 * qsizetype(i), little);
        const quint32 offset = u32(qsizetype(table) + 8 * qsizetype(i) + 4, little);
        if (qsizetype(offset) + qsizetype(length) > data.size())
            return {};
        return QString::fromUtf8(data.constData() + offset, length);
    };
    for (quint32 i = 0; i < count; ++i) {
        const QString original = text(originals, i);
        if (original.isEmpty() || original.contains(QChar(0)))
            continue; // the header, and plural forms we have no use for
        const QString translated = text(translations, i);
        // An untranslated entry is left out, so that a lookup falls back to the English name
        // instead of an empty one.
        if (!translated.isEmpty())
            out.insert(original, translated);
    }
    return out;
}

QVariant anneeCouranteSeule(database::Database& db)
{
    const auto courantes = db.rows(QStringLiteral("SELECT FANN_KEY FROM %1 WHERE FANN_COURANTE = 'O'").arg(db.tableFor(QStringLiteral("VrelFormationAnnee"))));
    // With no current year, or with two, the answer is an invalid QVariant: the function does not
    // choose between them.
    return courantes.size() == 1 ? courantes.first().value(0) : QVariant();
}

// The year changes in September: 1 September 2024 gives 2024, and so does 31 August 2025.
int academicYearOf(const QDate& date) { return date.month() >= 9 ? date.year() : date.year() - 1; }

void ajouterConstantesSupplement(database::Database& db)
{
    const auto& e = db.model().entityOrThrow(QStringLiteral("VrelConstanteSupplement"));
    const auto colonne = [&](const char* attribut) { return e.attribute(QLatin1String(attribut))->column; };
    // Gives each year without a constants row one with the options 0, 1, 0, 0. NOT EXISTS makes it
    // repeatable: years that already have a row keep their values.
    db.exec(QStringLiteral("INSERT INTO %1 (%3, %4, %5, %6, %7) SELECT a.FANN_KEY, 0, 1, 0, 0 FROM %2 a "
                           "WHERE NOT EXISTS (SELECT 1 FROM %1 s WHERE s.%3 = a.FANN_KEY)")
                .arg(db.tableFor(QStringLiteral("VrelConstanteSupplement")), db.tableFor(QStringLiteral("VrelFormationAnnee")),
                     colonne("fannKey"), colonne("csupOption1"), colonne("csupOption2"), colonne("csupOption3"), colonne("csupOption4")));
}

void addAcademicYears(database::Database& db, int first, int last, int currentYear)
{
    QSet<int> present;
    for (const auto& row : db.rows(QStringLiteral("SELECT FANN_KEY FROM %1").arg(db.tableFor(QStringLiteral("VrelFormationAnnee")))))
        present.insert(row.value(0).toInt());
    // Read before any insertion: when a current year is already marked, the new ones all get "N",
    // so that this call never adds a second.
    const bool hasCurrent = !db.rows(QStringLiteral("SELECT 1 FROM %1 WHERE FANN_COURANTE = 'O'").arg(db.tableFor(QStringLiteral("VrelFormationAnnee"))))
                                 .isEmpty();
    inTransaction(db, [&] {
        // On an empty table, 2023 to 2025 with 2024 as current year gives N, O, N. Years already
        // present are skipped unchanged, so currentYear is marked only if its row is inserted
        // here.
        for (int year = first; year <= last; ++year) {
            if (present.contains(year))
                continue;
            db.insertRow(QStringLiteral("VrelFormationAnnee"), {{QStringLiteral("fannKey"), year},
                                                                {QStringLiteral("fannDebut"), year},
                                                                {QStringLiteral("fannFin"), year + 1},
                                                                {QStringLiteral("fannCourante"),
                                                                 !hasCurrent && year == currentYear ? QStringLiteral("O") : QStringLiteral("N")}});
        }
        // Runs after the loop because it takes the years from the table; it also serves older
        // years that lack their constants.
        ajouterConstantesSupplement(db);
    });
}

namespace {

// Rows of a reference table the program only reads, written when the table is empty.
void seedWhenEmpty(database::Database& db, const QString& entity, const QList<QVariantMap>& rows)
{
    // One existing row is enough to stop. A code added to a list later therefore does not reach a
    // database that was seeded before.
    if (db.rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db.tableFor(entity))).value(0).value(0).toLongLong() > 0)
        return;
    inTransaction(db, [&] {
        for (const QVariantMap& row : rows)
            db.insertRow(entity, row);
    });
}

} // namespace

void seedExemptionCodes(database::Database& db)
{
    // The keys are written out because they have gaps, from 14 to 20 and then to 99: the position
    // in the list means nothing.
    const struct {
        int code;
        const char* libelle;
    } codes[] = {
        {0, "Pas de dispense"},
        {1, "Etudiant reoriente"},
        {2, "Dispense administrative"},
        {3, "Etudiant demissionnaire"},
        {4, "Dispense avec note"},
        {5, "Dispense d'assiduite"},
        {6, "Validation d'etudes"},
        {7, "Equivalence"},
        {8, "Etudiant decede"},
        {9, "Etudiant non identifie"},
        {10, "Acquis d'une annee anterieure"},
        {11, "E.C. a la carte"},
        {12, "Note reportee"},
        {13, "Validation des acquis de l'experience"},
        {14, "Note obtenue dans un autre etablissement"},
        {20, "Situation en attente de reglement"},
        {99, "Hors credits"},
    };
    QList<QVariantMap> rows;
    for (const auto& c : codes)
        rows << QVariantMap{{QStringLiteral("cdisKey"), c.code}, {QStringLiteral("cdisLibelle"), QString::fromUtf8(c.libelle)}};
    seedWhenEmpty(db, QStringLiteral("VrelConstanteDispense"), rows);
}

void seedMentions(database::Database& db)
{
    // Keys 5 and 6 are the stored codes of "RC" and "Aj": the mentions keep clear of them.
    const struct {
        int cle;
        const char* code;
        const char* libelle;
        const char* court;
        int plancher;
    } mentions[] = {
        {1, "P", "Passable", "P", 10},
        {2, "AB", "Assez Bien", "AB", 12},
        {3, "B", "Bien", "B", 14},
        {4, "TB", "Très Bien", "TB", 16},
    };
    QList<QVariantMap> rows;
    // "Très Bien" holds an accented letter, hence fromUtf8; the Latin-1 conversion used for the
    // element types suits plain ASCII only.
    for (const auto& m : mentions)
        rows << QVariantMap{{QStringLiteral("cmenKey"), m.cle}, {QStringLiteral("cmenCode"), QString::fromUtf8(m.code)},
                            {QStringLiteral("cmenLibelle"), QString::fromUtf8(m.libelle)},
                            {QStringLiteral("cmenLibelleCourt"), QString::fromUtf8(m.court)},
                            {QStringLiteral("cmenPlancherDefaut"), m.plancher}};
    seedWhenEmpty(db, QStringLiteral("VrelConstanteMention"), rows);
}

void seedExaminationStates(database::Database& db)
{
    // The states the examination procedures set: made, anonymous, papers printed, marks retrieved.
    const std::pair<int, const char*> etats[] = {{0, "Cree"}, {2, "Anonyme"}, {3, "Etiquettes editees"}, {4, "Notes recuperees"}};
    QList<QVariantMap> rows;
    // Keys are explicit here as well: they go from 0 to 2, with no row for 1.
    for (const auto& [cle, libelle] : etats)
        rows << QVariantMap{{QStringLiteral("cexaKey"), cle}, {QStringLiteral("cexaLibelle"), QString::fromUtf8(libelle)}};
    seedWhenEmpty(db, QStringLiteral("VrelConstanteExamen"), rows);
}

void seedElementTypes(database::Database& db)
{
    // The placement offers the valid types by abbreviation and takes the first: "OBL" before "OPT".
    const struct {
        const char *code, *libelle, *choix;
    } types[] = {{"OBL", "Obligatoire", "N"}, {"OPT", "Optionnel", "O"}};
    QList<QVariantMap> rows;
    // The code is also stored as the abbreviation, and it is by abbreviation that "OBL" sorts
    // before "OPT".
    for (const auto& t : types)
        rows << QVariantMap{{QStringLiteral("mtecCode"), QLatin1String(t.code)}, {QStringLiteral("mtecLibelle"), QLatin1String(t.libelle)},
                            {QStringLiteral("mtecAbreviation"), QLatin1String(t.code)}, {QStringLiteral("mtecChoix"), QLatin1String(t.choix)},
                            {QStringLiteral("mtecValidite"), QStringLiteral("O")}};
    seedWhenEmpty(db, QStringLiteral("VrelMaquetteTypeEc"), rows);
}

void seedJuryStepTitles(database::Database& db)
{
    // What each loading step of the deliberation grid does.
    const char* titres[] = {"Session", "Lignes et colonnes", "Matrice", "Résultats du semestre", "Notes des U.E.", "Notes des E.C.",
                            "Compensations"};
    const QString table = db.tableFor(QStringLiteral("Parametres"));
    inTransaction(db, [&] {
        // The bound must follow the length of titres. Key 1 takes titres[0], "Session", and key 7
        // takes titres[6], "Compensations".
        for (int n = 1; n <= 7; ++n) {
            const QString cle = QStringLiteral("VREL_BOUTON_PV_BILAN_%1").arg(n);
            // Tested key by key rather than on an empty table: missing titles are added and those
            // already there keep their text.
            if (!db.rows(QStringLiteral("SELECT 1 FROM %1 WHERE PARAM_KEY = ?").arg(table), {cle}).isEmpty())
                continue;
            db.insertRow(QStringLiteral("Parametres"), {{QStringLiteral("paramKey"), cle}, {QStringLiteral("paramValue"), QString::fromUtf8(titres[n - 1])}});
        }
    });
}

int seedCountriesAndLanguages(database::Database& db, const ReferenceSources& sources)
{
    // The countries table stands for all three: once it has a row, nothing is read or written and
    // the answer is 0.
    if (db.rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db.tableFor(QStringLiteral("PalstPays")))).value(0).value(0).toLongLong() > 0)
        return 0;
    const QJsonArray countries = isoList(sources.isoCodesFolder, QStringLiteral("3166-1"));
    const QJsonArray languages = isoList(sources.isoCodesFolder, QStringLiteral("639-2"));
    QFile supported(sources.supportedLocales);
    // These three sources are required, and without one of them the tables stay untouched. The
    // translations and the longer language list below may be missing: names then stay in English,
    // or fewer languages are known.
    if (countries.isEmpty() || languages.isEmpty() || !supported.open(QIODevice::ReadOnly)) {
        foundation::platformLog(QStringLiteral("No country or language list found (packages iso-codes and locales)"));
        return 0;
    }
    const auto countryNames = readGettextCatalogue(sources.translationsFolder + QStringLiteral("/iso_3166-1.mo"));
    const auto languageNames = readGettextCatalogue(sources.translationsFolder + QStringLiteral("/iso_639-2.mo"));

    QMap<QString, QString> countryName; // code -> name
    for (const auto& v : countries) {
        const QJsonObject o = v.toObject();
        const QString code = o.value(QStringLiteral("alpha_2")).toString().toUpper();
        if (code.size() == 2)
            countryName.insert(code, frenchName(countryNames, o.value(QStringLiteral("name")).toString()));
    }
    // A locale names its language by the two-letter code when there is one, else the three-letter.
    QMap<QString, QString> languageCode, languageName; // locale code -> our code; our code -> name
    for (const auto& v : languages) {
        const QJsonObject o = v.toObject();
        const QString two = o.value(QStringLiteral("alpha_2")).toString(), three = o.value(QStringLiteral("alpha_3")).toString();
        // French, with "fr" and "fra", becomes "FR"; Ancient Greek, which has only "grc", becomes
        // "GRC".
        const QString code = (two.isEmpty() ? three : two).toUpper();
        static const QRegularExpression plain(QStringLiteral("^[A-Z]{2,3}$"));
        if (!plain.match(code).hasMatch())
            continue; // ranges such as "qaa-qtz" name no language

        // Only the first of several names is kept and looked up: "Spanish; Castilian" is reduced
        // to "Spanish".
        const QString name = frenchName(languageNames, o.value(QStringLiteral("name")).toString().section(QLatin1Char(';'), 0, 0).trimmed());
        // Both spellings lead to the same code, so a locale may use either one.
        for (const QString& key : {two, three})
            if (!key.isEmpty())
                languageCode.insert(key, code);
        languageName.insert(code, name);
    }
    // Locales also name languages that only the three-letter list knows.
    const QJsonArray more = isoList(sources.isoCodesFolder, QStringLiteral("639-3"));
    const auto moreNames = readGettextCatalogue(sources.translationsFolder + QStringLiteral("/iso_639-3.mo"));
    QMap<QString, QString> extra;
    for (const auto& v : more) {
        const QJsonObject o = v.toObject();
        const QString three = o.value(QStringLiteral("alpha_3")).toString();
        // Held apart for now: a language of this list is stored only if a locale below uses it,
        // which keeps the rest of the long list out of the table.
        if (!three.isEmpty() && !languageCode.contains(three))
            extra.insert(three, frenchName(moreNames, o.value(QStringLiteral("name")).toString()));
    }
    static const QRegularExpression pair(QStringLiteral("^([a-z]{2,3})_([A-Z]{2})[.@ ]"));
    QList<QPair<QString, QString>> pairs; // (language, country), in the file's order
    QSet<QString> seen;
    while (!supported.atEnd()) {
        // "fr_FR.UTF-8 UTF-8" gives "fr" and "FR". Lines of another shape, such as "C.UTF-8", do
        // not match and are skipped.
        const auto m = pair.match(QString::fromLatin1(supported.readLine()));
        // A pair is kept only if its country will be inserted, so that no row names an unknown
        // one.
        if (!m.hasMatch() || !countryName.contains(m.captured(2)))
            continue;
        if (!languageCode.contains(m.captured(1))) {
            if (!extra.contains(m.captured(1)))
                continue;
            const QString code = m.captured(1).toUpper();
            // Recorded in both maps together, so that each language of a pair has a name when the
            // rows are written.
            languageCode.insert(m.captured(1), code);
            languageName.insert(code, extra.value(m.captured(1)));
        }
        const QString language = languageCode.value(m.captured(1)), country = m.captured(2);
        // The same locale is listed once per character set or variant, as "fr_FR.UTF-8" and
        // "fr_FR@euro"; the pair must be inserted once.
        if (!seen.contains(language + QLatin1Char('_') + country)) {
            seen.insert(language + QLatin1Char('_') + country);
            pairs << qMakePair(language, country);
        }
    }

    // The three tables are filled together or not at all. Countries left without languages would
    // make the test at the top skip every later run.
    db.beginTransaction();
    try {
        // Countries go first, then languages, then the pairs that carry both codes.
        for (auto it = countryName.begin(); it != countryName.end(); ++it)
            db.insertRow(QStringLiteral("PalstPays"), {{QStringLiteral("cPays"), it.key()}, {QStringLiteral("llPays"), it.value()}});
        // A language is first spoken in the country that shares its code, else its first locale's.
        QMap<QString, QString> home;
        for (const auto& [language, country] : pairs) {
            // With FR_BE, FR_CA and FR_FR in that order, BE is kept at first and then replaced by
            // FR. No country has the code EN, so English stays with the first country listed for
            // it.
            if (language == country)
                home.insert(language, country);
            else if (!home.contains(language))
                home.insert(language, country);
        }
        for (auto it = languageName.begin(); it != languageName.end(); ++it) {
            QVariantMap row{{QStringLiteral("cLangue"), it.key()}, {QStringLiteral("llLangue"), it.value()}};
            // A language that no locale uses is still inserted, without a country.
            if (home.contains(it.key()))
                row.insert(QStringLiteral("cPays"), home.value(it.key()));
            db.insertRow(QStringLiteral("PalstLangue"), row);
        }
        for (const auto& [language, country] : pairs)
            db.insertRow(QStringLiteral("PalstRepartPaysLangue"), {{QStringLiteral("cPays"), country},
                                                                   {QStringLiteral("cLangue"), language},
                                                                   {QStringLiteral("llLangue"), languageName.value(language)}});
        db.commitTransaction();
    } catch (...) {
        db.rollbackTransaction();
        throw;
    }
    // Counts the countries alone, not the languages or the pairs.
    return int(countryName.size());
}

} // namespace orvanel
