// The deliberation grid's saving side: each student row becomes four chains of "$" records
// (semester, units, elements, compensation rules) for the results procedures, and the passed
// results of each row go to the session procedure. Every value is checked before anything is
// written; each action sends its rows in one transaction.
#include "OBPVMatrice.h"

#include "CalculsGrille.h"
#include "GrilleJuryBase.h"
#include "HackedMatrix.h"
#include "KVAConversions.h"
#include "KVADataBusOC.h"
#include "Superviseur.h"
#include "foundation/Decimal.h"
#include "foundation/NotificationCenter.h"
#include "ui/Alert.h"
#include "ui_OBPVMatrice.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using foundation::Decimal;
using ui::AlertAnswer;

namespace {

const QString kTable = QStringLiteral("VREL_BILAN_MATRICE");

// Only AlertAnswer::Default counts as consent; with another answer the calling action stops before
// it writes.
bool confirmer(const QString& titre, const QString& message)
{
    return ui::Alert::run(titre, message, QStringLiteral("OUI"), QStringLiteral("NON")) == AlertAnswer::Default;
}

// Codes 0 and 6 do not count as passed. construireSessionEcPourRow starts from 6, so an element
// that meets no condition ends up without a session record.
bool mentionAcquise(int code) { return code != 6 && code != 0; }

} // namespace

void OBPVMatrice::brancherSauvegarde()
{
    for (QWidget* w : std::initializer_list<QWidget*>{form_->validerButton, form_->session1Button, form_->session2Button,
                                                      form_->devaliderButton, form_->revaliderButton, form_->etudTNumero})
        w->setProperty("branche", true);
    connect(form_->validerButton, &QPushButton::clicked, this, &OBPVMatrice::sauverMatrices);
    // Both session buttons run the same slot: the session written is laSession, whichever button
    // was clicked.
    connect(form_->session1Button, &QPushButton::clicked, this, &OBPVMatrice::validerSession);
    connect(form_->session2Button, &QPushButton::clicked, this, &OBPVMatrice::validerSession);
    connect(form_->devaliderButton, &QPushButton::clicked, this, &OBPVMatrice::devaliderEtudiant);
    connect(form_->revaliderButton, &QPushButton::clicked, this, &OBPVMatrice::revaliderEtudiant);
}

bool OBPVMatrice::aDroitJury() const
{
    Superviseur* s = Superviseur::superviseur();
    if (s && s->aDroitPourEcrire(QStringLiteral("VrelInscriptionSemestre"), QStringLiteral("results")))
        return true;
    ui::Alert::run(QStringLiteral("Impossible ..."), QStringLiteral("Vous n'avez pas les droits !"), QStringLiteral("OK"));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Values

QString OBPVMatrice::abreviationAbsence(bool justifiee) const
{
    // When busDonne() is true the supervisor is not asked and the fixed texts ABJ and ABI apply;
    // they also serve when there is no supervisor. codeAbsence recognises an absence only by these
    // same texts.
    Superviseur* s = busDonne() ? nullptr : Superviseur::superviseur();
    if (justifiee)
        return s ? s->abreviationAbsenceJustifiee() : QStringLiteral("ABJ");
    return s ? s->abreviationAbsence() : QStringLiteral("ABI");
}

// Returns 1 for an unjustified absence, 2 for a justified one and 0 for the rest, marks and
// unknown texts included. The comparison is exact after trimming, so with ABI configured, abi is
// not an absence.
int OBPVMatrice::codeAbsence(const QString& texte) const
{
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return 0;
    if (t == abreviationAbsence(false))
        return 1;
    return t == abreviationAbsence(true) ? 2 : 0;
}

// A mark is there: neither empty nor an absence.
bool OBPVMatrice::estSaisie(const QString& texte) const { return !texte.trimmed().isEmpty() && codeAbsence(texte) == 0; }

// The background carries state: the semester, unit and element builders give no record for orange
// and marron cells, and devaliderEtudiant does not open them.
bool OBPVMatrice::exclue(const QColor& fond) const { return fond == orange() || fond == marron(); }

// A mark in database form ("12,5"); an absence (where allowed) or nothing is the empty text.
// Anything else is refused for the whole action, with the row it was found in.
QString OBPVMatrice::noteDeCellule(int ligne, const QString& texte, bool absences)
{
    // An absence is not lost when this returns empty text: the record builders send codeAbsence of
    // the same cell in a separate field.
    const QString t = texte.trimmed();
    if (t.isEmpty() || (absences && codeAbsence(t) != 0))
        return {};
    if (KVAConversions::noteValide(t, QVariant())) {
        static const KVAConversions conversions;
        return conversions.recupererNotePourBase(t);
    }
    // The refusal is noted and building goes on with an empty field, so one pass can meet several
    // bad cells. The return value alone does not tell a refused text from an empty cell.
    refuser(QStringLiteral("Ligne %1 : \"%2\" n'est pas une note !").arg(form_->ligneMatrix->cellAt(ligne, 0).text(), t));
    return {};
}

// The rules' columns come in the order of the rules: result then mark, one pair per rule.
QString OBPVMatrice::regleDeColonne(int colonne) const
{
    // Expects a mark column. With the first CompensationResultat at column 10, the mark columns
    // are 11, 13 and 15, and (13 - 10 - 1) / 2 = 1 picks the second rule. compensationEOD_ must
    // therefore keep the order of the headers.
    HackedMatrix* entete = form_->colonneMatrix;
    int premiere = -1;
    for (int c = 0; c < entete->numberOfColumns() && premiere < 0; ++c)
        if (entete->cellAt(0, c).tag() == CompensationResultat)
            premiere = c;
    const auto& regles = compensationEOD_.displayedObjects();
    const int k = (colonne - premiere - 1) / 2;
    if (premiere < 0 || k < 0 || k >= regles.size())
        return {};
    return chaine(regles[k]->valueForKey(QStringLiteral("mcomNiveau")));
}

// A student of a diploma year that this one takes over keeps his own track-semester: the
// procedures find his registration by it.
int OBPVMatrice::placementDeLigne(int ligne) const
{
    return placements_.value(form_->comptageTagMatrix->cellAt(ligne, 0).tag(), myMrsemKey);
}

// ---------------------------------------------------------------------------------------------
// Result records

QString OBPVMatrice::construireBilanSemestrePourRow(int r)
{
    // The record takes columns 0 to 3 of diplomeMatrix, with the mention in 1 and the mark in 2.
    // An excluded mark gives no record, and chainesDeLigne then sends just the closing sign.
    HackedMatrix* d = form_->diplomeMatrix;
    const ui::MatrixCell note = d->cellAt(r, 2);
    if (exclue(note.background()))
        return {};
    // The bonus goes along only when estBonifiable is positive and the mark is not green.
    // Otherwise its field is sent empty, so the record keeps its nine fields and the value of
    // blocageTagMatrix stays last.
    const bool bonus = estBonifiable > 0 && note.background() != vert();
    // The mark cell fills two fields: with the fixed abbreviations, ABI gives code 1 and an empty
    // mark, while 12,5 gives code 0 and the mark. In the other columns an absence text is not
    // accepted, because their calls pass false.
    return enregistrement({QString::number(form_->comptageTagMatrix->cellAt(r, 0).tag()), QString::number(placementDeLigne(r)),
                   noteDeCellule(r, d->cellAt(r, 0).text(), false), QString::number(codeAbsence(note.text())),
                   QString::number(construireMention(d->cellAt(r, 1).text())), noteDeCellule(r, note.text(), true),
                   noteDeCellule(r, d->cellAt(r, 3).text(), false),
                   bonus ? noteDeCellule(r, form_->bonificationMatrix->cellAt(r, 0).text(), false) : QString(),
                   QString::number(form_->blocageTagMatrix->cellAt(r, 0).tag())});
}

// c is the unit's mark column, not its first one: chainesDeLigne passes c + 2. For a unit in
// columns 4 to 7, c is 6, the mention is read in 5 and the two remaining values in 4 and 7.
QString OBPVMatrice::construireBilanUePourRow(int r, int c)
{
    HackedMatrix* m = form_->choixMatrix;
    const ui::MatrixCell note = m->cellAt(r, c);
    if (exclue(note.background()))
        return {};
    static const KVAConversions conversions;
    // The header beside the mark column says with a 1 that the unit takes the bonus; a green mark
    // goes without it. The value comes from column 1 of bonificationMatrix, column 0 being the
    // semester's.
    const bool bonus = note.background() != vert() && ligneDe(form_->colonneMatrix->cellAt(1, c - 1).text(), 1).toInt() == 1;
    return enregistrement({QString::number(note.tag()), conversions.recupererEntier(form_->colonneMatrix->cellAt(0, c).text()).toString(),
                   noteDeCellule(r, m->cellAt(r, c - 2).text(), false), QString::number(codeAbsence(note.text())),
                   QString::number(construireMention(m->cellAt(r, c - 1).text())), noteDeCellule(r, note.text(), true),
                   noteDeCellule(r, m->cellAt(r, c + 1).text(), false),
                   bonus ? noteDeCellule(r, form_->bonificationMatrix->cellAt(r, 1).text(), false) : QString()});
}

// The element's jury points go with the mark that holds them.
QString OBPVMatrice::construireBilanEcPourRow(int r, int c)
{
    const ui::MatrixCell note = form_->choixMatrix->cellAt(r, c);
    if (exclue(note.background()))
        return {};
    return enregistrement({QString::number(note.tag()), QString::number(ligneDe(form_->colonneMatrix->cellAt(0, c).text(), 1).toInt()),
                   noteDeCellule(r, ligneDe(form_->colonneMatrix->cellAt(2, c).text(), 1), false), QString::number(codeAbsence(note.text())),
                   noteDeCellule(r, note.text(), true), noteDeCellule(r, juryDeCellule(r, c), false)});
}

QString OBPVMatrice::juryDeCellule(int r, int c) const
{
    return juryEc_.value({form_->comptageTagMatrix->cellAt(r, 0).tag(), ligneDe(form_->colonneMatrix->cellAt(0, c).text(), 1).toInt()});
}

QString OBPVMatrice::construireBilanCompensationPourRow(int r, int c)
{
    const QString resultat = form_->choixMatrix->cellAt(r, c - 1).text().trimmed();
    // The result goes out as free text, and a $ inside it would be read as the end of a field and
    // shift what follows, so it is refused.
    if (resultat.contains(QLatin1Char('$')))
        refuser(QStringLiteral("Ligne %1 : \"%2\" n'est pas un resultat !").arg(form_->ligneMatrix->cellAt(r, 0).text(), resultat));
    return enregistrement({QString::number(form_->comptageTagMatrix->cellAt(r, 0).tag()), regleDeColonne(c),
                   noteDeCellule(r, form_->choixMatrix->cellAt(r, c).text(), false), resultat});
}

// ---------------------------------------------------------------------------------------------
// Session records: what the row passed

QString OBPVMatrice::construireSessionSemestrePourRow(int r)
{
    // A semester counts as passed when its mark is not excluded, its mention is neither 0 nor 6
    // and a real mark is there. An absence gives no record even beside a passing mention.
    HackedMatrix* d = form_->diplomeMatrix;
    const ui::MatrixCell note = d->cellAt(r, 2);
    if (exclue(note.background()) || !mentionAcquise(construireMention(d->cellAt(r, 1).text())) || !estSaisie(note.text()))
        return {};
    return enregistrement({QString::number(form_->comptageTagMatrix->cellAt(r, 0).tag())});
}

QString OBPVMatrice::construireSessionUePourRow(int r, int c)
{
    const ui::MatrixCell note = form_->choixMatrix->cellAt(r, c);
    if (exclue(note.background()) || !mentionAcquise(construireMention(form_->choixMatrix->cellAt(r, c - 1).text())) || !estSaisie(note.text()))
        return {};
    static const KVAConversions conversions;
    return enregistrement({QString::number(note.tag()), conversions.recupererEntier(form_->colonneMatrix->cellAt(0, c).text()).toString()});
}

QString OBPVMatrice::construireSessionEcPourRow(int r, int c)
{
    HackedMatrix* entete = form_->colonneMatrix;
    const ui::MatrixCell cellule = form_->choixMatrix->cellAt(r, c);
    if (exclue(cellule.background()) || (!yaPossibiliteUe && !estSaisie(cellule.text())))
        return {};
    // The element's own mention from its pass mark, else the mention of its unit when the mark
    // is above the element's elimination mark.
    const QStringList constantes = entete->cellAt(1, c).text().split(QLatin1Char('\n'));
    // An absence or an empty cell leaves note empty. Both tests below then fail, code stays 6 and
    // no record is made, whatever yaPossibiliteUe let through above.
    const auto note = estSaisie(cellule.text()) ? Decimal::parseUnsigned(cellule.text()) : std::nullopt;
    // What follows the first star between blanks on the header's first line is the pass mark: 2 *
    // 10 gives 10.
    const auto seuil = Decimal::parse(constantes.value(0).section(QStringLiteral(" * "), 1));
    const auto elimination = Decimal::parse(constantes.value(3));
    int code = 6;
    // A mark equal to the pass mark passes: with 10 on both sides, *note < *seuil is false and the
    // mention is computed.
    if (note && seuil && !(*note < *seuil)) {
        const QVariantList comptage = recupererComptagePourEc(r, c);
        // The base comes from recupererComptagePourEc when it gives one, else from the header's
        // third line; 20 applies when the chosen text is not a number.
        const QString base = comptage.value(1).toString().isEmpty() ? constantes.value(2) : comptage.value(1).toString();
        code = construireMention(recupererMentionDeNote(*note, *seuil, Decimal::parse(base).value_or(Decimal(20)), false));
    }
    // The mark must be strictly above the elimination mark. A passing unit mention then replaces
    // the element's own, even if the element had passed by itself.
    if (note && elimination && *elimination < *note) {
        // Walks left to the nearest unit column, the last of the unit's four, whose mention is two
        // columns before. With a unit in columns 4 to 7 and an element in 9, the walk stops at 7
        // and reads the mention in 5. Without a unit on its left, the element keeps its own
        // result.
        int d = c;
        while (d >= 0 && entete->cellAt(0, d).tag() != ColonneUe)
            --d;
        const int ue = d >= 2 ? construireMention(form_->choixMatrix->cellAt(r, d - 2).text()) : 0;
        if (mentionAcquise(ue))
            code = ue;
    }
    if (!mentionAcquise(code))
        return {};
    return enregistrement({QString::number(cellule.tag()), QString::number(ligneDe(entete->cellAt(0, c).text(), 1).toInt())});
}

// The rule's result is kept by student and rule: the row's student stands for the registration.
QString OBPVMatrice::construireSessionCompensationPourRow(int r, int c)
{
    // The text must be exactly Admis after trimming, with a real mark beside it; an absence gives
    // no record.
    if (form_->choixMatrix->cellAt(r, c - 1).text().trimmed() != QLatin1String("Admis") || !estSaisie(form_->choixMatrix->cellAt(r, c).text()))
        return {};
    return enregistrement({QString::number(form_->comptageTagMatrix->cellAt(r, 0).tag()), regleDeColonne(c)});
}

QStringList OBPVMatrice::chainesDeLigne(int r, bool session)
{
    // One pass over the headers sorts the row's columns into the unit, element and compensation
    // chains. session only changes which builder is called, so both kinds of procedure receive
    // four chains in the same order.
    HackedMatrix* entete = form_->colonneMatrix;
    QString ues, ecs, compensations;
    const int n = entete->numberOfColumns();
    for (int c = 0; c < n; ++c) {
        switch (entete->cellAt(0, c).tag()) {
        case ColonneUe:
            // A block of elements chosen a la carte has no unit record of its own.
            if (c + 3 < n && entete->cellAt(1, c + 3).text().isEmpty())
                ues += session ? construireSessionUePourRow(r, c + 2) : construireBilanUePourRow(r, c + 2);
            // With the loop's own step this jumps over the unit's four columns, also for a block
            // that gave no record. Landing inside a unit would take one of its columns for the
            // start of another.
            c += 3;
            break;
        case ColonneEc:
            ecs += session ? construireSessionEcPourRow(r, c) : construireBilanEcPourRow(r, c);
            break;
        case CompensationNote:
            compensations += session ? construireSessionCompensationPourRow(r, c) : construireBilanCompensationPourRow(r, c);
            break;
        default:
            break;
        }
    }
    const QString semestre = session ? construireSessionSemestrePourRow(r) : construireBilanSemestrePourRow(r);
    // The closing sign is added even when nothing was built, so an empty chain is sent as a single
    // $ and not as empty text.
    const QString fin(QLatin1Char('$'));
    return {semestre + fin, ues + fin, ecs + fin, compensations + fin};
}

// ---------------------------------------------------------------------------------------------
// Sending

// Every student row, or the reopened one alone.
QList<int> OBPVMatrice::lignesASauver()
{
    if (leDetail > 0) {
        const int r = ligneDeEtudiant(leDetail);
        if (r >= 0)
            return {r};
    }
    QList<int> lignes;
    for (int r = 0; r < form_->ligneMatrix->numberOfRows(); ++r)
        if (form_->ligneMatrix->cellAt(r, 0).tag() > 0)
            lignes << r;
    return lignes;
}

// Builds the calls without sending them. out and libelles grow together, so a call's label has the
// same index. Refusals come up while the chains are built, which is why callers finish this step
// before envoyer.
QList<QPair<QString, QVariantMap>> OBPVMatrice::appels(const QList<int>& lignes, bool session, QStringList& libelles, QHash<int, int>& envoyees)
{
    QList<QPair<QString, QVariantMap>> out;
    for (int r : lignes) {
        const QStringList ch = chainesDeLigne(r, session);
        QVariantMap a{{QStringLiteral("bilsession"), laSession}, {QStringLiteral("isemchaine"), ch[0]}, {QStringLiteral("iuechaine"), ch[1]},
                      {QStringLiteral("iecchaine"), ch[2]},      {QStringLiteral("icochaine"), ch[3]}, {QStringLiteral("fannkey"), myYear}};
        QString procedure = leDetail > 0 ? QStringLiteral("pLmdInsBsolo") : QStringLiteral("pLmdInsBpv");
        if (session) {
            procedure = QStringLiteral("pLmdInsBsession");
            a.insert(QStringLiteral("fspnkey"), myKey);
            a.insert(QStringLiteral("mrsemkey"), myMrsemKey);
            a.insert(QStringLiteral("imrsemkey"), placementDeLigne(r));
        }
        // The row as it was loaded, moved on by the calls before this one in the same action.
        const int idipl = form_->comptageTagMatrix->cellAt(r, 0).tag();
        // envoyees counts the calls already made for the student in this action. With a loaded
        // version of 4, revaliderEtudiant sends 4 in the first call and 4 + 1 = 5 in the second. A
        // student missing from versions_ is sent without versionchaine.
        if (const auto v = versions_.constFind(idipl); v != versions_.cend()) {
            a.insert(QStringLiteral("versionchaine"), enregistrement({QString::number(idipl), QString::number(v->mrsem),
                                                                      QString::number(v->version + envoyees.value(idipl))})
                                                          + QLatin1Char('$'));
            ++envoyees[idipl];
        }
        out << qMakePair(procedure, sousVerrou(a));
        libelles << form_->ligneMatrix->cellAt(r, 0).text();
    }
    return out;
}

// To be called only once envoyer has succeeded: moved on after a failure, the versions would no
// longer match the stored rows. Two calls for a student turn 4 into 6.
void OBPVMatrice::avancerVersions(const QHash<int, int>& envoyees)
{
    for (auto i = envoyees.cbegin(); i != envoyees.cend(); ++i)
        if (const auto v = versions_.find(i.key()); v != versions_.end())
            v->version += i.value();
    // The student detail shown in the grid saves on from the rows as they are now.
    if (detailOuvert_ && !envoyees.isEmpty())
        foundation::NotificationCenter::defaultCenter().post(QStringLiteral("byOBPVMatriceVersions"), this,
                                                             {{QStringLiteral("Versions"), versionsEnInfo()}});
}

void OBPVMatrice::auditer(const QString& action)
{
    // While a row is reopened the audit key also names the student: 120 becomes 120-4567. auditer
    // must therefore run before leDetail is reset.
    if (Superviseur* s = Superviseur::superviseur())
        s->repercuterMouchard(leDetail > 0 ? QStringLiteral("%1-%2").arg(myMrsemKey).arg(leDetail) : QString::number(myMrsemKey), kTable, action);
}

// The results of the rows, or what they passed in the session, with the audit entry of the action.
bool OBPVMatrice::sauver(bool session, const QString& action)
{
    if (!aDroitJury())
        return false;
    oublierRefus();
    QStringList libelles;
    QHash<int, int> envoyees;
    // The whole batch is built first, so a bad value in the last row is known before the first
    // call goes out.
    const auto a = appels(lignesASauver(), session, libelles, envoyees);
    if (!envoyer(a, libelles))
        return false;
    avancerVersions(envoyees);
    // Without a student row there is nothing to audit, yet the save counts as successful.
    if (!a.isEmpty())
        auditer(action);
    return true;
}

bool OBPVMatrice::sauverBilan() { return sauver(false, QStringLiteral("ENREGISTRER")); }

bool OBPVMatrice::sauverSession() { return sauver(true, QStringLiteral("VALIDER SESSION %1").arg(laSession)); }

// ---------------------------------------------------------------------------------------------
// Actions

void OBPVMatrice::sauverMatrices()
{
    // The short circuit keeps the order: sauverBilan runs only after the confirmation, and a
    // failed save leaves yaDuChangement set, so the grid still knows about the unsaved work.
    if (!confirmer(QStringLiteral("Confirmation"), QStringLiteral("Etes-vous sur de vouloir Enregistrer les Changements ?")) || !sauverBilan())
        return;
    yaEuSauvegarde = true;
    yaDuChangement = false;
    activer(form_->validerButton, false);
    form_->sessionPopUp->setEnabled(true);
}

bool OBPVMatrice::peutEtreAbandonnee()
{
    if (detailOuvert_) {
        ui::Alert::run(QStringLiteral("ATTENTION"), QStringLiteral("Veuillez fermer le detail de l'etudiant avant de quitter la grille"),
                       QStringLiteral("OK"));
        return false;
    }
    return quitterApresQuestion([this] { return sauverBilan(); });
}

void OBPVMatrice::validerSession()
{
    // The session records are built from the cells as displayed. With unsaved changes, the session
    // could hold results that the saved rows do not have.
    if (yaDuChangement) {
        ui::Alert::run(QStringLiteral("IMPOSSIBLE"), QStringLiteral("Veuillez Enregistrer avant de Valider..."), QStringLiteral("OK"));
        return;
    }
    if (!confirmer(QStringLiteral("Confirmation"), QStringLiteral("Etes-vous sur de vouloir Valider la Session ?"))
        || !confirmer(QStringLiteral("ReConfirmation"), QStringLiteral("Vous connaissez les Consequences ?")) || !sauverSession())
        return;
    // State 0 becomes 1 and 1 becomes 2; other states stay. reconstruire comes after, so it works
    // with the new state.
    if (lEtat == 0 || lEtat == 1)
        ++lEtat;
    reconstruire();
}

void OBPVMatrice::devaliderEtudiant()
{
    const QString texte = form_->etudTNumero->text().trimmed();
    if (yaDuChangement || texte.isEmpty() || !aDroitJury())
        return;
    const int numero = texte.toInt();
    const int r = numero > 0 ? ligneDeEtudiant(numero) : -1;
    if (r < 0) {
        ui::Alert::run(QStringLiteral("Quid ???"), QStringLiteral("Aucune Ligne ne correspond a cet ETUDIANT !"), QStringLiteral("OUI"));
        return;
    }
    if (!confirmer(QStringLiteral("Confirmation"), QStringLiteral("Est-ce bien : %1 ?").arg(form_->ligneMatrix->cellAt(r, 0).text())))
        return;
    // From here on a results save concerns this student: lignesASauver returns his row and appels
    // picks pLmdInsBsolo.
    leDetail = numero;
    yaEuDevalidation = true;
    // While a row is open, saving, sessions, calculation, export, sorting and quitting are shut
    // off, which leaves revaliderEtudiant to finish the work. The student number is frozen as
    // well, because revaliderEtudiant reads it again.
    for (QWidget* w : std::initializer_list<QWidget*>{form_->devaliderButton, form_->etudTNumero, form_->exportButton, form_->validerButton,
                                                      form_->session1Button, form_->session2Button, form_->detaillerButton, form_->calculerButton})
        activer(w, false);
    for (QWidget* w : std::initializer_list<QWidget*>{form_->sessionPopUp, form_->triPopUp, form_->exportPopUp, form_->quitterButton})
        w->setEnabled(false);
    activer(form_->revaliderButton, true);

    HackedMatrix* entete = form_->colonneMatrix;
    HackedMatrix* m = form_->choixMatrix;
    // Makes the cell editable without touching its font and colours, which matters because the
    // backgrounds carry state. With recalculer the row is computed again from that column.
    const auto ouvrir = [&](int c, bool recalculer) {
        ui::MatrixCell cellule = m->cellAt(r, c);
        initialiserCellule(cellule, cellule.font(), cellule.background(), cellule.textColor(), true, false);
        if (recalculer)
            calculs_->executerCalculPourLigne(r, c);
    };
    const int n = entete->numberOfColumns();
    for (int c = 0; c < n; ++c) {
        const int genre = entete->cellAt(0, c).tag();
        const bool libre = !exclue(m->cellAt(r, c).background());
        // When yaPossibiliteUe is set, the unit's mark column c + 2 is opened with a recalculation
        // and its four columns are stepped over; element cells are opened without one.
        if (yaPossibiliteUe) {
            if (genre == ColonneUe && libre && c + 2 < n) {
                ouvrir(c + 2, true);
                c += 3;
            } else if (genre > ColonneUe && libre) {
                ouvrir(c, false);
            }
        } else if (genre == ColonneUe && c + 1 < n && entete->cellAt(0, c + 1).tag() > ColonneUe) {
            // Column D of a unit with elements: its jury points, when the unit takes a bonus.
            if (libre && c >= 2 && ligneDe(entete->cellAt(1, c - 2).text(), 1).toInt() == 1)
                ouvrir(c, true);
        } else if (genre > ColonneUe && libre) {
            ouvrir(c, true);
        }
    }
}

void OBPVMatrice::revaliderEtudiant()
{
    if (!confirmer(QStringLiteral("Confirmation"), QStringLiteral("Etes-vous sur de vouloir Enregistrer les Changements ?")) || !aDroitJury())
        return;
    // The number field was frozen by devaliderEtudiant, so it still names the reopened row. The
    // test below also stops a call made while no student is reopened.
    const int r = ligneDeEtudiant(form_->etudTNumero->text().trimmed().toInt());
    if (r < 0 || leDetail <= 0)
        return;
    // The row's results and what it passes go together: a failure leaves the row as validated
    // before it was reopened.
    oublierRefus();
    QStringList libelles;
    // One counter serves both appels calls, so the second sends the version that the first will
    // have produced. Separate counters would send the same version twice.
    QHash<int, int> envoyees;
    // In this order: the session's call finds the row as the results' call leaves it.
    auto a = appels({r}, false, libelles, envoyees);
    a += appels({r}, true, libelles, envoyees);
    if (!envoyer(a, libelles))
        return;
    avancerVersions(envoyees);
    auditer(QStringLiteral("ENREGISTRER"));
    auditer(QStringLiteral("VALIDER SESSION %1").arg(laSession));
    // Cleared after both audit entries, whose key contains it, and before e7_FinaliserSession,
    // which then no longer sees a reopened row.
    leDetail = 0;
    yaEuDevalidation = false;
    e7_FinaliserSession();
    for (QWidget* w : std::initializer_list<QWidget*>{form_->exportButton, form_->detaillerButton})
        activer(w, true);
    for (QWidget* w : std::initializer_list<QWidget*>{form_->sessionPopUp, form_->triPopUp, form_->exportPopUp, form_->quitterButton})
        w->setEnabled(true);
    activer(form_->validerButton, false);
    HackedMatrix* m = form_->choixMatrix;
    // Closes the row again and keeps its colours. The loop covers the columns that were not opened
    // too, so nothing has to remember which ones were.
    for (int c = 0; c < m->numberOfColumns(); ++c) {
        ui::MatrixCell cellule = m->cellAt(r, c);
        initialiserCellule(cellule, cellule.font(), cellule.background(), cellule.textColor(), false, false);
    }
}
