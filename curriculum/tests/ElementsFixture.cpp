/*
 * Fills a database with a small, linked set of curriculum rows and returns their keys in one
 * Elements value, so that tests can name rows without searching for them. Rows go in parents
 * first: hour codes, modes, disciplines and budgets, then the elements, then the activities,
 * links, enrolments and groups that carry the earlier keys. The lambdas share the insert helper
 * and the result being built, so the order of the statements matters. The year's own row is not
 * inserted here.
 */
#include "ElementsFixture.h"

namespace testing_support {

Elements chargerElements(database::Database& db, int annee)
{
    Elements e;
    // toLongLong() gives 0 for a value that is not a number, which is also what the fields of
    // Elements start with.
    auto ins = [&](const char* entite, const QVariantMap& v) { return db.insertRow(QLatin1String(entite), v).toLongLong(); };
    // num/den is the ratio that turns hours into tutorial hours: a lecture of 20 hours counts 20 x
    // 3 / 2 = 30. A seuil of 0 means that no number of groups is derived from the headcount.
    struct Code {
        const char *code, *libelle;
        int priorite, num, den, seuil;
    };
    for (const Code& c : {Code{"CM", "Cours", 1, 3, 2, 0}, Code{"TD", "Travaux diriges", 2, 1, 1, 30}, Code{"TP", "Travaux pratiques", 3, 2, 3, 15}})
        ins("VrelMaquetteHoraireCode", {{"mhcoCode", c.code}, {"mhcoLibelle", c.libelle}, {"mhcoPriorite", c.priorite},
                                        {"mhcoNumerateur", c.num}, {"mhcoDenominateur", c.den}, {"mhcoSeuil", c.seuil}, {"mhcoValidite", "O"}});
    ins("VrelMaquetteHoraireMode", {{"mhmoCode", "P"}, {"mhmoLibelle", "Presentiel"}, {"mhmoPriorite", 1}, {"mhmoPayable", "O"}, {"mhmoValidite", "O"}});
    ins("VrelMaquetteHoraireMode", {{"mhmoCode", "D"}, {"mhmoLibelle", "Distance"}, {"mhmoPriorite", 2}, {"mhmoPayable", "N"}, {"mhmoValidite", "O"}});

    // One code fills both fdscCode and fdscCodeComplet, so a test cannot tell the two columns
    // apart.
    auto discipline = [&](const char* code, const char* libelle, const char* validite) {
        return ins("VrelFormationDiscipline", {{"fdscCode", code}, {"fdscCodeComplet", code}, {"fdscLibelle", libelle},
                                               {"fannDebut", 2020}, {"fdscValidite", validite}});
    };
    e.discInfo = discipline("27", "Informatique", "O");
    e.discMath = discipline("26", "Mathematiques", "O");
    // This invalid discipline's key is dropped, since no element here refers to it.
    discipline("99", "Ancienne", "N");
    e.budSciences = ins("VrelConstanteBudget", {{"fannKey", annee}, {"cStructure", "SCI"}, {"lcStructure", "SCIENCES"}});
    e.budLettres = ins("VrelConstanteBudget", {{"fannKey", annee}, {"cStructure", "LET"}, {"lcStructure", "LETTRES"}});

    // The discipline is passed twice, as key and as code, and nothing here checks that the two
    // agree: keep them matching in each call.
    auto element = [&](int an, const char* code, qlonglong disc, const char* fdsc, qlonglong bud, const char* libre, const char* valide,
                       const char* etatImpair, const char* seuilPair) {
        return ins("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", code}, {"mecLibelle", QStringLiteral("Element %1").arg(code)},
                                      {"mecLibelleCourt", code}, {"fdscKey", disc}, {"fdscCode", fdsc}, {"cbudKey", bud},
                                      {"mecLibre", libre}, {"grpValide", valide}, {"grpEtatImpair", etatImpair}, {"grpEtatPair", "="},
                                      {"grpSeuilImpair", "="}, {"grpSeuilPair", seuilPair}, {"mecHoraireEtu", 40.0},
                                      {"mecPoints", 6.0}, {"mecBase", 20.0}});
    };
    // The three elements of the year differ column by column, so each filter keeps another subset:
    // discipline 27 gives INF101 and INF102, budget SCI gives INF101 and MAT101, and only INF102
    // has mecLibre "O".
    e.inf101 = element(annee, "INF101", e.discInfo, "27", e.budSciences, "N", "O", "=", "=");
    e.inf102 = element(annee, "INF102", e.discInfo, "27", e.budLettres, "O", "N", "+", "Z");
    e.mat101 = element(annee, "MAT101", e.discMath, "26", e.budSciences, "N", "N", " ", "=");
    // Apart from its code, this row has the same values as INF101, so only the year can keep it
    // out of a list.
    e.ancien = element(annee - 1, "OLD100", e.discInfo, "27", e.budSciences, "N", "O", "=", "=");
    for (int s : {1, 2})
        ins("VrelMaquetteOrganisationEc", {{"mecKey", e.inf101}, {"moecSemestre", s}});

    // The activity goes in before the link, which needs its key. Both keys are handed back, the
    // link's through lien, which must not be null. e.inf101 has to be set before the first call.
    auto activite = [&](const char* code, double heures, int seuil, int prevus, const QVariant& parite, qlonglong* lien) {
        const qlonglong ap = ins("VrelMaquetteAp", {{"fannKey", annee}, {"mhcoCode", code}, {"mhmoCode", "P"}, {"mapValeur", heures},
                                                     {"mapSeuil", seuil}, {"mapGroupePrevu", prevus}});
        *lien = ins("VrelMaquetteRepartitionAp", {{"mecKey", e.inf101}, {"mapKey", ap}, {"fannKey", annee}, {"mrapSemestre", parite}});
        return ap;
    };
    // The parity is 1 for odd, 0 for even and null for neither, so a null must not be read as 0.
    e.apCours = activite("CM", 20, 0, 1, 1, &e.lienCours);
    e.apTd = activite("TD", 12, 30, 1, 0, &e.lienTd);
    e.apTp = activite("TP", 4, 15, 2, QVariant(), &e.lienTp);

    // 31 students follow INF101 through its unit; one of them is exempted.
    const qlonglong ue = ins("VrelMaquetteUe", {{"fannKey", annee}, {"mueCode", "UE1"}, {"mueLibelle", "Unite 1"}});
    // Enrolments hang on this placement rather than on the element itself. It is also what makes
    // pLmdDelMec refuse INF101.
    const qlonglong placement = ins("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", e.inf101}, {"fannKey", annee}});
    for (int i = 0; i < 31; ++i) {
        const qlonglong etudiant = ins("VrelInscriptionEtudiant", {{"etudNumero", 5000 + i}, {"fannKey", annee}, {"adrNom", "ETU"}});
        // Only the first student is exempted, which leaves 30 of 31. With a group size of 30 the
        // two headcounts give different results: 31 needs two groups, 30 only one.
        ins("VrelInscriptionEc", {{"idiplNumero", etudiant}, {"mrecKey", placement}, {"fannKey", annee}, {"imrecDispense", i == 0 ? 1 : 0}});
    }
    // Group number and msemOrdre run in opposite directions over the two rows, so sorting by one
    // does not give the order of the other. Only the second row has a mrapMutualisation.
    e.grp1 = ins("VrelMaquetteRepartitionGrp", {{"mapKey", e.apTd}, {"fannKey", annee}, {"mrgrpGroupe", 1}, {"msemOrdre", 2}, {"fgraCode", "L"},
                                                 {"fspnDiplome", "LINF"}, {"elementCode", "INF101"}});
    e.grp2 = ins("VrelMaquetteRepartitionGrp", {{"mapKey", e.apTd}, {"fannKey", annee}, {"mrgrpGroupe", 2}, {"msemOrdre", 1}, {"fgraCode", "L"},
                                                 {"fspnDiplome", "LINF"}, {"elementCode", "INF101"}, {"mrapMutualisation", "Majeure"}});
    return e;
}

} // namespace testing_support
