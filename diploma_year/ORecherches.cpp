/*
 * Runs the search windows for students, units and elements on one shared path. Each concrete
 * constructor builds its panel and passes the widgets, columns and sort keys to lier(), which must
 * happen before any other method uses them. A click or the Return key then leads to
 * selectionnerEOD(), which builds a qualifier, fetches the records and puts them in the display
 * group behind the table. Subclasses supply the entity, the conditions, the refusal text and the
 * steps before and after the fetch. The table reports selection, painting and column moves back
 * once load() has made the window its delegate.
 */
#include "ORecherches.h"

#include "ControlHelpers.h"
#include "OGestionRecherches.h"
#include "Superviseur.h"
#include "ui/Alert.h"
#include "ui_ORechercheEc.h"
#include "ui_ORechercheEtudiant.h"
#include "ui_ORechercheUe.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

using orm::Qualifier;
using orm::QualifierPtr;
using orm::SortOrdering;

namespace {
Superviseur* app() { return Superviseur::superviseur(); }

// Key path that leads from a fetched record to its diploma. It ends with a dot because the
// attribute name is appended directly, as in kSpecialite + "fgraCode".
const QString kSpecialite = QStringLiteral("toVrelFormationSpecialisation.toVrelFormationDiplome.");
} // namespace

// ---------------------------------------------------------------------------------------------
// Shared

ORecherche::ORecherche(QObject* parent) : OFenetre(parent), oconstEOD_(new orm::DisplayGroup(this)) {}

// The panels are created without a Qt parent, so nothing else deletes them and this destructor has
// to.
ORecherche::~ORecherche()
{
    // Detach the delegate first, so that the table cannot call back into this half-destroyed
    // object while the panel goes away. The test covers a window on which lier() never ran.
    if (tbv_)
        tbv_->setTableViewDelegate(nullptr);
    delete panel_;
}

// Stores the widgets of a concrete window and sets up its table; subclass constructors call it
// once setupUi() has created those widgets. The panel passes into this object's ownership. The
// order of tri is the order of the sort, the first key being the main one.
void ORecherche::lier(QWidget* panel, ui::TableView* tbv, QLineEdit* numero, QLineEdit* texte, QPushButton* chercher,
                      const QList<ui::TableColumn>& colonnes, const QStringList& tri)
{
    panel_ = panel;
    tbv_ = tbv;
    numero_ = numero;
    texte_ = texte;
    chercher_ = chercher;
    orm::SortOrderings ordres;
    for (const QString& cle : tri)
        ordres << SortOrdering::ascending(cle);
    oconstEOD_->setSortOrderings(ordres);
    tbv_->setDisplayGroup(oconstEOD_);
    tbv_->setColumns(colonnes);
    tbv_->setSelectionMode(QAbstractItemView::SingleSelection);
    tbv_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Header clicks do not sort here; the user drags columns instead, and tableViewColumnDidMove()
    // sorts after the move.
    tbv_->setSortsOnHeaderClick(false);
    tbv_->horizontalHeader()->setSectionsMovable(true);
    connect(chercher_, &QPushButton::clicked, this, [this] { selectionnerEOD(); });
    connect(numero_, &QLineEdit::returnPressed, this, [this] { selectionnerEOD(); });
    connect(texte_, &QLineEdit::returnPressed, this, [this] { selectionnerEOD(); });
}

// The delegate is set here and not in lier(), so the table does not call this object while its
// constructor is still running.
void ORecherche::load()
{
    TVSetEnabled_ = true;
    tbv_->setTableViewDelegate(this);
}

// A panel that is already visible is left as it is, neither raised nor activated.
void ORecherche::afficher()
{
    if (panel_->isVisible())
        return;
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

// Common search for all windows. With both criteria empty it warns and returns before touching the
// qualifier or the display group, so the previous result stays on screen.
void ORecherche::selectionnerEOD()
{
    const QString numero = app()->recupererChaine(numero_->text());
    const QString texte = app()->recupererChaine(texte_->text());
    if (numero.isEmpty() && texte.isEmpty()) {
        ui::Alert::run(QStringLiteral("PROBLEME..."), refus(), QStringLiteral("OK"));
        return;
    }
    // Every search is limited to the reference year; the condition on the number or the text is
    // added to this one with "and".
    myQualifier = Qualifier::parse(QStringLiteral("toVrelFormationAnnee.fannDebut = %@"), {app()->anneeReference()});
    // The number wins when both fields are filled.
    if (!numero.isEmpty()) {
        myQualifier = Qualifier::andOf({myQualifier, conditionNumero(numero.toInt())});
        // The hook may clear the input fields, which is harmless at this point because both values
        // were copied above.
        avantRecherche(true);
    } else {
        // Conditions receive the text in upper case, so a subclass must compare it with upper-case
        // data: "dup" arrives as "DUP".
        myQualifier = Qualifier::andOf({myQualifier, conditionTexte(texte.toUpper())});
        avantRecherche(false);
    }
    myResult = app()->superDataBus()->fetchEntityName(entite(), myQualifier, {});
    oconstEOD_->setObjectArray(myResult);
    tbv_->reloadData();
    // Runs after the group has been refilled, because ORechercheCode reads its first displayed
    // record.
    apresRecherche();
}

// Copies the table's selected row into the display group. The group is cleared first, so it keeps
// no selection when the table has none (row -1) or the group is empty.
void ORecherche::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table != tbv_)
        return;
    oconstEOD_->clearSelection();
    myIndex = tbv_->selectedRow();
    // A row beyond the end of the group falls back to the first record: with 3 records, row 2
    // stays 2 but row 7 becomes 0.
    if (myIndex > -1 && oconstEOD_->count() > 0)
        oconstEOD_->setSelectionIndexes({myIndex >= oconstEOD_->count() ? 0 : myIndex});
}

// Default painting: the selected row gets no cell background of its own, while the other rows take
// the table's background colour and black text.
void ORecherche::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    if (row == table->selectedRow()) {
        cell.drawsBackground = false;
        return;
    }
    cell.backgroundColor = table->palette().color(table->backgroundRole());
    cell.textColor = Qt::black;
    cell.drawsBackground = true;
}

void ORecherche::tableViewColumnDidMove(ui::TableView* table) { table->sortByColumnOrder(); }

// ---------------------------------------------------------------------------------------------
// Students

ORechercheEtudiant::ORechercheEtudiant(QObject* parent) : ORecherche(parent), ui_(std::make_unique<Ui::ORechercheEtudiant>())
{
    auto* panel = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(panel);
    lier(panel, ui_->oconstTBV, ui_->oconstTNumero, ui_->oconstTNom, ui_->oconstBChercher,
         {{QStringLiteral("etudNumero"), QStringLiteral("Numéro")},
          {QStringLiteral("adrNom"), QStringLiteral("Nom")},
          {QStringLiteral("adrPrenom"), QStringLiteral("Prénom")},
          {QStringLiteral("etudNomMarital"), QStringLiteral("Nom marital")},
          {QStringLiteral("fgraCode"), QStringLiteral("Grade")},
          {QStringLiteral("fdipAbreviation"), QStringLiteral("Diplôme")},
          {QStringLiteral("idiplAnneeSuivie"), QStringLiteral("Niveau")},
          {QStringLiteral("idiplTypeInscription"), QStringLiteral("Type")},
          {QStringLiteral("resCode"), QStringLiteral("Résultat")}},
         {QStringLiteral("adrNom"), QStringLiteral("adrPrenom"), QStringLiteral("idiplTypeInscription"), QStringLiteral("resCode")});
}

// Defined in this file, where the generated Ui header is included, so that the Ui type is complete
// when it is deleted.
ORechercheEtudiant::~ORechercheEtudiant() = default;

QString ORechercheEtudiant::refus() const
{
    return QStringLiteral("Il faut saisir l'un ou l'autre des CRITERES (Numéro ou Identité) !");
}

QualifierPtr ORechercheEtudiant::conditionNumero(int numero) const
{
    return Qualifier::parse(QStringLiteral("etudNumero = %d"), {numero});
}

// Searches by the beginning of the name, in either the usual or the married name: "dup" typed in
// the field gives the pattern "DUP*" for both.
QualifierPtr ORechercheEtudiant::conditionTexte(const QString& texte) const
{
    const QString debut = texte + QLatin1Char('*');
    return Qualifier::parse(QStringLiteral("(adrNom like %@ or etudNomMarital like %@)"), {debut, debut});
}

// Replaces the default painting with the shared helper, which also receives the display group, and
// leaves cells of another table untouched.
void ORechercheEtudiant::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    if (table == oconstTBV())
        ControlHelpers::tableViewWillDisplayCell(table, cell, column, row, oconstEOD());
}

// ---------------------------------------------------------------------------------------------
// Units and elements

ORechercheCode::ORechercheCode(QObject* parent, const QString& prefixe) : ORecherche(parent), prefixe_(prefixe) {}

// The code field takes the role of the text criterion in lier(). The label field is kept apart
// because it only shows a result: it is never read as a criterion, and Return in it starts no
// search.
void ORechercheCode::lierCode(QWidget* panel, ui::TableView* tbv, QLineEdit* numero, QLineEdit* code, QLineEdit* libelle,
                              QPushButton* chercher, const QList<ui::TableColumn>& colonnes, const QStringList& tri)
{
    libelle_ = libelle;
    lier(panel, tbv, numero, code, chercher, colonnes, tri);
}

QString ORechercheCode::refus() const
{
    return QStringLiteral("Il faut saisir l'un ou l'autre des CRITERES (Numéro ou Code) !");
}

// The prefix selects the attribute, so one class serves both windows: with "mue" and 123 the
// condition is "mueKey = 123", with "mec" it is "mecKey = 123".
QualifierPtr ORechercheCode::conditionNumero(int numero) const
{
    return Qualifier::parse(prefixe_ + QStringLiteral("Key = %d"), {numero});
}

// Compares the whole code, unlike the student search by beginning of name. The text is already in
// upper case, which is why it is matched against the CodeUpper attribute.
QualifierPtr ORechercheCode::conditionTexte(const QString& texte) const
{
    return Qualifier::parse(prefixe_ + QStringLiteral("CodeUpper = %@"), {texte});
}

// Removes what no longer matches the coming result. A search by number also clears the code, since
// that code was ignored; a search by code keeps it.
void ORechercheCode::avantRecherche(bool parNumero)
{
    if (parNumero)
        texte_->clear();
    libelle_->clear();
}

// Fills the code and label from the first record in display order. When nothing is found, the
// label stays empty, and so does the code after a search by number.
void ORechercheCode::apresRecherche()
{
    if (oconstEOD()->count() == 0)
        return;
    const orm::RecordPtr premier = oconstEOD()->displayedObjects().first();
    texte_->setText(app()->recupererChaine(premier->valueForKey(prefixe_ + QStringLiteral("Code"))));
    libelle_->setText(app()->recupererChaine(premier->valueForKey(prefixe_ + QStringLiteral("Libelle"))));
}

namespace {
// Columns common to units and elements, showing where each one is placed in the diplomas.
QList<ui::TableColumn> colonnesPlacement()
{
    return {{kSpecialite + QStringLiteral("fgraCode"), QStringLiteral("Grade")},
            {kSpecialite + QStringLiteral("fdipAbreviation"), QStringLiteral("Diplôme")},
            {QStringLiteral("fhabNiveau"), QStringLiteral("Niveau")},
            {QStringLiteral("mparLibelle"), QStringLiteral("Parcours")},
            {QStringLiteral("msemOrdre"), QStringLiteral("Semestre")}};
}
// The semester is displayed but is not a sort key. The element window appends the unit code as its
// last key.
QStringList triPlacement()
{
    return {kSpecialite + QStringLiteral("fgraCode"), kSpecialite + QStringLiteral("fdipAbreviation"), QStringLiteral("fhabNiveau"),
            QStringLiteral("mparLibelle")};
}
} // namespace

ORechercheUe::ORechercheUe(QObject* parent) : ORechercheCode(parent, QStringLiteral("mue")), ui_(std::make_unique<Ui::ORechercheUe>())
{
    auto* panel = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(panel);
    lierCode(panel, ui_->oconstTBV, ui_->oconstTNumero, ui_->oconstTCode, ui_->oconstTLibelle, ui_->oconstBChercher, colonnesPlacement(),
             triPlacement());
}

ORechercheUe::~ORechercheUe() = default;

// The prefix "mec" must match the start of the record's Key, Code, CodeUpper and Libelle
// attributes, since the base class builds their names from it.
ORechercheEc::ORechercheEc(QObject* parent) : ORechercheCode(parent, QStringLiteral("mec")), ui_(std::make_unique<Ui::ORechercheEc>())
{
    auto* panel = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(panel);
    auto colonnes = colonnesPlacement();
    colonnes << ui::TableColumn{QStringLiteral("mueCode"), QStringLiteral("U.E.")};
    lierCode(panel, ui_->oconstTBV, ui_->oconstTNumero, ui_->oconstTCode, ui_->oconstTLibelle, ui_->oconstBChercher, colonnes,
             triPlacement() << QStringLiteral("mueCode"));
}

ORechercheEc::~ORechercheEc() = default;

// Ties each window name to a function that creates the window with the given manager as parent.
// The names repeat those in the menu of OGestionRecherches, so change them in both places
// together.
void enregistrerFenetresRecherches()
{
    enregistrerFenetre(QStringLiteral("ORechercheEtudiant"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<ORechercheEtudiant>(g); });
    enregistrerFenetre(QStringLiteral("ORechercheUe"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<ORechercheUe>(g); });
    enregistrerFenetre(QStringLiteral("ORechercheEc"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<ORechercheEc>(g); });
}
