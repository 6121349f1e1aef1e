#pragma once
// The rules that prepare the rows of the transcript work table for print: which session's
// results a row shows, which credits an element keeps, the bonus texts and the options of the
// print. Plain functions over rows (maps of field name to value; relationships may be held as
// records or maps and are read by key path), used by the transcripts window and by the
// registration sheet's editions. Nothing here is saved: the rows live only for the print.
// The diploma that names a transcript, at the end, asks the database.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "access/Record.h"


namespace releves {

using Ligne = QVariantMap;

enum class Disposition { A, B, C }; // C: sessions 1 and 2 side by side

struct Criteres {
    int session = 1; // 1 or 2
    Disposition disposition = Disposition::A;
    int mentions = 0; // 0, 1 or 2
    bool parcours = false;
    bool rang = false;
    bool divers = true;
    bool mentionSemestre = true;
    bool resultatsSemestre = true;
    bool credits = true;
    QString motBonification = QStringLiteral("Bonification");
};

// A value emptied as the application empties database values (null, "<null>", "NaN", "*nil*").
QString chaine(const QVariant& v);
// A value of the row, following relationships ("toVrelMaquetteRepartitionUe.toVrelMaquetteUe.muePoints").
QVariant valeur(const Ligne& ligne, const QString& chemin);

// Whether the element of the row fails the credit test of the session: absent, mention 6 (the
// jury's failure), or no mention and an average below half its base (strictly).
bool echoueALaSession(const Ligne& ligne, int session);
// The credits of a session-1 result: gone with state 2, or with state 0 and a failed session 1.
void creditsSession1(Ligne& ligne);
// The credits of a session-2 result: with state 0 and a failed session 2, imrecPoints1 takes
// `perdus` (the empty text on transcripts).
void creditsSession2(Ligne& ligne, const QVariant& perdus = QString());
// Each field <f>1 takes the value of <f>2.
void reporterSession2(Ligne& ligne, const QStringList& champs);

// "dont 0.50 Points Jury - Bonification 0.25" and its shorter forms; an empty word leaves the
// bonus value alone ("dont 0.25").
QString texteBonification(const QVariant& pointJury, const QVariant& ponderation, const QString& mot);
// The credits of the row's unit: through the unit taken elsewhere on a row without element, the
// session result on an element row without unit placement, else through the unit placement.
QVariant pointsUe(const Ligne& ligne);

// The transcripts window: session rules, then option rules, for every row.
void reglesSession(Ligne& ligne, const Criteres& criteres);
void reglesOptions(Ligne& ligne, const Criteres& criteres);
QList<Ligne> reecrireReleve(QList<Ligne> lignes, const Criteres& criteres);
// The rows a print shows: with who = 2, those whose semester was settled in the chosen session.
QList<Ligne> filtrerReleve(const QList<Ligne>& lignes, int qui, int session);

// The registration sheet's transcripts (an exchange student shows the latest session throughout).
void reglesFiche(Ligne& ligne, bool echange);
QList<Ligne> reecrireFiche(QList<Ligne> lignes, bool echange);
// A former transcript's row: a year or subject result not settled in session 1 shows its
// session-2 result; weightings print blank and the rank not at all.
void reglesAvant(Ligne& ligne);
QList<Ligne> reecrireAvant(QList<Ligne> lignes);

} // namespace releves
