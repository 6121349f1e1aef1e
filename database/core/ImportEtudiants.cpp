/*
 * Imports students and their registrations of the current year from a CSV file, all or nothing.
 * The file is read twice by parcourir, which cuts it into records with Decoupeur and hands them on
 * line by line. In the first reading LectureEtudiants::lire checks the form of each line and
 * Reference::verifier checks it against data loaded once from the database, and the errors are
 * gathered. Only a file without errors is read again, inside one transaction, where each line is
 * checked anew and then written by ecrire. The runImportStudents functions wrap this for the
 * command line and turn the result into messages and an exit code.
 */
#include "database/core/ImportEtudiants.h"

#include "database/core/CommandeAdministration.h"
#include "database/core/ReferenceData.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"
#include "ui/LectureFichier.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <unistd.h>

namespace orvanel {

namespace {

// The name under which the import signs its entry in the audit.
const QString kCommande = QStringLiteral("orvanel --import-students");

// Canonical decomposition splits "é" into "e" and a combining accent, and the accent, a
// non-spacing mark, is dropped. A letter with no decomposition, such as "ø", stays as it is.
QString sansAccents(const QString& s)
{
    QString out;
    for (const QChar c : s.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

// A word as users write it, compared without case, accents or separators: "Date_de_Naissance",
// "date de naissance" and "Date-de-naissance" are one.
QString mot(const QString& s)
{
    // "Type d'inscription" becomes "type d inscription", which is why the tables below spell their
    // words without accents, capitals or apostrophes: a word written otherwise there would never
    // match.
    QString t = sansAccents(s).toLower();
    for (QChar& c : t)
        if (c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('\''))
            c = QLatin1Char(' ');
    // Trims the ends and reduces runs of spaces to one, so "Date - de naissance" also gives "date
    // de naissance".
    return t.simplified();
}

// A column the file may have. The key is what the code looks values up by; the names are what the
// header may say.
struct Colonne {
    const char* cle;
    QStringList noms; // the first is the one the messages give
    // A required column missing from the header stops the import before any student line is read.
    bool requise;
};

// The table is built once and stays in place, so pointers to its entries remain valid. Its order
// is the order in which an error message lists the known columns.
const QList<Colonne>& colonnes()
{
    static const QList<Colonne> c = {
        {"numero", {"numero", "numero etudiant"}, true},
        {"nom", {"nom"}, true},
        {"prenom", {"prenom"}, true},
        {"diplome", {"diplome", "code diplome"}, true},
        {"niveau", {"niveau"}, true},
        {"specialite", {"specialite"}, false},
        {"statut", {"statut"}, false},
        {"type", {"type", "type inscription", "type d inscription"}, false},
        {"civilite", {"civilite"}, false},
        {"naissance", {"date de naissance"}, false},
        {"ville", {"ville de naissance"}, false},
        {"pays", {"pays de naissance"}, false},
        {"marital", {"nom marital"}, false},
    };
    return c;
}

// The status codes the program reads, as codes or in words; an empty status is a registered student.
const QList<QPair<QString, QStringList>>& statuts()
{
    // The first entry has an empty code and is reached only by its word; Z and E have no word and
    // are reached only by their code.
    static const QList<QPair<QString, QStringList>> s = {
        {QString(), {"inscrit"}},       {"#", {"non inscrit"}}, {"W", {"incident"}}, {"D", {"demission"}}, {"Z", {}},
        {"E", {}},                      {"H", {"deces"}},       {"1", {"depart"}},   {"2", {"arrivee"}},
    };
    return s;
}

// The registration types: principal, cumulative, complementary, international exchange, not yet
// identified. An empty type is a principal registration.
const QList<QPair<QString, QStringList>>& types()
{
    static const QList<QPair<QString, QStringList>> t = {
        {"0", {"principale"}},
        {"1", {"cumulative"}},
        {"3", {"complementaire"}},
        {"4", {"echange", "echange international"}},
        {"9", {"non identifie"}},
    };
    return t;
}

// Looks a value up by code, whatever its case, or by word: "h" and "Décès" both give "H". An empty
// string is a real answer, the code of "inscrit", and differs from nullopt, which means unknown.
// An empty value also gives nullopt, so callers deal with it themselves.
std::optional<QString> codeDe(const QList<QPair<QString, QStringList>>& table, const QString& valeur)
{
    const QString m = mot(valeur);
    for (const auto& [code, mots] : table)
        if ((!code.isEmpty() && valeur.compare(code, Qt::CaseInsensitive) == 0) || mots.contains(m))
            return code;
    return std::nullopt;
}

// Lists what is accepted, for error messages. The statuses begin "inscrit, # (non inscrit), W
// (incident), D (demission), Z, E": the words alone when the code is empty, the code alone when
// there are no words.
QString listeDe(const QList<QPair<QString, QStringList>>& table)
{
    QStringList out;
    for (const auto& [code, mots] : table)
        out << (code.isEmpty() ? mots.join(QLatin1String(", ")) : mots.isEmpty() ? code : code + QLatin1String(" (") + mots.join(QLatin1String(", ")) + QLatin1Char(')'));
    return out.join(QLatin1String(", "));
}

// One record of the file. A quoted field can spread it over several lines.
struct Enregistrement {
    // The first line the record stands on, counted from 1; 0 until a line has been taken.
    int ligne = 0;
    QStringList champs;
};

// The first byte of a line that is not UTF-8, or -1: overlong forms, surrogates and code points
// past U+10FFFF are not UTF-8 either.
qsizetype octetNonUtf8(const QByteArray& b)
{
    // Read as unsigned, since a plain char may be signed and bytes from 0x80 up would then compare
    // as negative numbers.
    const auto* o = reinterpret_cast<const unsigned char*>(b.constData());
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned c = o[i];
        // How many continuation bytes must follow, the smallest code point that length may hold,
        // and the code point being built. For C3 A9 these are 1, 0x80 and first 0x03, then 0x03 *
        // 64 + 0x29 = 0xE9, "é".
        int suite = 0;
        unsigned min = 0, u = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            suite = 1, min = 0x80, u = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            suite = 2, min = 0x800, u = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            suite = 3, min = 0x10000, u = c & 0x07;
        } else {
            // A continuation byte with no lead before it, or a byte from 0xF8 up, which begins no
            // sequence.
            return i;
        }
        for (int k = 1; k <= suite; ++k) {
            // A sequence cut short by the end of the line, or by a byte that does not continue it,
            // is reported at its lead byte.
            if (i + k >= n || (o[i + k] & 0xC0) != 0x80)
                return i;
            u = (u << 6) | (o[i + k] & 0x3F);
        }
        // C1 BF would decode to 0x7F, which is below 0x80 and fits in one byte, so it is refused
        // as overlong.
        if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
            return i;
        i += suite + 1;
    }
    return -1;
}

// Whether the text holds a letter that shows: the Hangul fillers are letters that show nothing.
bool aUneLettreVisible(const QString& texte)
{
    // Goes by whole code points, so that a letter outside the basic plane is judged as one letter
    // and not as two surrogates.
    for (const char32_t u : QStringView(texte).toUcs4()) {
        // Their category is a letter's, so the switch below would count them as visible.
        if (u == 0x115F || u == 0x1160 || u == 0x3164 || u == 0xFFA0)
            continue;
        switch (QChar::category(u)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Other:
        case QChar::Letter_Modifier:
            return true;
        default:
            break;
        }
    }
    return false;
}

// A field's width as the columns count it: in characters, one outside the basic plane being one.
qsizetype largeurDe(const QString& texte) { return QStringView(texte).toUcs4().size(); }

// A field without the spaces around it; other invisible characters stay, to be refused.
QString sansBlancs(const QString& s)
{
    // This category includes the no-break space but not the tab, which is a control character. A
    // tab at the edge of an unquoted field therefore stays and is refused by
    // LectureEtudiants::lire.
    const auto blanc = [](QChar c) { return c.category() == QChar::Separator_Space; };
    qsizetype debut = 0, fin = s.size();
    // The bound on the other end makes a field of blanks alone come out empty.
    while (debut < fin && blanc(s[debut]))
        ++debut;
    while (fin > debut && blanc(s[fin - 1]))
        --fin;
    return s.mid(debut, fin - debut);
}

// Cuts the file into records of fields, a line at a time: fields may stand in double quotes (a
// doubled quote is a quote), which may hold the separator or a line break (refused later as a
// control character, with the record's first line). "\r\n" ends a line; a CR elsewhere stays in
// the text. Blank lines are no record.
class Decoupeur {
public:
    // Keeps a reference to the device, which has to outlive this object, and reads on from its
    // current position.
    explicit Decoupeur(QIODevice& d) : d_(d) {}

    // To be set before the first record is read, since the header is cut with it too.
    void setSeparateur(QChar s) { separateur_ = s; }
    qint64 position() const { return d_.pos(); }

    // The next record; false at the end of the file or on an error that stops the reading.
    bool suivant(Enregistrement& out, std::optional<QString>& erreur)
    {
        // The caller's record is used again from one call to the next, so the previous fields and
        // line number are cleared first.
        out = {};
        QString champ;
        // The first flag says that the reading is inside quotes, the second that the field was
        // quoted at all, the third that its closing quote has been met and only blanks or a
        // separator may follow.
        bool dansGuillemets = false, cite = false, apresGuillemets = false;
        QString texte;
        for (;;) {
            if (!lireLigne(texte, erreur))
                break;
            // Set once per record: when a quoted field runs on, the record keeps the number of its
            // first line.
            if (out.ligne == 0)
                out.ligne = ligne_;
            for (qsizetype i = 0; i < texte.size(); ++i) {
                const QChar c = texte[i];
                if (dansGuillemets) {
                    if (c == QLatin1Char('"')) {
                        // Inside quotes, "a ""b""" followed by a last quote gives a "b": each pair
                        // adds one quote and skips the second, and a single one closes the field.
                        if (i + 1 < texte.size() && texte[i + 1] == QLatin1Char('"')) {
                            champ += c;
                            ++i;
                        } else {
                            dansGuillemets = false;
                            apresGuillemets = true;
                        }
                    } else {
                        champ += c;
                    }
                    continue;
                }
                // Tested after the quoted case, so a separator inside quotes is text. The field is
                // stored even when empty: "a;;b" gives three fields.
                if (c == separateur_) {
                    out.champs << sansBlancs(champ);
                    champ.clear();
                    cite = apresGuillemets = false;
                    continue;
                }
                // After the closing quote, "abc" followed by spaces and a separator is accepted,
                // while "abc"x stops the reading.
                if (apresGuillemets) {
                    if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
                        continue;
                    erreur = QStringLiteral("ligne %1 : texte après un champ entre guillemets").arg(ligne_);
                    return false;
                }
                // A quote opens a quoted field only when nothing but blanks stands before it, and
                // those blanks are dropped. In 5"A the quote is an ordinary character.
                if (c == QLatin1Char('"') && sansBlancs(champ).isEmpty()) {
                    dansGuillemets = cite = true;
                    champ.clear();
                    continue;
                }
                champ += c;
            }
            // With no quote open, the end of the line ends the record. Otherwise the loop goes on
            // to the next line and the field continues there.
            if (!dansGuillemets) {
                // A blank line is no record: read on.
                if (out.champs.isEmpty() && sansBlancs(champ).isEmpty() && !cite) {
                    // Puts the line number back to 0, so the record takes the number of the line
                    // it really starts on. A line holding only "" or only separators is not blank
                    // and does become a record.
                    out.ligne = 0;
                    champ.clear();
                    continue;
                }
                // The last field has no separator after it and is added here, so "a;b;" gives
                // three fields, the last one empty.
                out.champs << sansBlancs(champ);
                return true;
            }
            // lireLigne has removed the line end, so the break inside the quotes is put back as
            // one "\n", whatever the file used.
            champ += QLatin1Char('\n');
        }
        // The loop is left either at the end of the file or on an error from lireLigne, and the
        // error takes precedence over an open quote.
        if (erreur)
            return false;
        if (dansGuillemets) {
            // Names the line where the record begins, because an unclosed quote swallows the rest
            // of the file and the last line would say nothing of its place.
            erreur = QStringLiteral("ligne %1 : guillemet non fermé").arg(out.ligne);
            return false;
        }
        return false;
    }

private:
    // One line of text without its end; false at the end of the file or on a byte that is not UTF-8.
    bool lireLigne(QString& texte, std::optional<QString>& erreur)
    {
        if (d_.atEnd())
            return false;
        // Where the line starts in the file, needed for the byte position in the error message.
        const qint64 debut = d_.pos();
        QByteArray octets = d_.readLine();
        // Counts physical lines, blank ones and those inside quotes included, so the messages
        // agree with the numbering of a text editor.
        ++ligne_;
        if (octets.endsWith('\n'))
            octets.chop(1);
        if (octets.endsWith('\r'))
            octets.chop(1);
        // A byte order mark is accepted at the very start of the file and removed, otherwise it
        // would become part of the first column's name.
        const bool bom = ligne_ == 1 && octets.startsWith("\xef\xbb\xbf");
        if (bom)
            octets.remove(0, 3);
        // Further down the file the mark is a character of the line, which the decoding would
        // drop without a word.
        if (!bom && octets.startsWith("\xef\xbb\xbf")) {
            erreur = QStringLiteral("ligne %1 : caractère invisible (U+FEFF) en début de ligne").arg(ligne_);
            return false;
        }
        // Checked before decoding, because QString::fromUtf8 puts a replacement character in place
        // of bad bytes and reports nothing.
        if (const qsizetype i = octetNonUtf8(octets); i >= 0) {
            // The three bytes of the removed mark are counted again. On the first line, a bad byte
            // at index 5 after the mark is the 9th byte of the line and of the file.
            const qsizetype dansLaLigne = i + (bom ? 3 : 0);
            erreur = QStringLiteral("ligne %1 : le fichier n'est pas en UTF-8 (octet 0x%2, %3e octet de la ligne, %4e du fichier)")
                         .arg(ligne_)
                         .arg(int(static_cast<unsigned char>(octets[i])), 2, 16, QLatin1Char('0'))
                         .arg(dansLaLigne + 1)
                         .arg(debut + dansLaLigne + 1);
            return false;
        }
        texte = QString::fromUtf8(octets);
        return true;
    }

    QIODevice& d_;
    QChar separateur_ = QLatin1Char(';');
    int ligne_ = 0;
};

// The width the model gives a column, or 0 when the entity has no such attribute; the check of the
// widths takes 0 as no limit.
int largeur(const QString& entite, const QString& attribut)
{
    const orm::Attribute* a = standardModel()->entityOrThrow(entite).attribute(attribut);
    return a ? a->width : 0;
}

// Whether a stored value and one from the file are the same for the import. It decides whether a
// row is updated or counted as unchanged.
bool pareil(const QVariant& a, const QVariant& b)
{
    // Null and empty text count as equal, so an empty cell does not change a row that holds null.
    if (foundation::isEmptyValue(a) || foundation::isEmptyValue(b))
        return foundation::isEmptyValue(a) && foundation::isEmptyValue(b);
    // When one side is a date, both are compared as dates, so that a date the database gives as
    // text does not look like a change.
    if (a.metaType().id() == QMetaType::QDate || b.metaType().id() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    // Compared as text, so a number 3 and the text "3" are equal.
    return a.toString() == b.toString();
}

} // namespace

// The header, then each line checked for its form. Answers the errors of the header; nothing
// is read when there are some.
LectureEtudiants::LectureEtudiants(const QStringList& titres, int ligne, QStringList& erreurs) : titres_(titres)
{
    // Links each column's key to its place in the header, so the columns may come in any order.
    // All the faults of the header are gathered, not just the first.
    for (int i = 0; i < titres.size(); ++i) {
        const QString titre = mot(titres[i]);
        const Colonne* trouvee = nullptr;
        for (const Colonne& c : colonnes())
            if (c.noms.contains(titre))
                trouvee = &c;
        // An unknown title is an error, not a column to skip: a misspelt optional column would
        // otherwise be lost in silence.
        if (!trouvee) {
            QStringList connues;
            for (const Colonne& c : colonnes())
                connues << c.noms.first();
            erreurs << QStringLiteral("ligne %1 : colonne inconnue \"%2\" (colonnes connues : %3)").arg(ligne).arg(titres[i], connues.join(QLatin1String(", ")));
        } else if (position_.contains(QLatin1String(trouvee->cle))) {
            // The test is on the key, so "numero" and "Numéro étudiant" in one header are the same
            // column twice.
            erreurs << QStringLiteral("ligne %1 : colonne %2 en double").arg(ligne).arg(trouvee->noms.first());
        } else {
            position_.insert(QLatin1String(trouvee->cle), i);
        }
    }
    for (const Colonne& c : colonnes())
        if (c.requise && !position_.contains(QLatin1String(c.cle)))
            erreurs << QStringLiteral("ligne %1 : colonne manquante : %2").arg(ligne).arg(c.noms.first());
}

// Turns one record into a student. The answer is true only when this line added no error;
// otherwise et may be partly filled and is not to be used. One object serves a single reading of
// the file, as it remembers the numbers already met.
bool LectureEtudiants::lire(int ligne, QStringList champs, EtudiantImporte& et, QStringList& erreurs)
{
    // The list may already hold errors from elsewhere, so success is judged by its growth and not
    // by its being empty.
    const qsizetype avant = erreurs.size();
    auto erreur = [&](const QString& message) { erreurs << QStringLiteral("ligne %1 : %2").arg(ligne).arg(message); };
    const int nbColonnes = int(titres_.size());
    // No value may carry the chains' separator, nor a control character, nor one that does not
    // show (format characters, line and paragraph separators).
    for (int i = 0; i < champs.size(); ++i) {
        const QString& v = champs[i];
        // A field beyond the last title has no name and is called by its position, counted from 1.
        const QString colonne = i < nbColonnes ? titres_[i] : QString::number(i + 1);
        if (v.contains(QLatin1Char('$')))
            erreur(QStringLiteral("colonne %1 : le caractère \"$\" n'est pas admis").arg(colonne));
        for (const char32_t u : QStringView(v).toUcs4()) {
            const QChar::Category c = QChar::category(u);
            const bool controle = c == QChar::Other_Control;
            // A line break kept inside quotes ends here, reported as U+000A.
            if (controle || c == QChar::Other_Format || c == QChar::Separator_Line || c == QChar::Separator_Paragraph) {
                erreur(QStringLiteral("colonne %1 : %2 (U+%3)")
                           .arg(colonne, controle ? QStringLiteral("caractère de contrôle") : QStringLiteral("caractère invisible"),
                                QString::number(uint(u), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
                // One such error per field is enough.
                break;
            }
        }
    }
    // Stops before the values are interpreted, so that a forbidden character does not bring a
    // second error about the same field.
    if (erreurs.size() > avant)
        return false;
    // Spreadsheets may close lines with empty fields.
    while (champs.size() > nbColonnes && champs.last().isEmpty())
        champs.removeLast();
    // From here on the fields match the titles one to one, which is what lets valeur take a field
    // by the column's position without a bounds check.
    if (champs.size() != nbColonnes) {
        erreur(QStringLiteral("%1 champ(s) au lieu de %2").arg(champs.size()).arg(nbColonnes));
        return false;
    }
    // A column that is not in the header reads as empty. Where the difference matters, position_
    // is asked directly.
    auto valeur = [&](const char* cle) { return position_.contains(QLatin1String(cle)) ? champs[position_.value(QLatin1String(cle))] : QString(); };
    for (const char* cle : {"numero", "nom", "prenom", "diplome", "niveau"})
        if (valeur(cle).isEmpty())
            erreur(QStringLiteral("%1 vide").arg(QLatin1String(cle)));
    // A name shows at least one letter: fillers that look blank (U+3164, U+FFA0, U+2800) or
    // accents alone would store a name nobody can read or find.
    for (const char* cle : {"nom", "prenom"})
        if (!valeur(cle).isEmpty() && !aUneLettreVisible(valeur(cle)))
            erreur(QStringLiteral("%1 sans lettre visible : %2").arg(QLatin1String(cle), valeur(cle)));

    // Reset here because the fields below are set only when their value is valid.
    et = {};
    et.ligne = ligne;
    // Nine digits at most fit easily in the number. The "$" of these patterns would also accept a
    // final line break, but the check on control characters has already refused any field holding
    // one.
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,9}$"));
    static const QRegularExpression niveau(QStringLiteral("^[0-9]{1,2}$"));
    static const QRegularExpression pays(QStringLiteral("^[A-Za-z]{2,3}$"));
    if (!valeur("numero").isEmpty()) {
        // Zero is no number, however written. Leading zeros are accepted: "0012" is 12.
        if (!numero.match(valeur("numero")).hasMatch() || valeur("numero").toLongLong() == 0)
            erreur(QStringLiteral("numéro non valable : %1").arg(valeur("numero")));
        else
            et.numero = valeur("numero").toLongLong();
    }
    if (et.numero > 0) {
        // Compared as numbers, so "12" and "0012" are the same student. Refusing a repeat also
        // means that a student is written at most once per import, on which the single next
        // history number in Reference relies.
        const auto [it, nouveau] = lignesDesNumeros_.try_emplace(et.numero, ligne);
        if (!nouveau)
            erreur(QStringLiteral("numéro %1 déjà donné ligne %2").arg(et.numero).arg(it->second));
    }
    if (!valeur("niveau").isEmpty()) {
        // Accepts 1 to 99; "0" and "00" are refused.
        if (!niveau.match(valeur("niveau")).hasMatch() || valeur("niveau").toInt() == 0)
            erreur(QStringLiteral("niveau non valable : %1").arg(valeur("niveau")));
        else
            et.niveau = valeur("niveau").toInt();
    }
    // Names are searched in upper case.
    et.nom = valeur("nom").toUpper();
    et.prenom = valeur("prenom");
    et.diplome = valeur("diplome").toUpper();
    et.specialite = valeur("specialite");
    // An empty cell and the word "inscrit", whose code is empty, both end as null. An unknown word
    // is the only case that reaches the error.
    if (const auto s = codeDe(statuts(), valeur("statut")); valeur("statut").isEmpty() || s)
        et.statut = !s || s->isEmpty() ? foundation::null() : QVariant(*s);
    else
        erreur(QStringLiteral("statut inconnu : %1 (statuts : %2)").arg(valeur("statut"), listeDe(statuts())));
    // Tested before the lookup, since codeDe finds nothing for an empty value.
    if (valeur("type").isEmpty())
        et.type = QStringLiteral("0");
    else if (const auto t = codeDe(types(), valeur("type")))
        et.type = *t;
    else
        erreur(QStringLiteral("type d'inscription inconnu : %1 (types : %2)").arg(valeur("type"), listeDe(types())));
    // For this column and the other optional civil ones, presence in the header counts. A missing
    // column adds no entry to et.civil and the stored value is left alone; an empty cell adds a
    // null, which replaces it.
    if (position_.contains(QStringLiteral("civilite"))) {
        static const QList<QPair<QString, QStringList>> civilites = {{"M", {"monsieur"}}, {"MME", {"madame"}}, {"MLLE", {"mademoiselle"}}};
        if (valeur("civilite").isEmpty())
            et.civil.insert(QStringLiteral("adrCivilite"), foundation::null());
        else if (const auto c = codeDe(civilites, valeur("civilite")))
            et.civil.insert(QStringLiteral("adrCivilite"), *c);
        else
            erreur(QStringLiteral("civilité inconnue : %1 (M, MME, MLLE)").arg(valeur("civilite")));
    }
    if (position_.contains(QStringLiteral("naissance"))) {
        // A whole field of one of the two forms: nothing before or after the date.
        static const QRegularExpression francaise(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4}$"));
        static const QRegularExpression iso(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
        const QString v = valeur("naissance");
        // Stays invalid when neither form matches. 31/02/2001 has the right form but is no date,
        // so it is refused by the same test as a date before 1900 or in the future.
        QDate d;
        if (francaise.match(v).hasMatch())
            d = QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
        else if (iso.match(v).hasMatch())
            d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
        if (v.isEmpty())
            et.civil.insert(QStringLiteral("naisDate"), foundation::null());
        else if (!d.isValid() || d.year() < 1900 || d > QDate::currentDate())
            erreur(QStringLiteral("date de naissance non valable : %1 (jj/mm/aaaa ou aaaa-mm-jj)").arg(v));
        else
            et.civil.insert(QStringLiteral("naisDate"), d);
    }
    if (position_.contains(QStringLiteral("ville")))
        et.civil.insert(QStringLiteral("naisVille"), valeur("ville").isEmpty() ? foundation::null() : QVariant(valeur("ville")));
    // Only the form is checked here, two or three letters; Reference::verifier looks for the code
    // among the countries of the database.
    if (position_.contains(QStringLiteral("pays"))) {
        if (valeur("pays").isEmpty())
            et.civil.insert(QStringLiteral("naisCPays"), foundation::null());
        else if (!pays.match(valeur("pays")).hasMatch())
            erreur(QStringLiteral("pays de naissance non valable : %1 (un code comme FR)").arg(valeur("pays")));
        else
            et.civil.insert(QStringLiteral("naisCPays"), valeur("pays").toUpper());
    }
    // Left without a value when the column is missing, so the stored name is kept. An empty cell
    // gives an empty text, which ecrire stores as null.
    if (position_.contains(QStringLiteral("marital")))
        et.nomMarital = valeur("marital").toUpper();

    // The widths of the columns, on what is stored: upper case may lengthen a name ("ß" is "SS").
    static const struct {
        // The widths are taken from the model once, when the first line gets this far, and serve
        // for all the others.
        const char* cle;
        int largeur;
    } largeurs[] = {
        {"nom", largeur("VrelInscriptionEtudiant", "adrNom")},
        {"prenom", largeur("VrelInscriptionEtudiant", "adrPrenom")},
        {"diplome", largeur("VrelFormationDiplome", "fdipCode")},
        {"specialite", largeur("VrelFormationSpecialisation", "fspnLibelle")},
        {"ville", largeur("BelvouxEtudiant", "naisVille")},
        {"pays", largeur("BelvouxEtudiant", "naisCPays")},
        {"marital", largeur("VrelInscriptionEtudiant", "etudNomMarital")},
    };
    for (const auto& l : largeurs) {
        const QString cle = QLatin1String(l.cle);
        // Has to name the same columns as the conversions to upper case above, or the width would
        // be measured on a text other than the stored one.
        const bool majuscules = cle == QLatin1String("nom") || cle == QLatin1String("diplome") || cle == QLatin1String("pays")
                                || cle == QLatin1String("marital");
        const QString stocke = majuscules ? valeur(l.cle).toUpper() : valeur(l.cle);
        // With a limit of 30, a name of 30 characters with one "ß" becomes 31 in upper case and is
        // refused. The message then adds the length in upper case, as the name in the file looks
        // short enough.
        if (l.largeur > 0 && largeurDe(stocke) > l.largeur)
            erreur(QStringLiteral("%1 trop long (%2 caractères au plus%3)")
                       .arg(cle)
                       .arg(l.largeur)
                       .arg(largeurDe(stocke) != largeurDe(valeur(l.cle)) ? QStringLiteral(", %1 en majuscules").arg(largeurDe(stocke)) : QString()));
    }
    return erreurs.size() == avant;
}

namespace {

// One level of one specialisation open in the current year, with the diploma's fields that are
// copied into a registration.
struct AnneeDiplome {
    QVariant fspnKey;
    QString specialite, abreviation;
    int niveau = 0;
    QVariant fgraCode, fdomCode, fdipAbreviation, fdipLibelle;
};

// A registration of the current year as stored. Reference::lire fills it by position, so the order
// of the members has to follow that of the columns in its query.
struct InscriptionExistante {
    QVariant idiplNumero, fspnKey, niveau, nom, prenom, statut, type, marital, fgraCode, fdomCode, fdipAbreviation;
};

// What is written for one line.
struct Ecriture {
    // Points into the lists of Reference, which therefore has to outlive this object and stay
    // unchanged meanwhile.
    const AnneeDiplome* annee = nullptr;
    std::optional<InscriptionExistante> inscription; // nothing: a new registration
    // Tells an update from a line counted as unchanged; it has a meaning only for an existing
    // registration.
    bool inscriptionChangee = false;
    bool dossierExiste = false, dossierChange = false, histoireExiste = false;
    // The number for a history row still to be made, one past the student's highest.
    qlonglong histNumero = 0;
};

// Errors kept to be said; past them, only counted.
constexpr int kErreursGardees = 1000;

// What the checks need of the database, read once before the file.
struct Reference {
    QVariant annee;
    // By diploma code in upper case, as the file's codes are. Only the diplomas open in the
    // current year are here.
    QHash<QString, QList<AnneeDiplome>> anneesDiplome;
    // Every diploma, open or not, so that an unknown code and a diploma closed this year get
    // different messages.
    QSet<QString> diplomes, paysConnus;
    // A list for each student, since several registrations in one year are possible and have to be
    // noticed.
    QHash<qlonglong, QList<InscriptionExistante>> inscriptions;
    QSet<qlonglong> histoires; // registrations that have their history row
    QHash<qlonglong, qlonglong> derniersHist;
    QHash<qlonglong, QVariantMap> dossiers;

    // False, with its error, when the database has no current year or more than one.
    bool lire(database::Database& db, QStringList& erreurs)
    {
        auto table = [&](const char* entite) { return db.tableFor(QLatin1String(entite)); };
        annee = anneeCouranteSeule(db);
        if (!annee.isValid()) {
            // Put at the front, so that the reason the import cannot run is read first.
            erreurs.prepend(QStringLiteral("la base n'a pas une année courante, et une seule"));
            return false;
        }
        // Sorted by level, so the levels listed in an error message come in ascending order.
        for (const auto& r :
             db.rows(QStringLiteral("SELECT d.FDIP_CODE, s.FSPN_KEY, s.FSPN_LIBELLE, s.FSPN_ABREVIATION, h.FHAB_NIVEAU, "
                                    "d.FGRA_CODE, d.FDOM_CODE, d.FDIP_ABREVIATION, d.FDIP_LIBELLE FROM %1 h "
                                    "JOIN %2 s ON s.FSPN_KEY = h.FSPN_KEY JOIN %3 d ON d.FDIP_CODE = s.FDIP_CODE "
                                    "WHERE h.FANN_KEY = ? ORDER BY h.FHAB_NIVEAU, s.FSPN_KEY")
                         .arg(table("VrelFormationHabilitation"), table("VrelFormationSpecialisation"), table("VrelFormationDiplome")),
                     {annee}))
            anneesDiplome[r[0].toString().toUpper()] << AnneeDiplome{r[1], foundation::displayText(r[2]), foundation::displayText(r[3]), r[4].toInt(),
                                                                     r[5], r[6], r[7], r[8]};
        for (const auto& r : db.rows(QStringLiteral("SELECT FDIP_CODE FROM %1").arg(table("VrelFormationDiplome"))))
            diplomes.insert(r[0].toString().toUpper());
        for (const auto& r : db.rows(QStringLiteral("SELECT C_PAYS FROM %1").arg(table("PalstPays"))))
            paysConnus.insert(r[0].toString().toUpper());
        for (const auto& r : db.rows(QStringLiteral("SELECT ETUD_NUMERO, IDIPL_NUMERO, FSPN_KEY, IDIPL_ANNEE_SUIVIE, ADR_NOM, ADR_PRENOM, RES_CODE, "
                                                    "IDIPL_TYPE_INSCRIPTION, ETUD_NOM_MARITAL, FGRA_CODE, FDOM_CODE, FDIP_ABREVIATION FROM %1 WHERE FANN_KEY = ?")
                                         .arg(table("VrelInscriptionEtudiant")),
                                     {annee}))
            inscriptions[r[0].toLongLong()] << InscriptionExistante{r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11]};
        for (const auto& r : db.rows(QStringLiteral("SELECT IDIPL_NUMERO FROM %1 WHERE HIST_ANNEE_SCOL = ?").arg(table("BelvouxInscDipl")), {annee}))
            histoires.insert(r[0].toLongLong());
        // The two tables may disagree, so the higher number is kept: 2 in the registrations and 3
        // in the history give 3, and the next is 4. A student whose numbers are all null counts as
        // 0.
        for (const char* entite : {"VrelInscriptionEtudiant", "BelvouxInscDipl"})
            for (const auto& r : db.rows(QStringLiteral("SELECT ETUD_NUMERO, MAX(HIST_NUMERO) FROM %1 GROUP BY ETUD_NUMERO").arg(table(entite))))
                derniersHist[r[0].toLongLong()] = std::max(derniersHist.value(r[0].toLongLong()), r[1].toLongLong());
        for (const auto& r : db.rows(QStringLiteral("SELECT ETUD_NUMERO, ADR_CIVILITE, NAIS_DATE, NAIS_VILLE, NAIS_C_PAYS FROM %1").arg(table("BelvouxEtudiant"))))
            dossiers.insert(r[0].toLongLong(), {{QStringLiteral("adrCivilite"), r[1]},
                                                {QStringLiteral("naisDate"), r[2]},
                                                {QStringLiteral("naisVille"), r[3]},
                                                {QStringLiteral("naisCPays"), r[4]}});
        return true;
    }

    // A line checked against the database: what it writes, or false with its error.
    bool verifier(const EtudiantImporte& e, Ecriture& w, QStringList& erreurs) const
    {
        // Returns false so that a check can record its message and leave in one statement. Each
        // line thus gets at most one error from this method.
        auto erreur = [&](const QString& message) {
            erreurs << QStringLiteral("ligne %1 : %2").arg(e.ligne).arg(message);
            return false;
        };
        w = {};
        // On a const QHash this gives an empty list for an unknown code and otherwise a copy that
        // shares its data with the stored one. As neither is modified, the pointers taken below
        // are to the elements the hash holds and stay good after the copy is gone.
        const QList<AnneeDiplome>& offertes = anneesDiplome[e.diplome];
        QList<const AnneeDiplome*> candidates;
        QStringList niveaux;
        for (const AnneeDiplome& a : offertes) {
            if (!niveaux.contains(QString::number(a.niveau)))
                niveaux << QString::number(a.niveau);
            // Without a speciality in the file, every one at that level is a candidate. With one,
            // its label or its abbreviation may match, without regard to case or accents; an empty
            // abbreviation matches nothing.
            if (a.niveau == e.niveau
                && (e.specialite.isEmpty() || mot(a.specialite) == mot(e.specialite) || (!a.abreviation.isEmpty() && mot(a.abreviation) == mot(e.specialite))))
                candidates << &a;
        }
        // The checks go from the widest cause to the narrowest, diploma, year, level, speciality,
        // so the message names the first thing that is wrong.
        if (!diplomes.contains(e.diplome))
            return erreur(QStringLiteral("diplôme inconnu : %1").arg(e.diplome));
        if (offertes.isEmpty())
            return erreur(QStringLiteral("le diplôme %1 n'est pas ouvert en %2").arg(e.diplome, annee.toString()));
        if (candidates.isEmpty()) {
            if (!niveaux.contains(QString::number(e.niveau)))
                return erreur(QStringLiteral("le diplôme %1 n'a pas de niveau %2 en %3 (niveaux : %4)")
                                  .arg(e.diplome)
                                  .arg(e.niveau)
                                  .arg(annee.toString(), niveaux.join(QLatin1String(", "))));
            return erreur(QStringLiteral("spécialité inconnue pour %1 niveau %2 : %3").arg(e.diplome).arg(e.niveau).arg(e.specialite));
        }
        // An ambiguous line is refused rather than given to the first candidate.
        if (candidates.size() > 1) {
            QStringList noms;
            for (const AnneeDiplome* a : candidates)
                noms << a->specialite;
            return erreur(QStringLiteral("le diplôme %1 a plusieurs spécialités au niveau %2 : donnez la colonne specialite (%3)")
                              .arg(e.diplome)
                              .arg(e.niveau)
                              .arg(noms.join(QLatin1String(", "))));
        }
        w.annee = candidates.first();
        // Null or absent when the file says nothing of the country, and then there is nothing to
        // look up.
        const QVariant codePays = e.civil.value(QStringLiteral("naisCPays"));
        if (!foundation::isEmptyValue(codePays) && !paysConnus.contains(codePays.toString()))
            return erreur(QStringLiteral("pays de naissance inconnu : %1").arg(codePays.toString()));
        const QList<InscriptionExistante> deja = inscriptions.value(e.numero);
        if (deja.size() > 1)
            return erreur(QStringLiteral("l'étudiant %1 a déjà %2 inscriptions en %3 : l'import ne sait laquelle modifier")
                              .arg(e.numero)
                              .arg(deja.size())
                              .arg(annee.toString()));
        if (deja.size() == 1) {
            const InscriptionExistante& i = deja.first();
            // Both the specialisation and the level must be the registered ones: moving a student
            // from level 1 to level 2 within the year is refused too.
            if (i.fspnKey.toLongLong() != w.annee->fspnKey.toLongLong() || i.niveau.toInt() != e.niveau)
                return erreur(QStringLiteral("l'étudiant %1 est déjà inscrit en %2 dans une autre année de diplôme : l'import ne change pas "
                                             "un étudiant de diplôme")
                                  .arg(e.numero)
                                  .arg(annee.toString()));
            w.inscription = i;
            // Compares the fields ecrire would update, the diploma's copied ones included, so a
            // corrected diploma field also counts as a change. The married name takes part only
            // when the file has its column.
            w.inscriptionChangee = !pareil(i.nom, e.nom) || !pareil(i.prenom, e.prenom) || !pareil(i.statut, e.statut) || !pareil(i.type, e.type)
                                   || (e.nomMarital && !pareil(i.marital, *e.nomMarital)) || !pareil(i.fgraCode, w.annee->fgraCode)
                                   || !pareil(i.fdomCode, w.annee->fdomCode) || !pareil(i.fdipAbreviation, w.annee->fdipAbreviation);
            w.histoireExiste = histoires.contains(i.idiplNumero.toLongLong());
        }
        // Worked out for every line but used only where a number is needed. A student with no
        // registration or history gets 1.
        w.histNumero = derniersHist.value(e.numero) + 1;
        w.dossierExiste = dossiers.contains(e.numero);
        // Looks only at the civil fields the file has, so a difference in another one never causes
        // an update.
        if (w.dossierExiste)
            for (auto it = e.civil.begin(); it != e.civil.end(); ++it)
                w.dossierChange = w.dossierChange || !pareil(dossiers.value(e.numero).value(it.key()), it.value());
        return true;
    }
};

// The statements of one line, prepared once for the whole file.
void ecrire(database::Database& db, const Reference& ref, const EtudiantImporte& e, const Ecriture& w, BilanImport& b)
{
    auto table = [&](const char* entite) { return db.tableFor(QLatin1String(entite)); };
    const AnneeDiplome& a = *w.annee;
    const QVariant annee = ref.annee;
    // Shared by the insertion and the update, so both store the same fields. adrPatronymie is made
    // from the two names and has to be rewritten whenever one of them changes.
    QVariantMap valeurs = {{QStringLiteral("adrNom"), e.nom},
                           {QStringLiteral("adrPrenom"), e.prenom},
                           {QStringLiteral("adrPatronymie"), e.nom + QLatin1Char(' ') + e.prenom},
                           {QStringLiteral("resCode"), e.statut},
                           {QStringLiteral("idiplTypeInscription"), e.type},
                           {QStringLiteral("fgraCode"), a.fgraCode},
                           {QStringLiteral("fdomCode"), a.fdomCode},
                           {QStringLiteral("fdipAbreviation"), a.fdipAbreviation}};
    if (e.nomMarital)
        valeurs.insert(QStringLiteral("etudNomMarital"), e.nomMarital->isEmpty() ? foundation::null() : QVariant(*e.nomMarital));
    // The part of the history row that follows the registration; its keys are added only when the
    // row has to be created.
    const QVariantMap histoire = {{QStringLiteral("idiplTypeInscription"), e.type},
                                  {QStringLiteral("resCode"), e.statut},
                                  {QStringLiteral("dspeCode"), a.fspnKey},
                                  {QStringLiteral("dspeLibelle"), a.fdipLibelle},
                                  {QStringLiteral("idiplAnneeSuivie"), e.niveau}};
    QVariant idipl;
    qlonglong histNumero = w.histNumero;
    if (!w.inscription) {
        QVariantMap nouvelle = valeurs;
        nouvelle.insert(QStringLiteral("etudNumero"), e.numero);
        nouvelle.insert(QStringLiteral("fannKey"), annee);
        nouvelle.insert(QStringLiteral("fspnKey"), a.fspnKey);
        nouvelle.insert(QStringLiteral("idiplAnneeSuivie"), e.niveau);
        nouvelle.insert(QStringLiteral("histNumero"), histNumero);
        // The answer is the key of the new registration, by which the history row below is tied to
        // it.
        idipl = db.insertRow(QStringLiteral("VrelInscriptionEtudiant"), nouvelle);
        ++b.creees;
    } else {
        idipl = w.inscription->idiplNumero;
        if (w.inscriptionChangee) {
            QStringList affectations;
            QVariantList binds;
            const orm::Entity& entite = db.model().entityOrThrow(QStringLiteral("VrelInscriptionEtudiant"));
            // Column and value are added in the same turn of the loop, so the marks and the binds
            // stay in step. Attribute names are turned into column names through the model.
            for (auto it = valeurs.begin(); it != valeurs.end(); ++it) {
                affectations << entite.attribute(it.key())->column + QLatin1String(" = ?");
                binds << it.value();
            }
            // The key is added last, for the mark in the WHERE clause.
            db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE IDIPL_NUMERO = ?").arg(table("VrelInscriptionEtudiant"), affectations.join(QLatin1String(", "))),
                    binds << idipl);
            ++b.modifiees;
        } else {
            ++b.inchangees;
        }
    }
    // Done even when the registration itself is unchanged, so a history row that differs from it
    // is brought back in line. The counters do not show this.
    if (w.histoireExiste) {
        db.exec(QStringLiteral("UPDATE %1 SET IDIPL_TYPE_INSCRIPTION = ?, RES_CODE = ?, DSPE_CODE = ?, DSPE_LIBELLE = ?, "
                               "IDIPL_ANNEE_SUIVIE = ? WHERE IDIPL_NUMERO = ?")
                    .arg(table("BelvouxInscDipl")),
                {e.type, e.statut, a.fspnKey, a.fdipLibelle, e.niveau, idipl});
    } else {
        // A registration made before without its history row takes the number it has.
        if (w.inscription) {
            const auto h = db.rows(QStringLiteral("SELECT HIST_NUMERO FROM %1 WHERE IDIPL_NUMERO = ?").arg(table("VrelInscriptionEtudiant")), {idipl});
            // When the registration has no number either, the computed one is written to it first,
            // so that both rows carry the same number.
            if (!h.isEmpty() && !foundation::isEmptyValue(h.first().value(0)))
                histNumero = h.first().value(0).toLongLong();
            else
                db.exec(QStringLiteral("UPDATE %1 SET HIST_NUMERO = ? WHERE IDIPL_NUMERO = ?").arg(table("VrelInscriptionEtudiant")), {histNumero, idipl});
        }
        QVariantMap nouvelle = histoire;
        nouvelle.insert(QStringLiteral("idiplNumero"), idipl);
        nouvelle.insert(QStringLiteral("etudNumero"), e.numero);
        nouvelle.insert(QStringLiteral("histNumero"), histNumero);
        nouvelle.insert(QStringLiteral("histAnneeScol"), annee);
        db.insertRow(QStringLiteral("BelvouxInscDipl"), nouvelle);
    }
    // A new civil record holds the student's number and just the civil fields the file has.
    if (!w.dossierExiste) {
        QVariantMap dossier = e.civil;
        dossier.insert(QStringLiteral("etudNumero"), e.numero);
        db.insertRow(QStringLiteral("BelvouxEtudiant"), dossier);
        ++b.dossiersCrees;
    } else if (w.dossierChange) {
        // dossierChange is true only when at least one civil field differs, so the list of
        // assignments is not empty.
        QStringList affectations;
        QVariantList binds;
        const orm::Entity& entite = db.model().entityOrThrow(QStringLiteral("BelvouxEtudiant"));
        for (auto it = e.civil.begin(); it != e.civil.end(); ++it) {
            affectations << entite.attribute(it.key())->column + QLatin1String(" = ?");
            binds << it.value();
        }
        db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE ETUD_NUMERO = ?").arg(table("BelvouxEtudiant"), affectations.join(QLatin1String(", "))),
                binds << e.numero);
        ++b.dossiersModifies;
    }
}

// One reading of the file: the header, then each student line read, checked and handed on.
// False when the header or the reading stops it; the errors of the lines are the caller's.
bool parcourir(QIODevice& fichier, QStringList& erreurs, const std::function<bool(LectureEtudiants&)>& entete,
               const std::function<void(int ligne, const QStringList& champs)>& ligne)
{
    // A new cutter for each reading, so the line count and the handling of the byte order mark
    // start afresh.
    Decoupeur decoupeur(fichier);
    // The separator is the header's: ";" when it has one, else ",".
    const QByteArray premiere = fichier.peek(64 * 1024).split('\n').first();
    // Looked for in the raw bytes of the first line, at most 64 KB of them and quotes included.
    // peek leaves the position where it was, so the cutter still reads the header itself.
    decoupeur.setSeparateur(premiere.contains(';') ? QLatin1Char(';') : QLatin1Char(','));
    Enregistrement titres;
    std::optional<QString> erreur;
    // No record and no error means that the file has nothing but blank lines, or nothing at all.
    if (!decoupeur.suivant(titres, erreur)) {
        erreurs << erreur.value_or(QStringLiteral("le fichier est vide"));
        return false;
    }
    const qsizetype avant = erreurs.size();
    // Lives as long as this call. A caller that keeps its address from the entete callback may use
    // it only while the lines are being handed on.
    LectureEtudiants lecture(titres.champs, titres.ligne, erreurs);
    if (erreurs.size() > avant)
        return false;
    // Called once the header is known to be good, which gives the caller the chance to stop before
    // the first student.
    if (!entete(lecture))
        return false;
    Enregistrement e;
    while (decoupeur.suivant(e, erreur))
        ligne(e.ligne, e.champs);
    // suivant answers false both at the end of the file and on an error; only the latter leaves a
    // message here.
    if (erreur) {
        erreurs << *erreur;
        return false;
    }
    return true;
}

} // namespace

// The errors are in the result, not thrown, once the writing has begun; a database failure during
// the first reading goes up to the caller. When the result has errors, nothing was stored.
BilanImport importerEtudiants(database::Database& db, QIODevice& fichier, const QString& nomFichier, const Progression& progression)
{
    BilanImport b;
    QStringList erreurs;
    // Past the first thousand, the errors are only counted.
    const auto garder = [&] {
        // Moves the errors of the line just read into the result. With 1500 errors, 1000 are kept
        // and the count says 1500, so a file wrong on every line does not fill the memory.
        for (const QString& e : std::as_const(erreurs))
            if (++b.erreursEnTout <= kErreursGardees)
                b.erreurs << e;
        erreurs.clear();
    };
    // At least 1, as the size is a divisor below.
    const qint64 taille = qMax<qint64>(fichier.size(), 1);
    int lignes = 0;
    const auto avancer = [&](int passe) {
        // One report every 4096 lines, measured by the position in the file, because the number of
        // lines is not known beforehand.
        if (progression && ++lignes % 4096 == 0)
            progression(passe, int(fichier.pos() * 100 / taille));
    };

    // First reading: every line checked, against the database too; nothing kept of them but the
    // lines of their numbers.
    Reference ref;
    // Set by the header callback and used by the line callback within the same reading.
    LectureEtudiants* lecture = nullptr;
    bool baseLue = false;
    int enregistrements = 0;
    const bool lu = parcourir(
        fichier, erreurs,
        [&](LectureEtudiants& l) {
            lecture = &l;
            // The database is read only after the header has been accepted, so a wrong file costs
            // no query.
            baseLue = ref.lire(db, erreurs);
            return baseLue;
        },
        [&](int ligne, const QStringList& champs) {
            ++enregistrements;
            EtudiantImporte e;
            Ecriture w;
            // The database check needs a complete student, so it is skipped for a malformed line.
            // What it would write is discarded in this reading.
            if (lecture->lire(ligne, champs, e, erreurs))
                ref.verifier(e, w, erreurs);
            garder();
            avancer(1);
        });
    // Collects what no line callback could: errors of the header, of the database's year, or one
    // that stopped the cutting.
    garder();
    // Said only when the reading went well to its end; otherwise another error already explains
    // why there are no students.
    if (lu && baseLue && enregistrements == 0)
        b.erreurs << QStringLiteral("le fichier ne contient aucun étudiant");
    if (b.erreursEnTout > kErreursGardees)
        b.erreurs << QStringLiteral("... %1 erreurs en tout").arg(b.erreursEnTout);
    // With 1500 errors the list holds 1001 lines and the count stays 1500. With the message about
    // an empty file alone, the count goes from 0 to 1.
    b.erreursEnTout = std::max<int>(b.erreursEnTout, int(b.erreurs.size()));
    // No transaction has been opened yet, so there is nothing to undo.
    if (!b.erreurs.isEmpty())
        return b;
    // A file of fewer than 4096 lines has reported nothing so far; this closes the first pass for
    // it too.
    if (progression)
        progression(1, 100);

    // Second reading, in one transaction: each line checked again (the file is the same, or its
    // change is refused), then written.
    db.beginTransaction();
    try {
        // The second reading needs a device that can go back to its start; one that cannot is
        // refused here, before anything is written.
        if (!fichier.seek(0))
            throw database::DatabaseError(QStringLiteral("le fichier ne se relit pas"));
        lignes = 0;
        // parcourir makes a new LectureEtudiants, whose table of numbers is empty. With the one of
        // the first reading, every student would be reported as a duplicate.
        const bool relu = parcourir(
            fichier, erreurs, [&](LectureEtudiants& l) { lecture = &l; return true; },
            [&](int ligne, const QStringList& champs) {
                EtudiantImporte e;
                Ecriture w;
                // The first reading accepted every line, so an error now means another content. It
                // is thrown instead of gathered, which leaves both loops and leads to the
                // rollback. The check uses the data loaded before the first reading.
                if (!lecture->lire(ligne, champs, e, erreurs) || !ref.verifier(e, w, erreurs))
                    throw database::DatabaseError(QStringLiteral("le fichier a changé pendant l'import : %1").arg(erreurs.join(QLatin1String("; "))));
                ecrire(db, ref, e, w, b);
                avancer(2);
            });
        if (!relu)
            throw database::DatabaseError(QStringLiteral("le fichier a changé pendant l'import : %1").arg(erreurs.join(QLatin1String("; "))));
        // Written in the same transaction as the students, so the audit has an entry only for an
        // import that was kept.
        auditerCommande(db, kCommande, QStringLiteral("IMPORTER"), QStringLiteral("VREL_INSCRIPTION_ETUDIANT"),
                        QStringLiteral("%1 : %2 créée(s), %3 modifiée(s), %4 inchangée(s)")
                            .arg(QFileInfo(nomFichier).fileName())
                            .arg(b.creees)
                            .arg(b.modifiees)
                            .arg(b.inchangees));
        db.commitTransaction();
        // Announced after the commit, so 100 % is shown only once the rows are stored.
        if (progression)
            progression(2, 100);
    } catch (const database::DatabaseError& e) {
        // Undoes every line written so far, along with the audit entry.
        db.rollbackTransaction();
        // Checked before writing, a student found at writing was written since by another import.
        b.erreurs << (e.text().startsWith(QLatin1String("ORA-00001"))
                          ? QStringLiteral("un autre import vient d'enregistrer des étudiants de ce fichier : rien de ce fichier n'est enregistré, "
                                           "relancez l'import")
                          : texteDeLEchec(e.text()));
        b.erreursEnTout = int(b.erreurs.size());
        // The counters were raised as lines were written, and none of those lines remain.
        b.creees = b.modifiees = b.inchangees = b.dossiersCrees = b.dossiersModifies = 0;
    }
    return b;
}

BilanImport importerEtudiants(database::Database& db, const QByteArray& contenu, const QString& nomFichier)
{
    // QBuffer works on a byte array it is given by pointer and that is not const. The copy has to
    // stay alive until the import returns.
    QByteArray copie = contenu;
    QBuffer tampon(&copie);
    tampon.open(QIODevice::ReadOnly);
    return importerEtudiants(db, tampon, nomFichier, {});
}

namespace {

QString usage()
{
    return QStringLiteral("Usage : orvanel --import-students FICHIER.csv [--url postgresql://UTILISATEUR@HÔTE/BASE | --url sqlite:FICHIER]\n"
                          "  colonnes : numero;nom;prenom;diplome;niveau, et au choix specialite;statut;type;civilite;"
                          "date de naissance;ville de naissance;pays de naissance;nom marital");
}

} // namespace

// Answers the exit code: 0 when the import was stored, 1 when it was refused or failed, 2 when the
// command line names no file. The database is the caller's and is not closed here.
int runImportStudents(const QStringList& args, QTextStream& messages, database::Database& db)
{
    const QString chemin = argumentApres(args, QStringLiteral("--import-students"));
    if (chemin.isEmpty()) {
        messages << usage() << Qt::endl;
        return 2;
    }
    // The students of a whole university and more, a line of a few hundred characters each: a
    // file far larger, or one without end, is no file of students.
    constexpr qint64 kEtudiantsAttendus = 1000000;
    QFile fichier(chemin);
    // The answer is the reason for a refusal, and an empty one means that the file is open. The
    // size limit is derived from the number of students expected.
    if (const QString refus = ui::ouvrirFichierLu(fichier, ui::tailleMaximaleFichier(kEtudiantsAttendus), QStringLiteral("cet import"));
        !refus.isEmpty()) {
        messages << refus << Qt::endl;
        return 1;
    }
    // A long file says where it stands, on a terminal.
    Progression progression;
    // Progress goes to the error output and only when that is a terminal, so a redirected log does
    // not fill with it; the result goes to messages. Left empty, the function is not called by the
    // import.
    if (isatty(STDERR_FILENO))
        progression = [dernier = -1, passeDerniere = 0](int passe, int pourcent) mutable {
            // Skips a repeated percentage. The starting values, -1 and 0, match no real report, so
            // the first one is shown.
            if (pourcent == dernier && passe == passeDerniere)
                return;
            dernier = pourcent;
            passeDerniere = passe;
            // The carriage return rewrites the same line, so the shorter word is padded to 12
            // characters to cover the longer one. Only 100 % moves on to a new line.
            std::fprintf(stderr, "\r%s : %3d %%%s", passe == 1 ? "Verification" : "Ecriture    ", pourcent, pourcent == 100 ? "\n" : "");
            std::fflush(stderr);
        };
    BilanImport b;
    try {
        // Errors caught inside the import come back in its result; the catch below is for those
        // raised outside its transaction, such as a failed query while the reference data is
        // loaded.
        b = importerEtudiants(db, fichier, chemin, progression);
    } catch (const database::DatabaseError& e) {
        b.erreurs << texteDeLEchec(e.text());
        b.erreursEnTout = 1;
    }
    if (!b.erreurs.isEmpty()) {
        for (const QString& e : b.erreurs)
            messages << e << Qt::endl;
        // The count may exceed the lines printed, since only the first thousand errors are kept.
        messages << QStringLiteral("%1 erreur(s) : rien n'est écrit.").arg(std::max<int>(b.erreursEnTout, int(b.erreurs.size()))) << Qt::endl;
        return 1;
    }
    messages << QStringLiteral("Inscriptions administratives : %1 créée(s), %2 modifiée(s), %3 inchangée(s).")
                    .arg(b.creees)
                    .arg(b.modifiees)
                    .arg(b.inchangees)
             << Qt::endl
             << QStringLiteral("Dossiers d'état civil : %1 créé(s), %2 modifié(s).").arg(b.dossiersCrees).arg(b.dossiersModifies) << Qt::endl;
    return 0;
}

int runImportStudents(const QStringList& args, QTextStream& messages)
{
    // Tested before the database is opened, so a command without a file name gets the usage text
    // and does not touch the database.
    if (argumentApres(args, QStringLiteral("--import-students")).isEmpty()) {
        messages << usage() << Qt::endl;
        return 2;
    }
    const auto db = ouvrirBaseAdministration(args, messages);
    if (!db)
        return 1;
    // The database opened above is held here until the import has returned.
    return runImportStudents(args, messages, *db);
}

} // namespace orvanel
