/*
 * Loads the reference rows for the tests: three countries, four languages written to two tables,
 * and two sites, each tied to its own address row. The keys of the sites come back in the returned
 * struct.
 */
#include "PaysLanguesFixture.h"

PaysLangues chargerPaysLangues(database::Database& db)
{
    PaysLangues f;
    db.insertRow("PalstPays", {{"cPays", "FR"}, {"llPays", "France"}});
    db.insertRow("PalstPays", {{"cPays", "GB"}, {"llPays", "Royaume-Uni"}});
    db.insertRow("PalstPays", {{"cPays", "YU"}, {"llPays", "Yougoslavie"}, {"dFinVal", QDate(2003, 2, 4)}});
    // Gallois goes in before Anglais, so a list in insertion or code order differs from one sorted
    // by name.
    struct {
        const char *pays, *langue, *libelle;
    } langues[] = {{"FR", "FR", "Français"}, {"FR", "BR", "Breton"}, {"GB", "CY", "Gallois"}, {"GB", "EN", "Anglais"}};
    for (const auto& l : langues) {
        db.insertRow("PalstRepartPaysLangue", {{"cPays", l.pays}, {"cLangue", l.langue}, {"llLangue", QString::fromUtf8(l.libelle)}});
        db.insertRow("PalstLangue", {{"cLangue", l.langue}, {"llLangue", QString::fromUtf8(l.libelle)}, {"cPays", l.pays}});
    }
    // The address goes in first because the site row stores its key in adrOrdre.
    auto site = [&](const char* etab, const char* libelle, const char* ville, const char* cp, const char* pays) {
        const QVariant adresse = db.insertRow("PalstAdresse", {{"adrAdresse1", QString("1 rue de ") + ville}, {"codePostal", cp},
                                                               {"ville", ville}, {"cPays", pays}});
        return db.insertRow("VrelConstanteLocalisation", {{"etabCode", etab}, {"clocLibelle", libelle}, {"adrOrdre", adresse}}).toLongLong();
    };
    f.sitePoitiers = site("0860856N", "Universite de Poitiers", "Poitiers", "86000", "FR");
    f.siteCardiff = site("CARDIFF", "Cardiff University", "Cardiff", "CF10", "GB");
    return f;
}
