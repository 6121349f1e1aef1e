#pragma once
// Formulas of element marks over examination-element codes: checks them against the examination
// elements of the database, lists the codes they use and evaluates them for a student's values.
// Every failure of the engine becomes an "ERREUR..." alert and a negative answer.
#include "services/Formule.h"
#include "services/TestImpression.h"

#include <QString>

#include <functional>
#include <optional>

class KVADataBusOC;

class UtilFormules {
public:
    // The full path of a new temporary file for a name and a type ("Dossier_Inscription", "pdf").
    using FichierTemporaire = std::function<QString(const QString& nom, const QString& type)>;

    // dossierRessources: the application's resources folder, given to the print test.
    UtilFormules(KVADataBusOC* dataBus, QString dossierRessources = {}, FichierTemporaire fichierTemporaire = {});

    // Every code must be the eeltCode of a VrelExamenElement; an empty formula is valid.
    bool analyserFormule(const QString& formule);
    // pourValeurs: "_EX1$12$_EX2$14,5$": "_" names the code the following numbers go to; the item
    // after the last "$" is ignored. A negative value (an absence code) is the answer whatever
    // the formula; else the formula's value, or nothing when it cannot be computed.
    std::optional<double> evaluerFormule(const QString& formule, const QString& pourValeurs);
    // Each code of the formula followed by "$"; empty for an empty formula or a failure.
    QString recupererElements(const QString& formule);
    bool element(const QString& code, const QString& estPresentDansFormule);
    // "Erreur Syntaxe Formule : '<formule>'\n<name after its first "/"> => '<reason before "Stack">'"
    static QString traitementExceptionJava(const services::ComponentException& exception, const QString& pourFormule);
    bool lancerImpression();

private:
    KVADataBusOC* dataBus_;
    QString dossierRessources_;
    FichierTemporaire fichierTemporaire_;
    services::GrammaireFormule myGrammaire;
    services::Contexte myContexte;
    services::TestImpression myImpression;

    void alerteErreur(const services::ComponentException& e, const QString& formule);
};
