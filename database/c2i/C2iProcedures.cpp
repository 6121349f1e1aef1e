// The C2I certificate: its definitions, and per certificate and year its settings, juries,
// competence tree and the contents of its parts. Every write is the C2I right's.
#include "database/c2i/DroitC2IServeur.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"

#include "foundation/Decimal.h"
#include "foundation/Value.h"

#include "access/Model.h"

#include <QDate>

namespace orvanel {

namespace {

using database::ProcedureContext;
using foundation::Decimal;

// Every emptiness test below goes through this one definition of empty, whether the value comes
// from the call's arguments or from a row read back.
bool vide(const QVariant& v) { return foundation::isEmptyValue(v); }
// An optional text left empty is written as null, so a column has one form of "nothing". Text is
// not trimmed here: a caller that wants "  " to count as empty trims it first.
QVariant texteOuNul(const QString& t) { return t.isEmpty() ? foundation::null() : QVariant(t); }

// It starts with a space because it is appended straight after "a été modifié". The accents are
// UTF-8 bytes in a plain char array, so it must be read with QString::fromUtf8.
const char* const kRechargez = " par un autre utilisateur depuis son chargement : rien n'est enregistré. Rechargez puis enregistrez de nouveau.";

// `condition` is pasted into the SQL, so callers build it from fixed text and column names written
// in this code. Values go through `valeurs`, bound in the order of the question marks.
int compter(ProcedureContext& c, const char* entite, const QString& condition, const QVariantList& valeurs)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(c.table(entite), condition), valeurs).toInt();
}

// A row the call names by its key: the argument, where the row stands, and the refusal when it is not there.
struct Ligne {
    const char* argument;
    const char* entite;
    // This goes into the SQL as written, so it is the column's database name (C2IE_KEY) and not
    // the attribute name (c2ieKey) that insert, update and remove are given.
    const char* colonne;
    int code;
    // Kept as UTF-8 bytes and decoded when the refusal is raised.
    const char* inconnue;
};
const Ligne kCertificat{"c2iekey", "VrelC2IEntete", "C2IE_KEY", 20700, "Certificat C2I inconnu"};
const Ligne kJury{"c2ijkey", "VrelC2IJury", "C2IJ_KEY", 20710, "Jury inconnu"};

// Callers use the returned key without testing it again: they count on a refusal leaving the
// procedure, not coming back here.
QVariant cleConnue(ProcedureContext& c, const Ligne& l)
{
    const QVariant cle = c.argument(QLatin1String(l.argument));
    // The empty test comes first, so the count runs with a real key.
    if (vide(cle) || compter(c, l.entite, QStringLiteral("%1 = ?").arg(QLatin1String(l.colonne)), {cle}) == 0)
        c.refuse(l.code, QString::fromUtf8(l.inconnue));
    return cle;
}

// The certificate and the year the call names, the certificate known and the year given.
struct CertificatAnnee {
    // Callers unpack this by position as [cle, annee], so swapping the two fields would swap
    // certificate and year without a compile error.
    QVariant cle, annee;
};

CertificatAnnee certificatAnnee(ProcedureContext& c)
{
    // The certificate is checked before the year, so a call wrong on both is refused with 20700,
    // not 20701.
    const QVariant cle = cleConnue(c, kCertificat);
    const QVariant annee = c.argument(QStringLiteral("fannkey"));
    if (vide(annee))
        c.refuse(20701, QStringLiteral("Annee manquante"));
    return {cle, annee};
}

// ---------------------------------------------------------------------------------------------
// Certificates

QVariantMap valeursEntete(ProcedureContext& c)
{
    // Trimmed before the test, so a code made of spaces is refused as missing. " N1 " becomes
    // "N1", which is also the form compared by codeLibre and stored.
    const QString code = c.text(QStringLiteral("c2iecode")).trimmed();
    if (code.isEmpty())
        c.refuse(20702, QStringLiteral("Code du certificat obligatoire"));
    // The version is left out of these values: updEntete moves it on by a separate step, and
    // adding it here would overwrite that.
    return {{QStringLiteral("c2ieCode"), code},
            {QStringLiteral("c2ieLibelle"), texteOuNul(c.text(QStringLiteral("c2ielibelle")))},
            {QStringLiteral("c2ieNiveau"), texteOuNul(c.text(QStringLiteral("c2ieniveau")))},
            {QStringLiteral("c2ieAbreviation"), texteOuNul(c.text(QStringLiteral("c2ieabreviation")))}};
}

// `sauf` is the key of the certificate being changed, which may keep its own code. It is empty for
// a new certificate.
void codeLibre(ProcedureContext& c, const QString& code, const QVariant& sauf)
{
    // With no certificate to leave out, -1 stands in for the key. A null would make "C2IE_KEY <>
    // ?" unknown for each row in SQL, the count would be 0 and a duplicate code would pass.
    if (compter(c, "VrelC2IEntete", QStringLiteral("C2IE_CODE = ? AND C2IE_KEY <> ?"), {code, vide(sauf) ? QVariant(-1) : sauf}) > 0)
        c.refuse(20703, QStringLiteral("Le code %1 est deja celui d'un certificat").arg(code));
}

void insEntete(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QVariantMap valeurs = valeursEntete(c);
    codeLibre(c, valeurs.value(QStringLiteral("c2ieCode")).toString(), {});
    // The new key goes back to the caller, who needs it to name the certificate in later calls.
    c.setOutput(QStringLiteral("c2iekey"), c.insert(QStringLiteral("VrelC2IEntete"), valeurs));
}

void updEntete(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QVariant cle = cleConnue(c, kCertificat);
    // The certificate as its window loaded it: what another user saved since is not written over.
    avancerVersionDuPlacement(c, QStringLiteral("VrelC2IEntete"), QStringLiteral("c2ieVersion"), QStringLiteral("c2ieKey"), cle, 20980,
                              QStringLiteral("Le certificat %1 a été modifié") + QString::fromUtf8(kRechargez),
                              QStringLiteral("SELECT C2IE_CODE FROM %1 WHERE C2IE_KEY = ?").arg(c.table("VrelC2IEntete")));
    const QVariantMap valeurs = valeursEntete(c);
    // The certificate's own key is left out of the search, otherwise saving it with its code
    // unchanged would be refused as a duplicate.
    codeLibre(c, valeurs.value(QStringLiteral("c2ieCode")).toString(), cle);
    c.update(QStringLiteral("VrelC2IEntete"), valeurs, {{QStringLiteral("c2ieKey"), cle}});
}

// A certificate that a year uses keeps its rows: the year's settings, juries and tree go first.
void delEntete(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QVariant cle = cleConnue(c, kCertificat);
    // Each of these tables carries C2IE_KEY, so one condition serves for the whole list. The first
    // table holding a row stops the deletion, before anything is removed.
    for (const char* entite : {"VrelC2IConstantes", "VrelC2IJury", "VrelC2ICompetence", "VrelC2IRepartEc", "VrelC2IRepartCompetence"})
        if (compter(c, entite, QStringLiteral("C2IE_KEY = ?"), {cle}) > 0)
            c.refuse(20704, QStringLiteral("Ce certificat est utilise par des annees (constantes, jurys ou competences) : suppression impossible"));
    c.remove(QStringLiteral("VrelC2IEntete"), {{QStringLiteral("c2ieKey"), cle}});
}

// ---------------------------------------------------------------------------------------------
// Settings

// A mark of a part or the average: two decimals at most, from 0 to 20; null when not given.
QVariant noteDe(ProcedureContext& c, const QString& nom)
{
    // The argument's name is built by the caller ("moyenne", "n1obtention" and so on), so one
    // check covers the average and the marks of the parts.
    const QVariant v = c.argument(nom);
    if (vide(v))
        return foundation::null();
    const auto d = Decimal::fromVariant(v);
    // `!d` must stay first, since the other tests read the number. Comparing the mark with its own
    // rounding finds extra decimals: 12.345 differs from it and is refused, 12.5 equals it and
    // passes. The bounds 0 and 20 are accepted, -0.5 and 20.01 are not.
    if (!d || !(d->rounded(2) == *d) || *d < Decimal(0) || Decimal(20) < *d)
        c.refuse(20705, QStringLiteral("Note incorrecte : %1 (de 0 a 20)").arg(foundation::displayText(v)));
    // The parsed number is stored, not the argument in the form it arrived.
    return d->toVariant();
}

// One row holds the settings of a certificate for a year, and this saves it whether it exists or
// not. Every setting is checked before the row is looked up, then the row is inserted or changed,
// and its key is returned either way.
void insConstantes(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const auto [cle, annee] = certificatAnnee(c);
    // 0 is accepted: the loop below then leaves the three parts without requirement.
    const qlonglong parties = c.integer(QStringLiteral("c2icniveau"));
    if (parties < 0 || parties > 3)
        c.refuse(20706, QStringLiteral("Nombre de niveaux incorrect : %1 (de 0 a 3)").arg(parties));
    // Mode 1 is the one recalculerResultat looks for when it works out a certificate from the
    // competences. With 0 it leaves the stored results alone.
    const qlonglong mode = c.integer(QStringLiteral("c2ictype"));
    if (mode != 0 && mode != 1)
        c.refuse(20707, QStringLiteral("Mode de validation inconnu : %1").arg(mode));
    QVariantMap valeurs{{QStringLiteral("c2icType"), mode},
                        {QStringLiteral("c2icNbNiveau"), parties},
                        {QStringLiteral("c2icMoyenneObtention"), noteDe(c, QStringLiteral("moyenne"))}};
    // The loop covers the three parts whatever `parties` is, so that lowering the number of parts
    // clears what the dropped ones held.
    for (int p = 1; p <= 3; ++p) {
        // The mark is checked even for a part that will not be kept: with two parts, an
        // "n3obtention" of 25 still refuses the save.
        const QVariant note = noteDe(c, QStringLiteral("n%1obtention").arg(p));
        const QVariant contrainte = c.argument(QStringLiteral("n%1contrainte").arg(p));
        if (!vide(contrainte) && contrainte.toLongLong() != 0 && contrainte.toLongLong() != 1)
            c.refuse(20708, QStringLiteral("Contrainte du niveau %1 incorrecte").arg(p));
        // A part beyond the number of parts has no requirement.
        const bool active = p <= parties;
        // With `parties` at 2, parts 1 and 2 get their constraint, 0 when none was given, and part
        // 3 gets null. Null therefore means "no such part", while 0 means "a part without
        // constraint".
        valeurs.insert(QStringLiteral("c2icNiveau%1Contrainte").arg(p), active ? QVariant(vide(contrainte) ? 0 : contrainte.toLongLong()) : foundation::null());
        valeurs.insert(QStringLiteral("c2icNiveau%1Obtention").arg(p), active ? note : foundation::null());
    }
    // These two keys identify the row. They are added for an insert and kept out of the update,
    // which finds the row by its own key.
    const QVariantMap ligne{{QStringLiteral("c2ieKey"), cle}, {QStringLiteral("fannKey"), annee}};
    const auto r = c.rows(QStringLiteral("SELECT C2IC_KEY FROM %1 WHERE C2IE_KEY = ? AND FANN_KEY = ?").arg(c.table("VrelC2IConstantes")), {cle, annee});
    if (r.isEmpty()) {
        QVariantMap nouvelle = valeurs;
        nouvelle.insert(ligne);
        const QVariant nouvelleCle = c.insert(QStringLiteral("VrelC2IConstantes"), nouvelle);
        // A new row starts with no version, as a window that loaded none sends it (0): moved on
        // once, so that such a window, loaded before, does not write over these.
        avancerVersion(c, QStringLiteral("VrelC2IConstantes"), QStringLiteral("c2icVersion"), {{QStringLiteral("c2icKey"), nouvelleCle}}, QVariant());
        c.setOutput(QStringLiteral("c2ickey"), nouvelleCle);
    } else {
        // The settings as the window loaded them (0: none): another user's since are not written over.
        avancerVersionDuPlacement(c, QStringLiteral("VrelC2IConstantes"), QStringLiteral("c2icVersion"), QStringLiteral("c2icKey"), r.first().value(0),
                                  20981,
                                  QStringLiteral("Les constantes de l'année du certificat %1 ont été modifiées par un autre utilisateur depuis leur "
                                                 "chargement : rien n'est enregistré. Rechargez puis enregistrez de nouveau."),
                                  QStringLiteral("SELECT e.C2IE_CODE FROM %1 k JOIN %2 e ON e.C2IE_KEY = k.C2IE_KEY WHERE k.C2IC_KEY = ?")
                                      .arg(c.table("VrelC2IConstantes"), c.table("VrelC2IEntete")));
        // The values include the nulls, so a mark emptied in the window is cleared in the row too.
        c.update(QStringLiteral("VrelC2IConstantes"), valeurs, {{QStringLiteral("c2icKey"), r.first().value(0)}});
        c.setOutput(QStringLiteral("c2ickey"), r.first().value(0));
    }
}

// ---------------------------------------------------------------------------------------------
// Juries

QVariantMap valeursJury(ProcedureContext& c)
{
    // Certificate and year come from the call, for a changed jury as well as for a new one.
    const auto [cle, annee] = certificatAnnee(c);
    const QVariant parite = c.argument(QStringLiteral("c2ijparitejury"));
    if (vide(parite) || (parite.toLongLong() != 0 && parite.toLongLong() != 1))
        c.refuse(20709, QStringLiteral("Parite du jury inconnue"));
    // The parity is stored twice, as a number and as a word: 1 with "Impair", 0 with "Pair". Both
    // must be written together, because avancerLeJury names the jury by the word.
    return {{QStringLiteral("c2ieKey"), cle},
            {QStringLiteral("fannKey"), annee},
            {QStringLiteral("c2ijDateJury"), c.argument(QStringLiteral("c2ijdatejury"))},
            {QStringLiteral("c2ijPariteJury"), parite.toLongLong()},
            {QStringLiteral("c2ijParite"), parite.toLongLong() == 1 ? QStringLiteral("Impair") : QStringLiteral("Pair")}};
}

void insJury(ProcedureContext& c)
{
    verifierDroitC2I(c);
    c.setOutput(QStringLiteral("c2ijkey"), c.insert(QStringLiteral("VrelC2IJury"), valeursJury(c)));
}

// The jury as its window loaded it, moved on; otherwise refused, named as its list shows it (its
// parity and date).
void avancerLeJury(ProcedureContext& c, const QVariant& cle)
{
    // A true result means the version matched and has moved on. What follows runs just to build
    // the refusal, so the jury is read again only in that case.
    if (avancerVersion(c, QStringLiteral("VrelC2IJury"), QStringLiteral("c2ijVersion"), {{QStringLiteral("c2ijKey"), cle}},
                       c.argument(QStringLiteral("c2ijversion"))))
        return;
    // value(0) gives an empty list when the jury is no longer there, and the reads below then give
    // empty values where first() would be undefined.
    const QVariantList r =
        c.rows(QStringLiteral("SELECT C2IJ_PARITE, C2IJ_DATE_JURY FROM %1 WHERE C2IJ_KEY = ?").arg(c.table("VrelC2IJury")), {cle}).value(0);
    QStringList jury{foundation::displayText(r.value(0))};
    // A date column reads back as a date, or as its ISO text on SQLite.
    const QVariant date = r.value(1);
    // Text is cut to its first ten characters, so "2024-06-12T00:00:00" is read as "2024-06-12". A
    // missing date gives an invalid QDate, and the message then goes without one.
    const QDate jour = date.typeId() == QMetaType::QDate       ? date.toDate()
                       : date.typeId() == QMetaType::QDateTime ? date.toDateTime().date()
                                                               : QDate::fromString(foundation::displayText(date).left(10), Qt::ISODate);
    if (jour.isValid())
        jury << QStringLiteral("du ") + jour.toString(QStringLiteral("dd/MM/yyyy"));
    // An empty parity is dropped before the join, which would otherwise leave a double space. A
    // full name reads "Le jury Impair du 12/06/2024 a été modifié".
    jury.removeAll(QString());
    c.refuse(20982, QStringLiteral("Le jury %1 a été modifié").arg(jury.join(QLatin1Char(' '))) + QString::fromUtf8(kRechargez));
}

void updJury(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QVariant cle = cleConnue(c, kJury);
    // The version is compared before the row is written: once the update has run, the other user's
    // values would already be lost.
    avancerLeJury(c, cle);
    // The values include certificate and year, so the jury moves to those the call names if they
    // differ from the stored ones.
    c.update(QStringLiteral("VrelC2IJury"), valeursJury(c), {{QStringLiteral("c2ijKey"), cle}});
}

void delJury(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QVariant cle = cleConnue(c, kJury);
    c.remove(QStringLiteral("VrelC2IJury"), {{QStringLiteral("c2ijKey"), cle}});
}

// ---------------------------------------------------------------------------------------------
// Competences

// The competence's certificate, year and code; refused when it is not there.
QVariantList competenceConnue(ProcedureContext& c, const QVariant& cle)
{
    // An empty key is treated as no row found, without a query, and meets the same refusal.
    const auto r = vide(cle) ? QList<QVariantList>{}
                             : c.rows(QStringLiteral("SELECT C2IE_KEY, FANN_KEY, C2IO_CODE FROM %1 WHERE C2IO_KEY = ?").arg(c.table("VrelC2ICompetence")), {cle});
    if (r.isEmpty())
        c.refuse(20715, QStringLiteral("Competence inconnue"));
    // Callers read this by position: 0 certificate, 1 year, 2 code. Changing the SELECT's order
    // means changing each of them.
    return r.first();
}

// A code travels in the grid file (ISO Latin-1, ";"-separated) and in the result chains ("$"):
// only what both carry back unchanged.
void verifierCaracteresCode(ProcedureContext& c, const QString& code)
{
    for (const QChar ch : code) {
        const char16_t u = ch.unicode();
        // This refuses the control characters (0x00 to 0x1F, 0x7F to 0x9F) and what lies beyond
        // Latin-1: "é" (0xE9) passes, "œ" (0x153) does not. A "$" would split the code into two
        // fields and shift the code, type and state triples that follow in a result chain.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF || ch == QLatin1Char(';') || ch == QLatin1Char('$'))
            c.refuse(20719, QStringLiteral("Le code %1 contient le caractère « %2 » : un code de compétence ne peut contenir que des lettres "
                                           "(accentuées comprises), des chiffres, des espaces et les signes de l'alphabet Latin-1, sauf « ; » et « $ »")
                                .arg(code, QString(ch)));
    }
}

// `sauf` is the key of the competence being changed, empty for a new one. `cle` and `annee` say
// which tree the code and the parent are looked up in.
QVariantMap valeursCompetence(ProcedureContext& c, const QVariant& cle, const QVariant& annee, const QVariant& sauf)
{
    const QString code = c.text(QStringLiteral("c2iocode")).trimmed();
    if (code.isEmpty())
        c.refuse(20711, QStringLiteral("Code de la competence obligatoire"));
    verifierCaracteresCode(c, code);
    // The type may be absent and is then stored as null, which is why the searches by code and
    // type wrap the column in COALESCE.
    const QString type = c.text(QStringLiteral("c2iotype"));
    if (!type.isEmpty() && type != QLatin1String("T") && type != QLatin1String("P"))
        c.refuse(20712, QStringLiteral("Type de competence inconnu : %1").arg(type));
    // One condition answers two questions: is the code taken (more than 0 rows), and does the
    // parent exist (0 rows is a refusal). The bound values follow its order: certificate, year,
    // code, key left out.
    const QString sql = QStringLiteral("C2IE_KEY = ? AND FANN_KEY = ? AND C2IO_CODE = ? AND C2IO_KEY <> ?");
    const QVariant autre = vide(sauf) ? QVariant(-1) : sauf;
    // The type plays no part: within a certificate and year, "A1" of type T prevents an "A1" of
    // type P.
    if (compter(c, "VrelC2ICompetence", sql, {cle, annee, code, autre}) > 0)
        c.refuse(20713, QStringLiteral("Le code %1 est deja celui d'une competence").arg(code));
    // The tree is held by the parent's code: a parent must be a competence of the same tree.
    const QString pere = c.text(QStringLiteral("c2iopere")).trimmed();
    // No parent means a competence at the top of the tree.
    if (!pere.isEmpty()) {
        if (pere == code)
            c.refuse(20714, QStringLiteral("Une competence ne peut etre son propre pere : %1").arg(code));
        // The competence itself is left out here too. When "A1" is renamed "A2" with "A1" as
        // parent, the row still stored as "A1" is the same competence, so the parent is refused;
        // it would vanish with the renaming.
        if (compter(c, "VrelC2ICompetence", sql, {cle, annee, pere, autre}) == 0)
            c.refuse(20714, QStringLiteral("Le pere %1 n'est pas une competence du certificat pour l'annee").arg(pere));
    }
    // Certificate and year are not among these values: insCompetence adds them, and an update
    // leaves the stored ones.
    return {{QStringLiteral("c2ioCode"), code},
            {QStringLiteral("c2ioLibelle"), texteOuNul(c.text(QStringLiteral("c2iolibelle")))},
            {QStringLiteral("c2ioType"), texteOuNul(type)},
            {QStringLiteral("c2ioPere"), texteOuNul(pere)},
            {QStringLiteral("c2ioDescriptif"), texteOuNul(c.text(QStringLiteral("c2iodescriptif")))}};
}

void insCompetence(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const auto [cle, annee] = certificatAnnee(c);
    QVariantMap valeurs = valeursCompetence(c, cle, annee, {});
    valeurs.insert(QStringLiteral("c2ieKey"), cle);
    valeurs.insert(QStringLiteral("fannKey"), annee);
    c.setOutput(QStringLiteral("c2iokey"), c.insert(QStringLiteral("VrelC2ICompetence"), valeurs));
}

// The certificate and year stay the competence's own; children follow a new code.
void updCompetence(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QVariant cle = c.argument(QStringLiteral("c2iokey"));
    // Read before any write: the old code is needed later to find the children, and the update
    // replaces it.
    const QVariantList r = competenceConnue(c, cle);
    const QVariant certificat = r.value(0), annee = r.value(1);
    const QString ancien = foundation::displayText(r.value(2));
    // The competence as its window loaded it: what another user saved since is not written over.
    avancerVersionDuPlacement(c, QStringLiteral("VrelC2ICompetence"), QStringLiteral("c2ioVersion"), QStringLiteral("c2ioKey"), cle, 20983,
                              QStringLiteral("La compétence %1 a été modifiée") + QString::fromUtf8(kRechargez),
                              QStringLiteral("SELECT C2IO_CODE FROM %1 WHERE C2IO_KEY = ?").arg(c.table("VrelC2ICompetence")));
    // Certificate and year come from the stored row, so the code and parent are checked in the
    // competence's own tree whatever the call says.
    const QVariantMap valeurs = valeursCompetence(c, certificat, annee, cle);
    c.update(QStringLiteral("VrelC2ICompetence"), valeurs, {{QStringLiteral("c2ioKey"), cle}});
    const QString code = valeurs.value(QStringLiteral("c2ioCode")).toString();
    // Children hold the parent's code, not its key, so with the code unchanged they still point to
    // the right row and their versions need not move.
    if (code == ancien)
        return;
    // The children take the new code: a window that loaded one of them before saves it no more.
    avancerSauf(c, QStringLiteral("VrelC2ICompetence"), QStringLiteral("c2ioVersion"),
                {{QStringLiteral("c2ieKey"), certificat}, {QStringLiteral("fannKey"), annee}, {QStringLiteral("c2ioPere"), ancien}});
    // This must come after the children's versions have moved on, since that step finds them by
    // the old code. When "A" becomes "B", children with parent "A" get "B", in this certificate
    // and year alone: another year's "A" keeps its children.
    c.exec(QStringLiteral("UPDATE %1 SET C2IO_PERE = ? WHERE C2IE_KEY = ? AND FANN_KEY = ? AND C2IO_PERE = ?").arg(c.table("VrelC2ICompetence")),
           {code, certificat, annee, ancien});
}

void delCompetence(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QVariant cle = c.argument(QStringLiteral("c2iokey"));
    const QVariantList r = competenceConnue(c, cle);
    // Parts refer to a competence by key, so the key is enough to find them.
    if (compter(c, "VrelC2IRepartCompetence", QStringLiteral("C2IO_KEY = ?"), {cle}) > 0)
        c.refuse(20716, QStringLiteral("Cette competence est attachee a un niveau : suppression impossible"));
    // Children refer to their parent by code, and another year may use the same code, so
    // certificate and year are needed in the search.
    if (compter(c, "VrelC2ICompetence", QStringLiteral("C2IE_KEY = ? AND FANN_KEY = ? AND C2IO_PERE = ?"), {r.value(0), r.value(1), r.value(2)})
        > 0)
        c.refuse(20717, QStringLiteral("Cette competence est le pere d'autres competences : suppression impossible"));
    c.remove(QStringLiteral("VrelC2ICompetence"), {{QStringLiteral("c2ioKey"), cle}});
}

// ---------------------------------------------------------------------------------------------
// Contents of the parts

qlonglong partieDe(ProcedureContext& c, const QString& nom)
{
    // The range matches the three sets of part columns that insConstantes fills.
    const qlonglong p = c.integer(nom);
    if (p < 1 || p > 3)
        c.refuse(20718, QStringLiteral("Niveau incorrect : %1 (de 1 a 3)").arg(p));
    return p;
}

// Returns true to attach ("O") and false to detach ("N"). Anything else, an empty or lower-case
// state included, is refused, so that a malformed call does not end up removing a link.
bool attacher(ProcedureContext& c)
{
    const QString etat = c.text(QStringLiteral("etat"));
    if (etat != QLatin1String("O") && etat != QLatin1String("N"))
        c.refuse(20719, QStringLiteral("Etat inconnu : %1").arg(etat));
    return etat == QLatin1String("O");
}

void updRepartEc(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const auto [cle, annee] = certificatAnnee(c);
    const QVariant ec = c.argument(QStringLiteral("meckey"));
    const qlonglong partie = partieDe(c, QStringLiteral("c2ireniveau"));
    const bool oui = attacher(c);
    // The four keys are the whole link: the same map removes it or inserts it.
    const QVariantMap ligne{{QStringLiteral("c2ieKey"), cle}, {QStringLiteral("fannKey"), annee}, {QStringLiteral("c2ireNiveau"), partie},
                            {QStringLiteral("mecKey"), ec}};
    // Detaching comes before the check that the EC exists in the year, so a link can be taken off
    // whatever has become of its EC.
    if (!oui) {
        // The link the window showed holds nothing but its keys: gone, another user took it off since.
        if (c.remove(QStringLiteral("VrelC2IRepartEc"), ligne) == 0) {
            // The code is looked up for the message. When no EC matches, or the key is empty
            // (searched as -1), the result is empty and the message shows the key it was given.
            const QVariant code =
                c.rows(QStringLiteral("SELECT MEC_CODE FROM %1 WHERE MEC_KEY = ?").arg(c.table("VrelMaquetteEc")), {vide(ec) ? QVariant(-1) : ec}).value(0).value(0);
            c.refuse(20984, QStringLiteral("L'E.C. %1 a été retiré du niveau %2").arg(foundation::displayText(vide(code) ? ec : code), QString::number(partie))
                                + QString::fromUtf8(kRechargez));
        }
        return;
    }
    // Attached twice is attached once.
    if (compter(c, "VrelC2IRepartEc", QStringLiteral("C2IE_KEY = ? AND FANN_KEY = ? AND C2IRE_NIVEAU = ? AND MEC_KEY = ?"), {cle, annee, partie, ec}) > 0)
        return;
    // The EC must belong to the year of the settings: one that exists for another year is refused
    // as unknown.
    if (vide(ec) || compter(c, "VrelMaquetteEc", QStringLiteral("MEC_KEY = ? AND FANN_KEY = ?"), {ec, annee}) == 0)
        c.refuse(20720, QStringLiteral("E.C. inconnu pour l'annee"));
    c.insert(QStringLiteral("VrelC2IRepartEc"), ligne);
}

void updRepartComp(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QVariant cle = c.argument(QStringLiteral("c2iokey"));
    const qlonglong partie = partieDe(c, QStringLiteral("c2ircniveau"));
    const bool oui = attacher(c);
    // The key is checked on detaching too, so an unknown competence gets 20715 and not the message
    // about another user.
    const QVariantList r = competenceConnue(c, cle);
    // The year is the competence's own.
    const QVariant annee = r.value(1);
    // The certificate is not needed to find the link, since a competence belongs to one
    // certificate.
    const QVariantMap ligne{{QStringLiteral("c2ioKey"), cle}, {QStringLiteral("fannKey"), annee}, {QStringLiteral("c2ircNiveau"), partie}};
    if (!oui) {
        // As for an EC: a link another user took off since is refused.
        if (c.remove(QStringLiteral("VrelC2IRepartCompetence"), ligne) == 0)
            c.refuse(20984, QStringLiteral("La compétence %1 a été retirée du niveau %2").arg(foundation::displayText(r.value(2)), QString::number(partie))
                                + QString::fromUtf8(kRechargez));
        return;
    }
    // The link already exists, so there is nothing to insert and the call succeeds. For
    // candidates, recalculerResultat requires the competences attached to a part in their year, so
    // this link decides what must be held.
    if (compter(c, "VrelC2IRepartCompetence", QStringLiteral("C2IO_KEY = ? AND FANN_KEY = ? AND C2IRC_NIVEAU = ?"), {cle, annee, partie}) > 0)
        return;
    QVariantMap nouvelle = ligne;
    // The certificate is copied from the competence so that the two agree. delEntete counts these
    // rows by C2IE_KEY to refuse deleting a certificate in use.
    nouvelle.insert(QStringLiteral("c2ieKey"), r.value(0));
    c.insert(QStringLiteral("VrelC2IRepartCompetence"), nouvelle);
}

} // namespace

// Callers reach the procedures by these strings, so renaming a function is free but changing a
// string breaks its callers.
void registerC2iProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsC2iEntete"), insEntete);
    r.add(QStringLiteral("pLmdUpdC2iEntete"), updEntete);
    r.add(QStringLiteral("pLmdDelC2iEntete"), delEntete);
    // This one name both creates and changes the settings, hence no separate update entry.
    r.add(QStringLiteral("pLmdInsC2iConstantes"), insConstantes);
    r.add(QStringLiteral("pLmdInsC2iJury"), insJury);
    r.add(QStringLiteral("pLmdUpdC2iJury"), updJury);
    r.add(QStringLiteral("pLmdDelC2iJury"), delJury);
    // These handle the definitions of the competences. The candidates' results have functions of
    // the same names, kept apart by the anonymous namespaces, and are registered under "Ic2I"
    // names.
    r.add(QStringLiteral("pLmdInsC2iCompetence"), insCompetence);
    r.add(QStringLiteral("pLmdUpdC2iCompetence"), updCompetence);
    r.add(QStringLiteral("pLmdDelC2iCompetence"), delCompetence);
    r.add(QStringLiteral("pLmdUpdC2iRepartEc"), updRepartEc);
    r.add(QStringLiteral("pLmdUpdC2iRepartComp"), updRepartComp);
}

} // namespace orvanel
