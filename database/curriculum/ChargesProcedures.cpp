// The procedures of the teaching staff of an element and of their charges on its activities.
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

#include <QtMath>

namespace orvanel {

namespace {

using database::ProcedureContext;



// Hundredths, so that hours typed with two decimals compare exactly.
qlonglong centiemes(const QVariant& heures) { return qRound64(heures.toDouble() * 100.0); }

// Charges of the person on the activities linked to the element.
qlonglong chargesSurElement(ProcedureContext& c, const QVariant& mecKey, const QVariant& persId)
{
    // EXISTS rather than a join keeps each charge counted once, even when the activity is linked
    // to the element through several rows. No year enters the count, so a charge of another year
    // counts too, and so does one on an activity this element shares with others.
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 ch WHERE ch.PERS_ID = ? AND EXISTS "
                                   "(SELECT 1 FROM %2 rap WHERE rap.MAP_KEY = ch.MAP_KEY AND rap.MEC_KEY = ?)")
                        .arg(c.table(QStringLiteral("VrelMaquetteChargesAp")), c.table(QStringLiteral("VrelMaquetteRepartitionAp"))),
                    {persId, mecKey})
        .toLongLong();
}

// Guards the two changes that take a person off an element's staff: replacing him by another and
// removing him. It runs ahead of their writes, because a charge left behind would belong to
// someone no longer in the element's team.
void refuserSiCharges(ProcedureContext& c, const QVariant& mecKey, const QVariant& persId)
{
    if (chargesSurElement(c, mecKey, persId) > 0)
        c.refuse(20320, QStringLiteral("L'enseignant a encore des charges sur cet E.C."));
}

// The hours typed must be positive and within what nobody else has taken of the activity.
void verifierHeures(ProcedureContext& c, const QVariant& mapKey, const QVariant& persId)
{
    // Emptiness is tested before the number is read: an empty value converts to 0 and would
    // otherwise pass as a charge of zero hours.
    const QVariant valeur = c.argument(QStringLiteral("mcapvaleur"));
    if (foundation::isEmptyValue(valeur))
        c.refuse(20321, QStringLiteral("Pas de VALEUR saisie"));
    // Zero itself is accepted; a value is refused here once it is below zero after rounding to
    // hundredths.
    if (centiemes(valeur) < 0)
        c.refuse(20322, QStringLiteral("La valeur saisie est negative"));
    // The hours to share out are those of one group times the planned groups: 20 hours for 3
    // groups give 60. A missing number of hours counts as 0, which leaves nothing to take, and a
    // missing number of groups counts as 1.
    const auto ap = c.rows(QStringLiteral("SELECT COALESCE(MAP_VALEUR, 0) * COALESCE(MAP_GROUPE_PREVU, 1) FROM %1 WHERE MAP_KEY = ?")
                               .arg(c.table(QStringLiteral("VrelMaquetteAp"))),
                           {mapKey});
    // The COALESCE calls give a value even for an activity without hours or groups, so an empty
    // result means that the key matches no activity.
    if (ap.isEmpty())
        c.refuse(20323, QStringLiteral("A.P. inconnu"));
    // The person's own stored hours are left out, as the typed value replaces them. Counting them
    // would refuse a raise that fits: with 60 hours in all and 45.5 taken by others, someone
    // holding 10 can go up to 14.5.
    const QVariant autres = c.scalar(QStringLiteral("SELECT COALESCE(SUM(MCAP_VALEUR), 0) FROM %1 WHERE MAP_KEY = ? AND PERS_ID <> ?")
                                         .arg(c.table(QStringLiteral("VrelMaquetteChargesAp"))),
                                     {mapKey, persId});
    // Compared in hundredths, 14.5 against 60 and 45.5 becomes 1450 against 6000 - 4550 = 1450:
    // taking exactly what is left is accepted, and 14.51 is refused.
    if (centiemes(valeur) > centiemes(ap.first().value(0)) - centiemes(autres))
        c.refuse(20324, QStringLiteral("La Valeur saisie est SUPERIEURE au reste"));
}

// "SELECT surname first-name" of the person of a row of `entite`, by the row's key `cle`: the
// refusal of a save names him.
QString nomDeLaPersonne(ProcedureContext& c, const QString& entite, const QString& cle)
{
    // Builds the query's text without running it; its one placeholder is for the row's key. The
    // LEFT JOIN keeps the row when its person is not found, and the COALESCE calls stop one
    // missing name part from making the whole concatenation null.
    return QStringLiteral("SELECT COALESCE(p.PERS_LIBELLE, '') || ' ' || COALESCE(p.PERS_LC, '') FROM %1 m LEFT JOIN %2 p ON p.PERS_ID = m.PERS_ID "
                          "WHERE m.%3 = ?")
        .arg(c.table(entite), c.table(QStringLiteral("PalstPersonne")), cle);
}

} // namespace

void registerChargesProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdUpdMresponsableEc"), [](ProcedureContext& c) {
        const QVariant mec = c.argument(QStringLiteral("meckey"));
        const QVariant ancien = c.argument(QStringLiteral("persold"));
        const QVariant nouveau = c.argument(QStringLiteral("persid"));
        // The charges stay under the old person's identifier, so they block his replacement. When
        // both identifiers are the same, the save changes just his type and his charges are no
        // obstacle.
        if (ancien.toLongLong() != nouveau.toLongLong())
            refuserSiCharges(c, mec, ancien);
        // The member as the tab loaded him: another user's change since is not written over.
        const QString membres = c.table(QStringLiteral("VrelMaquetteResponsableEc"));
        // The row is found by the old person, since the update below may put another one in it.
        // From here on its own key designates it, for the version as for the update.
        const QVariant membre = c.scalar(QStringLiteral("SELECT MBEC_KEY FROM %1 WHERE MEC_KEY = ? AND PERS_ID = ? AND FANN_KEY = ?").arg(membres),
                                         {mec, ancien, c.argument(QStringLiteral("fannkey"))});
        if (foundation::isEmptyValue(membre))
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_RESPONSABLE_EC"));
        // This comes before the update: the name is read through the person stored in the row, who
        // would already be the new one afterwards.
        avancerVersionDuPlacement(c, QStringLiteral("VrelMaquetteResponsableEc"), QStringLiteral("mbecVersion"), QStringLiteral("mbecKey"), membre, 20973,
                                  QStringLiteral("Le membre %1 de l'équipe a été modifié par un autre utilisateur depuis son chargement : rien n'est "
                                                 "enregistré. Rechargez puis enregistrez de nouveau."),
                                  nomDeLaPersonne(c, QStringLiteral("VrelMaquetteResponsableEc"), QStringLiteral("MBEC_KEY")));
        c.update(QStringLiteral("VrelMaquetteResponsableEc"),
                 {{QStringLiteral("persId"), nouveau}, {QStringLiteral("mbecType"), c.argument(QStringLiteral("mbectype"))}},
                 {{QStringLiteral("mbecKey"), membre}});
    });
    r.add(QStringLiteral("pLmdDelMresponsableEc"), [](ProcedureContext& c) {
        const QVariant mec = c.argument(QStringLiteral("meckey"));
        const QVariant pers = c.argument(QStringLiteral("persid"));
        refuserSiCharges(c, mec, pers);
        // Removing no row means that the person was not in this element's team, which is reported
        // instead of passing for a success.
        if (c.remove(QStringLiteral("VrelMaquetteResponsableEc"), {{QStringLiteral("mecKey"), mec}, {QStringLiteral("persId"), pers}}) == 0)
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_RESPONSABLE_EC"));
    });

    r.add(QStringLiteral("pLmdInsMchargesAp"), [](ProcedureContext& c) {
        const QVariant ap = c.argument(QStringLiteral("mapkey"));
        const QVariant pers = c.argument(QStringLiteral("persid"));
        // The hours are checked against what the activity has left before the row is made; an
        // unknown activity is refused there too.
        verifierHeures(c, ap, pers);
        c.insert(QStringLiteral("VrelMaquetteChargesAp"), {{QStringLiteral("mapKey"), ap},
                                                            {QStringLiteral("persId"), pers},
                                                            {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))},
                                                            {QStringLiteral("mcapValeur"), c.argument(QStringLiteral("mcapvaleur"))}});
    });
    r.add(QStringLiteral("pLmdUpdMchargesAp"), [](ProcedureContext& c) {
        const QVariant ap = c.argument(QStringLiteral("mapkey"));
        const QVariant pers = c.argument(QStringLiteral("persid"));
        verifierHeures(c, ap, pers);
        // The charge as the panel loaded it: hours another user saved since are not written over.
        const QVariant charge = c.scalar(QStringLiteral("SELECT MCAP_KEY FROM %1 WHERE MAP_KEY = ? AND PERS_ID = ?").arg(c.table(QStringLiteral("VrelMaquetteChargesAp"))),
                                         {ap, pers});
        // This procedure changes an existing charge and does not create one: a person without a
        // charge on the activity gets an error.
        if (foundation::isEmptyValue(charge))
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_CHARGES_AP"));
        avancerVersionDuPlacement(c, QStringLiteral("VrelMaquetteChargesAp"), QStringLiteral("mcapVersion"), QStringLiteral("mcapKey"), charge, 20973,
                                  QStringLiteral("La charge de %1 a été modifiée par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez puis enregistrez de nouveau."),
                                  nomDeLaPersonne(c, QStringLiteral("VrelMaquetteChargesAp"), QStringLiteral("MCAP_KEY")));
        // Only the hours change: the activity and the person served to find the charge and stay as
        // they are.
        c.update(QStringLiteral("VrelMaquetteChargesAp"), {{QStringLiteral("mcapValeur"), c.argument(QStringLiteral("mcapvaleur"))}},
                 {{QStringLiteral("mcapKey"), charge}});
    });
}

} // namespace orvanel
