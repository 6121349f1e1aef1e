/*
 * Carries the life of a panel from its installation to the audit of a change. A subclass passes
 * its dialog, table and fields to installer, then load makes this object the table's delegate.
 * From there a selected row goes by index into rechercheEOD_, whose selected object fills the
 * fields. After a successful change the subclass sets myPrimaryKey and calls terminer.
 */
#include "F1_Reparation.h"

#include "ControlHelpers.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "ui/Alert.h"

#include <QDialog>
#include <QLineEdit>

namespace {
Superviseur* application() { return Superviseur::superviseur(); }
const QString kTable = QStringLiteral("VREL_INSCRIPTION_ETUDIANT");
} // namespace

// Namesakes end up next to each other, told apart by registration type and then by status.
F1_Reparation::F1_Reparation(orm::DisplayGroup* etudiantEOD, QObject* parent) : QObject(parent), etudiantEOD_(etudiantEOD)
{
    rechercheEOD_.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("adrNom")), orm::SortOrdering::ascending(QStringLiteral("adrPrenom")),
                                    orm::SortOrdering::ascending(QStringLiteral("idiplTypeInscription")),
                                    orm::SortOrdering::ascending(QStringLiteral("resCode"))});
}

F1_Reparation::~F1_Reparation()
{
    // The panel goes without giving back an application that may be going too.
    gelant_.reset();
    // The table lives until the panel is deleted below. Detached first, it cannot call back into
    // an object that is being destroyed.
    if (rechercheTBV_)
        rechercheTBV_->setTableViewDelegate(nullptr);
    delete recPanel_;
}

// Must run before load, which uses the table without testing it. estAffiche and montrer do test
// gelant_, so they do nothing harmful before this call.
void F1_Reparation::installer(QDialog* panel, ui::TableView* table, const Champs& champsChoisis)
{
    recPanel_ = panel;
    rechercheTBV_ = table;
    choisis_ = champsChoisis;
    gelant_ = std::make_unique<PanneauGelant>(panel);
    table->setColumns({{QStringLiteral("adrNom"), QStringLiteral("Nom"), {}, Qt::AlignLeft | Qt::AlignVCenter, 150},
                       {QStringLiteral("adrPrenom"), QStringLiteral("Prénom"), {}, Qt::AlignLeft | Qt::AlignVCenter, 110},
                       {QStringLiteral("etudNumero"), QStringLiteral("Numéro"), {}, Qt::AlignCenter, 80},
                       {QStringLiteral("idiplTypeInscription"), QStringLiteral("Type"), {}, Qt::AlignCenter, 45},
                       {QStringLiteral("resCode"), QStringLiteral("Statut"), {}, Qt::AlignCenter, 45},
                       {QStringLiteral("fgraCode"), QStringLiteral("Grade"), {}, Qt::AlignCenter, 45},
                       {QStringLiteral("idiplAnneeSuivie"), QStringLiteral("Niveau"), {}, Qt::AlignCenter, 50},
                       {QStringLiteral("fdipAbreviation"), QStringLiteral("Diplôme"), {}, Qt::AlignLeft | Qt::AlignVCenter, 90}});
    // Selected row numbers are passed to rechercheEOD_ as indexes, so the table must keep the same
    // order as the group.
    table->setSortsOnHeaderClick(false);
    table->setDisplayGroup(&rechercheEOD_);
}

void F1_Reparation::load()
{
    TVSetEnabled = true;
    rechercheTBV_->setTableViewDelegate(this);
}

bool F1_Reparation::estAffiche() const { return gelant_ && gelant_->estAffiche(); }

void F1_Reparation::montrer()
{
    if (gelant_)
        gelant_->afficher();
}

bool F1_Reparation::aLeDroit()
{
    Superviseur* s = application();
    if (s && s->aDroitPourAction(QStringLiteral("ddipIpedagogiques")))
        return true;
    ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
    return false;
}

// Spaces around the code are ignored: "9 " counts as unidentified, "19" does not. A null
// registration answers false.
bool F1_Reparation::estInconnue(const orm::RecordPtr& inscription)
{
    Superviseur* s = application();
    return inscription && s && s->recupererChaine(inscription->valueForKey(QStringLiteral("idiplTypeInscription"))).trimmed() == QLatin1String("9");
}

void F1_Reparation::remplirChamps(const Champs& champs, const orm::RecordPtr& inscription)
{
    // The keys match Champs by position. Adding a field means changing this list, the loop bound,
    // the array size and the list each subclass passes. Null entries are skipped.
    static const char* const kCles[7] = {"etudNumero", "adrNom", "adrPrenom", "fgraCode", "idiplAnneeSuivie", "fdomCode", "fdipAbreviation"};
    Superviseur* s = application();
    for (int i = 0; i < 7; ++i)
        if (champs[i])
            champs[i]->setText(inscription && s ? s->recupererChaine(inscription->valueForKey(QLatin1String(kCles[i]))) : QString());
}

// myPrimaryKey must be set before the call, because it identifies the changed record in the audit.
// The panel closes before the announcement, so the other modules reload once it no longer holds
// the application.
void F1_Reparation::terminer()
{
    if (gelant_)
        gelant_->fermer();
    Superviseur* s = application();
    s->repercuterMouchard(myPrimaryKey.toString(), kTable, QStringLiteral("MODIFIER"));
    s->mettreAJourLesAutresModules(kTable);
}

void F1_Reparation::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    ControlHelpers::tableViewWillDisplayCell(table, cell, column, row, &rechercheEOD_);
}

void F1_Reparation::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table != rechercheTBV_)
        return;
    // Emptied first, so that a deselection leaves nothing of the previous student on screen.
    remplirChamps(choisis_, nullptr);
    const QList<int> lignes = table->selectedRowIndexes();
    if (lignes.isEmpty())
        return;
    rechercheEOD_.setSelectionIndexes(lignes);
    remplirChamps(choisis_, rechercheEOD_.selectedObject());
}
