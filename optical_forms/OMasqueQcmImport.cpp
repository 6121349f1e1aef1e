/*
 * Loads an answer file into the database for the test selected in the display group.
 * importerReponses and traiterContenu both wrap their input in a fichier_dat::Source and pass it
 * to traiterSource, which does all the checking. The file is measured against what the database
 * holds for the test (seats, question numbers, last scoring row) before a single procedure is
 * called. Then the blocks and the scoring are sent as one batch, and the journal and the other
 * modules are told only if it succeeded.
 */
#include "OMasqueQcmImport.h"

#include "FichierDat.h"
#include "KVADataBusOC.h"
#include "OMasqueQcm.h"
#include "Superviseur.h"
#include "access/DisplayGroup.h"
#include "access/Qualifier.h"
#include "ui/Alert.h"
#include "ui/LectureFichier.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>

using orm::RecordPtr;
using orm::SortOrdering;

namespace {

const QString kTable = QStringLiteral("VREL_INSCRIPTION_EXAMEN");

void probleme(const QString& message) { ui::Alert::run(QStringLiteral("PROBLEME"), message, QStringLiteral("OK")); }

// Default for panneauOuverture. The type becomes the name filter, so "DAT" gives "*.DAT";
// cancelling gives an empty string, which importerReponses takes as nothing to do.
QString panneauOuvertureBureau(const QString& dossier, const QString& type)
{
    QFileDialog d(nullptr, QString(), dossier, QStringLiteral("*.%1").arg(type));
    d.setFileMode(QFileDialog::ExistingFile);
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

} // namespace

// panneauOuverture is a public function object merely preset here: another one can be assigned to
// supply a path without opening a dialog. The display group is held by plain pointer and must
// outlive this object.
OMasqueQcmImport::OMasqueQcmImport(orm::DisplayGroup* oconstEOD, QPushButton* oconstBImporter, QObject* parent)
    : QObject(parent), panneauOuverture(panneauOuvertureBureau), oconstEOD_(oconstEOD), oconstBImporter_(oconstBImporter)
{
}

Superviseur* OMasqueQcmImport::app() const { return Superviseur::superviseur(); }

void OMasqueQcmImport::initialiserOConstBoutons(bool on)
{
    // The QPointer becomes null once the button is deleted with its window.
    if (oconstBImporter_)
        oconstBImporter_->setEnabled(on);
}

// The open panel runs its own modal loop and ends it itself; no other window's session is ours
// to stop.
void OMasqueQcmImport::importerReponses()
{
    const QString chemin = panneauOuverture(QDir::homePath(), QStringLiteral("DAT"));
    if (chemin.isEmpty())
        return;
    traiterSource(fichier_dat::Source::fichier(chemin));
}

int OMasqueQcmImport::recupererDerniereLigneDeMatrice(qlonglong eentKey)
{
    // Sorted from the highest line down, the first row carries the last question number. The
    // result 0 stands for a test without scoring rows, and traiterSource stops on it.
    const auto lignes = app()->superDataBus()->fetchEntityName(QStringLiteral("VrelExamenMatrice"),
                                                               orm::Qualifier::parse(QStringLiteral("eentKey = %d"), {eentKey}),
                                                               {SortOrdering::descending(QStringLiteral("ematLigne"))}, 1);
    return lignes.isEmpty() ? 0 : lignes.first()->valueForKey(QStringLiteral("ematLigne")).toInt();
}

bool OMasqueQcmImport::traiterContenu(const QByteArray& octets) { return traiterSource(fichier_dat::Source::octets(octets)); }

// The codes of the valid seats of the examination: the sheets its file may hold.
QSet<QString> OMasqueQcmImport::places(qlonglong eentKey)
{
    // A set, so its size counts distinct codes; traiterSource derives the largest accepted file
    // from that size. Seats without a code are filtered out in the query, otherwise an empty code
    // would count as an expected sheet.
    QSet<QString> codes;
    valeursDe(QStringLiteral("VrelInscriptionExamen"), QStringLiteral("eentKey = %d and ieentValidite <> 'N' and ieentCode <> nil"), eentKey,
              QStringLiteral("ieentCode"), [&codes](const QVariant& v) { codes.insert(v.toString()); });
    return codes;
}

// The question numbers of the examination's scoring rows.
QSet<int> OMasqueQcmImport::questions(qlonglong eentKey)
{
    QSet<int> numeros;
    valeursDe(QStringLiteral("VrelExamenMatrice"), QStringLiteral("eentKey = %d"), eentKey, QStringLiteral("ematLigne"),
              [&numeros](const QVariant& v) { numeros.insert(v.toInt()); });
    return numeros;
}

// One attribute of the rows of the examination, streamed.
void OMasqueQcmImport::valeursDe(const QString& entite, const QString& qualifier, qlonglong eentKey, const QString& attribut,
                                 const std::function<void(const QVariant&)>& garder)
{
    KVADataBusOC* bus = app()->superDataBus();
    // The index is the attribute's place in the entity, not in the list of requested attributes,
    // which holds just one name: the callback below reads the row at that place.
    const int k = bus->dataBusModel().entityOrThrow(entite).attributeIndex(attribut);
    bus->parcourirEntityName(entite, orm::Qualifier::parse(qualifier, {eentKey}), [&garder, k](const QVariant* v) { garder(v[k]); }, {attribut});
}

bool OMasqueQcmImport::traiterSource(const fichier_dat::Source& source)
{
    if (!source.refus().isEmpty()) {
        probleme(source.refus());
        return false;
    }
    // Nothing could be read: not even an empty line.
    if (source.taille() == 0) {
        probleme(QStringLiteral("Le Contenu du FICHIER est Vide !"));
        return false;
    }
    const RecordPtr examen = oconstEOD_ ? oconstEOD_->selectedObject() : RecordPtr();
    if (!examen) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Pas de Masque de selectionne !"), QStringLiteral("OK"));
        return false;
    }
    // The key is taken afresh from the selected record at every import, so the right check and the
    // procedure calls below concern the same test.
    myPrimaryKey = examen->valueForKey(QStringLiteral("eentKey"));
    const qlonglong cle = myPrimaryKey.toLongLong();
    const int derniere = recupererDerniereLigneDeMatrice(cle);
    if (derniere == 0) {
        probleme(QStringLiteral("Pas de MATRICE de RESULTATS pour ce QCM !"));
        return false;
    }
    // The expected width rounds the last question up to whole blocks by integer division: question
    // 40 gives (40 + 14) / 15 = 3 blocks, so 180 characters; question 15 gives 1 block and 60
    // characters, question 16 gives 2 blocks and 120.
    fichier_dat::Attendu attendu;
    attendu.forme = fichier_dat::Attendu::Forme::Qcm;
    attendu.cle = cle;
    // Field 2 is read block by block: 60 characters for each block of 15 questions the test uses.
    attendu.caracteres = 60 * ((derniere + 14) / 15);
    attendu.places = places(cle);
    attendu.questions = questions(cle);
    // Needs the seats loaded just above, and comes before lire so that an oversized file is
    // refused without being parsed.
    const qint64 maximum = ui::tailleMaximaleFichier(attendu.places->size());
    if (source.taille() > maximum) {
        probleme(ui::texteFichierTropGros(QStringLiteral("ce QCM"), source.taille(), maximum));
        return false;
    }
    const std::optional<fichier_dat::Lecture> lecture = source.lire(attendu);
    // Stopped by the user: nothing is sent.
    if (!lecture)
        return false;
    // A single fault rejects the whole file: no sheet is sent on its own.
    if (!lecture->fautes.isEmpty()) {
        probleme(fichier_dat::texteFautes(lecture->fautes));
        return false;
    }
    if (lecture->rienAImporter()) {
        probleme(fichier_dat::texteRienAImporter());
        return false;
    }
    // The right may have gone since the grids were opened.
    if (!OMasqueQcm::verifierDroit(myPrimaryKey))
        return false;
    const QList<QString> chaines = fichier_dat::chainesBlocs(lecture->feuilles, derniere, {}, false);
    QList<QPair<QString, QVariantMap>> appels;
    // One insert call per string. Only the first carries the flag O, the following ones N: three
    // strings give O, N, N.
    for (int b = 0; b < chaines.size(); ++b) {
        myKeysArray = {QStringLiteral("eentkey"), QStringLiteral("ieentchaine"), QStringLiteral("ieentflag")};
        myObjectsArray = {cle, app()->recupererChaine(chaines[b]), app()->recupererChaine(b == 0 ? QStringLiteral("O") : QStringLiteral("N"))};
        // Names and values are paired by position, so the two lists must keep the same length and
        // order.
        QVariantMap arguments;
        for (int i = 0; i < myKeysArray.size(); ++i)
            arguments.insert(myKeysArray[i], myObjectsArray[i]);
        appels.append({QStringLiteral("pLmdInsErecuperation"), arguments});
    }
    // Queued after the inserts because the scoring works on the rows they bring.
    appels.append({QStringLiteral("pLmdUpdErecuperation"), {{QStringLiteral("eentkey"), cle}}});
    // The blocks and the scoring are one import: all recorded, or none.
    if (!app()->superDataBus()->executerProcedures(appels))
        return false;
    // Reached only once the whole batch is recorded, so a failed import leaves no journal entry
    // and refreshes no module.
    app()->repercuterMouchard(QString::number(cle), kTable, QStringLiteral("INTEGRER"));
    app()->mettreAJourLesAutresModules(kTable);
    return true;
}
