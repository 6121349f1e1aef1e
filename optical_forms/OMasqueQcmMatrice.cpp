/*
 * Shows one test's scoring grid as four matrices (question headers, box headers, boxes, no-answer
 * cells) and writes each change to the database as it is made. selectionnerEOD rebuilds the
 * matrices and lire fills them; a click then goes through profilerMatrices and validerMatrices, a
 * typed zone through traiterZone, and both reach enregistrer. Each write carries myVersion, the
 * version the grid was read with, so it has to be read before the grid and moved on after an
 * accepted write. Tags on the header cells turn rows and columns counted from 0 into question and
 * box numbers counted from 1.
 */
#include "OMasqueQcmMatrice.h"

#include "CadrillageView.h"
#include "HackedMatrix.h"
#include "OMasqueQcm.h"
#include "ReglesQcm.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "access/EditingContext.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui/ScrollLink.h"
#include "ui_OMasqueQcm.h"

#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using foundation::Decimal;
using orm::RecordPtr;

namespace {

const QString kTable = QStringLiteral("VREL_EXAMEN_MATRICE");

// A cell that is on shows its points, bordered; one that is off shows nothing (the grid lines
// show through), yet takes a click.
class CaseDelegate : public ui::CellMatrixDelegate {
public:
    explicit CaseDelegate(ui::CellMatrix* matrice) : ui::CellMatrixDelegate(matrice), matrice_(matrice) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ui::CellMatrixModel* m = matrice_->matrixModel();
        // The view may ask for an index outside the cells the model holds; nothing is drawn there
        // and no cell is read.
        if (!m->contains(index.row(), index.column()))
            return;
        const ui::CellData& d = m->cell(index.row(), index.column());
        if (d.state != 1)
            return;
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width, hence 2
        // taken off at the right and bottom against 1 at the left and top. A cell 90 wide gives a
        // width of 87, drawn over pixels 1 to 88, which leaves one free pixel on each side.
        const QRect r = option.rect.adjusted(1, 1, -2, -2);
        p->fillRect(r, QColor(214, 228, 250));
        p->setPen(QColor(60, 60, 60));
        p->drawRect(r);
        p->setPen(Qt::black);
        p->drawText(r, Qt::AlignCenter, d.text);
    }

private:
    ui::CellMatrix* matrice_;
};

// Returns void so that a void method can refuse and leave in one statement, as traiterZone does
// with "return alerter(...)".
void alerter(const QString& message) { ui::Alert::run(QStringLiteral("Impossible ..."), message, QStringLiteral("OK")); }

} // namespace

// The fields and buttons belong to the window's form and are only borrowed here, so the window
// must outlive this controller.
OMasqueQcmMatrice::OMasqueQcmMatrice(OMasqueQcm& fenetre, QObject* parent) : ControleurMatrice(parent), fenetre_(fenetre)
{
    Ui::OMasqueQcm* f = fenetre.ui();
    ligneView_ = f->ligneView;
    colonneView_ = f->colonneView;
    choixView_ = f->choixView;
    matRienView_ = f->matRienView;
    oconstTPoints_ = f->oconstTPoints;
    oconstTValue_ = f->oconstTValue;
    oconstTDebut_ = f->oconstTDebut;
    oconstTFin_ = f->oconstTFin;
    oconstBRemplir_ = f->oconstBRemplir;
    oconstBVider_ = f->oconstBVider;
    f->ligneZone->setFixedWidth(50);
    f->colonneZone->setFixedHeight(26);
    f->matRienZone->setFixedWidth(100);
    ligneMatrix_ = new HackedMatrix(ligneView_);
    colonneMatrix_ = new HackedMatrix(colonneView_);
    choixMatrix_ = new HackedMatrix(choixView_);
    matRienMatrix_ = new HackedMatrix(matRienView_);
    ligneMatrix_->setObjectName(QStringLiteral("ligneMatrix"));
    colonneMatrix_->setObjectName(QStringLiteral("colonneMatrix"));
    choixMatrix_->setObjectName(QStringLiteral("choixMatrix"));
    matRienMatrix_->setObjectName(QStringLiteral("matRienMatrix"));
    // Sizes go in pairs: the three matrices that share rows are all 18 high, and the two that
    // share columns are both 90 wide. Changing one alone would shift the boxes away from their
    // headers.
    ligneMatrix_->setCellSize({40, 18});
    colonneMatrix_->setCellSize({90, 22});
    choixMatrix_->setCellSize({90, 18});
    matRienMatrix_->setCellSize({90, 18});
    for (HackedMatrix* m : {ligneMatrix_, colonneMatrix_, choixMatrix_, matRienMatrix_}) {
        m->setIntercellSpacing({2, 2});
        // Nothing is typed in a cell: its points come from the value field when the cell is
        // clicked.
        m->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    for (HackedMatrix* m : {choixMatrix_, matRienMatrix_}) {
        m->setCellKind(ui::CellKind::Button);
        m->setItemDelegate(new CaseDelegate(m));
    }
    // The zone choice: its second row aims fill and empty at the no-answer column.
    matriceMatrix_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, f->matriceZone);
    matriceMatrix_->setObjectName(QStringLiteral("matriceMatrix"));
    // The last argument is the tag that traiterZone reads back: 0 aims at the boxes, 1 at the
    // no-answer column.
    matriceMatrix_->addCell(0, 0, QStringLiteral("Cases"), 0);
    matriceMatrix_->addCell(1, 0, QStringLiteral("Sans réponse"), 1);
    matriceMatrix_->selectCellAtRow(0, 0);
    f->matriceZone->layout()->addWidget(matriceMatrix_);

    lierMatrices(ligneMatrix_, colonneMatrix_, choixMatrix_);
    // The no-answer column scrolls up and down with the boxes.
    ui::linkScrollBars(f->choixZone->verticalScrollBar(), f->matRienZone->verticalScrollBar());
    connect(choixMatrix_, &ui::CellMatrix::action, this, [this](int r, int c) { profilerMatrices(r, c, false); });
    // The no-answer matrix has a single column, so the clicked column is dropped and the flag says
    // which matrix was meant.
    connect(matRienMatrix_, &ui::CellMatrix::action, this, [this](int r, int) { profilerMatrices(r, 0, true); });
    connect(oconstBRemplir_, &QPushButton::clicked, this, &OMasqueQcmMatrice::remplirMatrices);
    connect(oconstBVider_, &QPushButton::clicked, this, &OMasqueQcmMatrice::viderMatrices);
}

OMasqueQcmMatrice::~OMasqueQcmMatrice() = default;

Superviseur* OMasqueQcmMatrice::app() const { return Superviseur::superviseur(); }

// With myMask back to 0, the next selectionnerEOD on a test with a non-zero key reads the grid
// again, even for the test shown before.
void OMasqueQcmMatrice::load()
{
    myHRef = 459.0f;
    TVSetEnabled = true;
    myMask = 0;
}

void OMasqueQcmMatrice::initialiserOConstBoutons(bool on)
{
    // The list type is spelled out because the pointers have different classes, from which no
    // common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{oconstBRemplir_, oconstBVider_, choixMatrix_, matRienMatrix_, matriceMatrix_, oconstTValue_,
                                                       oconstTDebut_, oconstTFin_})
        w->setEnabled(on);
}

// Cleaning comes before building, since initialiserMatrices adds to what is there. The two
// clickable matrices end up disabled, so clicks count only after initialiserOConstBoutons(true).
void OMasqueQcmMatrice::selectionnerEOD(const QVariant& eentKey)
{
    if (eentKey.toLongLong() == myMask.toLongLong() && versionChargee(fenetre_.oconstEOD.selectedObject(), QStringLiteral("eentVersion")) == myVersion)
        return;
    myMask = eentKey;
    nettoyerMatrices();
    initialiserMatrices();
    lire();
    choixMatrix_->setEnabled(false);
    matRienMatrix_->setEnabled(false);
}

void OMasqueQcmMatrice::lire()
{
    // The test's row read again, its version before its grid: a save made in between is refused,
    // not missed. Kept here while the grid is shown: the record itself is read again by others
    // (the right asked at each write).
    const RecordPtr test = fenetre_.oconstEOD.selectedObject();
    if (test && app()->superEditingContext())
        app()->superEditingContext()->invalidate(test);
    myVersion = versionChargee(test, QStringLiteral("eentVersion"));
    chercherMatricePourMasque(myMask);
    affecterMatrices();
}

// Refills the existing cells without rebuilding the matrices. relue_ tells profilerMatrices, which
// may be waiting for the result of its save, that the clicked cell already shows the stored state
// and must not be switched back.
void OMasqueQcmMatrice::recharger()
{
    lire();
    relue_ = true;
}

bool OMasqueQcmMatrice::enregistrer(const QString& procedure, QVariantMap arguments)
{
    // insert replaces an entry of the same name, so the version sent is the one kept here whatever
    // the caller put in the map.
    arguments.insert(QStringLiteral("eentversion"), myVersion);
    if (!app()->superDataBus()->executerProcedure(procedure, arguments)) {
        // Another user saved the test since: the grid as stored, to be clicked again.
        if (refusPourVersion(app()->superDataBus()->myExecutedProcResult()))
            recharger();
        return false;
    }
    // The version is counted on here, not read back: after a save made with 7, the next one sends
    // 8. This relies on the procedure raising the stored version by one for each accepted write.
    // The record gets the same number, so that selectionnerEOD finds the two equal and keeps the
    // grid.
    ++myVersion;
    // The record says it too, for the window's next reading of the list.
    if (const RecordPtr test = fenetre_.oconstEOD.selectedObject())
        test->takeValueForKey(myVersion, QStringLiteral("eentVersion"));
    return true;
}

void OMasqueQcmMatrice::chercherMatricePourMasque(const QVariant& eentKey)
{
    // A key of 0 or less means no test: the group is emptied without a query, and affecterMatrices
    // then shows every cell off.
    matriceEOD.setObjectArray(eentKey.toLongLong() > 0
                                  ? app()->superDataBus()->fetchArray(QStringLiteral("VrelExamenMatrice"), QStringLiteral("eentKey = %@"), {eentKey}, {})
                                  : QList<RecordPtr>{});
}

// Brings the matrices back to the single row and column that initialiserMatrices extends.
void OMasqueQcmMatrice::nettoyerMatrices()
{
    nettoyerMatriceLigne(ligneMatrix_, ligneView_, myHRef, 1);
    nettoyerMatriceLigne(matRienMatrix_, matRienView_, myHRef, 1);
    nettoyerMatriceColonne(colonneMatrix_, colonneView_, 1);
    nettoyerMatriceCentrale(choixMatrix_, choixView_, float(colonneView_->width()), float(ligneView_->height()), float(colonneMatrix_->x()),
                            float(ligneMatrix_->y()));
    // The cell at 0, 0 outlives the cleaning, so its state, text and tag are cleared by hand;
    // otherwise the former test's first box would show through.
    for (HackedMatrix* m : {choixMatrix_, matRienMatrix_}) {
        ui::MatrixCell c = m->cellAt(0, 0);
        c.setState(0);
        c.setText(QString());
        c.setTag(0);
    }
    // The highlighted headers may be gone with the removed rows; -1 stops profilerMatrices from
    // turning off a cell that belonged to the former grid.
    ligneAllumee_ = colonneAllumee_ = -1;
}

// Expects matrices of one row and one column, as nettoyerMatrices leaves them: adding
// nombreQuestions - 1 rows, 59 for 60 questions, gives the full count. Called twice without
// cleaning, it would make the grid too long.
void OMasqueQcmMatrice::initialiserMatrices()
{
    ligneMatrix_->addRows(qcm::nombreQuestions - 1);
    matRienMatrix_->addRows(qcm::nombreQuestions - 1);
    choixMatrix_->addRows(qcm::nombreQuestions - 1);
    for (int r = 0; r < qcm::nombreQuestions; ++r) {
        ui::MatrixCell entete = ligneMatrix_->cellAt(r, 0);
        entete.setText(QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0')));
        // The tag, not the text, is what profilerMatrices sends as the question number: row 0
        // shows "01" and carries 1.
        entete.setTag(r + 1);
    }
    colonneMatrix_->addColumns(qcm::nombreCases - 1);
    choixMatrix_->addColumns(qcm::nombreCases - 1);
    for (int j = 0; j < qcm::nombreCases; ++j) {
        ui::MatrixCell entete = colonneMatrix_->cellAt(0, j);
        entete.setText(QStringLiteral("  Case %1").arg(j + 1, 2, 10, QLatin1Char('0')));
        entete.setTag(j + 1);
    }
    dimensionnerMatriceLigne(ligneMatrix_, ligneView_, myHRef);
    dimensionnerMatriceLigne(matRienMatrix_, matRienView_, myHRef);
    dimensionnerMatriceColonne(colonneMatrix_, colonneView_);
    dimensionnerMatriceCentrale(choixMatrix_, choixView_, float(colonneView_->width()), float(ligneView_->height()), float(colonneMatrix_->x()),
                                float(ligneMatrix_->y()));
    choixView_->setCoordonnees(choixMatrix_);
    matRienView_->setCoordonnees(matRienMatrix_);
    for (HackedMatrix* m : {ligneMatrix_, colonneMatrix_, choixMatrix_, matRienMatrix_})
        rafraichirMatrice(m);
}

// A cell that is off loses its text as well, whatever title is passed, so no old points stay
// behind in it.
void OMasqueQcmMatrice::montrer(HackedMatrix* m, int ligne, int colonne, int etat, const QString& titre)
{
    ui::MatrixCell c = m->cellAt(ligne, colonne);
    c.setState(etat);
    c.setText(etat ? titre : QString());
}

// Every cell is switched off first, because only questions with a fetched row are visited
// afterwards; a question without one stays empty.
void OMasqueQcmMatrice::affecterMatrices()
{
    for (int r = 0; r < qcm::nombreQuestions; ++r) {
        for (int j = 0; j < qcm::nombreCases; ++j)
            montrer(choixMatrix_, r, j, 0, {});
        montrer(matRienMatrix_, r, 0, 0, {});
    }
    for (const RecordPtr& q : matriceEOD.displayedObjects()) {
        const auto ligne = qcm::lireQuestion(q->valueForKey(QStringLiteral("ematLigne")).toString());
        // A row whose question number cannot be read is passed over, as it has no line in the
        // grid.
        if (!ligne)
            continue;
        // Field names count from 1 and matrix cells from 0: for question 5, ematColonne3 goes to
        // row 4, column 2. A field that yields no number leaves its box off, while a stored 0
        // switches it on.
        for (int j = 0; j < qcm::nombreCases; ++j)
            if (const auto p = Decimal::fromVariant(q->valueForKey(QStringLiteral("ematColonne%1").arg(j + 1))))
                montrer(choixMatrix_, *ligne - 1, j, 1, qcm::titrePoints(*p));
        if (const auto p = Decimal::fromVariant(q->valueForKey(QStringLiteral("ematRien"))))
            montrer(matRienMatrix_, *ligne - 1, 0, 1, qcm::titrePoints(*p));
    }
    choixMatrix_->viewport()->update();
    matRienMatrix_->viewport()->update();
    decompterLesPoints();
}

// Moves the header highlight to the clicked cell, saves the cell's new state, then either logs and
// announces the change or undoes the click. The total is counted again in both cases.
void OMasqueQcmMatrice::profilerMatrices(int ligne, int colonne, bool rien)
{
    HackedMatrix* m = rien ? matRienMatrix_ : choixMatrix_;
    // A disabled matrix, or a position outside the grid, leaves the cells, the highlight and the
    // database untouched.
    if (!m->isEnabled() || !m->matrixModel()->contains(ligne, rien ? 0 : colonne))
        return;
    if (ligneAllumee_ >= 0)
        ligneMatrix_->highlightCell(false, ligneAllumee_, 0);
    if (colonneAllumee_ >= 0)
        colonneMatrix_->highlightCell(false, 0, colonneAllumee_);
    ligneMatrix_->highlightCell(true, ligne, 0);
    ligneMatrix_->selectCell(ligne, 0);
    ligneAllumee_ = ligne;
    colonneAllumee_ = -1;
    if (!rien) {
        colonneMatrix_->highlightCell(true, 0, colonne);
        colonneMatrix_->selectCell(0, colonne);
        colonneAllumee_ = colonne;
    } else {
        colonneMatrix_->deselectAllCells();
    }
    ui::MatrixCell c = m->cellAt(ligne, rien ? 0 : colonne);
    // The click has already switched the cell, so this is the state wanted, not the one stored: 1
    // asks for the points to be added, 0 for them to be removed.
    const int etat = c.state();
    myAction = etat ? QStringLiteral("AJOUTER") : QStringLiteral("SUPPRIMER");
    const int question = ligneMatrix_->cellAt(ligne, 0).tag();
    const int numero = rien ? 0 : colonneMatrix_->cellAt(0, colonne).tag();
    // Has to be cleared before the save, since a version refusal sets it again from within
    // validerMatrices through enregistrer and recharger.
    relue_ = false;
    myBool = validerMatrices(question, numero, etat);
    if (myBool) {
        // The logged key is test-question-box-state: box 3 of question 5 switched on in test 12
        // gives "12-5-3-1", and its no-answer cell, numbered 0, gives "12-5-0-1".
        myPrimaryKey = QStringLiteral("%1-%2-%3-%4").arg(myMask.toLongLong()).arg(question).arg(numero).arg(etat);
        app()->repercuterMouchard(myPrimaryKey, kTable, myAction);
        app()->mettreAJourLesAutresModules(kTable);
        // The text is set only now that the save has gone through. After a plain failure the old
        // text is still in the cell, so putting the state back is enough; decompterLesPoints then
        // reads these texts.
        c.setText(etat ? oconstTValue_->text().trimmed() : QString());
    } else if (!relue_) {
        // Not saved: the cell shows again what the database holds.
        c.setState(etat ? 0 : 1);
    }
    m->viewport()->update();
    decompterLesPoints();
}

// Returns true only when the change is written. Each refusal returns false and leaves the cell to
// profilerMatrices, which puts it back.
bool OMasqueQcmMatrice::validerMatrices(int ligne, int colonne, int etat)
{
    // Switching a cell off sends a null value and does not look at the value field, which may then
    // be empty or wrong.
    QVariant points = foundation::null();
    if (etat == 1) {
        const QString texte = oconstTValue_->text().trimmed();
        if (texte.isEmpty()) {
            alerter(QStringLiteral("Vous n'avez pas saisi de VALEUR !"));
            return false;
        }
        const auto p = qcm::lirePoints(texte);
        if (!p) {
            alerter(QStringLiteral("La VALEUR %1 n'est pas un nombre de points (deux decimales au plus) !").arg(texte));
            return false;
        }
        points = p->toVariant();
    }
    // The right may have gone since the grids were opened.
    if (!OMasqueQcm::verifierDroit(myMask))
        return false;
    return enregistrer(QStringLiteral("pLmdUpdEqcm"), {{QStringLiteral("eentkey"), myMask},
                                                       {QStringLiteral("ematligne"), ligne},
                                                       {QStringLiteral("ematcolonne"), colonne},
                                                       {QStringLiteral("ematvaleur"), points},
                                                       {QStringLiteral("etat"), etat}});
}

// Counts from the cells on screen, not from the fetched rows, so a click just saved is included
// without another query.
void OMasqueQcmMatrice::decompterLesPoints()
{
    QList<qcm::Question> questions;
    // The bounds also follow the matrices' real size, which may be smaller than the full grid
    // before initialiserMatrices has run.
    for (int r = 0; r < choixMatrix_->numberOfRows() && r < matRienMatrix_->numberOfRows(); ++r) {
        qcm::Question q;
        for (int j = 0; j < qcm::nombreCases && j < choixMatrix_->numberOfColumns(); ++j) {
            ui::MatrixCell c = choixMatrix_->cellAt(r, j);
            // A box that is on counts 0 when its text is not a number of points; a box that is off
            // keeps no value at all, which is not the same as 0.
            if (c.state() == 1)
                q.cases[size_t(j)] = qcm::lirePoints(c.text()).value_or(Decimal(0));
        }
        ui::MatrixCell c = matRienMatrix_->cellAt(r, 0);
        if (c.state() == 1)
            q.rien = qcm::lirePoints(c.text()).value_or(Decimal(0));
        questions << q;
    }
    oconstTPoints_->setText(qcm::titrePoints(qcm::total(questions)));
}

void OMasqueQcmMatrice::remplirMatrices() { traiterZone(1); }

void OMasqueQcmMatrice::viderMatrices() { traiterZone(0); }

// All three fields and the user's right are checked before the single write, so a refused entry
// leaves both grid and database as they were.
void OMasqueQcmMatrice::traiterZone(int etat)
{
    const QString texte = oconstTValue_->text().trimmed();
    if (texte.isEmpty())
        return alerter(QStringLiteral("Vous n'avez pas saisi de VALEUR !"));
    if (oconstTDebut_->text().trimmed().isEmpty())
        return alerter(QStringLiteral("Vous n'avez pas saisi de Zone DEBUT !"));
    if (oconstTFin_->text().trimmed().isEmpty())
        return alerter(QStringLiteral("Vous n'avez pas saisi de Zone FIN !"));
    const auto points = qcm::lirePoints(texte);
    if (!points)
        return alerter(QStringLiteral("La VALEUR %1 n'est pas un nombre de points (deux decimales au plus) !").arg(texte));
    const auto debut = qcm::lireQuestion(oconstTDebut_->text());
    const auto fin = qcm::lireQuestion(oconstTFin_->text());
    if (!debut || !fin)
        return alerter(QStringLiteral("La Zone doit aller de la question 1 a la question %1 !").arg(qcm::nombreQuestions));
    // Equal bounds pass and cover one question; a zone typed backwards, such as 10 to 5, ends here
    // with nothing written.
    if (*debut > *fin)
        return;
    if (!OMasqueQcm::verifierDroit(myMask))
        return;
    QAbstractButton* cible = matriceMatrix_->selectedCell();
    // With no radio button selected, the write goes to the boxes.
    const bool rien = cible && ui::Matrix::tag(cible) == 1;
    // After a version refusal, enregistrer has already read the grid again, so there is nothing to
    // restore here.
    if (!enregistrer(QStringLiteral("pLmdUpdEqcmZone"), {{QStringLiteral("eentkey"), myMask},
                                                          {QStringLiteral("ematdebut"), *debut},
                                                          {QStringLiteral("ematfin"), *fin},
                                                          {QStringLiteral("ematrien"), rien ? QStringLiteral("O") : QStringLiteral("N")},
                                                          {QStringLiteral("ematvaleur"), points->toVariant()},
                                                          {QStringLiteral("etat"), etat}}))
        return;
    myAction = etat ? QStringLiteral("AJOUTER") : QStringLiteral("SUPPRIMER");
    // The colon marks a zone: questions 5 to 10 filled in test 12 give "12-5:10-1-1" for the boxes
    // and "12-5:10-0-1" for the no-answer column.
    myPrimaryKey = QStringLiteral("%1-%2:%3-%4-%5").arg(myMask.toLongLong()).arg(*debut).arg(*fin).arg(rien ? 0 : 1).arg(etat);
    app()->repercuterMouchard(myPrimaryKey, kTable, myAction);
    app()->mettreAJourLesAutresModules(kTable);
    // The grid shows again what the database holds now.
    chercherMatricePourMasque(myMask);
    // Only the rows are read again, not the test itself: enregistrer has already moved the version
    // on.
    affecterMatrices();
}
