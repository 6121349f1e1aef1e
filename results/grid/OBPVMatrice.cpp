/*
 * Builds and runs the deliberation grid, with students as rows, and units, elements and
 * compensation rules as columns. Steps 0 to 7 have to run in order: they read the curriculum and
 * students, clear the matrices, lay out headers, size the centre, then fill it with stored
 * semester, unit, element and compensation results. The matrices are the working state: tags hold
 * column kinds and record keys, header texts pack keys and constants as lines, and some background
 * colours are read back as decisions. The column number laCarte divides the track's own columns
 * from those added for individual students. Once the grid is shown, tabs limit the visible
 * columns, and notifications carry cells to the detail windows and bring results back.
 */
#include "OBPVMatrice.h"

#include "CadrillageView.h"
#include "HackedMatrix.h"
#include "KVAConversions.h"
#include "KVADataBusOC.h"
#include "Mentions.h"
#include "OBPVExportation.h"
#include "CalculsGrille.h"
#include "CalculsJury.h"
#include "Superviseur.h"
#include "UtilPhoto.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui/ViewSwapper.h"
#include "ui_OBPVMatrice.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <cstring>

using orm::Qualifier;
using orm::QualifierPtr;
using orm::RecordPtr;
using orm::SortOrdering;

namespace {

// The first two are posted from this class, the last two are observed in loadNotifications. The
// text is the only link between the windows, so a change here must be made at the other end too.
const QString kVersDetailEc = QStringLiteral("byOBPVMatriceToOBPVDetailEc");
const QString kVersDetailEtudiant = QStringLiteral("byOBPVMatriceToOBPVDetailEtudiant");
const QString kDeDetailEc = QStringLiteral("byOBPVDetailEcToOBPVMatrice");
const QString kDeDetailEtudiant = QStringLiteral("byOBPVDetailEtudiantToOBPVMatrice");

const QColor kRose(255, 161, 196);
const QColor kCompensation1(179, 255, 226);
const QColor kCompensation2(244, 243, 137);
const QColor kSemestre(255, 100, 100);
const QColor kBonification(255, 100, 50);
// Text colours of successive unit blocks, taken by block number modulo 3: block 4 is blue, like
// block 1. Neighbouring units therefore never share a colour.
const QColor kCycle[] = {QColor(Qt::black), QColor(Qt::blue), QColor(Qt::red)};

// Header and centre cells have the same width: limiterMatriceColonnes works out one column step
// from the header and applies it to both.
const QSize kCelluleCentrale(62, 18);
const QSize kCelluleEntete(62, 44);
const QSize kEspace(1, 1);

// Exemption codes that make a stored result read-only; 10 is the green modality a la carte.
bool dispenseBloquante(int code)
{
    switch (code) {
    case 4: case 5: case 6: case 7: case 10: case 12: case 13: case 14: case 15:
        return true;
    default:
        return false;
    }
}
// Code 10 closes a unit's mark to typing but leaves the semester results open, hence the narrower
// test for the semester row.
bool dispenseResultat(int code) { return code != 10 && dispenseBloquante(code); }

QFont helvetica(int points, bool gras = false) { return GrilleJuryBase::police(points, gras); }

constexpr double kBase = jury::kBaseParDefaut, kObtention = jury::kObtentionParDefaut, kCoefficient = jury::kCoefficientParDefaut;
// Writes a stored value with two decimals, or the default when nothing is stored: an empty pass
// mark with default 10 gives "10.00", while a stored 0 gives "0.00" and is not replaced.
QString deuxDecimales(const QVariant& v, double parDefaut = 0.0)
{
    return QString::asprintf("%.2f", foundation::isEmptyValue(v) ? parDefaut : v.toDouble());
}

} // namespace

namespace {
// The field names of a registration row, in the order in which Champ reads them. Values of session
// 1 and session 2 stand side by side because valeurSession goes from one to the other by adding 1
// to the position.
const char* const kNomsChamps[] = {"etudNumero", "laClef", "lUnite", "laDispense", "lEtat", "laNote1", "laNote2", "laMention1",
                                   "laMention2", "lesPoints1", "lesPoints2", "lAbsence1", "lAbsence2", "lePointJury",
                                   "laPonderation", "laBase", "leCoeff", "idiplNumero", "laVersion"};
} // namespace

// These colours are state as well as appearance. Orange and brown backgrounds are compared later
// to tell an exempted or unfollowed cell, by the student detail and by the export, so repainting a
// cell with them changes what can be done with it.
QColor GrilleDeliberation::orange() { return GrilleJuryBase::fondOrange(); }
QColor GrilleDeliberation::vert() { return QColor(Qt::green); }
QColor GrilleDeliberation::marron() { return GrilleJuryBase::fondMarron(); }
QColor GrilleDeliberation::jaune() { return QColor::fromRgbF(1, 1, 0); }

// Builds the window once: form, swap views, tabs, weights panel, matrices, then the connections.
// Nothing is read from the database here; the grid stays hidden until validerEtape7.
OBPVMatrice::OBPVMatrice(QObject* parent) : GrilleJuryBase(parent)
{
    form_ = std::make_unique<Ui::OBPVMatrice>();
    auto* panneau = new PanneauGrille;
    panel_ = panneau;
    form_->setupUi(panel_);
    // Not while the quit button is off (a reopened row, the student detail).
    panneau->quitter = [this] {
        if (form_->quitterButton->isEnabled())
            quitterMatrice();
    };
    panel_->setObjectName(QStringLiteral("oconstPanel"));

    // The left swap view shows the jury-points information, the right one the tabs or the list.
    form_->swapGauche->addItem(QStringLiteral("gaucheView"), form_->gaucheView);
    form_->swapDroite->addItem(QStringLiteral("droiteOngletView"), form_->droiteOngletView);
    form_->swapDroite->addItem(QStringLiteral("droiteListeView"), form_->droiteListeView);

    // A tag of -1 marks a tab cell that leads nowhere; afficherOnglets later gives the used cells
    // the number of their first column.
    ongletMatrix_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::PushButton, form_->droiteOngletView);
    ongletMatrix_->setObjectName(QStringLiteral("ongletMatrix"));
    for (int r = 0; r < kOngletLignes; ++r)
        for (int c = 0; c < kOngletColonnes; ++c)
            ongletMatrix_->addCell(r, c, QString(), -1);
    form_->ongletLayout->insertWidget(0, ongletMatrix_);
    scrollMatrix_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::PushButton, form_->droiteListeView);
    scrollMatrix_->setObjectName(QStringLiteral("scrollMatrix"));
    // The three buttons stand for the unit list, the units outside the track and the compensation
    // rules. They start at -1 and receive a tag only when the grid has such columns.
    scrollMatrix_->addCell(0, 0, QStringLiteral("U.E."), -1);
    scrollMatrix_->addCell(0, 1, QStringLiteral("A la Carte"), -1);
    scrollMatrix_->addCell(0, 2, QStringLiteral("Regles..."), -1);
    form_->listeLayout->insertWidget(0, scrollMatrix_);

    // The individual weights panel.
    comptagePanel_ = new QDialog(panel_);
    comptagePanel_->setObjectName(QStringLiteral("ocomptagePanel"));
    comptagePanel_->setWindowTitle(QStringLiteral("Ponderations individuelles"));
    auto* grille = new QGridLayout(comptagePanel_);
    comptageTIdentite_ = new QLabel(comptagePanel_);
    comptageTSemestre_ = new QLabel(comptagePanel_);
    grille->addWidget(comptageTIdentite_, 0, 0, 1, 3);
    grille->addWidget(comptageTSemestre_, 1, 0, 1, 3);
    // Each of the three columns has ten cells, and that is the number of units afficherComptage
    // can list for a student.
    auto colonnePanneau = [&](int c, const char* titre) {
        auto* m = new ui::Matrix(ui::Matrix::Mode::Switch, ui::Matrix::CellType::PushButton, comptagePanel_);
        for (int r = 0; r < 10; ++r)
            m->addCell(r, 0, QString(), 0);
        grille->addWidget(new QLabel(QString::fromUtf8(titre), comptagePanel_), 2, c);
        grille->addWidget(m, 3, c);
        return m;
    };
    comptageUeCodeMatrix_ = colonnePanneau(0, "U.E.");
    comptageUeNoteMatrix_ = colonnePanneau(1, "Base");
    comptageUeCoeffMatrix_ = colonnePanneau(2, "Coefficient");

    // The matrices: rows of one height everywhere, so that the six row-aligned ones stay level.
    const auto preparer = [](HackedMatrix* m, QSize taille, int colonnes, int lignes) {
        // Cell size, spacing and font are settled before the matrix is grown to its starting
        // number of columns and rows. The loops only add, so a matrix that already has enough
        // keeps what it has.
        m->setCellSize(taille);
        m->setIntercellSpacing(kEspace);
        ui::CellStyle s = m->prototype();
        s.font = helvetica(8);
        s.background = Qt::white;
        m->setPrototype(s);
        while (m->numberOfColumns() < colonnes)
            m->addColumn();
        while (m->numberOfRows() < lignes)
            m->addRow();
        m->setAllowsEmptySelection(true);
        m->move(0, 0);
        m->sizeToCells();
    };
    preparer(form_->ligneMatrix, {250, kCelluleCentrale.height()}, 1, 1);
    preparer(form_->blocageTagMatrix, {13, kCelluleCentrale.height()}, 1, 1);
    preparer(form_->comptageTagMatrix, {13, kCelluleCentrale.height()}, 1, 1);
    preparer(form_->diplomeMatrix, {46, kCelluleCentrale.height()}, 4, 1);
    preparer(form_->bonificationMatrix, {44, kCelluleCentrale.height()}, 2, 1);
    preparer(form_->colonneMatrix, kCelluleEntete, 1, 3);
    preparer(form_->choixMatrix, kCelluleCentrale, 1, 1);
    form_->colonneMatrix->setCellSize(QSize(kCelluleEntete.width(), 44));

    toUtilPhoto_ = std::make_unique<UtilPhoto>(panel_);
    police_ = helvetica(8);

    // The number goes into the item's data. Handlers read currentData, so the wording or the place
    // of an item can change without touching them.
    const auto items = [](QComboBox* c, const QStringList& textes, const QList<int>& tags) {
        for (int i = 0; i < textes.size(); ++i)
            c->addItem(textes[i], tags[i]);
    };
    items(form_->sessionPopUp, {QStringLiteral("Session 1"), QStringLiteral("Session 2")}, {1, 2});
    items(form_->triPopUp,
          {QStringLiteral("Alphabetique"), QStringLiteral("Credits croissants"), QStringLiteral("Credits decroissants"),
           QStringLiteral("Mentions croissantes"), QStringLiteral("Mentions decroissantes")},
          {0, 1, 2, 3, 4});
    // The numbers are the formats of OBPVExportation: 1 and 11 are 0 and 10 with the complements.
    items(form_->exportPopUp,
          {QStringLiteral("Afficher"), QStringLiteral("Afficher + complements"), QStringLiteral("Deliberer"),
           QStringLiteral("Deliberer + complements"), QStringLiteral("Visualiser"), QStringLiteral("Preparer")},
          {0, 1, 10, 11, 20, 30});
    toOBPVExportation_ = std::make_unique<OBPVExportation>(*this);
    toOBPVExportation_->load();
    toOBPVExportation_->loadNotifications();
    // Without this property activer would keep the button disabled, whatever state the session
    // gives it.
    form_->exportButton->setProperty("branche", true);
    connect(form_->exportButton, &QPushButton::clicked, this, &OBPVMatrice::afficherExportation);
    // The computations, the saving and the validations belong to windows and functions of their
    // own: their controls wait for them (the property "branche").
    form_->validerButton->setEnabled(false);

    connect(form_->quitterButton, &QPushButton::clicked, this, &OBPVMatrice::quitterMatrice);
    // Qt sends activated only for a choice made by the user, so setCurrentIndex in the steps does
    // not start a rebuild. It is also sent when the same item is chosen again, which
    // changerSession and changerTri have to bear.
    connect(form_->sessionPopUp, &QComboBox::activated, this, [this] { changerSession(); });
    connect(form_->triPopUp, &QComboBox::activated, this, [this] { changerTri(); });
    connect(form_->scrollCB, &QComboBox::activated, this, [this] { choisirDansListe(); });
    // The signal gives the button, not its place, so the cells are searched for it; row and column
    // are what cliquerOnglet works with.
    connect(ongletMatrix_, &ui::Matrix::action, this, [this](QAbstractButton* b) {
        for (int r = 0; r < kOngletLignes; ++r)
            for (int c = 0; c < kOngletColonnes; ++c)
                if (ongletMatrix_->cellAtRow(r, c) == b)
                    return cliquerOnglet(r, c);
    });
    // Tag 0 is the unit list, a positive tag is the column to show from, and -1 does nothing.
    connect(scrollMatrix_, &ui::Matrix::action, this, [this](QAbstractButton* b) {
        const int t = ui::Matrix::tag(b);
        if (t == 0)
            choisirDansListe();
        else if (t > 0)
            limiterMatriceColonnes(t);
    });
    // A single click only refreshes the information on the left; opening a window takes a double
    // click.
    connect(form_->choixMatrix, &ui::CellMatrix::action, this, [this](int, int) { afficherInformationsPointsJury(); });
    // The button does what a double click on a central cell does: the student detail of the cell.
    form_->detaillerButton->setProperty("branche", true);
    connect(form_->detaillerButton, &QPushButton::clicked, this, &OBPVMatrice::afficherDetailEtudiant);
    // Double clicks: the counting tag, the row header, the column header and the centre. A view's
    // mouse events reach its viewport, never the view itself: its signal is the one to follow. The
    // cell is selected first, as the detail windows' return reads the selected column.
    const auto doubleAction = [this](HackedMatrix* m, std::function<void(int, int)> action) {
        connect(m, &QAbstractItemView::doubleClicked, this, [m, action](const QModelIndex& i) {
            if (!i.isValid())
                return;
            m->selectCell(i.row(), i.column());
            action(i.row(), i.column());
        });
    };
    doubleAction(form_->comptageTagMatrix, [this](int r, int) { afficherComptage(r); });
    doubleAction(form_->ligneMatrix, [this](int r, int) { afficherPhoto(r); });
    doubleAction(form_->colonneMatrix, [this](int r, int c) { afficherDetailEc(r, c); });
    doubleAction(form_->choixMatrix, [this](int, int) { afficherDetailEtudiant(); });
    panel_->installEventFilter(this);
    // The counts repeat those given to preparer: columns for the row-aligned matrices, three rows
    // for the header. The two lists have to change together.
    declarerMatrices({{form_->ligneMatrix, form_->ligneView, 1}, {form_->blocageTagMatrix, form_->blocageTagView, 1},
                      {form_->comptageTagMatrix, form_->comptageTagView, 1}, {form_->diplomeMatrix, form_->diplomeView, 4},
                      {form_->bonificationMatrix, form_->bonificationView, 2}, {form_->choixMatrix, form_->choixView, 1}},
                     {{form_->colonneMatrix, form_->colonneView, 3}}, 3, {form_->choixMatrix, form_->choixView, 1});
    QStringList noms;
    for (const char* nom : kNomsChamps)
        noms << QLatin1String(nom);
    declarerChamps(noms);
    suivreDefilement();
    calculs_ = new CalculsGrille(*this, this);
    brancherSauvegarde();
    // Called last because it touches the swap views, the panel and the weights dialog, which must
    // all exist by then.
    nettoyerConstantes();
}

OBPVMatrice::~OBPVMatrice()
{
    // The observers hold this object in their callbacks; they are removed before anything else
    // goes, so that no notification can reach a half-destroyed grid.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    toUtilPhoto_.reset(); // its panel belongs to ours
    // Deleting the panel also deletes its child widgets, the weights dialog and the matrices among
    // them.
    delete panel_;
}

HackedMatrix* OBPVMatrice::ligneMatrix() const { return form_->ligneMatrix; }
HackedMatrix* OBPVMatrice::blocageTagMatrix() const { return form_->blocageTagMatrix; }
HackedMatrix* OBPVMatrice::comptageTagMatrix() const { return form_->comptageTagMatrix; }
HackedMatrix* OBPVMatrice::diplomeMatrix() const { return form_->diplomeMatrix; }
HackedMatrix* OBPVMatrice::bonificationMatrix() const { return form_->bonificationMatrix; }
HackedMatrix* OBPVMatrice::colonneMatrix() const { return form_->colonneMatrix; }
HackedMatrix* OBPVMatrice::choixMatrix() const { return form_->choixMatrix; }
QComboBox* OBPVMatrice::scrollCB() const { return form_->scrollCB; }
QComboBox* OBPVMatrice::sessionPopUp() const { return form_->sessionPopUp; }
QComboBox* OBPVMatrice::triPopUp() const { return form_->triPopUp; }
QLabel* OBPVMatrice::ueTLibelle() const { return form_->ueTLibelle; }
// Answers null when the form has no line edit of that name. The callers in this class use the
// result directly, so the names they pass must exist in the form.
QLineEdit* OBPVMatrice::outil(const char* nom) const { return panel_->findChild<QLineEdit*>(QLatin1String(nom)); }
QPushButton* OBPVMatrice::bouton(const char* nom) const { return panel_->findChild<QPushButton*>(QLatin1String(nom)); }
QScrollArea* OBPVMatrice::choixView() const { return form_->choixView; }
QScrollArea* OBPVMatrice::colonneView() const { return form_->colonneView; }
QWidget* OBPVMatrice::gaucheView() const { return form_->gaucheView; }
QWidget* OBPVMatrice::droiteOngletView() const { return form_->droiteOngletView; }
QWidget* OBPVMatrice::droiteListeView() const { return form_->droiteListeView; }
ui::ViewSwapper* OBPVMatrice::swapViewGauche() const { return form_->swapGauche; }
ui::ViewSwapper* OBPVMatrice::swapViewDroite() const { return form_->swapDroite; }
bool OBPVMatrice::estAffichee() const { return panel_->isVisible(); }

// Streams rows of a registration view straight to `placer`, no record made; only the fields
// given are read (all of them when none is).
void OBPVMatrice::parcourirLignes(const QString& entite, const QualifierPtr& q, const QList<Champ>& lus,
                                  const std::function<void(const Ligne&)>& placer)
{
    parcourirRangees(entite, q, QList<int>(lus.begin(), lus.end()), placer);
}

// The registrations of one kind for every unit of the track, in one fetch: each row goes to the
// columns of its unit.
void OBPVMatrice::parcourirInscriptions(const QString& entite, const QString& annee, const QList<Champ>& lus,
                                        const std::function<void(const Ligne&)>& placer)
{
    // Without a data bus no row is placed and the cells keep what the step before gave them.
    KVADataBusOC* b = bus();
    if (!b)
        return;
    // Rows keyed by diploma registration are picked by the grid's own rows: the database reads the
    // registrations alone, without the students' files.
    const bool parInscription = champs(b->dataBusModel().entityOrThrow(entite))[Idipl] >= 0;
    // Semesters are stored by parity: a grid over 3 and 4 asks for 1 or 0. A grid over one
    // semester sends the same value twice, which selects that parity alone.
    const QualifierPtr q = Qualifier::parse(annee, {myYear, mySemestre % 2, mySemestre2 % 2});
    // When the view has no diploma registration field, the condition on speciality and level takes
    // the place of the later choice by grid row.
    parcourirLignes(entite, parInscription ? q : Qualifier::andOf({q, qualifierUnites({})}), lus, placer);
}

// The grid row of a registration, by its diploma registration when the row has it.
int OBPVMatrice::rangDe(const Ligne& r) const
{
    // A view without the diploma registration field has a negative position for it, and the
    // student number is used instead. The answer is -1 for someone who is not on the grid, which
    // the placing methods take as "skip".
    return (*r.champs)[Idipl] >= 0 ? lignesIdipl_.value(entier(r[Idipl]), -1) : lignes_.value(entier(r[Etud]), -1);
}

QList<RecordPtr> OBPVMatrice::substitutions() const
{
    Superviseur* s = Superviseur::superviseur();
    // With a bus handed in from outside, the application's references are not consulted and no
    // takeover is known.
    if (!s || busDonne() || !s->toDiplomes())
        return {};
    return s->substitutionsReferenceAvecSens(QStringLiteral("TO"), myKey.toInt(), myLevel.toInt(), myMrsemKey);
}

// The students who follow this speciality and level, or one that this one takes over.
QualifierPtr OBPVMatrice::qualifierUnites(const QString& cle) const
{
    // An empty key leaves the unit out of the condition, which then covers every unit of the
    // track. With one takeover the result is two bracketed clauses joined by "or"; with none it is
    // the single clause itself.
    const QString format = cle.isEmpty() ? QStringLiteral("(fspnKey = %@ and idiplAnneeSuivie = %@)")
                                         : QStringLiteral("(lUnite = %d and fspnKey = %@ and idiplAnneeSuivie = %@)");
    const auto un = [&](const QVariant& fspn, const QVariant& niveau) {
        return cle.isEmpty() ? Qualifier::parse(format, {fspn, niveau}) : Qualifier::parse(format, {cle.toInt(), fspn, niveau});
    };
    std::vector<QualifierPtr> ou{un(myKey, myLevel)};
    for (const RecordPtr& s : substitutions_)
        ou.push_back(un(s->valueForKey(QStringLiteral("fspnKeyFrom")), s->valueForKey(QStringLiteral("fhabNiveauFrom"))));
    return ou.size() == 1 ? ou.front() : Qualifier::orOf(ou);
}

// ---------------------------------------------------------------------------------------------
// Context

void OBPVMatrice::load()
{
    // The height that step 1 passes to the cleaning of the matrices and step 2 to the sizing of
    // the rows; limiterMatriceColonnes also keeps the central view at least this high.
    myHRef = 460.0f;
    form_->choixMatrix->setEnabled(true);
    // Students are listed by name and then first name. This order gives them the number written at
    // the start of their row header.
    etudiantEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelInscriptionEtudiant.adrNom")),
                                   SortOrdering::ascending(QStringLiteral("toVrelInscriptionEtudiant.adrPrenom"))});
    ueEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("mparKey")), SortOrdering::ascending(QStringLiteral("msemOrdre")),
                             SortOrdering::ascending(QStringLiteral("mrueOrdre")), SortOrdering::ascending(QStringLiteral("mueCode"))});
    // The order matters beyond display: e2_InitialiserColonnes opens a new block each time the
    // unit key changes, so the elements of one unit have to come one after another.
    ecEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("mparKey")), SortOrdering::ascending(QStringLiteral("msemOrdre")),
                             SortOrdering::ascending(QStringLiteral("mrueOrdre")), SortOrdering::ascending(QStringLiteral("mueCode")),
                             SortOrdering::ascending(QStringLiteral("mrecOrdre")), SortOrdering::ascending(QStringLiteral("mtecCode")),
                             SortOrdering::ascending(QStringLiteral("mecCode"))});
    // The rules are read twice, once to lay out their columns and once to fill them, and rule k is
    // found by its rank. Both passes rely on this one order.
    compensationEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("mcomNiveau")), SortOrdering::ascending(QStringLiteral("mcomCode"))});
    nettoyerConstantes();
}

void OBPVMatrice::loadNotifications()
{
    // Only the two returns from the detail windows are observed. The destructor removes them.
    auto& centre = foundation::NotificationCenter::defaultCenter();
    for (const QString& nom : {kDeDetailEc, kDeDetailEtudiant})
        centre.addObserver(this, nom, nullptr, [this](const foundation::Notification& n) { executerNotification(n); });
}

void OBPVMatrice::initialiserConstantes(const ConstantesJury& constantes)
{
    // Without a reference diploma nothing is changed, neither the context nor the title.
    Superviseur* s = Superviseur::superviseur();
    const RecordPtr d = s ? s->diplomeReference() : nullptr;
    if (!d)
        return;
    // The context is set first: the level is read back from it for the title, and the short title
    // it writes is then replaced by the full one.
    initialiserContexte(d->valueForKey(QStringLiteral("fspnKey")), d->valueForKey(QStringLiteral("fannKey")),
                        d->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")), constantes);
    const QString grade = chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fgraCode")));
    const QString abreviation = chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipAbreviation")));
    const QString specialite = chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationSpecialisation.fspnLibelle")));
    const QString niveau = myLevel.toString();
    // A grid over the whole year names no semester in its title. The values are given to a single
    // arg call, so a "%1" inside a label would not be taken as a place to fill.
    if (!estSemestriel && !estMonoSemestre)
        panel_->setWindowTitle(QStringLiteral("P.V.   :   %1 %2 %3 %4 ; %5").arg(grade, niveau, abreviation, specialite, constantes.libelle));
    else
        panel_->setWindowTitle(QStringLiteral("P.V. (Semestre %1)   :   %2 %3 %4 %5 ; %6")
                                   .arg(QString::number(mySemestre), grade, niveau, abreviation, specialite, constantes.libelle));
}

// Copies the context the queries are built from. It can be called without the application's
// references, which initialiserConstantes needs.
void OBPVMatrice::initialiserContexte(const QVariant& fspnKey, const QVariant& fannKey, const QVariant& niveau,
                                      const ConstantesJury& c)
{
    myKey = fspnKey;
    myYear = fannKey;
    myLevel = niveau;
    mySemestre = c.semestre;
    myMsemKey = c.msemKey;
    myMrsemCom = c.mrsemCom;
    myMparCom = c.mparCom;
    myMrsemKey = c.mrsemKey;
    myMparKey = c.mparKey;
    estSemestriel = c.estSemestriel;
    estMonoSemestre = c.estMonoSemestre;
    lePublic = c.publicTag;
    laPresentation = c.presentationTag;
    setVerrou(c.verrou);
    // The second semester differs only for a grid over the whole year: 3 gives 3 and 4. In the
    // other cases both hold the same number, and each condition on two semesters comes down to
    // one.
    mySemestre2 = (!estSemestriel && !estMonoSemestre) ? mySemestre + 1 : mySemestre;
    // Comes after the keys and the level, which the search for takeovers reads from the fields.
    substitutions_ = substitutions();
    panel_->setWindowTitle(QStringLiteral("P.V. (Semestre %1)   :   %2").arg(mySemestre).arg(c.libelle));
}

// Empties what one run collects from the registrations and the columns. Mentions and students
// already read are kept, since a change of session rebuilds from them.
void OBPVMatrice::viderListes()
{
    myCompensationArray_.clear();
    myComptageSemArray_.clear();
    myComptageUeArray_.clear();
    myComptageEcArray_.clear();
    myALaCarteArray_.clear();
    myAilleursArray_.clear();
    myConservationArray_.clear();
    ongletsUe_.clear();
    pageOnglets_ = 0;
}

// Brings the object back to having no context. It runs at construction, in load, and when the grid
// is closed for good, so it has to work with nothing loaded as well as over an open grid.
void OBPVMatrice::nettoyerConstantes()
{
    viderListes();
    myMentionArray_.clear();
    etudiantsLus_.clear();
    placements_.clear();
    myKey = myYear = myLevel = 0;
    mySemestre = mySemestre2 = myMsemKey = myMrsemKey = myMparKey = myMrsemCom = myMparCom = 0;
    estSemestriel = estMonoSemestre = true;
    lePublic = laPresentation = 0;
    substitutions_.clear();
    juryEc_.clear();
    versions_.clear();
    setVerrou({});
    // Gives the frozen controls their states back if a detail was still shown; otherwise the call
    // returns at once.
    gelerPourDetail(false);
    form_->swapGauche->selectItemWithIdentifier(QStringLiteral("gaucheView"));
    form_->swapDroite->selectItemWithIdentifier(QStringLiteral("droiteOngletView"));
    panel_->setWindowTitle(QString());
    // Closed minutes leave no grid on screen.
    panel_->hide();
    comptagePanel_->hide();
}

void OBPVMatrice::executerEtape(int etape) { validerEtapeDe(*this, etape); }

// ---------------------------------------------------------------------------------------------
// Step 0

bool OBPVMatrice::validerEtape0()
{
    // A detail left open would keep its controls frozen over the new grid, so it is released
    // before anything is loaded.
    gelerPourDetail(false);
    form_->swapGauche->selectItemWithIdentifier(QStringLiteral("gaucheView"));
    form_->swapDroite->selectItemWithIdentifier(laPresentation == 1 ? QStringLiteral("droiteListeView") : QStringLiteral("droiteOngletView"));
    laSession = leTri = leDetail = 0;
    yaEuSauvegarde = yaDuChangement = yaEuDevalidation = false;
    // The rights and the calculation options come from the application, so they are left as they
    // are when the bus was given from outside.
    if (Superviseur* s = busDonne() ? nullptr : Superviseur::superviseur()) {
        yaPossibiliteUe = s->aDroitPourSaisieUe();
        yaCalculSpecifique = s->calculSpecifique();
        yaCalculExceptionnel = s->calculExceptionnel();
    }
    form_->validerButton->setEnabled(false);
    // The choices go back to their first item before the reading below, which may then set the
    // session from the stored state. The other order would undo that choice.
    for (QComboBox* c : {form_->sessionPopUp, form_->triPopUp, form_->exportPopUp}) {
        c->setEnabled(true);
        c->setCurrentIndex(0);
    }
    viderListes();
    myMentionArray_.clear();
    etudiantsLus_.clear();
    // A diploma without mentions stops the loading here, before any students are read: no mark
    // could be turned into a mention.
    if (!e0_ChercherMentionsPourDiplome())
        return false;
    e0_InitialiserOutils();
    e0_ChercherEtudiantsPourParcours();
    e0_ChercherInformationsPourParcours();
    e0_ChercherCompensationsSemestre();
    e0_ChercherUePourParcours();
    e0_ChercherEcPourParcours();
    return true;
}

bool OBPVMatrice::e0_ChercherMentionsPourDiplome()
{
    // Read in rising order of floor mark, an order that classerMention uses directly as a rank.
    KVADataBusOC* b = bus();
    const auto mentions = b ? b->fetchSansMessageEntityName(QStringLiteral("VrelMaquetteMention"),
                                                            Qualifier::parse(QStringLiteral("fspnKey = %@ and fannKey = %@"), {myKey, myYear}),
                                                            {SortOrdering::ascending(QStringLiteral("mmenPlancher"))})
                            : QList<RecordPtr>();
    if (mentions.isEmpty()) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE"),
                       QStringLiteral("Il manque les mentions propres a cette formation - voir les constantes du BILAN..."));
        return false;
    }
    myMentionArray_ = mentions;
    return true;
}

void OBPVMatrice::e0_InitialiserOutils()
{
    // These are only the starting states; e7_FinaliserSession decides again once the state of the
    // session is known.
    for (QWidget* w : std::initializer_list<QWidget*>{form_->devaliderButton, form_->detaillerButton, form_->calculerButton, form_->etudTNumero})
        activer(w, true);
    activer(form_->revaliderButton, false);
}

void OBPVMatrice::e0_ChercherEtudiantsPourParcours()
{
    // The public numbered 1 leaves out the codes that dispenseResultat accepts, that is the
    // blocking exemptions other than 10.
    QualifierPtr annee = Qualifier::parse(QStringLiteral("fannKey = %@"), {myYear});
    if (lePublic == 1)
        annee = Qualifier::andOf({annee, bus()->newCondition(QStringLiteral(
                                             "imrsemDispense != 4 and imrsemDispense != 5 and imrsemDispense != 6 and imrsemDispense != 7 and "
                                             "imrsemDispense != 12 and imrsemDispense != 13 and imrsemDispense != 14 and imrsemDispense != 15"))});
    // The first clause takes the students placed in this track-semester. Each takeover adds those
    // of another speciality and level, found by semester key because their own placement key is
    // different.
    std::vector<QualifierPtr> ou{Qualifier::parse(QStringLiteral("(mrsemKey = %d)"), {myMrsemKey})};
    std::vector<QualifierPtr> specialites{Qualifier::parse(QStringLiteral("fspnKey = %@"), {myKey})};
    for (const RecordPtr& s : substitutions_) {
        ou.push_back(Qualifier::parse(QStringLiteral("(toVrelMaquetteRepartitionSem.msemKey = %d and toVrelInscriptionEtudiant.fspnKey = %@ "
                                                     "and toVrelInscriptionEtudiant.idiplAnneeSuivie = %@)"),
                                      {myMsemKey, s->valueForKey(QStringLiteral("fspnKeyFrom")), s->valueForKey(QStringLiteral("fhabNiveauFrom"))}));
        specialites.push_back(Qualifier::parse(QStringLiteral("fspnKey = %@"), {s->valueForKey(QStringLiteral("fspnKeyFrom"))}));
    }
    // The students' files in one fetch before the registrations that name them: the names are
    // then read from memory, not once per student.
    chercher(QStringLiteral("VrelInscriptionEtudiant"),
             Qualifier::andOf({Qualifier::parse(QStringLiteral("fannKey = %@"), {myYear}), Qualifier::orOf(specialites)}));
    // Shown, filtered and sorted once, by the session of step 1.
    etudiantsLus_ = chercher(QStringLiteral("VrelInscriptionSemestre"), Qualifier::andOf({annee, Qualifier::orOf(ou)}), true);
    // Remembers under which placement each student was read. The saved compensation results are
    // filed under it, and step 7 searches all the values found here.
    placements_.clear();
    for (const RecordPtr& r : etudiantsLus_)
        placements_.insert(entier(r->valueForKey(QStringLiteral("idiplNumero"))), entier(r->valueForKey(QStringLiteral("mrsemKey"))));
    // The display group stays empty until step 1 knows the session, so that no list is shown with
    // the wrong filter.
    etudiantEOD_.setQualifier(nullptr);
    etudiantEOD_.setObjectArray({});
}

void OBPVMatrice::e0_ChercherInformationsPourParcours()
{
    // Stays at 10 when no calculation row exists. Each test of the form "session <= state + lEtat"
    // is then true, so the registration cells are read-only and the session counts as closed.
    lEtat = 10;
    estContraignant = estBonifiable = 0;
    leMaximum = jury::kBaseParDefaut;
    leMinimum = jury::kObtentionParDefaut;
    // -1 stands for no elimination mark, as in the header texts, which also write -1.00 when none
    // is stored.
    lElimination = -1;
    lePalier = 0;
    yaCalculFinal = true;
    const auto calcul = chercher(QStringLiteral("VrelBilanCalcul"), Qualifier::parse(QStringLiteral("fspnKey = %@ and mrsemKey = %d and fannKey = %@"),
                                                                                     {myKey, myMrsemKey, myYear}));
    if (!calcul.isEmpty()) {
        // State 0 proposes session 1; any other state proposes session 2, as session 1 has then
        // been closed.
        lEtat = entier(calcul.first()->valueForKey(QStringLiteral("bcalEtat")));
        form_->promoTMoyenne->setText(chaine(calcul.first()->valueForKey(QStringLiteral("bcalMoyenne1"))));
        form_->sessionPopUp->setCurrentIndex(lEtat == 0 ? 0 : 1);
    }
    const QualifierPtr semestre = Qualifier::parse(QStringLiteral("mrsemKey = %d and fannKey = %@"), {myMrsemKey, myYear});
    const auto constantes = chercher(QStringLiteral("VrelMaquetteRepartitionSemBis"), semestre);
    if (!constantes.isEmpty()) {
        const RecordPtr& r = constantes.first();
        estContraignant = entier(r->valueForKey(QStringLiteral("msemPointsContrainte")));
        estBonifiable = entier(r->valueForKey(QStringLiteral("msemBonifiable")));
        // A semester nobody has given a base or pass mark keeps 20 and 10, not 0 for all.
        const QVariant base = r->valueForKey(QStringLiteral("msemNoteBase"));
        const QVariant obtention = r->valueForKey(QStringLiteral("msemNoteObtention"));
        if (!foundation::isEmptyValue(base))
            leMaximum = base.toDouble();
        if (!foundation::isEmptyValue(obtention))
            leMinimum = obtention.toDouble();
        lePalier = r->valueForKey(QStringLiteral("msemPoints")).toDouble();
        // The text is tested, not the number: only an empty value keeps -1, since zero could be a
        // real threshold.
        const QVariant elimination = r->valueForKey(QStringLiteral("msemNoteElimination"));
        if (!chaine(elimination).isEmpty())
            lElimination = elimination.toDouble();
    }
    // The mere presence of a row turns the final calculation off. Step 4 then lets the jury type
    // the semester mark itself.
    if (!chercher(QStringLiteral("VrelBilanSansCalcul"), semestre).isEmpty())
        yaCalculFinal = false;
}

void OBPVMatrice::e0_ChercherCompensationsSemestre()
{
    // The rules belong to the semester, not to the track. Their order comes from the sort set in
    // load.
    compensationEOD_.setObjectArray(chercher(QStringLiteral("VrelMaquetteCompensation"),
                                             Qualifier::parse(QStringLiteral("msemKey = %d and fannKey = %@"), {myMsemKey, myYear})));
}

void OBPVMatrice::e0_ChercherUePourParcours()
{
    // Takes the units placed under either of the two mparKey values, in one or two semesters.
    // These records later give the labels and the mparKey of each tab.
    const QualifierPtr q = Qualifier::parse(QStringLiteral("fspnKey = %@ and fannKey = %@ and (mparKey = %d or mparKey = %d) and "
                                                           "(msemOrdre = %d or msemOrdre = %d)"),
                                            {myKey, myYear, myMparKey, myMparCom, mySemestre, mySemestre2});
    ueEOD_.setQualifier(nullptr);
    ueEOD_.setObjectArray(chercher(QStringLiteral("VVrelMaquetteUe"), q));
}

void OBPVMatrice::e0_ChercherEcPourParcours()
{
    // The same condition as for the units, so that each element read has its unit in the list
    // above.
    const QualifierPtr q = Qualifier::parse(QStringLiteral("fspnKey = %@ and fannKey = %@ and (mparKey = %d or mparKey = %d) and "
                                                           "(msemOrdre = %d or msemOrdre = %d)"),
                                            {myKey, myYear, myMparKey, myMparCom, mySemestre, mySemestre2});
    ecEOD_.setObjectArray(chercher(QStringLiteral("VVrelMaquetteEc"), q));
}

// ---------------------------------------------------------------------------------------------
// Step 1

void OBPVMatrice::validerEtape1()
{
    // The session comes first, as it decides which students step 2 will write into the emptied
    // matrices.
    e1_InitialiserSession();
    e1_NettoyerMatrices();
    e1_NettoyerOnglets();
}

void OBPVMatrice::e1_InitialiserSession()
{
    // Every run builds its lists afresh: a change of session keeps nothing of the run before.
    viderListes();
    laSession = form_->sessionPopUp->currentData().toInt();
    // Both session buttons stay off while the grid is being built; the last step turns on the one
    // that applies.
    activer(form_->session1Button, false);
    activer(form_->session2Button, false);
    const QString exclus = QStringLiteral("imrsemDispense != 3 and imrsemDispense != 8 and imrsemDispense != 9 and imrsemDispense != 99");
    QString filtre;
    // Session 1 only drops the codes 3, 8, 9 and 99. Session 2 also drops code 1 unless the user
    // answers yes, and keeps only the states 0 and 2. With any other session number the list is
    // not filtered.
    if (laSession == 1) {
        filtre = QStringLiteral("(%1)").arg(exclus);
    } else if (laSession == 2) {
        const bool departs = ui::Alert::run(QStringLiteral("Renseignement"), QStringLiteral("Voulez-vous inclure les DEPARTS POUR REORIENTATION ?"),
                                            QStringLiteral("NON"), QStringLiteral("OUI"))
            == ui::AlertAnswer::Alternate;
        filtre = QStringLiteral("(%1%2) and (imrsemEtat = 0 or imrsemEtat = 2)").arg(departs ? QString() : QStringLiteral("imrsemDispense != 1 and "), exclus);
    }
    // The filter is put in place before the rows are handed over, so that the display group works
    // on the list just once.
    etudiantEOD_.setQualifier(filtre.isEmpty() ? nullptr : Qualifier::parse(filtre));
    etudiantEOD_.setObjectArray(etudiantsLus_);
}

void OBPVMatrice::e1_NettoyerMatrices() { nettoyerMatrices(myHRef); }

void OBPVMatrice::e1_NettoyerOnglets()
{
    // The old tags are column numbers of the former grid; left in place, a click could show
    // columns that no longer exist.
    for (QAbstractButton* b : ongletMatrix_->cells()) {
        b->setText(QString());
        ui::Matrix::setTag(b, -1);
        b->setEnabled(false);
    }
    for (QAbstractButton* b : scrollMatrix_->cells()) {
        ui::Matrix::setTag(b, -1);
        b->setEnabled(false);
    }
    form_->scrollCB->clear();
    form_->ueTLibelle->clear();
    form_->ueTLibelleListe->clear();
}

// ---------------------------------------------------------------------------------------------
// Step 2

void OBPVMatrice::validerEtape2()
{
    // Rows come before columns: the extra columns are found by looking up the diploma
    // registrations written in the rows' tags.
    e2_InitialiserLignes();
    e2_InitialiserColonnes(ecEOD_.displayedObjects());
    // Everything laid out so far belongs to the track; every column added from here on is for
    // individual students. With 14 columns laCarte is 14, the first number on the other side.
    laCarte = form_->colonneMatrix->numberOfColumns();
    e2_InitialiserColonnesUeALaCarte();
    // The two modalities are built one after the other because the modality is written in the
    // header of each block and is part of the query.
    e2_InitialiserColonnesEcALaCarte(10);
    e2_InitialiserColonnesEcALaCarte(11);
    e2_InitialiserColonnesAilleurs();
    e2_InitialiserColonnesConservation();
    // The rules come last on the right. The tabs stop their search at the first of them.
    e2_InitialiserColonnesCompensation();
    // Sized once more after all the blocks, so that the centre is then aligned on the final number
    // of columns.
    form_->colonneMatrix->sizeToCells();
    alignerColonnes();
}

void OBPVMatrice::e2_InitialiserLignes()
{
    HackedMatrix* const lignes[] = {form_->ligneMatrix, form_->blocageTagMatrix, form_->comptageTagMatrix,
                                    form_->diplomeMatrix, form_->bonificationMatrix, form_->choixMatrix};
    const auto& etudiants = etudiantEOD_.displayedObjects();
    const QFont& police = police_;
    // The rows in one go: the first student takes the row the matrices keep.
    if (!etudiants.isEmpty())
        ajouterLignes(int(etudiants.size()) - (form_->ligneMatrix->numberOfRows() == 0 ? 0 : 1));
    // Each key looked up once for all the students.
    const orm::KeyReader versFiche(QStringLiteral("toVrelInscriptionEtudiant")), numero(QStringLiteral("etudNumero")),
        nom(QStringLiteral("adrNom")), prenom(QStringLiteral("adrPrenom")), dispenses(QStringLiteral("imrsemDispense")),
        blocages(QStringLiteral("imrsemBlocage")), idipls(QStringLiteral("idiplNumero")), bases(QStringLiteral("imrsemNoteBase"));
    // Fills the student header, the block mark, the weights mark and the first central cell at the
    // same row number. That shared number is what links the row-aligned matrices.
    for (int i = 0; i < etudiants.size(); ++i) {
        const RecordPtr& r = etudiants[i];
        // The student's file, looked up once for its three values.
        const RecordPtr fiche = versFiche.record(*r);
        // A registration whose student file is not found gives blank values and a student number
        // of 0 through entier, rather than stopping the loop.
        const auto v = [&fiche](const orm::KeyReader& cle) { return fiche ? cle.value(*fiche) : QVariant(); };
        const int etud = entier(v(numero));
        ui::MatrixCell entete = form_->ligneMatrix->cellAt(i, 0);
        // Written as "12 - 4051 - surname first name". The leading number is the alphabetical
        // rank, which cleTri reads back to restore the first order after other sorts.
        entete.setText(QString::number(i + 1) + QLatin1String(" - ") + QString::number(etud) + QLatin1String(" - ") + chaine(v(nom))
                       + QLatin1Char(' ') + chaine(v(prenom)));
        entete.setTag(etud);
        const int dispense = entier(dispenses.value(*r));
        // Exemption codes 1, 2 and 20 have their own colours. The violet of 20 is also what the
        // Afficher export tests to leave a student out.
        QColor fond = Qt::white, texte = Qt::black;
        if (dispense == 1)
            fond = QColor::fromRgbF(0, 1, 1);
        else if (dispense == 2)
            fond = QColor::fromRgbF(1, 1, 0);
        else if (dispense == 20) {
            fond = fondViolet();
            texte = Qt::white;
        }
        initialiserCellule(entete, police, fond, texte, false, false);
        // The block flag is kept twice: red for the eye, and 1 in the tag for code.
        const bool bloque = entier(blocages.value(*r)) == 1;
        ui::MatrixCell blocage = form_->blocageTagMatrix->cellAt(i, 0);
        initialiserCellule(blocage, police, bloque ? QColor(Qt::red) : QColor(Qt::white), Qt::black, false, false);
        blocage.setTag(bloque ? 1 : 0);
        const QVariant idipl = idipls.value(*r);
        const QString base = chaine(bases.value(*r));
        ui::MatrixCell comptage = form_->comptageTagMatrix->cellAt(i, 0);
        // This tag is the diploma registration, the key by which most registration rows and the
        // saved versions find their grid row. It must move with the row in any sort.
        comptage.setTag(idipl.toInt());
        // Black means that individual weights exist for this student. afficherComptage and
        // recupererComptagePourEc test this colour before they search the lists.
        initialiserCellule(comptage, police, base.isEmpty() ? QColor(Qt::white) : QColor(Qt::black), Qt::black, false, false);
        if (!base.isEmpty())
            myComptageSemArray_ << QVariantList{idipl, base};
        // Only the first central column exists at this point; the others are added when the centre
        // is aligned on the header.
        ui::MatrixCell centre = form_->choixMatrix->cellAt(i, 0);
        centre.setText(QString());
        centre.setTag(0);
    }
    // Rows were added in bulk: each matrix takes the size of its cells once.
    for (HackedMatrix* m : lignes)
        m->sizeToCells();
    dimensionnerLignes(myHRef);
}

void OBPVMatrice::ecrireEntete(int c, int genre, const QStringList& textes, const QColor& fond, const QColor& texte, bool bloc)
{
    // A block header has a larger bold font for one of its texts, element and separator headers
    // keep the small one; the last font is the same for all.
    GrilleJuryBase::ecrireEntete(c, genre, textes, fond, texte, bloc ? helvetica(9, true) : helvetica(8), helvetica(8));
}

// Separators are tagged like any other kind of column and are used as limits: for the visible
// range, and for the end of a unit's elements.
void OBPVMatrice::ecrireSeparateur(int c) { ecrireEntete(c, Separateur, {}, Qt::black, Qt::black, false); }

// Columns A to D of a unit block from c on; the column after D is appended and answered.
void OBPVMatrice::ecrireBloc(int c, const RecordPtr& r, int numero, const QColor& couleur, bool carte, int modalite)
{
    // A block can be made from a unit placement or from a single element taken on its own. In the
    // second case the mrec fields replace the mrue ones, and bonus and parity are read
    // differently.
    const auto v = [&](const char* cle) { return r->valueForKey(QLatin1String(cle)); };
    const QString elimination = deuxDecimales(v(carte ? "mrecNoteElimination" : "mrueNoteElimination"), -1.0);
    // The four lines are coefficient, pass mark, base and elimination mark, for example
    // "1.50\n10.00\n20.00\n-1.00". Element headers use another order, so the line numbers used to
    // read one do not fit the other.
    const QString constantes = carte ? QStringLiteral("%1\n%2\n%3\n%4").arg(deuxDecimales(v("mrecCoefficient"), kCoefficient),
                                                                           deuxDecimales(v("mrecNoteObtention"), kObtention),
                                                                           deuxDecimales(v("mrecNoteBase"), kBase), elimination)
                                     : QStringLiteral("%1\n%2\n%3\n%4").arg(deuxDecimales(v("mrueCoefficient"), kCoefficient),
                                                                           deuxDecimales(v("mrueNoteObtention"), kObtention),
                                                                           deuxDecimales(v("mrueNoteBase"), kBase), elimination);
    const int parite = carte ? entier(v("msemParite")) : entier(v("msemOrdre")) % 2;
    // Column A holds the unit code, the countable flag and the credits. The registrations later
    // put the student's credits below it.
    ecrireEntete(c, ColonneUe,
                 {chaine(v("mueCode")), QStringLiteral("Compt.\n%1").arg(entier(v("mrueComptabilisable"))),
                  QStringLiteral("Credits\n%1").arg(deuxDecimales(v(carte ? "mecPoints" : "muePoints")))},
                 kRose, couleur, true);
    c = ajouterColonne();
    // Column B holds the block number, the bonus flag and the semester parity. Step 5 reads the
    // flag from here and the student detail reads the parity; the mention goes below.
    ecrireEntete(c, ColonneUe,
                 {QStringLiteral("C%1").arg(numero), carte ? QStringLiteral("Bonif.\n0") : QStringLiteral("Bonif.\n%1").arg(entier(v("mrueBonifiable"))),
                  QStringLiteral("Parite\n%1").arg(parite)},
                 kRose, couleur, true);
    c = ajouterColonne();
    // Column C holds the key and the constants, and the mark goes below. An element taken on its
    // own has a minus sign before its key, "-57" for 57, so it cannot be confused with a unit of
    // the same number.
    ecrireEntete(c, ColonneUe,
                 {carte ? QStringLiteral("-%1").arg(entier(v("mrecKey"))) : QString::number(entier(v("mrueKey"))), constantes, QString()},
                 kRose, couleur, true);
    // A unit taken elsewhere is keyed by its registration, not by a placement of ours.
    form_->colonneMatrix->cellAt(0, c).setState(construitAilleurs_ ? 1 : 0);
    c = ajouterColonne();
    // Column D receives the jury points; its second header row keeps the modality of an element
    // taken on its own.
    ecrireEntete(c, ColonneUe, {QStringLiteral("Points Jury"), carte ? QString::number(modalite) : QString(), QString()}, kRose, couleur, true);
}

// Row 0 is "code\nkey". Row 1 is the countable flag, then after " * " the pass mark, coefficient,
// base and elimination mark, for example "1 * 10.00\n1.50\n20.00\n-1.00". Readers split on " * "
// first and then by lines, so neither mark may be changed alone.
void OBPVMatrice::ecrireEc(int c, const RecordPtr& r, const QColor& couleur)
{
    const auto v = [&](const char* cle) { return r->valueForKey(QLatin1String(cle)); };
    ecrireEntete(c, ColonneEc,
                 {QStringLiteral("%1\n%2").arg(chaine(v("mecCode"))).arg(entier(v("mrecKey"))),
                  QStringLiteral("%1 * %2\n%3\n%4\n%5")
                      .arg(entier(v("mrecComptabilisable")))
                      .arg(deuxDecimales(v("mrecNoteObtention"), kObtention), deuxDecimales(v("mrecCoefficient"), kCoefficient),
                           deuxDecimales(v("mrecNoteBase"), kBase),
                           deuxDecimales(v("mrecNoteElimination"), -1.0)),
                  QStringLiteral("Credits\n%1").arg(deuxDecimales(v("mecPoints")))},
                 QColor(), couleur, false);
}

void OBPVMatrice::e2_InitialiserColonnes(const QList<RecordPtr>& elements)
{
    // Nothing is added for an empty list, not even the separator that would otherwise open the new
    // group.
    if (elements.isEmpty())
        return;
    int c = 0;
    // An untouched header has exactly one column, which is used as it is. Any other width means
    // that columns are already there, so a separator and a fresh column come first.
    if (form_->colonneMatrix->numberOfColumns() != 1) {
        ecrireSeparateur(ajouterColonne());
        c = ajouterColonne();
    }
    int bloc = -1;
    int derniereUe = 0;
    QColor couleur = kCycle[0];
    // Two units with two elements and one give twelve columns: four and two for the first, a
    // separator at 6, then four and one for the second. Each turn adds its own column before
    // writing, except the first, which already has one.
    for (int k = 0; k < elements.size(); ++k) {
        const RecordPtr& r = elements[k];
        if (k > 0)
            c = ajouterColonne();
        const int ue = entier(r->valueForKey(QStringLiteral("mueKey")));
        // A change of key is the only sign of a new unit, which is why the sort order of the
        // elements matters.
        if (ue != derniereUe) {
            derniereUe = ue;
            ++bloc;
            couleur = kCycle[bloc % 3];
            if (k > 0) {
                ecrireSeparateur(c);
                c = ajouterColonne();
            }
            ecrireBloc(c, r, bloc, couleur, false, 0);
            c = ajouterColonne();
        }
        ecrireEc(c, r, couleur);
    }
    form_->colonneMatrix->sizeToCells();
    dimensionnerEntete();
}

// The column A of each block carries the unit key two columns to its right.
int OBPVMatrice::cleDeBloc(int a) const { return ligneDe(form_->colonneMatrix->cellAt(0, a + 2).text(), 0).toInt(); }

bool OBPVMatrice::blocPresent(int mrueKey) const
{
    // Stops two columns before the end because the key is read there. A block taken elsewhere,
    // marked by state 1, never matches, as its key is of another kind and could be equal by
    // chance.
    HackedMatrix* m = form_->colonneMatrix;
    for (int c = 0; c + 2 < m->numberOfColumns(); ++c)
        if (m->cellAt(0, c).tag() == ColonneUe) {
            if (cleDeBloc(c) == mrueKey && m->cellAt(0, c + 2).state() == 0)
                return true;
            c += 3;
        }
    return false;
}

QList<int> OBPVMatrice::unitesInscrites(const QString& entite, const QString& cleUnite, const QString& format, const QVariantList& arguments)
{
    // One fetch for the whole track; the grid's students pick their rows in row order.
    QHash<int, QList<int>> parEtudiant;
    for (const RecordPtr& r : chercher(entite, Qualifier::parse(format, arguments), true))
        parEtudiant[entier(r->valueForKey(QStringLiteral("idiplNumero")))] << entier(r->valueForKey(cleUnite));
    // The keys come out in the order in which the grid's students first need them, each once. If
    // row 0 has units 7 and 9 and row 1 has 9 and 4, the result is 7, 9, 4. A registration without
    // a row on the grid adds nothing.
    QList<int> cles;
    for (int i = 0; i < form_->comptageTagMatrix->numberOfRows() && !parEtudiant.isEmpty(); ++i)
        for (int cle : parEtudiant.value(form_->comptageTagMatrix->cellAt(i, 0).tag()))
            if (!cles.contains(cle))
                cles << cle;
    return cles;
}

void OBPVMatrice::construireBlocsUnites(const QList<int>& cles, const QString& vue)
{
    // A unit already on the grid is not built twice. Units taken elsewhere skip that test, as
    // their keys cannot be compared with those of the other blocks.
    for (int cle : cles)
        if (construitAilleurs_ || !blocPresent(cle))
            e2_InitialiserColonnes(chercher(vue, Qualifier::parse(QStringLiteral("mrueKey = %@ and fannKey = %@ and (msemParite = %d or msemParite = %d)"),
                                                                  {cle, myYear, mySemestre % 2, mySemestre2 % 2})));
}

void OBPVMatrice::e2_InitialiserColonnesUeALaCarte()
{
    // Codes 10 and 11 mark units added to a student's own programme. A unit that is already part
    // of the track gets no second block.
    myALaCarteArray_ = unitesInscrites(QStringLiteral("VrelInscriptionUe"), QStringLiteral("mrueKey"),
                                       QStringLiteral("fannKey = %@ and (imrueSemestre = %d or imrueSemestre = %d) and (imrueDispense = 10 or imrueDispense = 11)"),
                                       {myYear, mySemestre % 2, mySemestre2 % 2});
    construireBlocsUnites(myALaCarteArray_, QStringLiteral("VVrelMaquetteEcCarte"));
}

void OBPVMatrice::e2_InitialiserColonnesEcALaCarte(int modalite)
{
    myALaCarteArray_ = unitesInscrites(QStringLiteral("VVrelInscritsEcCarte"), QStringLiteral("mrecKey"),
                                       QStringLiteral("fannKey = %@ and (imrecSemestre = %d or imrecSemestre = %d) and (imrecDispense = %d)"),
                                       {myYear, mySemestre % 2, mySemestre2 % 2, modalite});
    int bloc = 0;
    for (int cle : myALaCarteArray_) {
        const auto r = chercher(QStringLiteral("VVrelMaquetteEcCarteBilan"),
                                Qualifier::parse(QStringLiteral("mrecKey = %@ and fannKey = %@ and (msemParite = %d or msemParite = %d) and imrecDispense = %d"),
                                                 {cle, myYear, mySemestre % 2, mySemestre2 % 2, modalite}));
        // Skipped before the separator is written, so a key without a matching record leaves no
        // empty gap between the blocks.
        if (r.isEmpty())
            continue;
        const QColor couleur = kCycle[bloc % 3];
        int c = 0;
        if (form_->colonneMatrix->numberOfColumns() != 1) {
            ecrireSeparateur(ajouterColonne());
            c = ajouterColonne();
        }
        // Each element has a block to itself, four unit columns and then its own, built from a
        // single record. The block count goes on only for blocks really written, which keeps the
        // colours alternating.
        ecrireBloc(c, r.first(), bloc++, couleur, true, modalite);
        ecrireEc(ajouterColonne(), r.first(), couleur);
    }
    form_->colonneMatrix->sizeToCells();
    dimensionnerEntete();
}

void OBPVMatrice::e2_InitialiserColonnesAilleurs()
{
    myAilleursArray_ = unitesInscrites(QStringLiteral("VrelInscriptionUeX"), QStringLiteral("mrueKey"),
                                       QStringLiteral("fannKey = %@ and (imrueSemestre = %d or imrueSemestre = %d)"),
                                       {myYear, mySemestre % 2, mySemestre2 % 2});
    // The flag changes two things while these blocks are built: ecrireBloc marks their key column
    // with state 1, and construireBlocsUnites stops looking for duplicates. It has to be put back,
    // or the kept units that follow would be treated in the same way.
    construitAilleurs_ = true;
    construireBlocsUnites(myAilleursArray_, QStringLiteral("VVrelMaquetteEcAilleurs"));
    construitAilleurs_ = false;
}

void OBPVMatrice::e2_InitialiserColonnesConservation()
{
    myConservationArray_ = unitesInscrites(QStringLiteral("VrelInscriptionUeConserve"), QStringLiteral("mrueKey"),
                                           QStringLiteral("fannKey = %@ and (imrueSemestre = %d or imrueSemestre = %d)"),
                                           {myYear, mySemestre % 2, mySemestre2 % 2});
    // Comes after the other blocks, so a kept unit that the track or an added unit already shows
    // is not repeated.
    construireBlocsUnites(myConservationArray_, QStringLiteral("VVrelMaquetteEcConserve"));
}

void OBPVMatrice::e2_InitialiserColonnesCompensation()
{
    // Each rule takes a result column and a mark column, behind one separator for the whole group.
    // Step 7 depends on this: the columns of rule k start at the first result column plus 2 × k.
    const auto& regles = compensationEOD_.displayedObjects();
    for (int k = 0; k < regles.size(); ++k) {
        if (k == 0)
            ecrireSeparateur(form_->colonneMatrix->numberOfColumns() == 1 && form_->colonneMatrix->cellAt(0, 0).tag() == 0 ? 0 : ajouterColonne());
        ecrireEntete(ajouterColonne(), CompensationResultat, {}, kCompensation1, Qt::black, false);
        ecrireEntete(ajouterColonne(), CompensationNote, {}, kCompensation2, Qt::black, false);
    }
    form_->colonneMatrix->sizeToCells();
    dimensionnerEntete();
    rafraichirMatrice(form_->colonneMatrix);
}

// ---------------------------------------------------------------------------------------------
// Step 3

void OBPVMatrice::validerEtape3()
{
    // The content is reset before the views are sized and redrawn, so the user never sees the old
    // cells at the new size.
    e3_InitialiserMatriceCentrale();
    e3_DimensionnerMatriceCentrale();
}

void OBPVMatrice::e3_InitialiserMatriceCentrale()
{
    HackedMatrix* m = form_->choixMatrix;
    // Separators get the tag -1 and the other columns 0. A 0 still there at the end of step 7
    // means that no registration reached the cell, while -1 keeps separators out of that test.
    for (int c = 0; c < m->numberOfColumns(); ++c) {
        const int genre = form_->colonneMatrix->cellAt(0, c).tag();
        // Element cells are all restyled later, by their registration or as not followed, and
        // keep nothing of this look but its text colour, which this leaves as it is.
        if (genre == ColonneEc)
            continue;
        // The whole column in one pass, as profilerCellule would set each of its cells.
        m->matrixModel()->resetColumn(c, QString(), genre == Separateur ? -1 : 0, [&](ui::CellStyle& style) {
            teinteDeGenre(genre, style.background, style.textColor);
            style.font = police_;
            style.editable = style.wraps = false;
        });
    }
}

void OBPVMatrice::e3_DimensionnerMatriceCentrale()
{
    dimensionnerCentre();
    // The drawing view is tied to the matrix again after each resize, because its grid lines
    // follow the cells' positions.
    form_->choixVue->setCoordonnees(form_->choixMatrix);
    rafraichirMatrice(form_->choixMatrix);
}

// Gives a cell its text, key and colours according to its kind of column. The callers that want a
// cell to accept typing must enable it afterwards, as this leaves it disabled.
void OBPVMatrice::profilerCellule(ui::MatrixCell cellule, int type, const QString& valeur, int, int cle)
{
    // Straight on the model: every cell of the centre goes through here at each loading.
    ui::CellMatrixModel* modele = cellule.matrix() ? cellule.matrix()->matrixModel() : nullptr;
    const int r = cellule.row(), c = cellule.column();
    if (!modele || !modele->contains(r, c))
        return;
    modele->setText(r, c, valeur);
    modele->setTag(r, c, type == Separateur ? -1 : cle);
    const ui::CellStyle& style = modele->style(r, c);
    // The colours are copied out before the appearance is written, since the style is a reference
    // into the model that is about to change.
    QColor fond = style.background, texte = style.textColor;
    teinteDeGenre(type, fond, texte);
    // A profiled cell is disabled: the registrations enable the ones a jury may type in.
    modele->setAppearance(r, c, police_, fond, texte, false, false);
}

// The colours of a cell of that kind of column; kinds without their own keep the cell's.
void OBPVMatrice::teinteDeGenre(int type, QColor& fond, QColor& texte)
{
    // -5 and -7 are no column kinds of the header: step 4 passes them for the semester results and
    // the bonus cells, which stand in other matrices.
    switch (type) {
    case ColonneUe: fond = kRose; texte = Qt::black; break;
    case ColonneEc: fond = Qt::white; break;
    case Separateur: fond = Qt::black; break;
    case -5: fond = kSemestre; texte = Qt::blue; break;
    case -7: fond = kBonification; break;
    case CompensationResultat: fond = kCompensation1; break;
    case CompensationNote: fond = kCompensation2; break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Step 4

// The session 2 value in session 2, unless the registration kept its session 1 result (state 1).
QString OBPVMatrice::valeurSession(const Ligne& r, Champ session1)
{
    // In session 2 a registration of state 0 or 2 reads the second value; one of state 1 was
    // settled in session 1 and still shows the first. In session 1 the first is read whatever the
    // state.
    const bool deux = laSession == 2 && entier(r[Etat]) != 1;
    return chaine(r[Champ(session1 + (deux ? 1 : 0))]);
}

QString OBPVMatrice::valeurCalculee(const Ligne& r, Champ session1)
{
    // The same choice of session as valeurSession, with the number then written in the grid's own
    // form.
    const bool deux = laSession == 2 && entier(r[Etat]) != 1;
    return texteCalcule(r[Champ(session1 + (deux ? 1 : 0))]);
}

// A stored mark, credits or total as the computation writes it ("10.00"): a reload shows what the
// grid showed before the save. A value with more decimals than shown is left as stored, so that
// its text still reads as that value.
QString OBPVMatrice::texteCalcule(const QVariant& v) const
{
    // The short form is used only if rounding to two decimals loses nothing: 10 becomes "10.00",
    // while 12.345 stays as it is stored.
    const auto ecrire = [this, &v] {
        const auto d = foundation::Decimal::fromVariant(v);
        return d && d->rounded(2) == *d ? jury::texteDe(*d) : chaine(v);
    };
    // Only a double goes through the memory of texts; a value of another type is written afresh
    // each time.
    if (v.metaType() != QMetaType::fromType<double>())
        return ecrire();
    // Kept for as long as the program runs and shared by all grids. That holds because the text
    // depends on the number alone, and the same few marks come back thousands of times.
    static QHash<quint64, QString> textes;
    return texteMemorise(textes, *static_cast<const double*>(v.constData()), [&ecrire](double) { return ecrire(); });
}

int OBPVMatrice::ligneDeEtudiant(int etudNumero) const { return ligneDeCle(form_->ligneMatrix, etudNumero); }

// The stored results of the track's students, streamed: one row per student, no record made.
void OBPVMatrice::e4_ChercherResultats(const std::function<void(const Ligne&)>& placer)
{
    // The track's own students are found by placement key, those taken over by semester key with
    // their own speciality and level, as in the reading of the students in step 0.
    std::vector<QualifierPtr> ou{Qualifier::parse(QStringLiteral("(lUnite = %d and fspnKey = %@ and idiplAnneeSuivie = %@)"), {myMrsemKey, myKey, myLevel})};
    for (const RecordPtr& s : substitutions_)
        ou.push_back(Qualifier::parse(QStringLiteral("(toVrelMaquetteRepartitionSem.msemKey = %d and fspnKey = %@ and idiplAnneeSuivie = %@)"),
                                      {myMsemKey, s->valueForKey(QStringLiteral("fspnKeyFrom")), s->valueForKey(QStringLiteral("fhabNiveauFrom"))}));
    parcourirLignes(QStringLiteral("VVrelBilanMatriceSemestre"),
                    Qualifier::andOf({Qualifier::parse(QStringLiteral("fannKey = %@"), {myYear}), Qualifier::orOf(ou)}), {}, placer);
}

QString OBPVMatrice::chercherAbsence(const Ligne& r, const QString& note)
{
    // Absence code 1 or 2 replaces the mark by its abbreviation, and any other code leaves the
    // mark as given. Such a cell is then no number, and the sort reads it as 0.
    const int absence = entier(r[laSession == 2 ? Absence2 : Absence1]);
    if (absence == 1 || absence == 2) {
        Superviseur* s = busDonne() ? nullptr : Superviseur::superviseur();
        if (absence == 1)
            return s ? s->abreviationAbsence() : QStringLiteral("ABI");
        return s ? s->abreviationAbsenceJustifiee() : QStringLiteral("ABJ");
    }
    return note;
}

void OBPVMatrice::validerEtape4() { e4_InitialiserResultats(); }

void OBPVMatrice::e4_InitialiserResultats()
{
    // The rows are looked up by student number once, then each streamed result finds its row
    // without a search through the grid.
    const QHash<int, int> lignes = lignesParCle(form_->ligneMatrix);
    // The session's values by position, not by name: one row per student.
    const int s = laSession == 2 ? 1 : 0;
    // Emptied for each run, so that a save never compares with the version of a student who has
    // left the list.
    versions_.clear();
    e4_ChercherResultats([&](const Ligne& r) {
        const int ligne = lignes.value(entier(r[Etud]), -1);
        if (ligne < 0)
            return;
        // The row's semester registration as loaded: its save is refused once another user's
        // has moved it on.
        versions_.insert(form_->comptageTagMatrix->cellAt(ligne, 0).tag(), {entier(r[Unite]), entier(r[Version])});
        // The order is that of the four semester columns: credits, mention, mark or absence, and
        // jury points. Sorting and export read them by these positions.
        const QStringList textes{texteCalcule(r[Champ(Points1 + s)]), chaine(r[Champ(Mention1 + s)]),
                                 chercherAbsence(r, texteCalcule(r[Champ(Note1 + s)])), chaine(r[Jury])};
        const int etat = entier(r[Etat]);
        const int dispense = entier(r[Dispense]);
        // The tag of these cells is the registration's state, unlike in the centre, where the tag
        // is its key.
        for (int c = 0; c < 4; ++c)
            profilerCellule(form_->diplomeMatrix->cellAt(ligne, c), -5, textes[c], 0, etat);
        const QFont& police = police_;
        // An exempted semester is orange and closed. Otherwise the jury points can be typed, and
        // the mark as well when the final calculation is turned off.
        if (dispenseResultat(dispense)) {
            for (int c = 0; c < 4; ++c)
                initialiserCellule(form_->diplomeMatrix->cellAt(ligne, c), police, orange(), Qt::blue, false, false);
        } else {
            initialiserCellule(form_->diplomeMatrix->cellAt(ligne, 3), police, kSemestre, Qt::blue, true, false);
            if (!yaCalculFinal)
                initialiserCellule(form_->diplomeMatrix->cellAt(ligne, 2), police, kSemestre, Qt::blue, true, false);
        }
        const int clef = entier(r[Clef]);
        // The first bonus column shows the semester's own weighting. The second starts blank and
        // is filled in step 5 from the unit registrations that carry one.
        profilerCellule(form_->bonificationMatrix->cellAt(ligne, 0), -7, chaine(r[Ponderation]), 0, clef);
        profilerCellule(form_->bonificationMatrix->cellAt(ligne, 1), -7, QString(), 0, clef);
        for (int c = 0; c < 2; ++c)
            initialiserCellule(form_->bonificationMatrix->cellAt(ligne, c), police, kBonification, Qt::black, true, false);
    });
    rafraichirMatrice(form_->diplomeMatrix);
    rafraichirMatrice(form_->bonificationMatrix);
}

// ---------------------------------------------------------------------------------------------
// Steps 5 to 7

namespace {
using ParUnite = QHash<int, QList<RecordPtr>>;

// The three conditions take their arguments in one order: the year, then the parity of the first
// and of the second semester. They can be exchanged in a call without changing the list of values.
const QString kExcluant = QStringLiteral("fannKey = %@ and (leSemestre = %d or leSemestre = %d) and "
                                         "(laDispense != 3 and laDispense != 8 and laDispense != 9 and laDispense != 99)");
const QString kALaCarte = QStringLiteral("fannKey = %@ and (leSemestre = %d or leSemestre = %d) and (laDispense = 10 or laDispense = 11)");
const QString kSimple = QStringLiteral("fannKey = %@ and (leSemestre = %d or leSemestre = %d)");
// What kExcluant leaves out, tested on the rows read: in the query the test is made on a view's
// expression for every row of the year, which costs the large reads a good part of their time.
bool dispenseExclue(int dispense) { return dispense == 3 || dispense == 8 || dispense == 9 || dispense == 99; }
} // namespace

// The second session's values are read in the second session only.
QList<OBPVMatrice::Champ> OBPVMatrice::deuxiemeSession(const QList<Champ>& champs) const
{
    // In session 1 the fields are not read at all, which holds only as long as every access to
    // them first tests for session 2.
    return laSession == 2 ? champs : QList<Champ>();
}

// The registrations of one kind for every unit of the track in one fetch, by unit.
OBPVMatrice::ParUnite OBPVMatrice::inscriptions(const QString& entite, const QString& annee)
{
    // Made for the blocks outside the track, where there are few rows: records are kept in memory
    // and looked up by unit or element key, once per column.
    ParUnite h;
    for (const RecordPtr& r : chercherSansDoublons(entite, Qualifier::andOf({Qualifier::parse(annee, {myYear, mySemestre % 2, mySemestre2 % 2}),
                                                                           qualifierUnites({})})))
        h[entier(enRangee(r)[Unite])] << r;
    return h;
}

void OBPVMatrice::validerEtape5() { e5_InitialiserInscriptionsUe(); }

void OBPVMatrice::e5_InitialiserInscriptionsUe()
{
    HackedMatrix* entete = form_->colonneMatrix;
    const int n = entete->numberOfColumns();
    const auto genre = [entete](int c) { return entete->cellAt(0, c).tag(); };
    // The row tables are built again here, as the rows may have been rebuilt since they were last
    // used. rangDe depends on both.
    lignes_ = lignesParCle(form_->ligneMatrix);
    lignesIdipl_ = lignesParCle(form_->comptageTagMatrix);
    // Column C of every block, by unit key: the curriculum's, and those from laCarte on.
    QHash<int, QList<int>> regulieres;
    QList<int> autres;
    // A mark column is known by its neighbours: two columns to the left and one to the right must
    // be unit columns too. In a block on columns 0 to 3, only 2 passes the test.
    for (int c = 2; c + 1 < n; ++c) {
        if (genre(c) != ColonneUe || genre(c - 2) != ColonneUe || genre(c + 1) != ColonneUe)
            continue;
        if (c < laCarte)
            regulieres[entete->cellAt(0, c).text().toInt()] << c;
        else
            autres << c;
        // Skips column D, which has just been recognised as part of this block.
        ++c;
    }
    if (!regulieres.isEmpty())
        parcourirInscriptions(QStringLiteral("VVrelBilanGrilleUe"), kSimple,
                              QList<Champ>{Idipl, Clef, Unite, Dispense, Etat, Note1, Mention1, Points1, Absence1, Jury, Ponderation, Base, Coeff}
                                  + deuxiemeSession({Note2, Mention2, Points2, Absence2}),
                              [&](const Ligne& r) {
            if (dispenseExclue(entier(r[Dispense])))
                return;
            // One unit key can stand in several columns, so the row is placed in each of them.
            // Keys of other units are ignored.
            if (const auto i = regulieres.constFind(entier(r[Unite])); i != regulieres.cend())
                for (int c : *i)
                    placerInscriptionUe(r, c);
        });
    // Most grids have only the track's columns; the four extra readings below are then spared.
    if (autres.isEmpty())
        return;
    const ParUnite carte = inscriptions(QStringLiteral("VVrelBilanMatriceUe"), kALaCarte);
    const ParUnite ailleurs = inscriptions(QStringLiteral("VVrelBilanMatriceUeX"), kExcluant);
    const ParUnite conservees = inscriptions(QStringLiteral("VVrelBilanMatriceUeCons"), kSimple);
    const ParUnite elements = inscriptions(QStringLiteral("VVrelBilanMatriceEcCarte"), kSimple);
    for (int c : autres) {
        const int cle = entete->cellAt(0, c).text().toInt();
        // Blocks of state 1 look only among registrations made elsewhere. For the others the sign
        // of the key decides: 57 finds a unit added or kept, and "-57" finds element 57 through
        // the change of sign.
        const QList<RecordPtr> lignes = entete->cellAt(0, c).state() == 1
            ? ailleurs.value(cle)
            : carte.value(cle) + conservees.value(cle) + elements.value(-cle);
        for (const RecordPtr& r : lignes)
            placerInscriptionUe(enRangee(r), c);
    }
}

// Writes one unit registration into the four columns around c, its mark column: credits at c - 2,
// mention at c - 1, mark at c, jury points at c + 1. It then decides what may be typed there.
void OBPVMatrice::placerInscriptionUe(const Ligne& r, int c)
{
    const int ligne = rangDe(r);
    if (ligne < 0)
        return;
    const QFont& police = police_;
    HackedMatrix* m = form_->choixMatrix;
    // A red student header warns that the student has registrations outside the track. The text
    // colour is read first and given back, so a white text stays white.
    if (c > laCarte)
        initialiserCellule(form_->ligneMatrix->cellAt(ligne, 0), police, Qt::red, form_->ligneMatrix->cellAt(ligne, 0).textColor(), false, false);
    // The last registration with a weighting gives the value shown; one without leaves the cell as
    // it is.
    const QString bonus = chaine(r[Ponderation]);
    if (!bonus.isEmpty())
        form_->bonificationMatrix->cellAt(ligne, 1).setText(bonus);
    const int clef = entier(r[Clef]);
    ui::CellMatrixModel* modele = m->matrixModel();
    const QString textes[] = {valeurCalculee(r, Points1), valeurSession(r, Mention1), chercherAbsence(r, valeurCalculee(r, Note1)),
                              chaine(r[Jury])};
    for (int k = 0; k < 4; ++k) {
        modele->setText(ligne, c - 2 + k, textes[k]);
        modele->setTag(ligne, c - 2 + k, clef);
    }
    // A stored mark holds the unit's jury points and bonus: when the mark may be typed, points
    // changed later are added to the mark without them, kept beside its text.
    if (yaPossibiliteUe) {
        // The bonus is counted only if the unit's header says it may have one, which is the second
        // line of column B. The jury points are always counted.
        foundation::Decimal ajouts = jury::nombre(textes[3]);
        if (ligneDe(form_->colonneMatrix->cellAt(1, c - 1).text(), 1).toInt() == 1)
            ajouts = ajouts + jury::nombre(form_->bonificationMatrix->cellAt(ligne, 1).text());
        // For a mark of 12.00 with 0.50 jury points, the cell keeps 12.00 and 11.50, so a later
        // change to 1.00 can start from 11.50. An absence code does not parse, and then nothing is
        // kept.
        const auto note = foundation::Decimal::parse(textes[2]);
        if (note && !ajouts.isZero())
            modele->setNumber(ligne, c, {*note, *note - ajouts});
    }
    const int dispense = entier(r[Dispense]);
    const int etat = entier(r[Etat]);
    bool saisieC = false, saisieD = false;
    // The exemption decides which cells could be typed in, the state of the session then decides
    // whether they really are. Code 10 is green and keeps its jury points open; the other blocking
    // codes are orange and closed.
    if (dispenseBloquante(dispense)) {
        for (int k = 0; k < 4; ++k)
            initialiserCellule(m->cellAt(ligne, c - 2 + k), police, dispense == 10 ? vert() : orange(), Qt::black, false, false);
        saisieD = dispense == 10;
    } else {
        saisieD = true;
        saisieC = yaPossibiliteUe;
    }
    // A validated registration, or a session already closed for it, is read-only.
    const bool verrou = etat > 0 || laSession <= etat + lEtat;
    // This local function hides the member of the same name: it changes only whether a cell can be
    // typed in, keeps its colours, and cannot open a locked one.
    const auto activer = [&](int col, bool oui) {
        if (!modele->contains(ligne, col))
            return;
        const ui::CellStyle& style = modele->style(ligne, col);
        const QColor fond = style.background, texte = style.textColor;
        modele->setAppearance(ligne, col, police, fond, texte, oui && !verrou, false);
    };
    activer(c, saisieC);
    activer(c + 1, saisieD);
    // A session closed for the unit closes its elements too. They stand to the right of the block,
    // up to the separator, which is known by its tag -1.
    if (laSession <= etat + lEtat)
        for (int k = c + 2; k < m->numberOfColumns() && m->cellAt(ligne, k).tag() != -1; ++k)
            activer(k, false);
    // An individual base or coefficient turns the weights mark black and is recorded with the
    // registration key and the unit code, the two values by which afficherComptage finds the row
    // it belongs to.
    const QString base = chaine(r[Base]), coeff = chaine(r[Coeff]);
    if (!base.isEmpty() || !coeff.isEmpty()) {
        initialiserCellule(form_->comptageTagMatrix->cellAt(ligne, 0), police, Qt::black, Qt::black, false, false);
        myComptageUeArray_ << QVariantList{clef, base, coeff, form_->colonneMatrix->cellAt(0, c - 2).text()};
    }
}

void OBPVMatrice::validerEtape6()
{
    // The order is fixed: emptiness is judged by the keys that the registrations write, the
    // separators only meet once the columns between them are gone, and the tabs store column
    // numbers that any later removal would make wrong.
    e6_InitialiserInscriptionsEc();
    e6_NettoyerEcVides();
    e6_NettoyerUeVides();
    e6_InitialiserOnglets();
}

void OBPVMatrice::e6_InitialiserInscriptionsEc()
{
    // The jury points on elements are collected again in full; those of the run before could
    // belong to students who are no longer listed.
    juryEc_.clear();
    HackedMatrix* entete = form_->colonneMatrix;
    const int n = entete->numberOfColumns();
    lignes_ = lignesParCle(form_->ligneMatrix);
    lignesIdipl_ = lignesParCle(form_->comptageTagMatrix);
    QHash<int, QList<int>> regulieres;
    QList<int> autres;
    // Element columns are divided by the same limit as the units. The key is the second line of
    // their header.
    for (int c = 0; c < n; ++c)
        if (entete->cellAt(0, c).tag() == ColonneEc)
            (c <= laCarte ? regulieres[ligneDe(entete->cellAt(0, c).text(), 1).toInt()] : autres) << c;
    if (!regulieres.isEmpty())
        parcourirInscriptions(QStringLiteral("VVrelBilanGrilleEc"), kSimple,
                              QList<Champ>{Idipl, Clef, Unite, Dispense, Etat, Note1, Absence1, Jury, Base, Coeff} + deuxiemeSession({Note2, Absence2}),
                              [&](const Ligne& r) {
            if (dispenseExclue(entier(r[Dispense])))
                return;
            if (const auto i = regulieres.constFind(entier(r[Unite])); i != regulieres.cend())
                for (int c : *i)
                    placerInscriptionEc(r, c);
        });
    if (autres.isEmpty())
        return;
    const ParUnite carte = inscriptions(QStringLiteral("VVrelBilanMatriceEc"), kALaCarte);
    const ParUnite conservees = inscriptions(QStringLiteral("VVrelBilanMatriceEcCons"), kSimple);
    for (int c : autres) {
        const int cle = ligneDe(entete->cellAt(0, c).text(), 1).toInt();
        // An added registration comes first, and a kept one is used only if there is none, so the
        // two are never written over each other.
        QList<RecordPtr> lignes = carte.value(cle);
        if (lignes.isEmpty())
            lignes = conservees.value(cle);
        for (const RecordPtr& r : lignes)
            placerInscriptionEc(enRangee(r), c);
    }
}

// Fills one element cell: mark or absence, registration key, colour and whether it can be typed
// in. An element has no mention or credits of its own in the centre.
void OBPVMatrice::placerInscriptionEc(const Ligne& r, int c)
{
    const int ligne = rangDe(r);
    if (ligne < 0)
        return;
    const QFont& police = police_;
    // Straight on the model: every element cell of the grid goes through here.
    ui::CellMatrixModel* modele = form_->choixMatrix->matrixModel();
    if (!modele->contains(ligne, c))
        return;
    const int clef = entier(r[Clef]);
    modele->setText(ligne, c, chercherAbsence(r, valeurSession(r, Note1)));
    modele->setTag(ligne, c, clef);
    const int dispense = entier(r[Dispense]);
    const int etat = entier(r[Etat]);
    // These colours are made once: this method runs for every element of every student, and the
    // calls would add up.
    static const QColor blanc(Qt::white), noir(Qt::black), jaunes = jaune(), verts = vert(), oranges = orange();
    const QColor* fond = &blanc;
    // Yellow shows that the mark includes jury points. The points themselves are kept under the
    // pair of diploma registration and element key.
    if (!foundation::isEmptyValue(r[Jury])) {
        fond = &jaunes;
        // Kept for the save, which writes them with the mark they are part of.
        juryEc_.insert({form_->comptageTagMatrix->cellAt(ligne, 0).tag(), ligneDe(form_->colonneMatrix->cellAt(0, c).text(), 1).toInt()},
                       chaine(r[Jury]));
    }
    // Comes after the yellow and replaces it: an exemption is what the other methods must be able
    // to read from the colour.
    if (dispenseBloquante(dispense))
        fond = dispense == 10 ? &verts : &oranges;
    // The same rule as for units, written the other way round: not yet validated, and the session
    // is still ahead of the closed ones.
    const bool ouverte = etat <= 0 && laSession > etat + lEtat;
    modele->setAppearance(ligne, c, police, *fond, noir, ouverte, false);
    // Most elements have neither a base nor a coefficient of their own, so the method ends here
    // before making any text.
    if (foundation::isEmptyValue(r[Base]) && foundation::isEmptyValue(r[Coeff]))
        return;
    const QString base = chaine(r[Base]), coeff = chaine(r[Coeff]);
    {
        initialiserCellule(form_->comptageTagMatrix->cellAt(ligne, 0), police, noir, noir, false, false);
        const QString entete = form_->colonneMatrix->cellAt(0, c).text();
        // The five values are key, base, coefficient, element code and the element's constants.
        // recupererComptagePourEc finds the entry by key and code and takes the values by
        // position.
        myComptageEcArray_ << QVariantList{clef, base, coeff, ligneDe(entete, 0),
                                           form_->colonneMatrix->cellAt(1, c).text().section(QStringLiteral(" * "), 1)};
    }
}

// A column is in use as soon as one cell has a key above 0 or below -10. Tags from -10 to 0 count
// as empty, including 0 for no registration and -1 for a separator.
bool OBPVMatrice::colonneVide(int c) const
{
    HackedMatrix* m = form_->choixMatrix;
    for (int r = 0; r < m->numberOfRows(); ++r) {
        const int t = m->cellAt(r, c).tag();
        if (t > 0 || t < -10)
            return false;
    }
    return true;
}

void OBPVMatrice::retirerColonne(int c)
{
    // Header and centre lose the column together, and laCarte follows when the column lies at or
    // before it. A removal that bypassed this method would leave the limit of the track's columns
    // one too far to the right.
    retirerColonneAlignee(c);
    if (c <= laCarte)
        --laCarte;
}

void OBPVMatrice::redimensionnerColonnes()
{
    // The removals do not resize anything themselves; header and centre are brought to their new
    // size once, after all of them.
    dimensionnerEntete();
    rafraichirMatrice(form_->colonneMatrix);
    e3_DimensionnerMatriceCentrale();
}

void OBPVMatrice::e6_NettoyerEcVides()
{
    // Goes from right to left, so a removal does not shift the columns still to be looked at. The
    // last remaining column is kept, as the matrices are never without one.
    for (int c = form_->colonneMatrix->numberOfColumns() - 1; c >= 0; --c)
        if (form_->colonneMatrix->cellAt(0, c).tag() == ColonneEc && colonneVide(c) && form_->colonneMatrix->numberOfColumns() > 1)
            retirerColonne(c);
    redimensionnerColonnes();
}

void OBPVMatrice::e6_NettoyerUeVides()
{
    HackedMatrix* entete = form_->colonneMatrix;
    // The four columns of a unit receive their keys together, so they go together. When a removed
    // unit stood between two separators, these become neighbours and the left one is removed.
    for (int c = entete->numberOfColumns() - 1; c >= 0; --c) {
        if (entete->numberOfColumns() <= 1)
            break;
        const int genre = entete->cellAt(0, c).tag();
        if (genre == ColonneUe && colonneVide(c))
            retirerColonne(c);
        else if (genre == Separateur && c + 1 < entete->numberOfColumns() && entete->cellAt(0, c + 1).tag() == Separateur)
            retirerColonne(c);
    }
    // A separator may have lost everything before it; at the left edge it divides nothing.
    if (entete->numberOfColumns() > 1 && entete->cellAt(0, 0).tag() == Separateur)
        retirerColonne(0);
    redimensionnerColonnes();
}

void OBPVMatrice::e6_InitialiserOnglets()
{
    HackedMatrix* entete = form_->colonneMatrix;
    ongletsUe_.clear();
    pageOnglets_ = 0;
    // -1 means that the grid has no such group. The buttons and limiterMatriceColonnes rely on
    // that value.
    carteColonne_ = reglesColonne_ = -1;
    // Goes through the header once, in its fixed order: the track's units, then the first added
    // block, then the rules. Added units share a single tab, so only the first of their columns is
    // noted.
    for (int c = 0; c < entete->numberOfColumns(); ++c) {
        const int genre = entete->cellAt(0, c).tag();
        if (genre == ColonneUe && c < laCarte && c + 2 < entete->numberOfColumns()) {
            OngletUe o;
            o.colonne = c;
            o.code = entete->cellAt(0, c).text();
            o.mrueKey = cleDeBloc(c);
            // The unit's mparKey is looked up here because the compensation formulas prefer a unit
            // of the grid's own track when two have the same code.
            for (const RecordPtr& u : ueEOD_.allObjects())
                if (entier(u->valueForKey(QStringLiteral("mrueKey"))) == o.mrueKey) {
                    o.mparKey = entier(u->valueForKey(QStringLiteral("mparKey")));
                    break;
                }
            ongletsUe_ << o;
            // The text is read back by choisirDansListe, which splits it at the arrows: column
            // number, code and label, in that order.
            form_->scrollCB->addItem(QStringLiteral("%1 ---> %2 ---> %3").arg(c).arg(o.code, chercherInformationsPourModule(o.mrueKey)));
            ui::Matrix::setTag(scrollMatrix_->cellAtRow(0, 0), 0);
            scrollMatrix_->cellAtRow(0, 0)->setEnabled(true);
            // Jumps over the rest of the block; otherwise its second column would be taken for the
            // start of another unit.
            c += 3;
        } else if (genre == ColonneUe && carteColonne_ < 0) {
            carteColonne_ = c;
            ui::Matrix::setTag(scrollMatrix_->cellAtRow(0, 1), c);
            scrollMatrix_->cellAtRow(0, 1)->setEnabled(true);
        } else if (genre == CompensationResultat) {
            reglesColonne_ = c;
            ui::Matrix::setTag(scrollMatrix_->cellAtRow(0, 2), c);
            scrollMatrix_->cellAtRow(0, 2)->setEnabled(true);
            // Nothing follows the rules, and every further result column would move the start of
            // their tab to the right.
            break;
        }
    }
    afficherOnglets();
    if (form_->scrollCB->count() > 0)
        form_->scrollCB->setCurrentIndex(0);
    // One of the two ways of choosing is used according to the presentation, and the first unit is
    // shown at once in either case.
    if (laPresentation == 1)
        choisirDansListe();
    else
        cliquerOnglet(0, 0);
}

// The regular units fill the tab cells but the last two of the last row. With more units than
// free cells, the last free cell turns the page.
void OBPVMatrice::afficherOnglets()
{
    // When all the units fit, every free cell can take one. Otherwise the last free cell is given
    // up for turning the page, so a page holds one unit less.
    const int libres = kOngletLignes * kOngletColonnes - 2;
    const bool pages = ongletsUe_.size() > libres;
    const int parPage = pages ? libres - 1 : libres;
    const QFont gras = helvetica(8, true);
    // The cells are numbered in reading order and turned into row and column here. A tag of -1
    // also disables the cell.
    const auto ecrire = [&](int cellule, const QString& titre, int tag) {
        QAbstractButton* b = ongletMatrix_->cellAtRow(cellule / kOngletColonnes, cellule % kOngletColonnes);
        b->setFont(gras);
        b->setText(titre);
        ui::Matrix::setTag(b, tag);
        b->setEnabled(tag != -1);
    };
    // All the free cells are emptied first, since the last page may fill fewer of them than the
    // page before.
    for (int k = 0; k < libres; ++k)
        ecrire(k, QString(), -1);
    const int debut = pageOnglets_ * parPage;
    for (int k = 0; k < parPage && debut + k < ongletsUe_.size(); ++k)
        ecrire(k, ongletsUe_[debut + k].code, ongletsUe_[debut + k].colonne);
    if (pages)
        ecrire(libres - 1, QStringLiteral("Suite..."), kTourner);
    const int derniere = (kOngletLignes - 1) * kOngletColonnes;
    // These two cells are the ones left out of the free count, so they keep their place on every
    // page. A group that does not exist passes -1 and gives a blank, disabled cell.
    ecrire(derniere + 4, carteColonne_ >= 0 ? QStringLiteral("A la Carte") : QString(), carteColonne_);
    ecrire(derniere + 5, reglesColonne_ >= 0 ? QStringLiteral("Regles...") : QString(), reglesColonne_);
}

void OBPVMatrice::cliquerOnglet(int ligne, int colonne)
{
    QAbstractButton* b = ongletMatrix_->cellAtRow(ligne, colonne);
    if (!b)
        return;
    const int tag = ui::Matrix::tag(b);
    if (tag == kTourner) {
        // The same number of units per page as in afficherOnglets when there are several pages.
        // With 25 units and 21 per page the division rounds up to 2, and after page 1 the count
        // goes back to 0.
        const int libres = kOngletLignes * kOngletColonnes - 3;
        pageOnglets_ = (pageOnglets_ + 1) % int((ongletsUe_.size() + libres - 1) / libres);
        afficherOnglets();
        // The first tab of the new page is chosen at once, so the columns shown always belong to a
        // visible tab. That cell holds a unit, so the call does not turn the page again.
        return cliquerOnglet(0, 0);
    }
    // The selection comes before the label, which is looked up from the selected tab. An empty
    // tab, with tag -1, shows the grid from its first column.
    ongletMatrix_->selectCellAtRow(ligne, colonne);
    limiterMatriceColonnes(tag < 0 ? 0 : tag);
    form_->ueTLibelle->setText(chercherInformationsPourModule());
}

void OBPVMatrice::choisirDansListe()
{
    // The first part is the column number and the third the label. An empty list gives column 0
    // and an empty label.
    const QStringList champs = form_->scrollCB->currentText().split(QStringLiteral(" ---> "));
    limiterMatriceColonnes(champs.value(0).toInt());
    form_->ueTLibelleListe->setText(champs.value(2));
}

// Shows one group of columns from s on without removing any: both matrices are moved to the left
// under views that are only as wide as the group. Column numbers therefore stay those of the whole
// grid.
void OBPVMatrice::limiterMatriceColonnes(int s)
{
    HackedMatrix* entete = form_->colonneMatrix;
    const int n = entete->numberOfColumns();
    // A number beyond the grid is brought back inside it, so that the cell position read further
    // down exists.
    s = std::clamp(s, 0, std::max(0, n - 1));
    int e = n;
    // The added units are shown as one range, through their separators, up to the one that opens
    // the rules. Without rules the range runs to the end. Any other start stops at the next
    // separator.
    if (s == carteColonne_) {
        for (int c = s; c < n; ++c)
            if (entete->cellAt(0, c).tag() == CompensationResultat) {
                e = c - 1;
                break;
            }
    } else {
        for (int c = s; c < n; ++c)
            if (entete->cellAt(0, c).tag() == Separateur) {
                e = c;
                break;
            }
    }
    colonneDebut_ = s;
    colonneFin_ = std::max(e, s);
    // With cells of 62 and a space of 1 the step is 63. For columns 7 to 11 the matrices are made
    // 12 × 63 = 756 wide and moved left by the position of column 7, and the views are 5 × 63 =
    // 315 wide.
    const int w = entete->cellSize().width() + entete->intercellSpacing().width();
    const int x = -entete->cellFrame(0, s).x();
    entete->setGeometry(x, entete->y(), colonneFin_ * w, entete->height());
    form_->choixMatrix->setGeometry(x, form_->choixMatrix->y(), colonneFin_ * w, form_->choixMatrix->height());
    form_->colonneVue->setGeometry(0, form_->colonneVue->y(), (colonneFin_ - s) * w, form_->colonneVue->height());
    // The view is never made lower than the reference height, so a short list of students still
    // fills the frame.
    form_->choixVue->setGeometry(0, form_->choixVue->y(), (colonneFin_ - s) * w, std::max(form_->choixVue->height(), int(myHRef)));
    form_->choixVue->setCoordonnees(form_->choixMatrix);
    rafraichirMatrice(entete);
    rafraichirMatrice(form_->choixMatrix);
    form_->colonneView->update();
    form_->choixView->update();
}

void OBPVMatrice::validerEtape7()
{
    // The rule columns are reset before their saved results are written. The brown of unfollowed
    // cells comes after all the registrations, since it is decided by keys still at 0. The window
    // is shown last, when everything is in place.
    e7_InitialiserCompensations();
    e7_InitialiserInscriptionsCompensation();
    e7_FinaliserMatriceCentrale();
    calculs_->reprendreNotesCalculees();
    e7_FinaliserSession();
    panel_->show();
    panel_->raise();
}

void OBPVMatrice::e7_InitialiserCompensations()
{
    myCompensationArray_.clear();
    HackedMatrix* entete = form_->colonneMatrix;
    // The columns of the rules are contiguous from here on. Without any there is nothing to do,
    // and no message is given.
    int premiere = -1;
    for (int c = 0; c < entete->numberOfColumns() && premiere < 0; ++c)
        if (entete->cellAt(0, c).tag() == CompensationResultat)
            premiere = c;
    if (premiere < 0)
        return;
    const auto& regles = compensationEOD_.displayedObjects();
    for (int k = 0; k < regles.size(); ++k) {
        const RecordPtr& regle = regles[k];
        const int resultat = premiere + 2 * k, note = resultat + 1;
        const QString code = chaine(regle->valueForKey(QStringLiteral("mcomCode")));
        const QVariant comptabilisable = regle->valueForKey(QStringLiteral("mcomComptabilisable"));
        double obtention = 0, base = 0;
        QVariantList liste;
        // A formula is a list of unit codes separated by semicolons; empty parts are skipped, so a
        // semicolon at the end does no harm.
        for (const QString& element : chaine(regle->valueForKey(QStringLiteral("mcomFormule"))).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // The unit of the student's own track first, then the last of the others.
            const OngletUe* trouve = nullptr;
            for (const OngletUe& o : ongletsUe_)
                if (o.code == element && (!trouve || trouve->mparKey != myMparKey))
                    trouve = &o;
            // The user is told about a code that is not among the track's units on the grid, and
            // the rule is then built from the other codes. The sums below therefore cover only the
            // units found.
            if (!trouve) {
                ui::Alert::run(QStringLiteral("ATTENTION"),
                               QStringLiteral("ATTENTION !!!\nL'ELEMENT <%1> de la formule de compensation <%2> n'est pas dans la liste des U.E. "
                                              "TRAITEES...\nATTENTION !!!")
                                   .arg(element, code));
                continue;
            }
            const int cc = trouve->colonne + 2;
            const QString constantes = entete->cellAt(1, cc).text();
            const double coefficient = ligneDe(constantes, 0).toDouble();
            obtention += coefficient * ligneDe(constantes, 1).toDouble();
            base += coefficient * ligneDe(constantes, 2).toDouble();
            // Each unit of the rule is kept with its code, its mark column, its base, its
            // coefficient and the rule's countable value. The column number is valid because no
            // column is removed after step 6.
            liste << QVariant(QVariantList{element, cc, ligneDe(constantes, 2), ligneDe(constantes, 0), comptabilisable});
        }
        // A rule of which no unit was found gets no header text.
        if (liste.isEmpty())
            continue;
        const double baseRegle = regle->valueForKey(QStringLiteral("mcomNoteBase")).toDouble();
        entete->cellAt(0, resultat).setText(code);
        entete->cellAt(1, resultat).setText(QStringLiteral("%1\n%2").arg(deuxDecimales(regle->valueForKey(QStringLiteral("mcomNoteObtention"))),
                                                                        deuxDecimales(regle->valueForKey(QStringLiteral("mcomNoteBase")))));
        entete->cellAt(2, resultat).setText(chaine(comptabilisable));
        // Compared as written with two decimals, so a tiny difference between two doubles does not
        // count. If the sums differ from the rule's own base, they are written above the mark
        // column.
        if (QString::asprintf("%.2f", base) != QString::asprintf("%.2f", baseRegle))
            entete->cellAt(1, note).setText(QString::asprintf("%.2f\n%.2f", obtention, base));
        for (int c : {resultat, note})
            entete->cellAt(1, c).setTag(entier(regle->valueForKey(QStringLiteral("mcomFinal"))));
        myCompensationArray_ << QVariantList(liste);
    }
    HackedMatrix* m = form_->choixMatrix;
    // All the cells from the first rule on go back to key 0, so that only students with a saved
    // result escape the brown of the last pass.
    for (int c = premiere; c < m->numberOfColumns(); ++c)
        for (int r = 0; r < m->numberOfRows(); ++r)
            profilerCellule(m->cellAt(r, c), entete->cellAt(0, c).tag(), QString(), 0, 0);
}

// The results are saved by student, track-semester and rule level (the rules have no key of their
// own): each saved row goes to the columns of the rule of its level.
void OBPVMatrice::e7_InitialiserInscriptionsCompensation()
{
    HackedMatrix* entete = form_->colonneMatrix;
    QHash<QString, int> colonnes;
    // Starts at 1 because each mark column has its result column on the left. The level is the
    // key, and a column whose level is blank is left out.
    for (int c = 1; c < entete->numberOfColumns(); ++c)
        if (entete->cellAt(0, c).tag() == CompensationNote) {
            const QString niveau = regleDeColonne(c).trimmed();
            if (!niveau.isEmpty())
                colonnes.insert(niveau, c);
        }
    if (colonnes.isEmpty())
        return;
    lignes_ = lignesParCle(form_->ligneMatrix);
    lignesIdipl_ = lignesParCle(form_->comptageTagMatrix);
    e7_ChercherInscriptionsCompensation([&](const Ligne& r, const QString& niveau) {
        // A saved level that no longer has a rule gives -1 and its row is ignored.
        const int c = colonnes.value(niveau, -1);
        if (c > 0)
            e7_AffecterInscriptionsCompensation(r, c);
    });
}

void OBPVMatrice::e7_ChercherInscriptionsCompensation(const std::function<void(const Ligne&, const QString&)>& placer)
{
    KVADataBusOC* b = bus();
    if (!b)
        return;
    const QString vue = QStringLiteral("VVrelBilanMatriceCompens");
    // The level is no field of Champ, so its position in the row is looked up once here and used
    // for every row.
    const int niveau = b->dataBusModel().entityOrThrow(vue).attributeIndex(QStringLiteral("mcomNiveau"));
    // A student of a diploma year taken over keeps his results under his own track-semester.
    QList<int> placements{myMrsemKey};
    for (int p : std::as_const(placements_))
        if (!placements.contains(p))
            placements << p;
    // One condition per placement, each with the speciality and level clauses of qualifierUnites,
    // all joined by "or".
    std::vector<QualifierPtr> unites;
    for (int p : placements)
        unites.push_back(qualifierUnites(QString::number(p)));
    // The empty list asks for every field, which is needed for the level: a short list of Champ
    // values could not name it. The level is trimmed here as it was for the table of columns.
    parcourirLignes(vue, Qualifier::andOf({Qualifier::parse(QStringLiteral("fannKey = %@"), {myYear}),
                                           unites.size() == 1 ? unites.front() : Qualifier::orOf(unites)}),
                    {}, [&](const Ligne& r) { placer(r, chaine(r.valeurs[niveau]).trimmed()); });
}

// c is the mark column of the rule; the mention goes to the column on its left. Only text and key
// change, the colours are those given when the rules were laid out.
void OBPVMatrice::e7_AffecterInscriptionsCompensation(const Ligne& r, int c)
{
    const int ligne = rangDe(r);
    if (ligne < 0)
        return;
    const int clef = entier(r[Clef]);
    const QString textes[] = {valeurSession(r, Mention1), valeurCalculee(r, Note1)};
    for (int k = 0; k < 2; ++k) {
        ui::MatrixCell cellule = form_->choixMatrix->cellAt(ligne, c - 1 + k);
        cellule.setText(textes[k]);
        cellule.setTag(clef);
    }
}

void OBPVMatrice::e7_FinaliserMatriceCentrale()
{
    HackedMatrix* m = form_->choixMatrix;
    const QFont& police = police_;
    for (int r = 0; r < m->numberOfRows(); ++r)
        for (int c = 0; c < m->numberOfColumns(); ++c) {
            ui::MatrixCell cellule = m->cellAt(r, c);
            // A key of 0 means that nothing was registered. The cell becomes brown and closed, and
            // the student detail and the export then treat it as not followed. Separators have -1
            // and are left alone.
            if (cellule.tag() == 0)
                initialiserCellule(cellule, police, marron(), cellule.textColor(), false, false);
        }
    rafraichirMatrice(m);
}

void OBPVMatrice::e7_FinaliserSession()
{
    // Session 1 is open only in state 0, session 2 in states 0 and 1. Calculation goes with an
    // open session; undoing a validation and the student number field go with a closed one.
    const bool ouverte = laSession == 1 ? lEtat == 0 : lEtat <= 1;
    activer(form_->session1Button, laSession == 1 && ouverte);
    activer(form_->session2Button, laSession == 2 && ouverte);
    activer(form_->calculerButton, ouverte);
    activer(form_->devaliderButton, !ouverte);
    activer(form_->revaliderButton, false);
    activer(form_->etudTNumero, !ouverte);
}

// ---------------------------------------------------------------------------------------------
// Actions

// The state the session gives a control; a control whose action is not plugged in yet stays
// disabled whatever the state.
void OBPVMatrice::activer(QWidget* controle, bool oui)
{
    // The wanted state is noted even if the control stays disabled, so etatControle tells what the
    // session decided and not what the widget shows.
    etats_[controle->objectName()] = oui;
    controle->setEnabled(oui && controle->property("branche").toBool());
}

bool OBPVMatrice::etatControle(const QString& nom) const { return etats_.value(nom); }

void OBPVMatrice::changerSession()
{
    const int tag = form_->sessionPopUp->currentData().toInt();
    // Choosing the current session again must not rebuild the grid, and while a detail is open a
    // rebuild would remove the row it writes into.
    if (tag == laSession || detailOuvert_)
        return;
    // Session 2 cannot be opened before the first has been closed. The list is put back on session
    // 1, which does not call this method again.
    if (tag == 2 && lEtat == 0) {
        form_->sessionPopUp->setCurrentIndex(0);
        return;
    }
    // Students, units and elements are read afresh so that the new session starts from what is
    // stored now, and the grid is then rebuilt from them.
    e0_ChercherEtudiantsPourParcours();
    e0_ChercherUePourParcours();
    e0_ChercherEcPourParcours();
    reconstruire();
}

// Reads the sort values from what is shown, so a result calculated but not yet saved is sorted as
// the user sees it. Credits are cut to whole numbers: 29.50 counts as 29. A mark replaced by an
// absence code counts as 0.
OBPVMatrice::CleTri OBPVMatrice::cleTri(int ligne) const
{
    CleTri k;
    k.alpha = form_->ligneMatrix->cellAt(ligne, 0).text().section(QStringLiteral(" - "), 0, 0).toInt();
    k.credits = int(form_->diplomeMatrix->cellAt(ligne, 0).text().toDouble());
    k.mention = classerMention(form_->diplomeMatrix->cellAt(ligne, 1).text());
    k.note = form_->diplomeMatrix->cellAt(ligne, 2).text().toDouble();
    return k;
}

// Tells whether row i goes before row j. Each comparison gives 1 for before, -1 for after and 0
// for equal, and the first that is not 0 decides. Credits, mention and mark all go in the same
// direction.
bool OBPVMatrice::avant(const CleTri& i, const CleTri& j) const
{
    const auto ordre = [](auto a, auto b, bool montant) { return a == b ? 0 : ((a < b) == montant ? 1 : -1); };
    QList<int> decisions;
    switch (leTri) {
    case 0: break;
    case 1: case 2:
        decisions = {ordre(i.credits, j.credits, leTri == 1), ordre(i.mention, j.mention, leTri == 1), ordre(i.note, j.note, leTri == 1)};
        break;
    case 3: case 4:
        decisions = {ordre(i.mention, j.mention, leTri == 3), ordre(i.note, j.note, leTri == 3), ordre(i.credits, j.credits, leTri == 3)};
        break;
    default:
        return false;
    }
    for (int d : decisions)
        if (d != 0)
            return d > 0;
    // Full ties, and sort 0, fall back on the alphabetical rank, rising even in the falling sorts.
    // Ranks are distinct, so the order is complete and the same each time.
    return i.alpha < j.alpha;
}

bool OBPVMatrice::comparerLigne(int i, int j) { return avant(cleTri(i), cleTri(j)); }

void OBPVMatrice::changerTri()
{
    // A detail writes back to a row, so rows must not move while one is open.
    if (detailOuvert_)
        return;
    leTri = form_->triPopUp->currentData().toInt();
    if (leTri < 0 || leTri > 4)
        return;
    const int n = form_->ligneMatrix->numberOfRows();
    // The keys are read once before any row moves: comparisons then cost no text reading, and they
    // use the row numbers of the grid as it was.
    QList<CleTri> cles;
    for (int r = 0; r < n; ++r)
        cles << cleTri(r);
    trierLignes([&](int a, int b) { return avant(cles[a], cles[b]); });
}

// Floors rank above "RC" and "Aj" and among themselves by their floor mark, whatever their keys.
int OBPVMatrice::classerMention(const QString& code) const
{
    // The list is sorted by floor, so its place is the rank: with three floors the ranks are 3, 4
    // and 5. "RC" gives 2, "Aj" 1, and an empty or unknown mention 0.
    for (int i = 0; i < myMentionArray_.size(); ++i)
        if (chaine(myMentionArray_[i]->valueForKeyPath(QStringLiteral("toVrelConstanteMention.cmenCode"))) == code && !code.isEmpty())
            return 3 + i;
    if (code == QLatin1String("RC"))
        return 2;
    if (code == QLatin1String("Aj"))
        return 1;
    return 0;
}

void OBPVMatrice::afficherComptage(int ligne)
{
    if (ligne < 0 || ligne >= form_->comptageTagMatrix->numberOfRows())
        return;
    comptageTIdentite_->setText(form_->ligneMatrix->cellAt(ligne, 0).text());
    comptageTSemestre_->clear();
    // The ten lines are emptied first, as the panel is reused and the next student may have fewer
    // units.
    for (ui::Matrix* m : {comptageUeCodeMatrix_, comptageUeNoteMatrix_, comptageUeCoeffMatrix_})
        for (QAbstractButton* b : m->cells())
            b->setText(QString());
    ui::MatrixCell tag = form_->comptageTagMatrix->cellAt(ligne, 0);
    // A tag that is not black means no individual weights, and then the panel is not opened.
    if (tag.background() != QColor(Qt::black))
        return;
    // Starts from the semester's general base and is replaced by the student's own when there is
    // one.
    QString base = QString::number(leMaximum);
    for (const QVariantList& s : myComptageSemArray_)
        if (s.value(0).toInt() == tag.tag())
            base = s.value(1).toString();
    comptageTSemestre_->setText(base);
    // The entries are keyed by the unit registration, not by the student's registration number:
    // an entry is the row's when the mark cell (C) of a unit block of the row carries its key and
    // the block is that unit.
    HackedMatrix* entete = form_->colonneMatrix;
    const auto estDeLaLigne = [&](const QVariantList& u) {
        const int clef = u.value(0).toInt();
        for (int c = 2; c < entete->numberOfColumns(); ++c)
            if (entete->cellAt(0, c).tag() == ColonneUe && form_->choixMatrix->cellAt(ligne, c).tag() == clef
                && entete->cellAt(0, c - 2).text() == u.value(3).toString())
                return true;
        return false;
    };
    // Counts the lines filled. Units that belong to other students are passed over, and once the
    // ten lines are full the rest are not shown.
    int r = 0;
    for (const QVariantList& u : myComptageUeArray_) {
        if (r >= comptageUeCodeMatrix_->numberOfRows() || !estDeLaLigne(u))
            continue;
        comptageUeCodeMatrix_->cellAtRow(r, 0)->setText(u.value(3).toString());
        comptageUeNoteMatrix_->cellAtRow(r, 0)->setText(QString::number(u.value(1).toDouble()));
        comptageUeCoeffMatrix_->cellAtRow(r, 0)->setText(QString::number(u.value(2).toDouble()));
        ++r;
    }
    comptagePanel_->show();
    comptagePanel_->raise();
}

void OBPVMatrice::afficherPhoto(int ligne)
{
    if (ligne < 0 || ligne >= form_->ligneMatrix->numberOfRows())
        return;
    // The student number is the header cell's tag; its text serves as the caption.
    ui::MatrixCell c = form_->ligneMatrix->cellAt(ligne, 0);
    toUtilPhoto_->afficherPhotoPourEtudiant(c.tag(), c.text());
}

void OBPVMatrice::afficherDetailEc(int ligne, int colonne)
{
    // Only the code row of an element column opens the detail. Unit, separator and rule columns do
    // nothing.
    if (detailOuvert_ || ligne != 0 || colonne < 0 || colonne >= form_->colonneMatrix->numberOfColumns() || form_->colonneMatrix->cellAt(0, colonne).tag() != ColonneEc)
        return;
    // With the server gone a detail could neither read nor save anything.
    if (connexionAuServeurPerdue(bus()))
        return direConnexionPerdue();
    // leDetail names a student to be shown at once. If he is not on the grid the text stays empty
    // and the tag -1, and the detail opens for the element alone.
    const int r = leDetail ? ligneDeEtudiant(leDetail) : -1;
    QString texte;
    int tag = -1;
    if (r >= 0) {
        form_->ligneMatrix->selectCell(r, 0);
        texte = form_->ligneMatrix->cellAt(r, 0).text();
        tag = form_->ligneMatrix->cellAt(r, 0).tag();
    }
    // Sends what the other window needs in place of a pointer to this one, including the lock and
    // the versions as loaded, so that its saves are checked against the same state.
    foundation::NotificationCenter::defaultCenter().post(
        kVersDetailEc, this,
        {{QStringLiteral("Semestre"), mySemestre}, {QStringLiteral("EstSemestriel"), estSemestriel ? 1 : 0},
         {QStringLiteral("EstMonoSemestre"), estMonoSemestre ? 1 : 0}, {QStringLiteral("MrsemKey"), myMrsemKey},
         {QStringLiteral("MrecKey"), ligneDe(form_->colonneMatrix->cellAt(0, colonne).text(), 1)}, {QStringLiteral("Session"), laSession},
         {QStringLiteral("Etat"), lEtat}, {QStringLiteral("Detail"), leDetail}, {QStringLiteral("celluleTexte"), texte},
         {QStringLiteral("celluleTag"), tag}, {QStringLiteral("Verrou"), verrou()}, {QStringLiteral("Versions"), versionsEnInfo()}});
    // The grid is only hidden; it comes back in executerNotification when the element detail
    // reports its return.
    panel_->hide();
}

void OBPVMatrice::afficherDetailEtudiant()
{
    HackedMatrix* m = form_->choixMatrix;
    const int r = m->selectedRow(), c = m->selectedColumn();
    if (detailOuvert_ || r < 0 || c < 0 || form_->colonneMatrix->cellAt(0, c).tag() != ColonneEc)
        return;
    // An exempted or unfollowed element has no marks to detail. Both cases are known by colour
    // alone.
    const QColor fond = m->cellAt(r, c).background();
    if (fond == orange() || fond == marron())
        return;
    if (connexionAuServeurPerdue(bus()))
        return direConnexionPerdue();
    // Column B of the element's block: the last unit column before it, less two.
    int d = c;
    // Walks left over the elements to the unit's last column. For an element in column 5 behind a
    // block on 0 to 3 it stops at 3, and column 1 holds the parity. Without a block on the left
    // the parity is sent empty.
    while (d >= 0 && form_->colonneMatrix->cellAt(0, d).tag() != ColonneUe)
        --d;
    const QString parite = d >= 2 ? ligneDe(form_->colonneMatrix->cellAt(2, d - 2).text(), 1) : QString();
    // The selection goes to the row and column of the cell, which shows the user where he is and
    // gives executerNotification a position to fall back on.
    positionnerMatriceLigne(form_->ligneMatrix, r, true);
    positionnerMatriceColonne(form_->colonneMatrix, c, true);
    foundation::NotificationCenter::defaultCenter().post(
        kVersDetailEtudiant, this,
        {{QStringLiteral("Semestre"), mySemestre}, {QStringLiteral("Parite"), parite}, {QStringLiteral("EstSemestriel"), estSemestriel ? 1 : 0},
         {QStringLiteral("EstMonoSemestre"), estMonoSemestre ? 1 : 0},
         {QStringLiteral("MrecKey"), ligneDe(form_->colonneMatrix->cellAt(0, c).text(), 1)}, {QStringLiteral("Session"), laSession},
         {QStringLiteral("Etat"), lEtat}, {QStringLiteral("EtudNumero"), form_->ligneMatrix->cellAt(r, 0).tag()},
         {QStringLiteral("EtudIdipl"), form_->comptageTagMatrix->cellAt(r, 0).tag()},
         {QStringLiteral("EtudIdentite"), form_->ligneMatrix->cellAt(r, 0).text()}, {QStringLiteral("Note"), chaine(m->cellAt(r, c).text())},
         {QStringLiteral("Verrou"), verrou()}, {QStringLiteral("Versions"), versionsEnInfo()}});
    // Shown in our views: what it sends back goes to this cell, whatever is selected meanwhile.
    if (form_->swapGauche->contentView() != form_->gaucheView) {
        // The student is remembered by registration, not by row number, and is searched for again
        // on return. The test before this knows by the changed left view that the detail took its
        // place inside this window.
        detailIdipl_ = form_->comptageTagMatrix->cellAt(r, 0).tag();
        detailColonne_ = c;
        gelerPourDetail(true);
    }
}

// The quit would drop the detail's typed marks, the sort, the session and its validation move or
// rebuild the rows it writes back into, reopening a row changes what it may write, the column
// header opens the element detail over it.
void OBPVMatrice::gelerPourDetail(bool oui)
{
    QWidget* const geles[] = {form_->quitterButton,   form_->triPopUp,        form_->sessionPopUp,    form_->colonneMatrix,
                              form_->session1Button,  form_->session2Button,  form_->devaliderButton, form_->revaliderButton};
    // Freezing twice would note the already disabled states as the ones to restore, so only a real
    // change goes on.
    if (oui == detailOuvert_)
        return;
    detailOuvert_ = oui;
    if (oui) {
        etatsGeles_.clear();
        for (QWidget* w : geles) {
            etatsGeles_ << w->isEnabled();
            w->setEnabled(false);
        }
        return;
    }
    // States are given back by position, so the list of controls must have the same order in both
    // directions.
    for (int i = 0; i < etatsGeles_.size(); ++i)
        geles[i]->setEnabled(etatsGeles_[i]);
    // Changes made through the detail keep the session until they are saved, as the grid's own do.
    if (yaDuChangement)
        form_->sessionPopUp->setEnabled(false);
    // With no detail open, these two values must not point to a cell.
    detailIdipl_ = 0;
    detailColonne_ = -1;
}

void OBPVMatrice::afficherInformationsPointsJury()
{
    // Emptied before the tests, so a click on a cell that is no element leaves no information of
    // the one before.
    for (const char* nom : {"otoolTEtudiant", "otoolTEc", "otoolTX", "otoolTY", "otoolTKey", "otoolTJury"})
        outil(nom)->clear();
    HackedMatrix* m = form_->choixMatrix;
    const int r = m->selectedRow(), c = m->selectedColumn();
    if (r < 0 || c < 0 || form_->colonneMatrix->cellAt(0, c).tag() != ColonneEc)
        return;
    const QString entete = form_->colonneMatrix->cellAt(0, c).text();
    outil("otoolTEtudiant")->setText(form_->ligneMatrix->cellAt(r, 0).text());
    outil("otoolTEc")->setText(ligneDe(entete, 0));
    outil("otoolTX")->setText(QString::number(r));
    outil("otoolTY")->setText(QString::number(c));
    // Has to be filled before the query just below, which reads the registration key back from
    // this field.
    outil("otoolTKey")->setText(QString::number(m->cellAt(r, c).tag()));
    // Shown at every click in the grid: once the server is gone (said when it was found), read no more.
    if (!connexionAuServeurPerdue(bus()))
        outil("otoolTJury")->setText(chercherInformationsPointsJury(ligneDe(entete, 1).toInt()));
}

QString OBPVMatrice::chercherInformationsPointsJury(int mrecKey)
{
    // The key sent as laClef is the cell's tag, shown a moment before by the caller. The stored
    // points are read from the database, so changes not yet saved do not appear here.
    const QualifierPtr q = Qualifier::parse(
        QStringLiteral("lUnite = %d and laClef = %d and fspnKey = %@ and idiplAnneeSuivie = %@ and fannKey = %@ and (leSemestre = %d or leSemestre = %d) "
                       "and (laDispense != 3 and laDispense != 8 and laDispense != 9 and laDispense != 99)"),
        {mrecKey, outil("otoolTKey")->text().toInt(), myKey, myLevel, myYear, mySemestre % 2, mySemestre2 % 2});
    const auto r = chercher(QStringLiteral("VVrelBilanMatriceEc"), q);
    return r.isEmpty() ? QString() : chaine(r.first()->valueForKey(QStringLiteral("lePointJury")));
}

QString OBPVMatrice::chercherInformationsPourModule()
{
    QAbstractButton* b = ongletMatrix_->selectedCell();
    const int tag = b ? ui::Matrix::tag(b) : -1;
    // The tag of a unit tab is its column number, by which the unit is found. The other tabs match
    // no unit and give an empty label.
    for (const OngletUe& o : ongletsUe_)
        if (o.colonne == tag)
            return chercherInformationsPourModule(o.mrueKey);
    return {};
}

QString OBPVMatrice::chercherInformationsPourModule(int mrueKey)
{
    // All the units are searched, not just the displayed ones, so a filter on the group would not
    // hide a label.
    for (const RecordPtr& u : ueEOD_.allObjects())
        if (entier(u->valueForKey(QStringLiteral("mrueKey"))) == mrueKey)
            return chaine(u->valueForKey(QStringLiteral("mueLibelle")));
    return {};
}

QVariantMap OBPVMatrice::versionsEnInfo() const
{
    // Keys of a QVariantMap are strings, so the registration number is written as text here and
    // turned back in reprendreVersions. Each value is the pair of semester placement and version.
    QVariantMap out;
    for (auto i = versions_.cbegin(); i != versions_.cend(); ++i)
        out.insert(QString::number(i.key()), QVariantList{i->mrsem, i->version});
    return out;
}

void OBPVMatrice::reprendreVersions(const QVariantMap& versions)
{
    for (auto i = versions.cbegin(); i != versions.cend(); ++i) {
        const QVariantList v = i.value().toList();
        const auto ligne = versions_.find(i.key().toInt());
        // Only a pair for a known student and the same placement is taken over. A detail can
        // therefore not add a row, nor give one the version of another placement.
        if (v.size() == 2 && ligne != versions_.end() && ligne->mrsem == v[0].toInt())
            ligne->version = v[1].toInt();
    }
}

// Takes back what a detail window reports. The student detail may report several times while it is
// open and ends with Final at 1; the element detail just brings the hidden grid back.
void OBPVMatrice::executerNotification(const foundation::Notification& n)
{
    cestLeDetail = false;
    // What a detail saved is the rows' new state: the grid saves on from there.
    reprendreVersions(n.userInfo.value(QStringLiteral("Versions")).toMap());
    if (n.name == kDeDetailEtudiant) {
        cestLeDetail = true;
        // The cell the detail was opened on, whatever was clicked meanwhile; the selection when
        // it was not opened from here. The computations read the selected column.
        int r = form_->ligneMatrix->selectedRow(), c = form_->colonneMatrix->selectedColumn();
        // The row is searched for by registration, and r stays -1 if it is not found, in which
        // case no cell is touched. The column is selected again because the computation reads it
        // from the header.
        if (detailOuvert_) {
            r = -1;
            for (int i = 0; i < form_->comptageTagMatrix->numberOfRows() && r < 0; ++i)
                if (form_->comptageTagMatrix->cellAt(i, 0).tag() == detailIdipl_)
                    r = i;
            c = detailColonne_;
            form_->colonneMatrix->selectCell(0, c);
        }
        // An empty value means that the jury points were taken away, so the entry is removed;
        // otherwise the next save would write them again.
        const QString jury = n.userInfo.value(QStringLiteral("Jury")).toString();
        if (r >= 0 && c >= 0 && c < form_->colonneMatrix->numberOfColumns()) {
            const QPair<int, int> cle{form_->comptageTagMatrix->cellAt(r, 0).tag(), ligneDe(form_->colonneMatrix->cellAt(0, c).text(), 1).toInt()};
            if (jury.isEmpty())
                juryEc_.remove(cle);
            else
                juryEc_.insert(cle, jury);
        }
        // The last report puts the normal views back, frees the controls, then repaints the cell
        // yellow or white according to the jury points. Text, font and typing permission of the
        // cell are kept.
        if (n.userInfo.value(QStringLiteral("Final")).toInt() == 1) {
            form_->swapGauche->selectItemWithIdentifier(QStringLiteral("gaucheView"));
            form_->swapDroite->selectItemWithIdentifier(laPresentation == 1 ? QStringLiteral("droiteListeView") : QStringLiteral("droiteOngletView"));
            gelerPourDetail(false);
            if (r >= 0 && c >= 0) {
                ui::MatrixCell cellule = form_->choixMatrix->cellAt(r, c);
                initialiserCellule(cellule, cellule.font(), jury.isEmpty() ? QColor(Qt::white) : jaune(), cellule.textColor(), cellule.isEditable(),
                                   false);
                positionnerMatriceLigne(form_->ligneMatrix, r, false);
                positionnerMatriceColonne(form_->colonneMatrix, c, false);
            }
        }
    } else {
        panel_->show();
        panel_->raise();
    }
    // Called for both windows, after the row and column have been selected; it can be left unset,
    // and then nothing is calculated.
    if (executerCalculPourColonne)
        executerCalculPourColonne(n);
}

void OBPVMatrice::marquerChangement()
{
    // Changes are not marked once a validation has been undone: that work follows its own way of
    // saving.
    if (yaEuDevalidation)
        return;
    yaDuChangement = true;
    activer(form_->validerButton, true);
    // A change of session rebuilds the grid from the database, which would lose the unsaved
    // changes.
    form_->sessionPopUp->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Mention services

QList<PlancherMention> OBPVMatrice::planchers() const
{
    // Turns the mention records into plain values for the calculation functions, still in rising
    // order of floor. A floor that cannot be read gives the default Decimal.
    QList<PlancherMention> p;
    for (const RecordPtr& m : myMentionArray_)
        p << PlancherMention{foundation::Decimal::fromVariant(m->valueForKey(QStringLiteral("mmenPlancher"))).value_or(foundation::Decimal()),
                             m->valueForKey(QStringLiteral("cmenKey")).toLongLong(),
                             chaine(m->valueForKeyPath(QStringLiteral("toVrelConstanteMention.cmenCode")))};
    return p;
}

QString OBPVMatrice::recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                            bool compense)
{
    // The floors are built at each call, so a reloaded list of mentions is used at once. Only the
    // code of the result is handed on.
    return mentionDeNote(note, seuil, base, planchers(), compense).code;
}

int OBPVMatrice::construireMention(const QString& code) { return codeDeMention(code, planchers()); }

QVariantList OBPVMatrice::recupererComptagePourEc(int ligne, int colonne)
{
    HackedMatrix* entete = form_->colonneMatrix;
    // Outside the grid the answer is an empty list, which the export takes as a sign to read the
    // element's own header instead.
    if (ligne < 0 || ligne >= form_->choixMatrix->numberOfRows() || colonne < 0 || colonne >= entete->numberOfColumns())
        return {};
    const int clef = form_->choixMatrix->cellAt(ligne, colonne).tag();
    const QString code = ligneDe(entete->cellAt(0, colonne).text(), 0);
    const QString constantes = entete->cellAt(1, colonne).text();
    // The column's values: base on the third line, coefficient on the second, and what follows
    // the countable flag (the pass mark, then the same lines).
    QVariantList valeurs{clef, ligneDe(constantes, 2), ligneDe(constantes, 1), code, constantes.section(QStringLiteral(" * "), 1)};
    // The colour is tested first because most students have no weights of their own. Base and
    // coefficient are replaced separately: a student with only his own base keeps the element's
    // coefficient.
    if (form_->comptageTagMatrix->cellAt(ligne, 0).background() == QColor(Qt::black))
        for (const QVariantList& e : myComptageEcArray_)
            if (e.value(0).toInt() == clef && e.value(3).toString() == code) {
                // The student's own base or coefficient; the element's where he has none.
                for (int i : {1, 2})
                    if (!e.value(i).toString().isEmpty())
                        valeurs[i] = e.value(i);
                break;
            }
    return valeurs;
}

void OBPVMatrice::afficherExportation()
{
    // Exports the grid as it stands, unsaved changes included. The base is passed as a whole
    // number and serves only to choose between the two mark labels.
    toOBPVExportation_->exporterMatricesAvecFormat(form_->exportPopUp->currentData().toInt(), mySemestre, mySemestre2, laSession,
                                                   int(leMaximum));
}

QPushButton* OBPVMatrice::quitterButton() const { return form_->quitterButton; }

void OBPVMatrice::quitterMatrice()
{
    // While a detail is shown, leaving would lose what has been typed in it, so the request is
    // ignored without a question.
    if (detailOuvert_)
        return;
    // The first button, OUI, is the default answer; any other outcome keeps the grid open.
    if (ui::Alert::run(QStringLiteral("Confirmation"), QStringLiteral("Etes-vous sur de vouloir Quitter ?"), QStringLiteral("OUI"),
                       QStringLiteral("NON"))
        != ui::AlertAnswer::Default)
        return;
    // A failed save keeps the grid open with its changes.
    if (!quitterApresQuestion([this] { return sauverBilan(); }))
        return;
    // The window is hidden before the notification goes out, so whoever answers it can show its
    // own without this one in the way.
    panel_->hide();
    foundation::NotificationCenter::defaultCenter().post(QStringLiteral("byOBPVMatriceToOBilanPV"), this, {});
}
