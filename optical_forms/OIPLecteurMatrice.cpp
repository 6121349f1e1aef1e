/*
 * Shows a mask as a grid, zones in rows and tracks or elements in columns, and saves each accepted
 * click at once. The order is initialiserEnvironnement, selectionnerColonnes, then
 * selectionnerEOD, which rebuilds the grid from the columns fetched and fills it with the mask's
 * rows. ouvrirMatrices unlocks the grid, and profilerMatrices then handles a click by calling
 * validerMatrices to write it and rafraichirMatrices to settle the cell. These three share
 * ligneClic_ and colonneClic_, while disposition_ links database rows to columns.
 */
#include "OIPLecteurMatrice.h"

#include "CadrillageView.h"
#include "HackedMatrix.h"
#include "OIPLecteurMasque.h"
#include "OIPedagogiqueLecteur.h"
#include "Superviseur.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueLecteur.h"

#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

using orm::RecordPtr;
using orm::SortOrdering;

namespace {

const QString kTable = QStringLiteral("VREL_MASQUE_MATRICE");

// Any value other than Bleu and Rouge is drawn black.
QColor couleur(masques::Couleur c)
{
    switch (c) {
    case masques::Couleur::Bleu: return Qt::blue;
    case masques::Couleur::Rouge: return Qt::red;
    default: return Qt::black;
    }
}

// A zone cell shows its value when assigned and nothing otherwise (the grid lines show through),
// yet it always takes a click; a cell assigned since the grid was built is drawn bordered.
class ZoneDelegate : public ui::CellMatrixDelegate {
public:
    ZoneDelegate(ui::CellMatrix* matrice, const OIPLecteurMatrice* grille) : ui::CellMatrixDelegate(matrice), matrice_(matrice), grille_(grille) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ui::CellMatrixModel* m = matrice_->matrixModel();
        // The view may ask for a position that the model does not hold, and cell must not be
        // called for it.
        if (!m->contains(index.row(), index.column()))
            return;
        const ui::CellData& d = m->cell(index.row(), index.column());
        if (d.state != 1)
            return;
        // drawRect paints its outline one pixel beyond the rectangle's width and height, so the
        // rectangle is cut by one on the right and bottom to keep the border inside the cell.
        const QRect r = option.rect.adjusted(0, 0, -1, -1);
        p->fillRect(r, QColor(214, 228, 250));
        if (grille_->estBordee(index.row(), index.column())) {
            p->setPen(QColor(60, 60, 60));
            p->drawRect(r);
        }
        p->setPen(Qt::black);
        p->drawText(r, Qt::AlignCenter, d.text);
    }

private:
    ui::CellMatrix* matrice_;
    const OIPLecteurMatrice* grille_;
};

QString texte(const RecordPtr& r, const char* cle) { return foundation::displayText(r->valueForKeyPath(QLatin1String(cle))); }
qlonglong entier(const RecordPtr& r, const char* cle) { return r->valueForKeyPath(QLatin1String(cle)).toLongLong(); }

} // namespace

OIPLecteurMatrice::OIPLecteurMatrice(OIPedagogiqueLecteur& fenetre, QObject* parent) : ControleurMatrice(parent), fenetre_(fenetre)
{
    Ui::OIPedagogiqueLecteur* f = fenetre.ui();
    ligneView_ = f->ligneView;
    colonneView_ = f->colonneView;
    choixView_ = f->choixView;
    // The fixed sizes come first because the header views are resized from these zones further
    // down. They leave room for the header cells: 90 wide in 100, and 92 high in 96.
    f->ligneZone->setFixedWidth(100);
    f->colonneZone->setFixedHeight(96);
    ligneMatrix_ = new HackedMatrix(ligneView_);
    colonneMatrix_ = new HackedMatrix(colonneView_);
    choixMatrix_ = new HackedMatrix(choixView_);
    ligneMatrix_->setObjectName(QStringLiteral("ligneMatrix"));
    colonneMatrix_->setObjectName(QStringLiteral("colonneMatrix"));
    choixMatrix_->setObjectName(QStringLiteral("choixMatrix"));
    // The header matrices must match the grid or the titles drift away from their cells: the row
    // titles share its height of 18, the column titles its width of 110, and all three get the
    // same spacing of 2. A row thus takes 18 + 2 = 20 pixels on both sides.
    ligneMatrix_->setCellSize({90, 18});
    colonneMatrix_->setCellSize({110, 92});
    choixMatrix_->setCellSize({110, 18});
    for (HackedMatrix* m : {ligneMatrix_, colonneMatrix_, choixMatrix_}) {
        m->setIntercellSpacing({2, 2});
        // A click on a cell must act on the grid and not open Qt's text editor.
        m->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    ligneView_->resize(f->ligneZone->width(), ligneView_->height());
    colonneView_->resize(colonneView_->width(), f->colonneZone->height());
    // This is a copy of the style, so the changes count only once setPrototype gives it back.
    ui::CellStyle entete = colonneMatrix_->prototype();
    entete.alignment = Qt::AlignCenter;
    entete.wraps = true;
    colonneMatrix_->setPrototype(entete);
    choixMatrix_->setCellKind(ui::CellKind::Button);
    choixMatrix_->setItemDelegate(new ZoneDelegate(choixMatrix_, this));

    // The value palette: one value per box of a zone.
    tagMatrix_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::PushButton, f->tagZone);
    tagMatrix_->setObjectName(QStringLiteral("tagMatrix"));
    const QList<masques::ValeurPalette> valeurs = masques::palette();
    for (int j = 0; j < valeurs.size(); ++j)
        tagMatrix_->addCell(0, j, valeurs[j].titre, valeurs[j].tag);
    // A value is selected from the start, so the first click on the grid already has one to
    // assign.
    tagMatrix_->selectCellAtRow(0, 0);
    f->tagZone->layout()->addWidget(tagMatrix_);

    lierMatrices(ligneMatrix_, colonneMatrix_, choixMatrix_);
    // Every click on the grid enters through profilerMatrices, with its row and column.
    connect(choixMatrix_, &ui::CellMatrix::action, this, &OIPLecteurMatrice::profilerMatrices);

    colonne1EOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("mparKey"))});
    // Elements are grouped by track, then by unit, then ordered within the unit.
    // initialiserMatrices passes them on in this order to the column layout.
    colonne2EOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("mparKey")), SortOrdering::ascending(QStringLiteral("mrueOrdre")),
                                  SortOrdering::ascending(QStringLiteral("mueCode")), SortOrdering::ascending(QStringLiteral("mrecOrdre")),
                                  SortOrdering::ascending(QStringLiteral("mecCode"))});
}

OIPLecteurMatrice::~OIPLecteurMatrice() = default;

Superviseur* OIPLecteurMatrice::app() const { return Superviseur::superviseur(); }

void OIPLecteurMatrice::load()
{
    myHRef = 349.0f;
    TVSetEnabled = true;
    // The grid starts closed: it can be looked at, but neither it nor the palette takes input
    // until ouvrirMatrices.
    choixMatrix_->setEnabled(false);
    tagMatrix_->setEnabled(false);
    fenetre_.ui()->ouvrirButton->setEnabled(true);
    fenetre_.ui()->fermerButton->setEnabled(false);
    // With myMask at 0, the next selectionnerEOD with a real key does not take the mask for the
    // one already shown.
    myKey = myYear = myLevel = myMask = 0;
    mySemestre = mySeparation = 0;
}

void OIPLecteurMatrice::initialiserEnvironnement()
{
    const RecordPtr diplome = app()->diplomeReference();
    myKey = diplome->valueForKey(QStringLiteral("fspnKey"));
    myYear = diplome->valueForKey(QStringLiteral("fannKey"));
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));
    QAbstractButton* c = fenetre_.oconstTSemestre()->selectedCell();
    // The semester is the tag of the selected cell, or 0 without a selection, and both column
    // queries filter on it.
    mySemestre = c ? ui::Matrix::tag(c) : 0;
}

void OIPLecteurMatrice::selectionnerColonnes()
{
    selectionnerColonnes1();
    selectionnerColonnes2();
}

void OIPLecteurMatrice::selectionnerColonnes1()
{
    // Only tracks marked valid ('O') in this programme, semester and year. The values fill the
    // placeholders in order: myKey, mySemestre, myYear.
    colonne1EOD.setObjectArray(app()->superDataBus()->fetchArray(
        QStringLiteral("VrelMaquetteRepartitionSem"),
        QStringLiteral("toVrelMaquetteParcours.fspnKey = %@ and toVrelMaquetteParcours.mparValidite = 'O' and toVrelMaquetteSemestre.msemOrdre = %d "
                       "and fannKey = %@"),
        {myKey, mySemestre, myYear}, {}));
}

void OIPLecteurMatrice::selectionnerColonnes2()
{
    // Only elements whose type has mtecChoix at 'O' become columns.
    colonne2EOD.setObjectArray(app()->superDataBus()->fetchArray(
        QStringLiteral("VVrelMaquetteEc"), QStringLiteral("fspnKey = %@ and msemOrdre = %d and fannKey = %@ and toVrelMaquetteTypeEc.mtecChoix = 'O'"),
        {myKey, mySemestre, myYear}, {}));
}

void OIPLecteurMatrice::selectionnerEOD(const QVariant& mentKey)
{
    // The mask already shown is not rebuilt. A null key converts to 0, so right after load it also
    // stops here.
    if (mentKey.toLongLong() == myMask.toLongLong())
        return;
    myMask = mentKey;
    // The order matters: the old cells go first, the new ones are created from the fetched
    // columns, and only then can the mask's rows be placed in them.
    nettoyerMatrices();
    initialiserMatrices();
    chercherMatricePourMasque(mentKey);
    affecterMatrices();
}

void OIPLecteurMatrice::chercherMatricePourMasque(const QVariant& mentKey)
{
    matriceEOD.setObjectArray(app()->superDataBus()->fetchArray(QStringLiteral("VrelMasqueMatrice"), QStringLiteral("mentKey = %@"), {mentKey}, {}));
}

void OIPLecteurMatrice::nettoyerMatrices()
{
    nettoyerMatriceLigne(ligneMatrix_, ligneView_, myHRef, 1);
    nettoyerMatriceColonne(colonneMatrix_, colonneView_, 1);
    // The central grid is cleaned last because its position and size are taken from the two
    // headers.
    nettoyerMatriceCentrale(choixMatrix_, choixView_, float(colonneView_->width()), float(ligneView_->height()), float(colonneMatrix_->x()),
                            float(ligneMatrix_->y()));
    bordees_.clear();
    // The lit positions refer to cells that are gone; -1 tells profilerMatrices that there is
    // nothing to switch off.
    ligneAllumee_ = colonneAllumee_ = -1;
}

void OIPLecteurMatrice::initialiserMatrices()
{
    // One row already exists after the cleaning, hence the minus one. The columns follow the same
    // rule: the first is reused, so three columns need two additions.
    ligneMatrix_->addRows(masques::nombreZones - 1);
    choixMatrix_->addRows(masques::nombreZones - 1);
    for (int r = 0; r < masques::nombreZones; ++r) {
        ui::MatrixCell entete = ligneMatrix_->cellAt(r, 0);
        entete.setText(masques::titreZone(r + 1));
        // Zones are numbered from 1 and rows from 0, so row 0 carries tag 1. validerMatrices sends
        // this tag as mmatligne.
        entete.setTag(r + 1);
    }

    QList<masques::ColonneParcours> parcours;
    for (const RecordPtr& p : colonne1EOD.displayedObjects())
        parcours << masques::ColonneParcours{entier(p, "mrsemKey"), entier(p, "mparKey"), texte(p, "toVrelMaquetteParcours.mparCode"),
                                             texte(p, "toVrelMaquetteParcours.mparLibelle")};
    // The elements' rows carry their track's key: its code comes from the tracks already read.
    QHash<qlonglong, QString> codes;
    for (const masques::ColonneParcours& p : parcours)
        codes.insert(p.mparKey, p.mparCode);
    QList<masques::ColonneElement> elements;
    // An element whose track is not among those read gets an empty code, since value() returns a
    // default for an unknown key.
    for (const RecordPtr& e : colonne2EOD.displayedObjects())
        elements << masques::ColonneElement{codes.value(entier(e, "mparKey")), entier(e, "mueKey"),  texte(e, "mueCode"),   entier(e, "mrecKey"),
                                            entier(e, "mrecOrdre"),             texte(e, "mecCode"), texte(e, "mecLibelle")};
    disposition_ = masques::disposerColonnes(parcours, elements);
    for (int j = 0; j < disposition_.colonnes.size(); ++j) {
        if (j > 0) {
            colonneMatrix_->addColumn();
            choixMatrix_->addColumn();
        }
        const masques::Colonne& c = disposition_.colonnes[j];
        ui::MatrixCell entete = colonneMatrix_->cellAt(0, j);
        initialiserCellule(entete, colonneMatrix_->font(), c.fondNoir ? QColor(Qt::black) : QColor(), couleur(c.texte), false, true);
        entete.setText(c.titre);
        // The tag identifies what the column stands for; validerMatrices sends it as mmatvaleur.
        entete.setTag(int(c.tag));
    }
    // Kept for interpreterClic, which needs it with the column number to judge a click.
    mySeparation = disposition_.separation;
    dimensionnerMatrices();
}

void OIPLecteurMatrice::dimensionnerMatrices()
{
    dimensionnerMatriceLigne(ligneMatrix_, ligneView_, myHRef);
    dimensionnerMatriceColonne(colonneMatrix_, colonneView_);
    // Sized after the headers, whose width and height it takes over; calling it earlier would use
    // their old sizes.
    dimensionnerMatriceCentrale(choixMatrix_, choixView_, float(colonneView_->width()), float(ligneView_->height()), float(colonneMatrix_->x()),
                                float(ligneMatrix_->y()));
    choixView_->setCoordonnees(choixMatrix_);
    for (HackedMatrix* m : {ligneMatrix_, colonneMatrix_, choixMatrix_})
        rafraichirMatrice(m);
}

void OIPLecteurMatrice::affecterMatrices()
{
    // The rows of the mask once, each put in the columns that show it.
    for (const RecordPtr& a : matriceEOD.displayedObjects()) {
        // A row whose zone has no line in the grid is skipped.
        const auto ligne = masques::ligneDeZone(a->valueForKey(QStringLiteral("mmatLigne")).toInt());
        if (!ligne)
            continue;
        // The field names are misleading: mmatColonne holds the value shown in the cell, while
        // mmatValeur with mmatType determines the grid columns. A row with mmatColonne 3 therefore
        // puts "3" in each column returned by colonnesDeAffectation, not in column 3.
        const int valeur = a->valueForKey(QStringLiteral("mmatColonne")).toInt();
        for (int c : masques::colonnesDeAffectation(disposition_, entier(a, "mmatValeur"), texte(a, "mmatType"))) {
            ui::MatrixCell cellule = choixMatrix_->cellAt(*ligne, c);
            cellule.setTag(valeur);
            cellule.setState(1);
            cellule.setText(QString::number(valeur));
        }
    }
    // What comes from the database is drawn without a border; only cells assigned by a click after
    // this point get one.
    bordees_.clear();
    choixMatrix_->viewport()->update();
}

// The enabled state of the grid is itself the open flag, so there is no second variable to keep in
// step.
bool OIPLecteurMatrice::estOuverte() const { return choixMatrix_->isEnabled(); }

void OIPLecteurMatrice::ouvrirMatrices()
{
    if (!app()->aDroitPourAction(QStringLiteral("ddipIpedagogiques"))) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
        return;
    }
    if (fenetre_.oconstEOD.count() == 0 || !fenetre_.oconstEOD.selectedObject()) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas de Masque de selectionne !"), QStringLiteral("OK"));
        return;
    }
    // With neither tracks nor elements there is nothing to assign, and the grid stays closed
    // without a message.
    if (colonne1EOD.count() == 0 && colonne2EOD.count() == 0)
        return;
    // Locks the semester cells and the mask buttons, so that they cannot change the mask while the
    // grid is being edited. fermerMatrices undoes this.
    fenetre_.toOIPLecteurMasque()->setTVEnabled(false);
    fenetre_.ui()->fermerButton->setEnabled(true);
    choixMatrix_->setEnabled(true);
    tagMatrix_->setEnabled(true);
}

void OIPLecteurMatrice::fermerMatrices()
{
    fenetre_.toOIPLecteurMasque()->setTVEnabled(true);
    fenetre_.ui()->fermerButton->setEnabled(false);
    choixMatrix_->setEnabled(false);
    tagMatrix_->setEnabled(false);
}

void OIPLecteurMatrice::profilerMatrices(int ligne, int colonne)
{
    if (!estOuverte() || !choixMatrix_->matrixModel()->contains(ligne, colonne))
        return;
    // Stored before anything else because validerMatrices and rafraichirMatrices find the clicked
    // cell through these two fields.
    ligneClic_ = ligne;
    colonneClic_ = colonne;
    // The previous row and column titles are switched off before the new ones are lit, so only one
    // of each stays highlighted.
    if (ligneAllumee_ >= 0)
        ligneMatrix_->highlightCell(false, ligneAllumee_, 0);
    if (colonneAllumee_ >= 0)
        colonneMatrix_->highlightCell(false, 0, colonneAllumee_);
    ligneMatrix_->highlightCell(true, ligne, 0);
    ligneMatrix_->selectCell(ligne, 0);
    colonneMatrix_->highlightCell(true, 0, colonne);
    colonneMatrix_->selectCell(0, colonne);
    ligneAllumee_ = ligne;
    colonneAllumee_ = colonne;

    ui::MatrixCell cellule = choixMatrix_->cellAt(ligne, colonne);
    QAbstractButton* choisie = tagMatrix_->selectedCell();
    // The cell has already changed state when this runs: 1 means the click has just assigned it, 0
    // that it has just cleared it. Both the palette's value and the cell's own are passed, and
    // clic.valeur is the one to save.
    const masques::Clic clic = masques::interpreterClic(colonne, mySeparation, cellule.state(), choisie ? ui::Matrix::tag(choisie) : 0, cellule.tag());
    const bool sauve = validerMatrices(clic.valeur);
    // The audit entry and the notice to the other modules follow a successful save only; a refused
    // or failed click leaves no trace there.
    if (sauve) {
        myPrimaryKey = masques::cleMouchard(myMask.toLongLong(), ligneMatrix_->cellAt(ligne, 0).tag(), clic.valeur, colonneMatrix_->cellAt(0, colonne).tag());
        app()->repercuterMouchard(myPrimaryKey, kTable, clic.action);
        app()->mettreAJourLesAutresModules(kTable);
    }
    rafraichirMatrices(sauve);
}

bool OIPLecteurMatrice::validerMatrices(int valeur)
{
    // The click is interpreted again to get its type, state and refusal. The value is already
    // settled, so it is passed both as the palette's and as the cell's.
    const masques::Clic clic = masques::interpreterClic(colonneClic_, mySeparation, choixMatrix_->cellAt(ligneClic_, colonneClic_).state(), valeur, valeur);
    if (clic.refuse) {
        ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("Cette COLONNE est INTERDITE"), QStringLiteral("OK"));
        return false;
    }
    // The right may have gone since the grid was opened.
    if (!app()->aDroitPourAction(QStringLiteral("ddipIpedagogiques"))) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
        return false;
    }
    // Holds the type only for the time of the call; after a success profilerMatrices replaces it
    // with the audit key.
    myPrimaryKey = clic.type;
    myKeysArray = {QStringLiteral("mentkey"), QStringLiteral("mmatligne"), QStringLiteral("mmatcolonne"),
                   QStringLiteral("mmatvaleur"), QStringLiteral("mmattype"), QStringLiteral("etat")};
    // Same order as the names above, since the loop pairs them by index. As in affecterMatrices,
    // the chosen value goes to mmatcolonne and the column's tag to mmatvaleur.
    myObjectsArray = {myMask, ligneMatrix_->cellAt(ligneClic_, 0).tag(), valeur, colonneMatrix_->cellAt(0, colonneClic_).tag(), clic.type, clic.etat};
    QVariantMap arguments;
    for (int i = 0; i < myKeysArray.size(); ++i)
        arguments.insert(myKeysArray[i], myObjectsArray[i]);
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdUpdMmatrice"), arguments);
}

void OIPLecteurMatrice::rafraichirMatrices(bool sauve)
{
    ui::MatrixCell cellule = choixMatrix_->cellAt(ligneClic_, colonneClic_);
    if (!sauve) {
        // Not saved: the cell is put back as it was, so that the grid shows what the database holds.
        cellule.setState(cellule.state() ? 0 : 1);
    } else if (cellule.state() == 1) {
        // The cell takes over the palette's tag and title, so it shows the new value without
        // reading the mask again.
        QAbstractButton* choisie = tagMatrix_->selectedCell();
        cellule.setTag(choisie ? ui::Matrix::tag(choisie) : 0);
        cellule.setText(choisie ? choisie->text() : QString());
        bordees_.insert({ligneClic_, colonneClic_});
    } else {
        // A cleared cell loses its value and its border, so nothing of the former assignment
        // remains to be drawn or sent.
        cellule.setTag(0);
        cellule.setText(QString());
        bordees_.remove({ligneClic_, colonneClic_});
    }
    // The borders are kept in bordees_, outside the model, so the view has to be told to repaint.
    choixMatrix_->viewport()->update();
}
