/*
 * Decides what the user may do, by querying rights and responsibility entities through the data
 * bus for the reference year. verifierAutorisation comes first: it yields the user key and fills
 * compteEOD_, the accounts that verifierIdentite searches. The checks then take two paths: flags
 * looked up by user key, through droitSurDiplome and droitSurAnnees, and responsibility, where
 * responsable compares the persId of the rows found with those accounts. annee_ and agent_ are
 * called again whenever a query needs them, so a change of year or user counts from the next check
 * on.
 */
#include "UtilAgent.h"

#include "KVADataBusOC.h"

using orm::Qualifier;

// Both refusal codes are negative, so a caller must test the answer before using it as a user key.
// A refusal returns before the accounts are fetched, which leaves compteEOD_ as it was.
qlonglong UtilAgent::verifierAutorisation(const QString& login)
{
    const auto rows = bus_->fetchEntityName(QStringLiteral("VrelDroitLogin"),
                                            Qualifier::parse(QStringLiteral("(dlogLogin = %@ or dlogLogin = %@) and dlogValide = 'O'"),
                                                             {login.toLower(), login.toUpper()}),
                                            {});
    if (rows.isEmpty())
        return PasDeLigne;
    if (rows.size() > 1)
        return PlusieursLignes;
    compteEOD_.setObjectArray(bus_->fetchEntityName(QStringLiteral("VVrelDroitCompte"),
                                                    Qualifier::parse(QStringLiteral("cptLogin = %@ or cptLogin = %@"),
                                                                     {login.toLower(), login.toUpper()}),
                                                    {}));
    return rows.first()->valueForKey(QStringLiteral("dlogKey")).toLongLong();
}

bool UtilAgent::verifierIdentite(qlonglong persId) const
{
    // A user may have several accounts, and one with this persId is enough. While no account is
    // loaded the answer is false.
    for (const auto& r : compteEOD_.displayedObjects())
        if (r->valueForKey(QStringLiteral("persId")).toLongLong() == persId)
            return true;
    return false;
}

bool UtilAgent::droitSurDiplome(const QString& flag, qlonglong fspnKey)
{
    // %K takes the flag as an attribute name while %@ and %d take values, so the arguments must
    // stay in the order year, user, flag, speciality.
    const auto rows = bus_->fetchEntityName(
        QStringLiteral("VrelDroitDiplome"),
        Qualifier::parse(QStringLiteral("fannKey = %@ and dlogKey = %d and %K = 'A' and toVrelFormationHabilitation.fspnKey = %d"),
                         {annee_(), agent_(), flag, fspnKey}),
        {});
    return !rows.isEmpty();
}

bool UtilAgent::aDroitPourDiplome(qlonglong fspnKey) { return droitSurDiplome(QStringLiteral("ddipMaquettes"), fspnKey); }
bool UtilAgent::aDroitPourComplements(qlonglong fspnKey) { return droitSurDiplome(QStringLiteral("ddipComplements"), fspnKey); }

bool UtilAgent::aDroitPourMaquette()
{
    // No speciality is asked for: one diploma of the year with ddipMaquettes at 'A' is enough,
    // whereas aDroitPourDiplome wants that flag on a given one.
    return !bus_->fetchEntityName(QStringLiteral("VrelDroitDiplome"),
                                  Qualifier::parse(QStringLiteral("fannKey = %@ and dlogKey = %d and ddipMaquettes = 'A'"),
                                                   {annee_(), agent_()}),
                                  {})
                .isEmpty();
}

QSet<QPair<qlonglong, int>> UtilAgent::diplomesAvecDroit(const QString& flag)
{
    // The rights rows give a fhabKey but the answer is made of speciality and level, so the two
    // entities are joined in memory. With a right on fhabKey 7 and a row 7 of speciality 12, level
    // 2, the set receives (12, 2). This takes two fetches at most, however many diplomas there
    // are.
    QSet<qlonglong> fhabKeys;
    for (const auto& d : bus_->fetchEntityName(QStringLiteral("VrelDroitDiplome"),
                                               Qualifier::parse(QStringLiteral("fannKey = %@ and dlogKey = %d and %K = 'A'"), {annee_(), agent_(), flag}), {}))
        fhabKeys.insert(d->valueForKey(QStringLiteral("fhabKey")).toLongLong());
    QSet<QPair<qlonglong, int>> out;
    if (fhabKeys.isEmpty())
        return out;
    for (const auto& h : bus_->fetchEntityName(QStringLiteral("VrelFormationHabilitation"), Qualifier::parse(QStringLiteral("fannKey = %@"), {annee_()}), {}))
        if (fhabKeys.contains(h->valueForKey(QStringLiteral("fhabKey")).toLongLong()))
            out.insert({h->valueForKey(QStringLiteral("fspnKey")).toLongLong(), h->valueForKey(QStringLiteral("fhabNiveau")).toInt()});
    return out;
}

bool UtilAgent::droitSurAnnees(const QString& entity, const QString& format, const QVariant& key, const QString& flag)
{
    // The format must take the year first and the key second, as the arguments are bound in that
    // order.
    const auto annees = bus_->fetchEntityName(entity, Qualifier::parse(format, {annee_(), key}), {});
    if (annees.isEmpty())
        return true; // an element or a unit that no diploma uses is open to all
    // One granted diploma year is enough. For an element used by (12, 1) and (12, 2), with the
    // right on level 2 alone, the first pass finds nothing and the second answers true; false
    // comes after all the years have been tried.
    for (const auto& row : annees) {
        const auto rights = bus_->fetchEntityName(
            QStringLiteral("VrelDroitDiplome"),
            Qualifier::parse(QStringLiteral("fannKey = %@ and dlogKey = %d and %K = 'A' and toVrelFormationHabilitation.fspnKey = %@ "
                                            "and toVrelFormationHabilitation.fhabNiveau = %@"),
                             {annee_(), agent_(), flag, row->valueForKey(QStringLiteral("fspnKey")),
                              row->valueForKey(QStringLiteral("fhabNiveau"))}),
            {});
        if (!rights.isEmpty())
            return true;
    }
    return false;
}

// The condition fspnKey > 0 drops rows without a positive speciality key, so an element that has
// no other rows counts as used by no diploma, and droitSurAnnees opens it to all.
static const QString rechercheEc = QStringLiteral("fspnKey > 0 and toVrelFormationAnnee.fannDebut = %@ and mecKey = %d");

bool UtilAgent::aDroitPourChargesEc(qlonglong mecKey)
{
    return droitSurAnnees(QStringLiteral("VVrelRechercheEc"), rechercheEc, mecKey, QStringLiteral("ddipCharges"));
}

bool UtilAgent::aDroitPourComplementsEc(qlonglong mecKey)
{
    return droitSurAnnees(QStringLiteral("VVrelRechercheEc"), rechercheEc, mecKey, QStringLiteral("ddipComplements"));
}

bool UtilAgent::aDroitPourInscriptionsEc(qlonglong mecKey)
{
    return droitSurAnnees(QStringLiteral("VVrelRechercheEc"), rechercheEc, mecKey, QStringLiteral("ddipIpedagogiques"));
}

bool UtilAgent::aDroitPourComplementsUe(qlonglong mueKey)
{
    return droitSurAnnees(QStringLiteral("VVrelRechercheUe"), QStringLiteral("toVrelFormationAnnee.fannDebut = %@ and mueKey = %d"),
                          mueKey, QStringLiteral("ddipComplements"));
}

bool UtilAgent::aDroitPourExamensEc(qlonglong eentKey)
{
    const auto exam = bus_->fetchEntityName(QStringLiteral("VrelExamenEntete"),
                                            Qualifier::parse(QStringLiteral("toVrelFormationAnnee.fannDebut = %@ and eentKey = %d"),
                                                             {annee_(), eentKey}),
                                            {});
    if (exam.isEmpty())
        return false; // no such examination this year: nothing to allow
    const auto& e = exam.first();
    // The person recorded on the examination passes without a diploma right, so this test precedes
    // the flag search. Anyone else is judged by ddipExamens on the diploma years that use the
    // examination's mecKey.
    if (verifierIdentite(e->valueForKey(QStringLiteral("persId")).toLongLong()))
        return true;
    return droitSurAnnees(QStringLiteral("VVrelRechercheEc"),
                          QStringLiteral("fspnKey > 0 and toVrelFormationAnnee.fannDebut = %@ and mecKey = %@"),
                          e->valueForKey(QStringLiteral("mecKey")), QStringLiteral("ddipExamens"));
}

bool UtilAgent::responsable(const QString& entity, const QString& format, qlonglong key)
{
    // Unlike in droitSurAnnees, finding no row means a refusal here. Several rows may match, and
    // one whose persId is among the user's accounts is enough, so verifierAutorisation must have
    // loaded them before.
    const auto rows = bus_->fetchEntityName(entity, Qualifier::parse(format, {annee_(), key}), {});
    for (const auto& r : rows)
        if (verifierIdentite(r->valueForKey(QStringLiteral("persId")).toLongLong()))
            return true;
    return false;
}

bool UtilAgent::aDroitCommeResponsableEc(qlonglong mecKey)
{
    return responsable(QStringLiteral("VrelMaquetteResponsableEc"),
                       QStringLiteral("toVrelFormationAnnee.fannDebut = %@ and mecKey = %d and mbecType = 'R'"), mecKey);
}

bool UtilAgent::aDroitCommeResponsableUe(qlonglong mueKey)
{
    return responsable(QStringLiteral("VrelMaquetteResponsableUe"),
                       QStringLiteral("toVrelFormationAnnee.fannDebut = %@ and mueKey = %d and mbueType = 'R'"), mueKey);
}

bool UtilAgent::aDroitCommeResponsableParcours(qlonglong mparKey)
{
    return responsable(QStringLiteral("VrelMaquetteResponsablePar"),
                       QStringLiteral("toVrelFormationAnnee.fannDebut = %@ and mparKey = %d and mbparType = 'R'"), mparKey);
}

bool UtilAgent::aDroitCommeResponsableDiplome(qlonglong fspnKey)
{
    return responsable(QStringLiteral("VrelFormationResponsabilite"),
                       QStringLiteral("toVrelFormationAnnee.fannDebut = %@ and fspnKey = %d and fresType = 'R'"), fspnKey);
}
