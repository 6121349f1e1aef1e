/*
 * Connects the C2I windows to the rest of the application: it registers a factory for each window
 * name, supplies the tabs of the certificate window, routes table changes and checks the user's
 * right. The names registered here must match those used in menu() and routages().
 */
#include "OGestionC2I.h"

#include "OC2ICConstantes.h"
#include "OC2ICDocuments.h"
#include "OC2ICInscCompetences.h"
#include "OC2ICInscNotes.h"
#include "Superviseur.h"

void OGestionC2I::enregistrerFenetres()
{
    enregistrerFenetre(QStringLiteral("OC2ICConstantes"), [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OC2ICConstantes>(g); });
    enregistrerFenetre(QStringLiteral("OC2ICAttestations"), [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OC2ICAttestations>(g); });
    enregistrerFenetre(QStringLiteral("OC2ICCertificats"), [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OC2ICCertificats>(g); });
    // The tabs of validation by marks and by competences.
    OC2ICConstantes::fabriqueOnglets() = [](int colonne) -> std::unique_ptr<OC2IOnglet> {
        if (colonne == 1)
            return std::make_unique<OC2ICInscNotes>();
        if (colonne == 2)
            return std::make_unique<OC2ICInscCompetences>();
        return nullptr;
    };
}

QList<Routage> OGestionC2I::routages() const
{
    // All these tables lead to the certificate window, including VREL_INSCRIPTION_CNOTES, the one
    // the final list announces after a save.
    return {{{"VREL_C2I_ENTETE", "VREL_C2I_CONSTANTES", "VREL_C2I_JURY", "VREL_C2I_COMPETENCE", "VREL_C2I_REPART_EC_N1",
              "VREL_C2I_REPART_EC_N2", "VREL_C2I_REPART_EC_N3", "VREL_C2I_REPART_COMPETENCE_N1", "VREL_C2I_REPART_COMPETENCE_N2",
              "VREL_C2I_REPART_COMPETENCE_N3", "VREL_INSCRIPTION_CNOTES", "VREL_INSCRIPTION_CCOMPETENCE",
              "VREL_INSCRIPTION_CCOMPETENCE_X", "VREL_C2I_INSCRIPTION"},
             "OC2ICConstantes", true}};
}

bool OGestionC2I::autoriser(int)
{
    // Without a Superviseur the right cannot be read, so access is refused.
    auto* s = Superviseur::superviseur();
    if (s && s->aDroitPourC2I())
        return true;
    refuser(QStringLiteral("Vous n'avez pas les droits pour le C2I !"));
    return false;
}
