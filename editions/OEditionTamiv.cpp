/*
 * Runs a window that lists the students of one semester of the current diploma year and prints a
 * jury sheet or attestations for those selected. Showing the window stores the diploma's keys,
 * numbers the two semester buttons, then queries the list; changing semester or session queries it
 * again. The row selected in the list drives the detail table, while printing ignores that table
 * and reads the result rows afresh for each selected student. The keys, the semester and the
 * session are shared state that each query relies on, so they have to be set before the list is
 * fetched.
 */
#include "OEditionTamiv.h"

#include "FenetresDocuments.h"
#include "MatricesRadio.h"
#include "KVADataBusOC.h"
#include "PanneauGelant.h"
#include "Superviseur.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"
#include "ui_OEditionTamiv.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

namespace {

Superviseur* app() { return Superviseur::superviseur(); }

// Text comes from the supervisor's own conversion when there is one, and from the foundation's
// otherwise, so the helper also works before a supervisor exists.
QString chaine(const QVariant& v) { return app() ? app()->recupererChaine(v) : foundation::displayText(v); }

void erreur(const QString& message) { ui::Alert::run(QStringLiteral("ERREUR"), message, QStringLiteral("OK")); }

using matrices::choisirTag;
using matrices::radio;
using matrices::tagChoisi;

// Both sessions' keys of the detail view, as the templates read them: the generic key, the
// view's key of the session.
QList<QPair<QString, QString>> cles(const DocumentTamiv& d, int session)
{
    const QString s = QString::number(session);
    // The generic key hides the difference between the two views: for session 2 "credits" is read
    // from "credits2" in one window and from "creditsObtenus2" in the other.
    QList<QPair<QString, QString>> c{{QStringLiteral("note"), QStringLiteral("note") + s}, {QStringLiteral("credits"), d.credits + s}};
    // Without a mention the key is left out altogether, so the row's map has no "mention" entry
    // rather than an empty one.
    if (d.mention)
        c.append({QStringLiteral("mention"), QStringLiteral("toVrelConstanteMention%1.cmenLibelle").arg(s)});
    // The element's number comes before the session's digit: element 3 in session 2 is read from
    // "noteEc32", element 10 in session 1 from "noteEc101".
    for (int i = 1; i <= 10; ++i) {
        c.append({QStringLiteral("noteEc%1").arg(i), QStringLiteral("noteEc%1%2").arg(i).arg(s)});
        c.append({QStringLiteral("creditsEc%1").arg(i), QStringLiteral("creditsEc%1%2").arg(i).arg(s)});
    }
    return c;
}

} // namespace

const QList<DocumentTamiv>& OEditionTamiv::documents()
{
    // The values are given by position, in the order of DocumentTamiv's fields; a field added in
    // the middle of the struct must be added here at the same place.
    static const QList<DocumentTamiv> liste{
        {"OEditionTamivDuNotes", 351, "Centre de langues : notes du D.U.", "DU", "DU", "VVrelTamivDuFinal", "VVrelTamivDuDetail", "credits", true},
        {"OEditionTamivFleNotes", 352, "Centre de langues : notes F.L.E.", "DIV", "FLE", "VVrelTamivFleFinal", "VVrelTamivFleDetail",
         "creditsObtenus", false},
    };
    return liste;
}

void OEditionTamiv::enregistrer()
{
    editions::enregistrerDocuments<OEditionTamiv>(documents());
}

// The panel is created without a Qt parent, which makes it a window of its own and leaves this
// object to delete it.
OEditionTamiv::OEditionTamiv(DocumentTamiv document, QObject* parent)
    : OFenetre(parent), document_(std::move(document)), ui_(std::make_unique<Ui::OEditionTamiv>()), panel_(new QWidget(nullptr, Qt::Window))
{
    setObjectName(document_.classe);
    ui_->setupUi(panel_);
    panel_->setWindowTitle(document_.titre);
    // Both buttons get a provisional label and the tags 1 and 2; selectionnerSemestres replaces
    // them with the real semester numbers once the diploma's level is known.
    semestre_ = radio(ui_->semestreBox, ui_->semestreLayout, "oconstTSemestre", {{QStringLiteral("Semestre"), 1}, {QStringLiteral("Semestre"), 2}});
    session_ = radio(ui_->sessionBox, ui_->sessionLayout, "oconstTSession", {{QStringLiteral("Session 1"), 1}, {QStringLiteral("Session 2"), 2}});
    sexe_ = radio(ui_->attestationBox, ui_->sexeLayout, "oconstTSexe", {{QStringLiteral("Masculin"), 1}, {QStringLiteral("Féminin"), 2}});

    listeTBV_ = new ui::TableView(panel_);
    listeTBV_->setObjectName(QStringLiteral("listeTBV"));
    // Several students can be selected for one print, though the detail table fills only when
    // exactly one is.
    listeTBV_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listeTBV_->setColumns({{QStringLiteral("mparCode"), QStringLiteral("Parcours")},
                           {QStringLiteral("etudNumero"), QStringLiteral("N° étudiant")},
                           {QStringLiteral("adrIdentite"), QStringLiteral("Identité")},
                           {QStringLiteral("avis"), QStringLiteral("Avis")}});
    listeTBV_->setDisplayGroup(&listeEOD_);
    listeTBV_->setTableViewDelegate(this);
    ui_->listeLayout->addWidget(listeTBV_);
    detailTBV_ = new ui::TableView(panel_);
    detailTBV_->setObjectName(QStringLiteral("detailTBV"));
    detailTBV_->setColumns({{QStringLiteral("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode"), QStringLiteral("E.C.")},
                            {QStringLiteral("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecLibelle"), QStringLiteral("Libellé")}});
    detailTBV_->setDisplayGroup(&detailEOD_);
    detailTBV_->setTableViewDelegate(this);
    ui_->detailLayout->addWidget(detailTBV_);
    using orm::SortOrdering;
    listeEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("mparCode")),
                                SortOrdering::ascending(QStringLiteral("adrIdentite"))});
    detailEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("toVrelMaquetteRepartitionEc.toVrelMaquetteEc.mecCode"))});

    // The semester and session buttons refetch the list. The masculine or feminine choice has no
    // connection, since it is read only when attestations are printed.
    connect(semestre_, &ui::Matrix::action, this, [this] { semestreWillChange(); });
    connect(session_, &ui::Matrix::action, this, [this] { sessionWillChange(); });
    connect(ui_->oconstBPv, &QPushButton::clicked, this, [this] { imprimerPv(); });
    connect(ui_->oconstBAttestationsAvec, &QPushButton::clicked, this, [this] { imprimerAttestations(1); });
    connect(ui_->oconstBAttestationsSans, &QPushButton::clicked, this, [this] { imprimerAttestations(2); });
    gel_ = new PanneauGelant(panel_, this);
    connect(ui_->oconstBQuitter, &QPushButton::clicked, gel_, &PanneauGelant::fermer);
}

// Deleting the panel here, in the destructor's body, destroys the tables while the display groups
// they were given, which are members, still exist.
OEditionTamiv::~OEditionTamiv() { delete panel_; }

// The lookup is by object name and gives null for a name the form does not have. load and texte
// use the result at once, so the names they pass must match the form.
QLineEdit* OEditionTamiv::champ(const char* nom) const { return panel_->findChild<QLineEdit*>(QLatin1String(nom)); }
QPushButton* OEditionTamiv::bouton(const char* nom) const { return panel_->findChild<QPushButton*>(QLatin1String(nom)); }
QString OEditionTamiv::texte(const char* nom) const { return chaine(champ(nom)->text()); }

void OEditionTamiv::load()
{
    ui_->oconstTPeriode->clear();
    // A parameter without row prints empty (the parameters' default text is empty).
    const QString p = document_.parametres;
    // Each pair is a field of the form and the parameter that fills it. The first four parameters
    // are common to both windows; the last three carry the window's own code, as in
    // VREL_TAMIV_DU_DUREE.
    const QList<QPair<const char*, QString>> reglages{
        {"oconstTCentre", QStringLiteral("VREL_TAMIV_CENTRE")},
        {"oconstTLocalisation", QStringLiteral("VREL_TAMIV_LOCALISATION")},
        {"oconstTIdentite", QStringLiteral("VREL_TAMIV_IDENTITE")},
        {"oconstTTitre", QStringLiteral("VREL_TAMIV_TITRE")},
        {"oconstTDPeriode", QStringLiteral("VREL_TAMIV_%1_PERIODE_DEBUT").arg(p)},
        {"oconstTFPeriode", QStringLiteral("VREL_TAMIV_%1_PERIODE_FIN").arg(p)},
        {"oconstTDuree", QStringLiteral("VREL_TAMIV_%1_DUREE").arg(p)},
    };
    for (const auto& [nom, cle] : reglages)
        champ(nom)->setText(app() ? chaine(app()->getStringValue(cle)) : QString());
    // The number goes through its text, so a missing or unreadable value gives 0. Anything other
    // than 2 then selects the masculine.
    const int sexe = app() ? foundation::displayText(app()->getNumberValue(QStringLiteral("VREL_TAMIV_SEXE"))).toDouble() : 0;
    choisirTag(sexe_, sexe == 2 ? 2 : 1);
    choisirTag(session_, 1);
    // 0 stands for no semester yet: selectionnerSemestres sets the real one. mySession is set to
    // match the button just chosen, because sessionWillChange compares the two.
    mySemestre = 0;
    mySession = 1;
}

bool OEditionTamiv::aLeDroit() const { return app() && app()->aDroitPourAction(QStringLiteral("ddipBilan")); }

void OEditionTamiv::afficher()
{
    const orm::RecordPtr diplome = app() ? app()->diplomeReference() : nullptr;
    if (!diplome)
        return;
    // These keys feed the queries and the semester numbers, so they are read before anything below
    // uses them.
    myKey = diplome->valueForKey(QStringLiteral("fspnKey")).toInt();
    myYear = diplome->valueForKey(QStringLiteral("fannKey")).toInt();
    myLevel = diplome->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt();
    // A diploma of another grade belongs to another window: this one stays closed without a
    // message.
    if (chaine(diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fgraCode"))) != document_.grade)
        return;
    if (panel_->isVisible() || !gel_->peutAfficher())
        return;
    // The students' results are the juries': their right on the diploma year opens the window.
    if (!aLeDroit()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        return;
    }
    // The order matters: selectionnerEOD filters on mySemestre, which is still 0 after load until
    // selectionnerSemestres has run.
    selectionnerSemestres();
    selectionnerEOD();
    gel_->afficher();
}

void OEditionTamiv::selectionnerSemestres()
{
    for (int c = 0; c < 2; ++c) {
        QAbstractButton* cell = semestre_->cellAtRow(0, c);
        // Two semesters per level: level 1 gives 1 and 2, level 2 gives 2 * 2 - 1 = 3, then 4. The
        // number is also the button's tag, from which mySemestre is taken.
        const int numero = 2 * myLevel - 1 + c;
        cell->setText(QStringLiteral("Semestre %1").arg(numero));
        ui::Matrix::setTag(cell, numero);
    }
    // A choice already made keeps its position when the window is shown again, but takes the new
    // number: the second button goes from 2 to 4 if the level went from 1 to 2.
    if (!semestre_->selectedCell())
        semestre_->selectCellAtRow(0, 0);
    mySemestre = ui::Matrix::tag(semestre_->selectedCell());
    ui_->oconstTPeriode->setText(semestre_->selectedCell()->text());
}

void OEditionTamiv::semestreWillChange()
{
    // A click on the semester already chosen stops here, which spares a query and keeps the
    // current selection.
    if (tagChoisi(semestre_) == mySemestre)
        return;
    mySemestre = tagChoisi(semestre_);
    ui_->oconstTPeriode->setText(semestre_->selectedCell()->text());
    selectionnerEOD();
}

void OEditionTamiv::sessionWillChange()
{
    if (tagChoisi(session_) == mySession)
        return;
    mySession = tagChoisi(session_);
    selectionnerEOD();
}

void OEditionTamiv::selectionnerEOD()
{
    // The values must follow the order of the placeholders. Session 1 lists the whole semester
    // with three values; session 2 adds a condition and two more values, to keep those with one of
    // the two opinions or with state 2.
    QString format = QStringLiteral("fspnKey = %d and fannKey = %d and msemOrdre = %d");
    QVariantList valeurs{myKey, myYear, mySemestre};
    if (tagChoisi(session_) == 2) {
        format += QStringLiteral(" and (avis = %@ or avis = %@ or imrsemEtat = 2)");
        valeurs << QStringLiteral("En Attente Session 2") << QStringLiteral("Ajourné");
    }
    listeEOD_.setObjectArray(app()->superDataBus()->fetchArray(document_.vueFinale, format, valeurs, {}));
    listeEOD_.clearSelection();
    listeTBV_->reloadData();
    // Called directly so that myPrimaryKey and the detail table are reset with the new list,
    // without depending on the reload to report a change of selection.
    tableViewSelectionDidChange(listeTBV_);
}

void OEditionTamiv::tableViewSelectionDidChange(ui::TableView* table)
{
    // This object is the delegate of both tables; a selection in the detail table changes nothing.
    if (table != listeTBV_)
        return;
    myIndex = listeTBV_->selectedRow();
    myPrimaryKey = 0;
    const QList<int> lignes = listeTBV_->selectedRowIndexes();
    // With no row or several rows selected there is no single student to detail: the key stays 0
    // and the detail table is emptied.
    if (lignes.size() != 1 || listeEOD_.count() == 0) {
        selectionnerDetailEOD(0);
        return;
    }
    // A row index beyond the list falls back to the first student, who exists because an empty
    // list was turned away above.
    const orm::RecordPtr etudiant = listeEOD_.displayedObjects().value(lignes.first() < listeEOD_.count() ? lignes.first() : 0);
    myPrimaryKey = etudiant->valueForKey(QStringLiteral("idiplNumero"));
    selectionnerDetailEOD(myPrimaryKey);
}

void OEditionTamiv::selectionnerDetailEOD(const QVariant& idiplNumero)
{
    // An empty or zero key clears the table without a query.
    if (foundation::isEmptyValue(idiplNumero) || idiplNumero.toLongLong() == 0) {
        detailEOD_.setObjectArray({});
    } else {
        // The semester is asked for by its parity within the year: semester 3 becomes 1 and
        // semester 4 becomes 0.
        detailEOD_.setObjectArray(app()->superDataBus()->fetchArray(QStringLiteral("VrelInscriptionEc"),
                                                                    QStringLiteral("idiplNumero = %@ and fannKey = %d and imrecSemestre = %d"),
                                                                    {idiplNumero, myYear, mySemestre % 2}, {}));
    }
    detailTBV_->reloadData();
}

void OEditionTamiv::tableViewColumnDidMove(ui::TableView* table) { table->sortByColumnOrder(); }

LignesTamiv OEditionTamiv::preparerImpression() const
{
    LignesTamiv r;
    const int session = tagChoisi(session_);
    for (const orm::RecordPtr& etudiant : listeEOD_.selectedObjects()) {
        // The diploma year's own rows: a student of two diplomas of the centre has one per diploma.
        const auto details = app()->superDataBus()->fetchArray(document_.vueDetail,
                                                               QStringLiteral("etudNumero = %@ and fannKey = %d and msemOrdre = %d and fspnKey = %d"),
                                                               {etudiant->valueForKey(QStringLiteral("etudNumero")), myYear, mySemestre, myKey}, {});
        // One student may bring several rows, or none. Each row is added together with its map, so
        // the two lists keep the same length and the same index designates the same row.
        for (const orm::RecordPtr& d : details) {
            QVariantMap v;
            // With no session chosen the map stays empty and nothing is laid over the row.
            if (session == 1 || session == 2)
                for (const auto& [generique, cle] : cles(document_, session))
                    v.insert(generique, d->valueForKeyPath(cle));
            r.lignes << d;
            r.valeurs << v;
        }
    }
    return r;
}

QString OEditionTamiv::texteAnnee() const
{
    const QString annee = chaine(app()->anneeReference());
    // When the year is not a calendar one, both years are shown: 2023 gives "2023 / 2024".
    return app()->anneeCivile() == QLatin1String("NON") ? QStringLiteral("%1 / %2").arg(annee).arg(annee.toInt() + 1) : annee;
}

QVariantMap OEditionTamiv::infosPv(const LignesTamiv& lignes) const
{
    QVariantMap v;
    // The moment is converted to the application's time zone before the day is taken, so a print
    // near midnight bears that zone's date.
    v.insert(QStringLiteral("laDate"), QDateTime::currentDateTime().toTimeZone(app()->defaultTimeZone()).toString(QStringLiteral("dd/MM/yyyy")));
    const QString semestre = QStringLiteral("Semestre %1").arg(mySemestre);
    // The title is looked up by the diploma year's key. Below, arg receives all its texts in one
    // call, so a "%1" inside a title or label is not taken for a placeholder.
    const QString titre = chaine(app()->getStringValue(QStringLiteral("VREL_RELEVE_DIPLOME_%1").arg(myKey)));
    const orm::RecordPtr diplome = app()->diplomeReference();
    // Without a title of its own (none set, or "NON") the sheet names the diploma by its grade and label.
    if (!titre.isEmpty() && titre != QLatin1String("NON"))
        v.insert(QStringLiteral("leDiplome"), QStringLiteral("%1 - %2 - %3").arg(texteAnnee(), semestre, titre));
    else
        v.insert(QStringLiteral("leDiplome"),
                 QStringLiteral("%1 - %2 - %3 %4")
                     .arg(texteAnnee(), semestre,
                          chaine(diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fgraCode")) : QVariant()),
                          chaine(diplome ? diplome->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fdipLibelle")) : QVariant())));
    // An empty list gives a null record here, and the headings are then empty texts.
    const orm::RecordPtr premiere = lignes.lignes.value(0);
    // The ten elements match the ten of cles, so each heading has its column of marks and credits.
    for (int i = 1; i <= 10; ++i) {
        auto lire = [&](const QString& chemin) {
            return premiere ? chaine(premiere->valueForKeyPath(QStringLiteral("toVrelMaquetteRepartitionEc%1.%2").arg(i).arg(chemin))) : QString();
        };
        v.insert(QStringLiteral("lEc%1").arg(i), lire(QStringLiteral("toVrelMaquetteEc.mecLibelle")));
        // Both sheets head the ECTS column with the element's credits and give its mark base apart.
        v.insert(QStringLiteral("laBase%1").arg(i), lire(QStringLiteral("mrecNoteBase")));
        v.insert(QStringLiteral("lEcts%1").arg(i), lire(QStringLiteral("toVrelMaquetteEc.mecPoints")));
    }
    return v;
}

QString OEditionTamiv::imprimerPv()
{
    if (!aLeDroit()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        return {};
    }
    const auto etudiants = listeEOD_.selectedObjects();
    if (etudiants.isEmpty()) {
        erreur(QStringLiteral("Veuillez selectionner au moins un etudiant..."));
        return {};
    }
    // The headings are taken from one row for the whole sheet, so the selected students must share
    // a category. Those without a code are passed over: "A", "", "A" is accepted, "A", "B" is
    // refused.
    QString categorie;
    for (const orm::RecordPtr& e : etudiants) {
        const QString code = chaine(e->valueForKey(QStringLiteral("mparCode")));
        if (code.isEmpty())
            continue;
        if (categorie.isEmpty())
            categorie = code;
        else if (code != categorie) {
            erreur(QStringLiteral("Veuillez ne selectionner qu'une seule categorie..."));
            return {};
        }
    }
    const LignesTamiv lignes = preparerImpression();
    // The element headings come from the first row: without rows there is nothing to head.
    if (lignes.lignes.isEmpty()) {
        erreur(QStringLiteral("Pas de Resultat pour les Criteres selectionnes..."));
        return {};
    }
    return app()->printPDF(document_.classe + QStringLiteral("-Pv"), LignesCompletees(lignes.lignes, lignes.valeurs), infosPv(lignes));
}

// The fields are read at the time of printing, so what the user typed over the values set by load
// is what gets printed. One set of values serves all the attestations of the print.
QVariantMap OEditionTamiv::infosAttestations() const
{
    QVariantMap v;
    v.insert(QStringLiteral("lUniversite"), chaine(app()->univLibelle()));
    v.insert(QStringLiteral("laVille"), chaine(app()->univVille()));
    v.insert(QStringLiteral("laDate"), QDateTime::currentDateTime().toTimeZone(app()->defaultTimeZone()).toString(QStringLiteral("dd/MM/yyyy")));
    v.insert(QStringLiteral("lAnnee"), texteAnnee());
    v.insert(QStringLiteral("leDuCentre"), texte("oconstTCentre"));
    v.insert(QStringLiteral("leDuLocalisation"), texte("oconstTLocalisation"));
    v.insert(QStringLiteral("leDuTitre"), texte("oconstTTitre"));
    v.insert(QStringLiteral("leDuIdentite"), texte("oconstTIdentite"));
    // The feminine is given as the ending "e" and the masculine as an empty text, for the template
    // to append.
    v.insert(QStringLiteral("leDuSexe"), tagChoisi(sexe_) == 2 ? QStringLiteral("e") : QString());
    v.insert(QStringLiteral("laDuDPeriode"), texte("oconstTDPeriode"));
    v.insert(QStringLiteral("laDuFPeriode"), texte("oconstTFPeriode"));
    v.insert(QStringLiteral("laDuDuree"), texte("oconstTDuree"));
    v.insert(QStringLiteral("leResponsable"), texte("oconstTResponsable"));
    v.insert(QStringLiteral("laResponsabilite"), texte("oconstTResponsabilite"));
    return v;
}

QString OEditionTamiv::imprimerAttestations(int tag)
{
    if (tag != 1 && tag != 2)
        return {};
    if (!aLeDroit()) {
        ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
        return {};
    }
    if (listeEOD_.selectedObjects().isEmpty()) {
        erreur(QStringLiteral("Veuillez selectionner au moins un etudiant..."));
        return {};
    }
    // load does not fill this field or the next one, hence the checks. Spaces alone count as
    // empty; the other fields may be left blank.
    if (texte("oconstTResponsabilite").trimmed().isEmpty()) {
        erreur(QStringLiteral("Pas de Responsabilite a mettre sur l'Attestation..."));
        return {};
    }
    if (texte("oconstTResponsable").trimmed().isEmpty()) {
        erreur(QStringLiteral("Pas de Responsable a mettre sur l'Attestation..."));
        return {};
    }
    // The rows are needed for both kinds, even without marks: students with no result row for the
    // semester get no attestation.
    const LignesTamiv lignes = preparerImpression();
    if (lignes.lignes.isEmpty()) {
        erreur(QStringLiteral("Pas de Resultat pour les Criteres selectionnes..."));
        return {};
    }
    const QString modele = document_.classe + (tag == 1 ? QStringLiteral("-AttestationsAvec") : QStringLiteral("-AttestationsSans"));
    return app()->printPDF(modele, LignesCompletees(lignes.lignes, lignes.valeurs), infosAttestations());
}
