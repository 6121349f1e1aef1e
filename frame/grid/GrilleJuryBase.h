#pragma once
// The base of the jury grids: the deliberation grid, the diploma jury grid, the competence grid.
// Each shows several matrices that the jury reads as one table, and they share how it is kept:
//
// - Row-aligned matrices (the row header, the tag columns, the result blocks and the centre) keep
//   the same rows in the same order: row r of each belongs to one student, found by the key that a
//   key matrix's cells carry as tags. They grow, are sorted and scroll together. Column-aligned
//   matrices (the column header, other header strips, a matrix parallel to the centre) keep the
//   centre's columns and scroll sideways with it.
// - Each header cell carries its column's kind as its tag and the column's constants as lines of
//   its text, so that the computations read them where the user sees them.
// - Loading runs numbered steps in order, the grid's working lists emptied first, so that a run
//   again (a new session, a validation) keeps nothing of the run before.
// - Rows are streamed from the database, each field read by its position, looked up once per kind
//   of row, and placed by key: no record is made for thousands of registrations.
// - A computation writes a cell back only when its text changes: the views redraw what changed.
// - A save is a list of procedure calls whose arguments are chains of "$"-closed records. A value
//   refused while the chains are built stops the whole save; otherwise the calls go in one
//   transaction, all or nothing. Opened from its minutes, a grid saves under their lock: each call
//   names it, and the database refuses a save made once another program took it over.
//
// A derived grid supplies its matrices, its steps, its lists, the names of the fields it streams
// and what each record holds; it keeps its own vocabulary.
#include "ControleurMatrice.h"
#include "access/Qualifier.h"
#include "access/Record.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstring>
#include <functional>
#include <vector>

class HackedMatrix;
class KVADataBusOC;
class QScrollArea;

// With changes, the question ("Voulez-vous Enregistrer les Changements avant de Quitter ?" unless
// another is given): "OUI" saves (a failure stays), "NON" goes on, "Ne Plus Quitter" stays. False
// when the window stays open; yaEuSauvegarde is set by a save made here.
// With the server's connection lost the changes cannot be saved: no question, the user is told
// so and the window may go; a save lost on the way (its alert said so) lets it go too.
bool quitterApresQuestion(bool yaDuChangement, const std::function<bool()>& sauver, bool& yaEuSauvegarde, const QString& question = {});

// The server's connection is lost (a statement found it gone): nothing more is read or saved.
// Asks the given data bus, else the application's.
bool connexionAuServeurPerdue(KVADataBusOC* bus = nullptr);
// Says so, and that what was typed is not saved.
void direConnexionPerdue();

// A grid's window: Escape and the close box go to the grid's own quit, which hides it when the
// user confirms.
// The text of a mark, made once per distinct value: a grid writes a few hundred different marks
// tens of thousands of times.
template <class Faire>
QString texteMemorise(QHash<quint64, QString>& textes, double x, Faire faire)
{
    quint64 bits;
    std::memcpy(&bits, &x, sizeof bits);
    if (const auto i = textes.constFind(bits); i != textes.cend())
        return *i;
    if (textes.size() > 10000)
        textes.clear();
    return *textes.insert(bits, faire(x));
}

// Runs the loading step `numero` (0 to 7) of a grid whose steps are validerEtape0 to
// validerEtape7: false when step 0 stopped or there is no such step.
template <class Grille>
bool validerEtapeDe(Grille& g, int numero)
{
    switch (numero) {
    case 0: return g.validerEtape0();
    case 1: g.validerEtape1(); break;
    case 2: g.validerEtape2(); break;
    case 3: g.validerEtape3(); break;
    case 4: g.validerEtape4(); break;
    case 5: g.validerEtape5(); break;
    case 6: g.validerEtape6(); break;
    case 7: g.validerEtape7(); break;
    default: return false;
    }
    return true;
}

class PanneauGrille : public QDialog {
public:
    std::function<void()> quitter;
    void reject() override
    {
        if (quitter)
            quitter();
    }
};

class GrilleJuryBase : public ControleurMatrice {
    Q_OBJECT
public:
    explicit GrilleJuryBase(QObject* parent = nullptr) : ControleurMatrice(parent) {}

    // ---- Looks shared by the grids

    static QFont police(int points, bool gras = false)
    {
        QFont f(QStringLiteral("Helvetica"));
        f.setPointSize(points);
        f.setBold(gras);
        return f;
    }
    // The platform's named colours that carry the cells' states: an exemption, no result, a row
    // exempted with code 20 (which the display exports leave out).
    static QColor fondOrange() { return QColor::fromRgbF(1, 0.5, 0); }
    static QColor fondMarron() { return QColor::fromRgbF(0.6, 0.4, 0.2); }
    static QColor fondViolet() { return QColor::fromRgbF(0.5, 0, 0.5); }

    // ---- Matrices kept in step

    // A matrix and the scroll area it lies in (the matrix in its own view, the scroll area's
    // widget); the cells of a row (of a column for the header) that a cleaning empties.
    struct MatriceAlignee {
        HackedMatrix* matrice = nullptr;
        QScrollArea* vue = nullptr;
        int cellules = 1;
    };
    // Once, when the grid's form is made: the row-aligned matrices (the centre among them), the
    // column-aligned ones (the column header first, with its number of rows; the centre not among
    // them) and the centre.
    void declarerMatrices(const QList<MatriceAlignee>& lignes, const QList<MatriceAlignee>& colonnes, int lignesEntete,
                          const MatriceAlignee& centre);
    const QList<MatriceAlignee>& matricesAlignees() const { return alignees_; }
    const QList<MatriceAlignee>& matricesEnColonnes() const { return enColonnes_; }

    // n rows more on every row-aligned matrix in one go, each sized once.
    void ajouterLignes(int n);
    // Row k of every row-aligned matrix becomes the old row ordre[k], cells kept as they were
    // (texts, tags, states, looks and computed numbers).
    void permuterLignes(const QList<int>& ordre);
    void echangerLigne(int de, int vers);
    // The rows in the order `avant` gives, equal rows kept in their order.
    void trierLignes(const std::function<bool(int, int)>& avant);
    // Every matrix back to one row (the header and the centre to one column), its first cells
    // emptied; rows of the given height.
    void nettoyerMatrices(float hauteur);
    // The row-aligned matrices but the centre sized to their rows in their views, and redrawn.
    void dimensionnerLignes(float hauteur);
    // The column-aligned matrices sized to their columns in their views.
    void dimensionnerEntete();
    // The centre sized as the header is wide and the row header (the first row-aligned matrix)
    // high, placed under the one and beside the other.
    void dimensionnerCentre();
    // The row-aligned views follow the centre up and down, the column-aligned ones sideways.
    void positionnerMatrices();
    // From now on, at every scroll of the centre.
    void suivreDefilement();
    // A header column appended alone (the others take theirs in one step); its index.
    int ajouterColonne();
    // The centre and the other column-aligned matrices take the columns the header has more.
    void alignerColonnes();
    // A column out of the header, the centre and the other column-aligned matrices together.
    void retirerColonneAlignee(int c);

    // ---- Rows placed by key

    // The rows of a matrix by the tag of its first column, read once per pass.
    static QHash<int, int> lignesParCle(HackedMatrix* m);
    // The row whose first cell carries the key, -1 when none.
    static int ligneDeCle(HackedMatrix* m, int cle);

    // ---- Headers that carry their column's constants

    // The kind of a column: the tag of its header cell of row 0.
    int genreDeColonne(int c) const;
    // Every header row of column c: its text line, the kind as tag, the first row in its own font.
    void ecrireEntete(int c, int genre, const QStringList& textes, const QColor& fond, const QColor& texte, const QFont& premiere,
                      const QFont& autres);
    // Line n (from 0) of a header text.
    static QString ligneDe(const QString& texte, int n) { return texte.split(QLatin1Char('\n')).value(n); }

    // ---- Loading steps

    virtual int nombreDEtapes() const = 0;
    virtual void executerEtape(int etape) = 0;
    // The lists a run builds, emptied before it.
    virtual void viderListes() = 0;
    // The lists emptied, then the steps from `depuis` to the last, in order.
    void executerEtapes(int depuis);

    // ---- Streamed rows

    using IndexChamps = std::vector<int>;
    // A row as the database gives it: field k of the grid's names, by its position in the row.
    struct Rangee {
        const QVariant* valeurs;
        const IndexChamps* champs;
        const QVariant& operator[](int k) const
        {
            static const QVariant rien;
            const int i = (*champs)[size_t(k)];
            return i >= 0 ? valeurs[i] : rien;
        }
    };
    // The names of the fields the grid reads, in the order of its own field numbers.
    void declarerChamps(const QStringList& noms) { noms_ = noms; }
    // The positions of the grid's fields in an entity's rows (-1 where it has none), once per kind.
    const IndexChamps& champs(const orm::Entity& e);
    Rangee enRangee(const orm::RecordPtr& r) { return {&r->attributeValue(0), &champs(r->entity())}; }
    // Streams an entity's rows to `placer`, no record made; only the fields given are read (all
    // of them when none is).
    void parcourirRangees(const QString& entite, const orm::QualifierPtr& q, const QList<int>& lus,
                          const std::function<void(const Rangee&)>& placer);

    // ---- Database

    // Without it, the application's data bus.
    void setDataBus(KVADataBusOC* bus) { bus_ = bus; }
    KVADataBusOC* bus() const;
    // A bus was given: the grid runs without the main window (the benchmark, the tests).
    bool busDonne() const { return bus_ != nullptr; }
    QList<orm::RecordPtr> chercher(const QString& entite, const orm::QualifierPtr& q, bool avecMessage = false);
    // Rows that are one per key: the database is not asked to make them distinct.
    QList<orm::RecordPtr> chercherSansDoublons(const QString& entite, const orm::QualifierPtr& q);
    // A value's text as the grid shows it (numbers written once per distinct value).
    QString chaine(const QVariant& v) const;
    static int entier(const QVariant& v)
    {
        // Keys and codes come from the database as 64-bit integers: read in place, not converted.
        if (v.metaType() == QMetaType::fromType<qlonglong>())
            return int(*static_cast<const qlonglong*>(v.constData()));
        return entierLent(v);
    }

    // ---- Computations written back

    // The cell takes the text only when it differs; whether it did.
    static bool ecrireSiChange(HackedMatrix* m, int r, int c, const QString& texte);
    // A change made by the user: one cell committed by its editor (the grid's own writes reach
    // the views together, once per turn of the event loop).
    static void surEdition(HackedMatrix* m, QObject* contexte, const std::function<void(int, int)>& f);

    // ---- Changes and saving

    bool yaDuChangement = false, yaEuSauvegarde = false;
    // Before quitting: the question when there are changes; false when the grid stays.
    bool quitterApresQuestion(const std::function<bool()>& sauver, const QString& question = {});

    using Appels = QList<QPair<QString, QVariantMap>>;
    // A record: every field followed by "$".
    static QString enregistrement(const QStringList& valeurs);
    // A value refused while the chains are built: the first refusal is kept and stops the save.
    void refuser(const QString& message);
    bool estRefuse() const { return !refus_.isEmpty(); }
    void oublierRefus() { refus_.clear(); }
    // After a refusal, its alert and nothing sent; otherwise the calls in one transaction, each
    // failing call's alert headed by its label. False when nothing was written.
    bool envoyer(const Appels& appels, const QStringList& libelles);

    // ---- The minutes' lock

    // The lock of the minutes that opened the grid, as the save procedures take it (fspnkey,
    // mrsemkey, fannkey, bloksession); empty for a grid run without minutes.
    void setVerrou(const QVariantMap& arguments) { verrou_ = arguments; }
    const QVariantMap& verrou() const { return verrou_; }
    // A call's arguments with the lock's.
    QVariantMap sousVerrou(QVariantMap arguments) const
    {
        for (auto i = verrou_.cbegin(); i != verrou_.cend(); ++i)
            arguments.insert(i.key(), i.value());
        return arguments;
    }

private:
    static int entierLent(const QVariant& v);

    QList<MatriceAlignee> alignees_, enColonnes_;
    MatriceAlignee centre_;
    HackedMatrix* entete_ = nullptr;
    int lignesEntete_ = 0;
    QStringList noms_;
    QHash<QString, IndexChamps> champs_;
    KVADataBusOC* bus_ = nullptr;
    QString refus_;
    QVariantMap verrou_;
};
