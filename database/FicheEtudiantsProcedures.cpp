/*
 * Registers three procedures on student registrations, and all three read the registration table.
 * The first rebuilds a user's export rows from a chain of students. The second merges the
 * registrations of an unidentified student into that of a known one, table by table. The third
 * moves a registration back across a diploma substitution. Each makes its own checks before its
 * first write, so a refused request has changed nothing.
 */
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
        // Three forms pass: an empty text, a lone "$", and a text that ends in "$$". The first two
        // name no student and simply clear the user's export.
        if (!chaine.isEmpty() && !chaine.endsWith(QLatin1String("$$")) && chaine != QLatin1String("$"))
            c.refuse(20062, QStringLiteral("Liste d'etudiants mal formee"));
        QStringList champs = chaine.split(QLatin1Char('$'));
        // "a$b$$" splits into a, b, "", "": the last two are the closing marks.
        while (!champs.isEmpty() && champs.last().isEmpty())
            champs.removeLast();
        // The fields go in pairs: "12$3$45$$" leaves 12, 3 and 45, where the last student has no
        // history number, and is refused.
        if (champs.size() % 2 != 0)
            c.refuse(20062, QStringLiteral("Liste d'etudiants mal formee"));

        // The statements below are raw SQL, so each table name is written with the qualifier of
        // its entity's name space.
        const auto& source = c.model().entityOrThrow(QStringLiteral("VrelInscriptionEtudiant"));
        const auto& cible = c.model().entityOrThrow(QStringLiteral("VrelExportationDossier"));
        const QString tableSource = c.database().qualifierFor(source.nameSpace) + QLatin1Char('.') + source.table;
        const QString tableCible = c.database().qualifierFor(cible.nameSpace) + QLatin1Char('.') + cible.table;
        // All the user's rows go, whatever their year. This must come before the insertions, or it
        // would delete the new rows as well.
        c.exec(QStringLiteral("DELETE FROM %1 WHERE DLOG_KEY = ?").arg(tableCible), {dlogKey});
        for (qsizetype i = 0; i + 1 < champs.size(); i += 2) {
            // A pair without a registration in the year adds no row, and one with several
            // registrations adds a row for each.
            const auto rows = c.rows(QStringLiteral("SELECT IDIPL_NUMERO, ADR_NOM, ADR_PRENOM, RES_CODE, IDIPL_TYPE_INSCRIPTION, "
                                                    "IDIPL_ANNEE_SUIVIE, FGRA_CODE, FDIP_ABREVIATION, FSPN_KEY FROM %1 "
                                                    "WHERE FANN_KEY = ? AND ETUD_NUMERO = ? AND HIST_NUMERO = ?")
                                         .arg(tableSource),
                                     {c.integer(QStringLiteral("fannkey")), champs[i].toLongLong(), champs[i + 1].toLongLong()});
            // The values are taken by position in the SELECT, from 0 for IDIPL_NUMERO to 8 for
            // FSPN_KEY, so the column list and these indexes must change together.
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

    // Merges the unidentified registrations (type '9') of one student number into a known
    // registration of the same year. For each of them the items held on both sides are settled
    // first, the remaining rows are then moved, and the emptied registration is deleted last.
    r.add(QStringLiteral("pLmdUpdIetudiant"), [](database::ProcedureContext& c) {
        for (const char* a : {"etudnumero", "idiplnumero", "ietudnumero", "fannkey"})
            if (c.isEmpty(QLatin1String(a)))
                c.refuse(20063, QStringLiteral("Identification incomplete"));
        const qlonglong etudNumero = c.integer(QStringLiteral("etudnumero")), idiplNumero = c.integer(QStringLiteral("idiplnumero"));
        const qlonglong inconnu = c.integer(QStringLiteral("ietudnumero")), annee = c.integer(QStringLiteral("fannkey"));
        const QString inscriptions = c.table(QStringLiteral("VrelInscriptionEtudiant"));
        const auto connue = c.rows(QStringLiteral("SELECT ETUD_NUMERO, FSPN_KEY, IDIPL_ANNEE_SUIVIE, IDIPL_TYPE_INSCRIPTION FROM %1 "
                                                  "WHERE IDIPL_NUMERO = ? AND FANN_KEY = ?")
                                       .arg(inscriptions),
                                   {idiplNumero, annee});
        // The registration must exist in the year and belong to the student given. The emptiness
        // test comes first because first() needs a row, here and in the checks below.
        if (connue.isEmpty() || connue.first().value(0).toLongLong() != etudNumero)
            c.refuse(20064, QStringLiteral("Inscription de l'etudiant connu introuvable"));
        // Two unidentified registrations would merge into one that nobody knows either.
        if (connue.first().value(3).toString().trimmed() == QLatin1String("9"))
            c.refuse(20065, QStringLiteral("L'inscription choisie n'est pas identifiee"));
        if (etudNumero == inconnu)
            c.refuse(20066, QStringLiteral("L'etudiant inconnu ne peut etre identifie a lui-meme"));
        // One number may have several unidentified registrations in the year; all of them are
        // merged.
        const auto inconnues = c.rows(QStringLiteral("SELECT IDIPL_NUMERO, FSPN_KEY, IDIPL_ANNEE_SUIVIE FROM %1 "
                                                     "WHERE ETUD_NUMERO = ? AND FANN_KEY = ? AND IDIPL_TYPE_INSCRIPTION = '9'")
                                          .arg(inscriptions),
                                      {inconnu, annee});
        if (inconnues.isEmpty())
            c.refuse(20067, QStringLiteral("Aucune inscription inconnue pour ce numero"));
        // Each one must share the known registration's specialisation and year of study. The loop
        // finishes before the first write, so a single mismatch stops the whole merge.
        for (const QVariantList& i : inconnues)
            if (i.value(1).toLongLong() != connue.first().value(1).toLongLong() || i.value(2).toLongLong() != connue.first().value(2).toLongLong())
                c.refuse(20068, QStringLiteral("Les inscriptions ne sont pas du meme grade"));

        // The known registration takes the items it does not hold yet. Where both hold one, the
        // known row stays and takes the unidentified row's values where its own are empty: marks
        // entered before the student was identified are not lost.
        struct Niveau {
            const char* entite;
            QStringList item; // the columns that name the item within a registration
        };
        // Each table here has an IDIPL_NUMERO column. A table of items missing from this list
        // would keep rows that point to a registration deleted at the end.
        const Niveau niveaux[] = {{"VrelInscriptionSemestre", {"MRSEM_KEY"}},    {"VrelInscriptionUe", {"MRUE_KEY"}},
                                  {"VrelInscriptionUeConserve", {"MRUE_KEY"}},   {"VrelInscriptionUeX", {"MUX_KEY"}},
                                  {"VrelInscriptionEc", {"MREC_KEY"}},           {"VrelInscriptionEcConserve", {"MREC_KEY"}},
                                  {"VrelInscriptionEcCarte", {"MREC_KEY"}},      {"VrelInscriptionEcRemplace", {"MREC_KEY_NEW"}},
                                  {"VrelInscriptionEcPatrimoine", {"MREC_KEY"}}, {"VrelInscriptionEcFormule", {"MREC_KEY"}},
                                  {"VrelInscriptionAp", {"MRAP_KEY"}},           {"VrelInscriptionElt", {"MEC_KEY", "EELT_CODE"}}};
        for (const QVariantList& i : inconnues) {
            const QVariant source = i.value(0);
            for (const Niveau& n : niveaux) {
                const QString table = c.table(QLatin1String(n.entite));
                // One column gives "MREC_KEY = ?"; two give "MEC_KEY = ? AND EELT_CODE = ?". The
                // bound values must follow the order of item.
                const QString egalites = n.item.join(QLatin1String(" = ? AND ")) + QLatin1String(" = ?");
                QStringList valeurs; // the columns that hold the item's data
                // The key, the registration number and the item columns identify the known row and
                // must not be overwritten, so they are left out.
                for (const auto& a : c.model().entityOrThrow(QLatin1String(n.entite)).attributes)
                    if (!a.primaryKey && a.column != QLatin1String("IDIPL_NUMERO") && !n.item.contains(a.column))
                        valeurs << a.column;
                // Goes through the items the known registration already holds. deja contains the
                // item's values in the order of item, so it can be appended to the binds right
                // after the registration number.
                for (const QVariantList& deja : c.rows(QStringLiteral("SELECT %1 FROM %2 WHERE IDIPL_NUMERO = ?").arg(n.item.join(QLatin1Char(',')), table), {idiplNumero})) {
                    const auto autre = c.rows(QStringLiteral("SELECT %1 FROM %2 WHERE IDIPL_NUMERO = ? AND %3").arg(valeurs.join(QLatin1Char(',')), table, egalites),
                                              QVariantList{source} + deja);
                    // The item exists on the known side only, so there is nothing to settle.
                    if (autre.isEmpty())
                        continue;
                    // Same columns in the same order as for the other row, so that index k means
                    // the same column in both.
                    const auto garde = c.rows(QStringLiteral("SELECT %1 FROM %2 WHERE IDIPL_NUMERO = ? AND %3").arg(valeurs.join(QLatin1Char(',')), table, egalites),
                                              QVariantList{idiplNumero} + deja);
                    QStringList affectations;
                    QVariantList binds;
                    for (qsizetype k = 0; k < valeurs.size(); ++k) {
                        const QVariant& mien = garde.first().value(k);
                        // Null and empty text count as empty, but 0 is a value. A known null
                        // against 12.5 takes 12.5, while a known 0 stays 0.
                        if ((mien.isNull() || mien.toString().isEmpty()) && !autre.first().value(k).isNull()) {
                            affectations << valeurs[k] + QLatin1String(" = ?");
                            binds << autre.first().value(k);
                        }
                    }
                    // The values to keep are already in memory, so the unidentified row can go. If
                    // it stayed, the move after this loop would give the known registration the
                    // same item twice.
                    c.exec(QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = ? AND %2").arg(table, egalites), QVariantList{source} + deja);
                    // With nothing to take over, the SET list would be empty and the statement
                    // invalid.
                    if (!affectations.isEmpty())
                        c.exec(QStringLiteral("UPDATE %1 SET %2 WHERE IDIPL_NUMERO = ? AND %3").arg(table, affectations.join(QLatin1String(", ")), egalites),
                               binds + QVariantList{idiplNumero} + deja);
                }
                // Only items the known registration lacked are left, and they change owner. When
                // there are several unidentified registrations, the next one is compared with
                // these moved rows too, since the known items are read again each time.
                c.exec(QStringLiteral("UPDATE %1 SET IDIPL_NUMERO = ? WHERE IDIPL_NUMERO = ?").arg(table), {idiplNumero, source});
            }
            // Elements of earlier years carried into the unidentified registration follow it.
            c.exec(QStringLiteral("UPDATE %1 SET IDIPL_NUMERO_TO = ? WHERE IDIPL_NUMERO_TO = ?").arg(c.table(QStringLiteral("VrelInscriptionEcPatrimoine"))),
                   {idiplNumero, source});
            // Deleted last, once the rows of the listed tables no longer refer to it.
            c.exec(QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = ?").arg(inscriptions), {source});
        }
    });

    // Returns a registration to the diploma it was substituted from. "from" and "to" follow the
    // substitution row, so the move runs the other way: the registration is looked for under "to"
    // and ends under "from".
    r.add(QStringLiteral("pLmdUpdIetudiantSwap"), [](database::ProcedureContext& c) {
        for (const char* a : {"idiplnumero", "fspnkeyfrom", "idiplniveaufrom", "fspnkeyto", "idiplniveauto", "fannkey"})
            if (c.isEmpty(QLatin1String(a)))
                c.refuse(20069, QStringLiteral("Recuperation incomplete"));
        const QVariant annee = c.argument(QStringLiteral("fannkey"));
        const QVariant speFrom = c.argument(QStringLiteral("fspnkeyfrom")), niveauFrom = c.argument(QStringLiteral("idiplniveaufrom"));
        const QVariant speTo = c.argument(QStringLiteral("fspnkeyto")), niveauTo = c.argument(QStringLiteral("idiplniveauto"));
        // The move needs a substitution recorded for this year with exactly these two
        // specialisations and levels.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FANN_KEY = ? AND FSPN_KEY_FROM = ? AND FHAB_NIVEAU_FROM = ? "
                                    "AND FSPN_KEY_TO = ? AND FHAB_NIVEAU_TO = ?")
                         .arg(c.table(QStringLiteral("VrelMaquetteSubstitution"))),
                     {annee, speFrom, niveauFrom, speTo, niveauTo})
                .toLongLong()
            == 0)
            c.refuse(20070, QStringLiteral("Aucune substitution entre ces diplomes cette annee"));
        const QString inscriptions = c.table(QStringLiteral("VrelInscriptionEtudiant"));
        const QVariant idiplNumero = c.argument(QStringLiteral("idiplnumero"));
        // The registration must still be in the substitute diploma. When the two diplomas differ,
        // a call repeated after the move finds nothing here and is refused.
        if (c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE IDIPL_NUMERO = ? AND FANN_KEY = ? AND FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = ?").arg(inscriptions),
                   {idiplNumero, annee, speTo, niveauTo})
                .isEmpty())
            c.refuse(20071, QStringLiteral("Inscription introuvable dans le diplome de substitution"));
        // The registration carries its diploma's grade, domain and abbreviation.
        const auto diplome = c.rows(QStringLiteral("SELECT d.FGRA_CODE, d.FDOM_CODE, d.FDIP_ABREVIATION FROM %1 s JOIN %2 d ON d.FDIP_CODE = s.FDIP_CODE "
                                                   "WHERE s.FSPN_KEY = ?")
                                        .arg(c.table(QStringLiteral("VrelFormationSpecialisation")), c.table(QStringLiteral("VrelFormationDiplome"))),
                                    {speFrom});
        // The join gives no row when the specialisation is unknown or its diploma is missing; the
        // update needs the three values, so it stops here.
        if (diplome.isEmpty())
            c.refuse(20072, QStringLiteral("Diplome de destination inconnu"));
        // Only the registration row changes. It keeps its number, so rows that refer to it by
        // IDIPL_NUMERO stay attached.
        c.exec(QStringLiteral("UPDATE %1 SET FSPN_KEY = ?, IDIPL_ANNEE_SUIVIE = ?, FGRA_CODE = ?, FDOM_CODE = ?, FDIP_ABREVIATION = ? WHERE IDIPL_NUMERO = ?")
                   .arg(inscriptions),
               {speFrom, niveauFrom, diplome.first().value(0), diplome.first().value(1), diplome.first().value(2), idiplNumero});
    });
}

} // namespace orvanel
