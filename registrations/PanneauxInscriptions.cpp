#include "PanneauxInscriptions.h"

#include "Superviseur.h"

#include <QEvent>

namespace panneaux {

namespace {
class Fermeture : public QObject {
public:
    Fermeture(QObject* parent, std::function<bool()> fermer) : QObject(parent), fermer_(std::move(fermer)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Close && !fermer_()) {
            e->ignore();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<bool()> fermer_;
};
} // namespace

void demanderFermeture(QWidget* panneau, std::function<bool()> fermer)
{
    panneau->installEventFilter(new Fermeture(panneau, std::move(fermer)));
}

void liberer(QWidget* panneau, bool rendreApplication)
{
    if (!panneau)
        return;
    if (rendreApplication && panneau->isVisible() && Superviseur::superviseur())
        Superviseur::superviseur()->setTVEnabled(true);
    for (ui::TableView* t : panneau->findChildren<ui::TableView*>())
        t->setTableViewDelegate(nullptr);
    delete panneau;
}

ui::TableColumn colonne(const QString& cle, const QString& titre, int largeur, Qt::Alignment a)
{
    return {cle, titre, {}, a, largeur};
}

void remplir(orm::DisplayGroup& groupe, ui::TableView* table, const QList<orm::RecordPtr>& lignes, int& silence)
{
    ++silence;
    table->deselectAll();
    groupe.clearSelection();
    groupe.setObjectArray(lignes);
    table->reloadData();
    --silence;
}

int reselectionner(ui::TableView* table)
{
    orm::DisplayGroup& groupe = *table->displayGroup();
    const int ligne = table->selectedRow();
    groupe.clearSelection();
    if (ligne < 0 || groupe.count() == 0)
        return -1;
    const int choisie = ligne < groupe.count() ? ligne : 0;
    groupe.setSelectionIndexes({choisie});
    return choisie;
}

} // namespace panneaux
