/*
 * Shows the file of the student selected in the tab's display group: the dossier, telephones,
 * history and photo are fetched in turn, with the selection read again for each. Choosing a line
 * of the history moves the selection of rechercheEOD_, then fetches the credits and semesters of
 * that registration; with no line chosen the same fetch runs with zeros. A PanneauGelant decides
 * whether the panel may be shown and shows it once the fields are filled. The history table
 * reports its events here only after load has made this object its delegate.
 */
#include "F1_Historiser.h"

#include "ControlHelpers.h"
#include "F1_Reparation.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "ui/Alert.h"
#include "ui_F1_Historiser.h"

#include <QDate>
#include <QDialog>

using orm::Qualifier;

namespace {
Superviseur* application() { return Superviseur::superviseur(); }
} // namespace

F1_Historiser::F1_Historiser(orm::DisplayGroup* etudiantEOD, QObject* parent)
    : QObject(parent), etudiantEOD_(etudiantEOD), ui_(std::make_unique<Ui::F1_Historiser>())
{
    recPanel_ = new QDialog;
    ui_->setupUi(recPanel_);
    gelant_ = std::make_unique<PanneauGelant>(recPanel_);
    awakeFromNib();
}

// The order matters. gelant_ was built on the panel, so it goes first, and the table drops its
// delegate before the panel is deleted, so that it cannot call back into an object being
// destroyed. The display groups are members and outlive the tables that point to them.
F1_Historiser::~F1_Historiser()
{
    gelant_.reset();
    ui_->rechercheTBV->setTableViewDelegate(nullptr);
    delete recPanel_;
}

void F1_Historiser::awakeFromNib()
{
    // The latest year comes first, then type and status settle the order within a year.
    rechercheEOD_.setSortOrderings({orm::SortOrdering::descending(QStringLiteral("histAnneeScol")),
                                    orm::SortOrdering::ascending(QStringLiteral("idiplTypeInscription")),
                                    orm::SortOrdering::ascending(QStringLiteral("resCode"))});
    semestreEOD_.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("toVrelMaquetteRepartitionSem.toVrelMaquetteParcours.mparKey"))});
    ui::TableView* historique = ui_->rechercheTBV;
    historique->setColumns({{QStringLiteral("histAnneeScol"), QStringLiteral("Année"), {}, Qt::AlignCenter, 60},
                            {QStringLiteral("dspeLibelle"), QStringLiteral("Diplôme"), {}, Qt::AlignLeft | Qt::AlignVCenter, 260},
                            {QStringLiteral("idiplAnneeSuivie"), QStringLiteral("Niveau"), {}, Qt::AlignCenter, 50},
                            {QStringLiteral("idiplTypeInscription"), QStringLiteral("Type"), {}, Qt::AlignCenter, 45},
                            {QStringLiteral("resCode"), QStringLiteral("Statut"), {}, Qt::AlignCenter, 50},
                            {QStringLiteral("etabLibelle"), QStringLiteral("Etablissement"), {}, Qt::AlignLeft | Qt::AlignVCenter, 200},
                            {QStringLiteral("idiplNumero"), QStringLiteral("Inscription"), {}, Qt::AlignCenter, 80}});
    // A click on a header does not sort. The columns can be dragged instead, and
    // tableViewColumnDidMove then sorts by their new order.
    historique->setSortsOnHeaderClick(false);
    historique->horizontalHeader()->setSectionsMovable(true);
    historique->setDisplayGroup(&rechercheEOD_);
    ui::TableView* semestres = ui_->semestreTBV;
    semestres->setColumns({{QStringLiteral("toVrelMaquetteRepartitionSem.toVrelMaquetteSemestre.msemOrdre"), QStringLiteral("Semestre"), {}, Qt::AlignCenter, 70},
                           {QStringLiteral("toVrelMaquetteRepartitionSem.toVrelMaquetteParcours.mparLibelle"), QStringLiteral("Parcours"), {},
                            Qt::AlignLeft | Qt::AlignVCenter, 280},
                           {QStringLiteral("imrsemPoints"), QStringLiteral("Crédits"), {}, Qt::AlignCenter, 70}});
    semestres->setSortsOnHeaderClick(false);
    semestres->setDisplayGroup(&semestreEOD_);
}

// Called after the constructor has set up columns and display groups. TVSetEnabled is the answer
// given to the table when it asks whether its selection may change, so false would block it.
void F1_Historiser::load()
{
    TVSetEnabled = true;
    ui_->rechercheTBV->setTableViewDelegate(this);
}

bool F1_Historiser::estAffiche() const { return gelant_->estAffiche(); }

void F1_Historiser::afficher(QObject*)
{
    const orm::RecordPtr inscription = etudiantEOD_->selectedObject();
    // No selection and an unidentified student are refused with the same message, before anything
    // is fetched.
    if (!inscription || F1_Reparation::estInconnue(inscription)) {
        ui::Alert::run(QStringLiteral("PROBLEME..."), QStringLiteral("Il faut selectionner un Etudiant connu !"), QStringLiteral("OK"));
        return;
    }
    // Asked before the fetches, so that a refusal costs no query and leaves the fields as they
    // were. The fields are then filled before the panel appears, so it does not open on the
    // previous student's data.
    if (!gelant_->peutAfficher())
        return;
    afficherInformations();
    gelant_->afficher();
}

void F1_Historiser::afficherInformations()
{
    selectionnerDossier();
    selectionnerTelephones();
    selectionnerCursus();
    const orm::RecordPtr inscription = etudiantEOD_->selectedObject();
    // Without a selection, or with a null noIndividu, the photo is asked for number 0.
    application()->selectionnerPhoto(inscription ? inscription->valueForKey(QStringLiteral("noIndividu")).toLongLong() : 0, ui_->photoView);
}

void F1_Historiser::selectionnerDossier()
{
    Superviseur* s = application();
    const orm::RecordPtr inscription = etudiantEOD_->selectedObject();
    // Without a selection the query still runs, with an idiplNumero of 0, so that the group is
    // loaded again in that case too.
    s->superDataBus()->fetchTable(&informationEOD_, QStringLiteral("VrelInscriptionEtudiant2"),
                                  Qualifier::parse(QStringLiteral("idiplNumero = %@"),
                                                   {inscription ? inscription->valueForKey(QStringLiteral("idiplNumero")) : QVariant(0)}),
                                  {}, true);
    const orm::RecordPtr dossier = informationEOD_.selectedObject();
    // A missing dossier gives empty texts, and the loop below writes them as well, which wipes the
    // values of the student shown before.
    const auto texte = [&](const char* cle) { return dossier ? s->recupererChaine(dossier->valueForKey(QLatin1String(cle))) : QString(); };
    const QDate naissance = dossier ? dossier->valueForKey(QStringLiteral("naisDate")).toDate() : QDate();
    const std::pair<QLineEdit*, QString> champs[] = {
        {ui_->etudNumero, texte("etudNumero")},        {ui_->etudNom, texte("adrNom")},
        {ui_->etudPrenom, texte("adrPrenom")},         {ui_->etudCivilite, texte("adrCivilite")},
        {ui_->etudMariee, texte("etudNomMarital")},    {ui_->etudNaisDate, naissance.isValid() ? naissance.toString(QStringLiteral("dd/MM/yyyy")) : QString()},
        {ui_->etudNaisVille, texte("naisVille")},      {ui_->etudNaisCDpt, texte("naisCDpt")},
        {ui_->etudNaisLDpt, texte("naisLDpt")},        {ui_->etudNaisPays, texte("naisPays")},
        {ui_->etudAdrpLigne1, texte("adrpLigne1")},    {ui_->etudAdrpLigne2, texte("adrpLigne2")},
        {ui_->etudAdrpCp, texte("adrpCp")},            {ui_->etudAdrpVille, texte("adrpVille")},
        {ui_->etudAdrpPays, texte("adrpPays")},        {ui_->etudAdrsLigne1, texte("adrsLigne1")},
        {ui_->etudAdrsLigne2, texte("adrsLigne2")},    {ui_->etudAdrsCp, texte("adrsCp")},
        {ui_->etudAdrsVille, texte("adrsVille")},      {ui_->etudAdrsPays, texte("adrsPays")}};
    for (const auto& [champ, valeur] : champs) {
        champ->setText(valeur);
        // setText leaves the cursor at the end, which would show the tail of a value longer than
        // its field. Position 0 shows its beginning.
        champ->setCursorPosition(0);
    }
}

void F1_Historiser::selectionnerTelephones()
{
    Superviseur* s = application();
    // Both fields are emptied first because the loop writes only when a number is found; otherwise
    // the previous student's number would remain.
    ui_->etudAdrpTel->clear();
    ui_->etudAdrsTel->clear();
    const orm::RecordPtr inscription = etudiantEOD_->selectedObject();
    const QVariant persId = inscription ? inscription->valueForKey(QStringLiteral("persId")) : QVariant();
    // The type comes from this fixed pair and is placed in the qualifier text, while persId is
    // bound. No sort order is given, so with several numbers of one type the first one returned is
    // shown.
    for (const auto& [type, champ] : {std::pair{"PAR", ui_->etudAdrpTel}, std::pair{"ETUD", ui_->etudAdrsTel}}) {
        const auto numeros = s->superDataBus()->fetchEntityName(
            QStringLiteral("PalstPersonneTelephone"),
            Qualifier::parse(QStringLiteral("persId = %@ and typeTel = '%1'").arg(QLatin1String(type)), {persId.isValid() ? persId : QVariant(0)}), {});
        if (!numeros.isEmpty())
            champ->setText(s->recupererChaine(numeros.first()->valueForKey(QStringLiteral("noTelephone"))));
    }
}

void F1_Historiser::selectionnerCursus()
{
    Superviseur* s = application();
    // The table's selection and the group's are both dropped before the records are replaced, so
    // that an old position does not point into the new list.
    ui_->rechercheTBV->deselectAll();
    rechercheEOD_.clearSelection();
    const orm::RecordPtr inscription = etudiantEOD_->selectedObject();
    // The reference year is included: with 2023, the registrations of 2022 and 2023 are listed and
    // one of 2024 is left out.
    const QList<orm::RecordPtr> myResult = s->superDataBus()->fetchEntityName(
        QStringLiteral("BelvouxInscDipl"),
        Qualifier::parse(QStringLiteral("etudNumero = %@ and histAnneeScol <= %@"),
                         {inscription ? inscription->valueForKey(QStringLiteral("etudNumero")) : QVariant(0), s->anneeReference()}),
        {});
    rechercheEOD_.setSelectsFirstObjectAfterFetch(false);
    rechercheEOD_.setObjectArray(myResult);
    ui_->rechercheTBV->reloadData();
    // No line is selected after the load, so the credits and semesters of the previous choice are
    // reset here with zeros.
    selectionnerCredits(0, 0, 0, 0);
}

void F1_Historiser::selectionnerCredits(qlonglong idiplNumero, qlonglong annee, qlonglong, qlonglong)
{
    Superviseur* s = application();
    ui_->etudCredits->clear();
    // One qualifier serves both fetches, so that the total and the semester lines concern the same
    // registration and year.
    const orm::QualifierPtr q = Qualifier::parse(QStringLiteral("idiplNumero = %d and fannKey = %d"), {idiplNumero, annee});
    const auto cursus = s->superDataBus()->fetchEntityName(QStringLiteral("VVrelCursusEtudiant"), q, {});
    const QString credits = cursus.isEmpty() ? QString() : s->recupererChaine(cursus.first()->valueForKey(QStringLiteral("credits")));
    // No record or an empty value shows "0". Otherwise the text passes through a double, which
    // drops useless decimals: "30.0" is shown as "30".
    ui_->etudCredits->setText(credits.isEmpty() ? QStringLiteral("0") : QString::number(credits.toDouble()));
    // The semesters of that registration, with the credits of each.
    semestreEOD_.setObjectArray(s->superDataBus()->fetchEntityName(QStringLiteral("VrelInscriptionSemestre"), q, {}));
    ui_->semestreTBV->reloadData();
}

void F1_Historiser::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row)
{
    // The history table alone is given this object as delegate, which is why rechercheEOD_ is the
    // group passed on.
    ControlHelpers::tableViewWillDisplayCell(table, cell, column, row, &rechercheEOD_);
}

void F1_Historiser::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}

void F1_Historiser::tableViewSelectionDidChange(ui::TableView* table)
{
    if (table != ui_->rechercheTBV)
        return;
    rechercheEOD_.clearSelection();
    myIndex = table->selectedRow();
    // A negative row means that nothing is selected; the credits are then reset rather than left
    // on the former registration.
    if (myIndex < 0 || rechercheEOD_.count() == 0) {
        selectionnerCredits(0, 0, 0, 0);
        return;
    }
    // A row beyond the records falls back to the first one: with 3 records, row 5 selects index 0.
    // The count tested above ensures that this record exists, and r is used below on that
    // strength.
    rechercheEOD_.setSelectionIndexes({myIndex < rechercheEOD_.count() ? myIndex : 0});
    const orm::RecordPtr r = rechercheEOD_.selectedObject();
    const auto entier = [&](const char* cle) { return r->valueForKey(QLatin1String(cle)).toLongLong(); };
    // The history's histAnneeScol is passed as the year and is compared with fannKey in the
    // credits query.
    selectionnerCredits(entier("idiplNumero"), entier("histAnneeScol"), entier("dspeCode"), entier("idiplAnneeSuivie"));
}
