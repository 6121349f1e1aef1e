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
    void demarrer(const QVariant& mono = {}, const QVariant& position = {}, const QVariant& semestrialisation = {});

    template <class G>
    G* grille(const QString& classe)
    {
        return grilleOuverte<G>(*app, classe);
    }
    OIPedagogiqueParcours* parcours();

    int compter(const QString& sql, const QVariantList& binds = {}) { return db->rows(sql, binds)[0][0].toInt(); }
    bool inscritAuSemestre(qlonglong etudiant, qlonglong mrsem);
    // The audits seen, as "action table key".
    QStringList vus();

    testing_support::MaquetteGrilles m;
    qlonglong anne = 0, boris = 0, carla = 0, denis = 0;
    QList<QVariantMap>* audits = nullptr;
};
