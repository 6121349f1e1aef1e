/*
 * Guards the saves of students' semester registrations with a version number per row, so that a
 * save does not write over what another user stored since the load. The window sends
 * "versionchaine", a run of student, semester and version; avancerVersionsDesSemestres() checks it
 * against the rows, moves the versions on and gives the chain back updated.
 * ecrireSousLesVersions() does this before it runs the given write, then adds the registrations
 * that write created. The Imbrication state tells a save started by the window from a call nested
 * in another procedure, which needs no chain.
 */
#include "database/core/VersionsSemestres.h"
#include "database/core/ChainesProcedures.h"
#include "database/core/NomEtudiant.h"
#include "database/core/SauvegardesPartagees.h"

#include <QHash>
#include <QSet>

namespace orvanel {

namespace {

[[noreturn]] void refuserSansChaine(database::ProcedureContext& c, qlonglong idipl)
{
    c.refuse(20944, QStringLiteral("Enregistrement sans la version chargee de la ligne de %1 : rechargez puis enregistrez de nouveau.")
                        .arg(nomEtNumero(c, idipl)));
}

} // namespace

QList<qlonglong> semestresInscrits(database::ProcedureContext& c, qlonglong idipl)
{
    QList<qlonglong> out;
    for (const auto& r : c.rows(QStringLiteral("SELECT MRSEM_KEY FROM %1 WHERE IDIPL_NUMERO = ? ORDER BY MRSEM_KEY").arg(c.table(QStringLiteral("VrelInscriptionSemestre"))),
                                {idipl}))
        out << r.value(0).toLongLong();
    return out;
}

// Keeps the registrations of one year whose semester order has the given parity: with `parite` 1
// or 3, semesters 1, 3 and 5 match; with 0 or 2, semesters 2, 4 and 6.
QList<qlonglong> semestresDeParite(database::ProcedureContext& c, qlonglong idipl, qlonglong fannKey, qlonglong parite)
{
    QList<qlonglong> out;
    for (const auto& r : c.rows(QStringLiteral("SELECT i.MRSEM_KEY FROM %1 i JOIN %2 rs ON rs.MRSEM_KEY = i.MRSEM_KEY JOIN %3 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                               "WHERE i.IDIPL_NUMERO = ? AND i.FANN_KEY = ? AND s.MSEM_ORDRE % 2 = ? ORDER BY i.MRSEM_KEY")
                                    .arg(c.table(QStringLiteral("VrelInscriptionSemestre")), c.table(QStringLiteral("VrelMaquetteRepartitionSem")),
                                         c.table(QStringLiteral("VrelMaquetteSemestre"))),
                                {idipl, fannKey, parite % 2}))
        out << r.value(0).toLongLong();
    return out;
}

void avancerVersionsDesSemestres(database::ProcedureContext& c, qlonglong idipl, const QList<qlonglong>& mrsems)
{
    avancerVersionsDesSemestres(c, QMap<qlonglong, QList<qlonglong>>{{idipl, mrsems}});
}

void avancerVersionsDesSemestres(database::ProcedureContext& c, const QMap<qlonglong, QList<qlonglong>>& parEtudiant, const QString& change)
{
    // Run by a save that has checked them already: nothing more to check or move.
    if (Imbrication::sousUneSauvegarde())
        return;
    // `chargee` is the version the window loaded; a null QVariant moves the row on without
    // comparing. A false answer is treated below as a row changed by another user.
    const auto avancer = [&](qlonglong idipl, qlonglong mrsem, const QVariant& chargee) {
        return avancerVersion(c, QStringLiteral("VrelInscriptionSemestre"), QStringLiteral("imrsemVersion"),
                              {{QStringLiteral("idiplNumero"), idipl}, {QStringLiteral("mrsemKey"), mrsem}}, chargee);
    };
    // Run by a procedure that loaded nothing: the rows move on unchecked.
    if (Imbrication::appelImbrique()) {
        for (auto e = parEtudiant.cbegin(); e != parEtudiant.cend(); ++e)
            for (const qlonglong mrsem : e.value())
                avancer(e.key(), mrsem, QVariant());
        return;
    }
    // The chain is required even when no student is given; the refusal then names student 0.
    if (c.isEmpty(QStringLiteral("versionchaine")))
        refuserSansChaine(c, parEtudiant.isEmpty() ? 0 : parEtudiant.firstKey());
    const QString table = c.table(QStringLiteral("VrelInscriptionSemestre"));
    QHash<QPair<qlonglong, qlonglong>, qlonglong> versions;
    // Each item is three numbers: "12$7$3$$" holds student 12, semester 7, version 3, and the last
    // "$" closes the chain.
    const auto items = lireChaine(c, c.text(QStringLiteral("versionchaine")), 3, 20945, QStringLiteral("Chaine mal formee : versionchaine"));
    for (const auto& i : items) {
        versions.insert({i.value(0), i.value(1)}, i.value(2));
        // A semester registration the window loaded and another user removed since.
        if (parEtudiant.contains(i.value(0)) &&
            c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?").arg(table), {i.value(0), i.value(1)}).isEmpty())
            c.refuse(20942, QStringLiteral("L'inscription au semestre de %1 a été retirée par un autre utilisateur depuis son chargement : rien n'est "
                                           "enregistré. Rechargez puis enregistrez de nouveau.")
                                .arg(nomEtNumero(c, i.value(0))));
    }
    QSet<QPair<qlonglong, qlonglong>> avances;
    for (auto e = parEtudiant.cbegin(); e != parEtudiant.cend(); ++e)
        for (const qlonglong mrsem : e.value()) {
            // A semester the student is not registered to: the save's own check names it.
            if (c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?").arg(table), {e.key(), mrsem}).isEmpty())
                continue;
            // The row exists but the window did not send it, for instance because it was
            // registered after the load: there is no version to compare, so the save is refused.
            if (!versions.contains({e.key(), mrsem}))
                refuserSansChaine(c, e.key());
            if (!avancer(e.key(), mrsem, versions.value({e.key(), mrsem})))
                c.refuse(20942, (change.isEmpty() ? QStringLiteral("Les résultats de %1 ont été modifiés") : change).arg(nomEtNumero(c, e.key()))
                                    + QStringLiteral(" par un autre utilisateur depuis leur chargement : rien n'est enregistré. Rechargez puis enregistrez de nouveau."));
            avances.insert({e.key(), mrsem});
        }
    // The chain given back as the window now holds it, so that it saves on from there.
    QString rendue;
    // Rows moved on here get their version plus one, the others keep theirs: "12$7$3$" comes back
    // as "12$7$4$". Without this the window's next save would be refused as stale.
    for (const auto& i : items)
        rendue += QStringLiteral("%1$%2$%3$").arg(i.value(0)).arg(i.value(1)).arg(i.value(2) + (avances.contains({i.value(0), i.value(1)}) ? 1 : 0));
    c.setOutput(QStringLiteral("versionchaine"), rendue + QLatin1Char('$'));
}

void ecrireSousLesVersions(database::ProcedureContext& c, const QList<qlonglong>& etudiants, qlonglong fannKey, qlonglong parite,
                           const std::function<void()>& ecrire)
{
    // Taken before the write, this list serves twice: it names the rows to check, and it tells
    // afterwards which registrations are new.
    QMap<qlonglong, QList<qlonglong>> avant;
    for (const qlonglong idipl : etudiants)
        avant.insert(idipl, semestresDeParite(c, idipl, fannKey, parite));
    // Must come before ecrire(): a stale version refuses the save while nothing of it has been
    // written.
    avancerVersionsDesSemestres(c, avant, QStringLiteral("Les inscriptions de %1 ont été modifiées"));
    {
        // While this object lives, version calls made inside ecrire() return at once, so a row is
        // not moved on twice. The braces end it before the test that follows, which must see the
        // state of the caller.
        const Imbrication sous(Imbrication::Sauvegarde);
        ecrire();
    }
    // In these two cases no chain was checked or given back, so there is none to extend.
    if (Imbrication::sousUneSauvegarde() || Imbrication::appelImbrique())
        return;
    // The semester registrations this save made: the window had none to load.
    QString rendue = c.outputs().value(QStringLiteral("versionchaine")).toString();
    // Drops the closing "$" so that new items can follow; it is put back at the end. If student 12
    // had semester 7 and now has 7 and 9, "12$7$4$$" becomes "12$7$4$12$9$0$$" when the new row
    // has no version yet.
    rendue.chop(1);
    const QString table = c.table(QStringLiteral("VrelInscriptionSemestre"));
    for (const qlonglong idipl : etudiants)
        for (const qlonglong mrsem : semestresDeParite(c, idipl, fannKey, parite))
            if (!avant.value(idipl).contains(mrsem))
                rendue += QStringLiteral("%1$%2$%3$").arg(idipl).arg(mrsem).arg(
                    c.scalar(QStringLiteral("SELECT COALESCE(IMRSEM_VERSION, 0) FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?").arg(table), {idipl, mrsem})
                        .toLongLong());
    c.setOutput(QStringLiteral("versionchaine"), rendue + QLatin1Char('$'));
}

// Moves the versions on with no chain to check, so that windows which loaded these rows earlier
// are refused when they save. A negative `parite` takes the student's semesters of all years, and
// `fannKey` is then not used.
void avancerSansControle(database::ProcedureContext& c, const QList<qlonglong>& etudiants, qlonglong fannKey, qlonglong parite)
{
    if (Imbrication::sousUneSauvegarde())
        return;
    for (const qlonglong idipl : etudiants)
        for (const qlonglong mrsem : parite < 0 ? semestresInscrits(c, idipl) : semestresDeParite(c, idipl, fannKey, parite))
            avancerVersion(c, QStringLiteral("VrelInscriptionSemestre"), QStringLiteral("imrsemVersion"),
                           {{QStringLiteral("idiplNumero"), idipl}, {QStringLiteral("mrsemKey"), mrsem}}, QVariant());
}

} // namespace orvanel
