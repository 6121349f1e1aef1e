#pragma once
// The model: entities (tables and views) with their attributes and relationships, and the
// stored procedures with their arguments. It is data, read from model files.
#include <QHash>
#include <QList>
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
// entity; with several lines, any one allows. The server enforces them; the embedded database,
// whose one user has every right, does not need them.
struct EntityGuard {
    enum class Kind {
        Read,      // "guard read": users only read it (outside applications' tables, accounts, rights)
        Audit,     // "guard audit": users add rows, never change or delete them; the server names the user
        Any,       // "guard any": every login of the application writes it
        Own,       // "guard own PATH": PATH reaches the login key (dlogKey) of the user
        Person,    // "guard person PATH": PATH reaches a persId that is the user's own person
        Parameter, // "guard parameter KEY": the logins listed in the parameter KEY (VREL_HABILITATION...)
        Right,     // "guard FLAG PATH": FLAG of VrelDroitDiplome (ddipBilan...) on the diploma years PATH reaches
    };
    Kind kind = Kind::Read;
    QString right; // Right: the flag attribute; Parameter: the parameter key
    // A key path from the entity. For Right it ends with fhabKey (a diploma year), fspnKey (a
    // speciality: its diploma years), fannKey (any diploma year of that academic year), mecKey or
    // mueKey (an element or a unit: the diploma years that use it; open to all when none does).
    // Its hops are relationships, to-one as a rule. A to-many hop (a semester block shared by
    // tracks, the responsible persons of an element) reaches every related row: the row then has
    // what any of them reaches; for Right, a row whose to-many hop reaches none is open to all, as
    // an element that no diploma uses; for Own and Person it allows nobody.
    QString path;
    // "guard FLAG PATH registration": the right writes the row but not its results (the entity's
    // "results" line): a new row holds none, a changed row keeps them.
    bool registration = false;
    // "guard ... add": the right adds rows, never changes or deletes them (but for filling the
    // entity's "completes" columns while they are empty). A Right's PATH may be "anywhere": the
    // flag on any diploma year.
    bool addOnly = false;
    QString origin; // "file:line" of the declaration, for errors found once the whole model is read
};

// A column of a registration that holds a result ("results" line of an entity): what the jury
// writes. A registration guard leaves it as it is (a new row holds none: null, 0 or empty), but
// for the exceptions written after the column's name.
struct ResultColumn {
    QString attribute;
    bool exempt = false;     // ":exempt": written with an exemption (the row's code set, or cleared)
    bool registered = false; // ":registered": set when the row is made (the curriculum's credits)
    bool reopen = false;     // ":reopen": may be put back to 0 (a student sent back to session 2)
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
    QList<ResultColumn> results; // "results COL[:exempt][:registered][:reopen] ..."
    QString exemptionCode;       // "exemption COL": the exemption code of the row (0 or empty: none)
    QStringList completes;       // "completes COL ...": columns an add-only guard may fill once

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
