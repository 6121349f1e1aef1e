// The registrations made from the grids: a student to a track's semester, the students of an odd
// semester to the next one, and a student to an element outside his track.
#include "database/core/SauvegardesPartagees.h"
#include "database/core/VersionsSemestres.h"
#include "database/core/ChainesProcedures.h"
#include "database/core/ElementsExamen.h"
#include "database/core/NomEtudiant.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

// The students of a "$" chain ("12$15$$").
QList<qlonglong> etudiantsDeChaine(ProcedureContext& c, const QString& chaine)
{
    QList<qlonglong> etudiants;
    for (const auto& item : lireChaine(c, chaine, 1, 20721, QStringLiteral("Liste d'etudiants mal formee")))
        etudiants << item.first();
    return etudiants;
}

// The semester block of a track placement of the year, with its semester number.
struct Placement {
    QVariant bloc, ordre, parcours;
    // What a registration to the block brings: each unit with each of its elements not chosen by
    // the students (none: the unit alone), read once for all the students of a call.
    QList<QVariantList> elements;
};

// The elements nobody chooses: those of a type without choice, and those without a type (which no
// choice grid shows).
void lireElements(ProcedureContext& c, Placement& p, const QVariant& annee)
{
    p.elements = c.rows(QStringLiteral("SELECT ru.MRUE_KEY, re.MREC_KEY FROM %1 ru "
                                       "LEFT JOIN %2 re ON re.MUE_KEY = ru.MUE_KEY AND re.FANN_KEY = ru.FANN_KEY "
                                       "AND (re.MTEC_CODE IS NULL OR re.MTEC_CODE NOT IN (SELECT MTEC_CODE FROM %3 WHERE MTEC_CHOIX = 'O')) "
                                       "WHERE ru.MSEM_KEY = ? AND ru.FANN_KEY = ? ORDER BY ru.MRUE_KEY, re.MREC_KEY")
                            .arg(c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteRepartitionEc"), c.table("VrelMaquetteTypeEc")),
                        {p.bloc, annee});
}

Placement placement(ProcedureContext& c, const QVariant& mrsem, const QVariant& annee)
{
    const auto r = c.rows(QStringLiteral("SELECT rs.MSEM_KEY, s.MSEM_ORDRE, rs.MPAR_KEY FROM %1 rs JOIN %2 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                         "WHERE rs.MRSEM_KEY = ? AND rs.FANN_KEY = ?")
                              .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteSemestre")),
                          {mrsem, annee});
    if (r.isEmpty())
        database::noDataFound(QStringLiteral("VREL_MAQUETTE_REPARTITION_SEM"));
    return {r.first().value(0), r.first().value(1), r.first().value(2)};
}

int parite(ProcedureContext& c)
{
    if (c.isEmpty(QStringLiteral("msemordre")) || c.integer(QStringLiteral("msemordre")) < 1)
        c.refuse(20722, QStringLiteral("Semestre invalide"));
    return int(c.integer(QStringLiteral("msemordre")) % 2);
}

// "number - NAME Firstname" of each student, read before any write: once a statement has failed,
// PostgreSQL reads nothing more in the transaction.
QHash<qlonglong, QString> identites(ProcedureContext& c, const QList<qlonglong>& etudiants)
{
    QHash<qlonglong, QString> out;
    for (qsizetype debut = 0; debut < etudiants.size(); debut += 500) {
        const QList<qlonglong> part = etudiants.mid(debut, 500);
        QVariantList valeurs;
        for (qlonglong e : part)
            valeurs << e;
        for (const auto& r : c.rows(QStringLiteral("SELECT IDIPL_NUMERO, ETUD_NUMERO, ADR_NOM, ADR_PRENOM FROM %1 WHERE IDIPL_NUMERO IN (%2)")
                                        .arg(c.table("VrelInscriptionEtudiant"), database::bindMarks(part.size())),
                                    valeurs))
            out.insert(r.value(0).toLongLong(), QStringLiteral("%1 - %2 %3").arg(foundation::displayText(r.value(1)), foundation::displayText(r.value(2)),
                                                                                 foundation::displayText(r.value(3))));
    }
    return out;
}

// The login who registered the student to the semester block, as the grids' audit entry
// ("idipl-mrsem", added with the registration in its transaction) names him.
QString auteurInscription(ProcedureContext& c, qlonglong etudiant, const QVariant& mrsem)
{
    const QString journal = c.table("VrelDroitMouchard");
    const auto r = c.rows(QStringLiteral("SELECT l.DLOG_LOGIN FROM %1 m JOIN %2 l ON l.DLOG_KEY = m.DLOG_KEY WHERE m.DMOU_KEY = "
                                         "(SELECT MAX(DMOU_KEY) FROM %1 WHERE DMOU_TABLE = ? AND DMOU_OPERATION = 'AJOUTER' AND DMOU_ENREGISTREMENT = ?)")
                              .arg(journal, c.table("VrelDroitLogin")),
                          {QStringLiteral("VREL_INSCRIPTION_SEMESTRE"), QStringLiteral("%1-%2").arg(etudiant).arg(foundation::displayText(mrsem))});
    if (r.isEmpty() || foundation::isEmptyValue(r.first().value(0)))
        return QStringLiteral("un autre utilisateur");
    return r.first().value(0).toString();
}

// The unit and element registrations run as the registration sheet's procedures do them, with
// what comes with them, inside the caller's transaction.
void appeler(ProcedureContext& c, const QString& procedure, const QVariantMap& arguments)
{
    const orm::Procedure* p = c.model().procedure(procedure);
    const database::ProcedureFunction* f = standardProcedures().find(procedure);
    if (!p || !f)
        c.refuse(20730, QStringLiteral("Procedure introuvable : %1").arg(procedure));
    ProcedureContext appel(c.database(), *p, arguments);
    const Imbrication imbrique(Imbrication::Appel);
    (*f)(appel);
}

// Registers the student to the semester block, to its units and to their elements that the student
// does not choose; what he already has stays as it is, with the examination elements it lacks.
void inscrireAuSemestre(ProcedureContext& c, qlonglong etudiant, const QVariant& mrsem, const Placement& p, const QVariant& annee, int par)
{
    // Another user registering the same student at the same moment: his registration is waited
    // for, then this one is refused in words rather than by the unique key.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?").arg(c.table("VrelInscriptionSemestre")),
                 {etudiant, mrsem})
            .toLongLong()
            == 0
        && !c.insertUnlessPresent(QStringLiteral("VrelInscriptionSemestre"), {{QStringLiteral("idiplNumero"), etudiant},
                                                                              {QStringLiteral("mrsemKey"), mrsem},
                                                                              {QStringLiteral("fannKey"), annee},
                                                                              {QStringLiteral("imrsemDispense"), 0}}))
        c.refuse(20734, QStringLiteral("%1 est déjà inscrit à ce semestre : %2 vient de l'inscrire en même temps. "
                                       "Rechargez la grille pour voir son inscription.")
                            .arg(nomEtNumero(c, etudiant), auteurInscription(c, etudiant, mrsem)));
    const QVariantMap commun{{QStringLiteral("idiplnumero"), etudiant}, {QStringLiteral("msemordre"), par}, {QStringLiteral("fannkey"), annee},
                             {QStringLiteral("etat"), 1}};
    for (const auto& e : p.elements) {
        QVariantMap a = commun;
        a.insert(QStringLiteral("mruekey"), e.value(0));
        if (foundation::isEmptyValue(e.value(1))) {
            a.insert(QStringLiteral("imruedispense"), 0);
            appeler(c, QStringLiteral("pLmdInsIue"), a);
        } else {
            a.insert(QStringLiteral("mreckey"), e.value(1));
            a.insert(QStringLiteral("imrecdispense"), 0);
            appeler(c, QStringLiteral("pLmdInsIec"), a);
        }
    }
    // Elements he already had, chosen ones included, get what their formulas named since.
    completerElementsExamen(c, etudiant, p.bloc, annee);
}

// The registrations of the block's units go with their elements, then the semester's.
void desinscrireDuSemestre(ProcedureContext& c, qlonglong etudiant, const QVariant& mrsem, const Placement& p, const QVariant& annee, int par)
{
    const auto semestre = c.rows(QStringLiteral("SELECT IMRSEM_ETAT, IMRSEM_DISPENSE FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?").arg(c.table("VrelInscriptionSemestre")),
                                 {etudiant, mrsem});
    if (semestre.isEmpty())
        database::noDataFound(QStringLiteral("VREL_INSCRIPTION_SEMESTRE"));
    // A semester the jury validated is not taken apart by a click of the grid; its units and
    // elements the database itself keeps.
    if (semestre.first().value(0).toInt() > 0 && semestre.first().value(1).toInt() != c.model().entityOrThrow(QStringLiteral("VrelInscriptionSemestre")).carriedCode)
        c.refuse(20736, QStringLiteral("Le semestre de %1 a été validé par le jury : il ne peut pas être désinscrit.").arg(nomEtNumero(c, etudiant)));
    for (const auto& u : c.rows(QStringLiteral("SELECT i.MRUE_KEY FROM %1 i JOIN %2 ru ON ru.MRUE_KEY = i.MRUE_KEY WHERE i.IDIPL_NUMERO = ? "
                                               "AND ru.MSEM_KEY = ? AND ru.FANN_KEY = ?")
                                    .arg(c.table("VrelInscriptionUe"), c.table("VrelMaquetteRepartitionUe")),
                                {etudiant, p.bloc, annee}))
        appeler(c, QStringLiteral("pLmdInsIue"), {{QStringLiteral("idiplnumero"), etudiant}, {QStringLiteral("mruekey"), u.value(0)},
                                                  {QStringLiteral("msemordre"), par}, {QStringLiteral("fannkey"), annee}, {QStringLiteral("etat"), 0}});
    c.exec(QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?").arg(c.table("VrelInscriptionSemestre")), {etudiant, mrsem});
}

void exigerEtudiant(ProcedureContext& c, qlonglong etudiant)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDIPL_NUMERO = ?").arg(c.table("VrelInscriptionEtudiant")), {etudiant}).toLongLong() == 0)
        c.refuse(20723, QStringLiteral("Etudiant inconnu : %1").arg(etudiant));
}

} // namespace

void registerInscriptionsGrillesProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsIsemestre"), [](ProcedureContext& c) {
        const QVariant mrsem = c.argument(QStringLiteral("mrsemkey"));
        const QVariant annee = c.argument(QStringLiteral("fannkey"));
        if (foundation::isEmptyValue(mrsem) || foundation::isEmptyValue(annee))
            c.refuse(20720, QStringLiteral("Parcours ou annee manquant"));
        const int par = parite(c);
        Placement p = placement(c, mrsem, annee);
        const bool inscrire = c.integer(QStringLiteral("etat")) == 1;
        if (inscrire)
            lireElements(c, p, annee);
        if (!c.isEmpty(QStringLiteral("idiplchaine"))) {
            if (!inscrire)
                c.refuse(20724, QStringLiteral("Une liste d'etudiants ne s'inscrit qu'avec etat 1"));
            // All or none: the first student refused stops the whole list, and is named.
            const QList<qlonglong> etudiants = etudiantsDeChaine(c, c.text(QStringLiteral("idiplchaine")));
            const QHash<qlonglong, QString> noms = identites(c, etudiants);
            for (qlonglong etudiant : etudiants) {
                if (!noms.contains(etudiant))
                    c.refuse(20723, QStringLiteral("Etudiant inconnu : %1").arg(etudiant));
                try {
                    inscrireAuSemestre(c, etudiant, mrsem, p, annee, par);
                } catch (const database::DatabaseError& e) {
                    if (e.text().startsWith(QLatin1String("ORA-20734")))
                        throw; // names him already
                    throw database::DatabaseError(QStringLiteral("%1 (Etudiant %2)").arg(e.text(), noms.value(etudiant)));
                }
            }
            return;
        }
        const qlonglong etudiant = c.integer(QStringLiteral("idiplnumero"));
        exigerEtudiant(c, etudiant);
        if (inscrire)
            inscrireAuSemestre(c, etudiant, mrsem, p, annee, par);
        else
            desinscrireDuSemestre(c, etudiant, mrsem, p, annee, par);
    });

    r.add(QStringLiteral("pLmdInsIsemestreDupliquer"), [](ProcedureContext& c) {
        const QVariant mrsem = c.argument(QStringLiteral("mrsemkey"));
        const QVariant annee = c.argument(QStringLiteral("fannkey"));
        if (foundation::isEmptyValue(mrsem) || foundation::isEmptyValue(annee))
            c.refuse(20720, QStringLiteral("Parcours ou annee manquant"));
        const Placement source = placement(c, mrsem, annee);
        if (source.ordre.toInt() % 2 == 0)
            c.refuse(20725, QStringLiteral("Il faut selectionner un Semestre IMPAIR !"));
        const int suivant = source.ordre.toInt() + 1;
        const auto cible = c.rows(QStringLiteral("SELECT rs.MRSEM_KEY FROM %1 rs JOIN %2 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                                 "WHERE rs.MPAR_KEY = ? AND rs.FANN_KEY = ? AND s.MSEM_ORDRE = ?")
                                      .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteSemestre")),
                                  {source.parcours, annee, suivant});
        if (cible.isEmpty())
            c.refuse(20726, QStringLiteral("Le parcours n'a pas de semestre %1").arg(suivant));
        const QVariant mrsemCible = cible.first().value(0);
        Placement p = placement(c, mrsemCible, annee);
        lireElements(c, p, annee);
        for (const auto& e : c.rows(QStringLiteral("SELECT IDIPL_NUMERO FROM %1 WHERE MRSEM_KEY = ? ORDER BY IDIPL_NUMERO").arg(c.table("VrelInscriptionSemestre")),
                                    {mrsem}))
            inscrireAuSemestre(c, e.value(0).toLongLong(), mrsemCible, p, annee, suivant % 2);
    });

    r.add(QStringLiteral("pLmdInsIecSpecial"), [](ProcedureContext& c) {
        const qlonglong etudiant = c.integer(QStringLiteral("idiplnumero"));
        const QVariant mrsem = c.argument(QStringLiteral("mrsemkey"));
        const QVariant mrue = c.argument(QStringLiteral("mruekey"));
        const QVariant mrec = c.argument(QStringLiteral("mreckey"));
        const QVariant annee = c.argument(QStringLiteral("fannkey"));
        for (const QVariant& v : {mrsem, mrue, mrec, annee})
            if (foundation::isEmptyValue(v))
                c.refuse(20727, QStringLiteral("Argument manquant"));
        parite(c);
        exigerEtudiant(c, etudiant);
        // The element must be one of the track's semester.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 rs JOIN %2 ru ON ru.MSEM_KEY = rs.MSEM_KEY AND ru.FANN_KEY = rs.FANN_KEY "
                                    "JOIN %3 re ON re.MUE_KEY = ru.MUE_KEY AND re.FANN_KEY = ru.FANN_KEY "
                                    "WHERE rs.MRSEM_KEY = ? AND ru.MRUE_KEY = ? AND re.MREC_KEY = ? AND rs.FANN_KEY = ?")
                         .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteRepartitionEc")),
                     {mrsem, mrue, mrec, annee})
                .toLongLong()
            == 0)
            c.refuse(20728, QStringLiteral("Cet E.C. n'est pas dans ce PARCOURS"));
        // Then as any registration of an element.
        appeler(c, QStringLiteral("pLmdInsIec"),
                {{QStringLiteral("idiplnumero"), etudiant}, {QStringLiteral("mruekey"), mrue}, {QStringLiteral("mreckey"), mrec},
                 {QStringLiteral("msemordre"), c.argument(QStringLiteral("msemordre"))}, {QStringLiteral("imrecdispense"), c.argument(QStringLiteral("imrecdispense"))},
                 {QStringLiteral("fannkey"), annee}, {QStringLiteral("etat"), c.argument(QStringLiteral("etat"))}});
    });

    // A registration to a track's semester or to one of its elements changes what the students'
    // jury rows stand on: it carries the versions of their semester registrations of the
    // half-year, and gives back those it makes.
    for (const char* nom : {"pLmdInsIsemestre", "pLmdInsIecSpecial"})
        r.add(QLatin1String(nom), [suite = *r.find(QLatin1String(nom))](ProcedureContext& c) {
            const QList<qlonglong> etudiants = c.isEmpty(QStringLiteral("idiplchaine")) ? QList<qlonglong>{c.integer(QStringLiteral("idiplnumero"))}
                                                                                         : etudiantsDeChaine(c, c.text(QStringLiteral("idiplchaine")));
            ecrireSousLesVersions(c, etudiants, c.integer(QStringLiteral("fannkey")), parite(c), [&] { suite(c); });
        });
}

} // namespace orvanel
