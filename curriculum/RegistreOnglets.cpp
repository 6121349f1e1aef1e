/*
 * Puts a window's tabs into its swap view, detaches their views before the tabs are destroyed, and
 * selects a row again after the list was refetched.
 */
#include "RegistreOnglets.h"

#include "OMaquetteOnglet.h"
#include "ui/TableView.h"
#include "ui/ViewSwapper.h"

#include <QLineEdit>

void montrerOnglet(ui::ViewSwapper* swap, OMaquetteOnglet* onglet, QLineEdit* titre, const QString& texte)
{
    if (!onglet)
        swap->clearContentView();
    else if (swap->contentView() != onglet->view())
        swap->setContentView(onglet->view());
    titre->setText(texte);
}

void libererOnglet(std::unique_ptr<OMaquetteOnglet>& onglet)
{
    if (onglet && onglet->view())
        onglet->view()->setParent(nullptr);
    onglet.reset();
}

void reselectionnerLigne(ui::TableView* table, int ligneAvant, int nombre)
{
    // With 3 rows left, row 5 becomes 2; -1 (no row) becomes 0.
    if (nombre > 0)
        table->selectRow(qMin(qMax(0, ligneAvant), nombre - 1), false);
}
