// The semester blocks of a diploma year: the tracks attached to them and the units placed in them.
#include "database/core/InscritsDuPlacement.h"
#include "database/core/DroitsAnnee.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

void exigerParcours(ProcedureContext& c, const QVariant& parcours, int code, const QString& message)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MPAR_KEY = ?").arg(c.table("VrelMaquetteParcours")), {parcours}).toLongLong() == 0)
        c.refuse(code, message);
}

// The track's attachment to a block of that semester number in the year: {mrsemKey, msemKey},
// empty values when it has none.
QVariantList attachementDuParcours(ProcedureContext& c, const QVariant& parcours, const QVariant& ordre, const QVariant& annee)
{
    const auto r = c.rows(QStringLiteral("SELECT rs.MRSEM_KEY, rs.MSEM_KEY FROM %1 rs JOIN %2 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                         "WHERE rs.MPAR_KEY = ? AND rs.FANN_KEY = ? AND s.MSEM_ORDRE = ?")
                              .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteSemestre")),
                          {parcours, annee, ordre});
    return r.isEmpty() ? QVariantList{QVariant(), QVariant()} : r.first();
}

// A block that no track uses any more goes, with the units placed in it.
void libererBloc(ProcedureContext& c, const QVariant& bloc)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MSEM_KEY = ?").arg(c.table("VrelMaquetteRepartitionSem")), {bloc}).toLongLong() > 0)
        return;
    c.exec(QStringLiteral("DELETE FROM %1 WHERE MSEM_KEY = ?").arg(c.table("VrelMaquetteRepartitionUe")), {bloc});
    c.exec(QStringLiteral("DELETE FROM %1 WHERE MSEM_KEY = ?").arg(c.table("VrelMaquetteSemestre")), {bloc});
}

// The track and semester of a placement's arguments, checked; answers the track's attachment
// to a block of that semester in the year ({mrsemKey, msemKey}, empty values when none).
QVariantList attachementDemande(ProcedureContext& c)
{
    const QVariant ordre = c.argument(QStringLiteral("msemordre"));
    const QVariant parcours = c.argument(QStringLiteral("mparkey"));
    const QVariant annee = c.argument(QStringLiteral("fannkey"));
    if (foundation::isEmptyValue(ordre) || c.integer(QStringLiteral("msemordre")) < 1)
        c.refuse(20401, QStringLiteral("Semestre invalide"));
    if (foundation::isEmptyValue(parcours) || foundation::isEmptyValue(annee))
        c.refuse(20402, QStringLiteral("Parcours ou annee manquant"));
    exigerParcours(c, parcours, 20403, QStringLiteral("Parcours inconnu"));
    return attachementDuParcours(c, parcours, ordre, annee);
}

// The block the track is attached to for the semester of the year, made and attached when missing.
QVariant blocDuParcours(ProcedureContext& c)
{
    const QVariant existant = attachementDemande(c).value(1);
    if (!foundation::isEmptyValue(existant))
        return existant;
    const QVariant ordre = c.argument(QStringLiteral("msemordre"));
    const QVariant bloc = c.insert(QStringLiteral("VrelMaquetteSemestre"),
                                   {{QStringLiteral("msemOrdre"), ordre}, {QStringLiteral("msemLibelle"), QStringLiteral("Semestre %1").arg(ordre.toInt())}});
    c.insert(QStringLiteral("VrelMaquetteRepartitionSem"), {{QStringLiteral("mparKey"), c.argument(QStringLiteral("mparkey"))},
                                                            {QStringLiteral("msemKey"), bloc},
                                                            {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))}});
    return bloc;
}

// The diploma years (speciality at the level of the block's semester) whose tracks use the block
// and on which the user lacks the curriculum right, named "DIPLOME niveau N".
QStringList diplomesSansDroit(ProcedureContext& c, const QVariant& bloc, const QVariant& annee, const QVariant& dlog)
{
    QStringList noms;
    for (const auto& r : c.rows(QStringLiteral("SELECT DISTINCT sp.FDIP_CODE, (s.MSEM_ORDRE + 1) / 2 FROM %1 rs "
                                               "JOIN %2 s ON s.MSEM_KEY = rs.MSEM_KEY JOIN %3 p ON p.MPAR_KEY = rs.MPAR_KEY "
                                               "JOIN %4 sp ON sp.FSPN_KEY = p.FSPN_KEY "
                                               "WHERE rs.MSEM_KEY = ? AND rs.FANN_KEY = ? AND NOT EXISTS (SELECT 1 FROM %5 dd "
                                               "JOIN %6 h ON h.FHAB_KEY = dd.FHAB_KEY WHERE dd.DLOG_KEY = ? AND dd.FANN_KEY = rs.FANN_KEY "
                                               "AND dd.DDIP_MAQUETTES = 'A' AND h.FSPN_KEY = p.FSPN_KEY AND h.FANN_KEY = rs.FANN_KEY "
                                               "AND h.FHAB_NIVEAU = (s.MSEM_ORDRE + 1) / 2) ORDER BY 1, 2")
                                    .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteSemestre"), c.table("VrelMaquetteParcours"),
                                         c.table("VrelFormationSpecialisation"), c.table("VrelDroitDiplome"), c.table("VrelFormationHabilitation")),
                                {bloc, annee, dlog}))
        noms << QStringLiteral("%1 niveau %2").arg(foundation::displayText(r.value(0)), foundation::displayText(r.value(1)));
    return noms;
}

// The students of the track's attachment still registered to what its block holds: its unit
// placements (units, their elements, and both as kept from before) and the units taken elsewhere
// for that block.
qlonglong etudiantsInscritsAuBloc(ProcedureContext& c, const QVariant& attachement, const QVariant& bloc)
{
    QStringList conditions;
    QVariantList valeurs{attachement};
    for (const char* entite : {"VrelInscriptionUe", "VrelInscriptionEc", "VrelInscriptionUeConserve", "VrelInscriptionEcConserve"}) {
        conditions << QStringLiteral("EXISTS (SELECT 1 FROM %1 r JOIN %2 ru ON ru.MRUE_KEY = r.MRUE_KEY WHERE r.IDIPL_NUMERO = i.IDIPL_NUMERO "
                                     "AND ru.MSEM_KEY = ?)")
                          .arg(c.table(entite), c.table("VrelMaquetteRepartitionUe"));
        valeurs << bloc;
    }
    conditions << QStringLiteral("EXISTS (SELECT 1 FROM %1 ux WHERE ux.IDIPL_NUMERO = i.IDIPL_NUMERO AND ux.MSEM_KEY = ?)").arg(c.table("VrelInscriptionUeX"));
    valeurs << bloc;
    return c
        .scalar(QStringLiteral("SELECT COUNT(DISTINCT i.IDIPL_NUMERO) FROM %1 i WHERE i.MRSEM_KEY = ? AND (%2)")
                    .arg(c.table("VrelInscriptionSemestre"), conditions.join(QStringLiteral(" OR "))),
                valeurs)
        .toLongLong();
}

// What a block carries besides its units, lost when it goes: its settings, its compensation
// rules, its extra transcript lines.
QStringList reglagesDuBloc(ProcedureContext& c, const QVariant& bloc)
{
    QStringList reglages;
    const auto s = c.rows(QStringLiteral("SELECT MSEM_NOTE_BASE, MSEM_POINTS, MSEM_NOTE_OBTENTION, MSEM_NOTE_ELIMINATION, MSEM_POINTS_CONTRAINTE, "
                                         "MSEM_BONIFIABLE FROM %1 WHERE MSEM_KEY = ?")
                              .arg(c.table("VrelMaquetteSemestre")),
                          {bloc});
    if (!s.isEmpty()) {
        const QVariantList& v = s.first();
        if (!foundation::isEmptyValue(v.value(0)) || !foundation::isEmptyValue(v.value(2)) || !foundation::isEmptyValue(v.value(3)))
            reglages << QStringLiteral("notes de reference");
        if (!foundation::isEmptyValue(v.value(1)) || !foundation::isEmptyValue(v.value(4)))
            reglages << QStringLiteral("points");
        if (!foundation::isEmptyValue(v.value(5)))
            reglages << QStringLiteral("bonification");
    }
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MSEM_KEY = ?").arg(c.table("VrelMaquetteCompensation")), {bloc}).toLongLong() > 0)
        reglages << QStringLiteral("regles de compensation");
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MSEM_KEY = ?").arg(c.table("VrelMaquetteDivers")), {bloc}).toLongLong() > 0)
        reglages << QStringLiteral("lignes de releve");
    return reglages;
}

// A placement of a shared block is every sharing track's: the user needs the curriculum right on
// each of their diploma years to add, change or remove one.
void exigerDroitsSurLeBloc(ProcedureContext& c, const QVariant& bloc, const QVariant& annee)
{
    if (foundation::isEmptyValue(c.argument(QStringLiteral("dlogkey"))))
        c.refuse(20406, QStringLiteral("Utilisateur manquant"));
    const QVariant dlog = cleDuLogin(c, c.argument(QStringLiteral("dlogkey")));
    const QStringList sansDroit = diplomesSansDroit(c, bloc, annee, dlog);
    if (!sansDroit.isEmpty())
        c.refuse(20407, QStringLiteral("Vous n'avez pas le droit de modifier la maquette de : %1").arg(sansDroit.join(QStringLiteral(", "))));
}

// The students registered to a placement's unit or to its elements: a unit they follow does not
// change or go under them.
void exigerSansInscrits(ProcedureContext& c, const QVariant& mrue, int code, const QString& quoi)
{
    orvanel::exigerSansInscrits(c, QStringLiteral("MRUE_KEY"), mrue, code, QStringLiteral("cette U.E. dans ce semestre"), quoi);
}

QVariantMap valeurs(ProcedureContext& c, const QVariant& bloc)
{
    return {{QStringLiteral("msemKey"), bloc},
            {QStringLiteral("mueKey"), c.argument(QStringLiteral("muekey"))},
            {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))},
            {QStringLiteral("mrueOrdre"), c.argument(QStringLiteral("mrueordre"))},
            {QStringLiteral("mrueCoefficient"), c.argument(QStringLiteral("mruecoefficient"))},
            {QStringLiteral("mrueNoteBase"), c.argument(QStringLiteral("mruebase"))},
            {QStringLiteral("mrueNoteObtention"), c.argument(QStringLiteral("mrueobtention"))},
            {QStringLiteral("mrueNoteElimination"), c.argument(QStringLiteral("mrueelimination"))}};
}

} // namespace

void registerFicheSemestresProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsMrepartitionUe"), [](ProcedureContext& c) {
        const QVariant bloc = blocDuParcours(c);
        exigerDroitsSurLeBloc(c, bloc, c.argument(QStringLiteral("fannkey")));
        // A new placement counts for the semester; the jury's constants may take it out.
        QVariantMap v = valeurs(c, bloc);
        v.insert(QStringLiteral("mrueComptabilisable"), 1);
        c.setOutput(QStringLiteral("mruekey"), c.insert(QStringLiteral("VrelMaquetteRepartitionUe"), v));
    });
    r.add(QStringLiteral("pLmdUpdMrepartitionUe"), [](ProcedureContext& c) {
        const QVariant bloc = attachementDemande(c).value(1);
        const QVariant mrue = c.argument(QStringLiteral("mruekey"));
        const auto placement = c.rows(QStringLiteral("SELECT MSEM_KEY, MUE_KEY, FANN_KEY FROM %1 WHERE MRUE_KEY = ?").arg(c.table("VrelMaquetteRepartitionUe")),
                                      {mrue});
        if (placement.isEmpty())
            c.refuse(20404, QStringLiteral("Repartition introuvable"));
        const QVariant actuel = placement.first().value(0);
        // The placement stays in its block: sent with another track, it would leave every track
        // that shares the block.
        if (foundation::isEmptyValue(bloc) || bloc.toLongLong() != actuel.toLongLong())
            c.refuse(20405, QStringLiteral("Cette U.E. n'est pas placee dans ce parcours pour ce semestre"));
        exigerDroitsSurLeBloc(c, bloc, placement.first().value(2));
        if (placement.first().value(1).toLongLong() != c.argument(QStringLiteral("muekey")).toLongLong())
            exigerSansInscrits(c, mrue, 20417, QStringLiteral("changer l'U.E."));
        // As the tab loaded it: the jury constants saved since are not put back. The jury
        // constants window that loaded the placement before saves it no more.
        avancerVersionDuPlacement(c, QStringLiteral("VrelMaquetteRepartitionUe"), QStringLiteral("mrueVersion"), QStringLiteral("mrueKey"), mrue, 20421,
                                  QStringLiteral("Le placement de l'U.E. %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est "
                                                 "enregistré. Rechargez puis enregistrez de nouveau."),
                                  QStringLiteral("SELECT u.MUE_CODE FROM %1 ru JOIN %2 u ON u.MUE_KEY = ru.MUE_KEY WHERE ru.MRUE_KEY = ?")
                                      .arg(c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteUe")));
        c.update(QStringLiteral("VrelMaquetteRepartitionUe"), valeurs(c, bloc), {{QStringLiteral("mrueKey"), c.argument(QStringLiteral("mruekey"))}});
    });
    // A placement of a shared block goes for every track that uses it: the user needs the
    // curriculum right on each of their diploma years.
    r.add(QStringLiteral("pLmdDelMrepartitionUe"), [](ProcedureContext& c) {
        const QVariant mrue = c.argument(QStringLiteral("mruekey"));
        if (foundation::isEmptyValue(c.argument(QStringLiteral("dlogkey"))))
            c.refuse(20406, QStringLiteral("Utilisateur manquant"));
        const auto placement = c.rows(QStringLiteral("SELECT MSEM_KEY, FANN_KEY FROM %1 WHERE MRUE_KEY = ?").arg(c.table("VrelMaquetteRepartitionUe")), {mrue});
        if (placement.isEmpty())
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_REPARTITION_UE"));
        exigerDroitsSurLeBloc(c, placement.first().value(0), placement.first().value(1));
        exigerSansInscrits(c, mrue, 20418, QStringLiteral("retirer l'U.E."));
        c.remove(QStringLiteral("VrelMaquetteRepartitionUe"), {{QStringLiteral("mrueKey"), mrue}});
    });
    r.add(QStringLiteral("pLmdDelMrepartitionSem"), [](ProcedureContext& c) {
        const QVariant attachement = c.argument(QStringLiteral("mrsemkey"));
        const QVariant bloc =
            c.scalar(QStringLiteral("SELECT MSEM_KEY FROM %1 WHERE MRSEM_KEY = ?").arg(c.table("VrelMaquetteRepartitionSem")), {attachement});
        if (foundation::isEmptyValue(bloc))
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_REPARTITION_SEM"));
        exigerSansInscrits(c, QStringLiteral("MRSEM_KEY"), attachement, 20419, QStringLiteral("ce semestre de ce parcours"),
                           QStringLiteral("retirer le semestre"));
        // The last track of the block takes its units with it: not from under a student who still
        // has one of them, if only as a unit kept from an earlier year.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MSEM_KEY = ? AND MRSEM_KEY <> ?").arg(c.table("VrelMaquetteRepartitionSem")),
                     {bloc, attachement})
                .toLongLong()
            == 0)
            orvanel::exigerSansInscrits(
                c,
                {{QStringLiteral("MRUE_KEY"), QStringLiteral("IN (SELECT MRUE_KEY FROM %1 WHERE MSEM_KEY = ?)").arg(c.table("VrelMaquetteRepartitionUe")), {bloc}},
                 {QStringLiteral("MSEM_KEY"), QStringLiteral("= ?"), {bloc}}},
                20419, QStringLiteral("des U.E. de ce semestre"), QStringLiteral("retirer le semestre"));
        c.remove(QStringLiteral("VrelMaquetteRepartitionSem"), {{QStringLiteral("mrsemKey"), attachement}});
        libererBloc(c, bloc);
    });
    // The target track is attached to the source track's block: it follows the same units.
    r.add(QStringLiteral("pLmdInsMrepartitionSem"), [](ProcedureContext& c) {
        const QVariant cible = c.argument(QStringLiteral("mparkey"));
        const QVariant source = c.argument(QStringLiteral("mparsourcekey"));
        const QVariant bloc = c.argument(QStringLiteral("msemkey"));
        const QVariant annee = c.argument(QStringLiteral("fannkey"));
        for (const QVariant& v : {cible, source, bloc, annee})
            if (foundation::isEmptyValue(v))
                c.refuse(20411, QStringLiteral("Argument manquant"));
        exigerParcours(c, cible, 20412, QStringLiteral("Parcours cible inconnu"));
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MPAR_KEY = ? AND MSEM_KEY = ? AND FANN_KEY = ?").arg(c.table("VrelMaquetteRepartitionSem")),
                     {source, bloc, annee})
                .toLongLong()
            == 0)
            c.refuse(20413, QStringLiteral("Semestre source introuvable"));
        const QVariant ordre = c.scalar(QStringLiteral("SELECT MSEM_ORDRE FROM %1 WHERE MSEM_KEY = ?").arg(c.table("VrelMaquetteSemestre")), {bloc});
        const QVariantList actuel = attachementDuParcours(c, cible, ordre, annee);
        if (foundation::isEmptyValue(actuel.value(0))) {
            c.setOutput(QStringLiteral("mrsemkey"),
                        c.insert(QStringLiteral("VrelMaquetteRepartitionSem"),
                                 {{QStringLiteral("mparKey"), cible}, {QStringLiteral("msemKey"), bloc}, {QStringLiteral("fannKey"), annee}}));
            return;
        }
        if (actuel.value(1).toLongLong() == bloc.toLongLong())
            c.refuse(20414, QStringLiteral("Parcours source et cible identiques"));
        // Moving the target to the source block must not drop the units of a block only it uses.
        const bool seul = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MSEM_KEY = ? AND MRSEM_KEY <> ?").arg(c.table("VrelMaquetteRepartitionSem")),
                                   {actuel.value(1), actuel.value(0)})
                              .toLongLong()
                          == 0;
        if (seul && c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MSEM_KEY = ?").arg(c.table("VrelMaquetteRepartitionUe")), {actuel.value(1)}).toLongLong() > 0)
            c.refuse(20415, QStringLiteral("Le parcours cible a deja des U.E. dans ce semestre"));
        // The target's students would stay registered to units the track no longer has.
        const qlonglong inscrits = etudiantsInscritsAuBloc(c, actuel.value(0), actuel.value(1));
        if (inscrits > 0)
            c.refuse(20416, QStringLiteral("%1 etudiant(s) du parcours cible sont inscrits aux U.E. de son semestre actuel : "
                                           "desinscrivez-les avant la recuperation")
                                .arg(inscrits));
        // The block the target leaves goes when no track keeps it: not with settings of its own.
        if (seul) {
            const QStringList reglages = reglagesDuBloc(c, actuel.value(1));
            if (!reglages.isEmpty())
                c.refuse(20417, QStringLiteral("Le semestre du parcours cible a ses propres reglages (%1), qui seraient perdus : "
                                               "supprimez-les avant la recuperation")
                                    .arg(reglages.join(QStringLiteral(", "))));
        }
        c.update(QStringLiteral("VrelMaquetteRepartitionSem"), {{QStringLiteral("msemKey"), bloc}}, {{QStringLiteral("mrsemKey"), actuel.value(0)}});
        libererBloc(c, actuel.value(1));
        c.setOutput(QStringLiteral("mrsemkey"), actuel.value(0));
    });
}

} // namespace orvanel
