/*
 * Drives the panel that adds, changes or removes a mask header, on top of the inherited
 * PanneauEntete. initialiserEnvironnement has to run before ajouterMasque, because the proposed
 * label and the insert use the programme, year, level and semester it stores. The public actions
 * check the selection and pass the record to the inherited panel code; the executerProcedure
 * overrides then send the field values to one stored procedure each. setTVEnabled also serves the
 * grid, which locks the window's controls while it is open.
 */
#include "OIPLecteurMasque.h"

#include "ChoixResponsable.h"
#include "OIPedagogiqueLecteur.h"
#include "ReglesMasque.h"
#include "Superviseur.h"
#include "UtilResponsables.h"
#include "VersionsChargees.h"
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
const QString kImpossible = QStringLiteral("IMPOSSIBLE...");
const QString kTable = QStringLiteral("VREL_MASQUE_ENTETE");
} // namespace

OIPLecteurMasque::OIPLecteurMasque(OIPedagogiqueLecteur& fenetre, QObject* parent)
    : PanneauEntete(fenetre.oconstPanel(), kTable, QStringLiteral("mentkey"), parent),
      fenetre_(fenetre),
      ui_(std::make_unique<Ui::OIPLecteurMasque>())
{
    // The panel comes from the base class, and setupUi has to fill it before installer can be
    // given the fields and buttons.
    ui_->setupUi(oconstPanel());
    installer(ui_->oconstTLibelle, ui_->oconstTDate, ui_->oconstBValider, ui_->oconstBQuitter);
}

OIPLecteurMasque::~OIPLecteurMasque() = default;

UtilResponsables* OIPLecteurMasque::toUtilResponsables() const { return responsable() ? responsable()->toUtilResponsables() : nullptr; }

void OIPLecteurMasque::load()
{
    PanneauEntete::load();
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
    // The semester is the tag of the selected cell, and 0 when no cell is selected.
    mySemestre = c ? ui::Matrix::tag(c) : 0;
}

bool OIPLecteurMasque::droitEcriture()
{
    // Without an application object the answer is a refusal, as for a missing right.
    if (app() && app()->aDroitPourAction(QStringLiteral("ddipIpedagogiques")))
        return true;
    ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
    return false;
}

void OIPLecteurMasque::ajouterMasque()
{
    const RecordPtr diplome = app()->diplomeReference();
    // Prefixes the relation to the key: "fgraCode" is read at toVrelFormationDiplome.fgraCode.
    const auto valeur = [&](const char* cle) { return diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.") + QLatin1String(cle)); };
    ui_->oconstTLibelle->setText(masques::libellePropose(mySemestre, valeur("fgraCode"), myLevel.toInt(), valeur("fdipAbreviation")));
    montrerAjout();
}

void OIPLecteurMasque::modifierMasque()
{
    const RecordPtr masque = fenetre_.oconstEOD.selectedObject();
    if (fenetre_.oconstEOD.count() == 0 || !masque) {
        ui::Alert::run(kImpossible, QStringLiteral("Pas de Masque de selectionne !"), QStringLiteral("OK"));
        return;
    }
    // Read when the panel is filled and sent back as mentversion by executerProcedureModifier, so
    // the procedure gets the version the user started from and not one read at the time of saving.
    versionChargee_ = versionChargee(masque, QStringLiteral("mentVersion"));
    montrerModification(masque, QStringLiteral("mentKey"), QStringLiteral("mentLibelle"), QStringLiteral("mentDate"));
}

bool OIPLecteurMasque::verifierConstantes() { return verifierDate(true); }

bool OIPLecteurMasque::executerProcedureAjouter()
{
    const KVAConversions& c = app()->conversions();
    // Names and values are paired by position, so both lists must change together. mentkey goes as
    // 0 because a new mask has no key yet. A responsible person must be set by now, since persId
    // is read from it.
    return executer(QStringLiteral("pLmdInsMentete"),
                    {QStringLiteral("mentkey"), QStringLiteral("fspnkey"), QStringLiteral("msemordre"), QStringLiteral("persid"),
                     QStringLiteral("mentlibelle"), QStringLiteral("mentdate"), QStringLiteral("fannkey")},
                    {0, myKey, mySemestre, responsable()->persId(), c.recupererChaine(ui_->oconstTLibelle->text()),
                     c.recupererDate(ui_->oconstTDate->text()), myYear});
}

bool OIPLecteurMasque::executerProcedureModifier()
{
    const KVAConversions& c = app()->conversions();
    // The semester, programme and year are not sent: a modification covers only the responsible
    // person, the label and the date.
    return executer(QStringLiteral("pLmdUpdMentete"),
                    {QStringLiteral("mentkey"), QStringLiteral("mentversion"), QStringLiteral("persid"), QStringLiteral("mentlibelle"), QStringLiteral("mentdate")},
                    {myPrimaryKey, versionChargee_, responsable()->persId(), c.recupererChaine(ui_->oconstTLibelle->text()),
                     c.recupererDate(ui_->oconstTDate->text())});
}

bool OIPLecteurMasque::executerProcedureRetirer()
{
    // Only the key is sent; unlike a modification, a removal carries no version.
    return executer(QStringLiteral("pLmdDelMentete"), {QStringLiteral("mentkey")}, {myPrimaryKey});
}

void OIPLecteurMasque::retirerMasque()
{
    const RecordPtr masque = fenetre_.oconstEOD.selectedObject();
    // An empty list or a missing selection stops here, before retirer is given a record.
    if (fenetre_.oconstEOD.count() == 0 || !masque) {
        ui::Alert::run(kImpossible, QStringLiteral("Pas de Masque de sélectionné !"), QStringLiteral("OK"));
        return;
    }
    retirer(masque, QStringLiteral("mentKey"), QStringLiteral("mentLibelle"));
}
