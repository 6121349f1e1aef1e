/*
 * Keeps the miscellaneous lines of a semester's results and gives them to students. A line has a
 * level from 1 to 3, a semester block and a year; its fields are checked and trimmed in one place
 * before an insert or an update. Assignments arrive as one text per level, which is parsed into
 * records and applied student by student. A student's current line is found by level, year and
 * semester number, so these three must stay consistent between a line and its assignments. Saves
 * compare what the window or grid loaded with what is stored and refuse when they differ.
 */
#include "database/core/NomEtudiant.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

int niveau(ProcedureContext& c)
{
    // Blank text and text that is not a number leave ok false and are refused like 0 or 4. The
    // range of 1 to 3 matches the loop of pLmdInsIdiversGlobal: a line of another level could
    // never be assigned there.
    bool ok = false;
    const int n = c.text(QStringLiteral("mdivniveau")).trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 3)
        c.refuse(20950, QStringLiteral("Niveau de ligne invalide : %1").arg(c.text(QStringLiteral("mdivniveau"))));
    return n;
}

// The fields of a line, checked before it is written.
QVariantMap ligne(ProcedureContext& c)
{
    // Trimmed before the test, so a field of spaces counts as missing, and it is the trimmed text
    // that gets stored.
    const QString code = c.text(QStringLiteral("mdivcode")).trimmed();
    const QString libelle = c.text(QStringLiteral("mdivlibelle")).trimmed();
    const QString type = c.text(QStringLiteral("mdivtype")).trimmed();
    if (code.isEmpty() || libelle.isEmpty() || type.isEmpty())
        c.refuse(20951, QStringLiteral("Ligne sans code, libelle ou type"));
    if (c.isEmpty(QStringLiteral("msemkey")) || c.isEmpty(QStringLiteral("fannkey")))
        c.refuse(20952, QStringLiteral("Ligne sans semestre ou annee"));
    // The level is checked while the map is built, so a wrong one is refused after the other
    // fields but still before a write.
    return {{QStringLiteral("fannKey"), c.integer(QStringLiteral("fannkey"))},
            {QStringLiteral("msemKey"), c.integer(QStringLiteral("msemkey"))},
            {QStringLiteral("mdivNiveau"), niveau(c)},
            {QStringLiteral("mdivCode"), code},
            {QStringLiteral("mdivLibelle"), libelle},
            {QStringLiteral("mdivType"), type}};
}

// "idiplNumero$mdivKey$loaded$" records closed by one more "$": the line given, and the line the
// grid loaded (0 for none).
struct Affectation {
    // In mdiv, 0 means that the student's line is taken away and none given.
    qlonglong idipl, mdiv, chargee;
};

QList<Affectation> affectations(ProcedureContext& c, const QString& argument)
{
    // For "12$5$0$$" the split gives 12, 5, 0 and two empty fields. The first removal drops what
    // follows the last "$", the second the empty field left by the closing one, and three fields
    // remain. An empty text gives one empty field, which is dropped, hence no record.
    QStringList champs = c.text(argument).split(QLatin1Char('$'));
    if (!champs.isEmpty())
        champs.removeLast();
    if (!champs.isEmpty() && champs.last().isEmpty())
        champs.removeLast();
    // A whole number of triples is needed before the loop, which reads champs[i + 2] without
    // testing the size.
    if (champs.size() % 3 != 0)
        c.refuse(20953, QStringLiteral("Chaine mal formee : %1").arg(argument));
    QList<Affectation> items;
    for (int i = 0; i < champs.size(); i += 3) {
        bool ok1 = false, ok2 = false, ok3 = false;
        const qlonglong idipl = champs[i].trimmed().toLongLong(&ok1);
        const qlonglong mdiv = champs[i + 1].trimmed().toLongLong(&ok2);
        const qlonglong chargee = champs[i + 2].trimmed().toLongLong(&ok3);
        // The student number must be above 0, while the two line keys may be 0 for none. An empty
        // field in the middle fails its conversion, so it is refused and not read as 0.
        if (!ok1 || !ok2 || !ok3 || idipl <= 0 || mdiv < 0 || chargee < 0)
            c.refuse(20953, QStringLiteral("Chaine mal formee : %1").arg(argument));
        items << Affectation{idipl, mdiv, chargee};
    }
    return items;
}

} // namespace

void registerBilanDiversProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsMdivers"), [](ProcedureContext& c) {
        // The value returned by the insert goes back to the caller as mdivkey.
        c.setOutput(QStringLiteral("mdivkey"), c.insert(QStringLiteral("VrelMaquetteDivers"), ligne(c)));
    });

    r.add(QStringLiteral("pLmdUpdMdivers"), [](ProcedureContext& c) {
        // The fields are checked first, so an invalid line is refused before its version moves on.
        const QVariantMap valeurs = ligne(c);
        const qlonglong cle = c.integer(QStringLiteral("mdivkey"));
        // The line as the window loaded it: what another user saved since is not written over.
        avancerVersionDuPlacement(c, QStringLiteral("VrelMaquetteDivers"), QStringLiteral("mdivVersion"), QStringLiteral("mdivKey"), cle, 20996,
                                  QStringLiteral("La ligne %1 a été modifiée par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                                 "Rechargez puis enregistrez de nouveau."),
                                  QStringLiteral("SELECT MDIV_LIBELLE FROM %1 WHERE MDIV_KEY = ?").arg(c.table("VrelMaquetteDivers")));
        // A line already given to students keeps its level: their assignment is by level.
        const QVariant avant = c.scalar(QStringLiteral("SELECT MDIV_NIVEAU FROM %1 WHERE MDIV_KEY = ?").arg(c.table("VrelMaquetteDivers")), {cle});
        // The assignments are counted only when the level really changes: a line going from 1 to 2
        // is refused once a student has it, while a new label is accepted. Otherwise the student's
        // line would move to another level, where a line may already be held.
        if (!foundation::isEmptyValue(avant) && avant.toInt() != valeurs.value(QStringLiteral("mdivNiveau")).toInt()
            && c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MDIV_KEY = ?").arg(c.table("VrelInscriptionDivers")), {cle}).toInt() > 0)
            c.refuse(20954, QStringLiteral("Ligne attribuee : son niveau ne change pas"));
        if (c.update(QStringLiteral("VrelMaquetteDivers"), valeurs, {{QStringLiteral("mdivKey"), cle}}) == 0)
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_DIVERS"));
    });

    r.add(QStringLiteral("pLmdDelMdivers"), [](ProcedureContext& c) {
        const QVariant cle = c.integer(QStringLiteral("mdivkey"));
        // The assignments go first, so that none is left pointing to a deleted line. The check for
        // a missing line is on the line itself, as having no assignment is normal.
        c.remove(QStringLiteral("VrelInscriptionDivers"), {{QStringLiteral("mdivKey"), cle}});
        if (c.remove(QStringLiteral("VrelMaquetteDivers"), {{QStringLiteral("mdivKey"), cle}}) == 0)
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_DIVERS"));
    });

    r.add(QStringLiteral("pLmdInsIdiversGlobal"), [](ProcedureContext& c) {
        if (c.isEmpty(QStringLiteral("msemordre")) || c.isEmpty(QStringLiteral("fannkey")))
            c.refuse(20955, QStringLiteral("Attribution sans semestre ou annee"));
        const qlonglong ordre = c.integer(QStringLiteral("msemordre"));
        const qlonglong annee = c.integer(QStringLiteral("fannkey"));
        const QString lignes = c.table("VrelMaquetteDivers");
        const QString semestres = c.table("VrelMaquetteSemestre");
        const QString inscriptions = c.table("VrelInscriptionDivers");
        // The level is not in the records: it comes from the argument's number, imdivchaine1 to
        // imdivchaine3.
        for (int n = 1; n <= 3; ++n) {
            for (const auto& [idipl, mdiv, chargee] : affectations(c, QStringLiteral("imdivchaine%1").arg(n))) {
                // The line replaced is the one the grid loaded: another user's since is not undone.
                const QVariant tenue = c.scalar(QStringLiteral("SELECT MIN(i.MDIV_KEY) FROM %1 i JOIN %2 d ON d.MDIV_KEY = i.MDIV_KEY JOIN %3 s ON "
                                                               "s.MSEM_KEY = d.MSEM_KEY WHERE i.IDIPL_NUMERO = ? AND d.FANN_KEY = ? AND "
                                                               "d.MDIV_NIVEAU = ? AND s.MSEM_ORDRE = ?")
                                                    .arg(inscriptions, lignes, semestres),
                                                {idipl, annee, n, ordre});
                if ((foundation::isEmptyValue(tenue) ? 0 : tenue.toLongLong()) != chargee)
                    c.refuse(20942, QStringLiteral("La ligne de niveau %1 de %2 a été modifiée par un autre utilisateur depuis son chargement : rien "
                                                   "n'est enregistré. Rechargez puis enregistrez de nouveau.")
                                        .arg(n)
                                        .arg(nomEtNumero(c, idipl)));
                // The student's line of that level on this semester, whatever its block.
                c.exec(QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = ? AND MDIV_KEY IN (SELECT d.MDIV_KEY FROM %2 d JOIN %3 s ON s.MSEM_KEY = d.MSEM_KEY "
                                      "WHERE d.FANN_KEY = ? AND d.MDIV_NIVEAU = ? AND s.MSEM_ORDRE = ?)")
                           .arg(inscriptions, lignes, semestres),
                       {idipl, annee, n, ordre});
                // The deletion above was the whole request: 0 leaves the student with no line at
                // this level.
                if (mdiv == 0)
                    continue;
                const auto l = c.rows(QStringLiteral("SELECT d.MDIV_NIVEAU, d.FANN_KEY, s.MSEM_ORDRE FROM %1 d JOIN %2 s ON s.MSEM_KEY = d.MSEM_KEY "
                                                     "WHERE d.MDIV_KEY = ?")
                                          .arg(lignes, semestres),
                                      {mdiv});
                // The new line must have the level, year and semester used by the search and the
                // deletion above. One that differed would not be found at the next save, and the
                // student would end up with two lines.
                if (l.isEmpty() || l.first().value(0).toInt() != n || l.first().value(1).toLongLong() != annee
                    || l.first().value(2).toLongLong() != ordre)
                    c.refuse(20956, QStringLiteral("Ligne %1 inconnue au niveau %2 du semestre").arg(mdiv).arg(n));
                // The old line is already deleted, so replacing a line by itself is simply a
                // deletion followed by the same insert.
                c.insert(QStringLiteral("VrelInscriptionDivers"), {{QStringLiteral("idiplNumero"), idipl}, {QStringLiteral("mdivKey"), mdiv}});
            }
        }
    });
}

} // namespace orvanel
