/*
 * Registers students to the tracks of one semester through a grid of student rows and track
 * columns. Opening, a semester change and a reload all go through the same rebuild: clear, rows,
 * columns, cells, then registrations. A change of one cell goes to the database through
 * validerMatrices with one student number. The two registration buttons collect row indexes and
 * hand them to inscrireLignes, which writes them in one call and then updates the cells and counts
 * itself. The update and the duplication act on the selected column, the common registration on
 * column 0.
 */
#include "OIPedagogiqueParcours.h"

#include "ModeleInscriptions.h"
#include "Superviseur.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OIPedagogiqueParcours.h"

#include <QPushButton>

using orm::Qualifier;
using orm::RecordPtr;
using orm::SortOrdering;

namespace {
Superviseur* app() { return Superviseur::superviseur(); }

const QString kImpossible = QStringLiteral("Impossible ...");

// True only for the Alternate answer, the OUI button. NON comes first as the default, so whatever
// is not an explicit yes stops the caller before it writes.
bool confirmer(const QString& question)
{
    return ui::Alert::run(QStringLiteral("CONFIRMATION"), question, QStringLiteral("NON"), QStringLiteral("OUI")) == ui::AlertAnswer::Alternate;
}

} // namespace

OIPedagogiqueParcours::OIPedagogiqueParcours(QObject* parent) : OIPedagogiqueGrille(parent), ui_(std::make_unique<Ui::OIPedagogiqueParcours>())
{
    // Mounting the form comes before the connections, which use the buttons and the column matrix.
    lier(monter(*ui_));
    // This ordering fixes the column numbers, hence which track is column 0 and receives everybody
    // in inscrirePCommun: the one with the lowest mparKey.
    colonneEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("mparKey"))});
    connect(colonneMatrix_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { selectionnerParcours(i.column()); });
    connect(ui_->inscrireButton, &QPushButton::clicked, this, [this] { inscrirePCommun(); });
    connect(ui_->reactualiserButton, &QPushButton::clicked, this, [this] { inscrirePAutre(); });
    connect(ui_->dupliquerButton, &QPushButton::clicked, this, [this] { dupliquerPAutre(); });
}

// Defined here and not in the header, where the Ui class is only declared: unique_ptr needs the
// complete type to delete it.
OIPedagogiqueParcours::~OIPedagogiqueParcours() = default;

QPushButton* OIPedagogiqueParcours::inscrireButton() const { return ui_->inscrireButton; }
QPushButton* OIPedagogiqueParcours::reactualiserButton() const { return ui_->reactualiserButton; }
QPushButton* OIPedagogiqueParcours::dupliquerButton() const { return ui_->dupliquerButton; }

void OIPedagogiqueParcours::etatOuvert(bool ouvert)
{
    ui_->inscrireButton->setEnabled(ouvert);
    ui_->reactualiserButton->setEnabled(ouvert);
    ui_->dupliquerButton->setEnabled(ouvert);
}

// Needs a reference diploma. Its key and year are read before the rebuild because the column query
// binds them, and the semester is settled before the rebuild for the same reason.
void OIPedagogiqueParcours::configurerMatrices()
{
    const RecordPtr diplome = app()->diplomeReference();
    myKey = diplome->valueForKey(QStringLiteral("fspnKey"));
    myYear = diplome->valueForKey(QStringLiteral("fannKey"));
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));
    selectionnerSemestres();
    reconstruire();
}

void OIPedagogiqueParcours::changerDeSemestre() { reconstruire(); }

// The order matters: the cells are set up from the rows and columns just loaded, and the
// registrations can only be placed once those cells exist.
void OIPedagogiqueParcours::reconstruire()
{
    nettoyerMatrices();
    selectionnerLignes();
    selectionnerColonnes();
    initialiserMatrices();
    affecterMatrices();
}

// Loads the placements of the diploma's valid tracks for the current semester and year. The fetch
// gets no sort of its own, since colonneEOD_ already orders by mparKey.
void OIPedagogiqueParcours::selectionnerColonnes()
{
    colonneEOD_.setObjectArray({});
    colonneEOD_.setObjectArray(app()->superDataBus()->fetchEntityName(
        QStringLiteral("VrelMaquetteRepartitionSem"),
        Qualifier::parse(QStringLiteral("toVrelMaquetteParcours.fspnKey = %@ and toVrelMaquetteParcours.mparValidite = 'O' and "
                                        "toVrelMaquetteSemestre.msemOrdre = %d and fannKey = %@"),
                         {myKey, mySemestre, myYear}),
        {}));
}

// The label must stay alone on the first line: colonneChoisie and inscrirePCommun cut the text at
// the first newline to name the track in their questions. Label Droit with mparKey 12 and mrsemKey
// 345 gives "Droit", then "(12 - 345)". The three values are replaced in one pass, so a percent
// sign inside a label is left alone.
QString OIPedagogiqueParcours::texteColonne(const RecordPtr& r) const
{
    return QStringLiteral("%1\n(%2 - %3)\n")
        .arg(foundation::displayText(r->valueForKeyPath(QStringLiteral("toVrelMaquetteParcours.mparLibelle"))),
             foundation::displayText(r->valueForKey(QStringLiteral("mparKey"))), foundation::displayText(r->valueForKey(QStringLiteral("mrsemKey"))));
}

QString OIPedagogiqueParcours::tableInscriptions() const { return inscriptions::tables::Semestre; }

// The tag is the mrsemKey itself: dupliquerPAutre reads it back from the header cell and sends it
// as the key of the track to duplicate.
int OIPedagogiqueParcours::tagColonne(const RecordPtr& r) const { return r->valueForKey(QStringLiteral("mrsemKey")).toInt(); }

QVariant OIPedagogiqueParcours::cleCouleur(const RecordPtr& r) const { return r->valueForKey(QStringLiteral("mrsemKey")); }

void OIPedagogiqueParcours::affecterMatrices()
{
    // Without a column there is no mrsemKey to qualify the fetch with, and without a row there is
    // nowhere to place a registration.
    if (sansColonne() || sansLigne())
        return;
    // The registrations of every column in one fetch.
    placerInscriptions(QStringLiteral("VrelInscriptionSemestre"), qualifierColonnes(QStringLiteral("mrsemKey")), QStringLiteral("mrsemKey"));
}

// Writes one cell with the state asked for. It calls the same procedure as inscrireLignes, but
// names a single student under idiplnumero where the other sends a chain under idiplchaine.
bool OIPedagogiqueParcours::validerMatrices(int i, int j, int etat)
{
    const QVariant idipl = etudiant(i)->valueForKey(QStringLiteral("idiplNumero"));
    return executerSousVersions(QStringLiteral("pLmdInsIsemestre"),
                                {{QStringLiteral("idiplnumero"), idipl},
                                 {QStringLiteral("mrsemkey"), placement(j)->valueForKey(QStringLiteral("mrsemKey"))},
                                 {QStringLiteral("msemordre"), mySemestre},
                                 {QStringLiteral("fannkey"), myYear},
                                 {QStringLiteral("etat"), etat}},
                                {idipl.toLongLong()});
}

void OIPedagogiqueParcours::selectionnerParcours(int j)
{
    if (j < 0 || j >= colonneMatrix_->numberOfColumns())
        return;
    // Both matrices are unmarked before column j is marked, so a former choice does not stay lit
    // beside the new one. The casts give the braced list a single element type, which the loop
    // needs.
    for (ui::CellMatrix* m : {static_cast<ui::CellMatrix*>(colonneMatrix_), static_cast<ui::CellMatrix*>(comptageMatrix_)})
        positionnerMatriceLigne(m, 0, false);
    positionnerMatriceColonne(comptageMatrix_, j, true);
    positionnerMatriceColonne(colonneMatrix_, j, true);
}

// The label is written only on success; on -1 it keeps what the caller put in it, so callers test
// the index before using it.
int OIPedagogiqueParcours::colonneChoisie(QString* libelle)
{
    const int j = colonneMatrix_->selectedColumn();
    if (j < 0 || sansColonne()) {
        ui::Alert::run(kImpossible, QStringLiteral("Il faut selectionner un PARCOURS !"), QStringLiteral("OK"));
        return -1;
    }
    *libelle = colonneMatrix_->cellAt(0, j).text().section(QLatin1Char('\n'), 0, 0);
    return j;
}

// The rows may be in any state beforehand. Nothing on screen changes until the write has
// succeeded, so a false return leaves the cells and counts as they were, apart from what
// rechargerSiRefuse does.
bool OIPedagogiqueParcours::inscrireLignes(const QList<int>& lignes, int j)
{
    if (!droitEcriture())
        return false;
    QVariantList etudiants;
    QList<qlonglong> numeros;
    for (int i : lignes) {
        etudiants << etudiant(i)->valueForKey(QStringLiteral("idiplNumero"));
        numeros << etudiants.last().toLongLong();
    }
    // When no chain can be made of the student numbers, the method stops before any write or audit
    // entry.
    const std::optional<QString> chaine = inscriptions::chaineEtudiants(etudiants);
    if (!chaine)
        return false;
    const int tag = colonneMatrix_->cellAt(0, j).tag();
    // The audit stays per student although the write is a single call: 30 rows give 30 AJOUTER
    // entries, each keyed by the row's tag and the column's tag.
    QList<QPair<QString, QString>> entrees;
    for (int i : lignes)
        entrees << qMakePair(inscriptions::cleMouchard({ligneMatrix_->cellAt(i, 0).tag(), tag}), QStringLiteral("AJOUTER"));
    // One call: a refused student leaves every other one as he was, and the error names him.
    if (!ecrireEtJournaliser(
            [&] {
                return executerSousVersions(QStringLiteral("pLmdInsIsemestre"),
                                            {{QStringLiteral("idiplchaine"), *chaine},
                                             {QStringLiteral("mrsemkey"), tagColonne(placement(j))},
                                             {QStringLiteral("msemordre"), mySemestre},
                                             {QStringLiteral("fannkey"), myYear},
                                             {QStringLiteral("etat"), inscriptions::Inscrire}},
                                            numeros);
            },
            entrees)) {
        rechargerSiRefuse();
        return false;
    }
    // Only cells not yet at 1 are switched and counted, so nobody is counted twice: of 30 rows
    // with 12 already at 1, the column's count rises by 18.
    for (int i : lignes) {
        ui::MatrixCell c = choixMatrix_->cellAt(i, j);
        if (c.state() != 1) {
            c.setState(1);
            montrerEtat(i, j);
            compter(j, 1);
        }
    }
    return true;
}

// Takes the displayed rows whatever their state, and needs no column selection.
void OIPedagogiqueParcours::inscrirePCommun()
{
    if (sansColonne() || sansLigne())
        return;
    const QString libelle = colonneMatrix_->cellAt(0, 0).text().section(QLatin1Char('\n'), 0, 0);
    if (!confirmer(QStringLiteral("Voulez-vous VRAIMENT inscrire tous les etudiants au PARCOURS : %1 ?").arg(libelle)))
        return;
    QList<int> lignes;
    for (int i = 0; i < ligneEOD_.displayedObjects().size(); ++i)
        lignes << i;
    inscrireLignes(lignes, 0);
}

// Sends again the students whose cell in the chosen column is already at 1; it adds nobody new to
// the track. The rows come from the states on screen, not from a fresh fetch.
void OIPedagogiqueParcours::inscrirePAutre()
{
    QString libelle;
    const int j = colonneChoisie(&libelle);
    if (j < 0)
        return;
    if (!confirmer(QStringLiteral("Voulez-vous VRAIMENT mettre a jour le PARCOURS : %1 ?").arg(libelle)))
        return;
    QList<int> lignes;
    for (int i = 0; i < ligneEOD_.displayedObjects().size(); ++i)
        if (choixMatrix_->cellAt(i, j).state() == 1)
            lignes << i;
    // With no registered row there is nothing to update, and the method ends without sending an
    // empty chain.
    if (lignes.isEmpty())
        return;
    inscrireLignes(lignes, j);
}

void OIPedagogiqueParcours::dupliquerPAutre()
{
    // The semester's own parity decides, whichever cell of the choice shows it.
    if (inscriptions::parite(mySemestre) == 0) {
        ui::Alert::run(kImpossible, QStringLiteral("Il faut selectionner un Semestre IMPAIR !"), QStringLiteral("OK"));
        return;
    }
    QString libelle;
    const int j = colonneChoisie(&libelle);
    if (j < 0)
        return;
    if (!confirmer(QStringLiteral("Voulez-vous VRAIMENT dupliquer le PARCOURS : %1 ?").arg(libelle)))
        return;
    // The registration buttons get this check inside inscrireLignes; the duplication does not pass
    // through it and so makes its own.
    if (!droitEcriture())
        return;
    const int tag = colonneMatrix_->cellAt(0, j).tag();
    // The procedure receives the track key and the year but no student list, so the audit holds
    // one entry for the whole track, keyed by its tag alone.
    ecrireEtJournaliser(
        [&] {
            return app()->superDataBus()->executerProcedure(QStringLiteral("pLmdInsIsemestreDupliquer"),
                                                            {{QStringLiteral("mrsemkey"), tag}, {QStringLiteral("fannkey"), myYear}});
        },
        {{QString::number(tag), QStringLiteral("DUPLIQUER")}});
}
