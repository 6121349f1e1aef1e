#include "database/core/ElementsExamen.h"

#include "foundation/Value.h"

#include <QSet>
#include <QStringList>

namespace orvanel {

namespace {

using database::ProcedureContext;

// Gives the students of the registrations the condition picks (over the registration `i`, its
// placement `p` and the element's examination element `x`) the examination elements they lack,
// with the semester and exemption of their element registration, as a registration does.
void inscrireManquants(ProcedureContext& c, const QString& condition, const QVariantList& binds)
{
    QSet<QString> faits;
    for (const char* entite : {"VrelInscriptionEc", "VrelInscriptionEcCarte"}) {
        const auto manquants = c.rows(QStringLiteral("SELECT i.IDIPL_NUMERO, p.MEC_KEY, x.EELT_CODE, i.FANN_KEY, i.IMREC_SEMESTRE, COALESCE(i.IMREC_DISPENSE, 0) "
                                                     "FROM %1 i JOIN %2 p ON p.MREC_KEY = i.MREC_KEY "
                                                     "JOIN %3 x ON x.MEC_KEY = p.MEC_KEY AND x.FANN_KEY = i.FANN_KEY "
                                                     "WHERE %4 AND NOT EXISTS (SELECT 1 FROM %5 e WHERE e.IDIPL_NUMERO = i.IDIPL_NUMERO "
                                                     "AND e.MEC_KEY = p.MEC_KEY AND e.EELT_CODE = x.EELT_CODE) "
                                                     "ORDER BY i.IDIPL_NUMERO, p.MEC_KEY, x.EELT_CODE")
                                          .arg(c.table(entite), c.table("VrelMaquetteRepartitionEc"), c.table("VrelExamenRepartitionElt"),
                                               condition, c.table("VrelInscriptionElt")),
                                      binds);
        for (const auto& m : manquants) {
            // A student registered to the element twice (in his curriculum and à la carte) gets it once.
            const QString cle = QStringLiteral("%1/%2/%3").arg(m.value(0).toLongLong()).arg(m.value(1).toLongLong()).arg(m.value(2).toString());
            if (faits.contains(cle))
                continue;
            faits.insert(cle);
            c.insert(QStringLiteral("VrelInscriptionElt"), {{QStringLiteral("idiplNumero"), m.value(0)},
                                                            {QStringLiteral("mecKey"), m.value(1)},
                                                            {QStringLiteral("eeltCode"), m.value(2)},
                                                            {QStringLiteral("fannKey"), m.value(3)},
                                                            {QStringLiteral("ierelSemestre"), m.value(4)},
                                                            {QStringLiteral("ierelDispense"), m.value(5)}});
        }
    }
}

} // namespace

void suivreElementsExamen(ProcedureContext& c, const QVariant& mec, const QVariant& annee, const QString& elements)
{
    QStringList codes;
    for (const QString& morceau : elements.split(QLatin1Char('$'), Qt::SkipEmptyParts)) {
        const QString code = morceau.trimmed();
        if (!code.isEmpty() && !codes.contains(code))
            codes << code;
    }
    if (codes.isEmpty())
        return;
    // Every code is checked before the first write.
    for (const QString& code : codes)
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EELT_CODE = ?").arg(c.table("VrelExamenElement")), {code}).toLongLong() == 0)
            c.refuse(20306, QStringLiteral("Element d'examen inconnu : %1").arg(code));
    QStringList nouveaux;
    for (const QString& code : codes) {
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MEC_KEY = ? AND FANN_KEY = ? AND EELT_CODE = ?").arg(c.table("VrelExamenRepartitionElt")),
                     {mec, annee, code})
                .toLongLong()
            > 0)
            continue;
        c.insert(QStringLiteral("VrelExamenRepartitionElt"),
                 {{QStringLiteral("mecKey"), mec}, {QStringLiteral("fannKey"), annee}, {QStringLiteral("eeltCode"), code}});
        nouveaux << code;
    }
    if (nouveaux.isEmpty())
        return;
    // Only the new ones: an examination element the element already had may have been taken away
    // from a student on purpose.
    QVariantList binds{mec, annee};
    for (const QString& code : nouveaux)
        binds << code;
    inscrireManquants(c, QStringLiteral("p.MEC_KEY = ? AND i.FANN_KEY = ? AND x.EELT_CODE IN (%1)").arg(database::bindMarks(nouveaux.size())), binds);
}

void completerElementsExamen(ProcedureContext& c, const QVariant& idipl, const QVariant& bloc, const QVariant& annee)
{
    inscrireManquants(c,
                      QStringLiteral("i.IDIPL_NUMERO = ? AND i.FANN_KEY = ? AND i.MRUE_KEY IN (SELECT MRUE_KEY FROM %1 WHERE MSEM_KEY = ? AND FANN_KEY = ?)")
                          .arg(c.table("VrelMaquetteRepartitionUe")),
                      {idipl, annee, bloc, annee});
}

} // namespace orvanel
