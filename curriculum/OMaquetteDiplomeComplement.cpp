/*
 * Describes to its base class the texts and the links it edits for one speciality and year, and
 * adds the page switching and the rules special to the links. The constructor only builds
 * descriptions: queries, fields, procedure arguments and lambdas that read the form when called.
 * Texts go through the base class unchanged, while the links list overrides saving and deleting
 * because a save follows what is typed and a delete follows the selected row. The country and
 * language combo boxes are shared by both, so they may differ from those a listed link belongs to.
 */
#include "OMaquetteDiplomeComplement.h"

#include "ControlHelpers.h"
#include "Superviseur.h"
#include "UtilAgent.h"
#include "ui/Matrix.h"
#include "ui/ViewSwapper.h"
#include "ui_OMaquetteDiplomeComplement.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

// The texts by group, as the pages show them; the text views are named by group and rank.
const QList<QStringList>& groupes()
{
    // Position matters here: group and rank give the name of the text view in the constructor, so
    // moving or inserting an entry binds the following attributes of its group to other views. New
    // texts go at the end of a group unless the views are renamed too.
    static const QList<QStringList> g = {
        {"fcomPolOrigine", "fcomPolRecrutement", "fcomPolRecommandations", "fcomPolPrerequis"},
        {"fcomObjConnaissances", "fcomObjCompetences", "fcomObjPoursuites", "fcomObjMetiers", "fcomObjNiveauEmploi",
         "fcomObjActivites", "fcomObjSituation"},
        {"fcomPosDescriptif"},
        {"fcomOrgDescriptif", "fcomOrgPasserelles", "fcomOrgEvaluation", "fcomOrgProgression", "fcomOrgReglement"},
        {"fcomDacDispositif", "fcomDacDescriptif", "fcomDacAides", "fcomDacLangues", "fcomDacTicTice", "fcomDacAutoformation",
         "fcomDacFoad", "fcomDacPublics"},
        {"fcomInsDescriptif", "fcomInsAutres"},
        {"fcomForDescriptif"},
        {"fcomOuvDescriptif"},
        {"fcomDevDescriptif", "fcomDevDispositifs"},
        {"fcomImpDescriptif"},
    };
    return g;
}

// One title per page, in page order. The page matrix has a twelfth cell, for which value(11) gives
// an empty string instead of failing.
const QStringList titresPages = {"Politique", "Objectifs", "Positionnement", "Organisation", "Accompagnement", "Insertion",
                                 "Formation continue", "Ouverture", "Développement", "Implication", "Liens"};
constexpr int kPages = 11;
const QString kTableLiens = QStringLiteral("VREL_FORMATION_COMPLEMENT_LINK");

} // namespace

OMaquetteDiplomeComplement::OMaquetteDiplomeComplement(QObject* parent) : OMaquetteOngletTextes(parent)
{
    // Shared by the texts and the links. Either right is enough, no agent means no right, and the
    // speciality is read at each call, so the answer follows the tree's choice.
    auto droit = [this] {
        UtilAgent* agent = app()->toUtilAgent();
        return agent && (agent->aDroitPourComplements(myFspnKey()) || agent->aDroitCommeResponsableDiplome(myFspnKey()));
    };
    Description d;
    d.entiteComplement = QStringLiteral("VrelFormationComplementHabi");
    d.entiteTraduction = QStringLiteral("VrelFormationTraductionHabi");
    d.format = QStringLiteral("fspnKey = %d and fannKey = %@");
    d.argumentsFetch = {ArgumentFetch::Parent, ArgumentFetch::Annee};
    d.attributLibelle = QStringLiteral("fdhaLibelle");
    d.argumentLibelle = QStringLiteral("fdhalibelle");
    d.libelleLong = true;
    for (int g = 0; g < groupes().size(); ++g)
        for (int i = 0; i < groupes()[g].size(); ++i) {
            // The second text of the first group (g = 0, i = 1) is fcomPolRecrutement: it is bound
            // to the view oconstTV01_02 and to the procedure argument fcompolrecrutement. Numbers
            // are padded to two digits.
            const QString& attribut = groupes()[g][i];
            d.textes << Texte{QStringLiteral("oconstTV%1_%2").arg(g + 1, 2, 10, QLatin1Char('0')).arg(i + 1, 2, 10, QLatin1Char('0')),
                              attribut, attribut.toLower()};
        }
    d.procedure = QStringLiteral("pLmdUpdFcomplementHabi");
    d.argumentsItem = {Argument::portee(QStringLiteral("fspnkey"))};
    d.table = QStringLiteral("VREL_FORMATION_COMPLEMENT");
    d.cleMouchard = [this] { return QStringLiteral("%1-%2-%3").arg(myFspnKey()).arg(libellePays(), libelleLangue()); };
    d.droit = droit;
    d.langueInstallationPartout = true;
    decrire(std::move(d));

    Liste liens;
    liens.prefixe = QStringLiteral("oconstLink");
    liens.entite = QStringLiteral("VVrelFormationCpltLink");
    // Four placeholders, filled in order: speciality and year from argumentsFetch, then country
    // and language from argumentsEnPlus. Changing the order of one side means changing the other.
    liens.format = QStringLiteral("fspnKey = %d and fannKey = %@ and cPays = %@ and cLangue = %@");
    liens.argumentsFetch = {ArgumentFetch::Parent, ArgumentFetch::Annee};
    liens.argumentsEnPlus = [this] { return QVariantList{codePays(), codeLangue()}; };
    liens.cle = QStringLiteral("fcolRang");
    liens.table = kTableLiens;
    liens.tri = {orm::SortOrdering::ascending(QStringLiteral("fcolRang"))};
    liens.colonnes = {{QStringLiteral("fcolRang"), QStringLiteral("Rang"), {}, Qt::AlignRight | Qt::AlignVCenter, 50},
                      {QStringLiteral("fcolTextDescriptif"), QStringLiteral("Description"), {}, Qt::AlignLeft | Qt::AlignVCenter, 260},
                      {QStringLiteral("fcolTextReference"), QStringLiteral("Référence")}};
    liens.champs = {{QStringLiteral("oconstTRang"), QStringLiteral("fcolRang"), QStringLiteral("VrelFormationComplementLink.fcolRang")},
                    {QStringLiteral("oconstTDescriptif"), QStringLiteral("fcolTextDescriptif"), {}},
                    {QStringLiteral("oconstTReference"), QStringLiteral("fcolTextReference"), {}}};
    const QList<Argument> cle = {Argument::portee(QStringLiteral("fspnkey")), Argument::combo(QStringLiteral("cpays"), QStringLiteral("oconstTPays")),
                                 Argument::combo(QStringLiteral("clangue"), QStringLiteral("oconstTLangue"))};
    // A save is addressed by the rank, country and language now in the form, not by the selected
    // row. The version is worked out at the time of the call, when those fields have their final
    // values.
    liens.modifier = Procedure{QStringLiteral("pLmdUpdFcomplementLink"),
                               cle + QList<Argument>{Argument::entier(QStringLiteral("fcolrang"), QStringLiteral("oconstTRang")),
                                                     Argument::calcule(QStringLiteral("fcolversion"), [this] { return versionDuLien(); }),
                                                     Argument::longTexte(QStringLiteral("fcolurldescriptif"), QStringLiteral("oconstTDescriptif")),
                                                     Argument::longTexte(QStringLiteral("fcolurlreference"), QStringLiteral("oconstTReference")),
                                                     Argument::annee(QStringLiteral("fannkey"))}};
    // The selected link, in the country and language it was listed for.
    liens.supprimer = Procedure{QStringLiteral("pLmdDelFcomplementLink"),
                                {Argument::portee(QStringLiteral("fspnkey")), Argument::ligne(QStringLiteral("cpays"), QStringLiteral("cPays")),
                                 Argument::ligne(QStringLiteral("clangue"), QStringLiteral("cLangue")),
                                 Argument::ligne(QStringLiteral("fcolrang"), QStringLiteral("fcolRang")), Argument::annee(QStringLiteral("fannkey"))}};
    // A deletion is logged under cleLien_, which supprimer() fills from the row beforehand; the
    // form may show another rank, country or language. A save is logged under the values it was
    // written with.
    liens.cleMouchard = [this](Operation op) {
        if (op == Operation::Supprimer)
            return cleLien_;
        return QStringLiteral("%1-%2-%3-%4").arg(myFspnKey()).arg(texteDuChamp(QStringLiteral("oconstTRang")), codePays(), codeLangue());
    };
    liens.droit = droit;
    ajouterListe(liens);
}

QWidget* OMaquetteDiplomeComplement::creerVue()
{
    auto* vue = new QWidget;
    Ui::OMaquetteDiplomeComplement form;
    form.setupUi(vue);
    QWidget* pages[kPages] = {form.oconstView01, form.oconstView02, form.oconstView03, form.oconstView04,
                              form.oconstView05, form.oconstView06, form.oconstView07, form.oconstView08,
                              form.oconstView09, form.oconstView10, form.oconstView11};
    // The order of insertion is the page number less one; loadOngletBox() relies on it to find a
    // page by index.
    for (QWidget* page : pages)
        form.oconstSwapView->addItem(page->objectName(), page);
    // Four rows of three cells: cell (r, c) shows page 3r + c + 1; the twelfth has no page.
    oconstOnglet_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::PushButton, form.oconstOngletBox);
    oconstOnglet_->setObjectName(QStringLiteral("oconstOnglet"));
    // The cell number n gives row n / 3 and column n % 3, so n = 7 lands on row 2, column 1, with
    // the title of the eighth page and tag 8.
    for (int n = 0; n < 12; ++n)
        oconstOnglet_->addCell(n / 3, n % 3, titresPages.value(n), n + 1);
    oconstOnglet_->cellAtRow(3, 2)->setEnabled(false);
    form.ongletLayout->addWidget(oconstOnglet_);
    form.ongletLayout->addStretch();
    connect(oconstOnglet_, &ui::Matrix::action, this, [this] { loadOngletBox(); });
    return vue;
}

ui::ViewSwapper* OMaquetteDiplomeComplement::oconstSwapView() const { return outlet<ui::ViewSwapper>(QStringLiteral("oconstSwapView")); }

void OMaquetteDiplomeComplement::load()
{
    // The base class comes first: oconstOnglet_ stays null until creerVue() has run. The first
    // page is then shown by a direct call, without counting on a signal from the matrix.
    OMaquetteOngletTextes::load();
    oconstOnglet_->selectCellAtRow(0, 0);
    loadOngletBox();
}

void OMaquetteDiplomeComplement::loadOngletBox()
{
    const int r = oconstOnglet_->selectedRow();
    const int c = oconstOnglet_->selectedColumn();
    const int page = 3 * r + c + 1;
    // Without a selection the row or column is negative and the page shown stays. Cell (3, 1)
    // gives page 11, the links, at index 10; cell (3, 2) would give 12 and is refused.
    if (r < 0 || c < 0 || page < 1 || page > kPages)
        return;
    ui::ViewSwapper* swap = oconstSwapView();
    QWidget* vue = swap->viewAtIndex(page - 1);
    if (swap->contentView() != vue)
        swap->setContentView(vue);
}

void OMaquetteDiplomeComplement::selectionnerLink()
{
    // Notes the country and language the list is being loaded for, then loads it with the same
    // codes through argumentsEnPlus.
    myPays = codePays();
    myLangue = codeLangue();
    charger(Liens, portee());
}

void OMaquetteDiplomeComplement::rafraichirElements(const QString& table)
{
    if (table != kTableLiens)
        return;
    // The row number is taken before the reload, which replaces the rows; no selection counts as
    // row 0.
    ui::TableView* t = tbv(Liens);
    int row = t ? qMax(0, t->selectedRow()) : 0;
    selectionnerLink();
    const int n = eod(Liens)->count();
    if (!t || n == 0)
        return;
    // Keeps the selection in range when the list has shrunk. With the last of five rows selected
    // (row 4) and four left, row equals n and becomes 3; a larger row is first brought down to n.
    if (row > n)
        row = n;
    if (row == n)
        --row;
    t->selectRow(row, false);
}

QVariant OMaquetteDiplomeComplement::versionDuLien() const
{
    // The link of the rank typed as listed, in the country and language of the save; 0 when the
    // list showed none.
    const QString rang = texteDuChamp(QStringLiteral("oconstTRang")).trimmed();
    // All three values must match because the combo boxes can change after the list was loaded. A
    // typed rank 2 for another language then gives 0, not the version of the listed rank 2.
    for (const orm::RecordPtr& lien : eod(Liens)->displayedObjects())
        if (chaine(lien->valueForKey(QStringLiteral("fcolRang"))) == rang && chaine(lien->valueForKey(QStringLiteral("cPays"))) == codePays()
            && chaine(lien->valueForKey(QStringLiteral("cLangue"))) == codeLangue())
            return lien->valueForKey(QStringLiteral("fcolVersion")).toLongLong();
    return 0;
}

bool OMaquetteDiplomeComplement::verifierConstantesLink()
{
    const QString rang = QStringLiteral("oconstTRang");
    // The common checks run first and stop the rest when they fail; the rank is then checked
    // against its own column rule, with the field's label for the message.
    return verifierConstantes()
           && app()->valeurValide(texteDuChamp(rang), QStringLiteral("VrelFormationComplementLink.fcolRang"),
                                  ControlHelpers::libelleDuChamp(outlet<QWidget>(rang)));
}

void OMaquetteDiplomeComplement::modifier(int index)
{
    if (index != Liens) {
        OMaquetteOngletTextes::modifier(index);
        return;
    }
    if (myFspnKey() == 0) {
        refuser(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a rien dans la sélection !"));
        return;
    }
    // The rank typed decides which link is written, so no row needs to be selected.
    const QString rang = chaine(texteDuChamp(QStringLiteral("oconstTRang")));
    if (rang.isEmpty()) {
        refuser(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il faut un RANG !"));
        return;
    }
    if (!peutEcrire(Liens))
        return;
    myCode = QStringLiteral("%1 - %2 %3, %4").arg(nomItem(), rang, libellePays(), libelleLangue());
    if (!confirmer(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(myCode)))
        return;
    // Nothing is written unless the checks pass, and the audit below is reached only after the
    // procedure has succeeded.
    if (!verifierConstantesLink() || !executerProcedure(Liens, *liste(Liens).modifier))
        return;
    auditer(Liens, Operation::Modifier);
}

void OMaquetteDiplomeComplement::supprimer(int index)
{
    if (index != Liens) {
        OMaquetteOngletTextes::supprimer(index);
        return;
    }
    if (myFspnKey() == 0) {
        refuser(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a rien dans la sélection !"));
        return;
    }
    // Unlike a save, a deletion needs a selected row: its procedure takes rank, country and
    // language from that row.
    const orm::DisplayGroup* liens = eod(Liens);
    const orm::RecordPtr lien = liens->count() > 0 ? liens->selectedObject() : nullptr;
    if (!lien) {
        refuser(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a rien dans la SELECTION !"));
        return;
    }
    if (!peutEcrire(Liens))
        return;
    const QString rang = chaine(lien->valueForKey(QStringLiteral("fcolRang")));
    const QString pays = chaine(lien->valueForKey(QStringLiteral("cPays")));
    const QString langue = chaine(lien->valueForKey(QStringLiteral("cLangue")));
    // The link as listed: the combo boxes may have moved to another country or language since.
    const bool commeListe = pays == codePays() && langue == codeLangue();
    // The combo labels describe the link only if they still show its country and language;
    // otherwise the bare codes of the row are displayed, so the question names the link really
    // deleted.
    myCode = QStringLiteral("%1 - %2 %3, %4").arg(nomItem(), rang, commeListe ? libellePays() : pays, commeListe ? libelleLangue() : langue);
    // Must be set before auditer(), whose key lambda returns it. Speciality 120, rank 2, country
    // FR and language EN give 120-2-FR-EN.
    cleLien_ = QStringLiteral("%1-%2-%3-%4").arg(myFspnKey()).arg(rang, pays, langue);
    myPrimaryKey = cleLien_;
    if (!confirmer(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de  : %1 ?").arg(myCode)))
        return;
    if (!executerProcedure(Liens, *liste(Liens).supprimer))
        return;
    auditer(Liens, Operation::Supprimer);
}
