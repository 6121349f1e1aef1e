// A new user's road to the teaching services: the curriculum made in its windows on a new
// embedded database, the hour code and mode in their panels, an activity of hours on the element,
// a teacher made responsible for it with hours taken, then the services window showing his hours
// and his sheet printed.
#include "ui_OEditionServices.h"
#include "ui_Superviseur.h"
#include "PremiersPas.h"

#include "OEditionServices.h"
#include "OGestionEditions.h"
#include "UtilResponsables.h"
#include "foundation/Value.h"

namespace {

class ParcoursServices : public PremiersPas {
public:
    // A call on the shared road, as the curriculum windows make it.
    QVariantMap appel(const char* procedure, const QVariantMap& avec)
    {
        QVariantMap resultat;
        EXPECT_TRUE(app->superDataBus()->executeProcedure(resultat, QLatin1String(procedure), avec)) << procedure;
        return resultat;
    }
};

TEST_F(ParcoursServices, DeLaBaseNeuveALaFicheDeService)
{
    ASSERT_NO_FATAL_FAILURE(maquetteParLesFenetres());

    // The first start gave the hour codes and modes; the tutorial code counts 1/1, as its
    // panel lists it.
    auto* codes = qobject_cast<OConstantePanneau*>(gestion("OGestionConstantes")->fenetre("OConstanteHoraireCodes"));
    ASSERT_TRUE(codes);
    app->toOutils()->load(9);
    bool td = false;
    for (const auto& r : codes->oconstEOD()->displayedObjects())
        td = td || (r->valueForKey("mhcoCode").toString() == "TD" && r->valueForKey("mhcoNumerateur").toInt() == 1
                    && r->valueForKey("mhcoDenominateur").toInt() == 1);
    ASSERT_TRUE(td);
    codes->oconstPanel()->close();
    const auto modes = app->superDataBus()->fetchArray("VrelMaquetteHoraireMode", "mhmoValidite = 'O'", {}, {});
    ASSERT_FALSE(modes.isEmpty());
    const QString mode = modes.first()->valueForKey("mhmoCode").toString();

    // The element of the track, an activity of 24 tutorial hours on it.
    const auto ecs = app->superDataBus()->fetchArray("VrelMaquetteEc", "fannKey = %@", {annee}, {});
    ASSERT_EQ(ecs.size(), 1);
    const QVariant mec = ecs.first()->valueForKey("mecKey");
    const QVariantMap lien = appel("pLmdInsMapMrepartition", {{"meckey", mec}, {"mhcocode", "TD"}, {"mhmocode", mode}, {"mapvaleur", "24"},
                                                             {"mapseuil", 30}, {"mapgroupe", 1}, {"fannkey", annee}});
    const auto aps = app->superDataBus()->fetchArray("VrelMaquetteRepartitionAp", "mrapKey = %@", {lien.value("mrapkey")}, {});
    ASSERT_EQ(aps.size(), 1);
    const QVariant ap = aps.first()->valueForKey("mapKey");

    // A teacher: his person and individual as the person files' stand-in makes them; his
    // function and assignment as the human-resources application writes them.
    const QVariantMap cree = appel("palstInsIndividuBve", {{"noindividu", 0}, {"persid", 0}, {"insccivilite", "M."}, {"insnomusuel", "LEBLANC"},
                                                          {"insnompatronymique", "LEBLANC"}, {"insprenom", "Marc"}, {"insindactivite", "Enseignant"},
                                                          {"insindcsituationfamille", "M"}});
    const QVariant pers = cree.value("persid"), no = cree.value("noindividu");
    ASSERT_FALSE(foundation::isEmptyValue(pers));
    app->superAdaptor()->insertRow("PalstAgentFonction", {{"noIndividu", no}, {"dDebut", QDate(annee - 5, 9, 1)}, {"temDossierAJour", "OUI"},
                                                          {"llFonction", "Maitre de conferences"}, {"lcEtablissement", app->univAbreviation()},
                                                          {"cCorps", "553"}, {"cCategorie", "PEU"}, {"nbHeuresService", 192},
                                                          {"nbHeuresDecharge", 0}, {"nbHeuresLimite", 384}, {"temCarriere", "O"}});

    // Responsible for the element, with 18 of its hours.
    appel("pLmdInsMresponsableEc", {{"meckey", mec}, {"persid", pers}, {"mbectype", "R"}, {"fannkey", annee}});
    appel("pLmdInsMchargesAp", {{"mapkey", ap}, {"persid", pers}, {"mcapvaleur", "18"}, {"fannkey", annee}});

    // The services window: the teacher and his hours.
    auto* services = qobject_cast<OEditionServices*>(gestion("OGestionEditions")->fenetre("OEditionServices"));
    ASSERT_TRUE(services);
    app->toOutils()->load(321);
    ASSERT_TRUE(services->attentePanel()->isVisible());
    services->attentePanel()->findChild<QAbstractButton*>("continuerButton")->click();
    ASSERT_TRUE(services->oconstPanel()->isVisible());
    ASSERT_EQ(services->intervenantEOD()->count(), 1);
    services->form()->intervenantTBV->selectRow(0, false);
    ASSERT_EQ(services->serviceEOD()->count(), 1);
    EXPECT_EQ(services->serviceEOD()->displayedObjects().first()->valueForKey("typeAction").toString(), "D");
    EXPECT_EQ(services->form()->oconstTRealise->text(), "18.00 HTD");
    // The human-resources link is off on a new installation: no file is read.
    EXPECT_EQ(services->intervenantEOD()->displayedObjects().first()->valueForKey("dossierAJour").toString(), "NON");

    // His definitive sheet.
    ui::RecordingWorkspace workspace;
    services->form()->imprimerDefinitifButton->click();
    ASSERT_EQ(workspace.opened().size(), 1);
    QFile pdf(workspace.opened().first());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    services->oconstPanel()->close();
    EXPECT_TRUE(app->isTVEnabled());
}

} // namespace
