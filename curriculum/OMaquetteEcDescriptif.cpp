/*
 * Edits the descriptive form of the element selected in a shared display group, with its
 * activities and the groups that hang on an activity. The constructor describes both lists to the
 * base class, which supplies their common add, modify and delete, while the element itself is
 * written here through ecrire. selectionnerEOD fills the form, lets the base load the lists, then
 * computes the values the activity table adds to the stored ones. A write tests the right first,
 * then runs its checks and questions, calls the procedure, and ends with an audit entry and a
 * notice to the other modules. load must have run before the form is used, since it makes the
 * formula helper and fills the semester matrix.
 */
#include "OMaquetteEcDescriptif.h"


#include "ControlHelpers.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "database/curriculum/MaquetteCalculs.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Browser.h"
#include "ui/Matrix.h"
#include "ui_OMaquetteEcDescriptif.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace {
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kRien = QStringLiteral("Il n'y a rien dans la sélection !");
const QString kTableAp = QStringLiteral("VREL_MAQUETTE_REPARTITION_AP");
const QString kTableAps = QStringLiteral("VREL_MAQUETTE_REPARTITION_APS");
const QString kTableEc = QStringLiteral("VREL_MAQUETTE_EC");
const QString kTableGrp = QStringLiteral("VREL_MAQUETTE_REPARTITION_GRP");
// A null bound leaves that side open. With 2021 as the reference, a discipline starting in 2019
// with no end is kept, and one that ended in 2020 is left out. The four placeholders take null,
// year, null, year, in that order.
const QString kDisciplines = QStringLiteral("((fannDebut = %@) or (fannDebut <= %@)) and ((fannFin = %@) or (fannFin >= %@)) and fdscValidite = 'O'");
// Items joined with this separator are cut again by position when a key or a threshold is read
// back, so the text between two separators must not contain it.
const QString kSeparateur = ControlHelpers::itemSeparator();

// A declared text never compared with the activities' hours.
bool declareIgnore(const QString& texte) { return texte.isEmpty() || texte == QLatin1String("0.00"); }
} // namespace

OMaquetteEcDescriptif::OMaquetteEcDescriptif(QObject* parent, orm::DisplayGroup* elements) : OMaquetteOnglet(parent), elements_(elements)
{
    // Both lists share this one right. It is asked again at each call, not stored when the tab is
    // built.
    const auto droit = [this] { return aDroitPourMaquette(); };

    Liste ap;
    ap.prefixe = QStringLiteral("oconstAp");
    ap.entite = QStringLiteral("VrelMaquetteRepartitionAp");
    ap.format = QStringLiteral("mecKey = %@");
    // The groups hang on the activity, not on its link.
    ap.cle = QStringLiteral("mapKey");
    // The insert answers with the key of the new link, while a row is identified by its activity's
    // mapKey. The two names differ on purpose.
    ap.cleRetour = QStringLiteral("mrapkey");
    ap.code = QStringLiteral("libelleAp");
    ap.table = kTableAp;
    // Highest semester first, then the priority of the hour code, then that of the mode.
    // calculerLigne takes its row number in the displayed order.
    ap.tri = {orm::SortOrdering::descending(QStringLiteral("mrapSemestre")),
              orm::SortOrdering::ascending(QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireCode.mhcoPriorite")),
              orm::SortOrdering::ascending(QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireMode.mhmoPriorite"))};
    // preparerActivites sets combien, effectif and mapGroupeReel after the fetch. The key paths
    // also serve as column identifiers, which tableViewWillDisplayCell compares as text, so a path
    // changed here must be changed there.
    ap.colonnes = {{QStringLiteral("combien"), QString(), {}, Qt::AlignCenter, 24},
                   {QStringLiteral("mrapSemestre"), QStringLiteral("Par."), {}, Qt::AlignCenter, 36},
                   {QStringLiteral("toVrelMaquetteAp.mhcoCode"), QStringLiteral("Code")},
                   {QStringLiteral("toVrelMaquetteAp.mhmoCode"), QStringLiteral("Mode")},
                   {QStringLiteral("toVrelMaquetteAp.mapValeur"), QStringLiteral("Heures"), ui::formats::decimal(2), Qt::AlignRight | Qt::AlignVCenter},
                   {QStringLiteral("toVrelMaquetteAp.mapSeuil"), QStringLiteral("Seuil"), {}, Qt::AlignRight | Qt::AlignVCenter},
                   {QStringLiteral("toVrelMaquetteAp.mapGroupePrevu"), QStringLiteral("Gr. prévus"), {}, Qt::AlignRight | Qt::AlignVCenter},
                   {QStringLiteral("effectif"), QStringLiteral("Effectif"), {}, Qt::AlignRight | Qt::AlignVCenter},
                   {QStringLiteral("toVrelMaquetteAp.mapGroupeReel"), QStringLiteral("Gr. calculés"), {}, Qt::AlignRight | Qt::AlignVCenter},
                   {QStringLiteral("mrapMutualisation"), QStringLiteral("Mutualisation")}};
    // The second text is the path of the shown value through the link; the third is the model
    // attribute that verifierAp checks the typed text against. The code and mode combos are not in
    // this list, so selectionAffichee sets them.
    ap.champs = {{QStringLiteral("oconstApTValeur"), QStringLiteral("toVrelMaquetteAp.mapValeur"), QStringLiteral("VrelMaquetteAp.mapValeur")},
                 {QStringLiteral("oconstApTSeuil"), QStringLiteral("toVrelMaquetteAp.mapSeuil"), QStringLiteral("VrelMaquetteAp.mapSeuil")},
                 {QStringLiteral("oconstApTGroupe"), QStringLiteral("toVrelMaquetteAp.mapGroupePrevu"), QStringLiteral("VrelMaquetteAp.mapGroupePrevu")}};
    // Shared by the insert and the update, so both procedures receive the same typed values under
    // the same names.
    const QList<Argument> formulaire = {Argument::combo(QStringLiteral("mhcocode"), QStringLiteral("oconstTHCode")),
                                        Argument::combo(QStringLiteral("mhmocode"), QStringLiteral("oconstTHMode")),
                                        Argument::decimal(QStringLiteral("mapvaleur"), QStringLiteral("oconstApTValeur")),
                                        Argument::entier(QStringLiteral("mapseuil"), QStringLiteral("oconstApTSeuil")),
                                        Argument::entier(QStringLiteral("mapgroupe"), QStringLiteral("oconstApTGroupe"))};
    // The link does not exist yet, so its key goes in as 0. The element comes from the scope of
    // the tab, and the reference year is sent here but not by the update.
    ap.ajouter = Procedure{QStringLiteral("pLmdInsMapMrepartition"),
                           QList<Argument>{Argument::valeur(QStringLiteral("mrapkey"), 0), Argument::portee(QStringLiteral("meckey"))} + formulaire
                               + QList<Argument>{Argument::annee(QStringLiteral("fannkey"))}};
    // The row is named by the link's key, but the version is the activity's, because the hours,
    // threshold and planned groups typed in the form belong to the activity. The activity record
    // must therefore be fresh, which is what invaliderActivite provides for.
    ap.modifier = Procedure{QStringLiteral("pLmdUpdMrepartitionAp"),
                            QList<Argument>{Argument::ligne(QStringLiteral("mrapkey"), QStringLiteral("mrapKey")),
                                            Argument::version(QStringLiteral("mapversion"), QStringLiteral("toVrelMaquetteAp.mapVersion"))}
                                + formulaire};
    // Deletion names the link and, unlike the update, sends no version.
    ap.supprimer = Procedure{QStringLiteral("pLmdDelMrepartitionAp"), {Argument::ligne(QStringLiteral("mrapkey"), QStringLiteral("mrapKey"))}};
    ap.messageSelection = kRien;
    ap.droit = droit;
    // The audit names the link; a new one by the key the procedure answered.
    ap.cleMouchard = [this](Operation op) {
        if (op == Operation::Ajouter)
            return chaine(myPrimaryKey);
        const orm::RecordPtr lien = eod(Activites)->selectedObject();
        // With no link selected the audit key is an empty text, so null is not dereferenced.
        return lien ? chaine(lien->valueForKey(QStringLiteral("mrapKey"))) : QString();
    };
    ajouterListe(ap);

    Liste grp;
    grp.prefixe = QStringLiteral("oconstGrp");
    grp.entite = QStringLiteral("VrelMaquetteRepartitionGrp");
    grp.format = QStringLiteral("fannKey = %@ and mapKey = %d");
    // Same order as the placeholders of the format: the year, then the key of the parent row. That
    // key is a mapKey because the activities are identified by it.
    grp.argumentsFetch = {ArgumentFetch::Annee, ArgumentFetch::Parent};
    grp.parent = Activites;
    grp.cle = QStringLiteral("mrgrpKey");
    grp.table = kTableGrp;
    grp.tri = {orm::SortOrdering::ascending(QStringLiteral("msemOrdre")), orm::SortOrdering::ascending(QStringLiteral("fgraCode")),
               orm::SortOrdering::ascending(QStringLiteral("fspnDiplome")), orm::SortOrdering::ascending(QStringLiteral("elementCode"))};
    grp.colonnes = {{QStringLiteral("msemOrdre"), QStringLiteral("Sem.")},
                    {QStringLiteral("fgraCode"), QStringLiteral("Grade")},
                    {QStringLiteral("fspnDiplome"), QStringLiteral("Diplôme")},
                    {QStringLiteral("elementCode"), QStringLiteral("Elément")},
                    {QStringLiteral("mrgrpGroupe"), QStringLiteral("Groupes"), {}, Qt::AlignRight | Qt::AlignVCenter},
                    {QStringLiteral("mrapMutualisation"), QStringLiteral("Mutualisation")}};
    grp.champs = {{QStringLiteral("oconstGrpTGroupe"), QStringLiteral("mrgrpGroupe"), QStringLiteral("VrelMaquetteRepartitionGrp.mrgrpGroupe")}};
    // Groups are given no insert or delete procedure, so this tab can only change their number.
    // The version is the group's own, unlike that of the activity update.
    grp.modifier = Procedure{QStringLiteral("pLmdUpdMrepartitionGrp"),
                             {Argument::ligne(QStringLiteral("mrgrpkey"), QStringLiteral("mrgrpKey")),
                              Argument::decimal(QStringLiteral("mrgrpgroupe"), QStringLiteral("oconstGrpTGroupe")),
                              Argument::annee(QStringLiteral("fannkey")),
                              Argument::version(QStringLiteral("mrgrpversion"), QStringLiteral("mrgrpVersion"))}};
    grp.messageSelection = kRien;
    grp.droit = droit;
    ajouterListe(grp);
}

OMaquetteEcDescriptif::~OMaquetteEcDescriptif() = default;

QWidget* OMaquetteEcDescriptif::creerVue()
{
    ui_ = std::make_unique<Ui::OMaquetteEcDescriptif>();
    auto* vue = new QWidget;
    ui_->setupUi(vue);
    // The form supplies only the box and its layout; the matrix is made in code and has no cells
    // until configurerOrganisation runs. The object name is set by hand to match the naming of the
    // generated outlets.
    organisation_ = new ui::Matrix(ui::Matrix::Mode::Switch, ui::Matrix::CellType::CheckBox, ui_->oconstTOrganisationBox);
    organisation_->setObjectName(QStringLiteral("oconstTOrganisation"));
    ui_->organisationLayout->addWidget(organisation_);
    for (auto* t : {ui_->oconstApTBV, ui_->oconstGrpTBV})
        t->verticalHeader()->setDefaultSectionSize(15);
    connect(ui_->oconstBAjouter, &QAbstractButton::clicked, this, [this] { ajouterConstante(); });
    connect(ui_->oconstBModifier, &QAbstractButton::clicked, this, [this] { modifierConstante(); });
    connect(ui_->oconstBSupprimer, &QAbstractButton::clicked, this, [this] { supprimerConstante(); });
    connect(ui_->oconstApBRectifier, &QAbstractButton::clicked, this, [this] { rectifierAp(); });
    connect(ui_->oconstApBAjouterAps, &QAbstractButton::clicked, this, [this] { ajouterAps(); });
    return vue;
}

QLineEdit* OMaquetteEcDescriptif::champ(const char* name) const { return outlet<QLineEdit>(QLatin1String(name)); }

void OMaquetteEcDescriptif::load()
{
    // verifierConstantes and argumentsElement use this helper without testing it, so it has to
    // exist before an element can be added or modified.
    myFormules = std::make_unique<UtilFormules>(bus());
    OMaquetteOnglet::load();
    myMecKey = 0;
    // The semesters are for display only: argumentsElement does not send them. The matrix is made
    // by creerVue, so it is touched only after the base's load.
    organisation_->setEnabled(false);
    configurerOrganisation();
}

void OMaquetteEcDescriptif::setTVEnabled(bool on)
{
    // The base goes first so that the button states set below are the last word: enabling the
    // tables does not enable the buttons of a user without the right.
    OMaquetteOnglet::setTVEnabled(on);
    const bool droit = aDroitPourMaquette();
    initialiserOConstBoutons(on && droit);
    initialiserOConstApBoutons(on && droit);
}

void OMaquetteEcDescriptif::initialiserOConstBoutons(bool on)
{
    for (QAbstractButton* b : {ui_->oconstBAjouter, ui_->oconstBSupprimer, ui_->oconstBModifier, ui_->oconstBDescendre})
        b->setEnabled(on);
}

void OMaquetteEcDescriptif::initialiserOConstApBoutons(bool on)
{
    // The groups' modify button follows the activity buttons, since both lists obey the same
    // right.
    for (QAbstractButton* b : {ui_->oconstApBAjouter, ui_->oconstApBSupprimer, ui_->oconstApBModifier, ui_->oconstApBRectifier,
                               ui_->oconstApBAjouterAps, ui_->oconstGrpBModifier})
        b->setEnabled(on);
}

// ---------------------------------------------------------------------------------------------
// Lists of the form

void OMaquetteEcDescriptif::initialiserConstantes()
{
    // configurerConstantes appends to these combos, so a refill without this clearing would show
    // the items twice.
    for (QComboBox* c : {ui_->oconstTDiscipline, ui_->oconstTComposante, ui_->oconstTHCode, ui_->oconstTHMode})
        c->clear();
}

void OMaquetteEcDescriptif::remplir(QComboBox* combo, const QString& entite, const QString& format, const QVariantList& args,
                                    const QString& tri, const std::function<QString(const orm::RecordPtr&)>& item)
{
    // Without a bus the combo keeps the items it had.
    if (!bus())
        return;
    for (const auto& r : bus()->fetchArray(entite, format, args, {orm::SortOrdering::ascending(tri)}))
        combo->addItem(item(r));
}

void OMaquetteEcDescriptif::configurerConstantes()
{
    // Without an application the year is an invalid value, passed as it is to the fetches below.
    const QVariant annee = app() ? app()->anneeReference() : QVariant();
    const auto v = [this](const orm::RecordPtr& r, const char* cle) { return chaine(r->valueForKeyPath(QLatin1String(cle))); };
    // The key comes first in the item: argumentsElement reads it at position 0, and
    // modifierConstante compares it with the stored discipline.
    remplir(ui_->oconstTDiscipline, QStringLiteral("VrelFormationDiscipline"), kDisciplines, {foundation::null(), annee, foundation::null(), annee},
            QStringLiteral("fdscCodeComplet"), [&](const orm::RecordPtr& r) {
                return v(r, "fdscKey") + kSeparateur + v(r, "fdscCodeComplet") + kSeparateur + v(r, "fdscLibelle");
            });
    // Here the key comes second, at position 1, where both selectionnerBudget and argumentsElement
    // look for it.
    remplir(ui_->oconstTComposante, QStringLiteral("VrelConstanteBudget"), QStringLiteral("fannKey = %@"), {annee}, QStringLiteral("lcStructure"),
            [&](const orm::RecordPtr& r) { return v(r, "lcStructure") + kSeparateur + v(r, "cbudKey"); });
    // The parts are code, label, ratio and threshold, at positions 0 to 3. The ratio is a single
    // part, such as 2/3, so the threshold stays at position 3, where questionGroupe reads it as
    // the norm.
    remplir(ui_->oconstTHCode, QStringLiteral("VrelMaquetteHoraireCode"), QStringLiteral("mhcoValidite = 'O'"), {}, QStringLiteral("mhcoPriorite"),
            [&](const orm::RecordPtr& r) {
                return v(r, "mhcoCode") + kSeparateur + v(r, "mhcoLibelle") + kSeparateur + v(r, "mhcoNumerateur") + QLatin1Char('/')
                       + v(r, "mhcoDenominateur") + kSeparateur + v(r, "mhcoSeuil");
            });
    remplir(ui_->oconstTHMode, QStringLiteral("VrelMaquetteHoraireMode"), QStringLiteral("mhmoValidite = 'O'"), {}, QStringLiteral("mhmoPriorite"),
            [&](const orm::RecordPtr& r) { return v(r, "mhmoCode") + kSeparateur + v(r, "mhmoLibelle") + kSeparateur + v(r, "mhmoPayable"); });
    // Discipline and budget start with no choice, so that a new element does not silently take the
    // first of the list.
    ui_->oconstTDiscipline->setCurrentIndex(-1);
    ui_->oconstTComposante->setCurrentIndex(-1);
    // The first item is the one of lowest priority number, since the lists are sorted on it. An
    // empty list gets -1, Qt's value for no selection.
    ui_->oconstTHCode->setCurrentIndex(ui_->oconstTHCode->count() > 0 ? 0 : -1);
    ui_->oconstTHMode->setCurrentIndex(ui_->oconstTHMode->count() > 0 ? 0 : -1);
}

void OMaquetteEcDescriptif::configurerOrganisation()
{
    // Without an application the twelve semesters are shown.
    const int semestres = app() ? app()->localSemestre() : 12;
    for (int s = 1; s <= 12; ++s) {
        // s / 7 is 0 up to semester 6 and 1 from 7 to 12, which makes two runs of six: semester 6
        // goes to (0, 6), semester 7 to (1, 1) and semester 12 to (1, 6). The last argument is the
        // number initialiserSemestres uses to tick the cell.
        QAbstractButton* cellule = organisation_->addCell(s / 7, s - 6 * (s / 7), QString::number(s), s);
        if (s > semestres) {
            // Beyond the institution's semesters: kept in its place, not shown.
            cellule->setEnabled(false);
            QSizePolicy p = cellule->sizePolicy();
            // A Qt layout takes back the room of a hidden widget unless told otherwise, and the
            // remaining cells would then shift. The policy is changed on a copy, so it has to be
            // set again on the cell.
            p.setRetainSizeWhenHidden(true);
            cellule->setSizePolicy(p);
            cellule->hide();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Showing an element

void OMaquetteEcDescriptif::selectionnerEOD(const QString& key)
{
    // The form is emptied before anything is read, so key 0 or a missing selection leaves it blank
    // and does not keep the previous element's values.
    ControlHelpers::selectionnerValeur(QString(), ui_->oconstTDiscipline);
    ControlHelpers::selectionnerValeur(QString(), ui_->oconstTComposante);
    ControlHelpers::nettoyerMatrice(organisation_);
    // The three default-hours fields are not in this list: what was typed in them stays when
    // another element is selected.
    for (QLineEdit* f : {ui_->oconstTCode, ui_->oconstTLibelle, ui_->oconstTAbrev, ui_->oconstTVHoraire, ui_->oconstTPoints, ui_->oconstTBase,
                         ui_->oconstTSession1, ui_->oconstTSession2})
        f->clear();
    // A text that is not a number converts to 0, which counts as no element.
    const int cle = key.toInt();
    // The values come from the record selected in the element window and are not fetched by key.
    // The key passed in must therefore be that of the selected record.
    const orm::RecordPtr ec = elements_ ? elements_->selectedObject() : nullptr;
    if (cle > 0 && ec) {
        ControlHelpers::selectionnerValeur(chaine(ec->valueForKey(QStringLiteral("fdscKey"))), ui_->oconstTDiscipline);
        selectionnerBudget(chaine(ec->valueForKey(QStringLiteral("cbudKey"))));
        const QList<QPair<QLineEdit*, const char*>> champs = {
            {ui_->oconstTCode, "mecCode"},       {ui_->oconstTLibelle, "mecLibelle"}, {ui_->oconstTAbrev, "mecLibelleCourt"},
            {ui_->oconstTVHoraire, "mecHoraireEtu"}, {ui_->oconstTPoints, "mecPoints"}, {ui_->oconstTBase, "mecBase"},
            {ui_->oconstTSession1, "mecSession1"}, {ui_->oconstTSession2, "mecSession2"}};
        for (const auto& [f, attribut] : champs)
            f->setText(chaine(ec->valueForKey(QLatin1String(attribut))));
    }
    // Set before initialiserSemestres, whose fetch uses it. It takes the key even when no record
    // is selected, and ajouterAps writes to that key.
    myMecKey = cle;
    if (cle > 0 && ec)
        initialiserSemestres();
    // The order matters from here: the base loads the activities, preparerActivites completes the
    // loaded links, and the volume is then summed over the displayed rows.
    OMaquetteOnglet::selectionnerEOD(key);
    preparerActivites();
    ui_->oconstApTVolume->setText(QStringLiteral("Volume Etudiant : %1").arg(calculerVolume()));
}

void OMaquetteEcDescriptif::selectionnerBudget(const QString& cbudKey)
{
    // Items are "short label ---> key": two budgets may share a short label, never a key.
    QComboBox* combo = ui_->oconstTComposante;
    int index = -1;
    // The loop ends at the first match because index stops being negative. In an item "UFR --->
    // 42", section 1 is "42", and the whole key is compared, so 4 does not match 42.
    for (int i = 0; i < combo->count() && index < 0; ++i)
        if (combo->itemText(i).section(ControlHelpers::itemSeparator(), 1, 1) == cbudKey)
            index = i;
    // When no item carries the key, -1 clears the choice, and the budget of the element shown
    // before does not remain.
    combo->setCurrentIndex(index);
}

void OMaquetteEcDescriptif::initialiserSemestres()
{
    if (!bus())
        return;
    // One cell is ticked for each record found, so an element taught in semesters 1 and 2 has two.
    // Cells are only added to the ticks here; selectionnerEOD has cleared the matrix before.
    for (const auto& r : bus()->fetchArray(QStringLiteral("VrelMaquetteOrganisationEc"), QStringLiteral("mecKey = %@"), {myMecKey}, {}))
        ControlHelpers::selectionnerMatrice(organisation_, r->valueForKey(QStringLiteral("moecSemestre")).toInt(), QString());
}

void OMaquetteEcDescriptif::preparerActivites()
{
    orm::DisplayGroup* liens = eod(Activites);
    for (const orm::RecordPtr& lien : liens->allObjects()) {
        // A link whose activity cannot be reached is skipped and gets none of the computed values.
        const orm::RecordPtr ap = orm::recordFromVariant(lien->valueForKey(QStringLiteral("toVrelMaquetteAp")));
        if (!ap)
            continue;
        const int seuil = ap->valueForKey(QStringLiteral("mapSeuil")).toInt();
        // The headcount depends on the activity, the semester and the year together, so it is
        // fetched link by link.
        const auto inscrits = bus()->fetchArray(QStringLiteral("VVrelInscritsApTSuivant"), QStringLiteral("mapKey = %@ and mrapSemestre = %@ and fannKey = %@"),
                                                {lien->valueForKey(QStringLiteral("mapKey")), lien->valueForKey(QStringLiteral("mrapSemestre")),
                                                 lien->valueForKey(QStringLiteral("fannKey"))},
                                                {});
        // No row means nobody is enrolled, and the headcount is then 0.
        const int effectif = inscrits.isEmpty() ? 0 : inscrits.first()->valueForKey(QStringLiteral("effectif")).toInt();
        // Shown only, never saved.
        lien->takeValueForKey(effectif, QStringLiteral("effectif"));
        // The number of groups follows from the headcount and the threshold. It is kept on the
        // activity because the column and rectifierAp read it through toVrelMaquetteAp.
        ap->takeValueForKey(orvanel::nombreDeGroupes(effectif, seuil), QStringLiteral("mapGroupeReel"));
        const int partages = ap->valueForKey(QStringLiteral("toVrelMaquetteRepartitionAp")).toList().size();
        const bool mineure = chaine(lien->valueForKey(QStringLiteral("mrapMajeur"))) == QLatin1String("N");
        // An activity held by several links shows a letter, otherwise the count itself. With three
        // links, mrapMajeur "N" gives "m" and any other value, even an empty one, gives "M"; with
        // a single link the cell shows 1. The red cell of the table depends on these letters.
        lien->takeValueForKey(partages > 1 ? QVariant(mineure ? QStringLiteral("m") : QStringLiteral("M")) : QVariant(partages), QStringLiteral("combien"));
        // Code and mode joined by a space name the activity in questions such as that of
        // rectifierAp.
        lien->takeValueForKey(QStringLiteral("%1 %2").arg(chaine(ap->valueForKey(QStringLiteral("mhcoCode"))), chaine(ap->valueForKey(QStringLiteral("mhmoCode")))),
                              QStringLiteral("libelleAp"));
    }
    // The values were set after the fetch, so the group has to be displayed again for the table to
    // show them.
    liens->redisplay();
}

void OMaquetteEcDescriptif::selectionAffichee(int liste, const orm::RecordPtr& record)
{
    if (liste != Activites)
        return;
    // Reset before the test, so that losing the selection leaves no key of the former activity
    // behind.
    myKey = 0;
    if (!record)
        return;
    myKey = record->valueForKey(QStringLiteral("mapKey")).toInt();
    // These two combos are not among the list's text fields, yet the update sends them. Left on
    // the former activity's values, they would be written to this one.
    ControlHelpers::selectionnerValeur(chaine(record->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.mhcoCode"))), ui_->oconstTHCode);
    ControlHelpers::selectionnerValeur(chaine(record->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.mhmoCode"))), ui_->oconstTHMode);
}

QString OMaquetteEcDescriptif::calculerVolume() const
{
    const auto& liens = eod(Activites)->displayedObjects();
    // Starts above the possible semesters, so the first one met replaces it. If no link has a
    // semester, it stays at 100 and the second loop counts only the links without one.
    int m = 100;
    for (const auto& l : liens) {
        const QVariant p = l->valueForKey(QStringLiteral("mrapSemestre"));
        if (!foundation::isEmptyValue(p))
            m = qMin(m, p.toInt());
    }
    float volume = 0;
    for (int i = 0; i < liens.size(); ++i) {
        const QVariant p = liens[i]->valueForKey(QStringLiteral("mrapSemestre"));
        // Only the earliest semester counts, plus the links that have none. Links of 20 h and 10 h
        // in semester 1 and 20 h in semester 2 give 30.00; a further link of 5 h without semester
        // makes it 35.00.
        if (foundation::isEmptyValue(p) || p.toInt() == m)
            volume += calculerLigne(i);
    }
    // QString::asprintf writes a decimal point whatever the locale, so the callers can turn the
    // text back into a number with toFloat. The sum they compare is thus rounded to two decimals,
    // and an empty list gives "0.00".
    return QString::asprintf("%.2f", double(volume));
}

float OMaquetteEcDescriptif::calculerLigne(int row) const
{
    const auto& liens = eod(Activites)->displayedObjects();
    // A row outside the displayed links counts for nothing.
    if (row < 0 || row >= liens.size())
        return 0;
    return liens[row]->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.mapValeur")).toFloat();
}

// ---------------------------------------------------------------------------------------------
// Checks

bool OMaquetteEcDescriptif::comparerAuDeclare(float total)
{
    const QString declare = ui_->oconstTVHoraire->text();
    // With no declared volume there is no limit to hold, and the check passes whatever the total.
    if (declareIgnore(declare))
        return true;
    // Brought to float like the total. A total of 22.1 held as float is slightly above the double
    // 22.1, so comparing the two precisions would refuse equal volumes.
    const float heures = float(app()->conversions().recupererValeur(declare));
    // Equality is accepted: with 30 declared, a total of 30.00 passes and 30.50 is refused.
    if (heures < total) {
        refuser(QStringLiteral("Attention..."),
                QString::asprintf("Le volume calcule est SUPERIEUR au volume declare : %.2f - %.2f", double(total), double(heures)));
        return false;
    }
    return true;
}

bool OMaquetteEcDescriptif::verifierConstantes(const QString& action)
{
    const QList<QPair<QLineEdit*, const char*>> champs = {
        {ui_->oconstTCode, "VrelMaquetteEc.mecCode"},         {ui_->oconstTLibelle, "VrelMaquetteEc.mecLibelle"},
        {ui_->oconstTAbrev, "VrelMaquetteEc.mecLibelleCourt"}, {ui_->oconstTVHoraire, "VrelMaquetteEc.mecHoraireEtu"},
        {ui_->oconstTPoints, "VrelMaquetteEc.mecPoints"},      {ui_->oconstTBase, "VrelMaquetteEc.mecBase"}};
    // Stops at the first refused field, named by its label. The fields come before the formulas
    // and the volume, so the declared hours have been checked as text when they are compared.
    for (const auto& [f, attribut] : champs)
        if (!app()->valeurValide(f->text(), QLatin1String(attribut), ControlHelpers::libelleDuChamp(f)))
            return false;
    // Formulas are kept in upper case.
    for (QLineEdit* f : {ui_->oconstTSession1, ui_->oconstTSession2})
        f->setText(f->text().toUpper());
    // Analysed only once both are in upper case. argumentsElement reads the same fields again
    // later, so the formula sent is the one that passed here.
    for (QLineEdit* f : {ui_->oconstTSession1, ui_->oconstTSession2})
        if (!myFormules->analyserFormule(f->text()))
            return false;
    // A new element gets the default activities typed, not those of the element shown.
    float total = calculerVolume().toFloat();
    if (action == QLatin1String("AJOUTER")) {
        total = 0;
        for (QLineEdit* f : {ui_->oconstTCm, ui_->oconstTTd, ui_->oconstTTp})
            total += float(app()->conversions().recupererValeur(f->text()));
    }
    // For "MODIFIER" the total is that of the activities already shown, so the declared volume
    // cannot be lowered beneath them.
    return comparerAuDeclare(total);
}

bool OMaquetteEcDescriptif::verifierAp(const QString& action)
{
    // rectifierAp calls the procedure directly and not through modifier, so the checks of the
    // list's fields are made here before that of the volume.
    for (const Champ& c : liste(Activites).champs)
        if (!app()->valeurValide(texteDuChamp(c.outlet), c.controle, libelleDe(c), c.vide))
            return false;
    return verifierVolumeAp(action);
}

// The element's volume with the activity's typed hours in place of those it had.
bool OMaquetteEcDescriptif::verifierVolumeAp(const QString& action)
{
    // With 30.00 h in all, an activity of 10 h changed to 12 h gives 30 - 10 + 12 = 32, and a new
    // activity of 12 h gives 42. That figure is compared with the declared volume.
    float total = calculerVolume().toFloat();
    if (action == QLatin1String("MODIFIER"))
        if (const orm::RecordPtr lien = eod(Activites)->selectedObject())
            total -= lien->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.mapValeur")).toFloat();
    total += float(app()->conversions().recupererValeur(ui_->oconstApTValeur->text()));
    return comparerAuDeclare(total);
}

bool OMaquetteEcDescriptif::verifierAps()
{
    // Starts from 0 and ignores calculerVolume, because ajouterAps accepts only an element without
    // activities. A field is checked before its text is converted.
    float total = 0;
    for (QLineEdit* f : {ui_->oconstTCm, ui_->oconstTTd, ui_->oconstTTp}) {
        if (!app()->valeurValide(f->text(), QStringLiteral("VrelMaquetteAp.mapValeur"), ControlHelpers::libelleDuChamp(f)))
            return false;
        total += float(app()->conversions().recupererValeur(f->text()));
    }
    return comparerAuDeclare(total);
}

bool OMaquetteEcDescriptif::verifierGrp()
{
    return app()->valeurValide(ui_->oconstGrpTGroupe->text(), QStringLiteral("VrelMaquetteRepartitionGrp.mrgrpGroupe"),
                               ControlHelpers::libelleDuChamp(ui_->oconstGrpTGroupe));
}

// The base's model checks of the activity fields come first.
bool OMaquetteEcDescriptif::verifierAutres(int liste)
{
    // Groups need no check beyond the base's own.
    if (liste != Activites)
        return true;
    // This hook receives the list but not the action, so it relies on actionEnCours_, which
    // ajouter and modifier set before calling the base.
    if (!verifierVolumeAp(actionEnCours_))
        return false;
    // The answer does not stop the change: a "no" puts the normal threshold back in the field, and
    // the write goes on with it. The question for an addition is asked in confirmerAjout.
    if (actionEnCours_ == QLatin1String("MODIFIER"))
        questionGroupe(QStringLiteral("MODIFICATION"), true);
    return true;
}

bool OMaquetteEcDescriptif::confirmerAjout(int liste)
{
    // As for a modification, a refusal only corrects the threshold, so the addition goes on in
    // both cases.
    if (liste == Activites)
        questionGroupe(QStringLiteral("AJOUT"), false);
    return true;
}

void OMaquetteEcDescriptif::questionGroupe(const QString& titre, bool seulementSiChange)
{
    // Position 3 of the selected hour code's item is its threshold, as built in
    // configurerConstantes.
    const QString norme = ControlHelpers::recupererValeur(3, ui_->oconstTHCode);
    const QString saisi = ui_->oconstApTSeuil->text();
    // Nothing to ask when the code has no norm, when no threshold is typed, or when the two
    // numbers are equal.
    if (norme.isEmpty() || saisi.isEmpty() || norme.toInt() == saisi.toInt())
        return;
    if (seulementSiChange) {
        const orm::RecordPtr lien = eod(Activites)->selectedObject();
        // An unusual threshold already stored is not questioned again. With a norm of 40 and 35
        // stored, typing 35 asks nothing, while typing 30 asks.
        if (lien && lien->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.mapSeuil")).toInt() == saisi.toInt())
            return;
    }
    // On "no" the field takes the norm, 40 in that example, and not the stored 35. The procedure
    // reads its argument from this field afterwards, so the corrected value is the one written.
    if (!confirmer(titre, QStringLiteral("Confirmez-vous le GROUPE HORS NORME ?")))
        ui_->oconstApTSeuil->setText(norme);
}

// ---------------------------------------------------------------------------------------------
// Writes

bool OMaquetteEcDescriptif::ecrire(const QString& procedure, const QVariantMap& arguments)
{
    // The element and its activities are guarded by the same right.
    if (!peutEcrire(Activites))
        return false;
    // A QVariantMap gives its keys and its values in the same order, so the same index in the two
    // arrays designates one argument.
    myKeysArray = arguments.keys();
    myObjectsArray = arguments.values();
    // On false the callers stop before the audit. The answer of the procedure stays on the bus and
    // has to be read before the next call.
    return bus()->executerProcedure(procedure, arguments);
}

QVariantMap OMaquetteEcDescriptif::argumentsElement() const
{
    KVAConversions& conv = app()->conversions();
    // The elements named by the two formulas form a single text, and the '$' closes it in every
    // case.
    const QString elements = myFormules->recupererElements(ui_->oconstTSession1->text()) + myFormules->recupererElements(ui_->oconstTSession2->text())
                             + QLatin1Char('$');
    // Positions 1 and 0 match the items built in configurerConstantes, and changing the order
    // there would send a label as a key. The element's key and version are left to the callers,
    // because an addition has no key yet and no version to compare.
    return {{QStringLiteral("cbudkey"), ControlHelpers::recupererValeur(1, ui_->oconstTComposante)},
            {QStringLiteral("fdsckey"), conv.recupererEntier(ControlHelpers::recupererValeur(0, ui_->oconstTDiscipline))},
            {QStringLiteral("meccode"), conv.recupererChaine(ui_->oconstTCode->text())},
            {QStringLiteral("meclibelle"), conv.recupererChaine(ui_->oconstTLibelle->text())},
            {QStringLiteral("meclibellecourt"), conv.recupererChaine(ui_->oconstTAbrev->text())},
            {QStringLiteral("mechoraireetu"), conv.recupererDecimal(ui_->oconstTVHoraire->text())},
            {QStringLiteral("mecpoints"), conv.recupererDecimal(ui_->oconstTPoints->text())},
            {QStringLiteral("mecbase"), conv.recupererDecimal(ui_->oconstTBase->text())},
            {QStringLiteral("mecsession1"), conv.recupererChaine(ui_->oconstTSession1->text())},
            {QStringLiteral("mecsession2"), conv.recupererChaine(ui_->oconstTSession2->text())},
            {QStringLiteral("mecelements"), elements},
            {QStringLiteral("fannkey"), app()->anneeReference()}};
}

void OMaquetteEcDescriptif::ajouterConstante()
{
    // ecrire tests the right too; testing it here spares the user the checks and questions of a
    // write that would be refused.
    if (!peutEcrire(Activites))
        return;
    if (!verifierConstantes(QStringLiteral("AJOUTER")))
        return;
    const QString code = ui_->oconstTCode->text();
    QString question = code.isEmpty() ? QStringLiteral("Confirmez-vous l'ajout (le code sera cree par l'application) ?")
                                      : QStringLiteral("Confirmez-vous l'ajout avec le code  : %1 ?").arg(code);
    // One filled field is enough to have the default activities made. Only three empty ones create
    // the element alone.
    const bool sansAp = ui_->oconstTCm->text().isEmpty() && ui_->oconstTTd->text().isEmpty() && ui_->oconstTTp->text().isEmpty();
    if (sansAp)
        question += QStringLiteral("\n Sans A.P.");
    else
        question += QStringLiteral("\n A.P. Cours : %1\n A.P. Td : %2\n A.P. Tp : %3").arg(ui_->oconstTCm->text(), ui_->oconstTTd->text(), ui_->oconstTTp->text());
    if (!confirmer(QStringLiteral("AJOUT"), question))
        return;
    QVariantMap args = argumentsElement();
    // The element does not exist yet, so it goes in with key 0, and its real key is in the
    // procedure's answer.
    args.insert(QStringLiteral("meckey"), 0);
    if (!ecrire(QStringLiteral("pLmdInsMec"), args))
        return;
    // Read at once, because the second procedure call below leaves its own answer on the bus. The
    // default activities are then attached to this key.
    myPrimaryKey = bus()->myExecutedProcResult().value(QStringLiteral("meckey"));
    const QVariant nouveau = myPrimaryKey;
    app()->repercuterMouchard(chaine(nouveau), kTableEc, QStringLiteral("AJOUTER"));
    // The element stays made even when its default activities cannot be.
    if (!sansAp && ecrire(QStringLiteral("pLmdInsMaps"), {{QStringLiteral("meckey"), nouveau},
                                                           {QStringLiteral("mapvaleur1"), app()->conversions().recupererDecimalNumber(ui_->oconstTCm->text())},
                                                           {QStringLiteral("mapvaleur2"), app()->conversions().recupererDecimalNumber(ui_->oconstTTd->text())},
                                                           {QStringLiteral("mapvaleur3"), app()->conversions().recupererDecimalNumber(ui_->oconstTTp->text())},
                                                           {QStringLiteral("fannkey"), app()->anneeReference()}}))
        app()->repercuterMouchard(chaine(nouveau), kTableAps, QStringLiteral("AJOUTER"));
    // Announced once, after both writes, so that the modules that reload find the element with its
    // activities.
    app()->mettreAJourLesAutresModules(kTableEc);
}

bool OMaquetteEcDescriptif::aucuneSelection(int liste) const
{
    // A negative number stands for the element window's group, which may be null; a missing group
    // counts as an empty selection.
    const orm::DisplayGroup* g = liste < 0 ? elements_ : eod(liste);
    return !g || g->count() == 0 || g->selectedObjects().isEmpty();
}

void OMaquetteEcDescriptif::modifierConstante()
{
    if (!peutEcrire(Activites))
        return;
    // Has to come before selectedObject, because elements_ may be null and the record is used
    // without a further test.
    if (aucuneSelection(-1)) {
        refuser(kImpossible, kRien);
        return;
    }
    const orm::RecordPtr ec = elements_->selectedObject();
    // Changing the discipline asks a question of its own, before the general one. An unchanged
    // discipline skips it.
    if (ControlHelpers::recupererValeur(0, ui_->oconstTDiscipline) != chaine(ec->valueForKey(QStringLiteral("fdscKey")))
        && !confirmer(QStringLiteral("MODIFICATION"), QStringLiteral("Voulez-vous reellement changer la DISCIPLINE ?")))
        return;
    myCode = chaine(ec->valueForKey(QStringLiteral("mecCode")));
    if (!confirmer(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(myCode)))
        return;
    // Checked after the questions, unlike an addition, where the checks come first.
    if (!verifierConstantes(QStringLiteral("MODIFIER")))
        return;
    myPrimaryKey = ec->valueForKey(QStringLiteral("mecKey"));
    QVariantMap args = argumentsElement();
    args.insert(QStringLiteral("meckey"), myPrimaryKey);
    // The element as loaded: refused once another user has saved it since.
    args.insert(QStringLiteral("mecversion"), ec->valueForKey(QStringLiteral("mecVersion")).toLongLong());
    if (!ecrire(QStringLiteral("pLmdUpdMec"), args)) {
        // Only a version conflict reloads the modules. After another failure the form keeps what
        // was typed.
        if (refusPourVersion(bus()->myExecutedProcResult()))
            app()->mettreAJourLesAutresModules(kTableEc); // what is stored, in place of what was loaded
        return;
    }
    // Their hours may have been read before the change: read them again.
    for (const auto& lien : eod(Activites)->displayedObjects())
        invaliderActivite(lien);
    app()->repercuterMouchard(chaine(myPrimaryKey), kTableEc, QStringLiteral("MODIFIER"));
    // Comes after the invalidation, so that a reload set off by this notice does not show the old
    // hours again.
    app()->mettreAJourLesAutresModules(kTableEc);
}

void OMaquetteEcDescriptif::supprimerConstante()
{
    if (!peutEcrire(Activites))
        return;
    if (aucuneSelection(-1)) {
        refuser(kImpossible, kRien);
        return;
    }
    const orm::RecordPtr ec = elements_->selectedObject();
    myCode = chaine(ec->valueForKey(QStringLiteral("mecCode")));
    if (!confirmer(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de  : %1 ?").arg(myCode)))
        return;
    myPrimaryKey = ec->valueForKey(QStringLiteral("mecKey"));
    // Nothing is audited or announced unless the procedure succeeded. The key was taken from the
    // record beforehand, so the audit does not depend on the selection after the deletion.
    if (!ecrire(QStringLiteral("pLmdDelMec"), {{QStringLiteral("meckey"), myPrimaryKey}}))
        return;
    app()->repercuterMouchard(chaine(myPrimaryKey), kTableEc, QStringLiteral("SUPPRIMER"));
    app()->mettreAJourLesAutresModules(kTableEc);
}

void OMaquetteEcDescriptif::ajouter(int liste)
{
    // Set before the base's work, because verifierAutres reads it to decide whether the selected
    // activity's hours are deducted.
    actionEnCours_ = QStringLiteral("AJOUTER");
    OMaquetteOnglet::ajouter(liste);
}

void OMaquetteEcDescriptif::modifier(int liste)
{
    // Groups have their own path, since changing one needs an element, an activity and a group.
    // actionEnCours_ is left alone, as only the activity checks use it.
    if (liste == Groupes) {
        modifierGroupe();
        return;
    }
    actionEnCours_ = QStringLiteral("MODIFIER");
    OMaquetteOnglet::modifier(liste);
}

void OMaquetteEcDescriptif::invaliderActivite(const orm::RecordPtr& lien)
{
    // The typed values live in the activity record behind the link, so it is that record, not the
    // link, that has to be read again. A null link or a link without activity is accepted and does
    // nothing.
    const orm::RecordPtr ap = lien ? orm::recordFromVariant(lien->valueForKey(QStringLiteral("toVrelMaquetteAp"))) : nullptr;
    if (ap && app()->superEditingContext())
        app()->superEditingContext()->invalidate(ap);
}

void OMaquetteEcDescriptif::apresEcriture(int liste, Operation op)
{
    // Only a modification leaves an outdated activity in memory: an added one was not loaded
    // before, and a deleted one is no longer shown.
    if (liste == Activites && op == Operation::Modifier)
        invaliderActivite(eod(Activites)->selectedObject());
}

void OMaquetteEcDescriptif::apresRefusPourVersion(int liste)
{
    // The update sends the version held by the loaded activity. If that record stayed in memory, a
    // second try would send the same old version and be refused again.
    if (liste == Activites)
        invaliderActivite(eod(Activites)->selectedObject());
}

void OMaquetteEcDescriptif::rectifierAp()
{
    if (!peutEcrire(Activites))
        return;
    if (aucuneSelection(Activites)) {
        refuser(kImpossible, kRien);
        return;
    }
    const orm::RecordPtr lien = eod(Activites)->selectedObject();
    myCode = chaine(lien->valueForKey(QStringLiteral("libelleAp")));
    if (!confirmer(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Rectification de  : %1 ?").arg(myCode)))
        return;
    // The modify procedure takes the number of groups from this field, so the computed number is
    // placed there first. The other fields of the form are sent with it, as they stand.
    ui_->oconstApTGroupe->setText(chaine(lien->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.mapGroupeReel"))));
    // The check runs as a modification, so the activity's own hours are not counted twice. If it
    // fails, the procedure is not run and the computed number stays in the field.
    if (!verifierAp(QStringLiteral("MODIFIER")) || !executerProcedure(Activites, *liste(Activites).modifier))
        return;
    // This path does not go through modifier, so the activity is invalidated here, before the
    // modules are told to reload.
    invaliderActivite(lien);
    // Audited under its own word, which sets it apart from an ordinary modification of the
    // activity.
    app()->repercuterMouchard(chaine(lien->valueForKey(QStringLiteral("mrapKey"))), kTableAp, QStringLiteral("RECTIFIER"));
    app()->mettreAJourLesAutresModules(kTableAp);
}

void OMaquetteEcDescriptif::ajouterAps()
{
    if (!peutEcrire(Activites))
        return;
    if (estVide(myMecKey)) {
        refuser(kImpossible, kRien);
        return;
    }
    // Default activities are only made for an element that has none. verifierAps relies on this,
    // since it compares just the three typed values with the declared volume.
    if (eod(Activites)->count() > 0) {
        refuser(kImpossible, QStringLiteral("Il y a deja au moins un A.P. !"));
        return;
    }
    if (!verifierAps())
        return;
    KVAConversions& conv = app()->conversions();
    // Written for the element shown, by myMecKey, whatever has since been selected in the element
    // window.
    if (!ecrire(QStringLiteral("pLmdInsMaps"), {{QStringLiteral("meckey"), myMecKey},
                                                {QStringLiteral("mapvaleur1"), conv.recupererDecimalNumber(ui_->oconstTCm->text())},
                                                {QStringLiteral("mapvaleur2"), conv.recupererDecimalNumber(ui_->oconstTTd->text())},
                                                {QStringLiteral("mapvaleur3"), conv.recupererDecimalNumber(ui_->oconstTTp->text())},
                                                {QStringLiteral("fannkey"), app()->anneeReference()}}))
        return;
    // The audit names the element, not the activities: the keys of the links just made are not
    // read back.
    app()->repercuterMouchard(chaine(myMecKey), kTableAps, QStringLiteral("AJOUTER"));
    app()->mettreAJourLesAutresModules(kTableAps);
}

void OMaquetteEcDescriptif::modifierGroupe()
{
    if (!peutEcrire(Groupes))
        return;
    // Tested from the outermost level inwards, so the message names the first thing missing:
    // element, activity, then group.
    if (estVide(myMecKey)) {
        refuser(kImpossible, QStringLiteral("Il n'y a rien dans la sélection : E.C. !"));
        return;
    }
    if (aucuneSelection(Activites)) {
        refuser(kImpossible, QStringLiteral("Il n'y a rien dans la sélection : A.P. !"));
        return;
    }
    if (aucuneSelection(Groupes)) {
        refuser(kImpossible, kRien);
        return;
    }
    // verifierGrp checks the typed number first, and the procedure is run only if it is valid. A
    // failure of either leaves no trace in the audit.
    if (!verifierGrp() || !executerProcedure(Groupes, *liste(Groupes).modifier))
        return;
    myPrimaryKey = eod(Groupes)->selectedObject()->valueForKey(QStringLiteral("mrgrpKey"));
    auditer(Groupes, Operation::Modifier);
}

// ---------------------------------------------------------------------------------------------
// Tables

void OMaquetteEcDescriptif::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    const orm::RecordPtr r = table->tableModel()->recordAt(row);
    // The appearance is set in full for each cell before the special cases, so a red cell or a
    // bold font does not carry over to another one.
    cell.backgroundColor = table->palette().color(table->backgroundRole());
    cell.textColor = Qt::black;
    cell.font = ui::fontNamed(QStringLiteral("Helvetica"), 12);
    if (r && table == tbv(Activites)) {
        const QString& id = column.identifier;
        const QString combien = chaine(r->valueForKey(QStringLiteral("combien")));
        const bool mutualisee = combien == QLatin1String("M") || combien == QLatin1String("m");
        // Only a letter turns the cell red; a plain count such as 1 keeps the ordinary look. This
        // test comes first, so a shared activity keeps its red mark even in a blue row.
        if (id == QLatin1String("combien") && mutualisee) {
            cell.backgroundColor = Qt::red;
            cell.textColor = Qt::white;
        } else if (r->valueForKey(QStringLiteral("mrapSemestre")).toInt() == 0) {
            // A semester of 0 or a missing one, which also converts to 0, colours the row blue.
            // calculerVolume counts the links without a semester whatever the earliest one is.
            cell.textColor = Qt::blue;
        }
        // Bold marks the three values that the activity form edits; the paths are those of its
        // text fields.
        if (id == QLatin1String("toVrelMaquetteAp.mapValeur") || id == QLatin1String("toVrelMaquetteAp.mapSeuil")
            || id == QLatin1String("toVrelMaquetteAp.mapGroupePrevu"))
            cell.font = ui::fontNamed(QStringLiteral("Helvetica-Bold"), 12);
    } else if (r && table == tbv(Groupes)) {
        // Any text at all in this column turns the cell red; its content is not examined.
        if (column.identifier == QLatin1String("mrapMutualisation") && !chaine(r->valueForKey(column.identifier)).isEmpty()) {
            cell.backgroundColor = Qt::red;
            cell.textColor = Qt::white;
        }
    }
    // Handled last, so that selection overrides the red and blue set above. The bold font remains,
    // since only the colours are changed.
    if (row == table->selectedRow()) {
        // The table's selection colour shows through.
        cell.textColor = Qt::white;
        cell.drawsBackground = false;
        return;
    }
    cell.drawsBackground = true;
}
