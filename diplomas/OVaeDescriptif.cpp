/*
 * Lets the user go down from a candidate to a registration, a semester, a unit and an element, and
 * set or remove exemptions on the way. Choosing a row reloads the lists under it:
 * candidatsChange() leads to inscriptionsChange(), then to the semester, the units and the
 * elements. The keys left by this descent filter the fetches, and a zero key means that nothing is
 * chosen. The four exemption actions describe their level in a Niveau and share dispenser(), which
 * checks, asks, and writes through executer(). afficherAttestation() posts the chosen registration
 * to the attestation panel.
 */
#include "OVaeDescriptif.h"

#include "ControlHelpers.h"
#include "DispensesVae.h"
#include "CodesDispense.h"
#include "KVADataBusOC.h"
#include "NotesDispense.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "access/Qualifier.h"
#include "foundation/Decimal.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OVaeDescriptif.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

using orm::RecordPtr;
using orm::SortOrdering;

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

// Without a supervisor the text comes from displayText(), so a caller gets a string in both cases.
QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : foundation::displayText(v); }

// An empty value becomes 0, which this window also uses for "no key chosen" and "no exemption".
qlonglong entier(const QVariant& v) { return foundation::isEmptyValue(v) ? 0 : v.toLongLong(); }

const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kErreur = QStringLiteral("ERREUR");

// Loads in one fetch the records that the rows' to-one relationship names (by their key
// attribute), so that the lists read their placements without one fetch per row.
void precharger(const QList<RecordPtr>& lignes, const QString& cleLigne, const QString& entite, const QString& cleEntite)
{
    // Empty keys are skipped and repeated ones dropped: rows holding 5, 7, nothing and 5 give two
    // terms joined by "or", with the values 5 and 7. Terms and values must grow together, as each
    // %@ takes the value at its own position.
    QSet<qlonglong> vues;
    QStringList termes;
    QVariantList valeurs;
    for (const auto& r : lignes) {
        const QVariant v = r->valueForKey(cleLigne);
        if (foundation::isEmptyValue(v) || vues.contains(v.toLongLong()))
            continue;
        vues.insert(v.toLongLong());
        termes << cleEntite + QStringLiteral(" = %@");
        valeurs << v;
    }
    // With no key at all the condition would be an empty text, so no fetch is made. The result is
    // not kept here: the rows reach the records later through their relationships.
    if (!termes.isEmpty())
        app()->superDataBus()->fetchArray(entite, termes.join(QStringLiteral(" or ")), valeurs, {});
}

QList<RecordPtr> rapporter(const QList<RecordPtr>& lignes, const QString& chemin)
{
    // A row whose path leads to no record is left out, so the result can be shorter than the
    // input. It serves to preload a second level once the first one is loaded.
    QList<RecordPtr> r;
    for (const auto& l : lignes)
        if (const RecordPtr p = l->valueForKey(chemin).value<RecordPtr>())
            r << p;
    return r;
}

// The group's selection cleared, then its row chosen: an index beyond the end of a non-empty list
// becomes its first row. The record chosen, none without a row.
RecordPtr choisirLigne(orm::DisplayGroup& g, int row)
{
    g.clearSelection();
    const int n = g.count();
    if (row < 0 || n == 0)
        return nullptr;
    // In a list of three rows, 2 stays 2 and 5 becomes 0. rafraichirElements() depends on this
    // when it gives an old row number back to a list that may have become shorter.
    row = row >= n ? 0 : row;
    g.setSelectionIndexes({row});
    return g.displayedObjects().at(row);
}

// A row without a code is looked up in its combo as code "0" instead of as an empty text.
QString texteCode(const QVariant& v) { return foundation::isEmptyValue(v) ? QStringLiteral("0") : QString::number(v.toLongLong()); }

// The first base above zero wins, the row's own before the curriculum's. An empty own base with 40
// in the curriculum gives 40; 0 and an empty value give the default, 20.
double baseDe(const QVariant& propre, const QVariant& maquette)
{
    for (const QVariant& v : {propre, maquette})
        if (!foundation::isEmptyValue(v) && v.toDouble() > 0)
            return v.toDouble();
    return 20;
}

} // namespace

// One level of exemption as the actions read it.
struct OVaeDescriptif::Niveau {
    QString libelle;        // named in the confirmation
    orm::DisplayGroup* eod; // the row the exemption goes to
    // The refusal shown when this level has no chosen row, or when no registration is chosen.
    QString sansSelection;
    QComboBox* combo;
    QLineEdit* note;
    QString table;          // recorded and broadcast
    // The procedure called for setting and for removing alike; a removal sends the code 0.
    QString procedure;
    // Below the diploma, the row's own names: the prefix of its attributes ("imrue"), its
    // placement's key, the curriculum's base of its marks, what its procedure takes besides.
    QString prefixe = {};
    QString cle = {};
    QString baseMaquette = {};
    QString montree = {};   // the attribute the mark field shows; the procedure writes the first session's
    // Extra arguments of the procedure, copied before use. Only the semester level fills it, and
    // dispenser() may replace its value on a removal.
    QVariantMap enPlus = {};
    // The empty prefix is what marks the diploma level, so a level below it must give one:
    // dispenser() builds attribute and argument names from it.
    bool diplome() const { return prefixe.isEmpty(); }
};

void OVaeDescriptif::enregistrer()
{
    enregistrerFenetre(QStringLiteral("OVaeDescriptif"), [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OVaeDescriptif>(g); });
}

// Builds the panel, adds the two matrices to the form and connects the controls. The matrices
// receive their first selection before their signals are connected, so building the window starts
// no fetch.
OVaeDescriptif::OVaeDescriptif(QObject* parent)
    : OFenetre(parent), ui_(std::make_unique<Ui::OVaeDescriptif>()), panel_(new QWidget(nullptr, Qt::Window))
{
    ui_->setupUi(panel_);
    recherche_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->rechercheBox);
    recherche_->setObjectName(QStringLiteral("oconstTRecherche"));
    recherche_->addCell(0, 0, QStringLiteral("Candidats V.A.E."), 0);
    recherche_->addCell(0, 1, QStringLiteral("Recherche"), 1);
    recherche_->selectCellAtRow(0, 0);
    ui_->rechercheBoxLayout->addWidget(recherche_);
    semestres_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::PushButton, ui_->semestreBox);
    semestres_->setObjectName(QStringLiteral("orepartTSemestre"));
    // Both cells begin with a bare title and tag 0; selectionnerSemestres() gives them the numbers
    // of the registration's two semesters.
    semestres_->addCell(0, 0, QStringLiteral("Semestre"), 0);
    semestres_->addCell(0, 1, QStringLiteral("Semestre"), 0);
    semestres_->selectCellAtRow(0, 0);
    ui_->semestreBoxLayout->addWidget(semestres_);

    ui_->oconstTBV->setDisplayGroup(&oconstEOD);
    ui_->orepartTBV->setDisplayGroup(&orepartEOD);
    ui_->iueTBV->setDisplayGroup(&iueEOD);
    ui_->iecTBV->setDisplayGroup(&iecEOD);
    // The keys are plain ASCII, but titles such as "Numéro" carry accents in UTF-8 and would be
    // garbled if read as Latin-1.
    const auto col = [](const char* cle, const char* titre, int largeur, ui::ValueFormatter f = {}) {
        return ui::TableColumn{QLatin1String(cle), QString::fromUtf8(titre), std::move(f), Qt::AlignLeft | Qt::AlignVCenter, largeur};
    };
    ui_->orepartTBV->setColumns({col("etudNumero", "Numéro", 80), col("fdipCode", "Diplôme", 80), col("idiplAnneeSuivie", "Niv.", 40),
                                 col("idiplTypeInscription", "Type", 40), col("resCode", "Res.", 40),
                                 col("toVrelConstanteMention1.cmenCode", "Mention", 60), col("adrNom", "Nom", 160)});
    ui_->iueTBV->setColumns({col("toVrelMaquetteRepartitionUe.toVrelMaquetteUe.mueCode", "U.E.", 100), col("imrueParcours", "P", 20),
                             col("imrueDispense", "Disp.", 40), col("imrueSession1", "Note", 60, ui::formats::decimal(2))});
    ui_->iecTBV->setColumns({col("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode", "E.C.", 100), col("imrecDispense", "Disp.", 40),
                             col("imrecSession1", "Note", 60, ui::formats::decimal(2))});
    for (ui::TableView* t : {ui_->iueTBV, ui_->iecTBV}) {
        t->verticalHeader()->setDefaultSectionSize(12);
        QFont f = t->font();
        f.setBold(true);
        f.setPointSizeF(10.0);
        t->setFont(f);
    }
    // The combos list codes only: nothing typed becomes an item.
    for (QComboBox* c : {ui_->dispenseEtuCB, ui_->dispenseSemCB, ui_->dispenseUeCB, ui_->dispenseEcCB, ui_->mentionEtuCB})
        c->setEditable(false);

    connect(recherche_, &ui::Matrix::action, this, [this] { rechercheWillChange(); });
    connect(semestres_, &ui::Matrix::action, this, [this] { semestreWillChange(); });
    connect(ui_->rechercheButton, &QPushButton::clicked, this, [this] { selectionnerEOD(); });
    connect(ui_->ietuDPlusButton, &QPushButton::clicked, this, [this] { dispenserIdiplome(true); });
    connect(ui_->ietuDMoinsButton, &QPushButton::clicked, this, [this] { dispenserIdiplome(false); });
    connect(ui_->isemDPlusButton, &QPushButton::clicked, this, [this] { dispenserIsemestre(true); });
    connect(ui_->isemDMoinsButton, &QPushButton::clicked, this, [this] { dispenserIsemestre(false); });
    connect(ui_->iueDPlusButton, &QPushButton::clicked, this, [this] { dispenserIue(true); });
    connect(ui_->iueDMoinsButton, &QPushButton::clicked, this, [this] { dispenserIue(false); });
    connect(ui_->iecDPlusButton, &QPushButton::clicked, this, [this] { dispenserIec(true); });
    connect(ui_->iecDMoinsButton, &QPushButton::clicked, this, [this] { dispenserIec(false); });
    connect(ui_->attestationButton, &QPushButton::clicked, this, [this] { afficherAttestation(); });
    gel_ = new PanneauGelant(panel_, this);
}

// The tables were given pointers to this object's groups. Deleting the panel here, before the
// members are destroyed, keeps a table from outliving its group.
OVaeDescriptif::~OVaeDescriptif() { delete panel_; }

// These accessors search the panel by object name and give a null pointer when no child of that
// type bears the name.
ui::TableView* OVaeDescriptif::table(const char* nom) const { return panel_->findChild<ui::TableView*>(QLatin1String(nom)); }
QComboBox* OVaeDescriptif::combo(const char* nom) const { return panel_->findChild<QComboBox*>(QLatin1String(nom)); }
QLineEdit* OVaeDescriptif::champ(const char* nom) const { return panel_->findChild<QLineEdit*>(QLatin1String(nom)); }
QPushButton* OVaeDescriptif::bouton(const char* nom) const { return panel_->findChild<QPushButton*>(QLatin1String(nom)); }
QLabel* OVaeDescriptif::etiquette(const char* nom) const { return panel_->findChild<QLabel*>(QLatin1String(nom)); }

void OVaeDescriptif::impossible(const QString& message) { ui::Alert::run(kImpossible, message, QStringLiteral("OK")); }

// -1 stands for no selection, and choisirLigne() takes a negative row the same way, so the result
// can be passed straight to the change methods.
int OVaeDescriptif::ligneChoisie(const orm::DisplayGroup& g) { return g.selectionIndexes().isEmpty() ? -1 : g.selectionIndexes().first(); }

// ---- opening and state

void OVaeDescriptif::load()
{
    TVSetEnabled = true;
    ui_->orepartTParcours->clear();
    myKey = myYear = myLevel = 0;
    mySemestre = 0;
    myParcours = 0;
    // -1 is the tag of neither cell, so rechercheWillChange() below does not take the mode for
    // unchanged and reads the first list.
    myRecherche = -1;
    for (ui::TableView* t : {ui_->oconstTBV, ui_->orepartTBV, ui_->iueTBV, ui_->iecTBV})
        t->setTableViewDelegate(this);
    rechercheWillChange();
}

void OVaeDescriptif::afficher(int choix)
{
    // Open already: its mode stays. Another window holding the application keeps it.
    if (panel_->isVisible() || !gel_->peutAfficher())
        return;
    // A choice other than 0 means the partial validation. The type is set first because
    // setTVEnabled() and the candidates' fetch both read it.
    vaeType = choix == 0 ? 0 : 1;
    setTVEnabled(false);
    // The exemption combos are filled before the lists, since choosing a registration or a row
    // looks for its code among their items.
    selectionnerDispenses();
    selectionnerEOD();
    panel_->setWindowTitle(vaeType == 0 ? QStringLiteral("Gestion des V.A.E. : TOTALES") : QStringLiteral("Gestion des V.A.E. : PARTIELLES"));
    gel_->afficher();
}

// The controls of the semester, unit and element follow the argument alone; the others also need
// vaeType 0. For a partial validation, true therefore enables the first group and disables the
// second.
void OVaeDescriptif::setTVEnabled(bool on)
{
    semestres_->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->dispenseSemCB, ui_->dispenseUeCB, ui_->dispenseEcCB, ui_->isemDPlusButton, ui_->isemDMoinsButton,
                                                      ui_->iueDPlusButton, ui_->iueDMoinsButton, ui_->iecDPlusButton, ui_->iecDMoinsButton,
                                                      ui_->isemTNote, ui_->iueTNote, ui_->iecTNote})
        w->setEnabled(on);
    // The diploma level and the attestation belong to the total validation.
    const bool total = on && vaeType == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->attestationButton, ui_->mentionEtuCB, ui_->dispenseEtuCB, ui_->ietuDPlusButton,
                                                      ui_->ietuDMoinsButton, ui_->ietuTNote})
        w->setEnabled(total);
}

// ---- combos

void OVaeDescriptif::selectionnerDispenses()
{
    // The null qualifier sets no condition, so the codes are read whole, ordered by key.
    const auto codes = app()->superDataBus()->fetchArray(QStringLiteral("VrelConstanteDispense"), orm::QualifierPtr(), {SortOrdering::ascending(QStringLiteral("cdisKey"))});
    QStringList items;
    // The code is the first part of the item because dispenser() reads part 0 back as the code to
    // write.
    for (const auto& r : codes)
        items << chaine(r->valueForKey(QStringLiteral("cdisKey"))) + ControlHelpers::itemSeparator() + chaine(r->valueForKey(QStringLiteral("cdisLibelle")));
    for (QComboBox* c : {ui_->dispenseEtuCB, ui_->dispenseSemCB, ui_->dispenseUeCB, ui_->dispenseEcCB}) {
        // Clearing and refilling would change the current item several times; the blocker keeps
        // those steps from being signalled.
        const QSignalBlocker b(c);
        c->clear();
        c->addItems(items);
        c->setCurrentIndex(items.isEmpty() ? -1 : 0);
    }
    // The mention texts of the registrations and the floors, read once.
    app()->superDataBus()->fetchArray(QStringLiteral("VrelConstanteMention"), orm::QualifierPtr(), {});
}

// Needs myKey and myYear, so it runs after inscriptionsChange() has set them. An item has four
// parts: code, label, floor with two decimals (12 reads "12.00") and key. The code positions the
// combo on the registration's mention, while part 3, the key, is what the diploma exemption sends;
// changing the order of the parts breaks both.
void OVaeDescriptif::selectionnerMentions()
{
    QComboBox* c = ui_->mentionEtuCB;
    const QSignalBlocker b(c);
    c->clear();
    const auto planchers = app()->superDataBus()->fetchArray(QStringLiteral("VrelMaquetteMention"), QStringLiteral("fspnKey = %@ and fannKey = %@"),
                                                             {myKey, myYear}, {SortOrdering::ascending(QStringLiteral("mmenPlancher"))});
    const QString s = ControlHelpers::itemSeparator();
    for (const auto& r : planchers) {
        const double plancher = r->valueForKey(QStringLiteral("mmenPlancher")).toDouble();
        c->addItem(chaine(r->valueForKeyPath(QStringLiteral("toVrelConstanteMention.cmenCode"))) + s
                   + chaine(r->valueForKeyPath(QStringLiteral("toVrelConstanteMention.cmenLibelle"))) + s + QString::asprintf("%.2f", plancher) + s
                   + chaine(r->valueForKey(QStringLiteral("cmenKey"))));
    }
    c->setCurrentIndex(planchers.isEmpty() ? -1 : 0);
}

// ---- candidates

void OVaeDescriptif::rechercheWillChange()
{
    const QAbstractButton* cellule = recherche_->selectedCell();
    const int tag = cellule ? ui::Matrix::tag(cellule) : 0;
    if (tag == myRecherche)
        return;
    // Stored before the list is read, since selectionnerEOD() chooses its source by this value.
    myRecherche = tag;
    if (tag == 0) {
        ui_->oconstTNumero->clear();
        ui_->oconstTNom->clear();
        for (QWidget* w : std::initializer_list<QWidget*>{ui_->oconstTNumero, ui_->oconstTNom, ui_->rechercheButton})
            w->setEnabled(false);
        selectionnerEOD();
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{ui_->oconstTNumero, ui_->oconstTNom, ui_->rechercheButton})
            w->setEnabled(true);
    }
}

// Fills the candidates' list from one of two sources: the V.A.E. registrations of the chosen type,
// or a search by number or name. The columns are set again each time because the two sources show
// different attributes.
void OVaeDescriptif::selectionnerEOD()
{
    if (!app())
        return;
    KVADataBusOC* bus = app()->superDataBus();
    const QVariant annee = app()->anneeReference();
    const orm::SortOrderings tri{SortOrdering::ascending(QStringLiteral("nomPatronymique")), SortOrdering::ascending(QStringLiteral("prenom"))};
    const auto col = [](const char* cle, const char* titre, int largeur, ui::ValueFormatter f = {}) {
        return ui::TableColumn{QLatin1String(cle), QString::fromUtf8(titre), std::move(f), Qt::AlignLeft | Qt::AlignVCenter, largeur};
    };
    QList<RecordPtr> lignes;
    if (myRecherche <= 0) {
        // No year chosen yet (the start): no list to read.
        if (entier(annee) != 0)
            lignes = bus->fetchArray(QStringLiteral("VVrelVaeInscrits"), QStringLiteral("vaeTotale = %@ and fannKey = %@"),
                                     {vaeType == 0 ? QStringLiteral("O") : QStringLiteral("N"), annee}, tri);
        ui_->oconstTBV->setColumns({col("nomPatronymique", "Nom", 160), col("prenom", "Prénom", 120), col("vaeResultat", "Résultat", 100),
                                    col("vaeJury", "Jury", 80, ui::formats::date())});
    } else {
        const QString numero = ui_->oconstTNumero->text().trimmed();
        const QString nom = ui_->oconstTNom->text().trimmed();
        if (numero.isEmpty() && nom.isEmpty()) {
            ui::Alert::run(QStringLiteral("PROBLEME..."), QStringLiteral("Il faut saisir l'un ou l'autre des CRITERES (Numéro ou Identité) !"),
                           QStringLiteral("OK"));
            // With no criterion the method stops here, so the list and the choices below it keep
            // their state.
            return;
        }
        // The number comes first: when both fields are filled the name is ignored. A number that
        // converts to nothing is searched as 0, so that the condition still has a value.
        if (!numero.isEmpty()) {
            const QVariant n = app()->conversions().recupererEntier(numero);
            lignes = bus->fetchArray(QStringLiteral("VVrelVaeAutres"), QStringLiteral("fannKey = %@ and cStgMorva = %@"),
                                     {annee, foundation::isEmptyValue(n) ? QVariant(0) : n}, tri);
        } else {
            // "dupont" becomes "DUPONT*", and this one pattern is tried on both the family name
            // and the usual name.
            const QString motif = nom.toUpper() + QLatin1Char('*');
            lignes = bus->fetchArray(QStringLiteral("VVrelVaeAutres"), QStringLiteral("(nomPatronymique like %@ or nomUsuel like %@) and fannKey = %@"),
                                     {motif, motif, annee}, tri);
        }
        ui_->oconstTBV->setColumns({col("cStgMorva", "Numéro", 80), col("nomPatronymique", "Nom", 160), col("nomUsuel", "Nom usuel", 120),
                                    col("prenom", "Prénom", 120), col("vaeJury", "Jury", 80, ui::formats::date())});
    }
    oconstEOD.setObjectArray(lignes);
    // A new list has no candidate chosen: the lists below follow.
    candidatsChange(-1);
}

// Without a chosen row the number stays 0, and the call below then empties the registrations and,
// through them, the semester, unit and element lists.
void OVaeDescriptif::candidatsChange(int row)
{
    myNoIndividu = 0;
    if (const RecordPtr r = choisirLigne(oconstEOD, row))
        myNoIndividu = entier(r->valueForKey(QStringLiteral("noIndividu")));
    selectionnerInscriptions(myNoIndividu);
}

void OVaeDescriptif::selectionnerInscriptions(qlonglong noIndividu)
{
    QList<RecordPtr> lignes;
    if (noIndividu != 0) {
        // The test for nil is written out because a comparison with a null column is not true in
        // SQL: without it, registrations that have no type would be lost.
        lignes = app()->superDataBus()->fetchArray(QStringLiteral("VrelInscriptionEtudiantVae"),
                                                   QStringLiteral("fannKey = %@ and noIndividu = %@ and (idiplTypeInscription = nil or idiplTypeInscription <> %@)"),
                                                   {app()->anneeReference(), noIndividu, QStringLiteral("9")}, {});
        precharger(lignes, QStringLiteral("fdipCode"), QStringLiteral("VrelFormationDiplome"), QStringLiteral("fdipCode"));
        // The sort is done in memory, as the fetch was given no order.
        orm::sortRecords(lignes, {SortOrdering::descending(QStringLiteral("fannKey")), SortOrdering::ascending(QStringLiteral("idiplTypeInscription")),
                                  SortOrdering::ascending(QStringLiteral("resCode"))});
    }
    orepartEOD.setObjectArray(lignes);
    inscriptionsChange(-1);
}

void OVaeDescriptif::inscriptionsChange(int row)
{
    // The keys are reset before the row is read. When no row is chosen, the loads at the end then
    // find myPrimaryKey at 0, empty their lists and make no fetch.
    myPrimaryKey = myKey = myYear = myLevel = 0;
    mySemestre = 0;
    myParcours = 0;
    if (const RecordPtr r = choisirLigne(orepartEOD, row)) {
        myPrimaryKey = entier(r->valueForKey(QStringLiteral("idiplNumero")));
        myKey = entier(r->valueForKey(QStringLiteral("fspnKey")));
        myYear = entier(r->valueForKey(QStringLiteral("fannKey")));
        myLevel = entier(r->valueForKey(QStringLiteral("idiplAnneeSuivie")));
        // Takes the versions of the registration's semesters without limiting them to the one
        // displayed. executer() sends this chain with an exemption, so it has to date from the
        // moment the registration was loaded.
        versionsSemestres_ = chaineDesSemestres(
            app()->superDataBus()->fetchEntityName(QStringLiteral("VrelInscriptionSemestre"), orm::Qualifier::parse(QStringLiteral("idiplNumero = %d"), {myPrimaryKey}), {}));
        // The mention combo depends on the diploma and year just read, and must be refilled before
        // the registration's mention can be found in it.
        selectionnerMentions();
        ControlHelpers::selectionnerValeur(chaine(r->valueForKey(QStringLiteral("resCode"))), ui_->dispenseEtuCB);
        ControlHelpers::selectionnerValeur(chaine(r->valueForKeyPath(QStringLiteral("toVrelConstanteMention1.cmenCode"))), ui_->mentionEtuCB);
        const QVariant note = r->valueForKey(QStringLiteral("ietudMoyenne1"));
        // A missing mark leaves the field empty, so it cannot be mistaken for a mark of zero.
        ui_->ietuTNote->setText(foundation::isEmptyValue(note) ? QString() : foundation::Decimal::fromVariant(note).value_or(foundation::Decimal()).toString(2));
    } else {
        ui_->ietuTNote->clear();
    }
    // The order matters: the semester number filters the tracks and the units, and
    // selectionnerIues() reads the semester rows that selectionnerIparcours() has just loaded. The
    // controls are enabled last, once myKey is final.
    selectionnerSemestres();
    selectionnerIparcours();
    selectionnerIues();
    setTVEnabled(myKey > 0);
}

// ---- semesters, units, elements

QString OVaeDescriptif::titreSemestre() const
{
    const QAbstractButton* c = semestres_->selectedCell();
    return c ? c->text() : QString();
}

void OVaeDescriptif::selectionnerSemestres()
{
    // A level covers two semesters, 2l - 1 and 2l: level 1 gives 1 and 2, level 3 gives 5 and 6.
    // The tags carry these numbers, and mySemestre is taken from them.
    const int l = int(myLevel);
    semestres_->cellAtRow(0, 0)->setText(QStringLiteral("Semestre %1").arg(2 * l - 1));
    ui::Matrix::setTag(semestres_->cellAtRow(0, 0), 2 * l - 1);
    semestres_->cellAtRow(0, 1)->setText(QStringLiteral("Semestre %1").arg(2 * l));
    ui::Matrix::setTag(semestres_->cellAtRow(0, 1), 2 * l);
    if (!semestres_->selectedCell())
        semestres_->selectCellAtRow(0, 0);
    // The chosen position is kept from one registration to the next: with the second cell chosen,
    // going from level 1 to level 2 moves mySemestre from 2 to 4.
    mySemestre = ui::Matrix::tag(semestres_->selectedCell());
    ui_->orepartTTitre->setText(titreSemestre());
}

// A click on the semester already shown changes nothing. Otherwise only the semester rows and what
// hangs below them are read again, since the registration and its keys stay the same.
void OVaeDescriptif::semestreWillChange()
{
    const QAbstractButton* c = semestres_->selectedCell();
    if (!c || ui::Matrix::tag(c) == mySemestre)
        return;
    mySemestre = ui::Matrix::tag(c);
    ui_->orepartTTitre->setText(titreSemestre());
    selectionnerIparcours();
    selectionnerIues();
}

// Finds the registration's rows for the displayed semester, limited to valid tracks of the same
// diploma key. The row chosen here is the one that the semester and diploma exemptions start from.
void OVaeDescriptif::selectionnerIparcours()
{
    QList<RecordPtr> lignes;
    if (myPrimaryKey != 0) {
        lignes = app()->superDataBus()->fetchArray(
            QStringLiteral("VrelInscriptionSemestre"),
            QStringLiteral("idiplNumero = %@ and fannKey = %@ and toVrelMaquetteRepartitionSem.toVrelMaquetteParcours.mparValidite = 'O' "
                           "and toVrelMaquetteRepartitionSem.toVrelMaquetteSemestre.msemOrdre = %d "
                           "and toVrelMaquetteRepartitionSem.toVrelMaquetteParcours.fspnKey = %@"),
            {myPrimaryKey, myYear, mySemestre, myKey}, {});
        // Two steps are needed: the placements are loaded first, then the tracks they name, whose
        // keys can only be read from the placements.
        precharger(lignes, QStringLiteral("mrsemKey"), QStringLiteral("VrelMaquetteRepartitionSem"), QStringLiteral("mrsemKey"));
        precharger(rapporter(lignes, QStringLiteral("toVrelMaquetteRepartitionSem")), QStringLiteral("mparKey"), QStringLiteral("VrelMaquetteParcours"),
                   QStringLiteral("mparKey"));
        orm::sortRecords(lignes, {SortOrdering::ascending(QStringLiteral("toVrelMaquetteRepartitionSem.toVrelMaquetteParcours.mparKey"))});
    }
    semestreEOD.setObjectArray(lignes);
    if (lignes.isEmpty()) {
        ui_->orepartTParcours->clear();
        ui_->isemTNote->clear();
        return;
    }
    // Of several rows the last is chosen, that is the one with the highest mparKey after the sort
    // above: keys 4 and 9 select 9. The title, code and mark shown all come from that row.
    semestreEOD.setSelectionIndexes({int(lignes.size()) - 1});
    const RecordPtr r = lignes.last();
    ui_->orepartTParcours->setText(chaine(r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionSem.toVrelMaquetteParcours.mparLibelle"))));
    ControlHelpers::selectionnerValeur(texteCode(r->valueForKey(QStringLiteral("imrsemDispense"))), ui_->dispenseSemCB);
    // The mark the exemption keeps or writes: the first session's.
    ui_->isemTNote->setText(inscriptions::texteDeNote(r->valueForKey(QStringLiteral("imrsemSession1"))));
}

void OVaeDescriptif::selectionnerIues()
{
    iueEOD.clearSelection();
    myParcours = 0;
    // Keeps the msemKey of the last row whose track has an abbreviation, or 0 if none has one. The
    // table delegate compares the units with this key to decide which ones get a star, so it is
    // set before the units are loaded.
    for (const auto& r : semestreEOD.displayedObjects())
        if (!chaine(r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionSem.toVrelMaquetteParcours.mparAbreviation"))).isEmpty())
            myParcours = entier(r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionSem.msemKey")));
    QList<RecordPtr> lignes;
    if (myPrimaryKey != 0) {
        // The rows store the parity of the semester: 5 looks for 1 and 6 for 0. Adding 2 before
        // the second remainder keeps the result at 0 or 1 even for a negative number, as -1 % 2 is
        // -1 in C++.
        lignes = app()->superDataBus()->fetchArray(QStringLiteral("VrelInscriptionUe"), QStringLiteral("idiplNumero = %@ and fannKey = %@ and imrueSemestre = %d"),
                                                   {myPrimaryKey, myYear, ((mySemestre % 2) + 2) % 2}, {});
        precharger(lignes, QStringLiteral("mrueKey"), QStringLiteral("VrelMaquetteRepartitionUe"), QStringLiteral("mrueKey"));
        precharger(rapporter(lignes, QStringLiteral("toVrelMaquetteRepartitionUe")), QStringLiteral("mueKey"), QStringLiteral("VrelMaquetteUe"),
                   QStringLiteral("mueKey"));
        // The sort follows relationships to the placement and the unit, which is why both were
        // preloaded above.
        orm::sortRecords(lignes, {SortOrdering::ascending(QStringLiteral("toVrelMaquetteRepartitionUe.msemKey")),
                                  SortOrdering::ascending(QStringLiteral("toVrelMaquetteRepartitionUe.mrueOrdre")),
                                  SortOrdering::ascending(QStringLiteral("toVrelMaquetteRepartitionUe.toVrelMaquetteUe.mueCode"))});
    }
    iueEOD.setObjectArray(lignes);
    uesChange(-1);
}

void OVaeDescriptif::uesChange(int row)
{
    // The unit key is cleared first, so that without a chosen unit the call at the end empties the
    // elements as well.
    myUeKey = 0;
    // The mark field shows the chosen unit's own mark, never one typed for another row.
    ui_->iueTNote->clear();
    if (const RecordPtr r = choisirLigne(iueEOD, row)) {
        myUeKey = entier(r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionUe.mueKey")));
        ControlHelpers::selectionnerValeur(texteCode(r->valueForKey(QStringLiteral("imrueDispense"))), ui_->dispenseUeCB);
        ui_->iueTNote->setText(inscriptions::texteDeNote(r->valueForKey(QStringLiteral("imrueSession1"))));
    }
    selectionnerIecs(myUeKey);
}

// Joins two sources for the chosen unit: the elements placed in it and the replacement elements. A
// replacement is attached through the element it replaces, so its condition follows another path
// to mueKey.
void OVaeDescriptif::selectionnerIecs(qlonglong ueKey)
{
    iecEOD.clearSelection();
    QList<RecordPtr> lignes;
    if (myPrimaryKey != 0 && ueKey != 0) {
        KVADataBusOC* bus = app()->superDataBus();
        // Both conditions list their placeholders in this same order, so one list of values serves
        // them; a change in one must be made in the other.
        const QVariantList valeurs{myPrimaryKey, myYear, ((mySemestre % 2) + 2) % 2, ueKey};
        lignes = bus->fetchArray(QStringLiteral("VrelInscriptionEc"),
                                 QStringLiteral("idiplNumero = %@ and fannKey = %@ and imrecSemestre = %d and toVrelMaquetteRepartitionEc.mueKey = %@"), valeurs, {});
        auto remplacants = bus->fetchArray(
            QStringLiteral("VrelInscriptionEcBis"),
            QStringLiteral("idiplNumero = %@ and fannKey = %@ and imrecSemestre = %d and toVrelInscriptionEcRemplace.toVrelMaquetteRepartitionUe.mueKey = %@"),
            valeurs, {});
        // The two lists are preloaded together, so a placement or an element found in both is
        // asked for once.
        precharger(lignes + remplacants, QStringLiteral("mrecKey"), QStringLiteral("VrelMaquetteRepartitionEc"), QStringLiteral("mrecKey"));
        precharger(rapporter(lignes + remplacants, QStringLiteral("toVrelMaquetteRepartitionEc")), QStringLiteral("mecKey"), QStringLiteral("VrelMaquetteEc"),
                   QStringLiteral("mecKey"));
        const orm::SortOrderings tri{SortOrdering::ascending(QStringLiteral("toVrelMaquetteRepartitionEc.mrecOrdre")),
                                     SortOrdering::ascending(QStringLiteral("toVrelMaquetteRepartitionEc.mtecCode")),
                                     SortOrdering::ascending(QStringLiteral("toVrelMaquetteRepartitionEc.mrecNiveau")),
                                     SortOrdering::ascending(QStringLiteral("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode"))};
        // Sorted separately before being joined, so the replacements stay after the unit's own
        // elements whatever their order numbers.
        orm::sortRecords(lignes, tri);
        orm::sortRecords(remplacants, tri);
        lignes += remplacants;
    }
    iecEOD.setObjectArray(lignes);
    ecsChange(-1);
}

void OVaeDescriptif::ecsChange(int row)
{
    // Key and mark field are cleared before the row is looked up, so a mark typed for the former
    // element does not remain when none is chosen.
    myEcKey = 0;
    ui_->iecTNote->clear();
    if (const RecordPtr r = choisirLigne(iecEOD, row)) {
        myEcKey = entier(r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionEc.mecKey")));
        ControlHelpers::selectionnerValeur(texteCode(r->valueForKey(QStringLiteral("imrecDispense"))), ui_->dispenseEcCB);
        ui_->iecTNote->setText(inscriptions::texteDeNote(r->valueForKey(QStringLiteral("imrecSession1"))));
    }
}

// ---- table delegate

void OVaeDescriptif::tableViewSelectionDidChange(ui::TableView* t)
{
    // The table that changed decides where the descent starts; the lists above it keep their
    // choice.
    const int row = t->selectedRow();
    if (t == ui_->oconstTBV)
        candidatsChange(row);
    else if (t == ui_->orepartTBV)
        inscriptionsChange(row);
    else if (t == ui_->iueTBV)
        uesChange(row);
    else if (t == ui_->iecTBV)
        ecsChange(row);
}

void OVaeDescriptif::tableViewWillDisplayCell(ui::TableView* t, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    ControlHelpers::fondDeLigne(t, cell, row);
    cell.textColor = Qt::black;
    orm::DisplayGroup* g = t->displayGroup();
    // The row is checked against the group's count, since a cell may be asked for while the table
    // and its group do not match, or without a group.
    const RecordPtr r = g && row >= 0 && row < g->count() ? g->displayedObjects().at(row) : nullptr;
    if (!r)
        return;
    // An abandoned candidate is shown by his background, and only where the cell draws one. It
    // follows fondDeLigne(), which would otherwise be free to replace the colour.
    if (t == ui_->oconstTBV && cell.drawsBackground && chaine(r->valueForKey(QStringLiteral("vaeAbandon"))) == QLatin1String("O"))
        cell.backgroundColor = Qt::blue;
    // A unit of a specific track rather than of the common trunk.
    if (t == ui_->iueTBV && column.identifier == QLatin1String("imrueParcours")
        && entier(r->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionUe.msemKey"))) != myParcours)
        cell.text = QStringLiteral("*");
}

void OVaeDescriptif::tableViewColumnDidMove(ui::TableView* t) { t->sortByColumnOrder(); }

// ---- exemptions

bool OVaeDescriptif::marquesValides()
{
    // The four mark fields are tested whichever level is being exempted, so an invalid mark typed
    // at another level stops the action too. The attribute beside each field tells valeurValide()
    // what to check it against; the first refusal ends the loop.
    const std::pair<QLineEdit*, const char*> notes[] = {{ui_->ietuTNote, "VrelInscriptionEtudiant.ietudMoyenne1"},
                                                         {ui_->isemTNote, "VrelInscriptionSemestre.imrsemSession1"},
                                                         {ui_->iueTNote, "VrelInscriptionUe.imrueSession1"},
                                                         {ui_->iecTNote, "VrelInscriptionEc.imrecSession1"}};
    for (const auto& [c, attribut] : notes)
        if (!app()->valeurValide(c->text(), QLatin1String(attribut), ControlHelpers::libelleDuChamp(c)))
            return false;
    return true;
}

bool OVaeDescriptif::executer(const QString& procedure, const QVariantMap& arguments)
{
    // Works on a copy, because the agent and the versions are added here for the four levels and
    // the caller's arguments stay unchanged.
    QVariantMap avecAgent = arguments;
    // The embedded file learns the caller, whose own jury does not stop him.
    avecAgent.insert(QStringLiteral("dlogkey"), app()->agent());
    // An exemption writes what the jury writes too: it carries the versions loaded with the
    // registration.
    avecAgent.insert(QStringLiteral("versionchaine"), versionsSemestres_);
    KVADataBusOC* bus = app()->superDataBus();
    // On success the procedure returns the new chain, which must replace the old one or the next
    // exemption would be sent with versions dating from before this write. On a version refusal
    // the registration is loaded again; another failure changes nothing here. In both failures the
    // caller gets false.
    const bool fait = bus->executerProcedure(procedure, avecAgent);
    if (fait)
        versionsSemestres_ = bus->myExecutedProcResult().value(QStringLiteral("versionchaine")).toString();
    else if (refusPourVersion(bus->myExecutedProcResult()))
        inscriptionsChange(ligneChoisie(orepartEOD)); // what another user stored since
    return fait;
}

// Common path of the four levels, for setting (poser true) and removing. It checks the right and
// the selection, reads the row again, applies the refusals, settles the code and the mark, asks
// for confirmation, then writes and announces. Nothing is sent to the procedure before the user
// has agreed.
void OVaeDescriptif::dispenser(const Niveau& n, bool poser)
{
    // The right is read when the action runs, whatever the buttons show.
    if (!app() || !app()->pourVae()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits pour V.A.E. !"), QStringLiteral("OK"));
        return;
    }
    // The row gives the keys of the exempted level; the registration gives the student's identity
    // for the question. At the diploma level the row is the chosen semester, so one is needed
    // there too.
    const RecordPtr r = n.eod->selectedObject();
    const RecordPtr inscription = orepartEOD.selectedObject();
    if (!r || !inscription)
        return impossible(n.sansSelection);

    // These starting values hold for the diploma level as well: its marks are out of 20, since no
    // base is read for it.
    int courant = 0;
    double base = 20;
    QVariant montree, stockee;
    const QString idipl = chaine(r->valueForKey(QStringLiteral("idiplNumero")));
    if (n.diplome()) {
        const QVariant propre = inscription->valueForKey(QStringLiteral("ietudDispense"));
        // Without an exemption of its own the registration's administrative result counts.
        courant = entier(propre) > 0 ? int(entier(propre))
                                     : inscriptions::dispenseParDefaut(inscription->valueForKey(QStringLiteral("idiplTypeInscription")),
                                                                       inscription->valueForKey(QStringLiteral("resCode")));
        // The mark the field was filled from, then the registration as the database holds it now.
        montree = inscription->valueForKey(QStringLiteral("ietudMoyenne1"));
        // The shown mark has to be copied before this fetch, which refreshes the same record.
        // Comparing the two later tells a mark typed by the user from one that changed in the
        // database.
        app()->superDataBus()->fetchArray(inscription->entityName(), QStringLiteral("idiplNumero = %@"), {inscription->valueForKey(QStringLiteral("idiplNumero"))},
                                          {});
        stockee = inscription->valueForKey(QStringLiteral("ietudMoyenne1"));
        // The diploma's result as the diploma jury left it: validated, it is refused here before
        // any question, as the levels below are.
        const auto titre = app()->superDataBus()->fetchArray(QStringLiteral("VrelBilanTitre"), QStringLiteral("idiplNumero = %@"),
                                                             {inscription->valueForKey(QStringLiteral("idiplNumero"))}, {});
        if (!titre.isEmpty())
            if (const QString refus = vae::refusJury(int(entier(titre.first()->valueForKey(QStringLiteral("btitEtat"))))); !refus.isEmpty())
                return impossible(refus);
        // The key for the audit trail; at this level the registration number is enough.
        mySecondaryKey = idipl;
    } else {
        // The mark the field was filled from, then the row as the database holds it now: its code,
        // its jury's state and the mark it keeps.
        montree = r->valueForKey(n.montree);
        // The prefix gives the row's own attributes: "imrue" leads to imrueKey, imrueEtat,
        // imrueDispense and imrueSession1. This is not n.cle, which names the key of the
        // placement, mrueKey.
        const QString cle = n.prefixe + QStringLiteral("Key");
        app()->superDataBus()->fetchArray(r->entityName(), cle + QStringLiteral(" = %@"), {r->valueForKey(cle)}, {});
        if (const QString refus = vae::refusJury(int(entier(r->valueForKey(n.prefixe + QStringLiteral("Etat"))))); !refus.isEmpty())
            return impossible(refus);
        courant = int(entier(r->valueForKey(n.prefixe + QStringLiteral("Dispense"))));
        stockee = r->valueForKey(n.prefixe + QStringLiteral("Session1"));
        // The row's own base comes first, then the one in the curriculum, then 20. refusDispense()
        // receives it with the typed mark.
        base = baseDe(r->valueForKey(n.prefixe + QStringLiteral("NoteBase")), r->valueForKeyPath(n.baseMaquette));
        // Below the diploma the placement is added, so that two units of one registration stay
        // apart: registration 812 and placement 45 give "812-45".
        mySecondaryKey = idipl + QLatin1Char('-') + chaine(r->valueForKey(n.cle));
    }

    // Part 0 of the combo's item, the code itself. It matters only when setting; a removal works
    // from the current code.
    const QString nouveau = ControlHelpers::recupererValeur(0, n.combo);
    if (poser && !marquesValides())
        return;
    // Setting is judged on the current code, the new one, the typed mark and its base; a removal
    // on the current code alone. An empty text means no objection.
    const QString refus = poser ? vae::refusDispense(courant, nouveau, n.note->text(), base) : vae::refusRetrait(courant);
    if (!refus.isEmpty())
        return impossible(refus);
    // Removing an exemption is written as code 0, through the same procedure as setting one.
    const int code = poser ? nouveau.toInt() : 0;

    // A removal, or a field left empty or as it showed the row, keeps the stored mark: only a mark
    // typed for this row is written, at every level.
    QVariant note;
    if (!poser || n.note->text().trimmed().isEmpty())
        note = stockee;
    else
        note = inscriptions::noteEnvoyee(n.note->text(), montree, stockee);
    // For the question only: the decimal point becomes a comma, 12.5 reading "12,5", while the
    // value sent to the procedure is left as it is.
    const QString texteNote = foundation::isEmptyValue(note) ? QString() : inscriptions::texteDeNote(note).replace(QLatin1Char('.'), QLatin1Char(','));

    const QString etudiant = QStringLiteral("%1 %2 (%3)").arg(chaine(inscription->valueForKey(QStringLiteral("adrNom"))),
                                                            chaine(inscription->valueForKey(QStringLiteral("adrPrenom"))),
                                                            chaine(inscription->valueForKey(QStringLiteral("etudNumero"))));
    // The first arg() fills %1 and %2 together and the second takes the lowest marker left, %3.
    // This is why the code can stand before the other two in the removal text.
    QString question = poser ? QStringLiteral("Dispenser %1 de l'etudiant %2 avec le code %3").arg(n.libelle, etudiant).arg(code)
                             : QStringLiteral("Retirer la dispense (code %3) %1 de l'etudiant %2").arg(n.libelle, etudiant).arg(courant);
    question += texteNote.isEmpty() ? QStringLiteral(", sans note ?")
                                    : (poser ? QStringLiteral(" et la note %1 ?") : QStringLiteral(" en gardant la note %1 ?")).arg(texteNote);
    // Any answer but the default button, "OUI", ends here with nothing written.
    if (ui::Alert::run(QStringLiteral("ATTENTION..."), question, QStringLiteral("OUI"), QStringLiteral("NON")) != ui::AlertAnswer::Default)
        return;

    QVariantMap arguments;
    // The diploma's procedure takes its own set of arguments, including the mention key held in
    // part 3 of the mention combo; the lower levels share the set built in the other branch.
    if (n.diplome()) {
        arguments = {{QStringLiteral("idiplnumero"), inscription->valueForKey(QStringLiteral("idiplNumero"))},
                     {QStringLiteral("fspnkey"), myKey},
                     {QStringLiteral("idiplanneesuivie"), myLevel},
                     {QStringLiteral("ietuddispense"), code},
                     {QStringLiteral("ietudmention1"), ControlHelpers::recupererValeur(3, ui_->mentionEtuCB).toInt()},
                     {QStringLiteral("ietudmoyenne1"), note},
                     {QStringLiteral("fannkey"), inscription->valueForKey(QStringLiteral("fannKey"))}};
    } else {
        // Starts from the level's extra arguments, an empty map for units and elements.
        arguments = n.enPlus;
        // A removal gives the semester back its own mention; only the one this window wrote goes.
        const QString obtention = n.prefixe + QStringLiteral("obtention");
        if (!poser && arguments.contains(obtention)) {
            // When setting, "VAE" is sent as it came. On a removal a stored "VAE" is sent as null,
            // while another stored value is sent back unchanged and so survives.
            const QVariant avant = r->valueForKey(n.prefixe + QStringLiteral("Obtention"));
            arguments.insert(obtention, chaine(avant) == QLatin1String("VAE") ? foundation::null() : avant);
        }
        // Argument names are in lower case: mrueKey becomes "mruekey", and the prefix gives
        // "imruedispense" and "imruesession1".
        arguments.insert({{QStringLiteral("idiplnumero"), r->valueForKey(QStringLiteral("idiplNumero"))},
                          {n.cle.toLower(), r->valueForKey(n.cle)},
                          {QStringLiteral("msemordre"), mySemestre},
                          {n.prefixe + QStringLiteral("dispense"), code},
                          {n.prefixe + QStringLiteral("session1"), note},
                          {QStringLiteral("fannkey"), r->valueForKey(QStringLiteral("fannKey"))}});
    }
    // A refused write must leave no audit entry and no announcement, so both wait for this test.
    if (!executer(n.procedure, arguments))
        return;
    app()->repercuterMouchard(mySecondaryKey, n.table, QStringLiteral("DISPENSER"));
    app()->mettreAJourLesAutresModules(n.table);
    if (n.diplome())
        rafraichirElements(n.table);
}

// The list given is the semesters', although the registration is what gets written. No prefix is
// passed, which is how dispenser() recognises this level.
void OVaeDescriptif::dispenserIdiplome(bool poser)
{
    // The diploma level belongs to the total validation only.
    if (vaeType != 0)
        return;
    // The audit key is the registration of the chosen semester registration.
    dispenser({QStringLiteral("le Diplome"), &semestreEOD, QStringLiteral("Pas de Semestre de selectionne !"), ui_->dispenseEtuCB, ui_->ietuTNote,
               QStringLiteral("VREL_INSCRIPTION_ETUDIANT"), QStringLiteral("pLmdUpdIdiplomeDispense")},
              poser);
}

// The values follow the order of the fields of Niveau, so a field added in the middle of that
// struct shifts them. This level alone passes an extra argument, the way the semester was
// obtained.
void OVaeDescriptif::dispenserIsemestre(bool poser)
{
    dispenser({QStringLiteral("le Semestre"), &semestreEOD, QStringLiteral("Pas de Semestre de selectionne !"), ui_->dispenseSemCB, ui_->isemTNote,
               QStringLiteral("VREL_INSCRIPTION_SEMESTRE"), QStringLiteral("pLmdUpdIsemestreDispense"), QStringLiteral("imrsem"), QStringLiteral("mrsemKey"),
               QStringLiteral("toVrelMaquetteRepartitionSem.toVrelMaquetteSemestre.msemNoteBase"), QStringLiteral("imrsemSession1"),
               {{QStringLiteral("imrsemobtention"), QStringLiteral("VAE")}}},
              poser);
}

// The base named here is the placement's, used when the registration of the unit has none above
// zero. The extra arguments are left at their empty default.
void OVaeDescriptif::dispenserIue(bool poser)
{
    dispenser({QStringLiteral("l'U.E."), &iueEOD, QStringLiteral("Pas d'U.E. de selectionnee !"), ui_->dispenseUeCB, ui_->iueTNote,
               QStringLiteral("VREL_INSCRIPTION_UE"), QStringLiteral("pLmdUpdIueDispense"), QStringLiteral("imrue"), QStringLiteral("mrueKey"),
               QStringLiteral("toVrelMaquetteRepartitionUe.mrueNoteBase"), QStringLiteral("imrueSession1")},
              poser);
}

// Acts on the chosen line of the joined list, so a replacement element takes the same path as the
// unit's own; both carry the imrec attributes and an mrecKey.
void OVaeDescriptif::dispenserIec(bool poser)
{
    dispenser({QStringLiteral("l'E.C."), &iecEOD, QStringLiteral("Pas d'E.C. de selectionne !"), ui_->dispenseEcCB, ui_->iecTNote,
               QStringLiteral("VREL_INSCRIPTION_EC"), QStringLiteral("pLmdUpdIecDispense"), QStringLiteral("imrec"), QStringLiteral("mrecKey"),
               QStringLiteral("toVrelMaquetteRepartitionEc.mrecNoteBase"), QStringLiteral("imrecSession1")},
              poser);
}

// ---- refresh

void OVaeDescriptif::rafraichirElements(const QString& table)
{
    if (table == QLatin1String("VREL_INSCRIPTION_ETUDIANT")) {
        const int row = ligneChoisie(orepartEOD);
        orepartEOD.clearSelection();
        // The candidate's row is read before the call clears the selection; the call then reads
        // his registrations again and leaves none chosen, hence the restoration that follows.
        candidatsChange(ligneChoisie(oconstEOD));
        if (row > -1 && orepartEOD.count() > 0)
            inscriptionsChange(row);
    } else if (table == QLatin1String("VREL_INSCRIPTION_SEMESTRE")) {
        // The semester has no table of its own here: reloading the registration reads its rows
        // again and chooses the last one.
        inscriptionsChange(ligneChoisie(orepartEOD));
    } else if (table == QLatin1String("VREL_INSCRIPTION_UE")) {
        // Goes back up to the registration, since its reload also renews the marks and the version
        // chain, then returns to the unit that was chosen.
        const int row = ligneChoisie(iueEOD);
        inscriptionsChange(ligneChoisie(orepartEOD));
        if (row > -1 && iueEOD.count() > 0)
            uesChange(row);
    } else if (table == QLatin1String("VREL_INSCRIPTION_EC")) {
        // Starting from the unit is enough for its elements; the registration and its versions are
        // not read again on this path.
        const int row = ligneChoisie(iecEOD);
        uesChange(ligneChoisie(iueEOD));
        if (row > -1 && iecEOD.count() > 0)
            ecsChange(row);
    }
}

// ---- attestation

void OVaeDescriptif::afficherAttestation()
{
    // Passes on one registration of a total validation, provided its result is known. The
    // registration is tested first, so its message also appears for a partial validation, which
    // otherwise ends silently.
    const RecordPtr inscription = orepartEOD.selectedObject();
    if (!inscription)
        return impossible(QStringLiteral("Pas d'Inscription de selectionnee !"));
    if (vaeType != 0)
        return;
    const RecordPtr candidat = oconstEOD.selectedObject();
    // No candidate and no jury date both lead to an empty text here; the candidates' mode refuses
    // it below, whereas the search lets it through.
    const QVariant jury = candidat ? candidat->valueForKey(QStringLiteral("vaeJury")) : QVariant();
    const QString dateJury = foundation::isEmptyValue(jury) ? QString() : jury.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The proof of the result depends on the mode. In the candidates' list it is the candidate's
    // own result, together with a jury date; in the search it is the registration's ietudEtat,
    // which must be "1".
    if (myRecherche <= 0) {
        if (!candidat || chaine(candidat->valueForKey(QStringLiteral("vaeResultat"))).isEmpty()) {
            ui::Alert::run(kErreur, QStringLiteral("Pas de Resultat connu - voir application Morva52..."), QStringLiteral("OK"));
            return;
        }
        if (dateJury.isEmpty()) {
            ui::Alert::run(kErreur, QStringLiteral("Pas de Date Jury connue - voir application Morva52..."), QStringLiteral("OK"));
            return;
        }
    } else if (chaine(inscription->valueForKey(QStringLiteral("ietudEtat"))) != QLatin1String("1")) {
        ui::Alert::run(kErreur, QStringLiteral("Pas de Resultat connu..."), QStringLiteral("OK"));
        return;
    }
    const RecordPtr semestre = semestreEOD.selectedObject();
    // The names of the entries are a contract with OVaeAttestation::executerNotification(), which
    // reads them one by one: a misspelt name would arrive there as an empty text or a 0. The
    // semester key is 0 when no semester row is chosen.
    const QVariantMap info{
        {QStringLiteral("etudNumero"), inscription->valueForKey(QStringLiteral("etudNumero"))},
        {QStringLiteral("adrNom"), chaine(inscription->valueForKey(QStringLiteral("adrNom")))},
        {QStringLiteral("adrPrenom"), chaine(inscription->valueForKey(QStringLiteral("adrPrenom")))},
        {QStringLiteral("idiplNumero"), inscription->valueForKey(QStringLiteral("idiplNumero"))},
        {QStringLiteral("dateJury"), dateJury},
        {QStringLiteral("myKey"), myKey},
        {QStringLiteral("myYear"), myYear},
        {QStringLiteral("myLevel"), myLevel},
        {QStringLiteral("mySemestre"), mySemestre},
        {QStringLiteral("myMrsemKey"), semestre ? semestre->valueForKey(QStringLiteral("mrsemKey")) : QVariant(0)},
        {QStringLiteral("myCode"), chaine(inscription->valueForKey(QStringLiteral("fdipCode")))},
        {QStringLiteral("estSemestriel"), chaine(inscription->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipSemestrialisation")))},
    };
    foundation::NotificationCenter::defaultCenter().post(NotificationAttestation, this, info);
}
