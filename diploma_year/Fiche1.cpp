/*
 * Lists the registrations of one diploma year, counts them by status code and opens the panels
 * that work on them. A selection notice brings key, year, level and grade; executerNotification()
 * stores them, and selectionnerEOD() turns them into a qualifier, fetches the rows, fills
 * etudiantEOD_ and then has the counters and buttons refreshed. That display group is the shared
 * state: the table, the panels and etudiantsReference() all work on it, so a filter left on it
 * would change what they see. The widgets are built on first use, so the methods that fill them
 * call view() first.
 */
#include "Fiche1.h"

#include "ControlHelpers.h"
#include "F1_Editer.h"
#include "F1_Historiser.h"
#include "F1_Identifier.h"
#include "F1_Recuperer.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "ui_Fiche1.h"

#include <QLineEdit>
#include <QPushButton>

using orm::Qualifier;
using orm::QualifierPtr;

namespace {

// The callers here test the pointer: without a supervisor the list stays empty and the buttons
// that need a right stay off.
Superviseur* application() { return Superviseur::superviseur(); }

const QString kEntite = QStringLiteral("VrelInscriptionEtudiant");

} // namespace

Fiche1::Fiche1(QObject* parent) : FicheOnglet(parent) {}

Fiche1::~Fiche1()
{
    // The observer registered in loadNotifications() captures a bare this, so it must be withdrawn
    // before the object goes.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // The main window may have deleted the view (and its table) already.
    if (ui_ && view_)
        ui_->etudiantTBV->setTableViewDelegate(nullptr);
    // view_ is a QPointer: it reads null once the view has been deleted elsewhere, and deleting
    // null does nothing.
    delete view_;
}

// Builds the widget once and then hands back the same one. The panels are created along with it,
// which is why their accessors in the header also go through here.
QWidget* Fiche1::view()
{
    if (!view_) {
        ui_ = std::make_unique<Ui::Fiche1>();
        view_ = new QWidget;
        ui_->setupUi(view_);
        awakeFromNib();
    }
    return view_;
}

void Fiche1::awakeFromNib()
{
    etudiantEOD_.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("adrNom")),
                                   orm::SortOrdering::ascending(QStringLiteral("adrPrenom"))});
    ui::TableView* table = ui_->etudiantTBV;
    table->setColumns({{QStringLiteral("adrNom"), QStringLiteral("Nom"), {}, Qt::AlignLeft | Qt::AlignVCenter, 160},
                       {QStringLiteral("adrPrenom"), QStringLiteral("Prénom"), {}, Qt::AlignLeft | Qt::AlignVCenter, 120},
                       {QStringLiteral("etudNumero"), QStringLiteral("Numéro"), {}, Qt::AlignCenter, 80},
                       {QStringLiteral("idiplAnneeSuivie"), QStringLiteral("Niveau"), {}, Qt::AlignCenter, 50},
                       {QStringLiteral("resCode"), QStringLiteral("Statut"), {}, Qt::AlignCenter, 50},
                       {QStringLiteral("idiplTypeInscription"), QStringLiteral("Type"), {}, Qt::AlignCenter, 50},
                       {QStringLiteral("idiplRedoublant"), QStringLiteral("Red."), {}, Qt::AlignCenter, 40},
                       {QStringLiteral("idiplPassage"), QStringLiteral("Pass."), {}, Qt::AlignCenter, 40},
                       {QStringLiteral("idiplRegimeSpecial"), QStringLiteral("Rég."), {}, Qt::AlignCenter, 40},
                       {QStringLiteral("fdipAbreviation"), QStringLiteral("Diplôme"), {}, Qt::AlignLeft | Qt::AlignVCenter, 100}});
    // Moving a column re-sorts by the columns; a header click must not sort on its own.
    table->setSortsOnHeaderClick(false);
    table->horizontalHeader()->setSectionsMovable(true);
    table->setDisplayGroup(&etudiantEOD_);

    // The panels share the tab's list and selection.
    toIdentifier_ = std::make_unique<F1_Identifier>(&etudiantEOD_);
    toHistoriser_ = std::make_unique<F1_Historiser>(&etudiantEOD_);
    toEditer_ = std::make_unique<F1_Editer>(&etudiantEOD_);
    toRecuperer_ = std::make_unique<F1_Recuperer>(&etudiantEOD_);
    // Each panel is the receiver of its own connection, so Qt drops the connection if the panel is
    // destroyed before the button.
    connect(ui_->f1Imprimer, &QPushButton::clicked, toEditer_.get(), &F1_Editer::imprimerListe);
    connect(ui_->f1Exporter, &QPushButton::clicked, toEditer_.get(), &F1_Editer::ouvrirExport);
    connect(ui_->f1Historiser, &QPushButton::clicked, toHistoriser_.get(), [this] { toHistoriser_->afficher(ui_->f1Historiser); });
    connect(ui_->f1Identifier, &QPushButton::clicked, toIdentifier_.get(), [this] { toIdentifier_->afficher(ui_->f1Identifier); });
    connect(ui_->f1Recuperer, &QPushButton::clicked, toRecuperer_.get(), [this] { toRecuperer_->afficher(ui_->f1Recuperer); });
}

// view() has to come first, because it creates the panels that are loaded next.
void Fiche1::load()
{
    view();
    TVSetEnabled_ = true;
    toIdentifier_->load();
    toHistoriser_->load();
    toEditer_->load();
    toRecuperer_->load();
    ui_->etudiantTBV->setTableViewDelegate(this);
    // No diploma year yet: no right to act on one.
    setTVEnabled(true);
}

void Fiche1::loadNotifications()
{
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("bySuperviseurToFiche1"), nullptr,
                                                                [this](const auto& n) { executerNotification(n); });
}

// A value missing from the notice arrives as an invalid QVariant, which converts to 0; a notice
// without a key therefore ends in an empty list.
void Fiche1::executerNotification(const foundation::Notification& n)
{
    myKey_ = n.userInfo.value(QStringLiteral("Key"));
    myYear_ = n.userInfo.value(QStringLiteral("Year"));
    myLevel_ = n.userInfo.value(QStringLiteral("Level"));
    myGrade_ = n.userInfo.value(QStringLiteral("Grade")).toString();
    selectionnerEOD();
}

// Rebuilds the list from the stored key, year, level and grade. The old selection is dropped
// first, in the table and in the display group, because its row numbers mean nothing in the new
// list.
void Fiche1::selectionnerEOD()
{
    view();
    ui_->etudiantTBV->deselectAll();
    etudiantEOD_.clearSelection();
    Superviseur* s = application();

    // Two grades are doctoral by themselves; for any other one the code of the reference diploma
    // decides, and a missing diploma or an empty code counts as not doctoral.
    bool doctoral = myGrade_ == QLatin1String("DOCT") || myGrade_ == QLatin1String("D");
    if (!doctoral && s) {
        const orm::RecordPtr diplome = s->diplomeReference();
        const QString fdipCode = diplome ? s->recupererChaine(diplome->valueForKey(QStringLiteral("fdipCode"))) : QString();
        doctoral = !fdipCode.isEmpty() && s->estEcoleDoctorale(fdipCode);
    }

    QualifierPtr mySubQualifier;
    // Cleared before the choice, so that a doctoral selection keeps no substitutions from the
    // diploma year shown before.
    myObjectsArray_.clear();
    if (doctoral) {
        // Every level of the speciality; substitutions do not apply.
        mySubQualifier = Qualifier::parse(QStringLiteral("fspnKey = %@"), {myKey_});
    } else {
        // With key 12, level 1 and one substitution from key 30, level 2, the filter becomes: the
        // year, and ((12, level 1) or (30, level 2)). The year applies to the substituted diplomas
        // as well, since it is joined outside the alternatives.
        std::vector<QualifierPtr> alternatives{
            Qualifier::parse(QStringLiteral("(fspnKey = %@ and idiplAnneeSuivie = %@)"), {myKey_, myLevel_})};
        if (s)
            myObjectsArray_ = s->substitutionsReferenceAvecSens(QStringLiteral("TO"), myKey_.toInt(), myLevel_.toInt(), 0);
        // A student of a source diploma of a substitution belongs to the target's list.
        for (const orm::RecordPtr& sub : std::as_const(myObjectsArray_))
            alternatives.push_back(Qualifier::parse(QStringLiteral("(fspnKey = %@ and idiplAnneeSuivie = %@)"),
                                                    {sub->valueForKey(QStringLiteral("fspnKeyFrom")),
                                                     sub->valueForKey(QStringLiteral("fhabNiveauFrom"))}));
        mySubQualifier = alternatives.size() == 1 ? alternatives.front() : Qualifier::orOf(alternatives);
    }
    const QualifierPtr myQualifier = Qualifier::andOf({Qualifier::parse(QStringLiteral("fannKey = %@"), {myYear_}), mySubQualifier});

    QList<orm::RecordPtr> myResult;
    // Key 0: no diploma year is chosen, and no registration may stand for one.
    if (s && myKey_.toLongLong() != 0)
        myResult = s->superDataBus()->fetchEntityName(kEntite, myQualifier, {});
    // The fetch must not select a row by itself: the panels share this selection and would act on
    // a student nobody picked.
    etudiantEOD_.setSelectsFirstObjectAfterFetch(false);
    etudiantEOD_.setQualifier(nullptr);
    etudiantEOD_.setObjectArray(myResult);
    ui_->etudiantTBV->reloadData();

    // Counts what the display group holds, so it can only run once the new rows are in.
    initialiserCompteurs();
    setTVEnabled(true);
}

// Counts by filtering the display group itself, one status code at a time, without a further
// fetch. While it runs, etudiantEOD_ holds a partial list.
void Fiche1::initialiserCompteurs()
{
    view();
    Superviseur* s = application();
    auto compter = [&](const char* code) {
        const QualifierPtr q = s ? s->superDataBus()->newCondition(QStringLiteral("resCode = '%1'").arg(QLatin1String(code)))
                                 : Qualifier::parse(QStringLiteral("resCode = '%1'").arg(QLatin1String(code)));
        etudiantEOD_.setQualifier(q);
        etudiantEOD_.updateDisplayedObjects();
        return etudiantEOD_.count();
    };
    etudiantEOD_.setQualifier(nullptr);
    etudiantEOD_.updateDisplayedObjects();
    int inscrits = etudiantEOD_.count();
    const int nonInscrits = compter("#");
    const int incidents = compter("W");
    const int demissions = compter("D") + compter("Z");
    const int deces = compter("H");
    const int departs = compter("1");
    const int arrivees = compter("2");
    // Incidents and arrivals stay among the registered; the other counted codes are taken out. Of
    // 100 rows with 3 "#", 2 "D", 1 "Z", 1 "H" and 4 "1", 100 - (3 + 3 + 1 + 4) = 89 remain.
    inscrits -= nonInscrits + demissions + deces + departs;

    // The last filter must go, or the table and etudiantsReference() would be left with the rows
    // of code "2" alone.
    etudiantEOD_.setQualifier(nullptr);
    etudiantEOD_.updateDisplayedObjects();
    etudiantEOD_.redisplay();

    const std::pair<QLineEdit*, int> champs[] = {{ui_->nbInscrits, inscrits},   {ui_->nbNonInscrits, nonInscrits},
                                                 {ui_->nbIncidents, incidents}, {ui_->nbDemissions, demissions},
                                                 {ui_->nbDeces, deces},         {ui_->nbDeparts, departs},
                                                 {ui_->nbArrivees, arrivees}};
    for (const auto& [champ, valeur] : champs)
        champ->setText(QString::number(valeur));
}

// Printing and the history follow the flag alone; exporting, identifying and retrieving also need
// a right on the diploma year. The stored flag also decides whether the table accepts a change of
// selection.
void Fiche1::setTVEnabled(bool on)
{
    view();
    TVSetEnabled_ = on;
    Superviseur* s = application();
    auto droit = [&](const char* flag) { return s && s->aDroitPourAction(QLatin1String(flag)); };
    ui_->f1Imprimer->setEnabled(on);
    ui_->f1Historiser->setEnabled(on);
    ui_->f1Exporter->setEnabled(on && droit("ddipStatistiques"));
    ui_->f1Identifier->setEnabled(on && droit("ddipIpedagogiques"));
    ui_->f1Recuperer->setEnabled(on && droit("ddipIpedagogiques"));
}

void Fiche1::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    ControlHelpers::tableViewWillDisplayCell(table, cell, column, row, &etudiantEOD_);
}

void Fiche1::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}

// Carries the table's row over to the display group that the panels read. No row leaves the group
// without a selection, and a row beyond the end of the list falls back to the first; myIndex_
// keeps the table's own number.
void Fiche1::tableViewSelectionDidChange(ui::TableView* table)
{
    if (!ui_ || table != ui_->etudiantTBV)
        return;
    etudiantEOD_.clearSelection();
    myIndex_ = table->selectedRow();
    if (myIndex_ >= 0 && etudiantEOD_.count() > 0)
        etudiantEOD_.setSelectionIndexes({myIndex_ < etudiantEOD_.count() ? myIndex_ : 0});
}
