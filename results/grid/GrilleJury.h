#pragma once
// What the jury-minutes window asks of its deliberation grid. The minutes window owns one grid for
// the life of the program: it hands it the constants of the chosen semester and track, runs its
// loading steps 0 to 7 one button at a time and cleans it when the minutes close. The grid posts
// "byOBPVMatriceToOBilanPV" (object the grid, no user information) when its quit is confirmed,
// and the minutes window closes the minutes on it.
#include "foundation/Decimal.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace ui {
class ViewSwapper;
}

// The constants of one deliberation, in the order the minutes window gives them.
struct ConstantesJury {
    int semestre = 0;       // the chosen semester number
    int msemKey = 0;        // the semester of the chosen track item
    int mrsemCom = 0;       // the common track-semester (first track with an abbreviation), 0 when none
    int mparCom = 0;        // its track
    int mrsemKey = 0;       // the chosen track-semester
    int mparKey = 0;        // the chosen track
    QString libelle;        // the track label of the item
    bool estSemestriel = true;   // the diploma deliberates each semester
    bool estMonoSemestre = true; // the diploma has one semester
    int publicTag = 0;      // 0 the whole cohort, 1 the restricted cohort
    int presentationTag = 0; // 0 the right part as tabs, 1 as a list
    QVariantMap verrou;     // the lock the minutes hold (fspnkey, mrsemkey, fannkey, bloksession)
};

class GrilleJury {
public:
    virtual ~GrilleJury() = default;

    // Once, from the minutes window's load.
    virtual void load() = 0;
    virtual void loadNotifications() = 0;
    // The grid window's two swap views, lent to the student detail; nullptr when the grid has none.
    virtual ui::ViewSwapper* swapViewGauche() const = 0;
    virtual ui::ViewSwapper* swapViewDroite() const = 0;

    // Records the constants with the selected diploma year; shows nothing yet.
    virtual void initialiserConstantes(const ConstantesJury& constantes) = 0;
    // Resets the grid and loads what the deliberation needs; false after its own alert (no
    // mention floor for the year, ...).
    virtual bool validerEtape0() = 0;
    virtual void validerEtape1() = 0;
    virtual void validerEtape2() = 0;
    virtual void validerEtape3() = 0;
    virtual void validerEtape4() = 0;
    virtual void validerEtape5() = 0;
    virtual void validerEtape6() = 0;
    // The last step brings the grid window forward.
    virtual void validerEtape7() = 0;
    // Releases the working lists, sets the keys to 0 and empties the window's title.
    virtual void nettoyerConstantes() = 0;
    // Whether the grid's window is on screen.
    virtual bool estAffichee() const = 0;
    // Before loaded minutes are opened again: false when the grid must stay (its own question on
    // unsaved changes kept it).
    virtual bool peutEtreAbandonnee() { return true; }

    // The mention services over the grid's loaded floors and cells.
    virtual QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil,
                                           const foundation::Decimal& base, bool compense) = 0;
    virtual int construireMention(const QString& code) = 0;
    virtual QVariantList recupererComptagePourEc(int ligne, int colonne) = 0;
};

using FabriqueGrilleJury = std::function<std::unique_ptr<GrilleJury>()>;
// The maker of the minutes window's grid; empty gives the stand-in grid.
inline FabriqueGrilleJury& fabriqueGrilleJury()
{
    static FabriqueGrilleJury fabrique;
    return fabrique;
}
