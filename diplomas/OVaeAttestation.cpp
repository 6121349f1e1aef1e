/*
 * Receives one candidate by notification, shows him in a small panel and prints his attestation on
 * request. executerNotification() copies the candidate's fields and keys into the panel and the
 * members, then estCeUnDiplomeValide() decides whether the panel shows. The print button runs
 * validerAction(), which checks the right and the signatory before selectionnerEOD() reads the
 * rows and constructReportPDF() hands them over with the named values. The keys of the last
 * notification therefore decide what is printed.
 */
#include "OVaeAttestation.h"

#include "AttestationsLectures.h"
#include "FermetureDemandee.h"
#include "KVADataBusOC.h"
#include "Superviseur.h"
#include "documents/RowSource.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_OVaeAttestation.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const QString nomNotification = QStringLiteral("byOVaeDescriptifToOVaeAttestation");

Superviseur* app() { return Superviseur::superviseur(); }

QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : v.toString(); }

} // namespace

void OVaeAttestation::enregistrer()
{
    enregistrerFenetre(QStringLiteral("OVaeAttestation"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OVaeAttestation>(g); });
}

// The panel is a top-level widget without a parent, so no widget owns it and the destructor
// deletes it. Its close box goes through windowShouldClose(), which answers false.
OVaeAttestation::OVaeAttestation(QObject* parent)
    : OFenetre(parent), ui_(std::make_unique<Ui::OVaeAttestation>()), panel_(new QWidget(nullptr, Qt::Window))
{
    ui_->setupUi(panel_);
    connect(ui_->imprimerButton, &QPushButton::clicked, this, [this] { validerAction(); });
    connect(ui_->quitterButton, &QPushButton::clicked, this, [this] { quitterAction(); });
    panel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
}

OVaeAttestation::~OVaeAttestation()
{
    // The observer's callback captures this object, so it must be removed before the object goes.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    delete panel_;
}

QLineEdit* OVaeAttestation::etudNumeroField() const { return ui_->etudNumeroField; }
QLineEdit* OVaeAttestation::adrNomField() const { return ui_->adrNomField; }
QLineEdit* OVaeAttestation::adrPrenomField() const { return ui_->adrPrenomField; }
QLineEdit* OVaeAttestation::dateJuryField() const { return ui_->dateJuryField; }
QLineEdit* OVaeAttestation::responsabiliteField() const { return ui_->responsabiliteField; }
QLineEdit* OVaeAttestation::responsableField() const { return ui_->responsableField; }
QPushButton* OVaeAttestation::imprimerButton() const { return ui_->imprimerButton; }
QPushButton* OVaeAttestation::quitterButton() const { return ui_->quitterButton; }

QString OVaeAttestation::champ(QLineEdit* field) const { return chaine(field->text()); }

void OVaeAttestation::erreur(const QString& message) { ui::Alert::run(QStringLiteral("ERREUR"), message, QStringLiteral("OK")); }

void OVaeAttestation::load()
{
    ui_->responsabiliteField->setEnabled(true);
    ui_->responsableField->setEnabled(true);
    TVSetEnabled_ = true;
}

void OVaeAttestation::loadNotifications()
{
    foundation::NotificationCenter::defaultCenter().addObserver(this, nomNotification, nullptr,
                                                                [this](const foundation::Notification& n) { executerNotification(n); });
}

void OVaeAttestation::executerNotification(const foundation::Notification& n)
{
    // A notification of another name leaves the panel and the stored keys as they are.
    if (n.name != nomNotification)
        return;
    const QVariantMap& info = n.userInfo;
    ui_->etudNumeroField->setText(chaine(info.value(QStringLiteral("etudNumero"))));
    ui_->adrNomField->setText(chaine(info.value(QStringLiteral("adrNom"))));
    ui_->adrPrenomField->setText(chaine(info.value(QStringLiteral("adrPrenom"))));
    ui_->dateJuryField->setText(chaine(info.value(QStringLiteral("dateJury"))));
    idiplNumero = info.value(QStringLiteral("idiplNumero")).toInt();
    myKey = info.value(QStringLiteral("myKey")).toInt();
    myYear = info.value(QStringLiteral("myYear")).toInt();
    myLevel = info.value(QStringLiteral("myLevel")).toInt();
    mySemestre = info.value(QStringLiteral("mySemestre")).toInt();
    myMrsemKey = info.value(QStringLiteral("myMrsemKey")).toInt();
    myCode = chaine(info.value(QStringLiteral("myCode")));
    // Despite its name, the entry carries the organisation code as text, "N" for instance, and not
    // a boolean; estCeUnDiplomeValide() turns it into estSemestriel.
    organisation = chaine(info.value(QStringLiteral("estSemestriel")));
    estSemestriel = true;
    // The test reads organisation, myCode and myLevel, so it has to come after they are copied
    // from the notification.
    if (!estCeUnDiplomeValide()) {
        // The panel left open would print the new candidate under a diploma year that gets no
        // attestation.
        panel_->hide();
        return;
    }
    // A panel already on screen has just received the new candidate in its fields and is not
    // raised again.
    if (!panel_->isVisible()) {
        panel_->show();
        panel_->raise();
        panel_->activateWindow();
    }
}

// The code "N" is refused at once. Otherwise the diploma needs at least one title for myCode at
// myLevel; without a supervisor that cannot be looked up and the answer is false.
bool OVaeAttestation::estCeUnDiplomeValide()
{
    if (organisation == QLatin1String("N")) {
        estSemestriel = false;
        return false;
    }
    estSemestriel = true;
    if (!app())
        return false;
    return !attestation::titresDuNiveau(*app(), myCode, myLevel).isEmpty();
}

void OVaeAttestation::validerAction()
{
    // The right of prior experience, read when the print is asked.
    if (!app() || !app()->pourVae()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits pour V.A.E. !"), QStringLiteral("OK"));
        return;
    }
    // A non-empty text is the reason for the refusal. The panel then stays open with its fields,
    // so that the signatory can be completed and the print asked again.
    if (const QString refus = attestation::refusSignataire(champ(ui_->responsabiliteField), champ(ui_->responsableField)); !refus.isEmpty())
        return erreur(refus);
    selectionnerEOD();
    panel_->hide();
}

// Relies on validerAction() having found a supervisor, since app() is used here without a test.
// The floors are read first because the range text of the rows is worked out from them.
bool OVaeAttestation::selectionnerEOD()
{
    planchers_ = attestation::planchersMentions(*app(), myYear, myKey);
    lignesMentions_ = attestation::lignesIntervalles(planchers_);
    const auto lignes = app()->superDataBus()->fetchArray(QStringLiteral("VVrelPrintAttestation"), QStringLiteral("idiplNumero = %d"), {idiplNumero}, {});
    for (const auto& r : lignes) {
        // A row without a mention gets an empty abbreviation and an empty range, so neither is
        // left with a value to print.
        if (attestation::sansMention(chaine(r->valueForKey(QStringLiteral("laMention"))))) {
            r->takeValueForKey(QString(), QStringLiteral("mentAbreviation"));
            r->takeValueForKey(QString(), QStringLiteral("mentLibelleBis"));
            continue;
        }
        const QVariant cle = r->valueForKey(QStringLiteral("mentKey"));
        // A result that reached no floor prints without a range.
        r->takeValueForKey(foundation::isEmptyValue(cle) ? QString() : attestation::texteIntervalle(planchers_, cle.toInt()),
                           QStringLiteral("mentLibelleBis"));
    }
    // The rows are completed before they enter the group, because constructReportPDF() prints what
    // the group displays.
    attestationEOD_.setObjectArray(lignes);
    if (attestationEOD_.displayedObjects().isEmpty()) {
        erreur(QStringLiteral("Pas de Resultat pour les Criteres selectionnes..."));
        return false;
    }
    // An empty file name means that nothing was written, which the caller receives as false.
    return !constructReportPDF().isEmpty();
}

// Adds the university's name and the jury's date to the values shared by the attestations. The
// date and the signatory come from the panel's fields as they stand at the print, not from the
// notification.
QVariantMap OVaeAttestation::valeursNommees()
{
    QVariantMap v = attestation::valeursCommunes(*app(), construireDiplome(), champ(ui_->responsabiliteField), champ(ui_->responsableField));
    v.insert(QStringLiteral("lUniversite"), chaine(app()->univLibelle()));
    v.insert(QStringLiteral("leJury"), champ(ui_->dateJuryField));
    return v;
}

QString OVaeAttestation::constructReportPDF()
{
    return app()->printPDF(QStringLiteral("OVaeAttestation"), documents::RecordRows(attestationEOD_.displayedObjects()), valeursNommees());
}

QString OVaeAttestation::construireDiplome()
{
    return attestation::titreDuNiveau(*app(), myCode, myLevel, myKey, myLevel, myYear, myMrsemKey);
}

void OVaeAttestation::quitterAction() { panel_->hide(); }
