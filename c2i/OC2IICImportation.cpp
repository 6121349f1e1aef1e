/*
 * Reads a competence grid or a test result file and stores its values for many candidates at once.
 * The importer methods pass through lire, which picks, limits and decodes the file, then hands the
 * text to traiterContenu or traiterResultats. Both check the heading lines and go over the
 * candidates twice, first for identity and then for values, building one "$"-separated chain per
 * line. Nothing is written until the whole text has passed; enregistrer then sends the chains in a
 * single transaction. The first error is shown with its place and ends the import.
 */
#include "OC2IICImportation.h"

#include "DroitC2I.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/LectureFichier.h"
#include "ui/TravailLong.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace {

// Table named in the audit entry, the same for every kind of import.
const QString kTable = QStringLiteral("VREL_INSCRIPTION_CCOMPETENCE");

// Answers false so that a check can show its message and leave in one return statement.
bool probleme(const QString& message)
{
    ui::Alert::run(QStringLiteral("PROBLEME"), message, QStringLiteral("OK"));
    return false;
}
bool ligne1(const QString& quoi) { return probleme(QStringLiteral("La LIGNE 1 du FICHIER est incorrecte ! (%1)").arg(quoi)); }

// An empty text means that the user cancelled; lire then stops without a message.
QString panneauBureau(const QString& dossier)
{
    QFileDialog d(nullptr, QString(), dossier, QStringLiteral("*.csv *.CSV"));
    d.setFileMode(QFileDialog::ExistingFile);
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

// The lines of a file; a file saved with Windows line ends reads as one saved with line feeds.
QStringList decouper(const QString& texte)
{
    // A byte-order mark at the start of the file is no part of its first line.
    const QString corps = texte.startsWith(QChar(0xFEFF)) ? texte.mid(1) : texte;
    // Splitting an empty text would give one empty line, so it is answered as no line at all and
    // the callers can say that the file is empty. A final line feed leaves an empty last line,
    // which the passes skip.
    QStringList lignes = corps.isEmpty() ? QStringList() : corps.split(QLatin1Char('\n'));
    for (QString& l : lignes)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lignes;
}

// Nothing read from a file may put a "$" into a chain.
bool sansDollar(const QString& s) { return !s.contains(QLatin1Char('$')); }

// A text of the file as an alert shows it: a cell can be megabytes long.
QString extrait(const QString& s) { return s.size() > 40 ? s.left(40) + QStringLiteral("…") : s; }

// A field holding a TAB, a carriage return or another control character: the spreadsheet saved
// something other than one value per cell, and reading only its start would store a wrong one.
bool controle(const QString& s)
{
    // Covers the codes below 0x20, among them TAB and carriage return, and 0x7F. The carriage
    // return of a Windows line end is already gone, removed by decouper.
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// The number of the first field with a control character, from 1; 0 when none.
int champDeControle(const QStringList& f)
{
    for (int i = 0; i < f.size(); ++i)
        if (controle(f[i]))
            return i + 1;
    return 0;
}

// n is the line number as the user counts it, from 1, so callers pass their index plus one.
bool enLigne(int n, const QString& quoi) { return probleme(QStringLiteral("Probleme en Ligne %1 : %2").arg(n).arg(quoi)); }

bool rienAImporter() { return probleme(QStringLiteral("Le FICHIER ne contient rien à importer !")); }

// The export writes "'" before a heading that a spreadsheet would read as a formula ("-X1-P"):
// read back, the heading is the competence's again.
QString sansGarde(const QString& titre)
{
    // The apostrophe goes only when the text after it, leading spaces aside, starts with "=", "+",
    // "-" or "@". "'-X1-P" becomes "-X1-P", while "'abc" keeps its apostrophe as part of the
    // heading.
    if (!titre.startsWith(QLatin1Char('\'')))
        return titre;
    const QString reste = titre.mid(1).trimmed();
    return !reste.isEmpty() && QStringLiteral("=+-@").contains(reste.front()) ? titre.mid(1) : titre;
}

// The numbers (a student's, a person's) of the rows of a fetch, read once for a whole file.
QSet<qlonglong> numeros(const QString& entite, const QString& format, const QVariantList& valeurs, const QString& attribut)
{
    // Lets the passes test a candidate by a lookup in memory instead of a query for each line.
    // Without a Superviseur the set is empty, and every candidate then counts as unknown.
    QSet<qlonglong> out;
    Superviseur* s = Superviseur::superviseur();
    if (!s)
        return out;
    // The callback receives a bare array of values, so the attribute's position is looked up once
    // beforehand. An unknown entity throws here, before any row is read.
    const int n = s->superDataBus()->dataBusModel().entityOrThrow(entite).attributeIndex(attribut);
    s->superDataBus()->parcourirEntityName(
        entite, orm::Qualifier::parse(format, valeurs),
        [&](const QVariant* v) {
            // A row without a number is left out; converted, it would have entered the set as 0.
            if (!foundation::isEmptyValue(v[n]))
                out.insert(v[n].toLongLong());
        },
        {attribut});
    return out;
}

// The rows of a fetch, counted without keeping them.
qlonglong compter(const QString& entite, const QString& format, const QVariantList& valeurs, const QString& attribut)
{
    // Used for the size limit of a file, where the number of rows matters and their content does
    // not.
    qlonglong n = 0;
    if (Superviseur* s = Superviseur::superviseur())
        s->superDataBus()->parcourirEntityName(entite, orm::Qualifier::parse(format, valeurs), [&n](const QVariant*) { ++n; }, {attribut});
    return n;
}

// The grid's candidates: the lines its file holds.
QString qualifierInscrits(bool finale)
{
    // Must match valeursInscrits mark for mark. Level 2 gives four marks and four values, level 4
    // three of each, since the final level has no semester.
    return QStringLiteral("c2ieKey = %d and fannKey = %d and c2ireNiveau = %d") + (finale ? QString() : QStringLiteral(" and imrecSemestre = %d"));
}
QVariantList valeursInscrits(int cle, int annee, int niveau, int parite)
{
    QVariantList v{cle, annee, niveau};
    if (niveau != 4)
        v << parite;
    return v;
}

} // namespace

// The file panel is a replaceable function, with the desktop's dialog as the default.
OC2IICImportation::OC2IICImportation() : panneauOuverture(panneauBureau) {}

// Takes exactly one letter, in either case: 1 for O, 0 for N, -1 for everything else, spaces
// around the letter included. Callers that tolerate spaces trim first.
int OC2IICImportation::recupererEtat(const QString& texte)
{
    if (texte == QLatin1String("O") || texte == QLatin1String("o"))
        return 1;
    if (texte == QLatin1String("N") || texte == QLatin1String("n"))
        return 0;
    return -1;
}

// attendus comes as a function so that the database is counted only after a file has been chosen.
// traiter gets the decoded text, and its answer is the answer of the import.
bool OC2IICImportation::lire(const std::function<qlonglong()>& attendus, const std::function<bool(const QString&)>& traiter)
{
    // Without a panel or without a choice the import ends quietly, as nothing has gone wrong.
    const QString chemin = panneauOuverture ? panneauOuverture(QDir::homePath()) : QString();
    if (chemin.isEmpty())
        return false;
    // A line of a few hundred characters per candidate, and a megabyte more for what a spreadsheet
    // adds (columns of its own, a long cell): a file far larger is none of the grid's, and is
    // refused before it is read, since it is read whole.
    constexpr qint64 kTableur = 1024 * 1024;
    QFile f(chemin);
    const qint64 maximum = ui::tailleMaximaleFichier(attendus()) + kTableur;
    // ouvrirFichierLu answers the reason of a refusal, and an empty text when the file is open and
    // can be read.
    if (const QString refus = ui::ouvrirFichierLu(f, maximum, QStringLiteral("cette GRILLE")); !refus.isEmpty())
        return probleme(refus);
    // No more than the limit, though the file said it held nothing (a file of /proc) or has grown since.
    QByteArray octets = f.read(maximum + 1);
    // One byte more than the limit was asked for, so a file that is too long shows itself without
    // being read to its end.
    if (octets.size() > maximum)
        return probleme(ui::texteFichierTropGros(QStringLiteral("cette GRILLE"), octets.size(), maximum));
    // The spreadsheet saves the file in the 8-bit encoding it was written in; one saved in UTF-8
    // starts with its byte-order mark, which is no part of the first line.
    const QString texte = octets.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(octets.mid(3)) : QString::fromLatin1(octets);
    return traiter(texte);
}

// The competence grid's own format. The limit follows the number of candidates in the grid,
// counted with the same level and semester that the lines are later checked against.
bool OC2IICImportation::importerDonneesDe(int cle, const QString& code, int annee, int niveau, int parite)
{
    // Captures by reference, which holds because lire calls it before returning and keeps no copy.
    const auto candidats = [&] {
        return compter(QStringLiteral("VVrelInscritsC2I"), qualifierInscrits(niveau == 4), valeursInscrits(cle, annee, niveau, parite), QStringLiteral("ic2iType"));
    };
    return lire(candidats, [&](const QString& t) { return traiterContenu(t, cle, code, annee, niveau, parite); });
}

// A result file of the test platform names students of the year and the certificate's persons
// from outside.
qlonglong OC2IICImportation::candidatsDesResultats(int cle, int annee)
{
    return compter(QStringLiteral("VrelInscriptionEtudiant"), QStringLiteral("fannKey = %d"), {annee}, QStringLiteral("etudNumero"))
           + compter(QStringLiteral("VrelInscriptionC2IExternes"), QStringLiteral("c2ieKey = %d and fannKey = %d"), {cle, annee}, QStringLiteral("persId"));
}

// Shares reading and checks with the intermediate import; the two differ in the action written to
// the audit entry.
bool OC2IICImportation::importerDonneesQcmDe(int cle, const QString& code, int annee, int niveau, int parite)
{
    return lire([&] { return candidatsDesResultats(cle, annee); },
                [&](const QString& t) { return traiterContenuQcm(t, cle, code, annee, niveau, parite); });
}
bool OC2IICImportation::importerDonneesIntermediairesDe(int cle, const QString& code, int annee, int niveau, int parite)
{
    return lire([&] { return candidatsDesResultats(cle, annee); },
                [&](const QString& t) { return traiterContenuIntermediaire(t, cle, code, annee, niveau, parite); });
}

// The date must be written dd/MM/yyyy, spaces around it allowed, and be that of a jury of this
// certificate in this year. A valid date without such a jury is refused.
bool OC2IICImportation::verifierDateJury(const QString& date, int cle, int annee) const
{
    const QDate d = QDate::fromString(date.trimmed(), QStringLiteral("dd/MM/yyyy"));
    Superviseur* s = Superviseur::superviseur();
    if (!d.isValid() || !s)
        return false;
    return !s->superDataBus()
                ->fetchArrayWithEOCSimple(s->superEditingContext(), QStringLiteral("VrelC2IJury"),
                                          orm::Qualifier::parse(QStringLiteral("c2ieKey = %@ and fannKey = %@ and c2ijDateJury = %@"), {cle, annee, d}))
                .isEmpty();
}

// Translates a population code of the file into the type kept in the table. An unknown code gives
// an empty text, which the caller refuses because it accepts "E" and "I" only.
QString OC2IICImportation::recupererPopulation(const QString& code) const
{
    Superviseur* s = Superviseur::superviseur();
    if (!s)
        return {};
    const auto r = s->superDataBus()->fetchArrayWithEOCSimple(s->superEditingContext(), QStringLiteral("VrelC2IPopulation"),
                                                              orm::Qualifier::parse(QStringLiteral("c2ipCode = %@"), {code}));
    return r.isEmpty() ? QString() : r.first()->valueForKey(QStringLiteral("c2ipType")).toString();
}

// The question marks are filled in order: login, then student number for the student form; login
// alone for the other. Logins are compared without regard to case.
QString OC2IICImportation::sqlCompte(bool interne)
{
    if (interne)
        return QStringLiteral("select c.cpt_login, c.pers_id from palst.PALST_COMPTE c where c.cpt_vlan = 'E' and lower(c.cpt_login) = lower(?) "
                              "and c.pers_id in (select i.pers_id from VREL_INSCRIPTION_ETUDIANT i where i.etud_numero = ?)");
    // coalesce lets accounts without a cpt_vlan through: in SQL a null compared by <> is not true,
    // and those rows would be lost.
    return QStringLiteral("select c.cpt_login, c.pers_id from palst.PALST_COMPTE c where coalesce(c.cpt_vlan, '') <> 'E' and lower(c.cpt_login) = lower(?)");
}

// Answers the person's number when exactly one account matches, and 0 for none, several or a
// number that cannot be read. Callers can therefore test the result as a yes or no.
qlonglong OC2IICImportation::compteUnique(bool interne, const QString& login, const QString& numero) const
{
    Superviseur* s = Superviseur::superviseur();
    if (!s)
        return 0;
    QList<QVariantMap> r;
    if (interne) {
        bool ok = false;
        const qlonglong n = numero.trimmed().toLongLong(&ok);
        if (!ok)
            return 0;
        // The user's texts travel as parameters and are never joined into the SQL. The number is
        // converted first, so the query gets an integer.
        r = s->superDataBus()->executeSQLQuery(sqlCompte(true), QVariantList{login, n});
    } else {
        r = s->superDataBus()->executeSQLQuery(sqlCompte(false), QVariantList{login});
    }
    // Two accounts for one login leave the person in doubt, so they count as little as none.
    return r.size() == 1 ? r.first().value(QStringLiteral("Attribute1")).toLongLong() : 0;
}

// Every row in one transaction with its audit entry, behind the progress: a cancelled import, or a
// row the database refuses, leaves nothing.
bool OC2IICImportation::enregistrer(const QString& procedure, const QStringList& chaines, const QStringList& libelles, int cle, int annee,
                                    int niveau, int parite, const QString& action, ui::TravailLong& travail, const QStringList& resultats)
{
    Superviseur* s = Superviseur::superviseur();
    // Asked before the right and the transaction: a file with correct lines but no value ends here
    // with its own message.
    if (chaines.isEmpty())
        return rienAImporter();
    if (!s || !::c2i::verifierDroitC2I())
        return false;
    KVADataBusOC* bus = s->superDataBus();
    // Starts a second stage of the progress, counted in chains, whereas the checks counted lines
    // of the file.
    travail.etape(QStringLiteral("Enregistrement des résultats..."), chaines.size());
    if (!bus->beginTransaction())
        return false;
    for (int i = 0; i < chaines.size(); ++i) {
        QVariantMap arguments{{QStringLiteral("c2iekey"), cle}, {QStringLiteral("ic2iccchaine"), chaines[i]}, {QStringLiteral("fannkey"), annee}};
        // The line's "Resultat" is checked against the certificate it leaves, where it is stored.
        if (!resultats.isEmpty())
            arguments.insert(QStringLiteral("ic2iresultat"), resultats.value(i));
        // A cancel and a refused row take the same way out. The label, such as "Ligne 7", goes
        // with the call to tell which line of the file it concerns.
        if (!travail.avancer(i) || !bus->executerProcedure(procedure, arguments, libelles.value(i), {})) {
            bus->rollbackTransaction();
            return false;
        }
    }
    // The audit call is built here but run by the same bus before the commit, so entry and rows
    // stand or fall together. Its text is year, certificate, level and parity, as in
    // "2010-12-4-0".
    const auto audit = ::c2i::appelMouchard(QStringLiteral("%1-%2-%3-%4").arg(annee).arg(cle).arg(niveau).arg(parite), kTable, action);
    // The last point at which the user can still cancel; after it come the audit entry and the
    // commit.
    if (!travail.avancer(chaines.size()) || !bus->executerProcedure(audit.first, audit.second, {}, {})) {
        bus->rollbackTransaction();
        return false;
    }
    return bus->commitTransaction();
}

bool OC2IICImportation::traiterContenu(const QString& texte, int cle, const QString& code, int annee, int niveau, int parite)
{
    const QStringList lignes = decouper(texte);
    if (lignes.isEmpty())
        return probleme(QStringLiteral("Le Contenu du FICHIER est Vide !"));
    // Four lines are headings, so a file with a candidate has at least five. The test also makes
    // lignes[3] valid further down.
    if (lignes.size() <= 4)
        return probleme(QStringLiteral("Le Contenu du FICHIER ne convient pas !"));
    if (lignes[0].isEmpty())
        return ligne1(QStringLiteral("vide"));
    // The spreadsheet saves with ";"; the file as written, with its TABs, is read the same way.
    const QChar sep = !lignes[0].contains(QLatin1Char(';')) && lignes[0].contains(QLatin1Char('\t')) ? QLatin1Char('\t') : QLatin1Char(';');
    const QStringList l1 = lignes[0].split(sep);
    if (l1.size() <= 3)
        return ligne1(QStringLiteral("pas assez de donnees"));
    for (int i = 0; i < 4; ++i)
        if (l1[i].isEmpty())
            return ligne1(QStringLiteral("colonne %1 vide").arg(i + 1));
    const bool finale = niveau == 4;
    if (l1[0] != code)
        return ligne1(QStringLiteral("CERTIFICAT different"));
    if (l1[1] != QString::number(annee))
        return ligne1(QStringLiteral("ANNEE differente"));
    // The same texts as the export writes: level 2 must read "Partie 2", level 4 "Bilan Final".
    if (l1[2] != (finale ? QStringLiteral("Bilan Final") : QStringLiteral("Partie %1").arg(niveau)))
        return ligne1(QStringLiteral("REFERENCE differente"));
    // Stays empty for a part. At the final level it becomes the fourth field of every chain.
    QString dateJury;
    if (finale) {
        if (!verifierDateJury(l1[3], cle, annee))
            return ligne1(QStringLiteral("DATE JURY inconnue"));
        // Parsed and written again, so that the chain holds the plain date without any spaces
        // around it.
        dateJury = QDate::fromString(l1[3].trimmed(), QStringLiteral("dd/MM/yyyy")).toString(QStringLiteral("dd/MM/yyyy"));
    } else if ((parite == 1 && l1[3] != QLatin1String("Semestre impair")) || (parite == 0 && l1[3] != QLatin1String("Semestre pair")))
        return ligne1(QStringLiteral("PARITE differente"));

    auto ligne4 = [](const QString& quoi) { return probleme(QStringLiteral("La LIGNE 4 du FICHIER est incorrecte ! (%1)").arg(quoi)); };
    if (lignes[3].isEmpty())
        return ligne4(QStringLiteral("vide"));
    const QStringList titres = lignes[3].split(sep);
    // Eight columns at least: the six named ones, the seventh, and one more for a value or the
    // result.
    if (titres.size() <= 7)
        return ligne4(QStringLiteral("pas assez de donnees"));
    const QStringList attendus{QStringLiteral("No INE"), QStringLiteral("No Externe"), QStringLiteral("No Etudiant"),
                               QStringLiteral("Identite"), QStringLiteral("Type"), QStringLiteral("Composante")};
    for (int i = 0; i < attendus.size(); ++i)
        if (titres[i] != attendus[i])
            return ligne4(QStringLiteral("colonne %1 differente de <%2>").arg(i + 1).arg(attendus[i]));
    if (finale && titres.value(7) != QLatin1String("Resultat"))
        return ligne4(QStringLiteral("colonne 8 differente de <Resultat>"));
    // Index of the first competence column. The final level has "Resultat" at index 7, which
    // pushes the competences to 8.
    const int premier = finale ? 8 : 7;
    // Each heading "code-type" split at its last "-", the type being one letter and a code
    // holding "-" itself; a heading without "-" names a competence without type.
    QStringList codes, types;
    // Maps a heading to its column number counted from 1, so that a duplicate can be reported with
    // both places.
    QHash<QString, int> vues;
    for (int i = 0; i < titres.size(); ++i) {
        const QString t = i >= premier ? sansGarde(titres[i]) : titres[i];
        const qsizetype tiret = t.lastIndexOf(QLatin1Char('-'));
        // Filled for all columns, the fixed ones too, so that codes[i] and types[i] belong to
        // titres[i] without any shift. "X-1-P" gives code "X-1" and type "P".
        codes << (tiret < 0 ? t : t.left(tiret));
        types << (tiret < 0 ? QString() : t.mid(tiret + 1));
        // An empty heading is allowed, since a spreadsheet can add blank columns. A value found
        // under one is refused in the second pass.
        if (i < premier || t.isEmpty())
            continue;
        // The "$" separates the fields of a chain, so one inside a heading would shift everything
        // behind it.
        if (!sansDollar(t) || controle(t))
            return ligne4(QStringLiteral("colonne %1 incorrecte").arg(i + 1));
        if (vues.contains(t))
            return ligne4(QStringLiteral("colonnes %1 et %2 : même compétence <%3>").arg(vues.value(t)).arg(i + 1).arg(extrait(t)));
        vues.insert(t, i + 1);
    }

    // Twice the number of lines, because the file is gone through twice: the first pass reports n,
    // the second lignes.size() + n.
    ui::TravailLong travail(QStringLiteral("Vérification du fichier..."), 2 * lignes.size());
    // First pass: the kind and numbers of every line.
    for (int n = 4; n < lignes.size(); ++n) {
        // False means that the user cancelled; nothing has been written yet, so leaving is enough.
        if (!travail.avancer(n))
            return false;
        if (lignes[n].isEmpty())
            continue;
        const QStringList f = lignes[n].split(sep);
        if (const int k = champDeControle(f))
            return enLigne(n + 1, QStringLiteral("caractère de contrôle (tabulation, retour chariot...) en colonne %1").arg(k));
        // value() gives an empty text for a column that a short line lacks, so such a line meets
        // the messages below instead of an index out of range.
        const QString type = f.value(4), externe = f.value(1), etudiant = f.value(2);
        if (type != QLatin1String("I") && type != QLatin1String("E"))
            return enLigne(n + 1, QStringLiteral("TYPE <%1> inconnu").arg(extrait(type)));
        if (type == QLatin1String("I") && etudiant.isEmpty())
            return enLigne(n + 1, QStringLiteral("pour TYPE <I> il faut le <No Etudiant>"));
        if (type == QLatin1String("I") && !externe.isEmpty())
            return enLigne(n + 1, QStringLiteral("pour TYPE <I> il ne faut pas de <No Externe>"));
        if (type == QLatin1String("E") && externe.isEmpty())
            return enLigne(n + 1, QStringLiteral("pour TYPE <E> il faut le <No Externe>"));
        if (type == QLatin1String("E") && !etudiant.isEmpty())
            return enLigne(n + 1, QStringLiteral("pour TYPE <E> il ne faut pas de <No Etudiant>"));
        bool ok = false;
        const QString numero = type == QLatin1String("I") ? etudiant : externe;
        // ok is set by the conversion on the left before it is read on the right. Zero, negative
        // numbers and texts that are no number are refused, so the second pass can convert without
        // testing again.
        if (numero.trimmed().toLongLong(&ok) <= 0 || !ok)
            return enLigne(n + 1, QStringLiteral("numero <%1> incorrect").arg(extrait(numero)));
    }

    // Second pass: each line a candidate of the grid, once, and its values.
    const QString inscrits = QStringLiteral("c2ieKey = %d and fannKey = %d and c2ireNiveau = %d and ic2iType = %@") + (finale ? QString() : QStringLiteral(" and imrecSemestre = %d"));
    // The values follow the order of the marks in inscrits: certificate, year, level, type, then
    // the semester for a part.
    const auto valeurs = [&](const char* type) {
        QVariantList v{cle, annee, niveau, QLatin1String(type)};
        if (!finale)
            v << parite;
        return v;
    };
    // Students and outside persons are kept apart because their numbers come from different keys
    // and could coincide.
    const QSet<qlonglong> internes = numeros(QStringLiteral("VVrelInscritsC2I"), inscrits, valeurs("I"), QStringLiteral("etudNumero"));
    const QSet<qlonglong> externes = numeros(QStringLiteral("VVrelInscritsC2I"), inscrits, valeurs("E"), QStringLiteral("persId"));
    // The certificates obtained as stored: a line without a value leaves them as they are.
    const QString obtenus = inscrits + QStringLiteral(" and ic2iResultatTag > 0");
    // Needed at the final level alone, for lines that carry a result but no competence value.
    const QSet<qlonglong> internesObtenus = finale ? numeros(QStringLiteral("VVrelInscritsC2I"), obtenus, valeurs("I"), QStringLiteral("etudNumero")) : QSet<qlonglong>();
    const QSet<qlonglong> externesObtenus = finale ? numeros(QStringLiteral("VVrelInscritsC2I"), obtenus, valeurs("E"), QStringLiteral("persId")) : QSet<qlonglong>();
    QHash<QString, int> dejaVus;
    QStringList chaines, libelles, resultats;
    for (int n = 4; n < lignes.size(); ++n) {
        if (!travail.avancer(lignes.size() + n))
            return false;
        if (lignes[n].isEmpty())
            continue;
        const QStringList f = lignes[n].split(sep);
        const QString type = f.value(4), externe = f.value(1).trimmed(), etudiant = f.value(2).trimmed();
        const bool interne = type == QLatin1String("I");
        const qlonglong numero = (interne ? etudiant : externe).toLongLong();
        // Type and number together form the key, so I12 and E12 are two candidates. The number is
        // converted first, which makes "0012" and "12" the same one.
        const QString candidat = type + QString::number(numero);
        if (!(interne ? internes : externes).contains(numero))
            return enLigne(n + 1, interne ? QStringLiteral("le <No Etudiant> %1 n'est pas un candidat de cette grille").arg(extrait(etudiant))
                                          : QStringLiteral("le <No Externe> %1 n'est pas un candidat de cette grille").arg(extrait(externe)));
        if (dejaVus.contains(candidat))
            return enLigne(n + 1, QStringLiteral("même candidat qu'en Ligne %1").arg(dejaVus.value(candidat)));
        dejaVus.insert(candidat, n + 1);
        // The line's result is O or N: an empty one says neither.
        if (finale && f.value(7).trimmed().isEmpty())
            return enLigne(n + 1, QStringLiteral("<Resultat> vide (O ou N)"));
        if (finale && recupererEtat(f.value(7).trimmed()) < 0)
            return enLigne(n + 1, QStringLiteral("<Resultat> <%1> incorrect (O ou N)").arg(extrait(f.value(7))));
        // Stays false for a part, where column 8 is a competence and not the result.
        const bool resultatO = finale && recupererEtat(f.value(7).trimmed()) == 1;
        // Head of the chain, followed by code, type and state for each value and a closing "$".
        // Student 123 with a jury on 15/06/2010 and "O" under X1-P gives
        // "I$123$$15/06/2010$X1$P$1$$".
        QString chaine = QStringLiteral("%1$%2$%3$%4$").arg(type, etudiant, externe, dateJury);
        bool stocke = false;
        for (int i = premier; i < f.size(); ++i) {
            const QString valeur = f[i];
            // An empty cell adds nothing to the chain, so it is not sent as "N".
            if (valeur.isEmpty())
                continue;
            if (i >= titres.size() || codes[i].isEmpty())
                return enLigne(n + 1, QStringLiteral("valeur <%1> en colonne %2, hors des colonnes de la LIGNE 4").arg(extrait(valeur)).arg(i + 1));
            const QString titre = sansGarde(titres[i]);
            const int etat = recupererEtat(valeur);
            if (etat < 0)
                return enLigne(n + 1, QStringLiteral("valeur <%1> incorrecte en <%2>").arg(extrait(valeur), extrait(titre)));
            // What the cell says is stored; a line read as obtained cannot hold a competence not acquired.
            if (resultatO && etat == 0)
                return enLigne(n + 1, QStringLiteral("<Resultat> O avec <%1> en <%2>").arg(valeur, extrait(titre)));
            chaine += QStringLiteral("%1$%2$%3$").arg(codes[i], types[i]).arg(etat);
            stocke = true;
        }
        // A line without values is not sent, so its "Resultat" has to agree with what is stored.
        // Obtained with N, or not obtained with O, is refused; otherwise the line is passed over.
        if (!stocke) {
            const bool obtenu = (interne ? internesObtenus : externesObtenus).contains(numero);
            if (finale && obtenu && !resultatO)
                return enLigne(n + 1, QStringLiteral("<Resultat> N pour un certificat obtenu, qu'un fichier ne retire pas"));
            if (finale && !obtenu && resultatO)
                return enLigne(n + 1, QStringLiteral("<Resultat> O sans compétence pour un certificat non obtenu"));
            continue;
        }
        // The three lists grow together, and only for lines that are sent. At a part resultats
        // stays empty, which tells enregistrer to leave the result out.
        chaines << chaine + QLatin1Char('$');
        libelles << QStringLiteral("Ligne %1").arg(n + 1);
        if (finale)
            resultats << (resultatO ? QStringLiteral("O") : QStringLiteral("N"));
    }
    return enregistrer(QStringLiteral("pLmdInsIc2ICompetence"), chaines, libelles, cle, annee, niveau, parite, QStringLiteral("IMPORT TOUT"), travail,
                       resultats);
}

// The two public forms read the same layout; the name of the action is all that separates them in
// the audit entry.
bool OC2IICImportation::traiterContenuQcm(const QString& texte, int cle, const QString& code, int annee, int niveau, int parite)
{
    return traiterResultats(texte, cle, code, annee, niveau, parite, QStringLiteral("IMPORT QCM"));
}

bool OC2IICImportation::traiterContenuIntermediaire(const QString& texte, int cle, const QString& code, int annee, int niveau, int parite)
{
    return traiterResultats(texte, cle, code, annee, niveau, parite, QStringLiteral("IMPORT INTERMEDIAIRE"));
}

bool OC2IICImportation::traiterResultats(const QString& texte, int cle, const QString& code, int annee, int niveau, int parite,
                                         const QString& action)
{
    if (niveau != 4)
        return probleme(QStringLiteral("Importation impossible pour ce niveau."));
    const QStringList lignes = decouper(texte);
    if (lignes.isEmpty())
        return probleme(QStringLiteral("Le Contenu du FICHIER est Vide !"));
    if (lignes.size() <= 2)
        return probleme(QStringLiteral("Le Contenu du FICHIER ne convient pas !"));
    if (lignes[0].isEmpty())
        return ligne1(QStringLiteral("vide"));
    // Put in capitals as a whole, so a genre typed "p" or "t" is accepted.
    const QStringList l1 = lignes[0].toUpper().split(QLatin1Char(';'));
    if (l1.size() <= 2)
        return ligne1(QStringLiteral("pas assez de donnees"));
    for (int i = 0; i < 3; ++i)
        if (l1[i].isEmpty())
            return ligne1(QStringLiteral("colonne %1 vide").arg(i + 1));
    if (l1[0] != code)
        return ligne1(QStringLiteral("CERTIFICAT different"));
    if (l1[1] != QString::number(annee))
        return ligne1(QStringLiteral("ANNEE differente"));
    // One genre holds for the whole file: the headings carry codes alone, and this letter is added
    // to each of them as the type.
    const QString genre = l1[2];
    if (genre != QLatin1String("P") && genre != QLatin1String("T"))
        return ligne1(QStringLiteral("GENRE incompatible"));

    // Same role as ligne1, for the line that holds the headings in this layout.
    auto ligne2 = [](const QString& quoi) { return probleme(QStringLiteral("La LIGNE 2 du FICHIER est incorrecte ! (%1)").arg(quoi)); };
    if (lignes[1].isEmpty())
        return ligne2(QStringLiteral("vide"));
    const QStringList titres = lignes[1].split(QLatin1Char(';'));
    if (titres.size() <= 7)
        return ligne2(QStringLiteral("pas assez de donnees"));
    const QStringList attendus{QStringLiteral("INE"),    QStringLiteral("Login"), QStringLiteral("NoEtudiant"), QStringLiteral("Nom"),
                               QStringLiteral("Prenom"), QStringLiteral("Type"),  QStringLiteral("Composante")};
    // The seven fixed headings must stand in this order because the passes below read login,
    // number and population by position.
    for (int i = 0; i < attendus.size(); ++i)
        if (titres[i] != attendus[i])
            return ligne2(QStringLiteral("colonne %1 differente de <%2>").arg(i + 1).arg(attendus[i]));
    QHash<QString, int> vues;
    for (int i = 7; i < titres.size(); ++i) {
        // Tested before the empty heading is passed over. These texts go into the chain unchanged,
        // and a "$" in one would break its fields.
        if (!sansDollar(titres[i]) || controle(titres[i]))
            return ligne2(QStringLiteral("colonne %1 incorrecte").arg(i + 1));
        if (titres[i].isEmpty())
            continue;
        if (vues.contains(titres[i]))
            return ligne2(QStringLiteral("colonnes %1 et %2 : même compétence <%3>").arg(vues.value(titres[i])).arg(i + 1).arg(extrait(titres[i])));
        vues.insert(titres[i], i + 1);
    }

    ui::TravailLong travail(QStringLiteral("Vérification du fichier..."), 2 * lignes.size());
    // The students of the year and the persons from outside who are candidates, read once.
    const QSet<qlonglong> etudiants = numeros(QStringLiteral("VrelInscriptionEtudiant"), QStringLiteral("fannKey = %d"), {annee}, QStringLiteral("etudNumero"));
    const QSet<qlonglong> externes =
        numeros(QStringLiteral("VrelInscriptionC2IExternes"), QStringLiteral("c2ieKey = %d and fannKey = %d"), {cle, annee}, QStringLiteral("persId"));
    QHash<QString, int> dejaVus;
    QStringList types;
    for (int n = 2; n < lignes.size(); ++n) {
        types << QString();
        if (!travail.avancer(n))
            return false;
        if (lignes[n].isEmpty())
            continue;
        const QStringList f = lignes[n].split(QLatin1Char(';'));
        if (const int k = champDeControle(f))
            return enLigne(n + 1, QStringLiteral("caractère de contrôle (tabulation, retour chariot...) en colonne %1").arg(k));
        const QString login = f.value(1).trimmed(), numero = f.value(2).trimmed();
        const QString population = f.value(5).toUpper();
        // The file gives a population code, not the type itself. The table turns it into "I" for a
        // student or "E" for an outside person, which decides the rules that follow.
        const QString type = recupererPopulation(population);
        if (type != QLatin1String("E") && type != QLatin1String("I"))
            return enLigne(n + 1, QStringLiteral("TYPE <%1> inconnu").arg(extrait(population)));
        // Both texts are put into the chain later, so a "$" is refused before they are used for
        // anything.
        if (!sansDollar(login) || !sansDollar(numero))
            return enLigne(n + 1, QStringLiteral("pour le TYPE <%1>, il faut un (seul) <Login> (%2)").arg(extrait(population), extrait(numero)));
        QString candidat;
        if (type == QLatin1String("I")) {
            bool ok = false;
            if (numero.isEmpty())
                return enLigne(n + 1, QStringLiteral("pour le TYPE <%1>, il faut le <NoEtudiant>").arg(extrait(population)));
            if (numero.toLongLong(&ok) <= 0 || !ok)
                return enLigne(n + 1, QStringLiteral("numero <%1> incorrect").arg(extrait(numero)));
            // A student is known by number and the login is optional. When there is one, it must
            // lead to a single account belonging to that same student.
            if (!login.isEmpty() && !compteUnique(true, login, numero))
                return enLigne(n + 1, QStringLiteral("pour le TYPE <%1>, il faut un (seul) <Login> (%2)").arg(extrait(population), extrait(numero)));
            candidat = QStringLiteral("I") + QString::number(numero.toLongLong());
            // Being registered for the year is what is asked here, not being a candidate of the
            // grid as in traiterContenu.
            if (!etudiants.contains(numero.toLongLong()))
                return enLigne(n + 1, QStringLiteral("l'étudiant <%1> n'est pas inscrit pour l'année %2").arg(extrait(numero)).arg(annee));
        } else {
            if (login.isEmpty())
                return enLigne(n + 1, QStringLiteral("pour le TYPE <%1>, il faut le <Login>").arg(extrait(population)));
            // An outside person has no number in the file, so the login must lead to exactly one
            // account, and that account gives the person.
            const qlonglong personne = compteUnique(false, login, numero);
            if (!personne)
                return enLigne(n + 1, QStringLiteral("pour le TYPE <%1>, il faut un (seul) <Login> (%2)").arg(extrait(population), extrait(numero)));
            if (!numero.isEmpty())
                return enLigne(n + 1, QStringLiteral("pour le TYPE <%1>, il ne faut pas de <NoEtudiant> (%2)").arg(extrait(population), extrait(numero)));
            // Built from the person and not from the login, so two logins of one person are caught
            // as the same candidate.
            candidat = QStringLiteral("E") + QString::number(personne);
            if (!externes.contains(personne))
                return enLigne(n + 1, QStringLiteral("le <Login> %1 n'est pas celui d'un candidat de ce certificat").arg(extrait(login)));
        }
        if (dejaVus.contains(candidat))
            return enLigne(n + 1, QStringLiteral("même candidat qu'en Ligne %1").arg(dejaVus.value(candidat)));
        dejaVus.insert(candidat, n + 1);
        // Set once the line has passed all checks; an empty line keeps its blank entry, and the
        // second pass skips it too.
        types.last() = type;
    }

    QStringList chaines, libelles;
    for (int n = 2; n < lignes.size(); ++n) {
        if (!travail.avancer(lignes.size() + n))
            return false;
        if (lignes[n].isEmpty())
            continue;
        const QStringList f = lignes[n].split(QLatin1Char(';'));
        const QString login = f.value(1).trimmed(), numero = f.value(2).trimmed();
        // Number and login fill the second and third fields, and the fourth, where the grid import
        // puts a jury date, is empty. Student 123 with login abc, genre P and "O" under X1 gives
        // "I$123$abc$$X1$P$1$$".
        QString chaine = QStringLiteral("%1$%2$%3$$").arg(types[n - 2], numero, login);
        bool stocke = false;
        for (int i = 7; i < f.size(); ++i) {
            const QString valeur = f[i];
            if (valeur.isEmpty())
                continue;
            // Refuses a value beyond the headings or under an empty one, since no competence code
            // would go with it.
            if (i >= titres.size() || titres[i].isEmpty())
                return enLigne(n + 1, QStringLiteral("valeur <%1> en colonne %2, hors des colonnes de la LIGNE 2").arg(extrait(valeur)).arg(i + 1));
            if (recupererEtat(valeur) < 0)
                return enLigne(n + 1, QStringLiteral("valeur <%1> incorrecte en <%2>").arg(extrait(valeur), extrait(titres[i])));
            chaine += QStringLiteral("%1$%2$%3$").arg(titres[i], genre).arg(recupererEtat(valeur));
            stocke = true;
        }
        // A candidate without any value is left out. If that is true of all of them, enregistrer
        // reports that there is nothing to import.
        if (!stocke)
            continue;
        chaines << chaine + QLatin1Char('$');
        libelles << QStringLiteral("Ligne %1").arg(n + 1);
    }
    // No list of results is passed, as these files have no "Resultat" column. The procedure is
    // also another one, made for chains that carry a login.
    return enregistrer(QStringLiteral("pLmdInsIc2ICompetenceData"), chaines, libelles, cle, annee, niveau, parite, action, travail);
}
