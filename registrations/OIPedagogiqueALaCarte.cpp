/*
 * Fills three baskets, of units, elements and students, and registers the permitted students on
 * the content of the upper two with one stored procedure. Searches fill the result lists; the put
 * and remove actions work on a copy of a basket, then store it whole through remplir. The upper
 * baskets act on each other: a unit brings its elements when it enters, and can go when its last
 * element does. associerPaniers checks the rights, builds the chains, asks for confirmation, runs
 * the procedure and tells the other modules, in that order.
 */
#include "OIPedagogiqueALaCarte.h"

#include "ControlHelpers.h"
#include "InscriptionsCarte.h"
#include "KVAConversions.h"
#include "ModeleInscriptions.h"
#include "Superviseur.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueALaCarte.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

using orm::Qualifier;
using orm::QualifierPtr;
using orm::RecordPtr;

namespace {

const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kRien = QStringLiteral("Il n'y a rien dans la selection !");
// A row whose msemReste is -1 is found under either parity.
const QString kAnneeParite = QStringLiteral("toVrelFormationAnnee.fannDebut = %@ and (msemReste = %d or msemReste = -1)");
const QString kPlacement = QStringLiteral("toVrelFormationAnnee.fannDebut = %@ and msemReste = %d and mrueKey = %@ and mrsemKey = %@");
// A row of each list is the same placement (or student) as another when these keys are.
const QStringList kUe = {QStringLiteral("mrueKey"), QStringLiteral("mrsemKey")};
// The last two keys are those of kUe, so an element row can also be compared with a unit row
// through kUe. The consistency checks between the two upper baskets depend on this.
const QStringList kEc = {QStringLiteral("mrecKey"), QStringLiteral("mrueKey"), QStringLiteral("mrsemKey")};
// The key is that of a registration, not of a person: someone with two registrations can be in the
// basket twice.
const QStringList kEtudiant = {QStringLiteral("idiplNumero")};

// Rows are compared by their keys, so it does not matter whether two searches return the same
// record objects. The keys are read as numbers, and one that does not convert counts as 0.
bool memes(const RecordPtr& a, const RecordPtr& b, const QStringList& cles)
{
    for (const QString& c : cles)
        if (a->valueForKey(c).toLongLong() != b->valueForKey(c).toLongLong())
            return false;
    return true;
}

bool contient(const QList<RecordPtr>& lignes, const RecordPtr& r, const QStringList& cles)
{
    for (const RecordPtr& l : lignes)
        if (memes(l, r, cles))
            return true;
    return false;
}

// "*" and "?" typed in a criterion stand for themselves; the criterion matches a prefix.
QString prefixe(const QString& texte) { return Qualifier::escapeLikeText(texte.toUpper()) + QLatin1Char('*'); }

// Hiding the window, however it goes, takes its search panels away.
class Masquage : public QObject {
public:
    Masquage(QObject* parent, std::function<void()> masquer) : QObject(parent), masquer_(std::move(masquer)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A spontaneous hide comes from the window system, as when the window is minimised, and
        // leaves the panels open; only a hide made by the program closes them.
        if (e->type() == QEvent::Hide && !e->spontaneous())
            masquer_();
        // The base filter returns false, so the window still receives its own hide event.
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> masquer_;
};

} // namespace

OIPedagogiqueALaCarte::OIPedagogiqueALaCarte(QObject* parent) : OIPedagogiqueParite(parent), ui_(std::make_unique<Ui::OIPedagogiqueALaCarte>())
{
    auto* panneau = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(panneau);
    monter(panneau, ui_->semestreZone, ui_->oconstTTitre);
    // With the window flag each search panel floats on its own, yet it remains a child of the main
    // panel and is destroyed with it.
    for (QWidget* p : {ui_->rechHautUePanel, ui_->rechHautEcPanel, ui_->rechBasPanel}) {
        p->setParent(oconstPanel_, Qt::Window);
        p->hide();
    }
    // Rows with the same code are ordered by their place: grade, diploma, level, then mparLibelle.
    // A unit placed in several diplomas is thus listed diploma by diploma.
    const QString diplome = QStringLiteral("toVrelFormationSpecialisation.toVrelFormationDiplome.");
    const QStringList lieu = {diplome + QStringLiteral("fgraCode"), diplome + QStringLiteral("fdipAbreviation"), QStringLiteral("fhabNiveau"),
                              QStringLiteral("mparLibelle")};
    for (orm::DisplayGroup* g : {&rechHautUeEOD, &panierHautUeEOD})
        g->setSortOrderings(tri(QStringList{QStringLiteral("mueCode")} + lieu));
    for (orm::DisplayGroup* g : {&rechHautEcEOD, &panierHautEcEOD})
        g->setSortOrderings(tri(QStringList{QStringLiteral("mecCode"), QStringLiteral("mueCode")} + lieu));
    for (orm::DisplayGroup* g : {&rechBasEOD, &panierBasEOD})
        g->setSortOrderings(tri({QStringLiteral("adrNom"), QStringLiteral("adrPrenom"), QStringLiteral("idiplTypeInscription"), QStringLiteral("resCode")}));
    // The qualifier keeps students who left out of the displayed rows but not out of the group's
    // array. This is why the student actions and the registration read displayedObjects() and not
    // allObjects().
    panierBasEOD.setQualifier(inscriptions::filtreInscrits());

    const QList<ui::TableColumn> lieux = {colonne("toVrelFormationSpecialisation.toVrelFormationDiplome.fgraCode", "Grade", 45),
                                          colonne("toVrelFormationSpecialisation.toVrelFormationDiplome.fdipAbreviation", "Diplôme", 70),
                                          colonne("fhabNiveau", "Niv.", 35), colonne("mparLibelle", "Parcours", 110),
                                          colonne("msemOrdre", "Sem.", 35)};
    const QList<ui::TableColumn> ues = QList<ui::TableColumn>{colonne("mueCode", "U.E.", 70), colonne("mueLibelle", "Libellé", 120)} + lieux;
    const QList<ui::TableColumn> ecs = QList<ui::TableColumn>{colonne("mecCode", "E.C.", 70), colonne("mecLibelle", "Libellé", 110),
                                                              colonne("mueCode", "U.E.", 60), colonne("toVrelMaquetteTypeEc.mtecChoix", "Choix", 40)}
                                       + lieux;
    const QList<ui::TableColumn> etudiants = {colonne("adrNom", "Nom", 90),          colonne("adrPrenom", "Prénom", 70),
                                              colonne("etudNumero", "Numéro", 60),     colonne("fgraCode", "Grade", 40),
                                              colonne("fdipAbreviation", "Diplôme", 60), colonne("idiplAnneeSuivie", "Niv.", 30),
                                              colonne("resCode", "Statut", 40)};
    // The column lists are held by reference to the locals above, so this table can be used only
    // within the constructor.
    const struct {
        ui::TableView* table;
        orm::DisplayGroup* groupe;
        const QList<ui::TableColumn>& colonnes;
        bool plusieurs; // several rows move at once
    } tables[] = {{ui_->rechHautUeTBV, &rechHautUeEOD, ues, false},       {ui_->panierHautUeTBV, &panierHautUeEOD, ues, false},
                  {ui_->rechHautEcTBV, &rechHautEcEOD, ecs, false},       {ui_->panierHautEcTBV, &panierHautEcEOD, ecs, true},
                  {ui_->rechBasTBV, &rechBasEOD, etudiants, true},        {ui_->panierBasTBV, &panierBasEOD, etudiants, true}};
    for (const auto& t : tables)
        preparer(t.table, t.groupe, t.colonnes, t.plusieurs);

    // The filter is a child of the panel it watches, so it is deleted with it.
    oconstPanel_->installEventFilter(new Masquage(oconstPanel_, [this] {
        for (QWidget* p : {ui_->rechHautUePanel, ui_->rechHautEcPanel, ui_->rechBasPanel})
            p->hide();
    }));

    // Passing this as the receiver ends the connections when this object is destroyed.
    auto brancher = [this](QPushButton* b, void (OIPedagogiqueALaCarte::*action)()) { connect(b, &QPushButton::clicked, this, action); };
    auto montrer = [this](QPushButton* b, QWidget* panneau) {
        connect(b, &QPushButton::clicked, this, [panneau] {
            // Showing a panel that is already open does not bring it forward, so raise() is needed
            // when it lies behind another window.
            panneau->show();
            panneau->raise();
        });
    };
    connect(oconstTSemestre_, &ui::Matrix::action, this, [this](QAbstractButton*) { semestreWillChange(); });
    montrer(ui_->oconstBRechercherUe, ui_->rechHautUePanel);
    montrer(ui_->oconstBRechercherEc, ui_->rechHautEcPanel);
    montrer(ui_->oconstBRechercherBas, ui_->rechBasPanel);
    brancher(ui_->oconstBChercherUe, &OIPedagogiqueALaCarte::selectionnerHautUe);
    brancher(ui_->oconstBChercherEc, &OIPedagogiqueALaCarte::selectionnerHautEc);
    brancher(ui_->oconstBChercherBas, &OIPedagogiqueALaCarte::selectionnerBas);
    brancher(ui_->oconstBMettreUe, &OIPedagogiqueALaCarte::mettreFeuillesDansPanierDuHautUe);
    brancher(ui_->oconstBRetirerUe, &OIPedagogiqueALaCarte::retirerFeuillesDuPanierDuHautUe);
    brancher(ui_->oconstBMettreEc, &OIPedagogiqueALaCarte::mettreFeuillesDansPanierDuHautEc);
    brancher(ui_->oconstBRetirerEc, &OIPedagogiqueALaCarte::retirerFeuillesDuPanierDuHautEc);
    brancher(ui_->oconstBMettreBas, &OIPedagogiqueALaCarte::mettreFeuillesDansPanierDuBas);
    brancher(ui_->oconstBRetirerBas, &OIPedagogiqueALaCarte::retirerFeuillesDuPanierDuBas);
    brancher(ui_->oconstBAssocier, &OIPedagogiqueALaCarte::associerPaniers);
}

// The body runs before the members are destroyed, so detruire() can still use ui_ and the display
// groups. The definition stands here because deleting ui_ needs the complete Ui type.
OIPedagogiqueALaCarte::~OIPedagogiqueALaCarte() { detruire(); }

void OIPedagogiqueALaCarte::load() { charger(); }

void OIPedagogiqueALaCarte::afficher()
{
    if (!peutAfficher())
        return;
    selectionnerSemestres();
    montrer();
}

void OIPedagogiqueALaCarte::semestreWillChange()
{
    // Results and baskets stay; later searches use the new parity.
    changerDeParite();
}

// ---- lists

ui::TableView* OIPedagogiqueALaCarte::tableDe(const orm::DisplayGroup& g) const
{
    // The search through the children is recursive and includes the floating search panels, since
    // they are children of the main panel. A group that no table shows gives null, which remplir
    // accepts.
    for (ui::TableView* t : oconstPanel_->findChildren<ui::TableView*>())
        if (t->displayGroup() == &g)
            return t;
    return nullptr;
}

// Replaces the whole content of a group. The selection is cleared first because it refers to the
// old rows, and the table is reloaded last so that it reads the new ones. Callers must take what
// they need from the selection before this call.
void OIPedagogiqueALaCarte::remplir(orm::DisplayGroup& groupe, const QList<RecordPtr>& lignes)
{
    ui::TableView* table = tableDe(groupe);
    if (table)
        table->deselectAll();
    groupe.clearSelection();
    groupe.setObjectArray(lignes);
    if (table)
        table->reloadData();
}

void OIPedagogiqueALaCarte::selectionnerHautUe()
{
    rechercherPlacements(QStringLiteral("VVrelRechercheUe"), QStringLiteral("mue"), ui_->oconstUeTCode, ui_->oconstUeTLibelle, rechHautUeEOD);
}

void OIPedagogiqueALaCarte::selectionnerHautEc()
{
    rechercherPlacements(QStringLiteral("VVrelRechercheEc"), QStringLiteral("mec"), ui_->oconstEcTCode, ui_->oconstEcTLibelle, rechHautEcEOD);
}

// Serves both placement searches: prefixeCle starts the key names, so "mue" gives mueCodeUpper and
// mueLibelleUpper, and "mec" gives the same pair for elements. When both fields are filled, a row
// must match both.
void OIPedagogiqueALaCarte::rechercherPlacements(const QString& entite, const QString& prefixeCle, const QLineEdit* champCode,
                                                 const QLineEdit* champLibelle, orm::DisplayGroup& trouves)
{
    KVAConversions k;
    const QString code = k.recupererChaine(champCode->text()), libelle = k.recupererChaine(champLibelle->text());
    // Without a criterion the search would return every placement of the year and parity. The
    // previous results stay in the list when it is refused.
    if (code.isEmpty() && libelle.isEmpty()) {
        ui::Alert::run(QStringLiteral("PROBLEME..."), QStringLiteral("Il faut saisir un CRITERE !"), QStringLiteral("OK"));
        return;
    }
    std::vector<QualifierPtr> q{Qualifier::parse(kAnneeParite, {app()->anneeReference(), mySemestre})};
    if (!code.isEmpty())
        q.push_back(Qualifier::parse(prefixeCle + QStringLiteral("CodeUpper like %@"), {prefixe(code)}));
    if (!libelle.isEmpty())
        q.push_back(Qualifier::parse(prefixeCle + QStringLiteral("LibelleUpper like %@"), {prefixe(libelle)}));
    remplir(trouves, chercher(entite, Qualifier::andOf(q)));
}

void OIPedagogiqueALaCarte::selectionnerBas()
{
    KVAConversions k;
    const QString nom = k.recupererChaine(ui_->oconstTNom->text()), grade = k.recupererChaine(ui_->oconstTGrade->text()),
                  abrev = k.recupererChaine(ui_->oconstTAbrev->text());
    const QVariant niveau = k.recupererEntier(ui_->oconstTNiveau->text());
    // Any one of the four fields is enough, the level included.
    if (foundation::isEmptyValue(niveau) && nom.isEmpty() && grade.isEmpty() && abrev.isEmpty()) {
        ui::Alert::run(QStringLiteral("PROBLEME..."), QStringLiteral("Il faut saisir un CRITERE !"), QStringLiteral("OK"));
        return;
    }
    // Only the year is fixed here: the semester parity plays no part in the choice of students.
    std::vector<QualifierPtr> q{Qualifier::parse(QStringLiteral("toVrelFormationAnnee.fannDebut = %@"), {app()->anneeReference()})};
    // Both names are tested in one parsed qualifier, so the "or" stays grouped when the criteria
    // are joined by "and". Split in two, they would require both names to match.
    if (!nom.isEmpty())
        q.push_back(Qualifier::parse(QStringLiteral("adrNom like %@ or etudNomMarital like %@"), {prefixe(nom), prefixe(nom)}));
    // The grade has no trailing star and must match as a whole: "L" does not find "LP", while the
    // name and the abbreviation match by their beginning.
    if (!grade.isEmpty())
        q.push_back(Qualifier::parse(QStringLiteral("fgraCode caseInsensitiveLike %@"), {Qualifier::escapeLikeText(grade.toUpper())}));
    if (!foundation::isEmptyValue(niveau))
        q.push_back(Qualifier::parse(QStringLiteral("idiplAnneeSuivie = %d"), {niveau.toInt()}));
    if (!abrev.isEmpty())
        q.push_back(Qualifier::parse(QStringLiteral("fdipAbreviation caseInsensitiveLike %@"), {prefixe(abrev)}));
    remplir(rechBasEOD, chercher(QStringLiteral("VrelInscriptionEtudiant"), Qualifier::andOf(q)));
}

// ---- baskets

QList<RecordPtr> OIPedagogiqueALaCarte::elementsDeLUe(const RecordPtr& ue)
{
    // The elements are fetched at each call, by the year, the current parity and the two keys that
    // place the unit.
    return chercher(QStringLiteral("VVrelRechercheEc"),
                    Qualifier::parse(kPlacement, {app()->anneeReference(), mySemestre, ue->valueForKey(QStringLiteral("mrueKey")),
                                                  ue->valueForKey(QStringLiteral("mrsemKey"))}));
}

void OIPedagogiqueALaCarte::mettreFeuillesDansPanierDuHautUe()
{
    // Both baskets are changed as local copies and stored once at the end, so the tables are not
    // reloaded for each unit.
    QList<RecordPtr> ues = panierHautUeEOD.allObjects(), ecs = panierHautEcEOD.allObjects();
    for (const RecordPtr& ue : rechHautUeEOD.selectedObjects()) {
        // A unit already in the basket is skipped together with its elements, so putting it again
        // does not bring back elements that were removed since.
        if (contient(ues, ue, kUe))
            continue;
        // An element may already be there from its own search, hence the test on each one.
        for (const RecordPtr& ec : elementsDeLUe(ue))
            if (!contient(ecs, ec, kEc))
                ecs << ec;
        ues << ue;
    }
    remplir(panierHautEcEOD, ecs);
    remplir(panierHautUeEOD, ues);
}

void OIPedagogiqueALaCarte::retirerFeuillesDuPanierDuHautUe()
{
    // The selection is copied first, because filling the basket at the end clears it.
    const QList<RecordPtr> choisies = panierHautUeEOD.selectedObjects();
    if (choisies.isEmpty())
        return;
    QList<RecordPtr> ecs = panierHautEcEOD.allObjects();
    // The elements to remove are those found at the unit's placement, not those that came in with
    // it: one added separately under the same unit goes too.
    for (const RecordPtr& ue : choisies)
        for (const RecordPtr& ec : elementsDeLUe(ue))
            ecs.removeIf([&](const RecordPtr& r) { return memes(r, ec, kEc); });
    QList<RecordPtr> ues = panierHautUeEOD.allObjects();
    ues.removeIf([&](const RecordPtr& r) { return choisies.contains(r); });
    remplir(panierHautEcEOD, ecs);
    remplir(panierHautUeEOD, ues);
}

void OIPedagogiqueALaCarte::mettreFeuillesDansPanierDuHautEc()
{
    // Putting an element does not put its unit: the unit basket is left as it is.
    QList<RecordPtr> ecs = panierHautEcEOD.allObjects();
    for (const RecordPtr& ec : rechHautEcEOD.selectedObjects())
        if (!contient(ecs, ec, kEc))
            ecs << ec;
    remplir(panierHautEcEOD, ecs);
}

// Tells whether an element may leave the basket. It may when its mtecChoix is "O"; otherwise it
// may only if its unit is not in the unit basket, so a unit that stays keeps its other elements.
// The baskets are only read here, the caller does the removal.
bool OIPedagogiqueALaCarte::retirerFeuillesDuPanierDuHautEcUe(const RecordPtr& ec)
{
    if (foundation::displayText(ec->valueForKeyPath(QStringLiteral("toVrelMaquetteTypeEc.mtecChoix"))) == QLatin1String("O"))
        return true;
    const QList<RecordPtr> ues = chercher(QStringLiteral("VVrelRechercheUe"),
                                          Qualifier::parse(kPlacement, {app()->anneeReference(), mySemestre, ec->valueForKey(QStringLiteral("mrueKey")),
                                                                        ec->valueForKey(QStringLiteral("mrsemKey"))}));
    if (ues.isEmpty())
        // Placed in the other parity: its unit is looked for in the basket by the element's own placement.
        ui::Alert::run(QStringLiteral("PROBLEME..."),
                       QStringLiteral("On ne retrouve pas l'U.E. de l'E.C. %1 dans ce semestre !")
                           .arg(foundation::displayText(ec->valueForKey(QStringLiteral("mecCode")))),
                       QStringLiteral("OK"));
    return !contient(panierHautUeEOD.allObjects(), ues.isEmpty() ? ec : ues.first(), kUe);
}

void OIPedagogiqueALaCarte::retirerFeuillesDuPanierDuHautEc()
{
    QList<RecordPtr> sortants;
    // All the selected rows are judged before any is removed, so each test sees the same baskets
    // and the order of the selection does not matter.
    for (const RecordPtr& ec : panierHautEcEOD.selectedObjects())
        if (retirerFeuillesDuPanierDuHautEcUe(ec))
            sortants << ec;
    // When no row may leave, the basket and its selection stay untouched.
    if (sortants.isEmpty())
        return;
    QList<RecordPtr> ecs = panierHautEcEOD.allObjects();
    ecs.removeIf([&](const RecordPtr& r) { return sortants.contains(r); });
    remplir(panierHautEcEOD, ecs);
    // This has to follow remplir: it reads the element basket as stored, and would otherwise still
    // find the elements just removed.
    verifierCoherenceDuPanierDuHautUe();
}

void OIPedagogiqueALaCarte::verifierCoherenceDuPanierDuHautUe()
{
    QList<RecordPtr> ues = panierHautUeEOD.allObjects();
    const qsizetype avant = ues.size();
    // The unit (12, 3) stays as long as one element in the basket has mrueKey 12 and mrsemKey 3.
    ues.removeIf([&](const RecordPtr& ue) { return !contient(panierHautEcEOD.allObjects(), ue, kUe); });
    // The basket is stored again only if a unit went, since storing it clears the selection.
    if (ues.size() != avant)
        remplir(panierHautUeEOD, ues);
}

void OIPedagogiqueALaCarte::mettreFeuillesDansPanierDuBas()
{
    // Students who left are not shown, and go at the basket's next change.
    QList<RecordPtr> etudiants = panierBasEOD.displayedObjects();
    // The test is made against the growing list, so a registration selected twice, or already in
    // the basket, is added once.
    for (const RecordPtr& e : rechBasEOD.selectedObjects())
        if (!contient(etudiants, e, kEtudiant))
            etudiants << e;
    remplir(panierBasEOD, etudiants);
}

void OIPedagogiqueALaCarte::retirerFeuillesDuPanierDuBas()
{
    // Taken before the basket is filled again, which clears the selection.
    const QList<RecordPtr> choisis = panierBasEOD.selectedObjects();
    QList<RecordPtr> etudiants = panierBasEOD.displayedObjects();
    etudiants.removeIf([&](const RecordPtr& r) { return choisis.contains(r); });
    remplir(panierBasEOD, etudiants);
}

// ---- registration

namespace {
// A row without its semester number is as incomplete as one without its key.
bool sansSemestre(const RecordPtr& r) { return foundation::isEmptyValue(r->valueForKey(QStringLiteral("msemOrdre"))); }
} // namespace

std::optional<QString> OIPedagogiqueALaCarte::traiterpanierHautUe() const
{
    QList<inscriptions::UeChainee> ues;
    for (const RecordPtr& r : panierHautUeEOD.displayedObjects()) {
        // The semester must be tested here: toInt() would turn a missing one into 0, which the
        // chain would accept as an ordinary field.
        if (sansSemestre(r))
            return std::nullopt;
        ues << inscriptions::UeChainee{r->valueForKey(QStringLiteral("mrueKey")), r->valueForKey(QStringLiteral("msemOrdre")).toInt()};
    }
    // An empty basket gives the chain "$" and not an absent one, so elements can be registered
    // without any unit.
    return inscriptions::chaineUes(ues);
}

std::optional<QString> OIPedagogiqueALaCarte::traiterpanierHautEc() const
{
    QList<inscriptions::EcChainee> ecs;
    for (const RecordPtr& r : panierHautEcEOD.displayedObjects()) {
        if (sansSemestre(r))
            return std::nullopt;
        ecs << inscriptions::EcChainee{r->valueForKey(QStringLiteral("mrueKey")), r->valueForKey(QStringLiteral("mrecKey")),
                                       r->valueForKey(QStringLiteral("msemOrdre")).toInt()};
    }
    return inscriptions::chaineEcs(ecs);
}

std::optional<QString> OIPedagogiqueALaCarte::traiterPanierBas(const QList<RecordPtr>& etudiants) const
{
    QVariantList numeros;
    // The value is passed on unconverted, so an empty number stays empty and cancels the chain
    // instead of becoming 0.
    for (const RecordPtr& r : etudiants)
        numeros << r->valueForKey(QStringLiteral("idiplNumero"));
    return inscriptions::chaineEtudiants(numeros);
}

QString OIPedagogiqueALaCarte::ligneIncomplete(const QList<RecordPtr>& etudiants) const
{
    const auto texte = [](const RecordPtr& r, const char* cle) { return foundation::displayText(r->valueForKey(QLatin1String(cle))); };
    const QString message = QStringLiteral("Une ligne du panier des %1 n'a pas de clef valide (%2) : rien n'a ete inscrit !");
    // Each row is encoded alone to find the first one that cannot go into a chain. The 1 stands in
    // for the semester, which sansSemestre has just tested, so a failure here comes from a key.
    // Units are tested before elements, and elements before students.
    for (const RecordPtr& r : panierHautUeEOD.displayedObjects())
        if (sansSemestre(r) || !inscriptions::chaineUes({{r->valueForKey(QStringLiteral("mrueKey")), 1}}))
            return message.arg(QStringLiteral("U.E."), texte(r, "mueCode"));
    for (const RecordPtr& r : panierHautEcEOD.displayedObjects())
        if (sansSemestre(r) || !inscriptions::chaineEcs({{r->valueForKey(QStringLiteral("mrueKey")), r->valueForKey(QStringLiteral("mrecKey")), 1}}))
            return message.arg(QStringLiteral("E.C."), texte(r, "mecCode"));
    for (const RecordPtr& r : etudiants)
        if (!inscriptions::chaineEtudiants({r->valueForKey(QStringLiteral("idiplNumero"))}))
            return message.arg(QStringLiteral("Etudiants"), inscriptions::identite(r));
    // An empty text means that no single row was found at fault; the caller then shows a general
    // message.
    return {};
}

void OIPedagogiqueALaCarte::associerPaniers()
{
    if ((panierHautUeEOD.count() == 0 && panierHautEcEOD.count() == 0) || panierBasEOD.count() == 0) {
        ui::Alert::run(kImpossible, kRien, QStringLiteral("OK"));
        return;
    }
    Superviseur* s = app();
    if (!s)
        return;
    // Each student is registered only on a diploma year the user may write.
    const QList<RecordPtr> etudiants = inscriptions::etudiantsAutorises(*s, panierBasEOD.displayedObjects());
    // The refused students have already been named in an alert, so nothing more is said. If some
    // remain, the registration goes on with them alone.
    if (etudiants.isEmpty())
        return;
    // The chains are made before the question: a row that cannot go into one is named, and
    // nothing is asked nor written.
    const auto ues = traiterpanierHautUe(), ecs = traiterpanierHautEc(), bas = traiterPanierBas(etudiants);
    if (!ues || !ecs || !bas) {
        const QString message = ligneIncomplete(etudiants);
        ui::Alert::run(kImpossible, message.isEmpty() ? QStringLiteral("Une ligne des paniers n'a pas de clef valide : rien n'a ete inscrit !") : message,
                       QStringLiteral("OK"));
        return;
    }
    // OUI is the second button and gives Alternate; any other answer stops before anything is
    // written.
    if (ui::Alert::run(QStringLiteral("CONFIRMATION"), QStringLiteral("Voulez-vous VRAIMENT associer les Paniers (Inscription des Etudiants) ?"),
                       QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    QVariantMap arguments = inscriptions::argumentsAudit(*s);
    // The three optionals can be read here because the test above returned if one was absent.
    arguments.insert({{QStringLiteral("mruechaine"), *ues},
                      {QStringLiteral("mrecchaine"), *ecs},
                      {QStringLiteral("idiplchaine"), *bas},
                      {QStringLiteral("fannkey"), s->anneeReference()}});
    // The procedure audits each registration it makes; the baskets stay as they are.
    if (!s->superDataBus()->executerProcedure(QStringLiteral("pLmdInsIueCarte"), arguments))
        return;
    using namespace inscriptions::tables;
    // These three names are among those of tables::inscriptions(), which the registration form's
    // route listens to.
    for (const QString& table : {Ue, Ec, EcCarte})
        s->mettreAJourLesAutresModules(table);
}

// ---- tables

void OIPedagogiqueALaCarte::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    // The student branch below dereferences the group, so a table without one is left as it is.
    if (!table || !table->displayGroup())
        return;
    // The two student tables go through the helper that also receives their group; the unit and
    // element tables get only the row background.
    if (table == ui_->rechBasTBV || table == ui_->panierBasTBV)
        ControlHelpers::tableViewWillDisplayCell(table, cell, column, row, table->displayGroup());
    else
        ControlHelpers::fondDeLigne(table, cell, row);
}
