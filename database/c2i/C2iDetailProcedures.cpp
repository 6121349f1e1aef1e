// The competence results of one C2I candidate, changed or deleted one record at a time from the
// candidate's detail. Every write is the C2I right's.
#include "database/core/Schema.h"

#include "foundation/Value.h"

#include "access/Model.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

bool vide(const QVariant& v) { return foundation::isEmptyValue(v); }

// On the shared server the login must be listed in the parameter VREL_C2I as the call runs. The
// owner is no login; the embedded file's single user holds every right.
void verifierDroitC2I(ProcedureContext& c)
{
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return;
    const auto r = c.rows(QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM %1 dl WHERE lower(dl.DLOG_LOGIN) = current_user) THEN 1 "
                                         "WHEN EXISTS (SELECT 1 FROM %2 p WHERE p.PARAM_KEY = 'VREL_C2I' AND lower(p.PARAM_VALUE) = current_user) "
                                         "THEN 1 ELSE 0 END")
                              .arg(c.table("VrelDroitLogin"), c.table("Parametres")));
    if (r.isEmpty() || r.first().value(0).toInt() != 1)
        c.refuse(20100, QStringLiteral("Vous n'avez pas les droits pour le C2I !"));
}

// The candidate's table, its number column and the record's own year.
struct Cible {
    const char* entite;
    QString colonne;
    QString attribut;
    QVariant candidat;
    QVariant competence;
    QVariant certificat;
    QVariant annee;
};

Cible cible(ProcedureContext& c)
{
    Cible t;
    const QString type = c.text(QStringLiteral("c2ietype"));
    if (type == QLatin1String("I"))
        t = {"VrelInscriptionCcompetence", QStringLiteral("ETUD_NUMERO"), QStringLiteral("etudNumero"), {}, {}, {}, {}};
    else if (type == QLatin1String("E"))
        t = {"VrelInscriptionCcompetenceX", QStringLiteral("PERS_ID"), QStringLiteral("persId"), {}, {}, {}, {}};
    else
        c.refuse(20730, QStringLiteral("Type de candidat inconnu : %1 (I ou E)").arg(type));
    t.candidat = c.argument(QStringLiteral("c2iecandidat"));
    if (vide(t.candidat) || t.candidat.toLongLong() == 0)
        c.refuse(20731, QStringLiteral("Candidat manquant"));
    t.competence = c.argument(QStringLiteral("c2iokey"));
    t.certificat = c.argument(QStringLiteral("c2iekey"));
    // The year is the record's own, whatever year the window is on: a record of an earlier year
    // is changed where it stands.
    const auto r = vide(t.competence) ? QList<QVariantList>{}
                                      : c.rows(QStringLiteral("SELECT C2IE_KEY, FANN_KEY FROM %1 WHERE %2 = ? AND C2IO_KEY = ?").arg(c.table(t.entite), t.colonne),
                                               {t.candidat, t.competence});
    if (r.isEmpty())
        c.refuse(20732, QStringLiteral("Resultat de competence inconnu pour ce candidat"));
    if (r.first().value(0).toLongLong() != t.certificat.toLongLong())
        c.refuse(20733, QStringLiteral("Cette competence n'est pas du certificat demande"));
    t.annee = r.first().value(1);
    return t;
}

// Set once the candidates' certificate records are there.
void recalculerResultat(ProcedureContext&, const Cible&) {}

QVariantMap cle(const Cible& t) { return {{t.attribut, t.candidat}, {QStringLiteral("c2ioKey"), t.competence}}; }

void updCompetenceFine(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const Cible t = cible(c);
    const QVariant etat = c.argument(QStringLiteral("ic2iccetat"));
    if (vide(etat) || (etat.toLongLong() != 0 && etat.toLongLong() != 1))
        c.refuse(20734, QStringLiteral("Resultat incorrect : O ou N"));
    c.update(QLatin1String(t.entite),
             {{QStringLiteral("ic2icResultat"), etat.toLongLong() == 1 ? QStringLiteral("O") : QStringLiteral("N")},
              {QStringLiteral("ic2icDateJury"), c.argument(QStringLiteral("ic2ijury"))}},
             cle(t));
    recalculerResultat(c, t);
}

void delCompetenceFine(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const Cible t = cible(c);
    c.remove(QLatin1String(t.entite), cle(t));
    recalculerResultat(c, t);
}

} // namespace

void registerC2iDetailProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdUpdIc2ICompetenceFine"), updCompetenceFine);
    r.add(QStringLiteral("pLmdDelIc2ICompetenceFine"), delCompetenceFine);
}

} // namespace orvanel
