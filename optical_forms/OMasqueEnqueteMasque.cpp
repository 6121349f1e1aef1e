#include "OMasqueEnqueteMasque.h"

#include "ChoixResponsable.h"
#include "OMasqueEnquete.h"
#include "Superviseur.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_OMasqueEnquete.h"
#include "ui_OMasqueEnqueteMasque.h"

#include <QDate>
#include <QDialog>
#include <QPushButton>

using orm::RecordPtr;

namespace {
const QString kTable = QStringLiteral("VREL_ENQUETE_ENTETE");
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
} // namespace

OMasqueEnqueteMasque::OMasqueEnqueteMasque(OMasqueEnquete& fenetre, QObject* parent)
    : QObject(parent), fenetre_(fenetre), ui_(std::make_unique<Ui::OMasqueEnqueteMasque>())
{
    oconstPanel_ = new QDialog(fenetre.oconstPanel());
    ui_->setupUi(oconstPanel_);
    ui_->oconstBValider->setProperty("tag", 0);
    connect(ui_->oconstBValider, &QPushButton::clicked, this, &OMasqueEnqueteMasque::validerMasque);
    connect(ui_->oconstBQuitter, &QPushButton::clicked, this, &OMasqueEnqueteMasque::quitterMasque);
    // Escape or the close box: as the cancel button, the window's buttons come back.
    connect(oconstPanel_, &QDialog::rejected, this, [this] { initialiserOConstBoutons(true); });
}

OMasqueEnqueteMasque::~OMasqueEnqueteMasque() = default;

Superviseur* OMasqueEnqueteMasque::app() const { return Superviseur::superviseur(); }

int OMasqueEnqueteMasque::mode() const { return ui_->oconstBValider->property("tag").toInt(); }

void OMasqueEnqueteMasque::load()
{
    TVSetEnabled = true;
    if (!responsable_) {
        responsable_ = std::make_unique<ChoixResponsable>();
        responsable_->load(oconstPanel_);
    }
}

void OMasqueEnqueteMasque::initialiserOConstBoutons(bool on)
{
    boutons = on;
    Ui::OMasqueEnquete* f = fenetre_.ui();
    for (QPushButton* b : {f->oconstBAjouter, f->oconstBSupprimer, f->oconstBModifier, f->oconstBImporter, f->oconstBOuvrir})
        b->setEnabled(on);
}

void OMasqueEnqueteMasque::ajouterMasque()
{
    initialiserOConstBoutons(false);
    ui_->oconstBValider->setProperty("tag", 0);
    ui_->oconstTDate->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    responsable_->montrer(0);
    anneeModifiee_ = app()->anneeReference();
    oconstPanel_->show();
    oconstPanel_->raise();
}

void OMasqueEnqueteMasque::modifierMasque()
{
    const RecordPtr e = fenetre_.enquete();
    if (!e) {
        ui::Alert::run(kImpossible, QStringLiteral("Pas d'ENQUETE de selectionnee !"), QStringLiteral("OK"));
        return;
    }
    myPrimaryKey = foundation::displayText(e->valueForKey(QStringLiteral("qentKey")));
    anneeModifiee_ = e->valueForKey(QStringLiteral("fannKey"));
    initialiserOConstBoutons(false);
    ui_->oconstBValider->setProperty("tag", 1);
    if (const QVariant v = e->valueForKey(QStringLiteral("qentLibelle")); !foundation::isEmptyValue(v))
        ui_->oconstTLibelle->setText(foundation::displayText(v));
    if (const QVariant v = e->valueForKey(QStringLiteral("qentDate")); !foundation::isEmptyValue(v))
        ui_->oconstTDate->setText(v.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    responsable_->montrer(e->valueForKey(QStringLiteral("persId")));
    oconstPanel_->show();
    oconstPanel_->raise();
}

bool OMasqueEnqueteMasque::verifierConstantes()
{
    // A date typed wrong is said before anything is written; the panel stays for the correction.
    const QString date = ui_->oconstTDate->text();
    if (!date.trimmed().isEmpty() && !app()->conversions().recupererDate(date).isValid()) {
        ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("Date incorrecte : %1 (jj/mm/aaaa)").arg(date.trimmed()), QStringLiteral("OK"));
        return false;
    }
    return app()->valeurValide(ui_->oconstTLibelle->text(), QStringLiteral("VrelEnqueteEntete.qentLibelle"));
}

void OMasqueEnqueteMasque::validerMasque()
{
    if (!verifierConstantes())
        return;
    const bool fait = mode() == 0 ? validerAjouterMasque() : validerModifierMasque();
    fermerPanneau();
    // A refused write changed nothing: nobody is told of a change.
    if (fait)
        app()->mettreAJourLesAutresModules(kTable);
}

void OMasqueEnqueteMasque::quitterMasque() { fermerPanneau(); }

void OMasqueEnqueteMasque::fermerPanneau()
{
    initialiserOConstBoutons(true);
    oconstPanel_->hide();
}

bool OMasqueEnqueteMasque::validerAjouterMasque()
{
    if (!executerProcedureAjouter())
        return false;
    myPrimaryKey = foundation::displayText(app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("qentkey")));
    app()->repercuterMouchard(myPrimaryKey, kTable, QStringLiteral("AJOUTER"));
    return true;
}

bool OMasqueEnqueteMasque::validerModifierMasque()
{
    if (!executerProcedureModifier())
        return false;
    app()->repercuterMouchard(myPrimaryKey, kTable, QStringLiteral("MODIFIER"));
    return true;
}

bool OMasqueEnqueteMasque::executer(const QString& procedure, const QVariant& annee, const QStringList& cles, const QVariantList& valeurs)
{
    if (!OMasqueEnquete::droitEcriture(annee))
        return false;
    myKeysArray = cles;
    myObjectsArray = valeurs;
    QVariantMap arguments;
    for (int i = 0; i < cles.size(); ++i)
        arguments.insert(cles[i], valeurs[i]);
    return app()->superDataBus()->executerProcedure(procedure, arguments);
}

bool OMasqueEnqueteMasque::executerProcedureAjouter()
{
    const KVAConversions& c = app()->conversions();
    return executer(QStringLiteral("pLmdInsQentete"), anneeModifiee_,
                    {QStringLiteral("qentkey"), QStringLiteral("persid"), QStringLiteral("qentlibelle"), QStringLiteral("qentdate"), QStringLiteral("fannkey")},
                    {0, responsable_->persId(), c.recupererChaine(ui_->oconstTLibelle->text()), c.recupererDate(ui_->oconstTDate->text()),
                     anneeModifiee_});
}

bool OMasqueEnqueteMasque::executerProcedureModifier()
{
    const KVAConversions& c = app()->conversions();
    return executer(QStringLiteral("pLmdUpdQentete"), anneeModifiee_,
                    {QStringLiteral("qentkey"), QStringLiteral("persid"), QStringLiteral("qentlibelle"), QStringLiteral("qentdate")},
                    {myPrimaryKey, responsable_->persId(), c.recupererChaine(ui_->oconstTLibelle->text()), c.recupererDate(ui_->oconstTDate->text())});
}

bool OMasqueEnqueteMasque::executerProcedureRetirer()
{
    return executer(QStringLiteral("pLmdDelQentete"), anneeModifiee_, {QStringLiteral("qentkey")}, {myPrimaryKey});
}

void OMasqueEnqueteMasque::retirerMasque()
{
    const RecordPtr e = fenetre_.enquete();
    if (!e) {
        ui::Alert::run(kImpossible, QStringLiteral("Pas d'ENQUETE de sélectionnee !"), QStringLiteral("OK"));
        return;
    }
    myPrimaryKey = foundation::displayText(e->valueForKey(QStringLiteral("qentKey")));
    anneeModifiee_ = e->valueForKey(QStringLiteral("fannKey"));
    initialiserOConstBoutons(false);
    const QString libelle = foundation::displayText(e->valueForKey(QStringLiteral("qentLibelle")));
    const bool fait = ui::Alert::run(QStringLiteral("ANNULATION"), QStringLiteral("Est-ce bien le Masque : %1 ?").arg(libelle), QStringLiteral("NON"),
                                     QStringLiteral("OUI"))
                          == ui::AlertAnswer::Alternate
                      && executerProcedureRetirer();
    initialiserOConstBoutons(true);
    if (fait) {
        app()->repercuterMouchard(myPrimaryKey, kTable, QStringLiteral("SUPPRIMER"));
        app()->mettreAJourLesAutresModules(kTable);
    }
}
