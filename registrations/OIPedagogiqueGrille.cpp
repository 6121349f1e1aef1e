/*
 * Runs a window of four matrices (row headers, column headers, counters and a central grid) in
 * which a click adds or removes one registration. lier must come first, since the other methods
 * use the widgets and matrices it sets. The building steps depend on each other: nettoyerMatrices,
 * then the rows and columns read into ligneEOD_ and colonneEOD_, then initialiserMatrices, then
 * placerInscriptions, which finds its cells through the header tags and lignes_. A click goes from
 * cliquer through profilerMatrices to ecrireEtJournaliser, which runs the subclass's
 * validerMatrices in a transaction; a refusal flips the cell back or rebuilds the grid. The
 * central model holds the marks, and the counters' own text holds the counts.
 */
#include "OIPedagogiqueGrille.h"

#include "ControlHelpers.h"
#include "KVADataBusOC.h"
#include "ModeleInscriptions.h"
#include "Superviseur.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui/ScrollLink.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <vector>

using orm::Qualifier;
using orm::RecordPtr;
using orm::SortOrdering;

namespace {
Superviseur* app() { return Superviseur::superviseur(); }

const QString kMarque = QStringLiteral("X----------X");

// A grid cell's look is its state: registered, the title "X----------X" on a light ground in a border; not
// registered, nothing (the grid lines show through), and it can still be clicked. No look is
// kept per cell.
class MarqueDelegate : public ui::CellMatrixDelegate {
public:
    explicit MarqueDelegate(ui::CellMatrix* matrice) : ui::CellMatrixDelegate(matrice), matrice_(matrice) {}
    // Reads the state from the matrix's model at each paint, so changing the state and repainting
    // the cell is enough to show or remove the mark.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ui::CellMatrixModel* m = matrice_->matrixModel();
        if (!m->contains(index.row(), index.column()))
            return;
        const ui::CellData& d = m->cell(index.row(), index.column());
        if (d.state != 1)
            return;
        // drawRect with a thin pen covers one pixel more than the rectangle on the right and at
        // the bottom. Shrunk by one, a 96 x 18 cell gives a 95 x 17 rectangle whose border still
        // falls inside the cell.
        const QRect r = option.rect.adjusted(0, 0, -1, -1);
        p->fillRect(r, (option.state & QStyle::State_Selected) ? option.palette.color(QPalette::Highlight) : QColor(214, 228, 250));
        p->setPen(QColor(85, 85, 85));
        p->drawRect(r);
        p->setFont(m->style(index.row(), index.column()).font);
        p->setPen((option.state & QStyle::State_Selected) ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black));
        p->drawText(r, Qt::AlignCenter, kMarque);
    }

private:
    // Borrowed: the delegate reads this matrix at each paint, so the matrix must outlive its use.
    ui::CellMatrix* matrice_;
};
} // namespace

OIPedagogiqueGrille::OIPedagogiqueGrille(QObject* parent) : ControleurMatrice(parent)
{
    // The order of the rows: adrNom first, then adrPrenom among equal names. It is set once here,
    // before any student is loaded.
    ligneEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("adrNom")),
                                SortOrdering::ascending(QStringLiteral("adrPrenom"))});
}

// The panel is a top-level window without a parent, so no other widget deletes it. panel_ is a
// QPointer: it turns null if the panel is destroyed earlier, and deleting null does nothing.
OIPedagogiqueGrille::~OIPedagogiqueGrille() { delete panel_; }

// Takes the widgets of the form, makes the four matrices inside their views and connects the
// controls. To be called once, before load(), which already uses the matrix, the buttons and the
// title.
void OIPedagogiqueGrille::lier(const Vues& v)
{
    panel_ = v.panel;
    ligneView_ = v.ligneView;
    colonneView_ = v.colonneView;
    comptageView_ = v.comptageView;
    choixView_ = v.choixView;
    ligneZone_ = v.ligneZone;
    choixZone_ = v.choixZone;
    oconstTTitre_ = v.titre;
    ouvrirButton_ = v.ouvrir;
    fermerButton_ = v.fermer;
    // The panel is a plain QWidget, so its close request can be held back only from outside:
    // eventFilter asks windowShouldClose first.
    panel_->installEventFilter(this);

    // The headers follow the grid and never scroll on their own.
    v.ligneZone->setFixedWidth(250);
    v.colonneZone->setFixedHeight(52);
    v.comptageZone->setFixedHeight(20);
    ligneMatrix_ = new HackedMatrix(v.ligneView);
    colonneMatrix_ = new HackedMatrix(v.colonneView);
    comptageMatrix_ = new HackedMatrix(v.comptageView);
    choixMatrix_ = new HackedMatrix(v.choixView);
    ligneMatrix_->setObjectName(QStringLiteral("ligneMatrix"));
    colonneMatrix_->setObjectName(QStringLiteral("colonneMatrix"));
    comptageMatrix_->setObjectName(QStringLiteral("comptageMatrix"));
    choixMatrix_->setObjectName(QStringLiteral("choixMatrix"));
    ligneMatrix_->setCellSize({240, 18});
    colonneMatrix_->setCellSize({96, 48});
    // Same width as the column headers and the grid cells (96), with the same spacing set below: a
    // counter would drift from its column if one of the three widths changed alone.
    comptageMatrix_->setCellSize({96, 16});
    choixMatrix_->setCellSize({96, 18});
    for (HackedMatrix* m : {ligneMatrix_, colonneMatrix_, comptageMatrix_, choixMatrix_})
        m->setIntercellSpacing({2, 2});
    // The header views as wide (high) as their zone: the sizing keeps that side of them.
    v.ligneView->resize(v.ligneZone->width(), v.ligneView->height());
    v.colonneView->resize(v.colonneView->width(), v.colonneZone->height());
    v.comptageView->resize(v.comptageView->width(), v.comptageZone->height());
    for (HackedMatrix* m : {colonneMatrix_, comptageMatrix_}) {
        ui::CellStyle centre = m->prototype();
        centre.alignment = Qt::AlignCenter;
        centre.wraps = true;
        m->setPrototype(centre);
    }
    choixMatrix_->setItemDelegate(new MarqueDelegate(choixMatrix_));
    for (HackedMatrix* m : {ligneMatrix_, colonneMatrix_, comptageMatrix_})
        m->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A mark is never typed in: the state changes through the click action connected below.
    choixMatrix_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Titles and tags come with the diploma year.
    oconstTSemestre_ = choixEnLigne(v.semestreCadre, QStringLiteral("oconstTSemestre"), {QStringLiteral("Semestre"), QStringLiteral("Semestre")});

    lierMatrices(ligneMatrix_, colonneMatrix_, choixMatrix_);
    // The counters must stay under their columns when the grid scrolls sideways, so the two
    // horizontal bars are tied together.
    if (v.comptageZone && v.choixZone)
        ui::linkScrollBars(v.choixZone->horizontalScrollBar(), v.comptageZone->horizontalScrollBar());

    // Opening and closing are virtual, so these connections run a subclass's version when it has
    // one.
    connect(ouvrirButton_, &QPushButton::clicked, this, [this] { ouvrirMatrices(); });
    connect(fermerButton_, &QPushButton::clicked, this, [this] { fermerMatrices(); });
    connect(oconstTSemestre_, &ui::Matrix::action, this, [this] { semestreWillChange(); });
    connect(choixMatrix_, &ui::CellMatrix::action, this, [this](int r, int k) { cliquer(r, k); });
}

// The frame must already have a layout: the new matrix is added to it without a check. The tags 0,
// 1... are starting values; selectionnerSemestres replaces those of the semester choice with real
// semester numbers.
ui::Matrix* OIPedagogiqueGrille::choixEnLigne(QWidget* cadre, const QString& nom, const QStringList& titres)
{
    auto* m = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, cadre);
    m->setObjectName(nom);
    for (int k = 0; k < titres.size(); ++k)
        m->addCell(0, k, titres[k], k);
    m->selectCellAtRow(0, 0);
    cadre->layout()->addWidget(m);
    return m;
}

// Puts the window in its closed state with no year, level or semester: the grid is disabled, the
// open button enabled and the close button disabled. windowShouldClose relies on that button
// state.
void OIPedagogiqueGrille::load()
{
    myHRef = 521.0f;
    TVSetEnabled = true;
    myKey = myYear = myLevel = 0;
    mySemestre = 0;
    choixMatrix_->setEnabled(false);
    ouvrirButton_->setEnabled(true);
    fermerButton_->setEnabled(false);
    etatOuvert(false);
    oconstTTitre_->clear();
}

void OIPedagogiqueGrille::afficher()
{
    // Calling again while the window is on screen must not rebuild the grid, which may be open for
    // changes.
    if (!app()->diplomeReference() || panel_->isVisible())
        return;
    // The grid is built before the window shows, then disabled whatever the build left: it always
    // appears closed.
    configurerMatrices();
    choixMatrix_->setEnabled(false);
    // Stays off as long as the window is up; windowShouldClose turns it on again when it lets the
    // window close.
    app()->setTVEnabled(false);
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    positionnerMatrices();
}

// Asked when the grid opens and again at each click on a real cell. The alert is shown here, so
// callers have only to stop or undo the click.
bool OIPedagogiqueGrille::droitEcriture()
{
    if (app()->aDroitPourAction(QStringLiteral("ddipIpedagogiques")))
        return true;
    ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
    return false;
}

void OIPedagogiqueGrille::ouvrirMatrices()
{
    if (!droitEcriture())
        return;
    // With no rows or no columns the matrices still show one blank cell, so emptiness is judged
    // from the display groups and not from the matrix sizes.
    if (sansLigne() || sansColonne()) {
        if (const QString raison = raisonGrilleVide(); !raison.isEmpty())
            ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), raison, QStringLiteral("OK"));
        return;
    }
    // The semester is locked while the grid is open, so the columns cannot be changed under a
    // registration in progress; fermerMatrices unlocks it.
    oconstTSemestre_->setEnabled(false);
    choixMatrix_->setEnabled(true);
    ouvrirButton_->setEnabled(false);
    fermerButton_->setEnabled(true);
    etatOuvert(true);
}

void OIPedagogiqueGrille::fermerMatrices()
{
    oconstTSemestre_->setEnabled(true);
    choixMatrix_->setEnabled(false);
    etatOuvert(false);
    ouvrirButton_->setEnabled(true);
    fermerButton_->setEnabled(false);
}

bool OIPedagogiqueGrille::windowShouldClose()
{
    // The open button doubles as the state flag: disabled means the grid is open for changes, and
    // the window stays.
    if (!ouvrirButton_->isEnabled())
        return false;
    // A side effect of the answer yes: this must be called only when the window is really about to
    // close.
    app()->setTVEnabled(true);
    return true;
}

bool OIPedagogiqueGrille::eventFilter(QObject* objet, QEvent* event)
{
    // windowShouldClose is tested last because it has a side effect: other events, and those of
    // other objects, must not reach it. Ignoring the event keeps the window up, and returning true
    // stops the panel from handling it.
    if (objet == panel_ && event->type() == QEvent::Close && !windowShouldClose()) {
        event->ignore();
        return true;
    }
    return ControleurMatrice::eventFilter(objet, event);
}

void OIPedagogiqueGrille::semestreWillChange()
{
    if (ControlHelpers::choisirSemestre(oconstTSemestre_, mySemestre, oconstTTitre_))
        changerDeSemestre();
}

// Sets the two semester buttons from the diploma and myLevel, then takes mySemestre and the title
// from the chosen button. diplomeReference() and myLevel must be set before the call.
void OIPedagogiqueGrille::selectionnerSemestres()
{
    const RecordPtr diplome = app()->diplomeReference();
    const int l = myLevel.toInt();
    const QString mono = foundation::displayText(diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipMonoSemestre")));
    const int position = diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipMonoPosition")).toInt();
    const QString semestrialisation = foundation::displayText(diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipSemestrialisation")));
    // Each level covers two semesters: level 2 gives 3 and 4. With fdipMonoSemestre "O", position
    // 1 puts 3 on both buttons, position 2 puts 4 on both, position 3 keeps 3 and 4, and another
    // position leaves the buttons as they were. Otherwise fdipSemestrialisation "N" puts 3 on
    // both.
    int premier = 2 * l - 1, second = 2 * l;
    bool change = true;
    if (mono == QLatin1String("O")) {
        if (position == 1)
            second = premier;
        else if (position == 2)
            premier = second;
        else if (position != 3)
            change = false;
    } else if (semestrialisation == QLatin1String("N")) {
        second = premier;
    }
    if (change) {
        QAbstractButton* a = oconstTSemestre_->cellAtRow(0, 0);
        QAbstractButton* b = oconstTSemestre_->cellAtRow(0, 1);
        a->setText(QStringLiteral("Semestre %1").arg(premier));
        ui::Matrix::setTag(a, premier);
        b->setText(QStringLiteral("Semestre %1").arg(second));
        ui::Matrix::setTag(b, second);
    }
    QAbstractButton* choisi = oconstTSemestre_->selectedCell();
    // With no button chosen there would be no tag to read, so the first is taken.
    if (!choisi) {
        oconstTSemestre_->selectCellAtRow(0, 0);
        choisi = oconstTSemestre_->selectedCell();
    }
    mySemestre = ui::Matrix::tag(choisi);
    oconstTTitre_->setText(choisi->text());
}

// Brings the matrices back to the single row and column from which initialiserMatrices starts
// adding.
void OIPedagogiqueGrille::nettoyerMatrices()
{
    nettoyerMatriceLigne(ligneMatrix_, ligneView_, myHRef, 1);
    nettoyerMatriceColonne(colonneMatrix_, colonneView_, 1);
    nettoyerMatriceColonne(comptageMatrix_, comptageView_, 1);
    // Comes after the headers: the central matrix takes its size and place from the column view's
    // width, the row view's height and the header matrices' positions.
    nettoyerMatriceCentrale(choixMatrix_, choixView_, float(colonneView_->width()), float(ligneView_->height()), float(colonneMatrix_->x()),
                            float(ligneMatrix_->y()));
    // The remaining header cell may still carry a colour given by colorerLigne to the former first
    // student.
    ligneMatrix_->cellAt(0, 0).setAppearance(ligneMatrix_->font(), QColor(), Qt::black, false, false);
}

// Fills the rows and reads the versions for myYear, which must therefore be set first.
void OIPedagogiqueGrille::selectionnerLignes()
{
    ligneEOD_.setObjectArray({});
    ligneEOD_.setObjectArray(app()->etudiantsReference());
    // The versions go with the rows they were read with.
    QSet<qlonglong> etudiants;
    for (const RecordPtr& r : ligneEOD_.displayedObjects())
        etudiants.insert(r->valueForKey(QStringLiteral("idiplNumero")).toLongLong());
    // The filter keeps the versions of the listed students and leaves out the others of the year.
    if (KVADataBusOC* bus = app()->superDataBus())
        versions_.charger(*bus, myYear, [&](qlonglong e) { return etudiants.contains(e); });
}

// Sends the versions of these students along with the procedure's arguments. On success the
// versions it gives back replace the old ones, so a second click on the same student is not judged
// by the versions from before the first.
bool OIPedagogiqueGrille::executerSousVersions(const QString& procedure, QVariantMap arguments, const QList<qlonglong>& etudiants)
{
    KVADataBusOC* bus = app()->superDataBus();
    arguments.insert(QStringLiteral("versionchaine"), versions_.chaine(etudiants));
    if (bus->executerProcedure(procedure, arguments)) {
        versions_.reprendre(etudiants, bus->myExecutedProcResult().value(QStringLiteral("versionchaine")).toString());
        return true;
    }
    // Only noted here: the caller's transaction is still open, and a rebuild reads everything
    // again. rechargerSiRefuse does it after the rollback.
    aRecharger_ = refusPourVersion(bus->myExecutedProcResult());
    return false;
}

bool OIPedagogiqueGrille::rechargerSiRefuse()
{
    if (!aRecharger_)
        return false;
    // Cleared before the rebuild, so one refusal causes one rebuild.
    aRecharger_ = false;
    recharger();
    return true;
}

// Lays out headers, zero counters and blank cells from the two display groups, and fills lignes_,
// the table from student to row. Expects matrices just cleared to one cell.
void OIPedagogiqueGrille::initialiserMatrices()
{
    // Columns first: a column added to a grid of one row moves no cell.
    const QList<RecordPtr>& placements = colonneEOD_.displayedObjects();
    QColor couleur = Qt::black;
    QVariant precedente = 0;
    int n = 0;
    for (int j = 0; j < placements.size(); ++j) {
        // The cleared matrices already have column 0, so 5 placements call for 4 additions.
        if (j > 0) {
            colonneMatrix_->addColumn();
            comptageMatrix_->addColumn();
            choixMatrix_->addColumn();
        }
        const RecordPtr& p = placements[j];
        const QVariant cle = cleCouleur(p);
        // Keys A, A, B, C, D give black, black, blue, red, then black if noirApresRouge() answers
        // true, or blue if not. n is the next step: 0 black, 1 blue, 2 red.
        if (cle != precedente) {
            precedente = cle;
            switch (n) {
            case 0: couleur = Qt::black; n = 1; break;
            case 1: couleur = Qt::blue; n = 2; break;
            default: couleur = Qt::red; n = noirApresRouge() ? 0 : 1; break;
            }
        }
        ui::MatrixCell entete = colonneMatrix_->cellAt(0, j);
        initialiserCellule(entete, colonneMatrix_->font(), QColor(), couleur, false, true);
        entete.setText(texteColonne(p));
        // The tag is the key of the column: placerInscriptions and qualifierColonnes find the
        // placement by it.
        entete.setTag(tagColonne(p));
        ui::MatrixCell compte = comptageMatrix_->cellAt(0, j);
        initialiserCellule(compte, comptageMatrix_->font(), QColor(), couleur, false, true);
        compte.setText(QStringLiteral("0"));
        compte.setTag(tagColonne(p));
    }
    const QList<RecordPtr>& etudiants = ligneEOD_.displayedObjects();
    lignes_.clear();
    lignes_.reserve(etudiants.size());
    // Attribute places are looked up once on the first record and used for all the rows, which
    // must therefore share one entity. With no student they stay -1 and the loop below never uses
    // them.
    const orm::Entity* entite = etudiants.isEmpty() ? nullptr : &etudiants.first()->entity();
    const int numero = entite ? entite->attributeIndex(QStringLiteral("etudNumero")) : -1;
    const int nom = entite ? entite->attributeIndex(QStringLiteral("adrNom")) : -1;
    const int prenom = entite ? entite->attributeIndex(QStringLiteral("adrPrenom")) : -1;
    const int idipl = entite ? entite->attributeIndex(QStringLiteral("idiplNumero")) : -1;
    // The matrices were cleared to one row: the others come in one step.
    ligneMatrix_->addRows(int(etudiants.size()) - 1);
    choixMatrix_->addRows(int(etudiants.size()) - 1);
    for (int i = 0; i < etudiants.size(); ++i) {
        const RecordPtr& e = etudiants[i];
        ui::MatrixCell entete = ligneMatrix_->cellAt(i, 0);
        // The three values are given to one arg() call: a name that contains "%1" is then not
        // taken for a place to fill.
        entete.setText(QStringLiteral("%1 - %2 %3").arg(foundation::displayText(e->attributeValue(numero)), foundation::displayText(e->attributeValue(nom)),
                                                        foundation::displayText(e->attributeValue(prenom))));
        const qlonglong cle = e->attributeValue(idipl).toLongLong();
        entete.setTag(int(cle));
        // The first row of a student is his.
        if (!lignes_.contains(cle))
            lignes_.insert(cle, i);
    }

    dimensionnerMatrices();
}

void OIPedagogiqueGrille::dimensionnerMatrices()
{
    // The order matters: matrices fitted to their cells, then the header views, then the central
    // matrix, which is sized from those views.
    ligneMatrix_->sizeToCells();
    colonneMatrix_->sizeToCells();
    comptageMatrix_->sizeToCells();
    choixMatrix_->sizeToCells();
    dimensionnerMatriceLigne(ligneMatrix_, ligneView_, myHRef);
    dimensionnerMatriceColonne(colonneMatrix_, colonneView_);
    dimensionnerMatriceColonne(comptageMatrix_, comptageView_);
    dimensionnerMatriceCentrale(choixMatrix_, choixView_, float(colonneView_->width()), float(ligneView_->height()), float(colonneMatrix_->x()),
                                float(ligneMatrix_->y()));
    choixView_->setCoordonnees(choixMatrix_);
    rafraichirMatrice(ligneMatrix_);
    rafraichirMatrice(colonneMatrix_);
    rafraichirMatrice(comptageMatrix_);
    rafraichirMatrice(choixMatrix_);
}

// Builds one comparison for each column tag, joined by "or"; a single column gives its comparison
// alone.
orm::QualifierPtr OIPedagogiqueGrille::qualifierColonnes(const QString& cle) const
{
    std::vector<orm::QualifierPtr> parts;
    for (int j = 0; j < colonneMatrix_->numberOfColumns(); ++j)
        parts.push_back(Qualifier::comparison(cle, Qualifier::Op::Equal, colonneMatrix_->cellAt(0, j).tag()));
    return parts.size() == 1 ? parts.front() : Qualifier::orOf(parts);
}

// Counts the cells it marks itself and overwrites the counters, so the grid must start unmarked: a
// cell already at 1 is not counted again.
void OIPedagogiqueGrille::placerInscriptions(const QString& entite, orm::QualifierPtr qualifier, const QString& cleColonne)
{
    if (sansColonne() || sansLigne())
        return;
    KVADataBusOC* bus = app()->superDataBus();
    QHash<qlonglong, int> colonnes;
    // Runs from right to left because insert replaces an earlier value: if columns 0 and 2 share
    // tag 7, the table ends with 7 at column 0, the leftmost.
    for (int j = colonneMatrix_->numberOfColumns() - 1; j >= 0; --j)
        colonnes.insert(colonneMatrix_->cellAt(0, j).tag(), j);
    // The values by their place in the row, looked up once for all the rows.
    const orm::Entity& e = bus->dataBusModel().entityOrThrow(entite);
    const int etudiant = e.attributeIndex(QStringLiteral("idiplNumero"));
    const int colonne = e.attributeIndex(cleColonne);
    // The rows come by placement, the cells lie by student: they are marked in a small table of
    // their own first, then set in the cells' order (a grid of 120,000 cells is megabytes).
    ui::CellMatrixModel* cases = choixMatrix_->matrixModel();
    // Taking the smaller of the header and grid sizes keeps the indexes below inside both.
    const int lignes = std::min(ligneMatrix_->numberOfRows(), cases->rows());
    const int largeur = std::min(colonneMatrix_->numberOfColumns(), cases->columns());
    // One byte per cell, row after row: with 8 columns, row 2 and column 3 fall at 2 * 8 + 3 = 19.
    // Two registrations of one student in one column set the same byte and count once.
    std::vector<unsigned char> marques(size_t(lignes) * size_t(largeur), 0);
    // Rows mostly come grouped by placement: its column is looked up once per group.
    qlonglong derniere = 0;
    int j = -1;
    // Without this flag a first row with tag 0 would equal the starting value of derniere, and its
    // column would not be looked up.
    bool premiere = true;
    // A read that fails (after its alert) marks nothing, as an empty one.
    const bool lu = bus->parcourirEntityName(entite, std::move(qualifier), [&](const QVariant* valeurs) {
        if (const qlonglong tag = valeurs[colonne].toLongLong(); premiere || tag != derniere) {
            premiere = false;
            derniere = tag;
            j = colonnes.value(tag, -1);
        }
        if (const int i = lignes_.value(valeurs[etudiant].toLongLong(), -1); i >= 0 && i < lignes && j >= 0 && j < largeur)
            marques[size_t(i) * size_t(largeur) + size_t(j)] = 1;
    });
    QList<int> comptes(largeur, 0);
    for (int i = 0; lu && i < lignes; ++i)
        for (int k = 0; k < largeur; ++k)
            if (marques[size_t(i) * size_t(largeur) + size_t(k)] && cases->cell(i, k).state != 1) {
                cases->setState(i, k, 1);
                ++comptes[k];
            }
    // Written for each column, marked or not: after a failed read the counters show 0.
    for (int k = 0; k < comptes.size(); ++k)
        comptageMatrix_->cellAt(0, k).setText(QString::number(comptes[k]));
}

// Repaints one cell's rectangle and not the whole view; the delegate then draws the state as it
// stands.
void OIPedagogiqueGrille::montrerEtat(int ligne, int colonne)
{
    choixMatrix_->update(choixMatrix_->visualRect(choixMatrix_->matrixModel()->index(ligne, colonne)));
}

// Works on the selected cell, so cliquer has to select before anything else. With pourContexte
// false it undoes the click: a registered cell goes 1 to 0 on the click and back to 1 here. With
// true it only repaints.
void OIPedagogiqueGrille::rafraichirMatrices(ui::CellMatrix* matrice, bool pourContexte)
{
    const int i = matrice->selectedRow(), j = matrice->selectedColumn();
    ui::MatrixCell c = matrice->cellAt(i, j);
    if (!pourContexte)
        c.setState(c.state() == 1 ? 0 : 1);
    montrerEtat(i, j);
}

// The counter has no other store than its text: "12" with -1 becomes "11", and compteur reads that
// back.
void OIPedagogiqueGrille::compter(int colonne, int plus)
{
    ui::MatrixCell c = comptageMatrix_->cellAt(0, colonne);
    c.setText(QString::number(c.text().toInt() + plus));
}

// Changes the text colour and keeps the row's font and background. A row out of range, or already
// of that colour, is left alone.
void OIPedagogiqueGrille::colorerLigne(int ligne, const QColor& couleur)
{
    ui::CellMatrixModel* m = ligneMatrix_->matrixModel();
    if (!m->contains(ligne, 0) || m->style(ligne, 0).textColor == couleur)
        return;
    const ui::CellStyle s = m->style(ligne, 0);
    m->setAppearance(ligne, 0, s.font, s.background, couleur, false, false);
}

void OIPedagogiqueGrille::selectionnerEntetes(int ligne, int colonne)
{
    ligneMatrix_->matrixModel()->clearHighlights();
    colonneMatrix_->matrixModel()->clearHighlights();
    // The counters lose their highlight but get none back: only the row and column headers are
    // lit.
    comptageMatrix_->matrixModel()->clearHighlights();
    positionnerMatriceLigne(ligneMatrix_, ligne, true);
    positionnerMatriceColonne(colonneMatrix_, colonne, true);
}

int OIPedagogiqueGrille::etat(int ligne, int colonne) { return choixMatrix_->cellAt(ligne, colonne).state(); }

int OIPedagogiqueGrille::compteur(int colonne) { return comptageMatrix_->cellAt(0, colonne).text().toInt(); }

void OIPedagogiqueGrille::cliquer(int ligne, int colonne)
{
    // A disabled matrix means a closed grid. The test also stops direct calls, which do not go
    // through the mouse.
    if (!choixMatrix_->isEnabled())
        return;
    choixMatrix_->selectCell(ligne, colonne);
    ui::MatrixCell c = choixMatrix_->cellAt(ligne, colonne);
    // Flipped before the database is asked; profilerMatrices flips it back if the change is not
    // saved.
    c.setState(c.state() == 1 ? 0 : 1);
    profilerMatrices(ligne, colonne);
}

void OIPedagogiqueGrille::profilerMatrices(int i, int j)
{
    // A cell with no student or no placement behind it (a grid left empty) does nothing.
    if (!etudiant(i) || !placement(j)) {
        rafraichirMatrices(choixMatrix_, false);
        return;
    }
    selectionnerEntetes(i, j);
    if (!droitEcriture()) {
        rafraichirMatrices(choixMatrix_, false);
        return;
    }
    if (!accepterChangement(i, j)) {
        myBool = false;
        rafraichirMatrices(choixMatrix_, false);
        return;
    }
    // The state is already the one after the click: 0 means a registered cell was just cleared, so
    // the action is SUPPRIMER and the counter goes down by one; 1 means AJOUTER and one more.
    const int nouvel = choixMatrix_->cellAt(i, j).state();
    const QString action = nouvel == 0 ? QStringLiteral("SUPPRIMER") : QStringLiteral("AJOUTER");
    myAction = QStringLiteral("AJOUTER");
    myBool = ecrireEtJournaliser([&] { return validerMatrices(i, j, nouvel); },
                                 {{inscriptions::cleMouchard({ligneMatrix_->cellAt(i, 0).tag(), colonneMatrix_->cellAt(0, j).tag()}), action}});
    // Another user changed the student since the grid read him: the grid shows him as stored.
    if (!myBool && rechargerSiRefuse())
        return;
    // The counter moves only once the change is committed, so a refused click needs no correction
    // there.
    if (myBool) {
        myAction = action;
        compter(j, nouvel == 0 ? -1 : 1);
    }
    // Saved, the cell is repainted; refused, it is flipped back. A refusal that rebuilt the grid
    // has already returned: its cells show what is stored, and flipping one would make it wrong.
    rafraichirMatrices(choixMatrix_, myBool);
}

// Answers true only when the write, its audit entries and the commit have gone through. The
// callback runs inside the transaction, so its false answer undoes what it wrote.
bool OIPedagogiqueGrille::ecrireEtJournaliser(const std::function<bool()>& ecrire, const QList<QPair<QString, QString>>& entrees)
{
    KVADataBusOC* bus = app()->superDataBus();
    if (!bus || !bus->beginTransaction())
        return false;
    if (!ecrire()) {
        bus->rollbackTransaction();
        return false;
    }
    for (const auto& [cle, action] : entrees) {
        // With several entries, myPrimaryKey ends with the key of the last one.
        myPrimaryKey = cle;
        app()->repercuterMouchard(cle, tableInscriptions(), action);
    }
    if (!bus->commitTransaction())
        return false;
    // Told after the commit, so that windows reading again find the new registration.
    app()->mettreAJourLesAutresModules(tableInscriptions());
    return true;
}

void OIPedagogiqueGrille::positionnerMatrices()
{
    // The header scroll areas follow the grid's (linked when the matrices were made).
    if (choixZone_ && ligneZone_)
        ligneZone_->verticalScrollBar()->setValue(choixZone_->verticalScrollBar()->value());
}
