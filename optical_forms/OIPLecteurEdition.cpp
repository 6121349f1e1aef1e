/*
 * Runs the panel that prints bar-coded sheets for the students of the selected mask, and prints
 * the mask's help grid. load() must come before a print, since it creates the bar code maker that
 * completerTableau uses. afficher() keeps the mask's key and fetches the students for the radio
 * choice; the table's selection is copied into etudiantEOD_, which the print reads.
 * imprimerListe() then chains the stored procedure, the fetch of its rows, the reservation of
 * anonymous numbers and the printing inside one transaction. The grid only reads, so it runs
 * without one.
 */
#include "OIPLecteurEdition.h"

#include "CodeBarreControleur.h"
#include "ControlHelpers.h"
#include "FermetureDemandee.h"
#include "KVADataBusOC.h"
#include "ReglesFeuilles.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "documents/RowSource.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OIPLecteurEdition.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }
QString chaine(const QVariant& v) { return app()->recupererChaine(v); }
void alerter(const QString& titre, const QString& message) { ui::Alert::run(titre, message, QStringLiteral("OK")); }

const QString kEdition = QStringLiteral("VREL_MASQUE_EDITION");

// One order serves both display groups and both fetches into them, so the students on screen and
// the student sheets come out by name, then first name.
orm::SortOrderings parNom()
{
    return {orm::SortOrdering::ascending(QStringLiteral("adrNom")), orm::SortOrdering::ascending(QStringLiteral("adrPrenom"))};
}

} // namespace

OIPLecteurEdition::OIPLecteurEdition(orm::DisplayGroup* masqueEOD, QWidget* fenetre, QObject* parent)
    : QObject(parent), masqueEOD_(masqueEOD), fenetre_(fenetre), form_(std::make_unique<Ui::OIPLecteurEdition>())
{
    oconstPanel_ = new QDialog(fenetre);
    form_->setupUi(oconstPanel_);
    // Over the masks window, the panel holds that window while it is open.
    if (fenetre)
        oconstPanel_->setWindowModality(Qt::WindowModal);
    choixMatrix_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, form_->choixBox);
    choixMatrix_->setObjectName(QStringLiteral("choixMatrix"));
    // The third argument is the tag that selectionnerEOD() hands to feuilles::vueEtudiants, and it
    // does not follow the column: "Tous" stands last but carries 0, the value also used when no
    // cell is selected. Changing a tag changes which view is read.
    choixMatrix_->addCell(0, 0, QStringLiteral("Non édités"), 1);
    choixMatrix_->addCell(0, 1, QStringLiteral("Edités"), 2);
    choixMatrix_->addCell(0, 2, QStringLiteral("Tous"), 0);
    // The default choice is made before the action signal is connected below, so building the
    // panel cannot start a fetch while no mask key is known.
    choixMatrix_->selectCellAtRow(0, 0);
    form_->choixLayout->addWidget(choixMatrix_);

    etudiantEOD_.setSortOrderings(parNom());
    feuilleEOD_.setSortOrderings(parNom());
    ui::TableView* t = form_->etudiantTBV;
    t->setDisplayGroup(&etudiantEOD_);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setColumns({{QStringLiteral("etudNumero"), QStringLiteral("Numéro")},
                   {QStringLiteral("adrNom"), QStringLiteral("Nom")},
                   {QStringLiteral("adrPrenom"), QStringLiteral("Prénom")},
                   {QStringLiteral("mediDate"), QStringLiteral("Edité le"), ui::formats::date()}});
    t->horizontalHeader()->setSectionsMovable(true);
    connect(t->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { tableViewColumnDidMove(form_->etudiantTBV); });

    connect(choixMatrix_, &ui::Matrix::action, this, [this] { changerSelection(); });
    connect(form_->tousButton, &QPushButton::clicked, this, [this] { selectionnerTous(); });
    connect(form_->imprimerButton, &QPushButton::clicked, this, [this] { imprimerListe(); });
    connect(form_->grilleButton, &QPushButton::clicked, this, [this] { imprimerGrille(); });
    oconstPanel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
    // Escape or a hide by code gives the application back as the close box does.
    gel_ = new PanneauGelant(oconstPanel_, this);
}

OIPLecteurEdition::~OIPLecteurEdition()
{
    gel_->fermer();
    // The view was created without a parent, so no other widget frees it. Before load() the
    // pointer is null and the delete does nothing.
    delete codeBarreVue_;
    if (!fenetre_)
        delete oconstPanel_;
}

ui::TableView* OIPLecteurEdition::etudiantTBV() const { return form_->etudiantTBV; }
QLineEdit* OIPLecteurEdition::nbAnonymes() const { return form_->nbAnonymes; }
QLineEdit* OIPLecteurEdition::nbSelectionnes() const { return form_->nbSelectionnes; }
QPushButton* OIPLecteurEdition::imprimerButton() const { return form_->imprimerButton; }
QPushButton* OIPLecteurEdition::grilleButton() const { return form_->grilleButton; }
QPushButton* OIPLecteurEdition::tousButton() const { return form_->tousButton; }

void OIPLecteurEdition::load()
{
    // windowShouldClose() answers this flag, so the panel refuses its close box until load() has
    // run, and again whenever setTVEnabled(false) is in force.
    TVSetEnabled = true;
    // A hidden maker: the bars keep their pitch whatever the size of the view.
    codeBarreVue_ = new QWidget;
    toCBControleur_ = std::make_unique<CodeBarreControleur>();
    toCBControleur_->contentView = codeBarreVue_;
    toCBControleur_->initCodeBarreControleurVisible(false);
    toCBControleur_->setPitch(0.02f);
    toCBControleur_->setPosition(3);
    // Selection changes reach etudiantEOD_ through this delegate. Without it, rows picked by hand
    // would be highlighted in the table but absent from the print.
    form_->etudiantTBV->setTableViewDelegate(this);
}

orm::RecordPtr OIPLecteurEdition::masque() const
{
    // Callers take null as "no mask", whether the list was not lent, is empty or has nothing
    // selected.
    if (!masqueEOD_ || masqueEOD_->displayedObjects().isEmpty())
        return nullptr;
    return masqueEOD_->selectedObject();
}

bool OIPLecteurEdition::aLeDroit() const { return app() && app()->aDroitPourAction(QStringLiteral("ddipIpedagogiques")); }

QString OIPLecteurEdition::annee() const
{
    return feuilles::libelleAnnee(app()->anneeReference().toInt(), app()->anneeCivile());
}

void OIPLecteurEdition::afficher()
{
    const orm::RecordPtr m = masque();
    if (!m) {
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas de Masque de selectionne !"));
        return;
    }
    // The key is kept apart from the list's selection: the student fetch, the stored procedure and
    // the audit entry all use this copy.
    myPrimaryKey = m->valueForKey(QStringLiteral("mentKey"));
    if (oconstPanel_->isVisible())
        return;
    selectionnerEOD();
    form_->nbSelectionnes->setText(QString::number(etudiantEOD_.selectedObjects().size()));
    // The masks window holds the application already: that hold is the window's to give back.
    gel_->afficherSurFenetre();
}

bool OIPLecteurEdition::windowShouldClose() { return TVSetEnabled; }

void OIPLecteurEdition::selectionnerEOD()
{
    // Both the level of the reference diploma and the mask's key go into the qualifier, so with
    // either one missing the list is emptied instead of fetched.
    const orm::RecordPtr diplome = app()->diplomeReference();
    if (!diplome || !myPrimaryKey.isValid()) {
        etudiantEOD_.setObjectArray({});
        return;
    }
    const QAbstractButton* choix = choixMatrix_->selectedCell();
    const QString vue = feuilles::vueEtudiants(choix ? ui::Matrix::tag(choix) : 0);
    app()->superDataBus()->fetchTable(&etudiantEOD_, vue, orm::Qualifier::parse(QLatin1String(feuilles::qualifierEtudiants),
                                                                                 {myPrimaryKey, diplome->valueForKey(QStringLiteral("fhabNiveau"))}),
                                      parNom(), false);
    // The fetch is followed by an empty selection, then the reload and the count of 0, so that
    // group, table and counter agree. Students chosen before a change of view or a refresh have to
    // be chosen again.
    etudiantEOD_.clearSelection();
    form_->etudiantTBV->reloadData();
    form_->nbSelectionnes->setText(QStringLiteral("0"));
}

void OIPLecteurEdition::selectionnerTous()
{
    QList<int> tous;
    for (int i = 0; i < etudiantEOD_.count(); ++i)
        tous << i;
    // The table and the group are both set here, so the print does not depend on the table
    // reporting the change. Three students give the rows 0, 1, 2 and a counter of 3.
    form_->etudiantTBV->selectRowIndexes(tous, false);
    etudiantEOD_.setSelectionIndexes(tous);
    form_->nbSelectionnes->setText(QString::number(tous.size()));
}

void OIPLecteurEdition::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table != form_->etudiantTBV)
        return;
    // construireDonnees() takes its students from the group, not from the table, so this copy
    // decides who gets a sheet. The counter shown here is also the text the confirmation quotes.
    etudiantEOD_.setSelectionIndexes(table->selectedRowIndexes());
    form_->nbSelectionnes->setText(QString::number(etudiantEOD_.selectionIndexes().size()));
}

void OIPLecteurEdition::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    ControlHelpers::fondDeLigne(table, cell, row);
    // Set after the row background helper, so the text is black whatever the helper put in the
    // cell.
    cell.textColor = Qt::black;
}

void OIPLecteurEdition::tableViewColumnDidMove(ui::TableView* table) { table->sortByColumnOrder(); }

// The print is one action: the work rows, the students recorded as printed and the anonymous
// numbers reserved are kept only when the sheets were printed.
void OIPLecteurEdition::imprimerListe()
{
    // An empty field ends the print without a message, while 0 is a real answer: it asks for no
    // anonymous sheet and the print goes on.
    const QString texte = chaine(form_->nbAnonymes->text()).trimmed();
    if (texte.isEmpty())
        return;
    if (!aLeDroit()) {
        alerter(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"));
        return;
    }
    const std::optional<int> nombre = feuilles::nombreAnonymes(texte);
    if (!nombre) {
        alerter(QStringLiteral("ERREUR"), QStringLiteral("Le nombre de feuilles anonymes doit etre un entier positif ou nul !"));
        return;
    }
    const QString question = feuilles::texteConfirmation(form_->nbSelectionnes->text(), QString::number(*nombre));
    if (ui::Alert::run(QStringLiteral("ATTENTION"), question, QStringLiteral("OUI"), QStringLiteral("NON")) != ui::AlertAnswer::Default)
        return;
    // The answer may have taken a while: the right is read again as the print runs.
    if (!aLeDroit()) {
        alerter(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"));
        return;
    }
    KVADataBusOC* bus = app()->superDataBus();
    // From here each way out must end the transaction, by the rollback or the commit below. An
    // early return added between them would leave it open.
    if (!bus->beginTransaction())
        return;
    QString refus;
    bool imprime = false;
    // imprime turns true only if the work rows were built, a first number came back, the numbers
    // suffice and the printing gave a non-empty result. A failure at any step leaves it false and
    // leads to the rollback. Only the shortage of numbers fills refus, because it is found here
    // and not by the data bus.
    if (construireDonnees()) {
        if (const std::optional<int> premier = executerFonctionRecuperer(*nombre)) {
            if (const auto numeros = feuilles::numerosAnonymes(*premier, *nombre)) {
                lignes_ = completerTableau(feuilleEOD_.displayedObjects(), *numeros);
                imprime = !constructListePS(lignes_).isEmpty();
            } else {
                refus = QStringLiteral("Les numeros anonymes a partir de %1 ne suffisent pas pour %2 feuille(s) : rien n'est imprime.")
                            .arg(*premier)
                            .arg(*nombre);
            }
        }
    }
    if (!imprime) {
        // The rollback comes before the message, so the transaction does not stay open while the
        // user reads it.
        bus->rollbackTransaction();
        if (!refus.isEmpty())
            alerter(QStringLiteral("ERREUR"), refus);
        return;
    }
    // The audit entry is written before the commit, so it belongs to the same transaction as the
    // print it records.
    app()->repercuterMouchard(myPrimaryKey, kEdition, QStringLiteral("IMPRIMER"));
    if (!bus->commitTransaction())
        return;
    // The other modules hear of the change only once it is committed; told earlier, they could
    // fetch again and miss it.
    app()->mettreAJourLesAutresModules(kEdition);
    // A student just printed leaves the list of those not yet printed.
    selectionnerEOD();
}

bool OIPLecteurEdition::construireDonnees()
{
    QList<qlonglong> numeros;
    // The chosen students travel as one string of their idiplNumero values. With none chosen the
    // procedure is still called, with the string made from an empty list.
    for (const auto& e : etudiantEOD_.selectedObjects())
        numeros << e->valueForKey(QStringLiteral("idiplNumero")).toLongLong();
    if (!executerProcedureConstruire(feuilles::chaineEtudiants(numeros)))
        return false;
    // The procedure received the agent as dlogkey, and the fetch filters on the same value, so the
    // sheets are read back from this user's work rows. It must follow the procedure and stay in
    // the same transaction, or it would miss the new rows.
    app()->superDataBus()->fetchTable(&feuilleEOD_, QStringLiteral("VrelMasqueFeuilleOptique"),
                                      orm::Qualifier::parse(QStringLiteral("dlogKey = %d"), {app()->agent()}), parNom(), false);
    return true;
}

bool OIPLecteurEdition::executerProcedureConstruire(const QString& chaine)
{
    const orm::RecordPtr diplome = app()->diplomeReference();
    const orm::RecordPtr m = masque();
    if (!diplome || !m)
        return false;
    // The arguments come from three places: the kept key, the reference diploma and the selected
    // mask. idiplannee receives fhabNiveau, the attribute completerTableau() reads as the level,
    // so it is not a calendar year.
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdInsMfeuille"),
                                                    {{QStringLiteral("mentkey"), myPrimaryKey},
                                                     {QStringLiteral("dlogkey"), app()->agent()},
                                                     {QStringLiteral("fannkey"), diplome->valueForKey(QStringLiteral("fannKey"))},
                                                     {QStringLiteral("fspnkey"), diplome->valueForKey(QStringLiteral("fspnKey"))},
                                                     {QStringLiteral("idiplannee"), diplome->valueForKey(QStringLiteral("fhabNiveau"))},
                                                     {QStringLiteral("msemordre"), m->valueForKey(QStringLiteral("msemOrdre"))},
                                                     {QStringLiteral("idiplchaine"), chaine}});
}

std::optional<int> OIPLecteurEdition::executerFonctionRecuperer(int nombre)
{
    KVADataBusOC* bus = app()->superDataBus();
    // The diploma is used without a test because construireDonnees() has already failed when there
    // is none; this step must stay after it. The number of sheets goes in as pas, and the answer
    // is the first number of the run.
    const qlonglong premier = bus->executerIntFonction(QStringLiteral("fLmdRecupMetudiant"),
                                                       {{QStringLiteral("fannkey"), app()->diplomeReference()->valueForKey(QStringLiteral("fannKey"))},
                                                        {QStringLiteral("pas"), nombre}});
    // A failed call answers 0, which is no first number.
    if (bus->myError() == 0)
        return std::nullopt;
    // On this bus a myError() of 0 means failure, the reverse of a usual error code, so the value
    // is trusted only past that test.
    return int(premier);
}

// Builds the rows in two passes: first the students in the order given, then the anonymous sheets,
// and after that the fields both kinds need. Diploma and mask are used without a test, so a caller
// must have made sure of both, as construireDonnees() does in the print.
QList<QVariantMap> OIPLecteurEdition::completerTableau(const QList<orm::RecordPtr>& feuilles, const QList<int>& anonymes)
{
    const orm::RecordPtr diplome = app()->diplomeReference();
    const QVariant fspn = diplome->valueForKey(QStringLiteral("fspnKey"));
    const int niveau = diplome->valueForKey(QStringLiteral("fhabNiveau")).toInt();
    const QVariant semestre = masque()->valueForKey(QStringLiteral("msemOrdre"));
    QList<QVariantMap> lignes;
    // The records are copied into maps because the sheet needs fields they do not have, and
    // because anonymous rows have no record behind them.
    for (const auto& f : feuilles) {
        QVariantMap l;
        for (const char* k : {"etudNumero", "adrNom", "adrPrenom", "fspnKey", "idiplAnneeSuivie", "msemOrdre"})
            l.insert(QLatin1String(k), f->valueForKey(QLatin1String(k)));
        lignes << l;
    }
    for (const int n : anonymes)
        lignes << feuilles::ligneAnonyme(n, fspn.toLongLong(), niveau, semestre);
    int feuille = 0;
    // The loop takes each row by reference; with a copy, the code, the bars and the sheet number
    // would be lost. Two students and two anonymous numbers give the sheets 1 to 4, in that order.
    for (QVariantMap& l : lignes) {
        const QString code = feuilles::texteCodeBarre(l.value(QStringLiteral("etudNumero")).toLongLong(), l.value(QStringLiteral("fspnKey")).toLongLong(),
                                                      chaine(l.value(QStringLiteral("msemOrdre"))));
        l.insert(QStringLiteral("etudCode"), code);
        l.insert(QStringLiteral("etudCB"), toCBControleur_->dataPourCode(code, QString()));
        // Each sheet is a page of its own, even when two rows share a number.
        l.insert(QStringLiteral("feuille"), ++feuille);
    }
    return lignes;
}

QString OIPLecteurEdition::constructListePS(const QList<QVariantMap>& lignes)
{
    const orm::RecordPtr diplome = app()->diplomeReference();
    // Takes a key path, so one call can read an attribute of the diploma itself or follow a
    // relation such as toVrelFormationDiplome, and turns the result into text.
    const auto v = [&](const char* chemin) { return chaine(diplome->valueForKeyPath(QLatin1String(chemin))); };
    valeurs_ = {{QStringLiteral("lUniversite"), app()->univLibelle()},
                {QStringLiteral("lAnnee"), annee()},
                {QStringLiteral("leLibelle0"), chaine(masque()->valueForKey(QStringLiteral("mentLibelle")))},
                {QStringLiteral("leLibelle1"), QStringLiteral("%1 %2").arg(v("toVrelFormationDiplome.fgraCode"), v("fhabNiveau"))},
                {QStringLiteral("leLibelle2"), v("toVrelFormationDiplome.fdipAbreviation")},
                {QStringLiteral("leLibelle3"), v("toVrelFormationSpecialisation.fspnLibelle")},
                {QStringLiteral("leLibelle4"), QString()}};
    // The answer doubles as the success sign: imprimerListe() takes an empty string as a failed
    // print and rolls everything back.
    return app()->printEPS(QStringLiteral("OIPLecteurEditionListe"), documents::MapRows(lignes), valeurs_);
}

void OIPLecteurEdition::imprimerGrille()
{
    const orm::RecordPtr m = masque();
    // construireGrille() and constructGrillePDF() both use masque() without a test, so this check
    // protects the two of them.
    if (!m) {
        alerter(QStringLiteral("PROBLEME ..."), QStringLiteral("Vous devez selectionner un MASQUE !"));
        return;
    }
    constructGrillePDF(construireGrille());
}

QList<orm::RecordPtr> OIPLecteurEdition::construireGrille()
{
    return app()->superDataBus()->fetchArray(QStringLiteral("VVrelMasqueAide"),
                                             orm::Qualifier::parse(QStringLiteral("mentKey = %@"), {masque()->valueForKey(QStringLiteral("mentKey"))}),
                                             {orm::SortOrdering::ascending(QStringLiteral("mmatLigne")),
                                              orm::SortOrdering::ascending(QStringLiteral("mmatColonne"))});
}

QString OIPLecteurEdition::constructGrillePDF(const QList<orm::RecordPtr>& lignes)
{
    const orm::RecordPtr m = masque();
    const QDate date = m->valueForKey(QStringLiteral("mentDate")).toDate();
    // A mask without a valid date prints an empty laDate instead of stopping the grid.
    const QVariantMap valeurs{{QStringLiteral("lUniversite"), app()->univLibelle()},
                              {QStringLiteral("lAnnee"), annee()},
                              {QStringLiteral("laDate"), date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString()},
                              {QStringLiteral("leLibelle"), chaine(m->valueForKey(QStringLiteral("mentLibelle")))}};
    return app()->printPDF(QStringLiteral("OIPLecteurEditionGrille"), documents::RecordRows(lignes), valeurs);
}
