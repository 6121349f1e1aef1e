/*
 * Registers the procedures that create, change and delete teaching units and the placements of
 * elements in them. Each one reads its arguments from the ProcedureContext and writes through it
 * by entity and attribute name. Small helpers turn the arguments into value maps, so that an
 * insert and an update of the same entity write the same columns. The semester list is parsed in
 * full before the first write, and then replaces the unit's semester rows as a whole. An update or
 * delete of a unit or placement that matches no row ends in noDataFound.
 */
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"
#include "database/core/InscritsDuPlacement.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

// What a placement of an element holds, as the curriculum's forms send it.
QVariantMap valeursPlacementEc(ProcedureContext& c)
{
    // Attributes are on the left, arguments on the right. The three marks have shorter argument
    // names: mrecNoteBase reads mrecbase, for example. The insert and the update of a placement
    // share this map, so a column added here is written by both. The year (fannKey) and
    // mrecComptabilisable are left out because the insert alone sets them.
    return {{QStringLiteral("mueKey"), c.argument(QStringLiteral("muekey"))},
            {QStringLiteral("mecKey"), c.argument(QStringLiteral("meckey"))},
            {QStringLiteral("mrecOrdre"), c.argument(QStringLiteral("mrecordre"))},
            {QStringLiteral("mtecCode"), c.argument(QStringLiteral("mteccode"))},
            {QStringLiteral("mrecNiveau"), c.argument(QStringLiteral("mrecniveau"))},
            {QStringLiteral("mrecCoefficient"), c.argument(QStringLiteral("mreccoefficient"))},
            {QStringLiteral("mrecNoteBase"), c.argument(QStringLiteral("mrecbase"))},
            {QStringLiteral("mrecNoteObtention"), c.argument(QStringLiteral("mrecobtention"))},
            {QStringLiteral("mrecNoteElimination"), c.argument(QStringLiteral("mrecelimination"))}};
}

// These are entity names of the schema model, not table names. Handwritten SQL has to go through
// c.table() to get the table.
const QString kUe = QStringLiteral("VrelMaquetteUe");
const QString kOrganisation = QStringLiteral("VrelMaquetteOrganisationUe");

// "1$2$$" -> 1, 2. A unit is offered in semesters 1 to 12; anything else is refused, so that a
// garbled list cannot leave the unit with semesters it was never given.
QList<int> semestres(ProcedureContext& c)
{
    // Keeps the order of first appearance: "3$1$3$$" gives 3, 1. An empty argument gives an empty
    // list, which is not refused and leaves the unit with no semester.
    QList<int> out;
    // The closing "$$" yields empty pieces, which would be refused as invalid numbers if they were
    // not skipped here.
    const QStringList items = c.text(QStringLiteral("muesemestres")).split(QLatin1Char('$'), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        // Surrounding blanks are accepted, so " 4 " counts as 4. A piece made of blanks alone is
        // not empty for the split, fails the conversion and is refused.
        bool ok = false;
        const int s = item.trimmed().toInt(&ok);
        if (!ok || s < 1 || s > 12)
            c.refuse(20301, QStringLiteral("Semestre invalide : %1").arg(item));
        // A semester listed twice would otherwise insert the same unit and semester pair twice.
        if (!out.contains(s))
            out << s;
    }
    return out;
}

// Replaces the unit's semesters by deleting them all and inserting the list, so a semester missing
// from the list is dropped. The unit must have its key already, and the list must come from
// semestres(), since the range is not checked again here.
void ecrireSemestres(ProcedureContext& c, const QVariant& mueKey, const QList<int>& liste)
{
    c.remove(kOrganisation, {{QStringLiteral("mueKey"), mueKey}});
    for (int s : liste)
        c.insert(kOrganisation, {{QStringLiteral("mueKey"), mueKey}, {QStringLiteral("moueSemestre"), s}});
}

// The columns that the insert and the update of a unit have in common. fdomCode and fannKey are
// added by the insert alone, so an update never moves a unit to another one of either.
QVariantMap valeursUe(ProcedureContext& c)
{
    return {{QStringLiteral("mueCode"), c.argument(QStringLiteral("muecode"))},
            {QStringLiteral("mueLibelle"), c.argument(QStringLiteral("muelibelle"))},
            {QStringLiteral("mueHoraireEtu"), c.argument(QStringLiteral("muehoraireetu"))},
            {QStringLiteral("muePoints"), c.argument(QStringLiteral("muepoints"))}};
}

} // namespace

void registerMaquetteUeProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsMue"), [](ProcedureContext& c) {
        // Parsed first, so that a bad list is refused before the unit is inserted.
        const QList<int> liste = semestres(c);
        QVariantMap valeurs = valeursUe(c);
        valeurs.insert(QStringLiteral("fdomCode"), c.argument(QStringLiteral("fdomcode")));
        valeurs.insert(QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey")));
        // The new key serves the steps below: the default code (key 57 gives "UE57"), the semester
        // rows and the output argument. The default code therefore needs a second write, as the
        // key is not known before this one.
        const QVariant cle = c.insert(kUe, valeurs);
        // Without a code the unit is named after its key.
        if (c.isEmpty(QStringLiteral("muecode")))
            c.update(kUe, {{QStringLiteral("mueCode"), QStringLiteral("UE%1").arg(cle.toLongLong())}}, {{QStringLiteral("mueKey"), cle}});
        ecrireSemestres(c, cle, liste);
        c.setOutput(QStringLiteral("muekey"), cle);
    });

    r.add(QStringLiteral("pLmdUpdMue"), [](ProcedureContext& c) {
        const QList<int> liste = semestres(c);
        const QVariant cle = c.argument(QStringLiteral("muekey"));
        avancerLUnite(c, cle);
        // No row changed means that the key names no unit. Stopping here keeps ecrireSemestres
        // from adding semesters to a unit that does not exist.
        if (c.update(kUe, valeursUe(c), {{QStringLiteral("mueKey"), cle}}) == 0)
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_UE"));
        ecrireSemestres(c, cle, liste);
    });

    r.add(QStringLiteral("pLmdDelMrepartitionEc"), [](ProcedureContext& c) {
        const QVariant mrec = c.argument(QStringLiteral("mreckey"));
        // Has to run before the removal, while the placement that the check looks up is still
        // there.
        exigerSansInscrits(c, QStringLiteral("MREC_KEY"), mrec, 20420, QStringLiteral("cet E.C. dans cette U.E."), QStringLiteral("retirer l'E.C."));
        // Both keys must match: the right placement key sent with another element's key removes
        // nothing and is reported as not found.
        if (c.remove(QStringLiteral("VrelMaquetteRepartitionEc"), {{QStringLiteral("mrecKey"), mrec}, {QStringLiteral("mecKey"), c.argument(QStringLiteral("meckey"))}})
            == 0)
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_REPARTITION_EC"));
    });

    r.add(QStringLiteral("pLmdUpdMrepartitionEc"), [](ProcedureContext& c) {
        const QVariant mrec = c.argument(QStringLiteral("mreckey"));
        // Read before anything is written, to compare the stored keys with those requested. The
        // order of the columns matters: value(0) is the element, value(1) the unit.
        const auto actuel = c.rows(QStringLiteral("SELECT MEC_KEY, MUE_KEY FROM %1 WHERE MREC_KEY = ?").arg(c.table("VrelMaquetteRepartitionEc")), {mrec});
        if (actuel.isEmpty())
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_REPARTITION_EC"));
        // The students' registrations, kept results, à la carte choices and replacements name the
        // placement: another element or unit under it would give them one they never took.
        const bool autreEc = actuel.first().value(0).toLongLong() != c.argument(QStringLiteral("meckey")).toLongLong();
        // Compared as numbers, so that a key sent as text "12" equals a stored 12. A null converts
        // to 0.
        const bool autreUe = actuel.first().value(1).toLongLong() != c.argument(QStringLiteral("muekey")).toLongLong();
        // A save that keeps both keys, such as a new coefficient, skips this check. When both
        // change, the message speaks of the element.
        if (autreEc || autreUe)
            exigerSansInscrits(c, QStringLiteral("MREC_KEY"), mrec, 20423, QStringLiteral("cet E.C. dans cette U.E."),
                               autreEc ? QStringLiteral("changer l'E.C.") : QStringLiteral("changer l'U.E. de l'E.C."));
        // As the unit's form loaded it: the jury constants saved since are not put back, and the
        // constants window that loaded it before saves it no more.
        avancerVersionDuPlacement(c, QStringLiteral("VrelMaquetteRepartitionEc"), QStringLiteral("mrecVersion"), QStringLiteral("mrecKey"), mrec, 20422,
                                  QStringLiteral("Le placement de l'E.C. %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est "
                                                 "enregistré. Rechargez puis enregistrez de nouveau."),
                                  QStringLiteral("SELECT e.MEC_CODE FROM %1 re JOIN %2 e ON e.MEC_KEY = re.MEC_KEY WHERE re.MREC_KEY = ?")
                                      .arg(c.table("VrelMaquetteRepartitionEc"), c.table("VrelMaquetteEc")));
        // The map includes the unit and element keys, so this same write can move the placement to
        // another unit under its unchanged mrecKey.
        if (c.update(QStringLiteral("VrelMaquetteRepartitionEc"), valeursPlacementEc(c), {{QStringLiteral("mrecKey"), mrec}}) == 0)
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_REPARTITION_EC"));
    });

    r.add(QStringLiteral("pLmdInsMrepartitionEc"), [](ProcedureContext& c) {
        QVariantMap v = valeursPlacementEc(c);
        v.insert(QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey")));
        // Not taken from an argument: a new placement starts at 1, and the update above leaves the
        // column as it is.
        v.insert(QStringLiteral("mrecComptabilisable"), 1);
        const QVariant cle = c.insert(QStringLiteral("VrelMaquetteRepartitionEc"), v);
        c.setOutput(QStringLiteral("mreckey"), cle);
    });

    r.add(QStringLiteral("pLmdDelMue"), [](ProcedureContext& c) {
        const QVariant cle = c.argument(QStringLiteral("muekey"));
        // The semesters belong to the unit; its placements and team do not go with it.
        c.remove(kOrganisation, {{QStringLiteral("mueKey"), cle}});
        // Only this count tells whether the unit existed. The removal of semesters may rightly
        // match nothing, since a unit can be saved with an empty list.
        if (c.remove(kUe, {{QStringLiteral("mueKey"), cle}}) == 0)
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_UE"));
    });
}

} // namespace orvanel
