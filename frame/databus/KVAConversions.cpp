/*
 * Turns typed text and record values into integers, decimals, dates and display strings, and
 * checks form fields against the data model, the calendar and the clock. The conversions test for
 * emptiness first, then read a leading number or match a strict date pattern; they raise no alert
 * on bad input. Refusing bad input is the work of the validators, so a field has to pass its
 * validator before its text is converted. The date and hour checks also rewrite the field in
 * completed form, and their caller puts the typed text back when one of them refuses.
 */
#include "KVAConversions.h"

#include "KVADataBusOC.h"
#include "access/DisplayGroup.h"
#include "access/Qualifier.h"
#include "foundation/Decimal.h"
#include "foundation/PlatformLog.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

#include <QDateTime>
#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

const QString kAttention = QStringLiteral("Attention...");
const QString kDateNonValide = QStringLiteral("Date non valide");

// The leading integer of a text, as the user typed it: blanks, a sign, digits; what follows is
// ignored ("3.7" gives 3, "8h" gives 8, no digits give 0). Saturates instead of wrapping.
qlonglong leadingInteger(const QString& s)
{
    int i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        negative = s[i++] == QLatin1Char('-');
    qlonglong n = 0;
    constexpr qlonglong max = std::numeric_limits<qlonglong>::max();
    for (; i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i) {
        const int d = s[i].unicode() - '0';
        // The test comes before the multiplication, so n cannot overflow. With n =
        // 922337203685477580, a digit 7 still fits and gives exactly max, while an 8 saturates.
        // Further digits leave it at max, and the negation below stops at -max.
        n = n > (max - d) / 10 ? max : n * 10 + d;
    }
    return negative ? -n : n;
}

// The leading decimal of a text; "," and "." are both decimal marks, since marks, hours and
// coefficients are typed the French way. No digits give "0"; the answer has "." as mark.
QString leadingDecimalText(const QString& s)
{
    int i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    QString number;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        number += s[i++];
    // Copies a run of digits, advancing i, and answers how many there were, so that the two sides
    // of the mark can be counted together.
    auto digits = [&] {
        int count = 0;
        for (; i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i, ++count)
            number += s[i];
        return count;
    };
    int count = digits();
    if (i < s.size() && (s[i] == QLatin1Char('.') || s[i] == QLatin1Char(','))) {
        number += QLatin1Char('.');
        ++i;
        count += digits();
    }
    // Digits on one side of the mark are enough: ",5" gives ".5", but "-" or "," alone gives "0".
    if (count == 0)
        return QStringLiteral("0");
    // An exponent is taken only when a digit follows its optional sign: "2e-3" is kept whole,
    // while "12e" stops at "12".
    if (i + 1 < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < s.size() && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+')))
            ++j;
        if (j < s.size() && s[j] >= QLatin1Char('0') && s[j] <= QLatin1Char('9')) {
            number += QLatin1Char('e');
            number += s.mid(i + 1, j - i - 1);
            i = j;
            digits();
        }
    }
    return number;
}

double leadingDecimal(const QString& s)
{
    bool ok = false;
    // The finite test below turns a number too large for a double, such as 1e999, into 0 instead
    // of infinity.
    const double d = leadingDecimalText(s).toDouble(&ok); // C locale: "." is the mark
    return ok && std::isfinite(d) ? d : 0.0;
}

QString twoDigits(int n) { return n <= 9 ? QStringLiteral("0%1").arg(n) : QString::number(n); }

// The alerts of the checks: title, message, the standard button.
bool refuse(const QString& title, const QString& message)
{
    ui::Alert::run(title, message, QStringLiteral("OK"));
    return false;
}

} // namespace

KVAConversions::KVAConversions(KVADataBusOC* dataBus) : dataBus_(dataBus) {}

// Besides real nulls, the texts "<null>", "NaN" and "*nil*" count as empty. A text of blanks does
// not, so callers that want blanks refused trim first; the number 0 is not empty either.
bool KVAConversions::estVide(const QVariant& valeur)
{
    if (!valeur.isValid() || foundation::isNullValue(valeur))
        return true;
    if (valeur.typeId() == QMetaType::QString) {
        const QString s = valeur.toString();
        return s.isEmpty() || s == QLatin1String("<null>") || s == QLatin1String("NaN") || s == QLatin1String("*nil*");
    }
    if (valeur.typeId() == QMetaType::Double || valeur.typeId() == QMetaType::Float)
        return std::isnan(valeur.toDouble()); // the decimal "not a number"
    return false;
}

QString KVAConversions::recupererChaine(const QVariant& valeur) const
{
    if (estVide(valeur))
        return {};
    return valeur.typeId() == QMetaType::QString ? valeur.toString() : foundation::displayText(valeur);
}

QString KVAConversions::recupererLong(const QVariant& valeur) const
{
    return estVide(valeur) ? QStringLiteral(" ") : recupererChaine(valeur);
}

// Empty input gives null, but text without a leading number gives 0, so the two stay distinct for
// the record. "3,7" gives 3, without rounding.
QVariant KVAConversions::recupererEntier(const QVariant& valeur) const
{
    if (estVide(valeur))
        return foundation::null();
    return leadingInteger(recupererChaine(valeur));
}

QVariant KVAConversions::recupererDecimal(const QVariant& valeur) const
{
    if (estVide(valeur))
        return foundation::null();
    return leadingDecimal(recupererChaine(valeur));
}

QVariant KVAConversions::recupererDecimalNumber(const QVariant& valeur) const
{
    if (estVide(valeur))
        return foundation::null();
    // Text is kept out of this path even if it would convert, so that its comma and trailing
    // characters are handled by leadingDecimalText. Numbers skip the detour through display text.
    if (const auto exact = foundation::Decimal::fromVariant(valeur); exact && valeur.typeId() != QMetaType::QString)
        return exact->toVariant(); // a number read back from a record
    return foundation::Decimal::parse(leadingDecimalText(recupererChaine(valeur))).value_or(foundation::Decimal()).toVariant();
}

// Has three outcomes that callers must tell apart: null for empty input, an invalid QVariant for
// text that is not a date, and otherwise the date. The year needs four digits, but "1/2/2024" is
// accepted.
QVariant KVAConversions::recupererDate(const QVariant& valeur) const
{
    if (estVide(valeur))
        return foundation::null();
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})\s*$)"));
    const auto m = re.match(recupererChaine(valeur));
    if (!m.hasMatch())
        return {};
    // A day the calendar does not have (31/02) is not a date, rather than the 3rd of March.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant KVAConversions::recupererDateHeure(const QVariant& valeur) const
{
    if (estVide(valeur))
        return foundation::null();
    // Exactly one blank separates date and hour, and only a colon separates hour and minutes,
    // which is the form valeurCalendrierValide leaves in the field.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4}) (\d{1,2}):(\d{1,2})\s*$)"));
    const auto m = re.match(recupererChaine(valeur));
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // The time check lets 24:00 through: the end of that day, which is the next day's 00:00.
    if (d.isValid() && m.captured(4).toInt() == 24 && m.captured(5).toInt() == 0)
        return QDateTime(d.addDays(1), QTime(0, 0));
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt());
    return d.isValid() && t.isValid() ? QVariant(QDateTime(d, t)) : QVariant();
}

double KVAConversions::recupererValeur(const QVariant& valeur) const
{
    return estVide(valeur) ? 0.0 : leadingDecimal(recupererChaine(valeur));
}

QString KVAConversions::recupererChaineDunObjet(const QVariant& objet) const
{
    if (estVide(objet) || objet.typeId() == QMetaType::QString)
        return recupererChaine(objet);
    // The display text goes through recupererChaine again so that an object shown as "NaN" or
    // "*nil*" also comes back empty.
    return recupererChaine(foundation::displayText(objet));
}

QString KVAConversions::recupererNotePourBase(const QVariant& valeur) const
{
    QString s = recupererChaine(valeur);
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

// A mark equal to the base is accepted: for a base of 20, 20 passes and 20.5 does not. When no
// base can be read, only the limit of 10000 applies. Text that parseUnsigned cannot read is
// refused.
bool KVAConversions::noteValide(const QString& texte, const QVariant& base)
{
    const auto note = foundation::Decimal::parseUnsigned(texte);
    const auto bareme = foundation::Decimal::fromVariant(base);
    // Marks and jury points are kept with four digits before their decimals.
    return note && !(bareme && *bareme < *note) && *note < foundation::Decimal(10000);
}

// Text that is not a number answers true, since this check judges only the decimals; another check
// has to refuse it. 12.345 changes when rounded to two places and so fails.
bool KVAConversions::auPlusDeuxDecimales(const QString& texte)
{
    const auto note = foundation::Decimal::parse(texte);
    return !note || note->rounded(2) == *note;
}

QString KVAConversions::recupererValeur(int i, const QLineEdit* duTextField) const
{
    const QString text = duTextField ? duTextField->text() : QString();
    if (recupererChaine(text).isEmpty() || i < 0)
        return {};
    // For "A ---> B", index 0 gives "A", index 1 gives "B" and index 2 an empty string.
    const QStringList parts = text.split(QStringLiteral(" ---> "));
    return i < parts.size() ? parts[i] : QString();
}

QString KVAConversions::truncateString(const QString& texte, int debut, int longueur) const
{
    // A range that does not fit returns the whole text, not a shorter piece: "ABCDE" from 3 for 2
    // gives "DE", from 3 for 4 gives "ABCDE". The sum is made in qlonglong so that two large ints
    // cannot overflow.
    if (debut < 0 || longueur < 0 || qlonglong(debut) + longueur > texte.size())
        return texte;
    return texte.mid(debut, longueur);
}

// Looks up a text in the given language and country, using the number stored under cle in the
// first displayed row. A missing table, row or data bus, an unparsable qualifier and an absent
// text all give a single blank, never an empty string.
QString KVAConversions::recupererTexteDe(const QString& cle, const orm::DisplayGroup* dansTable, const QString& pourLangue,
                                         const QString& duPays) const
{
    const QString blank = QStringLiteral(" ");
    if (!dansTable || dansTable->displayedObjects().isEmpty() || !dataBus_)
        return blank;
    const QVariant numero = dansTable->displayedObjects().first()->valueForKey(cle);
    orm::QualifierPtr qualifier;
    try {
        qualifier = orm::Qualifier::parse(QStringLiteral("tmuOrdre = %@ and cPays = %@ and cLangue = %@"),
                                          {numero.isValid() ? numero : foundation::null(), duPays, pourLangue});
    } catch (const std::exception& e) {
        foundation::platformLog(QStringLiteral("recupererTexteDe: %1").arg(QString::fromUtf8(e.what())));
        return blank;
    }
    const auto rows = dataBus_->fetchArrayWithEOCSimple(dataBus_->dataBusEditingContext(),
                                                        QStringLiteral("PalstTexteMultilingue"), qualifier);
    if (rows.isEmpty())
        return blank;
    return recupererLong(rows.first()->valueForKey(QStringLiteral("tmuTexte")));
}

bool KVAConversions::refuserChampVide(const QString& libelle)
{
    return refuse(kAttention, QStringLiteral("Le champ « %1 » est obligatoire : remplissez-le !").arg(libelle));
}

// Checks a typed value against the attribute named "Entity.attribute": first whether it may be
// empty, then the width for text, or the number format and digit counts for numbers. The first
// failure raises its alert and ends the check. Other attribute types are checked for emptiness
// only.
bool KVAConversions::valeurValide(const QString& valeur, const QString& pourChamp, const QString& libelle, Vide vide) const
{
    const QStringList parts = pourChamp.split(QLatin1Char('.'));
    const orm::Entity* entity = dataBus_ && parts.size() == 2 ? dataBus_->dataBusModel().entity(parts[0]) : nullptr;
    const orm::Attribute* attribute = entity ? entity->attribute(parts[1]) : nullptr;
    if (!attribute) {
        // A field name of the program's own that the model does not know: nothing to check against.
        foundation::platformLog(QStringLiteral("valeurValide: champ inconnu du modele %1").arg(pourChamp));
        return true;
    }
    const QString nom = libelle.trimmed().isEmpty() ? attribute->name : libelle.trimmed();

    // Blanks alone are nothing typed: the database would keep them as a value.
    const bool requis = !attribute->allowsNull && !attribute->generated && vide == Vide::SelonModele;
    // An attribute marked generated may stay empty even if it does not allow null, and a caller
    // can lift the requirement by passing another Vide value.
    if (requis && estVide(valeur.trimmed()))
        return refuserChampVide(nom);

    if (attribute->type == orm::AttributeType::Text) {
        // The untrimmed length is compared, so surrounding blanks count; a width of 0 sets no
        // limit.
        if (attribute->width > 0 && valeur.size() > attribute->width)
            return refuse(kAttention, QStringLiteral("Erreur sur la longueur du champ : %1 - %2 maximum")
                                          .arg(nom)
                                          .arg(attribute->width));
        return true;
    }
    if (attribute->type != orm::AttributeType::Integer && attribute->type != orm::AttributeType::Decimal)
        return true;

    // The conversions read the leading number and would write "12abc" as 12 and "abc" as 0.
    static const QRegularExpression nombre(QStringLiteral(R"(^[+-]?(\d+([.,]\d*)?|[.,]\d+)$)"));
    // An empty optional field passes here, and the digit checks below then find nothing to count.
    // "12," and ",5" are accepted; "1 000" and "1e3" are not.
    if (!estVide(valeur.trimmed()) && !nombre.match(valeur.trimmed()).hasMatch())
        return refuse(kAttention, QStringLiteral("Le champ « %1 » attend un nombre : « %2 » n'en est pas un !").arg(nom, valeur.trimmed()));

    const QString text = valeur.trimmed();
    // Position of the decimal mark, or -1 when there is none.
    const int mark = [&] {
        const int point = text.indexOf(QLatin1Char('.'));
        const int comma = text.indexOf(QLatin1Char(','));
        return point < 0 ? comma : comma < 0 ? point : qMin(point, comma);
    }();
    // Digits of the integer part as the column counts them: no sign, no leading zeros.
    QString entiere = mark < 0 ? text : text.left(mark);
    if (entiere.startsWith(QLatin1Char('-')) || entiere.startsWith(QLatin1Char('+')))
        entiere.remove(0, 1);
    // "0012,50" counts as two digits and "0,5" as none, so the latter fits a column whose digits
    // are all decimals.
    while (entiere.startsWith(QLatin1Char('0')))
        entiere.remove(0, 1);

    const bool bounded = attribute->precision > 0;
    // Precision 5 with scale 2 leaves three integer digits: 999,99 passes and 1000 is refused.
    // qMax keeps the limit from going negative when the scale exceeds the precision.
    const int maxEntiere = qMax(0, attribute->precision - attribute->scale);
    if (bounded && entiere.size() > maxEntiere)
        return refuse(kAttention, QStringLiteral("Erreur sur la longueur de la partie ENTIERE : %1 - %2 maximum")
                                      .arg(nom)
                                      .arg(maxEntiere));
    // An integer column takes no decimals even when its precision is not given.
    const bool decimalesBornees = bounded || attribute->type == orm::AttributeType::Integer;
    // Trailing zeros count as typed: "12,500" has 6 - 2 - 1 = 3 decimals and is refused for scale
    // 2, while "12," has none and passes.
    if (mark >= 0 && decimalesBornees && text.size() - mark - 1 > attribute->scale)
        return refuse(kAttention, QStringLiteral("Erreur sur la longueur de la partie DECIMALE : %1 - %2 maximum")
                                      .arg(nom)
                                      .arg(attribute->scale));
    return true;
}

// An empty field is valid. On success the field holds the completed date, with the hour if
// avecHoraire is set; the field pointer must not be null.
bool KVAConversions::valeurCalendrierValide(QLineEdit* field, bool avecHoraire) const
{
    QString text = recupererChaine(field->text());
    if (text.isEmpty())
        return true;

    if (!avecHoraire) {
        const bool ok = verificationDate(field, text);
        if (!ok)
            field->setText(text);
        return ok;
    }

    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // A leading, trailing or doubled blank yields more than two parts and is refused.
    const QStringList parts = text.split(QLatin1Char(' '));
    // An empty date part would pass the date check untouched and leave the typed text in place.
    if (parts.size() != 2 || QString(parts[0]).remove(QLatin1Char('/')).isEmpty()) {
        field->setText(text);
        return refuse(kDateNonValide, QStringLiteral("Date au format jj/mm/aaaa HH:MM"));
    }
    // Both checks hand their result back through the field, so the completed date must be read out
    // before the hour check overwrites it. Then the two are joined.
    bool ok = verificationDate(field, parts[0]);
    if (ok) {
        const QString date = field->text();
        ok = verificationHoraire(field, parts[1]);
        if (ok)
            field->setText(QStringLiteral("%1 %2").arg(date, field->text()));
    }
    // When only the hour is wrong, the field already holds the completed date, so the typed text
    // is restored.
    if (!ok)
        field->setText(text);
    return ok;
}

// Reads the characters by position once the slashes are gone and fills what is missing from today.
// On 15/03/2024, "5" gives 05/03/2024, "125" gives 12/05/2024 and "120523" gives 12/05/2023. Day
// and month therefore need two digits each when a year follows, with or without slashes. The field
// is written only on success.
bool KVAConversions::verificationDate(QLineEdit* field, const QString& avecValeur) const
{
    const QString s = QString(avecValeur).remove(QLatin1Char('/'));
    const int n = int(s.size());
    if (n == 0)
        return true;

    // Read once, so that the month and the year come from the same day; today_, when set, replaces
    // the system date.
    const QDate today = today_ ? today_() : QDate::currentDate();
    const QString mois = QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0'));
    const QString annee = QStringLiteral("%1").arg(today.year(), 4, 10, QLatin1Char('0'));

    const QString jour = n == 1 ? QStringLiteral("0") + s[0] : s.left(2);
    QString m = mois;
    if (n == 3)
        m = QStringLiteral("0") + s[2];
    else if (n >= 4)
        m = s.mid(2, 2);
    QString a = annee;
    // The typed digits replace the end of the current year: with 2024, six characters keep "20"
    // and five keep "202".
    if (n >= 5 && n <= 7)
        a = annee.left(8 - n) + s.mid(4);
    else if (n >= 8)
        a = s.mid(4);
    const QString date = jour + QLatin1Char('/') + m + QLatin1Char('/') + a;

    // Stops letters and texts of more than eight characters before the calendar check.
    static const QRegularExpression format(QStringLiteral(R"(^(\d{2})/(\d{2})/(\d{4})$)"));
    const auto parsed = format.match(date);
    if (!parsed.hasMatch())
        return refuse(kDateNonValide, QStringLiteral("Date au format ddmmaaaa"));
    if (!QDate(parsed.captured(3).toInt(), parsed.captured(2).toInt(), parsed.captured(1).toInt()).isValid())
        return refuse(kDateNonValide, QStringLiteral("Cette date n existe pas "));
    field->setText(date);
    return true;
}

// Completes an hour to HH:MM in the field: "8" gives "08:00" and "8,30" gives "08:30". What
// follows the separator is minutes, not a fraction, so "8.5" gives "08:05". A refusal is a plain
// false without an alert.
bool KVAConversions::verificationHoraire(QLineEdit* field, const QString& avecValeur) const
{
    if (avecValeur.size() > 5)
        return false;
    const QChar separateur = avecValeur.contains(QLatin1Char(',')) ? QLatin1Char(',')
                             : avecValeur.contains(QLatin1Char('.')) ? QLatin1Char('.')
                                                                     : QLatin1Char(':');
    const QStringList parts = avecValeur.split(separateur);
    if (parts.size() > 2)
        return false;

    const QString& heureTexte = parts[0];
    const qlonglong heure = leadingInteger(heureTexte);
    // leadingInteger gives 0 for letters and for an empty text too, so a zero hour counts only
    // when written "0" or "00".
    if ((heure == 0 && heureTexte != QLatin1String("0") && heureTexte != QLatin1String("00")) || heure < 0 || heure > 24)
        return false;

    const QString minutesTexte = parts.size() == 2 ? parts[1] : QString();
    const bool sansMinutes = minutesTexte.isEmpty() || minutesTexte == QLatin1String("0") || minutesTexte == QLatin1String("00");
    const qlonglong minutes = leadingInteger(minutesTexte);
    // Minutes follow the same rule for zero, except that they may be left out. 24 is allowed only
    // as 24:00, which recupererDateHeure turns into the next day's midnight.
    if ((minutes == 0 && !sansMinutes) || minutes < 0 || minutes > 59 || (heure == 24 && minutes != 0))
        return false;

    const QString h = twoDigits(int(heure));
    // Characters after the number were ignored by leadingInteger; this length test also refuses
    // "8h30", four characters against the two of "08".
    if (heureTexte.size() > h.size())
        return false; // "007"
    field->setText(QStringLiteral("%1:%2").arg(h, sansMinutes ? QStringLiteral("00") : twoDigits(int(minutes))));
    return true;
}
