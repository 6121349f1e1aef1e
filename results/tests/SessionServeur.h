#pragma once
// One session of a login on the shared PostgreSQL database, as psql would open it: statements
// typed by a member of staff, which the server alone checks.
#include "TestBackends.h"
#include "database/Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// One session of a login, as psql would open it.
class Session {
public:
    Session(const database::ConnectionSettings& s, const QString& login, const QString& motDePasse)
        : nom_(QStringLiteral("session-") + login)
    {
        database::ConnectionSettings du = s;
        du.user = login;
        du.password = motDePasse;
        db_ = testing_support::sideConnection(nom_, du);
        ouverte_ = db_.isOpen();
        erreur_ = db_.lastError().text();
    }
    ~Session()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(nom_);
    }
    bool ouverte() const { return ouverte_; }
    const QString& erreur() const { return erreur_; }
    // The server's error text, empty when the statement passed.
    QString executer(const QString& sql, const QVariantList& valeurs = {})
    {
        QSqlQuery q(db_);
        // Without values the text goes as psql sends it (SET and CREATE cannot be prepared).
        bool fait = false;
        if (valeurs.isEmpty()) {
            fait = q.exec(sql);
        } else {
            q.prepare(sql);
            for (const auto& v : valeurs)
                q.addBindValue(v);
            fait = q.exec();
        }
        if (fait)
            return {};
        return q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
    }
    // The statements in one transaction, then rolled back: the first one's error, empty when all
    // passed. Nothing of them stays.
    QString essayer(const QStringList& instructions)
    {
        QString erreur = executer(QStringLiteral("BEGIN"));
        for (const QString& sql : instructions) {
            if (!erreur.isEmpty())
                break;
            erreur = executer(sql);
        }
        executer(QStringLiteral("ROLLBACK"));
        return erreur;
    }
    QVariant valeur(const QString& sql, const QVariantList& valeurs = {})
    {
        QSqlQuery q(db_);
        q.prepare(sql);
        for (const auto& v : valeurs)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }

    // Every row of a query, its columns joined by "|".
    QStringList lignes(const QString& sql)
    {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        QStringList l;
        if (!q.exec(sql))
            return {q.lastError().text()};
        while (q.next()) {
            QStringList colonnes;
            for (int i = 0; i < q.record().count(); ++i)
                colonnes << q.value(i).toString();
            l << colonnes.join(QLatin1Char('|'));
        }
        return l;
    }

private:
    QString nom_;
    QSqlDatabase db_;
    bool ouverte_ = false;
    QString erreur_;
};

