// The candidates of the C2I certificates validated by marks: the parts' results taken from the
// marks of the ECs, the session-3 marks and jury date typed at the final, and the candidates added
// by hand. Every write is the C2I right's.
//
// A part's grade is the best of its marks (sessions 1, 2 and 3). The part is obtained when its EC
// registration carries an exemption that validates it, or when it has a grade that reaches the
// part's obtaining mark (10 when none is set) if the part's constraint is ticked, or any grade
// when it is not. The certificate is obtained as ObtentionC2I.h says: the mean over the parts
// reaches the pass average and each constrained part its obtaining mark.
//
// An obtained certificate is kept with its jury date. Only a part's validation takes one back,
// and only one it gave itself (obtained, no jury has dated it yet), when asked to (`retirer`).
#include "database/c2i/ObtentionC2I.h"
#include "database/c2i/VersionCandidatC2I.h"
#include "database/c2i/DroitC2IServeur.h"
#include "database/core/Schema.h"

#include "foundation/Decimal.h"
#include "foundation/Value.h"

#include <QDate>
#include <QStringList>

#include <array>
#include <optional>

namespace orvanel {

namespace {

using database::ProcedureContext;
using foundation::Decimal;

QString S(const char* t) { return QString::fromLatin1(t); }
bool vide(const QVariant& v) { return foundation::isEmptyValue(v); }
QVariant valeur(const std::optional<Decimal>& d) { return d ? d->toVariant() : foundation::null(); }

// Exemptions of an EC registration that validate its part without a mark: administrative
// exemption, validation of studies, equivalence, acquired in an earlier year, prior experience.
bool dispenseValidante(const QVariant& code)
{
    if (vide(code))
        return false;
    const qlonglong c = code.toLongLong();
    return c == 2 || c == 6 || c == 7 || c == 10 || c == 13;
}

// Resigned, deceased, unidentified and outside credits: such a registration validates nothing.
bool dispenseEcartee(const QVariant& code)
{
    if (vide(code))
        return false;
    const qlonglong c = code.toLongLong();
    return c == 3 || c == 8 || c == 9 || c == 99;
}

using Constantes = c2i::ExigencesC2I;

// A date column reads back as a date, or as its ISO text on SQLite.
QDate jour(const QVariant& v)
{
    if (vide(v))
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(foundation::displayText(v).left(10), Qt::ISODate);
}

void certificatExiste(ProcedureContext& c, const QVariant& cle)
{
    if (vide(cle) || c.scalar(S("SELECT COUNT(*) FROM %1 WHERE C2IE_KEY = ?").arg(c.table("VrelC2IEntete")), {cle}).toInt() == 0)
        c.refuse(20700, S("Certificat C2I inconnu"));
}

// The settings of a certificate validated by marks for the year; refused otherwise.
Constantes constantes(ProcedureContext& c, const QVariant& cle, const QVariant& annee)
{
    certificatExiste(c, cle);
    if (vide(annee))
        c.refuse(20701, S("Annee manquante"));
    const auto r = c.rows(S("SELECT C2IC_TYPE, C2IC_NB_NIVEAU, C2IC_NIVEAU1_CONTRAINTE, C2IC_NIVEAU2_CONTRAINTE, C2IC_NIVEAU3_CONTRAINTE, "
                            "C2IC_NIVEAU1_OBTENTION, C2IC_NIVEAU2_OBTENTION, C2IC_NIVEAU3_OBTENTION, C2IC_MOYENNE_OBTENTION "
                            "FROM %1 WHERE C2IE_KEY = ? AND FANN_KEY = ?")
                              .arg(c.table("VrelC2IConstantes")),
                          {cle, annee});
    if (r.isEmpty())
        c.refuse(20720, QStringLiteral("Ce certificat n'a pas de constantes pour l'année"));
    const QVariantList& l = r.first();
    if (vide(l[0]) || l[0].toLongLong() != 0)
        c.refuse(20721, QStringLiteral("Ce certificat n'est pas validé par notes cette année"));
    Constantes k;
    k.nbNiveau = vide(l[1]) ? 0 : int(l[1].toLongLong());
    for (int p = 0; p < 3; ++p) {
        k.contrainte[p] = !vide(l[2 + p]) && l[2 + p].toLongLong() != 0;
        if (const auto d = vide(l[5 + p]) ? std::nullopt : Decimal::fromVariant(l[5 + p]))
            k.obtention[p] = *d;
    }
    if (const auto d = vide(l[8]) ? std::nullopt : Decimal::fromVariant(l[8]))
        k.moyenne = *d;
    return k;
}

// A mark of a chain: empty when absent, else a decimal with "," or "." and no sign.
std::optional<Decimal> noteDeChaine(ProcedureContext& c, const QString& texte)
{
    if (texte.trimmed().isEmpty())
        return std::nullopt;
    const auto d = Decimal::parseUnsigned(texte);
    if (!d)
        c.refuse(20722, QStringLiteral("Note incorrecte dans la liste : %1").arg(texte));
    return d;
}

// The items of a "$" chain of `champs` texts each, the last "$" closing it ("$" alone: none).
QList<QStringList> items(ProcedureContext& c, const QString& nom, int champs)
{
    const QString chaine = c.text(nom);
    const QString refus = QStringLiteral("Liste mal formée : %1").arg(nom);
    if (!chaine.endsWith(QLatin1Char('$')))
        c.refuse(20723, refus);
    const QStringList textes = chaine.left(chaine.size() - 1).split(QLatin1Char('$'));
    if (textes.last() != QString() || (textes.size() - 1) % champs != 0)
        c.refuse(20723, refus);
    QList<QStringList> out;
    for (int i = 0; i + 1 < textes.size(); i += champs)
        out << textes.mid(i, champs);
    return out;
}

std::optional<Decimal> meilleure(std::optional<Decimal> a, const std::optional<Decimal>& b)
{
    if (!a || (b && *a < *b))
        return b;
    return a;
}

// The part p (0 to 2) of a record: its grade and state from its marks and exemption.
struct Partie {
    std::optional<Decimal> s1, s2, s3;
    QVariant dispense;
};

std::pair<QVariant, QVariant> resultatPartie(const Constantes& k, int p, const Partie& partie)
{
    if (p >= k.nbNiveau)
        return {foundation::null(), foundation::null()};
    const auto note = meilleure(meilleure(partie.s1, partie.s2), partie.s3);
    const bool obtenue = dispenseValidante(partie.dispense) || (note && (!k.contrainte[p] || !(*note < k.obtention[p])));
    return {valeur(note), qlonglong(obtenue ? 1 : 0)};
}

std::optional<Decimal> lue(const QVariant& v)
{
    return vide(v) ? std::nullopt : Decimal::fromVariant(v);
}

// What a computation left: the certificate obtained, and whether it was one obtained without a
// jury date that the marks no longer give (taken back only when `retirer`, else kept).
struct Issue {
    bool obtenu = false;
    bool plusDonne = false;
};

// Recomputes the parts and the certificate of a record of `entite` (internal or external) from
// what it holds.
Issue recalculer(ProcedureContext& c, const Constantes& k, bool interne, const QVariant& cle, bool retirer = false)
{
    const QString px = interne ? S("IC2I") : S("IC2IX");
    QStringList colonnes;
    for (int p = 1; p <= 3; ++p) {
        colonnes << QStringLiteral("%1_SESSION3_N%2").arg(px).arg(p);
        if (interne)
            colonnes << QStringLiteral("IC2I_SESSION1_N%1").arg(p) << QStringLiteral("IC2I_SESSION2_N%1").arg(p)
                     << QStringLiteral("IC2I_DISPENSE_N%1").arg(p);
    }
    // Last, whether the certificate is obtained already, and its jury date.
    colonnes << QStringLiteral("%1_DATE_JURY").arg(px) << QStringLiteral("COALESCE(%1_ETAT, 0)").arg(px);
    const char* entite = interne ? "VrelInscriptionC2I" : "VrelInscriptionC2IExternes";
    const auto r = c.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3_KEY = ?").arg(colonnes.join(S(", ")), c.table(entite), px), {cle});
    if (r.isEmpty())
        database::noDataFound(S(interne ? "VREL_INSCRIPTION_C2I" : "VREL_INSCRIPTION_C2I_EXTERNES"));
    const QVariantList& l = r.first();
    const QString attr = interne ? S("ic2i") : S("ic2ix");
    QVariantMap valeurs;
    QList<c2i::PartieNotee> notees;
    const int pas = interne ? 4 : 1;
    for (int p = 0; p < 3; ++p) {
        Partie partie;
        partie.s3 = lue(l[p * pas]);
        if (interne) {
            partie.s1 = lue(l[p * pas + 1]);
            partie.s2 = lue(l[p * pas + 2]);
            partie.dispense = l[p * pas + 3];
        }
        const auto [note, etat] = resultatPartie(k, p, partie);
        valeurs.insert(QStringLiteral("%1FinaleN%2").arg(attr).arg(p + 1), note);
        valeurs.insert(QStringLiteral("%1EtatN%2").arg(attr).arg(p + 1), etat);
        notees.append({meilleure(meilleure(partie.s1, partie.s2), partie.s3), dispenseValidante(partie.dispense)});
    }
    const bool donne = c2i::certificatObtenu(k, notees);
    const bool obtenuAvant = l.last().toLongLong() > 0;
    Issue issue;
    issue.plusDonne = obtenuAvant && !donne && vide(l[l.size() - 2]);
    issue.obtenu = donne || (obtenuAvant && !(issue.plusDonne && retirer));
    valeurs.insert(attr + S("Etat"), qlonglong(issue.obtenu ? 1 : 0));
    valeurs.insert(attr + S("Resultat"), issue.obtenu ? S("OBTIENT") : QStringLiteral("NON OBTENU"));
    // A jury date is the date a certificate was obtained: one not obtained keeps none.
    if (!issue.obtenu)
        valeurs.insert(attr + S("DateJury"), foundation::null());
    c.update(QString::fromLatin1(entite), valeurs, {{attr + S("Key"), cle}});
    return issue;
}

// ---------------------------------------------------------------------------------------------

void insIc2I(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QVariant cle = c.argument(S("c2iekey"));
    const QVariant annee = c.argument(S("fannkey"));
    const Constantes k = constantes(c, cle, annee);
    const qlonglong p = c.integer(S("ic2iniveau"));
    if (p < 1 || p > k.nbNiveau)
        c.refuse(20724, QStringLiteral("Ce certificat n'a pas de partie %1").arg(p));
    const qlonglong parite = c.integer(S("ic2iparite"));
    if (c.isEmpty(S("ic2iparite")) || (parite != 0 && parite != 1))
        c.refuse(20725, QStringLiteral("Parité du semestre inconnue"));
    const auto inscrits = items(c, S("idiplchaine"), 1);
    // The version of each student's record as the window loaded it.
    QHash<qlonglong, qlonglong> versions;
    for (const auto& v : items(c, S("versionchaine"), 2)) {
        bool ok1 = false, ok2 = false;
        const qlonglong idipl = v[0].trimmed().toLongLong(&ok1), version = v[1].trimmed().toLongLong(&ok2);
        if (!ok1 || !ok2)
            c.refuse(20723, QStringLiteral("Liste mal formée : versionchaine"));
        versions.insert(idipl, version);
    }
    const bool retirer = !c.isEmpty(S("retirer")) && c.integer(S("retirer")) != 0;
    const auto dispenses = items(c, S("dispchaine"), 2);
    const auto notes = items(c, S("ic2ichaine"), 2);
    if (dispenses.size() != inscrits.size() || notes.size() != inscrits.size())
        c.refuse(20723, QStringLiteral("Les listes des inscriptions, dispenses et notes ne se correspondent pas"));

    // A student listed for several ECs of the part keeps the best of them.
    QList<qlonglong> ordre;
    QHash<qlonglong, Partie> parEtudiant;
    for (qsizetype i = 0; i < inscrits.size(); ++i) {
        bool ok = false;
        const qlonglong idipl = inscrits[i][0].trimmed().toLongLong(&ok);
        if (!ok)
            c.refuse(20723, QStringLiteral("Liste mal formée : idiplchaine"));
        const QString d = dispenses[i][0].trimmed();
        const QVariant code = d.isEmpty() ? QVariant(qlonglong(0)) : QVariant(d.toLongLong(&ok));
        if (!ok)
            c.refuse(20723, QStringLiteral("Liste mal formée : dispchaine"));
        if (dispenseEcartee(code))
            continue;
        const auto s1 = noteDeChaine(c, notes[i][0]);
        const auto s2 = noteDeChaine(c, notes[i][1]);
        if (!parEtudiant.contains(idipl)) {
            ordre << idipl;
            parEtudiant.insert(idipl, Partie{s1, s2, {}, code});
            continue;
        }
        Partie& partie = parEtudiant[idipl];
        partie.s1 = meilleure(partie.s1, s1);
        partie.s2 = meilleure(partie.s2, s2);
        if (dispenseValidante(code))
            partie.dispense = code;
    }

    int plusDonnes = 0;
    for (const qlonglong idipl : ordre) {
        const auto e = c.rows(S("SELECT ETUD_NUMERO, PERS_ID FROM %1 WHERE IDIPL_NUMERO = ? AND FANN_KEY = ?").arg(c.table("VrelInscriptionEtudiant")),
                              {idipl, annee});
        if (e.isEmpty())
            c.refuse(20726, QStringLiteral("Inscription administrative %1 introuvable pour l'année").arg(idipl));
        const Partie& partie = parEtudiant[idipl];
        QVariantMap valeurs{{S("idiplNumero"), idipl},
                            {S("persId"), e.first().value(1)},
                            {S("ic2iOrigine"), S("C")},
                            {QStringLiteral("ic2iSession1N%1").arg(p), valeur(partie.s1)},
                            {QStringLiteral("ic2iSession2N%1").arg(p), valeur(partie.s2)},
                            {QStringLiteral("ic2iDispenseN%1").arg(p), partie.dispense}};
        const auto r = c.rows(S("SELECT IC2I_KEY FROM %1 WHERE C2IE_KEY = ? AND ETUD_NUMERO = ? AND FANN_KEY = ?").arg(c.table("VrelInscriptionC2I")),
                              {cle, e.first().value(0), annee});
        QVariant ligne;
        if (r.isEmpty()) {
            valeurs.insert(S("c2ieKey"), cle);
            valeurs.insert(S("fannKey"), annee);
            valeurs.insert(S("etudNumero"), e.first().value(0));
            ligne = c.insert(S("VrelInscriptionC2I"), valeurs);
        } else {
            ligne = r.first().value(0);
            c.update(S("VrelInscriptionC2I"), valeurs, {{S("ic2iKey"), ligne}});
        }
        if (!versions.contains(idipl))
            c.refuse(20944, QStringLiteral("Enregistrement sans la version chargee de l'inscription %1 : rechargez puis validez de nouveau.").arg(idipl));
        avancerVersionDuCandidat(c, true, e.first().value(0), cle, annee, versions.value(idipl));
        if (recalculer(c, k, true, ligne, retirer).plusDonne)
            ++plusDonnes;
    }
    // Taking certificates back is asked for, never done on the way.
    if (plusDonnes > 0 && !retirer)
        c.refuse(20753, QStringLiteral("%1 certificat(s) obtenu(s) ne le sont plus : rien n'est enregistré. Validez de nouveau en les retirant.")
                            .arg(plusDonnes));
}

// A session-3 mark: from 0 to 20, two decimals at most; only for a part the certificate has.
QVariant noteSession3(ProcedureContext& c, const Constantes& k, int p)
{
    const QVariant v = c.argument(QStringLiteral("ic2isessionn%1").arg(p));
    if (vide(v))
        return foundation::null();
    const auto d = Decimal::fromVariant(v);
    if (!d || !(d->rounded(2) == *d) || *d < Decimal(0) || Decimal(20) < *d)
        c.refuse(20727, QStringLiteral("Note de la partie %1 incorrecte : %2 (de 0 à 20, deux décimales)").arg(p).arg(foundation::displayText(v)));
    if (p > k.nbNiveau)
        c.refuse(20724, QStringLiteral("Ce certificat n'a pas de partie %1").arg(p));
    return d->toVariant();
}

void updIc2I(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QVariant cle = c.argument(S("c2iekey"));
    const QVariant annee = c.argument(S("fannkey"));
    const Constantes k = constantes(c, cle, annee);
    const QVariant date = c.argument(S("ic2idatejury"));
    if (!vide(date)
        && c.scalar(S("SELECT COUNT(*) FROM %1 WHERE C2IE_KEY = ? AND FANN_KEY = ? AND C2IJ_DATE_JURY = ?").arg(c.table("VrelC2IJury")),
                    {cle, annee, date})
                   .toInt()
               == 0)
        c.refuse(20728, QStringLiteral("Aucun jury de ce certificat à cette date"));
    const bool interne = !c.isEmpty(S("etudnumero"));
    QList<QVariantList> r;
    if (interne)
        r = c.rows(S("SELECT IC2I_KEY FROM %1 WHERE C2IE_KEY = ? AND ETUD_NUMERO = ? AND FANN_KEY = ?").arg(c.table("VrelInscriptionC2I")),
                   {cle, c.argument(S("etudnumero")), annee});
    else if (!c.isEmpty(S("persid")))
        r = c.rows(S("SELECT IC2IX_KEY FROM %1 WHERE C2IE_KEY = ? AND PERS_ID = ? AND FANN_KEY = ?").arg(c.table("VrelInscriptionC2IExternes")),
                   {cle, c.argument(S("persid")), annee});
    if (r.isEmpty())
        c.refuse(20729, QStringLiteral("Ce candidat n'est pas inscrit à ce certificat cette année"));
    const QVariant candidat = interne ? c.argument(S("etudnumero")) : c.argument(S("persid"));
    avancerVersionDuCandidat(c, interne, candidat, cle, annee, c.argument(S("ic2iversion")));
    const QString attr = interne ? S("ic2i") : S("ic2ix");
    const QString px = interne ? S("IC2I") : S("IC2IX");
    // An obtained certificate keeps the jury that dated it.
    const QVariantList avant = c.rows(QStringLiteral("SELECT COALESCE(%1_ETAT, 0), %1_DATE_JURY FROM %2 WHERE %1_KEY = ?")
                                          .arg(px, c.table(interne ? "VrelInscriptionC2I" : "VrelInscriptionC2IExternes")),
                                      {r.first().value(0)})
                                   .value(0);
    const QDate dateAvant = jour(avant.value(1));
    if (avant.value(0).toLongLong() > 0 && dateAvant.isValid()) {
        if (vide(date))
            c.refuse(20751, QStringLiteral("Impossible de vider la date pour %1").arg(foundation::displayText(candidat)));
        if (jour(date) != dateAvant)
            c.refuse(20751, QStringLiteral("Impossible de modifier la date pour %1").arg(foundation::displayText(candidat)));
    }
    QVariantMap valeurs{{attr + S("DateJury"), vide(date) ? foundation::null() : date}};
    for (int p = 1; p <= 3; ++p)
        valeurs.insert(QStringLiteral("%1Session3N%2").arg(attr).arg(p), noteSession3(c, k, p));
    c.update(interne ? S("VrelInscriptionC2I") : S("VrelInscriptionC2IExternes"), valeurs, {{attr + S("Key"), r.first().value(0)}});
    // The final decides with a jury: an obtained certificate is dated.
    if (recalculer(c, k, interne, r.first().value(0)).obtenu && vide(date))
        c.refuse(20752, QStringLiteral("Il faut une date de jury pour %1").arg(foundation::displayText(candidat)));
}

QVariant personne(ProcedureContext& c)
{
    const QVariant pers = c.argument(S("persid"));
    if (vide(pers) || c.scalar(S("SELECT COUNT(*) FROM %1 WHERE PERS_ID = ?").arg(c.table("PalstPersonne")), {pers}).toInt() == 0)
        c.refuse(20730, QStringLiteral("Personne inconnue"));
    return pers;
}

// The student registrations of the person in the year, the first first.
QList<QVariantList> inscriptionsAnnee(ProcedureContext& c, const QVariant& pers, const QVariant& annee)
{
    return c.rows(S("SELECT IDIPL_NUMERO, ETUD_NUMERO FROM %1 WHERE PERS_ID = ? AND FANN_KEY = ? ORDER BY IDIPL_NUMERO").arg(c.table("VrelInscriptionEtudiant")),
                  {pers, annee});
}

void insIc2IExternes(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QVariant cle = c.argument(S("c2iekey"));
    const QVariant annee = c.argument(S("fannkey"));
    const Constantes k = constantes(c, cle, annee);
    const QVariant pers = personne(c);
    if (!inscriptionsAnnee(c, pers, annee).isEmpty())
        c.refuse(20731, QStringLiteral("Cette personne est un étudiant de l'année : ajoutez-la comme étudiant hors cursus"));
    if (c.scalar(S("SELECT COUNT(*) FROM %1 WHERE C2IE_KEY = ? AND PERS_ID = ? AND FANN_KEY = ?").arg(c.table("VrelInscriptionC2IExternes")),
                 {cle, pers, annee})
            .toInt()
        > 0)
        c.refuse(20732, QStringLiteral("Cette personne est déjà candidate à ce certificat"));
    const QVariant ligne = c.insert(S("VrelInscriptionC2IExternes"), {{S("c2ieKey"), cle}, {S("fannKey"), annee}, {S("persId"), pers}});
    recalculer(c, k, false, ligne);
}

void insIc2IAutres(ProcedureContext& c)
{
    verifierDroitC2I(c);
    const QVariant cle = c.argument(S("c2iekey"));
    const QVariant annee = c.argument(S("fannkey"));
    const Constantes k = constantes(c, cle, annee);
    const QVariant pers = personne(c);
    const auto e = inscriptionsAnnee(c, pers, annee);
    if (e.isEmpty())
        c.refuse(20733, QStringLiteral("Cette personne n'a pas d'inscription administrative cette année"));
    if (c.scalar(S("SELECT COUNT(*) FROM %1 WHERE C2IE_KEY = ? AND ETUD_NUMERO = ? AND FANN_KEY = ?").arg(c.table("VrelInscriptionC2I")),
                 {cle, e.first().value(1), annee})
            .toInt()
        > 0)
        c.refuse(20732, QStringLiteral("Cette personne est déjà candidate à ce certificat"));
    const QVariant ligne = c.insert(S("VrelInscriptionC2I"), {{S("c2ieKey"), cle},
                                                              {S("fannKey"), annee},
                                                              {S("etudNumero"), e.first().value(1)},
                                                              {S("idiplNumero"), e.first().value(0)},
                                                              {S("persId"), pers},
                                                              {S("ic2iOrigine"), S("A")}});
    recalculer(c, k, true, ligne);
}

} // namespace

void registerC2iCandidatsProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsIc2I"), insIc2I);
    r.add(QStringLiteral("pLmdUpdIc2I"), updIc2I);
    r.add(QStringLiteral("pLmdInsIc2IExternes"), insIc2IExternes);
    r.add(QStringLiteral("pLmdInsIc2IAutres"), insIc2IAutres);
}

} // namespace orvanel
