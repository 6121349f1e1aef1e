#pragma once
// What every registration window shares about a student's pedagogical registrations: semester
// parity, the behaviour of the exemption codes, the default code of a registration made from the
// grids, the "$" chains of the bulk procedures, the audit arguments and the refresh names.
// Plain values and functions, so that the windows and their tests agree without a window.
#include "CodesDispense.h"
#include "foundation/Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class Superviseur;

namespace inscriptions {

// Registrations below the semester name it by parity: 1 odd, 0 even (semesters 3 and 5 both give 1).
int parite(int semestre);

// The argument etat of the registering procedures.
constexpr int Desinscrire = 0;
constexpr int Inscrire = 1;

// Markers: imrueParcours "+" on a kept unit, "#" on a unit taken elsewhere (anything else is an
// ordinary unit); imrecTemoin "+" on an earlier element already carried into the current year.
inline const QString UeConservee = QStringLiteral("+");
inline const QString UeAilleurs = QStringLiteral("#");
bool estUeConservee(const QVariant& imrueParcours);
bool estUeAilleurs(const QVariant& imrueParcours);
bool estDejaBascule(const QVariant& imrecTemoin);

// The audit record key of a registration: its values joined by "-" ("idiplNumero-mrecKey").
QString cleMouchard(const QVariantList& valeurs);

// The refusals of an exemption, each an "IMPOSSIBLE..." text, in the order they are checked.
// Current code of the record, the chosen code as its text, the typed mark.
std::optional<QString> refusDispense(const QVariant& courant, const QString& nouveau, const QString& note);
// On a semester, after refusDispense: the justification a code needs.
std::optional<QString> refusDispenseSemestre(const QString& nouveau, const QString& justification);
// The quick exemption and the changes that only look at the current code.
std::optional<QString> refusChangement(const QVariant& courant);


// Credit totals of a list of unit or element registrations: items exempted with 10 or 99 count
// in neither; the acquired total takes the items whose result state is above 0.
struct LigneCredits {
    QVariant points;   // credits of the item (nothing counts as 0)
    QVariant etat;     // result state
    QVariant dispense; // exemption code
};
struct TotauxCredits {
    foundation::Decimal total;
    foundation::Decimal acquis;
};
TotauxCredits totauxCredits(const QList<LigneCredits>& lignes);

// "$" chains: every field of every item followed by "$", one more "$" closes the list; an empty
// list is "$". A field that is empty or holds "$" would shift every later item: no chain then.
std::optional<QString> chaine(const QList<QVariantList>& items);
struct UeChainee {
    QVariant mrueKey;
    int msemOrdre = 0; // the semester number, not its parity
};
struct EcChainee {
    QVariant mrueKey;
    QVariant mrecKey;
    int msemOrdre = 0;
};
std::optional<QString> chaineUes(const QList<UeChainee>& ues);
std::optional<QString> chaineEcs(const QList<EcChainee>& ecs);
std::optional<QString> chaineEtudiants(const QVariantList& idiplNumeros);

// The arguments of a procedure that writes its own audit row: the user's key and the
// application's alias.
QVariantMap argumentsAudit(const QVariant& agent, const QString& alias);
QVariantMap argumentsAudit(const Superviseur& superviseur);

// Names broadcast after a change of registrations (and audited as tables).
namespace tables {
inline const QString Semestre = QStringLiteral("VREL_INSCRIPTION_SEMESTRE");
inline const QString Ue = QStringLiteral("VREL_INSCRIPTION_UE");
inline const QString UeAilleurs = QStringLiteral("VREL_INSCRIPTION_UE_X");
inline const QString UeConservee = QStringLiteral("VREL_INSCRIPTION_UE_C");
inline const QString Ec = QStringLiteral("VREL_INSCRIPTION_EC");
inline const QString EcLibre = QStringLiteral("VREL_INSCRIPTION_EC_LIBRE");
inline const QString EcConserve = QStringLiteral("VREL_INSCRIPTION_EC_C");
inline const QString EcCarte = QStringLiteral("VREL_INSCRIPTION_EC_CARTE");
inline const QString EcRemplace = QStringLiteral("VREL_INSCRIPTION_EC_REMPLACE");
inline const QString EcPatrimoine = QStringLiteral("VREL_INSCRIPTION_EC_PATRIMOINE");
inline const QString Ap = QStringLiteral("VREL_INSCRIPTION_AP");
inline const QString Elt = QStringLiteral("VREL_INSCRIPTION_ELT");
// Changes of other modules the registration windows listen to.
inline const QString MaquetteUeAilleurs = QStringLiteral("VREL_MAQUETTE_UE_X");
inline const QString MasqueEntete = QStringLiteral("VREL_MASQUE_ENTETE");
inline const QString MasqueEdition = QStringLiteral("VREL_MASQUE_EDITION");
// The registration names, in the order above.
QStringList inscriptions();
} // namespace tables

} // namespace inscriptions
