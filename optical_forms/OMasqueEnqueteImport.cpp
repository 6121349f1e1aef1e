/*
 * Loads a file of survey answers into the database, after the user has picked the file and ticked
 * questions in a panel. importerReponses keeps the chosen path in myPath and shows the panel; the
 * panel's button then runs validerImportation, which hands the file to traiterSource for checking
 * and sending. traiterContenu enters the same path with bytes instead of a file. The survey is
 * asked of the window again at that point, so it is the one selected when the button is pressed,
 * not when the file was chosen.
 */
#include "OMasqueEnqueteImport.h"

#include "FichierDat.h"
#include "OMasqueEnquete.h"
#include "ReglesEnquete.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "ui/Alert.h"
#include "ui/LectureFichier.h"
#include "ui/Matrix.h"
#include "ui_OMasqueEnquete.h"
#include "ui_OMasqueEnqueteImport.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLayout>
#include <QPushButton>

using orm::RecordPtr;

namespace {
const QString kProbleme = QStringLiteral("PROBLEME");
constexpr int kLignes = 15; // questions per column of the panel, as per block of the file
} // namespace

OMasqueEnqueteImport::OMasqueEnqueteImport(OMasqueEnquete& fenetre, QObject* parent)
    : QObject(parent), fenetre_(fenetre), ui_(std::make_unique<Ui::OMasqueEnqueteImport>())
{
    // The dialog belongs to the window's panel through Qt's parent link and is not deleted by this
    // class; the QPointer turns null if the window goes first.
    oimportPanel_ = new QDialog(fenetre.oconstPanel());
    ui_->setupUi(oimportPanel_);
    oimportChoixMatrix_ = new ui::Matrix(ui::Matrix::Mode::Switch, ui::Matrix::CellType::CheckBox, ui_->choixZone);
    oimportChoixMatrix_->setObjectName(QStringLiteral("oimportChoixMatrix"));
    // Cells fill downwards, 15 to a column, with the question number as label and tag: question 17
    // gives row 16 % 15 = 1, column 16 / 15 = 1 and the label "17", while question 5 is shown as
    // "05".
    for (int q = 1; q <= enquetes::nombreQuestions; ++q)
        oimportChoixMatrix_->addCell((q - 1) % kLignes, (q - 1) / kLignes, QStringLiteral("%1").arg(q, 2, 10, QLatin1Char('0')), q);
    ui_->choixZone->layout()->addWidget(oimportChoixMatrix_);
    connect(ui_->oimportBValider, &QPushButton::clicked, this, &OMasqueEnqueteImport::validerImportation);
    // An empty string means that the user cancelled; importerReponses then stops and leaves myPath
    // as it was.
    choisirFichier = [] {
        QFileDialog d(nullptr, QString(), QDir::homePath(), QStringLiteral("*.DAT *.dat"));
        d.setFileMode(QFileDialog::ExistingFile);
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
    };
}

OMasqueEnqueteImport::~OMasqueEnqueteImport() = default;

Superviseur* OMasqueEnqueteImport::app() const { return Superviseur::superviseur(); }

void OMasqueEnqueteImport::load()
{
    TVSetEnabled = true;
    // Starts with no question ticked, so questionsCochees answers an empty list until the user
    // ticks some.
    for (QAbstractButton* c : oimportChoixMatrix_->cells())
        oimportChoixMatrix_->setState(c, 0);
}

void OMasqueEnqueteImport::initialiserOConstBoutons(bool on)
{
    fenetre_.ui()->oconstBImporter->setEnabled(on);
    // A panel left on screen does not load while the grid is open either.
    ui_->oimportBValider->setEnabled(on);
}

QList<int> OMasqueEnqueteImport::questionsCochees() const
{
    QList<int> out;
    for (QAbstractButton* c : oimportChoixMatrix_->cells())
        if (ui::Matrix::state(c) == 1)
            out << ui::Matrix::tag(c);
    // Sorted by question number, so the result does not depend on the order in which cells() lists
    // the cells.
    std::sort(out.begin(), out.end());
    return out;
}

// Chooses the file without reading it: the content is checked when the panel is validated, once
// the questions are ticked. The survey is tested first, so nobody picks a file for nothing.
void OMasqueEnqueteImport::importerReponses()
{
    const RecordPtr e = fenetre_.enquete();
    if (!e) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas d'ENQUETE de selectionnee !"), QStringLiteral("OK"));
        return;
    }
    const QString chemin = choisirFichier ? choisirFichier() : QString();
    if (chemin.isEmpty())
        return;
    myPath = chemin;
    oimportPanel_->show();
    oimportPanel_->raise();
}

void OMasqueEnqueteImport::validerImportation()
{
    // The slot can also be called directly; testing the button makes
    // initialiserOConstBoutons(false) stop that way in as well.
    if (!ui_->oimportBValider->isEnabled())
        return;
    traiterSource(fichier_dat::Source::fichier(myPath));
}

// The rows come in descending order of qmatLigne, so the first one holds the highest question
// number; 0 stands for a survey without questions, which traiterSource refuses.
int OMasqueEnqueteImport::recupererDerniereLigneDeMatrice(qlonglong qentKey)
{
    const auto lignes = app()->superDataBus()->fetchArray(QStringLiteral("VrelEnqueteMatrice"), orm::Qualifier::parse(QStringLiteral("qentKey = %d"), {qentKey}),
                                                          {orm::SortOrdering::descending(QStringLiteral("qmatLigne"))});
    return lignes.isEmpty() ? 0 : lignes.first()->valueForKey(QStringLiteral("qmatLigne")).toInt();
}

bool OMasqueEnqueteImport::traiterContenu(const QByteArray& contenu) { return traiterSource(fichier_dat::Source::octets(contenu)); }

// The sheets printed for the survey: those its files may hold.
qlonglong OMasqueEnqueteImport::feuillesImprimees(qlonglong qentKey)
{
    // A survey without a row counts 0 sheets; the figure feeds both the size limit and the
    // expectations given to source.lire.
    const auto r = app()->superDataBus()->fetchArray(QStringLiteral("VrelEnqueteEdition"), orm::Qualifier::parse(QStringLiteral("qentKey = %d"), {qentKey}), {});
    return r.isEmpty() ? 0 : r.first()->valueForKey(QStringLiteral("qediValeur")).toLongLong();
}

// The survey, the source, its size and the question grid are tested before the sheets are read,
// and the write right comes after that. A failed test returns false before anything is sent.
bool OMasqueEnqueteImport::traiterSource(const fichier_dat::Source& source)
{
    // The survey of the list as the import runs.
    const RecordPtr e = fenetre_.enquete();
    if (!e) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas d'ENQUETE de selectionnee !"), QStringLiteral("OK"));
        return false;
    }
    if (!source.refus().isEmpty()) {
        ui::Alert::run(kProbleme, source.refus(), QStringLiteral("OK"));
        return false;
    }
    if (source.taille() == 0) {
        ui::Alert::run(kProbleme, QStringLiteral("Le Contenu du FICHIER est Vide !"), QStringLiteral("OK"));
        return false;
    }
    // Cleared before the remaining tests, so that an import refused further down does not leave
    // the calls of an earlier one in myAppels.
    myAppels.clear();
    myPrimaryKey = e->valueForKey(QStringLiteral("qentKey"));
    const qlonglong cle = myPrimaryKey.toLongLong();
    const int derniere = recupererDerniereLigneDeMatrice(cle);
    if (derniere == 0) {
        ui::Alert::run(kProbleme, QStringLiteral("Pas de MATRICE de RESULTATS pour cette ENQUETE !"), QStringLiteral("OK"));
        return false;
    }
    const qlonglong imprimees = feuillesImprimees(cle);
    const qint64 maximum = ui::tailleMaximaleFichier(imprimees);
    if (source.taille() > maximum) {
        ui::Alert::run(kProbleme, ui::texteFichierTropGros(QStringLiteral("cette ENQUETE"), source.taille(), maximum), QStringLiteral("OK"));
        return false;
    }
    // Rounds up to whole blocks of 15: a last question of 15 gives 29 / 15 = 1 block, 16 gives 30
    // / 15 = 2.
    const int blocs = (derniere + 14) / 15;
    fichier_dat::Attendu attendu;
    attendu.forme = fichier_dat::Attendu::Forme::Enquete;
    attendu.cle = cle;
    // 60 characters for each block, up to 4 blocks: a last question of 20 gives 2 blocks and 120
    // characters, and the figure stops at 240.
    attendu.caracteres = 60 * std::min(blocs, 4);
    attendu.imprimees = imprimees;
    const std::optional<fichier_dat::Lecture> lecture = source.lire(attendu);
    // Stopped by the user: nothing is sent.
    if (!lecture)
        return false;
    if (!lecture->fautes.isEmpty()) {
        ui::Alert::run(kProbleme, fichier_dat::texteFautes(lecture->fautes), QStringLiteral("OK"));
        return false;
    }
    if (lecture->rienAImporter()) {
        ui::Alert::run(kProbleme, fichier_dat::texteRienAImporter(), QStringLiteral("OK"));
        return false;
    }
    // The right may have gone since the window opened.
    if (!OMasqueEnquete::droitEcriture(e->valueForKey(QStringLiteral("fannKey"))))
        return false;
    // The ticks are read here, so changes made in the panel after the file was chosen count.
    const QList<QString> chaines = fichier_dat::chainesBlocs(lecture->feuilles, derniere, questionsCochees(), true);
    const KVAConversions& c = app()->conversions();
    myKeysArray = {QStringLiteral("qentkey"), QStringLiteral("qrcpchaine"), QStringLiteral("qrcpflag")};
    QList<QPair<QString, QVariantMap>> appels;
    for (int b = 0; b < chaines.size(); ++b) {
        // The first block carries the flag "O" and the following ones "N", so the calls must stay
        // in this order.
        myObjectsArray = {myPrimaryKey, c.recupererChaine(chaines[b]), c.recupererChaine(b == 0 ? QStringLiteral("O") : QStringLiteral("N"))};
        appels << qMakePair(QStringLiteral("pLmdInsQrecuperation"),
                            QVariantMap{{myKeysArray[0], myObjectsArray[0]}, {myKeysArray[1], myObjectsArray[1]}, {myKeysArray[2], myObjectsArray[2]}});
    }
    // Kept before the sending, so myAppels shows what was tried even when the database refuses it.
    myAppels = appels;
    // The four blocks are one load: a refused block leaves none of the file recorded.
    if (!app()->superDataBus()->executerProcedures(appels))
        return false;
    app()->repercuterMouchard(myPrimaryKey.toString(), QStringLiteral("VREL_ENQUETE_RECUPERATION"), QStringLiteral("INTEGRER"));
    app()->mettreAJourLesAutresModules(QStringLiteral("VREL_ENQUETE_RECUPERATION"));
    return true;
}
