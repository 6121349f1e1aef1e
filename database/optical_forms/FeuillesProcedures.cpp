// The registration-wish sheets: the user's work rows of a print with the students recorded as
// printed, and the anonymous numbers of a year. Each call checks its arguments and the user's
// right before it writes, so that a refusal leaves the print's transaction as it found it.
#include "database/core/ChainesProcedures.h"
#include "database/core/DroitsAnnee.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

#include <QDateTime>
#include <QSet>

namespace orvanel {

namespace {

using database::ProcedureContext;

// Anonymous numbers count down from here: they keep to six digits, as the bar code's field does.
constexpr qlonglong kPremierAnonyme = 999999;

// On the shared server a login prints its own sheets only. The owner is not a login; the
// embedded file serves one user.
void verifierProprietaire(ProcedureContext& c, const QVariant& dlogKey)
{
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return;
    const auto moi = c.rows(QStringLiteral("SELECT DLOG_KEY FROM %1 WHERE lower(DLOG_LOGIN) = session_user").arg(c.table("VrelDroitLogin")));
    if (!moi.isEmpty() && moi.first().value(0).toLongLong() != dlogKey.toLongLong())
        c.refuse(20651, QStringLiteral("Les feuilles d'un autre utilisateur ne sont pas les votres !"));
}

void insererFeuilles(ProcedureContext& c)
{
    for (const char* a : {"mentkey", "dlogkey", "fannkey", "fspnkey", "idiplannee", "msemordre"})
        if (c.isEmpty(QLatin1String(a)))
            c.refuse(20650, QStringLiteral("Feuilles sans masque, utilisateur, annee, specialite, niveau ou semestre"));
    const qlonglong ment = c.integer("mentkey"), dlog = c.integer("dlogkey"), annee = c.integer("fannkey"), fspn = c.integer("fspnkey"),
                    niveau = c.integer("idiplannee"), semestre = c.integer("msemordre");
    verifierProprietaire(c, dlog);
    const auto masque = c.rows(QStringLiteral("SELECT FANN_KEY, FSPN_KEY, MSEM_ORDRE FROM %1 WHERE MENT_KEY = ?").arg(c.table("VrelMasqueEntete")), {ment});
    if (masque.isEmpty())
        c.refuse(20652, QStringLiteral("Masque inconnu : %1").arg(ment));
    if (masque.first().value(0).toLongLong() != annee || masque.first().value(1).toLongLong() != fspn ||
        masque.first().value(2).toLongLong() != semestre)
        c.refuse(20653, QStringLiteral("Le masque %1 n'est pas celui de ce diplome et de ce semestre").arg(ment));
    // The mask's prints are written as its own guards answer.
    verifierEcriture(c, QStringLiteral("VrelMasqueEdition"), {{QStringLiteral("mentKey"), ment}});

    const auto items = lireChaine(c, c.text("idiplchaine"), 1, 20654, QStringLiteral("Chaine des etudiants incorrecte"));
    struct Etudiant {
        qlonglong idipl;
        QVariantList ligne;
    };
    QList<Etudiant> etudiants;
    QSet<qlonglong> vus;
    const QString inscriptions = c.table("VrelInscriptionEtudiant");
    for (const auto& item : items) {
        const qlonglong idipl = item.first();
        if (vus.contains(idipl))
            continue;
        vus.insert(idipl);
        const auto r = c.rows(QStringLiteral("SELECT ETUD_NUMERO, ADR_NOM, ADR_PRENOM FROM %1 "
                                             "WHERE IDIPL_NUMERO = ? AND FANN_KEY = ? AND FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = ?")
                                  .arg(inscriptions),
                              {idipl, annee, fspn, niveau});
        if (r.isEmpty())
            c.refuse(20655, QStringLiteral("L'inscription %1 n'est pas de ce diplome").arg(idipl));
        etudiants << Etudiant{idipl, r.first()};
    }

    // The user's earlier rows go; other users' rows are theirs.
    c.exec(QStringLiteral("DELETE FROM %1 WHERE DLOG_KEY = ?").arg(c.table("VrelMasqueFeuilleOptique")), {dlog});
    const QString editions = c.table("VrelMasqueEdition");
    const QDateTime maintenant = QDateTime::currentDateTime();
    for (const Etudiant& e : etudiants) {
        c.insert(QStringLiteral("VrelMasqueFeuilleOptique"), {{QStringLiteral("dlogKey"), dlog},
                                                              {QStringLiteral("mentKey"), ment},
                                                              {QStringLiteral("idiplNumero"), e.idipl},
                                                              {QStringLiteral("etudNumero"), e.ligne.value(0)},
                                                              {QStringLiteral("adrNom"), e.ligne.value(1)},
                                                              {QStringLiteral("adrPrenom"), e.ligne.value(2)},
                                                              {QStringLiteral("fannKey"), annee},
                                                              {QStringLiteral("fspnKey"), fspn},
                                                              {QStringLiteral("idiplAnneeSuivie"), niveau},
                                                              {QStringLiteral("msemOrdre"), semestre}});
        if (c.exec(QStringLiteral("UPDATE %1 SET DLOG_KEY = ?, MEDI_DATE = ?, MEDI_NOMBRE = COALESCE(MEDI_NOMBRE, 0) + 1 "
                                  "WHERE MENT_KEY = ? AND IDIPL_NUMERO = ?")
                       .arg(editions),
                   {dlog, maintenant, ment, e.idipl}) == 0)
            c.insert(QStringLiteral("VrelMasqueEdition"), {{QStringLiteral("mentKey"), ment},
                                                           {QStringLiteral("idiplNumero"), e.idipl},
                                                           {QStringLiteral("dlogKey"), dlog},
                                                           {QStringLiteral("mediDate"), maintenant},
                                                           {QStringLiteral("mediNombre"), 1}});
    }
}

// The first of `pas` numbers, reserved for the year: a run never goes below 1, and two prints
// never share a number (the year's row is locked by its update until the print ends).
void recupererAnonymes(ProcedureContext& c)
{
    if (c.isEmpty("fannkey") || c.isEmpty("pas"))
        c.refuse(20656, QStringLiteral("Numeros anonymes sans annee ou sans nombre"));
    const qlonglong annee = c.integer("fannkey"), pas = c.integer("pas");
    if (pas < 0)
        c.refuse(20656, QStringLiteral("Nombre de feuilles anonymes negatif : %1").arg(pas));
    verifierEcriture(c, QStringLiteral("VrelMasqueAnonyme"), {{QStringLiteral("fannKey"), annee}});
    const QString compteurs = c.table("VrelMasqueAnonyme");
    qlonglong premier = kPremierAnonyme;
    if (c.exec(QStringLiteral("UPDATE %1 SET MANO_DERNIER = MANO_DERNIER WHERE FANN_KEY = ?").arg(compteurs), {annee}) > 0)
        premier = c.scalar(QStringLiteral("SELECT MANO_DERNIER FROM %1 WHERE FANN_KEY = ?").arg(compteurs), {annee}).toLongLong() - 1;
    if (premier - pas + 1 < 1)
        c.refuse(20657, QStringLiteral("Plus assez de numeros anonymes pour %1 feuille(s) (premier numero : %2)").arg(pas).arg(premier));
    if (pas > 0) {
        const qlonglong dernier = premier - pas + 1;
        if (c.exec(QStringLiteral("UPDATE %1 SET MANO_DERNIER = ? WHERE FANN_KEY = ?").arg(compteurs), {dernier, annee}) == 0)
            c.insert(QStringLiteral("VrelMasqueAnonyme"), {{QStringLiteral("fannKey"), annee}, {QStringLiteral("manoDernier"), dernier}});
    }
    c.setOutput(QStringLiteral("returnValue"), premier);
}

} // namespace

void registerFeuillesProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsMfeuille"), insererFeuilles);
    r.add(QStringLiteral("fLmdRecupMetudiant"), recupererAnonymes);
}

} // namespace orvanel
