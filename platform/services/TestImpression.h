#pragma once
// The print test of the formula engine: writes a one-page PDF that shows the resources folder it
// was given, so that a user can check that printing works on the machine.
#include "services/ComponentException.h"

namespace services {

class TestImpression {
public:
    // Raises "impression/DossierIntrouvable" when the resources folder is missing and
    // "impression/EcritureImpossible" when the PDF cannot be written.
    void ouvrirImpression(const QString& dossierRessources, const QString& cheminPdf);
};

} // namespace services
