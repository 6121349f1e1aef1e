#include "OGestionBilans.h"

#include "Superviseur.h"

#include <QLocale>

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

bool OGestionBilans::autoriser(int tag)
{
    // The transcripts open without the right; every other tag needs it, known or not.
    if (tag == 603)
        return true;
    auto* s = Superviseur::superviseur();
    if (s && s->aDroitPourAction(QStringLiteral("ddipBilan")))
        return true;
    refuser(QStringLiteral("Vous n'avez pas les droits !"));
    return false;
}

OBilanPVJury* OGestionBilans::jury() const { return dynamic_cast<OBilanPVJury*>(fenetre(QStringLiteral("OBilanPV"))); }

bool OGestionBilans::lePvEstOuvert() const
{
    auto* j = jury();
    return j && j->lePvEstOuvert();
}

QString OGestionBilans::recupererMentionDeNote(double note, double seuil, double base, bool compense)
{
    if (auto* j = jury())
        return j->recupererMentionDeNote(note, seuil, base, compense);
    // No jury grid, so no mention floor: only a mark below the pass mark has a mention. The mark
    // is compared as the grid writes it, with two decimals.
    Q_UNUSED(base);
    const double arrondie = QLocale::c().toString(note, 'f', 2).toDouble();
    if (arrondie < seuil)
        return compense ? QStringLiteral("RC") : QStringLiteral("Aj");
    return {};
}

int OGestionBilans::construireMention(const QString& code)
{
    if (auto* j = jury())
        return j->construireMention(code);
    if (code == QLatin1String("RC"))
        return 5;
    if (code == QLatin1String("Aj"))
        return 6;
    return 0;
}

QVariantList OGestionBilans::recupererComptagePourEc(int ligne, int colonne)
{
    if (auto* j = jury())
        return j->recupererComptagePourEc(ligne, colonne);
    return {};
}
