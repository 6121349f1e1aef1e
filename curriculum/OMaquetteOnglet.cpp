/*
 * Runs tabs made of lists and input fields from declarations: derived classes register lists and
 * combos, and this code fetches the rows, fills the fields and calls the stored procedures.
 * Registration comes first, view() then builds and wires the widgets, load() attaches the
 * delegates and fills the combos, and selectionnerEOD sets the scope for which the root lists are
 * fetched. Selection changes end in montrerSelection, which records the row's key and reloads the
 * child lists. Writes recheck the rights, call the procedure and finish with an audit and a
 * broadcast.
 */
#include "OMaquetteOnglet.h"

#include "ControlHelpers.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Browser.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
}

OMaquetteOnglet::OMaquetteOnglet(QObject* parent) : QObject(parent) {}

// The delegates are detached first, so nothing calls back into a half-destroyed tab. The view is
// deleted here, before the display groups, which are members and go after this body; no table
// outlives the group it shows.
OMaquetteOnglet::~OMaquetteOnglet()
{
    for (auto& e : etats_) {
        if (e.tbv)
            e.tbv->setTableViewDelegate(nullptr);
        e.eod->setDelegate(nullptr);
    }
    delete view_;
}

// listes_, etats_ and cles_ are parallel: one index addresses a list's declaration, its live state
// and its selected key. The first list gets 0, and the returned index is what a child list names
// as its parent. Lists must be added before view() runs, since the tables and buttons are wired
// only there.
int OMaquetteOnglet::ajouterListe(Liste l)
{
    listes_.push_back(std::move(l));
    EtatListe e;
    e.eod = std::make_unique<orm::DisplayGroup>();
    e.eod->setSelectsFirstObjectAfterFetch(true);
    etats_.push_back(std::move(e));
    cles_ << QVariant(0);
    return int(listes_.size()) - 1;
}

void OMaquetteOnglet::ajouterCombo(Combo c) { combos_ << std::move(c); }

Superviseur* OMaquetteOnglet::app() const { return Superviseur::superviseur(); }

// Without a supervisor or an agent the right is denied.
bool OMaquetteOnglet::aDroitPourDiplome(qlonglong fspnKey) const
{
    return app() && app()->toUtilAgent() && app()->toUtilAgent()->aDroitPourDiplome(fspnKey);
}

bool OMaquetteOnglet::aDroitPourMaquette() const { return app() && app()->toUtilAgent() && app()->toUtilAgent()->aDroitPourMaquette(); }

KVADataBusOC* OMaquetteOnglet::bus() const { return app() ? app()->superDataBus() : nullptr; }

QString OMaquetteOnglet::chaine(const QVariant& v) const { return app() ? app()->recupererChaine(v) : foundation::displayText(v); }

QWidget* OMaquetteOnglet::view()
{
    // Built on the first request and kept. It cannot be done in the constructor, because creerVue
    // is virtual and the derived constructors have not registered their lists yet.
    if (view_)
        return view_;
    view_ = creerVue();
    // What the interface file would set: sort orderings, table bindings and the buttons' targets.
    for (size_t i = 0; i < listes_.size(); ++i) {
        const Liste& l = listes_[i];
        EtatListe& e = etats_[i];
        e.eod->setSortOrderings(l.tri);
        // Widgets are found by name: the prefix "oconst" leads to "oconstTBV". A form without that
        // table is accepted, and the list then works from its group alone.
        e.tbv = view_->findChild<ui::TableView*>(l.prefixe + QStringLiteral("TBV"));
        if (e.tbv) {
            e.tbv->setDisplayGroup(e.eod.get());
            e.tbv->setColumns(l.colonnes);
            e.tbv->setSelectionMode(QAbstractItemView::SingleSelection);
            e.tbv->setSortsOnHeaderClick(false);
            e.tbv->setFont(ui::fontNamed(QStringLiteral("Helvetica"), 12));
        }
        // The slots capture the index, not a reference to the declaration, and look the list up at
        // the time of the click.
        const int index = int(i);
        if (auto* b = bouton(index, Operation::Ajouter))
            connect(b, &QAbstractButton::clicked, this, [this, index] {
                // A list may put its own action on the add button; ajouter is then not called from
                // the button.
                if (const auto& ouvrir = listes_[size_t(index)].boutonAjouter)
                    ouvrir();
                else
                    ajouter(index);
            });
        if (auto* b = bouton(index, Operation::Modifier))
            connect(b, &QAbstractButton::clicked, this, [this, index] { modifier(index); });
        if (auto* b = bouton(index, Operation::Supprimer))
            connect(b, &QAbstractButton::clicked, this, [this, index] { supprimer(index); });
    }
    // activated is emitted only when the user picks an item, so filling a combo or selecting a
    // value in code does not trigger comboBoxSelectionDidChange.
    for (const Combo& c : combos_)
        if (c.suivi)
            if (auto* combo = outlet<QComboBox>(c.outlet))
                connect(combo, &QComboBox::activated, this, [this, combo] { comboBoxSelectionDidChange(combo); });
    return view_;
}

orm::DisplayGroup* OMaquetteOnglet::eod(int liste) const
{
    return liste >= 0 && liste < int(etats_.size()) ? etats_[size_t(liste)].eod.get() : nullptr;
}

ui::TableView* OMaquetteOnglet::tbv(int liste) const
{
    return liste >= 0 && liste < int(etats_.size()) ? etats_[size_t(liste)].tbv.data() : nullptr;
}

// The suffixes are indexed by the value of the operation, so their order must match the
// enumeration. Prefix "oconst" with Modifier gives "oconstBModifier"; the result is null when the
// form has no such button, and callers test for it.
QAbstractButton* OMaquetteOnglet::bouton(int liste, Operation op) const
{
    if (liste < 0 || liste >= int(listes_.size()))
        return nullptr;
    static const char* suffixes[] = {"BAjouter", "BModifier", "BSupprimer"};
    return outlet<QAbstractButton>(listes_[size_t(liste)].prefixe + QLatin1String(suffixes[int(op)]));
}

// Can be called again: the view is reused, the scope goes back to none and the combos are emptied
// before they are filled. The empty scope is a string or a number according to porteeTexte, the
// same choice selectionnerEOD makes.
void OMaquetteOnglet::load()
{
    view();
    myScope = porteeTexte ? QVariant(QString()) : QVariant(0);
    TVSetEnabled = true;
    for (auto& e : etats_) {
        if (e.tbv)
            e.tbv->setTableViewDelegate(this);
        e.eod->setDelegate(this);
    }
    initialiserConstantes();
    configurerConstantes();
    // The setting is optional: a list that leaves it unset keeps its buttons as they are until
    // setTVEnabled is called.
    for (size_t i = 0; i < listes_.size(); ++i)
        if (listes_[i].boutonsAuChargement)
            initialiserBoutons(int(i), *listes_[i].boutonsAuChargement);
}

void OMaquetteOnglet::initialiserBoutons(int liste, bool on)
{
    for (Operation op : {Operation::Ajouter, Operation::Modifier, Operation::Supprimer})
        if (auto* b = bouton(liste, op))
            b->setEnabled(on);
}

// The flag is remembered because selectionnerEOD applies it again after each change of scope. A
// list without a right function follows the flag alone.
void OMaquetteOnglet::setTVEnabled(bool on)
{
    TVSetEnabled = on;
    // Rights are asked again each time: they depend on the scope.
    for (size_t i = 0; i < listes_.size(); ++i) {
        const Liste& l = listes_[i];
        initialiserBoutons(int(i), on && (!l.droit || l.droit()));
    }
}

// ---------------------------------------------------------------------------------------------
// Combo boxes

void OMaquetteOnglet::initialiserConstantes()
{
    for (const Combo& c : combos_)
        if (auto* combo = outlet<QComboBox>(c.outlet))
            combo->clear();
}

bool OMaquetteOnglet::rafraichirCombos(const QString& table)
{
    // Returns false when the table feeds none of the combos, so the caller can tell whether
    // anything was refreshed.
    if (!view_ || !tablesDesCombos_.contains(table))
        return false;
    // The codes are saved before the refill, which empties the combos and resets their index.
    QList<QPair<QComboBox*, QString>> choix;
    for (QComboBox* combo : view_->findChildren<QComboBox*>())
        choix << qMakePair(combo, ControlHelpers::recupererValeur(0, combo));
    initialiserConstantes();
    configurerConstantes();
    // A combo that had no choice keeps the default that configurerConstantes has just given it.
    for (const auto& [combo, code] : choix)
        if (!code.isEmpty())
            ControlHelpers::selectionnerValeur(code, combo);
    return true;
}

// Items are appended, so initialiserConstantes must run first or each one would appear twice.
void OMaquetteOnglet::configurerConstantes()
{
    for (const Combo& c : combos_) {
        auto* combo = outlet<QComboBox>(c.outlet);
        if (!combo)
            continue;
        if (!c.entite.isEmpty())
            remplirCombo(combo, c.entite, c.format, c.tri, c.cleCode, c.cleLibelle);
        else
            combo->addItems(c.items);
        if (c.selectionnePremier && combo->count() > 0) {
            combo->setCurrentIndex(0);
        } else {
            // An index of -1 does not guarantee an empty text in an editable combo, hence the
            // separate clearing.
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->setEditText(QString());
        }
    }
}

void OMaquetteOnglet::remplirCombo(QComboBox* combo, const QString& entite, const QString& format, const QString& tri,
                                   const QString& cleCode, const QString& cleLibelle, const QString& cleBulle)
{
    if (!combo || !bus())
        return;
    orm::SortOrderings ordre;
    if (!tri.isEmpty())
        ordre << orm::SortOrdering::ascending(tri);
    // Remembers which tables feed the combos; rafraichirCombos uses this to recognise a change
    // that concerns them. It is done before the fetch, so a table that is still empty is known
    // too.
    if (const orm::Entity* e = bus()->dataBusModel().entity(entite); e && !tablesDesCombos_.contains(e->table))
        tablesDesCombos_ << e->table;
    const auto rows = format.isEmpty() ? bus()->fetchEntityName(entite, nullptr, ordre) : bus()->fetchArray(entite, format, {}, ordre);
    for (const auto& r : rows) {
        // The code comes first, before the separator, because the selected value is later read
        // back as part 0 of the item.
        combo->addItem(chaine(r->valueForKeyPath(cleCode)) + ControlHelpers::itemSeparator() + chaine(r->valueForKeyPath(cleLibelle)));
        if (!cleBulle.isEmpty())
            combo->setItemData(combo->count() - 1, chaine(r->valueForKeyPath(cleBulle)), Qt::ToolTipRole);
    }
    // Qt selects the first item added to an empty combo; this undoes it, and the caller decides on
    // a default.
    combo->setCurrentIndex(-1);
}

// ---------------------------------------------------------------------------------------------
// Loading and showing

bool OMaquetteOnglet::estVide(const QVariant& cle)
{
    if (foundation::isEmptyValue(cle))
        return true;
    // Zero stands for no key, as a number or as text: 0 and "0" are empty, 12 is not.
    const QString t = cle.toString();
    return t.isEmpty() || t == QLatin1String("0");
}

// The scope must be set before setTVEnabled, since the right functions may read it. With a numeric
// scope, text that is not an int becomes 0 and the lists are emptied. Only root lists are loaded
// here; child lists follow through the selection of their parent.
void OMaquetteOnglet::selectionnerEOD(const QString& key)
{
    myScope = porteeTexte ? QVariant(key) : QVariant(key.toInt());
    setTVEnabled(TVSetEnabled);
    for (size_t i = 0; i < listes_.size(); ++i)
        if (listes_[i].parent < 0)
            charger(int(i), myScope);
}

// The second key is ignored here; a tab that needs it has to override this overload.
void OMaquetteOnglet::selectionnerEOD(const QString& key, const QString& keyBis)
{
    Q_UNUSED(keyBis);
    selectionnerEOD(key);
}

// An empty key is not an error: it replaces the rows with none, which also clears the fields and
// the child lists.
void OMaquetteOnglet::charger(int liste, const QVariant& cle)
{
    const Liste& l = listes_[size_t(liste)];
    orm::DisplayGroup* group = etats_[size_t(liste)].eod.get();
    QList<orm::RecordPtr> rows;
    // No scope or no parent row: nothing to fetch.
    if (!estVide(cle) && bus()) {
        // The values are bound by position, so argumentsFetch must follow the placeholders of the
        // format, with argumentsEnPlus after them.
        QVariantList args;
        for (ArgumentFetch a : l.argumentsFetch)
            args << (a == ArgumentFetch::Parent ? cle : a == ArgumentFetch::Portee ? myScope : app()->anneeReference());
        if (l.argumentsEnPlus)
            args << l.argumentsEnPlus();
        rows = bus()->fetchArray(l.entite, l.format, args, {});
    }
    group->setObjectArray(rows);
    // Called directly so that fields, key and child lists follow the new rows even when the fetch
    // gave nothing.
    displayGroupDidChangeSelectedObjects(group);
}

void OMaquetteOnglet::displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group)
{
    const int liste = listeDe(group);
    if (liste >= 0)
        montrerSelection(liste);
}

void OMaquetteOnglet::tableViewSelectionDidChange(ui::TableView* table)
{
    const int liste = listeDe(table);
    if (liste >= 0)
        montrerSelection(liste);
}

// The one place where a selection takes effect, reached from the table, from the group and after a
// load. It works in order: clear the fields and the key, find the row, fill the fields, call the
// tab's hook, then reload the children.
void OMaquetteOnglet::montrerSelection(int liste)
{
    const Liste& l = listes_[size_t(liste)];
    EtatListe& e = etats_[size_t(liste)];
    // Remembered so that the delegate is put back only if it was attached; before load() there is
    // none.
    orm::DisplayGroup* group = e.eod.get();
    // The selection logic selects rows of the group: without its delegate it does not come back here.
    const bool delegue = group->delegate() == this;
    group->setDelegate(nullptr);

    viderChamps(liste);
    cles_[liste] = QVariant(0);
    // Read before the selection is cleared, as it is the only source of the row for a list without
    // a table. Where there is a table, its selected row decides.
    const QList<int> avant = group->selectionIndexes();
    group->clearSelection();
    myIndex = e.tbv ? e.tbv->selectedRow() : avant.value(0, -1);
    orm::RecordPtr record;
    // With three rows left and row 5 still selected in the table, the index falls back to 0. With
    // no rows or no selection the key stays 0 and the record null.
    if (myIndex > -1 && group->count() > 0) {
        // The list may have shrunk under the table's selection.
        if (myIndex >= group->count())
            myIndex = 0;
        group->setSelectionIndexes({myIndex});
        record = group->selectedObject();
        cles_[liste] = record->valueForKeyPath(l.cle);
        for (const Champ& c : l.champs)
            if (!c.cle.isEmpty())
                montrerChamp(c.outlet, record->valueForKeyPath(c.cle));
    }
    // Called without a selection too, so overrides must accept a null record. The key in cles_ is
    // already up to date.
    selectionAffichee(liste, record);
    // Each child is loaded with the new key, or emptied when it is 0, and its own children follow
    // by recursion. Parent links must not form a cycle, or this would never end. myIndex is
    // shared, so after a child has loaded it holds the child's row.
    for (size_t j = 0; j < listes_.size(); ++j)
        if (listes_[j].parent == liste)
            charger(int(j), cles_[liste]);

    if (delegue)
        group->setDelegate(this);
}

// Fields without a key are input only, and keep what the user typed when the selection moves.
void OMaquetteOnglet::viderChamps(int liste)
{
    for (const Champ& c : listes_[size_t(liste)].champs)
        if (!c.cle.isEmpty())
            montrerChamp(c.outlet, QString());
}

// The declaration gives only a name, so the kind of widget is found by trying each type. A combo
// is set by code, the others by text, and a name that matches no widget is passed over.
void OMaquetteOnglet::montrerChamp(const QString& name, const QVariant& valeur)
{
    const QString texte = chaine(valeur);
    if (auto* combo = outlet<QComboBox>(name))
        ControlHelpers::selectionnerValeur(texte, combo);
    else if (auto* line = outlet<QLineEdit>(name))
        line->setText(texte);
    else if (auto* plain = outlet<QPlainTextEdit>(name))
        plain->setPlainText(texte);
    else if (auto* text = outlet<QTextEdit>(name))
        text->setPlainText(texte);
    else if (auto* label = outlet<QLabel>(name))
        label->setText(texte);
}

QString OMaquetteOnglet::texteDuChamp(const QString& name) const
{
    // A combo without a selected item reads as empty, even if text was typed into an editable one.
    if (auto* combo = outlet<QComboBox>(name))
        return combo->currentIndex() < 0 ? QString() : combo->currentText();
    if (auto* line = outlet<QLineEdit>(name))
        return line->text();
    if (auto* plain = outlet<QPlainTextEdit>(name))
        return plain->toPlainText();
    if (auto* text = outlet<QTextEdit>(name))
        return text->toPlainText();
    return {};
}

// ---------------------------------------------------------------------------------------------
// Refresh

void OMaquetteOnglet::rafraichirElements(const QString& table)
{
    // Stops at the first list that matches, by its own table or a dependent one, so the order of
    // registration decides between lists that share a table.
    for (size_t i = 0; i < listes_.size(); ++i) {
        const Liste& l = listes_[i];
        const int liste = int(i);
        if (table == l.table) {
            ui::TableView* t = etats_[i].tbv;
            // Read before the reload, which changes the selection. No selection counts as row 0.
            int row = t ? qMax(0, t->selectedRow()) : 0;
            // A root list normally reloads the whole scope, with the other root lists and the
            // rights. With rechargementSeul only that list is fetched, and a child list is fetched
            // for its parent's current key.
            if (l.parent < 0 && !l.rechargementSeul)
                selectionnerEOD(myScope.toString());
            else if (l.parent < 0)
                charger(liste, myScope);
            else
                charger(liste, cles_.value(l.parent));
            // Keep the row that was shown; after a delete of the last one, the new last.
            const int n = eod(liste)->count();
            if (t && n > 0) {
                // Row 4 of five rows, after one is deleted, equals the new count 4 and becomes 3;
                // row 6 is first cut to 4, then becomes 3.
                if (row > n)
                    row = n;
                if (row == n)
                    --row;
                t->selectRow(row, false);
            }
            return;
        }
        // The rows themselves did not change, so nothing is fetched for this list; its selection
        // is shown again, which reloads its child lists.
        if (l.tablesDependantes.contains(table)) {
            displayGroupDidChangeSelectedObjects(eod(liste));
            return;
        }
    }
}

void OMaquetteOnglet::rafraichirElements()
{
    if (!listes_.empty())
        rafraichirElements(listes_.front().table);
}

// ---------------------------------------------------------------------------------------------
// Writes

QString OMaquetteOnglet::action(Operation op)
{
    switch (op) {
    case Operation::Ajouter: return QStringLiteral("AJOUTER");
    case Operation::Modifier: return QStringLiteral("MODIFIER");
    case Operation::Supprimer: return QStringLiteral("SUPPRIMER");
    }
    return {};
}

bool OMaquetteOnglet::confirmer(const QString& titre, const QString& message)
{
    // Only the OUI button counts as consent; every other outcome is a refusal.
    return ui::Alert::run(titre, message, QStringLiteral("NON"), QString(), QStringLiteral("OUI")) == ui::AlertAnswer::Other;
}

void OMaquetteOnglet::refuser(const QString& titre, const QString& message) { ui::Alert::run(titre, message, QStringLiteral("OK")); }

bool OMaquetteOnglet::selectionVide(int liste) const
{
    const orm::DisplayGroup* g = eod(liste);
    return g->count() == 0 || g->selectedObjects().isEmpty();
}

// The edit state and the right are asked again at the time of the write, whatever the buttons
// show. An open panel allows writing even outside the edit state. Success also means that the
// supervisor exists, which the later steps of a write rely on.
bool OMaquetteOnglet::peutEcrire(int liste)
{
    const Liste& l = listes_[size_t(liste)];
    if (!app() || (!app()->isTVEnabled() && !panneauOuvert()))
        return false;
    return !l.droit || l.droit();
}

bool OMaquetteOnglet::verifierConstantes(int liste)
{
    for (const Champ& c : listes_[size_t(liste)].champs) {
        if (c.controle.isEmpty())
            continue;
        // A combo box writes the code of its item, not the text shown.
        const auto* combo = outlet<QComboBox>(c.outlet);
        const QString valeur = combo ? ControlHelpers::recupererValeur(0, combo) : texteDuChamp(c.outlet);
        if (!app()->valeurValide(valeur, c.controle, libelleDe(c), c.vide))
            return false;
    }
    // The tab's own checks come last, once the declared fields have passed.
    return verifierAutres(liste);
}

QString OMaquetteOnglet::libelleDe(const Champ& champ) const
{
    return champ.libelle.isEmpty() ? ControlHelpers::libelleDuChamp(outlet<QWidget>(champ.outlet)) : champ.libelle;
}

void OMaquetteOnglet::ajouter(int liste)
{
    const Liste& l = listes_[size_t(liste)];
    // A root list adds to the scope, a child list to the selected row of its parent; without one
    // the add is refused, unless ajoutSansPortee leaves the decision to the database.
    const QVariant scope = l.parent < 0 ? myScope : cles_.value(l.parent);
    if (!ajoutSansPortee && estVide(scope)) {
        refuser(kImpossible, l.messageSelection);
        return;
    }
    if (!peutEcrire(liste) || !droitEcriture(liste, Operation::Ajouter))
        return;
    if (!l.ajouter || !verifierConstantes(liste) || !confirmerAjout(liste))
        return;
    // Cleared so that neither the procedure nor the audit takes the key of a row selected earlier
    // for the new one.
    myPrimaryKey = 0;
    if (!executerProcedure(liste, *l.ajouter))
        return;
    // The new key is read at once, before a later procedure call can replace the result. Without
    // cleRetour the key stays 0, and the list needs cleMouchard to audit a meaningful one.
    if (!l.cleRetour.isEmpty())
        myPrimaryKey = bus()->myExecutedProcResult().value(l.cleRetour);
    apresEcriture(liste, Operation::Ajouter);
    auditer(liste, Operation::Ajouter);
}

// Copies the key and the name of the selected row into members, where the confirmation, the Cle
// argument and the audit find them even after the list has been reloaded.
bool OMaquetteOnglet::prendreSelection(int liste)
{
    const Liste& l = listes_[size_t(liste)];
    if (selectionVide(liste)) {
        refuser(kImpossible, l.messageSelection);
        return false;
    }
    const orm::RecordPtr r = eod(liste)->selectedObject();
    myPrimaryKey = r->valueForKeyPath(l.cle);
    myCode = l.nommer ? l.nommer(r) : chaine(r->valueForKeyPath(l.code));
    return true;
}

// Unlike an add, the input is checked after the confirmation. The row is taken first, because the
// question names it.
void OMaquetteOnglet::modifier(int liste)
{
    const Liste& l = listes_[size_t(liste)];
    if (!prendreSelection(liste) || !peutEcrire(liste) || !droitEcriture(liste, Operation::Modifier))
        return;
    if (!avantModification(liste))
        return;
    if (!confirmer(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(myCode)))
        return;
    if (!l.modifier || !verifierConstantes(liste) || !executerProcedure(liste, *l.modifier))
        return;
    apresEcriture(liste, Operation::Modifier);
    auditer(liste, Operation::Modifier);
}

// The input fields are not checked, since their content does not matter for a removal.
void OMaquetteOnglet::supprimer(int liste)
{
    const Liste& l = listes_[size_t(liste)];
    if (!prendreSelection(liste) || !peutEcrire(liste) || !droitEcriture(liste, Operation::Supprimer))
        return;
    if (!confirmer(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de  : %1 ?").arg(myCode)))
        return;
    if (!l.supprimer || !executerProcedure(liste, *l.supprimer))
        return;
    apresEcriture(liste, Operation::Supprimer);
    auditer(liste, Operation::Supprimer);
}

void OMaquetteOnglet::auditer(int liste, Operation op)
{
    const Liste& l = listes_[size_t(liste)];
    // The key is worked out before the broadcast, because cleMouchard may read a selection that
    // the reload would change.
    const QString cle = l.cleMouchard ? l.cleMouchard(op) : chaine(myPrimaryKey);
    app()->repercuterMouchard(cle, l.table, action(op));
    // The broadcast comes back to this tab through the module host and reloads it.
    app()->mettreAJourLesAutresModules(l.table);
}

QVariant OMaquetteOnglet::valeurArgument(int liste, const Argument& a) const
{
    KVAConversions& conv = app()->conversions();
    const Liste& l = listes_[size_t(liste)];
    switch (a.source) {
    case Argument::Source::Texte: return conv.recupererChaine(texteDuChamp(a.quoi));
    case Argument::Source::Long: return conv.recupererLong(texteDuChamp(a.quoi));
    case Argument::Source::Entier: return conv.recupererEntier(texteDuChamp(a.quoi));
    case Argument::Source::Decimal: {
        const QString t = texteDuChamp(a.quoi);
        // An empty field is sent as null, so that no value stays distinct from 0.
        return KVAConversions::estVide(t) ? foundation::null() : QVariant(conv.recupererNotePourBase(t));
    }
    case Argument::Source::Combo: return ControlHelpers::recupererValeur(0, outlet<QComboBox>(a.quoi));
    case Argument::Source::Cle: return myPrimaryKey;
    case Argument::Source::Portee: return myScope;
    case Argument::Source::CleParent: return l.parent < 0 ? myScope : cles_.value(l.parent);
    case Argument::Source::Annee: return app()->anneeReference();
    // Reads the row as loaded, not the fields the user may have edited; this is how a procedure
    // receives the old value next to the new one.
    case Argument::Source::Ligne: {
        const orm::RecordPtr r = eod(liste)->selectedObject();
        return r ? r->valueForKeyPath(a.quoi) : foundation::null();
    }
    // The version loaded with the row lets the procedure notice that someone else has saved it in
    // between.
    case Argument::Source::Version: {
        const orm::RecordPtr r = eod(liste)->selectedObject();
        return r ? QVariant(r->valueForKeyPath(a.quoi).toLongLong()) : foundation::null();
    }
    case Argument::Source::Constante: return a.constante;
    case Argument::Source::Calcule: return a.calcul ? a.calcul() : foundation::null();
    }
    return {};
}

bool OMaquetteOnglet::executerProcedure(int liste, const Procedure& procedure)
{
    // The tabs' own paths come here too.
    if (!peutEcrire(liste))
        return false;
    // Names and values are kept in members, in the order of the declaration. If a name is declared
    // twice, the later value wins in the map.
    myKeysArray.clear();
    myObjectsArray.clear();
    for (const Argument& a : procedure.arguments) {
        myKeysArray << a.nom;
        myObjectsArray << valeurArgument(liste, a);
    }
    QVariantMap dico;
    for (int i = 0; i < myKeysArray.size(); ++i)
        dico.insert(myKeysArray[i], myObjectsArray[i]);
    if (bus()->executerProcedure(procedure.nom, dico))
        return true;
    // Another user saved the row since it was loaded: every window shows it as now stored.
    if (refusPourVersion(bus()->myExecutedProcResult())) {
        apresRefusPourVersion(liste);
        app()->mettreAJourLesAutresModules(listes_[size_t(liste)].table);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Tables

int OMaquetteOnglet::listeDe(const ui::TableView* table) const
{
    for (size_t i = 0; i < etats_.size(); ++i)
        if (table && etats_[i].tbv == table)
            return int(i);
    return -1;
}

int OMaquetteOnglet::listeDe(const orm::DisplayGroup* group) const
{
    for (size_t i = 0; i < etats_.size(); ++i)
        if (group && etats_[i].eod.get() == group)
            return int(i);
    return -1;
}

// While the tables are disabled a change of selection is turned down, so the fields keep showing
// the current row.
bool OMaquetteOnglet::selectionShouldChangeInTableView(ui::TableView*) { return TVSetEnabled; }

void OMaquetteOnglet::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    const int liste = listeDe(table);
    const orm::RecordPtr record = table->tableModel()->recordAt(row);
    // A table that belongs to no list, or a row without a record, is drawn in the normal font.
    const bool gras = liste >= 0 && record && listes_[size_t(liste)].enGras && listes_[size_t(liste)].enGras(record);
    cell.font = ui::fontNamed(gras ? QStringLiteral("Helvetica-Bold") : QStringLiteral("Helvetica"), 12);
    if (row == table->selectedRow()) {
        // The table's selection colour shows through.
        cell.drawsBackground = false;
        return;
    }
    cell.backgroundColor = table->palette().color(table->backgroundRole());
    cell.textColor = Qt::black;
    cell.drawsBackground = true;
}

// Header clicks do not sort in these tables, so moving a column is the way to change the order of
// the rows.
void OMaquetteOnglet::tableViewColumnDidMove(ui::TableView* table) { table->sortByColumnOrder(); }

// Tells whether a write gives, changes or removes a responsibility of type "R". Changing an "S"
// row to "R" counts through the combo, and "R" to "S" through the row. An add ignores the selected
// row and a removal ignores the combo, as neither plays a part in that write.
bool OMaquetteOnglet::toucheAuResponsable(int liste, Operation op, const QString& cleType, const QString& comboType)
{
    const auto estResponsable = [](const QString& type) { return type == QLatin1String("R"); };
    const orm::RecordPtr ligne = eod(liste)->selectedObject();
    const bool ligneR = op != Operation::Ajouter && ligne && estResponsable(chaine(ligne->valueForKey(cleType)));
    const bool typeR = op != Operation::Supprimer && estResponsable(ControlHelpers::recupererValeur(0, outlet<QComboBox>(comboType)));
    return ligneR || typeR;
}
