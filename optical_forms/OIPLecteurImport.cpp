/*
 * Imports a DAT file of scanned sheets for the mask selected in the list. afficher() keeps the
 * mask's key and asks for a file, and the panel opens only once one is chosen.
 * validerImportation() then reads the ticked zones and the target, and traiterSource() checks the
 * file against the mask before a single string goes to a stored procedure. traiterContenu() joins
 * the same path with bytes already in memory. The target's tag, 0 to 2, travels through to choose
 * the procedure, the audited table and whether other modules are told.
 */
#include "OIPLecteurImport.h"

#include "FermetureDemandee.h"
#include "KVADataBusOC.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "ui/Alert.h"
#include "ui/LectureFichier.h"
#include "ui/Matrix.h"
#include "ui_OIPLecteurImport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }
void alerter(const QString& titre, const QString& message) { ui::Alert::run(titre, message, QStringLiteral("OK")); }

// 15 rows by 4 columns make 60 zones. At four characters a zone, choixZones() gives 240
// characters, the same figure as attendu.caracteres in traiterSource(), so these values have to
// change together.
constexpr int kLignes = 15;
constexpr int kColonnes = 4;

QString panneauOuvertureBureau(const QString& dossier, const QString& type)
{
    // A file dialog is a widget and needs a QApplication. Under a plain core application the
    // answer is an empty path, which importerDonnees() treats like a cancelled choice.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    QFileDialog d(nullptr, QString(), dossier, QStringLiteral("*.%1").arg(type));
    d.setFileMode(QFileDialog::ExistingFile);
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

} // namespace

OIPLecteurImport::OIPLecteurImport(orm::DisplayGroup* masqueEOD, QWidget* fenetre, QObject* parent)
    : QObject(parent), panneauOuverture(panneauOuvertureBureau), masqueEOD_(masqueEOD), fenetre_(fenetre),
      form_(std::make_unique<Ui::OIPLecteurImport>())
{
    oimportPanel_ = new QDialog(fenetre);
    form_->setupUi(oimportPanel_);
    if (fenetre)
        oimportPanel_->setWindowModality(Qt::WindowModal);
    // Zone k is the k-th cell read column by column, as on the sheet.
    choixMatrix_ = new ui::Matrix(ui::Matrix::Mode::Switch, ui::Matrix::CellType::CheckBox, form_->choixBox);
    choixMatrix_->setObjectName(QStringLiteral("oimportChoixMatrix"));
    for (int c = 0; c < kColonnes; ++c)
        for (int l = 0; l < kLignes; ++l) {
            // Zones count down a column before moving right: row 0 of column 0 is zone 1, row 3 of
            // column 2 is 2 * 15 + 3 + 1 = 34, and the last cell is 60.
            const int zone = c * kLignes + l + 1;
            choixMatrix_->addCell(l, c, QString::number(zone), zone);
        }
    form_->choixLayout->addWidget(choixMatrix_);
    tableMatrix_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, form_->tableBox);
    tableMatrix_->setObjectName(QStringLiteral("oimportTableMatrix"));
    // The tags are the `table` values that procedurePourTable() and tablePourTable() switch on, so
    // a new choice needs its case there too.
    tableMatrix_->addCell(0, 0, QStringLiteral("Inscriptions pédagogiques"), 0);
    tableMatrix_->addCell(1, 0, QStringLiteral("Voeux seulement"), 1);
    tableMatrix_->addCell(2, 0, QStringLiteral("Inscriptions aux parcours et au semestre suivant"), 2);
    tableMatrix_->selectCellAtRow(1, 0);
    form_->tableLayout->addWidget(tableMatrix_);

    connect(form_->validerButton, &QPushButton::clicked, this, [this] { validerImportation(); });
    oimportPanel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
    gel_ = new PanneauGelant(oimportPanel_, this);
}

OIPLecteurImport::~OIPLecteurImport()
{
    gel_->fermer();
    if (!fenetre_)
        delete oimportPanel_;
}

QPushButton* OIPLecteurImport::validerButton() const { return form_->validerButton; }

void OIPLecteurImport::load() { TVSetEnabled = true; }

bool OIPLecteurImport::windowShouldClose() { return TVSetEnabled; }

bool OIPLecteurImport::aLeDroit() const { return app() && app()->aDroitPourAction(QStringLiteral("ddipIpedagogiques")); }

void OIPLecteurImport::afficher()
{
    const orm::RecordPtr m = masqueEOD_ && !masqueEOD_->displayedObjects().isEmpty() ? masqueEOD_->selectedObject() : nullptr;
    if (!m) {
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas de Masque de selectionne !"));
        return;
    }
    myPrimaryKey = m->valueForKey(QStringLiteral("mentKey"));
    if (gel_->estAffiche())
        return;
    importerDonnees();
}

void OIPLecteurImport::importerDonnees()
{
    const QString chemin = panneauOuverture(QDir::homePath(), QStringLiteral("DAT"));
    // A cancelled choice leaves myPath as it was and the panel closed.
    if (chemin.isEmpty())
        return;
    myPath = chemin;
    gel_->afficherSurFenetre();
}

QString OIPLecteurImport::choixZones() const
{
    QString choix;
    // Columns outside, rows inside: the same walk as the zone numbers, so zone k fills the k-th
    // group of four characters. With only zones 1 and 3 ticked, the string starts 1111 0000 1111,
    // without the spaces, and goes on with zeros.
    for (int c = 0; c < choixMatrix_->numberOfColumns(); ++c)
        for (int l = 0; l < choixMatrix_->numberOfRows(); ++l)
            if (QAbstractButton* cellule = choixMatrix_->cellAtRow(l, c))
                choix += ui::Matrix::state(cellule) ? QStringLiteral("1111") : QStringLiteral("0000");
    return choix;
}

void OIPLecteurImport::validerImportation()
{
    const QAbstractButton* cible = tableMatrix_->selectedCell();
    if (!cible)
        return;
    const QString choix = choixZones();
    // NON is the first button and OUI the third, so agreement comes back as Other; whatever else
    // is answered stops the import.
    if (ui::Alert::run(QStringLiteral("CONFIRMATION"), QStringLiteral("Voulez-vous VRAIMENT utiliser : %1 ?").arg(cible->text()),
                       QStringLiteral("NON"), QString(), QStringLiteral("OUI"))
        != ui::AlertAnswer::Other)
        return;
    traiterSource(fichier_dat::Source::fichier(myPath), choix, ui::Matrix::tag(cible));
}

// The mask the import was started for, as the list holds it now.
orm::RecordPtr OIPLecteurImport::masqueImporte() const
{
    if (!masqueEOD_ || !myPrimaryKey.isValid())
        return nullptr;
    // Searched by key and not by selection, because the selected row may have changed since
    // afficher(). Null means the mask has left the list.
    for (const orm::RecordPtr& m : masqueEOD_->displayedObjects())
        if (m->valueForKey(QStringLiteral("mentKey")) == myPrimaryKey)
            return m;
    return nullptr;
}

void OIPLecteurImport::traiterContenu(const QByteArray& contenu, const QString& choix, int table)
{
    traiterSource(fichier_dat::Source::octets(contenu), choix, table);
}

// The students of the mask's diploma year and level: the sheets a file of the mask may hold.
qlonglong OIPLecteurImport::feuillesAttendues(const orm::RecordPtr& masque) const
{
    qlonglong n = 0;
    // Rows are only counted, with a single column asked for. The semester becomes a year of study
    // by (s + 1) / 2 in whole numbers: 1 and 2 give 1, 3 and 4 give 2, 5 gives 3.
    app()->superDataBus()->parcourirEntityName(
        QStringLiteral("VrelInscriptionEtudiant"),
        orm::Qualifier::parse(QStringLiteral("fannKey = %@ and fspnKey = %@ and idiplAnneeSuivie = %d"),
                              {masque->valueForKey(QStringLiteral("fannKey")), masque->valueForKey(QStringLiteral("fspnKey")),
                               (masque->valueForKey(QStringLiteral("msemOrdre")).toInt() + 1) / 2}),
        [&n](const QVariant*) { ++n; }, {QStringLiteral("idiplNumero")});
    return n;
}

void OIPLecteurImport::traiterSource(const fichier_dat::Source& source, const QString& choix, int table)
{
    if (!source.refus().isEmpty()) {
        alerter(QStringLiteral("PROBLEME"), source.refus());
        return;
    }
    if (source.taille() == 0) {
        alerter(QStringLiteral("PROBLEME"), QStringLiteral("Le Contenu du FICHIER est Vide !"));
        return;
    }
    // The lines are checked against the mask the chain is sent to, whatever the list shows now.
    const orm::RecordPtr m = masqueImporte();
    if (!m) {
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas de Masque de selectionne !"));
        return;
    }
    // The limit grows with the number of students expected, and it is checked before the lines are
    // read, so an oversized file is refused without being parsed.
    const qint64 maximum = ui::tailleMaximaleFichier(feuillesAttendues(m));
    if (source.taille() > maximum) {
        alerter(QStringLiteral("PROBLEME"), ui::texteFichierTropGros(QStringLiteral("ce MASQUE"), source.taille(), maximum));
        return;
    }
    fichier_dat::Attendu attendu;
    attendu.forme = fichier_dat::Attendu::Forme::Voeux;
    attendu.specialite = m->valueForKey(QStringLiteral("fspnKey")).toLongLong();
    attendu.semestre = m->valueForKey(QStringLiteral("msemOrdre")).toInt();
    attendu.caracteres = 240;
    const std::optional<fichier_dat::Lecture> lecture = source.lire(attendu);
    // Stopped by the user: nothing is sent.
    if (!lecture)
        return;
    // One fault refuses the whole file, so no part of it is sent while the rest waits for
    // correction.
    if (!lecture->fautes.isEmpty()) {
        alerter(QStringLiteral("PROBLEME"), fichier_dat::texteFautes(lecture->fautes));
        return;
    }
    if (lecture->rienAImporter()) {
        alerter(QStringLiteral("PROBLEME"), fichier_dat::texteRienAImporter());
        return;
    }
    executerProcedureLoader(myPrimaryKey, fichier_dat::chaineVoeux(lecture->feuilles, choix), table);
}

QString OIPLecteurImport::procedurePourTable(int table)
{
    switch (table) {
    case 1:
        return QStringLiteral("pLmdInsMvoeux");
    case 2:
        return QStringLiteral("pLmdInsMrecuperationL1St2");
    // Covers tag 0 and also any value other than 1 and 2.
    default:
        return QStringLiteral("pLmdInsMrecuperation");
    }
}

QString OIPLecteurImport::tablePourTable(int table)
{
    return table == 1 ? QStringLiteral("VREL_MASQUE_VOEUX") : QStringLiteral("VREL_INSCRIPTION_ETUDIANT");
}

// One action: the call and its audit entry are kept together or not at all.
bool OIPLecteurImport::executerProcedureLoader(const QVariant& mentKey, const QString& chaine, int table)
{
    // The file and the bytes given to traiterContenu() both end here, so the right is checked for
    // either way in, just before the database is touched.
    if (!aLeDroit()) {
        alerter(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"));
        return false;
    }
    myArguments = {{QStringLiteral("mentkey"), mentKey}, {QStringLiteral("mrcpchaine"), app()->recupererChaine(chaine)}};
    KVADataBusOC* bus = app()->superDataBus();
    if (!bus->beginTransaction())
        return false;
    if (!bus->executerProcedure(procedurePourTable(table), myArguments)) {
        bus->rollbackTransaction();
        return false;
    }
    const QString auditee = tablePourTable(table);
    // Written after the procedure succeeds and before the commit, so a failed call leaves no entry
    // and a failed commit keeps neither.
    app()->repercuterMouchard(mentKey.toString(), auditee, QStringLiteral("INTEGRER"));
    if (!bus->commitTransaction())
        return false;
    // The wishes alone change nothing the other windows show.
    if (table != 1)
        app()->mettreAJourLesAutresModules(auditee);
    return true;
}
