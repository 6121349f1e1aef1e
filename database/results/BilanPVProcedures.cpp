#include "database/core/DroitsAnnee.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/core/VersionsSemestres.h"
#include "database/core/NomEtudiant.h"
#include "database/core/Schema.h"
#include "database/core/VerrouPV.h"

#include "access/Record.h"
#include "access/SqlBuilder.h"
#include "foundation/Value.h"

#include <QDateTime>
#include <QSet>

#include <cmath>
#include <optional>

namespace orvanel {

namespace {

QVariantMap cleDuVerrou(database::ProcedureContext& c)
{
    const QString track = c.text(QStringLiteral("mrsemkey")).trimmed();
    bool ok = false;
    const qlonglong mrsemKey = track.toLongLong(&ok);
    if (!ok || mrsemKey <= 0 || c.isEmpty(QStringLiteral("fspnkey")) || c.isEmpty(QStringLiteral("fannkey")))
        c.refuse(20900, QStringLiteral("P.V. sans formation, semestre ou annee"));
    return {{QStringLiteral("fspnKey"), c.integer(QStringLiteral("fspnkey"))},
            {QStringLiteral("mrsemKey"), mrsemKey},
            {QStringLiteral("fannKey"), c.integer(QStringLiteral("fannkey"))}};
}

// A "$" chain of items of n fields each, closed by one more "$".
QList<QStringList> itemsDeChaine(database::ProcedureContext& c, const QString& argument, int n)
{
    QStringList champs = c.text(argument).split(QLatin1Char('$'));
    // The closing "$" leaves two empty fields at the end (one for an empty chain).
    if (!champs.isEmpty())
        champs.removeLast();
    if (!champs.isEmpty() && champs.last().isEmpty())
        champs.removeLast();
    if (champs.size() % n != 0)
        c.refuse(20910, QStringLiteral("Chaine mal formee : %1").arg(argument));
    QList<QStringList> items;
    for (int i = 0; i < champs.size(); i += n)
        items << champs.mid(i, n);
    return items;
}

qlonglong entier(database::ProcedureContext& c, const QString& texte)
{
    bool ok = false;
    const qlonglong v = texte.trimmed().toLongLong(&ok);
    if (!ok)
        c.refuse(20911, QStringLiteral("Valeur entiere invalide : %1").arg(texte));
    return v;
}

// A mark in database form ("12,5"), the null value when empty; refused when not a number.
QVariant note(database::ProcedureContext& c, const QString& texte)
{
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // What the result columns hold: refused here rather than by the column's overflow.
    const orm::Attribute* colonne = c.model().entityOrThrow(QStringLiteral("VrelInscriptionSemestre")).attribute(QStringLiteral("imrsemPointJury"));
    const double plafond = std::pow(10.0, colonne->precision - colonne->scale);
    if (!ok || v < 0 || v >= plafond)
        c.refuse(20912, QStringLiteral("Note invalide : %1").arg(texte));
    return v;
}

int absence(database::ProcedureContext& c, const QString& texte, int maximum)
{
    const qlonglong a = entier(c, texte);
    if (a < 0 || a > maximum)
        c.refuse(20913, QStringLiteral("Code d'absence invalide : %1").arg(texte));
    return int(a);
}

// ---------------------------------------------------------------------------------------------
// The version of a student's row: his semester registration's, moved on by every write of the
// jury on the row, so that a save made on what was loaded before another user's is refused.

// The rows of versionchaine ("idipl$mrsem$version$...$"), each moved on one version when it is
// still the one loaded, else refused with the student's name; the students whose row moved.
QSet<qlonglong> avancerVersionsLues(database::ProcedureContext& c)
{
    QSet<qlonglong> faits;
    const QString table = c.table(QStringLiteral("VrelInscriptionSemestre"));
    for (const auto& i : itemsDeChaine(c, QStringLiteral("versionchaine"), 3)) {
        const qlonglong idipl = entier(c, i[0]), mrsem = entier(c, i[1]), version = entier(c, i[2]);
        if (!avancerVersion(c, QStringLiteral("VrelInscriptionSemestre"), QStringLiteral("imrsemVersion"),
                            {{QStringLiteral("idiplNumero"), idipl}, {QStringLiteral("mrsemKey"), mrsem}}, version)) {
            if (c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?").arg(table), {idipl, mrsem}).isEmpty())
                c.refuse(20934, QStringLiteral("Inscription au semestre inconnue : %1").arg(idipl));
            refuserLigneChangee(c, idipl);
        }
        faits.insert(idipl);
    }
    return faits;
}


void sauverBilanEc(database::ProcedureContext& c, bool detail)
{
    verifierVerrouPV(c);
    const qlonglong mrecKey = c.integer(QStringLiteral("mreckey"));
    const qlonglong fannKey = c.integer(QStringLiteral("fannkey"));
    const qlonglong session = c.integer(QStringLiteral("mrecsession"));
    const qlonglong parite = c.integer(QStringLiteral("imrecsemestre")) % 2;
    if (session != 1 && session != 2)
        c.refuse(20914, QStringLiteral("Session invalide : %1").arg(session));
    const QVariant mecKey = c.scalar(QStringLiteral("SELECT MEC_KEY FROM %1 WHERE MREC_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteRepartitionEc"))),
                                     {mrecKey});
    if (foundation::isEmptyValue(mecKey))
        c.refuse(20915, QStringLiteral("E.C. inconnu : %1").arg(mrecKey));
    const auto& dialecte = c.database().dialect();
    const auto decimal = [&](const QVariant& v) { return orm::bindValue(v, orm::AttributeType::Decimal, dialecte); };

    // Everything is read before anything is written.
    const auto sessions = itemsDeChaine(c, QStringLiteral("imrecchaine"), 3);
    const auto elements = itemsDeChaine(c, QStringLiteral("ierelchaine"), 4);
    const auto formules = itemsDeChaine(c, QStringLiteral("imfochaine"), 2);
    const auto examens = detail ? itemsDeChaine(c, QStringLiteral("ieentchaine"), 5) : QList<QStringList>{};
    const QVariant jury = detail ? note(c, c.text(QStringLiteral("imrecjury"))) : QVariant();
    struct Ligne {
        qlonglong cle;
        int absence;
        QVariant note;
        QString code;
        qlonglong version = 0; // a seat's, as the detail loaded it
    };
    QList<Ligne> ecs, elts, exas;
    for (const auto& i : sessions)
        ecs << Ligne{entier(c, i[0]), absence(c, i[1], 2), note(c, i[2]), {}};
    for (const auto& i : elements)
        elts << Ligne{entier(c, i[1]), absence(c, i[2], 2), note(c, i[3]), i[0]};
    for (const auto& i : examens)
        exas << Ligne{entier(c, i[1]), absence(c, i[2], 3), note(c, i[3]), QString::number(entier(c, i[0])), entier(c, i[4])};

    // Every student written comes with the version his window loaded (the detail reads those the
    // grid did not load): one without it is refused, unless he has no semester registration of
    // the parity to carry one.
    const QSet<qlonglong> versionnes = avancerVersionsLues(c);
    for (const QList<Ligne>* lignes : {&ecs, &elts})
        for (const Ligne& l : *lignes)
            if (!versionnes.contains(l.cle) && !semestresDeParite(c, l.cle, fannKey, parite).isEmpty())
                refuserSansVersion(c, l.cle);
    const QString ec = c.table(QStringLiteral("VrelInscriptionEc"));
    for (const Ligne& l : ecs) {
        QString sql = QStringLiteral("UPDATE %1 SET IMREC_SESSION%2 = ?, IMREC_ABSENCE%2 = ?").arg(ec).arg(session);
        QVariantList binds{decimal(l.note), l.absence};
        if (detail) {
            sql += QStringLiteral(", IMREC_POINT_JURY = ?");
            binds << decimal(jury);
        }
        binds << l.cle << mrecKey << fannKey;
        if (c.exec(sql + QStringLiteral(" WHERE IDIPL_NUMERO = ? AND MREC_KEY = ? AND FANN_KEY = ?"), binds) == 0)
            c.refuse(20916, QStringLiteral("Inscription a l'E.C. inconnue : %1").arg(l.cle));
    }
    const QString elt = c.table(QStringLiteral("VrelInscriptionElt"));
    for (const Ligne& l : elts)
        c.exec(QStringLiteral("UPDATE %1 SET IEREL_MOYENNE = ?, IEREL_ABSENCE = ? WHERE IDIPL_NUMERO = ? AND MEC_KEY = ? AND EELT_CODE = ? AND FANN_KEY = ?")
                   .arg(elt),
               {decimal(l.note), l.absence, l.cle, mecKey, l.code, fannKey});
    // A seat is written as the detail loaded it: a mark typed on the marks sheet or read from a
    // file since is refused, naming the student, not put back.
    const QString examen = c.table(QStringLiteral("VrelInscriptionExamen"));
    for (const Ligne& l : exas) {
        const QVariant siege =
            c.scalar(QStringLiteral("SELECT IEENT_KEY FROM %1 WHERE EENT_KEY = ? AND IDIPL_NUMERO = ?").arg(examen), {l.code.toLongLong(), l.cle});
        if (foundation::isEmptyValue(siege))
            c.refuse(20943, QStringLiteral("La place de %1 à l'examen a été retirée par un autre utilisateur depuis son chargement : rien n'est "
                                           "enregistré. Rechargez le P.V.")
                                .arg(nomEtNumero(c, l.cle)));
        avancerVersionDuSiege(c, siege.toLongLong(), l.version);
        c.exec(QStringLiteral("UPDATE %1 SET IEENT_NOTE_DEFINITIVE = ?, IEENT_ABSENCE = ? WHERE IEENT_KEY = ?").arg(examen),
               {decimal(l.note), l.absence, siege});
    }

    // An empty own formula removes the stored one; the other session's formula stays.
    const QString formule = c.table(QStringLiteral("VrelInscriptionEcFormule"));
    for (const auto& i : formules) {
        const qlonglong idipl = entier(c, i[0]);
        const QString texte = i[1].trimmed();
        const auto existe = c.rows(QStringLiteral("SELECT IMFO_FORMULE1, IMFO_FORMULE2 FROM %1 WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?").arg(formule),
                                   {idipl, mrecKey});
        if (existe.isEmpty()) {
            if (!texte.isEmpty())
                c.insert(QStringLiteral("VrelInscriptionEcFormule"),
                         {{QStringLiteral("idiplNumero"), idipl}, {QStringLiteral("mrecKey"), mrecKey}, {QStringLiteral("fannKey"), fannKey},
                          {QStringLiteral("imfoSemestre"), parite}, {QStringLiteral("imfoFormule%1").arg(session), texte}});
            continue;
        }
        const QVariant autre = existe.first().value(session == 1 ? 1 : 0);
        if (texte.isEmpty() && foundation::isEmptyValue(autre))
            c.exec(QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?").arg(formule), {idipl, mrecKey});
        else
            c.exec(QStringLiteral("UPDATE %1 SET IMFO_FORMULE%2 = ? WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?").arg(formule).arg(session),
                   {texte.isEmpty() ? QVariant() : QVariant(texte), idipl, mrecKey});
    }
}

// ---------------------------------------------------------------------------------------------
// The deliberation grid's rows: results saved, sessions validated.

int sessionDe(database::ProcedureContext& c)
{
    const qlonglong session = c.integer(QStringLiteral("bilsession"));
    if (session != 1 && session != 2)
        c.refuse(20930, QStringLiteral("Session invalide : %1").arg(session));
    return int(session);
}

// The code of a mention as the registrations keep it: the floor's mention code, "RC", "Aj", or
// nothing.
QVariant mentionDeCode(database::ProcedureContext& c, const QString& texte)
{
    const qlonglong code = entier(c, texte);
    if (code == 0)
        return {};
    if (code == 5)
        return QStringLiteral("RC");
    if (code == 6)
        return QStringLiteral("Aj");
    const QVariant m = c.scalar(QStringLiteral("SELECT CMEN_CODE FROM %1 WHERE CMEN_KEY = ?").arg(c.table(QStringLiteral("VrelConstanteMention"))),
                                {code});
    if (foundation::isEmptyValue(m))
        c.refuse(20931, QStringLiteral("Mention inconnue : %1").arg(texte));
    return m;
}

// Where a unit or element registration of the grid lives: its table, the columns of its key and
// placement, and its column prefix.
struct Registre {
    const char* entite;
    const char* cle;
    const char* placement;
    const char* prefixe;
    bool absences; // keeps each session's absence code
    bool jury = false; // keeps the jury points of the element
};
const Registre kUes[] = {{"VrelInscriptionUe", "IMRUE_KEY", "MRUE_KEY", "IMRUE", true},
                         {"VrelInscriptionUeConserve", "IMRUE_KEY", "MRUE_KEY", "IMRUE", true},
                         {"VrelInscriptionUeX", "MRUX_KEY", "MRUX_KEY", "IMRUE", true}};
const Registre kEcs[] = {{"VrelInscriptionEc", "IMREC_KEY", "MREC_KEY", "IMREC", true, true},
                         {"VrelInscriptionEcCarte", "IMREC_KEY", "MREC_KEY", "IMREC", false},
                         {"VrelInscriptionEcConserve", "IMREC_KEY", "MREC_KEY", "IMREC", false}};

struct Trouve {
    const Registre* registre = nullptr;
    int etat = 0;
};

// The registration of a key and placement, of the row's student when he is known; the first
// kind of registration that has it.
template <size_t N>
Trouve trouver(database::ProcedureContext& c, const Registre (&registres)[N], qlonglong cle, qlonglong placement, qlonglong idipl,
               int refus, const QString& libelle)
{
    for (const Registre& r : registres) {
        QString sql = QStringLiteral("SELECT COALESCE(%1_ETAT, 0) FROM %2 WHERE %3 = ? AND %4 = ?")
                          .arg(QLatin1String(r.prefixe), c.table(QLatin1String(r.entite)), QLatin1String(r.cle), QLatin1String(r.placement));
        QVariantList binds{cle, placement};
        if (idipl > 0) {
            sql += QStringLiteral(" AND IDIPL_NUMERO = ?");
            binds << idipl;
        }
        const auto lignes = c.rows(sql, binds);
        if (!lignes.isEmpty())
            return {&r, lignes.first().value(0).toInt()};
    }
    c.refuse(refus, QStringLiteral("Inscription %1 inconnue : %2 (%3)").arg(libelle).arg(cle).arg(placement));
}

// A validated result is kept; a reopened row rewrites what its own session validated.
bool modifiable(int etat, int session, bool solo) { return etat == 0 || (solo && etat == session); }

struct Chaines {
    QList<QStringList> semestre, ues, ecs, compensations;
    qlonglong idipl = 0; // the row's student, from its semester or compensation records
};

Chaines chainesDe(database::ProcedureContext& c, int semestre, int ue, int ec, int compensation)
{
    Chaines ch;
    ch.semestre = itemsDeChaine(c, QStringLiteral("isemchaine"), semestre);
    ch.ues = itemsDeChaine(c, QStringLiteral("iuechaine"), ue);
    ch.ecs = itemsDeChaine(c, QStringLiteral("iecchaine"), ec);
    ch.compensations = itemsDeChaine(c, QStringLiteral("icochaine"), compensation);
    if (ch.semestre.size() > 1)
        c.refuse(20932, QStringLiteral("Plus d'un semestre pour une ligne"));
    if (!ch.semestre.isEmpty())
        ch.idipl = entier(c, ch.semestre.first().value(0));
    else if (!ch.compensations.isEmpty())
        ch.idipl = entier(c, ch.compensations.first().value(0));
    for (const auto& i : ch.compensations)
        if (entier(c, i[0]) != ch.idipl)
            c.refuse(20933, QStringLiteral("Une ligne ne porte qu'un etudiant : %1").arg(i[0]));
    return ch;
}

void sauverResultats(database::ProcedureContext& c, bool solo)
{
    verifierVerrouPV(c);
    const int session = sessionDe(c);
    const qlonglong fannKey = c.integer(QStringLiteral("fannkey"));
    const Chaines ch = chainesDe(c, 9, 8, 6, 4);
    const auto& dialecte = c.database().dialect();
    const auto decimal = [&](const QVariant& v) { return orm::bindValue(v, orm::AttributeType::Decimal, dialecte); };
    const QString s = QString::number(session);

    // Everything is read and checked before anything is written.
    struct Ecriture {
        QString sql;
        QVariantList binds;
    };
    QList<Ecriture> ecritures;
    qlonglong mrsemKey = 0;
    const QString tableSemestre = c.table(QStringLiteral("VrelInscriptionSemestre"));
    for (const auto& i : ch.semestre) {
        mrsemKey = entier(c, i[1]);
        const auto etat = c.rows(QStringLiteral("SELECT COALESCE(IMRSEM_ETAT, 0) FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ? AND FANN_KEY = ?")
                                     .arg(tableSemestre),
                                 {ch.idipl, mrsemKey, fannKey});
        if (etat.isEmpty())
            c.refuse(20934, QStringLiteral("Inscription au semestre inconnue : %1").arg(ch.idipl));
        if (!modifiable(etat.first().value(0).toInt(), session, solo))
            continue;
        const qlonglong blocage = entier(c, i[8]);
        if (blocage != 0 && blocage != 1)
            c.refuse(20935, QStringLiteral("Blocage invalide : %1").arg(i[8]));
        ecritures << Ecriture{QStringLiteral("UPDATE %1 SET IMRSEM_POINTS = ?, IMRSEM_ABSENCE%2 = ?, IMRSEM_OBTENTION = ?, IMRSEM_SESSION%2 = ?, "
                                             "IMRSEM_POINT_JURY = ?, IMRSEM_BONIFICATION = ?, IMRSEM_BLOCAGE = ?, IMRSEM_ETAT = 0 "
                                             "WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ? AND FANN_KEY = ?")
                                  .arg(tableSemestre, s),
                              {decimal(note(c, i[2])), absence(c, i[3], 2), mentionDeCode(c, i[4]), decimal(note(c, i[5])),
                               decimal(note(c, i[6])), decimal(note(c, i[7])), blocage, ch.idipl, mrsemKey, fannKey}};
    }
    for (const auto& i : ch.ues) {
        const qlonglong cle = entier(c, i[0]), placement = entier(c, i[1]);
        const Trouve t = trouver(c, kUes, cle, placement, ch.idipl, 20936, QStringLiteral("a l'U.E."));
        if (!modifiable(t.etat, session, solo))
            continue;
        ecritures << Ecriture{QStringLiteral("UPDATE %1 SET IMRUE_POINTS = ?, IMRUE_ABSENCE%2 = ?, IMRUE_OBTENTION = ?, IMRUE_SESSION%2 = ?, "
                                             "IMRUE_POINT_JURY = ?, IMRUE_BONIFICATION = ?, IMRUE_ETAT = 0 WHERE %3 = ? AND %4 = ?")
                                  .arg(c.table(QLatin1String(t.registre->entite)), s, QLatin1String(t.registre->cle),
                                       QLatin1String(t.registre->placement)),
                              {decimal(note(c, i[2])), absence(c, i[3], 2), mentionDeCode(c, i[4]), decimal(note(c, i[5])),
                               decimal(note(c, i[6])), decimal(note(c, i[7])), cle, placement}};
    }
    for (const auto& i : ch.ecs) {
        const qlonglong cle = entier(c, i[0]), placement = entier(c, i[1]);
        const Trouve t = trouver(c, kEcs, cle, placement, ch.idipl, 20937, QStringLiteral("a l'E.C."));
        const QVariant credits = decimal(note(c, i[2]));
        const int code = absence(c, i[3], 2);
        const QVariant valeur = decimal(note(c, i[4]));
        const QVariant jury = decimal(note(c, i[5]));
        if (!modifiable(t.etat, session, solo))
            continue;
        QString sql = QStringLiteral("UPDATE %1 SET IMREC_POINTS = ?, IMREC_SESSION%2 = ?, IMREC_ETAT = 0").arg(c.table(QLatin1String(t.registre->entite)), s);
        QVariantList binds{credits, valeur};
        if (t.registre->absences) {
            sql += QStringLiteral(", IMREC_ABSENCE%1 = ?").arg(s);
            binds << code;
        }
        // The mark holds the jury points: both are written together.
        if (t.registre->jury) {
            sql += QStringLiteral(", IMREC_POINT_JURY = ?");
            binds << jury;
        }
        binds << cle << placement;
        ecritures << Ecriture{sql + QStringLiteral(" WHERE IMREC_KEY = ? AND MREC_KEY = ?"), binds};
    }
    // A rule's result belongs to the semester of the row: without a semester record there is none
    // to keep.
    const QString tableCompensation = c.table(QStringLiteral("VrelInscriptionCompensation"));
    for (const auto& i : ch.compensations) {
        const QString niveau = i[1].trimmed();
        const QVariant valeur = decimal(note(c, i[2]));
        const QString resultat = i[3].trimmed();
        if (niveau.isEmpty() || niveau.size() > 5)
            c.refuse(20938, QStringLiteral("Regle de compensation invalide : %1").arg(i[1]));
        if (resultat.size() > 20)
            c.refuse(20939, QStringLiteral("Resultat de compensation invalide : %1").arg(i[3]));
        if (mrsemKey == 0)
            continue;
        const auto existe = c.rows(QStringLiteral("SELECT COALESCE(ICOM_ETAT, 0) FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ? AND MCOM_NIVEAU = ?")
                                       .arg(tableCompensation),
                                   {ch.idipl, mrsemKey, niveau});
        const QVariant texte = resultat.isEmpty() ? QVariant() : QVariant(resultat);
        if (existe.isEmpty()) {
            if (!foundation::isEmptyValue(valeur) || !resultat.isEmpty())
                ecritures << Ecriture{QStringLiteral("INSERT INTO %1 (IDIPL_NUMERO, MRSEM_KEY, MCOM_NIVEAU, FANN_KEY, ICOM_NOTE%2, ICOM_RESULTAT%2, ICOM_ETAT) "
                                                     "VALUES (?, ?, ?, ?, ?, ?, 0)")
                                          .arg(tableCompensation, s),
                                      {ch.idipl, mrsemKey, niveau, fannKey, valeur, texte}};
        } else if (modifiable(existe.first().value(0).toInt(), session, solo)) {
            ecritures << Ecriture{QStringLiteral("UPDATE %1 SET ICOM_NOTE%2 = ?, ICOM_RESULTAT%2 = ?, ICOM_ETAT = 0 "
                                                 "WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ? AND MCOM_NIVEAU = ?")
                                      .arg(tableCompensation, s),
                                  {valeur, texte, ch.idipl, mrsemKey, niveau}};
        }
    }
    // The row is saved as it was loaded, or not at all.
    if (!avancerVersionsLues(c).contains(ch.idipl) && ch.idipl > 0 && mrsemKey > 0)
        refuserSansVersion(c, ch.idipl);
    for (const Ecriture& e : ecritures)
        c.exec(e.sql, e.binds);
}

// What the row passed in the session is validated by that session; the deliberation of the
// track-semester reaches the session.
void validerSession(database::ProcedureContext& c)
{
    verifierVerrouPV(c);
    const int session = sessionDe(c);
    const qlonglong fannKey = c.integer(QStringLiteral("fannkey"));
    const qlonglong fspnKey = c.integer(QStringLiteral("fspnkey"));
    const qlonglong mrsemKey = c.integer(QStringLiteral("mrsemkey"));
    if (mrsemKey <= 0 || fspnKey <= 0)
        c.refuse(20940, QStringLiteral("Validation sans formation ni semestre"));
    // The row's registrations hang on its own track-semester; the deliberation on the grid's.
    const qlonglong placement = c.isEmpty(QStringLiteral("imrsemkey")) ? mrsemKey : c.integer(QStringLiteral("imrsemkey"));
    const Chaines ch = chainesDe(c, 1, 2, 2, 2);
    struct Ecriture {
        QString sql;
        QVariantList binds;
    };
    QList<Ecriture> ecritures;
    const QString ouverte = QStringLiteral("COALESCE(%1_ETAT, 0) = 0");
    for (const auto& i : ch.semestre) {
        const QString table = c.table(QStringLiteral("VrelInscriptionSemestre"));
        if (c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ? AND FANN_KEY = ?").arg(table), {ch.idipl, placement, fannKey})
                .isEmpty())
            c.refuse(20934, QStringLiteral("Inscription au semestre inconnue : %1").arg(i[0]));
        ecritures << Ecriture{QStringLiteral("UPDATE %1 SET IMRSEM_ETAT = ? WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ? AND %2").arg(table, ouverte.arg(QStringLiteral("IMRSEM"))),
                              {session, ch.idipl, placement}};
    }
    const auto valider = [&](const auto& registres, const QList<QStringList>& items, int refus, const QString& libelle) {
        for (const auto& i : items) {
            const qlonglong cle = entier(c, i[0]), placement = entier(c, i[1]);
            const Trouve t = trouver(c, registres, cle, placement, ch.idipl, refus, libelle);
            ecritures << Ecriture{QStringLiteral("UPDATE %1 SET %2_ETAT = ? WHERE %3 = ? AND %4 = ? AND %5")
                                      .arg(c.table(QLatin1String(t.registre->entite)), QLatin1String(t.registre->prefixe),
                                           QLatin1String(t.registre->cle), QLatin1String(t.registre->placement),
                                           ouverte.arg(QLatin1String(t.registre->prefixe))),
                                  {session, cle, placement}};
        }
    };
    valider(kUes, ch.ues, 20936, QStringLiteral("a l'U.E."));
    valider(kEcs, ch.ecs, 20937, QStringLiteral("a l'E.C."));
    const QString compensation = c.table(QStringLiteral("VrelInscriptionCompensation"));
    for (const auto& i : ch.compensations) {
        const QString niveau = i[1].trimmed();
        if (c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ? AND MCOM_NIVEAU = ?").arg(compensation), {ch.idipl, placement, niveau})
                .isEmpty())
            c.refuse(20941, QStringLiteral("Resultat de compensation inconnu : %1 (%2)").arg(ch.idipl).arg(niveau));
        ecritures << Ecriture{QStringLiteral("UPDATE %1 SET ICOM_ETAT = ? WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ? AND MCOM_NIVEAU = ? AND %2")
                                  .arg(compensation, ouverte.arg(QStringLiteral("ICOM"))),
                              {session, ch.idipl, placement, niveau}};
    }
    if (!avancerVersionsLues(c).contains(ch.idipl) && ch.idipl > 0)
        refuserSansVersion(c, ch.idipl);
    for (const Ecriture& e : ecritures)
        c.exec(e.sql, e.binds);
    const QString calcul = c.table(QStringLiteral("VrelBilanCalcul"));
    const auto etat = c.rows(QStringLiteral("SELECT COALESCE(BCAL_ETAT, 0) FROM %1 WHERE FSPN_KEY = ? AND MRSEM_KEY = ? AND FANN_KEY = ?").arg(calcul),
                             {fspnKey, mrsemKey, fannKey});
    if (etat.isEmpty())
        c.insert(QStringLiteral("VrelBilanCalcul"), {{QStringLiteral("fspnKey"), fspnKey}, {QStringLiteral("mrsemKey"), mrsemKey},
                                                    {QStringLiteral("fannKey"), fannKey}, {QStringLiteral("bcalEtat"), session}});
    else if (etat.first().value(0).toInt() < session)
        c.exec(QStringLiteral("UPDATE %1 SET BCAL_ETAT = ? WHERE FSPN_KEY = ? AND MRSEM_KEY = ? AND FANN_KEY = ?").arg(calcul),
               {session, fspnKey, mrsemKey, fannKey});
}

// ---------------------------------------------------------------------------------------------
// The lock of jury minutes and the session of its holder.

// Whether the program that took the lock has stopped. A lock taken before sessions were recorded
// has outlived the program that took it. The embedded file serves one program: another session
// there has ended. On the shared server the holder's process tells.
bool sessionTerminee(database::ProcedureContext& c, const VerrouPV& v, const QString& jeton)
{
    if (v.session.isEmpty())
        return true;
    if (v.session == jeton)
        return false;
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL || foundation::isEmptyValue(v.pid))
        return true;
    return c.rows(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ?"), {v.pid.toLongLong()}).isEmpty();
}

bool reprenable(database::ProcedureContext& c, const VerrouPV& v, qlonglong dlogKey, const QString& jeton)
{
    return v.dlogKey == dlogKey || sessionTerminee(c, v, jeton);
}

} // namespace

// The lock of jury minutes: one holder per track-semester; the second is refused with the name of
// the first. The key of the table refuses two openings that cross each other. A lock whose
// holder's session has ended, or that the same user holds, may be taken over.
void registerBilanPVProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsBlock"), [](database::ProcedureContext& c) {
        const QVariantMap cle = cleDuVerrou(c);
        if (c.isEmpty(QStringLiteral("dlogkey")))
            c.refuse(20901, QStringLiteral("P.V. sans utilisateur"));
        const QString jeton = c.text(QStringLiteral("bloksession")).trimmed();
        if (jeton.isEmpty() || jeton.size() > 40)
            c.refuse(20903, QStringLiteral("P.V. sans session"));
        // On the shared server the lock is the session's own login's, whatever key the call sends.
        const QVariant session = cleDeLaSession(c);
        const qlonglong dlogKey = cleDuLogin(c, c.argument(QStringLiteral("dlogkey"))).toLongLong();
        if (const auto tenu = verrouPV(c, cle)) {
            const bool reprise = !c.isEmpty(QStringLiteral("blokreprise")) && c.integer(QStringLiteral("blokreprise")) == 1;
            if (!reprise || !reprenable(c, *tenu, dlogKey, jeton))
                c.refuse(20902, QStringLiteral("P.V. deja ouvert par %1 depuis le %2").arg(tenu->client, tenu->depuis));
            // Taken over in the same transaction as it is audited.
            c.remove(QStringLiteral("VrelBilanLock"), cle);
            c.insert(QStringLiteral("VrelDroitMouchard"),
                     {{QStringLiteral("dlogKey"), dlogKey},
                      {QStringLiteral("dmouApplication"), c.argument(QStringLiteral("dmouapp"))},
                      {QStringLiteral("dmouOperation"), QStringLiteral("REPRENDRE")},
                      {QStringLiteral("dmouTable"), QStringLiteral("VREL_BILAN_LOCK")},
                      {QStringLiteral("dmouEnregistrement"), QStringLiteral("%1-%2-%3 %4 %5")
                                                                 .arg(cle.value(QStringLiteral("fspnKey")).toString(),
                                                                      cle.value(QStringLiteral("mrsemKey")).toString(),
                                                                      cle.value(QStringLiteral("fannKey")).toString(), tenu->client, tenu->depuis)},
                      {QStringLiteral("dmouQuand"), QDateTime::currentDateTime()}});
        }
        QVariantMap ligne = cle;
        ligne.insert(QStringLiteral("dlogKey"), dlogKey);
        ligne.insert(QStringLiteral("blokClient"), foundation::isEmptyValue(session) ? c.argument(QStringLiteral("blokclient"))
                                                                                     : c.scalar(QStringLiteral("SELECT DLOG_LOGIN FROM %1 WHERE DLOG_KEY = ?")
                                                                                                    .arg(c.table(QStringLiteral("VrelDroitLogin"))),
                                                                                                {session}));
        ligne.insert(QStringLiteral("blokDebut"), QDateTime::currentDateTime());
        ligne.insert(QStringLiteral("blokSession"), jeton);
        if (c.database().dialect() == orm::SqlDialect::PostgreSQL)
            ligne.insert(QStringLiteral("blokPid"), c.scalar(QStringLiteral("SELECT pg_backend_pid()"), {}));
        // Another user opening the same minutes at the same moment: his lock is waited for, then
        // named as when it was there first.
        if (!c.insertUnlessPresent(QStringLiteral("VrelBilanLock"), ligne)) {
            const auto autre = verrouPV(c, cle);
            c.refuse(20902, QStringLiteral("P.V. deja ouvert par %1 depuis le %2")
                                .arg(autre ? autre->client : QStringLiteral("un autre utilisateur"), autre ? autre->depuis : QStringLiteral("?")));
        }
        // The first minutes of a track-semester open its deliberation on session 1.
        if (c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE FSPN_KEY = ? AND MRSEM_KEY = ? AND FANN_KEY = ?").arg(c.table(QStringLiteral("VrelBilanCalcul"))),
                   {cle.value(QStringLiteral("fspnKey")), cle.value(QStringLiteral("mrsemKey")), cle.value(QStringLiteral("fannKey"))})
                .isEmpty()) {
            QVariantMap calcul = cle;
            calcul.insert(QStringLiteral("bcalEtat"), 0);
            c.insert(QStringLiteral("VrelBilanCalcul"), calcul);
        }
    });
    r.add(QStringLiteral("pLmdDelBlock"), [](database::ProcedureContext& c) {
        // Releasing a lock that is no longer held is not an error: the minutes close all the same.
        // A lock another session took over stays with it.
        const QVariantMap cle = cleDuVerrou(c);
        const QString jeton = c.text(QStringLiteral("bloksession")).trimmed();
        if (jeton.isEmpty()) {
            // Without its session, a call releases only its own login's lock, or one whose program has stopped.
            const QVariant session = cleDeLaSession(c);
            const auto tenu = verrouPV(c, cle);
            if (tenu && !foundation::isEmptyValue(session)
                && tenu->dlogKey != session.toLongLong() && !sessionTerminee(c, *tenu, jeton))
                c.refuse(20904, QStringLiteral("P.V. ouvert par %1 depuis le %2 : ce verrou n'est pas le votre").arg(tenu->client, tenu->depuis));
            c.remove(QStringLiteral("VrelBilanLock"), cle);
            return;
        }
        c.exec(QStringLiteral("DELETE FROM %1 WHERE FSPN_KEY = ? AND MRSEM_KEY = ? AND FANN_KEY = ? AND (BLOK_SESSION = ? OR BLOK_SESSION IS NULL)")
                   .arg(c.table(QStringLiteral("VrelBilanLock"))),
               {cle.value(QStringLiteral("fspnKey")), cle.value(QStringLiteral("mrsemKey")), cle.value(QStringLiteral("fannKey")), jeton});
    });
    r.add(QStringLiteral("F_Lmd_Reprise_Block"), [](database::ProcedureContext& c) {
        const QVariantMap cle = cleDuVerrou(c);
        const auto tenu = verrouPV(c, cle);
        const qlonglong dlogKey = cleDuLogin(c, c.argument(QStringLiteral("dlogkey"))).toLongLong();
        const bool oui = tenu && reprenable(c, *tenu, dlogKey, c.text(QStringLiteral("bloksession")).trimmed());
        c.setOutput(QStringLiteral("returnValue"), oui ? QStringLiteral("%1$%2$").arg(tenu->client, tenu->depuis) : QString());
    });
    r.add(QStringLiteral("pLmdInsBiec"), [](database::ProcedureContext& c) { sauverBilanEc(c, false); });
    r.add(QStringLiteral("pLmdInsBiecDetail"), [](database::ProcedureContext& c) { sauverBilanEc(c, true); });
    r.add(QStringLiteral("pLmdInsBpv"), [](database::ProcedureContext& c) { sauverResultats(c, false); });
    r.add(QStringLiteral("pLmdInsBsolo"), [](database::ProcedureContext& c) { sauverResultats(c, true); });
    r.add(QStringLiteral("pLmdInsBsession"), validerSession);
}

} // namespace orvanel
