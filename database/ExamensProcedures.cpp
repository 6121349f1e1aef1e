// The procedures of the examination headers that do more than one plain write.
#include "database/Schema.h"

namespace orvanel {

void registerExamensProcedures(database::ProcedureRegistry& r)
{
    using database::ProcedureContext;
    // A new examination is valid and not yet anonymous; its key comes back under eentkey.
    r.add(QStringLiteral("pLmdInsEentete"), [](ProcedureContext& c) {
        auto a = [&](const char* n) { return c.argument(QLatin1String(n)); };
        const QVariant key = c.insert(QStringLiteral("VrelExamenEntete"),
                                      {{QStringLiteral("mecKey"), a("meckey")},
                                       {QStringLiteral("eeltCode"), a("eeltcode")},
                                       {QStringLiteral("eentSemestre"), a("eentsemestre")},
                                       {QStringLiteral("persId"), a("persid")},
                                       {QStringLiteral("eentLibelle"), a("eentlibelle")},
                                       {QStringLiteral("eentSession"), a("eentsession")},
                                       {QStringLiteral("eentEpreuve"), a("eentepreuve")},
                                       {QStringLiteral("eentDateDebut"), a("eentdebut")},
                                       {QStringLiteral("eentDateFin"), a("eentfin")},
                                       {QStringLiteral("eentCoefficient"), a("eentcoefficient")},
                                       {QStringLiteral("eentNoteBase"), a("eentbase")},
                                       {QStringLiteral("eentQcm"), a("eentqcm")},
                                       {QStringLiteral("eentPubliable"), a("eentpubliable")},
                                       {QStringLiteral("eentTraite"), 0},
                                       {QStringLiteral("eentValidite"), QStringLiteral("O")},
                                       {QStringLiteral("fannKey"), a("fannkey")}});
        c.setOutput(QStringLiteral("eentkey"), key);
    });
    // onforce is kept for the callers; the header alone is ours to delete.
    r.add(QStringLiteral("pLmdDelEentete"), [](ProcedureContext& c) {
        if (c.remove(QStringLiteral("VrelExamenEntete"), {{QStringLiteral("eentKey"), c.argument(QStringLiteral("eentkey"))}}) == 0)
            database::noDataFound(QStringLiteral("VREL_EXAMEN_ENTETE"));
    });
}

} // namespace orvanel
