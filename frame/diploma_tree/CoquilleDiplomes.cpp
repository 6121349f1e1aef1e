/*
 * Builds and serves what the diploma windows have in common: a radio choice of type, the tree, and
 * a table fed by diplomeEOD_. A change of type is stored in fdipType_ and then rebuilds the tree.
 * A notice posted by the tree goes to the derived class's executerNotification, and a row chosen
 * in the table is carried back into the group by retenirLigneChoisie. The derived class has to
 * call construire before the type choice exists, and detacher before its widgets go.
 */
#include "CoquilleDiplomes.h"

#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QHeaderView>

using orm::SortOrdering;

void configurerTableDesDiplomes(ui::TableView* table, orm::DisplayGroup* group)
{
    group->setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelFormationDiplome.fdomCode")),
                             SortOrdering::ascending(QStringLiteral("toVrelFormationDiplome.fgraCode")),
                             SortOrdering::ascending(QStringLiteral("toVrelFormationDiplome.fdipMention")),
                             SortOrdering::ascending(QStringLiteral("toVrelFormationDiplome.fdipSpecialite")),
                             SortOrdering::ascending(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"))});
    table->setDisplayGroup(group);
    table->setColumns({{QStringLiteral("toVrelFormationDiplome.fgraCode"), QStringLiteral("Grade"), {}, Qt::AlignCenter, 50},
                       {QStringLiteral("toVrelFormationHabilitation.fhabNiveau"), QStringLiteral("Niv."), {}, Qt::AlignCenter, 40},
                       {QStringLiteral("toVrelFormationDiplome.fdipLibelle"), QStringLiteral("Diplôme"), {}, Qt::AlignLeft | Qt::AlignVCenter, 150},
                       {QStringLiteral("toVrelFormationSpecialisation.fspnLibelle"), QStringLiteral("Spécialité"), {}, Qt::AlignLeft | Qt::AlignVCenter, 150}});
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Header clicks leave the order alone, so the sort set on the group above stays in force. It
    // uses the domain code and the mention, which no column shows.
    table->setSortsOnHeaderClick(false);
    table->setFont(ui::fontNamed(QStringLiteral("Helvetica-Bold"), 12));
    // Rows 15 points high.
    table->verticalHeader()->setDefaultSectionSize(qRound(15.0 * table->logicalDpiY() / 72.0));
    table->horizontalHeader()->setStretchLastSection(true);
}

CoquilleDiplomes::CoquilleDiplomes(QObject* parent) : QObject(parent) {}

CoquilleDiplomes::~CoquilleDiplomes() { detacher(); }

void CoquilleDiplomes::construire(QWidget* typeBox, QBoxLayout* typeLayout, const QString& nomType, QLayout* arbreLayout,
                                  ui::TableView* table)
{
    type_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, typeBox);
    type_->setObjectName(nomType);
    type_->addCell(0, 0, QStringLiteral("L.M.D."), 0);
    type_->addCell(0, 1, QStringLiteral("Classiques"), 1);
    // Chosen before the action is connected below, so this first choice cannot rebuild the tree.
    // Column 0 agrees with the initial fdipType_.
    type_->selectCellAtRow(0, 0);
    typeLayout->addWidget(type_);
    typeLayout->addStretch();
    arbreLayout->addWidget(toUtilArbre_.view());
    table_ = table;
    configurerTableDesDiplomes(table, &diplomeEOD_);
    connect(type_, &ui::Matrix::action, this, [this] { dipTypeWillChange(); });
}

void CoquilleDiplomes::loadNotifications()
{
    // The tree is given as the sender, because another window's tree posts under the same name.
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("arbreDidChange"), &toUtilArbre_,
                                                                [this](const auto& n) { executerNotification(n); });
}

// A matrix with nothing chosen would answer a negative column; qMax turns that into 0.
int CoquilleDiplomes::typeChoisi() const { return type_ ? qMax(0, type_->selectedColumn()) : 0; }

void CoquilleDiplomes::dipTypeWillChange()
{
    const int type = typeChoisi();
    if (type == fdipType_)
        return;
    // Stored before the rebuild, because initialiserArbre reads fdipType_ to pick the rows.
    fdipType_ = type;
    initialiserArbre();
}

void CoquilleDiplomes::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    if (table && table->selectedRowIndexes().contains(row)) {
        cell.drawsBackground = false;
        return;
    }
    cell.textColor = UtilArbre::couleurParDefaut();
    cell.drawsBackground = true;
}

orm::RecordPtr CoquilleDiplomes::retenirLigneChoisie(ui::TableView* table)
{
    // Cleared first, so that returning nothing also leaves the group without a selection.
    diplomeEOD_.clearSelection();
    myIndex_ = table->selectedRow();
    if (myIndex_ < 0 || diplomeEOD_.count() == 0)
        return nullptr;
    // The empty group has already returned, so row 0 exists here: with 3 rows and a chosen row 5,
    // the index becomes 0.
    if (myIndex_ >= diplomeEOD_.count())
        myIndex_ = 0;
    diplomeEOD_.setSelectionIndexes({myIndex_});
    return diplomeEOD_.displayedObjects()[myIndex_];
}

void CoquilleDiplomes::detacher()
{
    // Can run twice, from the derived destructor and then from this class's own; table_ is a
    // QPointer, so a table destroyed in between reads as null and is skipped.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    if (table_)
        table_->setTableViewDelegate(nullptr);
}
