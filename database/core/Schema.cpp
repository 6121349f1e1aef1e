/*
 * Builds the two objects the rest of the program shares: the data model, read from the model files
 * embedded as resources, and the registry of procedures that work on it. Each is built on the
 * first call of its accessor and kept until the program ends. The registry is filled by the
 * register functions declared here, then passed to exigerLesVersionsChargees, which wraps the
 * listed shared saves in a check of their version argument. That wrapping has to come after the
 * registrations, since it looks up procedures already present.
 */
#include "database/core/Schema.h"

#include "database/core/NomEtudiant.h"
#include "database/core/SauvegardesPartagees.h"

#include <QDir>

namespace orvanel {

// Declared here rather than through headers, so a signature that differs from its definition shows
// up at link time. A new group of procedures needs both a declaration here and a call in
// standardProcedures.
void registerSessionProcedures(database::ProcedureRegistry& r);
void registerPersonnesProcedures(database::ProcedureRegistry& r);
void registerPreferenceProcedures(database::ProcedureRegistry& r);
void registerConstantesProcedures(database::ProcedureRegistry& r);
void registerMaquetteParcoursProcedures(database::ProcedureRegistry& r);
void registerDiplomeProcedures(database::ProcedureRegistry& r);
void registerMaquetteUeProcedures(database::ProcedureRegistry& r);
void registerMaquetteEcProcedures(database::ProcedureRegistry& r);
void registerFormationDiplomeProcedures(database::ProcedureRegistry& r);
void registerTextesProcedures(database::ProcedureRegistry& r);
void registerMaquetteMutualisationProcedures(database::ProcedureRegistry& r);
void registerMaquetteEcAutresProcedures(database::ProcedureRegistry& r);
void registerChargesProcedures(database::ProcedureRegistry& r);
void registerFicheSemestresProcedures(database::ProcedureRegistry& r);
void registerExamensProcedures(database::ProcedureRegistry& r);
void registerEditionsExamensProcedures(database::ProcedureRegistry& r);
void registerFicheEtudiantsProcedures(database::ProcedureRegistry& r);
void registerBilanConstantesProcedures(database::ProcedureRegistry& r);
void registerInscriptionsProcedures(database::ProcedureRegistry& r);
void registerBilanPVProcedures(database::ProcedureRegistry& r);
void registerInscriptionsGrillesProcedures(database::ProcedureRegistry& r);
void registerBilanDiversProcedures(database::ProcedureRegistry& r);
void registerBilanRelevesProcedures(database::ProcedureRegistry& r);
void registerReportProcedures(database::ProcedureRegistry& r);
void registerTitreProcedures(database::ProcedureRegistry& r);
void registerFeuillesProcedures(database::ProcedureRegistry& r);
void registerMasquesLecteurProcedures(database::ProcedureRegistry& r);
void registerMasquesQcmProcedures(database::ProcedureRegistry& r);
void registerEnquetesProcedures(database::ProcedureRegistry& r);
void registerConstanteSupplementProcedures(database::ProcedureRegistry& r);
void registerVaeProcedures(database::ProcedureRegistry& r);
void registerEditionsProcedures(database::ProcedureRegistry& r);
void registerSurveillanceProcedures(database::ProcedureRegistry& r);
void registerEditionsDaeuProcedures(database::ProcedureRegistry& r);
void registerFormationSupplementProcedures(database::ProcedureRegistry& r);
void registerC2iProcedures(database::ProcedureRegistry& r);
void registerC2iCandidatsProcedures(database::ProcedureRegistry& r);
void registerC2iDetailProcedures(database::ProcedureRegistry& r);
void registerServicesProcedures(database::ProcedureRegistry& r);

std::shared_ptr<const orm::Model> standardModel()
{
    // C++ runs this initialiser once even when several threads arrive together. If loading or
    // validation throws, nothing is kept and the next call starts again from an empty model.
    static const std::shared_ptr<const orm::Model> model = [] {
        auto m = std::make_shared<orm::Model>();
        QDir dir(QStringLiteral(":/model"));
        // Sorting by name keeps the load order the same from run to run within each of the two
        // passes.
        const QStringList files = dir.entryList({QStringLiteral("*.model")}, QDir::Files, QDir::Name);
        // The shared namespace first, so that its tables exist before views read them.
        for (const QString& f : files)
            if (f.startsWith(QLatin1String("palst")))
                m->loadFile(dir.filePath(f));
        // The opposite test of the first pass, so each file is loaded exactly once. For example
        // a.model, palst1.model and z.model load as palst1, a, z. The prefix test is
        // case-sensitive.
        for (const QString& f : files)
            if (!f.startsWith(QLatin1String("palst")))
                m->loadFile(dir.filePath(f));
        // Runs after both passes, so that the check sees the whole model and not a part of it.
        m->validate();
        return m;
    }();
    return model;
}

// The reference stays valid until the program ends, and being const it lets callers add nothing
// after the build.
const database::ProcedureRegistry& standardProcedures()
{
    static const database::ProcedureRegistry registry = [] {
        database::ProcedureRegistry r;
        r.setValidatedRefusal(refusResultatValide);
        registerSessionProcedures(r);
        registerPersonnesProcedures(r);
        registerPreferenceProcedures(r);
        registerConstantesProcedures(r);
        registerMaquetteParcoursProcedures(r);
        registerDiplomeProcedures(r);
        registerMaquetteUeProcedures(r);
        registerMaquetteEcProcedures(r);
        registerFormationDiplomeProcedures(r);
        registerTextesProcedures(r);
        registerMaquetteMutualisationProcedures(r);
        registerMaquetteEcAutresProcedures(r);
        registerChargesProcedures(r);
        registerFicheSemestresProcedures(r);
        registerExamensProcedures(r);
        registerEditionsExamensProcedures(r);
        registerFicheEtudiantsProcedures(r);
        registerBilanConstantesProcedures(r);
        registerInscriptionsProcedures(r);
        registerBilanPVProcedures(r);
        registerInscriptionsGrillesProcedures(r);
        registerBilanDiversProcedures(r);
        registerBilanRelevesProcedures(r);
        registerReportProcedures(r);
        registerTitreProcedures(r);
        registerFeuillesProcedures(r);
        registerMasquesLecteurProcedures(r);
        registerMasquesQcmProcedures(r);
        registerEnquetesProcedures(r);
        registerConstanteSupplementProcedures(r);
        registerVaeProcedures(r);
        registerEditionsProcedures(r);
        registerSurveillanceProcedures(r);
        registerEditionsDaeuProcedures(r);
        registerFormationSupplementProcedures(r);
        registerC2iProcedures(r);
        registerC2iCandidatsProcedures(r);
        registerC2iDetailProcedures(r);
        registerServicesProcedures(r);
        // Must stay after every registration: a listed name not found yet is skipped silently and
        // would run without the check. Each one found is replaced by a wrapper holding the earlier
        // function. For example, pLmdUpdMue called with an empty mueversion is refused with 20944
        // before its body runs, unless it is nested in another procedure's call
        // (Imbrication::Appel).
        exigerLesVersionsChargees(r);
        return r;
    }();
    return registry;
}

} // namespace orvanel
