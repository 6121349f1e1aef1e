#pragma once
// What a success attestation prints, apart from the window: the mention lines of the floors, the
// mention text of a student, the title awarded and the head's signature. The attestation of
// prior experience prints the same lines and title.
#include "foundation/Decimal.h"

#include <QList>
#include <QString>

namespace attestation {

using foundation::Decimal;

// One mention floor of the speciality and year: its key (cmenKey), the abbreviation of its
// mention (cmenAbreviation, empty when null) and its floor (mmenPlancher) on a scale of 20.
struct PlancherMention {
    int cle = 0;
    QString abreviation;
    Decimal plancher;
};

// The line each floor prints, in ascending key order: "mention %1   ( >= %2 et < %3 )" with the
// abbreviation, this floor and the next one, each floor with two decimals and a point; the last
// floor "mention %1   ( >= %2 )". The floors may come in any order; they are taken by key.
struct LigneMention {
    int cle = 0;
    QString texte;
};
QList<LigneMention> lignesMentions(const QList<PlancherMention>& planchers);

// The mention text printed for a student whose mention code is `mentKey`: the line of the floor
// whose key is `mentKey`; empty when the mention option is off or no floor has that key.
QString texteMention(const QList<PlancherMention>& planchers, int mentKey, bool avecMention);

// The attestation of prior experience prints the range alone, floors in ascending key order:
// "   ( >= %1 et < %2 )" with this floor and the next one, the last floor "   ( >= %1 )", each
// floor with two decimals and a point.
QList<LigneMention> lignesIntervalles(const QList<PlancherMention>& planchers);

// The range printed for a candidate whose mention code is `mentKey`: the line of the floor whose
// key is `mentKey`; empty when no floor has that key.
QString texteIntervalle(const QList<PlancherMention>& planchers, int mentKey);

// A candidate whose result's mention (laMention) is "Rj", or its code 7, prints neither an
// abbreviation nor a range. The floor's key (mentKey) says nothing of it: a floor may be keyed 7.
bool sansMention(const QString& laMention);

// The title awarded: the term, the title and the label (ftitTerme, ftitTitre, ftitLibelle, each
// empty when null) joined by one blank each, an empty part included.
QString titreDecerne(const QString& terme, const QString& titre, const QString& libelle);

// The two lines of the head's signature, from the head's title (univTitre) and the institution's
// name (univLibelle): "<title> de l'<institution>" and "du <second word of the title>" (words
// separated by one blank); a title of fewer than two words gives an empty second line.
QString premiereLigneChef(const QString& titreChef, const QString& etablissement);
QString secondeLigneChef(const QString& titreChef);

// The year printed: "2026 / 2027" when the calendar-year parameter is "NON", else "2026".
QString anneeImprimee(const QString& annee, bool anneeCivile);

// What stops a print before anything is read, from the signatory's title and name as typed: the
// message shown under "ERREUR", or an empty text when both are there.
QString refusSignataire(const QString& responsabilite, const QString& responsable);

} // namespace attestation
