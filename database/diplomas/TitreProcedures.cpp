// The diploma jury's save: compensation of a year's semesters, the diploma result with the
// validation of its semesters, the title, and the students of earlier years added as waiting for
// their title. Each call reads and checks everything before it writes, so that a refusal leaves
// the action's transaction as it found it and the grid may go on with its other rows. The semester
// rows it writes move on their version, as the semester jury's writes do; a row of the grid sent
// with the versions it was loaded with is written only if nobody changed it since.
#include "database/core/ChainesProcedures.h"
#include "database/core/DroitsAnnee.h"
#include "database/core/Schema.h"
#include "database/core/VerrouPV.h"

#include "access/SqlBuilder.h"
#include "foundation/Value.h"

#include <algorithm>
#include <QHash>
#include <QSet>

namespace orvanel {

namespace {

using database::ProcedureContext;

// A semester is worth the credits its curriculum gives it (its own, else its units'), 30 when it
// gives none; a year 60.
constexpr int kCreditsSemestre = 30;

// The jury's right on the diploma year, checked as the call runs.
void verifierDroitBilan(ProcedureContext& c, const QVariant& fspnKey, const QVariant& fannKey, const QVariant& niveau)
{
    verifierEcriture(c, QStringLiteral("VrelInscriptionTitre"),
                     {{QStringLiteral("fspnKey"), fspnKey}, {QStringLiteral("fannKey"), fannKey}, {QStringLiteral("idiplAnneeSuivie"), niveau}});
}

struct Inscription {
    qlonglong idipl = 0, etud = 0, fann = 0, fspn = 0, niveau = 0;
    QVariant nom, prenom;
};

Inscription inscription(ProcedureContext& c, const QVariant& idipl)
{
    const auto r = c.rows(QStringLiteral("SELECT IDIPL_NUMERO, ETUD_NUMERO, FANN_KEY, FSPN_KEY, IDIPL_ANNEE_SUIVIE, ADR_NOM, ADR_PRENOM FROM %1 "
                                         "WHERE IDIPL_NUMERO = ?")
                              .arg(c.table("VrelInscriptionEtudiant")),
                          {idipl});
    if (r.isEmpty())
        c.refuse(20951, QStringLiteral("Inscription inconnue : %1").arg(foundation::displayText(idipl)));
    const QVariantList& l = r.first();
    return {l.value(0).toLongLong(), l.value(1).toLongLong(), l.value(2).toLongLong(), l.value(3).toLongLong(), l.value(4).toLongLong(),
            l.value(5), l.value(6)};
}

int session(ProcedureContext& c)
{
    const qlonglong s = c.integer(QStringLiteral("mrsemsession"));
    if (s != 1 && s != 2)
        c.refuse(20952, QStringLiteral("Session invalide : %1").arg(s));
    return int(s);
}

// A semester result of the chain: its key, its semester number, its state, credits, whether it
// is acquired and whether it has a second session.
struct ResultatSemestre {
    qlonglong cle = 0;
    int semestre = 0, etat = 0;
    double credits = 0;
    double vaut = kCreditsSemestre; // the semester's credits in its curriculum
    bool acquis = false, session2 = false;
};

// The semester results of a "key$semester$" chain, each of the student's own.
QList<ResultatSemestre> resultatsDe(ProcedureContext& c, const QString& argument, qlonglong etud)
{
    const QString refus = QStringLiteral("Chaine mal formee : %1").arg(argument);
    const auto items = lireChaine(c, c.text(argument), 2, 20953, refus);
    QList<ResultatSemestre> liste;
    QSet<qlonglong> vus;
    for (const auto& i : items) {
        const auto r = c.rows(QStringLiteral("SELECT COALESCE(s.IMRSEM_ETAT, 0), COALESCE(s.IMRSEM_POINTS, 0), s.IMRSEM_OBTENTION, "
                                             "CASE WHEN s.IMRSEM_SESSION2 IS NULL AND COALESCE(s.IMRSEM_ABSENCE2, 0) = 0 THEN 0 ELSE 1 END, "
                                             "COALESCE(NULLIF(m.MSEM_POINTS, 0), (SELECT SUM(u.MUE_POINTS) FROM %5 ru JOIN %6 u ON u.MUE_KEY = ru.MUE_KEY "
                                             "WHERE ru.MSEM_KEY = r.MSEM_KEY AND ru.FANN_KEY = r.FANN_KEY)) "
                                             "FROM %1 s JOIN %2 i ON i.IDIPL_NUMERO = s.IDIPL_NUMERO "
                                             "LEFT JOIN %3 r ON r.MRSEM_KEY = s.MRSEM_KEY LEFT JOIN %4 m ON m.MSEM_KEY = r.MSEM_KEY "
                                             "WHERE s.IMRSEM_KEY = ? AND i.ETUD_NUMERO = ?")
                                  .arg(c.table("VrelInscriptionSemestre"), c.table("VrelInscriptionEtudiant"), c.table("VrelMaquetteRepartitionSem"),
                                       c.table("VrelMaquetteSemestre"), c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteUe")),
                              {i[0], etud});
        if (r.isEmpty() || i[1] < 1 || i[1] > 10 || vus.contains(i[0]))
            c.refuse(20954, QStringLiteral("Resultat de semestre inconnu pour cet etudiant : %1").arg(i[0]));
        vus.insert(i[0]);
        const QString mention = foundation::isEmptyValue(r.first().value(2)) ? QString() : r.first().value(2).toString().trimmed();
        const double vaut = r.first().value(4).toDouble();
        liste << ResultatSemestre{i[0],
                                  int(i[1]),
                                  r.first().value(0).toInt(),
                                  r.first().value(1).toDouble(),
                                  vaut > 0 ? vaut : kCreditsSemestre,
                                  !mention.isEmpty() && mention != QLatin1String("Aj"),
                                  r.first().value(3).toInt() == 1};
    }
    return liste;
}

// The row as the grid loaded it (versionchaine, "imrsem$version$...$": the semester results the
// row shows), each with the version it has in this transaction and whether it is one of the
// registration's own results.
struct ResultatCharge {
    qlonglong cle = 0, version = 0;
    bool sien = false;
};
using LigneChargee = QList<ResultatCharge>;

// Every semester result of the registration must have been sent as it was loaded: one left out
// would be saved over whatever another user stored since.
void exigerLaLigneEntiere(ProcedureContext& c, const Inscription& i, const LigneChargee& lus)
{
    QSet<qlonglong> envoyes;
    for (const ResultatCharge& r : lus)
        envoyes.insert(r.cle);
    for (const auto& r : c.rows(QStringLiteral("SELECT IMRSEM_KEY FROM %1 WHERE IDIPL_NUMERO = ?").arg(c.table("VrelInscriptionSemestre")), {i.idipl}))
        if (!envoyes.contains(r.value(0).toLongLong()))
            refuserSansVersion(c, i.idipl);
}

// A row changed since it was loaded is refused with the student's name, before anything is
// written; so is a row sent without the version of one of its semester results.
LigneChargee verifierLigneChargee(ProcedureContext& c, const Inscription& i)
{
    LigneChargee lus;
    const auto items = lireChaine(c, c.text(QStringLiteral("versionchaine")), 2, 20966, QStringLiteral("Chaine mal formee : versionchaine"));
    if (items.isEmpty()) {
        exigerLaLigneEntiere(c, i, lus);
        return lus;
    }
    // The student's results among those sent, in one read: their registration and version.
    QVariantList valeurs{i.etud};
    for (const auto& v : items)
        valeurs << v[0];
    QHash<qlonglong, QPair<qlonglong, qlonglong>> enBase;
    for (const auto& r : c.rows(QStringLiteral("SELECT s.IMRSEM_KEY, s.IDIPL_NUMERO, COALESCE(s.IMRSEM_VERSION, 0) FROM %1 s "
                                               "JOIN %2 i ON i.IDIPL_NUMERO = s.IDIPL_NUMERO WHERE i.ETUD_NUMERO = ? AND s.IMRSEM_KEY IN (%3)")
                                    .arg(c.table("VrelInscriptionSemestre"), c.table("VrelInscriptionEtudiant"), database::bindMarks(items.size())),
                                valeurs))
        enBase.insert(r.value(0).toLongLong(), {r.value(1).toLongLong(), r.value(2).toLongLong()});
    QSet<qlonglong> vus;
    for (const auto& v : items) {
        const auto lu = enBase.constFind(v[0]);
        if (lu == enBase.cend() || vus.contains(v[0]))
            c.refuse(20954, QStringLiteral("Resultat de semestre inconnu pour cet etudiant : %1").arg(v[0]));
        vus.insert(v[0]);
        if (lu->second != v[1])
            refuserLigneChangee(c, i.idipl);
        lus << ResultatCharge{v[0], v[1], lu->first == i.idipl};
    }
    exigerLaLigneEntiere(c, i, lus);
    return lus;
}

// Before a call writes: the registration's own results move on one version, checked and moved in
// one statement, so that a save of the same row elsewhere on the shared server waits for this one
// and then finds them moved. His results of other registrations (earlier years, other diplomas)
// were compared only.
void avancerLigneChargee(ProcedureContext& c, const Inscription& i, LigneChargee& lus)
{
    QStringList conditions;
    QVariantList valeurs;
    for (const ResultatCharge& r : lus)
        if (r.sien) {
            conditions << QStringLiteral("(IMRSEM_KEY = ? AND COALESCE(IMRSEM_VERSION, 0) = ?)");
            valeurs << r.cle << r.version;
        }
    if (conditions.isEmpty())
        return;
    if (c.exec(QStringLiteral("UPDATE %1 SET IMRSEM_VERSION = COALESCE(IMRSEM_VERSION, 0) + 1 WHERE %2")
                   .arg(c.table("VrelInscriptionSemestre"), conditions.join(QStringLiteral(" OR "))),
               valeurs)
        != conditions.size())
        refuserLigneChangee(c, i.idipl);
    for (ResultatCharge& r : lus)
        r.version += r.sien ? 1 : 0;
}

// The versions the row's results have after this call, for the grid's next save: those this call
// wrote moved on once more.
void rendreVersions(ProcedureContext& c, const LigneChargee& lus, const QSet<qlonglong>& ecrits = {})
{
    QString chaine;
    for (const ResultatCharge& r : lus)
        chaine += QStringLiteral("%1$%2$").arg(r.cle).arg(r.version + (ecrits.contains(r.cle) ? 1 : 0));
    c.setOutput(QStringLiteral("versionchaine"), chaine + QLatin1Char('$'));
}

void compenser(ProcedureContext& c)
{
    verifierVerrouPV(c);
    const Inscription i = inscription(c, c.argument(QStringLiteral("idiplnumero")));
    verifierDroitBilan(c, c.argument(QStringLiteral("fspnkey")), c.argument(QStringLiteral("fannkey")), i.niveau);
    session(c);
    const auto resultats = resultatsDe(c, QStringLiteral("msemchaine"), i.etud);
    // A year is compensated whole: its 60 credits need both of its semesters.
    QSet<int> semestres;
    for (const auto& r : resultats)
        semestres.insert(r.semestre);
    for (int s : semestres)
        if (!semestres.contains(s % 2 ? s + 1 : s - 1))
            c.refuse(20999, QStringLiteral("Compensation du semestre %1 sans l'autre semestre de l'annee : credits insuffisants").arg(s));
    LigneChargee lus = verifierLigneChargee(c, i);
    if (std::any_of(resultats.cbegin(), resultats.cend(), [](const ResultatSemestre& r) { return r.etat == 0 && !r.acquis; }))
        avancerLigneChargee(c, i, lus);
    QSet<qlonglong> ecrits;
    for (const auto& r : resultats)
        if (r.etat == 0 && !r.acquis
            && c.exec(QStringLiteral("UPDATE %1 SET IMRSEM_OBTENTION = 'RC', IMRSEM_POINTS = ?, IMRSEM_VERSION = COALESCE(IMRSEM_VERSION, 0) + 1 "
                                     "WHERE IMRSEM_KEY = ? AND COALESCE(IMRSEM_ETAT, 0) = 0")
                          .arg(c.table("VrelInscriptionSemestre")),
                      {r.vaut, r.cle})
                   > 0)
            ecrits.insert(r.cle);
    rendreVersions(c, lus, ecrits);
}

// The mention texts of the codes the grid sends.
QString mentionDeCode(int code)
{
    switch (code) {
    case 1: return QStringLiteral("RP");
    case 2: return QStringLiteral("RAB");
    case 3: return QStringLiteral("RB");
    case 4: return QStringLiteral("RTB");
    case 5: return QStringLiteral("RC");
    case 6: return QStringLiteral("Aj");
    case 7: return QStringLiteral("Rj");
    default: return {};
    }
}

void attribuer(ProcedureContext& c)
{
    verifierVerrouPV(c);
    const Inscription i = inscription(c, c.argument(QStringLiteral("idiplnumero")));
    verifierDroitBilan(c, c.argument(QStringLiteral("fspnkey")), c.argument(QStringLiteral("fannkey")), i.niveau);
    const int s = session(c);

    // The result: "code$average$$", the average with a comma or empty.
    const QString chaine = c.text(QStringLiteral("ietudchaine"));
    const QStringList champs = chaine.split(QLatin1Char('$'));
    if (champs.size() != 4 || !champs[2].isEmpty() || !champs[3].isEmpty())
        c.refuse(20955, QStringLiteral("Chaine mal formee : ietudchaine"));
    bool ok = false;
    const QString mention = mentionDeCode(champs[0].trimmed().toInt(&ok));
    if (!ok || mention.isEmpty())
        c.refuse(20956, QStringLiteral("Mention invalide : %1").arg(champs[0]));
    QVariant note, valeur;
    if (const QString t = champs[1].trimmed(); !t.isEmpty()) {
        const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || v < 0 || v > 20)
            c.refuse(20957, QStringLiteral("Moyenne invalide : %1").arg(t));
        valeur = v;
        note = orm::bindValue(v, orm::AttributeType::Decimal, c.database().dialect());
    }
    const auto resultats = resultatsDe(c, QStringLiteral("msemchaine"), i.etud);
    double credits = 0, attendus = 0;
    // An acquired semester brings all of its credits, whatever the units gave.
    for (const auto& r : resultats) {
        credits += r.acquis ? std::max(r.credits, r.vaut) : r.credits;
        attendus += r.vaut;
    }
    if (credits < attendus)
        c.refuse(20999, QStringLiteral("Credits insuffisants : %1 sur %2").arg(credits).arg(attendus));
    // After the refusal for credits, which leaves the row unsaved and the transaction as it was.
    LigneChargee lus = verifierLigneChargee(c, i);
    const QString bilan = c.table("VrelBilanTitre");
    const auto existant = c.rows(QStringLiteral("SELECT COALESCE(BTIT_ETAT, 0) FROM %1 WHERE IDIPL_NUMERO = ?").arg(bilan), {i.idipl});
    if (!existant.isEmpty() && existant.first().value(0).toInt() != 0)
        c.refuse(20958, QStringLiteral("Resultat du diplome deja valide : %1").arg(i.idipl));
    avancerLigneChargee(c, i, lus);

    if (existant.isEmpty())
        c.insert(QStringLiteral("VrelBilanTitre"), {{QStringLiteral("idiplNumero"), i.idipl},
                                                    {QStringLiteral("btitEtat"), s},
                                                    {QStringLiteral("btitMention%1").arg(s), mention},
                                                    {QStringLiteral("btitNote%1").arg(s), valeur}});
    else
        c.exec(QStringLiteral("UPDATE %1 SET BTIT_ETAT = ?, BTIT_MENTION%2 = ?, BTIT_NOTE%2 = ? WHERE IDIPL_NUMERO = ?").arg(bilan).arg(s),
               {s, mention, note, i.idipl});
    // A semester is validated by the session its shown result belongs to: the last semester of
    // the level by the jury's session, the others by their second session when they have one.
    const int dernier = int(2 * i.niveau);
    QSet<qlonglong> ecrits;
    for (const auto& r : resultats) {
        if (r.etat != 0)
            continue;
        const int etat = r.semestre == dernier ? s : (r.session2 ? 2 : 1);
        if (c.exec(QStringLiteral("UPDATE %1 SET IMRSEM_ETAT = ?, IMRSEM_VERSION = COALESCE(IMRSEM_VERSION, 0) + 1 WHERE IMRSEM_KEY = ? "
                                  "AND COALESCE(IMRSEM_ETAT, 0) = 0")
                       .arg(c.table("VrelInscriptionSemestre")),
                   {etat, r.cle})
            > 0)
            ecrits.insert(r.cle);
    }
    rendreVersions(c, lus, ecrits);
}

void titrer(ProcedureContext& c)
{
    verifierVerrouPV(c);
    const QVariant fspn = c.argument(QStringLiteral("fspnkey")), fann = c.argument(QStringLiteral("fannkey")),
                   niveau = c.argument(QStringLiteral("idiplanneesuivie")), ftit = c.argument(QStringLiteral("ftitkey"));
    if (foundation::isEmptyValue(fspn) || foundation::isEmptyValue(fann) || foundation::isEmptyValue(niveau))
        c.refuse(20959, QStringLiteral("Titre sans formation, niveau ou annee"));
    verifierDroitBilan(c, fspn, fann, niveau);
    const Inscription i = inscription(c, c.argument(QStringLiteral("idiplnumero")));
    if (foundation::isEmptyValue(ftit)
        || c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE FTIT_KEY = ?").arg(c.table("VrelFormationTitre")), {ftit}).isEmpty())
        c.refuse(20960, QStringLiteral("Titre inconnu : %1").arg(foundation::displayText(ftit)));
    const qlonglong etat = c.integer(QStringLiteral("iftitetat"));
    if (etat != 0 && etat != 1)
        c.refuse(20961, QStringLiteral("Etat du titre invalide : %1").arg(etat));
    LigneChargee lus = verifierLigneChargee(c, i);
    const QString table = c.table("VrelInscriptionTitre");
    // The grid finds a student's title of the speciality, level and year by his number.
    const QVariantList cle{i.etud, fspn, niveau, fann};
    const QString ou = QStringLiteral("ETUD_NUMERO = ? AND FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = ? AND FANN_KEY = ?");
    // A title already as asked writes nothing and leaves the row as it is.
    if (c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, ou), cle).isEmpty() == (etat == 0)) {
        rendreVersions(c, lus);
        return;
    }
    avancerLigneChargee(c, i, lus);
    rendreVersions(c, lus);
    if (etat == 0) {
        c.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, ou), cle);
        return;
    }
    c.insert(QStringLiteral("VrelInscriptionTitre"), {{QStringLiteral("idiplNumero"), i.idipl},
                                                      {QStringLiteral("etudNumero"), i.etud},
                                                      {QStringLiteral("fspnKey"), fspn},
                                                      {QStringLiteral("idiplAnneeSuivie"), niveau},
                                                      {QStringLiteral("fannKey"), fann},
                                                      {QStringLiteral("ftitKey"), ftit}});
}

void mettreEnAttente(ProcedureContext& c)
{
    verifierVerrouPV(c);
    const QVariant fspn = c.argument(QStringLiteral("fspnkey")), fann = c.argument(QStringLiteral("fannkey")),
                   niveau = c.argument(QStringLiteral("idiplanneesuivie")), mpar = c.argument(QStringLiteral("mparkey"));
    if (foundation::isEmptyValue(fspn) || foundation::isEmptyValue(fann) || foundation::isEmptyValue(niveau) || foundation::isEmptyValue(mpar))
        c.refuse(20962, QStringLiteral("Attente sans formation, niveau, parcours ou annee"));
    verifierDroitBilan(c, fspn, fann, niveau);
    const Inscription i = inscription(c, c.argument(QStringLiteral("idiplnumero")));
    if (c.isEmpty(QStringLiteral("etudnumero")) || c.integer(QStringLiteral("etudnumero")) != i.etud)
        c.refuse(20963, QStringLiteral("L'inscription %1 n'est pas celle de cet etudiant").arg(i.idipl));
    if (i.niveau != niveau.toLongLong())
        c.refuse(20964, QStringLiteral("NIVEAU different !"));
    if (i.fann >= fann.toLongLong())
        c.refuse(20965, QStringLiteral("L'inscription %1 n'est pas d'une annee anterieure").arg(i.idipl));
    const double credits = c.scalar(QStringLiteral("SELECT COALESCE(SUM(IMRSEM_POINTS), 0) FROM %1 WHERE IDIPL_NUMERO = ?").arg(c.table("VrelInscriptionSemestre")),
                                    {i.idipl})
                               .toDouble();
    if (credits < 2 * kCreditsSemestre)
        c.refuse(20999, QStringLiteral("CREDITS insuffisants : %1").arg(credits));
    c.insert(QStringLiteral("VrelInscriptionTitreAttente"), {{QStringLiteral("idiplNumero"), i.idipl},
                                                             {QStringLiteral("etudNumero"), i.etud},
                                                             {QStringLiteral("adrNom"), i.nom},
                                                             {QStringLiteral("adrPrenom"), i.prenom},
                                                             {QStringLiteral("fannKey"), fann},
                                                             {QStringLiteral("fspnKey"), fspn},
                                                             {QStringLiteral("idiplAnneeSuivie"), niveau},
                                                             {QStringLiteral("mparKey"), mpar},
                                                             {QStringLiteral("fspnKeyRef"), i.fspn},
                                                             {QStringLiteral("fannKeyRef"), i.fann}});
}

} // namespace

void registerTitreProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsBtitreCompensation"), compenser);
    r.add(QStringLiteral("pLmdInsBtitre"), attribuer);
    r.add(QStringLiteral("pLmdInsBtitreTitre"), titrer);
    r.add(QStringLiteral("pLmdInsBtitreAttente"), mettreEnAttente);
}

} // namespace orvanel
