/*
 * Prints the numbered answer sheets and the question sheet of the selected survey, and exports its
 * answers to a spreadsheet. Printing answer sheets runs as one transaction: a procedure reserves
 * the numbers, the sheets are built and printed from what it returns, and an empty document path
 * rolls the reservation back. A row version kept between prints lets a reservation be refused when
 * another user has printed in the meantime. The export joins the grid as it stands on screen with
 * the answers fetched from the database. load must run before answer sheets are printed, since it
 * makes the bar code maker.
 */
#include "OMasqueEnqueteInformation.h"

#include "CodeBarreControleur.h"
#include "ExportationTableur.h"
#include "HackedMatrix.h"
#include "KVADataBusOC.h"
#include "OMasqueEnquete.h"
#include "OMasqueEnqueteMatrice.h"
#include "ReglesFeuilles.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "access/Qualifier.h"
#include "documents/Printing.h"
#include "documents/ResourceLookup.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OMasqueEnquete.h"

#include <QLayout>

using orm::RecordPtr;
using orm::SortOrdering;

namespace {
const QString kProbleme = QStringLiteral("PROBLEME ...");
const QString kReponses = QStringLiteral("OMasqueEnqueteReponses");
const QString kEdition = QStringLiteral("VREL_ENQUETE_EDITION");
// An empty database value becomes an empty string, so it prints and exports as a blank.
QString chaine(const QVariant& v) { return foundation::isEmptyValue(v) ? QString() : foundation::displayText(v); }
} // namespace

OMasqueEnqueteInformation::OMasqueEnqueteInformation(OMasqueEnquete& fenetre, QObject* parent) : QObject(parent), fenetre_(fenetre)
{
    Ui::OMasqueEnquete* f = fenetre.ui();
    imprimerMatrix_ = new ui::Matrix(ui::Matrix::Mode::Switch, ui::Matrix::CellType::CheckBox, f->imprimerZone);
    imprimerMatrix_->setObjectName(QStringLiteral("imprimerMatrix"));
    imprimerMatrix_->addCell(0, 0, QStringLiteral("Fiches réponses numérotées"), 0);
    imprimerMatrix_->addCell(1, 0, QStringLiteral("Fiches des questions"), 1);
    f->imprimerZone->layout()->addWidget(imprimerMatrix_);
    // Answers are ordered by sheet, then by question within the sheet; chercherReponsesPourEnquete
    // passes no ordering of its own and relies on this one.
    reponseEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("qrcpValeur")), SortOrdering::ascending(QStringLiteral("qmatLigne"))});
}

// The view is made without a parent, so it is deleted by hand; the pointer is still null, and the
// delete does nothing, if load never ran.
OMasqueEnqueteInformation::~OMasqueEnqueteInformation() { delete codeBarreVue_; }

Superviseur* OMasqueEnqueteInformation::app() const { return Superviseur::superviseur(); }

void OMasqueEnqueteInformation::load()
{
    TVSetEnabled = true;
    // Made once: a second load keeps the same maker and view.
    if (!toCBControleur_) {
        // A hidden maker: the bars keep their pitch whatever the size of the view.
        codeBarreVue_ = new QWidget;
        toCBControleur_ = std::make_unique<CodeBarreControleur>();
        toCBControleur_->contentView = codeBarreVue_;
        toCBControleur_->initCodeBarreControleurVisible(false);
        toCBControleur_->setPitch(0.02f);
        toCBControleur_->setPosition(3);
    }
}

// The values shared by both printed documents. A survey must be selected, as the record is used
// without a test. An invalid date gives an empty text.
QVariantMap OMasqueEnqueteInformation::valeurs() const
{
    const RecordPtr e = fenetre_.enquete();
    const QDate date = e->valueForKey(QStringLiteral("qentDate")).toDate();
    return {{QStringLiteral("lUniversite"), app()->univLibelle()},
            {QStringLiteral("lAnnee"), feuilles::libelleAnnee(app()->anneeReference().toInt(), app()->anneeCivile())},
            {QStringLiteral("laDate"), date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString()},
            {QStringLiteral("leLibelle"), chaine(e->valueForKey(QStringLiteral("qentLibelle")))}};
}

// The two ticks are independent and the answer sheets come first. Leaving at the number or at the
// confirmation also skips the question sheet, even if it is ticked, whereas a failed print of the
// answer sheets does not. When both are printed, dernierFichier_ ends as the path of the question
// sheet.
void OMasqueEnqueteInformation::imprimerInformations()
{
    dernierFichier_.clear();
    if (!fenetre_.enquete()) {
        ui::Alert::run(kProbleme, QStringLiteral("Vous devez selectionner une ENQUETE !"), QStringLiteral("OK"));
        return;
    }
    if (ui::Matrix::state(imprimerMatrix_->cellAtRow(0, 0)) == 1) {
        const QString typed = fenetre_.ui()->imprimerTF->text();
        bool refuse = false;
        // refuse tells a wrong entry from an absent one: no number with refuse still false stops
        // without the alert.
        const std::optional<int> nombre = enquetes::nombreFiches(typed, &refuse);
        if (refuse)
            ui::Alert::run(kProbleme, QStringLiteral("Nombre de fiches incorrect : %1").arg(typed.trimmed()), QStringLiteral("OK"));
        if (!nombre)
            return;
        if (ui::Alert::run(QString(), QStringLiteral("Est-ce bien %1 Fiche(s) ?").arg(typed), QStringLiteral("OUI"), QStringLiteral("NON"))
            != ui::AlertAnswer::Default)
            return;
        construireReponses(*nombre);
    }
    if (ui::Matrix::state(imprimerMatrix_->cellAtRow(1, 0)) == 1)
        construireQuestions();
}

// Answers a path only once the commit has succeeded. The alerts come before beginTransaction;
// inside, the reservation supplies the starting number and the new version, and the sheets are
// printed before the numbers are committed.
QString OMasqueEnqueteInformation::construireReponses(int nombre)
{
    const RecordPtr e = fenetre_.enquete();
    // Said before the numbers are reserved: no alert waits while the sheets' row is locked.
    if (!OMasqueEnquete::droitEcriture(e->valueForKey(QStringLiteral("fannKey"))))
        return {};
    if (documents::findResource(kReponses, QStringLiteral("rpt"), app()->printing().resourceSettings()).path.isEmpty()) {
        ui::Alert::run(QStringLiteral("ERREUR"), QStringLiteral("Le modèle d'impression %1 est introuvable.").arg(kReponses), QStringLiteral("OK"));
        return {};
    }
    // The row is read when the survey differs from the last one read, not at each print. A version
    // gone stale since then is left to the procedure: with 7 kept here and 8 stored, the print is
    // refused, 8 is read, and the next attempt sends 8.
    if (editionChargee_ != e->valueForKey(QStringLiteral("qentKey")))
        chargerEdition(e->valueForKey(QStringLiteral("qentKey")));
    // Reserving the numbers and printing the sheets are one action: numbers of sheets that were
    // not printed would never be printed.
    KVADataBusOC* bus = app()->superDataBus();
    if (!bus->beginTransaction())
        return {};
    QString chemin;
    // The new version stays local until the commit: after a rollback the stored row still has the
    // old one, and myVersionEdition must match it.
    qlonglong version = myVersionEdition;
    bool refusee = false;
    if (executerProcedureValider(nombre)) {
        // The numbering starts from the procedure's answer, not from a figure held here, so two
        // users printing in turn get different numbers.
        myDepart = bus->myExecutedProcResult().value(QStringLiteral("qedivaleur")).toLongLong();
        version = bus->myExecutedProcResult().value(QStringLiteral("qediversion")).toLongLong();
        const qlonglong cle = e->valueForKey(QStringLiteral("qentKey")).toLongLong();
        // The callback draws the bar code of each code it is given, with the maker built by load.
        const QList<QVariantMap> lignes
            = enquetes::feuillesNumerotees(cle, myDepart, nombre, [this](const QString& code) { return toCBControleur_->dataPourCode(code, QString()); });
        chemin = constructReponsesPS(lignes);
    } else {
        // Asked before the rollback, while the result is still that of the refused procedure.
        refusee = refusPourVersion(bus->myExecutedProcResult());
    }
    // An empty path covers both a refused reservation and a print that gave no document; in either
    // case the numbers are given back.
    if (chemin.isEmpty()) {
        bus->rollbackTransaction();
        // Another user printed sheets since: the row as stored, for the next print.
        if (refusee)
            chargerEdition(e->valueForKey(QStringLiteral("qentKey")));
        return {};
    }
    const QString cle = foundation::displayText(e->valueForKey(QStringLiteral("qentKey")));
    // Called inside the transaction, whereas the other modules are told after the commit, so they
    // do not hear of numbers that were not kept.
    app()->repercuterMouchard(cle, kEdition, QStringLiteral("IMPRIMER"));
    if (!bus->commitTransaction())
        return {};
    myVersionEdition = version;
    app()->mettreAJourLesAutresModules(kEdition);
    return chemin;
}

void OMasqueEnqueteInformation::chargerEdition(const QVariant& qentKey)
{
    // The key and the version are set together, because construireReponses reuses the version for
    // as long as the key matches. value(0) gives a null record instead of failing when the survey
    // has no row yet.
    editionChargee_ = qentKey;
    myVersionEdition = versionChargee(app()->superDataBus()
                                          ->fetchArray(QStringLiteral("VrelEnqueteEdition"), orm::Qualifier::parse(QStringLiteral("qentKey = %@"), {qentKey}), {})
                                          .value(0),
                                      QStringLiteral("qediVersion"));
}

// qedivaleur carries the number of sheets on the way in and the starting number on the way back.
// The version sent is the one last read. construireReponses calls this inside its transaction,
// which is what allows the reservation to be undone.
bool OMasqueEnqueteInformation::executerProcedureValider(int nombre)
{
    const RecordPtr e = fenetre_.enquete();
    myKeysArray = {QStringLiteral("qentkey"), QStringLiteral("qedivaleur"), QStringLiteral("qediversion")};
    myObjectsArray = {e->valueForKey(QStringLiteral("qentKey")), nombre, myVersionEdition};
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdUpdQedition"), {{myKeysArray[0], myObjectsArray[0]},
                                                                                        {myKeysArray[1], myObjectsArray[1]},
                                                                                        {myKeysArray[2], myObjectsArray[2]}});
}

// Uses the template whose presence construireReponses tests beforehand. An empty path is kept as
// well, and the caller takes it for a failed print.
QString OMasqueEnqueteInformation::constructReponsesPS(const QList<QVariantMap>& lignes)
{
    dernierFichier_ = app()->printEPS(kReponses, documents::MapRows(lignes), valeurs());
    return dernierFichier_;
}

// Needs a selected survey, which imprimerInformations has tested. The questions come from the
// database and not from the grid, so typing that is not saved is not printed.
QString OMasqueEnqueteInformation::construireQuestions()
{
    const RecordPtr e = fenetre_.enquete();
    return constructQuestionsPDF(app()->superDataBus()->fetchArray(QStringLiteral("VrelEnqueteAide"),
                                                                   orm::Qualifier::parse(QStringLiteral("qentKey = %@"), {e->valueForKey(QStringLiteral("qentKey"))}),
                                                                   {SortOrdering::ascending(QStringLiteral("qmatLigne"))}));
}

QString OMasqueEnqueteInformation::constructQuestionsPDF(const QList<RecordPtr>& lignes)
{
    dernierFichier_ = app()->printPDF(QStringLiteral("OMasqueEnqueteQuestions"), documents::RecordRows(lignes), valeurs());
    return dernierFichier_;
}

// Reads the cells as displayed, so text typed but not yet saved does go into the export.
QList<enquetes::Question> OMasqueEnqueteInformation::grille() const
{
    const OMasqueEnqueteMatrice* m = fenetre_.toOMasqueEnqueteMatrice();
    QList<enquetes::Question> out;
    // Both row counts bound the loop, so a grid that is not fully built gives fewer questions
    // instead of a read past its end.
    for (int r = 0; r < m->selectionMatrix()->numberOfRows() && r < m->ligneMatrix()->numberOfRows(); ++r) {
        enquetes::Question q;
        q.numero = m->zoneMatrix()->cellAt(r, 0).tag();
        q.cochee = m->selectionMatrix()->cellAt(r, 0).state() == 1;
        q.libelle = m->ligneMatrix()->cellAt(r, 0).text();
        // An answer without a column in the grid keeps the default value of Question.
        for (int k = 0; k < enquetes::nombreReponses && k < m->choixMatrix()->numberOfColumns(); ++k)
            q.reponses[size_t(k)] = m->choixMatrix()->cellAt(r, k).text();
        out << q;
    }
    return out;
}

void OMasqueEnqueteInformation::chercherReponsesPourEnquete()
{
    reponseEOD.setObjectArray(app()->superDataBus()->fetchArray(
        QStringLiteral("VrelEnqueteRecuperationAvecLigne"),
        orm::Qualifier::parse(QStringLiteral("qentKey = %@"), {fenetre_.enquete()->valueForKey(QStringLiteral("qentKey"))}), {}));
}

// Works on what chercherReponsesPourEnquete last put in reponseEOD, so that call has to come
// first; without it the text would hold the answers of an earlier survey, or none.
QString OMasqueEnqueteInformation::construireDonnees()
{
    QList<enquetes::Reponse> reponses;
    for (const RecordPtr& r : reponseEOD.displayedObjects()) {
        enquetes::Reponse x;
        x.feuille = chaine(r->valueForKey(QStringLiteral("qrcpValeur")));
        x.question = r->valueForKey(QStringLiteral("qmatLigne")).toInt();
        // Indexed by k up to nombreReponses, so this list has to grow with that constant.
        const char* colonnes[] = {"qrcpColonne11", "qrcpColonne21", "qrcpColonne31", "qrcpColonne41"};
        for (int k = 0; k < enquetes::nombreReponses; ++k)
            x.valeurs[size_t(k)] = chaine(r->valueForKey(QLatin1String(colonnes[k])));
        reponses << x;
    }
    return enquetes::texteResultats(grille(), reponses);
}

void OMasqueEnqueteInformation::exporterInformations()
{
    dernierFichier_.clear();
    const RecordPtr e = fenetre_.enquete();
    if (!e) {
        ui::Alert::run(kProbleme, QStringLiteral("Vous devez selectionner une ENQUETE !"), QStringLiteral("OK"));
        return;
    }
    // Counted before the answers are fetched, so an export with nothing ticked costs no query.
    compteur = 0;
    for (const enquetes::Question& q : grille())
        compteur += q.cochee ? 1 : 0;
    if (compteur == 0) {
        ui::Alert::run(kProbleme, QStringLiteral("Vous devez selectionner des ZONES !"), QStringLiteral("OK"));
        return;
    }
    // Captured by value below, so the right is asked for the year of this survey even if the
    // selection moves on.
    const QVariant annee = e->valueForKey(QStringLiteral("fannKey"));
    chercherReponsesPourEnquete();
    // Each export a file of its own: an earlier one may still be open in the spreadsheet.
    dernierFichier_ = exportation_tableur::exporter(
        QStringLiteral("EnqueteResultat"), QStringLiteral("Enquete"), QStringLiteral("xls"),
        [annee] { return OMasqueEnquete::droitEcriture(annee, false); }, [this] { return exportation_tableur::latin1(construireDonnees()); });
}
