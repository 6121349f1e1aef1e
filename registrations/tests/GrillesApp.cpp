/*
 * Puts the diploma's settings, the curriculum and four students in the database, then starts the
 * application on them, so the windows find these rows when they first read. A test calls demarrer
 * before the rest: it sets the keys and starts the watch on the audits, whose list vus reads
 * through a pointer that is null until then.
 */
#include "GrillesApp.h"

void GrillesApp::demarrer(const QVariant& mono, const QVariant& position, const QVariant& semestrialisation)
{
    db->exec("UPDATE VREL_FORMATION_DIPLOME SET FDIP_MONO_SEMESTRE = ?, FDIP_MONO_POSITION = ?, FDIP_SEMESTRIALISATION = ? WHERE FDIP_CODE = 'LINF'",
             {mono, position, semestrialisation});
    m = testing_support::chargerMaquetteGrilles(*db, faculty.speLicenceInfo);
    anne = inscrire("ALPHA", "Anne", faculty.speLicenceInfo, 1);
    boris = inscrire("BRAVO", "Boris", faculty.speLicenceInfo, 1, "H", 2025, "9");
    carla = inscrire("CHARLIE", "Carla", faculty.speLicenceInfo, 1, "D");
    denis = inscrire("DELTA", "Denis", faculty.speLicenceInfo, 1, {}, 2025, "9");
    start();
    choisirLicenceInfo(1);
    audits = &observe("avertirMouchard");
}

OIPedagogiqueParcours* GrillesApp::parcours()
{
    app->loadOutils(201);
    return grille<OIPedagogiqueParcours>("OIPedagogiqueParcours");
}

bool GrillesApp::inscritAuSemestre(qlonglong etudiant, qlonglong mrsem)
{
    // Exactly one row counts: a doubled registration gives false like a missing one.
    return compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?", {etudiant, mrsem}) == 1;
}

QStringList GrillesApp::vus()
{
    QStringList out;
    for (const auto& a : *audits)
        out << QStringLiteral("%1 %2 %3").arg(a["Operation"].toString(), a["Table"].toString(), a["Enregistrement"].toString());
    return out;
}
