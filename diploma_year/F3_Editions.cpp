/*
 * Drives the printed papers and the marks file of one selected examination, with a button for each
 * action and a panel for adding anonymous places. The state number eentTraite decides what is
 * allowed: the label or QCM print needs a state above 1 and refuses 3 and 4, a successful print
 * asks the database for 3, and the results print needs more than 3. Print actions collect seat
 * records into resultat_ and report values into valeurs_, then hand both to the application's
 * printing. The marks export writes the examination key followed by lines of four fields, and the
 * import checks such a file completely before sending it as one string to a stored procedure.
 * load() must run before the print actions, because it creates the bar code, identity and mail
 * helpers they use.
 */
#include "F3_Editions.h"

#include "CodeBarreControleur.h"
#include "ExamensCommun.h"
#include "KVAConversions.h"
#include "Superviseur.h"
#include "UtilMail.h"
#include "UtilResponsables.h"
#include "VersionsChargees.h"
#include "access/Qualifier.h"
#include "database/core/Schema.h"
#include "documents/RowSource.h"
#include "documents/Spreadsheet.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/LectureFichier.h"
#include "ui/ModalSession.h"
#include "ui_F3_Editions.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

using namespace examens;

namespace {

const QString kEntete = QStringLiteral("VREL_EXAMEN_ENTETE");
const QString kSieges = QStringLiteral("VREL_INSCRIPTION_EXAMEN");
constexpr int kEtiquettesParPlanche = 6;
// A badly damaged file can produce an error on each of its lines, so the import alert shows this
// many and then gives the total.
constexpr int kErreursMontrees = 12;

QString incorrect() { return QStringLiteral("Le Contenu du FICHIER est Incorrect !"); }

// A name part read from the database stays inside the chosen folder: no separator, no other
// character a path or a shell would read.
QString nomSur(const QString& texte)
{
    // Replacement is one for one, so the length is kept: "UE 1/2" becomes "UE_1_2". Accented
    // letters pass, since isLetterOrNumber() follows Unicode and not ASCII.
    QString out;
    for (const QChar c : texte)
        out += c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.') ? c : QLatin1Char('_');
    return out;
}

// Ends the application's current modal session however the action ends.
struct FinDeSession {
    // Work is done in the destructor so that the early returns of the export and the import also
    // end the session.
    ~FinDeSession() { ui::ModalSessions::instance().stopModal(); }
};

QString panneauEnregistrementBureau(const QString& dossier, const QString& nom, const QString& type)
{
    // The proposed file name is joined to the folder, which makes the dialog open there with the
    // name already filled in.
    QFileDialog d(nullptr, QString(), QDir(dossier).filePath(nom), QStringLiteral("*.%1").arg(type));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(type);
    d.setOption(QFileDialog::DontResolveSymlinks);
    // An empty string means the user cancelled; the callers test for that and not for a separate
    // flag.
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

QString panneauOuvertureBureau(const QString& dossier, const QString& type)
{
    QFileDialog d(nullptr, QString(), dossier, QStringLiteral("*.%1").arg(type));
    d.setFileMode(QFileDialog::ExistingFile);
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

} // namespace

// The two file panels are held as replaceable callables, set here to the desktop dialogs. The
// dialogs and the button bar are created without a parent, so this object owns them until
// boutons() gives the bar away.
F3_Editions::F3_Editions(orm::DisplayGroup* examenEOD, orm::DisplayGroup* inscritEOD, QObject* parent)
    : QObject(parent), panneauEnregistrement(panneauEnregistrementBureau), panneauOuverture(panneauOuvertureBureau),
      examenEOD_(examenEOD), inscritEOD_(inscritEOD)
{
    form_ = std::make_unique<Ui::F3_Editions>();
    anonymatPanel_ = new QDialog;
    form_->setupUi(anonymatPanel_);
    oconstTEtudiants = form_->oconstTEtudiants;
    oconstTAnonymes = form_->oconstTAnonymes;
    oconstTPlanches = form_->oconstTPlanches;
    oconstTRestes = form_->oconstTRestes;
    oconstBAnonymer = form_->oconstBAnonymer;
    oconstBCalculer = form_->oconstBCalculer;
    connect(oconstBCalculer, &QPushButton::clicked, this, &F3_Editions::calculerPlanches);
    connect(oconstTAnonymes, &QLineEdit::returnPressed, this, &F3_Editions::calculerPlanches);
    connect(oconstBAnonymer, &QPushButton::clicked, this, &F3_Editions::anonymerInscriptions);
    // Leaving the panel by Escape also has to give the application its controls back, which
    // afficher() had disabled.
    connect(anonymatPanel_, &QDialog::rejected, this, [this] { windowShouldClose(); });

    attentePanel_ = new QDialog;
    attentePanel_->setObjectName(QStringLiteral("attentePanel"));
    attentePanel_->setWindowTitle(QStringLiteral("Edition"));
    auto* attente = new QVBoxLayout(attentePanel_);
    attente->addWidget(new QLabel(QStringLiteral("Edition en cours, veuillez patienter..."), attentePanel_));

    barre_ = new QWidget;
    barre_->setObjectName(QStringLiteral("editionsBoutons"));
    auto* barre = new QHBoxLayout(barre_);
    barre->setContentsMargins(0, 0, 0, 0);
    // The inner lambda copies the member pointer because the connection outlives this constructor;
    // a reference to the parameter would dangle at the first click.
    auto bouton = [&](QPushButton** b, const char* nom, const QString& titre, void (F3_Editions::*action)()) {
        *b = new QPushButton(titre, barre_);
        barre->addWidget(*b);
        (*b)->setObjectName(QLatin1String(nom));
        connect(*b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    };
    bouton(&oconstB1, "oconstB1", QStringLiteral("Anonymat..."), &F3_Editions::afficher);
    bouton(&oconstB2, "oconstB2", QStringLiteral("Etiquettes / QCM"), &F3_Editions::imprimerFeuilles);
    bouton(&oconstB3, "oconstB3", QStringLiteral("Emargement"), &F3_Editions::imprimerEmargement);
    bouton(&oconstB4, "oconstB4", QStringLiteral("Résultats"), &F3_Editions::imprimerResultat);
    bouton(&oconstBExp, "oconstBExp", QStringLiteral("Exporter les notes..."), &F3_Editions::exporterResultat);
    bouton(&oconstBImp, "oconstBImp", QStringLiteral("Importer les notes..."), &F3_Editions::importerResultat);
}

F3_Editions::~F3_Editions()
{
    // Neither dialog has a Qt parent that would delete it, so it is done here.
    delete anonymatPanel_;
    delete attentePanel_;
    delete codeBarreVue_;
    delete barre_; // already gone with the tab's view when the tab took it
}

// Reparenting moves ownership under Qt's rules: the given parent deletes the bar along with its
// other children.
QWidget* F3_Editions::boutons(QWidget* parent)
{
    barre_->setParent(parent);
    return barre_;
}

// The view is created before the bar code controller because it is assigned to it as its content
// view. The event filter on the anonymity panel starts here too, so eventFilter() sees that
// panel's events only after this call.
void F3_Editions::load()
{
    myUtilMail_ = std::make_unique<UtilMail>(app()->superDataBus());
    myUtilMail_->load();
    TVSetEnabled = true;
    codeBarreVue_ = new QWidget;
    toCBControleur_ = std::make_unique<CodeBarreControleur>();
    toCBControleur_->contentView = codeBarreVue_;
    toCBControleur_->initCodeBarreControleurVisible(false);
    toUtilResponsables_ = std::make_unique<UtilResponsables>(app()->contexteSaisie());
    toUtilResponsables_->load();
    anonymatPanel_->installEventFilter(this);
}

void F3_Editions::setTVEnabled(bool flag)
{
    // The flag is kept apart from the buttons because windowShouldClose() returns it as its
    // answer.
    TVSetEnabled = flag;
    for (QPushButton* b : {oconstB1, oconstB2, oconstB3, oconstB4, oconstBExp, oconstBImp})
        b->setEnabled(flag);
}

// An empty displayed list gives null without asking the group for its selection.
orm::RecordPtr F3_Editions::examen() const { return examenEOD_->displayedObjects().isEmpty() ? nullptr : examenEOD_->selectedObject(); }

// Same result as examen(), but a missing selection is also reported to the user, so callers can
// simply return on null.
orm::RecordPtr F3_Editions::examenChoisi() const
{
    const orm::RecordPtr r = examen();
    if (!r)
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas d'Examen de selectionne !"));
    return r;
}

// The selected record is dereferenced without a test, here and in etat(): call them only once an
// examination is known to be selected.
QVariant F3_Editions::cle() const { return examen()->valueForKey(QStringLiteral("eentKey")); }
int F3_Editions::etat() const { return examen()->valueForKey(QStringLiteral("eentTraite")).toInt(); }

int F3_Editions::nbAnonymes() const
{
    int n = 0;
    // The comparison adds 0 or 1. Validity "A" marks the anonymous places, and the count covers
    // the displayed seats, not a fresh read of the database.
    for (const auto& s : inscritEOD_->displayedObjects())
        n += texteDe(s->valueForKey(QStringLiteral("ieentValidite"))) == QLatin1String("A");
    return n;
}

// Reads the seats from the database again instead of using the displayed list, leaving out those
// of validity 'N'. The selected examination supplies the key, so one must be selected.
QList<orm::RecordPtr> F3_Editions::lireSieges() const
{
    return app()->superDataBus()->fetchEntityName(QStringLiteral("VrelInscriptionExamen"),
                                                  orm::Qualifier::parse(QStringLiteral("eentKey = %@ and ieentValidite <> 'N'"), {cle()}), {});
}

QString F3_Editions::annee() const
{
    const QString an = texteDe(app()->anneeReference());
    // When the application does not work in civil years, a reference year of 2023 is shown as
    // "2023 / 2024"; otherwise it stands alone.
    if (app()->anneeCivile() == QLatin1String("NON"))
        return QStringLiteral("%1 / %2").arg(an).arg(an.toInt() + 1);
    return an;
}

// Builds the values shared by the reports from the selected examination. Callers assign the result
// to valeurs_ first and then add or remove their own entries, so nothing stays from an earlier
// print.
QVariantMap F3_Editions::valeursCommunes()
{
    const orm::RecordPtr e = examen();
    const auto v = [&](const char* k) { return texteDe(e->valueForKeyPath(QLatin1String(k))); };
    return {{QStringLiteral("lAnnee"), annee()},
            {QStringLiteral("leDebut"), dateHeure(e->valueForKey(QStringLiteral("eentDateDebut")))},
            {QStringLiteral("laFin"), dateHeure(e->valueForKey(QStringLiteral("eentDateFin")))},
            {QStringLiteral("lExamen"), QStringLiteral("%1 - %2").arg(v("eeltCode"), v("eentLibelle"))},
            {QStringLiteral("leCode"), v("toVrelMaquetteEc.mecCode")},
            {QStringLiteral("leLibelle"), v("toVrelMaquetteEc.mecLibelle")}};
}

// The spare seats typed: a whole number the database accepts.
bool F3_Editions::placesValides(int* places)
{
    static const QRegularExpression entier(QStringLiteral("^[0-9]{1,4}$"));
    // toInt() gives 0 for text that is no number, so n alone cannot tell "abc" from "0". The
    // pattern makes that difference, and it also refuses an empty field and a sign.
    const QString texte = oconstTAnonymes->text().trimmed();
    const int n = texte.toInt();
    if (!entier.match(texte).hasMatch() || n > orvanel::kMaxPlacesSupplementaires) {
        alerter(QStringLiteral("ATTENTION"), QStringLiteral("Le nombre de places anonymes en plus doit etre un entier de 0 a %1 !")
                                                 .arg(orvanel::kMaxPlacesSupplementaires));
        oconstTAnonymes->setFocus();
        oconstTAnonymes->selectAll();
        return false;
    }
    *places = n;
    return true;
}

// Opens the anonymity panel for an examination that is neither printed (state 3) nor marked (state
// 4), since new anonymous places would no longer match the papers or the marks.
void F3_Editions::afficher()
{
    const orm::RecordPtr r = examenPourEcriture(*examenEOD_);
    if (!r)
        return;
    if (etat() == 3) {
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Les ETIQUETTES ont ete EDITEES !"));
        return;
    }
    if (etat() == 4) {
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Les NOTES ont ete RECUPEREES !"));
        return;
    }
    // A panel that is already open is left alone, which keeps the number the user may be typing.
    if (anonymatPanel_->isVisible())
        return;
    // The present anonymous places are proposed as the number to ask for. With 50 seats of which 5
    // are anonymous, the panel shows 45 students and 5 places.
    const int n = nbAnonymes();
    oconstTEtudiants->setText(QString::number(inscritEOD_->count() - n));
    oconstTAnonymes->setText(QString::number(n));
    // Reset before the calculation, because calculerPlanches() returns without touching these
    // fields when the number is refused, and the totals of a previous opening would remain.
    oconstTPlanches->setText(QStringLiteral("0"));
    oconstTRestes->setText(QStringLiteral("0"));
    calculerPlanches();
    anonymatPanel_->show();
    anonymatPanel_->raise();
    // The application stays disabled while the panel is open; windowShouldClose() and a successful
    // anonymerInscriptions() enable it again.
    app()->setTVEnabled(false);
}

// The sheets are the seats over six rounded up; the remaining places fill the last sheet.
void F3_Editions::calculerPlanches()
{
    int places = 0;
    // After a refused number the totals already displayed stay as they were.
    if (!placesValides(&places))
        return;
    const int t = oconstTEtudiants->text().toInt() + places;
    // Adding 5 before the integer division rounds up: 45 students and 5 places make 50, (50 + 5) /
    // 6 = 9 sheets, and 9 * 6 - 50 = 4 places remain. With 48 the result is 8 sheets and 0
    // remaining.
    const int planches = (t + kEtiquettesParPlanche - 1) / kEtiquettesParPlanche;
    oconstTPlanches->setText(QString::number(planches));
    oconstTRestes->setText(QString::number(planches * kEtiquettesParPlanche - t));
}

bool F3_Editions::executerProcedureAnonymer()
{
    int places = 0;
    // The field is checked again here, as it may have been edited since the last calculation.
    if (!placesValides(&places))
        return false;
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdInsEanonymat"),
                                                    {{QStringLiteral("eentkey"), cle()}, {QStringLiteral("nbenplus"), places}});
}

void F3_Editions::anonymerInscriptions()
{
    // If the number is refused or the procedure fails, the panel stays open with the application
    // still disabled, so the user can correct and try again.
    if (!examenPourEcriture(*examenEOD_) || !executerProcedureAnonymer())
        return;
    // hide() does not emit the dialog's rejected signal, so the controls must be enabled
    // explicitly.
    app()->setTVEnabled(true);
    anonymatPanel_->hide();
    // publierSieges() audits the key held in myPrimaryKey, which therefore has to be set before
    // the call.
    myPrimaryKey = cle();
    publierSieges(QStringLiteral("ANONYMER"));
}

// The examination is audited; its seats are what the tab reloads.
void F3_Editions::publierSieges(const QString& action)
{
    app()->repercuterMouchard(texteDe(myPrimaryKey), kEntete, action);
    app()->mettreAJourLesAutresModules(kSieges);
}

bool F3_Editions::windowShouldClose()
{
    // Enabling comes before the return because the answer is the flag TVSetEnabled as it stands
    // after this call.
    app()->setTVEnabled(true);
    return TVSetEnabled;
}

bool F3_Editions::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the event in Qt, which is how a refused closing is swallowed; other
    // events go on to the base class.
    return fermetureRefusee(watched, event, anonymatPanel_, [this] { return windowShouldClose(); }) || QObject::eventFilter(watched, event);
}

// Checks the state, then asks for confirmation, then prints labels or QCM sheets. An examination
// whose earlier print could not be recorded gets an additional question first, as its state alone
// does not show that papers exist.
void F3_Editions::imprimerFeuilles()
{
    const orm::RecordPtr r = examenPourEcriture(*examenEOD_);
    if (!r)
        return;
    const int e = etat();
    // The cast to void drops the result of the alert, so that message and exit fit in one
    // statement of a void function.
    if (e <= 1)
        return void(alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("L'Examen n'est pas ANONYME !")));
    if (e == 3)
        return void(alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("EDITION deja EFFECTUEE !")));
    if (e == 4)
        return void(alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Les NOTES ont ete RECUPEREES !")));
    // Only the value "N" selects labels; any other content of eentQcm, an empty one included,
    // leads to the QCM sheets.
    const bool etiquettes = texteDe(r->valueForKey(QStringLiteral("eentQcm"))) == QLatin1String("N");
    if (editionsNonEnregistrees_.contains(cle().toLongLong()) &&
        !confirmer(QStringLiteral("CONFIRMATION"), QStringLiteral("Des ETIQUETTES (ou Feuilles QCM) de cet Examen ont deja ete IMPRIMEES "
                                                                  "sans que l'EDITION ait pu etre enregistree !\n"
                                                                  "Confirmez-vous une NOUVELLE Edition ?")))
        return;
    if (!confirmer(QStringLiteral("CONFIRMATION"), etiquettes ? QStringLiteral("Confirmez-vous l'Edition d'ETIQUETTES ?")
                                                              : QStringLiteral("Confirmez-vous l'Edition de QCM ?")))
        return;
    etiquettes ? imprimerEtiquettes() : imprimerQcm();
}

void F3_Editions::imprimerEtiquettes() { imprimerPapiers(true); }
void F3_Editions::imprimerQcm() { imprimerPapiers(false); }

// Common path of both kinds of paper: read the seats, build the rows, print, then record the
// edition. With no seats nothing is shown or recorded.
void F3_Editions::imprimerPapiers(bool etiquettes)
{
    const QList<orm::RecordPtr> sieges = lireSieges();
    if (sieges.isEmpty())
        return;
    attentePanel_->show();
    attentePanel_->raise();
    toCBControleur_->setPitch(0.02f);
    toCBControleur_->setPosition(etiquettes ? 0 : 3);
    QString chemin;
    if (etiquettes) {
        // The rows must be in resultat_ before the report is built, since the construct methods
        // read that member and take no argument.
        resultat_ = remplirEtiquettes(sieges);
        chemin = constructEtiquettesReportPS();
    } else {
        resultat_ = remplirQcm(sieges);
        // constructQcmReportPS() takes its texts from informations_, so this read has to come
        // first or the sheets would carry those of a previous examination.
        remplirInformations();
        chemin = constructQcmReportPS();
    }
    attentePanel_->hide();
    // Nothing printed (the printing has said why): the examination stays as it is.
    if (chemin.isEmpty())
        return;
    // Reached only when the print returned a path, so the state moves on for papers that were
    // produced.
    positionnerExamen();
}

// One row per seat, its bar code carrying the seat code; a label shows the anonymous code under it.
QList<QVariantMap> F3_Editions::lignesCodeBarre(const QList<orm::RecordPtr>& sieges, bool legende)
{
    QList<QVariantMap> lignes;
    for (const auto& s : sieges) {
        QVariantMap l;
        for (const char* k : {"ieentKey", "eentKey", "etudNumero", "ieentNom", "ieentPrenom", "ieentAnonymat", "ieentRang"})
            l.insert(QLatin1String(k), s->valueForKey(QLatin1String(k)));
        // Without a caption, the text under the bar code is passed as an empty string; the QCM
        // sheets use that form.
        l.insert(QStringLiteral("ieentCB"), toCBControleur_->dataPourCode(s->valueForKey(QStringLiteral("ieentCode")),
                                                                         legende ? s->valueForKey(QStringLiteral("ieentAnonymat")) : QString()));
        lignes << l;
    }
    return lignes;
}

QList<QVariantMap> F3_Editions::remplirEtiquettes(const QList<orm::RecordPtr>& sieges)
{
    QList<QVariantMap> lignes = lignesCodeBarre(sieges, true);
    // Labels come out by rank. The sort is stable, so seats of equal rank keep the order in which
    // they were read, and a missing rank counts as 0.
    std::stable_sort(lignes.begin(), lignes.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return a.value(QStringLiteral("ieentRang")).toLongLong() < b.value(QStringLiteral("ieentRang")).toLongLong();
    });
    return lignes;
}

// The seats keep the order of the fetch, and the bar codes carry no anonymous code.
QList<QVariantMap> F3_Editions::remplirQcm(const QList<orm::RecordPtr>& sieges) { return lignesCodeBarre(sieges, false); }

void F3_Editions::remplirInformations()
{
    informations_ = app()->superDataBus()->fetchEntityName(QStringLiteral("VrelExamenInformations"),
                                                           orm::Qualifier::parse(QStringLiteral("eentKey = %@"), {cle()}), {});
}

QString F3_Editions::constructEtiquettesReportPS()
{
    valeurs_ = valeursCommunes();
    return app()->printEPS(QStringLiteral("F3_EditionsEtiquettes"), documents::MapRows(resultat_), valeurs_);
}

QString F3_Editions::constructQcmReportPS()
{
    valeurs_ = valeursCommunes();
    valeurs_.remove(QStringLiteral("lExamen"));
    // value(0) of an empty list is a null pointer, so an examination without information texts
    // prints with both texts blank.
    const orm::RecordPtr info = informations_.value(0);
    valeurs_.insert(QStringLiteral("lUniversite"), app()->univLibelle());
    valeurs_.insert(QStringLiteral("leLibelle5"), texteDe(examen()->valueForKey(QStringLiteral("eentLibelle"))));
    valeurs_.insert(QStringLiteral("lesInformations"), info ? texteDe(info->valueForKey(QStringLiteral("einfTexte2"))) : QString());
    valeurs_.insert(QStringLiteral("lesConsignes"), info ? texteDe(info->valueForKey(QStringLiteral("einfTexte1"))) : QString());
    return app()->printEPS(QStringLiteral("F3_EditionsQcm"), documents::MapRows(resultat_), valeurs_);
}

bool F3_Editions::executerProcedurePositionner()
{
    // State 3 is the one that afterwards blocks another print and a new anonymisation, and makes
    // construireDonnees() write an anonymous file.
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdInsEedition"),
                                                    {{QStringLiteral("eentkey"), cle()}, {QStringLiteral("eenttraite"), 3}});
}

void F3_Editions::positionnerExamen()
{
    // The key is taken first, so that the set of unrecorded editions and the audit entry refer to
    // the same examination.
    const QVariant eent = cle();
    if (!executerProcedurePositionner()) {
        // The papers exist: the next print of this examination is asked for, not silently doubled.
        editionsNonEnregistrees_.insert(eent.toLongLong());
        alerter(QStringLiteral("ATTENTION..."), QStringLiteral("Les ETIQUETTES (ou Feuilles QCM) ont ete IMPRIMEES, mais l'Examen n'a pas pu "
                                                               "etre marque comme EDITE !\nUne nouvelle Edition vous sera signalee."));
        return;
    }
    editionsNonEnregistrees_.remove(eent.toLongLong());
    myPrimaryKey = eent;
    publierSieges(QStringLiteral("ETIQUETTES"));
}

void F3_Editions::imprimerEmargement()
{
    // Unlike the label print, the attendance sheets do not depend on the state number.
    if (!examenPourEcriture(*examenEOD_))
        return;
    constructEmargementReportPDF();
}

// The two sheets in one PDF: the seats by room and name, then the room's report.
QString F3_Editions::constructEmargementReportPDF()
{
    // Sorting is done in a local group, which leaves the order of the tab's own list unchanged.
    orm::DisplayGroup tries;
    tries.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("salNumero")), orm::SortOrdering::ascending(QStringLiteral("ieentNom")),
                            orm::SortOrdering::ascending(QStringLiteral("ieentPrenom"))});
    tries.setObjectArray(lireSieges());
    if (tries.count() == 0)
        return {};
    // Both counts come from the tab's group, whereas the printed rows come from the fresh read
    // above: nb1 is the anonymous places, nb2 the remaining seats.
    const int n = nbAnonymes();
    valeurs_ = valeursCommunes();
    valeurs_.insert(QStringLiteral("leResponsable"), toUtilResponsables_->recupererIdentite(examen()->valueForKey(QStringLiteral("persId"))));
    valeurs_.insert(QStringLiteral("nb1"), n);
    valeurs_.insert(QStringLiteral("nb2"), inscritEOD_->count() - n);
    // This report takes its rows directly from the records, so rows left by another print are
    // dropped.
    resultat_.clear();
    return app()->printPDF(QStringList{QStringLiteral("F3_EditionsEmargement_1"), QStringLiteral("F3_EditionsEmargement_2")},
                           documents::RecordRows(tries.displayedObjects()), valeurs_, QStringLiteral("F3_EditionsEmargement"));
}

// --- The marks exchange file -------------------------------------------------------------------

bool F3_Editions::droitPourFichier()
{
    // The general right on examinations is enough; otherwise the right is checked for the person
    // recorded in persId. A missing or non-numeric persId reads as 0 and can grant nothing.
    if (app()->aDroitPourAction(QStringLiteral("ddipExamens")))
        return true;
    const qlonglong persId = texteDe(examen()->valueForKey(QStringLiteral("persId"))).toLongLong();
    if (persId > 0 && app()->aDroitPourExamen(persId))
        return true;
    alerter(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"));
    return false;
}

QString F3_Editions::construireFichier()
{
    const orm::RecordPtr e = examen();
    // Each part is cleaned separately, so the underscores and the extension of the pattern stay
    // intact. For 2023, "UE1/A", "EX01", 1 and 2 the name is "2023_UE1_A_EX01_1_2.csv", and
    // exporterResultat() requires exactly that name.
    const auto v = [&](const char* k) { return nomSur(texteDe(e->valueForKeyPath(QLatin1String(k)))); };
    return QStringLiteral("%1_%2_%3_%4_%5.csv")
        .arg(nomSur(texteDe(app()->anneeReference())), v("toVrelMaquetteEc.mecCode"), v("eeltCode"), v("eentSession"), v("eentEpreuve"));
}

// Builds the marks file: the examination key alone on the first line, then one line per seat with
// the mark in the fourth field, where traiterLignes() reads it. An empty result means there is no
// seat to mark.
QString F3_Editions::construireDonnees()
{
    // At state 3 the file names seats by key and anonymous code; in other states it gives student
    // numbers and names.
    const bool anonyme = etat() == 3;
    // In a named file, sorting by name and first name brings the seats of one student together,
    // which the merge below relies on because it compares neighbours only.
    exportationEOD_.setSortOrderings(anonyme ? orm::SortOrderings{orm::SortOrdering::ascending(QStringLiteral("ieentPlace")),
                                                                  orm::SortOrdering::ascending(QStringLiteral("ieentAnonymat"))}
                                             : orm::SortOrderings{orm::SortOrdering::ascending(QStringLiteral("ieentNom")),
                                                                  orm::SortOrdering::ascending(QStringLiteral("ieentPrenom"))});
    exportationEOD_.setObjectArray(inscritEOD_->displayedObjects());
    // The merge removes entries from this local list, not from the display group.
    QList<orm::RecordPtr> sieges = exportationEOD_.displayedObjects();
    // One line per student: neighbouring seats of the same student number make one; seats
    // without a student (spare seats) are never merged.
    for (qsizetype i = sieges.size() - 2; i >= 0; --i) {
        // Going backwards, a removal at i + 1 does not shift the positions still to visit, and the
        // first seat of a run is the one kept. With three seats of one student, i = 1 removes the
        // third and i = 0 the second. A list of none or one never enters the loop, since the index
        // is signed and starts below zero.
        const QVariant a = sieges[i]->valueForKey(QStringLiteral("etudNumero")), b = sieges[i + 1]->valueForKey(QStringLiteral("etudNumero"));
        if (!foundation::isEmptyValue(a) && !foundation::isEmptyValue(b) && a.toLongLong() == b.toLongLong())
            sieges.removeAt(i + 1);
    }
    // Opened in a spreadsheet by the teacher: written through the spreadsheet writer.
    documents::SpreadsheetText lignes(QLatin1Char(';'));
    for (const auto& s : sieges) {
        const QString validite = texteDe(s->valueForKey(QStringLiteral("ieentValidite")));
        const auto v = [&](const char* k) { return texteDe(s->valueForKeyPath(QLatin1String(k))); };
        QStringList champs;
        // Anonymous places (validity "A") appear in an anonymous file but not in a named one,
        // where there is no student to write. Both forms put three fields before the mark.
        if (anonyme && (validite == QLatin1String("O") || validite == QLatin1String("A")))
            champs = {v("ieentKey"), v("ieentPlace"), v("ieentAnonymat")};
        else if (!anonyme && validite == QLatin1String("O"))
            champs = {v("toVrelInscriptionEtudiant.etudNumero"), v("ieentNom"), v("ieentPrenom")};
        else
            continue;
        // Absence codes 1 and 2 are written as the words the import accepts back; codes other than
        // 0, 1 and 2 leave the mark empty.
        switch (s->valueForKey(QStringLiteral("ieentAbsence")).toInt()) {
        case 0: champs << v("ieentNoteFormatee"); break;
        case 1: champs << QStringLiteral("Absent"); break;
        case 2: champs << QStringLiteral("Justifie"); break;
        default: champs << QString();
        }
        lignes.addRow(champs);
    }
    // No seat to mark: there is nothing for the teacher to fill in.
    if (lignes.rowCount() == 0)
        return {};
    // The import compares this first line with the selected examination, which stops marks from
    // being loaded into another one.
    return texteDe(cle()) + QLatin1Char('\n') + lignes.text();
}

QString F3_Editions::construireListe()
{
    documents::SpreadsheetText texte(QLatin1Char(';'));
    for (const auto& s : inscritEOD_->displayedObjects()) {
        // The list holds valid student seats in the displayed order. Without any, the text is
        // still the key line.
        if (texteDe(s->valueForKey(QStringLiteral("ieentValidite"))) != QLatin1String("O"))
            continue;
        const auto v = [&](const char* k) { return texteDe(s->valueForKeyPath(QLatin1String(k))); };
        texte.addRow({v("toVrelInscriptionEtudiant.etudNumero"), v("ieentNom"), v("ieentPrenom"), v("ieentPlace")});
    }
    return texteDe(cle()) + QLatin1Char('\n') + texte.text();
}

// Writes the marks file to a folder the user chooses, and at state 4 a second list beside it.
void F3_Editions::exporterResultat()
{
    if (!examenChoisi() || !droitPourFichier())
        return;
    FinDeSession fin;
    const QString nom = construireFichier();
    const QString chemin = panneauEnregistrement(QDir::homePath(), nom, QStringLiteral("csv"));
    if (chemin.isEmpty())
        return;
    // The user may change the folder but not the name, which identifies the examination and its
    // session.
    if (QFileInfo(chemin).fileName() != nom)
        return void(alerter(QStringLiteral("ATTENTION..."), QStringLiteral("Vous ne devez pas modifier le Nom du Fichier !")));
    const QString texte = construireDonnees();
    if (texte.isEmpty())
        ui::Alert::run(QStringLiteral("Eh Eh Eh !!!"), QStringLiteral("Y'a comme un PROBLEME avec les données de la base"), QStringLiteral("OK"));
    else
        app()->printing().ecrireFichier(chemin, texte.toLatin1());
    // The name was checked above, so the last four characters are ".csv" and the list gets the
    // same path without extension. This step does not depend on whether the marks file had any
    // line.
    if (etat() == 4)
        app()->printing().ecrireFichier(chemin.chopped(4), construireListe().toLatin1());
}

// An examination's file holds a line of a few dozen characters per seat: a file far larger is not
// one of its marks files, and is refused before it is read.
qint64 F3_Editions::tailleMaximale() const { return ui::tailleMaximaleFichier(lireSieges().size()); }

// Opens a chosen file and passes it to traiterLignes() as three functions: read a line, tell
// whether that line was terminated, tell whether the user cancelled.
void F3_Editions::importerResultat()
{
    if (!examenChoisi() || !droitPourFichier())
        return;
    FinDeSession fin;
    const QString chemin = panneauOuverture(QDir::homePath(), QStringLiteral("csv"));
    if (chemin.isEmpty())
        return;
    QFile f(chemin);
    // An empty string means the file is open and within the size limit; otherwise it is the reason
    // shown to the user.
    if (const QString refus = ui::ouvrirFichierLu(f, tailleMaximale(), QStringLiteral("cet examen")); !refus.isEmpty())
        return void(alerter(QStringLiteral("PROBLEME"), refus));
    // Read line by line, with its progress: the window answers while a long file is read.
    ui::LectureFichier lecture(f, QStringLiteral("Lecture du fichier des notes..."));
    // The pointer belongs to the local reader, so it is cleared below before that reader goes out
    // of scope.
    progression_ = lecture.progression();
    traiterLignes([&](QString& ligne) { return lecture.lire(ligne); }, [&] { return lecture.finie(); }, [&] { return lecture.annulee(); });
    progression_ = nullptr;
}

// Applies the same checks to a text already in memory, by cutting it at each "\n". Such a text
// cannot be cancelled, so the last function always says no.
bool F3_Editions::traiterNotes(const QString& texte)
{
    qsizetype debut = 0;
    bool finie = false, dernier = false;
    const auto lire = [&](QString& ligne) {
        if (dernier)
            return false;
        // For "3\n12;A" the first call finds the break at 1, returns "3" and reports it
        // terminated; the second finds none, returns "12;A" and becomes the last. A text ending in
        // "\n" gives one more line, which is empty.
        const qsizetype fin = texte.indexOf(QLatin1Char('\n'), debut);
        finie = fin >= 0;
        dernier = !finie;
        ligne = texte.mid(debut, finie ? fin - debut : -1);
        // When no break was found this becomes 0, but dernier is then set and stops the next call
        // before the position is used.
        debut = fin + 1;
        return true;
    };
    return traiterLignes(lire, [&] { return finie; }, [] { return false; });
}

// Every line is checked before anything is sent: the file is taken whole or not at all. The file
// says itself how it was written: an anonymous file (written at state 3) gives on each line a seat
// key and that seat's anonymous code; a named file the student numbers. The state of the
// examination cannot tell once a first import has moved it to 4.
bool F3_Editions::traiterLignes(const std::function<bool(QString&)>& lire, const std::function<bool()>& finie,
                                const std::function<bool()>& annulee)
{
    QString premiere;
    // The key line must end with a line break: a file consisting of a bare key without one is
    // refused, and so is an empty file.
    if (!lire(premiere) || !finie())
        return alerter(QStringLiteral("PROBLEME"), incorrect());
    // The key line is the examination's key as the export writes it, its digits alone (the "\r" of
    // a file saved with Windows line ends aside): the number reader stops at a nul, and would take
    // "3<nul>5" for the examination 3.
    if (premiere.endsWith(QLatin1Char('\r')))
        premiere.chop(1);
    // all_of() is true for an empty string, hence the separate test. Digits alone also exclude
    // signs and spaces, which the number conversion would accept.
    bool ok = !premiere.isEmpty() && std::all_of(premiere.cbegin(), premiere.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // The conversion sets ok to false when the digits exceed 64 bits, so an overlong key is
    // refused and not read as 0.
    const qlonglong eent = ok ? premiere.toLongLong(&ok) : 0;
    if (!ok || eent != cle().toLongLong())
        return alerter(QStringLiteral("PROBLEME"), incorrect());

    struct Ligne {
        int numero;
        QString id, code, note, enTrop; // enTrop: the first field past the mark that is not empty
        // True for a line with no characters at all once its "\r" is removed. A line of spaces is
        // not empty in this sense and fails the field count later.
        bool vide;
        qsizetype champs;
    };
    QList<Ligne> lignes;
    QStringList erreurs;
    QString ligne;
    for (int numero = 2; lire(ligne); ++numero) {
        if (ligne.endsWith(QLatin1Char('\r')))
            ligne.chop(1);
        // "$" separates the fields of the string sent to the procedure; one inside a field would
        // shift everything after it.
        if (ligne.contains(QLatin1Char('$'))) {
            erreurs << QStringLiteral("Ligne %1 : le caractere \"$\" est interdit").arg(numero);
            continue;
        }
        if (ligne.contains(QLatin1Char('\r')) || ligne.contains(QChar(0))) {
            erreurs << QStringLiteral("Ligne %1 : un caractere de controle (retour chariot ou nul) est interdit").arg(numero);
            continue;
        }
        // Empty parts are kept, so "12;Nom;Prenom;" has four fields with an empty mark and is
        // accepted as a line without a mark.
        const QStringList champs = ligne.split(QLatin1Char(';'));
        const auto champ = [&](int i) { return i < champs.size() ? champs[i].trimmed() : QString(); };
        QString enTrop;
        // Trailing empty fields are tolerated: "12;Nom;Prenom;14;;" passes, while
        // "12;Nom;Prenom;14;5" keeps "5" to be reported.
        for (qsizetype i = 4; i < champs.size() && enTrop.isEmpty(); ++i)
            enTrop = champ(int(i));
        lignes.append({numero, champ(0), champ(2), champ(3), enTrop, ligne.isEmpty(), champs.size()});
    }
    if (annulee())
        return false; // stopped by the user: nothing is stored

    // The seats, to read field 1 by what the file is and to refuse an id of no seat.
    QHash<qlonglong, QString> anonymats;
    QSet<qlonglong> numeros;
    // Read once and used twice: for the checks below and for the versions sent with the marks, so
    // both describe the same seats.
    const auto sieges = lireSieges();
    for (const auto& s : sieges) {
        // Trimmed like the fields of the file, otherwise a padded code in the database would not
        // match.
        const QString code = texteDe(s->valueForKey(QStringLiteral("ieentAnonymat"))).trimmed();
        if (!code.isEmpty())
            anonymats.insert(s->valueForKey(QStringLiteral("ieentKey")).toLongLong(), code);
        const QVariant n = s->valueForKey(QStringLiteral("etudNumero"));
        if (!foundation::isEmptyValue(n))
            numeros.insert(n.toLongLong());
    }
    // Key and code must match together. A student number that happens to equal a seat key is not
    // enough, because the third field of a named file is a first name.
    const auto placeAnonyme = [&](const Ligne& l) {
        bool nombre = false;
        const qlonglong id = l.id.toLongLong(&nombre);
        return nombre && anonymats.contains(id) && anonymats.value(id) == l.code;
    };
    // One matching line makes the whole file anonymous, and the loop below then demands a match
    // from each filled line, so a mixture of both forms is refused.
    const bool anonyme = std::any_of(lignes.cbegin(), lignes.cend(), placeAnonyme);

    const QString abs = app()->abreviationAbsence(), abj = app()->abreviationAbsenceJustifiee();
    const QVariant base = examen()->valueForKey(QStringLiteral("eentNoteBase"));
    // A mark as the chain sends it: an abbreviation of an absence becomes the word the file
    // itself writes, so that the absence is not lost.
    const auto note = [&](const QString& t, int numero) -> QString {
        // An empty mark is allowed and stays empty; the two words are those written by
        // construireDonnees().
        if (t.isEmpty() || t == QLatin1String("Absent") || t == QLatin1String("Justifie"))
            return t;
        if (!abs.isEmpty() && t == abs)
            return QStringLiteral("Absent");
        if (!abj.isEmpty() && t == abj)
            return QStringLiteral("Justifie");
        // A failure is added to erreurs and the text is returned unchanged, which does no harm
        // because the string is not sent when there are errors. The decimals are tested only for a
        // valid mark, so a mark gets one message at most.
        if (!KVAConversions::noteValide(t, base))
            erreurs << QStringLiteral("Ligne %1 : \"%2\" n'est ni une note de 0 a %3 ni une absence").arg(numero).arg(t, texteDe(base));
        else if (!KVAConversions::auPlusDeuxDecimales(t))
            erreurs << QStringLiteral("Ligne %1 : \"%2\" a plus de deux decimales").arg(numero).arg(t);
        return t;
    };
    // Maps each accepted seat or student to the line where it first appeared, for the message
    // about duplicates.
    QHash<qlonglong, int> vues;
    QString chaine;
    for (const Ligne& l : lignes) {
        if (!l.vide && l.champs < 4) {
            erreurs << QStringLiteral("Ligne %1 : il manque des champs (4 attendus)").arg(l.numero);
            continue;
        }
        if (!l.vide) {
            bool nombre = false;
            const qlonglong id = l.id.toLongLong(&nombre);
            if (!nombre)
                erreurs << QStringLiteral("Ligne %1 : \"%2\" n'est pas un numero").arg(l.numero).arg(l.id);
            else if (anonyme && !placeAnonyme(l))
                erreurs << QStringLiteral("Ligne %1 : la place %2 de code anonyme \"%3\" n'est pas une place de cet examen").arg(l.numero).arg(l.id, l.code);
            else if (!anonyme && !numeros.contains(id))
                erreurs << QStringLiteral("Ligne %1 : l'etudiant %2 n'a pas de place a cet examen").arg(l.numero).arg(l.id);
            else if (vues.contains(id))
                erreurs << QStringLiteral("Ligne %1 : %2 %3 figure deja ligne %4")
                               .arg(l.numero)
                               .arg(anonyme ? QStringLiteral("la place") : QStringLiteral("l'etudiant"), l.id)
                               .arg(vues.value(id));
            else
                vues.insert(id, l.numero);
            if (!l.enTrop.isEmpty())
                erreurs << QStringLiteral("Ligne %1 : une seule note par ligne (\"%2\" en trop)").arg(l.numero).arg(l.enTrop);
        }
        // Each line becomes two values and an empty third, each followed by "$": seat 812 with 14
        // gives "812$14$$", and an empty line gives "$$$". The mark is checked here even when the
        // identifier was refused, so both errors appear in one pass.
        chaine += QStringLiteral("%1$%2$%3$").arg(texteDe(l.id), texteDe(l.vide ? QString() : note(l.note, l.numero)), QString());
    }
    // A file of its key alone would clear every mark of the examination.
    if (erreurs.isEmpty() && std::all_of(lignes.cbegin(), lignes.cend(), [](const Ligne& l) { return l.vide; }))
        return alerter(QStringLiteral("PROBLEME"), incorrect() + QStringLiteral("\nAucune ligne de notes : rien à importer"));
    if (!erreurs.isEmpty()) {
        // With 30 errors the alert shows the first 12 and a final line giving the total of 30.
        QStringList montrees = erreurs.mid(0, kErreursMontrees);
        if (erreurs.size() > kErreursMontrees)
            montrees << QStringLiteral("... (%1 erreurs en tout)").arg(erreurs.size());
        return alerter(QStringLiteral("PROBLEME"), incorrect() + QLatin1Char('\n') + montrees.join(QLatin1Char('\n')));
    }
    // One more separator closes the string: "812$14$$" followed by "815$Absent$$" is sent as
    // "812$14$$815$Absent$$$".
    chaine += QLatin1Char('$');
    // Stays 1 unless the database already has this examination at state 4 and the user declines to
    // overwrite it. Declining does not cancel the import: the procedure is still called, with 0.
    // The state is read from the database because the displayed record may be older.
    int status = 1;
    if (app()->superDataBus()->fetchObject(QStringLiteral("VrelExamenEntete"),
                                           QStringLiteral("eentKey = %@ and eentValidite = 'O' and eentTraite = 4"), {eent}) &&
        !confirmer(QStringLiteral("CONFIRMATION"),
                   QStringLiteral("L'examen a deja des notes.\nDoit-on ecraser la globalite de l'examen par le contenu du ficher ?")))
        status = 0;
    // The seats as read here: one another user saves meanwhile is not written over.
    if (!executerProcedureTraiter({eent, chaine, status, anonyme ? 1 : 0, chaineDesVersions(sieges)}))
        return false;
    // Set after the procedure succeeded and before the audit, which reads it.
    myPrimaryKey = eent;
    publierSieges(QStringLiteral("IMPORTER"));
    return true;
}

// The arguments are positional: key, marks string, status, anonymous flag, seat versions. A list
// that stops before the fourth sends a database null for the anonymous flag.
bool F3_Editions::executerProcedureTraiter(const QVariantList& arguments)
{
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdUpdIexamenNotes"),
                                                    {{QStringLiteral("eentkey"), arguments.value(0)},
                                                     {QStringLiteral("eentchaine"), texteDe(arguments.value(1))},
                                                     {QStringLiteral("eentstatus"), arguments.value(2)},
                                                     {QStringLiteral("eentanonyme"), arguments.value(3, foundation::null())},
                                                     {QStringLiteral("versionchaine"), arguments.value(4)}});
}

// --- The results print and its mail ------------------------------------------------------------

QString F3_Editions::constructResultatReportPDF()
{
    // Prints from resultat_ and valeurs_, which imprimerResultat() must have filled beforehand.
    return app()->printPDF(QStringLiteral("F3_EditionsNotes"), documents::MapRows(resultat_), valeurs_);
}

// Same report and data as the plain print, but the returned path is used as the attachment of the
// mail; an empty one stops the sending.
QString F3_Editions::constructResultatReportPDFetMail()
{
    return app()->printPDFetMail(QStringLiteral("F3_EditionsNotes"), documents::MapRows(resultat_), valeurs_);
}

// Prints the results with their average and, if the user agrees, mails them to the person in
// charge. It needs a state above 3, that is, marks already imported.
void F3_Editions::imprimerResultat()
{
    const orm::RecordPtr e = examenPourEcriture(*examenEOD_);
    if (!e)
        return;
    if (etat() <= 3)
        return void(alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Les NOTES n'ont pas ete RECUPEREES !")));
    const QList<orm::RecordPtr> sieges = app()->superDataBus()->fetchEntityName(
        QStringLiteral("VrelInscriptionExamen"), orm::Qualifier::parse(QStringLiteral("eentKey = %@ and ieentValidite <> 'N'"), {cle()}),
        {orm::SortOrdering::ascending(QStringLiteral("ieentNom")), orm::SortOrdering::ascending(QStringLiteral("ieentPrenom"))});
    if (sieges.isEmpty())
        return;
    // Indexed by the absence code; entry 0 is empty because a present student shows a mark.
    const QString absences[4] = {QString(), app()->abreviationAbsence(), app()->abreviationAbsenceJustifiee(), app()->abreviationIncident()};
    double somme = 0;
    int presents = 0;
    resultat_.clear();
    for (const auto& s : sieges) {
        const int absence = s->valueForKey(QStringLiteral("ieentAbsence")).toInt();
        const QVariant note = s->valueForKey(QStringLiteral("ieentNoteDefinitive"));
        // A spare seat nobody took and nobody marked is not a mark of 0.
        const bool libre = texteDe(s->valueForKey(QStringLiteral("ieentValidite"))) == QLatin1String("A") &&
                           foundation::isEmptyValue(s->valueForKey(QStringLiteral("idiplNumero"))) && foundation::isEmptyValue(note);
        // A student without absence but without a mark counts as 0 in the average, while absences
        // and free places are left out. Marks of 12 and 8, one unmarked student, one absent and
        // one free place give 20 over 3, about 6.67.
        if (absence == 0 && !libre) {
            somme += foundation::isEmptyValue(note) ? 0.0 : note.toDouble();
            ++presents;
        }
        QVariantMap l;
        for (const char* k : {"etudNumero", "ieentNom", "ieentPrenom", "ieentAnonymat", "ieentNoteFormatee"})
            l.insert(QLatin1String(k), s->valueForKey(QLatin1String(k)));
        // Codes 0 and 3 show the formatted mark, although a seat of code 3 is not in the average.
        // The bound keeps an unexpected code inside the array: 5 becomes 3, and a negative one
        // becomes 0.
        l.insert(QStringLiteral("laNote"), absence == 0 || absence == 3 ? texteDe(s->valueForKey(QStringLiteral("ieentNoteFormatee")))
                                                                         : absences[qBound(0, absence, 3)]);
        resultat_ << l;
    }
    // Dividing by at least 1 gives an average of 0 when nobody counts, where 0 / 0 would not be a
    // number.
    moyenne_ = somme / (presents > 0 ? presents : 1);
    const QVariant persId = e->valueForKey(QStringLiteral("persId"));
    valeurs_ = valeursCommunes();
    valeurs_.insert(QStringLiteral("leResponsable"), toUtilResponsables_->recupererIdentite(persId));
    valeurs_.insert(QStringLiteral("laMoyenne"), moyenne_);
    // With no usable person in charge there is nobody to mail, so the report is printed without
    // asking.
    if (texteDe(persId).isEmpty() || texteDe(persId).toLongLong() <= 0) {
        constructResultatReportPDF();
        return;
    }
    // Declining the mail still prints the report.
    if (!confirmer(QStringLiteral("CONFIRMATION"), QStringLiteral("Voulez-vous ENVOYER (par MAIL) les RESULTATS au RESPONSABLE : %1 ?")
                                                       .arg(toUtilResponsables_->recupererIdentite(persId)))) {
        constructResultatReportPDF();
        return;
    }
    const QString corps = QStringLiteral("RESULTATS EXAMEN : %1 de %2 du %3 au %4")
                              .arg(texteDe(e->valueForKey(QStringLiteral("eeltCode"))), texteDe(e->valueForKey(QStringLiteral("eentLibelle"))),
                                   valeurs_.value(QStringLiteral("leDebut")).toString(), valeurs_.value(QStringLiteral("laFin")).toString());
    // The PDF is made before the message because its path is one of the things the message is
    // built from.
    const QString pdf = constructResultatReportPDFetMail();
    // No PDF, no mail: the printing has said why.
    if (pdf.isEmpty())
        return;
    if (!myUtilMail_->initMessageFrom(app()->parameters().value(QStringLiteral("APP_ALIAS")).toString(), persId,
                                      QStringLiteral("RESULTATS EXAMEN"), corps, pdf))
        return;
    // The confirmation is shown only when send() reports success.
    if (myUtilMail_->send())
        alerter(QStringLiteral("INFORMATION..."), QStringLiteral("MAIL ENVOYE !"));
}
