#include "OC2ICDescriptif.h"

#include "ControlHelpers.h"
#include "ControleurSaisie.h"
#include "DroitC2I.h"
#include "Superviseur.h"
#include "UtilMaquette.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OC2ICDescriptif.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QPushButton>

using orm::RecordPtr;
using orm::SortOrdering;

namespace {
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kAttention = QStringLiteral("Attention...");
const QString kSelection = QStringLiteral("Il n'y a rien dans la selection !");
const QString kConstantes = QStringLiteral("VREL_C2I_CONSTANTES");
const QString kJury = QStringLiteral("VREL_C2I_JURY");
const QString kCompetence = QStringLiteral("VREL_C2I_COMPETENCE");
const QString kZero = QStringLiteral("0.00");
// The marks of the C2I are out of 20.
const QVariant kBase = 20;

const QColor kCouleurs[3] = {QColor(240, 255, 95), QColor(255, 155, 90), QColor(170, 255, 105)};

bool oui(const QString& titre, const QString& message)
{
    return ui::Alert::run(titre, message, QStringLiteral("NON"), QStringLiteral("OUI")) == ui::AlertAnswer::Alternate;
}

void alerter(const QString& titre, const QString& message) { ui::Alert::run(titre, message, QStringLiteral("OK")); }

QString dateDe(const QVariant& v)
{
    return foundation::isEmptyValue(v) ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// The cell of that tag alone on (a radio matrix keeps one cell).
void choisirCellule(ui::Matrix* m, int tag)
{
    for (int col = 0; col < m->numberOfColumns(); ++col)
        if (const QAbstractButton* cell = m->cellAtRow(0, col); cell && ui::Matrix::tag(cell) == tag) {
            m->selectCellAtRow(0, col);
            return;
        }
}

void colorer(QWidget* w, const QColor& c)
{
    w->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3);").arg(c.red()).arg(c.green()).arg(c.blue()));
}

void preparerTable(ui::TableView* t, orm::DisplayGroup* g, const QList<ui::TableColumn>& colonnes, bool partie)
{
    t->setDisplayGroup(g);
    t->setColumns(colonnes);
    t->setSortsOnHeaderClick(false);
    t->horizontalHeader()->setSectionsMovable(true);
    t->verticalHeader()->hide();
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    if (partie) {
        t->verticalHeader()->setDefaultSectionSize(15);
        t->setFont(QFont(QStringLiteral("Helvetica"), 12));
    }
}
} // namespace

OC2ICDescriptif::OC2ICDescriptif(QObject* parent) : OC2IOnglet(parent), ui_(std::make_unique<Ui::OC2ICDescriptif>())
{
    oconstView_ = new QWidget;
    ui_->setupUi(oconstView_);

    ongletMatrix_ = new ui::TabMatrix({QStringLiteral("Constantes et jurys"), QStringLiteral("Compétences"), QStringLiteral("Niveaux")}, ui_->ongletZone);
    ui_->ongletZoneLayout->addWidget(ongletMatrix_);
    ui_->ongletZoneLayout->addStretch();
    connect(ongletMatrix_, &ui::Matrix::action, this, [this] { loadOngletBox(); });

    oconstType_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->oconstTypeZone);
    oconstType_->addCell(0, 0, QStringLiteral("Par les notes"), 0);
    oconstType_->addCell(0, 1, QStringLiteral("Par les compétences"), 1);
    ui_->oconstTypeZoneLayout->addWidget(oconstType_);
    oconstNiveaux_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->oconstNiveauxZone);
    for (int n = 0; n <= 3; ++n)
        oconstNiveaux_->addCell(0, n, QString::number(n), n);
    ui_->oconstNiveauxZoneLayout->addWidget(oconstNiveaux_);
    connect(oconstNiveaux_, &ui::Matrix::action, this, [this] { niveauWillChange(); });
    oconstParite_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->oconstPariteZone);
    oconstParite_->addCell(0, 0, QStringLiteral("Impair"), 1);
    oconstParite_->addCell(0, 1, QStringLiteral("Pair"), 0);
    oconstParite_->selectCellAtRow(0, 0);
    ui_->oconstPariteZoneLayout->addWidget(oconstParite_);

    ui_->ocompPBType->addItems({QStringLiteral("T"), QStringLiteral("P")});

    parties_ = {Partie{ui_->contrainteN1Button, ui_->obtentionN1TF, ui_->titleN1TF, ui_->oconstN1TBV, ui_->ocompN1TBV, ui_->ajouterN1Button,
                       ui_->supprimerN1Button, ui_->ajouterCompN1Button, ui_->supprimerCompN1Button},
                Partie{ui_->contrainteN2Button, ui_->obtentionN2TF, ui_->titleN2TF, ui_->oconstN2TBV, ui_->ocompN2TBV, ui_->ajouterN2Button,
                       ui_->supprimerN2Button, ui_->ajouterCompN2Button, ui_->supprimerCompN2Button},
                Partie{ui_->contrainteN3Button, ui_->obtentionN3TF, ui_->titleN3TF, ui_->oconstN3TBV, ui_->ocompN3TBV, ui_->ajouterN3Button,
                       ui_->supprimerN3Button, ui_->ajouterCompN3Button, ui_->supprimerCompN3Button}};

    ojuryEOD.setSortOrderings({SortOrdering::descending(QStringLiteral("c2ijPariteJury")), SortOrdering::ascending(QStringLiteral("c2ijDateJury"))});
    preparerTable(ui_->ojuryTBV, &ojuryEOD,
                  {{QStringLiteral("c2ijDateJury"), QStringLiteral("Date"), ui::formats::date()}, {QStringLiteral("c2ijParite"), QStringLiteral("Parité")}},
                  false);
    ocompetencesEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("c2ioType")), SortOrdering::ascending(QStringLiteral("c2ioCode"))});
    preparerTable(ui_->ocompetencesTBV, &ocompetencesEOD,
                  {{QStringLiteral("c2ioType"), QStringLiteral("Type")},
                   {QStringLiteral("c2ioCode"), QStringLiteral("Code")},
                   {QStringLiteral("c2ioPere"), QStringLiteral("Père")},
                   {QStringLiteral("c2ioLibelle"), QStringLiteral("Libellé")}},
                  false);
    for (int p = 1; p <= 3; ++p) {
        Partie& partie = parties_[p - 1];
        oconstN(p)->setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelMaquetteEc.mecCode"))});
        preparerTable(partie.ecs, oconstN(p),
                      {{QStringLiteral("toVrelMaquetteEc.mecCode"), QStringLiteral("Code")},
                       {QStringLiteral("toVrelMaquetteEc.mecLibelle"), QStringLiteral("Libellé")}},
                      true);
        ocompN(p)->setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelC2ICompetence.c2ioType")),
                                     SortOrdering::ascending(QStringLiteral("toVrelC2ICompetence.c2ioCode"))});
        preparerTable(partie.competences, ocompN(p),
                      {{QStringLiteral("toVrelC2ICompetence.c2ioType"), QStringLiteral("Type")},
                       {QStringLiteral("toVrelC2ICompetence.c2ioCode"), QStringLiteral("Code")},
                       {QStringLiteral("toVrelC2ICompetence.c2ioLibelle"), QStringLiteral("Libellé")}},
                      true);
        for (QPushButton* b : {partie.ajouterEc, partie.supprimerEc, partie.ajouterComp, partie.supprimerComp})
            b->setProperty("tag", p);
        connect(partie.ajouterEc, &QPushButton::clicked, this, [this, p] { ajouterRepartitionEc(p); });
        connect(partie.supprimerEc, &QPushButton::clicked, this, [this, p] { supprimerRepartitionEc(p); });
        connect(partie.ajouterComp, &QPushButton::clicked, this, [this, p] { ajouterRepartitionCompetence(p); });
        connect(partie.supprimerComp, &QPushButton::clicked, this, [this, p] { supprimerRepartitionCompetence(p); });
    }

    connect(ui_->validerConstantesButton, &QPushButton::clicked, this, &OC2ICDescriptif::validerConstantes);
    connect(ui_->annulerConstantesButton, &QPushButton::clicked, this, &OC2ICDescriptif::annulerConstantes);
    connect(ui_->ajouterJuryButton, &QPushButton::clicked, this, &OC2ICDescriptif::ajouterJury);
    connect(ui_->modifierJuryButton, &QPushButton::clicked, this, &OC2ICDescriptif::modifierJury);
    connect(ui_->supprimerJuryButton, &QPushButton::clicked, this, &OC2ICDescriptif::supprimerJury);
    connect(ui_->ajouterCompButton, &QPushButton::clicked, this, &OC2ICDescriptif::ajouterCompetence);
    connect(ui_->modifierCompButton, &QPushButton::clicked, this, &OC2ICDescriptif::modifierCompetence);
    connect(ui_->supprimerCompButton, &QPushButton::clicked, this, &OC2ICDescriptif::supprimerCompetence);
}

OC2ICDescriptif::~OC2ICDescriptif()
{
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    for (ui::TableView* t : oconstView_->findChildren<ui::TableView*>())
        t->setTableViewDelegate(nullptr);
    // The view belongs to the certificate window's container when it was put there.
    if (oconstView_ && !oconstView_->parent())
        delete oconstView_;
}

Superviseur* OC2ICDescriptif::app() const { return Superviseur::superviseur(); }

QVariant OC2ICDescriptif::annee() const { return app() ? app()->anneeReference() : QVariant(); }

void OC2ICDescriptif::load()
{
    TVSetEnabled = true;
    myNiveau = -1;
    reinitialiserConstantes();
    ongletMatrix_->selectCellAtRow(0, 0);
    loadOngletBox();
    ContexteSaisie contexte;
    contexte.dataBus = app() ? app()->superDataBus() : nullptr;
    contexte.anneeReference = [] { return Superviseur::superviseur() ? Superviseur::superviseur()->anneeReference() : QVariant(); };
    contexte.localSemestre = [] { return Superviseur::superviseur() ? Superviseur::superviseur()->localSemestre() : 0; };
    toUtilMaquetteEc_ = std::make_unique<UtilMaquetteEc>(contexte);
    toUtilMaquetteEc_->load();
    toUtilC2ICompetences_ = std::make_unique<UtilC2ICompetences>(contexte);
    toUtilC2ICompetences_->load();
    for (ui::TableView* t : oconstView_->findChildren<ui::TableView*>())
        t->setTableViewDelegate(this);
    for (int p = 0; p < 3; ++p)
        for (QWidget* w : std::initializer_list<QWidget*>{parties_[p].obtention, parties_[p].titre, parties_[p].ecs, parties_[p].competences})
            colorer(w, kCouleurs[p]);
}

void OC2ICDescriptif::loadNotifications()
{
    auto& centre = foundation::NotificationCenter::defaultCenter();
    centre.addObserver(this, QStringLiteral("ecIsSelected"), toUtilMaquetteEc_.get(), [this](const auto& n) { executerNotification(n); });
    centre.addObserver(this, QStringLiteral("ChampSuivant"), toUtilC2ICompetences_.get(), [this](const auto& n) { executerNotification(n); });
}

void OC2ICDescriptif::executerNotification(const foundation::Notification& n)
{
    if (n.name == QLatin1String("ecIsSelected"))
        validerAjouterRepartitionEc(n.userInfo.value(QStringLiteral("Key")));
    else if (n.name == QLatin1String("ChampSuivant"))
        validerAjouterRepartitionCompetence();
}

void OC2ICDescriptif::loadOngletBox()
{
    const int colonne = ongletMatrix_->selectedColumn();
    if (colonne >= 0 && colonne < 3)
        ui_->myView->setCurrentIndex(colonne);
    else
        ui_->myView->setCurrentIndex(-1);
}

void OC2ICDescriptif::setTVEnabled(bool on)
{
    TVSetEnabled = on;
    appliquerBoutons();
}

// The tree's buttons follow the grid; a part's buttons also need the part to exist.
void OC2ICDescriptif::appliquerBoutons()
{
    for (QPushButton* b : {ui_->ajouterCompButton, ui_->modifierCompButton, ui_->supprimerCompButton})
        b->setEnabled(TVSetEnabled);
    for (int p = 1; p <= 3; ++p) {
        const Partie& partie = parties_[p - 1];
        const bool existe = p <= myNiveau;
        partie.contrainte->setEnabled(existe);
        partie.obtention->setEnabled(existe);
        for (QPushButton* b : {partie.ajouterEc, partie.supprimerEc, partie.ajouterComp, partie.supprimerComp})
            b->setEnabled(existe && TVSetEnabled);
    }
}

void OC2ICDescriptif::selectionnerEOD(const QVariant& c2ieKey)
{
    myEntete = c2ieKey.toLongLong();
    selectionnerConstantes(myEntete);
    selectionnerJurys(myEntete);
    selectionnerCompetences(myEntete);
    for (int p = 1; p <= 3; ++p)
        selectionnerRepartitionsEc(myEntete, p);
    for (int p = 1; p <= 3; ++p)
        selectionnerRepartitionsCompetence(myEntete, p);
}

void OC2ICDescriptif::rafraichirElements(const QString& table)
{
    if (table == kConstantes)
        selectionnerConstantes(myEntete);
    if (table == kJury)
        garderLigne(ui_->ojuryTBV, [this] { selectionnerJurys(myEntete); });
    if (table == kCompetence) {
        garderLigne(ui_->ocompetencesTBV, [this] { selectionnerCompetences(myEntete); });
        for (int p = 1; p <= 3; ++p)
            garderLigne(parties_[p - 1].competences, [this, p] { selectionnerRepartitionsCompetence(myEntete, p); });
        for (int p = 1; p <= 3; ++p)
            garderLigne(parties_[p - 1].ecs, [this, p] { selectionnerRepartitionsEc(myEntete, p); });
    }
    for (int p = 1; p <= 3; ++p) {
        if (table == QStringLiteral("VREL_C2I_REPART_COMPETENCE_N%1").arg(p))
            garderLigne(parties_[p - 1].competences, [this, p] { selectionnerRepartitionsCompetence(myEntete, p); });
        if (table == QStringLiteral("VREL_C2I_REPART_EC_N%1").arg(p))
            garderLigne(parties_[p - 1].ecs, [this, p] { selectionnerRepartitionsEc(myEntete, p); });
    }
}

void OC2ICDescriptif::garderLigne(ui::TableView* table, const std::function<void()>& chercher)
{
    myRow = qMax(0, table->selectedRow());
    chercher();
    const int n = table->numberOfRows();
    if (myRow >= n)
        myRow = n - 1;
    if (n > 0) {
        choisirLigne(table, myRow);
        selectionChange(table);
    }
}

void OC2ICDescriptif::choisirLigne(ui::TableView* table, int ligne)
{
    table->setTableViewDelegate(nullptr);
    if (ligne < 0)
        table->deselectAll();
    else
        table->selectRow(ligne, false);
    table->setTableViewDelegate(this);
}

// ---------------------------------------------------------------------------------------------
// Settings

void OC2ICDescriptif::reinitialiserConstantes()
{
    for (const Partie& p : parties_) {
        p.contrainte->setChecked(false);
        p.obtention->setText(kZero);
    }
    ui_->moyenneTF->setText(kZero);
    oconstNiveaux_->selectCellAtRow(0, 0);
    niveauWillChange();
    oconstType_->selectCellAtRow(0, 0);
}

void OC2ICDescriptif::selectionnerConstantes(const QVariant& cle)
{
    reinitialiserConstantes();
    oconstantesEOD.setObjectArray(app()->superDataBus()->fetchArrayWithEOCSimple(
        app()->superEditingContext(), QStringLiteral("VrelC2IConstantes"),
        orm::Qualifier::parse(QStringLiteral("c2ieKey = %@ and fannKey = %@"), {cle, annee()})));
    if (oconstantesEOD.count() == 0)
        return;
    const RecordPtr r = oconstantesEOD.displayedObjects().first();
    KVAConversions& c = app()->conversions();
    choisirCellule(oconstNiveaux_, r->valueForKey(QStringLiteral("c2icNbNiveau")).toInt());
    niveauWillChange();
    choisirCellule(oconstType_, r->valueForKey(QStringLiteral("c2icType")).toInt());
    ui_->moyenneTF->setText(c.recupererChaine(r->valueForKey(QStringLiteral("c2icMoyenneObtention"))));
    for (int p = 1; p <= 3 && p <= myNiveau; ++p) {
        const QVariant flag = r->valueForKey(QStringLiteral("c2icNiveau%1Contrainte").arg(p));
        parties_[p - 1].contrainte->setChecked(!foundation::isEmptyValue(flag) && flag.toInt() == 1);
        parties_[p - 1].obtention->setText(c.recupererChaine(r->valueForKey(QStringLiteral("c2icNiveau%1Obtention").arg(p))));
    }
}

void OC2ICDescriptif::niveauWillChange()
{
    const QAbstractButton* cell = oconstNiveaux_->selectedCell();
    const int tag = cell ? ui::Matrix::tag(cell) : 0;
    if (tag == myNiveau)
        return;
    myNiveau = tag;
    appliquerBoutons();
}

// A mark typed is a number with a comma or a point, from 0 to 20, two decimals at most; a part
// beyond the number of parts is not read.
bool OC2ICDescriptif::verifierConstantes()
{
    auto valide = [](const QString& texte) {
        const QString t = texte.trimmed();
        return t.isEmpty() || (KVAConversions::noteValide(t, kBase) && KVAConversions::auPlusDeuxDecimales(t));
    };
    for (int p = 1; p <= myNiveau && p <= 3; ++p)
        if (!valide(parties_[p - 1].obtention->text())) {
            alerter(kAttention, QStringLiteral("Note d'obtention du niveau %1 incorrecte : %2 (de 0 à 20)").arg(p).arg(parties_[p - 1].obtention->text()));
            return false;
        }
    if (!valide(ui_->moyenneTF->text())) {
        alerter(kAttention, QStringLiteral("Moyenne d'obtention incorrecte : %1 (de 0 à 20)").arg(ui_->moyenneTF->text()));
        return false;
    }
    return true;
}

void OC2ICDescriptif::validerConstantes()
{
    if (myEntete == 0) {
        alerter(kImpossible, kSelection);
        return;
    }
    if (!verifierConstantes())
        return;
    if (!oui(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification des constantes de l'année ?")))
        return;
    KVAConversions& c = app()->conversions();
    auto note = [&c](const QLineEdit* champ) {
        const QString t = champ->text().trimmed();
        return t.isEmpty() ? foundation::null() : QVariant(c.recupererNotePourBase(t));
    };
    const QAbstractButton* niveau = oconstNiveaux_->selectedCell();
    const QAbstractButton* type = oconstType_->selectedCell();
    QVariantMap a{{QStringLiteral("c2ickey"), 0},
                  {QStringLiteral("c2iekey"), myEntete},
                  {QStringLiteral("c2icniveau"), niveau ? ui::Matrix::tag(niveau) : 0},
                  {QStringLiteral("c2ictype"), type ? ui::Matrix::tag(type) : 0},
                  {QStringLiteral("moyenne"), note(ui_->moyenneTF)},
                  {QStringLiteral("fannkey"), annee()}};
    for (int p = 1; p <= 3; ++p) {
        const bool existe = p <= myNiveau;
        a.insert(QStringLiteral("n%1contrainte").arg(p), existe ? QVariant(parties_[p - 1].contrainte->isChecked() ? 1 : 0) : foundation::null());
        a.insert(QStringLiteral("n%1obtention").arg(p), existe ? note(parties_[p - 1].obtention) : foundation::null());
    }
    if (!executer(QStringLiteral("pLmdInsC2iConstantes"), a))
        return;
    myPrimaryKey = app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("c2ickey"));
    app()->repercuterMouchard(myPrimaryKey.toString(), kConstantes, QStringLiteral("MODIFIER"));
    app()->mettreAJourLesAutresModules(kConstantes);
}

void OC2ICDescriptif::annulerConstantes() { selectionnerConstantes(myEntete); }

// ---------------------------------------------------------------------------------------------
// Juries

void OC2ICDescriptif::selectionnerJurys(const QVariant& cle)
{
    ui_->juryDateTF->clear();
    ojuryEOD.setObjectArray(app()->superDataBus()->fetchArrayWithEOCSimple(
        app()->superEditingContext(), QStringLiteral("VrelC2IJury"), orm::Qualifier::parse(QStringLiteral("c2ieKey = %@ and fannKey = %@"), {cle, annee()})));
    ui_->ojuryTBV->reloadData();
    choisirLigne(ui_->ojuryTBV, -1);
}

RecordPtr OC2ICDescriptif::selectionDe(orm::DisplayGroup& groupe) const { return groupe.count() > 0 ? groupe.selectedObject() : RecordPtr(); }

bool OC2ICDescriptif::verifierDateJury()
{
    const QString texte = ui_->juryDateTF->text().trimmed();
    if (!texte.isEmpty() && !app()->conversions().recupererDate(texte).isValid()) {
        alerter(kAttention, QStringLiteral("Date incorrecte : %1 (jj/mm/aaaa)").arg(texte));
        return false;
    }
    return true;
}

void OC2ICDescriptif::ajouterJury()
{
    if (myEntete == 0) {
        alerter(kImpossible, kSelection);
        return;
    }
    if (!verifierDateJury())
        return;
    myCode = ui_->juryDateTF->text();
    if (!oui(QStringLiteral("AJOUT"), QStringLiteral("Confirmez-vous l'ajout avec la date  : %1 ?").arg(myCode)))
        return;
    const QAbstractButton* parite = oconstParite_->selectedCell();
    if (!executer(QStringLiteral("pLmdInsC2iJury"), {{QStringLiteral("c2ijkey"), 0},
                                                     {QStringLiteral("c2iekey"), myEntete},
                                                     {QStringLiteral("c2ijparitejury"), parite ? ui::Matrix::tag(parite) : 1},
                                                     {QStringLiteral("c2ijdatejury"), app()->conversions().recupererDate(ui_->juryDateTF->text())},
                                                     {QStringLiteral("fannkey"), annee()}}))
        return;
    myPrimaryKey = app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("c2ijkey"));
    app()->repercuterMouchard(myPrimaryKey.toString(), kJury, QStringLiteral("AJOUTER"));
    app()->mettreAJourLesAutresModules(kJury);
}

void OC2ICDescriptif::modifierJury()
{
    const RecordPtr r = selectionDe(ojuryEOD);
    if (!r) {
        alerter(kImpossible, kSelection);
        return;
    }
    myPrimaryKey = r->valueForKey(QStringLiteral("c2ijKey"));
    myCode = dateDe(r->valueForKey(QStringLiteral("c2ijDateJury")));
    if (!oui(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(myCode)))
        return;
    if (!verifierDateJury())
        return;
    const QAbstractButton* parite = oconstParite_->selectedCell();
    if (!executer(QStringLiteral("pLmdUpdC2iJury"), {{QStringLiteral("c2ijkey"), myPrimaryKey},
                                                     {QStringLiteral("c2iekey"), myEntete},
                                                     {QStringLiteral("c2ijparitejury"), parite ? ui::Matrix::tag(parite) : 1},
                                                     {QStringLiteral("c2ijdatejury"), app()->conversions().recupererDate(ui_->juryDateTF->text())},
                                                     {QStringLiteral("fannkey"), annee()}}))
        return;
    app()->repercuterMouchard(myPrimaryKey.toString(), kJury, QStringLiteral("MODIFIER"));
    app()->mettreAJourLesAutresModules(kJury);
}

void OC2ICDescriptif::supprimerJury()
{
    const RecordPtr r = selectionDe(ojuryEOD);
    if (!r) {
        alerter(kImpossible, kSelection);
        return;
    }
    myPrimaryKey = r->valueForKey(QStringLiteral("c2ijKey"));
    myCode = dateDe(r->valueForKey(QStringLiteral("c2ijDateJury")));
    if (!oui(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de  : %1 ?").arg(myCode)))
        return;
    if (!executer(QStringLiteral("pLmdDelC2iJury"), {{QStringLiteral("c2ijkey"), myPrimaryKey}}))
        return;
    app()->repercuterMouchard(myPrimaryKey.toString(), kJury, QStringLiteral("SUPPRIMER"));
    app()->mettreAJourLesAutresModules(kJury);
}

// ---------------------------------------------------------------------------------------------
// Competence tree

void OC2ICDescriptif::selectionnerCompetences(const QVariant& cle)
{
    ocompetencesEOD.setObjectArray(app()->superDataBus()->fetchArrayWithEOCSimple(
        app()->superEditingContext(), QStringLiteral("VrelC2ICompetence"),
        orm::Qualifier::parse(QStringLiteral("c2ieKey = %@ and fannKey = %@"), {cle, annee()})));
    ui_->ocompetencesTBV->reloadData();
    choisirLigne(ui_->ocompetencesTBV, -1);
    selectionChange(ui_->ocompetencesTBV);
}

void OC2ICDescriptif::selectionnerRepartitionsEc(const QVariant& cle, int niveau)
{
    if (niveau < 1 || niveau > 3)
        return;
    oconstN(niveau)->setObjectArray(app()->superDataBus()->fetchArrayWithEOCSimple(
        app()->superEditingContext(), QStringLiteral("VrelC2IRepartEc"),
        orm::Qualifier::parse(QStringLiteral("c2ieKey = %@ and fannKey = %@ and c2ireNiveau = %@"), {cle, annee(), niveau})));
    parties_[niveau - 1].ecs->reloadData();
    choisirLigne(parties_[niveau - 1].ecs, -1);
}

void OC2ICDescriptif::selectionnerRepartitionsCompetence(const QVariant& cle, int niveau)
{
    if (niveau < 1 || niveau > 3)
        return;
    ocompN(niveau)->setObjectArray(app()->superDataBus()->fetchArrayWithEOCSimple(
        app()->superEditingContext(), QStringLiteral("VrelC2IRepartCompetence"),
        orm::Qualifier::parse(QStringLiteral("c2ieKey = %@ and fannKey = %@ and c2ircNiveau = %@"), {cle, annee(), niveau})));
    parties_[niveau - 1].competences->reloadData();
    choisirLigne(parties_[niveau - 1].competences, -1);
}

QString OC2ICDescriptif::recupererValeurDuType() const
{
    switch (ui_->ocompPBType->currentIndex()) {
    case 0: return QStringLiteral("T");
    case 1: return QStringLiteral("P");
    default: return QString();
    }
}

void OC2ICDescriptif::initialiserValeurDuType(const QString& type)
{
    if (type == QLatin1String("T"))
        ui_->ocompPBType->setCurrentIndex(0);
    else if (type == QLatin1String("P"))
        ui_->ocompPBType->setCurrentIndex(1);
}

// Widths and required fields of the model; a parent must be a competence of the tree shown.
bool OC2ICDescriptif::verifierCompetences()
{
    if (!app()->valeurValide(ui_->ocompTCode->text(), QStringLiteral("VrelC2ICompetence.c2ioCode"), QStringLiteral("Code"))
        || !app()->valeurValide(ui_->ocompTPere->text(), QStringLiteral("VrelC2ICompetence.c2ioPere"), QStringLiteral("Père"))
        || !app()->valeurValide(ui_->ocompTLibelle->text(), QStringLiteral("VrelC2ICompetence.c2ioLibelle"), QStringLiteral("Libellé"))
        || !app()->valeurValide(ui_->ocompTDescriptif->toPlainText(), QStringLiteral("VrelC2ICompetence.c2ioDescriptif"), QStringLiteral("Descriptif")))
        return false;
    const QString pere = ui_->ocompTPere->text().trimmed();
    if (pere.isEmpty())
        return true;
    for (const RecordPtr& r : ocompetencesEOD.displayedObjects())
        if (app()->recupererChaine(r->valueForKey(QStringLiteral("c2ioCode"))) == pere)
            return true;
    alerter(kAttention, QStringLiteral("Le père %1 n'est pas une compétence du certificat !").arg(pere));
    return false;
}

static QVariantMap argumentsCompetence(const Ui::OC2ICDescriptif& f, const KVAConversions& c)
{
    // An empty description is sent empty.
    return {{QStringLiteral("c2iocode"), c.recupererChaine(f.ocompTCode->text())},
            {QStringLiteral("c2iolibelle"), c.recupererChaine(f.ocompTLibelle->text())},
            {QStringLiteral("c2iopere"), c.recupererChaine(f.ocompTPere->text())},
            {QStringLiteral("c2iodescriptif"), c.recupererChaine(f.ocompTDescriptif->toPlainText())}};
}

void OC2ICDescriptif::ajouterCompetence()
{
    if (myEntete == 0) {
        alerter(kImpossible, kSelection);
        return;
    }
    if (!verifierCompetences())
        return;
    myCode = ui_->ocompTCode->text();
    if (!oui(QStringLiteral("AJOUT"), QStringLiteral("Confirmez-vous l'ajout avec le code  : %1 ?").arg(myCode)))
        return;
    QVariantMap a = argumentsCompetence(*ui_, app()->conversions());
    a.insert(QStringLiteral("c2iokey"), 0);
    a.insert(QStringLiteral("c2iotype"), recupererValeurDuType());
    a.insert(QStringLiteral("c2iekey"), myEntete);
    a.insert(QStringLiteral("fannkey"), annee());
    if (!executer(QStringLiteral("pLmdInsC2iCompetence"), a))
        return;
    myPrimaryKey = app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("c2iokey"));
    app()->repercuterMouchard(myPrimaryKey.toString(), kCompetence, QStringLiteral("AJOUTER"));
    app()->mettreAJourLesAutresModules(kCompetence);
}

void OC2ICDescriptif::modifierCompetence()
{
    const RecordPtr r = selectionDe(ocompetencesEOD);
    if (!r) {
        alerter(kImpossible, kSelection);
        return;
    }
    myPrimaryKey = r->valueForKey(QStringLiteral("c2ioKey"));
    myCode = app()->recupererChaine(r->valueForKey(QStringLiteral("c2ioCode")));
    if (!oui(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?").arg(myCode)))
        return;
    if (!verifierCompetences())
        return;
    QVariantMap a = argumentsCompetence(*ui_, app()->conversions());
    a.insert(QStringLiteral("c2iokey"), myPrimaryKey);
    a.insert(QStringLiteral("c2iotype"), recupererValeurDuType());
    a.insert(QStringLiteral("c2iekey"), myEntete);
    a.insert(QStringLiteral("fannkey"), annee());
    if (!executer(QStringLiteral("pLmdUpdC2iCompetence"), a))
        return;
    // The parts' lists show the competence's code and type: read them again.
    for (int p = 1; p <= 3; ++p)
        for (const RecordPtr& ligne : ocompN(p)->displayedObjects())
            if (const RecordPtr c = orm::recordFromVariant(ligne->valueForKey(QStringLiteral("toVrelC2ICompetence"))))
                app()->superEditingContext()->invalidate(c);
    app()->repercuterMouchard(myPrimaryKey.toString(), kCompetence, QStringLiteral("MODIFIER"));
    app()->mettreAJourLesAutresModules(kCompetence);
}

void OC2ICDescriptif::supprimerCompetence()
{
    const RecordPtr r = selectionDe(ocompetencesEOD);
    if (!r) {
        alerter(kImpossible, kSelection);
        return;
    }
    myPrimaryKey = r->valueForKey(QStringLiteral("c2ioKey"));
    myCode = app()->recupererChaine(r->valueForKey(QStringLiteral("c2ioCode")));
    if (!oui(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de  : %1 ?").arg(myCode)))
        return;
    if (!executer(QStringLiteral("pLmdDelC2iCompetence"), {{QStringLiteral("c2iokey"), myPrimaryKey}}))
        return;
    app()->repercuterMouchard(myPrimaryKey.toString(), kCompetence, QStringLiteral("SUPPRIMER"));
    app()->mettreAJourLesAutresModules(kCompetence);
}

// ---------------------------------------------------------------------------------------------
// Contents of the parts

void OC2ICDescriptif::ajouterRepartitionEc(int niveau)
{
    if (myEntete == 0) {
        alerter(kImpossible, kSelection);
        return;
    }
    myLevel = niveau;
    toUtilMaquetteEc_->rechercher(parties_[niveau - 1].ajouterEc);
}

void OC2ICDescriptif::validerAjouterRepartitionEc(const QVariant& mecKey)
{
    if (myEntete == 0 || myLevel < 1 || myLevel > 3)
        return;
    if (!executer(QStringLiteral("pLmdUpdC2iRepartEc"), {{QStringLiteral("meckey"), mecKey},
                                                         {QStringLiteral("c2iekey"), myEntete},
                                                         {QStringLiteral("etat"), QStringLiteral("O")},
                                                         {QStringLiteral("c2ireniveau"), myLevel},
                                                         {QStringLiteral("fannkey"), annee()}}))
        return;
    myEOD = QStringLiteral("VREL_C2I_REPART_EC_N%1").arg(myLevel);
    app()->repercuterMouchard(QStringLiteral("%1-%2-%3").arg(mecKey.toString()).arg(myEntete).arg(myLevel), myEOD, QStringLiteral("AJOUTER"));
    app()->mettreAJourLesAutresModules(myEOD);
}

void OC2ICDescriptif::supprimerRepartitionEc(int niveau)
{
    myLevel = niveau;
    const RecordPtr r = selectionDe(*oconstN(niveau));
    if (!r) {
        alerter(kAttention, QStringLiteral("Il n'y a pas d'E.C. dans la SELECTION !"));
        return;
    }
    myPrimaryKey = r->valueForKey(QStringLiteral("mecKey"));
    myCode = app()->recupererChaine(r->valueForKeyPath(QStringLiteral("toVrelMaquetteEc.mecCode")));
    if (!oui(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de  : %1 ?").arg(myCode)))
        return;
    if (!executer(QStringLiteral("pLmdUpdC2iRepartEc"), {{QStringLiteral("meckey"), myPrimaryKey},
                                                         {QStringLiteral("c2iekey"), myEntete},
                                                         {QStringLiteral("etat"), QStringLiteral("N")},
                                                         {QStringLiteral("c2ireniveau"), myLevel},
                                                         {QStringLiteral("fannkey"), annee()}}))
        return;
    myEOD = QStringLiteral("VREL_C2I_REPART_EC_N%1").arg(myLevel);
    app()->repercuterMouchard(QStringLiteral("%1-%2-%3").arg(myPrimaryKey.toString()).arg(myEntete).arg(myLevel), myEOD, QStringLiteral("SUPPRIMER"));
    app()->mettreAJourLesAutresModules(myEOD);
}

void OC2ICDescriptif::ajouterRepartitionCompetence(int niveau)
{
    if (myEntete == 0) {
        alerter(kImpossible, kSelection);
        return;
    }
    myLevel = niveau;
    toUtilC2ICompetences_->chercherAvecRestriction(myEntete);
}

void OC2ICDescriptif::validerAjouterRepartitionCompetence()
{
    const RecordPtr c = toUtilC2ICompetences_->selection();
    if (!c || myLevel < 1 || myLevel > 3)
        return;
    myPrimaryKey = c->valueForKey(QStringLiteral("c2ioKey"));
    if (!executer(QStringLiteral("pLmdUpdC2iRepartComp"), {{QStringLiteral("c2iokey"), myPrimaryKey},
                                                           {QStringLiteral("etat"), QStringLiteral("O")},
                                                           {QStringLiteral("c2ircniveau"), myLevel},
                                                           {QStringLiteral("fannkey"), annee()}}))
        return;
    myEOD = QStringLiteral("VREL_C2I_REPART_COMPETENCE_N%1").arg(myLevel);
    app()->repercuterMouchard(QStringLiteral("%1-%2").arg(myPrimaryKey.toString()).arg(myLevel), myEOD, QStringLiteral("AJOUTER"));
    app()->mettreAJourLesAutresModules(myEOD);
}

void OC2ICDescriptif::supprimerRepartitionCompetence(int niveau)
{
    myLevel = niveau;
    const RecordPtr r = selectionDe(*ocompN(niveau));
    if (!r) {
        alerter(kAttention, QStringLiteral("Il n'y a pas de COMPETENCE dans la SELECTION !"));
        return;
    }
    myPrimaryKey = r->valueForKey(QStringLiteral("c2ioKey"));
    myCode = app()->recupererChaine(r->valueForKeyPath(QStringLiteral("toVrelC2ICompetence.c2ioCode")));
    if (!oui(QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de  : %1 ?").arg(myCode)))
        return;
    if (!executer(QStringLiteral("pLmdUpdC2iRepartComp"), {{QStringLiteral("c2iokey"), myPrimaryKey},
                                                           {QStringLiteral("etat"), QStringLiteral("N")},
                                                           {QStringLiteral("c2ircniveau"), myLevel},
                                                           {QStringLiteral("fannkey"), annee()}}))
        return;
    myEOD = QStringLiteral("VREL_C2I_REPART_COMPETENCE_N%1").arg(myLevel);
    app()->repercuterMouchard(QStringLiteral("%1-%2").arg(myPrimaryKey.toString()).arg(myLevel), myEOD, QStringLiteral("SUPPRIMER"));
    app()->mettreAJourLesAutresModules(myEOD);
}

bool OC2ICDescriptif::executer(const QString& procedure, const QVariantMap& arguments)
{
    return c2i::verifierDroitC2I() && app()->superDataBus()->executerProcedure(procedure, arguments);
}

// ---------------------------------------------------------------------------------------------
// Tables

void OC2ICDescriptif::selectionChange(ui::TableView* table)
{
    orm::DisplayGroup* g = table->displayGroup();
    myIndex = table->selectedRow();
    g->clearSelection();
    const int n = g->count();
    RecordPtr r;
    if (myIndex >= 0 && n > 0) {
        if (myIndex >= n)
            myIndex = 0;
        g->setSelectionIndexes({myIndex});
        r = g->displayedObjects().at(myIndex);
    }
    KVAConversions& c = app()->conversions();
    if (table == ui_->ocompetencesTBV) {
        ui_->ocompTCode->setText(r ? c.recupererChaine(r->valueForKey(QStringLiteral("c2ioCode"))) : QString());
        ui_->ocompTLibelle->setText(r ? c.recupererChaine(r->valueForKey(QStringLiteral("c2ioLibelle"))) : QString());
        ui_->ocompTPere->setText(r ? c.recupererChaine(r->valueForKey(QStringLiteral("c2ioPere"))) : QString());
        ui_->ocompTDescriptif->setPlainText(r ? c.recupererChaine(r->valueForKey(QStringLiteral("c2ioDescriptif"))) : QString());
        if (r)
            initialiserValeurDuType(c.recupererChaine(r->valueForKey(QStringLiteral("c2ioType"))));
    } else if (table == ui_->ojuryTBV) {
        ui_->juryDateTF->setText(r ? dateDe(r->valueForKey(QStringLiteral("c2ijDateJury"))) : QString());
        if (r)
            choisirCellule(oconstParite_, r->valueForKey(QStringLiteral("c2ijPariteJury")).toInt());
    }
}

void OC2ICDescriptif::tableViewSelectionDidChange(ui::TableView* table) { selectionChange(table); }

void OC2ICDescriptif::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    ControlHelpers::fondDeLigne(table, cell, row);
}

void OC2ICDescriptif::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}
