/*
 * Edits the people attached to a curriculum element and, for the selected person, the hours
 * charged on each activity. The constructor declares two lists for the base class: the staff, and
 * the charges, whose parent is the selected staff row. Staff writes follow the base class's paths,
 * while adding or changing a charge goes through a non-modal panel with its own activities in
 * apEOD_. Opening the panel freezes the application and fermerAp unfreezes it. In between, modeAp_
 * decides which write the button makes, and myValeur holds the hours that a changed charge gives
 * back to the limit.
 */
#include "OMaquetteEcCharges.h"

#include "ControlHelpers.h"
#include "Superviseur.h"
#include "database/curriculum/MaquetteCalculs.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Browser.h"
#include "ui_OMaquetteEcCharges.h"
#include "ui_OMaquetteEcChargesAp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kRien = QStringLiteral("Il n'y a rien dans la sélection !");
const QString kTablePersonnel = QStringLiteral("VREL_MAQUETTE_RESPONSABLE_EC");
const QString kTableCharges = QStringLiteral("VREL_MAQUETTE_CHARGES_AP");
const QString kType = QStringLiteral("oconstTResponsabilite");

// Closing the panel by its window button unfreezes the application as its close button does.
class FermetureFiltre : public QObject {
public:
    // Parented to the panel it watches, the filter lives as long as the panel does.
    FermetureFiltre(QObject* parent, std::function<void()> fermer) : QObject(parent), fermer_(std::move(fermer)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Close)
            fermer_();
        // The close event is passed on, not swallowed, so the window still closes normally after
        // the callback.
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> fermer_;
};

orm::SortOrderings triActivites()
{
    // Shared by the charge list and the panel so that both show activities in the same order: a
    // mrapSemestre of 2 comes before 1, then the priorities of the hour code and of the mode
    // decide.
    return {orm::SortOrdering::descending(QStringLiteral("mrapSemestre")),
            orm::SortOrdering::ascending(QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireCode.mhcoPriorite")),
            orm::SortOrdering::ascending(QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireMode.mhmoPriorite"))};
}
} // namespace

// The window's element list is not used: the element comes from the base class through myMecKey()
// and the scope. The staff list is added before the charges, which refer to it as their parent.
OMaquetteEcCharges::OMaquetteEcCharges(QObject* parent, orm::DisplayGroup*) : OMaquetteOnglet(parent)
{
    const auto droitEc = [this] { return droit(); };
    // Reads the picker when a procedure or an audit key needs the person, not when the tab is
    // built.
    const auto personneChoisie = [this] { return choix_.persId(); };

    Liste p;
    p.prefixe = QStringLiteral("oconst");
    p.entite = QStringLiteral("VrelMaquetteResponsableEc");
    p.format = QStringLiteral("mecKey = %@");
    p.cle = QStringLiteral("persId");
    p.code = QStringLiteral("toPalstPersonne.persLibelle");
    p.table = kTablePersonnel;
    p.tri = {orm::SortOrdering::ascending(QStringLiteral("toPalstPersonne.persLibelle")),
             orm::SortOrdering::ascending(QStringLiteral("toPalstPersonne.persLc")), orm::SortOrdering::descending(QStringLiteral("mbecType"))};
    p.colonnes = {{QStringLiteral("toPalstPersonne.persLibelle"), QStringLiteral("Nom")},
                  {QStringLiteral("toPalstPersonne.persLc"), QStringLiteral("Prénom")},
                  {QStringLiteral("mbecType"), QStringLiteral("Type")}};
    p.messageSelection = kRien;
    p.ajouter = Procedure{QStringLiteral("pLmdInsMresponsableEc"),
                          {Argument::portee(QStringLiteral("meckey")), Argument::calcule(QStringLiteral("persid"), personneChoisie),
                           Argument::combo(QStringLiteral("mbectype"), kType), Argument::annee(QStringLiteral("fannkey"))}};
    // Sends two people, the one in the picker as persid and the one of the selected row as
    // persold, so a change can replace the person as well as the type.
    p.modifier = Procedure{QStringLiteral("pLmdUpdMresponsableEc"),
                           {Argument::portee(QStringLiteral("meckey")), Argument::calcule(QStringLiteral("persid"), personneChoisie),
                            Argument::ligne(QStringLiteral("persold"), QStringLiteral("persId")),
                            Argument::combo(QStringLiteral("mbectype"), kType), Argument::annee(QStringLiteral("fannkey")),
                            Argument::version(QStringLiteral("mbecversion"), QStringLiteral("mbecVersion"))}};
    // The selected row's person, whoever is in the picker.
    p.supprimer = Procedure{QStringLiteral("pLmdDelMresponsableEc"),
                            {Argument::portee(QStringLiteral("meckey")), Argument::ligne(QStringLiteral("persid"), QStringLiteral("persId"))}};
    p.enGras = [](const orm::RecordPtr& r) { return r->valueForKey(QStringLiteral("mbecType")).toString() == QLatin1String("R"); };
    p.droit = droitEc;
    p.boutonsAuChargement = true;
    // A delete is audited under the row's person, an add or a change under the picker's. For
    // element 412 with person 7 in the row and 9 in the picker, a delete gives "412-7" and a
    // change "412-9".
    p.cleMouchard = [this](Operation op) {
        const QVariant personne = op == Operation::Supprimer ? cleSelection(Personnel) : choix_.persId();
        return QStringLiteral("%1-%2").arg(chaine(portee()), chaine(personne));
    };
    ajouterListe(std::move(p));

    Liste c;
    c.prefixe = QStringLiteral("orepart");
    c.entite = QStringLiteral("VVrelEcChargesApDetail");
    // Pooled activities included: every activity linked to the element.
    c.format = QStringLiteral("persId = %@ and toVrelMaquetteAp.toVrelMaquetteRepartitionAp.mecKey = %@");
    // Fills the format in order: the person comes from the selected staff row, the element from
    // the scope. Another selected person therefore means another set of charges.
    c.argumentsFetch = {ArgumentFetch::Parent, ArgumentFetch::Portee};
    c.parent = Personnel;
    c.cle = QStringLiteral("mapKey");
    c.table = kTableCharges;
    c.tri = triActivites();
    // The untitled "combien" column serves as a marker: tableViewWillDisplayCell finds it by this
    // identifier and turns it red for a shared activity.
    c.colonnes = {{QStringLiteral("combien"), QString(), {}, Qt::AlignCenter, 24},
                  {QStringLiteral("mrapSemestre"), QStringLiteral("Par."), {}, Qt::AlignCenter, 36},
                  {QStringLiteral("toVrelMaquetteAp.mhcoCode"), QStringLiteral("Code")},
                  {QStringLiteral("toVrelMaquetteAp.mhmoCode"), QStringLiteral("Mode")},
                  {QStringLiteral("mcapValeur"), QStringLiteral("Heures"), ui::formats::decimal(2), Qt::AlignRight | Qt::AlignVCenter}};
    c.messageSelection = kRien;
    c.nommer = [this](const orm::RecordPtr& r) {
        return QStringLiteral("%1-%2").arg(chaine(r->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.mhcoCode"))),
                                           chaine(r->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.mhmoCode"))));
    };
    // An activity can be charged to several people, so the person goes along with the activity's
    // key to designate one charge. Only the delete is declared here; ajouterAp and modifierAp
    // build the other two procedures from the panel's fields.
    c.supprimer = Procedure{QStringLiteral("pLmdDelMchargesAp"),
                            {Argument::ligne(QStringLiteral("mapkey"), QStringLiteral("mapKey")), Argument::cleParent(QStringLiteral("persid"))}};
    c.droit = droitEc;
    c.boutonsAuChargement = true;
    c.cleMouchard = [this](Operation op) {
        // A deleted charge is named by its row; an added or changed one by the panel's activity.
        const orm::RecordPtr r = op == Operation::Supprimer ? eod(Charges)->selectedObject() : apEOD_->selectedObject();
        return QStringLiteral("%1-%2").arg(chaine(r ? r->valueForKey(QStringLiteral("mapKey")) : QVariant()), chaine(cleSelection(Personnel)));
    };
    ajouterListe(std::move(c));

    Combo type;
    type.outlet = kType;
    type.entite = QStringLiteral("VrelConstanteResponsabilite");
    type.tri = QStringLiteral("cresPriorite");
    type.cleCode = QStringLiteral("cresCode");
    type.cleLibelle = QStringLiteral("cresLibelle");
    type.selectionnePremier = true;
    ajouterCombo(type);

    // Created before the view because creerVue hands it to the panel's table. The first activity
    // is selected after a fetch, so the panel opens with one ready to be charged.
    apEOD_ = std::make_unique<orm::DisplayGroup>();
    apEOD_->setSelectsFirstObjectAfterFetch(true);
    apEOD_->setSortOrderings(triActivites());
}

OMaquetteEcCharges::~OMaquetteEcCharges()
{
    // Detached first so that the table cannot call back into an object being destroyed. The table
    // is null when the view was never created.
    if (auto* t = oconstApTBV())
        t->setTableViewDelegate(nullptr);
    // Its table shows a display group of this object.
    delete panel_;
}

QWidget* OMaquetteEcCharges::creerVue()
{
    ui_ = std::make_unique<Ui::OMaquetteEcCharges>();
    auto* vue = new QWidget;
    ui_->setupUi(vue);
    // Not modal: a window of its own, found among the tab's outlets.
    panel_ = new QWidget(vue, Qt::Window);
    apUi_ = std::make_unique<Ui::OMaquetteEcChargesAp>();
    apUi_->setupUi(panel_);
    panel_->installEventFilter(new FermetureFiltre(panel_, [this] { fermerAp(); }));

    ui::TableView* t = apUi_->oconstApTBV;
    t->setDisplayGroup(apEOD_.get());
    t->setColumns({{QStringLiteral("combien"), QString(), {}, Qt::AlignCenter, 24},
                   {QStringLiteral("mrapSemestre"), QStringLiteral("Par."), {}, Qt::AlignCenter, 36},
                   {QStringLiteral("mhcoCode"), QStringLiteral("Code")},
                   {QStringLiteral("mhmoCode"), QStringLiteral("Mode")},
                   {QStringLiteral("mapReste"), QStringLiteral("Reste"), ui::formats::decimal(2), Qt::AlignRight | Qt::AlignVCenter},
                   {QStringLiteral("mcapValeur"), QStringLiteral("Pris"), ui::formats::decimal(2), Qt::AlignRight | Qt::AlignVCenter}});
    // One activity at a time: ecrireAp names, checks and writes the single selected object.
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // Keeps the order set by triActivites, which a click on a header would otherwise change.
    t->setSortsOnHeaderClick(false);
    t->setFont(ui::fontNamed(QStringLiteral("Helvetica"), 12));
    for (auto* table : {ui_->oconstTBV, ui_->orepartTBV, t})
        table->verticalHeader()->setDefaultSectionSize(15);

    // The mode is read at the click, not at the connection, because one button serves both
    // openings of the panel; any mode other than "MODIFIER" adds.
    connect(apUi_->oconstApBValider, &QAbstractButton::clicked, this, [this] {
        if (modeAp_ == QLatin1String("MODIFIER"))
            modifierAp();
        else
            ajouterAp();
    });
    connect(apUi_->oconstApBFermer, &QAbstractButton::clicked, this, [this] { fermerAp(); });
    return vue;
}

// Null until creerVue has run, which the destructor relies on.
ui::TableView* OMaquetteEcCharges::oconstApTBV() const { return apUi_ ? apUi_->oconstApTBV : nullptr; }

QLineEdit* OMaquetteEcCharges::champ(const char* name) const { return outlet<QLineEdit>(QLatin1String(name)); }

bool OMaquetteEcCharges::droit() const
{
    // The right is asked for the element shown, so the answer can change with the selection.
    // Without an application or an agent it is refused.
    return app() && app()->toUtilAgent() && app()->toUtilAgent()->aDroitPourChargesEc(myMecKey());
}

bool OMaquetteEcCharges::droitEcriture(int liste, Operation op)
{
    // Charges have no responsibility type, so nothing is required here beyond the list's own
    // right.
    if (liste != Personnel)
        return true;
    // A person of type "R" holds the rights of the element (its texts among them): giving or
    // taking that type needs the curriculum right, not the charges right alone.
    return !toucheAuResponsable(liste, op, QStringLiteral("mbecType"), kType) || aDroitPourMaquette();
}

void OMaquetteEcCharges::load()
{
    OMaquetteOnglet::load();
    choix_.load(view());
    // creerVue must have run by now, since oconstApTBV() is null before it. The panel's table
    // belongs to neither list, so its delegate is set by hand.
    oconstApTBV()->setTableViewDelegate(this);
}

// ---------------------------------------------------------------------------------------------
// Showing an element and a member

void OMaquetteEcCharges::selectionnerEOD(const QString& key)
{
    // Stay at 0 when there is no database or no row, and both fields then show "0.00". With a
    // mapDepart of 30 and a mapArrivee of 22.5 they show "30.00" and "7.50".
    float depart = 0, arrivee = 0;
    if (bus()) {
        const auto rows = bus()->fetchArray(QStringLiteral("VVrelEcCharges"), QStringLiteral("mecKey = %@"), {key.toInt()}, {});
        if (!rows.isEmpty()) {
            depart = rows.first()->valueForKey(QStringLiteral("mapDepart")).toFloat();
            arrivee = rows.first()->valueForKey(QStringLiteral("mapArrivee")).toFloat();
        }
    }
    ui_->orepartTDispose->setText(QString::asprintf("%.2f", double(depart)));
    ui_->orepartTReste->setText(QString::asprintf("%.2f", double(depart - arrivee)));
    // The staff has to be reloaded before the test below, which compares the member now selected
    // with the one noted when the panel opened.
    OMaquetteOnglet::selectionnerEOD(key);
    // The list keeps its selected member while it is there; when another user removed the member
    // the open panel names, its charges would go to someone else: the panel closes.
    if (panel_ && panel_->isVisible() && key.toLongLong() == panneauElement_ && mySecondaryKey() != panneauMembre_)
        fermerAp();
}

void OMaquetteEcCharges::selectionAffichee(int liste, const orm::RecordPtr& record)
{
    if (liste == Personnel) {
        if (record)
            ControlHelpers::selectionnerValeur(chaine(record->valueForKey(QStringLiteral("mbecType"))), ui_->oconstTResponsabilite);
        // With no selected member the picker is given 0, while the type combo keeps its last
        // choice.
        choix_.montrer(record ? record->valueForKey(QStringLiteral("persId")) : QVariant(0));
    } else if (liste == Charges) {
        // The volume covers the whole displayed list, not the selected charge, so the record is
        // not looked at.
        ui_->orepartTVolume->setText(QStringLiteral("Volume : %1 HTD").arg(calculerVolume()));
    }
}

float OMaquetteEcCharges::calculPourValeur(float valeur, int numerateur, int denominateur)
{
    // A ratio that yields no equivalent counts as 0, so one bad hour code does not spoil a
    // calculation.
    return orvanel::heuresEquivalentTd(valeur, 1.0f, numerateur, denominateur).value_or(0.0f);
}

float OMaquetteEcCharges::calculerLigne(int row) const
{
    const auto& lignes = eod(Charges)->displayedObjects();
    // The row is a position in the displayed order; one outside the list is worth 0.
    if (row < 0 || row >= lignes.size())
        return 0;
    const orm::RecordPtr r = lignes[row];
    const QString code = QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireCode.");
    // A charge whose hour code has no usable ratio counts nothing.
    return orvanel::heuresEquivalentTd(r->valueForKey(QStringLiteral("mcapValeur")).toFloat(), 1.0f,
                                       r->valueForKeyPath(code + QStringLiteral("mhcoNumerateur")),
                                       r->valueForKeyPath(code + QStringLiteral("mhcoDenominateur")))
        .value_or(0.0f);
}

QString OMaquetteEcCharges::calculerVolume() const
{
    float somme = 0;
    // Adds the converted hours of each line, not the hours shown in the table, and rounds only the
    // total: lines worth 1.5 and 3 give "4.50".
    for (int i = 0; i < eod(Charges)->displayedObjects().size(); ++i)
        somme += calculerLigne(i);
    return QString::asprintf("%.2f", double(somme));
}

void OMaquetteEcCharges::rafraichirElements()
{
    OMaquetteOnglet::rafraichirElements();
    // The remaining hours changed.
    if (panel_ && panel_->isVisible())
        selectionnerAp(QStringLiteral("AJOUTER"));
}

// ---------------------------------------------------------------------------------------------
// Staff

bool OMaquetteEcCharges::verifierAutres(int liste) { return liste != Personnel || choix_.verifier(); }

void OMaquetteEcCharges::ajouter(int liste)
{
    // Nothing is written yet for a charge: the panel opens, and its button makes the write later.
    if (liste == Charges)
        ouvrirAjouterAp();
    else
        OMaquetteOnglet::ajouter(liste);
}

void OMaquetteEcCharges::modifier(int liste)
{
    if (liste == Charges)
        ouvrirModifierAp();
    else
        OMaquetteOnglet::modifier(liste);
}

// ---------------------------------------------------------------------------------------------
// The charge panel

bool OMaquetteEcCharges::selectionVide(const orm::DisplayGroup* group) const
{
    // A missing group, an empty list and a list without a selected row count alike, so callers can
    // use selectedObject() once this is false.
    return !group || group->count() == 0 || group->selectedObjects().isEmpty();
}

bool OMaquetteEcCharges::panneauOuvert() const { return panel_ && panel_->isVisible(); }

void OMaquetteEcCharges::ouvrirAjouterAp()
{
    if (!peutEcrire(Charges))
        return;
    // A charge is written for the selected member, so there must be one before the panel opens.
    if (selectionVide(eod(Personnel))) {
        refuser(kImpossible, kRien);
        return;
    }
    // A new charge has no hours to give back. A value left over from an earlier change would raise
    // the limit in verifierConstantesAp.
    myValeur = 0;
    modeAp_ = QStringLiteral("AJOUTER");
    selectionnerAp(modeAp_);
    montrerPanneau();
}

void OMaquetteEcCharges::ouvrirModifierAp()
{
    if (!peutEcrire(Charges))
        return;
    if (selectionVide(eod(Charges))) {
        refuser(kImpossible, kRien);
        return;
    }
    // Remembers the hours the charge already holds, because the remaining hours of the activity no
    // longer include them.
    myValeur = eod(Charges)->selectedObject()->valueForKey(QStringLiteral("mcapValeur")).toFloat();
    modeAp_ = QStringLiteral("MODIFIER");
    selectionnerAp(modeAp_);
    if (apEOD_->count() > 0)
        oconstApTBV()->selectRow(0, false);
    // Set before the panel is shown, since montrerPanneau selects the text so that typing replaces
    // it. The number is written in at most six significant digits: a float holding 7.1 reads
    // "7.1", not its longer binary value.
    apUi_->oconstApTValeur->setText(QString::number(double(myValeur)));
    montrerPanneau();
}

void OMaquetteEcCharges::montrerPanneau()
{
    // The panel is not modal: the frozen application keeps the element and the member as they are.
    if (app())
        app()->setTVEnabled(false);
    // Noted for selectionnerEOD, which closes the panel when the same element comes back with
    // another member selected.
    panneauMembre_ = mySecondaryKey();
    panneauElement_ = myMecKey();
    const orm::RecordPtr membre = eod(Personnel)->selectedObject();
    apUi_->oconstApTNom->setText(membre ? chaine(membre->valueForKeyPath(QStringLiteral("toPalstPersonne.persLibelle"))) : QString());
    apUi_->oconstApTPrenom->setText(membre ? chaine(membre->valueForKeyPath(QStringLiteral("toPalstPersonne.persLc"))) : QString());
    apUi_->oconstApTResponsabilite->setText(ui_->oconstTResponsabilite->currentText());
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    apUi_->oconstApTValeur->setFocus();
    apUi_->oconstApTValeur->selectAll();
}

void OMaquetteEcCharges::selectionnerAp(const QString& mode)
{
    // An add offers every activity the view holds for the element; a change narrows them to the
    // activity of the selected charge. For element 412 and activity 37 the query becomes "mecKey =
    // 412 and mapKey = 37".
    QString format = QStringLiteral("mecKey = %@");
    QVariantList args{myMecKey()};
    if (mode == QLatin1String("MODIFIER")) {
        const orm::RecordPtr charge = eod(Charges)->selectedObject();
        format += QStringLiteral(" and mapKey = %@");
        // Without a selected charge a null is passed, so the arguments still match the two
        // placeholders.
        args << (charge ? charge->valueForKey(QStringLiteral("mapKey")) : foundation::null());
    }
    // Without a database the list is emptied, so activities of an element shown earlier do not
    // linger.
    apEOD_->setObjectArray(bus() ? bus()->fetchArray(QStringLiteral("VVrelEcChargesAp"), format, args, {}) : QList<orm::RecordPtr>());
}

// Serves the close button, the window's own close and the code paths that end the panel. hide()
// sends no close event, so the filter does not call back into here.
void OMaquetteEcCharges::fermerAp()
{
    if (app())
        app()->setTVEnabled(true);
    if (panel_)
        panel_->hide();
}

bool OMaquetteEcCharges::verifierConstantesAp()
{
    const QString texte = apUi_->oconstApTValeur->text();
    // The text is checked as a value of mcapValeur before it is converted; the tests below rely on
    // that.
    if (!app()->valeurValide(texte, QStringLiteral("VVrelEcChargesAp.mcapValeur"), ControlHelpers::libelleDuChamp(apUi_->oconstApTValeur)))
        return false;
    if (chaine(texte).isEmpty()) {
        refuser(kImpossible, QStringLiteral("Pas de VALEUR saisie !"));
        return false;
    }
    // Uses the same conversion as the procedures' arguments, so the value compared with the limit
    // is the value written.
    const float valeur = app()->conversions().recupererDecimal(texte).toFloat();
    const orm::RecordPtr activite = apEOD_->selectedObject();
    // The charge being changed gives its own hours back.
    const float limite = (activite ? activite->valueForKey(QStringLiteral("mapReste")).toFloat() : 0.0f) + myValeur;
    // Equality passes, so an activity can be used up entirely. With 5 hours remaining and 10 given
    // back by the charge being changed, 15 is accepted and 15.5 refused; for an add on the same
    // activity the limit is 5.
    if (limite < valeur) {
        refuser(QStringLiteral("Attention..."), QStringLiteral("La Valeur saisie est SUPERIEURE au reste !"));
        return false;
    }
    return true;
}

// The shared path of both panel writes. It returns true only when the procedure ran successfully,
// which is the condition for auditing.
bool OMaquetteEcCharges::ecrireAp(const QString& titre, const QString& question, const Procedure& procedure)
{
    if (selectionVide(apEOD_.get())) {
        refuser(kImpossible, kRien);
        return false;
    }
    const orm::RecordPtr activite = apEOD_->selectedObject();
    myPrimaryKey = activite->valueForKey(QStringLiteral("mapKey"));
    // Names the activity in the question: mrapSemestre 1, code A and mode B read "1-A-B".
    myCode = QStringLiteral("%1-%2-%3").arg(chaine(activite->valueForKey(QStringLiteral("mrapSemestre"))),
                                            chaine(activite->valueForKey(QStringLiteral("mhcoCode"))),
                                            chaine(activite->valueForKey(QStringLiteral("mhmoCode"))));
    // The order matters: the user confirms, then the hours are checked, then the procedure runs,
    // and the first refusal stops the rest.
    return confirmer(titre, question.arg(myCode)) && verifierConstantesAp() && executerProcedure(Charges, procedure);
}

void OMaquetteEcCharges::ajouterAp()
{
    // Looks the activity up when the argument is needed, and gives an empty value when none is
    // selected.
    const auto activite = [this] { return apEOD_->selectedObject() ? apEOD_->selectedObject()->valueForKey(QStringLiteral("mapKey")) : QVariant(); };
    const auto heures = [this] { return app()->conversions().recupererDecimal(apUi_->oconstApTValeur->text()); };
    const Procedure ajout{QStringLiteral("pLmdInsMchargesAp"),
                          {Argument::calcule(QStringLiteral("mapkey"), activite), Argument::cleParent(QStringLiteral("persid")),
                           Argument::calcule(QStringLiteral("mcapvaleur"), heures), Argument::annee(QStringLiteral("fannkey"))}};
    if (!ecrireAp(QStringLiteral("AJOUT"), QStringLiteral("Confirmez-vous l'Ajout de  : %1 ?"), ajout))
        return;
    // The panel stays open for the next charge.
    auditer(Charges, Operation::Ajouter);
}

void OMaquetteEcCharges::modifierAp()
{
    const auto activite = [this] { return apEOD_->selectedObject() ? apEOD_->selectedObject()->valueForKey(QStringLiteral("mapKey")) : QVariant(); };
    const auto heures = [this] { return app()->conversions().recupererDecimal(apUi_->oconstApTValeur->text()); };
    // The activity comes from the panel but mcapVersion belongs to the charge selected in the
    // list. The two agree because the panel was loaded from that charge and the application is
    // frozen meanwhile.
    const Procedure changement{QStringLiteral("pLmdUpdMchargesAp"),
                               {Argument::calcule(QStringLiteral("mapkey"), activite), Argument::cleParent(QStringLiteral("persid")),
                                Argument::calcule(QStringLiteral("mcapvaleur"), heures), Argument::version(QStringLiteral("mcapversion"), QStringLiteral("mcapVersion"))}};
    if (!ecrireAp(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?"), changement))
        return;
    // Closed before the audit, so that a refresh reaching rafraichirElements finds the panel
    // hidden and does not reload its list in add mode.
    fermerAp();
    auditer(Charges, Operation::Modifier);
}

// ---------------------------------------------------------------------------------------------
// Tables

bool OMaquetteEcCharges::partagee(const orm::RecordPtr& r)
{
    // One link is the ordinary case of an activity used by a single element; from two links on it
    // is shared. A missing relation gives an empty list, hence false.
    return r && r->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.toVrelMaquetteRepartitionAp")).toList().size() > 1;
}

bool OMaquetteEcCharges::selectionShouldChangeInTableView(ui::TableView* table)
{
    // The panel's activities stay selectable while the application is frozen for it.
    return table == oconstApTBV() || OMaquetteOnglet::selectionShouldChangeInTableView(table);
}

void OMaquetteEcCharges::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table != oconstApTBV()) {
        OMaquetteOnglet::tableViewSelectionDidChange(table);
        return;
    }
    // Cleared first, so that a table without a selected row leaves no activity selected and
    // ecrireAp refuses to write.
    apEOD_->clearSelection();
    int row = table->selectedRow();
    if (row > -1 && apEOD_->count() > 0) {
        // A row beyond the end falls back to the first: with 3 activities, row 3 selects row 0.
        if (row >= apEOD_->count())
            row = 0;
        apEOD_->setSelectionIndexes({row});
    }
}

void OMaquetteEcCharges::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    const orm::RecordPtr r = table->tableModel()->recordAt(row);
    // Plain defaults come first, as the rules below set only what differs from them.
    cell.backgroundColor = table->palette().color(table->backgroundRole());
    cell.textColor = Qt::black;
    cell.font = ui::fontNamed(QStringLiteral("Helvetica"), 12);
    if (r && (table == tbv(Charges) || table == oconstApTBV())) {
        if (column.identifier == QLatin1String("combien") && partagee(r)) {
            cell.backgroundColor = Qt::red;
            cell.textColor = Qt::white;
        }
        const QVariant parite = r->valueForKey(QStringLiteral("mrapSemestre"));
        // The emptiness test is needed because an empty value would also convert to 0 and turn
        // blue by mistake.
        if (!foundation::isEmptyValue(parite) && parite.toInt() == 0)
            cell.textColor = Qt::blue;
    } else if (r && table == tbv(Personnel) && r->valueForKey(QStringLiteral("mbecType")).toString() == QLatin1String("R")) {
        // Repeats the condition of the staff list's enGras, since this method does not call the
        // base class; a change to one has to be made in the other.
        cell.font = ui::fontNamed(QStringLiteral("Helvetica-Bold"), 12);
    }
    // Tested last so that selection wins over the colours above: the text turns white, and even
    // the red marker gives way because the background is not drawn.
    if (row == table->selectedRow()) {
        // The table's selection colour shows through.
        cell.textColor = Qt::white;
        cell.drawsBackground = false;
        return;
    }
    cell.drawsBackground = true;
}
