/*
 * Shows a hierarchy in a column browser and announces the leaf chosen in it. Each column is
 * fetched when the browser asks for it, from the code of the row chosen in the column before, and
 * its records are kept in listeClefs_ at the same positions as the cells. A click goes to
 * chercherDetail, which posts "arbreDidChange" when the leaf's key differs from fspnKey_. One of
 * the two initialiserArbre methods must set the source, levels and year before configurerArbre
 * loads the first column.
 */
#include "UtilArbre.h"

#include "ContexteApplication.h"
#include "KVADataBusOC.h"
#include "UtilPreferences.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui_UtilArbre.h"

#include <QRegularExpression>

using orm::Qualifier;
using orm::SortOrdering;

UtilArbre::UtilArbre(QObject* parent) : QObject(parent)
{
    arbreEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("niveau")), SortOrdering::ascending(QStringLiteral("libelle")),
                                SortOrdering::ascending(QStringLiteral("vocation"))});
    // Held as a function that is tested before use, so the colours can come from elsewhere.
    // Without a session or preferences it gives the default colour.
    couleurs_ = [](const QString& vocation) {
        ContexteApplication* app = ContexteApplication::session();
        if (!app || !app->toUtilPreferences())
            return couleurParDefaut();
        return app->toUtilPreferences()->chercherDansCouleurs(QStringLiteral("dprfCouleurs"), QStringLiteral("dprfCodes"), vocation);
    };
}

UtilArbre::~UtilArbre() { delete view_; }

QColor UtilArbre::couleurParDefaut() { return QColor::fromRgbF(21 / 255.0, 94 / 255.0, 200 / 255.0, 1.0); }

QWidget* UtilArbre::view()
{
    if (!view_) {
        ui_ = std::make_unique<Ui::UtilArbre>();
        view_ = new QWidget;
        ui_->setupUi(view_);
    }
    return view_;
}

ui::Browser* UtilArbre::browser()
{
    view();
    return ui_->arbreBrowser;
}

void UtilArbre::load()
{
    TVSetEnabled_ = true;
    browser()->setDelegate(this);
    // Unique, so that a second load does not make chercherDetail run twice for one click.
    connect(browser(), &ui::Browser::action, this, &UtilArbre::chercherDetail, Qt::UniqueConnection);
}

void UtilArbre::initialiserArbreAutoriseDeType(int type, int duNiveau, int auNiveau, const QString& avecPere,
                                               const QString& pourEOD, int etAnnee)
{
    initialiser(false, type, duNiveau, auNiveau, avecPere, pourEOD, etAnnee);
}

void UtilArbre::initialiserArbreGlobalDeType(int type, int duNiveau, int auNiveau, const QString& avecPere,
                                             const QString& pourEOD, int etAnnee)
{
    initialiser(true, type, duNiveau, auNiveau, avecPere, pourEOD, etAnnee);
}

void UtilArbre::initialiser(bool global, int type, int duNiveau, int auNiveau, const QString& avecPere, const QString& pourEOD,
                            int etAnnee)
{
    arbreGlobal_ = global;
    fspnKey_ = QStringLiteral("0");
    // Compared with the lmd column of the rows: type 1 keeps those marked "N", another type those
    // marked "O".
    arbreType_ = type == 1 ? QStringLiteral("N") : QStringLiteral("O");
    arbreDebut_ = duNiveau;
    // Gives at least one column: levels 1 to 3 make three columns, while 3 to 1 is taken as level
    // 3 alone.
    arbreFin_ = qMax(duNiveau, auNiveau);
    arbreKey_ = avecPere;
    arbreName_ = pourEOD;
    arbreAnnee_ = etAnnee;
    // One empty list for each level, so the records of the former tree cannot be reached by a row
    // number of the new one.
    listeClefs_.clear();
    for (int n = arbreDebut_; n <= arbreFin_; ++n)
        listeClefs_.append(QList<orm::RecordPtr>());
    browser()->setNumberOfColumns(int(listeClefs_.size()));
}

void UtilArbre::configurerArbre(const QString& font, int size)
{
    arbreFont_ = font;
    arbreSize_ = size;
    ui::Browser* b = browser();
    b->setAcceptsArrowKeys(true);
    b->setSeparatesColumns(false);
    // The delegate must be in place before the first column loads, because its rows come from
    // browserCreateRowsForColumn.
    b->setDelegate(this);
    b->loadColumnZero();
    // Posted directly: fspnKey_ is already "0" after initialiser, so chercherDetail would see no
    // change and observers would keep the rows of the former tree.
    poster(QStringLiteral("0"), QString());
}

void UtilArbre::rafraichirArbre() { rafraichirArbrePourColumn(selectedArbreColumn(), selectedArbreRowInColumn(selectedArbreColumn())); }

void UtilArbre::rafraichirArbrePourColumn(int column, int row)
{
    // Forgotten so that the same leaf can be announced again; with its key still held,
    // chercherDetail would stay silent.
    fspnKey_ = QStringLiteral("0");
    ui::Browser* b = browser();
    if (column < 0) {
        // Nothing chosen: the first column is read again, nothing is announced.
        b->loadColumnZero();
        return;
    }
    // The father's row is chosen again before the child is clicked: for row 4 of column 2, the row
    // held in column 1 is selected first, then row 4 is clicked.
    if (column > 0)
        b->selectRow(b->selectedRowInColumn(column - 1), column - 1);
    b->clickRow(row, column);
}

void UtilArbre::setTVEnabled(bool on)
{
    TVSetEnabled_ = on;
    browser()->setEnabled(on);
}

// These readers do not build the view; before it exists they answer -1, which recordInColumn turns
// into no record.
int UtilArbre::selectedArbreColumn() const { return ui_ ? ui_->arbreBrowser->selectedColumn() : -1; }

int UtilArbre::selectedArbreRowInColumn(int column) const { return ui_ ? ui_->arbreBrowser->selectedRowInColumn(column) : -1; }

int UtilArbre::selectedRowValue() const { return selectedArbreRowInColumn(selectedArbreColumn()); }

orm::RecordPtr UtilArbre::recordInColumn(int column) const
{
    const int row = selectedArbreRowInColumn(column);
    // The browser's row is used as an index into the column's records, so both must keep the same
    // order and a row beyond the records gives nothing.
    if (column < 0 || column >= listeClefs_.size() || row < 0 || row >= listeClefs_[column].size())
        return nullptr;
    return listeClefs_[column][row];
}

QList<ui::BrowserCell> UtilArbre::browserCreateRowsForColumn(ui::Browser*, int column)
{
    QList<ui::BrowserCell> cells;
    if (column < 0 || column >= listeClefs_.size())
        return cells;
    if (column == 0) {
        chercherFeuilles(arbreKey_, arbreDebut_);
    } else {
        const orm::RecordPtr pere = recordInColumn(column - 1);
        if (!pere)
            return cells;
        // The column is counted from the first level: in a tree starting at level 1, column 1 asks
        // for level 2 under the code of the row chosen in column 0.
        chercherFeuilles(foundation::displayText(pere->valueForKey(QStringLiteral("code"))), arbreDebut_ + column);
    }
    // arbreEOD_ serves all columns in turn and is refilled by the next fetch, so each column keeps
    // its own list for recordInColumn.
    listeClefs_[column] = arbreEOD_.displayedObjects();
    // Levels 1 to 3 put the leaves in column 2.
    const bool feuilles = column == arbreFin_ - arbreDebut_;
    // A node without a label (a diploma's only speciality, left unnamed) takes its father's: an
    // empty row could not be seen, nor chosen.
    const orm::RecordPtr pere = column > 0 ? recordInColumn(column - 1) : nullptr;
    const QString libellePere = pere ? foundation::displayText(pere->valueForKey(QStringLiteral("libelle"))).trimmed() : QString();
    for (const auto& r : listeClefs_[column]) {
        ui::BrowserCell cell;
        cell.text = foundation::displayText(r->valueForKey(QStringLiteral("libelle")));
        // Without a father, or when his label is blank too, the code is shown.
        if (cell.text.trimmed().isEmpty())
            cell.text = libellePere.isEmpty() ? foundation::displayText(r->valueForKey(QStringLiteral("code"))) : libellePere;
        cell.leaf = feuilles;
        cell.font = ui::fontNamed(arbreFont_, arbreSize_);
        cell.color = couleurParDefaut();
        if (feuilles) {
            // The part before the first dash picks the colour and the rest is the kind: "12-H"
            // asks for the colour of "12" and has kind "H".
            const QString vocation = foundation::displayText(r->valueForKey(QStringLiteral("vocation")));
            const QColor c = couleurs_ ? couleurs_(vocation.section(QLatin1Char('-'), 0, 0)) : QColor();
            cell.color = c.isValid() ? c : couleurParDefaut();
            // Without a dash the kind is empty, so the leaf leans too: "Helvetica-Bold" becomes
            // "Helvetica-BoldOblique".
            const QString genre = vocation.contains(QLatin1Char('-')) ? vocation.section(QLatin1Char('-'), 1) : QString();
            // Habilitated and classical diplomas stand upright, the others lean.
            if (genre != QLatin1String("H") && genre != QLatin1String("C"))
                cell.font = ui::fontNamed(arbreFont_ + QStringLiteral("Oblique"), arbreSize_);
        }
        cells << cell;
    }
    return cells;
}

void UtilArbre::chercherFeuilles(const QString& pere, int niveau)
{
    ContexteApplication* app = ContexteApplication::session();
    if (arbreName_.isEmpty() || !app || !app->superDataBus()) {
        // Emptied, because the caller copies this group into its column and would otherwise repeat
        // the rows of the last fetch.
        arbreEOD_.setObjectArray({});
        return;
    }
    QString father = pere;
    // Whitespace is removed throughout the code, so that padding around it does not defeat the
    // comparison with beauPere.
    father.remove(QRegularExpression(QStringLiteral("\\s")));
    orm::QualifierPtr q;
    // The global tree ignores rights and adds the rows of year 0 to those of the year. The other
    // tree keeps strictly to the year, and to rows whose right is 0 or the agent's own.
    if (arbreGlobal_)
        q = Qualifier::parse(QStringLiteral("((annee = 0) or (annee = %d)) and beauPere = %@ and niveau <= %d and lmd = %@"),
                             {arbreAnnee_, father, niveau, arbreType_});
    else
        q = Qualifier::parse(QStringLiteral("((droit = 0) or (droit = %d)) and annee = %d and beauPere = %@ and niveau <= %d and lmd = %@"),
                             {app->agent(), arbreAnnee_, father, niveau, arbreType_});
    app->superDataBus()->fetchTable(&arbreEOD_, arbreName_, q, {}, false);
}

void UtilArbre::chercherDetail()
{
    QString key = QStringLiteral("0");
    QString keyBis;
    const int column = selectedArbreColumn();
    // Only the last column holds leaves; a choice in an earlier one leaves the key at "0", which
    // tells observers that no leaf is chosen any more.
    if (column >= 0 && column == arbreFin_ - arbreDebut_) {
        if (const orm::RecordPtr r = recordInColumn(column)) {
            key = foundation::displayText(r->valueForKey(QStringLiteral("code")));
            keyBis = foundation::displayText(r->valueForKey(QStringLiteral("droit")));
        }
    }
    // Clicking leaf "57" posts "57" and clicking it again posts nothing. Going back to its father
    // posts "0" once, and further clicks above the leaves stay silent.
    if (key != fspnKey_) {
        fspnKey_ = key;
        poster(key, keyBis);
    }
}

void UtilArbre::poster(const QString& key, const QString& keyBis)
{
    // The tree itself is the sender, which lets an observer listen to one tree among several.
    // KeyBis carries the leaf's right and is empty when there is no leaf.
    foundation::NotificationCenter::defaultCenter().post(QStringLiteral("arbreDidChange"), this,
                                                         {{QStringLiteral("Key"), key}, {QStringLiteral("KeyBis"), keyBis}});
}
