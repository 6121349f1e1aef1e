// The generation of the diploma supplements: the work rows that pLmdInsXsupplement fills for this
// program, the values each row and each document receive, and the reports joined into one PDF.
#include "ODiplomeSupplements.h"

#include "UnSeulNumero.h"
#include "ControlHelpers.h"
#include "KVADataBusOC.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "documents/Printing.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_ODiplomeSupplements.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <deque>
#include <map>

namespace {

// The session object the rest of the code goes through; it can be null, which validerAction and
// construireAnnexe8 test before using it.
Superviseur* app() { return Superviseur::superviseur(); }

// Turns a database value into text through the application's own converter, so the values put into
// the printed lines and into the report go through the same conversion.
QString chaine(const QVariant& v) { return app()->recupererChaine(v); }

// A null matrix and a matrix with no selected cell both read as 0, so an option that was not
// chosen behaves exactly like its choice 0. The callers rely on this: they test for 0, 1 or 2
// without checking the matrix first.
int tagDe(const ui::Matrix* m)
{
    const QAbstractButton* c = m ? m->selectedCell() : nullptr;
    return c ? ui::Matrix::tag(c) : 0;
}

// Returns nothing, which lets a void method show the alert and leave in one statement with "return
// erreur(...)".
void erreur(const QString& message) { ui::Alert::run(QStringLiteral("ERREUR"), message, QStringLiteral("OK")); }

const QString kErreurNumero = QStringLiteral("Il faut saisir le numero de l'etudiant...");

// Registrations read in slices: one fetch per kind of row, its condition kept to a size every
// database takes.
constexpr int kTranche = 400;

// The registrations are cut into slices of kTranche numbers, each slice becomes one "or" of
// equalities, and the results are appended in slice order. With 950 registrations it makes three
// fetches, of 400, 400 and 150 numbers. The sort applies inside each fetch and not to the joined
// list, so a caller may rely on the order of one registration's rows but not on an order across
// registrations. An empty list makes no fetch and gives no rows.
KVADataBusOC::Records parInscriptions(const QString& entite, const QList<qlonglong>& inscriptions, const orm::QualifierPtr& condition,
                                      const KVADataBusOC::Sort& tri)
{
    KVADataBusOC::Records tout;
    for (int debut = 0; debut < inscriptions.size(); debut += kTranche) {
        std::vector<orm::QualifierPtr> ou;
        for (int i = debut; i < qMin(int(inscriptions.size()), debut + kTranche); ++i)
            ou.push_back(orm::Qualifier::comparison(QStringLiteral("idiplNumero"), orm::Qualifier::Op::Equal, inscriptions[i]));
        // The caller's condition is joined by "and" around the whole "or" group, so it restricts
        // every registration of the slice; a null condition leaves the group alone.
        orm::QualifierPtr q = orm::Qualifier::orOf(ou);
        if (condition)
            q = orm::Qualifier::andOf({condition, q});
        tout += app()->superDataBus()->fetchSansMessageEntityName(entite, q, tri);
    }
    return tout;
}

} // namespace

// The name has to match a template exactly, since constructReportPDF looks it up with modeleExact
// and gives up when there is none. With options 1, 3 and 4 at 0 it is
// "ODiplomeSupplementsSansTableauSimple"; with option 1 at 1 and option 3 at 2 it stays
// "ODiplomeSupplements".
QString ODiplomeSupplements::nomModele() const
{
    QString nom = QStringLiteral("ODiplomeSupplements");
    if (tagDe(options_[0]) == 0)
        nom += QStringLiteral("SansTableau");
    if (tagDe(options_[2]) == 0 && tagDe(options_[3]) == 0)
        nom += QStringLiteral("Simple");
    return nom;
}

// Runs the checks one after the other, the first refusal showing its alert and ending the action,
// so no work row is written until all of them pass. The rows are read back and printed only if the
// procedure reports success.
void ODiplomeSupplements::validerAction()
{
    if (!app())
        return;
    if (supplementEOD_.displayedObjects().isEmpty())
        return erreur(QStringLiteral("Les Constantes ne sont pas definies..."));
    if (ui_->responsabiliteField->text().isEmpty())
        return erreur(QStringLiteral("Pas de Responsabilite a mettre sur l'Attestation..."));
    if (ui_->responsableField->text().isEmpty())
        return erreur(QStringLiteral("Pas de Responsable a mettre sur l'Attestation..."));
    // Options 3 and 4 exclude each other. valeursDeLigne and constructReportPDF count on it: the
    // table has one title and one rule for showing codes, taken from whichever of the two is set.
    if (tagDe(options_[2]) > 0 && tagDe(options_[3]) > 0)
        return erreur(QStringLiteral("On ne peut traiter les 2 types (U.E. et E.C.) !"));
    // One student is asked for by a number: without one there is no student to print.
    if (tagDe(qui_) == 1 && app()->conversions().recupererEntier(ui_->oconstTNumero->text()).toLongLong() <= 0)
        return erreur(kErreurNumero);
    // One student is one number: a list typed would make the first one's supplement alone.
    if (tagDe(qui_) == 1)
        if (const QString refus = refusUnSeulNumero(ui_->oconstTNumero->text()); !refus.isEmpty())
            return erreur(refus);
    // The right is the login's as it stands when the rows are written.
    if (!app()->aDroitPourSupplement()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        return;
    }
    if (executerProcedureSupplements())
        selectionnerSupplements();
}

// Has the database fill the work table for the choices on screen. The rows are marked with the
// agent and cleSession_, the same pair that selectionnerSupplements and lignesSupplementaires
// filter on, so these must stay in step.
bool ODiplomeSupplements::executerProcedureSupplements()
{
    // The number is a null value unless one student was asked for; validerAction has already
    // refused a number that is not above zero.
    const QVariant numero = tagDe(qui_) == 1 ? app()->conversions().recupererEntier(ui_->oconstTNumero->text()) : QVariant();
    const QVariantMap arguments{{QStringLiteral("dlogkey"), app()->agent()},
                                {QStringLiteral("xsupsession"), cleSession_},
                                {QStringLiteral("fannkey"), myYear},
                                {QStringLiteral("fspnkey"), myKey},
                                {QStringLiteral("idiplanneesuivie"), myLevel},
                                {QStringLiteral("etudnumero"), numero},
                                {QStringLiteral("mrsemkey"), ControlHelpers::recupererValeur(0, ui_->parcoursCombo)},
                                {QStringLiteral("mparkey"), ControlHelpers::recupererValeur(2, ui_->parcoursCombo)},
                                {QStringLiteral("cpays"), ControlHelpers::recupererValeur(0, ui_->oconstTPays)},
                                {QStringLiteral("clangue"), ControlHelpers::recupererValeur(0, ui_->oconstTLangue)},
                                {QStringLiteral("xsupue"), tagDe(options_[2])},
                                {QStringLiteral("xsupec"), tagDe(options_[3])}};
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdInsXsupplement"), arguments);
}

// Starts from the columns of the work row and adds the texts on screen under the keys the
// templates read; an added key replaces a column of the same name. The texts come from the
// window's fields and not from the stored record, so what is printed is what the window shows at
// that moment.
QVariantMap ODiplomeSupplements::valeursDeLigne(const orm::RecordPtr& r)
{
    KVAConversions& conv = app()->conversions();
    auto vue = [&](const QString& outlet) { return conv.recupererLong(texteView(outlet)->toPlainText()); };
    auto champTexte = [&](const QString& outlet) { return conv.recupererLong(champ(outlet)->text()); };
    QVariantMap v = r->snapshot();
    // Each pair of digits gives both names: "21" reads the view oconstTV21 and fills rubrique_2_1,
    // with a line break before and after the text. 61 is left out of the list because it is built
    // apart, further down.
    for (const char* n : {"21", "22", "23", "24", "25", "31", "32", "33", "41", "42", "43", "44", "45", "51", "52", "62"})
        v.insert(QStringLiteral("rubrique_%1_%2").arg(QLatin1Char(n[0])).arg(QLatin1Char(n[1])),
                 QStringLiteral("\n%1\n").arg(vue(QStringLiteral("oconstTV%1").arg(QLatin1String(n)))));
    for (int c = 0; c < 3; ++c)
        v.insert(QStringLiteral("rubrique_4_4_%1").arg(c), champTexte(QStringLiteral("oconstTitre44%1").arg(c)));
    // The five grade bands have two fields each: band A reads oconstTF44A1 and oconstTF44A2 into
    // rubrique_4_4_A1 and rubrique_4_4_A2.
    for (const char b : QByteArray("ABCDE"))
        for (int i = 1; i <= 2; ++i)
            v.insert(QStringLiteral("rubrique_4_4_%1%2").arg(QLatin1Char(b)).arg(i), champTexte(QStringLiteral("oconstTF44%1%2").arg(QLatin1Char(b)).arg(i)));
    // No line break is added at the end here: selectionnerSupplements appends one, followed by the
    // student's extra lines.
    v.insert(QStringLiteral("rubrique_6_1"), QStringLiteral("\n%1").arg(vue(QStringLiteral("oconstTV61"))));
    v.insert(QStringLiteral("rubrique_7_2"), QStringLiteral("\n\n\n\n\n"));
    v.insert(QStringLiteral("rubrique_7_4"), QStringLiteral("\n\n\n\n\n"));
    v.insert(QStringLiteral("rubrique_8_1"), vue(QStringLiteral("oconstTV8")) + QStringLiteral("\n\n"));
    // Option 2 at 0 hides the credits; otherwise a row with 30 points gives " - 30 ECTS", the
    // leading dash being part of the value so that nothing is left over when it is hidden.
    v.insert(QStringLiteral("msemPoints"),
             tagDe(options_[1]) == 0 ? QString() : QStringLiteral(" - %1 ECTS").arg(chaine(r->valueForKey(QStringLiteral("msemPoints1")))));
    // Choice 2 of option 3 or of option 4 blanks the code, while the other choices show it.
    v.insert(QStringLiteral("mueCodeAffichage"), tagDe(options_[2]) == 2 || tagDe(options_[3]) == 2
                                                     ? QString()
                                                     : chaine(r->valueForKey(QStringLiteral("mueCodeModifie"))));
    return v;
}

// Each student's extra lines (C2I certificates, internships, extra transcript lines), by
// student number. Every kind of line is fetched once for all the students' registrations.
QHash<qlonglong, QString> ODiplomeSupplements::lignesSupplementaires()
{
    KVADataBusOC* bus = app()->superDataBus();
    // Sorted by year, then by registration: this order is kept in each student's list below, and
    // it is what puts the printed lines in year order.
    const auto annees = bus->fetchSansMessageEntityName(
        QStringLiteral("VrelInscriptionSupplement"),
        orm::Qualifier::parse(QStringLiteral("dlogKey = %d and xsupSession = %@"), {app()->agent(), cleSession_}),
        {orm::SortOrdering::ascending(QStringLiteral("fannKey")), orm::SortOrdering::ascending(QStringLiteral("idiplNumero"))});
    std::map<qlonglong, QList<orm::RecordPtr>> parEtudiant;
    QList<qlonglong> inscriptions;
    for (const auto& a : annees) {
        parEtudiant[a->valueForKey(QStringLiteral("etudNumero")).toLongLong()] << a;
        inscriptions << a->valueForKey(QStringLiteral("idiplNumero")).toLongLong();
    }
    // Certificates and transcript lines are matched on registration and year together, so a line
    // is printed only for a year present in the work table; internships are matched on the
    // registration alone.
    auto cle = [](const QVariant& inscription, const QVariant& annee) {
        return QPair<qlonglong, qlonglong>(inscription.toLongLong(), annee.toLongLong());
    };
    QHash<QPair<qlonglong, qlonglong>, QStringList> c2i, divers;
    QHash<qlonglong, QStringList> stages;
    QHash<qlonglong, QString> affichage; // a year as printed, by its key
    for (const auto& a : annees)
        affichage.insert(a->valueForKey(QStringLiteral("fannKey")).toLongLong(), chaine(a->valueForKey(QStringLiteral("fannAffichage"))));
    // Without registrations there is nothing to look up, and each hash stays empty.
    if (!inscriptions.isEmpty()) {
        // The certificates the C2I recorded as obtained in a year of these registrations.
        for (const auto& r : parInscriptions(QStringLiteral("VrelInscriptionC2I"), inscriptions,
                                             orm::Qualifier::parse(QStringLiteral("ic2iEtat = 1 or ic2iEtat = 2")),
                                             {orm::SortOrdering::ascending(QStringLiteral("fannKey"))}))
            c2i[cle(r->valueForKey(QStringLiteral("idiplNumero")), r->valueForKey(QStringLiteral("fannKey")))]
                << QStringLiteral("%1 : obtention du %2 (%3)\n")
                       .arg(affichage.value(r->valueForKey(QStringLiteral("fannKey")).toLongLong()),
                            chaine(r->valueForKeyPath(QStringLiteral("toVrelC2IEntete.c2ieLibelle"))),
                            chaine(r->valueForKeyPath(QStringLiteral("toVrelC2IEntete.c2ieAbreviation"))));
        // Internships are read only when the application setting says "OUI"; otherwise their hash
        // stays empty and adds nothing to the text.
        if (app()->useStage() == QLatin1String("OUI"))
            for (const auto& r : parInscriptions(QStringLiteral("VVrelBilanMatriceStage"), inscriptions, nullptr, {}))
                stages[r->valueForKey(QStringLiteral("idiplNumero")).toLongLong()]
                    << QStringLiteral("%1\n%2\n%3\n").arg(chaine(r->valueForKey(QStringLiteral("stageLigne1"))),
                                                         chaine(r->valueForKey(QStringLiteral("stageLigne2"))),
                                                         chaine(r->valueForKey(QStringLiteral("stageLigne3"))));
        for (const auto& r : parInscriptions(QStringLiteral("VVrelBilanMatriceDivers"), inscriptions, nullptr,
                                             {orm::SortOrdering::ascending(QStringLiteral("msemOrdre"))}))
            divers[cle(r->valueForKey(QStringLiteral("idiplNumero")), r->valueForKey(QStringLiteral("fannKey")))]
                << QStringLiteral("%1, semestre %2 : %3\n")
                       .arg(affichage.value(r->valueForKey(QStringLiteral("fannKey")).toLongLong()),
                            chaine(r->valueForKey(QStringLiteral("msemOrdre"))), chaine(r->valueForKey(QStringLiteral("mdivLibelle"))));
    }
    const QString t61 = app()->conversions().recupererLong(texteView(QStringLiteral("oconstTV61"))->toPlainText());
    QHash<qlonglong, QString> lignes;
    // Three separate passes over the same years group the lines by kind: all the certificates
    // first, then the internships, then the transcript lines, each kind in year order. A single
    // pass would mix the kinds within each year.
    for (const auto& [etudiant, rangs] : parEtudiant) {
        QString texte;
        for (const auto& a : rangs)
            texte += c2i.value(cle(a->valueForKey(QStringLiteral("idiplNumero")), a->valueForKey(QStringLiteral("fannKey")))).join(QString());
        for (const auto& a : rangs)
            texte += stages.value(a->valueForKey(QStringLiteral("idiplNumero")).toLongLong()).join(QString());
        for (const auto& a : rangs)
            texte += divers.value(cle(a->valueForKey(QStringLiteral("idiplNumero")), a->valueForKey(QStringLiteral("fannKey")))).join(QString());
        // The blank line separates the extra lines from the text of rubric 6.1. It is left out
        // when there are no extra lines, or when the converted rubric is a single space and so
        // shows nothing to separate from.
        if (!texte.isEmpty() && t61 != QLatin1String(" "))
            texte.prepend(QLatin1Char('\n'));
        lignes.insert(etudiant, texte);
    }
    return lignes;
}

// Reads the work rows back, completes each with its printed values and passes on to the PDF. The
// old rows are dropped first, so an empty result leaves none of the previous print behind.
void ODiplomeSupplements::selectionnerSupplements()
{
    lignes_.clear();
    QString format = QStringLiteral("dlogKey = %d and xsupSession = %@");
    QVariantList valeurs{app()->agent(), cleSession_};
    // The single student is filtered here again, with the same conversion of the field as in the
    // call to the procedure, so both steps aim at the same number.
    if (tagDe(qui_) == 1) {
        format += QStringLiteral(" and etudNumero = %d");
        valeurs << app()->conversions().recupererEntier(ui_->oconstTNumero->text()).toLongLong();
    }
    // The student number comes after the names so that two people of the same name do not have
    // their rows mixed. constructReportPDF starts a new report whenever the number changes, and
    // would cut a student into several reports if the rows were not together. Semester and unit
    // then give the order inside the table.
    printEOD_.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("adrNom"), true), orm::SortOrdering::ascending(QStringLiteral("adrPrenom"), true),
                                orm::SortOrdering::ascending(QStringLiteral("etudNumero"), true), orm::SortOrdering::ascending(QStringLiteral("msemOrdre"), true),
                                orm::SortOrdering::ascending(QStringLiteral("mueOrdre"), true), orm::SortOrdering::ascending(QStringLiteral("mueCode"), true)});
    // The fetch is given no order of its own; the order wanted is the one set on the group just
    // above.
    printEOD_.setObjectArray(app()->superDataBus()->fetchArray(QStringLiteral("VVrelPrintSupplement"), format, valeurs, {}));
    if (printEOD_.displayedObjects().isEmpty())
        return erreur(QStringLiteral("Pas de Resultat pour les Criteres selectionnes..."));
    // Fetched once before the loop, as the extra lines belong to the student and are repeated on
    // each of that student's rows.
    const QHash<qlonglong, QString> supplementaires = lignesSupplementaires();
    for (const auto& r : printEOD_.displayedObjects()) {
        QVariantMap v = valeursDeLigne(r);
        const qlonglong etudiant = r->valueForKey(QStringLiteral("etudNumero")).toLongLong();
        // With "X" typed in rubric 6.1 and one extra line "L", the value becomes "\nX\n\nL\n": the
        // break appended here ends the rubric, and the one put in front by lignesSupplementaires
        // makes the blank line.
        v.insert(QStringLiteral("rubrique_6_1"), v.value(QStringLiteral("rubrique_6_1")).toString() + QLatin1Char('\n') + supplementaires.value(etudiant));
        lignes_ << v;
    }
    constructReportPDF();
}

// The annex page is a TIFF image among the printing resources; an empty result means there is
// none, and constructReportPDF then leaves the value out.
QByteArray ODiplomeSupplements::construireAnnexe8() const
{
    return app() ? app()->printing().ressourceExacte(QStringLiteral("ODiplomeSupplementsAnnexe8"), QStringLiteral("tiff")) : QByteArray();
}

// Builds the values common to the whole document, cuts lignes_ into one report per student, and
// renders all the reports as a single PDF. It expects lignes_ to be filled and grouped by student,
// as selectionnerSupplements does.
QString ODiplomeSupplements::constructReportPDF()
{
    // Cleared first, so that leaving early for want of a template cannot pass the previous file
    // off as the new one.
    dernierFichier_.clear();
    KVAConversions& conv = app()->conversions();
    // Country and language must be set before the first call of reglage, which reads both members
    // each time to choose the version of a setting's text.
    myPays = ControlHelpers::recupererValeur(0, ui_->oconstTPays);
    myLangue = ControlHelpers::recupererValeur(0, ui_->oconstTLangue);
    auto reglage = [&](const QString& attribut) { return conv.recupererTexteDe(attribut, &constanteEOD_, myLangue, myPays); };
    QVariantMap info;
    info.insert(QStringLiteral("lUniversite"), app()->univLibelle());
    info.insert(QStringLiteral("laVille"), app()->univVille());
    const QString annee = chaine(app()->anneeReference());
    // Unless the application works in calendar years, the reference year is shown as a pair: 2023
    // gives "2023 / 2024".
    info.insert(QStringLiteral("lAnnee"), app()->anneeCivile() == QLatin1String("NON") ? QStringLiteral("%1 / %2").arg(annee).arg(annee.toInt() + 1) : annee);
    info.insert(QStringLiteral("leTitre"), ui_->responsabiliteField->text());
    info.insert(QStringLiteral("lIdentite"), ui_->responsableField->text());
    info.insert(QStringLiteral("leDocTitre"), reglage(QStringLiteral("csupTitre")));
    info.insert(QStringLiteral("leDocSousTitre"), reglage(QStringLiteral("csupSousTitre")));
    info.insert(QStringLiteral("lIntroduction"), reglage(QStringLiteral("csupTexte")));
    QString titreTableau;
    // The table title follows whichever of options 3 and 4 is in use, and stays empty when neither
    // is at 1 or 2.
    if (tagDe(options_[2]) == 1 || tagDe(options_[2]) == 2)
        titreTableau = QStringLiteral("%1 : ").arg(reglage(QStringLiteral("csupLibOption3")));
    else if (tagDe(options_[3]) == 1 || tagDe(options_[3]) == 2)
        titreTableau = QStringLiteral("%1 : ").arg(reglage(QStringLiteral("csupLibOption4")));
    info.insert(QStringLiteral("titreTableau"), titreTableau);
    info.insert(QStringLiteral("sousTitreTableau"), reglage(QStringLiteral("csupLibOption2")));
    info.insert(QStringLiteral("leSeparateur1"), QStringLiteral("\n\n"));
    info.insert(QStringLiteral("leSeparateur2"), QStringLiteral("\n"));
    // Each section number gives both names: "44" fills titre_44 from the setting csup44Titre.
    for (const char* n : {"1",  "11", "12", "13", "14", "2",  "21", "22", "23", "24", "25", "3",  "31", "32", "33", "4", "41",
                          "42", "43", "44", "45", "5",  "51", "52", "6",  "61", "62", "7",  "71", "72", "73", "74", "8"})
        info.insert(QStringLiteral("titre_%1").arg(QLatin1String(n)), reglage(QStringLiteral("csup%1Titre").arg(QLatin1String(n))));
    const QByteArray annexe = construireAnnexe8();
    if (!annexe.isEmpty())
        info.insert(QStringLiteral("lAnnexe8"), annexe);
    // The logo is that of the institution of the reference diploma. With no reference diploma, or
    // no logo found, the key is not inserted at all, so the template gets no empty image.
    const orm::RecordPtr diplome = app()->diplomeReference();
    const QByteArray logo = diplome ? app()->selectionnerLogoPourEtablissement(chaine(diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.etabCode"))))
                                    : QByteArray();
    if (!logo.isEmpty())
        info.insert(QStringLiteral("leLogo"), logo);
    // Kept in the member before the templates are looked up, so valeursImprimees gives this
    // document's values even when no PDF can be made.
    infos_ = info;

    documents::Printing& impression = app()->printing();
    const auto modele = impression.modeleExact(nomModele());
    if (!modele)
        return {};
    const bool avecAnnexe = tagDe(options_[4]) == 1;
    std::optional<documents::ReportTemplate> modeleAnnexe;
    // The annex template is loaded inside the condition itself, and only when option 5 asks for
    // it. If it is missing nothing is written, rather than supplements without the annex the user
    // asked for.
    if (avecAnnexe && !(modeleAnnexe = impression.modeleExact(QStringLiteral("ODiplomeSupplementsAnnexe8"))))
        return {};
    // One report per student (a run of rows of one number), each followed by its annex.
    std::deque<documents::MapRows> etudiants;
    // For rows numbered 101, 101, 101, 205 the runs are rows 0 to 2, then row 3. The inner loop
    // takes at least the row it starts on, so the outer one moves forward each time.
    for (int debut = 0; debut < lignes_.size();) {
        int fin = debut;
        const QVariant numero = lignes_[debut].value(QStringLiteral("etudNumero"));
        while (fin < lignes_.size() && lignes_[fin].value(QStringLiteral("etudNumero")) == numero)
            ++fin;
        etudiants.emplace_back(lignes_.mid(debut, fin - debut));
        debut = fin;
    }
    QList<documents::ReportPart> parties;
    // The annex part follows its student's own part and gets the same rows and values. Two
    // students with the annex make four parts, in the order supplement, annex, supplement, annex.
    for (const auto& e : etudiants) {
        parties << documents::ReportPart{*modele, e, infos_};
        if (avecAnnexe)
            parties << documents::ReportPart{*modeleAnnexe, e, infos_};
    }
    dernierFichier_ = impression.ecrireEtOuvrirPDF(QStringLiteral("ODiplomeSupplementsAvecAnnexe8"), documents::renderReports(parties, documents::ReportFormat::Pdf));
    return dernierFichier_;
}
