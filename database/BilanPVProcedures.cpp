/*
 * Registers the procedures behind jury minutes: one pair takes and releases a lock row, the other
 * saves the results of one course element. Both lock procedures build their key in the same
 * helper, so the release looks for the row that the opening wrote. Both saves go through
 * sauverBilanEc, which cuts "$" chains into fields, checks and converts them, and then updates
 * registrations, element marks, examinations and formulas. The small parsing helpers refuse a bad
 * value instead of replacing it with a default.
 */
#include "database/Schema.h"

#include "access/SqlBuilder.h"
#include "foundation/Value.h"

#include <QDateTime>

namespace orvanel {

namespace {

// The semester key arrives as text and must be a whole positive number once trimmed: " 12 " gives
// 12, while "", "0" and "12a" are refused. The other two parts only have to be present.
QVariantMap cleDuVerrou(database::ProcedureContext& c)
{
    const QString track = c.text(QStringLiteral("mrsemkey")).trimmed();
    bool ok = false;
    const qlonglong mrsemKey = track.toLongLong(&ok);
    if (!ok || mrsemKey <= 0 || c.isEmpty(QStringLiteral("fspnkey")) || c.isEmpty(QStringLiteral("fannkey")))
        c.refuse(20900, QStringLiteral("P.V. sans formation, semestre ou annee"));
    return {{QStringLiteral("fspnKey"), c.integer(QStringLiteral("fspnkey"))},
            {QStringLiteral("mrsemKey"), mrsemKey},
            {QStringLiteral("fannKey"), c.integer(QStringLiteral("fannkey"))}};
}

// A "$" chain of items of n fields each, closed by one more "$".
QList<QStringList> itemsDeChaine(database::ProcedureContext& c, const QString& argument, int n)
{
    QStringList champs = c.text(argument).split(QLatin1Char('$'));
    // The closing "$" leaves two empty fields at the end (one for an empty chain).
    if (!champs.isEmpty())
        champs.removeLast();
    // Only an empty field is dropped here, so a last item that ends in an empty mark keeps it:
    // "7$0$$$" splits into 7, 0 and three empty fields, and 7, 0, "" remain. An empty chain has
    // nothing left after the first removal and gives no items.
    if (!champs.isEmpty() && champs.last().isEmpty())
        champs.removeLast();
    // A partial item would shift the fields of those after it, so five fields for items of three
    // are refused.
    if (champs.size() % n != 0)
        c.refuse(20910, QStringLiteral("Chaine mal formee : %1").arg(argument));
    QList<QStringList> items;
    for (int i = 0; i < champs.size(); i += n)
        items << champs.mid(i, n);
    return items;
}

// The whole text must be a number; an empty one is refused, not read as 0.
qlonglong entier(database::ProcedureContext& c, const QString& texte)
{
    bool ok = false;
    const qlonglong v = texte.trimmed().toLongLong(&ok);
    if (!ok)
        c.refuse(20911, QStringLiteral("Valeur entiere invalide : %1").arg(texte));
    return v;
}

// A mark in database form ("12,5"), the null value when empty; refused when not a number.
QVariant note(database::ProcedureContext& c, const QString& texte)
{
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || v < 0)
        c.refuse(20912, QStringLiteral("Note invalide : %1").arg(texte));
    return v;
}

// Codes run from 0 to the given maximum, which is 2 for sessions and elements and 3 for
// examinations.
int absence(database::ProcedureContext& c, const QString& texte, int maximum)
{
    const qlonglong a = entier(c, texte);
    if (a < 0 || a > maximum)
        c.refuse(20913, QStringLiteral("Code d'absence invalide : %1").arg(texte));
    return int(a);
}

// Saves one course element for the registrations named in the chains. With detail, the jury points
// and the examination marks are saved too.
void sauverBilanEc(database::ProcedureContext& c, bool detail)
{
    const qlonglong mrecKey = c.integer(QStringLiteral("mreckey"));
    const qlonglong fannKey = c.integer(QStringLiteral("fannkey"));
    const qlonglong session = c.integer(QStringLiteral("mrecsession"));
    // 1 for an odd semester and 0 for an even one: semester 3 gives 1, semester 4 gives 0. It is
    // stored with a newly inserted formula.
    const qlonglong parite = c.integer(QStringLiteral("imrecsemestre")) % 2;
    // The session becomes part of column names further down, so it must be known to be 1 or 2
    // before any statement is built.
    if (session != 1 && session != 2)
        c.refuse(20914, QStringLiteral("Session invalide : %1").arg(session));
    // Element marks are stored by MEC_KEY, not by placement, so the placement is first resolved to
    // its element.
    const QVariant mecKey = c.scalar(QStringLiteral("SELECT MEC_KEY FROM %1 WHERE MREC_KEY = ?").arg(c.table(QStringLiteral("VrelMaquetteRepartitionEc"))),
                                     {mrecKey});
    if (foundation::isEmptyValue(mecKey))
        c.refuse(20915, QStringLiteral("E.C. inconnu : %1").arg(mrecKey));
    const auto& dialecte = c.database().dialect();
    const auto decimal = [&](const QVariant& v) { return orm::bindValue(v, orm::AttributeType::Decimal, dialecte); };

    // Everything is read before anything is written.
    const auto sessions = itemsDeChaine(c, QStringLiteral("imrecchaine"), 3);
    const auto elements = itemsDeChaine(c, QStringLiteral("ierelchaine"), 4);
    const auto formules = itemsDeChaine(c, QStringLiteral("imfochaine"), 2);
    // Without detail these two arguments are not even read, and the stored jury points and
    // examination marks stay as they are.
    const auto examens = detail ? itemsDeChaine(c, QStringLiteral("ieentchaine"), 4) : QList<QStringList>{};
    const QVariant jury = detail ? note(c, c.text(QStringLiteral("imrecjury"))) : QVariant();
    // One shape for three chains: cle is the registration number, and code is the element code or
    // the examination key as text, left empty for the session marks.
    struct Ligne {
        qlonglong cle;
        int absence;
        QVariant note;
        QString code;
    };
    QList<Ligne> ecs, elts, exas;
    for (const auto& i : sessions)
        ecs << Ligne{entier(c, i[0]), absence(c, i[1], 2), note(c, i[2]), {}};
    // Here the code comes before the registration number, unlike in the session chain:
    // "X$41$0$12,5$$" is code X, registration 41, absence 0 and mark 12.5.
    for (const auto& i : elements)
        elts << Ligne{entier(c, i[1]), absence(c, i[2], 2), note(c, i[3]), i[0]};
    // The examination key passes through entier so that a bad one is refused before the first
    // write; the later conversion back to a number then cannot fail.
    for (const auto& i : examens)
        exas << Ligne{entier(c, i[1]), absence(c, i[2], 3), note(c, i[3]), QString::number(entier(c, i[0]))};

    const QString ec = c.table(QStringLiteral("VrelInscriptionEc"));
    for (const Ligne& l : ecs) {
        // Session 2 sets IMREC_SESSION2 and IMREC_ABSENCE2. The binds must keep the order of the
        // markers: mark, absence, jury points if any, then the three keys.
        QString sql = QStringLiteral("UPDATE %1 SET IMREC_SESSION%2 = ?, IMREC_ABSENCE%2 = ?").arg(ec).arg(session);
        QVariantList binds{decimal(l.note), l.absence};
        // The jury value is one per call, so each registration in the chain receives the same one.
        if (detail) {
            sql += QStringLiteral(", IMREC_POINT_JURY = ?");
            binds << decimal(jury);
        }
        binds << l.cle << mrecKey << fannKey;
        // No row updated means the student is not registered for this element; the updates of
        // elements and examinations below do not check their count.
        if (c.exec(sql + QStringLiteral(" WHERE IDIPL_NUMERO = ? AND MREC_KEY = ? AND FANN_KEY = ?"), binds) == 0)
            c.refuse(20916, QStringLiteral("Inscription a l'E.C. inconnue : %1").arg(l.cle));
    }
    const QString elt = c.table(QStringLiteral("VrelInscriptionElt"));
    for (const Ligne& l : elts)
        c.exec(QStringLiteral("UPDATE %1 SET IEREL_MOYENNE = ?, IEREL_ABSENCE = ? WHERE IDIPL_NUMERO = ? AND MEC_KEY = ? AND EELT_CODE = ? AND FANN_KEY = ?")
                   .arg(elt),
               {decimal(l.note), l.absence, l.cle, mecKey, l.code, fannKey});
    const QString examen = c.table(QStringLiteral("VrelInscriptionExamen"));
    for (const Ligne& l : exas)
        c.exec(QStringLiteral("UPDATE %1 SET IEENT_NOTE_DEFINITIVE = ?, IEENT_ABSENCE = ? WHERE EENT_KEY = ? AND IDIPL_NUMERO = ?").arg(examen),
               {decimal(l.note), l.absence, l.code.toLongLong(), l.cle});

    // An empty own formula removes the stored one; the other session's formula stays.
    const QString formule = c.table(QStringLiteral("VrelInscriptionEcFormule"));
    for (const auto& i : formules) {
        const qlonglong idipl = entier(c, i[0]);
        const QString texte = i[1].trimmed();
        const auto existe = c.rows(QStringLiteral("SELECT IMFO_FORMULE1, IMFO_FORMULE2 FROM %1 WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?").arg(formule),
                                   {idipl, mrecKey});
        if (existe.isEmpty()) {
            // Nothing stored and nothing to store: no empty row is created.
            if (!texte.isEmpty())
                c.insert(QStringLiteral("VrelInscriptionEcFormule"),
                         {{QStringLiteral("idiplNumero"), idipl}, {QStringLiteral("mrecKey"), mrecKey}, {QStringLiteral("fannKey"), fannKey},
                          {QStringLiteral("imfoSemestre"), parite}, {QStringLiteral("imfoFormule%1").arg(session), texte}});
            continue;
        }
        // The query returns formula 1 then formula 2, so the other session's formula is at index 1
        // when saving session 1 and at index 0 when saving session 2.
        const QVariant autre = existe.first().value(session == 1 ? 1 : 0);
        // The row goes only when both formulas would be empty. Clearing formula 1 while formula 2
        // has text sets the first to null and keeps the row.
        if (texte.isEmpty() && foundation::isEmptyValue(autre))
            c.exec(QStringLiteral("DELETE FROM %1 WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?").arg(formule), {idipl, mrecKey});
        else
            c.exec(QStringLiteral("UPDATE %1 SET IMFO_FORMULE%2 = ? WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?").arg(formule).arg(session),
                   {texte.isEmpty() ? QVariant() : QVariant(texte), idipl, mrecKey});
    }
}

} // namespace

// The lock of jury minutes: one holder per track-semester; the second is refused with the name of
// the first. The key of the table refuses two openings that cross each other.
void registerBilanPVProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsBlock"), [](database::ProcedureContext& c) {
        const QVariantMap cle = cleDuVerrou(c);
        if (c.isEmpty(QStringLiteral("dlogkey")))
            c.refuse(20901, QStringLiteral("P.V. sans utilisateur"));
        // The holder is looked up before the insertion so that the refusal can name the client and
        // the opening time; either one shows as "?" when it is missing.
        const auto tenu = c.rows(QStringLiteral("SELECT BLOK_CLIENT, BLOK_DEBUT FROM %1 WHERE FSPN_KEY = ? AND MRSEM_KEY = ? AND FANN_KEY = ?")
                                     .arg(c.table(QStringLiteral("VrelBilanLock"))),
                                 {cle.value(QStringLiteral("fspnKey")), cle.value(QStringLiteral("mrsemKey")), cle.value(QStringLiteral("fannKey"))});
        if (!tenu.isEmpty()) {
            const QDateTime depuis = tenu.first().value(1).toDateTime();
            c.refuse(20902, QStringLiteral("P.V. deja ouvert par %1 depuis le %2")
                                .arg(foundation::isEmptyValue(tenu.first().value(0)) ? QStringLiteral("?") : tenu.first().value(0).toString(),
                                     depuis.isValid() ? depuis.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QStringLiteral("?")));
        }
        QVariantMap ligne = cle;
        ligne.insert(QStringLiteral("dlogKey"), c.integer(QStringLiteral("dlogkey")));
        ligne.insert(QStringLiteral("blokClient"), c.argument(QStringLiteral("blokclient")));
        ligne.insert(QStringLiteral("blokDebut"), QDateTime::currentDateTime());
        c.insert(QStringLiteral("VrelBilanLock"), ligne);
    });
    r.add(QStringLiteral("pLmdDelBlock"), [](database::ProcedureContext& c) {
        // Releasing a lock that is no longer held is not an error: the minutes close all the same.
        c.remove(QStringLiteral("VrelBilanLock"), cleDuVerrou(c));
    });
    r.add(QStringLiteral("pLmdInsBiec"), [](database::ProcedureContext& c) { sauverBilanEc(c, false); });
    r.add(QStringLiteral("pLmdInsBiecDetail"), [](database::ProcedureContext& c) { sauverBilanEc(c, true); });
}

} // namespace orvanel
