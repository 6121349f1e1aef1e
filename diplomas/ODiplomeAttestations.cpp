/*
 * Prints success attestations for the diploma chosen in the application, all students at once or
 * one by number. Opening runs through afficher, which checks the diploma, copies its key, year and
 * level into fields and fills the track list from them. The print button leads to validerAction,
 * which tests the right, the signatory and the number before selectionnerAttestations fetches the
 * rows, writes a mention text into each and hands them to the report. Those rows travel in
 * attestationEOD_, so it has to be filled before constructReportPDF runs.
 */
#include "ODiplomeAttestations.h"

#include "UnSeulNumero.h"
#include "AttestationsLectures.h"
#include "ControlHelpers.h"
#include "FermetureDemandee.h"
#include "KVADataBusOC.h"
#include "MatricesRadio.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "documents/RowSource.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_ODiplomeAttestations.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

// Without an application object the plain QVariant text is returned, so a field can be read in
// either case.
QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : v.toString(); }

using matrices::choisirTag;

} // namespace

void ODiplomeAttestations::enregistrer()
{
    enregistrerFenetre(QStringLiteral("ODiplomeAttestations"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<ODiplomeAttestations>(g); });
}

ODiplomeAttestations::ODiplomeAttestations(QObject* parent)
    : OFenetre(parent), ui_(std::make_unique<Ui::ODiplomeAttestations>()), panel_(new QWidget(nullptr, Qt::Window))
{
    ui_->setupUi(panel_);
    // The number beside each label is the tag the code compares later: 1 in quiMatrix means one
    // student, and the 1 or 2 of perMatrix goes unchanged into the etudEtat test of the fetch.
    // Changing a tag here changes what is printed.
    qui_ = matrices::radio(ui_->quiBox, ui_->quiLayout, "quiMatrix", {{QStringLiteral("Tous"), 0}, {QStringLiteral("Un étudiant"), 1}});
    per_ = matrices::radio(ui_->perBox, ui_->perLayout, "perMatrix", {{QStringLiteral("Session 1"), 1}, {QStringLiteral("Session 2"), 2}});
    men_ = matrices::radio(ui_->menBox, ui_->menLayout, "menMatrix", {{QStringLiteral("Sans mention"), 0}, {QStringLiteral("Avec mention"), 1}});
    connect(qui_, &ui::Matrix::action, this, [this] { choisirQui(); });
    connect(ui_->parcoursCombo, &QComboBox::activated, this, [this] { comboBoxSelectionDidChange(); });
    connect(ui_->imprimerButton, &QPushButton::clicked, this, [this] { validerAction(); });
    // A close asked by the user gets the answer of windowShouldClose, so the window stays open
    // while setTVEnabled(false) is in force.
    panel_->installEventFilter(new FermetureDemandee(this, [this] { return windowShouldClose(); }));
    gel_ = new PanneauGelant(panel_, this);
}

// The panel was created without a Qt parent, so it is deleted here, and the widgets reached
// through ui_ go with it.
ODiplomeAttestations::~ODiplomeAttestations() { delete panel_; }

QComboBox* ODiplomeAttestations::parcoursCombo() const { return ui_->parcoursCombo; }
QLineEdit* ODiplomeAttestations::numeroField() const { return ui_->oconstTNumero; }
QLineEdit* ODiplomeAttestations::chef1Field() const { return ui_->chef1Field; }
QLineEdit* ODiplomeAttestations::chef2Field() const { return ui_->chef2Field; }
QLineEdit* ODiplomeAttestations::responsabiliteField() const { return ui_->responsabiliteField; }
QLineEdit* ODiplomeAttestations::responsableField() const { return ui_->responsableField; }
QPushButton* ODiplomeAttestations::imprimerButton() const { return ui_->imprimerButton; }

int ODiplomeAttestations::tag(const ui::Matrix* m) { return matrices::tagChoisi(m); }

QString ODiplomeAttestations::champ(QLineEdit* field) const { return chaine(field->text()); }

void ODiplomeAttestations::erreur(const QString& message) { ui::Alert::run(QStringLiteral("ERREUR"), message, QStringLiteral("OK")); }

void ODiplomeAttestations::load()
{
    choisirTag(qui_, 0);
    choisirTag(per_, 1);
    choisirTag(men_, 0);
    ui_->oconstTNumero->clear();
    // The number field starts disabled to match tag 0 of quiMatrix; choisirQui keeps the two in
    // step afterwards.
    ui_->oconstTNumero->setEnabled(false);
    ui_->responsabiliteField->setEnabled(true);
    ui_->responsableField->setEnabled(true);
    ui_->parcoursCombo->setEditable(false);
    myKey = myYear = myLevel = mySemestre = 0;
    estSemestriel = true;
    TVSetEnabled_ = true;
}

void ODiplomeAttestations::setTVEnabled(bool on)
{
    TVSetEnabled_ = on;
    ui_->parcoursCombo->setEnabled(on);
}

bool ODiplomeAttestations::windowShouldClose() { return TVSetEnabled_; }

// Settles estSemestriel along with the answer, and selectionnerEOD depends on it. A diploma marked
// "N" is accepted without looking for a title. Another value counts as organised in semesters and
// needs at least one title at its level.
bool ODiplomeAttestations::estCeUnDiplomeValide(QString* pourquoi)
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    // No reason is written to pourquoi here; afficher has already returned when there is no
    // diploma, so it does not show an empty alert for that case.
    if (!diplome)
        return false;
    if (chaine(diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipSemestrialisation"))) == QLatin1String("N")) {
        estSemestriel = false;
        return true;
    }
    estSemestriel = true;
    const QString code = chaine(diplome->valueForKey(QStringLiteral("fdipCode")));
    const QVariant niveau = diplome->valueForKey(QStringLiteral("fhabNiveau"));
    if (!attestation::titresDuNiveau(*app(), code, niveau).isEmpty())
        return true;
    if (pourquoi)
        *pourquoi = QStringLiteral("Pas d'attestation de réussite : le niveau %1 du diplôme %2 ne délivre aucun titre.")
                        .arg(chaine(niveau), code);
    return false;
}

void ODiplomeAttestations::afficher()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    // Another window holding the application keeps it; this one does not open under it.
    if (!diplome || panel_->isVisible() || !gel_->peutAfficher())
        return;
    QString pourquoi;
    if (!estCeUnDiplomeValide(&pourquoi)) {
        // The menu item did nothing visible before: the user is told why.
        ui::Alert::run(QStringLiteral("Impossible ..."), pourquoi, QStringLiteral("OK"));
        return;
    }
    // The keys are copied once the checks have passed, so a refused diploma leaves the previous
    // ones in place. selectionnerEOD builds its query from them and has to come after.
    myKey = diplome->valueForKey(QStringLiteral("fspnKey")).toInt();
    myYear = diplome->valueForKey(QStringLiteral("fannKey")).toInt();
    myLevel = diplome->valueForKey(QStringLiteral("fhabNiveau")).toInt();
    mySemestre = 2 * myLevel - 1;
    // Needs myKey, myYear and myLevel from the lines above and estSemestriel from
    // estCeUnDiplomeValide.
    selectionnerEOD();
    // The head's lines are filled once; what the user typed stays for the next openings.
    if (ui_->chef1Field->text().isEmpty()) {
        // Only the first line is tested for emptiness: clearing it brings both lines back at the
        // next opening, and the second is then overwritten whatever it holds.
        const QString titre = chaine(app()->univTitre());
        ui_->chef1Field->setText(attestation::premiereLigneChef(titre, chaine(app()->univLibelle())));
        ui_->chef2Field->setText(attestation::secondeLigneChef(titre));
    }
    setTVEnabled(true);
    gel_->afficher();
}

void ODiplomeAttestations::selectionnerEOD()
{
    QComboBox* combo = ui_->parcoursCombo;
    const QSignalBlocker bloque(combo);
    combo->clear();
    // Level 3 looks at semester 6 when the diploma is organised in semesters, and at semester 5
    // otherwise.
    const int semestre = estSemestriel ? 2 * myLevel : 2 * myLevel - 1;
    // QString::arg replaces only %1, with the comparison to nil; the %d marks stay for the bus,
    // which takes valeurs in the same order: key, year, semester.
    const QString format = QStringLiteral("toVrelMaquetteParcours.fspnKey = %d and toVrelMaquetteParcours.mparAbreviation %1 nil "
                                          "and toVrelMaquetteParcours.mparValidite = 'O' and fannKey = %d "
                                          "and toVrelMaquetteSemestre.msemOrdre = %d");
    const QVariantList valeurs{myKey, myYear, semestre};
    KVADataBusOC* bus = app()->superDataBus();
    const auto communs = bus->fetchArray(QStringLiteral("VrelMaquetteRepartitionSem"), format.arg(QStringLiteral("!=")), valeurs, {});
    const auto specifiques = bus->fetchArray(QStringLiteral("VrelMaquetteRepartitionSem"), format.arg(QStringLiteral("=")), valeurs, {});
    const QString separateur = ControlHelpers::itemSeparator();
    QStringList items;
    // Tracks whose abbreviation is nil win; the ones that have an abbreviation are listed only
    // when there is none of the first kind.
    for (const auto& r : specifiques.isEmpty() ? communs : specifiques) {
        const QString cle = chaine(r->valueForKey(QStringLiteral("mrsemKey"))), semestreCle = chaine(r->valueForKey(QStringLiteral("msemKey")));
        // The label gets what the two keys leave of 100 characters: keys "1234" and "567" leave
        // 93. The floor at 0 matters because left() with a negative length would return the whole
        // label.
        const QString libelle = chaine(r->valueForKeyPath(QStringLiteral("toVrelMaquetteParcours.mparLibelle")))
                                    .left(qMax(0, 100 - int(cle.size()) - int(semestreCle.size())));
        // The order of the parts is a contract with the readers of the combo: part 0 is the
        // placement used by construireDiplome, and part 2 is the track used by
        // selectionnerAttestations.
        const QString item = cle + separateur + semestreCle + separateur + chaine(r->valueForKey(QStringLiteral("mparKey"))) + separateur + libelle;
        if (!items.contains(item))
            items << item;
    }
    combo->addItems(items);
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

// The number is cleared on each change, so one typed for a single student does not linger after
// going back to all of them.
void ODiplomeAttestations::choisirQui()
{
    ui_->oconstTNumero->clear();
    ui_->oconstTNumero->setEnabled(false);
    if (tag(qui_) == 1) {
        ui_->oconstTNumero->setEnabled(true);
        ui_->oconstTNumero->setFocus();
        ui_->oconstTNumero->selectAll();
    }
}

void ODiplomeAttestations::validerAction()
{
    // The right is the one of the chosen diploma year's juries, read when the print is asked.
    if (!app() || !app()->aDroitPourAction(QStringLiteral("ddipBilan"))) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        return;
    }
    if (const QString refus = attestation::refusSignataire(champ(ui_->responsabiliteField), champ(ui_->responsableField)); !refus.isEmpty())
        return erreur(refus);
    // One student is one number: a list typed would print the first one's attestation alone.
    if (tag(qui_) == 1)
        if (const QString refus = refusUnSeulNumero(ui_->oconstTNumero->text()); !refus.isEmpty())
            return erreur(refus);
    // Reached only when the right, the signatory and, for a single student, the number have
    // passed; the result is not used because the failure with no rows reports itself.
    selectionnerAttestations();
}

bool ODiplomeAttestations::selectionnerAttestations()
{
    KVADataBusOC* bus = app()->superDataBus();
    // The floors are reread for each print. lignesMentions_ is derived from them, and texteMention
    // below uses the same list, so the rows and the mention lines agree.
    planchers_ = attestation::planchersMentions(*app(), myYear, myKey);
    lignesMentions_ = attestation::lignesMentions(planchers_);

    const int parcours = ControlHelpers::recupererValeur(2, ui_->parcoursCombo).toInt();
    // A row matches the track either through its semester registration or through its own mparKey,
    // which is why parcours appears twice in the values.
    QString format = QStringLiteral("fannKey = %d and fspnKey = %d and idiplAnneeSuivie = %d and etudEtat = %d and "
                                    "(toVrelInscriptionSemestre.toVrelMaquetteRepartitionSem.mparKey = %d or mparKey = %d)");
    QVariantList valeurs{myYear, myKey, myLevel, tag(per_), parcours, parcours};
    if (tag(qui_) == 1) {
        // The extra condition and its value are both appended last, which keeps the marks and the
        // values aligned.
        format += QStringLiteral(" and etudNumero = %d");
        // A number typed with anything after it counts by its digits; no digits is no student.
        const QVariant numero = app()->conversions().recupererEntier(ui_->oconstTNumero->text());
        valeurs << (foundation::isEmptyValue(numero) ? QVariant(0) : numero);
    }
    const auto lignes = bus->fetchArray(QStringLiteral("VVrelPrintAttestation"), format, valeurs,
                                        {orm::SortOrdering::ascending(QStringLiteral("adrNom")), orm::SortOrdering::ascending(QStringLiteral("adrPrenom")),
                                         orm::SortOrdering::ascending(QStringLiteral("etudNumero"))});
    const bool avecMention = tag(men_) != 0;
    for (const auto& r : lignes) {
        const QVariant cle = r->valueForKey(QStringLiteral("mentKey"));
        // A result that reached no floor prints without a mention text.
        const QString texte = foundation::isEmptyValue(cle) ? QString() : attestation::texteMention(planchers_, cle.toInt(), avecMention);
        // The text is written into the fetched record itself, under the key mentLibelleBis, before
        // the rows go to the report.
        r->takeValueForKey(texte, QStringLiteral("mentLibelleBis"));
    }
    attestationEOD_.setObjectArray(lignes);
    if (attestationEOD_.displayedObjects().isEmpty()) {
        erreur(QStringLiteral("Pas de Resultat pour les Criteres selectionnes..."));
        return false;
    }
    // An empty file name from the report counts as nothing printed.
    return !constructReportPDF().isEmpty();
}

QVariantMap ODiplomeAttestations::valeursNommees()
{
    // The title is built at print time, so it follows the placement selected in the combo at that
    // moment.
    QVariantMap v = attestation::valeursCommunes(*app(), construireDiplome(), champ(ui_->responsabiliteField), champ(ui_->responsableField));
    v.insert(QStringLiteral("leDirecteur1"), champ(ui_->chef1Field));
    v.insert(QStringLiteral("leDirecteur2"), champ(ui_->chef2Field));
    return v;
}

QString ODiplomeAttestations::constructReportPDF()
{
    return app()->printPDF(QStringLiteral("ODiplomeAttestations"), documents::RecordRows(attestationEOD_.displayedObjects()), valeursNommees());
}

QString ODiplomeAttestations::construireDiplome()
{
    const orm::RecordPtr diplome = app()->diplomeReference();
    if (!diplome)
        return {};
    const int placement = ControlHelpers::recupererValeur(0, ui_->parcoursCombo).toInt();
    return attestation::titreDuNiveau(*app(), chaine(diplome->valueForKey(QStringLiteral("fdipCode"))), diplome->valueForKey(QStringLiteral("fhabNiveau")),
                                      myKey, myLevel, myYear, placement);
}
