// The diploma jury grid's saving side: the selected rows' compensations, diploma results and
// titles go to the database in one transaction; the quit action offers to save and closes the
// minutes; the panel of the students of earlier years who wait for their title adds one of them
// to the grid.
#include "ODPVMatrice.h"

#include "ControlHelpers.h"
#include "HackedMatrix.h"
#include "KVADataBusOC.h"
#include "Superviseur.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui_ODPVMatrice.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>

using orm::Qualifier;
using orm::RecordPtr;
using orm::SortOrdering;
using ui::AlertAnswer;

namespace {

// The one database error that sauverBilan tells apart from other failures. On the compensation and
// result calls it costs only the row concerned; any other error there undoes the whole save.
const QString kCredits = QStringLiteral("ORA-20999");

// Only the default answer, OUI, counts as a yes, so whatever else the alert returns leaves the
// action undone.
bool confirmer(const QString& titre, const QString& message)
{
    return ui::Alert::run(titre, message, QStringLiteral("OUI"), QStringLiteral("NON")) == AlertAnswer::Default;
}

// The second question before a save, shared by the save button and the quit action so that both
// give the same warning before sauverBilan writes.
bool reconfirmer()
{
    return confirmer(QStringLiteral("ReConfirmation"), QStringLiteral("Vous connaissez les Consequences (VALIDATION des Semestres et Titre / Grade) ?"));
}

void impossible(const QString& message) { ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), message, QStringLiteral("OK")); }

// The key is the record attribute the column shows. Key and title are read as Latin-1, so an
// accent typed in a UTF-8 source would come out garbled: keep both in plain ASCII.
ui::TableColumn colonne(const char* cle, const char* titre, int largeur, ui::ValueFormatter format = {})
{
    ui::TableColumn c;
    c.identifier = QLatin1String(cle);
    c.title = QLatin1String(titre);
    c.width = largeur;
    c.formatter = std::move(format);
    return c;
}

} // namespace

QDialog* ODPVMatrice::orecupPanel() const { return form_->orecupPanel; }
ui::TableView* ODPVMatrice::recuperationTBV() const { return form_->recuperationTBV; }
ui::TableView* ODPVMatrice::recupDetailTBV() const { return form_->recupDetailTBV; }

void ODPVMatrice::brancherSauvegarde()
{
    // Nothing is unsaved when the grid is set up; apresSauvegarde returns the button to this state
    // after each save.
    form_->validerButton->setEnabled(false);
    connect(form_->validerButton, &QPushButton::clicked, this, &ODPVMatrice::sauverMatrices);
    connect(form_->quitterButton, &QPushButton::clicked, this, &ODPVMatrice::quitterMatrice);
    connect(form_->attenteButton, &QPushButton::clicked, this, &ODPVMatrice::recupererEtudiantsEnAttente);
    connect(form_->ajouterAttenteButton, &QPushButton::clicked, this, &ODPVMatrice::validerEtudiantEnAttente);
    connect(form_->fermerAttenteButton, &QPushButton::clicked, this, &ODPVMatrice::fermerEtudiantsEnAttente);
    // However the panel closes, the grid's controls come back.
    connect(form_->orecupPanel, &QDialog::rejected, this, &ODPVMatrice::fermerEtudiantsEnAttente);

    recuperationEOD_.setSortOrderings({SortOrdering::ascending(QStringLiteral("adrNom")), SortOrdering::ascending(QStringLiteral("adrPrenom")),
                                       SortOrdering::ascending(QStringLiteral("fannKey"))});
    // Most recent year first, so the student's latest registrations head the curriculum.
    recupDetailEOD_.setSortOrderings({SortOrdering::descending(QStringLiteral("fannKey")),
                                      SortOrdering::ascending(QStringLiteral("idiplTypeInscription")),
                                      SortOrdering::ascending(QStringLiteral("resCode"))});
    const ui::ValueFormatter credits = ui::formats::decimal(2);
    form_->recuperationTBV->setColumns({colonne("etudNumero", "Numero", 70), colonne("adrNom", "Nom", 150), colonne("adrPrenom", "Prenom", 110),
                                        colonne("fannKey", "Annee", 50), colonne("fgraCode", "Grade", 45), colonne("fdipAbreviation", "Diplome", 90),
                                        colonne("idiplAnneeSuivie", "Niv.", 35), colonne("credits", "Credits", 55, credits)});
    form_->recupDetailTBV->setColumns({colonne("fannKey", "Annee", 50), colonne("fgraCode", "Grade", 45), colonne("fdipAbreviation", "Diplome", 110),
                                       colonne("idiplAnneeSuivie", "Niv.", 35), colonne("idiplTypeInscription", "Type", 45),
                                       colonne("resCode", "Res.", 40), colonne("credits", "Credits", 55, credits)});
    const std::pair<ui::TableView*, orm::DisplayGroup*> tables[] = {{form_->recuperationTBV, &recuperationEOD_},
                                                                    {form_->recupDetailTBV, &recupDetailEOD_}};
    for (const auto& [table, groupe] : tables) {
        // Both groups report to the grid, but displayGroupDidChangeSelectedObjects acts on the
        // students' group alone.
        groupe->setDelegate(this);
        table->setDisplayGroup(groupe);
        table->setTableViewDelegate(this);
        // A click on a header does not sort: the order follows the columns' positions, through
        // tableViewColumnDidMove, which is why the sections are made movable below.
        table->setSortsOnHeaderClick(false);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->horizontalHeader()->setSectionsMovable(true);
        table->setFont(police(12));
        table->verticalHeader()->setDefaultSectionSize(15);
        table->verticalHeader()->hide();
    }
}

// Checked when the action runs: the right may have been taken back since the grid opened.
bool ODPVMatrice::aDroitBilan() const
{
    // Without a Superviseur the right counts as refused, with the same alert.
    Superviseur* s = Superviseur::superviseur();
    if (s && s->aDroitPourEcrire(QStringLiteral("VrelBilanTitre"), QStringLiteral("results")))
        return true;
    ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Saving

sauvegarde_diplome::LigneSauvee ODPVMatrice::ligneSauvee(int r) const
{
    sauvegarde_diplome::LigneSauvee l;
    l.ligne = lireLigne(r);
    // One key per column, zeros and repeats included, so that a position in cles stays the
    // column's number. sauverBilan filters its own list for the versions.
    for (int c = 0; c < form_->idiplMatrix->numberOfColumns(); ++c)
        l.cles << form_->idiplMatrix->cellAt(r, c).tag();
    // The tag of the first diploma cell carries the registration's number, which the three save
    // procedures receive as idiplnumero.
    l.idiplNumero = form_->diplomeMatrix->cellAt(r, 0).tag();
    // The waiting rows added to the grid are told by their red name.
    l.ligneAttente = form_->ligneMatrix->cellAt(r, 0).textColor() == QColor(Qt::red);
    return l;
}

// Works in two passes: the first collects the rows that have something to send, the second makes
// up to three calls a row inside one transaction. The grid's cells and versions are touched only
// after the commit, so a save that fails leaves the screen as it was and can be tried again.
bool ODPVMatrice::sauverBilan()
{
    if (!aDroitBilan())
        return false;
    KVADataBusOC* b = bus();
    if (!b)
        return false;
    // Read once, so that every row is judged by the same absence settings.
    const diplome::Absences abs = absences();
    struct Ligne {
        int r;
        sauvegarde_diplome::LigneSauvee l;
        sauvegarde_diplome::Appels a;
    };
    QList<Ligne> lignes;
    // Bounded by nbLignes_ and not by the matrix's row count, because an empty grid still keeps
    // one blank row.
    for (int r = 0; r < nbLignes_; ++r) {
        Ligne x{r, ligneSauvee(r), {}};
        // appels decides which of the three calls the row needs; a row that needs none is left out
        // of the transaction altogether.
        x.a = sauvegarde_diplome::appels(x.l, estDiplomant, abs);
        if (x.a.compensation || x.a.resultat || x.a.titre)
            lignes << x;
    }
    // Nothing to send is a success, not a failure: no transaction is opened, and the callers go on
    // to apresSauvegarde or to leaving the grid.
    if (lignes.isEmpty())
        return true;

    // The whole grid or nothing: a refusal for want of credits only skips its row.
    if (!b->beginTransaction())
        return false;
    // Fait: the call went through. Credits: refused with kCredits. Echec: anything else.
    enum Reponse { Fait, Credits, Echec };
    // Each call sends the row as loaded, the versions of the results it shows, and takes back the
    // versions the call left; the grid keeps them once the whole save is committed.
    QHash<int, int> versions = sources_.versions;
    // Every call under the minutes' lock: a save after another program took it over writes nothing.
    const auto appeler = [this, b, &versions](const QString& procedure, QVariantMap arguments, const QList<int>& cles, const QString& libelle) {
        // Builds key$version$ for each result, then one closing $. Keys 12 and 15 at versions 3
        // and 1 give 12$3$15$1$$. The versions come from the working copy, so a row's second call
        // sends what its first call left.
        QString chaine;
        for (int cle : cles)
            chaine += QStringLiteral("%1$%2$").arg(cle).arg(versions.value(cle));
        if (!cles.isEmpty())
            arguments.insert(QStringLiteral("versionchaine"), chaine + QLatin1Char('$'));
        if (b->executerProcedure(procedure, sousVerrou(arguments), libelle, {kCredits})) {
            // The answer has the same shape: 12$4$15$2$$ splits into 12, 4, 15, 2 and two empty
            // pieces. The loop takes them two by two and the empty pair is skipped. A missing
            // answer splits into a single empty piece, so the loop does not run and the versions
            // stay as they were.
            const QStringList rendues = b->myExecutedProcResult().value(QStringLiteral("versionchaine")).toString().split(QLatin1Char('$'));
            for (qsizetype k = 0; k + 1 < rendues.size(); k += 2)
                if (!rendues[k].isEmpty())
                    versions.insert(rendues[k].toInt(), rendues[k + 1].toInt());
            return Fait;
        }
        // The error code must be read now, before another procedure runs on the same bus and
        // replaces the result.
        return b->myExecutedProcResult().value(QStringLiteral("Erreur")).toString() == kCredits ? Credits : Echec;
    };
    QStringList refus;
    QList<QPair<int, bool>> aVider; // rows refused for their credits; true: the title box goes too
    QList<int> valides;              // rows whose diploma result the database now holds validated
    bool ecrit = false;
    for (const Ligne& x : lignes) {
        const QString libelle = form_->ligneMatrix->cellAt(x.r, 0).text();
        // Empty cells, repeated keys and results without a loaded version are left out: the
        // version chain can only speak of results whose version the grid knows.
        QList<int> cles; // the results the row shows, each once
        for (int cle : x.l.cles)
            if (cle > 0 && !cles.contains(cle) && versions.contains(cle))
                cles << cle;
        // The arguments shared by the compensation and result calls. Each call copies the map
        // before adding its own chain, so nothing passes from one to the other.
        const QVariantMap cle{{QStringLiteral("fspnkey"), myKey},
                              {QStringLiteral("mrsemkey"), myMrsemKey},
                              {QStringLiteral("idiplnumero"), x.l.idiplNumero},
                              {QStringLiteral("mrsemsession"), sessionChoisie()},
                              {QStringLiteral("fannkey"), myYear}};
        // The order is compensation, then result, then title. A compensation refused for its
        // credits ends the row there, and its result and title are not sent.
        if (x.a.compensation) {
            QVariantMap a = cle;
            a.insert(QStringLiteral("msemchaine"), sauvegarde_diplome::chaineCompensation(x.l));
            const Reponse i = appeler(QStringLiteral("pLmdInsBtitreCompensation"), a, cles, libelle);
            // A general failure undoes the rows already written too. The versions gathered so far
            // are lost with the local copy, so sources_ still matches the database.
            if (i == Echec) {
                b->rollbackTransaction();
                return false;
            }
            if (i == Credits) {
                refus << QStringLiteral("COMPENSATION - Probleme de CREDITS avec <%1>").arg(libelle);
                // True: the title box is unticked with the diploma cells, since the title call of
                // this row is skipped.
                aVider << qMakePair(x.r, true);
                continue;
            }
            ecrit = true;
        }
        // Sends two chains: the mention and average of the diploma, and the semesters of the row.
        if (x.a.resultat) {
            QVariantMap a = cle;
            a.insert(QStringLiteral("ietudchaine"), sauvegarde_diplome::chaineResultat(x.l.ligne.mention, x.l.ligne.moyenne));
            a.insert(QStringLiteral("msemchaine"), sauvegarde_diplome::chaineSemestres(x.l));
            const Reponse i = appeler(QStringLiteral("pLmdInsBtitre"), a, cles, libelle);
            if (i == Echec) {
                b->rollbackTransaction();
                return false;
            }
            if (i == Credits) {
                refus << QStringLiteral("ATTRIBUTION - Probleme de CREDITS avec <%1>").arg(libelle);
                // False: the diploma cells are emptied but the title box keeps its state, unlike
                // after a refused compensation.
                aVider << qMakePair(x.r, false);
                continue;
            }
            // Only noted here; the cells are marked after the commit, as a later row may still
            // undo everything.
            valides << x.r;
            ecrit = true;
        }
        // The title call has its own arguments, with the level and the title's key in place of the
        // session and the track-semester. An unticked box is sent as 0, so the call can carry a
        // title's removal as well as its award.
        if (x.a.titre) {
            const QVariantMap a{{QStringLiteral("fspnkey"), myKey},
                                {QStringLiteral("idiplanneesuivie"), myLevel},
                                {QStringLiteral("ftitkey"), myFtitKey},
                                {QStringLiteral("idiplnumero"), x.l.idiplNumero},
                                {QStringLiteral("iftitetat"), x.l.ligne.titre ? 1 : 0},
                                {QStringLiteral("fannkey"), myYear}};
            // Here a refusal for credits is not set aside: any answer but Fait undoes the whole
            // save.
            if (appeler(QStringLiteral("pLmdInsBtitreTitre"), a, cles, libelle) != Fait) {
                b->rollbackTransaction();
                return false;
            }
            ecrit = true;
        }
    }
    // One audit entry for the whole save, made before the commit, and none when every row was
    // refused.
    if (ecrit)
        if (Superviseur* s = Superviseur::superviseur())
            s->repercuterMouchard(QString::number(myMrsemKey), QStringLiteral("VREL_TITRE_MATRICE"), QStringLiteral("VALIDER"));
    if (!b->commitTransaction())
        return false;
    // Adopted only once the commit has succeeded. Taken earlier, versions from an undone
    // transaction would be sent with the next save and would not match the database.
    sources_.versions = versions;

    // A saved result reads as validated, as a new loading would show it: a later save in the same
    // session sends it no more.
    for (int r : valides)
        for (int c : {2, 3})
            form_->diplomeMatrix->cellAt(r, c).setTag(sessionChoisie());
    // The refused rows lose their displayed result in all four diploma cells, so the grid does not
    // show as awarded what was not saved. Only the text goes; the tags, among them the
    // registration number in the first cell, stay.
    for (const auto& [r, titre] : aVider) {
        for (int c = 0; c < 4; ++c)
            form_->diplomeMatrix->cellAt(r, c).setText(QString());
        if (titre)
            form_->titreMatrix->cellAt(r, 0).setState(0);
    }
    rafraichirMatrice(form_->diplomeMatrix);
    // Shown after the commit, so the list of refused rows appears only when the others are really
    // saved.
    if (!refus.isEmpty())
        ui::Alert::run(QStringLiteral("Affichage"), refus.join(QLatin1Char('\n')), QStringLiteral("OK"));
    // True even if rows were refused for their credits: the save itself is complete, and the
    // callers treat the grid as having no pending change.
    return true;
}

// Must follow a sauverBilan that returned true, since it drops the unsaved mark and disables the
// save button. The session can be chosen again because the results computed under it are now
// written.
void ODPVMatrice::apresSauvegarde()
{
    yaDuChangement = false;
    yaEuSauvegarde = true;
    form_->validerButton->setEnabled(false);
    form_->choixSessionPUB->setEnabled(true);
    form_->choixSessionButton->setEnabled(true);
}

void ODPVMatrice::sauverMatrices()
{
    // The tests stop at the first no, so the database is reached only after both confirmations.
    // When one is declined or the save fails, the change mark and the button stay as they were.
    if (!confirmer(QStringLiteral("Confirmation"), QStringLiteral("Etes-vous sur de vouloir VALIDER les ATTRIBUTIONS (Semestres et Titre / Grade) ?"))
        || !reconfirmer() || !sauverBilan())
        return;
    apresSauvegarde();
}

bool ODPVMatrice::quitterAvecQuestion()
{
    // The save is handed over as a callback. It asks only the second confirmation, as the question
    // given below stands for the first, and returns false when the user declines or the save
    // fails.
    return quitterApresQuestion(
        [this] {
            if (!reconfirmer() || !sauverBilan())
                return false;
            apresSauvegarde();
            return true;
        },
        QStringLiteral("Voulez-vous VALIDER AVANT les ATTRIBUTIONS (Semestres et Titre / Grade) ?"));
}

void ODPVMatrice::quitterMatrice()
{
    // Two separate questions: whether to quit, then what to do with unsaved results. A no to the
    // first leaves the grid open before the second is asked.
    if (!confirmer(QStringLiteral("Confirmation"), QStringLiteral("Etes-vous sur de vouloir Quitter ?")) || !quitterAvecQuestion())
        return;
    form_->orecupPanel->hide();
    panel_->hide();
    // The waiting panel may still have been open, with the grid's controls disabled by its
    // opening.
    setTVEnabled(true);
    emit byODPVMatriceToODiplomePV(this);
    foundation::NotificationCenter::defaultCenter().post(QStringLiteral("byODPVMatriceToODiplomePV"), this, {});
}

// ---------------------------------------------------------------------------------------------
// The students waiting for their title

void ODPVMatrice::recupererEtudiantsEnAttente()
{
    KVADataBusOC* b = bus();
    if (!b)
        return;
    // Registrations of earlier years only, in this diploma and at this level, with exactly 60
    // credits.
    const QString format = QStringLiteral("fspnKey = %@ and idiplAnneeSuivie = %@ and fannKey < %@ and credits = 60");
    QList<RecordPtr> liste = b->fetchEntityName(QStringLiteral("VVrelBilanMatriceAttente"), Qualifier::parse(format, {myKey, myLevel, myYear}), {});
    // The students of the diplomas that lead to this one, in one read.
    std::vector<orm::QualifierPtr> ou;
    for (const RecordPtr& p : b->fetchSansMessageEntityName(
             QStringLiteral("VrelFormationProgression"),
             Qualifier::parse(QStringLiteral("fproFspnKey = %@ and fproFhabNiveau = %@ and fannKey = %@"), {myKey, myLevel, myYear}), {}))
        ou.push_back(Qualifier::parse(QStringLiteral("(fspnKey = %@ and idiplAnneeSuivie = %@)"),
                                      {p->valueForKey(QStringLiteral("fspnKey")), p->valueForKey(QStringLiteral("fhabNiveau"))}));
    if (!ou.empty()) {
        // The second read can return registrations already found by the first; their numbers keep
        // them from being listed twice.
        QSet<qlonglong> vus;
        for (const RecordPtr& r : liste)
            vus.insert(r->valueForKey(QStringLiteral("idiplNumero")).toLongLong());
        // Same year and credit conditions as the first read, but for the linked diplomas and
        // levels. A single pair is used as it is, without an or around it.
        const auto autres = b->fetchSansMessageEntityName(
            QStringLiteral("VVrelBilanMatriceAttente"),
            Qualifier::andOf({Qualifier::parse(QStringLiteral("fannKey < %@ and credits = 60"), {myYear}), ou.size() == 1 ? ou.front() : Qualifier::orOf(ou)}),
            {});
        for (const RecordPtr& r : autres)
            if (!vus.contains(r->valueForKey(QStringLiteral("idiplNumero")).toLongLong()))
                liste << r;
    }
    // The first student's curriculum shown once, not again for each change on the way.
    recuperationEOD_.setDelegate(nullptr);
    recuperationEOD_.setObjectArray(liste);
    recuperationEOD_.setSelectionIndexes(liste.isEmpty() ? QList<int>() : QList<int>{0});
    recuperationEOD_.setDelegate(this);
    // Called by hand because the delegate was detached while the list changed. It also clears the
    // curriculum when nobody is waiting.
    afficherCursus();
    // With nobody waiting the panel is not opened; if it was already open, it stays so with empty
    // tables.
    if (liste.isEmpty())
        return;
    // After an addition the list is read again with the panel still open, and the controls are
    // already disabled then.
    if (!form_->orecupPanel->isVisible()) {
        setTVEnabled(false);
        form_->attenteButton->setEnabled(false);
        form_->orecupPanel->show();
    }
    form_->orecupPanel->raise();
}

// The reverse of the opening in recupererEtudiantsEnAttente: a control disabled there must be
// enabled again here.
void ODPVMatrice::fermerEtudiantsEnAttente()
{
    form_->orecupPanel->hide();
    setTVEnabled(true);
    form_->attenteButton->setEnabled(true);
}

// Fills the lower table from the student selected in the upper one. With no student or no
// selection it empties the table, so that another student's registrations cannot be picked by
// mistake.
void ODPVMatrice::afficherCursus()
{
    if (recuperationEOD_.count() == 0) {
        recupDetailEOD_.setObjectArray({});
        return;
    }
    QList<int> choix = recuperationEOD_.selectionIndexes();
    // A choice past the end falls back on the first student.
    if (!choix.isEmpty() && choix.first() >= recuperationEOD_.count()) {
        // The new selection comes back through displayGroupDidChangeSelectedObjects, which calls
        // this method again with a valid index; going on here would read the curriculum twice.
        recuperationEOD_.setSelectionIndexes({0});
        return;
    }
    if (choix.isEmpty()) {
        recupDetailEOD_.setObjectArray({});
        return;
    }
    const RecordPtr etudiant = recuperationEOD_.displayedObjects().at(choix.first());
    KVADataBusOC* b = bus();
    if (!b)
        return;
    // The null value stands for registrations without a result code. They need their own condition
    // because in SQL a null passes none of the != tests.
    recupDetailEOD_.setObjectArray(b->fetchEntityName(
        QStringLiteral("VVrelCursusEtudiant"),
        Qualifier::parse(QStringLiteral("etudNumero = %@ and ((resCode = %@) or (resCode != 'D' and resCode != 'E' and resCode != 'Z' and "
                                        "resCode != 'H' and resCode != '1'))"),
                         {etudiant->valueForKey(QStringLiteral("etudNumero")), QVariant()}),
        {}));
}

// Checks the selection, the diploma, the level, the credits and the student's absence from the
// grid, then asks for confirmation and checks the right, and only then writes. Each refusal leaves
// the grid and the database untouched.
void ODPVMatrice::validerEtudiantEnAttente()
{
    if (recuperationEOD_.count() == 0 || !recuperationEOD_.selectedObject()) {
        impossible(QStringLiteral("Pas d'Etudiant de selectionne !"));
        return;
    }
    // The registration added is the one chosen in the curriculum table, which may differ from the
    // one that put the student on the waiting list. That is why the conditions are tested again
    // below.
    const RecordPtr d = recupDetailEOD_.count() == 0 ? nullptr : recupDetailEOD_.selectedObject();
    if (!d) {
        impossible(QStringLiteral("Pas d'Inscription de selectionnee !"));
        return;
    }
    KVADataBusOC* b = bus();
    if (!b)
        return;
    const QVariant fspn = d->valueForKey(QStringLiteral("fspnKey"));
    const int niveau = entier(d->valueForKey(QStringLiteral("idiplAnneeSuivie")));
    if (entier(fspn) != entier(myKey)) {
        // Another diploma is accepted when a progression of this year or an earlier one leads from
        // it, at the registration's level, to the grid's diploma. One matching record is enough.
        bool lie = false;
        for (const RecordPtr& p : b->fetchSansMessageEntityName(
                 QStringLiteral("VrelFormationProgression"),
                 Qualifier::parse(QStringLiteral("fspnKey = %@ and fhabNiveau = %@ and fannKey <= %d"), {fspn, niveau, entier(myYear)}), {}))
            lie = lie || entier(p->valueForKey(QStringLiteral("fproFspnKey"))) == entier(myKey);
        if (!lie) {
            impossible(QStringLiteral("DIPLOME different !"));
            return;
        }
    }
    // The level must match for a registration from a linked diploma too.
    if (niveau != myLevel) {
        impossible(QStringLiteral("NIVEAU different !"));
        return;
    }
    // The curriculum lists registrations with any number of credits, so the threshold is tested
    // here: 60 passes, 59.5 or an empty value does not.
    const QVariant credits = d->valueForKey(QStringLiteral("credits"));
    if (foundation::isEmptyValue(credits) || credits.toDouble() < 60) {
        impossible(QStringLiteral("CREDITS insuffisants !"));
        return;
    }
    const int etud = entier(d->valueForKey(QStringLiteral("etudNumero")));
    // A student has one row only, found by the number in the row header's tag. An empty grid is
    // not searched, as its single row is blank.
    if (nbLignes_ > 0 && ligneDeCle(form_->ligneMatrix, etud) >= 0) {
        impossible(QStringLiteral("ETUDIANT deja reference  !"));
        return;
    }
    const QString qui = QStringLiteral("%1 %2 (%3)").arg(chaine(d->valueForKey(QStringLiteral("adrNom"))), chaine(d->valueForKey(QStringLiteral("adrPrenom"))),
                                                        chaine(d->valueForKey(QStringLiteral("etudNumero"))));
    if (!confirmer(QStringLiteral("Confirmation"), QStringLiteral("Etes-vous sur de vouloir AJOUTER : %1 ?").arg(qui)) || !aDroitBilan())
        return;

    // The registration and its audit entry together.
    if (!b->beginTransaction())
        return;
    // The year, diploma, level and track are the grid's; only the registration number and the
    // student come from the chosen line.
    const QVariantMap a{{QStringLiteral("fannkey"), myYear},
                        {QStringLiteral("idiplnumero"), d->valueForKey(QStringLiteral("idiplNumero"))},
                        {QStringLiteral("etudnumero"), etud},
                        {QStringLiteral("fspnkey"), myKey},
                        {QStringLiteral("idiplanneesuivie"), myLevel},
                        {QStringLiteral("mparkey"), myMparKey}};
    // No error code is set apart here: any refusal undoes the transaction, and the grid is not
    // reloaded.
    if (!b->executerProcedure(QStringLiteral("pLmdInsBtitreAttente"), sousVerrou(a), qui, {})) {
        b->rollbackTransaction();
        return;
    }
    Superviseur* s = Superviseur::superviseur();
    if (s)
        s->repercuterMouchard(QStringLiteral("%1-%2-%3").arg(chaine(d->valueForKey(QStringLiteral("fannKey"))),
                                                             chaine(d->valueForKey(QStringLiteral("idiplNumero"))), QString::number(myMparKey)),
                              QStringLiteral("VREL_INSCRIPTION_TITRE_ATTENTE"), QStringLiteral("AJOUTER"));
    if (!b->commitTransaction())
        return;
    // Told after the commit, so that the other modules can read the new registration.
    if (s)
        s->mettreAJourLesAutresModules(QStringLiteral("VREL_INSCRIPTION_TITRE_ATTENTE"));

    // The student joins the grid as the loading adds the waiting students: only the new one is
    // not there yet.
    validerEtape6();
    validerEtape7();
    // Reads the list again and keeps the panel open, ready for another student.
    recupererEtudiantsEnAttente();
}

void ODPVMatrice::displayGroupDidChangeSelectedObjects(orm::DisplayGroup* groupe)
{
    // The curriculum's own group has the same delegate. Without this test, filling that table
    // could change its selection and start the read again.
    if (groupe == &recuperationEOD_)
        afficherCursus();
}

void ODPVMatrice::tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& colonne, int ligne)
{
    // The table's own display group is passed, so the same code colours the students and their
    // curriculum.
    if (table)
        ControlHelpers::tableViewWillDisplayCell(table, cell, colonne, ligne, table->displayGroup());
}

void ODPVMatrice::tableViewColumnDidMove(ui::TableView* table)
{
    if (table)
        table->sortByColumnOrder();
}
