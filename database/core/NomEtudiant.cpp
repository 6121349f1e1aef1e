/*
 * Builds the words by which refusals name a student and a result. The second function works out
 * from the attributes of the entity what its row is a result of, reads the student's registration
 * and a label for that object in one query, then lets the first function turn the registration
 * into a name. An empty text comes back when no such sentence can be built.
 */
#include "database/core/NomEtudiant.h"

#include "foundation/Value.h"

namespace orvanel {

QString nomEtNumero(database::ProcedureContext& c, qlonglong idipl)
{
    const auto r = c.rows(QStringLiteral("SELECT ADR_NOM, ADR_PRENOM, ETUD_NUMERO FROM %1 WHERE IDIPL_NUMERO = ?").arg(c.table(QStringLiteral("VrelInscriptionEtudiant"))),
                          {idipl});
    // An unknown registration is named by its own key rather than left blank.
    if (r.isEmpty())
        return QString::number(idipl);
    // simplified() trims and closes up the spaces left by a missing name or first name.
    return QStringLiteral("%1 %2 (%3)")
        .arg(foundation::displayText(r.first().value(0)), foundation::displayText(r.first().value(1)), foundation::displayText(r.first().value(2)))
        .simplified();
}

QString refusResultatValide(database::Database& db, const QString& entite, const QString& cle)
{
    const orm::Entity& e = db.model().entityOrThrow(entite);
    const auto keys = e.primaryKeys();
    // The row is found by one numeric key, so an entity with a composite key gets an empty text.
    if (keys.size() != 1)
        return {};
    const auto colonne = [&](const char* attribut) {
        const orm::Attribute* a = e.attribute(QLatin1String(attribut));
        return a ? a->column : QString();
    };
    QStringList lues{colonne("idiplNumero")};
    // What the row is a result of, by the key it carries.
    QString quoi;
    // The first attribute found decides: a row carrying both mrecKey and mrueKey is described as
    // an E.C., not as a U.E.
    if (!colonne("mrecKey").isEmpty()) {
        quoi = QStringLiteral("l'E.C. %1");
        lues << QStringLiteral("(SELECT m.MEC_CODE FROM %1 r JOIN %2 m ON m.MEC_KEY = r.MEC_KEY WHERE r.MREC_KEY = t.MREC_KEY)")
                    .arg(db.tableFor(QStringLiteral("VrelMaquetteRepartitionEc")), db.tableFor(QStringLiteral("VrelMaquetteEc")));
    } else if (!colonne("mrueKey").isEmpty()) {
        quoi = QStringLiteral("l'U.E. %1");
        lues << QStringLiteral("(SELECT m.MUE_CODE FROM %1 r JOIN %2 m ON m.MUE_KEY = r.MUE_KEY WHERE r.MRUE_KEY = t.MRUE_KEY)")
                    .arg(db.tableFor(QStringLiteral("VrelMaquetteRepartitionUe")), db.tableFor(QStringLiteral("VrelMaquetteUe")));
    } else if (!colonne("mcomNiveau").isEmpty()) {
        quoi = QStringLiteral("la compensation %1");
        lues << QStringLiteral("t.%1").arg(colonne("mcomNiveau"));
    } else if (!colonne("mrsemKey").isEmpty()) {
        quoi = QStringLiteral("le semestre %1");
        lues << QStringLiteral("(SELECT s.MSEM_ORDRE FROM %1 r JOIN %2 s ON s.MSEM_KEY = r.MSEM_KEY WHERE r.MRSEM_KEY = t.MRSEM_KEY)")
                    .arg(db.tableFor(QStringLiteral("VrelMaquetteRepartitionSem")), db.tableFor(QStringLiteral("VrelMaquetteSemestre")));
    }
    if (lues.first().isEmpty() || quoi.isEmpty())
        return {};
    // The student column goes first and is read back as value 0, the label as value 1. The prefix
    // is added only now, so that the test above can still see an empty column name.
    lues.first() = QStringLiteral("t.") + lues.first();
    const auto r = db.rows(QStringLiteral("SELECT %1 FROM %2 t WHERE t.%3 = ?").arg(lues.join(QStringLiteral(", ")), db.tableFor(entite), keys.first()->column),
                           {cle.toLongLong()});
    if (r.isEmpty())
        return {};
    // nomEtNumero wants a procedure context, and here there is only a database: an empty procedure
    // serves to make one.
    static const orm::Procedure aucune;
    database::ProcedureContext c(db, aucune, {});
    return QStringLiteral("Le résultat de %1 pour %2 a été validé par le jury : seul le jury le modifie ou le supprime.")
        .arg(nomEtNumero(c, r.first().value(0).toLongLong()), quoi.arg(foundation::displayText(r.first().value(1))));
}

} // namespace orvanel
