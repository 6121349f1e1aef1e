#pragma once
// A new user's first steps to a C2I certificate of one part, through the windows' own buttons:
// the curriculum and two students on the track of its first semester, the certificate added in
// the certificate window with its settings for the year, a jury of the odd semesters, the part's
// EC chosen in the EC chooser, the part validated in the tab of marks. The C2I walks take the
// steps they need, in their own order.
#include "PremiersInscrits.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

class OC2ICConstantes;
class OC2ICDescriptif;
class OC2ICInscNotes;
class OC2IINPartieFinale;

class PremierCertificat : public PremiersInscrits {
public:
    enum class Validation { ParNotes, ParCompetences };

    // The curriculum, ALPHA and BRAVO on the track; `mec` and `mrec`, the first EC ALPHA is
    // registered to.
    void etudiantsAuParcours();
    // The marks the examinations' jury gives in that EC: ALPHA 14.5, BRAVO 9.
    void notesDeLExamen();
    // The certificate C2I-N1 added in the certificate window (tools menu), then its settings for
    // the year: one part, by marks (part 1 obtained at 10, pass mark 10) or by competences.
    void certificatAUnePartie(Validation validation);
    // A jury of the odd semesters on `juryImpair`.
    void juryDesSemestresImpairs();
    // The EC `mec` chosen for part 1 in the EC chooser.
    void ecDeLaPartie1();
    // The tab of marks: part 1's candidates of the odd semester, all selected and validated; then
    // the final list shown.
    void partieValideeParLesNotes();
    // The final list's rows, as "name mean result".
    QStringList lignesFinales() const;

    qlonglong mec = 0;
    QVariant mrec;
    qlonglong cle = 0; // the certificate's
    OC2ICConstantes* w = nullptr;
    OC2ICDescriptif* d = nullptr;
    OC2ICInscNotes* notes = nullptr;
    OC2IINPartieFinale* finale = nullptr;
    const QDate juryImpair{annee + 1, 1, 20};
};
