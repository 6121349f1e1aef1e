/*
 * Registers a factory for each reference-table panel under its class name, so that a panel is
 * built only when its factory is called.
 */
#include "FenetresConstantes.h"

#include "OConstanteBudgets.h"
#include "OConstanteDisciplines.h"
#include "OConstanteLocalisations.h"
#include "OConstanteSections.h"
#include "OConstantesSimples.h"

namespace {
// F must derive from OFenetre and take the manager in its constructor, as the factory returns the
// new panel through the base pointer. The name is turned into a QString at once and the lambda
// captures nothing, so the factory does not depend on the life of classe.
template <class F>
void fenetre(const char* classe)
{
    enregistrerFenetre(QString::fromLatin1(classe), [](OGestionModule* gestionnaire) -> std::unique_ptr<OFenetre> {
        return std::make_unique<F>(gestionnaire);
    });
}
} // namespace

void enregistrerFenetresConstantes()
{
    fenetre<OConstanteGrades>("OConstanteGrades");
    fenetre<OConstanteDomaines>("OConstanteDomaines");
    fenetre<OConstanteVocations>("OConstanteVocations");
    fenetre<OConstanteSpecialites>("OConstanteSpecialites");
    fenetre<OConstanteLangues>("OConstanteLangues");
    fenetre<OConstanteSections>("OConstanteSections");
    fenetre<OConstanteDisciplines>("OConstanteDisciplines");
    fenetre<OConstanteFilieres>("OConstanteFilieres");
    fenetre<OConstanteHoraireCodes>("OConstanteHoraireCodes");
    fenetre<OConstanteHoraireModes>("OConstanteHoraireModes");
    fenetre<OConstanteElements>("OConstanteElements");
    fenetre<OConstanteTypeEc>("OConstanteTypeEc");
    fenetre<OConstanteLocalisations>("OConstanteLocalisations");
    fenetre<OConstanteBudgets>("OConstanteBudgets");
    fenetre<OConstanteResponsabilites>("OConstanteResponsabilites");
}
