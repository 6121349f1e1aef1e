/*
 * Gives the grid windows their shared work on top of ControleurMatrice: several matrices whose
 * rows or columns match by index, rows read from the database, and changes sent back.
 * declarerMatrices comes first, as the sizing, sorting and scrolling methods go through the lists
 * it fills. Row changes are applied to each aligned matrix, so that one index means the same line
 * in all. Refused input is held in refus_ until envoyer shows it and sends nothing.
 */
#include "GrilleJuryBase.h"

#include "HackedMatrix.h"
#include "KVAConversions.h"
#include "KVADataBusOC.h"
#include "ContexteApplication.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <numeric>

// Without a bus given, the session's is asked. With no session, bus or adaptor the answer is
// false: only a connection known to be lost counts.
bool connexionAuServeurPerdue(KVADataBusOC* bus)
{
    if (!bus) {
        ContexteApplication* s = ContexteApplication::session();
        bus = s ? s->superDataBus() : nullptr;
    }
    return bus && bus->dataBusAdaptor() && bus->dataBusAdaptor()->connexionPerdue();
}

void direConnexionPerdue()
{
    ui::Alert::run(QStringLiteral("ATTENTION"), KVADataBusOC::messageUtilisateur(database::texteRefus(database::Refus::ConnexionPerdue, {})),
                   QStringLiteral("OK"));
}

// True means the window may close. No change closes at once; a lost connection closes after a
// message, as nothing can be saved; NON closes without saving; "Ne Plus Quitter" keeps the window
// open.
bool quitterApresQuestion(bool yaDuChangement, const std::function<bool()>& sauver, bool& yaEuSauvegarde, const QString& question)
{
    if (!yaDuChangement)
        return true;
    if (connexionAuServeurPerdue()) {
        direConnexionPerdue();
        return true;
    }
    const ui::AlertAnswer r = ui::Alert::run(QStringLiteral("Confirmation"),
                                             question.isEmpty() ? QStringLiteral("Voulez-vous Enregistrer les Changements avant de Quitter ?") : question,
                                             QStringLiteral("OUI"), QStringLiteral("NON"), QStringLiteral("Ne Plus Quitter"));
    if (r == ui::AlertAnswer::Other)
        return false;
    if (r == ui::AlertAnswer::Default) {
        // A failed save keeps the window open, unless the connection was lost meanwhile: then
        // trying again would not help. yaEuSauvegarde is set only after a save that succeeded.
        if (!sauver())
            return connexionAuServeurPerdue();
        yaEuSauvegarde = true;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Matrices kept in step

void GrilleJuryBase::declarerMatrices(const QList<MatriceAlignee>& lignes, const QList<MatriceAlignee>& colonnes, int lignesEntete,
                                      const MatriceAlignee& centre)
{
    // The first column matrix becomes the header by which the others are measured. With an empty
    // list entete_ is null, and the methods that use the header must not be called.
    alignees_ = lignes;
    enColonnes_ = colonnes;
    entete_ = colonnes.isEmpty() ? nullptr : colonnes.first().matrice;
    lignesEntete_ = lignesEntete;
    centre_ = centre;
}

void GrilleJuryBase::ajouterLignes(int n)
{
    if (n <= 0)
        return;
    // The same n goes to each aligned matrix, or row r would no longer be the same line in all of
    // them.
    for (const MatriceAlignee& a : alignees_)
        a.matrice->addRows(n);
}

void GrilleJuryBase::permuterLignes(const QList<int>& ordre)
{
    // ordre[k] is the old row that lands at k: {2, 0, 1} brings old row 2 to the top. The whole
    // matrix is copied out before anything is written, since writing in place would overwrite rows
    // still to be read.
    for (const MatriceAlignee& a : alignees_) {
        HackedMatrix* m = a.matrice;
        ui::CellMatrixModel* modele = m->matrixModel();
        const int colonnes = modele->columns();
        std::vector<ui::CellData> cellules;
        std::vector<ui::CellStyle> styles;
        std::vector<std::pair<size_t, ui::CellNumber>> nombres; // the computed marks' exact values
        QStringList touches;
        cellules.reserve(size_t(ordre.size()) * size_t(colonnes));
        for (int r : ordre)
            for (int c = 0; c < colonnes; ++c) {
                // Cells without an exact value give null; for the others the flat position of the
                // cell is kept with the number.
                if (const ui::CellNumber* n = modele->number(r, c))
                    nombres.emplace_back(cellules.size(), *n);
                cellules.push_back(modele->cell(r, c));
                styles.push_back(modele->style(r, c));
                touches << modele->keyEquivalent(r, c);
            }
        for (int k = 0; k < ordre.size(); ++k)
            for (int c = 0; c < colonnes; ++c) {
                const size_t i = size_t(k) * size_t(colonnes) + size_t(c);
                modele->setText(k, c, cellules[i].text);
                modele->setTag(k, c, cellules[i].tag);
                modele->setState(k, c, cellules[i].state);
                modele->setKeyEquivalent(k, c, touches[qsizetype(i)]);
                modele->setStyle(k, c, styles[i]);
            }
        // The flat position is turned back into a cell: with 4 columns, position 9 is row 2,
        // column 1.
        for (const auto& [i, n] : nombres)
            modele->setNumber(int(i / size_t(colonnes)), int(i % size_t(colonnes)), n);
        // The selection goes too, as the chosen place may now hold another line.
        rafraichirMatrice(m);
    }
}

void GrilleJuryBase::echangerLigne(int de, int vers)
{
    if (alignees_.isEmpty())
        return;
    QList<int> ordre(alignees_.first().matrice->numberOfRows());
    std::iota(ordre.begin(), ordre.end(), 0);
    // The line is taken out and put back, and those between shift by one; it is no swap of two. Of
    // 0 1 2 3, moving 0 to 2 gives 1 2 0 3.
    ordre.move(de, vers);
    permuterLignes(ordre);
}

void GrilleJuryBase::trierLignes(const std::function<bool(int, int)>& avant)
{
    if (alignees_.isEmpty())
        return;
    QList<int> ordre(alignees_.first().matrice->numberOfRows());
    std::iota(ordre.begin(), ordre.end(), 0);
    // avant receives row indices from before the sort and may read the cells, as nothing moves
    // until permuterLignes. Lines that compare equal keep their order.
    std::stable_sort(ordre.begin(), ordre.end(), avant);
    permuterLignes(ordre);
}

void GrilleJuryBase::positionnerMatrices()
{
    if (!centre_.vue)
        return;
    const int y = centre_.vue->verticalScrollBar()->value();
    const int x = centre_.vue->horizontalScrollBar()->value();
    // The centre may itself be among the aligned matrices; its position is the source and is not
    // set again.
    for (const MatriceAlignee& a : alignees_)
        if (a.vue && a.vue != centre_.vue)
            a.vue->verticalScrollBar()->setValue(y);
    for (const MatriceAlignee& a : enColonnes_)
        if (a.vue && a.vue != centre_.vue)
            a.vue->horizontalScrollBar()->setValue(x);
}

namespace {
// The widget that gets sized is the matrix's parent, not the scroll area held in vue.
QWidget* contenu(const GrilleJuryBase::MatriceAlignee& a) { return a.matrice->parentWidget(); }
} // namespace

void GrilleJuryBase::nettoyerMatrices(float hauteur)
{
    for (const MatriceAlignee& a : alignees_)
        if (a.matrice != centre_.matrice)
            nettoyerMatriceLigne(a.matrice, contenu(a), hauteur, a.cellules);
    // The centre comes last, because it reads the sizes and places that clearing has just given
    // the headers. Both lists must hold at least one matrix.
    nettoyerMatriceColonne(entete_, contenu(enColonnes_.first()), enColonnes_.first().cellules);
    nettoyerMatriceCentrale(centre_.matrice, contenu(centre_), float(contenu(enColonnes_.first())->width()),
                            float(contenu(alignees_.first())->height()), float(entete_->x()), float(alignees_.first().matrice->y()));
}

void GrilleJuryBase::dimensionnerLignes(float hauteur)
{
    // The centre is left out here: dimensionnerCentre sizes it afterwards from the result.
    for (const MatriceAlignee& a : alignees_)
        if (a.matrice != centre_.matrice)
            dimensionnerMatriceLigne(a.matrice, contenu(a), hauteur);
    for (const MatriceAlignee& a : alignees_)
        if (a.matrice != centre_.matrice)
            rafraichirMatrice(a.matrice);
}

void GrilleJuryBase::dimensionnerEntete()
{
    for (const MatriceAlignee& a : enColonnes_)
        dimensionnerMatriceColonne(a.matrice, contenu(a));
}

void GrilleJuryBase::dimensionnerCentre()
{
    // Width comes from the first column matrix's view and height from the first row matrix's: 1200
    // wide and 900 high make a centre of 1200 by 900. Both must be sized before.
    dimensionnerMatriceCentrale(centre_.matrice, contenu(centre_), float(contenu(enColonnes_.first())->width()),
                                float(contenu(alignees_.first())->height()), float(entete_->x()), float(alignees_.first().matrice->y()));
}

void GrilleJuryBase::suivreDefilement()
{
    // One way only: the headers follow the centre, and scrolling a header does not move it. The
    // centre must be declared with its scroll area by then.
    connect(centre_.vue->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { positionnerMatrices(); });
    connect(centre_.vue->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { positionnerMatrices(); });
}

int GrilleJuryBase::ajouterColonne()
{
    // Only the header grows, so several columns can be added before alignerColonnes brings the
    // other matrices level in one go.
    entete_->addColumn();
    return entete_->numberOfColumns() - 1;
}

void GrilleJuryBase::alignerColonnes()
{
    QList<HackedMatrix*> suivantes{centre_.matrice};
    // Starts at 1, since matrix 0 is the header itself.
    for (int i = 1; i < enColonnes_.size(); ++i)
        suivantes << enColonnes_[i].matrice;
    // Columns are added, not removed: with 12 in the header and 9 in the centre, 3 are added; a
    // matrix that has more is left as it is.
    for (HackedMatrix* m : suivantes)
        if (const int manque = entete_->numberOfColumns() - m->numberOfColumns(); manque > 0) {
            m->addColumns(manque);
            m->sizeToCells();
        }
}

void GrilleJuryBase::retirerColonneAlignee(int c)
{
    // The columns after c move down by one, so a caller removing several should go from the last
    // to the first.
    for (const MatriceAlignee& a : enColonnes_)
        a.matrice->removeColumn(c);
    centre_.matrice->removeColumn(c);
}

// ---------------------------------------------------------------------------------------------
// Rows placed by key

QHash<int, int> GrilleJuryBase::lignesParCle(HackedMatrix* m)
{
    // The key is the tag of the cell in column 0. For a key found twice the last row wins, whereas
    // ligneDeCle returns the first. The table must be built again once rows have moved.
    QHash<int, int> h;
    h.reserve(m->numberOfRows());
    for (int r = 0; r < m->numberOfRows(); ++r)
        h.insert(m->cellAt(r, 0).tag(), r);
    return h;
}

int GrilleJuryBase::ligneDeCle(HackedMatrix* m, int cle)
{
    // Reads from the top at each call, so for many keys lignesParCle costs less; -1 when no row
    // has the key.
    for (int r = 0; r < m->numberOfRows(); ++r)
        if (m->cellAt(r, 0).tag() == cle)
            return r;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Headers

int GrilleJuryBase::genreDeColonne(int c) const { return entete_->cellAt(0, c).tag(); }

void GrilleJuryBase::ecrireEntete(int c, int genre, const QStringList& textes, const QColor& fond, const QColor& texte, const QFont& premiere,
                                  const QFont& autres)
{
    // A missing text empties its cell: with 3 header rows and 2 texts, the third is blank. genre
    // goes into the tag of each row, and genreDeColonne reads it back from row 0.
    for (int r = 0; r < lignesEntete_; ++r) {
        ui::MatrixCell cellule = entete_->cellAt(r, c);
        initialiserCellule(cellule, r == 0 ? premiere : autres, fond, texte, false, true);
        cellule.setText(textes.value(r));
        cellule.setTag(genre);
    }
}

// ---------------------------------------------------------------------------------------------
// Steps

void GrilleJuryBase::executerEtapes(int depuis)
{
    // The lists are emptied once, even when starting midway; the steps then run in order to the
    // last. From 2, with 5 steps, these are 2, 3 and 4.
    viderListes();
    for (int e = depuis; e < nombreDEtapes(); ++e)
        executerEtape(e);
}

// ---------------------------------------------------------------------------------------------
// Streamed rows

const GrilleJuryBase::IndexChamps& GrilleJuryBase::champs(const orm::Entity& e)
{
    // For each entity, entry i is the attribute index of noms_[i], worked out once and kept by
    // entity name. noms_ must therefore be complete before the first call.
    auto it = champs_.find(e.name);
    if (it != champs_.end())
        return *it;
    IndexChamps c(size_t(noms_.size()));
    for (int i = 0; i < noms_.size(); ++i)
        c[size_t(i)] = e.attributeIndex(noms_[i]);
    return *champs_.insert(e.name, c);
}

void GrilleJuryBase::parcourirRangees(const QString& entite, const orm::QualifierPtr& q, const QList<int>& lus,
                                      const std::function<void(const Rangee&)>& placer)
{
    KVADataBusOC* b = bus();
    if (!b)
        return;
    const IndexChamps& c = champs(b->dataBusModel().entityOrThrow(entite));
    QStringList attributs;
    // lus holds positions in noms_, not attribute indices; the names found there tell the bus what
    // to read.
    for (int k : lus)
        attributs << noms_.value(k);
    // Each row reaches placer as pointers to its values and to the index table, so no copy is made
    // here.
    b->parcourirEntityName(entite, q, [&](const QVariant* valeurs) { placer(Rangee{valeurs, &c}); }, attributs);
}

// ---------------------------------------------------------------------------------------------
// Database

KVADataBusOC* GrilleJuryBase::bus() const
{
    // A bus set on the grid goes before the session's. The result is null when there is neither,
    // and callers test for it.
    if (bus_)
        return bus_;
    ContexteApplication* s = ContexteApplication::session();
    return s ? s->superDataBus() : nullptr;
}

QList<orm::RecordPtr> GrilleJuryBase::chercher(const QString& entite, const orm::QualifierPtr& q, bool avecMessage)
{
    // Without a bus the list is empty, just as when nothing matches.
    KVADataBusOC* b = bus();
    if (!b)
        return {};
    return avecMessage ? b->fetchEntityName(entite, q, {}) : b->fetchSansMessageEntityName(entite, q, {});
}

QList<orm::RecordPtr> GrilleJuryBase::chercherSansDoublons(const QString& entite, const orm::QualifierPtr& q)
{
    KVADataBusOC* b = bus();
    return b ? b->fetchArrayWithEOC(b->dataBusEditingContext(), entite, q, {}, false) : QList<orm::RecordPtr>();
}

QString GrilleJuryBase::chaine(const QVariant& v) const
{
    static const KVAConversions conversions;
    // Only doubles go through the memory of texts. The test also makes the cast below valid, as
    // constData then points to a double.
    if (v.metaType() != QMetaType::fromType<double>())
        return conversions.recupererChaine(v);
    // Static, so the texts already made serve all the grids and last as long as the program.
    static QHash<quint64, QString> textes;
    return texteMemorise(textes, *static_cast<const double*>(v.constData()), [&v](double) { return conversions.recupererChaine(v); });
}

// Text that is no number gives 0 as well, so 0 does not tell an absent value from a real zero.
int GrilleJuryBase::entierLent(const QVariant& v) { return foundation::isEmptyValue(v) ? 0 : v.toInt(); }

// ---------------------------------------------------------------------------------------------
// Computations written back

bool GrilleJuryBase::ecrireSiChange(HackedMatrix* m, int r, int c, const QString& texte)
{
    // Compared in place, without a copy of the cell's text.
    if (m->matrixModel()->cell(r, c).text == texte)
        return false;
    // True tells the caller that the text really differs, not merely that it was computed again.
    m->cellAt(r, c).setText(texte);
    return true;
}

void GrilleJuryBase::surEdition(HackedMatrix* m, QObject* contexte, const std::function<void(int, int)>& f)
{
    // Only a change of one single cell reaches f. In a matrix of 30 rows by 1, (4, 0) to (4, 0)
    // calls f(4, 0), while a refresh from (0, 0) to (29, 0) is passed over. In a matrix of one
    // cell the two look alike, so nothing is reported. The connection ends with contexte.
    QObject::connect(m->model(), &QAbstractItemModel::dataChanged, contexte, [m, f](const QModelIndex& a, const QModelIndex& b) {
        if (a == b && (m->numberOfRows() > 1 || m->numberOfColumns() > 1))
            f(a.row(), a.column());
    });
}

// ---------------------------------------------------------------------------------------------
// Changes and saving

bool GrilleJuryBase::quitterApresQuestion(const std::function<bool()>& sauver, const QString& question)
{
    return ::quitterApresQuestion(yaDuChangement, sauver, yaEuSauvegarde, question);
}

QString GrilleJuryBase::enregistrement(const QStringList& valeurs)
{
    QString r;
    // Each value is closed by a "$", the last one too: "12" and "A" give "12$A$". No values give
    // an empty string.
    for (const QString& v : valeurs)
        r += v + QLatin1Char('$');
    return r;
}

void GrilleJuryBase::refuser(const QString& message)
{
    // The first refusal is kept and later ones are dropped until envoyer has shown it.
    if (refus_.isEmpty())
        refus_ = message;
}

bool GrilleJuryBase::envoyer(const Appels& appels, const QStringList& libelles)
{
    // One refusal holds back the whole batch. It is cleared once shown, so that the next attempt
    // starts afresh.
    if (!refus_.isEmpty()) {
        ui::Alert::run(QStringLiteral("ATTENTION"), refus_, QStringLiteral("OK"));
        refus_.clear();
        return false;
    }
    // Nothing to send counts as success, even without a bus; with calls waiting, a missing bus is
    // a failure.
    if (appels.isEmpty())
        return true;
    KVADataBusOC* b = bus();
    return b && b->executerProcedures(appels, libelles);
}
