/*
 * Keeps the seat list of the examination selected in the tab and lets the user refresh it, edit
 * one seat or delete one. Seats are fetched into inscritEOD_, which feeds the table, while writes
 * go through named procedures run by the application's data bus. When a procedure succeeds, the
 * key concerned is in myPrimaryKey and publier announces the action. Editing takes two steps:
 * modifierInscription fills and shows the panel, then validerModifier checks the mark, saves and
 * reloads. load must have run before the panel is used, since it creates toUtilInscriptions_ and
 * the absence cells.
 */
#include "F3_Inscriptions.h"

#include "ControleurSaisie.h"
#include "ExamensCommun.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_F3_Inscriptions.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

using ui::Alert;
using ui::AlertAnswer;

using namespace examens;

namespace {

// Sent with the key in the three publier calls, so refresh, change and deletion are all announced
// under the same table name.
const QString kTable = QStringLiteral("VREL_INSCRIPTION_EXAMEN");

} // namespace

F3_Inscriptions::F3_Inscriptions(orm::DisplayGroup* examenEOD, ui::TableView* inscritTBV, QPushButton* rafraichir, QPushButton* modifier,
                                 QPushButton* supprimer, QObject* parent)
    : QObject(parent), examenEOD_(examenEOD), inscritTBV_(inscritTBV), oconstBRafraichir_(rafraichir), oconstBModifier_(modifier),
      oconstBSupprimer_(supprimer)
{
    form_ = std::make_unique<Ui::F3_Inscriptions>();
    // Built without a Qt parent, so nothing else deletes it: the destructor has to.
    panel_ = new QDialog;
    form_->setupUi(panel_);
    // These public pointers alias widgets that belong to the panel; they are valid only as long as
    // panel_ is.
    oconstTEcCode = form_->oconstTEcCode;
    oconstTEcLibelle = form_->oconstTEcLibelle;
    oconstTLibelle = form_->oconstTLibelle;
    oconstTType = form_->oconstTType;
    oconstTSession = form_->oconstTSession;
    oconstTEpreuve = form_->oconstTEpreuve;
    oconstTDebut = form_->oconstTDebut;
    oconstTFin = form_->oconstTFin;
    oconstTNLue = form_->oconstTNLue;
    oconstTNSaisie = form_->oconstTNSaisie;
    oconstTNumero = form_->oconstTNumero;
    oconstTNom = form_->oconstTNom;
    oconstTPrenom = form_->oconstTPrenom;
    oconstBValider = form_->oconstBValider;
    absence_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, panel_);
    absence_->setObjectName(QStringLiteral("oconstTAbsence"));
    form_->absenceLayout->addWidget(absence_);

    inscritTBV_->setColumns({ui::TableColumn{QStringLiteral("ieentNom"), QStringLiteral("Nom")},
                             ui::TableColumn{QStringLiteral("ieentPrenom"), QStringLiteral("Prénom")},
                             ui::TableColumn{QStringLiteral("etudNumero"), QStringLiteral("Numéro")},
                             ui::TableColumn{QStringLiteral("ieentAnonymat"), QStringLiteral("Anonymat")},
                             ui::TableColumn{QStringLiteral("ieentPlace"), QStringLiteral("Place")},
                             ui::TableColumn{QStringLiteral("ieentNoteDefinitive"), QStringLiteral("Note")},
                             ui::TableColumn{QStringLiteral("ieentAbsence"), QStringLiteral("Absence")}});
    inscritTBV_->setDisplayGroup(&inscritEOD_);
    connect(oconstBRafraichir_, &QPushButton::clicked, this, &F3_Inscriptions::rafraichirInscriptions);
    connect(oconstBModifier_, &QPushButton::clicked, this, &F3_Inscriptions::modifierInscription);
    connect(oconstBSupprimer_, &QPushButton::clicked, this, &F3_Inscriptions::supprimerInscription);
    connect(oconstBValider, &QPushButton::clicked, this, &F3_Inscriptions::validerModifier);
    // Escape closes the panel as its close box does.
    connect(panel_, &QDialog::rejected, this, [this] { windowShouldClose(); });
    awakeFromNib();
}

// The fields and the absence matrix are children of the panel and are deleted with it.
F3_Inscriptions::~F3_Inscriptions() { delete panel_; }

void F3_Inscriptions::awakeFromNib()
{
    // Seats with the same name are then ordered by first name.
    inscritEOD_.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("ieentNom")),
                                  orm::SortOrdering::ascending(QStringLiteral("ieentPrenom"))});
}

void F3_Inscriptions::load()
{
    TVSetEnabled = true;
    // The fields are bound before load is called on the helper. The names used here (adrNom,
    // adrPrenom) are not those of the seat record, which uses ieentNom and ieentPrenom.
    toUtilInscriptions_ = std::make_unique<UtilInscriptions>(app()->contexteSaisie());
    toUtilInscriptions_->setChamp(QStringLiteral("etudNumero"), oconstTNumero);
    toUtilInscriptions_->setChamp(QStringLiteral("adrNom"), oconstTNom);
    toUtilInscriptions_->setChamp(QStringLiteral("adrPrenom"), oconstTPrenom);
    toUtilInscriptions_->load();
    toUtilInscriptions_->loadNotifications();
    // The lambda captures this and not the helper, so it uses whichever helper toUtilInscriptions_
    // holds when Return is pressed.
    connect(oconstTNom, &QLineEdit::returnPressed, this, [this] { toUtilInscriptions_->chercher(oconstTNom); });
    inscritTBV_->setTableViewDelegate(this);
    // Sends the panel's events through eventFilter, where a request to close can be refused.
    panel_->installEventFilter(this);
    // The position of a title is also the tag of its cell and the value saved as ieentAbsence: 0
    // none, 1 absence, 2 justified absence, 3 incident. Reordering the titles would change the
    // meaning of stored values and of the tests on 1 and 2 in executerProcedureModifier.
    const QString titres[4] = {QStringLiteral("Aucune"), app()->abreviationAbsence(), app()->abreviationAbsenceJustifiee(),
                               app()->abreviationIncident()};
    for (int c = 0; c < 4; ++c)
        absence_->addCell(0, c, titres[c], c);
    absence_->selectCellAtRow(0, 0);
}

void F3_Inscriptions::setTVEnabled(bool flag)
{
    // The flag also answers selectionShouldChangeInTableView. The selection must not move while
    // the panel is open, because saving reads the seat from the selection again and not from a
    // copy kept when the panel was opened.
    TVSetEnabled = flag;
    inscritTBV_->setEnabled(flag);
    for (QPushButton* b : {oconstBRafraichir_, oconstBModifier_, oconstBSupprimer_})
        b->setEnabled(flag);
}

void F3_Inscriptions::selectionnerInscriptions(const QVariant& eentKey)
{
    // Replaces the whole list. Seats marked 'N' are left out, while those marked 'A', which
    // modifierInscription treats as spare, stay in it.
    inscritEOD_.setObjectArray(app()->superDataBus()->fetchEntityName(
        QStringLiteral("VrelInscriptionExamen"), orm::Qualifier::parse(QStringLiteral("eentKey = %@ and ieentValidite <> 'N'"), {eentKey}), {}));
}

// Null when the list is empty or nothing is selected; callers must test it.
orm::RecordPtr F3_Inscriptions::examen() const { return examenEOD_->displayedObjects().isEmpty() ? nullptr : examenEOD_->selectedObject(); }

// Tells the user when no seat is selected, so callers only have to return on null.
orm::RecordPtr F3_Inscriptions::inscritChoisi()
{
    const orm::RecordPtr s = inscritEOD_.displayedObjects().isEmpty() ? nullptr : inscritEOD_.selectedObject();
    if (!s)
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas d'Inscrit de selectionne !"));
    return s;
}

bool F3_Inscriptions::executerProcedureRafraichir(const QString& procedure)
{
    // An examination must be selected, as its values are read straight away;
    // rafraichirInscriptions makes sure of it first.
    const orm::RecordPtr e = examen();
    QVariantMap a = {{QStringLiteral("eentetat"), QStringLiteral("R")}};
    for (auto [arg, attr] : {std::pair{"eentkey", "eentKey"}, {"meckey", "mecKey"}, {"eeltcode", "eeltCode"},
                             {"eentsemestre", "eentSemestre"}, {"eentsession", "eentSession"}, {"fannkey", "fannKey"}})
        a.insert(QLatin1String(arg), e->valueForKey(QLatin1String(attr)));
    return app()->superDataBus()->executerProcedure(procedure, a);
}

void F3_Inscriptions::rafraichirInscriptions()
{
    const orm::RecordPtr e = examenPourEcriture(*examenEOD_);
    if (!e)
        return;
    // States 2 and 3 add a warning of their own before the general confirmation. With eentTraite
    // at 2 the user must accept two questions, with 1 only the general one; a single refusal
    // leaves everything unchanged.
    const int etat = e->valueForKey(QStringLiteral("eentTraite")).toInt();
    const QString confirmation = QStringLiteral("CONFIRMATION");
    if (etat == 2 && !confirmer(confirmation, QStringLiteral("ANONYMAT DEJA GENERE !\nLe processus d'anonymat sera relance automatiquement\n"
                                                             "Confirmez-vous le RAFRAICHISSEMENT ?")))
        return;
    if (etat == 3 && !confirmer(confirmation, QStringLiteral("ETIQUETTES (ou Feuilles QCM) DEJA EDITEES !\nLes nouveaux devront utiliser "
                                                             "des Codes Anonymes\nConfirmez-vous le RAFRAICHISSEMENT ?")))
        return;
    if (!confirmer(confirmation, QStringLiteral("Vous etes VRAIMENT sur ?")))
        return;
    // Answering no here does not cancel: it runs the procedure that leaves the cumulative students
    // out.
    const bool cumulatifs = confirmer(QStringLiteral("COMPLEMENT"), QStringLiteral("Voulez-vous y inclure les ETUDIANTS CUMULATIFS ?"));
    if (!executerProcedureRafraichir(cumulatifs ? QStringLiteral("pLmdInsIexamenPlus") : QStringLiteral("pLmdInsIexamen")))
        return;
    myPrimaryKey = e->valueForKey(QStringLiteral("eentKey"));
    // The check that follows counts only seats with an idiplNumero, so an examination whose seats
    // all lack a student still raises the alert.
    publier(myPrimaryKey, kTable, QStringLiteral("RAFRAICHIR"));
    // A refresh that seats nobody would leave an empty list without a word: say what it looked for.
    if (app()->superDataBus()
            ->fetchEntityName(QStringLiteral("VrelInscriptionExamen"),
                              orm::Qualifier::parse(QStringLiteral("eentKey = %@ and ieentValidite <> 'N' and idiplNumero <> nil"), {myPrimaryKey}), {})
            .isEmpty())
        alerter(QStringLiteral("ATTENTION"),
                QStringLiteral("Aucun étudiant n'est inscrit à l'E.C. %1 %2 au semestre %3 (inscriptions pédagogiques de l'année, %4) : "
                               "l'examen n'a aucune place.")
                    .arg(texteDe(e->valueForKeyPath(QStringLiteral("toVrelMaquetteEc.mecCode"))),
                         texteDe(e->valueForKeyPath(QStringLiteral("toVrelMaquetteEc.mecLibelle"))), texteDe(e->valueForKey(QStringLiteral("eentSemestre"))),
                         cumulatifs ? QStringLiteral("cumulatifs compris") : QStringLiteral("hors cumulatifs")));
}

void F3_Inscriptions::modifierInscription()
{
    const orm::RecordPtr e = examenPourEcriture(*examenEOD_);
    if (!e)
        return;
    const orm::RecordPtr s = inscritChoisi();
    if (!s)
        return;
    const auto v = [&](const char* k) { return s->valueForKey(QLatin1String(k)); };
    // Done before the fields are filled, because the helper is bound to the number, name and first
    // name fields that a spare seat overwrites below.
    toUtilInscriptions_->setSelection(QVariantList{v("idiplNumero"), e->valueForKey(QStringLiteral("fannKey")), e->valueForKey(QStringLiteral("mecKey"))});
    oconstTEcCode->setText(texteDe(e->valueForKeyPath(QStringLiteral("toVrelMaquetteEc.mecCode"))));
    oconstTEcLibelle->setText(texteDe(e->valueForKeyPath(QStringLiteral("toVrelMaquetteEc.mecLibelle"))));
    oconstTLibelle->setText(texteDe(e->valueForKey(QStringLiteral("eentLibelle"))));
    oconstTType->setText(texteDe(e->valueForKey(QStringLiteral("eeltCode"))));
    oconstTSession->setText(texteDe(e->valueForKey(QStringLiteral("eentSession"))));
    oconstTEpreuve->setText(texteDe(e->valueForKey(QStringLiteral("eentEpreuve"))));
    oconstTDebut->setText(dateHeure(e->valueForKey(QStringLiteral("eentDateDebut"))));
    oconstTFin->setText(dateHeure(e->valueForKey(QStringLiteral("eentDateFin"))));
    oconstTNLue->setText(texteDe(v("ieentNote")));
    oconstTNSaisie->setText(texteDe(v("ieentNoteDefinitive")));
    // Keeps the column within the four cells: a stored 5 selects cell 3, and a null reads as 0, no
    // absence.
    absence_->selectCellAtRow(0, qBound(0, v("ieentAbsence").toInt(), 3));
    // A spare seat takes a student but no mark, so the name is open and the mark and absence are
    // closed; for other seats it is the reverse.
    const bool reserve = texteDe(v("ieentValidite")) == QLatin1String("A");
    if (reserve) {
        oconstTNumero->setText(texteDe(v("idiplNumero")));
        oconstTNom->setText(texteDe(v("ieentNom")));
        oconstTPrenom->setText(texteDe(v("ieentPrenom")));
    }
    oconstTNom->setEnabled(reserve);
    oconstTNSaisie->setEnabled(!reserve);
    absence_->setEnabled(!reserve);
    // Locks the lists before the panel appears, so that the seat being edited remains the selected
    // one.
    app()->setTVEnabled(false);
    panel_->show();
    panel_->raise();
    (reserve ? oconstTNom : oconstTNSaisie)->setFocus();
}

bool F3_Inscriptions::executerProcedureModifier()
{
    const QString abs = app()->abreviationAbsence(), abj = app()->abreviationAbsenceJustifiee();
    const QString note = texteDe(oconstTNSaisie->text()).trimmed();
    QAbstractButton* cellule = absence_->selectedCell();
    // Without a selected cell the seat counts as not absent.
    int absence = cellule ? ui::Matrix::tag(cellule) : 0;
    // An abbreviation typed as the mark is that absence.
    if (!note.isEmpty() && (note == abs || note == abj))
        absence = note == abs ? 1 : 2;
    // The mark stays null for absences 1 and 2, even if a number was typed: 12 with cell 1
    // selected saves absence 1 and no mark. With cell 0 or 3, the typed 12 is sent.
    QVariant valeur = foundation::null();
    if (absence != 1 && absence != 2 && note != abs && note != abj)
        valeur = app()->conversions().recupererDecimal(note);
    // The version read when the seat was loaded goes with the change; validerModifier compares it
    // again after a failure.
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdUpdIexamen"),
                                                    {{QStringLiteral("ieentkey"), inscritEOD_.selectedObject()->valueForKey(QStringLiteral("ieentKey"))},
                                                     {QStringLiteral("idiplnumero"), app()->conversions().recupererEntier(oconstTNumero->text())},
                                                     {QStringLiteral("ieentnote"), valeur},
                                                     {QStringLiteral("ieentabsence"), absence},
                                                     {QStringLiteral("ieentversion"), versionChargee(inscritEOD_.selectedObject())}});
}

// The seats again as stored, the seat of that key selected.
void F3_Inscriptions::rechargerSieges(const QVariant& cle)
{
    const orm::RecordPtr e = examen();
    if (!e)
        return;
    // The fetch brings a new list, so the seat is found again by key and not by its former record.
    // If the key is no longer there, this method selects nothing.
    selectionnerInscriptions(e->valueForKey(QStringLiteral("eentKey")));
    for (const orm::RecordPtr& r : inscritEOD_.displayedObjects())
        if (r->valueForKey(QStringLiteral("ieentKey")) == cle)
            inscritEOD_.selectObject(r);
}

void F3_Inscriptions::validerModifier()
{
    const orm::RecordPtr s = inscritEOD_.selectedObject();
    const orm::RecordPtr e = examen();
    if (!s || !e)
        return;
    // The mark is checked before anything is sent: a mark within the base, or an absence.
    const QString note = texteDe(oconstTNSaisie->text()).trimmed();
    const QString abs = app()->abreviationAbsence(), abj = app()->abreviationAbsenceJustifiee();
    const QVariant base = e->valueForKey(QStringLiteral("eentNoteBase"));
    // An empty mark is accepted, and so are the two absence abbreviations. With a base of 20, a
    // typed 21 stops here; the number of decimals is tested apart, to give its own message.
    if (!note.isEmpty() && note != abs && note != abj && !KVAConversions::noteValide(note, base)) {
        alerter(QStringLiteral("ATTENTION"), QStringLiteral("%1 %2 : \"%3\" n'est ni une note de 0 a %4 ni une absence (%5, %6) !")
                                                 .arg(texteDe(oconstTNom->text()), texteDe(oconstTPrenom->text()), note, texteDe(base), abs, abj));
        oconstTNSaisie->setFocus();
        oconstTNSaisie->selectAll();
        return;
    }
    if (!note.isEmpty() && note != abs && note != abj && !KVAConversions::auPlusDeuxDecimales(note)) {
        alerter(QStringLiteral("ATTENTION"), QStringLiteral("%1 %2 : \"%3\" a plus de deux decimales !")
                                                 .arg(texteDe(oconstTNom->text()), texteDe(oconstTPrenom->text()), note));
        oconstTNSaisie->setFocus();
        oconstTNSaisie->selectAll();
        return;
    }
    // Key and version are copied before saving, since reloading replaces the records they come
    // from.
    const QVariant cle = s->valueForKey(QStringLiteral("ieentKey"));
    const qlonglong chargee = versionChargee(s);
    if (!executerProcedureModifier()) {
        // Saved by another user since it was loaded: the list shows what he stored.
        rechargerSieges(cle);
        // Loaded at version 4 and now at 5, the seat was changed elsewhere and the panel closes on
        // outdated values. Still at 4, the save failed for another reason and the panel stays open
        // with what was typed.
        const orm::RecordPtr apres = inscritEOD_.displayedObjects().isEmpty() ? nullptr : inscritEOD_.selectedObject();
        if (apres && versionChargee(apres) != chargee)
            fermerPanneau();
        return;
    }
    myPrimaryKey = cle;
    publier(myPrimaryKey, kTable, QStringLiteral("MODIFIER"));
    // The seat's new version, for the next save.
    rechargerSieges(cle);
    fermerPanneau();
}

bool F3_Inscriptions::executerProcedureSupprimer()
{
    // Needs a selected seat, which supprimerInscription has checked.
    return app()->superDataBus()->executerProcedure(
        QStringLiteral("pLmdDelIexamen"), {{QStringLiteral("ieentkey"), inscritEOD_.selectedObject()->valueForKey(QStringLiteral("ieentKey"))},
                                           {QStringLiteral("onforce"), QStringLiteral("N")}});
}

void F3_Inscriptions::supprimerInscription()
{
    if (!examenPourEcriture(*examenEOD_))
        return;
    const orm::RecordPtr s = inscritChoisi();
    if (!s)
        return;
    const auto v = [&](const char* k) { return texteDe(s->valueForKey(QLatin1String(k))); };
    if (!confirmer(QStringLiteral("CONFIRMATION"), QStringLiteral("Voulez-vous VRAIMENT supprimer cet Inscrit : %1 ?")
                                                       .arg(QStringLiteral("%1 %2 %3").arg(v("etudNumero"), v("ieentNom"), v("ieentPrenom")))))
        return;
    // Set before the procedure runs, so it holds this key even when the deletion fails; nothing is
    // published in that case.
    myPrimaryKey = s->valueForKey(QStringLiteral("ieentKey"));
    if (!executerProcedureSupprimer())
        return;
    publier(myPrimaryKey, kTable, QStringLiteral("SUPPRIMER"));
}

void F3_Inscriptions::fermerPanneau()
{
    // Hiding a QDialog does not emit rejected, so the handler connected in the constructor does
    // not run and the lists must be unlocked here.
    panel_->hide();
    app()->setTVEnabled(true);
}

bool F3_Inscriptions::windowShouldClose()
{
    // Reached from the rejected signal, which ignores the answer, and from eventFilter, which
    // hands it to fermetureRefusee.
    app()->setTVEnabled(true);
    return TVSetEnabled;
}

bool F3_Inscriptions::eventFilter(QObject* watched, QEvent* event)
{
    // A refused close is consumed here; other events go on to QObject.
    return fermetureRefusee(watched, event, panel_, [this] { return windowShouldClose(); }) || QObject::eventFilter(watched, event);
}

void F3_Inscriptions::tableViewSelectionDidChange(ui::TableView* tbv)
{
    const QList<int> rows = tbv->selectedRowIndexes();
    // -1 stands for no selection; with several rows, the first one reported is kept.
    myIndex = rows.isEmpty() ? -1 : rows.first();
}

void F3_Inscriptions::tableViewColumnDidMove(ui::TableView* tbv) { tbv->sortByColumnOrder(); }
