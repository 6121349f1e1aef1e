/*
 * Fills a window with the students registered for one item of a semester, counts them by code, and
 * prints or exports them. A refresh runs one way: afficher reads the keys of the reference
 * diploma, selectionnerSemestres turns the level into two semester numbers, selectionnerEOD fills
 * the combo box and selectionnerInscrits loads the rows into inscritEOD_. A change of semester or
 * of item re-enters that chain at its own step. Counters, prints and export read the displayed
 * rows of inscritEOD_. What differs between the lists comes from the ListeInscrits given at
 * construction.
 */
#include "OEditionIPedagogique.h"

#include "KVADataBusOC.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "documents/RowSource.h"
#include "documents/Spreadsheet.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OEditionIPedagogique.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : foundation::displayText(v); }

const QString separateur = QStringLiteral(" ---> ");

// Reads part i of the current item, counted from 0 in the order selectionnerEOD joins them: key,
// code, label. From "12 ---> AB ---> Algebra", part 0 is "12" and part 1 is "AB". With no item
// selected the result is empty, which toInt turns into key 0.
QString composante(const QComboBox* c, int i)
{
    return c->currentIndex() < 0 ? QString() : c->currentText().section(separateur, i, i);
}

void refuser(const QString& message) { ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), message, QStringLiteral("OK")); }

} // namespace

// An empty code matches nothing listed, so it belongs to a `sauf` set unless `positif` rules it
// out first. With {{"H"}, true}, an empty code and "D" are in and "H" is out; with {{8}, true,
// true}, 0 and 4 are in while 8, -1 and an empty code are out.
bool EnsembleCodes::contient(const QVariant& code) const
{
    const bool vide = foundation::isEmptyValue(code);
    if (positif && (vide || code.toLongLong() < 0))
        return false;
    bool liste = false;
    if (!vide)
        for (const QVariant& c : codes)
            liste = liste || foundation::displayText(c).trimmed() == foundation::displayText(code).trimmed();
    return sauf ? !liste : liste;
}

// The initialisers follow the field order of ListeInscrits, so a field inserted in that struct
// shifts the values here. Placeholders are filled by position: formatChoix gets speciality,
// semester, year; formatInscrits gets year, item key and, when parite is set, the parity. The sets
// may overlap or leave codes out: in the first list "H" is in demissions but not in tous.
const QList<ListeInscrits>& OEditionIPedagogique::listes()
{
    using orm::SortOrdering;
    static const QList<ListeInscrits> l{
        {"OEditionIPedagogiqueParcours", 311, "Inscrits par parcours", "VrelMaquetteRepartitionSem",
         "toVrelMaquetteParcours.fspnKey = %@ and toVrelMaquetteParcours.mparValidite = 'O' and toVrelMaquetteSemestre.msemOrdre = %d and fannKey = %@",
         {SortOrdering::ascending("mparKey")}, "mrsemKey", "toVrelMaquetteParcours.mparCode", "toVrelMaquetteParcours.mparLibelle",
         "VVrelInscritsSemestre", "fannKey = %@ and mrsemKey = %d", false, "resCode", false, {},
         {{"D", "E", "Z", "H", "1"}}, {{"H"}, true}, {{"D", "E", "Z", "H", "1"}, true}, "leParcours", true, "idiplResultat"},
        {"OEditionIPedagogiqueEc", 312, "Inscrits par E.C.", "VVrelMaquetteEcFast", "fspnKey = %@ and msemOrdre = %d and fannKey = %@",
         {SortOrdering::ascending("mecCode")}, "mecKey", "mecCode", "mecLibelle", "VVrelInscritsEc", "fannKey = %@ and mecKey = %d and mrapSemestre = %d",
         true, "imrapDispense", true, {{4, 5, 6, 7, 12, 13, 14, 15}}, {{1, 3, 8, 9, 99}}, {{8}, true, true}, {{0, 2, 10, 11}}, "laMatiere", false,
         "toVrelConstanteDispense.cdisLibelle"},
    };
    return l;
}

void OEditionIPedagogique::enregistrer()
{
    for (const ListeInscrits& l : listes())
        enregistrerFenetre(l.classe, [l](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OEditionIPedagogique>(l, g); });
}

// The panel has no parent widget, so the destructor has to delete it. The semester cells get
// provisional tags 1 and 2, which selectionnerSemestres replaces once the diploma's level is
// known.
OEditionIPedagogique::OEditionIPedagogique(ListeInscrits liste, QObject* parent)
    : OFenetre(parent), liste_(std::move(liste)), ui_(std::make_unique<Ui::OEditionIPedagogique>()), panel_(new QWidget(nullptr, Qt::Window))
{
    setObjectName(liste_.classe);
    ui_->setupUi(panel_);
    panel_->setWindowTitle(liste_.titre);
    semestre_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, panel_);
    semestre_->setObjectName(QStringLiteral("oeditTSemestre"));
    semestre_->addCell(0, 0, QStringLiteral("Semestre"), 1);
    semestre_->addCell(0, 1, QStringLiteral("Semestre"), 2);
    ui_->semestreLayout->insertWidget(0, semestre_);
    ui_->nbDispense->setVisible(liste_.avecDispenses);
    ui_->dispenseLabel->setVisible(liste_.avecDispenses);
    gelant_ = std::make_unique<PanneauGelant>(panel_);

    inscritEOD_.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("etudLibelle"))});
    ui_->inscritTBV->setDisplayGroup(&inscritEOD_);
    ui_->inscritTBV->setTableViewDelegate(this);
    ui_->inscritTBV->setColumns({{QStringLiteral("etudNumero"), QStringLiteral("Numéro")},
                                 {QStringLiteral("etudLibelle"), QStringLiteral("Etudiant"), {}, Qt::AlignLeft | Qt::AlignVCenter, 220},
                                 {liste_.colonneExport, liste_.avecDispenses ? QStringLiteral("Dispense") : QStringLiteral("Résultat")},
                                 {QStringLiteral("idiplLibelle"), QStringLiteral("Inscription"), {}, Qt::AlignLeft | Qt::AlignVCenter, 160}});

    connect(semestre_, &ui::Matrix::action, this, [this] { semestreWillChange(); });
    connect(ui_->oeditTChoix, &QComboBox::currentIndexChanged, this, [this] {
        // Filling the combo box also emits this signal; remplissage_ mutes it so that
        // selectionnerEOD loads the registrations once, at its end.
        if (!remplissage_)
            comboBoxSelectionDidChange();
    });
    connect(ui_->oeditBImprimer1, &QPushButton::clicked, this, [this] { imprimer(1); });
    connect(ui_->oeditBImprimer2, &QPushButton::clicked, this, [this] { imprimer(2); });
    connect(ui_->oeditBExporter, &QPushButton::clicked, this, [this] { exporter(); });
    connect(ui_->oeditBFermer, &QPushButton::clicked, this, [this] {
        if (windowShouldClose())
            gelant_->fermer();
    });
}

OEditionIPedagogique::~OEditionIPedagogique()
{
    // PanneauGelant was built on panel_, so it goes first, while the panel still exists. The panel
    // goes next, before the members: its table points to inscritEOD_, which is destroyed after
    // this body.
    gelant_.reset();
    delete panel_;
}

QComboBox* OEditionIPedagogique::oeditTChoix() const { return ui_->oeditTChoix; }
QLabel* OEditionIPedagogique::oeditTTitre() const { return ui_->oeditTTitre; }
ui::TableView* OEditionIPedagogique::inscritTBV() const { return ui_->inscritTBV; }
QLineEdit* OEditionIPedagogique::nbRestant() const { return ui_->nbRestant; }
QLineEdit* OEditionIPedagogique::nbDemission() const { return ui_->nbDemission; }
QLineEdit* OEditionIPedagogique::nbDispense() const { return ui_->nbDispense; }
QPushButton* OEditionIPedagogique::oeditBExporter() const { return ui_->oeditBExporter; }
QPushButton* OEditionIPedagogique::oeditBImprimer(int tag) const { return tag == 1 ? ui_->oeditBImprimer1 : ui_->oeditBImprimer2; }

void OEditionIPedagogique::load()
{
    ui_->oeditTTitre->clear();
    myKey = myYear = myLevel = 0;
    mySemestre = 0;
}

void OEditionIPedagogique::afficher()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    if (!diplome || panel_->isVisible() || !gelant_->peutAfficher())
        return;
    // These have to be set before the two calls below: the level gives the semester numbers, and
    // speciality and year go into the qualifier of the choice list.
    myKey = diplome->valueForKey(QStringLiteral("fspnKey"));
    myYear = diplome->valueForKey(QStringLiteral("fannKey"));
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));
    selectionnerSemestres();
    selectionnerEOD();
    gelant_->afficher();
}

void OEditionIPedagogique::selectionnerSemestres()
{
    const int niveau = myLevel.toInt();
    for (int colonne = 0; colonne < 2; ++colonne) {
        // Level 1 gives semesters 1 and 2, level 3 gives 5 and 6.
        const int numero = 2 * niveau - 1 + colonne;
        QAbstractButton* cell = semestre_->cellAtRow(0, colonne);
        cell->setText(QStringLiteral("Semestre %1").arg(numero));
        ui::Matrix::setTag(cell, numero);
    }
    // A cell selected earlier stays selected, so the window reopens on the same column with the
    // numbers of the new level.
    if (!semestre_->selectedCell())
        semestre_->selectCellAtRow(0, 0);
    mySemestre = ui::Matrix::tag(semestre_->selectedCell());
    ui_->oeditTTitre->setText(semestre_->selectedCell()->text());
}

void OEditionIPedagogique::semestreWillChange()
{
    const QAbstractButton* cell = semestre_->selectedCell();
    // Picking the semester already shown stops here, without a new fetch or a reset of the chosen
    // item.
    if (!cell || ui::Matrix::tag(cell) == mySemestre)
        return;
    mySemestre = ui::Matrix::tag(cell);
    ui_->oeditTTitre->setText(cell->text());
    selectionnerEOD();
}

void OEditionIPedagogique::selectionnerEOD()
{
    QComboBox* choix = ui_->oeditTChoix;
    remplissage_ = true;
    choix->clear();
    const auto lignes = app()->superDataBus()->fetchEntityName(liste_.entiteChoix, orm::Qualifier::parse(liste_.formatChoix, {myKey, mySemestre, myYear}),
                                                               liste_.triChoix);
    QStringList items;
    for (const orm::RecordPtr& r : lignes) {
        const QString cle = chaine(r->valueForKeyPath(liste_.cle));
        const QString code = chaine(r->valueForKeyPath(liste_.code));
        // The label gives way so that the three parts fit in 100 characters, separators not
        // counted: a 4-character key and a 6-character code leave it 90. The lower bound matters
        // because QString::left with a negative length returns the whole string.
        const QString libelle = chaine(r->valueForKeyPath(liste_.libelle)).left(std::max<qsizetype>(0, 100 - code.size() - cle.size()));
        const QString item = QStringList{cle, code, libelle}.join(separateur);
        if (!items.contains(item))
            items << item;
    }
    choix->addItems(items);
    choix->setCurrentIndex(items.isEmpty() ? -1 : 0);
    remplissage_ = false;
    // Called by hand because the signal was muted during the filling. An empty list gives key 0,
    // which clears the table without querying registrations and brings the counters to zero.
    selectionnerInscrits(composante(choix, 0).toInt());
}

void OEditionIPedagogique::comboBoxSelectionDidChange() { selectionnerInscrits(composante(ui_->oeditTChoix, 0).toInt()); }

void OEditionIPedagogique::selectionnerInscrits(int cle)
{
    KVADataBusOC* bus = app()->superDataBus();
    QVariantList arguments{myYear, cle};
    // Semester 3 sends 1 and semester 4 sends 0. The argument has to match a third placeholder in
    // formatInscrits, which the list without parite does not have.
    if (liste_.parite)
        arguments << mySemestre % 2;
    // The labels the rows name by their code, read once so that no row reads its own.
    if (liste_.avecDispenses)
        bus->fetchEntityName(QStringLiteral("VrelConstanteDispense"), nullptr, {});
    inscritEOD_.setObjectArray(cle == 0 ? QList<orm::RecordPtr>{}
                                        : bus->fetchEntityName(liste_.entiteInscrits, orm::Qualifier::parse(liste_.formatInscrits, arguments), {}));
    ui_->inscritTBV->reloadData();
    ui_->nbDispense->setText(QString::number(compter(liste_.dispenses)));
    ui_->nbDemission->setText(QString::number(compter(liste_.demissions)));
    ui_->nbRestant->setText(QString::number(compter(liste_.restants)));
}

int OEditionIPedagogique::compter(const EnsembleCodes& e) const
{
    int n = 0;
    for (const orm::RecordPtr& r : inscritEOD_.displayedObjects())
        n += e.contient(r->valueForKeyPath(liste_.champCode)) ? 1 : 0;
    return n;
}

// For E.C. rows with codes 0, 4, 8 and none, tag 1 keeps 0 and 4, tag 2 keeps 0, and a tag other
// than 1 or 2 keeps the four of them.
QList<orm::RecordPtr> OEditionIPedagogique::lignesImprimees(int tag) const
{
    QList<orm::RecordPtr> lignes;
    for (const orm::RecordPtr& r : inscritEOD_.displayedObjects()) {
        const QVariant code = r->valueForKeyPath(liste_.champCode);
        if ((tag == 1 && liste_.tous.contient(code)) || (tag == 2 && liste_.restants.contient(code)) || (tag != 1 && tag != 2))
            lignes << r;
    }
    return lignes;
}

bool OEditionIPedagogique::aLeDroit() const
{
    if (app()->aDroitPourAction(QStringLiteral("ddipStatistiques")))
        return true;
    ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
    return false;
}

QVariantMap OEditionIPedagogique::valeursNommees(int tag, int nombre) const
{
    const QString mot = tag == 1 ? QStringLiteral("Inscrits Globalement") : tag == 2 ? QStringLiteral("Inscrits Restants") : QString();
    QVariantMap v;
    v.insert(QStringLiteral("laDate"), QDateTime::currentDateTime().toTimeZone(app()->defaultTimeZone()).toString(QStringLiteral("dd/MM/yyyy")));
    const QString annee = chaine(app()->anneeReference());
    // With anneeCivile at "NON", 2023 becomes "2023 / 2024"; otherwise the year stands alone.
    v.insert(QStringLiteral("lAnnee"), app()->anneeCivile() == QLatin1String("NON") ? QStringLiteral("%1 / %2").arg(annee).arg(annee.toInt() + 1) : annee);
    // The three texts go in one arg call, so a "%1" inside a label is printed as it is and not
    // replaced in turn.
    v.insert(liste_.infoListe, QStringLiteral("%1 - %2 - (%3 %4)")
                                   .arg(composante(ui_->oeditTChoix, 1), composante(ui_->oeditTChoix, 2), QString::number(nombre), mot));
    if (liste_.infoDiplome) {
        const orm::RecordPtr d = app()->diplomeReference();
        v.insert(QStringLiteral("leDiplome"),
                 d ? QStringLiteral("%1 %2 - %3 %4")
                         .arg(chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fgraCode"))), QString::number(myLevel.toInt()),
                              chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipLibelle"))),
                              chaine(d->valueForKeyPath(QStringLiteral("toVrelFormationSpecialisation.fspnLibelle"))))
                   : QString());
    }
    return v;
}

// An empty table ends silently, a missing right is told by aLeDroit, and a tag that matches no row
// is refused with a message. dernierFichier_ is cleared first, so after these exits it does not
// name the previous print.
QString OEditionIPedagogique::imprimer(int tag)
{
    dernierFichier_.clear();
    if (inscritEOD_.count() == 0)
        return {};
    // The list shows who the print would name: the same right as its export.
    if (!aLeDroit())
        return {};
    const QList<orm::RecordPtr> lignes = lignesImprimees(tag);
    if (lignes.isEmpty()) {
        refuser(QStringLiteral("Pas d'INSCRIT a imprimer !"));
        return {};
    }
    dernierFichier_ = app()->printPDF(liste_.classe, documents::RecordRows(lignes), valeursNommees(tag, int(lignes.size())));
    return dernierFichier_;
}

// Lays out a title row, an empty row, then a row per displayed student whatever the code: the sets
// that filter the prints play no part here.
QString OEditionIPedagogique::construireDonnees() const
{
    // Every text through the spreadsheet's cell writer: a name holding a tab, a line break or a
    // leading "=" stays in its cell, as text.
    documents::SpreadsheetText texte;
    texte.addRow({QStringLiteral("%1 - %2 - (%3 inscrits)")
                      .arg(composante(ui_->oeditTChoix, 1), composante(ui_->oeditTChoix, 2), QString::number(inscritEOD_.count()))});
    texte.addRow({});
    for (const orm::RecordPtr& r : inscritEOD_.displayedObjects())
        texte.addRow({chaine(r->valueForKey(QStringLiteral("etudNumero"))), chaine(r->valueForKey(QStringLiteral("etudLibelle"))),
                      chaine(r->valueForKeyPath(liste_.colonneExport)), chaine(r->valueForKey(QStringLiteral("idiplLibelle")))});
    return texte.text();
}

bool OEditionIPedagogique::exporter()
{
    // Checked before the list, so a user without the right gets that message even when the table
    // is empty.
    if (!aLeDroit())
        return false;
    if (inscritEOD_.count() == 0) {
        refuser(QStringLiteral("Pas d'INSCRIT a exporter !"));
        return false;
    }
    return app()->exporterDansTableurLesElements(construireDonnees());
}

bool OEditionIPedagogique::windowShouldClose() { return true; }

void OEditionIPedagogique::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row)
{
    if (table->selectedRowIndexes().contains(row))
        return;
    cell.textColor = Qt::black;
}

// Makes the column order the sort order: the leftmost column is the first key and the next ones
// break ties. Prints and exports take the new order too, since they read the displayed rows.
void OEditionIPedagogique::tableViewColumnDidMove(ui::TableView* table)
{
    orm::SortOrderings tri;
    for (const QString& cle : table->columnIdentifiersInDisplayOrder())
        tri.append(orm::SortOrdering::ascending(cle));
    inscritEOD_.setSortOrderings(tri);
    inscritEOD_.updateDisplayedObjects();
    table->reloadData();
}
