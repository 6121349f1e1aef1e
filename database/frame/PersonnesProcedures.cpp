/*
 * Creates individuals and answers, as "$"-separated text, the function and the assignments a
 * person holds on a given day. The two readings share periodBinds(), so they apply the same rule
 * to periods, and they return their text in "returnValue", empty when nothing holds. Readers find
 * the items by position, so an item without value leaves an empty place and does not shift the
 * next ones. The creation writes the person first, then the individual, then links the person back
 * to it.
 */
#include "database/core/Schema.h"

#include "access/SqlBuilder.h"
#include "foundation/Value.h"

#include <QDate>

namespace orvanel {

namespace {


// An invalid or null date gives an empty text, so the item keeps its place.
QString dateText(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString numberText(const QVariant& v)
{
    if (foundation::isEmptyValue(v))
        return {};
    const double d = v.toDouble();
    // Whole numbers are written without decimals: 192.0 gives "192" and 12.5 gives "12.5". Other
    // values keep ten significant digits.
    return d == qRound64(d) ? QString::number(qRound64(d)) : QString::number(d, 'g', 10);
}

// The periods that hold on the day: begun, and not ended before it.
QVariantList periodBinds(database::ProcedureContext& c)
{
    const QVariant day = orm::bindValue(c.argument(QStringLiteral("djour")), orm::AttributeType::Date, c.database().dialect());
    // The order follows the three marks of both queries: the individual, then the day against the
    // start and again against the end. Both bounds are inclusive, so a period that ends on the day
    // still holds.
    return {c.integer(QStringLiteral("noindividu")), day, day};
}

} // namespace

void registerPersonnesProcedures(database::ProcedureRegistry& r)
{
    // A new individual and its person, numbered by the database.
    r.add(QStringLiteral("palstInsIndividuBve"), [](database::ProcedureContext& c) {
        // Both names are checked before the first insert, so a refusal leaves no person without an
        // individual.
        if (c.text(QStringLiteral("insnomusuel")).trimmed().isEmpty())
            c.refuse(20001, QStringLiteral("Nom obligatoire"));
        if (c.text(QStringLiteral("insprenom")).trimmed().isEmpty())
            c.refuse(20002, QStringLiteral("Prenom obligatoire"));
        const QVariant persId = c.insert(QStringLiteral("PalstPersonne"),
                                         {{QStringLiteral("persLibelle"), c.argument(QStringLiteral("insnomusuel"))},
                                          {QStringLiteral("persLc"), c.argument(QStringLiteral("insprenom"))},
                                          {QStringLiteral("persType"), QStringLiteral("IND")},
                                          {QStringLiteral("temValide"), QStringLiteral("O")}});
        const QVariant noIndividu = c.insert(
            QStringLiteral("PalstIndividu"),
            {{QStringLiteral("persId"), persId},
             {QStringLiteral("cCivilite"), c.argument(QStringLiteral("insccivilite"))},
             {QStringLiteral("nomUsuel"), c.argument(QStringLiteral("insnomusuel"))},
             {QStringLiteral("nomPatronymique"), c.argument(QStringLiteral("insnompatronymique"))},
             {QStringLiteral("prenom"), c.argument(QStringLiteral("insprenom"))},
             {QStringLiteral("indActivite"), c.argument(QStringLiteral("insindactivite"))},
             {QStringLiteral("indCSituationFamille"), c.argument(QStringLiteral("insindcsituationfamille"))}});
        // Each row needs the other's number: the individual is inserted with persId, and its own
        // number is known only afterwards, so the person is completed in this third step.
        c.update(QStringLiteral("PalstPersonne"), {{QStringLiteral("persOrdre"), noIndividu}}, {{QStringLiteral("persId"), persId}});
        c.setOutput(QStringLiteral("noindividu"), noIndividu);
        c.setOutput(QStringLiteral("persid"), persId);
    });

    // "file up to date$position$establishment$corps$CARRIERE$service$discharge$DOCTORAL$category$limit"
    // of the function that holds on the day (the latest begun); empty when there is none.
    r.add(QStringLiteral("F_Lmd_Recup_Agent_Fonction"), [](database::ProcedureContext& c) {
        const auto rows = c.rows(
            QStringLiteral("SELECT TEM_DOSSIER_A_JOUR, LL_FONCTION, LC_ETABLISSEMENT, C_CORPS, TEM_CARRIERE, NB_HEURES_SERVICE, "
                           "NB_HEURES_DECHARGE, TEM_DOCTORAL, C_CATEGORIE, NB_HEURES_LIMITE FROM %1 "
                           "WHERE NO_INDIVIDU = ? AND D_DEBUT <= ? AND (D_FIN IS NULL OR D_FIN >= ?) ORDER BY D_DEBUT DESC")
                .arg(c.table(QStringLiteral("PalstAgentFonction"))),
            periodBinds(c));
        // No function on the day gives a text without any "$", which contexteDepuisFonction()
        // reads as not statutory and without corps.
        if (rows.isEmpty()) {
            c.setOutput(QStringLiteral("returnValue"), QString());
            return;
        }
        const QVariantList& f = rows.first();
        // Writes the word for a flag at "O" and an empty item for any other value, since readers
        // compare the item with the word itself.
        const auto oui = [](const QVariant& v, const char* mot) {
            return foundation::displayText(v) == QLatin1String("O") ? QString::fromLatin1(mot) : QString();
        };
        const QStringList items = {foundation::displayText(f[0]), foundation::displayText(f[1]), foundation::displayText(f[2]),
                                   foundation::displayText(f[3]), oui(f[4], "CARRIERE"),        numberText(f[5]),
                                   numberText(f[6]),              oui(f[7], "DOCTORAL"),        foundation::displayText(f[8]),
                                   numberText(f[9])};
        // The closing "$" makes eleven parts once split, the last one empty;
        // contexteDepuisFonction() reads nothing from nine or fewer.
        c.setOutput(QStringLiteral("returnValue"), items.join(QLatin1Char('$')) + QLatin1Char('$'));
    });

    // Four items per assignment that holds on the day, the largest quotity first:
    // "sequence-structure$label$start$quotity$".
    r.add(QStringLiteral("F_Lmd_Recup_Agent_Affectation"), [](database::ProcedureContext& c) {
        const auto rows = c.rows(
            QStringLiteral("SELECT NO_SEQ_AFFECTATION, C_STRUCTURE, LL_AFFECTATION, D_DEBUT, NUM_QUOT_AFFECTATION FROM %1 "
                           "WHERE NO_INDIVIDU = ? AND D_DEBUT <= ? AND (D_FIN IS NULL OR D_FIN >= ?) "
                           "ORDER BY NUM_QUOT_AFFECTATION DESC, NO_SEQ_AFFECTATION")
                .arg(c.table(QStringLiteral("PalstAgentAffectation"))),
            periodBinds(c));
        QString text;
        // The five values are put in by one arg() call, so a label that contains "%1" is not taken
        // for a mark. Each assignment ends with its own "$", and the texts can simply follow one
        // another.
        for (const QVariantList& a : rows)
            text += QStringLiteral("%1-%2$%3$%4$%5$").arg(numberText(a[0]), foundation::displayText(a[1]),
                                                           foundation::displayText(a[2]),
                                                           dateText(orm::coerceToType(a[3], orm::AttributeType::Date)),
                                                           numberText(a[4]));
        c.setOutput(QStringLiteral("returnValue"), text);
    });
}

} // namespace orvanel
