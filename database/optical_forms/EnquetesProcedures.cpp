// The surveys: their headers, questions, numbered answer sheets and the answers read back.
#include "database/core/DroitsAnnee.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/core/Schema.h"

#include "foundation/Value.h"

#include <QSet>
#include <QStringList>
#include <QStringView>

namespace orvanel {

namespace {

using database::ProcedureContext;

constexpr int kQuestions = 60;

bool vide(const QVariant& v) { return foundation::isEmptyValue(v); }

// What a survey of the year's own guards answer, as the call runs (a survey is a year's).
void verifierDroit(ProcedureContext& c, const QVariant& annee)
{
    orvanel::verifierEcriture(c, QStringLiteral("VrelEnqueteEntete"), {{QStringLiteral("fannKey"), annee}});
}

// The valid survey of the key, on a year whose right the login holds.
void enqueteValide(ProcedureContext& c, const QVariant& cle)
{
    const auto r = vide(cle) || cle.toLongLong() <= 0
                       ? QList<QVariantList>{}
                       : c.rows(QStringLiteral("SELECT FANN_KEY FROM %1 WHERE QENT_KEY = ? AND QENT_VALIDITE = 'O'").arg(c.table("VrelEnqueteEntete")), {cle});
    if (r.isEmpty())
        c.refuse(20640, QStringLiteral("Enquete inconnue"));
    verifierDroit(c, r.first().value(0));
}

// The survey as its window loaded it (its header, its questions) moved on; refused, before any
// write, once another user has saved it since.
void avancerLEnquete(ProcedureContext& c, const QVariant& cle)
{
    avancerVersionDuPlacement(c, QStringLiteral("VrelEnqueteEntete"), QStringLiteral("qentVersion"), QStringLiteral("qentKey"), cle, 20985,
                              QStringLiteral("L'enquête %1 a été modifiée par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                             "Rechargez puis enregistrez de nouveau."),
                              QStringLiteral("SELECT QENT_LIBELLE FROM %1 WHERE QENT_KEY = ?").arg(c.table("VrelEnqueteEntete")));
}

void libelleRequis(ProcedureContext& c)
{
    const QString libelle = c.text(QStringLiteral("qentlibelle"));
    if (libelle.trimmed().isEmpty())
        c.refuse(20641, QStringLiteral("Libelle de l'enquete obligatoire"));
    if (libelle.size() > 200)
        c.refuse(20642, QStringLiteral("Libelle de l'enquete trop long (200 caracteres au plus)"));
}

void insQentete(ProcedureContext& c)
{
    const QVariant annee = c.argument(QStringLiteral("fannkey"));
    libelleRequis(c);
    if (vide(annee))
        c.refuse(20643, QStringLiteral("Annee manquante"));
    verifierDroit(c, annee);
    const QVariant cle = c.insert(QStringLiteral("VrelEnqueteEntete"), {{QStringLiteral("fannKey"), annee},
                                                                       {QStringLiteral("qentLibelle"), c.argument(QStringLiteral("qentlibelle"))},
                                                                       {QStringLiteral("qentDate"), c.argument(QStringLiteral("qentdate"))},
                                                                       {QStringLiteral("persId"), c.argument(QStringLiteral("persid"))},
                                                                       {QStringLiteral("qentValidite"), QStringLiteral("O")}});
    c.setOutput(QStringLiteral("qentkey"), cle);
}

void updQentete(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("qentkey"));
    enqueteValide(c, cle);
    libelleRequis(c);
    avancerLEnquete(c, cle);
    c.update(QStringLiteral("VrelEnqueteEntete"),
             {{QStringLiteral("qentLibelle"), c.argument(QStringLiteral("qentlibelle"))},
              {QStringLiteral("qentDate"), c.argument(QStringLiteral("qentdate"))},
              {QStringLiteral("persId"), c.argument(QStringLiteral("persid"))}},
             {{QStringLiteral("qentKey"), cle}});
}

// The survey stays, out of the lists: the answers loaded still name it.
void delQentete(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("qentkey"));
    enqueteValide(c, cle);
    c.update(QStringLiteral("VrelEnqueteEntete"), {{QStringLiteral("qentValidite"), QStringLiteral("N")}}, {{QStringLiteral("qentKey"), cle}});
}

void updQmatrice(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("qentkey"));
    enqueteValide(c, cle);
    const qlonglong ligne = c.integer(QStringLiteral("qmatligne"));
    if (ligne < 1 || ligne > kQuestions)
        c.refuse(20644, QStringLiteral("Question hors de la fiche : %1").arg(ligne));
    const QStringList champs{QStringLiteral("qmatlibelle"), QStringLiteral("qmatcolonne1"), QStringLiteral("qmatcolonne2"),
                             QStringLiteral("qmatcolonne3"), QStringLiteral("qmatcolonne4")};
    const QStringList attributs{QStringLiteral("qmatLibelle"), QStringLiteral("qmatColonne1"), QStringLiteral("qmatColonne2"),
                                QStringLiteral("qmatColonne3"), QStringLiteral("qmatColonne4")};
    QVariantMap valeurs;
    bool rien = true;
    for (int i = 0; i < champs.size(); ++i) {
        const QString t = c.text(champs[i]);
        if (t.size() > (i == 0 ? 200 : 100))
            c.refuse(20645, QStringLiteral("Texte trop long pour la question %1").arg(ligne));
        rien = rien && t.trimmed().isEmpty();
        valeurs.insert(attributs[i], t.isEmpty() ? QVariant() : QVariant(t));
    }
    avancerLEnquete(c, cle);
    // The grid's next question carries the version this one leaves.
    c.setOutput(QStringLiteral("qentversion"), c.integer(QStringLiteral("qentversion")) + 1);
    c.remove(QStringLiteral("VrelEnqueteMatrice"), {{QStringLiteral("qentKey"), cle}, {QStringLiteral("qmatLigne"), ligne}});
    // A question with nothing is no question: the highest question number counts the real ones.
    if (rien)
        return;
    valeurs.insert(QStringLiteral("qentKey"), cle);
    valeurs.insert(QStringLiteral("qmatLigne"), ligne);
    c.insert(QStringLiteral("VrelEnqueteMatrice"), valeurs);
}

void updQedition(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("qentkey"));
    enqueteValide(c, cle);
    const qlonglong nombre = c.integer(QStringLiteral("qedivaleur"));
    if (nombre < 1 || nombre > 10000)
        c.refuse(20646, QStringLiteral("Nombre de fiches incorrect : %1").arg(nombre));
    const QString table = c.table("VrelEnqueteEdition");
    const QString texte = QStringLiteral("La numérotation des fiches de l'enquête %1 a été modifiée par un autre utilisateur depuis son chargement : "
                                         "rien n'est enregistré. Rechargez puis enregistrez de nouveau.");
    const qlonglong chargee = c.integer(QStringLiteral("qediversion"));
    qlonglong avant = 0;
    if (c.rows(QStringLiteral("SELECT QEDI_VALEUR FROM %1 WHERE QENT_KEY = ?").arg(table), {cle}).isEmpty()) {
        // Loaded with sheets printed, the row is gone since: the numbers it showed are no more.
        if (chargee > 0)
            c.refuse(20986, texte.arg(foundation::displayText(
                                c.scalar(QStringLiteral("SELECT QENT_LIBELLE FROM %1 WHERE QENT_KEY = ?").arg(c.table("VrelEnqueteEntete")), {cle}))));
        // The first sheets count as a move: a window that loaded none printed is refused after them.
        c.insert(QStringLiteral("VrelEnqueteEdition"), {{QStringLiteral("qentKey"), cle}, {QStringLiteral("qediValeur"), nombre}, {QStringLiteral("qediVersion"), 1}});
        c.setOutput(QStringLiteral("qediversion"), 1);
    } else {
        avancerVersionDuPlacement(c, QStringLiteral("VrelEnqueteEdition"), QStringLiteral("qediVersion"), QStringLiteral("qentKey"), cle, 20986, texte,
                                  QStringLiteral("SELECT e.QENT_LIBELLE FROM %1 d JOIN %2 e ON e.QENT_KEY = d.QENT_KEY WHERE d.QENT_KEY = ?")
                                      .arg(table, c.table("VrelEnqueteEntete")));
        // Read once the row is held: the count another save left, not one read before it.
        avant = c.scalar(QStringLiteral("SELECT QEDI_VALEUR FROM %1 WHERE QENT_KEY = ?").arg(table), {cle}).toLongLong();
        c.update(QStringLiteral("VrelEnqueteEdition"), {{QStringLiteral("qediValeur"), avant + nombre}}, {{QStringLiteral("qentKey"), cle}});
        c.setOutput(QStringLiteral("qediversion"), chargee + 1);
    }
    c.setOutput(QStringLiteral("qedivaleur"), avant);
}

qlonglong entierDebut(const QString& t)
{
    int n = 0;
    while (n < t.size() && t.at(n).isDigit())
        ++n;
    return t.left(n).toLongLong();
}

bool chiffres(QStringView t)
{
    if (t.isEmpty() || t.size() > 9)
        return false;
    for (const QChar ch : t)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

// The sheets printed for the survey, numbered from 1.
qlonglong nombreImprime(ProcedureContext& c, const QVariant& cle)
{
    const auto r = c.rows(QStringLiteral("SELECT QEDI_VALEUR FROM %1 WHERE QENT_KEY = ?").arg(c.table("VrelEnqueteEdition")), {cle});
    return r.isEmpty() ? 0 : r.first().value(0).toLongLong();
}

// Each sheet's answers replace what an earlier file gave for the same sheet and question. A sheet
// is kept under its code as printed, "%06d-%03d": one number written "1" or "001" is one sheet.
void insQrecuperation(ProcedureContext& c)
{
    const QVariant cle = c.argument(QStringLiteral("qentkey"));
    enqueteValide(c, cle);
    const QString drapeau = c.text(QStringLiteral("qrcpflag"));
    if (drapeau != QLatin1String("O") && drapeau != QLatin1String("N"))
        c.refuse(20647, QStringLiteral("Indicateur de bloc incorrect"));
    const QString chaine = c.text(QStringLiteral("qrcpchaine"));
    const auto refus = [&c] { c.refuse(20648, QStringLiteral("Chaine des reponses incorrecte")); };
    if (!chaine.endsWith(QLatin1Char('$')))
        refus();
    // Tokens: the split leaves one empty text after the closing "$".
    const QStringList t = chaine.split(QLatin1Char('$'));
    int i = 0;
    const qlonglong enquete = cle.toLongLong();
    qlonglong imprimees = -1; // read at the first sheet
    QSet<QString> feuilles;
    while (true) {
        if (i >= t.size())
            refus();
        if (t[i].isEmpty()) {
            if (i + 2 != t.size())
                refus();
            break;
        }
        const QString lu = t[i++];
        if (lu.size() < 6 || !chiffres(QStringView(lu).first(6)) || entierDebut(lu.left(6)) != enquete)
            c.refuse(20649, QStringLiteral("Fiche d'une autre enquete : %1").arg(lu.left(40)));
        const QStringView numero = QStringView(lu).sliced(6);
        if (lu.size() > 20 || !numero.startsWith(QLatin1Char('-')) || !chiffres(numero.sliced(1)))
            c.refuse(20649, QStringLiteral("Numéro de fiche illisible : %1").arg(lu.left(40)));
        const qlonglong n = numero.sliced(1).toLongLong();
        // A number never printed is no sheet of this survey.
        if (imprimees < 0)
            imprimees = nombreImprime(c, cle);
        if (n < 1 || n > imprimees)
            c.refuse(20659, QStringLiteral("Fiche numéro %1 jamais imprimée : %2 fiche(s) imprimée(s)").arg(n).arg(imprimees));
        const QString code = QStringLiteral("%1-%2").arg(enquete, 6, 10, QLatin1Char('0')).arg(n, 3, 10, QLatin1Char('0'));
        // Its answers would replace one another without a word.
        if (feuilles.contains(code))
            c.refuse(20650, QStringLiteral("Fiche lue deux fois : %1").arg(code));
        feuilles.insert(code);
        while (true) {
            if (i >= t.size())
                refus();
            if (t[i].isEmpty()) {
                ++i;
                break;
            }
            bool ok = false;
            const int question = t[i].toInt(&ok);
            if (!ok || question < 1 || question > kQuestions || i + 1 >= t.size() || t[i + 1].size() != 4)
                refus();
            const QString marques = t[i + 1];
            // A nul would not even reach the shared server.
            for (const QChar m : marques)
                if (m.category() == QChar::Other_Control)
                    c.refuse(20648, QStringLiteral("Caractère de contrôle dans les réponses de la fiche %1, question %2").arg(code).arg(question));
            i += 2;
            QVariantMap ligne{{QStringLiteral("qentKey"), cle}, {QStringLiteral("qrcpValeur"), code}, {QStringLiteral("qmatLigne"), question}};
            const char* colonnes[] = {"qrcpColonne11", "qrcpColonne21", "qrcpColonne31", "qrcpColonne41"};
            for (int k = 0; k < 4; ++k)
                ligne.insert(QLatin1String(colonnes[k]), marques.at(k) == QLatin1Char('_') ? QVariant() : QVariant(QString(marques.at(k))));
            c.remove(QStringLiteral("VrelEnqueteRecuperation"),
                     {{QStringLiteral("qentKey"), cle}, {QStringLiteral("qrcpValeur"), code}, {QStringLiteral("qmatLigne"), question}});
            c.insert(QStringLiteral("VrelEnqueteRecuperation"), ligne);
        }
    }
}

} // namespace

void registerEnquetesProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsQentete"), insQentete);
    r.add(QStringLiteral("pLmdUpdQentete"), updQentete);
    r.add(QStringLiteral("pLmdDelQentete"), delQentete);
    r.add(QStringLiteral("pLmdUpdQmatrice"), updQmatrice);
    r.add(QStringLiteral("pLmdUpdQedition"), updQedition);
    r.add(QStringLiteral("pLmdInsQrecuperation"), insQrecuperation);
}

} // namespace orvanel
