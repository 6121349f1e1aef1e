// The competence results of one C2I candidate, changed or deleted one record at a time from the
// candidate's detail. Every write is the C2I right's.
#include "database/c2i/DroitC2IServeur.h"
#include "database/c2i/VersionCandidatC2I.h"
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
// Years validated by marks keep their result. A certificate already obtained stays so: kept as it
// is (`Garde`), or the change that would take it back refused (`Refuse`).
enum class Obtenu { Recalcule, Garde, Refuse };

void recalculerResultat(ProcedureContext& c, const Cible& t, Obtenu obtenuAvant = Obtenu::Recalcule)
{
    const bool garderObtenu = obtenuAvant == Obtenu::Garde;
    const bool interne = QLatin1String(t.entite) == QLatin1String("VrelInscriptionCcompetence");
    const QString attr = interne ? QStringLiteral("ic2i") : QStringLiteral("ic2ix");
    const char* certificats = interne ? "VrelInscriptionC2I" : "VrelInscriptionC2IExternes";
    // The columns as the model names them.
    const orm::Entity& entite = c.model().entityOrThrow(QLatin1String(certificats));
    const auto colonne = [&](const char* suffixe) { return entite.attribute(attr + QLatin1String(suffixe))->column; };
    const auto records = c.rows(QStringLiteral("SELECT %1, FANN_KEY, COALESCE(%2, 0) FROM %3 WHERE C2IE_KEY = ? AND %4 = ?")
                                    .arg(colonne("Key"), colonne("Etat"), c.table(certificats), t.colonne),
                                {t.certificat, t.candidat});
    for (const QVariantList& r : records) {
        const QVariant annee = r.value(1);
        if (garderObtenu && r.value(2).toLongLong() > 0)
            continue;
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
        // An obtained certificate is taken back by no road: the change that would is refused.
        if (obtenuAvant == Obtenu::Refuse && !obtenu && r.value(2).toLongLong() > 0) {
            const auto o = c.rows(QStringLiteral("SELECT C2IO_CODE, C2IO_TYPE FROM %1 WHERE C2IO_KEY = ?").arg(c.table("VrelC2ICompetence")), {t.competence});
            c.refuse(20750, QStringLiteral("Impossible de modifier la valeur en %1 (%2) pour %3")
                                .arg(o.value(0).value(0).toString(), vide(o.value(0).value(1)) ? QString() : o.value(0).value(1).toString(),
                                     t.candidat.toString()));
        }
        QVariantMap valeurs{{attr + QStringLiteral("Etat"), qlonglong(obtenu ? 1 : 0)},
                            {attr + QStringLiteral("Resultat"), obtenu ? QStringLiteral("OBTIENT") : QStringLiteral("NON OBTENU")}};
        // A jury date is the date the certificate was obtained: a grid's save refuses one on a
        // certificate not obtained, and no road leaves one there.
        if (!obtenu)
            valeurs.insert(attr + QStringLiteral("DateJury"), QVariant());
        c.update(QLatin1String(certificats), valeurs, {{attr + QStringLiteral("Key"), r.value(0)}});
    }
}

QVariantMap cle(const Cible& t) { return {{t.attribut, t.candidat}, {QStringLiteral("c2ioKey"), t.competence}}; }

bool interneCible(const Cible& t) { return QLatin1String(t.entite) == QLatin1String("VrelInscriptionCcompetence"); }

void updCompetenceFine(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const Cible t = cible(c);
    avancerVersionDuCandidat(c, interneCible(t), t.candidat, t.certificat, t.annee, c.argument(QStringLiteral("ic2iversion")));
    const QVariant etat = c.argument(QStringLiteral("ic2iccetat"));
    if (vide(etat) || (etat.toLongLong() != 0 && etat.toLongLong() != 1))
        c.refuse(20744, QStringLiteral("Resultat incorrect : O ou N"));
    c.update(QLatin1String(t.entite),
             {{QStringLiteral("ic2icResultat"), etat.toLongLong() == 1 ? QStringLiteral("O") : QStringLiteral("N")},
              {QStringLiteral("ic2icDateJury"), c.argument(QStringLiteral("ic2ijury"))}},
             cle(t));
    recalculerResultat(c, t, Obtenu::Refuse);
}

void delCompetenceFine(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const Cible t = cible(c);
    avancerVersionDuCandidat(c, interneCible(t), t.candidat, t.certificat, t.annee, c.argument(QStringLiteral("ic2iversion")));
    c.remove(QLatin1String(t.entite), cle(t));
    recalculerResultat(c, t, Obtenu::Refuse);
}


// One candidate's competence results (competence key, state 1 obtained or 0 not) stored for the
// certificate and year: each result inserted or changed on the competence's own year. The
// candidate must be one: a person from outside has his certificate record already; a student's is
// made when missing, for a student of the year only. A chain without a jury date leaves the
// stored dates as they are. An obtained certificate is never taken back here: none of its acquired
// competences turns to "N", its jury date does not change, and it stays obtained.
void enregistrerResultats(ProcedureContext& c, bool interne, qlonglong numero, const QVariant& certificat, const QVariant& annee,
                          const QVariant& dateJury, const QList<QPair<qlonglong, qlonglong>>& resultats, const QVariant& chargee)
{
    Cible t;
    if (interne)
        t = {"VrelInscriptionCcompetence", QStringLiteral("ETUD_NUMERO"), QStringLiteral("etudNumero"), {}, {}, {}, {}};
    else
        t = {"VrelInscriptionCcompetenceX", QStringLiteral("PERS_ID"), QStringLiteral("persId"), {}, {}, {}, {}};
    if (numero <= 0)
        c.refuse(20741, QStringLiteral("Candidat manquant"));
    t.candidat = numero;
    t.certificat = certificat;
    t.annee = annee;

    const char* certificats = interne ? "VrelInscriptionC2I" : "VrelInscriptionC2IExternes";
    const QString px = interne ? QStringLiteral("IC2I") : QStringLiteral("IC2IX");
    const QString attrDate = interne ? QStringLiteral("ic2iDateJury") : QStringLiteral("ic2ixDateJury");
    const QVariantMap cleCertificat{{QStringLiteral("c2ieKey"), certificat}, {QStringLiteral("fannKey"), annee}, {t.attribut, t.candidat}};
    const auto avant = c.rows(QStringLiteral("SELECT COALESCE(%1_ETAT, 0), %1_DATE_JURY FROM %2 WHERE C2IE_KEY = ? AND FANN_KEY = ? AND %3 = ?")
                                  .arg(px, c.table(certificats), t.colonne),
                              {certificat, annee, t.candidat});
    if (avant.isEmpty()) {
        if (!interne)
            c.refuse(20749, QStringLiteral("La personne %1 n'est pas candidate à ce certificat pour l'année %2").arg(numero).arg(annee.toString()));
        const auto inscription = c.rows(QStringLiteral("SELECT IDIPL_NUMERO, PERS_ID FROM %1 WHERE ETUD_NUMERO = ? AND FANN_KEY = ? ORDER BY IDIPL_NUMERO")
                                            .arg(c.table("VrelInscriptionEtudiant")),
                                        {t.candidat, annee});
        if (inscription.isEmpty())
            c.refuse(20749, QStringLiteral("L'étudiant %1 n'est pas inscrit pour l'année %2").arg(numero).arg(annee.toString()));
        QVariantMap ligne = cleCertificat;
        ligne.insert(QStringLiteral("ic2iEtat"), qlonglong(0));
        ligne.insert(QStringLiteral("idiplNumero"), inscription.first().value(0));
        ligne.insert(QStringLiteral("persId"), inscription.first().value(1));
        c.insert(QLatin1String(certificats), ligne);
    }
    avancerVersionDuCandidat(c, interne, t.candidat, certificat, annee, chargee);
    const bool obtenu = !avant.isEmpty() && avant.first().value(0).toLongLong() > 0;
    const QVariant dateStockee = avant.isEmpty() ? QVariant() : avant.first().value(1);

    for (const auto& [competence, etat] : resultats) {
        if (etat != 0 && etat != 1)
            c.refuse(20744, QStringLiteral("Resultat incorrect : O ou N"));
        const auto o = c.rows(QStringLiteral("SELECT C2IE_KEY, FANN_KEY, C2IO_CODE, C2IO_TYPE FROM %1 WHERE C2IO_KEY = ?").arg(c.table("VrelC2ICompetence")),
                              {competence});
        if (o.isEmpty() || o.first().value(0).toLongLong() != certificat.toLongLong())
            c.refuse(20743, QStringLiteral("Cette competence n'est pas du certificat demande"));
        const QVariantMap cle{{t.attribut, t.candidat}, {QStringLiteral("c2ioKey"), competence}};
        if (etat == 0 && obtenu
            && !c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND C2IO_KEY = ? AND IC2IC_RESULTAT = 'O'").arg(c.table(t.entite), t.colonne),
                       {t.candidat, competence})
                    .isEmpty())
            c.refuse(20750, QStringLiteral("Impossible de modifier la valeur en %1 (%2) pour %3")
                                .arg(o.first().value(2).toString(), vide(o.first().value(3)) ? QString() : o.first().value(3).toString())
                                .arg(numero));
        QVariantMap valeurs{{QStringLiteral("ic2icResultat"), etat == 1 ? QStringLiteral("O") : QStringLiteral("N")}};
        if (!vide(dateJury))
            valeurs.insert(QStringLiteral("ic2icDateJury"), dateJury);
        if (c.update(QLatin1String(t.entite), valeurs, cle) == 0) {
            QVariantMap ligne = valeurs;
            ligne.insert(cle);
            ligne.insert(QStringLiteral("c2ieKey"), certificat);
            ligne.insert(QStringLiteral("fannKey"), o.first().value(1));
            c.insert(QLatin1String(t.entite), ligne);
        }
    }
    if (!vide(dateJury)) {
        if (obtenu && !vide(dateStockee) && dateStockee.toDate() != dateJury.toDate())
            c.refuse(20751, QStringLiteral("Impossible de modifier la date pour %1").arg(numero));
        c.update(QLatin1String(certificats), {{attrDate, dateJury}}, cleCertificat);
    }
    recalculerResultat(c, t, Obtenu::Garde);
}

struct Entete {
    QVariant certificat, annee;
};

Entete entete(ProcedureContext& c)
{
    const Entete e{c.argument(QStringLiteral("c2iekey")), c.argument(QStringLiteral("fannkey"))};
    if (vide(e.certificat) || vide(e.annee))
        c.refuse(20745, QStringLiteral("Certificat ou annee manquant"));
    return e;
}

// The chain's fields without its closing "$$"; empty after the refusal when it does not end so.
QStringList champsChaine(ProcedureContext& c)
{
    const QString chaine = c.text(QStringLiteral("ic2iccchaine"));
    if (!chaine.endsWith(QLatin1String("$$")))
        c.refuse(20746, QStringLiteral("Chaine de resultats incorrecte"));
    return chaine.left(chaine.size() - 2).split(QLatin1Char('$'));
}

QVariant dateDe(ProcedureContext& c, const QString& texte)
{
    if (texte.isEmpty())
        return {};
    const QDate d = QDate::fromString(texte, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        c.refuse(20746, QStringLiteral("Chaine de resultats incorrecte"));
    return d;
}

bool interneDe(ProcedureContext& c, const QString& type)
{
    if (type != QLatin1String("I") && type != QLatin1String("E"))
        c.refuse(20740, QStringLiteral("Type de candidat inconnu : %1 (I ou E)").arg(type));
    return type == QLatin1String("I");
}

qlonglong nombre(ProcedureContext& c, const QString& texte, int code, const QString& refus)
{
    bool ok = false;
    const qlonglong n = texte.trimmed().toLongLong(&ok);
    if (!ok)
        c.refuse(code, refus);
    return n;
}

// The results of one candidate typed on a competence grid, in a chain
// "kind$number$date$" then "competence$state$" pairs and a closing "$" (state 1 obtained, 0 not).
void updCompetence(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QString refus = QStringLiteral("Chaine de resultats incorrecte");
    const Entete e = entete(c);
    const QStringList champs = champsChaine(c);
    if (champs.size() < 5 || (champs.size() - 3) % 2 != 0)
        c.refuse(20746, refus);
    const bool interne = interneDe(c, champs[0]);
    bool ok = false;
    const qlonglong numero = champs[1].toLongLong(&ok);
    if (!ok || numero <= 0)
        c.refuse(20741, QStringLiteral("Candidat manquant"));
    const QVariant dateJury = dateDe(c, champs[2]);
    QList<QPair<qlonglong, qlonglong>> resultats;
    for (int i = 3; i + 1 < champs.size(); i += 2)
        resultats << qMakePair(nombre(c, champs[i], 20746, refus), nombre(c, champs[i + 1], 20744, QStringLiteral("Resultat incorrect : O ou N")));
    enregistrerResultats(c, interne, numero, e.certificat, e.annee, dateJury, resultats, c.argument(QStringLiteral("ic2iversion")));
}

// The competence of the certificate and year named by its code and type, both bound.
qlonglong competenceNommee(ProcedureContext& c, const Entete& e, const QString& code, const QString& type)
{
    const auto r = c.rows(QStringLiteral("SELECT C2IO_KEY FROM %1 WHERE C2IE_KEY = ? AND FANN_KEY = ? AND C2IO_CODE = ? AND COALESCE(C2IO_TYPE, '') = ?")
                              .arg(c.table("VrelC2ICompetence")),
                          {e.certificat, e.annee, code, type});
    if (r.size() != 1)
        c.refuse(20747, QStringLiteral("Competence inconnue : %1-%2").arg(code, type));
    return r.first().value(0).toLongLong();
}

// The "code$type$state$" triples from field `debut` of a chain.
QList<QPair<qlonglong, qlonglong>> triplets(ProcedureContext& c, const Entete& e, const QStringList& champs, int debut)
{
    if (champs.size() < debut || (champs.size() - debut) % 3 != 0)
        c.refuse(20746, QStringLiteral("Chaine de resultats incorrecte"));
    QList<QPair<qlonglong, qlonglong>> out;
    for (int i = debut; i + 2 < champs.size(); i += 3)
        out << qMakePair(competenceNommee(c, e, champs[i], champs[i + 1]),
                         nombre(c, champs[i + 2], 20744, QStringLiteral("Resultat incorrect : O ou N")));
    return out;
}

// Whether the candidate's certificate for the year is obtained as stored now.
bool certificatObtenu(ProcedureContext& c, bool interne, qlonglong numero, const Entete& e)
{
    const QString px = interne ? QStringLiteral("IC2I") : QStringLiteral("IC2IX");
    return c.scalar(QStringLiteral("SELECT COALESCE(%1_ETAT, 0) FROM %2 WHERE C2IE_KEY = ? AND FANN_KEY = ? AND %3 = ?")
                        .arg(px, c.table(interne ? "VrelInscriptionC2I" : "VrelInscriptionC2IExternes"),
                             interne ? QStringLiteral("ETUD_NUMERO") : QStringLiteral("PERS_ID")),
                    {e.certificat, e.annee, numero})
               .toLongLong()
        > 0;
}

// A row of a competence grid file read back: "kind$studentNumber$personNumber$date$" then
// "code$type$state$" triples and a closing "$"; competences found by code and type. With the
// row's "Resultat" (`ic2iresultat`, O or N), the certificate the row leaves, its competences
// together with those already stored, must be what it says.
void insCompetence(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const Entete e = entete(c);
    const QStringList champs = champsChaine(c);
    if (champs.size() < 4)
        c.refuse(20746, QStringLiteral("Chaine de resultats incorrecte"));
    const bool interne = interneDe(c, champs[0]);
    const qlonglong numero = nombre(c, interne ? champs[1] : champs[2], 20741, QStringLiteral("Candidat manquant"));
    const QVariant dateJury = dateDe(c, champs[3]);
    const QString dit = c.text(QStringLiteral("ic2iresultat")).trimmed().toUpper();
    if (!dit.isEmpty() && dit != QLatin1String("O") && dit != QLatin1String("N"))
        c.refuse(20754, QStringLiteral("<Resultat> %1 incorrect (O ou N)").arg(c.text(QStringLiteral("ic2iresultat"))));
    const bool obtenuAvant = certificatObtenu(c, interne, numero, e);
    enregistrerResultats(c, interne, numero, e.certificat, e.annee, dateJury, triplets(c, e, champs, 4), QVariant());
    if (dit.isEmpty())
        return;
    const bool obtenu = certificatObtenu(c, interne, numero, e);
    if (dit == QLatin1String("N") && obtenu)
        c.refuse(20754, obtenuAvant ? QStringLiteral("<Resultat> N pour %1 : son certificat est obtenu et un fichier ne le retire pas").arg(numero)
                                    : QStringLiteral("<Resultat> N pour %1 : ses compétences, celles du fichier avec celles déjà enregistrées, "
                                                     "lui donnent le certificat")
                                          .arg(numero));
    if (dit == QLatin1String("O") && !obtenu)
        c.refuse(20754, QStringLiteral("<Resultat> O pour %1 : ses compétences, celles du fichier avec celles déjà enregistrées, "
                                       "ne lui donnent pas le certificat")
                            .arg(numero));
}

// A row of a test platform's result file: "kind$studentNumber$login$$" then "code$genre$state$"
// triples and a closing "$". A person from outside is found by his account's login.
void insCompetenceData(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const Entete e = entete(c);
    const QStringList champs = champsChaine(c);
    if (champs.size() < 4 || !champs[3].isEmpty())
        c.refuse(20746, QStringLiteral("Chaine de resultats incorrecte"));
    const bool interne = interneDe(c, champs[0]);
    qlonglong numero = 0;
    if (interne)
        numero = nombre(c, champs[1], 20741, QStringLiteral("Candidat manquant"));
    else {
        const auto r = c.rows(QStringLiteral("SELECT PERS_ID FROM %1 WHERE LOWER(CPT_LOGIN) = LOWER(?) AND COALESCE(CPT_VLAN, '') <> 'E'")
                                  .arg(c.table("PalstCompte")),
                              {champs[2]});
        if (r.size() != 1)
            c.refuse(20748, QStringLiteral("Compte inconnu : %1").arg(champs[2]));
        numero = r.first().value(0).toLongLong();
    }
    enregistrerResultats(c, interne, numero, e.certificat, e.annee, {}, triplets(c, e, champs, 4), QVariant());
}

} // namespace

void registerC2iDetailProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdUpdIc2ICompetenceFine"), updCompetenceFine);
    r.add(QStringLiteral("pLmdDelIc2ICompetenceFine"), delCompetenceFine);
    r.add(QStringLiteral("pLmdUpdIc2ICompetence"), updCompetence);
    r.add(QStringLiteral("pLmdInsIc2ICompetence"), insCompetence);
    r.add(QStringLiteral("pLmdInsIc2ICompetenceData"), insCompetenceData);
}

} // namespace orvanel
