#pragma once
// The saves that write a row another window or another user can write too, in one list. Each
// carries the version of every row it writes as its window loaded it; a row whose version has
// moved since is refused, naming its student, and nothing of the save is written.
#include "database/Procedures.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace orvanel {

struct SauvegardePartagee {
    const char* procedure;
    const char* entite;   // the table whose rows it writes
    const char* argument; // what the window loaded: a version, or a chain of "key$version$" items
};

const QList<SauvegardePartagee>& sauvegardesPartagees();

// Whether a listed save carries the versions of the student's semester registrations
// ("idipl$mrsem$version$...$" in versionchaine), as the registration sheet sends them.
bool sousLesVersionsDesSemestres(const QString& procedure);

// A procedure run by another one: the versions are the business of the save the window called.
// Under a listed save that has checked them, the procedures it runs check and move nothing more;
// under a procedure that loaded nothing (a file, a whole track), they move the versions unchecked.
class Imbrication {
public:
    enum Mode { Appel, Sauvegarde };
    explicit Imbrication(Mode mode);
    ~Imbrication();
    Imbrication(const Imbrication&) = delete;
    Imbrication& operator=(const Imbrication&) = delete;
    static bool appelImbrique();
    static bool sousUneSauvegarde();

private:
    Mode mode_;
};

// Moves the version (attribute `version` of `entite`) of the row `cle` (attributes and values) on
// one, when it is still `chargee` as a window loaded it; an invalid `chargee` moves it unchecked (a
// save that loaded nothing, a file). One statement reads and moves it: on the shared server a
// row another save has just moved is read again once that save commits. False when no row
// moved: the caller names what changed, or that the row is gone.
bool avancerVersion(database::ProcedureContext& c, const QString& entite, const QString& version, const QVariantMap& cle, const QVariant& chargee);

// Moves on unchecked the version of every row of `entite` whose attributes match `egal`, but the
// one whose `sauf` attribute has the value `valeurSauf` (the row the save checked itself).
void avancerSauf(database::ProcedureContext& c, const QString& entite, const QString& version, const QVariantMap& egal,
                 const QString& sauf = QString(), const QVariant& valeurSauf = QVariant());

// A placement's version (attribute `version` of `entite`, argument of the same name in lower
// case) moved on when it is still as its window loaded it; otherwise the save is refused before
// anything is written, with `code` and `texte`, whose "%1" is the unit's or element's code that
// `codeSql` reads from the placement's key.
void avancerVersionDuPlacement(database::ProcedureContext& c, const QString& entite, const QString& version, const QString& cle, const QVariant& placement,
                               int code, const QString& texte, const QString& codeSql);

// A unit's or an element's own save (its form): its version as loaded moved on, or refused naming
// its code (ORA-20969 for a unit, ORA-20972 for an element); then the jury constants of each of its
// placements, which write its points, move on unchecked.
void avancerLUnite(database::ProcedureContext& c, const QVariant& mueKey);
void avancerLElement(database::ProcedureContext& c, const QVariant& mecKey);
// An activity's own save (its hours in the element's form, its label in the pooling): its version
// as loaded ("mapversion") moved on, or refused naming its hour code and mode (ORA-20977).
void avancerLActivite(database::ProcedureContext& c, const QVariant& mapKey);

// Refuses the listed procedures called without what their window loaded, before they run.
void exigerLesVersionsChargees(database::ProcedureRegistry& r);

// A seat's version, moved on when it is still the one loaded; otherwise refused, naming the
// seat's student.
void avancerVersionDuSiege(database::ProcedureContext& c, qlonglong siege, qlonglong chargee);

// The same for every seat a save writes, their versions as loaded in the chain versionchaine
// ("seat$version$...$", closed by one more "$"); a seat the chain leaves out is refused.
void avancerVersionsDesSieges(database::ProcedureContext& c, const QList<qlonglong>& sieges);

// A seat written by a save that did not load it (a file of answers): its version moves on, so
// that a window that loaded it before saves it no more.
void avancerSiege(database::ProcedureContext& c, qlonglong siege);

} // namespace orvanel
