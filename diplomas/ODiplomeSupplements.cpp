/*
 * Edits the texts of the diploma supplement for one track, country and language, and proposes
 * contents for each of its sections. Opening copies the diploma's keys, then remplirParcours and
 * rafraichirElements load the year's settings and the stored texts, which afficherTextes puts in
 * the widgets. The table returned by textes() links attributes to widgets and drives loading,
 * change tracking and saving alike. Each help builds a proposal and shows it in a modal panel,
 * from which the user may take it into the window. A save sends all the texts and an audit entry
 * together.
 */
#include "ODiplomeSupplements.h"

#include "BandesNotation.h"
#include "ChoixSupplement.h"
#include "ControlHelpers.h"
#include "DiplomeDuReleve.h"
#include "FermetureDemandee.h"
#include "KVADataBusOC.h"
#include "MatricesRadio.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui/ModalSession.h"
#include "ui_ODiplomeSupplements.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUuid>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : v.toString(); }

// Used both in the audit entry of a save and in the refresh asked of the other modules afterwards.
const QString kTable = QStringLiteral("VREL_FORMATION_SUPPLEMENT");
const char kBandes[] = "ABCDE";

// The field of a band: "oconstTF44" or "oaideTF44", its letter, then 1 range, 2 percentage, 3 share, 4 count.
QString bande(const char* prefixe, int b, int i)
{
    // bande("oconstTF44", 2, 1) gives "oconstTF44C1". The band index must be 0 to 4, one for each
    // letter of kBandes.
    return QLatin1String(prefixe) + QLatin1Char(kBandes[b]) + QString::number(i);
}

using matrices::choisirTag;
using matrices::tagChoisi;

KVADataBusOC::Records lire(const QString& entite, const QString& format, const QVariantList& valeurs, const KVADataBusOC::Sort& tri = {})
{
    // Goes straight to the application's bus without testing app(), so callers must know that the
    // application exists.
    return app()->superDataBus()->fetchArray(entite, format, valeurs, tri);
}

// The kinds of partnership and the carrying establishment, as the partners' window names them.
QString libelleType(const QString& code)
{
    if (code == QLatin1String("C"))
        return QStringLiteral("Cohabilitation");
    if (code == QLatin1String("P"))
        return QStringLiteral("Partenariat");
    if (code == QLatin1String("V"))
        return QStringLiteral("Convention");
    // A code outside the three known ones is shown as it is.
    return code;
}

// The name of the country of an establishment's address.
QString paysDe(const orm::RecordPtr& localisation)
{
    // Takes two lookups, from the address key to the address and from its cPays to the country's
    // name. A null establishment, an empty key or a missing row gives an empty string.
    const QVariant adresse = localisation ? localisation->valueForKey(QStringLiteral("adrOrdre")) : QVariant();
    if (foundation::isEmptyValue(adresse))
        return {};
    const auto adresses = lire(QStringLiteral("PalstAdresse"), QStringLiteral("adrOrdre = %@"), {adresse});
    if (adresses.isEmpty())
        return {};
    const auto pays = lire(QStringLiteral("PalstPays"), QStringLiteral("cPays = %@"), {adresses.first()->valueForKey(QStringLiteral("cPays"))});
    return pays.isEmpty() ? QString() : chaine(pays.first()->valueForKey(QStringLiteral("llPays")));
}

} // namespace

void ODiplomeSupplements::enregistrer()
{
    enregistrerFenetre(QStringLiteral("ODiplomeSupplements"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<ODiplomeSupplements>(g); });
}

// The single table that pairs a stored attribute with the widget showing it. A text added here is
// loaded, watched for typing, validated and saved without further code, provided the window has a
// widget of that name.
const QList<QPair<QString, QString>>& ODiplomeSupplements::textes()
{
    // Built once, at the first call, and shared afterwards. It holds 28 pairs: 17 numbered texts,
    // section 8, and two fields for each of the five bands.
    static const QList<QPair<QString, QString>> liste = [] {
        QList<QPair<QString, QString>> l;
        for (const char* n : {"21", "22", "23", "24", "25", "31", "32", "33", "41", "42", "43", "44", "45", "51", "52", "61", "62"})
            l << qMakePair(QStringLiteral("fsup%1").arg(QLatin1String(n)), QStringLiteral("oconstTV%1").arg(QLatin1String(n)));
        // The one text whose two names do not share a number: fsup81 is shown in oconstTV8.
        l << qMakePair(QStringLiteral("fsup81"), QStringLiteral("oconstTV8"));
        // Band A gives fsup44A1 with oconstTF44A1 for the range and fsup44A2 with oconstTF44A2 for
        // the percentage. Shares and counts, fields 3 and 4, are not in the table and so are not
        // saved.
        for (int b = 0; b < 5; ++b)
            for (int i = 1; i <= 2; ++i)
                l << qMakePair(QStringLiteral("fsup44%1%2").arg(QLatin1Char(kBandes[b])).arg(i),
                               QStringLiteral("oconstTF44%1%2").arg(QLatin1Char(kBandes[b])).arg(i));
        return l;
    }();
    return liste;
}

ODiplomeSupplements::ODiplomeSupplements(QObject* parent)
    : OFenetre(parent), ui_(std::make_unique<Ui::ODiplomeSupplements>()), panel_(new QWidget(nullptr, Qt::Window)),
      aidePanel_(new QWidget(nullptr, Qt::Window)), notationPanel_(new QWidget(nullptr, Qt::Window))
{
    ui_->setupUi(panel_);
    // The position of a tab is the page number that loadOngletBox gives to swapView, so tabs and
    // pages must keep the same order.
    onglet_ = new ui::TabMatrix({QStringLiteral("Rubrique 2"), QStringLiteral("Rubrique 3"), QStringLiteral("Rubrique 4 (1)"),
                                 QStringLiteral("Rubrique 4 (2)"), QStringLiteral("Rubrique 5"), QStringLiteral("Rubrique 6"),
                                 QStringLiteral("Rubrique 8")},
                                ui_->ongletBox);
    onglet_->setObjectName(QStringLiteral("ongletMatrix"));
    ui_->ongletBox->layout()->addWidget(onglet_);
    qui_ = supplement::matriceRadio(ui_->quiBox, "quiMatrix", {{QStringLiteral("Tous"), 0}, {QStringLiteral("Un étudiant"), 1}});
    // Options are stored from 0 but named from 1: options_[0] is option1Matrix, and
    // optionMatrix(1) returns it.
    options_[0] = supplement::matriceRadio(ui_->option1Box, "option1Matrix", {{QStringLiteral("Sans tableau"), 0}, {QStringLiteral("Avec tableau"), 1}});
    options_[1] = supplement::matriceRadio(ui_->option2Box, "option2Matrix", {{QStringLiteral("Sans crédits"), 0}, {QStringLiteral("Avec crédits"), 1}});
    options_[2] = supplement::matriceRadio(ui_->option3Box, "option3Matrix",
                          {{QStringLiteral("Non"), 0}, {QStringLiteral("U.E. avec code"), 1}, {QStringLiteral("U.E. sans code"), 2}});
    options_[3] = supplement::matriceRadio(ui_->option4Box, "option4Matrix",
                          {{QStringLiteral("Non"), 0}, {QStringLiteral("E.C. avec code"), 1}, {QStringLiteral("E.C. sans code"), 2}});
    options_[4] = supplement::matriceRadio(ui_->option5Box, "option5Matrix", {{QStringLiteral("Sans annexe"), 0}, {QStringLiteral("Avec annexe"), 1}});
    construireAides();

    connect(onglet_, &ui::Matrix::action, this, [this] { loadOngletBox(onglet_->selectedColumn()); });
    connect(qui_, &ui::Matrix::action, this, [this] { choisirQui(); });
    // The combo is passed along because one handler serves the three lists and treats each
    // differently.
    for (QComboBox* c : {ui_->parcoursCombo, ui_->oconstTPays, ui_->oconstTLangue})
        connect(c, &QComboBox::activated, this, [this, c] { comboBoxSelectionDidChange(c); });
    connect(ui_->oconstBModifier, &QPushButton::clicked, this, [this] { modifierConstante(); });
    connect(ui_->validerButton, &QPushButton::clicked, this, [this] { validerAction(); });
    // This program's rows of the supplements' work table: another program of the same login keeps its own.
    cleSession_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QList<QPair<const char*, void (ODiplomeSupplements::*)()>> aides{
        {"aideRubrique2_1", &ODiplomeSupplements::aiderRubrique2_1}, {"aideRubrique2_2", &ODiplomeSupplements::aiderRubrique2_2},
        {"aideRubrique2_3", &ODiplomeSupplements::aiderRubrique2_3}, {"aideRubrique2_4", &ODiplomeSupplements::aiderRubrique2_4},
        {"aideRubrique2_5", &ODiplomeSupplements::aiderRubrique2_5}, {"aideRubrique3_1", &ODiplomeSupplements::aiderRubrique3_1},
        {"aideRubrique3_2", &ODiplomeSupplements::aiderRubrique3_2}, {"aideRubrique3_3", &ODiplomeSupplements::aiderRubrique3_3},
        {"aideRubrique4_1", &ODiplomeSupplements::aiderRubrique4_1}, {"aideRubrique4_2", &ODiplomeSupplements::aiderRubrique4_2},
        {"aideRubrique4_3", &ODiplomeSupplements::aiderRubrique4_3}, {"aideRubrique4_4", &ODiplomeSupplements::aiderRubrique4_4},
        {"aideRubrique4_5", &ODiplomeSupplements::aiderRubrique4_5}, {"aideRubrique5_1", &ODiplomeSupplements::aiderRubrique5_1},
        {"aideRubrique5_2", &ODiplomeSupplements::aiderRubrique5_2}, {"aideRubrique6_1", &ODiplomeSupplements::aiderRubrique6_1},
        {"aideRubrique6_2", &ODiplomeSupplements::aiderRubrique6_2}, {"aideRubrique4_4_Notation", &ODiplomeSupplements::aiderRubrique4_4_Notation}};
    // The buttons are found by object name, and a name that matches no button is skipped without a
    // message.
    for (const auto& [nom, action] : aides)
        if (QPushButton* b = bouton(QLatin1String(nom)))
            connect(b, &QPushButton::clicked, this, action);
    // A text typed over is known, so that a change of track, country or language may ask first.
    for (const auto& t : textes()) {
        if (QPlainTextEdit* v = texteView(t.second))
            connect(v, &QPlainTextEdit::textChanged, this, [this] { modifies_ = modifies_ || !chargement_; });
        else if (QLineEdit* f = champ(t.second))
            connect(f, &QLineEdit::textChanged, this, [this] { modifies_ = modifies_ || !chargement_; });
    }
    // A close asked by the user is refused while windowShouldClose returns false, that is, after
    // setTVEnabled(false).
    panel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
    gel_ = new PanneauGelant(panel_, this);
}

ODiplomeSupplements::~ODiplomeSupplements()
{
    // The three panels are separate windows without a Qt parent, so each one is deleted here.
    delete aidePanel_;
    delete notationPanel_;
    delete panel_;
}

void ODiplomeSupplements::construireAides()
{
    // The help panel: the proposal, which the user may edit before taking it.
    aidePanel_->setObjectName(QStringLiteral("aidePanel"));
    auto* va = new QVBoxLayout(aidePanel_);
    aideTV_ = new QPlainTextEdit(aidePanel_);
    aideTV_->setObjectName(QStringLiteral("oaideTV"));
    va->addWidget(aideTV_);
    auto* ba = new QHBoxLayout;
    va->addLayout(ba);
    // Connects each button to a member function, so the two panels can share quitterAide and
    // remplacerTexte.
    auto ajouterBouton = [this](QWidget* parent, QHBoxLayout* l, const char* nom, const QString& texte, void (ODiplomeSupplements::*action)()) {
        auto* b = new QPushButton(texte, parent);
        b->setObjectName(QLatin1String(nom));
        l->addWidget(b);
        connect(b, &QPushButton::clicked, this, action);
    };
    ajouterBouton(aidePanel_, ba, "aideQuitter", QStringLiteral("Quitter"), &ODiplomeSupplements::quitterAide);
    ajouterBouton(aidePanel_, ba, "aideRemplacer", QStringLiteral("Remplacer"), &ODiplomeSupplements::remplacerTexte);
    ajouterBouton(aidePanel_, ba, "aideAjouter", QStringLiteral("Ajouter"), &ODiplomeSupplements::AjouterTexte);

    // The notation panel: counts, algorithm and the five bands. Its percentages are the window's,
    // copied at each calculation: they are typed in the window.
    notationPanel_->setObjectName(QStringLiteral("notationPanel"));
    auto* vn = new QVBoxLayout(notationPanel_);
    auto* grille = new QGridLayout;
    vn->addLayout(grille);
    // Each field is also recorded in aideChamps_ under its name, which is how aideChamp finds it
    // without searching the widgets.
    auto nouveauChamp = [this](const QString& nom, bool lectureSeule) {
        auto* f = new QLineEdit(notationPanel_);
        f->setObjectName(nom);
        f->setReadOnly(lectureSeule);
        aideChamps_.insert(nom, f);
        return f;
    };
    grille->addWidget(new QLabel(QStringLiteral("Inscrits"), notationPanel_), 0, 0);
    grille->addWidget(nouveauChamp(QStringLiteral("oaideTF44Inscrits"), true), 0, 1);
    grille->addWidget(new QLabel(QStringLiteral("Diplômés"), notationPanel_), 0, 2);
    grille->addWidget(nouveauChamp(QStringLiteral("oaideTF44Diplomes"), true), 0, 3);
    // These three headings are read-only copies; ouvrirAide fills them from the window's own
    // headings before it shows the panel.
    for (int c = 0; c < 3; ++c)
        grille->addWidget(nouveauChamp(QStringLiteral("oaideTitre44%1").arg(c), true), 1, c + 1);
    grille->addWidget(new QLabel(QStringLiteral("Part"), notationPanel_), 1, 4);
    grille->addWidget(new QLabel(QStringLiteral("Effectif"), notationPanel_), 1, 5);
    // Rows start at 2, below the counts and the headings. Columns 1 to 4 hold the range,
    // percentage, share and count, the same numbers that bande() uses. All are read-only since
    // calculation fills them.
    for (int b = 0; b < 5; ++b) {
        grille->addWidget(new QLabel(QString(QLatin1Char(kBandes[b])), notationPanel_), b + 2, 0);
        for (int i = 1; i <= 4; ++i)
            grille->addWidget(nouveauChamp(QStringLiteral("oaideTF44%1%2").arg(QLatin1Char(kBandes[b])).arg(i), true), b + 2, i);
    }
    auto* boiteAlgo = new QWidget(notationPanel_);
    boiteAlgo->setLayout(new QHBoxLayout);
    vn->addWidget(boiteAlgo);
    // Tag 0 selects the Repartition algorithm in aiderRubrique4_4_Calculer, and the other tag
    // selects DerniereBande.
    algo_ = supplement::matriceRadio(boiteAlgo, "algoMatrix", {{QStringLiteral("Répartition"), 0}, {QStringLiteral("Dernière bande"), 1}});
    auto* bn = new QHBoxLayout;
    vn->addLayout(bn);
    auto* calculer = new QPushButton(QStringLiteral("Calculer"), notationPanel_);
    calculer->setObjectName(QStringLiteral("notationCalculer"));
    bn->addWidget(calculer);
    connect(calculer, &QPushButton::clicked, this, [this] { aiderRubrique4_4_Calculer(); });
    ajouterBouton(notationPanel_, bn, "notationQuitter", QStringLiteral("Quitter"), &ODiplomeSupplements::quitterAide);
    ajouterBouton(notationPanel_, bn, "notationRemplacer", QStringLiteral("Remplacer"), &ODiplomeSupplements::remplacerTexte);
}

QComboBox* ODiplomeSupplements::parcoursCombo() const { return ui_->parcoursCombo; }
QComboBox* ODiplomeSupplements::paysCombo() const { return ui_->oconstTPays; }
QComboBox* ODiplomeSupplements::langueCombo() const { return ui_->oconstTLangue; }
// Returns null when the name belongs to another kind of widget. Callers use this to tell a long
// text from a one-line field.
QPlainTextEdit* ODiplomeSupplements::texteView(const QString& outlet) const { return panel_->findChild<QPlainTextEdit*>(outlet); }
QLineEdit* ODiplomeSupplements::champ(const QString& outlet) const { return panel_->findChild<QLineEdit*>(outlet); }
QLineEdit* ODiplomeSupplements::aideChamp(const QString& outlet) const { return aideChamps_.value(outlet); }
QPushButton* ODiplomeSupplements::modifierButton() const { return ui_->oconstBModifier; }
QPushButton* ODiplomeSupplements::validerButton() const { return ui_->validerButton; }
QPushButton* ODiplomeSupplements::bouton(const QString& outlet) const
{
    // Looks in the window first, then in the help panel, then in the notation panel; the first
    // match wins, and null comes back when none has the name.
    QPushButton* b = panel_->findChild<QPushButton*>(outlet);
    if (!b)
        b = aidePanel_->findChild<QPushButton*>(outlet);
    return b ? b : notationPanel_->findChild<QPushButton*>(outlet);
}
// Options are numbered 1 to 5 by callers; any other number gives null.
ui::Matrix* ODiplomeSupplements::optionMatrix(int option) const { return option >= 1 && option <= 5 ? options_[option - 1] : nullptr; }
bool ODiplomeSupplements::tientApplication() const { return gel_->tientApplication(); }

// ---------------------------------------------------------------------------------------------
// Life of the window

void ODiplomeSupplements::load()
{
    TVSetEnabled_ = true;
    choisirTag(qui_, 0);
    // Credits are shown by default; a value in the year's settings may replace this choice at the
    // first opening.
    choisirTag(options_[1], 1);
    // Saving stays off until rafraichirElements has found the year's settings and a chosen track.
    ui_->oconstBModifier->setEnabled(false);
    ui_->validerButton->setEnabled(true);
    ui_->oconstTNumero->clear();
    ui_->oconstTNumero->setEnabled(false);
    ui_->responsabiliteField->setEnabled(true);
    ui_->responsableField->setEnabled(true);
    for (QComboBox* c : {ui_->parcoursCombo, ui_->oconstTPays, ui_->oconstTLangue})
        c->setEditable(false);
    {
        const QSignalBlocker bloque(ui_->oconstTPays);
        ui_->oconstTPays->clear();
        supplement::remplirPays(ui_->oconstTPays);
    }
    onglet_->selectCellAtRow(0, 0);
    loadOngletBox(0);
    // A zero myKey also tells rafraichirElements that no diploma has been opened yet, so it does
    // nothing until afficher sets the key.
    myKey = myYear = myLevel = myParcours = 0;
    estSemestriel = true;
    // Makes the next opening read the signatory and the options from the settings again.
    optionsChargees_ = false;
    if (app()) {
        // The installation's country is selected first because the list of languages is filled
        // from the selected country.
        ControlHelpers::selectionnerValeur(app()->univPays(), ui_->oconstTPays);
        remplirLangues();
    }
}

void ODiplomeSupplements::loadOngletBox(int colonne)
{
    // A column without a page is ignored, and the page on show stays.
    if (colonne >= 0 && colonne < ui_->swapView->count())
        ui_->swapView->setCurrentIndex(colonne);
}

void ODiplomeSupplements::setTVEnabled(bool on)
{
    // The flag also decides whether the user may close the window, through windowShouldClose.
    TVSetEnabled_ = on;
    onglet_->setEnabled(on);
    for (QComboBox* c : {ui_->parcoursCombo, ui_->oconstTPays, ui_->oconstTLangue})
        c->setEnabled(on);
}

bool ODiplomeSupplements::windowShouldClose() { return TVSetEnabled_; }

void ODiplomeSupplements::choisirQui()
{
    // Clearing on each change keeps a number typed for one student from staying behind once all
    // students are chosen again.
    ui_->oconstTNumero->clear();
    ui_->oconstTNumero->setEnabled(false);
    if (tagChoisi(qui_) == 1) {
        ui_->oconstTNumero->setEnabled(true);
        ui_->oconstTNumero->setFocus();
        ui_->oconstTNumero->selectAll();
    }
}

void ODiplomeSupplements::afficher()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    // Another window holding the application keeps it; this one does not open under it.
    if (!diplome || panel_->isVisible() || !gel_->peutAfficher())
        return;
    // A diploma marked "N" opens without a title. The others need at least one title for their
    // code and level; when there is none the method returns and the window does not open.
    if (chaine(diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipSemestrialisation"))) == QLatin1String("N")) {
        estSemestriel = false;
    } else {
        estSemestriel = true;
        if (lire(QStringLiteral("VrelFormationTitre"), QStringLiteral("fdipCode = %@ and fhabNiveau = %@"),
                 {chaine(diplome->valueForKey(QStringLiteral("fdipCode"))), diplome->valueForKey(QStringLiteral("fhabNiveau"))})
                .isEmpty())
            return;
    }
    // These three keys feed the queries that follow, so they are set before remplirParcours runs.
    myKey = diplome->valueForKey(QStringLiteral("fspnKey")).toInt();
    myYear = diplome->valueForKey(QStringLiteral("fannKey")).toInt();
    myLevel = diplome->valueForKey(QStringLiteral("fhabNiveau")).toInt();
    // Runs at the first opening after load() only, so a signatory typed or an option chosen by the
    // user is still there at the next openings.
    if (!optionsChargees_) {
        optionsChargees_ = true;
        ui_->responsabiliteField->setText(app()->getStringValue(QStringLiteral("VREL_SUPPLEMENT_TITRE")));
        ui_->responsableField->setText(app()->getStringValue(QStringLiteral("VREL_SUPPLEMENT_IDENTITE")));
        for (int b = 0; b < 5; ++b)
            champ(bande("oconstTF44", b, 2))
                ->setText(app()->getStringValue(QStringLiteral("VREL_SUPPLEMENT_TABLEAU_%1").arg(QLatin1Char(kBandes[b]))));
        // The year's settings give options 1 to 4; the fifth, the annex, keeps the choice made in
        // the window. A setting left empty does not disturb the current choice.
        const auto reglages = lire(QStringLiteral("VrelConstanteSupplement"), QStringLiteral("fannKey = %@"), {app()->anneeReference()});
        if (!reglages.isEmpty())
            for (int i = 0; i < 4; ++i) {
                const QVariant v = reglages.first()->valueForKey(QStringLiteral("csupOption%1").arg(i + 1));
                if (!chaine(v).isEmpty())
                    choisirTag(options_[i], v.toInt());
            }
    }
    // Loads the texts as well as the list, so the window is complete before it is frozen and
    // shown.
    remplirParcours();
    setTVEnabled(true);
    gel_->afficher();
}

void ODiplomeSupplements::remplirParcours()
{
    QComboBox* combo = ui_->parcoursCombo;
    {
        const QSignalBlocker bloque(combo);
        combo->clear();
        // Only %1 is replaced by arg, with "=" or "!="; the %d marks are left for the bus, which
        // takes the values in the same order.
        const QString format = QStringLiteral("toVrelMaquetteParcours.fspnKey = %d and toVrelMaquetteParcours.mparAbreviation %1 nil "
                                              "and toVrelMaquetteParcours.mparValidite = 'O' and fannKey = %d "
                                              "and toVrelMaquetteSemestre.msemOrdre = %d");
        // Level 2 reads semester 4 when the diploma is organised in semesters, and semester 3
        // otherwise.
        const QVariantList valeurs{myKey, myYear, estSemestriel ? 2 * myLevel : 2 * myLevel - 1};
        auto lignes = lire(QStringLiteral("VrelMaquetteRepartitionSem"), format.arg(QStringLiteral("=")), valeurs);
        // Tracks without an abbreviation are preferred; the others are fetched only when the first
        // query finds nothing.
        if (lignes.isEmpty())
            lignes = lire(QStringLiteral("VrelMaquetteRepartitionSem"), format.arg(QStringLiteral("!=")), valeurs);
        const QString separateur = ControlHelpers::itemSeparator();
        QStringList items;
        for (const auto& r : lignes) {
            const QString cle = chaine(r->valueForKey(QStringLiteral("mrsemKey"))), semestre = chaine(r->valueForKey(QStringLiteral("msemKey")));
            // The label takes what the two keys leave of 100 characters, so keys of 5 and 4
            // characters leave 91. The floor at 0 prevents a negative length, for which left()
            // would return the whole label.
            const QString libelle = chaine(r->valueForKeyPath(QStringLiteral("toVrelMaquetteParcours.mparLibelle")))
                                        .left(qMax(0, 100 - int(cle.size()) - int(semestre.size())));
            // Readers of the combo rely on this order: part 0 is the placement, part 2 the track
            // key, and part 3 the label shown in messages and in section 4-3.
            const QString i = cle + separateur + semestre + separateur + chaine(r->valueForKey(QStringLiteral("mparKey"))) + separateur + libelle;
            if (!items.contains(i))
                items << i;
        }
        combo->addItems(items);
        combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
    }
    // A window opened afresh shows what is saved.
    modifies_ = false;
    // Part 2 of the selected item is the track key by which the supplement's row is looked up.
    lireSupplement(ControlHelpers::recupererValeur(2, combo).toInt());
    rafraichirElements();
}

void ODiplomeSupplements::remplirLangues() { supplement::remplirLangues(ui_->oconstTPays, ui_->oconstTLangue); }

// ---------------------------------------------------------------------------------------------
// Choices and refresh

bool ODiplomeSupplements::abandonnerTextesSaisis()
{
    // With nothing typed since the last load or save, the caller goes on without a question.
    if (!modifies_)
        return true;
    // OUI is the alternate button, so any other answer keeps the typed texts.
    return ui::Alert::run(QStringLiteral("ATTENTION"), QStringLiteral("Les textes saisis ne sont pas enregistres : les abandonner ?"),
                          QStringLiteral("NON"), QStringLiteral("OUI")) == ui::AlertAnswer::Alternate;
}

void ODiplomeSupplements::retenirChoix()
{
    // These indexes are what comboBoxSelectionDidChange goes back to after a refusal, so they are
    // taken once the texts on screen belong to the current choice.
    parcoursPrecedent_ = ui_->parcoursCombo->currentIndex();
    paysPrecedent_ = ui_->oconstTPays->currentIndex();
    languePrecedente_ = ui_->oconstTLangue->currentIndex();
}

void ODiplomeSupplements::comboBoxSelectionDidChange(QComboBox* combo)
{
    if (!app())
        return;
    const bool parcours = combo == ui_->parcoursCombo, pays = combo == ui_->oconstTPays;
    // Typed texts belong to the track, country and language they were typed for: they are only
    // dropped when the user says so, and otherwise the previous choice comes back.
    if (!abandonnerTextesSaisis()) {
        const QSignalBlocker bloque(combo);
        // The previous index is restored only while it still falls inside its list. The combo
        // already shows the new choice at this point, so returning without this would leave the
        // texts under the wrong track, country or language.
        if (parcours && parcoursPrecedent_ < ui_->parcoursCombo->count())
            combo->setCurrentIndex(parcoursPrecedent_);
        else if (pays && paysPrecedent_ < ui_->oconstTPays->count())
            combo->setCurrentIndex(paysPrecedent_);
        else if (!parcours && !pays && languePrecedente_ < ui_->oconstTLangue->count())
            combo->setCurrentIndex(languePrecedente_);
        return;
    }
    // The languages depend on the country, so the list is rebuilt before rafraichirElements reads
    // the selected language.
    if (pays)
        remplirLangues();
    if (parcours)
        lireSupplement(ControlHelpers::recupererValeur(2, ui_->parcoursCombo).toInt());
    // Texts shown under another country or language would be saved under the new ones.
    rafraichirElements();
}

void ODiplomeSupplements::lireSupplement(int parcours)
{
    // One row covers a diploma, level, track and year. Country and language are not part of the
    // search: they are applied later, when recupererTexteDe extracts each text.
    supplementEOD_.setObjectArray(lire(QStringLiteral("VrelFormationSupplement"),
                                       QStringLiteral("fspnKey = %d and fhabNiveau = %d and mparKey = %d and fannKey = %d"),
                                       {myKey, myLevel, parcours, myYear}));
    // The first row is selected when there is one. With no row the group stays empty, which is the
    // case of a track that has not been saved yet.
    if (!supplementEOD_.displayedObjects().isEmpty())
        supplementEOD_.setSelectionIndexes({0});
}

void ODiplomeSupplements::rafraichirElements()
{
    // Nothing to show before the window first opens.
    if (!app() || myKey == 0)
        return;
    // Part 0 of both lists is the code, and the headings, the texts and the links below are all
    // read for this pair.
    myPays = ControlHelpers::recupererValeur(0, ui_->oconstTPays);
    myLangue = ControlHelpers::recupererValeur(0, ui_->oconstTLangue);
    constanteEOD_.setObjectArray(lire(QStringLiteral("VrelConstanteSupplement"), QStringLiteral("fannKey = %d"), {myYear}));
    const bool reglages = !constanteEOD_.displayedObjects().isEmpty();
    // Without settings for the year the track is held at 0, which keeps the save button off and
    // makes lireSupplement search for track 0.
    myParcours = reglages ? ControlHelpers::recupererValeur(2, ui_->parcoursCombo).toInt() : 0;
    KVAConversions& conv = app()->conversions();
    static const char* const titres[] = {"2",  "21", "22", "23", "24", "25",  "3",   "31",  "32", "33", "41", "42", "43", "44",
                                         "45", "440", "441", "442", "5", "51", "52", "6", "61", "62", "8"};
    for (const char* n : titres)
        if (QLineEdit* f = champ(QStringLiteral("oconstTitre%1").arg(QLatin1String(n))))
            f->setText(reglages ? conv.recupererTexteDe(QStringLiteral("csup%1Titre").arg(QLatin1String(n)), &constanteEOD_, myLangue, myPays)
                                : QStringLiteral("???"));
    // Section 4 is spread over two tabs, so its heading is written twice.
    const QString titre4 = reglages ? conv.recupererTexteDe(QStringLiteral("csup4Titre"), &constanteEOD_, myLangue, myPays) : QStringLiteral("???");
    ui_->oconstTitre4_01->setText(titre4);
    ui_->oconstTitre4_02->setText(titre4);

    lireSupplement(myParcours);
    // Complements and links are kept in their groups for the proposals of sections 4-2 and 6-2.
    // Links are already limited to the chosen country and language and sorted by rank, so 6-2
    // lists them as they come.
    complementEOD_.setObjectArray(lire(QStringLiteral("VrelFormationComplementHabi"), QStringLiteral("fspnKey = %d and fannKey = %d"), {myKey, myYear}));
    linkEOD_.setObjectArray(lire(QStringLiteral("VVrelFormationCpltLink"),
                                 QStringLiteral("fspnKey = %d and fannKey = %d and cPays = %@ and cLangue = %@"), {myKey, myYear, myPays, myLangue},
                                 {orm::SortOrdering::ascending(QStringLiteral("fcolRang"))}));
    // A track's row is made by its first save: the year's settings and a chosen track suffice.
    ui_->oconstBModifier->setEnabled(reglages && myParcours > 0);
    afficherTextes();
}

void ODiplomeSupplements::afficherTextes()
{
    KVAConversions& conv = app()->conversions();
    // Raised before the first widget is written, so that the textChanged handlers do not take the
    // loading for typing.
    chargement_ = true;
    // Keeps each text as it was read, apart from the widget, because the percentages may be
    // replaced by a default just below.
    QHash<QString, QString> stockes;
    for (const auto& [attribut, outlet] : textes()) {
        const QString texte = conv.recupererTexteDe(attribut, &supplementEOD_, myLangue, myPays);
        if (QPlainTextEdit* v = texteView(outlet))
            v->setPlainText(texte);
        else if (QLineEdit* f = champ(outlet))
            f->setText(texte);
        stockes.insert(attribut, texte);
    }
    // A percentage that is empty or a single space takes the default of its band, band A from
    // VREL_SUPPLEMENT_TABLEAU_A and so on to E. The defaults are put on screen and not in stockes.
    for (int b = 0; b < 5; ++b) {
        QLineEdit* f = champ(bande("oconstTF44", b, 2));
        if (f->text().isEmpty() || f->text() == QLatin1String(" "))
            f->setText(app()->getStringValue(QStringLiteral("VREL_SUPPLEMENT_TABLEAU_%1").arg(QLatin1Char(kBandes[b]))));
    }
    // As shown, the bands' defaults included.
    charges_.vider();
    // A second pass is needed because texteSaisi has to see the defaults written above. Both
    // values are remembered for each text: the stored one and the one on screen.
    for (const auto& [attribut, outlet] : textes())
        charges_.retenir(attribut.toLower(), stockes.value(attribut), texteSaisi(outlet));
    // Lowered only after the last write, and modifies_ is cleared with it: the window now shows
    // what was loaded.
    chargement_ = false;
    modifies_ = false;
    // Records the selection that these texts belong to, for a later refusal to return to.
    retenirChoix();
}

// ---------------------------------------------------------------------------------------------
// Save

QString ODiplomeSupplements::texteSaisi(const QString& outlet) const
{
    // Reads a widget in the form that is saved: long texts go through recupererLong and one-line
    // fields through recupererChaine. The outlet must name one of the two, since the second lookup
    // is not tested.
    if (QPlainTextEdit* v = texteView(outlet))
        return app()->conversions().recupererLong(v->toPlainText());
    return chaine(champ(outlet)->text());
}

bool ODiplomeSupplements::textesValides()
{
    // The check receives the table and two functions, one that finds the widget of an outlet and
    // one that reads its text in the form to be saved, so what is checked is what will be sent.
    return supplement::textesValides(
        textes(),
        [this](const QString& outlet) -> QWidget* {
            return texteView(outlet) ? static_cast<QWidget*>(texteView(outlet)) : champ(outlet);
        },
        [this](const QString& outlet) { return texteSaisi(outlet); });
}

void ODiplomeSupplements::modifierConstante()
{
    if (!app())
        return;
    const QString parcours = ControlHelpers::recupererValeur(2, ui_->parcoursCombo);
    // The audit entry identifies the row by diploma key, track and year: 12, 345 and 2024 give
    // "12-345-2024".
    myPrimaryKey = QStringLiteral("%1-%2-%3").arg(myKey).arg(parcours).arg(myYear);
    // Built for the confirmation message only: the track's label, then the names of the country
    // and the language.
    myCode = QStringLiteral("%1 - %2, %3")
                 .arg(ControlHelpers::recupererValeur(3, ui_->parcoursCombo), ControlHelpers::recupererValeur(1, ui_->oconstTPays),
                      ControlHelpers::recupererValeur(1, ui_->oconstTLangue));
    // Texts without a country or a language could never be read back: said before asking.
    const QString pays = ControlHelpers::recupererValeur(0, ui_->oconstTPays);
    const QString langue = ControlHelpers::recupererValeur(0, ui_->oconstTLangue);
    if (pays.isEmpty() || langue.isEmpty()) {
        ui::Alert::run(QStringLiteral("Attention..."),
                       pays.isEmpty() ? QStringLiteral("Il faut choisir un PAYS !") : QStringLiteral("Il faut choisir une LANGUE !"), QStringLiteral("OK"));
        return;
    }
    // OUI is the alternate button; any other answer leaves the stored texts and the window as they
    // are.
    if (ui::Alert::run(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(myCode), QStringLiteral("NON"),
                       QStringLiteral("OUI")) != ui::AlertAnswer::Alternate)
        return;
    // The right is the login's as it stands when the save runs.
    if (!app()->aDroitPourSupplement()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        return;
    }
    // Checked after the confirmation and the right, and before any argument is built. A refusal
    // leaves modifies_ set, so the typed texts are still protected.
    if (!textesValides())
        return;
    // Argument names are in lower case, hence the toLower() on each attribute below: fsup44A1 is
    // sent as fsup44a1.
    QVariantMap arguments{{QStringLiteral("fspnkey"), myKey},   {QStringLiteral("fhabniveau"), myLevel}, {QStringLiteral("mparkey"), parcours.toInt()},
                          {QStringLiteral("cpays"), pays},      {QStringLiteral("clangue"), langue},    {QStringLiteral("fannkey"), myYear}};
    // Holds the same texts as the arguments but in the order of textes(), whereas a QVariantMap
    // sorts by key. It also serves after the save to update charges_.
    QList<QPair<QString, QString>> saisis;
    for (const auto& [attribut, outlet] : textes()) {
        arguments.insert(attribut.toLower(), texteSaisi(outlet));
        saisis << qMakePair(attribut.toLower(), texteSaisi(outlet));
    }
    // Worked out from what charges_ remembered at loading and what is typed now, so it must be
    // computed before charges_ is updated below.
    arguments.insert(QStringLiteral("textechaine"), charges_.chaine(saisis));
    // The texts and their audit entry are one transaction.
    const QVariantMap audit{{QStringLiteral("dmoukey"), 0},
                            {QStringLiteral("dlogkey"), app()->agent()},
                            {QStringLiteral("dmouapplication"), app()->parameters().value(QStringLiteral("APP_ALIAS"))},
                            {QStringLiteral("dmouoperation"), QStringLiteral("MODIFIER")},
                            {QStringLiteral("dmoutable"), kTable},
                            {QStringLiteral("dmouenregistrement"), myPrimaryKey},
                            {QStringLiteral("dmouquand"), QDateTime::currentDateTime()}};
    // On failure the method stops here: charges_ and modifies_ are untouched, and a change of
    // track, country or language will still ask before dropping the texts.
    if (!app()->superDataBus()->executerProcedures({{QStringLiteral("pLmdUpdFsupplement"), arguments}, {QStringLiteral("pLmdInsDmouchard"), audit}}))
        return;
    // What is stored now is what was sent.
    for (const auto& [argument, saisi] : saisis)
        charges_.retenir(argument, saisi, saisi);
    // Cleared only after a successful save, so changing a list no longer asks about these texts.
    modifies_ = false;
    app()->mettreAJourLesAutresModules(kTable);
}

// ---------------------------------------------------------------------------------------------
// Helps

void ODiplomeSupplements::ouvrirAide(const QString& titre, const QString& information, QPlainTextEdit* cible)
{
    // Remembered for the panel's buttons, which write into this view. It may be null when the
    // window has no such view, and the buttons test for that.
    myTv = cible;
    myBandeau = titre;
    myInformation = information;
    QWidget* panneau = aidePanel_;
    // The title chooses the panel: "4-4 (Notation)" opens the grade bands, while the plain "4-4"
    // opens the ordinary help with its text. Changing the wording of that title would send the
    // bands to the wrong panel.
    if (titre.contains(QLatin1String("4-4 (Nota"))) {
        panneau = notationPanel_;
        for (int c = 0; c < 3; ++c)
            aideChamp(QStringLiteral("oaideTitre44%1").arg(c))->setText(champ(QStringLiteral("oconstTitre44%1").arg(c))->text());
    } else {
        aideTV_->setPlainText(information);
    }
    panneau->setWindowTitle(titre);
    // The session ends by a button or by closing the panel; either way it is hidden.
    ui::ModalSessions::instance().runModalForWindow(panneau);
    aidePanel_->hide();
    notationPanel_->hide();
}

void ODiplomeSupplements::quitterAide()
{
    // Shared by the Quitter buttons of both panels, which is why both are hidden; nothing is
    // written in the window.
    ui::ModalSessions::instance().stopModal();
    aidePanel_->hide();
    notationPanel_->hide();
}

void ODiplomeSupplements::remplacerTexte()
{
    // Both panels use this button handler, and the visible one tells what to replace. It is read
    // before the panels are hidden, since afterwards neither would be visible.
    const bool aide = aidePanel_->isVisible();
    ui::ModalSessions::instance().stopModal();
    if (aide) {
        // Writing into the view fires textChanged, so a proposal that is taken counts as typed
        // text and must be saved like the rest.
        if (myTv)
            myTv->setPlainText(aideTV_->toPlainText());
    } else {
        // Only the ranges: the percentages are the window's own, and counts are not kept.
        for (int b = 0; b < 5; ++b)
            champ(bande("oconstTF44", b, 1))
                ->setText(aideChamp(bande("oaideTF44", b, 1))->text());
    }
    aidePanel_->hide();
    notationPanel_->hide();
}

void ODiplomeSupplements::AjouterTexte()
{
    ui::ModalSessions::instance().stopModal();
    // The two-argument form of arg replaces both marks in one pass, so a "%2" inside the existing
    // text is left as it is.
    if (myTv)
        myTv->setPlainText(QStringLiteral("%1\n%2").arg(myTv->toPlainText(), aideTV_->toPlainText()));
    aidePanel_->hide();
    notationPanel_->hide();
}

QString ODiplomeSupplements::vue(const QString& entite, const QString& format, const QVariantList& valeurs, const QString& defaut)
{
    // Returns the returnValue of the first row of a view. The default serves when there is no row
    // or when the condition cannot be parsed; a row whose value is empty gives that empty value
    // and not the default.
    KVADataBusOC* bus = app()->superDataBus();
    orm::QualifierPtr q;
    // An empty format leaves the qualifier null and asks for the view without a condition.
    if (!format.isEmpty()) {
        try {
            q = orm::Qualifier::parse(format, valeurs);
        } catch (const std::exception&) {
            return defaut;
        }
    }
    const auto lignes = bus->fetchArrayWithEOCSimple(bus->dataBusEditingContext(), entite, q);
    return lignes.isEmpty() ? defaut : chaine(lignes.first()->valueForKey(QStringLiteral("returnValue")));
}

QString ODiplomeSupplements::disciplines(const QString& fdipCode)
{
    // Builds one line for majors and one for minors, the names separated by commas. The headings
    // are added as the rows go by, so the sort matters: descending order puts "O" before other
    // letters such as "N".
    QString texte;
    bool majeure = false, mineure = false;
    for (const auto& d : lire(QStringLiteral("VrelFormationDisciplinaire"), QStringLiteral("fdipCode = %@"), {fdipCode},
                              {orm::SortOrdering::descending(QStringLiteral("fdsaMajeure"))})) {
        const bool estMajeure = chaine(d->valueForKey(QStringLiteral("fdsaMajeure"))) == QLatin1String("O");
        // The first row of each kind brings its heading instead of a comma. Two majors X and Y
        // then a minor Z give "Discipline(s) majeure(s) : X, Y" and, on the next line,
        // "Discipline(s) mineure(s) : Z".
        if (estMajeure && !majeure) {
            texte += QStringLiteral("Discipline(s) majeure(s) : ");
            majeure = true;
        } else if (!estMajeure && !mineure) {
            // Minors without a major still get their heading.
            texte += majeure ? QStringLiteral("\nDiscipline(s) mineure(s) : ") : QStringLiteral("Discipline(s) mineure(s) : ");
            mineure = true;
        } else {
            texte += QStringLiteral(", ");
        }
        // A code without a row adds an empty name, but its heading or comma is already in the
        // text.
        const auto noms = lire(QStringLiteral("VrelFormationDiscipline"), QStringLiteral("fdscCode = %@"), {d->valueForKey(QStringLiteral("fdscCode"))});
        texte += noms.isEmpty() ? QString() : chaine(noms.first()->valueForKey(QStringLiteral("fdscLibelle")));
    }
    return texte;
}

QString ODiplomeSupplements::etablissement(const QString& etabCode)
{
    const auto lignes = lire(QStringLiteral("VrelConstanteLocalisation"), QStringLiteral("etabCode = %@"), {etabCode});
    if (lignes.isEmpty())
        return {};
    const orm::RecordPtr l = lignes.first();
    // Gives the name with its country in brackets, then the status on a second line. An unknown
    // establishment has returned an empty string before this.
    return QStringLiteral("%1 (%2)\n%3")
        .arg(chaine(l->valueForKey(QStringLiteral("clocLibelle"))), paysDe(l),
             chaine(l->valueForKey(QStringLiteral("clocStatut"))));
}

QString ODiplomeSupplements::partenaires(const QString& fdipCode)
{
    QString texte;
    // An establishment may come back in several partnership rows; it is listed once, with the
    // details of the first row met.
    QSet<int> listes;
    for (const auto& c : lire(QStringLiteral("VrelFormationCohabilitation"), QStringLiteral("fdipCode = %@"), {fdipCode})) {
        const int cle = c->valueForKey(QStringLiteral("clocKey")).toInt();
        if (listes.contains(cle))
            continue;
        listes.insert(cle);
        const QString p = QStringLiteral("toVrelConstanteLocalisation.");
        const QVariant partenaire = c->valueForKey(QStringLiteral("toVrelConstanteLocalisation"));
        // Each entry starts with a line break, so the list can be joined directly to the
        // establishment's text in section 2-4. The last bracket is left open for the next
        // statement.
        texte += QStringLiteral("\n%1 (%2) (%3")
                     .arg(chaine(c->valueForKeyPath(p + QStringLiteral("clocLibelle"))),
                          paysDe(partenaire.value<orm::RecordPtr>()),
                          libelleType(chaine(c->valueForKey(QStringLiteral("fcohType")))));
        // Closes the bracket, after naming the carrying establishment when fcohPorteur is "O".
        texte += chaine(c->valueForKey(QStringLiteral("fcohPorteur"))) == QLatin1String("O") ? QStringLiteral(" - Etablissement Porteur)") : QStringLiteral(")");
        texte += QStringLiteral("\n%1").arg(chaine(c->valueForKeyPath(p + QStringLiteral("clocStatut"))));
    }
    return texte;
}

QString ODiplomeSupplements::languesEnseignement()
{
    const QString langue = app()->univLangue();
    const auto installation = lire(QStringLiteral("PalstRepartPaysLangue"), QStringLiteral("cLangue = %@"), {langue});
    // Without the installation's language row there is nothing sound to start from.
    if (installation.isEmpty())
        return {};
    QString texte = chaine(installation.first()->valueForKey(QStringLiteral("llLangue")));
    // Starts with the installation's language, so that name is not repeated if a course unit lists
    // it beside another one.
    QStringList noms{texte};
    for (const auto& ec : lire(QStringLiteral("VVrelRechercheEcSupplement"), QStringLiteral("fspnKey = %@ and toVrelMaquetteEcLangues.cLangue <> %@"),
                               {myKey, langue}))
        for (const QVariant& v : ec->valueForKey(QStringLiteral("toVrelMaquetteEcLangues")).toList()) {
            const orm::RecordPtr l = v.value<orm::RecordPtr>();
            // A null entry, an empty name or a name already listed is passed over. With French
            // first, units in English, English and Spanish give "French, English, Spanish" in the
            // order met, using the stored names.
            const QString nom = !l ? QString() : chaine(l->valueForKeyPath(QStringLiteral("toPalstLangue.llLangue")));
            if (nom.isEmpty() || noms.contains(nom))
                continue;
            noms << nom;
            texte += QStringLiteral(", %1").arg(nom);
        }
    return texte;
}

QString ODiplomeSupplements::construireNiveauDiplome()
{
    const orm::RecordPtr diplome = app()->diplomeReference();
    if (!diplome)
        return {};
    // The diploma year is expected among the user's rights rows; without one nothing is proposed.
    const auto droits = lire(QStringLiteral("VVrelDroitHabilitation"),
                             QStringLiteral("toVrelDroitDiplome.dlogKey = %d and fannKey = %d and fspnKey = %d and toVrelFormationHabilitation.fhabNiveau = %d"),
                             {app()->agent(), myYear, myKey, myLevel});
    if (droits.isEmpty())
        return {};
    const int placement = ControlHelpers::recupererValeur(0, ui_->parcoursCombo).toInt();
    // When a target diploma is found for this placement, its code and level replace those of the
    // chosen diploma in the search for the title.
    const orm::RecordPtr cible = diplomeDuReleve(*app(), myKey, myLevel, myYear, placement);
    const QString code = chaine((cible ? cible : diplome)->valueForKey(QStringLiteral("fdipCode")));
    const QVariant niveau = (cible ? cible : diplome)->valueForKey(QStringLiteral("fhabNiveau"));
    const auto titres = lire(QStringLiteral("VrelFormationTitre"), QStringLiteral("fdipCode = %@ and fhabNiveau = %@"), {code, niveau});
    if (titres.isEmpty())
        return {};
    // Joins the two parts of the first title found; with no title an empty string was returned
    // above.
    return QStringLiteral("%1 %2").arg(chaine(titres.first()->valueForKey(QStringLiteral("ftitLibelle"))),
                                       chaine(titres.first()->valueForKey(QStringLiteral("ftitTerme"))));
}

QString ODiplomeSupplements::proposition(const QString& rubrique)
{
    const orm::RecordPtr d = app() ? app()->diplomeReference() : nullptr;
    if (!d)
        return {};
    // These values come from the application's current diploma, while the help for the track and
    // the links uses what rafraichirElements loaded.
    const QVariant fspnKey = d->valueForKey(QStringLiteral("fspnKey")), fannKey = d->valueForKey(QStringLiteral("fannKey"));
    const QVariant niveau = d->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));
    const QString grade = chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fgraCode")));
    const QString fdipCode = chaine(d->valueForKey(QStringLiteral("fdipCode")));
    const QString etabCode = chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.etabCode")));
    const QString parGrade = QStringLiteral("fgraCode = %@");
    // Read again from the lists, because sections 4-1, 4-2 and 6-2 choose their texts by country
    // and language.
    myPays = ControlHelpers::recupererValeur(0, ui_->oconstTPays);
    myLangue = ControlHelpers::recupererValeur(0, ui_->oconstTLangue);
    if (rubrique == QLatin1String("2_1"))
        return vue(QStringLiteral("VVrelPrintSupplement21"), QStringLiteral("fspnKey = %@ and fhabNiveau = %@ and fannKey = %@"), {fspnKey, niveau, fannKey});
    if (rubrique == QLatin1String("2_2"))
        return disciplines(fdipCode);
    if (rubrique == QLatin1String("2_3")) {
        const QString e = etablissement(etabCode);
        return e.isEmpty() ? QStringLiteral("Idem 2-3") : e;
    }
    // The establishment comes first and the partners follow, each starting on its own line.
    if (rubrique == QLatin1String("2_4"))
        return etablissement(etabCode) + partenaires(fdipCode);
    if (rubrique == QLatin1String("2_5"))
        return languesEnseignement();
    // The level's title is the fallback when the view has no row. As an argument it is computed on
    // each call, its queries included, even when the view answers.
    if (rubrique == QLatin1String("3_1"))
        return vue(QStringLiteral("VVrelPrintSupplement31"), QStringLiteral("fspnKey = %@ and fhabNiveau = %@"), {fspnKey, niveau}, construireNiveauDiplome());
    if (rubrique == QLatin1String("3_2"))
        return vue(QStringLiteral("VVrelPrintSupplement32"), QStringLiteral("fspnKey = %@ and fhabNiveau = %@"), {fspnKey, niveau}, construireNiveauDiplome());
    if (rubrique == QLatin1String("3_3"))
        return vue(QStringLiteral("VVrelPrintSupplement33"), QStringLiteral("fgraCode = %@ and fdipLibelle = %@"),
                   {grade, chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipLibelle")))});
    if (rubrique == QLatin1String("4_1"))
        return vue(QStringLiteral("VVrelPrintSupplement41"), QStringLiteral("fspnKey = %@ and fannKey = %@ and cPays = %@ and cLangue = %@"),
                   {fspnKey, fannKey, myPays, myLangue});
    if (rubrique == QLatin1String("4_2")) {
        // Joins knowledge and skills with an empty line between them, from the complements loaded
        // by rafraichirElements.
        KVAConversions& conv = app()->conversions();
        return conv.recupererTexteDe(QStringLiteral("fcomObjConnaissances"), &complementEOD_, myLangue, myPays) + QStringLiteral("\n\n") +
               conv.recupererTexteDe(QStringLiteral("fcomObjCompetences"), &complementEOD_, myLangue, myPays);
    }
    if (rubrique == QLatin1String("4_3")) {
        QString texte = vue(QStringLiteral("VVrelPrintSupplement43"), {}, {});
        // The track is named only when the list offers more than one.
        if (ui_->parcoursCombo->count() > 1)
            texte += QStringLiteral("\n\nInscription au parcours : %1").arg(ControlHelpers::recupererValeur(3, ui_->parcoursCombo));
        return texte;
    }
    if (rubrique == QLatin1String("4_4"))
        return vue(QStringLiteral("VVrelPrintSupplement44"), parGrade, {grade});
    if (rubrique == QLatin1String("4_5"))
        return vue(QStringLiteral("VVrelPrintSupplement45"), parGrade, {grade});
    if (rubrique == QLatin1String("5_1"))
        return vue(QStringLiteral("VVrelPrintSupplement51"), parGrade, {grade});
    if (rubrique == QLatin1String("5_2"))
        return vue(QStringLiteral("VVrelPrintSupplement52"), {}, {});
    if (rubrique == QLatin1String("6_1"))
        return vue(QStringLiteral("VVrelPrintSupplement61"), {}, {});
    if (rubrique == QLatin1String("6_2")) {
        // The control character stands for "no row", which an empty string could not do because a
        // row may hold one. With a row, its value and a line break open the text; without one, the
        // text starts at the links.
        const QString entete = vue(QStringLiteral("VVrelPrintSupplement62"), {}, {}, QStringLiteral("\x01"));
        QString texte = entete == QLatin1String("\x01") ? QString() : QStringLiteral("%1\n").arg(entete);
        KVAConversions& conv = app()->conversions();
        // Uses the links already loaded for the country and language, in rank order, one line for
        // each.
        for (const auto& l : linkEOD_.displayedObjects())
            texte += QStringLiteral("%1 : %2\n").arg(conv.recupererLong(l->valueForKey(QStringLiteral("fcolTextDescriptif"))),
                                                      conv.recupererLong(l->valueForKey(QStringLiteral("fcolTextReference"))));
        return texte;
    }
    // A section code that matches none of the above has no proposal.
    return {};
}

void ODiplomeSupplements::aiderRubrique(const QString& rubrique)
{
    // Section "2_1" becomes "2-1" in the title and "oconstTV21" for the target view. Both start
    // from a copy, since replace and remove change the string in place and proposition needs the
    // original code.
    QString numero = rubrique;
    numero.replace(QLatin1Char('_'), QLatin1Char('-'));
    QString outlet = QStringLiteral("oconstTV") + QString(rubrique).remove(QLatin1Char('_'));
    ouvrirAide(QStringLiteral("Aide pour la rubrique %1").arg(numero), proposition(rubrique), texteView(outlet));
}

// ---------------------------------------------------------------------------------------------
// Grade bands

void ODiplomeSupplements::aiderRubrique4_4_Notation()
{
    if (!app())
        return;
    // The registrations are counted by placement, part 0 of the list, whereas the graduates below
    // are found by track.
    const int placement = ControlHelpers::recupererValeur(0, ui_->parcoursCombo).toInt();
    KVADataBusOC* bus = app()->superDataBus();
    // A registration without an exemption code is counted too.
    const auto inscrits = bus->fetchSansMessageEntityName(
        QStringLiteral("VrelInscriptionSemestre"),
        orm::Qualifier::parse(QStringLiteral("mrsemKey = %d and fannKey = %d and (imrsemDispense = nil or (imrsemDispense != 1 and imrsemDispense != 3 "
                                             "and imrsemDispense != 8 and imrsemDispense != 9 and imrsemDispense != 99))"),
                              {placement, myYear}),
        {});
    aideChamp(QStringLiteral("oaideTF44Inscrits"))->setText(QString::number(inscrits.size()));
    // The same conditions are used by aiderRubrique4_4_Calculer to fetch the averages; the two
    // must stay alike, or the number of graduates would not match the list of averages.
    const auto diplomes = bus->fetchSansMessageEntityName(
        QStringLiteral("VVrelPrintAttestation1"),
        orm::Qualifier::parse(QStringLiteral("fannKey = %d and fspnKey = %d and idiplAnneeSuivie = %d and etudEtat > 0 and "
                                             "(toVrelInscriptionSemestre.toVrelMaquetteRepartitionSem.mparKey = %d or mparKey = %d) and ietudMoyenne1 != nil"),
                              {myYear, myKey, myLevel, myParcours, myParcours}),
        {});
    aideChamp(QStringLiteral("oaideTF44Diplomes"))->setText(QString::number(diplomes.size()));
    // Comes after the count of graduates, which the calculation reads back from its field, and
    // before the panel opens, because the modal session holds this method until it ends. If the
    // percentages are refused, the alert appears first and the panel still opens.
    aiderRubrique4_4_Calculer();
    ouvrirAide(QStringLiteral("Aide pour la rubrique 4-4 (Notation)"), QString(), texteView(QStringLiteral("oconstTV44")));
}

bool ODiplomeSupplements::aiderRubrique4_4_Calculer()
{
    if (!app())
        return false;
    QStringList textes;
    for (int b = 0; b < 5; ++b) {
        // Results are wiped before any check, so after a refusal the panel does not show figures
        // from an earlier calculation.
        aideChamp(bande("oaideTF44", b, 1))->setText(QStringLiteral(" "));
        aideChamp(bande("oaideTF44", b, 3))->clear();
        aideChamp(bande("oaideTF44", b, 4))->clear();
        // Percentages are copied from the window at each calculation, so a correction typed there
        // counts at the next one.
        const QString p = champ(bande("oconstTF44", b, 2))->text();
        aideChamp(bande("oaideTF44", b, 2))->setText(p);
        textes << p;
    }
    // Percentages that cannot be read, or that do not total 100, would spread graduates that do
    // not exist: nothing is computed then.
    const auto pourcentages = bandes::lirePourcentages(textes);
    if (!pourcentages) {
        ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("Les pourcentages des bandes doivent etre des nombres !"), QStringLiteral("OK"));
        return false;
    }
    // Percentages of 10, 25, 30, 25 and 10 pass; with 5 in the last band they total 95 and nothing
    // is computed.
    if (!bandes::totalisentCent(*pourcentages)) {
        ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("Les pourcentages des bandes doivent totaliser 100 !"), QStringLiteral("OK"));
        return false;
    }
    // Taken from the field filled when the panel was opened; the Calculer button does not count
    // the graduates again.
    const int diplomes = aideChamp(QStringLiteral("oaideTF44Diplomes"))->text().toInt();
    const auto repartition = bandes::repartir(*pourcentages, diplomes,
                                              tagChoisi(algo_) == 0 ? bandes::Algorithme::Repartition : bandes::Algorithme::DerniereBande);
    KVADataBusOC* bus = app()->superDataBus();
    QList<foundation::Decimal> moyennes;
    // Averages are read from highest to lowest, the order in which the bands, A first, take their
    // graduates. One that cannot be converted becomes a default Decimal, so the list keeps one
    // entry for each row.
    for (const auto& r : bus->fetchSansMessageEntityName(
             QStringLiteral("VVrelPrintAttestation1"),
             orm::Qualifier::parse(QStringLiteral("fannKey = %d and fspnKey = %d and idiplAnneeSuivie = %d and etudEtat > 0 and "
                                                  "(toVrelInscriptionSemestre.toVrelMaquetteRepartitionSem.mparKey = %d or mparKey = %d) and ietudMoyenne1 != nil"),
                                   {myYear, myKey, myLevel, myParcours, myParcours}),
             {orm::SortOrdering::descending(QStringLiteral("ietudMoyenne1"))}))
        moyennes << foundation::Decimal::fromVariant(r->valueForKey(QStringLiteral("ietudMoyenne1"))).value_or(foundation::Decimal());
    // Turns the count of each band and the sorted averages into the text of its range.
    const auto intervalles = bandes::intervalles(repartition.effectifs, moyennes);
    for (int b = 0; b < 5; ++b) {
        // Shares are shown with two decimals and a point as separator. Of the three results, only
        // the range is taken into the window by remplacerTexte.
        aideChamp(bande("oaideTF44", b, 3))->setText(repartition.parts[b].toString(2, QLatin1Char('.')));
        aideChamp(bande("oaideTF44", b, 4))->setText(QString::number(repartition.effectifs[b]));
        aideChamp(bande("oaideTF44", b, 1))->setText(intervalles[b]);
    }
    return true;
}
