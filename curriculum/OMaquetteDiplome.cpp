/*
 * Runs the diploma window: a tree of diplomas beside seven tabs, one of them shown at a time. A
 * choice in the tree arrives as a notification whose two keys are passed on to the tabs, each
 * taking the one it works with. Changing the diploma type resets the first tab and rebuilds the
 * tree. A changed table reaches the combo boxes at once, but the tree and the tabs only while the
 * window is visible; opening it rebuilds the tree. Tabs are known by column throughout, and a
 * column may have no tab.
 */
#include "OMaquetteDiplome.h"

#include "FenetreMaquette.h"
#include "Superviseur.h"
#include "ui/Matrix.h"
#include "ui/ViewSwapper.h"
#include "ui_OMaquetteDiplome.h"

#include <QAbstractButton>

namespace {
// Which tab hears a changed table, and whether with its name; column -1 is the tree.
struct Rafraichissement {
    QStringList tables;
    // An index into onglets(), so moving a tab there means changing it here.
    int colonne;
    bool avecNom;
};

// Column 0 has no entry: the first tab follows table changes only through its combo boxes. For
// example, VREL_FORMATION_XML goes to column 5, the disciplines, with its name.
const QList<Rafraichissement>& rafraichissements()
{
    static const QList<Rafraichissement> r = {
        {{"VREL_FORMATION_SPECIALISATION", "VREL_FORMATION_HABILITATION", "VREL_FORMATION_INTERMEDIAIRE"}, -1, false},
        {{"VREL_FORMATION_COHABILITATION"}, 1, false},
        {{"VREL_FORMATION_RESPONSABILITE"}, 2, false},
        {{"VREL_MAQUETTE_PARCOURS", "VREL_MAQUETTE_RESPONSABLE_PAR", "VREL_MAQUETTE_COMPLEMENT_PAR"}, 3, true},
        {{"VREL_FORMATION_COMPLEMENT_LINK"}, 4, true},
        {{"VREL_FORMATION_DISCIPLINAIRE", "VREL_FORMATION_XML"}, 5, true},
        {{"VREL_FORMATION_ADMISSION", "VREL_FORMATION_DOCTORAT", "VREL_FORMATION_PROGRESSION"}, 6, true},
    };
    return r;
}
} // namespace

// The position in this array is the tab's column. The titles given to the matrix in the
// constructor and the fields in titre() follow the same order, so the three must change together.
// The second value says which key of the tree's notification the tab receives.
const std::array<OMaquetteDiplome::Onglet, OMaquetteDiplome::nombreOnglets>& OMaquetteDiplome::onglets()
{
    static const std::array<Onglet, nombreOnglets> o = {{
        {"OMaquetteDiplomeDescriptif", CleOnglet::Key},
        {"OMaquetteDiplomePartenaire", CleOnglet::KeyBis},
        {"OMaquetteDiplomeEquipe", CleOnglet::Key},
        {"OMaquetteDiplomeParcours", CleOnglet::Key},
        {"OMaquetteDiplomeComplement", CleOnglet::LesDeux},
        {"OMaquetteDiplomeDiscipline", CleOnglet::LesDeux},
        {"OMaquetteDiplomeDivers", CleOnglet::Key},
    }};
    return o;
}



// The form is set up first, since the type buttons, the tab matrix and the tree are all placed in
// its boxes.
OMaquetteDiplome::OMaquetteDiplome(QObject* parent) : OFenetre(parent)
{
    ui_ = std::make_unique<Ui::OMaquetteDiplome>();
    panel_ = panneauFenetre(*ui_);
    type_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->oconstTypeBox);
    type_->setObjectName(QStringLiteral("oconstType"));
    // The column of a button is the type itself, 0 or 1: dipTypeWillChange() reads
    // selectedColumn() as the type.
    type_->addCell(0, 0, QStringLiteral("L.M.D."), 0);
    type_->addCell(0, 1, QStringLiteral("Classiques"), 1);
    type_->selectCellAtRow(0, 0);
    ui_->typeLayout->addWidget(type_);
    ui_->typeLayout->addStretch();
    onglet_ = creerMatriceOnglets({QStringLiteral("Descriptif"), QStringLiteral("Partenaires"), QStringLiteral("Equipe"),
                                   QStringLiteral("Parcours"), QStringLiteral("Textes"), QStringLiteral("Disciplines"),
                                   QStringLiteral("Divers")},
                                  ui_->oconstOngletBox, ui_->ongletLayout, this, [this] { loadOngletBox(); });
    ui_->arbreBoxLayout->addWidget(toUtilArbre_.view());
    connect(type_, &ui::Matrix::action, this, [this] { dipTypeWillChange(); });

    std::array<QString, nombreOnglets> classes;
    // Names are passed in column order, so that onglets_[i] is the tab that onglets()[i]
    // describes.
    for (int i = 0; i < nombreOnglets; ++i)
        classes[size_t(i)] = onglets()[size_t(i)].classe;
    creerOnglets(classes, onglets_, static_cast<QObject*>(this));
}

// The observer goes first because its callback uses this window. The tabs are released while the
// panel that shows their views still exists; the panel has no parent, so it is deleted here.
OMaquetteDiplome::~OMaquetteDiplome()
{
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    libererOnglets(onglets_);
    delete panel_;
}

// Returns null both for a column outside 0 to 6 and for a tab that was not created, so callers
// test the result.
OMaquetteOnglet* OMaquetteDiplome::onglet(int colonne) const
{
    return colonne >= 0 && colonne < nombreOnglets ? onglets_[size_t(colonne)].get() : nullptr;
}

ui::ViewSwapper* OMaquetteDiplome::oconstSwapView() const { return ui_->oconstSwapView; }

QLineEdit* OMaquetteDiplome::oconstTTitre() const { return ui_->oconstTTitre; }

// `colonne` must lie between 0 and 6; loadOngletBox() checks it before calling.
QLineEdit* OMaquetteDiplome::titre(int colonne) const
{
    QLineEdit* titres[] = {ui_->oconstTTitre1, ui_->oconstTTitre2, ui_->oconstTTitre3, ui_->oconstTTitre4,
                           ui_->oconstTTitre5, ui_->oconstTTitre6, ui_->oconstTTitre7};
    return titres[colonne];
}

// Type 0 matches the button selected in the constructor. The tree and the tabs are loaded before
// either registers its notifications, and the first tab is then shown.
void OMaquetteDiplome::load()
{
    TVSetEnabled_ = true;
    fdipType_ = 0;
    toUtilArbre_.load();
    chargerOnglets(onglets_, ui_->oconstSwapView);
    toUtilArbre_.loadNotifications();
    chargerNotificationsOnglets(onglets_);
    onglet_->selectCellAtRow(0, 0);
    loadOngletBox();
}

void OMaquetteDiplome::loadNotifications()
{
    // The tree is given as the sender, which ties the observer to this window's own tree.
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("arbreDidChange"), &toUtilArbre_,
                                                                [this](const auto& n) { executerNotification(n); });
}

void OMaquetteDiplome::afficher()
{
    // An open window keeps its tree and tabs as they are.
    if (panel_->isVisible())
        return;
    // Rebuilding the tree before showing the panel makes up for the table changes ignored while it
    // was hidden.
    selectionnerEOD();
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void OMaquetteDiplome::selectionnerEOD()
{
    Superviseur* app = Superviseur::superviseur();
    // The year is 0 when there is no supervisor or when its reference year is not a number.
    const int annee = app ? app->anneeReference().toInt() : 0;
    toUtilArbre_.initialiserArbreGlobalDeType(fdipType_, 1, 3, QStringLiteral("0"), QStringLiteral("VVrelGlobalArbre"), annee);
    toUtilArbre_.configurerArbre(QStringLiteral("Helvetica-Bold"), 10);
}

// A key absent from the notification reaches the tabs as an empty string. All tabs are updated,
// not just the visible one, so switching tabs needs no reload: column 1 gets KeyBis, column 4 gets
// both.
void OMaquetteDiplome::executerNotification(const foundation::Notification& n)
{
    const QString key = n.userInfo.value(QStringLiteral("Key")).toString();
    const QString keyBis = n.userInfo.value(QStringLiteral("KeyBis")).toString();
    for (int i = 0; i < nombreOnglets; ++i) {
        OMaquetteOnglet* o = onglets_[size_t(i)].get();
        if (!o)
            continue;
        switch (onglets()[size_t(i)].cle) {
        case CleOnglet::Key: o->selectionnerEOD(key); break;
        case CleOnglet::KeyBis: o->selectionnerEOD(keyBis); break;
        case CleOnglet::LesDeux: o->selectionnerEOD(key, keyBis); break;
        }
    }
}

void OMaquetteDiplome::dipTypeWillChange()
{
    const int type = type_->selectedColumn();
    // Clicking the type already chosen must not rebuild the tree and lose the selection.
    if (type == fdipType_)
        return;
    // Set before selectionnerEOD(), which builds the tree from this field.
    fdipType_ = type;
    // The record tab's combo boxes depend on the type.
    if (OMaquetteOnglet* descriptif = onglet(0)) {
        descriptif->initialiserConstantes(type);
        descriptif->configurerConstantes();
        descriptif->selectionnerEOD(QStringLiteral("0"));
    }
    selectionnerEOD();
}

void OMaquetteDiplome::loadOngletBox()
{
    const int colonne = onglet_->selectedColumn();
    // Also covers a matrix with no column selected, and protects the array access in titre().
    if (colonne < 0 || colonne >= nombreOnglets)
        return;
    montrerOnglet(ui_->oconstSwapView, onglet(colonne), ui_->oconstTTitre, titre(colonne)->text());
}

// With `on` false the tab matrix is disabled too, which holds the user on the current tab; the
// type buttons and the tree are not touched.
void OMaquetteDiplome::setTVEnabled(bool on)
{
    TVSetEnabled_ = on;
    onglet_->setEnabled(on);
    for (auto& o : onglets_)
        if (o)
            o->setTVEnabled(on);
}

void OMaquetteDiplome::rafraichirElements(const QString& table)
{
    // The combo boxes are filled once: hidden or not, they follow their reference tables.
    OMaquetteOnglet::rafraichirCombosDes(onglets_, table);
    // Hidden: the tabs reload at the next opening.
    if (!panel_->isVisible())
        return;
    // The loop does not stop at the first match, so a table listed in two entries would refresh
    // both targets.
    for (const auto& r : rafraichissements()) {
        if (!r.tables.contains(table))
            continue;
        if (r.colonne < 0) {
            toUtilArbre_.rafraichirArbre();
        } else if (OMaquetteOnglet* o = onglet(r.colonne)) {
            if (r.avecNom)
                o->rafraichirElements(table);
            else
                o->rafraichirElements();
        }
    }
}
