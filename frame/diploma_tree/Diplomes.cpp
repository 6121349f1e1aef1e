/*
 * Drives the year, type, tree and diploma table as one chain of choices. The year and type decide
 * what the tree loads, a tree notice refills the table through executerNotification, and a chosen
 * row sets fspnKey_ and is announced to the modules. The widgets are built on the first call of
 * view(), which is why so many methods start with it. Tree notices arrive only once the inherited
 * loadNotifications has been called, which load does not do itself. The substitutions of the year
 * are kept in memory and filtered there on request.
 */
#include "Diplomes.h"

#include "ContexteApplication.h"
#include "KVADataBusOC.h"
#include "foundation/Value.h"
#include "ui/Matrix.h"
#include "ui_Diplomes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

using orm::Qualifier;
using orm::SortOrdering;

namespace {
const QString kTree = QStringLiteral("VVrelAutorisationArbre");
const QString kFont = QStringLiteral("Helvetica-Bold");

// Null when there is no session; the callers then return without fetching.
KVADataBusOC* dataBus()
{
    ContexteApplication* app = ContexteApplication::session();
    return app ? app->superDataBus() : nullptr;
}

// "DE LA fontaine" -> "De La Fontaine".
QString motsCapitalises(const QString& text)
{
    QString out = text.toLower();
    // True at the start and after whitespace, the only thing that begins a new word: "SAINT-DENIS"
    // becomes "Saint-denis".
    bool debut = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            debut = true;
        } else {
            if (debut)
                c = c.toUpper();
            debut = false;
        }
    }
    return out;
}
} // namespace

Diplomes::Diplomes(QObject* parent) : CoquilleDiplomes(parent)
{
    responsabiliteEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("toPalstPersonne.persLibelle")),
                                         SortOrdering::ascending(QStringLiteral("toPalstPersonne.persLc")),
                                         SortOrdering::descending(QStringLiteral("fresType"))});
}

Diplomes::~Diplomes()
{
    // Detached while the table still exists, since deleting view_ destroys it with the other
    // widgets. The base destructor detaches again and then finds no table.
    detacher();
    delete view_;
}

QWidget* Diplomes::view()
{
    if (!view_) {
        ui_ = std::make_unique<Ui::Diplomes>();
        view_ = new QWidget;
        ui_->setupUi(view_);
        construire(ui_->dipTypeBox, ui_->dipTypeLayout, QStringLiteral("dipType"), ui_->arbreBoxLayout, ui_->diplomeTBV);
        // activated comes from the user's choice and not from setCurrentIndex, so filling the
        // combo in configurerAnnees does not rebuild the tree.
        connect(ui_->dipAnnee, &QComboBox::activated, this, [this] { comboBoxSelectionDidChange(); });
    }
    return view_;
}

Ui::Diplomes* Diplomes::ui()
{
    view();
    return ui_.get();
}

ui::Matrix* Diplomes::dipType()
{
    view();
    return type();
}

void Diplomes::load()
{
    view();
    TVSetEnabled_ = true;
    fspnKey_ = 0;
    fdipType_ = 0;
    // The years come before the tree, whose query takes the year chosen in the combo.
    initialiserAnnees();
    configurerAnnees();
    toUtilArbre_.load();
    toUtilArbre_.loadNotifications();
    initialiserArbre();
    // Set last, so that on a first load the table is emptied and filled without telling this class
    // of a change of selection.
    ui_->diplomeTBV->setTableViewDelegate(this);
}

void Diplomes::setTVEnabled(bool on)
{
    // selectionShouldChangeInTableView answers this flag: the table stays enabled, but its chosen
    // row can no longer change.
    TVSetEnabled_ = on;
    view();
    toUtilArbre_.setTVEnabled(on);
    ui_->dipAnnee->setEnabled(on);
    type()->setEnabled(on);
}

void Diplomes::initialiserAnnees()
{
    view();
    ui_->dipAnnee->clear();
}

// Adds to the combo without emptying it, so initialiserAnnees must run first; otherwise the years
// would appear twice and the row numbers would no longer match the combo's.
void Diplomes::configurerAnnees()
{
    view();
    myFannValide_ = 0;
    KVADataBusOC* bus = dataBus();
    if (!bus)
        return;
    // Latest year first, which makes index 0 the most recent one.
    const auto rows = bus->fetchEntityName(QStringLiteral("VrelFormationAnnee"), Qualifier::parse(QStringLiteral("fannKey > 0")),
                                           {SortOrdering::descending(QStringLiteral("fannDebut"))});
    int courante = -1;
    for (int i = 0; i < rows.size(); ++i) {
        const int debut = rows[i]->valueForKey(QStringLiteral("fannDebut")).toInt();
        ui_->dipAnnee->addItem(QString::number(debut), debut);
        // If several years carry the flag, the last one read wins, that is the earliest.
        if (foundation::displayText(rows[i]->valueForKey(QStringLiteral("fannCourante"))) == QLatin1String("O")) {
            courante = i;
            myFannValide_ = debut;
        }
    }
    // With 2012, 2011 and 2010 read and 2011 flagged, index 1 is chosen and anneeValide() is 2011.
    // With none flagged, index 0 (2012) is chosen and anneeValide() stays 0.
    if (!rows.isEmpty())
        ui_->dipAnnee->setCurrentIndex(courante >= 0 ? courante : 0);
}

void Diplomes::initialiserArbre()
{
    // The levels, root and year must be set before configurerArbre, which loads the first column
    // from them and then posts key "0", so the table is fetched anew for no leaf. The
    // substitutions depend on the year too and are read again last.
    toUtilArbre_.initialiserArbreAutoriseDeType(fdipType_, 1, 3, QStringLiteral("0"), kTree, anneeReference());
    toUtilArbre_.configurerArbre(kFont, 10);
    selectionnerSubstitutions();
}

int Diplomes::anneeReference() const
{
    if (!ui_ || ui_->dipAnnee->count() == 0 || ui_->dipAnnee->currentIndex() < 0)
        return 0;
    return ui_->dipAnnee->currentData().toInt();
}

orm::RecordPtr Diplomes::diplomeReference() const
{
    if (!ui_)
        return nullptr;
    // Read from the table itself and not from the group's selection, so the answer does not depend
    // on retenirLigneChoisie having run.
    return ui_->diplomeTBV->tableModel()->recordAt(ui_->diplomeTBV->selectedRow());
}

int Diplomes::typeReference() const { return typeChoisi(); }

QString Diplomes::responsabilitesReference(const QString& type)
{
    KVADataBusOC* bus = dataBus();
    if (!bus)
        return {};
    // Each call refills the group that responsabiliteEOD() hands out. The speciality is that of
    // the chosen row, 0 while none is chosen. No order is passed here; the constructor gave the
    // group its own.
    bus->fetchTable(&responsabiliteEOD_, QStringLiteral("VrelFormationResponsabilite"),
                    Qualifier::parse(QStringLiteral("fspnKey = %@ and fannKey = %@ and fresType = %@"), {fspnKey_, anneeReference(), type}),
                    {}, false);
    QString noms;
    for (const auto& r : responsabiliteEOD_.displayedObjects()) {
        if (!noms.isEmpty())
            noms += QStringLiteral("  ,  ");
        noms += QStringLiteral("%1 %2").arg(motsCapitalises(foundation::displayText(r->valueForKeyPath(QStringLiteral("toPalstPersonne.persLibelle")))),
                                            motsCapitalises(foundation::displayText(r->valueForKeyPath(QStringLiteral("toPalstPersonne.persLc")))));
    }
    return noms;
}

QList<orm::RecordPtr> Diplomes::substitutionsReferenceAvecSens(const QString& sens, int fspnKey, int niveau, int mrsemKey)
{
    // Works on the rows selectionnerSubstitutions loaded, without a new fetch. The filter of the
    // previous call is lifted first.
    substitutionEOD_.setQualifier(nullptr);
    substitutionEOD_.updateDisplayedObjects();
    QString format = QStringLiteral("fannKey = %@");
    QVariantList args{anneeReference()};
    // The suffix picks the side of the substitution that the criteria test. With any other
    // direction it is empty and the three criteria are left out.
    const QString suffixe = sens == QLatin1String("FROM") ? QStringLiteral("From")
                            : sens == QLatin1String("TO") ? QStringLiteral("To")
                                                          : QString();
    if (!suffixe.isEmpty()) {
        const std::pair<const char*, int> criteres[] = {{"fspnKey", fspnKey}, {"fhabNiveau", niveau}, {"mrsemKey", mrsemKey}};
        for (const auto& [cle, valeur] : criteres)
            if (valeur > 0) {
                // Format and arguments grow together, so their order must match. "FROM" with
                // speciality 12, level 2 and semester 0 gives "fannKey = %@ and fspnKeyFrom = %d
                // and fhabNiveauFrom = %d" with the year, 12 and 2.
                format += QStringLiteral(" and %1%2 = %d").arg(QLatin1String(cle), suffixe);
                args << valeur;
            }
    }
    // Speciality 0 keeps the rows whose two speciality keys are both 0, whatever the direction.
    if (fspnKey == 0)
        format += QStringLiteral(" and fspnKeyFrom = 0 and fspnKeyTo = 0");
    // The filter stays on the group after the return, until the next call or the next
    // selectionnerSubstitutions.
    substitutionEOD_.setQualifier(Qualifier::parse(format, args));
    substitutionEOD_.updateDisplayedObjects();
    return substitutionEOD_.displayedObjects();
}

void Diplomes::executerNotification(const foundation::Notification& n)
{
    // The tree posts its key as text; "0", for no leaf, and text that is not a number both give 0.
    selectionnerDiplomes(n.userInfo.value(QStringLiteral("Key")).toInt());
}

void Diplomes::selectionnerDiplomes(int fspnKey)
{
    view();
    // With a row chosen, the table tells its delegate that none is any more: one announcement.
    ui_->diplomeTBV->deselectAll();
    // The selection is held as row indexes, so an old one would point at an unrelated row once the
    // group is refilled, and initialiserLesAutresModules would announce that row.
    diplomeEOD_.clearSelection();
    KVADataBusOC* bus = dataBus();
    ContexteApplication* app = ContexteApplication::session();
    if (!bus || !app)
        return;
    // Limited to the rights of the session's agent, for the year shown in the combo.
    bus->fetchTable(&diplomeEOD_, QStringLiteral("VVrelDroitHabilitation"),
                    Qualifier::parse(QStringLiteral("toVrelDroitDiplome.dlogKey = %d and toVrelFormationAnnee.fannDebut = %d and fspnKey = %d"),
                                     {app->agent(), anneeReference(), fspnKey}),
                    {}, false);
    ui_->diplomeTBV->reloadData();
}

void Diplomes::selectionnerSubstitutions()
{
    KVADataBusOC* bus = dataBus();
    if (!bus)
        return;
    // A filter left by substitutionsReferenceAvecSens must not carry over to the new year's rows.
    substitutionEOD_.setQualifier(nullptr);
    bus->fetchTable(&substitutionEOD_, QStringLiteral("VrelMaquetteSubstitution"),
                    Qualifier::parse(QStringLiteral("fannKey = %@"), {anneeReference()}), {}, false);
}

void Diplomes::rafraichirElements() { toUtilArbre_.rafraichirArbre(); }

void Diplomes::rafraichirElements(const QString& table)
{
    if (table == QLatin1String("VREL_FORMATION_SPECIALISATION"))
        rafraichirElements();
    else if (table == QLatin1String("VREL_INSCRIPTION_ETUDIANT"))
        initialiserLesAutresModules();
}

void Diplomes::initialiserLesAutresModules()
{
    view();
    ui_->dipHeure->setText(QStringLiteral("0.00"));
    // The values sent when no row is chosen, so that observers find all four keys in either case.
    QVariantMap info{{QStringLiteral("Key"), 0},
                     {QStringLiteral("Year"), anneeReference()},
                     {QStringLiteral("Level"), 0},
                     {QStringLiteral("Grade"), QStringLiteral("Sansgrade")}};
    const QList<int>& selection = diplomeEOD_.selectionIndexes();
    // Reads the group's selection and not fspnKey_, so retenirLigneChoisie must have run first
    // after a click. The index is checked against the count before the row is read.
    if (!selection.isEmpty() && selection.first() < diplomeEOD_.count()) {
        const orm::RecordPtr r = diplomeEOD_.displayedObjects()[selection.first()];
        info[QStringLiteral("Key")] = r->valueForKey(QStringLiteral("fspnKey")).toInt();
        info[QStringLiteral("Level")] = r->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt();
        info[QStringLiteral("Grade")] = foundation::displayText(r->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fgraCode")));
    }
    foundation::NotificationCenter::defaultCenter().post(QStringLiteral("selectionDidChange"), this, info);
}

bool Diplomes::selectionnerAnnee(int annee)
{
    view();
    const int index = ui_->dipAnnee->findData(annee);
    if (index < 0)
        return false;
    ui_->dipAnnee->setCurrentIndex(index);
    // Called by hand, since setCurrentIndex does not emit activated.
    comboBoxSelectionDidChange();
    return true;
}

void Diplomes::comboBoxSelectionDidChange()
{
    view();
    // The tree empties the table while the box is not the table's delegate; the replay below is
    // the one announcement of the change.
    ui_->diplomeTBV->setTableViewDelegate(nullptr);
    initialiserArbre();
    ui_->diplomeTBV->setTableViewDelegate(this);
    // Nothing is not the table, so fspnKey_ falls to 0 and the modules hear of the new year with
    // no row read from the table.
    tableViewSelectionDidChange(nullptr);
}

void Diplomes::tableViewSelectionDidChange(ui::TableView* table)
{
    view();
    // Reset first, so that a deselection leaves 0 and not the key of the previous row.
    fspnKey_ = 0;
    if (table == ui_->diplomeTBV)
        if (const orm::RecordPtr r = retenirLigneChoisie(table))
            fspnKey_ = r->valueForKey(QStringLiteral("fspnKey")).toInt();
    initialiserLesAutresModules();
}
