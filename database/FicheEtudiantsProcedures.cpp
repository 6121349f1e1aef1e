#include "database/Schema.h"

#include <QStringList>

namespace orvanel {

// The user's export rows are replaced by those of the chained students: each item of the chain
// is a student number and a history number, both "$"-terminated, and one more "$" closes it.
void registerFicheEtudiantsProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsXdossier"), [](database::ProcedureContext& c) {
        if (c.isEmpty(QStringLiteral("dlogkey")))
            c.refuse(20061, QStringLiteral("Exportation sans utilisateur"));
        const qlonglong dlogKey = c.integer(QStringLiteral("dlogkey"));
        const QString chaine = c.text(QStringLiteral("etudchaine"));
        if (!chaine.isEmpty() && !chaine.endsWith(QLatin1String("$$")) && chaine != QLatin1String("$"))
            c.refuse(20062, QStringLiteral("Liste d'etudiants mal formee"));
        QStringList champs = chaine.split(QLatin1Char('$'));
        // "a$b$$" splits into a, b, "", "": the last two are the closing marks.
        while (!champs.isEmpty() && champs.last().isEmpty())
            champs.removeLast();
        if (champs.size() % 2 != 0)
            c.refuse(20062, QStringLiteral("Liste d'etudiants mal formee"));

        const auto& source = c.model().entityOrThrow(QStringLiteral("VrelInscriptionEtudiant"));
        const auto& cible = c.model().entityOrThrow(QStringLiteral("VrelExportationDossier"));
        const QString tableSource = c.database().qualifierFor(source.nameSpace) + QLatin1Char('.') + source.table;
        const QString tableCible = c.database().qualifierFor(cible.nameSpace) + QLatin1Char('.') + cible.table;
        c.exec(QStringLiteral("DELETE FROM %1 WHERE DLOG_KEY = ?").arg(tableCible), {dlogKey});
        for (qsizetype i = 0; i + 1 < champs.size(); i += 2) {
            const auto rows = c.rows(QStringLiteral("SELECT IDIPL_NUMERO, ADR_NOM, ADR_PRENOM, RES_CODE, IDIPL_TYPE_INSCRIPTION, "
                                                    "IDIPL_ANNEE_SUIVIE, FGRA_CODE, FDIP_ABREVIATION, FSPN_KEY FROM %1 "
                                                    "WHERE FANN_KEY = ? AND ETUD_NUMERO = ? AND HIST_NUMERO = ?")
                                         .arg(tableSource),
                                     {c.integer(QStringLiteral("fannkey")), champs[i].toLongLong(), champs[i + 1].toLongLong()});
            for (const QVariantList& row : rows)
                c.insert(QStringLiteral("VrelExportationDossier"),
                         {{QStringLiteral("dlogKey"), dlogKey},
                          {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))},
                          {QStringLiteral("fspnKey"), row.value(8)},
                          {QStringLiteral("idiplAnnee"), c.argument(QStringLiteral("idiplannee"))},
                          {QStringLiteral("idiplNumero"), row.value(0)},
                          {QStringLiteral("etudNumero"), champs[i].toLongLong()},
                          {QStringLiteral("histNumero"), champs[i + 1].toLongLong()},
                          {QStringLiteral("adrNom"), row.value(1)},
                          {QStringLiteral("adrPrenom"), row.value(2)},
                          {QStringLiteral("resCode"), row.value(3)},
                          {QStringLiteral("idiplTypeInscription"), row.value(4)},
                          {QStringLiteral("idiplAnneeSuivie"), row.value(5)},
                          {QStringLiteral("fgraCode"), row.value(6)},
                          {QStringLiteral("fdipAbreviation"), row.value(7)}});
        }
    });
}

} // namespace orvanel
