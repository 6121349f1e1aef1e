/*
 * Rewrites transcript rows field by field before they are printed. For current transcripts,
 * session rules choose which results land in the fields ending in 1, then credits are withdrawn
 * for failed elements, then option or bonus texts are filled in. The order matters because later
 * rules read or overwrite what earlier ones wrote. Values tested as numbers pass through entier()
 * or nombre(), so an empty or unreadable field counts as 0 rather than stopping the print.
 */
#include "ReglesReleves.h"

#include "KVAConversions.h"
#include "KVADataBusOC.h"
#include "documents/RowSource.h"
#include "foundation/Decimal.h"
#include "foundation/Value.h"

namespace releves {

namespace {

const QString kVide;
const QString kBlanc = QStringLiteral(" ");

int entier(const QVariant& v)
{
    bool ok = false;
    const int n = chaine(v).trimmed().toInt(&ok);
    if (ok)
        return n;
    // A value such as "2,00" or 2.0 still names its integer; a text without a number counts as 0.
    const auto d = foundation::Decimal::parse(chaine(v));
    // The cast drops the fraction: 2.9 gives 2.
    return d ? int(d->toDouble()) : 0;
}

// An empty or unreadable value counts as zero, so a missing average falls below half of any
// positive base.
foundation::Decimal nombre(const QVariant& v)
{
    const auto d = foundation::Decimal::parse(chaine(v));
    return d ? *d : foundation::Decimal();
}

QString session(const char* champ, int s) { return QLatin1String(champ) + QString::number(s); }

void blanchir(Ligne& ligne, const QStringList& champs, const QString& par = kVide)
{
    for (const QString& c : champs)
        ligne.insert(c, par);
}

// The latest session's results in the session-1 fields of every level (the semester's only when
// it was not settled in session 1).
void derniereSession(Ligne& ligne)
{
    if (entier(ligne.value(QStringLiteral("imrsemEtat"))) != 1) {
        reporterSession2(ligne, {QStringLiteral("imrsemAbsence"), QStringLiteral("imrsemMoyenne"), QStringLiteral("imrsemPoints"),
                                 QStringLiteral("imrsemMention"), QStringLiteral("imrsemMentionLibelle"),
                                 QStringLiteral("imrsemMentionLibelleCourt"), QStringLiteral("imrsemNote")});
        ligne.insert(QStringLiteral("imrsemBaseLibelle21"), ligne.value(QStringLiteral("imrsemBaseLibelle22")));
    }
    if (entier(ligne.value(QStringLiteral("imrueEtat"))) != 1)
        reporterSession2(ligne, {QStringLiteral("imrueAbsence"), QStringLiteral("imrueMoyenne"), QStringLiteral("imruePoints"),
                                 QStringLiteral("imrueMention"), QStringLiteral("imrueMentionLibelle"), QStringLiteral("imrueNote")});
    if (entier(ligne.value(QStringLiteral("imrecEtat"))) != 1)
        reporterSession2(ligne, {QStringLiteral("imrecAbsence"), QStringLiteral("imrecMoyenne"), QStringLiteral("imrecPoints"),
                                 QStringLiteral("imrecMention"), QStringLiteral("imrecMentionLibelle"), QStringLiteral("imrecNote")});
}

// Two columns: the credits and mentions of the latest session on the left; on the right, the
// session-2 results of a unit settled in session 1 are not printed (nor those of the unit itself
// when its exemption is one of dispensesUe).
void deuxColonnes(Ligne& ligne, const QList<int>& dispensesUe)
{
    const int etatUe = entier(ligne.value(QStringLiteral("imrueEtat")));
    if (etatUe != 1)
        reporterSession2(ligne, {QStringLiteral("imruePoints"), QStringLiteral("imrueMention"), QStringLiteral("imrueMentionLibelle")});
    if (entier(ligne.value(QStringLiteral("imrecEtat"))) != 1)
        reporterSession2(ligne, {QStringLiteral("imrecPoints"), QStringLiteral("imrecMention"), QStringLiteral("imrecMentionLibelle")});
    // The unit was settled in session 1, so its elements' session-2 fields get a space, even when
    // they hold values. The unit's own are blanked only for the listed exemptions: with {5, 6},
    // exemption 5 blanks them and 4 leaves them.
    if (etatUe == 1) {
        blanchir(ligne, {QStringLiteral("imrecMoyenne2"), QStringLiteral("imrecNote2"), QStringLiteral("imrecPoints2")}, kBlanc);
        if (dispensesUe.contains(entier(ligne.value(QStringLiteral("imrueDispense")))))
            blanchir(ligne, {QStringLiteral("imrueMoyenne2"), QStringLiteral("imrueNote2"), QStringLiteral("imruePoints2")}, kBlanc);
    }
}

} // namespace

QString chaine(const QVariant& v)
{
    // Null markers are caught first; a string is then returned as it is, while other types take
    // the display text of the foundation library.
    if (KVAConversions::estVide(v))
        return {};
    return v.typeId() == QMetaType::QString ? v.toString() : foundation::displayText(v);
}

QVariant valeur(const Ligne& ligne, const QString& chemin) { return documents::valueForKeyPath(QVariant(ligne), chemin); }

// The tests run in order and the first that decides wins: any non-zero absence fails, then mention
// 6 fails, and another non-zero mention passes whatever the average. Only mention 0 looks at the
// average, doubled and compared with the whole base: on base 20, 9.99 gives 19.98 and fails, 10
// gives 20 and passes.
bool echoueALaSession(const Ligne& ligne, int s)
{
    if (entier(ligne.value(session("imrecAbsence", s))) != 0)
        return true;
    const int mention = entier(ligne.value(session("imrecMention", s)));
    if (mention == 6)
        return true;
    return mention == 0 && nombre(ligne.value(session("imrecMoyenne", s))) * foundation::Decimal(2) < nombre(ligne.value(QStringLiteral("imrecBase")));
}

void creditsSession1(Ligne& ligne)
{
    const int etat = entier(ligne.value(QStringLiteral("imrecEtat")));
    // State 2 removes the credits without looking at the marks; state 1 keeps them even when the
    // session-1 fields would fail the test.
    if (etat == 2 || (etat == 0 && echoueALaSession(ligne, 1)))
        ligne.insert(QStringLiteral("imrecPoints1"), kVide);
}

void creditsSession2(Ligne& ligne, const QVariant& perdus)
{
    // The test reads the session-2 fields but the result goes to imrecPoints1, where the copying
    // rules have put the session-2 credits, so it must run after them.
    if (entier(ligne.value(QStringLiteral("imrecEtat"))) == 0 && echoueALaSession(ligne, 2))
        ligne.insert(QStringLiteral("imrecPoints1"), perdus);
}

void reporterSession2(Ligne& ligne, const QStringList& champs)
{
    // A row without the session-2 field gets a null session-1 value: nothing of the old one is
    // kept.
    for (const QString& c : champs)
        ligne.insert(c + QLatin1Char('1'), ligne.value(c + QLatin1Char('2')));
}

QString texteBonification(const QVariant& pointJury, const QVariant& ponderation, const QString& mot)
{
    QString texte;
    // Emptiness is tested, not the amount: a value of "0" still prints as "dont 0.00 Points Jury".
    if (!chaine(pointJury).isEmpty())
        texte = QStringLiteral("dont %1 Points Jury").arg(nombre(pointJury).toString(2, QLatin1Char('.')));
    if (!chaine(ponderation).isEmpty()) {
        const QString bonus = (mot.isEmpty() ? QString() : mot + QLatin1Char(' ')) + nombre(ponderation).toString(2, QLatin1Char('.'));
        texte += texte.isEmpty() ? QStringLiteral("dont ") + bonus : QStringLiteral(" - ") + bonus;
    }
    return texte;
}

QVariant pointsUe(const Ligne& ligne)
{
    // A missing or unreadable key counts as 0, and the element key is tested first: a row lacking
    // both keys takes the X path, not the session result.
    if (entier(ligne.value(QStringLiteral("mrecKey"))) == 0)
        return valeur(ligne, QStringLiteral("toVrelMaquetteRepartitionUeX.toVrelMaquetteUeX.muePoints"));
    if (entier(ligne.value(QStringLiteral("mrueKey"))) == 0)
        return ligne.value(QStringLiteral("imruePoints1"));
    return valeur(ligne, QStringLiteral("toVrelMaquetteRepartitionUe.toVrelMaquetteUe.muePoints"));
}

void reglesSession(Ligne& ligne, const Criteres& criteres)
{
    if (criteres.session != 2) {
        creditsSession1(ligne);
        return;
    }
    if (criteres.disposition == Disposition::C)
        deuxColonnes(ligne, {5, 6});
    else
        derniereSession(ligne);
    creditsSession2(ligne);
}

void reglesOptions(Ligne& ligne, const Criteres& c)
{
    ligne.insert(QStringLiteral("mparLibelle"),
                 c.parcours ? chaine(valeur(ligne, QStringLiteral("toVrelMaquetteRepartitionSem.toVrelMaquetteParcours.mparLibelle"))) : kVide);
    // Three cases for mentions: 0 blanks the unit labels and shortens the semester's, 1 keeps the
    // unit labels and shortens the semester's, 2 blanks the unit labels and keeps the semester's
    // long ones.
    if (c.mentions == 0 || c.mentions == 2)
        blanchir(ligne, {QStringLiteral("imrueMentionLibelle1"), QStringLiteral("imrueMentionLibelle2")});
    if (c.mentions == 0 || c.mentions == 1)
        for (const char* s : {"1", "2"})
            ligne.insert(QStringLiteral("imrsemMentionLibelle") + QLatin1String(s),
                         chaine(ligne.value(QStringLiteral("imrsemMentionLibelleCourt") + QLatin1String(s))));
    ligne.insert(QStringLiteral("imrsemBonification"), texteBonification(ligne.value(QStringLiteral("imrsemPointJury")),
                                                                         ligne.value(QStringLiteral("imrsemPonderation")), c.motBonification));
    ligne.insert(QStringLiteral("imruePointsUe"), pointsUe(ligne));
    ligne.insert(QStringLiteral("imrueBonification"), texteBonification(ligne.value(QStringLiteral("imruePointJury")),
                                                                        ligne.value(QStringLiteral("imruePonderation")), c.motBonification));
    if (!c.mentionSemestre)
        blanchir(ligne, {QStringLiteral("imrsemMentionLibelle1"), QStringLiteral("imrsemMentionLibelle2"),
                         QStringLiteral("imrsemMentionLibelleCourt1"), QStringLiteral("imrsemMentionLibelleCourt2")});
    if (!c.resultatsSemestre)
        blanchir(ligne, {QStringLiteral("imrsemNote1"), QStringLiteral("imrsemNote2"), QStringLiteral("imrsemPoints1"),
                         QStringLiteral("imrsemPoints2"), QStringLiteral("imcomLibelle")});
    if (!c.rang)
        blanchir(ligne, {QStringLiteral("rangLibelle")});
    // This comes after pointsUe() has filled imruePointsUe; done earlier, the unit's credits would
    // come back. The semester credits are blanked by either switch, resultatsSemestre or credits.
    if (!c.credits)
        blanchir(ligne, {QStringLiteral("imrsemPoints1"), QStringLiteral("imrsemPoints2"), QStringLiteral("imruePointsUe"),
                         QStringLiteral("imruePoints1"), QStringLiteral("imruePoints2"), QStringLiteral("imrecPoints1"),
                         QStringLiteral("imrecPoints2")});
    if (!c.divers)
        blanchir(ligne, {QStringLiteral("imdivLibelle1"), QStringLiteral("imdivLibelle2"), QStringLiteral("imdivLibelle3")});
}

QList<Ligne> reecrireReleve(QList<Ligne> lignes, const Criteres& criteres)
{
    // lignes is this function's own copy, so the caller's rows keep their values.
    for (Ligne& l : lignes) {
        reglesSession(l, criteres);
        reglesOptions(l, criteres);
    }
    return lignes;
}

QList<Ligne> filtrerReleve(const QList<Ligne>& lignes, int qui, int sessionChoisie)
{
    if (qui != 2)
        return lignes;
    QList<Ligne> gardees;
    // A semester in state 0 is kept for neither session 1 nor session 2, since the state must
    // equal the chosen number.
    for (const Ligne& l : lignes)
        if (entier(l.value(QStringLiteral("imrsemEtat"))) == sessionChoisie)
            gardees << l;
    return gardees;
}

void reglesFiche(Ligne& ligne, bool echange)
{
    // Three paths: a semester settled in session 1 only has its credits checked; otherwise a
    // regular student gets two columns, and an exchange student gets session 2 copied over session
    // 1. Lost credits read "0.00" in two columns and are empty in the other cases.
    if (entier(ligne.value(QStringLiteral("imrsemEtat"))) == 1) {
        creditsSession1(ligne);
    } else if (!echange) {
        deuxColonnes(ligne, {4, 5, 6, 7, 12, 13, 14, 15});
        const int dispense = entier(ligne.value(QStringLiteral("imrecDispense")));
        if (dispense == 4 || dispense == 12 || dispense == 14)
            blanchir(ligne, {QStringLiteral("imrecMoyenne2"), QStringLiteral("imrecNote2"), QStringLiteral("imrecPoints2")}, kBlanc);
        // The space set here for imrecPoints1 does not survive a failed element in state 0:
        // creditsSession2() then writes "0.00" over it.
        if (dispense == 10)
            blanchir(ligne, {QStringLiteral("imrecPoints1"), QStringLiteral("imrecPoints2")}, kBlanc);
        creditsSession2(ligne, QStringLiteral("0.00"));
    } else {
        derniereSession(ligne);
        creditsSession2(ligne);
    }
    ligne.insert(QStringLiteral("imrsemBonification"),
                 texteBonification(ligne.value(QStringLiteral("imrsemPointJury")), ligne.value(QStringLiteral("imrsemPonderation")), QString()));
    ligne.insert(QStringLiteral("imruePointsUe"), pointsUe(ligne));
    ligne.insert(QStringLiteral("imrueBonification"), texteBonification(ligne.value(QStringLiteral("imruePointJury")),
                                                                        ligne.value(QStringLiteral("imruePonderation")),
                                                                        QStringLiteral("Bonification")));
}

QList<Ligne> reecrireFiche(QList<Ligne> lignes, bool echange)
{
    for (Ligne& l : lignes)
        reglesFiche(l, echange);
    return lignes;
}

void reglesAvant(Ligne& ligne)
{
    // The level's name is joined to each suffix: with iuvEtat at 2, iuvSession1 takes iuvSession2
    // and iuvNote1 takes iuvNote2; iue is tested on its own state.
    for (const char* niveau : {"iuv", "iue"}) {
        const QString n = QLatin1String(niveau);
        if (entier(ligne.value(n + QStringLiteral("Etat"))) != 1)
            reporterSession2(ligne, {n + QStringLiteral("Session"), n + QStringLiteral("Note")});
    }
    blanchir(ligne, {QStringLiteral("diplPonderation1"), QStringLiteral("diplPonderation2"), QStringLiteral("iuePonderation1"),
                     QStringLiteral("iuePonderation2")},
             kBlanc);
    ligne.insert(QStringLiteral("rangLibelle"), kVide);
}

QList<Ligne> reecrireAvant(QList<Ligne> lignes)
{
    for (Ligne& l : lignes)
        reglesAvant(l);
    return lignes;
}

} // namespace releves
