/*
 * Shows one student's line for one element and lets the jury change its marks, own formula and
 * jury points, recompute the session result and save it. An opening notification supplies the
 * keys, then four steps run in order: fields and examinations, headers, blank cells, values from
 * the database. Header and value matrices share column numbers: 0 and 1 are the sessions, and from
 * 2 on a header tag of -2 marks an examination element and a positive tag is an examination key. A
 * recomputation reads the line back from these matrices and posts the result to the grid at once.
 * A save turns the same cells into "$"-separated chains for one stored procedure, then reruns the
 * four steps so that the screen shows what was stored.
 */
#include "OBPVDetailEtudiant.h"

#include "CalculDetailEc.h"
#include "KVAConversions.h"
#include "OBPVDetailEc.h"
#include "GrilleJuryBase.h"
#include "Superviseur.h"
#include "UtilFormules.h"
#include "UtilPhoto.h"
#include "VersionsJury.h"
#include "access/Qualifier.h"
#include "ui/Alert.h"
#include "ui/ScrollLink.h"
#include "ui/ViewSwapper.h"
#include "ui_OBPVDetailEtudiant.h"

#include <QScrollBar>

using ui::Alert;
using ui::AlertAnswer;

namespace {

Superviseur* app() { return Superviseur::superviseur(); }
QString texteDe(const QVariant& v) { return app()->recupererChaine(v); }

// An absence code takes precedence over the mark, so whatever mark is stored with it is not shown.
// The abbreviations written here are the texts construireChaines turns back into codes 1 and 2.
QString texteDeNote(const QVariant& note, int absence)
{
    if (absence == 1)
        return app()->abreviationAbsence();
    if (absence == 2)
        return app()->abreviationAbsenceJustifiee();
    return texteDe(note);
}

} // namespace

OBPVDetailEtudiant::OBPVDetailEtudiant(QObject* parent) : ControleurMatrice(parent)
{
    form_ = std::make_unique<Ui::OBPVDetailEtudiant>();
    conteneur_ = new QWidget(nullptr, Qt::Window);
    form_->setupUi(conteneur_);
    // Both matrices get the same cell width and spacing, so that a header stays above its value
    // once the horizontal scroll bars are linked.
    for (auto [m, taille] : {std::pair{form_->colonneMatrix, QSize(96, 29)}, std::pair{form_->choixMatrix, QSize(96, 20)}}) {
        m->setCellKind(ui::CellKind::TextField);
        m->setCellSize(taille);
        m->setIntercellSpacing(QSize(1, 1));
    }
    while (form_->colonneMatrix->numberOfRows() < 2)
        form_->colonneMatrix->addRow();
    form_->colonneMatrix->sizeToCells();
    form_->choixMatrix->sizeToCells();
    examenEOD_.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("leTri"))});
    // Every validated change recomputes the line.
    connect(form_->choixMatrix->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] { calculerLaLigne(); });
    // editingFinished also fires when the field merely loses focus. The modified flag keeps that
    // from recomputing the line, which would mark it as changed and enable saving although nothing
    // was typed.
    connect(form_->odetailTFormule2, &QLineEdit::editingFinished, this, [this] {
        if (form_->odetailTFormule2->isModified())
            calculerLaLigne();
        form_->odetailTFormule2->setModified(false);
    });
    connect(form_->odetailTJuryApres, &QLineEdit::editingFinished, this, [this] {
        if (form_->odetailTJuryApres->isModified())
            calculerLaLigne();
        form_->odetailTJuryApres->setModified(false);
    });
    connect(form_->sauverButton, &QPushButton::clicked, this, &OBPVDetailEtudiant::sauverDetail);
    connect(form_->quitterButton, &QPushButton::clicked, this, &OBPVDetailEtudiant::quitterDetail);
    ui::linkScrollBars(form_->choixView->horizontalScrollBar(), form_->colonneView->horizontalScrollBar());
}

OBPVDetailEtudiant::~OBPVDetailEtudiant()
{
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // The views lent to the grid's swap views go back to the detail before it goes.
    for (QWidget* v : {form_->gaucheView, form_->droiteView})
        if (v->parentWidget() != conteneur_)
            v->setParent(conteneur_);
    // The photo panel lives in the detail's window: it goes first.
    toUtilPhoto.reset();
    // The window was created without a parent, so no other object deletes it. The two views go
    // with it as its children, which is why they had to be taken back first.
    delete conteneur_;
}

QWidget* OBPVDetailEtudiant::gaucheView() const { return form_->gaucheView; }
QWidget* OBPVDetailEtudiant::droiteView() const { return form_->droiteView; }
ui::CellMatrix* OBPVDetailEtudiant::colonneMatrix() const { return form_->colonneMatrix; }
ui::CellMatrix* OBPVDetailEtudiant::choixMatrix() const { return form_->choixMatrix; }
QLineEdit* OBPVDetailEtudiant::odetailTEtudiant() const { return form_->odetailTEtudiant; }
QLineEdit* OBPVDetailEtudiant::odetailTEc() const { return form_->odetailTEc; }
QLineEdit* OBPVDetailEtudiant::odetailTFormule1() const { return form_->odetailTFormule1; }
QLineEdit* OBPVDetailEtudiant::odetailTFormule2() const { return form_->odetailTFormule2; }
QLineEdit* OBPVDetailEtudiant::odetailTJuryAvant() const { return form_->odetailTJuryAvant; }
QLineEdit* OBPVDetailEtudiant::odetailTJuryApres() const { return form_->odetailTJuryApres; }
QPushButton* OBPVDetailEtudiant::sauverButton() const { return form_->sauverButton; }
QPushButton* OBPVDetailEtudiant::quitterButton() const { return form_->quitterButton; }

// Must run before the first opening notification: validerEtape0 uses the photo tool and the
// computations use the formula tool, neither with a null test.
void OBPVDetailEtudiant::load()
{
    myFormules = std::make_unique<UtilFormules>(app()->superDataBus());
    toUtilPhoto = std::make_unique<UtilPhoto>(conteneur_);
    myWRef = 435.0f;
    myHRef = 50.0f;
    form_->choixMatrix->setEnabled(true);
}

void OBPVDetailEtudiant::loadNotifications()
{
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("byOBPVMatriceToOBPVDetailEtudiant"), nullptr,
                                                                [this](const foundation::Notification& n) { executerNotification(n); });
    // The grid saved while the detail is shown: the student's row moved on with it.
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("byOBPVMatriceVersions"), nullptr,
                                                                [this](const foundation::Notification& n) {
                                                                    const QVariantMap v = n.userInfo.value(QStringLiteral("Versions")).toMap();
                                                                    // Updates just the students already held here. The
                                                                    // grid may send versions for other lines, and these
                                                                    // are not added to the detail's own map.
                                                                    for (auto i = v.cbegin(); i != v.cend(); ++i)
                                                                        if (versions.contains(i.key()))
                                                                            versions.insert(i.key(), i.value());
                                                                });
}

// Opens the detail on the student and element named by the grid. Everything the steps read
// (parity, keys, session, lock, versions) must be set before validerEtape0 is called.
void OBPVDetailEtudiant::executerNotification(const foundation::Notification& n)
{
    const auto entier = [&](const char* cle) { return n.userInfo.value(QLatin1String(cle)).toInt(); };
    // Keeps only the parity of the semester: 3 gives 1 and 4 gives 0. The queries below filter
    // their semester columns on this value.
    myParite = entier("Parite") % 2;
    myMrecKey = entier("MrecKey");
    // Any value other than 2, a missing one included, counts as session 1, so laSession - 1 is
    // always a valid session column.
    laSession = entier("Session") == 2 ? 2 : 1;
    // Two different numbers for the same student: leDetail serves for the photo, lEtudiant is the
    // key of the queries, the versions and the saved chains.
    leDetail = entier("EtudNumero");
    lEtudiant = entier("EtudIdipl");
    laNote = n.userInfo.value(QStringLiteral("Note")).toString();
    verrou = n.userInfo.value(QStringLiteral("Verrou")).toMap();
    versions = n.userInfo.value(QStringLiteral("Versions")).toMap();
    versions_jury::completer(versions, *app()->superDataBus(), lEtudiant, app()->anneeReference(), myParite);
    // Cleared because validerEtape0 sets it only when it finds a registration. Otherwise
    // validerEtape3 would query with the key left by the element opened before.
    myMecKey = 0;
    form_->odetailTEtudiant->setText(n.userInfo.value(QStringLiteral("EtudIdentite")).toString());
    validerEtape0();
    // The server gone while loading (said once): nothing more to read; its quit gives the grid back.
    if (!connexionAuServeurPerdue()) {
        validerEtape1();
        validerEtape2();
        validerEtape3();
    }
    affiche_ = true;
}

// Runs on opening and again after each save. It resets both change flags, so a caller that wants
// to remember a save must set yaEuSauvegarde after this step, as sauverDetail does.
void OBPVDetailEtudiant::validerEtape0()
{
    yaDuChangement = yaEuSauvegarde = false;
    form_->sauverButton->setEnabled(false);
    form_->quitterButton->setEnabled(true);
    if (gaucheSwapView && droiteSwapView) {
        gaucheSwapView->setContentView(form_->gaucheView);
        droiteSwapView->setContentView(form_->droiteView);
    } else {
        // Without the grid's views the detail shows in a window of its own.
        conteneur_->show();
        conteneur_->raise();
    }
    toUtilPhoto->afficherPhotoPourEtudiant(leDetail, form_->imageView);
    // The steps fill these fields only when they find a row, so without this clearing the previous
    // student's texts could remain. Jury fields left empty count as 0 in the computation.
    for (QLineEdit* champ : {form_->odetailTFormule1, form_->odetailTFormule2, form_->odetailTJuryAvant, form_->odetailTJuryApres, form_->odetailTEc})
        champ->clear();
    KVADataBusOC* bus = app()->superDataBus();
    const QVariantList args{lEtudiant, app()->anneeReference(), myParite, myMrecKey};
    const auto ecs = bus->fetchEntityName(
        QStringLiteral("VrelInscriptionEc"),
        orm::Qualifier::parse(QStringLiteral("idiplNumero = %d and fannKey = %d and imrecSemestre = %d and mrecKey = %d"), args), {});
    if (!ecs.isEmpty()) {
        const orm::RecordPtr e = ecs.first();
        myMecKey = e->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionEc.mecKey")).toInt();
        form_->odetailTEc->setText(QStringLiteral("%1 - %2").arg(
            texteDe(e->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode"))),
            texteDe(e->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecLibelle")))));
        // The element's formula depends on the session being judged. It is cleaned the same way as
        // the student's own, since either can be handed to the parser by calculerLaLigne.
        form_->odetailTFormule1->setText(OBPVDetailEc::nettoyerFormule(texteDe(e->valueForKeyPath(
            laSession == 2 ? QStringLiteral("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecSession2")
                           : QStringLiteral("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecSession1")))));
    }
    const auto formules = bus->fetchEntityName(
        QStringLiteral("VrelInscriptionEcFormule"),
        orm::Qualifier::parse(QStringLiteral("idiplNumero = %d and fannKey = %d and imfoSemestre = %d and mrecKey = %d"), args), {});
    // With no row the own formula stays empty, and calculerLaLigne then falls back on the
    // element's formula.
    if (!formules.isEmpty())
        form_->odetailTFormule2->setText(OBPVDetailEc::nettoyerFormule(
            texteDe(formules.first()->valueForKey(laSession == 2 ? QStringLiteral("imfoFormule2") : QStringLiteral("imfoFormule1")))));
    // A second session also takes the examinations of the first, because of the <= on laSession; a
    // first session sees its own alone.
    examenEOD_.setObjectArray(bus->fetchSansMessageEntityName(
        QStringLiteral("VVrelEcExamen"),
        orm::Qualifier::parse(QStringLiteral("mrecKey = %d and leSemestre = %d and laSession <= %d"), {myMrecKey, myParite, laSession}), {}));
    // Base of each examination by its key, looked up by construireChaines to check a typed mark.
    // Emptied first so that no base from another element remains.
    bases_.clear();
    for (const orm::RecordPtr& x : examenEOD_.displayedObjects())
        bases_.insert(x->valueForKey(QStringLiteral("lExamen")).toInt(), x->valueForKey(QStringLiteral("laBase")));
}

// Brings both matrices back to their starting columns before rebuilding the headers.
// construireEntetes adds columns to what is there, so without the cleaning a second opening or a
// save would append to the old ones.
void OBPVDetailEtudiant::validerEtape1()
{
    ui::CellMatrix* const colonne = form_->colonneMatrix;
    ui::CellMatrix* const choix = form_->choixMatrix;
    nettoyerMatriceColonne(colonne, form_->colonneView->widget(), 2);
    nettoyerMatriceCentrale(choix, form_->choixView->widget(), myWRef, myHRef, 0, 0);
    OBPVDetailEc::construireEntetes(*this, colonne, choix, examenEOD_.displayedObjects());
    rafraichirMatrice(colonne);
}

// Gives each value cell a blank, read-only state with key 0. validerEtape3 then replaces the cells
// that have a row in the database and recognises the others by their tag still being 0.
void OBPVDetailEtudiant::validerEtape2()
{
    ui::CellMatrix* const choix = form_->choixMatrix;
    for (int c = 0; c < choix->numberOfColumns(); ++c)
        OBPVDetailEc::profiler(*this, choix->cellAt(0, c), form_->colonneMatrix->cellAt(0, c).tag(), QString(), 0, 0, false);
    // The widget around each matrix takes the matrix's new size, since the number of columns
    // changes with the element and the scroll areas depend on it.
    for (ui::CellMatrix* m : {form_->colonneMatrix, choix}) {
        m->sizeToCells();
        m->move(0, 0);
        m->parentWidget()->resize(m->size());
    }
    rafraichirMatrice(choix);
}

// Fills the line from three views: the session results with the jury points, the
// examination-element results, and the examination marks. Needs the headers of validerEtape1,
// whose tags decide which view a column is read from.
void OBPVDetailEtudiant::validerEtape3()
{
    KVADataBusOC* bus = app()->superDataBus();
    ui::CellMatrix* const choix = form_->choixMatrix;
    const QVariant an = app()->anneeReference();
    // Emptied with each load: the texts and versions kept here must be those of the marks now on
    // screen, as construireChaines compares against them.
    sieges_.clear();
    // The second session also leaves out laDispense 1. For such a student no row comes back, so
    // the session cells stay blank and the jury fields empty.
    QString format = QStringLiteral("fannKey = %d and laClef = %d and lUnite = %d and leSemestre = %d and ");
    format += laSession == 2 ? QStringLiteral("laDispense != 1 and laDispense != 3 and laDispense != 8 and laDispense != 9")
                             : QStringLiteral("laDispense != 3 and laDispense != 8 and laDispense != 9");
    for (const orm::RecordPtr& l :
         bus->fetchEntityName(QStringLiteral("VVrelBilanMatriceEcPlus"), orm::Qualifier::parse(format, {an, lEtudiant, myMecKey, myParite}), {})) {
        const QVariant clef = l->valueForKey(QStringLiteral("laClef"));
        const int dispense = l->valueForKey(QStringLiteral("laDispense")).toInt();
        const int etat = l->valueForKey(QStringLiteral("lEtat")).toInt();
        OBPVDetailEc::profiler(*this, choix->cellAt(0, 0), -1,
                               texteDeNote(l->valueForKey(QStringLiteral("laNote1")), l->valueForKey(QStringLiteral("lAbsence1")).toInt()), dispense,
                               clef, false);
        // When lEtat is 1 or 2, the second session's cell receives -5 in place of the student's
        // key. estBloquee and construireChaines test the cell's tag for that value to leave the
        // line alone.
        OBPVDetailEc::profiler(*this, choix->cellAt(0, 1), -1,
                               texteDeNote(l->valueForKey(QStringLiteral("laNote2")), l->valueForKey(QStringLiteral("lAbsence2")).toInt()), dispense,
                               etat == 1 || etat == 2 ? QVariant(-5) : clef, false);
        // Both jury fields start equal, so their difference is 0 until the second one is edited.
        // The first keeps the points already contained in the stored result.
        const QString jury = texteDe(l->valueForKey(QStringLiteral("lePointJury")));
        form_->odetailTJuryAvant->setText(jury);
        form_->odetailTJuryApres->setText(jury);
    }
    for (int c = 2; c < choix->numberOfColumns(); ++c) {
        ui::MatrixCell entete = form_->colonneMatrix->cellAt(0, c);
        // An examination element has no key of its own in the header: its results are found by the
        // header's text together with the element key.
        if (entete.tag() == -2) {
            for (const orm::RecordPtr& l : bus->fetchEntityName(
                     QStringLiteral("VVrelBilanMatriceElt"),
                     orm::Qualifier::parse(QStringLiteral("fannKey = %d and laClef = %d and lUnite1 = %d and lUnite2 = %@ and leSemestre = %d and "
                                                          "(laDispense != 3 and laDispense != 8 and laDispense != 9)"),
                                           {an, lEtudiant, myMecKey, entete.text(), myParite}),
                     {}))
                OBPVDetailEc::profiler(*this, choix->cellAt(0, c), -2,
                                       texteDeNote(l->valueForKey(QStringLiteral("laNote")), l->valueForKey(QStringLiteral("lAbsence")).toInt()),
                                       l->valueForKey(QStringLiteral("laDispense")).toInt(), l->valueForKey(QStringLiteral("laClef")), false);
        } else if (entete.tag() > 0) {
            for (const orm::RecordPtr& l : bus->fetchEntityName(
                     QStringLiteral("VVrelBilanMatriceExamen"),
                     orm::Qualifier::parse(QStringLiteral("fannKey = %d and laClef = %d and lUnite = %d"), {an, lEtudiant, entete.tag()}), {})) {
                const int absence = l->valueForKey(QStringLiteral("lAbsence")).toInt();
                // An absence is passed on as -1 or -2 and hides laDispense, so one number tells
                // the cell's set-up both kinds of state.
                const int resultat = absence == 1 ? -1 : absence == 2 ? -2 : l->valueForKey(QStringLiteral("laDispense")).toInt();
                // A mark the line has can be typed again.
                OBPVDetailEc::profiler(*this, choix->cellAt(0, c), entete.tag(), texteDeNote(l->valueForKey(QStringLiteral("laNote")), absence),
                                       resultat, l->valueForKey(QStringLiteral("laClef")), true);
                // The text is read back from the cell after its set-up, not from the row, so that
                // the later comparison sees exactly what was displayed. The version goes out with
                // the mark if it is changed.
                sieges_.insert(entete.tag(), {choix->cellAt(0, c).text(), l->valueForKey(QStringLiteral("laVersion")).toLongLong()});
            }
        }
    }
    // Cells for which no row was found are set up again with type 0, read-only: a mark cannot be
    // typed for an examination the student has no row in.
    for (int c = 0; c < choix->numberOfColumns(); ++c)
        if (choix->cellAt(0, c).tag() == 0)
            OBPVDetailEc::profiler(*this, choix->cellAt(0, c), 0, QString(), 0, 0, false);
    rafraichirMatrice(choix);
}

// A line is closed to computation when its first cell has the orange or brown background, or when
// the current session's cell is tagged -5. validerEtape3 puts that tag only in column 1, so the
// second test matters for session 2.
bool OBPVDetailEtudiant::estBloquee() const
{
    return OBPVDetailEc::estOrangeOuMarron(form_->choixMatrix->cellAt(0, 0)) || form_->choixMatrix->cellAt(0, laSession - 1).tag() == -5;
}

// Sends the grid a list holding one pair, the student's key and the result, with the jury points
// and the current versions. Final is 0 while the detail stays open, after a computation or a save,
// and 1 when it closes.
void OBPVDetailEtudiant::poster(const QString& texte, const QString& jury, int final)
{
    foundation::NotificationCenter::defaultCenter().post(
        QStringLiteral("byOBPVDetailEtudiantToOBPVMatrice"), this,
        {{QStringLiteral("Array"), QVariantList{QVariant(QVariantList{lEtudiant, texte})}},
         {QStringLiteral("Final"), final},
         {QStringLiteral("Jury"), texteDe(jury)},
         {QStringLiteral("Versions"), versions}});
}

// Checks the jury points, chooses the formula, recomputes and posts the result. The checks come
// before yaDuChangement is set, so an entry refused here neither enables the save button nor
// reaches the grid.
void OBPVDetailEtudiant::calculerLaLigne()
{
    // Jury points are a number or nothing.
    const QString jury = form_->odetailTJuryApres->text().trimmed();
    if (!jury.isEmpty() && !KVAConversions::noteValide(jury, QVariant())) {
        Alert::run(QStringLiteral("ATTENTION"), QStringLiteral("Points de jury \"%1\" : un nombre est attendu !").arg(jury), QStringLiteral("OK"));
        return;
    }
    QString F = OBPVDetailEc::nettoyerFormule(texteDe(form_->odetailTFormule2->text()));
    form_->odetailTFormule2->setText(F);
    // The student's own formula wins over the element's. The local F takes the fallback and the
    // field stays empty, so that saving does not store the element's formula as the student's own.
    if (F.isEmpty())
        F = form_->odetailTFormule1->text();
    // A missing formula is an obstacle only when there are columns beyond the two sessions;
    // without them the result is derived from the grid's value and the jury points.
    if (F.isEmpty() && form_->colonneMatrix->numberOfColumns() > 2) {
        Alert::run(QStringLiteral("PROBLEME"), QStringLiteral("On ne connait pas la Formule de Calcul !"), QStringLiteral("OK"));
        return;
    }
    if (!myFormules->analyserFormule(F)) {
        form_->choixMatrix->cellAt(0, laSession - 1).setText(QString());
        return;
    }
    if (estBloquee())
        return;
    yaDuChangement = true;
    form_->sauverButton->setEnabled(true);
    effectuerCalculsAvecFormule(F);
    // The result holds the jury points to apply: the grid keeps them with it.
    poster(form_->choixMatrix->cellAt(0, laSession - 1).text(), form_->odetailTJuryApres->text(), 0);
}

// Computes the session result into its cell. marcherGroupes works through the columns after the
// sessions and returns the texts of the examination elements, the values for the formula and the
// groups it could not complete. The result then comes from the formula if there is an examination,
// otherwise from the grid's result corrected by the jury points.
void OBPVDetailEtudiant::effectuerCalculsAvecFormule(const QString& F)
{
    ui::CellMatrix* const choix = form_->choixMatrix;
    const QString abs = app()->abreviationAbsence(), abj = app()->abreviationAbsenceJustifiee();
    const LigneDetailEc ligne = OBPVDetailEc::ligneDeMatrices(form_->colonneMatrix, choix, 0, laSession, true);
    // The texts are numbered from the first column after the sessions: text 0 belongs to column 2.
    // Only columns headed -2 are written, which leaves the typed examination marks as they are.
    const GroupesDetailEc g = marcherGroupes(ligne.colonnes, F, abs, abj, *myFormules);
    for (int i = 0; i < g.textes.size(); ++i)
        if (form_->colonneMatrix->cellAt(0, i + 2).tag() == -2)
            choix->cellAt(0, i + 2).setText(g.textes[i]);
    ui::MatrixCell session = choix->cellAt(0, laSession - 1);
    // An incomplete group empties the result instead of leaving the former one, which would no
    // longer match the marks on the line.
    if (!g.incompletes.isEmpty()) {
        Alert::run(QStringLiteral("Attention !!!"), QStringLiteral("Formule Incomplete - Il faut saisir une Formule Specifique"), QStringLiteral("OK"));
        session.setText(QString());
        return;
    }
    // An empty or unreadable text counts as 0, so the sums below need no special case for absent
    // jury points.
    const auto valeur = [](const QString& t) { return t.trimmed().isEmpty() ? 0.0 : services::lireNombre(t).value_or(0.0); };
    const double J = valeur(form_->odetailTJuryApres->text());
    bool examens = false;
    for (int c = 2; c < form_->colonneMatrix->numberOfColumns(); ++c)
        examens = examens || form_->colonneMatrix->cellAt(0, c).tag() > 0;
    if (examens) {
        // When the formula yields no value, the cell keeps its former text.
        const std::optional<double> d = myFormules->evaluerFormule(F, g.valeurs);
        if (!d)
            return;
        // -1 and -2 are absences, not marks: they become abbreviations and receive no jury points.
        // Another negative value leaves the cell unchanged. From 0 up the points are added, so
        // 11.5 with 0.5 gives "12.000000".
        if (*d == -1 || *d == -2) {
            session.setText(*d == -1 ? abs : abj);
            return;
        }
        if (*d >= 0)
            session.setText(QString::asprintf("%f", *d + J));
        return;
    }
    // No examination: the jury points stored are taken out of the grid's result, the new ones put in.
    const auto d = services::lireNombre(laNote);
    // An absence or an empty result from the grid is not a number, so jury points change nothing
    // there.
    if (!d || *d < 0)
        return;
    // With a grid result of 12 that includes 1 point, entering 1.5 gives 12 + 1.5 - 1 = 12.5. The
    // sum starts from laNote and not from the cell, so repeated edits do not pile up.
    session.setText(QString::asprintf("%f", *d + J - valeur(form_->odetailTJuryAvant->text())));
}

// Builds the four chains of the save from the fields and cells, or returns false when a value
// cannot go. The outputs may then be partly filled and must not be used.
bool OBPVDetailEtudiant::construireChaines(QString& session, QString& element, QString& examen, QString& formule)
{
    const QString abs = app()->abreviationAbsence(), abj = app()->abreviationAbsenceJustifiee();
    const QString propre = OBPVDetailEc::nettoyerFormule(texteDe(form_->odetailTFormule2->text()));
    if (!propre.isEmpty() && !myFormules->analyserFormule(propre))
        return false;
    const QString jury = form_->odetailTJuryApres->text().trimmed();
    if (!jury.isEmpty() && !KVAConversions::noteValide(jury, QVariant())) {
        Alert::run(QStringLiteral("ATTENTION"), QStringLiteral("Points de jury \"%1\" : un nombre est attendu !").arg(jury), QStringLiteral("OK"));
        return false;
    }
    // For student 4521 without an own formula this gives "4521$$$". The formula chain is sent even
    // when the line is blocked, unlike the results and marks.
    formule = QStringLiteral("%1$%2$$").arg(lEtudiant).arg(propre);
    session = element = examen = QString();
    ui::CellMatrix* const choix = form_->choixMatrix;
    // Turns a cell into "tag$code$mark$". An absence has a code and no mark: tag 4521 with the
    // first abbreviation gives "4521$1$$". A blank cell passes with code 0 and an empty mark,
    // while any other text must be a valid mark for the base.
    const auto valeur = [&](int c, const QVariant& base, QString& item) {
        const QString t = texteDe(choix->cellAt(0, c).text()).trimmed();
        const int code = t == abs ? 1 : t == abj ? 2 : 0;
        const QString note = code ? QString() : app()->conversions().recupererNotePourBase(t);
        if (!note.isEmpty() && !KVAConversions::noteValide(note, base)) {
            Alert::run(QStringLiteral("ATTENTION"), QStringLiteral("\"%1\" n'est ni une note ni une absence (%2, %3) !").arg(t, abs, abj),
                       QStringLiteral("OK"));
            return false;
        }
        item = QStringLiteral("%1$%2$%3$").arg(choix->cellAt(0, c).tag()).arg(code).arg(note);
        return true;
    };
    // For a blocked line these three chains stay empty and end up as the closing "$" alone.
    if (!OBPVDetailEc::estOrangeOuMarron(choix->cellAt(0, 0)) && choix->cellAt(0, 1).tag() != -5) {
        QString item;
        if (!valeur(laSession - 1, QVariant(), item))
            return false;
        session += item;
        for (int c = 2; c < choix->numberOfColumns(); ++c) {
            ui::MatrixCell entete = form_->colonneMatrix->cellAt(0, c);
            // A brown cell is neither checked nor sent.
            if (choix->cellAt(0, c).background() == OBPVDetailEc::couleurMarron())
                continue;
            // The check also covers marks that were not changed, so one invalid text anywhere else
            // on the line stops the whole save. Sessions and examination elements are checked
            // without a base.
            if (!valeur(c, entete.tag() > 0 ? bases_.value(entete.tag()) : QVariant(), item))
                return false;
            // An examination element is named by its header text, placed before the item:
            // "A$4521$1$$" for header A. An examination has its key in front and its version
            // behind: "77$4521$1$$3$" for key 77 at version 3.
            if (entete.tag() == -2)
                element += texteDe(entete.text()) + QLatin1Char('$') + item;
            else if (entete.tag() > 0 && sieges_.contains(entete.tag()) && sieges_.value(entete.tag()).texte != choix->cellAt(0, c).text())
                // Only a seat whose mark was changed here, with the version it was loaded with.
                examen += QString::number(entete.tag()) + QLatin1Char('$') + item + QString::number(sieges_.value(entete.tag()).version) +
                          QLatin1Char('$');
        }
    }
    session += QLatin1Char('$');
    element += QLatin1Char('$');
    examen += QLatin1Char('$');
    return true;
}

// Sends everything in one procedure call: the chains, the jury points, the student's version and
// the entries of the lock received from the grid.
bool OBPVDetailEtudiant::executerProcedureSauverBilanEc(const QString& session, const QString& element, const QString& examen,
                                                        const QString& formule)
{
    QVariantMap a{{QStringLiteral("mreckey"), myMrecKey},
                  {QStringLiteral("imrecsemestre"), myParite},
                  {QStringLiteral("mrecsession"), app()->conversions().recupererEntier(QString::number(laSession))},
                  {QStringLiteral("imrecchaine"), texteDe(session)},
                  {QStringLiteral("ierelchaine"), texteDe(element)},
                  {QStringLiteral("ieentchaine"), texteDe(examen)},
                  {QStringLiteral("imfochaine"), texteDe(formule)},
                  {QStringLiteral("imrecjury"), app()->conversions().recupererNotePourBase(form_->odetailTJuryApres->text().trimmed())},
                  {QStringLiteral("fannkey"), app()->anneeReference()},
                  {QStringLiteral("versionchaine"), versions_jury::chaine(versions, {lEtudiant})}};
    // Added last, so a lock entry with the same name as a parameter above would replace it.
    for (auto i = verrou.cbegin(); i != verrou.cend(); ++i)
        a.insert(i.key(), i.value());
    if (!app()->superDataBus()->executerProcedure(QStringLiteral("pLmdInsBiecDetail"), a))
        return false;
    // Moved on only after the procedure succeeded. A failed save keeps the old version, and the
    // next attempt sends it again.
    versions_jury::avancer(versions, {lEtudiant});
    return true;
}

// Saves without asking for confirmation, then reloads the line. Returns false with the screen
// untouched if the right, a value or the procedure fails, so the entries can be corrected and
// saved again.
bool OBPVDetailEtudiant::sauverLeDetail()
{
    // Also reached from the question on quitting.
    if (!OBPVDetailEc::aDroitDeSauver())
        return false;
    QString session, element, examen, formule;
    if (!construireChaines(session, element, examen, formule) || !executerProcedureSauverBilanEc(session, element, examen, formule))
        return false;
    app()->repercuterMouchard(QStringLiteral("%1-%2").arg(lEtudiant).arg(myMrecKey), QStringLiteral("VREL_INSCRIPTION_EC"),
                              QStringLiteral("ENREGISTRER"));
    app()->mettreAJourLesAutresModules(QStringLiteral("VREL_INSCRIPTION_EC"));
    validerEtape0();
    validerEtape1();
    validerEtape2();
    validerEtape3();
    // Taken after the reload, so that laNote and the first jury field both describe the stored
    // state. The computation without examinations subtracts one from the other and would be wrong
    // if only one were renewed.
    laNote = texteDe(form_->choixMatrix->cellAt(0, laSession - 1).text());
    return true;
}

void OBPVDetailEtudiant::sauverDetail()
{
    // The right is tested before the question, so a user without it is not asked to confirm a save
    // that would be refused.
    if (!OBPVDetailEc::aDroitDeSauver()
        || Alert::run(QStringLiteral("Confirmation"), QStringLiteral("Etes-vous sur de vouloir Enregistrer les Changements ?"), QStringLiteral("OUI"),
                      QStringLiteral("NON")) != AlertAnswer::Default
        || !sauverLeDetail())
        return;
    // Must follow sauverLeDetail, whose reload through validerEtape0 sets this flag to false.
    yaEuSauvegarde = true;
    yaDuChangement = false;
    form_->sauverButton->setEnabled(false);
    poster(laNote, form_->odetailTJuryAvant->text(), 0);
}

void OBPVDetailEtudiant::quitterDetail()
{
    // A false answer keeps the detail open with its changes. The save offered here is
    // sauverLeDetail, which does not ask for a second confirmation.
    if (!quitterApresQuestion(yaDuChangement, [this] { return sauverLeDetail(); }, yaEuSauvegarde))
        return;
    affiche_ = false;
    // The counterpart of the choice in validerEtape0: the window is hidden only if the detail was
    // shown in it and not in the grid's views.
    if (!gaucheSwapView || !droiteSwapView)
        conteneur_->hide();
    // When yaEuSauvegarde is false, the result received on opening goes back with the jury points
    // as loaded. This matters because calculerLaLigne has already posted unsaved results to the
    // grid.
    if (yaEuSauvegarde)
        poster(form_->choixMatrix->cellAt(0, laSession - 1).text(), form_->odetailTJuryApres->text(), 1);
    else
        poster(laNote, form_->odetailTJuryAvant->text(), 1);
}
