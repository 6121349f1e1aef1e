#include "FichierDat.h"

#include "ui/LectureFichier.h"

#include <QFile>
#include <QStringList>
#include <QStringView>

#include <memory>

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

} // namespace

// Empty when the code is of the expected form and key and not read before, else the fault's
// message. The sheet is noted as read once its whole line is sound (noter).
QString Lecteur::verifierCode(QStringView code)
{
    const Attendu& a = attendu_;
    const QString illisible = QStringLiteral("Code de feuille illisible !");
    switch (a.forme) {
    case Attendu::Forme::Voeux: {
        // "%06d-%03d-%@": student, speciality, semester. "%06d" is a least width: the numbers
        // this program imports have eight digits.
        const qsizetype t1 = code.indexOf(QLatin1Char('-'));
        if (t1 < 0)
            return illisible;
        const qsizetype t2 = code.indexOf(QLatin1Char('-'), t1 + 1);
        if (t2 < 0 || code.indexOf(QLatin1Char('-'), t2 + 1) >= 0)
            return illisible;
        const QStringView etudiant = code.first(t1);
        const QStringView specialite = code.sliced(t1 + 1, t2 - t1 - 1);
        const QStringView semestre = code.sliced(t2 + 1);
        if (etudiant.size() > 10 || !chiffres(etudiant) || !chiffres(specialite) || !chiffres(semestre))
            return illisible;
        if (valeur(specialite) != a.specialite || valeur(semestre) != a.semestre)
            return messageAutreCle(a.forme);
        // Two sheets of one student would merge their wishes.
        const qlonglong numero = valeur(etudiant);
        if (const int ligne = numeros_.value(numero, 0))
            return QStringLiteral("Deuxième feuille de l'étudiant %1, déjà lue en ligne %2 !").arg(etudiant).arg(ligne);
        numeroANoter_ = numero;
        return {};
    }
    case Attendu::Forme::Qcm: {
        // The seat code: its first 6 characters are the examination key, the rest is the seat's.
        if (code.size() < 6 || !chiffres(code.first(6)))
            return illisible;
        if (valeur(code.first(6)) != a.cle)
            return messageAutreCle(a.forme);
        const QString place = code.toString();
        if (a.places && !a.places->contains(place))
            return QStringLiteral("Place inconnue pour cet examen : %1 !").arg(place);
        // A sheet fed twice would count twice.
        if (const int ligne = places_.value(place, 0))
            return QStringLiteral("Feuille de la place %1 déjà lue en ligne %2 !").arg(place).arg(ligne);
        placeANoter_ = place;
        return {};
    }
    case Attendu::Forme::Enquete: {
        // "%06d-%03d": survey, sheet number, compared as numbers ("001" and "1" are one sheet).
        if (code.size() < 8 || code.at(6) != QLatin1Char('-') || !chiffres(code.first(6)) || !chiffres(code.sliced(7)))
            return illisible;
        if (valeur(code.first(6)) != a.cle)
            return messageAutreCle(a.forme);
        // Printed with nine digits at most ("%03d" of at most 10,000 sheets).
        if (code.size() - 7 > 9)
            return QStringLiteral("Numéro de fiche illisible : %1 !").arg(code.sliced(7));
        const qlonglong numero = valeur(code.sliced(7));
        if (a.imprimees && (numero < 1 || numero > *a.imprimees))
            return QStringLiteral("Fiche numéro %1 jamais imprimée (%2 fiche(s) imprimée(s)) !").arg(numero).arg(*a.imprimees);
        if (const int ligne = numeros_.value(numero, 0))
            return QStringLiteral("Feuille numéro %1 déjà lue en ligne %2 !").arg(numero).arg(ligne);
        numeroANoter_ = numero;
        return {};
    }
    }
    return illisible;
}

void Lecteur::ligne(QStringView ligne, bool finie)
{
    ++numero_;
    // A carriage return just before the line feed is part of the line end (CR LF files).
    if (finie && ligne.endsWith(QLatin1Char('\r')))
        ligne.chop(1);
    if (blanche(ligne))
        return;
    const auto faute = [&](const QString& message) { lecture_.fautes.append(Faute{numero_, message}); };
    if (ligne.contains(QLatin1Char('\r'))) {
        faute(QStringLiteral("Retour chariot dans la Ligne !"));
        return;
    }
    if (ligne.contains(QLatin1Char('$'))) {
        faute(QStringLiteral("Caractere $ interdit dans la Ligne !"));
        return;
    }
    // A nul or another control byte would reach the database in the marks.
    for (qsizetype i = 0; i < ligne.size(); ++i)
        if (const char16_t u = ligne.at(i).unicode(); (u < 0x20 && u != u'\t') || (u >= 0x7F && u <= 0x9F)) {
            faute(QStringLiteral("Caractère de contrôle (code %1) en colonne %2 de la Ligne !").arg(int(u)).arg(i + 1));
            return;
        }
    const qsizetype tab = ligne.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
        faute(QStringLiteral("Pas de TABULATION entre le code et les reponses !"));
        return;
    }
    const QStringView code = ligne.first(tab);
    qsizetype finMarques = ligne.indexOf(QLatin1Char('\t'), tab + 1);
    if (finMarques < 0)
        finMarques = ligne.size();
    const QStringView marques = ligne.sliced(tab + 1, finMarques - tab - 1);
    if (const QString m = verifierCode(code); !m.isEmpty()) {
        faute(m);
        return;
    }
    if (marques.size() < attendu_.caracteres) {
        faute(QStringLiteral("Reponses trop courtes : %1 caracteres pour %2 !").arg(marques.size()).arg(attendu_.caracteres));
        return;
    }
    // A stray mark beyond the test's questions would make an absent seat present.
    if (attendu_.forme == Attendu::Forme::Qcm && attendu_.questions)
        for (int q = 1; q <= 60 && 4 * (q - 1) < marques.size(); ++q)
            if (const QStringView cases = marques.mid(4 * (q - 1), 4);
                !attendu_.questions->contains(q) && cases.count(QLatin1Char('_')) != cases.size()) {
                faute(QStringLiteral("Marque hors des questions du QCM : question %1 !").arg(q));
                return;
            }
    if (attendu_.forme == Attendu::Forme::Qcm)
        places_.insert(placeANoter_, numero_);
    else
        numeros_.insert(numeroANoter_, numero_);
    lecture_.feuilles.append(Feuille{numero_, code.toString(), marques.toString()});
}

Lecture lire(const QByteArray& octets, const Attendu& attendu)
{
    Lecteur lecteur(attendu);
    const QString texte = QString::fromLatin1(octets);
    const QStringView tout(texte);
    qsizetype debut = 0;
    while (debut <= tout.size()) {
        qsizetype fin = tout.indexOf(QLatin1Char('\n'), debut);
        const bool finie = fin >= 0;
        if (!finie)
            fin = tout.size();
        lecteur.ligne(tout.sliced(debut, fin - debut), finie);
        debut = fin + 1;
    }
    return lecteur.prendre();
}

Source Source::octets(const QByteArray& octets)
{
    Source s;
    s.taille_ = octets.size();
    s.lire_ = [octets](const Attendu& a) -> std::optional<Lecture> { return fichier_dat::lire(octets, a); };
    return s;
}

Source Source::fichier(const QString& chemin)
{
    Source s;
    auto f = std::make_shared<QFile>(chemin);
    // Opened now, its size known, and not read: each loader sets its own limit before reading.
    s.refus_ = ui::ouvrirFichierLu(*f);
    if (!s.refus_.isEmpty()) {
        s.lire_ = [](const Attendu& a) -> std::optional<Lecture> { return fichier_dat::lire(QByteArray(), a); };
        return s;
    }
    s.taille_ = f->size();
    s.lire_ = [f](const Attendu& a) -> std::optional<Lecture> {
        f->seek(0);
        ui::LectureFichier lecture(*f, QStringLiteral("Lecture du fichier du lecteur optique..."));
        Lecteur lecteur(a);
        QString ligne;
        while (lecture.lire(ligne))
            lecteur.ligne(ligne, lecture.finie());
        if (lecture.annulee())
            return std::nullopt;
        return lecteur.prendre();
    };
    return s;
}

QString texteFautes(const QList<Faute>& fautes)
{
    // Beyond this many, the faulty lines are counted rather than listed.
    constexpr int listees = 20;
    QStringList lignes;
    for (qsizetype i = 0; i < fautes.size() && i < listees; ++i)
        lignes << QStringLiteral("Ligne %1 : %2").arg(fautes[i].ligne).arg(fautes[i].message);
    if (fautes.size() > listees)
        lignes << QStringLiteral("... et %1 autre(s) Ligne(s)").arg(fautes.size() - listees);
    return QStringLiteral("Rien n'est importe :\n") + lignes.join(QLatin1Char('\n'));
}

QString texteRienAImporter() { return QStringLiteral("Le FICHIER ne contient que des lignes vides : rien à importer !"); }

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
    // Appended piece by piece into a chain reserved once: a file holds thousands of sheets.
    QList<QString> chaines;
    for (int b = 0; b < 4; ++b) {
        QString chaine;
        if (derniere > 15 * b) {
            QList<int> prises;
            QStringList numeros; // "q$" of each question taken
            for (int q = 15 * b + 1; q <= 15 * b + 15; ++q)
                if (!enquete || questions.contains(q)) {
                    prises << q;
                    numeros << QString::number(q) + QLatin1Char('$');
                }
            if (!prises.isEmpty()) {
                chaine.reserve(feuilles.size() * (22 + 8 * prises.size()) + 1);
                for (const Feuille& f : feuilles) {
                    chaine += f.code;
                    chaine += QLatin1Char('$');
                    for (qsizetype k = 0; k < prises.size(); ++k) {
                        chaine += numeros[k];
                        // The reader gives every sheet its 240 characters; a shorter one is read as unmarked.
                        const QStringView marques = QStringView(f.marques).mid(4 * (prises[k] - 1), 4);
                        chaine += marques;
                        for (qsizetype n = marques.size(); n < 4; ++n)
                            chaine += QLatin1Char('_');
                        chaine += QLatin1Char('$');
                    }
                    chaine += QLatin1Char('$');
                }
            }
        }
        chaine += QLatin1Char('$');
        chaines << chaine;
    }
    return chaines;
}

} // namespace fichier_dat
