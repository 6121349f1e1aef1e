/*
 * Lists the registrations of the reference year that belong to the substitution targets of the
 * chosen diploma year, and has a stored procedure move the selected one. Opening checks the right,
 * then fills the inherited rechercheEOD_, and the panel appears only when rows were found.
 * Validation reads that group's selection again together with the diploma held by the Superviseur,
 * asks for confirmation, and leaves the student's number in myPrimaryKey for the audit done by
 * terminer.
 */
#include "F1_Recuperer.h"

#include "Superviseur.h"
#include "access/Qualifier.h"
#include "ui/Alert.h"
#include "ui_F1_Recuperer.h"

#include <QPushButton>

using orm::Qualifier;

namespace {
Superviseur* application() { return Superviseur::superviseur(); }
const QString kNiveau = QStringLiteral("toVrelFormationHabilitation.fhabNiveau");
} // namespace

F1_Recuperer::F1_Recuperer(orm::DisplayGroup* etudiantEOD, QObject* parent)
    : F1_Reparation(etudiantEOD, parent), ui_(std::make_unique<Ui::F1_Recuperer>())
{
    // The dialog has no parent: installer hands it to the base class, whose destructor deletes it.
    // ui_ only points at widgets the dialog owns.
    auto* panel = new QDialog;
    ui_->setupUi(panel);
    // The order of the seven fields matters: remplirChamps writes to them by position, so swapping
    // two would show a value under the wrong label.
    installer(panel, ui_->rechercheTBV,
              {ui_->etudNumero, ui_->etudNom, ui_->etudPrenom, ui_->etudGrade, ui_->etudNiveau, ui_->etudDomaine, ui_->etudLibelle});
    connect(ui_->recValider, &QPushButton::clicked, this, [this] { validerInscription(ui_->recValider); });
}

F1_Recuperer::~F1_Recuperer() = default;

void F1_Recuperer::afficher(QObject*)
{
    if (!aLeDroit() || estAffiche())
        return;
    // Nothing to take over: the panel stays closed, and the user learns why.
    QString pourquoi;
    if (selectionnerDossiers(&pourquoi))
        montrer();
    else if (!pourquoi.isEmpty())
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), pourquoi, QStringLiteral("OK"));
}

// The display group is touched only once each check has passed, so a refusal leaves the earlier
// rows and selection as they were.
bool F1_Recuperer::selectionnerDossiers(QString* pourquoi)
{
    const auto refus = [pourquoi](const QString& texte) {
        if (pourquoi)
            *pourquoi = texte;
        return false;
    };
    Superviseur* s = application();
    const orm::RecordPtr diplome = s->diplomeReference();
    if (!diplome)
        return refus(QStringLiteral("Il faut choisir un DIPLOME !"));
    const QList<orm::RecordPtr> liens = s->substitutionsReferenceAvecSens(QStringLiteral("FROM"), diplome->valueForKey(QStringLiteral("fspnKey")).toInt(),
                                                                          diplome->valueForKeyPath(kNiveau).toInt(), 0);
    if (liens.isEmpty())
        return refus(QStringLiteral("Aucune substitution ne part de ce diplôme : il n'y a pas d'étudiant à récupérer."));
    // Each link gives one condition that keeps specialisation and level together. Links to (12,
    // level 1) and (15, level 2) select those two pairs within the year, but not specialisation 12
    // at level 2.
    std::vector<orm::QualifierPtr> cibles;
    for (const orm::RecordPtr& lien : liens)
        cibles.push_back(Qualifier::parse(QStringLiteral("(fspnKey = %@ and idiplAnneeSuivie = %@)"),
                                          {lien->valueForKey(QStringLiteral("fspnKeyTo")), lien->valueForKey(QStringLiteral("fhabNiveauTo"))}));
    const orm::QualifierPtr myQualifier = Qualifier::andOf({Qualifier::parse(QStringLiteral("fannKey = %@"), {s->anneeReference()}),
                                                             cibles.size() == 1 ? cibles.front() : Qualifier::orOf(cibles)});
    const QList<orm::RecordPtr> myResult = s->superDataBus()->fetchEntityName(QStringLiteral("VrelInscriptionEtudiant"), myQualifier, {});
    if (myResult.isEmpty())
        return refus(QStringLiteral("Aucun étudiant de l'année n'est inscrit dans les diplômes qui remplacent celui-ci : "
                                    "il n'y a pas d'étudiant à récupérer."));
    // The old selection goes before the rows change, since its indexes would point at other
    // students in the new list. No first row is preselected, so the user has to choose one.
    rechercheTBV()->deselectAll();
    rechercheEOD_.clearSelection();
    rechercheEOD_.setSelectsFirstObjectAfterFetch(false);
    rechercheEOD_.setObjectArray(myResult);
    rechercheTBV()->reloadData();
    return true;
}

void F1_Recuperer::validerInscription(QObject*)
{
    if (!aLeDroit())
        return;
    const orm::RecordPtr choisie = rechercheEOD_.selectedObject();
    if (!choisie) {
        ui::Alert::run(QStringLiteral("PROBLEME..."), QStringLiteral("Il faut sélectionner un Etudiant !"), QStringLiteral("OK"));
        return;
    }
    Superviseur* s = application();
    const orm::RecordPtr diplome = s->diplomeReference();
    if (!diplome)
        return;
    const auto texte = [&](const char* chemin) { return s->recupererChaine(diplome->valueForKeyPath(QLatin1String(chemin))); };
    // With grade L, level 2, abbreviation INFO and specialisation Réseaux, the question reads "L 2
    // - INFO Réseaux".
    const QString annee = QStringLiteral("%1 %2 - %3 %4")
                              .arg(texte("toVrelFormationDiplome.fgraCode"))
                              .arg(diplome->valueForKeyPath(kNiveau).toInt())
                              .arg(texte("toVrelFormationDiplome.fdipAbreviation"), texte("toVrelFormationSpecialisation.fspnLibelle"));
    if (ui::Alert::run(QStringLiteral("CONFIRMATION"),
                       QStringLiteral("Voulez-vous VRAIMENT inscrire %1 en %2 ?").arg(s->recupererChaine(choisie->valueForKey(QStringLiteral("adrPatronymie"))), annee),
                       QStringLiteral("NON"), QStringLiteral("OUI"))
        != ui::AlertAnswer::Alternate)
        return;
    myPrimaryKey = choisie->valueForKey(QStringLiteral("etudNumero"));
    if (!executerProcedureValiderInscription())
        return;
    terminer();
}

// Needs a selected registration and a chosen diploma, which validerInscription has checked. "from"
// and "to" follow the direction of the substitution link, not the student's move: for a link from
// 10 to 15, the student now registered in 15 is sent with fspnkeyfrom 10 and fspnkeyto 15. The
// year is that of the registration itself.
bool F1_Recuperer::executerProcedureValiderInscription()
{
    Superviseur* s = application();
    const orm::RecordPtr choisie = rechercheEOD_.selectedObject();
    const orm::RecordPtr diplome = s->diplomeReference();
    return s->superDataBus()->executerProcedure(QStringLiteral("pLmdUpdIetudiantSwap"),
                                                {{QStringLiteral("idiplnumero"), choisie->valueForKey(QStringLiteral("idiplNumero"))},
                                                 {QStringLiteral("fspnkeyfrom"), diplome->valueForKey(QStringLiteral("fspnKey"))},
                                                 {QStringLiteral("idiplniveaufrom"), diplome->valueForKeyPath(kNiveau)},
                                                 {QStringLiteral("fspnkeyto"), choisie->valueForKey(QStringLiteral("fspnKey"))},
                                                 {QStringLiteral("idiplniveauto"), choisie->valueForKey(QStringLiteral("idiplAnneeSuivie"))},
                                                 {QStringLiteral("fannkey"), choisie->valueForKey(QStringLiteral("fannKey"))}});
}
