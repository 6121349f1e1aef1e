/*
 * Adds, changes and removes the header record of a survey, through a dialog whose common handling
 * sits in the base class. Each entry point first sets anneeModifiee_, on which the write right is
 * judged, then hands over to the base; the overrides here supply the field checks and the stored
 * procedure calls. A change also sends the version the record had when the panel was filled.
 */
#include "OMasqueEnqueteMasque.h"

#include "ChoixResponsable.h"
#include "OMasqueEnquete.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "ui/Alert.h"
#include "ui_OMasqueEnquete.h"
#include "ui_OMasqueEnqueteMasque.h"

#include <QDialog>
#include <QPushButton>

using orm::RecordPtr;

namespace {
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kTable = QStringLiteral("VREL_ENQUETE_ENTETE");
} // namespace

OMasqueEnqueteMasque::OMasqueEnqueteMasque(OMasqueEnquete& fenetre, QObject* parent)
    : PanneauEntete(fenetre.oconstPanel(), kTable, QStringLiteral("qentkey"), parent),
      fenetre_(fenetre),
      ui_(std::make_unique<Ui::OMasqueEnqueteMasque>())
{
    // The base class is built first and supplies the dialog; installer comes after setupUi, which
    // creates the fields and buttons passed to it.
    ui_->setupUi(oconstPanel());
    installer(ui_->oconstTLibelle, ui_->oconstTDate, ui_->oconstBValider, ui_->oconstBQuitter);
}

OMasqueEnqueteMasque::~OMasqueEnqueteMasque() = default;

// OMasqueEnqueteImport::initialiserOConstBoutons also switches the import button, so the later of
// the two calls decides its state.
void OMasqueEnqueteMasque::initialiserOConstBoutons(bool on)
{
    boutons = on;
    Ui::OMasqueEnquete* f = fenetre_.ui();
    for (QPushButton* b : {f->oconstBAjouter, f->oconstBSupprimer, f->oconstBModifier, f->oconstBImporter, f->oconstBOuvrir})
        b->setEnabled(on);
}

bool OMasqueEnqueteMasque::droitEcriture() { return OMasqueEnquete::droitEcriture(anneeModifiee_); }

void OMasqueEnqueteMasque::ajouterMasque()
{
    // A new survey goes into the reference year as it was when the panel opened, even if that year
    // changes before validation.
    anneeModifiee_ = app()->anneeReference();
    montrerAjout();
}

void OMasqueEnqueteMasque::modifierMasque()
{
    const RecordPtr e = fenetre_.enquete();
    if (!e) {
        ui::Alert::run(kImpossible, QStringLiteral("Pas d'ENQUETE de selectionnee !"), QStringLiteral("OK"));
        return;
    }
    anneeModifiee_ = e->valueForKey(QStringLiteral("fannKey"));
    // Kept from this moment, so that the update names the version the user saw and not a later
    // one.
    versionChargee_ = versionChargee(e, QStringLiteral("qentVersion"));
    montrerModification(e, QStringLiteral("qentKey"), QStringLiteral("qentLibelle"), QStringLiteral("qentDate"));
}

// The date is tested first; if it fails, the label is not looked at.
bool OMasqueEnqueteMasque::verifierConstantes()
{
    // The date may stay empty.
    return verifierDate(false) && app()->valeurValide(ui_->oconstTLibelle->text(), QStringLiteral("VrelEnqueteEntete.qentLibelle"));
}

// Names and values pair up by position. A new survey has no key yet and sends 0.
bool OMasqueEnqueteMasque::executerProcedureAjouter()
{
    const KVAConversions& c = app()->conversions();
    return executer(QStringLiteral("pLmdInsQentete"),
                    {QStringLiteral("qentkey"), QStringLiteral("persid"), QStringLiteral("qentlibelle"), QStringLiteral("qentdate"), QStringLiteral("fannkey")},
                    {0, responsable()->persId(), c.recupererChaine(ui_->oconstTLibelle->text()), c.recupererDate(ui_->oconstTDate->text()),
                     anneeModifiee_});
}

// No year is sent, so a change made here does not name another year for the survey.
bool OMasqueEnqueteMasque::executerProcedureModifier()
{
    const KVAConversions& c = app()->conversions();
    return executer(QStringLiteral("pLmdUpdQentete"),
                    {QStringLiteral("qentkey"), QStringLiteral("qentversion"), QStringLiteral("persid"), QStringLiteral("qentlibelle"), QStringLiteral("qentdate")},
                    {myPrimaryKey, versionChargee_, responsable()->persId(), c.recupererChaine(ui_->oconstTLibelle->text()),
                     c.recupererDate(ui_->oconstTDate->text())});
}

bool OMasqueEnqueteMasque::executerProcedureRetirer() { return executer(QStringLiteral("pLmdDelQentete"), {QStringLiteral("qentkey")}, {myPrimaryKey}); }

void OMasqueEnqueteMasque::retirerMasque()
{
    const RecordPtr e = fenetre_.enquete();
    if (!e) {
        ui::Alert::run(kImpossible, QStringLiteral("Pas d'ENQUETE de sélectionnee !"), QStringLiteral("OK"));
        return;
    }
    // Set before retirer, because droitEcriture reads it.
    anneeModifiee_ = e->valueForKey(QStringLiteral("fannKey"));
    retirer(e, QStringLiteral("qentKey"), QStringLiteral("qentLibelle"));
}
