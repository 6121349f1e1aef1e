/*
 * Reads mention floors and titles through the application's data bus and hands them as plain
 * values to the text functions of AttestationsDiplome. titreDuNiveau() first settles which diploma
 * and level count, then looks up the title with titresDuNiveau(). No result is kept between calls.
 */
#include "AttestationsLectures.h"

#include "DiplomeDuReleve.h"
#include "KVADataBusOC.h"
#include "Superviseur.h"

namespace attestation {

QList<PlancherMention> planchersMentions(Superviseur& app, int annee, int fspnKey)
{
    QList<PlancherMention> planchers;
    // Each row gives a floor, even when its value cannot be read as a Decimal and the default one
    // stands in. Since a line takes its upper bound from the next floor, dropping a row would
    // change the range of the line before it.
    for (const auto& m : app.superDataBus()->fetchArray(QStringLiteral("VrelMaquetteMention"), QStringLiteral("fannKey = %d and fspnKey = %d"),
                                                        {annee, fspnKey}, {orm::SortOrdering::ascending(QStringLiteral("cmenKey"))}))
        planchers << PlancherMention{m->valueForKey(QStringLiteral("cmenKey")).toInt(),
                                     app.recupererChaine(m->valueForKeyPath(QStringLiteral("toVrelConstanteMention.cmenCode"))),
                                     Decimal::fromVariant(m->valueForKey(QStringLiteral("mmenPlancher"))).value_or(Decimal())};
    return planchers;
}

QString titreDuNiveau(Superviseur& app, const QString& fdipCode, const QVariant& niveau, int fspnKey, int niveauSource,
                      const QVariant& annee, int mrsemKey)
{
    QString code = fdipCode;
    QVariant niveauTitre = niveau;
    // Without the user's rights on the target, the codes held so far name the title.
    if (const orm::RecordPtr cible = cibleDeSubstitution(app, fspnKey, niveauSource, annee, mrsemKey)) {
        // Code and level are replaced together, because the title is looked up by the pair.
        code = app.recupererChaine(cible->valueForKey(QStringLiteral("fdipCode")));
        niveauTitre = cible->valueForKey(QStringLiteral("fhabNiveau"));
    }
    const auto titres = titresDuNiveau(app, code, niveauTitre);
    if (titres.isEmpty())
        return {};
    // One title is printed even if several rows match, and the fetch asks for no order among them.
    const orm::RecordPtr t = titres.first();
    return titreDecerne(app.recupererChaine(t->valueForKey(QStringLiteral("ftitTerme"))), app.recupererChaine(t->valueForKey(QStringLiteral("ftitTitre"))),
                        app.recupererChaine(t->valueForKey(QStringLiteral("ftitLibelle"))));
}

QList<orm::RecordPtr> titresDuNiveau(Superviseur& app, const QString& fdipCode, const QVariant& niveau)
{
    return app.superDataBus()->fetchArray(QStringLiteral("VrelFormationTitre"), QStringLiteral("fdipCode = %@ and fhabNiveau = %@"), {fdipCode, niveau}, {});
}

QVariantMap valeursCommunes(Superviseur& app, const QString& diplome, const QString& responsabilite, const QString& responsable)
{
    // The keys are the names under which the printed values are found, so they must stay as
    // spelled. Any calendar-year setting other than "NON", an empty one included, prints the
    // single year.
    return {{QStringLiteral("laVille"), app.recupererChaine(app.univVille())},
            {QStringLiteral("lAnnee"), anneeImprimee(app.recupererChaine(app.anneeReference()), app.anneeCivile() != QLatin1String("NON"))},
            {QStringLiteral("leDiplome"), diplome},
            {QStringLiteral("leTitre"), responsabilite},
            {QStringLiteral("lIdentite"), responsable}};
}

} // namespace attestation
