/*
 * Declares the tracks of a speciality, the people responsible for them and their descriptive texts
 * by country and language as lists, procedures and combos that the base tab drives. The selected
 * track is the parent of the other two lists, and its selection also decides who may edit the
 * texts. The texts appear in two sets, each with its own country, language and record of what was
 * loaded, so that two languages can be handled side by side. Their update is written here: check
 * the selection and right, confirm, check the combos, run the procedure, then refresh that record
 * and notify the other modules.
 */
#include "OMaquetteDiplomeParcours.h"

#include "ControlHelpers.h"
#include "Superviseur.h"
#include "ui/Alert.h"
#include "ui_OMaquetteDiplomeParcours.h"
#include "ui_OMaquetteDiplomeParcoursComplement.h"

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
const QString kParcours = QStringLiteral("VREL_MAQUETTE_PARCOURS");
const QString kResponsables = QStringLiteral("VREL_MAQUETTE_RESPONSABLE_PAR");
const QString kComplement = QStringLiteral("VREL_MAQUETTE_COMPLEMENT_PAR");
const QString kRienMinuscule = QStringLiteral("Il n'y a rien dans la sélection !");
} // namespace

// One row per text, tying together the suffix of its text view, the attribute read from the row
// and the argument of the update procedure. The three names can't be derived from one another:
// "Qualification" is read from mparQualifDesc but sent as mparqualif. Display, update and change
// tracking all walk this table, so a new text needs a row here and a view in each set.
const QList<OMaquetteDiplomeParcours::Texte>& OMaquetteDiplomeParcours::textes()
{
    static const QList<Texte> t = {
        {"Objectifs", "mparObjectifs", "mparobjectifs"},
        {"Contenu", "mparContenu", "mparcontenu"},
        {"Prerequis", "mparPrerequis", "mparprerequis"},
        {"Recommandations", "mparRecommandations", "mparrecommandations"},
        {"Qualification", "mparQualifDesc", "mparqualif"},
        {"Admission", "mparAdmissionDesc", "mparadmission"},
        {"Poursuites", "mparPoursuites", "mparpoursuites"},
        {"Debouches", "mparDebouches", "mpardebouches"},
        {"Public", "mparPublicCible", "mparpublic"},
        {"Besoins", "mparBesoinsParticuliers", "mparbesoins"},
        {"Reglement", "mparReglement", "mparreglement"},
    };
    return t;
}

// Describes each list and combo as data. The closures capture this and run later, so they see the
// selection, chooser and speciality as they are at the time of the call, not at construction. The
// track list is added before the two lists that name it as their parent.
OMaquetteDiplomeParcours::OMaquetteDiplomeParcours(QObject* parent) : OMaquetteOnglet(parent)
{
    Liste parcours;
    parcours.prefixe = QStringLiteral("oconst");
    parcours.entite = QStringLiteral("VrelMaquetteParcours");
    parcours.format = QStringLiteral("fspnKey = %d");
    parcours.cle = QStringLiteral("mparKey");
    parcours.cleRetour = QStringLiteral("mparkey");
    parcours.code = QStringLiteral("mparCode");
    parcours.table = kParcours;
    parcours.tablesDependantes = {kResponsables, kComplement};
    parcours.tri = {orm::SortOrdering::ascending(QStringLiteral("mparCode"))};
    parcours.colonnes = {{QStringLiteral("mparCode"), QStringLiteral("Code")},
                         {QStringLiteral("mparLibelle"), QStringLiteral("Libellé")},
                         {QStringLiteral("fvocCode"), QStringLiteral("Vocation")},
                         {QStringLiteral("mparValidite"), QStringLiteral("Valide")}};
    parcours.champs = {{QStringLiteral("oconstTCode"), QStringLiteral("mparCode"), QStringLiteral("VrelMaquetteParcours.mparCode")},
                       {QStringLiteral("oconstTLibelle"), QStringLiteral("mparLibelle"), QStringLiteral("VrelMaquetteParcours.mparLibelle")},
                       {QStringLiteral("oconstTType"), QStringLiteral("mparValidite"), {}},
                       {QStringLiteral("oconstTVocation"), QStringLiteral("fvocCode"), {}}};
    // Shared by the insert and the update so that both send the same four values in the same
    // order. The insert sends mparkey, fspnkey, mparcode, mparlibelle, fvoccode; the update puts
    // mparversion after the key and mparvalidite at the end. Validity is therefore passed on an
    // update but not on an insert.
    const QList<Argument> valeurs = {Argument::portee(QStringLiteral("fspnkey")), Argument::texte(QStringLiteral("mparcode"), QStringLiteral("oconstTCode")),
                                     Argument::texte(QStringLiteral("mparlibelle"), QStringLiteral("oconstTLibelle")),
                                     Argument::combo(QStringLiteral("fvoccode"), QStringLiteral("oconstTVocation"))};
    parcours.ajouter = Procedure{QStringLiteral("pLmdInsMparcours"), QList<Argument>{Argument::cle(QStringLiteral("mparkey"))} + valeurs};
    parcours.modifier = Procedure{QStringLiteral("pLmdUpdMparcours"),
                                  QList<Argument>{Argument::cle(QStringLiteral("mparkey")), Argument::version(QStringLiteral("mparversion"), QStringLiteral("mparVersion"))}
                                      + valeurs
                                      + QList<Argument>{Argument::combo(QStringLiteral("mparvalidite"), QStringLiteral("oconstTType"))}};
    parcours.supprimer = Procedure{QStringLiteral("pLmdDelMparcours"), {Argument::cle(QStringLiteral("mparkey"))}};
    parcours.enGras = [](const orm::RecordPtr& r) { return r->valueForKey(QStringLiteral("mparValidite")).toString() == QLatin1String("O"); };
    parcours.droit = [this] { return aDroitPourDiplome(myFspnKey()); };
    ajouterListe(std::move(parcours));

    Liste responsables;
    responsables.prefixe = QStringLiteral("orepart");
    responsables.entite = QStringLiteral("VrelMaquetteResponsablePar");
    responsables.format = QStringLiteral("mparKey = %@ and fannKey = %@");
    // The arguments fill the placeholders of the format in order: the track's key for mparKey,
    // then the year for fannKey. Reordering one without the other would filter on swapped values.
    responsables.argumentsFetch = {ArgumentFetch::Parent, ArgumentFetch::Annee};
    responsables.parent = Parcours;
    responsables.cle = QStringLiteral("persId");
    responsables.code = QStringLiteral("toPalstPersonne.persLibelle");
    responsables.table = kResponsables;
    responsables.tri = {orm::SortOrdering::ascending(QStringLiteral("toPalstPersonne.persLibelle")),
                        orm::SortOrdering::ascending(QStringLiteral("toPalstPersonne.persLc")),
                        orm::SortOrdering::descending(QStringLiteral("mbparType"))};
    responsables.colonnes = {{QStringLiteral("toPalstPersonne.persLibelle"), QStringLiteral("Nom")},
                             {QStringLiteral("toPalstPersonne.persLc"), QStringLiteral("Prénom")},
                             {QStringLiteral("mbparType"), QStringLiteral("Type")}};
    responsables.messageSelection = kRienMinuscule;
    // Evaluated when the procedure's arguments are built, so it gives the person held by the
    // chooser at that moment.
    const auto personne = [this] { return choix_.persId(); };
    responsables.ajouter = Procedure{QStringLiteral("pLmdInsMresponsablePar"),
                                     {Argument::cleParent(QStringLiteral("mparkey")), Argument::calcule(QStringLiteral("persid"), personne),
                                      Argument::combo(QStringLiteral("mbpartype"), QStringLiteral("orepartTType")),
                                      Argument::annee(QStringLiteral("fannkey"))}};
    // The person is part of what identifies the row, so a change of person needs both ends: persid
    // is the one now in the chooser, persold the one on the selected row. Replacing person 40 by
    // person 52 sends persid 52 and persold 40.
    responsables.modifier = Procedure{QStringLiteral("pLmdUpdMresponsablePar"),
                                      {Argument::cleParent(QStringLiteral("mparkey")), Argument::calcule(QStringLiteral("persid"), personne),
                                       Argument::ligne(QStringLiteral("persold"), QStringLiteral("persId")),
                                       Argument::combo(QStringLiteral("mbpartype"), QStringLiteral("orepartTType")),
                                       Argument::annee(QStringLiteral("fannkey")),
                                       Argument::version(QStringLiteral("mbparversion"), QStringLiteral("mbparVersion"))}};
    // The year of the removed row: the person's rows of the other years stay.
    responsables.supprimer = Procedure{QStringLiteral("pLmdDelMresponsablePar"),
                                       {Argument::cleParent(QStringLiteral("mparkey")), Argument::ligne(QStringLiteral("persid"), QStringLiteral("persId")),
                                        Argument::ligne(QStringLiteral("fannkey"), QStringLiteral("fannKey"))}};
    responsables.boutonsAuChargement = true;
    responsables.cleMouchard = [this](Operation op) { return cleMouchardResponsable(op); };
    ajouterListe(std::move(responsables));

    // The texts row of the selected track and year: no table of its own.
    Liste complement;
    complement.prefixe = QStringLiteral("ocomplt");
    complement.entite = QStringLiteral("VrelMaquetteComplementPar");
    complement.format = QStringLiteral("mparKey = %@ and fannKey = %@");
    complement.argumentsFetch = {ArgumentFetch::Parent, ArgumentFetch::Annee};
    complement.parent = Parcours;
    complement.cle = QStringLiteral("mparKey");
    // The same test decides the state of the buttons in initialiserBoutonsComplement, so a change
    // to the rule is made once, in droitComplement.
    complement.droit = [this] { return droitComplement(); };
    ajouterListe(std::move(complement));

    ajouterCombo({QStringLiteral("oconstTType"), {QStringLiteral("O ---> Valide"), QStringLiteral("N ---> Non Valide")}, {}, {}, {}, {}, {}, true});
    ajouterCombo({QStringLiteral("oconstTVocation"), {}, QStringLiteral("VrelFormationVocation"), QStringLiteral("fvocValidite = 'O'"),
                  QStringLiteral("fvocCodage"), QStringLiteral("fvocCode"), QStringLiteral("fvocLibelle")});
    ajouterCombo({QStringLiteral("orepartTType"), {}, QStringLiteral("VrelConstanteResponsabilite"), {}, QStringLiteral("cresPriorite"),
                  QStringLiteral("cresCode"), QStringLiteral("cresLibelle"), true});
    // One country combo and one language combo per set. The language combo gets no entity because
    // its items depend on the chosen country: configurerLangues fills it instead.
    for (int set : {1, 2}) {
        ajouterCombo({QStringLiteral("ocompltT%1Pays").arg(set), {},
                      QStringLiteral("PalstPays"), QStringLiteral("dFinVal = nil"), QStringLiteral("llPays"), QStringLiteral("cPays"),
                      QStringLiteral("llPays"), false, true});
        Combo langue;
        langue.outlet = QStringLiteral("ocompltT%1Langue").arg(set);
        langue.suivi = true;
        ajouterCombo(langue);
    }
}

OMaquetteDiplomeParcours::~OMaquetteDiplomeParcours() = default;

// Builds the tab and its separate texts panel under one root widget. The two form objects are
// locals because they only hold pointers; the widgets belong to the returned view and are found
// again later by outlet name.
QWidget* OMaquetteDiplomeParcours::creerVue()
{
    auto* w = new QWidget;
    Ui::OMaquetteDiplomeParcours form;
    form.setupUi(w);
    // The panel belongs to the view, so that its controls are outlets of the tab as well.
    auto* panel = new QDialog;
    Ui::OMaquetteDiplomeParcoursComplement panneau;
    panneau.setupUi(panel);
    // The window flag must be given again here: setParent without it would turn the dialog into a
    // plain child drawn inside the tab. With the parent set, the panel is destroyed along with the
    // view.
    panel->setParent(w, Qt::Dialog);
    panel_ = panel;

    connect(form.ocompltBOuvrir, &QPushButton::clicked, this, [this] { ouvrirComplement(); });
    connect(panneau.ocompltBFermer, &QPushButton::clicked, this, [this] { fermerComplement(); });
    connect(form.ocompltB1Modifier, &QPushButton::clicked, this, [this] { modifierComplement(1); });
    connect(panneau.ocompltB2Modifier, &QPushButton::clicked, this, [this] { modifierComplement(2); });
    // Escape and the window's own button close the panel too: the frame comes back all the same.
    connect(panel, &QDialog::finished, this, [this] { fermerComplement(); });
    return w;
}

// Any set other than 1 is read as 2, here as in langue and vueTexte, so the outlet name built is
// one of the two that the constructor declares, such as "ocompltT1Pays".
QComboBox* OMaquetteDiplomeParcours::pays(int set) const { return outlet<QComboBox>(QStringLiteral("ocompltT%1Pays").arg(set == 1 ? 1 : 2)); }

QComboBox* OMaquetteDiplomeParcours::langue(int set) const
{
    return outlet<QComboBox>(QStringLiteral("ocompltT%1Langue").arg(set == 1 ? 1 : 2));
}

// The view's name is the set number followed by the suffix from textes(): set 2 and index 0 give
// "ocompltTV2Objectifs". The result may be null, and the callers test for it.
QPlainTextEdit* OMaquetteDiplomeParcours::vueTexte(int set, int texte) const
{
    return outlet<QPlainTextEdit>(QStringLiteral("ocompltTV%1%2").arg(set == 1 ? 1 : 2).arg(QLatin1String(textes().value(texte).vue)));
}

// The base load and the chooser come first, then the combos of each set. The country must be
// selected before the languages are filled, since its code is read back from the combo. The
// language combo is emptied first because configurerLangues only appends, and a second load would
// otherwise double the items.
void OMaquetteDiplomeParcours::load()
{
    OMaquetteOnglet::load();
    choix_.load(view());
    // Both sets start in the installation's country and language.
    for (int set : {1, 2}) {
        ControlHelpers::selectionnerValeur(app()->univPays(), pays(set));
        initialiserLangues(langue(set));
        configurerLangues(langue(set), ControlHelpers::recupererValeur(0, pays(set)));
    }
}

// Only the first set's combos are switched here. The second set's button sits on the panel, which
// is used precisely while the frame is disabled, so it isn't tied to this state.
void OMaquetteDiplomeParcours::setTVEnabled(bool on)
{
    OMaquetteOnglet::setTVEnabled(on);
    pays(1)->setEnabled(on);
    langue(1)->setEnabled(on);
    initialiserBoutonsComplement();
}

// Two ways to hold the right: over the speciality's texts as a whole, or as responsible for the
// selected track. The second needs exactly one selected track, so with two selected it is refused
// even if the agent is responsible for both. Without an agent the answer is no.
bool OMaquetteDiplomeParcours::droitComplement() const
{
    UtilAgent* agent = app() ? app()->toUtilAgent() : nullptr;
    if (!agent)
        return false;
    if (agent->aDroitPourComplements(myFspnKey()))
        return true;
    const auto choisis = eod(Parcours)->selectedObjects();
    return choisis.size() == 1 && agent->aDroitCommeResponsableParcours(choisis.first()->valueForKey(QStringLiteral("mparKey")).toLongLong());
}

// Depends on both the enabled state and the selected track, so it is run again whenever either
// changes: from setTVEnabled and from selectionAffichee.
void OMaquetteDiplomeParcours::initialiserBoutonsComplement()
{
    const bool droit = TVSetEnabled && droitComplement();
    for (const char* b : {"ocompltBOuvrir", "ocompltB1Modifier"})
        if (auto* bouton = outlet<QPushButton>(QString::fromLatin1(b)))
            bouton->setEnabled(droit);
}

// An extra condition for the responsible people only. The other two lists pass here, as each
// carries its own droit closure.
bool OMaquetteDiplomeParcours::droitEcriture(int liste, Operation op)
{
    if (liste != Responsables)
        return true;
    // A person of type "R" holds the rights of the track: giving or taking that type needs the
    // right on the speciality's curriculum.
    return !toucheAuResponsable(liste, op, QStringLiteral("mbparType"), QStringLiteral("orepartTType")) || aDroitPourDiplome(myFspnKey());
}

// Only the responsible people take a value from the person chooser, so the other lists pass
// without consulting it.
bool OMaquetteDiplomeParcours::verifierAutres(int liste) { return liste != Responsables || choix_.verifier(); }

// Brings the controls that the lists don't describe into line with the newly shown row. For the
// texts both sets are redrawn, because both read from the same row, each in its own country and
// language.
void OMaquetteDiplomeParcours::selectionAffichee(int liste, const orm::RecordPtr& record)
{
    switch (liste) {
    case Parcours:
        // The right on the texts may be that of the responsible of this very track.
        initialiserBoutonsComplement();
        break;
    case Responsables:
        // Without a row the type stays as it was: an add takes it.
        if (record)
            ControlHelpers::selectionnerValeur(chaine(record->valueForKey(QStringLiteral("mbparType"))), outlet<QComboBox>(QStringLiteral("orepartTType")));
        choix_.montrer(record ? record->valueForKey(QStringLiteral("persId")) : QVariant(0));
        break;
    case Complement:
        afficherComplement(langue(1));
        afficherComplement(langue(2));
        break;
    default:
        break;
    }
}

// The key is the track and the person: track 12 and person 345 give "12-345". A removal takes the
// person from the selected row, since the chooser may show someone else; an add or a change takes
// the person being written.
QString OMaquetteDiplomeParcours::cleMouchardResponsable(Operation op)
{
    const QVariant personne = op == Operation::Supprimer ? cleSelection(Responsables) : choix_.persId();
    return QStringLiteral("%1-%2").arg(chaine(cleSelection(Parcours)), chaine(personne));
}

// ---------------------------------------------------------------------------------------------
// Languages and texts

void OMaquetteDiplomeParcours::comboBoxSelectionDidChange(QComboBox* combo)
{
    for (int set : {1, 2}) {
        if (combo == pays(set)) {
            initialiserLangues(langue(set));
            configurerLangues(langue(set), ControlHelpers::recupererValeur(0, combo));
            // The texts shown are those of the set's country and language.
            afficherComplement(langue(set));
        } else if (combo == langue(set)) {
            afficherComplement(combo);
        }
    }
}

void OMaquetteDiplomeParcours::initialiserLangues(QComboBox* combo)
{
    if (combo)
        combo->clear();
}

// Appends the country's languages, sorted by label, and then selects the installation's language.
// It doesn't clear the combo, so initialiserLangues must come first. Code and label are joined
// with the common separator so that recupererValeur can split them: part 0 is the code sent to the
// procedure, part 1 the label shown in the confirmation.
void OMaquetteDiplomeParcours::configurerLangues(QComboBox* combo, const QString& codePays)
{
    if (!combo || !bus())
        return;
    const auto rows = bus()->fetchArray(QStringLiteral("PalstRepartPaysLangue"), QStringLiteral("cPays = %@"), {codePays},
                                        {orm::SortOrdering::ascending(QStringLiteral("llLangue"))});
    for (const auto& r : rows)
        combo->addItem(chaine(r->valueForKey(QStringLiteral("cLangue"))) + ControlHelpers::itemSeparator()
                       + chaine(r->valueForKey(QStringLiteral("llLangue"))));
    ControlHelpers::selectionnerValeur(app()->univLangue(), combo);
}

// The combo serves only to tell the set: the first language combo means set 1, anything else set
// 2. myPays and myLangue are shared by both sets and keep the values of the last one shown, so
// read the combos when the set matters.
void OMaquetteDiplomeParcours::afficherComplement(QComboBox* combo)
{
    const int set = combo == langue(1) ? 1 : 2;
    myPays = ControlHelpers::recupererValeur(0, pays(set));
    myLangue = ControlHelpers::recupererValeur(0, langue(set));
    KVAConversions& conv = app()->conversions();
    // The record of the previous country and language is dropped before the new texts are noted,
    // otherwise a later update would compare against texts no longer on screen. charges_ is
    // indexed from 0, so set 1 uses entry 0.
    charges_[set - 1].vider();
    for (int i = 0; i < textes().size(); ++i)
        if (QPlainTextEdit* vue = vueTexte(set, i)) {
            const QString stocke = conv.recupererTexteDe(QString::fromLatin1(textes()[i].attribut), eod(Complement), myLangue, myPays);
            vue->setPlainText(stocke);
            // Both the stored text and the text as the view gives it back are kept, because the
            // widget normalises line ends: "a\r\nb" comes back as "a\nb". Comparing the view with
            // the stored text alone would make an untouched text look edited.
            charges_[set - 1].retenir(QString::fromLatin1(textes()[i].argument), stocke, vue->toPlainText());
        }
}

// Opens the panel for the selected track and takes hold of the frame. panneauOuvert_ records that
// this panel is the holder, which is what lets fermerComplement give the frame back.
void OMaquetteDiplomeParcours::ouvrirComplement()
{
    if (eod(Parcours)->count() == 0 || eod(Parcours)->selectedObjects().isEmpty()) {
        refuser(QStringLiteral("IMPOSSIBLE..."), kRienMinuscule);
        return;
    }
    // The frame held by another window or panel is not this panel's to give back.
    if (panneauOuvert_ || !app()->isTVEnabled())
        return;
    // The panel holds the whole frame, this tab included, until it is closed.
    panneauOuvert_ = true;
    app()->setTVEnabled(false);
    panel_->setWindowTitle(QStringLiteral("COMPLEMENTS du Parcours : %1").arg(chaine(eod(Parcours)->selectedObject()->valueForKey(QStringLiteral("mparLibelle")))));
    panel_->show();
    panel_->raise();
}

// Reached from the close button and from the dialog's finished signal, so it may run more than
// once or with nothing open. The flag is cleared before the frame is enabled, so the frame is
// given back once per opening, and further calls merely hide the panel.
void OMaquetteDiplomeParcours::fermerComplement()
{
    if (panneauOuvert_) {
        panneauOuvert_ = false;
        app()->setTVEnabled(true);
    }
    panel_->hide();
}

// Country and language select which version of the texts is written, so neither may be empty. The
// country is checked first because the language list depends on it.
bool OMaquetteDiplomeParcours::verifierConstantesComplement(int set)
{
    if (ControlHelpers::recupererValeur(0, pays(set)).isEmpty()) {
        refuser(QStringLiteral("Attention..."), QStringLiteral("Il faut choisir un PAYS !"));
        return false;
    }
    if (ControlHelpers::recupererValeur(0, langue(set)).isEmpty()) {
        refuser(QStringLiteral("Attention..."), QStringLiteral("Il faut choisir une LANGUE !"));
        return false;
    }
    return true;
}

// Sends all the texts of one set for the selected track, year, country and language. The track is
// taken once at the start and used for both the confirmation and the trace. Each refusal returns
// before anything is written.
void OMaquetteDiplomeParcours::modifierComplement(int set)
{
    set = set == 1 ? 1 : 2;
    if (eod(Parcours)->count() == 0 || eod(Parcours)->selectedObjects().isEmpty()) {
        refuser(QStringLiteral("IMPOSSIBLE..."), kRienMinuscule);
        return;
    }
    if (!peutEcrire(Complement))
        return;
    const orm::RecordPtr parcours = eod(Parcours)->selectedObject();
    // The three values are filled in by a single arg call, so a "%2" inside a track's code isn't
    // replaced in turn. Code P1 with the labels FRANCE and Français gives "P1 - FRANCE, Français".
    myCode = QStringLiteral("%1 - %2, %3")
                 .arg(chaine(parcours->valueForKey(QStringLiteral("mparCode"))), ControlHelpers::recupererValeur(1, pays(set)),
                      ControlHelpers::recupererValeur(1, langue(set)));
    if (!confirmer(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(myCode)))
        return;
    if (!verifierConstantesComplement(set))
        return;
    QList<Argument> arguments = {Argument::cleParent(QStringLiteral("mparkey")),
                                 Argument::combo(QStringLiteral("cpays"), QStringLiteral("ocompltT%1Pays").arg(set)),
                                 Argument::combo(QStringLiteral("clangue"), QStringLiteral("ocompltT%1Langue").arg(set))};
    for (const Texte& t : textes())
        arguments << Argument::longTexte(QString::fromLatin1(t.argument), QStringLiteral("ocompltTV%1%2").arg(set).arg(QLatin1String(t.vue)));
    arguments << Argument::annee(QStringLiteral("fannkey"));
    // The texts changed since shown, each with the fingerprint of the text it replaces.
    QList<QPair<QString, QString>> affiches;
    // The displayed texts are copied once, before the procedure runs, so that the list of changes
    // and the record renewed afterwards rest on the same content.
    for (int i = 0; i < textes().size(); ++i)
        if (const QPlainTextEdit* vue = vueTexte(set, i))
            affiches << qMakePair(QString::fromLatin1(textes()[i].argument), vue->toPlainText());
    arguments << Argument::valeur(QStringLiteral("textechaine"), charges_[set - 1].chaine(affiches));
    // On failure the record of loaded texts stays untouched, so the edits still count as changes
    // at the next try.
    if (!executerProcedure(Complement, Procedure{QStringLiteral("pLmdUpdMcomplementPar"), arguments}))
        return;
    // What is stored now is what was sent.
    for (const auto& [argument, affiche] : affiches)
        charges_[set - 1].retenir(argument, app()->conversions().recupererLong(affiche), affiche);
    // The key joins track and year: track 12 in 2024 gives "12-2024". The trace and the
    // notification are made by hand with kComplement, since the texts list is declared without a
    // table, and both happen only once the procedure has succeeded.
    app()->repercuterMouchard(QStringLiteral("%1-%2").arg(chaine(parcours->valueForKey(QStringLiteral("mparKey"))), chaine(app()->anneeReference())),
                              kComplement, QStringLiteral("MODIFIER"));
    app()->mettreAJourLesAutresModules(kComplement);
}
