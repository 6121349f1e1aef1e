/*
 * Builds a chooser window on first use, fills a tree for one year and lists the open diploma years
 * that match the node picked there. The node's key arrives through executerNotification(),
 * selectionnerEOD() refetches diplomeEOD_ with it, and valider() posts the first selected record
 * before hiding the panel. The year in fdipAnnee_ drives both the tree and the fetch; load() sets
 * it to 0, so initialiserAnnee() has to come after load() and before afficher().
 */
#include "UtilDiplomes.h"

#include "ContexteApplication.h"
#include "KVADataBusOC.h"
#include "ui/Matrix.h"
#include "ui_UtilDiplomes.h"

#include <QAbstractButton>

using orm::Qualifier;

UtilDiplomes::UtilDiplomes(QObject* parent) : CoquilleDiplomes(parent) {}

UtilDiplomes::~UtilDiplomes()
{
    detacher();
    delete panel_;
}

void UtilDiplomes::ensurePanel()
{
    if (panel_)
        return;
    ui_ = std::make_unique<Ui::UtilDiplomes>();
    panel_ = new QDialog;
    ui_->setupUi(panel_);
    // These widgets exist only once setupUi() has run, so the shared set-up has to follow it.
    construire(ui_->diplomeTypeBox, ui_->diplomeTypeLayout, QStringLiteral("diplomeType"), ui_->arbreBoxLayout, ui_->diplomeTBV);
    connect(ui_->validerButton, &QPushButton::clicked, this, [this] { valider(); });
    connect(ui_->quitterButton, &QPushButton::clicked, this, [this] { quitter(); });
}

QDialog* UtilDiplomes::oconstPanel()
{
    ensurePanel();
    return panel_;
}

Ui::UtilDiplomes* UtilDiplomes::ui()
{
    ensurePanel();
    return ui_.get();
}

ui::Matrix* UtilDiplomes::diplomeType()
{
    ensurePanel();
    return type();
}

void UtilDiplomes::load()
{
    ensurePanel();
    TVSetEnabled_ = true;
    fdipType_ = 0;
    fdipAnnee_ = 0;
    toUtilArbre_.load();
    toUtilArbre_.loadNotifications();
    ui_->diplomeTBV->setTableViewDelegate(this);
}

void UtilDiplomes::afficher()
{
    ensurePanel();
    // A panel already on screen keeps its tree and selection; only a hidden one gets a fresh tree.
    if (!panel_->isVisible())
        initialiserArbre();
    afficherSimplement();
}

void UtilDiplomes::afficherSimplement()
{
    ensurePanel();
    if (panel_->isVisible())
        return;
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void UtilDiplomes::initialiserArbre()
{
    toUtilArbre_.initialiserArbreGlobalDeType(fdipType_, 1, 3, QStringLiteral("0"), QStringLiteral("VVrelGlobalArbre"), fdipAnnee_);
    toUtilArbre_.configurerArbre(QStringLiteral("Helvetica-Bold"), 10);
}

void UtilDiplomes::executerNotification(const foundation::Notification& n)
{
    selectionnerEOD(n.userInfo.value(QStringLiteral("Key")).toInt());
}

void UtilDiplomes::selectionnerEOD(int fspnKey)
{
    ensurePanel();
    // The old selection goes first: its indexes belong to the previous rows, and valider() would
    // apply them to the new ones.
    ui_->diplomeTBV->deselectAll();
    diplomeEOD_.clearSelection();
    ContexteApplication* app = ContexteApplication::session();
    if (!app || !app->superDataBus())
        return;
    app->superDataBus()->fetchTable(&diplomeEOD_, QStringLiteral("VVrelFormationHabilitation"),
                                    Qualifier::parse(QStringLiteral("toVrelFormationAnnee.fannDebut = %d and fspnKey = %d and "
                                                                    "toVrelFormationHabilitation.fhabOuvert = 'O'"),
                                                     {fdipAnnee_, fspnKey}),
                                    {}, false);
    ui_->diplomeTBV->reloadData();
}

void UtilDiplomes::valider()
{
    const QList<int>& selection = diplomeEOD_.selectionIndexes();
    // The bound check covers an index left over from a longer list. With nothing selected the
    // panel just closes and no notification goes out.
    if (!selection.isEmpty() && selection.first() < diplomeEOD_.count())
        foundation::NotificationCenter::defaultCenter().post(
            QStringLiteral("utilDiplomesIsSelected"), this,
            {{QStringLiteral("Diplome"), orm::variantFromRecord(diplomeEOD_.displayedObjects()[selection.first()])}});
    quitter();
}

void UtilDiplomes::quitter()
{
    if (panel_)
        panel_->hide();
}

void UtilDiplomes::tableViewSelectionDidChange(ui::TableView* table)
{
    // ui_ is tested first because the comparison dereferences it.
    if (!ui_ || table != ui_->diplomeTBV)
        return;
    retenirLigneChoisie(table);
}
