/*
 * Fills a panel with the VrelMasqueInformation rows of the selected mask and hands the same rows
 * to a PDF report. load has to run first: it attaches the table's delegate and lets the panel be
 * closed. afficher then takes the mask's key, selectionnerEOD fetches by that key into oconstEOD_,
 * and the panel is shown. The table, the selection handler and the report all work on oconstEOD_,
 * so what is printed follows what is listed.
 */
#include "OIPLecteurInformation.h"

#include "ControlHelpers.h"
#include "FermetureDemandee.h"
#include "KVADataBusOC.h"
#include "ReglesFeuilles.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "documents/RowSource.h"
#include "ui/Alert.h"
#include "ui_OIPLecteurInformation.h"

#include <QDateTime>
#include <QDialog>
#include <QPushButton>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

// merrKey settles ties between rows of the same name: two messages for one person with keys 12 and
// 15 stay in that order. The display group and the fetch both take this list, so they agree on the
// order.
orm::SortOrderings ordre()
{
    return {orm::SortOrdering::ascending(QStringLiteral("adrNom")), orm::SortOrdering::ascending(QStringLiteral("adrPrenom")),
            orm::SortOrdering::ascending(QStringLiteral("merrKey"))};
}

} // namespace

OIPLecteurInformation::OIPLecteurInformation(orm::DisplayGroup* masqueEOD, QWidget* fenetre, QObject* parent)
    : QObject(parent), masqueEOD_(masqueEOD), fenetre_(fenetre), form_(std::make_unique<Ui::OIPLecteurInformation>())
{
    oconstPanel_ = new QDialog(fenetre);
    form_->setupUi(oconstPanel_);
    // Window modality blocks the parent window, so it is set only when there is one.
    if (fenetre)
        oconstPanel_->setWindowModality(Qt::WindowModal);
    oconstEOD_.setSortOrderings(ordre());
    ui::TableView* t = form_->oconstTBV;
    t->setDisplayGroup(&oconstEOD_);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setColumns({{QStringLiteral("etudNumero"), QStringLiteral("Numéro")},
                   {QStringLiteral("adrNom"), QStringLiteral("Nom")},
                   {QStringLiteral("adrPrenom"), QStringLiteral("Prénom")},
                   {QStringLiteral("merrLigne"), QStringLiteral("Ligne")},
                   {QStringLiteral("merrMessage"), QStringLiteral("Message")}});
    t->horizontalHeader()->setSectionsMovable(true);
    // The header's signal is wired straight to the handler, so this connection does not depend on
    // the delegate that load sets.
    connect(t->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { tableViewColumnDidMove(form_->oconstTBV); });
    connect(form_->imprimerButton, &QPushButton::clicked, this, [this] { imprimerListe(); });
    oconstPanel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
    gel_ = new PanneauGelant(oconstPanel_, this);
}

OIPLecteurInformation::~OIPLecteurInformation()
{
    gel_->fermer();
    if (!fenetre_)
        delete oconstPanel_;
}

ui::TableView* OIPLecteurInformation::oconstTBV() const { return form_->oconstTBV; }
QPushButton* OIPLecteurInformation::imprimerButton() const { return form_->imprimerButton; }

void OIPLecteurInformation::load()
{
    // windowShouldClose answers with this same flag, so until it is true a request to close the
    // panel gets a no.
    TVSetEnabled = true;
    form_->oconstTBV->setTableViewDelegate(this);
}

void OIPLecteurInformation::afficher()
{
    const orm::RecordPtr m = masqueEOD_ && !masqueEOD_->displayedObjects().isEmpty() ? masqueEOD_->selectedObject() : nullptr;
    if (!m) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas de Masque de selectionne !"), QStringLiteral("OK"));
        return;
    }
    myPrimaryKey = m->valueForKey(QStringLiteral("mentKey"));
    // A panel already on screen is neither fetched again nor shown a second time.
    if (oconstPanel_->isVisible())
        return;
    // The rows are fetched before the panel appears, so that it does not open on those of the mask
    // shown before.
    selectionnerEOD();
    gel_->afficherSurFenetre();
}

bool OIPLecteurInformation::windowShouldClose() { return TVSetEnabled; }

void OIPLecteurInformation::selectionnerEOD()
{
    app()->superDataBus()->fetchTable(&oconstEOD_, QStringLiteral("VrelMasqueInformation"),
                                      orm::Qualifier::parse(QStringLiteral("mentKey = %@"), {myPrimaryKey}), ordre(), false);
    form_->oconstTBV->reloadData();
}

void OIPLecteurInformation::imprimerListe()
{
    if (oconstEOD_.displayedObjects().isEmpty())
        return;
    constructReportPDF();
}

QString OIPLecteurInformation::constructReportPDF()
{
    // Rebuilt at each report, so valeurs() gives the date and the year label of the last one
    // printed.
    valeurs_ = {{QStringLiteral("laDate"), QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss"))},
                {QStringLiteral("lAnnee"), feuilles::libelleAnnee(app()->anneeReference().toInt(), app()->anneeCivile())}};
    return app()->printPDF(QStringLiteral("OIPLecteurInformation"), documents::RecordRows(oconstEOD_.displayedObjects()), valeurs_);
}

void OIPLecteurInformation::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table != form_->oconstTBV)
        return;
    myIndex = table->selectedRow();
    if (myIndex < 0 || oconstEOD_.count() == 0) {
        oconstEOD_.clearSelection();
        return;
    }
    // A row past the end falls back to the first: with 3 records, row 5 becomes 0. The empty list
    // has already returned above, so index 0 exists here.
    if (myIndex >= oconstEOD_.count())
        myIndex = 0;
    oconstEOD_.setSelectionIndexes({myIndex});
}

void OIPLecteurInformation::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    // The text colour is set after the shared background helper, so black wins whatever the helper
    // leaves in the cell.
    ControlHelpers::fondDeLigne(table, cell, row);
    cell.textColor = Qt::black;
}

void OIPLecteurInformation::tableViewColumnDidMove(ui::TableView* table) { table->sortByColumnOrder(); }
