#pragma once
// The expected answers of the table of who may write what, read for one login: the walks of the
// server's guards and of the procedures both ask it.
#include "DroitsAttendus.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace droits_attendus {

// A login of a walk and what it holds.
struct Qui {
    QString nom;
    QStringList drapeaux; // its flags ("ddipBilan"...)
    QString ou;           // where it holds them: "ici" (the row's diploma year), "avant" (the year before), "niveau2", "autre" (another diploma)
    QString personne;     // the person its account names ("R:ue", "resp:examen", "equipe"...)
    QString liste;        // the parameter's list it is on
};

// Whether the login may write by one of the tokens of a line; empty when the table leaves it open
// (a right on "one of" the diploma years of a row whose level the walk cannot tell).
std::optional<bool> attendu(const QString& jetons, const Qui& q, bool ajout);

// The line of an entity's group, or null.
const Ligne* ligne(const QString& entite, const QString& groupe);

// Whether the server's answer to "entity.group operation login" differs from the table on purpose
// (a line of the list of differences, with its reason).
bool ecartVoulu(const QString& entiteGroupe, const QString& operation, const QString& login);

// The differences on purpose that name an entity, as "entity.group operation login" patterns
// ("*" for every login), for a walk to check that each is still seen.
struct EcartVoulu {
    QString entiteGroupe;
    QStringList operations;
    QString login;
    // Whether it stands for what the server did to "entity.group" by that operation and login.
    bool couvre(const QString& entiteGroupeVu, const QString& operation, const QString& loginVu) const;
};
QList<EcartVoulu> ecartsVoulus();

} // namespace droits_attendus
