// The competence results of one C2I candidate, changed or deleted one record at a time from the
// candidate's detail. Every write is the C2I right's.
#include "database/c2i/DroitC2IServeur.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

#include "access/Model.h"

#include <QDate>

namespace orvanel {

namespace {

using database::ProcedureContext;

bool vide(const QVariant& v) { return foundation::isEmptyValue(v); }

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
        c.refuse(20740, QStringLiteral("Type de candidat inconnu : %1 (I ou E)").arg(type));
    t.candidat = c.argument(QStringLiteral("c2iecandidat"));
    if (vide(t.candidat) || t.candidat.toLongLong() == 0)
        c.refuse(20741, QStringLiteral("Candidat manquant"));
    t.competence = c.argument(QStringLiteral("c2iokey"));
    t.certificat = c.argument(QStringLiteral("c2iekey"));
    // The year is the record's own, whatever year the window is on: a record of an earlier year
    // is changed where it stands.
    const auto r = vide(t.competence) ? QList<QVariantList>{}
                                      : c.rows(QStringLiteral("SELECT C2IE_KEY, FANN_KEY FROM %1 WHERE %2 = ? AND C2IO_KEY = ?").arg(c.table(t.entite), t.colonne),
                                               {t.candidat, t.competence});
    if (r.isEmpty())
        c.refuse(20742, QStringLiteral("Resultat de competence inconnu pour ce candidat"));
    if (r.first().value(0).toLongLong() != t.certificat.toLongLong())
        c.refuse(20743, QStringLiteral("Cette competence n'est pas du certificat demande"));
    t.annee = r.first().value(1);
    return t;
}

// In a year whose certificate is validated by competences, the candidate's certificate is obtained
// when every competence of that year's parts is held "O", in whatever year (same type and code).
// Years validated by marks keep their result.
void recalculerResultat(ProcedureContext& c, const Cible& t)
{
    const bool interne = QLatin1String(t.entite) == QLatin1String("VrelInscriptionCcompetence");
    const QString px = interne ? QStringLiteral("IC2I") : QStringLiteral("IC2IX");
    const QString attr = interne ? QStringLiteral("ic2i") : QStringLiteral("ic2ix");
    const char* certificats = interne ? "VrelInscriptionC2I" : "VrelInscriptionC2IExternes";
    const auto records = c.rows(QStringLiteral("SELECT %1_KEY, FANN_KEY FROM %2 WHERE C2IE_KEY = ? AND %3 = ?").arg(px, c.table(certificats), t.colonne),
                                {t.certificat, t.candidat});
    for (const QVariantList& r : records) {
        const QVariant annee = r.value(1);
        const QVariant mode = c.scalar(QStringLiteral("SELECT C2IC_TYPE FROM %1 WHERE C2IE_KEY = ? AND FANN_KEY = ?").arg(c.table("VrelC2IConstantes")),
                                       {t.certificat, annee});
        if (vide(mode) || mode.toLongLong() != 1)
            continue;
        const QString parties = QStringLiteral("FROM %1 o WHERE o.C2IE_KEY = ? AND o.FANN_KEY = ? "
                                               "AND EXISTS (SELECT 1 FROM %2 rc WHERE rc.C2IO_KEY = o.C2IO_KEY AND rc.FANN_KEY = o.FANN_KEY)")
                                    .arg(c.table("VrelC2ICompetence"), c.table("VrelC2IRepartCompetence"));
        const int exigees = c.scalar(QStringLiteral("SELECT COUNT(*) ") + parties, {t.certificat, annee}).toInt();
        if (exigees == 0)
            continue;
        const int manquantes =
            c.scalar(QStringLiteral("SELECT COUNT(*) ") + parties
                         + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 x JOIN %2 o2 ON o2.C2IO_KEY = x.C2IO_KEY "
                                          "WHERE x.%3 = ? AND x.C2IE_KEY = o.C2IE_KEY AND x.IC2IC_RESULTAT = 'O' "
                                          "AND o2.C2IO_CODE = o.C2IO_CODE AND COALESCE(o2.C2IO_TYPE, '') = COALESCE(o.C2IO_TYPE, ''))")
                               .arg(c.table(t.entite), c.table("VrelC2ICompetence"), t.colonne),
                     {t.certificat, annee, t.candidat})
                .toInt();
        const bool obtenu = manquantes == 0;
        c.update(QLatin1String(certificats),
                 {{attr + QStringLiteral("Etat"), qlonglong(obtenu ? 1 : 0)},
                  {attr + QStringLiteral("Resultat"), obtenu ? QStringLiteral("OBTIENT") : QStringLiteral("NON OBTENU")}},
                 {{attr + QStringLiteral("Key"), r.value(0)}});
    }
}

QVariantMap cle(const Cible& t) { return {{t.attribut, t.candidat}, {QStringLiteral("c2ioKey"), t.competence}}; }

void updCompetenceFine(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const Cible t = cible(c);
    const QVariant etat = c.argument(QStringLiteral("ic2iccetat"));
    if (vide(etat) || (etat.toLongLong() != 0 && etat.toLongLong() != 1))
        c.refuse(20744, QStringLiteral("Resultat incorrect : O ou N"));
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


// The results of one candidate typed on a competence grid, in a chain
// "kind$number$date$" then "competence$state$" pairs and a closing "$" (state 1 obtained, 0 not).
// Each result is inserted or changed on the competence's own year; the jury date goes to the
// candidate's certificate record of the year, made when missing; then the result is derived.
void updCompetence(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QString refus = QStringLiteral("Chaine de resultats incorrecte");
    const QString chaine = c.text(QStringLiteral("ic2iccchaine"));
    const QVariant certificat = c.argument(QStringLiteral("c2iekey"));
    const QVariant annee = c.argument(QStringLiteral("fannkey"));
    if (vide(certificat) || vide(annee))
        c.refuse(20745, QStringLiteral("Certificat ou annee manquant"));
    if (!chaine.endsWith(QLatin1String("$$")))
        c.refuse(20746, refus);
    const QStringList champs = chaine.left(chaine.size() - 2).split(QLatin1Char('$'));
    if (champs.size() < 5 || (champs.size() - 3) % 2 != 0)
        c.refuse(20746, refus);
    Cible t;
    if (champs[0] == QLatin1String("I"))
        t = {"VrelInscriptionCcompetence", QStringLiteral("ETUD_NUMERO"), QStringLiteral("etudNumero"), {}, {}, {}, {}};
    else if (champs[0] == QLatin1String("E"))
        t = {"VrelInscriptionCcompetenceX", QStringLiteral("PERS_ID"), QStringLiteral("persId"), {}, {}, {}, {}};
    else
        c.refuse(20740, QStringLiteral("Type de candidat inconnu : %1 (I ou E)").arg(champs[0]));
    bool ok = false;
    const qlonglong numero = champs[1].toLongLong(&ok);
    if (!ok || numero <= 0)
        c.refuse(20741, QStringLiteral("Candidat manquant"));
    t.candidat = numero;
    t.certificat = certificat;
    t.annee = annee;
    QVariant dateJury;
    if (!champs[2].isEmpty()) {
        const QDate d = QDate::fromString(champs[2], QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            c.refuse(20746, refus);
        dateJury = d;
    }
    for (int i = 3; i + 1 < champs.size(); i += 2) {
        const qlonglong competence = champs[i].toLongLong(&ok);
        if (!ok)
            c.refuse(20746, refus);
        const qlonglong etat = champs[i + 1].toLongLong(&ok);
        if (!ok || (etat != 0 && etat != 1))
            c.refuse(20744, QStringLiteral("Resultat incorrect : O ou N"));
        const auto o = c.rows(QStringLiteral("SELECT C2IE_KEY, FANN_KEY FROM %1 WHERE C2IO_KEY = ?").arg(c.table("VrelC2ICompetence")), {competence});
        if (o.isEmpty() || o.first().value(0).toLongLong() != certificat.toLongLong())
            c.refuse(20743, QStringLiteral("Cette competence n'est pas du certificat demande"));
        const QVariantMap cle{{t.attribut, t.candidat}, {QStringLiteral("c2ioKey"), competence}};
        const QVariantMap valeurs{{QStringLiteral("ic2icResultat"), etat == 1 ? QStringLiteral("O") : QStringLiteral("N")},
                                  {QStringLiteral("ic2icDateJury"), dateJury}};
        if (c.update(QLatin1String(t.entite), valeurs, cle) == 0) {
            QVariantMap ligne = valeurs;
            ligne.insert(cle);
            ligne.insert(QStringLiteral("c2ieKey"), certificat);
            ligne.insert(QStringLiteral("fannKey"), o.first().value(1));
            c.insert(QLatin1String(t.entite), ligne);
        }
    }
    const bool interne = champs[0] == QLatin1String("I");
    const char* certificats = interne ? "VrelInscriptionC2I" : "VrelInscriptionC2IExternes";
    const QString attrDate = interne ? QStringLiteral("ic2iDateJury") : QStringLiteral("ic2ixDateJury");
    const QVariantMap cleCertificat{{QStringLiteral("c2ieKey"), certificat}, {QStringLiteral("fannKey"), annee}, {t.attribut, t.candidat}};
    if (c.update(QLatin1String(certificats), {{attrDate, dateJury}}, cleCertificat) == 0) {
        QVariantMap ligne = cleCertificat;
        ligne.insert(attrDate, dateJury);
        ligne.insert(interne ? QStringLiteral("ic2iEtat") : QStringLiteral("ic2ixEtat"), qlonglong(0));
        if (interne) {
            const auto inscription = c.rows(QStringLiteral("SELECT IDIPL_NUMERO, PERS_ID FROM %1 WHERE ETUD_NUMERO = ? AND FANN_KEY = ? ORDER BY IDIPL_NUMERO")
                                                .arg(c.table("VrelInscriptionEtudiant")),
                                            {t.candidat, annee});
            if (!inscription.isEmpty()) {
                ligne.insert(QStringLiteral("idiplNumero"), inscription.first().value(0));
                ligne.insert(QStringLiteral("persId"), inscription.first().value(1));
            }
        }
        c.insert(QLatin1String(certificats), ligne);
    }
    recalculerResultat(c, t);
}

} // namespace

void registerC2iDetailProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdUpdIc2ICompetenceFine"), updCompetenceFine);
    r.add(QStringLiteral("pLmdDelIc2ICompetenceFine"), delCompetenceFine);
    r.add(QStringLiteral("pLmdUpdIc2ICompetence"), updCompetence);
}

} // namespace orvanel
