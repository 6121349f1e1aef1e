/*
 * Gives the windows that work by semester parity their common base: the parity cells and the title
 * that follows them, the hold on the application while on screen, and one setup for their tables.
 * monter comes first, since it creates the matrix and the holder that the display and parity
 * methods use. charger then makes the window the delegate of its tables and goes back to parity 1.
 */
#include "OIPedagogiqueParite.h"

#include "ControlHelpers.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "ui/Matrix.h"

#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>

OIPedagogiqueParite::~OIPedagogiqueParite() { detruire(); }

// May run twice, once from the derived destructor and once from this class's own. The QPointer
// turns null when the panel is deleted, so the second run skips the block and deletes nothing.
void OIPedagogiqueParite::detruire()
{
    if (oconstPanel_) {
        // A window that goes while open gives the application back, as a closing does.
        oconstPanel_->hide();
        // The tables are detached before they die, so that none calls back a delegate already
        // being destroyed.
        for (ui::TableView* t : oconstPanel_->findChildren<ui::TableView*>())
            t->setTableViewDelegate(nullptr);
    }
    delete oconstPanel_;
}

void OIPedagogiqueParite::monter(QWidget* panneau, QWidget* zoneSemestre, QLineEdit* titre)
{
    oconstPanel_ = panneau;
    titre_ = titre;
    oconstTSemestre_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::PushButton, zoneSemestre);
    oconstTSemestre_->setObjectName(QStringLiteral("oconstTSemestre"));
    oconstTSemestre_->addCell(0, 0, {}, 1);
    oconstTSemestre_->addCell(0, 1, {}, 0);
    ControlHelpers::titrerParites(oconstTSemestre_);
    oconstTSemestre_->selectCellAtRow(0, 0);
    zoneSemestre->layout()->addWidget(oconstTSemestre_);
    gelant_ = new PanneauGelant(oconstPanel_, this);
}

void OIPedagogiqueParite::charger()
{
    TVSetEnabled = true;
    for (ui::TableView* t : oconstPanel_->findChildren<ui::TableView*>())
        t->setTableViewDelegate(this);
    titre_->clear();
    mySemestre = 1;
}

bool OIPedagogiqueParite::peutAfficher() const { return gelant_->peutAfficher(); }

void OIPedagogiqueParite::montrer() { gelant_->afficher(); }

// The application is released first, and the flag is read afterwards, so a change made to it by
// the release counts in the answer.
bool OIPedagogiqueParite::windowShouldClose()
{
    gelant_->fermer();
    return TVSetEnabled;
}

// Without a selected cell the parity falls back to 1 and the title is left empty.
void OIPedagogiqueParite::selectionnerSemestres()
{
    ControlHelpers::titrerParites(oconstTSemestre_);
    QAbstractButton* choisie = oconstTSemestre_->selectedCell();
    mySemestre = choisie ? ui::Matrix::tag(choisie) : 1;
    titre_->setText(choisie ? choisie->text() : QString());
}

bool OIPedagogiqueParite::changerDeParite() { return ControlHelpers::choisirSemestre(oconstTSemestre_, mySemestre, titre_); }

Superviseur* OIPedagogiqueParite::app() const { return Superviseur::superviseur(); }

QList<orm::RecordPtr> OIPedagogiqueParite::chercher(const QString& entite, const orm::QualifierPtr& q)
{
    // Without a supervisor or a data bus the callers get an empty list, the same as a search that
    // finds nothing.
    if (!app() || !app()->superDataBus())
        return {};
    return app()->superDataBus()->fetchEntityName(entite, q, {});
}

void OIPedagogiqueParite::preparer(ui::TableView* table, orm::DisplayGroup* groupe, const QList<ui::TableColumn>& colonnes, bool plusieurs)
{
    groupe->setSelectsFirstObjectAfterFetch(false);
    table->setDisplayGroup(groupe);
    table->setColumns(colonnes);
    table->setSortsOnHeaderClick(false);
    // Header clicks do not sort, so moving a column is the user's way to sort: the move reaches
    // tableViewColumnDidMove, which sorts by the new column order.
    table->horizontalHeader()->setSectionsMovable(true);
    table->verticalHeader()->hide();
    table->setSelectionMode(plusieurs ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// The first key is the main one and the later ones break ties, all ascending.
orm::SortOrderings OIPedagogiqueParite::tri(const QStringList& cles)
{
    orm::SortOrderings s;
    for (const QString& c : cles)
        s << orm::SortOrdering::ascending(c);
    return s;
}

ui::TableColumn OIPedagogiqueParite::colonne(const char* cle, const char* titre, int largeur)
{
    // Keys are read as Latin-1 but titles as UTF-8, so that accented titles come out right.
    return {QLatin1String(cle), QString::fromUtf8(titre), {}, Qt::AlignLeft | Qt::AlignVCenter, largeur};
}

void OIPedagogiqueParite::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}
