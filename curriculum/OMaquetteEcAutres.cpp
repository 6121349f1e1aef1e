/*
 * Edits, for one curriculum element and the reference year, its free opening, the durations of its
 * examination elements and its teaching languages. The constructor describes two lists as data
 * (query, columns, stored procedures, audit key), and the base class runs their add, change and
 * delete from that description. Selecting an element stores its key in myPrimaryKey, sets the free
 * opening, then lets the base class load the lists. The free opening has its own write path,
 * modifierConstante, which borrows the rights check and the procedure runner of the durations. The
 * country combo decides what the language combo offers, so a country has to be set before its
 * language.
 */
#include "OMaquetteEcAutres.h"

#include "ControlHelpers.h"
#include "Superviseur.h"
#include "ui_OMaquetteEcAutres.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace {
const QString kRien = QStringLiteral("Il n'y a rien dans la sélection !");
const QString kTableLibre = QStringLiteral("VREL_MAQUETTE_EC_LIBRE");
} // namespace

// The lists are added in the order of the enum, Durees then Langues: those numbers are how eod(),
// the write paths and selectionAffichee tell them apart, so a new list goes after these two.
OMaquetteEcAutres::OMaquetteEcAutres(QObject* parent, orm::DisplayGroup* elements) : OMaquetteOnglet(parent), elements_(elements)
{
    // Asks for the right again at each call, so the lists do not keep an answer taken when the tab
    // was built.
    const auto droit = [this] { return this->droit(); };

    Liste durees;
    durees.prefixe = QStringLiteral("oconstDuree");
    durees.entite = QStringLiteral("VrelExamenRepartitionElt");
    durees.format = QStringLiteral("mecKey = %@ and fannKey = %@");
    // Fills the placeholders of the format in order: the first is the element's key, the second
    // the year.
    durees.argumentsFetch = {ArgumentFetch::Parent, ArgumentFetch::Annee};
    // Rows are keyed by their element: the key of the element shown stays through the paths.
    durees.cle = QStringLiteral("mecKey");
    durees.code = QStringLiteral("eeltCode");
    durees.table = QStringLiteral("VREL_EXAMEN_REPARTITION_ELT");
    durees.tri = {orm::SortOrdering::ascending(QStringLiteral("eeltCode"))};
    durees.colonnes = {{QStringLiteral("eeltCode"), QStringLiteral("Code")},
                       {QStringLiteral("toVrelExamenElement.eeltLibelle"), QStringLiteral("Elément d'examen")},
                       {QStringLiteral("erelDuree"), QStringLiteral("Durée"), {}, Qt::AlignRight | Qt::AlignVCenter}};
    // Shown by the selection only: the field keeps its text when no row is selected.
    durees.champs = {{QStringLiteral("oconstDureeTF"), QString(), QStringLiteral("VrelExamenRepartitionElt.erelDuree")}};
    durees.modifier = Procedure{QStringLiteral("pLmdUpdErepartitionEduree"),
                                {Argument::portee(QStringLiteral("meckey")), Argument::ligne(QStringLiteral("eeltcode"), QStringLiteral("eeltCode")),
                                 Argument::version(QStringLiteral("erelversion"), QStringLiteral("erelVersion")),
                                 Argument::entier(QStringLiteral("erelduree"), QStringLiteral("oconstDureeTF")),
                                 Argument::annee(QStringLiteral("fannkey"))}};
    durees.messageSelection = kRien;
    durees.droit = droit;
    // The audit names the element alone, without the examination element whose duration changed:
    // element 412 gives "412".
    durees.cleMouchard = [this](Operation) { return chaine(myScope); };
    ajouterListe(durees);

    Liste langues;
    langues.prefixe = QStringLiteral("oconstLangue");
    langues.entite = QStringLiteral("VrelMaquetteEcLangues");
    langues.format = QStringLiteral("mecKey = %@ and fannKey = %@");
    langues.argumentsFetch = {ArgumentFetch::Parent, ArgumentFetch::Annee};
    langues.cle = QStringLiteral("mecKey");
    langues.code = QStringLiteral("toPalstLangue.llLangue");
    langues.table = QStringLiteral("VREL_MAQUETTE_EC_LANGUES");
    langues.tri = {orm::SortOrdering::ascending(QStringLiteral("toPalstLangue.llLangue"))};
    langues.colonnes = {{QStringLiteral("toPalstLangue.llLangue"), QStringLiteral("Langue")},
                        {QStringLiteral("cLangue"), QStringLiteral("Code")},
                        {QStringLiteral("toPalstLangue.cPays"), QStringLiteral("Pays")}};
    langues.ajouter = Procedure{QStringLiteral("pLmdInsMecLangues"),
                                {Argument::portee(QStringLiteral("meckey")), Argument::combo(QStringLiteral("clangue"), QStringLiteral("oconstLangueTLangue")),
                                 Argument::annee(QStringLiteral("fannkey"))}};
    // Takes the language from the selected row, whatever the combo shows, whereas adding takes it
    // from the combo. There is no change procedure: a language is replaced by a delete and an add.
    langues.supprimer = Procedure{QStringLiteral("pLmdDelMecLangues"),
                                  {Argument::portee(QStringLiteral("meckey")), Argument::ligne(QStringLiteral("clangue"), QStringLiteral("cLangue")),
                                   Argument::annee(QStringLiteral("fannkey"))}};
    langues.messageSelection = kRien;
    langues.enGras = [](const orm::RecordPtr&) { return true; };
    langues.droit = droit;
    // Follows the same sources as the procedures, combo for an add and row for a delete, so that
    // the audit names the language written. Element 412 with language FR gives "412-FR"; with no
    // selected row the part after the dash is empty.
    langues.cleMouchard = [this](Operation op) {
        QString langue;
        if (op == Operation::Ajouter) {
            langue = ControlHelpers::recupererValeur(0, oconstLangueTLangue());
        } else if (const orm::RecordPtr r = eod(Langues)->selectedObject()) {
            langue = chaine(r->valueForKey(QStringLiteral("cLangue")));
        }
        return QStringLiteral("%1-%2").arg(chaine(myScope), langue);
    };
    ajouterListe(langues);
}

OMaquetteEcAutres::~OMaquetteEcAutres() = default;

QWidget* OMaquetteEcAutres::creerVue()
{
    auto* vue = new QWidget;
    // The form object may go out of scope here: the widgets belong to vue, and the accessors below
    // find them again by their object names.
    Ui::OMaquetteEcAutres form;
    form.setupUi(vue);
    form.oconstLangueTBV->verticalHeader()->setDefaultSectionSize(15);
    connect(form.oconstBModifier, &QAbstractButton::clicked, this, [this] { modifierConstante(); });
    // The activated signal comes from a choice by the user, not from a selection made in code,
    // which is why load and selectionAffichee refill the languages themselves.
    connect(form.oconstLangueTPays, &QComboBox::activated, this, [this, combo = form.oconstLangueTPays] { comboBoxSelectionDidChange(combo); });
    return vue;
}

QComboBox* OMaquetteEcAutres::oconstTLibre() const { return outlet<QComboBox>(QStringLiteral("oconstTLibre")); }
QComboBox* OMaquetteEcAutres::oconstLangueTPays() const { return outlet<QComboBox>(QStringLiteral("oconstLangueTPays")); }
QComboBox* OMaquetteEcAutres::oconstLangueTLangue() const { return outlet<QComboBox>(QStringLiteral("oconstLangueTLangue")); }
QLineEdit* OMaquetteEcAutres::oconstDureeTF() const { return outlet<QLineEdit>(QStringLiteral("oconstDureeTF")); }
QAbstractButton* OMaquetteEcAutres::oconstBModifier() const { return outlet<QAbstractButton>(QStringLiteral("oconstBModifier")); }

bool OMaquetteEcAutres::droit() const { return aDroitPourMaquette(); }

// ---------------------------------------------------------------------------------------------
// Life cycle

void OMaquetteEcAutres::load()
{
    OMaquetteOnglet::load();
    myPrimaryKey = 0;
    const QString pays = app() ? app()->univPays() : QString();
    ControlHelpers::selectionnerValeur(pays, oconstLangueTPays());
    // The languages follow the country shown, from the start.
    initialiserLangues(pays);
}

void OMaquetteEcAutres::setTVEnabled(bool on)
{
    OMaquetteOnglet::setTVEnabled(on);
    // The free opening's button belongs to no list, so its state is set here, and only someone
    // with the right ever gets it enabled.
    initialiserOConstBoutons(on && droit());
}

void OMaquetteEcAutres::initialiserOConstBoutons(bool on)
{
    if (QAbstractButton* b = oconstBModifier())
        b->setEnabled(on);
}

// The languages are left out because they depend on a country being selected; load fills them once
// it has chosen one.
void OMaquetteEcAutres::initialiserConstantes()
{
    initialiserLibre();
    initialiserPays();
}

void OMaquetteEcAutres::initialiserLibre()
{
    QComboBox* c = oconstTLibre();
    c->clear();
    // Each text has to begin with its code, N or O: selectionnerOConstLibre selects by that code
    // and the procedure takes its etat argument from this combo.
    c->addItems({QStringLiteral("N ---> Pas d'ouverture LIBRE"), QStringLiteral("O ---> E.C. LIBRE")});
    c->setCurrentIndex(0);
}

void OMaquetteEcAutres::initialiserPays()
{
    QComboBox* c = oconstLangueTPays();
    c->clear();
    // Only countries whose dFinVal is nil are offered; without a database the combo stays empty.
    if (bus())
        remplirCombo(c, QStringLiteral("PalstPays"), QStringLiteral("dFinVal = nil"), QStringLiteral("llPays"), QStringLiteral("cPays"),
                     QStringLiteral("llPays"));
}

void OMaquetteEcAutres::initialiserLangues(const QString& cPays)
{
    QComboBox* c = oconstLangueTLangue();
    c->clear();
    if (!bus())
        return;
    for (const auto& r : bus()->fetchArray(QStringLiteral("PalstRepartPaysLangue"), QStringLiteral("cPays = %@"), {cPays},
                                           {orm::SortOrdering::ascending(QStringLiteral("llLangue"))}))
        c->addItem(chaine(r->valueForKey(QStringLiteral("cLangue"))) + ControlHelpers::itemSeparator() + chaine(r->valueForKey(QStringLiteral("llLangue"))));
    if (cPays == app()->univPays()) {
        // In the institution's own country its language wins over the alphabetical first one,
        // which is the choice for any other country.
        ControlHelpers::selectionnerValeur(app()->univLangue(), c);
        return;
    }
    c->setCurrentIndex(c->count() > 0 ? 0 : -1);
}

void OMaquetteEcAutres::comboBoxSelectionDidChange(QComboBox* combo)
{
    if (combo == oconstLangueTPays())
        initialiserLangues(ControlHelpers::recupererValeur(0, combo));
}

// ---------------------------------------------------------------------------------------------
// Showing an element

void OMaquetteEcAutres::selectionnerEOD(const QString& key)
{
    // Text that is not a number, the empty one included, becomes 0, which stands for no element.
    // The key is stored first because the free opening is later written with it.
    myPrimaryKey = key.toInt();
    selectionnerOConstLibre(myPrimaryKey);
    OMaquetteOnglet::selectionnerEOD(key);
}

void OMaquetteEcAutres::selectionnerOConstLibre(const QVariant& mecKey)
{
    // The existence of a row is the whole answer and none of its columns is read: N is set first,
    // then replaced by O when a row is found.
    ControlHelpers::selectionnerValeur(QStringLiteral("N"), oconstTLibre());
    if (bus() && bus()->fetchObject(QStringLiteral("VrelMaquetteEcLibre"), QStringLiteral("mecKey = %@"), {mecKey}))
        ControlHelpers::selectionnerValeur(QStringLiteral("O"), oconstTLibre());
}

// Selecting the current element again reads both the free opening and the lists anew.
void OMaquetteEcAutres::rafraichirElements() { selectionnerEOD(chaine(myScope)); }

void OMaquetteEcAutres::selectionAffichee(int liste, const orm::RecordPtr& record)
{
    // With no selected row the country and language combos also keep their choice, ready for an
    // add.
    if (!record)
        return;
    if (liste == Durees) {
        oconstDureeTF()->setText(chaine(record->valueForKey(QStringLiteral("erelDuree"))));
        return;
    }
    const QString pays = chaine(record->valueForKeyPath(QStringLiteral("toPalstLangue.cPays")));
    if (!pays.isEmpty()) {
        ControlHelpers::selectionnerValeur(pays, oconstLangueTPays());
        // The language can only be shown among its country's.
        initialiserLangues(pays);
    }
    // Comes after the refill, which empties the combo and preselects a language of its own.
    ControlHelpers::selectionnerValeur(chaine(record->valueForKey(QStringLiteral("cLangue"))), oconstLangueTLangue());
}

// ---------------------------------------------------------------------------------------------
// Writes

bool OMaquetteEcAutres::verifierConstantesLangue() const { return !ControlHelpers::recupererValeur(0, oconstLangueTLangue()).isEmpty(); }

void OMaquetteEcAutres::modifierConstante()
{
    // The free opening has no list, so the durations stand in for it in this check and in
    // executerProcedureModifier.
    if (!peutEcrire(Durees))
        return;
    if (!elements_ || elements_->count() == 0 || elements_->selectedObjects().isEmpty()) {
        refuser(QStringLiteral("IMPOSSIBLE..."), kRien);
        return;
    }
    myCode = chaine(elements_->selectedObject()->valueForKey(QStringLiteral("mecCode")));
    if (!confirmer(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(myCode)))
        return;
    if (!executerProcedureModifier())
        return;
    // Reached only once the procedure has succeeded. The table is named explicitly, since the one
    // declared for the durations would credit the change to them.
    app()->repercuterMouchard(chaine(myPrimaryKey), kTableLibre, QStringLiteral("MODIFIER"));
    app()->mettreAJourLesAutresModules(kTableLibre);
}

bool OMaquetteEcAutres::executerProcedureModifier()
{
    // The element as the window loaded it: a refusal reloads the window, as a save does.
    const orm::RecordPtr element = elements_ ? elements_->selectedObject() : nullptr;
    // The version is 0 when no element is selected.
    const qlonglong version = element ? element->valueForKey(QStringLiteral("mecVersion")).toLongLong() : 0;
    return executerProcedure(Durees, {QStringLiteral("pLmdUpdMecLibre"),
                                      {Argument::valeur(QStringLiteral("meckey"), myPrimaryKey), Argument::valeur(QStringLiteral("mecversion"), version),
                                       Argument::combo(QStringLiteral("etat"), QStringLiteral("oconstTLibre")), Argument::annee(QStringLiteral("fannkey"))}});
}

// The paths of the lists keep the key of the element shown, and write nothing without the right.
void OMaquetteEcAutres::ajouter(int liste)
{
    if (!peutEcrire(liste) || (liste == Langues && !verifierConstantesLangue()))
        return;
    // In this tab myPrimaryKey must stay the element's key: a row's key left there by the base
    // path would send the next modifierConstante to another element.
    const QVariant cle = myPrimaryKey;
    OMaquetteOnglet::ajouter(liste);
    myPrimaryKey = cle;
}

void OMaquetteEcAutres::modifier(int liste)
{
    if (!peutEcrire(liste))
        return;
    const QVariant cle = myPrimaryKey;
    OMaquetteOnglet::modifier(liste);
    // Put back whether the base path wrote, was refused or was cancelled, as nothing returns in
    // between.
    myPrimaryKey = cle;
}

void OMaquetteEcAutres::supprimer(int liste)
{
    // No language check as in ajouter: a delete works on the selected row and does not depend on
    // the combo.
    if (!peutEcrire(liste))
        return;
    const QVariant cle = myPrimaryKey;
    OMaquetteOnglet::supprimer(liste);
    myPrimaryKey = cle;
}
