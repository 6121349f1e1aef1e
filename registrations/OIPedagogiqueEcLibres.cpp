/*
 * Lists the free elements of the reference year taught in one semester parity, and registers a
 * student to one of them or takes him off. The chosen element drives the two other lists, the
 * places where it is offered and the students registered to it, and elementChange keeps all three
 * in step through myPrimaryKey. Both actions first call verifierConstantes, which leaves the
 * matching placements in myResult and the student's versions in versionsEtudiant_ for the stored
 * procedure. A success is logged and announced to the other modules by conclure; a refusal over
 * versions makes the lists read again.
 */
#include "OIPedagogiqueEcLibres.h"

#include "ControlHelpers.h"
#include "ControleurSaisie.h"
#include "InscriptionsCarte.h"
#include "ModeleInscriptions.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueEcLibres.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

using orm::Qualifier;
using orm::RecordPtr;

namespace {

const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kRien = QStringLiteral("Il n'y a rien dans la selection !");

// A null record gives an empty text, so messages can be built from a selection that may be
// missing.
QString texte(const RecordPtr& r, const char* cle) { return r ? foundation::displayText(r->valueForKeyPath(QLatin1String(cle))) : QString(); }

// Zero counts as no key because elementChange uses it when no element is selected. An empty value
// and a text that is not a number end up the same way.
bool sansCle(const QVariant& cle) { return foundation::isEmptyValue(cle) || cle.toLongLong() == 0; }

} // namespace

OIPedagogiqueEcLibres::OIPedagogiqueEcLibres(QObject* parent) : OIPedagogiqueParite(parent), ui_(std::make_unique<Ui::OIPedagogiqueEcLibres>())
{
    // The panel has no parent widget and is a window of its own.
    auto* panneau = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(panneau);
    monter(panneau, ui_->semestreZone, ui_->oconstTTitre);

    const QString diplome = QStringLiteral("toVrelFormationSpecialisation.toVrelFormationDiplome.");
    oconstEOD.setSortOrderings(tri({QStringLiteral("mecCode"), QStringLiteral("fdscCode")}));
    presenceEOD.setSortOrderings(tri({QStringLiteral("mueCode"), diplome + QStringLiteral("fgraCode"), diplome + QStringLiteral("fdipAbreviation"),
                                      QStringLiteral("fhabNiveau"), QStringLiteral("mparLibelle")}));
    inscritEOD.setSortOrderings(tri({QStringLiteral("etudLibelle"), QStringLiteral("idiplLibelle")}));

    preparer(ui_->oconstTBV, &oconstEOD, {colonne("mecCode", "E.C.", 90), colonne("mecLibelle", "Libellé", 200), colonne("fdscCode", "Discipline", 70)},
             false);
    preparer(ui_->presenceTBV, &presenceEOD,
             {colonne("mueCode", "U.E.", 80), colonne("toVrelFormationSpecialisation.toVrelFormationDiplome.fgraCode", "Grade", 45),
              colonne("toVrelFormationSpecialisation.toVrelFormationDiplome.fdipAbreviation", "Diplôme", 70), colonne("fhabNiveau", "Niv.", 35),
              colonne("mparLibelle", "Parcours", 150), colonne("msemOrdre", "Sem.", 35)},
             false);
    preparer(ui_->inscritTBV, &inscritEOD,
             {colonne("etudLibelle", "Etudiant", 180), colonne("idiplLibelle", "Diplôme", 110), colonne("imrapDispense", "Disp.", 40),
              colonne("imrecCarte", "Carte", 40)},
             false);
    ui_->oconstTBV->setFont(QFont(QStringLiteral("Helvetica"), 12, QFont::Bold));
    ui_->oconstTBV->verticalHeader()->setDefaultSectionSize(15);

    // The element table is not connected here: its selection arrives through
    // tableViewSelectionDidChange.
    connect(oconstTSemestre_, &ui::Matrix::action, this, [this](QAbstractButton*) { semestreWillChange(); });
    connect(ui_->oconstBAjouter, &QPushButton::clicked, this, &OIPedagogiqueEcLibres::ajouterConstante);
    connect(ui_->oconstBSupprimer, &QPushButton::clicked, this, &OIPedagogiqueEcLibres::supprimerConstante);
}

// detruire runs in the destructor body, while ui_ and the display lists still exist, since members
// are destroyed only afterwards.
OIPedagogiqueEcLibres::~OIPedagogiqueEcLibres() { detruire(); }

void OIPedagogiqueEcLibres::load()
{
    // The picker is created once and kept by later loads; as a child of this object it is deleted
    // with it. Without a supervisor there is no picker, and ajouterConstante then answers that no
    // student was entered.
    if (!toUtilEtudiants_ && app()) {
        // The picker searches the administrative registrations of the reference year.
        toUtilEtudiants_ = new UtilEtudiants(app()->contexteSaisie(), this);
        toUtilEtudiants_->attacherFormulaire(oconstPanel_);
        toUtilEtudiants_->load();
        toUtilEtudiants_->loadNotifications();
    }
    charger();
}

void OIPedagogiqueEcLibres::afficher()
{
    if (!peutAfficher())
        return;
    // The semester comes before the lists, which are filtered by it, and the window is shown only
    // once they are filled.
    selectionnerSemestres();
    selectionnerEOD();
    montrer();
}

void OIPedagogiqueEcLibres::semestreWillChange()
{
    // When the parity stays the same, the lists and their selection are left as they are.
    if (changerDeParite())
        selectionnerEOD();
}

// ---- lists

QList<RecordPtr> OIPedagogiqueEcLibres::chercher(const QString& entite, const QString& format, const QVariantList& arguments)
{
    return chercher(entite, Qualifier::parse(format, arguments));
}

void OIPedagogiqueEcLibres::selectionnerEOD()
{
    // The selection and the key are dropped before the new read, so nothing refers to an element
    // that may not be in the next list.
    ui_->oconstTBV->deselectAll();
    oconstEOD.clearSelection();
    myPrimaryKey = 0;
    const QVariant annee = app() ? app()->anneeReference() : QVariant();
    // Every semester of the parity, however far in the curriculum: the semesters of the free
    // elements in one fetch, their elements in another.
    QSet<qlonglong> delaParite;
    // mySemestre holds a parity here, not a semester number: semesters 1, 3 and 5 are kept or
    // dropped together. The set holds an element once even if it is organised in several of them.
    for (const RecordPtr& o : chercher(QStringLiteral("VrelMaquetteOrganisationEc"),
                                       QStringLiteral("toVrelMaquetteEc.fannKey = %@ and toVrelMaquetteEc.mecLibre = 'O'"), {annee}))
        if (inscriptions::parite(o->valueForKey(QStringLiteral("moecSemestre")).toInt()) == mySemestre)
            delaParite.insert(o->valueForKey(QStringLiteral("mecKey")).toLongLong());
    QList<RecordPtr> libres;
    // With no element in the parity, the second fetch is skipped. Its condition on year and free
    // elements repeats that of the first, so a change to one must be made to the other.
    if (!delaParite.isEmpty())
        for (const RecordPtr& e : chercher(QStringLiteral("VrelMaquetteEc"), QStringLiteral("fannKey = %@ and mecLibre = 'O'"), {annee}))
            if (delaParite.contains(e->valueForKey(QStringLiteral("mecKey")).toLongLong()))
                libres << e;
    oconstEOD.setObjectArray(libres);
    ui_->oconstTBV->reloadData();
    // Called directly so that the two dependent lists are refreshed, or emptied, for the new
    // element list whether or not a row is selected.
    elementChange();
}

// The old selection is cleared before the rows are replaced, so it cannot point into the new list.
// Without a key the list is emptied and nothing is read.
void OIPedagogiqueEcLibres::selectionnerPresences(const QVariant& mecKey)
{
    ui_->presenceTBV->deselectAll();
    presenceEOD.clearSelection();
    presenceEOD.setObjectArray(sansCle(mecKey) ? QList<RecordPtr>{}
                                               : chercher(QStringLiteral("VVrelRechercheEc"), QStringLiteral("fannKey = %@ and mecKey = %@ and msemParite = %d"),
                                                          {app()->anneeReference(), mecKey, mySemestre}));
    ui_->presenceTBV->reloadData();
}

void OIPedagogiqueEcLibres::selectionnerInscrits(const QVariant& mecKey)
{
    ui_->inscritTBV->deselectAll();
    inscritEOD.clearSelection();
    inscritEOD.setObjectArray(sansCle(mecKey) ? QList<RecordPtr>{}
                                              : chercher(QStringLiteral("VVrelInscritsEc"), QStringLiteral("fannKey = %@ and mecKey = %@ and mrapSemestre = %d"),
                                                         {app()->anneeReference(), mecKey, mySemestre}));
    // The counters through the list's own filter, which then shows every registered student again.
    auto compter = [this](const QString& codes) {
        inscritEOD.setQualifier(Qualifier::parse(codes));
        inscritEOD.updateDisplayedObjects();
        return inscritEOD.count();
    };
    const int dispenses = compter(QStringLiteral("imrapDispense = 4 or imrapDispense = 5 or imrapDispense = 6 or imrapDispense = 7 or "
                                                 "imrapDispense = 12 or imrapDispense = 13 or imrapDispense = 14 or imrapDispense = 15"));
    // No code appears in both groups, so a student is counted at most once and the remainder below
    // is right: 30 registered with 4 in the first group and 3 in the second leave 23.
    const int demissions = compter(QStringLiteral("imrapDispense = 1 or imrapDispense = 3 or imrapDispense = 8 or imrapDispense = 9 or imrapDispense = 99"));
    // Must come before the remainder is worked out, as count() has to cover the whole list again.
    // Left in place, the last filter would also hide the other students from the table.
    inscritEOD.setQualifier(nullptr);
    inscritEOD.updateDisplayedObjects();
    ui_->nbDispense->setText(QString::number(dispenses));
    ui_->nbDemission->setText(QString::number(demissions));
    ui_->nbRestant->setText(QString::number(inscritEOD.count() - dispenses - demissions));
    ui_->inscritTBV->reloadData();
}

RecordPtr OIPedagogiqueEcLibres::elementChoisi() const { return oconstEOD.selectedObject(); }

void OIPedagogiqueEcLibres::elementChange()
{
    const RecordPtr ec = elementChoisi();
    // With no element selected the key becomes 0, which sansCle turns into two empty lists.
    myPrimaryKey = ec ? ec->valueForKey(QStringLiteral("mecKey")) : QVariant(0);
    selectionnerPresences(myPrimaryKey);
    selectionnerInscrits(myPrimaryKey);
}

void OIPedagogiqueEcLibres::rafraichirElements(const QString& table)
{
    if (table != inscriptions::tables::EcLibre)
        return;
    // elementChange clears the selection, so the row number is saved first. With five students and
    // row 4 selected, a removal leaves rows 0 to 3 and the selection goes to row 0; row 2 would
    // stay row 2, now showing whoever has moved there.
    const int ligne = ui_->inscritTBV->selectedRow();
    elementChange();
    if (ligne >= 0 && inscritEOD.count() > 0)
        ui_->inscritTBV->selectRow(ligne < inscritEOD.count() ? ligne : 0, false);
}

// ---- actions

void OIPedagogiqueEcLibres::apresRefus()
{
    // Another user changed the student since he was read: the lists show what is stored.
    if (refusPourVersion(app()->superDataBus()->myExecutedProcResult()))
        rafraichirElements(inscriptions::tables::EcLibre);
}

// Mode 1 prepares an addition and needs a student in the picker; mode 0 prepares a removal and
// needs a selected row in the registered list. Neither is tested before use here, so the callers
// check them first. True lets the caller go on, but myResult may then still be empty and has to be
// tested.
bool OIPedagogiqueEcLibres::verifierConstantes(int mode)
{
    const QVariant annee = app()->anneeReference();
    if (mode == 1) {
        const RecordPtr etudiant = toUtilEtudiants_ ? toUtilEtudiants_->selection() : nullptr;
        myResult = chercher(QStringLiteral("VVrelMaquetteEtudiant"),
                            QStringLiteral("fannKey = %@ and idiplNumero = %@ and fspnKey = %@ and mrapSemestre = %d and mecKey = %@"),
                            {annee, etudiant->valueForKey(QStringLiteral("idiplNumero")), etudiant->valueForKey(QStringLiteral("fspnKey")), mySemestre,
                             myPrimaryKey});
    } else {
        // A removal looks among the registrations à la carte for the element, where an addition
        // looks in the student's own curriculum.
        myResult = chercher(QStringLiteral("VVrelInscritsEcCarte"),
                            QStringLiteral("fannKey = %@ and idiplNumero = %@ and imrecSemestre = %d and toVrelMaquetteRepartitionEc.mecKey = %@"),
                            {annee, inscritEOD.selectedObject()->valueForKey(QStringLiteral("idiplNumero")), mySemestre, myPrimaryKey});
    }
    const RecordPtr lu = mode == 1 ? (toUtilEtudiants_ ? toUtilEtudiants_->selection() : nullptr) : inscritEOD.selectedObject();
    // Read before any question is put to the user, and sent later as versionchaine. A change made
    // by someone else while a dialog is open can then lead to a refusal instead of being
    // overwritten.
    versionsEtudiant_ = lu ? versionsDeLEtudiant(*app()->superDataBus(), lu->valueForKey(QStringLiteral("idiplNumero")), annee) : QString();
    if (myResult.size() == 1)
        return true;
    // Several placements give no way to tell which one is meant, so the action stops without
    // choosing.
    if (myResult.size() > 1) {
        ui::Alert::run(kImpossible, QStringLiteral("On retrouve l'EC plusieurs fois dans la maquette de l'ETUDIANT !\nComment faire ?"), QStringLiteral("OK"));
        return false;
    }
    // When nothing matches, the selected row of the offers says which unit to use. Without such a
    // row there is nothing to propose and the action ends with no message.
    const RecordPtr offre = presenceEOD.selectedObject();
    if (!offre)
        return false;
    // Only the second button, "On continue", counts as agreement; any other answer abandons.
    return ui::Alert::run(kImpossible,
                          QStringLiteral("On ne retrouve pas l'EC dans la maquette de l'ETUDIANT !\nQue faire ?\nOn l'inscrit dans l'UE : %1\n%2 %3 %4\n%5")
                              .arg(texte(offre, "mueCode"), texte(offre, "toVrelFormationSpecialisation.toVrelFormationDiplome.fgraCode"),
                                   texte(offre, "fhabNiveau"), texte(offre, "toVrelFormationSpecialisation.toVrelFormationDiplome.fdipAbreviation"),
                                   texte(offre, "mparLibelle")),
                          QStringLiteral("On abandonne"), QStringLiteral("On continue"))
           == ui::AlertAnswer::Alternate;
}

// To be called only after the procedure has succeeded and with myMrecKey set, since that key goes
// into the log entry. The first announcement names the table that was written, the second the one
// rafraichirElements answers to.
void OIPedagogiqueEcLibres::conclure(qlonglong idiplNumero, const QString& action, const QString& table)
{
    app()->repercuterMouchard(inscriptions::cleMouchard({idiplNumero, myMrecKey}), inscriptions::tables::EcLibre, action);
    app()->mettreAJourLesAutresModules(table);
    app()->mettreAJourLesAutresModules(inscriptions::tables::EcLibre);
}

void OIPedagogiqueEcLibres::ajouterConstante()
{
    if (oconstEOD.count() == 0) {
        ui::Alert::run(kImpossible, kRien, QStringLiteral("OK"));
        return;
    }
    const RecordPtr etudiant = toUtilEtudiants_ ? toUtilEtudiants_->selection() : nullptr;
    if (!etudiant) {
        ui::Alert::run(kImpossible, QStringLiteral("Pas d'ETUDIANT saisi !"), QStringLiteral("OK"));
        return;
    }
    // A student who is no longer registered is turned away before any search of the curriculum.
    if (inscriptions::plusInscrit(etudiant->valueForKey(QStringLiteral("resCode")))) {
        ui::Alert::run(kImpossible, QStringLiteral("ETUDIANT plus inscrit !"), QStringLiteral("OK"));
        return;
    }
    // The order of the two tests matters: verifierConstantes queries and may ask a question, so it
    // runs only for a student the user may handle.
    if (inscriptions::etudiantsAutorises(*app(), {etudiant}).isEmpty() || !verifierConstantes(1))
        return;
    // Both keys outlive the call, so they are reset. A unit key left from an earlier addition
    // would send this one to the wrong procedure.
    myMrueKey = myMrecKey = 0;
    if (!myResult.isEmpty()) {
        myMrueKey = myResult.first()->valueForKey(QStringLiteral("mrueKey")).toLongLong();
        myMrecKey = myResult.first()->valueForKey(QStringLiteral("mrecKey")).toLongLong();
    } else {
        // The offers have a selected row here, because verifierConstantes accepts an empty result
        // only when there is one. myMrueKey stays at 0 to mark a registration outside the
        // curriculum.
        myMrecKey = presenceEOD.selectedObject()->valueForKey(QStringLiteral("mrecKey")).toLongLong();
    }
    if (ui::Alert::run(QStringLiteral("CONFIRMATION"),
                       QStringLiteral("Voulez-vous VRAIMENT inscrire %1 en %2 ?").arg(texte(etudiant, "adrPatronymie"), texte(elementChoisi(), "mecCode")),
                       QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    // The unit key decides the path: unit 12 with placement 340 goes to pLmdInsIec, while unit 0
    // with placement 340 goes to pLmdInsIecCarte. The same flag picks the table announced at the
    // end.
    const bool parCursus = myMrueKey > 0;
    const qlonglong idipl = etudiant->valueForKey(QStringLiteral("idiplNumero")).toLongLong();
    if (!app()->superDataBus()->executerProcedure(parCursus ? QStringLiteral("pLmdInsIec") : QStringLiteral("pLmdInsIecCarte"),
                                                  {{QStringLiteral("idiplnumero"), idipl},
                                                   {QStringLiteral("mruekey"), myMrueKey},
                                                   {QStringLiteral("mreckey"), myMrecKey},
                                                   {QStringLiteral("msemordre"), mySemestre},
                                                   {QStringLiteral("imrecdispense"), 0},
                                                   {QStringLiteral("fannkey"), app()->anneeReference()},
                                                   {QStringLiteral("etat"), inscriptions::Inscrire},
                                                   {QStringLiteral("versionchaine"), versionsEtudiant_}})) {
        // The lists are read again only if the refusal came from the versions; after any other
        // failure they stay as they are. conclure is skipped, so nothing is logged or announced.
        apresRefus();
        return;
    }
    conclure(idipl, QStringLiteral("AJOUTER"), parCursus ? inscriptions::tables::Ec : inscriptions::tables::EcCarte);
}

void OIPedagogiqueEcLibres::supprimerConstante()
{
    const RecordPtr inscrit = inscritEOD.selectedObject();
    if (oconstEOD.count() == 0 || !inscrit) {
        ui::Alert::run(kImpossible, kRien, QStringLiteral("OK"));
        return;
    }
    // The check on the user's rights needs the student's own record, reached through the
    // relationship of the selected row. If it is missing, the removal stops.
    const RecordPtr etudiant = orm::recordFromVariant(inscrit->valueForKey(QStringLiteral("toVrelInscriptionEtudiant")));
    if (!etudiant || inscriptions::etudiantsAutorises(*app(), {etudiant}).isEmpty() || !verifierConstantes(0))
        return;
    // Only a registration à la carte is taken off here: one made through the curriculum is not.
    if (myResult.isEmpty()) {
        ui::Alert::run(kImpossible, QStringLiteral("Aucune inscription a la carte a supprimer pour cet ETUDIANT !"), QStringLiteral("OK"));
        return;
    }
    // Exactly one result is left at this point, since verifierConstantes rejects several and the
    // empty case has just returned.
    myMrecKey = myResult.first()->valueForKey(QStringLiteral("mrecKey")).toLongLong();
    if (ui::Alert::run(QStringLiteral("CONFIRMATION"),
                       QStringLiteral("Voulez-vous VRAIMENT supprimer %1 en %2 ?").arg(texte(inscrit, "etudLibelle"), texte(elementChoisi(), "mecCode")),
                       QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    const qlonglong idipl = inscrit->valueForKey(QStringLiteral("idiplNumero")).toLongLong();
    // The exemption sent is the one shown in the selected row, where an addition sends 0.
    if (!app()->superDataBus()->executerProcedure(QStringLiteral("pLmdDelIecCarte"), {{QStringLiteral("idiplnumero"), idipl},
                                                                                      {QStringLiteral("mreckey"), myMrecKey},
                                                                                      {QStringLiteral("msemordre"), mySemestre},
                                                                                      {QStringLiteral("imrecdispense"), inscrit->valueForKey(QStringLiteral("imrapDispense"))},
                                                                                      {QStringLiteral("fannkey"), app()->anneeReference()},
                                                                                      {QStringLiteral("versionchaine"), versionsEtudiant_}})) {
        apresRefus();
        return;
    }
    conclure(idipl, QStringLiteral("SUPPRIMER"), inscriptions::tables::EcCarte);
}

// ---- tables

void OIPedagogiqueEcLibres::tableViewSelectionDidChange(ui::TableView* table)
{
    // Selecting a row in the two other tables triggers no reading. Their selection is looked up
    // when an action needs it.
    if (table == ui_->oconstTBV)
        elementChange();
}

void OIPedagogiqueEcLibres::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    // The row background is applied only to tables that display groups.
    if (table && table->displayGroup())
        ControlHelpers::fondDeLigne(table, cell, row);
}
