/*
 * Reads the text description of a database schema into entities and procedures, and checks that
 * the names in it agree. loadText goes through the lines, gathers one declaration at a time and
 * hands it to addEntity or addProcedure, which own it and index it by name. References between
 * declarations are not looked at while loading: validate does that, and has to be called once
 * everything is loaded, because a relationship may name an entity declared later or in another
 * text. The first mistake stops the work with a ModelError. The lookups return pointers into the
 * stored objects, which the model keeps owning.
 */
#include "access/Model.h"

#include <QFile>
#include <QRegularExpression>

namespace orm {

// Goes through byName, which addEntity fills: on an entity still being parsed it does not find the
// attributes read so far. The pointer leads into the attributes vector and holds only while that
// vector is unchanged.
const Attribute* Entity::attribute(const QString& n) const
{
    auto it = byName.constFind(n);
    return it == byName.constEnd() ? nullptr : &attributes[size_t(*it)];
}

int Entity::attributeIndex(const QString& n) const { return byName.value(n, -1); }

// Writes the options back in the words parseGuard reads, but in a fixed order: lists, flags,
// paths, then where. A guard read with "every writes=G,H" gives "writes=G,H every". The kind, the
// right and the main path are not part of the result.
QString EntityGuard::options() const
{
    QStringList o;
    if (!writes.isEmpty())
        o << QStringLiteral("writes=") + writes.join(QLatin1Char(','));
    if (!moves.isEmpty())
        o << QStringLiteral("moves=") + moves.join(QLatin1Char(','));
    for (const auto& [drapeau, nom] : {std::pair{addOnly, "add"}, std::pair{every, "every"}, std::pair{exempts, "exempts"}, std::pair{unvalidated, "unvalidated"},
                                       std::pair{placed, "placed"}, std::pair{substitution, "substitution"}})
        if (drapeau)
            o << QLatin1String(nom);
    for (const auto& [valeur, nom] : {std::pair{year, "year="}, std::pair{level, "level="}, std::pair{semester, "semester="}, std::pair{also, "also="}})
        if (!valeur.isEmpty())
            o << QLatin1String(nom) + valeur;
    if (!whereColumn.isEmpty())
        o << QStringLiteral("where=%1=%2").arg(whereColumn, whereValue);
    return o.join(QLatin1Char(' '));
}

// The first group that holds the column answers, which is enough because validate refuses a column
// in two groups. A column in no group belongs to "row", a name validate forbids to declared
// groups. An unknown column also gives "row".
QString Entity::groupOf(const QString& a) const
{
    for (const auto& g : columnGroups)
        if (g.attributes.contains(a))
            return g.name;
    return QStringLiteral("row");
}

// Only columns named by a group can appear, so those of the implicit "row" group are left out.
// Version columns are recognised by the end of their name, not by the entity's versions list: a
// group holding a and aVersion gives only a.
QStringList Entity::resultAttributes() const
{
    QStringList all;
    for (const auto& g : columnGroups)
        for (const auto& a : g.attributes)
            if (a != exemptionCode && !a.endsWith(QLatin1String("Version")) && !registrationGroups.contains(g.name))
                all << a;
    return all;
}

const Relationship* Entity::relationship(const QString& n) const
{
    for (const auto& r : relationships)
        if (r.name == n)
            return &r;
    return nullptr;
}

// The order is that of the declaration. The editing context builds its key texts in this order, so
// a caller that assembles a key by hand must follow it.
QList<const Attribute*> Entity::primaryKeys() const
{
    QList<const Attribute*> keys;
    for (const auto& a : attributes)
        if (a.primaryKey)
            keys << &a;
    return keys;
}

// The return value of a function comes last, after the out and inout arguments in their declared
// order.
QStringList Procedure::outputNames() const
{
    QStringList names;
    for (const auto& a : arguments)
        if (a.mode == ArgumentMode::Out || a.mode == ArgumentMode::InOut)
            names << a.name;
    if (isFunction)
        names << QStringLiteral("returnValue");
    return names;
}

// These are the same words parseType accepts, without precision, scale or width.
QString attributeTypeName(AttributeType t)
{
    switch (t) {
    case AttributeType::Text: return QStringLiteral("text");
    case AttributeType::Integer: return QStringLiteral("int");
    case AttributeType::Decimal: return QStringLiteral("decimal");
    case AttributeType::Date: return QStringLiteral("date");
    case AttributeType::DateTime: return QStringLiteral("datetime");
    case AttributeType::Data: return QStringLiteral("data");
    }
    return {};
}

// An underscore goes before a capital that follows a character other than a capital, and before
// the last capital of a run when a small letter comes next. fannKey gives FANN_KEY, VVrelName
// gives V_VREL_NAME and toHTMLText gives TO_HTML_TEXT. A digit gets no underscore itself, but the
// capital after it does: sem2Code gives SEM2_CODE.
QString defaultColumnName(const QString& camel)
{
    QString out;
    out.reserve(camel.size() + 8);
    for (int i = 0; i < camel.size(); ++i) {
        const QChar c = camel[i];
        if (c.isUpper() && i > 0 && !camel[i - 1].isUpper())
            out += QLatin1Char('_');
        else if (c.isUpper() && i > 0 && i + 1 < camel.size() && camel[i + 1].isLower() && camel[i - 1].isUpper())
            out += QLatin1Char('_');
        out += c.toUpper();
    }
    return out;
}

// Gives each attribute its place in the declaration as index. Record rows are read by that
// position, so the order of the attributes must not change once the entity is stored.
void Model::addEntity(Entity e)
{
    if (byName_.contains(e.name))
        throw ModelError("entity declared twice: " + e.name.toStdString());
    e.byName.clear();
    for (size_t i = 0; i < e.attributes.size(); ++i) {
        e.attributes[i].index = int(i);
        e.byName.insert(e.attributes[i].name, int(i));
    }
    // The entity sits behind a unique_ptr so that its address stays the same when entities_ grows:
    // byName_ and the callers of entity() keep plain pointers to it. The name is read from owned
    // because e has been moved from.
    auto owned = std::make_unique<Entity>(std::move(e));
    byName_.insert(owned->name, owned.get());
    entities_.push_back(std::move(owned));
}

// Procedures have their own table of names, so a procedure may share its name with an entity. As
// with entities, the object is held by a unique_ptr to keep its address fixed.
void Model::addProcedure(Procedure p)
{
    if (procByName_.contains(p.name))
        throw ModelError("procedure declared twice: " + p.name.toStdString());
    auto owned = std::make_unique<Procedure>(std::move(p));
    procByName_.insert(owned->name, owned.get());
    procedures_.push_back(std::move(owned));
}

const Entity* Model::entity(const QString& name) const { return byName_.value(name, nullptr); }

// For callers that cannot go on without the entity; entity() answers an unknown name with a null
// pointer.
const Entity& Model::entityOrThrow(const QString& name) const
{
    if (auto e = entity(name))
        return *e;
    throw ModelError("unknown entity: " + name.toStdString());
}

const Procedure* Model::procedure(const QString& name) const { return procByName_.value(name, nullptr); }

QStringList Model::entityNames() const
{
    QStringList names;
    for (const auto& e : entities_)
        names << e->name;
    return names;
}

QStringList Model::procedureNames() const
{
    QStringList names;
    for (const auto& p : procedures_)
        names << p->name;
    return names;
}

// Each name space is listed once, in the order in which the entities first use it. A namespace
// line with no entity after it does not show up here.
QStringList Model::nameSpaces() const
{
    QStringList names;
    for (const auto& e : entities_)
        if (!names.contains(e->nameSpace))
            names << e->nameSpace;
    return names;
}

// Goes through the entities one by one, then checks the text numbers across all of them, then the
// procedures. Later checks lean on earlier ones, so a new check must come after those that prove
// the names it uses.
void Model::validate() const
{
    for (const auto& e : entities_) {
        for (const auto& r : e->relationships) {
            const Entity* d = entity(r.destination);
            if (!d)
                throw ModelError(QStringLiteral("%1.%2: unknown entity %3").arg(e->name, r.name, r.destination).toStdString());
            // The source column is looked up in this entity and the destination column in the
            // other, since a join a=b reads from left to right.
            for (const auto& j : r.joins)
                if (!e->attribute(j.sourceAttribute) || !d->attribute(j.destinationAttribute))
                    throw ModelError(QStringLiteral("%1.%2: bad join").arg(e->name, r.name).toStdString());
        }
        if (!e->isView && e->attributes.empty())
            throw ModelError("entity without attributes: " + e->name.toStdString());
        // Unique groups and indexes are checked together, so the message speaks of an index for
        // both.
        for (const auto& group : e->uniqueGroups + e->indexes)
            for (const auto& a : group)
                if (!e->attribute(a))
                    throw ModelError(QStringLiteral("%1: unknown attribute %2 in an index").arg(e->name, a).toStdString());
        for (const auto& g : e->guards)
            validateGuard(*e, g);
        // Shared by all the groups of the entity, so it catches a column named by two groups and
        // also one named twice in the same group.
        QStringList grouped;
        for (const auto& group : e->columnGroups) {
            if (group.name == QLatin1String("row"))
                throw ModelError(QStringLiteral("%1: entity %2: the group row is made of the columns no group names").arg(e->origin, e->name).toStdString());
            // The key is the registered column and the value a path that starts from this entity.
            // guardPathEnd returns an empty text when the path can be followed to its end.
            for (auto it = group.registeredFrom.cbegin(); it != group.registeredFrom.cend(); ++it)
                if (const QString why = guardPathEnd(*e, it.value()); !why.isEmpty())
                    throw ModelError(QStringLiteral("%1: entity %2: column %3: %4").arg(e->origin, e->name, it.key(), why).toStdString());
            for (const auto& a : group.attributes) {
                if (!e->attribute(a))
                    throw ModelError(QStringLiteral("%1: entity %2: unknown column %3 in the group %4").arg(e->origin, e->name, a, group.name).toStdString());
                if (grouped.contains(a))
                    throw ModelError(QStringLiteral("%1: entity %2: column %3 in two groups").arg(e->origin, e->name, a).toStdString());
                grouped << a;
            }
        }
        if (!e->author.isEmpty() && !e->attribute(e->author))
            throw ModelError(QStringLiteral("%1: entity %2: unknown author column %3").arg(e->origin, e->name, e->author).toStdString());
        if (!e->authorWhile.isEmpty() && !e->attribute(e->authorWhile))
            throw ModelError(QStringLiteral("%1: entity %2: unknown process column %3").arg(e->origin, e->name, e->authorWhile).toStdString());
        for (const auto& a : e->texts) {
            const Attribute* x = e->attribute(a);
            if (!x || x->type != AttributeType::Integer)
                throw ModelError(QStringLiteral("%1: entity %2: a text number %3 must be an int column").arg(e->origin, e->name, a).toStdString());
        }
        for (const auto& a : e->validated)
            if (!e->attribute(a))
                throw ModelError(QStringLiteral("%1: entity %2: unknown validated column %3").arg(e->origin, e->name, a).toStdString());
        // The reopened column must also stand on a "validated" line, as reopening sets back a
        // validation.
        if (!e->reopen.isEmpty() && (!e->attribute(e->reopen) || !e->validated.contains(e->reopen)))
            throw ModelError(QStringLiteral("%1: entity %2: the reopened column %3 must be a validated one").arg(e->origin, e->name, e->reopen).toStdString());
        // With "reopen a after=E:b,c", E must have a reopened column of its own, and both entities
        // need columns named b and c, as these are what ties a row of one to a row of the other.
        if (!e->reopenAfter.isEmpty()) {
            const Entity* avant = entity(e->reopenAfter);
            if (!avant || avant->reopen.isEmpty())
                throw ModelError(QStringLiteral("%1: entity %2: reopen after %3, which reopens nothing").arg(e->origin, e->name, e->reopenAfter).toStdString());
            for (const auto& a : e->reopenAfterColumns)
                if (!e->attribute(a) || !avant->attribute(a))
                    throw ModelError(QStringLiteral("%1: entity %2: reopen after %3: no column %4 in both").arg(e->origin, e->name, e->reopenAfter, a).toStdString());
        }
        // The same test of shared columns as for reopenAfter, but the outer entity does not need a
        // reopened column.
        if (!e->within.isEmpty()) {
            const Entity* dans = entity(e->within);
            if (!dans)
                throw ModelError(QStringLiteral("%1: entity %2: within unknown entity %3").arg(e->origin, e->name, e->within).toStdString());
            for (const auto& a : e->withinColumns)
                if (!e->attribute(a) || !dans->attribute(a))
                    throw ModelError(QStringLiteral("%1: entity %2: within %3: no column %4 in both").arg(e->origin, e->name, e->within, a).toStdString());
        }
        // A misspelt group must be refused here: resultAttributes leaves out registration groups
        // by name and would otherwise list the columns of the intended group as results.
        for (const auto& nom : e->registrationGroups) {
            bool connu = false;
            for (const auto& group : e->columnGroups)
                connu = connu || group.name == nom;
            if (!connu)
                throw ModelError(QStringLiteral("%1: entity %2: registration names no group %3").arg(e->origin, e->name, nom).toStdString());
        }
        for (const auto& a : e->versions)
            if (!e->attribute(a) || e->attribute(a)->type != AttributeType::Integer)
                throw ModelError(QStringLiteral("%1: entity %2: a version %3 must be an int column").arg(e->origin, e->name, a).toStdString());
        for (const auto& s : e->stamps)
            if (!e->attribute(s.first))
                throw ModelError(QStringLiteral("%1: entity %2: unknown stamped column %3").arg(e->origin, e->name, s.first).toStdString());
        for (const auto& a : e->completes)
            if (!e->attribute(a))
                throw ModelError(QStringLiteral("%1: unknown completed column %2").arg(e->name, a).toStdString());
        // Compares groups by name, so a free column and an exemption code that are both outside
        // the declared groups pass, both giving "row". A free column in G with the code in "row"
        // is refused.
        for (const auto& a : e->exemptionFree)
            if (!e->attribute(a) || e->groupOf(a) != e->groupOf(e->exemptionCode))
                throw ModelError(QStringLiteral("%1: entity %2: a free column %3 of the exemption's group").arg(e->origin, e->name, a).toStdString());
        if (!e->exemptionCode.isEmpty() && !e->attribute(e->exemptionCode))
            throw ModelError(QStringLiteral("%1: unknown exemption column %2").arg(e->name, e->exemptionCode).toStdString());
    }
    // The numbers of texts name the rows of the one entity guarded by them.
    const Entity* nommant = nullptr;
    // nommant keeps the first entity with text numbers, for the message below, and textes the one
    // entity with a Texts guard. A second Texts guard is refused even on the same entity, since
    // the test counts guards.
    const Entity* textes = nullptr;
    for (const auto& e : entities_) {
        if (!e->texts.isEmpty() && !nommant)
            nommant = e.get();
        for (const auto& g : e->guards)
            if (g.kind == EntityGuard::Kind::Texts) {
                if (textes)
                    throw ModelError(QStringLiteral("%1: entity %2: a second entity guarded by \"guard texts\"").arg(g.origin, e->name).toStdString());
                textes = e.get();
            }
    }
    // Only one direction is required: an entity guarded by texts may exist without any column that
    // names a text.
    if (nommant && !textes)
        throw ModelError(QStringLiteral("%1: entity %2: its text numbers need an entity guarded by \"guard texts\"").arg(nommant->origin, nommant->name).toStdString());
    for (const auto& p : procedures_) {
        // Arguments of a logic procedure carry a type and no attribute, so there is nothing to
        // look up. The other kinds write to a table, so a view is refused and each argument must
        // name one of the table's attributes.
        if (p->kind == ProcedureKind::Logic)
            continue;
        const Entity* e = entity(p->entity);
        if (!e || e->isView)
            throw ModelError(QStringLiteral("%1: unknown table %2").arg(p->name, p->entity).toStdString());
        for (const auto& a : p->arguments)
            if (!e->attribute(a.attribute))
                throw ModelError(QStringLiteral("%1: unknown attribute %2").arg(p->name, a.attribute).toStdString());
    }
}

// Returns an empty text when the path is good and the reason when it is not, so that each caller
// can put its own origin before it. For "toVrelX.fhabKey" the loop follows toVrelX to its
// destination, where fhabKey must be an attribute. A path of one word skips the loop and must be
// an attribute of the starting entity.
QString Model::guardPathEnd(const Entity& from, const QString& path) const
{
    const QStringList hops = path.split(QLatin1Char('.'));
    const Entity* e = &from;
    for (int i = 0; i + 1 < hops.size(); ++i) {
        const Relationship* r = e->relationship(hops[i]);
        if (!r)
            return QStringLiteral("no relationship %1 in %2").arg(hops[i], e->name);
        e = entity(r->destination);
        if (!e)
            return QStringLiteral("unknown entity %1").arg(r->destination);
    }
    if (!e->attribute(hops.last()))
        return QStringLiteral("no attribute %1 in %2").arg(hops.last(), e->name);
    return {};
}

// The options are tested first, for whatever kind of guard, and the main path last. Guards whose
// main path needs no walk return early, so a check that concerns them must stand before those
// returns.
void Model::validateGuard(const Entity& e, const EntityGuard& g) const
{
    // Throws, so the code after a failed test can count on what was tested.
    auto fail = [&](const QString& why) {
        throw ModelError(QStringLiteral("%1: entity %2: guard: %3").arg(g.origin, e.name, why).toStdString());
    };
    using Kind = EntityGuard::Kind;
    // "row" is accepted without a declared group, as it stands for the columns outside the groups.
    for (const auto& w : g.writes) {
        bool known = w == QLatin1String("row");
        for (const auto& group : e.columnGroups)
            known = known || group.name == w;
        if (!known)
            fail(QStringLiteral("writes an unknown group ") + w);
    }
    if ((g.every || g.placed || g.substitution) && g.kind != Kind::Right)
        fail(QStringLiteral("every, placed and substitution go with a right"));
    if (g.substitution && !g.path.startsWith(QLatin1String("toVrelInscriptionEtudiant.")))
        fail(QStringLiteral("substitution needs a path through the registration (toVrelInscriptionEtudiant)"));
    for (const auto& m : g.moves)
        if (!e.attribute(m))
            fail(QStringLiteral("moves an unknown column ") + m);
    // The test looks at the main path of the guard, not at the paths given to year=, level= and
    // semester=; those are only followed to their end further down.
    if ((!g.year.isEmpty() || !g.level.isEmpty() || !g.semester.isEmpty())
        && (g.kind != Kind::Right || !g.path.endsWith(QLatin1String("fspnKey"))))
        fail(QStringLiteral("year=, level= and semester= go with a right on a speciality (fspnKey)"));
    // Only the last word counts for the list of keys: also=toVrelX.mecKey is compared as mecKey.
    // The loop below then checks that the whole path exists.
    if (!g.also.isEmpty()) {
        if (g.kind != Kind::Right || g.every || g.path == QLatin1String("anywhere"))
            fail(QStringLiteral("also= goes with a right on one diploma year's row"));
        static const QStringList fins{QStringLiteral("fhabKey"), QStringLiteral("fspnKey"), QStringLiteral("mecKey"), QStringLiteral("mueKey")};
        if (!fins.contains(g.also.section(QLatin1Char('.'), -1)))
            fail(QStringLiteral("also= needs a path to fhabKey, fspnKey, mecKey or mueKey, not ") + g.also);
    }
    for (const QString& p : {g.year, g.level, g.semester, g.also}) {
        if (p.isEmpty())
            continue;
        const QString why = guardPathEnd(e, p);
        if (!why.isEmpty())
            fail(why);
    }
    // The filter column belongs to the entity the path reaches, not to the one that is guarded.
    // With the path toVrelX.fhabKey and where=COL=V, the walk stops at the destination of toVrelX,
    // and COL must be an attribute there. A path of one word reaches no other entity and is
    // refused. An unknown hop sets fin to null, which ends the loop and fails.
    if (!g.whereColumn.isEmpty()) {
        if (g.kind != Kind::Right && g.kind != Kind::Person && g.kind != Kind::Own)
            fail(QStringLiteral("where= goes with a path"));
        const QStringList hops = g.path.split(QLatin1Char('.'));
        if (hops.size() < 2)
            fail(QStringLiteral("where= needs a path with a hop"));
        const Entity* fin = &e;
        for (int i = 0; fin && i + 1 < hops.size(); ++i) {
            const Relationship* r = fin->relationship(hops[i]);
            fin = r ? entity(r->destination) : nullptr;
        }
        if (!fin || !fin->attribute(g.whereColumn))
            fail(QStringLiteral("where= names no column of the path's end: ") + g.whereColumn);
    }
    // These kinds have no path to follow. The form of a parameter key was already tested by
    // parseGuard.
    if (g.kind == Kind::Read || g.kind == Kind::Audit || g.kind == Kind::Any || g.kind == Kind::Parameter)
        return;
    // The path of this kind is a column of the entity itself, so it is looked up directly and a
    // path with a dot fails.
    if (g.kind == Kind::Texts) {
        const Attribute* numero = e.attribute(g.path);
        if (!numero || numero->type != AttributeType::Integer)
            fail(QStringLiteral("texts needs the int column of the text's number, not ") + g.path);
        return;
    }
    // "anywhere" is a word, not a column, so this case has to return before guardPathEnd, which
    // would look for an attribute of that name. The right is still checked: it must be a text
    // column of VrelDroitDiplome.
    if (g.kind == Kind::Right && g.path == QLatin1String("anywhere")) {
        const Entity* droits = entity(QStringLiteral("VrelDroitDiplome"));
        const Attribute* flag = droits ? droits->attribute(g.right) : nullptr;
        if (!flag || flag->type != AttributeType::Text)
            fail(QStringLiteral("unknown right ") + g.right);
        return;
    }
    const QString why = guardPathEnd(e, g.path);
    if (!why.isEmpty())
        fail(why);
    // Own, Person and Right guards are left at this point. Their path exists by now, and the name
    // of its last column must fit the kind, as that name tells which sort of key the path gives.
    const QString last = g.path.section(QLatin1Char('.'), -1);
    if (g.kind == Kind::Own && last != QLatin1String("dlogKey"))
        fail(QStringLiteral("own needs a path to dlogKey, not ") + g.path);
    if (g.kind == Kind::Person && last != QLatin1String("persId"))
        fail(QStringLiteral("person needs a path to persId, not ") + g.path);
    if (g.kind == Kind::Right) {
        static const QStringList ends{QStringLiteral("fhabKey"), QStringLiteral("fspnKey"), QStringLiteral("fannKey"),
                                      QStringLiteral("mecKey"), QStringLiteral("mueKey")};
        if (!ends.contains(last))
            fail(QStringLiteral("a right needs a path to fhabKey, fspnKey, fannKey, mecKey or mueKey, not ") + g.path);
        const Entity* droits = entity(QStringLiteral("VrelDroitDiplome"));
        const Attribute* flag = droits ? droits->attribute(g.right) : nullptr;
        if (!flag || flag->type != AttributeType::Text)
            fail(QStringLiteral("unknown right ") + g.right);
    }
}

// The path is also passed as the origin, so parse errors begin with the file and the line. The
// bytes are read as UTF-8.
void Model::loadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ModelError("cannot read model file " + path.toStdString());
    loadText(QString::fromUtf8(f.readAll()), path);
}

namespace {

// decimal(6,2) gives precision 6 and scale 2. Missing numbers become 0, since toInt gives 0 for an
// empty capture, so a plain "int" has precision 0. Numbers after date, datetime or data are
// accepted but not kept. No blank may stand inside the brackets, because the line was already
// split at blanks.
bool parseType(const QString& demande, Attribute& a)
{
    static const QRegularExpression re(QStringLiteral(R"(^(int|decimal|text|date|datetime|data)(?:\((\d+)(?:,(\d+))?\))?$)"));
    const auto m = re.match(demande);
    if (!m.hasMatch())
        return false;
    const QString t = m.captured(1);
    const int n1 = m.captured(2).toInt();
    const int n2 = m.captured(3).toInt();
    if (t == QLatin1String("int")) {
        a.type = AttributeType::Integer;
        a.precision = n1;
    } else if (t == QLatin1String("decimal")) {
        a.type = AttributeType::Decimal;
        a.precision = n1;
        a.scale = n2;
    } else if (t == QLatin1String("text")) {
        a.type = AttributeType::Text;
        a.width = n1;
    } else if (t == QLatin1String("date")) {
        a.type = AttributeType::Date;
    } else if (t == QLatin1String("datetime")) {
        a.type = AttributeType::DateTime;
    } else {
        a.type = AttributeType::Data;
    }
    return true;
}

// Only spaces count. A line indented with a tab has an indent of 0, so loadText closes the current
// declaration and reads the line as a new one.
int indentOf(const QString& line)
{
    int i = 0;
    while (i < line.size() && line[i] == QLatin1Char(' '))
        ++i;
    return i;
}

// guard read | audit | any | own PATH | person PATH | parameter KEY | ddipFLAG PATH
template <typename Fail>
EntityGuard parseGuard(const QStringList& w, const Fail& fail)
{
    using Kind = EntityGuard::Kind;
    // w holds all the words of the line, beginning with "guard". fail has to throw, because the
    // code goes on to read w[2] without testing the size again.
    static const QRegularExpression pathRe(QStringLiteral(R"(^[A-Za-z]\w*(\.[A-Za-z]\w*)*$)"));
    static const QRegularExpression keyRe(QStringLiteral(R"(^[A-Z][A-Z0-9_]*$)"));
    EntityGuard g;
    // value(1) gives an empty text when "guard" stands alone, and that case ends in the message
    // listing all the forms.
    const QString kind = w.value(1);
    if (kind == QLatin1String("read") || kind == QLatin1String("audit") || kind == QLatin1String("any")) {
        if (w.size() != 2)
            fail(QStringLiteral("guard %1 takes nothing more").arg(kind));
        g.kind = kind == QLatin1String("read") ? Kind::Read : kind == QLatin1String("audit") ? Kind::Audit : Kind::Any;
        return g;
    }
    if (kind == QLatin1String("texts")) {
        if (w.size() != 3)
            fail(QStringLiteral("guard texts takes the number's column and nothing more"));
        g.kind = Kind::Texts;
        g.path = w[2];
        return g;
    }
    // Options after the mandatory words: add, every, writes=G,H.
    const bool connu = kind == QLatin1String("parameter") || kind == QLatin1String("own") || kind == QLatin1String("person")
                       || (kind.startsWith(QLatin1String("ddip")) && kind.size() > 4);
    // An unknown kind is reported before the number of words, so a misspelt kind is named even
    // when its path is missing too.
    if (!connu && !kind.isEmpty())
        fail(QStringLiteral("unknown guard ") + kind);
    if (w.size() < 3)
        fail(QStringLiteral("guard needs: read, audit, any, own PATH, person PATH, parameter KEY or a ddip flag and a PATH, then [add] [every] [writes=G,H]"));
    // Returns false when the option has another prefix or nothing after it, so that the next form
    // is tried and "year=" alone ends as an unknown option. A value that is not a path fails at
    // once. A good one is stored in dans, which is a field of the guard.
    const auto chemin = [&](const QString& option, const QString& prefixe, QString& dans) {
        if (!option.startsWith(prefixe) || option.size() == prefixe.size())
            return false;
        dans = option.mid(prefixe.size());
        if (!pathRe.match(dans).hasMatch())
            fail(QStringLiteral("bad guard path ") + option);
        return true;
    };
    // The first three words are "guard", the kind and the path or key; the options follow in any
    // order. When an option with a value is repeated, the last one replaces the earlier.
    for (const QString& option : w.mid(3)) {
        if (option == QLatin1String("add"))
            g.addOnly = true;
        else if (option == QLatin1String("every"))
            g.every = true;
        else if (option == QLatin1String("exempts"))
            g.exempts = true;
        else if (option == QLatin1String("placed"))
            g.placed = true;
        else if (option == QLatin1String("substitution"))
            g.substitution = true;
        else if (option == QLatin1String("unvalidated"))
            g.unvalidated = true;
        else if (option.startsWith(QLatin1String("writes=")) && option.size() > 7)
            g.writes = option.mid(7).split(QLatin1Char(','));
        else if (option.startsWith(QLatin1String("moves=")) && option.size() > 6)
            g.moves = option.mid(6).split(QLatin1Char(','));
        else if (chemin(option, QStringLiteral("year="), g.year) || chemin(option, QStringLiteral("level="), g.level)
                 || chemin(option, QStringLiteral("semester="), g.semester) || chemin(option, QStringLiteral("also="), g.also))
            continue;
        else if (option.startsWith(QLatin1String("where=")) && option.count(QLatin1Char('=')) == 2) {
            // where=COL=V gives COL and V. Exactly two equals signs were counted, so the value
            // itself cannot contain one.
            g.whereColumn = option.section(QLatin1Char('='), 1, 1);
            g.whereValue = option.section(QLatin1Char('='), 2);
            if (g.whereColumn.isEmpty() || g.whereValue.isEmpty())
                fail(QStringLiteral("guard option where=COL=VALUE, not ") + option);
        } else
            fail(QStringLiteral("unknown guard option ") + option);
    }
    if (!g.level.isEmpty() && !g.semester.isEmpty())
        fail(QStringLiteral("a guard takes level= or semester=, not both"));
    // The parameter key is kept in right and path stays empty, so this kind returns before the
    // path is tested.
    if (kind == QLatin1String("parameter")) {
        if (!keyRe.match(w[2]).hasMatch())
            fail(QStringLiteral("bad parameter key ") + w[2]);
        g.kind = Kind::Parameter;
        g.right = w[2];
        return g;
    }
    if (kind == QLatin1String("own"))
        g.kind = Kind::Own;
    else if (kind == QLatin1String("person"))
        g.kind = Kind::Person;
    else if (kind.startsWith(QLatin1String("ddip")) && kind.size() > 4) {
        // The whole word is kept as the name of the right, with its ddip prefix; validateGuard
        // later looks for a column of that name in VrelDroitDiplome.
        g.kind = Kind::Right;
        g.right = kind;
    } else
        fail(QStringLiteral("unknown guard ") + kind);
    if (!pathRe.match(w[2]).hasMatch())
        fail(QStringLiteral("bad guard path ") + w[2]);
    g.path = w[2];
    return g;
}

} // namespace

// Model file format (one file per schema area):
//   namespace vrelarite
//   entity VrelFormationAnnee [TABLE]          or   view VVrelName [VIEW_NAME]
//     fannKey int key generated                attribute: name type [key] [generated] [required] [unique] [column=COL]
//     fannDebut int(4)                         types: int(p) decimal(p,s) text(w) date datetime data
//     toVrelX -> VrelX a=b [fk]                to-one relationship (joins source=destination)
//     toVrelYs ->> VrelY a=b                   to-many relationship
//     unique a b / index a b                   unique: no two rows with the same values (nulls aside)
//     sql                                      views: the SELECT follows, indented deeper
//     guard ddipBilan toVrelX.fhabKey [writes=G,H] [moves=a,b] [every] [placed] [add] [exempts] [unvalidated] [also=P]
//           [year=P] [level=P|semester=P] [where=COL=V]   tables: who may write the rows (see EntityGuard)
//     columns G a b:registered                 a group of columns, written by the guards that name it (ColumnGroup)
//     exemption a [carried=N] [free=b,c]       the row's exemption code, that of a carried-over result, and
//                                              the columns of its group written without a code
//     author a [while=p]                       the writer's login key, set by the server from the session
//                                              (with while=p: the row stays his while process p runs)
//     texts a b                                columns naming a multilingual text by its number
//     guard texts a                            texts: written through the rows that name their number a
//     validated a b [by=jury]                  the row holds a validated result when one is not empty
//                                              (by=jury: the jury's, which only "validated" procedures change)
//     reopen a [after=E:b,c]                   a validated column a limited guard may put back from 1 to 0
//                                              (with after=: in the transaction that reopened a row of E with the same b, c)
//     registration G                           groups of registration data, not results
//     version a b                              versions only the server moves
//     stamp a=login b=pid c=now                columns the server fills from the session
//     completes a b                            columns an add-only guard ("guard ... add") may fill
//   procedure pLmdInsX insert|update|delete Entity      declared: arguments "name in|out|key attribute"
//   procedure pLmdX logic / function fLmdX              with logic: arguments "name in|out|inout type"
//   procedure pLmdX logic validated                     may change or delete what the jury validated
void Model::loadText(const QString& text, const QString& origin)
{
    // At most one of entity and procedure is set at a time, and it receives the indented lines
    // until the next line without indent. Declarations finished before an error stay in the model,
    // as each is added when it is closed.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Holds for the entities that follow, until the next namespace line. Each call starts again
    // from this value, so a text does not inherit the name space of the one loaded before it.
    QString nameSpace = QStringLiteral("vrelarite");
    std::unique_ptr<Entity> entity;
    std::unique_ptr<Procedure> procedure;
    bool inSql = false;
    int lineNo = 0;

    // lineNo is captured by reference, so the message gives the line being read at that moment.
    // For a view without SQL that is where the next declaration starts, or the last line of the
    // text, and for this reason the message also names the view.
    auto fail = [&](const QString& why) {
        throw ModelError(QStringLiteral("%1:%2: %3").arg(origin).arg(lineNo).arg(why).toStdString());
    };
    // Closes the current declaration, whichever of the two it is. addEntity builds the name index
    // only now, so the attributes cannot be looked up by name before this point.
    auto flush = [&]() {
        if (entity) {
            if (entity->isView && entity->viewSql.trimmed().isEmpty())
                fail(QStringLiteral("view without sql: ") + entity->name);
            addEntity(std::move(*entity));
            entity.reset();
        }
        if (procedure) {
            addProcedure(std::move(*procedure));
            procedure.reset();
        }
        inSql = false;
    };

    for (const QString& raw : lines) {
        ++lineNo;
        const int indent = indentOf(raw);
        QString line = raw.trimmed();
        // Comes before the test for blank and # lines, so both are kept when they belong to the
        // SQL. Four leading spaces are removed: a line indented by 6 keeps 2. The first line that
        // is not blank and has fewer than 4 ends the SQL and is then read as an ordinary line.
        if (inSql) {
            if (line.isEmpty() || indent >= 4) {
                entity->viewSql += raw.mid(qMin(4, indent)) + QLatin1Char('\n');
                continue;
            }
            inSql = false;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList w = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (indent == 0) {
            flush();
            const QString& kw = w[0];
            if (kw == QLatin1String("namespace") && w.size() == 2) {
                nameSpace = w[1];
            } else if ((kw == QLatin1String("entity") || kw == QLatin1String("view")) && w.size() >= 2) {
                entity = std::make_unique<Entity>();
                entity->name = w[1];
                entity->nameSpace = nameSpace;
                entity->isView = kw == QLatin1String("view");
                // Without a third word the table name is made from the entity name:
                // VrelFormationAnnee becomes VREL_FORMATION_ANNEE.
                entity->table = w.size() >= 3 ? w[2] : defaultColumnName(w[1]);
                // Kept for validate, which runs when the line numbers are no longer at hand.
                entity->origin = QStringLiteral("%1:%2").arg(origin).arg(lineNo);
            } else if (kw == QLatin1String("procedure") && w.size() >= 3) {
                procedure = std::make_unique<Procedure>();
                procedure->name = w[1];
                const QString& k = w[2];
                if (k == QLatin1String("insert")) procedure->kind = ProcedureKind::Insert;
                else if (k == QLatin1String("update")) procedure->kind = ProcedureKind::Update;
                else if (k == QLatin1String("delete")) procedure->kind = ProcedureKind::Delete;
                else if (k == QLatin1String("logic")) procedure->kind = ProcedureKind::Logic;
                else fail(QStringLiteral("unknown procedure kind ") + k);
                if (procedure->kind != ProcedureKind::Logic) {
                    if (w.size() < 4)
                        fail(QStringLiteral("declared procedure without table"));
                    procedure->entity = w[3];
                }
                // The options begin one word later for a declared procedure, whose fourth word is
                // the table: "procedure p logic validated" but "procedure p update E validated".
                for (const QString& mot : w.mid(procedure->kind == ProcedureKind::Logic ? 3 : 4)) {
                    if (mot != QLatin1String("validated"))
                        fail(QStringLiteral("procedure %1: unknown option %2").arg(procedure->name, mot));
                    procedure->changesValidated = true;
                }
            } else if (kw == QLatin1String("function") && w.size() >= 2) {
                procedure = std::make_unique<Procedure>();
                procedure->name = w[1];
                procedure->isFunction = true;
            } else {
                fail(QStringLiteral("cannot read: ") + line);
            }
            continue;
        }
        // Lines are recognised by their first word, then by an arrow as second word, and what is
        // left is an attribute. A keyword line of the wrong shape, or one not allowed on a view,
        // therefore falls through to the attribute code: "columns G" alone is reported as the
        // unknown type G. A new keyword must be tested before that code.
        if (entity) {
            if (w[0] == QLatin1String("sql") && w.size() == 1) {
                inSql = true;
                continue;
            }
            if (w[0] == QLatin1String("guard")) {
                auto failGuard = [&](const QString& why) { fail(QStringLiteral("entity %1: %2").arg(entity->name, why)); };
                if (entity->isView)
                    failGuard(QStringLiteral("a view has no guard"));
                entity->guards << parseGuard(w, failGuard);
                entity->guards.last().origin = QStringLiteral("%1:%2").arg(origin).arg(lineNo);
                const auto& all = entity->guards;
                // Only the new guard is compared with the earlier ones, which were compared when
                // they were added. Options do not count: the same right on the same path is a
                // duplicate even if writes= differs, so the groups must be listed in one guard.
                for (int i = 0; i + 1 < all.size(); ++i)
                    if (all[i].kind == all.last().kind && all[i].right == all.last().right && all[i].path == all.last().path)
                        failGuard(QStringLiteral("guard declared twice: ") + line);
                // "read" and "audit" say what users may do with the whole table: nothing else adds to them.
                if (all.size() > 1)
                    for (const auto& g : all)
                        if (g.kind == EntityGuard::Kind::Read || g.kind == EntityGuard::Kind::Audit)
                            failGuard(QStringLiteral("guard read or audit stands alone"));
                continue;
            }
            if (w[0] == QLatin1String("columns") && w.size() >= 3 && !entity->isView) {
                ColumnGroup group;
                group.name = w[1];
                // "a:registered" marks a as registered. "b:registered=toVrelX.c" also notes the
                // path toVrelX.c for b, the prefix "registered=" being 11 characters long. The
                // path is not followed here, as its destination may not be loaded yet.
                for (const QString& mot : w.mid(2)) {
                    const QStringList parts = mot.split(QLatin1Char(':'));
                    group.attributes << parts.first();
                    if (parts.size() == 2 && parts[1] == QLatin1String("registered"))
                        group.registered << parts.first();
                    else if (parts.size() == 2 && parts[1].startsWith(QLatin1String("registered=")) && parts[1].size() > 11) {
                        group.registered << parts.first();
                        group.registeredFrom.insert(parts.first(), parts[1].mid(11));
                    }
                    else if (parts.size() != 1)
                        fail(QStringLiteral("entity %1: unknown column option %2").arg(entity->name, mot));
                }
                for (const auto& autre : entity->columnGroups)
                    if (autre.name == group.name)
                        fail(QStringLiteral("entity %1: group %2 declared twice").arg(entity->name, group.name));
                entity->columnGroups << group;
                continue;
            }
            // by=jury holds for the whole entity wherever it stands among the words. Several
            // validated lines add up.
            if (w[0] == QLatin1String("validated") && w.size() >= 2 && !entity->isView) {
                for (const QString& mot : w.mid(1)) {
                    if (mot == QLatin1String("by=jury"))
                        entity->validatedByJury = true;
                    else if (mot.contains(QLatin1Char('=')))
                        fail(QStringLiteral("entity %1: validated takes columns and by=jury, not %2").arg(entity->name, mot));
                    else
                        entity->validated << mot;
                }
                continue;
            }
            // "while=" has 6 characters, so a size of 6 means that no column follows. A second
            // author line replaces the column of the first.
            if (w[0] == QLatin1String("author") && (w.size() == 2 || w.size() == 3) && !entity->isView) {
                entity->author = w[1];
                if (w.size() == 3) {
                    if (!w[2].startsWith(QLatin1String("while=")) || w[2].size() == 6)
                        fail(QStringLiteral("entity %1: author COL takes nothing more but while=PID").arg(entity->name));
                    entity->authorWhile = w[2].mid(6);
                }
                continue;
            }
            // Adds to the list, as do registration, version and completes, so long lists may be
            // spread over several lines.
            if (w[0] == QLatin1String("texts") && w.size() >= 2 && !entity->isView) {
                entity->texts << w.mid(1);
                continue;
            }
            if (w[0] == QLatin1String("registration") && w.size() >= 2 && !entity->isView) {
                entity->registrationGroups << w.mid(1);
                continue;
            }
            if (w[0] == QLatin1String("version") && w.size() >= 2 && !entity->isView) {
                entity->versions << w.mid(1);
                continue;
            }
            if (w[0] == QLatin1String("stamp") && w.size() >= 2 && !entity->isView) {
                for (const QString& mot : w.mid(1)) {
                    // What follows the first equals sign: a=now gives "now", stored as the pair
                    // (a, now). "a=" gives an empty text, which is not among the three words and
                    // is refused.
                    const QString quoi = mot.section(QLatin1Char('='), 1);
                    if (mot.count(QLatin1Char('=')) != 1 || mot.startsWith(QLatin1Char('='))
                        || !QStringList{QStringLiteral("login"), QStringLiteral("pid"), QStringLiteral("now")}.contains(quoi))
                        fail(QStringLiteral("entity %1: stamp COL=login|pid|now, not %2").arg(entity->name, mot));
                    entity->stamps << qMakePair(mot.section(QLatin1Char('='), 0, 0), quoi);
                }
                continue;
            }
            if (w[0] == QLatin1String("reopen") && (w.size() == 2 || w.size() == 3) && !entity->isView) {
                entity->reopen = w[1];
                if (w.size() == 3) {
                    // Taken before the prefix is tested, which does no harm: on a shorter word
                    // mid(6) is empty, has no colon and fails below. For after=E:b,c the text is
                    // "E:b,c", cut into the entity E and the columns b and c.
                    const QString apres = w[2].mid(6);
                    if (!w[2].startsWith(QLatin1String("after=")) || apres.count(QLatin1Char(':')) != 1 || apres.endsWith(QLatin1Char(':')))
                        fail(QStringLiteral("entity %1: reopen COL takes nothing more but after=ENTITY:a,b").arg(entity->name));
                    entity->reopenAfter = apres.section(QLatin1Char(':'), 0, 0);
                    entity->reopenAfterColumns = apres.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
                }
                continue;
            }
            // Same form as the value of after=: the entity, one colon, then the shared columns
            // separated by commas.
            if (w[0] == QLatin1String("within") && w.size() == 2 && !entity->isView) {
                if (w[1].count(QLatin1Char(':')) != 1 || w[1].endsWith(QLatin1Char(':')))
                    fail(QStringLiteral("entity %1: within takes ENTITY:a,b").arg(entity->name));
                entity->within = w[1].section(QLatin1Char(':'), 0, 0);
                entity->withinColumns = w[1].section(QLatin1Char(':'), 1).split(QLatin1Char(','));
                continue;
            }
            if (w[0] == QLatin1String("completes") && w.size() >= 2 && !entity->isView) {
                entity->completes << w.mid(1);
                continue;
            }
            if (w[0] == QLatin1String("exemption") && w.size() >= 2 && w.size() <= 4 && !entity->isView) {
                entity->exemptionCode = w[1];
                for (const QString& option : w.mid(2)) {
                    // Starts false for each option, so an unknown word fails without a branch of
                    // its own. carried= needs a whole number above zero: carried=0 and carried=x
                    // are both refused.
                    bool ok = false;
                    if (option.startsWith(QLatin1String("carried="))) {
                        entity->carriedCode = option.mid(8).toInt(&ok);
                        ok = ok && entity->carriedCode > 0;
                    } else if (option.startsWith(QLatin1String("free=")) && option.size() > 5) {
                        entity->exemptionFree = option.mid(5).split(QLatin1Char(','));
                        ok = true;
                    }
                    if (!ok)
                        fail(QStringLiteral("entity %1: exemption COL takes nothing more but carried=N and free=a,b").arg(entity->name));
                }
                continue;
            }
            // Allowed on views as well. Each line makes one group of columns, whose names are
            // checked in validate because the attributes may be declared further down.
            if (w[0] == QLatin1String("unique") || w[0] == QLatin1String("index")) {
                (w[0] == QLatin1String("unique") ? entity->uniqueGroups : entity->indexes) << w.mid(1);
                continue;
            }
            // The arrow alone tells the two sorts apart: ->> gives a list, -> a single record. In
            // "toVrelX -> VrelX a=b fk" the words from the fourth on are joins, or fk, in any
            // order.
            if (w.size() >= 3 && (w[1] == QLatin1String("->") || w[1] == QLatin1String("->>"))) {
                Relationship r;
                r.name = w[0];
                r.toMany = w[1] == QLatin1String("->>");
                r.destination = w[2];
                for (int i = 3; i < w.size(); ++i) {
                    if (w[i] == QLatin1String("fk")) {
                        r.foreignKey = true;
                        continue;
                    }
                    const QStringList pair = w[i].split(QLatin1Char('='));
                    if (pair.size() != 2)
                        fail(QStringLiteral("bad join ") + w[i]);
                    r.joins << Join{pair[0], pair[1]};
                }
                // Related records are found with a qualifier built from the joins alone, so a
                // relationship needs at least one.
                if (r.joins.isEmpty())
                    fail(QStringLiteral("relationship without join: ") + r.name);
                entity->relationships << r;
                continue;
            }
            if (w.size() < 2)
                fail(QStringLiteral("attribute without type: ") + line);
            // "fannKey int key generated" gives the column FANN_KEY, of type Integer, primary key,
            // generated and not null. A column= flag replaces the derived name, and "unique" adds
            // a group of this one column to the entity. The index is not set here but in
            // addEntity.
            Attribute a;
            a.name = w[0];
            a.column = defaultColumnName(a.name);
            if (!parseType(w[1], a))
                fail(QStringLiteral("unknown type ") + w[1]);
            for (int i = 2; i < w.size(); ++i) {
                const QString& f = w[i];
                if (f == QLatin1String("key")) { a.primaryKey = true; a.allowsNull = false; }
                else if (f == QLatin1String("generated")) a.generated = true;
                else if (f == QLatin1String("required")) a.allowsNull = false;
                else if (f == QLatin1String("unique")) entity->uniqueGroups << QStringList{a.name};
                else if (f.startsWith(QLatin1String("column="))) a.column = f.mid(7);
                else fail(QStringLiteral("unknown flag ") + f);
            }
            entity->attributes.push_back(a);
            continue;
        }
        if (procedure) {
            if (w.size() != 3)
                fail(QStringLiteral("argument needs: name mode attribute-or-type"));
            ProcedureArgument arg;
            // Argument names are put in lower case, while attribute names keep theirs because they
            // are looked up exactly as written.
            arg.name = w[0].toLower();
            const QString& m = w[1];
            if (m == QLatin1String("in")) arg.mode = ArgumentMode::In;
            else if (m == QLatin1String("out")) arg.mode = ArgumentMode::Out;
            else if (m == QLatin1String("inout")) arg.mode = ArgumentMode::InOut;
            else if (m == QLatin1String("key")) arg.mode = ArgumentMode::Key;
            else fail(QStringLiteral("unknown mode ") + m);
            // The third word is a type for a logic procedure and an attribute name for the others.
            // Only the type itself is kept: decimal(6,2) becomes Decimal, without its numbers.
            if (procedure->kind == ProcedureKind::Logic) {
                Attribute tmp;
                if (!parseType(w[2], tmp))
                    fail(QStringLiteral("unknown type ") + w[2]);
                arg.type = tmp.type;
            } else {
                arg.attribute = w[2];
            }
            procedure->arguments << arg;
            continue;
        }
        // Reached by an indented line at the top of the text or after a namespace line, which
        // closes the previous declaration without opening one.
        fail(QStringLiteral("line outside any declaration"));
    }
    // The last declaration has no following line to close it, so without this call it would be
    // lost.
    flush();
}

} // namespace orm
