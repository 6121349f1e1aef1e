/*
 * Looks up one certificate's settings row for the reference year, reading the database again at
 * each call, so that callers get the current settings.
 */
#include "ReglagesC2I.h"

#include "KVADataBusOC.h"
#include "Superviseur.h"
#include "access/Qualifier.h"

namespace c2i {

orm::RecordPtr reglagesDeLAnnee(int c2ieKey)
{
    Superviseur* app = Superviseur::superviseur();
    if (c2ieKey == 0 || !app)
        return {};
    const auto r = app->superDataBus()->fetchArrayWithEOCSimple(app->superEditingContext(), QStringLiteral("VrelC2IConstantes"),
                                                                orm::Qualifier::parse(QStringLiteral("c2ieKey = %@ and fannKey = %@"),
                                                                                      {c2ieKey, app->anneeReference()}));
    // Should several rows match, the first one fetched is used.
    return r.isEmpty() ? orm::RecordPtr() : r.first();
}

} // namespace c2i
