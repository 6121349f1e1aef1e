/*
 * Lists the bookable rooms of the building chosen in a combo box and writes the room picked into
 * the owner's fields. configurerBatiments fills the combo and lists the first building's rooms;
 * from then on a change of building refills the list, provided load has switched that reaction on.
 * Choosing a room or setting a selection reduces the same list to that one room, and afficher
 * brings the building's rooms back. Cancelling returns to the list last given to setSelection.
 */
#include "UtilSalles.h"

#include "foundation/Value.h"
#include "ui_UtilSalles.h"

using orm::Qualifier;
using orm::SortOrdering;

namespace {
// Pairs of owner field and record key. The constructor, remplirSalle and viderChamps all walk this
// table, so a new field is added here alone. Only the first pair differs: the field batLibelle
// shows batAbrev.
const char* const champsSalle[][2] = {{"batLibelle", "batAbrev"},     {"salEtage", "salEtage"},     {"salPorte", "salPorte"},
                                      {"salDescriptif", "salDescriptif"}, {"adrAdresse1", "adrAdresse1"}, {"adrAdresse2", "adrAdresse2"},
                                      {"adrCp", "adrCp"},              {"adrVille", "adrVille"}};
}

UtilSalles::UtilSalles(ContexteSaisie contexte, QObject* parent) : ControleurSaisie(std::move(contexte), parent)
{
    batiments_ = new orm::DisplayGroup(this);
    batiments_->setSortOrderings({SortOrdering::ascending(QStringLiteral("batAbrev"))});
    mySort = {SortOrdering::ascending(QStringLiteral("salEtage")), SortOrdering::ascending(QStringLiteral("salPorte"))};
    liste_->setSortOrderings(mySort);
    // Registers the field names with no widget behind them yet.
    for (const auto& c : champsSalle)
        champs_.insert(QString::fromLatin1(c[0]), nullptr);

    form_ = std::make_unique<Ui::UtilSalles>();
    auto* fenetre = new QDialog;
    form_->setupUi(fenetre);
    installerFenetre(fenetre, form_->tbv, nullptr,
                     {ui::TableColumn{QStringLiteral("salEtage"), QStringLiteral("Etage")},
                      ui::TableColumn{QStringLiteral("salPorte"), QStringLiteral("Porte")},
                      ui::TableColumn{QStringLiteral("salDescriptif"), QStringLiteral("Descriptif")}},
                     0, QFont());
    connect(form_->boutonChoisir, &QPushButton::clicked, this, [this] { fermerWindow(form_->boutonChoisir); });
    connect(form_->boutonAnnuler, &QPushButton::clicked, this, [this] { quitterWindow(form_->boutonAnnuler); });
    // Qt emits this signal for changes made by code as well as by the user, hence the test of the
    // flag.
    connect(form_->batimentCB, &QComboBox::currentIndexChanged, this, [this] {
        if (comboDelegue_)
            comboBoxSelectionDidChange();
    });
}

// The form can only be destroyed where Ui::UtilSalles is complete, as it is here.
UtilSalles::~UtilSalles() = default;

QComboBox* UtilSalles::batimentCB() const { return form_->batimentCB; }

void UtilSalles::load()
{
    laSelection_.reset();
    comboDelegue_ = true;
}

void UtilSalles::configurerBatiments()
{
    // Records without a cLocal are left out, since their rooms could not be looked up.
    batiments_->setObjectArray(
        bus().fetchEntityName(QStringLiteral("PalstLocal"), Qualifier::parse(QStringLiteral("cLocal != %@"), {foundation::null()}), {}));
    // Filling the combo lists no rooms.
    const bool delegue = comboDelegue_;
    // Clearing the combo and adding its first item both change the current index; with the flag
    // on, each change would start a room search.
    comboDelegue_ = false;
    form_->batimentCB->clear();
    viderListe();
    for (const auto& b : batiments_->displayedObjects()) {
        const QString cLocal = chaine(b->valueForKey(QStringLiteral("cLocal")));
        const QString abrev = chaine(b->valueForKey(QStringLiteral("batAbrev")));
        // The item carries the code first, and that is what the room search reads. A building
        // "B07" without an abbreviation is shown as "B07".
        form_->batimentCB->addItem(abrev.isEmpty() ? cLocal : abrev, QStringList{cLocal, abrev});
    }
    if (form_->batimentCB->count() > 0) {
        form_->batimentCB->setCurrentIndex(0);
        // Called directly because the combo's signal is still being ignored.
        selectionnerSalles(form_->batimentCB->itemData(0).toStringList().value(0));
    } else {
        selectionnerSalles(QString());
    }
    // Puts back the earlier value instead of true, so a call before load does not switch the
    // reaction on.
    comboDelegue_ = delegue;
}

void UtilSalles::selectionnerSalles(const QVariant& cLocal)
{
    // An empty code names no building (it must not read as "rooms without a building").
    if (foundation::isEmptyValue(cLocal)) {
        viderListe();
        return;
    }
    remplacerListe(bus().fetchEntityName(QStringLiteral("PalstSalles"),
                                         Qualifier::parse(QStringLiteral("cLocal = %@ and salReservable = 'O'"), {cLocal}), {}));
}

void UtilSalles::comboBoxSelectionDidChange()
{
    const int i = form_->batimentCB->currentIndex();
    // An index of -1, for a combo without a choice, becomes an empty code, which empties the list.
    selectionnerSalles(i < 0 ? QString() : form_->batimentCB->itemData(i).toStringList().value(0));
}

void UtilSalles::afficher(QObject*)
{
    if (!window_->isVisible())
        montrerFenetre();
    // Needed even when the window is already open, because the list may hold only the room chosen
    // or set before.
    comboBoxSelectionDidChange();
}

void UtilSalles::remplirSalle(const orm::RecordPtr& salle)
{
    for (const auto& c : champsSalle)
        remplir(QString::fromLatin1(c[0]), chaine(salle->valueForKey(QString::fromLatin1(c[1]))));
}

void UtilSalles::viderChamps()
{
    for (const auto& c : champsSalle)
        remplir(QString::fromLatin1(c[0]), QString());
}

void UtilSalles::fermerWindow(QObject*)
{
    const orm::RecordPtr salle = ligneChoisie();
    if (!salle)
        return; // an empty list: the window stays
    remplirSalle(salle);
    cacherFenetre();
    // The list then holds the chosen room alone, so that selection answers it.
    remplacerListe(bus().fetchEntityName(QStringLiteral("PalstSalles"),
                                         Qualifier::parse(QStringLiteral("salNumero = %@"), {salle->valueForKey(QStringLiteral("salNumero"))}), {}));
}

void UtilSalles::quitterWindow(QObject*)
{
    viderListe();
    // Passes the member itself, so the assignment in setSelection changes nothing and the
    // remembered room is fetched and shown again.
    setSelection(laSelection_);
    cacherFenetre();
}

// Only the first element, the room number, is used. Fields are cleared before the fetch, so an
// absent or empty list, or a number that finds no room, leaves them blank. The query does not test
// salReservable, so a recorded room still appears after it stops being bookable.
void UtilSalles::setSelection(const std::optional<QVariantList>& liste)
{
    laSelection_ = liste;
    viderListe();
    viderChamps();
    if (!liste || liste->isEmpty())
        return;
    remplacerListe(bus().fetchEntityName(QStringLiteral("PalstSalles"),
                                         Qualifier::parse(QStringLiteral("salNumero = %@"), {liste->first()}), {}));
    if (liste_->count() > 0)
        remplirSalle(liste_->displayedObjects().first());
}

// Acts on the building combo alone; the table is left as it is.
void UtilSalles::setTVEnabled(bool flag) { form_->batimentCB->setEnabled(flag); }
