#pragma once
// A shared database of the small faculty with the computing licence's curriculum and the server's
// guards, and the logins that try it with psql, each with rights of its own.
#include "MaquetteBilan.h"
#include "OracleDroits.h"
#include "SessionServeur.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

class BaseDroitsServeur : public ::testing::Test, public MaquetteBilan {
protected:
    // Skips without a PostgreSQL server.
    void SetUp() override;

    // A login of the application: its rights on those diploma years (each of its own year), an
    // account naming that person, a place on that parameter's list; its session under `nom`.
    Session& creerLogin(const QString& nom, const QString& login, const std::map<qlonglong, QStringList>& droits, qlonglong persId = 0,
                        const QString& liste = {});
    Session& s(const QString& nom) { return *sessions.at(nom); }
    // The logins of the walks of the rights: each right alone on the computing licence's first
    // level of the year, all of them the year before, at its second level and on the mathematics
    // licence; an account for each person of `personnes` (see kPersonnes); one login on each list
    // of the parameters; one with nothing. Each in `logins`.
    void creerLesLogins(const std::map<QString, qlonglong>& personnes);
    // The persons of the walks: one responsible "R" of each kind, the examination's, a team member.
    static const QStringList kPersonnes;
    qlonglong habilitation(qlonglong spe, int annee, int niveau);

    // The computing licence's own block 2 of the year: its unit's placement, an element placed in
    // it and an examination of that element (of that responsible person); the diploma's SISE code.
    struct Bloc2 {
        qlonglong mrueUe3 = 0, ec = 0, mrec = 0, eent = 0;
    };
    Bloc2 bloc2(const QVariant& responsable = {});
    // The rows of the computing licence the walks start from, by entity.
    std::map<QString, QVariantMap> connus(const Bloc2& b, qlonglong idipl, qlonglong dlogKey, qlonglong persId) const;
    // What the rows made beside them hold so as to be the first level's: its level, a semester of
    // it, the number of its student (42).
    static QVariantMap valeursDuNiveau1() { return {{"idiplAnneeSuivie", 1}, {"msemOrdre", 2}, {"etudNumero", 42}, {"terrObjet", 42}}; }

    QString jeton;
    database::ConnectionSettings reglages;
    std::unique_ptr<database::Database> proprietaire;
    testing_support::Faculty faculty;
    std::map<QString, qlonglong> cles; // login keys by name
    std::map<QString, std::unique_ptr<Session>> sessions;
    QList<droits_attendus::Qui> logins;
};
