#pragma once
// The model: entities (tables and views) with their attributes and relationships, and the
// stored procedures with their arguments. It is data, read from model files.
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace orm {

enum class AttributeType { Text, Integer, Decimal, Date, DateTime, Data };

struct Attribute {
    QString name;      // fannKey
    QString column;    // FANN_KEY
    AttributeType type = AttributeType::Text;
    int width = 0;     // texts: characters; 0 = unbounded
    int precision = 0; // numbers: digits in all; 0 = unbounded
    int scale = 0;     // decimals after the mark
    bool allowsNull = true;
    bool primaryKey = false;
    bool generated = false; // integer key made by the database on insert
    int index = 0;     // position in the entity
};

struct Join {
    QString sourceAttribute;
    QString destinationAttribute;
};

struct Relationship {
    QString name;        // toVrelFormationAnnee
    QString destination; // entity name
    bool toMany = false;
    bool foreignKey = false; // enforced by the database
    QList<Join> joins;
};

// Who may write the rows of a table on a shared database, declared by "guard" lines in the
// entity. The server enforces them; the embedded database, whose one user has every right, does
// not need them. A table's columns fall in groups ("columns" lines; the others are the group
// "row": keys and registration columns): a write is let through when, for every group it fills,
// changes or empties, one guard that writes that group allows it. So a change made through one
// group's right never reaches another group, in one statement or in several.
struct EntityGuard {
    enum class Kind {
        Read,      // "guard read": users only read it (outside applications' tables, accounts, rights)
        Audit,     // "guard audit": users add rows, never change or delete them; the server names the user
        Any,       // "guard any": every login of the application writes it
        Own,       // "guard own PATH": PATH reaches the login key (dlogKey) of the user
        Person,    // "guard person PATH": PATH reaches a persId that is the user's own person
        Parameter, // "guard parameter KEY": the logins listed in the parameter KEY (VREL_HABILITATION...)
        Right,     // "guard FLAG PATH": FLAG of VrelDroitDiplome (ddipBilan...) on the diploma years PATH reaches
        // "guard texts COL": a text is written by whoever may write a row that names its number
        // COL (the "texts" columns of the other entities), by that row's own guards.
        Texts,
    };
    Kind kind = Kind::Read;
    QString right; // Right: the flag attribute; Parameter: the parameter key
    // A key path from the entity. For Right it ends with fhabKey (a diploma year), fspnKey (a
    // speciality: its diploma years), fannKey (any diploma year of that academic year), mecKey or
    // mueKey (an element or a unit: the diploma years that use it). Its hops are relationships,
    // to-one as a rule. A to-many hop (a semester block shared by tracks, the responsible persons
    // of an element) reaches every related row: the row then has what any of them reaches (with
    // "every": what all of them reach). A Right whose path reaches no diploma year (an element
    // that no track uses yet, a block before its first track) lets through the curriculum right on
    // a diploma year of the row's year, and the database's creator; for Own and Person, nobody.
    QString path;
    // "writes=G,H": the column groups the guard writes (the group "row" included); without it,
    // every group.
    QStringList writes;
    // "exempts": the exemption's rules. The guard writes the group holding the entity's exemption
    // code only with a code set (before or after the change), and a code cleared takes the
    // group's values with it; with the carried code it writes the carried result.
    bool exempts = false;
    // "unvalidated": the guard changes what a row holding a validated result ("validated" line)
    // holds, or deletes that row, never.
    bool unvalidated = false;
    // "every": the right on every diploma year the path reaches (a shared block, unit or element).
    bool every = false;
    // "substitution": the right on a diploma year that takes the row's student's diploma year over
    // (a substitution record of the year) holds too; the path starts with the registration.
    bool substitution = false;
    // "placed": a row whose path reaches no diploma year (an element no track uses) is nobody's
    // but the database's creator's, not the curriculum right's.
    bool placed = false;
    // For a path to a speciality (fspnKey): which of its diploma years. "year=PATH" the academic
    // year; "level=PATH" the level, or "semester=PATH" a semester's number (level (n + 1) / 2).
    // PATHs start at the entity; a hop they share with the guard's path is the same related row.
    QString year;
    QString level;
    QString semester;
    // "moves=a,b": the guard adds no row and changes no column but these, which say whose row it
    // is (identification moves a student's rows onto another registration); it deletes rows.
    QStringList moves;
    // "also=PATH": the same right on the diploma years PATH reaches too (the track or the unit a
    // registration names, besides the student's own diploma year).
    QString also;
    // "where=COL=VALUE": the row the path ends in has VALUE in COL (a responsible person "R").
    QString whereColumn;
    QString whereValue;
    // "add": the right adds rows, never changes or deletes them (but for filling the entity's
    // "completes" columns while they are empty). A Right's PATH may be "anywhere": the flag on any
    // diploma year.
    bool addOnly = false;
    QString origin; // "file:line" of the declaration, for errors found once the whole model is read

    bool limited() const { return !writes.isEmpty(); }
    // The options that change what the guard writes, for the schema's fingerprint.
    QString options() const;
    bool writesGroup(const QString& group) const { return writes.isEmpty() || writes.contains(group); }
};

// A group of columns ("columns NAME a b:registered ..."): written only by the guards that name it.
struct ColumnGroup {
    QString name;
    QStringList attributes;
    // ":registered": filled when the row is made, by whoever makes it (the curriculum's credits).
    QStringList registered;
    // ":registered=PATH": filled so only with the value PATH reaches from the row (the curriculum's
    // credits); another value is written by the group's guards alone.
    QMap<QString, QString> registeredFrom;
};

struct Entity {
    QString name;        // VrelFormationAnnee
    QString nameSpace;   // vrelarite or palst
    QString table;       // VREL_FORMATION_ANNEE
    bool isView = false;
    QString viewSql;     // the view's SELECT, portable between the database kinds
    std::vector<Attribute> attributes;
    QList<Relationship> relationships;
    QList<QStringList> uniqueGroups; // attribute names; an attribute flagged unique is a group of one
    QList<QStringList> indexes;
    QList<EntityGuard> guards;
    QList<ColumnGroup> columnGroups; // "columns NAME COL[:registered] ..."
    QString exemptionCode;           // "exemption COL [carried=N]": the exemption code of the row (0 or empty: none)
    // The code of a result carried over from an earlier year: with it, a limited guard that
    // writes the exemption's group also writes the carried result, its state set (validated).
    int carriedCode = 0;
    // "free=a,b": columns of the exemption's group written without a code (the justification of
    // the student's own scale or coefficient); a code cleared leaves them.
    QStringList exemptionFree;
    QStringList validated;           // "validated COL ...": the row holds a validated result when one is not empty
    // "validated ... by=jury": the jury validated it. While a procedure runs, what such a row holds
    // (its results groups and exemption code) is changed, and the row deleted, only by the
    // procedures declared "validated" (the jury's saves, the roads that ask first); a result
    // carried from an earlier year is not this jury's.
    bool validatedByJury = false;
    // "reopen COL": a limited guard may put COL from 1 back to 0, and change nothing else (a
    // result of session 1 given up for session 2).
    QString reopen;
    // "reopen COL after=ENTITY:a,b": only in the transaction that reopened a row of ENTITY with
    // the same a and b (a unit's or a semester's result given up with one of its elements').
    QString reopenAfter;
    QStringList reopenAfterColumns;
    // "within ENTITY:a,b": a row is added only where a row of ENTITY holds the same a and b (a
    // unit's registration within a semester registration of its student).
    QString within;
    QStringList withinColumns;
    QStringList completes;           // "completes COL ...": columns an add-only guard may fill once
    // "registration GROUP ...": groups that say how a row is registered (a seat's place), not
    // what it holds: no result of the row.
    QStringList registrationGroups;
    // "version COL ...": versions of the row that only the server moves: on a shared database a
    // statement that changes one moves it on by one from what was stored, whatever it says.
    QStringList versions;
    // "stamp COL=WHAT ...": columns the server fills from the session on a shared database, whatever
    // the statement says: login (the login's name), pid (its server process), now (the time).
    QList<QPair<QString, QString>> stamps;
    // "author COL": the login key of who writes the row; on a shared database the server sets it
    // from the session, whatever the statement says.
    QString author;
    // "author COL while=PID": the row stays its author's while the server process PID runs (a
    // lock): another login neither changes nor deletes it until then.
    QString authorWhile;
    // "texts COL ...": columns that name a multilingual text by its number. A write may set one
    // only to a number that no text has yet, so that a row never comes to name another's text.
    QStringList texts;
    QString origin; // "file:line" of the declaration

    // The group of an attribute: "row" when no "columns" line names it.
    QString groupOf(const QString& attribute) const;
    // The attributes of the declared groups: what a row holds besides its registration (its
    // exemption code and the version of its results aside).
    QStringList resultAttributes() const;

    const Attribute* attribute(const QString& name) const;
    const Relationship* relationship(const QString& name) const;
    QList<const Attribute*> primaryKeys() const;
    int attributeIndex(const QString& name) const;

    QHash<QString, int> byName; // attribute name -> index
};

enum class ArgumentMode { In, Out, InOut, Key };
enum class ProcedureKind { Insert, Update, Delete, Logic };

struct ProcedureArgument {
    QString name;      // lower case
    ArgumentMode mode = ArgumentMode::In;
    QString attribute; // for declared procedures: the attribute it sets or selects on
    AttributeType type = AttributeType::Text;
};

struct Procedure {
    QString name;
    ProcedureKind kind = ProcedureKind::Logic;
    QString entity; // declared procedures: the table they write
    bool isFunction = false; // answers returnValue
    // "validated": may change or delete what a row validated by the jury holds (see Entity).
    bool changesValidated = false;
    QList<ProcedureArgument> arguments;

    QStringList outputNames() const;
};

class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Model {
public:
    // Reads model files in the text format of the .model files of database/ (see ModelLoader.cpp).
    void loadText(const QString& text, const QString& origin);
    void loadFile(const QString& path);
    void addEntity(Entity e);
    void addProcedure(Procedure p);

    const Entity* entity(const QString& name) const;
    const Entity& entityOrThrow(const QString& name) const;
    const Procedure* procedure(const QString& name) const;
    QStringList entityNames() const;
    QStringList procedureNames() const;
    QStringList nameSpaces() const;

    // Checks that relationships and procedures name what exists, and that guards' paths and
    // flags resolve.
    void validate() const;

private:
    // Empty when PATH leads from the entity through relationships to an attribute; otherwise why not.
    QString guardPathEnd(const Entity& from, const QString& path) const;
    void validateGuard(const Entity& e, const EntityGuard& g) const;

    std::vector<std::unique_ptr<Entity>> entities_;
    QHash<QString, Entity*> byName_;
    std::vector<std::unique_ptr<Procedure>> procedures_;
    QHash<QString, Procedure*> procByName_;
};

QString attributeTypeName(AttributeType t);
// fannKey -> FANN_KEY, VrelFormationAnnee -> VREL_FORMATION_ANNEE
QString defaultColumnName(const QString& camel);

} // namespace orm
