/*
 * Turns the choices made for the wish sheets into view names, chains, numbers and texts, each
 * function working from its arguments alone. For anonymous sheets, nombreAnonymes reads the typed
 * count, numerosAnonymes turns a count into descending numbers, and ligneAnonyme makes the row of
 * one number. Bad input comes back as an empty optional, leaving the caller to say so.
 */
#include "ReglesFeuilles.h"

#include <QRegularExpression>

namespace feuilles {

QString vueEtudiants(int tag)
{
    switch (tag) {
    case 1:
        return QStringLiteral("VVrelMasqueEtudiantsRestes");
    case 2:
        return QStringLiteral("VVrelMasqueEtudiantsEdites");
    default:
        return QStringLiteral("VVrelMasqueEtudiants");
    }
}

QString chaineEtudiants(const QList<qlonglong>& idiplNumeros)
{
    QString chaine;
    for (const qlonglong n : idiplNumeros)
        chaine += QString::number(n) + QLatin1Char('$');
    // Students 12 and 34 give "12$34$$".
    return chaine + QLatin1Char('$');
}

std::optional<int> nombreAnonymes(const QString& texte)
{
    static const QRegularExpression chiffres(QStringLiteral("^[0-9]+$"));
    const QString t = texte.trimmed();
    if (!chiffres.match(t).hasMatch())
        return std::nullopt;
    // The pattern puts no limit on the length, so the conversion still has to catch a number too
    // large for int.
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

std::optional<QList<int>> numerosAnonymes(int premier, int nombre)
{
    if (nombre < 0)
        return std::nullopt;
    if (nombre == 0)
        return QList<int>{};
    // In 64 bits: a first number near the bottom of int must not wrap round.
    if (qlonglong(premier) - nombre + 1 < 1)
        return std::nullopt;
    QList<int> numeros;
    numeros.reserve(nombre);
    // From 5 with a count of 3: 5, 4, 3.
    for (int i = 0; i < nombre; ++i)
        numeros << premier - i;
    return numeros;
}

QString texteCodeBarre(qlonglong etudNumero, qlonglong fspnKey, const QString& msemOrdre)
{
    // As printf's %06d and %03d: a negative number keeps its sign inside the width.
    const auto largeur = [](qlonglong n, int chiffres) {
        // The sign takes one place of the width: -5 on 6 digits gives "-00005".
        if (n < 0)
            return QLatin1Char('-') + QString::number(-n).rightJustified(chiffres - 1, QLatin1Char('0'));
        return QString::number(n).rightJustified(chiffres, QLatin1Char('0'));
    };
    // One arg call fills the three places together, so a percent sign in msemOrdre is not taken
    // for a place marker.
    return QStringLiteral("%1-%2-%3").arg(largeur(etudNumero, 6), largeur(fspnKey, 3), msemOrdre);
}

QString texteConfirmation(const QString& selectionnes, const QString& anonymes)
{
    return QStringLiteral("Est-ce bien %1 Selectionne(s) et %2 Anonyme(s) ?").arg(selectionnes, anonymes);
}

QVariantMap ligneAnonyme(int numero, qlonglong fspnKey, int niveau, const QVariant& msemOrdre)
{
    return {{QStringLiteral("etudNumero"), QString::number(numero)},
            {QStringLiteral("adrNom"), QStringLiteral("...")},
            {QStringLiteral("adrPrenom"), QStringLiteral("...")},
            {QStringLiteral("fspnKey"), fspnKey},
            {QStringLiteral("idiplAnneeSuivie"), niveau},
            {QStringLiteral("msemOrdre"), msemOrdre}};
}

QString libelleAnnee(int annee, const QString& anneeCivile)
{
    // Only the exact text "NON" gives two years, as in "2025 / 2026"; an empty setting gives the
    // year alone.
    if (anneeCivile == QLatin1String("NON"))
        return QStringLiteral("%1 / %2").arg(annee).arg(annee + 1);
    return QString::number(annee);
}

} // namespace feuilles
