/*
 * Runs the examinations tab: a semester choice and a tree lead to one examination header, shown in
 * a form with its seats, and the buttons add, change, delete, book a room for it or open mark
 * entry. view() builds the widgets and load() then creates the helpers that work on them, so
 * load() must run before the tab is used. A notification sets key, year and level and rebuilds the
 * tree; the tree's own notification loads a header into examenEOD_, which the seats and editions
 * helpers share. Writes go through stored procedures, are guarded by a version number, and end
 * with publier().
 */
#include "Fiche3.h"

#include "ControlHelpers.h"
#include "ExamensCommun.h"
#include "F3_Editions.h"
#include "F3_Inscriptions.h"
#include "FeuilleNotesExamen.h"
#include "Superviseur.h"
#include "UtilArbre.h"
#include "UtilResponsables.h"
#include "UtilSalles.h"
#include "foundation/Decimal.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui/TableView.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using ui::Alert;
using ui::AlertAnswer;

using namespace examens;

namespace {

// The same constant is handed to publier() after a write and compared in rafraichirElements(), so
// both sides must keep one spelling for a change to be recognised.
const QString kTable = QStringLiteral("VREL_EXAMEN_ENTETE");
const QString kSansElementExamen =
    QStringLiteral("Cet E.C. n'a aucun Élément d'examen : un examen se rattache à un Élément d'examen, et l'E.C. en reçoit un "
                   "quand une de ses formules (session 1 ou 2, sur sa fiche des Maquettes ou dans les constantes de calcul) le nomme.");

// The parent owns the field. The object name equals the member name, which lets a test or a helper
// find the widget from its parent.
QLineEdit* champ(const char* nom, QWidget* parent)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QLatin1String(nom));
    return f;
}

// The list is made editable through the helper, which is why selectionnerRepart() can show an
// empty text while an item stays selected.
QComboBox* combo(const char* nom, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(nom));
    ControlHelpers::rendreSaisissable(c);
    return c;
}

} // namespace

Fiche3::Fiche3(QObject* parent) : FicheOnglet(parent) {}

Fiche3::~Fiche3()
{
    // The observers registered in loadNotifications() capture this, so they are removed first: a
    // notification arriving later would call into a destroyed tab.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    delete view_;
}

QWidget* Fiche3::view()
{
    // The widgets are built once; later calls, including the one in load(), get the same view
    // back.
    if (view_)
        return view_;
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("fiche3"));
    auto* layout = new QVBoxLayout(view_);
    auto* haut = new QHBoxLayout;
    // Two radio cells stand for the two semesters of a level. Their titles are placeholders until
    // selectionnerEOD() passes both cells to titrerSemestres() with the level.
    oconstTSemestre_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::PushButton, view_);
    oconstTSemestre_->setObjectName(QStringLiteral("oconstTSemestre"));
    oconstTSemestre_->addCell(0, 0, QStringLiteral("Semestre"), 0);
    oconstTSemestre_->addCell(1, 0, QStringLiteral("Semestre"), 0);
    // One cell is selected from the start so that the first selectionnerEOD() finds a chosen
    // semester.
    oconstTSemestre_->selectCellAtRow(0, 0);
    haut->addWidget(oconstTSemestre_);
    oconstTTitre = champ("oconstTTitre", view_);
    oconstTTitre->setReadOnly(true);
    haut->addWidget(oconstTTitre);
    layout->addLayout(haut);

    // The tree helper is created here and not in load() like the other helpers, because its widget
    // has to enter the layout now. load() fills it afterwards.
    toUtilArbre_ = std::make_unique<UtilArbre>();
    layout->addWidget(toUtilArbre_->view(), 1);

    auto* form = new QFormLayout;
    // The number is the header's database key, shown from eentKey, so it cannot be typed.
    oconstTNumero = champ("oconstTNumero", view_);
    oconstTNumero->setReadOnly(true);
    oconstTLibelle = champ("oconstTLibelle", view_);
    oconstTSession = champ("oconstTSession", view_);
    oconstTOrdre = champ("oconstTOrdre", view_);
    oconstTDebut = champ("oconstTDebut", view_);
    oconstTFin = champ("oconstTFin", view_);
    // The one form these fields take, written as their refusals write it.
    for (QLineEdit* date : {oconstTDebut, oconstTFin})
        date->setPlaceholderText(QStringLiteral("jj/mm/aaaa HH:MM"));
    oconstTCoefficient = champ("oconstTCoefficient", view_);
    oconstTBase = champ("oconstTBase", view_);
    oconstTResponsable = champ("oconstTResponsable", view_);
    oconstTType = combo("oconstTType", view_);
    oconstTEtat = combo("oconstTEtat", view_);
    oconstTPubliable = combo("oconstTPubliable", view_);
    form->addRow(QStringLiteral("Numero"), oconstTNumero);
    form->addRow(QStringLiteral("Libelle"), oconstTLibelle);
    form->addRow(QStringLiteral("Session"), oconstTSession);
    form->addRow(QStringLiteral("Epreuve"), oconstTOrdre);
    form->addRow(QStringLiteral("Debut"), oconstTDebut);
    form->addRow(QStringLiteral("Fin"), oconstTFin);
    form->addRow(QStringLiteral("Coefficient"), oconstTCoefficient);
    form->addRow(QStringLiteral("Base"), oconstTBase);
    form->addRow(QStringLiteral("Type"), oconstTType);
    form->addRow(QStringLiteral("Publication"), oconstTPubliable);
    form->addRow(QStringLiteral("Etat"), oconstTEtat);
    form->addRow(QStringLiteral("Responsable"), oconstTResponsable);
    auto* bas = new QHBoxLayout;
    bas->addLayout(form, 1);
    auto* sieges = new QVBoxLayout;
    inscritTBV_ = new ui::TableView(view_);
    inscritTBV_->setObjectName(QStringLiteral("inscritTBV"));
    sieges->addWidget(inscritTBV_, 1);
    auto* boutonsSieges = new QHBoxLayout;
    sieges->addLayout(boutonsSieges);
    bas->addLayout(sieges, 2);
    layout->addLayout(bas);

    auto* boutons = new QHBoxLayout;
    // Creates an action button and adds it to the row. The inner lambda drops the bool that
    // clicked() carries, since the actions take no argument.
    auto bouton = [&](const char* nom, const QString& titre, void (Fiche3::*action)()) {
        auto* b = new QPushButton(titre, view_);
        b->setObjectName(QLatin1String(nom));
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        boutons->addWidget(b);
        return b;
    };
    oconstBAjouter = bouton("oconstBAjouter", QStringLiteral("Ajouter"), &Fiche3::ajouterConstante);
    oconstBModifier = bouton("oconstBModifier", QStringLiteral("Modifier"), &Fiche3::modifierConstante);
    oconstBSupprimer = bouton("oconstBSupprimer", QStringLiteral("Supprimer"), &Fiche3::supprimerConstante);
    oconstBReserver = bouton("oconstBReserver", QStringLiteral("Réserver une salle"), &Fiche3::reserverConstante);
    oconstBSaisir = bouton("oconstBSaisir", QStringLiteral("Saisir les notes"), &Fiche3::saisirResultats);
    layout->addLayout(boutons);
    // This row stays empty until load() creates the editions helper and adds its buttons.
    boutonsEditions_ = new QHBoxLayout;
    layout->addLayout(boutonsEditions_);
    // The seat buttons act through the seats panel, which connects them.
    for (auto [b, nom, titre] : {std::tuple{&oconstBInscRafraichir, "oconstBInscRafraichir", "Rafraîchir"},
                                 {&oconstBInscModifier, "oconstBInscModifier", "Modifier l'inscrit"},
                                 {&oconstBInscSupprimer, "oconstBInscSupprimer", "Supprimer l'inscrit"}}) {
        *b = new QPushButton(QString::fromUtf8(titre), view_);
        (*b)->setObjectName(QLatin1String(nom));
        // The loop works on the addresses of the member pointers, so the button created here is
        // stored in its member, which load() later hands to the seats helper.
        boutonsSieges->addWidget(*b);
    }
    // Comes after view_ is set, because the booking dialog takes it as its parent.
    construireReservation();

    connect(oconstTSemestre_, &ui::Matrix::action, this, [this](QAbstractButton*) { semestreWillChange(); });
    connect(oconstTDebut, &QLineEdit::returnPressed, this, &Fiche3::passerDateDebut);
    connect(oconstTFin, &QLineEdit::returnPressed, this, &Fiche3::passerDateFin);
    // Tab does not emit returnPressed, so the two date fields also need the event filter to be
    // completed when the user leaves them by keyboard.
    oconstTDebut->installEventFilter(this);
    oconstTFin->installEventFilter(this);
    return view_;
}

void Fiche3::load()
{
    TVSetEnabled = true;
    // The helpers below receive widgets such as oconstPReservation_, oconstTResponsable and
    // inscritTBV_, so the view has to exist before them.
    view();
    toUtilSalles_ = std::make_unique<UtilSalles>(app()->contexteSaisie());
    toUtilSalles_->attacherFormulaire(oconstPReservation_);
    toUtilSalles_->load();
    toUtilSalles_->configurerBatiments();
    toUtilResponsables_ = std::make_unique<UtilResponsables>(app()->contexteSaisie());
    toUtilResponsables_->setField(oconstTResponsable);
    toUtilResponsables_->load();
    toUtilResponsables_->loadNotifications();
    toUtilArbre_->load();
    toUtilArbre_->loadNotifications();
    // Receives the address of examenEOD_, not a copy: the seats helper sees the header that
    // selectionnerRepart() puts there. The tab must therefore outlive the helper.
    toInscriptions_ = std::make_unique<F3_Inscriptions>(&examenEOD_, inscritTBV_, oconstBInscRafraichir, oconstBInscModifier,
                                                        oconstBInscSupprimer);
    toInscriptions_->load();
    toInscriptions_->loadNotifications();
    // Built after the seats helper because it takes that helper's display group as its second
    // source.
    toEditions_ = std::make_unique<F3_Editions>(&examenEOD_, toInscriptions_->eoDisplayGroup());
    boutonsEditions_->addWidget(toEditions_->boutons(view_));
    toEditions_->load();
    // The mark entry panel is optional. When no factory is registered the pointer stays null, and
    // saisirResultats() tests it before use.
    if (const auto& fabrique = fabriqueFeuilleNotesExamen()) {
        toOBPVDetailExamen_ = fabrique();
        toOBPVDetailExamen_->load();
        toOBPVDetailExamen_->loadNotifications();
    }
    oconstTTitre->clear();
    oconstTEtat->setEnabled(false);
    // Puts the tab back to no diploma year chosen; the real values come with the notification
    // handled in executerNotification().
    myKey = myYear = myLevel = 0;
    mySemestre = 0;
    estSemestriel = true;
    oconstBReserver->setEnabled(app()->pourMorva());
    oconstBReserver->setVisible(app()->pourMorva());
}

// The booking panel: the room chosen through the room picker, then validated or left.
QWidget* Fiche3::construireReservation()
{
    // The dialog is opened with show(), so it does not block the application by itself. The tab is
    // frozen through setTVEnabled(false) while it is open.
    oconstPReservation_ = new QDialog(view_);
    oconstPReservation_->setObjectName(QStringLiteral("oconstPReservation"));
    oconstPReservation_->setWindowTitle(QStringLiteral("Réservation d'une salle"));
    auto* layout = new QVBoxLayout(oconstPReservation_);
    auto* form = new QFormLayout;
    // The first string becomes the object name and the second the label. The fields are read-only
    // since a room is picked from the list and not typed.
    const std::pair<const char*, const char*> champs[] = {{"batLibelle", "Bâtiment"},     {"salEtage", "Etage"},
                                                          {"salPorte", "Porte"},          {"salDescriptif", "Descriptif"},
                                                          {"adrAdresse1", "Adresse"},     {"adrAdresse2", ""},
                                                          {"adrCp", "Code postal"},       {"adrVille", "Ville"}};
    for (const auto& [nom, libelle] : champs) {
        QLineEdit* f = champ(nom, oconstPReservation_);
        f->setReadOnly(true);
        form->addRow(QString::fromUtf8(libelle), f);
    }
    layout->addLayout(form);
    auto* boutons = new QHBoxLayout;
    auto* choisir = new QPushButton(QStringLiteral("Choisir la salle..."), oconstPReservation_);
    choisir->setObjectName(QStringLiteral("oconstBChoisirSalle"));
    oconstBQuitterReservation = new QPushButton(QStringLiteral("Quitter"), oconstPReservation_);
    oconstBQuitterReservation->setObjectName(QStringLiteral("oconstBQuitterReservation"));
    oconstBValiderReservation = new QPushButton(QStringLiteral("Valider"), oconstPReservation_);
    oconstBValiderReservation->setObjectName(QStringLiteral("oconstBValiderReservation"));
    for (QPushButton* b : {choisir, oconstBQuitterReservation, oconstBValiderReservation}) {
        // Push buttons in a QDialog are auto-default, so without this Return could trigger one of
        // them, for example validate a booking by accident.
        b->setAutoDefault(false);
        boutons->addWidget(b);
    }
    layout->addLayout(boutons);
    connect(choisir, &QPushButton::clicked, this, [this, choisir] { toUtilSalles_->afficher(choisir); });
    connect(oconstBValiderReservation, &QPushButton::clicked, this, &Fiche3::validerReservation);
    connect(oconstBQuitterReservation, &QPushButton::clicked, this, &Fiche3::quitterReservation);
    // Escape or the close box leave the panel as its quit button does.
    connect(oconstPReservation_, &QDialog::rejected, this, [this] { app()->setTVEnabled(true); });
    return oconstPReservation_;
}

void Fiche3::loadNotifications()
{
    auto& centre = foundation::NotificationCenter::defaultCenter();
    auto recevoir = [this](const foundation::Notification& n) { executerNotification(n); };
    // A null object accepts this name from any sender, whereas the next registration listens to
    // this tab's own tree. Other tabs may have trees posting the same name.
    centre.addObserver(this, QStringLiteral("bySuperviseurToFiche3"), nullptr, recevoir);
    centre.addObserver(this, QStringLiteral("arbreDidChange"), toUtilArbre_.get(), recevoir);
}

void Fiche3::executerNotification(const foundation::Notification& n)
{
    // Both registrations arrive here and are told apart by name: a tree change loads one
    // examination, the other resets the whole tab to a new diploma year.
    if (n.name == QLatin1String("arbreDidChange")) {
        if (n.object != toUtilArbre_.get())
            return;
        const QString key = texteDe(n.userInfo.value(QStringLiteral("Key")));
        // A key that is not a number shows no examination.
        selectionnerRepart(key == QLatin1String("0") ? 0 : key.toLongLong());
        return;
    }
    if (n.object == toUtilArbre_.get())
        return;
    // The three values are stored before selectionnerEOD(), which reads the level for the titles
    // and, through initialiserArbre(), the key and the year.
    myKey = n.userInfo.value(QStringLiteral("Key"));
    myYear = n.userInfo.value(QStringLiteral("Year"));
    myLevel = n.userInfo.value(QStringLiteral("Level"));
    selectionnerEOD();
}

void Fiche3::selectionnerEOD()
{
    // The cells are titled before the chosen one is read, so the text copied into the title field
    // is the new level's and not the previous one's.
    ControlHelpers::titrerSemestres(oconstTSemestre_->cellAtRow(0, 0), oconstTSemestre_->cellAtRow(1, 0), app()->diplomeReference(),
                                    myLevel.toInt());
    estSemestriel = true;
    QAbstractButton* choisie = oconstTSemestre_->selectedCell();
    mySemestre = choisie ? ui::Matrix::tag(choisie) : 0;
    oconstTTitre->setText(choisie ? choisie->text() : QString());
    // The lists are refilled before the tree, so that a header loaded from the tree finds the
    // items it has to select.
    initialiserConstantes();
    configurerConstantes();
    initialiserArbre();
    setTVEnabled(true);
}

void Fiche3::initialiserArbre()
{
    // The root key joins the diploma year key and the semester: key 12 with semester 3 gives
    // "12-3". mySemestre must therefore be up to date before this call.
    toUtilArbre_->initialiserArbreAutoriseDeType(0, 1, 3, QStringLiteral("%1-%2").arg(texteDe(myKey)).arg(mySemestre),
                                                 QStringLiteral("VVrelExaArbre"), myYear.toInt());
    toUtilArbre_->configurerArbre(QStringLiteral("Helvetica-Bold"), 12);
}

void Fiche3::initialiserConstantes()
{
    // The configurer methods append their items, so without this clearing a second selection would
    // show each choice twice.
    oconstTType->clear();
    oconstTEtat->clear();
    oconstTPubliable->clear();
}

void Fiche3::configurerConstantes()
{
    configurerType();
    configurerEtat();
    configurerPubliable();
}

void Fiche3::configurerType()
{
    const QString sep = ControlHelpers::itemSeparator();
    // An item is a code, the separator and a label. The codes matter: selectionnerRepart() looks
    // up the eentQcm value in this list, and argumentsSaisis() sends the chosen value back as
    // eentqcm.
    oconstTType->addItems({QStringLiteral("N") + sep + QStringLiteral("Examen"), QStringLiteral("O") + sep + QStringLiteral("QCM")});
    oconstTType->setCurrentIndex(0);
}

void Fiche3::configurerEtat()
{
    // Rows are sorted by cexaKey, so the item preselected below is the state with the lowest key.
    const auto etats = app()->superDataBus()->fetchArray(QStringLiteral("VrelConstanteExamen"), orm::QualifierPtr(),
                                                         {orm::SortOrdering::ascending(QStringLiteral("cexaKey"))});
    for (const auto& r : etats)
        oconstTEtat->addItem(texteDe(r->valueForKey(QStringLiteral("cexaKey"))) + ControlHelpers::itemSeparator() +
                             texteDe(r->valueForKey(QStringLiteral("cexaLibelle"))));
    if (oconstTEtat->count() > 0)
        oconstTEtat->setCurrentIndex(0);
}

void Fiche3::configurerPubliable()
{
    const QString sep = ControlHelpers::itemSeparator();
    oconstTPubliable->addItems(
        {QStringLiteral("N") + sep + QStringLiteral("Non Publiable"), QStringLiteral("O") + sep + QStringLiteral("Publiable")});
    // Preselects the "N" item, so publication is off until the user chooses otherwise.
    oconstTPubliable->setCurrentIndex(0);
}

void Fiche3::selectionnerRepart(qlonglong eentKey)
{
    // The form is emptied before the query. When no header matches, which is what key 0 is used
    // for, nothing of the previous examination remains on screen.
    ControlHelpers::selectionnerValeur(QString(), oconstTType);
    ControlHelpers::selectionnerValeur(QString(), oconstTEtat);
    ControlHelpers::selectionnerValeur(QString(), oconstTPubliable);
    // The first item stays selected under an empty text: an untouched publication passes as "N".
    for (QComboBox* c : {oconstTEtat, oconstTPubliable})
        if (c->count() > 0) {
            c->setCurrentIndex(0);
            c->setEditText(QString());
        }
    for (QLineEdit* f : {oconstTNumero, oconstTSession, oconstTOrdre, oconstTDebut, oconstTFin, oconstTCoefficient, oconstTBase,
                         oconstTLibelle})
        f->clear();
    toUtilSalles_->setSelection(std::nullopt);

    // Headers store the parity of the semester and not its number: semester 3 is searched as 1 and
    // semester 4 as 0. executerProcedureAjouter() writes the same form, and the two must stay in
    // step.
    const auto lignes = app()->superDataBus()->fetchArray(QStringLiteral("VrelExamenEntete"),
                                                          QStringLiteral("eentKey = %@ and eentSemestre = %d"),
                                                          {eentKey, mySemestre % 2}, {});
    // The group is replaced even by an empty result, so the actions cannot go on working with a
    // header that is no longer shown.
    examenEOD_.setObjectArray(lignes);
    QVariant persId = 0;
    if (!lignes.isEmpty()) {
        examenEOD_.setSelectionIndexes({0});
        const orm::RecordPtr r = lignes.first();
        auto v = [&](const char* k) { return r->valueForKey(QLatin1String(k)); };
        ControlHelpers::selectionnerValeur(texteDe(v("eentQcm")), oconstTType);
        ControlHelpers::selectionnerValeur(texteDe(v("eentPubliable")), oconstTPubliable);
        ControlHelpers::selectionnerValeur(texteDe(v("eentTraite")), oconstTEtat);
        oconstTNumero->setText(texteDe(v("eentKey")));
        oconstTSession->setText(texteDe(v("eentSession")));
        oconstTOrdre->setText(texteDe(v("eentEpreuve")));
        oconstTCoefficient->setText(texteDe(v("eentCoefficient")));
        oconstTBase->setText(texteDe(v("eentNoteBase")));
        oconstTLibelle->setText(texteDe(v("eentLibelle")));
        oconstTDebut->setText(dateHeure(v("eentDateDebut")));
        oconstTFin->setText(dateHeure(v("eentDateFin")));
        // A missing or non-numeric person becomes 0, the same value as when no examination is
        // shown, and this clears up one case for the selection below.
        const QVariant p = app()->conversions().recupererEntier(texteDe(v("persId")));
        persId = foundation::isEmptyValue(p) ? QVariant(0) : p;
    }
    toUtilResponsables_->setSelection(QVariantList{persId});
    // The seats follow the header just loaded; key 0 is passed when there is none, so the seats of
    // the previous examination do not stay listed.
    toInscriptions_->selectionnerInscriptions(lignes.isEmpty() ? QVariant(0) : lignes.first()->valueForKey(QStringLiteral("eentKey")));
    // The room is stored on the seats and not read from the header. The first seat stands for the
    // whole examination, and without seats or room number the room stays unselected as set above.
    const auto& sieges = toInscriptions_->eoDisplayGroup()->displayedObjects();
    if (!sieges.isEmpty() && !foundation::isEmptyValue(sieges.first()->valueForKey(QStringLiteral("salNumero"))))
        toUtilSalles_->setSelection(QVariantList{sieges.first()->valueForKey(QStringLiteral("salNumero"))});
}

void Fiche3::semestreWillChange()
{
    // The helper tells whether the semester was accepted; the tree is rebuilt on true, since its
    // root key contains the semester.
    if (ControlHelpers::choisirSemestre(oconstTSemestre_, mySemestre, oconstTTitre))
        initialiserArbre();
}

// A date and time completed in its field, or refused with an alert, the field keeping the focus.
// An empty field passes: the examination then has no date.
bool Fiche3::verifierDate(QLineEdit* champ)
{
    auto& conv = app()->conversions();
    // The calendar check refuses a bad time without a word: the user is told here why.
    const QStringList parts = texteDe(champ->text()).replace(QLatin1Char('\t'), QLatin1Char(' ')).split(QLatin1Char(' '));
    // A throwaway field takes whatever the time check writes or selects, so the visible field is
    // left untouched at this stage.
    QLineEdit heure;
    // With exactly two parts the time is checked first: "12/05/2024 25:99" is refused here with
    // the message. Any other number of parts, an empty field included, goes straight to the
    // calendar check, which may complete the text.
    const bool ok = parts.size() == 2 && !conv.verificationHoraire(&heure, parts[1])
                        ? alerter(QStringLiteral("Date non valide"), QStringLiteral("Date au format jj/mm/aaaa HH:MM"))
                        : conv.valeurCalendrierValide(champ, true);
    if (!ok) {
        // The refused text is selected whole, so the next key typed replaces it.
        champ->setFocus();
        champ->selectAll();
    }
    return ok;
}

// Return or Tab in a date field: the start, once completed, is also the end.
bool Fiche3::completerDate(QLineEdit* champ)
{
    if (!verifierDate(champ))
        return false;
    // Typing the start "12/05/2024 09:00" fills the end with the same text, and the user has just
    // the hour to correct. An end typed earlier is replaced, so the start should be entered first.
    if (champ == oconstTDebut)
        oconstTFin->setText(oconstTDebut->text());
    return true;
}

void Fiche3::passerDateDebut()
{
    if (completerDate(oconstTDebut))
        oconstTFin->setFocus();
}

void Fiche3::passerDateFin()
{
    if (completerDate(oconstTFin))
        oconstTCoefficient->setFocus();
}

// Leaving a date field by Tab completes it as Return does; a refused date keeps the focus.
bool Fiche3::eventFilter(QObject* watched, QEvent* event)
{
    // Return is not handled here because its signal is already connected; treating it twice would
    // check the date twice.
    if (event->type() == QEvent::KeyPress && (watched == oconstTDebut || watched == oconstTFin)) {
        const int touche = static_cast<QKeyEvent*>(event)->key();
        if (touche == Qt::Key_Tab) {
            // The slot moves the focus itself when the date is accepted. Returning true swallows
            // the key, otherwise Qt would move the focus once more, or leave a refused date.
            watched == oconstTDebut ? passerDateDebut() : passerDateFin();
            return true;
        }
        if (touche == Qt::Key_Backtab)
            return !completerDate(static_cast<QLineEdit*>(watched));
    }
    return FicheOnglet::eventFilter(watched, event);
}

bool Fiche3::verifierConstantes()
{
    // Pairs a field with the model attribute whose rules it must satisfy, so type and length
    // limits come from the model and are not repeated here.
    const std::pair<QLineEdit*, const char*> champs[] = {
        {oconstTSession, "VrelExamenEntete.eentSession"},         {oconstTOrdre, "VrelExamenEntete.eentEpreuve"},
        {oconstTDebut, "VrelExamenEntete.eentDateDebut"},         {oconstTFin, "VrelExamenEntete.eentDateFin"},
        {oconstTCoefficient, "VrelExamenEntete.eentCoefficient"}, {oconstTBase, "VrelExamenEntete.eentNoteBase"},
        {oconstTLibelle, "VrelExamenEntete.eentLibelle"}};
    // Checks run from the general to the particular and stop at the first failure, so the user
    // gets one message at a time.
    for (const auto& [f, attribut] : champs)
        if (!app()->valeurValide(f->text(), QLatin1String(attribut), ControlHelpers::libelleDuChamp(f)))
            return false;
    // A mistyped date would reach the database as no date at all.
    if (!verifierDate(oconstTDebut) || !verifierDate(oconstTFin))
        return false;
    const QString attention = QStringLiteral("Attention...");
    if (ControlHelpers::recupererValeur(0, oconstTType).isEmpty())
        return alerter(attention, QStringLiteral("De quel type est cette Epreuve : Examen, QCM ?"));
    if (ControlHelpers::recupererValeur(0, oconstTPubliable).isEmpty())
        return alerter(attention, QStringLiteral("Peut-on publier les RESULTATS une fois les notes lues ?"));
    if (texteDe(oconstTSession->text()).isEmpty())
        return alerter(attention, QStringLiteral("Il faut renseigner la SESSION !"));
    if (texteDe(oconstTOrdre->text()).isEmpty())
        return alerter(attention, QStringLiteral("Il faut renseigner le Numero d'Ordre de l'Epreuve !"));
    // The marks are checked against the base: it must be a number above 0.
    const QString base = texteDe(oconstTBase->text());
    // An empty base is accepted, as is any number above 0 such as 20. Text that does not parse and
    // the value 0 are refused.
    if (!base.isEmpty()) {
        const auto valeur = foundation::Decimal::parseUnsigned(base);
        if (!valeur || !(foundation::Decimal(0) < *valeur))
            return alerter(attention, QStringLiteral("La BASE des notes doit etre un nombre superieur a 0 !"));
    }
    return true;
}

orm::RecordPtr Fiche3::examen() const { return examenEOD_.selectedObject(); }

// Gathers what the form holds for both the insert and the update. The identity of the header is
// left out, since the two callers take it from different places.
QVariantMap Fiche3::argumentsSaisis() const
{
    auto& conv = app()->conversions();
    // Starts as an explicit null so that the persid argument is still present when no responsible
    // person is chosen.
    QVariant persId = foundation::null();
    if (const orm::RecordPtr p = toUtilResponsables_->selection())
        persId = conv.recupererEntier(texteDe(p->valueForKey(QStringLiteral("persId"))));
    return {{QStringLiteral("persid"), persId},
            {QStringLiteral("eentlibelle"), texteDe(oconstTLibelle->text())},
            {QStringLiteral("eentsession"), conv.recupererEntier(oconstTSession->text())},
            {QStringLiteral("eentepreuve"), conv.recupererEntier(oconstTOrdre->text())},
            {QStringLiteral("eentdebut"), conv.recupererDateHeure(oconstTDebut->text())},
            {QStringLiteral("eentfin"), conv.recupererDateHeure(oconstTFin->text())},
            {QStringLiteral("eentcoefficient"), conv.recupererDecimal(oconstTCoefficient->text())},
            {QStringLiteral("eentbase"), conv.recupererDecimal(oconstTBase->text())},
            {QStringLiteral("eentqcm"), ControlHelpers::recupererValeur(0, oconstTType)},
            {QStringLiteral("eentpubliable"), ControlHelpers::recupererValeur(0, oconstTPubliable)}};
}

bool Fiche3::executerProcedureAjouter()
{
    // The identity comes from the tree node, which ajouterConstante() splits into myEc and myElt
    // just before; calling this without that step would attach the examination to an earlier
    // choice.
    QVariantMap a = argumentsSaisis();
    // The key is sent as 0 because the header does not exist yet. The procedure returns the real
    // one under the same name, where ajouterConstante() reads it.
    a.insert(QStringLiteral("eentkey"), 0);
    a.insert(QStringLiteral("meckey"), myEc);
    a.insert(QStringLiteral("eeltcode"), texteDe(myElt));
    a.insert(QStringLiteral("eentsemestre"), mySemestre % 2);
    a.insert(QStringLiteral("fannkey"), app()->anneeReference());
    return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdInsEentete"), a);
}

bool Fiche3::executerProcedureModifier()
{
    // The identity is taken from the loaded record and not from the tree, so a change applies to
    // the header shown in the form.
    const orm::RecordPtr r = examen();
    QVariantMap a = argumentsSaisis();
    for (auto [arg, attr] : {std::pair{"eentkey", "eentKey"}, {"meckey", "mecKey"}, {"eeltcode", "eeltCode"},
                             {"eentsemestre", "eentSemestre"}, {"fannkey", "fannKey"}})
        a.insert(QLatin1String(arg), r->valueForKey(QLatin1String(attr)));
    // The header as loaded: what another user saved since is not written over.
    const qlonglong version = r->valueForKey(QStringLiteral("eentVersion")).toLongLong();
    a.insert(QStringLiteral("eentversion"), version);
    if (!app()->superDataBus()->executerProcedure(QStringLiteral("pLmdUpdEentete"), a))
        return false;
    // Moves the record in memory to the next version after a successful write: 4 was sent, 5 is
    // kept, and a second change without reloading sends 5. After a failure the old version stays.
    r->takeValueForKey(version + 1, QStringLiteral("eentVersion"));
    return true;
}

bool Fiche3::executerProcedureSupprimer()
{
    // The version goes with the key here too, so the deletion concerns the header as it was
    // loaded.
    return app()->superDataBus()->executerProcedure(
        QStringLiteral("pLmdDelEentete"), {{QStringLiteral("eentkey"), examen()->valueForKey(QStringLiteral("eentKey"))},
                                           {QStringLiteral("onforce"), QStringLiteral("N")},
                                           {QStringLiteral("eentversion"), examen()->valueForKey(QStringLiteral("eentVersion")).toLongLong()}});
}

// The result reads as "refused": true means that the user lacks the right and has been told, so
// callers return at once.
bool Fiche3::refuserSansDroit()
{
    if (app()->aDroitPourAction(QStringLiteral("ddipExamens")))
        return false;
    alerter(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"));
    return true;
}

orm::RecordPtr Fiche3::examenChoisi()
{
    // The displayed list is tested before the selection, so an empty group gives null and an
    // alert. Callers have just to stop on null.
    const orm::RecordPtr r = examenEOD_.displayedObjects().isEmpty() ? nullptr : examen();
    if (!r)
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas d'Examen de selectionne !"));
    return r;
}

// An element chosen in the tree that has no examination element: nothing under it can take an
// examination until one of its formulas names one.
bool Fiche3::elementSansElementExamen()
{
    // Column 0 of the tree holds the E.C. nodes, the one level where this question makes sense.
    if (toUtilArbre_->selectedArbreColumn() != 0)
        return false;
    const orm::RecordPtr noeud = toUtilArbre_->recordInColumn(0);
    const QStringList parts = noeud ? texteDe(noeud->valueForKey(QStringLiteral("code"))).split(QLatin1Char('-')) : QStringList();
    // The third field of the node code is the E.C. key: "7-8-42" gives 42. A shorter code names no
    // E.C., and the answer is then false so that the ordinary message is shown.
    if (parts.size() < 3)
        return false;
    return app()->superDataBus()
        ->fetchArray(QStringLiteral("VrelExamenRepartitionElt"), QStringLiteral("mecKey = %@ and fannKey = %@"),
                     {parts[2].toLongLong(), myYear}, {})
        .isEmpty();
}

void Fiche3::ajouterConstante()
{
    // The right is tested before anything else, so a read-only user is not led through the form
    // checks first.
    if (refuserSansDroit())
        return;
    if (oconstTSemestre_->selectedColumn() == -1) {
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il faut choisir un SEMESTRE !"));
        return;
    }
    // An examination hangs from an element, found in column 1. A choice in column 0 or no choice
    // is refused, and the message depends on whether the E.C. has an element to offer at all.
    if (toUtilArbre_->selectedArbreColumn() <= 0) {
        alerter(QStringLiteral("IMPOSSIBLE..."), elementSansElementExamen() ? kSansElementExamen : QStringLiteral("Il faut choisir un Element d'un E.C. !"));
        return;
    }
    if (!verifierConstantes())
        return;
    if (!confirmer(QStringLiteral("AJOUT"), QStringLiteral("Confirmez-vous l'ajout de l'Examen ?")))
        return;
    // Column 1 is read even when a deeper node is selected, so an addition made from an existing
    // examination goes under the same element.
    const orm::RecordPtr noeud = toUtilArbre_->recordInColumn(1);
    myCode = noeud ? texteDe(noeud->valueForKey(QStringLiteral("code"))) : QString();
    const QStringList parts = myCode.split(QLatin1Char('-'));
    // The view always gives four fields; a shorter code could not name an examination element.
    if (parts.size() < 4) {
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il faut choisir un Element d'un E.C. !"));
        return;
    }
    // In a code such as "7-8-42-A1" the fields 2 and 3 give the E.C. 42 and the element A1, which
    // the insert reads from these members.
    myEc = parts[2].toInt();
    myElt = parts[3];
    if (!executerProcedureAjouter())
        return;
    // The new key is read from the procedure's result before it is published, since the form still
    // holds no record of the added examination.
    myPrimaryKey = app()->superDataBus()->myExecutedProcResult().value(QStringLiteral("eentkey"));
    publier(myPrimaryKey, kTable, QStringLiteral("AJOUTER"));
}

// States 2 and 3: the change would undo anonymity or printed sheets, which is no longer offered.
bool Fiche3::refuserSelonEtat(int etat)
{
    // States 2 and 3 return true whatever the user answers: confirming brings up the second
    // message and nothing is written. Any other state returns false without a word, and the caller
    // goes on.
    QString message;
    if (etat == 2)
        message = QStringLiteral("ANONYMAT DEJA GENERE !\nIl va etre ANNULE, il vous faudra le recommencer...\nConfirmez-vous la MODIFICATION ?");
    else if (etat == 3)
        message = QStringLiteral("ETIQUETTES (ou Feuilles QCM) DEJA EDITEES !\nElles vont etre ANNULEES, il vous faudra les recommencer...\nConfirmez-vous la MODIFICATION ?");
    else
        return false;
    if (confirmer(QStringLiteral("CONFIRMATION"), message))
        alerter(QStringLiteral("OUPS"), QStringLiteral("Cette action n'est plus disponible - de nombreuses BOURDES ayant ete commises !!!"));
    return true;
}

void Fiche3::modifierConstante()
{
    // A null record ends the action here, before any question is put to the user.
    const orm::RecordPtr r = examenPourEcriture(examenEOD_);
    if (!r)
        return;
    if (refuserSelonEtat(r->valueForKey(QStringLiteral("eentTraite")).toInt()))
        return;
    // The same checks as an addition: nothing the database would refuse or misread is sent.
    if (!verifierConstantes())
        return;
    // The order of the condition matters: the procedure runs after the confirmation and not at all
    // when it is declined. A failed write also stops here, so nothing is published.
    if (!confirmer(QStringLiteral("CONFIRMATION"), QStringLiteral("Vous etes VRAIMENT sur ?")) || !executerProcedureModifier())
        return;
    myPrimaryKey = r->valueForKey(QStringLiteral("eentKey"));
    publier(myPrimaryKey, kTable, QStringLiteral("MODIFIER"));
}

void Fiche3::supprimerConstante()
{
    const orm::RecordPtr r = examenPourEcriture(examenEOD_);
    if (!r)
        return;
    if (!confirmer(QStringLiteral("ANNULATION"), QStringLiteral("Confirmez-vous la  suppression de l'Examen selectionne ?")))
        return;
    // The seats and their marks go with the header: once the marks are retrieved, the user says so twice.
    if (r->valueForKey(QStringLiteral("eentTraite")).toInt() == 4 &&
        !confirmer(QStringLiteral("ANNULATION"),
                   QStringLiteral("Les NOTES ont ete RECUPEREES !\nElles seront SUPPRIMEES avec l'Examen\nConfirmez-vous la SUPPRESSION ?")))
        return;
    if (!executerProcedureSupprimer())
        return;
    // The record held by r is still readable after the database row is gone, which lets the key be
    // published.
    myPrimaryKey = r->valueForKey(QStringLiteral("eentKey"));
    publier(myPrimaryKey, kTable, QStringLiteral("SUPPRIMER"));
}

bool Fiche3::executerProcedureReserver()
{
    // Sends the header key, its version and the room, and nothing from the form: edits typed but
    // not saved are not written by a booking.
    const orm::RecordPtr salle = toUtilSalles_->selection();
    const orm::RecordPtr r = examen();
    // The header as loaded: a booking another user made since is not written over.
    const qlonglong version = r->valueForKey(QStringLiteral("eentVersion")).toLongLong();
    if (!app()->superDataBus()->executerProcedure(
            QStringLiteral("pLmdUpdIexamenSalle"),
            {{QStringLiteral("eentkey"), r->valueForKey(QStringLiteral("eentKey"))},
             {QStringLiteral("eentversion"), version},
             {QStringLiteral("salnumero"), app()->conversions().recupererEntier(texteDe(salle ? salle->valueForKey(QStringLiteral("salNumero")) : QVariant()))}}))
        return false;
    // The booking counts as a write of the header, so the version advances as in
    // executerProcedureModifier(); without it the next change from this form would send an
    // outdated number.
    r->takeValueForKey(version + 1, QStringLiteral("eentVersion"));
    return true;
}

void Fiche3::reserverConstante()
{
    const orm::RecordPtr r = examenPourEcriture(examenEOD_);
    if (!r)
        return;
    const int etat = r->valueForKey(QStringLiteral("eentTraite")).toInt();
    // Retrieved marks, state 4, block a booking outright, whereas a deletion in that state asks
    // twice.
    if (etat == 4) {
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Les NOTES ont ete RECUPEREES !"));
        return;
    }
    if (refuserSelonEtat(etat))
        return;
    // The tab is frozen before the panel appears, so the examination cannot be switched between
    // opening the panel and validating; validerReservation() reads the selection again.
    app()->setTVEnabled(false);
    oconstPReservation_->show();
    oconstPReservation_->raise();
}

void Fiche3::validerReservation()
{
    // A booking names a room: without one the seats would lose theirs.
    if (!toUtilSalles_->selection()) {
        alerter(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il faut choisir une SALLE !"));
        return;
    }
    // If the user declines or the write fails, the panel stays open with its room and another try
    // is possible.
    if (!confirmer(QStringLiteral("CONFIRMATION"), QStringLiteral("Vous etes VRAIMENT sur ?")) || !executerProcedureReserver())
        return;
    myPrimaryKey = examen()->valueForKey(QStringLiteral("eentKey"));
    publier(myPrimaryKey, kTable, QStringLiteral("RESERVER"));
    // Closing comes last, after the change is published, and gives the tab back to the user.
    quitterReservation();
}

void Fiche3::quitterReservation()
{
    // hide() does not emit rejected(), so the connection made in construireReservation() does not
    // run and the tab has to be enabled again here.
    oconstPReservation_->hide();
    app()->setTVEnabled(true);
}

void Fiche3::saisirResultats()
{
    const orm::RecordPtr r = examenChoisi();
    if (!r)
        return;
    // The person in charge is compared through the application's own check, after an empty or
    // non-numeric value has been reduced to something that is not above 0.
    const QVariant persId = app()->conversions().recupererEntier(texteDe(r->valueForKey(QStringLiteral("persId"))));
    // No responsible person is nobody's examination.
    const bool responsable = persId.toLongLong() > 0 && app()->aDroitPourExamen(persId.toLongLong());
    // refuserSansDroit() is not used here because it would also turn away the person responsible
    // for the examination, who may enter marks without the general right.
    if (!app()->aDroitPourAction(QStringLiteral("ddipExamens")) && !responsable) {
        alerter(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez que des droits de LECTURE !"));
        return;
    }
    // Tested before the tab is frozen: without a panel, nothing would enable it again.
    if (!toOBPVDetailExamen_)
        return;
    app()->setTVEnabled(false);
    // The panel is called directly with a notification object rather than through the centre. It
    // gets the semester number itself, not the parity stored in the header.
    toOBPVDetailExamen_->executerNotification({QStringLiteral("byFiche3ToOBPVDetailExamen"), this,
                                               {{QStringLiteral("Semestre"), mySemestre},
                                                {QStringLiteral("EstSemestriel"), estSemestriel ? 1 : 0},
                                                {QStringLiteral("EentKey"), r->valueForKey(QStringLiteral("eentKey"))},
                                                {QStringLiteral("Mode"), 0},
                                                {QStringLiteral("Detail"), 0}}});
}

void Fiche3::rafraichirElements(const QString& table)
{
    static const QStringList curriculum = {QStringLiteral("VREL_MAQUETTE_REPARTITION_UE"), QStringLiteral("VREL_MAQUETTE_UE"),
                                           QStringLiteral("VREL_MAQUETTE_REPARTITION_EC"), QStringLiteral("VREL_MAQUETTE_EC")};
    if (curriculum.contains(table)) {
        // The row is noted before the tree is rebuilt, because the rebuild starts from the root
        // and the choice is then refreshed from this number. With no row chosen there is nothing
        // to restore.
        const int row = toUtilArbre_->selectedArbreRowInColumn(0);
        if (row >= 0) {
            initialiserArbre();
            toUtilArbre_->rafraichirArbrePourColumn(0, row);
        }
    }
    if (table == kTable) {
        // The row is read first, then the form is emptied with key 0, which matches the case of a
        // deleted header; the refresh of column 1 comes last.
        const int row = toUtilArbre_->selectedArbreRowInColumn(1);
        selectionnerRepart(0);
        if (row >= 0)
            toUtilArbre_->rafraichirArbrePourColumn(1, row);
    }
    if (table == QLatin1String("VREL_INSCRIPTION_EXAMEN")) {
        // When an examination is chosen in column 2 the tree is refreshed there. Otherwise the
        // header still displayed is reloaded, and value(0) gives null on an empty list, so nothing
        // happens without one.
        const int row = toUtilArbre_->selectedArbreRowInColumn(2);
        if (row >= 0)
            toUtilArbre_->rafraichirArbrePourColumn(2, row);
        else if (const orm::RecordPtr r = examenEOD_.displayedObjects().value(0))
            selectionnerRepart(r->valueForKey(QStringLiteral("eentKey")).toLongLong());
    }
}

void Fiche3::setTVEnabled(bool flag)
{
    // The flag is recorded even when the view does not exist yet. The widgets are then left alone,
    // since they are still to be built.
    TVSetEnabled = flag;
    if (!view_)
        return;
    // The tree needs no null test because view() creates it together with view_. The helpers
    // tested below come from load(), which may not have run.
    toUtilArbre_->setTVEnabled(flag);
    oconstTSemestre_->setEnabled(flag);
    // The state is the examination's road (anonymity, marks...), moved by its actions: shown,
    // never typed, so that no change is accepted and then dropped by the save.
    for (QComboBox* c : {oconstTType, oconstTPubliable})
        c->setEnabled(flag);
    oconstTEtat->setEnabled(false);
    if (toUtilResponsables_)
        toUtilResponsables_->setFieldEnabled(flag);
    if (toInscriptions_)
        toInscriptions_->setTVEnabled(flag);
    // The editions check their right or the responsibility themselves when they run.
    if (toEditions_)
        toEditions_->setTVEnabled(flag);
    // The room picker is left alone: it is used only from the booking panel, which is what
    // freezes the tab while it is open.
    const bool droit = flag && app() && app()->aDroitPourAction(QStringLiteral("ddipExamens"));
    for (QPushButton* b : {oconstBAjouter, oconstBSupprimer, oconstBModifier, oconstBInscRafraichir, oconstBInscModifier, oconstBInscSupprimer})
        b->setEnabled(droit);
    // The responsible person may enter the marks without the right: the action checks.
    oconstBSaisir->setEnabled(flag);
    // Booking depends on the same setting as in load(), so unfreezing the tab does not enable a
    // button that load() has hidden.
    oconstBReserver->setEnabled(flag && app() && app()->pourMorva());
    for (QLineEdit* f : {oconstTSession, oconstTOrdre, oconstTDebut, oconstTFin, oconstTCoefficient, oconstTBase})
        f->setEnabled(flag);
}
