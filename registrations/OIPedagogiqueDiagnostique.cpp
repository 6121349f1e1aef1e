/*
 * Runs a read-only window that drills down from groups of students with the same credit total, to
 * the students of a group, to the registrations behind one student's credits. Changing a selection
 * refetches the levels below it: groupeChange leads to selectionnerEtudiantsDe, then
 * etudiantChange, then the two registration lists, each with its two totals. A Variante supplies
 * the entity names, key paths, sort orders and print models, so the same class serves both the
 * element and the unit window. The levels share mySemestre, the current keys and silence_, a
 * counter that mutes the selection callback while it is above zero. load() has to run before the
 * window is used, because it attaches the table delegate and sets the flag that permits selection
 * and closing.
 */
#include "OIPedagogiqueDiagnostique.h"

#include "ControlHelpers.h"
#include "EntetesEditions.h"
#include "PanneauxInscriptions.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "documents/RowSource.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueDiagnostique.h"

#include <QDate>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

using orm::Qualifier;
using orm::RecordPtr;
using orm::SortOrdering;

namespace diagnostic {

namespace {
// Both constants are key paths from a registration row to its placement; the credit, flag, code
// and sort paths of the lists are built by appending to them.
const QString kEc = QStringLiteral("toVrelMaquetteRepartitionEc");
const QString kUe = QStringLiteral("toVrelMaquetteRepartitionUe");

// Elements are grouped by the code of their unit, then follow the placement order inside it; the
// element code settles ties.
orm::SortOrderings triEcs()
{
    return {SortOrdering::ascending(kEc + QStringLiteral(".toVrelMaquetteUe.mueCode")), SortOrdering::ascending(kEc + QStringLiteral(".mrecOrdre")),
            SortOrdering::ascending(kEc + QStringLiteral(".toVrelMaquetteEc.mecCode"))};
}

// The points path given here starts at the registration row and already contains the placement,
// whereas the flag is a bare attribute name that readers must prefix with the placement
// themselves.
Liste elementsDe(const QString& entite, const QString& titre, orm::SortOrderings tri)
{
    return {entite, QStringLiteral("imrec"), kEc, kEc + QStringLiteral(".toVrelMaquetteEc.mecPoints"), QStringLiteral("mrecComptabilisable"), titre,
            std::move(tri)};
}
} // namespace

// The false flag makes both lists depend on the student alone: path elements in the first, à la
// carte elements in the second, neither filtering the other.
Variante elements()
{
    return {QStringLiteral("Diagnostic des crédits par E.C."),
            QStringLiteral("VVrelDiagnostiqueNiveau1"),
            QStringLiteral("VVrelDiagnostiqueNiveau2"),
            elementsDe(QStringLiteral("VVrelInscritsEcParcours"), QStringLiteral("E.C. du parcours"), triEcs()),
            elementsDe(QStringLiteral("VVrelInscritsEcCarte"), QStringLiteral("E.C. à la carte"),
                       {SortOrdering::ascending(kEc + QStringLiteral(".toVrelMaquetteEc.mecCode"))}),
            false,
            QStringLiteral("OIPedagogiqueDiagnostiqueEtudiants"),
            QStringLiteral("OIPedagogiqueDiagnostiqueDetail")};
}

// The first list holds units and the second the elements of the unit selected there, hence the
// true flag. The second list keeps the imrec prefix and the element placement, so the two lists of
// this window use different attribute names.
Variante unites()
{
    return {QStringLiteral("Diagnostic des crédits par U.E."),
            QStringLiteral("VVrelDiagnostiqueNiveau3"),
            QStringLiteral("VVrelDiagnostiqueNiveau4"),
            {QStringLiteral("VVrelInscritsUeParcours"), QStringLiteral("imrue"), kUe, kUe + QStringLiteral(".toVrelMaquetteUe.muePoints"),
             QStringLiteral("mrueComptabilisable"), QStringLiteral("U.E."),
             {SortOrdering::ascending(kUe + QStringLiteral(".toVrelMaquetteUe.mueCode")), SortOrdering::ascending(kUe + QStringLiteral(".mrueOrdre")),
              SortOrdering::ascending(kUe + QStringLiteral(".toVrelMaquetteUe.mueCode"))}},
            elementsDe(QStringLiteral("VVrelInscritsEcParcours"), QStringLiteral("E.C. de l'U.E."), triEcs()),
            true,
            QStringLiteral("OIPedagogiqueDiagnostiqueUeEtudiants"),
            QStringLiteral("OIPedagogiqueDiagnostiqueUeDetail")};
}

namespace {
// A placement flag that is not set does not count.
int compte(const QVariant& comptabilisable) { return foundation::isEmptyValue(comptabilisable) ? 0 : comptabilisable.toInt(); }
} // namespace

// With 6 credits flagged 1, 3 credits with an empty flag and 4 credits exempted with code 10, the
// total is 9 and the counted credits are 6: the empty flag keeps the 3 out of the second figure,
// and the exemption keeps the 4 out of both.
inscriptions::TotauxCredits totaux(const QList<Ligne>& lignes)
{
    // The shared credit totals, with "counts" in place of "acquired".
    QList<inscriptions::LigneCredits> credits;
    for (const Ligne& l : lignes)
        credits << inscriptions::LigneCredits{l.points, compte(l.comptabilisable) == 1 ? 1 : 0, l.dispense};
    return inscriptions::totauxCredits(credits);
}

// An empty exemption is read as code 0. A row whose exemption takes it out of the credits is not
// marked even when its flag is empty, since it is missing from the total as well.
bool enRouge(const Ligne& l)
{
    const int code = foundation::isEmptyValue(l.dispense) ? 0 : l.dispense.toInt();
    return !inscriptions::dispenseHorsCredits(code) && compte(l.comptabilisable) == 0;
}

} // namespace diagnostic

namespace {

// The key paths come from the list description, so a wrong prefix there shows up as wrong columns
// as well as a wrong filter. Code, label, credits and the counting flag are reached through the
// placement; the exemption is read on the registration itself, for example imrecDispense.
QList<ui::TableColumn> colonnesInscriptions(const diagnostic::Liste& l)
{
    const bool ue = l.prefixe == QLatin1String("imrue");
    // The path stops in the middle of an attribute name on purpose: adding Code gives
    // toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode for an element, and mueCode under the
    // unit path for a unit.
    const QString maquette = l.placement + (ue ? QStringLiteral(".toVrelMaquetteUe.mue") : QStringLiteral(".toVrelMaquetteEc.mec"));
    return {panneaux::colonne(maquette + QStringLiteral("Code"), QStringLiteral("Code"), 75), panneaux::colonne(maquette + QStringLiteral("Libelle"), QStringLiteral("Libellé"), 150),
            panneaux::colonne(l.points, QStringLiteral("Crédits"), 50, Qt::AlignCenter),
            panneaux::colonne(l.placement + QLatin1Char('.') + l.comptabilisable, QStringLiteral("Compte"), 50, Qt::AlignCenter),
            panneaux::colonne(l.prefixe + QStringLiteral("Dispense"), QStringLiteral("Disp."), 40, Qt::AlignCenter)};
}

} // namespace

// The parameter is moved into variante_ first, so the body has to read the member and not the
// argument, which is left in a moved-from state.
OIPedagogiqueDiagnostique::OIPedagogiqueDiagnostique(diagnostic::Variante variante, QObject* parent)
    : OFenetre(parent), variante_(std::move(variante)), ui_(std::make_unique<Ui::OIPedagogiqueDiagnostique>())
{
    oconstPanel_ = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(oconstPanel_);
    oconstPanel_->setWindowTitle(variante_.titre);
    ui_->inscription1Titre->setText(variante_.liste1.titre);
    ui_->inscription2Titre->setText(variante_.liste2.titre);

    oconstTSemestre = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::PushButton, ui_->semestreZone);
    oconstTSemestre->setObjectName(QStringLiteral("oconstTSemestre"));
    // The tags are the parity values sent to the queries as msemParite: 1 for odd, 0 for even.
    // Changing them would change what is fetched, not just the buttons.
    oconstTSemestre->addCell(0, 0, QStringLiteral("Semestre Impair"), 1);
    oconstTSemestre->addCell(0, 1, QStringLiteral("Semestre Pair"), 0);
    oconstTSemestre->selectCellAtRow(0, 0);
    ui_->semestreZone->layout()->addWidget(oconstTSemestre);

    // Within one grade, year, diploma and speciality, the groups with the highest credit totals
    // come first.
    formationEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("fgraCode")), SortOrdering::ascending(QStringLiteral("idiplAnneeSuivie")),
                                   SortOrdering::ascending(QStringLiteral("fdipAbreviation")), SortOrdering::ascending(QStringLiteral("fspnLibelle")),
                                   SortOrdering::descending(QStringLiteral("ectsSomme"))});
    etudiantEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelInscriptionEtudiant.adrNom")),
                                  SortOrdering::ascending(QStringLiteral("toVrelInscriptionEtudiant.adrPrenom"))});
    inscription1EOD.setSortOrderings(variante_.liste1.tri);
    inscription2EOD.setSortOrderings(variante_.liste2.tri);

    ui_->formationTBV->setColumns({panneaux::colonne(QStringLiteral("fgraCode"), QStringLiteral("Grade"), 45), panneaux::colonne(QStringLiteral("idiplAnneeSuivie"), QStringLiteral("Niv."), 35, Qt::AlignCenter),
                                   panneaux::colonne(QStringLiteral("fdipAbreviation"), QStringLiteral("Diplôme"), 70), panneaux::colonne(QStringLiteral("fspnLibelle"), QStringLiteral("Spécialité"), 150),
                                   panneaux::colonne(QStringLiteral("ectsSomme"), QStringLiteral("Crédits"), 55, Qt::AlignCenter),
                                   panneaux::colonne(QStringLiteral("nbEtudiants"), QStringLiteral("Etud."), 45, Qt::AlignCenter)});
    ui_->etudiantTBV->setColumns({panneaux::colonne(QStringLiteral("toVrelInscriptionEtudiant.adrNom"), QStringLiteral("Nom"), 110),
                                  panneaux::colonne(QStringLiteral("toVrelInscriptionEtudiant.adrPrenom"), QStringLiteral("Prénom"), 90),
                                  panneaux::colonne(QStringLiteral("toVrelInscriptionEtudiant.etudNumero"), QStringLiteral("Numéro"), 70, Qt::AlignCenter),
                                  panneaux::colonne(QStringLiteral("ectsSomme"), QStringLiteral("Crédits"), 55, Qt::AlignCenter)});
    ui_->inscription1TBV->setColumns(colonnesInscriptions(variante_.liste1));
    ui_->inscription2TBV->setColumns(colonnesInscriptions(variante_.liste2));

    const std::pair<ui::TableView*, orm::DisplayGroup*> tables[] = {{ui_->formationTBV, &formationEOD},
                                                                    {ui_->etudiantTBV, &etudiantEOD},
                                                                    {ui_->inscription1TBV, &inscription1EOD},
                                                                    {ui_->inscription2TBV, &inscription2EOD}};
    for (const auto& [table, groupe] : tables) {
        // No row is chosen automatically after a fetch, which is why the handlers below must cope
        // with an empty selection.
        groupe->setSelectsFirstObjectAfterFetch(false);
        table->setDisplayGroup(groupe);
        // A header click does not sort; the user reorders the rows by dragging columns, which ends
        // in tableViewColumnDidMove.
        table->setSortsOnHeaderClick(false);
        table->horizontalHeader()->setSectionsMovable(true);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->verticalHeader()->hide();
    }

    connect(oconstTSemestre, &ui::Matrix::action, this, [this](QAbstractButton*) { semestreWillChange(); });
    connect(ui_->rafraichirButton, &QPushButton::clicked, this, &OIPedagogiqueDiagnostique::rafraichirDonnes);
    connect(ui_->imprimerEtudiantsButton, &QPushButton::clicked, this, &OIPedagogiqueDiagnostique::imprimerEtudiants);
    connect(ui_->imprimerDetailButton, &QPushButton::clicked, this, &OIPedagogiqueDiagnostique::imprimerDetail);
    // The close request is answered by windowShouldClose, that is by TVSetEnabled, which stays
    // false until load() has run.
    panneaux::demanderFermeture(oconstPanel_, [this] { return windowShouldClose(); });
}

// The panel was created without a parent, so no Qt parent would delete it; the window object has
// to release it here.
OIPedagogiqueDiagnostique::~OIPedagogiqueDiagnostique()
{
    panneaux::liberer(oconstPanel_, false);
}

Superviseur* OIPedagogiqueDiagnostique::app() const { return Superviseur::superviseur(); }

// Until the delegate is set here, the tables report no selection change to this object and get no
// red rows. The search goes through the panel's children, so a table added to the form is covered
// without further code.
void OIPedagogiqueDiagnostique::load()
{
    TVSetEnabled = true;
    for (ui::TableView* t : oconstPanel_->findChildren<ui::TableView*>())
        t->setTableViewDelegate(this);
    ui_->oconstTTitre->clear();
    mySemestre = 1;
}

// A window already on screen is left as it is, with its selections and no new query. Otherwise the
// parity is read from the buttons before the fetch, because selectionnerEOD filters on mySemestre.
void OIPedagogiqueDiagnostique::afficher()
{
    // The rest of the application stays free.
    if (oconstPanel_->isVisible())
        return;
    selectionnerSemestres();
    selectionnerEOD();
    oconstPanel_->show();
    oconstPanel_->raise();
    oconstPanel_->activateWindow();
}

// Brings mySemestre and the title in line with the pressed button without fetching; with no button
// pressed the parity falls back to 1 and the title is blank.
void OIPedagogiqueDiagnostique::selectionnerSemestres()
{
    QAbstractButton* choisie = oconstTSemestre->selectedCell();
    mySemestre = choisie ? ui::Matrix::tag(choisie) : 1;
    ui_->oconstTTitre->setText(choisie ? choisie->text() : QString());
}

// Pressing the button of the current parity does nothing, which avoids running the whole chain of
// queries again and losing the selections.
void OIPedagogiqueDiagnostique::semestreWillChange()
{
    QAbstractButton* choisie = oconstTSemestre->selectedCell();
    if (!choisie || ui::Matrix::tag(choisie) == mySemestre)
        return;
    mySemestre = ui::Matrix::tag(choisie);
    ui_->oconstTTitre->setText(choisie->text());
    selectionnerEOD();
}

// Without an application object or a data bus the result is an empty list, which callers treat
// like a search that found nothing. The arguments must be in the order of the placeholders in the
// format.
QList<RecordPtr> OIPedagogiqueDiagnostique::chercher(const QString& entite, const QString& format, const QVariantList& arguments)
{
    if (!app() || !app()->superDataBus())
        return {};
    return app()->superDataBus()->fetchEntityName(entite, Qualifier::parse(format, arguments), {});
}

// Rebuilds the window from the top: the groups of the year and parity, narrowed to the reference
// diploma and its level when there is one, then filtered in memory by the rights of the login.
void OIPedagogiqueDiagnostique::selectionnerEOD()
{
    const QVariant annee = app()->anneeReference();
    QString format = QStringLiteral("fannKey = %@ and msemParite = %d");
    QVariantList arguments{annee, mySemestre};
    if (const RecordPtr d = app()->diplomeReference()) {
        format += QStringLiteral(" and fspnKey = %@ and idiplAnneeSuivie = %@");
        arguments << d->valueForKey(QStringLiteral("fspnKey")) << d->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));
    }
    // Only the diploma years the login holds a right on this year.
    QSet<QString> droits;
    // A right is a pair of speciality and level joined into one key. Both halves matter: a right
    // on level 2 of a speciality does not open the groups of its level 3.
    for (const RecordPtr& h : chercher(QStringLiteral("VVrelDroitHabilitation"), QStringLiteral("dlogKey = %@ and fannKey = %@"), {app()->agent(), annee}))
        droits.insert(inscriptions::cleMouchard({h->valueForKey(QStringLiteral("fspnKey")), h->valueForKey(QStringLiteral("fhabNiveau"))}));
    QList<RecordPtr> groupes;
    for (const RecordPtr& g : chercher(variante_.groupes, format, arguments))
        if (droits.contains(inscriptions::cleMouchard({g->valueForKey(QStringLiteral("fspnKey")), g->valueForKey(QStringLiteral("idiplAnneeSuivie"))})))
            groupes << g;
    panneaux::remplir(formationEOD, ui_->formationTBV, groupes, silence_);
    // Called even when no group is selected, so that the lists below are refreshed and do not keep
    // rows from the previous parity or diploma.
    groupeChange();
}

// With no group selected, zeros go through the same path as real keys, so the student and
// registration lists are still refetched and their totals recomputed.
void OIPedagogiqueDiagnostique::groupeChange()
{
    panneaux::reselectionner(ui_->formationTBV);
    if (const RecordPtr g = formationEOD.selectedObject())
        selectionnerEtudiantsDe(g->valueForKey(QStringLiteral("fspnKey")), g->valueForKey(QStringLiteral("idiplAnneeSuivie")),
                                g->valueForKey(QStringLiteral("ectsString")));
    else
        selectionnerEtudiantsDe(0, 0, QStringLiteral("0"));
}

// A group is identified by speciality, level and credit total, and the total is compared as text
// through ectsString, the same attribute read from the group row. myPrimaryKey holds the
// speciality only briefly: etudiantChange, called at the end, overwrites it with the student's
// number.
void OIPedagogiqueDiagnostique::selectionnerEtudiantsDe(const QVariant& fspnKey, const QVariant& niveau, const QVariant& ects)
{
    myPrimaryKey = fspnKey;
    myLevel = niveau;
    myValue = foundation::displayText(ects);
    panneaux::remplir(etudiantEOD, ui_->etudiantTBV,
            chercher(variante_.etudiants,
                     QStringLiteral("fannKey = %@ and msemParite = %d and fspnKey = %@ and idiplAnneeSuivie = %@ and ectsString = %@"),
                     {app()->anneeReference(), mySemestre, fspnKey, niveau, myValue}), silence_);
    etudiantChange();
}

// The order matters in the unit window. myPrimaryKey must hold the student's number and the first
// list must be filled before uniteChange runs, as it reads both. With no student the number is 0.
void OIPedagogiqueDiagnostique::etudiantChange()
{
    panneaux::reselectionner(ui_->etudiantTBV);
    const RecordPtr e = etudiantEOD.selectedObject();
    const QVariant numero = e ? e->valueForKey(QStringLiteral("idiplNumero")) : QVariant(0);
    myPrimaryKey = numero;
    selectionnerInscriptions1De(numero);
    if (variante_.secondeParPremiere)
        uniteChange();
    else
        selectionnerInscriptions2De(numero);
}

// When no unit is selected, both the student number and the unit key are sent as 0, so the
// elements of the previous unit are replaced. Otherwise the student comes from myPrimaryKey, set
// by etudiantChange.
void OIPedagogiqueDiagnostique::uniteChange()
{
    panneaux::reselectionner(ui_->inscription1TBV);
    const RecordPtr u = inscription1EOD.selectedObject();
    mySecondaryKey = u ? u->valueForKeyPath(variante_.liste1.placement + QStringLiteral(".mueKey")) : QVariant(0);
    selectionnerInscriptions2De(u ? myPrimaryKey : QVariant(0), mySecondaryKey);
}

namespace {
// Only %1 is replaced here; %@ and %d are left for the qualifier parser. The prefix imrec gives:
// fannKey = %@ and imrecSemestre = %d and idiplNumero = %@. Callers must pass year, parity and
// student in that order.
QString qualifierListe(const diagnostic::Liste& l)
{
    return QStringLiteral("fannKey = %@ and %1Semestre = %d and idiplNumero = %@").arg(l.prefixe);
}
} // namespace

// The fetched rows feed both the table and the totals, so the two fields describe the same rows as
// the list.
void OIPedagogiqueDiagnostique::selectionnerInscriptions1De(const QVariant& idiplNumero)
{
    const diagnostic::Liste& l = variante_.liste1;
    const QList<RecordPtr> lignes = chercher(l.entite, qualifierListe(l), {app()->anneeReference(), mySemestre, idiplNumero});
    panneaux::remplir(inscription1EOD, ui_->inscription1TBV, lignes, silence_);
    montrerTotaux(l, lignes, ui_->oconstEc1TCredits, ui_->oconstEc1CCredits);
}

// mueKey matters in the unit window alone; the element window calls without it and the default is
// ignored.
void OIPedagogiqueDiagnostique::selectionnerInscriptions2De(const QVariant& idiplNumero, const QVariant& mueKey)
{
    const diagnostic::Liste& l = variante_.liste2;
    QString format = qualifierListe(l);
    QVariantList arguments{app()->anneeReference(), mySemestre, idiplNumero};
    if (variante_.secondeParPremiere) {
        // For the unit window the added condition reads toVrelMaquetteRepartitionEc.mueKey = %@,
        // the path starting from the element's placement. Its argument is appended last to match.
        format += QStringLiteral(" and %1.mueKey = %@").arg(l.placement);
        arguments << mueKey;
    }
    const QList<RecordPtr> lignes = chercher(l.entite, format, arguments);
    panneaux::remplir(inscription2EOD, ui_->inscription2TBV, lignes, silence_);
    montrerTotaux(l, lignes, ui_->oconstEc2TCredits, ui_->oconstEc2CCredits);
}

// Reduces a row to the three values used by both the totals and the colouring, so that the figures
// and the red rows rest on the same data. The points path is used as is, while the flag needs the
// placement in front.
diagnostic::Ligne OIPedagogiqueDiagnostique::ligne(const diagnostic::Liste& l, const RecordPtr& r) const
{
    return {r->valueForKeyPath(l.points), r->valueForKeyPath(l.placement + QLatin1Char('.') + l.comptabilisable),
            r->valueForKey(l.prefixe + QStringLiteral("Dispense"))};
}

void OIPedagogiqueDiagnostique::montrerTotaux(const diagnostic::Liste& l, const QList<RecordPtr>& lignes, QLineEdit* total, QLineEdit* compte)
{
    QList<diagnostic::Ligne> valeurs;
    for (const RecordPtr& r : lignes)
        valeurs << ligne(l, r);
    const inscriptions::TotauxCredits t = diagnostic::totaux(valeurs);
    total->setText(t.total.toString());
    compte->setText(t.acquis.toString());
}

// The second list refuses selection in both windows, and the first accepts it only where it drives
// the second. The other tables follow TVSetEnabled.
bool OIPedagogiqueDiagnostique::selectionShouldChangeInTableView(ui::TableView* table)
{
    if (table == ui_->inscription2TBV || (table == ui_->inscription1TBV && !variante_.secondeParPremiere))
        return false;
    return TVSetEnabled;
}

// Routes a user's selection to the level it drives; each handler then refreshes everything beneath
// it. Changes made by the code itself while silence_ is raised are ignored, otherwise a refill
// could start the same queries again.
void OIPedagogiqueDiagnostique::tableViewSelectionDidChange(ui::TableView* table)
{
    if (silence_ > 0 || !table)
        return;
    if (table == ui_->formationTBV)
        groupeChange();
    else if (table == ui_->etudiantTBV)
        etudiantChange();
    else if (table == ui_->inscription1TBV && variante_.secondeParPremiere)
        uniteChange();
    else {
        // The registration lists keep no selection.
        ++silence_;
        // Clearing the table can call this method again, so the counter is raised around it. The
        // display group is cleared too, to keep its selection in step with the table.
        table->deselectAll();
        table->displayGroup()->clearSelection();
        --silence_;
    }
}

// The row background and black text are set first, and a registration that should count but does
// not then overrides them with white on red. A row outside the displayed range gives no record and
// keeps the plain look.
void OIPedagogiqueDiagnostique::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    if (!table || !table->displayGroup())
        return;
    const auto& lignes = table->displayGroup()->displayedObjects();
    const RecordPtr r = row >= 0 && row < lignes.size() ? lignes[row] : nullptr;
    ControlHelpers::fondDeLigne(table, cell, row);
    cell.textColor = Qt::black;
    const diagnostic::Liste* liste = table == ui_->inscription1TBV ? &variante_.liste1 : table == ui_->inscription2TBV ? &variante_.liste2 : nullptr;
    if (r && liste && diagnostic::enRouge(ligne(*liste, r))) {
        cell.textColor = Qt::white;
        cell.backgroundColor = Qt::red;
    }
}

void OIPedagogiqueDiagnostique::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}

// Both print actions come here and differ by the model name. A missing group selection is reported
// to the user, while a group without students ends quietly with nothing printed.
void OIPedagogiqueDiagnostique::imprimer(const QString& modele)
{
    const RecordPtr groupe = formationEOD.selectedObject();
    if (formationEOD.count() == 0 || !groupe) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas de Formation de selectionnee !"), QStringLiteral("OK"));
        return;
    }
    if (etudiantEOD.count() == 0)
        return;
    Superviseur* s = app();
    const QVariantMap valeurs{
        {QStringLiteral("lUniversite"), s->univLibelle()},
        {QStringLiteral("laVille"), s->univVille()},
        {QStringLiteral("laDate"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("lAnnee"), entetes::annee(*s)},
        {QStringLiteral("leDiplome"), QStringLiteral("%1 - (%2 personnes)").arg(entetes::diplome(s->diplomeReference())).arg(etudiantEOD.count())},
        {QStringLiteral("lesCredits"), foundation::displayText(groupe->valueForKey(QStringLiteral("ectsSomme")))}};
    // The rows are the students as displayed, so the document follows the current order of the
    // table; the header values apply to the whole document.
    s->printPDF(modele, documents::RecordRows(etudiantEOD.displayedObjects()), valeurs);
}
