#pragma once
// The application on the small faculty with the grids' curriculum and four students of the first
// level of the computing licence, that diploma year chosen in the main window.
#include "ui_Fiche1.h"
#include "EtudiantsFixture.h"
#include "GrillesFixture.h"
#include "GrilleOuverte.h"
#include "OIPedagogiqueEc.h"
#include "OIPedagogiqueParcours.h"
#include "Outils.h"

class GrillesApp : public EtudiantsFixture {
public:
    // Before the start: the diploma's semester settings, as a test wants them.
    void demarrer(const QVariant& mono = {}, const QVariant& position = {}, const QVariant& semestrialisation = {})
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

    template <class G>
    G* grille(const QString& classe)
    {
        return grilleOuverte<G>(*app, classe);
    }
    OIPedagogiqueParcours* parcours()
    {
        app->loadOutils(201);
        return grille<OIPedagogiqueParcours>("OIPedagogiqueParcours");
    }

    int compter(const QString& sql, const QVariantList& binds = {}) { return db->rows(sql, binds)[0][0].toInt(); }
    bool inscritAuSemestre(qlonglong etudiant, qlonglong mrsem)
    {
        return compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?", {etudiant, mrsem}) == 1;
    }
    // The audits seen, as "action table key".
    QStringList vus()
    {
        QStringList out;
        for (const auto& a : *audits)
            out << QStringLiteral("%1 %2 %3").arg(a["Operation"].toString(), a["Table"].toString(), a["Enregistrement"].toString());
        return out;
    }

    testing_support::MaquetteGrilles m;
    qlonglong anne = 0, boris = 0, carla = 0, denis = 0;
    QList<QVariantMap>* audits = nullptr;
};
