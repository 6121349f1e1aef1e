/*
 * Shows the seats of one examination, takes marks and absences, and writes them back through a
 * stored procedure. executerNotification reads the request; validerEtape0 fetches the examination
 * and its seats, and validerEtape1 draws them into three matrices that share one row number. Row i
 * of each matrix is myDataArray[i], so the two must be refilled together unless the seats keep
 * their order. A save goes from sauverMatrice or quitterMatrice through sauverBilanExamen, which
 * checks the right, builds the chain and calls the procedure. yaDuChangement marks unsaved typing;
 * yaEuSauvegarde decides what is reported when the sheet closes.
 */
#include "OBPVDetailExamen.h"

#include "FenetresJury.h"
#include "GrilleJuryBase.h"
#include "Superviseur.h"
#include "VersionsChargees.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui/ScrollLink.h"
#include "ui_OBPVDetailExamen.h"

#include <QDialog>
#include <QKeyEvent>
#include <QScrollBar>

using ui::Alert;
using ui::AlertAnswer;

namespace {

const QSize kCelluleLigne(320, 20), kCelluleNote(80, 20), kCelluleChoix(50, 20);

Superviseur* app() { return Superviseur::superviseur(); }
QString texteDe(const QVariant& v) { return app()->recupererChaine(v); }

// Only the OUI button gives true; any other answer is a refusal, so callers can simply stop on
// false.
bool demander(const QString& message)
{
    return Alert::run(QStringLiteral("Confirmation"), message, QStringLiteral("OUI"), QStringLiteral("NON")) == AlertAnswer::Default;
}

void preparer(ui::CellMatrix* m, ui::CellKind kind, const QSize& taille, int colonnes)
{
    m->setCellKind(kind);
    m->setCellSize(taille);
    m->setIntercellSpacing(QSize(1, 1));
    // Columns are added up to the number asked for and never removed, so a matrix that already has
    // enough is left as it is.
    while (m->numberOfColumns() < colonnes)
        m->addColumn();
    m->sizeToCells();
}

} // namespace

OBPVDetailExamen::OBPVDetailExamen(QObject* parent) : ControleurMatrice(parent)
{
    form_ = std::make_unique<Ui::OBPVDetailExamen>();
    // Built without a parent, so nothing in Qt's ownership tree frees it: the destructor does.
    panel_ = new QDialog;
    form_->setupUi(panel_);
    panel_->installEventFilter(this);
    preparer(form_->ligneMatrix, ui::CellKind::TextField, kCelluleLigne, 1);
    preparer(form_->noteMatrix, ui::CellKind::TextField, kCelluleNote, 1);
    preparer(form_->positionMatrix, ui::CellKind::Button, kCelluleChoix, 4);
    limiterMatrix_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, panel_);
    limiterMatrix_->setObjectName(QStringLiteral("limiterMatrix"));
    // The tags are what limiterLignes and e0_ChercherEtudiantsPourExamen read. Each equals its
    // column, which lets limiterLignes use a remembered tag as a column to select.
    limiterMatrix_->addCell(0, 0, QStringLiteral("Toutes les places"), 0);
    limiterMatrix_->addCell(0, 1, QStringLiteral("Une ligne par etudiant"), 1);
    limiterMatrix_->selectCellAtRow(0, 0);
    form_->limiterLayout->insertWidget(1, limiterMatrix_);

    connect(limiterMatrix_, &ui::Matrix::action, this, [this](QAbstractButton*) { limiterLignes(); });
    connect(form_->positionMatrix, &ui::CellMatrix::action, this, &OBPVDetailExamen::executerChangementPourLigne);
    connect(form_->sauverButton, &QPushButton::clicked, this, &OBPVDetailExamen::sauverMatrice);
    connect(form_->quitterButton, &QPushButton::clicked, this, &OBPVDetailExamen::quitterMatrice);
}

OBPVDetailExamen::~OBPVDetailExamen()
{
    // The registered handler captures this, so it must leave the notification centre before the
    // object is gone.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    delete panel_;
}

ui::CellMatrix* OBPVDetailExamen::ligneMatrix() const { return form_->ligneMatrix; }
ui::CellMatrix* OBPVDetailExamen::noteMatrix() const { return form_->noteMatrix; }
ui::CellMatrix* OBPVDetailExamen::positionMatrix() const { return form_->positionMatrix; }
QPushButton* OBPVDetailExamen::sauverButton() const { return form_->sauverButton; }
QPushButton* OBPVDetailExamen::quitterButton() const { return form_->quitterButton; }
QScrollArea* OBPVDetailExamen::ligneView() const { return form_->ligneView; }
QScrollArea* OBPVDetailExamen::choixView() const { return form_->choixView; }

void OBPVDetailExamen::load()
{
    myWRef = 600.0f;
    myHRef = 460.0f;
    // Marks stay closed until validerEtape1 has drawn the seats they belong to.
    form_->noteMatrix->setEnabled(false);
    form_->sauverButton->setEnabled(false);
    form_->quitterButton->setEnabled(true);
    mySemestre = 0;
    estSemestriel = true;
    estMonoSemestre = true;
}

void OBPVDetailExamen::loadNotifications()
{
    // A mark typed in a cell is a change; scrolling the marks scrolls the row header.
    connect(form_->noteMatrix->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] { textDidChange(); });
    // The link goes one way: the marks lead and the row header follows.
    connect(form_->choixView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { positionnerMatrices(); });
}

// Kept apart from loadNotifications, so that a sheet answers the element detail's requests only if
// its owner also calls this one.
void OBPVDetailExamen::loadNotificationsBilan()
{
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("byOBPVDetailEcToOBPVDetailExamen"), nullptr,
                                                                [this](const foundation::Notification& n) { executerNotification(n); });
}

void OBPVDetailExamen::executerNotification(const foundation::Notification& n)
{
    // A request that arrives while the sheet is open is dropped, so it cannot replace marks being
    // typed.
    if (panel_->isVisible())
        return;
    // A key missing from the message reads as 0: no Mode means mode 0, and no Detail means every
    // student of the examination.
    const auto entier = [&](const char* cle) { return n.userInfo.value(QLatin1String(cle)).toInt(); };
    mySemestre = entier("Semestre");
    myEentKey = entier("EentKey");
    estSemestriel = entier("EstSemestriel") != 0;
    estMonoSemestre = entier("EstMonoSemestre") != 0;
    leMode = entier("Mode");
    leDetail = entier("Detail");
    // Emptied in any mode other than 1, so the lock of an earlier opening is not sent with the
    // saves of this one.
    verrou = leMode == 1 ? n.userInfo.value(QStringLiteral("Verrou")).toMap() : QVariantMap();
    validerEtape0();
    // The server gone while loading (said once): back where it was opened from.
    if (connexionAuServeurPerdue()) {
        // Both ways back mirror quitterMatrice: mode 0 gives the main view its hand again, and the
        // other modes answer with an empty array, the same answer as a sheet closed without a
        // save.
        if (leMode == 0)
            app()->setTVEnabled(true);
        else
            foundation::NotificationCenter::defaultCenter().post(QStringLiteral("byOBPVDetailExamenToOBPVDetailEc"), this,
                                                                 {{QStringLiteral("Array"), QVariantList{}}});
        return;
    }
    // Draws what validerEtape0 left in myDataArray; the panel is shown only once the rows are
    // complete.
    validerEtape1();
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

// Forgets the state of the previous sheet and reads the data again, without touching the rows on
// screen. validerEtape1 must follow to bring them level with myDataArray.
void OBPVDetailExamen::validerEtape0()
{
    yaEuSauvegarde = false;
    yaDuChangement = false;
    form_->sauverButton->setEnabled(false);
    form_->quitterButton->setEnabled(true);
    form_->noteMatrix->setEnabled(false);
    form_->positionMatrix->setEnabled(true);
    // The examination comes first: it sets leType, which decides how the seats fetched next are
    // sorted.
    e0_InitialiserOutils();
    e0_ChercherEtudiantsPourExamen();
}

void OBPVDetailExamen::e0_InitialiserOutils()
{
    examenEOD_.setObjectArray(app()->superDataBus()->fetchSansMessageEntityName(
        QStringLiteral("VrelExamenEntete"), orm::Qualifier::parse(QStringLiteral("eentKey = %d"), {myEentKey}), {}));
    // With no examination found the record is null: the title then shows empty values and leType
    // falls to 0, which sorts and labels by name.
    const orm::RecordPtr r = examenEOD_.displayedObjects().value(0);
    const auto v = [&](const char* k) { return r ? texteDe(r->valueForKey(QLatin1String(k))) : QString(); };
    const QString suite = QStringLiteral("%1 %2 - Coeff. : %3 - %4").arg(v("eeltCode"), v("eentEpreuve"), v("eentCoefficient"), v("eentLibelle"));
    // suite goes in last, so a percent sign inside an examination's label is not taken for a place
    // marker.
    panel_->setWindowTitle(estSemestriel || estMonoSemestre
                               ? QStringLiteral("Examen (Semestre %1)   :   %2").arg(mySemestre).arg(suite)
                               : QStringLiteral("Examen   :   %1").arg(suite));
    leType = r ? r->valueForKey(QStringLiteral("eentTraite")).toInt() : 0;
}

void OBPVDetailExamen::e0_ChercherEtudiantsPourExamen()
{
    QString format = QStringLiteral("eentKey = %d and ieentValidite != 'N'");
    QVariantList args = {myEentKey};
    // A positive leDetail narrows the sheet to one student; 0 keeps all the valid seats.
    if (leDetail > 0) {
        format += QStringLiteral(" and toVrelInscriptionEtudiant.etudNumero = %d");
        args << leDetail;
    }
    // Type 3 is listed by place and anonymity number, in step with the row labels of
    // e1_InitialiserLignes, which then show no name. The other types are sorted by name and first
    // name.
    const orm::SortOrderings tri = leType == 3
                                       ? orm::SortOrderings{orm::SortOrdering::ascending(QStringLiteral("ieentPlace")),
                                                            orm::SortOrdering::ascending(QStringLiteral("ieentAnonymat"))}
                                       : orm::SortOrderings{orm::SortOrdering::ascending(QStringLiteral("ieentNom")),
                                                            orm::SortOrdering::ascending(QStringLiteral("ieentPrenom"))};
    QList<orm::RecordPtr> sieges =
        app()->superDataBus()->fetchEntityName(QStringLiteral("VrelInscriptionExamen"), orm::Qualifier::parse(format, args), tri);
    QAbstractButton* limite = limiterMatrix_->selectedCell();
    // Walking backwards keeps the indexes still to visit correct after a removal. For students 7,
    // 7, 7, 9 the last pair differs, then index 2 and index 1 go, leaving 7, 9. With no seat or a
    // single one the loop is not entered.
    if (limite && ui::Matrix::tag(limite) == 1) {
        // Of each run of consecutive seats of one student, the first only.
        for (int i = int(sieges.size()) - 2; i >= 0; --i)
            if (sieges[i + 1]->valueForKey(QStringLiteral("etudNumero")) == sieges[i]->valueForKey(QStringLiteral("etudNumero")))
                sieges.removeAt(i + 1);
    }
    // Remembers the choice these seats were loaded with; limiterLignes compares with it and
    // returns to it when the user declines the reload.
    limiteChoisie_ = limite ? ui::Matrix::tag(limite) : 0;
    etudiantEOD_.setSortOrderings(tri);
    etudiantEOD_.setObjectArray(sieges);
    // The displayed order becomes the row order. Drawing, saving and reporting all index this list
    // by matrix row.
    myDataArray = etudiantEOD_.displayedObjects();
}

// Redraws all the rows from myDataArray without fetching. It is also called alone after a refused
// save, once the seats have been read again.
void OBPVDetailExamen::validerEtape1()
{
    QWidget* ligneVue = form_->ligneView->widget();
    QWidget* choixVue = form_->choixView->widget();
    nettoyerMatriceLigne(form_->ligneMatrix, ligneVue, myHRef, 1);
    nettoyerMatriceLigne(form_->noteMatrix, choixVue, myHRef, 1);
    nettoyerMatriceLigne(form_->positionMatrix, choixVue, myHRef, 4);
    // Row 0 is not added by e1_InitialiserLignes, so its buttons are cleared here; otherwise an
    // examination without seats would keep the choice of the previous one.
    for (int c = 0; c < 4; ++c)
        form_->positionMatrix->cellAt(0, c).setState(0);
    e1_InitialiserLignes();
    dimensionnerMatriceLigne(form_->ligneMatrix, ligneVue, myHRef);
    dimensionnerMatriceLigne(form_->noteMatrix, choixVue, myHRef);
    dimensionnerMatriceLigne(form_->positionMatrix, choixVue, myHRef);
    // The marks and their choices side by side, level with the row header.
    form_->positionMatrix->move(form_->noteMatrix->x() + form_->noteMatrix->width() + 10, form_->noteMatrix->y());
    // The scrolled widget must reach past the choices, which now stand to the right of the marks,
    // or they would be cut off.
    choixVue->resize(form_->positionMatrix->x() + form_->positionMatrix->width() + 5, choixVue->height());
    ligneVue->resize(form_->ligneMatrix->width(), ligneVue->height());
    for (ui::CellMatrix* m : {form_->ligneMatrix, form_->noteMatrix, form_->positionMatrix})
        rafraichirMatrice(m);
    // Of the four choices only an incident shows as a pressed button on opening. The two absences
    // are told by the abbreviation in the mark cell.
    for (int i = 0; i < myDataArray.size(); ++i)
        if (myDataArray[i]->valueForKey(QStringLiteral("ieentAbsence")).toInt() == 3)
            form_->positionMatrix->cellAt(i, 3).setState(1);
    form_->noteMatrix->setEnabled(true);
}

void OBPVDetailExamen::e1_InitialiserLignes()
{
    const QString abs = app()->abreviationAbsence(), abj = app()->abreviationAbsenceJustifiee(), inc = app()->abreviationIncident();
    QFont police = form_->ligneMatrix->font();
    for (int i = 0; i < myDataArray.size(); ++i) {
        const orm::RecordPtr s = myDataArray[i];
        const auto v = [&](const char* k) { return s->valueForKey(QLatin1String(k)); };
        const QString libelle = leType == 3 ? QStringLiteral("%1 - %2").arg(texteDe(v("ieentPlace")), texteDe(v("ieentAnonymat")))
                                            : QStringLiteral("%1 - %2 - %3 %4").arg(i + 1).arg(texteDe(v("etudNumero")), texteDe(v("ieentNom")),
                                                                                           texteDe(v("ieentPrenom")));
        // The first row is already there after the cleaning, so rows are added from the second
        // seat on: three seats, two additions.
        if (i > 0)
            for (ui::CellMatrix* m : {form_->ligneMatrix, form_->noteMatrix, form_->positionMatrix})
                ajouterLigneAMatrice(m);
        ui::MatrixCell entete = form_->ligneMatrix->cellAt(i, 0);
        entete.setText(libelle);
        // recupererNotes reads this tag back as the first value of each line it reports.
        entete.setTag(v("idiplNumero").toInt());
        initialiserCellule(entete, police, Qt::white, Qt::black, false, false);

        QString note = texteDe(v("ieentNoteDefinitive"));
        int resultat = 0;
        // Stored codes 1, 2 and 3 become results -1, -2 and -3. An absence replaces the stored
        // mark by its abbreviation, while an incident keeps the mark beside it.
        switch (v("ieentAbsence").toInt()) {
        case 1: note = abs; resultat = -1; break;
        case 2: note = abj; resultat = -2; break;
        case 3: resultat = -3; break;
        default: break;
        }
        profilerCellule(form_->noteMatrix->cellAt(i, 0), myEentKey, note, resultat, v("ieentKey"));

        const QString titres[4] = {QString(), abs, abj, inc};
        for (int c = 0; c < 4; ++c) {
            ui::MatrixCell b = form_->positionMatrix->cellAt(i, c);
            // Row and choice in one number: row 12, column 3 gives 123.
            b.setTag(10 * i + c);
            b.setText(titres[c]);
            b.setState(c == 3 && v("ieentAbsence").toInt() == 3 ? 1 : 0);
        }
    }
}

// Draws one mark cell. The background comes from type first (white when positive, grey otherwise),
// then a negative resultat overrides it: -1 absence, -2 justified absence, -3 incident.
void OBPVDetailExamen::profilerCellule(ui::MatrixCell cellule, int type, const QString& valeur, int resultat, const QVariant& cle)
{
    cellule.setText(QString());
    // The seat's key travels in the tag, and construireChaine sends it back to say which seat the
    // mark belongs to.
    cellule.setTag(cle.toInt());
    QColor fond = type > 0 ? QColor(Qt::white) : QColor(Qt::lightGray);
    if (resultat == -1)
        fond = QColor(244, 243, 137);
    else if (resultat == -2)
        fond = QColor(179, 255, 226);
    else if (resultat == -3)
        fond = QColor(Qt::magenta);
    if (!valeur.isEmpty())
        cellule.setText(valeur);
    // The first flag passed below is off for an absence. executerChangementPourLigne switches the
    // same flag on for columns 0 and 3 and off for 1 and 2.
    const bool absent = valeur == app()->abreviationAbsence() || valeur == app()->abreviationAbsenceJustifiee();
    initialiserCellule(cellule, form_->noteMatrix->font(), fond, Qt::black, !absent, false);
}

void OBPVDetailExamen::limiterLignes()
{
    QAbstractButton* limite = limiterMatrix_->selectedCell();
    const int choix = limite ? ui::Matrix::tag(limite) : 0;
    // Choosing the current limit again reloads nothing. This also ends the call at once if putting
    // the old choice back below fires the action again.
    if (choix == limiteChoisie_)
        return;
    // Reloading drops what was typed since the last save: the user says so first.
    if (yaDuChangement &&
        !demander(QStringLiteral("Les changements non enregistres seront perdus.\nVoulez-vous recharger la feuille ?"))) {
        limiterMatrix_->selectCellAtRow(0, limiteChoisie_);
        return;
    }
    // Set aside because validerEtape0 clears it.
    const bool sauvegarde = yaEuSauvegarde;
    validerEtape0();
    validerEtape1();
    // A save made before the reload is still to be reported on quitting.
    yaEuSauvegarde = sauvegarde;
}

bool OBPVDetailExamen::incidentSurLigne(int row) const { return form_->positionMatrix->cellAt(row, 3).state() != 0; }

// Applies a click on one of the four choices to the mark beside it. The buttons for absences only
// prepare the cell: what is saved as an absence is the abbreviation written there, whereas an
// incident is read from its button.
void OBPVDetailExamen::executerChangementPourLigne(int row, int column)
{
    ui::MatrixCell m = form_->noteMatrix->cellAt(row, 0);
    if (!m.isValid())
        return;
    // One choice per line.
    for (int c = 0; c < 4; ++c)
        form_->positionMatrix->cellAt(row, c).setState(c == column ? 1 : 0);
    yaDuChangement = true;
    form_->sauverButton->setEnabled(true);
    const QString abs = app()->abreviationAbsence(), abj = app()->abreviationAbsenceJustifiee();
    const QString texte = texteDe(m.text());
    if (column == 0 || column == 3) {
        // A line taken out of absence loses the abbreviation, or it would be saved absent again.
        if (texte == abs || texte == abj)
            m.setText(QString());
        m.setAppearance(m.font(), m.background(), m.textColor(), true, false);
        // Puts the user on the mark, ready to type it. An incident keeps its mark, so column 3
        // comes this way too.
        form_->noteMatrix->setCurrentIndex(form_->noteMatrix->model()->index(row, 0));
        return;
    }
    // Only a typed mark is worth a question: an empty cell, or a change from one absence to the
    // other, goes through without one.
    if (texte != abs && texte != abj && !texte.isEmpty() && !demander(QStringLiteral("Etes-vous sur de vouloir Effacer la Note ?")))
        return;
    m.setAppearance(m.font(), m.background(), m.textColor(), false, false);
    // This text is the absence itself: construireChaine turns it into code 1 or 2 and sends no
    // mark with it.
    m.setText(column == 1 ? abs : abj);
}

void OBPVDetailExamen::textDidChange()
{
    yaDuChangement = true;
    form_->sauverButton->setEnabled(true);
}

void OBPVDetailExamen::positionnerMatrices()
{
    form_->ligneView->verticalScrollBar()->setValue(form_->choixView->verticalScrollBar()->value());
}

// Builds one text for all the rows, key$code$mark$ for each, closed by one more $. Seat 501 with
// mark 12 and seat 502 absent give 501$0$12$502$1$$$. A chain that succeeds holds at least the
// final $, so an empty text can only mean a refusal.
QString OBPVDetailExamen::construireChaine()
{
    const QString abs = app()->abreviationAbsence(), abj = app()->abreviationAbsenceJustifiee();
    const orm::RecordPtr examen = examenEOD_.displayedObjects().value(0);
    const QVariant base = examen ? examen->valueForKey(QStringLiteral("eentNoteBase")) : QVariant();
    QString chaine;
    // Bounded by the seats as well as by the rows: the matrix keeps its first row when there is no
    // seat, and that row must not be sent.
    for (int r = 0; r < form_->noteMatrix->numberOfRows() && r < myDataArray.size(); ++r) {
        ui::MatrixCell m = form_->noteMatrix->cellAt(r, 0);
        const QString texte = texteDe(m.text()).trimmed();
        int code = texte == abs ? 1 : texte == abj ? 2 : 0;
        // The mark is converted before the checks below, so they judge the value that is sent and
        // not the characters typed.
        QString note = code ? QString() : app()->conversions().recupererNotePourBase(texte);
        // An incident takes precedence over the code found in the text, and the mark stays: seat
        // 501 with mark 8 gives 501$3$8$.
        if (incidentSurLigne(r))
            code = 3;
        // Checked before anything is written: a mark within the base, or nothing.
        if (!note.isEmpty() && !KVAConversions::noteValide(note, base)) {
            // The row number is filled in first and the texts in a single call, so a percent sign
            // typed in the cell is shown as it is.
            Alert::run(QStringLiteral("ATTENTION"),
                       QStringLiteral("Ligne %1 (%2) : \"%3\" n'est ni une note de 0 a %4 ni une absence (%5, %6) !")
                           .arg(r + 1)
                           .arg(form_->ligneMatrix->cellAt(r, 0).text(), texte, texteDe(base), abs, abj),
                       QStringLiteral("OK"));
            // Leaves the user on the cell to correct; nothing has been sent at this point.
            form_->noteMatrix->setCurrentIndex(form_->noteMatrix->model()->index(r, 0));
            return {};
        }
        // Both databases keep two decimals: a third would be stored differently by each.
        if (!note.isEmpty() && !KVAConversions::auPlusDeuxDecimales(note)) {
            Alert::run(QStringLiteral("ATTENTION"),
                       QStringLiteral("Ligne %1 (%2) : \"%3\" a plus de deux decimales !").arg(r + 1).arg(form_->ligneMatrix->cellAt(r, 0).text(), texte),
                       QStringLiteral("OK"));
            form_->noteMatrix->setCurrentIndex(form_->noteMatrix->model()->index(r, 0));
            return {};
        }
        chaine += QStringLiteral("%1$%2$%3$").arg(QString::number(m.tag()), QString::number(code), note);
    }
    return chaine + QLatin1Char('$');
}

// Checked when the marks are written, not only when the sheet opened: the right may have been taken
// back meanwhile. The examinations tab's sheet needs the examinations right or to be the
// examination's responsible person; the jury's sheet needs the jury right.
bool OBPVDetailExamen::peutSauver() const
{
    bool droit = false;
    if (leMode == 0) {
        const orm::RecordPtr examen = examenEOD_.displayedObjects().value(0);
        const qlonglong persId = examen ? examen->valueForKey(QStringLiteral("persId")).toLongLong() : 0;
        // Without a responsible person persId is 0 and only the examinations right counts.
        droit = app()->aDroitPourAction(QStringLiteral("ddipExamens")) || (persId > 0 && app()->aDroitPourExamen(persId));
    } else {
        droit = app()->aDroitPourAction(QStringLiteral("ddipBilan"));
    }
    if (!droit)
        Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"), QStringLiteral("OK"));
    return droit;
}

// Runs the stages of a save in order and stops at the first refusal. The right comes first, so a
// user who may only read is not asked to correct marks. The flags are left to the callers.
bool OBPVDetailExamen::sauverBilanExamen()
{
    if (!peutSauver())
        return false;
    const QString chaine = construireChaine();
    return !chaine.isEmpty() && executerProcedureSauverBilanExamen(chaine);
}

bool OBPVDetailExamen::executerProcedureSauverBilanExamen(const QString& chaine)
{
    // The versions are those of the seats as loaded, so they must be taken before the new fetch
    // below replaces myDataArray.
    QVariantMap a{{QStringLiteral("eentkey"), myEentKey},
                  {QStringLiteral("eentchaine"), app()->recupererChaine(chaine)},
                  {QStringLiteral("versionchaine"), chaineDesVersions(myDataArray)}};
    // The lock's entries become further arguments of the procedure; outside mode 1 the map is
    // empty and adds nothing.
    for (auto i = verrou.cbegin(); i != verrou.cend(); ++i)
        a.insert(i.key(), i.value());
    // The seats as loaded, by key: one another user removed since (an identification) is named.
    QHash<qlonglong, QString> charges;
    // Filled before the call, while myDataArray still holds the seats that were on screen.
    for (const orm::RecordPtr& s : myDataArray)
        charges.insert(s->valueForKey(QStringLiteral("ieentKey")).toLongLong(),
                       QStringLiteral("%1 %2 (%3)").arg(texteDe(s->valueForKey(QStringLiteral("ieentNom"))), texteDe(s->valueForKey(QStringLiteral("ieentPrenom"))),
                                                        texteDe(s->valueForKey(QStringLiteral("etudNumero"))))
                           .simplified());
    KVADataBusOC* bus = app()->superDataBus();
    // The two codes listed are those answered by the alert further down, which can name the
    // students concerned.
    const bool fait = bus->executerProcedure(QStringLiteral("pLmdUpdIexamenSaisie"), a, QString(), {QStringLiteral("ORA-20876"), QStringLiteral("ORA-01403")});
    // Read before the next fetch, which goes through the same bus.
    const QString erreur = fait ? QString() : bus->myExecutedProcResult().value(QStringLiteral("Erreur")).toString();
    // The seats as now stored: their new versions for the next save; after a refusal, what
    // another user saved since they were loaded, shown in place of what was typed.
    e0_ChercherEtudiantsPourExamen();
    if (erreur.startsWith(QLatin1String("ORA-20876")) || erreur.startsWith(QLatin1String("ORA-01403"))) {
        // What remains is what has disappeared: seats 11, 12 and 13 loaded, then 11 and 13 found
        // again, leave 12 to be named.
        for (const orm::RecordPtr& s : myDataArray)
            charges.remove(s->valueForKey(QStringLiteral("ieentKey")).toLongLong());
        QStringList retires = charges.values();
        // A hash gives its values in no fixed order; sorting keeps the message stable.
        retires.sort();
        Alert::run(QStringLiteral("ERREUR..."),
                   retires.isEmpty() ? QStringLiteral("Une place de l'examen a été retirée par un autre utilisateur depuis le chargement : rien n'est "
                                                      "enregistré. Saisissez de nouveau.")
                                     : QStringLiteral("La place de %1 a été retirée par un autre utilisateur depuis le chargement : rien n'est "
                                                      "enregistré. Saisissez de nouveau.")
                                           .arg(retires.join(QStringLiteral(", "))),
                   QStringLiteral("OK"));
    }
    // A refusal by the procedure redraws the sheet from the fresh seats, so there is no typing
    // left to save. After a success the cells stay as typed and only myDataArray has changed.
    if (!fait) {
        validerEtape1();
        yaDuChangement = false;
        form_->sauverButton->setEnabled(false);
    }
    return fait;
}

// The flags move only after a successful save. When a mark is rejected by construireChaine, the
// change stays pending and the save button stays on, so the user can correct it and try again.
void OBPVDetailExamen::sauverMatrice()
{
    if (!demander(QStringLiteral("Etes-vous sur de vouloir Enregistrer les Changements ?")) || !sauverBilanExamen())
        return;
    yaEuSauvegarde = true;
    yaDuChangement = false;
    form_->sauverButton->setEnabled(false);
}

// Reports the rows as they stand on screen, with the negative codes also used by profilerCellule,
// not the 1, 2, 3 of the saved chain. An incident with mark 8 gives the diploma tag, "8" and -3.
QVariantList OBPVDetailExamen::recupererNotes() const
{
    const QString abs = app()->abreviationAbsence(), abj = app()->abreviationAbsenceJustifiee();
    QVariantList notes;
    for (int r = 0; r < form_->noteMatrix->numberOfRows() && r < myDataArray.size(); ++r) {
        const QString texte = form_->noteMatrix->cellAt(r, 0).text();
        int code = texte == abs ? -1 : texte == abj ? -2 : 0;
        if (incidentSurLigne(r))
            code = -3;
        notes << QVariant(QVariantList{form_->ligneMatrix->cellAt(r, 0).tag(), texte, code});
    }
    return notes;
}

void OBPVDetailExamen::quitterMatrice()
{
    // A false answer leaves the sheet open with everything in place. The save offered here is the
    // same as the button's, with its checks.
    if (!quitterApresQuestion(yaDuChangement, [this] { return sauverBilanExamen(); }, yaEuSauvegarde))
        return;
    // Hidden and not destroyed, since the same panel serves the next request. It is hidden before
    // the message goes out because executerNotification ignores requests while it is visible.
    panel_->hide();
    if (leMode == 0)
        app()->setTVEnabled(true);
    else
        foundation::NotificationCenter::defaultCenter().post(
            QStringLiteral("byOBPVDetailExamenToOBPVDetailEc"), this,
            {{QStringLiteral("Array"), yaEuSauvegarde ? recupererNotes() : QVariantList{}}});
    // The trace and the refresh of the other modules concern stored data, so they are skipped when
    // nothing was saved.
    if (yaEuSauvegarde) {
        app()->repercuterMouchard(QString::number(myEentKey), QStringLiteral("VREL_EXAMEN_ENTETE"), QStringLiteral("SAISIR"));
        app()->mettreAJourLesAutresModules(QStringLiteral("VREL_INSCRIPTION_EXAMEN"));
    }
}

// The close box and Escape never close the sheet: only the quit button does, with its question.
bool OBPVDetailExamen::eventFilter(QObject* watched, QEvent* event)
{
    // A refused closing stops here as handled; other events go on to the base class.
    return fermetureRefusee(panel_, watched, event) || ControleurMatrice::eventFilter(watched, event);
}
