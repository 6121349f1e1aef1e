// The procedures of pooled activities: one activity shared by the link of a major element ("O",
// "Majeure") and the links of minor elements ("N", "Mineure"). Hours are split off the elements'
// own activities when pooled and given back to them when the pooling is undone.
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

#include <QSet>
#include <QtMath>

namespace orvanel {

namespace {

using database::ProcedureContext;

// Role kept in mrapMajeur. A link outside any pooling holds NULL there: rendre searches for that
// NULL, and lien turns it into an empty string.
const QString kMajeur = QStringLiteral("O");
const QString kMineur = QStringLiteral("N");



// Hours are compared in hundredths: the column keeps two decimals.
qlonglong centiemes(const QVariant& heures) { return qRound64(heures.toDouble() * 100.0); }
// Inverse of centiemes for values written back: 1250 becomes 12.5. Sums and comparisons stay in
// whole hundredths, so a test such as v == l.valeur is exact, which doubles would not guarantee.
double heures(qlonglong centiemes) { return double(centiemes) / 100.0; }

// One link of an element to an activity, joined with the fields of that activity. It is a snapshot
// that no write refreshes, so the procedures read links again once an earlier step may have
// changed them.
struct Lien {
    QVariant mrapKey, mecKey, mapKey, fannKey, semestre;
    QString majeur; // "O", "N" or "" when not pooled
    QVariant code, mode, seuil, groupes;
    qlonglong valeur = 0; // hundredths of hours of its activity
};

// Reads the row by position: the indexes must follow the column order of selectLiens, and a column
// added there has to go at the end or shift these numbers.
Lien lien(const QVariantList& r)
{
    Lien l;
    l.mrapKey = r.value(0);
    l.mecKey = r.value(1);
    l.mapKey = r.value(2);
    l.fannKey = r.value(3);
    l.semestre = r.value(4);
    l.majeur = foundation::isEmptyValue(r.value(5)) ? QString() : r.value(5).toString();
    l.code = r.value(6);
    l.mode = r.value(7);
    // A NULL value converts to 0 hundredths, so such an activity has nothing to pool.
    l.valeur = centiemes(r.value(8));
    l.seuil = r.value(9);
    l.groupes = r.value(10);
    return l;
}

// Common head of the link queries. It ends with a space so that callers can append their WHERE,
// written with the aliases rap and ap.
QString selectLiens(ProcedureContext& c)
{
    return QStringLiteral("SELECT rap.MRAP_KEY, rap.MEC_KEY, rap.MAP_KEY, rap.FANN_KEY, rap.MRAP_SEMESTRE, rap.MRAP_MAJEUR, "
                          "ap.MHCO_CODE, ap.MHMO_CODE, ap.MAP_VALEUR, ap.MAP_SEUIL, ap.MAP_GROUPE_PREVU "
                          "FROM %1 rap JOIN %2 ap ON ap.MAP_KEY = rap.MAP_KEY ")
        .arg(c.table(QStringLiteral("VrelMaquetteRepartitionAp")), c.table(QStringLiteral("VrelMaquetteAp")));
}

Lien lireLien(ProcedureContext& c, const QVariant& mrapKey)
{
    const auto rows = c.rows(selectLiens(c) + QStringLiteral("WHERE rap.MRAP_KEY = ?"), {mrapKey});
    // The call must not return, since rows.first() below needs a row.
    if (rows.isEmpty())
        database::noDataFound(QStringLiteral("VREL_MAQUETTE_REPARTITION_AP"));
    return lien(rows.first());
}

// Reads every link of one activity, in key order so that repeated runs treat them in the same
// sequence.
QList<Lien> liensDe(ProcedureContext& c, const QVariant& mapKey)
{
    QList<Lien> out;
    for (const auto& r : c.rows(selectLiens(c) + QStringLiteral("WHERE rap.MAP_KEY = ? ORDER BY rap.MRAP_KEY"), {mapKey}))
        out << lien(r);
    return out;
}

// Tests equality of the two semesters, so 1 and 3 do not match. Two empty values match, an empty
// and a filled one do not; without the first test an empty value would convert to 0. The search in
// rendre applies the same rule in SQL.
bool memeParite(const QVariant& a, const QVariant& b)
{
    if (foundation::isEmptyValue(a) || foundation::isEmptyValue(b))
        return foundation::isEmptyValue(a) && foundation::isEmptyValue(b);
    return a.toLongLong() == b.toLongLong();
}

// Writes the role and its wording together so they cannot disagree; two nulls take the link out of
// the pooling.
void marquer(ProcedureContext& c, const QVariant& mrapKey, const QVariant& majeur, const QVariant& mutualisation)
{
    c.update(QStringLiteral("VrelMaquetteRepartitionAp"),
             {{QStringLiteral("mrapMajeur"), majeur}, {QStringLiteral("mrapMutualisation"), mutualisation}},
             {{QStringLiteral("mrapKey"), mrapKey}});
}

// The pooling moves the activity's version unchecked: a form that loaded it before is refused.
void changerActivite(ProcedureContext& c, const QVariant& mapKey, const QVariantMap& valeurs)
{
    c.update(QStringLiteral("VrelMaquetteAp"), valeurs, {{QStringLiteral("mapKey"), mapKey}});
    avancerVersion(c, QStringLiteral("VrelMaquetteAp"), QStringLiteral("mapVersion"), {{QStringLiteral("mapKey"), mapKey}}, {});
}

void changerHeures(ProcedureContext& c, const QVariant& mapKey, qlonglong valeur)
{
    changerActivite(c, mapKey, {{QStringLiteral("mapValeur"), heures(valeur)}});
}

// Deletes the activity only once its last link is gone, so it must run after the link has been
// moved or removed. The group rows go first, as they refer to the activity by its key.
void supprimerSiOrpheline(ProcedureContext& c, const QVariant& mapKey)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MAP_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteRepartitionAp"))), {mapKey}).toLongLong() > 0)
        return;
    c.exec(QStringLiteral("DELETE FROM %1 WHERE MAP_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteRepartitionGrp"))), {mapKey});
    c.exec(QStringLiteral("DELETE FROM %1 WHERE MAP_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteAp"))), {mapKey});
}

// Takes `v` hours of the link's activity into the pooled one: the whole link moves when it gives
// all its hours, else the element keeps the rest and gets a second link to the pooled activity.
void verser(ProcedureContext& c, const Lien& l, const QVariant& pool, qlonglong v, const QString& majeur)
{
    const QString mutualisation = majeur == kMajeur ? QStringLiteral("Majeure") : QStringLiteral("Mineure");
    // Whole link: with 30 h held and 30 h asked, no remainder exists, so the link itself changes
    // activity and no empty activity stays behind.
    if (v == l.valeur) {
        c.update(QStringLiteral("VrelMaquetteRepartitionAp"),
                 {{QStringLiteral("mapKey"), pool}, {QStringLiteral("mrapMajeur"), majeur}, {QStringLiteral("mrapMutualisation"), mutualisation}},
                 {{QStringLiteral("mrapKey"), l.mrapKey}});
        supprimerSiOrpheline(c, l.mapKey);
        return;
    }
    // Partial case: 30 h giving 10 h leaves 2000 hundredths on the own activity, whose link keeps
    // a NULL role. That NULL is how rendre later finds where to put the 10 h back.
    changerHeures(c, l.mapKey, l.valeur - v);
    c.insert(QStringLiteral("VrelMaquetteRepartitionAp"), {{QStringLiteral("mecKey"), l.mecKey},
                                                            {QStringLiteral("mapKey"), pool},
                                                            {QStringLiteral("fannKey"), l.fannKey},
                                                            {QStringLiteral("mrapSemestre"), l.semestre},
                                                            {QStringLiteral("mrapMajeur"), majeur},
                                                            {QStringLiteral("mrapMutualisation"), mutualisation}});
}

// Gives the pooled hours of a link back to its element: into the element's own activity of the
// same code, mode and parity when it has one, else into an activity of its own.
void rendre(ProcedureContext& c, const Lien& l, bool garderActivite)
{
    // Looks for the remainder verser left: another activity of the same element, not pooled, with
    // the same code and mode.
    QString sql = selectLiens(c) + QStringLiteral("WHERE rap.MEC_KEY = ? AND rap.MAP_KEY <> ? AND rap.MRAP_MAJEUR IS NULL "
                                                  "AND ap.MHCO_CODE = ? AND ap.MHMO_CODE = ? AND ");
    QVariantList binds{l.mecKey, l.mapKey, l.code, l.mode};
    // In SQL a comparison with NULL is never true, so an empty semester needs its own condition
    // and no bind.
    if (foundation::isEmptyValue(l.semestre)) {
        sql += QStringLiteral("rap.MRAP_SEMESTRE IS NULL");
    } else {
        sql += QStringLiteral("rap.MRAP_SEMESTRE = ?");
        binds << l.semestre;
    }
    const auto propres = c.rows(sql + QStringLiteral(" ORDER BY rap.MRAP_KEY"), binds);
    if (!propres.isEmpty()) {
        // When several activities match, the one with the lowest link key receives the hours: 20 h
        // left plus 10 h pooled gives 30 h again.
        const Lien propre = lien(propres.first());
        changerHeures(c, propre.mapKey, propre.valeur + l.valeur);
        // The element already has its own link, so the pooled one would be a duplicate. The pooled
        // activity itself is left to the caller, which ends with supprimerSiOrpheline.
        c.remove(QStringLiteral("VrelMaquetteRepartitionAp"), {{QStringLiteral("mrapKey"), l.mrapKey}});
        return;
    }
    // With garderActivite the link stays where it is and the pooled activity becomes the element's
    // own. Only one link may be given this, otherwise two unpooled elements would share one
    // activity.
    if (!garderActivite) {
        // The copy takes the full pooled hours, not a share: each element put in the same amount
        // when it joined.
        const QVariant ap = c.insert(QStringLiteral("VrelMaquetteAp"), {{QStringLiteral("fannKey"), l.fannKey},
                                                                         {QStringLiteral("mhcoCode"), l.code},
                                                                         {QStringLiteral("mhmoCode"), l.mode},
                                                                         {QStringLiteral("mapValeur"), heures(l.valeur)},
                                                                         {QStringLiteral("mapSeuil"), l.seuil},
                                                                         {QStringLiteral("mapGroupePrevu"), l.groupes}});
        c.update(QStringLiteral("VrelMaquetteRepartitionAp"), {{QStringLiteral("mapKey"), ap}}, {{QStringLiteral("mrapKey"), l.mrapKey}});
    }
    marquer(c, l.mrapKey, foundation::null(), foundation::null());
}

} // namespace

void registerMaquetteMutualisationProcedures(database::ProcedureRegistry& r)
{
    // Creates a pooling around a major link or adds minors to an existing one. Hours and pooled
    // activity are settled first, then each minor is checked and poured in.
    r.add(QStringLiteral("pLmdInsMmutualisationAp"), [](ProcedureContext& c) {
        const Lien majeur = lireLien(c, c.argument(QStringLiteral("mrapkey")));
        QList<qlonglong> mineurs;
        // The keys come joined by "$"; empty or non-numeric pieces are dropped, so "12$x$15$"
        // gives 12 and 15.
        for (const QString& morceau : c.text(QStringLiteral("mrapchaine")).split(QLatin1Char('$'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qlonglong cle = morceau.trimmed().toLongLong(&ok);
            if (ok)
                mineurs << cle;
        }
        if (mineurs.isEmpty())
            c.refuse(20401, QStringLiteral("Il faut remplir le panier (1 A.P. Majeur + n A.P. Mineurs)"));

        QVariant pool;
        qlonglong v = centiemes(c.argument(QStringLiteral("mapvaleur")));
        QSet<qlonglong> elements;
        if (majeur.majeur == kMajeur) {
            // More minors for a saved pooling: they share its hours.
            pool = majeur.mapKey;
            // The hours passed as argument are ignored here, because changing them would upset
            // what the earlier members already gave.
            v = majeur.valeur;
            // Elements already in the pooling are collected so that none can enter twice through
            // another link.
            for (const Lien& l : liensDe(c, pool))
                elements.insert(l.mecKey.toLongLong());
        } else {
            // A non-empty role other than "O" means the link is already a minor of some pooling.
            if (!majeur.majeur.isEmpty())
                c.refuse(20402, QStringLiteral("Un A.P. mineur ne peut pas etre MAJEUR"));
            if (v <= 0)
                c.refuse(20403, QStringLiteral("Vous voulez mutualiser une valeur NULLE"));
            if (v > majeur.valeur)
                c.refuse(20404, QStringLiteral("Vous voulez mutualiser plus que disponible"));
            // All the hours are pooled, so the major's activity serves as the pool and only its
            // link needs marking.
            if (v == majeur.valeur) {
                pool = majeur.mapKey;
                marquer(c, majeur.mrapKey, kMajeur, QStringLiteral("Majeure"));
            } else {
                // The pool must exist before verser can point a link at its key. As v is below the
                // major's hours here, verser takes its partial path.
                pool = c.insert(QStringLiteral("VrelMaquetteAp"), {{QStringLiteral("fannKey"), majeur.fannKey},
                                                                    {QStringLiteral("mhcoCode"), majeur.code},
                                                                    {QStringLiteral("mhmoCode"), majeur.mode},
                                                                    {QStringLiteral("mapValeur"), heures(v)},
                                                                    {QStringLiteral("mapSeuil"), majeur.seuil},
                                                                    {QStringLiteral("mapGroupePrevu"), majeur.groupes}});
                verser(c, majeur, pool, v, kMajeur);
            }
            elements.insert(majeur.mecKey.toLongLong());
        }
        changerActivite(c, pool, {{QStringLiteral("mapLibelle"), c.argument(QStringLiteral("maplibelle"))}});

        for (qlonglong cle : mineurs) {
            // Read inside the loop, so a key listed twice is seen as the first pass left it: a
            // wholly moved link now sits in the pool and is skipped, a partly used one is refused
            // as the same element.
            const Lien m = lireLien(c, cle);
            if (m.mapKey.toLongLong() == pool.toLongLong())
                continue; // already in this pooling
            if (!m.majeur.isEmpty())
                c.refuse(20405, QStringLiteral("A.P. deja mutualise"));
            if (elements.contains(m.mecKey.toLongLong()))
                c.refuse(20406, QStringLiteral("C'est le MEME E.C."));
            // Pooled links share one code and mode, and rendre relies on the link's semester to
            // find the way back.
            if (m.code != majeur.code || m.mode != majeur.mode || !memeParite(m.semestre, majeur.semestre))
                c.refuse(20407, QStringLiteral("Il y a INCOMPATIBILITE"));
            // Each minor gives the same v: for a pool of 10 h, a minor with 8 h is refused and one
            // with 25 h keeps 15 h.
            if (v > m.valeur)
                c.refuse(20404, QStringLiteral("Vous voulez mutualiser plus que disponible"));
            verser(c, m, pool, v, kMineur);
            elements.insert(m.mecKey.toLongLong());
        }
    });

    // Changes the label alone. It sits on the activity, so all the links of the pooling show it.
    r.add(QStringLiteral("pLmdUpdMmutualisationAp"), [](ProcedureContext& c) {
        avancerLActivite(c, c.argument(QStringLiteral("mapkey")));
        c.update(QStringLiteral("VrelMaquetteAp"), {{QStringLiteral("mapLibelle"), c.argument(QStringLiteral("maplibelle"))}},
                 {{QStringLiteral("mapKey"), c.argument(QStringLiteral("mapkey"))}});
    });

    // Undoes a pooling: removing the major dissolves it for every member, removing a minor
    // releases that one alone.
    r.add(QStringLiteral("pLmdDelMmutualisationAp"), [](ProcedureContext& c) {
        const Lien l = lireLien(c, c.argument(QStringLiteral("mrapkey")));
        if (l.majeur.isEmpty())
            c.refuse(20408, QStringLiteral("Cet A.P. n'est pas mutualise"));
        // A link whose role changed since the window read it is not deleted on a stale reading.
        if (c.text(QStringLiteral("mrapmajeur")) != l.majeur)
            c.refuse(20409, QStringLiteral("La mutualisation a change"));
        if (l.majeur == kMajeur) {
            // The minors leave first, each to its own activity; the major comes last and may keep
            // the pooled one.
            for (const Lien& autre : liensDe(c, l.mapKey))
                if (autre.mrapKey.toLongLong() != l.mrapKey.toLongLong())
                    rendre(c, autre, false);
            rendre(c, l, true);
        } else {
            rendre(c, l, false);
            // A major left alone is no longer pooled.
            const QList<Lien> restants = liensDe(c, l.mapKey);
            // Read after the release, so the departed link is no longer counted. With two or more
            // left the pooling goes on.
            if (restants.size() == 1)
                rendre(c, restants.first(), true);
        }
        // Needed when the last link was merged into another activity by rendre; while a link
        // remains, this does nothing.
        supprimerSiOrpheline(c, l.mapKey);
    });
}

} // namespace orvanel
