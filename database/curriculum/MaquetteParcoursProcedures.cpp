/*
 * Creates and deletes tracks and saves their descriptive texts by year, country and language. The
 * complement row of a track and year holds no text, only a number per text; the text table holds
 * the wording under that number, one entry for each country and language. Saving therefore finds
 * or creates the complement row, then works through the changed texts and allots a number when one
 * is lacking. Deleting follows the same path backwards: texts, complement rows, then the track.
 * Column names are taken from the schema model.
 */
#include "database/core/Schema.h"
#include "database/core/TextesMultilingues.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

const QString kParcours = QStringLiteral("VrelMaquetteParcours");
const QString kComplement = QStringLiteral("VrelMaquetteComplementPar");
const QString kTexte = QStringLiteral("PalstTexteMultilingue");


// Gives the column behind a model attribute for hand-written SQL. The attribute must exist in the
// entity, as its column is read directly.
QString colonne(ProcedureContext& c, const QString& entite, const QString& attribut)
{
    return c.model().entityOrThrow(entite).attribute(attribut)->column;
}

// The eleven texts of a track: argument and attribute of the number.
struct TexteParcours {
    // Name of the procedure argument that carries the text, also the key under which textesChanges
    // reports it.
    const char* argument;
    const char* attribut;
};
// The order matters within a procedure: columns selected, numbers read and entries here are
// matched by index, so all three must be built from this one table.
constexpr TexteParcours kTextes[] = {
    {"mparobjectifs", "mparObjectifs"},
    {"mparcontenu", "mparContenu"},
    {"mparprerequis", "mparPrerequis"},
    {"mparrecommandations", "mparRecommandations"},
    {"mparqualif", "mparQualifDesc"},
    {"mparadmission", "mparAdmissionDesc"},
    {"mparpoursuites", "mparPoursuites"},
    {"mpardebouches", "mparDebouches"},
    {"mparpublic", "mparPublicCible"},
    {"mparbesoins", "mparBesoinsParticuliers"},
    {"mparreglement", "mparReglement"},
};

// Removes one language of a text, or the text in all its languages when pays is empty. A caller
// that means a single language must therefore make sure pays is filled.
void supprimerTexte(ProcedureContext& c, const QVariant& numero, const QString& pays, const QString& langue)
{
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(c.table(kTexte), colonne(c, kTexte, QStringLiteral("tmuOrdre")));
    if (pays.isEmpty()) {
        c.exec(sql, {numero});
        return;
    }
    c.exec(sql + QStringLiteral(" AND %1 = ? AND %2 = ?").arg(colonne(c, kTexte, QStringLiteral("cPays")), colonne(c, kTexte, QStringLiteral("cLangue"))),
           {numero, pays, langue});
}

} // namespace

void registerMaquetteParcoursProcedures(database::ProcedureRegistry& r)
{
    // A new track starts as valid ("O") and without any complement row; the first save of its
    // texts for a year creates that. The generated key goes back through mparkey.
    r.add(QStringLiteral("pLmdInsMparcours"), [](ProcedureContext& c) {
        const QVariant cle = c.insert(kParcours, {{QStringLiteral("fspnKey"), c.argument(QStringLiteral("fspnkey"))},
                                                  {QStringLiteral("mparCode"), c.argument(QStringLiteral("mparcode"))},
                                                  {QStringLiteral("mparLibelle"), c.argument(QStringLiteral("mparlibelle"))},
                                                  {QStringLiteral("fvocCode"), c.argument(QStringLiteral("fvoccode"))},
                                                  {QStringLiteral("mparValidite"), QStringLiteral("O")}});
        c.setOutput(QStringLiteral("mparkey"), cle);
    });

    // Dependent rows are removed before the track, so that none is left referring to it.
    r.add(QStringLiteral("pLmdDelMparcours"), [](ProcedureContext& c) {
        const QVariant cle = c.integer(QStringLiteral("mparkey"));
        const QString colCle = colonne(c, kComplement, QStringLiteral("mparKey"));
        // The texts numbered by the track's rows belong to it alone.
        QStringList colonnes;
        for (const auto& t : kTextes)
            colonnes << colonne(c, kComplement, QString::fromLatin1(t.attribut));
        // Must run before the complement rows are deleted, since they alone tell which numbers
        // belong to the track. There is one row per year, and empty columns are skipped.
        for (const auto& row : c.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(colonnes.join(QStringLiteral(", ")), c.table(kComplement), colCle), {cle}))
            for (const QVariant& numero : row)
                if (!foundation::isEmptyValue(numero))
                    supprimerTexte(c, numero, {}, {});
        c.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(c.table(kComplement), colCle), {cle});
        c.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                   .arg(c.table(QStringLiteral("VrelMaquetteResponsablePar")),
                        colonne(c, QStringLiteral("VrelMaquetteResponsablePar"), QStringLiteral("mparKey"))),
               {cle});
        // No row removed means the key matches no track, which is reported instead of passing as a
        // successful deletion.
        if (c.remove(kParcours, {{QStringLiteral("mparKey"), cle}}) == 0)
            database::noDataFound(c.model().entityOrThrow(kParcours).table);
    });

    // Saves the texts of one track for one year, in one country and language. Other years and
    // languages are not touched.
    r.add(QStringLiteral("pLmdUpdMcomplementPar"), [](ProcedureContext& c) {
        const qlonglong parcours = c.integer(QStringLiteral("mparkey"));
        const qlonglong annee = c.integer(QStringLiteral("fannkey"));
        const QString pays = c.text(QStringLiteral("cpays")).trimmed();
        const QString langue = c.text(QStringLiteral("clangue")).trimmed();
        // An empty country would also make supprimerTexte drop every language, so this check
        // protects the calls below.
        if (pays.isEmpty())
            c.refuse(20001, QStringLiteral("Il faut choisir un PAYS !"));
        if (langue.isEmpty())
            c.refuse(20002, QStringLiteral("Il faut choisir une LANGUE !"));
        // Checked before the complement row is inserted, so an unknown track gives the refusal for
        // a missing parent.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table(kParcours), colonne(c, kParcours, QStringLiteral("mparKey"))),
                     {parcours})
                .toLongLong() == 0)
            throw database::DatabaseError(database::texteRefus(database::Refus::ParentAbsent, c.model().entityOrThrow(kParcours).table));

        // Shared by the read and the later update; in both, the track and year must be the last
        // two binds, in that order.
        const QString where = QStringLiteral(" WHERE %1 = ? AND %2 = ?")
                                  .arg(colonne(c, kComplement, QStringLiteral("mparKey")), colonne(c, kComplement, QStringLiteral("fannKey")));
        QStringList colonnes;
        for (const auto& t : kTextes)
            colonnes << colonne(c, kComplement, QString::fromLatin1(t.attribut));
        auto rows = c.rows(QStringLiteral("SELECT %1 FROM %2").arg(colonnes.join(QStringLiteral(", ")), c.table(kComplement)) + where,
                           {parcours, annee});
        if (rows.isEmpty()) {
            c.insert(kComplement, {{QStringLiteral("mparKey"), parcours}, {QStringLiteral("fannKey"), annee}});
            // Stands in for the row just inserted, with one empty value per text, so each one is
            // seen as having no number yet.
            rows << QVariantList(colonnes.size());
        }
        const QVariantList numeros = rows.first();
        // The texts the window changed, each as it loaded it; the others stay as they are.
        const QHash<QString, QString> changes = textesChanges(c);

        for (int i = 0; i < int(std::size(kTextes)); ++i) {
            const QString argument = QString::fromLatin1(kTextes[i].argument);
            // A text absent from changes is skipped, which keeps an untouched field from
            // overwriting what is stored.
            if (!changes.contains(argument))
                continue;
            const QString valeur = c.text(argument);
            QVariant numero = numeros.value(i);
            const bool sansNumero = foundation::isEmptyValue(numero);
            // Comes before any write to this text, while the stored wording can still be compared
            // with the one the window loaded.
            exigerTexteCharge(c, numero, pays, langue, QString::fromLatin1(kTextes[i].attribut), changes.value(argument));
            // A blank text removes the text of that language; the others keep theirs.
            if (valeur.trimmed().isEmpty()) {
                // Only the wording goes; the number stays in the complement row. If it is 512, a
                // text typed later is stored under 512 again.
                if (!sansNumero)
                    supprimerTexte(c, numero, pays, langue);
                continue;
            }
            if (sansNumero) {
                // First wording of this text in any language: the new number is recorded in the
                // complement row, otherwise the inserted text could not be found again.
                numero = nouveauNumeroDeTexte(c);
                c.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(c.table(kComplement), colonnes[i]) + where, {numero, parcours, annee});
            } else {
                // Replacement is a delete followed by the insert below. This also covers a number
                // that exists in other languages only: nothing is deleted and the new language is
                // added.
                supprimerTexte(c, numero, pays, langue);
            }
            c.insert(kTexte, {{QStringLiteral("tmuOrdre"), numero},
                              {QStringLiteral("cPays"), pays},
                              {QStringLiteral("cLangue"), langue},
                              {QStringLiteral("tmuTexte"), valeur}});
        }
    });
}

} // namespace orvanel
