/*
 * Shows the unit selected in the parent window, with its semesters, and below it the placements of
 * elements in that unit. The constructor describes both lists and their procedures for the base
 * class; the overrides add the semester grid, the element shown beside the placement form, and the
 * checks made before a write. That element comes either from the selected placement or from the
 * finder, through selectionnerEc(), and insert and update read it back through elementMontre().
 * The unit for a placement is taken from the window's list, not from the tab. load() creates the
 * finder, so loadNotifications() comes after it.
 */
#include "OMaquetteUeDescriptif.h"

#include "ControlHelpers.h"
#include "OMaquetteUe.h"
#include "Superviseur.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"
#include "ui_OMaquetteUeDescriptif.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kAttention = QStringLiteral("Attention...");
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kSelection = QStringLiteral("Il n'y a rien dans la SELECTION !");
const QString kDomaine = QStringLiteral("oconstTDomaine");
const QString kType = QStringLiteral("orepartTType");
} // namespace

OMaquetteUeDescriptif::OMaquetteUeDescriptif(OMaquetteUe* fenetre) : OMaquetteOnglet(fenetre), fenetre_(fenetre)
{
    // Adding a unit needs none shown: it creates one.
    ajoutSansPortee = true;
    // Holds the element shown beside the placement form, apart from the two lists. elementMontre()
    // reads its selected object, hence the selection of the first one.
    oconstEcEOD_ = new orm::DisplayGroup(this);
    oconstEcEOD_->setSelectsFirstObjectAfterFetch(true);

    // The unit shown: the window's selected unit, read again by its key.
    Liste ue;
    ue.prefixe = QStringLiteral("oconst");
    ue.entite = QStringLiteral("VrelMaquetteUe");
    ue.format = QStringLiteral("mueKey = %@");
    ue.cle = QStringLiteral("mueKey");
    ue.cleRetour = QStringLiteral("muekey");
    ue.code = QStringLiteral("mueCode");
    ue.table = QStringLiteral("VREL_MAQUETTE_UE");
    ue.champs = {{kDomaine, QStringLiteral("fdomCode"), {}},
                 {QStringLiteral("oconstTCode"), QStringLiteral("mueCode"), QStringLiteral("VrelMaquetteUe.mueCode")},
                 {QStringLiteral("oconstTLibelle"), QStringLiteral("mueLibelle"), QStringLiteral("VrelMaquetteUe.mueLibelle")},
                 {QStringLiteral("oconstTVHoraire"), QStringLiteral("mueHoraireEtu"), QStringLiteral("VrelMaquetteUe.mueHoraireEtu")},
                 {QStringLiteral("oconstTPoints"), QStringLiteral("muePoints"), QStringLiteral("VrelMaquetteUe.muePoints")}};
    // The ticked semesters travel with the unit as one string, so insert and update need no
    // separate call for them.
    const auto semestres = Argument::calcule(QStringLiteral("muesemestres"), [this] { return traiterSemestres(); });
    // Common to insert and update. The domain is left out and added to the insert alone, since
    // avantModification() refuses to change it.
    const QList<Argument> valeursUe = {Argument::texte(QStringLiteral("muecode"), QStringLiteral("oconstTCode")),
                                       Argument::texte(QStringLiteral("muelibelle"), QStringLiteral("oconstTLibelle")),
                                       Argument::decimal(QStringLiteral("muehoraireetu"), QStringLiteral("oconstTVHoraire")),
                                       Argument::decimal(QStringLiteral("muepoints"), QStringLiteral("oconstTPoints")), semestres,
                                       Argument::annee(QStringLiteral("fannkey"))};
    ue.ajouter = Procedure{QStringLiteral("pLmdInsMue"), QList<Argument>{Argument::cle(QStringLiteral("muekey")),
                                                                          Argument::combo(QStringLiteral("fdomcode"), kDomaine)}
                                                             + valeursUe};
    // The unit as loaded: refused once another user has saved it since.
    ue.modifier = Procedure{QStringLiteral("pLmdUpdMue"), QList<Argument>{Argument::cle(QStringLiteral("muekey"))} + valeursUe
                                                              + QList<Argument>{Argument::calcule(QStringLiteral("mueversion"), [this] {
                                                                    // Read from the row held by the tab, so it is the
                                                                    // version that was loaded with the values on screen;
                                                                    // 0 when no unit is selected.
                                                                    const orm::RecordPtr u = eod(Unites)->selectedObject();
                                                                    return QVariant(u ? u->valueForKey(QStringLiteral("mueVersion")).toLongLong() : 0);
                                                                })}};
    ue.supprimer = Procedure{QStringLiteral("pLmdDelMue"), {Argument::cle(QStringLiteral("muekey"))}};
    ue.droit = [this] { return aDroitPourMaquette(); };
    ajouterListe(ue);

    Liste rep;
    rep.prefixe = QStringLiteral("orepart");
    rep.entite = QStringLiteral("VrelMaquetteRepartitionEc");
    rep.format = QStringLiteral("mueKey = %@");
    rep.parent = Unites;
    rep.cle = QStringLiteral("mrecKey");
    rep.cleRetour = QStringLiteral("mreckey");
    rep.table = QStringLiteral("VREL_MAQUETTE_REPARTITION_EC");
    // Names a placement by its order, unit code and element code: order 2 of element EC5 in unit
    // UE1 gives "2 : UE1 - EC5".
    rep.nommer = [this](const orm::RecordPtr& r) {
        return QStringLiteral("%1 : %2 - %3")
            .arg(chaine(r->valueForKey(QStringLiteral("mrecOrdre"))), chaine(r->valueForKeyPath(QStringLiteral("toVrelMaquetteUe.mueCode"))),
                 chaine(r->valueForKeyPath(QStringLiteral("toVrelMaquetteEc.mecCode"))));
    };
    // The later keys settle ties: two placements of order 1 are sorted by type, then level, then
    // element code.
    rep.tri = {orm::SortOrdering::ascending(QStringLiteral("mrecOrdre")), orm::SortOrdering::ascending(QStringLiteral("mtecCode")),
               orm::SortOrdering::ascending(QStringLiteral("mrecNiveau")),
               orm::SortOrdering::ascending(QStringLiteral("toVrelMaquetteEc.mecCode"))};
    rep.colonnes = {{QStringLiteral("mrecOrdre"), QStringLiteral("Ordre")},
                    {QStringLiteral("mtecCode"), QStringLiteral("Type")},
                    {QStringLiteral("mrecNiveau"), QStringLiteral("Niveau")},
                    {QStringLiteral("toVrelMaquetteEc.mecCode"), QStringLiteral("Code")},
                    {QStringLiteral("toVrelMaquetteEc.mecLibelle"), QStringLiteral("Libellé")},
                    {QStringLiteral("mrecCoefficient"), QStringLiteral("Coef.")},
                    {QStringLiteral("mrecNoteBase"), QStringLiteral("Base")},
                    {QStringLiteral("mrecNoteObtention"), QStringLiteral("Obtention")},
                    {QStringLiteral("mrecNoteElimination"), QStringLiteral("Elim.")}};
    const QString e = QStringLiteral("VrelMaquetteRepartitionEc.");
    rep.champs = {{QStringLiteral("orepartTOrdre"), QStringLiteral("mrecOrdre"), e + QStringLiteral("mrecOrdre")},
                  {QStringLiteral("orepartTNiveau"), QStringLiteral("mrecNiveau"), e + QStringLiteral("mrecNiveau")},
                  {QStringLiteral("orepartTCoefficient"), QStringLiteral("mrecCoefficient"), e + QStringLiteral("mrecCoefficient")},
                  {QStringLiteral("orepartTObtention"), QStringLiteral("mrecNoteObtention"), e + QStringLiteral("mrecNoteObtention")},
                  {QStringLiteral("orepartTBase"), QStringLiteral("mrecNoteBase"), e + QStringLiteral("mrecNoteBase")},
                  {QStringLiteral("orepartTElimination"), QStringLiteral("mrecNoteElimination"), e + QStringLiteral("mrecNoteElimination")}};
    // Unit and element are computed rather than read from the row, because a new placement joins
    // the window's unit to the element shown. Either can be the null value, which is why ajouter()
    // and avantModification() refuse beforehand.
    const QList<Argument> valeursRep = {
        Argument::calcule(QStringLiteral("muekey"), [this] { return cleUniteFenetre(); }),
        Argument::calcule(QStringLiteral("meckey"),
                          [this] {
                              const orm::RecordPtr ec = elementMontre();
                              return ec ? ec->valueForKey(QStringLiteral("mecKey")) : foundation::null();
                          }),
        Argument::entier(QStringLiteral("mrecordre"), QStringLiteral("orepartTOrdre")),
        Argument::combo(QStringLiteral("mteccode"), kType),
        Argument::texte(QStringLiteral("mrecniveau"), QStringLiteral("orepartTNiveau")),
        Argument::decimal(QStringLiteral("mreccoefficient"), QStringLiteral("orepartTCoefficient")),
        Argument::decimal(QStringLiteral("mrecbase"), QStringLiteral("orepartTBase")),
        Argument::decimal(QStringLiteral("mrecobtention"), QStringLiteral("orepartTObtention")),
        Argument::decimal(QStringLiteral("mrecelimination"), QStringLiteral("orepartTElimination"))};
    // The year goes with the insert alone; the update names an existing placement by its key and
    // version.
    rep.ajouter = Procedure{QStringLiteral("pLmdInsMrepartitionEc"), QList<Argument>{Argument::cle(QStringLiteral("mreckey"))} + valeursRep
                                                                         + QList<Argument>{Argument::annee(QStringLiteral("fannkey"))}};
    // With the placement's version as the list loaded it: the jury constants saved since are not
    // put back.
    rep.modifier = Procedure{QStringLiteral("pLmdUpdMrepartitionEc"), QList<Argument>{Argument::cle(QStringLiteral("mreckey")), Argument::version(QStringLiteral("mrecversion"), QStringLiteral("mrecVersion"))}
                                 + valeursRep};
    // The placement removed is the one selected, whatever element the finder shows.
    rep.supprimer = Procedure{QStringLiteral("pLmdDelMrepartitionEc"),
                              {Argument::cle(QStringLiteral("mreckey")), Argument::ligne(QStringLiteral("meckey"), QStringLiteral("mecKey"))}};
    rep.droit = [this] { return aDroitPourMaquette(); };
    ajouterListe(rep);

    Combo type;
    type.outlet = kType;
    type.entite = QStringLiteral("VrelMaquetteTypeEc");
    type.format = QStringLiteral("mtecValidite = 'O'");
    type.tri = QStringLiteral("mtecAbreviation");
    type.cleCode = QStringLiteral("mtecCode");
    type.cleLibelle = QStringLiteral("mtecLibelle");
    // A type is thus proposed from the start, and selectionAffichee() leaves it in place when no
    // placement is selected.
    type.selectionnePremier = true;
    ajouterCombo(type);
}

OMaquetteUeDescriptif::~OMaquetteUeDescriptif() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

QWidget* OMaquetteUeDescriptif::creerVue()
{
    Ui::OMaquetteUeDescriptif form;
    auto* w = new QWidget;
    form.setupUi(w);
    // The grid is built in code and kept in organisation_, which the methods below use without a
    // null test: the view has to exist before they run. Each cell carries its semester number as
    // tag, the value by which semesters are ticked.
    organisation_ = new ui::Matrix(ui::Matrix::Mode::Switch, ui::Matrix::CellType::CheckBox, form.oconstTOrganisationBox);
    organisation_->setObjectName(QStringLiteral("oconstTOrganisation"));
    // Semesters 1 to 6 on the first row, 7 to 12 on the second, from the second column.
    for (int s = 1; s <= 12; ++s)
        organisation_->addCell(s / 7, s - 6 * (s / 7), QString::number(s), s);
    form.organisationLayout->addWidget(organisation_);
    form.organisationLayout->addStretch();
    form.orepartTBV->verticalHeader()->setDefaultSectionSize(15);
    // The closed box shows the tip of its current item, the domain's name; index -1, as after
    // clear(), removes the tip.
    connect(form.oconstTDomaine, &QComboBox::currentIndexChanged, this, [combo = form.oconstTDomaine](int i) {
        combo->setToolTip(i < 0 ? QString() : combo->itemData(i, Qt::ToolTipRole).toString());
    });
    connect(form.orepartBChercher, &QPushButton::clicked, this, [this, b = form.orepartBChercher] {
        // The finder exists only once load() has run.
        if (toUtilMaquetteEc_)
            toUtilMaquetteEc_->rechercher(b);
    });
    return w;
}

void OMaquetteUeDescriptif::load()
{
    OMaquetteOnglet::load();
    ContexteSaisie contexte;
    contexte.dataBus = bus();
    // Functions rather than values, so that the finder sees the year and the semester at the time
    // it asks. Without a supervisor it gets an invalid year and semester 0.
    contexte.anneeReference = [] { return Superviseur::superviseur() ? Superviseur::superviseur()->anneeReference() : QVariant(); };
    contexte.localSemestre = [] { return Superviseur::superviseur() ? Superviseur::superviseur()->localSemestre() : 0; };
    // A second load() replaces the finder, so the observer has to be registered on the new one by
    // calling loadNotifications() afterwards.
    toUtilMaquetteEc_ = std::make_unique<UtilMaquetteEc>(contexte);
    toUtilMaquetteEc_->load();
    configurerOrganisation();
}

void OMaquetteUeDescriptif::loadNotifications()
{
    // Filtered on this tab's own finder, so that an element picked in another finder does not
    // change the one shown here.
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ecIsSelected"), toUtilMaquetteEc_.get(),
                                                                [this](const auto& n) { executerNotification(n); });
}

// Hides the semesters above the installation's last one. With 10, semesters 11 and 12 go, found at
// row 1, columns 5 and 6, by the same formula as in creerVue(). Without an application the limit
// is 0 and the whole grid is hidden. Cells are not shown again here.
void OMaquetteUeDescriptif::configurerOrganisation()
{
    const int dernier = app() ? app()->localSemestre() : 0;
    for (int s = dernier + 1; s <= 12; ++s)
        if (QAbstractButton* cell = organisation_->cellAtRow(s / 7, s - 6 * (s / 7))) {
            cell->setEnabled(false);
            QSizePolicy p = cell->sizePolicy();
            // A hidden box keeps its place, so the remaining ones stay aligned between the two
            // rows.
            p.setRetainSizeWhenHidden(true);
            cell->setSizePolicy(p);
            cell->hide();
        }
}

void OMaquetteUeDescriptif::setTVEnabled(bool on)
{
    OMaquetteOnglet::setTVEnabled(on);
    // The base receives the plain state, while whatever leads to a write also needs the curriculum
    // right: a user without it can still browse the placements.
    const bool actif = on && aDroitPourMaquette();
    initialiserBoutons(Unites, actif);
    organisation_->setEnabled(actif);
    initialiserBoutons(Placements, actif);
    if (auto* chercher = outlet<QPushButton>(QStringLiteral("orepartBChercher")))
        chercher->setEnabled(actif);
}

// ---------------------------------------------------------------------------------------------
// Combo boxes

void OMaquetteUeDescriptif::initialiserConstantes()
{
    // The domain box is not declared with ajouterCombo(), because its filter depends on the year;
    // it is therefore emptied here and filled in configurerConstantes(), to be called in that
    // order.
    OMaquetteOnglet::initialiserConstantes();
    if (auto* domaine = outlet<QComboBox>(kDomaine))
        domaine->clear();
}

void OMaquetteUeDescriptif::configurerConstantes()
{
    OMaquetteOnglet::configurerConstantes();
    auto* domaine = outlet<QComboBox>(kDomaine);
    if (!domaine || !app())
        return;
    // A past year also offers the domains no longer valid.
    const bool passee = app()->anneeReference().toInt() < app()->anneeValide();
    // The items give the code and the type; the domain's name shows over the item and the box.
    remplirCombo(domaine, QStringLiteral("VrelFormationDomaine"),
                 passee ? QStringLiteral("fdomValidite = 'O' or fdomValidite = 'N' ") : QStringLiteral("fdomValidite = 'O'"),
                 QStringLiteral("fdomCode"), QStringLiteral("fdomCode"), QStringLiteral("fdomType"), QStringLiteral("fdomLibelle"));
}

// ---------------------------------------------------------------------------------------------
// Showing

void OMaquetteUeDescriptif::selectionAffichee(int liste, const orm::RecordPtr& record)
{
    if (liste == Unites) {
        // Cleared before any return, so that the semesters of the previous unit do not stay
        // ticked, and would not be saved with the next one.
        ControlHelpers::nettoyerMatrice(organisation_);
        if (!record || !bus())
            return;
        // The semesters are rows of their own, not attributes of the unit; each row ticks the cell
        // whose tag is its moueSemestre.
        const auto rows = bus()->fetchArray(QStringLiteral("VrelMaquetteOrganisationUe"), QStringLiteral("mueKey = %@"), {portee()}, {});
        for (const auto& r : rows)
            ControlHelpers::selectionnerMatrice(organisation_, r->valueForKey(QStringLiteral("moueSemestre")).toInt(), QString());
        return;
    }
    if (!record) {
        // The type keeps its item.
        selectionnerEc(0);
        return;
    }
    // The element follows the row, which puts elementMontre() back in agreement with the placement
    // after a search in the finder.
    selectionnerEc(record->valueForKey(QStringLiteral("mecKey")));
    ControlHelpers::selectionnerValeur(chaine(record->valueForKey(QStringLiteral("mtecCode"))), outlet<QComboBox>(kType));
}

// Common path of a selected placement and of a choice in the finder. An empty key or an absent bus
// gives an empty group, so elementMontre() returns null and the three element fields are blanked.
// These fields are not among those of the placement list, hence the filling by hand.
void OMaquetteUeDescriptif::selectionnerEc(const QVariant& mecKey)
{
    QList<orm::RecordPtr> rows;
    if (!estVide(mecKey) && bus())
        rows = bus()->fetchArray(QStringLiteral("VrelMaquetteEc"), QStringLiteral("mecKey = %@"), {mecKey}, {});
    oconstEcEOD_->setObjectArray(rows);
    const orm::RecordPtr ec = elementMontre();
    auto montrer = [&](const char* champ, const char* cle) {
        montrerChamp(QLatin1String(champ), ec ? ec->valueForKey(QLatin1String(cle)) : QVariant(QString()));
    };
    montrer("orepartTCode", "mecCode");
    montrer("orepartTLibelle", "mecLibelle");
    montrer("orepartTPoints", "mecPoints");
}

// Changes the element shown but not the selected placement. An addition then uses the new element,
// while a modification is refused by avantModification() as long as the two differ.
void OMaquetteUeDescriptif::executerNotification(const foundation::Notification& n)
{
    // The placement fields stay: the same values can go to several elements in turn.
    selectionnerEc(n.userInfo.value(QStringLiteral("Key")));
}

// Ends each semester with a dollar sign and the whole list with one more: 1 and 3 ticked give
// "1$3$$", none ticked gives "$".
QString OMaquetteUeDescriptif::traiterSemestres() const
{
    QString liste;
    for (const QString& s : ControlHelpers::recupererValeursDeMatrice(organisation_))
        liste += s + QLatin1Char('$');
    return liste + QLatin1Char('$');
}

void OMaquetteUeDescriptif::rafraichirElements()
{
    ui::TableView* t = tbv(Placements);
    // Taken before the reload, which may change the selection; no selection, -1, counts as the
    // first row.
    int ligne = t ? qMax(0, t->selectedRow()) : 0;
    selectionnerEOD(portee().toString());
    const int n = eod(Placements)->count();
    // Brings the row back inside the new list: with row 4 selected and 4 rows left, it becomes 3,
    // the last. With an empty list it ends at -1, and the test on n prevents the selection.
    if (ligne > n)
        ligne = n;
    if (ligne == n)
        --ligne;
    if (t && n > 0)
        t->selectRow(ligne, false);
    if (toUtilMaquetteEc_)
        toUtilMaquetteEc_->rafraichirElements();
}

// ---------------------------------------------------------------------------------------------
// Checks and writes

orm::RecordPtr OMaquetteUeDescriptif::elementMontre() const
{
    return oconstEcEOD_->count() > 0 ? oconstEcEOD_->selectedObject() : nullptr;
}

// The unit selected in the window's list, as opposed to the one the tab shows. The absence of a
// unit is given as foundation::null(), a value that can be passed as an argument and that
// estVide() recognises.
QVariant OMaquetteUeDescriptif::cleUniteFenetre() const
{
    const orm::RecordPtr ue = fenetre_ ? fenetre_->uniteSelectionnee() : nullptr;
    return ue ? ue->valueForKey(QStringLiteral("mueKey")) : foundation::null();
}

// Returns true when the action is refused, message already shown, so that callers simply leave.
bool OMaquetteUeDescriptif::refuserSansElement()
{
    if (elementMontre())
        return false;
    refuser(kAttention, QStringLiteral("Il n'y a pas d'E.C. dans la SELECTION !"));
    return true;
}

bool OMaquetteUeDescriptif::refuserSansUnite()
{
    // The window's list may have been emptied by its filter while the tab still shows a unit.
    if (!estVide(cleUniteFenetre()))
        return false;
    refuser(kImpossible, kSelection);
    return true;
}

void OMaquetteUeDescriptif::ajouter(int liste)
{
    // The element is tested first and the second test is skipped once the first refuses, so one
    // message appears at most. A unit can be added with nothing selected.
    if (liste == Placements && (refuserSansElement() || refuserSansUnite()))
        return;
    OMaquetteOnglet::ajouter(liste);
}

void OMaquetteUeDescriptif::modifier(int liste)
{
    // For a placement the same test is made at the end of avantModification(), after those on the
    // element.
    if (liste == Unites && refuserSansUnite())
        return;
    OMaquetteOnglet::modifier(liste);
}

void OMaquetteUeDescriptif::supprimer(int liste)
{
    // Removing a placement needs no unit from the window: its arguments come from the selected
    // row.
    if (liste == Unites && refuserSansUnite())
        return;
    OMaquetteOnglet::supprimer(liste);
}

bool OMaquetteUeDescriptif::confirmerAjout(int liste)
{
    if (liste != Unites)
        return true;
    // An empty code is accepted, and the question then says that the application will create it.
    // Placements are added without a question.
    myCode = chaine(texteDuChamp(QStringLiteral("oconstTCode")));
    return confirmer(QStringLiteral("AJOUT"), myCode.isEmpty() ? QStringLiteral("Confirmez-vous l'ajout (le code sera cree par l'application) ?")
                                                               : QStringLiteral("Confirmez-vous l'ajout avec le code  : %1 ?").arg(myCode));
}

// Last refusals before an update. Both branches use the selected object directly, so a row must be
// selected when this is called.
bool OMaquetteUeDescriptif::avantModification(int liste)
{
    if (liste == Unites) {
        // The domain is given when the unit is added, never changed.
        const QVariant domaine = eod(Unites)->selectedObject()->valueForKey(QStringLiteral("fdomCode"));
        // Compares the code part of the box's item with the unit's own domain; a unit without a
        // domain is refused too.
        if (foundation::isEmptyValue(domaine) || ControlHelpers::recupererValeur(0, outlet<QComboBox>(kDomaine)) != domaine.toString()) {
            refuser(kImpossible, QStringLiteral("On ne peut pas changer le DOMAINE !"));
            return false;
        }
        return true;
    }
    if (refuserSansElement())
        return false;
    const orm::RecordPtr placement = eod(Placements)->selectedObject();
    // The keys are compared as numbers, whatever type the values hold. A placement of element 12
    // is refused while the finder shows element 15: moving to another element means removing the
    // placement and adding a new one.
    if (placement->valueForKey(QStringLiteral("mecKey")).toLongLong() != elementMontre()->valueForKey(QStringLiteral("mecKey")).toLongLong()) {
        refuser(kImpossible, QStringLiteral("On ne peut pas changer l'E.C. !"));
        return false;
    }
    return !refuserSansUnite();
}

bool OMaquetteUeDescriptif::verifierAutres(int liste)
{
    if (liste != Placements)
        return true;
    KVAConversions& conv = app()->conversions();
    const QString obtention = chaine(texteDuChamp(QStringLiteral("orepartTObtention")));
    const QString base = chaine(texteDuChamp(QStringLiteral("orepartTBase")));
    const QString elimination = chaine(texteDuChamp(QStringLiteral("orepartTElimination")));
    // Both sides of a comparison go through the same conversion to single precision, so equal
    // texts give equal values.
    auto valeur = [&](const QString& t) { return float(conv.recupererDecimal(t).toDouble()); };
    // Each comparison only when both of its values are given.
    if (!obtention.isEmpty() && !base.isEmpty() && !(valeur(base) > valeur(obtention))) {
        refuser(kAttention, QStringLiteral("La note de base doit etre SUPERIEURE a la limite d'obtention"));
        return false;
    }
    // With obtention 10, an elimination mark of 7 passes and one of 10 is refused. When the
    // obtention mark is empty, neither comparison is made.
    if (!elimination.isEmpty() && !obtention.isEmpty() && !(valeur(obtention) > valeur(elimination))) {
        refuser(kAttention, QStringLiteral("La limite d'obtention doit etre SUPERIEURE a la note eliminatoire"));
        return false;
    }
    return true;
}
