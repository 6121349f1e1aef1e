/*
 * Shows and changes the registrations of one student at a time, for the semester chosen in the
 * matrix. Loading runs down a chain: etudiantChange loads the semesters, units and à la carte
 * elements, ueChange the elements of a unit, ecChange the detail of an element. An action checks
 * the right and the selection, then its fields, sets mySecondaryKey, calls a procedure through
 * executer and, on success, ends in conclure. The steps share the display groups, the keys of the
 * rows shown and versionsSemestres_, so the semesters must be loaded before the units. A counter
 * silences the table notices that reloads cause.
 */
#include "OIPedagogiqueFiche.h"

#include "ControlHelpers.h"
#include "ModeleInscriptions.h"
#include "NotesDispense.h"
#include "PanneauxInscriptions.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "access/Qualifier.h"
#include "database/core/SauvegardesPartagees.h"
#include "foundation/Decimal.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueFiche.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>

using orm::Qualifier;
using orm::QualifierPtr;
using orm::RecordPtr;
using orm::SortOrdering;

namespace {

const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
using namespace inscriptions::tables;

// The sort of the unit and element lists, through their placement.
orm::SortOrderings triUes()
{
    // The sort keys go through the placement of the unit, so units come grouped by semester, then
    // in their order within it; the code only settles ties.
    const QString p = QStringLiteral("toVrelMaquetteRepartitionUe.");
    return {SortOrdering::ascending(p + QStringLiteral("msemKey")), SortOrdering::ascending(p + QStringLiteral("mrueOrdre")),
            SortOrdering::ascending(p + QStringLiteral("toVrelMaquetteUe.mueCode"))};
}
orm::SortOrderings triEcs()
{
    // Same principle as the units: order in the unit first, then type code and level, with the
    // element code as the last tie-break.
    const QString p = QStringLiteral("toVrelMaquetteRepartitionEc.");
    return {SortOrdering::ascending(p + QStringLiteral("mrecOrdre")), SortOrdering::ascending(p + QStringLiteral("mtecCode")),
            SortOrdering::ascending(p + QStringLiteral("mrecNiveau")), SortOrdering::ascending(p + QStringLiteral("toVrelMaquetteEc.mecCode"))};
}

// While the sheet selects rows itself, the tables' notices are not a user's choice.
class Silence {
public:
    // Counts up rather than setting a flag, so one guard may live inside another: the notices come
    // back when the outermost one ends, also on an early return.
    explicit Silence(int& n) : n_(n) { ++n_; }
    ~Silence() { --n_; }

private:
    // Held by reference, so the counter must outlive the guard; the one used here has file scope.
    int& n_;
};
// Shared by all sheets of the program. Above zero, tableViewSelectionDidChange returns at once, so
// code that reloads under a Silence has to call the change handler itself.
int silence = 0;

// A null record answers false, so callers can pass selectedObject() without testing it first.
bool conservee(const RecordPtr& r) { return r && inscriptions::estUeConservee(r->valueForKey(QStringLiteral("imrueParcours"))); }
bool ailleurs(const RecordPtr& r) { return r && inscriptions::estUeAilleurs(r->valueForKey(QStringLiteral("imrueParcours"))); }

// No student, unit or element chosen: its lists are empty without asking the database.
bool sansCle(const QVariant& cle) { return foundation::isEmptyValue(cle) || cle.toLongLong() == 0; }

// The key doubles as the column's identifier: tableViewWillDisplayCell compares it with literals
// to change the text of some cells, so a key renamed here must be renamed there too.
ui::TableColumn colonne(const QString& cle, const QString& titre, int largeur, Qt::Alignment a = Qt::AlignCenter)
{
    return {cle, titre, {}, a, largeur};
}

} // namespace

namespace verificationsFiche {

// Gives the reason for refusing an exemption, or an empty string when it may be saved. With a base
// of 20, "12,5" passes, "20" passes, "20,5" and "-1" are refused, and "abc" is refused as not
// being a number.
QString refusDispense(int actuel, const QString& nouveau, const QString& note, double base)
{
    // The shared rule on the change of code comes first, so its message wins over one about the
    // mark.
    if (const auto refus = inscriptions::refusDispense(actuel, nouveau, note))
        return *refus;
    // An exemption may come without a mark; a field holding spaces counts as blank here because of
    // the trim.
    if (note.trimmed().isEmpty())
        return {};
    // The mark goes to the database as a number: a decimal comma reads as a point.
    const auto valeur = foundation::Decimal::parse(note);
    // This test must stay ahead of the range check, which dereferences the parsed value.
    if (!valeur)
        return QStringLiteral("La Note saisie n'est pas un nombre !");
    // Both ends are allowed: 0 and the base itself are valid marks.
    if (valeur->isNegative() || valeur->toDouble() > base)
        return QStringLiteral("La Note doit etre comprise entre 0 et %1 !").arg(base);
    // An empty text means no objection; impossible() turns it into true and shows no alert.
    return {};
}

// Tests presence only and names the first missing field in the order mark, base, coefficient.
// Whether the values fit their columns is left to verifierConstantesAilleurs.
QString refusAilleurs(const QString& note, const QString& base, const QString& coefficient)
{
    if (note.isEmpty())
        return QStringLiteral("Il faut la NOTE !");
    if (base.isEmpty())
        return QStringLiteral("Il faut la BASE !");
    if (coefficient.isEmpty())
        return QStringLiteral("Il faut le COEFFICIENT !");
    return {};
}

} // namespace verificationsFiche

// The window is built here and not at the first opening, because load() and rafraichirElements()
// use its widgets without testing that they exist.
OIPedagogiqueFiche::OIPedagogiqueFiche(QObject* parent) : OFenetre(parent) { awakeFromNib(); }

OIPedagogiqueFiche::~OIPedagogiqueFiche()
{
    // A window that goes while open still gives the application back.
    panneaux::liberer(oconstPanel_, true);
}

// The result can be null. The action checks that use it untested run behind droitEtSelection,
// which refuses when there is no supervisor; keep that order when adding an action.
Superviseur* OIPedagogiqueFiche::app() const { return Superviseur::superviseur(); }

QWidget* OIPedagogiqueFiche::odetailPanel() const { return ui_->odetailPanel; }
QWidget* OIPedagogiqueFiche::oailleursPanel() const { return ui_->oailleursPanel; }
QWidget* OIPedagogiqueFiche::opatrimoinePanel() const { return ui_->opatrimoinePanel; }
QWidget* OIPedagogiqueFiche::oerreurPanel() const { return ui_->oerreurPanel; }

// Builds the window once. The steps depend on each other: the widgets first, then the semester
// matrix, the sorts and columns, the link from table to group, and the signals last, when
// everything they connect exists.
void OIPedagogiqueFiche::awakeFromNib()
{
    ui_ = std::make_unique<Ui::OIPedagogiqueFiche>();
    // The window has no Qt parent, so no parent deletes it: the destructor hands it to
    // panneaux::liberer.
    oconstPanel_ = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(oconstPanel_);
    // The panels are windows of their own over the sheet.
    for (QWidget* p : {ui_->odetailPanel, ui_->oailleursPanel, ui_->opatrimoinePanel, ui_->oerreurPanel}) {
        // The Qt::Window flag makes the panel a window of its own while it stays a child of the
        // sheet. The searches with findChildren in load() and tableDe() therefore still reach the
        // tables inside the panels.
        p->setParent(oconstPanel_, Qt::Window);
        p->hide();
    }
    ui_->odetailPanel->resize(560, 560);
    ui_->oailleursPanel->resize(620, 360);
    ui_->opatrimoinePanel->resize(620, 420);
    ui_->oerreurPanel->resize(620, 280);
    ui_->etudiantTBV->setMaximumWidth(300);

    // The semester buttons are made in code, not in the form, and must exist before
    // connecterActions() connects the matrix.
    oconstTSemestre_ = ControlHelpers::creerMatriceSemestres(ui_->semestreZone);

    etudiantEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("adrNom")), SortOrdering::ascending(QStringLiteral("adrPrenom"))});
    dispenseEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("cdisKey"))});
    // This order carries meaning: selectionnerIparcours shows the last row and parcoursDe searches
    // from the end, so the row with the highest mparKey is considered first.
    semestreEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelMaquetteRepartitionSem.toVrelMaquetteParcours.mparKey"))});
    for (orm::DisplayGroup* g : {&iueEOD, &iuePatrimoineEOD})
        g->setSortOrderings(triUes());
    for (orm::DisplayGroup* g : {&iecEOD, &icarteEOD, &iecPatrimoineEOD})
        g->setSortOrderings(triEcs());
    const QString ap = QStringLiteral("toVrelMaquetteRepartitionAp.");
    // The activities put the highest mrapSemestre first; the priorities of the timetable code and
    // mode then order the rows within it.
    iapEOD.setSortOrderings({SortOrdering::descending(ap + QStringLiteral("mrapSemestre")),
                             SortOrdering::ascending(ap + QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireCode.mhcoPriorite")),
                             SortOrdering::ascending(ap + QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireMode.mhmoPriorite"))});
    ieltEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelExamenRepartitionElt.eeltCode"))});
    eltEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("eeltCode"))});
    ailleursEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("mueCode"))});
    // No group selects a row by itself after loading. Otherwise droitEtSelection could let an
    // action through on a row that the user did not choose and the table does not show as
    // selected.
    for (orm::DisplayGroup* g : {&etudiantEOD, &semestreEOD, &iueEOD, &iecEOD, &icarteEOD, &iapEOD, &ieltEOD, &eltEOD, &ailleursEOD,
                                 &iuePatrimoineEOD, &iecPatrimoineEOD, &erreurEOD, &dispenseEOD})
        g->setSelectsFirstObjectAfterFetch(false);

    const QString ec = QStringLiteral("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.");
    const QString ue = QStringLiteral("toVrelMaquetteRepartitionUe.toVrelMaquetteUe.");
    const Qt::Alignment gauche = Qt::AlignLeft | Qt::AlignVCenter;
    // The classic and à la carte lists share these columns. The prefix completes the key: "imrec"
    // followed by "Session1" gives imrecSession1, the student's mark.
    auto colonnesEc = [&](const QString& notes) {
        return QList<ui::TableColumn>{colonne(ec + QStringLiteral("mecCode"), QStringLiteral("Code"), 65, gauche),
                                      colonne(ec + QStringLiteral("mecLibelle"), QStringLiteral("Libellé"), 115, gauche),
                                      colonne(notes + QStringLiteral("Session1"), QStringLiteral("Note"), 42),
                                      colonne(notes + QStringLiteral("NoteBase"), QStringLiteral("Base"), 38),
                                      colonne(notes + QStringLiteral("Coefficient"), QStringLiteral("Coeff."), 42),
                                      colonne(notes + QStringLiteral("Points"), QStringLiteral("Créd."), 40),
                                      colonne(notes + QStringLiteral("Etat"), QStringLiteral("Etat"), 34),
                                      colonne(notes + QStringLiteral("Dispense"), QStringLiteral("Disp."), 36)};
    };
    // A student number has eight digits: its column shows them whole.
    ui_->etudiantTBV->setColumns({colonne(QStringLiteral("adrNom"), QStringLiteral("Nom"), 76, gauche),
                                  colonne(QStringLiteral("adrPrenom"), QStringLiteral("Prénom"), 58, gauche),
                                  colonne(QStringLiteral("etudNumero"), QStringLiteral("Numéro"), 70),
                                  colonne(QStringLiteral("resCode"), QStringLiteral("Statut"), 38)});
    // Code and label are read on the row itself and not through the placement, because
    // selectionnerIues copies them there for units with and without a placement.
    ui_->iueTBV->setColumns({colonne(QStringLiteral("mueCode"), QStringLiteral("Code"), 65, gauche),
                             colonne(QStringLiteral("mueLibelle"), QStringLiteral("Libellé"), 125, gauche),
                             colonne(QStringLiteral("imrueParcours"), QStringLiteral("P."), 25),
                             colonne(QStringLiteral("imrueSession1"), QStringLiteral("Note"), 50),
                             colonne(QStringLiteral("imrueNoteBase"), QStringLiteral("Base"), 40),
                             colonne(QStringLiteral("imrueCoefficient"), QStringLiteral("Coeff."), 45),
                             colonne(QStringLiteral("imruePoints"), QStringLiteral("Crédits"), 45),
                             colonne(QStringLiteral("imrueEtat"), QStringLiteral("Etat"), 35),
                             colonne(QStringLiteral("imrueDispense"), QStringLiteral("Disp."), 40)});
    ui_->iecTBV->setColumns(colonnesEc(QStringLiteral("imrec")));
    ui_->icarteTBV->setColumns(colonnesEc(QStringLiteral("imrec")));
    // The text of the "combien" column is replaced by M or m in tableViewWillDisplayCell, which
    // recognises the column by this exact key.
    ui_->iapTBV->setColumns({colonne(ap + QStringLiteral("toVrelMaquetteAp.mhcoCode"), QStringLiteral("Horaire"), 70),
                             colonne(ap + QStringLiteral("toVrelMaquetteAp.mhmoCode"), QStringLiteral("Mode"), 70),
                             colonne(ap + QStringLiteral("toVrelMaquetteAp.mapLibelle"), QStringLiteral("Libellé"), 200, gauche),
                             colonne(ap + QStringLiteral("combien"), QStringLiteral("Maj."), 40),
                             colonne(QStringLiteral("imrapDispense"), QStringLiteral("Disp."), 45)});
    ui_->ieltTBV->setColumns({colonne(QStringLiteral("toVrelExamenRepartitionElt.eeltCode"), QStringLiteral("Code"), 90, gauche),
                              colonne(QStringLiteral("toVrelExamenRepartitionElt.toVrelExamenElement.eeltLibelle"), QStringLiteral("Libellé"), 200, gauche),
                              colonne(QStringLiteral("ierelMoyenne"), QStringLiteral("Note"), 60),
                              colonne(QStringLiteral("ierelDispense"), QStringLiteral("Disp."), 45)});
    ui_->eltTBV->setColumns({colonne(QStringLiteral("eeltCode"), QStringLiteral("Code"), 90, gauche),
                             colonne(QStringLiteral("toVrelExamenElement.eeltLibelle"), QStringLiteral("Libellé"), 250, gauche)});
    ui_->ailleursTBV->setColumns({colonne(QStringLiteral("mueCode"), QStringLiteral("Code"), 90, gauche),
                                  colonne(QStringLiteral("mueLibelle"), QStringLiteral("Libellé"), 250, gauche),
                                  colonne(QStringLiteral("muePoints"), QStringLiteral("Crédits"), 60),
                                  colonne(QStringLiteral("toVrelConstanteLocalisation.clocLibelle"), QStringLiteral("Etablissement"), 150, gauche)});
    ui_->iuePatrimoineTBV->setColumns({colonne(QStringLiteral("fannKey"), QStringLiteral("Année"), 50),
                                       colonne(ue + QStringLiteral("mueCode"), QStringLiteral("Code"), 90, gauche),
                                       colonne(ue + QStringLiteral("mueLibelle"), QStringLiteral("Libellé"), 220, gauche),
                                       colonne(QStringLiteral("imrueSession1"), QStringLiteral("Note"), 50),
                                       colonne(QStringLiteral("imruePoints"), QStringLiteral("Crédits"), 50),
                                       colonne(QStringLiteral("imrueDispense"), QStringLiteral("Disp."), 45)});
    ui_->iecPatrimoineTBV->setColumns({colonne(QStringLiteral("fannKey"), QStringLiteral("Année"), 50),
                                       colonne(ec + QStringLiteral("mecCode"), QStringLiteral("Code"), 90, gauche),
                                       colonne(ec + QStringLiteral("mecLibelle"), QStringLiteral("Libellé"), 220, gauche),
                                       colonne(QStringLiteral("imrecSession1"), QStringLiteral("Note"), 50),
                                       colonne(QStringLiteral("imrecPoints"), QStringLiteral("Crédits"), 50),
                                       colonne(QStringLiteral("imrecTemoin"), QStringLiteral("Fait"), 40)});
    ui_->erreurTBV->setColumns({colonne(QStringLiteral("terrDate"), QStringLiteral("Date"), 90),
                                colonne(QStringLiteral("terrTraitement"), QStringLiteral("Traitement"), 140, gauche),
                                colonne(QStringLiteral("terrMessage"), QStringLiteral("Message"), 340, gauche)});

    // Each table is tied to its group here and found again through it: tableDe looks a table up by
    // group, and the selection handler decides what to reload by comparing group addresses. A new
    // table needs its pair in this list.
    const std::pair<ui::TableView*, orm::DisplayGroup*> tables[] = {
        {ui_->etudiantTBV, &etudiantEOD}, {ui_->iueTBV, &iueEOD},         {ui_->iecTBV, &iecEOD},
        {ui_->icarteTBV, &icarteEOD},     {ui_->iapTBV, &iapEOD},         {ui_->ieltTBV, &ieltEOD},
        {ui_->eltTBV, &eltEOD},           {ui_->ailleursTBV, &ailleursEOD}, {ui_->iuePatrimoineTBV, &iuePatrimoineEOD},
        {ui_->iecPatrimoineTBV, &iecPatrimoineEOD}, {ui_->erreurTBV, &erreurEOD}};
    QFont gras = ui_->iueTBV->font();
    gras.setBold(true);
    gras.setPointSize(10);
    for (const auto& [table, groupe] : tables) {
        table->setDisplayGroup(groupe);
        // Moving a column sorts by the columns; a header click must not sort on its own.
        table->setSortsOnHeaderClick(false);
        table->horizontalHeader()->setSectionsMovable(true);
        // The sheet works on one row per list: the actions read selectedObject() and the reloads
        // put back a single row number.
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        // The student and error lists keep the normal font and row height; the others are made
        // compact and bold.
        if (table != ui_->etudiantTBV && table != ui_->erreurTBV) {
            table->setFont(gras);
            table->verticalHeader()->setDefaultSectionSize(16);
        }
        table->verticalHeader()->hide();
    }
    for (QComboBox* c : {ui_->dispenseSemCB, ui_->dispenseUeCB, ui_->dispenseEcCB, ui_->dispenseCarteCB, ui_->dispenseEltCB})
        ControlHelpers::rendreSaisissable(c);
    // Closing the window goes through windowShouldClose, which gives the application's tables
    // back; without it they would stay disabled after the sheet is gone.
    panneaux::demanderFermeture(oconstPanel_, [this] { return windowShouldClose(); });
    connecterActions();
}

// Links the buttons to their actions. A plain button calls its method directly; a tagged one
// passes its "tag" property, which lets two buttons share a method.
void OIPedagogiqueFiche::connecterActions()
{
    auto brancher = [this](QAbstractButton* b, auto action) { connect(b, &QAbstractButton::clicked, this, action); };
    // A button without the property gives 0, since an invalid QVariant converts to 0.
    auto tag = [](QObject* b) { return b->property("tag").toInt(); };
    auto avecTag = [&](QAbstractButton* b, void (OIPedagogiqueFiche::*action)(int)) {
        // The inner lambda copies the button, the method pointer and the tag reader, because these
        // locals are gone by the time of the click. The tag is read at the click, not at the
        // connection.
        connect(b, &QAbstractButton::clicked, this, [this, b, action, tag] { (this->*action)(tag(b)); });
    };
    // The button sent with the signal is ignored: semestreWillChange works from the matrix itself.
    connect(oconstTSemestre_, &ui::Matrix::action, this, [this](QAbstractButton*) { semestreWillChange(); });
    // The handler compares the tag with inscriptions::dispenseRapide: on a match that code is sent
    // at once, otherwise the code comes from the combo box beside the buttons.
    for (auto* b : {ui_->oconstBSemDispenser1, ui_->oconstBSemDispenser2})
        avecTag(b, &OIPedagogiqueFiche::dispenserIsemestre);
    brancher(ui_->oconstBSemModifier, &OIPedagogiqueFiche::modifierIsemestre);
    for (auto* b : {ui_->oconstBUeDispenser1, ui_->oconstBUeDispenser2})
        avecTag(b, &OIPedagogiqueFiche::dispenserIue);
    brancher(ui_->oconstBUeModifier, &OIPedagogiqueFiche::modifierIue);
    brancher(ui_->oconstBUeSupprimer, &OIPedagogiqueFiche::supprimerIue);
    for (auto* b : {ui_->oconstBEcDispenser1, ui_->oconstBEcDispenser2})
        avecTag(b, &OIPedagogiqueFiche::dispenserIec);
    brancher(ui_->oconstBEcModifier, &OIPedagogiqueFiche::modifierIec);
    brancher(ui_->oconstBEcSupprimer, &OIPedagogiqueFiche::supprimerIec);
    brancher(ui_->oconstBEcRefuser, &OIPedagogiqueFiche::refuserIec);
    brancher(ui_->oconstBEcRemplacer, &OIPedagogiqueFiche::remplacerIec);
    for (auto* b : {ui_->oconstBCarteDispenser1, ui_->oconstBCarteDispenser2})
        avecTag(b, &OIPedagogiqueFiche::dispenserIcarte);
    brancher(ui_->oconstBCarteModifier, &OIPedagogiqueFiche::modifierIcarte);
    brancher(ui_->oconstBCarteSupprimer, &OIPedagogiqueFiche::supprimerIcarte);
    // For the activities the tag is the exemption code itself; there is no combo box to read.
    for (auto* b : {ui_->oconstBApDispenser0, ui_->oconstBApDispenser5})
        avecTag(b, &OIPedagogiqueFiche::dispenserIap);
    for (auto* b : {ui_->oconstBEltDispenser1, ui_->oconstBEltDispenser2})
        avecTag(b, &OIPedagogiqueFiche::dispenserIelt);
    brancher(ui_->oconstBEltAjouter, &OIPedagogiqueFiche::ajouterIelt);
    brancher(ui_->oconstBEltSupprimer, &OIPedagogiqueFiche::supprimerIelt);
    brancher(ui_->oconstBAilleursInscrire, &OIPedagogiqueFiche::inscrireAilleurs);
    brancher(ui_->oconstBPatrimoineBasculer, &OIPedagogiqueFiche::basculerInscriptionEc);
    // Tag 1 opens the detail on the à la carte list, any other value on the classic one.
    for (auto* b : {ui_->oconstBAfficherDetail1, ui_->oconstBAfficherDetail2})
        avecTag(b, &OIPedagogiqueFiche::afficherDetail);
    brancher(ui_->oconstBAfficherAilleurs, &OIPedagogiqueFiche::afficherAilleurs);
    brancher(ui_->oconstBAfficherPatrimoine, &OIPedagogiqueFiche::afficherPatrimoine);
    brancher(ui_->oconstBImprimerReleve, &OIPedagogiqueFiche::imprimerReleve);
    brancher(ui_->oconstBImprimerInscriptions, &OIPedagogiqueFiche::imprimerInscriptions);
    // Two buttons lead to the same print: this one, and oechangeButton, which afficher() shows
    // only when the formation is an exchange.
    brancher(ui_->oconstBImprimerEchange, &OIPedagogiqueFiche::imprimerReleveEchange);
    brancher(ui_->oechangeButton, &OIPedagogiqueFiche::imprimerReleveEchange);
}

// Puts the state back to nothing chosen before the sheet is first opened; the real keys are read
// in afficher().
void OIPedagogiqueFiche::load()
{
    // windowShouldClose returns this flag, so it starts at true to let the window close.
    TVSetEnabled = true;
    ui_->oconstTTitre->clear();
    myKey = myYear = myLevel = 0;
    mySemestre = 0;
    myParcours = 0;
    // The search is recursive and covers the tables of the side panels. A table without the
    // delegate would send no selection changes to the sheet and would not get its cells dressed.
    for (ui::TableView* t : oconstPanel_->findChildren<ui::TableView*>())
        t->setTableViewDelegate(this);
}

// ---- opening

void OIPedagogiqueFiche::afficher()
{
    // Opens the sheet on the reference diploma. Without a diploma, or when the sheet is already
    // visible, nothing happens, so a second call does not disturb the selection in progress.
    Superviseur* s = app();
    const RecordPtr diplome = s ? s->diplomeReference() : nullptr;
    if (!diplome || oconstPanel_->isVisible())
        return;
    estEnEchange = false;
    // These three keys are read before anything is loaded: the exchange test and the student's
    // lists filter on the year, and the semester titles depend on the level.
    myKey = diplome->valueForKey(QStringLiteral("fspnKey"));
    myYear = diplome->valueForKey(QStringLiteral("fannKey"));
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));

    // One row for this formation and year is enough to make it an exchange; the result drives the
    // button and the signature fields.
    estEnEchange = !chercher(QStringLiteral("VrelFormationEchange"), QStringLiteral("fechKey = %@ and fannKey = %@"), {myKey, myYear}).isEmpty();
    ui_->oechangeButton->setVisible(estEnEchange);
    ui_->oechangeButton->setEnabled(estEnEchange);
    for (QLineEdit* f : {ui_->oconstTResponsabilite1, ui_->oconstTResponsabilite2, ui_->oconstTResponsable1, ui_->oconstTResponsable2})
        f->setEnabled(estEnEchange);
    // Only an empty field takes the configured default, so a text typed for an exchange is still
    // there when the sheet is opened again on an exchange. Opening it on another formation clears
    // both fields.
    if (estEnEchange) {
        if (ui_->oconstTResponsabilite2->text().isEmpty())
            ui_->oconstTResponsabilite2->setText(s->getStringValue(QStringLiteral("VREL_ECHANGE_TITRE")));
        if (ui_->oconstTResponsable2->text().isEmpty())
            ui_->oconstTResponsable2->setText(s->getStringValue(QStringLiteral("VREL_ECHANGE_IDENTITE")));
    } else {
        ui_->oconstTResponsabilite2->clear();
        ui_->oconstTResponsable2->clear();
    }

    // The semester comes first because the student's queries filter on it, and the exemption boxes
    // are filled before the students because showing a student selects an entry in them.
    selectionnerSemestres();
    selectionnerDispenses();
    selectionnerEOD();
    selectionnerAilleurs();

    // The application's own tables are switched off while the sheet is open, then the sheet's
    // controls are switched on; windowShouldClose does the opposite for the application.
    s->setTVEnabled(false);
    setTVEnabled(true);
    oconstPanel_->show();
    oconstPanel_->raise();
    oconstPanel_->activateWindow();
}

// Closes panels opened over the sheet, gives the application its tables back and answers whether
// the window may close. The answer is the sheet's own state, so a sheet switched off by
// setTVEnabled(false) refuses.
bool OIPedagogiqueFiche::windowShouldClose()
{
    for (QWidget* p : {ui_->odetailPanel, ui_->oailleursPanel, ui_->opatrimoinePanel})
        p->close();
    if (app())
        app()->setTVEnabled(true);
    return TVSetEnabled;
}

// Enables the listed buttons when the user holds the right and the sheet is on. This is a
// convenience for the eye: the actions ask for the right again in droitEtSelection, including
// those whose button is not listed here.
void OIPedagogiqueFiche::setTVEnabled(bool on)
{
    // Records what was asked for and not the right, so a user with read access only can still
    // close the window.
    TVSetEnabled = on;
    const bool droit = app() && app()->aDroitPourAction(QStringLiteral("ddipIpedagogiques"));
    const QList<QAbstractButton*> boutons = {
        ui_->oconstBSemDispenser1,   ui_->oconstBSemDispenser2,   ui_->oconstBSemModifier,    ui_->oconstBUeDispenser1,
        ui_->oconstBUeDispenser2,    ui_->oconstBUeModifier,      ui_->oconstBUeSupprimer,    ui_->oconstBEcDispenser1,
        ui_->oconstBEcDispenser2,    ui_->oconstBEcModifier,      ui_->oconstBEcSupprimer,    ui_->oconstBEcRefuser,
        ui_->oconstBEcRemplacer,     ui_->oconstBCarteDispenser1, ui_->oconstBCarteDispenser2, ui_->oconstBCarteModifier,
        ui_->oconstBCarteSupprimer,  ui_->oconstBAfficherDetail1, ui_->oconstBAfficherDetail2, ui_->oconstBAfficherAilleurs,
        ui_->oconstBAfficherPatrimoine, ui_->oconstBImprimerReleve, ui_->oconstBImprimerInscriptions, ui_->oconstBImprimerEchange};
    for (QAbstractButton* b : boutons)
        b->setEnabled(droit && on);
}

// Titles the two semester buttons for the diploma's level, then takes over the selected one. It
// uses app() untested, which holds because afficher() has already found the supervisor and the
// diploma.
void OIPedagogiqueFiche::selectionnerSemestres()
{
    ControlHelpers::titrerSemestres(oconstTSemestre_->cellAtRow(0, 0), oconstTSemestre_->cellAtRow(0, 1), app()->diplomeReference(),
                                    myLevel.toInt());
    QAbstractButton* choisie = oconstTSemestre_->selectedCell();
    // mySemestre holds the button's tag, which selectionnerIparcours compares with msemOrdre; 0
    // means that no button is selected.
    mySemestre = choisie ? ui::Matrix::tag(choisie) : 0;
    ui_->oconstTTitre->setText(choisie ? choisie->text() : QString());
    ui_->semestreTAilleurs->setText(ui_->oconstTTitre->text());
}

// Reloads from the student down after a change of semester, since his lists filter on mySemestre
// or on its parity. When choisirSemestre answers false, the lists stay as they are.
void OIPedagogiqueFiche::semestreWillChange()
{
    if (!ControlHelpers::choisirSemestre(oconstTSemestre_, mySemestre, ui_->oconstTTitre))
        return;
    ui_->semestreTAilleurs->setText(ui_->oconstTTitre->text());
    selectionnerEOD();
}

// Fills the exemption boxes with "code, separator, label". The code must stay first, because
// dispense() takes part 0 of the entry back as the code to send.
void OIPedagogiqueFiche::selectionnerDispenses()
{
    dispenseEOD.setObjectArray(chercher(QStringLiteral("VrelConstanteDispense"), {}, {}));
    QStringList items;
    // Goes through the displayed objects rather than the fetched ones, so the entries follow the
    // group's sort on cdisKey.
    for (const RecordPtr& r : dispenseEOD.displayedObjects())
        items << texte(r->valueForKey(QStringLiteral("cdisKey"))) + ControlHelpers::itemSeparator() + texte(r->valueForKey(QStringLiteral("cdisLibelle")));
    for (QComboBox* c : {ui_->dispenseSemCB, ui_->dispenseUeCB, ui_->dispenseEcCB, ui_->dispenseCarteCB, ui_->dispenseEltCB}) {
        c->clear();
        c->addItems(items);
        // Index -1 leaves the box without a choice when the table of exemptions gave no row.
        c->setCurrentIndex(items.isEmpty() ? -1 : 0);
    }
}

// ---- lists

QList<RecordPtr> OIPedagogiqueFiche::chercher(const QString& entite, const QString& format, const QVariantList& arguments)
{
    // Without a supervisor or a data bus the answer is an empty list, which the loaders show as an
    // empty table.
    if (!app() || !app()->superDataBus())
        return {};

    // An empty format means no condition at all: selectionnerDispenses uses it to read the whole
    // entity.
    const QualifierPtr q = format.isEmpty() ? nullptr : Qualifier::parse(format, arguments);
    return app()->superDataBus()->fetchEntityName(entite, q, {});
}

// Finds the table that shows a group, or null for a group without one, such as semestreEOD;
// recharger tests for that.
ui::TableView* OIPedagogiqueFiche::tableDe(const orm::DisplayGroup* g) const
{
    for (ui::TableView* t : oconstPanel_->findChildren<ui::TableView*>())
        if (t->displayGroup() == g)
            return t;
    return nullptr;
}

// Selects a row number again after a reload. A row past the end falls back to the first: row 4 of
// a list now holding 3 gives row 0. A negative row, or an empty list, leaves nothing selected.
void OIPedagogiqueFiche::reselectionner(orm::DisplayGroup& groupe, int ligne)
{
    groupe.clearSelection();
    if (ligne >= 0 && groupe.count() > 0)
        groupe.setSelectionIndexes({ligne < groupe.count() ? ligne : 0});
}

// Replaces the rows of a list without setting off the change handlers. It leaves the list with no
// selection, so a caller whose detail depends on that list must run the handler afterwards, as
// selectionnerIues does with ueChange.
void OIPedagogiqueFiche::remplir(orm::DisplayGroup& groupe, ui::TableView* table, const QList<RecordPtr>& lignes)
{
    // The guard lasts until the end of the method and covers both the deselection and the reload,
    // either of which may send a notice.
    Silence s(silence);
    if (table)
        table->deselectAll();
    groupe.clearSelection();
    groupe.setObjectArray(lignes);
    if (table)
        table->reloadData();
}

// Clears the group's selection, keeps the table's row, reloads, then selects that row again as a click would.
void OIPedagogiqueFiche::recharger(orm::DisplayGroup& groupe, const std::function<void()>& chargement)
{
    ui::TableView* table = tableDe(&groupe);
    // The row has to be read before the loading function runs, because the loaders deselect the
    // table.
    const int ligne = table ? table->selectedRow() : -1;
    groupe.clearSelection();
    chargement();
    // Done outside any Silence on purpose: the notice sets the group's selection and runs the
    // change handler, which loads the lists below. If 3 rows remain and row 4 was selected, row 0
    // is taken.
    if (table && ligne >= 0 && groupe.count() > 0)
        table->selectRow(ligne < groupe.count() ? ligne : 0, false);
}

// Reloads the students and, through etudiantChange, everything that depends on the one selected.
// The students are the application's reference list, not a fetch of this sheet.
void OIPedagogiqueFiche::selectionnerEOD()
{
    semestreEOD.clearSelection();
    // Must be read before remplir, which deselects the table.
    const int ligne = ui_->etudiantTBV->selectedRow();
    etudiantEOD.clearSelection();
    // Cleared first so that no query can run with the previous student's key; etudiantChange sets
    // it again.
    myPrimaryKey = 0;
    remplir(etudiantEOD, ui_->etudiantTBV, app() ? app()->etudiantsReference() : QList<RecordPtr>{});
    // Sets the selection in the group alone; the silenced reload below then redraws the table from
    // it.
    reselectionner(etudiantEOD, ligne);
    {
        Silence s(silence);
        ui_->etudiantTBV->reloadData();
    }
    // Called by hand because the notices were silenced; it runs also when no student is selected,
    // to empty the lists.
    etudiantChange();
}

// The units taken elsewhere depend on the reference year and not on the student, so they are
// loaded at opening and not at each change of student.
void OIPedagogiqueFiche::selectionnerAilleurs()
{
    remplir(ailleursEOD, ui_->ailleursTBV,
            chercher(QStringLiteral("VrelMaquetteUeX"), QStringLiteral("fannKey = %@"), {app() ? app()->anneeReference() : QVariant()}));
}

// Loads the student's semester registrations, keeps their versions for the next save, and shows
// the last one that fits the year and semester chosen. It must run before selectionnerIues, which
// looks for the track in semestreEOD.
void OIPedagogiqueFiche::selectionnerIparcours()
{
    for (QLineEdit* f : {ui_->baseTSem, ui_->noteTISem, ui_->baseTISem, ui_->libelleTISem, ui_->creditTISem})
        f->clear();
    montrerDispense(ui_->dispenseSemCB, {});
    const QString parcours = QStringLiteral("toVrelMaquetteRepartitionSem.");
    // This condition does not go to the database: it is evaluated below on the rows already read.
    const QualifierPtr q = Qualifier::andOf(
        {Qualifier::parse(QStringLiteral("idiplNumero = %@ and fannKey = %@ and ") + parcours + QStringLiteral("toVrelMaquetteParcours.mparValidite = 'O'"),
                          {myPrimaryKey, myYear}),
         Qualifier::parse(parcours + QStringLiteral("toVrelMaquetteSemestre.msemOrdre = %d"), {mySemestre})});
    // Every semester registration of the student at once: the versions of all of them go with
    // the exemptions, the semester shown is among them.
    const QList<RecordPtr> tous = app() && !sansCle(myPrimaryKey)
                                      ? app()->superDataBus()->fetchEntityName(QStringLiteral("VrelInscriptionSemestre"),
                                                                               Qualifier::parse(QStringLiteral("idiplNumero = %@"), {myPrimaryKey}), {})
                                      : QList<RecordPtr>{};
    // Built from all the rows, including those of other years and semesters, before the filter
    // narrows them; executer sends this chain with the procedures that need it.
    versionsSemestres_ = chaineDesSemestres(tous);
    QList<RecordPtr> montres;
    // Filtering in memory keeps the rows shown and their versions from the same read; a second
    // fetch could bring rows newer than the chain.
    for (const RecordPtr& r : tous)
        if (q->evaluate(*r))
            montres << r;
    semestreEOD.setObjectArray(montres);
    RecordPtr r;
    if (semestreEOD.count() > 0) {
        // Several tracks can match; with the sort on mparKey the last row is the one shown and the
        // one the semester actions work on.
        semestreEOD.setSelectionIndexes({semestreEOD.count() - 1});
        r = semestreEOD.selectedObject();
        ui_->baseTSem->setText(texte(r->valueForKeyPath(parcours + QStringLiteral("toVrelMaquetteSemestre.msemNoteBase"))));
        ui_->noteTISem->setText(texte(r->valueForKey(QStringLiteral("imrsemSession"))));
        ui_->baseTISem->setText(texte(r->valueForKey(QStringLiteral("imrsemNoteBase"))));
        ui_->creditTISem->setText(texte(r->valueForKey(QStringLiteral("imrsemPoints"))));
        ui_->libelleTISem->setText(texte(r->valueForKey(QStringLiteral("imrsemObtention"))));
        montrerDispense(ui_->dispenseSemCB, r->valueForKey(QStringLiteral("imrsemDispense")));
    }
    // With no registration the label becomes empty, which also wipes the track of the student
    // shown before, here and in the panel for units elsewhere.
    const QString libelle = r ? texte(r->valueForKeyPath(parcours + QStringLiteral("toVrelMaquetteParcours.mparLibelle"))) : QString();
    ui_->oconstTParcours->setText(libelle);
    ui_->parcoursTAilleurs->setText(libelle);
}

// Gathers the student's units from three entities into one list: those of the curriculum, those
// taken elsewhere and those kept. It ends by emptying the element list, since a freshly loaded
// unit list has no selection.
void OIPedagogiqueFiche::selectionnerIues()
{
    {
        Silence s(silence);
        ui_->iueTBV->deselectAll();
    }
    iueEOD.clearSelection();
    montrerDispense(ui_->dispenseUeCB, {});
    // Set before the list is redrawn, because tableViewWillDisplayCell compares the semester of
    // each unit with it.
    myParcours = parcoursDe(myPrimaryKey);
    // The filter is on the parity and not on the semester's order, so a unit is found from its
    // parity whatever the level of the semester.
    const QString format = QStringLiteral("idiplNumero = %@ and fannKey = %@ and imrueSemestre = %d");
    const QVariantList arguments{myPrimaryKey, myYear, parite()};
    const bool etudiant = !sansCle(myPrimaryKey);
    // These two groups have no table; they hold the rows taken elsewhere and the rows kept until
    // these are added to the list just below.
    iuexEOD.setObjectArray(etudiant ? chercher(QStringLiteral("VrelInscriptionUeX"), format, arguments) : QList<RecordPtr>{});
    iuecEOD.setObjectArray(etudiant ? chercher(QStringLiteral("VrelInscriptionUeConserve"), format, arguments) : QList<RecordPtr>{});
    QList<RecordPtr> lignes = etudiant ? chercher(QStringLiteral("VrelInscriptionUe"), format, arguments) : QList<RecordPtr>{};
    lignes += iuexEOD.allObjects();
    lignes += iuecEOD.allObjects();
    // A unit taken elsewhere has no placement: each row carries the code and label the list shows.
    for (const RecordPtr& r : lignes) {
        // The entity tells which path leads to the unit: toVrelMaquetteUeX for one taken
        // elsewhere, the placement for the others.
        const bool ailleurs = r->entity().name == QLatin1String("VrelInscriptionUeX");
        const QString unite = ailleurs ? QStringLiteral("toVrelMaquetteUeX.") : QStringLiteral("toVrelMaquetteRepartitionUe.toVrelMaquetteUe.");
        // The value is stored on the row under the key the table column reads; without this copy
        // the two kinds of unit would need different columns.
        r->takeValueForKey(r->valueForKeyPath(unite + QStringLiteral("mueCode")), QStringLiteral("mueCode"));
        r->takeValueForKey(r->valueForKeyPath(unite + QStringLiteral("mueLibelle")), QStringLiteral("mueLibelle"));
    }
    montrerTotaux(lignes, QStringLiteral("imrue"), ui_->creditTUe, ui_->creditTIUe);
    remplir(iueEOD, ui_->iueTBV, lignes);
    // remplir is silent, so the change is announced by hand: with nothing selected, the unit
    // fields are cleared and the element list is emptied.
    ueChange();
}

// Loads the elements of one unit; a key of 0 gives an empty list. As with the units, three sources
// are joined: normal registrations, replacing elements and kept ones.
void OIPedagogiqueFiche::selectionnerIecs(const QVariant& mueKey)
{
    {
        Silence s(silence);
        ui_->iecTBV->deselectAll();
    }
    iecEOD.clearSelection();
    montrerDispense(ui_->dispenseEcCB, {});
    const QString base = QStringLiteral("idiplNumero = %@ and fannKey = %@ and imrecSemestre = %d");
    const QVariantList arguments{myPrimaryKey, myYear, parite()};
    // The three sources share the conditions on student, year and parity; what differs is the
    // entity and the path that leads to the unit.
    auto elements = [&](const QString& entite, const QString& unite) {
        // Without a student or a unit no query is sent.
        if (!app() || sansCle(myPrimaryKey) || sansCle(mueKey))
            return QList<RecordPtr>{};
        return app()->superDataBus()->fetchEntityName(
            entite, Qualifier::andOf({Qualifier::parse(base, arguments), Qualifier::parse(unite + QStringLiteral(" = %@"), {mueKey})}), {});
    };
    QList<RecordPtr> lignes = elements(QStringLiteral("VrelInscriptionEc"), QStringLiteral("toVrelMaquetteRepartitionEc.mueKey"));
    // A replacing element is matched on the unit reached through toVrelInscriptionEcRemplace and
    // not through its own placement, so it appears in the unit of the registration it is linked
    // to.
    lignes += elements(QStringLiteral("VVrelInscritsEcRemplaceN"), QStringLiteral("toVrelInscriptionEcRemplace.toVrelMaquetteRepartitionEc.mueKey"));
    lignes += elements(QStringLiteral("VrelInscriptionEcConserve"), QStringLiteral("toVrelMaquetteRepartitionEc.mueKey"));
    montrerTotaux(lignes, QStringLiteral("imrec"), ui_->creditTEc, ui_->creditTIEc);
    remplir(iecEOD, ui_->iecTBV, lignes);
    // Clears the element fields and makes the classic list the one whose detail is shown, because
    // ecChange also sets detailCarte_.
    ecChange(false);
}

// Loads the à la carte elements, which filter on the student, the year and the parity but not on
// the selected unit. After a change of student this runs after the element list, so the detail
// ends up on the à la carte side, empty.
void OIPedagogiqueFiche::selectionnerIcartes()
{
    {
        Silence s(silence);
        ui_->icarteTBV->deselectAll();
    }
    icarteEOD.clearSelection();
    montrerDispense(ui_->dispenseCarteCB, {});
    const QList<RecordPtr> lignes =
        sansCle(myPrimaryKey) ? QList<RecordPtr>{}
                              : chercher(QStringLiteral("VVrelInscritsEcCarte"), QStringLiteral("idiplNumero = %@ and fannKey = %@ and imrecSemestre = %d"),
                                         {myPrimaryKey, myYear, parite()});
    montrerTotaux(lignes, QStringLiteral("imrec"), ui_->creditTCarte, ui_->creditTICarte);
    remplir(icarteEOD, ui_->icarteTBV, lignes);
    ecChange(true);
}

// Puts the student's own formula for an element in the given field. When no row is found the field
// is left alone, so the caller must have cleared it, as ecChange does.
void OIPedagogiqueFiche::selectionnerIecFormule(const QVariant& mrecKey, QLineEdit* champ)
{
    if (!app())
        return;
    const auto formules = app()->superDataBus()->fetchEntityName(
        QStringLiteral("VrelInscriptionEcFormule"),
        Qualifier::andOf({Qualifier::parse(QStringLiteral("idiplNumero = %@ and fannKey = %@ and imfoSemestre = %d"), {myPrimaryKey, myYear, parite()}),
                          Qualifier::parse(QStringLiteral("mrecKey = %@"), {mrecKey})}),
        {});
    if (!formules.isEmpty())
        champ->setText(texte(formules.first()->valueForKey(QStringLiteral("imfoFormule1"))));
}

// Lists the activities of one element for the student. No handler follows, since no field or list
// depends on the activity selected.
void OIPedagogiqueFiche::selectionnerIaps(const QVariant& mecKey)
{
    const QualifierPtr q = Qualifier::andOf({Qualifier::parse(QStringLiteral("idiplNumero = %@ and fannKey = %@ and imrapSemestre = %d"), {myPrimaryKey, myYear, parite()}),
                                             Qualifier::parse(QStringLiteral("toVrelMaquetteRepartitionAp.mecKey = %@"), {mecKey})});
    // The condition is built in any case, but the query is sent only with both a student and an
    // element.
    remplir(iapEOD, ui_->iapTBV,
            app() && !sansCle(myPrimaryKey) && !sansCle(mecKey) ? app()->superDataBus()->fetchEntityName(QStringLiteral("VrelInscriptionAp"), q, {})
                                                                 : QList<RecordPtr>{});
}

// Lists the student's examination elements for one element, then runs eltChange, which clears the
// mark because nothing is selected yet.
void OIPedagogiqueFiche::selectionnerIelts(const QVariant& mecKey)
{
    montrerDispense(ui_->dispenseEltCB, {});
    remplir(ieltEOD, ui_->ieltTBV,
            sansCle(myPrimaryKey) || sansCle(mecKey)
                ? QList<RecordPtr>{}
                : chercher(QStringLiteral("VrelInscriptionElt"), QStringLiteral("idiplNumero = %@ and mecKey = %@ and fannKey = %@ and ierelSemestre = %d"),
                           {myPrimaryKey, mecKey, myYear, parite()}));
    eltChange();
}

// Lists the examination elements on offer for the element and year. The student plays no part;
// ajouterIelt takes the row to register him to from here.
void OIPedagogiqueFiche::selectionnerElts(const QVariant& mecKey)
{
    remplir(eltEOD, ui_->eltTBV,
            sansCle(mecKey) ? QList<RecordPtr>{}
                            : chercher(QStringLiteral("VrelExamenRepartitionElt"), QStringLiteral("mecKey = %@ and fannKey = %@"), {mecKey, myYear}));
}

// Lists what the student obtained under exemption 10 in earlier years. The match is on etudNumero
// and not on idiplNumero, so registrations in his other diplomas are found too. The year is
// strictly before the reference year: for 2024, rows of 2023 appear and rows of 2024 do not.
void OIPedagogiqueFiche::selectionnerPatrimoine()
{
    const RecordPtr etudiant = etudiantEOD.selectedObject();
    const QVariantList arguments{app() ? app()->anneeReference() : QVariant(), etudiant ? etudiant->valueForKey(QStringLiteral("etudNumero")) : QVariant(0)};
    // The student number is the second argument, in the order of the two placeholders of the
    // conditions below; without it neither query is sent.
    const bool aucun = sansCle(arguments.value(1));
    remplir(iuePatrimoineEOD, ui_->iuePatrimoineTBV,
            aucun ? QList<RecordPtr>{}
                  : chercher(QStringLiteral("VrelInscriptionUe"),
                             QStringLiteral("fannKey < %@ and imrueDispense = 10 and toVrelInscriptionEtudiant.etudNumero = %@"), arguments));
    remplir(iecPatrimoineEOD, ui_->iecPatrimoineTBV,
            aucun ? QList<RecordPtr>{}
                  : chercher(QStringLiteral("VrelInscriptionEcQuater"),
                             QStringLiteral("fannKey < %@ and imrecDispense = 10 and toVrelInscriptionEtudiant.etudNumero = %@"), arguments));
}

void OIPedagogiqueFiche::selectionnerTraitementErreur()
{
    // Closed first, so that the errors of the student shown before do not stay on screen when this
    // one has none.
    ui_->oerreurPanel->close();
    const RecordPtr etudiant = etudiantEOD.selectedObject();
    remplir(erreurEOD, ui_->erreurTBV,
            chercher(QStringLiteral("VrelTraitementErreur"), QStringLiteral("terrObjet = %@"),
                     {etudiant ? etudiant->valueForKey(QStringLiteral("etudNumero")) : QVariant(0)}));
    // The panel opens only when there is something to show.
    if (erreurEOD.count() > 0) {
        ui_->oerreurPanel->show();
        ui_->oerreurPanel->raise();
    }
}

// Adds up the credits of a list and writes the total and the acquired part. The prefix picks the
// attributes: "imrue" reads imruePoints, imrueEtat and imrueDispense. The rule on what counts as
// acquired is in inscriptions::totauxCredits.
void OIPedagogiqueFiche::montrerTotaux(const QList<RecordPtr>& lignes, const QString& prefixe, QLineEdit* total, QLineEdit* acquis)
{
    QList<inscriptions::LigneCredits> credits;
    for (const RecordPtr& r : lignes)
        credits << inscriptions::LigneCredits{r->valueForKey(prefixe + QStringLiteral("Points")), r->valueForKey(prefixe + QStringLiteral("Etat")),
                                              r->valueForKey(prefixe + QStringLiteral("Dispense"))};
    const inscriptions::TotauxCredits totaux = inscriptions::totauxCredits(credits);
    total->setText(totaux.total.toString());
    acquis->setText(totaux.acquis.toString());
}

// An empty code is passed on as an empty string, so that the box does not keep the exemption of
// the row shown before.
void OIPedagogiqueFiche::montrerDispense(QComboBox* combo, const QVariant& code)
{
    ControlHelpers::selectionnerValeur(foundation::isEmptyValue(code) ? QString() : texte(code), combo);
}

// Uses the application's conversion when there is a supervisor and the plain display text
// otherwise, so that the fields can be filled in both cases.
QString OIPedagogiqueFiche::texte(const QVariant& v) const { return app() ? app()->recupererChaine(v) : foundation::displayText(v); }

// ---- selection

void OIPedagogiqueFiche::tableViewSelectionDidChange(ui::TableView* table)
{
    // Notices caused by the sheet's own reloads stop here; handling them would run the loaders
    // again in the middle of a load.
    if (silence > 0 || !table || !table->displayGroup())
        return;
    orm::DisplayGroup& groupe = *table->displayGroup();
    // The group follows the row of the table before any handler runs, since the handlers read
    // selectedObject(). Lists without a handler below, such as the activities, need nothing more
    // than this.
    reselectionner(groupe, table->selectedRow());
    if (&groupe == &etudiantEOD)
        etudiantChange();
    else if (&groupe == &iueEOD)
        ueChange();
    else if (&groupe == &iecEOD)
        ecChange(false);
    else if (&groupe == &icarteEOD)
        ecChange(true);
    else if (&groupe == &ieltEOD)
        eltChange();
}

// Shows the student selected, or clears everything when there is none: the key then stays 0 and
// the loaders return empty lists without asking the database.
void OIPedagogiqueFiche::etudiantChange()
{
    myPrimaryKey = 0;
    const RecordPtr e = etudiantEOD.selectedObject();
    if (e)
        myPrimaryKey = e->valueForKey(QStringLiteral("idiplNumero"));
    const QString numero = e ? texte(e->valueForKey(QStringLiteral("etudNumero"))) : QString();
    const QString nom = e ? texte(e->valueForKey(QStringLiteral("adrNom"))) : QString();
    const QString prenom = e ? texte(e->valueForKey(QStringLiteral("adrPrenom"))) : QString();
    // The side panels repeat the student's identity, so they are filled now and need no loading
    // when they open.
    for (QLineEdit* f : {ui_->numeroTEtudiant, ui_->numeroTAilleurs, ui_->numeroTPatrimoine, ui_->numeroTErreur})
        f->setText(numero);
    for (QLineEdit* f : {ui_->nomTEtudiant, ui_->nomTAilleurs, ui_->nomTPatrimoine, ui_->nomTErreur})
        f->setText(nom);
    for (QLineEdit* f : {ui_->prenomTEtudiant, ui_->prenomTAilleurs, ui_->prenomTPatrimoine, ui_->prenomTErreur})
        f->setText(prenom);
    // The semesters must be loaded before the units, because selectionnerIues gets the track from
    // semestreEOD.
    selectionnerIparcours();
    selectionnerIues();
    selectionnerIcartes();
    selectionnerPatrimoine();
}

// The student's track semester: the last of his semester rows whose track is a real one; 0 when
// he has none, so that nothing of the student shown before is kept.
int OIPedagogiqueFiche::parcoursDe(const QVariant& idiplNumero) const
{
    // Works on the rows selectionnerIparcours last loaded. Asked about a student other than the
    // one loaded, it finds no row and gives 0.
    const auto& semestres = semestreEOD.displayedObjects();
    // Goes backwards to meet the last row first; a row whose track has no abbreviation is passed
    // over. With rows A (abbreviation set) and B (none), in that order, A is chosen.
    for (auto it = semestres.crbegin(); it != semestres.crend(); ++it)
        if ((*it)->valueForKey(QStringLiteral("idiplNumero")).toLongLong() == idiplNumero.toLongLong()
            && !texte((*it)->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionSem.toVrelMaquetteParcours.mparAbreviation"))).isEmpty())
            return (*it)->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionSem.msemKey")).toInt();
    return 0;
}

// Shows the base and coefficient of the curriculum next to the student's own for the selected
// unit, then loads its elements.
void OIPedagogiqueFiche::ueChange()
{
    myUeKey = 0;
    for (QLineEdit* f : {ui_->baseTUe, ui_->coeffTUe, ui_->noteTIUe, ui_->baseTIUe, ui_->coeffTIUe, ui_->libelleTIUe})
        f->clear();
    if (const RecordPtr r = iueEOD.selectedObject()) {
        const QString placement = QStringLiteral("toVrelMaquetteRepartitionUe.");
        // A unit taken elsewhere has no placement, so the key comes out empty and is passed on as
        // 0 below, which gives an empty element list.
        myUeKey = r->valueForKeyPath(placement + QStringLiteral("mueKey"));
        ui_->baseTUe->setText(texte(r->valueForKeyPath(placement + QStringLiteral("mrueNoteBase"))));
        ui_->coeffTUe->setText(texte(r->valueForKeyPath(placement + QStringLiteral("mrueCoefficient"))));
        ui_->noteTIUe->setText(texte(r->valueForKey(QStringLiteral("imrueSession1"))));
        ui_->baseTIUe->setText(texte(r->valueForKey(QStringLiteral("imrueNoteBase"))));
        ui_->coeffTIUe->setText(texte(r->valueForKey(QStringLiteral("imrueCoefficient"))));
        ui_->libelleTIUe->setText(texte(r->valueForKey(QStringLiteral("imrueObtention"))));
        montrerDispense(ui_->dispenseUeCB, r->valueForKey(QStringLiteral("imrueDispense")));
    }
    // Runs with or without a selected unit, so that the elements of the previous unit do not stay
    // in the list.
    selectionnerIecs(foundation::isEmptyValue(myUeKey) ? QVariant(0) : myUeKey);
}

// Shows one element, from the à la carte list when carte is true and from the classic one
// otherwise, then loads its activities and examination elements. Both lists feed the same detail
// panel, so the last call decides what it shows.
void OIPedagogiqueFiche::ecChange(bool carte)
{
    orm::DisplayGroup& groupe = carte ? icarteEOD : iecEOD;
    // The order of these seven fields must match that of the values below; the last one is the
    // student's formula, filled separately.
    QLineEdit* const champs[] = {carte ? ui_->baseTCarte : ui_->baseTEc,       carte ? ui_->coeffTCarte : ui_->coeffTEc,
                                 carte ? ui_->formuleTCarte : ui_->formuleTEc, carte ? ui_->baseTICarte : ui_->baseTIEc,
                                 carte ? ui_->coeffTICarte : ui_->coeffTIEc,   carte ? ui_->libelleTICarte : ui_->libelleTIEc,
                                 carte ? ui_->formuleTICarte : ui_->formuleTIEc};
    QLineEdit* const note = carte ? ui_->noteTICarte : ui_->noteTIEc;
    myEcKey = 0;
    // Remembers which list the detail comes from: ecAffiche and the refresh of activities and
    // examination elements depend on it.
    detailCarte_ = carte;
    for (QLineEdit* f : champs)
        f->clear();
    note->clear();
    ui_->codeTEc->clear();
    ui_->libelleTEc->clear();
    const RecordPtr r = groupe.selectedObject();
    if (r) {
        const QString placement = QStringLiteral("toVrelMaquetteRepartitionEc.");
        myEcKey = r->valueForKeyPath(placement + QStringLiteral("mecKey"));
        // The first three values come from the curriculum and the next three from the student's
        // registration. The last is left blank on purpose, as his formula is in another entity.
        const QVariant valeurs[] = {r->valueForKeyPath(placement + QStringLiteral("mrecNoteBase")),
                                    r->valueForKeyPath(placement + QStringLiteral("mrecCoefficient")),
                                    r->valueForKeyPath(placement + QStringLiteral("toVrelMaquetteEc.mecSession1")),
                                    r->valueForKey(QStringLiteral("imrecNoteBase")),
                                    r->valueForKey(QStringLiteral("imrecCoefficient")),
                                    r->valueForKey(QStringLiteral("imrecObtention")),
                                    QVariant()};
        // The bound is the length of both arrays; a field added to one needs a value in the other
        // and a new bound.
        for (int i = 0; i < 7; ++i)
            champs[i]->setText(texte(valeurs[i]));
        note->setText(texte(r->valueForKey(QStringLiteral("imrecSession1"))));
        montrerDispense(carte ? ui_->dispenseCarteCB : ui_->dispenseEcCB, r->valueForKey(QStringLiteral("imrecDispense")));
    }
    const QVariant ec = foundation::isEmptyValue(myEcKey) ? QVariant(0) : myEcKey;
    // Fills the seventh field after the loop; the other way round, the loop would blank the
    // formula.
    if (r)
        selectionnerIecFormule(r->valueForKey(QStringLiteral("mrecKey")), champs[6]);
    // Called with 0 when no element is selected, which empties the three lists.
    selectionnerIaps(ec);
    selectionnerIelts(ec);
    selectionnerElts(ec);
    if (r) {
        ui_->codeTEc->setText(texte(r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode"))));
        ui_->libelleTEc->setText(texte(r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecLibelle"))));
    }
}

// Shows the mark and exemption of the selected examination element; without a selection both are
// emptied.
void OIPedagogiqueFiche::eltChange()
{
    const RecordPtr r = ieltEOD.selectedObject();
    ui_->noteTIElt->setText(r ? texte(r->valueForKey(QStringLiteral("ierelMoyenne"))) : QString());
    montrerDispense(ui_->dispenseEltCB, r ? r->valueForKey(QStringLiteral("ierelDispense")) : QVariant());
}

// The detail may at that moment belong to the other list, so the selection is taken again from the
// table of the button pressed and ecChange is run before the panel is shown.
void OIPedagogiqueFiche::afficherDetail(int tag)
{
    ui::TableView* table = tag == 1 ? ui_->icarteTBV : ui_->iecTBV;
    reselectionner(*table->displayGroup(), table->selectedRow());
    ecChange(tag == 1);
    ui_->odetailPanel->show();
    ui_->odetailPanel->raise();
}

// Nothing is loaded here: the units on offer are read at opening and the student's name is kept up
// to date by etudiantChange.
void OIPedagogiqueFiche::afficherAilleurs()
{
    ui_->oailleursPanel->show();
    ui_->oailleursPanel->raise();
}

void OIPedagogiqueFiche::afficherPatrimoine()
{
    ui_->opatrimoinePanel->show();
    ui_->opatrimoinePanel->raise();
}

// ---- refresh

void OIPedagogiqueFiche::rafraichirElements(const QString& table)
{
    // A closed sheet reloads everything when it opens again.
    if (!oconstPanel_->isVisible())
        return;
    // A change of semester touches all levels, so the reload starts from the student. That chain
    // clears the unit list, which is why the row is saved before it and selected again after.
    if (table == Semestre) {
        myUeRow = ui_->iueTBV->selectedRow();
        selectionnerEOD();
        // The selection is not silenced: its notice runs ueChange and brings back the elements of
        // the unit.
        if (myUeRow >= 0 && iueEOD.count() > 0)
            ui_->iueTBV->selectRow(myUeRow < iueEOD.count() ? myUeRow : 0, false);
    }
    // Any of the three kinds of unit reloads the same list, since selectionnerIues joins them.
    if (table == Ue || table == UeAilleurs || table == UeConservee)
        recharger(iueEOD, [this] { selectionnerIues(); });
    // myUeKey is read when the loading function runs, so the elements reloaded are those of the
    // unit selected at that time.
    if (table == Ec || table == EcLibre || table == EcConserve)
        recharger(iecEOD, [this] { selectionnerIecs(foundation::isEmptyValue(myUeKey) ? QVariant(0) : myUeKey); });
    // An element carried over from an earlier year also reloads the à la carte list; the list it
    // was taken from is reloaded further down.
    if (table == EcCarte || table == EcPatrimoine)
        recharger(icarteEOD, [this] { selectionnerIcartes(); });
    // The activities and examination elements hang on the element shown: its branch reloads them.
    if (table == Ap || table == Elt) {
        // Copied before the reload, then passed back to ecChange so that the detail stays on the
        // list it was showing.
        const bool carte = detailCarte_;
        orm::DisplayGroup& groupe = carte ? icarteEOD : iecEOD;
        ui::TableView* liste = table == Ap ? ui_->iapTBV : ui_->ieltTBV;
        // Read first, because ecChange refills this list and drops its selection.
        const int ligne = liste->selectedRow();
        reselectionner(groupe, tableDe(&groupe)->selectedRow());
        ecChange(carte);
        // For the examination elements the notice also runs eltChange, which shows the mark and
        // exemption again.
        if (ligne >= 0 && liste->displayGroup()->count() > 0)
            liste->selectRow(ligne < liste->displayGroup()->count() ? ligne : 0, false);
    }
    // A replacement changes both element lists. The à la carte list comes second, so the detail
    // ends up on that side.
    if (table == EcRemplace) {
        recharger(iecEOD, [this] { selectionnerIecs(foundation::isEmptyValue(myUeKey) ? QVariant(0) : myUeKey); });
        recharger(icarteEOD, [this] { selectionnerIcartes(); });
    }
    if (table == MaquetteUeAilleurs)
        recharger(ailleursEOD, [this] { selectionnerAilleurs(); });
    if (table == EcPatrimoine) {
        const int ligne = ui_->iecPatrimoineTBV->selectedRow();
        selectionnerPatrimoine();
        // Puts the row back in the group only; the silenced reload then shows it, as no handler
        // has to run for this list.
        reselectionner(iecPatrimoineEOD, ligne);
        Silence s(silence);
        ui_->iecPatrimoineTBV->reloadData();
    }
}

// ---- display

void OIPedagogiqueFiche::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    // Gives the cells their text and background as they are drawn, reading the rows in display
    // order, since the row number received is that of the screen.
    if (!table || !table->displayGroup())
        return;
    // The student list has its own rules in ControlHelpers and takes none of those below.
    if (table == ui_->etudiantTBV) {
        ControlHelpers::tableViewWillDisplayCell(table, cell, column, row, &etudiantEOD);
        return;
    }
    const auto& lignes = table->displayGroup()->displayedObjects();
    // A row outside the list gives a null record, and the tests below then leave the text alone.
    const RecordPtr r = row >= 0 && row < lignes.size() ? lignes[row] : nullptr;
    if (r && table == ui_->iueTBV && column.identifier == QLatin1String("imrueParcours")) {
        // A unit outside the student's track semester; a unit elsewhere names its semester itself.
        QVariant semestre = r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionUe.msemKey"));
        // Without a placement the semester is read from the row itself, where a unit taken
        // elsewhere keeps it.
        if (foundation::isEmptyValue(semestre))
            semestre = r->valueForKey(QStringLiteral("msemKey"));
        // Marks a unit outside the track: with myParcours at 12, a unit of semester 15 shows "-"
        // and one of semester 12 keeps its own text. Kept units are left out of the comparison.
        // With no track the value is 0, so other units that have a semester show "-".
        if (!conservee(r) && semestre.toInt() != myParcours)
            cell.text = QStringLiteral("-");
    }
    // "O" becomes M, any other value m, and an empty value leaves the cell's text unchanged.
    if (r && table == ui_->iapTBV && column.identifier == QLatin1String("toVrelMaquetteRepartitionAp.combien")) {
        const QString majeur = texte(r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionAp.mrapMajeur")));
        if (majeur == QLatin1String("O"))
            cell.text = QStringLiteral("M");
        else if (!majeur.isEmpty())
            cell.text = QStringLiteral("m");
    }
    ControlHelpers::fondDeLigne(table, cell, row);
}

// Moving a column is the way to sort here: the order of the columns becomes the order of the sort
// keys, since header clicks were switched off in awakeFromNib.
void OIPedagogiqueFiche::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}

// ---- checks

QString OIPedagogiqueFiche::chaineDe(const QLineEdit* champ) const { return texte(champ->text()); }

QVariant OIPedagogiqueFiche::decimal(const QLineEdit* champ) const { return app()->conversions().recupererDecimal(champ->text()); }

// Hands over the text typed, the value the field was filled from and the value stored. They are
// separate because the semester field shows imrsemSession while the save writes imrsemSession1;
// the other levels pass the same attribute twice.
QVariant OIPedagogiqueFiche::noteEnvoyee(const QLineEdit* champ, const RecordPtr& r, const char* montree, const char* stockee) const
{
    return inscriptions::noteEnvoyee(champ->text(), r->valueForKey(QLatin1String(montree)), r->valueForKey(QLatin1String(stockee)));
}

// Shows the refusal, if any, and returns true when there is none. With a fixed message it
// therefore always returns false, which is why the actions write "condition &&
// !impossible(message)": the alert appears and the action stops.
bool OIPedagogiqueFiche::impossible(const QString& message) const
{
    if (!message.isEmpty())
        ui::Alert::run(kImpossible, message, QStringLiteral("OK"));
    return message.isEmpty();
}

// Checks the mark fields against their columns, then the exemption rule. All four levels are
// checked whichever one is being changed, so an invalid mark left in another field also stops the
// action.
bool OIPedagogiqueFiche::verifierConstantesDispense(int actuel, const QString& nouveau, const QString& note, double base)
{
    const std::pair<QLineEdit*, const char*> notes[] = {{ui_->noteTISem, "VrelInscriptionSemestre.imrsemSession1"},
                                                         {ui_->noteTIUe, "VrelInscriptionUe.imrueSession1"},
                                                         {ui_->noteTIEc, "VrelInscriptionEc.imrecSession1"},
                                                         {ui_->noteTICarte, "VrelInscriptionEc.imrecSession1"}};
    for (const auto& [champ, attribut] : notes)
        if (!app()->valeurValide(champ->text(), QLatin1String(attribut), ControlHelpers::libelleDuChamp(champ)))
            return false;
    return impossible(verificationsFiche::refusDispense(actuel, nouveau, note, base));
}

// The semester has one more condition than the other levels: its label serves as a justification,
// judged together with the new code. The current code is received but not used.
bool OIPedagogiqueFiche::verifierConstantesDispenseSemestre(int, const QString& nouveau, const QString& justification)
{
    if (!app()->valeurValide(ui_->libelleTISem->text(), QStringLiteral("VrelInscriptionSemestre.imrsemObtention"),
                             ControlHelpers::libelleDuChamp(ui_->libelleTISem)))
        return false;
    return impossible(inscriptions::refusDispenseSemestre(nouveau, justification).value_or(QString()));
}

// Short form that asks only whether the present exemption allows a change; no new code or mark is
// involved.
bool OIPedagogiqueFiche::verifierConstantesDispense(int actuel) { return impossible(inscriptions::refusChangement(actuel).value_or(QString())); }

// Checks the bases, coefficients, labels and formulas of all levels against their columns before a
// change. The first invalid field ends the check, so later ones are not looked at.
bool OIPedagogiqueFiche::verifierConstantes()
{
    const std::pair<QLineEdit*, const char*> champs[] = {
        {ui_->baseTISem, "VrelInscriptionSemestre.imrsemNoteBase"}, {ui_->libelleTISem, "VrelInscriptionSemestre.imrsemObtention"},
        {ui_->baseTIUe, "VrelInscriptionUe.imrueNoteBase"},         {ui_->coeffTIUe, "VrelInscriptionUe.imrueCoefficient"},
        {ui_->libelleTIUe, "VrelInscriptionUe.imrueObtention"},     {ui_->baseTIEc, "VrelInscriptionEc.imrecNoteBase"},
        {ui_->coeffTIEc, "VrelInscriptionEc.imrecCoefficient"},     {ui_->libelleTIEc, "VrelInscriptionEc.imrecObtention"},
        {ui_->formuleTIEc, "VrelInscriptionEcFormule.imfoFormule1"}, {ui_->baseTICarte, "VrelInscriptionEc.imrecNoteBase"},
        {ui_->coeffTICarte, "VrelInscriptionEc.imrecCoefficient"},  {ui_->libelleTICarte, "VrelInscriptionEc.imrecObtention"},
        {ui_->formuleTICarte, "VrelInscriptionEcFormule.imfoFormule1"}};
    for (const auto& [champ, attribut] : champs)
        if (!app()->valeurValide(champ->text(), QLatin1String(attribut), ControlHelpers::libelleDuChamp(champ)))
            return false;
    return true;
}

// Presence is checked before format, so an empty field gets its own message rather than one about
// its value.
bool OIPedagogiqueFiche::verifierConstantesAilleurs()
{
    if (!impossible(verificationsFiche::refusAilleurs(ui_->noteTAilleurs->text(), ui_->baseTAilleurs->text(), ui_->coeffTAilleurs->text())))
        return false;
    const std::pair<QLineEdit*, const char*> champs[] = {{ui_->noteTAilleurs, "VrelInscriptionUeX.imrueSession1"},
                                                          {ui_->baseTAilleurs, "VrelInscriptionUeX.imrueNoteBase"},
                                                          {ui_->coeffTAilleurs, "VrelInscriptionUeX.imrueCoefficient"}};
    for (const auto& [champ, attribut] : champs)
        if (!app()->valeurValide(champ->text(), QLatin1String(attribut), ControlHelpers::libelleDuChamp(champ)))
            return false;
    return true;
}

// ---- the common path of the actions

bool OIPedagogiqueFiche::droitEtSelection(const QList<std::pair<const orm::DisplayGroup*, QString>>& listes)
{
    // Common gate of the actions, to be called first: besides the right, it establishes that there
    // is a supervisor and that the lists given have a selected row, which the code after it uses
    // without testing.
    if (!app() || !app()->aDroitPourAction(QStringLiteral("ddipIpedagogiques"))) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
        return false;
    }
    // The lists are tested in the order given, and the first without a selection supplies the
    // message. The message must not be empty, otherwise impossible() would return true.
    for (const auto& [groupe, message] : listes)
        if (groupe->count() == 0 || !groupe->selectedObject())
            return impossible(message);
    return true;
}

bool OIPedagogiqueFiche::confirmer(const QString& question, bool deuxFois)
{
    const QString titre = QStringLiteral("CONFIRMATION");
    // NON is the default button, so answering with the default abandons the action.
    if (ui::Alert::run(titre, question, QStringLiteral("NON"), QStringLiteral("OUI")) == ui::AlertAnswer::Default)
        return false;
    // The second question is put only for actions that ask for it, and only after a first OUI.
    return !deuxFois ||
           ui::Alert::run(titre, QStringLiteral("Vous connaissez les consequences ?"), QStringLiteral("NON"), QStringLiteral("OUI")) !=
               ui::AlertAnswer::Default;
}

// Runs a stored procedure and adds the arguments common to certain ones, so the actions do not
// have to know about logins or versions. It returns false on failure, and the caller must then
// skip conclure.
bool OIPedagogiqueFiche::executer(const QString& procedure, const QVariantMap& arguments)
{
    // Recorded before the call, so a failed call is kept too; the arguments are those of the
    // action, without the ones added below.
    dernierAppel_ = procedure;
    derniersArguments_ = arguments;
    // The exemptions are refused under another login's jury: the embedded file learns the caller.
    static const QStringList sousJury{QStringLiteral("pLmdUpdIsemestreDispense"), QStringLiteral("pLmdUpdIueDispense"),
                                      QStringLiteral("pLmdUpdIecDispense")};
    // The additions go into a copy, which leaves the recorded arguments and the caller's map as
    // they were.
    QVariantMap a = arguments;
    if (sousJury.contains(procedure))
        a.insert(QStringLiteral("dlogkey"), app()->agent());
    // An exemption or a registration changes what the jury writes too: it carries the versions
    // loaded with the sheet.
    const bool versionnee = orvanel::sousLesVersionsDesSemestres(procedure);
    // The chain sent is the one read by selectionnerIparcours, or the one returned by the last
    // successful save.
    if (versionnee)
        a.insert(QStringLiteral("versionchaine"), versionsSemestres_);
    KVADataBusOC* bus = app()->superDataBus();
    const bool fait = bus->executerProcedure(procedure, a);
    // A successful save returns a new chain, which replaces the old one; otherwise a second change
    // on the same student would go out with versions the first had already moved on.
    if (versionnee && fait)
        versionsSemestres_ = bus->myExecutedProcResult().value(QStringLiteral("versionchaine")).toString();
    else if (versionnee && refusPourVersion(bus->myExecutedProcResult()))
        etudiantChange(); // what another user stored since, in place of what was loaded
    return fait;
}

// Ends a successful action. The audit entry is written under mySecondaryKey, so the action must
// set it beforehand. The table name is then broadcast to the other modules; a different name can
// be given when the effect is wider than the table audited.
void OIPedagogiqueFiche::conclure(const QString& table, const QString& action, const QString& diffusion)
{
    app()->repercuterMouchard(mySecondaryKey, table, action);
    app()->mettreAJourLesAutresModules(diffusion.isEmpty() ? table : diffusion);
}

// Takes the first base above zero, so an empty or zero base is passed over: 0 for the student and
// 10 in the curriculum gives 10. A null record gives 20.
double OIPedagogiqueFiche::baseDe(const RecordPtr& r, const QString& prefixe, const QString& maquette) const
{
    // The student's own base, else the curriculum's, else a mark out of 20.
    for (const QVariant& v : {r ? r->valueForKey(prefixe + QStringLiteral("NoteBase")) : QVariant(), r ? r->valueForKeyPath(maquette) : QVariant()})
        if (!foundation::isEmptyValue(v) && v.toDouble() > 0)
            return v.toDouble();
    return 20;
}

// Chooses the code to send and checks it. The code is written to the output even when the check
// fails, so it must be used only when the answer is true.
bool OIPedagogiqueFiche::dispense(int tag, int rapide, int actuel, QComboBox* combo, QLineEdit* note, double base, QString* code)
{
    // The button whose tag is the quick code ignores the box and the mark: only the right to
    // change the present exemption is checked.
    if (tag == rapide) {
        *code = QString::number(rapide);
        return verifierConstantesDispense(actuel);
    }
    *code = ControlHelpers::recupererValeur(0, combo);
    // A level without a mark field passes null, which the check sees as an empty mark.
    return verifierConstantesDispense(actuel, *code, note ? note->text() : QString(), base);
}

namespace {
QVariant cle(const RecordPtr& r, const char* attribut) { return r->valueForKey(QLatin1String(attribut)); }
} // namespace

// Exempts the student for the semester shown, with the code of the quick button or that of the
// box.
void OIPedagogiqueFiche::dispenserIsemestre(int tag)
{
    if (!droitEtSelection({{&semestreEOD, QStringLiteral("Pas de Semestre de selectionne !")}}))
        return;
    const RecordPtr r = semestreEOD.selectedObject();
    const int actuel = r->valueForKey(QStringLiteral("imrsemDispense")).toInt();
    QString code;
    // The base bounds the mark typed: the student's own if set, else that of the curriculum's
    // semester.
    const double base = baseDe(r, QStringLiteral("imrsem"), QStringLiteral("toVrelMaquetteRepartitionSem.toVrelMaquetteSemestre.msemNoteBase"));
    if (!dispense(tag, inscriptions::dispenseRapide(false), actuel, ui_->dispenseSemCB, ui_->noteTISem, base, &code))
        return;
    // The justification is asked for only when the code comes from the box; the quick button goes
    // straight to the save.
    if (tag != inscriptions::dispenseRapide(false) && !verifierConstantesDispenseSemestre(actuel, code, ui_->libelleTISem->text()))
        return;
    // Set before the call because conclure reads it. The key is made of the student's registration
    // and the semester's placement.
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mrsemKey")});
    // The mark goes through noteEnvoyee with two attributes, since the one shown and the one
    // written differ at this level.
    if (!executer(QStringLiteral("pLmdUpdIsemestreDispense"), {{"idiplnumero", r->valueForKey(QStringLiteral("idiplNumero"))},
                                                               {"mrsemkey", r->valueForKey(QStringLiteral("mrsemKey"))},
                                                               {"fannkey", r->valueForKey(QStringLiteral("fannKey"))},
                                                               {"msemordre", mySemestre},
                                                               {"imrsemdispense", code.toInt()},
                                                               {"imrsemsession1", noteEnvoyee(ui_->noteTISem, r, "imrsemSession", "imrsemSession1")},
                                                               {"imrsemobtention", chaineDe(ui_->libelleTISem)}}))
        return;
    conclure(Semestre, QStringLiteral("DISPENSER"));
}

// Changes the base and the label only; the mark and the exemption go through dispenserIsemestre.
// The fields are checked after the gate, which the order of the condition guarantees.
void OIPedagogiqueFiche::modifierIsemestre()
{
    if (!droitEtSelection({{&semestreEOD, QStringLiteral("Pas de Semestre de selectionne !")}}) || !verifierConstantes())
        return;
    const RecordPtr r = semestreEOD.selectedObject();
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mrsemKey")});
    if (!executer(QStringLiteral("pLmdUpdIsemestre"), {{"idiplnumero", r->valueForKey(QStringLiteral("idiplNumero"))},
                                                       {"mrsemkey", r->valueForKey(QStringLiteral("mrsemKey"))},
                                                       {"imrsemnotebase", decimal(ui_->baseTISem)},
                                                       {"imrsemobtention", chaineDe(ui_->libelleTISem)},
                                                       {"fannkey", r->valueForKey(QStringLiteral("fannKey"))}}))
        return;
    conclure(Semestre, QStringLiteral("MODIFIER"));
}


// Exempts from a unit. Units of the curriculum and units taken elsewhere share this path up to the
// procedure call; kept units are refused.
void OIPedagogiqueFiche::dispenserIue(int tag)
{
    const QString aucune = QStringLiteral("Pas d'U.E. de selectionnee !");
    if (!droitEtSelection({{&iueEOD, aucune}}))
        return;
    const RecordPtr r = iueEOD.selectedObject();
    // impossible() shows the message and returns false, so a kept unit leaves here.
    if (conservee(r) && !impossible(QStringLiteral("Cette action est impossible pour une U.E. conservee !")))
        return;
    QString code;
    const double base = baseDe(r, QStringLiteral("imrue"), QStringLiteral("toVrelMaquetteRepartitionUe.mrueNoteBase"));
    if (!dispense(tag, inscriptions::dispenseRapide(false), r->valueForKey(QStringLiteral("imrueDispense")).toInt(), ui_->dispenseUeCB, ui_->noteTIUe, base, &code))
        return;
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mrueKey")});
    // The row has the same attribute names in both cases, but the procedures do not: a unit taken
    // elsewhere sends its mrueKey as mruxkey and its values under imrux names.
    const bool x = ailleurs(r);
    const QVariantMap arguments = x ? QVariantMap{{"idiplnumero", r->valueForKey(QStringLiteral("idiplNumero"))},
                                                         {"mruxkey", r->valueForKey(QStringLiteral("mrueKey"))},
                                                         {"msemordre", mySemestre},
                                                         {"imruxdispense", code.toInt()},
                                                         {"imruxsession1", noteEnvoyee(ui_->noteTIUe, r, "imrueSession1", "imrueSession1")},
                                                         {"fannkey", r->valueForKey(QStringLiteral("fannKey"))}}
                                           : QVariantMap{{"idiplnumero", r->valueForKey(QStringLiteral("idiplNumero"))},
                                                         {"mruekey", r->valueForKey(QStringLiteral("mrueKey"))},
                                                         {"msemordre", mySemestre},
                                                         {"imruedispense", code.toInt()},
                                                         {"imruesession1", noteEnvoyee(ui_->noteTIUe, r, "imrueSession1", "imrueSession1")},
                                                         {"fannkey", r->valueForKey(QStringLiteral("fannKey"))}};
    if (!executer(x ? QStringLiteral("pLmdUpdIuxDispense") : QStringLiteral("pLmdUpdIueDispense"), arguments))
        return;
    // The table audited and broadcast follows the kind of unit.
    conclure(x ? UeAilleurs : Ue, QStringLiteral("DISPENSER"));
}

// Changes the coefficient, base and label of a unit, with one procedure for each of the three
// kinds.
void OIPedagogiqueFiche::modifierIue()
{
    if (!droitEtSelection({{&iueEOD, QStringLiteral("Pas d'U.E. de selectionnee !")}}) || !verifierConstantes())
        return;
    const RecordPtr r = iueEOD.selectedObject();
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mrueKey")});
    // Prefix of the argument names: "imrux" plus "coefficient" gives imruxcoefficient for a unit
    // taken elsewhere, imruecoefficient for the others. A kept unit uses the same names as one of
    // the curriculum.
    const QString x = ailleurs(r) ? QStringLiteral("imrux") : QStringLiteral("imrue");
    const QVariantMap arguments{{"idiplnumero", r->valueForKey(QStringLiteral("idiplNumero"))},
                                {ailleurs(r) ? "mruxkey" : "mruekey", r->valueForKey(QStringLiteral("mrueKey"))},
                                {"msemordre", mySemestre},
                                {x + QStringLiteral("coefficient"), decimal(ui_->coeffTIUe)},
                                {x + QStringLiteral("notebase"), decimal(ui_->baseTIUe)},
                                {x + QStringLiteral("obtention"), chaineDe(ui_->libelleTIUe)},
                                {"fannkey", r->valueForKey(QStringLiteral("fannKey"))}};
    if (ailleurs(r)) {
        if (executer(QStringLiteral("pLmdUpdIux"), arguments))
            conclure(UeAilleurs, QStringLiteral("MODIFIER"));
    } else if (conservee(r)) {
        if (executer(QStringLiteral("pLmdUpdIuec"), arguments))
            conclure(UeConservee, QStringLiteral("MODIFIER"));
    } else if (executer(QStringLiteral("pLmdUpdIue"), arguments)) {
        conclure(Ue, QStringLiteral("MODIFIER"));
    }
}

// Removes a unit registration after two confirmations. The three kinds go their separate ways
// below.
void OIPedagogiqueFiche::supprimerIue()
{
    if (!droitEtSelection({{&iueEOD, QStringLiteral("Pas d'U.E. de selectionnee !")}}) ||
        !confirmer(QStringLiteral("Voulez-vous VRAIMENT supprimer l'Inscription U.E. ?"), true))
        return;
    const RecordPtr r = iueEOD.selectedObject();
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mrueKey")});
    // Read once, since the three calls send the same values; only the name of the unit's key
    // changes.
    const QVariant numero = r->valueForKey(QStringLiteral("idiplNumero")), unite = r->valueForKey(QStringLiteral("mrueKey")),
                   annee = r->valueForKey(QStringLiteral("fannKey"));
    if (ailleurs(r)) {
        if (executer(QStringLiteral("pLmdDelIux"), {{"idiplnumero", numero}, {"mruxkey", unite}, {"msemordre", mySemestre}, {"fannkey", annee}}))
            conclure(UeAilleurs, QStringLiteral("SUPPRIMER"));
    } else if (conservee(r)) {
        // A kept unit has its own removal procedure. One of the curriculum goes instead through
        // the registration procedure pLmdInsIue, with the state Desinscrire and no exemption.
        if (executer(QStringLiteral("pLmdDelIuec"), {{"idiplnumero", numero}, {"mruekey", unite}, {"msemordre", mySemestre}, {"fannkey", annee}}))
            conclure(UeConservee, QStringLiteral("SUPPRIMER"));
    } else if (executer(QStringLiteral("pLmdInsIue"), {{"idiplnumero", numero},
                                                       {"mruekey", unite},
                                                       {"msemordre", mySemestre},
                                                       {"imruedispense", inscriptions::dispense::Aucune},
                                                       {"fannkey", annee},
                                                       {"etat", inscriptions::Desinscrire}})) {
        conclure(Ue, QStringLiteral("SUPPRIMER"));
    }
}

// The classic element list shows the elements of the selected unit, so the status of that unit
// decides for all of them. À la carte elements do not depend on it, and their actions do not ask.
bool OIPedagogiqueFiche::ueConservee() const { return conservee(iueEOD.selectedObject()); }

// The arguments common to the element procedures; each action adds its own. The semester is the
// one chosen in the sheet and not one read from the row.
QVariantMap OIPedagogiqueFiche::argumentsEc(const RecordPtr& r) const
{
    return {{QStringLiteral("idiplnumero"), r->valueForKey(QStringLiteral("idiplNumero"))},
            {QStringLiteral("mreckey"), r->valueForKey(QStringLiteral("mrecKey"))},
            {QStringLiteral("msemordre"), mySemestre},
            {QStringLiteral("fannkey"), r->valueForKey(QStringLiteral("fannKey"))}};
}

// The element lists share their exemption and change; a kept unit's element has its own.
void OIPedagogiqueFiche::dispenserEc(int tag, bool carte)
{
    orm::DisplayGroup& liste = carte ? icarteEOD : iecEOD;
    if (!droitEtSelection({{&liste, QStringLiteral("Pas d'E.C. de selectionne !")}}))
        return;
    // Applies to the classic list alone: a kept unit may be selected while the user works on an à
    // la carte element.
    if (!carte && ueConservee() && !impossible(QStringLiteral("Cette action est impossible pour un E.C. conserve !")))
        return;
    const RecordPtr r = liste.selectedObject();
    QLineEdit* note = carte ? ui_->noteTICarte : ui_->noteTIEc;
    QString code;
    const double base = baseDe(r, QStringLiteral("imrec"), QStringLiteral("toVrelMaquetteRepartitionEc.mrecNoteBase"));
    // The quick code is asked for the list concerned, so the à la carte buttons must carry the tag
    // that dispenseRapide(true) returns and the others that of dispenseRapide(false).
    if (!dispense(tag, inscriptions::dispenseRapide(carte), r->valueForKey(QStringLiteral("imrecDispense")).toInt(),
                  carte ? ui_->dispenseCarteCB : ui_->dispenseEcCB, note, base, &code))
        return;
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mrecKey")});
    QVariantMap arguments = argumentsEc(r);
    arguments.insert(QStringLiteral("imrecdispense"), code.toInt());
    arguments.insert(QStringLiteral("imrecsession1"), noteEnvoyee(note, r, "imrecSession1", "imrecSession1"));
    // Both lists use the same procedure; the table name differs so that the matching list is
    // reloaded.
    if (executer(QStringLiteral("pLmdUpdIecDispense"), arguments))
        conclure(carte ? EcCarte : Ec, QStringLiteral("DISPENSER"));
}

// Changes the coefficient, base, label and formula of an element in either list.
void OIPedagogiqueFiche::modifierEc(bool carte)
{
    orm::DisplayGroup& liste = carte ? icarteEOD : iecEOD;
    if (!droitEtSelection({{&liste, QStringLiteral("Pas d'E.C. de selectionnee !")}}) || !verifierConstantes())
        return;
    const RecordPtr r = liste.selectedObject();
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mrecKey")});
    QVariantMap arguments = argumentsEc(r);
    arguments.insert(QStringLiteral("imreccoefficient"), decimal(carte ? ui_->coeffTICarte : ui_->coeffTIEc));
    arguments.insert(QStringLiteral("imrecnotebase"), decimal(carte ? ui_->baseTICarte : ui_->baseTIEc));
    arguments.insert(QStringLiteral("imrecobtention"), chaineDe(carte ? ui_->libelleTICarte : ui_->libelleTIEc));
    // An element of a kept unit has its own procedure, which does not receive the formula; the
    // return keeps it from reaching the normal change below.
    if (!carte && ueConservee()) {
        if (executer(QStringLiteral("pLmdUpdIecc"), arguments))
            conclure(EcConserve, QStringLiteral("MODIFIER"));
        return;
    }
    arguments.insert(QStringLiteral("imfoformule1"), chaineDe(carte ? ui_->formuleTICarte : ui_->formuleTIEc));
    if (executer(QStringLiteral("pLmdUpdIec"), arguments))
        conclure(carte ? EcCarte : Ec, QStringLiteral("MODIFIER"));
}

// Removes an element of the classic list after two confirmations. As with the units, a kept one
// has its own removal procedure and a normal one goes through the registration procedure with the
// state Desinscrire.
void OIPedagogiqueFiche::supprimerIec()
{
    if (!droitEtSelection({{&iecEOD, QStringLiteral("Pas d'E.C. de selectionne !")}}) ||
        !confirmer(QStringLiteral("Voulez-vous VRAIMENT supprimer l'Inscription E.C. ?"), true))
        return;
    const RecordPtr r = iecEOD.selectedObject();
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mrecKey")});
    if (ueConservee()) {
        if (executer(QStringLiteral("pLmdDelIecc"), argumentsEc(r)))
            conclure(EcConserve, QStringLiteral("SUPPRIMER"));
        return;
    }
    const RecordPtr u = iueEOD.selectedObject();
    QVariantMap arguments = argumentsEc(r);
    // The normal removal also needs the unit of the element, taken from the unit list; without a
    // selected unit an empty value is sent.
    arguments.insert(QStringLiteral("mruekey"), u ? u->valueForKey(QStringLiteral("mrueKey")) : QVariant());
    arguments.insert(QStringLiteral("imrecdispense"), inscriptions::dispense::Aucune);
    arguments.insert(QStringLiteral("etat"), inscriptions::Desinscrire);
    if (executer(QStringLiteral("pLmdInsIec"), arguments))
        conclure(Ec, QStringLiteral("SUPPRIMER"));
}

// Makes the student sit session 2 again for an element already obtained. It is refused for a kept
// element.
void OIPedagogiqueFiche::refuserIec()
{
    if (!droitEtSelection({{&iecEOD, QStringLiteral("Pas d'E.C. de selectionne !")}}))
        return;
    if (ueConservee() && !impossible(QStringLiteral("Cette action est impossible pour un E.C. conserve !")))
        return;
    const RecordPtr r = iecEOD.selectedObject();
    // The action requires an imrecEtat of 1, the state the message describes as obtained in
    // session 1; any other value, or none, ends here.
    if (r->valueForKey(QStringLiteral("imrecEtat")).toInt() != 1 &&
        !impossible(QStringLiteral("Cette action n'est possible que pour un E.C. obtenu en session 1 !")))
        return;
    if (!confirmer(QStringLiteral("Voulez-vous VRAIMENT forcer l'Etudiant a repasser la session 2 pour cet E.C. ?"), true))
        return;
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mrecKey")});
    // Audited on the element but broadcast as a change of semester, the name on which
    // rafraichirElements reloads from the student down.
    if (executer(QStringLiteral("pLmdUpdIecRefus"), argumentsEc(r)))
        conclure(Ec, QStringLiteral("REFUSER"), Semestre);
}

// Puts an à la carte element in the place of a classic one. One row must be selected in each list,
// and the unit comes from the unit list.
void OIPedagogiqueFiche::remplacerIec()
{
    if (!droitEtSelection({{&icarteEOD, QStringLiteral("Pas d'E.C. a la carte de selectionne !")},
                           {&iecEOD, QStringLiteral("Pas d'E.C. classique de selectionne !")}}) ||
        !confirmer(QStringLiteral("Voulez-vous VRAIMENT ECHANGER les E.C. ?"), true))
        return;
    const RecordPtr carte = icarteEOD.selectedObject(), ec = iecEOD.selectedObject(), u = iueEOD.selectedObject();
    // Without a unit there is no key to send; the action ends without a message.
    if (!u)
        return;
    // The audit key has three parts: the student, the unit, and the element that comes in.
    mySecondaryKey = inscriptions::cleMouchard({cle(carte, "idiplNumero"), cle(u, "mrueKey"), cle(carte, "mrecKey")});
    // mreckey is the classic element being replaced and mreckeynew the à la carte one; swapping
    // them would reverse the exchange.
    if (executer(QStringLiteral("pLmdInsIecRemplace"), {{"idiplnumero", u->valueForKey(QStringLiteral("idiplNumero"))},
                                                        {"mruekey", u->valueForKey(QStringLiteral("mrueKey"))},
                                                        {"mreckey", ec->valueForKey(QStringLiteral("mrecKey"))},
                                                        {"msemordre", mySemestre},
                                                        {"mreckeynew", carte->valueForKey(QStringLiteral("mrecKey"))},
                                                        {"fannkey", u->valueForKey(QStringLiteral("fannKey"))}}))
        conclure(EcRemplace, QStringLiteral("AJOUTER"));
}

// Removes an à la carte registration. Unlike a classic element it has a procedure of its own,
// which needs neither a unit nor a state.
void OIPedagogiqueFiche::supprimerIcarte()
{
    if (!droitEtSelection({{&icarteEOD, QStringLiteral("Pas d'E.C. de selectionne !")}}) ||
        !confirmer(QStringLiteral("Voulez-vous VRAIMENT supprimer l'Inscription E.C. ?"), true))
        return;
    const RecordPtr r = icarteEOD.selectedObject();
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mrecKey")});
    QVariantMap arguments = argumentsEc(r);
    arguments.insert(QStringLiteral("imrecdispense"), inscriptions::dispense::Aucune);
    if (executer(QStringLiteral("pLmdDelIecCarte"), arguments))
        conclure(EcCarte, QStringLiteral("SUPPRIMER"));
}

// Exempts from an activity, or changes the exemption, with the tag of the button as the code.
void OIPedagogiqueFiche::dispenserIap(int tag)
{
    if (!droitEtSelection({{&iapEOD, QStringLiteral("Pas d'A.P. de selectionne !")}}))
        return;
    const RecordPtr r = iapEOD.selectedObject();
    // The code checked is the code sent: the button's own.
    if (!verifierConstantesDispense(r->valueForKey(QStringLiteral("imrapDispense")).toInt(), QString::number(tag), QString(), 20))
        return;
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mrapKey")});
    if (executer(QStringLiteral("pLmdUpdIapDispense"), {{"idiplnumero", r->valueForKey(QStringLiteral("idiplNumero"))},
                                                        {"mrapkey", r->valueForKey(QStringLiteral("mrapKey"))},
                                                        {"msemordre", mySemestre},
                                                        {"imrapdispense", tag},
                                                        {"fannkey", r->valueForKey(QStringLiteral("fannKey"))}}))
        conclure(Ap, QStringLiteral("DISPENSER"));
}

RecordPtr OIPedagogiqueFiche::ecAffiche() const
{
    // The element whose detail the panel shows, and whose activities and examination elements
    // are listed: the one of the list last chosen, though the other list keeps its selection.
    return (detailCarte_ ? icarteEOD : iecEOD).selectedObject();
}

// Exempts from an examination element, following the same path as units and elements.
void OIPedagogiqueFiche::dispenserIelt(int tag)
{
    if (!droitEtSelection({{&ieltEOD, QStringLiteral("Pas d'Element de selectionne !")}}))
        return;
    const RecordPtr r = ieltEOD.selectedObject();
    QString code;
    // An examination element has no base of its own here: its mark is bounded by the base of the
    // element on display. If that is null, baseDe gives 20.
    const double base = baseDe(ecAffiche(), QStringLiteral("imrec"), QStringLiteral("toVrelMaquetteRepartitionEc.mrecNoteBase"));
    if (!dispense(tag, inscriptions::dispenseRapide(false), r->valueForKey(QStringLiteral("ierelDispense")).toInt(), ui_->dispenseEltCB, ui_->noteTIElt, base, &code))
        return;
    // Three parts identify the row, because one element can have several examination elements.
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mecKey"), cle(r, "eeltCode")});
    if (executer(QStringLiteral("pLmdUpdIeltDispense"), {{"idiplnumero", r->valueForKey(QStringLiteral("idiplNumero"))},
                                                         {"meckey", r->valueForKey(QStringLiteral("mecKey"))},
                                                         {"eeltcode", r->valueForKey(QStringLiteral("eeltCode"))},
                                                         {"msemordre", mySemestre},
                                                         {"iereldispense", code.toInt()},
                                                         {"ierelmoyenne", noteEnvoyee(ui_->noteTIElt, r, "ierelMoyenne", "ierelMoyenne")},
                                                         {"fannkey", r->valueForKey(QStringLiteral("fannKey"))}}))
        conclure(Elt, QStringLiteral("DISPENSER"));
}

// Registers the student to an examination element on offer. The student, year and placement come
// from the element shown, and the examination element from the list on offer.
void OIPedagogiqueFiche::ajouterIelt()
{
    if (!droitEtSelection({{&eltEOD, QStringLiteral("Pas d'Element de selectionne !")}}))
        return;
    const RecordPtr ec = ecAffiche();
    // The exemption tested is that of the element, as no examination registration exists yet to
    // carry one.
    if (!ec || !verifierConstantesDispense(ec->valueForKey(QStringLiteral("imrecDispense")).toInt()))
        return;
    const RecordPtr e = eltEOD.selectedObject();
    mySecondaryKey = inscriptions::cleMouchard({cle(ec, "idiplNumero"), cle(e, "mecKey"), cle(e, "eeltCode")});
    if (executer(QStringLiteral("pLmdInsIelt"), {{"idiplnumero", ec->valueForKey(QStringLiteral("idiplNumero"))},
                                                 {"meckey", e->valueForKey(QStringLiteral("mecKey"))},
                                                 {"eeltcode", e->valueForKey(QStringLiteral("eeltCode"))},
                                                 {"msemordre", mySemestre},
                                                 {"mreckey", ec->valueForKey(QStringLiteral("mrecKey"))},
                                                 {"fannkey", ec->valueForKey(QStringLiteral("fannKey"))}}))
        conclure(Elt, QStringLiteral("AJOUTER"));
}

void OIPedagogiqueFiche::supprimerIelt()
{
    // A removal asks, as the sheet's other removals do.
    if (!droitEtSelection({{&ieltEOD, QStringLiteral("Pas d'Inscription de selectionnee !")}}) ||
        !confirmer(QStringLiteral("Voulez-vous VRAIMENT supprimer l'Inscription a l'Element ?"), true))
        return;
    const RecordPtr r = ieltEOD.selectedObject();
    // Same three parts as when adding, so both audit entries of a registration share one key.
    mySecondaryKey = inscriptions::cleMouchard({cle(r, "idiplNumero"), cle(r, "mecKey"), cle(r, "eeltCode")});
    if (executer(QStringLiteral("pLmdDelIelt"), {{"idiplnumero", r->valueForKey(QStringLiteral("idiplNumero"))},
                                                 {"meckey", r->valueForKey(QStringLiteral("mecKey"))},
                                                 {"eeltcode", r->valueForKey(QStringLiteral("eeltCode"))},
                                                 {"msemordre", mySemestre},
                                                 {"fannkey", r->valueForKey(QStringLiteral("fannKey"))}}))
        conclure(Elt, QStringLiteral("SUPPRIMER"));
}

// Registers the student to a unit taken elsewhere, with its mark, base and coefficient, all three
// required.
void OIPedagogiqueFiche::inscrireAilleurs()
{
    if (!droitEtSelection({{&etudiantEOD, QStringLiteral("Pas d'Etudiant de selectionne !")},
                           {&ailleursEOD, QStringLiteral("Pas d'U.E. de selectionnee !")}}) ||
        !verifierConstantesAilleurs())
        return;
    const RecordPtr e = etudiantEOD.selectedObject(), u = ailleursEOD.selectedObject();
    mySecondaryKey = inscriptions::cleMouchard({cle(e, "idiplNumero"), cle(u, "muxKey")});
    // The semester of the student selected now, none when he has no track semester.
    const int parcours = parcoursDe(e->valueForKey(QStringLiteral("idiplNumero")));
    // A track of 0 is sent as a database null and not as a key of 0. The mark goes through
    // decimal() directly, since there is no stored mark to compare it with, and the year is that
    // of the unit.
    if (executer(QStringLiteral("pLmdInsIux"), {{"idiplnumero", e->valueForKey(QStringLiteral("idiplNumero"))},
                                                {"muxkey", u->valueForKey(QStringLiteral("muxKey"))},
                                                {"msemkey", parcours != 0 ? QVariant(parcours) : foundation::null()},
                                                {"msemordre", mySemestre},
                                                {"imruxsession1", decimal(ui_->noteTAilleurs)},
                                                {"imruxnotebase", decimal(ui_->baseTAilleurs)},
                                                {"imruxcoefficient", decimal(ui_->coeffTAilleurs)},
                                                {"fannkey", u->valueForKey(QStringLiteral("fannKey"))}}))
        conclure(UeAilleurs, QStringLiteral("AJOUTER"));
}

// Carries an element obtained in an earlier year over to the student's present registration. Two
// rows take part: the old registration from the heritage list and the present one from the student
// list.
void OIPedagogiqueFiche::basculerInscriptionEc()
{
    if (!droitEtSelection({{&etudiantEOD, QStringLiteral("Pas d'Etudiant de selectionne !")},
                           {&iecPatrimoineEOD, QStringLiteral("Pas d'E.C. de selectionne !")}}))
        return;
    const RecordPtr e = etudiantEOD.selectedObject(), r = iecPatrimoineEOD.selectedObject();
    // A row already carried over is refused; the marker tested is the one shown in the "Fait"
    // column.
    if (inscriptions::estDejaBascule(r->valueForKey(QStringLiteral("imrecTemoin"))) &&
        !impossible(QStringLiteral("Cet E.C. est DEJA TRAITE !")))
        return;
    const QString code = texte(r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode")));
    // One question is enough here, as nothing is removed; the code is shown so that the user can
    // recognise the element.
    if (!confirmer(QStringLiteral("Voulez-vous VRAIMENT basculer l'Inscription E.C. %1 ?").arg(code), false))
        return;
    mySecondaryKey = inscriptions::cleMouchard({cle(e, "idiplNumero"), cle(r, "mrecKey")});
    // The source is described by the old row and the destination by the arguments ending in "to".
    // The two idiplNumero can differ, since the heritage list covers the student's other diplomas.
    if (!executer(QStringLiteral("pLmdInsIecPatrimoine"), {{"idiplnumero", r->valueForKey(QStringLiteral("idiplNumero"))},
                                                           {"mreckey", r->valueForKey(QStringLiteral("mrecKey"))},
                                                           {"imrecsemestre", r->valueForKey(QStringLiteral("imrecSemestre"))},
                                                           {"idiplnumeroto", e->valueForKey(QStringLiteral("idiplNumero"))},
                                                           {"fspnkeyto", e->valueForKey(QStringLiteral("fspnKey"))},
                                                           {"msemordreto", mySemestre},
                                                           {"fannkey", e->valueForKey(QStringLiteral("fannKey"))}}))
        return;
    // The carried row's marker is read again at the next fetch.
    if (const RecordPtr p = orm::recordFromVariant(r->valueForKey(QStringLiteral("toVrelInscriptionEcPatrimoine"))))
        app()->superEditingContext()->invalidate(p);
    // Done before conclure, because a refresh on this table name reads the heritage list again and
    // would otherwise risk showing the old marker.
    app()->superEditingContext()->invalidate(r);
    conclure(EcPatrimoine, QStringLiteral("AJOUTER"));
}
