/*
 * Runs the life of a jury minutes window: choosing a placement, locking it in the database,
 * loading the grid step by step, then cleaning and unlocking. The derived window supplies the grid
 * and its extra choices through virtual methods, while this class decides when they are called.
 * Two members carry the state: verrou_ with mrsemVerrou_ says which placement is locked, and
 * TVSetEnabled says whether the choices may change. Opening takes the lock before the grid
 * receives anything, and both a failed first step and a normal close end in fermerPV, which gives
 * the lock back.
 */
#include "FenetrePVJury.h"

#include "ControlHelpers.h"
#include "FermetureDemandee.h"
#include "KVADataBusOC.h"
#include "Superviseur.h"
#include "foundation/NotificationCenter.h"
#include "ui/Alert.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : v.toString(); }

// Answers false when there is no bus or no adaptor: the connection counts as lost only when the
// adaptor itself reports it.
bool connexionPerdue()
{
    KVADataBusOC* bus = app() ? app()->superDataBus() : nullptr;
    return bus && bus->dataBusAdaptor() && bus->dataBusAdaptor()->connexionPerdue();
}

} // namespace

// Leaves the notification centre, which must not keep an observer that no longer exists.
FenetrePVJury::~FenetrePVJury() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void FenetrePVJury::installer(const Controles& controles)
{
    c_ = controles;
    connect(c_.ouvrir, &QPushButton::clicked, this, &FenetrePVJury::ouvrirPV);
    connect(c_.fermer, &QPushButton::clicked, this, &FenetrePVJury::fermerPV);
    // Steps are numbered from 1 while the list starts at 0. Capturing n by value gives each button
    // its own step number.
    for (int n = 1; n <= c_.etapes.size(); ++n)
        connect(c_.etapes[n - 1], &QPushButton::clicked, this, [this, n] { validerEtape(n); });
    c_.panel->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
}

QPushButton* FenetrePVJury::etapeButton(int numero) const { return numero >= 1 && numero <= c_.etapes.size() ? c_.etapes[numero - 1] : nullptr; }

// Reads the item selected at the moment of the call. Code that needs the locked placement uses
// mrsemVerrou_ instead, since the selection may differ by then.
QString FenetrePVJury::champ(int i) const { return ControlHelpers::recupererValeur(i, c_.parcours, c_.parcours->currentIndex()); }

// ---------------------------------------------------------------------------------------------
// The list of placements

QString FenetrePVJury::itemDeParcours(const QVariant& mrsemKey, const QVariant& msemKey, const QVariant& mparKey, const QString& libelle,
                                      int etatCalcul)
{
    const QString separateur = ControlHelpers::itemSeparator();
    const QString suffixe = etatCalcul == 1   ? QStringLiteral(" ---> (Session 1)")
                            : etatCalcul == 2 ? QStringLiteral(" ---> (Session 2)")
                                              : QString();
    const QString semestre = chaine(msemKey), cle = chaine(mrsemKey);
    // The label gets what is left of 100: with a 5-character mrsemKey, a 3-character msemKey and
    // the 17-character session suffix, 75 characters. The floor at 0 matters because left() with a
    // negative length would return the whole label.
    const int place = qMax(0, 100 - int(semestre.size()) - int(cle.size()) - int(suffixe.size()));
    return cle + separateur + semestre + separateur + chaine(mparKey) + separateur + libelle.left(place) + suffixe;
}

QList<orm::RecordPtr> FenetrePVJury::placementsDeParcours(int fspnKey, const QList<int>& semestres, int fannKey, const orm::SortOrderings& triAvec,
                                                          const orm::SortOrderings& triSans, orm::RecordPtr* commun)
{
    if (commun)
        *commun = nullptr;
    KVADataBusOC* bus = app() ? app()->superDataBus() : nullptr;
    if (!bus || semestres.isEmpty())
        return {};
    // One condition is written per semester, and the values follow the order of the format.
    // Semesters 1 and 2 give two conditions joined by "or" and the values fspnKey, 1, 2, fannKey.
    // An empty list would leave empty parentheses, hence the return above.
    QStringList ordres;
    QVariantList valeurs{fspnKey};
    for (int s : semestres) {
        ordres << QStringLiteral("toVrelMaquetteSemestre.msemOrdre = %d");
        valeurs << s;
    }
    valeurs << fannKey;
    // Only %1 is filled here, with "!=" or "="; the %d marks are left for the data bus to bind.
    const QString format = QStringLiteral("toVrelMaquetteParcours.fspnKey = %d and toVrelMaquetteParcours.mparAbreviation %1 nil "
                                          "and toVrelMaquetteParcours.mparValidite = 'O' and (")
                           + ordres.join(QStringLiteral(" or ")) + QStringLiteral(") and fannKey = %d");
    const QString entite = QStringLiteral("VrelMaquetteRepartitionSem");
    QList<orm::RecordPtr> avec = bus->fetchArray(entite, format.arg(QStringLiteral("!=")), valeurs, {});
    QList<orm::RecordPtr> sans = bus->fetchArray(entite, format.arg(QStringLiteral("=")), valeurs, {});
    // Sorted here: the orders may follow the track.
    orm::sortRecords(avec, triAvec);
    orm::sortRecords(sans, triSans);
    // Taken after the sort, so triAvec decides which placement is the common trunk. It is set even
    // when the tracks without abbreviation are the ones returned.
    if (commun && !avec.isEmpty())
        *commun = avec.first();
    return sans.isEmpty() ? avec : sans;
}

QStringList FenetrePVJury::itemsDeParcours(const QList<orm::RecordPtr>& placements, bool avecSession)
{
    QStringList items;
    for (const auto& r : placements) {
        const QString item = itemDeParcours(r->valueForKey(QStringLiteral("mrsemKey")), r->valueForKey(QStringLiteral("msemKey")),
                                            r->valueForKey(QStringLiteral("mparKey")),
                                            chaine(r->valueForKeyPath(QStringLiteral("toVrelMaquetteParcours.mparLibelle"))),
                                            avecSession ? r->valueForKey(QStringLiteral("mrsemEtatCalcul")).toInt() : 0);
        // Duplicates are judged on the finished text, so the keys, the label as cut and the
        // session suffix must all be equal.
        if (!items.contains(item))
            items << item;
    }
    return items;
}

// ---------------------------------------------------------------------------------------------
// The buttons

QString FenetrePVJury::initialiserLeBouton(const QString& numero, const QString& valeur)
{
    return valeur.isEmpty() ? numero : numero + QStringLiteral(" - %1").arg(valeur);
}

void FenetrePVJury::initialiserBoutons()
{
    for (int n = 1; n <= c_.etapes.size(); ++n) {
        const QString valeur = app() ? app()->getStringValue(QStringLiteral("VREL_BOUTON_PV_BILAN_%1").arg(n)) : QString();
        etapeButton(n)->setText(initialiserLeBouton(QString::number(n), valeur));
    }
}

// Steps 2 and up are disabled in both states; validerEtape then enables them one at a time, which
// keeps the loading order.
void FenetrePVJury::initialiserAffichage(bool ferme)
{
    c_.ouvrir->setEnabled(ferme);
    c_.fermer->setEnabled(!ferme);
    for (int n = 1; n <= c_.etapes.size(); ++n)
        etapeButton(n)->setEnabled(n == 1 && !ferme);
}

// ---------------------------------------------------------------------------------------------
// The window

void FenetrePVJury::afficher()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    if (!diplome || c_.panel->isVisible())
        return;
    // The keys are set before preparerChoix, whose overrides may count on them to fill the list.
    myKey = diplome->valueForKey(QStringLiteral("fspnKey")).toInt();
    myYear = diplome->valueForKey(QStringLiteral("fannKey")).toInt();
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt();
    preparerChoix(diplome);
    initialiserAffichage(true);
    // The main window's choices are frozen while this window is up; windowShouldClose gives them
    // back.
    app()->setTVEnabled(false);
    c_.panel->show();
    c_.panel->raise();
    c_.panel->activateWindow();
}

void FenetrePVJury::setTVEnabled(bool on)
{
    TVSetEnabled = on;
    c_.parcours->setEnabled(on);
    activerChoix(on);
}

bool FenetrePVJury::lePvEstOuvert() const { return c_.panel && c_.panel->isVisible(); }

bool FenetrePVJury::windowShouldClose()
{
    // Either sign is enough to refuse: choices frozen by an opening, or a lock still held. The
    // application is enabled again only when the close is accepted.
    if (!TVSetEnabled || verrou_)
        return false;
    if (app())
        app()->setTVEnabled(true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The lock

bool FenetrePVJury::executerProcedureInsBilanLock()
{
    // Read once, so that the takeover question, the lock request and the remembered placement all
    // concern the same mrsemKey.
    const QString mrsem = champ(0);
    KVADataBusOC* bus = app()->superDataBus();
    QVariantMap arguments{{QStringLiteral("dlogkey"), app()->agent()},
                          {QStringLiteral("fspnkey"), myKey},
                          {QStringLiteral("mrsemkey"), mrsem},
                          {QStringLiteral("blokclient"), app()->userName()},
                          {QStringLiteral("fannkey"), myYear},
                          {QStringLiteral("bloksession"), app()->jetonSession()}};
    // A lock left by a program that stopped, or one of ours: taken over when the user says so.
    const QStringList reprise = bus->executeSQLFunction(QStringLiteral("F_Lmd_Reprise_Block"),
                                                        {{QStringLiteral("dlogkey"), app()->agent()},
                                                         {QStringLiteral("fspnkey"), myKey},
                                                         {QStringLiteral("mrsemkey"), mrsem},
                                                         {QStringLiteral("fannkey"), myYear},
                                                         {QStringLiteral("bloksession"), app()->jetonSession()}})
                                    .value(0)
                                    .value(QStringLiteral("Attribute0"))
                                    .toString()
                                    .split(QLatin1Char('$'));
    // The function answers "<who>$<since>". An empty answer splits into a single piece, so nothing
    // is asked and the lock is simply requested.
    if (reprise.size() >= 2 && !reprise[0].isEmpty()) {
        if (ui::Alert::run(QStringLiteral("ATTENTION"),
                           QStringLiteral("Le P.V. est reste ouvert par %1 depuis le %2.\nVoulez-vous le reprendre ?").arg(reprise[0], reprise[1]),
                           QStringLiteral("NON"), QStringLiteral("OUI"))
            != ui::AlertAnswer::Alternate)
            return false;
        // Sent only after the user answered yes, so a takeover is never requested silently.
        arguments.insert(QStringLiteral("blokreprise"), 1);
        arguments.insert(QStringLiteral("dmouapp"), app()->parameters().value(QStringLiteral("APP_ALIAS")));
    }
    const bool ok = bus->executerProcedure(QStringLiteral("pLmdInsBlock"), arguments);
    // The placement is remembered only for a granted lock; after a refusal the members keep their
    // earlier values.
    if (ok) {
        verrou_ = true;
        mrsemVerrou_ = mrsem;
    }
    return ok;
}

// Names the placement that was locked, not the one selected now, so that a save is checked against
// the right lock.
QVariantMap FenetrePVJury::argumentsDuVerrou() const
{
    if (!verrou_ || !app())
        return {};
    return {{QStringLiteral("fspnkey"), myKey},
            {QStringLiteral("mrsemkey"), mrsemVerrou_},
            {QStringLiteral("fannkey"), myYear},
            {QStringLiteral("bloksession"), app()->jetonSession()}};
}

bool FenetrePVJury::executerProcedureDelBilanLock()
{
    // The lock released is the one taken, whatever the placement shown now.
    const bool ok = app()->superDataBus()->executerProcedure(
        QStringLiteral("pLmdDelBlock"), {{QStringLiteral("fspnkey"), myKey},
                                         {QStringLiteral("mrsemkey"), mrsemVerrou_},
                                         {QStringLiteral("fannkey"), myYear},
                                         {QStringLiteral("bloksession"), app()->jetonSession()}});
    // After a failure both members stay, so another try releases the same placement.
    if (ok) {
        verrou_ = false;
        mrsemVerrou_.clear();
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Opening, the steps, closing

void FenetrePVJury::ouvrirPV()
{
    // Opening again from the loaded minutes closes them first, once the grid let go of its
    // changes.
    if (verrou_) {
        if (!grillePeutEtreAbandonnee())
            return;
        if (!libererPV())
            return;
        if (!connexionPerdue())
            app()->mettreAJourLesAutresModules(QStringLiteral("VREL_INSCRIPTION_ETUDIANT"));
        // The choices are given back before the checks below, because these can return early and
        // must then leave a window that is fully closed.
        setTVEnabled(true);
    }
    if (!app()->aDroitPourAction(QStringLiteral("ddipBilan"))) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        initialiserAffichage(true);
        return;
    }
    if (c_.parcours->currentIndex() < 0) {
        // The list selects its first placement: none selected is none listed.
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), sansParcours(), QStringLiteral("OK"));
        initialiserAffichage(true);
        return;
    }
    // The lock comes before the grid is touched: a refusal or a "NON" to the takeover leaves
    // nothing to clean.
    if (!executerProcedureInsBilanLock()) {
        initialiserAffichage(true);
        return;
    }
    setTVEnabled(false);
    initialiserAffichage(false);
    // The grid must know its placement before step 0 loads it.
    initialiserGrille();
    validerEtape0();
}

bool FenetrePVJury::validerEtape0()
{
    if (etapeDeLaGrille(0)) {
        etapeButton(1)->setEnabled(true);
        return true;
    }
    // Minutes that cannot load hold no lock.
    fermerPV();
    return false;
}

void FenetrePVJury::validerEtape(int numero)
{
    if (numero < 1 || numero > c_.etapes.size())
        return;
    // The answer is not read here: only step 0 can turn an opening back. Step 3 disables its own
    // button and enables button 4; after the last step "open" comes back, and using it goes
    // through the reopening branch of ouvrirPV, as the lock is still held.
    etapeDeLaGrille(numero);
    etapeButton(numero)->setEnabled(false);
    if (numero < c_.etapes.size()) {
        etapeButton(numero + 1)->setEnabled(true);
    } else {
        c_.ouvrir->setEnabled(true);
        c_.fermer->setEnabled(false);
    }
}

bool FenetrePVJury::libererPV()
{
    nettoyerGrille();
    // The order of the tests spares useless calls: no release without a lock, and none over a
    // connection already known to be lost.
    if (!verrou_ || (!connexionPerdue() && executerProcedureDelBilanLock()))
        return true;
    // Asked a second time because the connection may have dropped during the release itself. If it
    // still stands, the server refused and the lock is kept.
    if (!connexionPerdue())
        return false;
    // The server gone, the lock cannot be given back: it stays in the base, where the next
    // opening offers to take it over. The minutes close all the same.
    verrou_ = false;
    mrsemVerrou_.clear();
    return true;
}

void FenetrePVJury::fermerPV()
{
    if (!libererPV()) {
        // The lock is still held: "close" stays to try again, and nothing else.
        c_.ouvrir->setEnabled(false);
        c_.fermer->setEnabled(true);
        for (QPushButton* b : c_.etapes)
            b->setEnabled(false);
        return;
    }
    // Reached also when no lock was held, so this path resets the window whatever stage the
    // opening had got to.
    initialiserAffichage(true);
    setTVEnabled(true);
    // Nothing was written, and the other windows could read nothing.
    if (!connexionPerdue())
        app()->mettreAJourLesAutresModules(QStringLiteral("VREL_INSCRIPTION_ETUDIANT"));
}
