/*
 * Lets the user choose a certificate, a jury date and either everybody or one candidate, then
 * prints the matching rows as a PDF. The base window holds the choices and the checks; the two
 * derived windows add the view to query, the report template and the sorted group that receives
 * the rows. Opening the window fetches the certificates, and each change of certificate rebuilds
 * the jury list. On printing, selectionnerLignes turns the choices into a query and reports
 * refusals itself, and constructReportPDF runs only when it returned true.
 */
#include "OC2ICDocuments.h"

#include "UnSeulNumero.h"
#include "ControlHelpers.h"
#include "DroitC2I.h"
#include "FermetureDemandee.h"
#include "KVADataBusOC.h"
#include "MatricesRadio.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "documents/RowSource.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OC2ICDocuments.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QPushButton>

using orm::RecordPtr;
using orm::SortOrdering;

namespace c2i {

// The "de l'" is fixed, so the wording suits a name that starts with a vowel sound: "Président"
// and "Université" give "Président de l'Université".
QString premiereLigneChef(const QString& titre, const QString& universite) { return QStringLiteral("%1 de l'%2").arg(titre, universite); }

// Only the second word of the title is used, whatever follows it: "Le Président" gives "du
// Président", and so does "Le Président Adjoint". A title of one word, or an empty one, gives an
// empty line.
QString secondeLigneChef(const QString& titre)
{
    const QStringList morceaux = titre.split(QLatin1Char(' '));
    return morceaux.size() < 2 ? QString() : QStringLiteral("du %1").arg(morceaux.at(1));
}

// A civil year is printed alone, any other as a span of two: 2023 gives "2023" when anneeCivile is
// true and "2023 / 2024" when it is false.
QString anneeImprimee(const QVariant& annee, bool anneeCivile)
{
    const QString texte = annee.toString();
    return anneeCivile ? texte : QStringLiteral("%1 / %2").arg(texte).arg(annee.toInt() + 1);
}

} // namespace c2i

namespace {

const QString kSelection = QStringLiteral("Il n'y a rien dans la sélection !");

void erreur(const QString& message) { ui::Alert::run(QStringLiteral("ERREUR"), message, QStringLiteral("OK")); }

int tag(const ui::Matrix* m) { return matrices::tagChoisi(m); }

// The two numbers after the names keep people with the same name apart and in a stable order. With
// competences, a candidate has several rows; sorting by type and code last keeps those rows
// together and orders them within the candidate.
orm::SortOrderings triCandidats(bool avecCompetences)
{
    orm::SortOrderings t{SortOrdering::ascending(QStringLiteral("adrNom")), SortOrdering::ascending(QStringLiteral("adrPrenom")),
                         SortOrdering::ascending(QStringLiteral("etudNumero")), SortOrdering::ascending(QStringLiteral("persId"))};
    if (avecCompetences)
        t << SortOrdering::ascending(QStringLiteral("c2ioType")) << SortOrdering::ascending(QStringLiteral("c2ioCode"));
    return t;
}

} // namespace

OC2ICDocuments::OC2ICDocuments(const QString& titre, bool avecDocuments, QObject* parent)
    : OFenetre(parent), ui_(std::make_unique<Ui::OC2ICDocuments>())
{
    // Created without a parent, as a window of its own, so no Qt parent deletes it: the destructor
    // has to.
    oconstPanel_ = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(oconstPanel_);
    oconstPanel_->setWindowTitle(titre);
    qui_ = matrices::radio(ui_->quiBox, ui_->quiLayout, "quiMatrix",
                   {{QStringLiteral("Tous"), 0}, {QStringLiteral("Un étudiant"), 1}, {QStringLiteral("Une personne"), 2}});
    // The tags 0, 1 and 2 given here are the indexes used by selectionnerAttestations, so the
    // order of the choices and of its arrays must change together. Without documents no matrix is
    // built and its place in the form is hidden.
    if (avecDocuments)
        document_ = matrices::radio(ui_->documentBox, ui_->documentLayout, "documentMatrix",
                            {{QStringLiteral("Récépissés"), 0}, {QStringLiteral("Attestations"), 1}, {QStringLiteral("Attestations avec les compétences"), 2}});
    else {
        ui_->documentBox->hide();
        ui_->documentLabel->hide();
    }
    ui_->oconstTJury->setEditable(false);

    ocertificatEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("c2ieCode"))});
    // No certificate is chosen by the fetch itself; selectionChange sets the group's selection
    // from the row selected in the table.
    ocertificatEOD.setSelectsFirstObjectAfterFetch(false);
    ui::TableView* t = ui_->ocertificatTBV;
    t->setDisplayGroup(&ocertificatEOD);
    t->setColumns({{QStringLiteral("c2ieCode"), QStringLiteral("Code")}, {QStringLiteral("c2ieLibelle"), QStringLiteral("Libellé")}});
    // Clicking a header does not sort; the user sorts by moving columns, which
    // tableViewColumnDidMove handles.
    t->setSortsOnHeaderClick(false);
    t->horizontalHeader()->setSectionsMovable(true);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(15);
    t->setFont(QFont(QStringLiteral("Helvetica"), 12));
    t->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(qui_, &ui::Matrix::action, this, [this] { choisirQui(); });
    connect(ui_->imprimerButton, &QPushButton::clicked, this, [this] { validerAction(); });
    // The filter passes a request to close the window to windowShouldClose.
    oconstPanel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
    gel_ = new PanneauGelant(oconstPanel_, this);
}

OC2ICDocuments::~OC2ICDocuments()
{
    // The delegate is detached first, so that the table cannot call back into this half-destroyed
    // object while the panel and its child widgets are being deleted.
    ui_->ocertificatTBV->setTableViewDelegate(nullptr);
    delete oconstPanel_;
}

Superviseur* OC2ICDocuments::app() const { return Superviseur::superviseur(); }

// Puts the window in the state of the "Tous" choice, where neither number field can be typed in.
// The table gets its delegate only here, so selection changes reach this object only after load
// has run.
void OC2ICDocuments::load()
{
    TVSetEnabled = true;
    qui_->selectCellAtRow(0, 0);
    ui_->oconstTNumero->setEnabled(false);
    ui_->oconstTIndividu->setEnabled(false);
    ui_->responsabiliteField->setEnabled(true);
    ui_->responsableField->setEnabled(true);
    ui_->ocertificatTBV->setTableViewDelegate(this);
}

// The refusals come before any fetch, and the lists and header lines are filled before the panel
// is shown. The certificates are fetched again at each opening, so additions made since the last
// one appear.
void OC2ICDocuments::afficher()
{
    if (!app())
        return;
    if (!app()->aDroitPourC2I()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits pour le C2I !"), QStringLiteral("OK"));
        return;
    }
    // Already on screen, or another window holds the application.
    if (!gel_->peutAfficher())
        return;
    selectionnerEOD();
    // The head's lines are filled once; what the user typed stays for the next openings.
    if (ui_->chef1Field->text().isEmpty()) {
        const QString titre = app()->recupererChaine(app()->univTitre());
        ui_->chef1Field->setText(c2i::premiereLigneChef(titre, app()->recupererChaine(app()->univLibelle())));
        ui_->chef2Field->setText(c2i::secondeLigneChef(titre));
    }
    gel_->afficher();
}

// The fetch carries no condition on the certificates. selectionChange is called directly so that
// the key and the jury list match the new rows even if the table reports no change.
void OC2ICDocuments::selectionnerEOD()
{
    ocertificatEOD.setObjectArray(app()->superDataBus()->fetchArrayWithEOCSimple(app()->superEditingContext(), QStringLiteral("VrelC2IEntete"), nullptr));
    ui_->ocertificatTBV->reloadData();
    selectionChange();
}

// Brings the group's selection, the current key and the jury list into line with the table. With
// no row selected or no certificate, the key stays 0 and the group has no selection, which
// validerAction then refuses.
void OC2ICDocuments::selectionChange()
{
    myIndex = ui_->ocertificatTBV->selectedRow();
    myPrimaryKey = 0;
    ocertificatEOD.clearSelection();
    const int n = ocertificatEOD.displayedObjects().size();
    if (myIndex >= 0 && n > 0) {
        // A row number can be left over from a longer list: row 5 with only 3 certificates falls
        // back to the first one instead of reading past the end.
        if (myIndex >= n)
            myIndex = 0;
        ocertificatEOD.setSelectionIndexes({myIndex});
        myPrimaryKey = ocertificatEOD.displayedObjects().at(myIndex)->valueForKey(QStringLiteral("c2ieKey"));
    }
    selectionnerJury(myPrimaryKey);
}

// Rebuilds the list for one certificate and the reference year. Signals are blocked meanwhile, so
// clearing and refilling does not look like choices made by the user.
void OC2ICDocuments::selectionnerJury(const QVariant& c2ieKey)
{
    QComboBox* combo = ui_->oconstTJury;
    const QSignalBlocker bloque(combo);
    combo->clear();
    const QString separateur = ControlHelpers::itemSeparator();
    // This entry must stay at index 0: selectionnerLignes treats index 0 as no condition on the
    // jury.
    combo->addItem(QStringLiteral("TOUT%1TOUT").arg(separateur));
    const auto jurys = app()->superDataBus()->fetchArray(
        QStringLiteral("VrelC2IJury"), QStringLiteral("c2ieKey = %@ and fannKey = %@"), {c2ieKey, app()->anneeReference()},
        {SortOrdering::descending(QStringLiteral("c2ijPariteJury")), SortOrdering::ascending(QStringLiteral("c2ijDateJury"))});
    for (const RecordPtr& j : jurys) {
        const QDate d = j->valueForKey(QStringLiteral("c2ijDateJury")).toDate();
        // The date has to come first and in this form, since selectionnerLignes reads column 0 of
        // the chosen entry back as a date. A jury without a valid date gets an empty first column.
        combo->addItem((d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString()) + separateur
                       + app()->recupererChaine(j->valueForKey(QStringLiteral("c2ijParite"))));
    }
    combo->setCurrentIndex(0);
}

// Both fields are emptied and disabled before one is opened, so a number typed for a student can
// never remain behind when the choice moves to a person. Tag 0 leaves both closed.
void OC2ICDocuments::choisirQui()
{
    for (QLineEdit* f : {ui_->oconstTNumero, ui_->oconstTIndividu}) {
        f->clear();
        f->setEnabled(false);
    }
    QLineEdit* champ = tag(qui_) == 1 ? ui_->oconstTNumero : tag(qui_) == 2 ? ui_->oconstTIndividu : nullptr;
    if (champ) {
        champ->setEnabled(true);
        champ->setFocus();
        champ->selectAll();
    }
}

// Checks in order the certificate, the responsibility and the name of the person responsible,
// stopping at the first one missing. selectionnerLignes relies on the first check, because it uses
// the selected certificate without testing it for null.
void OC2ICDocuments::validerAction()
{
    if (ocertificatEOD.displayedObjects().isEmpty() || !ocertificatEOD.selectedObject()) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), kSelection, QStringLiteral("OK"));
        return;
    }
    if (app()->recupererChaine(ui_->responsabiliteField->text()).isEmpty())
        return erreur(QStringLiteral("Pas de Responsabilite a mettre sur l'Attestation..."));
    if (app()->recupererChaine(ui_->responsableField->text()).isEmpty())
        return erreur(QStringLiteral("Pas de Responsable a mettre sur l'Attestation..."));
    imprimer();
}

// Builds the condition and its values side by side: each added %@ needs its value appended at the
// same moment, in the same order. For one student and one jury the result is "c2ieKey = %@ and
// fannKey = %@ and dateJury = %@ and etudNumero = %@" with four values. Returns false after
// telling the user why, so callers just stop.
bool OC2ICDocuments::selectionnerLignes(orm::DisplayGroup& groupe, const QString& vue)
{
    QString format = QStringLiteral("c2ieKey = %@ and fannKey = %@");
    QVariantList valeurs{ocertificatEOD.selectedObject()->valueForKey(QStringLiteral("c2ieKey")), app()->anneeReference()};
    // Greater than 0 leaves out both the "TOUT" entry and -1, the index of a combo with no current
    // item.
    if (ui_->oconstTJury->currentIndex() > 0) {
        format += QStringLiteral(" and dateJury = %@");
        valeurs << app()->conversions().recupererDate(ControlHelpers::recupererValeur(0, ui_->oconstTJury));
    }
    // One candidate is asked by his number: a field without one names nobody, rather than every
    // candidate of the other kind.
    const int qui = tag(qui_);
    if (qui == 1 || qui == 2) {
        QLineEdit* champ = qui == 1 ? ui_->oconstTNumero : ui_->oconstTIndividu;
        // One candidate is one number: a list typed would print the first one's document alone.
        if (const QString refus = refusUnSeulNumero(champ->text(), qui == 1 ? QStringLiteral("d'étudiant") : QStringLiteral("de personne"));
            !refus.isEmpty()) {
            ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), refus, QStringLiteral("OK"));
            return false;
        }
        const QVariant numero = app()->conversions().recupererEntier(champ->text());
        // Zero and negative numbers are refused along with an empty field, so the query is not run
        // with a number that cannot name a candidate.
        if (foundation::isEmptyValue(numero) || numero.toLongLong() <= 0) {
            ui::Alert::run(QStringLiteral("IMPOSSIBLE..."),
                           qui == 1 ? QStringLiteral("Saisissez le numéro de l'étudiant !") : QStringLiteral("Saisissez le numéro de la personne !"),
                           QStringLiteral("OK"));
            return false;
        }
        format += qui == 1 ? QStringLiteral(" and etudNumero = %@") : QStringLiteral(" and persId = %@");
        valeurs << numero;
    }
    // No order is passed to the fetch: the groups received theirs from triCandidats in the
    // constructors of the derived windows.
    groupe.setObjectArray(app()->superDataBus()->fetchArray(vue, format, valeurs, {}));
    if (groupe.displayedObjects().isEmpty()) {
        erreur(QStringLiteral("Pas de Resultat pour les Criteres selectionnes..."));
        return false;
    }
    return true;
}

// The keys are the names under which the values are handed to printPDF, so renaming one here means
// renaming it in the templates as well. The certificate goes out under two keys with the same
// text, label then abreviation in brackets, and is empty when nothing is selected.
QVariantMap OC2ICDocuments::valeursNommees() const
{
    const RecordPtr c = ocertificatEOD.selectedObject();
    const QString certificat = c ? QStringLiteral("%1 (%2)").arg(app()->recupererChaine(c->valueForKey(QStringLiteral("c2ieLibelle"))),
                                                             app()->recupererChaine(c->valueForKey(QStringLiteral("c2ieAbreviation"))))
                                 : QString();
    return {{QStringLiteral("leCertificat1"), certificat},
            {QStringLiteral("leCertificat2"), certificat},
            {QStringLiteral("leDirecteur1"), app()->recupererChaine(ui_->chef1Field->text())},
            {QStringLiteral("leDirecteur2"), app()->recupererChaine(ui_->chef2Field->text())},
            {QStringLiteral("laVille"), app()->recupererChaine(app()->univVille())},
            {QStringLiteral("lUniversite"), app()->recupererChaine(app()->univLibelle())},
            {QStringLiteral("laDate"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))},
            {QStringLiteral("lAnnee"), c2i::anneeImprimee(app()->anneeReference(), app()->anneeCivile() != QLatin1String("NON"))},
            {QStringLiteral("leTitre"), app()->recupererChaine(ui_->responsabiliteField->text())},
            {QStringLiteral("lIdentite"), app()->recupererChaine(ui_->responsableField->text())}};
}

// The result is also kept in dernier_, which each new print replaces.
QString OC2ICDocuments::constructReportPDF(const QString& modele, const QList<RecordPtr>& lignes)
{
    dernier_ = app()->printPDF(modele, documents::RecordRows(lignes), valeursNommees());
    return dernier_;
}

void OC2ICDocuments::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table == ui_->ocertificatTBV)
        selectionChange();
}

void OC2ICDocuments::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    ControlHelpers::fondDeLigne(table, cell, row);
}

// The order of the columns is the sort order, so moving Libellé before Code sorts the certificates
// by label first.
void OC2ICDocuments::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}

// ---------------------------------------------------------------------------------------------

OC2ICAttestations::OC2ICAttestations(QObject* parent) : OC2ICDocuments(QStringLiteral("C2I : attestations"), true, parent)
{
    oconstEOD0.setSortOrderings(triCandidats(false));
    oconstEOD1.setSortOrderings(triCandidats(false));
    // Only this group sorts by competence as well, as its rows come from the view that goes with
    // the competence template.
    oconstEOD2.setSortOrderings(triCandidats(true));
}

// The view, the template and the group at one index belong together: choice 2 queries
// VVrelC2IAttestationPlus into oconstEOD2 and prints it with OC2ICAttestationsCompetences. A new
// document needs an entry in all three arrays, a radio button and a wider bound.
void OC2ICAttestations::selectionnerAttestations()
{
    static const char* vues[3] = {"VVrelC2IRecus", "VVrelC2IAttestation", "VVrelC2IAttestationPlus"};
    static const char* modeles[3] = {"OC2ICRecus", "OC2ICAttestations", "OC2ICAttestationsCompetences"};
    orm::DisplayGroup* groupes[3] = {&oconstEOD0, &oconstEOD1, &oconstEOD2};
    // Keeps the index inside the arrays whatever the matrix returns: -1 becomes 0, which means
    // receipts.
    const int d = qBound(0, tag(documentMatrix()), 2);
    if (selectionnerLignes(*groupes[d], QLatin1String(vues[d])))
        constructReportPDF(QLatin1String(modeles[d]), groupes[d]->displayedObjects());
}

OC2ICCertificats::OC2ICCertificats(QObject* parent) : OC2ICDocuments(QStringLiteral("C2I : certificats"), false, parent)
{
    oconstEOD.setSortOrderings(triCandidats(false));
}

// Certificates are drawn from the same view as the plain attestations; only the template differs,
// so a change to that view affects both windows.
void OC2ICCertificats::selectionnerCertificats()
{
    if (selectionnerLignes(oconstEOD, QStringLiteral("VVrelC2IAttestation")))
        constructReportPDF(QStringLiteral("OC2ICCertificats"), oconstEOD.displayedObjects());
}
