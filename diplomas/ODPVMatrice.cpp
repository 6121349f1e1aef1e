/*
 * Loads the jury grid of one semester placement, then computes, sorts, selects and exports its
 * rows. The context comes first, then steps 0 to 7 in order: thresholds and students, emptied
 * matrices, rows and columns, blank cells, saved diploma results, semester results, waiting
 * students, final colours and display. From then on the cells are the working data: their texts,
 * tags, states and backgrounds hold marks, bases, keys and flags. The award rules of diplome work
 * on a row copied from the cells by lireLigne and put back by ecrireLigne. A computed change
 * enables saving and blocks the reloading of another session.
 */
#include "ODPVMatrice.h"

#include "CadrillageView.h"
#include "HackedMatrix.h"
#include "KVADataBusOC.h"
#include "ODPVExportation.h"
#include "Superviseur.h"
#include "UtilPhoto.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_ODPVMatrice.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStringBuilder>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <tuple>

using diplome::Fond;
using foundation::Decimal;
using orm::Qualifier;
using orm::QualifierPtr;
using orm::RecordPtr;
using orm::SortOrdering;

namespace {

// The fields of a Rangee, declared to the base class in this order. Enumerators such as Clef, Etat
// or Note1 index a row by position, so the names and the enumerators have to keep the same order:
// moving one alone would make every reader take a neighbouring field.
const char* const kNomsChamps[] = {"laClef", "idiplNumero", "etudNumero", "fspnKey", "fannKey", "leParcours", "leSemestre", "lEtat",
                                   "laDispense", "leBlocage", "laBase", "laNote1", "laMention1", "lAbsence1", "laNote2", "laMention2",
                                   "lAbsence2", "idiplAnneeSuivie", "laVersion"};

// The size of a central cell. Its height is shared by every matrix that has one row per student,
// which keeps a student's cells on one line across the matrices.
const QSize kCellule(52, 18);

// The exemption codes that placerResultat shows in orange: 4 to 6 and 12 to 15, so 5 answers true,
// 7 and 11 answer false.
bool dispenseDeResultat(int code) { return (code >= 4 && code <= 6) || (code >= 12 && code <= 15); }

// A cell's look read in place: tens of thousands of cells are read at each loading and computation.
const ui::CellStyle& allure(const ui::MatrixCell& cellule)
{
    // The function answers a reference, so a cell without a matrix or outside the model needs a
    // style that outlives the call: this shared default one.
    static const ui::CellStyle aucune;
    const ui::CellMatrixModel* m = cellule.matrix() ? cellule.matrix()->matrixModel() : nullptr;
    return m && m->contains(cellule.row(), cellule.column()) ? m->style(cellule.row(), cellule.column()) : aucune;
}

// Changes the background and keeps the rest of the look. The style is copied before it is changed,
// because allure gives the one the model holds.
void peindre(ui::MatrixCell cellule, const QColor& fond)
{
    if (allure(cellule).background == fond)
        return;
    ui::CellStyle s = allure(cellule);
    s.background = fond;
    cellule.setStyle(s);
}

// A mark with two decimals, each different mark written once: a grid shows a few hundred of them.
QString deuxDecimales(double x)
{
    // One cache for the whole run of the program. A mark of 12.5 is written "12.50", with a point,
    // and doitPreceder relies on that point when it reads the text back as a number.
    static QHash<quint64, QString> textes;
    return texteMemorise(textes, x, [](double y) { return QString::asprintf("%.2f", y); });
}

// The state of a row's first cell, read in place.
int etatDe(const HackedMatrix* m, int r)
{
    // A cell the model does not hold yet counts as switched off.
    const ui::CellMatrixModel* modele = m->matrixModel();
    return modele->contains(r, 0) ? modele->cell(r, 0).state : 0;
}

// Writes only when the cell is transparent; step 7 may have left the title boxes so at an earlier
// loading.
void rendreOpaque(ui::MatrixCell cellule)
{
    if (allure(cellule).transparent)
        cellule.setTransparent(false);
}

// The counterpart of peindre for the text colour. Violet rows show their selection this way, since
// their background must stay.
void peindreTexte(ui::MatrixCell cellule, const QColor& texte)
{
    ui::CellStyle s = cellule.style();
    s.textColor = texte;
    cellule.setStyle(s);
}

} // namespace

// Builds the panel, gives each matrix its first cells, fills the pop-ups and connects the actions.
// The matrices are prepared before they are declared to the base class, and nettoyerConstantes
// comes last because it needs the panel.
ODPVMatrice::ODPVMatrice(QObject* parent) : GrilleJuryBase(parent)
{
    form_ = std::make_unique<Ui::ODPVMatrice>();
    auto* panneau = new PanneauGrille;
    panel_ = panneau;
    form_->setupUi(panel_);
    // The grid is closed by its quit action only, which belongs to the saving.
    panneau->quitter = [] {};
    // Has to be set before preparer runs, which puts this font in the prototype of each matrix;
    // profilerCellule compares the cells with it later.
    police_ = police(8);

    // Gives a matrix its kind, cell size and look, then its first row and columns. The prototype
    // is set before rows and columns are added, so that the cells added here come after it.
    const auto preparer = [this](HackedMatrix* m, QSize taille, int colonnes, ui::CellKind genre) {
        m->setCellKind(genre);
        m->setCellSize(taille);
        m->setIntercellSpacing(QSize(1, 1));
        ui::CellStyle s = m->prototype();
        s.font = police_;
        s.background = Qt::white;
        m->setPrototype(s);
        while (m->numberOfColumns() < colonnes)
            m->addColumn();
        // A matrix keeps at least one row, even without students. Steps 2 and 6 count on this
        // blank row and add one row less for the first student.
        if (m->numberOfRows() == 0)
            m->addRow();
        m->setAllowsEmptySelection(true);
        m->move(0, 0);
        m->sizeToCells();
    };
    // The matrices with one row per student all take the same height. The central, parallel and
    // column header matrices share the same width too, so that a semester stays in one column.
    preparer(form_->ligneMatrix, {250, kCellule.height()}, 1, ui::CellKind::TextField);
    preparer(form_->attenteMatrix, {14, kCellule.height()}, 1, ui::CellKind::Button);
    preparer(form_->titreMatrix, {14, kCellule.height()}, 1, ui::CellKind::Button);
    preparer(form_->diplomeMatrix, {44, kCellule.height()}, 4, ui::CellKind::TextField);
    preparer(form_->selectionMatrix, {14, kCellule.height()}, 1, ui::CellKind::Button);
    preparer(form_->choixMatrix, kCellule, 1, ui::CellKind::TextField);
    preparer(form_->idiplMatrix, kCellule, 1, ui::CellKind::TextField);
    preparer(form_->colonneMatrix, {kCellule.width(), 18}, 1, ui::CellKind::Button);
    preparer(form_->semestreMatrix, {kCellule.width(), 6}, 1, ui::CellKind::TextField);

    // Text and tag are paired by position, so both lists need the same length. The tag goes into
    // the item's data, where tagDe reads it.
    const auto items = [](QComboBox* c, const QStringList& textes, const QList<int>& tags) {
        for (int i = 0; i < textes.size(); ++i)
            c->addItem(textes[i], tags[i]);
    };
    // sessionChoisie reads the index of this pop-up and not its tag, so each tag has to stay equal
    // to its position.
    items(form_->choixSessionPUB, {QStringLiteral("Sans les Notes"), QStringLiteral("Notes Session 1"), QStringLiteral("Notes Session 2")},
          {0, 1, 2});
    items(form_->choixTriPUB, {QStringLiteral("Ordre de Chargement"), QStringLiteral("Resultats croissants"), QStringLiteral("Resultats decroissants")},
          {0, 1, 2});
    items(form_->choixExportPUB, {QStringLiteral("Affichage"), QStringLiteral("Deliberation")}, {0, 1});
    items(form_->choixContraintePUB, {QStringLiteral("Sans Contrainte"), QStringLiteral("Avec Contrainte")}, {0, 1});
    // The tags of this list start at 1, those of the two neighbouring options at 0; the award
    // rules receive the tag, not the index.
    items(form_->choixCompSelectionPUB, {QStringLiteral("Sans Regle de Selection"), QStringLiteral("Avec Regle de Selection")}, {1, 2});
    items(form_->choixCompAnnuellePUB, {QStringLiteral("Sans Compensation Annuelle"), QStringLiteral("Avec Compensation Annuelle")}, {0, 1});
    // The options start on tag 1.
    form_->choixContraintePUB->setCurrentIndex(1);
    // Tag 1 stands at index 0 in this list and at index 1 in the two others. load() sets the
    // remembered tags to 1 to agree with these choices.
    form_->choixCompSelectionPUB->setCurrentIndex(0);
    form_->choixCompAnnuellePUB->setCurrentIndex(1);

    // The exporter keeps the pointers and reads the matrices at each export, so it sees their
    // latest content without being told of changes.
    toODPVExportation_ = std::make_unique<ODPVExportation>(form_->ligneMatrix, form_->colonneMatrix, form_->choixMatrix,
                                                           form_->diplomeMatrix, form_->titreMatrix);
    connect(form_->choixExportButton, &QPushButton::clicked, this, &ODPVMatrice::afficherExportation);
    brancherSauvegarde();

    connect(form_->calculerButton, &QPushButton::clicked, this, &ODPVMatrice::calculerTout);
    connect(form_->viderButton, &QPushButton::clicked, this, &ODPVMatrice::viderTout);
    connect(form_->forcerButton, &QPushButton::clicked, this, &ODPVMatrice::forcerCalcul);
    connect(form_->tousButton, &QPushButton::clicked, this, &ODPVMatrice::selectionnerTout);
    connect(form_->aucunButton, &QPushButton::clicked, this, &ODPVMatrice::deselectionnerTout);
    connect(form_->choixTriButton, &QPushButton::clicked, this, &ODPVMatrice::changerTri);
    // The activated signal comes from a choice of the user, not from setCurrentIndex. The steps
    // can therefore reset the pop-ups without starting a sort or a new loading.
    connect(form_->choixTriPUB, &QComboBox::activated, this, [this] { changerTri(); });
    connect(form_->choixSessionButton, &QPushButton::clicked, this, &ODPVMatrice::afficherNotes);
    connect(form_->choixSessionPUB, &QComboBox::activated, this, [this] { afficherNotes(); });
    connect(form_->choixContraintePUB, &QComboBox::activated, this, [this] { changerContrainte(); });
    connect(form_->choixCompSelectionPUB, &QComboBox::activated, this, [this] { changerCompSelection(); });
    connect(form_->choixCompAnnuellePUB, &QComboBox::activated, this, [this] { changerCompAnnuelle(); });
    connect(form_->selectionMatrix, &ui::CellMatrix::action, this, [this](int r, int) { profilerSelection(r); });
    connect(form_->ligneMatrix, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            afficherPhoto(i.row());
    });

    // The first list holds the matrices with one row per student, the second those with one column
    // per semester, and the central matrix is also given on its own at the end. idiplMatrix is in
    // both lists because it doubles the central matrix cell for cell.
    declarerMatrices({{form_->ligneMatrix, form_->ligneView, 1}, {form_->attenteMatrix, form_->attenteView, 1},
                      {form_->titreMatrix, form_->titreView, 1}, {form_->diplomeMatrix, form_->diplomeView, 4},
                      {form_->selectionMatrix, form_->selectionView, 1}, {form_->choixMatrix, form_->choixView, 1},
                      {form_->idiplMatrix, form_->idiplView, 1}},
                     {{form_->colonneMatrix, form_->colonneView, 1}, {form_->semestreMatrix, form_->semestreView, 1},
                      {form_->idiplMatrix, form_->idiplView, 1}},
                     1, {form_->choixMatrix, form_->choixView, 1});
    // Keeps the order of kNomsChamps, on which the positions in a Rangee depend.
    QStringList noms;
    for (const char* nom : kNomsChamps)
        noms << QLatin1String(nom);
    declarerChamps(noms);
    suivreDefilement();
    etudiantEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelInscriptionEtudiant.adrNom")),
                                   SortOrdering::ascending(QStringLiteral("toVrelInscriptionEtudiant.adrPrenom"))});
    toUtilPhoto_ = std::make_unique<UtilPhoto>(panel_);
    nettoyerConstantes();
}

ODPVMatrice::~ODPVMatrice()
{
    toUtilPhoto_.reset(); // its panel belongs to ours
    // Takes the matrices down with the panel. The exporter still holds their addresses, so nothing
    // may call it after this line.
    delete panel_;
}

HackedMatrix* ODPVMatrice::ligneMatrix() const { return form_->ligneMatrix; }
HackedMatrix* ODPVMatrice::attenteMatrix() const { return form_->attenteMatrix; }
HackedMatrix* ODPVMatrice::titreMatrix() const { return form_->titreMatrix; }
HackedMatrix* ODPVMatrice::diplomeMatrix() const { return form_->diplomeMatrix; }
HackedMatrix* ODPVMatrice::selectionMatrix() const { return form_->selectionMatrix; }
HackedMatrix* ODPVMatrice::choixMatrix() const { return form_->choixMatrix; }
HackedMatrix* ODPVMatrice::idiplMatrix() const { return form_->idiplMatrix; }
HackedMatrix* ODPVMatrice::colonneMatrix() const { return form_->colonneMatrix; }
HackedMatrix* ODPVMatrice::semestreMatrix() const { return form_->semestreMatrix; }
// Looks the button up by its object name in the form; an unknown name gives null, which the caller
// has to test.
QPushButton* ODPVMatrice::bouton(const char* nom) const { return panel_->findChild<QPushButton*>(QLatin1String(nom)); }
QComboBox* ODPVMatrice::popUp(const char* nom) const { return panel_->findChild<QComboBox*>(QLatin1String(nom)); }

// ---------------------------------------------------------------------------------------------
// Context

void ODPVMatrice::load()
{
    // The reference size that steps 1, 2 and 6 pass on when they empty the matrices and size the
    // rows, so load() has to come before the first loading.
    myHRef = 460.0f;
    form_->choixMatrix->setEnabled(true);
    // The last tags taken into account by the three option pop-ups. Choosing the same option again
    // is recognised by them and does nothing.
    contrainte_ = compSelection_ = compAnnuelle_ = 1;
    toODPVExportation_->load();
    toODPVExportation_->loadNotifications();
}

void ODPVMatrice::loadNotifications() {}

// Takes the context from the diploma chosen in the Superviseur. Without a Superviseur or a chosen
// diploma it returns at once and the former context stays.
void ODPVMatrice::initialiserConstantes(int mrsemKey, int mparKey, const QString& libelle)
{
    Superviseur* s = Superviseur::superviseur();
    const RecordPtr d = s ? s->diplomeReference() : nullptr;
    if (!d)
        return;
    initialiserContexte(d->valueForKey(QStringLiteral("fspnKey")), d->valueForKey(QStringLiteral("fannKey")),
                        entier(d->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"))),
                        chaine(d->valueForKey(QStringLiteral("fdipCode"))),
                        chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fgraCode"))), mrsemKey, mparKey, libelle);
    // Replaces the shorter title that initialiserContexte has just set, so it has to come after
    // that call.
    panel_->setWindowTitle(QStringLiteral(">>>>>     P.V.   :   %1 %2 %3 %4 ; %5")
                               .arg(myGrade, QString::number(myLevel),
                                    chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipAbreviation"))),
                                    chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationSpecialisation.fspnLibelle"))), libelle));
}

// Sets the context from plain values, without needing a Superviseur. Every later query uses these
// fields, so they have to be set before step 0.
void ODPVMatrice::initialiserContexte(const QVariant& fspnKey, const QVariant& fannKey, int niveau, const QString& fdipCode,
                                      const QString& fgraCode, int mrsemKey, int mparKey, const QString& libelle)
{
    myKey = fspnKey;
    myYear = fannKey;
    myLevel = niveau;
    myCode = fdipCode;
    myGrade = fgraCode;
    myMrsemKey = mrsemKey;
    myMparKey = mparKey;
    // Two semesters per level: level 3 gives 6 columns, S 1 to S 6. The placement's own semester
    // is the last one.
    mySemestre = 2 * niveau;
    // A title at exactly this level makes the diploma one that awards a title. This decides
    // whether the title boxes are filled, computed and shown.
    const QList<RecordPtr> titres =
        chercher(QStringLiteral("VrelFormationTitre"), Qualifier::parse(QStringLiteral("fdipCode = %@ and fhabNiveau = %@"), {myCode, myLevel}));
    estDiplomant = !titres.isEmpty();
    // The key of the first title found, 0 when the diploma awards none at this level.
    myFtitKey = estDiplomant ? entier(titres.first()->valueForKey(QStringLiteral("ftitKey"))) : 0;
    panel_->setWindowTitle(QStringLiteral(">>>>>     P.V.   :   %1 %2 ; %3").arg(myGrade, QString::number(myLevel), libelle));
}

// Back to a grid without context. The window title is cleared as well, so the panel has to exist
// already.
void ODPVMatrice::nettoyerConstantes()
{
    myMentionArray_.clear();
    etudiantEOD_.setObjectArray({});
    etudiants_.clear();
    myKey = myYear = QVariant();
    myCode.clear();
    myGrade.clear();
    myLevel = myMrsemKey = myMparKey = mySemestre = myFtitKey = 0;
    estDiplomant = false;
    laLimite = laSession = leTri = 0;
    setVerrou({});
    panel_->setWindowTitle(QString());
}

void ODPVMatrice::viderListes() {}

void ODPVMatrice::executerEtape(int etape) { validerEtapeDe(*this, etape); }

// 0 shows no marks, 1 and 2 choose a session. Steps 4 and 5 test for 1 or 2 by name, so an empty
// choice (-1) also means no marks.
int ODPVMatrice::sessionChoisie() const { return form_->choixSessionPUB->currentIndex(); }

// Answers the tag of the chosen item, not its position. An unknown pop-up or an empty choice gives
// 0, which is also a real tag of several lists.
int ODPVMatrice::tagDe(const char* nom) const
{
    const QComboBox* c = popUp(nom);
    return c ? c->currentData().toInt() : 0;
}

// ---------------------------------------------------------------------------------------------
// Step 0

bool ODPVMatrice::validerEtape0()
{
    // A new loading starts in loading order, with nothing to save. Earlier changes are forgotten
    // here, before the first read.
    leTri = 0;
    yaDuChangement = false;
    form_->validerButton->setEnabled(false);
    for (QComboBox* c : {form_->choixTriPUB, form_->choixExportPUB})
        c->setCurrentIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{form_->choixTriPUB, form_->choixTriButton, form_->choixExportPUB, form_->choixExportButton})
        w->setEnabled(true);
    myMentionArray_.clear();
    etudiantEOD_.setObjectArray({});
    etudiants_.clear();

    KVADataBusOC* b = bus();
    // Read by increasing threshold. The award rules receive the thresholds in this order, so the
    // sort is part of the result.
    const QList<RecordPtr> mentions =
        b ? b->fetchSansMessageEntityName(QStringLiteral("VrelMaquetteMention"),
                                          Qualifier::parse(QStringLiteral("fspnKey = %@ and fannKey = %@"), {myKey, myYear}),
                                          {SortOrdering::ascending(QStringLiteral("mmenPlancher"))})
          : QList<RecordPtr>();
    // Without thresholds no mention can be worked out, and the loading stops on false. A null bus
    // ends here too, since it gives an empty list, which is why b is used without a test further
    // down.
    if (mentions.isEmpty()) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE"),
                       QStringLiteral("Il manque les mentions propres a cette formation - voir les constantes du BILAN..."), QStringLiteral("OK"));
        return false;
    }
    // A threshold that cannot be read as a number counts as 0, and the list keeps one entry per
    // mention record.
    for (const RecordPtr& m : mentions)
        myMentionArray_ << Decimal::fromVariant(m->valueForKey(QStringLiteral("mmenPlancher"))).value_or(Decimal());
    form_->calculerButton->setEnabled(true);

    // Only fills etudiants_; the rows are made from it in step 2, after step 1 has emptied the
    // matrices.
    lireEtudiants();

    // The highest lower title of the diploma bounds the constraint; ties by key, so that the
    // limit never depends on the order the database returns.
    const QList<RecordPtr> titres = b->fetchSansMessageEntityName(
        QStringLiteral("VrelFormationTitre"), Qualifier::parse(QStringLiteral("fdipCode = %@ and fhabNiveau < %@"), {myCode, myLevel}),
        {SortOrdering::descending(QStringLiteral("fhabNiveau")), SortOrdering::ascending(QStringLiteral("ftitKey"))});
    // The last semester under the constraint. At level 3, a lower title at level 1 gives 2 and one
    // at level 2 gives 4; without a lower title it is 2 * 3 - 2 = 4, the semesters of all the
    // levels below.
    laLimite = titres.isEmpty() ? 2 * myLevel - 2 : 2 * entier(titres.first()->valueForKey(QStringLiteral("fhabNiveau")));
    return true;
}

// The students' files and the placement's registrations streamed, no record made: the files in one
// read before the registrations that name them, the names then joined in memory.
void ODPVMatrice::lireEtudiants()
{
    // Emptied before the bus is tested, so that a failed read leaves no students of a former
    // loading.
    etudiants_.clear();
    KVADataBusOC* b = bus();
    if (!b)
        return;
    struct Fiche {
        int etud = 0;
        QString nom, prenom;
    };
    // The files by registration number (idiplNumero), the key by which the semester registrations
    // name them.
    QHash<int, Fiche> fiches;
    const orm::Entity& e = b->dataBusModel().entityOrThrow(QStringLiteral("VrelInscriptionEtudiant"));
    // The streamed rows are plain arrays indexed by attribute. The positions are looked up once
    // here and not for each row.
    const int iIdipl = e.attributeIndex(QStringLiteral("idiplNumero")), iEtud = e.attributeIndex(QStringLiteral("etudNumero")),
              iNom = e.attributeIndex(QStringLiteral("adrNom")), iPrenom = e.attributeIndex(QStringLiteral("adrPrenom"));
    // Only these attributes are asked for; lireFiche must use no other one unless it is added to
    // this list.
    const QStringList lusFiche{QStringLiteral("idiplNumero"), QStringLiteral("etudNumero"), QStringLiteral("adrNom"), QStringLiteral("adrPrenom")};
    const auto lireFiche = [&](const QVariant* v) { fiches.insert(entier(v[iIdipl]), {entier(v[iEtud]), chaine(v[iNom]), chaine(v[iPrenom])}); };
    b->parcourirEntityName(QStringLiteral("VrelInscriptionEtudiant"),
                           Qualifier::parse(QStringLiteral("fannKey = %@ and fspnKey = %@"), {myYear, myKey}), lireFiche, lusFiche);

    const orm::Entity& ins = b->dataBusModel().entityOrThrow(QStringLiteral("VrelInscriptionSemestre"));
    const int jIdipl = ins.attributeIndex(QStringLiteral("idiplNumero")), jDispense = ins.attributeIndex(QStringLiteral("imrsemDispense"));
    QList<QPair<int, int>> inscriptions; // idiplNumero, exemption
    // One entry per registration in the placement's semester and year. Those with exemption 1, 3,
    // 8, 9 or 99 are left out by the query itself and get no row.
    b->parcourirEntityName(
        QStringLiteral("VrelInscriptionSemestre"),
        Qualifier::parse(QStringLiteral("mrsemKey = %d and fannKey = %@ and (imrsemDispense != 1 and imrsemDispense != 3 and imrsemDispense != 8 "
                                        "and imrsemDispense != 9 and imrsemDispense != 99)"),
                         {myMrsemKey, myYear}),
        [&](const QVariant* v) { inscriptions.append({entier(v[jIdipl]), entier(v[jDispense])}); },
        {QStringLiteral("idiplNumero"), QStringLiteral("imrsemDispense")});

    // Registrations of another speciality or year placed here: their files in a read more, a few
    // hundred per read.
    std::vector<QualifierPtr> manquantes;
    // Keeps a registration number from being asked for twice when it comes back in the list.
    QSet<int> vues;
    for (const auto& [idipl, dispense] : inscriptions)
        if (!fiches.contains(idipl) && !vues.contains(idipl)) {
            vues.insert(idipl);
            manquantes.push_back(Qualifier::parse(QStringLiteral("idiplNumero = %d"), {idipl}));
        }
    constexpr size_t parLecture = 200;
    // Reads the files by groups, which bounds the length of each condition: 450 numbers make three
    // reads, of 200, 200 and 50.
    for (size_t debut = 0; debut < manquantes.size(); debut += parLecture) {
        const std::vector<QualifierPtr> ou(manquantes.begin() + ptrdiff_t(debut),
                                           manquantes.begin() + ptrdiff_t(std::min(manquantes.size(), debut + parLecture)));
        // A group of one is passed as it is, a larger one is joined by "or". The same lireFiche
        // completes the map.
        b->parcourirEntityName(QStringLiteral("VrelInscriptionEtudiant"), ou.size() == 1 ? ou.front() : Qualifier::orOf(ou), lireFiche, lusFiche);
    }

    etudiants_.reserve(inscriptions.size());
    for (const auto& [idipl, dispense] : inscriptions) {
        // A registration whose file was not found still gets an entry, with student number 0 and
        // empty names.
        const Fiche f = fiches.value(idipl);
        etudiants_.append({f.etud, dispense, f.nom, f.prenom});
    }
    // By name then first name, regardless of case, empty names last, equal ones in the order read.
    QList<QPair<QString, QString>> cles;
    // The upper-case names are made once per student, as the sort compares each of them many
    // times.
    cles.reserve(etudiants_.size());
    for (const Etudiant& x : std::as_const(etudiants_))
        cles.append({x.nom.toUpper(), x.prenom.toUpper()});
    // An empty text goes after any other, and two empty ones are equal. Answering 0 in that case
    // lets the first name, then the order read, decide.
    const auto comparer = [](const QString& a, const QString& b) {
        if (a.isEmpty() || b.isEmpty())
            return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? 1 : -1);
        return QString::compare(a, b, Qt::CaseSensitive);
    };
    // The positions are sorted and not the students, so the sort moves integers only and cles
    // keeps matching etudiants_ throughout.
    QList<int> ordre(etudiants_.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    std::stable_sort(ordre.begin(), ordre.end(), [&](int x, int y) {
        if (const int c = comparer(cles[x].first, cles[y].first); c != 0)
            return c < 0;
        return comparer(cles[x].second, cles[y].second) < 0;
    });
    QList<Etudiant> tries;
    tries.reserve(etudiants_.size());
    // Each position occurs once in ordre, so no student is moved twice; etudiants_ is replaced as
    // a whole right after.
    for (int i : ordre)
        tries.append(std::move(etudiants_[i]));
    etudiants_ = std::move(tries);
}

// ---------------------------------------------------------------------------------------------
// Step 1

void ODPVMatrice::validerEtape1()
{
    // Forgets the rows and everything read for them. The emptied sources make the next
    // placerSemestres read the database again, where a mere change of option uses what is in
    // memory.
    nbLignes_ = 0;
    sources_ = Sources();
    nettoyerMatrices(myHRef);
    // One row is left in each matrix after the cleaning, and it may carry the boxes of a former
    // student: they are made visible and switched off.
    for (HackedMatrix* m : {form_->attenteMatrix, form_->titreMatrix, form_->selectionMatrix}) {
        ui::MatrixCell c = m->cellAt(0, 0);
        c.setTransparent(false);
        c.setState(0);
    }
    // The tags go too: they hold the key and the saved state of the former result, which lireLigne
    // would otherwise read.
    for (int c = 0; c < 4; ++c) {
        ui::MatrixCell d = form_->diplomeMatrix->cellAt(0, c);
        d.setText(QString());
        d.setTag(0);
        d.setState(0);
    }
    // The strip and the parallel matrix keep one column too.
    for (HackedMatrix* m : {form_->semestreMatrix, form_->idiplMatrix}) {
        // Removes from index 1 on, so that cell (0, 0) stays and is cleaned below.
        m->removeRowsFrom(1);
        m->removeColumnsFrom(1);
        ui::MatrixCell c = m->cellAt(0, 0);
        c.setText(QString());
        c.setTag(0);
        c.setState(0);
        m->sizeToCells();
    }
}

// ---------------------------------------------------------------------------------------------
// Step 2

void ODPVMatrice::ajouterLigne(int r, int etud, const QString& nom, const QString& prenom, int dispense, bool attente)
{
    // Fills the header of row r and clears its boxes and diploma cells. The row must exist
    // already; the central cells are left to profilerLigneCentrale.
    ui::MatrixCell entete = form_->ligneMatrix->cellAt(r, 0);
    // For r = 2 and student 1204 the text begins with "3 - 1204 - ". The leading number keeps the
    // loading order, and doitPreceder reads it back from the text, so this layout must not change
    // alone.
    entete.setText(QString::number(r + 1) % QLatin1String(" - ") % QString::number(etud) % QLatin1String(" - ") % nom % QLatin1Char(' ')
                   % prenom);
    // The student number is the row's identity: results, titles and photo find the row by this
    // tag, whatever the current sorting. A blank row has 0.
    entete.setTag(etud);
    static const QColor blanc(Qt::white), rouge(Qt::red), noir(Qt::black), cyan(Qt::cyan), jaune(Qt::yellow), violet(fondViolet());
    const QColor* fond = &blanc;
    // Waiting students are written in red, the others in black. The exemption colours below take
    // over both background and text.
    const QColor* texte = attente ? &rouge : &noir;
    if (dispense == 1) {
        fond = &cyan;
        texte = &noir;
    } else if (dispense == 2) {
        fond = &jaune;
        texte = &noir;
    } else if (dispense == 20) {
        // This background has a meaning beyond the look: the export and profilerSelection
        // recognise these rows by it.
        fond = &violet;
        texte = &blanc;
    }
    initialiserCellule(entete, police_, *fond, *texte, false, false);
    // A new row's cells are empty already: only what differs is written.
    for (HackedMatrix* m : {form_->attenteMatrix, form_->titreMatrix, form_->selectionMatrix}) {
        ui::MatrixCell c = m->cellAt(r, 0);
        rendreOpaque(c);
        if (etatDe(m, r) != 0)
            c.setState(0);
    }
    const ui::CellMatrixModel* diplome = form_->diplomeMatrix->matrixModel();
    for (int c = 0; c < 4; ++c) {
        ui::MatrixCell d = form_->diplomeMatrix->cellAt(r, c);
        if (!diplome->contains(r, c) || !diplome->cell(r, c).text.isNull())
            d.setText(QString());
        // No saved result yet: the first two tags will hold the result's key, the last two its
        // state.
        d.setTag(0);
    }
}

void ODPVMatrice::validerEtape2()
{
    // Rows.
    if (etudiants_.size() > 1)
        ajouterLignes(int(etudiants_.size()) - 1);
    // With 30 students, 29 rows were added to the one left by step 1. With none, the count is 0
    // while one blank row stays in the matrices, so loops over students must use nbLignes_ and not
    // the number of rows.
    nbLignes_ = int(etudiants_.size());
    for (int i = 0; i < etudiants_.size(); ++i) {
        const Etudiant& x = etudiants_[i];
        ajouterLigne(i, x.etud, x.nom, x.prenom, x.dispense, false);
    }
    // The sizes are set once all the rows are there, and not after each one.
    for (const MatriceAlignee& a : matricesAlignees())
        a.matrice->sizeToCells();
    dimensionnerLignes(myHRef);

    // Columns: one per semester of the degree.
    HackedMatrix* entete = form_->colonneMatrix;
    // Step 1 left a single column, so level 3 adds 5 here. Only the difference is added.
    if (entete->numberOfColumns() < mySemestre)
        entete->addColumns(mySemestre - entete->numberOfColumns());
    entete->sizeToCells();
    // Has to precede the loop, which writes in the strip at the same column numbers as in the
    // header.
    alignerColonnes();
    for (int c = 0; c < mySemestre; ++c) {
        ui::MatrixCell h = entete->cellAt(0, c);
        h.setText(QStringLiteral("S %1").arg(c + 1));
        h.setTag(c + 1);
        // The last two semesters, those of the level itself, take a grey of their own: with 6
        // semesters, columns 4 and 5, that is S 5 and S 6.
        ui::MatrixCell bande = form_->semestreMatrix->cellAt(0, c);
        initialiserCellule(bande, police_, c >= mySemestre - 2 ? grisNiveau() : grisSemestre(), Qt::black, false, false);
    }
    // The central cells are profiled by step 3, which always follows.
    dimensionnerEntete();

    // The computation state of the placement chooses the session.
    form_->choixSessionPUB->setItemText(1, QStringLiteral("Notes Session 1 pour S %1").arg(mySemestre));
    form_->choixSessionPUB->setItemText(2, QStringLiteral("Notes Session 2 pour S %1").arg(mySemestre));
    const QList<RecordPtr> calcul =
        chercher(QStringLiteral("VrelBilanCalcul"),
                 Qualifier::parse(QStringLiteral("fspnKey = %@ and mrsemKey = %d and fannKey = %@"), {myKey, myMrsemKey, myYear}));
    // -1 stands for a placement without a computation record. States 0 and 1 lead to the marks of
    // session 1, state 2 to those of session 2, and any other value leaves the choice as it is.
    laSession = calcul.isEmpty() ? -1 : entier(calcul.first()->valueForKey(QStringLiteral("bcalEtat")));
    if (laSession == -1)
        form_->choixSessionPUB->setCurrentIndex(0);
    else if (laSession == 0 || laSession == 1)
        form_->choixSessionPUB->setCurrentIndex(1);
    else if (laSession == 2)
        form_->choixSessionPUB->setCurrentIndex(2);
    // Without a computation record the actions and matrices are switched off, the session pop-up
    // included. Step 0 has enabled some of them before, so this call has the last word.
    activerCalculs(laSession >= 0);
}

void ODPVMatrice::activerCalculs(bool oui)
{
    for (QWidget* w : std::initializer_list<QWidget*>{form_->calculerButton, form_->viderButton, form_->forcerButton, form_->tousButton,
                                                      form_->aucunButton, form_->choixSessionPUB, form_->choixSessionButton,
                                                      form_->choixTriPUB, form_->choixTriButton, form_->choixExportPUB,
                                                      form_->choixExportButton, form_->ligneMatrix, form_->attenteMatrix,
                                                      form_->titreMatrix, form_->selectionMatrix, form_->diplomeMatrix,
                                                      form_->colonneMatrix, form_->choixMatrix, form_->idiplMatrix})
        w->setEnabled(oui);
}

// Central and parallel cells of a row: empty, no key.
void ODPVMatrice::profilerLigneCentrale(int r)
{
    // Leaves a row ready to receive results: white cells with tag 0, which step 7 takes as the
    // sign of a semester without a result. The state of the parallel cell is the marker of the
    // award rules and starts at 0.
    for (int c = 0; c < form_->choixMatrix->numberOfColumns(); ++c) {
        profilerCellule(form_->choixMatrix->cellAt(r, c), c + 1, QString(), 0);
        profilerCellule(form_->idiplMatrix->cellAt(r, c), c + 1, QString(), 0);
        form_->idiplMatrix->cellAt(r, c).setState(0);
    }
}

// ---------------------------------------------------------------------------------------------
// Step 3

void ODPVMatrice::profilerCellule(ui::MatrixCell cellule, int type, const QString& valeur, int cle)
{
    // Tens of thousands of cells at each loading, most of them already as they should be: what
    // differs is written, and the colours are made once.
    static const QColor jaune = jauneClair(), vert = menthe(), rouge = rougeClair(), bleu(Qt::blue), noir(Qt::black), brun = fondMarron(),
                        blanc(Qt::white);
    // Null means that the type imposes no colour, and the cell then keeps the one it has. Types
    // -12, -11, -1 and 0 impose a background only.
    const QColor* fond = nullptr;
    const QColor* texte = nullptr;
    // Every semester of the degree alike (up to the tenth): a cell's state never comes from the
    // look a new cell is born with.
    if (type == -12)
        fond = &jaune;
    else if (type == -11)
        fond = &vert;
    else if (type == -5) {
        fond = &rouge;
        texte = &bleu;
    } else if (type == -1)
        fond = &noir;
    else if (type == 0)
        fond = &brun;
    else if (type >= 1 && type <= 10) {
        // A semester number brings the cell back to black on white. When a later result replaces
        // an earlier one, the red or orange of the earlier one goes with it.
        fond = &blanc;
        texte = &noir;
    }
    // A cell the model does not hold has nothing to compare with, so its text is written in any
    // case.
    const ui::CellMatrixModel* m = cellule.matrix() ? cellule.matrix()->matrixModel() : nullptr;
    const bool presente = m && m->contains(cellule.row(), cellule.column());
    // The cells of this grid keep no number beside their text: an equal text is left as it is.
    if (!presente || (valeur.isEmpty() ? !m->cell(cellule.row(), cellule.column()).text.isNull()
                                       : m->cell(cellule.row(), cellule.column()).text != valeur))
        cellule.setText(valeur.isEmpty() ? QString() : valeur);
    // Type -1 gives tag -1 whatever the key. Otherwise the tag is the value given: the base in a
    // central cell, the result's key in a parallel one.
    cellule.setTag(type == -1 ? -1 : cle);
    const ui::CellStyle& avant = allure(cellule);
    // The usual way out: the cell already has the right font and colours and refuses editing, so
    // no style is copied.
    if (presente && !avant.editable && avant.font == police_ && (!fond || avant.background == *fond) && (!texte || avant.textColor == *texte))
        return;
    // A copy is changed and then compared with the present look, so that the model is written only
    // for a real difference.
    ui::CellStyle s = avant;
    s.font = police_;
    s.editable = false;
    if (fond)
        s.background = *fond;
    if (texte)
        s.textColor = *texte;
    if (!(s == avant))
        cellule.setStyle(s);
}

void ODPVMatrice::validerEtape3()
{
    // Runs over the rows of the matrix and not over nbLignes_, so the blank row of an empty
    // placement is prepared as well.
    for (int r = 0; r < form_->choixMatrix->numberOfRows(); ++r)
        profilerLigneCentrale(r);
    dimensionnerCentre();
    // The parallel matrix follows the visible width of the column header and the visible height of
    // the row header, as it has to match the central one.
    dimensionnerMatriceCentrale(form_->idiplMatrix, form_->idiplMatrix->parentWidget(), float(form_->colonneMatrix->parentWidget()->width()),
                                float(form_->ligneMatrix->parentWidget()->height()), 0, 0);
    // The grid view takes its coordinates from the central matrix, which must have its final size
    // by now.
    form_->choixVue->setCoordonnees(form_->choixMatrix);
    rafraichirMatrice(form_->choixMatrix);
}

// ---------------------------------------------------------------------------------------------
// Step 4

void ODPVMatrice::placerResultatsDiplome(int r, const Rangee& d)
{
    const int etat = entier(d[Etat]);
    const QString mention2 = chaine(d[Mention2]);
    // The second session is shown if it is chosen and the result is in state 2, or in state 0 with
    // a second mention already there. A result in state 1 shows its first session even when
    // session 2 is chosen.
    const bool session2 = sessionChoisie() == 2 && (etat == 2 || (etat == 0 && !mention2.isEmpty()));
    const QString mention = session2 ? mention2 : chaine(d[Mention1]);
    // Taken from the same session as the mention, so that the two cells always speak of one
    // session.
    const QVariant& note = d[session2 ? Note2 : Note1];
    const int clef = entier(d[Clef]);
    // An absent mark leaves the cell empty instead of showing 0.00.
    const QString texteNote = foundation::isEmptyValue(note) ? QString() : deuxDecimales(note.toDouble());
    // The mention and average cells carry the result's key, the two next ones its state. lireLigne
    // takes the saved state from the tag of column 3. The texts of columns 2 and 3, points and
    // bases, stay empty until a computation.
    profilerCellule(form_->diplomeMatrix->cellAt(r, 0), -5, mention, clef);
    profilerCellule(form_->diplomeMatrix->cellAt(r, 1), -5, texteNote, clef);
    profilerCellule(form_->diplomeMatrix->cellAt(r, 2), -11, QString(), etat);
    profilerCellule(form_->diplomeMatrix->cellAt(r, 3), -11, QString(), etat);
}

void ODPVMatrice::validerEtape4()
{
    // Without a chosen session no saved result or title is shown.
    if (sessionChoisie() != 1 && sessionChoisie() != 2)
        return;
    // From student number to row. A result of a student outside the grid finds no row and is
    // skipped.
    const QHash<int, int> lignes = lignesParCle(form_->ligneMatrix);
    // Streamed: the saved results are only shown, no record is kept of them.
    parcourirRangees(QStringLiteral("VVrelBilanMatriceDiplome"),
                     Qualifier::parse(QStringLiteral("leDiplome = %@ and leNiveau = %@ and fannKey = %@"), {myKey, myLevel, myYear}),
                     {Clef, Etud, Etat, Mention1, Note1, Mention2, Note2}, [&](const Rangee& d) {
                         if (const int r = lignes.value(entier(d[Etud]), -1); r >= 0)
                             placerResultatsDiplome(r, d);
                     });
    // The title boxes are filled only for a diploma that awards a title; step 7 hides them for the
    // others.
    if (!estDiplomant)
        return;
    for (const RecordPtr& t : chercher(QStringLiteral("VrelInscriptionTitre"),
                                       Qualifier::parse(QStringLiteral("fspnKey = %@ and idiplAnneeSuivie = %@ and fannKey = %@"), {myKey, myLevel, myYear})))
        if (const int r = lignes.value(entier(t->valueForKey(QStringLiteral("etudNumero"))), -1); r >= 0)
            form_->titreMatrix->cellAt(r, 0).setState(1);
}

// ---------------------------------------------------------------------------------------------
// Step 5: the semester results

std::vector<ODPVMatrice::Resultat> ODPVMatrice::lireResultats(const QualifierPtr& q)
{
    // Turns the rows of a query into compact values: whole numbers, texts of the marks and a
    // mention reduced to three cases. The rows stay in the order read; ordonnerDepuis sorts their
    // positions afterwards.
    std::vector<Resultat> lus;
    const auto mention = [this](const QVariant& v) {
        // A text is read in place; the texts the conversions take for empty are no mention.
        if (v.metaType() == QMetaType::fromType<QString>()) {
            // Reading the text through the pointer is right only because the type was tested just
            // above; a value of another type goes through chaine.
            const QString& m = *static_cast<const QString*>(v.constData());
            if (m.isEmpty() || m == QLatin1String("<null>") || m == QLatin1String("NaN") || m == QLatin1String("*nil*"))
                return SansMention;
            // Only three cases matter to the grid: no mention, "Aj", or another one. The first two
            // are painted red by placerResultat.
            return m == QLatin1String("Aj") ? Ajourne : AutreMention;
        }
        const QString m = chaine(v);
        return m.isEmpty() ? SansMention : m == QLatin1String("Aj") ? Ajourne : AutreMention;
    };
    // The base as the cell's tag takes it, worked out once per different base.
    QHash<QString, int> bases;
    // An empty base counts as 20. A comma is read as a point and the decimals are cut: "20,0"
    // gives 20 and "7,5" gives 7.
    const auto base = [&](const QVariant& v) {
        const QString texte = chaine(v);
        if (texte.isEmpty())
            return 20;
        auto i = bases.constFind(texte);
        if (i == bases.cend())
            i = bases.insert(texte, int(QString(texte).replace(QLatin1Char(','), QLatin1Char('.')).toDouble()));
        return *i;
    };
    // Every field the grid names, not the others (the grade): eight thousand rows are read.
    QList<int> champs(NbChamps);
    // The numbers 0 to NbChamps - 1, hence every field declared by the constructor.
    std::iota(champs.begin(), champs.end(), 0);
    parcourirRangees(QStringLiteral("VVrelBilanMatriceTitre"), q, champs, [&](const Rangee& v) {
        // The reference is valid only until the next row is added, so the whole result is filled
        // within this call.
        Resultat& s = lus.emplace_back();
        s.clef = entier(v[Clef]);
        s.idipl = entier(v[Idipl]);
        s.etud = entier(v[Etud]);
        s.fspn = entier(v[Fspn]);
        s.fann = entier(v[Fann]);
        s.parcours = entier(v[Parcours]);
        s.semestre = entier(v[Semestre]);
        s.etat = entier(v[Etat]);
        s.dispense = entier(v[Dispense]);
        s.blocage = entier(v[Blocage]);
        s.absence1 = entier(v[Absence1]);
        s.absence2 = entier(v[Absence2]);
        s.niveau = entier(v[Niveau]);
        s.version = entier(v[Version]);
        s.base = base(v[Base]);
        s.note1 = chaine(v[Note1]);
        s.mention1 = mention(v[Mention1]);
        s.note2 = chaine(v[Note2]);
        s.mention2 = mention(v[Mention2]);
    });
    return lus;
}

QString ODPVMatrice::abreviation(bool justifiee) const
{
    // The abbreviations come from the Superviseur's settings; ABJ and ABI serve when there is
    // none.
    const Superviseur* s = Superviseur::superviseur();
    if (!s)
        return justifiee ? QStringLiteral("ABJ") : QStringLiteral("ABI");
    return justifiee ? s->abreviationAbsenceJustifiee() : s->abreviationAbsence();
}

void ODPVMatrice::placerResultat(int r, const Resultat& s, int genre, bool contrainte, const diplome::Absences& abs)
{
    // Keeps the column between 0 and mySemestre - 1. Results of a higher level or of a semester
    // outside the degree are passed over.
    if (s.niveau > myLevel || s.semestre < 1 || s.semestre > mySemestre)
        return;
    const int c = s.semestre - 1;
    const bool derniere = s.semestre == mySemestre;
    // The last semester follows the session chosen, or always the second one for a waiting student
    // (genre 1), unless its state is 1. An earlier semester follows its own record: state 2, or
    // state 0 with a second mention. At level 3, S 3 in state 2 thus shows its second mark even
    // when session 1 is chosen.
    const bool session2 = (derniere && sessionChoisie() == 2 && s.etat != 1) || (!derniere && s.etat == 2)
                       || (!derniere && s.etat == 0 && s.mention2 != SansMention) || (genre == 1 && derniere && s.etat != 1);
    // An absence replaces the mark: 1 shows the plain abbreviation, 2 the justified one, any other
    // value the mark of the session kept.
    const int absence = session2 ? s.absence2 : s.absence1;
    const QString& note = absence == 1 ? abs.absence : absence == 2 ? abs.absenceJustifiee : session2 ? s.note2 : s.note1;
    const Mention mention = session2 ? s.mention2 : s.mention1;

    ui::MatrixCell centre = form_->choixMatrix->cellAt(r, c);
    ui::MatrixCell parallele = form_->idiplMatrix->cellAt(r, c);
    // The central cell holds the mark and its base, the parallel one the result's key. lireLigne
    // reads the base from this tag, and step 7 reads 0 as a semester without a result.
    profilerCellule(centre, s.semestre, note, s.base);
    profilerCellule(parallele, s.semestre, QString(), s.clef);
    sources_.versions.insert(s.clef, s.version);
    parallele.setState(0);
    // From here on the order of the colours counts. Red in the parallel cell stands for a failed
    // or absent mention, and the orange of an exemption then covers it.
    if (mention != AutreMention)
        peindre(parallele, Qt::red);
    if (dispenseDeResultat(s.dispense)) {
        peindre(centre, fondOrange());
        peindre(parallele, fondOrange());
    }
    // Comes after the orange, so a blocked semester is red in the central cell even when it is
    // exempted.
    if (s.blocage == 1)
        peindre(centre, Qt::red);
    // The minus sign is a passing mark for a result in state 0 in a semester up to laLimite.
    // placerSemestres restores the key and ticks the waiting box. A later result in the same cell
    // replaces the tag, so only the last one placed counts.
    if (contrainte && s.semestre <= laLimite && s.etat == 0)
        parallele.setTag(-s.clef);
}

// Each kind of row read once per loading for all the rows, the placement's and the waiting ones:
// the other registrations of the grade, the progressions into this diploma, the years, and every
// semester result of the grade.
void ODPVMatrice::lireSources()
{
    // Steps 5 and 6 and a change of constraint share one reading; step 1 is what allows a new one.
    if (sources_.lues)
        return;
    sources_ = Sources();
    sources_.lues = true;
    // The registrations of the same grade in other specialities, up to this level and year. They
    // are sorted by year, so that the later ones are placed last.
    sources_.inscriptions = bus()->fetchSansMessageEntityName(
        QStringLiteral("VrelInscriptionEtudiant"),
        Qualifier::parse(QStringLiteral("fgraCode = %@ and idiplAnneeSuivie <= %@ and fannKey <= %@ and fspnKey != %@"),
                         {myGrade, myLevel, myYear, myKey}),
        {SortOrdering::ascending(QStringLiteral("fannKey")), SortOrdering::ascending(QStringLiteral("fspnKey")),
         SortOrdering::ascending(QStringLiteral("idiplNumero"))});
    // The pairs of speciality and level that lead into this diploma. placerSemestres takes their
    // results without asking the user.
    for (const RecordPtr& p : chercher(QStringLiteral("VrelFormationProgression"),
                                       Qualifier::parse(QStringLiteral("fannKey = %@ and fproFspnKey = %@"), {myYear, myKey})))
        sources_.evolutions.insert({entier(p->valueForKey(QStringLiteral("fspnKey"))), entier(p->valueForKey(QStringLiteral("fhabNiveau")))});
    // All the years, without a condition; they serve to write the year in the question to the
    // user.
    for (const RecordPtr& a : chercher(QStringLiteral("VrelFormationAnnee"), nullptr))
        sources_.annees.insert(entier(a->valueForKey(QStringLiteral("fannKey"))),
                               {entier(a->valueForKey(QStringLiteral("fannDebut"))), entier(a->valueForKey(QStringLiteral("fannFin")))});
    // This diploma's results of the grade; those of the other registrations are read when a row
    // needs them, not the whole grade's.
    sources_.resultats = lireResultats(Qualifier::parse(QStringLiteral("leGrade = %@ and idiplAnneeSuivie <= %@ and fannKey <= %@ and fspnKey = %@"),
                                                        {myGrade, myLevel, myYear, myKey}));
    ordonnerDepuis(0);
}

// The order the results from `debut` on are placed in: later ones overwrite earlier ones in a
// column. Sorted by index, no result moved: cheaper than the database's sort of whole rows. A
// registration's results are all read at once, so each one's stay in this order.
void ODPVMatrice::ordonnerDepuis(int debut)
{
    // Sorts only the positions added since the last call and leaves the earlier ones where they
    // are. `debut` has to be the number of results already ordered, otherwise positions would be
    // repeated or left out.
    const std::vector<Resultat>& lus = sources_.resultats;
    std::vector<int>& ordre = sources_.ordre;
    const size_t avant = ordre.size();
    ordre.resize(lus.size());
    std::iota(ordre.begin() + ptrdiff_t(avant), ordre.end(), debut);
    std::stable_sort(ordre.begin() + ptrdiff_t(avant), ordre.end(), [&lus](int x, int y) {
        const Resultat &a = lus[size_t(x)], &b = lus[size_t(y)];
        // By year, then parcours, then key; the key makes the order the same at each loading.
        return std::tie(a.fann, a.parcours, a.clef) < std::tie(b.fann, b.parcours, b.clef);
    });
}

// The results of other registrations of the grade not read yet, a few hundred registrations per
// read.
void ODPVMatrice::lireResultatsAutres(const QList<int>& inscriptions)
{
    QList<int> aLire;
    for (int idipl : inscriptions)
        if (!sources_.autresLues.contains(idipl)) {
            // Noted before the read, so a number present twice in the list is asked for once, and
            // a later call does not read it again.
            sources_.autresLues.insert(idipl);
            aLire << idipl;
        }
    constexpr int parLecture = 200;
    for (int debut = 0; debut < aLire.size(); debut += parLecture) {
        std::vector<QualifierPtr> ou;
        for (int k = debut; k < aLire.size() && k < debut + parLecture; ++k)
            ou.push_back(Qualifier::parse(QStringLiteral("idiplNumero = %d"), {aLire[k]}));
        // The limits on grade, level and year hold for the whole group, and the registrations are
        // alternatives inside them.
        const QualifierPtr q = Qualifier::andOf({Qualifier::parse(QStringLiteral("leGrade = %@ and idiplAnneeSuivie <= %@ and fannKey <= %@"),
                                                                  {myGrade, myLevel, myYear}),
                                                 ou.size() == 1 ? ou.front() : Qualifier::orOf(ou)});
        std::vector<Resultat> lus = lireResultats(q);
        // The count has to be taken before the insertion: it is the position of the first new
        // result, from which the sort goes on.
        const int premier = int(sources_.resultats.size());
        sources_.resultats.insert(sources_.resultats.end(), std::make_move_iterator(lus.begin()), std::make_move_iterator(lus.end()));
        ordonnerDepuis(premier);
    }
}

void ODPVMatrice::placerSemestres(int debut, int fin, int genre)
{
    // Places the results in the rows from debut up to, but not including, fin. genre 1 stands for
    // waiting students, whose last semester shows the second session; the placement's own rows use
    // 0.
    if (debut >= fin)
        return;
    lireSources();
    // Tells which students are in the range, so that the results of the others are left aside
    // below.
    QHash<int, int> lignes;
    for (int r = debut; r < fin; ++r)
        lignes.insert(form_->ligneMatrix->cellAt(r, 0).tag(), r);
    QHash<int, QList<RecordPtr>> autres;
    QList<int> inscriptions;
    for (const RecordPtr& i : sources_.inscriptions)
        if (const int etud = entier(i->valueForKey(QStringLiteral("etudNumero"))); lignes.contains(etud)) {
            autres[etud] << i;
            inscriptions << entier(i->valueForKey(QStringLiteral("idiplNumero")));
        }
    // Has to run before the chains are made, because it adds results and the table of links is
    // sized on their number.
    lireResultatsAutres(inscriptions);
    // The results of each registration and of each student in this diploma, as chains of indexes
    // in the order read: no result is copied.
    const std::vector<Resultat>& resultats = sources_.resultats;
    // For each result the index of the next one of the same chain, -1 at the end. The chains hold
    // positions, so the list of results must not change while they are in use.
    std::vector<int> suivant(size_t(resultats.size()), -1);
    QHash<int, QPair<int, int>> parInscription, parEtudiant; // first and last index
    const int specialite = myKey.toInt();
    for (const int k : sources_.ordre) {
        const Resultat& s = resultats[size_t(k)];
        if (!lignes.contains(s.etud))
            continue;
        // Results of this diploma are chained by student, the others by registration, because the
        // user accepts or refuses those registration by registration.
        QPair<int, int>& bouts = s.fspn == specialite ? parEtudiant[s.etud] : parInscription[s.idipl];
        // `second` holds the last index plus one, so 0 means a new chain. For positions 4, 2 and
        // 7: first = 4 and second = 5, then suivant[4] = 2 and second = 3, then suivant[2] = 7 and
        // second = 8. The walk gives 4, 2, 7 and stops on -1.
        if (bouts.second == 0)
            bouts.first = k;
        else
            suivant[size_t(bouts.second - 1)] = k;
        bouts.second = k + 1;
    }
    // Follows one chain from its first result; a key without a chain does nothing.
    const auto parcourir = [&](const QHash<int, QPair<int, int>>& h, int cle, const auto& f) {
        if (const auto i = h.constFind(cle); i != h.cend())
            for (int k = i->first; k >= 0; k = suivant[size_t(k)])
                f(resultats[size_t(k)]);
    };
    const bool contrainte = tagDe("choixContraintePUB") == 1;
    // Worked out once for all the rows, as each result placed may need one of the two texts.
    const diplome::Absences abs = absences();
    const QSet<QPair<int, int>>& evolutions = sources_.evolutions;
    const QHash<int, QPair<int, int>>& annees = sources_.annees;

    const int annee = myYear.toInt();
    // The order of the passes settles which result stays in a column, since each one overwrites
    // the former: other registrations first, then this diploma, and in both the earlier years
    // before the current one.
    for (int r = debut; r < fin; ++r) {
        ui::MatrixCell attente = form_->attenteMatrix->cellAt(r, 0);
        attente.setState(0);
        const int etud = form_->ligneMatrix->cellAt(r, 0).tag();
        const QList<RecordPtr>& siennes = autres.value(etud);
        // Passes a and b: the earlier years, then this one.
        for (const bool cetteAnnee : {false, true})
            for (const RecordPtr& i : siennes) {
                const int fann = entier(i->valueForKey(QStringLiteral("fannKey")));
                if ((fann == annee) != cetteAnnee)
                    continue;
                const int fspn = entier(i->valueForKey(QStringLiteral("fspnKey")));
                const int niveau = entier(i->valueForKey(QStringLiteral("idiplAnneeSuivie")));
                // A registration that does not lead into this diploma needs the user's consent.
                // NON skips its results only; the other registrations of the student are still
                // placed.
                if (!evolutions.contains({fspn, niveau})) {
                    const QPair<int, int> a = annees.value(fann);
                    // A year that begins and ends in the same calendar year is written alone, as
                    // "2020", another one as "2020/2021".
                    const QString annees = a.first == a.second ? QString::number(a.first) : QStringLiteral("%1/%2").arg(a.first).arg(a.second);
                    const QString etudiant = QStringLiteral("(%1) %2 %3").arg(etud).arg(chaine(i->valueForKey(QStringLiteral("adrNom"))),
                                                                                         chaine(i->valueForKey(QStringLiteral("adrPrenom"))));
                    const QString formation = QStringLiteral("%1 %2 %3").arg(chaine(i->valueForKey(QStringLiteral("fgraCode"))))
                                                  .arg(niveau)
                                                  .arg(chaine(i->valueForKey(QStringLiteral("fdipAbreviation"))));
                    if (ui::Alert::run(QStringLiteral("Confirmation"),
                                       QStringLiteral("Voulez-vous inclure les notes de %1 pour %2 : %3 ?").arg(annees, etudiant, formation),
                                       QStringLiteral("OUI"), QStringLiteral("NON"))
                        != ui::AlertAnswer::Default)
                        continue;
                }
                parcourir(parInscription, entier(i->valueForKey(QStringLiteral("idiplNumero"))),
                          [&](const Resultat& s) { placerResultat(r, s, genre, contrainte, abs); });
            }
        // Passes c and d: this diploma, the earlier years then this one.
        for (const bool cetteAnnee : {false, true})
            parcourir(parEtudiant, etud, [&](const Resultat& s) {
                // The query already stops at the current year for most reads; the test here also
                // divides the chain between the two passes.
                if ((s.fann == annee) == cetteAnnee && s.fann <= annee)
                    placerResultat(r, s, genre, contrainte, abs);
            });

        // Done after all the passes, when each cell holds its final result. One negative tag is
        // enough to tick the waiting box, and every key gets its positive value back, as the other
        // methods expect.
        bool enAttente = false;
        for (int c = 0; c < form_->idiplMatrix->numberOfColumns(); ++c)
            if (ui::MatrixCell p = form_->idiplMatrix->cellAt(r, c); p.tag() < 0) {
                p.setTag(-p.tag());
                enAttente = true;
            }
        attente.setState(enAttente ? 1 : 0);
    }
}

void ODPVMatrice::validerEtape5()
{
    // The placement's own rows, without the waiting ones, which step 6 adds afterwards.
    if (sessionChoisie() == 1 || sessionChoisie() == 2)
        placerSemestres(0, nbLignes_, 0);
}

// ---------------------------------------------------------------------------------------------
// Step 6: the waiting students

void ODPVMatrice::validerEtape6()
{
    // Adds the students waiting for the title below those of the placement, with the same path as
    // steps 2 to 5 for these rows alone.
    const QList<RecordPtr> attentes = bus()->fetchSansMessageEntityName(
        QStringLiteral("VrelInscriptionTitreAttente"),
        Qualifier::parse(QStringLiteral("fannKey = %@ and fspnKey = %@ and idiplAnneeSuivie = %@ and mparKey = %d"),
                         {myYear, myKey, myLevel, myMparKey}),
        {SortOrdering::ascending(QStringLiteral("adrNom")), SortOrdering::ascending(QStringLiteral("adrPrenom"))});
    if (attentes.isEmpty())
        return;
    // A student of the placement who also waits keeps his one row.
    QHash<int, int> lignes = nbLignes_ == 0 ? QHash<int, int>() : lignesParCle(form_->ligneMatrix);
    // The first waiting row. What follows writes only from this row on, so the placement's rows
    // stay as steps 2 to 5 left them.
    const int debut = nbLignes_;
    int r = debut;
    QList<RecordPtr> ajoutes;
    for (const RecordPtr& a : attentes) {
        const int etud = entier(a->valueForKey(QStringLiteral("etudNumero")));
        if (lignes.contains(etud))
            continue;
        // In an empty grid the first waiting student takes the blank row that is always there;
        // each next one needs a new row.
        if (r > 0)
            ajouterLignes(1);
        ajouterLigne(r, etud, chaine(a->valueForKey(QStringLiteral("adrNom"))), chaine(a->valueForKey(QStringLiteral("adrPrenom"))), 0, true);
        // Step 3 has already run, so the central cells of a row added here have to be prepared
        // here.
        profilerLigneCentrale(r);
        // A student who waits twice is recognised at his second record and keeps one row.
        lignes.insert(etud, r);
        ajoutes << a;
        nbLignes_ = ++r;
    }
    if (ajoutes.isEmpty())
        return;
    for (const MatriceAlignee& m : matricesAlignees())
        m.matrice->sizeToCells();
    dimensionnerLignes(myHRef);
    dimensionnerCentre();

    // Their saved results and titles, each kind in one fetch.
    std::vector<QualifierPtr> ou;
    // Each student brings the diploma and year of his own waiting record, where step 4 uses those
    // of the window. The three conditions stay together in one bracket, so that one student's year
    // is not matched with another's diploma.
    for (const RecordPtr& a : ajoutes)
        ou.push_back(Qualifier::parse(QStringLiteral("(etudNumero = %@ and leDiplome = %@ and fannKey = %@)"),
                                      {a->valueForKey(QStringLiteral("etudNumero")), a->valueForKey(QStringLiteral("fspnKeyRef")),
                                       a->valueForKey(QStringLiteral("fannKeyRef"))}));
    // Only the first saved result read for a student is shown; the next ones are passed over.
    QSet<int> places;
    for (const RecordPtr& d : chercher(QStringLiteral("VVrelBilanMatriceDiplome"),
                                       Qualifier::andOf({Qualifier::parse(QStringLiteral("leNiveau = %@"), {myLevel}),
                                                         ou.size() == 1 ? ou.front() : Qualifier::orOf(ou)}))) {
        const int etud = entier(d->valueForKey(QStringLiteral("etudNumero")));
        const int l = lignes.value(etud, -1);
        if (l >= debut && !places.contains(etud)) {
            places.insert(etud);
            // placerResultatsDiplome works on a Rangee, as the streamed read of step 4 gives it;
            // the record is brought to that form.
            placerResultatsDiplome(l, enRangee(d));
        }
    }
    if (estDiplomant)
        for (const RecordPtr& t : chercher(QStringLiteral("VrelInscriptionTitre"),
                                           Qualifier::parse(QStringLiteral("fspnKey = %@ and idiplAnneeSuivie = %@ and fannKey = %@"),
                                                            {myKey, myLevel, myYear})))
            if (const int l = lignes.value(entier(t->valueForKey(QStringLiteral("etudNumero"))), -1); l >= debut)
                form_->titreMatrix->cellAt(l, 0).setState(1);
    // genre 1 shows the second session for the last semester. This call does not depend on the
    // session chosen, unlike step 5.
    placerSemestres(debut, r, 1);
}

// ---------------------------------------------------------------------------------------------
// Step 7

void ODPVMatrice::validerEtape7()
{
    HackedMatrix* centre = form_->choixMatrix;
    // Tag 0 is a semester without a result, painted brown in both matrices. It has to wait for
    // steps 5 and 6, which fill the tags. The brown then reaches the award rules through fondDe.
    if (nbLignes_ > 0)
        for (int r = 0; r < centre->numberOfRows(); ++r)
            for (int c = 0; c < centre->numberOfColumns(); ++c) {
                if (form_->idiplMatrix->cellAt(r, c).tag() == 0)
                    peindre(form_->idiplMatrix->cellAt(r, c), fondMarron());
                if (centre->cellAt(r, c).tag() == 0)
                    peindre(centre->cellAt(r, c), fondMarron());
            }
    // Without a title to award the boxes are hidden, not removed, so the rows of the matrices
    // still match. The export reads this transparency as well.
    if (!estDiplomant) {
        for (int r = 0; r < form_->titreMatrix->numberOfRows(); ++r)
            form_->titreMatrix->cellAt(r, 0).setTransparent(true);
        form_->titreMatrix->sizeToCells();
        rafraichirMatrice(form_->titreMatrix);
    }
    panel_->show();
    panel_->raise();
}

// Loads the whole grid again for the session chosen. The steps run in their usual order, and a
// refusal of step 0 stops everything before the matrices are emptied.
void ODPVMatrice::afficherNotes()
{
    if (!validerEtape0())
        return;
    validerEtape1();
    // Step 2 without its objects: the session chosen stays.
    const int session = form_->choixSessionPUB->currentIndex();
    validerEtape2();
    // Step 2 sets the session from the computation state; the user's choice is put back before
    // steps 4 and 5 read it.
    form_->choixSessionPUB->setCurrentIndex(session);
    validerEtape3();
    validerEtape4();
    validerEtape5();
    validerEtape6();
    validerEtape7();
}

// ---------------------------------------------------------------------------------------------
// The award rules on the cells

diplome::Fond ODPVMatrice::fondDe(const QColor& c) const
{
    // Made once: a computation reads some ten backgrounds per row.
    static const QColor rouge(Qt::red), orange = fondOrange(), brun = fondMarron(), jaune = jauneClair(), rougeC = rougeClair();
    // The backgrounds are compared exactly. Any colour outside the five tested here counts as
    // white, the absent colour of a cell not in the model included.
    if (c == rouge)
        return Fond::Rouge;
    if (c == orange)
        return Fond::Orange;
    if (c == brun)
        return Fond::Brun;
    if (c == jaune)
        return Fond::JauneClair;
    if (c == rougeC)
        return Fond::RougeClair;
    return Fond::Blanc;
}

// The way back from fondDe. A new Fond needs its colour in both methods, otherwise a row would
// lose it between lireLigne and ecrireLigne.
QColor ODPVMatrice::couleurDe(Fond f) const
{
    switch (f) {
    case Fond::Rouge: return Qt::red;
    case Fond::Orange: return fondOrange();
    case Fond::Brun: return fondMarron();
    case Fond::JauneClair: return jauneClair();
    case Fond::RougeClair: return rougeClair();
    case Fond::Blanc: break;
    }
    return Qt::white;
}

// The plain absence first, the justified one second: the fields are filled by position.
diplome::Absences ODPVMatrice::absences() const { return {abreviation(false), abreviation(true)}; }

diplome::Options ODPVMatrice::options() const
{
    // Read from the pop-ups at each computation. contrainte_, compSelection_ and compAnnuelle_
    // serve only to notice a change.
    return {tagDe("choixContraintePUB"), tagDe("choixCompSelectionPUB"), tagDe("choixCompAnnuellePUB")};
}

diplome::LigneDiplome ODPVMatrice::lireLigne(int r) const
{
    // The convenient form, with a new row each time; calculerTout uses the other one to keep a
    // single row for all the students.
    diplome::LigneDiplome l;
    lireLigne(r, l);
    return l;
}

void ODPVMatrice::lireLigne(int r, diplome::LigneDiplome& l) const
{
    // The cells read in place, without a copy of their looks.
    const ui::CellMatrixModel* centre = form_->choixMatrix->matrixModel();
    // The parallel matrix has the background that tells of mention or exemption, and the marker of
    // the rules in its state.
    const ui::CellMatrixModel* parallele = form_->idiplMatrix->matrixModel();
    const ui::CellMatrixModel* entete = form_->colonneMatrix->matrixModel();
    const int colonnes = centre->columns();
    // `l` may still hold the row read before. Every field is therefore set in each branch below,
    // even when a cell is not in the model; a new field must be set in both branches too.
    l.semestres.resize(colonnes);
    for (int c = 0; c < colonnes; ++c) {
        diplome::Semestre& s = l.semestres[c];
        // The state of the column header tells whether the semester is included; a header that is
        // not switched on leaves it out.
        s.inclus = entete->contains(0, c) && entete->cell(0, c).state == 1;
        if (centre->contains(r, c)) {
            const ui::CellData& d = centre->cell(r, c);
            s.texte = d.text;
            // The base travels in the tag as a whole number, as placerResultat put it.
            s.base = Decimal(d.tag);
            s.fond = fondDe(centre->style(r, c).background);
        } else {
            s.texte = QString();
            s.base = Decimal(0);
            s.fond = fondDe(QColor());
        }
        if (parallele->contains(r, c)) {
            s.fondParallele = fondDe(parallele->style(r, c).background);
            s.marqueur = parallele->cell(r, c).state;
        } else {
            s.fondParallele = fondDe(QColor());
            s.marqueur = 0;
        }
    }
    const ui::CellMatrixModel* d = form_->diplomeMatrix->matrixModel();
    // When the last column is there, the four cells are read in place; otherwise the slower access
    // by cell gives the same values.
    if (d->contains(r, 3)) {
        l.mention = d->cell(r, 0).text;
        l.moyenne = d->cell(r, 1).text;
        l.points = d->cell(r, 2).text;
        l.bases = d->cell(r, 3).text;
        l.fondMention = fondDe(d->style(r, 0).background);
        l.fondMoyenne = fondDe(d->style(r, 1).background);
        // The state of the saved result, put in this tag by placerResultatsDiplome and 0 when
        // nothing was saved.
        l.etatSauve = d->cell(r, 3).tag;
    } else {
        HackedMatrix* m = form_->diplomeMatrix;
        l.mention = m->cellAt(r, 0).text();
        l.moyenne = m->cellAt(r, 1).text();
        l.points = m->cellAt(r, 2).text();
        l.bases = m->cellAt(r, 3).text();
        l.fondMention = fondDe(m->cellAt(r, 0).background());
        l.fondMoyenne = fondDe(m->cellAt(r, 1).background());
        l.etatSauve = m->cellAt(r, 3).tag();
    }
    l.selection = etatDe(form_->selectionMatrix, r) == 1;
    l.attente = etatDe(form_->attenteMatrix, r) == 1;
    l.titre = etatDe(form_->titreMatrix, r) == 1;
}

void ODPVMatrice::ecrireLigne(int r, const diplome::LigneDiplome& l)
{
    // Puts back what the rules may change: central backgrounds, markers, the four diploma texts,
    // their first two backgrounds and the title. The marks, their bases and the parallel
    // backgrounds are left alone.
    for (int c = 0; c < l.semestres.size() && c < form_->choixMatrix->numberOfColumns(); ++c) {
        const diplome::Semestre& s = l.semestres[c];
        peindre(form_->choixMatrix->cellAt(r, c), couleurDe(s.fond));
        ui::MatrixCell p = form_->idiplMatrix->cellAt(r, c);
        // Only a different state is written, like the texts and colours of this method.
        if (p.state() != s.marqueur)
            p.setState(s.marqueur);
    }
    HackedMatrix* d = form_->diplomeMatrix;
    ecrireSiChange(d, r, 0, l.mention);
    ecrireSiChange(d, r, 1, l.moyenne);
    ecrireSiChange(d, r, 2, l.points);
    ecrireSiChange(d, r, 3, l.bases);
    peindre(d->cellAt(r, 0), couleurDe(l.fondMention));
    peindre(d->cellAt(r, 1), couleurDe(l.fondMoyenne));
    if (form_->titreMatrix->cellAt(r, 0).state() != (l.titre ? 1 : 0))
        form_->titreMatrix->cellAt(r, 0).setState(l.titre ? 1 : 0);
}

// Called after each change the user may save. It blocks the session choice, because loading
// another session would empty the grid and lose what was computed.
void ODPVMatrice::marquerChangement()
{
    yaDuChangement = true;
    form_->validerButton->setEnabled(true);
    form_->choixSessionPUB->setEnabled(false);
    form_->choixSessionButton->setEnabled(false);
}

QString ODPVMatrice::recupererMentionDeNote(const Decimal& note, const Decimal& seuil, const Decimal& base, bool avecBool) const
{
    // Adds the thresholds read in step 0 to the rule, so the answer has a meaning only after a
    // loading.
    return diplome::mentionDeNote(note, seuil, base, avecBool, myMentionArray_);
}

void ODPVMatrice::calculerTout()
{
    // The options and abbreviations are the same for all the rows and are read once, before the
    // loop.
    const diplome::Options o = options();
    const diplome::Absences a = absences();
    diplome::LigneDiplome l;
    for (int r = 0; r < nbLignes_; ++r) {
        lireLigne(r, l);
        // Only a row for which the rule answers true is written back and counts as a change; the
        // others keep their cells.
        if (diplome::calculerLigne(l, myLevel, o, a, myMentionArray_)) {
            ecrireLigne(r, l);
            marquerChangement();
        }
        // Comes after ecrireLigne, because calculerTitre reads the new mention from the cell and
        // not from l. Only selected rows of a diploma with a title are concerned.
        if (estDiplomant && l.selection)
            calculerTitre(r);
    }
}

void ODPVMatrice::calculerTitre(int r)
{
    // The decision reads the waiting box, the mention and the title box only.
    diplome::LigneDiplome l;
    // The other fields of l stay at their defaults; a rule that needed more would have to be given
    // it here.
    l.attente = etatDe(form_->attenteMatrix, r) == 1;
    l.mention = form_->diplomeMatrix->cellAt(r, 0).text();
    l.titre = etatDe(form_->titreMatrix, r) == 1;
    ui::MatrixCell titre = form_->titreMatrix->cellAt(r, 0);
    switch (diplome::decisionTitre(l)) {
    case diplome::DecisionTitre::Accorder:
        titre.setState(1);
        marquerChangement();
        break;
    // Taking a title away needs the user's consent. With NON the box stays ticked and no change is
    // noted.
    case diplome::DecisionTitre::DemanderAnnulation:
        if (ui::Alert::run(QStringLiteral("Confirmation"),
                           QStringLiteral("Etes-vous sur de vouloir ANNULER l'Attribution du Titre / Grade pour %1 ?")
                               .arg(form_->ligneMatrix->cellAt(r, 0).text()),
                           QStringLiteral("OUI"), QStringLiteral("NON"))
            == ui::AlertAnswer::Default) {
            titre.setState(0);
            marquerChangement();
        }
        break;
    case diplome::DecisionTitre::Rien: break;
    }
}

void ODPVMatrice::viderTout()
{
    for (int r = 0; r < nbLignes_; ++r) {
        diplome::LigneDiplome l = lireLigne(r);
        // A row for which vider answers false is not written and stays as it is shown.
        if (diplome::vider(l))
            ecrireLigne(r, l);
    }
}

void ODPVMatrice::forcerCalcul()
{
    // One confirmation for all the rows; any answer but OUI leaves the grid as it is.
    if (ui::Alert::run(QStringLiteral("Confirmation"), QStringLiteral("Etes-vous sur de vouloir FORCER l'Attribution des Semestres ?"),
                       QStringLiteral("OUI"), QStringLiteral("NON"))
        != ui::AlertAnswer::Default)
        return;
    const diplome::Absences a = absences();
    for (int r = 0; r < nbLignes_; ++r) {
        diplome::LigneDiplome l = lireLigne(r);
        // Like the computation, but with the forcing rule, which takes no options. The titles of
        // the selected rows are decided afterwards, from the mention just written.
        if (diplome::forcer(l, a)) {
            ecrireLigne(r, l);
            marquerChangement();
        }
        if (estDiplomant && l.selection)
            calculerTitre(r);
    }
}

void ODPVMatrice::changerContrainte()
{
    // The constraint acts on the placing of the results and on their waiting boxes, so the rows
    // are placed again. The results come from memory, not from a new read.
    const int tag = tagDe("choixContraintePUB");
    if (tag == contrainte_)
        return;
    contrainte_ = tag;
    const int session = sessionChoisie();
    if (session == 1 || session == 2) {
        // Every row placed again as a row of the placement, over what the cells show.
        placerSemestres(0, nbLignes_, 0);
        // Recomputes only when something was already computed or changed; a grid just loaded keeps
        // showing the saved results.
        if (yaDuChangement)
            calculerTout();
    }
}

void ODPVMatrice::changerCompSelection()
{
    // This option enters the computation only: the semester cells stay, and nothing is to be done
    // until a first computation.
    const int tag = tagDe("choixCompSelectionPUB");
    if (tag == compSelection_)
        return;
    compSelection_ = tag;
    if ((sessionChoisie() == 1 || sessionChoisie() == 2) && yaDuChangement)
        calculerTout();
}

void ODPVMatrice::changerCompAnnuelle()
{
    // Same conduct as for the selection rule: a new tag counts, and recomputes only over earlier
    // changes.
    const int tag = tagDe("choixCompAnnuellePUB");
    if (tag == compAnnuelle_)
        return;
    compAnnuelle_ = tag;
    if ((sessionChoisie() == 1 || sessionChoisie() == 2) && yaDuChangement)
        calculerTout();
}

// ---------------------------------------------------------------------------------------------
// Sorting, selection, photo

int ODPVMatrice::rangMention(const QString& m) const
{
    // From the best mention to the lowest. "Aj" is worth 2, and an empty or unknown mention 1, so
    // it comes below "Aj".
    static const QHash<QString, int> rangs{{QStringLiteral("RTB"), 6}, {QStringLiteral("RB"), 5}, {QStringLiteral("RAB"), 4},
                                           {QStringLiteral("RP"), 3}, {QStringLiteral("Aj"), 2}};
    return rangs.value(m, 1);
}

// The comparison given to trierLignes. It works on the cells, so it sorts by what is shown,
// computed results included.
bool ODPVMatrice::doitPreceder(int a, int b) const
{
    // The number before the first " - " of the header: "12 - 1204 - ..." gives 12, the place at
    // loading. It goes with the row when the rows are sorted.
    const auto position = [this](int r) { return form_->ligneMatrix->cellAt(r, 0).text().section(QStringLiteral(" - "), 0, 0).toInt(); };
    if (leTri == 0)
        return position(a) < position(b);
    if (leTri != 1 && leTri != 2)
        return false;
    const bool croissant = leTri == 1;
    const auto nombre = [this](int r, int c) { return form_->diplomeMatrix->cellAt(r, c).text().toDouble(); };
    const int attA = form_->attenteMatrix->cellAt(a, 0).state(), attB = form_->attenteMatrix->cellAt(b, 0).state();
    // Waiting students come first in increasing order and last in decreasing order, whatever their
    // results.
    if (attA != attB)
        return croissant ? attA > attB : attA < attB;
    const int mA = rangMention(form_->diplomeMatrix->cellAt(a, 0).text()), mB = rangMention(form_->diplomeMatrix->cellAt(b, 0).text());
    if (mA != mB)
        return croissant ? mA < mB : mA > mB;
    // With equal mentions the average decides, then the points. An empty text counts as 0.
    for (int c : {1, 2})
        if (const double x = nombre(a, c), y = nombre(b, c); x != y)
            return croissant ? x < y : x > y;
    // Full ties follow the loading order in both directions, so the same sort gives the same rows
    // each time.
    return position(a) < position(b);
}

void ODPVMatrice::changerTri()
{
    // Kept in a field because doitPreceder reads it; it has to be set before the rows are sorted.
    leTri = tagDe("choixTriPUB");
    if (leTri < 0 || leTri > 2)
        return;
    trierLignes([this](int a, int b) { return doitPreceder(a, b); });
}

void ODPVMatrice::profilerSelection(int r)
{
    ui::MatrixCell entete = form_->ligneMatrix->cellAt(r, 0);
    // A violet header must keep its background, by which the export knows the row, so the
    // selection shows in its text. The other rows show it in their background.
    const bool pourpre = entete.background() == fondViolet();
    const bool oui = form_->selectionMatrix->cellAt(r, 0).state() == 1;
    if (pourpre)
        peindreTexte(entete, oui ? jauneClair() : QColor(Qt::white));
    else
        peindre(entete, oui ? jauneClair() : QColor(Qt::white));
}

void ODPVMatrice::selectionnerTout()
{
    // Goes by nbLignes_, so the blank row of an empty grid is never selected. Boxes already ticked
    // or hidden are passed over.
    for (int r = 0; r < nbLignes_; ++r)
        if (ui::MatrixCell c = form_->selectionMatrix->cellAt(r, 0); c.state() == 0 && !c.isTransparent()) {
            c.setState(1);
            profilerSelection(r);
        }
}

void ODPVMatrice::deselectionnerTout()
{
    // Only ticked boxes are touched, so the headers of the other rows keep their colours.
    for (int r = 0; r < nbLignes_; ++r)
        if (ui::MatrixCell c = form_->selectionMatrix->cellAt(r, 0); c.state() == 1) {
            c.setState(0);
            profilerSelection(r);
        }
}

void ODPVMatrice::afficherPhoto(int r)
{
    // The row comes from a click or a caller and may lie outside the matrix.
    if (r < 0 || r >= form_->ligneMatrix->numberOfRows())
        return;
    const ui::MatrixCell c = form_->ligneMatrix->cellAt(r, 0);
    // Tag 0 is the blank row, which has no student to show.
    if (c.tag() != 0 && toUtilPhoto_)
        toUtilPhoto_->afficherPhotoPourEtudiant(c.tag(), c.text());
}

void ODPVMatrice::afficherExportation()
{
    // The tag of the pop-up is the format itself: 0 for the display layout, 1 for the deliberation
    // one.
    toODPVExportation_->exporterMatricesAvecFormat(tagDe("choixExportPUB"));
}

void ODPVMatrice::setTVEnabled(bool oui)
{
    // The save button is not in this list: its state tells whether there is something to save, and
    // step 0 and marquerChangement look after it.
    for (QWidget* w : std::initializer_list<QWidget*>{form_->colonneMatrix, form_->selectionMatrix, form_->choixSessionPUB, form_->choixTriPUB,
                                                      form_->choixContraintePUB, form_->choixCompSelectionPUB, form_->choixCompAnnuellePUB,
                                                      form_->choixExportPUB, form_->quitterButton, form_->choixTriButton,
                                                      form_->choixExportButton, form_->choixSessionButton,
                                                      form_->calculerButton, form_->viderButton, form_->forcerButton, form_->aucunButton,
                                                      form_->tousButton})
        w->setEnabled(oui);
}
