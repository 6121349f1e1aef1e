#pragma once
// The examinations tab on the small faculty: one element of the computing licence's first
// semester with one examination element and two examinations, one anonymous (state 2), one whose
// marks are retrieved (state 4).
#include "FacultyApp.h"
#include "Fiche3.h"
#include "UtilArbre.h"
#include "ui/Browser.h"
#include "ui/TableView.h"

#include "Diplomes.h"

class ExamensFixture : public FacultyApp {
public:
    qlonglong inf101 = 0, examenAnonyme = 0, examenRecupere = 0;
    QVariant repartition; // of INF101 in the computing licence

    void SetUp() override;

    // The element placed in a unit of the semester-1 block of a track of the speciality; answers
    // the element's placement.
    QVariant placer(qlonglong specialite, const char* unite, qlonglong element);

    Fiche3& tab() { return *qobject_cast<Fiche3*>(app->toFiche(2)); }
    ui::Browser* tree() { return tab().toUtilArbre()->browser(); }

    // The level-1 computing licence, as the user chooses it in the diploma box.
    void choisirLicence1();
    void choisirExamen(int row);
    QList<QVariantList> audits() { return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY"); }
    QList<QVariantList> entetes();
};
