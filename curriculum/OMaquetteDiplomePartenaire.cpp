/*
 * Keeps the list of partner establishments of one diploma, each a link between the diploma and a
 * teaching site. The constructor only describes the list, its procedures and its combos;
 * OMaquetteOnglet does the work from that description. The add button opens the site chooser,
 * whose notification stores the chosen key in myClocKey and then runs the insert. Showing a row
 * sets the same field, so an update sends the site already linked. The chooser is made in load,
 * which must therefore run before loadNotifications.
 */
#include "OMaquetteDiplomePartenaire.h"

#include "ControlHelpers.h"
#include "OConstanteLocalisations.h"
#include "Superviseur.h"
#include "ui_OMaquetteDiplomePartenaire.h"

#include <QComboBox>

namespace {
// Relation from a partner row to its site. The key paths built on it read through the link:
// "etabCode" becomes "toVrelConstanteLocalisation.etabCode".
const QString kSite = QStringLiteral("toVrelConstanteLocalisation");
}

OMaquetteDiplomePartenaire::OMaquetteDiplomePartenaire(QObject* parent) : OMaquetteOnglet(parent)
{
    // The scope is the diploma's code, a text, and not a numeric key; it fills the %@ of the
    // list's condition below.
    porteeTexte = true;
    // Without a diploma the empty code goes to the database, which judges it.
    ajoutSansPortee = true;
    const auto gauche = Qt::AlignLeft | Qt::AlignVCenter;
    auto site = [](const QString& cle) { return kSite + QLatin1Char('.') + cle; };

    Liste p;
    p.prefixe = QStringLiteral("oconst");
    p.entite = QStringLiteral("VrelFormationCohabilitation");
    p.format = QStringLiteral("fdipCode = %@");
    p.cle = QStringLiteral("fcohKey");
    p.cleRetour = QStringLiteral("fcohkey");
    p.code = site(QStringLiteral("clocLibelle"));
    p.table = QStringLiteral("VREL_FORMATION_COHABILITATION");
    p.messageSelection = QStringLiteral("Il n'y a rien dans la sélection !");
    p.tri = {orm::SortOrdering::ascending(site(QStringLiteral("clocLibelle")))};
    p.colonnes = {{site(QStringLiteral("etabCode")), QStringLiteral("Etablissement"), {}, gauche, 100},
                  {site(QStringLiteral("clocLibelle")), QStringLiteral("Libellé"), {}, gauche, 260},
                  {QStringLiteral("fcohType"), QStringLiteral("Type"), {}, gauche, 50},
                  {QStringLiteral("fcohPorteur"), QStringLiteral("Porteur"), {}, gauche, 0}};
    // These fields belong to the site or its address, not to the partner row, so neither procedure
    // below sends them back.
    p.champs = {{QStringLiteral("oconstTRne"), site(QStringLiteral("etabCode")), QString()},
                {QStringLiteral("oconstTLibelle"), site(QStringLiteral("clocLibelle")), QString()},
                {QStringLiteral("oconstTAdresse1"), site(QStringLiteral("toPalstAdresse.adrAdresse1")), QString()},
                {QStringLiteral("oconstTAdresse2"), site(QStringLiteral("toPalstAdresse.adrAdresse2")), QString()},
                {QStringLiteral("oconstTCp"), site(QStringLiteral("toPalstAdresse.codePostal")), QString()},
                {QStringLiteral("oconstTVille"), site(QStringLiteral("toPalstAdresse.ville")), QString()}};
    // Shared by insert and update, so that both send the same four values. The site goes through a
    // lambda because myClocKey changes with each selection or choice; a plain value here would
    // freeze the 0 it holds at construction.
    const QList<Argument> valeurs = {Argument::portee(QStringLiteral("fdipcode")),
                                     Argument::calcule(QStringLiteral("clockey"), [this] { return QVariant(myClocKey); }),
                                     Argument::combo(QStringLiteral("fcohtype"), QStringLiteral("oconstTType")),
                                     Argument::combo(QStringLiteral("fcohporteur"), QStringLiteral("oconstTPorteur"))};
    p.ajouter = Procedure{QStringLiteral("pLmdInsFcohabilitation"), QList<Argument>{Argument::cle(QStringLiteral("fcohkey"))} + valeurs};
    // The update names the row by its stored key and adds the row's version; the insert has
    // neither a row nor a version to send.
    p.modifier = Procedure{QStringLiteral("pLmdUpdFcohabilitation"),
                           QList<Argument>{Argument::ligne(QStringLiteral("fcohkey"), QStringLiteral("fcohKey"))} + valeurs +
                               QList<Argument>{Argument::version(QStringLiteral("fcohversion"), QStringLiteral("fcohVersion"))}};
    p.supprimer = Procedure{QStringLiteral("pLmdDelFcohabilitation"), {Argument::ligne(QStringLiteral("fcohkey"), QStringLiteral("fcohKey"))}};
    p.droit = [this] { return app() && app()->aDroitPourHabilitation(); };
    // Adding starts with a search for a site, not with the insert. The insert follows in
    // executerNotification once a site is chosen. Before the first load there is no chooser and
    // the button does nothing.
    p.boutonAjouter = [this] {
        if (toOConstanteLocalisations_)
            toOConstanteLocalisations_->rechercher();
    };
    ajouterListe(p);

    Combo type;
    type.outlet = QStringLiteral("oconstTType");
    type.items = {QStringLiteral("C ---> Cohabilitation"), QStringLiteral("P ---> Partenariat"), QStringLiteral("V ---> Convention")};
    type.selectionnePremier = true;
    ajouterCombo(type);
    Combo porteur;
    porteur.outlet = QStringLiteral("oconstTPorteur");
    porteur.items = {QStringLiteral("O ---> Etablissement Porteur"), QStringLiteral("N ---> Etablissement Non Porteur")};
    porteur.selectionnePremier = true;
    ajouterCombo(porteur);
    // Only countries without an end date are offered. The combo shows the country of the site's
    // address and is not an argument of the procedures.
    Combo pays;
    pays.outlet = QStringLiteral("oconstTPays");
    pays.entite = QStringLiteral("PalstPays");
    pays.format = QStringLiteral("dFinVal = nil");
    pays.tri = QStringLiteral("llPays");
    pays.cleCode = QStringLiteral("cPays");
    pays.cleLibelle = QStringLiteral("llPays");
    ajouterCombo(pays);
}

// The observer's callback captures this object, so it must be gone before the object is.
OMaquetteDiplomePartenaire::~OMaquetteDiplomePartenaire() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

QWidget* OMaquetteDiplomePartenaire::creerVue()
{
    auto* vue = new QWidget;
    Ui::OMaquetteDiplomePartenaire form;
    form.setupUi(vue);
    return vue;
}

void OMaquetteDiplomePartenaire::load()
{
    // Made on the first load only: a second chooser would not be the sender that loadNotifications
    // registered for.
    if (!toOConstanteLocalisations_) {
        toOConstanteLocalisations_ = new OConstanteLocalisations(this);
        toOConstanteLocalisations_->load();
        toOConstanteLocalisations_->loadNotifications();
    }
    OMaquetteOnglet::load();
    // Until a partner is shown, the country is that of the university.
    ControlHelpers::selectionnerValeur(app()->univPays(), outlet<QComboBox>(QStringLiteral("oconstTPays")));
    initialiserBoutons(0, app()->aDroitPourHabilitation());
}

void OMaquetteDiplomePartenaire::loadNotifications()
{
    // Only the choices of this tab's own chooser add.
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("localisationIsSelected"), static_cast<const OConstantePanneau*>(toOConstanteLocalisations_),
        [this](const foundation::Notification& n) { executerNotification(n); });
}

void OMaquetteDiplomePartenaire::executerNotification(const foundation::Notification& n)
{
    // The key must be stored before ajouterConstante, since the insert reads myClocKey for its
    // site argument.
    myClocKey = n.userInfo.value(QStringLiteral("Key")).toInt();
    // No question: the chooser stays open for further sites.
    ajouterConstante();
}

void OMaquetteDiplomePartenaire::selectionAffichee(int, const orm::RecordPtr& record)
{
    // Cleared first, so that with no row selected no site of an earlier row or choice remains.
    myClocKey = 0;
    if (!record)
        return;
    ControlHelpers::selectionnerValeur(chaine(record->valueForKey(QStringLiteral("fcohType"))), outlet<QComboBox>(QStringLiteral("oconstTType")));
    ControlHelpers::selectionnerValeur(chaine(record->valueForKey(QStringLiteral("fcohPorteur"))),
                                       outlet<QComboBox>(QStringLiteral("oconstTPorteur")));
    ControlHelpers::selectionnerValeur(chaine(record->valueForKeyPath(kSite + QStringLiteral(".toPalstAdresse.cPays"))),
                                       outlet<QComboBox>(QStringLiteral("oconstTPays")));
    myClocKey = record->valueForKey(QStringLiteral("clocKey")).toInt();
}

void OMaquetteDiplomePartenaire::apresEcriture(int liste, Operation op)
{
    // Only an update needs this, and only where there is an editing context to hold the site.
    if (op != Operation::Modifier || !app()->superEditingContext())
        return;
    // The site is read again at its next use.
    const orm::RecordPtr ligne = eod(liste)->selectedObject();
    // With no selected row, or a row without a site, there is nothing to invalidate.
    if (const orm::RecordPtr site = ligne ? orm::recordFromVariant(ligne->valueForKey(kSite)) : nullptr)
        app()->superEditingContext()->invalidate(site);
}
