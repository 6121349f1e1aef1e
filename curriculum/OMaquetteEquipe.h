#pragma once
// The teaching team of a curriculum item: the persons attached to it for a year, each with a
// responsibility type. A person found in the tab's own picker is added with the type of the combo;
// the selected member's person or type is changed, or the member removed. The diploma window
// hosts the team of a speciality, the unit window the team of a unit.
#include "ChoixResponsable.h"
#include "OMaquetteOnglet.h"

#include <QSet>

class OMaquetteEquipe : public OMaquetteOnglet {
    Q_OBJECT
public:
    // What differs between the teams.
    struct Description {
        QString entite;        // the members' entity
        QString format;        // the qualifier of the item's members
        bool avecAnnee;        // the qualifier's second placeholder is the year
        QString argument;      // its argument name ("fspnkey")
        QString type;          // attribute of the responsibility type ("fresType")
        QString argumentType;  // its argument name ("frestype")
        QString table;         // audited and broadcast
        QString ajouter, modifier, supprimer; // procedures
        QSet<QString> typesEnGras;
        QString formatMouchard; // record key of the audit from the item's key and the person
    };

    OMaquetteEquipe(Description d, QObject* parent);

    void load() override;

    UtilResponsables* toUtilResponsables() const { return choix_.toUtilResponsables(); }
    // persId of the selected member, 0 when none.
    QVariant mySecondaryKey() const { return cleSelection(0); }

protected:
    // The curriculum right on the item: its members of type "R" hold rights on it.
    virtual bool droitSurItem() const = 0;
    bool verifierAutres(int liste) override;
    void selectionAffichee(int liste, const orm::RecordPtr& record) override;

    Description d_;
    ChoixResponsable choix_;
};

class OMaquetteDiplomeEquipe : public OMaquetteEquipe {
    Q_OBJECT
public:
    explicit OMaquetteDiplomeEquipe(QObject* parent = nullptr);
    int myFspnKey() const { return portee().toInt(); }

protected:
    bool droitSurItem() const override;
    QWidget* creerVue() override;
};

class OMaquetteUeEquipe : public OMaquetteEquipe {
    Q_OBJECT
public:
    explicit OMaquetteUeEquipe(QObject* parent = nullptr);
    QVariant myMueKey() const { return portee(); }

protected:
    bool droitSurItem() const override;
    QWidget* creerVue() override;
};
