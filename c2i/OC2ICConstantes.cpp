/*
 * Runs the window where the C2I certificates are listed, edited and passed on to three tabs.
 * selectionnerEOD reads the list again and restores a row; selectionChange then fills the form and
 * gives the certificate's key to the tabs. A write is checked and confirmed, goes through
 * executer, and ends in annoncer, which records it and has the other modules refresh. myPrimaryKey
 * and myRow are rewritten by each reload, so code that needs the old value across one must copy
 * it. The tabs do not exist until load has run.
 */
#include "OC2ICConstantes.h"

#include "ControlHelpers.h"
#include "DroitC2I.h"
#include "OC2ICDescriptif.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OC2ICConstantes.h"

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>

using orm::RecordPtr;

namespace {
const QString kTable = QStringLiteral("VREL_C2I_ENTETE");
const QString kSelection = QStringLiteral("Il n'y a rien dans la sélection !");

// NON is the default button and OUI the alternate one, so an answer other than OUI counts as a
// refusal.
bool oui(const QString& titre, const QString& message)
{
    return ui::Alert::run(titre, message, QStringLiteral("NON"), QStringLiteral("OUI")) == ui::AlertAnswer::Alternate;
}

// Which tabs a changed table reaches (settings, marks, competences); each test stands alone.
std::array<bool, 3> destinataires(const QString& table)
{
    // VREL_C2I_CONSTANTES is in the three lists and so refreshes the three tabs, while
    // VREL_C2I_INSCRIPTION reaches marks and competences only. VREL_C2I_ENTETE is in none: the
    // tabs follow it through the selection change.
    static const QStringList descriptif{"VREL_C2I_CONSTANTES",          "VREL_C2I_JURY",
                                        "VREL_C2I_COMPETENCE",          "VREL_C2I_REPART_EC_N1",
                                        "VREL_C2I_REPART_EC_N2",        "VREL_C2I_REPART_EC_N3",
                                        "VREL_C2I_REPART_COMPETENCE_N1", "VREL_C2I_REPART_COMPETENCE_N2",
                                        "VREL_C2I_REPART_COMPETENCE_N3"};
    static const QStringList notes{"VREL_C2I_CONSTANTES", "VREL_C2I_INSCRIPTION", "VREL_INSCRIPTION_CNOTES"};
    static const QStringList competences{"VREL_C2I_CONSTANTES", "VREL_C2I_INSCRIPTION", "VREL_INSCRIPTION_CCOMPETENCE",
                                         "VREL_INSCRIPTION_CCOMPETENCE_X"};
    return {descriptif.contains(table), notes.contains(table), competences.contains(table)};
}

// The selected certificate, its key and code kept on the window, once the user confirms what is
// done to it.
bool confirmerCertificat(OC2ICConstantes& w, const QString& titre, const QString& question)
{
    const RecordPtr r = w.certificat();
    if (!r) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), kSelection, QStringLiteral("OK"));
        return false;
    }
    // Kept before the question is put, so they stay changed even when the user answers NON;
    // modifierCertificat and supprimerCertificat send this key.
    w.myPrimaryKey = r->valueForKey(QStringLiteral("c2ieKey"));
    w.myCode = Superviseur::superviseur()->recupererChaine(r->valueForKey(QStringLiteral("c2ieCode")));
    return oui(titre, question.arg(w.myCode));
}

// To be called only once the procedure has succeeded: it records the action first, then signals
// the table, for which rafraichirElements reloads the list.
void annoncer(const QString& cle, const QString& action)
{
    Superviseur::superviseur()->repercuterMouchard(cle, kTable, action);
    Superviseur::superviseur()->mettreAJourLesAutresModules(kTable);
}
} // namespace

// Builder of the Notes and Compétences tabs, by column 1 or 2. It has to be set before load runs,
// otherwise these tabs are left out and their cells disabled. A local static exists from the first
// call, whatever the order in which other statics are initialised.
std::function<std::unique_ptr<OC2IOnglet>(int)>& OC2ICConstantes::fabriqueOnglets()
{
    static std::function<std::unique_ptr<OC2IOnglet>(int)> f;
    return f;
}

OC2ICConstantes::OC2ICConstantes(QObject* parent) : OFenetre(parent), ui_(std::make_unique<Ui::OC2ICConstantes>())
{
    // A top-level window without a parent, so the destructor deletes it by hand.
    oconstPanel_ = new QWidget(nullptr, Qt::Window);
    ui_->setupUi(oconstPanel_);
    oconstPanel_->installEventFilter(this);

    ocertificatEOD.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("c2ieCode"))});
    ocertificatEOD.setSelectsFirstObjectAfterFetch(false);
    ui::TableView* t = ui_->ocertificatTBV;
    t->setDisplayGroup(&ocertificatEOD);
    t->setColumns({{QStringLiteral("c2ieCode"), QStringLiteral("Code")},
                   {QStringLiteral("c2ieAbreviation"), QStringLiteral("Abréviation")},
                   {QStringLiteral("c2ieNiveau"), QStringLiteral("Niveau")},
                   {QStringLiteral("c2ieLibelle"), QStringLiteral("Libellé")}});
    t->setSortsOnHeaderClick(false);
    t->horizontalHeader()->setSectionsMovable(true);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(15);
    t->setFont(QFont(QStringLiteral("Helvetica"), 12));
    t->setSelectionMode(QAbstractItemView::SingleSelection);

    ongletMatrix_ = new ui::TabMatrix({QStringLiteral("Constantes"), QStringLiteral("Notes"), QStringLiteral("Compétences")}, ui_->ongletZone);
    ui_->ongletZoneLayout->addWidget(ongletMatrix_);
    ui_->ongletZoneLayout->addStretch();
    connect(ongletMatrix_, &ui::Matrix::action, this, [this] { loadOngletBox(); });

    connect(ui_->ajouterCertifButton, &QPushButton::clicked, this, &OC2ICConstantes::ajouterCertificat);
    connect(ui_->modifierCertifButton, &QPushButton::clicked, this, &OC2ICConstantes::modifierCertificat);
    connect(ui_->supprimerCertifButton, &QPushButton::clicked, this, &OC2ICConstantes::supprimerCertificat);
}

OC2ICConstantes::~OC2ICConstantes()
{
    // The registered callback captures this, so it has to go before the object does.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    if (oconstPanel_) {
        // Deleting the panel can still send events and selection changes; without filter and
        // delegate they no longer reach an object being destroyed.
        oconstPanel_->removeEventFilter(this);
        ui_->ocertificatTBV->setTableViewDelegate(nullptr);
    }
    // The tabs go before the panel: the stacked widget became the parent of their views in load,
    // so deleting the panel first would take the views from under them.
    for (auto& o : onglets_)
        o.reset();
    delete oconstPanel_;
}

Superviseur* OC2ICConstantes::app() const { return Superviseur::superviseur(); }

RecordPtr OC2ICConstantes::certificat() const { return ocertificatEOD.count() > 0 ? ocertificatEOD.selectedObject() : RecordPtr(); }

void OC2ICConstantes::load()
{
    TVSetEnabled = true;
    auto descriptif = std::make_unique<OC2ICDescriptif>();
    descriptif_ = descriptif.get();
    onglets_[0] = std::move(descriptif);
    for (int colonne = 1; colonne <= 2; ++colonne)
        if (fabriqueOnglets())
            onglets_[colonne] = fabriqueOnglets()(colonne);
    for (int colonne = 0; colonne < 3; ++colonne) {
        // A tab that is not built yet cannot be chosen.
        if (QAbstractButton* cell = ongletMatrix_->cellAtRow(0, colonne))
            cell->setEnabled(onglets_[colonne] != nullptr);
        if (onglets_[colonne])
            ui_->myView->addWidget(onglets_[colonne]->view());
    }
    for (auto& o : onglets_)
        if (o)
            o->load();
    // A second pass, so that no tab listens to notifications before all of them are loaded.
    for (auto& o : onglets_)
        if (o)
            o->loadNotifications();
    // Set this late so that building the table does not trigger selectionChange, which talks to
    // the tabs.
    ui_->ocertificatTBV->setTableViewDelegate(this);
    ongletMatrix_->selectCellAtRow(0, 0);
    loadOngletBox();
}

void OC2ICConstantes::loadOngletBox()
{
    const int colonne = ongletMatrix_->selectedColumn();
    if (colonne >= 0 && colonne < 3 && onglets_[colonne]) {
        if (ui_->myView->currentWidget() != onglets_[colonne]->view())
            ui_->myView->setCurrentWidget(onglets_[colonne]->view());
    } else {
        ui_->myView->setCurrentIndex(-1);
    }
}

void OC2ICConstantes::loadNotifications()
{
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("byMatriceToConstantes"), nullptr,
                                                                [this](const auto& n) { executerNotification(n); });
}

void OC2ICConstantes::executerNotification(const foundation::Notification& n)
{
    // Only the value 1 unlocks; a missing Position reads as 0 and locks the window's buttons and
    // its tabs.
    const bool flag = n.userInfo.value(QStringLiteral("Position")).toInt() == 1;
    setTVEnabled(flag);
    for (auto& o : onglets_)
        if (o)
            o->setTVEnabled(flag);
}

void OC2ICConstantes::setTVEnabled(bool on)
{
    TVSetEnabled = on;
    for (QPushButton* b : {ui_->ajouterCertifButton, ui_->modifierCertifButton, ui_->supprimerCertifButton})
        b->setEnabled(on);
}

void OC2ICConstantes::afficher()
{
    if (!app())
        return;
    if (!app()->aDroitPourC2I()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits pour le C2I !"), QStringLiteral("OK"));
        return;
    }
    if (oconstPanel_->isVisible())
        return;
    // Opened again, the window and its tabs are usable, whatever state it was closed in.
    setTVEnabled(true);
    for (auto& o : onglets_)
        if (o)
            o->setTVEnabled(true);
    selectionnerEOD();
    // The main window is locked while this one is open; tient_ remembers that the lock is held
    // from here, for rendre to undo.
    app()->setTVEnabled(false);
    tient_ = true;
    oconstPanel_->show();
    oconstPanel_->raise();
    oconstPanel_->activateWindow();
}

void OC2ICConstantes::selectionnerEOD()
{
    // Read before the reload, which can drop the selection; rafraichirElements uses it afterwards
    // as well.
    myRow = ui_->ocertificatTBV->selectedRow();
    ocertificatEOD.clearSelection();
    myPrimaryKey = 0;
    ocertificatEOD.setObjectArray(app()->superDataBus()->fetchArrayWithEOCSimple(app()->superEditingContext(), QStringLiteral("VrelC2IEntete"), nullptr));
    ui_->ocertificatTBV->reloadData();
    const int n = ocertificatEOD.count();
    // The same row is taken again if it still exists, otherwise the first: row 4 with 3
    // certificates left gives row 0. With nothing selected before, nothing is selected now.
    choisirLigne(myRow >= 0 && n > 0 ? (myRow < n ? myRow : 0) : -1);
    selectionChange();
}

void OC2ICConstantes::choisirLigne(int ligne)
{
    // Selected by the program: the caller runs the selection change once.
    ui::TableView* t = ui_->ocertificatTBV;
    t->setTableViewDelegate(nullptr);
    if (ligne < 0)
        t->deselectAll();
    else
        t->selectRow(ligne, false);
    t->setTableViewDelegate(this);
}

void OC2ICConstantes::selectionChange()
{
    myIndex = ui_->ocertificatTBV->selectedRow();
    // Stays 0 unless a row is found below, and 0 is what the tabs then receive for no certificate.
    myPrimaryKey = 0;
    ocertificatEOD.clearSelection();
    const int n = ocertificatEOD.count();
    KVAConversions& c = app()->conversions();
    if (myIndex >= 0 && n > 0) {
        if (myIndex >= n)
            myIndex = 0;
        ocertificatEOD.setSelectionIndexes({myIndex});
        const RecordPtr r = ocertificatEOD.displayedObjects().at(myIndex);
        ui_->ocertifTCode->setText(c.recupererChaine(r->valueForKey(QStringLiteral("c2ieCode"))));
        ui_->ocertifTLibelle->setText(c.recupererChaine(r->valueForKey(QStringLiteral("c2ieLibelle"))));
        ui_->ocertifTNiveau->setText(c.recupererChaine(r->valueForKey(QStringLiteral("c2ieNiveau"))));
        ui_->ocertifTAbreviation->setText(c.recupererChaine(r->valueForKey(QStringLiteral("c2ieAbreviation"))));
        myPrimaryKey = r->valueForKey(QStringLiteral("c2ieKey"));
    } else {
        for (QLineEdit* f : {ui_->ocertifTCode, ui_->ocertifTLibelle, ui_->ocertifTNiveau, ui_->ocertifTAbreviation})
            f->clear();
    }
    for (auto& o : onglets_)
        if (o)
            o->selectionnerEOD(myPrimaryKey);
}

void OC2ICConstantes::rafraichirElements(const QString& table)
{
    if (table == kTable) {
        selectionnerEOD();
        const int n = ocertificatEOD.count();
        // myRow is still the row held before the reload. After the last of three certificates is
        // deleted it is 2, selectionnerEOD has chosen row 0, and this test corrects myRow to 1,
        // the new last row, which is then selected. With nothing selected before, the last row is
        // taken too.
        if (myRow == -1 || myRow >= n)
            myRow = n - 1;
        if (n > 0 && ui_->ocertificatTBV->selectedRow() != myRow) {
            choisirLigne(myRow);
            selectionChange();
        }
    }
    const auto pour = destinataires(table);
    for (int i = 0; i < 3; ++i)
        if (pour[i] && onglets_[i])
            onglets_[i]->rafraichirElements(table);
}

void OC2ICConstantes::selectionnerCle(const QVariant& cle)
{
    const auto& lignes = ocertificatEOD.displayedObjects();
    // Keys are compared as integers because the two can come in different variant types, one from
    // a record and one from a procedure's result. An unknown key leaves the selection as it is.
    for (int i = 0; i < lignes.size(); ++i)
        if (lignes[i]->valueForKey(QStringLiteral("c2ieKey")).toLongLong() == cle.toLongLong()) {
            if (ui_->ocertificatTBV->selectedRow() != i) {
                choisirLigne(i);
                selectionChange();
            }
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Writes

bool OC2ICConstantes::verifierCertificats()
{
    return app()->valeurValide(ui_->ocertifTCode->text(), QStringLiteral("VrelC2IEntete.c2ieCode"), QStringLiteral("Code"))
           && app()->valeurValide(ui_->ocertifTLibelle->text(), QStringLiteral("VrelC2IEntete.c2ieLibelle"), QStringLiteral("Libellé"))
           && app()->valeurValide(ui_->ocertifTAbreviation->text(), QStringLiteral("VrelC2IEntete.c2ieAbreviation"), QStringLiteral("Abréviation"))
           && app()->valeurValide(ui_->ocertifTNiveau->text(), QStringLiteral("VrelC2IEntete.c2ieNiveau"), QStringLiteral("Niveau"));
}

QVariantMap OC2ICConstantes::valeursFormulaire() const
{
    KVAConversions& c = app()->conversions();
    // Keys are the procedures' argument names, in lower case unlike the record's; the certificate
    // key and version are added by the callers.
    return {{QStringLiteral("c2iecode"), c.recupererChaine(ui_->ocertifTCode->text())},
            {QStringLiteral("c2ielibelle"), c.recupererChaine(ui_->ocertifTLibelle->text())},
            {QStringLiteral("c2ieniveau"), c.recupererChaine(ui_->ocertifTNiveau->text())},
            {QStringLiteral("c2ieabreviation"), c.recupererChaine(ui_->ocertifTAbreviation->text())}};
}

bool OC2ICConstantes::executer(const QString& procedure, const QVariantMap& arguments)
{
    // All three writes pass here, so none of them relies on the right tested when the window
    // opened.
    if (!c2i::verifierDroitC2I())
        return false;
    if (app()->superDataBus()->executerProcedure(procedure, arguments))
        return true;
    // Refused for what was loaded: the certificates as stored now, in place of what was shown.
    if (refusPourVersion(app()->superDataBus()->myExecutedProcResult()))
        app()->mettreAJourLesAutresModules(kTable);
    return false;
}

void OC2ICConstantes::ajouterCertificat()
{
    if (!verifierCertificats())
        return;
    myCode = ui_->ocertifTCode->text();
    if (!oui(QStringLiteral("AJOUT"), QStringLiteral("Confirmez-vous l'ajout avec le code  : %1 ?").arg(myCode)))
        return;
    QVariantMap a = valeursFormulaire();
    // No key exists yet: 0 is sent, and the new one is read back from the procedure's result under
    // the same name.
    a.insert(QStringLiteral("c2iekey"), 0);
    if (!executer(QStringLiteral("pLmdInsC2iEntete"), a))
        return;
    myPrimaryKey = app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("c2iekey"));
    // A copy, since a refresh set off by annoncer passes through selectionChange, which overwrites
    // myPrimaryKey. selectionnerCle then moves to the new certificate.
    const QVariant nouveau = myPrimaryKey;
    annoncer(nouveau.toString(), QStringLiteral("AJOUTER"));
    selectionnerCle(nouveau);
}

void OC2ICConstantes::modifierCertificat()
{
    // This also sets myPrimaryKey, which is sent below, so it must come before the arguments are
    // built.
    if (!confirmerCertificat(*this, QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?")))
        return;
    if (!verifierCertificats())
        return;
    QVariantMap a = valeursFormulaire();
    a.insert(QStringLiteral("c2iekey"), myPrimaryKey);
    // The certificate as loaded: refused once another user has saved it since.
    a.insert(QStringLiteral("c2ieversion"), versionChargee(certificat(), QStringLiteral("c2ieVersion")));
    if (!executer(QStringLiteral("pLmdUpdC2iEntete"), a))
        return;
    annoncer(myPrimaryKey.toString(), QStringLiteral("MODIFIER"));
}

void OC2ICConstantes::supprimerCertificat()
{
    if (!confirmerCertificat(*this, QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de  : %1 ?")))
        return;
    if (!executer(QStringLiteral("pLmdDelC2iEntete"), {{QStringLiteral("c2iekey"), myPrimaryKey}}))
        return;
    annoncer(myPrimaryKey.toString(), QStringLiteral("SUPPRIMER"));
}

// ---------------------------------------------------------------------------------------------
// Window and table

bool OC2ICConstantes::windowShouldClose()
{
    // The first tab that refuses stops the closing; the tabs before it have already run their
    // fermerFenetre, and the main window stays locked.
    for (auto& o : onglets_)
        if (o && !o->fermerFenetre())
            return false;
    rendre();
    return true;
}

// Called on closing and again on hiding; tient_ makes the second call do nothing, so it cannot
// unlock a main window this one no longer holds.
void OC2ICConstantes::rendre()
{
    if (tient_ && app())
        app()->setTVEnabled(true);
    tient_ = false;
}

bool OC2ICConstantes::eventFilter(QObject* objet, QEvent* event)
{
    if (objet == oconstPanel_ && event->type() == QEvent::Close && !windowShouldClose()) {
        event->ignore();
        return true;
    }
    // However the window goes, the main window comes back.
    if (objet == oconstPanel_ && event->type() == QEvent::Hide)
        rendre();
    return OFenetre::eventFilter(objet, event);
}

void OC2ICConstantes::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table == ui_->ocertificatTBV)
        selectionChange();
}

void OC2ICConstantes::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    ControlHelpers::fondDeLigne(table, cell, row);
}

// Dragging a column is how the user changes the sort, header clicks being switched off.
void OC2ICConstantes::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}
