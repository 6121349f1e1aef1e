/*
 * Ties the curriculum's windows and tabs to the rest of the program by class name. The menu and
 * the table routes name a window as a string, and enregistrerFenetres() supplies the factory that
 * builds it under that same string. Tabs are registered in the same way with their window's class,
 * which creates them later. A name must therefore be spelled alike in the menu, the routes, the
 * registration and the window's own list of tabs.
 */
#include "OGestionMaquettes.h"

#include "OMaquetteDiplome.h"
#include "OMaquetteDiplomeParcours.h"
#include "OMaquetteEquipe.h"
#include "OMaquetteDiplomeDescriptif.h"
#include "OMaquetteUe.h"
#include "OMaquetteUeDescriptif.h"
#include "OMaquetteEc.h"
#include "OMaquetteEcAutres.h"
#include "OMaquetteEcCharges.h"
#include "OMaquetteEcDescriptif.h"
#include "OMaquetteDiplomeDiscipline.h"
#include "OMaquetteDiplomeDivers.h"
#include "OMaquetteDiplomePartenaire.h"
#include "OMaquetteDiplomeComplement.h"
#include "OMaquetteEcEcts.h"
#include "OMaquetteUeAilleurs.h"
#include "OMaquetteUeEcts.h"
#include "OMaquetteEcMutualisation.h"

// The tags lie in the hundred that centaines() declares, 1, so new entries must stay between 100
// and 199. The second field is a key given to enregistrerFenetre, not text for the user.
QList<EntreeMenu> OGestionMaquettes::menu() const
{
    return {
        {101, "OMaquetteDiplome", "Diplômes"},
        {102, "OMaquetteUe", "Unités d'enseignement"},
        {103, "OMaquetteEc", "Eléments constitutifs"},
        {104, "OMaquetteUeAilleurs", "U.E. suivies dans d'autres établissements"},
    };
}

// Says which window hears of a change to which tables. A window may have several entries, and a
// table may stand under several windows: VREL_MAQUETTE_EC is listed for both units and elements.
QList<Routage> OGestionMaquettes::routages() const
{
    // The reference tables the windows' combo boxes list, changed in their panels.
    const QStringList references = {"VREL_FORMATION_GRADE",  "VREL_FORMATION_DOMAINE", "VREL_FORMATION_VOCATION",
                                    "VREL_FORMATION_FILIERE", "VREL_MAQUETTE_TYPE_EC",  "VREL_CONSTANTE_RESPONSABILITE"};
    // `references +` builds a new list, so the element window gets eight tables while the other
    // two entries keep six. The fourteen tables of the second diploma entry are the ones that
    // rafraichissements() in OMaquetteDiplome.cpp shares out between the tree and the tabs; a
    // table added there needs its route here.
    return {
        {references, "OMaquetteDiplome", true},
        {references, "OMaquetteUe", true},
        {references + QStringList{"VREL_FORMATION_DISCIPLINE", "VREL_CONSTANTE_BUDGET"}, "OMaquetteEc", true},
        {{"VREL_FORMATION_SPECIALISATION", "VREL_FORMATION_HABILITATION", "VREL_FORMATION_INTERMEDIAIRE",
          "VREL_FORMATION_RESPONSABILITE", "VREL_FORMATION_COHABILITATION", "VREL_FORMATION_DISCIPLINAIRE", "VREL_FORMATION_XML",
          "VREL_FORMATION_COMPLEMENT_LINK", "VREL_FORMATION_ADMISSION", "VREL_FORMATION_DOCTORAT", "VREL_FORMATION_PROGRESSION",
          "VREL_MAQUETTE_PARCOURS", "VREL_MAQUETTE_RESPONSABLE_PAR", "VREL_MAQUETTE_COMPLEMENT_PAR"},
         "OMaquetteDiplome", true},
        {{"VREL_MAQUETTE_UE", "VREL_MAQUETTE_EC", "VREL_MAQUETTE_REPARTITION_EC", "VREL_MAQUETTE_RESPONSABLE_UE",
          "VREL_MAQUETTE_COMPLEMENT_UE"},
         "OMaquetteUe", false},
        {{"VREL_MAQUETTE_EC", "VREL_MAQUETTE_EC_LIBRE", "VREL_MAQUETTE_EC_LANGUES", "VREL_MAQUETTE_REPARTITION_APS",
          "VREL_MAQUETTE_REPARTITION_AP", "VREL_MAQUETTE_REPARTITION_GRP", "VREL_MAQUETTE_MUTUALISATION_AP",
          "VREL_MAQUETTE_RESPONSABLE_EC", "VREL_MAQUETTE_CHARGES_AP", "VREL_MAQUETTE_COMPLEMENT_EC", "VREL_EXAMEN_REPARTITION_ELT"},
         "OMaquetteEc", false},
        {{"VREL_MAQUETTE_UE_X", "VREL_MAQUETTE_UE_X_LANGUES"}, "OMaquetteUeAilleurs", false},
    };
}

// The base class takes the new state first, then each window that fenetre() returns. A class name
// that gives no window is skipped.
void OGestionMaquettes::setTVEnabled(bool on)
{
    OGestionModule::setTVEnabled(on);
    for (const auto& classe : fenetres())
        if (OFenetre* f = fenetre(classe))
            f->setTVEnabled(on);
}

// Only stores factories; no window or tab is built here. It must run before a window is created,
// because the diploma window's constructor already asks for its tabs by name. Within the method
// the order is free: the position of a diploma tab comes from OMaquetteDiplome::onglets(), not
// from its place here.
void OGestionMaquettes::enregistrerFenetres()
{
    enregistrerFenetre(QStringLiteral("OMaquetteDiplome"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OMaquetteDiplome>(g); });
    // The factories of diploma tabs receive only a parent object. These tabs get their record
    // later, through the keys that the window passes to selectionnerEOD.
    OMaquetteDiplome::enregistrerOnglet(QStringLiteral("OMaquetteDiplomeEquipe"),
                                        [](QObject* p) -> std::unique_ptr<OMaquetteOnglet> { return std::make_unique<OMaquetteDiplomeEquipe>(p); });
    OMaquetteDiplome::enregistrerOnglet(QStringLiteral("OMaquetteDiplomeParcours"),
                                        [](QObject* p) -> std::unique_ptr<OMaquetteOnglet> { return std::make_unique<OMaquetteDiplomeParcours>(p); });
    OMaquetteDiplome::enregistrerOnglet(QStringLiteral("OMaquetteDiplomeDescriptif"),
                                        [](QObject* p) { return std::make_unique<OMaquetteDiplomeDescriptif>(p); });
    enregistrerFenetre(QStringLiteral("OMaquetteUe"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OMaquetteUe>(g); });
    // A unit tab's factory receives the window itself, so the tab can reach what that window
    // offers, such as its list.
    OMaquetteUe::enregistrerOnglet(QStringLiteral("OMaquetteUeDescriptif"),
                                   [](OMaquetteUe* f) -> std::unique_ptr<OMaquetteOnglet> { return std::make_unique<OMaquetteUeDescriptif>(f); });
    OMaquetteUe::enregistrerOnglet(QStringLiteral("OMaquetteUeEquipe"),
                                   [](OMaquetteUe* f) -> std::unique_ptr<OMaquetteOnglet> { return std::make_unique<OMaquetteUeEquipe>(f); });
    enregistrerFenetre(QStringLiteral("OMaquetteEc"), [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OMaquetteEc>(g); });
    // An element tab's factory receives the display group of the elements besides the parent.
    OMaquetteEc::enregistrerOnglet(QStringLiteral("OMaquetteEcDescriptif"), [](QObject* p, orm::DisplayGroup* elements) {
        return std::make_unique<OMaquetteEcDescriptif>(p, elements);
    });
    OMaquetteDiplome::enregistrerOnglet(QStringLiteral("OMaquetteDiplomeDiscipline"),
                                        [](QObject* p) -> std::unique_ptr<OMaquetteOnglet> { return std::make_unique<OMaquetteDiplomeDiscipline>(p); });
    OMaquetteDiplome::enregistrerOnglet(QStringLiteral("OMaquetteDiplomeDivers"),
                                        [](QObject* p) -> std::unique_ptr<OMaquetteOnglet> { return std::make_unique<OMaquetteDiplomeDivers>(p); });
    OMaquetteDiplome::enregistrerOnglet(QStringLiteral("OMaquetteDiplomePartenaire"),
                                        [](QObject* p) -> std::unique_ptr<OMaquetteOnglet> { return std::make_unique<OMaquetteDiplomePartenaire>(p); });
    // The key differs from the class built, FenetreUeAilleurs. The menu and the routes use the
    // key, so renaming the class does not touch them, but changing the key does.
    enregistrerFenetre(QStringLiteral("OMaquetteUeAilleurs"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<FenetreUeAilleurs>(g); });
    OMaquetteDiplome::enregistrerOnglet(QStringLiteral("OMaquetteDiplomeComplement"),
                                        [](QObject* p) -> std::unique_ptr<OMaquetteOnglet> { return std::make_unique<OMaquetteDiplomeComplement>(p); });
    // Tabs of the unit and element windows, created by those windows by class name.
    // The descriptive texts of a unit or an element follow the list of their window.
    OMaquetteUe::enregistrerOnglet(QStringLiteral("OMaquetteUeEcts"), [](OMaquetteUe* f) -> std::unique_ptr<OMaquetteOnglet> {
        auto onglet = std::make_unique<OMaquetteUeEcts>(f);
        // The list is taken from the window when the tab is created, so oconstEOD() must already
        // give the right group at that moment. It is set before the tab is handed over, and so
        // before the window can load it.
        onglet->setOconstUeEOD(f->oconstEOD());
        return onglet;
    });
    OMaquetteEc::enregistrerOnglet(QStringLiteral("OMaquetteEcEcts"),
                                   [](QObject* p, orm::DisplayGroup* elements) -> std::unique_ptr<OMaquetteOnglet> {
                                       auto onglet = std::make_unique<OMaquetteEcEcts>(p);
                                       // The same link as for the unit's tab, except that the
                                       // group comes as an argument and not from the window.
                                       onglet->setOconstEcEOD(elements);
                                       return onglet;
                                   });
    // This tab and the two after it take the group in their constructor, so no setter call is
    // needed.
    OMaquetteEc::enregistrerOnglet(QStringLiteral("OMaquetteEcMutualisation"), [](QObject* p, orm::DisplayGroup* elements) { return std::make_unique<OMaquetteEcMutualisation>(p, elements); });
    OMaquetteEc::enregistrerOnglet(QStringLiteral("OMaquetteEcAutres"), [](QObject* p, orm::DisplayGroup* elements) { return std::make_unique<OMaquetteEcAutres>(p, elements); });
    OMaquetteEc::enregistrerOnglet(QStringLiteral("OMaquetteEcCharges"), [](QObject* p, orm::DisplayGroup* e) { return std::make_unique<OMaquetteEcCharges>(p, e); });
}
