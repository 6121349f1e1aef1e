#pragma once
// Countries, their languages and two teaching sites, for the tests of the texts and of the units
// taken elsewhere. The installation is French ("FR", "FR"); the United Kingdom's languages are
// listed by name (Anglais before Gallois), not by code; a former country is no longer valid.
#include "database/Database.h"

#include <QDate>

struct PaysLangues {
    qlonglong sitePoitiers = 0; // in France
    qlonglong siteCardiff = 0;  // in the United Kingdom
};

inline PaysLangues chargerPaysLangues(database::Database& db)
{
    PaysLangues f;
    db.insertRow("PalstPays", {{"cPays", "FR"}, {"llPays", "France"}});
    db.insertRow("PalstPays", {{"cPays", "GB"}, {"llPays", "Royaume-Uni"}});
    db.insertRow("PalstPays", {{"cPays", "YU"}, {"llPays", "Yougoslavie"}, {"dFinVal", QDate(2003, 2, 4)}});
    struct {
        const char *pays, *langue, *libelle;
    } langues[] = {{"FR", "FR", "Français"}, {"FR", "BR", "Breton"}, {"GB", "CY", "Gallois"}, {"GB", "EN", "Anglais"}};
    for (const auto& l : langues) {
        db.insertRow("PalstRepartPaysLangue", {{"cPays", l.pays}, {"cLangue", l.langue}, {"llLangue", QString::fromUtf8(l.libelle)}});
        db.insertRow("PalstLangue", {{"cLangue", l.langue}, {"llLangue", QString::fromUtf8(l.libelle)}, {"cPays", l.pays}});
    }
    auto site = [&](const char* etab, const char* libelle, const char* ville, const char* cp, const char* pays) {
        const QVariant adresse = db.insertRow("PalstAdresse", {{"adrAdresse1", QString("1 rue de ") + ville}, {"codePostal", cp},
                                                               {"ville", ville}, {"cPays", pays}});
        return db.insertRow("VrelConstanteLocalisation", {{"etabCode", etab}, {"clocLibelle", libelle}, {"adrOrdre", adresse}}).toLongLong();
    };
    f.sitePoitiers = site("0860856N", "Universite de Poitiers", "Poitiers", "86000", "FR");
    f.siteCardiff = site("CARDIFF", "Cardiff University", "Cardiff", "CF10", "GB");
    return f;
}
