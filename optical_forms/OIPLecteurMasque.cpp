#include "OIPLecteurMasque.h"

#include "ChoixResponsable.h"
#include "OIPedagogiqueLecteur.h"
#include "ReglesMasque.h"
#include "Superviseur.h"
#include "UtilResponsables.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OIPLecteurMasque.h"
#include "ui_OIPedagogiqueLecteur.h"

#include <QDate>
#include <QDialog>
#include <QPushButton>

using orm::RecordPtr;

namespace {
const QString kTable = QStringLiteral("VREL_MASQUE_ENTETE");
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
} // namespace

OIPLecteurMasque::OIPLecteurMasque(OIPedagogiqueLecteur& fenetre, QObject* parent)
    : QObject(parent), fenetre_(fenetre), ui_(std::make_unique<Ui::OIPLecteurMasque>())
{
    oconstPanel_ = new QDialog(fenetre.oconstPanel());
    ui_->setupUi(oconstPanel_);
    ui_->oconstBValider->setProperty("tag", 0);
    connect(ui_->oconstBValider, &QPushButton::clicked, this, &OIPLecteurMasque::validerMasque);
    connect(ui_->oconstBQuitter, &QPushButton::clicked, this, &OIPLecteurMasque::quitterMasque);
    // Escape or the close box: as the cancel button, the window's controls come back.
    connect(oconstPanel_, &QDialog::rejected, this, [this] { setTVEnabled(true); });
}

OIPLecteurMasque::~OIPLecteurMasque() = default;

Superviseur* OIPLecteurMasque::app() const { return Superviseur::superviseur(); }

UtilResponsables* OIPLecteurMasque::toUtilResponsables() const { return responsable_ ? responsable_->toUtilResponsables() : nullptr; }

int OIPLecteurMasque::mode() const { return ui_->oconstBValider->property("tag").toInt(); }

void OIPLecteurMasque::load()
{
    TVSetEnabled = true;
    if (!responsable_) {
        responsable_ = std::make_unique<ChoixResponsable>();
        responsable_->load(oconstPanel_);
    }
    myKey = myYear = myLevel = 0;
    mySemestre = 0;
}

void OIPLecteurMasque::setTVEnabled(bool on)
{
    TVSetEnabled = on;
    Ui::OIPedagogiqueLecteur* f = fenetre_.ui();
    fenetre_.oconstTSemestre()->setEnabled(on);
    for (QPushButton* b : {f->oconstBAjouter, f->oconstBSupprimer, f->oconstBModifier, f->ouvrirButton})
        b->setEnabled(on);
    // The panels of other pieces only when they are there; no correction here.
    for (const char* classe : {"OIPLecteurEdition", "OIPLecteurImport", "OIPLecteurInformation"})
        fenetre_.boutonDuPanneau(QLatin1String(classe))->setEnabled(on && fenetre_.panneauPresent(QLatin1String(classe)));
    f->oconstBCorriger->setEnabled(false);
}

void OIPLecteurMasque::initialiserEnvironnement()
{
    const RecordPtr diplome = app()->diplomeReference();
    myKey = diplome->valueForKey(QStringLiteral("fspnKey"));
    myYear = diplome->valueForKey(QStringLiteral("fannKey"));
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));
    QAbstractButton* c = fenetre_.oconstTSemestre()->selectedCell();
    mySemestre = c ? ui::Matrix::tag(c) : 0;
}

bool OIPLecteurMasque::droitEcriture() const
{
    if (app() && app()->aDroitPourAction(QStringLiteral("ddipIpedagogiques")))
        return true;
    ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
    return false;
}

void OIPLecteurMasque::ajouterMasque()
{
    setTVEnabled(false);
    ui_->oconstBValider->setProperty("tag", 0);
    const RecordPtr diplome = app()->diplomeReference();
    const auto valeur = [&](const char* cle) { return diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.") + QLatin1String(cle)); };
    ui_->oconstTLibelle->setText(masques::libellePropose(mySemestre, valeur("fgraCode"), myLevel.toInt(), valeur("fdipAbreviation")));
    ui_->oconstTDate->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    responsable_->montrer(0);
    oconstPanel_->show();
    oconstPanel_->raise();
}

void OIPLecteurMasque::modifierMasque()
{
    const RecordPtr masque = fenetre_.oconstEOD.selectedObject();
    if (fenetre_.oconstEOD.count() == 0 || !masque) {
        ui::Alert::run(kImpossible, QStringLiteral("Pas de Masque de selectionne !"), QStringLiteral("OK"));
        return;
    }
    myPrimaryKey = foundation::displayText(masque->valueForKey(QStringLiteral("mentKey")));
    setTVEnabled(false);
    ui_->oconstBValider->setProperty("tag", 1);
    if (const QVariant v = masque->valueForKey(QStringLiteral("mentLibelle")); !foundation::isEmptyValue(v))
        ui_->oconstTLibelle->setText(foundation::displayText(v));
    if (const QVariant v = masque->valueForKey(QStringLiteral("mentDate")); !foundation::isEmptyValue(v))
        ui_->oconstTDate->setText(v.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    if (const QVariant v = masque->valueForKey(QStringLiteral("persId")); !foundation::isEmptyValue(v))
        responsable_->montrer(v);
    oconstPanel_->show();
    oconstPanel_->raise();
}

void OIPLecteurMasque::validerMasque()
{
    // A date typed wrong is said before anything is written; the panel stays for the correction.
    const QString date = ui_->oconstTDate->text();
    if (!app()->conversions().recupererDate(date).isValid()) {
        ui::Alert::run(QStringLiteral("Attention..."), QStringLiteral("Date incorrecte : %1 (jj/mm/aaaa)").arg(date.trimmed()), QStringLiteral("OK"));
        return;
    }
    const bool fait = mode() == 0 ? validerAjouterMasque() : validerModifierMasque();
    fermerPanneau();
    // A refused write changed nothing: nobody is told of a change.
    if (fait)
        app()->mettreAJourLesAutresModules(kTable);
}

void OIPLecteurMasque::quitterMasque() { fermerPanneau(); }

void OIPLecteurMasque::fermerPanneau()
{
    setTVEnabled(true);
    oconstPanel_->hide();
}

bool OIPLecteurMasque::validerAjouterMasque()
{
    if (!executerProcedureAjouter())
        return false;
    myPrimaryKey = foundation::displayText(app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("mentkey")));
    conclure(QStringLiteral("AJOUTER"));
    return true;
}

bool OIPLecteurMasque::validerModifierMasque()
{
    if (!executerProcedureModifier())
        return false;
    conclure(QStringLiteral("MODIFIER"));
    return true;
}

void OIPLecteurMasque::conclure(const QString& action) { app()->repercuterMouchard(myPrimaryKey, kTable, action); }

bool OIPLecteurMasque::executer(const QString& procedure, const QStringList& cles, const QVariantList& valeurs)
{
    if (!droitEcriture())
        return false;
    myKeysArray = cles;
    myObjectsArray = valeurs;
    QVariantMap arguments;
    for (int i = 0; i < cles.size(); ++i)
        arguments.insert(cles[i], valeurs[i]);
    return app()->superDataBus()->executerProcedure(procedure, arguments);
}

bool OIPLecteurMasque::executerProcedureAjouter()
{
    const KVAConversions& c = app()->conversions();
    return executer(QStringLiteral("pLmdInsMentete"),
                    {QStringLiteral("mentkey"), QStringLiteral("fspnkey"), QStringLiteral("msemordre"), QStringLiteral("persid"),
                     QStringLiteral("mentlibelle"), QStringLiteral("mentdate"), QStringLiteral("fannkey")},
                    {0, myKey, mySemestre, responsable_->persId(), c.recupererChaine(ui_->oconstTLibelle->text()),
                     c.recupererDate(ui_->oconstTDate->text()), myYear});
}

bool OIPLecteurMasque::executerProcedureModifier()
{
    const KVAConversions& c = app()->conversions();
    return executer(QStringLiteral("pLmdUpdMentete"),
                    {QStringLiteral("mentkey"), QStringLiteral("persid"), QStringLiteral("mentlibelle"), QStringLiteral("mentdate")},
                    {myPrimaryKey, responsable_->persId(), c.recupererChaine(ui_->oconstTLibelle->text()), c.recupererDate(ui_->oconstTDate->text())});
}

bool OIPLecteurMasque::executerProcedureRetirer()
{
    return executer(QStringLiteral("pLmdDelMentete"), {QStringLiteral("mentkey")}, {myPrimaryKey});
}

void OIPLecteurMasque::retirerMasque()
{
    const RecordPtr masque = fenetre_.oconstEOD.selectedObject();
    if (fenetre_.oconstEOD.count() == 0 || !masque) {
        ui::Alert::run(kImpossible, QStringLiteral("Pas de Masque de sélectionné !"), QStringLiteral("OK"));
        return;
    }
    myPrimaryKey = foundation::displayText(masque->valueForKey(QStringLiteral("mentKey")));
    setTVEnabled(false);
    const QString libelle = foundation::displayText(masque->valueForKey(QStringLiteral("mentLibelle")));
    if (ui::Alert::run(QStringLiteral("ANNULATION"), QStringLiteral("Est-ce bien le Masque : %1 ?").arg(libelle), QStringLiteral("NON"), QStringLiteral("OUI"))
            == ui::AlertAnswer::Alternate
        && executerProcedureRetirer()) {
        setTVEnabled(true);
        conclure(QStringLiteral("SUPPRIMER"));
        app()->mettreAJourLesAutresModules(kTable);
    }
    setTVEnabled(true);
}
