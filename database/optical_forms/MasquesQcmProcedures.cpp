// The multiple-choice tests: the points of their boxes, the texts of their answer sheets, and the
// marks that the optical reader read, scored into the seats.
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"

#include "foundation/Decimal.h"
#include "foundation/Value.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace orvanel {

namespace {

using database::ProcedureContext;
using foundation::Decimal;

constexpr int kQuestions = 60;
constexpr int kCases = 4;

bool vide(const QVariant& v) { return foundation::isEmptyValue(v); }

// The valid multiple-choice test of the key; answers its mark base (null when none).
QVariant testValide(ProcedureContext& c, const QVariant& cle)
{
    const auto r = vide(cle) ? QList<QVariantList>{}
                             : c.rows(QStringLiteral("SELECT EENT_NOTE_BASE FROM %1 WHERE EENT_KEY = ? AND EENT_QCM = 'O' AND EENT_VALIDITE = 'O'")
                                          .arg(c.table("VrelExamenEntete")),
                                      {cle});
    if (r.isEmpty())
        c.refuse(20640, QStringLiteral("Q.C.M. inconnu"));
    return r.first().value(0);
}

// The test's grid and texts as the window loaded them: their header's version moved on and
// answered, or the save refused before any write once another user has saved the test since.
void avancerLeQcm(ProcedureContext& c, const QVariant& cle)
{
    avancerVersionDuPlacement(c, QStringLiteral("VrelExamenEntete"), QStringLiteral("eentVersion"), QStringLiteral("eentKey"), cle, 20988,
                              QStringLiteral("Le Q.C.M. %1 a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                             "Rechargez puis enregistrez de nouveau."),
                              QStringLiteral("SELECT EENT_LIBELLE FROM %1 WHERE EENT_KEY = ?").arg(c.table("VrelExamenEntete")));
    c.setOutput(QStringLiteral("eentversion"), c.integer(QStringLiteral("eentversion")) + 1);
}

QString colonneDe(int colonne) { return colonne == 0 ? QStringLiteral("ematRien") : QStringLiteral("ematColonne%1").arg(colonne); }
QString colonneSql(int colonne) { return colonne == 0 ? QStringLiteral("EMAT_RIEN") : QStringLiteral("EMAT_COLONNE%1").arg(colonne); }

// The points of a box that is set: at most two decimals, within what the column holds.
QVariant pointsDe(ProcedureContext& c)
{
    const auto d = Decimal::fromVariant(c.argument(QStringLiteral("ematvaleur")));
    if (!d)
        c.refuse(20643, QStringLiteral("Pas de points pour la case"));
    if (!(d->rounded(2) == *d) || *d < Decimal(-9999) || Decimal(9999) < *d)
        c.refuse(20643, QStringLiteral("Points invalides : %1").arg(d->toString(QLatin1Char(','))));
    return d->toVariant();
}

void questionsDeLaGrille(ProcedureContext& c, qlonglong debut, qlonglong fin)
{
    if (debut < 1 || fin > kQuestions || debut > fin)
        c.refuse(20641, QStringLiteral("Questions hors de la grille : %1 a %2 (1 a %3)").arg(debut).arg(fin).arg(kQuestions));
}

// A question left without any box is no longer a question of the test.
void oublierQuestionsVides(ProcedureContext& c, const QVariant& cle)
{
    c.exec(QStringLiteral("DELETE FROM %1 WHERE EENT_KEY = ? AND EMAT_COLONNE1 IS NULL AND EMAT_COLONNE2 IS NULL AND EMAT_COLONNE3 IS NULL"
                          " AND EMAT_COLONNE4 IS NULL AND EMAT_RIEN IS NULL")
               .arg(c.table("VrelExamenMatrice")),
           {cle});
}

// The questions of the range get a row when they have none yet.
void creerQuestions(ProcedureContext& c, const QVariant& cle, qlonglong debut, qlonglong fin)
{
    const QString table = c.table("VrelExamenMatrice");
    for (qlonglong q = debut; q <= fin; ++q)
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EENT_KEY = ? AND EMAT_LIGNE = ?").arg(table), {cle, q}).toLongLong() == 0)
            c.insert(QStringLiteral("VrelExamenMatrice"), {{QStringLiteral("eentKey"), cle}, {QStringLiteral("ematLigne"), q}});
}

void updEqcm(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("eentkey"));
    testValide(c, cle);
    const qlonglong q = c.integer(QStringLiteral("ematligne"));
    const qlonglong colonne = c.integer(QStringLiteral("ematcolonne"));
    questionsDeLaGrille(c, q, q);
    if (colonne < 0 || colonne > kCases)
        c.refuse(20642, QStringLiteral("Case inconnue : %1").arg(colonne));
    const bool allume = c.integer(QStringLiteral("etat")) == 1;
    const QVariant points = allume ? pointsDe(c) : foundation::null();
    avancerLeQcm(c, cle);
    if (allume)
        creerQuestions(c, cle, q, q);
    c.update(QStringLiteral("VrelExamenMatrice"), {{colonneDe(int(colonne)), points}}, {{QStringLiteral("eentKey"), cle}, {QStringLiteral("ematLigne"), q}});
    oublierQuestionsVides(c, cle);
}

// A zone is one write: every cell of it or none.
void updEqcmZone(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("eentkey"));
    testValide(c, cle);
    const qlonglong debut = c.integer(QStringLiteral("ematdebut"));
    const qlonglong fin = c.integer(QStringLiteral("ematfin"));
    questionsDeLaGrille(c, debut, fin);
    const QString rien = c.text(QStringLiteral("ematrien"));
    if (rien != QLatin1String("O") && rien != QLatin1String("N"))
        c.refuse(20642, QStringLiteral("Colonnes inconnues : %1").arg(rien));
    const QVariant points = pointsDe(c);
    const bool remplir = c.integer(QStringLiteral("etat")) == 1;
    QList<int> colonnes;
    if (rien == QLatin1String("O"))
        colonnes << 0;
    else
        colonnes << 1 << 2 << 3 << 4;
    avancerLeQcm(c, cle);
    if (remplir)
        creerQuestions(c, cle, debut, fin);
    const QString table = c.table("VrelExamenMatrice");
    for (int k : colonnes) {
        const QString champ = colonneSql(k);
        if (remplir)
            c.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE EENT_KEY = ? AND EMAT_LIGNE BETWEEN ? AND ? AND %2 IS NULL").arg(table, champ),
                   {points, cle, debut, fin});
        else {
            // Compared as numbers: a box stored as 1.00 is worth the 1 typed.
            const auto valeur = Decimal::fromVariant(points);
            for (const auto& r : c.rows(QStringLiteral("SELECT EMAT_LIGNE, %2 FROM %1 WHERE EENT_KEY = ? AND EMAT_LIGNE BETWEEN ? AND ? AND %2 IS NOT NULL")
                                            .arg(table, champ),
                                        {cle, debut, fin}))
                if (Decimal::fromVariant(r[1]) == valeur)
                    c.update(QStringLiteral("VrelExamenMatrice"), {{colonneDe(k), foundation::null()}},
                             {{QStringLiteral("eentKey"), cle}, {QStringLiteral("ematLigne"), r[0]}});
        }
    }
    oublierQuestionsVides(c, cle);
}

void updEinformations(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("eentkey"));
    testValide(c, cle);
    avancerLeQcm(c, cle);
    const QVariantMap valeurs{{QStringLiteral("einfTexte1"), c.argument(QStringLiteral("einftexte1"))},
                              {QStringLiteral("einfTexte2"), c.argument(QStringLiteral("einftexte2"))}};
    if (c.update(QStringLiteral("VrelExamenInformations"), valeurs, {{QStringLiteral("eentKey"), cle}}) == 0) {
        QVariantMap ligne = valeurs;
        ligne.insert(QStringLiteral("eentKey"), cle);
        c.insert(QStringLiteral("VrelExamenInformations"), ligne);
    }
}

// "code$q$mmmm$...$$" sheet after sheet, then "$": each sheet's code, its questions and their 4
// marks. The whole chain is checked before any row is written.
void insErecuperation(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("eentkey"));
    testValide(c, cle);
    const QString flag = c.text(QStringLiteral("ieentflag"));
    if (flag != QLatin1String("O") && flag != QLatin1String("N"))
        c.refuse(20644, QStringLiteral("Indicateur inconnu : %1").arg(flag));
    const QString chaine = c.text(QStringLiteral("ieentchaine"));
    if (!chaine.endsWith(QLatin1Char('$')))
        c.refuse(20645, QStringLiteral("Chaine des reponses mal formee"));
    const QStringList champs = chaine.chopped(1).split(QLatin1Char('$'));
    struct Reponse {
        QString code;
        int question;
        QString marques;
    };
    QList<Reponse> reponses;
    // Sheets end with an empty field; the last is the chain's own end.
    int i = 0;
    const int n = champs.size() - 1;
    while (i < n) {
        const QString code = champs[i++];
        if (code.isEmpty() || code.size() > 20)
            c.refuse(20645, QStringLiteral("Chaine des reponses mal formee : code %1").arg(code));
        while (i < n && !champs[i].isEmpty()) {
            bool ok = false;
            const int q = champs[i].toInt(&ok);
            if (!ok || q < 1 || q > kQuestions || i + 1 >= n || champs[i + 1].size() != kCases)
                c.refuse(20645, QStringLiteral("Chaine des reponses mal formee : %1").arg(code));
            // A nul would not even reach the shared server.
            for (const QChar m : champs[i + 1])
                if (m.category() == QChar::Other_Control)
                    c.refuse(20645, QStringLiteral("Caractère de contrôle dans les réponses de la place %1, question %2").arg(code).arg(q));
            reponses.append({code, q, champs[i + 1]});
            i += 2;
        }
        if (i >= n || !champs[i].isEmpty())
            c.refuse(20645, QStringLiteral("Chaine des reponses mal formee : %1").arg(code));
        ++i;
    }
    if (chaine != QLatin1String("$") && (champs.isEmpty() || !champs.last().isEmpty()))
        c.refuse(20645, QStringLiteral("Chaine des reponses mal formee"));
    if (flag == QLatin1String("O"))
        c.exec(QStringLiteral("DELETE FROM %1 WHERE EENT_KEY = ?").arg(c.table("VrelExamenRecuperation")), {cle});
    for (const Reponse& r : reponses)
        c.insert(QStringLiteral("VrelExamenRecuperation"), {{QStringLiteral("eentKey"), cle},
                                                            {QStringLiteral("ieentCode"), r.code},
                                                            {QStringLiteral("ematLigne"), r.question},
                                                            {QStringLiteral("ercpReponse"), r.marques}});
}

// A question gives the points of the boxes marked ("_" is a box left blank; a box that is not an
// answer box gives nothing), or its no-answer points when no box is marked. A seat's mark is the
// sum, kept within 0 and the examination's base. Every sheet must be a valid seat of the test,
// read once, with no mark on a question the test does not have. A sheet with no box marked at
// all leaves a seat recorded absent, justified or with an incident as it was, with its mark.
void updErecuperation(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("eentkey"));
    const auto base = Decimal::fromVariant(testValide(c, cle));
    struct Points {
        std::optional<Decimal> cases[kCases];
        std::optional<Decimal> rien;
    };
    QHash<int, Points> grille;
    for (const auto& r : c.rows(QStringLiteral("SELECT EMAT_LIGNE, EMAT_COLONNE1, EMAT_COLONNE2, EMAT_COLONNE3, EMAT_COLONNE4, EMAT_RIEN FROM %1 WHERE EENT_KEY = ?")
                                    .arg(c.table("VrelExamenMatrice")),
                                {cle})) {
        Points p;
        for (int k = 0; k < kCases; ++k)
            p.cases[k] = vide(r[k + 1]) ? std::nullopt : Decimal::fromVariant(r[k + 1]);
        p.rien = vide(r[5]) ? std::nullopt : Decimal::fromVariant(r[5]);
        grille.insert(r[0].toInt(), p);
    }
    QHash<QString, qlonglong> sieges;
    QSet<QString> absents; // seats with an absence or an incident recorded
    for (const auto& s : c.rows(QStringLiteral("SELECT IEENT_CODE, IEENT_KEY, IEENT_ABSENCE FROM %1 WHERE EENT_KEY = ? AND IEENT_VALIDITE <> 'N' AND IEENT_CODE IS NOT NULL")
                                    .arg(c.table("VrelInscriptionExamen")),
                                {cle})) {
        sieges.insert(s[0].toString(), s[1].toLongLong());
        // 1 absent, 2 absence justified, 3 incident: a blank sheet keeps each, and its mark.
        if (s[2].toInt() != 0)
            absents.insert(s[0].toString());
    }
    QSet<QString> marquees; // the sheets with at least one box marked
    QHash<QString, Decimal> notes;
    QList<QString> ordre;
    QSet<QPair<QString, int>> lues;
    for (const auto& r : c.rows(QStringLiteral("SELECT IEENT_CODE, EMAT_LIGNE, ERCP_REPONSE FROM %1 WHERE EENT_KEY = ? ORDER BY ERCP_KEY")
                                    .arg(c.table("VrelExamenRecuperation")),
                                {cle})) {
        const QString code = r[0].toString();
        if (!sieges.contains(code))
            c.refuse(20646, QStringLiteral("Place inconnue pour cet examen : %1").arg(code));
        // A sheet fed twice would count twice.
        const QPair<QString, int> lue{code, r[1].toInt()};
        if (lues.contains(lue))
            c.refuse(20647, QStringLiteral("La feuille de la place %1 est lue deux fois").arg(code));
        lues.insert(lue);
        if (!notes.contains(code)) {
            notes.insert(code, Decimal(0));
            ordre << code;
        }
        const QString marques = r[2].toString();
        const bool marquee = std::any_of(marques.cbegin(), marques.cend(), [](QChar m) { return m != QLatin1Char('_'); });
        const auto p = grille.constFind(r[1].toInt());
        if (p == grille.constEnd()) {
            // A stray mark would make an absent seat present, worth nothing.
            if (marquee)
                c.refuse(20658, QStringLiteral("La feuille de la place %1 porte une marque hors des questions du QCM : question %2").arg(code).arg(r[1].toInt()));
            continue;
        }
        if (marquee)
            marquees.insert(code);
        Decimal total(0);
        for (int k = 0; k < kCases && k < marques.size(); ++k)
            if (marques[k] != QLatin1Char('_') && p->cases[k])
                total = total + *p->cases[k];
        if (!marquee && p->rien)
            total = *p->rien;
        notes[code] = notes[code] + total;
    }
    for (const QString& code : ordre) {
        if (absents.contains(code) && !marquees.contains(code))
            continue;
        Decimal note = notes.value(code);
        if (note.isNegative())
            note = Decimal(0);
        if (base && *base < note)
            note = *base;
        note = note.rounded(2);
        c.update(QStringLiteral("VrelInscriptionExamen"),
                 {{QStringLiteral("ieentNote"), note.toVariant()},
                  {QStringLiteral("ieentNoteDefinitive"), note.toVariant()},
                  {QStringLiteral("ieentNoteFormatee"), note.toString(QLatin1Char(','))},
                  {QStringLiteral("ieentAbsence"), 0}},
                 {{QStringLiteral("ieentKey"), sieges.value(code)}});
        avancerSiege(c, sieges.value(code));
    }
    c.exec(QStringLiteral("DELETE FROM %1 WHERE EENT_KEY = ?").arg(c.table("VrelExamenRecuperation")), {cle});
}

} // namespace

void registerMasquesQcmProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdUpdEqcm"), updEqcm);
    r.add(QStringLiteral("pLmdUpdEqcmZone"), updEqcmZone);
    r.add(QStringLiteral("pLmdUpdEinformations"), updEinformations);
    r.add(QStringLiteral("pLmdInsErecuperation"), insErecuperation);
    r.add(QStringLiteral("pLmdUpdErecuperation"), updErecuperation);
}

} // namespace orvanel
