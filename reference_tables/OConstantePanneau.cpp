/*
 * Runs a reference-table panel from a DescriptionPanneau: an edit window and a chooser that show
 * the same fetched rows. chargerInterface() builds widgets and groups once, load() connects the
 * delegates, and afficher() or rechercher() fetches and opens. A selection goes through
 * gererSelection(), which copies the row into the fields; the edit buttons go the other way, from
 * fields to a QVariantMap to a stored procedure, then ecrireFait() logs and announces the change.
 * Subclasses step in through virtual methods such as completerArguments() and apresSelection().
 * myPrimaryKey_ and myArguments_ carry the current operation between these steps.
 */
#include "OConstantePanneau.h"

#include "ControlHelpers.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "foundation/NotificationCenter.h"
#include "ui/Alert.h"
#include "ui_OConstantePanneau.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace {
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kRienChoisi = QStringLiteral("Il n'y a rien dans la selection !");
} // namespace

OConstantePanneau::OConstantePanneau(DescriptionPanneau description, QObject* parent)
    : OFenetre(parent), d_(std::move(description))
{
}

// The views are still alive here, since interface_ is released only after this body ends.
OConstantePanneau::~OConstantePanneau()
{
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // The groups outlive nothing that calls back into a half-destroyed panel.
    for (const auto& l : listes_) {
        l.vue->setTableViewDelegate(nullptr);
        l.groupe->setDelegate(nullptr);
    }
}

Superviseur* OConstantePanneau::app() { return Superviseur::superviseur(); }
KVADataBusOC* OConstantePanneau::bus() { return app()->superDataBus(); }
QString OConstantePanneau::chaine(const QVariant& v) const { return app()->recupererChaine(v); }

QWidget* OConstantePanneau::construireInterface(Fenetres& f)
{
    auto* holder = new QWidget;
    Ui::OConstantePanneau form;
    form.setupUi(holder);
    prendreFenetres(f, form);
    f.oconstChamps = form.oconstChamps;
    f.orechChamps = form.orechChamps;
    return holder;
}

// Builds everything once; later calls return at once, so a subclass may call it before its own
// setup and the base load() may call it again.
void OConstantePanneau::chargerInterface()
{
    if (interface_)
        return;
    // interface_ is set only when construireInterface() returns, so an override must not call
    // chargerInterface() itself. The override also registers its extra lists, which the loop below
    // binds to their groups like the two standard ones.
    interface_.reset(construireInterface(f_));
    // Two windows of their own; the holder is never shown.
    for (QWidget* w : {f_.oconstPanel, f_.orechPanel}) {
        w->setWindowFlags(Qt::Window);
        if (w->layout())
            w->layout()->setContentsMargins(10, 10, 10, 10);
        w->resize(w->minimumSize().expandedTo(QSize(520, 440)));
    }
    f_.oconstPanel->setWindowTitle(d_.titre);
    f_.orechPanel->setWindowTitle(QStringLiteral("Choix : %1").arg(d_.titre));
    oconstEOD_ = new orm::DisplayGroup(this);
    orechEOD_ = new orm::DisplayGroup(this);
    // Prepended in this order, the edit list ends up first, the chooser's second, and the lists
    // added by construireInterface() after them.
    listes_.prepend({f_.orechTBV, orechEOD_, Role::Choix, d_.validite});
    listes_.prepend({f_.oconstTBV, oconstEOD_, Role::Edition, d_.validite});
    for (const auto& l : listes_)
        l.vue->setDisplayGroup(l.groupe);
    f_.oconstTBV->setColumns(d_.colonnes);
    f_.orechTBV->setColumns(d_.colonnes);
    creerChamps(Role::Edition);
    creerChamps(Role::Choix);

    // The three edit buttons may be missing from a form; the chooser's two may not.
    if (f_.oconstBAjouter)
        connect(f_.oconstBAjouter, &QAbstractButton::clicked, this, [this] { ajouterConstante(); });
    if (f_.oconstBModifier)
        connect(f_.oconstBModifier, &QAbstractButton::clicked, this, [this] { modifierConstante(); });
    if (f_.oconstBSupprimer)
        connect(f_.oconstBSupprimer, &QAbstractButton::clicked, this, [this] { supprimerConstante(); });
    connect(f_.orechBChoisir, &QAbstractButton::clicked, this, [this] { choisirConstante(); });
    connect(f_.orechBQuitter, &QAbstractButton::clicked, this, [this] { quitterConstante(); });
    awakeFromNib();
}

void OConstantePanneau::ajouterListe(ui::TableView* vue, orm::DisplayGroup* groupe, Role role, const QString& validite)
{
    listes_ << Liste{vue, groupe, role, validite};
}

QList<ui::TableView*> OConstantePanneau::listes() const
{
    QList<ui::TableView*> vues;
    for (const auto& l : listes_)
        vues << l.vue;
    return vues;
}

const OConstantePanneau::Liste* OConstantePanneau::liste(const ui::TableView* vue) const
{
    for (const auto& l : listes_)
        if (l.vue == vue)
            return &l;
    return nullptr;
}

orm::DisplayGroup* OConstantePanneau::groupeDe(const ui::TableView* vue) const
{
    const Liste* l = liste(vue);
    return l ? l->groupe : nullptr;
}

ui::TableView* OConstantePanneau::vueDe(const orm::DisplayGroup* groupe) const
{
    for (const auto& l : listes_)
        if (l.groupe == groupe)
            return l.vue;
    return nullptr;
}

void OConstantePanneau::creerChamps(Role role)
{
    QWidget* fenetre = role == Role::Edition ? f_.oconstPanel : f_.orechPanel;
    QWidget* zone = role == Role::Edition ? f_.oconstChamps : f_.orechChamps;
    for (const auto& c : d_.champs) {
        // An empty name keeps the field out of that window. Names must differ between the two
        // windows, as champs_ holds both and a repeated name would replace the first widget.
        const QString outlet = role == Role::Edition ? c.outlet : c.outletChoix;
        if (outlet.isEmpty())
            continue;
        // A field the form already has is used as it is.
        QWidget* w = fenetre->findChild<QWidget*>(outlet);
        if (!w) {
            if (c.genre == ChampConstante::Genre::Texte) {
                auto* t = new QLineEdit;
                t->setReadOnly(role == Role::Choix);
                w = t;
            } else {
                auto* cb = new QComboBox;
                cb->addItems(c.items);
                cb->setEnabled(role == Role::Edition);
                w = cb;
            }
            w->setObjectName(outlet);
            if (auto* form = zone ? qobject_cast<QFormLayout*>(zone->layout()) : nullptr)
                form->addRow(c.titre, w);
        }
        champs_.insert(outlet, w);
    }
}

// Null when the outlet is unknown or is the other kind of widget; callers rely on that to tell
// text fields from lists.
QLineEdit* OConstantePanneau::texte(const QString& outlet) const { return qobject_cast<QLineEdit*>(champs_.value(outlet)); }
QComboBox* OConstantePanneau::combo(const QString& outlet) const { return qobject_cast<QComboBox*>(champs_.value(outlet)); }

void OConstantePanneau::awakeFromNib()
{
    oconstEOD_->setSortOrderings(d_.tri);
    orechEOD_->setSortOrderings(d_.tri);
    QFont police(QStringLiteral("Helvetica"));
    police.setBold(true);
    police.setPixelSize(12);
    for (const auto& l : listes_) {
        l.vue->setFont(police);
        l.vue->verticalHeader()->setDefaultSectionSize(15);
        l.vue->horizontalHeader()->setStretchLastSection(true);
    }
}

void OConstantePanneau::load()
{
    chargerInterface();
    for (const auto& l : listes_) {
        l.vue->setTableViewDelegate(this);
        l.groupe->setDelegate(this);
    }
    initialiserOConstBoutons(true);
    initialiserORechBoutons(true);
}

void OConstantePanneau::initialiserOConstBoutons(bool enabled)
{
    for (QAbstractButton* b : {f_.oconstBAjouter, f_.oconstBSupprimer, f_.oconstBModifier})
        if (b)
            b->setEnabled(enabled);
}

void OConstantePanneau::initialiserORechBoutons(bool enabled)
{
    f_.orechBChoisir->setEnabled(enabled);
    // Leaving stays possible even when the selected row may not be chosen.
    f_.orechBQuitter->setEnabled(true);
}

void OConstantePanneau::ouvrir(QWidget* fenetre)
{
    fenetre->show();
    fenetre->raise();
    fenetre->activateWindow();
}

// Unlike rechercher(), this does not build the interface, so load() must have run. A window
// already open is left as it is, without a new fetch.
void OConstantePanneau::afficher()
{
    if (!app()->aDroitPourHabilitation()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        return;
    }
    if (f_.oconstPanel->isVisible())
        return;
    selectionnerEOD();
    ouvrir(f_.oconstPanel);
}

void OConstantePanneau::rechercher()
{
    chargerInterface();
    if (f_.orechPanel->isVisible())
        return;
    selectionnerEOD();
    ouvrir(f_.orechPanel);
}

// One fetch serves both groups, so the chooser is refreshed along with the edit list. No order is
// asked of the fetch, since awakeFromNib() gave each group d_.tri.
void OConstantePanneau::selectionnerEOD()
{
    myResult_ = bus()->fetchEntityName(d_.entite, qualifierDeRecherche(), {});
    oconstEOD_->setObjectArray(myResult_);
    orechEOD_->setObjectArray(myResult_);
}

// Keeps the selection by position, not by key. With 5 rows and the last one (4) selected, a
// deletion leaves n = 4, so r equals n and falls back to 3. With no selection r starts at 0, so
// the first row ends up selected; with no rows left r becomes -1 and nothing is selected.
void OConstantePanneau::rafraichirElements()
{
    if (!f_.oconstPanel || !f_.oconstPanel->isVisible())
        return;
    int r = qMax(0, f_.oconstTBV->selectedRow());
    selectionnerEOD();
    const int n = f_.oconstTBV->numberOfRows();
    if (r > n)
        r = n;
    if (r == n)
        r = r - 1;
    if (n > 0) {
        // From no selection, so that the row is shown again even when its position did not move.
        f_.oconstTBV->deselectAll();
        f_.oconstTBV->selectRow(r, false);
    }
}

// Stops at the first field refused, in the order of d_.champs; verifierEnPlus() runs only when
// none has been refused.
bool OConstantePanneau::verifierConstantes()
{
    const auto libelle = [](const ChampConstante& c, const QWidget* w) { return c.titre.isEmpty() ? ControlHelpers::libelleDuChamp(w) : c.titre; };
    for (const auto& c : d_.champs) {
        // A letter is written only when one is chosen: without it the add would do nothing.
        if (c.envoi == ChampConstante::Envoi::Lettre && !c.argument.isEmpty())
            if (const QComboBox* cb = combo(c.outlet); cb && cb->currentIndex() < 0)
                return KVAConversions::refuserChampVide(libelle(c, cb));
        if (c.controle.isEmpty() || c.genre != ChampConstante::Genre::Texte)
            continue;
        const QLineEdit* t = texte(c.outlet);
        if (!t)
            continue;
        // A key the add procedure makes may be left empty.
        const auto vide = d_.cleGeneree && c.argument == d_.argumentCle ? KVAConversions::Vide::Permis : KVAConversions::Vide::SelonModele;
        if (!app()->valeurValide(t->text(), c.controle, libelle(c, t), vide))
            return false;
    }
    return verifierEnPlus();
}

// The caller must test the result: a letter list with no selection yields nullopt, and then no
// procedure is run.
std::optional<QVariantMap> OConstantePanneau::argumentsDesChamps() const
{
    using E = ChampConstante::Envoi;
    QVariantMap args;
    auto& conv = app()->conversions();
    for (const auto& c : d_.champs) {
        if (c.argument.isEmpty() || c.outlet.isEmpty())
            continue;
        const QLineEdit* t = texte(c.outlet);
        const QComboBox* cb = combo(c.outlet);
        switch (c.envoi) {
        case E::Chaine: args.insert(c.argument, chaine(t ? t->text() : QString())); break;
        case E::Entier: args.insert(c.argument, conv.recupererEntier(t ? t->text() : QString())); break;
        case E::Lettre:
            if (!cb || cb->currentIndex() < 0)
                return std::nullopt;
            // An entry such as "A - Label" sends "A".
            args.insert(c.argument, cb->currentText().section(QStringLiteral(" - "), 0, 0));
            break;
        case E::Code: args.insert(c.argument, ControlHelpers::recupererValeur(0, cb)); break;
        case E::CodeEntier: args.insert(c.argument, conv.recupererEntier(ControlHelpers::recupererValeur(0, cb))); break;
        // Levels count from 1 while positions count from 0: position 2 is sent as 3, and no
        // selection as 0.
        case E::Niveau: args.insert(c.argument, (cb ? cb->currentIndex() : -1) + 1); break;
        }
    }
    return args;
}

bool OConstantePanneau::executerProcedureAjouter()
{
    auto args = argumentsDesChamps();
    if (!args)
        return false;
    // The 0 replaces whatever a field put under the key argument; completerArguments() comes after
    // and has the last word.
    if (d_.cleGeneree)
        args->insert(d_.argumentCle, 0);
    // There is no row yet, so overrides receive null and must not read it for an addition.
    completerArguments(*args, Operation::Ajout, nullptr);
    myArguments_ = *args;
    return bus()->executerProcedure(d_.procedureAjouter, myArguments_);
}

// myPrimaryKey_ must be set beforehand, as it is what gets logged. An empty table stands for the
// panel's own; a subclass names another when it wrote elsewhere, as the disciplines do for their
// sections.
void OConstantePanneau::ecrireFait(const QString& action, const QString& table)
{
    const QString nom = table.isEmpty() ? d_.table : table;
    app()->repercuterMouchard(myPrimaryKey_, nom, action);
    app()->mettreAJourLesAutresModules(nom);
}

void OConstantePanneau::ajouterConstante()
{
    if (!verifierConstantes())
        return;
    if (!executerProcedureAjouter())
        return;
    // Either a field supplied the key, and it is read from the arguments just sent, or it is read
    // from the result of the procedure.
    if (d_.cleDuChamp)
        myPrimaryKey_ = chaine(myArguments_.value(d_.argumentCle));
    else
        myPrimaryKey_ = chaine(bus()->myExecutedProcResult().value(d_.argumentCle));
    ecrireFait(QStringLiteral("AJOUTER"));
}

// Callers stop on null; the user has already been told. The row is checked against the group as
// well as the view, so a list and a group of different lengths cannot lead to an index out of
// range.
orm::RecordPtr OConstantePanneau::ligneSelectionnee(ui::TableView* vue, const QString& message)
{
    const int row = vue->selectedRow();
    const auto* groupe = groupeDe(vue);
    if (vue->numberOfRows() == 0 || row < 0 || !groupe || row >= groupe->count()) {
        ui::Alert::run(kImpossible, message, QStringLiteral("OK"));
        return nullptr;
    }
    return groupe->displayedObjects().at(row);
}

// True only for the alternate answer, OUI. myPrimaryKey_ must be set first, since the Cle form
// shows it: for a change to key 12 the question ends with "Modification de  : 12 ?".
bool OConstantePanneau::confirmer(const QString& titre, const QString& question, const orm::RecordPtr& row)
{
    QString message;
    switch (d_.confirmation) {
    case DescriptionPanneau::Confirmation::Cle: message = QStringLiteral("Confirmez-vous la %1 de  : %2 ?").arg(question, myPrimaryKey_); break;
    case DescriptionPanneau::Confirmation::Aucune: message = QStringLiteral("Confirmez-vous la %1 ?").arg(question); break;
    case DescriptionPanneau::Confirmation::Attribut:
        message = QStringLiteral("Confirmez-vous la %1 de  : %2 ?").arg(question, chaine(row->valueForKey(d_.attributConfirmation)));
        break;
    }
    return ui::Alert::run(titre, message, QStringLiteral("NON"), QStringLiteral("OUI")) == ui::AlertAnswer::Alternate;
}

void OConstantePanneau::modifierConstante()
{
    const auto row = ligneSelectionnee(f_.oconstTBV, d_.messageSelection);
    if (!row)
        return;
    myPrimaryKey_ = chaine(row->valueForKey(d_.cle));
    if (d_.codeFixe) {
        // The first text field bound to the key argument gives the code to compare with the row's
        // key.
        const QString champCode = [&] {
            for (const auto& c : d_.champs)
                if (c.argument == d_.argumentCle && texte(c.outlet))
                    return chaine(texte(c.outlet)->text());
            return QString();
        }();
        if (myPrimaryKey_ != champCode) {
            ui::Alert::run(kImpossible, QStringLiteral("On ne peut pas changer le CODE !"), QStringLiteral("OK"));
            return;
        }
    }
    if (!confirmer(QStringLiteral("MODIFICATION"), QStringLiteral("Modification"), row))
        return;
    if (!verifierConstantes())
        return;
    // The related record as it was before the change: it is the one to read again.
    const orm::RecordPtr ancien = d_.invalider.isEmpty() ? nullptr : orm::recordFromVariant(row->valueForKeyPath(d_.invalider));
    auto args = argumentsDesChamps();
    if (!args)
        return;
    // Set after the fields, so the key of the row wins over what a field holds.
    // completerArguments() may still replace it, as the disciplines do to send the row's value
    // unconverted.
    args->insert(d_.argumentCle, myPrimaryKey_);
    completerArguments(*args, Operation::Modification, row);
    // The row as loaded, where the table keeps a version: what another user saved since is not
    // written over.
    const orm::Model& modele = bus()->dataBusModel();
    if (const orm::Procedure* p = modele.procedure(d_.procedureModifier))
        if (const orm::Entity* e = modele.entity(d_.entite))
            for (const auto& a : p->arguments)
                for (const QString& v : e->versions)
                    // A declared save names the column; a save written by hand, the argument.
                    if (a.attribute == v || (a.attribute.isEmpty() && a.name == v.toLower()))
                        args->insert(a.name, row->valueForKey(v).toLongLong());
    myArguments_ = *args;
    if (!executerProcedureModifier()) {
        // Another user saved the row since it was loaded: the panels show it as now stored.
        if (refusPourVersion(bus()->myExecutedProcResult()))
            app()->mettreAJourLesAutresModules(d_.table);
        return;
    }
    // Invalidated before ecrireFait() announces the change, so that a refresh following it does
    // not show the old related values.
    if (ancien && app()->superEditingContext())
        app()->superEditingContext()->invalidate(ancien);
    ecrireFait(QStringLiteral("MODIFIER"));
}

bool OConstantePanneau::executerProcedureModifier() { return bus()->executerProcedure(d_.procedureModifier, myArguments_); }

// Sends the key and whatever completerArguments() adds, not the fields, which may have been edited
// since the row was selected.
void OConstantePanneau::supprimerConstante()
{
    const auto row = ligneSelectionnee(f_.oconstTBV, d_.messageSelection);
    if (!row)
        return;
    myPrimaryKey_ = chaine(row->valueForKey(d_.cle));
    if (!confirmer(QStringLiteral("SUPPRESSION"), QStringLiteral("Suppression"), row))
        return;
    QVariantMap args{{d_.argumentCle, myPrimaryKey_}};
    completerArguments(args, Operation::Suppression, row);
    myArguments_ = args;
    if (!executerProcedureSupprimer())
        return;
    ecrireFait(QStringLiteral("SUPPRIMER"));
}

bool OConstantePanneau::executerProcedureSupprimer() { return bus()->executerProcedure(d_.procedureSupprimer, myArguments_); }

void OConstantePanneau::choisirConstante()
{
    const auto row = ligneSelectionnee(f_.orechTBV, kRienChoisi);
    if (!row)
        return;
    const QVariant cle = row->valueForKey(d_.cle);
    myPrimaryKey_ = chaine(cle);
    // The cast gives the base-class address, the one an observer registers as sender to hear this
    // chooser alone. Posting does not hide the window, so several rows can be chosen in turn.
    foundation::NotificationCenter::defaultCenter().post(d_.notification, static_cast<const OConstantePanneau*>(this),
                                                         {{QStringLiteral("Key"), d_.notificationTexte ? QVariant(myPrimaryKey_) : cle}});
}

void OConstantePanneau::quitterConstante() { f_.orechPanel->hide(); }

void OConstantePanneau::remplirChamps(Role role, const orm::RecordPtr& row)
{
    using G = ChampConstante::Genre;
    for (const auto& c : d_.champs) {
        const QString outlet = role == Role::Edition ? c.outlet : c.outletChoix;
        if (outlet.isEmpty() || c.attribut.isEmpty())
            continue;
        const QString valeur = chaine(row->valueForKeyPath(c.attribut));
        if (QLineEdit* t = texte(outlet)) {
            t->setText(valeur);
            continue;
        }
        QComboBox* cb = combo(outlet);
        if (!cb)
            continue;
        switch (c.genre) {
        case G::Lettre: {
            // The first entry whose text before " - " equals the value wins; with none, -1 leaves
            // the list unselected.
            int index = -1;
            for (int i = 0; i < cb->count() && index < 0; ++i)
                if (cb->itemText(i).section(QStringLiteral(" - "), 0, 0) == valeur)
                    index = i;
            cb->setCurrentIndex(index);
            break;
        }
        case G::Liste: ControlHelpers::selectionnerValeur(valeur, cb); break;
        // Mirror of argumentsDesChamps(): level 3 selects position 2, while a value that is not a
        // number converts to 0, hence -1 and no selection.
        case G::Niveau: cb->setCurrentIndex(valeur.toInt() - 1); break;
        case G::Texte: break;
        }
    }
}

void OConstantePanneau::gererSelection(ui::TableView* vue)
{
    const Liste* l = liste(vue);
    // A selection change reported while one is being handled is ignored. apresSelection() may
    // refill other groups, whose delegate is this panel too.
    if (!l || enSelection_)
        return;
    QScopedValueRollback<bool> garde(enSelection_, true);
    orm::DisplayGroup* groupe = l->groupe;
    // The group follows the list without calling back into the panel.
    groupe->setDelegate(nullptr);
    groupe->clearSelection();
    myIndex_ = vue->selectedRow();
    // Done before the row is known, so an empty selection leaves the text fields blank; combo
    // boxes are not touched.
    if (l->role != Role::Autre && d_.videAvantSelection)
        for (const auto& c : d_.champs)
            if (QLineEdit* t = texte(l->role == Role::Edition ? c.outlet : c.outletChoix))
                t->clear();
    orm::RecordPtr row;
    if (myIndex_ >= 0 && vue->numberOfRows() > 0) {
        // An index past the end of the group falls back to the first row.
        if (myIndex_ >= groupe->count())
            myIndex_ = 0;
        groupe->setSelectionIndexes({myIndex_});
        row = groupe->selectedObject();
    }
    groupe->setDelegate(this);
    if (row && l->role != Role::Autre) {
        remplirChamps(l->role, row);
        if (!l->validite.isEmpty()) {
            // Only "O" enables the action buttons; with no row selected they keep their state.
            const bool valide = chaine(row->valueForKeyPath(l->validite)) == QLatin1String("O");
            if (l->role == Role::Edition)
                initialiserOConstBoutons(valide);
            else
                initialiserORechBoutons(valide);
        }
    }
    apresSelection(vue, row);
}

void OConstantePanneau::tableViewSelectionDidChange(ui::TableView* tableView) { gererSelection(tableView); }

// Also called directly by a subclass to replay the current selection, for example after attached
// rows have changed.
void OConstantePanneau::displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group)
{
    if (ui::TableView* vue = vueDe(group))
        gererSelection(vue);
}

void OConstantePanneau::tableViewWillDisplayCell(ui::TableView* tableView, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    const Liste* l = liste(tableView);
    if (!l)
        return;
    cell.textColor = Qt::black;
    const orm::RecordPtr record = l->groupe->displayedObjects().value(row);
    if (record) {
        if (!l->validite.isEmpty() && chaine(record->valueForKeyPath(l->validite)) == QLatin1String("N"))
            cell.backgroundColor = Qt::red;
        cell.textColor = couleurTexte(tableView, record);
    }
    // Selected rows are drawn without a cell background, so the red of an "N" row shows only while
    // it is not selected.
    cell.drawsBackground = !tableView->selectedRowIndexes().contains(row);
}

void OConstantePanneau::tableViewColumnDidMove(ui::TableView* tableView) { tableView->sortByColumnOrder(); }

void OConstantePanneau::remplirListe(const QList<QComboBox*>& combos, const QList<orm::RecordPtr>& rows, const QString& code,
                                     const QString& libelle)
{
    for (QComboBox* cb : combos)
        if (cb)
            cb->clear();
    for (const auto& r : rows) {
        const QString item = app()->recupererChaine(r->valueForKey(code)) + ControlHelpers::itemSeparator()
                             + app()->recupererChaine(r->valueForKey(libelle));
        for (QComboBox* cb : combos)
            if (cb)
                cb->addItem(item);
    }
    // A QComboBox selects its first entry when filled from empty, so the selection is cleared at
    // the end; otherwise an untouched list would send the first code.
    for (QComboBox* cb : combos)
        if (cb)
            cb->setCurrentIndex(-1);
}
