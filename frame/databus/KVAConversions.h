#pragma once
// The shared conversions of values between the database, the fields and the stored procedures,
// and the checks of typed values against the model. The application object owns one and forwards
// to it. Conversions never fail; a check that refuses a value says why in an alert and answers false.
//
// Empty values: no value (invalid QVariant), the null value, "", "<null>", "NaN", "*nil*" (exact
// texts; a text of blanks is not empty). Fields show them as "", report rows as " ", stored
// procedures and records get foundation::null().
// Decimals: "12,5" and "12.5" both read as twelve and a half.
#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

class KVADataBusOC;
class QLineEdit;
namespace orm {
class DisplayGroup;
}

class KVAConversions {
public:
    // The data bus gives the model of the field checks and the multilingual texts; it may be null
    // for the conversions alone.
    explicit KVAConversions(KVADataBusOC* dataBus = nullptr);

    void setDataBus(KVADataBusOC* dataBus) { dataBus_ = dataBus; }
    KVADataBusOC* dataBus() const { return dataBus_; }
    // The day that completes a date typed in part (today by default).
    void setDateDuJour(std::function<QDate()> today) { today_ = std::move(today); }

    static bool estVide(const QVariant& valeur);

    // Text shown in a field: "" for an empty value, else the value's text unchanged.
    QString recupererChaine(const QVariant& valeur) const;
    // Text of a report row: " " for an empty value.
    QString recupererLong(const QVariant& valeur) const;
    // Leading integer of the text (3.7 gives 3, no digits give 0); null value when empty.
    QVariant recupererEntier(const QVariant& valeur) const;
    // Leading decimal of the text, "," or "." as mark; null value when empty.
    QVariant recupererDecimal(const QVariant& valeur) const;
    // The same leading decimal, exact (a foundation::Decimal): 2.675 stays 2.675.
    QVariant recupererDecimalNumber(const QVariant& valeur) const;
    // "dd/mm/yyyy" -> QDate; null value when empty; no value when it is not a date.
    QVariant recupererDate(const QVariant& valeur) const;
    // "dd/mm/yyyy HH:MM" -> QDateTime; null value when empty; no value when it does not parse.
    // "24:00" is the next day's 00:00.
    QVariant recupererDateHeure(const QVariant& valeur) const;
    // Leading decimal of the text, 0 when empty.
    double recupererValeur(const QVariant& valeur) const;

    QString recupererChaineDunObjet(const QVariant& objet) const;
    // A mark or decimal in the form the stored procedures take: "," as decimal mark.
    QString recupererNotePourBase(const QVariant& valeur) const;
    // A typed mark: digits with an optional decimal part ("," or "."), from 0 to the base (no upper
    // bound without a base). No sign, no exponent, no other character.
    static bool noteValide(const QString& texte, const QVariant& base);
    // A mark is kept with two decimals at most: a third would be cut differently by each database.
    static bool auPlusDeuxDecimales(const QString& texte);
    // Part i of a field's text "code ---> label"; "" when there is no such part.
    QString recupererValeur(int i, const QLineEdit* duTextField) const;
    QString truncateString(const QString& texte, int debut, int longueur) const;

    // The text numbered by attribute `cle` of the first record the group shows, in the language
    // and country; " " when the group shows nothing or the text does not exist.
    QString recupererTexteDe(const QString& cle, const orm::DisplayGroup* dansTable, const QString& pourLangue,
                             const QString& duPays) const;

    // Whether a field may be left empty although the model requires its attribute (the procedure
    // then fills it, as a code it makes).
    enum class Vide { SelonModele, Permis };
    // Checks the typed text against the attribute "Entity.attribute" of the model: required, a number
    // for a numeric one, its width, precision and scale. The alert names the field by `libelle`, its
    // label in the form (the attribute's name when none is given).
    bool valeurValide(const QString& valeur, const QString& pourChamp, const QString& libelle = {},
                      Vide vide = Vide::SelonModele) const;
    // The refusal of a required field left empty, named by its label; answers false.
    static bool refuserChampVide(const QString& libelle);
    // Completes the date (and time) typed in the field; refuses what is not a date.
    bool valeurCalendrierValide(QLineEdit* field, bool avecHoraire) const;
    bool verificationDate(QLineEdit* field, const QString& avecValeur) const;
    // Silent: refuses without an alert.
    bool verificationHoraire(QLineEdit* field, const QString& avecValeur) const;

private:
    KVADataBusOC* dataBus_ = nullptr;
    std::function<QDate()> today_;
};
