/*
 * Computes the survey sheets' codes, rows, counts and export text with plain functions that keep
 * no state between calls. feuillesNumerotees names each sheet through codeFeuille and passes that
 * code to the caller's drawing function, so the number in a row and the one in its bar code come
 * from the same counter. nombreFiches bounds a typed count, and texteResultats pivots the answer
 * rows into one tab-separated line per sheet.
 */
#include "ReglesEnquete.h"

#include <QHash>
#include <QStringList>

namespace enquetes {

QString codeFeuille(qlonglong qentKey, qlonglong numero)
{
    return QStringLiteral("%1-%2").arg(qentKey, 6, 10, QLatin1Char('0')).arg(numero, 3, 10, QLatin1Char('0'));
}

QList<QVariantMap> feuillesNumerotees(qlonglong qentKey, qlonglong depart, int nombre, const std::function<QByteArray(const QString&)>& codeBarre)
{
    QList<QVariantMap> lignes;
    // With depart 20 and nombre 10 the sheets run from 21 to 30; a nombre of 0 or less gives an
    // empty list.
    for (qlonglong n = depart + 1; n <= depart + nombre; ++n)
        lignes << QVariantMap{{QStringLiteral("enqKey"), QString::number(qentKey)},
                              {QStringLiteral("enqNumero"), QString::number(n)},
                              {QStringLiteral("enqCB"), codeBarre(codeFeuille(qentKey, n))}};
    return lignes;
}

std::optional<int> nombreFiches(const QString& texte, bool* refuse)
{
    *refuse = false;
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    // toInt accepts a leading sign, so "+5" converts; this digit test is what refuses it.
    for (const QChar c : t)
        ok = ok && c.isDigit();
    if (!ok || n < 1 || n > 10000) {
        *refuse = true;
        return std::nullopt;
    }
    return n;
}

QString texteResultats(const QList<Question>& grille, const QList<Reponse>& reponses)
{
    QList<const Question*> parties;
    for (const Question& q : grille)
        if (q.participe())
            parties << &q;
    QString questions = QStringLiteral("QUESTIONS");
    QString libelles = QStringLiteral("REPONSES");
    for (const Question* q : parties) {
        // The three extra tabs make the label span the four answer columns written under it.
        questions += QLatin1Char('\t') + q->libelle + QStringLiteral("\t\t\t");
        for (const QString& r : q->reponses)
            libelles += QLatin1Char('\t') + r;
    }
    QString texte = questions + QLatin1Char('\n') + libelles + QLatin1Char('\n');

    // The sheets in the rows' order, each question's values in the grid's columns: a sheet without
    // a row for a question leaves its four cells empty, so that the columns stay under their labels.
    QStringList feuilles;
    QHash<QString, QHash<int, const Reponse*>> parFeuille;
    for (const Reponse& r : reponses) {
        if (!parFeuille.contains(r.feuille))
            feuilles << r.feuille;
        // insert replaces an earlier entry, so the last row wins when a sheet has two for one
        // question.
        parFeuille[r.feuille].insert(r.question, &r);
    }
    for (const QString& f : feuilles) {
        const QHash<int, const Reponse*>& lignes = parFeuille[f];
        // A sheet whose rows all concern questions left out of the export gets no line.
        bool utile = false;
        for (const Question* q : parties)
            utile = utile || lignes.contains(q->numero);
        if (!utile)
            continue;
        QString ligne = f;
        for (const Question* q : parties) {
            const Reponse* r = lignes.value(q->numero);
            QStringList cellules;
            for (int k = 0; k < nombreReponses; ++k)
                cellules << (r && !q->reponses[size_t(k)].isEmpty() ? r->valeurs[size_t(k)] : QString());
            ligne += QLatin1Char('\t') + cellules.join(QLatin1Char('\t'));
        }
        texte += ligne + QLatin1Char('\n');
    }
    return texte;
}

} // namespace enquetes
