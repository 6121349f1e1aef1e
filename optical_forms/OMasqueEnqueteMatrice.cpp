/*
 * Shows the questions of a survey as a grid, lets them be typed and saves them as one batch.
 * Selecting a survey leads to relire, which empties the matrices, rebuilds them at full size,
 * fetches the questions and fills them in. myMask holds the survey shown and myVersion the version
 * it was read at; a save sends that version and moves it on, while a refusal for a stale version
 * reads the grid again. load closes the typing, and initialiserOConstBoutons(true) opens it.
 */
#include "OMasqueEnqueteMatrice.h"

#include "CadrillageView.h"
#include "HackedMatrix.h"
#include "OMasqueEnquete.h"
#include "ReglesEnquete.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "access/EditingContext.h"
#include "foundation/Value.h"
#include "ui_OMasqueEnquete.h"

#include <QScrollArea>
#include <QScrollBar>

using orm::RecordPtr;

namespace {
const QString kTable = QStringLiteral("VREL_ENQUETE_MATRICE");
// Index 0 is the label and index k + 1 the answer column k, an offset shared by the filling and
// the checking.
const char* const kAttributs[] = {"qmatLibelle", "qmatColonne1", "qmatColonne2", "qmatColonne3", "qmatColonne4"};

// The scroll area that holds a view.
QScrollArea* zoneDe(QWidget* vue)
{
    // Climbs from the view through its parents, since a scroll area holds its content inside a
    // viewport. The constructor uses the result without a test, so the views must sit in scroll
    // areas.
    for (QWidget* w = vue; w; w = w->parentWidget())
        if (auto* s = qobject_cast<QScrollArea*>(w))
            return s;
    return nullptr;
}
} // namespace

OMasqueEnqueteMatrice::OMasqueEnqueteMatrice(OMasqueEnquete& fenetre, QObject* parent) : ControleurMatrice(parent), fenetre_(fenetre)
{
    Ui::OMasqueEnquete* f = fenetre.ui();
    selectionView_ = f->selectionView;
    zoneView_ = f->zoneView;
    ligneView_ = f->ligneView;
    colonneView_ = f->colonneView;
    choixView_ = f->choixView;
    f->selectionZone->setFixedWidth(26);
    f->zoneZone->setFixedWidth(34);
    f->ligneZone->setFixedWidth(260);
    f->colonneZone->setFixedHeight(24);
    selectionMatrix_ = new HackedMatrix(selectionView_);
    zoneMatrix_ = new HackedMatrix(zoneView_);
    ligneMatrix_ = new HackedMatrix(ligneView_);
    colonneMatrix_ = new HackedMatrix(colonneView_);
    choixMatrix_ = new HackedMatrix(choixView_);
    selectionMatrix_->setObjectName(QStringLiteral("selectionMatrix"));
    zoneMatrix_->setObjectName(QStringLiteral("zoneMatrix"));
    ligneMatrix_->setObjectName(QStringLiteral("ligneMatrix"));
    colonneMatrix_->setObjectName(QStringLiteral("colonneMatrix"));
    choixMatrix_->setObjectName(QStringLiteral("choixMatrix"));
    // The four matrices with question rows share a height of 18, and the spacing of 2 set below,
    // so that a question lines up across them; the headings and the answers share the width of 130
    // so that their columns do.
    selectionMatrix_->setCellSize({20, 18});
    zoneMatrix_->setCellSize({28, 18});
    ligneMatrix_->setCellSize({250, 18});
    colonneMatrix_->setCellSize({130, 20});
    choixMatrix_->setCellSize({130, 18});
    for (HackedMatrix* m : {selectionMatrix_, zoneMatrix_, ligneMatrix_, colonneMatrix_, choixMatrix_})
        m->setIntercellSpacing({2, 2});
    selectionMatrix_->setCellKind(ui::CellKind::Button);
    for (HackedMatrix* m : {zoneMatrix_, colonneMatrix_, selectionMatrix_})
        m->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The labels and the answers are typed in their cells.
    for (HackedMatrix* m : {ligneMatrix_, choixMatrix_}) {
        // Set on the prototype so that the cells added later by initialiserMatrices can be typed
        // in too.
        ui::CellStyle s = m->prototype();
        s.editable = true;
        m->setPrototype(s);
        // The matrix's first cell was made before: the first question is typed in as well.
        m->cellAt(0, 0).setStyle(s);
    }
    lierMatrices(zoneMatrix_, colonneMatrix_, choixMatrix_);
    // The selection and label columns follow the answers up and down.
    QScrollBar* centre = zoneDe(choixView_)->verticalScrollBar();
    for (QWidget* v : {selectionView_, ligneView_}) {
        // Linking both ways does not go round for ever: a QScrollBar emits valueChanged only when
        // its value really changes.
        QScrollBar* b = zoneDe(v)->verticalScrollBar();
        connect(centre, &QScrollBar::valueChanged, b, &QScrollBar::setValue);
        connect(b, &QScrollBar::valueChanged, centre, &QScrollBar::setValue);
    }
}

OMasqueEnqueteMatrice::~OMasqueEnqueteMatrice() = default;

Superviseur* OMasqueEnqueteMatrice::app() const { return Superviseur::superviseur(); }

void OMasqueEnqueteMatrice::load()
{
    myHRef = 435.0f;
    TVSetEnabled = true;
    myMask = 0;
    // The tick matrix is left out, so questions can be ticked for the export while the typing is
    // closed.
    for (HackedMatrix* m : {zoneMatrix_, ligneMatrix_, colonneMatrix_, choixMatrix_})
        m->setEnabled(false);
}

// Opens or closes the typing; the numbers and the headings stay disabled, as load left them.
void OMasqueEnqueteMatrice::initialiserOConstBoutons(bool on)
{
    ligneMatrix_->setEnabled(on);
    choixMatrix_->setEnabled(on);
}

// No separate flag exists: the grid counts as open while the answer matrix is enabled.
bool OMasqueEnqueteMatrice::estOuverte() const { return choixMatrix_->isEnabled(); }

// Skips the reading when the same survey is shown at the same version, or when its grid is open
// and typed text would be lost. With 7 read and 8 on the record, a closed grid is read again and
// an open one is left alone. A different survey is read even if the grid is open.
void OMasqueEnqueteMatrice::selectionnerEOD(const QVariant& qentKey)
{
    // The row count tells a built grid from the bare one made by the constructor, which has to be
    // filled whatever the key.
    const bool meme = qentKey.toLongLong() == myMask.toLongLong() && selectionMatrix_->numberOfRows() == enquetes::nombreQuestions;
    const qlonglong version = versionChargee(fenetre_.enquete(), QStringLiteral("qentVersion"));
    if (meme && (version == myVersion || estOuverte()))
        return;
    relire(qentKey, version, meme);
}

// Reads the grid again without the tests of selectionnerEOD, so it replaces typed text even while
// the grid is open.
void OMasqueEnqueteMatrice::recharger()
{
    const RecordPtr e = fenetre_.enquete();
    if (!e)
        return;
    // Invalidated first, so that the version taken below is not the stale one held by the record.
    if (app()->superEditingContext())
        app()->superEditingContext()->invalidate(e);
    relire(e->valueForKey(QStringLiteral("qentKey")), versionChargee(e, QStringLiteral("qentVersion")), true);
}

void OMasqueEnqueteMatrice::relire(const QVariant& qentKey, qlonglong version, bool garderCoches)
{
    // The questions ticked for the export stay ticked when the same survey is read again.
    QList<int> cochees;
    // With garderCoches false the loop does not start, so the ticks of one survey are not carried
    // over to another.
    for (int r = 0; garderCoches && r < selectionMatrix_->numberOfRows(); ++r)
        if (selectionMatrix_->cellAt(r, 0).state() == 1)
            cochees << r;
    myMask = qentKey;
    // Taken before the questions are read: a save made in between is refused, not missed.
    myVersion = version;
    // The order matters: the rebuilding counts on matrices cut back to one row and one column, and
    // the filling needs the rows to be there.
    nettoyerMatrices();
    initialiserMatrices();
    chercherMatricePourMasque(qentKey);
    affecterMatrices();
    // Put back last, since initialiserMatrices sets the ticks to 0.
    for (int r : cochees)
        selectionMatrix_->cellAt(r, 0).setState(1);
}

void OMasqueEnqueteMatrice::chercherMatricePourMasque(const QVariant& qentKey)
{
    matriceEOD.setObjectArray(app()->superDataBus()->fetchArray(QStringLiteral("VrelEnqueteMatrice"), QStringLiteral("qentKey = %@"), {qentKey}, {}));
}

void OMasqueEnqueteMatrice::nettoyerMatrices()
{
    nettoyerMatriceLigne(selectionMatrix_, selectionView_, myHRef, 1);
    nettoyerMatriceLigne(zoneMatrix_, zoneView_, myHRef, 1);
    nettoyerMatriceLigne(ligneMatrix_, ligneView_, myHRef, 1);
    nettoyerMatriceColonne(colonneMatrix_, colonneView_, 1);
    nettoyerMatriceCentrale(choixMatrix_, choixView_, float(colonneView_->width()), float(zoneView_->height()), float(colonneMatrix_->x()),
                            float(zoneMatrix_->y()));
}

void OMasqueEnqueteMatrice::initialiserMatrices()
{
    // One row is already there, so nombreQuestions - 1 are added; the columns below follow the
    // same rule, with none added for k = 0.
    for (HackedMatrix* m : {selectionMatrix_, zoneMatrix_, ligneMatrix_, choixMatrix_})
        m->addRows(enquetes::nombreQuestions - 1);
    for (int r = 0; r < enquetes::nombreQuestions; ++r) {
        selectionMatrix_->cellAt(r, 0).setState(0);
        selectionMatrix_->cellAt(r, 0).setTag(r + 1);
        // The tag is the question number, which validerMatrices sends as qmatligne and the export
        // reads too: row 4 shows "05" and has the tag 5.
        ui::MatrixCell numero = zoneMatrix_->cellAt(r, 0);
        numero.setText(QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0')));
        numero.setTag(r + 1);
        ligneMatrix_->cellAt(r, 0).setText(QString());
        ligneMatrix_->cellAt(r, 0).setTag(0);
    }
    for (int k = 0; k < enquetes::nombreReponses; ++k) {
        if (k > 0) {
            colonneMatrix_->addColumn();
            choixMatrix_->addColumn();
        }
        ui::MatrixCell entete = colonneMatrix_->cellAt(0, k);
        entete.setText(QStringLiteral("  Case %1").arg(k + 1, 2, 10, QLatin1Char('0')));
        entete.setTag(k + 1);
    }
    for (int r = 0; r < enquetes::nombreQuestions; ++r)
        for (int k = 0; k < enquetes::nombreReponses; ++k) {
            choixMatrix_->cellAt(r, k).setText(QString());
            choixMatrix_->cellAt(r, k).setTag(0);
        }
    // Sized once the rows and columns exist. The answers come last, because they are given the
    // width of the heading view and the height of the number view.
    dimensionnerMatriceLigne(selectionMatrix_, selectionView_, myHRef);
    dimensionnerMatriceLigne(zoneMatrix_, zoneView_, myHRef);
    dimensionnerMatriceLigne(ligneMatrix_, ligneView_, myHRef);
    dimensionnerMatriceColonne(colonneMatrix_, colonneView_);
    dimensionnerMatriceCentrale(choixMatrix_, choixView_, float(colonneView_->width()), float(zoneView_->height()), float(colonneMatrix_->x()),
                                float(zoneMatrix_->y()));
    choixView_->setCoordonnees(choixMatrix_);
    for (HackedMatrix* m : {selectionMatrix_, zoneMatrix_, ligneMatrix_, colonneMatrix_, choixMatrix_})
        rafraichirMatrice(m);
}

void OMasqueEnqueteMatrice::affecterMatrices()
{
    const KVAConversions& c = app()->conversions();
    for (const RecordPtr& q : matriceEOD.displayedObjects()) {
        // qmatLigne counts from 1 and the rows from 0, so question 1 goes to row 0. A number
        // outside the grid is skipped, and a question without a record keeps the empty text set by
        // initialiserMatrices.
        const int ligne = q->valueForKey(QStringLiteral("qmatLigne")).toInt() - 1;
        if (ligne < 0 || ligne >= enquetes::nombreQuestions)
            continue;
        ligneMatrix_->cellAt(ligne, 0).setText(c.recupererChaine(q->valueForKey(QLatin1String(kAttributs[0]))));
        for (int k = 0; k < enquetes::nombreReponses; ++k)
            choixMatrix_->cellAt(ligne, k).setText(c.recupererChaine(q->valueForKey(QLatin1String(kAttributs[k + 1]))));
    }
}

// Tests one row against the attributes it is stored in and stops at the first text refused.
bool OMasqueEnqueteMatrice::verifierConstantes(int ligne)
{
    if (!app()->valeurValide(ligneMatrix_->cellAt(ligne, 0).text(), QStringLiteral("VrelEnqueteMatrice.qmatLibelle")))
        return false;
    for (int k = 0; k < enquetes::nombreReponses; ++k)
        if (!app()->valeurValide(choixMatrix_->cellAt(ligne, k).text(), QStringLiteral("VrelEnqueteMatrice.") + QLatin1String(kAttributs[k + 1])))
            return false;
    return true;
}

// Saves the whole grid, blank rows included. The survey, the right and every row are tested before
// a call is built, so a wrong text in the last row still sends nothing.
bool OMasqueEnqueteMatrice::validerMatrices()
{
    // The selection may have moved since the grid was read; the rows belong to myMask and must not
    // be saved under another survey's right and version.
    const RecordPtr e = fenetre_.enquete();
    if (!e || e->valueForKey(QStringLiteral("qentKey")).toLongLong() != myMask.toLongLong())
        return false;
    // The right may have gone since the grid was opened.
    if (!OMasqueEnquete::droitEcriture(e->valueForKey(QStringLiteral("fannKey"))))
        return false;
    for (int r = 0; r < enquetes::nombreQuestions; ++r)
        if (!verifierConstantes(r))
            return false;
    // Paired by position with myObjectsArray, which holds three fixed values and then
    // nombreReponses answers: the seven names need 3 + 4 values, so a change to that constant has
    // to be matched here.
    myKeysArray = {QStringLiteral("qentkey"),      QStringLiteral("qmatligne"),    QStringLiteral("qmatlibelle"), QStringLiteral("qmatcolonne1"),
                   QStringLiteral("qmatcolonne2"), QStringLiteral("qmatcolonne3"), QStringLiteral("qmatcolonne4")};
    QList<QPair<QString, QVariantMap>> appels;
    for (int r = 0; r < enquetes::nombreQuestions; ++r) {
        myObjectsArray = {myMask, zoneMatrix_->cellAt(r, 0).tag(), ligneMatrix_->cellAt(r, 0).text()};
        for (int k = 0; k < enquetes::nombreReponses; ++k)
            myObjectsArray << choixMatrix_->cellAt(r, k).text();
        QVariantMap arguments;
        for (int i = 0; i < myKeysArray.size(); ++i)
            arguments.insert(myKeysArray[i], myObjectsArray[i]);
        // Each question moves the survey's version on: the next one carries what it leaves.
        arguments.insert(QStringLiteral("qentversion"), myVersion + r);
        appels << qMakePair(QStringLiteral("pLmdUpdQmatrice"), arguments);
    }
    // The whole grid is one save: a refused question leaves the survey's questions as they were.
    if (!app()->superDataBus()->executerProcedures(appels)) {
        // Another user saved the survey since: its questions as stored, to be typed again.
        if (refusPourVersion(app()->superDataBus()->myExecutedProcResult()))
            recharger();
        // After a refusal for another reason than the version, the typed text stays in the grid.
        return false;
    }
    // From version 7, row 0 sends 7, row 1 sends 8 and the last row 7 + nombreQuestions - 1, which
    // leaves 7 + nombreQuestions. Moved on only after success, since a refused batch leaves the
    // stored version alone. The record gets the same figure, so selectionnerEOD finds no
    // difference and does not read the grid again.
    myVersion += enquetes::nombreQuestions;
    // The header panel changes the survey from the same version.
    e->takeValueForKey(myVersion, QStringLiteral("qentVersion"));
    myPrimaryKey = foundation::displayText(myMask);
    app()->repercuterMouchard(myPrimaryKey, kTable, QStringLiteral("MODIFIER"));
    app()->mettreAJourLesAutresModules(kTable);
    return true;
}
