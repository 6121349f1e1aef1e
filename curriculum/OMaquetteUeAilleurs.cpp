/*
 * Drives a window of two linked lists: the units followed elsewhere in the reference year, and the
 * languages of the selected unit. The constructor describes the lists, their fields and the stored
 * procedures that write them; the base class works from those descriptions and calls back the
 * overrides here. The establishment is held as a key, myClocKey, set when a unit is shown or when
 * the site chooser posts a choice, and read when a unit is written. load() has to run before
 * loadNotifications(), because it creates the chooser that is observed.
 */
#include "OMaquetteUeAilleurs.h"

#include "ControlHelpers.h"
#include "OConstanteLocalisations.h"
#include "Superviseur.h"
#include "ui_OMaquetteUeAilleurs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>

namespace {
const QString kUnites = QStringLiteral("VREL_MAQUETTE_UE_X");
const QString kLangues = QStringLiteral("VREL_MAQUETTE_UE_X_LANGUES");
// Paired by position with kClesSite: at index 4, oconstTCp shows toPalstAdresse.codePostal. The
// loops take their bound from this array and index both, so an entry added or removed here needs
// the same change in the other.
const char* const kChampsSite[] = {"oconstTRne", "oconstTEtab", "oconstTAdresse1", "oconstTAdresse2", "oconstTCp", "oconstTVille"};
const char* const kClesSite[] = {"etabCode", "clocLibelle", "toPalstAdresse.adrAdresse1", "toPalstAdresse.adrAdresse2",
                                 "toPalstAdresse.codePostal", "toPalstAdresse.ville"};
} // namespace

OMaquetteUeAilleurs::OMaquetteUeAilleurs(QObject* parent) : OMaquetteOnglet(parent)
{
    const auto toujoursEnGras = [](const orm::RecordPtr&) { return true; };
    // The curriculum right, as for the units of the institution.
    const auto droit = [this] { return aDroitPourMaquette(); };
    // Leads from a unit to its establishment. The paths of kClesSite are used behind this prefix
    // here, and bare in montrerEtablissement(), where the record is the establishment itself.
    const QString site = QStringLiteral("toVrelConstanteLocalisation.");
    Liste unites;
    unites.prefixe = QStringLiteral("oconst");
    unites.entite = QStringLiteral("VrelMaquetteUeX");
    unites.format = QStringLiteral("fannKey = %@");
    unites.cle = QStringLiteral("muxKey");
    // Spelled as the procedures' key parameter, in lower case, whereas cle is the attribute of the
    // record.
    unites.cleRetour = QStringLiteral("muxkey");
    unites.code = QStringLiteral("mueCode");
    unites.table = kUnites;
    unites.tri = {orm::SortOrdering::ascending(QStringLiteral("mueCode"))};
    unites.colonnes = {{QStringLiteral("mueCode"), QStringLiteral("Code"), {}, Qt::AlignLeft | Qt::AlignVCenter, 90},
                       {QStringLiteral("mueLibelle"), QStringLiteral("Libellé"), {}, Qt::AlignLeft | Qt::AlignVCenter, 240},
                       {QStringLiteral("mueHoraireEtu"), QStringLiteral("Heures"), {}, Qt::AlignRight | Qt::AlignVCenter, 60},
                       {QStringLiteral("muePoints"), QStringLiteral("Crédits"), {}, Qt::AlignRight | Qt::AlignVCenter, 60},
                       {site + QStringLiteral("clocLibelle"), QStringLiteral("Etablissement")}};
    unites.champs = {{QStringLiteral("oconstTCode"), QStringLiteral("mueCode"), QStringLiteral("VrelMaquetteUeX.mueCode")},
                     {QStringLiteral("oconstTLibelle"), QStringLiteral("mueLibelle"), QStringLiteral("VrelMaquetteUeX.mueLibelle")},
                     {QStringLiteral("oconstTVHoraire"), QStringLiteral("mueHoraireEtu"), QStringLiteral("VrelMaquetteUeX.mueHoraireEtu")},
                     {QStringLiteral("oconstTPoints"), QStringLiteral("muePoints"), QStringLiteral("VrelMaquetteUeX.muePoints")}};
    // The site fields are filled from the unit's row but appear in no argument list: the site is
    // written through its key, clockey, alone.
    for (size_t i = 0; i < std::size(kChampsSite); ++i)
        unites.champs << Champ{QLatin1String(kChampsSite[i]), site + QLatin1String(kClesSite[i]), {}};
    // The arguments common to insert and update, so a change here reaches both procedures; the
    // key, and for the update the version, are put in front. clockey is a function so that it
    // gives the establishment current at the time of the write, not the 0 held at construction.
    const QList<Argument> valeurs = {Argument::texte(QStringLiteral("muxcode"), QStringLiteral("oconstTCode")),
                                     Argument::texte(QStringLiteral("muxlibelle"), QStringLiteral("oconstTLibelle")),
                                     Argument::decimal(QStringLiteral("muxhoraireetu"), QStringLiteral("oconstTVHoraire")),
                                     Argument::decimal(QStringLiteral("muxpoints"), QStringLiteral("oconstTPoints")),
                                     Argument::calcule(QStringLiteral("clockey"), [this] { return QVariant(myClocKey); }),
                                     Argument::annee(QStringLiteral("fannkey"))};
    unites.ajouter = Procedure{QStringLiteral("pLmdInsMux"), QList<Argument>{Argument::cle(QStringLiteral("muxkey"))} + valeurs};
    unites.modifier = Procedure{QStringLiteral("pLmdUpdMux"),
                                QList<Argument>{Argument::cle(QStringLiteral("muxkey")), Argument::version(QStringLiteral("muxversion"), QStringLiteral("muxVersion"))}
                                    + valeurs};
    unites.supprimer = Procedure{QStringLiteral("pLmdDelMux"), {Argument::cle(QStringLiteral("muxkey"))}};
    unites.enGras = toujoursEnGras;
    unites.droit = droit;
    ajouterListe(unites);

    Liste langues;
    langues.prefixe = QStringLiteral("oconstLang");
    langues.entite = QStringLiteral("VrelMaquetteUeXLangues");
    langues.format = QStringLiteral("muxKey = %@ and fannKey = %@");
    // In the order of the two placeholders of the format: the unit's key for muxKey, then the year
    // for fannKey.
    langues.argumentsFetch = {ArgumentFetch::Parent, ArgumentFetch::Annee};
    langues.parent = Unites;
    langues.cle = QStringLiteral("cLangue");
    langues.code = QStringLiteral("toPalstLangue.llLangue");
    langues.table = kLangues;
    langues.tri = {orm::SortOrdering::ascending(QStringLiteral("toPalstLangue.llLangue"))};
    langues.colonnes = {{QStringLiteral("cLangue"), QStringLiteral("Code"), {}, Qt::AlignLeft | Qt::AlignVCenter, 60},
                        {QStringLiteral("toPalstLangue.llLangue"), QStringLiteral("Langue")}};
    langues.messageSelection = QStringLiteral("Il n'y a rien dans la sélection !");
    langues.ajouter = Procedure{QStringLiteral("pLmdInsMuxLangues"),
                                {Argument::cleParent(QStringLiteral("muxkey")), Argument::combo(QStringLiteral("clangue"), QStringLiteral("oconstLangTLangue")),
                                 Argument::annee(QStringLiteral("fannkey"))}};
    // The unit's key alone names the unit; the row gives the language.
    langues.supprimer = Procedure{QStringLiteral("pLmdDelMuxLangues"),
                                  {Argument::cleParent(QStringLiteral("muxkey")), Argument::ligne(QStringLiteral("clangue"), QStringLiteral("cLangue")),
                                   Argument::annee(QStringLiteral("fannkey"))}};
    // A language code does not say which unit it belongs to, so the key joins both: unit 57 with
    // language FR gives 57-FR. When adding, the new language is not yet a row and is read from the
    // combo box; otherwise it is the key of the current row.
    langues.cleMouchard = [this](Operation op) {
        const QString langue = op == Operation::Ajouter ? ControlHelpers::recupererValeur(0, outlet<QComboBox>(QStringLiteral("oconstLangTLangue")))
                                                        : chaine(myPrimaryKey);
        return QStringLiteral("%1-%2").arg(chaine(cleSelection(Unites)), langue);
    };
    langues.enGras = toujoursEnGras;
    langues.droit = droit;
    ajouterListe(langues);

    // Builds the two country boxes, which differ by outlet and by suivi. suivi is set for the
    // languages' country, whose change has to refill the language box; the establishment's country
    // drives nothing else.
    auto pays = [](const QString& outlet, bool suivi) {
        Combo c;
        c.outlet = outlet;
        c.entite = QStringLiteral("PalstPays");
        c.format = QStringLiteral("dFinVal = nil");
        c.tri = QStringLiteral("llPays");
        c.cleCode = QStringLiteral("cPays");
        c.cleLibelle = QStringLiteral("llPays");
        c.suivi = suivi;
        return c;
    };
    ajouterCombo(pays(QStringLiteral("oconstTPays"), false));
    ajouterCombo(pays(QStringLiteral("oconstLangTPays"), true));
    // No entity is given, because the content depends on the country chosen: initialiserLangues()
    // fills this box.
    Combo langue;
    langue.outlet = QStringLiteral("oconstLangTLangue");
    ajouterCombo(langue);
}

// The registered callback captures this, so it must not outlive the object.
OMaquetteUeAilleurs::~OMaquetteUeAilleurs() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

QWidget* OMaquetteUeAilleurs::creerVue()
{
    auto* panel = new QWidget(nullptr, Qt::Window);
    // The form object may go out of scope here: the widgets belong to the panel, and later code
    // finds them by object name through outlet().
    Ui::OMaquetteUeAilleurs form;
    form.setupUi(panel);
    for (ui::TableView* t : {form.oconstTBV, form.oconstLangTBV})
        t->verticalHeader()->setDefaultSectionSize(15);
    connect(form.oconstBLocalisation, &QPushButton::clicked, this, [this] { rechercherLocalisation(); });
    return panel;
}

void OMaquetteUeAilleurs::load()
{
    // Created once, so that a second load() keeps the same chooser and the observer registered on
    // it stays valid.
    if (!toOConstanteLocalisations_) {
        toOConstanteLocalisations_ = std::make_unique<OConstanteLocalisations>();
        toOConstanteLocalisations_->load();
        toOConstanteLocalisations_->loadNotifications();
    }
    OMaquetteOnglet::load();
    const QString pays = app()->univPays();
    ControlHelpers::selectionnerValeur(pays, outlet<QComboBox>(QStringLiteral("oconstTPays")));
    ControlHelpers::selectionnerValeur(pays, outlet<QComboBox>(QStringLiteral("oconstLangTPays")));
    // Must follow the selection of the country above, since initialiserLangues() reads that
    // country back from its box to decide which language to preselect.
    initialiserLangues(pays);
    setTVEnabled(TVSetEnabled);
}

// Listens to this window's own chooser, not to another instance posting the same name. The chooser
// is passed as its OConstantePanneau base, the pointer type under which it is registered as
// sender.
void OMaquetteUeAilleurs::loadNotifications()
{
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("localisationIsSelected"), static_cast<const OConstantePanneau*>(toOConstanteLocalisations_.get()),
        [this](const foundation::Notification& n) { executerNotification(n); });
}

void OMaquetteUeAilleurs::rechercherLocalisation()
{
    if (toOConstanteLocalisations_)
        toOConstanteLocalisations_->rechercher();
}

void OMaquetteUeAilleurs::initialiserPays()
{
    initialiserConstantes();
    configurerConstantes();
}

// Rebuilds the language box for one country. The items read as code, separator, label, which lets
// recupererValeur(0, ...) give the code back.
void OMaquetteUeAilleurs::initialiserLangues(const QString& pays)
{
    auto* langue = outlet<QComboBox>(QStringLiteral("oconstLangTLangue"));
    if (!langue)
        return;
    langue->clear();
    const auto rows = bus()->fetchArray(QStringLiteral("PalstRepartPaysLangue"), QStringLiteral("cPays = %@"), {pays},
                                        {orm::SortOrdering::ascending(QStringLiteral("llLangue"))});
    for (const auto& r : rows)
        langue->addItem(chaine(r->valueForKey(QStringLiteral("cLangue"))) + ControlHelpers::itemSeparator() +
                        chaine(r->valueForKey(QStringLiteral("llLangue"))));
    // Tests the country shown in the box, not the parameter, so callers set the box first.
    if (ControlHelpers::recupererValeur(0, outlet<QComboBox>(QStringLiteral("oconstLangTPays"))) == app()->univPays()) {
        ControlHelpers::selectionnerValeur(app()->univLangue(), langue);
    } else {
        // The previous choice is dropped before the first language is taken; a country without
        // languages leaves the box empty, and verifierAutres() then stops the action.
        ControlHelpers::selectionnerValeur(QString(), langue);
        if (langue->count() > 0)
            langue->setCurrentIndex(0);
    }
}

void OMaquetteUeAilleurs::comboBoxSelectionDidChange(QComboBox* combo)
{
    if (combo && combo == outlet<QComboBox>(QStringLiteral("oconstLangTPays")))
        initialiserLangues(ControlHelpers::recupererValeur(0, combo));
}

void OMaquetteUeAilleurs::afficher()
{
    QWidget* panel = view();
    // A window already on screen is left as it is, with its selection and any values being typed.
    if (panel->isVisible())
        return;
    selectionnerEOD();
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void OMaquetteUeAilleurs::selectionnerEOD() { selectionnerEOD(app()->anneeReference().toString()); }

void OMaquetteUeAilleurs::rafraichirElements()
{
    // A hidden window needs no reload, as afficher() fetches the list again when it opens.
    if (!view()->isVisible())
        return;
    // The year may have changed since the window opened: the list follows the reference year.
    myScope = app()->anneeReference().toString();
    rafraichirElements(kUnites);
}

void OMaquetteUeAilleurs::selectionAffichee(int liste, const orm::RecordPtr& record)
{
    if (liste == Unites) {
        // Keeps the key in step with the row shown, so that modifying a unit without touching its
        // site sends the same site again. Without a unit it falls back to 0, and the country box
        // keeps its item.
        myClocKey = record ? record->valueForKey(QStringLiteral("clocKey")).toInt() : 0;
        if (record)
            ControlHelpers::selectionnerValeur(chaine(record->valueForKeyPath(QStringLiteral("toVrelConstanteLocalisation.toPalstAdresse.cPays"))),
                                               outlet<QComboBox>(QStringLiteral("oconstTPays")));
        return;
    }
    // With no language row the two boxes keep their items, ready for an addition.
    if (!record)
        return;
    // The language's country first, which lists its languages; then the language.
    auto* pays = outlet<QComboBox>(QStringLiteral("oconstLangTPays"));
    ControlHelpers::selectionnerValeur(chaine(record->valueForKeyPath(QStringLiteral("toPalstLangue.cPays"))), pays);
    initialiserLangues(ControlHelpers::recupererValeur(0, pays));
    ControlHelpers::selectionnerValeur(chaine(record->valueForKey(QStringLiteral("cLangue"))), outlet<QComboBox>(QStringLiteral("oconstLangTLangue")));
}

// Shows a chosen site in the fields that otherwise come from the unit's row. Without a site the
// fields receive an invalid value and the country stays.
void OMaquetteUeAilleurs::montrerEtablissement(const orm::RecordPtr& site)
{
    for (size_t i = 0; i < std::size(kChampsSite); ++i)
        montrerChamp(QLatin1String(kChampsSite[i]), site ? site->valueForKeyPath(QLatin1String(kClesSite[i])) : QVariant());
    if (site)
        ControlHelpers::selectionnerValeur(chaine(site->valueForKeyPath(QStringLiteral("toPalstAdresse.cPays"))),
                                           outlet<QComboBox>(QStringLiteral("oconstTPays")));
}

void OMaquetteUeAilleurs::executerNotification(const foundation::Notification& n)
{
    // Nothing is saved at this point: the key waits in myClocKey until the unit is added or
    // modified, and selecting another row replaces it. A missing or non-numeric key becomes 0.
    myClocKey = n.userInfo.value(QStringLiteral("Key")).toString().toInt();
    const auto sites = bus()->fetchArray(QStringLiteral("VrelConstanteLocalisation"), QStringLiteral("clocKey = %d"), {myClocKey}, {});
    montrerEtablissement(sites.isEmpty() ? nullptr : sites.first());
}

bool OMaquetteUeAilleurs::verifierAutres(int liste)
{
    // No language chosen: the action does nothing, silently.
    if (liste == Langues)
        return !ControlHelpers::recupererValeur(0, outlet<QComboBox>(QStringLiteral("oconstLangTLangue"))).isEmpty();
    return true;
}

// Adding a language goes ahead without a question; adding a unit asks, quoting the code as typed,
// which is also kept in myCode.
bool OMaquetteUeAilleurs::confirmerAjout(int liste)
{
    if (liste != Unites)
        return true;
    myCode = chaine(texteDuChamp(QStringLiteral("oconstTCode")));
    return confirmer(QStringLiteral("AJOUT"), QStringLiteral("Confirmez-vous l'ajout avec le code  : %1 ?").arg(myCode));
}
