/*
 * Builds a small curriculum on top of the inherited faculty data. SetUp writes domains and element
 * types, then units, elements and placements, through helpers that insert a row and return its
 * key. The placements come last because they need the keys of both a unit and an element. The keys
 * stay in members for the tests, which can then change a parameter or read the database back.
 */
#include "UnitesFixture.h"

void UnitesApp::SetUp()
{
    FacultyApp::SetUp();
    for (const auto& d : {QVariantList{"DEG", "Droit", "L", "O"}, QVariantList{"SCI", "Sciences", "L", "O"},
                          QVariantList{"VID", "Vide", "M", "O"}, QVariantList{"OLD", "Ancien", "L", "N"}})
        db->insertRow("VrelFormationDomaine", {{"fdomCode", d[0]}, {"fdomLibelle", d[1]}, {"fdomType", d[2]}, {"fdomValidite", d[3]}});
    // OPT goes in before OBL, so insertion order differs from an order by code, label or
    // abbreviation.
    for (const auto& t : {QVariantList{"OPT", "Optionnel", "B", "O"}, QVariantList{"OBL", "Obligatoire", "A", "O"},
                          QVariantList{"ZZZ", "Ancien type", "0", "N"}})
        db->insertRow("VrelMaquetteTypeEc", {{"mtecCode", t[0]}, {"mtecLibelle", t[1]}, {"mtecAbreviation", t[2]}, {"mtecValidite", t[3]}});
    ue1 = unite("UE1", "Algebre", "SCI", 60, 6, {1, 2});
    ue2 = unite("UE2", "Analyse", "SCI", 40, 4, {2});
    ue3 = unite("UE3", "Droit civil", "DEG", 30, 3, {});
    ue0 = unite("UE0", "Projet", QVariant(), 10, 1, {});
    ueAncienne = unite("UEX", "Ancienne", "SCI", 20, 2, {1}, 2024);
    ec1 = element("EC1", "Groupes", 3);
    ec2 = element("EC2", "Anneaux", 3);
    ec3 = element("EC3", "Corps", 2);
    // Listed in the unit by order: EC1 then EC2.
    rep12 = placement(ue1, ec2, 2, "OBL", 1, 20, 10, QVariant());
    // EC1 goes in after EC2 but with order 1, and it is the one placement with an elimination mark
    // (5).
    rep11 = placement(ue1, ec1, 1, "OBL", 2, 20, 10, 5);
    rep23 = placement(ue2, ec3, 1, "OPT", 1, 20, 10, QVariant());
}

QVariant UnitesApp::unite(const char* code, const char* libelle, const QVariant& domaine, double heures, double points, QList<int> semestres,
                          int annee)
{
    const QVariant k = db->insertRow("VrelMaquetteUe", {{"fannKey", annee}, {"mueCode", code}, {"mueLibelle", libelle},
                                                        {"fdomCode", domaine}, {"mueHoraireEtu", heures}, {"muePoints", points}});
    // One row per semester: {1, 2} gives two rows, and an empty list leaves the unit without a
    // semester.
    for (int s : semestres)
        db->insertRow("VrelMaquetteOrganisationUe", {{"mueKey", k}, {"moueSemestre", s}});
    return k;
}

QVariant UnitesApp::element(const char* code, const char* libelle, double points)
{
    return db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", code}, {"mecLibelle", libelle}, {"mecPoints", points}});
}

QVariant UnitesApp::placement(const QVariant& ue, const QVariant& ec, int ordre, const char* type, double coef, double base, double obtention,
                              const QVariant& elimination)
{
    return db->insertRow("VrelMaquetteRepartitionEc",
                         {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", 2025}, {"mrecOrdre", ordre}, {"mrecNiveau", "L1"},
                          {"mtecCode", type}, {"mrecCoefficient", coef}, {"mrecNoteBase", base}, {"mrecNoteObtention", obtention},
                          {"mrecNoteElimination", elimination}});
}

// Changes a parameter that already has a row; for an unknown key the update matches nothing and
// adds nothing.
void UnitesApp::parametre(const QString& cle, const QString& valeur)
{
    db->exec("UPDATE PARAMETRES SET PARAM_VALUE = ? WHERE PARAM_KEY = ?", {valeur, cle});
}

QList<QVariantList> UnitesApp::audits()
{
    return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY");
}

// First column of the first row, or a null value when the query finds no row.
QVariant UnitesApp::scalaire(const QString& sql, const QVariantList& binds)
{
    const auto r = db->rows(sql, binds);
    return r.isEmpty() ? QVariant() : r.first().value(0);
}
