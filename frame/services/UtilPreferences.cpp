/*
 * Keeps one user's spreadsheet choice and vocation colours, and lets the user change them in a
 * panel built on first use. selectionnerEOD fetches the user's rows into the display group; the
 * spreadsheet buttons and the colour lookup read its first row, so the fetch has to come before
 * them. A change goes through stocker: a confirmation, the database procedure, then the audit
 * entry and the broadcast to the other modules. Until it is stored, a colour picked by the user
 * lives only in couleur_.
 */
#include "UtilPreferences.h"

#include "ControlHelpers.h"
#include "ContexteApplication.h"
#include "KVADataBusOC.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_UtilPreferences.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>

using orm::Qualifier;
using orm::SortOrdering;

namespace {
// The same name goes into the audit entry and the broadcast and is compared in rafraichirElements;
// a different spelling in one of them would make the refresh ignore the change.
const QString kTable = QStringLiteral("VREL_DROIT_PREFERENCE");
}

UtilPreferences::UtilPreferences(QObject* parent) : QObject(parent), couleur_(couleurParDefaut())
{
    // The first row of the user is the one used: the oldest.
    oconstEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("dprfKey"))});
}

// The panel has no parent, so it is deleted here. The QPointer is null when the panel was never
// built, and deleting null does nothing.
UtilPreferences::~UtilPreferences() { delete panel_; }

void UtilPreferences::ensurePanel()
{
    // Methods that touch a widget call this first, while selectionnerEOD and the lookups do not,
    // so preferences can be read without building a window.
    if (panel_)
        return;
    ui_ = std::make_unique<Ui::UtilPreferences>();
    panel_ = new QDialog;
    ui_->setupUi(panel_);
    tableurMatrix_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->tableurBox);
    tableurMatrix_->setObjectName(QStringLiteral("tableurMatrix"));
    // The last argument is the cell's tag, the number kept in dprfTableur: configurerTableur finds
    // the cell by it and the procedure receives it. Renumbering the cells would change the meaning
    // of rows already stored.
    tableurMatrix_->addCell(0, 0, QStringLiteral("Microsoft Excel (xls)"), 0);
    tableurMatrix_->addCell(1, 0, QStringLiteral("OpenOffice Calc (ods)"), 1);
    tableurMatrix_->addCell(2, 0, QStringLiteral("Texte tabulé (txt)"), 2);
    ui_->tableurLayout->addWidget(tableurMatrix_);
    connect(ui_->vocationCB, &QComboBox::activated, this, [this] { comboBoxSelectionDidChange(ui_->vocationCB); });
    connect(ui_->vocationCW, &QPushButton::clicked, this, [this] { choisirCouleur(); });
    connect(ui_->modifierButton, &QPushButton::clicked, this, [this] { modifierPreferences(); });
    connect(ui_->razButton, &QPushButton::clicked, this, [this] { razPreferences(); });
    connect(ui_->quitterButton, &QPushButton::clicked, panel_.data(), &QWidget::hide);
    // setCouleur paints the well only once ui_ exists, so the colour held since construction has
    // to be set again here.
    setCouleur(couleur_);
}

QDialog* UtilPreferences::oconstPanel()
{
    ensurePanel();
    return panel_;
}

Ui::UtilPreferences* UtilPreferences::ui()
{
    ensurePanel();
    return ui_.get();
}

ui::Matrix* UtilPreferences::tableurMatrix()
{
    ensurePanel();
    return tableurMatrix_;
}

void UtilPreferences::load()
{
    ensurePanel();
    selectionnerEOD();
}

void UtilPreferences::selectionnerEOD()
{
    ContexteApplication* app = ContexteApplication::session();
    if (!app || !app->superDataBus())
        return;
    app->superDataBus()->fetchTable(&oconstEOD_, QStringLiteral("VrelDroitPreference"),
                                    Qualifier::parse(QStringLiteral("dlogKey = %d"), {app->agent()}), {}, false);
}

void UtilPreferences::afficher()
{
    ensurePanel();
    if (!panel_->isVisible()) {
        // The order matters. The rows come first because the controls are set from them, and the
        // combo is emptied before configurerVocation, which only appends and would otherwise list
        // the vocations twice. A panel already on screen skips all this and keeps what the user
        // has entered.
        selectionnerEOD();
        initialiserConstantes();
        configurerConstantes();
    }
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void UtilPreferences::initialiserVocation()
{
    ensurePanel();
    ui_->vocationCB->clear();
}

void UtilPreferences::configurerConstantes()
{
    configurerTableur();
    configurerVocation();
}

void UtilPreferences::configurerTableur()
{
    ensurePanel();
    auto select = [this](int tag) {
        for (int r = 0; r < tableurMatrix_->numberOfRows(); ++r)
            for (int c = 0; c < tableurMatrix_->numberOfColumns(); ++c)
                if (const QAbstractButton* cell = tableurMatrix_->cellAtRow(r, c); cell && ui::Matrix::tag(cell) == tag) {
                    tableurMatrix_->selectCellAtRow(r, c);
                    return;
                }
    };
    // The first cell is the starting choice; a stored value that matches no tag, such as 7, leaves
    // it selected.
    select(0);
    if (!oconstEOD_.displayedObjects().isEmpty())
        select(tableurReference());
}

void UtilPreferences::configurerVocation()
{
    ensurePanel();
    ContexteApplication* app = ContexteApplication::session();
    if (!app || !app->superDataBus())
        return;
    const auto rows = app->superDataBus()->fetchEntityName(QStringLiteral("VrelFormationVocation"),
                                                           Qualifier::parse(QStringLiteral("fvocValidite = 'O'")),
                                                           {SortOrdering::ascending(QStringLiteral("fvocCodage"))});
    // The code is put before the separator because the first part of the item is read back later,
    // for the colour lookup and for the procedure.
    for (const auto& r : rows)
        ui_->vocationCB->addItem(app->recupererChaine(r->valueForKey(QStringLiteral("fvocCode"))) + ControlHelpers::itemSeparator()
                                 + app->recupererChaine(r->valueForKey(QStringLiteral("fvocLibelle"))));
    if (ui_->vocationCB->count() > 0)
        ui_->vocationCB->setCurrentIndex(0);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the colour is looked up by a direct call.
    comboBoxSelectionDidChange(ui_->vocationCB);
}

void UtilPreferences::comboBoxSelectionDidChange(QComboBox* combo)
{
    ensurePanel();
    if (combo != ui_->vocationCB)
        return;
    setCouleur(chercherDansCouleurs(QStringLiteral("dprfCouleurs"), QStringLiteral("dprfCodes"),
                                    ControlHelpers::recupererValeur(0, ui_->vocationCB)));
}

void UtilPreferences::rafraichirElements()
{
    if (!panel_ || !panel_->isVisible())
        return;
    // Only the colour is looked up again: the spreadsheet button and the selected vocation stay as
    // the user left them.
    selectionnerEOD();
    comboBoxSelectionDidChange(ui_->vocationCB);
}

void UtilPreferences::rafraichirElements(const QString& table)
{
    if (table == kTable)
        rafraichirElements();
}

void UtilPreferences::modifierPreferences() { stocker(couleur_); }

void UtilPreferences::razPreferences()
{
    ensurePanel();
    if (ControlHelpers::recupererValeur(0, ui_->vocationCB).isEmpty()) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a rien dans la selection !"), QStringLiteral("OK"));
        return;
    }
    stocker(couleurParDefaut());
}

void UtilPreferences::stocker(const QColor& couleur)
{
    ContexteApplication* app = ContexteApplication::session();
    if (!app)
        return;
    myPrimaryKey_ = QString::number(app->agent());
    if (ui::Alert::run(QStringLiteral("MODIFICATION"), QStringLiteral("Confirmez-vous la Modification des PREFERENCES ?"),
                       QStringLiteral("NON"), QString(), QStringLiteral("OUI"))
        != ui::AlertAnswer::Other)
        return;
    // A failed procedure ends here, so neither the audit trail nor the other modules hear of a
    // change that was not made.
    if (!executerProcedureModifierPreferences(couleur))
        return;
    app->repercuterMouchard(myPrimaryKey_, kTable, QStringLiteral("MODIFIER"));
    app->mettreAJourLesAutresModules(kTable);
}

bool UtilPreferences::executerProcedureModifierPreferences(const QColor& couleur)
{
    ensurePanel();
    ContexteApplication* app = ContexteApplication::session();
    if (!app || !app->superDataBus())
        return false;
    // The spreadsheet and the colour are stored by the same call, so resetting a colour also sends
    // the spreadsheet now selected. With no cell selected, 0 is sent.
    const QAbstractButton* cell = tableurMatrix_->selectedCell();
    return app->superDataBus()->executerProcedure(QStringLiteral("pLmdUpdDpreference"),
                                                  {{QStringLiteral("dlogkey"), app->agent()},
                                                   {QStringLiteral("dprftableur"), cell ? ui::Matrix::tag(cell) : 0},
                                                   {QStringLiteral("dprfcode"), ControlHelpers::recupererValeur(0, ui_->vocationCB)},
                                                   {QStringLiteral("dprfcouleur"), texteCouleur(couleur)}});
}

int UtilPreferences::tableurReference() const
{
    const auto& rows = oconstEOD_.displayedObjects();
    if (rows.isEmpty())
        return 0;
    return rows.first()->valueForKey(QStringLiteral("dprfTableur")).toInt();
}

QColor UtilPreferences::chercherDansCouleurs(const QString& kc, const QString& kk, const QString& code) const
{
    const auto& rows = oconstEOD_.displayedObjects();
    if (rows.isEmpty() || code.isEmpty())
        return couleurParDefaut();
    const QStringList codes = foundation::displayText(rows.first()->valueForKey(kk)).split(QLatin1Char('<'));
    // The position ties the two lists together: in the codes "INFO<DROIT", DROIT has index 1 and
    // takes the second entry of the colour list.
    const qsizetype i = codes.indexOf(code);
    if (i < 0)
        return couleurParDefaut();
    // The two lists may have lost their alignment: a colour that is not there is the default one.
    const QStringList couleurs = foundation::displayText(rows.first()->valueForKey(kc)).split(QLatin1Char('<'));
    if (i >= couleurs.size())
        return couleurParDefaut();
    const QColor c = couleurDuTexte(couleurs[i]);
    return c.isValid() ? c : couleurParDefaut();
}

QColor UtilPreferences::couleurParDefaut() { return QColor::fromRgbF(21 / 255.0, 94 / 255.0, 200 / 255.0, 1.0); }

QString UtilPreferences::texteCouleur(const QColor& couleur)
{
    // From the 16-bit components in double precision: redF() is only a float.
    const QRgba64 c = couleur.toRgb().rgba64();
    // The default colour gives "0.08235294+0.36862745+0.78431373": its red, 21 of 255, is 5397 of
    // 65535. QString::number writes a point in every locale, which keeps the text readable by
    // couleurDuTexte.
    auto composante = [](quint16 v) { return QString::number(v / 65535.0, 'f', 8); };
    return QStringLiteral("%1+%2+%3").arg(composante(c.red()), composante(c.green()), composante(c.blue()));
}

QColor UtilPreferences::couleurDuTexte(const QString& texte)
{
    const QStringList parts = texte.trimmed().split(QLatin1Char('+'));
    if (parts.size() != 3)
        return {};
    float v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Rows written under a decimal-comma locale read the same.
        const double d = QString(parts[i]).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
        if (!ok || d < 0.0 || d > 1.0)
            return {};
        v[i] = float(d);
    }
    return QColor::fromRgbF(v[0], v[1], v[2], 1.0f);
}

void UtilPreferences::setCouleur(const QColor& couleur)
{
    couleur_ = couleur.isValid() ? couleur : couleurParDefaut();
    if (ui_)
        ui_->vocationCW->setStyleSheet(QStringLiteral("background-color: %1;").arg(couleur_.name()));
}

void UtilPreferences::choisirCouleur()
{
    // Cancelling the dialog returns an invalid colour, which setCouleur would turn into the
    // default one; the test below keeps the present colour instead.
    const QColor c = QColorDialog::getColor(couleur_, panel_, QStringLiteral("Couleur"));
    if (c.isValid())
        setCouleur(c);
}
