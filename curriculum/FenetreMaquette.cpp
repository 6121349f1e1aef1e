/*
 * Builds the tab matrix and sets up the list that a curriculum window needs, then loads its tabs,
 * keeping no state of its own. Loading and registering for notifications are two separate passes,
 * so that a window can finish the first for all its tabs before the second starts.
 */
#include "FenetreMaquette.h"

#include "OMaquetteOnglet.h"
#include "ui/Matrix.h"
#include "ui/ViewSwapper.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QHeaderView>

ui::TabMatrix* creerMatriceOnglets(const QStringList& titres, QWidget* boite, QBoxLayout* layout, QObject* fenetre,
                                   std::function<void()> choisir)
{
    auto* matrice = new ui::TabMatrix(titres, boite);
    matrice->setObjectName(QStringLiteral("oconstOnglet"));
    layout->addWidget(matrice);
    layout->addStretch();
    // `fenetre` is the connection's context: Qt drops the connection when it is destroyed.
    QObject::connect(matrice, &ui::Matrix::action, fenetre, std::move(choisir));
    return matrice;
}

void preparerListe(ui::TableView* table, orm::DisplayGroup* liste, const QList<ui::TableColumn>& colonnes)
{
    table->setDisplayGroup(liste);
    table->setColumns(colonnes);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSortsOnHeaderClick(false);
    table->verticalHeader()->setDefaultSectionSize(15);
}

void chargerOnglets(std::span<std::unique_ptr<OMaquetteOnglet>> onglets, ui::ViewSwapper* swap)
{
    for (auto& o : onglets)
        if (o) {
            o->load();
            // The key is the name in the tab's meta-object, so a tab class without Q_OBJECT would
            // appear under its base's name.
            swap->addItem(QString::fromLatin1(o->metaObject()->className()), o->view());
        }
}

void chargerNotificationsOnglets(std::span<std::unique_ptr<OMaquetteOnglet>> onglets)
{
    for (auto& o : onglets)
        if (o)
            o->loadNotifications();
}
