/*
 * Loads the registrations of one C2I part into a table, sends the selected ones to a stored
 * procedure that validates the part, and prints or exports the list. The loading method keeps the
 * header key and the parity it was given, and validation sends both and uses them to read the list
 * again. Selected rows become "$" chains, the procedure gets them after a rights check, and its
 * result decides between a second question, a reload and the final log entry. Printing and export
 * work on the displayed rows, whatever the selection. Construction builds the view, but the
 * delegates are attached in load(), so row colours and sorting by column order start there.
 */
#include "OC2IINPartie.h"

#include "DroitC2I.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "access/Qualifier.h"
#include "documents/RowSource.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_OC2IINPartie.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>

using orm::RecordPtr;
using orm::SortOrdering;

namespace {
const QString kAttention = QStringLiteral("Attention...");
// Passed both to the log entry and to the refresh of the other modules, so the two name the same
// table.
const QString kTable = QStringLiteral("VREL_C2I_INSCRIPTION");
// The validation would take back certificates it gave: the database says how many.
const QString kRetrait = QStringLiteral("ORA-20753");

void alerter(const QString& titre, const QString& message) { ui::Alert::run(titre, message, QStringLiteral("OK")); }

// An empty value counts as code 0. An empty exemption is therefore kept by the validation,
// accepted by the export and shown in the colour of the part.
qlonglong code(const QVariant& v) { return foundation::isEmptyValue(v) ? 0 : v.toLongLong(); }
} // namespace

// Filters the rows that go into the validation chains. It is not the complement of
// dispenseExportee: codes 4 to 7, for instance, are in neither set, so those rows are validated
// but not exported.
bool OC2IINPartie::dispenseEcartee(const QVariant& v)
{
    const qlonglong c = code(v);
    return c == 3 || c == 8 || c == 9 || c == 99;
}

bool OC2IINPartie::dispenseExportee(const QVariant& v)
{
    const qlonglong c = code(v);
    return c == 0 || c == 1 || c == 2 || c == 10 || c == 11 || c == 20;
}

QString OC2IINPartie::champFichier(const QString& texte)
{
    if (!texte.contains(QLatin1Char(';')) && !texte.contains(QLatin1Char('"')) && !texte.contains(QLatin1Char('\n'))
        && !texte.contains(QLatin1Char('\r')))
        return texte;
    QString t = texte;
    // Inner quotes are doubled before the outer ones are added; the other way round the enclosing
    // quotes would be doubled too. For example a"b becomes "a""b", while a plain text has already
    // been returned unchanged.
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Used both for the table background and for the rows without a special code, so the empty area
// and the ordinary rows match. A level other than 1, 2 or 3 gets the default blue.
QColor OC2IINPartie::couleur(int niveau)
{
    switch (niveau) {
    case 1:
        return QColor(240, 255, 95);
    case 2:
        return QColor(255, 155, 90);
    case 3:
        return QColor(170, 255, 105);
    default:
        return QColor(100, 150, 200);
    }
}

OC2IINPartie::OC2IINPartie(int niveau, QObject* parent) : QObject(parent), niveau_(niveau), ui_(std::make_unique<Ui::OC2IINPartie>())
{
    oconstView_ = new QWidget;
    ui_->setupUi(oconstView_);
    // The part number travels on the button: the click handler below reads this property back and
    // hands it to validerNiveau.
    ui_->validerButton->setProperty("tag", niveau_);

    // The student's identity and account come with the row: one fetch for the whole list.
    oconstEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("adrNom")),
                                SortOrdering::ascending(QStringLiteral("adrPrenom"))});
    oconstEOD.setSelectsFirstObjectAfterFetch(false);
    ui::TableView* t = ui_->oconstTBV;
    t->setDisplayGroup(&oconstEOD);
    t->setColumns({{QStringLiteral("etudNumero"), QStringLiteral("Numéro")},
                   {QStringLiteral("adrNom"), QStringLiteral("Nom")},
                   {QStringLiteral("adrPrenom"), QStringLiteral("Prénom")},
                   {QStringLiteral("imrecSession1"), QStringLiteral("Session 1"), ui::formats::plain(), Qt::AlignRight | Qt::AlignVCenter},
                   {QStringLiteral("imrecSession2Affichage"), QStringLiteral("Session 2"), ui::formats::plain(), Qt::AlignRight | Qt::AlignVCenter},
                   {QStringLiteral("imrecDispense"), QStringLiteral("Dispense")},
                   {QStringLiteral("imrecEtat"), QStringLiteral("Etat")}});
    // Sorting follows the order of the columns instead: moving one calls tableViewColumnDidMove,
    // which sorts again, hence the movable sections on the next line.
    t->setSortsOnHeaderClick(false);
    t->horizontalHeader()->setSectionsMovable(true);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(15);
    t->setFont(QFont(QStringLiteral("Helvetica"), 12));
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);

    connect(ui_->selectionnerButton, &QPushButton::clicked, this, &OC2IINPartie::selectionnerNiveau);
    connect(ui_->validerButton, &QPushButton::clicked, this,
            [this] { validerNiveau(ui_->validerButton->property("tag").toInt()); });
}

OC2IINPartie::~OC2IINPartie()
{
    // oconstView_ turns null by itself when a container has already destroyed the view. The
    // widgets reached through ui_ are gone with it, so none may be touched then. A view that still
    // lives may outlast this object and must stop calling it as a delegate.
    if (oconstView_) {
        ui_->oconstTBV->setTableViewDelegate(nullptr);
        oconstEOD.setDelegate(nullptr);
        // The view belongs to the tab's container when it was put there.
        if (!oconstView_->parent())
            delete oconstView_;
    }
}

Superviseur* OC2IINPartie::app() const { return Superviseur::superviseur(); }

// To be called once the object is built and before the list is used: it attaches this object as
// delegate of both the table and the display group, and sets the header back to 0, meaning none
// chosen.
void OC2IINPartie::load()
{
    TVSetEnabled = true;
    myEntete = 0;
    const QColor c = couleur(niveau_);
    ui_->oconstTBV->setStyleSheet(QStringLiteral("QTableView { background-color: rgb(%1, %2, %3); }").arg(c.red()).arg(c.green()).arg(c.blue()));
    oconstEOD.setDelegate(this);
    ui_->oconstTBV->setTableViewDelegate(this);
}

void OC2IINPartie::setTVEnabled(bool on)
{
    // The flag is what selectionShouldChangeInTableView answers, so disabling freezes the
    // selection along with the two buttons.
    TVSetEnabled = on;
    ui_->selectionnerButton->setEnabled(on);
    ui_->validerButton->setEnabled(on);
}

// Header 0 empties the list without a query. Calling it again with the stored header and parity is
// how validerNiveau refreshes the list; the year is asked from the application at each call.
void OC2IINPartie::selectionnerEOD(int entete, int parite)
{
    myEntete = entete;
    myParite = parite;
    QList<RecordPtr> lignes;
    if (entete != 0 && app())
        lignes = app()->superDataBus()->fetchArrayWithEOCSimple(
            app()->superEditingContext(), QStringLiteral("VVrelInscritsEcC2I"),
            orm::Qualifier::parse(QStringLiteral("c2ieKey = %d and c2ireNiveau = %d and imrecSemestre = %d and fannKey = %@"),
                                  {entete, niveau_, parite, app()->anneeReference()}));
    oconstEOD.setObjectArray(lignes);
    // Selection indexes are positions in the list, so those of the former rows would point at
    // other students in the new one.
    oconstEOD.clearSelection();
    ui_->oconstTBV->reloadData();
    compter();
}

void OC2IINPartie::compter() { ui_->oconstTCombien->setText(QString::number(oconstEOD.count())); }

void OC2IINPartie::selectionnerNiveau()
{
    if (oconstEOD.count() == 0) {
        alerter(kAttention, QStringLiteral("Il n'y a pas d'Inscriptions pour la SELECTION !"));
        return;
    }
    QList<int> toutes;
    for (int i = 0; i < oconstEOD.count(); ++i)
        toutes << i;
    ui_->oconstTBV->selectRowIndexes(toutes, false);
}

// Each chain follows the order of the kept rows, so the positions must stay aligned: a row is
// skipped in all four or in none. Registrations 12 and 15 with versions 3 and 1 give "12$15$$" and
// "12$3$15$1$$". With no row kept each chain is still "$", which is why gardees, and not an empty
// text, tells that there is nothing to validate.
OC2IINPartie::Chaines OC2IINPartie::construireChaines(const QList<RecordPtr>& lignes) const
{
    KVAConversions& c = app()->conversions();
    Chaines ch;
    for (const RecordPtr& r : lignes) {
        const QVariant dispense = r->valueForKey(QStringLiteral("imrecDispense"));
        if (dispenseEcartee(dispense))
            continue;
        ch.idipl += c.recupererChaine(r->valueForKey(QStringLiteral("idiplNumero"))) + QLatin1Char('$');
        ch.versions += QStringLiteral("%1$%2$").arg(c.recupererChaine(r->valueForKey(QStringLiteral("idiplNumero"))))
                           .arg(r->valueForKey(QStringLiteral("ic2iVersion")).toLongLong());
        ch.disp += c.recupererChaine(dispense) + QLatin1Char('$') + c.recupererChaine(r->valueForKey(QStringLiteral("imrecEtat"))) + QLatin1Char('$');
        ch.notes += c.recupererNotePourBase(r->valueForKey(QStringLiteral("imrecSession1"))) + QLatin1Char('$')
                    + c.recupererNotePourBase(r->valueForKey(QStringLiteral("imrecSession2Affichage"))) + QLatin1Char('$');
        ++ch.gardees;
    }
    ch.idipl += QLatin1Char('$');
    ch.versions += QLatin1Char('$');
    ch.disp += QLatin1Char('$');
    ch.notes += QLatin1Char('$');
    return ch;
}

// Goes from selection to question, chains, procedure and reload. Every early return before the
// procedure call leaves the database and the list as they were.
void OC2IINPartie::validerNiveau(int partie)
{
    if (oconstEOD.count() == 0) {
        alerter(kAttention, QStringLiteral("Il n'y a pas d'Inscriptions pour la SELECTION !"));
        return;
    }
    // The selected rows in display order.
    QList<RecordPtr> choisies;
    const auto& affichees = oconstEOD.displayedObjects();
    QList<int> indexes = oconstEOD.selectionIndexes();
    // The indexes are sorted so that the chains follow the list from top to bottom, whatever order
    // the rows were selected in.
    std::sort(indexes.begin(), indexes.end());
    for (int i : indexes)
        if (i >= 0 && i < affichees.size())
            choisies << affichees[i];
    if (choisies.isEmpty()) {
        alerter(kAttention, QStringLiteral("Il n'y a pas d'Inscriptions dans la SELECTION !"));
        return;
    }
    if (ui::Alert::run(QStringLiteral("MODIFICATION"),
                       QStringLiteral("Confirmez-vous la Validation de la Partie %1 pour %2 Etudiant(s)?").arg(partie).arg(choisies.size()),
                       QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    const Chaines ch = construireChaines(choisies);
    // Empty chains would validate nothing: say so rather than call the database for nothing.
    if (ch.gardees == 0) {
        alerter(kAttention, QStringLiteral("Aucune des inscriptions sélectionnées n'est à valider (dispenses 3, 8, 9 ou 99) !"));
        return;
    }
    // First try without permission to take certificates back. A refusal with the code kRetrait
    // leads to the second question; any other failure goes straight to the test on fait below.
    bool fait = executerProcedureValider(ch, partie);
    if (!fait && app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("Erreur")).toString() == kRetrait) {
        // Certificates this validation gave, and the marks no longer give: taken back only when
        // the user says so.
        bool lu = false;
        // The number is the first word of the message: "3 abc" gives 3. When that word is not a
        // number, lu stays false and the question says "Des" instead of a count.
        const int nombre = app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("Message")).toString().section(QLatin1Char(' '), 0, 0).toInt(&lu);
        if (ui::Alert::run(QStringLiteral("MODIFICATION"),
                           QStringLiteral("%1 certificat(s) obtenu(s) ne le sont plus : les retirer ?").arg(lu ? QString::number(nombre) : QStringLiteral("Des")),
                           QStringLiteral("NON"), QStringLiteral("OUI"))
            != ui::AlertAnswer::Alternate)
            return;
        // The same chains are sent again, with the versions read when the list was loaded, so the
        // second call covers exactly the rows of the first.
        fait = executerProcedureValider(ch, partie, true);
    }
    // Reached after either call; the result read here is that of the last procedure run. Other
    // failures leave the list and its selection in place.
    if (!fait) {
        // A student saved by another user since the list was loaded: the list as stored now.
        if (refusPourVersion(app()->superDataBus()->myExecutedProcResult()))
            selectionnerEOD(myEntete, myParite);
        return;
    }
    // Logged after a success alone, as year, header and part: 2023, 45 and 2 give "2023-45-2".
    app()->repercuterMouchard(QStringLiteral("%1-%2-%3").arg(app()->recupererChaine(app()->anneeReference())).arg(myEntete).arg(partie), kTable,
                              QStringLiteral("VALIDER"));
    app()->mettreAJourLesAutresModules(kTable);
    // The list shows the registrations as the database now holds them.
    selectionnerEOD(myEntete, myParite);
}

bool OC2IINPartie::executerProcedureValider(const Chaines& ch, int partie, bool retirer)
{
    // The right is checked here rather than in validerNiveau, so the second call, which takes
    // certificates back, passes through it as well.
    if (!c2i::verifierDroitC2I())
        return false;
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdInsIc2I"),
                                                    {{QStringLiteral("c2iekey"), myEntete},
                                                     {QStringLiteral("idiplchaine"), ch.idipl},
                                                     {QStringLiteral("dispchaine"), ch.disp},
                                                     {QStringLiteral("ic2ichaine"), ch.notes},
                                                     {QStringLiteral("versionchaine"), ch.versions},
                                                     {QStringLiteral("ic2iniveau"), partie},
                                                     {QStringLiteral("ic2iparite"), myParite},
                                                     {QStringLiteral("fannkey"), app()->anneeReference()},
                                                     {QStringLiteral("retirer"), retirer ? 1 : 0}},
                                                    QString(), retirer ? QStringList() : QStringList{kRetrait});
}

void OC2IINPartie::imprimer()
{
    if (oconstEOD.count() > 0)
        constructReportPDF();
}

// The report model depends on the part number, and the rows are printed in their displayed order.
// The year reads "2023 / 2024" when anneeCivile is "NON", and "2023" otherwise.
QString OC2IINPartie::constructReportPDF()
{
    const QString annee = app()->recupererChaine(app()->anneeReference());
    const QVariantMap valeurs{
        {QStringLiteral("lUniversite"), app()->univLibelle()},
        {QStringLiteral("laDate"), QDateTime::currentDateTime().toTimeZone(app()->defaultTimeZone()).toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("lAnnee"), app()->anneeCivile() == QLatin1String("NON") ? QStringLiteral("%1 / %2").arg(annee).arg(annee.toInt() + 1) : annee}};
    return app()->printPDF(modele(), documents::RecordRows(oconstEOD.displayedObjects()), valeurs);
}

void OC2IINPartie::exporter()
{
    // Each exported row adds at least its separators and a line break, so an empty text means that
    // no row was kept.
    const QString texte = construireDonnees();
    if (texte.isEmpty()) {
        alerter(kAttention, QStringLiteral("Il n'y a aucune inscription à exporter (liste vide ou aucune dispense exportable) !"));
        return;
    }
    app()->exporterElements(texte);
}

// Writes one line per exportable row: number, name, first name and mail address. The address needs
// the account number, the mail name and the domain together; if one is empty the line still ends
// with its third ";", so the fourth field is there but empty.
QString OC2IINPartie::construireDonnees() const
{
    KVAConversions& c = app()->conversions();
    QString texte;
    for (const RecordPtr& r : oconstEOD.displayedObjects()) {
        if (!dispenseExportee(r->valueForKey(QStringLiteral("imrecDispense"))))
            continue;
        const QString numero = c.recupererChaine(r->valueForKey(QStringLiteral("etudNumero")));
        const QString nom = c.recupererChaine(r->valueForKey(QStringLiteral("adrNom")));
        const QString prenom = c.recupererChaine(r->valueForKey(QStringLiteral("adrPrenom")));
        const QString compte = c.recupererChaine(r->valueForKey(QStringLiteral("cptOrdre")));
        const QString email = c.recupererChaine(r->valueForKey(QStringLiteral("cptEmail")));
        const QString domaine = c.recupererChaine(r->valueForKey(QStringLiteral("cptDomaine")));
        texte += champFichier(numero) + QLatin1Char(';') + champFichier(nom) + QLatin1Char(';') + champFichier(prenom) + QLatin1Char(';');
        if (!compte.isEmpty() && !email.isEmpty() && !domaine.isEmpty())
            texte += champFichier(email + QLatin1Char('@') + domaine);
        texte += QLatin1Char('\n');
    }
    return texte;
}

// The count on screen is that of the list, not of the selection, so a selection change has nothing
// to update.
void OC2IINPartie::tableViewSelectionDidChange(ui::TableView*) {}

void OC2IINPartie::tableViewWillDisplayCell(ui::TableView*, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    cell.font = QFont(QStringLiteral("Helvetica"), 12);
    cell.textColor = Qt::black;
    // Selected rows get no background of their own, which would cover the selection highlight, and
    // they keep the black text set above whatever their code.
    if (oconstEOD.selectionIndexes().contains(row)) {
        cell.drawsBackground = false;
        return;
    }
    const auto& lignes = oconstEOD.displayedObjects();
    // A row outside the displayed list is treated as code 0 and gets the colour of the part.
    const qlonglong d = row >= 0 && row < lignes.size() ? code(lignes[row]->valueForKey(QStringLiteral("imrecDispense"))) : 0;
    QColor fond = couleur(niveau_);
    if (d == 3 || d == 8) {
        fond = Qt::blue;
        cell.textColor = Qt::white;
    } else if ((d >= 4 && d <= 7) || (d >= 12 && d <= 15)) {
        fond = QColor(255, 165, 0);
    } else if (d == 9) {
        fond = Qt::red;
        cell.textColor = Qt::white;
    } else if (d == 20) {
        fond = QColor(128, 0, 128);
        cell.textColor = Qt::white;
    }
    cell.backgroundColor = fond;
    cell.drawsBackground = true;
}

// Takes the place of the sort by header click, which the constructor turns off.
void OC2IINPartie::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}
