#pragma once
// The rules of the registration-wish sheets that are plain computations: which students the
// panel offers, the chain sent to the database, the numbers of the anonymous sheets, the bar
// code texts, the anonymous rows and the texts of the question and of the year. No widget and
// no database here; the sheets panel and its tests use them.
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace feuilles {

// The view of the students offered by the choice matrix's tag: 1 those whose sheet has not been
// printed yet ("VVrelMasqueEtudiantsRestes"), 2 those already printed
// ("VVrelMasqueEtudiantsEdites"), any other tag all of them ("VVrelMasqueEtudiants").
QString vueEtudiants(int tag);

// The qualifier every students view is read with: the mask key, then the level.
inline constexpr const char* qualifierEtudiants = "mentKey = %@ and idiplAnneeSuivie = %@";

// The chain of the chosen students for the database: each registration number (idiplNumero, in
// the order given) followed by "$", then one more "$"; no student gives "$".
QString chaineEtudiants(const QList<qlonglong>& idiplNumeros);

// The anonymous count typed by the user: decimal digits only, blanks around allowed, 0 or more.
// An empty text, a sign, a decimal mark, letters or a number beyond int give nothing (the
// panel tells empty, which does nothing, from refused).
std::optional<int> nombreAnonymes(const QString& texte);

// The numbers of `nombre` anonymous sheets from the first number N: N, N-1, ..., N-nombre+1.
// A count of 0 gives an empty list whatever N is. Nothing (refused) when the count is negative
// or when the run would give a number of 0 or below (N - nombre + 1 < 1).
std::optional<QList<int>> numerosAnonymes(int premier, int nombre);

// The bar code text of a sheet, "%06d-%03d-%@": the student number on at least 6 digits with
// leading zeros, the speciality key on at least 3, a dash between, then the semester as text
// (1234, 56, "3" give "001234-056-3"); wider numbers are written whole.
QString texteCodeBarre(qlonglong etudNumero, qlonglong fspnKey, const QString& msemOrdre);

// The question asked before printing: "Est-ce bien %@ Selectionne(s) et %@ Anonyme(s) ?" with
// the selected-students count text, then the anonymous count text.
QString texteConfirmation(const QString& selectionnes, const QString& anonymes);

// The row of one anonymous sheet: etudNumero the number as text, adrNom and adrPrenom "...",
// fspnKey, idiplAnneeSuivie (the level) and msemOrdre as given.
QVariantMap ligneAnonyme(int numero, qlonglong fspnKey, int niveau, const QVariant& msemOrdre);

// The year printed on the reports: the year alone, or "%@ / %d" (the year and the next one)
// when the civil-year setting is "NON".
QString libelleAnnee(int annee, const QString& anneeCivile);

} // namespace feuilles
