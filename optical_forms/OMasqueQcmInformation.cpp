/*
 * Shows and saves the two texts of a test's answer sheets, and prints a sample sheet for one seat.
 * The window pushes the test's key through selectionnerEOD, which fills the fields;
 * modifierInformations writes them back, passing through the grid companion so that both share one
 * version of the test. The preview takes the texts from the fields, not from the database, so it
 * shows changes not yet saved. load must run before any preview, as it creates the bar code
 * controller.
 */
#include "OMasqueQcmInformation.h"

#include "CodeBarreControleur.h"
#include "OMasqueQcm.h"
#include "OMasqueQcmMatrice.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "documents/RowSource.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_OMasqueQcmInformation.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

using orm::RecordPtr;
using orm::SortOrdering;

namespace {

const QString kTable = QStringLiteral("VREL_EXAMEN_INFORMATIONS");

QString texteDe(const QVariant& v) { return foundation::displayText(v); }

// A null or invalid date gives an empty string, so the report shows a blank instead of failing.
QString dateHeure(const QVariant& d)
{
    return d.toDateTime().isValid() ? d.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

} // namespace

OMasqueQcmInformation::OMasqueQcmInformation(orm::DisplayGroup* oconstEOD, QWidget* fenetre, QObject* parent)
    : QObject(parent), oconstEOD_(oconstEOD), ui_(std::make_unique<Ui::OMasqueQcmInformation>())
{
    // The dialog is a child of the window's panel, and Qt deletes it with that panel; this is why
    // the destructor below does not delete it.
    oconstPanel_ = new QDialog(fenetre);
    ui_->setupUi(oconstPanel_);
    feuilleEOD.setSortOrderings({SortOrdering::ascending(QStringLiteral("adrNom")), SortOrdering::ascending(QStringLiteral("adrPrenom"))});
    // No help text is written for this panel.
    ui_->oconstBAider->setEnabled(false);
    connect(ui_->oconstBModifier, &QPushButton::clicked, this, &OMasqueQcmInformation::modifierInformations);
    connect(ui_->oconstBVisualiser, &QPushButton::clicked, this, [this] { visualiserInformations(); });
}

// Defaulted here, where the headers of the Ui class and of CodeBarreControleur are included,
// because std::unique_ptr needs the complete type to delete its object.
OMasqueQcmInformation::~OMasqueQcmInformation() = default;

Superviseur* OMasqueQcmInformation::app() const { return Superviseur::superviseur(); }

void OMasqueQcmInformation::load()
{
    TVSetEnabled = true;
    toCBControleur_ = std::make_unique<CodeBarreControleur>();
    // The controller is given a hidden widget of its own to work with, so nothing of it appears in
    // the dialog.
    toCBControleur_->contentView = new QWidget(oconstPanel_);
    toCBControleur_->contentView->hide();
    toCBControleur_->initCodeBarreControleurVisible(false);
    toCBControleur_->setPitch(0.02f);
    toCBControleur_->setPosition(3);
}

void OMasqueQcmInformation::initialiserOConstBoutons(bool on)
{
    ui_->oconstBModifier->setEnabled(on);
    ui_->oconstBVisualiser->setEnabled(on);
    ui_->oconstTConsignes->setEnabled(on);
    ui_->oconstTInfos->setReadOnly(!on);
    // Must stay after setReadOnly, which sets the interaction flags itself in Qt and would leave
    // the text selectable with the mouse when read-only.
    ui_->oconstTInfos->setTextInteractionFlags(on ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
    // The dialog is hidden on opening as well as on closing the grids; afficher brings it back on
    // request.
    oconstPanel_->hide();
}

void OMasqueQcmInformation::afficher()
{
    if (oconstPanel_->isVisible())
        return;
    oconstPanel_->show();
    oconstPanel_->raise();
}

// Selecting a test always leaves the information text locked; only initialiserOConstBoutons(true),
// called when the grids open, makes it editable.
void OMasqueQcmInformation::selectionnerEOD(const QVariant& eentKey)
{
    myPrimaryKey = eentKey;
    afficherTextes(eentKey);
    ui_->oconstTInfos->setReadOnly(true);
    ui_->oconstTInfos->setTextInteractionFlags(Qt::NoTextInteraction);
}

void OMasqueQcmInformation::afficherTextes(const QVariant& eentKey)
{
    const auto lignes = eentKey.toLongLong() > 0
                            ? app()->superDataBus()->fetchEntityName(QStringLiteral("VrelExamenInformations"),
                                                                     orm::Qualifier::parse(QStringLiteral("eentKey = %@"), {eentKey}), {})
                            : QList<RecordPtr>{};
    // value(0) gives a null record on an empty list. A key of 0 or a test without a stored row
    // therefore clears both fields, and the texts of the previous test never stay on screen under
    // the new key.
    const RecordPtr info = lignes.value(0);
    ui_->oconstTConsignes->setText(info ? texteDe(info->valueForKey(QStringLiteral("einfTexte1"))) : QString());
    ui_->oconstTInfos->setPlainText(info ? texteDe(info->valueForKey(QStringLiteral("einfTexte2"))) : QString());
}

void OMasqueQcmInformation::modifierInformations()
{
    if (myPrimaryKey.toLongLong() <= 0)
        return;
    // The right may have gone since the grids were opened.
    if (!OMasqueQcm::verifierDroit(myPrimaryKey))
        return;
    // On a refusal over the version the stored texts replace the typed ones. After any other
    // failure the fields are left as they are, so the typing is not lost and the save can be tried
    // again.
    if (!executerProcedureModifier()) {
        // Another user saved the test since: its texts as stored too, to be changed again.
        if (refusPourVersion(app()->superDataBus()->myExecutedProcResult()))
            afficherTextes(myPrimaryKey);
        return;
    }
    app()->repercuterMouchard(QString::number(myPrimaryKey.toLongLong()), kTable, QStringLiteral("MODIFIER"));
    app()->mettreAJourLesAutresModules(kTable);
}

bool OMasqueQcmInformation::executerProcedureModifier()
{
    // The pairing must match afficherTextes: the first text belongs to oconstTConsignes, the
    // second to oconstTInfos. Swapping one side alone would exchange the texts at the next save.
    const QVariantMap arguments{{QStringLiteral("eentkey"), myPrimaryKey},
                                {QStringLiteral("einftexte1"), ui_->oconstTConsignes->text()},
                                {QStringLiteral("einftexte2"), ui_->oconstTInfos->toPlainText()}};
    // The texts save with the grid's version of the test (the window is the list's delegate): one
    // test as the window read it, moved on by the saves of both.
    auto* fenetre = dynamic_cast<OMasqueQcm*>(oconstEOD_ ? oconstEOD_->delegate() : nullptr);
    // The delegate is the window only between its load and its destructor. With no group, no
    // delegate or one of another class the cast gives null, and the procedure is called directly,
    // without going through the grid companion.
    return fenetre ? fenetre->toOMasqueQcmMatrice()->enregistrer(QStringLiteral("pLmdUpdEinformations"), arguments)
                   : app()->superDataBus()->executerProcedure(QStringLiteral("pLmdUpdEinformations"), arguments);
}

// The sample is the valid seat with the lowest ieentKey. Without a seat, or when its code is
// empty, there is nothing to make a bar code from: the alert is shown and an empty string
// returned.
QString OMasqueQcmInformation::visualiserInformations()
{
    const auto sieges = app()->superDataBus()->fetchEntityName(QStringLiteral("VrelInscriptionExamen"),
                                                               orm::Qualifier::parse(QStringLiteral("eentKey = %@ and ieentValidite = 'O'"), {myPrimaryKey}),
                                                               {SortOrdering::ascending(QStringLiteral("ieentKey"))}, 1);
    if (sieges.isEmpty() || texteDe(sieges.first()->valueForKey(QStringLiteral("ieentCode"))).isEmpty()) {
        ui::Alert::run(QStringLiteral("ERREUR"), QStringLiteral("Pas de place ANONYME pour ce QCM : faites l'anonymat de l'examen !"),
                       QStringLiteral("OK"));
        return {};
    }
    // Must precede constructReportPS, which prints the rows left in rapport.
    remplirRapport(sieges);
    return constructReportPS();
}

void OMasqueQcmInformation::remplirRapport(const QList<RecordPtr>& sieges)
{
    // Cleared on each call, so the report holds one row at most however often the preview is asked
    // for.
    rapport.clear();
    const RecordPtr s = sieges.value(0);
    if (!s)
        return;
    QVariantMap l;
    for (const char* k : {"ieentKey", "eentKey", "etudNumero", "ieentNom", "ieentPrenom", "ieentAnonymat", "ieentRang"})
        l.insert(QLatin1String(k), s->valueForKey(QLatin1String(k)));
    // ieentCB is not read from the seat: it is the bar code data made from ieentCode, added beside
    // the copied attributes.
    l.insert(QStringLiteral("ieentCB"), toCBControleur_->dataPourCode(s->valueForKey(QStringLiteral("ieentCode")), QString()));
    rapport << l;
}

QString OMasqueQcmInformation::constructReportPS()
{
    const RecordPtr e = oconstEOD_ ? oconstEOD_->selectedObject() : RecordPtr();
    if (!e)
        return {};
    // Takes a key path, so that the code and label of the related toVrelMaquetteEc can be read
    // like the test's own attributes.
    const auto v = [&](const char* k) { return texteDe(e->valueForKeyPath(QLatin1String(k))); };
    QString annee = texteDe(app()->anneeReference());
    // When the year is not a calendar year it is shown as a span: 2023 becomes "2023 / 2024".
    if (app()->anneeCivile() == QLatin1String("NON"))
        annee = QStringLiteral("%1 / %2").arg(annee).arg(annee.toInt() + 1);
    const QVariantMap valeurs{{QStringLiteral("lUniversite"), app()->univLibelle()},
                              {QStringLiteral("lAnnee"), annee},
                              {QStringLiteral("leDebut"), dateHeure(e->valueForKey(QStringLiteral("eentDateDebut")))},
                              {QStringLiteral("laFin"), dateHeure(e->valueForKey(QStringLiteral("eentDateFin")))},
                              {QStringLiteral("leCode"), v("toVrelMaquetteEc.mecCode")},
                              {QStringLiteral("leLibelle"), v("toVrelMaquetteEc.mecLibelle")},
                              {QStringLiteral("leLibelle5"), v("eentLibelle")},
                              {QStringLiteral("lesInformations"), ui_->oconstTInfos->toPlainText()},
                              {QStringLiteral("lesConsignes"), ui_->oconstTConsignes->text()}};
    // The seat goes in as the report's row, while the values that belong to the whole test are
    // passed apart, by name.
    return app()->printEPS(QStringLiteral("OMasqueQcmInformation"), documents::MapRows(rapport), valeurs);
}
