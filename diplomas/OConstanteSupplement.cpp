/*
 * Edits one year's diploma supplement settings: four options, and a set of texts kept per country
 * and language. Loading the window fills the lists and picks the installation's country; showing
 * it reads the year's row, its version and the texts. That reading also sets the state a save
 * depends on: the year, the row's version and each text as loaded. A save runs its checks, sends
 * everything with that version and writes an audit entry, then reads the row again. Changing the
 * country or the language triggers the same reading.
 */
#include "OConstanteSupplement.h"

#include "ChoixSupplement.h"
#include "ControlHelpers.h"
#include "KVADataBusOC.h"
#include "MatricesRadio.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OConstanteSupplement.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : v.toString(); }

// Names the table both in the audit entry and in the notice sent to the other modules after a
// save.
const QString kTable = QStringLiteral("VREL_CONSTANTE_SUPPLEMENT");
// Kept apart because this text is shown in a multi-line editor, while the others sit in
// single-line fields found by name.
const QString kTexte = QStringLiteral("csupTexte");

using matrices::choisirTag;
using matrices::tagChoisi;

} // namespace

void OConstanteSupplement::enregistrer()
{
    enregistrerFenetre(QStringLiteral("OConstanteSupplement"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OConstanteSupplement>(g); });
}

// Pairs each stored attribute with the object name of its widget. Loading, checking and saving all
// walk this one list, so a new text needs an entry here and a widget of exactly that name in the
// form.
const QList<QPair<QString, QString>>& OConstanteSupplement::textes()
{
    static const QList<QPair<QString, QString>> liste = [] {
        QList<QPair<QString, QString>> l{{QStringLiteral("csupTitre"), QStringLiteral("oconstTitre")},
                                         {QStringLiteral("csupSousTitre"), QStringLiteral("oconstSTitre")},
                                         {kTexte, QStringLiteral("oconstTVTexte")},
                                         {QStringLiteral("csupLibOption2"), QStringLiteral("oconstLOpt2")},
                                         {QStringLiteral("csupLibOption3"), QStringLiteral("oconstLOpt3")},
                                         {QStringLiteral("csupLibOption4"), QStringLiteral("oconstLOpt4")}};
        // Each number gives one pair: "440" becomes csup440Titre and oconstTitre440. They are
        // strings because they only serve to build names.
        for (const char* n : {"1", "11", "12", "13", "14", "2", "21", "22", "23", "24", "25", "3", "31", "32", "33", "4", "41", "42",
                              "43", "44", "440", "441", "442", "45", "5", "51", "52", "6", "61", "62", "7", "71", "72", "73", "74", "8"})
            l << qMakePair(QStringLiteral("csup%1Titre").arg(QLatin1String(n)), QStringLiteral("oconstTitre%1").arg(QLatin1String(n)));
        return l;
    }();
    return liste;
}

// The form must be set up first, since the tabs and radio rows are placed in boxes it creates. The
// panel is a top-level window without a Qt parent, so the destructor deletes it.
OConstanteSupplement::OConstanteSupplement(QObject* parent)
    : OFenetre(parent), ui_(std::make_unique<Ui::OConstanteSupplement>()), panel_(new QWidget(nullptr, Qt::Window))
{
    ui_->setupUi(panel_);
    // The tab order must follow the page order of swapView, because the selected column is used
    // directly as the page index.
    onglet_ = new ui::TabMatrix({QStringLiteral("Document"), QStringLiteral("Options"), QStringLiteral("Rubrique 1"), QStringLiteral("Rubrique 2"),
                                 QStringLiteral("Rubrique 3"), QStringLiteral("Rubrique 4"), QStringLiteral("Rubriques 5 et 6"),
                                 QStringLiteral("Rubriques 7 et 8")},
                                ui_->ongletBox);
    onglet_->setObjectName(QStringLiteral("ongletMatrix"));
    ui_->ongletBox->layout()->addWidget(onglet_);
    // The number beside each label is the tag that is saved and read back as the option's value,
    // so changing one would alter the meaning of rows already stored.
    options_[0] = supplement::matriceRadio(ui_->option1Box, "option1Matrix", {{QStringLiteral("Sans tableau"), 0}, {QStringLiteral("Avec tableau"), 1}});
    options_[1] = supplement::matriceRadio(ui_->option2Box, "option2Matrix", {{QStringLiteral("Sans crédits"), 0}, {QStringLiteral("Avec crédits"), 1}});
    options_[2] = supplement::matriceRadio(ui_->option3Box, "option3Matrix",
                          {{QStringLiteral("Non"), 0}, {QStringLiteral("Avec code"), 1}, {QStringLiteral("Sans code"), 2}});
    options_[3] = supplement::matriceRadio(ui_->option4Box, "option4Matrix",
                          {{QStringLiteral("Non"), 0}, {QStringLiteral("Avec code"), 1}, {QStringLiteral("Sans code"), 2}});
    connect(onglet_, &ui::Matrix::action, this, [this] { loadOngletBox(onglet_->selectedColumn()); });
    // The activated signal fires only on a user's choice, so selecting a country or a language
    // from code does not trigger a reading of the texts.
    connect(ui_->oconstTPays, &QComboBox::activated, this, [this] { comboBoxSelectionDidChange(ui_->oconstTPays); });
    connect(ui_->oconstTLangue, &QComboBox::activated, this, [this] { comboBoxSelectionDidChange(ui_->oconstTLangue); });
    connect(ui_->oconstBModifier, &QPushButton::clicked, this, [this] { modifierConstante(); });
    gel_ = new PanneauGelant(panel_, this);
}

OConstanteSupplement::~OConstanteSupplement() { delete panel_; }

QComboBox* OConstanteSupplement::paysCombo() const { return ui_->oconstTPays; }
QComboBox* OConstanteSupplement::langueCombo() const { return ui_->oconstTLangue; }
// Answers null when no single-line field has this name, which is also the case for the multi-line
// text's outlet.
QLineEdit* OConstanteSupplement::champ(const QString& outlet) const { return panel_->findChild<QLineEdit*>(outlet); }
QPlainTextEdit* OConstanteSupplement::texteView() const { return ui_->oconstTVTexte; }
QPushButton* OConstanteSupplement::modifierButton() const { return ui_->oconstBModifier; }
// Options are numbered from 1 for callers and from 0 in the array: option 3 is options_[2], and 0
// or 5 gives null.
ui::Matrix* OConstanteSupplement::optionMatrix(int option) const { return option >= 1 && option <= 4 ? options_[option - 1] : nullptr; }
bool OConstanteSupplement::tientApplication() const { return gel_->tientApplication(); }

void OConstanteSupplement::load()
{
    QComboBox* pays = ui_->oconstTPays;
    {
        // The block covers only the filling of the country list and ends with this scope, before a
        // country is selected below.
        const QSignalBlocker bloque(pays);
        pays->clear();
        ui_->oconstTLangue->clear();
        pays->setEditable(false);
        ui_->oconstTLangue->setEditable(false);
        supplement::remplirPays(pays);
    }
    initialiserOConstBoutons(true);
    onglet_->selectCellAtRow(0, 0);
    loadOngletBox(0);
    if (app()) {
        ControlHelpers::selectionnerValeur(app()->univPays(), pays);
        // Selecting the country from code does not emit activated, so the languages have to be
        // filled explicitly, and after the selection they depend on.
        remplirLangues();
    }
}

void OConstanteSupplement::loadOngletBox(int colonne)
{
    // A column without a page leaves the current page in place.
    if (colonne >= 0 && colonne < ui_->swapView->count())
        ui_->swapView->setCurrentIndex(colonne);
}

void OConstanteSupplement::initialiserOConstBoutons(bool on) { ui_->oconstBModifier->setEnabled(on); }

void OConstanteSupplement::remplirLangues() { supplement::remplirLangues(ui_->oconstTPays, ui_->oconstTLangue); }

void OConstanteSupplement::comboBoxSelectionDidChange(QComboBox* combo)
{
    if (combo == ui_->oconstTPays) {
        // The languages are refilled before the texts are read; in the other order the texts would
        // be looked up with the previous country's language. Either choice reloads the fields, so
        // text typed but not saved is replaced by what is stored.
        remplirLangues();
        // The texts shown follow the language the country brings.
        rafraichirElements();
    } else if (combo == ui_->oconstTLangue) {
        rafraichirElements();
    }
}

void OConstanteSupplement::afficher()
{
    if (!app())
        return;
    if (!app()->aDroitPourHabilitation()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        return;
    }
    // Another window holding the application keeps it; this one does not open under it.
    if (panel_->isVisible() || !gel_->peutAfficher())
        return;
    // Reading just before showing gives the user the current row and version. A panel already
    // visible returned above, so asking for it again does not overwrite what is being typed.
    rafraichirElements();
    gel_->afficher();
}

// Brings the whole window back to what is stored and renews the state a save compares against. It
// runs on opening, on a change of country or language, and after a save that was written or
// refused for its version.
void OConstanteSupplement::rafraichirElements()
{
    if (!app())
        return;
    myAnnee = app()->anneeReference();
    // The year a save writes is the one the title names.
    panel_->setWindowTitle(QStringLiteral("Supplément au diplôme : constantes %1").arg(chaine(myAnnee)));
    constanteEOD_.setObjectArray(
        app()->superDataBus()->fetchArray(QStringLiteral("VrelConstanteSupplement"), QStringLiteral("fannKey = %@"), {myAnnee}, {}));
    // Reset first, so that a year without a row does not keep the version of the row read before.
    versionChargee_ = 0;
    if (!constanteEOD_.displayedObjects().isEmpty()) {
        // The texts below are read through this group, and a save is refused while nothing is
        // selected in it.
        constanteEOD_.setSelectionIndexes({0});
        const orm::RecordPtr ligne = constanteEOD_.displayedObjects().first();
        for (int i = 0; i < 4; ++i) {
            const QVariant v = ligne->valueForKey(QStringLiteral("csupOption%1").arg(i + 1));
            // An option stored empty leaves its radio row on the present choice instead of being
            // taken as 0.
            if (!chaine(v).isEmpty())
                choisirTag(options_[i], v.toInt());
        }
        versionChargee_ = ligne->valueForKey(QStringLiteral("csupVersion")).toLongLong();
    }
    myPays = ControlHelpers::recupererValeur(0, ui_->oconstTPays);
    myLangue = ControlHelpers::recupererValeur(0, ui_->oconstTLangue);
    KVAConversions& conv = app()->conversions();
    // Emptied before the loop so that the texts remembered all belong to this reading, with its
    // country and language.
    charges_.vider();
    for (const auto& [attribut, outlet] : textes()) {
        const QString texte = conv.recupererTexteDe(attribut, &constanteEOD_, myLangue, myPays);
        if (attribut == kTexte)
            ui_->oconstTVTexte->setPlainText(texte);
        else if (QLineEdit* c = champ(outlet))
            c->setText(texte);
        // As stored and as shown: a save writes only the texts changed since.
        charges_.retenir(attribut.toLower(), texte, texteSaisi(outlet));
    }
}

// The single way of reading a field, used on loading, checking and saving, so that an untouched
// text gives the same value each time. It needs the application object, which both the reading and
// the save test for before they get here.
QString OConstanteSupplement::texteSaisi(const QString& outlet) const
{
    const QString texte = outlet == QLatin1String("oconstTVTexte") ? ui_->oconstTVTexte->toPlainText() : champ(outlet)->text();
    return app()->conversions().recupererLong(texte);
}

bool OConstanteSupplement::textesValides()
{
    return supplement::textesValides(
        textes(),
        [this](const QString& outlet) -> QWidget* {
            // The cast is required: the two branches are pointers to unrelated widget classes, and
            // the conditional needs one common type.
            return outlet == QLatin1String("oconstTVTexte") ? static_cast<QWidget*>(ui_->oconstTVTexte) : champ(outlet);
        },
        [this](const QString& outlet) { return texteSaisi(outlet); });
}

void OConstanteSupplement::modifierConstante()
{
    if (!app())
        return;
    // The button may outlive the right it was enabled under.
    if (!app()->aDroitPourHabilitation()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        return;
    }
    // A save only modifies the row that was read; for a year without one it stops here.
    if (constanteEOD_.displayedObjects().isEmpty() || constanteEOD_.selectionIndexes().isEmpty()) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a rien dans la selection !"), QStringLiteral("OK"));
        return;
    }
    // Only the OUI button answers Alternate, so any other answer leaves the settings unchanged.
    if (ui::Alert::run(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification ?"), QStringLiteral("NON"),
                       QStringLiteral("OUI")) != ui::AlertAnswer::Alternate)
        return;
    const int option3 = tagChoisi(options_[2]), option4 = tagChoisi(options_[3]);
    // Tag 0 is "Non" in both rows, so any two positive tags conflict: 1 with 2 is refused, while 2
    // with 0 passes.
    if (option3 > 0 && option4 > 0) {
        ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("On ne peut traiter les 2 types (U.E. et E.C.) !"), QStringLiteral("OK"));
        return;
    }
    // Texts saved without a country or a language could never be read back.
    const QString pays = ControlHelpers::recupererValeur(0, ui_->oconstTPays);
    const QString langue = ControlHelpers::recupererValeur(0, ui_->oconstTLangue);
    if (pays.isEmpty() || langue.isEmpty()) {
        ui::Alert::run(QStringLiteral("Attention..."), pays.isEmpty() ? QStringLiteral("Il faut choisir un PAYS !") : QStringLiteral("Il faut choisir une LANGUE !"),
                       QStringLiteral("OK"));
        return;
    }
    // The check has already shown its own alert, so the save stops without another message.
    if (!textesValides())
        return;
    // The options and texts as loaded: what another user saved since is not written over.
    QVariantMap arguments{{QStringLiteral("fannkey"), myAnnee},
                          {QStringLiteral("cpays"), pays},
                          {QStringLiteral("clangue"), langue},
                          {QStringLiteral("csupversion"), versionChargee_}};
    // The names count from 1 while the array counts from 0: options_[0] goes out as csupoption1.
    for (int i = 0; i < 4; ++i)
        arguments.insert(QStringLiteral("csupoption%1").arg(i + 1), tagChoisi(options_[i]));
    QList<QPair<QString, QString>> saisis;
    for (const auto& [attribut, outlet] : textes()) {
        // The lower-case name is the key under which the text was remembered on loading; both
        // sides must use the same form for the comparison to find it.
        arguments.insert(attribut.toLower(), texteSaisi(outlet));
        saisis << qMakePair(attribut.toLower(), texteSaisi(outlet));
    }
    arguments.insert(QStringLiteral("textechaine"), charges_.chaine(saisis));
    // The settings and their audit entry are one transaction.
    const QVariantMap audit{{QStringLiteral("dmoukey"), 0},
                            {QStringLiteral("dlogkey"), app()->agent()},
                            {QStringLiteral("dmouapplication"), app()->parameters().value(QStringLiteral("APP_ALIAS"))},
                            {QStringLiteral("dmouoperation"), QStringLiteral("MODIFIER")},
                            {QStringLiteral("dmoutable"), kTable},
                            {QStringLiteral("dmouenregistrement"), chaine(myAnnee)},
                            {QStringLiteral("dmouquand"), QDateTime::currentDateTime()}};
    const bool ecrit =
        app()->superDataBus()->executerProcedures({{QStringLiteral("pLmdUpdCsupplement"), arguments}, {QStringLiteral("pLmdInsDmouchard"), audit}});
    // After any other failure the fields stay as typed, so the user can try again without losing
    // the input. A version refusal goes on to the reading below, which replaces them.
    if (!ecrit && !refusPourVersion(app()->superDataBus()->myExecutedProcResult()))
        return;
    // Saved, or refused for what another user saved since: shown as now stored, so that the next
    // save starts from it.
    rafraichirElements();
    // The other modules are told only when something was written; a version refusal refreshes this
    // window alone.
    if (ecrit)
        app()->mettreAJourLesAutresModules(kTable);
}
