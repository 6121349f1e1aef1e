// The procedures that fill the work tables of the curriculum documents. Each call serves one run
// of the program (dlogkey and xsession): it replaces that run's rows only, so that two runs, of one
// login or of two, never print each other's rows.
#include "database/core/DroitsAnnee.h"
#include "database/core/Schema.h"
#include "database/curriculum/MaquetteCalculs.h"

#include "foundation/Decimal.h"
#include "foundation/Value.h"

#include <iterator>

namespace orvanel {

namespace {

using database::ProcedureContext;
using foundation::Decimal;

// What every fill needs: a run, a diploma year and the right to read it.
struct Demande {
    // All are kept as received and bound to the queries unchanged. lireDemande() fills them by
    // position, and all five have one type, so a change of order here would swap values without
    // any error.
    QVariant dlog, session, annee, specialite, niveau;
    int impair = 0, pair = 0;
};

// Reads and checks the whole request before a row is touched: the procedures call it ahead of
// vider(), so a refused request leaves the run's former rows in place. The steps below count on
// refuse() not returning.
Demande lireDemande(ProcedureContext& c)
{
    Demande d{c.argument(QStringLiteral("dlogkey")), c.argument(QStringLiteral("xsession")), c.argument(QStringLiteral("fannkey")),
              c.argument(QStringLiteral("fspnkey")), c.argument(QStringLiteral("fhabniveau"))};
    // A session made of blanks is refused like an empty one, since it could not tell one run from
    // another.
    if (c.isEmpty(QStringLiteral("dlogkey")) || c.text(QStringLiteral("xsession")).trimmed().isEmpty())
        c.refuse(20801, QStringLiteral("Edition sans session"));
    // A level below 1 has no semesters: level 0 would give the orders -1 and 0.
    if (c.isEmpty(QStringLiteral("fannkey")) || c.isEmpty(QStringLiteral("fspnkey")) || c.integer(QStringLiteral("fhabniveau")) < 1)
        c.refuse(20802, QStringLiteral("Edition sans annee de diplome"));
    // The right is checked once the year, the diploma and the level are known to be present, and
    // still before the caller deletes anything.
    verifierLectureAnnee(c, d.specialite, d.annee, d.niveau);
    // Level n covers the semesters 2n - 1 and 2n: level 1 gives 1 and 2, level 3 gives 5 and 6.
    d.pair = int(2 * c.integer(QStringLiteral("fhabniveau")));
    d.impair = d.pair - 1;
    return d;
}

// Filters on the run alone, not on the year or the diploma, so a run that asks for another diploma
// also loses the rows of the one before. `entite` goes into the SQL text through c.table(); the
// values are bound.
void vider(ProcedureContext& c, const char* entite, const Demande& d)
{
    c.exec(QStringLiteral("DELETE FROM %1 WHERE DLOG_KEY = ? AND X_SESSION = ?").arg(c.table(entite)), {d.dlog, d.session});
}

// The columns that begin a work row, under the attribute names that insert() takes. The first two
// are the ones vider() deletes by: a row written without them would stay in the table after its
// run.
QVariantMap cle(const Demande& d)
{
    return {{QStringLiteral("dlogKey"), d.dlog}, {QStringLiteral("xSession"), d.session}, {QStringLiteral("fannKey"), d.annee},
            {QStringLiteral("fspnKey"), d.specialite}};
}

// Column positions of lignes(), and the work tables' names of them.
enum Colonne {
    // The order is that of the SELECT list in lignes() and of kColonnes, and the three must change
    // together. MrecKey has to stay last, because the size check counts from it, and
    // remplirMaquette() copies everything from the first position up to MecHoraireEtu.
    MparKey, MparCode, MparLibelle, MsemKey, MsemOrdre, MueKey, MueCode, MueLibelle, MrueOrdre, MrueCoefficient, MuePoints, MecKey, MecCode,
    MecLibelle, MrecOrdre, MtecCode, MrecCoefficient, MecPoints, MecHoraireEtu, MecSession1, MecSession2, MrecKey
};
const char* const kColonnes[] = {"mparKey",   "mparCode",   "mparLibelle",     "msemKey",   "msemOrdre",     "mueKey",      "mueCode",     "mueLibelle",
                                 "mrueOrdre", "mrueCoefficient", "muePoints", "mecKey",    "mecCode",       "mecLibelle",  "mrecOrdre",   "mtecCode",
                                 "mrecCoefficient", "mecPoints", "mecHoraireEtu", "mecSession1", "mecSession2", "mrecKey"};
// Catches a name missing or added, but not two names exchanged.
static_assert(std::size(kColonnes) == MrecKey + 1);

// Column positions of activites(), and the work tables' names of the ones they keep.
enum ColonneActivite { MapKey, MhcoCode, MhmoCode, MapValeur, MapGroupePrevu, MapSeuil, MhcoNumerateur, MhcoDenominateur };
// The two parts of the ratio come last in ColonneActivite and have no name here. They serve the
// computation only and must not be passed to activiteDe(), which would read beyond this array.
const char* const kColonnesActivite[] = {"mapKey", "mhcoCode", "mhmoCode", "mapValeur", "mapGroupePrevu", "mapSeuil"};

// The run's key with the named columns of a row of lignes().
QVariantMap ligneDe(const Demande& d, const QVariantList& l, std::initializer_list<Colonne> colonnes)
{
    QVariantMap v = cle(d);
    for (const Colonne col : colonnes)
        v.insert(QLatin1String(kColonnes[col]), l.value(col));
    return v;
}

// An activity's row: the charges and the headcounts name its element alike.
QVariantMap activiteDe(const Demande& d, const QVariantList& l, const QVariantList& a, std::initializer_list<ColonneActivite> colonnes)
{
    QVariantMap v = ligneDe(d, l, {MparKey, MparLibelle, MsemOrdre, MueCode, MecKey, MecCode, MecLibelle});
    for (const ColonneActivite col : colonnes)
        v.insert(QLatin1String(kColonnesActivite[col]), a.value(col));
    return v;
}

// The elements of the units of both semesters of the level, for the valid tracks of the diploma
// year, in the order of the document; with `unitesSeules` a unit without element gives one row.
QList<QVariantList> lignes(ProcedureContext& c, const Demande& d, bool unitesSeules)
{
    // Both places marked %8 take the same join. If only the first were a LEFT JOIN, the second
    // would drop the units without element again, as their MEC_KEY is null.
    const QString jointure = unitesSeules ? QStringLiteral("LEFT JOIN") : QStringLiteral("JOIN");
    // Units and elements are tied to the year of the semester's row, otherwise the same unit would
    // come back once for each year it was taught. An element placed in several units or tracks
    // gives one row for each place.
    return c.rows(
        QStringLiteral("SELECT p.MPAR_KEY, p.MPAR_CODE, p.MPAR_LIBELLE, s.MSEM_KEY, s.MSEM_ORDRE, u.MUE_KEY, u.MUE_CODE, u.MUE_LIBELLE, "
                       "ru.MRUE_ORDRE, ru.MRUE_COEFFICIENT, u.MUE_POINTS, e.MEC_KEY, e.MEC_CODE, e.MEC_LIBELLE, re.MREC_ORDRE, re.MTEC_CODE, "
                       "re.MREC_COEFFICIENT, e.MEC_POINTS, e.MEC_HORAIRE_ETU, e.MEC_SESSION1, e.MEC_SESSION2, re.MREC_KEY "
                       "FROM %1 rs JOIN %2 p ON p.MPAR_KEY = rs.MPAR_KEY JOIN %3 s ON s.MSEM_KEY = rs.MSEM_KEY "
                       "JOIN %4 ru ON ru.MSEM_KEY = s.MSEM_KEY AND ru.FANN_KEY = rs.FANN_KEY JOIN %5 u ON u.MUE_KEY = ru.MUE_KEY "
                       "%8 %6 re ON re.MUE_KEY = u.MUE_KEY AND re.FANN_KEY = rs.FANN_KEY %8 %7 e ON e.MEC_KEY = re.MEC_KEY "
                       "WHERE p.FSPN_KEY = ? AND rs.FANN_KEY = ? AND s.MSEM_ORDRE IN (?, ?) AND p.MPAR_VALIDITE = 'O' "
                       "ORDER BY p.MPAR_CODE, s.MSEM_ORDRE, ru.MRUE_ORDRE, u.MUE_CODE, re.MREC_ORDRE, e.MEC_CODE")
            .arg(c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteParcours"), c.table("VrelMaquetteSemestre"),
                 c.table("VrelMaquetteRepartitionUe"), c.table("VrelMaquetteUe"), c.table("VrelMaquetteRepartitionEc"), c.table("VrelMaquetteEc"),
                 jointure),
        {d.specialite, d.annee, d.impair, d.pair});
}

// The activities of an element: key, hour code, mode, hours, planned groups, threshold, and the
// hour code's ratio to tutorial hours.
QList<QVariantList> activites(ProcedureContext& c, const QVariant& mec)
{
    // The LEFT JOIN keeps an activity whose hour code is not in the code table; its ratio is then
    // null, and equivalentTd() gives no value for it.
    return c.rows(QStringLiteral("SELECT ap.MAP_KEY, ap.MHCO_CODE, ap.MHMO_CODE, ap.MAP_VALEUR, ap.MAP_GROUPE_PREVU, ap.MAP_SEUIL, "
                                 "hc.MHCO_NUMERATEUR, hc.MHCO_DENOMINATEUR FROM %1 rap JOIN %2 ap ON ap.MAP_KEY = rap.MAP_KEY "
                                 "LEFT JOIN %3 hc ON hc.MHCO_CODE = ap.MHCO_CODE WHERE rap.MEC_KEY = ? "
                                 "ORDER BY hc.MHCO_PRIORITE, ap.MHCO_CODE, ap.MAP_KEY")
                      .arg(c.table("VrelMaquetteRepartitionAp"), c.table("VrelMaquetteAp"), c.table("VrelMaquetteHoraireCode")),
                  {mec});
}

// An empty or unreadable value counts as 0, so a caller that must tell null from zero tests for it
// first, as equivalentTd() does.
Decimal decimal(const QVariant& v) { return Decimal::fromVariant(v).value_or(Decimal(0)); }

// Hours x numerator / denominator, the product first; nothing when the ratio is unknown.
QVariant equivalentTd(const QVariant& heures, const QVariant& numerateur, const QVariant& denominateur)
{
    // A zero denominator is treated as an unknown ratio, which also keeps the division below from
    // dividing by zero.
    if (foundation::isEmptyValue(heures) || foundation::isEmptyValue(numerateur) || foundation::isEmptyValue(denominateur)
        || denominateur.toLongLong() == 0)
        return foundation::null();
    // 10 hours at 2/3 give 20/3, kept as 6.67.
    return ((decimal(heures) * Decimal(numerateur.toLongLong())) / Decimal(denominateur.toLongLong())).rounded(2).toVariant();
}

// Writes one row per element, with its activities folded into three hour columns, whereas
// remplirCharges() writes one row per activity.
void remplirMaquette(ProcedureContext& c, const Demande& d)
{
    for (const auto& l : lignes(c, d, true)) {
        QVariantMap v = cle(d);
        // Copies the first 19 columns, mparKey to mecHoraireEtu; the two session columns and
        // mrecKey are left out.
        for (int i = 0; i <= MecHoraireEtu; ++i)
            v.insert(QLatin1String(kColonnes[i]), l.value(i));
        // A unit without element has a null key here: its row is still written, without hours.
        if (!foundation::isEmptyValue(l.value(MecKey))) {
            QMap<QString, Decimal> heures;
            // Activities of one code add up: two TD activities of 10 and 12 hours give 22.
            for (const auto& a : activites(c, l.value(MecKey)))
                heures[a.value(MhcoCode).toString()] = heures.value(a.value(MhcoCode).toString(), Decimal(0)) + decimal(a.value(MapValeur));
            // A column is set only when the element has an activity of that code, so "no such
            // teaching" stays distinct from 0 hours. Hours under other codes are summed above but
            // have no column in this table.
            for (const auto& [code, colonne] : {std::pair{"CM", "mecCm"}, std::pair{"TD", "mecTd"}, std::pair{"TP", "mecTp"}})
                if (heures.contains(QLatin1String(code)))
                    v.insert(QLatin1String(colonne), heures.value(QLatin1String(code)).toVariant());
        }
        c.insert(QStringLiteral("VrelExportationMaquette"), v);
    }
}

void remplirCharges(ProcedureContext& c, const Demande& d)
{
    // The labels depend on the diploma year alone, so they are read once for all rows. Grade and
    // domain are optional: a diploma without them keeps its other labels.
    const auto libelles = c.rows(QStringLiteral("SELECT g.FGRA_LIBELLE, dip.FDIP_LIBELLE, sp.FSPN_LIBELLE, dom.FDOM_LIBELLE FROM %1 sp "
                                                "JOIN %2 dip ON dip.FDIP_CODE = sp.FDIP_CODE LEFT JOIN %3 g ON g.FGRA_CODE = dip.FGRA_CODE "
                                                "LEFT JOIN %4 dom ON dom.FDOM_CODE = dip.FDOM_CODE WHERE sp.FSPN_KEY = ?")
                                     .arg(c.table("VrelFormationSpecialisation"), c.table("VrelFormationDiplome"), c.table("VrelFormationGrade"),
                                          c.table("VrelFormationDomaine")),
                                 {d.specialite});
    // With no row found, four nulls stand in, so the four label columns are still written.
    const QVariantList diplome = libelles.value(0, QVariantList{foundation::null(), foundation::null(), foundation::null(), foundation::null()});
    for (const auto& l : lignes(c, d, false)) {
        for (const auto& a : activites(c, l.value(MecKey))) {
            const QVariant td = equivalentTd(a.value(MapValeur), a.value(MhcoNumerateur), a.value(MhcoDenominateur));
            // A missing number of groups counts as one group, while a planned 0 stays 0 and gives
            // a total of 0. The mapGroupePrevu column keeps the value as read, null included.
            const qlonglong groupes = foundation::isEmptyValue(a.value(MapGroupePrevu)) ? 1 : a.value(MapGroupePrevu).toLongLong();
            QVariantMap v = activiteDe(d, l, a, {MapKey, MhcoCode, MhmoCode, MapValeur, MapGroupePrevu});
            v.insert(QStringLiteral("xchaEquivalentTd"), td);
            // The total starts from the rounded equivalent, so it agrees with the figure on the
            // same row: 6.67 for 3 groups gives 20.01. Without an equivalent there is no total
            // either.
            v.insert(QStringLiteral("xchaTotalTd"), foundation::isEmptyValue(td) ? foundation::null() : (decimal(td) * Decimal(groupes)).toVariant());
            v.insert(QStringLiteral("fgraLibelle"), diplome.value(0));
            v.insert(QStringLiteral("fdipLibelle"), diplome.value(1));
            v.insert(QStringLiteral("fspnLibelle"), diplome.value(2));
            v.insert(QStringLiteral("fdomLibelle"), diplome.value(3));
            c.insert(QStringLiteral("VrelExportationCharges"), v);
        }
    }
}

// One row per element, whatever its activities; a unit without element gives none.
void remplirControles(ProcedureContext& c, const Demande& d)
{
    for (const auto& l : lignes(c, d, false)) {
        c.insert(QStringLiteral("VrelExportationControles"), ligneDe(d, l, {MparKey, MparLibelle, MsemOrdre, MueCode, MueLibelle, MecKey, MecCode, MecLibelle,
                                                                             MrecCoefficient, MecPoints, MecSession1, MecSession2}));
    }
}

// Students of the year registered to the element, in any unit.
qlonglong inscrits(ProcedureContext& c, const QVariant& mec, const QVariant& annee)
{
    // DISTINCT matters because an element may belong to several units: a student registered to it
    // through two of them counts once.
    return c.scalar(QStringLiteral("SELECT COUNT(DISTINCT ie.IDIPL_NUMERO) FROM %1 ie JOIN %2 re ON re.MREC_KEY = ie.MREC_KEY "
                                   "WHERE re.MEC_KEY = ? AND ie.FANN_KEY = ?")
                        .arg(c.table("VrelInscriptionEc"), c.table("VrelMaquetteRepartitionEc")),
                    {mec, annee})
        .toLongLong();
}

void remplirEffectifs(ProcedureContext& c, const Demande& d)
{
    // Headcounts already read, by element key. An element shared by several tracks comes back in
    // several rows, and its count depends only on the element and the year, so one query is
    // enough.
    QHash<qlonglong, qlonglong> parElement;
    for (const auto& l : lignes(c, d, false)) {
        const qlonglong mec = l.value(MecKey).toLongLong();
        if (!parElement.contains(mec))
            parElement.insert(mec, inscrits(c, mec, d.annee));
        const qlonglong effectif = parElement.value(mec);
        for (const auto& a : activites(c, l.value(MecKey))) {
            QVariantMap v = activiteDe(d, l, a, {MapKey, MhcoCode, MapValeur, MapGroupePrevu, MapSeuil});
            v.insert(QStringLiteral("xeffInscrits"), effectif);
            // An empty threshold reaches nombreDeGroupes() as 0.
            v.insert(QStringLiteral("xeffGroupes"), nombreDeGroupes(effectif, a.value(MapSeuil).toLongLong()));
            c.insert(QStringLiteral("VrelExportationEffectifs"), v);
        }
    }
}

} // namespace

void registerEditionsProcedures(database::ProcedureRegistry& r)
{
    // Fills two tables from one request, the programme and its charges. Both are emptied before
    // either is filled; without that, a second call from the same run would double its rows.
    r.add(QStringLiteral("pLmdInsXmaquette"), [](ProcedureContext& c) {
        const Demande d = lireDemande(c);
        vider(c, "VrelExportationMaquette", d);
        vider(c, "VrelExportationCharges", d);
        remplirMaquette(c, d);
        remplirCharges(c, d);
    });
    // Touches its own table only, so the rows that the run's other documents have already prepared
    // stay as they are.
    r.add(QStringLiteral("pLmdInsXcontroles"), [](ProcedureContext& c) {
        const Demande d = lireDemande(c);
        vider(c, "VrelExportationControles", d);
        remplirControles(c, d);
    });
    r.add(QStringLiteral("pLmdInsXeffectifs"), [](ProcedureContext& c) {
        const Demande d = lireDemande(c);
        vider(c, "VrelExportationEffectifs", d);
        remplirEffectifs(c, d);
    });
}

} // namespace orvanel
