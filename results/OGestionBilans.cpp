/*
 * Connects the results module to its three windows and answers mention questions for the rest of
 * the application. The menu, the table routing and the window registration refer to a window by
 * the same class-name string, so these must stay identical. Mention and count requests go to the
 * jury window when it exists; otherwise a fallback answers without its grid.
 */
#include "OGestionBilans.h"

#include "Mentions.h"
#include "OBilanConstantes.h"
#include "OBilanPV.h"
#include "OBilanReleves.h"
#include "Superviseur.h"

QList<EntreeMenu> OGestionBilans::menu() const
{
    return {
        {601, "OBilanConstantes", "Constantes de calcul"},
        {602, "OBilanPV", "Procès-verbaux de jury"},
        {603, "OBilanReleves", "Relevés de notes"},
    };
}

QList<Routage> OGestionBilans::routages() const
{
    return {
        {{"VREL_MAQUETTE_SEMESTRE", "VREL_EXAMEN_REPARTITION_ELT", "VREL_MAQUETTE_REPARTITION_UE", "VREL_MAQUETTE_REPARTITION_EC",
          "VREL_MAQUETTE_MENTION", "VREL_MAQUETTE_COMPENSATION"},
         "OBilanConstantes", true},
        {{"VREL_MAQUETTE_DIVERS"}, "OBilanReleves", true},
    };
}

// The factories are stored under names and called later with their manager, so this has to run
// before a window is asked for by name.
void OGestionBilans::enregistrerFenetres()
{
    enregistrerFenetre(QStringLiteral("OBilanConstantes"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OBilanConstantes>(g); });
    enregistrerFenetre(QStringLiteral("OBilanPV"), [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OBilanPV>(g); });
    enregistrerFenetre(QStringLiteral("OBilanReleves"),
                       [](OGestionModule* g) -> std::unique_ptr<OFenetre> { return std::make_unique<OBilanReleves>(g); });
}

bool OGestionBilans::autoriser(int tag)
{
    // The transcripts open without the right; every other tag needs it, known or not.
    if (tag == 603)
        return true;
    auto* s = Superviseur::superviseur();
    // Without a supervisor there is nobody to grant the right, so the action is refused.
    if (s && s->aDroitPourAction(QStringLiteral("ddipBilan")))
        return true;
    refuser(QStringLiteral("Vous n'avez pas les droits !"));
    return false;
}

// Null when the window is not there or is not a jury one; callers test it before use.
OBilanPVJury* OGestionBilans::jury() const { return dynamic_cast<OBilanPVJury*>(fenetre(QStringLiteral("OBilanPV"))); }

bool OGestionBilans::lePvEstOuvert() const
{
    auto* j = jury();
    return j && j->lePvEstOuvert();
}

QString OGestionBilans::recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil,
                                              const foundation::Decimal& base, bool compense)
{
    if (auto* j = jury())
        return j->recupererMentionDeNote(note, seuil, base, compense);
    // No jury grid, so no mention floor: only a mark below the pass mark has a mention.
    return mentionDeNote(note, seuil, base, {}, compense).code;
}

int OGestionBilans::construireMention(const QString& code)
{
    if (auto* j = jury())
        return j->construireMention(code);
    // With no grid the code is resolved against an empty list of floors.
    return codeDeMention(code, {});
}

QVariantList OGestionBilans::recupererComptagePourEc(int ligne, int colonne)
{
    if (auto* j = jury())
        return j->recupererComptagePourEc(ligne, colonne);
    // An empty list tells the caller that there is no grid to count from.
    return {};
}
