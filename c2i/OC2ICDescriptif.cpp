/*
 * Runs the settings tab of one certificate for the reference year: its constants and juries, its
 * competence tree, and the ECs and competences placed in up to three parts. selectionnerEOD keeps
 * the certificate's key in myEntete and fills the lists from it, and later reads and adds reuse
 * that key. A write goes through its checks and a confirmation, then executerC2I, then annoncer;
 * rafraichirElements maps a table name back to the lists to read again. load has to run before
 * loadNotifications, since it creates the two choosers that are observed. An add to a part spans
 * two events: the button stores the part in myLevel, and the chooser's notification completes the
 * write.
 */
#include "OC2ICDescriptif.h"

#include "ControlHelpers.h"
#include "ControleurSaisie.h"
#include "DroitC2I.h"
#include "Superviseur.h"
#include "UtilMaquette.h"
#include "VersionsChargees.h"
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

// Backgrounds of parts 1, 2 and 3, indexed by the part number minus one; load applies them to the
// part's mark field, title and two lists.
const QColor kCouleurs[3] = {QColor(240, 255, 95), QColor(255, 155, 90), QColor(170, 255, 105)};

// NON is passed as the default button and OUI as the alternate one, so an answer other than
// Alternate leaves the action undone.
bool oui(const QString& titre, const QString& message)
{
    return ui::Alert::run(titre, message, QStringLiteral("NON"), QStringLiteral("OUI")) == ui::AlertAnswer::Alternate;
}

void alerter(const QString& titre, const QString& message) { ui::Alert::run(titre, message, QStringLiteral("OK")); }

// An empty value gives an empty text instead of going through toDate; 5 March 2024 gives
// 05/03/2024.
QString dateDe(const QVariant& v)
{
    return foundation::isEmptyValue(v) ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// The cell of that tag alone on (a radio matrix keeps one cell).
void choisirCellule(ui::Matrix* m, int tag)
{
    // The search goes by tag because tag and column can differ: in the parity matrix, tag 0 is
    // found in column 1. When no cell has the tag, the selection stays as it was, so a caller that
    // needs a default must set it first.
    for (int col = 0; col < m->numberOfColumns(); ++col)
        if (const QAbstractButton* cell = m->cellAtRow(0, col); cell && ui::Matrix::tag(cell) == tag) {
            m->selectCellAtRow(0, col);
            return;
        }
}

// The style sheet replaces the one the widget had; it does not add to it.
void colorer(QWidget* w, const QColor& c)
{
    w->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3);").arg(c.red()).arg(c.green()).arg(c.blue()));
}

// Shared setup of the lists. Header clicks do not sort: the columns are movable instead, and
// tableViewColumnDidMove sorts after a move. partie asks for the smaller rows and font of the
// parts' lists.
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

Superviseur* superviseur() { return Superviseur::superviseur(); }

// Gives an invalid value when there is no supervisor; callers that query or write still need one.
QVariant anneeReference() { return superviseur() ? superviseur()->anneeReference() : QVariant(); }

// A save refused for what was loaded shows the rows of `table` as stored now.
bool executerC2I(const QString& procedure, const QVariantMap& arguments, const QString& table = {})
{
    // Every write of this tab passes through here, so the right is tested before any procedure is
    // called.
    if (!c2i::verifierDroitC2I())
        return false;
    if (superviseur()->superDataBus()->executerProcedure(procedure, arguments))
        return true;
    // Only a refusal over the version reloads the rows; another failure just returns false. Adds
    // and deletes of juries and competences send no version and leave the table name empty, which
    // skips this step.
    if (!table.isEmpty() && refusPourVersion(superviseur()->superDataBus()->myExecutedProcResult()))
        superviseur()->mettreAJourLesAutresModules(table);
    return false;
}

// The audit entry of a write and the broadcast of its table.
void annoncer(const QString& cle, const QString& table, const QString& action)
{
    // Callers come here only once the procedure has succeeded, so a refused write leaves no audit
    // entry.
    superviseur()->repercuterMouchard(cle, table, action);
    superviseur()->mettreAJourLesAutresModules(table);
}

// Nothing is added while no certificate is shown.
bool certificatMontre(qlonglong entete)
{
    // The key 0 stands for no certificate: selectionnerEOD gets it when it converts an empty key.
    if (entete == 0)
        alerter(kImpossible, kSelection);
    return entete != 0;
}

// The rows of an entity for the certificate and the year shown; of one part when its attribute is named.
auto lignesDuCertificat(const QString& entite, const QVariant& cle, const QString& attributNiveau = {}, int niveau = 0)
{
    // The %@ marks take the values in order, so the part's condition and its value are both
    // appended last. For certificate 12 and part 2 of the ECs, the text ends with "and c2ireNiveau
    // = %@" and the list holds 12, the year, then 2.
    QString condition = QStringLiteral("c2ieKey = %@ and fannKey = %@");
    QVariantList valeurs{cle, anneeReference()};
    if (!attributNiveau.isEmpty()) {
        condition += QStringLiteral(" and %1 = %@").arg(attributNiveau);
        valeurs << niveau;
    }
    return superviseur()->superDataBus()->fetchArrayWithEOCSimple(superviseur()->superEditingContext(), entite, orm::Qualifier::parse(condition, valeurs));
}

// A list whose selected row is changed or deleted: the alert when no row is, the row's key, and
// the code the confirmation names (a date shown as typed).
struct Liste {
    // code may be a path through a relation, such as toVrelMaquetteEc.mecCode, since
    // confirmerLigne reads it with valueForKeyPath.
    QString titreVide, vide, cle, code;
    // When set, code is read as a plain attribute and formatted by dateDe.
    bool date = false;
};
const Liste kListeJurys{kImpossible, kSelection, QStringLiteral("c2ijKey"), QStringLiteral("c2ijDateJury"), true};
const Liste kListeCompetences{kImpossible, kSelection, QStringLiteral("c2ioKey"), QStringLiteral("c2ioCode")};

// The %1 of texte receives the code of the row, as kept in myCode.
struct Question {
    QString titre, texte;
};
const Question kModifier{QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification de  : %1 ?")};
const Question kSupprimer{QStringLiteral("SUPPRESSION"), QStringLiteral("Confirmez-vous la Suppression de  : %1 ?")};

// The selected row, its key and code kept on the tab, once the user confirms what is done to it.
bool confirmerLigne(OC2ICDescriptif& o, const RecordPtr& r, const Liste& l, const Question& q)
{
    // Without a selected row, the list's own alert is shown and the tab's key and code are left
    // untouched.
    if (!r) {
        alerter(l.titreVide, l.vide);
        return false;
    }
    // The key and the code are stored before the question is asked, so they change even when the
    // user answers no. Only a true result tells the caller to go on and use myPrimaryKey.
    o.myPrimaryKey = r->valueForKey(l.cle);
    o.myCode = l.date ? dateDe(r->valueForKey(l.code)) : superviseur()->recupererChaine(r->valueForKeyPath(l.code));
    return oui(q.titre, q.texte.arg(o.myCode));
}

// The ECs and the competences of a part: one procedure sets a row in (O) or out (N) of a part;
// the ECs' also names the certificate, in the call and in the audit key.
struct Contenu {
    // attributNiveau is the attribute filtered on when the rows are read; argumentNiveau below is
    // the name under which the same part number goes to the procedure.
    QString entite, attributNiveau;
    QString procedure, argument, argumentNiveau;
    // The %1 takes the part number: part 2 of the ECs gives VREL_C2I_REPART_EC_N2.
    // rafraichirElements builds the same names by itself, so a change here has to be made there
    // too.
    QString table; // by part
    bool avecCertificat;
    Liste liste;
};
const Contenu kPartieEcs{QStringLiteral("VrelC2IRepartEc"), QStringLiteral("c2ireNiveau"), QStringLiteral("pLmdUpdC2iRepartEc"), QStringLiteral("meckey"),
                         QStringLiteral("c2ireniveau"), QStringLiteral("VREL_C2I_REPART_EC_N%1"), true,
                         {kAttention, QStringLiteral("Il n'y a pas d'E.C. dans la SELECTION !"), QStringLiteral("mecKey"), QStringLiteral("toVrelMaquetteEc.mecCode")}};
const Contenu kPartieCompetences{QStringLiteral("VrelC2IRepartCompetence"), QStringLiteral("c2ircNiveau"), QStringLiteral("pLmdUpdC2iRepartComp"),
                                 QStringLiteral("c2iokey"), QStringLiteral("c2ircniveau"), QStringLiteral("VREL_C2I_REPART_COMPETENCE_N%1"), false,
                                 {kAttention, QStringLiteral("Il n'y a pas de COMPETENCE dans la SELECTION !"), QStringLiteral("c2ioKey"),
                                  QStringLiteral("toVrelC2ICompetence.c2ioCode")}};

// Puts a row in or out of the tab's current part.
void placer(OC2ICDescriptif& o, const Contenu& c, const QVariant& cle, bool dedans)
{
    // The part is not a parameter: o.myLevel must be set before the call, as it goes into the
    // arguments, the table name and the audit key. The same procedure serves both directions, and
    // only etat tells an add from a removal.
    QVariantMap a{{c.argument, cle},
                  {QStringLiteral("etat"), dedans ? QStringLiteral("O") : QStringLiteral("N")},
                  {c.argumentNiveau, o.myLevel},
                  {QStringLiteral("fannkey"), anneeReference()}};
    if (c.avecCertificat)
        a.insert(QStringLiteral("c2iekey"), o.myEntete);
    if (!executerC2I(c.procedure, a, c.table.arg(o.myLevel)))
        return;
    o.myEOD = c.table.arg(o.myLevel);
    // The audit key is made of the parts of the row's identity: EC 45 in part 2 of certificate 12
    // gives 45-12-2, while competence 45 in part 2 gives 45-2.
    const QString audit = c.avecCertificat ? QStringLiteral("%1-%2-%3").arg(cle.toString()).arg(o.myEntete).arg(o.myLevel)
                                           : QStringLiteral("%1-%2").arg(cle.toString()).arg(o.myLevel);
    annoncer(audit, o.myEOD, dedans ? QStringLiteral("AJOUTER") : QStringLiteral("SUPPRIMER"));
}

// Takes the selected row of a part's list out of the part, once confirmed.
void retirer(OC2ICDescriptif& o, const Contenu& c, const RecordPtr& r, int niveau)
{
    // The part is set first because placer reads it from the tab. confirmerLigne then fills
    // myPrimaryKey, which is the key passed on below.
    o.myLevel = niveau;
    if (confirmerLigne(o, r, c.liste, kSupprimer))
        placer(o, c, o.myPrimaryKey, false);
}
} // namespace

// Builds the view, the matrices, the table bindings and the connections, but reads no data. The
// tables get their delegate in load, so nothing calls back into the tab before then.
OC2ICDescriptif::OC2ICDescriptif(QObject* parent) : OC2IOnglet(parent), ui_(std::make_unique<Ui::OC2ICDescriptif>())
{
    // Created without a parent, hence owned by the tab until a container takes it; the destructor
    // deletes it only while it still has no parent.
    oconstView_ = new QWidget;
    ui_->setupUi(oconstView_);

    ongletMatrix_ = new ui::TabMatrix({QStringLiteral("Constantes et jurys"), QStringLiteral("Compétences"), QStringLiteral("Niveaux")}, ui_->ongletZone);
    ui_->ongletZoneLayout->addWidget(ongletMatrix_);
    ui_->ongletZoneLayout->addStretch();
    connect(ongletMatrix_, &ui::Matrix::action, this, [this] { loadOngletBox(); });

    // The tags are the values stored in c2icType: validerConstantes sends the selected tag and
    // selectionnerConstantes finds the cell by it.
    oconstType_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->oconstTypeZone);
    oconstType_->addCell(0, 0, QStringLiteral("Par les notes"), 0);
    oconstType_->addCell(0, 1, QStringLiteral("Par les compétences"), 1);
    ui_->oconstTypeZoneLayout->addWidget(oconstType_);
    oconstNiveaux_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->oconstNiveauxZone);
    // Tag, column and label are the same number here, the count of parts in use; niveauWillChange
    // copies the tag to myNiveau.
    for (int n = 0; n <= 3; ++n)
        oconstNiveaux_->addCell(0, n, QString::number(n), n);
    ui_->oconstNiveauxZoneLayout->addWidget(oconstNiveaux_);
    connect(oconstNiveaux_, &ui::Matrix::action, this, [this] { niveauWillChange(); });
    oconstParite_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->oconstPariteZone);
    // The tags are the stored parity, 1 for odd and 0 for even, in the reverse order of the
    // columns; read a cell's tag, not its column.
    oconstParite_->addCell(0, 0, QStringLiteral("Impair"), 1);
    oconstParite_->addCell(0, 1, QStringLiteral("Pair"), 0);
    oconstParite_->selectCellAtRow(0, 0);
    ui_->oconstPariteZoneLayout->addWidget(oconstParite_);

    // The order matters: recupererValeurDuType and initialiserValeurDuType take index 0 for T and
    // index 1 for P.
    ui_->ocompPBType->addItems({QStringLiteral("T"), QStringLiteral("P")});

    // parties_[p - 1] holds the widgets of part p. Each entry is filled by position in the order
    // of Partie's fields, and several neighbours are buttons of one type, so two swapped names
    // would still compile and swap their actions.
    parties_ = {Partie{ui_->contrainteN1Button, ui_->obtentionN1TF, ui_->titleN1TF, ui_->oconstN1TBV, ui_->ocompN1TBV, ui_->ajouterN1Button,
                       ui_->supprimerN1Button, ui_->ajouterCompN1Button, ui_->supprimerCompN1Button},
                Partie{ui_->contrainteN2Button, ui_->obtentionN2TF, ui_->titleN2TF, ui_->oconstN2TBV, ui_->ocompN2TBV, ui_->ajouterN2Button,
                       ui_->supprimerN2Button, ui_->ajouterCompN2Button, ui_->supprimerCompN2Button},
                Partie{ui_->contrainteN3Button, ui_->obtentionN3TF, ui_->titleN3TF, ui_->oconstN3TBV, ui_->ocompN3TBV, ui_->ajouterN3Button,
                       ui_->supprimerN3Button, ui_->ajouterCompN3Button, ui_->supprimerCompN3Button}};

    // Descending parity lists the odd juries (1) before the even ones (0), then each group goes by
    // date. The sort uses the stored number, while the table shows c2ijParite.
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
        // The rows are placements, so the code and label shown come through the relation to the
        // EC; the sort follows the same path.
        oconstN(p)->setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelMaquetteEc.mecCode"))});
        preparerTable(partie.ecs, oconstN(p),
                      {{QStringLiteral("toVrelMaquetteEc.mecCode"), QStringLiteral("Code")},
                       {QStringLiteral("toVrelMaquetteEc.mecLibelle"), QStringLiteral("Libellé")}},
                      true);
        // Here too the displayed values belong to the related competence, not to the row, which is
        // why a changed competence has to be invalidated before these lists can show it.
        ocompN(p)->setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelC2ICompetence.c2ioType")),
                                     SortOrdering::ascending(QStringLiteral("toVrelC2ICompetence.c2ioCode"))});
        preparerTable(partie.competences, ocompN(p),
                      {{QStringLiteral("toVrelC2ICompetence.c2ioType"), QStringLiteral("Type")},
                       {QStringLiteral("toVrelC2ICompetence.c2ioCode"), QStringLiteral("Code")},
                       {QStringLiteral("toVrelC2ICompetence.c2ioLibelle"), QStringLiteral("Libellé")}},
                      true);
        for (QPushButton* b : {partie.ajouterEc, partie.supprimerEc, partie.ajouterComp, partie.supprimerComp})
            b->setProperty("tag", p);
        // p is captured by value, so each button keeps its own part after the loop has ended.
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
    // The observers registered in loadNotifications capture this, so they must go before the tab
    // does.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    for (ui::TableView* t : oconstView_->findChildren<ui::TableView*>())
        t->setTableViewDelegate(nullptr);
    // The view belongs to the certificate window's container when it was put there.
    if (oconstView_ && !oconstView_->parent())
        delete oconstView_;
}

Superviseur* OC2ICDescriptif::app() const { return superviseur(); }

QVariant OC2ICDescriptif::annee() const { return anneeReference(); }

// Puts the tab in its starting state and creates the choosers; it fetches none of the
// certificate's rows, which selectionnerEOD does.
void OC2ICDescriptif::load()
{
    TVSetEnabled = true;
    // No cell has the tag -1, so the reset that follows sees a change from -1 to 0 and runs
    // appliquerBoutons. Without this, a tab already at 0 would return early from niveauWillChange
    // and leave the buttons as they were.
    myNiveau = -1;
    reinitialiserConstantes();
    ongletMatrix_->selectCellAtRow(0, 0);
    loadOngletBox();
    ContexteSaisie contexte;
    contexte.dataBus = app() ? app()->superDataBus() : nullptr;
    // The year and the semester are given as functions, not as values, so that a later call reads
    // the supervisor's current state.
    contexte.anneeReference = [] { return Superviseur::superviseur() ? Superviseur::superviseur()->anneeReference() : QVariant(); };
    contexte.localSemestre = [] { return Superviseur::superviseur() ? Superviseur::superviseur()->localSemestre() : 0; };
    // Each load replaces the choosers. loadNotifications observes these very objects and therefore
    // has to come after.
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
    // Each observation names this tab's own chooser as the sender, whose pointer comes from load.
    centre.addObserver(this, QStringLiteral("ecIsSelected"), toUtilMaquetteEc_.get(), [this](const auto& n) { executerNotification(n); });
    centre.addObserver(this, QStringLiteral("ChampSuivant"), toUtilC2ICompetences_.get(), [this](const auto& n) { executerNotification(n); });
}

void OC2ICDescriptif::executerNotification(const foundation::Notification& n)
{
    // The EC's key travels in the notification. For a competence nothing is read from it: the
    // handler asks the chooser for its selection.
    if (n.name == QLatin1String("ecIsSelected"))
        validerAjouterRepartitionEc(n.userInfo.value(QStringLiteral("Key")));
    else if (n.name == QLatin1String("ChampSuivant"))
        validerAjouterRepartitionCompetence();
}

void OC2ICDescriptif::loadOngletBox()
{
    // The pages of myView follow the order of the tab titles given in the constructor; a column
    // out of range gives the index -1.
    const int colonne = ongletMatrix_->selectedColumn();
    if (colonne >= 0 && colonne < 3)
        ui_->myView->setCurrentIndex(colonne);
    else
        ui_->myView->setCurrentIndex(-1);
}

void OC2ICDescriptif::setTVEnabled(bool on)
{
    // The flag has to be set first, because appliquerBoutons reads it.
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
        // With myNiveau at 2, parts 1 and 2 exist and part 3 is disabled; at 0, no part is
        // enabled.
        const bool existe = p <= myNiveau;
        // The constraint box and the mark depend only on the part existing; unlike the buttons
        // below, they ignore TVSetEnabled.
        partie.contrainte->setEnabled(existe);
        partie.obtention->setEnabled(existe);
        for (QPushButton* b : {partie.ajouterEc, partie.supprimerEc, partie.ajouterComp, partie.supprimerComp})
            b->setEnabled(existe && TVSetEnabled);
    }
}

void OC2ICDescriptif::selectionnerEOD(const QVariant& c2ieKey)
{
    // A value that does not convert to a number becomes 0, which the add actions and
    // validerConstantes treat as no certificate shown.
    myEntete = c2ieKey.toLongLong();
    selectionnerConstantes(myEntete);
    selectionnerJurys(myEntete);
    selectionnerCompetences(myEntete);
    // The three parts are read whatever the number of parts in use: myNiveau governs the buttons
    // and the marks, not the contents of the lists.
    for (int p = 1; p <= 3; ++p)
        selectionnerRepartitionsEc(myEntete, p);
    for (int p = 1; p <= 3; ++p)
        selectionnerRepartitionsCompetence(myEntete, p);
}

void OC2ICDescriptif::rafraichirElements(const QString& table)
{
    // The settings have no row to keep. Reading them again also replaces what is typed in their
    // fields and not yet saved.
    if (table == kConstantes)
        selectionnerConstantes(myEntete);
    if (table == kJury)
        garderLigne(ui_->ojuryTBV, [this] { selectionnerJurys(myEntete); });
    if (table == kCompetence) {
        garderLigne(ui_->ocompetencesTBV, [this] { selectionnerCompetences(myEntete); });
        // The parts' lists show the type, code and label of the competences, so a change in the
        // tree has to reach them as well.
        for (int p = 1; p <= 3; ++p)
            garderLigne(parties_[p - 1].competences, [this, p] { selectionnerRepartitionsCompetence(myEntete, p); });
        for (int p = 1; p <= 3; ++p)
            garderLigne(parties_[p - 1].ecs, [this, p] { selectionnerRepartitionsEc(myEntete, p); });
    }
    // Only the list of the named part is read again: VREL_C2I_REPART_EC_N2 reloads the ECs of part
    // 2 and nothing else.
    for (int p = 1; p <= 3; ++p) {
        if (table == QStringLiteral("VREL_C2I_REPART_COMPETENCE_N%1").arg(p))
            garderLigne(parties_[p - 1].competences, [this, p] { selectionnerRepartitionsCompetence(myEntete, p); });
        if (table == QStringLiteral("VREL_C2I_REPART_EC_N%1").arg(p))
            garderLigne(parties_[p - 1].ecs, [this, p] { selectionnerRepartitionsEc(myEntete, p); });
    }
}

// Runs a fetch that clears the table's selection, then selects a row again. The position is kept,
// not the key, so after an add, a delete or a new sort the row at that position may be another
// one.
void OC2ICDescriptif::garderLigne(ui::TableView* table, const std::function<void()>& chercher)
{
    // No selection (-1) counts as row 0, so a table that had none ends with its first row
    // selected.
    myRow = qMax(0, table->selectedRow());
    chercher();
    const int n = table->numberOfRows();
    // When the last row has gone, the new last one is taken: row 4 with only 4 rows left becomes
    // row 3. An empty table gives -1, and the test below then selects nothing.
    if (myRow >= n)
        myRow = n - 1;
    if (n > 0) {
        choisirLigne(table, myRow);
        // choisirLigne does not notify, so the display group and the form are brought in line
        // here.
        selectionChange(table);
    }
}

void OC2ICDescriptif::choisirLigne(ui::TableView* table, int ligne)
{
    // The delegate is taken off while the selection changes, so tableViewSelectionDidChange does
    // not run; a caller that wants the form to follow calls selectionChange itself. A negative row
    // means no selection.
    table->setTableViewDelegate(nullptr);
    if (ligne < 0)
        table->deselectAll();
    else
        table->selectRow(ligne, false);
    // Put back on both paths, otherwise later clicks by the user would no longer reach
    // selectionChange.
    table->setTableViewDelegate(this);
}

// ---------------------------------------------------------------------------------------------
// Settings

void OC2ICDescriptif::reinitialiserConstantes()
{
    // Gives the state of a year without settings: no constraint, marks at 0.00, no part,
    // validation by marks.
    for (const Partie& p : parties_) {
        p.contrainte->setChecked(false);
        p.obtention->setText(kZero);
    }
    ui_->moyenneTF->setText(kZero);
    oconstNiveaux_->selectCellAtRow(0, 0);
    // Called after the cell is chosen, because it reads the selected cell; it disables the parts
    // when the number drops to 0.
    niveauWillChange();
    oconstType_->selectCellAtRow(0, 0);
}

void OC2ICDescriptif::selectionnerConstantes(const QVariant& cle)
{
    // The reset comes first so that nothing of the previous certificate stays on screen when this
    // one has no settings for the year.
    reinitialiserConstantes();
    oconstantesEOD.setObjectArray(lignesDuCertificat(QStringLiteral("VrelC2IConstantes"), cle));
    if (oconstantesEOD.count() == 0)
        return;
    // Only the first row is used; validerConstantes takes its version from that same row.
    const RecordPtr r = oconstantesEOD.displayedObjects().first();
    KVAConversions& c = app()->conversions();
    choisirCellule(oconstNiveaux_, r->valueForKey(QStringLiteral("c2icNbNiveau")).toInt());
    // This must run before the loop below, which stops at myNiveau; with the old value, parts
    // could be skipped or filled wrongly.
    niveauWillChange();
    choisirCellule(oconstType_, r->valueForKey(QStringLiteral("c2icType")).toInt());
    ui_->moyenneTF->setText(c.recupererChaine(r->valueForKey(QStringLiteral("c2icMoyenneObtention"))));
    // Parts beyond the number in use keep the values of the reset: with 2 parts, the third stays
    // unchecked at 0.00.
    for (int p = 1; p <= 3 && p <= myNiveau; ++p) {
        const QVariant flag = r->valueForKey(QStringLiteral("c2icNiveau%1Contrainte").arg(p));
        // Only a stored 1 checks the box; an empty value counts as no constraint.
        parties_[p - 1].contrainte->setChecked(!foundation::isEmptyValue(flag) && flag.toInt() == 1);
        parties_[p - 1].obtention->setText(c.recupererChaine(r->valueForKey(QStringLiteral("c2icNiveau%1Obtention").arg(p))));
    }
}

// Called by the matrix's action and by the code that selects a cell. It copies the tag to
// myNiveau, with 0 when no cell is selected, and touches the buttons only if the number really
// changed.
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
    // An empty field is accepted, since validerConstantes sends it as null. With a base of 20,
    // 12,5 passes, while 20.5 and 12.345 are refused.
    auto valide = [](const QString& texte) {
        const QString t = texte.trimmed();
        return t.isEmpty() || (KVAConversions::noteValide(t, kBase) && KVAConversions::auPlusDeuxDecimales(t));
    };
    // Stops at the first wrong mark, so the user gets one alert at a time. The mark of a part not
    // in use cannot block the save.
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
    // The checks come before the confirmation, so the user is not asked to confirm values that
    // would be refused.
    if (!certificatMontre(myEntete) || !verifierConstantes())
        return;
    if (!oui(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification des constantes de l'année ?")))
        return;
    KVAConversions& c = app()->conversions();
    // An empty mark is sent as null, which keeps it distinct from a mark of zero.
    auto note = [&c](const QLineEdit* champ) {
        const QString t = champ->text().trimmed();
        return t.isEmpty() ? foundation::null() : QVariant(c.recupererNotePourBase(t));
    };
    const QAbstractButton* niveau = oconstNiveaux_->selectedCell();
    const QAbstractButton* type = oconstType_->selectedCell();
    // The settings as loaded, none (0) for a year without any yet.
    const qlonglong version = oconstantesEOD.count() > 0 ? versionChargee(oconstantesEOD.displayedObjects().first(), QStringLiteral("c2icVersion")) : 0;
    // The key is sent as 0 whether or not settings exist; the certificate and the year say which
    // ones are meant, and the version tells the two cases apart.
    QVariantMap a{{QStringLiteral("c2ickey"), 0},
                  {QStringLiteral("c2icversion"), version},
                  {QStringLiteral("c2iekey"), myEntete},
                  {QStringLiteral("c2icniveau"), niveau ? ui::Matrix::tag(niveau) : 0},
                  {QStringLiteral("c2ictype"), type ? ui::Matrix::tag(type) : 0},
                  {QStringLiteral("moyenne"), note(ui_->moyenneTF)},
                  {QStringLiteral("fannkey"), annee()}};
    for (int p = 1; p <= 3; ++p) {
        const bool existe = p <= myNiveau;
        // For a part not in use, null is sent whatever its fields contain: with 2 parts,
        // n3contrainte and n3obtention are both null.
        a.insert(QStringLiteral("n%1contrainte").arg(p), existe ? QVariant(parties_[p - 1].contrainte->isChecked() ? 1 : 0) : foundation::null());
        a.insert(QStringLiteral("n%1obtention").arg(p), existe ? note(parties_[p - 1].obtention) : foundation::null());
    }
    if (!executer(QStringLiteral("pLmdInsC2iConstantes"), a, kConstantes))
        return;
    // Since 0 was sent as the key, the real one for the audit entry comes from the procedure's
    // result.
    myPrimaryKey = app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("c2ickey"));
    annoncer(myPrimaryKey.toString(), kConstantes, QStringLiteral("MODIFIER"));
}

// No copy is kept for undoing: the fields are filled again from a new fetch.
void OC2ICDescriptif::annulerConstantes() { selectionnerConstantes(myEntete); }

// ---------------------------------------------------------------------------------------------
// Juries

void OC2ICDescriptif::selectionnerJurys(const QVariant& cle)
{
    // The date is cleared by hand because choisirLigne below does not notify. The parity cell
    // keeps its choice.
    ui_->juryDateTF->clear();
    ojuryEOD.setObjectArray(lignesDuCertificat(QStringLiteral("VrelC2IJury"), cle));
    ui_->ojuryTBV->reloadData();
    choisirLigne(ui_->ojuryTBV, -1);
}

// Reads the selection of the display group, which selectionChange sets from the table. The empty
// record returned for an empty group makes confirmerLigne show its alert.
RecordPtr OC2ICDescriptif::selectionDe(orm::DisplayGroup& groupe) const { return groupe.count() > 0 ? groupe.selectedObject() : RecordPtr(); }

bool OC2ICDescriptif::verifierDateJury()
{
    const QString texte = ui_->juryDateTF->text().trimmed();
    // Only a typed text that does not convert is refused; an empty date passes.
    if (!texte.isEmpty() && !app()->conversions().recupererDate(texte).isValid()) {
        alerter(kAttention, QStringLiteral("Date incorrecte : %1 (jj/mm/aaaa)").arg(texte));
        return false;
    }
    return true;
}

// The jury's parity and date typed, for the certificate and the year shown.
static QVariantMap argumentsJury(const OC2ICDescriptif& o, const QVariant& cle)
{
    // Shared by the add, with key 0, and the change, with the row's key. Without a selected cell
    // the parity falls back to 1, odd.
    const QAbstractButton* parite = o.oconstParite()->selectedCell();
    return {{QStringLiteral("c2ijkey"), cle},
            {QStringLiteral("c2iekey"), o.myEntete},
            {QStringLiteral("c2ijparitejury"), parite ? ui::Matrix::tag(parite) : 1},
            {QStringLiteral("c2ijdatejury"), superviseur()->conversions().recupererDate(o.ui()->juryDateTF->text())},
            {QStringLiteral("fannkey"), anneeReference()}};
}

void OC2ICDescriptif::ajouterJury()
{
    if (!certificatMontre(myEntete) || !verifierDateJury())
        return;
    // The question shows the date exactly as typed, not the converted value.
    myCode = ui_->juryDateTF->text();
    if (!oui(QStringLiteral("AJOUT"), QStringLiteral("Confirmez-vous l'ajout avec la date  : %1 ?").arg(myCode)))
        return;
    if (!executer(QStringLiteral("pLmdInsC2iJury"), argumentsJury(*this, 0)))
        return;
    // The key exists only after the insert, so it is taken from the result and not from the
    // arguments.
    myPrimaryKey = app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("c2ijkey"));
    annoncer(myPrimaryKey.toString(), kJury, QStringLiteral("AJOUTER"));
}

void OC2ICDescriptif::modifierJury()
{
    // The record is held from the start, so the version sent further down belongs to the row the
    // user confirmed, even if the selection moves.
    const RecordPtr jury = selectionDe(ojuryEOD);
    // confirmerLigne comes first because it sets myPrimaryKey; the typed date is checked only
    // after the user has agreed.
    if (!confirmerLigne(*this, jury, kListeJurys, kModifier) || !verifierDateJury())
        return;
    QVariantMap a = argumentsJury(*this, myPrimaryKey);
    // The version as loaded goes with the change. If the procedure refuses it as out of date, the
    // table name given below makes executerC2I have the juries read again.
    a.insert(QStringLiteral("c2ijversion"), versionChargee(jury, QStringLiteral("c2ijVersion")));
    if (!executer(QStringLiteral("pLmdUpdC2iJury"), a, kJury))
        return;
    annoncer(myPrimaryKey.toString(), kJury, QStringLiteral("MODIFIER"));
}

void OC2ICDescriptif::supprimerJury()
{
    if (!confirmerLigne(*this, selectionDe(ojuryEOD), kListeJurys, kSupprimer))
        return;
    // A delete needs only the row's key; no version is compared.
    if (!executer(QStringLiteral("pLmdDelC2iJury"), {{QStringLiteral("c2ijkey"), myPrimaryKey}}))
        return;
    annoncer(myPrimaryKey.toString(), kJury, QStringLiteral("SUPPRIMER"));
}

// ---------------------------------------------------------------------------------------------
// Competence tree

void OC2ICDescriptif::selectionnerCompetences(const QVariant& cle)
{
    ocompetencesEOD.setObjectArray(lignesDuCertificat(QStringLiteral("VrelC2ICompetence"), cle));
    ui_->ocompetencesTBV->reloadData();
    choisirLigne(ui_->ocompetencesTBV, -1);
    // choisirLigne stays silent, so this call is what empties the form when the tree is read
    // again.
    selectionChange(ui_->ocompetencesTBV);
}

void OC2ICDescriptif::selectionnerRepartitionsEc(const QVariant& cle, int niveau)
{
    // The number minus one indexes parties_, so a part outside 1 to 3 must stop here.
    if (niveau < 1 || niveau > 3)
        return;
    oconstN(niveau)->setObjectArray(lignesDuCertificat(kPartieEcs.entite, cle, kPartieEcs.attributNiveau, niveau));
    parties_[niveau - 1].ecs->reloadData();
    // No form depends on this list, so the row is deselected without calling selectionChange.
    choisirLigne(parties_[niveau - 1].ecs, -1);
}

void OC2ICDescriptif::selectionnerRepartitionsCompetence(const QVariant& cle, int niveau)
{
    if (niveau < 1 || niveau > 3)
        return;
    ocompN(niveau)->setObjectArray(lignesDuCertificat(kPartieCompetences.entite, cle, kPartieCompetences.attributNiveau, niveau));
    parties_[niveau - 1].competences->reloadData();
    choisirLigne(parties_[niveau - 1].competences, -1);
}

QString OC2ICDescriptif::recupererValeurDuType() const
{
    // Gives the stored letter for the item's position; without a current item (-1) the text is
    // empty.
    switch (ui_->ocompPBType->currentIndex()) {
    case 0: return QStringLiteral("T");
    case 1: return QStringLiteral("P");
    default: return QString();
    }
}

void OC2ICDescriptif::initialiserValeurDuType(const QString& type)
{
    // Another value, an empty one included, leaves the current choice in place.
    if (type == QLatin1String("T"))
        ui_->ocompPBType->setCurrentIndex(0);
    else if (type == QLatin1String("P"))
        ui_->ocompPBType->setCurrentIndex(1);
}

// Widths and required fields of the model; a parent must be a competence of the tree shown.
bool OC2ICDescriptif::verifierCompetences()
{
    // The tests are chained, so the first field refused ends the check.
    if (!app()->valeurValide(ui_->ocompTCode->text(), QStringLiteral("VrelC2ICompetence.c2ioCode"), QStringLiteral("Code"))
        || !app()->valeurValide(ui_->ocompTPere->text(), QStringLiteral("VrelC2ICompetence.c2ioPere"), QStringLiteral("Père"))
        || !app()->valeurValide(ui_->ocompTLibelle->text(), QStringLiteral("VrelC2ICompetence.c2ioLibelle"), QStringLiteral("Libellé"))
        || !app()->valeurValide(ui_->ocompTDescriptif->toPlainText(), QStringLiteral("VrelC2ICompetence.c2ioDescriptif"), QStringLiteral("Descriptif")))
        return false;
    // A competence without a parent is accepted.
    const QString pere = ui_->ocompTPere->text().trimmed();
    if (pere.isEmpty())
        return true;
    // The comparison is with the codes of the list shown and is exact, case included; only the
    // spaces around the typed parent are ignored.
    for (const RecordPtr& r : ocompetencesEOD.displayedObjects())
        if (app()->recupererChaine(r->valueForKey(QStringLiteral("c2ioCode"))) == pere)
            return true;
    alerter(kAttention, QStringLiteral("Le père %1 n'est pas une compétence du certificat !").arg(pere));
    return false;
}

// The competence typed, for the certificate and the year shown; an empty description is sent empty.
static QVariantMap argumentsCompetence(const OC2ICDescriptif& o, const QVariant& cle)
{
    // Serves the add, with key 0, and the change, with the row's key; the change adds the version
    // itself.
    const Ui::OC2ICDescriptif& f = *o.ui();
    KVAConversions& c = superviseur()->conversions();
    return {{QStringLiteral("c2iokey"), cle},
            {QStringLiteral("c2iocode"), c.recupererChaine(f.ocompTCode->text())},
            {QStringLiteral("c2iolibelle"), c.recupererChaine(f.ocompTLibelle->text())},
            {QStringLiteral("c2iopere"), c.recupererChaine(f.ocompTPere->text())},
            {QStringLiteral("c2iodescriptif"), c.recupererChaine(f.ocompTDescriptif->toPlainText())},
            {QStringLiteral("c2iotype"), o.recupererValeurDuType()},
            {QStringLiteral("c2iekey"), o.myEntete},
            {QStringLiteral("fannkey"), anneeReference()}};
}

void OC2ICDescriptif::ajouterCompetence()
{
    // The parent is looked up among the rows loaded for the certificate, which the first test
    // requires to be shown.
    if (!certificatMontre(myEntete) || !verifierCompetences())
        return;
    myCode = ui_->ocompTCode->text();
    if (!oui(QStringLiteral("AJOUT"), QStringLiteral("Confirmez-vous l'ajout avec le code  : %1 ?").arg(myCode)))
        return;
    if (!executer(QStringLiteral("pLmdInsC2iCompetence"), argumentsCompetence(*this, 0)))
        return;
    // As for a jury, the new key is known only from the procedure's result and is then used for
    // the audit entry.
    myPrimaryKey = app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("c2iokey"));
    annoncer(myPrimaryKey.toString(), kCompetence, QStringLiteral("AJOUTER"));
}

void OC2ICDescriptif::modifierCompetence()
{
    // Held before the question for the same reason as in modifierJury: the key and the version
    // must come from one record.
    const RecordPtr competence = selectionDe(ocompetencesEOD);
    if (!confirmerLigne(*this, competence, kListeCompetences, kModifier) || !verifierCompetences())
        return;
    QVariantMap a = argumentsCompetence(*this, myPrimaryKey);
    a.insert(QStringLiteral("c2ioversion"), versionChargee(competence, QStringLiteral("c2ioVersion")));
    if (!executer(QStringLiteral("pLmdUpdC2iCompetence"), a, kCompetence))
        return;
    // The parts' lists show the competence's code and type: read them again.
    for (int p = 1; p <= 3; ++p)
        for (const RecordPtr& ligne : ocompN(p)->displayedObjects())
            if (const RecordPtr c = orm::recordFromVariant(ligne->valueForKey(QStringLiteral("toVrelC2ICompetence"))))
                app()->superEditingContext()->invalidate(c);
    // Announced last, so that lists read again because of it already find the competences
    // invalidated.
    annoncer(myPrimaryKey.toString(), kCompetence, QStringLiteral("MODIFIER"));
}

void OC2ICDescriptif::supprimerCompetence()
{
    if (!confirmerLigne(*this, selectionDe(ocompetencesEOD), kListeCompetences, kSupprimer))
        return;
    // Only the tree's row is named here; rafraichirElements reads the parts' lists again along
    // with the tree.
    if (!executer(QStringLiteral("pLmdDelC2iCompetence"), {{QStringLiteral("c2iokey"), myPrimaryKey}}))
        return;
    annoncer(myPrimaryKey.toString(), kCompetence, QStringLiteral("SUPPRIMER"));
}

// ---------------------------------------------------------------------------------------------
// Contents of the parts

void OC2ICDescriptif::ajouterRepartitionEc(int niveau)
{
    if (!certificatMontre(myEntete))
        return;
    // The chooser answers later through a notification that does not say which part was meant, so
    // the part is kept here. It must be 1 to 3, as it indexes parties_ in the next step.
    myLevel = niveau;
    toUtilMaquetteEc_->rechercher(parties_[niveau - 1].ajouterEc);
}

void OC2ICDescriptif::validerAjouterRepartitionEc(const QVariant& mecKey)
{
    // The certificate and the part are tested again because they were set in an earlier event; out
    // of range, the choice is ignored without an alert.
    if (myEntete != 0 && myLevel >= 1 && myLevel <= 3)
        placer(*this, kPartieEcs, mecKey, true);
}

void OC2ICDescriptif::supprimerRepartitionEc(int niveau) { retirer(*this, kPartieEcs, selectionDe(*oconstN(niveau)), niveau); }

void OC2ICDescriptif::ajouterRepartitionCompetence(int niveau)
{
    if (!certificatMontre(myEntete))
        return;
    // Kept for validerAjouterRepartitionCompetence, which runs when the chooser notifies.
    myLevel = niveau;
    // The certificate's key is passed as the restriction of the search, unlike the EC search,
    // which gets only the button.
    toUtilC2ICompetences_->chercherAvecRestriction(myEntete);
}

void OC2ICDescriptif::validerAjouterRepartitionCompetence()
{
    // The notification brings no key that is used, so the row comes from the chooser; without one,
    // nothing is written.
    const RecordPtr c = toUtilC2ICompetences_->selection();
    if (!c || myLevel < 1 || myLevel > 3)
        return;
    myPrimaryKey = c->valueForKey(QStringLiteral("c2ioKey"));
    placer(*this, kPartieCompetences, myPrimaryKey, true);
}

void OC2ICDescriptif::supprimerRepartitionCompetence(int niveau) { retirer(*this, kPartieCompetences, selectionDe(*ocompN(niveau)), niveau); }

bool OC2ICDescriptif::executer(const QString& procedure, const QVariantMap& arguments, const QString& table)
{
    return executerC2I(procedure, arguments, table);
}

// ---------------------------------------------------------------------------------------------
// Tables

void OC2ICDescriptif::selectionChange(ui::TableView* table)
{
    // Carries the table's selection over to its display group, then to the form. It runs on a
    // user's selection and is also called directly after choisirLigne, which does not notify.
    orm::DisplayGroup* g = table->displayGroup();
    myIndex = table->selectedRow();
    // Cleared first, so that a table without a selected row leaves no old row in the group for a
    // change or a delete to act on.
    g->clearSelection();
    const int n = g->count();
    RecordPtr r;
    if (myIndex >= 0 && n > 0) {
        // The table may point past the end of the group; the first row is taken then, as with
        // index 5 for 3 rows.
        if (myIndex >= n)
            myIndex = 0;
        // This is the selection that selectionDe reads later.
        g->setSelectionIndexes({myIndex});
        r = g->displayedObjects().at(myIndex);
    }
    KVAConversions& c = app()->conversions();
    // Only the tree and the juries have a form to fill; for the parts' lists the work ends with
    // the group's selection.
    if (table == ui_->ocompetencesTBV) {
        ui_->ocompTCode->setText(r ? c.recupererChaine(r->valueForKey(QStringLiteral("c2ioCode"))) : QString());
        ui_->ocompTLibelle->setText(r ? c.recupererChaine(r->valueForKey(QStringLiteral("c2ioLibelle"))) : QString());
        ui_->ocompTPere->setText(r ? c.recupererChaine(r->valueForKey(QStringLiteral("c2ioPere"))) : QString());
        ui_->ocompTDescriptif->setPlainText(r ? c.recupererChaine(r->valueForKey(QStringLiteral("c2ioDescriptif"))) : QString());
        // Without a row the text fields are emptied, but the type keeps its last choice, and so
        // does the parity for a jury.
        if (r)
            initialiserValeurDuType(c.recupererChaine(r->valueForKey(QStringLiteral("c2ioType"))));
    } else if (table == ui_->ojuryTBV) {
        ui_->juryDateTF->setText(r ? dateDe(r->valueForKey(QStringLiteral("c2ijDateJury"))) : QString());
        // Chosen by the stored value: 0 selects the second cell, Pair.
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
    // Header clicks are turned off for sorting in preparerTable, so moving a column is how the
    // user changes the sort.
    if (table)
        table->sortByColumnOrder();
}
