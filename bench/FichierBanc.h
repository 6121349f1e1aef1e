#pragma once
// The SQLite file a benchmark fills straight, row by row, in one transaction. Its rows name keys
// of tables it does not fill: the foreign keys are off.
#include "database/Database.h"
#include "database/core/Schema.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

struct FichierBanc {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<database::Database> db;

    explicit FichierBanc(const QString& nom)
    {
        path = dir.filePath(nom);
        database::ConnectionSettings s;
        s.path = path;
        db = std::make_unique<database::Database>(s, orvanel::standardModel());
        db->exec("PRAGMA foreign_keys = OFF");
        db->beginTransaction();
    }
    // One row: the table and its columns are the benchmark's own names, the values are bound.
    void inserer(const char* table, const QStringList& colonnes, const QVariantList& valeurs)
    {
        db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(QLatin1String(table), colonnes.join(','), QStringList(colonnes.size(), QStringLiteral("?")).join(',')),
                 valeurs);
    }
    void terminer() { db->commitTransaction(); }
};
