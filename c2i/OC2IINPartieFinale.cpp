/*
 * Shows one certificate's candidates for the reference year, narrows them with three filters, and
 * sends session-3 marks, jury dates and added candidates to database procedures. selectionnerEOD()
 * drives the display: it fills the jury list, reads the settings, fetches the rows and computes
 * the means, then calls limiterAffichage(), which builds the filter and ends in selectionChange()
 * to refill the entry fields. load() has to run before loadNotifications(), because it creates the
 * picker whose notifications are observed. Both kinds of write check the C2I right first, and only
 * a successful one is logged and announced to the other modules.
 */
#include "OC2IINPartieFinale.h"

#include "ChoixResponsable.h"
#include "ControlHelpers.h"
#include "DroitC2I.h"
#include "MoyenneParties.h"
#include "OC2IINPartie.h"
#include "ReglagesC2I.h"
#include "Superviseur.h"
#include "UtilResponsables.h"
#include "VersionsChargees.h"
#include "access/Qualifier.h"
#include "documents/RowSource.h"
#include "foundation/Decimal.h"
#include "foundation/PlatformLog.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_OC2IINPartieFinale.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>

using orm::Qualifier;
using orm::QualifierPtr;
using orm::RecordPtr;
using orm::SortOrdering;

namespace {
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kTable = QStringLiteral("VREL_INSCRIPTION_CNOTES");
const QString kExterieur = QStringLiteral("EXTERIEUR");
const QString kHorsCursus = QStringLiteral("ETUDIANT HORS CURSUS");

void alerter(const QString& titre, const QString& message) { ui::Alert::run(titre, message, QStringLiteral("OK")); }

bool oui(const QString& titre, const QString& message)
{
    // OUI is the alternate button, so any other answer counts as a refusal and the callers stop
    // there.
    return ui::Alert::run(titre, message, QStringLiteral("NON"), QStringLiteral("OUI")) == ui::AlertAnswer::Alternate;
}

void remplirPopUp(QComboBox* c, const QList<std::pair<QString, int>>& items)
{
    for (const auto& [titre, tag] : items)
        c->addItem(titre, tag);
    // The first entry of each list carries tag 0, which limiterAffichage() treats as no
    // restriction, so the tab opens unfiltered.
    c->setCurrentIndex(0);
}

// An empty choice gives -1, which falls into the default branches of limiterAffichage() and adds
// no condition, just like tag 0.
int tagDe(const QComboBox* c) { return c->currentIndex() < 0 ? -1 : c->currentData().toInt(); }
} // namespace

OC2IINPartieFinale::OC2IINPartieFinale(QObject* parent) : QObject(parent), ui_(std::make_unique<Ui::OC2IINPartieFinale>())
{
    // Created without a parent. The QPointer turns null if a later parent deletes the widget
    // first, and the destructor relies on that.
    oconstView_ = new QWidget;
    ui_->setupUi(oconstView_);
    remplirPopUp(ui_->choixResultatPUB, {{QStringLiteral("Tous les résultats"), 0},
                                         {QStringLiteral("Certificat obtenu"), 1},
                                         {QStringLiteral("Non obtenu, une partie manque"), 2},
                                         {QStringLiteral("Non obtenu, une partie manque, moyenne atteinte"), 3}});
    remplirPopUp(ui_->choixPopulationPUB,
                 {{QStringLiteral("Tous les candidats"), 0}, {QStringLiteral("Internes"), 1}, {QStringLiteral("Externes"), 2}});
    remplirPopUp(ui_->choixJuryPUB, {{QStringLiteral("Tous les jurys"), 0}, {QStringLiteral("Jurys impairs"), 1}, {QStringLiteral("Jurys pairs"), 2}});
    ui_->oconstTJury->setEditable(false);

    oconstEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("ic2iNom")), SortOrdering::ascending(QStringLiteral("ic2iPrenom"))});
    // The group must not pick a row by itself after a fetch: selectionChange() sets its selection
    // from the row selected in the table.
    oconstEOD.setSelectsFirstObjectAfterFetch(false);
    ui::TableView* t = ui_->oconstTBV;
    t->setDisplayGroup(&oconstEOD);
    const auto droite = Qt::AlignRight | Qt::AlignVCenter;
    QList<ui::TableColumn> colonnes{{QStringLiteral("ic2iType"), QStringLiteral("Type")},
                                    {QStringLiteral("etudNumero"), QStringLiteral("Numéro")},
                                    {QStringLiteral("ic2iNom"), QStringLiteral("Nom")},
                                    {QStringLiteral("ic2iPrenom"), QStringLiteral("Prénom")}};
    // Columns are grouped by part, then by session, while the key names the session first: p = 2
    // and s = 1 give the key ic2iSession1N2 under the title "P2 S1". tableViewWillDisplayCell()
    // rebuilds the same keys to choose its colours, so both patterns have to change together.
    for (int p = 1; p <= 3; ++p)
        for (int s = 1; s <= 3; ++s)
            colonnes << ui::TableColumn{QStringLiteral("ic2iSession%1N%2").arg(s).arg(p), QStringLiteral("P%1 S%2").arg(p).arg(s), ui::formats::plain(), droite};
    for (int p = 1; p <= 3; ++p)
        colonnes << ui::TableColumn{QStringLiteral("ic2iFinaleN%1").arg(p), QStringLiteral("Note P%1").arg(p), ui::formats::plain(), droite};
    colonnes << ui::TableColumn{QStringLiteral("ic2iFinale"), QStringLiteral("Moyenne"), ui::formats::decimal(2), droite}
             << ui::TableColumn{QStringLiteral("ic2iResultat"), QStringLiteral("Résultat")}
             << ui::TableColumn{QStringLiteral("ic2iDateJury"), QStringLiteral("Jury"), ui::formats::date()};
    t->setColumns(colonnes);
    // Header clicks do not sort. The order follows the columns instead: moving one triggers
    // tableViewColumnDidMove(), which sorts again.
    t->setSortsOnHeaderClick(false);
    t->horizontalHeader()->setSectionsMovable(true);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(15);
    t->setFont(QFont(QStringLiteral("Helvetica"), 12));
    t->setSelectionMode(QAbstractItemView::SingleSelection);

    for (QPushButton* b : {ui_->choixResultatButton, ui_->choixPopulationButton, ui_->choixJuryButton})
        connect(b, &QPushButton::clicked, this, &OC2IINPartieFinale::limiterAffichage);
    for (QComboBox* c : {ui_->choixResultatPUB, ui_->choixPopulationPUB, ui_->choixJuryPUB})
        connect(c, &QComboBox::activated, this, &OC2IINPartieFinale::limiterAffichage);
    connect(ui_->ajouterButton, &QPushButton::clicked, this, &OC2IINPartieFinale::ajouterInscription);
    connect(ui_->modifierButton, &QPushButton::clicked, this, &OC2IINPartieFinale::modifierSession3);
}

OC2IINPartieFinale::~OC2IINPartieFinale()
{
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // The table belongs to the view, so ui_->oconstTBV may be touched only while the view still
    // exists. Both delegates are detached so that nothing calls back into this object during its
    // destruction.
    if (oconstView_) {
        ui_->oconstTBV->setTableViewDelegate(nullptr);
        oconstEOD.setDelegate(nullptr);
    }
    // The picker was loaded onto the view, so it goes before the view does.
    choix_.reset();
    // A view placed inside another widget is deleted by that parent; deleting it here is right
    // only while it has none.
    if (oconstView_ && !oconstView_->parent())
        delete oconstView_;
}

Superviseur* OC2IINPartieFinale::app() const { return Superviseur::superviseur(); }

// Null until load() has created the picker, hence the null checks in the callers.
UtilResponsables* OC2IINPartieFinale::toUtilResponsables() const { return choix_ ? choix_->toUtilResponsables() : nullptr; }

// Parts are numbered from 1; any number other than 1 or 2 gives the third field, so callers keep
// to the range 1 to 3.
QLineEdit* OC2IINPartieFinale::markField(int partie) const
{
    switch (partie) {
    case 1:
        return ui_->oconstTNiveau1;
    case 2:
        return ui_->oconstTNiveau2;
    default:
        return ui_->oconstTNiveau3;
    }
}

// Delegates are attached last, once the picker exists and the state is reset, so that selection
// callbacks start only on a prepared tab. The stylesheet uses couleur(4), the same colour that
// tableViewWillDisplayCell() gives to cells outside the session columns.
void OC2IINPartieFinale::load()
{
    TVSetEnabled = true;
    myEntete = 0;
    choix_ = std::make_unique<ChoixResponsable>();
    choix_->load(oconstView_);
    const QColor c = OC2IINPartie::couleur(4);
    ui_->oconstTBV->setStyleSheet(QStringLiteral("QTableView { background-color: rgb(%1, %2, %3); }").arg(c.red()).arg(c.green()).arg(c.blue()));
    oconstEOD.setDelegate(this);
    ui_->oconstTBV->setTableViewDelegate(this);
}

// The picker is passed as the observed sender, so load() must have run; before it,
// toUtilResponsables() is null. The destructor removes the observer, which matters because the
// lambda captures this.
void OC2IINPartieFinale::loadNotifications()
{
    auto& centre = foundation::NotificationCenter::defaultCenter();
    for (const char* nom : {"ChampSuivant", "ChampVide"})
        centre.addObserver(this, QString::fromLatin1(nom), toUtilResponsables(), [this](const auto& n) { executerNotification(n); });
}

void OC2IINPartieFinale::executerNotification(const foundation::Notification& n)
{
    if (n.name == QLatin1String("ChampSuivant"))
        verifierPosition();
    else if (n.name == QLatin1String("ChampVide"))
        viderPosition();
}

// TVSetEnabled is also what selectionShouldChangeInTableView() returns, so disabling the tab
// freezes the selected row as well as the buttons, the filters and the picker's field.
void OC2IINPartieFinale::setTVEnabled(bool on)
{
    TVSetEnabled = on;
    if (toUtilResponsables())
        toUtilResponsables()->setFieldEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->ajouterButton, ui_->modifierButton, ui_->choixResultatPUB, ui_->choixResultatButton,
                                                      ui_->choixPopulationPUB, ui_->choixPopulationButton, ui_->choixJuryPUB, ui_->choixJuryButton})
        w->setEnabled(on);
}

// The table name is ignored: whatever changed, the current certificate is fetched again in full.
void OC2IINPartieFinale::rafraichirElements(const QString&) { selectionnerEOD(myEntete); }

// Order matters here. The jury list is filled before limiterAffichage(), which reads its entries
// for the parity filter, and the means are written into the records before filtering, because one
// filter compares them with the pass average.
void OC2IINPartieFinale::selectionnerEOD(const QVariant& c2ieKey)
{
    myEntete = foundation::isEmptyValue(c2ieKey) ? 0 : c2ieKey.toInt();
    // Reset before the settings are read, so that a certificate without settings does not keep the
    // number of parts and the pass average of the one shown before.
    myNiveau = 0;
    myMoyenne = foundation::Decimal(0).toVariant();
    configurerJury(myEntete);
    const RecordPtr constantes = c2i::reglagesDeLAnnee(myEntete);
    if (!constantes) {
        // Without settings for the year there is nothing to compute from, so the list is emptied;
        // limiterAffichage() still runs to refresh the count and clear the entry fields.
        oconstEOD.setObjectArray({});
        limiterAffichage();
        return;
    }
    myNiveau = constantes->valueForKey(QStringLiteral("c2icNbNiveau")).toInt();
    if (const auto m = foundation::Decimal::fromVariant(constantes->valueForKey(QStringLiteral("c2icMoyenneObtention"))))
        myMoyenne = m->toVariant();
    // Only the parts the certificate has can be typed in: with myNiveau = 2, fields 1 and 2 are
    // enabled and field 3 is not.
    for (int k = 1; k <= 3; ++k)
        markField(k)->setEnabled(k <= myNiveau);

    const auto lignes = app()->superDataBus()->fetchArrayWithEOCSimple(
        app()->superEditingContext(), QStringLiteral("VVrelInscriptionCnotes"),
        Qualifier::parse(QStringLiteral("c2ieKey = %@ and fannKey = %@"), {myEntete, app()->anneeReference()}));
    // The mean of every fetched candidate, whatever the filters show; never stored.
    for (const RecordPtr& r : lignes) {
        QList<orvanel::c2i::PartieCandidat> parties;
        for (int k = 1; k <= 3; ++k)
            parties << orvanel::c2i::PartieCandidat{r->valueForKey(QStringLiteral("ic2iFinaleN%1").arg(k)),
                                                    r->valueForKey(QStringLiteral("ic2iEtatN%1").arg(k))};
        // Overwrites ic2iFinale in the fetched record, so the Moyenne column, the "moyenne
        // atteinte" filter and the printed rows all use this computed value.
        r->takeValueForKey(orvanel::c2i::moyennePartiesValeur(parties, myNiveau), QStringLiteral("ic2iFinale"));
    }
    oconstEOD.setObjectArray(lignes);
    limiterAffichage();
}

// Each entry is the date, the separator, then the parity. Other methods read the pieces back by
// position with recupererValeur(), 0 for the date and 1 for the parity, so this layout must stay
// as it is.
void OC2IINPartieFinale::configurerJury(int entete)
{
    QComboBox* c = ui_->oconstTJury;
    c->clear();
    // An entry made of the separator alone comes first and stands for no jury. It is the one
    // selected here and whenever selectionChange() resets the fields.
    c->addItem(ControlHelpers::itemSeparator());
    if (entete != 0 && app()) {
        const auto jurys = app()->superDataBus()->fetchArrayWithEOC(
            app()->superEditingContext(), QStringLiteral("VrelC2IJury"),
            Qualifier::parse(QStringLiteral("c2ieKey = %d and fannKey = %@"), {entete, app()->anneeReference()}),
            {SortOrdering::descending(QStringLiteral("c2ijPariteJury")), SortOrdering::ascending(QStringLiteral("c2ijDateJury"))});
        for (const RecordPtr& j : jurys) {
            const QVariant date = j->valueForKey(QStringLiteral("c2ijDateJury"));
            const QString texte = foundation::isEmptyValue(date) ? QString() : date.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            c->addItem(texte + ControlHelpers::itemSeparator() + app()->recupererChaine(j->valueForKey(QStringLiteral("c2ijParite"))));
        }
    }
    c->setCurrentIndex(0);
}

// Collects one condition per active filter and joins them with "and". It works on the rows already
// fetched, without another query, and can therefore run at each click on a filter.
void OC2IINPartieFinale::limiterAffichage()
{
    std::vector<QualifierPtr> conditions;
    const QVariant annee = app() ? app()->anneeReference() : QVariant();
    // The year condition must stay first in the list: the parity filter negates conditions.front()
    // when it has to empty the display.
    conditions.push_back(Qualifier::parse(QStringLiteral("fannKey = %@"), {annee}));
    switch (tagDe(ui_->choixResultatPUB)) {
    case 1:
        conditions.push_back(Qualifier::parse(QStringLiteral("ic2iEtat > 0")));
        break;
    // Tags 2 and 3 differ only by the average. With a pass average of 10, a candidate who lacks a
    // part appears under tag 2 whether his mean is 8 or 11.5, but under tag 3 only with 11.5.
    case 2:
        conditions.push_back(Qualifier::parse(QStringLiteral("ic2iEtat = 0 and (ic2iEtatN1 = 0 or ic2iEtatN2 = 0 or ic2iEtatN3 = 0)")));
        break;
    case 3:
        conditions.push_back(Qualifier::parse(QStringLiteral("ic2iEtat = 0 and (ic2iEtatN1 = 0 or ic2iEtatN2 = 0 or ic2iEtatN3 = 0) and ic2iFinale >= %@"),
                                              {myMoyenne}));
        break;
    default:
        break;
    }
    switch (tagDe(ui_->choixPopulationPUB)) {
    case 1:
        conditions.push_back(Qualifier::parse(QStringLiteral("ic2iType = 'I'")));
        break;
    case 2:
        conditions.push_back(Qualifier::parse(QStringLiteral("ic2iType = 'E'")));
        break;
    default:
        break;
    }
    const int jury = tagDe(ui_->choixJuryPUB);
    // Rows hold a jury date and no parity, so the parity is turned into the dates of the matching
    // juries in the combo box, and a row passes if its date equals one of them.
    if (jury == 1 || jury == 2) {
        const QString parite = jury == 1 ? QStringLiteral("Impair") : QStringLiteral("Pair");
        std::vector<QualifierPtr> dates;
        yenA = false;
        for (int i = 0; i < ui_->oconstTJury->count(); ++i) {
            const QString code = ControlHelpers::recupererValeur(0, ui_->oconstTJury, i);
            // Entries without a date are skipped, which leaves out the "no jury" entry and any
            // jury whose date is still empty.
            if (code.isEmpty() || ControlHelpers::recupererValeur(1, ui_->oconstTJury, i) != parite)
                continue;
            dates.push_back(Qualifier::parse(QStringLiteral("ic2iDateJury = %@"), {app()->conversions().recupererDate(code)}));
            yenA = true;
        }
        // No jury of that parity: nobody was decided by one.
        if (yenA)
            conditions.push_back(Qualifier::orOf(dates));
        else
            conditions.push_back(Qualifier::notOf(conditions.front()));
    }
    oconstEOD.setQualifier(Qualifier::andOf(conditions));
    oconstEOD.updateDisplayedObjects();
    ui_->oconstTBV->reloadData();
    ui_->oconstTCombien->setText(QString::number(oconstEOD.count()));
    // The displayed rows have changed, so the same row number may now be another candidate; the
    // selection and the entry fields are read again.
    selectionChange();
}

// ---------------------------------------------------------------------------------------------
// Session-3 marks

bool OC2IINPartieFinale::verifierConstantes()
{
    // Checks all three fields, including those disabled because the certificate has fewer parts,
    // and stops at the first refusal so that the user gets one message at a time.
    for (int k = 1; k <= 3; ++k) {
        const QString texte = markField(k)->text().trimmed();
        if (!app()->valeurValide(texte, QStringLiteral("VrelInscriptionC2I.ic2iSession3N%1").arg(k), QStringLiteral("Session 3, partie %1").arg(k)))
            return false;
        // An empty field is accepted and means no mark; a typed one has to lie between 0 and 20,
        // so 20 passes and 21 is refused.
        if (!texte.isEmpty() && !KVAConversions::noteValide(texte, 20)) {
            alerter(QStringLiteral("Attention..."), QStringLiteral("La note de la partie %1 doit être un nombre de 0 à 20 : %2").arg(k).arg(texte));
            return false;
        }
    }
    return true;
}

// Each step can stop the ones after it: a selected row, the user's confirmation, valid marks, then
// the procedure. The log entry and the announcement to other modules come last, so they describe
// only a change that was made.
void OC2IINPartieFinale::modifierSession3()
{
    const RecordPtr r = oconstEOD.count() > 0 ? oconstEOD.selectedObject() : RecordPtr();
    if (!r) {
        alerter(kImpossible, QStringLiteral("Il n'y a rien dans la sélection !"));
        return;
    }
    KVAConversions& c = app()->conversions();
    // Identifies the logged row by certificate, student, diploma and person: 12, 345, 6 and 78
    // give "12-345-6-78".
    const QString cle = QStringLiteral("%1-%2-%3-%4")
                            .arg(myEntete)
                            .arg(c.recupererChaine(r->valueForKey(QStringLiteral("etudNumero"))), c.recupererChaine(r->valueForKey(QStringLiteral("idiplNumero"))),
                                 c.recupererChaine(r->valueForKey(QStringLiteral("persId"))));
    const QString libelle = QStringLiteral("%1 - %2 %3")
                                .arg(c.recupererChaine(r->valueForKey(QStringLiteral("etudNumero"))), c.recupererChaine(r->valueForKey(QStringLiteral("ic2iNom"))),
                                     c.recupererChaine(r->valueForKey(QStringLiteral("ic2iPrenom"))));
    if (!oui(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(libelle)))
        return;
    if (!verifierConstantes())
        return;
    if (!executerProcedureModifierSession3())
        return;
    app()->repercuterMouchard(cle, kTable, QStringLiteral("MODIFIER"));
    app()->mettreAJourLesAutresModules(kTable);
}

// Returns true only if the procedure succeeded. It reads the marks straight from the fields
// without checking their range, so verifierConstantes() has to pass first, as in
// modifierSession3().
bool OC2IINPartieFinale::executerProcedureModifierSession3()
{
    const RecordPtr r = oconstEOD.selectedObject();
    if (!r || !c2i::verifierDroitC2I())
        return false;
    KVAConversions& c = app()->conversions();
    QVariantMap a{{QStringLiteral("c2iekey"), myEntete},
                  {QStringLiteral("etudnumero"), r->valueForKey(QStringLiteral("etudNumero"))},
                  {QStringLiteral("idiplnumero"), r->valueForKey(QStringLiteral("idiplNumero"))},
                  {QStringLiteral("persid"), r->valueForKey(QStringLiteral("persId"))},
                  {QStringLiteral("fannkey"), app()->anneeReference()},
                  {QStringLiteral("ic2iversion"), r->valueForKey(QStringLiteral("ic2iVersion")).toLongLong()}};
    // Exact marks: "12,5" stays twelve and a half. A part the certificate does not have sends none.
    for (int k = 1; k <= 3; ++k)
        a.insert(QStringLiteral("ic2isessionn%1").arg(k), k <= myNiveau ? c.recupererDecimalNumber(markField(k)->text().trimmed()) : foundation::null());
    // The first part of the chosen jury entry is its date. The "no jury" entry yields no valid
    // date and null is sent in its place, so choosing it asks for the jury date to be emptied.
    const QVariant date = c.recupererDate(ControlHelpers::recupererValeur(0, ui_->oconstTJury));
    a.insert(QStringLiteral("ic2idatejury"), date.isValid() ? date : foundation::null());
    KVADataBusOC* bus = app()->superDataBus();
    if (bus->executerProcedure(QStringLiteral("pLmdUpdIc2I"), a)) {
        // The record one version further on: the list saves on from there.
        r->takeValueForKey(r->valueForKey(QStringLiteral("ic2iVersion")).toLongLong() + 1, QStringLiteral("ic2iVersion"));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Candidates added

QVariant OC2IINPartieFinale::personneChoisie() const
{
    // Accepts only a whole number above zero: "42" gives 42, while an empty field, "0", "-3" or
    // "abc" give the null value that the callers test with isEmptyValue().
    const QString texte = ui_->adrOrdre->text().trimmed();
    bool ok = false;
    const qlonglong n = texte.toLongLong(&ok);
    return ok && n > 0 ? QVariant(n) : foundation::null();
}

// Runs on the picker's "ChampSuivant" notification and works out whether the chosen person is
// already enrolled somewhere this year. The answer is kept only as the text of oconstTPosition,
// which ajouterInscription() reads back.
void OC2IINPartieFinale::verifierPosition()
{
    // Cleared first, so that an early return does not leave the position of the person chosen
    // before.
    ui_->oconstTPosition->clear();
    if (!toUtilResponsables() || !toUtilResponsables()->selection())
        return;
    const QVariant pers = personneChoisie();
    if (foundation::isEmptyValue(pers)) {
        alerter(kImpossible, QStringLiteral("La personne choisie n'a pas de numéro : choisissez-la de nouveau !"));
        return;
    }
    const auto inscriptions = app()->superDataBus()->fetchArrayWithEOCSimple(
        app()->superEditingContext(), QStringLiteral("VrelInscriptionEtudiant"),
        Qualifier::parse(QStringLiteral("persId = %@ and fannKey = %@"), {pers, app()->anneeReference()}));
    // No enrolment in the reference year makes an outsider; at least one makes a student from
    // outside the curriculum.
    ui_->oconstTPosition->setText(inscriptions.isEmpty() ? kExterieur : kHorsCursus);
}

// Drops the picker's selection along with the position, so that ajouterInscription() then finds
// nobody selected and refuses.
void OC2IINPartieFinale::viderPosition()
{
    if (toUtilResponsables())
        toUtilResponsables()->setSelection(std::nullopt);
    ui_->oconstTPosition->clear();
}

// Needs both a selected record and a usable number: the record supplies the key for the log, while
// the number read from the field is what the procedure receives.
void OC2IINPartieFinale::ajouterInscription()
{
    const RecordPtr p = toUtilResponsables() ? toUtilResponsables()->selection() : RecordPtr();
    if (!p) {
        alerter(kImpossible, QStringLiteral("Personne de SELECTIONNE !"));
        return;
    }
    if (foundation::isEmptyValue(personneChoisie())) {
        alerter(kImpossible, QStringLiteral("La personne choisie n'a pas de numéro : choisissez-la de nouveau !"));
        return;
    }
    const QString position = app()->recupererChaine(ui_->oconstTPosition->text());
    // The displayed text decides which procedure runs, so it must be compared with the same
    // constant that verifierPosition() wrote.
    const bool exterieur = position == kExterieur;
    if (!oui(QStringLiteral("AJOUT"), QStringLiteral("Confirmez-vous l'ajout de %1 %2 (%3) aux candidats ?")
                                          .arg(ui_->adrNom->text(), ui_->adrPrenom->text(), exterieur ? kExterieur : kHorsCursus)))
        return;
    // The right is checked inside both procedures' wrappers; a refusal there ends the addition
    // with nothing logged or announced.
    if (!(exterieur ? executerProcedureAjouterExterieur() : executerProcedureAjouterAutre()))
        return;
    app()->repercuterMouchard(QStringLiteral("%1-%2").arg(app()->recupererChaine(p->valueForKey(QStringLiteral("persOrdre"))),
                                                         app()->recupererChaine(app()->anneeReference())),
                              kTable, QStringLiteral("AJOUTER"));
    app()->mettreAJourLesAutresModules(kTable);
}

// The && keeps the procedure from being called when the right is missing.
// executerProcedureAjouterAutre() takes the same three parameters and differs only in the
// procedure it calls.
bool OC2IINPartieFinale::executerProcedureAjouterExterieur()
{
    return c2i::verifierDroitC2I()
           && app()->superDataBus()->executerProcedure(QStringLiteral("pLmdInsIc2IExternes"), {{QStringLiteral("c2iekey"), myEntete},
                                                                                              {QStringLiteral("persid"), personneChoisie()},
                                                                                              {QStringLiteral("fannkey"), app()->anneeReference()}});
}

bool OC2IINPartieFinale::executerProcedureAjouterAutre()
{
    return c2i::verifierDroitC2I()
           && app()->superDataBus()->executerProcedure(QStringLiteral("pLmdInsIc2IAutres"), {{QStringLiteral("c2iekey"), myEntete},
                                                                                            {QStringLiteral("persid"), personneChoisie()},
                                                                                            {QStringLiteral("fannkey"), app()->anneeReference()}});
}

// ---------------------------------------------------------------------------------------------
// Print

void OC2IINPartieFinale::imprimer()
{
    // An empty display prints nothing, and a filtered one prints just the rows that remain.
    if (oconstEOD.count() > 0)
        constructReportPDF();
}

QString OC2IINPartieFinale::constructReportPDF()
{
    const QString annee = app()->recupererChaine(app()->anneeReference());
    // When anneeCivile() is "NON" the year is written as a span, so 2023 becomes "2023 / 2024";
    // otherwise it stands alone. The date is today's in the application's time zone, which near
    // midnight can differ from the machine's.
    const QVariantMap valeurs{
        {QStringLiteral("lUniversite"), app()->univLibelle()},
        {QStringLiteral("laDate"), QDateTime::currentDateTime().toTimeZone(app()->defaultTimeZone()).toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("lAnnee"), app()->anneeCivile() == QLatin1String("NON") ? QStringLiteral("%1 / %2").arg(annee).arg(annee.toInt() + 1) : annee}};
    return app()->printPDF(QStringLiteral("OC2IInscNiveau4"), documents::RecordRows(oconstEOD.displayedObjects()), valeurs);
}

void OC2IINPartieFinale::exporter() { foundation::platformLog(QStringLiteral("exporter OC2IInscNiveau4")); }

// ---------------------------------------------------------------------------------------------
// Table

void OC2IINPartieFinale::selectionChange()
{
    // Copies the table's selected row into the display group and the entry fields. It serves user
    // clicks, changes made through the group and each new filter alike, so it starts from cleared
    // fields and fills them only if a row is selected.
    ui::TableView* t = ui_->oconstTBV;
    // The group's delegate is this object, and displayGroupDidChangeSelectedObjects() calls this
    // method again. Detaching it while the selection is rewritten prevents that recursion; it is
    // attached again at the end.
    oconstEOD.setDelegate(nullptr);
    // Read before the group's selection is cleared, so that clearing cannot affect the row number.
    const int ligne = t->selectedRow();
    oconstEOD.clearSelection();
    for (int k = 1; k <= 3; ++k)
        markField(k)->clear();
    ui_->oconstTJury->setCurrentIndex(ui_->oconstTJury->count() > 0 ? 0 : -1);
    const int n = oconstEOD.count();
    if (ligne >= 0 && n > 0) {
        // After a filter the old row number may lie past the end: row 7 in a list of 5 falls back
        // to row 0, while row 3 stays row 3.
        const int i = ligne < n ? ligne : 0;
        oconstEOD.setSelectionIndexes({i});
        const RecordPtr r = oconstEOD.displayedObjects().at(i);
        for (int k = 1; k <= 3; ++k)
            markField(k)->setText(app()->recupererChaine(r->valueForKey(QStringLiteral("ic2iSession3N%1").arg(k))));
        const QVariant date = r->valueForKey(QStringLiteral("ic2iDateJury"));
        // The date is formatted exactly as configurerJury() writes it, since the entry is found by
        // that text; an empty date looks for an empty one.
        ControlHelpers::selectionnerValeur(foundation::isEmptyValue(date) ? QString() : date.toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                           ui_->oconstTJury);
    }
    oconstEOD.setDelegate(this);
}

void OC2IINPartieFinale::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table == ui_->oconstTBV)
        selectionChange();
}

void OC2IINPartieFinale::displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group)
{
    if (group == &oconstEOD)
        selectionChange();
}

void OC2IINPartieFinale::tableViewWillDisplayCell(ui::TableView*, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    QFont police(QStringLiteral("Helvetica"), 12);
    cell.textColor = Qt::black;
    // The row is checked against the displayed list before it is used, so a cell asked for outside
    // the list is simply drawn as that of an internal candidate.
    const auto& lignes = oconstEOD.displayedObjects();
    const bool externe = row >= 0 && row < lignes.size() && lignes[row]->valueForKey(QStringLiteral("ic2iType")).toString() == QLatin1String("E");
    QColor fond = OC2IINPartie::couleur(4);
    // A session column takes the colour of its part and the others keep couleur(4). Bold marks
    // session 3, the marks entered in this tab, and also every cell of an external candidate.
    for (int p = 1; p <= 3; ++p)
        for (int s = 1; s <= 3; ++s)
            if (column.identifier == QStringLiteral("ic2iSession%1N%2").arg(s).arg(p)) {
                fond = OC2IINPartie::couleur(p);
                if (s == 3)
                    police.setBold(true);
            }
    if (externe)
        police.setBold(true);
    cell.font = police;
    cell.backgroundColor = fond;
    // Cells of the selected row leave out their own background, so the part colours do not cover
    // that row.
    cell.drawsBackground = !oconstEOD.selectionIndexes().contains(row);
}

void OC2IINPartieFinale::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}
