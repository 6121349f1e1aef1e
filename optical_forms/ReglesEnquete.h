#pragma once
// The surveys' rules apart from the windows: the code of a numbered answer sheet, the rows of a
// run of sheets, the typed number of sheets and the text of the results export.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>

namespace enquetes {

constexpr int nombreQuestions = 60;
constexpr int nombreReponses = 4;

// "%06d-%03d": the survey key on 6 digits, the sheet number on 3 at least (1000 gives 4).
QString codeFeuille(qlonglong qentKey, qlonglong numero);

// The rows of the sheets numbered after `depart`: enqKey (the key as text), enqNumero ("%d") and
// enqCB (the bar code of the sheet's code, drawn by `codeBarre`).
QList<QVariantMap> feuillesNumerotees(qlonglong qentKey, qlonglong depart, int nombre, const std::function<QByteArray(const QString&)>& codeBarre);

// The number of sheets typed: nothing for an empty text; a whole number of 1 to 10000, blanks
// around allowed; anything else is refused (nullopt with *refuse set).
std::optional<int> nombreFiches(const QString& texte, bool* refuse);

// A question of the grid as shown: ticked for the export, its label and its four answers.
struct Question {
    int numero = 0;
    bool cochee = false;
    QString libelle;
    std::array<QString, nombreReponses> reponses;
    // It takes part in the export: ticked and labelled.
    bool participe() const { return cochee && !libelle.isEmpty(); }
};

// What the reader read of one question of one sheet.
struct Reponse {
    QString feuille; // qrcpValeur
    int question = 0;
    std::array<QString, nombreReponses> valeurs;
};

// The results: "QUESTIONS" then, for each question taking part, TAB, its label and three TABs;
// "REPONSES" then, for each such question, TAB and each answer label; then one line per sheet (in
// the order of the rows, sheets sorted): the sheet's code and, for each question taking part, its
// four values (empty where the grid's answer label is empty or the sheet has no row for it),
// TAB-separated. Every line ends with a line feed.
QString texteResultats(const QList<Question>& grille, const QList<Reponse>& reponses);

} // namespace enquetes
