// The procedures of the elements and their activities.
#include "database/core/ElementsExamen.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/curriculum/MaquetteCalculs.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

#include <QPair>
#include <QSet>

namespace orvanel {

namespace {

using database::ProcedureContext;



// The element's own values, as typed; its discipline code follows its discipline.
QVariantMap valeursElement(ProcedureContext& c)
{
    // The discipline code starts out null, so an element saved without a discipline loses the code
    // it had, and the key and the code stay in step.
    QVariantMap v{{QStringLiteral("mecCode"), c.argument(QStringLiteral("meccode"))},
                  {QStringLiteral("mecLibelle"), c.argument(QStringLiteral("meclibelle"))},
                  {QStringLiteral("mecLibelleCourt"), c.argument(QStringLiteral("meclibellecourt"))},
                  {QStringLiteral("mecHoraireEtu"), c.argument(QStringLiteral("mechoraireetu"))},
                  {QStringLiteral("mecPoints"), c.argument(QStringLiteral("mecpoints"))},
                  {QStringLiteral("mecBase"), c.argument(QStringLiteral("mecbase"))},
                  {QStringLiteral("mecSession1"), c.argument(QStringLiteral("mecsession1"))},
                  {QStringLiteral("mecSession2"), c.argument(QStringLiteral("mecsession2"))},
                  {QStringLiteral("fdscKey"), c.argument(QStringLiteral("fdsckey"))},
                  {QStringLiteral("cbudKey"), c.argument(QStringLiteral("cbudkey"))},
                  {QStringLiteral("fdscCode"), foundation::null()}};
    if (!c.isEmpty(QStringLiteral("fdsckey"))) {
        const auto rows = c.rows(QStringLiteral("SELECT FDSC_CODE FROM %1 WHERE FDSC_KEY = ?").arg(c.table(QStringLiteral("VrelFormationDiscipline"))),
                                 {c.argument(QStringLiteral("fdsckey"))});
        // An unknown key is refused, as saving it would leave an element with a discipline key and
        // no matching code.
        if (rows.isEmpty())
            c.refuse(20301, QStringLiteral("Discipline inconnue"));
        v.insert(QStringLiteral("fdscCode"), rows.first().value(0));
    }
    // The budget component is optional: an empty one is written as it is, and only a typed key has
    // to exist.
    if (!c.isEmpty(QStringLiteral("cbudkey"))
        && c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CBUD_KEY = ?").arg(c.table(QStringLiteral("VrelConstanteBudget"))),
                    {c.argument(QStringLiteral("cbudkey"))})
                   .toLongLong()
               == 0)
        c.refuse(20302, QStringLiteral("Composante budgetaire inconnue"));
    return v;
}

// The examination elements the element's formulas name, for the year given (else the element's).
void suivreFormules(ProcedureContext& c, const QVariant& mecKey)
{
    // The stored year is read from the element's row, so this runs once that row exists: after the
    // insert for a new element, after the update for an existing one.
    const QVariant annee = c.isEmpty(QStringLiteral("fannkey"))
                               ? c.scalar(QStringLiteral("SELECT FANN_KEY FROM %1 WHERE MEC_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteEc"))), {mecKey})
                               : c.argument(QStringLiteral("fannkey"));
    suivreElementsExamen(c, mecKey, annee, c.text(QStringLiteral("mecelements")));
}

// The parity of a new link: that of every semester of the element, none when they are mixed or unknown.
QVariant parite(ProcedureContext& c, const QVariant& mecKey)
{
    // A set keeps one entry per distinct parity. Semesters 1 and 3 both give 1, so the link takes
    // 1; semesters 1 and 2 give 1 and 0, two entries, so it takes null; an element without
    // semesters gives an empty set and null as well.
    QSet<int> parites;
    for (const auto& r : c.rows(QStringLiteral("SELECT MOEC_SEMESTRE FROM %1 WHERE MEC_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteOrganisationEc"))),
                                {mecKey}))
        parites.insert(int(r.value(0).toLongLong() % 2));
    return parites.size() == 1 ? QVariant(qlonglong(*parites.begin())) : foundation::null();
}

// Creates an activity and the link that ties it to the element, and returns the key of the link,
// not that of the activity: the later changes and the deletion start from the link.
QVariant ajouterActivite(ProcedureContext& c, const QVariant& mecKey, const QVariant& code, const QVariant& mode,
                         const QVariant& valeur, const QVariant& seuil, const QVariant& groupes, const QVariant& annee)
{
    // Checked before anything is inserted, so that an unknown element does not lead to an activity
    // with nothing to belong to.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MEC_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteEc"))), {mecKey}).toLongLong() == 0)
        database::noDataFound(QStringLiteral("VREL_MAQUETTE_EC"));
    const QVariant mapKey = c.insert(QStringLiteral("VrelMaquetteAp"), {{QStringLiteral("fannKey"), annee},
                                                                         {QStringLiteral("mhcoCode"), code},
                                                                         {QStringLiteral("mhmoCode"), mode},
                                                                         {QStringLiteral("mapValeur"), valeur},
                                                                         {QStringLiteral("mapSeuil"), seuil},
                                                                         {QStringLiteral("mapGroupePrevu"), groupes}});
    // The activity comes first because the link carries its key; both get the same year. The
    // parity is worked out from the semesters the element has at this moment.
    return c.insert(QStringLiteral("VrelMaquetteRepartitionAp"), {{QStringLiteral("mecKey"), mecKey},
                                                                   {QStringLiteral("mapKey"), mapKey},
                                                                   {QStringLiteral("fannKey"), annee},
                                                                   {QStringLiteral("mrapSemestre"), parite(c, mecKey)}});
}

// Finds the activity behind a link. Callers that remove the link must ask before doing so, as the
// answer is read from the link's own row.
QVariant activiteDuLien(ProcedureContext& c, const QVariant& mrapKey)
{
    const auto rows = c.rows(QStringLiteral("SELECT MAP_KEY FROM %1 WHERE MRAP_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteRepartitionAp"))), {mrapKey});
    if (rows.isEmpty())
        database::noDataFound(QStringLiteral("VREL_MAQUETTE_REPARTITION_AP"));
    return rows.first().value(0);
}

// An activity that no element shares any more goes, with its groups.
void supprimerSiOrpheline(ProcedureContext& c, const QVariant& mapKey)
{
    // Call this after the link has been deleted: a link still in place would be counted here and
    // would keep the activity.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MAP_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteRepartitionAp"))), {mapKey}).toLongLong() > 0)
        return;
    // The groups carry the activity's key, so they go before it and none is left pointing to a
    // missing activity.
    c.exec(QStringLiteral("DELETE FROM %1 WHERE MAP_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteRepartitionGrp"))), {mapKey});
    c.exec(QStringLiteral("DELETE FROM %1 WHERE MAP_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteAp"))), {mapKey});
}

// Students registered to the elements of the activity for that parity and year: all of them, and
// those not exempted.
QPair<qlonglong, qlonglong> effectifs(ProcedureContext& c, const QVariant& mapKey, const QVariant& semestre, const QVariant& annee)
{
    // An activity can be shared by several elements, so a student registered to two of them is
    // counted once by DISTINCT. The second count ignores the rows with an exemption, a missing
    // mark meaning none; a student exempted from one of these elements but not from the other
    // still counts in it. With three students, one of them exempted everywhere, the result is 3
    // and 2.
    QString sql = QStringLiteral(
                      "SELECT COUNT(DISTINCT ie.IDIPL_NUMERO), "
                      "COUNT(DISTINCT CASE WHEN COALESCE(ie.IMREC_DISPENSE, 0) = 0 THEN ie.IDIPL_NUMERO END) "
                      "FROM %1 rap JOIN %2 rec ON rec.MEC_KEY = rap.MEC_KEY AND rec.FANN_KEY = rap.FANN_KEY "
                      "JOIN %3 ie ON ie.MREC_KEY = rec.MREC_KEY WHERE rap.MAP_KEY = ? AND rap.FANN_KEY = ? AND ")
                      .arg(c.table(QStringLiteral("VrelMaquetteRepartitionAp")), c.table(QStringLiteral("VrelMaquetteRepartitionEc")),
                           c.table(QStringLiteral("VrelInscriptionEc")));
    // The order follows the placeholders of the query: activity, year, then the parity when there
    // is one.
    QVariantList binds{mapKey, annee};
    // In SQL a comparison with null is never true, so links without a parity need their own test;
    // binding null to the equality would count nobody.
    if (foundation::isEmptyValue(semestre)) {
        sql += QStringLiteral("rap.MRAP_SEMESTRE IS NULL");
    } else {
        sql += QStringLiteral("rap.MRAP_SEMESTRE = ?");
        binds << semestre;
    }
    const auto rows = c.rows(sql, binds);
    if (rows.isEmpty())
        return {0, 0};
    return {rows.first().value(0).toLongLong(), rows.first().value(1).toLongLong()};
}

// Joins in one text the names of the element's team for a year, in alphabetical order. A member
// whose person is not found is left out by the inner join, and an element without a team gives an
// empty text.
QString intervenants(ProcedureContext& c, const QVariant& mecKey, const QVariant& annee)
{
    QStringList noms;
    for (const auto& r : c.rows(QStringLiteral("SELECT p.PERS_LIBELLE FROM %1 r JOIN %2 p ON p.PERS_ID = r.PERS_ID "
                                               "WHERE r.MEC_KEY = ? AND r.FANN_KEY = ? ORDER BY p.PERS_LIBELLE")
                                    .arg(c.table(QStringLiteral("VrelMaquetteResponsableEc")), c.table(QStringLiteral("PalstPersonne"))),
                                {mecKey, annee}))
        noms << foundation::displayText(r.value(0));
    return noms.join(QStringLiteral(", "));
}

} // namespace

void registerMaquetteEcProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsMec"), [](ProcedureContext& c) {
        // The discipline and the budget component are checked while the values are gathered, hence
        // before the element is inserted.
        QVariantMap v = valeursElement(c);
        v.insert(QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey")));
        // A new element starts closed as a free element; pLmdUpdMecLibre opens it later.
        v.insert(QStringLiteral("mecLibre"), QStringLiteral("N"));
        // The key is known once the row is in, which is why the default code needs a second write:
        // an element with key 125 becomes EC125.
        const QVariant cle = c.insert(QStringLiteral("VrelMaquetteEc"), v);
        // Without a typed code the element is named after its key.
        if (c.isEmpty(QStringLiteral("meccode")))
            c.update(QStringLiteral("VrelMaquetteEc"), {{QStringLiteral("mecCode"), QStringLiteral("EC%1").arg(cle.toLongLong())}},
                     {{QStringLiteral("mecKey"), cle}});
        suivreFormules(c, cle);
        c.setOutput(QStringLiteral("meckey"), cle);
    });
    r.add(QStringLiteral("pLmdUpdMec"), [](ProcedureContext& c) {
        QVariantMap v = valeursElement(c);
        // An emptied code field keeps the element's code.
        if (c.isEmpty(QStringLiteral("meccode")))
            v.remove(QStringLiteral("mecCode"));
        avancerLElement(c, c.argument(QStringLiteral("meckey")));
        // Updating no row means an unknown element. The error comes before the formulas are
        // followed, so that nothing is recorded for an element that does not exist.
        if (c.update(QStringLiteral("VrelMaquetteEc"), v, {{QStringLiteral("mecKey"), c.argument(QStringLiteral("meckey"))}}) == 0)
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_EC"));
        suivreFormules(c, c.argument(QStringLiteral("meckey")));
    });
    r.add(QStringLiteral("pLmdDelMec"), [](ProcedureContext& c) {
        const QVariant mec = c.argument(QStringLiteral("meckey"));
        // The list is read before the links are deleted: they alone tell which activities the
        // element used, and the clean-up below needs them.
        const auto activites = c.rows(QStringLiteral("SELECT MAP_KEY FROM %1 WHERE MEC_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteRepartitionAp"))), {mec});
        c.exec(QStringLiteral("DELETE FROM %1 WHERE MEC_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteRepartitionAp"))), {mec});
        // With the links gone, each activity is tried in turn: one that another element still uses
        // stays, the others go with their groups. An activity listed twice does no harm, as the
        // second pass finds nothing left to delete.
        for (const auto& a : activites)
            supprimerSiOrpheline(c, a.value(0));
        // The semesters of the element carry its key and go before it.
        c.exec(QStringLiteral("DELETE FROM %1 WHERE MEC_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteOrganisationEc"))), {mec});
        // An element placed in a unit stays: the placement refuses it.
        if (c.remove(QStringLiteral("VrelMaquetteEc"), {{QStringLiteral("mecKey"), mec}}) == 0)
            database::noDataFound(QStringLiteral("VREL_MAQUETTE_EC"));
    });

    r.add(QStringLiteral("pLmdInsMaps"), [](ProcedureContext& c) {
        const QVariant mec = c.argument(QStringLiteral("meckey"));
        // These starting activities are for an element that has none yet; running the procedure
        // again would otherwise double them.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MEC_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteRepartitionAp"))), {mec}).toLongLong() > 0)
            c.refuse(20303, QStringLiteral("Il y a deja au moins un A.P."));
        struct Defaut {
            const char* argument;
            const char* code;
        };
        // Each of the three arguments holds the hours of one kind of activity, and an empty one
        // creates nothing: with mapvaleur1 at 20, mapvaleur2 empty and mapvaleur3 at 10, the
        // element gets a CM of 20 hours and a TP of 10.
        for (const Defaut& d : {Defaut{"mapvaleur1", "CM"}, Defaut{"mapvaleur2", "TD"}, Defaut{"mapvaleur3", "TP"}}) {
            const QString arg = QLatin1String(d.argument);
            if (c.isEmpty(arg))
                continue;
            // The hour code supplies the group size of the new activity. It is looked up for
            // filled arguments only, so a code missing from the table does not hinder a request
            // that leaves it empty.
            const auto code = c.rows(QStringLiteral("SELECT MHCO_SEUIL FROM %1 WHERE MHCO_CODE = ?").arg(c.table(QStringLiteral("VrelMaquetteHoraireCode"))),
                                     {QLatin1String(d.code)});
            if (code.isEmpty())
                c.refuse(20304, QStringLiteral("Code horaire inconnu : %1").arg(QLatin1String(d.code)));
            // The first valid mode by priority is taken; the code settles equal priorities, so
            // that the choice does not vary from one run to the next.
            const auto mode = c.rows(QStringLiteral("SELECT MHMO_CODE FROM %1 WHERE MHMO_VALIDITE = 'O' ORDER BY MHMO_PRIORITE, MHMO_CODE")
                                         .arg(c.table(QStringLiteral("VrelMaquetteHoraireMode"))));
            if (mode.isEmpty())
                c.refuse(20305, QStringLiteral("Aucun mode horaire valide"));
            // The activity starts with one planned group, so the hours open to charges are at
            // first the hours typed.
            ajouterActivite(c, mec, QLatin1String(d.code), mode.first().value(0), c.argument(arg), code.first().value(0), 1,
                            c.argument(QStringLiteral("fannkey")));
        }
    });
    r.add(QStringLiteral("pLmdInsMapMrepartition"), [](ProcedureContext& c) {
        // Unlike the starting activities, this one may join others already there, and its mode,
        // group size and number of groups come from the caller, who gets the link's key back.
        c.setOutput(QStringLiteral("mrapkey"),
                    ajouterActivite(c, c.argument(QStringLiteral("meckey")), c.argument(QStringLiteral("mhcocode")),
                                    c.argument(QStringLiteral("mhmocode")), c.argument(QStringLiteral("mapvaleur")),
                                    c.argument(QStringLiteral("mapseuil")), c.argument(QStringLiteral("mapgroupe")),
                                    c.argument(QStringLiteral("fannkey"))));
    });
    r.add(QStringLiteral("pLmdUpdMrepartitionAp"), [](ProcedureContext& c) {
        // The caller knows the link, but the values belong to the activity: when several elements
        // share it, the change shows for all of them.
        const QVariant mapKey = activiteDuLien(c, c.argument(QStringLiteral("mrapkey")));
        avancerLActivite(c, mapKey);
        c.update(QStringLiteral("VrelMaquetteAp"), {{QStringLiteral("mhcoCode"), c.argument(QStringLiteral("mhcocode"))},
                                                    {QStringLiteral("mhmoCode"), c.argument(QStringLiteral("mhmocode"))},
                                                    {QStringLiteral("mapValeur"), c.argument(QStringLiteral("mapvaleur"))},
                                                    {QStringLiteral("mapSeuil"), c.argument(QStringLiteral("mapseuil"))},
                                                    {QStringLiteral("mapGroupePrevu"), c.argument(QStringLiteral("mapgroupe"))}},
                 {{QStringLiteral("mapKey"), mapKey}});
    });
    r.add(QStringLiteral("pLmdDelMrepartitionAp"), [](ProcedureContext& c) {
        const QVariant mrap = c.argument(QStringLiteral("mrapkey"));
        // The activity's key is read while the link still exists; once the link is removed there
        // would be no way back to it.
        const QVariant mapKey = activiteDuLien(c, mrap);
        c.remove(QStringLiteral("VrelMaquetteRepartitionAp"), {{QStringLiteral("mrapKey"), mrap}});
        // Taking away one element's link leaves a shared activity in place for the others; the
        // last link takes the activity with it.
        supprimerSiOrpheline(c, mapKey);
    });

    r.add(QStringLiteral("pLmdInsXecEffectifs"), [](ProcedureContext& c) {
        const QVariant dlog = c.argument(QStringLiteral("dlogkey"));
        const QVariant annee = c.argument(QStringLiteral("fannkey"));
        const QString travail = c.table(QStringLiteral("VrelExportationEcEffectifs"));
        // Only the rows of the latest request stay for the user.
        c.exec(QStringLiteral("DELETE FROM %1 WHERE DLOG_KEY = ?").arg(travail), {dlog});
        // Element keys are separated by dollar signs. Empty pieces and those that are not numbers
        // are passed over: "12$$x$15$" gives 12 and 15. A key given twice is handled twice and
        // yields its rows twice.
        for (const QString& morceau : c.text(QStringLiteral("mecchaine")).split(QLatin1Char('$'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qlonglong mec = morceau.trimmed().toLongLong(&ok);
            if (!ok)
                continue;
            const auto element = c.rows(QStringLiteral("SELECT FDSC_CODE, MEC_CODE, MEC_LIBELLE, FANN_KEY FROM %1 WHERE MEC_KEY = ?")
                                            .arg(c.table(QStringLiteral("VrelMaquetteEc"))),
                                        {mec});
            // An element that no longer exists is skipped, so that the rest of the list is still
            // exported.
            if (element.isEmpty())
                continue;
            // Read once per element and repeated on each of its rows. The team is that of the
            // element's own year, whereas the requested year is just stored in the rows.
            const QString noms = intervenants(c, mec, element.first().value(3));
            // The outer joins keep a link whose hour code or mode is not found, with its label
            // missing. The columns are read by position below, so a change in their order must be
            // carried over to each l.value call.
            const auto liens = c.rows(QStringLiteral("SELECT rap.MRAP_KEY, rap.MAP_KEY, rap.MRAP_SEMESTRE, rap.FANN_KEY, ap.MAP_SEUIL, "
                                                     "hc.MHCO_LIBELLE, hm.MHMO_LIBELLE FROM %1 rap JOIN %2 ap ON ap.MAP_KEY = rap.MAP_KEY "
                                                     "LEFT JOIN %3 hc ON hc.MHCO_CODE = ap.MHCO_CODE LEFT JOIN %4 hm ON hm.MHMO_CODE = ap.MHMO_CODE "
                                                     "WHERE rap.MEC_KEY = ? ORDER BY rap.MRAP_KEY")
                                          .arg(c.table(QStringLiteral("VrelMaquetteRepartitionAp")), c.table(QStringLiteral("VrelMaquetteAp")),
                                               c.table(QStringLiteral("VrelMaquetteHoraireCode")), c.table(QStringLiteral("VrelMaquetteHoraireMode"))),
                                      {mec});
            // One row is written per link, so an element without activities does not appear in the
            // export.
            for (const auto& l : liens) {
                // Students are counted for the link's own parity and year, not for the year
                // requested.
                const auto [total, presents] = effectifs(c, l.value(1), l.value(2), l.value(3));
                // Trimming removes the space left over when one of the two labels is blank.
                const QString libelle = QStringLiteral("%1 %2").arg(foundation::displayText(l.value(5)), foundation::displayText(l.value(6))).trimmed();
                // The groups are worked out from all the students, exempted ones included: 61
                // students in groups of 30 give (61 + 29) / 30 = 3 groups. An activity without a
                // group size reads as 0 and gets 0 groups.
                c.insert(QStringLiteral("VrelExportationEcEffectifs"),
                         {{QStringLiteral("dlogKey"), dlog},
                          {QStringLiteral("fannKey"), annee},
                          {QStringLiteral("mecKey"), mec},
                          {QStringLiteral("mapKey"), l.value(1)},
                          {QStringLiteral("mrapKey"), l.value(0)},
                          {QStringLiteral("fdscCode"), element.first().value(0)},
                          {QStringLiteral("mecCode"), element.first().value(1)},
                          {QStringLiteral("mecLibelle"), element.first().value(2)},
                          {QStringLiteral("mrapSemestre"), l.value(2)},
                          {QStringLiteral("mapLibelle"), libelle},
                          {QStringLiteral("mapEffectif"), total},
                          {QStringLiteral("mapEffectifReel"), presents},
                          {QStringLiteral("mapGroupes"), nombreDeGroupes(total, l.value(4).toLongLong())},
                          {QStringLiteral("xmecIntervenants"), noms}});
            }
        }
    });
}

} // namespace orvanel
