#pragma once
// What the registration windows do alike with their panel: closing by the window button goes
// through the controller, a panel that goes while open gives the application back, and the rows
// of their tables are drawn on the scroll view's colour, the selected row on none.
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QWidget>

#include <functional>

namespace panneaux {

// The close button asks fermer; a refusal keeps the panel open.
void demanderFermeture(QWidget* panneau, std::function<bool()> fermer);
// The panel's tables lose their delegate and the panel goes; rendreApplication: it was open and
// froze the application, which comes back.
void liberer(QWidget* panneau, bool rendreApplication);
// A column of a table, by its key path.
ui::TableColumn colonne(const QString& cle, const QString& titre, int largeur, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter);
// The group takes the rows with no row selected; the table's notices meanwhile are counted out
// in silence.
void remplir(orm::DisplayGroup& groupe, ui::TableView* table, const QList<orm::RecordPtr>& lignes, int& silence);
// The table's selected row selected again in its group (a row beyond the end is the first);
// -1 when none.
int reselectionner(ui::TableView* table);

} // namespace panneaux
