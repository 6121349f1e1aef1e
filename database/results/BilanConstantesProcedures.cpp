// The computation constants of a diploma year: semester blocks, unit and element placements,
// examination elements, and the compensation rules of a semester.
#include "database/core/ElementsExamen.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

#include <functional>

namespace orvanel {

namespace {

using database::ProcedureContext;

// Shared by pLmdUpdMsemestre and pLmdUpdMsemestreTC, so both save the same six constants. All six
// are written on each save, changed or not, and the argument names are not always the field names:
// msemPointsContrainte is read from msemcontrainte. The version is left out on purpose, since
// avancerVersionDuBloc alone moves it.
QVariantMap valeursSemestre(ProcedureContext& c)
{
    return {{QStringLiteral("msemPointsContrainte"), c.argument(QStringLiteral("msemcontrainte"))},
            {QStringLiteral("msemPoints"), c.argument(QStringLiteral("msempoints"))},
            {QStringLiteral("msemNoteBase"), c.argument(QStringLiteral("msembase"))},
            {QStringLiteral("msemNoteObtention"), c.argument(QStringLiteral("msemobtention"))},
            {QStringLiteral("msemNoteElimination"), c.argument(QStringLiteral("msemelimination"))},
            {QStringLiteral("msemBonifiable"), c.argument(QStringLiteral("msembonifiable"))}};
}

// The blocks the track is attached to in the year for the two semesters of a level.
QVariantList blocsDuNiveau(ProcedureContext& c, int niveau)
{
    // Levels start at 1. A level of 0 would otherwise look for semesters -1 and 0 and end in the
    // less precise refusal about a track without semesters.
    if (niveau < 1)
        c.refuse(20411, QStringLiteral("Niveau invalide"));
    QVariantList blocs;
    // A level n covers semesters 2n - 1 and 2n: level 1 gives 1 and 2, level 2 gives 3 and 4. The
    // rows come in semester order, so the callers treat the lower semester's block first.
    const auto rows = c.rows(QStringLiteral("SELECT rs.MSEM_KEY FROM %1 rs JOIN %2 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                            "WHERE rs.MPAR_KEY = ? AND rs.FANN_KEY = ? AND s.MSEM_ORDRE IN (?, ?) ORDER BY s.MSEM_ORDRE")
                                 .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteSemestre")),
                             {c.argument(QStringLiteral("mparkey")), c.argument(QStringLiteral("fannkey")), 2 * niveau - 1, 2 * niveau});
    // The join can return the same block more than once when several placement rows match. Each
    // block is kept once, or a caller would insert its rule twice or move its version on twice.
    for (const auto& r : rows)
        if (!blocs.contains(r.value(0)))
            blocs << r.value(0);
    // Callers can count on at least one block: a level with none is refused here rather than
    // turning their loops into a save that does nothing.
    if (blocs.isEmpty())
        c.refuse(20412, QStringLiteral("Le parcours n'a pas de semestre a ce niveau pour l'annee"));
    return blocs;
}

// The block's key is not among these values: the insert adds it for each block, and the updates
// give it as their condition. The level is among them, so an update can renumber a rule, which is
// why the updates look the row up by oldniveau and not by mcomniveau.
QVariantMap valeursCompensation(ProcedureContext& c)
{
    return {{QStringLiteral("mcomNiveau"), c.argument(QStringLiteral("mcomniveau"))},
            {QStringLiteral("mcomCode"), c.argument(QStringLiteral("mcomcode"))},
            {QStringLiteral("mcomNoteObtention"), c.argument(QStringLiteral("mcomobtention"))},
            {QStringLiteral("mcomNoteBase"), c.argument(QStringLiteral("mcombase"))},
            {QStringLiteral("mcomFormule"), c.argument(QStringLiteral("mcomformule"))},
            {QStringLiteral("mcomComptabilisable"), c.argument(QStringLiteral("mcomcomptabilisable"))},
            {QStringLiteral("mcomImprimable"), c.argument(QStringLiteral("mcomimprimable"))},
            {QStringLiteral("mcomFinal"), c.argument(QStringLiteral("mcomfinal"))},
            {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))}};
}

// A placement's constants changed since its window loaded them: "%1" what (the unit, the
// element), "%2" its code.
const QString kConstantesModifiees = QStringLiteral("Les constantes %1 %2 ont été modifiées par un autre utilisateur depuis leur chargement : rien n'est "
                                                    "enregistré. Rechargez puis enregistrez de nouveau.");

// Declared ahead because avancerVersionDuBloc calls it before its definition below.
void exigerUneLigne(int n, ProcedureContext& c, const char* entity);

// The block's version moved on when it is still `chargee` as loaded (unchecked without one);
// otherwise the save is refused, naming the block, before anything is written.
void avancerVersionDuBloc(ProcedureContext& c, const QVariant& bloc, const QVariant& chargee)
{
    // The call has to stay on the left of the test, since it is what moves the version on. A
    // failed advance is let through only when no loaded version was given, which is how
    // pLmdUpdMsemestreTC passes the other semester's block.
    if (avancerVersion(c, QStringLiteral("VrelMaquetteSemestre"), QStringLiteral("msemVersion"), {{QStringLiteral("msemKey"), bloc}}, chargee)
        || foundation::isEmptyValue(chargee))
        return;
    // The advance fails both for a changed block and for a deleted one. Reading the row again
    // tells them apart: no row ends as "no data found", a row gives the refusal with the
    // semester's number. The first case must not fall through, because r.first() needs a row.
    const auto r = c.rows(QStringLiteral("SELECT MSEM_ORDRE FROM %1 WHERE MSEM_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteSemestre"))), {bloc});
    if (r.isEmpty())
        exigerUneLigne(0, c, "VrelMaquetteSemestre");
    c.refuse(20947, QStringLiteral("Les constantes du semestre %1 (bloc %2) ont été modifiées par un autre utilisateur depuis leur chargement : rien "
                                   "n'est enregistré. Rechargez puis enregistrez de nouveau.")
                        .arg(foundation::displayText(r.first().value(0)), foundation::displayText(bloc)));
}


// Turns a write that touched no row into the "no data found" error. Callers pass the number of
// rows written; a count other than zero goes through, so this does not check that exactly one row
// changed.
void exigerUneLigne(int n, ProcedureContext& c, const char* entity)
{
    // The error carries the table name, which the model gives for the entity, so callers name
    // entities only.
    if (n == 0)
        database::noDataFound(c.model().entityOrThrow(QLatin1String(entity)).table);
}

// The rule (block, level) moved on when still as the window loaded it; otherwise refused, naming
// it, before anything is written.
void avancerVersionDeLaRegle(ProcedureContext& c, const QVariant& bloc, const QVariant& niveau)
{
    // Unlike avancerVersionDuBloc, a failed advance is not excused when the loaded version is
    // empty: it leads to an error in each case. The level given must be the one the row still has
    // in the table, so an update passes the old level.
    if (avancerVersion(c, QStringLiteral("VrelMaquetteCompensation"), QStringLiteral("mcomVersion"),
                       {{QStringLiteral("msemKey"), bloc}, {QStringLiteral("mcomNiveau"), niveau}}, c.argument(QStringLiteral("mcomversion"))))
        return;
    // Read only after a failed advance, to name the rule in the message as level then code: level
    // 2 with code AB shows as "2-AB".
    const auto r = c.rows(QStringLiteral("SELECT MCOM_CODE FROM %1 WHERE MSEM_KEY = ? AND MCOM_NIVEAU = ?").arg(c.table("VrelMaquetteCompensation")),
                          {bloc, niveau});
    // A rule deleted in the meantime ends here as "no data found", which also keeps r.first()
    // below from an empty list.
    if (r.isEmpty())
        exigerUneLigne(0, c, "VrelMaquetteCompensation");
    c.refuse(20968, QStringLiteral("La règle %1-%2 a été modifiée par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                   "Rechargez puis enregistrez de nouveau.")
                        .arg(foundation::displayText(niveau), foundation::displayText(r.first().value(0))));
}

// A rule written on each semester block of the track's level; a change or a deletion that finds
// no rule of that level fails.
void surLesBlocs(ProcedureContext& c, const std::function<int(const QVariant& bloc)>& ecrire)
{
    // Rows written over all the blocks together, so the check at the end is on the total and not
    // on each block.
    int n = 0;
    // The msemordre argument is taken here as the level itself: 2 reaches semesters 3 and 4.
    // pLmdUpdMsemestreTC reads the argument of the same name as a semester number and converts it
    // first.
    for (const QVariant& bloc : blocsDuNiveau(c, int(c.integer(QStringLiteral("msemordre")))))
        n += ecrire(bloc);
    // One block without the rule is accepted as long as another had it: counts of 1 and 0 pass, 0
    // and 0 fail.
    exigerUneLigne(n, c, "VrelMaquetteCompensation");
}

} // namespace

// Each procedure is registered by name and takes its input from the context when it runs. Most
// follow one order: move the version on from the one the window loaded, write the values, then
// fail if no row was touched. Advancing first matters, because a stale window is then refused
// before its values reach the table.
void registerBilanConstantesProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdUpdMsemestre"), [](ProcedureContext& c) {
        // The version goes first, and the update below then writes the values without touching it,
        // so one save moves the block on by exactly one step.
        avancerVersionDuBloc(c, c.argument(QStringLiteral("msemkey")), c.argument(QStringLiteral("msemversion")));
        exigerUneLigne(c.update(QStringLiteral("VrelMaquetteSemestre"), valeursSemestre(c),
                                {{QStringLiteral("msemKey"), c.argument(QStringLiteral("msemkey"))}}),
                       c, "VrelMaquetteSemestre");
    });
    r.add(QStringLiteral("pLmdUpdMsemestreTC"), [](ProcedureContext& c) {
        // Turns a semester number into its level by integer division: 1 and 2 give 1, 3 and 4 give
        // 2.
        const int niveau = int((c.integer(QStringLiteral("msemordre")) + 1) / 2);
        // The block shown as its window loaded it, moved on; the other semester's block moves on
        // too, so that a window that loaded it saves it no more.
        const QVariant montre = c.argument(QStringLiteral("msemkey"));
        // Only the block shown is compared with a loaded version, as the window sends a version
        // for that one alone.
        avancerVersionDuBloc(c, montre, c.integer(QStringLiteral("msemversion")));
        // Both semesters of the level receive the same constants, those typed for the block shown.
        for (const QVariant& bloc : blocsDuNiveau(c, niveau)) {
            c.update(QStringLiteral("VrelMaquetteSemestre"), valeursSemestre(c), {{QStringLiteral("msemKey"), bloc}});
            // The block shown was already moved on above, and a second step would count one save
            // twice. The keys are compared as numbers, so that an argument and a database value of
            // different types still match.
            if (bloc.toLongLong() != montre.toLongLong())
                avancerVersionDuBloc(c, bloc, QVariant());
        }
    });

    r.add(QStringLiteral("pLmdUpdErepartitionElt"), [](ProcedureContext& c) {
        // The rows of the examination element under the speciality's semester, moved on with the
        // change; their summed versions, read after, are those the window loaded moved on by one
        // each, or another user saved in between.
        const QString rangees = QStringLiteral("EELT_CODE = ? AND FANN_KEY = ? AND MEC_KEY IN ("
                                               "SELECT re.MEC_KEY FROM %1 rs JOIN %2 p ON p.MPAR_KEY = rs.MPAR_KEY "
                                               "JOIN %3 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                               "JOIN %4 ru ON ru.MSEM_KEY = rs.MSEM_KEY AND ru.FANN_KEY = rs.FANN_KEY "
                                               "JOIN %5 re ON re.MUE_KEY = ru.MUE_KEY AND re.FANN_KEY = ru.FANN_KEY "
                                               "WHERE p.FSPN_KEY = ? AND s.MSEM_ORDRE = ? AND rs.FANN_KEY = ?)")
                                    .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteParcours"), c.table("VrelMaquetteSemestre"),
                                         c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteRepartitionEc"));
        // The order follows the question marks of the condition: code and year for the outer
        // filter, then speciality, semester and year for the subquery. The year therefore appears
        // twice, and a change to the condition has to be repeated here.
        const QVariantList cles{c.argument(QStringLiteral("eeltcode")), c.argument(QStringLiteral("fannkey")), c.argument(QStringLiteral("fspnkey")),
                                c.argument(QStringLiteral("msemordre")), c.argument(QStringLiteral("fannkey"))};
        const QString table = c.table("VrelExamenRepartitionElt");
        // The two new values stand before the keys because SET comes before WHERE in the
        // statement. A version never set counts as 0 and becomes 1. The number of rows changed is
        // kept for the comparison below.
        const int n = c.exec(QStringLiteral("UPDATE %1 SET EREL_ABSENT = ?, EREL_JUSTIFIE = ?, EREL_VERSION = COALESCE(EREL_VERSION, 0) + 1 WHERE %2")
                                 .arg(table, rangees),
                             QVariantList{c.argument(QStringLiteral("erelabsent")), c.argument(QStringLiteral("ereljustifie"))} + cles);
        // Checked before the sum is read: with no row the SUM would be null and the comparison
        // would say nothing useful.
        exigerUneLigne(n, c, "VrelExamenRepartitionElt");
        // The same condition and keys find the same rows again, since the update changed none of
        // the columns they filter on.
        const qlonglong versions =
            c.scalar(QStringLiteral("SELECT SUM(COALESCE(EREL_VERSION, 0)) FROM %1 WHERE %2").arg(table, rangees), cles).toLongLong();
        // With three rows loaded at versions 2, 0 and 1, the window sends 3; after this update
        // they are 3, 1 and 2, and 6 equals 3 + 3. Had another save moved the three rows first,
        // the sum would be 9 and the save refused. The update has already run at this point, so
        // the message holds only because a refusal undoes it.
        if (versions != c.integer(QStringLiteral("erelversion")) + n)
            c.refuse(20974, QStringLiteral("Les absences de l'élément d'examen %1 ont été modifiées par un autre utilisateur depuis leur chargement : "
                                           "rien n'est enregistré. Rechargez puis enregistrez de nouveau.")
                                .arg(c.text(QStringLiteral("eeltcode"))));
    });

    r.add(QStringLiteral("pLmdUpdMrepartitionUebilan"), [](ProcedureContext& c) {
        // Filling the message's first marker leaves %2 open for the unit's code, which the query
        // passed last reads from the placement. 20948 is the refusal number of this case.
        avancerVersionDuPlacement(c, QStringLiteral("VrelMaquetteRepartitionUe"), QStringLiteral("mrueVersion"), QStringLiteral("mrueKey"),
                                  c.argument(QStringLiteral("mruekey")), 20948, kConstantesModifiees.arg(QStringLiteral("de l'U.E.")),
                                  QStringLiteral("SELECT u.MUE_CODE FROM %1 ru JOIN %2 u ON u.MUE_KEY = ru.MUE_KEY WHERE ru.MRUE_KEY = ?")
                                      .arg(c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteUe")));
        // These constants belong to this placement alone; the unit's other placements keep their
        // own.
        exigerUneLigne(c.update(QStringLiteral("VrelMaquetteRepartitionUe"),
                                {{QStringLiteral("mrueCoefficient"), c.argument(QStringLiteral("mruecoefficient"))},
                                 {QStringLiteral("mrueNoteBase"), c.argument(QStringLiteral("mruebase"))},
                                 {QStringLiteral("mrueNoteObtention"), c.argument(QStringLiteral("mrueobtention"))},
                                 {QStringLiteral("mrueNoteElimination"), c.argument(QStringLiteral("mrueelimination"))},
                                 {QStringLiteral("mrueComptabilisable"), c.argument(QStringLiteral("mruecomptabilisable"))},
                                 {QStringLiteral("mrueBonifiable"), c.argument(QStringLiteral("mruebonifiable"))}},
                                {{QStringLiteral("mrueKey"), c.argument(QStringLiteral("mruekey"))}}),
                       c, "VrelMaquetteRepartitionUe");
        // The points are stored on the unit, not on the placement, so this write shows in each
        // place the unit is used. That is why the versions of the unit and of its other placements
        // move on below.
        exigerUneLigne(c.update(QStringLiteral("VrelMaquetteUe"), {{QStringLiteral("muePoints"), c.argument(QStringLiteral("muepoints"))}},
                                {{QStringLiteral("mueKey"), c.argument(QStringLiteral("muekey"))}}),
                       c, "VrelMaquetteUe");
        // The unit's points: its form and the constants of its other placements, loaded before,
        // save them no more.
        avancerSauf(c, QStringLiteral("VrelMaquetteUe"), QStringLiteral("mueVersion"), {{QStringLiteral("mueKey"), c.argument(QStringLiteral("muekey"))}});
        // Goes by the unit's key to reach its placements, leaving out the one being saved: its
        // version was already moved on at the start, and a second step would count the save twice.
        avancerSauf(c, QStringLiteral("VrelMaquetteRepartitionUe"), QStringLiteral("mrueVersion"), {{QStringLiteral("mueKey"), c.argument(QStringLiteral("muekey"))}},
                    QStringLiteral("mrueKey"), c.argument(QStringLiteral("mruekey")));
    });

    r.add(QStringLiteral("pLmdUpdMrepartitionEcbilan"), [](ProcedureContext& c) {
        const QVariant element = c.argument(QStringLiteral("meckey"));
        // The year serves only to attach the examination elements at the end; the placement and
        // the element are found by their own keys.
        const QVariant annee = c.argument(QStringLiteral("fannkey"));
        // Same check as for a unit's placement, with the element's wording, code and refusal
        // number.
        avancerVersionDuPlacement(c, QStringLiteral("VrelMaquetteRepartitionEc"), QStringLiteral("mrecVersion"), QStringLiteral("mrecKey"),
                                  c.argument(QStringLiteral("mreckey")), 20949, kConstantesModifiees.arg(QStringLiteral("de l'E.C.")),
                                  QStringLiteral("SELECT e.MEC_CODE FROM %1 re JOIN %2 e ON e.MEC_KEY = re.MEC_KEY WHERE re.MREC_KEY = ?")
                                      .arg(c.table("VrelMaquetteRepartitionEc"), c.table("VrelMaquetteEc")));
        // Coefficient, marks and flags are those of this placement only, as opposed to the
        // element's own values written next.
        exigerUneLigne(c.update(QStringLiteral("VrelMaquetteRepartitionEc"),
                                {{QStringLiteral("mrecCoefficient"), c.argument(QStringLiteral("mreccoefficient"))},
                                 {QStringLiteral("mrecNoteBase"), c.argument(QStringLiteral("mrecbase"))},
                                 {QStringLiteral("mrecNoteObtention"), c.argument(QStringLiteral("mrecobtention"))},
                                 {QStringLiteral("mrecNoteElimination"), c.argument(QStringLiteral("mrecelimination"))},
                                 {QStringLiteral("mrecComptabilisable"), c.argument(QStringLiteral("mreccomptabilisable"))},
                                 {QStringLiteral("mrecBonifiable"), c.argument(QStringLiteral("mrecbonifiable"))}},
                                {{QStringLiteral("mrecKey"), c.argument(QStringLiteral("mreckey"))}}),
                       c, "VrelMaquetteRepartitionEc");
        // Points and the two session formulas live on the element and are shared by its
        // placements, so saving them from one placement changes them for the others.
        exigerUneLigne(c.update(QStringLiteral("VrelMaquetteEc"),
                                {{QStringLiteral("mecPoints"), c.argument(QStringLiteral("mecpoints"))},
                                 {QStringLiteral("mecSession1"), c.argument(QStringLiteral("mecsession1"))},
                                 {QStringLiteral("mecSession2"), c.argument(QStringLiteral("mecsession2"))}},
                                {{QStringLiteral("mecKey"), element}}),
                       c, "VrelMaquetteEc");
        // The element's points and formulas: the same for its form and its other placements.
        avancerSauf(c, QStringLiteral("VrelMaquetteEc"), QStringLiteral("mecVersion"), {{QStringLiteral("mecKey"), element}});
        // The placement being saved is left out because its version has already moved on above.
        avancerSauf(c, QStringLiteral("VrelMaquetteRepartitionEc"), QStringLiteral("mrecVersion"), {{QStringLiteral("mecKey"), element}},
                    QStringLiteral("mrecKey"), c.argument(QStringLiteral("mreckey")));
        // The examination elements the formulas use become the element's, with no duration yet.
        suivreElementsExamen(c, element, annee, c.text(QStringLiteral("mecelements")));
    });

    r.add(QStringLiteral("pLmdUpdMmention"), [](ProcedureContext& c) {
        // Speciality, mention and year together identify the floor. The same key serves the
        // version check, the lookup for the message and the update, so the three cannot aim at
        // different rows.
        const QVariantMap cle{{QStringLiteral("fspnKey"), c.argument(QStringLiteral("fspnkey"))},
                              {QStringLiteral("cmenKey"), c.argument(QStringLiteral("cmenkey"))},
                              {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))}};
        // The check is written out here because the message needs the mention's code, which is
        // held in another table. A missing row ends as "no data found", a changed one as a
        // refusal.
        if (!avancerVersion(c, QStringLiteral("VrelMaquetteMention"), QStringLiteral("mmenVersion"), cle, c.argument(QStringLiteral("mmenversion")))) {
            const auto r = c.rows(QStringLiteral("SELECT m.CMEN_CODE FROM %1 p JOIN %2 m ON m.CMEN_KEY = p.CMEN_KEY "
                                                 "WHERE p.FSPN_KEY = ? AND p.CMEN_KEY = ? AND p.FANN_KEY = ?")
                                      .arg(c.table("VrelMaquetteMention"), c.table("VrelConstanteMention")),
                                  {cle.value(QStringLiteral("fspnKey")), cle.value(QStringLiteral("cmenKey")), cle.value(QStringLiteral("fannKey"))});
            if (r.isEmpty())
                exigerUneLigne(0, c, "VrelMaquetteMention");
            c.refuse(20967, QStringLiteral("Le plancher de la mention %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est "
                                           "enregistré. Rechargez puis enregistrez de nouveau.")
                                .arg(foundation::displayText(r.first().value(0))));
        }
        // Only the floor itself is written; the key and the version are left as they are.
        exigerUneLigne(c.update(QStringLiteral("VrelMaquetteMention"), {{QStringLiteral("mmenPlancher"), c.argument(QStringLiteral("mmenplancher"))}}, cle),
                       c, "VrelMaquetteMention");
    });

    r.add(QStringLiteral("pLmdInsMcompensationTC"), [](ProcedureContext& c) {
        surLesBlocs(c, [&c](const QVariant& bloc) {
            // The values are built afresh for each block and completed with its key. There is no
            // version to check, as the rule does not exist yet, and returning 1 for each block
            // satisfies the row count in surLesBlocs.
            QVariantMap v = valeursCompensation(c);
            v.insert(QStringLiteral("msemKey"), bloc);
            c.insert(QStringLiteral("VrelMaquetteCompensation"), v);
            return 1;
        });
    });
    // The rule of the block shown is checked; the same rule of the level's other block moves on
    // with it, so that a window that loaded it there saves it no more.
    r.add(QStringLiteral("pLmdUpdMcompensationTC"), [](ProcedureContext& c) {
        // The old level is used because the row still has it: the new one is only written by the
        // update further down.
        avancerVersionDeLaRegle(c, c.argument(QStringLiteral("msemkey")), c.argument(QStringLiteral("oldniveau")));
        surLesBlocs(c, [&c](const QVariant& bloc) {
            // The version must move on before the update of the same block. If the rule goes from
            // level 1 to 2, a later search on level 1 would find nothing. The result is ignored,
            // since the other block may not have this rule, and the block shown is skipped as
            // already moved on.
            if (bloc.toLongLong() != c.argument(QStringLiteral("msemkey")).toLongLong())
                avancerVersion(c, QStringLiteral("VrelMaquetteCompensation"), QStringLiteral("mcomVersion"),
                               {{QStringLiteral("msemKey"), bloc}, {QStringLiteral("mcomNiveau"), c.argument(QStringLiteral("oldniveau"))}}, QVariant());
            // The count returned may be 0 for one block; surLesBlocs fails only when no block had
            // the rule.
            return c.update(QStringLiteral("VrelMaquetteCompensation"), valeursCompensation(c),
                            {{QStringLiteral("msemKey"), bloc}, {QStringLiteral("mcomNiveau"), c.argument(QStringLiteral("oldniveau"))}});
        });
    });
    r.add(QStringLiteral("pLmdUpdMcompensation"), [](ProcedureContext& c) {
        const QVariant bloc = c.argument(QStringLiteral("msemkey"));
        // Same check as the version for the whole level, but here only the one block is read and
        // written, so the other semester's rule keeps its values and version.
        avancerVersionDeLaRegle(c, bloc, c.argument(QStringLiteral("oldniveau")));
        exigerUneLigne(c.update(QStringLiteral("VrelMaquetteCompensation"), valeursCompensation(c),
                                {{QStringLiteral("msemKey"), bloc}, {QStringLiteral("mcomNiveau"), c.argument(QStringLiteral("oldniveau"))}}),
                       c, "VrelMaquetteCompensation");
    });
    r.add(QStringLiteral("pLmdDelMcompensation"), [](ProcedureContext& c) {
        const QVariant bloc = c.argument(QStringLiteral("msemkey"));
        // A deletion changes no level, so mcomniveau is both the level shown and the one stored.
        // Moving the version on just before the removal serves only as the check that the rule is
        // still as loaded.
        avancerVersionDeLaRegle(c, bloc, c.argument(QStringLiteral("mcomniveau")));
        // The year is a condition here but not in the version check: a rule of this block and
        // level held under another year is not removed, and the deletion ends as "no data found".
        exigerUneLigne(c.remove(QStringLiteral("VrelMaquetteCompensation"),
                                {{QStringLiteral("msemKey"), bloc}, {QStringLiteral("mcomNiveau"), c.argument(QStringLiteral("mcomniveau"))},
                                 {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))}}),
                       c, "VrelMaquetteCompensation");
    });
    r.add(QStringLiteral("pLmdDelMcompensationTC"), [](ProcedureContext& c) {
        // The version is compared for the block shown only. It has to be done before the loop,
        // which removes that very row.
        avancerVersionDeLaRegle(c, c.argument(QStringLiteral("msemkey")), c.argument(QStringLiteral("mcomniveau")));
        surLesBlocs(c, [&c](const QVariant& bloc) {
            // The other semester's rule is removed by level and year whatever its code, and a
            // block without one simply adds 0 to the count.
            return c.remove(QStringLiteral("VrelMaquetteCompensation"),
                            {{QStringLiteral("msemKey"), bloc}, {QStringLiteral("mcomNiveau"), c.argument(QStringLiteral("mcomniveau"))},
                             {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))}});
        });
    });
}

} // namespace orvanel
