/*
 * Runs a grid of students against three levels of extra transcript lines. ligneMatrix has one
 * student per row and choixMatrix the three codes of the same row, so both must keep the same rows
 * in the same order. A cell's text is what is seen and its tag what is saved: idiplNumero for a
 * student, mdivKey or 0 for a choice. selectionnerEOD loads and locks the grid, ouvrirMatrices
 * unlocks it, verifierDonnee turns typed codes into tags, and sauverMatrices sends the tags that
 * differ from charges_, the state recorded by affecterMatrices.
 */
#include "OBRAutreMatrice.h"

#include "KVADataBusOC.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/ScrollLink.h"
#include "ui_OBRAutreMatrice.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using orm::Qualifier;
using orm::QualifierPtr;
using orm::RecordPtr;
using orm::SortOrdering;
using ui::Alert;
using ui::AlertAnswer;

namespace {

// The two heights must stay equal: the matrices scroll together, and a student's codes are found
// by looking across.
const QSize kCelluleLigne(240, 17);
const QSize kCelluleNiveau(80, 17);

// An empty value becomes 0, which is also the tag of a cell without a line.
int entier(const QVariant& v) { return foundation::isEmptyValue(v) ? 0 : v.toInt(); }

QFont policeDesCodes()
{
    QFont f(QStringLiteral("Helvetica"));
    f.setPointSize(12);
    f.setBold(true);
    return f;
}

void refuser(const QString& titre, const QString& message) { Alert::run(titre, message, QStringLiteral("OK")); }

} // namespace

// The higher the level, the darker the grey: 213, 170, then 127. A level outside 1 to 3 also gets
// 127. OBRAutreDivers paints its rows with the same colours.
QColor OBRAutreMatrice::couleurDeNiveau(int niveau)
{
    const int gris = niveau == 1 ? 213 : niveau == 2 ? 170 : 127;
    return QColor(gris, gris, gris);
}

OBRAutreMatrice::OBRAutreMatrice(QObject* parent) : ControleurMatrice(parent), form_(std::make_unique<Ui::OBRAutreMatrice>())
{
    view_ = new QWidget;
    form_->setupUi(view_);
    for (auto [m, taille] : {std::pair{form_->ligneMatrix, kCelluleLigne}, std::pair{form_->choixMatrix, kCelluleNiveau}}) {
        m->setCellKind(ui::CellKind::TextField);
        m->setCellSize(taille);
        m->setIntercellSpacing(QSize(1, 1));
    }
    // One column per level is needed, as later code addresses columns 0 to 2 without a test.
    while (form_->choixMatrix->numberOfColumns() < 3)
        form_->choixMatrix->addColumn();
    form_->ligneMatrix->sizeToCells();
    form_->choixMatrix->sizeToCells();
    // Opening and quitting go through the tab, which locks the window's choices meanwhile.
    connect(form_->oconstBSauver, &QPushButton::clicked, this, [this] { sauverMatricesAvecQuestion(); });
    // Only a typed code is checked: a click on a cell changes nothing.
    connect(form_->choixMatrix->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] {
        // verifierDonnee reads the cell, not the editor, so the view must have stored the text
        // before this slot runs; Qt calls slots in the order of their connection. On a tab the
        // delegate commits before it asks to move on, so the current index is still the cell typed
        // in.
        const QModelIndex i = form_->choixMatrix->currentIndex();
        if (i.isValid())
            verifierDonnee(i.row(), i.column());
    });
    awakeFromNib();
}

// The observer is removed so that no notification reaches a dead object. view_ was created without
// a parent and is freed here, and the widgets that form_ points to go with it.
OBRAutreMatrice::~OBRAutreMatrice()
{
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    delete view_;
}

ui::CellMatrix* OBRAutreMatrice::ligneMatrix() const { return form_->ligneMatrix; }
ui::CellMatrix* OBRAutreMatrice::choixMatrix() const { return form_->choixMatrix; }
QPushButton* OBRAutreMatrice::ouvrirButton() const { return form_->oconstBOuvrir; }
QPushButton* OBRAutreMatrice::sauverButton() const { return form_->oconstBSauver; }
QPushButton* OBRAutreMatrice::quitterButton() const { return form_->oconstBQuitter; }
QLabel* OBRAutreMatrice::message1TF() const { return form_->message1TF; }
QLabel* OBRAutreMatrice::message2TF() const { return form_->message2TF; }

// Null when there is no supervisor. The fetches then give empty lists and the save fails.
KVADataBusOC* OBRAutreMatrice::bus() const
{
    Superviseur* s = Superviseur::superviseur();
    return s ? s->superDataBus() : nullptr;
}

void OBRAutreMatrice::awakeFromNib()
{
    // This order decides which row, and which number in the row's title, a student gets.
    oconstEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelInscriptionEtudiant.adrNom")),
                                 SortOrdering::ascending(QStringLiteral("toVrelInscriptionEtudiant.adrPrenom"))});
}

void OBRAutreMatrice::load()
{
    myWRef = 240.0f;
    myHRef = 195.0f;
    TVSetEnabled = true;
    form_->ligneMatrix->setEnabled(false);
    form_->choixMatrix->setEnabled(false);
}

void OBRAutreMatrice::loadNotifications()
{
    ui::linkScrollBars(form_->choixView->verticalScrollBar(), form_->ligneView->verticalScrollBar());
}

// The choices lead and the student titles follow.
void OBRAutreMatrice::positionnerMatrices() { form_->ligneView->verticalScrollBar()->setValue(form_->choixView->verticalScrollBar()->value()); }

// Opening and quitting are mutually exclusive. Saving is off in both states, because
// verifierDonnee turns it on once a code has been typed.
void OBRAutreMatrice::initialiserOConstBoutons(bool ouvert)
{
    TVSetEnabled = ouvert;
    form_->oconstBOuvrir->setEnabled(!ouvert);
    form_->oconstBSauver->setEnabled(false);
    form_->oconstBQuitter->setEnabled(ouvert);
    form_->ligneMatrix->setEnabled(ouvert);
    form_->choixMatrix->setEnabled(ouvert);
}

// ---------------------------------------------------------------------------------------------
// Showing

void OBRAutreMatrice::selectionnerEOD(const QVariant& fspnKey, int fannKey, int niveau, int mrsemKey, int msemKey, int msemOrdre)
{
    // The steps depend on each other: the fetches read the keys stored here, initialiserMatrices
    // makes one row per fetched student, and affecterMatrices needs those rows to place the codes.
    // Unsaved typing is dropped without a question, so a caller that wants to ask must do so
    // first. The grid ends locked until ouvrirMatrices.
    myKey = fspnKey;
    myYear = fannKey;
    myLevel = niveau;
    myMrsemkey = mrsemKey;
    myMsemkey = msemKey;
    myMsemordre = msemOrdre;
    yaDuChangement = false;
    nettoyerMatrices();
    chercherEtudiants();
    chercherDivers();
    initialiserMatrices();
    affecterMatrices();
    form_->ligneMatrix->setEnabled(false);
    form_->choixMatrix->setEnabled(false);
}

void OBRAutreMatrice::nettoyerMatrices()
{
    nettoyerMatriceLigne(form_->ligneMatrix, form_->ligneVue, myHRef, 1);
    nettoyerMatriceLigne(form_->choixMatrix, form_->choixVue, myHRef, 3);
}

void OBRAutreMatrice::chercherEtudiants()
{
    KVADataBusOC* b = bus();
    if (!b) {
        oconstEOD_.setObjectArray({});
        return;
    }
    // A registration without exemption code has none.
    std::vector<QualifierPtr> ou{Qualifier::parse(QStringLiteral("(mrsemKey = %d)"), {myMrsemkey})};
    // Each substitution record adds another way in: students of the same semester block who are
    // registered under the record's own fspnKeyFrom and fhabNiveauFrom. These alternatives are
    // joined by "or" with the semester's own registrations.
    Superviseur* s = Superviseur::superviseur();
    if (s && s->toDiplomes())
        for (const RecordPtr& r : s->substitutionsReferenceAvecSens(QStringLiteral("TO"), myKey.toInt(), myLevel, myMrsemkey))
            ou.push_back(Qualifier::parse(QStringLiteral("(toVrelMaquetteRepartitionSem.msemKey = %d and toVrelInscriptionEtudiant.fspnKey = %@ "
                                                         "and toVrelInscriptionEtudiant.idiplAnneeSuivie = %@)"),
                                          {myMsemkey, r->valueForKey(QStringLiteral("fspnKeyFrom")), r->valueForKey(QStringLiteral("fhabNiveauFrom"))}));
    // The year and the exemption filter apply to every alternative. Nil needs its own test, since
    // in SQL a null compared with != 3 is not true and those students would be lost. Codes 1 and 2
    // pass and colour the student's title later.
    const QualifierPtr q = Qualifier::andOf(
        {Qualifier::parse(QStringLiteral("fannKey = %d and (imrsemDispense = nil or (imrsemDispense != 3 and imrsemDispense != 8 and "
                                         "imrsemDispense != 9 and imrsemDispense != 99))"),
                          {myYear}),
         Qualifier::orOf(ou)});
    oconstEOD_.setObjectArray(b->fetchEntityName(QStringLiteral("VrelInscriptionSemestre"), q, {}));
}

void OBRAutreMatrice::chercherDivers()
{
    KVADataBusOC* b = bus();
    // This list is the reference for typing: verifierDonnee and codeDeLigne search it without
    // another query.
    diversEOD_.setObjectArray(b ? b->fetchSansMessageEntityName(QStringLiteral("VrelMaquetteDivers"),
                                                                Qualifier::parse(QStringLiteral("fannKey = %d and msemKey = %d"), {myYear, myMsemkey}), {})
                                : QList<RecordPtr>());
}

void OBRAutreMatrice::initialiserMatrices()
{
    const auto& etudiants = oconstEOD_.displayedObjects();
    const QFont police = form_->ligneMatrix->prototype().font;
    for (int i = 0; i < etudiants.size(); ++i) {
        const RecordPtr& r = etudiants[i];
        // Rows are added from the second student on, so the cleaned matrices must still have their
        // first row. Both grow together to keep the row numbers matched.
        if (i > 0) {
            form_->ligneMatrix->addRow();
            form_->choixMatrix->addRow();
        }
        ui::MatrixCell entete = form_->ligneMatrix->cellAt(i, 0);
        const auto v = [&r](const char* chemin) { return r->valueForKeyPath(QLatin1String(chemin)); };
        // Gives, for example, "3 - 1204 - NOM Prenom". The last three texts are replaced in a
        // single call, so a percent sign in a name is not taken for a marker.
        entete.setText(QStringLiteral("%1 - %2 - %3 %4")
                           .arg(i + 1)
                           .arg(v("toVrelInscriptionEtudiant.etudNumero").toString(), v("toVrelInscriptionEtudiant.adrNom").toString(),
                                v("toVrelInscriptionEtudiant.adrPrenom").toString()));
        // The tag ties the row to its student; affecterMatrices and sauverMatrices find him
        // through it, not through the title.
        entete.setTag(entier(r->valueForKey(QStringLiteral("idiplNumero"))));
        const int dispense = entier(r->valueForKey(QStringLiteral("imrsemDispense")));
        const QColor fond = dispense == 1 ? QColor(Qt::cyan) : dispense == 2 ? QColor(Qt::yellow) : QColor(Qt::white);
        initialiserCellule(entete, police, fond, Qt::black, false, false);
        for (int c = 0; c < 3; ++c) {
            form_->choixMatrix->cellAt(i, c).setText(QString());
            form_->choixMatrix->cellAt(i, c).setTag(0);
        }
    }
    form_->ligneMatrix->sizeToCells();
    form_->choixMatrix->sizeToCells();
    dimensionnerMatriceLigne(form_->ligneMatrix, form_->ligneVue, myHRef);
    dimensionnerMatriceLigne(form_->choixMatrix, form_->choixVue, myHRef);
    rafraichirMatrice(form_->ligneMatrix);
    rafraichirMatrice(form_->choixMatrix);
}

QList<RecordPtr> OBRAutreMatrice::chercherAffectations()
{
    KVADataBusOC* b = bus();
    return b ? b->fetchSansMessageEntityName(QStringLiteral("VVrelBilanMatriceDivers"),
                                             Qualifier::parse(QStringLiteral("fannKey = %d and msemKey = %d"), {myYear, myMsemkey}), {})
             : QList<RecordPtr>();
}

// Clears every choice, reads the stored ones again and records them in charges_. It therefore also
// serves to drop typed changes and to start afresh after a save.
void OBRAutreMatrice::affecterMatrices()
{
    ui::CellMatrix* m = form_->choixMatrix;
    const QFont police = policeDesCodes();
    for (int r = 0; r < m->numberOfRows(); ++r)
        for (int c = 0; c < 3; ++c) {
            ui::MatrixCell cellule = m->cellAt(r, c);
            cellule.setText(QString());
            cellule.setTag(0);
            initialiserCellule(cellule, police, couleurDeNiveau(c + 1), Qt::black, true, false);
        }
    if (oconstEOD_.displayedObjects().isEmpty())
        return;
    QHash<int, int> lignes;
    for (int r = 0; r < form_->ligneMatrix->numberOfRows(); ++r)
        lignes.insert(form_->ligneMatrix->cellAt(r, 0).tag(), r);
    for (const RecordPtr& a : chercherAffectations()) {
        const int r = lignes.value(entier(a->valueForKey(QStringLiteral("idiplNumero"))), -1);
        const int niveau = entier(a->valueForKey(QStringLiteral("mdivNiveau")));
        // A student who is not in the grid, or a level without a column, is skipped; otherwise the
        // cell index would be out of range. Level 2 goes to column 1.
        if (r < 0 || niveau < 1 || niveau > 3)
            continue;
        ui::MatrixCell cellule = m->cellAt(r, niveau - 1);
        cellule.setText(a->valueForKey(QStringLiteral("mdivCode")).toString());
        cellule.setTag(entier(a->valueForKey(QStringLiteral("mdivKey"))));
    }
    // Taken once the stored codes are in place and before any typing, so that sauverMatrices can
    // tell a changed cell by its tag.
    charges_.clear();
    for (int r = 0; r < m->numberOfRows(); ++r)
        for (int c = 0; c < 3; ++c)
            charges_.insert({form_->ligneMatrix->cellAt(r, 0).tag(), c}, m->cellAt(r, c).tag());
}

// ---------------------------------------------------------------------------------------------
// Typing, opening, saving, closing

QString OBRAutreMatrice::codeDeLigne(int mdivKey) const
{
    // A key that is not in the list, such as the 0 of a cell without a line, gives an empty text.
    for (const RecordPtr& l : diversEOD_.displayedObjects())
        if (entier(l->valueForKey(QStringLiteral("mdivKey"))) == mdivKey)
            return l->valueForKey(QStringLiteral("mdivCode")).toString();
    return {};
}

void OBRAutreMatrice::verifierDonnee(int ligne, int colonne)
{
    // Any commit counts as a change, even a refused or identical code; sauverMatrices compares the
    // tags and sends only real differences.
    yaDuChangement = true;
    form_->oconstBSauver->setEnabled(true);
    form_->message1TF->clear();
    form_->message2TF->clear();
    ui::MatrixCell cellule = form_->choixMatrix->cellAt(ligne, colonne);
    const int niveau = colonne + 1;
    const QString texte = cellule.text().trimmed();
    if (texte.isEmpty()) {
        // An emptied cell is a valid entry: tag 0 makes the save send the removal of the line.
        cellule.setTag(0);
        return;
    }
    // The code must belong to the column's level and match exactly, case included. A code of level
    // 2 typed in the first column is refused.
    for (const RecordPtr& l : diversEOD_.displayedObjects())
        if (entier(l->valueForKey(QStringLiteral("mdivNiveau"))) == niveau && l->valueForKey(QStringLiteral("mdivCode")).toString() == texte) {
            cellule.setText(texte);
            cellule.setTag(entier(l->valueForKey(QStringLiteral("mdivKey"))));
            return;
        }
    form_->message1TF->setText(QStringLiteral("Pour %1").arg(form_->ligneMatrix->cellAt(ligne, 0).text()));
    form_->message2TF->setText(QStringLiteral("Le Code << %1 >> n'existe pas !").arg(texte));
    // Refused: the cell shows again the line it keeps, so that what is seen is what is saved.
    cellule.setText(codeDeLigne(cellule.tag()));
}

bool OBRAutreMatrice::ouvrirMatrices()
{
    Superviseur* s = Superviseur::superviseur();
    if (!s || !s->aDroitPourAction(QStringLiteral("ddipBilan"))) {
        refuser(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"));
        return false;
    }
    if (oconstEOD_.displayedObjects().isEmpty()) {
        refuser(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Aucun ETUDIANT !"));
        return false;
    }
    // The save button is left alone here, as there is nothing to save until a code is typed.
    form_->oconstBOuvrir->setEnabled(false);
    form_->oconstBQuitter->setEnabled(true);
    form_->ligneMatrix->setEnabled(true);
    form_->choixMatrix->setEnabled(true);
    return true;
}

void OBRAutreMatrice::sauverMatricesAvecQuestion()
{
    if (Alert::run(QStringLiteral("Confirmation"), QStringLiteral("Etes-vous sur de vouloir Enregistrer les Changements ?"), QStringLiteral("OUI"),
                   QStringLiteral("NON"))
        == AlertAnswer::Default)
        sauverMatrices();
}

bool OBRAutreMatrice::sauverMatrices()
{
    // The right may have been taken back since the grid opened.
    Superviseur* s = Superviseur::superviseur();
    if (!s || !s->aDroitPourAction(QStringLiteral("ddipBilan"))) {
        refuser(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"));
        return false;
    }
    QString chaines[3];
    for (int r = 0; r < form_->ligneMatrix->numberOfRows(); ++r) {
        const int idipl = form_->ligneMatrix->cellAt(r, 0).tag();
        // A row without a student, such as the one left in an empty grid, has nothing to save.
        if (idipl <= 0)
            continue;
        for (int c = 0; c < 3; ++c) {
            const int avant = charges_.value({idipl, c}), apres = form_->choixMatrix->cellAt(r, c).tag();
            if (avant != apres)
                chaines[c] += QStringLiteral("%1$%2$%3$").arg(idipl).arg(apres).arg(avant);
        }
    }
    for (QString& c : chaines)
        c += QLatin1Char('$');
    // On failure the tags, charges_ and yaDuChangement stay as they are, so the typing is kept and
    // the save can be tried again.
    if (!executerProcedureSauverNiveau(chaines[0], chaines[1], chaines[2]))
        return false;
    s->repercuterMouchard(QStringLiteral("%1-%2").arg(myMsemkey).arg(myMrsemkey), QStringLiteral("VREL_INSCRIPTION_DIVERS"),
                          QStringLiteral("ENREGISTRER"));
    s->mettreAJourLesAutresModules(QStringLiteral("VREL_INSCRIPTION_DIVERS"));
    yaEuSauvegarde = true;
    // Reading back shows what is now stored and renews charges_; with the former state, the next
    // save would send the same changes again.
    affecterMatrices();
    yaDuChangement = false;
    form_->oconstBSauver->setEnabled(false);
    return true;
}

// The three levels go in a single call. Without a bus the result is false, as for a failed
// procedure.
bool OBRAutreMatrice::executerProcedureSauverNiveau(const QString& niveau1, const QString& niveau2, const QString& niveau3)
{
    KVADataBusOC* b = bus();
    return b && b->executerProcedure(QStringLiteral("pLmdInsIdiversGlobal"), {{QStringLiteral("imdivchaine1"), niveau1},
                                                                              {QStringLiteral("imdivchaine2"), niveau2},
                                                                              {QStringLiteral("imdivchaine3"), niveau3},
                                                                              {QStringLiteral("msemordre"), myMsemordre},
                                                                              {QStringLiteral("fannkey"), myYear}});
}

// Returns false when the grid must stay open: the user chose not to quit, or the save he asked for
// failed. After NON the typed codes are lost, because affecterMatrices puts the stored ones back
// before the grid is locked.
bool OBRAutreMatrice::quitterMatrices()
{
    if (yaDuChangement) {
        const AlertAnswer r = Alert::run(QStringLiteral("Confirmation"), QStringLiteral("Voulez-vous Enregistrer les Changements avant de Quitter ?"),
                                         QStringLiteral("OUI"), QStringLiteral("NON"), QStringLiteral("Ne Plus Quitter"));
        if (r == AlertAnswer::Other)
            return false;
        if (r == AlertAnswer::Default && !sauverMatrices())
            return false;
    }
    affecterMatrices();
    yaDuChangement = false;
    initialiserOConstBoutons(false);
    form_->message1TF->clear();
    form_->message2TF->clear();
    return true;
}
