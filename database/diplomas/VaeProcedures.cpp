// The diploma-level exemption of the validation of prior experience.
#include "database/core/Schema.h"
#include "database/core/DroitsAnnee.h"
#include "database/core/VersionsSemestres.h"
#include "database/registrations/JuryTenu.h"

#include "access/Model.h"
#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

QVariant exige(ProcedureContext& c, const char* nom)
{
    const QVariant v = c.argument(QLatin1String(nom));
    if (foundation::isEmptyValue(v))
        c.refuse(20702, QStringLiteral("Argument manquant : %1").arg(QLatin1String(nom)));
    return v;
}

void dispenserDiplome(ProcedureContext& c)
{
    // On the shared server the right of the validation is the login named in VREL_MORVA_VAE.
    verifierLoginDuParametre(c, "VREL_MORVA_VAE", QStringLiteral("Vous n'avez pas les droits pour V.A.E. !"));
    const QVariant idipl = exige(c, "idiplnumero");
    const QVariant spe = exige(c, "fspnkey");
    const QVariant niveau = exige(c, "idiplanneesuivie");
    const QVariant annee = exige(c, "fannkey");
    const QString inscriptions = c.table("VrelInscriptionEtudiant");
    const auto r = c.rows(QStringLiteral("SELECT FSPN_KEY, IDIPL_ANNEE_SUIVIE, FANN_KEY FROM %1 WHERE IDIPL_NUMERO = ?").arg(inscriptions), {idipl});
    if (r.isEmpty())
        c.refuse(20704, QStringLiteral("Inscription administrative introuvable"));
    const QVariantList& i = r.first();
    if (i.value(0).toLongLong() != spe.toLongLong() || i.value(1).toLongLong() != niveau.toLongLong() || i.value(2).toLongLong() != annee.toLongLong())
        c.refuse(20741, QStringLiteral("Cette inscription n'est pas celle de ce diplome et de cette annee"));
    refuserSiJuryTenu(c, idipl);
    // The diploma's result lies over every semester result of the registration, as the diploma
    // jury's row does.
    avancerVersionsDesSemestres(c, idipl.toLongLong(), semestresInscrits(c, idipl.toLongLong()));
    // A diploma result the jury validated is not changed by this window.
    const auto valide = c.rows(QStringLiteral("SELECT COALESCE(BTIT_ETAT, 0) FROM %1 WHERE IDIPL_NUMERO = ?").arg(c.table("VrelBilanTitre")), {idipl});
    if (!valide.isEmpty())
        refuserSiValide(c, valide.first().value(0).toLongLong());

    const QVariant donne = c.argument(QStringLiteral("ietuddispense"));
    const qlonglong code = foundation::isEmptyValue(donne) ? 0 : donne.toLongLong();
    if (code < 0)
        c.refuse(20742, QStringLiteral("Valeur de Dispense invalide : %1").arg(code));
    if (code > 0 && c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CDIS_KEY = ?").arg(c.table("VrelConstanteDispense")), {code}).toLongLong() == 0)
        c.refuse(20742, QStringLiteral("Valeur de Dispense invalide : %1").arg(code));

    // A mention is one of the floors of the speciality for the year; 0 is none.
    QVariant mention = c.argument(QStringLiteral("ietudmention1"));
    if (!foundation::isEmptyValue(mention) && mention.toLongLong() == 0)
        mention = foundation::null();
    if (!foundation::isEmptyValue(mention)
        && c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FSPN_KEY = ? AND FANN_KEY = ? AND CMEN_KEY = ?").arg(c.table("VrelMaquetteMention")),
                    {spe, annee, mention})
                   .toLongLong()
               == 0)
        c.refuse(20743, QStringLiteral("Mention inconnue pour ce diplome : %1").arg(foundation::displayText(mention)));

    // The diploma's mark is on 20. Only a mark typed for the row is written: none sent keeps the
    // stored one, as below the diploma.
    const QVariant note = c.argument(QStringLiteral("ietudmoyenne1"));
    if (!foundation::isEmptyValue(note) && (note.toDouble() < 0 || note.toDouble() > 20))
        c.refuse(20706, QStringLiteral("Note hors bareme : %1 (0 a 20)").arg(foundation::displayText(note)));

    QVariantMap valeurs{{QStringLiteral("ietudDispense"), code}, {QStringLiteral("ietudMention1"), mention}};
    if (!foundation::isEmptyValue(note))
        valeurs.insert(QStringLiteral("ietudMoyenne1"), note);
    c.update(QStringLiteral("VrelInscriptionEtudiant"), valeurs, {{QStringLiteral("idiplNumero"), idipl}});
}

} // namespace

void registerVaeProcedures(database::ProcedureRegistry& r) { r.add(QStringLiteral("pLmdUpdIdiplomeDispense"), dispenserDiplome); }

} // namespace orvanel
