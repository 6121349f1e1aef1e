/*
 * Turns a description of one team (entity, qualifier, procedures, argument names) into a single
 * list and one type combo for the inherited tab, so both concrete teams run the same load,
 * selection and write paths. The person to write comes from the picker for an add or a change, and
 * from the selected row for a removal. Selecting a row feeds the combo and the picker, and the
 * procedure arguments read them back when the write runs. The concrete classes supply only their
 * constants, their right and their form.
 */
#include "OMaquetteEquipe.h"

#include "ControlHelpers.h"
#include "Superviseur.h"
#include "ui_OMaquetteDiplomeEquipe.h"
#include "ui_OMaquetteUeEquipe.h"

#include <QComboBox>

namespace {
const QString kType = QStringLiteral("oconstTResponsabilite");
}

// The description is moved into d_ before the body runs, so the body and its lambdas must read d_,
// never d. The lambdas capture this and look at d_ and choix_ when they are called, long after
// construction.
OMaquetteEquipe::OMaquetteEquipe(Description d, QObject* parent) : OMaquetteOnglet(parent), d_(std::move(d))
{
    // No leaf or no unit: the key 0 goes to the database, which decides.
    ajoutSansPortee = true;

    Liste l;
    l.prefixe = QStringLiteral("oconst");
    l.entite = d_.entite;
    l.format = d_.format;
    // The arguments must follow the placeholders of the qualifier: "fspnKey = %d and fannKey = %@"
    // takes the item's key first, then the year.
    if (d_.avecAnnee)
        l.argumentsFetch = {ArgumentFetch::Parent, ArgumentFetch::Annee};
    l.cle = QStringLiteral("persId");
    l.code = QStringLiteral("toPalstPersonne.persLibelle");
    l.table = d_.table;
    l.tri = {orm::SortOrdering::ascending(QStringLiteral("toPalstPersonne.persLibelle")),
             orm::SortOrdering::ascending(QStringLiteral("toPalstPersonne.persLc")), orm::SortOrdering::descending(d_.type)};
    l.colonnes = {{QStringLiteral("toPalstPersonne.persLibelle"), QStringLiteral("Nom")},
                  {QStringLiteral("toPalstPersonne.persLc"), QStringLiteral("Prénom")},
                  {d_.type, QStringLiteral("Type")},
                  {QStringLiteral("fannKey"), QStringLiteral("Année")}};
    l.messageSelection = QStringLiteral("Il n'y a rien dans la sélection !");
    // Evaluated when the procedure's arguments are collected, so it gives the person shown in the
    // picker at that moment.
    const auto personne = [this] { return choix_.persId(); };
    l.ajouter = Procedure{d_.ajouter,
                          {Argument::portee(d_.argument), Argument::calcule(QStringLiteral("persid"), personne),
                           Argument::combo(d_.argumentType, kType), Argument::annee(QStringLiteral("fannkey"))}};
    // The member as loaded: "fresType" goes with "fresVersion".
    const QString prefixe = d_.type.chopped(4);
    // The person can be replaced: "persid" carries the picker's person and "persold" the one still
    // stored in the selected row. The version names come from the type attribute without its last
    // four letters, so "mbueType" gives the argument "mbueversion" and the attribute
    // "mbueVersion". A type attribute must therefore end in "Type".
    l.modifier = Procedure{d_.modifier,
                           {Argument::portee(d_.argument), Argument::calcule(QStringLiteral("persid"), personne),
                            Argument::ligne(QStringLiteral("persold"), QStringLiteral("persId")),
                            Argument::combo(d_.argumentType, kType), Argument::annee(QStringLiteral("fannkey")),
                            Argument::version(prefixe.toLower() + QStringLiteral("version"), prefixe + QStringLiteral("Version"))}};
    // The year of the removed row: the person's rows of the other years stay.
    l.supprimer = Procedure{d_.supprimer,
                            {Argument::portee(d_.argument), Argument::ligne(QStringLiteral("persid"), QStringLiteral("persId")),
                             Argument::ligne(QStringLiteral("fannkey"), QStringLiteral("fannKey"))}};
    l.enGras = [this](const orm::RecordPtr& r) { return d_.typesEnGras.contains(r->valueForKey(d_.type).toString()); };
    l.droit = [this] { return droitSurItem(); };
    // Disabled until the edit state and the right on a chosen item enable them.
    l.boutonsAuChargement = false;
    // With the format "%1-%2", item 12 and person 345 give "12-345". auditer asks for this key
    // before it broadcasts the change.
    l.cleMouchard = [this](Operation op) {
        // The removed row's person; the picker's for an add or a change.
        const QVariant personne = op == Operation::Supprimer ? cleSelection(0) : choix_.persId();
        return d_.formatMouchard.arg(chaine(portee()), chaine(personne));
    };
    ajouterListe(std::move(l));

    Combo type;
    type.outlet = kType;
    type.entite = QStringLiteral("VrelConstanteResponsabilite");
    type.tri = QStringLiteral("cresPriorite");
    type.cleCode = QStringLiteral("cresCode");
    type.cleLibelle = QStringLiteral("cresLibelle");
    // The first item by priority is preselected, so an add has a type even if the user never
    // opened the combo.
    type.selectionnePremier = true;
    ajouterCombo(type);
}

void OMaquetteEquipe::load()
{
    OMaquetteOnglet::load();
    choix_.load(view());
}

// The list declares no fields, so this check of the picker is the only one made on the input of an
// add or a change. A removal does not come here.
bool OMaquetteEquipe::verifierAutres(int) { return choix_.verifier(); }

// Reached on each selection change of the list. With no fields declared, this is where the row
// gets into the input controls; without a row the picker receives the key 0.
void OMaquetteEquipe::selectionAffichee(int, const orm::RecordPtr& record)
{
    // Without a row the type stays as it was: an add takes it.
    if (record)
        ControlHelpers::selectionnerValeur(chaine(record->valueForKey(d_.type)), outlet<QComboBox>(kType));
    choix_.montrer(record ? record->valueForKey(QStringLiteral("persId")) : QVariant(0));
}

// ---------------------------------------------------------------------------------------------

OMaquetteDiplomeEquipe::OMaquetteDiplomeEquipe(QObject* parent)
    : OMaquetteEquipe({QStringLiteral("VrelFormationResponsabilite"), QStringLiteral("fspnKey = %d and fannKey = %@"), true,
                       QStringLiteral("fspnkey"), QStringLiteral("fresType"), QStringLiteral("frestype"),
                       QStringLiteral("VREL_FORMATION_RESPONSABILITE"), QStringLiteral("pLmdInsFresponsabilite"),
                       QStringLiteral("pLmdUpdFresponsabilite"), QStringLiteral("pLmdDelFresponsabilite"), {QStringLiteral("R")},
                       QStringLiteral("%1-%2")},
                      parent)
{
}

// The right depends on the speciality, which is the tab's scope, so the answer can change each
// time another item is selected.
bool OMaquetteDiplomeEquipe::droitSurItem() const
{
    return aDroitPourDiplome(myFspnKey());
}

QWidget* OMaquetteDiplomeEquipe::creerVue()
{
    // The form object is local and may go: the widgets it creates are children of w, which the
    // base tab keeps and deletes.
    auto* w = new QWidget;
    Ui::OMaquetteDiplomeEquipe form;
    form.setupUi(w);
    return w;
}

// This qualifier has no year, so the rows of a unit are listed for every year, while an add or a
// change still sends the reference year. Both "R" and "S" members are shown in bold here.
OMaquetteUeEquipe::OMaquetteUeEquipe(QObject* parent)
    : OMaquetteEquipe({QStringLiteral("VrelMaquetteResponsableUe"), QStringLiteral("mueKey = %@"), false,
                       QStringLiteral("muekey"), QStringLiteral("mbueType"), QStringLiteral("mbuetype"),
                       QStringLiteral("VREL_MAQUETTE_RESPONSABLE_UE"), QStringLiteral("pLmdInsMresponsableUe"),
                       QStringLiteral("pLmdUpdMresponsableUe"), QStringLiteral("pLmdDelMresponsableUe"),
                       {QStringLiteral("R"), QStringLiteral("S")}, QStringLiteral("%1-%2")},
                      parent)
{
}

bool OMaquetteUeEquipe::droitSurItem() const { return aDroitPourMaquette(); }

QWidget* OMaquetteUeEquipe::creerVue()
{
    auto* w = new QWidget;
    Ui::OMaquetteUeEquipe form;
    form.setupUi(w);
    return w;
}
