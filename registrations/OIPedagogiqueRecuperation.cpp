/*
 * Links the units and elements of this year's curriculum to those of the previous year, then runs
 * the recovery of results along those links and shows its journal. Choices cascade: a semester
 * fills the track list, a track its units, a unit its elements, separately for the current and
 * previous sides. The writing actions check the right, then the input, run a stored procedure, and
 * only on success record the audit, notify the other modules and reload what they show. Fills of
 * the unit and element lists pass silence_, so that they do not restart the cascade.
 */
#include "OIPedagogiqueRecuperation.h"

#include "ControlHelpers.h"
#include "EntetesEditions.h"
#include "ModeleInscriptions.h"
#include "PanneauxInscriptions.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "documents/RowSource.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueRecuperation.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using orm::Qualifier;
using orm::RecordPtr;
using orm::SortOrdering;

namespace {

// The first two names tell rafraichirElements which list to reload; the four after them are the
// tables announced to the audit or to the other modules.
const QString kUeReport = QStringLiteral("VREL_MAQUETTE_REPARTITION_UE_REPORT");
const QString kEcReport = QStringLiteral("VREL_MAQUETTE_REPARTITION_EC_REPORT");
const QString kTableReportUe = QStringLiteral("VREL_MAQUETTE_REPORT_UE");
const QString kTableReportEc = QStringLiteral("VREL_MAQUETTE_REPORT_EC");
const QString kTableAnalyse = QStringLiteral("VREL_MAQUETTE_REPORT_ANALYSE");
const QString kTableJournal = QStringLiteral("VREL_MAQUETTE_REPORT_JOURNAL");

// Builds one radio column inside the zone, which must already have a layout. The first row is
// selected at once, so the cell order decides the default choice and tagChoisi has an answer from
// the start.
ui::Matrix* matrice(QWidget* zone, const QString& nom, const QList<std::pair<QString, int>>& cellules)
{
    auto* m = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, zone);
    m->setObjectName(nom);
    for (int i = 0; i < cellules.size(); ++i)
        m->addCell(i, 0, cellules[i].first, cellules[i].second);
    m->selectCellAtRow(0, 0);
    zone->layout()->addWidget(m);
    return m;
}

// Gives -1 for a null matrix or an empty selection. The option matrices use tags 0 and 1 and are
// tested against 1, so no selection reads like their first option.
int tagChoisi(const ui::Matrix* m)
{
    const QAbstractButton* c = m ? m->selectedCell() : nullptr;
    return c ? ui::Matrix::tag(c) : -1;
}

// The value is written even when the answer is false, so callers must look at the result first. "
// 42 " gives true and 42, "12a" gives false and 0, "-3" gives false and -3.
bool entierStrictementPositif(const QString& texte, qlonglong* valeur)
{
    bool ok = false;
    const qlonglong v = texte.trimmed().toLongLong(&ok);
    if (valeur)
        *valeur = v;
    return ok && v > 0;
}

} // namespace

namespace recuperation {

// The procedure name carries two of the choices: 1 or 0 for all elements or units only, then S
// when one semester is meant. All elements for semester 3 give pLmdUpdMreportJournal1S with
// msemordre 3; units only for all semesters give pLmdUpdMreportJournal0 and no msemordre. A
// non-empty refus means the call must not be run. The diploma, level and year are added by
// recupererNotes.
Appel appel(const ChoixRecuperation& choix)
{
    Appel a;
    a.procedure = choix.tousLesEc ? QStringLiteral("pLmdUpdMreportJournal1") : QStringLiteral("pLmdUpdMreportJournal0");
    if (!choix.tousLesSemestres) {
        a.procedure += QStringLiteral("S");
        a.arguments.insert(QStringLiteral("msemordre"), choix.semestre);
    }
    // Everyone is its own choice: a number that does not read is refused, never taken as 0.
    qlonglong numero = 0;
    if (choix.unEtudiant) {
        if (choix.numero.trimmed().isEmpty())
            a.refus = QStringLiteral("Vous devez saisir un No Etudiant !");
        else if (!entierStrictementPositif(choix.numero, &numero))
            a.refus = QStringLiteral("Le No Etudiant doit etre un nombre entier !");
    }
    // The number is 0 when everyone is chosen. A refused entry can leave 0 here too, which is why
    // the caller tests refus before it uses the arguments.
    a.arguments.insert(QStringLiteral("etudnumero"), numero);
    return a;
}

// Puts into words the same three choices that appel encodes in the name and arguments; a change to
// one needs the same change in the other, or the user would confirm something else than what runs.
QString question(const ChoixRecuperation& choix)
{
    const QString semestre = choix.tousLesSemestres ? QStringLiteral("< TOUS LES SEMESTRES >")
                                                    : QStringLiteral(" < SEULEMENT LE SEMESTRE SELECTIONNE : %1 >").arg(choix.semestre);
    const QString sorte = choix.tousLesEc ? QStringLiteral("< TOUS LES E.C. >") : QStringLiteral(" < U.E. SEULEMENT >");
    const QString qui = choix.unEtudiant ? QStringLiteral("< SEULEMENT L'ETUDIANT %1 >").arg(choix.numero) : QStringLiteral(" < TOUT LE MONDE >");
    return QStringLiteral("Vous avez choisi les options : %1 %2 %3\nEtes-vous sur ?").arg(semestre, sorte, qui);
}

// The item is read back as well as shown: semestreDuParcours takes the msemKey from its second
// place, so the order of the fields must not change. An etatCalcul of 1 or 2 adds a session mark
// at the end, other values add none.
QString itemParcours(const QVariant& mrsemKey, const QVariant& msemKey, const QVariant& mparKey, const QString& libelle, const QVariant& etatCalcul)
{
    const QString sep = ControlHelpers::itemSeparator();
    QString session;
    if (etatCalcul.toInt() == 1 && !foundation::isEmptyValue(etatCalcul))
        session = sep + QStringLiteral("(Session 1)");
    else if (etatCalcul.toInt() == 2)
        session = sep + QStringLiteral("(Session 2)");
    const QString sem = foundation::displayText(msemKey), rsem = foundation::displayText(mrsemKey);
    // The label gets what remains of 100 characters after the two keys and the session mark: keys
    // 345 and 12 without a session leave it 95. A longer label is cut, so the session mark after
    // it is kept.
    const int place = 100 - int(sem.size()) - int(rsem.size()) - int(session.size());
    // The lower bound of 0 matters because left() with a negative length returns the whole string
    // instead of nothing.
    const QString texte = libelle.size() > place ? libelle.left(qMax(0, place)) : libelle;
    return rsem + sep + sem + sep + foundation::displayText(mparKey) + sep + texte + session;
}

} // namespace recuperation

OIPedagogiqueRecuperation::OIPedagogiqueRecuperation(QObject* parent) : OFenetre(parent) { awakeFromNib(); }

OIPedagogiqueRecuperation::~OIPedagogiqueRecuperation()
{
    // A window that goes while open still gives the application back.
    panneaux::liberer(oconstPanel_, true);
}

Superviseur* OIPedagogiqueRecuperation::app() const { return Superviseur::superviseur(); }

void OIPedagogiqueRecuperation::awakeFromNib()
{
    ui_ = std::make_unique<Ui::OIPedagogiqueRecuperation>();
    // The panel has no parent, so no Qt object deletes it; the destructor passes it to
    // panneaux::liberer.
    oconstPanel_ = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(oconstPanel_);

    // The semester cells start with a neutral title and tag 0; selectionnerSemestres gives them
    // their numbers once the diploma's level is known.
    newTSemestre = matrice(ui_->newTSemestreZone, QStringLiteral("newTSemestre"), {{QStringLiteral("Semestre"), 0}, {QStringLiteral("Semestre"), 0}});
    oldTSemestre = matrice(ui_->oldTSemestreZone, QStringLiteral("oldTSemestre"), {{QStringLiteral("Semestre"), 0}, {QStringLiteral("Semestre"), 0}});
    // In this matrix and the next two, tag 1 is the value choix() tests for. Cells may be retitled
    // freely, but swapping their tags would change which procedure runs.
    typeTRecuperation = matrice(ui_->typeTRecuperationZone, QStringLiteral("typeTRecuperation"),
                                {{QStringLiteral("U.E. seulement"), 0}, {QStringLiteral("Tous les E.C."), 1}});
    pariteTRecuperation = matrice(ui_->pariteTRecuperationZone, QStringLiteral("pariteTRecuperation"),
                                  {{QStringLiteral("Semestre sélectionné"), 0}, {QStringLiteral("Tous les semestres"), 1}});
    modeTRecuperation = matrice(ui_->modeTRecuperationZone, QStringLiteral("modeTRecuperation"),
                                {{QStringLiteral("Tout le monde"), 0}, {QStringLiteral("Un étudiant"), 1}});

    // chercher asks the bus for no order, so the order of the rows comes from these orderings on
    // the groups.
    analyseEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("mranSemestre")), SortOrdering::ascending(QStringLiteral("mranType")),
                                 SortOrdering::ascending(QStringLiteral("mranKey"))});
    for (orm::DisplayGroup* g : {&newUeEOD, &oldUeEOD})
        g->setSortOrderings({SortOrdering::ascending(QStringLiteral("msemKey")), SortOrdering::ascending(QStringLiteral("mrueOrdre")),
                             SortOrdering::ascending(QStringLiteral("toVrelMaquetteUe.mueCode"))});
    for (orm::DisplayGroup* g : {&newEcEOD, &oldEcEOD})
        g->setSortOrderings({SortOrdering::ascending(QStringLiteral("mrecOrdre")), SortOrdering::ascending(QStringLiteral("mtecCode")),
                             SortOrdering::ascending(QStringLiteral("mrecNiveau")), SortOrdering::ascending(QStringLiteral("toVrelMaquetteEc.mecCode"))});
    journalEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("adrNom")), SortOrdering::ascending(QStringLiteral("adrPrenom")),
                                 SortOrdering::ascending(QStringLiteral("etudNumero")), SortOrdering::ascending(QStringLiteral("mrjoType")),
                                 SortOrdering::ascending(QStringLiteral("mrjoKey"))});

    const Qt::Alignment centre = Qt::AlignCenter;
    // The combien column does not show a stored value: tableViewWillDisplayCell puts + or - in it,
    // depending on whether the row has an association.
    const QList<ui::TableColumn> ues = {panneaux::colonne(QStringLiteral("combien"), QStringLiteral("A."), 24, centre),
                                        panneaux::colonne(QStringLiteral("mrueKey"), QStringLiteral("Numéro"), 55, centre),
                                        panneaux::colonne(QStringLiteral("toVrelMaquetteUe.mueCode"), QStringLiteral("Code"), 80),
                                        panneaux::colonne(QStringLiteral("toVrelMaquetteUe.mueLibelle"), QStringLiteral("Libellé"), 200)};
    const QList<ui::TableColumn> ecs = {panneaux::colonne(QStringLiteral("combien"), QStringLiteral("A."), 24, centre),
                                        panneaux::colonne(QStringLiteral("mrecKey"), QStringLiteral("Numéro"), 55, centre),
                                        panneaux::colonne(QStringLiteral("toVrelMaquetteEc.mecCode"), QStringLiteral("Code"), 80),
                                        panneaux::colonne(QStringLiteral("toVrelMaquetteEc.mecLibelle"), QStringLiteral("Libellé"), 200)};
    ui_->newUeTBV->setColumns(ues);
    ui_->newEcTBV->setColumns(ecs);
    // The previous year's tables leave out the first column, since the association marks are
    // worked out for the current year's rows only.
    ui_->oldUeTBV->setColumns(ues.mid(1));
    ui_->oldEcTBV->setColumns(ecs.mid(1));
    ui_->analyseTBV->setColumns({panneaux::colonne(QStringLiteral("mranSemestre"), QStringLiteral("Sem."), 35, centre),
                                 panneaux::colonne(QStringLiteral("mranType"), QStringLiteral("Type"), 35, centre),
                                 panneaux::colonne(QStringLiteral("mranCodeNew"), QStringLiteral("Code"), 75),
                                 panneaux::colonne(QStringLiteral("mranLibelleNew"), QStringLiteral("Libellé"), 140),
                                 panneaux::colonne(QStringLiteral("mranCodeOld"), QStringLiteral("Ancien code"), 75),
                                 panneaux::colonne(QStringLiteral("mranResultat"), QStringLiteral("Résultat"), 120)});
    ui_->journalTBV->setColumns({panneaux::colonne(QStringLiteral("adrNom"), QStringLiteral("Nom"), 90), panneaux::colonne(QStringLiteral("adrPrenom"), QStringLiteral("Prénom"), 70),
                                 panneaux::colonne(QStringLiteral("etudNumero"), QStringLiteral("Numéro"), 60, centre),
                                 panneaux::colonne(QStringLiteral("mrjoType"), QStringLiteral("Type"), 35, centre),
                                 panneaux::colonne(QStringLiteral("mrjoSemestre"), QStringLiteral("Sem."), 35, centre),
                                 panneaux::colonne(QStringLiteral("mrjoCode"), QStringLiteral("Code"), 70),
                                 panneaux::colonne(QStringLiteral("mrjoNote"), QStringLiteral("Note"), 50, centre),
                                 panneaux::colonne(QStringLiteral("mrjoMessage"), QStringLiteral("Message"), 160)});

    const std::pair<ui::TableView*, orm::DisplayGroup*> tables[] = {{ui_->analyseTBV, &analyseEOD}, {ui_->newUeTBV, &newUeEOD},
                                                                    {ui_->newEcTBV, &newEcEOD},     {ui_->oldUeTBV, &oldUeEOD},
                                                                    {ui_->oldEcTBV, &oldEcEOD},     {ui_->journalTBV, &journalEOD}};
    QFont gras = ui_->newUeTBV->font();
    gras.setBold(true);
    gras.setPointSize(10);
    for (const auto& [table, groupe] : tables) {
        // A fetch selects no first row by itself, so a unit is not put forward for an association
        // before the user has picked it.
        groupe->setSelectsFirstObjectAfterFetch(false);
        table->setDisplayGroup(groupe);
        // Clicks on a header do not sort; dragging a column does, through tableViewColumnDidMove.
        table->setSortsOnHeaderClick(false);
        table->horizontalHeader()->setSectionsMovable(true);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setFont(gras);
        table->verticalHeader()->setDefaultSectionSize(12);
        table->verticalHeader()->hide();
    }

    // The connections come after the matrices and tables are set up, so the initial selections
    // made above do not start any search.
    connect(newTSemestre, &ui::Matrix::action, this, [this](QAbstractButton*) { semestreWillChange(newTSemestre); });
    connect(oldTSemestre, &ui::Matrix::action, this, [this](QAbstractButton*) { semestreWillChange(oldTSemestre); });
    connect(modeTRecuperation, &ui::Matrix::action, this, [this](QAbstractButton*) { choisirQui(); });
    // Both combos share one handler, so each connection captures its own combo by value and the
    // handler tells them apart by pointer.
    for (QComboBox* c : {ui_->newTParcours, ui_->oldTParcours})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c](int) { comboBoxSelectionDidChange(c); });
    // The actions take no argument, and Qt drops the checked flag that clicked carries.
    auto brancher = [this](QPushButton* b, void (OIPedagogiqueRecuperation::*action)()) { connect(b, &QPushButton::clicked, this, action); };
    brancher(ui_->analyseTButton, &OIPedagogiqueRecuperation::analyserRecuperation);
    brancher(ui_->uePlusTButton, &OIPedagogiqueRecuperation::associerUes);
    brancher(ui_->ueMoinsTButton, &OIPedagogiqueRecuperation::dissocierUes);
    brancher(ui_->ecPlusTButton, &OIPedagogiqueRecuperation::associerEcs);
    brancher(ui_->ecMoinsTButton, &OIPedagogiqueRecuperation::dissocierEcs);
    brancher(ui_->recupererTButton, &OIPedagogiqueRecuperation::recupererNotes);
    brancher(ui_->imprimerTButton, &OIPedagogiqueRecuperation::imprimerRapport);
    panneaux::demanderFermeture(oconstPanel_, [this] { return windowShouldClose(); });
}

// Puts the window back to where it stands before any diploma: no titles, no student number, keys
// and semesters at 0. afficher then reads the real values. The tables get their delegate here, not
// when the window is built.
void OIPedagogiqueRecuperation::load()
{
    TVSetEnabled = true;
    for (ui::TableView* t : oconstPanel_->findChildren<ui::TableView*>())
        t->setTableViewDelegate(this);
    ui_->titreTNewSemestre->clear();
    ui_->titreTOldSemestre->clear();
    ui_->numeroTRecuperation->setEnabled(false);
    ui_->numeroTRecuperation->clear();
    myKey = myYear = myLevel = 0;
    myNewSemestre = myOldSemestre = 0;
}

// ---- opening

void OIPedagogiqueRecuperation::afficher()
{
    Superviseur* s = app();
    const RecordPtr diplome = s ? s->diplomeReference() : nullptr;
    // Without a reference diploma there is nothing to show. A window already on screen is left as
    // it is, so a second request does not reload it or lose the selections.
    if (!diplome || oconstPanel_->isVisible())
        return;
    // The keys are read first because the fetches below bind them, and the semesters are settled
    // next because the two track queries filter on them.
    myKey = diplome->valueForKey(QStringLiteral("fspnKey"));
    myYear = diplome->valueForKey(QStringLiteral("fannKey"));
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));
    selectionnerSemestres();
    selectionnerNewEOD();
    selectionnerOldEOD();
    selectionnerAnalyseEOD();
    selectionnerJournalEOD();
    // The application is held before this window is enabled, so its own controls end up enabled
    // whatever the first call reaches. windowShouldClose gives the application back.
    s->setTVEnabled(false);
    setTVEnabled(true);
    oconstPanel_->show();
    oconstPanel_->raise();
    oconstPanel_->activateWindow();
}

// The application is released even when the answer is false. The flag is read after that call, so
// a change it makes to this window counts.
bool OIPedagogiqueRecuperation::windowShouldClose()
{
    if (app())
        app()->setTVEnabled(true);
    return TVSetEnabled;
}

// The action buttons need both the enabled state and the ddipIpedagogiques right, while the lists
// and options need the state alone: a user who may only read can still browse.
void OIPedagogiqueRecuperation::setTVEnabled(bool on)
{
    TVSetEnabled = on;
    const bool droit = app() && app()->aDroitPourAction(QStringLiteral("ddipIpedagogiques"));
    for (QPushButton* b : {ui_->analyseTButton, ui_->uePlusTButton, ui_->ueMoinsTButton, ui_->ecPlusTButton, ui_->ecMoinsTButton,
                           ui_->recupererTButton, ui_->imprimerTButton})
        b->setEnabled(droit && on);
    for (QWidget* w : std::initializer_list<QWidget*>{newTSemestre, oldTSemestre, ui_->newTParcours, ui_->oldTParcours, ui_->newUeTBV, ui_->newEcTBV,
                                                      ui_->oldUeTBV, ui_->oldEcTBV, ui_->analyseTBV, typeTRecuperation, pariteTRecuperation,
                                                      modeTRecuperation, ui_->journalTBV})
        w->setEnabled(on);
    // The number field follows the mode as well: it opens only when one student is chosen, and it
    // closes with the rest of the window.
    if (!on)
        ui_->numeroTRecuperation->setEnabled(false);
    else if (tagChoisi(modeTRecuperation) == 1)
        ui_->numeroTRecuperation->setEnabled(true);
}

// ---- semesters and tracks

void OIPedagogiqueRecuperation::selectionnerSemestres()
{
    // Level n covers semesters 2n-1 and 2n, so level 2 gives 3 and 4. Both matrices get the same
    // numbers, since the two sides compare the same level in different years.
    const int l = myLevel.toInt();
    for (ui::Matrix* m : {newTSemestre, oldTSemestre})
        for (int i = 0; i < 2; ++i) {
            QAbstractButton* c = m->cellAtRow(i, 0);
            c->setText(QStringLiteral("Semestre %1").arg(2 * l - 1 + i));
            ui::Matrix::setTag(c, 2 * l - 1 + i);
        }
    // Read after the retagging: the selected row stays while its number changes, so a first-row
    // choice goes from semester 1 to 3 when the level goes from 1 to 2.
    myNewSemestre = tagChoisi(newTSemestre);
    ui_->titreTNewSemestre->setText(newTSemestre->selectedCell() ? newTSemestre->selectedCell()->text() : QString());
    myOldSemestre = tagChoisi(oldTSemestre);
    ui_->titreTOldSemestre->setText(oldTSemestre->selectedCell() ? oldTSemestre->selectedCell()->text() : QString());
}

// Serves both semester matrices: the reference picks the field to update, and only that side's
// tracks are reloaded.
void OIPedagogiqueRecuperation::semestreWillChange(ui::Matrix* m)
{
    const bool nouveau = m == newTSemestre;
    int& semestre = nouveau ? myNewSemestre : myOldSemestre;
    const int tag = tagChoisi(m);
    // A click on the semester already chosen ends here, which keeps the tracks, units and
    // selections in place.
    if (tag == semestre)
        return;
    semestre = tag;
    (nouveau ? ui_->titreTNewSemestre : ui_->titreTOldSemestre)->setText(m->selectedCell()->text());
    if (nouveau)
        selectionnerNewEOD();
    else
        selectionnerOldEOD();
}

// An empty format becomes a null qualifier, that is, no condition. Without a supervisor or a bus
// the list is empty, so callers need no test of their own. No sort is asked for.
QList<RecordPtr> OIPedagogiqueRecuperation::chercher(const QString& entite, const QString& format, const QVariantList& arguments)
{
    if (!app() || !app()->superDataBus())
        return {};
    return app()->superDataBus()->fetchEntityName(entite, format.isEmpty() ? nullptr : Qualifier::parse(format, arguments), {});
}

// Offers the valid tracks of the diploma for the chosen semester in the current year. With the
// sort on mparKey, the track selected at the start is the one with the lowest key.
void OIPedagogiqueRecuperation::selectionnerNewEOD()
{
    const QList<RecordPtr> lignes = app()->superDataBus()->fetchEntityName(
        QStringLiteral("VrelMaquetteRepartitionSem"),
        Qualifier::parse(QStringLiteral("toVrelMaquetteParcours.fspnKey = %@ and toVrelMaquetteParcours.mparValidite = 'O' and "
                                        "toVrelMaquetteSemestre.msemOrdre = %d and fannKey = %@"),
                         {myKey, myNewSemestre, myYear}),
        {SortOrdering::ascending(QStringLiteral("mparKey"))});
    remplirParcours(ui_->newTParcours, lignes, true);
}

// Looks first for the same diploma in the previous year, and turns to the progressions only when
// that finds nothing; the two results are never mixed.
void OIPedagogiqueRecuperation::selectionnerOldEOD()
{
    const QString format = QStringLiteral("toVrelMaquetteParcours.fspnKey = %@ and toVrelMaquetteParcours.mparValidite = 'O' and "
                                          "toVrelMaquetteSemestre.msemOrdre = %d and fannKey = %d");
    const orm::SortOrderings tri{SortOrdering::ascending(QStringLiteral("mparKey"))};
    KVADataBusOC* bus = app()->superDataBus();
    QList<RecordPtr> lignes =
        bus->fetchEntityName(QStringLiteral("VrelMaquetteRepartitionSem"), Qualifier::parse(format, {myKey, myOldSemestre, anneePrecedente()}), tri);
    if (lignes.isEmpty()) {
        // The diploma year follows other specialities of the previous year.
        const QList<RecordPtr> progressions =
            bus->fetchEntityName(QStringLiteral("VrelFormationProgression"),
                                 Qualifier::parse(QStringLiteral("fproFspnKey = %@ and fproFhabNiveau = %@ and fannKey = %@ and fproType = 'R'"),
                                                  {myKey, myLevel, myYear}),
                                 {SortOrdering::ascending(QStringLiteral("fproKey"))});
        // Each progression brings its own fspnKey, searched one year before its own: a fannKey of
        // 2024 looks for placements of 2023. The results are appended in the order of fproKey, and
        // by mparKey within each progression.
        for (const RecordPtr& p : progressions)
            lignes << bus->fetchEntityName(QStringLiteral("VrelMaquetteRepartitionSem"),
                                           Qualifier::parse(format, {p->valueForKey(QStringLiteral("fspnKey")), myOldSemestre,
                                                                     p->valueForKey(QStringLiteral("fannKey")).toInt() - 1}),
                                           tri);
    }
    remplirParcours(ui_->oldTParcours, lignes, false);
}

// Replaces the combo's items, selects the first, and refills the units of that side even when the
// list is empty, so units of a former track do not stay on screen.
void OIPedagogiqueRecuperation::remplirParcours(QComboBox* combo, const QList<RecordPtr>& lignes, bool nouveau)
{
    {
        // No selection notice while the items change.
        const QSignalBlocker bloque(combo);
        combo->clear();
        QStringList items;
        for (const RecordPtr& r : lignes) {
            const QString item = recuperation::itemParcours(
                r->valueForKey(QStringLiteral("mrsemKey")), r->valueForKey(QStringLiteral("msemKey")), r->valueForKey(QStringLiteral("mparKey")),
                foundation::displayText(r->valueForKeyPath(QStringLiteral("toVrelMaquetteParcours.mparLibelle"))),
                r->valueForKey(QStringLiteral("mrsemEtatCalcul")));
            // Two placements that give the same text would look alike to the user, so the item is
            // kept once.
            if (!items.contains(item))
                items << item;
        }
        combo->addItems(items);
        combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
    }
    // The combo could not announce its new selection while blocked, so the units are reloaded
    // here, once, after the items are complete. A value that does not read as a number becomes 0,
    // which empties the unit list.
    const int semestre = semestreDuParcours(combo);
    if (nouveau)
        selectionnerNewUes(semestre);
    else
        selectionnerOldUes(semestre);
}

// Takes place 1, counted from 0, of the text built by itemParcours: the msemKey, not the mrsemKey
// that comes first.
int OIPedagogiqueRecuperation::semestreDuParcours(const QComboBox* combo) { return ControlHelpers::recupererValeur(1, combo).toInt(); }

void OIPedagogiqueRecuperation::comboBoxSelectionDidChange(QComboBox* combo)
{
    if (combo == ui_->newTParcours)
        selectionnerNewUes(semestreDuParcours(combo));
    else if (combo == ui_->oldTParcours)
        selectionnerOldUes(semestreDuParcours(combo));
}

// ---- unit and element lists

void OIPedagogiqueRecuperation::selectionnerNewUes(int msemKey)
{
    // A msemKey of 0 empties the table without a search. silence_ is passed to the fill so that
    // the selection notices it causes can be ignored; newUeChange is then called once by hand.
    panneaux::remplir(newUeEOD, ui_->newUeTBV,
            msemKey == 0 ? QList<RecordPtr>{}
                         : chercher(QStringLiteral("VrelMaquetteRepartitionUeReport"), QStringLiteral("fannKey = %@ and msemKey = %d"), {myYear, msemKey}), silence_);
    // Comes after the fill, because the keys are taken from the rows now displayed; before it, the
    // marks would describe the former track.
    uesAssociees_ = associees(QStringLiteral("VrelMaquetteReportUe"), newUeEOD, QStringLiteral("mrueKey"));
    newUeChange();
}

// Searches the previous year's placements, and a key of 0 empties the list. No association marks
// are worked out on this side.
void OIPedagogiqueRecuperation::selectionnerOldUes(int msemKey)
{
    panneaux::remplir(oldUeEOD, ui_->oldUeTBV,
            msemKey == 0 ? QList<RecordPtr>{}
                         : chercher(QStringLiteral("VrelMaquetteRepartitionUe"), QStringLiteral("fannKey = %d and msemKey = %d"),
                                    {anneePrecedente(), msemKey}), silence_);
    oldUeChange();
}

// Same steps as for the units, one level down: fill, work out the marks from the rows displayed,
// then refresh the detail fields. A mueKey of 0, meaning no unit, leaves the list empty.
void OIPedagogiqueRecuperation::selectionnerNewEcs(int mueKey)
{
    panneaux::remplir(newEcEOD, ui_->newEcTBV,
            mueKey == 0 ? QList<RecordPtr>{}
                        : chercher(QStringLiteral("VrelMaquetteRepartitionEcReport"), QStringLiteral("fannKey = %@ and mueKey = %d"), {myYear, mueKey}), silence_);
    ecsAssociees_ = associees(QStringLiteral("VrelMaquetteReportEc"), newEcEOD, QStringLiteral("mrecKey"));
    newEcChange();
}

// The last step on the previous side: nothing depends on the element selected here until associer
// reads it.
void OIPedagogiqueRecuperation::selectionnerOldEcs(int mueKey)
{
    panneaux::remplir(oldEcEOD, ui_->oldEcTBV,
            mueKey == 0 ? QList<RecordPtr>{}
                        : chercher(QStringLiteral("VrelMaquetteRepartitionEc"), QStringLiteral("fannKey = %d and mueKey = %d"),
                                   {anneePrecedente(), mueKey}), silence_);
}

// The previous placements a current one follows, the first made first.
QList<RecordPtr> OIPedagogiqueRecuperation::associationsDe(const QString& entite, int cle)
{
    // The two association entities name their own key differently, so the ending of the entity
    // name decides which one gives the order of creation.
    const QString ordre = entite.endsWith(QLatin1String("Ue")) ? QStringLiteral("mrpuKey") : QStringLiteral("mrpeKey");
    return app()->superDataBus()->fetchEntityName(entite, Qualifier::parse(QStringLiteral("keyNew = %d"), {cle}), {SortOrdering::ascending(ordre)});
}

// Asks for all the displayed rows in one search with an OR of their keys, instead of one search
// per row. Rows 10, 11 and 12 with two associations on 11 give a set holding just 11.
QSet<qlonglong> OIPedagogiqueRecuperation::associees(const QString& entite, const orm::DisplayGroup& groupe, const QString& cle)
{
    std::vector<orm::QualifierPtr> cles;
    for (const RecordPtr& r : groupe.displayedObjects())
        cles.push_back(Qualifier::comparison(QStringLiteral("keyNew"), Qualifier::Op::Equal, r->valueForKey(cle)));
    QSet<qlonglong> out;
    // With no row there is no condition to join, so the empty set is returned without a search.
    if (cles.empty() || !app() || !app()->superDataBus())
        return out;
    for (const RecordPtr& a : app()->superDataBus()->fetchEntityName(entite, Qualifier::orOf(cles), {}))
        out.insert(a->valueForKey(QStringLiteral("keyNew")).toLongLong());
    return out;
}

// Selection changes made by the fills are ignored while silence_ is above 0; a change by the user
// runs the handler of its table. An old element has nothing below it to refresh, so its row is
// only reselected.
void OIPedagogiqueRecuperation::tableViewSelectionDidChange(ui::TableView* table)
{
    if (silence_ > 0 || !table)
        return;
    if (table == ui_->newUeTBV)
        newUeChange();
    else if (table == ui_->newEcTBV)
        newEcChange();
    else if (table == ui_->oldUeTBV)
        oldUeChange();
    else if (table == ui_->oldEcTBV)
        panneaux::reselectionner(table);
}

// Shows the selected unit and the previous one it follows, then reloads its elements. The fields
// are cleared first, so a unit without association does not keep the pair of the one before.
void OIPedagogiqueRecuperation::newUeChange()
{
    panneaux::reselectionner(ui_->newUeTBV);
    myUeKey = 0;
    for (QLineEdit* f : {ui_->numeroTNewUe, ui_->numeroTOldUe, ui_->codeTOldUe, ui_->libelleTOldUe})
        f->clear();
    if (const RecordPtr r = newUeEOD.selectedObject()) {
        // Two keys are in play: mueKey names the unit and filters its elements, while mrueKey
        // names its placement in the year, and it is placements that associations link.
        myUeKey = r->valueForKey(QStringLiteral("mueKey")).toInt();
        const int mrueKey = r->valueForKey(QStringLiteral("mrueKey")).toInt();
        ui_->numeroTNewUe->setText(QString::number(mrueKey));
        const QList<RecordPtr> associations = associationsDe(QStringLiteral("VrelMaquetteReportUe"), mrueKey);
        if (!associations.isEmpty()) {
            // With several associations the first made is shown, and so it is the one dissocier
            // will remove.
            const int ancien = associations.first()->valueForKey(QStringLiteral("keyOld")).toInt();
            ui_->numeroTOldUe->setText(QString::number(ancien));
            const QList<RecordPtr> placements = chercher(QStringLiteral("VrelMaquetteRepartitionUe"), QStringLiteral("mrueKey = %d"), {ancien});
            if (!placements.isEmpty()) {
                ui_->codeTOldUe->setText(foundation::displayText(placements.first()->valueForKeyPath(QStringLiteral("toVrelMaquetteUe.mueCode"))));
                ui_->libelleTOldUe->setText(foundation::displayText(placements.first()->valueForKeyPath(QStringLiteral("toVrelMaquetteUe.mueLibelle"))));
            }
        }
    }
    // Runs even without a selection: the key is then 0 and the element list empties.
    selectionnerNewEcs(myUeKey);
}

// The element counterpart of newUeChange. Each early return leaves the remaining fields empty, and
// an empty previous number is what makes dissocier refuse.
void OIPedagogiqueRecuperation::newEcChange()
{
    panneaux::reselectionner(ui_->newEcTBV);
    for (QLineEdit* f : {ui_->numeroTNewEc, ui_->numeroTOldEc, ui_->codeTOldEc, ui_->libelleTOldEc})
        f->clear();
    const RecordPtr r = newEcEOD.selectedObject();
    if (!r)
        return;
    const int mrecKey = r->valueForKey(QStringLiteral("mrecKey")).toInt();
    ui_->numeroTNewEc->setText(QString::number(mrecKey));
    const QList<RecordPtr> associations = associationsDe(QStringLiteral("VrelMaquetteReportEc"), mrecKey);
    if (associations.isEmpty())
        return;
    const int ancien = associations.first()->valueForKey(QStringLiteral("keyOld")).toInt();
    ui_->numeroTOldEc->setText(QString::number(ancien));
    const QList<RecordPtr> placements = chercher(QStringLiteral("VrelMaquetteRepartitionEc"), QStringLiteral("mrecKey = %d"), {ancien});
    if (!placements.isEmpty()) {
        ui_->codeTOldEc->setText(foundation::displayText(placements.first()->valueForKeyPath(QStringLiteral("toVrelMaquetteEc.mecCode"))));
        ui_->libelleTOldEc->setText(foundation::displayText(placements.first()->valueForKeyPath(QStringLiteral("toVrelMaquetteEc.mecLibelle"))));
    }
}

// myUeKey is shared with newUeChange, so it holds the unit of whichever side changed last. The key
// is handed on at once to fill the elements of the previous side.
void OIPedagogiqueRecuperation::oldUeChange()
{
    panneaux::reselectionner(ui_->oldUeTBV);
    const RecordPtr r = oldUeEOD.selectedObject();
    myUeKey = r ? r->valueForKey(QStringLiteral("mueKey")).toInt() : 0;
    selectionnerOldEcs(myUeKey);
}

// Reloads one list after a write and puts the selection back by position, not by key: row 5 stays
// row 5 while it exists, and becomes row 0 if only four rows are left. Other table names are
// ignored.
void OIPedagogiqueRecuperation::rafraichirElements(const QString& table)
{
    if (table == kUeReport) {
        const int ligne = ui_->newUeTBV->selectedRow();
        newUeEOD.clearSelection();
        selectionnerNewUes(semestreDuParcours(ui_->newTParcours));
        if (ligne >= 0 && newUeEOD.count() > 0)
            ui_->newUeTBV->selectRow(ligne < newUeEOD.count() ? ligne : 0, false);
    } else if (table == kEcReport) {
        const int ligne = ui_->newEcTBV->selectedRow();
        newEcEOD.clearSelection();
        // The elements are reloaded through the selected unit, which also refreshes the unit's
        // fields and the element marks.
        newUeChange();
        if (ligne >= 0 && newEcEOD.count() > 0)
            ui_->newEcTBV->selectRow(ligne < newEcEOD.count() ? ligne : 0, false);
    }
}

// The mark is looked up in the sets prepared at the fill, so drawing a cell costs no search. The
// background is set for the other columns too, and for a row outside the group.
void OIPedagogiqueRecuperation::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    if (!table || !table->displayGroup())
        return;
    const auto& lignes = table->displayGroup()->displayedObjects();
    const RecordPtr r = row >= 0 && row < lignes.size() ? lignes[row] : nullptr;
    if (r && column.identifier == QLatin1String("combien") && (table == ui_->newUeTBV || table == ui_->newEcTBV)) {
        const bool ue = table == ui_->newUeTBV;
        const qlonglong cle = r->valueForKey(ue ? QStringLiteral("mrueKey") : QStringLiteral("mrecKey")).toLongLong();
        cell.text = (ue ? uesAssociees_ : ecsAssociees_).contains(cle) ? QStringLiteral("+") : QStringLiteral("-");
    }
    ControlHelpers::fondDeLigne(table, cell, row);
}

void OIPedagogiqueRecuperation::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}

// ---- analysis and journal

void OIPedagogiqueRecuperation::selectionnerAnalyseEOD()
{
    // The filter covers the whole diploma year, not the chosen semester, so a semester change does
    // not reload this list.
    panneaux::remplir(analyseEOD, ui_->analyseTBV,
            chercher(QStringLiteral("VrelMaquetteReportAnalyse"), QStringLiteral("fspnKey = %@ and mranAnneeSuivie = %@ and fannKey = %@"),
                     {myKey, myLevel, myYear}), silence_);
}

void OIPedagogiqueRecuperation::selectionnerJournalEOD()
{
    // The journal lies in three entities, for semesters, units and elements. Their rows are joined
    // in one list, and the group's sort on name, first name and number brings each student's lines
    // together.
    QList<RecordPtr> lignes;
    for (const char* entite : {"VrelMaquetteReportJournalSem", "VrelMaquetteReportJournalUe", "VrelMaquetteReportJournalEc"})
        lignes << chercher(QLatin1String(entite), QStringLiteral("fspnKey = %@ and mrjoAnneeSuivie = %@ and fannKey = %@"), {myKey, myLevel, myYear});
    panneaux::remplir(journalEOD, ui_->journalTBV, lignes, silence_);
}

// ---- actions

bool OIPedagogiqueRecuperation::droitEcriture()
{
    // Asked again at each write, although the buttons follow the same right: their state is only
    // worked out when setTVEnabled runs.
    if (app() && app()->aDroitPourAction(QStringLiteral("ddipIpedagogiques")))
        return true;
    ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
    return false;
}

bool OIPedagogiqueRecuperation::executer(const QString& procedure, const QVariantMap& arguments)
{
    return app()->superDataBus()->executerProcedure(procedure, arguments);
}

// To be called only once the procedure has succeeded: it records the change in the audit, then
// tells the other modules which table to read again.
void OIPedagogiqueRecuperation::conclure(const QString& cle, const QString& table, const QString& action)
{
    app()->repercuterMouchard(cle, table, action);
    app()->mettreAJourLesAutresModules(table);
}

// Proposes associations for the whole diploma year in one procedure. Only OUI goes on, and a
// failed call leaves without audit entry, notice or reload.
void OIPedagogiqueRecuperation::analyserRecuperation()
{
    if (!droitEcriture())
        return;
    if (ui::Alert::run(QStringLiteral("ANALYSE..."), QStringLiteral("Vous allez associer les maquettes d'une annee a l'autre.\nEtes-vous sur ?"),
                       QStringLiteral("NON"), QStringLiteral("OUI")) != ui::AlertAnswer::Alternate)
        return;
    if (!executer(QStringLiteral("pLmdUpdMreportAnalyse"),
                  {{QStringLiteral("fspnkey"), myKey}, {QStringLiteral("mrananneesuivie"), myLevel}, {QStringLiteral("fannkey"), myYear}}))
        return;
    conclure(inscriptions::cleMouchard({myKey, myLevel, myYear}), kTableAnalyse, QStringLiteral("ANALYSER"));
    selectionnerAnalyseEOD();
}

// Tests the field that newUeChange fills, not the table's selection: a filled field shows that the
// unit's keys have been read.
bool OIPedagogiqueRecuperation::verifierUeConstantes()
{
    if (!ui_->numeroTNewUe->text().isEmpty())
        return true;
    ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il faut choisir une U.E. de la maquette COURANTE !"), QStringLiteral("OK"));
    return false;
}

bool OIPedagogiqueRecuperation::verifierEcConstantes()
{
    if (!ui_->numeroTNewEc->text().isEmpty())
        return true;
    ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il faut choisir un E.C. de la maquette COURANTE !"), QStringLiteral("OK"));
    return false;
}

namespace {
// Hands its argument back, so the callers can test and alert in one condition.
bool enOrdre(bool ok)
{
    if (!ok)
        ui::Alert::run(QStringLiteral("PROBLEME..."), QStringLiteral("Est-ce que tout est bien en ordre ?"), QStringLiteral("OK"));
    return ok;
}
} // namespace

// One path for units and elements; the flag picks the groups, the key name, the procedure and the
// tables. A row must be selected on both sides, since the procedure links exactly those two
// placements.
void OIPedagogiqueRecuperation::associer(bool ec)
{
    if (!droitEcriture())
        return;
    orm::DisplayGroup& ancien = ec ? oldEcEOD : oldUeEOD;
    orm::DisplayGroup& courant = ec ? newEcEOD : newUeEOD;
    if (!enOrdre(ancien.selectedObject() && courant.selectedObject()))
        return;
    if (!(ec ? verifierEcConstantes() : verifierUeConstantes()))
        return;
    const QString cle = ec ? QStringLiteral("mrecKey") : QStringLiteral("mrueKey");
    const QVariant keyOld = ancien.selectedObject()->valueForKey(cle), keyNew = courant.selectedObject()->valueForKey(cle);
    if (!executer(ec ? QStringLiteral("pLmdUpdMreportEc") : QStringLiteral("pLmdUpdMreportUe"),
                  {{QStringLiteral("keyold"), keyOld}, {QStringLiteral("keynew"), keyNew}}))
        return;
    // The key puts the current placement before the previous one, as dissocier does, so the adding
    // and the removal of one pair carry the same audit key.
    conclure(inscriptions::cleMouchard({keyNew, keyOld}), ec ? kTableReportEc : kTableReportUe, QStringLiteral("AJOUTER"));
    // The record held in memory is declared out of date before rafraichirElements searches again,
    // so that the reload does not rely on its former state.
    if (app()->superEditingContext())
        app()->superEditingContext()->invalidate(courant.selectedObject());
    rafraichirElements(ec ? kEcReport : kUeReport);
}

// Removes the pair shown in the fields, not the row selected in the previous year's list: that row
// may be a different unit, chosen only to browse. A selection on the current side is therefore
// enough.
void OIPedagogiqueRecuperation::dissocier(bool ec)
{
    if (!droitEcriture())
        return;
    orm::DisplayGroup& courant = ec ? newEcEOD : newUeEOD;
    if (!enOrdre(courant.selectedObject() != nullptr))
        return;
    if (!(ec ? verifierEcConstantes() : verifierUeConstantes()))
        return;
    // Without an associated previous placement there is nothing to dissociate: no key 0 is sent.
    QLineEdit* champAncien = ec ? ui_->numeroTOldEc : ui_->numeroTOldUe;
    qlonglong keyOld = 0;
    if (!entierStrictementPositif(champAncien->text(), &keyOld)) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."),
                       ec ? QStringLiteral("Cet E.C. n'est associe a aucun E.C. de l'annee precedente !")
                          : QStringLiteral("Cette U.E. n'est associee a aucune U.E. de l'annee precedente !"),
                       QStringLiteral("OK"));
        return;
    }
    // Read from the field that newUeChange or newEcChange wrote as a plain number, and already
    // checked as not empty above.
    const qlonglong keyNew = (ec ? ui_->numeroTNewEc : ui_->numeroTNewUe)->text().toLongLong();
    if (!executer(ec ? QStringLiteral("pLmdDelMreportEc") : QStringLiteral("pLmdDelMreportUe"),
                  {{QStringLiteral("keyold"), keyOld}, {QStringLiteral("keynew"), keyNew}}))
        return;
    conclure(inscriptions::cleMouchard({keyNew, keyOld}), ec ? kTableReportEc : kTableReportUe, QStringLiteral("SUPPRIMER"));
    if (app()->superEditingContext())
        app()->superEditingContext()->invalidate(courant.selectedObject());
    rafraichirElements(ec ? kEcReport : kUeReport);
}

// Choosing one student opens the field with its text selected, ready to be typed over. Going back
// to everyone also clears it, so no number stays beside an option that ignores it.
void OIPedagogiqueRecuperation::choisirQui()
{
    if (tagChoisi(modeTRecuperation) == 1) {
        ui_->numeroTRecuperation->setEnabled(true);
        ui_->numeroTRecuperation->selectAll();
        ui_->numeroTRecuperation->setFocus();
    } else {
        ui_->numeroTRecuperation->setEnabled(false);
        ui_->numeroTRecuperation->clear();
    }
}

ChoixRecuperation OIPedagogiqueRecuperation::choix() const
{
    // The values are matched by position, so their order must follow the fields of
    // ChoixRecuperation. The semester is that of the current side and is given even for all
    // semesters, where appel leaves it out.
    return {tagChoisi(typeTRecuperation) == 1, tagChoisi(pariteTRecuperation) == 1, tagChoisi(modeTRecuperation) == 1,
            ui_->numeroTRecuperation->text(), myNewSemestre};
}

void OIPedagogiqueRecuperation::recupererNotes()
{
    if (!droitEcriture())
        return;
    // The options are read once: the checks, the question and the call rest on the same values, so
    // the user confirms what is run.
    const ChoixRecuperation c = choix();
    recuperation::Appel a = recuperation::appel(c);
    if (!a.refus.isEmpty()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), a.refus, QStringLiteral("OK"));
        return;
    }
    // With nobody registered the recovery would only empty the journal, without a word.
    if (!c.unEtudiant
        && app()->superDataBus()
               ->fetchEntityName(QStringLiteral("VrelInscriptionEtudiant"),
                                 Qualifier::parse(QStringLiteral("fannKey = %@ and fspnKey = %@ and idiplAnneeSuivie = %@"), {myYear, myKey, myLevel}),
                                 {}, 1)
               .isEmpty()) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."),
                       QStringLiteral("Aucun étudiant n'est inscrit dans ce diplôme cette année : il n'y a pas de résultat à récupérer."),
                       QStringLiteral("OK"));
        return;
    }
    if (ui::Alert::run(QStringLiteral("VALIDATION..."), recuperation::question(c), QStringLiteral("NON"), QStringLiteral("OUI")) !=
        ui::AlertAnswer::Alternate)
        return;
    // These complete what appel prepared; it knows the options but not the diploma.
    a.arguments.insert(QStringLiteral("fspnkey"), myKey);
    a.arguments.insert(QStringLiteral("mrjoanneesuivie"), myLevel);
    a.arguments.insert(QStringLiteral("fannkey"), myYear);
    if (!executer(a.procedure, a.arguments))
        return;
    // One entry per registration table the recovery may have changed, each broadcast.
    const QString cle = inscriptions::cleMouchard({myKey, myLevel, a.arguments.value(QStringLiteral("etudnumero"))});
    // The units are always announced; the elements only when they were part of the recovery.
    QStringList tables{inscriptions::tables::Ue};
    if (c.tousLesEc)
        tables << inscriptions::tables::Ec;
    for (const QString& t : tables)
        conclure(cle, t, QStringLiteral("RECUPERER"));
    // The journal is announced once and without an audit entry, then read again to show what the
    // recovery wrote.
    app()->mettreAJourLesAutresModules(kTableJournal);
    selectionnerJournalEOD();
}

void OIPedagogiqueRecuperation::imprimerRapport()
{
    // With an empty journal the button does nothing, and no empty report is made.
    if (journalEOD.count() == 0)
        return;
    // The report takes the rows as the group displays them, so a sort made by moving columns
    // carries over to the print.
    app()->printPDF(QStringLiteral("OIPedagogiqueRecuperation"), documents::RecordRows(journalEOD.displayedObjects()),
                    {{QStringLiteral("lAnnee"), entetes::annee(*app())}, {QStringLiteral("leDiplome"), entetes::diplome(app()->diplomeReference())}});
}
