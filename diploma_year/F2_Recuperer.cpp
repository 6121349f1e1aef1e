/*
 * Drives a chain of choices in which each one feeds the next: the diploma type fills the top tree,
 * a node there fetches the diploma years open to the user, the selected row and semester fill the
 * bottom tree, and a node there shows a unit. The trees report by notification, the table through
 * its delegate, and the buttons by signal. ajouterConstante then compares this source with the
 * tab's semester and track before a stored procedure makes the copy. load has to come before
 * loadNotifications, because it builds the trees being observed.
 */
#include "F2_Recuperer.h"

#include "Diplomes.h"
#include "Superviseur.h"
#include "UtilArbre.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using orm::Qualifier;

namespace {

const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kFont = QStringLiteral("Helvetica-Bold");
// Separates the parts of an entry in the tab's track combo and must match the text put there. In
// "P1 ---> Informatique ---> 42", the second part is the label used in the confirmation and the
// third is the track key sent to the procedure.
const QString kFleche = QStringLiteral(" ---> ");

Superviseur& app() { return *Superviseur::superviseur(); }

// These are the object names of the read-only fields. oconstPanel pairs them by index with its
// titles, and selectionnerEODBas goes through them to clear the fields.
const char* const kChamps[] = {"oconstTParcours", "oconstTDomaine",     "oconstTCode",      "oconstTLibelle", "oconstTVHoraire",   "oconstTPoints",
                               "oconstTOrdre",    "oconstTCoefficient", "oconstTObtention", "oconstTBase",    "oconstTElimination"};

// Text that is not a number gives 0, which selectionnerEODBas takes as "no track" when it stands
// for the track key.
qlonglong entier(const QString& s) { return s.trimmed().toLongLong(); }

} // namespace

// The two targets belong to the tab and are held through QPointer, so they read as null once their
// widgets are destroyed.
F2_Recuperer::F2_Recuperer(ui::Matrix* cibleTSemestre, QComboBox* cibleTParcours, QObject* parent)
    : QObject(parent), cibleTSemestre_(cibleTSemestre), cibleTParcours_(cibleTParcours)
{
    diplomes_ = new orm::DisplayGroup(this);
}

F2_Recuperer::~F2_Recuperer()
{
    // The notification handlers capture this object, so they are removed before anything they use
    // is destroyed.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    if (table_)
        table_->setTableViewDelegate(nullptr);
    delete panel_;
}

// Builds the panel on the first call and returns the same one afterwards. The trees, the table and
// the button exist only from then on.
QWidget* F2_Recuperer::oconstPanel()
{
    if (panel_)
        return panel_;
    panel_ = new QWidget(nullptr, Qt::Window);
    panel_->setObjectName(QStringLiteral("F2_Recuperer"));
    panel_->setWindowTitle(QStringLiteral("Récupération d'un semestre"));
    auto* haut = new QHBoxLayout(panel_);

    auto* gauche = new QVBoxLayout;
    diplomeType_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, panel_);
    diplomeType_->setObjectName(QStringLiteral("diplomeType"));
    diplomeType_->addCell(0, 0, QStringLiteral("L.M.D."), 0);
    diplomeType_->addCell(0, 1, QStringLiteral("Classiques"), 1);
    // The first column matches the initial fdipType of 0. dipTypeWillChange reads the column
    // number as the type, so the order of the two cells has a meaning.
    diplomeType_->selectCellAtRow(0, 0);
    gauche->addWidget(diplomeType_);
    haut_ = std::make_unique<UtilArbre>();
    gauche->addWidget(haut_->view());
    table_ = new ui::TableView(panel_);
    table_->setObjectName(QStringLiteral("diplomeTBV"));
    configurerTableDesDiplomes(table_, diplomes_); // the sort orders, the font and the row height
    gauche->addWidget(table_);
    haut->addLayout(gauche, 1);

    auto* droite = new QVBoxLayout;
    semestres_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, panel_);
    semestres_->setObjectName(QStringLiteral("oconstTSemestre"));
    // These labels and tags are provisional: initialiserArbreBas replaces them with the semesters
    // of the selected diploma's level.
    semestres_->addCell(0, 0, QStringLiteral("Semestre 1"), 1);
    semestres_->addCell(0, 1, QStringLiteral("Semestre 2"), 2);
    semestres_->selectCellAtRow(0, 0);
    droite->addWidget(semestres_);
    auto* titre = new QLineEdit(panel_);
    titre->setObjectName(QStringLiteral("oconstTTitre"));
    titre->setReadOnly(true);
    droite->addWidget(titre);
    bas_ = std::make_unique<UtilArbre>();
    droite->addWidget(bas_->view());
    auto* form = new QFormLayout;
    const QStringList titres{QStringLiteral("Parcours"), QStringLiteral("Domaine"), QStringLiteral("Code"), QStringLiteral("Libellé"),
                             QStringLiteral("V. horaire"), QStringLiteral("Points"), QStringLiteral("Ordre"), QStringLiteral("Coefficient"),
                             QStringLiteral("Obtention"), QStringLiteral("Base"), QStringLiteral("Elimination")};
    for (int i = 0; i < 11; ++i) {
        auto* f = new QLineEdit(panel_);
        f->setObjectName(QLatin1String(kChamps[i]));
        f->setReadOnly(true);
        form->addRow(titres[i], f);
    }
    droite->addLayout(form);
    ajouter_ = new QPushButton(QStringLiteral("Récupérer"), panel_);
    ajouter_->setObjectName(QStringLiteral("oconstBAjouter"));
    droite->addWidget(ajouter_);
    haut->addLayout(droite, 1);

    // Connected last, when the widgets and trees used by the handlers all exist.
    connect(diplomeType_, &ui::Matrix::action, this, [this] { dipTypeWillChange(diplomeType_); });
    connect(semestres_, &ui::Matrix::action, this, [this] { semestreWillChange(semestres_); });
    connect(ajouter_, &QPushButton::clicked, this, [this] { ajouterConstante(ajouter_); });
    return panel_;
}

// Looks the field up by object name, and gives null before the panel is built or for an unknown
// name. texte turns that into an empty string, but the other callers use the pointer directly, so
// they need the panel and an exact name.
QLineEdit* F2_Recuperer::champ(const QString& name) const { return panel_ ? panel_->findChild<QLineEdit*>(name) : nullptr; }
QString F2_Recuperer::texte(const QString& name) const { return champ(name) ? champ(name)->text() : QString(); }

void F2_Recuperer::load()
{
    oconstPanel();
    TVSetEnabled = true;
    fdipType = 0;
    haut_->load();
    haut_->loadNotifications();
    bas_->load();
    bas_->loadNotifications();
    table_->setTableViewDelegate(this);
}

// Each observer is tied to one tree as sender, so both trees must have been built.
// executerNotification uses the same pointers to tell them apart.
void F2_Recuperer::loadNotifications()
{
    auto& nc = foundation::NotificationCenter::defaultCenter();
    auto handler = [this](const foundation::Notification& n) { executerNotification(n); };
    nc.addObserver(this, QStringLiteral("arbreDidChange"), haut_.get(), handler);
    nc.addObserver(this, QStringLiteral("arbreDidChange"), bas_.get(), handler);
}

void F2_Recuperer::afficher(QObject*)
{
    oconstPanel();
    // A visible panel keeps the choices made in it. Reopening a hidden one reads the top tree
    // again, for the reference year of that moment.
    if (panel_->isVisible())
        return;
    initialiserArbreHaut();
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void F2_Recuperer::executerNotification(const foundation::Notification& n)
{
    const QString key = n.userInfo.value(QStringLiteral("Key")).toString();
    if (n.object == haut_.get()) {
        selectionnerEODHaut(key.toInt());
    } else if (n.object == bas_.get()) {
        // A unit's key has five parts: "12-3-45-67-89" gives track 45, semester block 67 and unit
        // 89. A shorter key, such as that of a node above the units, only clears the fields.
        const QStringList p = key.split(QLatin1Char('-'));
        if (key == QLatin1String("0") || p.size() < 5)
            selectionnerEODBas(0, 0, 0);
        else
            selectionnerEODBas(entier(p[2]), entier(p[3]), entier(p[4]));
    }
}

void F2_Recuperer::initialiserArbreHaut()
{
    haut_->initialiserArbreAutoriseDeType(fdipType, 1, 3, QStringLiteral("0"), QStringLiteral("VVrelAutorisationArbre"), app().anneeReference().toInt());
    haut_->configurerArbre(kFont, 10);
}

void F2_Recuperer::selectionnerEODHaut(int fspnKey)
{
    // The old selection is dropped before the fetch, so that its index cannot pick a row of the
    // new list.
    table_->deselectAll();
    diplomes_->clearSelection();
    app().superDataBus()->fetchTable(diplomes_, QStringLiteral("VVrelDroitHabilitation"),
                                     Qualifier::parse(QStringLiteral("toVrelDroitDiplome.dlogKey = %d and toVrelFormationAnnee.fannDebut = %@ and fspnKey = %d"),
                                                      {app().agent(), app().anneeReference(), fspnKey}),
                                     diplomes_->sortOrderings(), false);
    table_->reloadData();
}

void F2_Recuperer::initialiserArbreBas()
{
    // Reset first, so that without a selected row the key and level of the previous diploma do not
    // remain.
    myKey = myLevel = 0;
    mySemestre = 0;
    const QList<int>& selection = diplomes_->selectionIndexes();
    if (!selection.isEmpty() && selection.first() < diplomes_->count()) {
        const orm::RecordPtr r = diplomes_->displayedObjects()[selection.first()];
        myKey = r->valueForKey(QStringLiteral("fspnKey"));
        myLevel = r->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));
    }
    // Both semesters of the level, whatever the kind of the source diploma.
    const int L = myLevel.toInt();
    // Level L covers semesters 2L-1 and 2L: level 1 gives 1 and 2, level 3 gives 5 and 6. The tag
    // changes with the label because the semester comparisons read the tag.
    for (int i = 0; i < 2; ++i) {
        QAbstractButton* cell = semestres_->cellAtRow(0, i);
        cell->setText(QStringLiteral("Semestre %1").arg(2 * L - 1 + i));
        ui::Matrix::setTag(cell, 2 * L - 1 + i);
    }
    // The selected cell keeps its position while its number changes: with the second cell chosen,
    // going from level 1 to level 2 takes mySemestre from 2 to 4.
    if (QAbstractButton* cell = semestres_->selectedCell())
        mySemestre = ui::Matrix::tag(cell);
    champ(QStringLiteral("oconstTTitre"))->setText(QStringLiteral("Semestre %1").arg(mySemestre));
    // The root key joins specialisation and semester, for example "12-4".
    bas_->initialiserArbreAutoriseDeType(fdipType, 1, 2, QStringLiteral("%1-%2").arg(myKey.toString()).arg(mySemestre), QStringLiteral("VVrelUeArbre"),
                                         app().anneeReference().toInt());
    bas_->configurerArbre(kFont, 12);
}

// Shows one unit of a track, after clearing what the previous one left. A track key of 0 or less
// stops there, which is how executerNotification empties the fields.
void F2_Recuperer::selectionnerEODBas(qlonglong parcours, qlonglong semestre, qlonglong ue)
{
    for (const char* c : kChamps)
        champ(QLatin1String(c))->clear();
    sourceParcours_ = 0;
    if (parcours <= 0)
        return;
    KVADataBusOC* bus = app().superDataBus();
    const auto piste = bus->fetchEntityName(QStringLiteral("VrelMaquetteParcours"), Qualifier::parse(QStringLiteral("mparKey = %@"), {parcours}), {});
    // The label is filled in before the unit's placement is looked up. ajouterConstante takes this
    // field as the sign that a source track is chosen.
    if (!piste.isEmpty())
        champ(QStringLiteral("oconstTParcours"))->setText(foundation::displayText(piste.first()->valueForKey(QStringLiteral("mparLibelle"))));
    const auto placement = bus->fetchEntityName(
        QStringLiteral("VrelMaquetteRepartitionUe"),
        Qualifier::parse(QStringLiteral("msemKey = %@ and mueKey = %@"), {semestre, ue}),
        {});
    if (placement.isEmpty())
        return;
    const orm::RecordPtr r = placement.first();
    // Two records feed the fields: the unit holds domain, code, label, hours and points, while its
    // placement in the semester holds order, coefficient and marks. Without a unit record its five
    // fields stay empty.
    const orm::RecordPtr unite = orm::recordFromVariant(r->valueForKey(QStringLiteral("toVrelMaquetteUe")));
    const auto put = [&](const orm::RecordPtr& rec, const char* f, const char* k) {
        champ(QLatin1String(f))->setText(rec ? app().recupererChaine(rec->valueForKey(QLatin1String(k))) : QString());
    };
    put(unite, "oconstTDomaine", "fdomCode");
    put(unite, "oconstTCode", "mueCode");
    put(unite, "oconstTLibelle", "mueLibelle");
    put(unite, "oconstTVHoraire", "mueHoraireEtu");
    put(unite, "oconstTPoints", "muePoints");
    put(r, "oconstTOrdre", "mrueOrdre");
    put(r, "oconstTCoefficient", "mrueCoefficient");
    put(r, "oconstTObtention", "mrueNoteObtention");
    put(r, "oconstTBase", "mrueNoteBase");
    put(r, "oconstTElimination", "mrueNoteElimination");
}

void F2_Recuperer::dipTypeWillChange(QObject*)
{
    // A negative column counts as type 0. Clicking the type already in use does not rebuild the
    // tree.
    const int type = qMax(0, diplomeType_->selectedColumn());
    if (type == fdipType)
        return;
    fdipType = type;
    initialiserArbreHaut();
}

void F2_Recuperer::semestreWillChange(QObject*)
{
    QAbstractButton* cell = semestres_->selectedCell();
    if (!cell || ui::Matrix::tag(cell) == mySemestre)
        return;
    mySemestre = ui::Matrix::tag(cell);
    champ(QStringLiteral("oconstTTitre"))->setText(QStringLiteral("Semestre %1").arg(mySemestre));
    initialiserArbreBas();
}

void F2_Recuperer::ajouterConstante(QObject*)
{
    // The copy writes into the diploma year chosen in the main window: its right, and the
    // application held by no other window.
    if (!app().isTVEnabled()) {
        ui::Alert::run(kImpossible, QStringLiteral("Une autre fenêtre occupe l'application : fermez-la avant de récupérer un semestre."),
                       QStringLiteral("OK"));
        return;
    }
    if (!app().aDroitPourAction(QStringLiteral("ddipMaquettes"))) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
        return;
    }
    QAbstractButton* source = semestres_->selectedCell();
    QAbstractButton* cible = cibleTSemestre_ ? cibleTSemestre_->selectedCell() : nullptr;
    // An empty combo or one without a current entry gives an empty list, which is refused below as
    // having no target track.
    const QStringList piste = cibleTParcours_ && cibleTParcours_->currentIndex() >= 0 ? cibleTParcours_->currentText().split(kFleche) : QStringList();
    QString refus;
    // The order of the tests matters: both cells are known to exist before their tags are
    // compared, and the target text has at least three parts before the second and third are used.
    // Semester 3 can be copied only to semester 3, so a target on 4 is refused.
    if (!source)
        refus = QStringLiteral("Il faut choisir un SEMESTRE source !");
    else if (!cible)
        refus = QStringLiteral("Il faut choisir un SEMESTRE cible !");
    else if (ui::Matrix::tag(source) != ui::Matrix::tag(cible))
        refus = QStringLiteral("Il faut choisir les memes SEMESTRES !");
    else if (texte(QStringLiteral("oconstTParcours")).isEmpty())
        refus = QStringLiteral("Il faut choisir un PARCOURS source !");
    else if (piste.size() < 3 || piste[0].isEmpty())
        refus = QStringLiteral("Il faut choisir un PARCOURS cible !");
    if (!refus.isEmpty()) {
        ui::Alert::run(kImpossible, refus, QStringLiteral("OK"));
        return;
    }
    mySource = QStringLiteral("Semestre %1 / %2").arg(mySemestre).arg(texte(QStringLiteral("oconstTParcours")));
    myCible = QStringLiteral("Semestre %1 / %2").arg(ui::Matrix::tag(cible)).arg(piste[1]);
    if (ui::Alert::run(QStringLiteral("AJOUT"), QStringLiteral("Confirmez-vous la récupération de\n>>> %1\nvers\n>>> %2 ?").arg(mySource, myCible),
                       QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    if (!executerProcedureAjouter())
        return; // the data bus has said why
    // The procedure received 0 for mrsemkey. The key of the new row comes back in its results and
    // is needed for the audit.
    myPrimaryKey = app().superDataBus()->myExecutedProcResult().value(QStringLiteral("mrsemkey"));
    app().repercuterMouchard(myPrimaryKey.toString(), QStringLiteral("VREL_MAQUETTE_REPARTITION_SEM"), QStringLiteral("AJOUTER"));
    app().mettreAJourLesAutresModules(QStringLiteral("VREL_MAQUETTE_REPARTITION_SEM"));
}

bool F2_Recuperer::executerProcedureAjouter()
{
    // The source track and its semester block come from the first unit listed for the chosen track:
    // "<fspnKey>-<semester>-<mparKey>-<msemKey>-<mueKey>".
    QStringList clef;
    // The second column of the bottom tree lists the units. If its first code is "12-3-45-67-89",
    // track 45 and block 67 are sent; the unit itself is not, since the copy concerns the whole
    // semester. Without a five-part code, both source keys go as empty variants.
    const auto& colonnes = bas_->listeClefs();
    if (colonnes.size() > 1 && !colonnes[1].isEmpty())
        clef = foundation::displayText(colonnes[1].first()->valueForKey(QStringLiteral("code"))).split(QLatin1Char('-'));
    // Uses the target combo without testing it, so ajouterConstante must have accepted its current
    // entry first.
    return app().superDataBus()->executerProcedure(
        QStringLiteral("pLmdInsMrepartitionSem"),
        {{QStringLiteral("mrsemkey"), 0},
         {QStringLiteral("mparkey"), cibleTParcours_->currentText().section(kFleche, 2, 2)},
         {QStringLiteral("mparsourcekey"), clef.size() > 4 ? QVariant(entier(clef[2])) : QVariant()},
         {QStringLiteral("msemkey"), clef.size() > 4 ? QVariant(entier(clef[3])) : QVariant()},
         {QStringLiteral("fannkey"), app().anneeReference()}});
}

void F2_Recuperer::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table == table_) {
        const int row = table->selectedRow();
        const int n = diplomes_->count();
        // A row beyond the fetched diplomas falls back to the first: row 5 of a list of 3 selects
        // index 0. No row, or an empty list, clears the selection.
        if (row < 0 || n == 0)
            diplomes_->setSelectionIndexes({});
        else
            diplomes_->setSelectionIndexes({row < n ? row : 0});
    }
    // The bottom tree depends on the selected diploma, so it is rebuilt after a deselection too.
    initialiserArbreBas();
}

void F2_Recuperer::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    // Selected rows keep the table's own highlight; the others are drawn in blue on the base
    // colour.
    if (table->selectedRowIndexes().contains(row))
        return;
    cell.drawsBackground = true;
    cell.backgroundColor = table->palette().color(QPalette::Base);
    cell.textColor = QColor::fromRgbF(21 / 255.0, 94 / 255.0, 200 / 255.0, 1.0);
}
