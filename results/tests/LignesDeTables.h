#pragma once
// Rows of any table for the walks of the server's guards: a row is made from known rows (those of
// one diploma year), its parents and the rows its guards reach through made as needed, and read
// back by its key. Written as the database's owner.
#include "access/Model.h"
#include "database/Database.h"

#include <QVariantMap>

#include <map>

class LignesDeTables {
public:
    // connus: for an entity, the key of its known row; a column named as a known row's key names it.
    // valeurs: what a new row holds in those columns (the level, the semester of the diploma year).
    LignesDeTables(database::Database& proprietaire, int annee, std::map<QString, QVariantMap> connus, const QVariantMap& valeurs = {});

    // The row's values by attribute; empty when there is none.
    QVariantMap lire(const QString& entite, const QVariantMap& cle) const;
    // A new row of the entity with those values, the others its parents' or defaults; its key,
    // empty (and a test failure added) when the database refused it.
    QVariantMap creer(const QString& entite, QVariantMap ligne = {}, int profondeur = 0);
    // The known row of the entity, or a new one reaching the known rows through its guards' paths.
    QVariantMap ligneDe(const QString& entite);
    // "COL = value AND ..." naming the row by its key.
    QString ou(const QString& entite, const QVariantMap& cle) const;
    // The columns by which the entity's rows name other rows.
    QStringList jointures(const QString& entite) const;
    // Whether an attribute names a known row (a column the walks do not change).
    bool nommeUnConnu(const QString& attribut) const { return parNom_.contains(attribut); }

private:
    // The rows a path reaches through its to-many hops, made when missing.
    void rattacher(const QString& entite, const QVariantMap& cle, const QString& chemin);
    QVariant defaut(const orm::Attribute& a);

    database::Database& db_;
    int annee_;
    std::map<QString, QVariantMap> connus_;
    std::map<QString, QVariantMap> faits_; // parents made, by entity
    QVariantMap parNom_;
    int compteur_ = 700;
};
