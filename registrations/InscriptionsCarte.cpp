/*
 * Sorts out which students can still be registered, and which of them the current user may
 * register. One list of status codes feeds both the test on a single value and the fetch
 * qualifier. The right check first gathers the refused students, names them in one alert, then
 * returns the others in their original order.
 */
#include "InscriptionsCarte.h"

#include "Superviseur.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

using orm::Qualifier;
using orm::RecordPtr;

namespace inscriptions {

namespace {
const QStringList statutsSortis = {QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("Z"), QStringLiteral("H"), QStringLiteral("1")};
}

// Blanks around the code are dropped first, so "D " still counts as a departure.
bool plusInscrit(const QVariant& resCode) { return statutsSortis.contains(foundation::displayText(resCode).trimmed()); }

orm::QualifierPtr filtreInscrits()
{
    // The inequalities are joined by "and", since a value must differ from all the codes; joined
    // by "or" they would hold for any value, "D" being different from "E".
    std::vector<orm::QualifierPtr> autres;
    for (const QString& code : statutsSortis)
        autres.push_back(Qualifier::comparison(QStringLiteral("resCode"), Qualifier::Op::NotEqual, code));
    return Qualifier::orOf({Qualifier::comparison(QStringLiteral("resCode"), Qualifier::Op::Equal, foundation::null()), Qualifier::andOf(autres)});
}

QString identite(const RecordPtr& e)
{
    auto t = [&](const char* k) { return foundation::displayText(e->valueForKey(QLatin1String(k))); };
    return QStringLiteral("%1 %2 (%3 %4 %5)").arg(t("adrNom"), t("adrPrenom"), t("fgraCode"), t("fdipAbreviation"), t("idiplAnneeSuivie"));
}

QList<RecordPtr> etudiantsSansDroit(const QList<RecordPtr>& etudiants, const QSet<QPair<qlonglong, int>>& diplomes)
{
    QList<RecordPtr> refuses;
    for (const RecordPtr& e : etudiants)
        if (!diplomes.contains({e->valueForKey(QStringLiteral("fspnKey")).toLongLong(), e->valueForKey(QStringLiteral("idiplAnneeSuivie")).toInt()}))
            refuses << e;
    return refuses;
}

QList<RecordPtr> etudiantsAutorises(Superviseur& app, const QList<RecordPtr>& etudiants)
{
    const QSet<QPair<qlonglong, int>> diplomes =
        app.toUtilAgent() ? app.toUtilAgent()->diplomesAvecDroit(QStringLiteral("ddipIpedagogiques")) : QSet<QPair<qlonglong, int>>{};
    const QList<RecordPtr> refuses = etudiantsSansDroit(etudiants, diplomes);
    if (refuses.isEmpty())
        return etudiants;
    QStringList noms;
    for (const RecordPtr& e : refuses)
        noms << identite(e);
    ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Vous n'avez pas le droit d'inscrire :\n%1").arg(noms.join(QLatin1Char('\n'))),
                   QStringLiteral("OK"));
    QList<RecordPtr> autorises;
    for (const RecordPtr& e : etudiants)
        if (!refuses.contains(e))
            autorises << e;
    return autorises;
}

} // namespace inscriptions
