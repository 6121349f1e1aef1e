/*
 * Prints the curriculum of the reference diploma year in one of six layouts, each described by a
 * DocumentMaquette. validerAction does the work: it checks the rights, runs the document's
 * database procedure, fetches the rows of the document's entity for the same agent and session,
 * and completes them with texts gathered from related records. constructReportPDF then hands rows,
 * completions and named values to printPDF. myResult_ and completions_ are matched by index, so
 * both have to be filled before the print. The combo box filled by selectionnerEOD serves when a
 * single track is printed.
 */
#include "OEditionMaquette.h"

#include "FenetresDocuments.h"
#include "MatricesRadio.h"
#include "KVADataBusOC.h"
#include "Superviseur.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OEditionMaquette.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QPushButton>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : foundation::displayText(v); }

const QString separateur = QStringLiteral(" ---> ");

// A person as the documents name him: his name, then his first name (the shared persons table
// keeps no identity of its own).
QString identiteDe(const orm::RecordPtr& responsable)
{
    return QStringLiteral("%1 %2")
        .arg(chaine(responsable->valueForKeyPath(QStringLiteral("toPalstPersonne.persLibelle"))),
             chaine(responsable->valueForKeyPath(QStringLiteral("toPalstPersonne.persLc"))))
        .trimmed();
}

// The flags of the rights row: any of them held on the diploma year lets its curriculum be read.
const char* const droits[] = {"ddipMaquettes", "ddipComplements", "ddipCharges", "ddipIpedagogiques", "ddipExamens", "ddipBilan",
                              "ddipStatistiques"};

} // namespace

// Looks in the row's completion first and falls back on the record. A key present with an empty
// text still wins: an empty mecDurees from completer hides the record's own. `row` has to be a
// valid index of lignes_; a null record gives an invalid QVariant.
QVariant LignesCompletees::value(int row, const QString& keyPath) const
{
    const QVariantMap& completion = completions_.value(row);
    const auto it = completion.constFind(keyPath);
    if (it != completion.constEnd())
        return *it;
    const orm::RecordPtr& ligne = lignes_.at(row);
    return ligne ? ligne->valueForKeyPath(keyPath) : QVariant();
}

const QList<DocumentMaquette>& OEditionMaquette::documents()
{
    using I = DocumentMaquette::Infos;
    // Documents can share a procedure and read different entities: OEditionMaquetteSimple and
    // OEditionMaquetteCharges both run pLmdInsXmaquette, but the second reads
    // VrelExportationCharges. The class name is also what constructReportPDF passes to printPDF,
    // so renaming a class here changes the name the print is asked under.
    static const QList<DocumentMaquette> liste{
        {"OEditionMaquetteSimple", 301, "Maquette simple", "pLmdInsXmaquette", "VrelExportationMaquette", true, false, I::Aucune},
        {"OEditionMaquetteVolume", 302, "Maquette avec volumes horaires", "pLmdInsXmaquette", "VrelExportationMaquette", false, false, I::Aucune},
        {"OEditionMaquetteControles", 303, "Maquette avec contrôles des connaissances", "pLmdInsXcontroles", "VrelExportationControles", true,
         true, I::Lexique},
        {"OEditionMaquetteGroupes", 304, "Maquette avec groupes", "pLmdInsXeffectifs", "VrelExportationEffectifs", false, false, I::Aucune},
        {"OEditionMaquetteCharges", 306, "Maquette avec charges d'enseignement", "pLmdInsXmaquette", "VrelExportationCharges", false, false,
         I::Diplome},
        {"OEditionMaquetteSuperSimple", 307, "Maquette résumée", "pLmdInsXmaquette", "VrelExportationMaquette", true, false, I::Aucune},
    };
    return liste;
}

void OEditionMaquette::enregistrer()
{
    editions::enregistrerDocuments<OEditionMaquette>(documents());
}

// The cells' tags are what validerAction tests: 0 or 1 for the tracks, and for the semesters 1
// odd, 0 even, -1 both. The matrices are children of the form's boxes and go with them; the panel
// itself has no parent and is deleted by the destructor.
OEditionMaquette::OEditionMaquette(DocumentMaquette document, QObject* parent)
    : OFenetre(parent), document_(std::move(document)), ui_(std::make_unique<Ui::OEditionMaquette>()), panel_(new QWidget(nullptr, Qt::Window))
{
    setObjectName(document_.classe);
    ui_->setupUi(panel_);
    panel_->setWindowTitle(document_.titre);
    parcoursMatrix_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->parcoursBox);
    parcoursMatrix_->setObjectName(QStringLiteral("parcoursMatrix"));
    parcoursMatrix_->addCell(0, 0, QStringLiteral("Tous les parcours"), 0);
    parcoursMatrix_->addCell(1, 0, QStringLiteral("Le parcours choisi"), 1);
    ui_->parcoursLayout->addWidget(parcoursMatrix_);
    semestreMatrix_ = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, ui_->semestreBox);
    semestreMatrix_->setObjectName(QStringLiteral("semestreMatrix"));
    semestreMatrix_->addCell(0, 0, QStringLiteral("Semestre impair"), 1);
    semestreMatrix_->addCell(1, 0, QStringLiteral("Semestre pair"), 0);
    semestreMatrix_->addCell(2, 0, QStringLiteral("Les deux semestres"), -1);
    ui_->semestreLayout->addWidget(semestreMatrix_);
    connect(ui_->oconstBImprimer, &QPushButton::clicked, this, [this] { validerAction(); });
    connect(ui_->oconstBQuitter, &QPushButton::clicked, panel_, &QWidget::hide);
}

OEditionMaquette::~OEditionMaquette() { delete panel_; }

QComboBox* OEditionMaquette::oconstTParcours() const { return ui_->oconstTParcours; }
QAbstractButton* OEditionMaquette::oconstBImprimer() const { return ui_->oconstBImprimer; }

using matrices::choisirTag;
using matrices::tagChoisi;

void OEditionMaquette::load()
{
    choisirTag(parcoursMatrix_, 0);
    choisirTag(semestreMatrix_, -1);
    myKey = myYear = myLevel = 0;
    estSemestriel = true;
}

void OEditionMaquette::afficher()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    if (!diplome)
        return;
    // Read before selectionnerEOD, which builds its qualifiers from these values. Calling afficher
    // with the panel already open refills the combo box and goes back to its first item.
    myKey = diplome->valueForKey(QStringLiteral("fspnKey")).toInt();
    myYear = diplome->valueForKey(QStringLiteral("fannKey")).toInt();
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt();
    selectionnerEOD();
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void OEditionMaquette::selectionnerEOD()
{
    QComboBox* liste = ui_->oconstTParcours;
    liste->clear();
    KVADataBusOC* bus = app()->superDataBus();
    // With estSemestriel set, the tracks are those of the level's even semester: level 3 asks for
    // semester 6. Otherwise the level itself is used, here 3.
    const int semestre = estSemestriel ? 2 * myLevel : myLevel;
    // Filled in two passes: arg replaces %1 by the operator and leaves the %d marks for
    // Qualifier::parse, which takes speciality, year and semester in that order.
    const QString format = QStringLiteral("toVrelMaquetteParcours.fspnKey = %d and toVrelMaquetteParcours.mparAbreviation %1 nil and "
                                          "toVrelMaquetteParcours.mparValidite = 'O' and fannKey = %d and toVrelMaquetteSemestre.msemOrdre = %d");
    const auto abreges = bus->fetchEntityName(QStringLiteral("VrelMaquetteRepartitionSem"),
                                              orm::Qualifier::parse(format.arg(QStringLiteral("!=")), {myKey, myYear, semestre}), {});
    const auto tronc = bus->fetchEntityName(QStringLiteral("VrelMaquetteRepartitionSem"),
                                            orm::Qualifier::parse(format.arg(QStringLiteral("=")), {myKey, myYear, semestre}), {});
    QStringList items;
    // Tracks without mparAbreviation take precedence: as soon as one exists, those that have one
    // are left out of the list.
    for (const orm::RecordPtr& r : tronc.isEmpty() ? abreges : tronc) {
        const QString mrsem = chaine(r->valueForKey(QStringLiteral("mrsemKey")));
        const QString msem = chaine(r->valueForKey(QStringLiteral("msemKey")));
        const QString mpar = chaine(r->valueForKey(QStringLiteral("mparKey")));
        // With a 4-character mrsemKey and a 2-character msemKey the label keeps 94 characters;
        // mparKey is not counted. The max prevents a negative length, for which QString::left
        // would return the whole label.
        const QString libelle = chaine(r->valueForKeyPath(QStringLiteral("toVrelMaquetteParcours.mparLibelle")))
                                    .left(std::max<qsizetype>(0, 100 - msem.size() - mrsem.size()));
        // The order of the parts matters: validerAction reads mparKey back as part 2, counted from
        // 0.
        const QString item = QStringList{mrsem, msem, mpar, libelle}.join(separateur);
        if (!items.contains(item))
            items << item;
    }
    liste->addItems(items);
    liste->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

// One flag of `droits` is enough. Nothing is shown here on refusal; validerAction tells the user.
bool OEditionMaquette::aLeDroitDeLire() const
{
    for (const char* droit : droits)
        if (app()->aDroitPourAction(QLatin1String(droit)))
            return true;
    return false;
}

// Needs a reference diploma, which validerAction checks beforehand. The agent and session token
// passed here are the ones the later fetch filters on, so the two places have to change together.
bool OEditionMaquette::executerProcedureEditer()
{
    const orm::RecordPtr diplome = app()->diplomeReference();
    return app()->superDataBus()->executerProcedure(
        document_.procedure, {{QStringLiteral("dlogkey"), app()->agent()},
                              {QStringLiteral("xsession"), app()->jetonSession()},
                              {QStringLiteral("fannkey"), diplome->valueForKey(QStringLiteral("fannKey"))},
                              {QStringLiteral("fspnkey"), diplome->valueForKey(QStringLiteral("fspnKey"))},
                              {QStringLiteral("fhabniveau"), diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"))}});
}

void OEditionMaquette::validerAction()
{
    // Cleared before the first test, so that a print that stops on the way leaves no older file
    // name behind.
    dernierFichier_.clear();
    if (!app() || !app()->diplomeReference())
        return;
    // The right is read when the print is asked: the diploma year may have been chosen before it changed.
    if (!aLeDroitDeLire()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        return;
    }
    if (!executerProcedureEditer())
        return; // the data bus told the database's error
    // Restricts the rows to this agent and session; the track and semester conditions below narrow
    // them further.
    std::vector<orm::QualifierPtr> conditions{
        orm::Qualifier::parse(QStringLiteral("dlogKey = %@ and xSession = %@"), {app()->agent(), app()->jetonSession()})};
    if (tagChoisi(parcoursMatrix_, 0) == 1) {
        // From "40 ---> 7 ---> 15 ---> Physics", part 2 is 15. With no item selected the key
        // becomes 0.
        const QString parcours = ui_->oconstTParcours->currentIndex() < 0 ? QString() : ui_->oconstTParcours->currentText().section(separateur, 2, 2);
        conditions.push_back(orm::Qualifier::parse(QStringLiteral("mparKey = %d"), {parcours.toInt()}));
    }
    // For level 2, tag 1 asks for semester 3 and tag 0 for semester 4; -1 adds no condition, so
    // both semesters stay in.
    switch (tagChoisi(semestreMatrix_, -1)) {
    case 1: conditions.push_back(orm::Qualifier::parse(QStringLiteral("msemOrdre = %d"), {2 * myLevel - 1})); break;
    case 0: conditions.push_back(orm::Qualifier::parse(QStringLiteral("msemOrdre = %d"), {2 * myLevel})); break;
    default: break;
    }
    myResult_ = app()->superDataBus()->fetchEntityName(document_.entite, orm::Qualifier::andOf(conditions), {});
    completions_.clear();
    if (myResult_.isEmpty()) {
        ui::Alert::run(QStringLiteral("ERREUR"), QStringLiteral("Pas de Resultat pour les Criteres selectionnes..."), QStringLiteral("OK"));
        return;
    }
    // Adds a completion for each row, in row order and even when it is empty, because
    // LignesCompletees finds it by the row's index.
    for (const orm::RecordPtr& ligne : myResult_)
        completions_ << completer(ligne);
    dernierFichier_ = constructReportPDF();
}

// Gathers the texts a row needs from its to-many relations. A document with neither flag gets an
// empty map, and its values then come straight from the records.
QVariantMap OEditionMaquette::completer(const orm::RecordPtr& ligne) const
{
    QVariantMap v;
    if (document_.intervenants) {
        QString responsables, enseignants;
        for (const QVariant& r : ligne->valueForKey(QStringLiteral("toVrelMaquetteResponsableEc")).toList()) {
            const auto personne = r.value<orm::RecordPtr>();
            // Type "R" goes to responsables and any other type to enseignants. The " ; " follows
            // each name, the last included.
            const QString identite = identiteDe(personne) + QStringLiteral(" ; ");
            (chaine(personne->valueForKey(QStringLiteral("mbecType"))) == QLatin1String("R") ? responsables : enseignants) += identite;
        }
        v.insert(QStringLiteral("mecResponsables"), responsables);
        v.insert(QStringLiteral("mecEnseignants"), enseignants);
    }
    if (document_.durees) {
        QString durees;
        for (const QVariant& e : ligne->valueForKey(QStringLiteral("toVrelExamenRepartitionElt")).toList()) {
            const auto element = e.value<orm::RecordPtr>();
            const QString duree = chaine(element->valueForKey(QStringLiteral("erelDuree")));
            if (!duree.isEmpty())
                durees += QStringLiteral("%1 - %2 ; ").arg(chaine(element->valueForKey(QStringLiteral("eeltCode"))), duree);
        }
        // The row's own mecDurees serves as a prefix once an element has a duration: "X " with
        // element E1 lasting 2 gives "X E1 - 2 ; ". If no element has one, the text is empty.
        v.insert(QStringLiteral("mecDurees"), durees.isEmpty() ? QString() : chaine(ligne->valueForKey(QStringLiteral("mecDurees"))) + durees);
    }
    return v;
}

// Lists the exam elements of the whole result in order of first appearance. Duplicates are judged
// on the full text, so one code with two labels gives two entries. The entries already end with "
// ; ", hence the empty join.
QString OEditionMaquette::recupererLexique() const
{
    QStringList vus;
    for (const orm::RecordPtr& ligne : myResult_)
        for (const QVariant& e : ligne->valueForKey(QStringLiteral("toVrelExamenRepartitionElt")).toList()) {
            const auto element = e.value<orm::RecordPtr>();
            const QString texte = QStringLiteral("%1 : %2 ; ").arg(chaine(element->valueForKey(QStringLiteral("eeltCode"))),
                                                                  chaine(element->valueForKeyPath(QStringLiteral("toVrelExamenElement.eeltLibelle"))));
            if (!vus.contains(texte))
                vus << texte;
        }
    return vus.join(QString());
}

QVariantMap OEditionMaquette::valeursNommees() const
{
    QVariantMap v;
    v.insert(QStringLiteral("laDate"), QDateTime::currentDateTime().toTimeZone(app()->defaultTimeZone()).toString(QStringLiteral("dd/MM/yyyy")));
    const QString annee = chaine(app()->anneeReference());
    v.insert(QStringLiteral("lAnnee"), app()->anneeCivile() == QLatin1String("NON") ? QStringLiteral("%1 / %2").arg(annee).arg(annee.toInt() + 1) : annee);
    v.insert(QStringLiteral("laDirection"), app()->responsabilitesReference(QStringLiteral("R")));
    v.insert(QStringLiteral("leSecretariat"), app()->responsabilitesReference(QStringLiteral("S")));
    if (document_.infos == DocumentMaquette::Infos::Lexique)
        v.insert(QStringLiteral("leLexique"), recupererLexique());
    // The labels come from the first row of the result, so this has to run after the fetch; the
    // emptiness test is there because first() needs a non-empty list.
    if (document_.infos == DocumentMaquette::Infos::Diplome && !myResult_.isEmpty()) {
        const orm::RecordPtr& premiere = myResult_.first();
        v.insert(QStringLiteral("leDomaine"), chaine(premiere->valueForKey(QStringLiteral("fdomLibelle"))));
        v.insert(QStringLiteral("leDiplome"), QStringLiteral("%1 %2 %3").arg(chaine(premiere->valueForKey(QStringLiteral("fgraLibelle"))),
                                                                           chaine(premiere->valueForKey(QStringLiteral("fdipLibelle"))),
                                                                           chaine(premiere->valueForKey(QStringLiteral("fspnLibelle")))));
    }
    return v;
}

// The rows go out wrapped with their completions, so that mecResponsables can be asked for like a
// field of the record.
QString OEditionMaquette::constructReportPDF()
{
    return app()->printPDF(document_.classe, LignesCompletees(myResult_, completions_), valeursNommees());
}
