#pragma once
// The faculty with units and elements: domains and element types (one of each no longer valid),
// four units of 2025 (one without domain) and one of 2024, three elements and the placements of
// the first two units; the user's curriculum right of 2025 can be taken away.
#include "FacultyApp.h"

#include <QFileInfo>

class UnitesApp : public FacultyApp {
public:
    void SetUp() override;

    QVariant unite(const char* code, const char* libelle, const QVariant& domaine, double heures, double points, QList<int> semestres,
                   int annee = 2025);
    QVariant element(const char* code, const char* libelle, double points);
    QVariant placement(const QVariant& ue, const QVariant& ec, int ordre, const char* type, double coef, double base, double obtention,
                       const QVariant& elimination);
    void parametre(const QString& cle, const QString& valeur);
    void retirerDroitMaquettes() { db->exec("UPDATE VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N'"); }

    QList<QVariantList> audits();
    QVariant scalaire(const QString& sql, const QVariantList& binds = {});

    QVariant ue0, ue1, ue2, ue3, ueAncienne, ec1, ec2, ec3, rep11, rep12, rep23;
};
