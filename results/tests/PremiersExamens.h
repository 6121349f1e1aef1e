#pragma once
// A new user's examination, through the windows' own actions: an examination element named by the
// element's formula, then in the examinations tab an examination of it and its seats, as the
// examinations and jury walks both need them.
#include "PremiersInscrits.h"
#include "SaisieCellule.h"

#include "F3_Inscriptions.h"
#include "Fiche3.h"
#include "OBPVDetailExamen.h"
#include "OBilanConstanteDescriptif.h"
#include "OBilanConstantes.h"

#include <QPushButton>
#include <QTest>

class PremiersExamens : public PremiersInscrits {
public:
    // The item of that code, chosen as a click in the list does.
    static void choisirCode(QComboBox* c, const QString& code);
    using PremiersPas::cliquer;
    static void cliquer(QAbstractButton* b);

    // The written examination element ECR in its panel; the element's first-session formula names
    // it in the computation constants window, so that the element has it this year.
    void elementDExamenParLesFenetres();

    // In the examinations tab, the examination "Partiel" of ECR, then its seats refreshed from the
    // element registrations (the students already at the track); eent is its key.
    void examenAvecSieges(qlonglong& eent);

    // The examination's marks typed in its marks sheet, opened from the examinations tab, and saved:
    // the sheet's lines are the places in the order of names, ALPHA first (shown by their anonymous
    // codes once the examination is anonymous).
    void notesParLaFeuille(const QString& alpha, const QString& bravo, bool anonyme = false);

    Fiche3* onglet = nullptr;
};
