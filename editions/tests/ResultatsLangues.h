#pragma once
// Results of a small language-centre curriculum on one speciality of the small faculty, its
// diploma given the grade asked for: two tracks (GEN on semester blocks 1 and 2, TC on its own
// block 1), one unit with two elements (ECRIT: 6 credits, marked on 10; ORAL: 4 credits, marked on
// 20) and four students of level 1:
//   DUPONT Anne   GEN  12.5 in session 1, "AB", 30 credits; ECRIT 14, ORAL 11
//   MARTIN Paul   GEN  8 in session 1, failed ("Aj"); ECRIT 7, ORAL 9
//   BERNARD Luc   GEN  9 then 11 in session 2 (state 2), "AB"; ECRIT 8 then 12
//   ZOLA Eve      TC   15 in session 1, "P"; ECRIT 15
#include "FacultyFixture.h"
#include "database/Database.h"

#include <QVariant>

struct ResultatsLangues {
    qlonglong general = 0, tronc = 0, mrs1 = 0, mrs2 = 0, mrsTronc = 0;
    qlonglong ecrit = 0, oral = 0, mrecEcrit = 0, mrecOral = 0;
    qlonglong dupont = 0, martin = 0, bernard = 0, zola = 0; // idiplNumero
    qlonglong mentionAB = 0;
    QString libelleAB;

    // prefixe keeps the codes of two loads on two specialities apart.
    void charger(database::Database& db, const testing_support::Faculty& f, qlonglong specialite, const char* grade, const QString& prefixe = {});
};
