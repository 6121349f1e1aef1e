/*
 * Turns a search typed in an owner's form into a chosen record. A validated search field reaches
 * chercher, which builds a qualifier, fetches into the display group liste_ and then decides by
 * the number of rows whether to alert, fill the owner's fields or open the list window. A double
 * click or the choose button ends in fermerWindow, which reads the table's row, while selection
 * reads the display group, so the table's selection is copied there at each change. The outlet
 * names must be in champs_ before attacherFormulaire runs, because only registered names are
 * looked up in the form.
 */
#include "ControleurSaisie.h"

#include "foundation/NotificationCenter.h"
#include "foundation/PlatformLog.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_ControleurSaisie.h"
#include "ui_UtilEtablissements.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>

using orm::Qualifier;
using orm::SortOrdering;

// ---------------------------------------------------------------------------------------------
// Base

ControleurSaisie::ControleurSaisie(ContexteSaisie contexte, QObject* parent)
    : QObject(parent), ctx_(std::move(contexte)), conversions_(ctx_.dataBus)
{
    liste_ = new orm::DisplayGroup(this);
    // When new contents hold none of the records selected before, the first is selected.
    liste_->setSelectsFirstObjectAfterFetch(true);
}

// The common list window is created without a parent, so it is freed here; the guarded pointer is
// null if the dialog is already gone, and the delete then does nothing.
ControleurSaisie::~ControleurSaisie()
{
    delete window_;
}

void ControleurSaisie::chercher(QObject*) {}

void ControleurSaisie::fermerWindow(QObject*) { cacherFenetre(); }

void ControleurSaisie::quitterWindow(QObject*) { cacherFenetre(); }

orm::RecordPtr ControleurSaisie::selection() const { return {}; }

void ControleurSaisie::setSelection(const std::optional<QVariantList>&) {}

QLineEdit* ControleurSaisie::setFieldEnabled(bool flag)
{
    if (!field_)
        return nullptr;
    field_->setReadOnly(!flag);
    field_->setEnabled(flag);
    QPalette p = field_->palette();
    p.setColor(QPalette::Base, flag ? QColor(Qt::white) : QColor(213, 213, 213));
    p.setColor(QPalette::Disabled, QPalette::Base, flag ? QColor(Qt::white) : QColor(213, 213, 213));
    field_->setPalette(p);
    return field_;
}

// The selector is given without parentheses: "()" is added, so only a method without parameters
// that the delegate's meta-object knows can match.
QVariant ControleurSaisie::dispatchToDelegate(const char* selector)
{
    if (!delegate_ || !selector)
        return {};
    const QMetaObject* mo = delegate_->metaObject();
    const int index = mo->indexOfMethod(QMetaObject::normalizedSignature(QByteArray(selector) + "()").constData());
    if (index < 0)
        return {};
    const QMetaMethod m = mo->method(index);
    if (m.returnType() == QMetaType::Void) {
        m.invoke(delegate_.data(), Qt::DirectConnection);
        return {};
    }
    // The answer starts as a default value of the method's return type, and the call writes into
    // its storage. The direct connection matters: the method has finished before the answer is
    // returned.
    QVariant answer(QMetaType(m.returnType()));
    m.invoke(delegate_.data(), Qt::DirectConnection, QGenericReturnArgument(m.typeName(), answer.data()));
    return answer;
}

// Matches line edits by object name against the registered outlets. An outlet the form lacks keeps
// the field it had. The keys are copied first because setChamp writes to champs_ during the loop.
void ControleurSaisie::attacherFormulaire(QWidget* formulaire)
{
    if (!formulaire)
        return;
    QStringList outlets = champs_.keys();
    for (const QString& outlet : outlets)
        if (auto* f = formulaire->findChild<QLineEdit*>(outlet))
            setChamp(outlet, f);
}

void ControleurSaisie::setChamp(const QString& outlet, QLineEdit* champ)
{
    // Cuts the links of the field being replaced, which would otherwise still start searches. It
    // also lets the same field be attached twice without searching twice on one Return.
    if (QLineEdit* before = champs_.value(outlet))
        disconnect(before, nullptr, this, nullptr);
    champs_.insert(outlet, champ);
    if (champ && champsRecherche_.contains(outlet)) {
        connect(champ, &QLineEdit::returnPressed, this, [this, champ] { chercher(champ); });
        // The main field is the first declared search field, whatever the order of attachment,
        // which follows a hash. With A and B declared, attaching B first makes it the main field
        // until A arrives; attaching B again later changes nothing.
        if (!field_ || champsRecherche_.indexOf(outlet) == 0)
            field_ = champ;
    }
}

QLineEdit* ControleurSaisie::champ(const QString& outlet) const { return champs_.value(outlet); }

QString ControleurSaisie::texte(const QString& outlet) const
{
    const QLineEdit* f = champ(outlet);
    return f ? f->text() : QString();
}

// Must run before the window is shown or a row chosen, since it sets window_ and tbv_. A row
// height of 0 or less leaves the table's own height and font.
void ControleurSaisie::installerFenetre(QDialog* fenetre, ui::TableView* table, QLabel* limite,
                                        const QList<ui::TableColumn>& colonnes, int hauteurLigne, const QFont& police)
{
    window_ = fenetre;
    tbv_ = table;
    limiteLabel_ = limite;
    if (limiteLabel_)
        limiteLabel_->clear();
    window_->setModal(false);
    tbv_->setColumns(colonnes);
    tbv_->setDisplayGroup(liste_);
    tbv_->setTableViewDelegate(this);
    tbv_->setSelectionMode(QAbstractItemView::SingleSelection);
    tbv_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbv_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbv_->horizontalHeader()->setStretchLastSection(true);
    if (hauteurLigne > 0) {
        tbv_->verticalHeader()->setDefaultSectionSize(hauteurLigne);
        tbv_->setFont(police);
    }
    // The row number is dropped because fermerWindow finds the choice from the table's selection;
    // being virtual, it runs the panel's own version.
    connect(tbv_, &ui::TableView::doubleAction, this, [this](int) { fermerWindow(tbv_); });
}

QList<orm::RecordPtr> ControleurSaisie::chercherLignes(const QString& entite, const orm::QualifierPtr& q, bool borne)
{
    tronquee_ = false;
    const int limite = borne ? limite_ : 0;
    // One row beyond the limit is requested to tell a full list from a cut one. With a limit of
    // 500, 501 rows are asked for: 500 received means nothing was left out, 501 means the last is
    // dropped and the user is told.
    QList<orm::RecordPtr> records =
        bus().fetchEntityName(entite, q, liste_->sortOrderings(), limite > 0 ? limite + 1 : 0);
    if (limite > 0 && records.size() > limite) {
        records = records.mid(0, limite);
        tronquee_ = true;
        foundation::platformLog(QStringLiteral("%1 : recherche limitee aux %2 premieres lignes").arg(entite).arg(limite));
    }
    if (limiteLabel_)
        limiteLabel_->setText(tronquee_ ? QStringLiteral("Seules les %1 premières lignes sont affichées : précisez la recherche.")
                                              .arg(limite)
                                        : QString());
    return records;
}

void ControleurSaisie::remplacerListe(const QList<orm::RecordPtr>& records)
{
    myResult = records;
    liste_->setObjectArray(records);
}

void ControleurSaisie::viderListe()
{
    liste_->clearSelection();
    tronquee_ = false;
    if (limiteLabel_)
        limiteLabel_->clear();
    remplacerListe({});
}

void ControleurSaisie::montrerFenetre()
{
    if (!window_)
        return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void ControleurSaisie::cacherFenetre()
{
    if (window_)
        window_->hide();
}

void ControleurSaisie::selectionnerTexte(const QString& outlet)
{
    if (QLineEdit* f = champ(outlet)) {
        f->setFocus();
        f->selectAll();
    }
}

void ControleurSaisie::poster(const QString& nom) { foundation::NotificationCenter::defaultCenter().post(nom, this); }

orm::RecordPtr ControleurSaisie::ligneChoisie() const
{
    // A double click or button with no row selected takes the first row. The bound check below
    // covers the empty list and a table row beyond the displayed records.
    const int row = tbv_ && tbv_->selectedRow() >= 0 ? tbv_->selectedRow() : 0;
    const auto& shown = liste_->displayedObjects();
    return row < shown.size() ? shown[row] : nullptr;
}

void ControleurSaisie::remplir(const QString& outlet, const QString& valeur)
{
    if (QLineEdit* f = champ(outlet))
        f->setText(valeur);
}

// Carries the table's selection into the display group, where selection reads it. No selected row
// leaves the group without a selection; a row past the end of the list falls back to the first.
void ControleurSaisie::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table != tbv_)
        return;
    const int row = tbv_->selectedRow();
    liste_->clearSelection();
    if (row >= 0 && liste_->count() > 0)
        liste_->setSelectionIndexes({row < liste_->count() ? row : 0});
}

void ControleurSaisie::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&,
                                                int row)
{
    // The selected row gets no background of its own, which leaves the table's selection colour
    // visible.
    if (row == table->selectedRow()) {
        cell.drawsBackground = false;
        return;
    }
    cell.backgroundColor = table->palette().color(QPalette::Window);
    cell.drawsBackground = true;
}

// ---------------------------------------------------------------------------------------------
// The family of simple panels

ControleurSaisieListe::ControleurSaisieListe(DescriptionSaisie description, ContexteSaisie contexte, QObject* parent)
    : ControleurSaisieListe(std::move(description), std::move(contexte), parent, true)
{
}

// Sort orderings go on the list here because chercherLignes reads them from it at each fetch. With
// formeCommune false the derived panel has to call installerFenetre and brancherBoutons itself.
ControleurSaisieListe::ControleurSaisieListe(DescriptionSaisie description, ContexteSaisie contexte, QObject* parent,
                                             bool formeCommune)
    : ControleurSaisie(std::move(contexte), parent), d_(std::move(description))
{
    mySort = d_.tri;
    liste_->setSortOrderings(mySort);
    for (const auto& r : d_.recherches)
        champsRecherche_ << r.champ;
    // Names are registered with no field yet, so that attacherFormulaire knows what to look for.
    // An outlet that is both searched and filled has a single entry.
    for (const auto& r : d_.recherches)
        champs_.insert(r.champ, nullptr);
    for (const auto& c : d_.champs)
        champs_.insert(c.first, nullptr);
    if (!formeCommune)
        return;
    form_ = std::make_unique<Ui::ControleurSaisie>();
    auto* fenetre = new QDialog;
    form_->setupUi(fenetre);
    installerFenetre(fenetre, form_->tbv, form_->limiteLabel, d_.colonnes, 15, QFont(QStringLiteral("Helvetica"), 12));
    brancherBoutons(form_->boutonChoisir, form_->boutonAnnuler);
}

// Defined here, where the generated form class is complete; the header only declares it, and the
// unique_ptr needs the full type to delete it.
ControleurSaisieListe::~ControleurSaisieListe() = default;

void ControleurSaisieListe::brancherBoutons(QAbstractButton* choisir, QAbstractButton* annuler)
{
    connect(choisir, &QAbstractButton::clicked, this, [this, choisir] { fermerWindow(choisir); });
    connect(annuler, &QAbstractButton::clicked, this, [this, annuler] { quitterWindow(annuler); });
}

void ControleurSaisieListe::chercher(QObject* sender)
{
    if (d_.recherches.isEmpty()) {
        myQualifier = nullptr;
    } else {
        for (const auto& r : d_.recherches) {
            // The null test keeps a call without sender from matching a search field that is not
            // attached, whose pointer is null too.
            if (!sender || sender != champ(r.champ))
                continue;
            // The typed text stands for itself: its "*" or "?" widen nothing.
            const QString tape = Qualifier::escapeLikeText(texte(r.champ).toUpper());
            // Typing "du" gives "DU*", or "*DU*" when the search is of the containing kind; an
            // empty field gives a pattern of wildcards alone.
            const QString motif = r.contient ? QStringLiteral("*%1*").arg(tape) : tape + QLatin1Char('*');
            QVariantList args{motif};
            // The order must follow the placeholders of the format: the pattern first, then the
            // panel's own arguments, such as the year for UtilEtudiants.
            args += argumentsRecherche();
            myQualifier = Qualifier::parse(r.format, args);
        }
        // From any other control the previous qualifier is used again.
    }
    rechercher(myQualifier);
    apresRecherche(sender);
}

void ControleurSaisieListe::rechercher(const orm::QualifierPtr& q) { remplacerListe(chercherLignes(d_.entite, q, d_.borne)); }

void ControleurSaisieListe::apresRecherche(QObject* sender)
{
    const int n = liste_->count();
    if (n == 0) {
        // A search that finds nothing says so rather than leaving the list as it was.
        if (!d_.messageAucun.isEmpty())
            ui::Alert::run(QStringLiteral("PROBLEME..."), d_.messageAucun, QStringLiteral("OK"));
        else
            ui::Alert::run(QStringLiteral("ATTENTION"), QStringLiteral("Aucun résultat pour cette recherche."), QStringLiteral("OK"));
        if (auto* f = qobject_cast<QLineEdit*>(sender)) {
            f->setFocus();
            f->selectAll();
        }
        return;
    }
    // A single match is taken without opening the window, unless the panel wants its list shown
    // even then. The record is selected before the notification goes out, so an observer that asks
    // for the selection gets it.
    if (n == 1 && !d_.listeToujours) {
        remplirDepuis(liste_->displayedObjects().first());
        liste_->setSelectionIndexes({0});
        if (d_.notifie)
            poster(QStringLiteral("ChampSuivant"));
        return;
    }
    // Brings the display group in line with the table before the window appears, as no click has
    // done it yet.
    tableViewSelectionDidChange(tbv_);
    montrerFenetre();
}

// The record must not be null: callers test the count or the row first. Outlets with no attached
// field are skipped by remplir.
void ControleurSaisieListe::remplirDepuis(const orm::RecordPtr& r)
{
    for (const auto& c : d_.champs)
        remplir(c.first, chaine(r->valueForKeyPath(c.second)));
}

void ControleurSaisieListe::viderChamps()
{
    for (const auto& c : d_.champs)
        remplir(c.first, QString());
}

void ControleurSaisieListe::fermerWindow(QObject*)
{
    const orm::RecordPtr r = ligneChoisie();
    if (!r)
        return; // an empty list: nothing to choose, the window stays
    // A panel whose window stays open fills nothing, yet still notifies below; its owner has to
    // take the record from the panel.
    if (!d_.fenetreResteOuverte) {
        remplirDepuis(r);
        cacherFenetre();
    }
    if (d_.notifie)
        poster(QStringLiteral("ChampSuivant"));
}

// Unlike fermerWindow, a cancel posts no notification. When the list is not emptied, selection
// goes on answering the record selected before.
void ControleurSaisieListe::quitterWindow(QObject*)
{
    if (d_.annulationVideLaListe)
        viderListe(); // selection then answers nothing; the fields keep what they show
    cacherFenetre();
    if (!d_.champAnnulation.isEmpty())
        selectionnerTexte(d_.champAnnulation);
}

void ControleurSaisieListe::montrer(const QString& format, const QVariantList& arguments)
{
    // Emptied before the fetch, so that a format that does not parse, a failed fetch or no match
    // leaves blank fields instead of the previous record's.
    viderListe();
    viderChamps();
    try {
        remplacerListe(bus().fetchEntityName(d_.entite, Qualifier::parse(format, arguments), {}));
    } catch (const std::exception&) {
        return;
    }
    if (liste_->count() > 0)
        remplirDepuis(liste_->displayedObjects().first());
}

void ControleurSaisieListe::setSelection(const std::optional<QVariantList>& liste)
{
    if (d_.formatSelection.isEmpty())
        return;
    // Too few items counts as no selection and clears the panel. Extra items are ignored: with one
    // argument expected, a list of three uses only its first. A panel without a selection format
    // returned above, its contents untouched.
    if (!liste || liste->size() < d_.argumentsSelection) {
        viderListe();
        viderChamps();
        return;
    }
    montrer(d_.formatSelection, liste->mid(0, d_.argumentsSelection));
}

orm::RecordPtr ControleurSaisieListe::selection() const { return liste_->selectedObject(); }
