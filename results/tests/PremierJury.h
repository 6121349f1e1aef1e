#pragma once
// A new user's road to a semester jury, through the windows' own actions: the curriculum made in
// its windows, an examination element named by the element's formula, students registered in the
// track grid, an examination's marks typed in its marks sheet, a semester's constants, then the
// minutes opened under their lock, the deliberation grid loaded, the element's marks computed from
// the examination in the element detail and sent back to the grid, saved, the session validated
// and the minutes closed. The jury walks start from it.
#include "PremiersExamens.h"

class PremierJury : public PremiersExamens {
public:
    // ALPHA passes the first semester with 12.5, BRAVO fails it with 8; the session is validated.
    void juryDuPremierSemestre();
};
