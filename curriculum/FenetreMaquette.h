#pragma once
// What the curriculum's windows (diplomas, units, elements) build alike: their form on a panel of
// its own, the tab matrix that chooses the tab shown, the window's list and the loading of its tabs.
#include "ui/TableView.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <span>

class OMaquetteOnglet;
class QBoxLayout;
namespace orm {
class DisplayGroup;
}
namespace ui {
class TabMatrix;
class ViewSwapper;
} // namespace ui

// The window's form on a top-level panel; the window deletes it.
template <class Form>
QWidget* panneauFenetre(Form& form)
{
    auto* panel = new QWidget(nullptr, Qt::Window);
    form.setupUi(panel);
    return panel;
}

// The tab matrix in its box, one column per title; choosing a column calls `choisir`, as long as
// `fenetre` lives.
ui::TabMatrix* creerMatriceOnglets(const QStringList& titres, QWidget* boite, QBoxLayout* layout, QObject* fenetre,
                                   std::function<void()> choisir);

// The window's list: one row chosen at a time, in the list's own order (a click on a header does
// not sort it), short rows.
void preparerListe(ui::TableView* table, orm::DisplayGroup* liste, const QList<ui::TableColumn>& colonnes);

// Each tab present loads and puts its view in the swap view under its class name.
void chargerOnglets(std::span<std::unique_ptr<OMaquetteOnglet>> onglets, ui::ViewSwapper* swap);
// Then the tabs register their notifications, in column order.
void chargerNotificationsOnglets(std::span<std::unique_ptr<OMaquetteOnglet>> onglets);
