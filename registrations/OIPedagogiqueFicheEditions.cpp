// The registration sheet's prints: a procedure fills the transcript work table for the selected
// student and gives back the year; the rows are read back, adjusted by the transcript rules
// (nothing is saved) and printed. A year before the program was in use prints the former
// transcripts instead.
#include "OIPedagogiqueFiche.h"

#include "ModeleInscriptions.h"
#include "DiplomeDuReleve.h"
#include "ReglesReleves.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "documents/RowSource.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_OIPedagogiqueFiche.h"

#include <QLineEdit>

using orm::RecordPtr;
using orm::SortOrdering;

namespace {

// Names handed to the audit and to the refresh of the other modules after an exchange transcript;
// they are not the entities the prints read.
const QString kSemestres = QStringLiteral("VREL_INSCRIPTION_SEMESTRE");
const QString kCartes = QStringLiteral("VREL_INSCRIPTION_EC_CARTE");

void erreur(const QString& message) { ui::Alert::run(QStringLiteral("ERREUR"), message, QStringLiteral("OK")); }

// Without a record the answer is 0, not an invalid variant, so a procedure called with nothing
// selected receives a numeric key that is merely zero. With a record, the value at the key path is
// passed on as it stands.
QVariant cle(const RecordPtr& r, const char* chemin) { return r ? r->valueForKeyPath(QLatin1String(chemin)) : QVariant(0); }

} // namespace

// Gate of the three print actions: the refusal text is paired with the student list, and a false
// answer must stop the action before a procedure is called.
bool OIPedagogiqueFiche::droitEtEtudiant()
{
    return droitEtSelection({{&etudiantEOD, QStringLiteral("Pas d'Etudiant de selectionne !")}});
}

// Arguments common to the three pLmdInsXreleve procedures, built afresh from the student selected
// at the time of the call. The semester is left out, so a procedure limited to one semester has to
// add it itself.
QVariantMap OIPedagogiqueFiche::argumentsEdition() const
{
    const RecordPtr e = etudiantEOD.selectedObject();
    return {{QStringLiteral("dlogkey"), app()->agent()},
            {QStringLiteral("fannkey"), cle(e, "fannKey")},
            {QStringLiteral("fspnkey"), cle(e, "fspnKey")},
            {QStringLiteral("idiplanneesuivie"), cle(e, "idiplAnneeSuivie")},
            {QStringLiteral("bcaletat"), 0},
            {QStringLiteral("etudnumero"), cle(e, "etudNumero")},
            {QStringLiteral("cpays"), app()->univPays()},
            {QStringLiteral("clangue"), app()->univLangue()},
            {QStringLiteral("mectype"), 1}};
}

// ---- the three actions

void OIPedagogiqueFiche::imprimerReleve()
{
    // The order matters: preparerReleve reads the result left by the procedure, so it runs only
    // once that procedure has succeeded.
    if (droitEtEtudiant() && executerProcedurePreparer())
        preparerReleve(QStringLiteral("OBReleveEdition_A"));
}

void OIPedagogiqueFiche::imprimerInscriptions()
{
    if (!droitEtEtudiant())
        return;
    // An exchange student's sheet is prepared without semester arguments; preparerReleve tests the
    // same flag and then drops its semester condition, so the two must stay in step.
    if (estEnEchange) {
        if (executerProcedureInscriptions())
            preparerReleve(QStringLiteral("OIPedagogiqueFicheEchange"));
        return;
    }
    // If no semester registration is selected, both keys are sent as 0.
    const RecordPtr s = semestreEOD.selectedObject();
    if (executerProcedureInscriptions(cle(s, "mrsemKey").toInt(), cle(s, "toVrelMaquetteRepartitionSem.msemKey").toInt()))
        preparerReleve(QStringLiteral("OIPedagogiqueFiche"));
}

void OIPedagogiqueFiche::imprimerReleveEchange()
{
    if (!droitEtEtudiant())
        return;
    // Both texts are demanded before the procedure runs, because it changes the student's credits
    // and a refusal afterwards would come too late. constructNewReportPDF prints them as leTitre
    // and lIdentite; the other two actions do not require them.
    if (ui_->oconstTResponsabilite2->text().trimmed().isEmpty())
        return erreur(QStringLiteral("Pas de Responsabilite a mettre sur le Releve de Notes..."));
    if (ui_->oconstTResponsable2->text().trimmed().isEmpty())
        return erreur(QStringLiteral("Pas de Responsable a mettre sur le Releve de Notes..."));
    if (!executerProcedureReleveEchange())
        return;
    // The procedure settled the student's credits: the change is audited like the sheet's others.
    const RecordPtr e = etudiantEOD.selectedObject();
    mySecondaryKey = inscriptions::cleMouchard({cle(e, "idiplNumero"), cle(e, "fannKey")});
    // Printing comes straight after the procedure, whose result is read from the shared data bus.
    // preparerReleve returns nothing, so the audit and the refreshes below take place even when
    // there was no row to print: the credits have changed all the same.
    preparerReleve(QStringLiteral("OIPedagogiqueReleveEchangePlus"));
    app()->repercuterMouchard(mySecondaryKey, kSemestres, QStringLiteral("MODIFIER"));
    app()->mettreAJourLesAutresModules(kSemestres);
    app()->mettreAJourLesAutresModules(kCartes);
    selectionnerTraitementErreur();
}

// ---- procedures

bool OIPedagogiqueFiche::executerProcedurePreparer()
{
    // This procedure has its own argument list, with the registration number, the first year and
    // the semester, instead of the one from argumentsEdition.
    const RecordPtr e = etudiantEOD.selectedObject();
    return executer(QStringLiteral("pLmdInsOrvaReleve"), {{QStringLiteral("dlogkey"), app()->agent()},
                                                          {QStringLiteral("fannkey"), cle(e, "fannKey")},
                                                          {QStringLiteral("fanndebut"), cle(e, "toVrelFormationAnnee.fannDebut")},
                                                          {QStringLiteral("etudnumero"), cle(e, "etudNumero")},
                                                          {QStringLiteral("idiplnumero"), cle(e, "idiplNumero")},
                                                          {QStringLiteral("msemordre"), mySemestre}});
}

bool OIPedagogiqueFiche::executerProcedureInscriptions() { return executer(QStringLiteral("pLmdInsXreleve2"), argumentsEdition()); }

bool OIPedagogiqueFiche::executerProcedureInscriptions(int mrsemKey, int msemKey)
{
    // Works on a copy of the common arguments and adds the semester keys and order, which limit
    // the preparation to one semester.
    QVariantMap a = argumentsEdition();
    a.insert(QStringLiteral("mrsemkey"), mrsemKey);
    a.insert(QStringLiteral("msemkey"), msemKey);
    a.insert(QStringLiteral("msemordre"), mySemestre);
    return executer(QStringLiteral("pLmdInsXreleve1"), a);
}

bool OIPedagogiqueFiche::executerProcedureReleveEchange() { return executer(QStringLiteral("pLmdInsXreleve3"), argumentsEdition()); }

// ---- reading and printing

void OIPedagogiqueFiche::preparerReleve(const QString& modele)
{
    // Both lists are emptied first, so that after a refusal releveNew() and releveOld() do not
    // show the rows of an earlier print. At most one of them is filled below.
    releveNew_.clear();
    releveOld_.clear();
    // The year to read is the one the procedure gave back, not the one held by the selected
    // student.
    const QVariant annee = app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("fannkey"));
    const QVariant etudiant = cle(etudiantEOD.selectedObject(), "etudNumero");
    KVADataBusOC* bus = app()->superDataBus();
    if (foundation::isEmptyValue(annee)) {
        // A procedure that names no year leaves nothing to read.
        erreur(QStringLiteral("Pas de Resultat pour les Criteres selectionnes..."));
        return;
    }
    // The comparison is strict: with a local reference of 2010, year 2009 reads the former
    // transcripts, while 2010 itself reads the work table.
    if (annee.toInt() < app()->localReference()) {
        // Key path prefixes for the teaching and subject relations; the sort goes from the student
        // to the teaching, its module, then the subject and its level.
        const QString e = QStringLiteral("toOrvanelEnseignement."), m = QStringLiteral("toOrvanelMatiereModule.");
        orm::SortOrderings tri;
        for (const QString& c : {QStringLiteral("adrNom"), QStringLiteral("adrPrenom"), QStringLiteral("etudNumero"), e + QStringLiteral("ensNumeroOrdre"),
                                 e + QStringLiteral("ensTypeModule"), QStringLiteral("modCode"), m + QStringLiteral("mmoNumeroOrdre"),
                                 m + QStringLiteral("mmoTypeMatiere"), m + QStringLiteral("mmoNiveau"), QStringLiteral("menCode")})
            tri << SortOrdering::ascending(c);
        const auto records = bus->fetchArray(QStringLiteral("OrvanelRelevesAvant"), QStringLiteral("annOrdre = %@ and etudNumero = %@"),
                                             {annee, etudiant}, tri);
        QList<releves::Ligne> lignes;
        for (const auto& r : records)
            lignes << r->snapshot();
        // The emptiness test is made on the adjusted rows, so it covers both a search without rows
        // and rules that keep none.
        releveOld_ = releves::reecrireAvant(lignes);
        if (releveOld_.isEmpty())
            return erreur(QStringLiteral("Pas de Resultat pour les Criteres selectionnes..."));
        constructOldReportPDF();
        return;
    }

    // The agent is part of the condition because the work table is filled under the dlogkey sent
    // to the procedure; the rows prepared by another agent for the same student stay out.
    QString format = QStringLiteral("fannKey = %@ and etudNumero = %@ and dlogKey = %@");
    QVariantList valeurs{annee, etudiant, app()->agent()};
    // Each placeholder takes its value by position, so the condition and its value are appended
    // together.
    if (!estEnEchange) {
        format += QStringLiteral(" and msemOrdre = %d");
        valeurs << mySemestre;
    }
    const auto records = bus->fetchArray(QStringLiteral("VrelExportationRelevesSem"), format, valeurs,
                                         {SortOrdering::ascending(QStringLiteral("xrelKey"))});
    QList<releves::Ligne> lignes;
    for (const auto& r : records) {
        releves::Ligne l = r->snapshot();
        // The rules receive plain maps instead of records, so the two unit relations are put into
        // each row under their own names.
        for (const char* relation : {"toVrelMaquetteRepartitionUe", "toVrelMaquetteRepartitionUeX"})
            l.insert(QLatin1String(relation), r->valueForKey(QLatin1String(relation)));
        lignes << l;
    }
    releveNew_ = releves::reecrireFiche(lignes, estEnEchange);
    if (releveNew_.isEmpty())
        return erreur(QStringLiteral("Pas de Resultat pour les Criteres selectionnes..."));
    constructNewReportPDF(annee, modele);
}

QString OIPedagogiqueFiche::constructNewReportPDF(const QVariant& annee, const QString& modele)
{
    const QString an = releves::chaine(annee);
    // When anneeCivile is NON the year is shown as a span, 2023 giving "2023 / 2024"; otherwise it
    // is printed alone as "2023".
    const QVariantMap valeurs{
        {QStringLiteral("lAnnee"), app()->anneeCivile() == QLatin1String("NON") ? QStringLiteral("%1 / %2").arg(an).arg(annee.toInt() + 1) : an},
        {QStringLiteral("leDiplome"), construireDiplome()},
        {QStringLiteral("laVille"), releves::chaine(app()->univVille())},
        {QStringLiteral("lUniversite"), releves::chaine(app()->univLibelle())},
        {QStringLiteral("laSession"), QString()},
        {QStringLiteral("leTitre"), ui_->oconstTResponsabilite2->text()},
        {QStringLiteral("lIdentite"), ui_->oconstTResponsable2->text()},
        {QStringLiteral("leLibelle"), QStringLiteral("Moyenne")},
        {QStringLiteral("laFin"), QStringLiteral("e")},
        {QStringLiteral("leReleve1"), QString()},
        {QStringLiteral("leReleve2"), QString()},
        {QStringLiteral("laPeriode"), QStringLiteral("du Semestre %1 ").arg(mySemestre)},
        {QStringLiteral("lAnnexe"), QStringLiteral("Pour les calculs : (a) Non comptabilisable ; (b) Comptabilisable")}};
    // The rows come from releveNew_, which must therefore be filled before this call.
    return app()->printPDF(modele, documents::MapRows(releveNew_), valeurs);
}

// The former transcripts have a single template, so the model requested by the action plays no
// part here.
QString OIPedagogiqueFiche::constructOldReportPDF()
{
    const QVariantMap valeurs{{QStringLiteral("laVille"), releves::chaine(app()->univVille())},
                              {QStringLiteral("laSession"), QStringLiteral("0")},
                              {QStringLiteral("leTitre"), QString()},
                              {QStringLiteral("lIdentite"), QString()},
                              {QStringLiteral("leBonus"), QString()},
                              {QStringLiteral("leLibelle"), QStringLiteral("Moyenne")},
                              {QStringLiteral("laFin"), QString()}};
    return app()->printPDF(QStringLiteral("B5_Avant_A1"), documents::MapRows(releveOld_), valeurs);
}

QString OIPedagogiqueFiche::construireDiplome()
{
    // The diploma is looked up with the sheet's own key, level and year, and may be null; texte
    // then answers an empty text.
    const RecordPtr diplome = diplomeDuReleve(*app(), myKey.toInt(), myLevel.toInt(), myYear, 0);
    auto texte = [&diplome](const char* chemin) { return diplome ? releves::chaine(diplome->valueForKeyPath(QLatin1String(chemin))) : QString(); };
    // An exchange title is only the diploma and specialisation labels, so it returns before the
    // grade is searched.
    if (estEnEchange)
        return QStringLiteral("%1 %2").arg(texte("toVrelFormationDiplome.fdipLibelle"), texte("toVrelFormationSpecialisation.fspnLibelle"));
    const auto grades = app()->superDataBus()->fetchArray(QStringLiteral("VrelFormationGrade"), QStringLiteral("fgraCode = %@"),
                                                          {texte("toVrelFormationDiplome.fgraCode")}, {});
    // Abbreviation "L", level 3 and labels "Droit" and "Public" give "L 3 - Droit Public". An
    // unknown grade leaves its place empty, and a missing diploma gives level 0.
    return QStringLiteral("%1 %2 - %3 %4")
        .arg(grades.isEmpty() ? QString() : releves::chaine(grades.first()->valueForKey(QStringLiteral("fgraAbreviation"))))
        .arg(diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt() : 0)
        .arg(texte("toVrelFormationDiplome.fdipLibelle"), texte("toVrelFormationSpecialisation.fspnLibelle"));
}
