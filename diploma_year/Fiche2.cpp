/*
 * Shows and edits how teaching units are placed in the tracks and semesters of a diploma year. A
 * selection notice sets key, year and level and rebuilds the track combo and the tree; a click in
 * the tree then loads one placement into the form, and the unit chooser can put another unit in
 * it. The keys remembered from those clicks (myUeKey, myRueKey, myRueVersion, myRueParcours) are
 * what the add, change and delete actions send to the stored procedures. Each action checks the
 * right, then its preconditions, asks for confirmation, and reports a successful write through
 * ecrire(). load() must run before loadNotifications(), which observes objects created there.
 */
#include "Fiche2.h"

#include "F2_Recuperer.h"

#include "ControlHelpers.h"
#include "Superviseur.h"
#include "UtilArbre.h"
#include "UtilMaquette.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using orm::Qualifier;
using orm::SortOrdering;

namespace {

const QString kSelection = QStringLiteral("bySuperviseurToFiche2");
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kRien = QStringLiteral("Il n'y a rien dans la SELECTION !");

// Dereferences without a test, so the supervisor must exist before a method that uses it is
// called.
Superviseur& app() { return *Superviseur::superviseur(); }

// These strings are the object names of the line edits, by which champ() finds them again. Their
// order pairs with the captions in view(), whose loops have fixed bounds: a new name needs a
// caption at the same place and a larger bound.
const char* const kChampsAffiches[] = {"oconstTTitre", "oconstTSemOrdre", "oconstTNumero", "oconstTDomaine",
                                       "oconstTCode",  "oconstTLibelle",  "oconstTVHoraire", "oconstTPoints"};
const char* const kChampsSaisis[] = {"oconstTOrdre", "oconstTCoefficient", "oconstTObtention", "oconstTBase", "oconstTElimination"};
// Paired by position with the button captions in view(). setTVEnabled() goes through the same
// list, so a button added here also becomes subject to the curriculum right.
const char* const kBoutons[] = {"oconstBInterroger", "oconstBAjouter", "oconstBModifier", "oconstBSupprimer", "oconstBSupprimerParcours",
                                "oconstBDupliquer"};

// Blank or non-numeric text gives 0, which this class treats as "no key".
qlonglong entier(const QString& s) { return s.trimmed().toLongLong(); }

} // namespace

// The order is kept on the group, and selectionnerRepartEc() passes it back at each fetch: by
// order number, then type, level and code.
Fiche2::Fiche2(QObject* parent) : FicheOnglet(parent)
{
    elements_ = new orm::DisplayGroup(this);
    elements_->setSortOrderings({SortOrdering::ascending(QStringLiteral("mrecOrdre")), SortOrdering::ascending(QStringLiteral("mtecCode")),
                                 SortOrdering::ascending(QStringLiteral("mrecNiveau")),
                                 SortOrdering::ascending(QStringLiteral("toVrelMaquetteEc.mecCode"))});
}

Fiche2::~Fiche2()
{
    // The handlers registered in loadNotifications() capture this and must not outlive it.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    delete view_;
}

// Builds the whole form in code on the first call and returns the same widget afterwards. The
// other methods reach the line edits and buttons by object name, so each name set here has to
// match the one they use.
QWidget* Fiche2::view()
{
    if (view_)
        return view_;
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("fiche2"));
    auto* haut = new QHBoxLayout(view_);
    auto* gauche = new QVBoxLayout;
    // The cell tags, not the positions, are what mySemestre takes over when a semester is chosen.
    semestres_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, view_);
    semestres_->setObjectName(QStringLiteral("oconstTSemestre"));
    semestres_->addCell(0, 0, QStringLiteral("Semestre 1"), 1);
    semestres_->addCell(0, 1, QStringLiteral("Semestre 2"), 2);
    semestres_->selectCellAtRow(0, 0);
    gauche->addWidget(semestres_);
    arbre_ = std::make_unique<UtilArbre>();
    gauche->addWidget(arbre_->view());
    haut->addLayout(gauche, 2);

    auto* droite = new QVBoxLayout;
    auto* form = new QFormLayout;
    parcours_ = new QComboBox(view_);
    parcours_->setObjectName(QStringLiteral("oconstTParcours"));
    ControlHelpers::rendreSaisissable(parcours_);
    form->addRow(QStringLiteral("Parcours"), parcours_);
    // The read-only fields are filled from the database; the editable ones are those that
    // verifierConstantes() checks before a write.
    auto ajouterChamp = [&](const char* name, const QString& titre, bool editable) {
        auto* f = new QLineEdit(view_);
        f->setObjectName(QLatin1String(name));
        f->setReadOnly(!editable);
        form->addRow(titre, f);
    };
    const QStringList titres{QStringLiteral("Titre"),   QStringLiteral("Semestre"), QStringLiteral("Numéro"),
                             QStringLiteral("Domaine"), QStringLiteral("Code"),     QStringLiteral("Libellé"),
                             QStringLiteral("V. horaire"), QStringLiteral("Points")};
    for (int i = 0; i < 8; ++i)
        ajouterChamp(kChampsAffiches[i], titres[i], false);
    const QStringList saisis{QStringLiteral("Ordre"), QStringLiteral("Coefficient"), QStringLiteral("Obtention"), QStringLiteral("Base"),
                             QStringLiteral("Elimination")};
    for (int i = 0; i < 5; ++i)
        ajouterChamp(kChampsSaisis[i], saisis[i], true);
    droite->addLayout(form);
    auto* boutons = new QHBoxLayout;
    const QStringList libelles{QStringLiteral("Interroger"), QStringLiteral("Ajouter"), QStringLiteral("Modifier"), QStringLiteral("Supprimer"),
                               QStringLiteral("Supprimer le parcours"), QStringLiteral("Dupliquer")};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(libelles[i], view_);
        b->setObjectName(QLatin1String(kBoutons[i]));
        boutons->addWidget(b);
    }
    droite->addLayout(boutons);
    table_ = new ui::TableView(view_);
    table_->setObjectName(QStringLiteral("orepartTBV"));
    table_->setDisplayGroup(elements_);
    table_->setColumns({{QStringLiteral("mrecOrdre"), QStringLiteral("Ordre")},
                        {QStringLiteral("toVrelMaquetteEc.mecCode"), QStringLiteral("Code")},
                        {QStringLiteral("toVrelMaquetteEc.mecLibelle"), QStringLiteral("Libellé")},
                        {QStringLiteral("mtecCode"), QStringLiteral("Type")},
                        {QStringLiteral("mrecNiveau"), QStringLiteral("Niveau")}});
    table_->setSortsOnHeaderClick(false);
    table_->horizontalHeader()->setSectionsMovable(true);
    droite->addWidget(table_);
    haut->addLayout(droite, 3);

    connect(semestres_, &ui::Matrix::action, this, [this] { semestreWillChange(semestres_); });
    connect(table_, &ui::TableView::doubleAction, this, [this] { visualiserDetail(table_); });
    // The button exists as soon as the form is built, but the chooser only after load(), hence the
    // test at click time.
    connect(bouton(QStringLiteral("oconstBInterroger")), &QPushButton::clicked, this, [this] {
        if (chooser_)
            chooser_->rechercher(this);
    });
    connect(bouton(QStringLiteral("oconstBAjouter")), &QPushButton::clicked, this, [this] { ajouterConstante(this); });
    connect(bouton(QStringLiteral("oconstBModifier")), &QPushButton::clicked, this, [this] { modifierConstante(this); });
    connect(bouton(QStringLiteral("oconstBSupprimer")), &QPushButton::clicked, this, [this] { supprimerConstante(this); });
    connect(bouton(QStringLiteral("oconstBSupprimerParcours")), &QPushButton::clicked, this, [this] { supprimerParcours(this); });
    connect(bouton(QStringLiteral("oconstBDupliquer")), &QPushButton::clicked, this, [this] { recupererConstante(this); });
    return view_;
}

// Gives null before the form is built or for an unknown name. Most callers use the result
// directly, so they need view() to have run and an exact name.
QLineEdit* Fiche2::champ(const QString& name) const { return view_ ? view_->findChild<QLineEdit*>(name) : nullptr; }
QPushButton* Fiche2::bouton(const QString& name) const { return view_ ? view_->findChild<QPushButton*>(name) : nullptr; }
QString Fiche2::texte(const QString& name) const { return champ(name) ? champ(name)->text() : QString(); }

// Creates the helpers the tab works with and puts the remembered keys back to 0, so that no action
// can apply to an earlier choice. view() comes first because it creates the tree, the table and
// the combo used below.
void Fiche2::load()
{
    view();
    TVSetEnabled = true;
    arbre_->load();
    arbre_->loadNotifications();
    chooser_ = std::make_unique<UtilMaquetteUe>(app().contexteSaisie());
    chooser_->load();
    chooser_->loadNotifications();
    table_->setTableViewDelegate(this);
    elements_->setDelegate(this);
    // Created once and kept on a later load(); it works on this tab's own semester matrix and
    // track combo, which must exist by then.
    if (!toRecuperer_) {
        toRecuperer_ = std::make_unique<F2_Recuperer>(semestres_, parcours_);
        toRecuperer_->load();
        toRecuperer_->loadNotifications();
    }
    champ(QStringLiteral("oconstTTitre"))->clear();
    myKey = myYear = myLevel = 0;
    mySemestre = 0;
    myUeKey = myRueKey = 0;
}

// The tree and the chooser are passed as the senders to observe, so both must already exist: call
// load() first.
void Fiche2::loadNotifications()
{
    auto& nc = foundation::NotificationCenter::defaultCenter();
    auto handler = [this](const foundation::Notification& n) { executerNotification(n); };
    nc.addObserver(this, kSelection, nullptr, handler);
    nc.addObserver(this, QStringLiteral("arbreDidChange"), arbre_.get(), handler);
    nc.addObserver(this, QStringLiteral("ueIsSelected"), chooser_.get(), handler);
}

// One handler serves the three notices. The tree and the chooser are told apart by sender; the
// diploma year selection is recognised by its name.
void Fiche2::executerNotification(const foundation::Notification& n)
{
    if (n.object == arbre_.get()) {
        const QString key = n.userInfo.value(QStringLiteral("Key")).toString();
        // The tree's key is a chain joined by hyphens: "7-1-42-15-230" selects track 42, semester
        // block 15 and unit 230. A key of "0" or one with fewer than five parts designates no
        // unit, and the form is emptied.
        const QStringList parts = key.split(QLatin1Char('-'));
        if (key == QLatin1String("0") || parts.size() < 5)
            selectionnerRepart(0, 0, 0);
        else
            selectionnerRepart(entier(parts[2]), entier(parts[3]), entier(parts[4]));
    } else if (n.object == chooser_.get()) {
        selectionnerUe(n.userInfo.value(QStringLiteral("Key")));
    } else if (n.name == kSelection) {
        myKey = n.userInfo.value(QStringLiteral("Key"));
        myYear = n.userInfo.value(QStringLiteral("Year"));
        myLevel = n.userInfo.value(QStringLiteral("Level"));
        selectionnerEOD();
    }
}

// Refreshes the tab for the diploma year just stored. The semester must be settled before the tree
// is built, because the tree's root code contains it.
void Fiche2::selectionnerEOD()
{
    // The two semesters the level offers for this kind of diploma.
    ControlHelpers::titrerSemestres(semestres_->cellAtRow(0, 0), semestres_->cellAtRow(0, 1), app().diplomeReference(), myLevel.toInt());

    champ(QStringLiteral("oconstTSemOrdre"))->setEnabled(false);
    // Tag and caption are read after titrerSemestres() has had both cells, so the form shows the
    // caption it leaves on them. With no cell selected, the previous semester stays.
    if (QAbstractButton* cell = semestres_->selectedCell()) {
        mySemestre = ui::Matrix::tag(cell);
        champ(QStringLiteral("oconstTTitre"))->setText(cell->text());
    }
    champ(QStringLiteral("oconstTSemOrdre"))->setText(QString::number(mySemestre));
    initialiserParcours();
    configurerParcours();
    initialiserArbre();
    setTVEnabled(true);
}

// The combo is editable, so its typed text is emptied as well as its items.
void Fiche2::initialiserParcours()
{
    parcours_->clear();
    parcours_->setEditText(QString());
}

// Lists the tracks of the speciality by code and selects the first one, if there is any.
void Fiche2::configurerParcours()
{
    const auto pistes = app().superDataBus()->fetchEntityName(QStringLiteral("VrelMaquetteParcours"),
                                                               Qualifier::parse(QStringLiteral("fspnKey = %d"), {myKey.toLongLong()}),
                                                               {SortOrdering::ascending(QStringLiteral("mparCode"))});
    // An item carries three parts, as in "P1 ---> Histoire ---> 42": code, label and key. Other
    // methods cut the text at the same separator to get part 0, 1 or 2, so the separator and the
    // order must change everywhere together.
    for (const auto& p : pistes)
        parcours_->addItem(QStringLiteral("%1%2%3%4%5").arg(foundation::displayText(p->valueForKey(QStringLiteral("mparCode"))),
                                                             QStringLiteral(" ---> "),
                                                             foundation::displayText(p->valueForKey(QStringLiteral("mparLibelle"))),
                                                             QStringLiteral(" ---> "),
                                                             foundation::displayText(p->valueForKey(QStringLiteral("mparKey")))));
    if (parcours_->count() > 0)
        parcours_->setCurrentIndex(0);
}

// The root code joins speciality and semester: key 12 in semester 1 gives "12-1". Both must be up
// to date before the call.
void Fiche2::initialiserArbre()
{
    arbre_->initialiserArbreAutoriseDeType(app().typeReference(), 1, 2, QStringLiteral("%1-%2").arg(myKey.toString()).arg(mySemestre),
                                           QStringLiteral("VVrelUeArbre"), myYear.toInt());
    arbre_->configurerArbre(QStringLiteral("Helvetica-Bold"), 12);
}

// A click on the semester already shown does nothing, which spares a rebuild of the tree and the
// loss of its selection.
void Fiche2::semestreWillChange(QObject*)
{
    QAbstractButton* cell = semestres_->selectedCell();
    if (!cell || ui::Matrix::tag(cell) == mySemestre)
        return;
    mySemestre = ui::Matrix::tag(cell);
    champ(QStringLiteral("oconstTTitre"))->setText(cell->text());
    champ(QStringLiteral("oconstTSemOrdre"))->setText(QString::number(mySemestre));
    initialiserArbre();
}

// The semester's title and number are left alone: they belong to the semester chosen, not to the
// unit.
void Fiche2::viderFormulaire()
{
    for (const char* n : {"oconstTNumero", "oconstTDomaine", "oconstTCode", "oconstTLibelle", "oconstTVHoraire", "oconstTPoints"})
        champ(QLatin1String(n))->clear();
    for (const char* n : kChampsSaisis)
        champ(QLatin1String(n))->clear();
}

// A null record empties the unit's fields, so a failed lookup does not leave the previous unit's
// text on screen.
void Fiche2::remplirUe(const orm::RecordPtr& ue)
{
    const auto put = [&](const char* f, const char* k) {
        champ(QLatin1String(f))->setText(ue ? app().recupererChaine(ue->valueForKey(QLatin1String(k))) : QString());
    };
    put("oconstTDomaine", "fdomCode");
    put("oconstTCode", "mueCode");
    put("oconstTLibelle", "mueLibelle");
    put("oconstTVHoraire", "mueHoraireEtu");
    put("oconstTPoints", "muePoints");
}

// Loads the placement chosen in the tree. The keys and fields are reset before anything is
// fetched, so that a missing track or placement leaves an empty form and myRueKey at 0, which the
// change and delete actions refuse. Zeros for all three arguments simply clear the form.
void Fiche2::selectionnerRepart(qlonglong parcours, qlonglong semestre, qlonglong ue)
{
    myUeKey = ue;
    myRueKey = 0;
    myRueParcours = 0;
    parcours_->setCurrentIndex(-1);
    parcours_->setEditText(QString());
    viderFormulaire();
    if (parcours > 0) {
        KVADataBusOC* bus = app().superDataBus();
        const auto piste = bus->fetchEntityName(QStringLiteral("VrelMaquetteParcours"), Qualifier::parse(QStringLiteral("mparKey = %@"), {parcours}), {});
        if (!piste.isEmpty()) {
            const QString code = foundation::displayText(piste.first()->valueForKey(QStringLiteral("mparCode")));
            // The track is matched on the code at the head of the item. If the combo does not hold
            // it, the index stays at -1 and no track counts as chosen.
            for (int i = 0; i < parcours_->count(); ++i)
                if (parcours_->itemText(i).section(QStringLiteral(" ---> "), 0, 0) == code)
                    parcours_->setCurrentIndex(i);
        }
        // Looked up by block and unit, without the track, because several tracks may follow the
        // same block and then share the placement.
        const auto placement = bus->fetchEntityName(
            QStringLiteral("VrelMaquetteRepartitionUe"),
            Qualifier::parse(QStringLiteral("msemKey = %@ and mueKey = %@"), {semestre, ue}),
            {});
        if (!placement.isEmpty()) {
            const orm::RecordPtr r = placement.first();
            remplirUe(orm::recordFromVariant(r->valueForKey(QStringLiteral("toVrelMaquetteUe"))));
            champ(QStringLiteral("oconstTSemOrdre"))->setText(QString::number(mySemestre));
            const auto put = [&](const char* f, const char* k) { champ(QLatin1String(f))->setText(app().recupererChaine(r->valueForKey(QLatin1String(k)))); };
            put("oconstTOrdre", "mrueOrdre");
            put("oconstTCoefficient", "mrueCoefficient");
            put("oconstTObtention", "mrueNoteObtention");
            put("oconstTBase", "mrueNoteBase");
            put("oconstTElimination", "mrueNoteElimination");
            // Key, version and track are remembered together: executerProcedureModifier() sends
            // all three, whatever is chosen in the combo afterwards.
            myRueKey = r->valueForKey(QStringLiteral("mrueKey")).toLongLong();
            myRueVersion = r->valueForKey(QStringLiteral("mrueVersion")).toLongLong();
            myRueParcours = parcours;
        }
    }
    selectionnerRepartEc(myUeKey);
    champ(QStringLiteral("oconstTNumero"))->setText(QString::number(myRueKey));
    // With the text selected, typing replaces the order number at once.
    champ(QStringLiteral("oconstTOrdre"))->selectAll();
}

// Puts the unit picked in the chooser into the form, but leaves myRueKey, the track and the typed
// values as they were. An addition then uses this unit, and a modification sends its key together
// with that of the placement still loaded.
void Fiche2::selectionnerUe(const QVariant& ue)
{
    myUeKey = ue.toLongLong();
    const auto unite = app().superDataBus()->fetchEntityName(QStringLiteral("VrelMaquetteUe"), Qualifier::parse(QStringLiteral("mueKey = %@"), {ue}), {});
    remplirUe(unite.isEmpty() ? nullptr : unite.first());
    selectionnerRepartEc(ue);
    champ(QStringLiteral("oconstTOrdre"))->selectAll();
}

// Lists the elements of the unit alone, whatever the track or the semester. With key 0 the filter
// asks for mueKey = 0.
void Fiche2::selectionnerRepartEc(const QVariant& ue)
{
    app().superDataBus()->fetchTable(elements_, QStringLiteral("VrelMaquetteRepartitionEc"),
                                     Qualifier::parse(QStringLiteral("mueKey = %@"), {ue.toLongLong()}), elements_->sortOrderings(), false);
    table_->reloadData();
}

// Called first by each action that writes, and tells the user why nothing happens. The buttons are
// already off without the right; this covers a call that does not come through them.
bool Fiche2::droitMaquettes()
{
    if (app().aDroitPourAction(QStringLiteral("ddipMaquettes")))
        return true;
    ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
    return false;
}

// Part 1 of the item's text. Without a chosen item the result is empty, even if something has been
// typed into the combo.
QString Fiche2::libelleParcours() const { return parcours_->currentIndex() < 0 ? QString() : parcours_->currentText().section(QStringLiteral(" ---> "), 1, 1); }

// Returns false at the first problem. Each field is checked against its own attribute first, then
// the three marks are compared with one another.
bool Fiche2::verifierConstantes()
{
    const struct {
        const char* champ;
        const char* attribut;
    } champs[] = {{"oconstTOrdre", "mrueOrdre"},
                  {"oconstTCoefficient", "mrueCoefficient"},
                  {"oconstTObtention", "mrueNoteObtention"},
                  {"oconstTBase", "mrueNoteBase"},
                  {"oconstTElimination", "mrueNoteElimination"}};
    for (const auto& c : champs)
        if (!app().valeurValide(texte(QLatin1String(c.champ)), QStringLiteral("VrelMaquetteRepartitionUe.") + QLatin1String(c.attribut),
                                ControlHelpers::libelleDuChamp(champ(QLatin1String(c.champ)))))
            return false;
    const KVAConversions& conv = app().conversions();
    const QVariant obtention = conv.recupererDecimal(texte(QStringLiteral("oconstTObtention")));
    const QVariant base = conv.recupererDecimal(texte(QStringLiteral("oconstTBase")));
    const QVariant elimination = conv.recupererDecimal(texte(QStringLiteral("oconstTElimination")));
    // An empty mark is allowed and takes no part in the comparisons; if the "Obtention" field is
    // empty, neither of them is made.
    const auto rempli = [](const QVariant& v) { return !foundation::isEmptyValue(v); };
    // The inequalities are strict: base 20, pass mark 10 and elimination 7 are accepted, while a
    // base of 10 with a pass mark of 10 is refused.
    if (rempli(obtention) && rempli(base) && !(base.toDouble() > obtention.toDouble())) {
        ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("La note de base doit etre SUPERIEURE a la limite d'obtention"), QStringLiteral("OK"));
        return false;
    }
    if (rempli(elimination) && rempli(obtention) && !(obtention.toDouble() > elimination.toDouble())) {
        ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("La limite d'obtention doit etre SUPERIEURE a la note eliminatoire"),
                       QStringLiteral("OK"));
        return false;
    }
    return true;
}

// Builds the parameters shared by the add and change procedures from the form and the remembered
// keys. The unit comes from myUeKey, not from the code displayed; the year comes from the
// supervisor, not from myYear.
QVariantMap Fiche2::arguments(const QVariant& mruekey, const QVariant& mparkey) const
{
    const KVAConversions& conv = Superviseur::superviseur()->conversions();
    return {{QStringLiteral("mruekey"), mruekey},
            {QStringLiteral("mparkey"), mparkey},
            {QStringLiteral("msemordre"), conv.recupererEntier(texte(QStringLiteral("oconstTSemOrdre")))},
            {QStringLiteral("muekey"), myUeKey},
            {QStringLiteral("mrueordre"), conv.recupererChaine(texte(QStringLiteral("oconstTOrdre")))},
            {QStringLiteral("mruecoefficient"), conv.recupererDecimal(texte(QStringLiteral("oconstTCoefficient")))},
            {QStringLiteral("mruebase"), conv.recupererDecimal(texte(QStringLiteral("oconstTBase")))},
            {QStringLiteral("mrueobtention"), conv.recupererDecimal(texte(QStringLiteral("oconstTObtention")))},
            {QStringLiteral("mrueelimination"), conv.recupererDecimal(texte(QStringLiteral("oconstTElimination")))},
            {QStringLiteral("fannkey"), Superviseur::superviseur()->anneeReference()},
            {QStringLiteral("dlogkey"), app().agent()}};
}

// The placement key is sent as 0 because the row does not exist yet; the track key is part 2 of
// the combo's text.
bool Fiche2::executerProcedureAjouter()
{
    return app().superDataBus()->executerProcedure(QStringLiteral("pLmdInsMrepartitionUe"),
                                                   arguments(0, parcours_->currentText().section(QStringLiteral(" ---> "), 2, 2)));
}
// The placement changes in its own block: the track it was chosen under, whatever the combo shows now.
bool Fiche2::executerProcedureModifier()
{
    // The version read with the placement goes along. Raising it after a success lets the user
    // save twice without choosing the placement again: the first call sends 3, say, and the next
    // one 4.
    QVariantMap a = arguments(myRueKey, myRueParcours);
    a.insert(QStringLiteral("mrueversion"), myRueVersion);
    if (!app().superDataBus()->executerProcedure(QStringLiteral("pLmdUpdMrepartitionUe"), a))
        return false;
    // Saved: the placement is one version further on.
    ++myRueVersion;
    return true;
}
bool Fiche2::executerProcedureSupprimer()
{
    return app().superDataBus()->executerProcedure(QStringLiteral("pLmdDelMrepartitionUe"),
                                                   {{QStringLiteral("mruekey"), myRueKey}, {QStringLiteral("dlogkey"), app().agent()}});
}

// The attachments of every track, of any diploma, that follows the placement's block.
QList<orm::RecordPtr> Fiche2::parcoursDuBloc(qlonglong mrueKey)
{
    // Goes from the placement to its block and year, then to the attachments that carry the same
    // pair. An unknown placement gives an empty list.
    KVADataBusOC* bus = app().superDataBus();
    const auto placement = bus->fetchEntityName(QStringLiteral("VrelMaquetteRepartitionUe"), Qualifier::parse(QStringLiteral("mrueKey = %d"), {mrueKey}), {});
    if (placement.isEmpty())
        return {};
    return bus->fetchEntityName(QStringLiteral("VrelMaquetteRepartitionSem"),
                                Qualifier::parse(QStringLiteral("msemKey = %@ and fannKey = %@"),
                                                 {placement.first()->valueForKey(QStringLiteral("msemKey")),
                                                  placement.first()->valueForKey(QStringLiteral("fannKey"))}),
                                {SortOrdering::ascending(QStringLiteral("toVrelMaquetteParcours.toVrelFormationSpecialisation.fdipCode")),
                                 SortOrdering::ascending(QStringLiteral("toVrelMaquetteParcours.mparCode"))});
}

// Track labels, those of another diploma followed by the diploma's code.
QString Fiche2::nomsDesParcours(const QList<orm::RecordPtr>& attachements) const
{
    QStringList noms;
    for (const auto& a : attachements) {
        // The track's code stands in when it has no label.
        QString nom = foundation::displayText(a->valueForKeyPath(QStringLiteral("toVrelMaquetteParcours.mparLibelle")));
        if (nom.isEmpty())
            nom = foundation::displayText(a->valueForKeyPath(QStringLiteral("toVrelMaquetteParcours.mparCode")));
        if (a->valueForKeyPath(QStringLiteral("toVrelMaquetteParcours.fspnKey")).toLongLong() != myKey.toLongLong())
            nom += QStringLiteral(" (%1)").arg(foundation::displayText(
                a->valueForKeyPath(QStringLiteral("toVrelMaquetteParcours.toVrelFormationSpecialisation.fdipCode"))));
        noms << nom;
    }
    return noms.join(QStringLiteral(", "));
}

// The attachments whose diploma year (speciality at the level of the semester) the user may not
// change the curriculum of; one fetch per diploma year.
QStringList Fiche2::parcoursSansDroit(const QList<orm::RecordPtr>& attachements)
{
    // Remembers the answer per speciality and level, so two tracks of speciality 12 attached to
    // semester 3 cost one fetch.
    QHash<QPair<qlonglong, int>, bool> droits;
    QStringList sans;
    for (const auto& a : attachements) {
        const qlonglong specialite = a->valueForKeyPath(QStringLiteral("toVrelMaquetteParcours.fspnKey")).toLongLong();
        // Two semesters make a level: 1 and 2 give 1, 3 and 4 give 2, 5 gives 3.
        const int niveau = (a->valueForKeyPath(QStringLiteral("toVrelMaquetteSemestre.msemOrdre")).toInt() + 1) / 2;
        const QPair<qlonglong, int> cle{specialite, niveau};
        // The right exists if at least one row of this user, for the attachment's own year, marks
        // the curriculum right with 'A'.
        if (!droits.contains(cle))
            droits.insert(cle, !app().superDataBus()
                                    ->fetchEntityName(QStringLiteral("VrelDroitDiplome"),
                                                      Qualifier::parse(QStringLiteral("dlogKey = %d and fannKey = %@ and ddipMaquettes = 'A' and "
                                                                                      "toVrelFormationHabilitation.fspnKey = %d and "
                                                                                      "toVrelFormationHabilitation.fhabNiveau = %d"),
                                                                       {app().agent(), a->valueForKey(QStringLiteral("fannKey")), specialite, niveau}),
                                                      {})
                                    .isEmpty());
        if (!droits.value(cle))
            sans << nomsDesParcours({a});
    }
    return sans;
}
bool Fiche2::executerProcedureSupprimerParcours(const QVariant& mrsemKey)
{
    return app().superDataBus()->executerProcedure(QStringLiteral("pLmdDelMrepartitionSem"), {{QStringLiteral("mrsemkey"), mrsemKey}});
}

// The common end of each write: it records the action and tells the other modules which table has
// changed. It reads myPrimaryKey, so the caller must have set that key before this body runs.
bool Fiche2::ecrire(bool ok, const QString& table, const QString& action)
{
    if (!ok)
        return false; // the data bus has said why
    app().repercuterMouchard(myPrimaryKey.toString(), table, action);
    app().mettreAJourLesAutresModules(table);
    return true;
}

// Adds the unit in myUeKey to the track and semester shown. The form is checked before the
// confirmation is asked, so a refused value costs the user no needless answer.
void Fiche2::ajouterConstante(QObject*)
{
    if (!droitMaquettes())
        return;
    // An item with an empty code does not count as a track, even though its index is valid.
    if (parcours_->currentIndex() < 0 || parcours_->currentText().section(QStringLiteral(" ---> "), 0, 0).isEmpty()) {
        ui::Alert::run(kImpossible, QStringLiteral("Il faut choisir un PARCOURS !"), QStringLiteral("OK"));
        return;
    }
    if (!semestres_->selectedCell()) {
        ui::Alert::run(kImpossible, QStringLiteral("Il faut choisir un SEMESTRE !"), QStringLiteral("OK"));
        return;
    }
    if (myUeKey == 0) {
        ui::Alert::run(kImpossible, QStringLiteral("Il faut choisir une U.E. !"), QStringLiteral("OK"));
        return;
    }
    if (!verifierConstantes())
        return;
    // "OUI" is the second button and answers Alternate; any other answer gives up the action. The
    // other confirmations in this class work the same way.
    if (ui::Alert::run(QStringLiteral("AJOUT"),
                       QStringLiteral("Confirmez-vous l'ajout de l'U.E. %1 dans %2 - Semestre %3 ?").arg(texte(QStringLiteral("oconstTCode")), libelleParcours()).arg(mySemestre),
                       QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    const bool ok = executerProcedureAjouter();
    // The new row's key is known only from the procedure's result, so it is picked up after the
    // call and before ecrire() records it.
    if (ok)
        myPrimaryKey = app().superDataBus()->myExecutedProcResult().value(QStringLiteral("mruekey"));
    ecrire(ok, QStringLiteral("VREL_MAQUETTE_REPARTITION_UE"), QStringLiteral("AJOUTER"));
}

// Changes the loaded placement. Both keys are needed: the placement to alter and the unit to put
// in it.
void Fiche2::modifierConstante(QObject*)
{
    if (!droitMaquettes())
        return;
    if (myRueKey == 0 || myUeKey == 0) {
        ui::Alert::run(kImpossible, kRien, QStringLiteral("OK"));
        return;
    }
    myPrimaryKey = myRueKey;
    // Every track that follows the placement's block sees the change.
    const QString pistes = nomsDesParcours(parcoursDuBloc(myRueKey));
    if (ui::Alert::run(QStringLiteral("MODIFICATION"),
                       QStringLiteral("Confirmez-vous la Modification en U.E. %1 dans %2 - Semestre %3 ?")
                           .arg(texte(QStringLiteral("oconstTCode")), pistes.isEmpty() ? libelleParcours() : pistes)
                           .arg(mySemestre),
                       QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    if (!verifierConstantes())
        return;
    ecrire(executerProcedureModifier(), QStringLiteral("VREL_MAQUETTE_REPARTITION_UE"), QStringLiteral("MODIFIER"));
}

// Removes the placement, once the user is known to hold the curriculum right for each diploma year
// that follows its block. One missing right stops the whole deletion, and the message names the
// tracks concerned.
void Fiche2::supprimerConstante(QObject*)
{
    if (!droitMaquettes())
        return;
    if (myRueKey == 0) {
        ui::Alert::run(kImpossible, kRien, QStringLiteral("OK"));
        return;
    }
    myPrimaryKey = myRueKey;
    // The unit leaves every track of the block, other diplomas' included: each one's right is needed.
    const auto attachements = parcoursDuBloc(myRueKey);
    const QStringList interdits = parcoursSansDroit(attachements);
    if (!interdits.isEmpty()) {
        ui::Alert::run(QStringLiteral("Impossible ..."),
                       QStringLiteral("L'U.E. est aussi celle de parcours sur lesquels vous n'avez que des droits de LECTURE :\n%1")
                           .arg(interdits.join(QStringLiteral(", "))),
                       QStringLiteral("OK"));
        return;
    }
    const QString pistes = nomsDesParcours(attachements);
    if (ui::Alert::run(QStringLiteral("SUPPRESSION"),
                       QStringLiteral("Confirmez-vous la Suppression de l'U.E. %1 dans %2 - Semestre %3 ?")
                           .arg(texte(QStringLiteral("oconstTCode")), pistes.isEmpty() ? libelleParcours() : pistes)
                           .arg(mySemestre),
                       QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    ecrire(executerProcedureSupprimer(), QStringLiteral("VREL_MAQUETTE_REPARTITION_UE"), QStringLiteral("SUPPRIMER"));
}

// Finds the key that attaches a track to a semester for the current year. In the code "12-3-42",
// 12 is the speciality, 3 the semester and 42 the track; a shorter code or an attachment that does
// not exist gives -1.
QVariant Fiche2::recupererRepartitionSemestreAvecCode(const QString& code)
{
    const QStringList p = code.split(QLatin1Char('-'));
    if (p.size() < 3)
        return -1;
    const auto r = app().superDataBus()->fetchEntityName(
        QStringLiteral("VrelMaquetteRepartitionSem"),
        Qualifier::parse(QStringLiteral("toVrelMaquetteParcours.fspnKey = %d and toVrelMaquetteParcours.mparKey = %d and fannKey = %@ and "
                                        "toVrelMaquetteSemestre.msemOrdre = %d"),
                         {entier(p[0]), entier(p[2]), myYear, entier(p[1])}),
        {});
    return r.isEmpty() ? QVariant(-1) : r.first()->valueForKey(QStringLiteral("mrsemKey"));
}

// Tells whether another attachment uses the same semester block. A key of 0 or less, such as the
// -1 of a failed lookup, counts as not shared.
bool Fiche2::blocPartage(const QVariant& mrsemKey)
{
    if (mrsemKey.toLongLong() <= 0)
        return false;
    KVADataBusOC* bus = app().superDataBus();
    const auto attachement = bus->fetchEntityName(QStringLiteral("VrelMaquetteRepartitionSem"), Qualifier::parse(QStringLiteral("mrsemKey = %@"), {mrsemKey}), {});
    if (attachement.isEmpty())
        return false;
    const QVariant bloc = attachement.first()->valueForKey(QStringLiteral("msemKey"));
    // The attachment itself is left out of the search; otherwise each block would look shared.
    return !bus->fetchEntityName(QStringLiteral("VrelMaquetteRepartitionSem"), Qualifier::parse(QStringLiteral("msemKey = %@ and mrsemKey <> %@"), {bloc, mrsemKey}), {})
                .isEmpty();
}

// Detaches a track from a semester. The node must be the one selected in the tree's first column;
// a selection further down means a unit, and the user is told to empty the track first.
void Fiche2::supprimerParcours(QObject*)
{
    if (!droitMaquettes())
        return;
    const auto& clefs = arbre_->listeClefs();
    const int colonne = arbre_->selectedArbreColumn();
    if (colonne < 0 || clefs.isEmpty() || clefs.first().isEmpty() || !arbre_->recordInColumn(0)) {
        ui::Alert::run(kImpossible, kRien, QStringLiteral("OK"));
        return;
    }
    const orm::RecordPtr noeud = arbre_->recordInColumn(0);
    // The lookup is skipped for a deeper selection, since that is refused just below anyway.
    const QVariant mrsem = colonne > 0 ? QVariant(-1) : recupererRepartitionSemestreAvecCode(foundation::displayText(noeud->valueForKey(QStringLiteral("code"))));
    // The units of a block other tracks still use stay with them: only an unshared one must be emptied.
    if (colonne > 0 || (clefs.size() > 1 && !clefs[1].isEmpty() && !blocPartage(mrsem))) {
        ui::Alert::run(kImpossible, QStringLiteral("Il faut vider le Parcours !"), QStringLiteral("OK"));
        return;
    }
    myCode = foundation::displayText(noeud->valueForKey(QStringLiteral("code")));
    myParcours = foundation::displayText(noeud->valueForKey(QStringLiteral("libelle")));
    // This test comes after the one on the units, so a track with units and no attachment gets the
    // message about emptying it.
    if (mrsem.toLongLong() == -1) {
        ui::Alert::run(kImpossible, QStringLiteral("Pas de correspondance en base !"), QStringLiteral("OK"));
        return;
    }
    if (ui::Alert::run(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression du Parcours %1 du Semestre %2 ?").arg(myParcours).arg(mySemestre),
                       QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    // The recorded key joins the node's code and the attachment: code "12-3-42" with attachment 88
    // gives "12-3-42-88".
    myPrimaryKey = QStringLiteral("%1-%2").arg(myCode, mrsem.toString());
    ecrire(executerProcedureSupprimerParcours(mrsem), QStringLiteral("VREL_MAQUETTE_REPARTITION_SEM"), QStringLiteral("SUPPRIMER"));
}

// Only opens the duplication panel. It needs a diploma and a semester, but no track and no loaded
// placement.
void Fiche2::recupererConstante(QObject*)
{
    if (!droitMaquettes())
        return;
    if (myKey.toLongLong() == 0) {
        ui::Alert::run(kImpossible, QStringLiteral("Il faut choisir un DIPLOME !"), QStringLiteral("OK"));
        return;
    }
    if (!semestres_->selectedCell()) {
        ui::Alert::run(kImpossible, QStringLiteral("Il faut choisir un SEMESTRE !"), QStringLiteral("OK"));
        return;
    }
    toRecuperer_->afficher(this);
}

void Fiche2::visualiserDetail(QObject*)
{
    // With several rows selected there is no single element to show, so nothing is sent.
    if (table_->selectedRowIndexes().size() != 1)
        return;
    const orm::RecordPtr r = elements_->selectedObject();
    if (!r)
        return;
    // The same row feeds two notices, one with its unit and one with its element, so both detail
    // windows can follow it.
    auto& nc = foundation::NotificationCenter::defaultCenter();
    nc.post(QStringLiteral("byFiche2ToOMaquetteUe"), this, {{QStringLiteral("monObjet"), r->valueForKey(QStringLiteral("toVrelMaquetteUe"))}});
    nc.post(QStringLiteral("byFiche2ToOMaquetteEc"), this, {{QStringLiteral("monObjet"), r->valueForKey(QStringLiteral("toVrelMaquetteEc"))}});
}

// Reloads only what a change in the named table can affect: the whole tab for tracks and their
// attachments, the tree for units and placements, the list for elements. A name not listed here
// changes nothing.
void Fiche2::rafraichirElements(const QString& table)
{
    if (table == QLatin1String("VREL_MAQUETTE_PARCOURS") || table == QLatin1String("VREL_MAQUETTE_REPARTITION_SEM"))
        selectionnerEOD();
    if (table == QLatin1String("VREL_MAQUETTE_REPARTITION_UE") || table == QLatin1String("VREL_MAQUETTE_UE")) {
        // Read before the tree is rebuilt and applied again afterwards, so the user stays on the
        // same row of the first column.
        const int ligne = arbre_->selectedArbreRowInColumn(0);
        initialiserArbre();
        if (ligne >= 0)
            arbre_->rafraichirArbrePourColumn(0, ligne);
    }
    if (table == QLatin1String("VREL_MAQUETTE_REPARTITION_EC") || table == QLatin1String("VREL_MAQUETTE_EC"))
        selectionnerRepartEc(myUeKey);
}

// The flag is stored even when the form has not been built yet; the widgets are touched only if it
// has.
void Fiche2::setTVEnabled(bool flag)
{
    TVSetEnabled = flag;
    if (!view_)
        return;
    view_->setEnabled(flag);
    arbre_->setTVEnabled(flag);
    table_->setEnabled(flag);
    semestres_->setEnabled(flag);
    parcours_->setEnabled(flag);
    // Without the curriculum right the buttons stay off, while the tree, the list and the fields
    // remain usable for reading.
    const bool droit = flag && app().aDroitPourAction(QStringLiteral("ddipMaquettes"));
    for (const char* b : kBoutons)
        bouton(QLatin1String(b))->setEnabled(droit);
    for (const char* c : kChampsSaisis)
        champ(QLatin1String(c))->setEnabled(flag);
}

// Copies the table's row to the display group. No row clears the selection, and a row beyond the
// displayed objects falls back to the first.
void Fiche2::tableViewSelectionDidChange(ui::TableView* table)
{
    const int row = table->selectedRow();
    const int n = int(elements_->displayedObjects().size());
    if (row < 0)
        elements_->setSelectionIndexes({});
    else
        elements_->setSelectionIndexes({row < n ? row : 0});
}

void Fiche2::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    // A selected row keeps the table's own highlighting; the colours below would paint over it.
    if (table->selectedRowIndexes().contains(row))
        return;
    cell.drawsBackground = true;
    cell.backgroundColor = table->palette().color(QPalette::Base);
    cell.textColor = Qt::black;
}

void Fiche2::tableViewColumnDidMove(ui::TableView* table) { table->sortByColumnOrder(); }

void Fiche2::displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group)
{
    // The group's selection is set again from the table's row. The delegate is detached meanwhile,
    // because that change would otherwise call this method again from within itself.
    group->setDelegate(nullptr);
    tableViewSelectionDidChange(table_);
    group->setDelegate(this);
}
