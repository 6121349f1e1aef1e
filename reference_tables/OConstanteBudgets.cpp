/*
 * Describes the budget panel for OConstantePanneau, which does the fetching, field filling and
 * procedure calls, and adds the parts tied to the reference year and to the domain list. load()
 * builds the interface before the structure picker, because the picker is handed text fields that
 * chargerInterface() creates or finds. The rows are fetched through selectionnerEOD(), which
 * refills the domain list before they arrive. The reference year filters those rows and is sent
 * again with an addition or a change.
 */
#include "OConstanteBudgets.h"

#include "Superviseur.h"

#include <QComboBox>

namespace {

DescriptionPanneau budgets()
{
    using E = ChampConstante::Envoi;
    using G = ChampConstante::Genre;
    using orm::SortOrdering;
    DescriptionPanneau d;
    d.titre = QStringLiteral("Budgets");
    d.entite = QStringLiteral("VrelConstanteBudget");
    d.table = QStringLiteral("VREL_CONSTANTE_BUDGET");
    d.notification = QStringLiteral("structureIsSelected");
    d.cle = QStringLiteral("cbudKey");
    d.argumentCle = QStringLiteral("cbudkey");
    // An addition sends 0 as cbudkey. No field below carries that argument, so codeFixe is false;
    // otherwise modifierConstante() would compare the row's key with an empty text.
    d.cleGeneree = true;
    d.codeFixe = false;
    d.confirmation = DescriptionPanneau::Confirmation::Aucune;
    d.videAvantSelection = true;
    // The panel shows the short label through this relation. After a change, modifierConstante()
    // invalidates the structure the row had before the save, so that its values are read again.
    d.invalider = QStringLiteral("toPalstStructureBve");
    d.tri = {SortOrdering::ascending(QStringLiteral("toPalstStructureBve.lcStructure")), SortOrdering::ascending(QStringLiteral("llStructure"))};
    const auto gauche = Qt::AlignLeft | Qt::AlignVCenter;
    d.colonnes = {{QStringLiteral("cStructure"), QStringLiteral("Code"), {}, gauche, 80},
                  {QStringLiteral("toPalstStructureBve.lcStructure"), QStringLiteral("Libellé court"), {}, gauche, 120},
                  {QStringLiteral("llStructure"), QStringLiteral("Libellé"), {}, gauche, 200},
                  {QStringLiteral("fdomCode"), QStringLiteral("Domaine"), {}, gauche, 0}};
    ChampConstante domaine;
    domaine.outlet = QStringLiteral("oconstTDomaine");
    domaine.titre = QStringLiteral("Domaine");
    domaine.attribut = QStringLiteral("fdomCode");
    domaine.argument = QStringLiteral("fdomcode");
    domaine.genre = G::Liste;
    domaine.envoi = E::Code;
    // An empty argument makes a field display-only: Abrev gets no controle, so
    // verifierConstantes() passes over it, and argumentsDesChamps() sends nothing for it. Code, by
    // contrast, is checked as VrelConstanteBudget.cStructure and sent as cstructure.
    auto champ = [](const QString& nom, const QString& titre, const QString& attribut, const QString& argument) {
        ChampConstante c;
        c.outlet = QStringLiteral("oconstT") + nom;
        c.outletChoix = QStringLiteral("orechT") + nom;
        c.titre = titre;
        c.attribut = attribut;
        if (!argument.isEmpty())
            c.controle = QStringLiteral("VrelConstanteBudget.") + attribut;
        c.argument = argument;
        return c;
    };
    d.champs = {domaine, champ(QStringLiteral("Code"), QStringLiteral("Structure"), QStringLiteral("cStructure"), QStringLiteral("cstructure")),
                champ(QStringLiteral("Abrev"), QStringLiteral("Libellé court"), QStringLiteral("toPalstStructureBve.lcStructure"), {}),
                champ(QStringLiteral("Libelle"), QStringLiteral("Libellé long"), QStringLiteral("llStructure"), QStringLiteral("llstructure"))};
    d.procedureAjouter = QStringLiteral("pLmdInsCbudget");
    d.procedureModifier = QStringLiteral("pLmdUpdCbudget");
    d.procedureSupprimer = QStringLiteral("pLmdDelCbudget");
    return d;
}

} // namespace

OConstanteBudgets::OConstanteBudgets(QObject* parent) : OConstantePanneau(budgets(), parent) {}

void OConstanteBudgets::load()
{
    chargerInterface();
    if (!toUtilStructures_) {
        toUtilStructures_ = fabriqueUtilStructures()(this);
        toUtilStructures_->load();
        toUtilStructures_->loadNotifications();
        toUtilStructures_->brancher({texte(QStringLiteral("oconstTAbrev")), texte(QStringLiteral("oconstTLibelle"))},
                                    {texte(QStringLiteral("oconstTCode")), texte(QStringLiteral("oconstTAbrev")),
                                     texte(QStringLiteral("oconstTLibelle"))});
    }
    OConstantePanneau::load();
}

void OConstanteBudgets::initialiserConstantes() { initialiserDomaines(); }

void OConstanteBudgets::initialiserDomaines()
{
    using orm::SortOrdering;
    const auto rows = bus()->fetchEntityName(QStringLiteral("VrelFormationDomaine"), bus()->newCondition(QStringLiteral("fdomValidite='O'")),
                                             {SortOrdering::ascending(QStringLiteral("fdomType")), SortOrdering::ascending(QStringLiteral("fdomCode")),
                                              SortOrdering::ascending(QStringLiteral("fdomLibelle"))});
    remplirListe({combo(QStringLiteral("oconstTDomaine"))}, rows, QStringLiteral("fdomCode"), QStringLiteral("fdomLibelle"));
}

orm::QualifierPtr OConstanteBudgets::qualifierDeRecherche()
{
    return orm::Qualifier::parse(QStringLiteral("fannKey = %@"), {app()->anneeReference()});
}

void OConstanteBudgets::selectionnerEOD()
{
    // The domains made valid or not since the last fetch show.
    initialiserConstantes();
    // The rows come after the list: remplirListe() ends with no entry selected, so run the other
    // way round it would wipe the domain shown for a row selected while the groups are filled.
    OConstantePanneau::selectionnerEOD();
}

void OConstanteBudgets::completerArguments(QVariantMap& arguments, Operation operation, const orm::RecordPtr&)
{
    // A deletion identifies its row by cbudkey alone, so the year is left out there.
    if (operation != Operation::Suppression)
        arguments.insert(QStringLiteral("fannkey"), app()->anneeReference());
}
