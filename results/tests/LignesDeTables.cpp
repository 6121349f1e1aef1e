/*
 * Builds table rows on demand for tests, using the entity model to find columns, keys and
 * relationships. ligneDe hands back a known or already made key, or calls creer, which makes
 * missing parents recursively, fills the remaining columns and inserts; rattacher then follows
 * guard paths and adds a child row where a to-many hop finds none. Key maps travel between the
 * methods, and an empty one means there is no row. faits_ and compteur_ are shared by all calls,
 * so the rows made depend on call order.
 */
#include "LignesDeTables.h"

#include "access/Model.h"

#include <QDateTime>

#include <gtest/gtest.h>

LignesDeTables::LignesDeTables(database::Database& proprietaire, int annee, std::map<QString, QVariantMap> connus, const QVariantMap& valeurs)
    : db_(proprietaire), annee_(annee), connus_(std::move(connus)), parNom_(valeurs)
{
    // connus_ is read here because connus has been moved from. insert replaces a value of the same
    // name, so a known key wins over valeurs.
    for (const auto& [entite, cle] : connus_)
        parNom_.insert(cle);
}

QVariantMap LignesDeTables::lire(const QString& nom, const QVariantMap& cle) const
{
    const orm::Entity& e = db_.model().entityOrThrow(nom);
    // An empty key would leave the WHERE clause without a condition.
    if (cle.isEmpty())
        return {};
    QStringList colonnes, conditions;
    QVariantList valeurs;
    for (const auto& a : e.attributes)
        colonnes << a.column;
    for (auto it = cle.begin(); it != cle.end(); ++it) {
        conditions << e.attribute(it.key())->column + QStringLiteral(" = ?");
        valeurs << it.value();
    }
    const auto l = db_.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1").arg(colonnes.join(", "), db_.tableFor(e.name), conditions.join(" AND ")),
                            valeurs);
    QVariantMap ligne;
    // Values are matched by position, so this must follow the same attribute order as colonnes.
    // When no row is found the map stays empty.
    for (int i = 0; i < int(e.attributes.size()) && !l.isEmpty(); ++i)
        ligne.insert(e.attributes[i].name, l.first().value(i));
    return ligne;
}

QVariant LignesDeTables::defaut(const orm::Attribute& a)
{
    switch (a.type) {
    case orm::AttributeType::Integer:
        return compteur_++;
    case orm::AttributeType::Decimal:
        return 1;
    case orm::AttributeType::Date:
        return QDate(annee_, 10, 1);
    case orm::AttributeType::DateTime:
        return QDateTime(QDate(annee_, 10, 1), QTime(9, 0));
    case orm::AttributeType::Data:
        return QByteArray("x");
    // A key keeps the last digits, the ones that change: with width 2, 700 gives "00" and 701
    // gives "01". Other text keeps the front: with width 3, 700 gives "x70".
    default:
        // A code may have to be unique: each row its own.
        return a.primaryKey ? QString::number(compteur_++).right(qMax(1, a.width)) : QStringLiteral("x%1").arg(compteur_++).left(qMax(1, a.width));
    }
}

QVariantMap LignesDeTables::creer(const QString& nom, QVariantMap ligne, int profondeur)
{
    const orm::Model& model = db_.model();
    const orm::Entity& e = model.entityOrThrow(nom);
    // The depth test ends cycles between entities, which faits_ cannot do because it is filled
    // only after the recursion returns. Rows at depth 0 to 4 may make parents; one at depth 5
    // makes none.
    for (const auto& r : e.relationships) {
        const orm::Entity* d = model.entity(r.destination);
        if (r.toMany || !d || d->isView || profondeur > 4)
            continue;
        bool fait = true;
        for (const auto& j : r.joins)
            fait = fait && ligne.contains(j.sourceAttribute);
        if (fait)
            continue;
        // A parent made once serves every row that needs one.
        QVariantMap cle = connus_.count(r.destination) ? connus_.at(r.destination) : faits_.count(r.destination) ? faits_.at(r.destination) : QVariantMap{};
        if (cle.isEmpty()) {
            cle = creer(r.destination, {}, profondeur + 1);
            if (!cle.isEmpty())
                faits_[r.destination] = cle;
        }
        if (cle.isEmpty())
            continue;
        // The whole parent row is read because a join may target an attribute outside its key.
        const QVariantMap parent = lire(r.destination, cle);
        for (const auto& j : r.joins)
            if (!ligne.contains(j.sourceAttribute))
                ligne.insert(j.sourceAttribute, parent.value(j.destinationAttribute));
    }
    // A row reaching a known one through a to-many relationship names it.
    for (const auto& r : e.relationships)
        if (r.toMany && connus_.count(r.destination)) {
            const QVariantMap connu = lire(r.destination, connus_.at(r.destination));
            for (const auto& j : r.joins)
                if (!ligne.contains(j.sourceAttribute) && !e.attribute(j.sourceAttribute)->generated)
                    ligne.insert(j.sourceAttribute, connu.value(j.destinationAttribute));
        }
    // Each step fills only what is still unset, so the order sets the priority: given values,
    // parents, known children, shared names, then defaults.
    for (const auto& a : e.attributes)
        if (!ligne.contains(a.name) && !a.generated && parNom_.contains(a.name))
            ligne.insert(a.name, parNom_.value(a.name));
    for (const auto& a : e.attributes)
        if (!ligne.contains(a.name) && !a.generated && (a.primaryKey || !a.allowsNull))
            ligne.insert(a.name, defaut(a));
    QVariant genere;
    try {
        genere = db_.insertRow(nom, ligne);
    } catch (const std::exception& x) {
        // ADD_FAILURE marks the test failed but lets it run on, so callers have to handle the
        // empty key.
        ADD_FAILURE() << nom.toStdString() << " : " << x.what();
        return {};
    }
    QVariantMap cle;
    for (const auto* k : e.primaryKeys())
        cle.insert(k->name, k->generated ? genere : ligne.value(k->name));
    return cle;
}

void LignesDeTables::rattacher(const QString& nom, const QVariantMap& cle, const QString& chemin)
{
    const orm::Model& model = db_.model();
    QString courante = nom;
    QVariantMap ligne = lire(nom, cle);
    const QStringList pas = chemin.split('.');
    // The last segment is not followed: in "a.b.c" only a and b are hops.
    for (int i = 0; i + 1 < pas.size() && !ligne.isEmpty(); ++i) {
        const orm::Relationship* r = model.entityOrThrow(courante).relationship(pas[i]);
        QVariantMap suivante;
        if (r->toMany) {
            QVariantMap enfant;
            // The join values serve twice, as search conditions and then as the new child's
            // starting values, which tie it to the current row.
            for (const auto& j : r->joins)
                enfant.insert(j.destinationAttribute, ligne.value(j.sourceAttribute));
            // A related row already there serves; else one is made.
            suivante = lire(r->destination, enfant);
            if (suivante.isEmpty()) {
                const QVariantMap cleEnfant = creer(r->destination, enfant, 0);
                suivante = cleEnfant.isEmpty() ? QVariantMap{} : lire(r->destination, cleEnfant);
            }
        } else {
            QVariantMap cleParent;
            for (const auto& j : r->joins)
                cleParent.insert(j.destinationAttribute, ligne.value(j.sourceAttribute));
            // A to-one hop only reads: a missing parent is not made, and the walk ends there.
            suivante = lire(r->destination, cleParent);
        }
        courante = r->destination;
        ligne = suivante;
    }
}

QVariantMap LignesDeTables::ligneDe(const QString& nom)
{
    if (connus_.count(nom))
        return connus_.at(nom);
    // A row made already as another's parent serves.
    const QVariantMap cle = faits_.count(nom) ? faits_.at(nom) : creer(nom, {}, 0);
    if (cle.isEmpty())
        return {};
    // Stored before the guards are walked, so that a row made by rattacher needing a parent of
    // this entity takes this one.
    faits_[nom] = cle;
    for (const auto& g : db_.model().entityOrThrow(nom).guards)
        if (g.kind == orm::EntityGuard::Kind::Right && g.path.contains('.'))
            rattacher(nom, cle, g.path);
    return cle;
}

QString LignesDeTables::ou(const QString& nom, const QVariantMap& cle) const
{
    const orm::Entity& e = db_.model().entityOrThrow(nom);
    QStringList ou;
    // Text is quoted and other types are written bare: a number 5 and a text EX1 give "A = 5 AND B
    // = 'EX1'".
    for (auto it = cle.begin(); it != cle.end(); ++it)
        ou << QStringLiteral("%1 = %2").arg(e.attribute(it.key())->column,
                                             e.attribute(it.key())->type == orm::AttributeType::Text ? QStringLiteral("'%1'").arg(it.value().toString())
                                                                                                      : it.value().toString());
    return ou.join(QStringLiteral(" AND "));
}

QStringList LignesDeTables::jointures(const QString& nom) const
{
    QStringList j;
    // To-many relationships count too, and a name appears again when several joins use it.
    for (const auto& r : db_.model().entityOrThrow(nom).relationships)
        for (const auto& x : r.joins)
            j << x.sourceAttribute;
    return j;
}
