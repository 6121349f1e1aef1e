/*
 * Shows the examinations of the reference diploma year for one semester and session, with the
 * invigilators and rooms of the selected one, and lets the user add or remove an invigilator or
 * print convocations. A filter change goes through limiterExamens to selectionnerEOD, which
 * fetches the list and ends in tableViewSelectionDidChange, which loads the two detail tables. The
 * my... members hold the filters last applied, and myPrimaryKey the key of the single selected
 * examination, 0 meaning none. Additions and removals run a stored procedure, and when it succeeds
 * repercuter records and broadcasts the change.
 */
#include "OEditionExamenSurveillance.h"

#include "KVADataBusOC.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "UtilResponsables.h"
#include "access/EditingContext.h"
#include "access/Qualifier.h"
#include "documents/RowSource.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OEditionExamenSurveillance.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

namespace {

// May be null: chaine and afficher test for it, while the other methods use the result directly
// and so count on the supervisor existing.
Superviseur* app() { return Superviseur::superviseur(); }

// Text of a database value through the supervisor's own conversion, or through the plain display
// conversion when there is no supervisor.
QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : foundation::displayText(v); }

// Joins the two halves of a combo entry when it is built and splits them again in composante, so
// both uses must keep the same text, spaces included.
const QString separateur = QStringLiteral(" ---> ");
// Name under which a change is audited and broadcast; rafraichirElements compares against the same
// name to decide whether a broadcast concerns this window.
const QString table = QStringLiteral("VREL_EXAMEN_SURVEILLANT");

// Half i of the current entry, counted from 0: for "UFR ---> 12", 0 gives "UFR" and 1 gives "12".
// The result is empty when nothing is chosen, which toInt then reads as 0.
QString composante(const QComboBox* c, int i) { return c->currentIndex() < 0 ? QString() : c->currentText().section(separateur, i, i); }

void alerte(const QString& titre, const QString& message) { ui::Alert::run(titre, message, QStringLiteral("OK")); }

// Tag of the selected radio cell, or sinon when no cell is selected. The tags are the values the
// filters work with, not positions.
int tagChoisi(const ui::Matrix* m, int sinon)
{
    const QAbstractButton* cell = m->selectedCell();
    return cell ? ui::Matrix::tag(cell) : sinon;
}

QString identite(const orm::RecordPtr& personne)
{
    return QStringLiteral("%1 %2")
        .arg(chaine(personne->valueForKey(QStringLiteral("persLibelle"))), chaine(personne->valueForKey(QStringLiteral("persLc"))))
        .trimmed();
}

// Identifiers of the examination columns drawn in bold by tableViewWillDisplayCell; they must
// match the identifiers given to setColumns.
const QStringList colonnesGrasses = {QStringLiteral("eentDateDebut"), QStringLiteral("eentDateFin"), QStringLiteral("eentNbReservations"),
                                     QStringLiteral("eentNbSurveillants")};

} // namespace

void OEditionExamenSurveillance::enregistrer()
{
    enregistrerFenetre(QStringLiteral("OEditionExamenSurveillance"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OEditionExamenSurveillance>(g); });
}

// The panel is a top-level window with no parent widget, so the destructor has to delete it.
OEditionExamenSurveillance::OEditionExamenSurveillance(QObject* parent)
    : OFenetre(parent), ui_(std::make_unique<Ui::OEditionExamenSurveillance>()), panel_(new QWidget(nullptr, Qt::Window))
{
    setObjectName(QStringLiteral("OEditionExamenSurveillance"));
    // Must come before the matrices are built, since they are parented to the boxes and added to
    // the layouts it creates.
    ui_->setupUi(panel_);
    using M = ui::Matrix;
    semestre_ = new M(M::Mode::Radio, M::CellType::RadioButton, ui_->semestreBox);
    semestre_->setObjectName(QStringLiteral("oconstTSemestre"));
    // Tag 1 is the odd semester and 0 the even one. These go straight into the eentSemestre
    // condition, and valeursNommees combines them with the level to get the real semester number.
    semestre_->addCell(0, 0, QStringLiteral("Semestre impair"), 1);
    semestre_->addCell(1, 0, QStringLiteral("Semestre pair"), 0);
    ui_->semestreLayout->addWidget(semestre_);
    session_ = new M(M::Mode::Radio, M::CellType::RadioButton, ui_->sessionBox);
    session_->setObjectName(QStringLiteral("oconstTSession"));
    session_->addCell(0, 0, QStringLiteral("Session 1"), 1);
    session_->addCell(1, 0, QStringLiteral("Session 2"), 2);
    ui_->sessionLayout->addWidget(session_);
    type_ = new M(M::Mode::Radio, M::CellType::RadioButton, ui_->typeBox);
    type_->setObjectName(QStringLiteral("oconstTType"));
    // Tag 0 stands for no room filter, although its cell is the third one; selectionnerEOD
    // switches on these tags.
    type_->addCell(0, 0, QStringLiteral("Avec salle"), 1);
    type_->addCell(1, 0, QStringLiteral("Sans salle"), 2);
    type_->addCell(2, 0, QStringLiteral("Tous"), 0);
    ui_->typeLayout->addWidget(type_);
    // These starting choices give semester 1, session 1 and type 0, the same as the members'
    // initial values. The action signals are connected further down, so nothing is fetched here.
    semestre_->selectCellAtRow(0, 0);
    session_->selectCellAtRow(0, 0);
    type_->selectCellAtRow(2, 0);
    gelant_ = std::make_unique<PanneauGelant>(panel_);

    using orm::SortOrdering;
    // Starting order of the list: odd or even semester first, then latest dates first. It lasts
    // until a column is moved, when tableViewColumnDidMove replaces it by the column order.
    examenEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("eentSemestre")), SortOrdering::descending(QStringLiteral("eentDateDebut")),
                                 SortOrdering::descending(QStringLiteral("eentDateFin")), SortOrdering::ascending(QStringLiteral("mecCode")),
                                 SortOrdering::ascending(QStringLiteral("eentSession")), SortOrdering::ascending(QStringLiteral("eentEpreuve"))});
    surveillantEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("persIdentite"))});
    reservationEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("localisation"))});
    const auto dateHeure = ui::formats::date(QStringLiteral("dd/MM/yyyy HH:mm"));
    ui_->examenTBV->setDisplayGroup(&examenEOD_);
    ui_->examenTBV->setColumns({{QStringLiteral("mecCode"), QStringLiteral("E.C.")},
                                {QStringLiteral("eentEpreuve"), QStringLiteral("Epreuve")},
                                {QStringLiteral("eentLibelle"), QStringLiteral("Libellé"), {}, Qt::AlignLeft | Qt::AlignVCenter, 160},
                                {QStringLiteral("eentDateDebut"), QStringLiteral("Début"), dateHeure, Qt::AlignLeft | Qt::AlignVCenter, 120},
                                {QStringLiteral("eentDateFin"), QStringLiteral("Fin"), dateHeure, Qt::AlignLeft | Qt::AlignVCenter, 120},
                                {QStringLiteral("eentNbReservations"), QStringLiteral("Salles"), {}, Qt::AlignRight | Qt::AlignVCenter},
                                {QStringLiteral("eentNbSurveillants"), QStringLiteral("Surveillants"), {}, Qt::AlignRight | Qt::AlignVCenter},
                                {QStringLiteral("eentSurveillance"), QStringLiteral("Noms"), {}, Qt::AlignLeft | Qt::AlignVCenter, 220}});
    ui_->surveillantTBV->setDisplayGroup(&surveillantEOD_);
    ui_->surveillantTBV->setColumns({{QStringLiteral("persIdentite"), QStringLiteral("Surveillant"), {}, Qt::AlignLeft | Qt::AlignVCenter, 240}});
    ui_->reservationTBV->setDisplayGroup(&reservationEOD_);
    ui_->reservationTBV->setColumns({{QStringLiteral("localisation"), QStringLiteral("Salle"), {}, Qt::AlignLeft | Qt::AlignVCenter, 240}});
    // One delegate serves the three tables, so the delegate methods compare the table they receive
    // with examenTBV where the behaviour differs.
    for (ui::TableView* t : {ui_->examenTBV, ui_->surveillantTBV, ui_->reservationTBV})
        t->setTableViewDelegate(this);

    for (ui::Matrix* m : {semestre_, session_, type_})
        connect(m, &ui::Matrix::action, this, [this, m] { limiterExamens(m); });
    for (QComboBox* c : {ui_->oconstTComposante, ui_->oconstTEtat})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] {
            // Filling a combo changes its current index and would start a fetch for each refill;
            // the flag lets only changes made outside the filling through.
            if (!remplissage_)
                limiterExamens(c);
        });
    connect(ui_->oconstBAjouter, &QPushButton::clicked, this, [this] { ajouterSurveillant(); });
    connect(ui_->oconstBSupprimer, &QPushButton::clicked, this, [this] { supprimerSurveillant(); });
    connect(ui_->oconstBImprimer, &QPushButton::clicked, this, [this] { imprimer(); });
    connect(ui_->oconstBFermer, &QPushButton::clicked, this, [this] {
        if (windowShouldClose())
            gelant_->fermer();
    });
}

// The freezing helper was built on the panel and goes first, while the panel still exists. The
// tables die with the panel, before the display groups they point to, which are members destroyed
// after this body.
OEditionExamenSurveillance::~OEditionExamenSurveillance()
{
    gelant_.reset();
    delete panel_;
}

QComboBox* OEditionExamenSurveillance::oconstTComposante() const { return ui_->oconstTComposante; }
QComboBox* OEditionExamenSurveillance::oconstTEtat() const { return ui_->oconstTEtat; }
QLineEdit* OEditionExamenSurveillance::oconstTResponsabilite() const { return ui_->oconstTResponsabilite; }
QLineEdit* OEditionExamenSurveillance::oconstTResponsable() const { return ui_->oconstTResponsable; }
QLineEdit* OEditionExamenSurveillance::adrNom() const { return ui_->adrNom; }
QPushButton* OEditionExamenSurveillance::oconstBAjouter() const { return ui_->oconstBAjouter; }
QPushButton* OEditionExamenSurveillance::oconstBSupprimer() const { return ui_->oconstBSupprimer; }
QPushButton* OEditionExamenSurveillance::oconstBImprimer() const { return ui_->oconstBImprimer; }
ui::TableView* OEditionExamenSurveillance::examenTBV() const { return ui_->examenTBV; }
ui::TableView* OEditionExamenSurveillance::surveillantTBV() const { return ui_->surveillantTBV; }
ui::TableView* OEditionExamenSurveillance::reservationTBV() const { return ui_->reservationTBV; }

void OEditionExamenSurveillance::load()
{
    responsable_.load(panel_);
    myPrimaryKey = 0;
}

// Tells the user when the right is missing, so callers just return. It is asked at opening and
// again before each addition or removal, because the window may stay open for long.
bool OEditionExamenSurveillance::aLeDroit()
{
    if (app()->aDroitPourAction(QStringLiteral("ddipExamens")))
        return true;
    alerte(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"));
    return false;
}

// Does nothing without a reference diploma, without the right, or when the window is already
// visible, in which case the list is not read again.
void OEditionExamenSurveillance::afficher()
{
    if (!app() || !app()->diplomeReference())
        return;
    if (!aLeDroit())
        return;
    if (panel_->isVisible() || !gelant_->peutAfficher())
        return;
    configurerComposantes();
    configurerEtats();
    // The combos have just been reset with their signals ignored, so the filter members must be
    // read again here before the fetch that uses them.
    lireFiltres();
    selectionnerEOD();
    gelant_->afficher();
}

// Entries read "structure ---> key", so the key is half 1, the reverse of the state combo. The
// list depends on the reference year and is rebuilt at each opening.
void OEditionExamenSurveillance::configurerComposantes()
{
    remplissage_ = true;
    QComboBox* c = ui_->oconstTComposante;
    c->clear();
    // The first entry means no filter: its second half is not a number, so myComposante becomes 0,
    // and selectionnerEOD adds no condition for index 0.
    c->addItem(QStringLiteral("TOUT ---> TOUT"));
    for (const orm::RecordPtr& r : app()->superDataBus()->fetchEntityName(QStringLiteral("VrelConstanteBudget"),
                                                                          orm::Qualifier::parse(QStringLiteral("fannKey = %@"), {app()->anneeReference()}),
                                                                          {orm::SortOrdering::ascending(QStringLiteral("lcStructure"))}))
        c->addItem(chaine(r->valueForKey(QStringLiteral("lcStructure"))) + separateur + chaine(r->valueForKey(QStringLiteral("cbudKey"))));
    c->setCurrentIndex(0);
    remplissage_ = false;
}

// Entries read "key ---> label", so the key is half 0 here. The first entry, "-1 ---> TOUT",
// matches the -1 that lireFiltres stores when no state is chosen.
void OEditionExamenSurveillance::configurerEtats()
{
    remplissage_ = true;
    QComboBox* c = ui_->oconstTEtat;
    c->clear();
    c->addItem(QStringLiteral("-1 ---> TOUT"));
    for (const orm::RecordPtr& r :
         app()->superDataBus()->fetchEntityName(QStringLiteral("VrelConstanteExamen"), nullptr, {orm::SortOrdering::ascending(QStringLiteral("cexaKey"))}))
        c->addItem(chaine(r->valueForKey(QStringLiteral("cexaKey"))) + separateur + chaine(r->valueForKey(QStringLiteral("cexaLibelle"))));
    c->setCurrentIndex(0);
    remplissage_ = false;
}

// Copies the controls into the members. The fallback values for an empty choice must stay the same
// as those in limiterExamens, which compares the controls with these members to detect a change.
void OEditionExamenSurveillance::lireFiltres()
{
    mySemestre = tagChoisi(semestre_, 1);
    myType = tagChoisi(type_, 0);
    mySession = tagChoisi(session_, 1);
    myComposante = composante(ui_->oconstTComposante, 1).toInt();
    myEtat = ui_->oconstTEtat->currentIndex() > 0 ? composante(ui_->oconstTEtat, 0).toInt() : -1;
}

// Fetches again only if the control that sent the signal now differs from the value last applied.
// Clicking "Semestre impair" while mySemestre is already 1 gives 1 == 1 and returns, which spares
// a query and keeps the current selection.
void OEditionExamenSurveillance::limiterExamens(QObject* sender)
{
    if ((sender == semestre_ && tagChoisi(semestre_, 1) == mySemestre) || (sender == session_ && tagChoisi(session_, 1) == mySession)
        || (sender == type_ && tagChoisi(type_, 0) == myType)
        || (sender == ui_->oconstTComposante && composante(ui_->oconstTComposante, 1).toInt() == myComposante)
        || (sender == ui_->oconstTEtat && (ui_->oconstTEtat->currentIndex() > 0 ? composante(ui_->oconstTEtat, 0).toInt() : -1) == myEtat))
        return;
    lireFiltres();
    selectionnerEOD();
}

// Without a diploma the list stays empty but the tables are still refreshed, so that no rows of an
// earlier choice remain.
void OEditionExamenSurveillance::selectionnerEOD()
{
    const orm::RecordPtr diplome = app()->diplomeReference();
    QList<orm::RecordPtr> examens;
    if (diplome) {
        KVADataBusOC* bus = app()->superDataBus();
        std::vector<orm::QualifierPtr> conditions{orm::Qualifier::parse(
            QStringLiteral("fannKey = %@ and fspnKey = %@ and fhabNiveau = %@ and eentSemestre = %d and eentSession = %d"),
            {app()->anneeReference(), diplome->valueForKey(QStringLiteral("fspnKey")),
             diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")), mySemestre, mySession})};
        // The index is tested rather than the value, as entry 0 is the "TOUT" line, whose text
        // must not reach the query as a key.
        if (ui_->oconstTComposante->currentIndex() > 0)
            conditions.push_back(orm::Qualifier::parse(QStringLiteral("cbudKey = %@"), {composante(ui_->oconstTComposante, 1).toLongLong()}));
        if (ui_->oconstTEtat->currentIndex() > 0)
            conditions.push_back(orm::Qualifier::parse(QStringLiteral("eentTraite = %@"), {composante(ui_->oconstTEtat, 0).toLongLong()}));
        switch (tagChoisi(type_, 0)) {
        case 1: conditions.push_back(orm::Qualifier::parse(QStringLiteral("eentNbReservations > 0"))); break;
        case 2: conditions.push_back(orm::Qualifier::parse(QStringLiteral("eentNbReservations = 0"))); break;
        default: break;
        }
        examens = bus->fetchEntityName(QStringLiteral("VVrelExamenSurveillance"), orm::Qualifier::andOf(conditions), {});
        // The names of every examination's invigilators, read in one fetch for the whole list.
        QHash<qlonglong, QString> noms;
        // Skipped when no examination was found. The query covers the whole year, semester and
        // session, so it may return names for examinations outside the list; these stay unused in
        // the hash.
        if (!examens.isEmpty())
            for (const orm::RecordPtr& s : bus->fetchEntityName(
                     QStringLiteral("VVrelExamenSurveillants"),
                     orm::Qualifier::parse(QStringLiteral("fannKey = %@ and eentSemestre = %d and eentSession = %d"), {app()->anneeReference(), mySemestre, mySession}),
                     {orm::SortOrdering::ascending(QStringLiteral("persIdentite"))}))
                noms[s->valueForKey(QStringLiteral("eentKey")).toLongLong()] += chaine(s->valueForKey(QStringLiteral("persIdentite"))) + QStringLiteral("; ");
        // Puts the joined names on each record under the key the "Noms" column reads. An
        // examination without invigilators gets an empty text.
        for (const orm::RecordPtr& e : examens)
            e->takeValueForKey(noms.value(e->valueForKey(QStringLiteral("eentKey")).toLongLong()), QStringLiteral("eentSurveillance"));
    }
    examenEOD_.setObjectArray(examens);
    ui_->examenTBV->reloadData();
    // Called directly so that myPrimaryKey and the two detail tables follow the new list even if
    // reloading the table announces no selection change.
    tableViewSelectionDidChange(ui_->examenTBV);
}

// A key of 0 means no single examination is selected: the table is emptied without a query.
void OEditionExamenSurveillance::selectionnerSurveillants(const QVariant& eentKey)
{
    surveillantEOD_.setObjectArray(eentKey.toLongLong() == 0 ? QList<orm::RecordPtr>{}
                                                               : app()->superDataBus()->fetchEntityName(
                                                                     QStringLiteral("VVrelExamenSurveillants"),
                                                                     orm::Qualifier::parse(QStringLiteral("eentKey = %@"), {eentKey}), {}));
    ui_->surveillantTBV->reloadData();
}

// Follows the same rule as the invigilators: key 0 empties the room list without a query.
void OEditionExamenSurveillance::selectionnerReservations(const QVariant& eentKey)
{
    reservationEOD_.setObjectArray(eentKey.toLongLong() == 0 ? QList<orm::RecordPtr>{}
                                                               : app()->superDataBus()->fetchEntityName(
                                                                     QStringLiteral("VVrelExamenLocalisation"),
                                                                     orm::Qualifier::parse(QStringLiteral("eentKey = %@"), {eentKey}), {}));
    ui_->reservationTBV->reloadData();
}

// Details are loaded for exactly one selected row. With rows 3 and 5 selected, myIndex is 3 but
// myPrimaryKey stays 0, so both detail tables are emptied.
void OEditionExamenSurveillance::tableViewSelectionDidChange(ui::TableView* t)
{
    if (t != ui_->examenTBV)
        return;
    const QList<int> lignes = t->selectedRowIndexes();
    myPrimaryKey = 0;
    myIndex = lignes.isEmpty() ? -1 : lignes.first();
    if (lignes.size() == 1 && examenEOD_.count() > 0) {
        // Guards against a row number left from a longer list: a row beyond the displayed objects
        // falls back to the first one.
        const int ligne = lignes.first() < examenEOD_.count() ? lignes.first() : 0;
        myPrimaryKey = examenEOD_.displayedObjects().at(ligne)->valueForKey(QStringLiteral("eentKey"));
    }
    selectionnerSurveillants(myPrimaryKey);
    selectionnerReservations(myPrimaryKey);
}

// An addition needs a person picked in the chooser; the chooser itself may also be absent, hence
// the double test.
bool OEditionExamenSurveillance::verifierConstantes()
{
    if (responsable_.toUtilResponsables() && responsable_.toUtilResponsables()->selection())
        return true;
    alerte(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas de SURVEILLANT de SELECTIONNE !"));
    return false;
}

void OEditionExamenSurveillance::ajouterSurveillant()
{
    const QList<orm::RecordPtr> examens = examenEOD_.selectedObjects();
    if (examenEOD_.count() == 0 || examens.isEmpty()) {
        alerte(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas d'EXAMEN de SELECTIONNE !"));
        return;
    }
    // Several examinations chosen show no invigilators: an addition to one of them would go unseen.
    if (examens.size() > 1) {
        alerte(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Un seul EXAMEN a la fois pour ajouter un SURVEILLANT !"));
        return;
    }
    // The person is checked first and the test stops there on failure, so the user sees one
    // message at a time.
    if (!verifierConstantes() || !aLeDroit())
        return;
    const QString nom = identite(responsable_.toUtilResponsables()->selection());
    // "OUI" is the second button and answers Alternate; any other answer cancels. The removal uses
    // the same convention.
    if (ui::Alert::run(QStringLiteral("AJOUT"), QStringLiteral("Confirmez-vous l'Ajout de  : %1 ?").arg(nom), QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    // When the procedure fails, nothing is audited or broadcast.
    if (!executerProcedureAjouter())
        return;
    repercuter(examens.first(), responsable_.persId(), QStringLiteral("AJOUTER"));
}

// Reads the selected examination again instead of receiving it; ajouterSurveillant has already
// ensured that exactly one is selected, so it is the same record.
bool OEditionExamenSurveillance::executerProcedureAjouter()
{
    const orm::RecordPtr examen = examenEOD_.selectedObject();
    if (!examen)
        return false;
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdInsEsurveillant"),
                                                    {{QStringLiteral("persid"), responsable_.persId()},
                                                     {QStringLiteral("eentkey"), examen->valueForKey(QStringLiteral("eentKey"))}});
}

// Both records are taken before the confirmation and the procedure, as repercuter needs the
// examination and the person's key after the removal.
void OEditionExamenSurveillance::supprimerSurveillant()
{
    const orm::RecordPtr surveillant = surveillantEOD_.selectedObject();
    const orm::RecordPtr examen = examenEOD_.selectedObject();
    if (surveillantEOD_.count() == 0 || !surveillant || !examen) {
        alerte(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas de SURVEILLANT de SELECTIONNE !"));
        return;
    }
    if (!aLeDroit())
        return;
    if (ui::Alert::run(QStringLiteral("SUPPRESSION"),
                       QStringLiteral("Confirmez-vous la Suppression de  : %1 ?").arg(chaine(surveillant->valueForKey(QStringLiteral("persIdentite")))),
                       QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    if (!executerProcedureSupprimer())
        return;
    repercuter(examen, surveillant->valueForKey(QStringLiteral("persId")), QStringLiteral("SUPPRIMER"));
}

// Both keys come from the invigilator's own row, so the pair removed is the one displayed and does
// not depend on the examination table's selection.
bool OEditionExamenSurveillance::executerProcedureSupprimer()
{
    const orm::RecordPtr surveillant = surveillantEOD_.selectedObject();
    if (!surveillant)
        return false;
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdDelEsurveillant"),
                                                    {{QStringLiteral("persid"), surveillant->valueForKey(QStringLiteral("persId"))},
                                                     {QStringLiteral("eentkey"), surveillant->valueForKey(QStringLiteral("eentKey"))}});
}

// Runs after a successful procedure. The audit key joins examination and person: examination 12
// and person 345 give "12-345".
void OEditionExamenSurveillance::repercuter(const orm::RecordPtr& examen, const QVariant& persId, const QString& action)
{
    // Read before the record is invalidated, since the audit key below still needs it.
    const QVariant eentKey = examen->valueForKey(QStringLiteral("eentKey"));
    if (orm::EditingContext* contexte = app()->superEditingContext())
        contexte->invalidate(examen);
    // From here myPrimaryKey holds the composite text, not an examination key, until the next
    // selection change sets it again.
    myPrimaryKey = QStringLiteral("%1-%2").arg(chaine(eentKey), chaine(persId));
    app()->repercuterMouchard(myPrimaryKey, table, action);
    app()->mettreAJourLesAutresModules(table);
}

// Reloads the list when the invigilators' table has changed and the window is visible; a hidden
// window needs nothing, as afficher reads everything again.
void OEditionExamenSurveillance::rafraichirElements(const QString& nom)
{
    if (nom != table || !panel_->isVisible())
        return;
    // Keeps the row position, not the examination itself. No selection (-1) becomes row 0, and if
    // row 7 was selected and 5 rows remain, min(7, 4) selects the last one. A multiple selection
    // is reduced to one row.
    const int ligne = std::max(0, ui_->examenTBV->selectedRow());
    selectionnerEOD();
    if (examenEOD_.count() > 0)
        ui_->examenTBV->selectRow(std::min(ligne, examenEOD_.count() - 1), false);
}

// Builds a title such as "M 2 - Droit Droit public" from the grade's abbreviation, level, diploma
// and speciality. The abbreviation is fetched by grade code and left empty if no grade matches.
// All four texts are substituted in one call, so a percent sign inside a label is not taken for a
// placeholder.
QString OEditionExamenSurveillance::construireDiplome() const
{
    const orm::RecordPtr d = app()->diplomeReference();
    if (!d)
        return {};
    const QVariant grade = d->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fgraCode"));
    const auto grades = app()->superDataBus()->fetchEntityName(QStringLiteral("VrelFormationGrade"),
                                                               orm::Qualifier::parse(QStringLiteral("fgraCode = %@"), {grade}), {});
    return QStringLiteral("%1 %2 - %3 %4")
        .arg(grades.isEmpty() ? QString() : chaine(grades.first()->valueForKey(QStringLiteral("fgraAbreviation"))),
             QString::number(d->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt()),
             chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipLibelle"))),
             chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationSpecialisation.fspnLibelle"))));
}

// Values handed to printPDF by name; the keys are what the printed document refers to, so they
// must not be renamed here alone.
QVariantMap OEditionExamenSurveillance::valeursNommees() const
{
    const int niveau = app()->diplomeReference() ? app()->diplomeReference()->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt() : 0;
    const QString annee = chaine(app()->anneeReference());
    const QAbstractButton* session = session_->selectedCell();
    // When anneeCivile is "NON" the year spans two calendar years, and 2023 prints as "2023 /
    // 2024"; otherwise the year stands alone.
    return {{QStringLiteral("lAnnee"), app()->anneeCivile() == QLatin1String("NON") ? QStringLiteral("%1 / %2").arg(annee).arg(annee.toInt() + 1) : annee},
            {QStringLiteral("leDiplome"), construireDiplome()},
            {QStringLiteral("leSemestre"), QString::number(mySemestre == 1 ? 2 * niveau - 1 : 2 * niveau)},
            {QStringLiteral("laSession"), session ? session->text() : QString()},
            {QStringLiteral("lUniversite"), chaine(app()->univLibelle())},
            {QStringLiteral("laVille"), chaine(app()->univVille())},
            {QStringLiteral("laDate"), QDateTime::currentDateTime().toTimeZone(app()->defaultTimeZone()).toString(QStringLiteral("dd/MM/yyyy"))},
            {QStringLiteral("laResponsabilite"), chaine(ui_->oconstTResponsabilite->text())},
            {QStringLiteral("leResponsable"), chaine(ui_->oconstTResponsable->text())}};
}

// Checks everything before querying and returns an empty text on the first refusal, each with its
// own message. Several examinations may be selected here, unlike for an addition.
QString OEditionExamenSurveillance::imprimer()
{
    const QString erreur = QStringLiteral("ERREUR");
    if (chaine(ui_->oconstTResponsabilite->text()).isEmpty()) {
        alerte(erreur, QStringLiteral("Pas de Responsabilite a mettre sur la Convocation..."));
        return {};
    }
    if (chaine(ui_->oconstTResponsable->text()).isEmpty()) {
        alerte(erreur, QStringLiteral("Pas de Responsable a mettre sur la Convocation..."));
        return {};
    }
    const QList<orm::RecordPtr> examens = examenEOD_.selectedObjects();
    if (examens.isEmpty()) {
        alerte(erreur, QStringLiteral("Pas d'EXAMEN a traiter..."));
        return {};
    }
    std::vector<orm::QualifierPtr> cles;
    // One examination lacking a room or an invigilator stops the whole print, so no partial set of
    // convocations is produced. The counts are those of the loaded list.
    for (const orm::RecordPtr& e : examens) {
        if (e->valueForKey(QStringLiteral("eentNbReservations")).toInt() == 0) {
            alerte(erreur, QStringLiteral("Un EXAMEN n'a pas de LOCALISATION..."));
            return {};
        }
        if (e->valueForKey(QStringLiteral("eentNbSurveillants")).toInt() == 0) {
            alerte(erreur, QStringLiteral("Un EXAMEN n'a pas de SURVEILLANT..."));
            return {};
        }
        cles.push_back(orm::Qualifier::comparison(QStringLiteral("eentKey"), orm::Qualifier::Op::Equal, e->valueForKey(QStringLiteral("eentKey"))));
    }
    // Sorted by person and then by start date, which keeps one invigilator's convocations together
    // in chronological order across the selected examinations.
    convocationEOD_.setObjectArray(app()->superDataBus()->fetchEntityName(QStringLiteral("VVrelExamenConvocation"), orm::Qualifier::orOf(cles),
                                                                          {orm::SortOrdering::ascending(QStringLiteral("persIdentite")),
                                                                           orm::SortOrdering::ascending(QStringLiteral("eentDateDebut"))}));
    // Bookings or invigilators gone since the list was read: nothing to convoke.
    if (convocationEOD_.count() == 0) {
        alerte(erreur, QStringLiteral("Pas de CONVOCATION a imprimer..."));
        return {};
    }
    return app()->printPDF(QStringLiteral("OEditionExamenSurveillance"), documents::RecordRows(convocationEOD_.displayedObjects()), valeursNommees());
}

// The close button asks this before closing the panel; nothing is held unsaved here, since changes
// go to the database at once.
bool OEditionExamenSurveillance::windowShouldClose() { return true; }

// Selected rows are white in the three tables. In the examination table even-semester rows
// (eentSemestre 0) turn blue, except when selected, so that the text keeps the selection colour.
void OEditionExamenSurveillance::tableViewWillDisplayCell(ui::TableView* t, ui::CellAppearance& cell, const ui::TableColumn& colonne, int row)
{
    cell.font = QFont(QStringLiteral("Helvetica"), 12);
    const bool choisie = t->selectedRowIndexes().contains(row);
    cell.textColor = choisie ? Qt::white : Qt::black;
    if (t != ui_->examenTBV)
        return;
    if (colonnesGrasses.contains(colonne.identifier))
        cell.font.setBold(true);
    const orm::RecordPtr r = t->tableModel()->recordAt(row);
    if (r && !choisie && r->valueForKey(QStringLiteral("eentSemestre")).toInt() == 0)
        cell.textColor = Qt::blue;
}

// The column order becomes the sort order, leftmost first and all ascending, so dragging
// "Surveillants" to the front sorts by that count first. It applies to whichever table was changed
// and reorders the rows already loaded, without a new fetch.
void OEditionExamenSurveillance::tableViewColumnDidMove(ui::TableView* t)
{
    orm::SortOrderings tri;
    for (const QString& cle : t->columnIdentifiersInDisplayOrder())
        tri.append(orm::SortOrdering::ascending(cle));
    auto* groupe = t->displayGroup();
    groupe->setSortOrderings(tri);
    groupe->updateDisplayedObjects();
    t->reloadData();
}
