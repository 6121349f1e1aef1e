/*
 * Shows one candidate's certificate in a window of its own and lets the user change or delete one
 * competence result at a time. afficherDetailDuCertificat records certificate, candidate and kind,
 * and those three values then steer both the display and every write. A row chosen in a table goes
 * through tableViewSelectionDidChange into the edit fields and the display group's selection,
 * which ecrire reads back. ecrire asks, checks, runs the stored procedure, leaves an audit entry,
 * tells the other modules and reloads. load() must have run before the tables report to this
 * object.
 */
#include "OC2IICDetail.h"

#include "ControlHelpers.h"
#include "DroitC2I.h"
#include "FermetureDemandee.h"
#include "KVADataBusOC.h"
#include "VersionsChargees.h"
#include "Superviseur.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_OC2IICDetail.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>

using orm::RecordPtr;
using orm::SortOrdering;

namespace {

// Told by ecrire when the group of the current kind has no selected record.
const QString kSelection = QStringLiteral("Il n'y a rien dans la sélection !");

// OUI is the alternate button, so every other answer of the alert counts as a refusal and the
// caller gives up.
bool oui(const QString& titre, const QString& message)
{
    return ui::Alert::run(titre, message, QStringLiteral("NON"), QStringLiteral("OUI")) == ui::AlertAnswer::Alternate;
}

// Part and type of a competence: "P" the part's colour, "T" a darker green.
QColor couleur(int partie, const QString& type)
{
    // Rows stand for parts 1 to 4, columns for red, green and blue. Part 2 with type "T" reads
    // t[1] and gives (255, 105, 90).
    static const int p[4][3] = {{240, 255, 95}, {255, 155, 90}, {170, 255, 105}, {100, 150, 200}};
    static const int t[4][3] = {{240, 205, 95}, {255, 105, 90}, {170, 205, 105}, {100, 100, 200}};
    // Checked before partie - 1 is used as an index. A record without a part reads as 0 and so
    // gets the invalid colour.
    if (partie < 1 || partie > 4)
        return {};
    // A type other than "P" or "T" leaves c null and yields an invalid QColor, which
    // tableViewWillDisplayCell takes as the sign to draw an ordinary row.
    const int(*c)[3] = type == QLatin1String("P") ? p : type == QLatin1String("T") ? t : nullptr;
    return c ? QColor(c[partie - 1][0], c[partie - 1][1], c[partie - 1][2]) : QColor();
}

// Gives the student and the outside table the same columns, look and order, so the rest of the
// class can treat them alike. The key paths have to exist on the records of both competence
// entities.
void preparer(ui::TableView* t, orm::DisplayGroup* g)
{
    t->setDisplayGroup(g);
    t->setColumns({{QStringLiteral("toVrelC2IRepartCompetence.c2ircNiveau"), QStringLiteral("Niveau")},
                   {QStringLiteral("toVrelC2ICompetence.c2ioType"), QStringLiteral("Type")},
                   {QStringLiteral("toVrelC2ICompetence.c2ioCode"), QStringLiteral("Code")},
                   {QStringLiteral("toVrelC2ICompetence.fannKey"), QStringLiteral("Année")},
                   {QStringLiteral("ic2icResultat"), QStringLiteral("Résultat")},
                   {QStringLiteral("toVrelC2ICompetence.c2ioLibelle"), QStringLiteral("Libellé")}});
    // Clicking a header does not sort. The order is changed by dragging columns, which is why the
    // sections are movable and tableViewColumnDidMove sorts again.
    t->setSortsOnHeaderClick(false);
    t->horizontalHeader()->setSectionsMovable(true);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(15);
    t->setFont(QFont(QStringLiteral("Helvetica"), 12));
    // ecrire works on one record, so the table must not offer several.
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // The records of one competence stand together, the latest year first.
    g->setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelC2IRepartCompetence.c2ircNiveau")),
                         SortOrdering::ascending(QStringLiteral("toVrelC2ICompetence.c2ioType")),
                         SortOrdering::ascending(QStringLiteral("toVrelC2ICompetence.c2ioCode")),
                         SortOrdering::descending(QStringLiteral("toVrelC2ICompetence.fannKey"))});
    // No record is chosen on the user's behalf when a list arrives; the choice comes from the
    // table through tableViewSelectionDidChange.
    g->setSelectsFirstObjectAfterFetch(false);
}

} // namespace

// Builds the window and its connections but leaves the tables without a delegate; load() attaches
// it.
OC2IICDetail::OC2IICDetail(QObject* parent) : QObject(parent), ui_(std::make_unique<Ui::OC2IICDetail>())
{
    // The window has no parent widget, so nothing in Qt's ownership deletes it and the destructor
    // has to.
    oconstPanel_ = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(oconstPanel_);
    preparer(ui_->oconstIntTBV, &oconstIntEOD);
    preparer(ui_->oconstExtTBV, &oconstExtEOD);
    ui_->c2iJuryPUB->setEditable(false);
    // QComboBox::activated is emitted for a choice by the user, not for a change made by code, so
    // filling the list leaves the jury field alone.
    connect(ui_->c2iJuryPUB, &QComboBox::activated, this, [this] { selectionnerDateJury(); });
    connect(ui_->modifierButton, &QPushButton::clicked, this, &OC2IICDetail::modifierCompetence);
    connect(ui_->supprimerButton, &QPushButton::clicked, this, &OC2IICDetail::supprimerCompetence);
    // Requests to close the window are answered by windowShouldClose, which also gets the chance
    // to notify the grid.
    oconstPanel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
}

OC2IICDetail::~OC2IICDetail()
{
    // oconstPanel_ is a QPointer and turns null if the window was destroyed elsewhere. The tables
    // are its children and would be gone with it, so they are touched only while it lives.
    if (oconstPanel_) {
        // Detached before the window goes, so that a table being torn down cannot call back into a
        // half-destroyed delegate.
        ui_->oconstIntTBV->setTableViewDelegate(nullptr);
        ui_->oconstExtTBV->setTableViewDelegate(nullptr);
    }
    delete oconstPanel_;
}

Superviseur* OC2IICDetail::app() const { return Superviseur::superviseur(); }

// Must choose by the same test as groupe(): rafraichir takes the row from this table and the
// record count from that group.
ui::TableView* OC2IICDetail::table() const { return myType == 0 ? ui_->oconstIntTBV : ui_->oconstExtTBV; }

// Until this has run, TVSetEnabled is false, and both selectionShouldChangeInTableView and
// windowShouldClose answer no. It also makes this object the delegate that fills the fields and
// colours the rows.
void OC2IICDetail::load()
{
    TVSetEnabled = true;
    ui_->oconstIntTBV->setTableViewDelegate(this);
    ui_->oconstExtTBV->setTableViewDelegate(this);
}

// Run before a candidate is fetched: the display methods return early or skip fields when a record
// is absent, and the previous candidate's texts would otherwise stay beside the new one.
void OC2IICDetail::viderIdentite()
{
    for (QLineEdit* f : {ui_->c2iNumero, ui_->c2iNom, ui_->c2iPrenom, ui_->c2iCivilite, ui_->c2iMariee, ui_->c2iType, ui_->c2iResultat, ui_->c2iJury})
        f->clear();
    app()->selectionnerPhoto(0, ui_->photoView);
}

// These fields are input as well as display: the checks, the confirmation text and the audit entry
// read them. They are emptied whenever the record behind them is no longer chosen.
void OC2IICDetail::viderCompetence()
{
    for (QLineEdit* f : {ui_->c2ioType, ui_->c2ioCode, ui_->c2ioLibelle, ui_->c2ioAnnee, ui_->c2ioResultat})
        f->clear();
}

// Entry point for opening the panel. It sets the state, empties the identity, shows the page of
// the kind and fills it, then lists the jury dates and brings the window to the front.
void OC2IICDetail::afficherDetailDuCertificat(int c2ieKey, int candidat, int type)
{
    // Set before anything is fetched, since groupe(), table(), arguments and rafraichir all depend
    // on these three values. They stay valid for later writes even when no record was found.
    myType = type;
    myEntete = c2ieKey;
    myCandidat = candidat;
    viderIdentite();
    if (myType == 0) {
        ui_->swapView->setCurrentWidget(ui_->interneView);
        afficherDetailDuCertificatInterne(c2ieKey, candidat);
    } else {
        ui_->swapView->setCurrentWidget(ui_->externeView);
        afficherDetailDuCertificatExterne(c2ieKey, candidat);
    }
    // Done here and not in rafraichir, so a reload after a write keeps the list of dates as it
    // was.
    afficherDatesJuryDuCertificat(c2ieKey);
    oconstPanel_->show();
    oconstPanel_->raise();
    oconstPanel_->activateWindow();
}

// Shared first step of both kinds. The caller names the key attribute and the jury attribute, and
// a null answer tells it to show an empty competence list and stop.
RecordPtr OC2IICDetail::afficherInscrit(int c2ieKey, const QString& cle, int candidat, const QString& attributJury)
{
    // arg(cle) fills %1 alone and leaves the %d marks for the two values. With "persId" the
    // condition becomes "c2ieKey = %d and c2ireNiveau = 4 and persId = %d".
    oconstEOD.setObjectArray(app()->superDataBus()->fetchArray(
        QStringLiteral("VVrelInscritsC2I"), QStringLiteral("c2ieKey = %d and c2ireNiveau = 4 and %1 = %d").arg(cle), {c2ieKey, candidat}, {}));
    // Emptied even when no row was found, since the competence shown belonged to the list about to
    // be replaced.
    viderCompetence();
    if (oconstEOD.count() == 0)
        return {};
    // Selecting index 0 makes selectedObject return the first row; the emptiness test above
    // guarantees that it exists.
    oconstEOD.setSelectionIndexes({0});
    const RecordPtr r = oconstEOD.selectedObject();
    ui_->c2iNumero->setText(app()->recupererChaine(r->valueForKey(cle)));
    ui_->c2iNom->setText(app()->recupererChaine(r->valueForKey(QStringLiteral("ic2iNom"))));
    ui_->c2iPrenom->setText(app()->recupererChaine(r->valueForKey(QStringLiteral("ic2iPrenom"))));
    // A missing date converts to an invalid QDate and shows as blank. The text matters beyond
    // display: arguments reads the jury date back from this field.
    const QDate jury = r->valueForKey(attributJury).toDate();
    ui_->c2iJury->setText(jury.isValid() ? jury.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    return r;
}

// The group takes the rows first and the table is reloaded afterwards, because the table draws
// from the group.
void OC2IICDetail::afficherCompetences(orm::DisplayGroup& groupe, ui::TableView* table, const QList<RecordPtr>& lignes)
{
    groupe.setObjectArray(lignes);
    table->reloadData();
}

// Student's side: the final-level row gives name and jury date, the certificate records give
// result and versions, and a separate fetch gives the civility. rafraichir calls it directly,
// without emptying the identity first.
void OC2IICDetail::afficherDetailDuCertificatInterne(int c2ieKey, int etudNumero)
{
    KVADataBusOC* bus = app()->superDataBus();
    ui_->c2iType->setText(QStringLiteral("INTERNE"));
    // Without a final-level row the list is emptied, so nothing of another candidate can be
    // selected and written.
    if (!afficherInscrit(c2ieKey, QStringLiteral("etudNumero"), etudNumero, QStringLiteral("ic2iDateJury"))) {
        afficherCompetences(oconstIntEOD, ui_->oconstIntTBV, {});
        return;
    }

    // The latest year's certificate record speaks for the candidate.
    const auto certificats = bus->fetchArray(QStringLiteral("VrelInscriptionC2I"), QStringLiteral("c2ieKey = %d and etudNumero = %d"), {c2ieKey, etudNumero},
                                             {SortOrdering::descending(QStringLiteral("fannKey"))});
    // Emptied first, or years of the previous candidate would remain. Records of 2010 at version 3
    // and 2009 at version 1 give {2010: 3, 2009: 1}, and arguments sends the version belonging to
    // the year of the record it writes.
    versionsParAnnee_.clear();
    for (const RecordPtr& c : certificats)
        versionsParAnnee_.insert(c->valueForKey(QStringLiteral("fannKey")).toInt(), c->valueForKey(QStringLiteral("ic2iVersion")).toInt());
    if (!certificats.isEmpty()) {
        const RecordPtr c = certificats.first();
        app()->selectionnerPhoto(c->valueForKeyPath(QStringLiteral("toVrelInscriptionEtudiant.noIndividu")), ui_->photoView);
        // The civility is in the student's civil file.
        const auto civil = bus->fetchArray(QStringLiteral("BelvouxEtudiant"), QStringLiteral("etudNumero = %d"), {etudNumero}, {});
        // A student without a civil record gets a blank civility, since first() on an empty list
        // is not allowed.
        ui_->c2iCivilite->setText(civil.isEmpty() ? QString() : app()->recupererChaine(civil.first()->valueForKey(QStringLiteral("adrCivilite"))));
        ui_->c2iMariee->setText(app()->recupererChaine(c->valueForKeyPath(QStringLiteral("toVrelInscriptionEtudiant.etudNomMarital"))));
        ui_->c2iResultat->setText(app()->recupererChaine(c->valueForKey(QStringLiteral("ic2iResultat"))));
    }
    // No year in the condition, so results of all years come in. No order is passed either: the
    // sort orderings given to the group by preparer decide it.
    afficherCompetences(oconstIntEOD, ui_->oconstIntTBV,
                        bus->fetchArray(QStringLiteral("VrelInscriptionCcompetence"), QStringLiteral("c2ieKey = %d and etudNumero = %d"), {c2ieKey, etudNumero}, {}));
}

// Outside person's side, with the same steps as the student's but keyed by persId and reading the
// ic2ix attributes. Photo, civility and married name come through the toPalstPersonne
// relationship, so no extra fetch is needed.
void OC2IICDetail::afficherDetailDuCertificatExterne(int c2ieKey, int persId)
{
    KVADataBusOC* bus = app()->superDataBus();
    ui_->c2iType->setText(QStringLiteral("EXTERNE"));
    if (!afficherInscrit(c2ieKey, QStringLiteral("persId"), persId, QStringLiteral("ic2ixDateJury"))) {
        afficherCompetences(oconstExtEOD, ui_->oconstExtTBV, {});
        return;
    }

    const auto certificats = bus->fetchArray(QStringLiteral("VrelInscriptionC2IExternes"), QStringLiteral("c2ieKey = %d and persId = %d"), {c2ieKey, persId},
                                             {SortOrdering::descending(QStringLiteral("fannKey"))});
    // Replaces the student's versions as well: one map serves both kinds, because only one
    // candidate is open at a time.
    versionsParAnnee_.clear();
    for (const RecordPtr& c : certificats)
        versionsParAnnee_.insert(c->valueForKey(QStringLiteral("fannKey")).toInt(), c->valueForKey(QStringLiteral("ic2ixVersion")).toInt());
    if (!certificats.isEmpty()) {
        const RecordPtr c = certificats.first();
        app()->selectionnerPhoto(c->valueForKeyPath(QStringLiteral("toPalstPersonne.persOrdre")), ui_->photoView);
        const QString civilite = app()->recupererChaine(c->valueForKeyPath(QStringLiteral("toPalstPersonne.persType")));
        // persLibelle goes into the married name for "MME" alone. For any other civility the field
        // keeps what it had, which is blank after viderIdentite.
        if (civilite == QLatin1String("MME"))
            ui_->c2iMariee->setText(app()->recupererChaine(c->valueForKeyPath(QStringLiteral("toPalstPersonne.persLibelle"))));
        ui_->c2iCivilite->setText(civilite);
        ui_->c2iResultat->setText(app()->recupererChaine(c->valueForKey(QStringLiteral("ic2ixResultat"))));
    }
    afficherCompetences(oconstExtEOD, ui_->oconstExtTBV,
                        bus->fetchArray(QStringLiteral("VrelInscriptionCcompetenceX"), QStringLiteral("c2ieKey = %d and persId = %d"), {c2ieKey, persId}, {}));
}

// Juries of the certificate in the application's reference year, which need not be the year of the
// record being changed. They are ordered by parity, then by date, both descending.
QList<RecordPtr> OC2IICDetail::recupererDatesJuryDuCertificat(int c2ieKey)
{
    return app()->superDataBus()->fetchArray(QStringLiteral("VrelC2IJury"), QStringLiteral("c2ieKey = %d and fannKey = %@"), {c2ieKey, app()->anneeReference()},
                                             {SortOrdering::descending(QStringLiteral("c2ijPariteJury")),
                                              SortOrdering::descending(QStringLiteral("c2ijDateJury"))});
}

void OC2IICDetail::afficherDatesJuryDuCertificat(int c2ieKey)
{
    QComboBox* pub = ui_->c2iJuryPUB;
    // Silences the combo box until the end of the method, so that emptying and refilling it sends
    // no signals for passing states.
    const QSignalBlocker bloque(pub);
    pub->clear();
    for (const RecordPtr& j : recupererDatesJuryDuCertificat(c2ieKey)) {
        const QDate d = j->valueForKey(QStringLiteral("c2ijDateJury")).toDate();
        // A jury without a valid date still takes a line, as an empty text that
        // selectionnerDateJury refuses.
        pub->addItem(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    }
}

// Copies the chosen date into the jury field and stores nothing. The date reaches the database
// with the next modification or deletion, when arguments reads that field.
void OC2IICDetail::selectionnerDateJury()
{
    const QString titre = ui_->c2iJuryPUB->currentText();
    if (titre.isEmpty()) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Date jury INCONNUE !"), QStringLiteral("OK"));
        return;
    }
    ui_->c2iJury->setText(titre);
}

// Keeps the row, the group's selection and the edit fields in step. It runs from the table, and
// rafraichir calls it by hand after a reload.
void OC2IICDetail::tableViewSelectionDidChange(ui::TableView* t)
{
    // Chosen by the table that reports, not by myType, so the group always matches the rows
    // concerned.
    orm::DisplayGroup& g = t == ui_->oconstIntTBV ? oconstIntEOD : oconstExtEOD;
    viderCompetence();
    myIndex = t->selectedRow();
    // Cleared before the early return below: with no row chosen the group must hold no selection,
    // or ecrire would find the former record.
    g.clearSelection();
    const int n = g.displayedObjects().size();
    if (myIndex < 0 || n == 0)
        return;
    // A row beyond the list falls back to the first one: row 5 in a list of 3 becomes 0. n is at
    // least 1 here, so at(myIndex) is valid.
    if (myIndex >= n)
        myIndex = 0;
    g.setSelectionIndexes({myIndex});
    const RecordPtr r = g.displayedObjects().at(myIndex);
    ui_->c2ioType->setText(app()->recupererChaine(r->valueForKeyPath(QStringLiteral("toVrelC2ICompetence.c2ioType"))));
    ui_->c2ioCode->setText(app()->recupererChaine(r->valueForKeyPath(QStringLiteral("toVrelC2ICompetence.c2ioCode"))));
    ui_->c2ioLibelle->setText(app()->recupererChaine(r->valueForKeyPath(QStringLiteral("toVrelC2ICompetence.c2ioLibelle"))));
    ui_->c2ioAnnee->setText(QString::number(r->valueForKeyPath(QStringLiteral("toVrelC2ICompetence.fannKey")).toInt()));
    ui_->c2ioResultat->setText(app()->recupererChaine(r->valueForKey(QStringLiteral("ic2icResultat"))));
}

// Colours a row by the part and type of its competence. It is asked for cells while the table
// draws, so it reads the group and fetches nothing itself.
void OC2IICDetail::tableViewWillDisplayCell(ui::TableView* t, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    const orm::DisplayGroup& g = t == ui_->oconstIntTBV ? oconstIntEOD : oconstExtEOD;
    // The row is tested against the list before at() is called, which accepts valid indexes only.
    // Anything outside goes on with an invalid colour.
    const QColor fond = row >= 0 && row < g.displayedObjects().size()
                            ? couleur(g.displayedObjects().at(row)->valueForKeyPath(QStringLiteral("toVrelC2IRepartCompetence.c2ircNiveau")).toInt(),
                                      app()->recupererChaine(g.displayedObjects().at(row)->valueForKeyPath(QStringLiteral("toVrelC2ICompetence.c2ioType"))))
                            : QColor();
    if (fond.isValid()) {
        cell.backgroundColor = fond;
        cell.textColor = Qt::white;
        cell.drawsBackground = true;
    } else {
        ControlHelpers::fondDeLigne(t, cell, row);
        cell.textColor = Qt::black;
    }
}

// Dragging a column is how the user changes the sort: the column order is handed to the table as
// the new order of the records.
void OC2IICDetail::tableViewColumnDidMove(ui::TableView* t)
{
    if (t)
        t->sortByColumnOrder();
}

// Null means that there is nothing to write; ecrire relies on it before arguments dereferences the
// selected record.
RecordPtr OC2IICDetail::enregistrementChoisi(orm::DisplayGroup& g)
{
    return g.displayedObjects().isEmpty() ? RecordPtr() : g.selectedObject();
}

// Any text but "O" gives 0. That is sound as the state sent only after
// verifierConstantesAvantModification has put the field in capitals and limited it to "O" or "N".
int OC2IICDetail::convertirResultat() const { return ui_->c2ioResultat->text() == QLatin1String("O") ? 1 : 0; }

// The certificate obtained loses this competence unless another displayed record of it is "O".
bool OC2IICDetail::confirmerResultatFinal(orm::DisplayGroup& g, const QString& message)
{
    // A certificate that does not read "OBTIENT" has no final result to protect, so the change
    // goes through without looking at the other records.
    if (app()->recupererChaine(ui_->c2iResultat->text()) != QLatin1String("OBTIENT"))
        return true;
    const RecordPtr choisi = g.selectedObject();
    // Looks for a second proof of the same competence, other than the record being written. If
    // code X1 type P is "O" in both 2009 and 2010, either may go; if it is "O" in 2010 alone, that
    // record may not.
    for (const RecordPtr& r : g.displayedObjects()) {
        if (r == choisi)
            continue;
        if (app()->recupererChaine(r->valueForKeyPath(QStringLiteral("toVrelC2ICompetence.c2ioType"))) == ui_->c2ioType->text()
            && app()->recupererChaine(r->valueForKeyPath(QStringLiteral("toVrelC2ICompetence.c2ioCode"))) == ui_->c2ioCode->text()
            && app()->recupererChaine(r->valueForKey(QStringLiteral("ic2icResultat"))) == QLatin1String("O"))
            return true;
    }
    // An obtained certificate is taken back by no road.
    (void)message;
    ui::Alert::run(QStringLiteral("IMPOSSIBLE..."),
                   QStringLiteral("Impossible de modifier la valeur en %1 (%2) pour %3").arg(ui_->c2ioCode->text(), ui_->c2ioType->text()).arg(myCandidat),
                   QStringLiteral("OK"));
    return false;
}

// Run after the user's confirmation and before the procedure. It also rewrites the field in
// capitals, which convertirResultat and the audit entry depend on.
bool OC2IICDetail::verifierConstantesAvantModification(orm::DisplayGroup& g)
{
    if (!app()->valeurValide(ui_->c2ioResultat->text(), QStringLiteral("VrelInscriptionCcompetence.ic2icResultat"), QStringLiteral("Résultat")))
        return false;
    // A typed "o" becomes "O" here, so the comparisons that follow need to know capitals only.
    ui_->c2ioResultat->setText(app()->recupererChaine(ui_->c2ioResultat->text()).toUpper());
    const QString r = ui_->c2ioResultat->text();
    if (r != QLatin1String("O") && r != QLatin1String("N")) {
        ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("Les valeurs possibles sont 'O' ou 'N'"), QStringLiteral("OK"));
        return false;
    }
    // Only "N" can take a competence away from an obtained certificate, so "O" needs no look at
    // the other records.
    if (r == QLatin1String("N"))
        return confirmerResultatFinal(g, QStringLiteral("En modifiant cette COMPETENCE, vous modifiez le RESULTAT FINAL\nEst-ce votre VOLONTE ?"));
    return true;
}

// The result field is checked for a deletion too, as its text goes into the audit entry.
bool OC2IICDetail::verifierConstantesAvantSuppression(orm::DisplayGroup& g)
{
    if (!app()->valeurValide(ui_->c2ioResultat->text(), QStringLiteral("VrelInscriptionCcompetence.ic2icResultat"), QStringLiteral("Résultat")))
        return false;
    ui_->c2ioResultat->setText(app()->recupererChaine(ui_->c2ioResultat->text()).toUpper());
    const QString r = ui_->c2ioResultat->text();
    if (r != QLatin1String("O") && r != QLatin1String("N")) {
        ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("Les valeurs possibles sont 'O' ou 'N'"), QStringLiteral("OK"));
        return false;
    }
    // Unlike a modification, a deletion is put to the final-result test whichever of the two
    // values the field shows.
    return confirmerResultatFinal(g, QStringLiteral("En supprimant cette COMPETENCE, vous modifiez le RESULTAT FINAL\nEst-ce votre VOLONTE ?"));
}

// Values common to both procedures. The group must have a selected record, which ecrire has
// established beforehand, since r is used without a test.
QVariantMap OC2IICDetail::arguments(orm::DisplayGroup& g) const
{
    const RecordPtr r = g.selectedObject();
    // The type comes from the final-level row held in oconstEOD and is sent as an empty text when
    // that group is empty. A year absent from versionsParAnnee_ sends version 0, the default of
    // QHash::value.
    const RecordPtr entete = oconstEOD.count() > 0 ? oconstEOD.displayedObjects().first() : RecordPtr();
    // The record is written where it stands: its own certificate and year, and the candidate the
    // panel was opened for.
    return {{QStringLiteral("c2iecandidat"), myCandidat},
            {QStringLiteral("c2ietype"), entete ? app()->recupererChaine(entete->valueForKey(QStringLiteral("ic2iType"))) : QString()},
            {QStringLiteral("c2iekey"), r->valueForKey(QStringLiteral("c2ieKey"))},
            {QStringLiteral("c2iokey"), r->valueForKey(QStringLiteral("c2ioKey"))},
            {QStringLiteral("ic2ijury"), app()->conversions().recupererDate(ui_->c2iJury->text())},
            {QStringLiteral("fannkey"), r->valueForKey(QStringLiteral("fannKey"))},
            {QStringLiteral("ic2iversion"), versionsParAnnee_.value(r->valueForKey(QStringLiteral("fannKey")).toInt())}};
}

// Adds the new state, 1 or 0, to the common arguments. The right is tested first, and && keeps the
// procedure from running when it is refused.
bool OC2IICDetail::executerProcedureModifierCompetence(orm::DisplayGroup& g)
{
    QVariantMap a = arguments(g);
    a.insert(QStringLiteral("ic2iccetat"), convertirResultat());
    return c2i::verifierDroitC2I() && app()->superDataBus()->executerProcedure(QStringLiteral("pLmdUpdIc2ICompetenceFine"), a);
}

// Needs no state: certificate, competence, year and candidate say which record goes. The right is
// tested first here too.
bool OC2IICDetail::executerProcedureSupprimerCompetence(orm::DisplayGroup& g)
{
    return c2i::verifierDroitC2I() && app()->superDataBus()->executerProcedure(QStringLiteral("pLmdDelIc2ICompetenceFine"), arguments(g));
}

// The one path by which a result is changed or removed. The order is selection, confirmation,
// checks, procedure, audit, other modules, reload; a failure at any of the first four ends it with
// false and no audit entry.
bool OC2IICDetail::ecrire(orm::DisplayGroup& g, const QString& action, bool modification)
{
    // Held in a local pointer, because the audit text below is still built from it after the
    // procedure has run.
    const RecordPtr r = enregistrementChoisi(g);
    if (!r) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), kSelection, QStringLiteral("OK"));
        return false;
    }
    // Code and type joined as the user knows the competence: "X1" and "P" ask about "X1-P".
    const QString libelle = QStringLiteral("%1-%2").arg(ui_->c2ioCode->text(), ui_->c2ioType->text());
    if (modification) {
        if (!oui(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(libelle)))
            return false;
        if (!verifierConstantesAvantModification(g))
            return false;
        // The answer is false in either case; rechargerSiChange only decides whether the panel is
        // loaded again.
        if (!executerProcedureModifierCompetence(g))
            return rechargerSiChange();
    } else {
        if (!oui(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de  : %1 ?").arg(libelle)))
            return false;
        if (!verifierConstantesAvantSuppression(g))
            return false;
        if (!executerProcedureSupprimerCompetence(g))
            return rechargerSiChange();
    }
    const bool interne = myType == 0;
    // The key attribute and the audited table go together: etudNumero with the student table,
    // persId with the outside one.
    const QString candidat = app()->recupererChaine(r->valueForKey(interne ? QStringLiteral("etudNumero") : QStringLiteral("persId")));
    const QString table = interne ? QStringLiteral("VREL_INSCRIPTION_CCOMPETENCE") : QStringLiteral("VREL_INSCRIPTION_CCOMPETENCE_X");
    // Candidate, competence key and result, joined by "-". Reached only once the procedure has
    // succeeded.
    app()->repercuterMouchard(QStringLiteral("%1-%2-%3").arg(candidat, app()->recupererChaine(r->valueForKey(QStringLiteral("c2ioKey"))), ui_->c2ioResultat->text()),
                              table, action);
    app()->mettreAJourLesAutresModules(table);
    // Last, because it replaces the lists and fields that the audit text was built from.
    rafraichir();
    return true;
}

// Refused because another user saved the candidate since he was loaded: what is stored now.
bool OC2IICDetail::rechargerSiChange()
{
    // A reload also brings the current versions into versionsParAnnee_, so the next attempt is
    // sent with what is stored. For another kind of refusal the user's entry is left in place.
    if (refusPourVersion(app()->superDataBus()->myExecutedProcResult()))
        rafraichir();
    return false;
}

void OC2IICDetail::modifierCompetence() { ecrire(groupe(), QStringLiteral("MODIFIER"), true); }

void OC2IICDetail::supprimerCompetence() { ecrire(groupe(), QStringLiteral("SUPPRIMER"), false); }

// Reloads through the method of the kind, not through afficherDetailDuCertificat, so the window is
// not raised and the jury list is not rebuilt.
void OC2IICDetail::rafraichir()
{
    // Read before the fetch, since reloading the table can lose its selection.
    const int ligne = table()->selectedRow();
    if (myType == 0)
        afficherDetailDuCertificatInterne(myEntete, myCandidat);
    else
        afficherDetailDuCertificatExterne(myEntete, myCandidat);
    // The same row position again, the last one when the list became shorter.
    const int n = groupe().displayedObjects().size();
    ui::TableView* t = table();
    // Without a delegate, deselecting and selecting send no calls here. The fields are then filled
    // once, by the direct call at the end.
    t->setTableViewDelegate(nullptr);
    t->deselectAll();
    // After the last of 5 rows is deleted, ligne is 4 and n is 4, so row 3 is selected. With no
    // earlier row or an empty list nothing is selected, and the final call empties the fields.
    if (ligne >= 0 && n > 0)
        t->selectRow(qMin(ligne, n - 1), false);
    t->setTableViewDelegate(this);
    tableViewSelectionDidChange(t);
}

// The notice with candidate and kind is posted before the answer is given, whatever that answer
// is. The window may close once load() has set TVSetEnabled.
bool OC2IICDetail::windowShouldClose()
{
    foundation::NotificationCenter::defaultCenter().post(QStringLiteral("byOC2IICDetailToOC2IIMatrice"), this,
                                                         {{QStringLiteral("c2ieCandidat"), myCandidat}, {QStringLiteral("c2ieType"), myType}});
    return TVSetEnabled;
}
