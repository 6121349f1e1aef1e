/*
 * Merges the unidentified registration selected in the students tab into a known student's
 * registration found by a search. The first is the selection of etudiantEOD_, the second that of
 * rechercheEOD_, which each search refills and leaves without a selection. Validation tests both,
 * asks for a confirmation, then runs a stored procedure on the same two selections, so neither may
 * change between the tests and the call. F1_Reparation::estInconnue tells the two kinds of student
 * apart.
 */
#include "F1_Identifier.h"

#include "Superviseur.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_F1_Identifier.h"

#include <QPushButton>

using orm::Qualifier;

namespace {
Superviseur* application() { return Superviseur::superviseur(); }
const QString kProbleme = QStringLiteral("PROBLEME...");

void refuser(const QString& message) { ui::Alert::run(kProbleme, message, QStringLiteral("OK")); }
} // namespace

F1_Identifier::F1_Identifier(orm::DisplayGroup* etudiantEOD, QObject* parent)
    : F1_Reparation(etudiantEOD, parent), ui_(std::make_unique<Ui::F1_Identifier>())
{
    auto* panel = new QDialog;
    ui_->setupUi(panel);
    // Both lists name their seven fields in the same order, number first and label last, because
    // remplirChamps fills either one from a record. A change of order has to be made in both.
    deChamps_ = {ui_->deNumero, ui_->deNom, ui_->dePrenom, ui_->deGrade, ui_->deNiveau, ui_->deDomaine, ui_->deLibelle};
    versChamps_ = {ui_->versNumero, ui_->versNom, ui_->versPrenom, ui_->versGrade, ui_->versNiveau, ui_->versDomaine, ui_->versLibelle};
    // setupUi has to come first: the lists above and this call use the widgets it creates.
    installer(panel, ui_->rechercheTBV, versChamps_);
    connect(ui_->recRechercher, &QPushButton::clicked, this, [this] { selectionnerRecherche(ui_->recRechercher); });
    connect(ui_->recNumero, &QLineEdit::returnPressed, this, [this] { selectionnerRecherche(ui_->recNumero); });
    connect(ui_->recNom, &QLineEdit::returnPressed, this, [this] { selectionnerRecherche(ui_->recNom); });
    connect(ui_->recValider, &QPushButton::clicked, this, [this] { validerInscription(ui_->recValider); });
}

// Defined here, where Ui::F1_Identifier is a complete type, as the unique_ptr needs in order to
// delete it.
F1_Identifier::~F1_Identifier() = default;

void F1_Identifier::afficher(QObject*)
{
    if (!aLeDroit())
        return;
    if (!estInconnue(etudiantEOD_->selectedObject())) {
        refuser(QStringLiteral("Il faut selectionner un Etudiant Inconnu !"));
        return;
    }
    // A panel already on screen keeps its contents; its fields are not filled again.
    if (estAffiche())
        return;
    afficherInformations();
    montrer();
}

void F1_Identifier::afficherInformations() { remplirChamps(deChamps_, etudiantEOD_->selectedObject()); }

// The number wins when both criteria are given: with 12 and "dup" typed, only etudNumero = 12 is
// searched. With the name alone, "dup" is put in capitals and searched as DUP*, thus as the start
// of a name.
void F1_Identifier::selectionnerRecherche(QObject*)
{
    Superviseur* s = application();
    const QVariant numero = s->conversions().recupererEntier(ui_->recNumero->text());
    const QString nom = ui_->recNom->text();
    if (foundation::isNullValue(numero) && nom.isEmpty()) {
        refuser(QStringLiteral("Il faut saisir l'un ou l'autre des CRITERES (Numéro ou Identité) !"));
        return;
    }
    // The target fields and both selections are emptied before the fetch, so that a student chosen
    // in an earlier search cannot be validated against the new list.
    remplirChamps(versChamps_, nullptr);
    rechercheTBV()->deselectAll();
    rechercheEOD_.clearSelection();

    // The null status is accepted by a test of its own, because in SQL a comparison with null is
    // not true and the four inequalities alone would drop those registrations. Statuses D, Z, H
    // and 1 are left out.
    const orm::QualifierPtr annee = Qualifier::parse(
        QStringLiteral("fannKey = %@ and ((resCode = %@) or (resCode != 'D' and resCode != 'Z' and resCode != 'H' and resCode != '1'))"),
        {s->anneeReference(), foundation::null()});
    // The typed name is bound and stands for itself: only the "*" added here widens it.
    const orm::QualifierPtr critere = !foundation::isNullValue(numero)
                                          ? Qualifier::parse(QStringLiteral("etudNumero = %d"), {numero.toLongLong()})
                                          : Qualifier::parse(QStringLiteral("adrNom like %@"), {Qualifier::escapeLikeText(nom.toUpper()) + QLatin1Char('*')});
    const QList<orm::RecordPtr> myResult = s->superDataBus()->fetchEntityName(QStringLiteral("VrelInscriptionEtudiant"), Qualifier::andOf({annee, critere}), {});
    // Even a single match is not selected by itself: the selection names the target of the merge,
    // so the user has to make it.
    rechercheEOD_.setSelectsFirstObjectAfterFetch(false);
    rechercheEOD_.setObjectArray(myResult);
    rechercheTBV()->reloadData();
}

void F1_Identifier::validerInscription(QObject*)
{
    // The right is tested again, since the panel can have been open for some time since afficher
    // tested it.
    if (!aLeDroit())
        return;
    const orm::RecordPtr connue = rechercheEOD_.selectedObject();
    const orm::RecordPtr inconnue = etudiantEOD_->selectedObject();
    // Each message names what is missing.
    if (!connue) {
        refuser(QStringLiteral("Il faut sélectionner un Etudiant Valide !"));
        return;
    }
    if (!estInconnue(inconnue)) {
        refuser(QStringLiteral("Il faut sélectionner un Etudiant Inconnu !"));
        return;
    }
    // The merge cannot be undone: a registration that is the unidentified one, or another
    // unidentified one, is refused before anything is asked.
    const auto valeur = [](const orm::RecordPtr& r, const char* cle) { return r->valueForKey(QLatin1String(cle)); };
    // One shared number is enough to refuse: the same registration, or another registration of the
    // same student.
    if (valeur(connue, "idiplNumero") == valeur(inconnue, "idiplNumero") || valeur(connue, "etudNumero") == valeur(inconnue, "etudNumero")) {
        refuser(QStringLiteral("L'Etudiant choisi est l'Etudiant Inconnu lui-meme !"));
        return;
    }
    if (estInconnue(connue)) {
        refuser(QStringLiteral("L'Etudiant choisi n'est pas identifie : il faut choisir un Etudiant connu !"));
        return;
    }
    // Both registrations must have the same specialisation key and the same level. Key 40 at level
    // 1 does not match key 40 at level 2. The values are compared as integers, so a null counts as
    // 0.
    if (valeur(connue, "fspnKey").toLongLong() != valeur(inconnue, "fspnKey").toLongLong()
        || valeur(connue, "idiplAnneeSuivie").toLongLong() != valeur(inconnue, "idiplAnneeSuivie").toLongLong()) {
        refuser(QStringLiteral("Les Entites ne sont pas du meme GRADE !"));
        return;
    }
    Superviseur* s = application();
    const auto texte = [&](const orm::RecordPtr& r, const char* cle) { return s->recupererChaine(valeur(r, cle)); };
    // The six texts go in through a single arg call, so a percent sign followed by a digit inside
    // a name is not taken for a marker.
    const QString question = QStringLiteral("Voulez-vous VRAIMENT identifier %1 %2 (%3) comme %4 %5 (%6) ?\nLes deux inscriptions seront fusionnees definitivement.")
                                 .arg(texte(inconnue, "adrNom"), texte(inconnue, "adrPrenom"), texte(inconnue, "etudNumero"), texte(connue, "adrNom"),
                                      texte(connue, "adrPrenom"), texte(connue, "etudNumero"));
    // OUI is the second button, hence Alternate; with another answer the method returns and
    // nothing has been written.
    if (ui::Alert::run(QStringLiteral("CONFIRMATION"), question, QStringLiteral("NON"), QStringLiteral("OUI")) != ui::AlertAnswer::Alternate)
        return;
    // Noted before the procedure runs, while the unidentified registration is still the selected
    // one.
    myPrimaryKey = valeur(inconnue, "etudNumero");
    if (!executerProcedureValiderInscription())
        return; // the data bus has said why; the panel stays for another try
    terminer();
}

// Reads both selections again and uses them without a null test, so it may be called only after
// the checks of validerInscription.
bool F1_Identifier::executerProcedureValiderInscription()
{
    const orm::RecordPtr connue = rechercheEOD_.selectedObject();
    const orm::RecordPtr inconnue = etudiantEOD_->selectedObject();
    // The student number, registration number and year are those of the known student; the
    // unidentified one is given by ietudnumero alone.
    return application()->superDataBus()->executerProcedure(QStringLiteral("pLmdUpdIetudiant"),
                                                            {{QStringLiteral("etudnumero"), connue->valueForKey(QStringLiteral("etudNumero"))},
                                                             {QStringLiteral("idiplnumero"), connue->valueForKey(QStringLiteral("idiplNumero"))},
                                                             {QStringLiteral("ietudnumero"), inconnue->valueForKey(QStringLiteral("etudNumero"))},
                                                             {QStringLiteral("fannkey"), connue->valueForKey(QStringLiteral("fannKey"))}});
}
