#include "FichierDat.h"

#include <QStringView>

namespace fichier_dat {

namespace {

bool chiffres(QStringView t)
{
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Digits only, so the value fits when it is short; a long run of digits cannot be a key we
// expect, and must not wrap round into one.
qlonglong valeur(QStringView t)
{
    if (t.size() > 18)
        return -1;
    qlonglong v = 0;
    for (const QChar c : t)
        v = v * 10 + (c.unicode() - '0');
    return v;
}

// Blanks other than the carriage return, which is a fault of its own.
bool blanche(QStringView ligne)
{
    for (const QChar c : ligne)
        if (!c.isSpace() || c == QLatin1Char('\r'))
            return false;
    return true;
}

QString messageAutreCle(Attendu::Forme forme)
{
    switch (forme) {
    case Attendu::Forme::Qcm:
        return QStringLiteral("Une Ligne du FICHIER ne correspond pas au QCM !");
    case Attendu::Forme::Enquete:
        return QStringLiteral("Une Ligne du FICHIER ne correspond pas a l'ENQUETE !");
    case Attendu::Forme::Voeux:
        break;
    }
    return QStringLiteral("Une Ligne du FICHIER ne correspond pas au MASQUE !");
}

// Empty when the code is of the expected form and key, else the fault's message.
QString verifierCode(QStringView code, const Attendu& a)
{
    const QString illisible = QStringLiteral("Code de feuille illisible !");
    switch (a.forme) {
    case Attendu::Forme::Voeux: {
        // "%06d-%03d-%@": student, speciality, semester.
        const qsizetype t1 = code.indexOf(QLatin1Char('-'));
        if (t1 < 0)
            return illisible;
        const qsizetype t2 = code.indexOf(QLatin1Char('-'), t1 + 1);
        if (t2 < 0 || code.indexOf(QLatin1Char('-'), t2 + 1) >= 0)
            return illisible;
        const QStringView etudiant = code.first(t1);
        const QStringView specialite = code.sliced(t1 + 1, t2 - t1 - 1);
        const QStringView semestre = code.sliced(t2 + 1);
        if (etudiant.size() != 6 || !chiffres(etudiant) || !chiffres(specialite) || !chiffres(semestre))
            return illisible;
        if (valeur(specialite) != a.specialite || valeur(semestre) != a.semestre)
            return messageAutreCle(a.forme);
        return {};
    }
    case Attendu::Forme::Qcm: {
        // The seat code: its first 6 characters are the examination key, the rest is the seat's.
        if (code.size() < 6 || !chiffres(code.first(6)))
            return illisible;
        if (valeur(code.first(6)) != a.cle)
            return messageAutreCle(a.forme);
        return {};
    }
    case Attendu::Forme::Enquete: {
        // "%06d-%03d": survey, sheet number.
        if (code.size() < 8 || code.at(6) != QLatin1Char('-') || !chiffres(code.first(6)) || !chiffres(code.sliced(7)))
            return illisible;
        if (valeur(code.first(6)) != a.cle)
            return messageAutreCle(a.forme);
        return {};
    }
    }
    return illisible;
}

} // namespace

Lecture lire(const QByteArray& octets, const Attendu& attendu)
{
    Lecture lecture;
    const QString texte = QString::fromLatin1(octets);
    const QStringView tout(texte);
    int numero = 0;
    qsizetype debut = 0;
    while (debut <= tout.size()) {
        qsizetype fin = tout.indexOf(QLatin1Char('\n'), debut);
        if (fin < 0)
            fin = tout.size();
        const QStringView ligne = tout.sliced(debut, fin - debut);
        ++numero;
        debut = fin + 1;
        if (blanche(ligne))
            continue;
        const auto faute = [&](const QString& message) { lecture.fautes.append(Faute{numero, message}); };
        if (ligne.contains(QLatin1Char('\r'))) {
            faute(QStringLiteral("Retour chariot dans la Ligne !"));
            continue;
        }
        if (ligne.contains(QLatin1Char('$'))) {
            faute(QStringLiteral("Caractere $ interdit dans la Ligne !"));
            continue;
        }
        const qsizetype tab = ligne.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            faute(QStringLiteral("Pas de TABULATION entre le code et les reponses !"));
            continue;
        }
        const QStringView code = ligne.first(tab);
        qsizetype finMarques = ligne.indexOf(QLatin1Char('\t'), tab + 1);
        if (finMarques < 0)
            finMarques = ligne.size();
        const QStringView marques = ligne.sliced(tab + 1, finMarques - tab - 1);
        if (const QString m = verifierCode(code, attendu); !m.isEmpty()) {
            faute(m);
            continue;
        }
        if (marques.size() < attendu.caracteres) {
            faute(QStringLiteral("Reponses trop courtes : %1 caracteres pour %2 !").arg(marques.size()).arg(attendu.caracteres));
            continue;
        }
        lecture.feuilles.append(Feuille{numero, code.toString(), marques.toString()});
    }
    return lecture;
}

QString chaineVoeux(const QList<Feuille>& feuilles, const QString& choix)
{
    // The chosen positions once, then only those are looked at on each sheet.
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < qMin<qsizetype>(240, choix.size()); ++i)
        if (choix.at(i) == QLatin1Char('1'))
            positions << i;
    QString chaine;
    chaine.reserve(feuilles.size() * 16 + 1);
    for (const Feuille& f : feuilles) {
        const QStringView code(f.code);
        const qsizetype tiret = code.indexOf(QLatin1Char('-'));
        const QStringView etudiant = tiret < 0 ? code : code.first(tiret);
        for (const qsizetype i : positions) {
            if (i >= f.marques.size() || f.marques.at(i) == QLatin1Char('_'))
                continue;
            chaine += etudiant;
            chaine += QLatin1Char('$');
            chaine += QString::number(i / 4 + 1);
            chaine += QLatin1Char('$');
            chaine += f.marques.at(i);
            chaine += QLatin1Char('$');
        }
    }
    chaine += QLatin1Char('$');
    return chaine;
}

QList<QString> chainesBlocs(const QList<Feuille>& feuilles, int derniere, const QList<int>& questions, bool enquete)
{
    QList<QString> chaines;
    for (int b = 0; b < 4; ++b) {
        QString chaine;
        if (derniere > 15 * b) {
            QList<int> prises;
            for (int q = 15 * b + 1; q <= 15 * b + 15; ++q)
                if (!enquete || questions.contains(q))
                    prises << q;
            if (!prises.isEmpty()) {
                for (const Feuille& f : feuilles) {
                    chaine += f.code + QLatin1Char('$');
                    for (const int q : prises) {
                        // The reader gives every sheet its 240 characters; a shorter one is read as unmarked.
                        QString marques = f.marques.mid(4 * (q - 1), 4);
                        marques += QString(4 - marques.size(), QLatin1Char('_'));
                        chaine += QString::number(q) + QLatin1Char('$') + marques + QLatin1Char('$');
                    }
                    chaine += QLatin1Char('$');
                }
            }
        }
        chaines << chaine + QLatin1Char('$');
    }
    return chaines;
}

} // namespace fichier_dat
