#pragma once
// Pedagogical registrations on the small faculty: the first year of the computing licence in 2025,
// one track over semesters 1 and 2, units with their elements, activities and examination
// elements, a catalogue unit taken elsewhere, an à-la-carte element from the master, and three
// students of that year:
//  - Alice MARTIN (1234), ordinary: semester 1 (no exemption) and semester 2 (code 6 with its
//    justification); in semester 1 the units UEA (6 credits, acquired), UEB (3, not acquired),
//    UED (4, code 10), the unit elsewhere UEX1 (5, code 99) and the kept unit UEK (2, acquired)
//    with its kept element; in UEA the elements EC-A1 (3, acquired, own formula, both activities,
//    two examination elements of which ORAL is exempted with code 4 and a mark) and EC-A2 (code 4
//    with mark 13.5); in UEB the element EC-B1 (code 12 with mark 11); the à-la-carte element
//    EC-M1 (code 11, own formula); in semester 2 the unit UEC with EC-C1. She was registered in
//    2024 too, with an element (code 10, not carried yet) and a unit (code 10).
//  - Bruno BERNARD (2345), reoriented (result code "1"): UEA and EC-A1 with code 1.
//  - Chloe DURAND (3456), resigned (result code "D"): UEA with code 3, UEB with code 20.
// The exemption codes are the rows a new database is given.
#include "FacultyFixture.h"
#include "database/core/ReferenceData.h"

#include <QVariant>

namespace testing_support {

struct Inscriptions {
    int annee = 2025, anneePrecedente = 2024;
    qlonglong fspnKey = 0, fhabKey = 0, parcours = 0;
    // Semester blocks and the track's placements in them.
    qlonglong semestre1 = 0, semestre2 = 0, mrsem1 = 0, mrsem2 = 0;
    // Units and their placements (UEA, UEB, UED, UEK in semester 1, UEC in semester 2).
    qlonglong ueA = 0, ueB = 0, ueC = 0, ueD = 0, ueK = 0;
    qlonglong mrueA = 0, mrueB = 0, mrueC = 0, mrueD = 0, mrueK = 0;
    // Elements and their placements.
    qlonglong ecA1 = 0, ecA2 = 0, ecB1 = 0, ecC1 = 0, ecD1 = 0, ecK1 = 0;
    qlonglong mrecA1 = 0, mrecA2 = 0, mrecB1 = 0, mrecC1 = 0, mrecD1 = 0, mrecK1 = 0;
    // The master's unit and element that Alice takes à la carte.
    qlonglong ueM = 0, mrueM = 0, ecM1 = 0, mrecM1 = 0;
    // Activities of EC-A1: the odd lecture (major) and the tutorial.
    qlonglong apCours = 0, apTd = 0, mrapCours = 0, mrapTd = 0;
    // The catalogue unit taken elsewhere.
    qlonglong muxStage = 0;
    // 2024: unit and element, their placements.
    qlonglong ue2024 = 0, mrue2024 = 0, ec2024 = 0, mrec2024 = 0;

    // Students (etudNumero, and their registrations to the diploma year idiplNumero).
    qlonglong etudAlice = 1234, etudBruno = 2345, etudChloe = 3456;
    qlonglong alice = 0, bruno = 0, chloe = 0, alice2024 = 0;
    // Alice's registrations.
    qlonglong aliceSem1 = 0, aliceSem2 = 0;
    qlonglong aliceUeX = 0; // the key of her unit taken elsewhere (read as mrueKey)
};

Inscriptions chargerInscriptions(database::Database& db, const Faculty& f);

} // namespace testing_support
