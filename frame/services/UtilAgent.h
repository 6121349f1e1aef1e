#pragma once
// The user's rights: the login table, the user's accounts and the rights queries.
#include "access/DisplayGroup.h"

#include <QPair>
#include <QSet>
#include <QVariant>

#include <functional>

class KVADataBusOC;

class UtilAgent {
public:
    // annee: the reference year; agent: the user key.
    UtilAgent(KVADataBusOC* bus, std::function<QVariant()> annee, std::function<qlonglong()> agent)
        : bus_(bus), annee_(std::move(annee)), agent_(std::move(agent))
    {
    }

    enum { PasDeLigne = -2000, PlusieursLignes = -1000 };
    // The user key, or a refusal code; fills the accounts of the login.
    qlonglong verifierAutorisation(const QString& login);
    bool verifierIdentite(qlonglong persId) const;
    orm::DisplayGroup& compteEOD() { return compteEOD_; }

    bool aDroitPourDiplome(qlonglong fspnKey);
    bool aDroitPourMaquette();
    bool aDroitPourComplements(qlonglong fspnKey);
    bool aDroitPourChargesEc(qlonglong mecKey);
    bool aDroitPourComplementsUe(qlonglong mueKey);
    bool aDroitPourComplementsEc(qlonglong mecKey);
    bool aDroitPourInscriptionsEc(qlonglong mecKey);
    bool aDroitPourExamensEc(qlonglong eentKey);
    bool aDroitCommeResponsableEc(qlonglong mecKey);
    bool aDroitCommeResponsableUe(qlonglong mueKey);
    bool aDroitCommeResponsableParcours(qlonglong mparKey);
    bool aDroitCommeResponsableDiplome(qlonglong fspnKey);
    // The diploma years of the reference year (speciality, level) on which the user holds that
    // right, read in one fetch for windows that write across diplomas.
    QSet<QPair<qlonglong, int>> diplomesAvecDroit(const QString& flag);

private:
    KVADataBusOC* bus_;
    std::function<QVariant()> annee_;
    std::function<qlonglong()> agent_;
    orm::DisplayGroup compteEOD_;

    bool droitSurDiplome(const QString& flag, qlonglong fspnKey);
    // Rights on the diploma years found by the qualifier over the given search view.
    bool droitSurAnnees(const QString& entity, const QString& format, const QVariant& key, const QString& flag);
    bool responsable(const QString& entity, const QString& format, qlonglong key);
};
