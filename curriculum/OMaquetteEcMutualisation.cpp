/*
 * Pools teaching activities between elements: one major activity plus at least one minor. The
 * upper list shows the current element's activities; selecting one loads its stored pooling into
 * the lower basket, or leaves the basket empty so that a new one can be built. The user puts a
 * major in with a number of hours, then the finder's notification brings in an element whose
 * matching activity joins as a minor. The held major (parity, code, mode, hours) drives that
 * search and must follow the basket. Stored procedures do the writes, after which the changed
 * records are invalidated and the change is broadcast.
 */
#include "OMaquetteEcMutualisation.h"

#include "Superviseur.h"
#include "UtilAgent.h"
#include "access/EditingContext.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_OMaquetteEcMutualisation.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>

namespace {
const QString kTable = QStringLiteral("VREL_MAQUETTE_MUTUALISATION_AP");
const QString kErreur = QStringLiteral("ERREUR...");
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kSelectionAp = QStringLiteral("Vous devez selectionner un A.P. !");
const QString kPlusQueDisponible = QStringLiteral("Vous voulez mutualiser plus que disponible !");
const QString kPanier = QStringLiteral("Il faut remplir le panier (1 A.P. Majeur + n A.P. Mineurs) !");
const QString kLien = QStringLiteral("VrelMaquetteRepartitionAp");

// Hours are compared in hundredths, as the database keeps them.
qlonglong centiemes(double heures) { return qRound64(heures * 100.0); }

// Follows a link to its activity; null for a null link or one without an activity, so callers test
// the result before reading from it.
orm::RecordPtr activite(const orm::RecordPtr& lien)
{
    return lien ? orm::recordFromVariant(lien->valueForKey(QStringLiteral("toVrelMaquetteAp"))) : nullptr;
}

// A link without an activity counts as 0 hours, so any positive request against it is refused as
// more than available.
double heuresDe(const orm::RecordPtr& lien)
{
    const orm::RecordPtr ap = activite(lien);
    return ap ? ap->valueForKey(QStringLiteral("mapValeur")).toDouble() : 0.0;
}

void alerte(const QString& titre, const QString& message) { ui::Alert::run(titre, message, QStringLiteral("OK")); }
} // namespace

OMaquetteEcMutualisation::OMaquetteEcMutualisation(QObject* parent, orm::DisplayGroup* elements)
    : OMaquetteOnglet(parent), elements_(elements)
{
    // Both lists share these columns. The first one, combien, is computed in memory by
    // marquerMutualisees(), so links must pass through it before they are displayed.
    const QList<ui::TableColumn> colonnes = {
        {QStringLiteral("combien"), QString(), {}, Qt::AlignCenter, 24},
        {QStringLiteral("mrapSemestre"), QStringLiteral("Par."), {}, Qt::AlignCenter, 36},
        {QStringLiteral("toVrelMaquetteEc.mecCode"), QStringLiteral("E.C.")},
        {QStringLiteral("toVrelMaquetteAp.mhcoCode"), QStringLiteral("Code")},
        {QStringLiteral("toVrelMaquetteAp.mhmoCode"), QStringLiteral("Mode")},
        {QStringLiteral("toVrelMaquetteAp.mapValeur"), QStringLiteral("Heures"), ui::formats::decimal(2), Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("toVrelMaquetteAp.mapLibelle"), QStringLiteral("Libellé")},
        {QStringLiteral("mrapMutualisation"), QStringLiteral("Mutualisation")}};

    Liste liens;
    liens.prefixe = QStringLiteral("oconst");
    liens.entite = kLien;
    liens.format = QStringLiteral("mecKey = %@");
    liens.cle = QStringLiteral("mapKey");
    liens.table = kTable;
    liens.tri = {orm::SortOrdering::descending(QStringLiteral("mrapSemestre")),
                 orm::SortOrdering::ascending(QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireCode.mhcoPriorite")),
                 orm::SortOrdering::ascending(QStringLiteral("toVrelMaquetteAp.toVrelMaquetteHoraireMode.mhmoPriorite"))};
    liens.colonnes = colonnes;
    liens.droit = [this] { return aDroitPourMaquette(); };
    ajouterListe(liens);

    // Filled by the tab itself: the element's selection loads only the upper list.
    Liste panier;
    panier.prefixe = QStringLiteral("opanier");
    panier.cle = QStringLiteral("mrapKey");
    // Within a parity, descending order puts "O" before "N", so the major is row 0.
    // construireChaineDesRepartitions(), executerProcedureAjouter() and modifierConstante() rely
    // on that position; changing this sort would send a minor as the major.
    panier.tri = {orm::SortOrdering::descending(QStringLiteral("mrapSemestre")), orm::SortOrdering::descending(QStringLiteral("mrapMajeur")),
                  orm::SortOrdering::ascending(QStringLiteral("toVrelMaquetteAp.mapLibelle"))};
    panier.colonnes = colonnes;
    ajouterListe(panier);
}

// The observer's lambda captures this, so it has to be withdrawn before the object goes away.
OMaquetteEcMutualisation::~OMaquetteEcMutualisation() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

QWidget* OMaquetteEcMutualisation::creerVue()
{
    ui_ = std::make_unique<Ui::OMaquetteEcMutualisation>();
    auto* vue = new QWidget;
    ui_->setupUi(vue);
    for (auto* t : {ui_->oconstTBV, ui_->opanierTBV})
        t->verticalHeader()->setDefaultSectionSize(15);
    connect(ui_->oconstBMajeur, &QAbstractButton::clicked, this, [this] { mettreMajeurDansPanierDuBas(); });
    connect(ui_->opanierBRetirer, &QAbstractButton::clicked, this, [this] { retirerDuPanierDuBas(); });
    // The finder is only built in load(), while the button exists as soon as the view does, hence
    // the test.
    connect(ui_->oconstBChercher, &QAbstractButton::clicked, this, [this] {
        if (toUtilMaquetteEc_)
            toUtilMaquetteEc_->rechercher(ui_->oconstBChercher);
    });
    return vue;
}

QLineEdit* OMaquetteEcMutualisation::oconstTVolume() const { return ui_ ? ui_->oconstTVolume : nullptr; }
QLineEdit* OMaquetteEcMutualisation::oconstTLibelle() const { return ui_ ? ui_->oconstTLibelle : nullptr; }

// ---------------------------------------------------------------------------------------------
// Life cycle

void OMaquetteEcMutualisation::load()
{
    OMaquetteOnglet::load();
    myMecKey = 0;
    ContexteSaisie contexte;
    // The year and the semester are passed as functions, so the finder reads the current values
    // when it needs them instead of those at load time. Without a supervisor they give an empty
    // value and 0.
    contexte.dataBus = bus();
    contexte.anneeReference = [] { return Superviseur::superviseur() ? Superviseur::superviseur()->anneeReference() : QVariant(); };
    contexte.localSemestre = [] { return Superviseur::superviseur() ? Superviseur::superviseur()->localSemestre() : 0; };
    toUtilMaquetteEc_ = std::make_unique<UtilMaquetteEc>(contexte);
    toUtilMaquetteEc_->load();
    initialiserBoutons(Liens, true);
}

// The observer is bound to the finder's present address, so load() must have built it first. If
// the finder is ever replaced, this registration has to be made again.
void OMaquetteEcMutualisation::loadNotifications()
{
    // Only this tab's own finder.
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ecIsSelected"), toUtilMaquetteEc_.get(),
                                                                [this](const auto& n) { executerNotification(n); });
}

void OMaquetteEcMutualisation::executerNotification(const foundation::Notification& n)
{
    selectionnerEc(n.userInfo.value(QStringLiteral("Key")));
}

// The basket, the held major and the records to invalidate belong to the previous element, so they
// are emptied before the new links are loaded. The marks can only be computed once the links are
// there, and the list is then redisplayed to show them. An empty or non-numeric key reads as 0.
void OMaquetteEcMutualisation::selectionnerEOD(const QString& key)
{
    remplirPanier({});
    viderMajeur();
    myGlobalIds.clear();
    myMecKey = key.toLongLong();
    myScope = key.toInt();
    setTVEnabled(TVSetEnabled);
    charger(Liens, myScope);
    marquerMutualisees(eod(Liens)->allObjects());
    eod(Liens)->redisplay();
}

void OMaquetteEcMutualisation::rafraichirElements()
{
    OMaquetteOnglet::rafraichirElements();
    if (toUtilMaquetteEc_)
        toUtilMaquetteEc_->rafraichirElements();
}

// Only the upper list reacts. Reacting to the basket as well would reload it from the database on
// a click and lose the rows being built.
void OMaquetteEcMutualisation::selectionAffichee(int liste, const orm::RecordPtr& record)
{
    if (liste == Liens && record && eod(Liens)->count() > 0)
        selectionnerMutualisation(record->valueForKey(QStringLiteral("mapKey")));
}

// ---------------------------------------------------------------------------------------------
// The basket

bool OMaquetteEcMutualisation::majeurVide() const { return mySemestre.toInt() == sansMajeur && !foundation::isEmptyValue(mySemestre); }

void OMaquetteEcMutualisation::viderMajeur()
{
    mySemestre = sansMajeur;
    myCCode.clear();
    myMCode.clear();
    myValeur = 0;
}

// Keeps what selectionnerEc() needs to find compatible activities. An empty parity is stored as
// null, never as 0, because 0 means the even semester. The hours come from the caller, as the user
// may pool fewer than the activity has.
void OMaquetteEcMutualisation::prendreMajeur(const orm::RecordPtr& lien, double valeur)
{
    const orm::RecordPtr ap = activite(lien);
    const QVariant semestre = lien->valueForKey(QStringLiteral("mrapSemestre"));
    mySemestre = foundation::isEmptyValue(semestre) ? foundation::null() : QVariant(semestre.toInt());
    myCCode = ap ? chaine(ap->valueForKey(QStringLiteral("mhcoCode"))) : QString();
    myMCode = ap ? chaine(ap->valueForKey(QStringLiteral("mhmoCode"))) : QString();
    myValeur = valeur;
}

// The delegate is detached while the rows are replaced so that no notification arrives halfway;
// the selection change is then reported once by hand. Every change to the basket goes through
// here.
void OMaquetteEcMutualisation::remplirPanier(const QList<orm::RecordPtr>& liens)
{
    orm::DisplayGroup* panier = eod(Panier);
    panier->setDelegate(nullptr);
    panier->setObjectArray(liens);
    panier->setDelegate(this);
    displayGroupDidChangeSelectedObjects(panier);
}

void OMaquetteEcMutualisation::marquerMutualisees(const QList<orm::RecordPtr>& liens) const
{
    for (const orm::RecordPtr& lien : liens) {
        const orm::RecordPtr ap = activite(lien);
        // Number of links that share the activity. With 3 links the mark is "m" on a row marked
        // "N" and "M" on any other; with 1 link the figure 1 itself is shown, and 0 when there is
        // no activity.
        const int partages = ap ? int(ap->valueForKey(QStringLiteral("toVrelMaquetteRepartitionAp")).toList().size()) : 0;
        const bool mineure = chaine(lien->valueForKey(QStringLiteral("mrapMajeur"))) == QLatin1String("N");
        lien->takeValueForKey(partages > 1 ? QVariant(mineure ? QStringLiteral("m") : QStringLiteral("M")) : QVariant(partages),
                              QStringLiteral("combien"));
    }
}

// Shows the stored pooling of an activity. The rows are the fetched links themselves, not copies,
// so their activity carries a fannKey; retirerDuPanierDuBas() and supprimerConstante() use it to
// tell stored rows from those being built. Only a row marked "O" sets the held major, so for an
// activity that is not pooled majeurVide() stays true.
void OMaquetteEcMutualisation::selectionnerMutualisation(const QVariant& mapKey)
{
    viderMajeur();
    remplirPanier({});
    const auto liens = bus()->fetchArray(kLien, QStringLiteral("mapKey = %@ and ((mrapMajeur <> %@) or (mrapMajeur <> nil))"),
                                         {mapKey, foundation::null()}, {});
    for (const orm::RecordPtr& lien : liens) {
        if (chaine(lien->valueForKey(QStringLiteral("mrapMajeur"))) != QLatin1String("O"))
            continue;
        const orm::RecordPtr ap = activite(lien);
        prendreMajeur(lien, heuresDe(lien));
        // The link and its activity are kept so that ajouterConstante() can invalidate them after
        // a successful write.
        myGlobalIds << lien;
        if (ap) {
            myGlobalIds << ap;
            ui_->oconstTVolume->setText(chaine(ap->valueForKey(QStringLiteral("mapValeur"))));
            ui_->oconstTLibelle->setText(chaine(ap->valueForKey(QStringLiteral("mapLibelle"))));
        }
    }
    marquerMutualisees(liens);
    remplirPanier(liens);
}

void OMaquetteEcMutualisation::mettreMajeurDansPanierDuBas()
{
    const orm::RecordPtr lien = eod(Liens)->count() > 0 ? eod(Liens)->selectedObject() : nullptr;
    if (!lien) {
        alerte(kErreur, kSelectionAp);
        return;
    }
    // A comma is accepted as the decimal sign: "12,5" becomes "12.5" before it is read in the C
    // locale, whatever the workstation's settings.
    QString texte = chaine(ui_->oconstTVolume->text()).trimmed();
    bool lu = false;
    const double volume = QLocale::c().toDouble(texte.replace(QLatin1Char(','), QLatin1Char('.')), &lu);
    // Nothing, an unreadable figure or no hours at all: nothing to pool.
    if (texte.isEmpty() || !lu || centiemes(volume) <= 0) {
        alerte(kImpossible, QStringLiteral("Vous voulez mutualiser une valeur NULLE !"));
        return;
    }
    // Comparing hundredths avoids refusals caused by rounding: 12.5 hours give 1250 on both sides
    // and pass, while 12.51 gives 1251 and is refused. In the test above, 0.004 gives 0 and counts
    // as no hours.
    if (centiemes(volume) > centiemes(heuresDe(lien))) {
        alerte(kImpossible, kPlusQueDisponible);
        return;
    }
    ajouterDansPanierDuBas(lien, QStringLiteral("O"), volume);
}

// Adds the element chosen in the finder as a minor. The major must come first, because its parity,
// code and mode are the search criteria and its hours the amount to pool.
void OMaquetteEcMutualisation::selectionnerEc(const QVariant& mecKey)
{
    if (majeurVide()) {
        alerte(kImpossible, QStringLiteral("Il faut obligatoirement un A.P. MAJEUR !"));
        return;
    }
    if (mecKey.toLongLong() == myMecKey.toLongLong()) {
        alerte(kImpossible, QStringLiteral("C'est le MEME E.C. !"));
        return;
    }
    // The last condition keeps only links with no major or minor mark, that is, those not already
    // in a pooling.
    const auto liens = bus()->fetchArray(kLien,
                                         QStringLiteral("mecKey = %@ and mrapSemestre = %@ and toVrelMaquetteAp.mhcoCode = %@ and "
                                                        "toVrelMaquetteAp.mhmoCode = %@ and (mrapMajeur = %@ or mrapMajeur = nil)"),
                                         {mecKey, mySemestre, myCCode, myMCode, foundation::null()}, {});
    if (liens.isEmpty()) {
        alerte(kImpossible, QStringLiteral("Il y a INCOMPATIBILITE !"));
        return;
    }
    // Only the first match is considered, even if the element has several compatible activities.
    const orm::RecordPtr lien = liens.first();
    // The minor must have at least the major's hours. With 10 hours pooled, an activity of 8 is
    // refused (1000 > 800) and one of 12 is accepted, entering the basket with 10.
    if (centiemes(myValeur) > centiemes(heuresDe(lien))) {
        alerte(kImpossible, kPlusQueDisponible);
        return;
    }
    ajouterDansPanierDuBas(lien, QStringLiteral("N"), myValeur);
}

// Builds a basket row from a link without touching the link: the row gets its own activity record
// holding the pooled hours, so the real activity keeps its figure in the upper list.
void OMaquetteEcMutualisation::ajouterDansPanierDuBas(const orm::RecordPtr& lien, const QString& type, double valeur)
{
    QList<orm::RecordPtr> rows = eod(Panier)->displayedObjects();
    const QVariant cle = lien->valueForKey(QStringLiteral("mrapKey"));
    // A second major, or a link already in the basket, is ignored without a message. To change the
    // major, the present one must be taken out first.
    for (const orm::RecordPtr& r : rows)
        if ((type == QLatin1String("O") && chaine(r->valueForKey(QStringLiteral("mrapMajeur"))) == QLatin1String("O"))
            || r->valueForKey(QStringLiteral("mrapKey")).toLongLong() == cle.toLongLong())
            return;

    orm::EditingContext* ec = app()->superEditingContext();
    const orm::RecordPtr ap = activite(lien);
    // Rows of a basket being built live only here; their activity has no year: never saved.
    const orm::RecordPtr copie = ec->createRecord(kLien, false);
    const orm::RecordPtr nouvelle = ec->createRecord(QStringLiteral("VrelMaquetteAp"), false);
    copie->takeValueForKey(type, QStringLiteral("mrapMajeur"));
    for (const char* k : {"mrapKey", "fannKey", "mecKey", "mapKey", "mrapSemestre", "mrapMutualisation", "toVrelFormationAnnee", "toVrelMaquetteEc"})
        copie->takeValueForKey(lien->valueForKey(QLatin1String(k)), QLatin1String(k));
    nouvelle->takeValueForKey(valeur, QStringLiteral("mapValeur"));
    if (ap)
        for (const char* k : {"mhcoCode", "mhmoCode", "mapLibelle"})
            nouvelle->takeValueForKey(ap->valueForKey(QLatin1String(k)), QLatin1String(k));
    // The new activity replaces the link's own. It receives no fannKey, which is what lets the row
    // be taken out again.
    copie->takeValueForKey(orm::variantFromRecord(nouvelle), QStringLiteral("toVrelMaquetteAp"));
    marquerMutualisees({copie});

    if (type == QLatin1String("O")) {
        prendreMajeur(lien, valeur);
        ui_->oconstTLibelle->setText(ap ? chaine(ap->valueForKey(QStringLiteral("mapLibelle"))) : QString());
    }
    // The original records are kept here, not the copies: they are the ones whose hours and links
    // go stale once the pooling is written.
    myGlobalIds << lien;
    if (ap)
        myGlobalIds << ap;
    rows << copie;
    remplirPanier(rows);
}

void OMaquetteEcMutualisation::retirerDuPanierDuBas()
{
    orm::DisplayGroup* panier = eod(Panier);
    const QList<orm::RecordPtr> choisis = panier->count() > 0 ? panier->selectedObjects() : QList<orm::RecordPtr>{};
    if (choisis.isEmpty()) {
        alerte(kErreur, kSelectionAp);
        return;
    }
    // A filled fannKey means the row comes from the database, so it can only go through
    // supprimerConstante(), which calls the delete procedure.
    if (!chaine(choisis.first()->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.fannKey"))).isEmpty()) {
        alerte(kErreur, QStringLiteral("Vous ne pouvez pas retirer cet A.P. par cette action !"));
        return;
    }
    QList<orm::RecordPtr> rows = panier->displayedObjects();
    for (const orm::RecordPtr& r : choisis)
        rows.removeAll(r);
    // Without its major the basket cannot be saved, and clearing the held values makes both
    // panierIncomplet() and selectionnerEc() refuse until a new one is put in. The minors stay in
    // place.
    if (chaine(choisis.first()->valueForKey(QStringLiteral("mrapMajeur"))) == QLatin1String("O"))
        viderMajeur();
    remplirPanier(rows);
}

// Starts at 1 to skip the major, whose key is sent separately. Each minor's key is followed by "$"
// and one more "$" closes the string: a major 10 with minors 12 and 15 gives "12$15$$".
QString OMaquetteEcMutualisation::construireChaineDesRepartitions() const
{
    QString chaineRepartitions;
    const auto rows = eod(Panier)->displayedObjects();
    for (int i = 1; i < rows.size(); ++i)
        chaineRepartitions += QStringLiteral("%1$").arg(chaine(rows[i]->valueForKey(QStringLiteral("mrapKey"))));
    return chaineRepartitions + QLatin1Char('$');
}

// Gives the activities of an element, not its links; links without an activity are skipped.
QList<orm::RecordPtr> OMaquetteEcMutualisation::recupererGlobalIDsPourEc(const QVariant& mecKey) const
{
    QList<orm::RecordPtr> out;
    for (const orm::RecordPtr& lien : bus()->fetchArray(kLien, QStringLiteral("mecKey = %@"), {mecKey}, {}))
        if (const orm::RecordPtr ap = activite(lien))
            out << ap;
    return out;
}

void OMaquetteEcMutualisation::oublier(const QList<orm::RecordPtr>& records) const
{
    // Read again on next use: hours and links changed in the database.
    if (orm::EditingContext* ec = app()->superEditingContext())
        for (const orm::RecordPtr& r : records)
            ec->invalidate(r);
}

// The smallest valid basket is a major and one minor, hence two rows. A major alone is not enough.
bool OMaquetteEcMutualisation::panierIncomplet() const { return majeurVide() || eod(Panier)->count() < 2; }

// Call only after a successful write and after oublier(), since the reload set off by the
// broadcast would otherwise find the old records still in memory. The key logged depends on the
// action: the element when adding, the activity when modifying, the link when deleting.
void OMaquetteEcMutualisation::terminer(const QString& cle, const QString& action)
{
    app()->repercuterMouchard(cle, kTable, action);
    // The broadcast comes back through the element window and reloads this tab.
    app()->mettreAJourLesAutresModules(kTable);
}

// ---------------------------------------------------------------------------------------------
// Writes

void OMaquetteEcMutualisation::ajouter(int) { ajouterConstante(); }
void OMaquetteEcMutualisation::modifier(int) { modifierConstante(); }
void OMaquetteEcMutualisation::supprimer(int) { supprimerConstante(); }

void OMaquetteEcMutualisation::ajouterConstante()
{
    if (!peutEcrire(Liens))
        return;
    if (panierIncomplet()) {
        alerte(kImpossible, kPanier);
        return;
    }
    QString suffixe;
    // The empty test comes first because an empty parity would also convert to 0 and be announced
    // as even.
    if (!foundation::isEmptyValue(mySemestre) && mySemestre.toInt() == 0)
        suffixe = QStringLiteral(" en semestre pair");
    else if (!foundation::isEmptyValue(mySemestre) && mySemestre.toInt() == 1)
        suffixe = QStringLiteral(" en semestre impair");
    const QString question = QStringLiteral("Confirmez-vous la Mutualisation de %1 heure(s) %2 de type %3%4 ?")
                                 .arg(QString::number(myValeur, 'g', 15), myCCode, myMCode, suffixe);
    if (ui::Alert::run(QStringLiteral("AJOUT"), question, QStringLiteral("NON"), QStringLiteral("OUI")) != ui::AlertAnswer::Alternate)
        return;
    if (!executerProcedureAjouter())
        return;
    oublier(myGlobalIds);
    terminer(chaine(myMecKey), QStringLiteral("AJOUTER"));
}

// The two arrays are parallel: the value at an index belongs to the name at the same index, so a
// parameter must be added to both at the same position. The hours sent are those of the held
// major, and 12.5 is written as "12.5", without trailing zeros, before its conversion.
bool OMaquetteEcMutualisation::executerProcedureAjouter()
{
    const orm::RecordPtr majeur = eod(Panier)->displayedObjects().value(0);
    myPrimaryKey = myMecKey;
    myKeysArray = {QStringLiteral("mrapkey"), QStringLiteral("mapvaleur"), QStringLiteral("maplibelle"), QStringLiteral("mrapchaine"),
                   QStringLiteral("fannkey")};
    myObjectsArray = {majeur ? majeur->valueForKey(QStringLiteral("mrapKey")) : foundation::null(),
                      app()->conversions().recupererNotePourBase(QString::number(myValeur, 'g', 15)),
                      chaine(ui_->oconstTLibelle->text()), construireChaineDesRepartitions(), app()->anneeReference()};
    QVariantMap arguments;
    for (int i = 0; i < myKeysArray.size(); ++i)
        arguments.insert(myKeysArray[i], myObjectsArray[i]);
    return bus()->executerProcedure(QStringLiteral("pLmdInsMmutualisationAp"), arguments);
}

void OMaquetteEcMutualisation::modifierConstante()
{
    if (!peutEcrire(Liens))
        return;
    if (panierIncomplet()) {
        alerte(kImpossible, kPanier);
        return;
    }
    // Row 0 is the major, and panierIncomplet() has ensured that it exists.
    const orm::RecordPtr lien = eod(Panier)->displayedObjects().first();
    myPrimaryKey = lien->valueForKey(QStringLiteral("mapKey"));
    // Read before the question is asked, so the procedure receives the version that was on screen
    // when the user decided.
    myMapVersion_ = lien->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.mapVersion")).toLongLong();
    if (!confirmer(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification du LIBELLE ?")))
        return;
    if (!executerProcedureModifier())
        return;
    // The label is written through the major only, but the activities of each element in the
    // basket are invalidated, so that the minors are read again as well.
    for (const orm::RecordPtr& r : eod(Panier)->displayedObjects())
        oublier(recupererGlobalIDsPourEc(r->valueForKey(QStringLiteral("mecKey"))));
    terminer(chaine(myPrimaryKey), QStringLiteral("MODIFIER"));
}

// Sends only the label, with the key and version; hours changed in the volume field are not
// written by this path.
bool OMaquetteEcMutualisation::executerProcedureModifier()
{
    myKeysArray = {QStringLiteral("mapkey"), QStringLiteral("maplibelle")};
    myObjectsArray = {myPrimaryKey, chaine(ui_->oconstTLibelle->text())};
    return bus()->executerProcedure(QStringLiteral("pLmdUpdMmutualisationAp"),
                                    {{myKeysArray[0], myObjectsArray[0]}, {myKeysArray[1], myObjectsArray[1]}, {QStringLiteral("mapversion"), myMapVersion_}});
}

// Three outcomes: a stored major removes the whole pooling, a stored minor only its own share, and
// any other row just leaves the basket without a database call. The first two ask twice before
// writing.
void OMaquetteEcMutualisation::supprimerConstante()
{
    if (!peutEcrire(Liens))
        return;
    orm::DisplayGroup* panier = eod(Panier);
    const orm::RecordPtr lien = panier->count() > 0 ? panier->selectedObject() : nullptr;
    if (!lien) {
        alerte(kImpossible, QStringLiteral("Il n'y a rien dans la sélection !"));
        return;
    }
    myPrimaryKey = lien->valueForKey(QStringLiteral("mrapKey"));
    myCode = chaine(lien->valueForKeyPath(QStringLiteral("toVrelMaquetteEc.mecCode")));
    const QString mutualisation = chaine(lien->valueForKey(QStringLiteral("mrapMutualisation")));
    // A row of a basket being built copies the marks of the link it came from: it is only taken out.
    const bool enregistre = !chaine(lien->valueForKeyPath(QStringLiteral("toVrelMaquetteAp.fannKey"))).isEmpty();
    QList<orm::RecordPtr> aOublier;
    if (enregistre && mutualisation == QLatin1String("Majeure")) {
        if (!confirmer(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression TOTALE de la MUTUALISATION ?"))
            || !confirmer(QStringLiteral("SUPPRESSION"), QStringLiteral("Etes-vous certain de la Suppression TOTALE ?")))
            return;
        if (!executerProcedureSupprimer())
            return;
        // The whole pooling is gone, so the activities of each participating element are read
        // again; for a minor, those of its own element are enough.
        for (const orm::RecordPtr& r : panier->displayedObjects())
            aOublier += recupererGlobalIDsPourEc(r->valueForKey(QStringLiteral("mecKey")));
    } else if (enregistre && mutualisation == QLatin1String("Mineure")) {
        if (!confirmer(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de %1 dans la MUTUALISATION ?").arg(myCode))
            || !confirmer(QStringLiteral("SUPPRESSION"), QStringLiteral("Etes-vous certain de la Suppression de %1 ?").arg(myCode)))
            return;
        if (!executerProcedureSupprimer())
            return;
        aOublier = recupererGlobalIDsPourEc(lien->valueForKey(QStringLiteral("mecKey")));
    } else {
        retirerDuPanierDuBas();
        return;
    }
    oublier(aOublier);
    terminer(chaine(myPrimaryKey), QStringLiteral("SUPPRIMER"));
}

// Uses the key set by supprimerConstante() but reads the mark from the current selection, so the
// selected row must not change between the two.
bool OMaquetteEcMutualisation::executerProcedureSupprimer()
{
    const orm::RecordPtr lien = eod(Panier)->selectedObject();
    myKeysArray = {QStringLiteral("mrapkey"), QStringLiteral("mrapmajeur")};
    myObjectsArray = {myPrimaryKey, lien ? lien->valueForKey(QStringLiteral("mrapMajeur")) : foundation::null()};
    return bus()->executerProcedure(QStringLiteral("pLmdDelMmutualisationAp"),
                                    {{myKeysArray[0], myObjectsArray[0]}, {myKeysArray[1], myObjectsArray[1]}});
}

// ---------------------------------------------------------------------------------------------
// Tables

bool OMaquetteEcMutualisation::selectionShouldChangeInTableView(ui::TableView* table)
{
    return table == tbv(Liens) ? true : TVSetEnabled;
}

void OMaquetteEcMutualisation::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    const orm::RecordPtr r = table->tableModel()->recordAt(row);
    cell.backgroundColor = table->palette().color(table->backgroundRole());
    cell.textColor = Qt::black;
    cell.font = ui::fontNamed(QStringLiteral("Helvetica"), 12);
    if (r) {
        const QString combien = chaine(r->valueForKey(QStringLiteral("combien")));
        // The pooling mark takes precedence over the parity colour: a marked cell is white on red
        // even in an even semester, while the other cells of that row are blue.
        if (column.identifier == QLatin1String("combien") && (combien == QLatin1String("M") || combien == QLatin1String("m"))) {
            cell.backgroundColor = Qt::red;
            cell.textColor = Qt::white;
        } else if (r->valueForKey(QStringLiteral("mrapSemestre")).toInt() == 0) {
            cell.textColor = Qt::blue;
        }
    }
    // Done last so that it overrides the colours above: the selected row is written in white and
    // draws no background of its own, leaving the selection highlight visible.
    if (row == table->selectedRow()) {
        cell.textColor = Qt::white;
        cell.drawsBackground = false;
        return;
    }
    cell.drawsBackground = true;
}
