/*
 * Shows the students of one element with their session results, group results and examination
 * marks, computes the results from formulas, saves them and reports back to the deliberation grid.
 * A notification from the grid fixes the context, then validerEtape0 to validerEtape4 read the
 * data and fill four aligned matrices. Header tags tell the kind of a column, cell tags hold the
 * student's key or a lock, and backgrounds mark exempt or inapplicable cells; computing and saving
 * read this state back from the cells. Examination marks change in another detail, whose answer
 * triggers a new computation.
 */
#include "OBPVDetailEc.h"

#include "KVAConversions.h"
#include "FenetresJury.h"
#include "GrilleJuryBase.h"
#include "Superviseur.h"
#include "UtilFormules.h"
#include "UtilPhoto.h"
#include "VersionsJury.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui/ScrollLink.h"
#include "ui_OBPVDetailEc.h"

#include <QDialog>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>

using ui::Alert;
using ui::AlertAnswer;

namespace {

// Row height 20 is common to the lines, the results and the formulas, and width 96 to the headers
// and the results. Unequal values would put a mark beside the wrong student or under the wrong
// header.
const QSize kCelluleLigne(260, 20), kCelluleColonne(96, 29), kCelluleChoix(96, 20), kCelluleFormule(140, 20);

Superviseur* app() { return Superviseur::superviseur(); }
QString texteDe(const QVariant& v) { return app()->recupererChaine(v); }

bool demander(const QString& message)
{
    return Alert::run(QStringLiteral("Confirmation"), message, QStringLiteral("OUI"), QStringLiteral("NON")) == AlertAnswer::Default;
}

void preparer(ui::CellMatrix* m, const QSize& taille)
{
    m->setCellKind(ui::CellKind::TextField);
    m->setCellSize(taille);
    m->setIntercellSpacing(QSize(1, 1));
    m->sizeToCells();
}

// These codes paint a cell orange in profiler, and an orange session 1 cell takes the whole row
// out of computing and saving. For example 12 is exempt, while 11 and 16 are not.
bool estExemptee(int resultat) { return resultat == 4 || resultat == 5 || (resultat >= 12 && resultat <= 15); }

} // namespace

// A formula as it is kept: no blank, no tab, in capitals.
QString OBPVDetailEc::nettoyerFormule(const QString& formule)
{
    // For example n1 + n2 becomes N1+N2. This is the form that the engine analyses and that
    // construireChaines sends.
    QString f = formule;
    f.remove(QRegularExpression(QStringLiteral("[ \\t]")));
    return f.toUpper();
}

bool OBPVDetailEc::estOrangeOuMarron(ui::MatrixCell cellule)
{
    return cellule.background() == couleurOrange() || cellule.background() == couleurMarron();
}

QColor OBPVDetailEc::couleurSession() { return QColor(255, 161, 196); }
QColor OBPVDetailEc::couleurGroupe() { return QColor(255, 211, 196); }
// Orange and marron are read back from the cells as state by estBloquee, construireChaines and
// recupererNotes. They must stay different from each other and from the other backgrounds that
// profiler paints.
QColor OBPVDetailEc::couleurOrange() { return QColor(255, 128, 0); }
QColor OBPVDetailEc::couleurMarron() { return QColor(153, 102, 51); }

OBPVDetailEc::OBPVDetailEc(QObject* parent) : ControleurMatrice(parent)
{
    form_ = std::make_unique<Ui::OBPVDetailEc>();
    panel_ = new QDialog;
    form_->setupUi(panel_);
    panel_->installEventFilter(this);
    preparer(form_->ligneMatrix, kCelluleLigne);
    preparer(form_->colonneMatrix, kCelluleColonne);
    // The header has two rows: the titles, then the absence texts or the coefficient.
    while (form_->colonneMatrix->numberOfRows() < 2)
        form_->colonneMatrix->addRow();
    form_->colonneMatrix->sizeToCells();
    preparer(form_->choixMatrix, kCelluleChoix);
    preparer(form_->formuleMatrix, kCelluleFormule);
    session2Matrix_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, panel_);
    session2Matrix_->setObjectName(QStringLiteral("session2Matrix"));
    // The tags 0, 1 and 2 are what effectuerCalculsPour passes to the computation, and load uses
    // the setting directly as the column. A caption can change, but a button's tag and column must
    // stay equal.
    session2Matrix_->addCell(0, 0, QStringLiteral("Meilleure des deux sessions"), 0);
    session2Matrix_->addCell(0, 1, QStringLiteral("Session 2 calculee"), 1);
    session2Matrix_->addCell(0, 2, QStringLiteral("Absence remplacee par la session 1"), 2);
    session2Matrix_->selectCellAtRow(0, 1);
    form_->session2Layout->insertWidget(1, session2Matrix_);

    connect(form_->ligneMatrix, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { afficherPhoto(i.row()); });
    connect(form_->colonneMatrix, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { afficherDetailExamen(i.row(), i.column()); });
    // A formula typed in a line recomputes that line.
    connect(form_->formuleMatrix->itemDelegate(), &QAbstractItemDelegate::commitData, this,
            [this] { calculerLaLigne(form_->formuleMatrix->currentIndex().row()); });
    connect(form_->calculerButton, &QPushButton::clicked, this, &OBPVDetailEc::calculerMatrices);
    connect(form_->sauverButton, &QPushButton::clicked, this, &OBPVDetailEc::sauverMatrice);
    connect(form_->quitterButton, &QPushButton::clicked, this, &OBPVDetailEc::quitterMatrice);
    lierMatrices(form_->ligneMatrix, form_->colonneMatrix, form_->choixMatrix);
    // The formulas are outside the three matrices that lierMatrices ties together, so their
    // vertical scrolling is joined to the results' here.
    ui::linkScrollBars(form_->choixView->verticalScrollBar(), form_->formuleView->verticalScrollBar());
    etudiantEOD_.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("toVrelInscriptionEtudiant.adrNom")),
                                   orm::SortOrdering::ascending(QStringLiteral("toVrelInscriptionEtudiant.adrPrenom"))});
    // construireEntetes opens a group whenever the type changes, so leTri has to keep the
    // examinations of one type together; otherwise a type would get two group columns.
    examenEOD_.setSortOrderings({orm::SortOrdering::ascending(QStringLiteral("leTri"))});
}

OBPVDetailEc::~OBPVDetailEc()
{
    // The observers capture this, so they are removed before the object goes.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // The photo panel lives in the detail's window: it goes first.
    toUtilPhoto.reset();
    // The dialog was created without a parent, so nothing else deletes it; the widgets it owns go
    // with it.
    delete panel_;
}

ui::CellMatrix* OBPVDetailEc::ligneMatrix() const { return form_->ligneMatrix; }
ui::CellMatrix* OBPVDetailEc::colonneMatrix() const { return form_->colonneMatrix; }
ui::CellMatrix* OBPVDetailEc::choixMatrix() const { return form_->choixMatrix; }
ui::CellMatrix* OBPVDetailEc::formuleMatrix() const { return form_->formuleMatrix; }
QLineEdit* OBPVDetailEc::session1TFormule() const { return form_->session1TFormule; }
QLineEdit* OBPVDetailEc::session2TFormule() const { return form_->session2TFormule; }
QPushButton* OBPVDetailEc::sauverButton() const { return form_->sauverButton; }
QPushButton* OBPVDetailEc::quitterButton() const { return form_->quitterButton; }
QPushButton* OBPVDetailEc::calculerButton() const { return form_->calculerButton; }

void OBPVDetailEc::load()
{
    myFormules = std::make_unique<UtilFormules>(app()->superDataBus());
    myWRef = 600.0f;
    myHRef = 460.0f;
    form_->choixMatrix->setEnabled(false);
    form_->sauverButton->setEnabled(false);
    form_->quitterButton->setEnabled(true);
    const int comportement = app()->comportementSession2();
    // A setting outside 0 to 2 falls back to 1.
    session2Matrix_->selectCellAtRow(0, comportement >= 0 && comportement <= 2 ? comportement : 1);
    mySemestre = mySemestre2 = 0;
    estSemestriel = estMonoSemestre = true;
}

void OBPVDetailEc::loadNotifications()
{
    auto& centre = foundation::NotificationCenter::defaultCenter();
    for (const char* nom : {"byOBPVMatriceToOBPVDetailEc", "byOBPVDetailExamenToOBPVDetailEc"})
        centre.addObserver(this, QLatin1String(nom), nullptr, [this](const foundation::Notification& n) { executerNotification(n); });
}

void OBPVDetailEc::executerNotification(const foundation::Notification& n)
{
    // afficherDetailExamen had hidden this panel, so it is shown again before the examination's
    // marks are taken over.
    if (n.name == QLatin1String("byOBPVDetailExamenToOBPVDetailEc")) {
        panel_->show();
        panel_->raise();
        executerCalculPourColonne(n);
        return;
    }
    // A request that arrives while the detail is open is ignored, so the work in it is not
    // overwritten.
    if (panel_->isVisible())
        return;
    const orm::RecordPtr diplome = app()->diplomeReference();
    myFspnKey = diplome ? diplome->valueForKey(QStringLiteral("fspnKey")).toInt() : 0;
    myLevel = diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt() : 0;
    // A missing key converts to 0, so without Detail the whole list is shown, and without Session
    // it is session 1.
    const auto entier = [&](const char* cle) { return n.userInfo.value(QLatin1String(cle)).toInt(); };
    mySemestre = entier("Semestre");
    myMrsemKey = entier("MrsemKey");
    myMrecKey = entier("MrecKey");
    estSemestriel = entier("EstSemestriel") != 0;
    estMonoSemestre = entier("EstMonoSemestre") != 0;
    laSession = entier("Session") == 2 ? 2 : 1;
    lEtat = entier("Etat");
    leDetail = entier("Detail");
    leNom = n.userInfo.value(QStringLiteral("celluleTexte")).toString();
    leTag = entier("celluleTag");
    verrou = n.userInfo.value(QStringLiteral("Verrou")).toMap();
    // This copy is moved on by the saves and goes back to the grid on leaving, so that both
    // continue with the same versions.
    versions = n.userInfo.value(QStringLiteral("Versions")).toMap();
    validerEtape0();
    // The server gone while loading (said once): back to the grid, nothing more to read.
    if (connexionAuServeurPerdue()) {
        // An answer is sent even though nothing was shown: the empty Array says that no mark
        // changed, and the versions go back as received or completed.
        foundation::NotificationCenter::defaultCenter().post(QStringLiteral("byOBPVDetailEcToOBPVMatrice"), this,
                                                             {{QStringLiteral("Array"), QVariantList{}}, {QStringLiteral("Versions"), versions}});
        return;
    }
    // The order matters: step 1 builds rows and headers, step 2 paints the cells by header tag,
    // step 3 places the stored formulas on the rows, and step 4 fills the results and marks the
    // cells that stayed empty.
    validerEtape1();
    validerEtape2();
    validerEtape3();
    validerEtape4();
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void OBPVDetailEc::validerEtape0()
{
    // Also run by sauverBilanEc after a save, so both flags are false again when the reload ends.
    yaDuChangement = yaEuSauvegarde = false;
    form_->sauverButton->setEnabled(false);
    // Has to run before the parities below are taken, since it sets mySemestre2.
    e0_InitialiserOutils();

    KVADataBusOC* bus = app()->superDataBus();
    // Stored semesters are compared by parity: semesters 3 and 4 give 1 and 0. For a single
    // semester both values are equal and the two conditions select the same lines.
    const int p1 = mySemestre % 2, p2 = mySemestre2 % 2;
    QString format = QStringLiteral("fannKey = %d and mrecKey = %d and (imrecSemestre = %d or imrecSemestre = %d) and (imrecDispense != 3 and "
                                    "imrecDispense != 8 and imrecDispense != 9 and imrecDispense != 99)");
    QVariantList args{app()->anneeReference(), myMrecKey, p1, p2};
    if (laSession == 2)
        format += QStringLiteral(" and (imrecEtat = 0 or imrecEtat = 2)");
    if (leDetail > 0) {
        format += QStringLiteral(" and toVrelInscriptionEtudiant.etudNumero = %d");
        args << leDetail;
    }
    // The students of the track, and those of the diplomas that it takes over.
    format += QStringLiteral(" and ((toVrelInscriptionSemestre.mrsemKey = %d)");
    args << myMrsemKey;
    // Each substitution adds an alternative inside the bracket opened above. Arguments are
    // appended in the order of their placeholders, so a condition inserted in between needs its
    // argument at the same place.
    for (const orm::RecordPtr& s : app()->substitutionsReferenceAvecSens(QStringLiteral("TO"), myFspnKey, myLevel, 0)) {
        format += QStringLiteral(" or (toVrelInscriptionEtudiant.fspnKey = %d and toVrelInscriptionEtudiant.idiplAnneeSuivie = %d)");
        args << s->valueForKey(QStringLiteral("fspnKeyFrom")) << s->valueForKey(QStringLiteral("fhabNiveauFrom"));
    }
    format += QLatin1Char(')');
    QList<orm::RecordPtr> lignes = bus->fetchEntityName(QStringLiteral("VVrelInscritsEcExamenBis"), orm::Qualifier::parse(format, args), {});
    // A student the grid did not load (of a diploma it takes over) is written with the version of
    // his semester registration of the element's parity as read here.
    for (const orm::RecordPtr& l : lignes) {
        const QString e = l->valueForKey(QStringLiteral("idiplNumero")).toString();
        // A version handed over by the grid is kept. Only gaps are filled, and only from a line
        // whose parity is that of the semester the save names.
        if (!versions.contains(e) && !foundation::isEmptyValue(l->valueForKey(QStringLiteral("mrsemKey")))
            && l->valueForKey(QStringLiteral("msemParite")).toInt() == p1)
            versions.insert(e, QVariantList{l->valueForKey(QStringLiteral("mrsemKey")), l->valueForKey(QStringLiteral("imrsemVersion"))});
    }
    // One line per registration, whichever semester registration brought it.
    QSet<int> vus;
    // i moves on only when the line is kept. This pass must follow the one over the versions: the
    // line dropped for a student may be the one with the right parity.
    for (int i = 0; i < lignes.size();)
        if (vus.contains(lignes[i]->valueForKey(QStringLiteral("idiplNumero")).toInt()))
            lignes.removeAt(i);
        else
            vus.insert(lignes[i++]->valueForKey(QStringLiteral("idiplNumero")).toInt());
    etudiantEOD_.setObjectArray(lignes);
    // With session 2 the examinations of both sessions are shown, with session 1 only its own.
    examenEOD_.setObjectArray(bus->fetchSansMessageEntityName(
        QStringLiteral("VVrelEcExamen"),
        orm::Qualifier::parse(QStringLiteral("mrecKey = %d and (leSemestre = %d or leSemestre = %d) and laSession <= %d"),
                              {myMrecKey, p1, p2, laSession}),
        {}));
}

void OBPVDetailEc::e0_InitialiserOutils()
{
    ecEOD_.setObjectArray(app()->superDataBus()->fetchSansMessageEntityName(
        QStringLiteral("VrelMaquetteRepartitionEc"), orm::Qualifier::parse(QStringLiteral("mrecKey = %d"), {myMrecKey}), {}));
    // Without a record ec is null, and v then returns an invalid value instead of following the
    // pointer.
    const orm::RecordPtr ec = ecEOD_.displayedObjects().value(0);
    const auto v = [&](const char* k) { return ec ? ec->valueForKeyPath(QLatin1String(k)) : QVariant(); };
    myMecKey = v("mecKey").toInt();
    // Only an element spread over two semesters has a second one, the next: 3 gives 4. Otherwise
    // both numbers are the same, so the queries can keep two semester conditions.
    mySemestre2 = estSemestriel || estMonoSemestre ? mySemestre : mySemestre + 1;
    const QString points = QString::asprintf("%.2f", v("toVrelMaquetteEc.mecPoints").toDouble());
    const QString ecTexte = QStringLiteral("%1 %2").arg(texteDe(v("toVrelMaquetteEc.mecCode")), texteDe(v("toVrelMaquetteEc.mecLibelle")));
    panel_->setWindowTitle(estSemestriel || estMonoSemestre
                               ? QStringLiteral("DETAIL P.V. (Semestre %1)   %2 ECTS   :   %3").arg(mySemestre).arg(points, ecTexte)
                               : QStringLiteral("DETAIL P.V.   %1 ECTS   :   %2").arg(points, ecTexte));
    form_->session1TFormule->setText(texteDe(v("toVrelMaquetteEc.mecSession1")));
    form_->session2TFormule->setText(texteDe(v("toVrelMaquetteEc.mecSession2")));
}

void OBPVDetailEc::validerEtape1()
{
    ui::CellMatrix* const ligne = form_->ligneMatrix;
    ui::CellMatrix* const formule = form_->formuleMatrix;
    ui::CellMatrix* const colonne = form_->colonneMatrix;
    ui::CellMatrix* const choix = form_->choixMatrix;
    nettoyerMatriceLigne(ligne, form_->ligneView->widget(), myHRef, 1);
    nettoyerMatriceLigne(formule, form_->formuleView->widget(), myHRef, 1);
    nettoyerMatriceColonne(colonne, form_->colonneView->widget(), 2);
    nettoyerMatriceCentrale(choix, form_->choixView->widget(), myWRef, myHRef, 0, 0);

    const QFont police = ligne->font();
    const QList<orm::RecordPtr>& etudiants = etudiantEOD_.displayedObjects();
    if (leDetail > 0) {
        // Name and tag from the grid fill the first row in advance. They remain when the query
        // returns nobody, and the loop overwrites them when it finds the student.
        ligne->cellAt(0, 0).setText(leNom);
        ligne->cellAt(0, 0).setTag(leTag);
    }
    for (int i = 0; i < etudiants.size(); ++i) {
        const orm::RecordPtr e = etudiants[i];
        // The three matrices grow together, so row r is the same student in each of them. The
        // first student uses the row left by the cleaning.
        if (i > 0)
            for (ui::CellMatrix* m : {ligne, formule, choix})
                ajouterLigneAMatrice(m);
        ui::MatrixCell entete = ligne->cellAt(i, 0);
        // The separators matter: afficherPhoto cuts the student number out of this text, for
        // instance 4567 from 3 - 4567 - NOM Prenom.
        entete.setText(QStringLiteral("%1 - %2 - %3 %4")
                           .arg(i + 1)
                           .arg(texteDe(e->valueForKeyPath(QStringLiteral("toVrelInscriptionEtudiant.etudNumero"))),
                                texteDe(e->valueForKeyPath(QStringLiteral("toVrelInscriptionEtudiant.adrNom"))),
                                texteDe(e->valueForKeyPath(QStringLiteral("toVrelInscriptionEtudiant.adrPrenom")))));
        // ligneDeClef finds the row by this tag, and recupererNotes sends it to the grid as the
        // student's key.
        entete.setTag(e->valueForKey(QStringLiteral("idiplNumero")).toInt());
        QColor fond = Qt::white, texte = Qt::black;
        switch (e->valueForKey(QStringLiteral("imrecDispense")).toInt()) {
        case 1: fond = Qt::cyan; break;
        case 2: fond = Qt::yellow; break;
        case 20: fond = QColor(128, 0, 128), texte = Qt::white; break;
        default: break;
        }
        initialiserCellule(entete, police, fond, texte, false, false);
        choix->cellAt(i, 0).setText(QString());
        choix->cellAt(i, 0).setTag(0);
        ui::MatrixCell f = formule->cellAt(i, 0);
        f.setText(QString());
        // Tag 0 means no stored formula; validerEtape3 replaces it by the student's key when there
        // is one.
        f.setTag(0);
        initialiserCellule(f, police, Qt::white, Qt::black, true, false);
    }

    construireEntetes(*this, colonne, choix, examenEOD_.displayedObjects());
    for (ui::CellMatrix* m : {ligne, formule, colonne})
        rafraichirMatrice(m);
}

void OBPVDetailEc::construireEntetes(ControleurMatrice& c, ui::CellMatrix* colonne, ui::CellMatrix* choix, const QList<orm::RecordPtr>& examens)
{
    // The header: the two sessions, then each examination element before its examinations.
    struct Entete {
        QString haut, bas;
        int tag;
        QColor fond;
    };
    // The tags set the kind of a column for the rest of the class: -1 a session, -2 a group, a
    // positive number an examination's key. The sessions must stay in columns 0 and 1, since
    // laSession - 1 is used as their index.
    QList<Entete> entetes{{QStringLiteral("Session 1"), QString(), -1, couleurSession()}, {QStringLiteral("Session 2"), QString(), -1, couleurSession()}};
    QString precedent;
    bool premier = true;
    for (const orm::RecordPtr& x : examens) {
        const QString type = texteDe(x->valueForKey(QStringLiteral("leType")));
        // premier makes the first examination open a group even when its type is empty and so
        // equals precedent. Types A, A, B give the two sessions, A, two examinations, B and one
        // examination: seven columns.
        if (premier || type != precedent)
            entetes << Entete{type,
                              QStringLiteral("%1\n%2").arg(texteDe(x->valueForKey(QStringLiteral("lAbsence"))),
                                                          texteDe(x->valueForKey(QStringLiteral("laJustification")))),
                              -2, couleurGroupe()};
        premier = false;
        precedent = type;
        // The lower text is also data: ligneDeMatrices reads the coefficient back from what
        // follows its line break, so the two-line form has to stay.
        entetes << Entete{QStringLiteral("%1 (%2)\n%3").arg(type, texteDe(x->valueForKey(QStringLiteral("lExamen"))),
                                                             texteDe(x->valueForKey(QStringLiteral("leLibelle")))),
                          QString::asprintf("Coeff.\n%.2f", x->valueForKey(QStringLiteral("leCoefficient")).toDouble()),
                          x->valueForKey(QStringLiteral("lExamen")).toInt(), Qt::white};
    }
    QFont gras(QStringLiteral("Helvetica"), 9);
    gras.setBold(true);
    for (int k = 0; k < entetes.size(); ++k) {
        if (k > 0) {
            c.ajouterColonneAMatrice(colonne);
            c.ajouterColonneAMatrice(choix);
        }
        for (int r = 0; r < 2; ++r) {
            ui::MatrixCell cellule = colonne->cellAt(r, k);
            cellule.setText(r == 0 ? entetes[k].haut : entetes[k].bas);
            cellule.setTag(entetes[k].tag);
            c.initialiserCellule(cellule, gras, entetes[k].fond, Qt::black, false, true);
        }
    }
}

void OBPVDetailEc::validerEtape2()
{
    ui::CellMatrix* const choix = form_->choixMatrix;
    // Leaves the cells empty with tag 0, which is how validerEtape4 later recognises those that
    // received nothing.
    for (int r = 0; r < choix->numberOfRows(); ++r)
        for (int c = 0; c < choix->numberOfColumns(); ++c)
            profilerCellule(choix->cellAt(r, c), form_->colonneMatrix->cellAt(0, c).tag(), QString(), 0, 0);
    // Every matrix at the top left of its view, each view the size of its matrix.
    for (ui::CellMatrix* m : {form_->ligneMatrix, form_->formuleMatrix, form_->colonneMatrix, choix}) {
        m->sizeToCells();
        m->move(0, 0);
        m->parentWidget()->resize(m->size());
    }
    rafraichirMatrice(choix);
}

void OBPVDetailEc::validerEtape3()
{
    const int p1 = mySemestre % 2, p2 = mySemestre2 % 2;
    const auto formules = app()->superDataBus()->fetchSansMessageEntityName(
        QStringLiteral("VrelInscriptionEcFormule"),
        orm::Qualifier::parse(QStringLiteral("fannKey = %d and mrecKey = %d and (imfoSemestre = %d or imfoSemestre = %d)"),
                              {app()->anneeReference(), myMrecKey, p1, p2}),
        {});
    for (const orm::RecordPtr& f : formules) {
        const int r = ligneDeClef(f->valueForKey(QStringLiteral("idiplNumero")).toInt());
        if (r < 0)
            continue;
        const QString texte = texteDe(f->valueForKey(laSession == 2 ? QStringLiteral("imfoFormule2") : QStringLiteral("imfoFormule1")));
        // Type -100 makes the cell editable, and the key in its tag tells construireChaines that a
        // formula is stored, so that emptying it is sent too.
        profilerCellule(form_->formuleMatrix->cellAt(r, 0), -100, texte, 0, f->valueForKey(QStringLiteral("idiplNumero")));
    }
}

void OBPVDetailEc::validerEtape4()
{
    remplirSessions();
    ui::CellMatrix* const choix = form_->choixMatrix;
    for (int c = 2; c < choix->numberOfColumns(); ++c) {
        const int tag = form_->colonneMatrix->cellAt(0, c).tag();
        if (tag == -2)
            remplirGroupe(c);
        else if (tag > 0)
            remplirExamen(c);
    }
    // Must come after the filling: a cell whose tag is still 0 received no stored line and turns
    // marron. In session 1 this takes the row out of computing and saving, in a group column it
    // takes out that group.
    for (int r = 0; r < choix->numberOfRows(); ++r)
        for (int c = 0; c < choix->numberOfColumns(); ++c)
            if (choix->cellAt(r, c).tag() == 0)
                profilerCellule(choix->cellAt(r, c), 0, QString(), 0, 0);
    rafraichirMatrice(choix);
}

// Rows are found by the student's key, not by position. -1 says that the student is not shown, and
// the callers skip his data.
int OBPVDetailEc::ligneDeClef(int clef) const
{
    for (int r = 0; r < form_->ligneMatrix->numberOfRows(); ++r)
        if (form_->ligneMatrix->cellAt(r, 0).tag() == clef)
            return r;
    return -1;
}

QString OBPVDetailEc::texteDeNote(const QVariant& note, int absence) const
{
    // An absence hides the mark. construireChaines compares the cells with the same two
    // abbreviations to turn them back into codes 1 and 2.
    if (absence == 1)
        return app()->abreviationAbsence();
    if (absence == 2)
        return app()->abreviationAbsenceJustifiee();
    return texteDe(note);
}

void OBPVDetailEc::remplirSessions()
{
    QString format = QStringLiteral("fannKey = %d and lUnite = %d and (leSemestre = %d or leSemestre = %d) and ");
    // Session 2 also leaves out the lines with laDispense 1; a student without another line then
    // has marron session cells at the end of validerEtape4.
    format += laSession == 2 ? QStringLiteral("laDispense != 1 and laDispense != 3 and laDispense != 8 and laDispense != 9")
                             : QStringLiteral("laDispense != 3 and laDispense != 8 and laDispense != 9");
    const auto lignes = app()->superDataBus()->fetchEntityName(
        QStringLiteral("VVrelBilanMatriceEcPlus"),
        orm::Qualifier::parse(format, {app()->anneeReference(), myMecKey, mySemestre % 2, mySemestre2 % 2}), {});
    for (const orm::RecordPtr& l : lignes) {
        const QVariant clef = l->valueForKey(QStringLiteral("laClef"));
        const int r = ligneDeClef(clef.toInt());
        if (r < 0)
            continue;
        const int dispense = l->valueForKey(QStringLiteral("laDispense")).toInt();
        // With etat 1 or 2 the session 2 cell gets tag -5 in place of the student's key, unless a
        // single student is open. estBloquee and construireChaines look for this tag.
        const int etat = l->valueForKey(QStringLiteral("lEtat")).toInt();
        profilerCellule(form_->choixMatrix->cellAt(r, 0), -1,
                        texteDeNote(l->valueForKey(QStringLiteral("laNote1")), l->valueForKey(QStringLiteral("lAbsence1")).toInt()), dispense, clef);
        // A line validated for session 2 is locked.
        profilerCellule(form_->choixMatrix->cellAt(r, 1), -1,
                        texteDeNote(l->valueForKey(QStringLiteral("laNote2")), l->valueForKey(QStringLiteral("lAbsence2")).toInt()), dispense,
                        leDetail == 0 && (etat == 1 || etat == 2) ? QVariant(-5) : clef);
    }
}

void OBPVDetailEc::remplirGroupe(int colonne)
{
    // The header text is the group's code and serves as query argument, and construireChaines
    // sends it with the group's results. It must not be reformatted for display.
    const QString code = form_->colonneMatrix->cellAt(0, colonne).text();
    const auto lignes = app()->superDataBus()->fetchEntityName(
        QStringLiteral("VVrelBilanMatriceElt"),
        orm::Qualifier::parse(QStringLiteral("fannKey = %d and lUnite1 = %d and lUnite2 = %@ and (leSemestre = %d or leSemestre = %d) and "
                                             "(laDispense != 3 and laDispense != 8 and laDispense != 9)"),
                              {app()->anneeReference(), myMecKey, code, mySemestre % 2, mySemestre2 % 2}),
        {});
    for (const orm::RecordPtr& l : lignes) {
        const QVariant clef = l->valueForKey(QStringLiteral("laClef"));
        const int r = ligneDeClef(clef.toInt());
        if (r >= 0)
            profilerCellule(form_->choixMatrix->cellAt(r, colonne), -2,
                            texteDeNote(l->valueForKey(QStringLiteral("laNote")), l->valueForKey(QStringLiteral("lAbsence")).toInt()),
                            l->valueForKey(QStringLiteral("laDispense")).toInt(), clef);
    }
}

void OBPVDetailEc::remplirExamen(int colonne)
{
    const int examen = form_->colonneMatrix->cellAt(0, colonne).tag();
    const auto lignes = app()->superDataBus()->fetchEntityName(
        QStringLiteral("VVrelBilanMatriceExamen"),
        orm::Qualifier::parse(QStringLiteral("fannKey = %d and lUnite = %d"), {app()->anneeReference(), examen}), {});
    for (const orm::RecordPtr& l : lignes) {
        const QVariant clef = l->valueForKey(QStringLiteral("laClef"));
        const int r = ligneDeClef(clef.toInt());
        if (r < 0)
            continue;
        const int absence = l->valueForKey(QStringLiteral("lAbsence")).toInt();
        // A cell has one background, so an absence takes the place of the dispense code: 1 gives
        // -1, 2 gives -2, and without an absence laDispense is used.
        const int resultat = absence == 1 ? -1 : absence == 2 ? -2 : l->valueForKey(QStringLiteral("laDispense")).toInt();
        profilerCellule(form_->choixMatrix->cellAt(r, colonne), examen, texteDeNote(l->valueForKey(QStringLiteral("laNote")), absence), resultat,
                        clef);
    }
}

void OBPVDetailEc::profilerCellule(ui::MatrixCell cellule, int type, const QString& valeur, int resultat, const QVariant& cle)
{
    // Only formula cells are editable here; sessions, groups and examinations change by computing
    // or through the examination detail.
    profiler(*this, cellule, type, valeur, resultat, cle, type == -100);
}

void OBPVDetailEc::profiler(ControleurMatrice& c, ui::MatrixCell cellule, int type, const QString& valeur, int resultat, const QVariant& cle,
                            bool editable)
{
    cellule.setText(QString());
    // The tag is 0 for a cell without data, -5 for a locked line, else the student's key.
    cellule.setTag(cle.toInt());
    if (!valeur.isEmpty())
        cellule.setText(valeur);
    QColor fond = Qt::white;
    if (type == -1)
        fond = couleurSession();
    else if (type == -2)
        fond = couleurGroupe();
    else if (type == 0)
        fond = couleurMarron();
    // The result has the last word over the column's kind: a session cell with code 12 ends up
    // orange, with code 0 it keeps the session colour. The negative codes colour the cell without
    // excluding it.
    if (resultat == -1)
        fond = QColor(244, 243, 137);
    else if (resultat == -2)
        fond = QColor(179, 255, 226);
    else if (resultat == -3)
        fond = Qt::magenta;
    else if (estExemptee(resultat))
        fond = couleurOrange();
    c.initialiserCellule(cellule, cellule.matrix()->font(), fond, Qt::black, editable, false);
}

QString OBPVDetailEc::formuleDeSession() const
{
    // The field is read at each computation, so a formula changed there applies to the next one,
    // for the rows without their own.
    return nettoyerFormule(texteDe((laSession == 2 ? form_->session2TFormule : form_->session1TFormule)->text()));
}

bool OBPVDetailEc::estBloquee(int r) const
{
    // The session 1 cell decides for both sessions: when it is orange or marron the row is left
    // alone in session 2 as well. The lock -5 does not count while a single student is open.
    const QColor s1 = form_->choixMatrix->cellAt(r, 0).background();
    if (s1 == couleurOrange() || s1 == couleurMarron())
        return true;
    return leDetail <= 0 && form_->choixMatrix->cellAt(r, laSession - 1).tag() == -5;
}

LigneDetailEc OBPVDetailEc::ligneDeMatrices(ui::CellMatrix* colonne, ui::CellMatrix* choix, int r, int session, bool verrouillable)
{
    // Copies one row out of the widgets so that calculerLigneDetailEc works on plain values.
    // colonnes[k] stands for matrix column k + 2, and the results come back with the same offset.
    LigneDetailEc ligne;
    ligne.session1 = texteDe(choix->cellAt(r, 0).text());
    ligne.session2 = texteDe(choix->cellAt(r, 1).text());
    ligne.session1Exemptee = estOrangeOuMarron(choix->cellAt(r, 0));
    ligne.verrouillee = verrouillable && choix->cellAt(r, session - 1).tag() == -5;
    for (int c = 2; c < choix->numberOfColumns(); ++c) {
        const int tag = colonne->cellAt(0, c).tag();
        ColonneDetailEc col;
        col.texte = texteDe(choix->cellAt(r, c).text());
        if (tag == -2) {
            col.genre = ColonneDetailEc::Genre::Groupe;
            col.code = colonne->cellAt(0, c).text();
            const QStringList textes = colonne->cellAt(1, c).text().split(QLatin1Char('\n'));
            col.absence = textes.value(0);
            col.justification = textes.value(1);
            col.exemptee = choix->cellAt(r, c).background() == couleurOrange();
        } else {
            // The header gives the coefficient with two decimals; none counts 1.
            const auto c2 = services::lireNombre(colonne->cellAt(1, c).text().section(QLatin1Char('\n'), 1, 1));
            col.coefficient = c2 ? *c2 : 1.0;
        }
        ligne.colonnes << col;
    }
    return ligne;
}

void OBPVDetailEc::effectuerCalculsPour(int r, const QString& F)
{
    QAbstractButton* choisi = session2Matrix_->selectedCell();
    // With no radio button selected, tag 1 is used, the same fallback as in load.
    const ParametresDetailEc p{F, laSession, choisi ? ui::Matrix::tag(choisi) : 1, app()->abreviationAbsence(),
                               app()->abreviationAbsenceJustifiee()};
    const ResultatDetailEc res = calculerLigneDetailEc(ligneDeMatrices(form_->colonneMatrix, form_->choixMatrix, r, laSession, leDetail <= 0), p, *myFormules);
    // A row that could not be computed keeps its displayed results.
    if (!res.calculee)
        return;
    ui::CellMatrix* const choix = form_->choixMatrix;
    // Only group columns are written back; an examination's mark is input and must survive the
    // computation. textes[0] belongs to column 2, the first after the sessions.
    for (int i = 0; i < res.textes.size(); ++i)
        if (form_->colonneMatrix->cellAt(0, i + 2).tag() == -2)
            choix->cellAt(r, i + 2).setText(res.textes[i]);
    choix->cellAt(r, laSession - 1).setText(res.session);
    if (!res.incompletes.isEmpty())
        Alert::run(QStringLiteral("Attention !!!"),
                   QStringLiteral("Formule Incomplete - Il faut saisir une Formule Specifique pour %1").arg(form_->ligneMatrix->cellAt(r, 0).text()),
                   QStringLiteral("OK"));
}

void OBPVDetailEc::calculerLaLigne(int r)
{
    // The current index can be invalid and give row -1, which must not reach cellAt.
    if (r < 0 || r >= form_->formuleMatrix->numberOfRows())
        return;
    ui::MatrixCell cellule = form_->formuleMatrix->cellAt(r, 0);
    QString F = nettoyerFormule(texteDe(cellule.text()));
    // The cleaned form replaces what was typed, so the cell shows exactly what is analysed and
    // saved.
    cellule.setText(F);
    if (F.isEmpty())
        F = formuleDeSession();
    if (F.isEmpty()) {
        Alert::run(QStringLiteral("PROBLEME"), QStringLiteral("On ne connait pas la Formule de Calcul !"), QStringLiteral("OK"));
        return;
    }
    // The engine must accept the formula before the row is marked as changed. A refused one
    // empties the session mark, which would not belong to the formula shown.
    if (!myFormules->analyserFormule(F)) {
        form_->choixMatrix->cellAt(r, laSession - 1).setText(QString());
        return;
    }
    if (estBloquee(r))
        return;
    yaDuChangement = true;
    form_->sauverButton->setEnabled(true);
    effectuerCalculsPour(r, F);
}

void OBPVDetailEc::calculerMatrices()
{
    const QString F = formuleDeSession();
    // The session formula is required even if rows have formulas of their own, as it serves those
    // without one.
    if (F.isEmpty()) {
        Alert::run(QStringLiteral("PROBLEME"), QStringLiteral("On ne connait pas la Formule de Calcul !"), QStringLiteral("OK"));
        return;
    }
    for (int r = 0; r < form_->choixMatrix->numberOfRows() && r < etudiantEOD_.displayedObjects().size(); ++r) {
        // A blocked row does not mark the detail as changed, so computing a fully blocked list
        // leaves the save button as it was.
        if (estBloquee(r))
            continue;
        yaDuChangement = true;
        form_->sauverButton->setEnabled(true);
        ui::MatrixCell cellule = form_->formuleMatrix->cellAt(r, 0);
        const QString propre = nettoyerFormule(texteDe(cellule.text()));
        cellule.setText(propre);
        effectuerCalculsPour(r, propre.isEmpty() ? F : propre);
    }
}

void OBPVDetailEc::afficherPhoto(int row)
{
    const QString libelle = form_->ligneMatrix->cellAt(row, 0).text();
    const QString numero = libelle.section(QStringLiteral(" - "), 1, 1);
    if (numero.isEmpty())
        return;
    // Created at the first photo, inside panel_, and kept for the next ones.
    if (!toUtilPhoto)
        toUtilPhoto = std::make_unique<UtilPhoto>(panel_);
    toUtilPhoto->afficherPhotoPourEtudiant(numero.toInt(), libelle);
}

void OBPVDetailEc::afficherDetailExamen(int row, int column)
{
    // In the whole list an examination can no longer be opened once the state has moved on: above
    // 0 for session 1, above 1 for session 2. With a single student open this limit does not
    // apply.
    if (leDetail == 0 && ((laSession == 1 && lEtat > 0) || (laSession == 2 && lEtat > 1)))
        return;
    const int tag = form_->colonneMatrix->cellAt(0, column).tag();
    // Only the title row of an examination column reacts; session and group headers have negative
    // tags.
    if (row != 0 || tag <= 0)
        return;
    if (connexionAuServeurPerdue())
        return direConnexionPerdue();
    // The answer is not read for a column, so the one opened is remembered here for
    // executerCalculPourColonne.
    myIndex = column;
    panel_->hide();
    foundation::NotificationCenter::defaultCenter().post(QStringLiteral("byOBPVDetailEcToOBPVDetailExamen"), this,
                                                         {{QStringLiteral("Semestre"), mySemestre},
                                                          {QStringLiteral("EstSemestriel"), int(estSemestriel)},
                                                          {QStringLiteral("EstMonoSemestre"), int(estMonoSemestre)},
                                                          {QStringLiteral("EentKey"), tag},
                                                          {QStringLiteral("Mode"), 1},
                                                          {QStringLiteral("Detail"), leDetail},
                                                          {QStringLiteral("Verrou"), verrou}});
}

void OBPVDetailEc::executerCalculPourColonne(const foundation::Notification& n)
{
    const QVariantList notes = n.userInfo.value(QStringLiteral("Array")).toList();
    if (notes.isEmpty() || myIndex < 2)
        return;
    const int type = form_->colonneMatrix->cellAt(0, myIndex).tag();
    for (const QVariant& v : notes) {
        // An entry is read as the student's key, the text to show and the result code.
        const QVariantList l = v.toList();
        const int r = ligneDeClef(l.value(0).toInt());
        if (r < 0)
            continue;
        ui::MatrixCell cellule = form_->choixMatrix->cellAt(r, myIndex);
        if (cellule.background() == couleurOrange() || cellule.background() == couleurMarron())
            continue;
        // The cell keeps its tag, which is read for the call before profiler writes it back. The
        // new result code sets the background anew.
        profilerCellule(cellule, type, l.value(1).toString(), l.value(2).toInt(), cellule.tag());
    }
    // Groups and sessions derive from the examination marks, so the rows that are not blocked are
    // computed again.
    calculerMatrices();
}

// Formulas are checked first, then the results. The first refused value returns false and the
// caller sends nothing, so the partly filled chains are not used.
bool OBPVDetailEc::construireChaines(QString& session, QString& element, QString& formule)
{
    const QString abs = app()->abreviationAbsence(), abj = app()->abreviationAbsenceJustifiee();
    ui::CellMatrix* const choix = form_->choixMatrix;
    const int lignes = qMin(choix->numberOfRows(), int(etudiantEOD_.displayedObjects().size()));
    session.clear();
    element.clear();
    formule.clear();
    for (int r = 0; r < lignes; ++r) {
        ui::MatrixCell f = form_->formuleMatrix->cellAt(r, 0);
        const QString texte = nettoyerFormule(texteDe(f.text()));
        // No record when nothing is stored and nothing typed. A stored formula emptied by the user
        // is sent as key and empty text, 4567$$, while a typed one goes as 4567$N1+N2$.
        if (f.tag() <= 0 && texte.isEmpty())
            continue;
        // An own formula is kept only when the engine knows all of it.
        if (!texte.isEmpty() && !myFormules->analyserFormule(texte))
            return false;
        formule += QStringLiteral("%1$%2$").arg(texte.isEmpty() ? f.tag() : form_->ligneMatrix->cellAt(r, 0).tag()).arg(texte);
    }
    const orm::RecordPtr ec = ecEOD_.displayedObjects().value(0);
    const QVariant base = ec ? ec->valueForKey(QStringLiteral("mrecNoteBase")) : QVariant();
    // The absence code and the value of a result cell; false when the text is neither.
    const auto valeur = [&](int r, int c, QString& item) {
        const QString t = texteDe(choix->cellAt(r, c).text()).trimmed();
        const int code = t == abs ? 1 : t == abj ? 2 : 0;
        // An absence is sent with an empty mark. A mark is first put in database form and then
        // tested against the element's base; an empty one is not tested.
        const QString note = code ? QString() : app()->conversions().recupererNotePourBase(t);
        if (!note.isEmpty() && !KVAConversions::noteValide(note, base)) {
            Alert::run(QStringLiteral("ATTENTION"),
                       QStringLiteral("Ligne %1 : \"%2\" n'est ni une note ni une absence (%3, %4) !")
                           .arg(form_->ligneMatrix->cellAt(r, 0).text(), t, abs, abj),
                       QStringLiteral("OK"));
            return false;
        }
        // Three fields, the first being the cell's tag: an unjustified absence gives 4567$1$$ and
        // a mark 4567$0$12,5$.
        item = QStringLiteral("%1$%2$%3$").arg(choix->cellAt(r, c).tag()).arg(code).arg(note);
        return true;
    };
    for (int r = 0; r < lignes; ++r) {
        const QColor s1 = choix->cellAt(r, 0).background();
        // Exempt or inapplicable rows are left out of both chains, and so are locked rows unless a
        // single student is open.
        if (s1 == couleurOrange() || s1 == couleurMarron() || (leDetail <= 0 && choix->cellAt(r, 1).tag() == -5))
            continue;
        QString item;
        if (!valeur(r, laSession - 1, item))
            return false;
        session += item;
        for (int c = 2; c < choix->numberOfColumns(); ++c) {
            // Examination columns are not sent, as their marks are only shown here. A marron group
            // has no key of a stored line to send.
            if (form_->colonneMatrix->cellAt(0, c).tag() != -2 || choix->cellAt(r, c).background() == couleurMarron())
                continue;
            if (!valeur(r, c, item))
                return false;
            // Group records have four fields, the group's code coming before the three shared
            // ones.
            element += texteDe(form_->colonneMatrix->cellAt(0, c).text()) + QLatin1Char('$') + item;
        }
    }
    session += QLatin1Char('$');
    element += QLatin1Char('$');
    formule += QLatin1Char('$');
    return true;
}

bool OBPVDetailEc::executerProcedureSauverBilanEc(const QString& session, const QString& element, const QString& formule)
{
    // The session chain names the students of this save, with three fields for each. One list
    // serves both to send the versions and to move them on, so the two cannot differ.
    const QList<int> etudiants = versions_jury::premiersChamps(texteDe(session), 3);
    QVariantMap a{{QStringLiteral("mreckey"), myMrecKey},
                  {QStringLiteral("imrecsemestre"), mySemestre % 2},
                  {QStringLiteral("mrecsession"), app()->conversions().recupererEntier(QString::number(laSession))},
                  {QStringLiteral("imrecchaine"), texteDe(session)},
                  {QStringLiteral("ierelchaine"), texteDe(element)},
                  {QStringLiteral("imfochaine"), texteDe(formule)},
                  {QStringLiteral("fannkey"), app()->anneeReference()},
                  {QStringLiteral("versionchaine"), versions_jury::chaine(versions, etudiants)}};
    // The grid's lock values are added last and replace an argument of the same name.
    for (auto i = verrou.cbegin(); i != verrou.cend(); ++i)
        a.insert(i.key(), i.value());
    if (!app()->superDataBus()->executerProcedure(leDetail > 0 ? QStringLiteral("pLmdInsBiecDetail") : QStringLiteral("pLmdInsBiec"), a))
        return false;
    // Reached only after the procedure succeeded; a failure leaves the map unchanged for the next
    // attempt.
    versions_jury::avancer(versions, etudiants);
    return true;
}

bool OBPVDetailEc::aDroitDeSauver()
{
    if (app()->aDroitPourEcrire(QStringLiteral("VrelInscriptionEc"), QStringLiteral("results")))
        return true;
    Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
    return false;
}

bool OBPVDetailEc::sauverBilanEc()
{
    // Also reached from the question on quitting.
    if (!aDroitDeSauver())
        return false;
    QString session, element, formule;
    if (!construireChaines(session, element, formule) || !executerProcedureSauverBilanEc(session, element, formule))
        return false;
    app()->repercuterMouchard(QString::number(myMrecKey), QStringLiteral("VREL_INSCRIPTION_EC"), QStringLiteral("ENREGISTRER"));
    app()->mettreAJourLesAutresModules(QStringLiteral("VREL_INSCRIPTION_EC"));
    // Reads the rows back as stored. validerEtape0 fills only missing versions, so those just
    // moved on by avancer are kept.
    validerEtape0();
    validerEtape1();
    validerEtape2();
    validerEtape3();
    validerEtape4();
    return true;
}

void OBPVDetailEc::sauverMatrice()
{
    if (!aDroitDeSauver() || !demander(QStringLiteral("Etes-vous sur de vouloir Enregistrer les Changements ?")) || !sauverBilanEc())
        return;
    // Set after sauverBilanEc because its reload through validerEtape0 clears this flag.
    // quitterMatrice needs it to hand the marks to the grid.
    yaEuSauvegarde = true;
    yaDuChangement = false;
    form_->sauverButton->setEnabled(false);
}

QVariantList OBPVDetailEc::recupererNotes()
{
    QVariantList notes;
    ui::CellMatrix* const choix = form_->choixMatrix;
    const int lignes = qMin(choix->numberOfRows(), int(etudiantEOD_.displayedObjects().size()));
    for (int r = 0; r < lignes; ++r) {
        // Gives the grid a key and a text for the current session. Orange and marron cells are
        // left out, so the grid receives nothing for them.
        ui::MatrixCell cellule = choix->cellAt(r, laSession - 1);
        if (cellule.background() == couleurOrange() || cellule.background() == couleurMarron())
            continue;
        notes << QVariant(QVariantList{form_->ligneMatrix->cellAt(r, 0).tag(), cellule.text()});
    }
    return notes;
}

void OBPVDetailEc::quitterMatrice()
{
    if (!quitterApresQuestion(yaDuChangement, [this] { return sauverBilanEc(); }, yaEuSauvegarde))
        return;
    panel_->hide();
    // Marks go back only after a save; otherwise the array is empty. The versions are sent in both
    // cases.
    foundation::NotificationCenter::defaultCenter().post(QStringLiteral("byOBPVDetailEcToOBPVMatrice"), this,
                                                         {{QStringLiteral("Array"), yaEuSauvegarde ? recupererNotes() : QVariantList{}},
                                                          {QStringLiteral("Versions"), versions}});
}

// The close box and Escape never close the detail: only the quit button does, with its question.
bool OBPVDetailEc::eventFilter(QObject* watched, QEvent* event)
{
    // The refusal is tried first, and events it does not stop go on to the base class.
    return fermetureRefusee(panel_, watched, event) || ControleurMatrice::eventFilter(watched, event);
}
