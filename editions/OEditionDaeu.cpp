/*
 * Prints the D.A.E.U. documents of the reference diploma, after a check of rights and speciality
 * that both windows share. The convocation window fetches its candidates and prints them in one
 * go. The jury window holds one panel per option, A and B. Showing it picks the option from the
 * speciality, runs a stored procedure that fills a work table, loads the two lists and then opens
 * the panel. The print methods read those lists through courante(), so they depend on the option
 * chosen and on the lists having been loaded.
 */
#include "OEditionDaeu.h"

#include "KVADataBusOC.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "documents/RowSource.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_OEditionDaeuNotes.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

// Falls back to the plain display text when there is no supervisor to convert the value.
QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : foundation::displayText(v); }

void impossible(const QString& message) { ui::Alert::run(QStringLiteral("Impossible ..."), message, QStringLiteral("OK")); }
void erreur(const QString& message) { ui::Alert::run(QStringLiteral("ERREUR"), message, QStringLiteral("OK")); }

// The date is taken in the application's time zone, not the machine's; around midnight the two can
// differ by a day.
QString aujourdhui() { return QDateTime::currentDateTime().toTimeZone(app()->defaultTimeZone()).toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

// Returns null when printing must not go on. The user has then already been told why, so callers
// just return; only a missing supervisor is passed over in silence.
orm::RecordPtr daeu::diplomeDeLOption()
{
    if (!app())
        return nullptr;
    if (!app()->pourMorva()) {
        impossible(QStringLiteral("Vous n'avez pas les droits !"));
        return nullptr;
    }
    const orm::RecordPtr diplome = app()->diplomeReference();
    if (!diplome) {
        impossible(QStringLiteral("Veuillez choisir une annee de diplome..."));
        return nullptr;
    }
    const int specialite = diplome->valueForKey(QStringLiteral("fspnKey")).toInt();
    // The speciality has to equal one of the two configured keys; matching either is enough here,
    // and the jury window works out later which option it is.
    if (specialite != app()->fspnKeyDaeuA() && specialite != app()->fspnKeyDaeuB()) {
        impossible(QStringLiteral("Ce diplome n'est pas une option du D.A.E.U."));
        return nullptr;
    }
    return diplome;
}

// --- Convocations

void OEditionDaeuConvocation::enregistrer()
{
    enregistrerFenetre(QStringLiteral("OEditionDaeuConvocation"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OEditionDaeuConvocation>(g); });
}

// The waiting panel is a top-level window without a parent, so Qt deletes it with no one else and
// the destructor has to do it.
OEditionDaeuConvocation::OEditionDaeuConvocation(QObject* parent) : OFenetre(parent), attentePanel_(new QWidget(nullptr, Qt::Window))
{
    setObjectName(QStringLiteral("OEditionDaeuConvocation"));
    attentePanel_->setWindowTitle(QStringLiteral("D.A.E.U."));
    auto* layout = new QVBoxLayout(attentePanel_);
    layout->addWidget(new QLabel(QStringLiteral("Préparation des convocations..."), attentePanel_));
}

OEditionDaeuConvocation::~OEditionDaeuConvocation() { delete attentePanel_; }

void OEditionDaeuConvocation::afficher()
{
    // Cleared before any check, so a refused or empty run does not leave the previous run's file
    // behind.
    dernierFichier_.clear();
    const orm::RecordPtr diplome = daeu::diplomeDeLOption();
    if (!diplome)
        return;
    attentePanel_->show();
    // The fetch below blocks the event loop; without this call the waiting panel might not be
    // painted before it is hidden again.
    QApplication::processEvents();
    myResult_.clear();
    selectionnerEOD(diplome);
    // Hidden before the result is tested, so the panel does not stay up behind the error alert.
    attentePanel_->hide();
    if (myResult_.isEmpty()) {
        erreur(QStringLiteral("Pas de candidat a convoquer..."));
        return;
    }
    dernierFichier_ = constructReportPDF();
}

// The three values fill the %@ marks in order: speciality, year, then the level followed. The
// level is not on the diploma itself but is reached through its habilitation. Sorting by surname,
// then first name, sets the order of the printed convocations.
void OEditionDaeuConvocation::selectionnerEOD(const orm::RecordPtr& diplome)
{
    myResult_ = app()->superDataBus()->fetchArray(
        QStringLiteral("VVrelPrintConvocation"), QStringLiteral("fspnKey = %@ and fannKey = %@ and idiplAnneeSuivie = %@"),
        {diplome->valueForKey(QStringLiteral("fspnKey")), diplome->valueForKey(QStringLiteral("fannKey")),
         diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"))},
        {orm::SortOrdering::ascending(QStringLiteral("adrNom")), orm::SortOrdering::ascending(QStringLiteral("adrPrenom"))});
}

QVariantMap OEditionDaeuConvocation::valeursNommees() const
{
    return {{QStringLiteral("lUniversite"), chaine(app()->univLibelle())},
            {QStringLiteral("laVille"), chaine(app()->univVille())},
            {QStringLiteral("leTitre"), chaine(app()->univTitre())},
            {QStringLiteral("leSignataire"), chaine(app()->univSignataire())},
            {QStringLiteral("leSuiveurTitre"), chaine(app()->morvaSuiveurTitre())},
            {QStringLiteral("leSuiveurIdentite"), chaine(app()->morvaSuiveurIdentite())},
            {QStringLiteral("leMorvaTitre"), chaine(app()->morvaTitre())},
            {QStringLiteral("leMorvaIdentite"), chaine(app()->morvaIdentite())}};
}

QString OEditionDaeuConvocation::constructReportPDF()
{
    return app()->printPDF(QStringLiteral("OEditionDaeuConvocation"), documents::RecordRows(myResult_), valeursNommees());
}

// --- The jury window

void OEditionDaeuNotes::enregistrer()
{
    enregistrerFenetre(QStringLiteral("OEditionDaeuNotes"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OEditionDaeuNotes>(g); });
}

OEditionDaeuNotes::OEditionDaeuNotes(QObject* parent) : OFenetre(parent)
{
    setObjectName(QStringLiteral("OEditionDaeuNotes"));
    // Builds both options the same way, differing only by letter. For i = 1, l is "B", which gives
    // the work entity VrelExportationDaeub, the result entity VVrelDaeuBsIecResultat and the
    // report OEditionDaeuNotes-PvB.
    for (int i = 0; i < 2; ++i) {
        const QString l = i == 0 ? QStringLiteral("A") : QStringLiteral("B");
        auto o = std::make_unique<Option>();
        o->travail = i == 0 ? QStringLiteral("VrelExportationDaeua") : QStringLiteral("VrelExportationDaeub");
        o->resultat = QStringLiteral("VVrelDaeu%1sIecResultat").arg(l);
        o->pv = QStringLiteral("OEditionDaeuNotes-Pv") + l;
        o->releves = QStringLiteral("OEditionDaeuNotes-Releves") + l;
        o->g = QStringLiteral("OEditionDaeuNotes-Resultats%1G").arg(l);
        o->sf = QStringLiteral("OEditionDaeuNotes-Resultats%1SF").arg(l);
        o->st = QStringLiteral("OEditionDaeuNotes-Resultats%1ST").arg(l);
        o->ui = std::make_unique<Ui::OEditionDaeuNotes>();
        // Top-level and without a parent, like the waiting panel, so this window's destructor
        // deletes it.
        o->panel = new QWidget(nullptr, Qt::Window);
        o->panel->setObjectName(i == 0 ? QStringLiteral("daeuaPanel") : QStringLiteral("daeubPanel"));
        o->ui->setupUi(o->panel);
        o->panel->setWindowTitle(QStringLiteral("D.A.E.U. option %1").arg(l));
        o->tbv = new ui::TableView(o->panel);
        o->tbv->setSelectionMode(QAbstractItemView::ExtendedSelection);
        o->tbv->setColumns({{QStringLiteral("mparLibelle"), QStringLiteral("Parcours")},
                            {QStringLiteral("adrNom"), QStringLiteral("Nom")},
                            {QStringLiteral("adrPrenom"), QStringLiteral("Prénom")},
                            {QStringLiteral("xdaeMoyenne"), QStringLiteral("Moyenne"), ui::formats::decimal(2)},
                            {QStringLiteral("xdaeResultat"), QStringLiteral("Résultat")}});
        // The table keeps working on this display group, whose address must not change. The Option
        // lives on the heap, so moving its unique_ptr into options_ leaves the group where it is.
        o->tbv->setDisplayGroup(&o->eod);
        o->tbv->setTableViewDelegate(this);
        o->ui->listeLayout->addWidget(o->tbv);
        o->resultatTBV = new ui::TableView(o->panel);
        o->resultatTBV->setSelectionMode(QAbstractItemView::ExtendedSelection);
        o->resultatTBV->setColumns({{QStringLiteral("adrNom"), QStringLiteral("Nom")},
                                    {QStringLiteral("adrPrenom"), QStringLiteral("Prénom")},
                                    {QStringLiteral("mecCode"), QStringLiteral("E.C.")},
                                    {QStringLiteral("imrecSession1"), QStringLiteral("Session 1"), ui::formats::decimal(2)},
                                    {QStringLiteral("imrecSession2"), QStringLiteral("Session 2"), ui::formats::decimal(2)}});
        o->resultatTBV->setDisplayGroup(&o->resultatEOD);
        o->resultatTBV->setTableViewDelegate(this);
        o->ui->resultatLayout->addWidget(o->resultatTBV);
        // The order is set once on the groups, which is why the later fetches pass no sort
        // orderings.
        o->eod.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("mparLibelle")), orm::SortOrdering::ascending(QStringLiteral("adrNom")),
                                 orm::SortOrdering::ascending(QStringLiteral("adrPrenom"))});
        o->resultatEOD.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("adrNom")),
                                         orm::SortOrdering::ascending(QStringLiteral("adrPrenom")),
                                         orm::SortOrdering::ascending(QStringLiteral("mecCode"))});
        o->gel = new PanneauGelant(o->panel, this);
        connect(o->ui->oconstBQuitter, &QPushButton::clicked, o->gel, &PanneauGelant::fermer);
        // The handlers capture only the window, not the option: each print method asks courante()
        // when the button is clicked.
        connect(o->ui->oconstBPv, &QPushButton::clicked, this, [this] { imprimerPv(); });
        connect(o->ui->oconstBReleves, &QPushButton::clicked, this, [this] { imprimerReleves(); });
        // The numbers are the tags imprimerResultats() accepts: 1 for the G model, 2 for SF, 3 for
        // ST.
        connect(o->ui->oconstBResultatsG, &QPushButton::clicked, this, [this] { imprimerResultats(1); });
        connect(o->ui->oconstBResultatsSF, &QPushButton::clicked, this, [this] { imprimerResultats(2); });
        connect(o->ui->oconstBResultatsST, &QPushButton::clicked, this, [this] { imprimerResultats(3); });
        // From here on o is empty, so everything that uses it has to come before this line.
        options_[i] = std::move(o);
    }
}

OEditionDaeuNotes::~OEditionDaeuNotes()
{
    // Runs before the members are destroyed, so the table views go with their panel while the
    // display groups they show still exist.
    for (auto& o : options_)
        delete o->panel;
}

// Looks the button up by its object name inside that option's panel; the result is null when no
// button has that name.
QPushButton* OEditionDaeuNotes::bouton(int option, const char* nom) const
{
    return options_[option]->panel->findChild<QPushButton*>(QLatin1String(nom));
}

void OEditionDaeuNotes::load() { courante_ = 0; }

void OEditionDaeuNotes::afficher()
{
    const orm::RecordPtr diplome = daeu::diplomeDeLOption();
    if (!diplome)
        return;
    myKey = diplome->valueForKey(QStringLiteral("fspnKey")).toInt();
    myYear = diplome->valueForKey(QStringLiteral("fannKey")).toInt();
    // Both parameters naming one speciality: option B.
    courante_ = myKey == app()->fspnKeyDaeuB() ? 1 : 0;
    Option& o = courante();
    // A panel already on screen keeps its lists: the procedure is not run again and nothing is
    // reloaded under the user.
    if (o.panel->isVisible() || !o.gel->peutAfficher())
        return;
    // The procedure has to come first, since it fills the rows selectionnerEOD() reads. If it
    // fails, the panel stays closed rather than showing lists from an earlier run.
    if (!executerProcedureDaeu())
        return; // the data bus told the database's error
    selectionnerEOD();
    chercherResultats();
    o.gel->afficher();
}

// The agent and session token sent here are the ones selectionnerEOD() filters on. Change them in
// both places, or the list will not find the rows just written.
bool OEditionDaeuNotes::executerProcedureDaeu()
{
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdInsXdaeu"), {{QStringLiteral("dlogkey"), app()->agent()},
                                                                                     {QStringLiteral("xsession"), app()->jetonSession()},
                                                                                     {QStringLiteral("fspnkey"), myKey},
                                                                                     {QStringLiteral("fannkey"), myYear}});
}

void OEditionDaeuNotes::selectionnerEOD()
{
    Option& o = courante();
    // This run's rows only: another login, or another run, fills rows of its own.
    o.eod.setObjectArray(app()->superDataBus()->fetchArray(o.travail, QStringLiteral("fspnKey = %d and fannKey = %d and dlogKey = %@ and xSession = %@"),
                                                           {myKey, myYear, app()->agent(), app()->jetonSession()}, {}));
    // The selection is dropped with the old rows, so the result lists print only what the user
    // picks after this load.
    o.eod.clearSelection();
    o.tbv->reloadData();
}

// Filters on the year alone, because the option is already fixed by the entity name in o.resultat.
void OEditionDaeuNotes::chercherResultats()
{
    Option& o = courante();
    o.resultatEOD.setObjectArray(app()->superDataBus()->fetchArray(o.resultat, QStringLiteral("fannKey = %d"), {myYear}, {}));
    o.resultatEOD.clearSelection();
    o.resultatTBV->reloadData();
}

// The four follow-up signatory values are added only on request; of the callers here, only
// imprimerReleves() asks for them.
QVariantMap OEditionDaeuNotes::valeurs(bool suiveurs) const
{
    QVariantMap v{{QStringLiteral("lUniversite"), chaine(app()->univLibelle())},
                  {QStringLiteral("laVille"), chaine(app()->univVille())},
                  {QStringLiteral("laDate"), aujourdhui()}};
    if (suiveurs) {
        v.insert(QStringLiteral("leSuiveurTitre"), chaine(app()->morvaSuiveurTitre()));
        v.insert(QStringLiteral("leSuiveurIdentite"), chaine(app()->morvaSuiveurIdentite()));
        v.insert(QStringLiteral("leMorvaTitre"), chaine(app()->morvaTitre()));
        v.insert(QStringLiteral("leMorvaIdentite"), chaine(app()->morvaIdentite()));
    }
    return v;
}

// Prints every displayed candidate, whatever is selected, unlike imprimerResultats(). Returns an
// empty string when the list is empty.
QString OEditionDaeuNotes::imprimerPv()
{
    Option& o = courante();
    if (o.eod.count() == 0) {
        erreur(QStringLiteral("Pas de candidat dans la liste..."));
        return {};
    }
    QVariantMap v = valeurs(false);
    // The reference diploma is read again at print time and may be gone by then; both halves of
    // the title then come from an empty value instead of a null record.
    const orm::RecordPtr diplome = app()->diplomeReference();
    v.insert(QStringLiteral("leDiplome"),
             QStringLiteral("%1 %2").arg(chaine(diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fgraCode")) : QVariant()),
                                         chaine(diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipLibelle")) : QVariant())));
    return app()->printPDF(o.pv, documents::RecordRows(o.eod.displayedObjects()), v);
}

QString OEditionDaeuNotes::imprimerReleves()
{
    Option& o = courante();
    if (o.eod.count() == 0) {
        erreur(QStringLiteral("Pas de candidat dans la liste..."));
        return {};
    }
    return app()->printPDF(o.releves, documents::RecordRows(o.eod.displayedObjects()), valeurs(true));
}

QString OEditionDaeuNotes::imprimerResultats(int tag)
{
    Option& o = courante();
    if (tag < 1 || tag > 3)
        return {};
    // Tag 3 prints from the list of marks per E.C.; tags 1 and 2 print from the list of
    // candidates. The selection that counts is therefore the one in the matching table.
    orm::DisplayGroup& groupe = tag == 3 ? o.resultatEOD : o.eod;
    // The lists print the rows the user selected, in the list's order.
    const auto lignes = groupe.selectedObjects();
    if (lignes.isEmpty()) {
        // Tells an empty list apart from one where nothing is selected, since only the second can
        // be put right by selecting rows.
        erreur(groupe.count() == 0 ? QStringLiteral("Pas de candidat dans la liste...")
                                   : QStringLiteral("Veuillez selectionner les lignes a imprimer..."));
        return {};
    }
    // With option B current, tag 2 gives OEditionDaeuNotes-ResultatsBSF.
    const QString modele = tag == 1 ? o.g : tag == 2 ? o.sf : o.st;
    return app()->printPDF(modele, documents::RecordRows(lignes), valeurs(false));
}

// This window is the delegate of both tables in each panel, so the argument tells which list to
// sort again. The result lists print in the list's order, so moving a column can change the
// printed order too.
void OEditionDaeuNotes::tableViewColumnDidMove(ui::TableView* table) { table->sortByColumnOrder(); }
