/*
 * Adds a second level to the common panel: for the discipline selected in either window, the
 * sections attached to it. A selection reaches apresSelection(), which fetches those sections by
 * discipline code into the matching group. The attach button opens the panel's own sections
 * chooser, whose notification comes back through executerNotification() to attacherConstante(),
 * while detacherConstante() works from the row selected in the attached list. Both end by
 * replaying the selection so that the list is fetched again. mySecondaryKey_ holds the discipline
 * code and the section key in turn, and load() must precede loadNotifications().
 */
#include "OConstanteDisciplines.h"

#include "ControlHelpers.h"
#include "foundation/Value.h"
#include "Superviseur.h"
#include "ui/Alert.h"
#include "ui_OConstanteDisciplines.h"

#include <QAbstractButton>
#include <QComboBox>

namespace {

const QString kAccent = QStringLiteral("Il n'y a rien dans la sélection !");
const QString kRepartition = QStringLiteral("VREL_FORMATION_REPARTITION_CNU");

DescriptionPanneau disciplines()
{
    using E = ChampConstante::Envoi;
    using G = ChampConstante::Genre;
    using orm::SortOrdering;
    const QString e = QStringLiteral("VrelFormationDiscipline");
    DescriptionPanneau d;
    d.titre = QStringLiteral("Disciplines");
    d.entite = e;
    d.table = QStringLiteral("VREL_FORMATION_DISCIPLINE");
    d.notification = QStringLiteral("disciplineIsSelected");
    d.cle = QStringLiteral("fdscKey");
    d.argumentCle = QStringLiteral("fdsckey");
    d.cleGeneree = true;
    d.codeFixe = false;
    d.notificationTexte = false;
    // The question names the row by its fdscCode rather than by its generated key.
    d.confirmation = DescriptionPanneau::Confirmation::Attribut;
    d.attributConfirmation = QStringLiteral("fdscCode");
    d.validite = QStringLiteral("fdscValidite");
    d.messageSelection = kAccent;
    // Descending order puts "O" before "N", so the disciplines marked "N" gather at the end. The
    // same attribute paints them red and disables the action buttons when one is selected.
    d.tri = {SortOrdering::descending(d.validite), SortOrdering::ascending(QStringLiteral("fdscCodeComplet")),
             SortOrdering::ascending(QStringLiteral("fdscLibelle"))};
    const auto gauche = Qt::AlignLeft | Qt::AlignVCenter;
    d.colonnes = {{QStringLiteral("fdscCodeComplet"), QStringLiteral("Code complet"), {}, gauche, 120},
                  {QStringLiteral("fdscAbreviation"), QStringLiteral("Abréviation"), {}, gauche, 100},
                  {QStringLiteral("fdscNiveau"), QStringLiteral("Niveau"), {}, gauche, 50},
                  {QStringLiteral("fdscLibelle"), QStringLiteral("Libellé"), {}, gauche, 0}};
    // Argument and control both derive from the attribute: fannDebut gives the argument fanndebut
    // and the control VrelFormationDiscipline.fannDebut. No title is set, so verifierConstantes()
    // asks ControlHelpers for the label.
    auto champ = [&](const QString& nom, const QString& attribut, E envoi) {
        ChampConstante c;
        c.outlet = QStringLiteral("oconstT") + nom;
        c.outletChoix = QStringLiteral("orechT") + nom;
        c.attribut = attribut;
        c.controle = e + QLatin1Char('.') + attribut;
        c.argument = attribut.toLower();
        c.envoi = envoi;
        return c;
    };
    // With no outlet, such a field exists in the chooser alone and argumentsDesChamps() skips it.
    // The parent needs this split: the edit window lists parents by key, while the chooser shows
    // fdscCodePere.
    auto choixSeul = [](const QString& nom, const QString& attribut) {
        ChampConstante c;
        c.outletChoix = QStringLiteral("orechT") + nom;
        c.attribut = attribut;
        return c;
    };
    ChampConstante niveau;
    niveau.outlet = QStringLiteral("oconstTNiveau");
    niveau.attribut = QStringLiteral("fdscNiveau");
    niveau.argument = QStringLiteral("fdscniveau");
    niveau.genre = G::Niveau;
    // The level is sent as the list position plus one: the first entry gives 1, and no selection
    // gives 0.
    niveau.envoi = E::Niveau;
    ChampConstante pere;
    pere.outlet = QStringLiteral("oconstTPere");
    pere.attribut = QStringLiteral("fdscPere");
    pere.argument = QStringLiteral("fdscpere");
    pere.genre = G::Liste;
    pere.envoi = E::CodeEntier;
    d.champs = {champ(QStringLiteral("Code"), QStringLiteral("fdscCode"), E::Chaine),
                champ(QStringLiteral("Libelle"), QStringLiteral("fdscLibelle"), E::Chaine),
                champ(QStringLiteral("Abrev"), QStringLiteral("fdscAbreviation"), E::Chaine),
                champ(QStringLiteral("Debut"), QStringLiteral("fannDebut"), E::Entier),
                champ(QStringLiteral("Fin"), QStringLiteral("fannFin"), E::Entier),
                niveau,
                pere,
                choixSeul(QStringLiteral("Niveau"), QStringLiteral("fdscNiveau")),
                choixSeul(QStringLiteral("Pere"), QStringLiteral("fdscCodePere"))};
    d.procedureAjouter = QStringLiteral("pLmdInsFdiscipline");
    d.procedureModifier = QStringLiteral("pLmdUpdFdiscipline");
    d.procedureSupprimer = QStringLiteral("pLmdDelFdiscipline");
    return d;
}

orm::SortOrderings triSections()
{
    using orm::SortOrdering;
    return {SortOrdering::ascending(QStringLiteral("toPalstCnu.cSectionCnu")), SortOrdering::ascending(QStringLiteral("toPalstCnu.cSousSectionCnu")),
            SortOrdering::ascending(QStringLiteral("toPalstCnu.llSectionCnu"))};
}

QList<ui::TableColumn> colonnesSections()
{
    const auto gauche = Qt::AlignLeft | Qt::AlignVCenter;
    return {{QStringLiteral("toPalstCnu.cSectionCnu"), QStringLiteral("Section"), {}, gauche, 60},
            {QStringLiteral("toPalstCnu.cSousSectionCnu"), QStringLiteral("Sous-section"), {}, gauche, 80},
            {QStringLiteral("toPalstCnu.llSectionCnu"), QStringLiteral("Libellé"), {}, gauche, 0}};
}

} // namespace

OConstanteDisciplines::OConstanteDisciplines(QObject* parent) : OConstantePanneau(disciplines(), parent) {}

OConstanteDisciplines::~OConstanteDisciplines() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

QWidget* OConstanteDisciplines::construireInterface(Fenetres& f)
{
    auto* holder = new QWidget;
    Ui::OConstanteDisciplines form;
    form.setupUi(holder);
    prendreFenetres(f, form);
    orepartTBV_ = form.orepartTBV;
    orechRepTBV_ = form.orechRepTBV;
    oconstBAttacher_ = form.oconstBAttacher;
    oconstBDetacher_ = form.oconstBDetacher;
    orepartEOD_ = new orm::DisplayGroup(this);
    orechRepEOD_ = new orm::DisplayGroup(this);
    // Extra lists have to be added here, because chargerInterface() binds the registered lists to
    // their groups after this method returns. Role::Autre keeps them from filling fields or
    // switching buttons, while toPalstCnu.temValide still paints rows marked "N" red.
    ajouterListe(orepartTBV_, orepartEOD_, Role::Autre, QStringLiteral("toPalstCnu.temValide"));
    ajouterListe(orechRepTBV_, orechRepEOD_, Role::Autre, QStringLiteral("toPalstCnu.temValide"));
    orepartTBV_->setColumns(colonnesSections());
    orechRepTBV_->setColumns(colonnesSections());
    connect(oconstBAttacher_, &QAbstractButton::clicked, this, [this] {
        if (toOConstanteSections_)
            toOConstanteSections_->rechercher();
    });
    connect(oconstBDetacher_, &QAbstractButton::clicked, this, [this] { detacherConstante(); });
    return holder;
}

void OConstanteDisciplines::awakeFromNib()
{
    OConstantePanneau::awakeFromNib();
    orepartEOD_->setSortOrderings(triSections());
    orechRepEOD_->setSortOrderings(triSections());
}

void OConstanteDisciplines::load()
{
    chargerInterface();
    // The guard keeps one chooser however often load() runs. loadNotifications() takes its address
    // as the sender to listen to, so a second instance would go unheard.
    if (!toOConstanteSections_) {
        toOConstanteSections_ = new OConstanteSections(this);
        toOConstanteSections_->load();
        toOConstanteSections_->loadNotifications();
    }
    OConstantePanneau::load();
}

// load() has to come first: the sender is read when the observer is added, and it is still null
// before that. The cast matches the one in choisirConstante(), so both sides give the same
// base-class address.
void OConstanteDisciplines::loadNotifications()
{
    // Only the choices of this panel's own sections chooser attach.
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("sectionIsSelected"),
                                                                static_cast<const OConstantePanneau*>(toOConstanteSections_),
                                                                [this](const foundation::Notification& n) { executerNotification(n); });
}

void OConstanteDisciplines::initialiserOConstBoutons(bool enabled)
{
    OConstantePanneau::initialiserOConstBoutons(enabled);
    oconstBAttacher_->setEnabled(enabled);
    oconstBDetacher_->setEnabled(enabled);
}

orm::QualifierPtr OConstanteDisciplines::qualifierDeRecherche()
{
    const QVariant annee = app()->anneeReference();
    // A null bound is open. With 2020 as reference year, a discipline starting in 2018 with no end
    // passes, one ending in 2020 still passes, and one starting in 2021 does not.
    myQualifier_ = orm::Qualifier::parse(QStringLiteral("((fannDebut = %@) or (fannDebut <= %@)) and ((fannFin = %@) or (fannFin >= %@))"),
                                         {foundation::null(), annee, foundation::null(), annee});
    return myQualifier_;
}

void OConstanteDisciplines::selectionnerEOD()
{
    OConstantePanneau::selectionnerEOD();
    QComboBox* pere = combo(QStringLiteral("oconstTPere"));
    pere->clear();
    // The first entry is a bare separator with no key before it. The others come from the rows the
    // base call has just fetched and put the key first, because pere is sent as the integer found
    // in front of the separator.
    pere->addItem(ControlHelpers::itemSeparator());
    for (const auto& r : oconstEOD()->displayedObjects())
        pere->addItem(chaine(r->valueForKey(QStringLiteral("fdscKey"))) + ControlHelpers::itemSeparator()
                      + chaine(r->valueForKey(QStringLiteral("fdscCodeComplet"))));
}

void OConstanteDisciplines::selectionnerCnu(orm::DisplayGroup* groupe, const QString& code)
{
    // myQualifier_ is shared with qualifierDeRecherche(): after a selection it holds this section
    // filter, no longer the year filter.
    myQualifier_ = orm::Qualifier::parse(QStringLiteral("fdscCode = %@"), {code});
    myResult1_ = bus()->fetchEntityName(QStringLiteral("VrelFormationRepartitionCnu"), myQualifier_, {});
    groupe->setObjectArray(myResult1_);
}

void OConstanteDisciplines::selectionnerOConstCnu(const QString& code) { selectionnerCnu(orepartEOD_, code); }
void OConstanteDisciplines::selectionnerORechCnu(const QString& code) { selectionnerCnu(orechRepEOD_, code); }

void OConstanteDisciplines::apresSelection(ui::TableView* vue, const orm::RecordPtr& row)
{
    // Selections in the two section lists stop here; otherwise they would fall into the chooser
    // branch below, with a section row taken for a discipline.
    if (vue != oconstTBV() && vue != orechTBV())
        return;
    mySecondaryKey_ = row ? chaine(row->valueForKey(QStringLiteral("fdscCode"))) : QString();
    if (vue == oconstTBV())
        selectionnerOConstCnu(mySecondaryKey_);
    else
        selectionnerORechCnu(mySecondaryKey_);
}

void OConstanteDisciplines::completerArguments(QVariantMap& arguments, Operation operation, const orm::RecordPtr& row)
{
    // Replaces the text key set by modifierConstante() with the row's own value.
    if (operation == Operation::Modification)
        arguments.insert(QStringLiteral("fdsckey"), row->valueForKey(QStringLiteral("fdscKey")));
    // A deletion also passes the reference year as fannfin. For an addition row is null, so it is
    // read only in these two cases.
    if (operation == Operation::Suppression) {
        arguments.insert(QStringLiteral("fdsckey"), row->valueForKey(QStringLiteral("fdscKey")));
        arguments.insert(QStringLiteral("fannfin"), app()->anneeReference());
    }
}

void OConstanteDisciplines::executerNotification(const foundation::Notification& n)
{
    // Stored before attacherConstante(), which sends it as nocnu.
    mySecondaryKey_ = chaine(n.userInfo.value(QStringLiteral("Key")));
    attacherConstante();
}

void OConstanteDisciplines::attacherConstante()
{
    // The discipline is the one selected when the section is chosen, which may differ from the one
    // selected when the chooser was opened.
    const auto row = ligneSelectionnee(oconstTBV(), kAccent);
    if (!row)
        return;
    myPrimaryKey_ = chaine(row->valueForKey(QStringLiteral("fdscKey")));
    myArguments_ = {{QStringLiteral("fdsckey"), row->valueForKey(QStringLiteral("fdscKey"))}, {QStringLiteral("nocnu"), mySecondaryKey_}};
    if (!executerProcedureAttacher())
        return;
    ecrireFait(QStringLiteral("AJOUTER"), kRepartition);
    // Replays the selection of the edit list: gererSelection() leads to apresSelection(), which
    // fetches the sections again and puts the discipline code back into mySecondaryKey_.
    displayGroupDidChangeSelectedObjects(oconstEOD());
}

bool OConstanteDisciplines::executerProcedureAttacher()
{
    return bus()->executerProcedure(QStringLiteral("pLmdInsFrepartitionCnu"), myArguments_);
}

void OConstanteDisciplines::detacherConstante()
{
    const auto row = ligneSelectionnee(orepartTBV_, kAccent);
    if (!row)
        return;
    myPrimaryKey_ = chaine(row->valueForKey(QStringLiteral("fdscCode")));
    mySecondaryKey_ = chaine(row->valueForKey(QStringLiteral("noCnu")));
    if (ui::Alert::run(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de  : %1 ?").arg(mySecondaryKey_),
                       QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    myArguments_ = {{QStringLiteral("fdsckey"), row->valueForKey(QStringLiteral("fdscKey"))}, {QStringLiteral("nocnu"), mySecondaryKey_}};
    if (!executerProcedureDetacher())
        return;
    ecrireFait(QStringLiteral("SUPPRIMER"), kRepartition);
    displayGroupDidChangeSelectedObjects(oconstEOD());
}

bool OConstanteDisciplines::executerProcedureDetacher()
{
    return bus()->executerProcedure(QStringLiteral("pLmdDelFrepartitionCnu"), myArguments_);
}
