/*
 * Builds and edits a grid whose rows are students and whose columns are the element placements of
 * one track in one semester. Data flows down a chain: the diploma gives the keys, the semester
 * gives the tracks, the track gives elements_ and its units, and these give the columns. A change
 * enters the chain at its own level and redoes what lies below, with combo signals blocked during
 * refills so the grid is not rebuilt halfway. Rows are coloured before registrations are placed,
 * and the colour later decides whether a click is accepted. An accepted click ends in a stored
 * procedure chosen by the option.
 */
#include "OIPedagogiqueEc.h"

#include "OIPedagogiqueParcours.h"

#include "ControlHelpers.h"
#include "ModeleInscriptions.h"
#include "Superviseur.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueEcAutres.h"
#include "ui_OIPedagogiqueEcChoix.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLayout>
#include <QSignalBlocker>

using orm::Qualifier;
using orm::RecordPtr;
using orm::SortOrdering;

namespace {
Superviseur* app() { return Superviseur::superviseur(); }

QString texte(const RecordPtr& r, const QString& cle) { return foundation::displayText(r->valueForKeyPath(cle)); }

} // namespace

OIPedagogiqueEc::OIPedagogiqueEc(QObject* parent, const GenreEc& genre) : OIPedagogiqueGrille(parent), genre_(genre)
{
    // The fetch in selectionnerUes uses these same orderings. Unit order comes first, so the
    // elements of a unit stand side by side and the unit list, built in order of first appearance,
    // follows the curriculum.
    colonneEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("mrueOrdre")), SortOrdering::ascending(QStringLiteral("mueCode")),
                                  SortOrdering::ascending(QStringLiteral("mrecOrdre")), SortOrdering::ascending(QStringLiteral("mecCode"))});
}

OIPedagogiqueEc::~OIPedagogiqueEc() = default;

// Called by each window's constructor once its form is set up, since every widget but optionCadre
// is used without a test. When optionCadre is null, oconstTOption_ stays null, which is why the
// other methods test it.
void OIPedagogiqueEc::lierEc(const Vues& v, QComboBox* parcours, QComboBox* ue, QWidget* choixCadre, QWidget* optionCadre)
{
    lier(v);
    oconstTParcours_ = parcours;
    oconstTUe_ = ue;
    oconstTChoix_ = choixEnLigne(choixCadre, QStringLiteral("oconstTChoix"), {QStringLiteral("Tous les E.C."), QStringLiteral("E.C. de l'U.E.")});
    connect(oconstTChoix_, &ui::Matrix::action, this, [this] { choixWillChange(); });
    if (optionCadre) {
        oconstTOption_ = choixEnLigne(optionCadre, QStringLiteral("oconstTOption"), {QStringLiteral("Inscrits au parcours"), QStringLiteral("Tous les étudiants")});
        connect(oconstTOption_, &ui::Matrix::action, this, [this] { optionWillChange(); });
    }
    // currentIndexChanged also fires when code changes the index, not just the user. The methods
    // that refill these combos therefore block their signals first.
    connect(oconstTParcours_, &QComboBox::currentIndexChanged, this, [this] { comboBoxSelectionDidChange(oconstTParcours_); });
    connect(oconstTUe_, &QComboBox::currentIndexChanged, this, [this] { comboBoxSelectionDidChange(oconstTUe_); });
}

void OIPedagogiqueEc::load()
{
    OIPedagogiqueGrille::load();
    myChoix = 0;
    myOption = 0;
    if (oconstTOption_)
        oconstTOption_->setEnabled(false);
}

void OIPedagogiqueEc::ouvrirMatrices()
{
    // An enabled open button means the grid is still closed. Comparing its state before and after
    // the base call tells whether the grid really opened, and only then is the option released.
    const bool ferme = ouvrirButton_->isEnabled();
    OIPedagogiqueGrille::ouvrirMatrices();
    if (ferme && !ouvrirButton_->isEnabled() && oconstTOption_)
        oconstTOption_->setEnabled(true);
}

void OIPedagogiqueEc::fermerMatrices()
{
    oconstTSemestre_->setEnabled(true);
    choixMatrix_->setEnabled(false);
    if (oconstTOption_) {
        // Back to the students of the track, as the user would choose it.
        oconstTOption_->selectCellAtRow(0, 0);
        // Selecting the cell is followed by an explicit call so that myOption and the row colours
        // follow. If the option was already at 0, the call returns without reading anything.
        optionWillChange();
        oconstTOption_->setEnabled(false);
    }
    ouvrirButton_->setEnabled(true);
    fermerButton_->setEnabled(false);
}

// The key is the third part of the item text, index 2 after the code and the label. An item built
// from a code, a label and key 42 gives 42, so the order of the parts in selectionnerParcours must
// not change alone.
int OIPedagogiqueEc::parcoursChoisi() const { return ControlHelpers::recupererValeur(2, oconstTParcours_).toInt(); }

int OIPedagogiqueEc::ueChoisie() const { return ControlHelpers::recupererValeur(2, oconstTUe_).toInt(); }

// The kind's condition is joined to the format text itself, so it must be a complete condition
// that can follow "and". The three arguments fill the placeholders from left to right:
// specialisation, track, year.
orm::QualifierPtr OIPedagogiqueEc::qualifierElements() const
{
    return Qualifier::parse(QStringLiteral("fspnKey = %@ and mrsemKey = %d and fannKey = %@ and ") + genre_.types, {myKey, parcoursChoisi(), myYear});
}

void OIPedagogiqueEc::configurerMatrices()
{
    const RecordPtr diplome = app()->diplomeReference();
    myKey = diplome->valueForKey(QStringLiteral("fspnKey"));
    myYear = diplome->valueForKey(QStringLiteral("fannKey"));
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));
    // Both blockers last until the end of the method. Without them, each clear, insertion or index
    // change below could call comboBoxSelectionDidChange and rebuild the grid from half-filled
    // lists.
    const QSignalBlocker a(oconstTParcours_), b(oconstTUe_);
    // The order matters: the tracks are filtered by semester, the units are read for the chosen
    // track, and the grid takes its columns from the elements read with the units.
    selectionnerSemestres();
    selectionnerParcours();
    selectionnerUes();
    reactualiserMatrices();
}

// Runs the same chain as configurerMatrices from the tracks down. The diploma's keys are kept, as
// they do not depend on the semester.
void OIPedagogiqueEc::changerDeSemestre()
{
    const QSignalBlocker a(oconstTParcours_), b(oconstTUe_);
    selectionnerParcours();
    selectionnerUes();
    reactualiserMatrices();
}

void OIPedagogiqueEc::selectionnerParcours()
{
    // One item per placement of a valid track in the semester. The key kept in the item is that of
    // the placement, mrsemKey, and not that of the track, because elements and registrations are
    // searched by it.
    const auto placements = app()->superDataBus()->fetchEntityName(
        QStringLiteral("VrelMaquetteRepartitionSem"),
        Qualifier::parse(QStringLiteral("toVrelMaquetteParcours.fspnKey = %@ and toVrelMaquetteParcours.mparValidite = 'O' and "
                                        "toVrelMaquetteSemestre.msemOrdre = %d and fannKey = %@"),
                         {myKey, mySemestre, myYear}),
        {SortOrdering::ascending(QStringLiteral("mparKey"))});
    oconstTParcours_->clear();
    oconstTParcours_->setEditText(QString());
    const QString sep = ControlHelpers::itemSeparator();
    for (const RecordPtr& r : placements)
        oconstTParcours_->addItem(texte(r, QStringLiteral("toVrelMaquetteParcours.mparCode")) + sep
                                  + texte(r, QStringLiteral("toVrelMaquetteParcours.mparLibelle")) + sep + texte(r, QStringLiteral("mrsemKey")));
    oconstTParcours_->setCurrentIndex(oconstTParcours_->count() > 0 ? 0 : -1);
}

void OIPedagogiqueEc::selectionnerUes()
{
    oconstTUe_->clear();
    // Emptied before the test on the tracks, so that a semester without a track leaves no columns
    // from the previous one.
    elements_.clear();
    if (oconstTParcours_->count() > 0) {
        elements_ = app()->superDataBus()->fetchEntityName(QStringLiteral("VVrelMaquetteEc"), qualifierElements(), colonneEOD_.sortOrderings());
        const QString sep = ControlHelpers::itemSeparator();
        QStringList unites;
        for (const RecordPtr& r : elements_) {
            const QString u = texte(r, QStringLiteral("toVrelMaquetteUe.mueCode")) + sep + texte(r, QStringLiteral("toVrelMaquetteUe.mueLibelle")) + sep
                + texte(r, QStringLiteral("mrueKey"));
            // The text compared includes mrueKey, so two units with the same code and label but
            // different keys both stay in the list. Elements in units A, A and B give two items, A
            // then B.
            if (!unites.contains(u))
                unites << u;
        }
        oconstTUe_->addItems(unites);
    }
    oconstTUe_->setCurrentIndex(oconstTUe_->count() > 0 ? 0 : -1);
}

// Rebuilds the grid from elements_ without reading the elements again. Rows and columns must both
// be set before initialiserMatrices, and affecterMatrices comes last because it colours and fills
// what the earlier steps laid out.
void OIPedagogiqueEc::reactualiserMatrices()
{
    nettoyerMatrices();
    selectionnerLignes();
    selectionnerColonnes();
    initialiserMatrices();
    affecterMatrices();
}

void OIPedagogiqueEc::selectionnerColonnes()
{
    // The track's elements were read with the unit list: the columns are all of them or one unit's.
    QList<RecordPtr> colonnes;
    // -1 stands for no filter. With myChoix at 1 and unit 12 chosen, only the elements whose
    // mrueKey is 12 become columns; with myChoix at 0 the unit combo is ignored.
    const int ue = myChoix == 1 && oconstTUe_->count() > 0 ? ueChoisie() : -1;
    for (const RecordPtr& r : elements_)
        if (ue < 0 || r->valueForKey(QStringLiteral("mrueKey")).toInt() == ue)
            colonnes << r;
    colonneEOD_.setObjectArray({});
    colonneEOD_.setObjectArray(colonnes);
}

QString OIPedagogiqueEc::texteColonne(const RecordPtr& r) const
{
    // The header takes three lines: order 2 in unit U1 ends with "(C2 - U1)". The four texts go in
    // through a single arg call, so a percent sign followed by a digit in a label is not taken for
    // a placeholder.
    return QStringLiteral("%1\n%2\n(C%3 - %4)")
        .arg(texte(r, QStringLiteral("mecCode")), texte(r, QStringLiteral("mecLibelle")), texte(r, QStringLiteral("mrecOrdre")),
             texte(r, QStringLiteral("mueCode")));
}

QString OIPedagogiqueEc::tableInscriptions() const { return inscriptions::tables::Ec; }

// An empty text means the grid has columns and there is nothing to explain. Otherwise a semester
// without tracks is told apart from a track without elements of this window's kind.
QString OIPedagogiqueEc::raisonGrilleVide() const
{
    if (!sansColonne())
        return {};
    if (oconstTParcours_->count() == 0)
        return QStringLiteral("Aucun parcours valide au semestre %1 : la grille n'a aucune colonne.").arg(mySemestre);
    // The unit list holds only units with elements of the kind: an empty grid is the track's.
    return QStringLiteral("Le parcours %1 n'a aucun %2 au semestre %3 : la grille n'a aucune colonne.")
        .arg(ControlHelpers::recupererValeur(1, oconstTParcours_), genre_.libelle)
        .arg(mySemestre);
}

// affecterMatrices names the same field, mrecKey, to placerInscriptions, so the two must change
// together.
int OIPedagogiqueEc::tagColonne(const RecordPtr& r) const { return r->valueForKey(QStringLiteral("mrecKey")).toInt(); }

// Columns share a key when they have both the same unit and the same order: unit 7 with order 2
// gives "7/2".
QVariant OIPedagogiqueEc::cleCouleur(const RecordPtr& r) const
{
    return QStringLiteral("%1/%2").arg(texte(r, QStringLiteral("mueKey")), texte(r, QStringLiteral("mrecOrdre")));
}

void OIPedagogiqueEc::affecterMatrices()
{
    if (sansLigne())
        return;
    const int lignes = ligneEOD_.displayedObjects().size();
    // Students not registered to the track show in red while the option asks for the track.
    QList<bool> inscrits(lignes, myOption != 0);
    // With the option on all students, every row already starts as registered and this read is
    // skipped.
    if (myOption == 0) {
        KVADataBusOC* bus = app()->superDataBus();
        // The callback receives bare values by position, so the index of the student number is
        // looked up once before the rows are read.
        const int idipl = bus->dataBusModel().entityOrThrow(QStringLiteral("VrelInscriptionSemestre")).attributeIndex(QStringLiteral("idiplNumero"));
        // A read that fails (after its alert) shows every row red, as an empty one.
        if (!bus->parcourirEntityName(QStringLiteral("VrelInscriptionSemestre"), Qualifier::parse(QStringLiteral("mrsemKey = %d"), {parcoursChoisi()}),
                                      [&](const QVariant* valeurs) {
                                          // A student registered to the track may have no row in
                                          // this grid; the negative index leaves him out.
                                          if (const int i = ligneDe(valeurs[idipl]); i >= 0)
                                              inscrits[i] = true;
                                      }))
            inscrits.fill(false);
    }
    // Done before the test on the columns, so the rows get their colour even when the track has no
    // element to show.
    for (int i = 0; i < lignes; ++i)
        colorerLigne(i, inscrits[i] ? Qt::black : Qt::red);
    if (sansColonne())
        return;
    // The registrations of every element of the track's semester, in its parity, in one fetch.
    placerInscriptions(QStringLiteral("VVrelInscritsEcGrille"),
                       Qualifier::parse(QStringLiteral("mrsemKey = %d and imrecSemestre = %d"), {parcoursChoisi(), inscriptions::parite(mySemestre)}),
                       QStringLiteral("mrecKey"));
}

// The colour set by affecterMatrices is the only record of who is outside the track, so changing
// that red means changing this test too. When the option admits all students, every row is black
// and the click goes through.
bool OIPedagogiqueEc::accepterChangement(int i, int)
{
    if (ligneMatrix_->cellAt(i, 0).textColor() != QColor(Qt::red))
        return true;
    ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("Cet Etudiant n'est pas inscrit dans ce PARCOURS"), QStringLiteral("OK"));
    return false;
}

bool OIPedagogiqueEc::validerMatrices(int i, int j, int etat)
{
    const RecordPtr e = etudiant(i), p = placement(j);
    QVariantMap avec{{QStringLiteral("idiplnumero"), e->valueForKey(QStringLiteral("idiplNumero"))},
                     {QStringLiteral("mruekey"), p->valueForKey(QStringLiteral("mrueKey"))},
                     {QStringLiteral("mreckey"), p->valueForKey(QStringLiteral("mrecKey"))},
                     {QStringLiteral("msemordre"), mySemestre},
                     {QStringLiteral("fannkey"), myYear},
                     {QStringLiteral("etat"), etat}};
    // The default exemption is that of a new registration: an unregistration sends none.
    if (etat == 1)
        avec.insert(QStringLiteral("imrecdispense"),
                    inscriptions::dispenseParDefaut(e->valueForKey(QStringLiteral("idiplTypeInscription")), e->valueForKey(QStringLiteral("resCode"))));
    const QList<qlonglong> etudiants{e->valueForKey(QStringLiteral("idiplNumero")).toLongLong()};
    // The option picks the procedure. The one for students who may be outside the track also
    // receives the key of the chosen track.
    if (myOption == 0)
        return executerSousVersions(QStringLiteral("pLmdInsIec"), avec, etudiants);
    avec.insert(QStringLiteral("mrsemkey"), parcoursChoisi());
    return executerSousVersions(QStringLiteral("pLmdInsIecSpecial"), avec, etudiants);
}

// Choosing the cell already active changes nothing and costs no read. Otherwise elements_ already
// holds the whole track, so only the columns need narrowing or widening.
void OIPedagogiqueEc::choixWillChange()
{
    QAbstractButton* c = oconstTChoix_->selectedCell();
    if (!c || ui::Matrix::tag(c) == myChoix)
        return;
    myChoix = ui::Matrix::tag(c);
    reactualiserMatrices();
}

void OIPedagogiqueEc::optionWillChange()
{
    if (!oconstTOption_)
        return;
    QAbstractButton* c = oconstTOption_->selectedCell();
    if (!c || ui::Matrix::tag(c) == myOption)
        return;
    myOption = ui::Matrix::tag(c);
    // Goes through the path of a track change, which reads the units and elements again, puts the
    // unit combo back on its first item and recolours the rows for the new option.
    comboBoxSelectionDidChange(oconstTParcours_);
}

void OIPedagogiqueEc::comboBoxSelectionDidChange(QComboBox* combo)
{
    if (combo == oconstTUe_) {
        // While all elements are shown, the unit has no effect on the columns, so the grid is left
        // alone.
        if (myChoix != 0)
            reactualiserMatrices();
        return;
    }
    if (combo != oconstTParcours_)
        return;
    {
        // The block ends before the grid is rebuilt. Refilling the unit combo unblocked would come
        // back into this method for the unit and could build the grid twice.
        const QSignalBlocker b(oconstTUe_);
        selectionnerUes();
    }
    reactualiserMatrices();
}

// ---------------------------------------------------------------------------------------------
// The two windows

OIPedagogiqueEcChoix::OIPedagogiqueEcChoix(QObject* parent)
    : OIPedagogiqueEc(parent, {QStringLiteral("OIPedagogiqueEcChoix"), QStringLiteral("toVrelMaquetteTypeEc.mtecChoix = 'O'"), true, QStringLiteral("E.C. à choix")})
{
    // The form object holds only pointers to its widgets, so it can go out of scope once lierEc
    // has kept those it needs.
    Ui::OIPedagogiqueEcChoix f;
    const Vues v = monter(f);
    lierEc(v, f.oconstTParcours, f.oconstTUe, f.choixCadre, f.optionCadre);
}

OIPedagogiqueEcChoix::~OIPedagogiqueEcChoix() = default;

OIPedagogiqueEcAutres::OIPedagogiqueEcAutres(QObject* parent)
    : OIPedagogiqueEc(parent, {QStringLiteral("OIPedagogiqueEcAutres"), QStringLiteral("toVrelMaquetteTypeEc.mtecChoix <> 'O'"), false, QStringLiteral("E.C. hors choix")})
{
    Ui::OIPedagogiqueEcAutres f;
    const Vues v = monter(f);
    // With no option frame, optionWillChange returns at once and myOption keeps the 0 set by load,
    // so registrations use the procedure for students of the track.
    lierEc(v, f.oconstTParcours, f.oconstTUe, f.choixCadre, nullptr);
}

OIPedagogiqueEcAutres::~OIPedagogiqueEcAutres() = default;

// No window is built here: each factory creates one for the module it is given when it is called.
void enregistrerFenetresGrilles()
{
    enregistrerFenetre(QStringLiteral("OIPedagogiqueParcours"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<FenetreGrille<OIPedagogiqueParcours>>(g); });
    enregistrerFenetre(QStringLiteral("OIPedagogiqueEcChoix"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<FenetreGrille<OIPedagogiqueEcChoix>>(g); });
    enregistrerFenetre(QStringLiteral("OIPedagogiqueEcAutres"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<FenetreGrille<OIPedagogiqueEcAutres>>(g); });
}
