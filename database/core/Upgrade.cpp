// Reshaping of databases made by older versions of the program.
#include "database/core/Schema.h"

namespace orvanel {

namespace {

// Units used to hang on a track's attachment to a semester, one semester row per number. Each
// attachment becomes a block of its own, keyed as the attachment was, so that every track keeps
// its units and no two diplomas share a block they did not share before.
struct BlocsDeSemestre {
    bool ancien = false;

    void avant(database::Database& db)
    {
        const auto& placements = db.model().entityOrThrow(QStringLiteral("VrelMaquetteRepartitionUe"));
        ancien = db.existingColumns(placements).contains(QStringLiteral("MRSEM_KEY"));
        if (!ancien)
            return;
        db.setTableAside(QStringLiteral("VrelMaquetteRepartitionUe"), QStringLiteral("VREL_MAQUETTE_REPARTITION_UE_AVANT"));
        db.setTableAside(QStringLiteral("VrelMaquetteRepartitionSem"), QStringLiteral("VREL_MAQUETTE_REPARTITION_SEM_AVANT"));
        db.setTableAside(QStringLiteral("VrelMaquetteSemestre"), QStringLiteral("VREL_MAQUETTE_SEMESTRE_AVANT"));
    }

    void apres(database::Database& db)
    {
        if (!ancien)
            return;
        const QString ns = db.qualifierFor(QStringLiteral("vrelarite"));
        const auto sql = [&](const char* texte) { db.exec(QString::fromLatin1(texte).replace(QLatin1String("NS."), ns + QLatin1Char('.'))); };
        sql("INSERT INTO NS.VREL_MAQUETTE_SEMESTRE (MSEM_KEY, MSEM_ORDRE, MSEM_LIBELLE) "
            "SELECT rs.MRSEM_KEY, s.MSEM_ORDRE, s.MSEM_LIBELLE FROM NS.VREL_MAQUETTE_REPARTITION_SEM_AVANT rs "
            "JOIN NS.VREL_MAQUETTE_SEMESTRE_AVANT s ON s.MSEM_KEY = rs.MSEM_KEY");
        sql("INSERT INTO NS.VREL_MAQUETTE_REPARTITION_SEM (MRSEM_KEY, MPAR_KEY, MSEM_KEY, FANN_KEY) "
            "SELECT MRSEM_KEY, MPAR_KEY, MRSEM_KEY, FANN_KEY FROM NS.VREL_MAQUETTE_REPARTITION_SEM_AVANT");
        sql("INSERT INTO NS.VREL_MAQUETTE_REPARTITION_UE (MRUE_KEY, MSEM_KEY, MUE_KEY, FANN_KEY, MRUE_ORDRE, MRUE_COEFFICIENT, "
            "MRUE_NOTE_OBTENTION, MRUE_NOTE_BASE, MRUE_NOTE_ELIMINATION) "
            "SELECT MRUE_KEY, MRSEM_KEY, MUE_KEY, FANN_KEY, MRUE_ORDRE, MRUE_COEFFICIENT, MRUE_NOTE_OBTENTION, MRUE_NOTE_BASE, "
            "MRUE_NOTE_ELIMINATION FROM NS.VREL_MAQUETTE_REPARTITION_UE_AVANT");
        sql("DROP TABLE NS.VREL_MAQUETTE_REPARTITION_UE_AVANT");
        sql("DROP TABLE NS.VREL_MAQUETTE_REPARTITION_SEM_AVANT");
        sql("DROP TABLE NS.VREL_MAQUETTE_SEMESTRE_AVANT");
        for (const char* entite : {"VrelMaquetteSemestre", "VrelMaquetteRepartitionSem", "VrelMaquetteRepartitionUe"})
            db.moveIdentityPastRows(QLatin1String(entite));
    }
};

} // namespace

database::SchemaUpgrade standardUpgrade()
{
    auto blocs = std::make_shared<BlocsDeSemestre>();
    return {[blocs](database::Database& db) { blocs->avant(db); }, [blocs](database::Database& db) { blocs->apres(db); }};
}

} // namespace orvanel
