#pragma once
// The computation of one line of the element detail, apart from the widgets: the cells of the
// line from its first examination-element group on, the formula and the session in; the texts of
// the group cells and of the session cell out. The student detail walks its line the same way.
#include <QList>
#include <QStringList>

#include <optional>
#include <QString>

class UtilFormules;

// One column of the line, after the two session columns.
struct ColonneDetailEc {
    enum class Genre { Groupe, Examen };
    Genre genre = Genre::Examen;
    // A group: its examination-element code and the texts an absence and a justified absence
    // become at its examinations (the two lines of its header).
    QString code, absence, justification;
    // An examination: its coefficient (1 when its header gives none).
    double coefficient = 1.0;
    QString texte;         // the text of the line's cell
    bool exemptee = false; // a group cell of an exempted line: its text is the group's value
};

struct LigneDetailEc {
    QString session1, session2; // the texts of the two session cells
    bool session1Exemptee = false; // the session-1 cell is exempted or without registration
    bool verrouillee = false;      // the session cell of the current session carries the lock key
    QList<ColonneDetailEc> colonnes;
};

struct ParametresDetailEc {
    QString formule;
    int session = 1;
    int comportementSession2 = 1; // 0 the better of the two, 1 as computed, 2 an absence replaced
    QString abreviationAbsence, abreviationJustifiee;
};

// The walk over the groups: each group cell's text, the values given to the formula, and the
// groups of the formula that have neither mark nor absence.
struct GroupesDetailEc {
    QList<QString> textes; // by column; unchanged for examination columns
    QString valeurs;       // "_CODE$value$" per closed group, the value empty when nothing counts
    QStringList incompletes;
};

struct ResultatDetailEc {
    bool calculee = false; // false: exempted or locked line, nothing computed
    QList<QString> textes; // the line's columns after the session ones
    QString session;       // the new text of the current session's cell
    QString valeurs;
    // Codes of the formula's groups without mark nor absence: the line needs its own formula.
    QStringList incompletes;
};

GroupesDetailEc marcherGroupes(const QList<ColonneDetailEc>& colonnes, const QString& formule, const QString& abreviationAbsence,
                               const QString& abreviationJustifiee, UtilFormules& formules);

// The session cell's text for a value of the formula: the absence abbreviations for -1 and -2,
// "%f" of a value of 0 or more, the text unchanged for any other value or none.
QString texteDeResultat(std::optional<double> d, const QString& actuel, const QString& abreviationAbsence, const QString& abreviationJustifiee);

ResultatDetailEc calculerLigneDetailEc(const LigneDetailEc& ligne, const ParametresDetailEc& parametres, UtilFormules& formules);
